// Pieces the sample converter's vector paths share (internal to each path's
// file: the files are built for different processors).
#pragma once

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

namespace streams_audio_paths {
namespace simd {
namespace {

// The shuffle that applies byte map p to `samples` samples of srcStep bytes
// (target samples of dstStep bytes); false when p does not fill each target
// sample from its own source sample.
inline bool BlockShuffle(unsigned int srcStep, unsigned int dstStep, const int p[4], unsigned int samples, __m128i* mask) {
  if (srcStep < 1 || srcStep > 4 || dstStep < 1 || dstStep > 4) return false;
  for (unsigned int k = 0; k < 4; ++k) {
    if (k < dstStep && (p[k] < 0 || p[k] >= int(srcStep))) return false;
    if (k >= dstStep && p[k] >= 0) return false;
  }
  alignas(16) int8_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = -1;
  for (unsigned int i = 0; i < samples; ++i)
    for (unsigned int k = 0; k < dstStep; ++k) m[i * dstStep + k] = int8_t(i * srcStep + unsigned(p[k]));
  *mask = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
  return true;
}

inline __m128i ByteSwapWords() { return _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12); }
inline __m128i SameBytes() { return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }

// Samples from which a 16-byte load and store stay within both blocks.
inline size_t VectorSamples(unsigned int srcStep, unsigned int dstStep) {
  const unsigned int narrowest = srcStep < dstStep ? srcStep : dstStep;
  return (16 + narrowest - 1) / narrowest;
}

}  // namespace
}  // namespace simd
}  // namespace streams_audio_paths
