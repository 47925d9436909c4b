// AVX2 paths of the Y'CbCr <-> RGB conversions. The double-precision bodies
// use the plain routine's operations in the plain routine's order (no fused
// multiply-add), so that both give the same bits.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pixelroutines.h"
#include "pixelvector.h"

namespace vyxpix {

namespace {

// Entry 0 below 0, entry `top` from `top` on, else the interpolation, with
// the entries n and n + 1 gathered from the table.
struct Gathered {
  const LookUpTable& t;
  void Entries(__m128i lo, int, __m256d& a, __m256d& b) const {
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    a = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t.entries, lo, all, 8);
    b = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t.entries + 1, lo, all, 8);
  }
};
// The identity table: entry n is n below `top`; entry `top` is the table's.
struct Identity {
  const LookUpTable& t;
  void Entries(__m128i lo, int top, __m256d& a, __m256d& b) const {
    a = _mm256_cvtepi32_pd(lo);
    const __m128i n = _mm_add_epi32(lo, _mm_set1_epi32(1));
    const __m256d atTop = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(n, _mm_set1_epi32(top))));
    b = _mm256_blendv_pd(_mm256_cvtepi32_pd(n), _mm256_set1_pd(t[top]), atTop);
  }
};

template <typename Look>
inline __m256d Interp(const Look& look, __m256d v, int top = 256) {
  const LookUpTable& t = look.t;
  const __m128i i = _mm256_cvttpd_epi32(v);
  const __m128i lo = _mm_max_epi32(_mm_min_epi32(i, _mm_set1_epi32(top - 1)), _mm_setzero_si128());
  __m256d a, b;
  look.Entries(lo, top, a, b);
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

// Two pairs of a 2vuy row (q) that have a next pair, into d.
struct Pixels4 {
  __m256d cb, y, cr;
};
// The four pixels of two 2vuy pairs that have a next pair, offsets taken off.
inline Pixels4 Spread2vuy(const uint8_t* q, bool filter) {
  const __m256d half = _mm256_set1_pd(0.5), c128 = _mm256_set1_pd(128.0), c16 = _mm256_set1_pd(16.0);
  const __m256d odd = _mm256_castsi256_pd(_mm256_set_epi64x(-1, 0, -1, 0));
  Pixels4 px;
  px.cb = _mm256_sub_pd(_mm256_set_pd(q[4], q[4], q[0], q[0]), c128);
  px.cr = _mm256_sub_pd(_mm256_set_pd(q[6], q[6], q[2], q[2]), c128);
  if (filter) {
    const __m256d cbNext = _mm256_sub_pd(_mm256_set_pd(q[8], q[8], q[4], q[4]), c128);
    const __m256d crNext = _mm256_sub_pd(_mm256_set_pd(q[10], q[10], q[6], q[6]), c128);
    px.cb = _mm256_blendv_pd(px.cb, _mm256_add_pd(_mm256_mul_pd(half, px.cb), _mm256_mul_pd(half, cbNext)), odd);
    px.cr = _mm256_blendv_pd(px.cr, _mm256_add_pd(_mm256_mul_pd(half, px.cr), _mm256_mul_pd(half, crNext)), odd);
  }
  px.y = _mm256_sub_pd(_mm256_set_pd(q[7], q[5], q[3], q[1]), c16);
  return px;
}

template <typename Look>
inline void Two2vuyPairs(const uint8_t* q, uint8_t* d, const ColorMatrix& m, const Look& look, bool filter) {
  const Pixels4 px = Spread2vuy(q, filter);
  const __m256d cb = px.cb, y = px.y, cr = px.cr;
  const __m128i b = Byte(Interp(look, Row(m, 0, cb, y, cr)));
  const __m128i g = Byte(Interp(look, Row(m, 1, cb, y, cr)));
  const __m128i r = Byte(Interp(look, Row(m, 2, cb, y, cr)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Pack(r, g, b));
}

// Two pairs of unpacked v210 samples (q); `hasNext` says whether the second
// pair has a next one.
template <typename Look>
inline void Twov210Pairs(const uint16_t* q, uint8_t* d, const uint8_t* average, bool hasNext, const ColorMatrix& m,
                         const Look& look) {
  const __m256d half = _mm256_set1_pd(0.5), c512 = _mm256_set1_pd(512.0), c64 = _mm256_set1_pd(64.0);
  // Lanes are the four pixels; the odd ones may take the next pair's chroma too.
  const __m256d cbOwn = _mm256_sub_pd(_mm256_set_pd(q[4], q[4], q[0], q[0]), c512);
  const __m256d crOwn = _mm256_sub_pd(_mm256_set_pd(q[6], q[6], q[2], q[2]), c512);
  const __m256d cbNext = _mm256_sub_pd(_mm256_set_pd(hasNext ? q[8] : q[4], 0, q[4], 0), c512);
  const __m256d crNext = _mm256_sub_pd(_mm256_set_pd(hasNext ? q[10] : q[6], 0, q[6], 0), c512);
  const __m256d mask = _mm256_castsi256_pd(_mm256_set_epi64x(average[1] ? -1 : 0, 0, average[0] ? -1 : 0, 0));
  const __m256d cb =
      _mm256_blendv_pd(cbOwn, _mm256_add_pd(_mm256_mul_pd(half, cbOwn), _mm256_mul_pd(half, cbNext)), mask);
  const __m256d cr =
      _mm256_blendv_pd(crOwn, _mm256_add_pd(_mm256_mul_pd(half, crOwn), _mm256_mul_pd(half, crNext)), mask);
  const __m256d y = _mm256_sub_pd(_mm256_set_pd(q[7], q[5], q[3], q[1]), c64);
  const __m128i b = Reduce10(Interp(look, Row(m, 0, cb, y, cr), 1024));
  const __m128i g = Reduce10(Interp(look, Row(m, 1, cb, y, cr), 1024));
  const __m128i r = Reduce10(Interp(look, Row(m, 2, cb, y, cr), 1024));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Pack(r, g, b));
}

}  // namespace

// Converts pairs [0, pairs) of one row where every pair has a next one.
U32 Rows2vuyToARGBAvx2(const uint8_t* s, uint8_t* d, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                       bool filter) {
  U32 p = 0;
  for (; p + 2 < pairs; p += 2) Two2vuyPairs(s + 4 * p, d + 8 * p, m, Gathered{t}, filter);
  return p;
}

U32 Rowv210ToARGBAvx2(const uint16_t* s, uint8_t* d, U32 pairs, const uint8_t* average, const ColorMatrix& m,
                      const LookUpTable& t) {
  U32 p = 0;
  for (; p + 1 < pairs; p += 2) Twov210Pairs(s + 4 * p, d + 8 * p, average + p, p + 2 < pairs, m, Gathered{t});
  return p;
}

}  // namespace vyxpix

