// RGB kernels: channel reorders, DPX packing and unpacking, 16-bit and float
// narrowing. Expected bytes are worked out by hand from the layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sseutil.h"
#include "ssetestlines.h"

using ssetest::Floats;
using ssetest::Convert;
using ssetest::Words16;
using Bytes = std::vector<uint8_t>;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every row holds the same pixel, blue 0x10, green 0x20, red 0x30 and alpha 0x40, in its source
// order. The four values differ, so any swapped or repeated channel shows.
TEST(SseReorder, MovesEveryChannel) {
  struct Case {
    SSE_LineKernel kernel;
    Bytes in, out;
  } cases[] = {
      {SSE_BGRA8_To_ARGB8, {0x10, 0x20, 0x30, 0x40}, {0x40, 0x30, 0x20, 0x10}},
      {SSE_BGRA8_To_RGBA8, {0x10, 0x20, 0x30, 0x40}, {0x30, 0x20, 0x10, 0x40}},
      {SSE_ARGB8_To_RGBA8, {0x40, 0x30, 0x20, 0x10}, {0x30, 0x20, 0x10, 0x40}},
      {SSE_ARGB8_To_BGRA8, {0x40, 0x30, 0x20, 0x10}, {0x10, 0x20, 0x30, 0x40}},
      {SSE_RGBA8_To_ARGB8, {0x30, 0x20, 0x10, 0x40}, {0x40, 0x30, 0x20, 0x10}},
      {SSE_RGBA8_To_BGRA8, {0x30, 0x20, 0x10, 0x40}, {0x10, 0x20, 0x30, 0x40}},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.kernel, c.in, 1, 4), c.out);
}

// Each pair is a reorder and its inverse, so going there and back must give the first line again
// whatever its content. Width 0 takes part with empty buffers.
TEST(SseReorder, RoundTripsAndLeavesBytesPastTheLine) {
  const std::pair<SSE_LineKernel, SSE_LineKernel> pairs[] = {{SSE_BGRA8_To_ARGB8, SSE_ARGB8_To_BGRA8},
                                                             {SSE_BGRA8_To_RGBA8, SSE_RGBA8_To_BGRA8},
                                                             {SSE_ARGB8_To_RGBA8, SSE_RGBA8_To_ARGB8}};
  for (int32_t w : {0, 1, 2, 3, 7, 33}) {
    const Bytes line = ssetest::RandomBytes(size_t(w) * 4, uint32_t(w));
    for (auto [there, back] : pairs) {
      const Bytes mid = Convert(there, line, w, line.size());
      EXPECT_EQ(Convert(back, mid, w, line.size()), line);
      EXPECT_EQ(Convert(back, mid, w, line.size()), line);
    }
  }
  // One byte more than the line: it keeps its old value.
  Bytes out = Convert(SSE_BGRA8_To_RGBA8, ssetest::RandomBytes(28, 5), 7, 29);
  // Seven pixels fill bytes 0 to 27. Convert presets its output to 0xA5, so byte 28 shows whether
  // a vector store ran over the end.
  EXPECT_EQ(out[28], 0xA5);
}

