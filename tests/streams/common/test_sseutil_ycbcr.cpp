// YCbCr kernels: RGB to CbYCrY8 and v210, their decoders, CbYCrY8 to v210
// and the DPX YCbCr decoders. Expected codes come from the Rec. 601 and
// Rec. 709 matrices worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "sseutil.h"
#include "ssetestlines.h"

using Bytes = std::vector<uint8_t>;
using ssetest::Convert;

namespace {

class SseYCbCr : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(SSE_Initialize()); }
};

Bytes Bgra(std::initializer_list<std::array<uint8_t, 3>> rgb) {
  Bytes b;
  for (const auto& p : rgb) b.insert(b.end(), {p[2], p[1], p[0], 0x99});
  return b;
}

// v210 components of a converted line.
std::vector<uint16_t> V210(SSE_LineKernel k, const Bytes& src, int32_t w) {
  return ssetest::UnpackV210(Convert(k, src, w, SSE_Packed422_10_LineBytes(w)));
}

TEST_F(SseYCbCr, RgbToCbYCrY8Colours) {
  struct Case {
    std::array<uint8_t, 3> p0, p1;
    Bytes rec601, rec709;
  } cases[] = {
      {{255, 255, 255}, {255, 255, 255}, {128, 235, 128, 235}, {128, 235, 128, 235}},
      {{0, 0, 0}, {0, 0, 0}, {128, 16, 128, 16}, {128, 16, 128, 16}},
      {{255, 0, 0}, {255, 0, 0}, {90, 81, 240, 81}, {102, 63, 240, 63}},
      {{0, 0, 255}, {0, 0, 255}, {240, 41, 110, 41}, {240, 32, 118, 32}},
      {{0, 255, 0}, {0, 255, 0}, {54, 145, 34, 145}, {42, 173, 26, 173}},
      {{128, 128, 128}, {128, 128, 128}, {128, 126, 128, 126}, {128, 126, 128, 126}},
      // The pair carries the first pixel's chroma and each pixel's luma.
      {{255, 0, 0}, {0, 0, 255}, {90, 81, 240, 41}, {102, 63, 240, 32}},
      {{0, 0, 255}, {255, 0, 0}, {240, 41, 110, 81}, {240, 32, 118, 63}},
  };
  for (const Case& c : cases) {
    const Bytes bgra = Bgra({c.p0, c.p1});
    const Bytes rgba = {c.p0[0], c.p0[1], c.p0[2], 1, c.p1[0], c.p1[1], c.p1[2], 2};
    const Bytes argb = {3, c.p0[0], c.p0[1], c.p0[2], 4, c.p1[0], c.p1[1], c.p1[2]};
    EXPECT_EQ(Convert(SSE_BGRA8_To_CbYCrY8_601, bgra, 2, 4), c.rec601);
    EXPECT_EQ(Convert(SSE_RGBA8_To_CbYCrY8_601, rgba, 2, 4), c.rec601);
    EXPECT_EQ(Convert(SSE_ARGB8_To_CbYCrY8_601, argb, 2, 4), c.rec601);
    EXPECT_EQ(Convert(SSE_BGRA8_To_CbYCrY8_709, bgra, 2, 4), c.rec709);
    EXPECT_EQ(Convert(SSE_RGBA8_To_CbYCrY8_709, rgba, 2, 4), c.rec709);
    EXPECT_EQ(Convert(SSE_ARGB8_To_CbYCrY8_709, argb, 2, 4), c.rec709);
    // Deep sources reach the same 8-bit codes.
    std::vector<uint16_t> b64a;
    for (const auto& p : {c.p0, c.p1})
      b64a.insert(b64a.end(), {uint16_t(p[2] << 7), uint16_t(p[1] << 7), uint16_t(p[0] << 7), 0xFFFF});
    EXPECT_EQ(Convert(SSE_B64A_To_CbYCrY8_601, ssetest::Words16(b64a), 2, 4), c.rec601);
    std::vector<float> frgb;
    for (const auto& p : {c.p0, c.p1}) frgb.insert(frgb.end(), {0.0f, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
    EXPECT_EQ(Convert(SSE_FRGB_To_CbYCrY8_709, ssetest::Floats(frgb), 2, 4), c.rec709);
    const Bytes rgb48 = {0, c.p0[0], 0, c.p0[1], 0, c.p0[2], 0, c.p1[0], 0, c.p1[1], 0, c.p1[2]};
    EXPECT_EQ(Convert(SSE_RGB48_LE_To_CbYCrY8709, rgb48, 2, 4), c.rec709);
    const uint32_t d0 = (uint32_t(c.p0[0]) << 24) | (uint32_t(c.p0[1]) << 14) | (uint32_t(c.p0[2]) << 4);
    const uint32_t d1 = (uint32_t(c.p1[0]) << 24) | (uint32_t(c.p1[1]) << 14) | (uint32_t(c.p1[2]) << 4);
    EXPECT_EQ(Convert(SSE_DPX_LE_To_CbYCrY8_601, ssetest::Words32({d0, d1}), 2, 4), c.rec601);
    EXPECT_EQ(Convert(SSE_DPX_BE_To_CbYCrY8_709,
                      ssetest::Words32({__builtin_bswap32(d0), __builtin_bswap32(d1)}), 2, 4),
              c.rec709);
  }
}

TEST_F(SseYCbCr, RgbToCbYCrY8Limits) {
  // Out-of-range floats act as 0 and 1; 16-bit words at and above 32767 as 255.
  const Bytes f = ssetest::Floats({-3.0f, 7.0f, 1.5f, 0, 2.0f, 1.0f, -1.0f, 0});
  const Bytes g = ssetest::Floats({0.0f, 1.0f, 1.0f, 0, 1.0f, 1.0f, 0.0f, 0});
  EXPECT_EQ(Convert(SSE_BGRF_To_CbYCrY8_601, f, 2, 4), Convert(SSE_BGRF_To_CbYCrY8_601, g, 2, 4));
  EXPECT_EQ(Convert(SSE_A64B_To_CbYCrY8_601, ssetest::Words16({0, 0xFFFF, 0x8000, 0x7FFF, 0, 0x7FFF, 0x7FFF, 0x7FFF}), 2, 4),
            (Bytes{128, 235, 128, 235}));
  // Width 7: three pairs; the seventh pixel is not read and nothing follows.
  const Bytes out = Convert(SSE_BGRA8_To_CbYCrY8_709, ssetest::RandomBytes(28, 2), 7, 14);
  EXPECT_EQ(Bytes(out.begin() + 12, out.end()), Bytes(2, 0xA5));
  EXPECT_EQ(Convert(SSE_BGRA8_To_CbYCrY8_709, Bytes(4, 0), 1, 2), Bytes(2, 0xA5));
}

TEST_F(SseYCbCr, CbYCrY8Decoders) {
  EXPECT_EQ(Convert(SSE_CbYCrY8_601_To_BGRA8, {128, 16, 128, 16}, 2, 8), (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
  EXPECT_EQ(Convert(SSE_CbYCrY8_709_To_BGRA8, {128, 235, 128, 235}, 2, 8), Bytes(8, 255));
  EXPECT_EQ(Convert(SSE_CbYCrY8_601_To_BGRA8, {128, 0, 128, 235}, 2, 8), (Bytes{0, 0, 0, 255, 255, 255, 255, 255}));
  // Rec. 601 red (Cb 90, Y 81, Cr 240) back to nearly pure red; Rec. 709 red
  // (102, 63, 240) through its own tables likewise.
  const Bytes red601 = Convert(SSE_CbYCrY8_601_To_BGRA8, {90, 81, 240, 81}, 2, 8);
  const Bytes red709 = Convert(SSE_CbYCrY8_709_To_BGRA8, {102, 63, 240, 63}, 2, 8);
  for (const Bytes& px : {red601, red709}) {
    EXPECT_LE(px[0], 2);
    EXPECT_LE(px[1], 2);
    EXPECT_GE(px[2], 253);
    EXPECT_EQ(px[3], 255);
  }
  // The same codes mean different colours in the two standards.
  EXPECT_NE(Convert(SSE_CbYCrY8_601_To_BGRA8, {90, 81, 240, 81}, 2, 8),
            Convert(SSE_CbYCrY8_709_To_BGRA8, {90, 81, 240, 81}, 2, 8));
  const Bytes line = ssetest::RandomBytes(40, 6);
  const Bytes bgra = Convert(SSE_CbYCrY8_601_To_BGRA8, line, 20, 80);
  const Bytes rgba = Convert(SSE_CbYCrY8_601_To_RGBA8, line, 20, 80);
  for (size_t i = 0; i < 80; i += 4) {
    EXPECT_EQ(bgra[i], rgba[i + 2]);
    EXPECT_EQ(bgra[i + 1], rgba[i + 1]);
    EXPECT_EQ(bgra[i + 2], rgba[i]);
    EXPECT_EQ(bgra[i + 3], 255);
  }
  // The parameterised routine with a decoder's parameters gives its bytes.
  Bytes viaT(80, 0xA5);
  SSE_422_8_To_444_T(viaT.data(), line.data(), 20, SSE_Get_AdderTables_CbYCrY8_RGB8_601, SSE_Get_Off_CbYCrY,
                     SSE_Put_Val_BGRA, 4, 4);
  EXPECT_EQ(viaT, bgra);
  Bytes one(4, 0xA5);
  SSE_422_8_To_444_T(one.data(), line.data(), 1, SSE_Get_AdderTables_CbYCrY8_RGB8_709, SSE_Get_Off_CbYCrY,
                     SSE_Put_Val_BGRA, 4, 4);
  EXPECT_EQ(one, Bytes(4, 0xA5));
}

TEST_F(SseYCbCr, CbYCrY8OddPixelsTakeTheMeanChroma) {
  // Cb 100 then 101 around pixel 1: floored mean 100 gives pixel 1 the same
  // colour as pixel 0 (Y equal). Width 5: pixel 3 keeps group 1's chroma.
  const Bytes line = {100, 120, 100, 120, 101, 120, 101, 120, 7, 7};
  const Bytes out = Convert(SSE_CbYCrY8_601_To_BGRA8, line, 5, 17);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(out.begin() + 4, out.begin() + 8));
  EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 12), Bytes(out.begin() + 12, out.begin() + 16));
  EXPECT_NE(Bytes(out.begin(), out.begin() + 4), Bytes(out.begin() + 8, out.begin() + 12));
  EXPECT_EQ(out[16], 0xA5);
  EXPECT_EQ(Convert(SSE_CbYCrY8_709_To_BGRA8, Bytes(2, 0), 1, 4), Bytes(4, 0xA5));
}

TEST_F(SseYCbCr, CbYCrY8ToV210) {
  const Bytes black = {128, 16, 128, 16, 128, 16, 128, 16, 128, 16, 128, 16};
  const Bytes words = Convert(SSE_CbYCrY8_To_v210, black, 6, 16);
  EXPECT_EQ(ssetest::Word32(words, 0), 0x20010200u);
  EXPECT_EQ(ssetest::Word32(words, 1), 0x4080040u);
  EXPECT_EQ(ssetest::Word32(words, 2), 0x20010200u);
  EXPECT_EQ(ssetest::Word32(words, 3), 0x4080040u);
  EXPECT_EQ(ssetest::UnpackV210(Convert(SSE_CbYCrY8_To_v210, Bytes(12, 255), 6, 16)), std::vector<uint16_t>(12, 1020));
  // Each component times four, the remainder packed as far as the line goes.
  for (int32_t w : {2, 4, 5, 8, 1280, 1282}) {
    const Bytes line = ssetest::RandomBytes(size_t(2 * w), uint32_t(w));
    const std::vector<uint16_t> c = V210(SSE_CbYCrY8_To_v210, line, w);
    ASSERT_GE(c.size(), line.size());
    for (size_t k = 0; k < line.size(); ++k) EXPECT_EQ(c[k], line[k] * 4) << w << " " << k;
    for (size_t k = line.size(); k < c.size(); ++k) EXPECT_EQ(c[k], 0) << w << " " << k;
  }
  EXPECT_EQ(SSE_Packed422_10_LineBytes(1280), 3416u);
  EXPECT_EQ(SSE_Packed422_10_LineBytes(1920), 5120u);
  // A lone last pixel has no pair: width 7 writes one group only.
  const Bytes seven = Convert(SSE_CbYCrY8_To_v210, ssetest::RandomBytes(14, 3), 7, 20);
  EXPECT_EQ(Bytes(seven.begin() + 16, seven.end()), Bytes(4, 0xA5));
}

TEST_F(SseYCbCr, RgbToV210Colours) {
  struct Case {
    std::array<uint8_t, 3> p0, p1;
    int stdNo;
    uint16_t y0, y1, cb, cr;
  } cases[] = {
      {{255, 255, 255}, {255, 255, 255}, 601, 940, 940, 512, 512},
      {{255, 255, 255}, {255, 255, 255}, 709, 940, 940, 512, 512},
      {{0, 0, 0}, {0, 0, 0}, 709, 64, 64, 512, 512},
      {{255, 0, 0}, {255, 0, 0}, 601, 326, 326, 361, 960},
      {{255, 0, 0}, {255, 0, 0}, 709, 250, 250, 409, 960},
      {{255, 0, 0}, {0, 0, 255}, 601, 326, 164, 361, 960},
      {{0, 0, 255}, {255, 0, 0}, 601, 164, 326, 960, 439},
  };
  for (const Case& c : cases) {
    Bytes bgra;
    for (int k = 0; k < 3; ++k) {
      const Bytes pair = Bgra({c.p0, c.p1});
      bgra.insert(bgra.end(), pair.begin(), pair.end());
    }
    const std::vector<uint16_t> expect = {c.cb, c.y0, c.cr, c.y1, c.cb, c.y0, c.cr, c.y1, c.cb, c.y0, c.cr, c.y1};
    EXPECT_EQ(V210(c.stdNo == 601 ? SSE_BGRA8_To_v210_601 : SSE_BGRA8_To_v210_709, bgra, 6), expect);
    Bytes argb;
    for (size_t i = 0; i < bgra.size(); i += 4) argb.insert(argb.end(), {7, bgra[i + 2], bgra[i + 1], bgra[i]});
    EXPECT_EQ(V210(c.stdNo == 601 ? SSE_ARGB8_To_v210_601 : SSE_ARGB8_To_v210_709, argb, 6), expect);
  }
  // Deep whites at and above full scale give the same Y 940.
  const std::vector<uint16_t> white = {512, 940, 512, 940, 512, 940, 512, 940, 512, 940, 512, 940};
  EXPECT_EQ(V210(SSE_B64A_To_v210_709, ssetest::Words16(std::vector<uint16_t>(24, 0xFFFF)), 6), white);
  EXPECT_EQ(V210(SSE_BGRF_To_v210_601, ssetest::Floats(std::vector<float>(24, 1.5f)), 6), white);
  // Ten-bit sources keep their precision; out-of-range RGB48 codes act as 1023.
  const Bytes rgb48 = ssetest::Words16(std::vector<uint16_t>(18, 0xFFFF));
  const std::vector<uint16_t> tenBitWhite = V210(SSE_RGB48_LE_To_v210_709, rgb48, 6);
  EXPECT_EQ(tenBitWhite, white);  // 1023 gives 942.6, limited to 940
  const uint32_t grey = (600u << 22) | (600u << 12) | (600u << 2);
  const std::vector<uint16_t> g = V210(SSE_DPX_LE_To_v210_709, ssetest::Words32(std::vector<uint32_t>(6, grey)), 6);
  EXPECT_EQ(g[1], 579);  // 64 + 600 * 219 / 255 = 579.3
  EXPECT_EQ(g[0], 512);
}

TEST_F(SseYCbCr, RgbToV210WritesTheWholeLine) {
  // Every pixel of the line is written, at widths with and without a
  // partial last group, and nothing after the line's last word.
  for (int32_t w : {1, 2, 3, 4, 5, 6, 1280, 2046, 2048, 4096}) {
    Bytes bgra;
    for (int32_t i = 0; i < w; ++i) bgra.insert(bgra.end(), {255, 255, 255, 0});  // white
    const size_t bytes = SSE_Packed422_10_LineBytes(w);
    const Bytes out = Convert(SSE_BGRA8_To_v210_709, bgra, w, bytes + 4);
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xA5)) << w;
    const std::vector<uint16_t> c = ssetest::UnpackV210(Bytes(out.begin(), out.end() - 4));
    for (int32_t p = 0; p < w; ++p) EXPECT_EQ(c[2 * p + 1], 940) << w << " pixel " << p;
    for (int32_t q = 0; 2 * q < w; ++q) EXPECT_EQ(c[4 * q], 512) << w << " pair " << q;
    // Fields past the line come from zero pixels: Y 64, chroma 512.
    for (size_t k = size_t(2 * w); k < c.size(); ++k) EXPECT_EQ(c[k], (k & 1) ? 64 : 512) << w;
  }
  EXPECT_EQ(Convert(SSE_BGRA8_To_v210_601, Bytes(), 0, 4), Bytes(4, 0xA5));
}

