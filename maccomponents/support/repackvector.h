// Vector kernels of the repacking and RGB-to-RGB routines (AVX2), used when
// ActiveVectorPath() is kAVX2; each gives the plain routine's bits.
#pragma once

#include <cstdint>

namespace vyxpix {

// One row of a half-band filter over n samples:
// out[i] = Byte(f * (sum over p < pairs of h[p] * (a[p][i] + b[p][i]) [+ hc * c[i]]) + 0.5),
// the sum taken from 0 in that order, the centre term only when c is given,
// f 2 when twice; Byte truncates and clamps to 0..255.
void HalfBandRowAvx2(const uint8_t* const* a, const uint8_t* const* b, const double* h, int pairs, const uint8_t* c,
                     double hc, bool twice, uint8_t* out, uint32_t n);
void HalfBandRowAvx2(const double* const* a, const double* const* b, const double* h, int pairs, const double* c,
                     double hc, bool twice, uint8_t* out, uint32_t n);

// ARGB premultiplied by its alpha (A / 255.0, each channel times it plus 0.5,
// truncated; A becomes 255) for the first pixels of a row, a multiple of four;
// returns how many it did.
uint32_t CompositeRowAvx2(const uint8_t* src, uint8_t* dst, uint32_t n);

// A 2vuy row of w pixels into its luma (w bytes), Cb and Cr (w / 2 each).
void Split2vuyAvx2(const uint8_t* src, uint8_t* y, uint8_t* cb, uint8_t* cr, uint32_t w);
// The other way: luma, Cb and Cr into a 2vuy row; a lone last pixel gets
// its luma only.
void Merge2vuyAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* dst, uint32_t w);

}  // namespace vyxpix
