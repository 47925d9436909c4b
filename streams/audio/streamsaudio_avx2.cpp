// The AVX2 path of the sample converter: the SSE4.1 path's blocks two at a
// time, one in each half of a 256-bit vector. Built with -mavx2 and run only
// where the processor has it; what is left of a block goes to the SSE4.1 path.
#include <immintrin.h>

#include <algorithm>
#include <limits>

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

// Samples to convert first so that the whole-vector stores start on a
// 32-byte boundary (a store across a cache line costs two, and the stores
// bound these loops more than the loads do, also where the target is the
// narrower side); 0 when no whole number of samples reaches one.
inline size_t Lead(const uint8_t* dst, unsigned int dstStep, size_t count) {
  const size_t gap = (32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31;
  if (gap % dstStep != 0) return 0;
  return std::min(count, gap / dstStep);
}

inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Two vectors whose halves each hold 8 target bytes at their start, as the
// 32 bytes in order: a's halves, then b's.
inline __m256i JoinEights(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);
}

// Widening runs: one 32-byte load gives the sources of Stores whole-vector
// stores, each from its 32 / Stores bytes copied into both halves and
// shuffled by m (a lane-crossing permute costs less here than a broadcast
// load per store). store(to, v) writes one target vector. Advances src and
// dst past the runs; answers the samples done.
template <int Stores, class StoreFn>
inline size_t Spread(const uint8_t*& src, unsigned int srcStep, uint8_t*& dst, size_t count, __m256i m,
                     StoreFn store) {
  constexpr int kWords = 8 / Stores;  // 32-bit source words per store
  __m256i take[Stores];
  for (int w = 0; w < Stores; ++w) {
    alignas(32) int32_t idx[8];
    for (int j = 0; j < 8; ++j) idx[j] = std::min(7, w * kWords + j % 4);
    take[w] = _mm256_load_si256(reinterpret_cast<const __m256i*>(idx));
  }
  const size_t run = 32 / srcStep;
  const size_t runs = count / run;
  for (size_t r = 0; r < runs; ++r, src += 32, dst += 32 * Stores) {
    const __m256i v = Load(src);
    for (int w = 0; w < Stores; ++w) store(dst + 32 * w, _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, take[w]), m));
  }
  return runs * run;
}

