// Resizing, mirroring and perspective warps.
#include "ippi_internal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vyxipp;

namespace {

// Resizes, flips and perspective-warps interleaved 8-bit images. A resize first turns each axis
// into a table of source indices and integer weights (MakeTaps), then runs both tables over one
// channel at a time (ResampleChannel); nearest neighbour on whole pixels copies instead. Mirroring
// copies rows or reverses their pixels, and its in-place form goes through a temporary image. The
// warp inverts the matrix and looks up a source position for each destination pixel. Arguments are
// checked before the first write, and calls share no state because tables and temporaries are
// local to each call.
constexpr int kBits = 12;
// Weight 1.0 is 4096. A sample weighted along both axes is therefore scaled by 2^24, which
// ResampleChannel removes with its shift by 2 * kBits.
constexpr int kOne = 1 << kBits;

// The source samples and 12-bit weights that make one destination sample
// along one axis; the weights of a position add up to kOne.
struct Taps {
  // Taps per destination position: 1 for nearest, 2 for linear, 4 for cubic.
  int count = 1;
  // Position k owns entries k * count to k * count + count - 1, here and in weight. Indices are
  // absolute sample numbers in the source image, not bytes and not relative to the ROI.
  std::vector<int> index;
  std::vector<int> weight;
};

// Tests for equality, so combined values and IPPI_INTER_SUPER are refused.
bool KnownInterpolation(int interpolation) {
  return interpolation == IPPI_INTER_NN || interpolation == IPPI_INTER_LINEAR || interpolation == IPPI_INTER_CUBIC;
}

// Catmull-Rom weights of the four samples around a fraction t.
void CubicWeights(double t, double w[4]) {
  const double a = -0.5;
  // Distances from the wanted position to the samples at -1, 0, 1 and 2.
  double x[4] = {1 + t, t, 1 - t, 2 - t};
  for (int i = 0; i < 4; ++i) {
    double d = x[i];
    // The first cubic covers distances up to 1, the second those from 1 to 2. At t = 0.5 the
    // weights are -0.0625, 0.5625, 0.5625, -0.0625, or -256, 2304, 2304, -256 in 12 bits. The
    // negative outer ones can push a result outside 0..255.
    w[i] = d <= 1 ? ((a + 2) * d - (a + 3)) * d * d + 1 : ((a * d - 5 * a) * d + 8 * a) * d - 4 * a;
  }
}

// Builds the table of one axis for count destination positions starting at dstFirst. lo and len
// bound the source samples that may be read. factor must be above zero, which the callers check.
Taps MakeTaps(int dstFirst, int count, double factor, double shift, int lo, int len, int interpolation) {
  Taps t;
  t.count = interpolation == IPPI_INTER_NN ? 1 : (interpolation == IPPI_INTER_LINEAR ? 2 : 4);
  t.index.resize(static_cast<size_t>(count) * t.count);
  t.weight.resize(t.index.size());
  // Taps beyond the source range repeat its edge sample, so pixels outside the ROI are not read
  // even where the image has them.
  auto clampIndex = [&](long i) { return static_cast<int>(i < lo ? lo : (i >= lo + len ? lo + len - 1 : i)); };
  for (int k = 0; k < count; ++k) {
    // Source position measured from sample edges, where sample i covers i to i + 1. With factor 2
    // and shift 0, destination 0 gives 0.25 and destination 1 gives 0.75.
    double centre = (dstFirst + k + 0.5 - shift) / factor;
    int* idx = &t.index[static_cast<size_t>(k) * t.count];
    int* w = &t.weight[static_cast<size_t>(k) * t.count];
    if (t.count == 1) {
      // In edge coordinates the floor already is the nearest sample; no half is added.
      idx[0] = clampIndex(static_cast<long>(std::floor(centre)));
      w[0] = kOne;
      continue;
    }
    // Measured from sample centres instead, as the weights need. Continuing with factor 2,
    // destination 1 gives 0.25: samples 0 and 1 with weights 3072 and 1024.
    double pos = centre - 0.5;
    // floor, not a plain cast, because positions left of the first centre are negative: -0.25 must
    // give sample -1 and fraction 0.75, not sample 0.
    long i0 = static_cast<long>(std::floor(pos));
    double frac = pos - static_cast<double>(i0);
    double fw[4];
    if (t.count == 2) {
      fw[0] = 1 - frac;
      fw[1] = frac;
    } else {
      CubicWeights(frac, fw);
      // The four cubic taps begin one sample before the one at or left of the position.
      i0 -= 1;
    }
    int sum = 0;
    for (int j = 0; j < t.count; ++j) {
      idx[j] = clampIndex(i0 + j);
      w[j] = static_cast<int>(std::lround(fw[j] * kOne));
      sum += w[j];
    }
    // Puts the rounding error on the sample at or left of the position, so the weights add up to
    // exactly 4096 and a flat area keeps its value. A linear fraction of 1/8192 rounds to 4096 and
    // 1, and is corrected to 4095 and 1.
    w[t.count == 2 ? 0 : 1] += kOne - sum;
  }
  return t;
}

// Resamples one channel whose samples lie sampleStride bytes apart.
void ResampleChannel(const Ipp8u* src, int srcStep, int srcStride, const Taps& tx, const Taps& ty, Ipp8u* dst,
                     int dstStep, int dstStride, int width, int height) {
  // One destination row of sums. They need 64 bits: a white sample at full weight on both axes is
  // 255 * 4096 * 4096 = 4278190080, beyond a 32-bit int.
  std::vector<int64_t> acc(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (int j = 0; j < ty.count; ++j) {
      const int wy = ty.weight[static_cast<size_t>(y) * ty.count + j];
      // A zero weight adds nothing, so the whole horizontal pass for that source row is saved.
      if (wy == 0) continue;
      const Ipp8u* row = Row(src, srcStep, ty.index[static_cast<size_t>(y) * ty.count + j]);
      for (int x = 0; x < width; ++x) {
        int h = 0;
        for (int i = 0; i < tx.count; ++i)
          h += tx.weight[static_cast<size_t>(x) * tx.count + i] * row[tx.index[static_cast<size_t>(x) * tx.count + i] * srcStride];
        acc[static_cast<size_t>(x)] += static_cast<int64_t>(h) * wy;
      }
    }
    Ipp8u* out = Row(dst, dstStep, y);
    // Half of 2^24 is added before the shift to round to nearest. The clamp is needed for cubic,
    // whose sums can fall below 0 or above 255.
    for (int x = 0; x < width; ++x)
      out[x * dstStride] = Clamp8(static_cast<int>((acc[static_cast<size_t>(x)] + (1 << (2 * kBits - 1))) >> (2 * kBits)));
  }
}

// Refuses an empty rectangle. The limits subtract the size rather than add it to x or y, so a huge
// offset cannot overflow.
bool RoiInside(IppiRect r, IppiSize s) {
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x <= s.width - r.width &&
         r.y <= s.height - r.height;
}

// Shared body of the packed resizes. channels is the pixel size in bytes, resized the number of
// leading channels written. Both pointers address the image origin, not the ROI. No destination
// size is passed, so the caller must make sure dstRoi lies within its image.
IppStatus ResizePacked(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep,
                       IppiRect dstRoi, double xFactor, double yFactor, double xShift, double yShift,
                       int interpolation, int channels, int resized) {
  if (pSrc == nullptr || pDst == nullptr) return ippStsNullPtrErr;
  if (BadSize(srcSize) || dstRoi.width <= 0 || dstRoi.height <= 0 || dstRoi.x < 0 || dstRoi.y < 0)
    return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  // Written as a negated comparison so that NaN is refused too.
  if (!(xFactor > 0) || !(yFactor > 0)) return ippStsResizeFactorErr;
  if (!KnownInterpolation(interpolation)) return ippStsInterpolationErr;
  if (!RoiInside(srcRoi, srcSize)) return ippStsWrongIntersectROI;
  // Positions count from the image origin, not from dstRoi. Filling a destination in several ROIs
  // with the same source ROI, factors and shifts thus gives the same pixels as one call.
  Taps tx = MakeTaps(dstRoi.x, dstRoi.width, xFactor, xShift, srcRoi.x, srcRoi.width, interpolation);
  Taps ty = MakeTaps(dstRoi.y, dstRoi.height, yFactor, yShift, srcRoi.y, srcRoi.height, interpolation);
  Ipp8u* out = Row(pDst, dstStep, dstRoi.y) + dstRoi.x * channels;
  // Holds only if all channels are wanted. With 4 channels and 3 resized, the per-channel route
  // below runs even for nearest neighbour, because a whole-pixel copy would overwrite alpha.
  if (interpolation == IPPI_INTER_NN && resized == channels) {
    // Whole pixels picked, as the one tap of weight one gives.
    for (int y = 0; y < dstRoi.height; ++y) {
      // Indexing by y alone relies on nearest neighbour having one tap per position.
      const Ipp8u* row = Row(pSrc, srcStep, ty.index[static_cast<size_t>(y)]);
      Ipp8u* o = Row(out, dstStep, y);
      const int* index = tx.index.data();
      if (channels == 4) {
        for (int x = 0; x < dstRoi.width; ++x) std::memcpy(o + 4 * x, row + 4 * index[x], 4);
      } else {
        for (int x = 0; x < dstRoi.width; ++x) std::memcpy(o + channels * x, row + channels * index[x], size_t(channels));
      }
    }
    return ippStsNoErr;
  }
  // Channels from resized upwards are never written and keep the destination's bytes.
  for (int c = 0; c < resized; ++c)
    ResampleChannel(pSrc + c, srcStep, channels, tx, ty, out + c, dstStep, channels, dstRoi.width, dstRoi.height);
  return ippStsNoErr;
}

// ippAxsHorizontal turns the image upside down, ippAxsVertical swaps left and right, and
// ippAxsBoth does both, a half turn. Source and destination must not overlap, since later pixels
// would be read after being overwritten.
template <int CH>
void MirrorRows(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, IppiAxis flip) {
  const size_t rowBytes = static_cast<size_t>(roi.width) * CH;
  for (int y = 0; y < roi.height; ++y) {
    int sy = (flip == ippAxsVertical) ? y : roi.height - 1 - y;
    const Ipp8u* s = Row(src, srcStep, sy);
    Ipp8u* d = Row(dst, dstStep, y);
    if (flip == ippAxsHorizontal) {
      std::memcpy(d, s, rowBytes);
      continue;
    }
    // Reverses whole pixels; the channels inside each keep their order.
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < CH; ++c) d[x * CH + c] = s[(roi.width - 1 - x) * CH + c];
  }
}

