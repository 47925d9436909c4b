// Channel swaps, 4:2:2 and 4:2:0 colour conversion and the Rec. 709 transfer
// function. Arithmetic is 16.16 fixed point; the 4:2:2 lines also have vector
// paths (ippi_color_paths.h).
#include "ippi_internal.h"

#include <atomic>
#include <cmath>

#include "ippi_color_paths.h"
#include "vyxlinekernels.h"

using namespace vyxipp;

namespace {

// Converts 8-bit images between BGR and 4:2:2, repacks 4:2:2 to and from planar 4:2:0, reorders
// channels and applies gamma tables. The exported functions only fix parameters such as channel
// count, coefficients and byte order, then hand over to a shared worker, which checks its
// arguments before walking the rows. The BGR to and from 4:2:2 workers take their line function
// from ActiveLines, which reads an atomic pointer set on first use and narrows it by the shared
// vector-path switch. The other workers are plain loops with no path choice.
constexpr Forward k601 = {16829, 33039, 6416, -9714, -19070, 28784, 28784, -24103, -4681};
// In both forward sets the luma weights add up to 56284, so white gives (56284 * 255 + (16 << 16)
// + 32768) >> 16 = 235. Each chroma row adds up to 0, so any grey lands on exactly 128. A changed
// weight has to keep these sums.
constexpr Forward k709 = {11966, 40254, 4064, -6595, -22189, 28784, 28784, -26145, -2639};
// 76309 is 255 / 219 in 16.16, which stretches luma 16..235 to 0..255. The other factors multiply
// chroma after 128 has been taken off.
constexpr Inverse k601Inv = {76309, 104597, -25675, -53279, 132201};
constexpr Inverse k709Inv = {76309, 117489, -13975, -34925, 138438};

// Byte positions inside the four bytes that hold two pixels. Indexing through them lets one loop
// serve both byte orders.
constexpr Packing kYUY2 = {0, 1, 2, 3};
constexpr Packing kUYVY = {1, 0, 3, 2};

}  // namespace

