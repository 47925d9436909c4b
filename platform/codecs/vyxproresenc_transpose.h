// The 8x8 transpose of 16-bit rows within each 128-bit lane, for the vector
// widths the translation unit is built for: one block per __m128i, two per
// __m256i, four per __m512i.
#pragma once

#include <immintrin.h>

namespace vyxprores {
namespace {

#define VYXPRORES_UNPACKS(V, P)                                                                        \
  inline __attribute__((always_inline)) V Lo16(V a, V b) { return P##_unpacklo_epi16(a, b); }     \
  inline __attribute__((always_inline)) V Hi16(V a, V b) { return P##_unpackhi_epi16(a, b); }     \
  inline __attribute__((always_inline)) V Lo32(V a, V b) { return P##_unpacklo_epi32(a, b); }     \
  inline __attribute__((always_inline)) V Hi32(V a, V b) { return P##_unpackhi_epi32(a, b); }     \
  inline __attribute__((always_inline)) V Lo64(V a, V b) { return P##_unpacklo_epi64(a, b); }     \
  inline __attribute__((always_inline)) V Hi64(V a, V b) { return P##_unpackhi_epi64(a, b); }
VYXPRORES_UNPACKS(__m128i, _mm)
#ifdef __AVX2__
VYXPRORES_UNPACKS(__m256i, _mm256)
#endif
#ifdef __AVX512BW__
VYXPRORES_UNPACKS(__m512i, _mm512)
#endif
#undef VYXPRORES_UNPACKS

template <typename V>
inline __attribute__((always_inline)) void Transpose(V r[8]) {
  const V a0 = Lo16(r[0], r[1]), a1 = Hi16(r[0], r[1]);
  const V a2 = Lo16(r[2], r[3]), a3 = Hi16(r[2], r[3]);
  const V a4 = Lo16(r[4], r[5]), a5 = Hi16(r[4], r[5]);
  const V a6 = Lo16(r[6], r[7]), a7 = Hi16(r[6], r[7]);
  const V b0 = Lo32(a0, a2), b1 = Hi32(a0, a2);
  const V b2 = Lo32(a1, a3), b3 = Hi32(a1, a3);
  const V b4 = Lo32(a4, a6), b5 = Hi32(a4, a6);
  const V b6 = Lo32(a5, a7), b7 = Hi32(a5, a7);
  r[0] = Lo64(b0, b4);
  r[1] = Hi64(b0, b4);
  r[2] = Lo64(b1, b5);
  r[3] = Hi64(b1, b5);
  r[4] = Lo64(b2, b6);
  r[5] = Hi64(b2, b6);
  r[6] = Lo64(b3, b7);
  r[7] = Hi64(b3, b7);
}

}  // namespace
}  // namespace vyxprores
