// Vector pieces shared by the SSE4.1 and AVX2 paths of the kernels. Internal
// linkage: each path's file compiles its own copy for its instruction set.
#pragma once

#include <smmintrin.h>

#include "sseutil.h"
#include "sseutil_pixel.h"

namespace sse_detail {
namespace {

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Byte shuffle applying the same 4-byte gather to each 32-bit pixel.
inline __m128i Gather4(int i0, int i1, int i2, int i3) {
  auto b = [](int i, int k) { return char(i < 0 ? -128 : i + 4 * k); };
  return _mm_setr_epi8(b(i0, 0), b(i1, 0), b(i2, 0), b(i3, 0), b(i0, 1), b(i1, 1), b(i2, 1), b(i3, 1), b(i0, 2),
                       b(i1, 2), b(i2, 2), b(i3, 2), b(i0, 3), b(i1, 3), b(i2, 3), b(i3, 3));
}
inline __m128i SwapWords() { return Gather4(3, 2, 1, 0); }

inline __m128 Row(SSE_TablePtr t, uint32_t i) { return _mm_load_ps(t[i].v); }

// One pair's lanes (Y1, Cr, Y0, Cb): the six rows added in order, offset, limited.
inline __m128 EncodePair(const EncTables& t, const uint32_t* c, __m128 off, __m128 lo, __m128 hi) {
  __m128 s = _mm_add_ps(Row(t.rA, c[0]), Row(t.gA, c[1]));
  s = _mm_add_ps(s, Row(t.bA, c[2]));
  s = _mm_add_ps(s, Row(t.rB, c[3]));
  s = _mm_add_ps(s, Row(t.gB, c[4]));
  s = _mm_add_ps(s, Row(t.bB, c[5]));
  s = _mm_add_ps(s, off);
  return _mm_min_ps(_mm_max_ps(s, lo), hi);
}

// Three encoded pairs (lanes Y1, Cr, Y0, Cb) to the four words of a v210 group.
inline __m128i PackGroup(__m128 f0, __m128 f1, __m128 f2) {
  const __m128i p0 = _mm_cvtps_epi32(f0), p1 = _mm_cvtps_epi32(f1), p2 = _mm_cvtps_epi32(f2);
  // low = (P0 Cb, P0 Y1, P1 Cr, P2 Y0), mid = (P0 Y0, P1 Cb, P1 Y1, P2 Cr),
  // high = (P0 Cr, P1 Y0, P2 Cb, P2 Y1).
  const __m128i low = _mm_blend_epi16(_mm_blend_epi16(_mm_shuffle_epi32(p0, _MM_SHUFFLE(0, 0, 0, 3)),
                                                      _mm_shuffle_epi32(p1, _MM_SHUFFLE(0, 1, 0, 0)), 0x30),
                                      _mm_shuffle_epi32(p2, _MM_SHUFFLE(2, 0, 0, 0)), 0xC0);
  const __m128i mid = _mm_blend_epi16(_mm_blend_epi16(_mm_shuffle_epi32(p0, _MM_SHUFFLE(0, 0, 0, 2)),
                                                      _mm_shuffle_epi32(p1, _MM_SHUFFLE(0, 0, 3, 0)), 0x3C),
                                      _mm_shuffle_epi32(p2, _MM_SHUFFLE(1, 0, 0, 0)), 0xC0);
  const __m128i high = _mm_blend_epi16(_mm_blend_epi16(_mm_shuffle_epi32(p0, _MM_SHUFFLE(0, 0, 0, 1)),
                                                       _mm_shuffle_epi32(p1, _MM_SHUFFLE(0, 0, 2, 0)), 0x0C),
                                       _mm_shuffle_epi32(p2, _MM_SHUFFLE(0, 3, 0, 0)), 0xF0);
  return _mm_or_si128(_mm_slli_epi32(_mm_or_si128(_mm_slli_epi32(high, 10), mid), 10), low);
}

// Output byte orders of the integer lanes (alpha, blue, green, red).
template <Out O>
inline __m128i PixelOrder() {
  switch (O) {
    case Out::BGRA:
      return Gather4(1, 2, 3, 0);
    case Out::RGBA:
      return Gather4(3, 2, 1, 0);
    default:
      return Gather4(0, 3, 2, 1);
  }
}

struct Decoder {
  __m128 upper, lower;
  SSE_TablePtr y, cb, cr;
  template <bool Truncate>
  __m128i Pixel(uint32_t yi, uint32_t cbi, uint32_t cri) const {
    __m128 s = _mm_add_ps(Row(y, yi), Row(cb, cbi));
    s = _mm_add_ps(s, Row(cr, cri));
    s = _mm_max_ps(_mm_min_ps(s, upper), lower);
    return Truncate ? _mm_cvttps_epi32(s) : _mm_cvtps_epi32(s);
  }
};

inline Decoder MakeDecoder(SSE_TableGetter3 getter, float maxValue) {
  Decoder dec;
  getter(dec.y, dec.cb, dec.cr);
  dec.upper = _mm_set1_ps(maxValue);
  dec.lower = _mm_setr_ps(maxValue, 0, 0, 0);
  return dec;
}

// Two integer pixels (lanes 0..255) to eight bytes in the output order.
template <Out O>
inline void StorePair(uint8_t* d, __m128i a, __m128i b) {
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(bytes, PixelOrder<O>()));
}

// The three fields of each word of a group: f0 = fields 0, f1 = 1, f2 = 2 of words 0..3.
template <Words L>
inline void GroupFields(const uint8_t* s, uint32_t (&f)[3][4]) {
  __m128i v = Load(s);
  if (L == Words::DpxBE) v = _mm_shuffle_epi8(v, SwapWords());
  const __m128i m = _mm_set1_epi32(0x3FF);
  if (L == Words::V210) {
    Store(reinterpret_cast<uint8_t*>(f[0]), _mm_and_si128(v, m));
    Store(reinterpret_cast<uint8_t*>(f[1]), _mm_and_si128(_mm_srli_epi32(v, 10), m));
    Store(reinterpret_cast<uint8_t*>(f[2]), _mm_and_si128(_mm_srli_epi32(v, 20), m));
  } else {
    Store(reinterpret_cast<uint8_t*>(f[0]), _mm_and_si128(_mm_srli_epi32(v, 22), m));
    Store(reinterpret_cast<uint8_t*>(f[1]), _mm_and_si128(_mm_srli_epi32(v, 12), m));
    Store(reinterpret_cast<uint8_t*>(f[2]), _mm_and_si128(_mm_srli_epi32(v, 2), m));
  }
}

// Pair readers as the vector paths run them: float pixels are narrowed four
// channels at once, the same multiply, limits and truncation as the scalar reader.
template <class Rd>
struct VecReader : Rd {};
template <int R, int G, int B, int Max>
struct VecReader<RdF<R, G, B, Max>> : RdF<R, G, B, Max> {
  static void Read(const uint8_t* p, uint32_t* c) {
    const __m128 scale = _mm_set1_ps(float(Max));
    for (int k = 0; k < 2; ++k) {
      __m128 v = _mm_mul_ps(_mm_loadu_ps(reinterpret_cast<const float*>(p + 16 * k)), scale);
      v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), scale);
      int32_t lanes[4];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_cvttps_epi32(v));
      c[3 * k] = uint32_t(lanes[R]), c[3 * k + 1] = uint32_t(lanes[G]), c[3 * k + 2] = uint32_t(lanes[B]);
    }
  }
};

// The table indexes of a group: six lumas, its three chroma pairs and the
// pair that follows (from the next group's first word, which must exist).
struct GroupIndexes {
  uint32_t y[6], cb[4], cr[4];
};
template <Words L>
inline GroupIndexes ReadGroup(const uint8_t* s) {
  uint32_t f[3][4];
  GroupFields<L>(s, f);
  uint32_t next[3];
  Fields<L>(Ld32(s + 16), next);
  return {{f[1][0], f[0][1], f[2][1], f[1][2], f[0][3], f[2][3]},
          {f[0][0], f[1][1], f[2][2], next[0]},
          {f[2][0], f[0][2], f[1][3], next[2]}};
}

}  // namespace
}  // namespace sse_detail
