// Test images, the image quality index, managed copies and demosaicing.
#include "ippi_internal.h"

#include <cmath>
#include <cstring>

using namespace vyxipp;

// Draws two kinds of grey test image, measures how alike two images are, copies single-channel
// rows and turns Bayer mosaics into RGB. The exported functions for quality and demosaicing only
// choose a layout or sample type and forward to Quality or Demosaic, which check the arguments and
// do the work. The test images and the copy are handled in their own functions. Nothing is kept
// between calls, and the results go straight into the caller's memory.
IppStatus ippiImageJaehne_8u_AC4R(Ipp8u* pDst, int dstStep, IppiSize roi) {
  if (pDst == nullptr) return ippStsNullPtrErr;
  if (BadSize(roi)) return ippStsSizeErr;
  if (dstStep <= 0) return ippStsStepErr;
  // Concentric rings whose frequency rises with the distance from the centre.
  const double cx = (roi.width - 1) / 2.0, cy = (roi.height - 1) / 2.0;
  // The phase k * r² advances by about 2 * k * r per pixel. At the top and bottom edges, r =
  // height / 2, that is pi / 2, or four pixels per ring. Only the height counts, so a wide image
  // has finer rings towards its sides.
  const double k = 0.5 * M_PI / roi.height;
  for (int y = 0; y < roi.height; ++y) {
    Ipp8u* d = Row(pDst, dstStep, y);
    const double dy = y - cy;
    for (int x = 0; x < roi.width; ++x) {
      const double dx = x - cx;
      // Maps the sine's -1..1 to 0..255; a sine of 0 gives 127.5, rounded to 128.
      const Ipp8u v = Clamp8(static_cast<int>(std::lround(127.5 * (1.0 + std::sin(k * (dx * dx + dy * dy))))));
      d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = v;
    }
  }
  return ippStsNoErr;
}

// ippAxsHorizontal makes the value change along x, ippAxsVertical along y, and ippAxsBoth with the
// product x * y.
IppStatus ippiImageRamp_8u_AC4R(Ipp8u* pDst, int dstStep, IppiSize roi, float offset, float slope, IppiAxis axis) {
  if (pDst == nullptr) return ippStsNullPtrErr;
  if (BadSize(roi)) return ippStsSizeErr;
  if (dstStep <= 0) return ippStsStepErr;
  if (axis != ippAxsHorizontal && axis != ippAxsVertical && axis != ippAxsBoth) return ippStsBadArgErr;
  for (int y = 0; y < roi.height; ++y) {
    Ipp8u* d = Row(pDst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      // The product is formed in double, as x * y could overflow an int.
      double t = axis == ippAxsHorizontal ? x : (axis == ippAxsVertical ? y : static_cast<double>(x) * y);
      double v = static_cast<double>(offset) + static_cast<double>(slope) * t;
      // Limits come before rounding, so values far out of range never reach the cast. Offset 10
      // and slope 0.5 give 20 at x = 20.
      const Ipp8u b = v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<Ipp8u>(std::lround(v)));
      d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = b;
    }
  }
  return ippStsNoErr;
}

namespace {

// Q = 4 cov(a, b) mean(a) mean(b) / ((var a + var b)(mean a² + mean b²)).
IppStatus Quality(const Ipp8u* a, int aStep, const Ipp8u* b, int bStep, IppiSize roi, int ch, int used, Ipp32f* q) {
  // ch is the distance between pixels in samples, used the number of leading channels measured; q
  // must have room for that many values.
  if (IppStatus st = CheckSrcDst(a, aStep, b, bStep, roi)) return st;
  if (q == nullptr) return ippStsNullPtrErr;
  const double n = static_cast<double>(roi.width) * roi.height;
  for (int c = 0; c < used; ++c) {
    // One pass gathers the sums from which means, variances and covariance all follow, separately
    // for each channel.
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = 0; y < roi.height; ++y) {
      const Ipp8u* ra = Row(a, aStep, y);
      const Ipp8u* rb = Row(b, bStep, y);
      for (int x = 0; x < roi.width; ++x) {
        double va = ra[x * ch + c], vb = rb[x * ch + c];
        sa += va;
        sb += vb;
        saa += va * va;
        sbb += vb * vb;
        sab += va * vb;
      }
    }
    const double ma = sa / n, mb = sb / n;
    // Sample variance divides by n - 1; the 1 avoids a division by zero for a single pixel.
    const double div = n > 1 ? n - 1 : 1;
    const double va = (saa - n * ma * ma) / div, vb = (sbb - n * mb * mb) / div, cov = (sab - n * ma * mb) / div;
    const double den = (va + vb) * (ma * ma + mb * mb);
    // Zero when neither image varies or both are black. Channels measured before this one have
    // already been written to q. Identical images that vary give 1.
    if (den == 0) return ippStsBadArgErr;  // a flat image has no index
    q[c] = static_cast<Ipp32f>(4 * cov * ma * mb / den);
  }
  return ippStsNoErr;
}

