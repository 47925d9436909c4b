// One-pixel colour conversions between YCbCr and RGB in 8 and 10 bits,
// full-range and SMPTE-range RGB, SD and HD matrices.
#ifndef ZKR4TRANSCODE_H
#define ZKR4TRANSCODE_H

#include <cstdint>

#include "zkr4pixeltypes.h"

// 16.16 value rounded half away from zero, cut to signed 16 bits.
int16_t FixedRound(int32_t value);

// RGB to 8-bit YCbCr (16-bit shift) and to 10-bit YCbCr (14-bit shift).
void SDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCrPixel* ycbcr);
void HDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCrPixel* ycbcr);
void SDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCr10BitPixel* ycbcr);
void HDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCr10BitPixel* ycbcr);

// YCbCr to RGB; each copies the input alpha.
void SDConvertYCbCrtoRGB(const YCbCrAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void HDConvertYCbCrtoRGB(const YCbCrAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void SDConvertYCbCrtoRGBSmpte(const YCbCrAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void HDConvertYCbCrtoRGBSmpte(const YCbCrAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void SDConvert10BitYCbCrtoRGB(const YCbCr10BitAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void HDConvert10BitYCbCrtoRGB(const YCbCr10BitAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void SDConvert10BitYCbCrtoRGBSmpte(const YCbCr10BitAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void HDConvert10BitYCbCrtoRGBSmpte(const YCbCr10BitAlphaPixel* ycbcr, RGBAlphaPixel* rgb);
void SDConvert10BitYCbCrto10BitRGB(const YCbCr10BitAlphaPixel* ycbcr, RGBAlpha10BitPixel* rgb);
void HDConvert10BitYCbCrto10BitRGB(const YCbCr10BitAlphaPixel* ycbcr, RGBAlpha10BitPixel* rgb);
void SDConvert10BitYCbCrto10BitRGBSmpte(const YCbCr10BitAlphaPixel* ycbcr, RGBAlpha10BitPixel* rgb);
void HDConvert10BitYCbCrto10BitRGBSmpte(const YCbCr10BitAlphaPixel* ycbcr, RGBAlpha10BitPixel* rgb);

#endif // ZKR4TRANSCODE_H
