// Little-endian numbers at byte offsets of a header held in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vyxbytes.h"

namespace streamsfile {

template <class T>
inline void PutLe(uint8_t* header, size_t at, T value) {
  vyxbytes::PutLe(header + at, sizeof(T), static_cast<uint64_t>(value));
}

inline uint64_t GetLe(const uint8_t* header, size_t at, size_t size) { return vyxbytes::Le(header + at, size); }

inline void Put16(uint8_t* p, size_t at, uint32_t v) { PutLe<uint16_t>(p, at, static_cast<uint16_t>(v)); }
inline void Put32(uint8_t* p, size_t at, uint32_t v) { PutLe<uint32_t>(p, at, v); }
inline uint32_t Get16(const uint8_t* p, size_t at) { return static_cast<uint32_t>(GetLe(p, at, 2)); }
inline uint32_t Get32(const uint8_t* p, size_t at) { return static_cast<uint32_t>(GetLe(p, at, 4)); }

// A RIFF chunk ID read as a big-endian number is four printable ASCII
// characters; zeros or other bytes mean the chunks have ended.
inline bool IsChunkId(uint32_t id) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const uint32_t c = (id >> shift) & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Bounds a chunk walk by the work it makes rather than by the file's size:
// each chunk costs a seek and two reads, however little it holds. A run of
// kEmptyRun chunks in a row that carry nothing, or more than kMaxChunks
// chunks in all (no real file has that many outside its sample data), ends
// the walk, and the file is refused.
class ChunkBudget {
 public:
  static constexpr int kEmptyRun = 1024;
  static constexpr long kMaxChunks = 65536;

  // Counts a chunk whose body holds bodyBytes (a list's without its form
  // type); false once the walk is to end.
  bool Take(long long bodyBytes) {
    emptyRun_ = bodyBytes > 0 ? 0 : emptyRun_ + 1;
    if (emptyRun_ >= kEmptyRun || ++chunks_ > kMaxChunks) spent_ = true;
    return !spent_;
  }
  bool Spent() const { return spent_; }

 private:
  int emptyRun_ = 0;
  long chunks_ = 0;
  bool spent_ = false;
};

}  // namespace streamsfile
