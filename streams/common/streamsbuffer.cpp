#include "streamsbuffer.h"

#include <cstring>

#include "vyxmemory.h"

namespace {

// Writes count copies of an element of n bytes: one element, then the
// filled part doubles with each copy, so large fills run at copy speed.
void Replicate(unsigned char* dst, const void* element, size_t n, size_t count) {
  if (dst == nullptr || n == 0 || count == 0) return;
  const size_t total = n * count;
  std::memcpy(dst, element, n);
  size_t done = n;
  while (done < total) {
    size_t step = done < total - done ? done : total - done;
    std::memcpy(dst + done, dst, step);
    done += step;
  }
}

template <typename T>
void FillWords(void* dst, T v, uint32_t count) {
  if (dst == nullptr) return;
  if (count < 64) {
    unsigned char* p = static_cast<unsigned char*>(dst);
    for (uint32_t i = 0; i < count; ++i) std::memcpy(p + i * sizeof(T), &v, sizeof(T));
    return;
  }
  Replicate(static_cast<unsigned char*>(dst), &v, sizeof(T), count);
}

}  // namespace

void* StreamsBuffer::AllocateAligned(uint32_t bytes) { return bytes == 0 ? nullptr : VyxMemory::Allocate(bytes); }

void StreamsBuffer::FreeAligned(void* block) { VyxMemory::Free(block); }

StreamsBuffer::StreamsBuffer() : m_memory(nullptr), m_size(0), m_capacity(0), m_sector(kSector) {}

StreamsBuffer::StreamsBuffer(uint32_t bytes) : StreamsBuffer() { SetSize(bytes); }

StreamsBuffer::StreamsBuffer(uint32_t bytes, uint32_t) : StreamsBuffer() { SetSize(bytes); }

StreamsBuffer::StreamsBuffer(const StreamsBuffer& other) : StreamsBuffer() {
  if (other.m_memory == nullptr || other.m_size == 0) return;
  SetSize(other.m_size);
  if (m_memory) std::memcpy(m_memory, other.m_memory, m_size);
  m_sector = other.m_sector;
}

StreamsBuffer::~StreamsBuffer() { Release(); }

void StreamsBuffer::Release() {
  if (m_memory) VyxMemory::Free(m_memory);
  m_memory = nullptr;
  m_size = 0;
  m_capacity = 0;
}

StreamsBuffer& StreamsBuffer::operator=(const StreamsBuffer& other) {
  if (this == &other) return *this;
  Release();
  if (other.m_memory == nullptr || other.m_size == 0) return *this;
  SetSize(other.m_size);
  if (m_memory) std::memcpy(m_memory, other.m_memory, m_size);
  return *this;
}

StreamsBuffer& StreamsBuffer::operator+=(const StreamsBuffer& other) {
  if (other.m_memory == nullptr || other.m_size == 0) return *this;
  uint32_t old = m_size;
  uint32_t add = other.m_size;
  const void* src = other.m_memory;
  if (&other == this) {
    // Appending a buffer to itself: the source block is about to be replaced.
    StreamsBuffer copy(other);
    AppendSize(add);
    if (m_memory && m_size == old + add) std::memcpy(static_cast<unsigned char*>(m_memory) + old, copy.m_memory, add);
    return *this;
  }
  AppendSize(add);
  if (m_memory && m_size == static_cast<uint64_t>(old) + add)
    std::memcpy(static_cast<unsigned char*>(m_memory) + old, src, add);
  return *this;
}

bool StreamsBuffer::operator==(const StreamsBuffer& other) const {
  return m_size == other.m_size && m_memory && other.m_memory && std::memcmp(m_memory, other.m_memory, m_size) == 0;
}

bool StreamsBuffer::operator!=(const StreamsBuffer& other) const { return !(*this == other); }

void StreamsBuffer::SetSize(uint32_t bytes) {
  Release();
  if (bytes == 0) return;
  m_memory = VyxMemory::Allocate(bytes);
  if (m_memory) {
    m_size = bytes;
    m_capacity = bytes;
  }
}

