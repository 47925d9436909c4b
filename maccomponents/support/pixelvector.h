// The vector paths of the conversion routines, chosen once at start-up; the
// plain routines stay the reference and give the same bits.
#pragma once

#include <cstdint>

#include "pixelroutines.h"

namespace vyxpix {

enum class VectorPath { kPlain, kAVX2 };
// The path in use; the fastest this processor runs unless a test forced one
// or the shared vector-path switch (vyxkernels::UsePath) allows no AVX2.
VectorPath ActiveVectorPath();
// False, and no change, when the processor cannot run the path.
bool UseVectorPath(VectorPath path);

// Converts the pairs of a 2vuy row that have a following pair and returns
// how many it did; the plain routine does the rest.
U32 Rows2vuyToARGBAvx2(const uint8_t* src, uint8_t* dst, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                       bool filter);

// One v210 row already unpacked into samples (stream order); average[p] says
// whether the odd pixel of pair p takes the mean with the next pair's chroma.
U32 Rowv210ToARGBAvx2(const uint16_t* samples, uint8_t* dst, U32 pairs, const uint8_t* average, const ColorMatrix& m,
                      const LookUpTable& t);

// The same for an identity table (t), four pairs at a time in single
// precision where that is sure to round as the plain routine does; they
// return how many pairs they did and leave the rest to the plain routine.
U32 Rows2vuyToARGBLinearAvx2(const uint8_t* src, uint8_t* dst, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                             bool filter);
// Reads one pair beyond `pairs` from `samples`.
U32 Rowv210ToARGBLinearAvx2(const uint16_t* samples, uint8_t* dst, U32 pairs, const uint8_t* average,
                            const ColorMatrix& m, const LookUpTable& t);
// The same straight from a v210 row (row), twelve pairs at a time while
// another pair follows; with `filter` every odd pixel blends the next pair's
// chroma. Returns the pairs done; none for a matrix whose results single
// precision cannot place closely enough.
U32 Rowv210ToARGBDirectAvx2(const uint8_t* row, uint8_t* dst, U32 pairs, bool filter, const ColorMatrix& m,
                            const LookUpTable& t);

// The plain routine for pairs [first, end) of the row a vector path works on.
struct PairsFallback {
  void (*run)(void* context, U32 first, U32 end);
  void* context;
  void operator()(U32 first, U32 end) const { run(context, first, end); }
};

// ARGB to Y'CbCr through an identity table, four pairs at a time in single
// precision; a group with a value too near a rounding step goes to `plain`.
// Writes 2vuy bytes to d8, or, when d10 is given, 10-bit samples Cb Y0 Cr Y1
// per pair. Returns the pairs done (whole groups of four).
U32 RowARGBToYccLinearAvx2(const uint8_t* src, uint8_t* d8, uint16_t* d10, U32 pairs, const ColorMatrix& m,
                           bool filter, bool composite, const PairsFallback& plain);

// 10-bit RGB to Y'CbCr through an identity table, in double precision with
// the plain routine's operations (same bits), two pairs at a time: bits 8
// writes 2vuy bytes, 10 the 16-bit samples Cb Y0 Cr Y1 per pair, 16 v216.
// Returns the pairs done.
U32 RowRGB10ToYccAvx2(const uint8_t* src, uint8_t* dst, U32 pairs, const ColorMatrix& m, bool filter, int32_t black,
                      int32_t white, int32_t byteOrder, int bits);

// b64a to 2vuy (ten false: 2vuy bytes) or to 10-bit samples Cb Y0 Cr Y1 per
// pair (ten) through an identity 10-bit table, as RowRGB10ToYccAvx2.
U32 RowB64AToYccAvx2(const uint8_t* src, uint8_t* dst, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                     bool filter, bool ten);

// 2vuy to 10-bit RGB and to b64a through an identity table (t), in double
// precision with the plain routine's operations; as Rows2vuyToARGBAvx2 they
// do the pairs that have a following pair and return how many.
U32 Rows2vuyToRGB10Avx2(const uint8_t* src, uint8_t* dst, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                        int32_t black, int32_t white, bool filter, int32_t byteOrder);
U32 Rows2vuyToB64AAvx2(const uint8_t* src, uint8_t* dst, U32 pairs, const ColorMatrix& m, const LookUpTable& t,
                       bool filter);

// v210 (samples as for Rowv210ToARGBAvx2) to b64a through an identity
// table, in double precision; does the pairs of whole pairs of pairs.
U32 Rowv210ToB64AAvx2(const uint16_t* samples, uint8_t* dst, U32 pairs, const uint8_t* average, const ColorMatrix& m);
// r4fl to 10-bit RGB and back through an identity table, in double
// precision, four pixels at a time; they return the pixels done.
U32 RowR4flToRGB10Avx2(const uint8_t* src, uint8_t* dst, U32 count, const ColorMatrix& m, const LookUpTable& t,
                       int32_t black, int32_t white, int32_t byteOrder);
U32 RowRGB10ToR4flAvx2(const uint8_t* src, uint8_t* dst, U32 count, const ColorMatrix& m, int32_t black,
                       int32_t white, int32_t byteOrder);

// UnpackV210Group over a row of groups.
void UnpackV210RowAvx2(const uint8_t* row, uint16_t* samples, U32 groups);

}  // namespace vyxpix