void Swizzle(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep, const int p[4],
             size_t count) {
  const unsigned int widest = srcStep > dstStep ? srcStep : dstStep;
  __m128i mask;
  if (widest == 0 || !BlockShuffle(srcStep, dstStep, p, 16 / widest, &mask))
    return plain::kKernels.swizzle(src, srcStep, dst, dstStep, p, count);
  const unsigned int per = 16 / widest;
  const size_t vecs = VectorSamples(srcStep, dstStep);
  const size_t lead = Lead(dst, dstStep, count);
  sse41::kKernels.swizzle(src, srcStep, dst, dstStep, p, lead);
  src += lead * srcStep;
  dst += lead * dstStep;
  count -= lead;
  size_t done = 0;
  __m256i m;
  if (per * dstStep == 16 && 2 * per * srcStep <= 16 && LaneShuffle(srcStep, dstStep, p, per, per * srcStep, &m)) {
    // Widening: each whole-vector store takes 2 * per samples.
    const auto store = [](uint8_t* to, __m256i v) { Store(to, v); };
    done = 2 * per * srcStep == 16 ? Spread<2>(src, srcStep, dst, count, m, store)
                                   : Spread<4>(src, srcStep, dst, count, m, store);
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

template <bool Big>
void ToFloatIn(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, size_t count,
               const __m128i& mask) {
  const __m256i order = Both(ByteSwapWords());
  const __m256 scale = _mm256_set1_ps(1.0f / 2147483648.0f);
  auto convert = [&](__m256i v) {
    // Every 32-bit value scales into -1 .. 1, so the clip changes no bits.
    const __m256i bits = _mm256_castps_si256(_mm256_mul_ps(_mm256_cvtepi32_ps(v), scale));
    return Big ? _mm256_shuffle_epi8(bits, order) : bits;
  };
  const size_t lead = Lead(dst, 4, count);
  sse41::kKernels.toFloat(src, srcStep, p, dst, Big, lead);
  src += lead * srcStep;
  dst += lead * 4;
  count -= lead;
  size_t done = 0;
  __m256i m;
  if (srcStep <= 2 && LaneShuffle(srcStep, 4, p, 4, 4 * srcStep, &m)) {
    // Eight samples of 8 or 16 bytes per store.
    const auto store = [&](uint8_t* to, __m256i v) { Store(to, convert(v)); };
    done = srcStep == 2 ? Spread<2>(src, srcStep, dst, count, m, store) : Spread<4>(src, srcStep, dst, count, m, store);
  } else {
    m = Both(mask);
    const size_t pairs = Pairs(count, srcStep, 4, 4);
    for (size_t b = 0; b < pairs; ++b, src += 8 * srcStep, dst += 32)
      Store(dst, convert(_mm256_shuffle_epi8(srcStep == 4 ? Load(src) : Load2(src, src + 4 * srcStep), m)));
    done = pairs * 8;
  }
  sse41::kKernels.toFloat(src, srcStep, p, dst, Big, count - done);
}

void ToFloat(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, bool dstBig, size_t count) {
  __m128i mask;
  if (!BlockShuffle(srcStep, 4, p, 4, &mask)) return plain::kKernels.toFloat(src, srcStep, p, dst, dstBig, count);
  if (dstBig) return ToFloatIn<true>(src, srcStep, p, dst, count, mask);
  ToFloatIn<false>(src, srcStep, p, dst, count, mask);
}

// Eight float words to 32-bit integers, as the plain path gives them: NaN
// and values from 2^31 up, which the conversion makes 0x80000000, are fixed
// in the same pass.
template <bool Big>
inline __m256i FloatsToInts(const uint8_t* from) {
  const __m256 scale = _mm256_set1_ps(2147483648.0f);
  __m256i bits = Load(from);
  if (Big) bits = _mm256_shuffle_epi8(bits, Both(ByteSwapWords()));
  const __m256 scaled = _mm256_mul_ps(_mm256_castsi256_ps(bits), scale);
  __m256i v = _mm256_cvttps_epi32(scaled);
  // 0x80000000 flipped is 0x7FFFFFFF, the clipped high end; NaN is 0.
  v = _mm256_xor_si256(v, _mm256_castps_si256(_mm256_cmp_ps(scaled, scale, _CMP_GE_OQ)));
  return _mm256_and_si256(v, _mm256_castps_si256(_mm256_cmp_ps(scaled, scaled, _CMP_ORD_Q)));
}

// Eight float words to the 16 high bits of the plain path's 32-bit integers.
// The words are first limited to -1.0 .. the largest float below 1.0 (min and
// max hand a NaN in the second operand through untouched), then scaled by
// 2^31 by adding 31 to the exponent field: exact for normal words, below 1 in
// size for zero and denormals, and a NaN's all-ones exponent carries out of
// the field, leaving a word near +-2^-97 that truncates to 0. The clipped high
// end truncates to 0x7FFFFF80 (high bits 0x7FFF), -1.0 to 0x80000000.
template <bool Big>
inline __m256i FloatsToHighHalves(__m256i bits) {
  if (Big) bits = _mm256_shuffle_epi8(bits, Both(ByteSwapWords()));
  __m256 f = _mm256_castsi256_ps(bits);
  f = _mm256_max_ps(_mm256_set1_ps(-1.0f), _mm256_min_ps(_mm256_set1_ps(0x1.fffffep-1f), f));
  const __m256i scaled = _mm256_add_epi32(_mm256_castps_si256(f), _mm256_set1_epi32(31 << 23));
  return _mm256_srai_epi32(_mm256_cvttps_epi32(_mm256_castsi256_ps(scaled)), 16);
}

// Whole runs of float words to target samples, in the target layouts the
// stores below handle: Wide (4-byte targets, 8 samples a run), Half (2-byte
// targets, 16 samples a run), High (2-byte targets holding the integers' high
// bytes in order, 32 samples a run) or Pairs (1 and 3 bytes, 8 samples a run,
// each half's 16-byte store reaching into the next run). Same (Wide) keeps
// the integers' bytes as they are. Each run is read before it is written, so
// the source may be the target.
enum class Narrow { Wide, Same, Half, High, Pairs };

template <Narrow Kind>
constexpr size_t RunSamples() {
  return Kind == Narrow::High ? 32 : Kind == Narrow::Half ? 16 : 8;
}

template <Narrow Kind, bool Big>
void FloatBlocks(const uint8_t* src, uint8_t* dst, unsigned int dstStep, size_t runs, __m256i m) {
  for (size_t r = 0; r < runs; ++r, src += 4 * RunSamples<Kind>(), dst += RunSamples<Kind>() * dstStep) {
    if (Kind == Narrow::High) {
      // packs joins each 128-bit half of its two operands, so each operand
      // is loaded as samples 0-3 and 8-11 (4-7 and 12-15) of its 16: the
      // result is in sample order without a lane-crossing permute.
      const __m256i a = _mm256_packs_epi32(FloatsToHighHalves<Big>(Load2(src, src + 32)),
                                           FloatsToHighHalves<Big>(Load2(src + 16, src + 48)));
      const __m256i b = _mm256_packs_epi32(FloatsToHighHalves<Big>(Load2(src + 64, src + 96)),
                                           FloatsToHighHalves<Big>(Load2(src + 80, src + 112)));
      Store(dst, a);
      Store(dst + 32, b);
      continue;
    }
    const __m256i a = FloatsToInts<Big>(src);
    if (Kind == Narrow::Same) {
      Store(dst, a);
    } else if (Kind == Narrow::Wide) {
      Store(dst, _mm256_shuffle_epi8(a, m));
    } else if (Kind == Narrow::Half) {
      Store(dst, JoinEights(_mm256_shuffle_epi8(a, m), _mm256_shuffle_epi8(FloatsToInts<Big>(src + 32), m)));
    } else {
      Store2(dst, dst + 4 * dstStep, _mm256_shuffle_epi8(a, m));
    }
  }
}

template <bool Big>
void FromFloatIn(const uint8_t* src, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count,
                 const __m128i& mask) {
  const __m256i m = Both(mask);
  const size_t lead = Lead(dst, dstStep, count);
  sse41::kKernels.fromFloat(src, Big, dst, dstStep, p, lead);
  src += lead * 4;
  dst += lead * dstStep;
  count -= lead;
  size_t done = 0;
  if (dstStep == 4) {
    const size_t runs = Runs(count, 8, 8);
    if (p[0] == 0 && p[1] == 1 && p[2] == 2 && p[3] == 3)
      FloatBlocks<Narrow::Same, Big>(src, dst, dstStep, runs, m);
    else
      FloatBlocks<Narrow::Wide, Big>(src, dst, dstStep, runs, m);
    done = runs * 8;
  } else if (dstStep == 2 && p[0] == 2 && p[1] == 3) {
    const size_t runs = Runs(count, 32, 32);
    FloatBlocks<Narrow::High, Big>(src, dst, dstStep, runs, m);
    done = runs * 32;
  } else if (dstStep == 2) {
    const size_t runs = Runs(count, 16, 16);
    FloatBlocks<Narrow::Half, Big>(src, dst, dstStep, runs, m);
    done = runs * 16;
  } else {
    const size_t pairs = Pairs(count, 4, dstStep, 4);
    FloatBlocks<Narrow::Pairs, Big>(src, dst, dstStep, pairs, m);
    done = pairs * 8;
  }
  sse41::kKernels.fromFloat(src + done * 4, Big, dst + done * dstStep, dstStep, p, count - done);
}

void FromFloat(const uint8_t* src, bool srcBig, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count) {
  __m128i mask;
  if (dstStep < 1 || dstStep > 4 || !BlockShuffle(4, dstStep, p, 4, &mask))
    return plain::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count);
  if (srcBig) return FromFloatIn<true>(src, dst, dstStep, p, count, mask);
  FromFloatIn<false>(src, dst, dstStep, p, count, mask);
}

}  // namespace

// Moving samples between layouts is bound by memory: the SSE4.1 transposes.
const Kernels kKernels = {Swizzle, ToFloat, FromFloat, sse41::Deinterleave, sse41::Interleave};

}  // namespace avx2
}  // namespace streams_audio_paths
