// The scaler: equal-size placement, nearest-neighbour and primitive scaling,
// layouts it cannot scale, orientation, field lines and flips.
#include <gtest/gtest.h>

#include <unistd.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include "imagetestutil.h"
#include "streamsimagescale.h"
#include "tamsatestfiles.h"

using namespace imagetest;

namespace {

Bytes Peer(const Bytes& in, int w, int h, int dw, int dh, int flags) {
  Bytes out(size_t(4 * dw) * dh);
  SwsContext* ctx = sws_getContext(w, h, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, flags | SWS_BITEXACT, nullptr,
                                   nullptr, nullptr);
  if (!ctx) return {};
  const uint8_t* src[4] = {in.data()};
  int srcStride[4] = {4 * w};
  uint8_t* dst[4] = {out.data()};
  int dstStride[4] = {4 * dw};
  sws_scale(ctx, src, srcStride, 0, h, dst, dstStride);
  sws_freeContext(ctx);
  return out;
}

using tamsatest::TamsaInHome;

// A BGRA image whose pixel (x, y) is (x, y, x + y, 255) in bytes (mod 256).
Bytes Gradient(int w, int h) {
  Bytes b(size_t(4 * w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &b[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = 255;
    }
  return b;
}

uint32_t Pixel(const Bytes& b, int w, int x, int y) { return Word(b, (size_t(y) * w + x) * 4); }

struct Scaled {
  StreamsErr result;
  StreamsDataVideoImage out;
};

Scaled Scale(StreamsImageScale& scaler, const char* code, int sw, int sh, const Bytes& pixels, int dw, int dh,
             bool bottomUp = false) {
  StreamsDataVideoImage in;
  Fill(in, code, sw, sh, int(StreamsFourcc(Code(code)).QueryBufferSize(sw)), pixels);
  in.SetType(7, bottomUp ? 1 : 0);
  Scaled s;
  s.out.SetType(1, dw);
  s.out.SetType(2, dh);
  s.result = scaler.Do(in, s.out);
  return s;
}

}  // namespace

TEST(ImageScale, NearestNeighbourWithoutTamsaTakesEverySecondPixel) {
  StreamsImageScale scaler;
  EXPECT_EQ(scaler.Open(), 12u);
  const int w = 192, h = 108;
  Scaled s = Scale(scaler, "BGRA", w, h, Gradient(w, h), w / 2, h / 2);
  ASSERT_EQ(s.result, 0u);
  EXPECT_EQ(s.out.QueryInt64(4), static_cast<long long>(Code("BGRA")));
  const Bytes got = Contents(s.out);
  const Bytes in = Gradient(w, h);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) ASSERT_EQ(Pixel(got, w / 2, x, y), Pixel(in, w, 2 * x, 2 * y)) << x << "," << y;
}

TEST(ImageScale, TamsaInterpolatesAndLeavesNoBorder) {
  TamsaInHome tamsa;
  StreamsImageScale scaler;
  ASSERT_EQ(scaler.Open(), 0u);
  const int w = 1920, h = 1080;
  Scaled s = Scale(scaler, "BGRA", w, h, Gradient(w, h), w / 2, h / 2);
  ASSERT_EQ(s.result, 0u);
  const Bytes got = Contents(s.out);
  // Linear halving of a ramp lands between two source values, never on black.
  int between = 0;
  for (int x = 1; x < 100; ++x) {
    const int b = got[size_t(4) * (w / 2 * 10 + x)];
    EXPECT_NE(Pixel(got, w / 2, x, 10), 0xFF000000u);
    between += (b % 2 == 1);
  }
  EXPECT_GT(between, 0) << "values of odd source columns reached the target";
  // libswscale's bilinear halving agrees within a few values inside the frame.
  const Bytes peer = Peer(Gradient(w, h), w, h, w / 2, h / 2, SWS_BILINEAR);
  ASSERT_EQ(peer.size(), got.size());
  int worst = 0;
  for (int y = 2; y < 100; ++y)
    for (int x = 2; x < 100; ++x)
      for (int c = 0; c < 2; ++c) {  // blue and green ramp without wrapping
        size_t i = (size_t(y) * (w / 2) + x) * 4 + c;
        worst = std::max(worst, std::abs(int(got[i]) - int(peer[i])));
      }
  EXPECT_LE(worst, 3);
}

TEST(ImageScale, V210IsCopiedAtEqualSizeAndRefusedOtherwise) {
  for (bool library : {false, true}) {
    std::unique_ptr<TamsaInHome> tamsa(library ? new TamsaInHome : nullptr);
    StreamsImageScale scaler;
    scaler.Open();
    StreamsFourcc v210(Code("v210"));
    const int w = 1920, h = 1080;
    Bytes frame(size_t(v210.QueryBufferSize(w)) * h, 0x5A);
    Scaled bad = Scale(scaler, "v210", w, h, frame, 1280, 720);
    EXPECT_EQ(bad.result, 3u);
    // Painted studio black in v210: Y 64, Cb and Cr 512.
    const Bytes black = Contents(bad.out);
    EXPECT_EQ(Word(black, 0), 512u | 64u << 10 | 512u << 20);
    EXPECT_EQ(Word(black, black.size() - 16 * 8), Word(black, 0));
    Scaled same = Scale(scaler, "v210", w, h, frame, w, h);
    EXPECT_EQ(same.result, 0u);
    EXPECT_EQ(Contents(same.out), frame);
  }
}

TEST(ImageScale, EqualSizePlacementShiftsAndPaintsTheBorder) {
  StreamsImageScale scaler;
  scaler.Open();
  const int w = 400, h = 200;
  const Bytes in = Gradient(w, h);
  for (int dx : {100, -100}) {
    StreamsDataScale settings;
    settings.SetType(5, 1);
    settings.SetType(6, StreamsRect(dx, 50, w + dx, h + 50));
    ASSERT_EQ(scaler.Set(settings), 0u);
    Scaled s = Scale(scaler, "BGRA", w, h, in, w, h);
    ASSERT_EQ(s.result, 0u);
    const Bytes got = Contents(s.out);
    EXPECT_EQ(Pixel(got, w, 200, 10), 0xFF000000u) << "the uncovered top is black";
    if (dx > 0) {
      EXPECT_EQ(Pixel(got, w, 50, 100), 0xFF000000u) << "the uncovered left is black";
      EXPECT_EQ(Pixel(got, w, 150, 100), Pixel(in, w, 50, 50));
    } else {
      // The source's right-hand part from column 100.
      EXPECT_EQ(Pixel(got, w, 0, 100), Pixel(in, w, 100, 50));
      EXPECT_EQ(Pixel(got, w, 350, 100), 0xFF000000u);
    }
  }
}

TEST(ImageScale, OrientationFieldsAndFlips) {
  StreamsImageScale scaler;
  scaler.Open();
  const int w = 8, h = 6;
  const Bytes in = Gradient(w, h);
  // Keeping a target orientation other than the source's turns the image.
  StreamsDataScale keep(2, 1);
  scaler.Set(keep);
  StreamsDataVideoImage src, out;
  Fill(src, "BGRA", w, h, 4 * w, in);
  out.SetType(1, w), out.SetType(2, h), out.SetType(7, 1);
  ASSERT_EQ(scaler.Do(src, out), 0u);
  EXPECT_EQ(Pixel(Contents(out), w, 3, 0), Pixel(in, w, 3, h - 1));
  EXPECT_EQ(out.QueryInt64(7), 1);
  // Two interlaced images of other field orders whose tops have the same
  // parity: the target rectangle moves one line down.
  StreamsDataScale plain;
  scaler.Set(plain);
  src.SetType(7, 0), src.SetType(11, 1);
  StreamsDataScale keepFields(1, 1);
  scaler.Set(keepFields);
  StreamsDataVideoImage fields;
  fields.SetType(1, w), fields.SetType(2, h), fields.SetType(11, 2);
  ASSERT_EQ(scaler.Do(src, fields), 0u);
  const Bytes moved = Contents(fields);
  EXPECT_EQ(Pixel(moved, w, 2, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(moved, w, 2, 1), Pixel(in, w, 2, 0));
  // Flips: an empty image answers 18; a failed scale stays a failure.
  uint8_t px[4] = {};
  EXPECT_EQ(scaler.Flip(px, 4, 1, 0, Code("BGRA")), 18u);
  EXPECT_EQ(scaler.Flip(nullptr, 4, 1, 1, Code("BGRA")), 18u);
  StreamsFourcc v210(Code("v210"));
  Bytes frame(size_t(v210.QueryBufferSize(12)) * 4, 0);
  StreamsDataScale none;
  scaler.Set(none);
  Scaled turned = Scale(scaler, "v210", 12, 4, frame, 6, 2, true);
  EXPECT_EQ(turned.result, 3u);
  // Records of other kinds and empty sources.
  StreamsData other;
  EXPECT_EQ(scaler.Do(other, out), 3u);
  EXPECT_EQ(Scale(scaler, "BGRA", 0, 4, {}, 4, 4).result, 3u);
}
