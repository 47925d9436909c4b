// The AVX2 path of the sample converter: the SSE4.1 path's blocks two at a
// time, one in each half of a 256-bit vector. Built with -mavx2 and run only
// where the processor has it; what is left of a block goes to the SSE4.1 path.
#include <immintrin.h>

#include <algorithm>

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

// Runs of `run` samples while `need` samples remain for a run's loads and
// stores.
inline size_t Runs(size_t count, size_t run, size_t need) { return count < need ? 0 : (count - need) / run + 1; }

// The shuffle of two blocks of `per` samples, one per half: the high half's
// source starts hiOffset bytes into its 16 bytes (0 when each half loads its
// own), and its target bytes start dstShift bytes into the half.
inline bool LaneShuffle(unsigned int srcStep, unsigned int dstStep, const int p[4], unsigned int per,
                        unsigned int hiOffset, __m256i* mask) {
  __m128i lo;
  if (!BlockShuffle(srcStep, dstStep, p, per, &lo)) return false;
  alignas(16) int8_t hi[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(hi), lo);
  for (int i = 0; i < 16; ++i)
    if (hi[i] >= 0) hi[i] = int8_t(hi[i] + int(hiOffset));
  *mask = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), _mm_load_si128(reinterpret_cast<const __m128i*>(hi)), 1);
  return true;
}

// Samples to convert first so that the wider side's whole-vector loads or
// stores start on a 32-byte boundary (an access across a cache line costs
// two); 0 when no whole number of samples reaches one.
inline size_t Lead(const uint8_t* src, unsigned int srcStep, const uint8_t* dst, unsigned int dstStep,
                   size_t count) {
  const uint8_t* wide = srcStep > dstStep ? src : dst;
  const unsigned int step = srcStep > dstStep ? srcStep : dstStep;
  const size_t gap = (32 - (reinterpret_cast<uintptr_t>(wide) & 31)) & 31;
  if (gap % step != 0) return 0;
  return std::min(count, gap / step);
}

inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m256i LoadBoth(const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Two vectors whose halves each hold 8 target bytes at their start, as the
// 32 bytes in order: a's halves, then b's.
inline __m256i JoinEights(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);
}

void Swizzle(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep, const int p[4],
             size_t count) {
  const unsigned int widest = srcStep > dstStep ? srcStep : dstStep;
  __m128i mask;
  if (widest == 0 || !BlockShuffle(srcStep, dstStep, p, 16 / widest, &mask))
    return plain::kKernels.swizzle(src, srcStep, dst, dstStep, p, count);
  const unsigned int per = 16 / widest;
  const size_t vecs = VectorSamples(srcStep, dstStep);
  const size_t lead = Lead(src, srcStep, dst, dstStep, count);
  sse41::kKernels.swizzle(src, srcStep, dst, dstStep, p, lead);
  src += lead * srcStep;
  dst += lead * dstStep;
  count -= lead;
  size_t done = 0;
  __m256i m;
  if (per * dstStep == 16 && 2 * per * srcStep <= 16 && LaneShuffle(srcStep, dstStep, p, per, per * srcStep, &m)) {
    // Widening: one 16-byte load feeds both halves of a whole-vector store.
    const size_t runs = Runs(count, 2 * per, std::max<size_t>(2 * per, (16 + srcStep - 1) / srcStep));
    for (size_t r = 0; r < runs; ++r, src += 2 * per * srcStep, dst += 32)
      Store(dst, _mm256_shuffle_epi8(LoadBoth(src), m));
    done = runs * 2 * per;
  } else if (per * srcStep == 16 && per * dstStep == 8) {
    // Narrowing to half: two whole-vector loads give one whole-vector store.
    m = Both(mask);
    const size_t runs = Runs(count, 4 * per, 4 * per);
    for (size_t r = 0; r < runs; ++r, src += 64, dst += 32)
      Store(dst, JoinEights(_mm256_shuffle_epi8(Load(src), m), _mm256_shuffle_epi8(Load(src + 32), m)));
    done = runs * 4 * per;
  } else if (per * dstStep == 16) {
    // Whole-vector stores: halves of 16 target bytes each.
    m = Both(mask);
    const size_t runs = Runs(count, 2 * per, per + vecs);
    for (size_t r = 0; r < runs; ++r, src += 2 * per * srcStep, dst += 32)
      Store(dst, _mm256_shuffle_epi8(per * srcStep == 16 ? Load(src) : Load2(src, src + per * srcStep), m));
    done = runs * 2 * per;
  } else {
    m = Both(mask);
    const size_t pairs = Pairs(count, srcStep, dstStep, per);
    for (size_t b = 0; b < pairs; ++b, src += 2 * per * srcStep, dst += 2 * per * dstStep)
      Store2(dst, dst + per * dstStep, _mm256_shuffle_epi8(Load2(src, src + per * srcStep), m));
    done = pairs * 2 * per;
  }
  sse41::kKernels.swizzle(src, srcStep, dst, dstStep, p, count - done);
}

