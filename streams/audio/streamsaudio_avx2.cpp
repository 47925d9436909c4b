// The AVX2 path of the sample converter: the SSE4.1 path's blocks two at a
// time, one in each half of a 256-bit vector. Built with -mavx2 and run only
// where the processor has it; what is left of a block goes to the SSE4.1 path.
#include <immintrin.h>

#include "streamsaudio_paths.h"
#include "streamsaudio_simd.h"

namespace streams_audio_paths {
namespace avx2 {
namespace {

using namespace simd;

inline __m256i Both(__m128i v) { return _mm256_broadcastsi128_si256(v); }
inline __m256i Load2(const uint8_t* lo, const uint8_t* hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}
inline void Store2(uint8_t* lo, uint8_t* hi, __m256i v) {
  // The low half first: past its block it holds no samples, and the high
  // half's block, stored next, starts there.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm256_extracti128_si256(v, 1));
}

// Pairs of blocks of `per` samples while the second block's vectors fit.
inline size_t Pairs(size_t count, unsigned int srcStep, unsigned int dstStep, unsigned int per) {
  const size_t need = per + VectorSamples(srcStep, dstStep);
  if (count < need) return 0;
  return (count - need) / (2 * per) + 1;
}

void Swizzle(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep, const int p[4],
             size_t count) {
  const unsigned int widest = srcStep > dstStep ? srcStep : dstStep;
  __m128i mask;
  if (widest == 0 || !BlockShuffle(srcStep, dstStep, p, 16 / widest, &mask))
    return plain::kKernels.swizzle(src, srcStep, dst, dstStep, p, count);
  const unsigned int per = 16 / widest;
  const __m256i m = Both(mask);
  const size_t pairs = Pairs(count, srcStep, dstStep, per);
  for (size_t b = 0; b < pairs; ++b, src += 2 * per * srcStep, dst += 2 * per * dstStep)
    Store2(dst, dst + per * dstStep, _mm256_shuffle_epi8(Load2(src, src + per * srcStep), m));
  sse41::kKernels.swizzle(src, srcStep, dst, dstStep, p, count - 2 * per * pairs);
}

void ToFloat(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, bool dstBig, size_t count) {
  __m128i mask;
  if (!BlockShuffle(srcStep, 4, p, 4, &mask)) return plain::kKernels.toFloat(src, srcStep, p, dst, dstBig, count);
  const __m256i m = Both(mask), order = Both(dstBig ? ByteSwapWords() : SameBytes());
  const __m256 scale = _mm256_set1_ps(1.0f / 2147483648.0f), one = _mm256_set1_ps(1.0f),
               minusOne = _mm256_set1_ps(-1.0f);
  const size_t pairs = Pairs(count, srcStep, 4, 4);
  for (size_t b = 0; b < pairs; ++b, src += 8 * srcStep, dst += 32) {
    const __m256i v = _mm256_shuffle_epi8(Load2(src, src + 4 * srcStep), m);
    const __m256 f = _mm256_max_ps(_mm256_min_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), scale), one), minusOne);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_shuffle_epi8(_mm256_castps_si256(f), order));
  }
  sse41::kKernels.toFloat(src, srcStep, p, dst, dstBig, count - 8 * pairs);
}

void FromFloat(const uint8_t* src, bool srcBig, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count) {
  __m128i mask;
  if (dstStep < 1 || dstStep > 4 || !BlockShuffle(4, dstStep, p, 4, &mask))
    return plain::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count);
  const __m256i m = Both(mask), order = Both(srcBig ? ByteSwapWords() : SameBytes());
  const __m256 scale = _mm256_set1_ps(2147483648.0f);
  const __m256i top = _mm256_set1_epi32(0x7FFFFFFF);
  const size_t pairs = Pairs(count, 4, dstStep, 4);
  for (size_t b = 0; b < pairs; ++b, src += 32, dst += 8 * dstStep) {
    const __m256 f =
        _mm256_castsi256_ps(_mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), order));
    const __m256 scaled = _mm256_mul_ps(f, scale);
    __m256i v = _mm256_cvttps_epi32(scaled);
    v = _mm256_blendv_epi8(v, top, _mm256_castps_si256(_mm256_cmp_ps(scaled, scale, _CMP_GE_OQ)));
    v = _mm256_andnot_si256(_mm256_castps_si256(_mm256_cmp_ps(scaled, scaled, _CMP_UNORD_Q)), v);
    Store2(dst, dst + 4 * dstStep, _mm256_shuffle_epi8(v, m));
  }
  sse41::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count - 8 * pairs);
}

}  // namespace

const Kernels kKernels = {Swizzle, ToFloat, FromFloat};

}  // namespace avx2
}  // namespace streams_audio_paths
