// Steps shared by the SSE4.1 and AVX2 paths of the image converter's
// per-line routines, written once over a vector type V (__m128 / __m256 and
// their integer forms). Each step does in one vector what the plain routine
// does per component, in the same order and precision, so the bits agree.
#pragma once

#include <cstdint>
#include <cstring>

#include <smmintrin.h>

namespace streams_image_simd {
// Internal to each path's file: the files are built for different processors.
namespace {

inline uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

inline void Store12(uint8_t* d, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
  const int32_t w = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
  std::memcpy(d + 8, &w, 4);
}

inline __m128i Load12(const uint8_t* s) {
  int32_t w;
  std::memcpy(&w, s + 8, 4);
  return _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), w, 2);
}

// A shuffle that moves the twelve samples of a v210 group, three in the low
// bytes of each 32-bit word, into 8-bit 4:2:2 order (2vuy keeps the sample
// order Cb Y Cr Y; yuy2 swaps each pair of samples).
inline __m128i GroupTo422(bool yuy2) {
  return yuy2 ? _mm_setr_epi8(1, 0, 4, 2, 6, 5, 9, 8, 12, 10, 14, 13, -1, -1, -1, -1)
              : _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
}
// The inverse: twelve 8-bit 4:2:2 bytes to three samples in each word.
inline __m128i From422ToGroup(bool yuy2) {
  return yuy2 ? _mm_setr_epi8(1, 0, 3, -1, 2, 5, 4, -1, 7, 6, 9, -1, 8, 11, 10, -1)
              : _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
}

// Multipliers that place a float pixel's four scaled components (in memory
// order: B, G, R, A of BGRF; A, R, G, B of FRGB) in a BGRA8 or DPX word.
inline __m128i BgraPlace() { return _mm_setr_epi32(1, 1 << 8, 1 << 16, 1 << 24); }
inline __m128i ArgbPlace() { return _mm_setr_epi32(1 << 24, 1 << 16, 1 << 8, 1); }
inline __m128i BgrDpxPlace() { return _mm_setr_epi32(1 << 2, 1 << 12, 1 << 22, 0); }
inline __m128i RgbDpxPlace() { return _mm_setr_epi32(0, 1 << 22, 1 << 12, 1 << 2); }

}  // namespace
}  // namespace streams_image_simd
