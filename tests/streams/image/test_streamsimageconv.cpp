// The pixel-format converter: its colour tables, its choice of routine, the
// routines' values on the pixels whose results are known, its failures, and
// its colours beside libswscale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <random>
#include <string>

extern "C" {
#include <libswscale/swscale.h>
}

#include "imagetestutil.h"
#include "streamsimage.h"
#include "tamsatestfiles.h"

using namespace imagetest;

namespace {

using tamsatest::TamsaInHome;

// Converts one frame through Do; the destination is returned.
struct Converted {
  StreamsErr result;
  StreamsDataVideoImage out;
};

Converted Convert(StreamsImageConv& conv, const char* from, const char* to, int width, int height, const Bytes& pixels,
            int srcRowBytes = -1) {
  StreamsDataVideoImage in;
  StreamsFourcc f(Code(from));
  Fill(in, from, width, height, srcRowBytes >= 0 ? srcRowBytes : int(f.QueryBufferSize(width)), pixels);
  Converted r;
  r.out.SetType(4, static_cast<long long>(Code(to)));
  r.result = conv.Do(in, r.out);
  return r;
}

class Converter : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(conv.Open(), 12u) << "no Tamsa where the binder looks"; }
  StreamsImageConv conv;
};

TEST(ImageConvTables, LevelsTablesMapTheRangeEnds) {
  StreamsImageConvBuildTables();
  EXPECT_EQ(g_FullToSMPTE8Luma[0], 16);
  EXPECT_EQ(g_FullToSMPTE8Luma[255], 235);
  EXPECT_EQ(g_FullToSMPTE8Chroma[0], 16);
  EXPECT_EQ(g_FullToSMPTE8Chroma[128], 128);
  EXPECT_EQ(g_FullToSMPTE8Chroma[255], 240);
  EXPECT_EQ(g_SMPTEToFull8Luma[16], 0);
  EXPECT_EQ(g_SMPTEToFull8Luma[235], 255);
  EXPECT_EQ(g_FullToSMPTE10Luma[0], 64u);
  EXPECT_EQ(g_FullToSMPTE10Luma[1023], 940u);
  EXPECT_EQ(g_SMPTEToFull10Luma[64], 0u);
  // Two's-complement chroma: neutral 0 is studio 128.
  EXPECT_EQ(uint8_t(g_FullSignedToSMPTE8Chroma[0]), 128);
  EXPECT_EQ(g_SMPTEToFullSigned8Chroma[128], 0);
}

TEST_F(Converter, BgraToStudio422ByHeight) {
  // White, and pure red beside it (pairs take their chroma from the first pixel).
  const Bytes white = {255, 255, 255, 0, 255, 255, 255, 0};
  const Bytes red = {0, 0, 255, 0, 0, 0, 255, 0};
  struct Case {
    const Bytes* pixel;
    int height;
    Bytes expected;  // Cb Y0 Cr Y1
  } cases[] = {
      {&white, 576, {129, 233, 129, 233}},
      {&white, 577, {129, 233, 129, 233}},
      {&red, 576, {91, 81, 240, 81}},
      {&red, 577, {103, 62, 240, 62}},
  };
  for (const Case& c : cases) {
    Converted r = Convert(conv, "BGRA", "2vuy", 2, c.height, Repeat(*c.pixel, c.height));
    ASSERT_EQ(r.result, 0u);
    Bytes got = Contents(r.out);
    for (int y : {0, c.height - 1})
      EXPECT_EQ(Bytes(got.begin() + 4 * y, got.begin() + 4 * y + 4), c.expected) << "height " << c.height;
  }
}