void StreamsBuffer::SetSizeWithReuse(uint32_t bytes) {
  if (m_capacity < bytes || m_memory == nullptr) {
    SetSize(bytes);
    return;
  }
  m_size = bytes;
}

void StreamsBuffer::SetSizeWithReuseWithSector(uint32_t bytes, uint32_t) {
  SetSizeWithReuse(bytes);
  m_sector = kSector;
}

void StreamsBuffer::AppendSize(uint32_t count) {
  if (count == 0) return;
  uint64_t total = static_cast<uint64_t>(m_size) + count;
  if (total > 0xFFFFFFFFull) return;
  void* block = VyxMemory::Allocate(total);
  if (block == nullptr) return;
  if (m_memory && m_size) std::memcpy(block, m_memory, m_size);
  if (m_memory) VyxMemory::Free(m_memory);
  m_memory = block;
  m_size = static_cast<uint32_t>(total);
  m_capacity = static_cast<uint32_t>(total);
}

void StreamsBuffer::SetVal8(void* dst, uint8_t v, uint32_t count) {
  if (dst) std::memset(dst, v, count);
}

void StreamsBuffer::SetVal16(void* dst, uint16_t v, uint32_t count) { FillWords(dst, v, count); }

void StreamsBuffer::SetVal24(void* dst, uint8_t a, uint8_t b, uint8_t c, uint32_t count) {
  const uint8_t e[3] = {a, b, c};
  Replicate(static_cast<unsigned char*>(dst), e, 3, count);
}

void StreamsBuffer::SetVal32(void* dst, uint32_t v, uint32_t count) { FillWords(dst, v, count); }

void StreamsBuffer::SetVal48(void* dst, uint16_t a, uint16_t b, uint16_t c, uint32_t count) {
  const uint16_t e[3] = {a, b, c};
  Replicate(static_cast<unsigned char*>(dst), e, 6, count);
}

void StreamsBuffer::SetVal64(void* dst, uint64_t v, uint32_t count) { FillWords(dst, v, count); }

void StreamsBuffer::SetVal128(void* dst, const uint32_t* four, uint32_t count) {
  if (four == nullptr) return;
  Replicate(static_cast<unsigned char*>(dst), four, 16, count);
}

void StreamsBuffer::SetValFloat(void* dst, float v, uint32_t count) { FillWords(dst, v, count); }

void StreamsBuffer::SetValVar(void* dst, const void* pattern, int length, uint32_t count) {
  if (pattern == nullptr || length <= 0) return;
  Replicate(static_cast<unsigned char*>(dst), pattern, static_cast<size_t>(length), count);
}

uint32_t StreamsBuffer::Elements(uint32_t elementSize, long long count) const {
  if (m_memory == nullptr || elementSize == 0) return 0;
  uint32_t fit = m_size / elementSize;
  if (count < 0 || static_cast<unsigned long long>(count) > fit) return fit;
  return static_cast<uint32_t>(count);
}

void StreamsBuffer::SetVal8(uint8_t v, long long count) { SetVal8(m_memory, v, Elements(1, count)); }
void StreamsBuffer::SetVal16(uint16_t v, long long count) { SetVal16(m_memory, v, Elements(2, count)); }
void StreamsBuffer::SetVal24(uint8_t a, uint8_t b, uint8_t c, long long count) {
  SetVal24(m_memory, a, b, c, Elements(3, count));
}
void StreamsBuffer::SetVal32(uint32_t v, long long count) { SetVal32(m_memory, v, Elements(4, count)); }
void StreamsBuffer::SetVal48(uint16_t a, uint16_t b, uint16_t c, long long count) {
  SetVal48(m_memory, a, b, c, Elements(6, count));
}
void StreamsBuffer::SetVal64(uint64_t v, long long count) { SetVal64(m_memory, v, Elements(8, count)); }
void StreamsBuffer::SetVal128(const uint32_t* four, long long count) { SetVal128(m_memory, four, Elements(16, count)); }
void StreamsBuffer::SetValFloat(float v, long long count) { SetValFloat(m_memory, v, Elements(4, count)); }

