// Code paths of the sample converter's per-sample loops: plain C++ (the
// reference), SSE4.1 and AVX2. The converter runs the path in use, the
// fastest this processor has unless a test forced another; every path gives
// the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sseutil_paths.h"

namespace streams_audio_paths {

using sse_detail::Path;

// Byte k of each target sample is byte p[k] of its source sample, for k below
// dstStep (all p[k] >= 0) or, when the row ends early, for each p[k] >= 0.
typedef void (*SwizzleFn)(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep,
                          const int p[4], size_t count);
// Integer samples of srcStep bytes, first made 32-bit little-endian words by
// p (four entries, all >= 0), to float words of the given byte order.
typedef void (*ToFloatFn)(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, bool dstBig,
                          size_t count);
// Float words of the given byte order to 32-bit integers, whose little-endian
// bytes p then place into dstStep-byte samples.
typedef void (*FromFloatFn)(const uint8_t* src, bool srcBig, uint8_t* dst, unsigned int dstStep, const int p[4],
                            size_t count);

// Interleaved frames of `channels` samples of `size` bytes to planes that
// start planeBytes apart.
typedef void (*DeinterleaveFn)(const uint8_t* src, unsigned int frames, unsigned int channels, size_t size,
                               uint8_t* planes, size_t planeBytes);

// Frames of `channels` planes (each pointer at the block's first sample) to
// interleaved frames of `size`-byte samples.
typedef void (*InterleaveFn)(const uint8_t* const* planes, unsigned int frames, unsigned int channels, size_t size,
                             uint8_t* dst);

struct Kernels {
  SwizzleFn swizzle;
  ToFloatFn toFloat;
  FromFloatFn fromFloat;
  DeinterleaveFn deinterleave;
  InterleaveFn interleave;
};

namespace plain {
extern const Kernels kKernels;
}
namespace sse41 {
extern const Kernels kKernels;
void Deinterleave(const uint8_t* src, unsigned int frames, unsigned int channels, size_t size, uint8_t* planes,
                  size_t planeBytes);
void Interleave(const uint8_t* const* planes, unsigned int frames, unsigned int channels, size_t size, uint8_t* dst);
}
namespace avx2 {
extern const Kernels kKernels;
}

// The kernels of a path; null when this processor cannot run it.
const Kernels* KernelsFor(Path path);
const Kernels& Active();
Path ActivePath();
// Makes a path the one the converter runs (tests, benchmarks); false, and no
// change, when this processor cannot run it.
bool UsePath(Path path);

// The single-sample conversions both paths share.
int32_t FloatToInt32(float f);
float Int32ToFloat(int32_t v);

}  // namespace streams_audio_paths
