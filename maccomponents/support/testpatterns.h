// The 29 numbered test patterns, drawn straight into frame memory.
#pragma once

#include <cstdint>

#include "vyxquicktime.h"

typedef int32_t TestPatternType;
const int kTestPatternCount = 29;

// Three components: (Y', Cb, Cr) for Y'CbCr formats, (G, B, R) for RGB ones.
struct TestColor {
  double c[3];
};

const char* testPatternMenuName(TestPatternType pattern);
const char* testPatternFileName(TestPatternType pattern);

int DrawTestPattern(TestPatternType pattern, OSType format, uint8_t* base, uint32_t width, uint32_t height,
                    uint32_t rowBytes, int32_t matrixType);
int DrawRampTestPattern(TestPatternType pattern, OSType format, uint8_t* base, uint32_t width, uint32_t height,
                        uint32_t rowBytes, int32_t matrixType);
int DrawMatteTestPattern(TestPatternType pattern, OSType format, uint8_t* base, uint32_t width, uint32_t height,
                         uint32_t rowBytes, int32_t matrixType);
int DrawBarsTestPattern(TestPatternType pattern, OSType format, uint8_t* base, uint32_t width, uint32_t height,
                        uint32_t rowBytes, int32_t matrixType);
void DrawMatte(OSType format, const TestColor& color, uint8_t* base, uint32_t width, uint32_t height,
               uint32_t rowBytes);
void pixelMix(double t, const TestColor& a, const TestColor& b, TestColor& result);
// The 13 colours of the format's table.
const TestColor* getColorArray(OSType format, int32_t matrixType);
void writePixel(OSType format, uint8_t*& line, const TestColor& color, uint32_t x);
