// Code paths of the 4:2:2 colour conversion lines: plain C++ (the reference),
// SSE4.1 and AVX2. The primitives run the path in use, the fastest this
// processor has unless a test forced another; every path gives the same bits.
#pragma once

#include "vyxippi.h"

namespace vyxipp {

// RGB to YCbCr at SMPTE levels, coefficients scaled by 65536.
struct Forward {
  int yr, yg, yb, ur, ug, ub, vr, vg, vb;
};
// YCbCr to RGB: luma gain and the chroma terms, scaled by 65536.
struct Inverse {
  int y, rv, gu, gv, bu;
};
// Packed 4:2:2 byte positions of Y0, Cb, Y1, Cr.
struct Packing {
  int y0, u, y1, v;
};

// One line of width pixels (even): BGR(A) pixels of ch bytes to 4:2:2, and
// 4:2:2 to BGR(A) pixels of ch bytes (alpha written when ch is 4).
typedef void (*RgbTo422Line)(const Ipp8u* s, int ch, Ipp8u* d, int width, const Forward& m, const Packing& p);
typedef void (*From422Line)(const Ipp8u* s, Ipp8u* d, int ch, int width, const Inverse& m, const Packing& p,
                            int alpha);

struct ColorLines {
  const char* name;
  RgbTo422Line toYuv;
  From422Line fromYuv;
};

enum class Path { Plain, Sse41, Avx2 };

namespace plain {
extern const ColorLines kLines;
}
namespace sse41 {
extern const ColorLines kLines;
}
namespace avx2 {
extern const ColorLines kLines;
}

// The lines of a path; null when this processor cannot run it.
const ColorLines* LinesFor(Path path);
// The lines the primitives run: the chosen path's, narrower while the shared
// vector-path switch (vyxkernels::UsePath) allows no wider.
const ColorLines& ActiveLines();
// Makes a path the one the primitives run (tests, benchmarks); false, and no
// change, when this processor cannot run it.
bool UsePath(Path path);

}  // namespace vyxipp