TEST_F(SseYCbCr, V210Decoders) {
  // White, black and 709 red at every pixel of a group.
  auto group = [](uint16_t y, uint16_t cb, uint16_t cr) {
    return ssetest::PackV210({cb, y, cr, y, cb, y, cr, y, cb, y, cr, y});
  };
  EXPECT_EQ(Convert(SSE_v210_709_To_BGRA8, group(940, 512, 512), 6, 24), Bytes(24, 255));
  EXPECT_EQ(Convert(SSE_v210_601_To_BGRA8, group(940, 512, 512), 6, 24), Bytes(24, 255));
  const Bytes black = Convert(SSE_v210_601_To_RGBA8, group(64, 512, 512), 6, 24);
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(black[i], i % 4 == 3 ? 255 : 0);
  // Standard-definition colour: Rec. 601 red (326, 361, 960) is red.
  const Bytes red = Convert(SSE_v210_601_To_ARGB8, group(326, 361, 960), 6, 24);
  for (size_t i = 0; i < 24; i += 4) {
    EXPECT_EQ(red[i], 255);
    EXPECT_GE(red[i + 1], 253);
    EXPECT_LE(red[i + 2], 2);
    EXPECT_LE(red[i + 3], 2);
  }
  const Bytes red709 = Convert(SSE_v210_709_To_RGBA8, group(250, 409, 960), 6, 24);
  EXPECT_GE(red709[0], 253);
  EXPECT_LE(red709[1], 2);
  // Bits 30-31 do not count.
  Bytes marked = group(500, 300, 700);
  for (size_t i = 3; i < marked.size(); i += 4) marked[i] |= 0xC0;
  EXPECT_EQ(Convert(SSE_v210_709_To_BGRA8, marked, 6, 24), Convert(SSE_v210_709_To_BGRA8, group(500, 300, 700), 6, 24));
  // The three byte orders hold the same values.
  const Bytes line = ssetest::RandomBytes(SSE_Packed422_10_LineBytes(60), 4);
  const Bytes b = Convert(SSE_v210_709_To_BGRA8, line, 60, 240), r = Convert(SSE_v210_709_To_RGBA8, line, 60, 240),
              a = Convert(SSE_v210_709_To_ARGB8, line, 60, 240);
  for (size_t i = 0; i < 240; i += 4) {
    EXPECT_EQ((Bytes{b[i], b[i + 1], b[i + 2], b[i + 3]}), (Bytes{r[i + 2], r[i + 1], r[i], r[i + 3]}));
    EXPECT_EQ((Bytes{b[i], b[i + 1], b[i + 2], b[i + 3]}), (Bytes{a[i + 3], a[i + 2], a[i + 1], a[i]}));
    EXPECT_EQ(b[i + 3], 255);
  }
}

