// AVX2 path of the 2vuy to ARGB conversion: four pixels at a time with the
// plain routine's operations in the plain routine's order (no fused
// multiply-add), so that both give the same bits.
#include <immintrin.h>

#include <cstdint>

#include "pixelroutines.h"
#include "pixelvector.h"

namespace vyxpix {

namespace {

// Entry 0 below 0, entry `top` from `top` on, else the interpolation.
inline __m256d Interp(const LookUpTable& t, __m256d v, int top = 256) {
  const __m128i i = _mm256_cvttpd_epi32(v);
  const __m128i lo = _mm_max_epi32(_mm_min_epi32(i, _mm_set1_epi32(top - 1)), _mm_setzero_si128());
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m256d a = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t.entries, lo, all, 8);
  const __m256d b = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t.entries + 1, lo, all, 8);
  const __m256d f = _mm256_sub_pd(v, _mm256_cvtepi32_pd(i));
  __m256d r = _mm256_add_pd(_mm256_mul_pd(f, b), _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), f), a));
  const __m256d below = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmplt_epi32(i, _mm_setzero_si128())));
  const __m256d above = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(i, _mm_set1_epi32(top - 1))));
  r = _mm256_blendv_pd(r, _mm256_set1_pd(t[top]), above);
  return _mm256_blendv_pd(r, _mm256_set1_pd(t[0]), below);
}

// value + 0.5, truncated and clamped to 0..255.
inline __m128i Byte(__m256d v) {
  const __m128i i = _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(0.5)));
  return _mm_max_epi32(_mm_min_epi32(i, _mm_set1_epi32(255)), _mm_setzero_si128());
}

// A 10-bit result to 8 bits: + 2, truncated; below 0 is 0, above 1023 full scale.
inline __m128i Reduce10(__m256d v) {
  const __m128i i = _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(2.0)));
  const __m128i top = _mm_cmpgt_epi32(i, _mm_set1_epi32(1023));
  const __m128i shifted = _mm_srai_epi32(_mm_max_epi32(i, _mm_setzero_si128()), 2);
  return _mm_blendv_epi8(shifted, _mm_set1_epi32(255), top);
}

inline __m128i Pack(__m128i r, __m128i g, __m128i b) {
  return _mm_or_si128(_mm_or_si128(_mm_set1_epi32(255), _mm_slli_epi32(r, 8)),
                      _mm_or_si128(_mm_slli_epi32(g, 16), _mm_slli_epi32(b, 24)));
}

inline __m256d Row(const ColorMatrix& m, int r, __m256d cb, __m256d y, __m256d cr) {
  return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m.m[r][0]), cb),
                                     _mm256_mul_pd(_mm256_set1_pd(m.m[r][1]), y)),
                       _mm256_mul_pd(_mm256_set1_pd(m.m[r][2]), cr));
}

}  // namespace

// Converts pairs [0, pairs) of one row where every pair has a next one.
U32 Rows2vuyToARGBAvx2(const uint8_t* s, uint8_t* d, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                       bool filter) {
  U32 p = 0;
  const __m256d half = _mm256_set1_pd(0.5), c128 = _mm256_set1_pd(128.0), c16 = _mm256_set1_pd(16.0);
  const __m256d odd = _mm256_castsi256_pd(_mm256_set_epi64x(-1, 0, -1, 0));
  for (; p + 2 < pairs; p += 2) {
    const uint8_t* q = s + 4 * p;
    // Lanes are pixels 2p .. 2p + 3.
    const __m256d cbOwn = _mm256_sub_pd(_mm256_set_pd(q[4], q[4], q[0], q[0]), c128);
    const __m256d crOwn = _mm256_sub_pd(_mm256_set_pd(q[6], q[6], q[2], q[2]), c128);
    __m256d cb = cbOwn, cr = crOwn;
    if (filter) {
      const __m256d cbNext = _mm256_sub_pd(_mm256_set_pd(q[8], q[8], q[4], q[4]), c128);
      const __m256d crNext = _mm256_sub_pd(_mm256_set_pd(q[10], q[10], q[6], q[6]), c128);
      cb = _mm256_blendv_pd(cbOwn, _mm256_add_pd(_mm256_mul_pd(half, cbOwn), _mm256_mul_pd(half, cbNext)), odd);
      cr = _mm256_blendv_pd(crOwn, _mm256_add_pd(_mm256_mul_pd(half, crOwn), _mm256_mul_pd(half, crNext)), odd);
    }
    const __m256d y = _mm256_sub_pd(_mm256_set_pd(q[7], q[5], q[3], q[1]), c16);
    const __m128i b = Byte(Interp(t, Row(m, 0, cb, y, cr)));
    const __m128i g = Byte(Interp(t, Row(m, 1, cb, y, cr)));
    const __m128i r = Byte(Interp(t, Row(m, 2, cb, y, cr)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8 * p), Pack(r, g, b));
  }
  return p;
}

U32 Rowv210ToARGBAvx2(const uint16_t* s, uint8_t* d, U32 pairs, const uint8_t* average, const ColorMatrix& m,
                      const LookUpTable& t) {
  U32 p = 0;
  const __m256d half = _mm256_set1_pd(0.5), c512 = _mm256_set1_pd(512.0), c64 = _mm256_set1_pd(64.0);
  for (; p + 1 < pairs; p += 2) {
    const uint16_t* q = s + 4 * p;
    // Lanes are pixels 2p .. 2p + 3; the odd ones may take the next pair's chroma too.
    const __m256d cbOwn = _mm256_sub_pd(_mm256_set_pd(q[4], q[4], q[0], q[0]), c512);
    const __m256d crOwn = _mm256_sub_pd(_mm256_set_pd(q[6], q[6], q[2], q[2]), c512);
    const bool lastHasNext = p + 2 < pairs;
    const __m256d cbNext = _mm256_sub_pd(_mm256_set_pd(lastHasNext ? q[8] : q[4], 0, q[4], 0), c512);
    const __m256d crNext = _mm256_sub_pd(_mm256_set_pd(lastHasNext ? q[10] : q[6], 0, q[6], 0), c512);
    const __m256d mask =
        _mm256_castsi256_pd(_mm256_set_epi64x(average[p + 1] ? -1 : 0, 0, average[p] ? -1 : 0, 0));
    const __m256d cb =
        _mm256_blendv_pd(cbOwn, _mm256_add_pd(_mm256_mul_pd(half, cbOwn), _mm256_mul_pd(half, cbNext)), mask);
    const __m256d cr =
        _mm256_blendv_pd(crOwn, _mm256_add_pd(_mm256_mul_pd(half, crOwn), _mm256_mul_pd(half, crNext)), mask);
    const __m256d y = _mm256_sub_pd(_mm256_set_pd(q[7], q[5], q[3], q[1]), c64);
    const __m128i b = Reduce10(Interp(t, Row(m, 0, cb, y, cr), 1024));
    const __m128i g = Reduce10(Interp(t, Row(m, 1, cb, y, cr), 1024));
    const __m128i r = Reduce10(Interp(t, Row(m, 2, cb, y, cr), 1024));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8 * p), Pack(r, g, b));
  }
  return p;
}

}  // namespace vyxpix
