// The AVX2 path of the image converter's per-line routines: the steps of the
// SSE4.1 path on twice the pixels at once. Built with -mavx2 and run only
// where the processor has it. Lines end in the SSE4.1 routine (which ends in
// the plain one). The v210 packers and the float writers gain nothing here
// and run the SSE4.1 path.
#include <immintrin.h>

#include "streamsimageroutines_paths.h"
#include "streamsimageroutines_simd.h"

using namespace streams_image_simd;

namespace streams_image_paths {
namespace avx2 {
namespace {

// Operand order matters: max_ps returns its second operand when either is NaN, so a NaN in v comes
// out as low.
inline __m256 Clip(__m256 v, __m256 low, __m256 high) { return _mm256_min_ps(_mm256_max_ps(v, low), high); }
// Byte shuffles work inside each 128-bit half, so a mask has to stand in both halves.
inline __m256i Both(__m128i v) { return _mm256_broadcastsi128_si256(v); }

// Eight pixels, one component per 32-bit lane, to BGRA words. Y 16 with Cb and Cr at 128 makes all
// the products zero and gives 0xFF000000, opaque black.
inline __m256i DecodeEight(__m256i y, __m256i cb, __m256i cr) {
  const Decode601Factors& f = kDecode601;
  const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
  const __m256 yf = _mm256_mul_ps(_mm256_set1_ps(f.y), _mm256_cvtepi32_ps(_mm256_sub_epi32(y, _mm256_set1_epi32(16))));
  const __m256 cbf = _mm256_cvtepi32_ps(_mm256_sub_epi32(cb, _mm256_set1_epi32(128)));
  const __m256 crf = _mm256_cvtepi32_ps(_mm256_sub_epi32(cr, _mm256_set1_epi32(128)));
  // The two green products are summed before they are subtracted from luma, as DecodeFour does;
  // regrouping could round differently and break bit equality between the paths.
  const __m256 gc =
      _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(f.greenCr), crf), _mm256_mul_ps(_mm256_set1_ps(f.greenCb), cbf));
  const __m256i b =
      _mm256_cvttps_epi32(Clip(_mm256_add_ps(yf, _mm256_mul_ps(_mm256_set1_ps(f.blueCb), cbf)), zero, top));
  const __m256i g = _mm256_cvttps_epi32(Clip(_mm256_sub_ps(yf, gc), zero, top));
  const __m256i r =
      _mm256_cvttps_epi32(Clip(_mm256_add_ps(yf, _mm256_mul_ps(_mm256_set1_ps(f.redCr), crf)), zero, top));
  // Each component was clipped to 0..255 before truncation, so the shifted fields cannot overlap.
  const __m256i px = _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
  return _mm256_or_si256(px, _mm256_set1_epi32(int32_t(0xFF000000u)));
}

// Sixteen pixels a round: 32 bytes of 4:2:2 in, 64 bytes of BGRA out.
template <bool Yuy2>
void From422(void* dst, void* src, int count, ConvScanRoutine tail) {
  // An index of -1 writes zero, so each lane receives one luma byte already widened to 32 bits.
  const __m256i y0 = Both(Yuy2 ? _mm_setr_epi8(0, -1, -1, -1, 2, -1, -1, -1, 4, -1, -1, -1, 6, -1, -1, -1)
                               : _mm_setr_epi8(1, -1, -1, -1, 3, -1, -1, -1, 5, -1, -1, -1, 7, -1, -1, -1));
  // Each chroma index stands twice because two neighbouring pixels share the sample.
  const __m256i cb0 = Both(Yuy2 ? _mm_setr_epi8(1, -1, -1, -1, 1, -1, -1, -1, 5, -1, -1, -1, 5, -1, -1, -1)
                                : _mm_setr_epi8(0, -1, -1, -1, 0, -1, -1, -1, 4, -1, -1, -1, 4, -1, -1, -1));
  // Only the low byte of a lane is set, so adding this moves the real indices and leaves the -1
  // bytes alone. Added twice it turns Cb index 0 into Cr index 2.
  const __m256i lane = Both(_mm_setr_epi8(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
  const __m256i cr0 = _mm256_add_epi8(cb0, _mm256_add_epi8(lane, lane));
  // 1 << 3 gives 8, the step to the second eight bytes of a half: luma index 1 becomes 9.
  const __m256i half = _mm256_slli_epi32(lane, 3);
  const __m256i y1 = _mm256_add_epi8(y0, half), cb1 = _mm256_add_epi8(cb0, half), cr1 = _mm256_add_epi8(cr0, half);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int blocks = count / 16;
  for (int i = 0; i < blocks; ++i, s += 32, d += 64) {
    // Pixels 0-7 in the low half, 8-15 in the high half.
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    // Shuffling per half leaves pixels 0-3 and 8-11 in a, and 4-7 and 12-15 in b.
    const __m256i a =
        DecodeEight(_mm256_shuffle_epi8(v, y0), _mm256_shuffle_epi8(v, cb0), _mm256_shuffle_epi8(v, cr0));
    const __m256i b =
        DecodeEight(_mm256_shuffle_epi8(v, y1), _mm256_shuffle_epi8(v, cb1), _mm256_shuffle_epi8(v, cr1));
    // 0x20 joins the low halves (pixels 0-7) and 0x31 the high halves (8-15), which restores line
    // order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(a, b, 0x31));
  }
  // With a count of 37, two blocks take 32 pixels and the tail gets the last 5 at the advanced
  // pointers.
  tail(d, const_cast<uint8_t*>(s), count - 16 * blocks);
}

// Truncation happens per term, before any sum, as in the tables: 10.6 and 20.6 add up to 30, not
// 31.
inline __m256i Term(float coefficient, __m256i code) {
  const __m256 p = _mm256_mul_ps(_mm256_set1_ps(coefficient), _mm256_cvtepi32_ps(code));
  return _mm256_cvttps_epi32(Clip(p, _mm256_set1_ps(-255.0f), _mm256_set1_ps(255.0f)));
}
// The terms are integers by now, so the order of addition cannot change the result.
inline __m256i Dot(const float (&c)[3], __m256i r, __m256i g, __m256i b) {
  return _mm256_add_epi32(_mm256_add_epi32(Term(c[2], b), Term(c[1], g)), Term(c[0], r));
}
// Three terms plus an offset can leave 0..255, and an unclipped value would spill into its
// neighbours when To2vuy ORs the bytes together.
inline __m256i ClipByte(__m256i v) {
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

void To2vuy(const float (&c)[3][3], void* dst, void* src, int count, ConvScanRoutine tail) {
  // `pairs` gathers the even lanes, where the finished words lie; its upper four entries only fill
  // the half that is not stored.
  const __m256i m = _mm256_set1_epi32(0xFF), pairs = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int blocks = count / 8;
  for (int i = 0; i < blocks; ++i, s += 32, d += 16) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i b = _mm256_and_si256(px, m), g = _mm256_and_si256(_mm256_srli_epi32(px, 8), m),
                  r = _mm256_and_si256(_mm256_srli_epi32(px, 16), m);
    const __m256i y = ClipByte(_mm256_add_epi32(Dot(c[0], r, g, b), _mm256_set1_epi32(16)));
    const __m256i cb = ClipByte(_mm256_add_epi32(Dot(c[1], r, g, b), _mm256_set1_epi32(128)));
    const __m256i cr = ClipByte(_mm256_add_epi32(Dot(c[2], r, g, b), _mm256_set1_epi32(128)));
    // Even lanes hold the first pixel of a pair, so that pixel's chroma is kept; the second
    // pixel's is computed but dropped.
    __m256i w = _mm256_or_si256(cb, _mm256_slli_epi32(y, 8));
    w = _mm256_or_si256(w, _mm256_slli_epi32(cr, 16));
    // The 64-bit shift brings the second pixel's luma down into the even lane. Two black pixels (Y
    // 16, Cb and Cr 128) give 0x10801080, in memory 80 10 80 10.
    w = _mm256_or_si256(w, _mm256_slli_epi32(_mm256_srli_epi64(y, 32), 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(w, pairs)));
  }
  tail(d, const_cast<uint8_t*>(s), count - 8 * blocks);
}

// Two v210 groups a round: twelve pixels, 32 bytes in and 24 out.
template <bool Yuy2>
void FromV210(void* dst, void* src, int count, ConvScanRoutine tail) {
  const __m256i order = Both(GroupTo422(Yuy2)), m = _mm256_set1_epi32(0xFF);
  // After the shuffle each half holds twelve useful bytes and four zero ones. Words 0-2 and 4-6
  // close that gap; word 7 is zero filler.
  const __m256i pack = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int blocks = count / 12;
  for (int i = 0; i < blocks; ++i, s += 32, d += 24) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    // Shifting two bits further than the field's start drops the low two of ten bits: 940 becomes
    // 235.
    const __m256i a = _mm256_and_si256(_mm256_srli_epi32(w, 2), m);
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(w, 12), m);
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(w, 22), m);
    const __m256i x = _mm256_or_si256(a, _mm256_or_si256(_mm256_slli_epi32(b, 8), _mm256_slli_epi32(c, 16)));
    const __m256i out = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(x, order), pack);
    // 16 and then 8 bytes are stored, exactly the 24 of this block, so no write runs past the
    // pixels converted.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(out));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(out, 1));
  }
  tail(d, const_cast<uint8_t*>(s), count - 12 * blocks);
}

