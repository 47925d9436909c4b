// The image primitives against libswscale where it draws the same conversion,
// and against straightforward per-pixel references elsewhere.
#include "vyxippi.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
#include <libavutil/pixfmt.h>
}

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<Ipp8u>;

// One swscale call between packed (or three-plane) images of the same size or
// scaled, with the given matrix.
void Sws(AVPixelFormat from, const Ipp8u* const src[3], const int srcStride[3], int sw, int sh, AVPixelFormat to,
         Ipp8u* const dst[3], const int dstStride[3], int dw, int dh, int flags, int matrix) {
  // The extra flags ask for accurate rounding, full horizontal chroma interpolation and output
  // that does not vary with the CPU's fast paths, so the reference is steady enough for tolerances
  // of one code.
  SwsContext* ctx = sws_getContext(sw, sh, from, dw, dh, to,
                                   flags | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT, nullptr, nullptr,
                                   nullptr);
  // Being an ASSERT in a helper, this returns to the caller and not out of the test; the
  // destination then keeps its zeros and the comparison fails as well.
  ASSERT_NE(ctx, nullptr);
  const int* coef = sws_getCoefficients(matrix);
  // RGB at full range, YCbCr at SMPTE levels.
  const bool fromRgb = from == AV_PIX_FMT_BGR24 || from == AV_PIX_FMT_BGRA;
  const bool toRgb = to == AV_PIX_FMT_BGR24 || to == AV_PIX_FMT_BGRA;
  // Brightness 0 and contrast and saturation of 1 << 16, which is 1.0 in 16.16 fixed point, leave
  // the picture unadjusted, so matrix and range alone decide the values. The same coefficients
  // serve both sides.
  sws_setColorspaceDetails(ctx, coef, fromRgb ? 1 : 0, coef, toRgb ? 1 : 0, 0, 1 << 16, 1 << 16);
  sws_scale(ctx, src, srcStride, 0, sh, dst, dstStride);
  sws_freeContext(ctx);
}

// Wraps one-plane images in the three-entry arrays that Sws takes; the unused planes are null with
// a stride of 0. The destination must already have its full size, since nothing here grows it.
void SwsPacked(AVPixelFormat from, const Bytes& src, int srcStep, int sw, int sh, AVPixelFormat to, Bytes& dst,
               int dstStep, int dw, int dh, int flags, int matrix) {
  const Ipp8u* s[3] = {src.data(), nullptr, nullptr};
  int ss[3] = {srcStep, 0, 0};
  Ipp8u* d[3] = {dst.data(), nullptr, nullptr};
  int ds[3] = {dstStep, 0, 0};
  Sws(from, s, ss, sw, sh, to, d, ds, dw, dh, flags, matrix);
}

// The largest difference between bytes at the same place. The bytes are promoted to int before
// subtracting, so 3 - 5 gives -2 and counts as 2 without wrapping. Buffers of unequal size are
// compared up to the shorter one.
int MaxDiff(const Bytes& a, const Bytes& b) {
  int m = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::abs(a[i] - b[i]));
  return m;
}

// Random colours, each shared by a pair of pixels, so that any way of taking
// 4:2:2 chroma from the pair gives the same value.
Bytes PairedRgb(int w, int h, int ch, unsigned seed) {
  // The seed is fixed and the generator's sequence is set by the standard, so a failure shows the
  // same picture on the next run.
  std::mt19937 rng(seed);
  Bytes img(static_cast<size_t>(w) * h * ch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 2)
      for (int c = 0; c < ch; ++c) {
        // The cast keeps the low 8 bits of the draw, so all 256 codes can occur. One value goes to
        // x and x + 1, which is why the width must be even.
        Ipp8u v = static_cast<Ipp8u>(rng());
        img[(static_cast<size_t>(y) * w + x) * ch + c] = v;
        img[(static_cast<size_t>(y) * w + x + 1) * ch + c] = v;
      }
  return img;
}

// Random luma; chroma constant along each line, so horizontal chroma
// interpolation cannot matter.
Bytes Packed422(int w, int h, bool uyvy, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes img(static_cast<size_t>(w) * h * 2);
  for (int y = 0; y < h; ++y) {
    // One Cb and Cr pair is drawn per line, in 16 to 240, the nominal chroma range. Lines still
    // differ from each other, which the tests that average or pick lines depend on.
    Ipp8u u = static_cast<Ipp8u>(16 + rng() % 225), v = static_cast<Ipp8u>(16 + rng() % 225);
    for (int x = 0; x < w; x += 2) {
      Ipp8u* p = &img[(static_cast<size_t>(y) * w + x) * 2];
      // Luma stays in its nominal range as well: 16 + (0 to 219) gives 16 to 235.
      Ipp8u y0 = static_cast<Ipp8u>(16 + rng() % 220), y1 = static_cast<Ipp8u>(16 + rng() % 220);
      if (uyvy) {
        // Both layouts hold two pixels in four bytes and differ in whether chroma or luma comes
        // first. The offsets used by the tests below follow from this order.
        p[0] = u, p[1] = y0, p[2] = v, p[3] = y1;
      } else {
        p[0] = y0, p[1] = u, p[2] = y1, p[3] = v;
      }
    }
  }
  return img;
}

// Both sizes are even, so 4:2:2 pairs and 4:2:0 blocks come out whole: a 4:2:0 chroma plane is 32
// by 6. The width also suits PairedRgb, which writes two pixels at a time.
constexpr int kW = 64, kH = 12;