// Bilinear demosaicing. The grid names the colours of the first two samples
// of the first two lines; neighbours beyond the image edge are mirrored, which
// keeps their colour.
template <typename T>
IppStatus Demosaic(const T* src, IppiRect roi, IppiSize size, int srcStep, T* dst, int dstStep, IppiBayerGrid grid) {
  if (src == nullptr || dst == nullptr) return ippStsNullPtrErr;
  // At least 2 by 2, because mirroring at an edge needs a neighbour on the inner side.
  if (size.width < 2 || size.height < 2 || roi.width <= 0 || roi.height <= 0 || roi.x < 0 || roi.y < 0 ||
      roi.x > size.width - roi.width || roi.y > size.height - roi.height)
    return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  // The grid is used as an index into the four rows below, so its values must stay 0 to 3.
  if (grid < ippiBayerBGGR || grid > ippiBayerGRBG) return ippStsBadArgErr;
  // Colour of the sample at even/odd column and line: 0 red, 1 green, 2 blue.
  static const int kPattern[4][4] = {{2, 1, 1, 0}, {0, 1, 1, 2}, {1, 2, 0, 1}, {1, 0, 2, 1}};
  const int* pat = kPattern[grid];
  // Reflects about the edge sample: column -1 reads 1, and column width reads width - 2. Both
  // moves keep odd columns odd and even ones even. Only one step outside is handled, which is all
  // the averages below need.
  auto at = [&](int x, int y) {
    if (x < 0) x = -x;
    if (x >= size.width) x = 2 * size.width - 2 - x;
    if (y < 0) y = -y;
    if (y >= size.height) y = 2 * size.height - 2 - y;
    return static_cast<int>(reinterpret_cast<const T*>(reinterpret_cast<const Ipp8u*>(src) + static_cast<long>(srcStep) * y)[x]);
  };
  for (int j = 0; j < roi.height; ++j) {
    T* out = reinterpret_cast<T*>(reinterpret_cast<Ipp8u*>(dst) + static_cast<long>(dstStep) * j);
    const int y = roi.y + j;
    for (int i = 0; i < roi.width; ++i) {
      const int x = roi.x + i;
      const int colour = pat[((j & 1) << 1) | (i & 1)];
      int rgb[3];
      rgb[colour] = at(x, y);
      // Mean of the four direct neighbours, with 2 added to round to nearest.
      const int cross = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) >> 2;
      const int diag = (at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1) + 2) >> 2;
      if (colour == 1) {
        // A green sample has one other colour to its left and right and the remaining one above
        // and below. Red is 0 and blue 2, so 2 - beside names the other.
        const int beside = pat[((j & 1) << 1) | ((i + 1) & 1)];
        // Neighbours 100 and 103 give (100 + 103 + 1) >> 1 = 102.
        rgb[beside] = (at(x - 1, y) + at(x + 1, y) + 1) >> 1;
        rgb[2 - beside] = (at(x, y - 1) + at(x, y + 1) + 1) >> 1;
      } else {
        // Around a red or blue sample the direct neighbours are green and the diagonal ones have
        // the opposite colour.
        rgb[1] = cross;
        rgb[2 - colour] = diag;
      }
      // A mean cannot exceed its largest input, so the cast back to T loses nothing.
      for (int c = 0; c < 3; ++c) out[3 * i + c] = static_cast<T>(rgb[c]);
    }
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiQualityIndex_8u32f_C1R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                     IppiSize roi, Ipp32f* pQualityIndex) {
  return Quality(pSrc1, src1Step, pSrc2, src2Step, roi, 1, 1, pQualityIndex);
}
IppStatus ippiQualityIndex_8u32f_C3R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                     IppiSize roi, Ipp32f pQualityIndex[3]) {
  return Quality(pSrc1, src1Step, pSrc2, src2Step, roi, 3, 3, pQualityIndex);
}
// Steps over four bytes per pixel but measures three; alpha has no influence.
IppStatus ippiQualityIndex_8u32f_AC4R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                      IppiSize roi, Ipp32f pQualityIndex[3]) {
  return Quality(pSrc1, src1Step, pSrc2, src2Step, roi, 4, 3, pQualityIndex);
}

// memmove permits overlap within a row. Rows go from top to bottom, so a destination lying lower
// in the same image would overwrite source rows not yet read. The last argument is ignored.
IppStatus ippiCopyManaged_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi, int) {
  if (IppStatus st = CheckSrcDst(pSrc, srcStep, pDst, dstStep, roi)) return st;
  for (int y = 0; y < roi.height; ++y) std::memmove(Row(pDst, dstStep, y), Row(pSrc, srcStep, y), roi.width);
  return ippStsNoErr;
}

// The last argument is ignored; the method is bilinear whatever is passed.
IppStatus ippiCFAToRGB_8u_C1C3R(const Ipp8u* pSrc, IppiRect srcRoi, IppiSize srcSize, int srcStep, Ipp8u* pDst,
                                int dstStep, IppiBayerGrid grid, int) {
  return Demosaic(pSrc, srcRoi, srcSize, srcStep, pDst, dstStep, grid);
}
IppStatus ippiCFAToRGB_16u_C1C3R(const Ipp16u* pSrc, IppiRect srcRoi, IppiSize srcSize, int srcStep, Ipp16u* pDst,
                                 int dstStep, IppiBayerGrid grid, int) {
  return Demosaic(pSrc, srcRoi, srcSize, srcStep, pDst, dstStep, grid);
}
