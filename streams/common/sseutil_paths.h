// The kernels' code paths (plain C++, SSE4.1 with SSSE3, AVX2), the check of
// the processor's features that picks one, and the list of every line kernel
// with its paths and line sizes. Tests and benchmarks run the paths side by
// side; everything else calls the exported kernels of sseutil.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sseutil.h"

namespace sse_detail {

struct CpuFeatures {
  bool sse3 = false;
  bool ssse3 = false;
  bool sse41 = false;
  bool avx2 = false;
};

// Read once from the processor's feature flags.
const CpuFeatures& Cpu();

enum class Path { Plain = 0, Sse41 = 1, Avx2 = 2 };
// The best path this processor runs: SSE4.1 needs SSE3, SSSE3 and SSE4.1;
// AVX2 needs those and AVX2.
Path BestPath();
const char* PathName(Path path);

// How many bytes a line of a layout holds for a width.
enum class LineLayout {
  Px4,       // 4 bytes a pixel
  Px6,       // 6 bytes a pixel (RGB48)
  Px8,       // 8 bytes a pixel
  Px16,      // 16 bytes a pixel
  Yuv8,      // CbYCrY8: 2 bytes a pixel
  Yuv10,     // v210 or DPX YCbCr, unpadded (SSE_Packed422_10_LineBytes)
  HalfPx4,   // 4 bytes for each second pixel, ceil(width / 2) pixels
  CanonIn,   // one row of three camera-raw lines, line-aligned form
  CanonOut,  // the same row, packed form
};
size_t LayoutBytes(LineLayout layout, int32_t width);

struct KernelPaths {
  const char* name;
  SSE_LineKernel exported;
  SSE_LineKernel plain;
  SSE_LineKernel sse41;
  SSE_LineKernel avx2;   // null where AVX2 gains nothing: SSE4.1 runs instead
  // A null vector path runs the plain one.
  LineLayout src;
  LineLayout dst;
  SSE_LineKernel For(Path path) const;
};

// Every line kernel of sseutil.h, in the order of its kernel list.
const KernelPaths* Kernels(size_t& count);
const KernelPaths* FindKernel(SSE_LineKernel exported);

// Fills the colour tables (no once-only guard; SSE_Initialize holds it).
void FillTables();

namespace plain {
#define SSE_DECLARE_KERNEL(name) void name(void* dst, const void* src, int32_t width);
SSE_LINE_KERNEL_LIST(SSE_DECLARE_KERNEL)
#undef SSE_DECLARE_KERNEL
}  // namespace plain

namespace sse41 {
#define SSE_DECLARE_KERNEL(name) void name(void* dst, const void* src, int32_t width);
SSE_LINE_KERNEL_LIST(SSE_DECLARE_KERNEL)
#undef SSE_DECLARE_KERNEL
}  // namespace sse41

#define SSE_AVX2_KERNEL_LIST(X)                                                                            \
  X(SSE_v210_601_To_RGBA8) X(SSE_v210_601_To_BGRA8) X(SSE_v210_601_To_ARGB8) X(SSE_v210_709_To_RGBA8)      \
  X(SSE_v210_709_To_BGRA8) X(SSE_v210_709_To_ARGB8) X(SSE_DPX_LE_CbYCrY10_709_To_BGRA8)                   \
  X(SSE_DPX_BE_CbYCrY10_709_To_BGRA8)

namespace avx2 {
#define SSE_DECLARE_KERNEL(name) void name(void* dst, const void* src, int32_t width);
SSE_AVX2_KERNEL_LIST(SSE_DECLARE_KERNEL)
#undef SSE_DECLARE_KERNEL
}  // namespace avx2

}  // namespace sse_detail
