// Small helpers for the image-module tests: video-image records over byte
// vectors and a Tamsa copy placed where the binder looks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Code(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// A record of the format and size holding the bytes (rows of rowBytes).
inline void Fill(StreamsDataVideoImage& image, const char* code, int width, int height, int rowBytes,
                 const Bytes& bytes) {
  image.SetType(4, static_cast<long long>(Code(code)));
  image.SetType(1, width);
  image.SetType(2, height);
  image.SetType(5, rowBytes);
  image.SetType(10, static_cast<long long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(image.QueryPointer(8), bytes.data(), bytes.size());
}

inline Bytes Contents(StreamsDataVideoImage& image) {
  const uint8_t* p = static_cast<const uint8_t*>(image.QueryPointer(8));
  const long long size = image.QueryInt64(10);
  return p ? Bytes(p, p + size) : Bytes();
}

inline Bytes Repeat(const Bytes& unit, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

inline uint32_t Word(const Bytes& b, size_t offset) {
  uint32_t w;
  std::memcpy(&w, b.data() + offset, 4);
  return w;
}

}  // namespace imagetest
