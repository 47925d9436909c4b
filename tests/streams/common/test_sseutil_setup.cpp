// Set-up and colour tables, frame drivers, the block copy, per-pixel access,
// scalers and the conversion catalogue's choice of kernel.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "sseutil.h"
#include "ssetestlines.h"
#include "streamsfourcc.h"

using Bytes = std::vector<uint8_t>;
using ssetest::Convert;

namespace {

// Compares the four lanes from the lowest up. Table names list the lanes from the highest down, so
// a cby0crx row is checked as unused, Cr, Y, Cb and an rgba row as alpha, blue, green, red. A
// tolerance of 0 asks for equal values.
void ExpectRow(const SSE_Float4& row, float a, float b, float c, float d, float tol = 1e-4f) {
  EXPECT_NEAR(row.v[0], a, tol);
  EXPECT_NEAR(row.v[1], b, tol);
  EXPECT_NEAR(row.v[2], c, tol);
  EXPECT_NEAR(row.v[3], d, tol);
}

class SseSetup : public ::testing::Test {
protected:
  // The tests of this fixture read the global tables, so set-up has to succeed before any of them
  // runs.
  void SetUp() override { ASSERT_TRUE(SSE_Initialize()); }
};

// The table is copied first and compared byte by byte after four more set-ups have run at once, so
// a repeated set-up may not change even the last bit of a value.
TEST_F(SseSetup, RepeatedAndConcurrentSetUpKeepsTheTables) {
  const std::vector<SSE_Float4> before(y_0_1023_To_rgba8_601_Table, y_0_1023_To_rgba8_601_Table + 1024);
  std::vector<std::thread> threads;
  bool results[4] = {};
  // i is captured by value because the loop goes on changing it while the threads start. Each
  // thread writes its own element of results, so no lock is needed.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { results[i] = SSE_Initialize_WithMaxcores(8); });
  for (auto& t : threads) t.join();
  for (bool r : results) EXPECT_TRUE(r);
  EXPECT_EQ(std::memcmp(before.data(), y_0_1023_To_rgba8_601_Table, before.size() * sizeof(SSE_Float4)), 0);
  // The count stays 1 although the calls above passed 8.
  EXPECT_EQ(SSE_QueryCoreCount(), 1);
}

// A table row holds what one channel's code adds to Cb, Y and Cr. For red 255 in Rec. 601, Y is
// 0.299 * 219 = 65.48 and Cb is -0.299 / 1.772 * 224 = -37.80.
TEST_F(SseSetup, EncoderTablesHoldTheMatrixTerms) {
  ExpectRow(r_0_255_To_cby0crx_601_Table[255], 0, 112.0f, 65.48f, -37.80f, 0.01f);
  ExpectRow(r_0_255_To_xxxy1_601_Table[255], 65.48f, 0, 0, 0, 0.01f);
  // Code 0 adds nothing, so the offsets 16 and 128 are not part of these rows.
  for (const SSE_Float4* t : {r_0_255_To_cby0crx_709_Table, b_0_1023_To_xxxy1_709_Table}) ExpectRow(t[0], 0, 0, 0, 0);
  // White: Y term 219, colour terms near 0, in 8-bit and 10-bit units.
  struct Set {
    const SSE_Float4 *r, *g, *b;
    // White in the ten-bit sets is 1020, which is 255 * 4, and not the last index 1023. Y is then
    // 219 * 4 = 876.
    int top;
    float scale;
  } sets[] = {{r_0_255_To_cby0crx_601_Table, g_0_255_To_cby0crx_601_Table, b_0_255_To_cby0crx_601_Table, 255, 1},
              {r_0_255_To_cby0crx_709_Table, g_0_255_To_cby0crx_709_Table, b_0_255_To_cby0crx_709_Table, 255, 1},
              {r_0_1023_To_cby0crx_601_Table, g_0_1023_To_cby0crx_601_Table, b_0_1023_To_cby0crx_601_Table, 1020, 4},
              {r_0_1023_To_cby0crx_709_Table, g_0_1023_To_cby0crx_709_Table, b_0_1023_To_cby0crx_709_Table, 1020, 4}};
  for (const Set& s : sets) {
    for (int l = 1; l < 4; ++l) {
      const float sum = s.r[s.top].v[l] + s.g[s.top].v[l] + s.b[s.top].v[l];
      // Lane 2 is Y. The three colour rows of white must cancel in both chroma lanes, or greys
      // would take on a tint. The tolerance grows with the scale.
      EXPECT_NEAR(sum, l == 2 ? 219.0f * s.scale : 0.0f, 0.01f * s.scale);
    }
  }
  // 709 red: Y 0.2126 * 219, Cb -0.2126 / 1.8556 * 224, Cr 112.
  ExpectRow(r_0_255_To_cby0crx_709_Table[255], 0, 112.0f, 46.5594f, -25.6640f, 0.01f);
}

// The offsets are built into the rows: Y 16 and chroma 128 give 0, and Y 235 gives 255. Adding the
// Y, Cb and Cr rows therefore gives the colour with no constant to subtract. Lane 0 is 0 in every
// row checked here, so alpha has to come from elsewhere.
TEST_F(SseSetup, EightBitDecoderTablesPerStandard) {
  ExpectRow(y_0_255_To_rgba8_601_Table[16], 0, 0, 0, 0);
  ExpectRow(y_0_255_To_rgba8_601_Table[235], 0, 255, 255, 255);
  ExpectRow(y_0_255_To_rgba8_709_Table[235], 0, 255, 255, 255);
  ExpectRow(cb_0_255_To_rgba8_601_Table[128], 0, 0, 0, 0);
  ExpectRow(cr_0_255_To_rgba8_709_Table[128], 0, 0, 0, 0);
  // Rec. 601 terms per chroma step: blue 2.0172319, green -0.3917623 (Cb)
  // and -0.8129676 (Cr), red 1.5960267.
  ExpectRow(cb_0_255_To_rgba8_601_Table[129], 0, 2.0172319f, -0.3917623f, 0, 1e-6f);
  ExpectRow(cr_0_255_To_rgba8_601_Table[129], 0, 0, -0.8129676f, 1.5960267f, 1e-6f);
  // Rec. 709 (Kr 0.2126, Kb 0.0722), scaled by 255/224: blue 2(1-Kb),
  // green -2Kb(1-Kb)/Kg and -2Kr(1-Kr)/Kg, red 2(1-Kr).
  ExpectRow(cb_0_255_To_rgba8_709_Table[129], 0, 2.1124017f, -0.2132486f, 0, 1e-6f);
  ExpectRow(cr_0_255_To_rgba8_709_Table[129], 0, 0, -0.5329093f, 1.7927411f, 1e-6f);
  // The eight-bit chroma rows run on in a straight line below the nominal range, so code 0 holds
  // the full -128 steps. The ten-bit chroma tables stop at 64 and 960.
  ExpectRow(cb_0_255_To_rgba8_709_Table[0], 0, -128 * 2.1124017f, 128 * 0.2132486f, 0, 1e-3f);
}

TEST_F(SseSetup, TenBitDecoderTablesPerStandard) {
  struct Std {
    const SSE_Float4 *y, *cb, *cr;
    float blue, greenCb, greenCr, red;
  } stds[] = {{y_0_1023_To_rgba8_601_Table, cb_0_1023_To_rgba8_601_Table, cr_0_1023_To_rgba8_601_Table, 2.0172319f,
               -0.3917623f, -0.8129676f, 1.5960267f},
              {y_0_1023_To_rgba8_709_Table, cb_0_1023_To_rgba8_709_Table, cr_0_1023_To_rgba8_709_Table, 2.1124017f,
               -0.2132486f, -0.5329093f, 1.7927411f}};
  for (const Std& s : stds) {
    // Codes below nominal black 64 are held at exactly 0, so they cannot pull a sum below black.
    for (int v = 0; v <= 64; ++v) ExpectRow(s.y[v], 0, 0, 0, 0, 0);
    // Nominal white is exactly 255, so truncating decoders give 255.
    for (int v = 940; v < 1024; ++v) {
      EXPECT_EQ(s.y[v].v[1], 255.0f);
      EXPECT_EQ(s.y[v].v[3], 255.0f);
    }
    // Neutral chroma must be exactly 0. Even a tiny negative term would turn a white of 255 into
    // 254 after truncation.
    ExpectRow(s.cb[512], 0, 0, 0, 0, 0);
    ExpectRow(s.cr[512], 0, 0, 0, 0, 0);
    // Four 10-bit codes are one 8-bit step.
    ExpectRow(s.cb[516], 0, s.blue, s.greenCb, 0, 1e-5f);
    ExpectRow(s.cr[516], 0, 0, s.greenCr, s.red, 1e-5f);
    // Rows are compared as 16 raw bytes, four floats. Codes from 960 up repeat row 960, and the
    // next line checks that codes below 64 repeat row 64.
    for (int v = 960; v < 1024; ++v) EXPECT_EQ(std::memcmp(&s.cb[v], &s.cb[960], 16), 0);
    for (int v = 0; v < 64; ++v) EXPECT_EQ(std::memcmp(&s.cr[v], &s.cr[64], 16), 0);
  }
  // Ten-bit output: white 1023, one 10-bit chroma step per code.
  EXPECT_EQ(y_0_1023_To_rgba10_709_Table[940].v[2], 1023.0f);
  // A ten-bit code is a quarter of an eight-bit step, and the output scale grows by 1023 / 255.
  // The factor is thus 1023 / 1020, and blue moves by about 2.1186 per code.
  ExpectRow(cb_0_1023_To_rgba10_709_Table[513], 0, 2.1124017f * 1023 / 1020, -0.2132486f * 1023 / 1020, 0, 1e-5f);
}

TEST(SseFrame, DriversWalkTheLines) {
  // The recorder is passed as a plain function pointer, so its lambda may not capture anything.
  // Static vectors can be used without a capture, but they outlive the test and must be cleared
  // first.
  static std::vector<std::pair<const uint8_t*, const uint8_t*>> calls;
  static std::vector<int32_t> widths;
  calls.clear();
  widths.clear();
  auto record = [](void* d, const void* s, int32_t w) {
    calls.push_back({static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(s)});
    widths.push_back(w);
  };
  uint8_t dst[64], src[64];
  // A height of 0 or less returns 0 and never calls the kernel.
  EXPECT_EQ(SSE_Frame(record, dst, 8, src, 4, 7, 0), 0);
  EXPECT_EQ(SSE_Frame(record, dst, 8, src, 4, 7, -2), 0);
  EXPECT_TRUE(calls.empty());
  // The driver returns the number of lines it handled. Each pointer moves by its own row bytes
  // while the width is passed on unchanged.
  EXPECT_EQ(SSE_Frame(record, dst, 8, src, 4, 7, 3), 3);
  ASSERT_EQ(calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].first, dst + 8 * i);
    EXPECT_EQ(calls[i].second, src + 4 * i);
    EXPECT_EQ(widths[i], 7);
  }
  // Negative row bytes walk upwards.
  calls.clear();
  // Source and destination step by their own negative amounts: the second line is at 48 - 16 = 32
  // and at 40 - 20 = 20.
  EXPECT_EQ(SSE_Frame(record, dst + 48, -16, src + 40, -20, 1, 2), 2);
  EXPECT_EQ(calls[1].first, dst + 32);
  EXPECT_EQ(calls[1].second, src + 20);
  calls.clear();
  // Half resolution takes every second source line, so the second call reads at 2 * 6 = 12 while
  // the destination moves one row of 8. Height 5 gives 5 / 2 = 2 lines. The kernel still gets the
  // full source width 9.
  EXPECT_EQ(SSE_Frame_HalfRes(record, dst, 8, src, 6, 9, 5), 2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, dst + 8);
  EXPECT_EQ(calls[1].second, src + 12);
  EXPECT_EQ(widths.back(), 9);
}