// --- Linear tables in single precision ---------------------------------------------------
//
// With the identity table the plain routines' result is the matrix result
// rounded, so eight lanes of floats give the same bytes wherever the value
// lies clear of a rounding step by more than single precision can be off
// (a few 1e-4 at most for these magnitudes). A group with a lane closer than
// that goes through the double-precision body instead.

namespace vyxpix {

namespace {

struct Coefficients {
  __m256 k[3][3];
  explicit Coefficients(const ColorMatrix& m) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) k[r][c] = _mm256_set1_ps(float(m.m[r][c]));
  }
  __m256 Row(int r, __m256 a, __m256 b, __m256 c) const {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(k[r][0], a), _mm256_mul_ps(k[r][1], b)),
                         _mm256_mul_ps(k[r][2], c));
  }
};

// Lanes of x (already scaled so that steps fall on whole numbers) within
// `eps` of a whole number.
inline __m256 NearStep(__m256 x, __m256 eps) {
  const __m256 d = _mm256_sub_ps(x, _mm256_round_ps(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  const __m256 a = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), d);
  return _mm256_cmp_ps(a, eps, _CMP_LT_OQ);
}

inline __m256i Clamp(__m256i v, int top) {
  return _mm256_max_epi32(_mm256_min_epi32(v, _mm256_set1_epi32(top)), _mm256_setzero_si256());
}

inline __m256i PackARGB(__m256i r, __m256i g, __m256i b) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(255), _mm256_slli_epi32(r, 8)),
                         _mm256_or_si256(_mm256_slli_epi32(g, 16), _mm256_slli_epi32(b, 24)));
}

// Eight samples as floats from eight 16-bit lanes.
inline __m256 Floats(__m128i v16) { return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(v16)); }

// Pixels of four pairs from their stream of samples Cb Y0 Cr Y1 (16-bit) and
// the next pair's: luma, and chroma with the odd lanes averaged where `odd`
// is set.
struct Pixels {
  __m256 cb, y, cr;
};
inline Pixels Spread(__m256i four, __m256i next, __m256 odd, float cOff, float yOff) {
  // four: 16 samples of pairs 0..3, pairs 0 and 1 in the low half; next:
  // the same shifted by one pair.
  const __m256i yIdx = _mm256_setr_epi8(2, 3, 6, 7, 10, 11, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 6, 7, 10,
                                        11, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i cbIdx = _mm256_setr_epi8(0, 1, 0, 1, 8, 9, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 0, 1, 8, 9, 8,
                                         9, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i crIdx = _mm256_setr_epi8(4, 5, 4, 5, 12, 13, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 4, 5, 12,
                                         13, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  auto lanes = [](__m256i v, __m256i idx) {
    const __m256i s = _mm256_shuffle_epi8(v, idx);
    // low 64 bits of each half: four samples each.
    return Floats(_mm256_castsi256_si128(_mm256_permute4x64_epi64(s, 0x08)));
  };
  const __m256 c = _mm256_set1_ps(cOff), half = _mm256_set1_ps(0.5f);
  Pixels p;
  p.y = _mm256_sub_ps(lanes(four, yIdx), _mm256_set1_ps(yOff));
  const __m256 cbOwn = _mm256_sub_ps(lanes(four, cbIdx), c), crOwn = _mm256_sub_ps(lanes(four, crIdx), c);
  const __m256 cbNext = _mm256_sub_ps(lanes(next, cbIdx), c), crNext = _mm256_sub_ps(lanes(next, crIdx), c);
  p.cb = _mm256_blendv_ps(cbOwn, _mm256_add_ps(_mm256_mul_ps(half, cbOwn), _mm256_mul_ps(half, cbNext)), odd);
  p.cr = _mm256_blendv_ps(crOwn, _mm256_add_ps(_mm256_mul_ps(half, crOwn), _mm256_mul_ps(half, crNext)), odd);
  return p;
}

// Lanes of x + kStepBias (x between -1024 and 1024, so that the sum's low
// twelve mantissa bits are its fraction) within one 4096th of a whole
// number: their fraction bits plus one, below 3.
constexpr float kStepBias = 3072.0f;
inline __m256i StepDistance(__m256 x) {
  const __m256i bits = _mm256_castps_si256(_mm256_add_ps(x, _mm256_set1_ps(kStepBias)));
  return _mm256_and_si256(_mm256_add_epi32(bits, _mm256_set1_epi32(1)), _mm256_set1_epi32(4095));
}

// Eight opaque ARGB pixels from 32-bit lanes of R, G, B, saturated to 0..255.
inline void StoreARGB8(uint8_t* d, __m256i r, __m256i g, __m256i b) {
  const __m256i ar = _mm256_packs_epi32(_mm256_set1_epi32(255), r);  // per half: A0..A3 R0..R3
  const __m256i gb = _mm256_packs_epi32(g, b);                       // G0..G3 B0..B3
  const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                         13, 2, 6, 10, 14, 3, 7, 11, 15);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_shuffle_epi8(_mm256_packus_epi16(ar, gb), order));
}

// A byte shuffle putting bytes a..h (of each half's own 16) in the eight 32-bit lanes.
inline __m256i ByteLanes(char a, char b, char c, char d, char e, char f, char g, char h) {
  return _mm256_setr_epi8(a, -1, -1, -1, b, -1, -1, -1, c, -1, -1, -1, d, -1, -1, -1, e, -1, -1, -1, f, -1, -1, -1,
                          g, -1, -1, -1, h, -1, -1, -1);
}

// The decode to 8-bit ARGB in single precision, with every result scaled
// so that its rounding steps fall on whole numbers (8-bit samples: + 0.5;
// 10-bit: + 2, in quarters). Chroma comes as the sum of the two samples a
// pixel blends (twice its own when it does not), offsets folded into the
// constant term.
class SumDecoder {
public:
  // Out of line: inlined, its set-up costs the row loops registers.
  __attribute__((noinline)) SumDecoder(const ColorMatrix& m, int bits) {
    const double scale = bits == 10 ? 0.25 : 1.0, bias = bits == 10 ? 2.0 : 0.5;
    const double cOff = bits == 10 ? 512 : 128, yOff = bits == 10 ? 64 : 16, top = (1 << bits) - 1;
    fits = true;
    for (int r = 0; r < 3; ++r) {
      const double(&k)[3] = m.m[r];
      const float cb = float(k[0] * scale / 2), y = float(k[1] * scale), cr = float(k[2] * scale / 2);
      const float c = float((bias - cOff * k[0] - yOff * k[1] - cOff * k[2]) * scale);
      mCb[r] = _mm256_set1_ps(cb);
      mY[r] = _mm256_set1_ps(y);
      mCr[r] = _mm256_set1_ps(cr);
      mC[r] = _mm256_set1_ps(c);
      // The results stay within StepDistance's range, and their error (the
      // coefficients' and the constant's rounding, three rounded operations
      // counted as six) within what its window allows.
      const double terms[3] = {double(cb) * 2 * top, double(y) * top, double(cr) * 2 * top};
      double low = c, high = c, sum = 0;
      for (double v : terms) {
        low += std::min(v, 0.0);
        high += std::max(v, 0.0);
        sum += std::fabs(v);
      }
      const double error = (5 * sum + 2 * std::fabs(double(c))) * 0x1p-24 * 1.01;
      if (low <= -1000.0 || high >= 1000.0 || error >= 3 * 0x1p-13 * 0.9) fits = false;
    }
  }
  // False when single precision cannot place this matrix's results closely enough.
  bool Fits() const { return fits; }
  // Eight pixels from their chroma sums and luma, stored as ARGB; returns the
  // lanes (movemask bits) to redo because a result lies near a step.
  int ARGB8(__m256 cb, __m256 y, __m256 cr, uint8_t* d) const {
    const __m256 b = Row(0, cb, y, cr), g = Row(1, cb, y, cr), r = Row(2, cb, y, cr);
    StoreARGB8(d, _mm256_cvttps_epi32(r), _mm256_cvttps_epi32(g), _mm256_cvttps_epi32(b));
    const __m256i nearest = _mm256_min_epu32(_mm256_min_epu32(StepDistance(b), StepDistance(g)), StepDistance(r));
    return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(3), nearest)));
  }

