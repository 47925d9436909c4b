/*
 * Checks the pixel converters one format pair at a time with tiny rows, where each expected byte
 * can be worked out by hand. Samples go in as literal bytes, or are packed by V210Row and
 * StoreBE32, pass through one routine, and are read back with V210Sample or the load helpers. The
 * later tests run whole pictures through each available processor path, over many widths, and
 * compare every byte with a plain rule or the plain path. The chosen path is a setting that
 * outlasts a call, so those tests select it before each conversion and leave a fast one behind
 * where the processor has it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pixeltestutil.h"
#include "pixelvector.h"
#include "qtluts.h"
#include "vyxlinekernels.h"

namespace {

TEST(YCbCrToRGB, BlackAndWhiteThroughTheRec601Matrix) {
  const LookUpTable t = Linear();
  const uint8_t src[8] = {128, 16, 128, 235, 128, 235, 128, 16};
  uint8_t dst[16];
  // Luma 16 and 235 are the ends of the video range and become 0 and 255. Alpha comes first in
  // each pixel and is set to 255.
  Translate2vuyToARGB(src, dst, 4, 1, 8, 16, kRec601Decode, t, true);
  const uint8_t expect[16] = {255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0};
  EXPECT_EQ(std::memcmp(dst, expect, 16), 0);
  // One pixel is no pair: nothing is converted.
  uint8_t one[4] = {7, 7, 7, 7};
  Translate2vuyToARGB(src, one, 1, 1, 8, 4, kRec601Decode, t, true);
  EXPECT_EQ(one[0], 7);
}

TEST(YCbCrToRGB, TheLastPairOfARowKeepsItsOwnChroma) {
  const LookUpTable t = Linear();
  // Two pairs: the first pair's odd pixel averages with the second pair's
  // chroma, the second pair's odd pixel uses its own.
  const uint8_t src[8] = {128, 128, 128, 128, 128, 128, 240, 128};
  uint8_t filtered[16], plain[16];
  // With filtering, pixel 1 uses the Cr half-way between the pairs, (128 + 240) / 2 = 184, instead
  // of 128. Even pixels sit on a chroma sample and need no average, so pixels 0 and 2 agree in
  // both results.
  Translate2vuyToARGB(src, filtered, 4, 1, 8, 16, kRec601Decode, t, true);
  Translate2vuyToARGB(src, plain, 4, 1, 8, 16, kRec601Decode, t, false);
  EXPECT_EQ(std::memcmp(filtered, plain, 4), 0);
  EXPECT_NE(filtered[5], plain[5]);                 // red of pixel 1 moved towards the next Cr
  EXPECT_EQ(std::memcmp(filtered + 8, plain + 8, 8), 0);
}

TEST(YCbCrToRGB, TenBitSuperWhiteIsFullScale) {
  const LookUpTable t = Linear();
  // Y' 1023 with neutral chroma: about 1118 on the 10-bit scale.
  std::vector<uint16_t> s = {512, 1023, 512, 1023, 512, 1023, 512, 1023, 512, 1023, 512, 1023};
  const std::vector<uint8_t> row = V210Row(6, s);
  uint8_t dst[24];
  Translatev210ToARGB(row.data(), dst, 6, 1, uint32_t(row.size()), 24, kRec601Decode, t, true);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(dst[4 * x + 1], 255) << x;
    EXPECT_EQ(dst[4 * x + 3], 255) << x;
  }
  // Kept unchanged (not looked up) in the 16-bit conversion: clamped at the top.
  uint8_t wide[48];
  Translatev210ToB64A(row.data(), wide, 6, 1, uint32_t(row.size()), 48, kRec601Decode, t, true);
  uint16_t g;
  // Offset 4 is green, after 16-bit alpha and red. 65535 reads the same in either byte order.
  std::memcpy(&g, wide + 4, 2);
  EXPECT_EQ(g, 65535);
}

TEST(YCbCrToRGB, LevelsAndByteOrderOfTenBitRGB) {
  const LookUpTable t = Linear();
  const uint8_t white[4] = {128, 235, 128, 235};
  uint8_t big[8], host[8];
  // Luma 235 lands on the stated white level 940. The last argument picks the byte order of the
  // word: 1 for big-endian, 0 for little-endian on this machine.
  Translate2vuyToRGB10(white, big, 2, 1, 4, 8, kRec601Decode, t, 64, 940, true, 0, 1);
  Translate2vuyToRGB10(white, host, 2, 1, 4, 8, kRec601Decode, t, 64, 940, true, 0, 0);
  const uint32_t word = (940u << 22) | (940u << 12) | (940u << 2);
  EXPECT_EQ(LoadBE32(big), word);
  EXPECT_EQ(LoadLE32(host), word);
}

TEST(RGBToYCbCr, TenBitWhiteGivesLumaAbove940) {
  const LookUpTable t = Linear();
  std::vector<uint8_t> src(6 * 4);
  for (int x = 0; x < 6; ++x) StoreBE32(&src[4 * x], (940u << 22) | (940u << 12) | (940u << 2));
  std::vector<uint8_t> v210(V210RowBytes(6), 0);
  TranslateRGB10Tov210(src.data(), v210.data(), 6, 1, 24, uint32_t(v210.size()), kRec601Encode, t, 64, 940, true, 0, 1);
  // White comes out at 943, slightly above the nominal 940. The 8-bit result below agrees: 943 / 4
  // = 235.75, which rounds to 236.
  for (int x = 0; x < 6; ++x) EXPECT_EQ(V210Sample(v210.data(), 2 * x + 1), 943) << x;
  EXPECT_EQ(V210Sample(v210.data(), 0), 512);
  uint8_t yuv[12];
  TranslateRGB10To2vuy(src.data(), yuv, 6, 1, 24, 12, kRec601Encode, t, 64, 940, true, 0, 1);
  EXPECT_EQ(yuv[1], 236);
  EXPECT_EQ(yuv[3], 236);
  EXPECT_EQ(yuv[0], 128);
}

TEST(RGBToYCbCr, OpaqueWhiteAndTheFirstPairsPreviousChroma) {
  const LookUpTable t = Linear();
  const uint8_t white[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  uint8_t out[4];
  TranslateARGBTo2vuy(white, out, 2, 1, 8, 4, kRec601Encode, t, true);
  EXPECT_EQ(out[1], 235);
  EXPECT_EQ(out[3], 235);
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[2], 128);
  // Pure blue: Cb0 = 240; filtered with the row's starting 128 and Cb1 = 240.
  const uint8_t blue[8] = {255, 0, 0, 255, 255, 0, 0, 255};
  TranslateARGBTo2vuy(blue, out, 2, 1, 8, 4, kRec601Encode, t, true);
  const double cb = 0.4392157 * 255 + 128;
  // The filter weighs 1, 2, 1 around the even pixel, and before the first pixel it assumes neutral
  // 128: 0.5 * 240 + 0.25 * 128 + 0.25 * 240 = 212. Without the filter the pixel's own 240 is
  // stored.
  EXPECT_EQ(out[0], int(0.5 * cb + 0.25 * 128 + 0.25 * cb + 0.5));
  TranslateARGBTo2vuy(blue, out, 2, 1, 8, 4, kRec601Encode, t, false);
  EXPECT_EQ(out[0], 240);
}

TEST(RGBToYCbCr, TransparentPixelsCompositeToBlack) {
  const LookUpTable t = Linear();
  // White colour under zero alpha: if alpha were ignored, luma would come out near 940 instead of
  // 64.
  const uint8_t clear[8] = {0, 255, 255, 255, 0, 255, 255, 255};
  std::vector<uint8_t> v210(128, 0);
  TranslateARGBTov210(clear, v210.data(), 2, 1, 8, 128, kRec601Encode, t, true, true);
  EXPECT_EQ(V210Sample(v210.data(), 0), 512);
  EXPECT_EQ(V210Sample(v210.data(), 1), 64);
  EXPECT_EQ(V210Sample(v210.data(), 2), 512);
  EXPECT_EQ(V210Sample(v210.data(), 3), 64);
}

TEST(RGBToYCbCr, FloatValuesAboveOneAreStoredAsOne) {
  const LookUpTable t = Linear();
  uint8_t src[4];
  StoreBE32(src, (1023u << 22) | (1023u << 12) | (1023u << 2));
  // A copy, so that the shared matrix stays as it is for other tests.
  ColorMatrix strong = kRec601Encode;
  strong.m[1][1] = 2.0;  // push Y' past full scale
  float out[4];
  TranslateRGB10ToR4fl(src, reinterpret_cast<uint8_t*>(out), 1, 1, 4, 16, strong, t, 0, 1023, 0, 1);
  // Element 0 is alpha and element 1 is luma, which the doubled factor pushes past 1.0.
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f);
}

TEST(RGBToRGB, LevelTablesAndTheirEnds) {
  const uint8_t argb[8] = {255, 255, 255, 255, 255, 0, 0, 0};
  uint8_t r10[8];
  // The two level pairs describe input and output: 0 to 255 is stretched onto 64 to 940, so the
  // ends must hit exactly 64 and 940.
  TranslateARGBToRGB10(argb, r10, 2, 1, 8, 8, 0, 255, 64, 940, 0, 1);
  EXPECT_EQ(LoadBE32(r10), (940u << 22) | (940u << 12) | (940u << 2));
  EXPECT_EQ(LoadBE32(r10 + 4), (64u << 22) | (64u << 12) | (64u << 2));

  uint8_t src[12], out[12];
  StoreBE32(src, 0);
  StoreBE32(src + 4, (1023u << 22) | (1023u << 12) | (1023u << 2));
  StoreBE32(src + 8, (40u << 22) | (40u << 12) | (40u << 2));
  ConvertRGB10ToARGB(src, 3, 1, 12, out, 3, 1, 12, nullptr, 0, 1023, 0, 255, 1);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[5], 255);
  // The same words read as video levels: 40 lies below the black level 64, so the result would be
  // negative and is held at 0.
  ConvertRGB10ToARGB(src, 3, 1, 12, out, 3, 1, 12, nullptr, 64, 940, 0, 255, 1);
  EXPECT_EQ(out[9], 0);  // below black
}

TEST(RGBToRGB, HalfSizeTakesEverySecondColumnAndRow) {
  const uint32_t sw = 8, sh = 4;
  std::vector<uint8_t> src(sw * sh * 4);
  // Red tells the position, 100 for each row and 10 for each column. The largest is 370, so the
  // mask changes nothing.
  for (uint32_t y = 0; y < sh; ++y)
    for (uint32_t x = 0; x < sw; ++x) StoreBE32(&src[(y * sw + x) * 4], ((y * 100 + x * 10) & 1023u) << 22);
  std::vector<uint8_t> dst(4 * 2 * 4);
  // Equal input and output levels leave the values unscaled, and the byte limits them to 255.
  // Output (3, 1) comes from source (6, 2), 200 + 60 = 260, stored as 255; output (2, 1) is 240.
  ConvertRGB10ToARGB(src.data(), sw, sh, sw * 4, dst.data(), 4, 2, 16, nullptr, 0, 1023, 0, 1023, 1);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      EXPECT_EQ(dst[y * 16 + x * 4 + 1], std::min(255u, (2 * y * 100 + 2 * x * 10))) << x << "," << y;
}

TEST(RGBToRGB, CompositeAndAlphaPictures) {
  const uint8_t px[4] = {128, 255, 255, 255};
  uint8_t out[4];
  // Each colour is multiplied by alpha, 255 * 128 / 255 = 128, and the result is marked opaque.
  TranslateARGBToARGBComposite(px, 1, 1, 4, out, 1, 1, 4);
  const uint8_t expect[4] = {255, 128, 128, 128};
  EXPECT_EQ(std::memcmp(out, expect, 4), 0);

  // The colour bytes are small and all different, so any of them leaking into the output would
  // show; only alpha may count.
  const uint8_t alpha[8] = {255, 1, 2, 3, 0, 4, 5, 6};
  uint8_t yuv[4];
  TranslateAlphaTo2vuy(alpha, yuv, 2, 1, 8, 4);
  EXPECT_EQ(yuv[1], 235);
  EXPECT_EQ(yuv[3], 16);
  std::vector<uint8_t> v210(128, 0);
  TranslateAlphaTov210(alpha, v210.data(), 2, 1, 8, 128);
  EXPECT_EQ(V210Sample(v210.data(), 1), 940);
  EXPECT_EQ(V210Sample(v210.data(), 3), 64);
  uint8_t grey[8];
  TranslateAlphaToRGB(alpha, grey, 2, 1, 8, 8);
  EXPECT_EQ(grey[1], 255);
  EXPECT_EQ(grey[7], 0);
}

TEST(RGBToRGB, FullScaleSixteenBitSamplesStayInTheTable) {
  const uint16_t px[4] = {65535, 65535, 32768, 0};
  uint8_t out[4];
  TranslateB64AToARGB(reinterpret_cast<const uint8_t*>(px), out, 1, 1, 8, 4, 0, 65535, 0, 255);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[3], 0);
}

TEST(Repacking, EightAndTenBitSamples) {
  std::vector<uint16_t> s = {512, 1023, 512, 940, 512, 64, 512, 3, 0, 0, 0, 0};
  const std::vector<uint8_t> row = V210Row(6, s);
  uint8_t yuv[12];
  // The two lowest bits are dropped without rounding up: 1023 gives 255, 940 gives 235 and 3 gives
  // 0.
  Translatev210To2vuy(row.data(), yuv, 6, 1, uint32_t(row.size()), 12);
  EXPECT_EQ(yuv[1], 255);
  EXPECT_EQ(yuv[3], 235);
  EXPECT_EQ(yuv[7], 0);
  std::vector<uint8_t> big(V210RowBytes(12) * 2, 0);
  Scalev210To2vuy(row.data(), 6, 1, uint32_t(row.size()), big.data(), 12, 2, 24);
  EXPECT_EQ(big[1], 255);
  EXPECT_EQ(big[3], 255);
  EXPECT_EQ(big[24 + 1], 255);  // the row is doubled

  const uint8_t src[4] = {128, 235, 128, 16};
  std::vector<uint8_t> v210(128, 0);
  Translate2vuyTov210(src, v210.data(), 2, 1, 4, 128);
  EXPECT_EQ(V210Sample(v210.data(), 1), 940);
  EXPECT_EQ(V210Sample(v210.data(), 3), 64);
}

TEST(Repacking, FourFourFourLayouts) {
  // Each pixel is alpha, Y', Cb, Cr, with luma stored without its offset of 16. 250 + 16 would be
  // 266 and is held at 255.
  const uint8_t r408[8] = {255, 250, 100, 110, 255, 0, 102, 111};
  uint8_t yuv[4];
  TranslateR408To2vuy(r408, yuv, 2, 1, 8, 4, true);
  EXPECT_EQ(yuv[1], 255);
  EXPECT_EQ(yuv[3], 16);
  // One 2vuy pair serves two pixels, so their chroma is averaged: (100 + 102) / 2 = 101.
  EXPECT_EQ(yuv[0], 101);
  EXPECT_EQ(yuv[2], 111);  // (110 + 111 + 1) >> 1

  // Luma of -0.5 and 2.0 lies outside 0 to 1 and must end at 0 and 255 instead of wrapping around.
  const float r4fl[8] = {1.0f, -0.5f, 0.5f, 0.5f, 1.0f, 2.0f, 0.5f, 0.5f};
  TranslateR4flTo2vuy(reinterpret_cast<const uint8_t*>(r4fl), yuv, 2, 1, 32, 4, true);
  EXPECT_EQ(yuv[1], 0);
  EXPECT_EQ(yuv[3], 255);

  const uint8_t pair[4] = {100, 10, 200, 20};
  uint8_t out[8];
  Translate2vuyToR408(pair, out, 2, 1, 4, 8, true);
  EXPECT_EQ(out[1], 0);  // Y' below 16 is 0
  EXPECT_EQ(out[5], 4);
}

TEST(Qrez, FlatFramesKeepLumaButChromaGrowsTo130) {
  const uint32_t w = 1920, h = 1080;
  std::vector<uint8_t> src(size_t(w) * 2 * h);
  for (size_t i = 0; i < src.size(); i += 2) {
    src[i] = 128;
    src[i + 1] = 100;
  }
  std::vector<uint8_t> dst(size_t(w) * (h / 2) + 64, 0xEE);
  ASSERT_EQ(Translate2vuyToQrez(src.data(), dst.data(), w, h, w * 2, w, false), 0);
  // The first and last rows and columns are included because the filter runs out of neighbours
  // there. A flat picture must come out flat at the edges too.
  for (uint32_t r : {0u, 270u, 539u})
    for (uint32_t x : {0u, 1u, 500u, 958u, 959u}) {
      const uint8_t* p = &dst[size_t(r) * w + 2 * x];
      EXPECT_EQ(p[1], 100) << r << "," << x;
      EXPECT_EQ(p[0], 130) << r << "," << x;
    }
  EXPECT_EQ(dst[size_t(w) * (h / 2)], 0xEE);  // 540 rows of 1920 bytes, no more
}

TEST(Qrez, InterlacedFieldsStaySeparate) {
  const uint32_t w = 96, h = 64;
  std::vector<uint8_t> src(size_t(w) * 2 * h);
  // One field is all white and the other all black, so a filter that mixed neighbouring rows would
  // give a grey in between.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < 2 * w; ++x) src[size_t(y) * 2 * w + x] = (x & 1) ? (y % 2 ? 16 : 235) : 128;
  std::vector<uint8_t> q(size_t(w) * (h / 2));
  ASSERT_EQ(Translate2vuyToQrez(src.data(), q.data(), w, h, 2 * w, w, true), 0);
  // Odd offsets are luma. The output rows must alternate like the source rows, because each field
  // is reduced on its own and then woven back.
  for (uint32_t r = 0; r < h / 2; ++r) EXPECT_EQ(q[size_t(r) * w + 21], r % 2 ? 16 : 235) << r;

  std::vector<uint8_t> back(size_t(w) * 2 * h);
  ASSERT_EQ(TranslateQrezTo2vuy(q.data(), back.data(), w, h, w, 2 * w, true), 0);
  for (uint32_t r = 0; r < h; ++r) EXPECT_EQ(back[size_t(r) * 2 * w + 41], r % 2 ? 16 : 235) << r;
}

TEST(Qrez, InterpolationKeepsFlatLumaAndDoublesTheSize) {
  const uint32_t w = 64, h = 32;
  std::vector<uint8_t> q(size_t(w) * (h / 2));
  for (size_t i = 0; i < q.size(); i += 2) {
    q[i] = 128;
    q[i + 1] = 77;
  }
  std::vector<uint8_t> full(size_t(w) * 2 * h, 0);
  ASSERT_EQ(TranslateQrezTo2vuy(q.data(), full.data(), w, h, w, 2 * w, false), 0);
  for (uint32_t r = 0; r < h; ++r)
    for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(full[size_t(r) * 2 * w + 2 * x + 1], 77) << r << "," << x;
}

TEST(Scalers, TwiceInBothDirectionsRepeatsPixelsAndRows) {
  std::vector<uint16_t> s;
  // All twelve samples differ, so each output value points to one source sample.
  for (int k = 0; k < 12; ++k) s.push_back(uint16_t(100 + 10 * k));
  const std::vector<uint8_t> row = V210Row(6, s);
  const uint32_t drb = V210RowBytes(12);
  std::vector<uint8_t> dst(drb * 2, 0);
  Scalev210(row.data(), 6, 1, uint32_t(row.size()), dst.data(), 12, 2, drb);
  // Output pixel 2x and 2x+1 take source pixel x's luma; pairs take the source pair's chroma.
  for (uint32_t x = 0; x < 12; ++x) {
    const uint32_t sx = x / 2;
    // Output pixel 5 takes source pixel 2, which is sample 5 with the value 150. Chroma follows
    // pairs instead: output pair 2 takes source pair 1, whose Cb is sample 4, 140.
    EXPECT_EQ(V210Sample(dst.data(), 2 * x + 1), s[2 * sx + 1]) << x;
    EXPECT_EQ(V210Sample(dst.data() + drb, 2 * x + 1), s[2 * sx + 1]) << x;
  }
  EXPECT_EQ(V210Sample(dst.data(), 0), s[0]);
  EXPECT_EQ(V210Sample(dst.data(), 4), s[0]);  // output pair 1 is source pair 0
  EXPECT_EQ(V210Sample(dst.data(), 8), s[4]);
}

}  // namespace

namespace {

// The repacking routines run on the shared line kernels: every path gives the
// Part's bits (8-bit sample << 2, 10-bit sample >> 2) over widths that are not
// whole groups, padded rows and unaligned buffers, and writes nothing beyond.
TEST(Repacking, KernelPathsMatchThePlainRuleOverSizes) {
  const vyxkernels::Path paths[] = {vyxkernels::Path::Scalar, vyxkernels::Path::SSE41, vyxkernels::Path::AVX2};
  const uint32_t widths[] = {2, 4, 6, 8, 46, 50, 358, 720, 770, 1282, 1920, 2000};
  for (vyxkernels::Path path : paths) {
    // Refused when the processor lacks the instructions, so the test covers just the paths this
    // machine can run.
    if (!vyxkernels::UsePath(path)) continue;
    for (uint32_t w : widths)
      for (uint32_t offset : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "path " << int(path) << " width " << w << " offset " << offset);
        // The padding makes both strides larger than the picture, which leaves room to detect
        // writes past the end of a row.
        const uint32_t h = 3, srb = 2 * w + 36, drb = V210RowBytes(w) + 64;
        std::vector<uint8_t> src(size_t(srb) * h + offset);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 73 + i / 251);
        std::vector<uint8_t> v210(size_t(drb) * h + offset, 0xEE);
        ASSERT_EQ(Translate2vuyTov210(src.data() + offset, v210.data() + offset, w, h, srb, drb), 0);
        for (uint32_t y = 0; y < h; ++y) {
          const uint8_t* row = v210.data() + offset + size_t(y) * drb;
          for (uint32_t k = 0; k < 2 * w; ++k)
            ASSERT_EQ(V210Sample(row, k), src[offset + size_t(y) * srb + k] << 2) << y << "," << k;
          // Words past the last pixel pair stay as they were.
          const size_t written = (2 * size_t(w) + 2) / 3 * 4;
          for (size_t b = written; b < drb; ++b) ASSERT_EQ(row[b], 0xEE) << y << "," << b;
        }
        std::vector<uint8_t> back(size_t(srb) * h + offset, 0x5A);
        // Shifting up and down by two bits is exact, so the source bytes must return, and the 36
        // padding bytes must keep 0x5A.
        ASSERT_EQ(Translatev210To2vuy(v210.data() + offset, back.data() + offset, w, h, drb, srb), 0);
        for (uint32_t y = 0; y < h; ++y)
          for (uint32_t k = 0; k < srb; ++k) {
            const size_t at = offset + size_t(y) * srb + k;
            ASSERT_EQ(back[at], k < 2 * w ? src[at] : 0x5A) << y << "," << k;
          }
      }
  }
  // Back to the fastest path.
  if (!vyxkernels::UsePath(vyxkernels::Path::AVX2) && !vyxkernels::UsePath(vyxkernels::Path::SSE41))
    vyxkernels::UsePath(vyxkernels::Path::Scalar);
}

}  // namespace

namespace {

TEST(VectorPaths, TwoVuyToARGBGivesThePlainBits) {
  if (!vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2)) GTEST_SKIP() << "no AVX2";
  LookUpTable gamma;
  // A curved table beside the linear one shows whether the vector code really looks values up or
  // merely computes them.
  MakeGammaLUT(gamma, 144179, 117964, true);
  const LookUpTable linear = Linear();
  const LookUpTable* tables[] = {&linear, &gamma};
  const ColorMatrix* matrices[] = {&kRec601Decode, &kRec709Decode};
  // Includes odd widths and widths below a full vector, where the leftover pixels have to be
  // handled separately.
  for (uint32_t w : {1u, 2u, 4u, 6u, 7u, 10u, 358u, 720u, 1923u})
    for (const LookUpTable* t : tables)
      for (const ColorMatrix* m : matrices)
        for (bool filter : {true, false}) {
          SCOPED_TRACE(testing::Message() << "width " << w << " filter " << filter);
          const uint32_t h = 3, srb = 2 * w + 12, drb = 4 * w + 20;
          std::vector<uint8_t> src(size_t(srb) * h);
          // Bytes of all values, also outside the video range, so the clamping of both paths is
          // compared too.
          for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 151 + i / 17);
          // Both buffers start with the same marker, so comparing them whole also covers the row
          // padding and any pixel left unconverted.
          std::vector<uint8_t> plain(size_t(drb) * h, 0xEE), vector(size_t(drb) * h, 0xEE);
          vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
          Translate2vuyToARGB(src.data(), plain.data(), w, h, srb, drb, *m, *t, filter);
          vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2);
          Translate2vuyToARGB(src.data(), vector.data(), w, h, srb, drb, *m, *t, filter);
          ASSERT_EQ(plain, vector);
        }
}

}  // namespace

namespace {

TEST(VectorPaths, V210ToARGBGivesThePlainBits) {
  if (!vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2)) GTEST_SKIP() << "no AVX2";
  LookUpTable gamma;
  MakeGammaLUT(gamma, 144179, 117964, false);
  const LookUpTable linear = Linear();
  const LookUpTable* tables[] = {&linear, &gamma};
  // All widths are even, as v210 stores pixels in pairs. 2 to 14 run from part of a six-pixel
  // group to two groups and a rest.
  for (uint32_t w : {2u, 4u, 6u, 8u, 10u, 12u, 14u, 358u, 720u, 1280u, 1922u})
    for (const LookUpTable* t : tables)
      for (bool filter : {true, false}) {
        SCOPED_TRACE(testing::Message() << "width " << w << " filter " << filter);
        const uint32_t h = 3, srb = V210RowBytes(w) + 16, drb = 4 * w + 20;
        std::vector<uint8_t> src(size_t(srb) * h);
        // The bytes are not proper v210: some words have their two unused top bits set, and both
        // paths must treat these alike.
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 151 + i / 17);
        std::vector<uint8_t> plain(size_t(drb) * h, 0xEE), vector(size_t(drb) * h, 0xEE);
        vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
        Translatev210ToARGB(src.data(), plain.data(), w, h, srb, drb, kRec709Decode, *t, filter);
        vyxpix::UseVectorPath(vyxpix::VectorPath::kAVX2);
        Translatev210ToARGB(src.data(), vector.data(), w, h, srb, drb, kRec709Decode, *t, filter);
        ASSERT_EQ(plain, vector);
      }
}

}  // namespace
