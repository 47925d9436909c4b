// The SSE4.1 path of the sample converter: a block of samples per byte
// shuffle, the integer and float steps four words at once, in the plain
// path's order and precision. Built with -msse4.1 and run only where the
// processor has it. A block runs only while a whole vector of source and
// target bytes remains; the rest of a block goes to the plain path.
#include <smmintrin.h>

#include "streamsaudio_paths.h"
#include "streamsaudio_simd.h"

namespace streams_audio_paths {
namespace sse41 {
namespace {

using namespace simd;

// Whole blocks of `per` samples while a full vector remains on both sides.
inline size_t Blocks(size_t count, unsigned int srcStep, unsigned int dstStep, unsigned int per) {
  const size_t need = VectorSamples(srcStep, dstStep);
  if (count < need) return 0;
  return (count - need) / per + 1;
}

void Swizzle(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep, const int p[4],
             size_t count) {
  const unsigned int widest = srcStep > dstStep ? srcStep : dstStep;
  __m128i mask;
  if (widest == 0 || !BlockShuffle(srcStep, dstStep, p, 16 / widest, &mask))
    return plain::kKernels.swizzle(src, srcStep, dst, dstStep, p, count);
  const unsigned int per = 16 / widest;
  const size_t blocks = Blocks(count, srcStep, dstStep, per);
  for (size_t b = 0; b < blocks; ++b, src += per * srcStep, dst += per * dstStep)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), mask));
  plain::kKernels.swizzle(src, srcStep, dst, dstStep, p, count - blocks * per);
}

void ToFloat(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, bool dstBig, size_t count) {
  __m128i mask;
  if (!BlockShuffle(srcStep, 4, p, 4, &mask)) return plain::kKernels.toFloat(src, srcStep, p, dst, dstBig, count);
  const __m128 scale = _mm_set1_ps(1.0f / 2147483648.0f), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
  const __m128i order = dstBig ? ByteSwapWords() : SameBytes();
  const size_t blocks = Blocks(count, srcStep, 4, 4);
  for (size_t b = 0; b < blocks; ++b, src += 4 * srcStep, dst += 16) {
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), mask);
    // Division by 2^31 is exact scaling, the same as the multiply.
    const __m128 f = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_cvtepi32_ps(v), scale), one), minusOne);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(_mm_castps_si128(f), order));
  }
  plain::kKernels.toFloat(src, srcStep, p, dst, dstBig, count - 4 * blocks);
}

void FromFloat(const uint8_t* src, bool srcBig, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count) {
  __m128i mask;
  if (dstStep < 1 || dstStep > 4 || !BlockShuffle(4, dstStep, p, 4, &mask))
    return plain::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count);
  const __m128i order = srcBig ? ByteSwapWords() : SameBytes();
  const __m128 scale = _mm_set1_ps(2147483648.0f);
  const __m128i top = _mm_set1_epi32(0x7FFFFFFF);
  const size_t blocks = Blocks(count, 4, dstStep, 4);
  for (size_t b = 0; b < blocks; ++b, src += 16, dst += 4 * dstStep) {
    const __m128 f = _mm_castsi128_ps(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), order));
    const __m128 scaled = _mm_mul_ps(f, scale);
    // Out of range and NaN truncate to 0x80000000: the low end is right,
    // the high end is clipped and NaN is 0.
    __m128i v = _mm_cvttps_epi32(scaled);
    v = _mm_blendv_epi8(v, top, _mm_castps_si128(_mm_cmpge_ps(scaled, scale)));
    v = _mm_andnot_si128(_mm_castps_si128(_mm_cmpunord_ps(scaled, scaled)), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(v, mask));
  }
  plain::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count - 4 * blocks);
}

}  // namespace

const Kernels kKernels = {Swizzle, ToFloat, FromFloat};

}  // namespace sse41
}  // namespace streams_audio_paths
