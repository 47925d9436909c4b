// Numbers stored big- or little-endian in bytes, and a reader that takes
// them in turn from a byte range and never past its end: what the atom,
// chunk and header walkers of every file and codec share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vyxbytes {

// The number of n bytes (up to 8) at p.
inline uint64_t Be(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}
inline uint64_t Le(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = v << 8 | p[i];
  return v;
}
inline uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint64_t Be64(const uint8_t* p) { return uint64_t(Be32(p)) << 32 | Be32(p + 4); }
inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32; }

// Stores the low n bytes (up to 8) of v at p.
inline void PutBe(uint8_t* p, size_t n, uint64_t v) {
  for (size_t i = n; i-- > 0; v >>= 8) p[i] = uint8_t(v);
}
inline void PutLe(uint8_t* p, size_t n, uint64_t v) {
  for (size_t i = 0; i < n; ++i, v >>= 8) p[i] = uint8_t(v);
}
inline void PutBe16(uint8_t* p, uint32_t v) { PutBe(p, 2, v); }
inline void PutBe32(uint8_t* p, uint32_t v) { PutBe(p, 4, v); }
inline void PutBe64(uint8_t* p, uint64_t v) { PutBe(p, 8, v); }
inline void PutLe16(uint8_t* p, uint32_t v) { PutLe(p, 2, v); }
inline void PutLe32(uint8_t* p, uint32_t v) { PutLe(p, 4, v); }
inline void PutLe64(uint8_t* p, uint64_t v) { PutLe(p, 8, v); }

// Reads from a byte range front to back. A read that would pass the end
// reads nothing, gives 0 and leaves the reader failed for good, so that a
// walker checks Ok() once after the reads of a header.
class Reader {
public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

  bool Ok() const { return m_ok; }
  size_t Pos() const { return m_pos; }
  size_t Left() const { return m_size - m_pos; }
  const uint8_t* Here() const { return m_data + m_pos; }

  // The next n bytes, or null (and failed) when fewer are left.
  const uint8_t* Take(size_t n) {
    if (!m_ok || n > Left()) {
      m_ok = false;
      return nullptr;
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  bool Skip(size_t n) { return Take(n) != nullptr; }
  // Goes to an offset from the range's start (failed past its end).
  bool Seek(size_t at) {
    if (!m_ok || at > m_size) return m_ok = false;
    m_pos = at;
    return true;
  }

  uint8_t U8() { return Number(1, true); }
  uint16_t Be16() { return uint16_t(Number(2, true)); }
  uint32_t Be32() { return uint32_t(Number(4, true)); }
  uint64_t Be64() { return Number(8, true); }
  uint16_t Le16() { return uint16_t(Number(2, false)); }
  uint32_t Le32() { return uint32_t(Number(4, false)); }
  uint64_t Le64() { return Number(8, false); }

private:
  uint64_t Number(size_t n, bool big) {
    const uint8_t* p = Take(n);
    return p ? (big ? vyxbytes::Be(p, n) : vyxbytes::Le(p, n)) : 0;
  }

  const uint8_t* m_data;
  size_t m_size, m_pos = 0;
  bool m_ok = true;
};

// A QuickTime atom's header: its size (the 64-bit one when the 32-bit size
// is 1; 0 means to the end of the file), its type, and the header's length.
struct AtomHeader {
  uint64_t size = 0;
  uint32_t type = 0;
  uint32_t length = 0;
};
// Reads the header at the reader's place; false when the bytes end first.
inline bool ReadAtomHeader(Reader& r, AtomHeader& h) {
  h.size = r.Be32();
  h.type = r.Be32();
  h.length = 8;
  if (r.Ok() && h.size == 1) {
    h.size = r.Be64();
    h.length = 16;
  }
  return r.Ok();
}

}  // namespace vyxbytes