namespace vyxipp {
namespace plain {
namespace {

// A pair of pixels shares the average of their chroma.
void RgbLineTo422(const Ipp8u* s, int ch, Ipp8u* d, int width, const Forward& m, const Packing& p) {
  // Takes two pixels per step, so width must be even: an odd one would read and write a pixel past
  // the row. RgbTo422 rejects odd widths before any line runs.
  for (int x = 0; x < width; x += 2) {
    const Ipp8u* a = s + x * ch;
    const Ipp8u* b = a + ch;
    int y0 = m.yr * a[2] + m.yg * a[1] + m.yb * a[0];
    int y1 = m.yr * b[2] + m.yg * b[1] + m.yb * b[0];
    // The sums cover both pixels and are not halved here, so u and v are at twice the scale of y0
    // and y1.
    int u = m.ur * (a[2] + b[2]) + m.ug * (a[1] + b[1]) + m.ub * (a[0] + b[0]);
    int v = m.vr * (a[2] + b[2]) + m.vg * (a[1] + b[1]) + m.vb * (a[0] + b[0]);
    Ipp8u* o = d + x * 2;
    o[p.y0] = Clamp8((y0 + (16 << 16) + 32768) >> 16);
    o[p.y1] = Clamp8((y1 + (16 << 16) + 32768) >> 16);
    // Shifting by 17 instead of 16 does the halving, and the 128 offset and the rounding half are
    // doubled to match. Two pure blue pixels give u = 28784 * 510 = 14679840, and (14679840 +
    // 16777216 + 65536) >> 17 = 240.
    o[p.u] = Clamp8((u + (128 << 17) + 65536) >> 17);
    o[p.v] = Clamp8((v + (128 << 17) + 65536) >> 17);
  }
}

void Line422ToRgb(const Ipp8u* s, Ipp8u* d, int ch, int width, const Inverse& m, const Packing& p, int alpha) {
  for (int x = 0; x < width; ++x) {
    // Both pixels of a pair read the same four bytes, so chroma is repeated, not interpolated.
    // Pixel 3 rounds down to 2, starts at byte 4 and takes the second luma there.
    const Ipp8u* q = s + (x & ~1) * 2;
    int y = ((x & 1) ? q[p.y1] : q[p.y0]) - 16;
    int u = q[p.u] - 128;
    int v = q[p.v] - 128;
    // The rounding half is added once here and carries into all three channels. Luma below 16
    // makes l negative, which the clamp turns into 0 when chroma is neutral.
    int l = m.y * y + 32768;
    Ipp8u* o = d + x * ch;
    o[0] = Clamp8((l + m.bu * u) >> 16);
    o[1] = Clamp8((l + m.gu * u + m.gv * v) >> 16);
    o[2] = Clamp8((l + m.rv * v) >> 16);
    if (ch == 4) o[3] = static_cast<Ipp8u>(alpha);
  }
}

}  // namespace

const ColorLines kLines = {"plain", RgbLineTo422, Line422ToRgb};

}  // namespace plain

namespace {

// Any path other than the two vector ones maps to Scalar.
vyxkernels::Path Shared(Path path) {
  return path == Path::Avx2 ? vyxkernels::Path::AVX2 : path == Path::Sse41 ? vyxkernels::Path::SSE41
                                                                          : vyxkernels::Path::Scalar;
}

bool Runs(Path path) { return vyxkernels::CpuRuns(Shared(path)); }

// The local static is initialised once, on the first call, even when several threads arrive
// together, and does not depend on the start-up order of other source files.
std::atomic<const ColorLines*>& Slot() {
  static std::atomic<const ColorLines*> slot{[] {
    // Widest first: the first path the processor can run wins.
    for (Path p : {Path::Avx2, Path::Sse41})
      if (const ColorLines* l = LinesFor(p)) return l;
    return &plain::kLines;
  }()};
  return slot;
}

}  // namespace

// Null means the processor cannot run the path. The shared switch is not consulted here;
// ActiveLines applies it on each call.
const ColorLines* LinesFor(Path path) {
  if (!Runs(path)) return nullptr;
  switch (path) {
    case Path::Sse41: return &sse41::kLines;
    case Path::Avx2: return &avx2::kLines;
    default: return &plain::kLines;
  }
}

// The chosen lines, or the widest narrower ones the shared vector-path switch allows.
const ColorLines& ActiveLines() {
  // Relaxed order is enough because only the pointer itself changes; the tables it points to are
  // constant.
  const ColorLines* l = Slot().load(std::memory_order_relaxed);
  // The order of these two tests matters: with both vector paths disallowed, AVX2 first drops to
  // SSE4.1 and the next test drops that to plain. The stored choice is not altered, so it takes
  // effect again once the switch allows it.
  if (l == &avx2::kLines && !vyxkernels::Allows(vyxkernels::Path::AVX2)) l = &sse41::kLines;
  if (l == &sse41::kLines && !vyxkernels::Allows(vyxkernels::Path::SSE41)) l = &plain::kLines;
  return *l;
}

// Returns false and keeps the earlier choice when the processor cannot run the path.
bool UsePath(Path path) {
  const ColorLines* l = LinesFor(path);
  if (l) Slot().store(l, std::memory_order_relaxed);
  return l != nullptr;
}

}  // namespace vyxipp