template <int CH>
IppStatus Mirror(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, IppiAxis flip) {
  if (IppStatus st = CheckSrcDst(src, srcStep, dst, dstStep, roi)) return st;
  if (flip != ippAxsHorizontal && flip != ippAxsVertical && flip != ippAxsBoth) return ippStsMirrorFlipErr;
  MirrorRows<CH>(src, srcStep, dst, dstStep, roi, flip);
  return ippStsNoErr;
}

// Passes the image as both source and destination to reuse the common checks.
template <int CH>
IppStatus MirrorInPlace(Ipp8u* img, int step, IppiSize roi, IppiAxis flip) {
  if (IppStatus st = CheckSrcDst(img, step, img, step, roi)) return st;
  if (flip != ippAxsHorizontal && flip != ippAxsVertical && flip != ippAxsBoth) return ippStsMirrorFlipErr;
  // A copy of the image, mirrored back into place.
  const int rowBytes = roi.width * CH;
  // The copy is packed without row padding, hence rowBytes as its step below. Padding in the image
  // itself is neither read nor written.
  std::vector<Ipp8u> copy(static_cast<size_t>(rowBytes) * roi.height);
  for (int y = 0; y < roi.height; ++y) std::memcpy(&copy[static_cast<size_t>(y) * rowBytes], Row(img, step, y), rowBytes);
  MirrorRows<CH>(copy.data(), rowBytes, img, step, roi, flip);
  return ippStsNoErr;
}

