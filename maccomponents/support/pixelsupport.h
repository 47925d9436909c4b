// Small helpers shared by the conversion routines.
#pragma once

#include <cstdint>

#include "frameutils.h"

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

}  // namespace vyxpix

// Writes one pixel pair into a v210 row: index mod 6 picks the pair of the
// group, the cursor points at the pair's first word and moves past the
// words it completes.
void writeV210PixelPair(uint8_t*& cursor, uint32_t index, int32_t cb, int32_t y0, int32_t cr, int32_t y1);
