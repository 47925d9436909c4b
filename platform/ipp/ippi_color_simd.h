// Four-pixel steps of the 4:2:2 colour conversion shared by the SSE4.1 and
// AVX2 paths (internal to each path's file: they are built for different
// processors).
#pragma once

#include <smmintrin.h>

#include "ippi_color_paths.h"

namespace vyxipp {
namespace color_simd {
namespace {

// Shuffles that take Y, Cb and Cr of pixels 0-3 (half 0) or 4-7 (half 1) of
// eight packed pixels into the low bytes of 32-bit lanes.
struct Masks422 {
  __m128i y[2], u[2], v[2];
  explicit Masks422(const Packing& p) {
    for (int h = 0; h < 2; ++h) {
      alignas(16) int8_t my[16], mu[16], mv[16];
      for (int i = 0; i < 16; ++i) my[i] = mu[i] = mv[i] = -1;
      for (int j = 0; j < 4; ++j) {
        const int pair = 8 * h + 4 * (j / 2);
        my[4 * j] = int8_t(pair + ((j & 1) ? p.y1 : p.y0));
        mu[4 * j] = int8_t(pair + p.u);
        mv[4 * j] = int8_t(pair + p.v);
      }
      y[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(my));
      u[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(mu));
      v[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(mv));
    }
  }
};

inline __m128i Clip8(__m128i v) { return _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(255)); }

// Four pixels' Y, Cb, Cr codes to B | G << 8 | R << 16.
inline __m128i DecodeFour(__m128i y, __m128i u, __m128i v, const Inverse& m) {
  const __m128i yc = _mm_sub_epi32(y, _mm_set1_epi32(16));
  const __m128i uc = _mm_sub_epi32(u, _mm_set1_epi32(128)), vc = _mm_sub_epi32(v, _mm_set1_epi32(128));
  const __m128i l = _mm_add_epi32(_mm_mullo_epi32(yc, _mm_set1_epi32(m.y)), _mm_set1_epi32(32768));
  const __m128i b = Clip8(_mm_srai_epi32(_mm_add_epi32(l, _mm_mullo_epi32(uc, _mm_set1_epi32(m.bu))), 16));
  const __m128i g = Clip8(_mm_srai_epi32(
      _mm_add_epi32(_mm_add_epi32(l, _mm_mullo_epi32(uc, _mm_set1_epi32(m.gu))), _mm_mullo_epi32(vc, _mm_set1_epi32(m.gv))),
      16));
  const __m128i r = Clip8(_mm_srai_epi32(_mm_add_epi32(l, _mm_mullo_epi32(vc, _mm_set1_epi32(m.rv))), 16));
  return _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
}

inline __m128i Weigh(__m128i r, __m128i g, __m128i b, int kr, int kg, int kb) {
  return _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(r, _mm_set1_epi32(kr)), _mm_mullo_epi32(g, _mm_set1_epi32(kg))),
                       _mm_mullo_epi32(b, _mm_set1_epi32(kb)));
}

// Four BGRA pixels to two 4:2:2 pairs in the low 8 bytes; each pair's chroma
// from the sum of its two pixels.
inline __m128i EncodeFour(__m128i px, const Forward& m, const Packing& p) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  const __m128i b = _mm_and_si128(px, mask), g = _mm_and_si128(_mm_srli_epi32(px, 8), mask),
                r = _mm_and_si128(_mm_srli_epi32(px, 16), mask);
  const int swap = _MM_SHUFFLE(2, 3, 0, 1);
  const __m128i rs = _mm_add_epi32(r, _mm_shuffle_epi32(r, swap)), gs = _mm_add_epi32(g, _mm_shuffle_epi32(g, swap)),
                bs = _mm_add_epi32(b, _mm_shuffle_epi32(b, swap));
  const __m128i y = Clip8(_mm_srai_epi32(
      _mm_add_epi32(Weigh(r, g, b, m.yr, m.yg, m.yb), _mm_set1_epi32((16 << 16) + 32768)), 16));
  const __m128i u = Clip8(_mm_srai_epi32(
      _mm_add_epi32(Weigh(rs, gs, bs, m.ur, m.ug, m.ub), _mm_set1_epi32((128 << 17) + 65536)), 17));
  const __m128i v = Clip8(_mm_srai_epi32(
      _mm_add_epi32(Weigh(rs, gs, bs, m.vr, m.vg, m.vb), _mm_set1_epi32((128 << 17) + 65536)), 17));
  __m128i w = _mm_sll_epi32(y, _mm_cvtsi32_si128(8 * p.y0));
  w = _mm_or_si128(w, _mm_sll_epi32(_mm_srli_epi64(y, 32), _mm_cvtsi32_si128(8 * p.y1)));
  w = _mm_or_si128(w, _mm_sll_epi32(u, _mm_cvtsi32_si128(8 * p.u)));
  w = _mm_or_si128(w, _mm_sll_epi32(v, _mm_cvtsi32_si128(8 * p.v)));
  return _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 1, 2, 0));
}

}  // namespace
}  // namespace color_simd
}  // namespace vyxipp