private:
  __m256 Row(int r, __m256 cb, __m256 y, __m256 cr) const {
    return _mm256_fmadd_ps(mCb[r], cb, _mm256_fmadd_ps(mY[r], y, _mm256_fmadd_ps(mCr[r], cr, mC[r])));
  }
  __m256 mCb[3], mY[3], mCr[3], mC[3];
  bool fits;
};

// The halves of eight pixels whose bits in `near` are set, again in double
// precision with the plain routine's operations, from the integer lanes the
// single-precision path took: chroma sums and luma of kBits-bit samples.
template <int kBits>
__attribute__((noinline)) void RedoARGB8(uint8_t* d, int near, __m256i cbSum, __m256i y, __m256i crSum,
                                         const ColorMatrix& m, const LookUpTable& t) {
  const Identity look{t};
  const __m256d half = _mm256_set1_pd(0.5), cOff = _mm256_set1_pd(kBits == 10 ? 512.0 : 128.0);
  const __m256d yOff = _mm256_set1_pd(kBits == 10 ? 64.0 : 16.0);
  for (int h = 0; h < 2; ++h) {
    if (!(near & (0x0F << 4 * h))) continue;
    auto lanes = [&](__m256i v) {
      return _mm256_cvtepi32_pd(h ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v));
    };
    // The sums halved are the plain routine's own or blended chroma exactly.
    const __m256d cb = _mm256_sub_pd(_mm256_mul_pd(lanes(cbSum), half), cOff);
    const __m256d cr = _mm256_sub_pd(_mm256_mul_pd(lanes(crSum), half), cOff);
    const __m256d luma = _mm256_sub_pd(lanes(y), yOff);
    auto level = [&](int r) {
      const __m256d v = Row(m, r, cb, luma, cr);
      return kBits == 10 ? Reduce10(Interp(look, v, 1024)) : Byte(Interp(look, v));
    };
    const __m128i b = level(0), g = level(1), r = level(2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * h), Pack(r, g, b));
  }
}

}  // namespace

U32 Rows2vuyToARGBLinearAvx2(const uint8_t* s, uint8_t* d, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                              bool filter) {
  const SumDecoder decode(m, 8);
  if (!decode.Fits()) return 0;
  // Four pairs: pixels 0..3 from bytes 0..15 (the low half), pixels 4..7
  // from bytes 4..19 (the high half, reaching the next pair), one byte per
  // 32-bit lane.
  const __m256i yIdx = ByteLanes(1, 3, 5, 7, 5, 7, 9, 11);
  const __m256i cbIdx = ByteLanes(0, 0, 4, 4, 4, 4, 8, 8), crIdx = ByteLanes(2, 2, 6, 6, 6, 6, 10, 10);
  // The chroma each pixel blends with its own: the next pair's for odd pixels.
  const __m256i cbBlendIdx = filter ? ByteLanes(0, 4, 4, 8, 4, 8, 8, 12) : cbIdx;
  const __m256i crBlendIdx = filter ? ByteLanes(2, 6, 6, 10, 6, 10, 10, 14) : crIdx;
  U32 p = 0;
  for (; p + 4 < pairs; p += 4) {
    const uint8_t* q = s + 4 * size_t(p);
    auto samples = [&](__m256i& cb, __m256i& y, __m256i& cr) {
      const __m256i v =
          _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(q + 4), reinterpret_cast<const __m128i*>(q));
      cb = _mm256_add_epi32(_mm256_shuffle_epi8(v, cbIdx), _mm256_shuffle_epi8(v, cbBlendIdx));
      cr = _mm256_add_epi32(_mm256_shuffle_epi8(v, crIdx), _mm256_shuffle_epi8(v, crBlendIdx));
      y = _mm256_shuffle_epi8(v, yIdx);
    };
    __m256i cb, y, cr;
    samples(cb, y, cr);
    uint8_t* o = d + 8 * size_t(p);
    const int near = decode.ARGB8(_mm256_cvtepi32_ps(cb), _mm256_cvtepi32_ps(y), _mm256_cvtepi32_ps(cr), o);
    if (__builtin_expect(near != 0, 0)) {
      // Read again rather than kept through the common case.
      samples(cb, y, cr);
      RedoARGB8<8>(o, near, cb, y, cr, m, t);
    }
  }
  return p;
}

U32 Rowv210ToARGBLinearAvx2(const uint16_t* s, uint8_t* d, U32 pairs, const uint8_t* average, const ColorMatrix& m,
                            const LookUpTable& t) {
  const Coefficients k(m);
  // Steps of the 8-bit result: every fourth 10-bit value.
  const __m256 two = _mm256_set1_ps(2.0f), quarter = _mm256_set1_ps(0.25f), eps = _mm256_set1_ps(1.0f / 2048);
  U32 p = 0;
  for (; p + 4 <= pairs; p += 4) {
    const uint16_t* q = s + 4 * size_t(p);
    const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    // The row's samples run on past the last pair (zeros), so pair p + 4 can be read.
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 4));
    // average[] holds 0 or 1 per pair: set the pairs' odd lanes.
    int32_t four8;
    std::memcpy(&four8, average + p, 4);
    const __m256i a64 = _mm256_slli_epi64(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four8)), 32);
    const __m256 odd = _mm256_castsi256_ps(_mm256_cmpgt_epi32(a64, _mm256_setzero_si256()));
    const Pixels px = Spread(four, next, odd, 512.0f, 64.0f);
    const __m256 b = _mm256_add_ps(k.Row(0, px.cb, px.y, px.cr), two);
    const __m256 g = _mm256_add_ps(k.Row(1, px.cb, px.y, px.cr), two);
    const __m256 r = _mm256_add_ps(k.Row(2, px.cb, px.y, px.cr), two);
    const __m256 near = _mm256_or_ps(_mm256_or_ps(NearStep(_mm256_mul_ps(b, quarter), eps),
                                                  NearStep(_mm256_mul_ps(g, quarter), eps)),
                                     NearStep(_mm256_mul_ps(r, quarter), eps));
    if (_mm256_movemask_ps(near)) {
      Twov210Pairs(q, d + 8 * size_t(p), average + p, true, m, Identity{t});
      Twov210Pairs(q + 8, d + 8 * size_t(p) + 16, average + p + 2, p + 4 < pairs, m, Identity{t});
      continue;
    }
    auto eight = [](__m256 v) { return _mm256_srli_epi32(Clamp(_mm256_cvttps_epi32(v), 1023), 2); };
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 8 * size_t(p)), PackARGB(eight(r), eight(g), eight(b)));
  }
  return p;
}

