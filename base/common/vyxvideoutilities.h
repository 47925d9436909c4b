// One-line video conversions: row sizes, 10-bit 4:2:2 packing (v210 and DPX),
// YCbCr <-> RGB with the SD and HD integer matrices, RGB word layouts, Bayer
// mosaics, byte reordering, masking and cubic resampling.
//
// Every function works within the line it is given: 2 × width samples of an
// unpacked 4:2:2 line, the bytes of one packed line, the pixels of one RGB
// line. Partial packing groups at the end of a line are read and written only
// as far as the line reaches.
#pragma once

#include <cstdint>

#include "vyxpixelformat.h"

struct Vyx_RGBAlphaPixel {
    uint8_t Blue, Green, Red, Alpha;
};
struct Vyx_RGBAlpha10BitPixel {
    uint16_t Blue, Green, Red, Alpha;
};
struct Vyx_RGBAlpha16BitPixel {
    uint16_t Blue, Green, Red, Alpha;
};
struct Vyx_YCbCr10BitPixel {
    uint16_t cb, y, cr;
};
struct Vyx_YCbCr10BitAlphaPixel {
    uint16_t Alpha, cb, y, cr;
};

// The 2×2 mosaic as (even line: even, odd pixel / odd line: even, odd pixel).
enum Vyx_BayerColorPhase : int32_t {
    Vyx_BayerColorPhase_Unknown = 0,
    Vyx_BayerColorPhase_RedGreen = 1,   // R G / G B
    Vyx_BayerColorPhase_GreenRed = 2,   // G R / B G
    Vyx_BayerColorPhase_BlueGreen = 3,  // B G / G R
    Vyx_BayerColorPhase_GreenBlue = 4   // G B / R G
};

// 65536 × the a = -0.5 cubic kernel at (k - 64) / 32, then zeros.
extern const int32_t CubicCoef[132];

uint32_t Vyx_CalcRowBytesForFormat(Vyx_PixelFormat format, uint32_t width);

// 10-bit 4:2:2 packing.
void Vyx_UnPack10BitYCbCrBuffer(const uint32_t* packed, uint16_t* samples, uint32_t width);
void Vyx_PackTo10BitYCbCrBuffer(const uint16_t* samples, uint32_t* packed, uint32_t width);
void Vyx_PackTo10BitYCbCrDPXBuffer(const uint16_t* samples, uint32_t* packed, uint32_t width, bool byteSwap);
void Vyx_RePackLineDataForYCbCrDPX(uint32_t* words, uint32_t wordCount);
void Vyx_MakeUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t y, uint16_t cb, uint16_t cr, uint32_t width);
void Vyx_MakeUnPacked8BitYCbCrBuffer(uint8_t* bytes, uint8_t y, uint8_t cb, uint8_t cr, uint32_t width);
void Vyx_ConvertLineto8BitYCbCr(const uint16_t* samples, uint8_t* bytes, uint32_t width);
void Vyx_Convert8BitYCbCrToYUY2(uint8_t* bytes, uint32_t width);
// Mask bits: 0 keep Y, 1 keep Cb, 2 keep Cr; dropped luma becomes 64, chroma 512.
void Vyx_MaskUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t mask, uint32_t width);

// In place: pixel i becomes the 32-bit word at index i.
void Vyx_PackRGB10BitFor10BitRGB(Vyx_RGBAlpha10BitPixel* pixels, uint32_t width);
void Vyx_PackRGB10BitFor10BitRGBPacked(Vyx_RGBAlpha10BitPixel* pixels, uint32_t width);
void Vyx_PackRGB10BitFor10BitDPX(Vyx_RGBAlpha10BitPixel* pixels, uint32_t width, bool byteSwap = true);
void Vyx_UnPack10BitDPXtoRGBAlpha10BitPixel(const uint32_t* words, Vyx_RGBAlpha10BitPixel* pixels, uint32_t width,
                                            bool byteSwap);
void Vyx_UnPack10BitDPXtoRGBAlphaBitPixel(const uint32_t* words, Vyx_RGBAlphaPixel* pixels, uint32_t width,
                                          bool byteSwap);

// 4:2:2 line to RGB; sd selects the SD matrix, otherwise HD.
void Vyx_ConvertLineto10BitRGB(const uint16_t* samples, Vyx_RGBAlpha10BitPixel* pixels, uint32_t width, bool sd);
void Vyx_ConvertLinetoRGB(const uint16_t* samples, Vyx_RGBAlphaPixel* pixels, uint32_t width, bool sd);
void Vyx_ConvertLinetoRGB(const uint8_t* samples, Vyx_RGBAlphaPixel* pixels, uint32_t width, bool sd);
void Vyx_ConvertLineto16BitRGB(const uint16_t* samples, Vyx_RGBAlpha16BitPixel* pixels, uint32_t width, bool sd);

// RGB to 4:2:2; hd selects the HD matrix (the opposite sense of sd above).
void Vyx_ConvertLineToYCbCr422(const Vyx_RGBAlphaPixel* pixels, uint16_t* samples, uint32_t numPixels,
                               uint32_t startX, bool hd);