namespace {

IppStatus RgbTo422(const Ipp8u* src, int srcStep, int ch, Ipp8u* dst, int dstStep, IppiSize roi, const Forward& m,
                   const Packing& p) {
  if (IppStatus st = CheckSrcDst(src, srcStep, dst, dstStep, roi)) return st;
  if (roi.width & 1) return ippStsSizeErr;
  // Fetched once per image, so a path change from another thread cannot mix line functions within
  // one picture.
  const RgbTo422Line line = ActiveLines().toYuv;
  for (int y = 0; y < roi.height; ++y) line(Row(src, srcStep, y), ch, Row(dst, dstStep, y), roi.width, m, p);
  return ippStsNoErr;
}

// Counterpart of RgbTo422. alpha reaches the output only when ch is 4; three-channel callers pass
// 0.
IppStatus From422(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, int ch, IppiSize roi, const Inverse& m,
                  const Packing& p, int alpha) {
  if (IppStatus st = CheckSrcDst(src, srcStep, dst, dstStep, roi)) return st;
  if (roi.width & 1) return ippStsSizeErr;
  const From422Line line = ActiveLines().fromYuv;
  for (int y = 0; y < roi.height; ++y) line(Row(src, srcStep, y), Row(dst, dstStep, y), ch, roi.width, m, p, alpha);
  return ippStsNoErr;
}

IppStatus Planar420To422(const Ipp8u* const src[3], const int srcStep[3], Ipp8u* dst, int dstStep, IppiSize roi,
                         const Packing& p) {
  // The step arrays and the single planes are tested too, since all are dereferenced below. Both
  // dimensions must be even because one chroma sample covers a 2 x 2 block.
  if (src == nullptr || srcStep == nullptr || dst == nullptr || !src[0] || !src[1] || !src[2]) return ippStsNullPtrErr;
  if (BadSize(roi) || (roi.width & 1) || (roi.height & 1)) return ippStsSizeErr;
  if (srcStep[0] <= 0 || srcStep[1] <= 0 || srcStep[2] <= 0 || dstStep <= 0) return ippStsStepErr;
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* ly = Row(src[0], srcStep[0], y);
    const Ipp8u* lv = Row(src[1], srcStep[1], y / 2);
    const Ipp8u* lu = Row(src[2], srcStep[2], y / 2);
    Ipp8u* o = Row(dst, dstStep, y);
    for (int x = 0; x < roi.width / 2; ++x) {
      o[4 * x + p.y0] = ly[2 * x];
      o[4 * x + p.y1] = ly[2 * x + 1];
      o[4 * x + p.u] = lu[x];
      o[4 * x + p.v] = lv[x];
    }
  }
  return ippStsNoErr;
}

// Chroma of two lines averaged, rounding half up.
IppStatus Packed422To420(const Ipp8u* src, int srcStep, Ipp8u* const dst[3], const int dstStep[3], IppiSize roi,
                         const Packing& p) {
  if (src == nullptr || dst == nullptr || dstStep == nullptr || !dst[0] || !dst[1] || !dst[2]) return ippStsNullPtrErr;
  if (BadSize(roi) || (roi.width & 1) || (roi.height & 1)) return ippStsSizeErr;
  if (srcStep <= 0 || dstStep[0] <= 0 || dstStep[1] <= 0 || dstStep[2] <= 0) return ippStsStepErr;
  // Two source lines make one chroma row; an odd height would read row y + 1 beyond the image,
  // hence the size check above.
  for (int y = 0; y < roi.height; y += 2) {
    const Ipp8u* a = Row(src, srcStep, y);
    const Ipp8u* b = Row(src, srcStep, y + 1);
    Ipp8u* ya = Row(dst[0], dstStep[0], y);
    Ipp8u* yb = Row(dst[0], dstStep[0], y + 1);
    Ipp8u* v = Row(dst[1], dstStep[1], y / 2);
    Ipp8u* u = Row(dst[2], dstStep[2], y / 2);
    for (int x = 0; x < roi.width / 2; ++x) {
      ya[2 * x] = a[4 * x + p.y0];
      ya[2 * x + 1] = a[4 * x + p.y1];
      yb[2 * x] = b[4 * x + p.y0];
      yb[2 * x + 1] = b[4 * x + p.y1];
      // Only the vertical direction is averaged, as 4:2:2 chroma is already halved across. 100 and
      // 101 give (100 + 101 + 1) >> 1 = 101.
      u[x] = static_cast<Ipp8u>((a[4 * x + p.u] + b[4 * x + p.u] + 1) >> 1);
      v[x] = static_cast<Ipp8u>((a[4 * x + p.v] + b[4 * x + p.v] + 1) >> 1);
    }
  }
  return ippStsNoErr;
}

struct GammaTables {
  Ipp8u fwd[256];
  Ipp8u inv[256];
  // The thresholds are the two ends of the linear part: 4.5 * 0.018 = 0.081. Code 4 (x = 0.0157)
  // goes forward to 18, and 18 comes back to 4. Near white the forward slope is about 0.49, so
  // codes merge (254 and 255 both give 255) and a round trip is not exact there.
  GammaTables() {
    for (int i = 0; i < 256; ++i) {
      double x = i / 255.0;
      double f = x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
      double r = x < 0.081 ? x / 4.5 : std::pow((x + 0.099) / 1.099, 1.0 / 0.45);
      fwd[i] = Clamp8(static_cast<int>(std::lround(f * 255.0)));
      inv[i] = Clamp8(static_cast<int>(std::lround(r * 255.0)));
    }
  }
};