namespace {

// Eight pixels of a v210 row straight from its words: four groups (sixteen
// words) make three blocks of eight pixels, block b read as the eight words
// from kBlockWord[b] on (block 2 reaches the next group's first word). Per
// lane, the word and shift of luma, of the pair's Cb and Cr, and of the Cb
// and Cr that pixel blends in (the next pair's for an odd pixel, else its own).
constexpr int kBlockWord[3] = {0, 4, 9};
enum { kY, kCb, kCr, kCbBlend, kCrBlend, kFields };
struct V210Lanes {
  int32_t word[3][kFields][8], shift[3][kFields][8];
};
constexpr V210Lanes MakeV210Lanes() {
  V210Lanes t{};
  const int yWord[6] = {0, 1, 1, 2, 3, 3}, yShift[6] = {10, 0, 20, 10, 0, 20};
  const int cbWord[3] = {0, 1, 2}, cbShift[3] = {0, 10, 20};
  const int crWord[3] = {0, 2, 3}, crShift[3] = {20, 0, 10};
  for (int b = 0; b < 3; ++b)
    for (int l = 0; l < 8; ++l) {
      const int px = 8 * b + l, pair = px / 2, blend = l % 2 ? pair + 1 : pair;
      const int words[kFields] = {4 * (px / 6) + yWord[px % 6], 4 * (pair / 3) + cbWord[pair % 3],
                                  4 * (pair / 3) + crWord[pair % 3], 4 * (blend / 3) + cbWord[blend % 3],
                                  4 * (blend / 3) + crWord[blend % 3]};
      const int shifts[kFields] = {yShift[px % 6], cbShift[pair % 3], crShift[pair % 3], cbShift[blend % 3],
                                   crShift[blend % 3]};
      for (int f = 0; f < kFields; ++f) {
        t.word[b][f][l] = words[f] - kBlockWord[b];
        t.shift[b][f][l] = shifts[f];
      }
    }
  return t;
}
constexpr V210Lanes kV210Lanes = MakeV210Lanes();
constexpr bool LanesInBlock(const V210Lanes& t) {
  for (int b = 0; b < 3; ++b)
    for (int f = 0; f < kFields; ++f)
      for (int l = 0; l < 8; ++l)
        if (t.word[b][f][l] < 0 || t.word[b][f][l] > 7) return false;
  return true;
}
static_assert(LanesInBlock(kV210Lanes), "a block's lanes stay within its eight words");

inline __m256i Field(__m256i words, int block, int field) {
  const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kV210Lanes.word[block][field]));
  const __m256i shift = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kV210Lanes.shift[block][field]));
  return _mm256_and_si256(_mm256_srlv_epi32(_mm256_permutevar8x32_epi32(words, idx), shift),
                          _mm256_set1_epi32(1023));
}

template <bool kBlend>
U32 V210RowToARGBDirect(const uint8_t* row, uint8_t* d, U32 pairs, const ColorMatrix& m, const LookUpTable& t) {
  const SumDecoder decode(m, 10);
  if (!decode.Fits()) return 0;
  U32 p = 0;
  // Whole groups of four, each followed by one more group.
  for (; p + 12 < pairs; p += 12) {
    const uint8_t* words = row + 16 * size_t(p / 3);
    uint8_t* out = d + 8 * size_t(p);
    auto block = [&](auto blockIndex) __attribute__((always_inline)) {
      constexpr int b = decltype(blockIndex)::value;
      auto samples = [&](__m256i& cb, __m256i& y, __m256i& cr) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 4 * kBlockWord[b]));
        cb = Field(w, b, kCb);
        cr = Field(w, b, kCr);
        cb = _mm256_add_epi32(cb, kBlend ? Field(w, b, kCbBlend) : cb);
        cr = _mm256_add_epi32(cr, kBlend ? Field(w, b, kCrBlend) : cr);
        y = Field(w, b, kY);
      };
      __m256i cb, y, cr;
      samples(cb, y, cr);
      uint8_t* o = out + 32 * b;
      const int near = decode.ARGB8(_mm256_cvtepi32_ps(cb), _mm256_cvtepi32_ps(y), _mm256_cvtepi32_ps(cr), o);
      if (__builtin_expect(near != 0, 0)) {
        // Read again rather than kept through the common case.
        samples(cb, y, cr);
        RedoARGB8<10>(o, near, cb, y, cr, m, t);
      }
    };
    block(std::integral_constant<int, 0>{});
    block(std::integral_constant<int, 1>{});
    block(std::integral_constant<int, 2>{});
  }
  return p;
}

}  // namespace

U32 Rowv210ToARGBDirectAvx2(const uint8_t* row, uint8_t* d, U32 pairs, bool filter, const ColorMatrix& m,
                            const LookUpTable& t) {
  return filter ? V210RowToARGBDirect<true>(row, d, pairs, m, t) : V210RowToARGBDirect<false>(row, d, pairs, m, t);
}

void UnpackV210RowAvx2(const uint8_t* row, uint16_t* samples, U32 groups) {
  const __m128i ten = _mm_set1_epi32(1023);
  const __m128i loAB = _mm_setr_epi8(0, 1, 2, 3, -1, -1, 4, 5, 6, 7, -1, -1, 8, 9, 10, 11);
  const __m128i loC = _mm_setr_epi8(-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, 4, 5, -1, -1, -1, -1);
  const __m128i hiAB = _mm_setr_epi8(-1, -1, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i hiC = _mm_setr_epi8(8, 9, -1, -1, -1, -1, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  for (U32 g = 0; g < groups; ++g, row += 16, samples += 12) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    // Per word: the first two samples as 16-bit halves, and the third.
    const __m128i ab =
        _mm_or_si128(_mm_and_si128(w, ten), _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(w, 10), ten), 16));
    const __m128i c = _mm_and_si128(_mm_srli_epi32(w, 20), ten);
    const __m128i first = _mm_or_si128(_mm_shuffle_epi8(ab, loAB), _mm_shuffle_epi8(c, loC));
    const __m128i last = _mm_or_si128(_mm_shuffle_epi8(ab, hiAB), _mm_shuffle_epi8(c, hiC));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + 8), last);
  }
}

