// Fixed-layout line and frame helpers: 10-bit 4:2:2 packing, DPX repacking
// and unpacking, masking, single-colour lines and frame fills, and a centred
// RGBA copy.
#ifndef ZKR4UTILS_LINES_H
#define ZKR4UTILS_LINES_H

#include <cstdint>

#include "zkr4enums.h"
#include "zkr4pixeltypes.h"

// A packed line of n pixels occupies (2n + 2) / 3 words; an unpacked line
// 2n samples. Both directions touch exactly that much, for any n.
void UnpackLine_10BitYUVto16BitYUV(const uint32_t* pIn10BitYUVLine, uint16_t* pOut16BitYUVLine, uint32_t inNumPixels);
void PackLine_16BitYUVto10BitYUV(const uint16_t* pIn16BitYUVLine, uint32_t* pOut10BitYUVLine, uint32_t inNumPixels);
void UnPackLineData(const uint32_t* packed, uint16_t* samples, uint32_t numPixels);
void PackLineData(const uint16_t* samples, uint32_t* packed, uint32_t numPixels);
inline uint32_t PackedLineWords(uint32_t numPixels) { return uint32_t((uint64_t(numPixels) * 2 + 2) / 3); }

void RePackLineDataForYCbCrDPX(uint32_t* words, uint32_t numWords);
void UnPack10BitDPXtoRGBAlpha10BitPixel(RGBAlpha10BitPixel* out, const uint32_t* words, uint32_t numPixels,
                                        bool byteSwapped);
void UnPack10BitDPXtoForRP215(uint16_t* out, const uint32_t* words, uint32_t numWords);
void UnPack10BitDPXtoForRP215withEndianSwap(uint16_t* out, const uint32_t* words, uint32_t numWords);

// Mask bits: 0 keep luma, 1 keep Cb, 2 keep Cr; 7 and above change nothing.
void MaskYCbCrLine(uint16_t* line, uint16_t mask, uint32_t numPixels);

void Make10BitBlackLine(uint16_t* line, uint16_t numPixels);
void Make10BitWhiteLine(uint16_t* line, uint16_t numPixels);
void Make10BitLine(uint16_t* line, uint16_t y, uint16_t cb, uint16_t cr, uint16_t numPixels);
void Make8BitBlackLine(uint8_t* line, uint16_t numPixels, ZKR4FrameBufferFormat format);
void Make8BitWhiteLine(uint8_t* line, uint16_t numPixels, ZKR4FrameBufferFormat format);
void Make8BitLine(uint8_t* line, uint8_t y, uint8_t cb, uint8_t cr, uint32_t numPixels, ZKR4FrameBufferFormat format);

// Frame fills take the layout from the format descriptor; no line is
// written past its pitch.
void Fill10BitYCbCrVideoFrame(uint32_t* frame, ZKR4Standard standard, ZKR4FrameBufferFormat format,
                              YCbCr10BitPixel color, bool vanc = false, bool width2K = false, bool wideVanc = false);
void Fill8BitYCbCrVideoFrame(uint32_t* frame, ZKR4Standard standard, ZKR4FrameBufferFormat format, YCbCrPixel color,
                             bool vanc = false, bool width2K = false, bool wideVanc = false);
// One run of 2160 lines of 4096 (or 3840) pixels, 2 bytes each.
void Fill4k8BitYCbCrVideoFrame(uint32_t* frame, ZKR4FrameBufferFormat format, YCbCrPixel color, bool vanc = false,
                               bool width4096 = false, bool wideVanc = false);

void CopyRGBAImageToFrame(const uint32_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t* destination,
                          uint32_t destinationWidth, uint32_t destinationHeight);

#endif // ZKR4UTILS_LINES_H