void Vyx_HDConvertRGBAlphatoYCbCr(const Vyx_RGBAlphaPixel* in, Vyx_YCbCr10BitPixel* out);
void Vyx_SDConvertRGBAlphatoYCbCr(const Vyx_RGBAlphaPixel* in, Vyx_YCbCr10BitPixel* out);
void Vyx_SDConvert10BitYCbCrto10BitRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlpha10BitPixel* out);
void Vyx_HDConvert10BitYCbCrto10BitRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlpha10BitPixel* out);
void Vyx_SDConvert10BitYCbCrtoRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlphaPixel* out);
void Vyx_HDConvert10BitYCbCrtoRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlphaPixel* out);

// Byte reordering of four-byte pixels b0 b1 b2 b3; the three-byte forms may
// run in place (destination equal to source).
void Vyx_ConvertARGBToRGBA(uint8_t* pixels, uint32_t width);  // b3 b2 b1 b0
void Vyx_ConvertARGBToABGR(uint8_t* pixels, uint32_t width);  // b2 b1 b0 b3
void Vyx_ConvertARGBToRGB(const uint8_t* pixels, uint8_t* out, uint32_t width);  // b2 b1 b0
void Vyx_ConvertARGBToBGR(const uint8_t* pixels, uint8_t* out, uint32_t width);  // b0 b1 b2
void Vyx_Convert16BitARGBTo16BitRGB(const Vyx_RGBAlpha16BitPixel* pixels, uint16_t* out, uint32_t width);
void Vyx_Convert16BitARGBTo12BitRGBPacked(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width);

// One mosaic line from 16-bit RGB pixels.
void Vyx_Convert16BitRGBtoBayer10BitDPXLJ(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                          uint32_t line, Vyx_BayerColorPhase phase);
void Vyx_Convert16BitRGBtoBayer12BitDPXLJ(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                          uint32_t line, Vyx_BayerColorPhase phase);
void Vyx_Convert16BitRGBtoBayer10BitDPXPacked(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                              uint32_t line, Vyx_BayerColorPhase phase);
void Vyx_Convert16BitRGBtoBayer12BitDPXPacked(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                              uint32_t line, Vyx_BayerColorPhase phase);

// Converts an unpacked 4:2:2 line into one line of the format. The
// destination holds width × 2 words. Formats without a line layout write nothing.
void Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(const uint16_t* samples, uint32_t* out, uint32_t width,
                                                Vyx_PixelFormat format);
// Formats 1 and 2 to 8-bit RGB; others do nothing.
void Vyx_ConvertPixelFormatToRGBA(const uint32_t* line, Vyx_RGBAlphaPixel* pixels, uint32_t width,
                                  Vyx_PixelFormat format, bool sd);
// Stores one converted line into a frame of rowBytes per line (Bayer formats
// at their own pitch inside it). Other formats copy rowBytes bytes of the
// converted line, which must hold that many (a 10-bit 4:2:2 row is padded to
// 48 pixels, more than 2 × width words at small widths).
void WriteLineToBuffer(Vyx_PixelFormat format, Vyx_BayerColorPhase phase, uint32_t line, uint32_t width,
                       uint32_t rowBytes, uint8_t* frame, const uint32_t* converted);
void WriteLineToBuffer(Vyx_PixelFormat format, uint32_t line, uint32_t width, uint32_t rowBytes, uint8_t* frame,
                       const uint32_t* converted);

// Cubic resampling. start and end are source positions; only samples inside
// the source line are read (the edges repeat) and only destination samples
// inside the destination line are written.
void Vyx_ReSampleLine(const Vyx_RGBAlphaPixel* source, Vyx_RGBAlphaPixel* destination, uint16_t start, uint16_t end,
                      int32_t sourceWidth, int32_t destinationWidth);
void Vyx_ReSampleLine(const uint16_t* source, uint16_t* destination, uint16_t start, uint16_t end,
                      int32_t sourceWidth, int32_t destinationWidth);
// Source and destination may be the same line.
void Vyx_ReSampleYCbCrSampleLine(const uint16_t* source, uint16_t* destination, int32_t sourceWidth,
                                 int32_t destinationWidth);
void Vyx_ReSampleAudio(const int16_t* source, int16_t* destination, uint16_t start, uint16_t end,
                       int32_t sourceCount, int32_t destinationCount, int16_t destinationStride);

// Kernels over s[-1], s[0], s[1], s[2] at phase 0-31.
Vyx_RGBAlphaPixel CubicInterPolate(const Vyx_RGBAlphaPixel* s, int16_t phase);
uint16_t CubicInterPolateWord(const uint16_t* s, int16_t phase);
int16_t CubicInterPolateAudioWord(const int16_t* s, int16_t phase);

// 16.16 fixed point.
inline int32_t FixedTrunc(int32_t x) { return x >> 16; }
int16_t Vyx_FixedRound(int32_t x);