// --- ARGB to Y'CbCr through the identity table --------------------------------------------

namespace {

// Pixels 0..7 of x's lanes in pairs: the even lanes and the odd lanes, four each.
inline __m128 EvenLanes(__m256 x) {
  return _mm256_castps256_ps128(_mm256_permutevar8x32_ps(x, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}
inline __m128 OddLanes(__m256 x) {
  return _mm256_castps256_ps128(_mm256_permutevar8x32_ps(x, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7)));
}

// The pairs' chroma from the pixels' (c): the even pixel's, or the three-tap
// blend with the previous pair's odd pixel (carry holds it in every lane and
// moves on to this group's last).
inline __m128 PairChroma(__m256 c, bool filter, __m128& carry) {
  const __m128 even = EvenLanes(c), odd = OddLanes(c);
  const __m128 prev = _mm_blend_ps(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(odd), 4)), carry, 1);
  carry = _mm_shuffle_ps(odd, odd, 0xFF);
  if (!filter) return even;
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.5f), even), _mm_mul_ps(_mm_set1_ps(0.25f), prev)),
                    _mm_mul_ps(_mm_set1_ps(0.25f), odd));
}

inline __m128 NearStep128(__m128 x, __m128 eps) {
  const __m128 d = _mm_sub_ps(x, _mm_round_ps(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  return _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), d), eps);
}

inline __m128i Clamp128(__m128i v, int top) {
  return _mm_max_epi32(_mm_min_epi32(v, _mm_set1_epi32(top)), _mm_setzero_si128());
}

}  // namespace

U32 RowARGBToYccLinearAvx2(const uint8_t* s, uint8_t* d8, uint16_t* d10, U32 pairs, const ColorMatrix& m,
                           bool filter, bool composite, const PairsFallback& plain) {
  const Coefficients k(m);
  const bool ten = d10 != nullptr;
  const float scale = ten ? 4.0f : 1.0f;
  const __m256 yOff = _mm256_set1_ps(ten ? 64.5f : 16.5f), cOff = _mm256_set1_ps(ten ? 512.0f : 128.0f);
  const __m128 round = _mm_set1_ps(0.5f);
  const __m256 eps = _mm256_set1_ps(ten ? 1.0f / 1024 : 1.0f / 2048);
  const __m128 eps4 = _mm256_castps256_ps128(eps);
  const __m256i byte = _mm256_set1_epi32(255);
  __m128 carryCb = _mm_set1_ps(ten ? 512.0f : 128.0f), carryCr = carryCb;
  U32 p = 0;
  for (; p + 4 <= pairs; p += 4) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8 * size_t(p)));
    // Bytes A R G B: the little-endian word is A | R << 8 | G << 16 | B << 24.
    __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, 8), byte));
    __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, 16), byte));
    __m256 b = _mm256_cvtepi32_ps(_mm256_srli_epi32(px, 24));
    __m256 f = _mm256_set1_ps(scale);
    if (composite)
      f = _mm256_mul_ps(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(px, byte)), _mm256_set1_ps(255.0f)), f);
    r = _mm256_mul_ps(r, f), g = _mm256_mul_ps(g, f), b = _mm256_mul_ps(b, f);
    const __m256 y = _mm256_add_ps(k.Row(1, b, g, r), yOff);
    const __m128 cb = _mm_add_ps(PairChroma(_mm256_add_ps(k.Row(0, b, g, r), cOff), filter, carryCb), round);
    const __m128 cr = _mm_add_ps(PairChroma(_mm256_add_ps(k.Row(2, b, g, r), cOff), filter, carryCr), round);
    const int hit = _mm256_movemask_ps(NearStep(y, eps)) |
                    _mm_movemask_ps(_mm_or_ps(NearStep128(cb, eps4), NearStep128(cr, eps4)));
    if (hit) {
      plain(p, p + 4);
      continue;
    }
    const int top = ten ? 1023 : 255;
    const __m256i yi = Clamp(_mm256_cvttps_epi32(y), top);
    const __m128i y0 = _mm_castps_si128(EvenLanes(_mm256_castsi256_ps(yi)));
    const __m128i y1 = _mm_castps_si128(OddLanes(_mm256_castsi256_ps(yi)));
    const __m128i cbi = Clamp128(_mm_cvttps_epi32(cb), top), cri = Clamp128(_mm_cvttps_epi32(cr), top);
    if (ten) {
      // Per pair Cb Y0 Cr Y1 as 16-bit samples.
      const __m128i lo = _mm_or_si128(cbi, _mm_slli_epi32(y0, 16)), hi = _mm_or_si128(cri, _mm_slli_epi32(y1, 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d10 + 4 * size_t(p)), _mm_unpacklo_epi32(lo, hi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d10 + 4 * size_t(p) + 8), _mm_unpackhi_epi32(lo, hi));
    } else {
      const __m128i word = _mm_or_si128(_mm_or_si128(cbi, _mm_slli_epi32(y0, 8)),
                                        _mm_or_si128(_mm_slli_epi32(cri, 16), _mm_slli_epi32(y1, 24)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d8 + 4 * size_t(p)), word);
    }
  }
  return p;
}

// --- 10-bit RGB to Y'CbCr through the identity table, in double precision ------------------

namespace {

// Four pixels' B, G, R (lanes in pixel order) as the plain readers give them.
struct Rgb4 {
  __m256d b, g, r;
};

// 10-bit RGB words through the identity table, stretched to full range
// unless the levels already are.
struct Rgb10Words {
  const uint8_t* s;
  bool stretch, swapBytes;
  __m256d black, scale;
  Rgb10Words(const uint8_t* src, int32_t b, int32_t w, int32_t order)
      : s(src), stretch(w - b != 1023), swapBytes(order != 0), black(_mm256_set1_pd(double(b))),
        scale(_mm256_set1_pd(1023.0 / (w - b))) {}
  Rgb4 operator()(U32 x) const {
    const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    const __m128i ten = _mm_set1_epi32(1023);
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * size_t(x)));
    if (swapBytes) w = _mm_shuffle_epi8(w, swap);
    Rgb4 c{_mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(w, 2), ten)),
           _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(w, 12), ten)), _mm256_cvtepi32_pd(_mm_srli_epi32(w, 22))};
    if (stretch) {
      c.r = _mm256_mul_pd(_mm256_sub_pd(c.r, black), scale);
      c.g = _mm256_mul_pd(_mm256_sub_pd(c.g, black), scale);
      c.b = _mm256_mul_pd(_mm256_sub_pd(c.b, black), scale);
    }
    return c;
  }
};