TEST_F(Converter, KnownPixelsOfEachFamily) {
  struct Case {
    const char *from, *to;
    int width;
    Bytes in, expected;
  } cases[] = {
      // Studio black in 4:2:2 is black BGRA.
      {"2vuy", "BGRA", 2, {128, 16, 128, 16}, {0, 0, 0, 255, 0, 0, 0, 255}},
      // UYVY is 2vuy under another name.
      {"UYVY", "BGRA", 2, {128, 16, 128, 16}, {0, 0, 0, 255, 0, 0, 0, 255}},
      // yuv2 chroma is two's complement: 0 neutral, 0x80 the lowest, 0x7F the highest.
      {"yuv2", "2vuy", 2, {0, 0x00, 255, 0x80}, {128, 16, 16, 235}},
      {"yuv2", "2vuy", 2, {0, 0x7F, 0, 0x7F}, {240, 16, 240, 16}},
      // DPX big to little endian reverses every word; little to little copies.
      {"R10k", "r10k", 1, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"r10k", "r10g", 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
      // BGRA to 16-bit words scaled by 255, in B G R A order.
      {"BGRA", "B64A", 1, {10, 20, 30, 40}, {0xF6, 0x09, 0xEC, 0x13, 0xE2, 0x1D, 0xD8, 0x27}},
      // A 16-bit word with bit 15 set is full scale.
      {"B64A", "BGRA", 1, {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80}, {255, 255, 255, 255}},
      {"BGRA", "TEXT", 2, {255, 255, 255, 255, 0, 0, 0, 255}, {'#', ' '}},
      {"BGRA", "BGRA", 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
      // ARGB to BGRA reverses each pixel; 24BG gains an opaque alpha.
      {"ARGB", "BGRA", 1, {40, 30, 20, 10}, {10, 20, 30, 40}},
      {"24BG", "BGRA", 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
      // 2vuy and YUY2 differ in byte order only.
      {"2vuy", "YUY2", 2, {1, 2, 3, 4}, {2, 1, 4, 3}},
  };
  for (const Case& c : cases) {
    Bytes in = c.in;
    Converted r = Convert(conv, c.from, c.to, c.width, 1, in, int(c.in.size()));
    ASSERT_EQ(r.result, 0u) << c.from << " to " << c.to;
    Bytes got = Contents(r.out);
    got.resize(c.expected.size());
    EXPECT_EQ(got, c.expected) << c.from << " to " << c.to;
  }
}

TEST_F(Converter, FloatAndSixteenBitComponentsAreLimited) {
  auto floats = [](std::initializer_list<float> v) {
    Bytes b(v.size() * 4);
    std::memcpy(b.data(), std::data(v), b.size());
    return b;
  };
  // B G R A: 1.5 is limited to 1, -0.2 and NaN to 0.
  Bytes in = floats({1.5f, -0.2f, 1.5f, 1.0f});
  Converted dpx = Convert(conv, "BGRF", "r10k", 1, 1, in, 16);
  ASSERT_EQ(dpx.result, 0u);
  EXPECT_EQ(Word(Contents(dpx.out), 0), 1023u << 22 | 0u << 12 | 1023u << 2);
  Converted bgra = Convert(conv, "BGRF", "BGRA", 1, 1, floats({1.5f, -0.2f, NAN, 1.0f}), 16);
  ASSERT_EQ(bgra.result, 0u);
  EXPECT_EQ(Contents(bgra.out), (Bytes{255, 0, 0, 255}));
  Converted b64 = Convert(conv, "B64A", "r10k", 1, 1, {0, 0x80, 0, 0, 0xFF, 0x7F, 0, 0}, 8);
  ASSERT_EQ(b64.result, 0u);
  EXPECT_EQ(Word(Contents(b64.out), 0), 1023u << 22 | 0u << 12 | 1023u << 2);
}

TEST_F(Converter, V210KeepsEveryPixelOfAWidthThatIsNoMultipleOfSix) {
  // 1280 = 213 groups of six and a tail of two.
  const int w = 1280;
  StreamsFourcc v210(Code("v210"));
  Bytes in(v210.QueryBufferSize(w), 0);
  for (int x = 0; x < w; x += 2) {
    // Every pair gets Cb = Y0 = Cr = Y1 = its index mod 256, in 10 bits.
    const uint32_t s = uint32_t((x / 2) % 256) << 2;
    const int group = x / 6, inGroup = x % 6;
    uint32_t* g = reinterpret_cast<uint32_t*>(in.data() + 16 * group);
    const int samples[3][4][2] = {{{0, 0}, {0, 1}, {0, 2}, {1, 0}},
                                  {{1, 1}, {1, 2}, {2, 0}, {2, 1}},
                                  {{2, 2}, {3, 0}, {3, 1}, {3, 2}}};
    for (auto& at : samples[inGroup / 2]) g[at[0]] |= s << (10 * at[1]);
  }
  Converted r = Convert(conv, "v210", "2vuy", w, 1, in);
  ASSERT_EQ(r.result, 0u);
  Bytes got = Contents(r.out);
  for (int x = 0; x < w; x += 2)
    ASSERT_EQ(Bytes(got.begin() + 2 * x, got.begin() + 2 * x + 4), Bytes(4, uint8_t((x / 2) % 256))) << x;
  // Back to v210: the destination rows are those of 1296 pixels, the height kept.
  Converted back = Convert(conv, "2vuy", "v210", w, 3, Repeat(Bytes(got.begin(), got.begin() + 2 * w), 3));
  ASSERT_EQ(back.result, 0u);
  EXPECT_EQ(back.out.QueryInt64(5), 3456);
  EXPECT_EQ(back.out.QueryInt64(2), 3);
  // 213 whole groups and the two words that hold the last two pixels.
  const Bytes packed = Contents(back.out);
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 16 * 213 + 8), Bytes(in.begin(), in.begin() + 16 * 213 + 8));
}

TEST_F(Converter, RawGoesThroughTheFirstIntermediateThatLinksBoth) {
  ConvFrameRoutine frame;
  ConvSwapRoutine swap;
  int order[4], type = 0;
  StreamsFourcc raw(Code("C10s")), yuv(Code("2vuy"));
  EXPECT_FALSE(FindConversion(yuv, raw, frame, swap, order, type));
  // 10-bit samples, all at 1020: one grey quad per pixel.
  const int w = 16, h = 2;
  StreamsFourcc f(Code("C10s"));
  Bytes in(size_t(f.QueryBufferSize(w)) * h, 0);
  for (size_t i = 0; i + 5 <= in.size(); i += 5) {
    const uint8_t g[5] = {0xFF, 0x3F, 0xCF, 0xF3, 0xFC};
    std::memcpy(&in[i], g, 5);
  }
  Converted r = Convert(conv, "C10s", "2vuy", w, h, in);
  ASSERT_EQ(r.result, 0u);
  Bytes got = Contents(r.out);
  EXPECT_EQ(got[1], 233);  // white BGRA in studio luma
  EXPECT_EQ(got[0], 129);
}

TEST_F(Converter, FailuresLeaveTheDestinationAlone) {
  StreamsFourcc bgra(Code("BGRA"));
  const int w = 4, h = 2, row = int(bgra.QueryBufferSize(w));
  // One byte short of the rows: 4, nothing touched.
  StreamsDataVideoImage in, out;
  Fill(in, "BGRA", w, h, row, Bytes(size_t(row) * h - 1, 7));
  Fill(out, "2vuy", 1, 1, 4, Bytes(4, 0xAA));
  EXPECT_EQ(conv.Do(in, out), 4u);
  EXPECT_EQ(Contents(out), Bytes(4, 0xAA));
  EXPECT_EQ(out.QueryInt64(1), 1);
  // A pair with no conversion at all: 3, pixels not written.
  Converted none = Convert(conv, "BGRA", "C10s", w, h, Bytes(size_t(row) * h, 7));
  EXPECT_EQ(none.result, 3u);
  // Planar 4:2:0 needs Tamsa: without it the conversion fails, both ways.
  EXPECT_EQ(Convert(conv, "2vuy", "YV12", w, h, Bytes(size_t(2 * w) * h, 128)).result, 12u);
  EXPECT_EQ(Convert(conv, "YV12", "BGRA", w, h, Bytes(size_t(w) * h * 3 / 2, 128), w).result, 12u);
  // Records that are not images.
  StreamsData other;
  EXPECT_EQ(conv.Do(other, out), 3u);
  // Null pointers.
  EXPECT_EQ(conv.Convert(nullptr, 4, bgra, out.QueryPointer(8), 4, bgra, 1, 1), 4u);
}

TEST(ImageConvTamsa, PrimitivesServeWhenTamsaIsThere) {
  TamsaInHome tamsa;
  StreamsImageConv conv;
  ASSERT_EQ(conv.Open(), 0u);
  ASSERT_NE(conv.QueryBinder(), nullptr);
  // Black stays black through the primitive too.
  Converted black = Convert(conv, "2vuy", "BGRA", 2, 1, {128, 16, 128, 16});
  ASSERT_EQ(black.result, 0u);
  EXPECT_EQ(Contents(black.out), (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
  // Planar 4:2:0 there and back keeps a flat grey.
  const int w = 8, h = 4;
  Bytes grey = Repeat({128, 100, 128, 100}, w / 2 * h);
  Converted planar = Convert(conv, "2vuy", "YV12", w, h, grey);
  ASSERT_EQ(planar.result, 0u);
  Bytes yv12 = Contents(planar.out);
  yv12.resize(size_t(w) * h * 3 / 2);
  Converted back = Convert(conv, "YV12", "2vuy", w, h, yv12, w);
  ASSERT_EQ(back.result, 0u);
  EXPECT_EQ(Contents(back.out), grey);
  conv.Close();
  EXPECT_EQ(conv.QueryBinder(), nullptr);
}

// libswscale's packed conversion of one frame: point sampling, Rec. 601,
// RGB full range and YCbCr studio range.
Bytes Swscale(const Bytes& in, AVPixelFormat from, AVPixelFormat to, int w, int h, int inStride, int outStride) {
  Bytes out(size_t(outStride) * h);
  SwsContext* ctx =
      sws_getContext(w, h, from, w, h, to, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (!ctx) return {};
  const int* coefs = sws_getCoefficients(SWS_CS_ITU601);
  const bool inRgb = from == AV_PIX_FMT_BGRA;
  sws_setColorspaceDetails(ctx, coefs, inRgb ? 1 : 0, coefs, inRgb ? 0 : 1, 0, 1 << 16, 1 << 16);
  const uint8_t* src[4] = {in.data()};
  int srcStride[4] = {inStride};
  uint8_t* dst[4] = {out.data()};
  int dstStride[4] = {outStride};
  sws_scale(ctx, src, srcStride, 0, h, dst, dstStride);
  sws_freeContext(ctx);
  return out;
}

int MaxDifference(const Bytes& a, const Bytes& b, int stride, int unit, bool skipAlpha) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (skipAlpha && (i % stride) % unit == 3) continue;
    worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  }
  return worst;
}

TEST_F(Converter, ColoursAgreeWithLibswscale) {
  const int w = 64, h = 32;
  std::mt19937 rng(7);
  // Pairs of equal pixels, so that both sides see the same chroma.
  Bytes bgra(size_t(4 * w) * h);
  for (size_t i = 0; i < bgra.size(); i += 8)
    for (int k = 0; k < 4; ++k) bgra[i + k] = bgra[i + 4 + k] = uint8_t(rng());
  Converted toYuv = Convert(conv, "BGRA", "2vuy", w, h, bgra);
  ASSERT_EQ(toYuv.result, 0u);
  Bytes peerYuv = Swscale(bgra, AV_PIX_FMT_BGRA, AV_PIX_FMT_UYVY422, w, h, 4 * w, 2 * w);
  ASSERT_FALSE(peerYuv.empty());
  // The tables truncate each product where libswscale rounds the sum (white
  // is 233 here and 235 there).
  EXPECT_LE(MaxDifference(Contents(toYuv.out), peerYuv, 2 * w, 4, false), 3);

  Bytes yuv(size_t(2 * w) * h);
  for (size_t i = 0; i < yuv.size(); i += 2) {
    yuv[i] = uint8_t(16 + rng() % 225);     // chroma 16..240
    yuv[i + 1] = uint8_t(16 + rng() % 220);  // luma 16..235
  }
  Converted toRgb = Convert(conv, "2vuy", "BGRA", w, h, yuv);
  ASSERT_EQ(toRgb.result, 0u);
  Bytes peerRgb = Swscale(yuv, AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGRA, w, h, 2 * w, 4 * w);
  // Three-decimal coefficients and truncation: within two code values.
  EXPECT_LE(MaxDifference(Contents(toRgb.out), peerRgb, 4 * w, 4, true), 2);
}

}  // namespace