// An eight-bit value becomes a ten-bit component by a shift of two, so 0x20 gives 128. Red sits at
// bit 22, green at bit 12 and blue at bit 2 of the word.
TEST(SseDpxPack, WordsFromEightBitRgb) {
  // blue 0x20, green 0x40, red 0x80: components 128, 256, 512.
  struct Case {
    // Both kernels of a row get the same pixel; the big-endian result is the little-endian word
    // with its bytes reversed.
    SSE_LineKernel le, be;
    Bytes px;
  } layouts[] = {{SSE_BGRA8_To_DPX_LE, SSE_BGRA8_To_DPX_BE, {0x20, 0x40, 0x80, 0x11}},
                 {SSE_ARGB8_To_DPX_LE, SSE_ARGB8_To_DPX_BE, {0x22, 0x80, 0x40, 0x20}},
                 {SSE_RGBA8_To_DPX_LE, SSE_RGBA8_To_DPX_BE, {0x80, 0x40, 0x20, 0x33}}};
  for (const Case& c : layouts) {
    // 512 << 22 is 0x80000000, 256 << 12 is 0x00100000 and 128 << 2 is 0x00000200. Together they
    // make 0x80100200, stored low byte first. The fourth channel differs from row to row and must
    // not show.
    EXPECT_EQ(Convert(c.le, c.px, 1, 4), (Bytes{0x00, 0x02, 0x10, 0x80}));
    EXPECT_EQ(Convert(c.be, c.px, 1, 4), (Bytes{0x80, 0x10, 0x02, 0x00}));
  }
  // Full white is 255 * 4 = 1020 and not 1023, so the word is 0xFF3FCFF0 and the low two bits of
  // each component stay 0.
  EXPECT_EQ(Convert(SSE_BGRA8_To_DPX_LE, {255, 255, 255, 0}, 1, 4), (Bytes{0xF0, 0xCF, 0x3F, 0xFF}));
  EXPECT_EQ(Convert(SSE_BGRA8_To_DPX_BE, {255, 255, 255, 9}, 1, 4), (Bytes{0xFF, 0x3F, 0xCF, 0xF0}));
  EXPECT_EQ(Convert(SSE_RGBA8_To_DPX_LE, {255, 0, 0, 0}, 1, 4), (Bytes{0x00, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(Convert(SSE_RGBA8_To_DPX_LE, {0, 255, 0, 0}, 1, 4), (Bytes{0x00, 0xC0, 0x3F, 0x00}));
  EXPECT_EQ(Convert(SSE_RGBA8_To_DPX_LE, {0, 0, 255, 0}, 1, 4), (Bytes{0xF0, 0x0F, 0x00, 0x00}));
  // Width 5: four through the vector step, one through the tail, nothing after.
  const Bytes five = Convert(SSE_BGRA8_To_DPX_LE, ssetest::RandomBytes(20, 3), 5, 21);
  EXPECT_EQ(five[20], 0xA5);
  // Byte 0 of each little-endian word holds the two padding bits below blue, which must be 0 in
  // the vector step and in the tail alike.
  for (size_t i = 0; i < 20; i += 4) EXPECT_EQ(five[i] & 3, 0);
}

// Unpacking keeps the top eight bits of each component and does not round: 1023 gives 255, 512
// gives 128 and 3 gives 0.
TEST(SseDpxUnpack, BgraFromDpxWords) {
  // red 1023, green 512, blue 3.
  EXPECT_EQ(Convert(SSE_DPX_BGRA8_LE, {0x0C, 0x00, 0xE0, 0xFF}, 1, 4), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
  EXPECT_EQ(Convert(SSE_DPX_BGRA8_BE, {0xFF, 0xE0, 0x00, 0x0C}, 1, 4), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
  // All three components are 1020 and the two padding bits are set. The padding must not reach any
  // channel, and 1020 >> 2 is again 255.
  EXPECT_EQ(Convert(SSE_DPX_BGRA8_LE, {0xF3, 0xCF, 0x3F, 0xFF}, 1, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  // Packing then unpacking keeps blue, green and red; alpha becomes 255.
  for (int32_t w : {1, 2, 3, 5, 64}) {
    Bytes bgra = ssetest::RandomBytes(size_t(w) * 4, uint32_t(w) + 40);
    const Bytes le = Convert(SSE_BGRA8_To_DPX_LE, bgra, w, bgra.size());
    const Bytes be = Convert(SSE_BGRA8_To_DPX_BE, bgra, w, bgra.size());
    // The packed lines were made from the random alpha, which DPX has no room for. Alpha is set to
    // 255 only now, to match what unpacking fills in.
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
    EXPECT_EQ(Convert(SSE_DPX_BGRA8_LE, le, w, bgra.size()), bgra);
    EXPECT_EQ(Convert(SSE_DPX_BGRA8_BE, be, w, bgra.size()), bgra);
  }
}

// Output pixel k is source pixel 2k, with no averaging of neighbours. The expected pixels are
// therefore copied straight from the BGRA line that was packed.
TEST(SseDpxUnpack, HalfResolutionTakesEvenPixels) {
  Bytes bgra = ssetest::RandomBytes(13 * 4, 77);
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
  const Bytes le = Convert(SSE_BGRA8_To_DPX_LE, bgra, 13, bgra.size());
  const Bytes be = Convert(SSE_BGRA8_To_DPX_BE, bgra, 13, bgra.size());
  for (int32_t w : {1, 7, 8, 12, 13}) {
    // An odd width rounds up, since its last pixel has an even index: width 7 gives pixels 0, 2, 4
    // and 6.
    const size_t outPixels = size_t(w + 1) / 2;
    Bytes expect;
    for (size_t k = 0; k < outPixels; ++k) expect.insert(expect.end(), &bgra[8 * k], &bgra[8 * k + 4]);
    expect.push_back(0xA5);  // the byte after the line
    // The source is cut to exactly w words, so a kernel that reads beyond its line leaves the
    // buffer and does not quietly find more pixels.
    const Bytes src(le.begin(), le.begin() + 4 * w), srcBe(be.begin(), be.begin() + 4 * w);
    EXPECT_EQ(Convert(SSE_DPX_LE_To_BGRA8_HalfRes, src, w, 4 * outPixels + 1), expect) << w;
    EXPECT_EQ(Convert(SSE_DPX_BE_To_BGRA8_HalfRes, srcBe, w, 4 * outPixels + 1), expect) << w;
  }
}

// The low byte is dropped without rounding, so 0x12FF gives 0x12 and not 0x13. The source has no
// alpha and the output gets 0xFF.
TEST(SseRgb48, HighBytesToBgra) {
  const Bytes px = Words16({0x12FF, 0x3400, 0x56AB});  // red, green, blue
  EXPECT_EQ(Convert(SSE_RGB48_LE_To_BGRA8, px, 1, 4), (Bytes{0x56, 0x34, 0x12, 0xFF}));
}

// Full scale is 0x7FFF, so a word becomes ten bits by a shift of five: 0x4000 gives 512, 0x0020
// gives 1 and 0x001F gives 0. Words from 0x8000 up are limited to 1023; read as signed numbers
// they would be negative and could end up as 0.
TEST(SseDeepRgb, SixteenBitToDpx) {
  struct Case {
    uint16_t word;
    uint32_t code;
  } cases[] = {{0x7FFF, 1023}, {0x8000, 1023}, {0xFFFF, 1023}, {0x4000, 512}, {0x0020, 1}, {0x001F, 0}};
  for (const Case& c : cases) {
    // B64A: blue, green, red, alpha. Red carries the value.
    const Bytes out = Convert(SSE_B64A_To_DPX_LE, Words16({0, 0, c.word, 0x1234}), 1, 4);
    // The whole word is compared while green and blue are 0, so an alpha of 0x1234 leaking into
    // any component would show.
    EXPECT_EQ(ssetest::Word32(out, 0), c.code << 22) << c.word;
    const Bytes outA = Convert(SSE_A64B_To_DPX_LE, Words16({0x1234, 0, 0, c.word}), 1, 4);
    // A64B runs alpha, red, green, blue, so the same last position that holds alpha in B64A holds
    // blue here, at bit 2.
    EXPECT_EQ(ssetest::Word32(outA, 0), c.code << 2) << c.word;  // blue
  }
  EXPECT_EQ(Convert(SSE_B64A_To_DPX_LE, Words16({0, 0, 0x7FFF, 0}), 1, 4), (Bytes{0x00, 0x00, 0xC0, 0xFF}));
  EXPECT_EQ(Convert(SSE_B64A_To_DPX_BE, Words16({0, 0, 0x7FFF, 0}), 1, 4), (Bytes{0xFF, 0xC0, 0x00, 0x00}));
  EXPECT_EQ(Convert(SSE_A64B_To_DPX_BE, Words16({0, 0x7FFF, 0, 0}), 1, 4), (Bytes{0xFF, 0xC0, 0x00, 0x00}));
}

// Eight-bit output is a shift of seven with the same limit: 0x7F80 gives 255, while 0x7F7F, one
// less, gives 254.
TEST(SseDeepRgb, SixteenBitToEightBit) {
  struct Case {
    uint16_t word;
    uint8_t code;
  } cases[] = {{0x7F80, 255}, {0xFFFF, 255}, {0x7F7F, 254}, {0x4000, 128}, {0x0080, 1}, {0x007F, 0}};
  for (const Case& c : cases) {
    // All four words are equal, so alpha is shown to be scaled and limited just as the colours
    // are.
    const Bytes out = Convert(SSE_B64A_To_BGRA8, Words16({c.word, c.word, c.word, c.word}), 1, 4);
    EXPECT_EQ(out, Bytes(4, c.code)) << c.word;
  }
  // blue 0x1000, green 0x2000, red 0x3000, alpha 0x7FFF.
  const Bytes b64a = Words16({0x1000, 0x2000, 0x3000, 0x7FFF});
  // The same pixel with its words in reverse order, so both source formats share the expected
  // bytes below.
  const Bytes a64b = Words16({0x7FFF, 0x3000, 0x2000, 0x1000});
  // 0x1000 >> 7 is 0x20, 0x2000 gives 0x40, 0x3000 gives 0x60 and 0x7FFF gives 0xFF.
  const Bytes argb = {0xFF, 0x60, 0x40, 0x20}, rgba = {0x60, 0x40, 0x20, 0xFF}, bgra = {0x20, 0x40, 0x60, 0xFF};
  EXPECT_EQ(Convert(SSE_B64A_To_ARGB8, b64a, 1, 4), argb);
  EXPECT_EQ(Convert(SSE_B64A_To_RGBA8, b64a, 1, 4), rgba);
  EXPECT_EQ(Convert(SSE_B64A_To_BGRA8, b64a, 1, 4), bgra);
  EXPECT_EQ(Convert(SSE_A64B_To_ARGB8, a64b, 1, 4), argb);
  EXPECT_EQ(Convert(SSE_A64B_To_RGBA8, a64b, 1, 4), rgba);
  EXPECT_EQ(Convert(SSE_A64B_To_BGRA8, a64b, 1, 4), bgra);
}

// The third pixel is full scale and the second is black, so a tail that converts the wrong pixel
// is caught. Each output has one byte more than the line to guard its end.
TEST(SseDeepRgb, OddWidthsConvertTheLastPixel) {
  const Bytes three = Words16({0x1000, 0x2000, 0x3000, 0x7FFF, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF});
  const Bytes out = Convert(SSE_B64A_To_BGRA8, three, 3, 13);
  EXPECT_EQ(Bytes(out.begin() + 8, out.end()), (Bytes{255, 255, 255, 255, 0xA5}));
  const Bytes dpx = Convert(SSE_B64A_To_DPX_BE, three, 3, 13);
  // Three components of 1023 make 0xFFFFFFFC; the two padding bits stay 0.
  EXPECT_EQ(Bytes(dpx.begin() + 8, dpx.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFC, 0xA5}));
  EXPECT_EQ(Convert(SSE_A64B_To_RGBA8, Bytes(), 0, 4), Bytes(4, 0xA5));
}

// Floats are limited to 0..1, scaled by 1023 or 255 and truncated: 0.5 gives 511 from 511.5, and
// 0.25 gives 63 from 63.75. NaN must come out as 0. SSE min and max return their second operand
// when either is NaN, so swapping operands in such a limit can change that result.
TEST(SseDeepRgb, FloatNarrowing) {
  struct Case {
    float v;
    uint32_t ten, eight;
  } cases[] = {{1.0f, 1023, 255}, {0.5f, 511, 127}, {0.25f, 255, 63}, {0.0f, 0, 0},  {-0.3f, 0, 0},
               {kNaN, 0, 0},      {2.0f, 1023, 255}, {kInf, 1023, 255}, {-kInf, 0, 0}};
  for (const Case& c : cases) {
    // BGRF: blue, green, red, alpha; FRGB: alpha, red, green, blue.
    const Bytes bgrf = Floats({c.v, c.v, c.v, 0.7f}), frgb = Floats({0.7f, c.v, c.v, c.v});
    const uint32_t word = (c.ten << 22) | (c.ten << 12) | (c.ten << 2);
    EXPECT_EQ(ssetest::Word32(Convert(SSE_BGRF_To_DPX_LE, bgrf, 1, 4), 0), word) << c.v;
    EXPECT_EQ(ssetest::Word32(Convert(SSE_FRGB_To_DPX_LE, frgb, 1, 4), 0), word) << c.v;
    // The big-endian word is read back as a little-endian number, hence the byte swap on the
    // expected value.
    EXPECT_EQ(ssetest::Word32(Convert(SSE_FRGB_To_DPX_BE, frgb, 1, 4), 0), __builtin_bswap32(word)) << c.v;
    const uint8_t e = uint8_t(c.eight);
    EXPECT_EQ(Convert(SSE_BGRF_To_BGRA8, bgrf, 1, 4), (Bytes{e, e, e, 178})) << c.v;  // 0.7 * 255 = 178.5
    EXPECT_EQ(Convert(SSE_FRGB_To_ARGB8, frgb, 1, 4), (Bytes{178, e, e, e})) << c.v;
  }
  // Distinct channels land in the named order.
  const Bytes bgrf = Floats({0.25f, 0.5f, 1.0f, 0.0f});
  // Blue 0.25 gives 63, green 0.5 gives 127, red 1.0 gives 255 and alpha 0. The equal channels in
  // the loop above could not show a wrong order.
  EXPECT_EQ(Convert(SSE_BGRF_To_RGBA8, bgrf, 1, 4), (Bytes{255, 127, 63, 0}));
  EXPECT_EQ(Convert(SSE_BGRF_To_ARGB8, bgrf, 1, 4), (Bytes{0, 255, 127, 63}));
  const Bytes frgb = Floats({0.0f, 1.0f, 0.5f, 0.25f});
  EXPECT_EQ(Convert(SSE_FRGB_To_RGBA8, frgb, 1, 4), (Bytes{255, 127, 63, 0}));
  EXPECT_EQ(Convert(SSE_FRGB_To_BGRA8, frgb, 1, 4), (Bytes{63, 127, 255, 0}));
  EXPECT_EQ(ssetest::Word32(Convert(SSE_BGRF_To_DPX_BE, bgrf, 1, 4), 0), __builtin_bswap32((1023u << 22) | (511u << 12) | (255u << 2)));
  // Width 0 writes nothing.
  EXPECT_EQ(Convert(SSE_BGRF_To_DPX_LE, Bytes(), 0, 4), Bytes(4, 0xA5));
}

}  // namespace