// 16-bit A R G B samples through the identity 10-bit table, interpolated in
// 64 steps; `scale` 0.25 for the 8-bit scale.
struct B64AWords {
  const uint8_t* s;
  const LookUpTable& t;
  double scale;
  Rgb4 operator()(U32 x) const {
    // Pixels 0, 1 and 2, 3: 16 bytes each.
    const __m128i p01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8 * size_t(x)));
    const __m128i p23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8 * size_t(x) + 16));
    // 32-bit lanes of one channel: channel k is the 16-bit sample k of each pixel.
    auto channel = [&](int k) {
      const __m128i idx = _mm_setr_epi8(char(2 * k), char(2 * k + 1), -1, -1, char(2 * k + 8), char(2 * k + 9), -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1);
      const __m128i lo = _mm_shuffle_epi8(p01, idx), hi = _mm_shuffle_epi8(p23, idx);
      const __m128i v = _mm_unpacklo_epi64(lo, hi);
      const __m128i i = _mm_srli_epi32(v, 6);
      const __m256d f = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_and_si128(v, _mm_set1_epi32(63))),
                                      _mm256_set1_pd(0.015625));
      const __m256d a = _mm256_cvtepi32_pd(i);
      const __m128i n = _mm_add_epi32(i, _mm_set1_epi32(1));
      const __m256d atTop =
          _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(n, _mm_set1_epi32(1024))));
      const __m256d b = _mm256_blendv_pd(_mm256_cvtepi32_pd(n), _mm256_set1_pd(t[1024]), atTop);
      __m256d r = _mm256_add_pd(_mm256_mul_pd(f, b), _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), f), a));
      if (scale != 1.0) r = _mm256_mul_pd(r, _mm256_set1_pd(scale));
      return r;
    };
    return Rgb4{channel(3), channel(2), channel(1)};
  }
};

enum class PairChromaMode { kEven, kThreeTap, kMean };

// Pairs of an RGB row to Y'CbCr in double precision with the plain routine's
// operations: ten selects the 10-bit offsets; bits 8 writes 2vuy bytes of
// value * outScale, 10 the 16-bit samples Cb Y0 Cr Y1 per pair, 16 v216.
template <typename Read>
U32 EncodeRowD(const Read& read, uint8_t* d, U32 pairs, const ColorMatrix& m, PairChromaMode mode, bool ten,
               double outScale, int bits) {
  __m256d k[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) k[r][c] = _mm256_set1_pd(m.m[r][c]);
  auto row = [&](int r, const Rgb4& c, __m256d off) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k[r][0], c.b), _mm256_mul_pd(k[r][1], c.g)),
                                       _mm256_mul_pd(k[r][2], c.r)),
                         off);
  };
  const __m256d yOff = _mm256_set1_pd(ten ? 64.0 : 16.0), cOff = _mm256_set1_pd(ten ? 512.0 : 128.0);
  const __m128i ten10 = _mm_set1_epi32(1023);
  const __m128d half = _mm_set1_pd(0.5), quarter = _mm_set1_pd(0.25);
  __m128d carryCb = _mm_set1_pd(ten ? 512.0 : 128.0), carryCr = carryCb;
  // The pairs' chroma from four pixels' values, as the plain routine blends it.
  auto chroma = [&](__m256d c, __m128d& carry) {
    const __m128d even = _mm256_castpd256_pd128(_mm256_permute4x64_pd(c, 0x08));
    const __m128d odd = _mm256_castpd256_pd128(_mm256_permute4x64_pd(c, 0x0D));
    const __m128d prev = _mm_unpacklo_pd(carry, odd);
    carry = _mm_unpackhi_pd(odd, odd);
    if (mode == PairChromaMode::kEven) return even;
    if (mode == PairChromaMode::kMean) return _mm_mul_pd(half, _mm_add_pd(even, odd));
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(half, even), _mm_mul_pd(quarter, prev)), _mm_mul_pd(quarter, odd));
  };
  U32 p = 0;
  for (; p + 2 <= pairs; p += 2) {
    const Rgb4 c = read(2 * p);
    const __m256d y = row(1, c, yOff);
    const __m128d cb = chroma(row(0, c, cOff), carryCb), cr = chroma(row(2, c, cOff), carryCr);
    const __m128d y0 = _mm256_castpd256_pd128(_mm256_permute4x64_pd(y, 0x08));
    const __m128d y1 = _mm256_castpd256_pd128(_mm256_permute4x64_pd(y, 0x0D));
    // Lanes: the two pairs' Cb, Y0, Cr, Y1, pair by pair.
    const __m256d v = _mm256_setr_m128d(_mm_unpacklo_pd(cb, y0), _mm_unpacklo_pd(cr, y1));
    const __m256d u = _mm256_setr_m128d(_mm_unpackhi_pd(cb, y0), _mm_unpackhi_pd(cr, y1));
    const __m256d h = _mm256_set1_pd(0.5);
    if (bits == 8) {
      const __m256d q = _mm256_set1_pd(outScale);
      const __m256d vs = outScale != 1.0 ? _mm256_mul_pd(v, q) : v, us = outScale != 1.0 ? _mm256_mul_pd(u, q) : u;
      const __m128i a = _mm256_cvttpd_epi32(_mm256_add_pd(vs, h));
      const __m128i b = _mm256_cvttpd_epi32(_mm256_add_pd(us, h));
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 4 * size_t(p)), bytes);
    } else if (bits == 10) {
      auto clamp = [&](__m128i x) { return _mm_max_epi32(_mm_min_epi32(x, ten10), _mm_setzero_si128()); };
      const __m128i a = clamp(_mm256_cvttpd_epi32(_mm256_add_pd(v, h)));
      const __m128i b = clamp(_mm256_cvttpd_epi32(_mm256_add_pd(u, h)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(reinterpret_cast<uint16_t*>(d) + 4 * size_t(p)),
                       _mm_packus_epi32(a, b));
    } else {
      const __m256d sixtyFour = _mm256_set1_pd(64.0);
      const __m128i a = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(v, sixtyFour), h));
      const __m128i b = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(u, sixtyFour), h));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8 * size_t(p)), _mm_packus_epi32(a, b));
    }
  }
  return p;
}

}  // namespace

U32 RowRGB10ToYccAvx2(const uint8_t* s, uint8_t* d, U32 pairs, const ColorMatrix& m, bool filter, int32_t black,
                      int32_t white, int32_t order, int bits) {
  return EncodeRowD(Rgb10Words(s, black, white, order), d, pairs, m,
                    filter ? PairChromaMode::kThreeTap : PairChromaMode::kEven, true, 0.25, bits);
}

U32 RowB64AToYccAvx2(const uint8_t* s, uint8_t* d, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                     bool filter, bool ten) {
  const PairChromaMode mode =
      !filter ? PairChromaMode::kEven : ten ? PairChromaMode::kThreeTap : PairChromaMode::kMean;
  return EncodeRowD(B64AWords{s, t, ten ? 1.0 : 0.25}, d, pairs, m, mode, ten, 1.0, ten ? 10 : 8);
}