// A scaling kernel gets the output line number and both frame sizes, so it works out its own
// source line. The driver calls it once per output line, from 0 up, and returns the output height.
TEST(SseFrame, ScaleDriverPassesTheLineNumber) {
  static std::vector<int32_t> lines;
  lines.clear();
  auto record = [](void*, int32_t y, int32_t ow, int32_t oh, const void*, int32_t, int32_t sw, int32_t sh) {
    EXPECT_EQ(ow, 5);
    EXPECT_EQ(oh, 3);
    EXPECT_EQ(sw, 10);
    EXPECT_EQ(sh, 6);
    lines.push_back(y);
  };
  uint8_t dst[64] = {}, src[4] = {};
  EXPECT_EQ(SSE_Frame_Scale(record, dst, 20, 5, 3, src, 40, 10, 6), 3);
  EXPECT_EQ(lines, (std::vector<int32_t>{0, 1, 2}));
}

TEST(SseFrame, CopyTakesAnyAlignment) {
  // The sizes cover an empty copy, one byte, both sides of 64 and a long block.
  for (int size : {0, 1, 63, 64, 16464}) {
    const Bytes src = ssetest::RandomBytes(size_t(size) + 3, uint32_t(size));
    Bytes dst(size_t(size) + 5, 0xEE);
    // Source and destination start at different offsets, 1 and 3, so no head loop can align both.
    // The 0xEE bytes on each side of the block must survive.
    SSE_Memcpy(dst.data() + 3, src.data() + 1, size);
    EXPECT_TRUE(std::equal(src.begin() + 1, src.begin() + 1 + size, dst.begin() + 3));
    EXPECT_EQ(dst[2], 0xEE);
    EXPECT_EQ(dst[size_t(size) + 3], 0xEE);
  }
}

