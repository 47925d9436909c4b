// Line utilities over the device's frame-buffer formats: row sizes, v210
// packing, 4:2:2 to RGB and back, RGB packers, byte reorderers, the
// unpacked-line dispatcher and quadrant copies. Every line function touches
// exactly the pixels it is given (odd widths included).
#ifndef ZKR4VIDEOUTILITIES_H
#define ZKR4VIDEOUTILITIES_H

#include <cstdint>

#include "resample.h"
#include "transcode.h"
#include "zkr4enums.h"
#include "zkr4pixeltypes.h"

uint32_t CalcRowBytesForFormat(ZKR4FrameBufferFormat format, uint32_t width);

void UnPack10BitYCbCrBuffer(const uint32_t* packed, uint16_t* samples, uint32_t width);
void PackTo10BitYCbCrBuffer(const uint16_t* samples, uint32_t* packed, uint32_t width);
void MakeUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t y, uint16_t cb, uint16_t cr, uint32_t width);
void ConvertLineTo8BitYCbCr(const uint16_t* samples, uint8_t* bytes, uint32_t width);
void ConvertLineto8BitYCbCr(const uint16_t* samples, uint8_t* bytes, uint32_t width);
void MaskUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t mask, uint32_t width);
void Convert8BitYCbCrToYUY2(uint8_t* bytes, uint32_t width);

// Byte reorderers on four-byte pixels b0 b1 b2 b3.
void ConvertARGBYCbCrToRGBA(uint8_t* pixels, uint32_t width);   // b3 b2 b1 b0
void ConvertARGBYCbCrToABGR(uint8_t* pixels, uint32_t width);   // b2 b1 b0 b3
void ConvertARGBToRGB(const uint8_t* source, uint8_t* destination, uint32_t width);  // b2 b1 b0
void ConvertARGBToBGR(const uint8_t* source, uint8_t* destination, uint32_t width);  // b0 b1 b2
void Convert16BitARGBTo16BitRGB(const RGBAlpha16BitPixel* source, uint16_t* destination, uint32_t width);
void Convert16BitARGBTo16BitRGBEx(const uint16_t* source, uint16_t* destination, uint32_t width);
void ConvertRGBALineToRGB(RGBAlphaPixel* pixels, uint32_t width);
void ConvertRGBALineToBGR(RGBAlphaPixel* pixels, uint32_t width);

// In place: pixel k's eight bytes become the 32-bit word k.
void PackRGB10BitFor10BitRGB(RGBAlpha10BitPixel* pixels, uint32_t width);
void PackRGB10BitFor10BitDPX(RGBAlpha10BitPixel* pixels, uint32_t width, bool byteSwap = true);
void PackRGB10BitFor10BitRGBPacked(RGBAlpha10BitPixel* pixels, uint32_t width);

// RGB to 4:2:2; output starts at sample (startX rounded down to even) x 2.
void ConvertLineToYCbCr422(const RGBAlphaPixel* rgb, uint8_t* bytes, uint32_t count, uint32_t startX, bool sd);
void ConvertLineToYCbCr422(const RGBAlphaPixel* rgb, uint16_t* samples, uint32_t count, uint32_t startX, bool sd);

// 4:2:2 to RGB with the odd pixel's chroma interpolated.
void ConvertLinetoRGB(const uint8_t* bytes, RGBAlphaPixel* rgb, uint32_t width, bool sd, bool smpte = false);
void ConvertLinetoRGB(const uint16_t* samples, RGBAlphaPixel* rgb, uint32_t width, bool sd, bool smpte = false,
                      bool alphaFromLuma = false);
void ConvertLineto10BitRGB(const uint16_t* samples, RGBAlpha10BitPixel* rgb, uint32_t width, bool sd,
                           bool smpte = false);
void ConvertLineto16BitRGB(const uint16_t* samples, RGBAlpha16BitPixel* rgb, uint32_t width, bool sd,
                           bool smpte = false);
void ConvertLineto10BitYCbCrA(const uint16_t* samples, uint32_t* words, uint32_t width);
void ConvertLineto10BitRGB(const RGBAlphaPixel* rgb, uint32_t* words, uint32_t width);
void ConvertRGBLineto10BitRGB(const RGBAlphaPixel* rgb, RGBAlpha10BitPixel* out, uint32_t width);

// One unpacked 4:2:2 line into one line of the format; the words must hold
// width x 2 words (the widest result, 16-bit RGB staging). Formats without
// a conversion write nothing.
void ConvertUnpacked10BitYCbCrToPixelFormat(const uint16_t* samples, uint32_t* words, uint32_t width,
                                            ZKR4FrameBufferFormat format, bool smpte = false,
                                            bool alphaFromLuma = false);

// A frame of `lines` lines of `rowBytes` bytes seen as four quadrants.
void StackQuadrants(const uint8_t* source, uint32_t width, uint32_t lines, uint32_t rowBytes, uint8_t* destination);
void CopyFromQuadrant(const uint8_t* source, uint32_t lines, uint32_t rowBytes, uint32_t quadrant,
                      uint8_t* destination, uint32_t overlap = 0);
void CopyToQuadrant(const uint8_t* source, uint32_t quadrantLines, uint32_t quadrantRowBytes, uint32_t quadrant,
                    uint8_t* destination, uint32_t overlap = 0);

#endif // ZKR4VIDEOUTILITIES_H