void ToFloat(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, bool dstBig, size_t count) {
  __m128i mask;
  if (!BlockShuffle(srcStep, 4, p, 4, &mask)) return plain::kKernels.toFloat(src, srcStep, p, dst, dstBig, count);
  const __m256i order = Both(ByteSwapWords());
  const __m256 scale = _mm256_set1_ps(1.0f / 2147483648.0f);
  auto convert = [&](__m256i v) {
    // Every 32-bit value scales into -1 .. 1, so the clip changes no bits.
    const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(v), scale);
    const __m256i bits = _mm256_castps_si256(f);
    return dstBig ? _mm256_shuffle_epi8(bits, order) : bits;
  };
  const size_t lead = Lead(src, srcStep, dst, 4, count);
  sse41::kKernels.toFloat(src, srcStep, p, dst, dstBig, lead);
  src += lead * srcStep;
  dst += lead * 4;
  count -= lead;
  size_t done = 0;
  __m256i m;
  if (srcStep <= 2 && LaneShuffle(srcStep, 4, p, 4, 4 * srcStep, &m)) {
    // Eight samples of up to 16 bytes in one load for both halves.
    const size_t runs = Runs(count, 8, std::max<size_t>(8, (16 + srcStep - 1) / srcStep));
    for (size_t r = 0; r < runs; ++r, src += 8 * srcStep, dst += 32)
      Store(dst, convert(_mm256_shuffle_epi8(LoadBoth(src), m)));
    done = runs * 8;
  } else {
    m = Both(mask);
    const size_t pairs = Pairs(count, srcStep, 4, 4);
    for (size_t b = 0; b < pairs; ++b, src += 8 * srcStep, dst += 32)
      Store(dst, convert(_mm256_shuffle_epi8(srcStep == 4 ? Load(src) : Load2(src, src + 4 * srcStep), m)));
    done = pairs * 8;
  }
  sse41::kKernels.toFloat(src, srcStep, p, dst, dstBig, count - done);
}

void FromFloat(const uint8_t* src, bool srcBig, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count) {
  __m128i mask;
  if (dstStep < 1 || dstStep > 4 || !BlockShuffle(4, dstStep, p, 4, &mask))
    return plain::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count);
  const __m256i m = Both(mask), order = Both(ByteSwapWords());
  const __m256 scale = _mm256_set1_ps(2147483648.0f);
  const __m256i top = _mm256_set1_epi32(0x7FFFFFFF);
  // Eight float words to target bytes, each half's at its start.
  auto convert = [&](const uint8_t* from) {
    __m256i bits = Load(from);
    if (srcBig) bits = _mm256_shuffle_epi8(bits, order);
    const __m256 scaled = _mm256_mul_ps(_mm256_castsi256_ps(bits), scale);
    __m256i v = _mm256_cvttps_epi32(scaled);
    // Out of range and NaN truncate to 0x80000000: the low end is right;
    // the rare high end (clipped) and NaN (0) are mended when present.
    if (_mm256_movemask_ps(_mm256_cmp_ps(scaled, scale, _CMP_NLT_UQ))) {
      v = _mm256_blendv_epi8(v, top, _mm256_castps_si256(_mm256_cmp_ps(scaled, scale, _CMP_GE_OQ)));
      v = _mm256_andnot_si256(_mm256_castps_si256(_mm256_cmp_ps(scaled, scaled, _CMP_UNORD_Q)), v);
    }
    return _mm256_shuffle_epi8(v, m);
  };
  const size_t lead = Lead(src, 4, dst, dstStep, count);
  sse41::kKernels.fromFloat(src, srcBig, dst, dstStep, p, lead);
  src += lead * 4;
  dst += lead * dstStep;
  count -= lead;
  size_t done = 0;
  if (dstStep == 4) {
    const size_t runs = Runs(count, 8, 8);
    for (size_t r = 0; r < runs; ++r, src += 32, dst += 32) Store(dst, convert(src));
    done = runs * 8;
  } else if (dstStep == 2) {
    const size_t runs = Runs(count, 16, 16);
    for (size_t r = 0; r < runs; ++r, src += 64, dst += 32) Store(dst, JoinEights(convert(src), convert(src + 32)));
    done = runs * 16;
  } else {
    const size_t pairs = Pairs(count, 4, dstStep, 4);
    for (size_t b = 0; b < pairs; ++b, src += 32, dst += 8 * dstStep) {
      const __m256i v = convert(src);
      Store2(dst, dst + 4 * dstStep, v);
    }
    done = pairs * 8;
  }
  sse41::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count - done);
}

}  // namespace

const Kernels kKernels = {Swizzle, ToFloat, FromFloat};

}  // namespace avx2
}  // namespace streams_audio_paths
