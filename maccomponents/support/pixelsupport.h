// Small helpers shared by the conversion routines.
#pragma once

#include <cstdint>

#include "frameutils.h"
#include "rowbands.h"

namespace vyxpix {

// Rows advance by their row bytes rounded down to whole words.
inline uint32_t Down4(uint32_t rowBytes) { return rowBytes & ~3u; }

// The twelve samples of a v210 group in stream order:
// Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5.
inline void UnpackV210Group(const uint8_t* g, uint16_t s[12]) {
  for (int w = 0; w < 4; ++w) {
    const uint32_t v = LoadLE32(g + 4 * w);
    s[3 * w] = uint16_t(v & 1023);
    s[3 * w + 1] = uint16_t((v >> 10) & 1023);
    s[3 * w + 2] = uint16_t((v >> 20) & 1023);
  }
}

inline void PackV210Group(uint8_t* g, const uint16_t s[12]) {
  for (int w = 0; w < 4; ++w)
    StoreLE32(g + 4 * w, uint32_t(s[3 * w] & 1023) | (uint32_t(s[3 * w + 1] & 1023) << 10) |
                             (uint32_t(s[3 * w + 2] & 1023) << 20));
}

// Walks a dw x dh destination of 4-byte pixels over a sw x sh source of
// 10-bit RGB words (big-endian when order is set, else little-endian) by
// nearest neighbour in 16.16 steps, rows spread over the worker pool:
// put(pixel, word) writes each destination pixel. dw and dh are not 0.
template <class Put>
void ForNearestRGB10Words(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst, uint32_t dw,
                          uint32_t dh, uint32_t drb, int32_t order, const Put& put) {
  const uint32_t xStep = uint32_t((uint64_t(sw) << 16) / dw), yStep = uint32_t((uint64_t(sh) << 16) / dh);
  auto word = [order](const uint8_t* p) { return order ? LoadBE32(p) : LoadLE32(p); };
  InRowBands(dh, [&](uint32_t first, uint32_t end) {
    for (uint32_t r = first; r < end; ++r) {
      const uint8_t* s = src + size_t((uint64_t(r) * yStep) >> 16) * Down4(srb);
      uint8_t* d = dst + size_t(r) * Down4(drb);
      uint64_t x = 0;
      for (uint32_t p = 0; p < dw / 2; ++p, x += 2 * uint64_t(xStep)) {
        put(d + 8 * size_t(p), word(s + 4 * size_t(x >> 16)));
        put(d + 8 * size_t(p) + 4, word(s + 4 * size_t((x + xStep) >> 16)));
      }
      if (dw & 1) put(d + 4 * size_t(dw - 1), word(s + 4 * size_t((uint64_t(2 * (dw / 2)) * xStep) >> 16)));
    }
  });
}

}  // namespace vyxpix

// Writes one pixel pair into a v210 row: index mod 6 picks the pair of the
// group, the cursor points at the pair's first word and moves past the
// words it completes.
void writeV210PixelPair(uint8_t*& cursor, uint32_t index, int32_t cb, int32_t y0, int32_t cr, int32_t y1);