// Built on the first call and shared read-only afterwards, so the pow calls run once per process.
const GammaTables& Tables() {
  static const GammaTables t;
  return t;
}

// Each output byte depends only on the input byte at the same position, which is why the in-place
// functions can pass one buffer as source and destination. Just three channels are written: with
// ch 4 the destination's fourth byte keeps its old value and is not copied from the source.
IppStatus Gamma(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi, int ch, bool forward) {
  if (IppStatus st = CheckSrcDst(src, srcStep, dst, dstStep, roi)) return st;
  const Ipp8u* t = forward ? Tables().fwd : Tables().inv;
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* s = Row(src, srcStep, y);
    Ipp8u* d = Row(dst, dstStep, y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < 3; ++c) d[x * ch + c] = t[s[x * ch + c]];
  }
  return ippStsNoErr;
}

// order[c] names the source channel for destination channel c, and n is the number of destination
// channels considered. maxIndex is the highest index the caller accepts; anything outside
// 0..maxIndex fails before a pixel is written.
IppStatus Swap(const Ipp8u* src, int srcStep, int srcCh, Ipp8u* dst, int dstStep, int dstCh, IppiSize roi,
               const int* order, int n, int maxIndex, int fill) {
  if (IppStatus st = CheckSrcDst(src, srcStep, dst, dstStep, roi)) return st;
  if (order == nullptr) return ippStsNullPtrErr;
  for (int c = 0; c < n; ++c)
    if (order[c] < 0 || order[c] > maxIndex) return ippStsChannelErr;
  // Byte writes to the destination could overlap the caller's order array; the local copy keeps
  // the checked indices fixed.
  int o[4] = {0, 0, 0, 0};
  for (int c = 0; c < n; ++c) o[c] = order[c];
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* s = Row(src, srcStep, y);
    Ipp8u* d = Row(dst, dstStep, y);
    for (int x = 0; x < roi.width; ++x) {
      // The whole pixel is read before any of it is written, so order {2, 1, 0} also works with
      // source and destination the same. The 0 standing in for a fourth channel is never selected,
      // as index 3 means fill for a three-channel source.
      Ipp8u px[4] = {s[x * srcCh], s[x * srcCh + 1], s[x * srcCh + 2], srcCh == 4 ? s[x * srcCh + 3] : Ipp8u(0)};
      for (int c = 0; c < n; ++c) {
        // An index one past the source's channels names the fill value; more
        // leaves the destination channel as it was.
        if (o[c] < srcCh) d[x * dstCh + c] = px[o[c]];
        else if (o[c] == srcCh) d[x * dstCh + c] = static_cast<Ipp8u>(fill);
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

// The one variant with a maximum index of 4: 0..2 pick a source channel, 3 writes val and 4 leaves
// the destination byte alone.
IppStatus ippiSwapChannels_8u_C3C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                    const int dstOrder[4], Ipp8u val) {
  return Swap(pSrc, srcStep, 3, pDst, dstStep, 4, roi, dstOrder, 4, 4, val);
}
// The limit of 3 keeps every index on a real source channel, so the fill argument is unused.
IppStatus ippiSwapChannels_8u_C4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                    const int dstOrder[3]) {
  return Swap(pSrc, srcStep, 4, pDst, dstStep, 3, roi, dstOrder, 3, 3, 0);
}
IppStatus ippiSwapChannels_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                  const int dstOrder[3]) {
  return Swap(pSrc, srcStep, 3, pDst, dstStep, 3, roi, dstOrder, 3, 2, 0);
}
// n is 3, so the destination's fourth channel is left untouched, and the limit of 2 stops the
// source's fourth from being picked.
IppStatus ippiSwapChannels_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                   const int dstOrder[3]) {
  return Swap(pSrc, srcStep, 4, pDst, dstStep, 4, roi, dstOrder, 3, 2, 0);
}

