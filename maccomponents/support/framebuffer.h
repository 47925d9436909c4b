// Growable page-aligned frame memory, and the frame sizes of pixel and codec types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zkr4enums.h"

class FrameBuffer {
public:
  FrameBuffer() {}
  virtual ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;
  virtual void Dispose();

  // Room for at least n bytes (old contents are not kept when it grows).
  // False when the memory cannot be had: the buffer is then empty, with
  // capacity 0, so that the next call tries again.
  bool UpdateBuffer(uint32_t n);

  uint8_t* buffer = nullptr;
  uint32_t capacity = 0;
  uint32_t size = 0;
};

class MacFrameBuffer : public FrameBuffer {
public:
  ~MacFrameBuffer() override;
  void Dispose() override;

  bool UpdateBuffer(uint32_t fourCC, uint32_t width, uint32_t height);
  // Grows the buffer to exactly bytes.
  bool UpdateBuffer(uint32_t fourCC, uint32_t width, uint32_t height, uint32_t bytes);

  static uint32_t GetRowBytes(uint32_t fourCC, uint32_t width);
  static uint32_t GetFrameBytes(uint32_t fourCC, uint32_t width, uint32_t height);
  static ZKR4FrameBufferFormat GetFrameBufferFormat(uint32_t fourCC, bool bigEndianRGB);

  uint32_t fourCC = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

bool IsProResType(uint32_t fourCC);

// The page-aligned allocator behind the buffers (posix_memalign by default).
extern int (*gFrameBufferAllocate)(void** memory, size_t alignment, size_t size);