TEST(ImagePrimitives, RgbTo422MatchesSwscaleWithinOneCode) {
  // The functions under test share this signature, so one table can drive them. The channel count,
  // the swscale format and the matrix in a row must describe the same conversion as its function.
  typedef IppStatus (*Fn)(const Ipp8u*, int, Ipp8u*, int, IppiSize);
  struct Case {
    const char* name;
    Fn fn;
    int ch;
    AVPixelFormat from, to;
    int matrix;
  } cases[] = {
      {"BGR to YUY2 601", ippiBGRToYCbCr422_8u_C3C2R, 3, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUYV422, SWS_CS_ITU601},
      {"BGRA to YUY2 601", ippiBGRToYCbCr422_8u_AC4C2R, 4, AV_PIX_FMT_BGRA, AV_PIX_FMT_YUYV422, SWS_CS_ITU601},
      {"BGR to UYVY 709", ippiBGRToCbYCr422_709HDTV_8u_C3C2R, 3, AV_PIX_FMT_BGR24, AV_PIX_FMT_UYVY422, SWS_CS_ITU709},
      {"BGRA to UYVY 709", ippiBGRToCbYCr422_709HDTV_8u_AC4C2R, 4, AV_PIX_FMT_BGRA, AV_PIX_FMT_UYVY422,
       SWS_CS_ITU709},
      {"BGRA to UYVY 601", ippiBGRToCbYCr422_8u_AC4C2R, 4, AV_PIX_FMT_BGRA, AV_PIX_FMT_UYVY422, SWS_CS_ITU601},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes src = PairedRgb(kW, kH, c.ch, 7);
    Bytes ours(kW * kH * 2), theirs(kW * kH * 2);
    // Steps are in bytes: a line is 64 * 3 = 192 for BGR, 64 * 4 = 256 for BGRA and 64 * 2 = 128
    // for the packed 4:2:2 output.
    ASSERT_EQ(c.fn(src.data(), kW * c.ch, ours.data(), kW * 2, {kW, kH}), ippStsNoErr);
    // Point sampling at equal size keeps scaling out of the comparison. What remains is the colour
    // arithmetic, where two correct roundings may differ by one code.
    SwsPacked(c.from, src, kW * c.ch, kW, kH, c.to, theirs, kW * 2, kW, kH, SWS_POINT, c.matrix);
    EXPECT_LE(MaxDiff(ours, theirs), 1);
  }
}

TEST(ImagePrimitives, From422MatchesSwscaleWithinOneCodeAndFillsAlpha) {
  // The four-channel forms take the alpha value as an extra argument and so need a type of their
  // own. Each row sets exactly one of the two pointers.
  typedef IppStatus (*Fn3)(const Ipp8u*, int, Ipp8u*, int, IppiSize);
  typedef IppStatus (*Fn4)(const Ipp8u*, int, Ipp8u*, int, IppiSize, Ipp8u);
  struct Case {
    const char* name;
    Fn3 fn3;
    Fn4 fn4;
    bool uyvy;
    AVPixelFormat from;
    int matrix;
  } cases[] = {
      {"YUY2 to BGR 601", ippiYCbCr422ToBGR_8u_C2C3R, nullptr, false, AV_PIX_FMT_YUYV422, SWS_CS_ITU601},
      {"YUY2 to BGRA 601", nullptr, ippiYCbCr422ToBGR_8u_C2C4R, false, AV_PIX_FMT_YUYV422, SWS_CS_ITU601},
      {"UYVY to BGR 709", ippiCbYCr422ToBGR_709HDTV_8u_C2C3R, nullptr, true, AV_PIX_FMT_UYVY422, SWS_CS_ITU709},
      {"UYVY to BGRA 709", nullptr, ippiCbYCr422ToBGR_709HDTV_8u_C2C4R, true, AV_PIX_FMT_UYVY422, SWS_CS_ITU709},
      {"UYVY to BGRA 601", nullptr, ippiCbYCr422ToBGR_8u_C2C4R, true, AV_PIX_FMT_UYVY422, SWS_CS_ITU601},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer that is set decides the channel count, and with it the steps, buffer sizes and
    // swscale format below.
    const int ch = c.fn3 ? 3 : 4;
    Bytes src = Packed422(kW, kH, c.uyvy, 11);
    Bytes ours(kW * kH * ch), theirs(kW * kH * ch);
    IppStatus st = c.fn3 ? c.fn3(src.data(), kW * 2, ours.data(), kW * ch, {kW, kH})
                         : c.fn4(src.data(), kW * 2, ours.data(), kW * ch, {kW, kH}, 0x5A);
    ASSERT_EQ(st, ippStsNoErr);
    SwsPacked(c.from, src, kW * 2, kW, kH, ch == 3 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA, theirs, kW * ch, kW, kH,
              SWS_POINT, c.matrix);
    // The loop has no turns for three channels, because ch == 4 is part of its condition. For four
    // it checks our alpha and then puts the same value in the reference, whose own alpha would
    // otherwise dominate MaxDiff.
    for (size_t i = 3; ch == 4 && i < ours.size(); i += 4) {
      ASSERT_EQ(ours[i], 0x5A);
      theirs[i] = 0x5A;
    }
    EXPECT_LE(MaxDiff(ours, theirs), 1);
  }
}

