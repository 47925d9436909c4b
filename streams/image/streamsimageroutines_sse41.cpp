// The SSE4.1 path of the image converter's vectorised per-line routines.
// Built with -msse4.1 and run only where the processor has it. The colour
// tables of the plain routines are products of a factor and a code; here the
// same single-precision products are formed in the vector instead of read,
// then clipped once per vector. Lines end in the plain routine.
#include <smmintrin.h>

#include "streamsimageroutines_paths.h"
#include "streamsimageroutines_simd.h"

using namespace streams_image_simd;

namespace streams_image_paths {
namespace sse41 {
namespace {

inline __m128 Clip(__m128 v, __m128 low, __m128 high) { return _mm_min_ps(_mm_max_ps(v, low), high); }

// Four pixels of 8-bit 4:2:2 as Y, Cb, Cr in 32-bit lanes to BGRA.
inline __m128i DecodeFour(__m128i y, __m128i cb, __m128i cr) {
  const Decode601Factors& f = kDecode601;
  const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
  const __m128 yf = _mm_mul_ps(_mm_set1_ps(f.y), _mm_cvtepi32_ps(_mm_sub_epi32(y, _mm_set1_epi32(16))));
  const __m128 cbf = _mm_cvtepi32_ps(_mm_sub_epi32(cb, _mm_set1_epi32(128)));
  const __m128 crf = _mm_cvtepi32_ps(_mm_sub_epi32(cr, _mm_set1_epi32(128)));
  const __m128 gc = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(f.greenCr), crf), _mm_mul_ps(_mm_set1_ps(f.greenCb), cbf));
  const __m128i b = _mm_cvttps_epi32(Clip(_mm_add_ps(yf, _mm_mul_ps(_mm_set1_ps(f.blueCb), cbf)), zero, top));
  const __m128i g = _mm_cvttps_epi32(Clip(_mm_sub_ps(yf, gc), zero, top));
  const __m128i r = _mm_cvttps_epi32(Clip(_mm_add_ps(yf, _mm_mul_ps(_mm_set1_ps(f.redCr), crf)), zero, top));
  const __m128i px = _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
  return _mm_or_si128(px, _mm_set1_epi32(int32_t(0xFF000000u)));
}

template <bool Yuy2>
void From422(void* dst, void* src, int count, ConvScanRoutine tail) {
  // Byte of Y, Cb and Cr of each of four pixels in the low or high half.
  const __m128i y0 = Yuy2 ? _mm_setr_epi8(0, -1, -1, -1, 2, -1, -1, -1, 4, -1, -1, -1, 6, -1, -1, -1)
                          : _mm_setr_epi8(1, -1, -1, -1, 3, -1, -1, -1, 5, -1, -1, -1, 7, -1, -1, -1);
  const __m128i cb0 = Yuy2 ? _mm_setr_epi8(1, -1, -1, -1, 1, -1, -1, -1, 5, -1, -1, -1, 5, -1, -1, -1)
                           : _mm_setr_epi8(0, -1, -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 4, -1, -1, -1);
  const __m128i cr0 = _mm_add_epi8(cb0, _mm_setr_epi8(2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0));
  const __m128i half = _mm_setr_epi8(8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0);
  const __m128i y1 = _mm_add_epi8(y0, half), cb1 = _mm_add_epi8(cb0, half), cr1 = _mm_add_epi8(cr0, half);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int blocks = count / 8;
  for (int i = 0; i < blocks; ++i, s += 16, d += 32) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i a = DecodeFour(_mm_shuffle_epi8(v, y0), _mm_shuffle_epi8(v, cb0), _mm_shuffle_epi8(v, cr0));
    const __m128i b = DecodeFour(_mm_shuffle_epi8(v, y1), _mm_shuffle_epi8(v, cb1), _mm_shuffle_epi8(v, cr1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), b);
  }
  tail(d, const_cast<uint8_t*>(s), count - 8 * blocks);
}

// One term of a colour table: the coefficient times the code, clipped to
// +-255, truncated.
inline __m128i Term(float coefficient, __m128i code) {
  const __m128 p = _mm_mul_ps(_mm_set1_ps(coefficient), _mm_cvtepi32_ps(code));
  return _mm_cvttps_epi32(Clip(p, _mm_set1_ps(-255.0f), _mm_set1_ps(255.0f)));
}
inline __m128i Dot(const float (&c)[3], __m128i r, __m128i g, __m128i b) {
  // The plain routine adds the blue, green and red terms.
  return _mm_add_epi32(_mm_add_epi32(Term(c[2], b), Term(c[1], g)), Term(c[0], r));
}
inline __m128i ClipByte(__m128i v) { return _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(255)); }