// --- 2vuy to 10-bit RGB and b64a through the identity table, in double precision ----------

namespace {
// Four pixels of opaque b64a from 32-bit lanes of R, G, B, saturated to 0..65535.
inline void StoreB64A4(uint8_t* d, __m128i r, __m128i g, __m128i b) {
  const __m128i ar = _mm_packus_epi32(_mm_set1_epi32(65535), r);          // A0..A3 R0..R3
  const __m128i gb = _mm_packus_epi32(g, b);                              // G0..G3 B0..B3
  const __m128i aR = _mm_unpacklo_epi16(ar, _mm_unpackhi_epi64(ar, ar));  // A0 R0 A1 R1 ...
  const __m128i gB = _mm_unpacklo_epi16(gb, _mm_unpackhi_epi64(gb, gb));  // G0 B0 G1 B1 ...
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi32(aR, gB));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi32(aR, gB));
}
}  // namespace

namespace {
// Two pairs of 2vuy (with a next pair) to 10-bit RGB words, as the plain routine.
inline void Two2vuyPairsRGB10(const uint8_t* q, uint8_t* d, const ColorMatrix& m, const Identity& look,
                              __m256d scale, __m256d black, bool filter, bool swapBytes) {
  auto level = [&](__m256d v) {
    const __m256d x =
        _mm256_add_pd(Interp(look, _mm256_add_pd(_mm256_mul_pd(v, scale), black), 1024), _mm256_set1_pd(0.5));
    const __m128i i = _mm256_cvttpd_epi32(x);
    return _mm_max_epi32(_mm_min_epi32(i, _mm_set1_epi32(1023)), _mm_setzero_si128());
  };
  const Pixels4 px = Spread2vuy(q, filter);
  const __m128i b = level(Row(m, 0, px.cb, px.y, px.cr));
  const __m128i g = level(Row(m, 1, px.cb, px.y, px.cr));
  const __m128i r = level(Row(m, 2, px.cb, px.y, px.cr));
  __m128i w = _mm_or_si128(_mm_slli_epi32(r, 22), _mm_or_si128(_mm_slli_epi32(g, 12), _mm_slli_epi32(b, 2)));
  if (swapBytes) w = _mm_shuffle_epi8(w, _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), w);
}
}  // namespace

U32 Rows2vuyToRGB10Avx2(const uint8_t* s, uint8_t* d, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                        int32_t black, int32_t white, bool filter, int32_t order) {
  const Identity look{t};
  const double scaleD = (white - black) / 255.0;
  const __m256d scale = _mm256_set1_pd(scaleD), blackD = _mm256_set1_pd(double(black));
  // Eight pixels at a time in single precision where that is sure to round
  // as the plain routine does, else the double-precision body.
  const Coefficients k(m);
  const __m256 odd = filter ? _mm256_castsi256_ps(_mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1)) : _mm256_setzero_ps();
  const __m256 scaleF = _mm256_set1_ps(float(scaleD)), offsetF = _mm256_set1_ps(float(black) + 0.5f);
  const __m256 eps = _mm256_set1_ps(1.0f / 256);
  const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                        11, 10, 9, 8, 15, 14, 13, 12);
  U32 p = 0;
  for (; p + 4 < pairs; p += 4) {
    const uint8_t* q = s + 4 * size_t(p);
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    int32_t nextWord;
    std::memcpy(&nextWord, q + 16, 4);
    const __m128i hi = _mm_alignr_epi8(_mm_cvtsi32_si128(nextWord), lo, 4);
    const Pixels px = Spread(_mm256_cvtepu8_epi16(lo), _mm256_cvtepu8_epi16(hi), odd, 128.0f, 16.0f);
    auto levelF = [&](__m256 v) { return _mm256_add_ps(_mm256_mul_ps(v, scaleF), offsetF); };
    const __m256 b = levelF(k.Row(0, px.cb, px.y, px.cr));
    const __m256 g = levelF(k.Row(1, px.cb, px.y, px.cr));
    const __m256 r = levelF(k.Row(2, px.cb, px.y, px.cr));
    const __m256 near = _mm256_or_ps(_mm256_or_ps(NearStep(b, eps), NearStep(g, eps)), NearStep(r, eps));
    if (_mm256_movemask_ps(near)) {
      Two2vuyPairsRGB10(q, d + 8 * size_t(p), m, look, scale, blackD, filter, order != 0);
      Two2vuyPairsRGB10(q + 8, d + 8 * size_t(p) + 16, m, look, scale, blackD, filter, order != 0);
      continue;
    }
    auto ten = [](__m256 v) { return Clamp(_mm256_cvttps_epi32(v), 1023); };
    __m256i w = _mm256_or_si256(_mm256_slli_epi32(ten(r), 22),
                                _mm256_or_si256(_mm256_slli_epi32(ten(g), 12), _mm256_slli_epi32(ten(b), 2)));
    if (order) w = _mm256_shuffle_epi8(w, swap);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 8 * size_t(p)), w);
  }
  for (; p + 2 < pairs; p += 2)
    Two2vuyPairsRGB10(s + 4 * size_t(p), d + 8 * size_t(p), m, look, scale, blackD, filter, order != 0);
  return p;
}

U32 Rows2vuyToB64AAvx2(const uint8_t* s, uint8_t* d, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                       bool filter) {
  const Identity look{t};
  const __m256d four = _mm256_set1_pd(4.0), sixtyFour = _mm256_set1_pd(64.0), half = _mm256_set1_pd(0.5);
  auto sample = [&](__m256d v) {
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(Interp(look, _mm256_mul_pd(v, four), 1024), sixtyFour),
                                             half));
  };
  U32 p = 0;
  for (; p + 2 < pairs; p += 2) {
    const Pixels4 px = Spread2vuy(s + 4 * size_t(p), filter);
    const __m128i b = sample(Row(m, 0, px.cb, px.y, px.cr));
    const __m128i g = sample(Row(m, 1, px.cb, px.y, px.cr));
    const __m128i r = sample(Row(m, 2, px.cb, px.y, px.cr));
    StoreB64A4(d + 16 * size_t(p), r, g, b);
  }
  return p;
}

// --- v210 to b64a through the identity table, in double precision -------------------------