TEST_F(SseYCbCr, V210OddPixelsTakeTheMeanChroma) {
  // Cb codes 801 and 800 around pixel 1 give it 800 (the mean floored), the
  // same as pixel 2's own. The line's last pixel keeps its own chroma.
  const uint16_t y = 200;
  const Bytes line = ssetest::PackV210({801, y, 512, y, 800, y, 512, y, 64, y, 512, y, 64, y, 512, y});
  const Bytes out = Convert(SSE_v210_709_To_BGRA8, line, 8, 33);
  auto px = [&](int i) { return Bytes(out.begin() + 4 * i, out.begin() + 4 * i + 4); };
  EXPECT_EQ(px(1), px(2));
  EXPECT_NE(px(0), px(1));
  EXPECT_EQ(px(3), Convert(SSE_v210_709_To_BGRA8, ssetest::PackV210({(800 + 64) / 2, y, 512, y}), 1, 4));
  EXPECT_EQ(px(7), px(6));
  EXPECT_EQ(out[32], 0xA5);
  // Width 6: pixel 5 is the line's last and keeps Cb2, Cr2.
  const Bytes six = Convert(SSE_v210_709_To_BGRA8,
                            ssetest::PackV210({64, y, 512, y, 64, y, 512, y, 960, y, 900, y}), 6, 24);
  EXPECT_EQ(Bytes(six.begin() + 16, six.begin() + 20), Bytes(six.begin() + 20, six.end()));
}