IppStatus ippiBGRToYCbCr422_8u_C3C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return RgbTo422(pSrc, srcStep, 3, pDst, dstStep, roi, k601, kYUY2);
}
// The fourth source byte is only stepped over; it has no influence on the result.
IppStatus ippiBGRToYCbCr422_8u_AC4C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return RgbTo422(pSrc, srcStep, 4, pDst, dstStep, roi, k601, kYUY2);
}
IppStatus ippiBGRToCbYCr422_709HDTV_8u_C3C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roi) {
  return RgbTo422(pSrc, srcStep, 3, pDst, dstStep, roi, k709, kUYVY);
}
IppStatus ippiBGRToCbYCr422_709HDTV_8u_AC4C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                              IppiSize roi) {
  return RgbTo422(pSrc, srcStep, 4, pDst, dstStep, roi, k709, kUYVY);
}
IppStatus ippiBGRToCbYCr422_8u_AC4C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return RgbTo422(pSrc, srcStep, 4, pDst, dstStep, roi, k601, kUYVY);
}
IppStatus ippiYCbCr422ToBGR_8u_C2C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return From422(pSrc, srcStep, pDst, dstStep, 3, roi, k601Inv, kYUY2, 0);
}
IppStatus ippiCbYCr422ToBGR_709HDTV_8u_C2C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roi) {
  return From422(pSrc, srcStep, pDst, dstStep, 3, roi, k709Inv, kUYVY, 0);
}
IppStatus ippiYCbCr422ToBGR_8u_C2C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                     Ipp8u aval) {
  return From422(pSrc, srcStep, pDst, dstStep, 4, roi, k601Inv, kYUY2, aval);
}
IppStatus ippiCbYCr422ToBGR_709HDTV_8u_C2C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roi, Ipp8u aval) {
  return From422(pSrc, srcStep, pDst, dstStep, 4, roi, k709Inv, kUYVY, aval);
}
IppStatus ippiCbYCr422ToBGR_8u_C2C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                     Ipp8u aval) {
  return From422(pSrc, srcStep, pDst, dstStep, 4, roi, k601Inv, kUYVY, aval);
}

// Plane pointers and steps come in the order Y, Cr, Cb, as Planar420To422 reads them.
IppStatus ippiYCrCb420ToCbYCr422_8u_P3C2R(const Ipp8u* pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                          IppiSize roi) {
  return Planar420To422(pSrc, srcStep, pDst, dstStep, roi, kUYVY);
}
IppStatus ippiYCrCb420ToYCbCr422_8u_P3C2R(const Ipp8u* pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                          IppiSize roi) {
  return Planar420To422(pSrc, srcStep, pDst, dstStep, roi, kYUY2);
}
IppStatus ippiYCbCr422ToYCrCb420_8u_C2P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                          IppiSize roi) {
  return Packed422To420(pSrc, srcStep, pDst, dstStep, roi, kYUY2);
}
IppStatus ippiCbYCr422ToYCrCb420_8u_C2P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                          IppiSize roi) {
  return Packed422To420(pSrc, srcStep, pDst, dstStep, roi, kUYVY);
}

IppStatus ippiGammaFwd_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return Gamma(pSrc, srcStep, pDst, dstStep, roi, 3, true);
}
IppStatus ippiGammaInv_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return Gamma(pSrc, srcStep, pDst, dstStep, roi, 3, false);
}
IppStatus ippiGammaFwd_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return Gamma(pSrc, srcStep, pDst, dstStep, roi, 4, true);
}
IppStatus ippiGammaInv_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
  return Gamma(pSrc, srcStep, pDst, dstStep, roi, 4, false);
}
// The in-place forms pass the same pointer and step twice; on four-channel images the fourth
// channel therefore stays as it was.
IppStatus ippiGammaFwd_8u_C3IR(Ipp8u* p, int step, IppiSize roi) { return Gamma(p, step, p, step, roi, 3, true); }
IppStatus ippiGammaInv_8u_C3IR(Ipp8u* p, int step, IppiSize roi) { return Gamma(p, step, p, step, roi, 3, false); }
IppStatus ippiGammaFwd_8u_AC4IR(Ipp8u* p, int step, IppiSize roi) { return Gamma(p, step, p, step, roi, 4, true); }
IppStatus ippiGammaInv_8u_AC4IR(Ipp8u* p, int step, IppiSize roi) { return Gamma(p, step, p, step, roi, 4, false); }
