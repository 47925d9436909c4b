// Frames, v210 samples and identity tables for the pixel tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "frameutils.h"
#include "pixelroutines.h"
#include "pixelsupport.h"

inline LookUpTable Linear() {
  LookUpTable t;
  MakeLinearLUT(t);
  return t;
}

// Sample k (stream order Cb0 Y0 Cr0 Y1 ...) of a v210 row.
inline uint16_t V210Sample(const uint8_t* row, uint32_t k) {
  uint16_t s[12];
  vyxpix::UnpackV210Group(row + 16 * (k / 12), s);
  return s[k % 12];
}

inline uint32_t V210RowBytes(uint32_t w) { return (w + 47) / 48 * 128; }

// A v210 row of w pixels holding the given 4:2:2 samples in stream order.
inline std::vector<uint8_t> V210Row(uint32_t w, const std::vector<uint16_t>& samples) {
  std::vector<uint8_t> row(V210RowBytes(w), 0);
  for (uint32_t g = 0; g * 12 < samples.size(); ++g) {
    uint16_t s[12] = {};
    for (uint32_t k = 0; k < 12 && g * 12 + k < samples.size(); ++k) s[k] = samples[g * 12 + k];
    vyxpix::PackV210Group(row.data() + 16 * g, s);
  }
  return row;
}

// A 2vuy frame of flat chroma and a luma ramp.
inline std::vector<uint8_t> Flat2vuy(uint32_t w, uint32_t h, uint32_t rowBytes, uint8_t cb, uint8_t cr) {
  std::vector<uint8_t> f(size_t(rowBytes) * h, 0xEE);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &f[size_t(y) * rowBytes + 2 * x];
      p[0] = (x & 1) ? cr : cb;
      p[1] = uint8_t(16 + (x * 7 + y * 3) % 220);
    }
  return f;
}