// Destination pixels whose source position falls outside srcRoi are skipped and keep their old
// contents, so a caller wanting a background fills it beforehand.
template <int CH>
IppStatus Warp(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep,
               IppiRect dstRoi, const double c[3][3], int interpolation) {
  if (pSrc == nullptr || pDst == nullptr || c == nullptr) return ippStsNullPtrErr;
  if (BadSize(srcSize) || dstRoi.width <= 0 || dstRoi.height <= 0 || dstRoi.x < 0 || dstRoi.y < 0)
    return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  if (interpolation != IPPI_INTER_NN && interpolation != IPPI_INTER_LINEAR) return ippStsInterpolationErr;
  if (!RoiInside(srcRoi, srcSize)) return ippStsWrongIntersectROI;
  // Each destination pixel is looked up through the inverse transform.
  double det = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) - c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
               c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
  // A near-zero determinant means the matrix has no usable inverse. The finite test comes along
  // because NaN would pass the comparison.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return ippStsCoeffErr;
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Wrapping the indices modulo 3 gives each cofactor its sign, and taking rows from j and
      // columns from i transposes. For i = 0, j = 1 the entry is (c21 * c02 - c22 * c01) / det.
      int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      m[i][j] = (c[r0][c0] * c[r1][c1] - c[r0][c1] * c[r1][c0]) / det;
    }
  // x1 and y1 are the last column and row inside the ROI, inclusive.
  const int x0 = srcRoi.x, y0 = srcRoi.y, x1 = srcRoi.x + srcRoi.width - 1, y1 = srcRoi.y + srcRoi.height - 1;
  for (int y = dstRoi.y; y < dstRoi.y + dstRoi.height; ++y) {
    Ipp8u* d = Row(pDst, dstStep, y);
    for (int x = dstRoi.x; x < dstRoi.x + dstRoi.width; ++x) {
      // Integer coordinates are pixel centres here, without the half-pixel offset of the resize.
      double w = m[2][0] * x + m[2][1] * y + m[2][2];
      // Such a pixel maps to infinity and has no source.
      if (w == 0) continue;
      double sx = (m[0][0] * x + m[0][1] * y + m[0][2]) / w;
      double sy = (m[1][0] * x + m[1][1] * y + m[1][2]) / w;
      if (interpolation == IPPI_INTER_NN) {
        // Kept as doubles until the range test has passed, because a small w can give values too
        // large for an int.
        double rx = std::floor(sx + 0.5), ry = std::floor(sy + 0.5);
        if (rx < x0 || rx > x1 || ry < y0 || ry > y1) continue;
        const Ipp8u* s = Row(pSrc, srcStep, static_cast<int>(ry)) + static_cast<int>(rx) * CH;
        for (int k = 0; k < CH; ++k) d[x * CH + k] = s[k];
        continue;
      }
      // Stricter than nearest neighbour, which still accepts positions up to half a pixel outside
      // the ROI.
      if (sx < x0 || sx > x1 || sy < y0 || sy > y1) continue;
      int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
      double fx = sx - ix, fy = sy - iy;
      // On the last column or row the neighbour is the pixel itself. The fraction is 0 there, so
      // the result is unchanged and nothing past the ROI is read.
      int jx = ix < x1 ? ix + 1 : ix, jy = iy < y1 ? iy + 1 : iy;
      const Ipp8u* a = Row(pSrc, srcStep, iy);
      const Ipp8u* b = Row(pSrc, srcStep, jy);
      for (int k = 0; k < CH; ++k) {
        double top = a[ix * CH + k] + (a[jx * CH + k] - a[ix * CH + k]) * fx;
        double bottom = b[ix * CH + k] + (b[jx * CH + k] - b[ix * CH + k]) * fx;
        d[x * CH + k] = Clamp8(static_cast<int>(std::lround(top + (bottom - top) * fy)));
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

// Three of four channels are resized, so destination alpha stays. pBuffer is only tested for null.
IppStatus ippiResizeSqrPixel_8u_AC4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                     int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                     double yShift, int interpolation, Ipp8u* pBuffer) {
  if (pBuffer == nullptr) return ippStsNullPtrErr;
  return ResizePacked(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor, xShift, yShift,
                      interpolation, 4, 3);
}
IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                    int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer) {
  if (pBuffer == nullptr) return ippStsNullPtrErr;
  return ResizePacked(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor, xShift, yShift,
                      interpolation, 4, 4);
}
IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                    int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer) {
  if (pBuffer == nullptr) return ippStsNullPtrErr;
  return ResizePacked(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor, xShift, yShift,
                      interpolation, 3, 3);
}

