/*
 * Keeps frame memory that is reused while it is large enough, and works out how many bytes a frame
 * of a given type needs. MacFrameBuffer turns type, width and height into a byte count and passes
 * it to FrameBuffer::UpdateBuffer, which does the allocating. A smaller request keeps the old
 * block, so size is what is in use and capacity what is held.
 */
#include "framebuffer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "vyxquicktime.h"

int (*gFrameBufferAllocate)(void**, size_t, size_t) = posix_memalign;

bool IsProResType(uint32_t t) {
  return t == VyxFourCC("apch") || t == VyxFourCC("apcn") || t == VyxFourCC("apco") || t == VyxFourCC("apcs") ||
         t == VyxFourCC("ap4h");
}

FrameBuffer::~FrameBuffer() { FrameBuffer::Dispose(); }

void FrameBuffer::Dispose() {
  std::free(buffer);
  buffer = nullptr;
  capacity = 0;
  size = 0;
}

bool FrameBuffer::UpdateBuffer(uint32_t n) {
  // The null test matters for n = 0: capacity 0 is then enough, yet a block must still exist. One
  // byte is requested in that case, so success always leaves a non-null buffer.
  if (capacity < n || buffer == nullptr) {
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    void* memory = nullptr;
    const long page = sysconf(_SC_PAGESIZE);
    if (gFrameBufferAllocate(&memory, size_t(page > 0 ? page : 4096), n > 0 ? n : 1) != 0) {
      size = 0;
      std::printf("ERROR allocating %u byte frame buffer!!\n", n);
      return false;
    }
    buffer = static_cast<uint8_t*>(memory);
    capacity = n;
  }
  size = n;
  return true;
}

MacFrameBuffer::~MacFrameBuffer() { MacFrameBuffer::Dispose(); }

void MacFrameBuffer::Dispose() {
  FrameBuffer::Dispose();
  fourCC = width = height = 0;
}

bool MacFrameBuffer::UpdateBuffer(uint32_t t, uint32_t w, uint32_t h) {
  // An unchanged format keeps the current size, even one set through the overload with explicit
  // bytes. After a failed allocation buffer is null, so the same request tries again.
  if (t == fourCC && w == width && h == height && buffer != nullptr) return true;
  fourCC = t;
  width = w;
  height = h;
  return FrameBuffer::UpdateBuffer(GetFrameBytes(t, w, h));
}

bool MacFrameBuffer::UpdateBuffer(uint32_t t, uint32_t w, uint32_t h, uint32_t bytes) {
  fourCC = t;
  width = w;
  height = h;
  return FrameBuffer::UpdateBuffer(bytes);
}

uint32_t MacFrameBuffer::GetRowBytes(uint32_t t, uint32_t w) {
  switch (t) {
    case 32:
    case VyxFourCC("R10g"):
    case VyxFourCC("R10k"):
    case VyxFourCC("raw "):
    case VyxFourCC("v216"):
      return 4 * w;
    case VyxFourCC("2vuy"):
    case VyxFourCC("Qrez"):
      return 2 * w;
    case VyxFourCC("r4fl"):
      return 16 * w;
    case VyxFourCC("v210"):
      // Rows are padded to whole blocks of 48 pixels, 128 bytes each: width 1280 rounds up to 1296
      // and gives 3456 bytes.
      return (w + 47) / 48 * 48 * 8 / 3;
    default:
      std::printf("Warning GetRowBytes is undefined for  %c%c%c%c - using 2vuy\n", char(t >> 24), char(t >> 16),
                  char(t >> 8), char(t));
      return 2 * w;
  }
}

uint32_t MacFrameBuffer::GetFrameBytes(uint32_t t, uint32_t w, uint32_t h) {
  if (IsProResType(t)) return 1105920;
  return GetRowBytes(t, w) * h;
}

ZKR4FrameBufferFormat MacFrameBuffer::GetFrameBufferFormat(uint32_t t, bool bigEndianRGB) {
  if (t == VyxFourCC("2vuy") || t == VyxFourCC("Qrez")) return ZKR4_FBF_8BIT_YCBCR;
  if (t == 32 || t == VyxFourCC("raw ")) return ZKR4_FBF_RGBA;
  if (t == VyxFourCC("R10g") || t == VyxFourCC("R10k"))
    return bigEndianRGB ? ZKR4_FBF_10BIT_DPX : ZKR4FrameBufferFormat(15);
  if (IsProResType(t)) return ZKR4_FBF_PRORES;
  return ZKR4_FBF_10BIT_YCBCR;
}
