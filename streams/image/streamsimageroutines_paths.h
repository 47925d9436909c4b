// Code paths of the image converter's vectorised per-line routines: the
// plain C++ routines (the reference), SSE4.1 and AVX2. The exported routines
// of streamsimageroutines.h run the path in use, the fastest this processor
// has unless a test forced another; every path gives the same bits.
#pragma once

#include <cstddef>

#include "sseutil_paths.h"
#include "streamsimageroutines.h"

#define STREAMS_IMAGE_VECTOR_ROUTINES(X)                                                             \
  X(Conv_Scan_Copy_CbYCrY8_To_BGRA8_601) X(Conv_Scan_Copy_YCbYCr8_To_BGRA8_601)                     \
  X(Conv_Scan_Copy_BGRA8_To_CbYCrY8_601) X(Conv_Scan_Copy_BGRA8_To_CbYCrY8_709)                     \
  X(Conv_Scan_Copy_v210_To_CbYCrY8) X(Conv_Scan_Copy_v210_To_YCbYCr8) X(Conv_Scan_Copy_CbYCrY8_To_v210) \
  X(Conv_Scan_Copy_YCbYCr8_To_v210) X(Conv_Scan_Copy_BGRF_To_BGRA8) X(Conv_Scan_Copy_FRGB_To_BGRA8)   \
  X(Conv_Scan_Copy_BGRF_To_DpxLE) X(Conv_Scan_Copy_FRGB_To_DpxLE) X(Conv_Scan_Copy_BGRA8_To_BGRF)     \
  X(Conv_Scan_Copy_BGRA8_To_FRGB)

namespace streams_image_paths {

using sse_detail::Path;

#define STREAMS_IMAGE_DECLARE_SCAN(name) void name(void* dst, void* src, int count);
namespace plain {
STREAMS_IMAGE_VECTOR_ROUTINES(STREAMS_IMAGE_DECLARE_SCAN)
}
namespace sse41 {
STREAMS_IMAGE_VECTOR_ROUTINES(STREAMS_IMAGE_DECLARE_SCAN)
}
#define STREAMS_IMAGE_AVX2_ROUTINES(X)                                                              \
  X(Conv_Scan_Copy_CbYCrY8_To_BGRA8_601) X(Conv_Scan_Copy_YCbYCr8_To_BGRA8_601)                    \
  X(Conv_Scan_Copy_BGRA8_To_CbYCrY8_601) X(Conv_Scan_Copy_BGRA8_To_CbYCrY8_709)                    \
  X(Conv_Scan_Copy_v210_To_CbYCrY8) X(Conv_Scan_Copy_v210_To_YCbYCr8) X(Conv_Scan_Copy_BGRF_To_BGRA8) \
  X(Conv_Scan_Copy_FRGB_To_BGRA8) X(Conv_Scan_Copy_BGRF_To_DpxLE) X(Conv_Scan_Copy_FRGB_To_DpxLE)
namespace avx2 {
STREAMS_IMAGE_AVX2_ROUTINES(STREAMS_IMAGE_DECLARE_SCAN)
}
#undef STREAMS_IMAGE_DECLARE_SCAN

// Coefficients of the 8-bit colour tables: rows Y, Cb, Cr; columns red,
// green, blue. Each table entry is the coefficient times the code, clipped to
// +-255 and truncated.
extern const float kRgbTo422Coefficients601[3][3];
extern const float kRgbTo422Coefficients709[3][3];
// Factors of YCbYCrToBGRA8601Pair's tables: Y - 16, Cr - 128 or Cb - 128 times these.
struct Decode601Factors {
  float y, redCr, greenCr, greenCb, blueCb;
};
extern const Decode601Factors kDecode601;

// How many bytes a routine reads or writes for a count of pixels.
enum class Line {
  Pairs4,  // 4 bytes for each whole pixel pair (8-bit 4:2:2 of the decoders and the v210 unpackers)
  Pairs8,  // 8 bytes for each whole pixel pair (BGRA read by the encoders)
  Yuv8,    // 4 bytes for each pair begun (8-bit 4:2:2 read by the v210 packers)
  V210,    // v210 words holding the count's components, unpadded
  Px4,     // 4 bytes a pixel
  Px16,    // 16 bytes a pixel
};
size_t LineBytes(Line line, int count);

struct Routine {
  const char* name;
  ConvScanRoutine exported;  // runs the path in use
  ConvScanRoutine plain;
  ConvScanRoutine sse41;
  ConvScanRoutine avx2;  // null where AVX2 gains nothing: SSE4.1 runs instead
  Line src;
  Line dst;
  ConvScanRoutine For(Path path) const;
};

// Every vectorised routine, in the order of the list above.
const Routine* Routines(size_t& count);

// The path the exported routines run.
Path ActivePath();
// Makes a path the one the exported routines run (tests, benchmarks); false,
// and no change, when this processor cannot run it.
bool UsePath(Path path);

}  // namespace streams_image_paths