// Four BGRA pixels to two pairs of 2vuy; the chroma is the first pixel's.
inline __m128i EncodeFour(const float (&c)[3][3], __m128i px) {
  const __m128i m = _mm_set1_epi32(0xFF);
  const __m128i b = _mm_and_si128(px, m), g = _mm_and_si128(_mm_srli_epi32(px, 8), m),
                r = _mm_and_si128(_mm_srli_epi32(px, 16), m);
  const __m128i y = ClipByte(_mm_add_epi32(Dot(c[0], r, g, b), _mm_set1_epi32(16)));
  const __m128i cb = ClipByte(_mm_add_epi32(Dot(c[1], r, g, b), _mm_set1_epi32(128)));
  const __m128i cr = ClipByte(_mm_add_epi32(Dot(c[2], r, g, b), _mm_set1_epi32(128)));
  // Words 0 and 2: Cb | Y0 << 8 | Cr << 16 | Y1 << 24.
  __m128i w = _mm_or_si128(cb, _mm_slli_epi32(y, 8));
  w = _mm_or_si128(w, _mm_slli_epi32(cr, 16));
  w = _mm_or_si128(w, _mm_slli_epi32(_mm_srli_epi64(y, 32), 24));
  return _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 1, 2, 0));
}

void To2vuy(const float (&c)[3][3], void* dst, void* src, int count, ConvScanRoutine tail) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int blocks = count / 4;
  for (int i = 0; i < blocks; ++i, s += 16, d += 8)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d),
                     EncodeFour(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
  tail(d, const_cast<uint8_t*>(s), count - 4 * blocks);
}

// The twelve components of a v210 group, 8 bits each, three to a word.
inline __m128i GroupBytes(__m128i w) {
  const __m128i m = _mm_set1_epi32(0xFF);
  const __m128i a = _mm_and_si128(_mm_srli_epi32(w, 2), m);
  const __m128i b = _mm_and_si128(_mm_srli_epi32(w, 12), m);
  const __m128i c = _mm_and_si128(_mm_srli_epi32(w, 22), m);
  return _mm_or_si128(a, _mm_or_si128(_mm_slli_epi32(b, 8), _mm_slli_epi32(c, 16)));
}

template <bool Yuy2>
void FromV210(void* dst, void* src, int count, ConvScanRoutine tail) {
  const __m128i order = GroupTo422(Yuy2);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int groups = count / 6;
  for (int i = 0; i < groups; ++i, s += 16, d += 12)
    Store12(d, _mm_shuffle_epi8(GroupBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))), order));
  tail(d, const_cast<uint8_t*>(s), count - 6 * groups);
}

template <bool Yuy2>
void ToV210(void* dst, void* src, int count, ConvScanRoutine tail) {
  const __m128i order = From422ToGroup(Yuy2), m = _mm_set1_epi32(0xFF);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int groups = count / 6;
  for (int i = 0; i < groups; ++i, s += 12, d += 16) {
    const __m128i x = _mm_shuffle_epi8(Load12(s), order);
    const __m128i a = _mm_slli_epi32(_mm_and_si128(x, m), 2);
    const __m128i b = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(x, 8), m), 12);
    const __m128i c = _mm_slli_epi32(_mm_srli_epi32(x, 16), 22);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(a, _mm_or_si128(b, c)));
  }
  tail(d, const_cast<uint8_t*>(s), count - 6 * groups);
}

// One float pixel, components clipped to 0..1, scaled in double precision
// and truncated: four integers in memory order.
inline __m128i Scaled(const uint8_t* s, __m128d scale) {
  const __m128 v = Clip(_mm_loadu_ps(reinterpret_cast<const float*>(s)), _mm_setzero_ps(), _mm_set1_ps(1.0f));
  const __m128i lo = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(v), scale));
  const __m128i hi = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), scale));
  return _mm_unpacklo_epi64(lo, hi);
}