TEST_F(SseYCbCr, V210ToDpx) {
  // White and black in 10-bit RGB, big-endian and little-endian words.
  const Bytes white = ssetest::PackV210({512, 940, 512, 940});
  const uint32_t w = (1023u << 22) | (1023u << 12) | (1023u << 2);
  EXPECT_EQ(ssetest::Word32(Convert(SSE_v210_709_To_DPX_LE, white, 2, 8), 1), w);
  EXPECT_EQ(ssetest::Word32(Convert(SSE_v210_709_To_DPX_BE, white, 2, 8), 0), __builtin_bswap32(w));
  EXPECT_EQ(ssetest::Word32(Convert(SSE_v210_709_To_DPX_LE, ssetest::PackV210({512, 64, 512, 64}), 2, 8), 0), 0u);
}

TEST_F(SseYCbCr, DpxYCbCrDecoders) {
  // The same components as DPX words (fields at bits 31-22, 21-12, 11-2)
  // and as v210 decode alike; the pad bits and the byte order do not count.
  const Bytes v210 = ssetest::RandomBytes(SSE_Packed422_10_LineBytes(1920), 21);
  const std::vector<uint16_t> comps = ssetest::UnpackV210(v210);
  std::vector<uint32_t> le((comps.size() + 2) / 3, 0), be;
  for (size_t k = 0; k < comps.size(); ++k) le[k / 3] |= uint32_t(comps[k]) << (22 - 10 * (k % 3));
  for (uint32_t& x : le) {
    x |= x & 3 ? 0 : 2;  // pad bits
    be.push_back(__builtin_bswap32(x));
  }
  const Bytes all = ssetest::Words32(le), allBe = ssetest::Words32(be);
  auto prefix = [](const Bytes& b, int32_t w) { return Bytes(b.begin(), b.begin() + SSE_Packed422_10_LineBytes(w)); };
  for (int32_t w : {6, 1280, 1920}) {
    const Bytes full = Convert(SSE_v210_709_To_BGRA8, prefix(v210, w), w, 4 * size_t(w));
    EXPECT_EQ(Convert(SSE_DPX_LE_CbYCrY10_709_To_BGRA8, prefix(all, w), w, 4 * size_t(w)), full) << w;
    EXPECT_EQ(Convert(SSE_DPX_BE_CbYCrY10_709_To_BGRA8, prefix(allBe, w), w, 4 * size_t(w)), full) << w;
  }
  // Half resolution: pixel k is full-resolution pixel 2k.
  for (int32_t hw : {1, 5, 1280, 1920}) {
    const size_t n = size_t(hw + 1) / 2;
    const Bytes line = prefix(all, hw);
    const Bytes fullLine = Convert(SSE_DPX_LE_CbYCrY10_709_To_BGRA8, line, hw, 4 * size_t(hw));
    const Bytes half = Convert(SSE_DPX_LE_CbYCrY10_709_To_BGRA8_HalfRes, line, hw, 4 * n);
    for (size_t k = 0; k < n; ++k)
      EXPECT_EQ(Bytes(half.begin() + 4 * k, half.begin() + 4 * k + 4),
                Bytes(fullLine.begin() + 8 * k, fullLine.begin() + 8 * k + 4))
          << hw << " " << k;
  }
}

}  // namespace