void StreamsBuffer::SetValVar(const void* pattern, int length, long long count) {
  if (pattern == nullptr || length <= 0) return;
  SetValVar(m_memory, pattern, length, Elements(static_cast<uint32_t>(length), count));
}

void StreamsBuffer::Copy(void* dst, const void* src, uint32_t bytes) {
  if (dst && src && bytes) std::memmove(dst, src, bytes);
}

void StreamsBuffer::Copy(const void* src, uint32_t bytes) { Copy(m_memory, src, bytes < m_size ? bytes : m_size); }

int StreamsBuffer::CopyWithPitch(void* dst, const void* src, int srcPitch, int dstPitch, int rows) {
  if (dst == nullptr || src == nullptr || rows <= 0) return 0;
  long long sp = srcPitch, dp = dstPitch;
  size_t n = static_cast<size_t>(sp < 0 ? -sp : sp);
  size_t dn = static_cast<size_t>(dp < 0 ? -dp : dp);
  if (dn < n) n = dn;
  const unsigned char* s = static_cast<const unsigned char*>(src);
  unsigned char* d = static_cast<unsigned char*>(dst);
  for (int r = 0; r < rows; ++r) {
    std::memcpy(d, s, n);
    s += sp;
    d += dp;
  }
  return rows;
}

int StreamsBuffer::CopyWithPitch(const void* src, int srcPitch, int dstPitch, int rows) {
  if (m_memory == nullptr || src == nullptr || rows <= 0) return 0;
  long long sp = srcPitch < 0 ? -static_cast<long long>(srcPitch) : srcPitch;
  long long dp = dstPitch < 0 ? -static_cast<long long>(dstPitch) : dstPitch;
  long long rowBytes = sp < dp ? sp : dp;
  // Rows that fit: row r starts at r * dstPitch from the start of the buffer.
  long long fit = 0;
  if (rowBytes <= static_cast<long long>(m_size)) {
    if (dstPitch > 0)
      fit = (static_cast<long long>(m_size) - rowBytes) / dstPitch + 1;
    else
      fit = 1;  // a zero or upward pitch leaves the buffer after the first row
    if (dstPitch == 0) fit = rows;
  }
  int n = fit < rows ? static_cast<int>(fit) : rows;
  return CopyWithPitch(m_memory, src, srcPitch, dstPitch, n);
}

uint32_t StreamsBuffer::Copy2(void* dst, const void* src, uint32_t elementSize, uint32_t count, uint32_t dstStride,
                              uint32_t srcStride) {
  if (dst == nullptr || src == nullptr || elementSize == 0) return 0;
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  const size_t ds = static_cast<size_t>(elementSize) + dstStride;
  const size_t ss = static_cast<size_t>(elementSize) + srcStride;
  switch (elementSize) {
    case 1:
      for (uint32_t i = 0; i < count; ++i, d += ds, s += ss) *d = *s;
      break;
    case 2:
      for (uint32_t i = 0; i < count; ++i, d += ds, s += ss) std::memcpy(d, s, 2);
      break;
    case 4:
      for (uint32_t i = 0; i < count; ++i, d += ds, s += ss) std::memcpy(d, s, 4);
      break;
    case 8:
      for (uint32_t i = 0; i < count; ++i, d += ds, s += ss) std::memcpy(d, s, 8);
      break;
    case 3:
      for (uint32_t i = 0; i < count; ++i, d += ds, s += ss) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
      break;
    default:
      for (uint32_t i = 0; i < count; ++i, d += ds, s += ss)
        for (uint32_t b = 0; b < elementSize; ++b) d[b] = s[b];
      break;
  }
  return count;
}

void StreamsBuffer::Copy2(const void* src, uint32_t elementSize, uint32_t count, uint32_t dstStride,
                          uint32_t srcStride) {
  if (elementSize == 0 || m_memory == nullptr) return;
  uint64_t step = static_cast<uint64_t>(elementSize) + dstStride;
  uint64_t fit = m_size / step;
  if (count > fit) count = static_cast<uint32_t>(fit);
  Copy2(m_memory, src, elementSize, count, dstStride, srcStride);
}