// The size depends on dstRoi alone: 100 by 50 gives 64 + 4 * 150 = 664 bytes. srcRoi and nChannel
// are only validated.
IppStatus ippiResizeGetBufSize(IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation, int* pSize) {
  if (pSize == nullptr) return ippStsNullPtrErr;
  if (srcRoi.width <= 0 || srcRoi.height <= 0 || dstRoi.width <= 0 || dstRoi.height <= 0) return ippStsSizeErr;
  if (nChannel != 1 && nChannel != 3 && nChannel != 4) return ippStsChannelErr;
  if (!KnownInterpolation(interpolation)) return ippStsInterpolationErr;
  // The resize keeps its tables itself; callers still hand over a buffer.
  *pSize = 64 + 4 * (dstRoi.width + dstRoi.height);
  return ippStsNoErr;
}

// Treats the line as three interleaved channels: luma at every second byte, and a chroma at bytes
// 1 and 3 of each four. pSrc is the image origin, but pDst is the first pixel written.
IppStatus ippiResizeYUV422_8u_C2R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                  int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor,
                                  int interpolation) {
  if (pSrc == nullptr || pDst == nullptr) return ippStsNullPtrErr;
  // Two pixels share a chroma pair, so widths and the source x must be even; y may be odd.
  if (BadSize(srcSize) || BadSize(dstRoiSize) || (dstRoiSize.width & 1) || (srcRoi.width & 1) || (srcRoi.x & 1))
    return ippStsSizeErr;
  if (srcStep <= 0 || dstStep <= 0) return ippStsStepErr;
  if (!(xFactor > 0) || !(yFactor > 0)) return ippStsResizeFactorErr;
  if (interpolation != IPPI_INTER_NN && interpolation != IPPI_INTER_LINEAR) return ippStsInterpolationErr;
  if (!RoiInside(srcRoi, srcSize)) return ippStsWrongIntersectROI;
  // The negative shift makes destination 0 start at the ROI: (0.5 + y * f) / f = y + 0.5 / f.
  Taps ty = MakeTaps(0, dstRoiSize.height, yFactor, -srcRoi.y * yFactor, srcRoi.y, srcRoi.height, interpolation);
  // Luma at full width, each chroma on its half-width grid.
  Taps ly = MakeTaps(0, dstRoiSize.width, xFactor, -srcRoi.x * xFactor, srcRoi.x, srcRoi.width, interpolation);
  // Halving x is exact as it is even: a ROI at x = 10 starts at chroma sample 5.
  Taps cx = MakeTaps(0, dstRoiSize.width / 2, xFactor, -srcRoi.x / 2 * xFactor, srcRoi.x / 2, srcRoi.width / 2,
                     interpolation);
  ResampleChannel(pSrc, srcStep, 2, ly, ty, pDst, dstStep, 2, dstRoiSize.width, dstRoiSize.height);
  ResampleChannel(pSrc + 1, srcStep, 4, cx, ty, pDst + 1, dstStep, 4, dstRoiSize.width / 2, dstRoiSize.height);
  ResampleChannel(pSrc + 3, srcStep, 4, cx, ty, pDst + 3, dstStep, 4, dstRoiSize.width / 2, dstRoiSize.height);
  return ippStsNoErr;
}

IppStatus ippiMirror_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi, IppiAxis flip) {
  return Mirror<3>(pSrc, srcStep, pDst, dstStep, roi, flip);
}
IppStatus ippiMirror_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi, IppiAxis flip) {
  return Mirror<4>(pSrc, srcStep, pDst, dstStep, roi, flip);
}
IppStatus ippiMirror_8u_C3IR(Ipp8u* p, int step, IppiSize roi, IppiAxis flip) { return MirrorInPlace<3>(p, step, roi, flip); }
IppStatus ippiMirror_8u_C4IR(Ipp8u* p, int step, IppiSize roi, IppiAxis flip) { return MirrorInPlace<4>(p, step, roi, flip); }

IppStatus ippiWarpPerspective_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                     int dstStep, IppiRect dstRoi, const double coeffs[3][3], int interpolation) {
  return Warp<3>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, coeffs, interpolation);
}
// Alpha is interpolated like a colour, and skipped pixels keep theirs.
IppStatus ippiWarpPerspective_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                     int dstStep, IppiRect dstRoi, const double coeffs[3][3], int interpolation) {
  return Warp<4>(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, coeffs, interpolation);
}