// Each reader takes two pixels and returns red, green, blue of the first and then of the second,
// whatever the order in memory. Alpha is not returned.
TEST(SseAccess, PairReaders) {
  uint32_t c[6];
  auto read = [&](auto reader, const Bytes& b) {
    ssetest::Line line(b);
    reader(line.data(), c[0], c[1], c[2], c[3], c[4], c[5]);
    // The six values are copied out because c is shared and the next read overwrites it.
    return std::vector<uint32_t>(c, c + 6);
  };
  using V = std::vector<uint32_t>;
  const Bytes px = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(read(SSE_Get_Off_BGRA, px), (V{3, 2, 1, 7, 6, 5}));
  EXPECT_EQ(read(SSE_Get_Off_RGBA, px), (V{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(read(SSE_Get_Off_ARGB, px), (V{2, 3, 4, 6, 7, 8}));
  // Eight-bit sources are scaled by four, so 255 reads as 1020 and never reaches 1023.
  EXPECT_EQ(read(SSE_Get_Off10_BGRA, Bytes{0, 0, 255, 0, 1, 2, 3, 4}), (V{1020, 0, 0, 12, 8, 4}));
  const Bytes w16 = ssetest::Words16({0xFFFF, 0x8000, 0x7FFF, 0x7F7F, 0x7F7F, 0, 0x7FFF, 9});
  // The first pixel holds 0xFFFF, 0x8000 and 0x7FFF, and all three read as full scale. 0x7F7F lies
  // just below it and gives 254 in eight bits and 0x7F7F >> 5 = 1019 in ten.
  EXPECT_EQ(read(SSE_Get_Off_B64A, w16), (V{255, 255, 255, 255, 0, 254}));
  EXPECT_EQ(read(SSE_Get_Off10_B64A, w16), (V{1023, 1023, 1023, 1023, 0, 1019}));
  EXPECT_EQ(read(SSE_Get_Off_A64B, w16), (V{255, 255, 254, 0, 255, 0}));
  const Bytes f = ssetest::Floats({1.5f, -0.2f, 0.999f, 0, 1.0f, 0.5f, 0.25f, 0});
  // Blue 1.5 and green -0.2 are limited to 255 and 0, and red 0.999 * 255 = 254.7 is truncated to
  // 254.
  EXPECT_EQ(read(SSE_Get_Off_BGRF, f), (V{254, 0, 255, 63, 127, 255}));
  EXPECT_EQ(read(SSE_Get_Off10_BGRF, f), (V{1021, 0, 1023, 255, 511, 1023}));
  // The same floats read as FRGB: 1.5 and 1.0 are now alpha and drop out, and each colour moves
  // one place along.
  EXPECT_EQ(read(SSE_Get_Off10_FRGB, f), (V{0, 1021, 0, 511, 255, 0}));
  EXPECT_EQ(read(SSE_Get_Off_RGB48_LE, ssetest::Words16({0x12FF, 0x3400, 0x0001, 0xFF00, 0, 0x8000})),
            (V{0x12, 0x34, 0, 0xFF, 0, 0x80}));
  // 10-bit codes in 16-bit words; anything above 1023 is limited to it.
  EXPECT_EQ(read(SSE_Get_Off10_RGB48_LE_10, ssetest::Words16({5, 1023, 1024, 0xFFFF, 0, 700})),
            (V{5, 1023, 1023, 1023, 0, 700}));
  // DPX words: red bits 31-22, green 21-12, blue 11-2.
  const uint32_t word = (1023u << 22) | (512u << 12) | (3u << 2);
  const Bytes le = ssetest::Words32({word, 0}), be = ssetest::Words32({__builtin_bswap32(word), 0});
  EXPECT_EQ(read(SSE_Get_Off10_DPX_LE, le), (V{1023, 512, 3, 0, 0, 0}));
  // The eight-bit reader drops the low two bits of the component, so blue 3 becomes 0 and green
  // 512 becomes 128.
  EXPECT_EQ(read(SSE_Get_Off_DPX_LE, le), (V{255, 128, 0, 0, 0, 0}));
  EXPECT_EQ(read(SSE_Get_Off_DPX_BE, be), (V{255, 128, 0, 0, 0, 0}));
  uint32_t y0, cb, y1, cr;
  // The bytes are Cb, Y0, Cr, Y1, while the reader returns them as Y0, Cb, Y1, Cr. The two pixels
  // share one chroma pair.
  const uint8_t pair[4] = {0x80, 0x10, 0x90, 0xEB};
  SSE_Get_Off_CbYCrY(pair, y0, cb, y1, cr);
  EXPECT_EQ((V{y0, cb, y1, cr}), (V{16, 128, 235, 144}));
}

TEST(SseAccess, PixelWriters) {
  auto put = [](SSE_PixelWriter w, __m128i v) {
    // A writer fills four bytes; the fifth keeps its 9 unless the store is too wide.
    uint8_t b[5] = {9, 9, 9, 9, 9};
    w(b, v);
    return Bytes(b, b + 5);
  };
  // _mm_set_epi32 takes the highest lane first, so the arguments read red, green, blue, alpha.
  const __m128i v = _mm_set_epi32(30, 20, 10, 255);  // lanes alpha 255, blue 10, green 20, red 30
  EXPECT_EQ(put(SSE_Put_Val_BGRA, v), (Bytes{10, 20, 30, 255, 9}));
  EXPECT_EQ(put(SSE_Put_Val_RGBA, v), (Bytes{30, 20, 10, 255, 9}));
  EXPECT_EQ(put(SSE_Put_Val_ARGB, v), (Bytes{255, 30, 20, 10, 9}));
  // A writer keeps the low byte of a lane and does not limit it, so blue 256 comes out as 0.
  // Values have to be brought into 0..255 before the call.
  EXPECT_EQ(put(SSE_Put_Val_BGRA, _mm_set_epi32(30, 20, 256, 255)), (Bytes{0, 20, 30, 255, 9}));
  // Red 1023, green 512 and blue 3 make the word 0xFFE0000C. The alpha lane has no place in DPX
  // and is dropped.
  const __m128i ten = _mm_set_epi32(1023, 512, 3, 1023);
  EXPECT_EQ(put(SSE_Put_Val_DPX_LE, ten), (Bytes{0x0C, 0x00, 0xE0, 0xFF, 9}));
  EXPECT_EQ(put(SSE_Put_Val_DPX_BE, ten), (Bytes{0xFF, 0xE0, 0x00, 0x0C, 9}));
  // Float pixels round-trip every byte value.
  for (int b = 0; b < 256; ++b) {
    // Each of the first three channels runs through all 256 values over the loop, in a different
    // order, so a swapped channel shows as well as a wrong conversion. Alpha covers 0 to 127.
    const uint8_t px[4] = {uint8_t(b), uint8_t(255 - b), uint8_t(b ^ 0x5A), uint8_t(b / 2)};
    uint8_t out[4];
    SSE_Put_fVal_BGRA(out, SSE_Get_fVal_BGRA(px));
    EXPECT_EQ(std::memcmp(px, out, 4), 0) << b;
  }
}

// Rows are 20 bytes, five pixels with no padding. At equal sizes each output pixel falls exactly
// on a source pixel, so even the bilinear scaler may not blend.
TEST(SseScale, FourByteScalers) {
  // Same size: every pixel unchanged.
  const Bytes frame = ssetest::RandomBytes(5 * 3 * 4, 11);
  Bytes out(frame.size()), outNearest(frame.size());
  SSE_Frame_Scale(SSE_Scale_BGRA_to_BGRA_Bilinear, out.data(), 20, 5, 3, frame.data(), 20, 5, 3);
  SSE_Frame_Scale(SSE_Scale_4444_to_4444_NearestPixel, outNearest.data(), 20, 5, 3, frame.data(), 20, 5, 3);
  EXPECT_EQ(out, frame);
  EXPECT_EQ(outNearest, frame);
  // Two pixels to three: p0, (p0 + 2 p1) / 3, p1.
  const Bytes two = {0, 30, 60, 90, 90, 60, 30, 0};
  Bytes three(12);
  // The source step is 2 / 3 of a pixel. Column 1 weighs p1 by 2 / 3, so its first byte is 2 * 90
  // / 3 = 60. Column 2 lies at 4 / 3, beyond the last source pixel, and must give p1 unblended.
  SSE_Scale_BGRA_to_BGRA_Bilinear(three.data(), 0, 3, 1, two.data(), 8, 2, 1);
  EXPECT_EQ(three, (Bytes{0, 30, 60, 90, 60, 50, 40, 30, 90, 60, 30, 0}));
  Bytes half(8);
  SSE_Scale_4444_to_4444_NearestPixel(half.data(), 1, 2, 2, frame.data(), 20, 5, 3);
  // Line trunc(1 * 1.5) = 1; columns 0 and trunc(2.5) = 2.
  EXPECT_EQ(Bytes(half.begin(), half.begin() + 4), Bytes(frame.begin() + 20, frame.begin() + 24));
  // Row 1 starts at byte 20, and column 2 is eight bytes further on, at 28.
  EXPECT_EQ(Bytes(half.begin() + 4, half.end()), Bytes(frame.begin() + 28, frame.begin() + 32));
}

// A packed camera-raw frame with sample (line, column) = f(line, column).
Bytes RawFrame(int32_t w, uint32_t (*f)(int32_t, int32_t)) {
  // 2178 is a multiple of three, so the samples fill whole words at any width. The buffer must
  // start as zeros because the samples are ORed into it.
  Bytes frame(size_t(w) * 2178 / 3 * 4, 0);
  for (int32_t n = 0; n < 2178; ++n)
    for (int32_t c = 0; c < w; ++c) {
      const uint64_t k = uint64_t(n) * uint64_t(w) + uint64_t(c);
      uint32_t word;
      std::memcpy(&word, &frame[4 * (k / 3)], 4);
      // The three samples of a word sit at bits 2, 12 and 22, the first one lowest. The mask keeps
      // a larger value from spilling into its neighbour.
      word |= (f(n, c) & 0x3FF) << (2 + 10 * (k % 3));
      std::memcpy(&frame[4 * (k / 3)], &word, 4);
    }
  return frame;
}

TEST(SseScale, CameraRawScalers) {
  // Sample = 4 * (line + 3 column) mod 1024: top eight bits (line + 3 column) mod 256.
  auto f = [](int32_t n, int32_t c) { return uint32_t(4 * (n + 3 * c)); };
  const Bytes frame = RawFrame(3860, f);
  // Neighbouring samples differ, so each colour can be traced to its source: (10, 12) gives 46,
  // (10, 13) gives 49 and (11, 13) gives 50.
  auto top = [](int32_t n, int32_t c) { return uint8_t((n + 3 * c) & 0xFF); };
  Bytes line(3840 * 4, 0);
  for (auto scaler : {SSE_Scale_CannonRaw_to_BGRA8_NearestPixel, SSE_Scale_CannonRaw_to_BGRA8_NearestPixel2}) {
    scaler(line.data(), 0, 3840, 2160, frame.data(), 0, 3860, 2178);
    // Line 10 is even, column 12 even: red (10, 12), green (10, 13), blue (11, 13).
    EXPECT_EQ(Bytes(line.begin(), line.begin() + 4), (Bytes{top(11, 13), top(10, 13), top(10, 12), 255}));
    // Column 13 is odd: red (10, 14), green (10, 13), blue (11, 13).
    EXPECT_EQ(Bytes(line.begin() + 4, line.begin() + 8), (Bytes{top(11, 13), top(10, 13), top(10, 14), 255}));
    scaler(line.data(), 1, 3840, 2160, frame.data(), 0, 3860, 2178);
    // Line 11 odd, column 12 even: red (12, 12), green (11, 12), blue (11, 13).
    EXPECT_EQ(Bytes(line.begin(), line.begin() + 4), (Bytes{top(11, 13), top(11, 12), top(12, 12), 255}));
  }
  Bytes halfLine(1920 * 4, 0);
  SSE_Scale_CannonRaw_to_BGRA8_HalfRes(halfLine.data(), 2, 1920, 1080, frame.data(), 0, 3860, 2178);
  EXPECT_EQ(Bytes(halfLine.begin() + 4, halfLine.begin() + 8), (Bytes{top(15, 15), top(14, 15), top(14, 14), 255}));
  // Wrong sizes write nothing.
  Bytes untouched(1921 * 4, 0x77);
  // The first two calls give a wrong source size, 2160 lines and then 4000 columns. The last two
  // are off by one in the output size, 1079 lines and then 1921 columns.
  SSE_Scale_CannonRaw_to_BGRA8_NearestPixel(untouched.data(), 0, 100, 100, frame.data(), 0, 3860, 2160);
  SSE_Scale_CannonRaw_to_BGRA8_NearestPixel(untouched.data(), 0, 100, 100, frame.data(), 0, 4000, 2178);
  SSE_Scale_CannonRaw_to_BGRA8_HalfRes(untouched.data(), 0, 1920, 1079, frame.data(), 0, 3860, 2178);
  SSE_Scale_CannonRaw_to_BGRA8_HalfRes(untouched.data(), 0, 1921, 1080, frame.data(), 0, 3860, 2178);
  EXPECT_EQ(untouched, Bytes(1921 * 4, 0x77));
}

// A row here holds three raw lines. At width 4116 a line is exactly 1372 words, so three take
// 16464 bytes both aligned and packed, and nine lines are a plain copy of three rows.
TEST(SseScale, CameraRawRowRepacking) {
  const Bytes aligned = ssetest::RandomBytes(16464 * 3, 8);
  Bytes out(16464 * 3, 0);
  SSE_Frame_CanonAligned_to_CanonRaw(out.data(), aligned.data(), 4116, 9);
  EXPECT_EQ(out, aligned);
  Bytes none(64, 0x11);
  // Width 4000 is refused and the output stays as it was.
  SSE_Frame_CanonAligned_to_CanonRaw(none.data(), aligned.data(), 4000, 9);
  EXPECT_EQ(none, Bytes(64, 0x11));
  // 3860: the first 1286 words copied, the last word of the row kept.
  const Bytes row = ssetest::RandomBytes(15444, 9);
  // At width 3860 an aligned line takes 1287 words, the last only partly used, so three lines take
  // 15444 bytes. Packed, their 11580 samples take 3860 words, or 15440 bytes.
  Bytes packed(15440, 0x5C);
  SSE_CanonAligned_to_CanonRaw(packed.data(), row.data(), 3860);
  EXPECT_TRUE(std::equal(row.begin(), row.begin() + 1286 * 4, packed.begin()));
  EXPECT_EQ(Bytes(packed.end() - 4, packed.end()), Bytes(4, 0x5C));
  auto word = [](const Bytes& b, size_t i) { return ssetest::Word32(b, i); };
  EXPECT_EQ(word(packed, 1286), (word(row, 1286) & 0x003FFFFCu) + ((word(row, 1287) & 0xFFCu) << 20));
  EXPECT_EQ(word(packed, 2572), (word(row, 2573) & 0xFFC00000u) + ((word(row, 2574) >> 10) & 0x003FFFFCu));
}

// Reads s[0] to s[3], so the string needs at least four characters.
uint32_t C(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// Height picks the colour matrix for YCbCr sources: up to 576 lines the 601 kernel is returned,
// from 577 the 709 one.
TEST(SseCatalogue, ChoiceByFourccAndHeight) {
  ASSERT_NE(ImageConvFind(C("2vuy"), C("BGRA"), 576), nullptr);
  EXPECT_EQ(ImageConvFind(C("2vuy"), C("BGRA"), 576)->kernel, &SSE_CbYCrY8_601_To_BGRA8);
  EXPECT_EQ(ImageConvFind(C("2vuy"), C("BGRA"), 577)->kernel, &SSE_CbYCrY8_709_To_BGRA8);
  EXPECT_EQ(ImageConvFind(C("v210"), C("ARGB"), 486)->kernel, &SSE_v210_601_To_ARGB8);
  EXPECT_EQ(ImageConvFind(C("BGRF"), C("R10k"), 2160)->kernel, &SSE_BGRF_To_DPX_BE);
  // A row of kind 2 is found at any height; one line and 2160 lines give the same kernel.
  EXPECT_EQ(ImageConvFind(C("BGRF"), C("R10k"), 1)->kernel, &SSE_BGRF_To_DPX_BE);
  // A pair that is not in the list gives null, and so does a format paired with itself, so callers
  // must test the result.
  EXPECT_EQ(ImageConvFind(C("BGRA"), C("B64A"), 1080), nullptr);
  EXPECT_EQ(ImageConvFind(C("BGRA"), C("BGRA"), 1080), nullptr);
  // Rows of one source and destination come in pairs 601, 709 or alone with kind 2.
  int kinds[3] = {};
  // kind is used directly as an index, so it must stay within 0 to 2.
  for (const ImageConvEntry& e : ImageConvList) ++kinds[e.kind];
  EXPECT_EQ(kinds[0], 18);
  EXPECT_EQ(kinds[1], 18);
  EXPECT_EQ(kinds[2], 26);
  // The first and last rows are pinned, so the order of the list counts. The kinds add up to 18 +
  // 18 + 26 = 62 rows, which makes 61 the last index.
  EXPECT_EQ(ImageConvList[0].kernel, &SSE_BGRA8_To_ARGB8);
  EXPECT_EQ(ImageConvList[61].kernel, &SSE_FRGB_To_BGRA8);
}

TEST(SseCatalogue, FrameChecksBothBuffers) {
  ASSERT_TRUE(SSE_Initialize());
  const ImageConvEntry* e = ImageConvFind(C("BGRA"), C("v210"), 1080);
  ASSERT_NE(e, nullptr);
  const int32_t w = 1920, h = 4;
  StreamsFourcc v210("v210");
  // v210 packs six pixels into 16 bytes, so 1920 pixels need 1920 / 6 * 16 = 5120 bytes.
  const int32_t dstRow = int32_t(v210.QueryBufferSize(w)), srcRow = 4 * w;
  Bytes src(size_t(srcRow) * h, 0x80), dst(size_t(dstRow) * h, 0);
  EXPECT_EQ(ImageConvFrame(e, dst.data(), dstRow, dst.size(), src.data(), srcRow, src.size(), w, h), 0u);
  // Grey 128: Cb 512, Y 64 + 4 * 128 * 219 / 255 = 504, Cr 512.
  EXPECT_EQ(ssetest::Word32(dst, 0), 512u | (504u << 10) | (512u << 20));
  // One byte short in either buffer is enough to be refused with 4; success is 0.
  EXPECT_EQ(ImageConvFrame(e, dst.data(), dstRow, dst.size() - 1, src.data(), srcRow, src.size(), w, h), 4u);
  EXPECT_EQ(ImageConvFrame(e, dst.data(), dstRow, dst.size(), src.data(), srcRow, src.size() - 1, w, h), 4u);
  // A row pitch too small for the width.
  EXPECT_EQ(ImageConvFrame(e, dst.data(), 5000, dst.size(), src.data(), srcRow, src.size(), w, h), 4u);
  // The buffer sizes are still large enough here, so it is the pitch of 7676 against the 7680
  // bytes of a line that is refused.
  EXPECT_EQ(ImageConvFrame(e, dst.data(), dstRow, dst.size(), src.data(), srcRow - 4, src.size(), w, h), 4u);
  // A null entry, which ImageConvFind returns for an unlisted pair, gives its own code 3, so a
  // failed lookup can be passed straight on.
  EXPECT_EQ(ImageConvFrame(nullptr, dst.data(), dstRow, dst.size(), src.data(), srcRow, src.size(), w, h), 3u);
}

}  // namespace