// Float pixels whose components (in memory order) are placed by `place`'s
// lanes; the placed components of a pixel hold disjoint bits, so adding them
// assembles the word.
void FromFloat(void* dst, void* src, int count, double scale, __m128i place, ConvScanRoutine tail) {
  const __m128d k = _mm_set1_pd(scale);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int blocks = count / 4;
  for (int i = 0; i < blocks; ++i, s += 64, d += 16) {
    const __m128i p0 = _mm_mullo_epi32(Scaled(s, k), place), p1 = _mm_mullo_epi32(Scaled(s + 16, k), place);
    const __m128i p2 = _mm_mullo_epi32(Scaled(s + 32, k), place), p3 = _mm_mullo_epi32(Scaled(s + 48, k), place);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_hadd_epi32(_mm_hadd_epi32(p0, p1), _mm_hadd_epi32(p2, p3)));
  }
  tail(d, const_cast<uint8_t*>(s), count - 4 * blocks);
}

// BGRA8 pixels to floats, k per code, components placed by `order`.
void ToFloat(void* dst, void* src, int count, __m128i order) {
  const __m128 k = _mm_set1_ps(0.003921569f);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int i = 0; i < count; ++i, s += 4, d += 16) {
    int32_t w;
    std::memcpy(&w, s, 4);
    const __m128i c = _mm_cvtepu8_epi32(_mm_shuffle_epi8(_mm_cvtsi32_si128(w), order));
    _mm_storeu_ps(reinterpret_cast<float*>(d), _mm_mul_ps(_mm_cvtepi32_ps(c), k));
  }
}

}  // namespace

void Conv_Scan_Copy_CbYCrY8_To_BGRA8_601(void* dst, void* src, int count) {
  From422<false>(dst, src, count, plain::Conv_Scan_Copy_CbYCrY8_To_BGRA8_601);
}
void Conv_Scan_Copy_YCbYCr8_To_BGRA8_601(void* dst, void* src, int count) {
  From422<true>(dst, src, count, plain::Conv_Scan_Copy_YCbYCr8_To_BGRA8_601);
}
void Conv_Scan_Copy_BGRA8_To_CbYCrY8_601(void* dst, void* src, int count) {
  To2vuy(kRgbTo422Coefficients601, dst, src, count, plain::Conv_Scan_Copy_BGRA8_To_CbYCrY8_601);
}
void Conv_Scan_Copy_BGRA8_To_CbYCrY8_709(void* dst, void* src, int count) {
  To2vuy(kRgbTo422Coefficients709, dst, src, count, plain::Conv_Scan_Copy_BGRA8_To_CbYCrY8_709);
}
void Conv_Scan_Copy_v210_To_CbYCrY8(void* dst, void* src, int count) {
  FromV210<false>(dst, src, count, plain::Conv_Scan_Copy_v210_To_CbYCrY8);
}
void Conv_Scan_Copy_v210_To_YCbYCr8(void* dst, void* src, int count) {
  FromV210<true>(dst, src, count, plain::Conv_Scan_Copy_v210_To_YCbYCr8);
}
void Conv_Scan_Copy_CbYCrY8_To_v210(void* dst, void* src, int count) {
  ToV210<false>(dst, src, count, plain::Conv_Scan_Copy_CbYCrY8_To_v210);
}
void Conv_Scan_Copy_YCbYCr8_To_v210(void* dst, void* src, int count) {
  ToV210<true>(dst, src, count, plain::Conv_Scan_Copy_YCbYCr8_To_v210);
}
void Conv_Scan_Copy_BGRF_To_BGRA8(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 255.0, BgraPlace(), plain::Conv_Scan_Copy_BGRF_To_BGRA8);
}
void Conv_Scan_Copy_FRGB_To_BGRA8(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 255.0, ArgbPlace(), plain::Conv_Scan_Copy_FRGB_To_BGRA8);
}
void Conv_Scan_Copy_BGRF_To_DpxLE(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 1023.0, BgrDpxPlace(), plain::Conv_Scan_Copy_BGRF_To_DpxLE);
}
void Conv_Scan_Copy_FRGB_To_DpxLE(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 1023.0, RgbDpxPlace(), plain::Conv_Scan_Copy_FRGB_To_DpxLE);
}
void Conv_Scan_Copy_BGRA8_To_BGRF(void* dst, void* src, int count) {
  ToFloat(dst, src, count, _mm_setr_epi8(0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
}
void Conv_Scan_Copy_BGRA8_To_FRGB(void* dst, void* src, int count) {
  ToFloat(dst, src, count, _mm_setr_epi8(3, 2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
}

}  // namespace sse41
}  // namespace streams_image_paths