// One float pixel clipped to 0..1, scaled in double precision, truncated.
inline __m128i Scaled(const uint8_t* s, __m256d scale) {
  // With the pixel as first operand of max, a NaN component becomes 0.
  const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(reinterpret_cast<const float*>(s)), _mm_setzero_ps()),
                              _mm_set1_ps(1.0f));
  return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtps_pd(v), scale));
}

// Multiplying by `place` shifts each component to its position, and the horizontal adds merge the
// four. A BGRF pixel of 0, 0, 1, 1 gives 255 << 16 plus 255 << 24, which is 0xFFFF0000.
void FromFloat(void* dst, void* src, int count, double scale, __m128i place, ConvScanRoutine tail) {
  const __m256d k = _mm256_set1_pd(scale);
  const __m256i p = Both(place);
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const int blocks = count / 8;
  for (int i = 0; i < blocks; ++i, s += 128, d += 32) {
    __m256i q[4];
    // Horizontal adds stay inside 128-bit halves, so q[j] pairs pixel j with pixel j + 4, 64 bytes
    // further on; otherwise the output would be out of order.
    for (int j = 0; j < 4; ++j)
      q[j] = _mm256_mullo_epi32(_mm256_setr_m128i(Scaled(s + 16 * j, k), Scaled(s + 16 * j + 64, k)), p);
    // Pixels 0-3 in the low half, 4-7 in the high half.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_hadd_epi32(_mm256_hadd_epi32(q[0], q[1]), _mm256_hadd_epi32(q[2], q[3])));
  }
  tail(d, const_cast<uint8_t*>(s), count - 8 * blocks);
}

}  // namespace

