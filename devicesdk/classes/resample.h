// Four-tap cubic resampling of RGB lines, sample lines, 4:2:2 lines and audio.
#ifndef ZKR4RESAMPLE_H
#define ZKR4RESAMPLE_H

#include <cstdint>

#include "zkr4pixeltypes.h"

// Destination elements (dw x start) / sw up to (dw x end) / sw are written;
// end is cut to the source width, so nothing outside either line is touched.
// The source's edges are extended on a private copy.
void ReSampleLine(const RGBAlphaPixel* source, RGBAlphaPixel* destination, uint16_t start, uint16_t end,
                  int32_t sourceWidth, int32_t destinationWidth);
void ReSampleLine(const uint16_t* source, uint16_t* destination, uint16_t start, uint16_t end, int32_t sourceWidth,
                  int32_t destinationWidth);
// An unpacked 4:2:2 line of sourceWidth pixels to destinationWidth pixels;
// source and destination may be the same array (sized for the larger width).
void ReSampleYCbCrSampleLine(const uint16_t* source, uint16_t* destination, int32_t sourceWidth,
                             int32_t destinationWidth);
// Writes destination[i x stride]; samples beyond the source repeat its edge.
void ReSampleAudio(const int16_t* source, int16_t* destination, uint16_t start, uint16_t end, int32_t sourceCount,
                   int32_t destinationCount, int16_t stride);

namespace zkr4resample {
// 65536 x K((k - 64) / 32) for the cubic kernel with a = -0.5, k = 0-128.
extern const int32_t kCubicCoef[129];
RGBAlphaPixel CubicInterPolate(const RGBAlphaPixel* s, int32_t phase);
uint16_t CubicInterPolateWord(const uint16_t* s, int32_t phase);   // clamped to 4-1019
int16_t CubicInterPolateAudioWord(const int16_t* s, int32_t phase);  // clamped to +-32767
}  // namespace zkr4resample

#endif // ZKR4RESAMPLE_H
