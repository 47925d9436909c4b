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

}  // namespace streamsfile