TEST(ImagePrimitives, Planar420To422MatchesSwscaleExactly) {
  std::mt19937 rng(3);
  // The plane size is worked out from left to right: 64 / 2 * 12 / 2 is 32 * 12 / 2 = 192, which
  // equals 32 * 6.
  Bytes y(kW * kH), u(kW / 2 * kH / 2), v(kW / 2 * kH / 2);
  for (auto* p : {&y, &u, &v})
    for (auto& b : *p) b = static_cast<Ipp8u>(rng());
  // The primitives take the planes in Y, Cr, Cb order.
  const Ipp8u* yv12[3] = {y.data(), v.data(), u.data()};
  int steps[3] = {kW, kW / 2, kW / 2};
  // Same planes, but with Cb before Cr as swscale expects for YUV420P. Swapping the two in either
  // array would exchange the chroma. The steps can be shared because both chroma planes have the
  // same width.
  const Ipp8u* i420[3] = {y.data(), u.data(), v.data()};
  for (bool uyvy : {true, false}) {
    SCOPED_TRACE(uyvy ? "UYVY" : "YUY2");
    Bytes ours(kW * kH * 2), theirs(kW * kH * 2);
    IppStatus st = uyvy ? ippiYCrCb420ToCbYCr422_8u_P3C2R(yv12, steps, ours.data(), kW * 2, {kW, kH})
                        : ippiYCrCb420ToYCbCr422_8u_P3C2R(yv12, steps, ours.data(), kW * 2, {kW, kH});
    ASSERT_EQ(st, ippStsNoErr);
    Ipp8u* d[3] = {theirs.data(), nullptr, nullptr};
    int ds[3] = {kW * 2, 0, 0};
    Sws(AV_PIX_FMT_YUV420P, i420, steps, kW, kH, uyvy ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422, d, ds, kW, kH,
        SWS_POINT, SWS_CS_ITU601);
    // No colour matrix is applied on this path, so there is no rounding to allow for and the bytes
    // have to be equal.
    EXPECT_EQ(ours, theirs);
  }
}

TEST(ImagePrimitives, Packed422To420KeepsLumaAndAveragesChromaOfLinePairs) {
  for (bool uyvy : {true, false}) {
    SCOPED_TRACE(uyvy ? "UYVY" : "YUY2");
    Bytes src = Packed422(kW, kH, uyvy, 5);
    Bytes y(kW * kH), cr(kW / 2 * kH / 2), cb(kW / 2 * kH / 2);
    // The output planes come in Y, Cr, Cb order, so index 1 is Cr. The three buffers have to be
    // sized beforehand, as the call gets plain pointers.
    Ipp8u* planes[3] = {y.data(), cr.data(), cb.data()};
    int steps[3] = {kW, kW / 2, kW / 2};
    IppStatus st = uyvy ? ippiCbYCr422ToYCrCb420_8u_C2P3R(src.data(), kW * 2, planes, steps, {kW, kH})
                        : ippiYCbCr422ToYCrCb420_8u_C2P3R(src.data(), kW * 2, planes, steps, {kW, kH});
    ASSERT_EQ(st, ippStsNoErr);
    // Byte offsets of the first luma, Cb and Cr in a four-byte pair: 1, 0, 2 for UYVY and 0, 1, 3
    // for YUY2.
    const int oy = uyvy ? 1 : 0, ou = uyvy ? 0 : 1, ov = uyvy ? 2 : 3;
    for (int j = 0; j < kH; ++j)
      for (int x = 0; x < kW; ++x) ASSERT_EQ(y[j * kW + x], src[(j * kW + x) * 2 + oy]);
    for (int j = 0; j < kH / 2; ++j)
      for (int x = 0; x < kW / 2; ++x) {
        const Ipp8u* a = &src[(2 * j * kW + 2 * x) * 2];
        const Ipp8u* b = a + kW * 2;
        // The mean is rounded up at a half: 16 and 17 give (16 + 17 + 1) / 2 = 17. Truncating
        // instead would miss by one whenever the sum is odd.
        ASSERT_EQ(cb[j * kW / 2 + x], (a[ou] + b[ou] + 1) / 2);
        ASSERT_EQ(cr[j * kW / 2 + x], (a[ov] + b[ov] + 1) / 2);
      }
  }
}