U32 Rowv210ToB64AAvx2(const uint16_t* s, uint8_t* d, U32 pairs, const uint8_t* average, const ColorMatrix& m) {
  const __m256d half = _mm256_set1_pd(0.5), c512 = _mm256_set1_pd(512.0), c64 = _mm256_set1_pd(64.0);
  const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd(1023.0), one = _mm256_set1_pd(1.0);
  const __m256d sixtyFour = _mm256_set1_pd(64.0);
  // Between 0 and 1023 the interpolation between n and min(n + 1, 1023); outside, the value itself.
  auto look = [&](__m256d v) {
    const __m256d outside = _mm256_or_pd(_mm256_cmp_pd(v, zero, _CMP_LT_OQ), _mm256_cmp_pd(v, top, _CMP_GT_OQ));
    const __m128i i = _mm256_cvttpd_epi32(_mm256_blendv_pd(v, zero, outside));
    const __m256d a = _mm256_cvtepi32_pd(i);
    const __m256d b = _mm256_cvtepi32_pd(_mm_min_epi32(_mm_add_epi32(i, _mm_set1_epi32(1)), _mm_set1_epi32(1023)));
    const __m256d f = _mm256_sub_pd(v, a);
    const __m256d r = _mm256_add_pd(_mm256_mul_pd(f, b), _mm256_mul_pd(_mm256_sub_pd(one, f), a));
    return _mm256_blendv_pd(r, v, outside);
  };
  auto sample = [&](__m256d v) {
    // Clamped to 0..65535 as the plain routine's long conversion and clamp do; far outside
    // values saturate through the 32-bit conversion first.
    const __m256d x = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(_mm256_mul_pd(look(v), sixtyFour), half),
                                                  _mm256_set1_pd(-1.0)),
                                    _mm256_set1_pd(65536.0));
    return _mm256_cvttpd_epi32(x);
  };
  U32 p = 0;
  for (; p + 1 < pairs; p += 2) {
    const uint16_t* q = s + 4 * size_t(p);
    const bool hasNext = p + 2 < pairs;
    const __m256d cbOwn = _mm256_sub_pd(_mm256_set_pd(q[4], q[4], q[0], q[0]), c512);
    const __m256d crOwn = _mm256_sub_pd(_mm256_set_pd(q[6], q[6], q[2], q[2]), c512);
    const __m256d cbNext = _mm256_sub_pd(_mm256_set_pd(hasNext ? q[8] : q[4], 0, q[4], 0), c512);
    const __m256d crNext = _mm256_sub_pd(_mm256_set_pd(hasNext ? q[10] : q[6], 0, q[6], 0), c512);
    const __m256d mask =
        _mm256_castsi256_pd(_mm256_set_epi64x(average[p + 1] ? -1 : 0, 0, average[p] ? -1 : 0, 0));
    const __m256d cb =
        _mm256_blendv_pd(cbOwn, _mm256_add_pd(_mm256_mul_pd(half, cbOwn), _mm256_mul_pd(half, cbNext)), mask);
    const __m256d cr =
        _mm256_blendv_pd(crOwn, _mm256_add_pd(_mm256_mul_pd(half, crOwn), _mm256_mul_pd(half, crNext)), mask);
    const __m256d y = _mm256_sub_pd(_mm256_set_pd(q[7], q[5], q[3], q[1]), c64);
    const __m128i b = sample(Row(m, 0, cb, y, cr));
    const __m128i g = sample(Row(m, 1, cb, y, cr));
    const __m128i r = sample(Row(m, 2, cb, y, cr));
    StoreB64A4(d + 16 * size_t(p), r, g, b);
  }
  return p;
}

// --- r4fl <-> 10-bit RGB through the identity table, in double precision -------------------

U32 RowR4flToRGB10Avx2(const uint8_t* s, uint8_t* d, U32 count, const ColorMatrix& m, const LookUpTable& t,
                       int32_t black, int32_t white, int32_t order) {
  const Identity look{t};
  const __m256d scale = _mm256_set1_pd((white - black) / 1023.0), blackD = _mm256_set1_pd(double(black));
  const __m256d k1023 = _mm256_set1_pd(1023.0), c512 = _mm256_set1_pd(512.0), c64 = _mm256_set1_pd(64.0);
  const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  auto level = [&](__m256d v) {
    const __m256d x =
        _mm256_add_pd(Interp(look, _mm256_add_pd(_mm256_mul_pd(v, scale), blackD), 1024), _mm256_set1_pd(0.5));
    return _mm_max_epi32(_mm_min_epi32(_mm256_cvttpd_epi32(x), _mm_set1_epi32(1023)), _mm_setzero_si128());
  };
  U32 x = 0;
  for (; x + 4 <= count; x += 4) {
    // Four pixels of A Y' Cb Cr floats, turned into four lanes per component.
    __m128 p0 = _mm_loadu_ps(reinterpret_cast<const float*>(s + 16 * size_t(x)));
    __m128 p1 = _mm_loadu_ps(reinterpret_cast<const float*>(s + 16 * size_t(x) + 16));
    __m128 p2 = _mm_loadu_ps(reinterpret_cast<const float*>(s + 16 * size_t(x) + 32));
    __m128 p3 = _mm_loadu_ps(reinterpret_cast<const float*>(s + 16 * size_t(x) + 48));
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
    const __m256d y = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtps_pd(p1), k1023), c64);
    const __m256d cb = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtps_pd(p2), k1023), c512);
    const __m256d cr = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtps_pd(p3), k1023), c512);
    const __m128i b = level(Row(m, 0, cb, y, cr));
    const __m128i g = level(Row(m, 1, cb, y, cr));
    const __m128i r = level(Row(m, 2, cb, y, cr));
    __m128i w = _mm_or_si128(_mm_slli_epi32(r, 22), _mm_or_si128(_mm_slli_epi32(g, 12), _mm_slli_epi32(b, 2)));
    if (order) w = _mm_shuffle_epi8(w, swap);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * size_t(x)), w);
  }
  return x;
}

U32 RowRGB10ToR4flAvx2(const uint8_t* s, uint8_t* d, U32 count, const ColorMatrix& m, int32_t black, int32_t white,
                       int32_t order) {
  const Rgb10Words read(s, black, white, order);
  __m256d k[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) k[r][c] = _mm256_set1_pd(m.m[r][c]);
  auto row = [&](int r, const Rgb4& c, double off) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k[r][0], c.b), _mm256_mul_pd(k[r][1], c.g)),
                                       _mm256_mul_pd(k[r][2], c.r)),
                         _mm256_set1_pd(off));
  };
  const __m256d k1023 = _mm256_set1_pd(1023.0), zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  auto unit = [&](__m256d v) {
    return _mm256_cvtpd_ps(_mm256_min_pd(_mm256_max_pd(_mm256_div_pd(v, k1023), zero), one));
  };
  U32 x = 0;
  for (; x + 4 <= count; x += 4) {
    const Rgb4 c = read(x);
    __m128 a = _mm_set1_ps(1.0f), y = unit(row(1, c, 64.0));
    __m128 cb = unit(row(0, c, 512.0)), cr = unit(row(2, c, 512.0));
    _MM_TRANSPOSE4_PS(a, y, cb, cr);
    float* out = reinterpret_cast<float*>(d + 16 * size_t(x));
    _mm_storeu_ps(out, a);
    _mm_storeu_ps(out + 4, y);
    _mm_storeu_ps(out + 8, cb);
    _mm_storeu_ps(out + 12, cr);
  }
  return x;
}

}  // namespace vyxpix