// The tail must be the same conversion on the SSE4.1 path, or the last pixels of a line would
// differ from the rest.
void Conv_Scan_Copy_CbYCrY8_To_BGRA8_601(void* dst, void* src, int count) {
  From422<false>(dst, src, count, sse41::Conv_Scan_Copy_CbYCrY8_To_BGRA8_601);
}
void Conv_Scan_Copy_YCbYCr8_To_BGRA8_601(void* dst, void* src, int count) {
  From422<true>(dst, src, count, sse41::Conv_Scan_Copy_YCbYCr8_To_BGRA8_601);
}
void Conv_Scan_Copy_BGRA8_To_CbYCrY8_601(void* dst, void* src, int count) {
  To2vuy(kRgbTo422Coefficients601, dst, src, count, sse41::Conv_Scan_Copy_BGRA8_To_CbYCrY8_601);
}
void Conv_Scan_Copy_BGRA8_To_CbYCrY8_709(void* dst, void* src, int count) {
  To2vuy(kRgbTo422Coefficients709, dst, src, count, sse41::Conv_Scan_Copy_BGRA8_To_CbYCrY8_709);
}
void Conv_Scan_Copy_v210_To_CbYCrY8(void* dst, void* src, int count) {
  FromV210<false>(dst, src, count, sse41::Conv_Scan_Copy_v210_To_CbYCrY8);
}
void Conv_Scan_Copy_v210_To_YCbYCr8(void* dst, void* src, int count) {
  FromV210<true>(dst, src, count, sse41::Conv_Scan_Copy_v210_To_YCbYCr8);
}
void Conv_Scan_Copy_BGRF_To_BGRA8(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 255.0, BgraPlace(), sse41::Conv_Scan_Copy_BGRF_To_BGRA8);
}
// Alpha comes first in memory here, so the multipliers run in the opposite order to BgraPlace.
void Conv_Scan_Copy_FRGB_To_BGRA8(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 255.0, ArgbPlace(), sse41::Conv_Scan_Copy_FRGB_To_BGRA8);
}
// 1023 scales to ten bits a component, and the zero multiplier in the place vector drops alpha.
void Conv_Scan_Copy_BGRF_To_DpxLE(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 1023.0, BgrDpxPlace(), sse41::Conv_Scan_Copy_BGRF_To_DpxLE);
}
void Conv_Scan_Copy_FRGB_To_DpxLE(void* dst, void* src, int count) {
  FromFloat(dst, src, count, 1023.0, RgbDpxPlace(), sse41::Conv_Scan_Copy_FRGB_To_DpxLE);
}

}  // namespace avx2
}  // namespace streams_image_paths