TEST(ImagePrimitives, ChannelSwapsFollowTheOrderAndFill) {
  const Ipp8u bgr[6] = {1, 2, 3, 4, 5, 6};
  Ipp8u four[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // Entry k names the source channel that goes to destination channel k. With three source
  // channels, 3 is one past the last and selects the fill value, so 1, 2, 3 becomes 3, 2, 1, 200.
  const int order4[4] = {2, 1, 0, 3};
  ASSERT_EQ(ippiSwapChannels_8u_C3C4R(bgr, 6, four, 8, {2, 1}, order4, 200), ippStsNoErr);
  EXPECT_EQ(Bytes(four, four + 8), (Bytes{3, 2, 1, 200, 6, 5, 4, 200}));
  const int keep[4] = {0, 1, 2, 4};  // past the fill index: channel left alone
  Ipp8u kept[4] = {0, 0, 0, 77};
  ASSERT_EQ(ippiSwapChannels_8u_C3C4R(bgr, 6, kept, 4, {1, 1}, keep, 1), ippStsNoErr);
  EXPECT_EQ(kept[3], 77);

  const Ipp8u bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Ipp8u three[6];
  // An order may start with the fourth source channel and leave one out: 1, 2, 3, 4 becomes 4, 1,
  // 2.
  const int order3[3] = {3, 0, 1};
  ASSERT_EQ(ippiSwapChannels_8u_C4C3R(bgra, 8, three, 6, {2, 1}, order3), ippStsNoErr);
  EXPECT_EQ(Bytes(three, three + 6), (Bytes{4, 1, 2, 8, 5, 6}));
  const int rev[3] = {2, 1, 0};
  ASSERT_EQ(ippiSwapChannels_8u_C3R(bgr, 6, three, 6, {2, 1}, rev), ippStsNoErr);
  EXPECT_EQ(Bytes(three, three + 6), (Bytes{3, 2, 1, 6, 5, 4}));
  // The fourth bytes are preset to 50 and 60 because the AC4 form must leave them as they are,
  // neither clearing them nor copying the source's 4 and 8.
  Ipp8u out4[8] = {0, 0, 0, 50, 0, 0, 0, 60};
  ASSERT_EQ(ippiSwapChannels_8u_AC4R(bgra, 8, out4, 8, {2, 1}, rev), ippStsNoErr);
  EXPECT_EQ(Bytes(out4, out4 + 8), (Bytes{3, 2, 1, 50, 7, 6, 5, 60}));
  // Here index 3 has no meaning: the source has three channels and this form has no fill value, so
  // the order is rejected.
  const int bad[3] = {0, 1, 3};
  EXPECT_EQ(ippiSwapChannels_8u_C3R(bgr, 6, three, 6, {2, 1}, bad), ippStsChannelErr);
}

TEST(ImagePrimitives, GammaFollowsTheRec709CurveAndItsInverse) {
  // One line of 256 pixels with grey i at pixel i, covering each input code once. The alpha of 9
  // is a marker that shows whether a call touched or copied it.
  Bytes ramp(256 * 4);
  for (int i = 0; i < 256; ++i) ramp[i * 4] = ramp[i * 4 + 1] = ramp[i * 4 + 2] = static_cast<Ipp8u>(i), ramp[i * 4 + 3] = 9;
  Bytes fwd(ramp.size()), back(ramp.size());
  ASSERT_EQ(ippiGammaFwd_8u_AC4R(ramp.data(), 1024, fwd.data(), 1024, {256, 1}), ippStsNoErr);
  ASSERT_EQ(ippiGammaInv_8u_AC4R(fwd.data(), 1024, back.data(), 1024, {256, 1}), ippStsNoErr);
  for (int i = 0; i < 256; ++i) {
    double x = i / 255.0;
    double f = x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099;
    // The tolerance is that of rounding to the nearest code. Input 1 gives exactly 4.5, so 4 and 5
    // are both half a code away; the tiny extra keeps floating-point error from failing such a
    // tie.
    ASSERT_NEAR(fwd[i * 4], f * 255, 0.5 + 1e-9) << i;
    // The output buffer starts as zeros while the source alpha is 9, so a 0 here means the
    // destination's alpha was not written.
    ASSERT_EQ(fwd[i * 4 + 3], 0) << "alpha is left alone";
    // The forward curve is steep near black, so only the upper half comes back exactly.
    if (i >= 128) {
      ASSERT_NEAR(back[i * 4], i, 1) << i;
    }
  }
  EXPECT_EQ(fwd[0], 0);
  EXPECT_EQ(fwd[255 * 4], 255);
  // In-place forms give the same bytes.
  Bytes inplace(ramp.begin(), ramp.begin() + 255 * 3);
  // The in-place data is the first 765 bytes of the ramp, read as 255 three-channel pixels. The
  // alpha markers therefore count as ordinary samples here and go through the curve too.
  Bytes c3(inplace.size());
  // This has to come before the in-place call, which overwrites the source that both results are
  // computed from.
  ASSERT_EQ(ippiGammaFwd_8u_C3R(inplace.data(), 255 * 3, c3.data(), 255 * 3, {255, 1}), ippStsNoErr);
  ASSERT_EQ(ippiGammaFwd_8u_C3IR(inplace.data(), 255 * 3, {255, 1}), ippStsNoErr);
  EXPECT_EQ(inplace, c3);
  ASSERT_EQ(ippiGammaInv_8u_C3IR(inplace.data(), 255 * 3, {255, 1}), ippStsNoErr);
  Bytes a4 = ramp;
  ASSERT_EQ(ippiGammaFwd_8u_AC4IR(a4.data(), 1024, {256, 1}), ippStsNoErr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(a4[i * 4 + 3], 9);
  ASSERT_EQ(ippiGammaInv_8u_AC4IR(a4.data(), 1024, {256, 1}), ippStsNoErr);
}

// A smooth picture, where interpolating resizes differ only by rounding.
Bytes SmoothBgra(int w, int h) {
  // Width and height must be above 1, as the gradients divide by w - 1 and h - 1. They run from 0
  // to 255, and the sine channel stays between 28 and 228, so no value wraps in the cast.
  Bytes img(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Ipp8u* p = &img[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<Ipp8u>(x * 255 / (w - 1));
      p[1] = static_cast<Ipp8u>(y * 255 / (h - 1));
      p[2] = static_cast<Ipp8u>(128 + 100 * std::sin(x / 9.0 + y / 7.0));
      p[3] = 255;
    }
  return img;
}

TEST(ImagePrimitives, LinearUpscaleMatchesSwscaleBilinearWithinTwoCodes) {
  const int sw = 80, sh = 40, dw = 120, dh = 60;
  Bytes src = SmoothBgra(sw, sh), ours(dw * dh * 4), theirs(dw * dh * 4);
  int size = 0;
  // The work buffer's size depends on regions, channels and interpolation, so the query has to use
  // the same ones as the resize it is meant for.
  ASSERT_EQ(ippiResizeGetBufSize({0, 0, sw, sh}, {0, 0, dw, dh}, 4, IPPI_INTER_LINEAR, &size), ippStsNoErr);
  Bytes buf(static_cast<size_t>(size));
  // The factors are destination over source, 120 / 80 and 60 / 40, both 1.5. They are computed in
  // double because integer division would give 1.
  ASSERT_EQ(ippiResizeSqrPixel_8u_C4R(src.data(), {sw, sh}, sw * 4, {0, 0, sw, sh}, ours.data(), dw * 4,
                                      {0, 0, dw, dh}, double(dw) / sw, double(dh) / sh, 0, 0, IPPI_INTER_LINEAR,
                                      buf.data()),
            ippStsNoErr);
  SwsPacked(AV_PIX_FMT_BGRA, src, sw * 4, sw, sh, AV_PIX_FMT_BGRA, theirs, dw * 4, dw, dh, SWS_BILINEAR,
            SWS_CS_ITU601);
  EXPECT_LE(MaxDiff(ours, theirs), 2);
}

TEST(ImagePrimitives, NearestNeighbourPicksTheSampleUnderEachCentre) {
  // Enlarging across and shrinking down, and halving both ways (a preview's
  // 2160 to 1080), three and four channels.
  Ipp8u buf[64];
  struct Case {
    int sw, sh, dw, dh, channels;
  };
  // The first two cases enlarge 7 columns to 17 while reducing 5 rows to 3, so the axes have
  // different factors and a mix-up between them would show.
  for (const Case& k : {Case{7, 5, 17, 3, 3}, Case{7, 5, 17, 3, 4}, Case{38, 22, 19, 11, 4}}) {
    std::mt19937 rng(1);
    Bytes src(static_cast<size_t>(k.sw) * k.sh * k.channels);
    for (auto& b : src) b = static_cast<Ipp8u>(rng());
    Bytes out(static_cast<size_t>(k.dw) * k.dh * k.channels);
    const double xf = double(k.dw) / k.sw, yf = double(k.dh) / k.sh;
    // Both forms have the same signature, so the conditional yields a single function pointer and
    // the call below serves both channel counts.
    const auto resize = k.channels == 3 ? ippiResizeSqrPixel_8u_C3R : ippiResizeSqrPixel_8u_C4R;
    ASSERT_EQ(resize(src.data(), {k.sw, k.sh}, k.sw * k.channels, {0, 0, k.sw, k.sh}, out.data(), k.dw * k.channels,
                     {0, 0, k.dw, k.dh}, xf, yf, 0, 0, IPPI_INTER_NN, buf),
              ippStsNoErr);
    for (int y = 0; y < k.dh; ++y)
      for (int x = 0; x < k.dw; ++x) {
        // The centre of the output pixel is mapped back and truncated. When halving, x = 0 gives
        // 0.5 / 0.5 = 1, so the second pixel of the pair is taken. For 7 to 17, x = 16 gives about
        // 6.79 and so column 6, the last one.
        int sx = static_cast<int>((x + 0.5) / xf), sy = static_cast<int>((y + 0.5) / yf);
        for (int c = 0; c < k.channels; ++c)
          ASSERT_EQ(out[(y * k.dw + x) * k.channels + c], src[(sy * k.sw + sx) * k.channels + c])
              << k.channels << " channels, " << x << "," << y;
      }
  }
  // AC4 leaves the destination's alpha; a destination region writes only there.
  Bytes src4 = SmoothBgra(8, 8), dst4(16 * 16 * 4, 33);
  // At factor 1 with a shift of 4, source (0, 0) lands on (4, 4) and (7, 7) on (11, 11). The
  // pixels at (0, 0) and (12, 12) lie outside the 8 by 8 region and must keep the 33 they were
  // filled with.
  ASSERT_EQ(ippiResizeSqrPixel_8u_AC4R(src4.data(), {8, 8}, 32, {0, 0, 8, 8}, dst4.data(), 64, {4, 4, 8, 8}, 1, 1, 4,
                                       4, IPPI_INTER_NN, buf),
            ippStsNoErr);
  EXPECT_EQ(dst4[0], 33);
  // The source alpha is 255, so 33 at a written pixel shows that its alpha was skipped.
  EXPECT_EQ(dst4[(4 * 16 + 4) * 4 + 3], 33);
  EXPECT_EQ(dst4[(4 * 16 + 4) * 4 + 1], src4[1]);
  EXPECT_EQ(dst4[(11 * 16 + 11) * 4 + 0], src4[(7 * 8 + 7) * 4]);
  EXPECT_EQ(dst4[(12 * 16 + 12) * 4], 33);
}

TEST(ImagePrimitives, Yuv422ResizeCopiesAtUnitFactorAndHalvesLumaAndChroma) {
  Bytes src = Packed422(32, 8, false, 9), out(32 * 8 * 2);
  // At factor 1 the samples fall on each other, so even linear interpolation has to return the
  // source byte for byte.
  ASSERT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {32, 8}, 64, {0, 0, 32, 8}, out.data(), 64, {32, 8}, 1, 1,
                                    IPPI_INTER_LINEAR),
            ippStsNoErr);
  EXPECT_EQ(out, src);
  Bytes half(16 * 4 * 2);
  ASSERT_EQ(ippiResizeYUV422_8u_C2R(src.data(), {32, 8}, 64, {0, 0, 32, 8}, half.data(), 32, {16, 4}, 0.5, 0.5,
                                    IPPI_INTER_NN),
            ippStsNoErr);
  for (int y = 0; y < 4; ++y) {
    // Halving takes the sample at (0 + 0.5) / 0.5 = 1, hence the odd lines and columns: output (0,
    // 0) shows luma (1, 1).
    for (int x = 0; x < 16; ++x) ASSERT_EQ(half[y * 32 + x * 2], src[(2 * y + 1) * 64 + (2 * x + 1) * 2]) << x;
    for (int k = 0; k < 8; ++k) {
      // Chroma is resized as its own half-width image: 8 output pairs from 16, with pair k taken
      // from pair 2k + 1. A pair is four bytes, with Cb at offset 1 and Cr at 3.
      ASSERT_EQ(half[y * 32 + k * 4 + 1], src[(2 * y + 1) * 64 + (2 * k + 1) * 4 + 1]) << "Cb " << k;
      ASSERT_EQ(half[y * 32 + k * 4 + 3], src[(2 * y + 1) * 64 + (2 * k + 1) * 4 + 3]) << "Cr " << k;
    }
  }
}

TEST(ImagePrimitives, ResizeErrorsAreReported) {
  Bytes img(16 * 16 * 4);
  Ipp8u buf[64];
  // Takes the arguments the cases vary and fixes the others. Each case below spoils one argument
  // of an otherwise valid call, so the status can be traced to that argument.
  auto call = [&](const Ipp8u* s, IppiSize sz, int step, IppiRect sr, IppiRect dr, double f, int in, Ipp8u* b) {
    return ippiResizeSqrPixel_8u_C4R(s, sz, step, sr, img.data(), 64, dr, f, f, 0, 0, in, b);
  };
  const IppiRect whole{0, 0, 16, 16};
  EXPECT_EQ(call(nullptr, {16, 16}, 64, whole, whole, 1, IPPI_INTER_NN, buf), ippStsNullPtrErr);
  EXPECT_EQ(call(img.data(), {16, 16}, 64, whole, whole, 1, IPPI_INTER_NN, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(call(img.data(), {0, 16}, 64, whole, whole, 1, IPPI_INTER_NN, buf), ippStsSizeErr);
  EXPECT_EQ(call(img.data(), {16, 16}, 0, whole, whole, 1, IPPI_INTER_NN, buf), ippStsStepErr);
  EXPECT_EQ(call(img.data(), {16, 16}, 64, whole, whole, 0, IPPI_INTER_NN, buf), ippStsResizeFactorErr);
  EXPECT_EQ(call(img.data(), {16, 16}, 64, whole, whole, 1, 3, buf), ippStsInterpolationErr);
  // The source region starts at 8 and is 16 wide, so it would reach 24 in an image of 16.
  EXPECT_EQ(call(img.data(), {16, 16}, 64, {8, 8, 16, 16}, whole, 1, IPPI_INTER_NN, buf), ippStsWrongIntersectROI);
  int size = 0;
  EXPECT_EQ(ippiResizeGetBufSize(whole, whole, 2, IPPI_INTER_NN, &size), ippStsChannelErr);
  EXPECT_EQ(ippiResizeGetBufSize(whole, whole, 4, IPPI_INTER_NN, nullptr), ippStsNullPtrErr);
  // A width of 15 leaves half a 4:2:2 pair at the end of the line, which has no chroma of its own.
  // The conversion from BGR below turns down an odd width for the same reason.
  EXPECT_EQ(ippiResizeYUV422_8u_C2R(img.data(), {16, 16}, 32, whole, img.data(), 32, {15, 16}, 1, 1, IPPI_INTER_NN),
            ippStsSizeErr);
  EXPECT_EQ(ippiBGRToYCbCr422_8u_C3C2R(img.data(), 48, img.data(), 32, {15, 2}), ippStsSizeErr);
}

TEST(ImagePrimitives, MirrorFlipsAboutEachAxisInAndOutOfPlace) {
  // An odd width has a middle column that stays put when columns are swapped, and an even height
  // has no middle row, so both situations are met.
  const int w = 3, h = 2;
  for (int ch : {3, 4}) {
    Bytes src(w * h * ch);
    // All bytes are distinct, at most 24 of them, so a misplaced pixel or swapped channel cannot
    // go unnoticed.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<Ipp8u>(i);
    for (IppiAxis axis : {ippAxsHorizontal, ippAxsVertical, ippAxsBoth}) {
      SCOPED_TRACE(testing::Message() << ch << " channels, axis " << axis);
      Bytes out(src.size()), inplace = src;
      IppStatus a = ch == 3 ? ippiMirror_8u_C3R(src.data(), w * ch, out.data(), w * ch, {w, h}, axis)
                            : ippiMirror_8u_C4R(src.data(), w * ch, out.data(), w * ch, {w, h}, axis);
      IppStatus b = ch == 3 ? ippiMirror_8u_C3IR(inplace.data(), w * ch, {w, h}, axis)
                            : ippiMirror_8u_C4IR(inplace.data(), w * ch, {w, h}, axis);
      ASSERT_EQ(a, ippStsNoErr);
      ASSERT_EQ(b, ippStsNoErr);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Mirroring about the horizontal axis swaps rows and about the vertical axis swaps
          // columns. Output (0, 0) of the 3 by 2 image comes from (0, 1), (2, 0) or, for both
          // axes, (2, 1).
          int sx = axis == ippAxsHorizontal ? x : w - 1 - x;
          int sy = axis == ippAxsVertical ? y : h - 1 - y;
          for (int c = 0; c < ch; ++c) ASSERT_EQ(out[(y * w + x) * ch + c], src[(sy * w + sx) * ch + c]);
        }
      // The out-of-place result has just been checked pixel by pixel, so it can serve as the
      // reference for the in-place one.
      EXPECT_EQ(inplace, out);
    }
    Bytes out(src.size());
    // The value 5 is none of the three axes and has to be answered with an error status.
    EXPECT_EQ(ippiMirror_8u_C3R(src.data(), w * 3, out.data(), w * 3, {w, h}, static_cast<IppiAxis>(5)),
              ippStsMirrorFlipErr);
  }
}

TEST(ImagePrimitives, WarpPerspectiveMapsSourcePointsToTheirDestination) {
  const int w = 8, h = 6;
  Bytes src(w * h * 3);
  // The product wraps at 256, but 7 is odd and there are just 144 bytes, so no two of them are
  // equal.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<Ipp8u>(i * 7);
  // A shift by (2, 1): destination (x, y) shows source (x - 2, y - 1); pixels
  // that map outside the source stay as they were.
  const double shift[3][3] = {{1, 0, 2}, {0, 1, 1}, {0, 0, 1}};
  // The shift is by whole pixels, so linear interpolation lands on the samples themselves and the
  // same expectation holds for both modes.
  for (int in : {IPPI_INTER_NN, IPPI_INTER_LINEAR}) {
    // The fill value 3 marks pixels the call did not write: row 0 and columns 0 and 1 after the
    // shift.
    Bytes out(src.size(), 3);
    ASSERT_EQ(ippiWarpPerspective_8u_C3R(src.data(), {w, h}, w * 3, {0, 0, w, h}, out.data(), w * 3, {0, 0, w, h},
                                         shift, in),
              ippStsNoErr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          int expect = (x >= 2 && y >= 1) ? src[((y - 1) * w + x - 2) * 3 + c] : 3;
          ASSERT_EQ(out[(y * w + x) * 3 + c], expect) << x << "," << y;
        }
  }
  Bytes src4(w * h * 4, 1), out4(w * h * 4);
  // A matrix of zeros has no inverse, so no source point can be found for a destination pixel.
  const double zero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(ippiWarpPerspective_8u_C4R(src4.data(), {w, h}, w * 4, {0, 0, w, h}, out4.data(), w * 4, {0, 0, w, h},
                                       zero, IPPI_INTER_NN),
            ippStsCoeffErr);
}

TEST(ImagePrimitives, TestImagesLeaveAlphaAndFollowTheirFormulas) {
  const int w = 33, h = 17;
  Bytes ramp(w * h * 4, 77);
  ASSERT_EQ(ippiImageRamp_8u_AC4R(ramp.data(), w * 4, {w, h}, 10.0f, 7.5f, ippAxsHorizontal), ippStsNoErr);
  for (int x = 0; x < w; ++x) {
    // The expected value is offset plus slope times column, limited to 255. Column 1 gives 17.5,
    // and the tolerance of half a code accepts both 17 and 18.
    double v = std::min(255.0, 10 + 7.5 * x);
    ASSERT_NEAR(ramp[(5 * w + x) * 4 + 1], v, 0.5);
    ASSERT_EQ(ramp[(5 * w + x) * 4 + 3], 77);
  }
  ASSERT_EQ(ippiImageRamp_8u_AC4R(ramp.data(), w * 4, {w, h}, 0.0f, 15.0f, ippAxsVertical), ippStsNoErr);
  // The last row is 16, and 16 * 15 = 240. The column has no influence on a vertical ramp.
  EXPECT_EQ(ramp[(16 * w + 3) * 4], 240);
  ASSERT_EQ(ippiImageRamp_8u_AC4R(ramp.data(), w * 4, {w, h}, 0.0f, 1.0f, ippAxsBoth), ippStsNoErr);
  // With both axes the value grows with the product of the coordinates: at column 4, row 3 it is 4
  // * 3 = 12, where a sum would give 7.
  EXPECT_EQ(ramp[(3 * w + 4) * 4 + 2], 12);

  Bytes jaehne(w * h * 4, 77);
  ASSERT_EQ(ippiImageJaehne_8u_AC4R(jaehne.data(), w * 4, {w, h}), ippStsNoErr);
  // Rings about the centre: symmetric, mid-grey at the centre, alpha kept.
  EXPECT_EQ(jaehne[(8 * w + 16) * 4], 128);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Compares a pixel with its reflection through the centre, so (0, 0) is paired with (32,
      // 16).
      ASSERT_EQ(jaehne[(y * w + x) * 4], jaehne[((h - 1 - y) * w + (w - 1 - x)) * 4]);
      ASSERT_EQ(jaehne[(y * w + x) * 4 + 3], 77);
    }
}

TEST(ImagePrimitives, QualityIndexIsOneForEqualImagesAndFallsWithNoise) {
  const int w = 32, h = 16;
  Bytes a = SmoothBgra(w, h), b = a;
  std::mt19937 rng(4);
  // Adds noise from -20 to 20. The sum is an int and is clamped before the cast; otherwise a dark
  // or bright sample could wrap to the opposite end.
  for (auto& v : b) v = static_cast<Ipp8u>(std::clamp(v + static_cast<int>(rng() % 41) - 20, 0, 255));
  // Three results, as the AC4 form gives an index for each colour channel and none for alpha.
  Ipp32f q[3] = {0, 0, 0};
  ASSERT_EQ(ippiQualityIndex_8u32f_AC4R(a.data(), w * 4, a.data(), w * 4, {w, h}, q), ippStsNoErr);
  for (float v : q) EXPECT_NEAR(v, 1.0f, 1e-5);
  ASSERT_EQ(ippiQualityIndex_8u32f_AC4R(a.data(), w * 4, b.data(), w * 4, {w, h}, q), ippStsNoErr);
  for (float v : q) EXPECT_LT(v, 0.999f);
  // One channel of a C3 image read as C1 over three times the width gives the
  // index of the samples taken together.
  Ipp32f one = 0;
  ASSERT_EQ(ippiQualityIndex_8u32f_C1R(a.data(), w, a.data(), w, {w, h}, &one), ippStsNoErr);
  EXPECT_NEAR(one, 1.0f, 1e-5);
  ASSERT_EQ(ippiQualityIndex_8u32f_C3R(a.data(), w * 3, b.data(), w * 3, {w, h}, q), ippStsNoErr);
  Bytes flat(w * h, 50);
  // A flat image has no variance, which the index divides by, so there is no value to report even
  // though the images are equal.
  EXPECT_EQ(ippiQualityIndex_8u32f_C1R(flat.data(), w, flat.data(), w, {w, h}, &one), ippStsBadArgErr);
}

TEST(ImagePrimitives, DemosaicRebuildsAFlatColourOnEveryGrid) {
  const int w = 6, h = 4;
  const int rgb[3] = {200, 90, 30};
  // Row g gives the colour at each place of the 2 by 2 cell, as an index into rgb. The rows have
  // to follow the numeric order of IppiBayerGrid, because g is cast to that type below.
  const int kColour[4][4] = {{2, 1, 1, 0}, {0, 1, 1, 2}, {1, 2, 0, 1}, {1, 0, 2, 1}};
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    Bytes mosaic(w * h);
    std::vector<Ipp16u> mosaic16(w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The cell index takes its high bit from the row's parity and its low bit from the
        // column's, so (1, 0) is 1 and (0, 1) is 2.
        int c = kColour[g][((y & 1) << 1) | (x & 1)];
        mosaic[y * w + x] = static_cast<Ipp8u>(rgb[c]);
        // The scale spreads the samples over the 16-bit range: 200 * 200 = 40000 still fits an
        // unsigned value but not a signed one.
        mosaic16[y * w + x] = static_cast<Ipp16u>(rgb[c] * 200);
      }
    Bytes out(w * h * 3);
    std::vector<Ipp16u> out16(w * h * 3);
    ASSERT_EQ(ippiCFAToRGB_8u_C1C3R(mosaic.data(), {0, 0, w, h}, {w, h}, w, out.data(), w * 3,
                                    static_cast<IppiBayerGrid>(g), 0),
              ippStsNoErr);
    // Steps are counted in bytes for 16-bit data too: 2 per mosaic sample and 6 per RGB pixel.
    ASSERT_EQ(ippiCFAToRGB_16u_C1C3R(mosaic16.data(), {0, 0, w, h}, {w, h}, w * 2, out16.data(), w * 6,
                                     static_cast<IppiBayerGrid>(g), 0),
              ippStsNoErr);
    for (int i = 0; i < w * h; ++i)
      for (int c = 0; c < 3; ++c) {
        // In a flat colour all samples of one channel are equal, so any average of neighbours must
        // return it exactly. The loop includes the border pixels, where some neighbours are
        // missing.
        ASSERT_EQ(out[i * 3 + c], rgb[c]) << i;
        ASSERT_EQ(out16[i * 3 + c], rgb[c] * 200) << i;
      }
  }
  Bytes tiny(1), out(3);
  // A single pixel is smaller than the 2 by 2 cell, so two of the three colours would have no
  // sample to come from.
  EXPECT_EQ(ippiCFAToRGB_8u_C1C3R(tiny.data(), {0, 0, 1, 1}, {1, 1}, 1, out.data(), 3, ippiBayerBGGR, 0),
            ippStsSizeErr);
}

TEST(ImagePrimitives, ManagedCopyCopiesTheRegionOnly) {
  Bytes src(10 * 3), dst(8 * 3, 0);
  // The values run from 1 to 30 and are never 0, so a 0 in the destination means that the byte was
  // not written.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<Ipp8u>(i + 1);
  // Source and destination have different steps, 10 and 8, and the region is narrower than both.
  // Columns 5 to 7 of the destination must therefore stay 0.
  ASSERT_EQ(ippiCopyManaged_8u_C1R(src.data(), 10, dst.data(), 8, {5, 3}, 0), ippStsNoErr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(dst[y * 8 + x], x < 5 ? src[y * 10 + x] : 0);
  EXPECT_EQ(ippiCopyManaged_8u_C1R(src.data(), 10, nullptr, 8, {5, 3}, 0), ippStsNullPtrErr);
}

}  // namespace
