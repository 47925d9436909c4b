// Owned byte buffer with a size in use and a capacity, so that records can
// be refilled frame after frame without reallocating; with fills and copies
// both on a buffer (checked against it) and, as static operations, on any
// memory.
#pragma once

#include <cstdint>

class StreamsBuffer {
public:
  enum { kSector = 4096 };

  static void* AllocateAligned(uint32_t bytes);
  static void FreeAligned(void* block);

  StreamsBuffer();
  explicit StreamsBuffer(uint32_t bytes);
  StreamsBuffer(uint32_t bytes, uint32_t sector);
  StreamsBuffer(const StreamsBuffer& other);
  virtual ~StreamsBuffer();
  StreamsBuffer& operator=(const StreamsBuffer& other);
  StreamsBuffer& operator+=(const StreamsBuffer& other);
  bool operator==(const StreamsBuffer& other) const;
  bool operator!=(const StreamsBuffer& other) const;

  void* GetBuffer() const { return m_memory; }
  void* GetAlignedBuffer() const { return m_memory; }
  uint32_t GetSize() const { return m_size; }
  uint32_t GetSizeWithSector(uint32_t) const { return m_size; }
  uint32_t GetActualSize() const { return m_capacity; }

  // After a failed allocation the buffer is empty: no memory, size and
  // capacity 0.
  void SetSize(uint32_t bytes);
  void SetSizeWithReuse(uint32_t bytes);
  void SetSizeWithReuseWithSector(uint32_t bytes, uint32_t sector);
  // Grows by count bytes keeping the bytes in use; refused (no change) when
  // the new size would not fit in 32 bits or the allocation fails.
  void AppendSize(uint32_t count);

  // Static fills: count elements written back to back; a null destination
  // writes nothing.
  static void SetVal8(void* dst, uint8_t v, uint32_t count);
  static void SetVal16(void* dst, uint16_t v, uint32_t count);
  static void SetVal24(void* dst, uint8_t a, uint8_t b, uint8_t c, uint32_t count);
  static void SetVal32(void* dst, uint32_t v, uint32_t count);
  static void SetVal48(void* dst, uint16_t a, uint16_t b, uint16_t c, uint32_t count);
  static void SetVal64(void* dst, uint64_t v, uint32_t count);
  static void SetVal128(void* dst, const uint32_t* four, uint32_t count);
  static void SetValFloat(void* dst, float v, uint32_t count);
  static void SetValVar(void* dst, const void* pattern, int length, uint32_t count);

  // Member fills: a negative count means as many whole elements as the size
  // in use holds; a larger count is cut to that.
  void SetVal8(uint8_t v, long long count = -1);
  void SetVal16(uint16_t v, long long count = -1);
  void SetVal24(uint8_t a, uint8_t b, uint8_t c, long long count = -1);
  void SetVal32(uint32_t v, long long count = -1);
  void SetVal48(uint16_t a, uint16_t b, uint16_t c, long long count = -1);
  void SetVal64(uint64_t v, long long count = -1);
  void SetVal128(const uint32_t* four, long long count = -1);
  void SetValFloat(float v, long long count = -1);
  void SetValVar(const void* pattern, int length, long long count = -1);

  static void Copy(void* dst, const void* src, uint32_t bytes);
  void Copy(const void* src, uint32_t bytes);
  static int CopyWithPitch(void* dst, const void* src, int srcPitch, int dstPitch, int rows);
  // Only the rows that lie wholly inside the buffer are copied.
  int CopyWithPitch(const void* src, int srcPitch, int dstPitch, int rows);
  // Strides are the gaps between elements: after each element the pointers
  // move on by the element size plus their stride.
  static uint32_t Copy2(void* dst, const void* src, uint32_t elementSize, uint32_t count, uint32_t dstStride,
                        uint32_t srcStride);
  void Copy2(const void* src, uint32_t elementSize, uint32_t count, uint32_t dstStride, uint32_t srcStride);

private:
  void Release();
  uint32_t Elements(uint32_t elementSize, long long count) const;
  void* m_memory;
  uint32_t m_size;
  uint32_t m_capacity;
  uint32_t m_sector;
};
