// Whole-frame helpers: natural row lengths, black lines and frames, row
// copies between frames of different row bytes, centring, field copies (also
// of interlaced ProRes frames), quadrant stacking and single-pixel writers.
#pragma once

#include <cstdint>

#include "vyxicm.h"
#include "vyxbytes.h"

uint32_t GetRowBytesForFormat(OSType format, uint32_t width, uint32_t height = 0, uint32_t total = 0,
                              uint32_t bits = 32);
uint32_t GetRowBytesForImageDescriptionHandle(ImageDescriptionHandle desc);
uint32_t GetFileFrameSizeForFormat(OSType format, uint32_t width, uint32_t height);

void makeBlackLine(OSType format, uint8_t* line, uint32_t width, int32_t level);
void makeBlackFrame(OSType format, uint8_t* buffer, uint32_t width, uint32_t rowBytes, uint32_t rows, int32_t level);
int FillBottomWithBlack(uint8_t* buffer, uint32_t total, uint32_t first, uint32_t width, uint32_t rowBytes,
                        OSType format);
void copyFirstLineToFullFrame(uint8_t* buffer, uint32_t rows, uint32_t rowBytes, uint32_t bytesPerRow);

int MoveFrame(const uint8_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t srcRowBytes, uint8_t* dst,
              uint32_t dstWidth, uint32_t dstHeight, uint32_t dstRowBytes, OSType format);
int CutAndMoveFrame(const uint8_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t srcRowBytes, uint8_t* dst,
                    uint32_t dstWidth, uint32_t dstHeight, uint32_t dstRowBytes);
int MoveAndCenterFrame(const uint8_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t srcRowBytes, uint8_t* dst,
                       uint32_t dstWidth, uint32_t dstHeight, uint32_t dstRowBytes, OSType format);
int MoveAndCenterFramev210(const uint8_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t srcRowBytes,
                           uint8_t* dst, uint32_t dstWidth, uint32_t dstHeight, uint32_t dstRowBytes);

// ProRes frames lie in buffers of the given sizes and are read and written
// only inside them.
int MoveField(const uint8_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t srcRowBytes, uint8_t* dst,
              uint32_t dstWidth, uint32_t dstHeight, uint32_t dstRowBytes, bool secondField, bool proRes,
              uint32_t srcBufferSize = 0, uint32_t dstBufferSize = 0);
int MoveProResField(const uint8_t* src, uint32_t srcBufferSize, uint8_t* dst, uint32_t dstBufferSize,
                    bool secondField);
// The frame size, or 0 when the frame is not a valid interlaced frame inside
// its buffer.
uint32_t GetProResInteracedFieldOffsets(const uint8_t* frame, uint32_t bufferSize, uint32_t& offset,
                                        const uint8_t*& picture1, uint32_t& size1, const uint8_t*& picture2,
                                        uint32_t& size2);

int StackQuadrants(const uint8_t* src, uint32_t width, uint32_t height, uint32_t srcRowBytes, uint8_t* dst,
                   uint32_t qWidth, uint32_t qHeight, uint32_t dstRowBytes, OSType format);
int UnStackQuadrants(const uint8_t* src, uint32_t qWidth, uint32_t qHeight, uint32_t srcRowBytes, uint8_t* dst,
                     uint32_t width, uint32_t height, uint32_t dstRowBytes, OSType format);

void writeV210Pixel(uint8_t*& cursor, uint32_t index, uint32_t a, uint32_t b);
void writeR10KPixel(uint8_t* word, uint32_t r, uint32_t g, uint32_t b);
uint32_t TouchFrame(const uint8_t* buffer, uint32_t size);

// Little- and big-endian 32-bit words at any address.
inline uint32_t LoadLE32(const uint8_t* p) { return vyxbytes::Le32(p); }
inline void StoreLE32(uint8_t* p, uint32_t v) { vyxbytes::PutLe32(p, v); }
inline uint32_t LoadBE32(const uint8_t* p) { return vyxbytes::Be32(p); }
inline void StoreBE32(uint8_t* p, uint32_t v) { vyxbytes::PutBe32(p, v); }

const uint32_t kV210BlackGroup[4] = {0x20010200, 0x04080040, 0x20010200, 0x04080040};
