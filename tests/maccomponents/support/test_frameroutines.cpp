/*
 * Checks frame-level helpers with small hand-computed pictures: row sizes, black lines, copying
 * and centring, ProRes field swaps, quadrant stacking, lookup tables, test patterns and
 * fixed-setting conversions. Most tests fill a buffer with a marker value, call one routine, and
 * then read bytes on both sides of the place where writing must stop. ProResFrame builds the
 * synthetic frames for the field tests, and CustomTable writes text tables to temporary files and
 * removes them after each test. Apart from that fixture, which is built afresh for each test, the
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pixeltestutil.h"
#include "qtluts.h"
#include "standaloneroutines.h"
#include "testpatterns.h"

namespace {

// Taking an array of exactly five chars makes the compiler reject a code that is not four
// characters plus the terminator.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// v210 rows grow in blocks of 48 pixels and 128 bytes: 1280 pixels need 27 blocks, so 27 * 128 =
// 3456. Qrez holds half the width and half the height at two bytes a pixel, hence 1920 bytes a row
// and 1920 * 540 = 1036800 a frame. A format without a known row size gives 0. When height and
// total size are passed too, the padding comes from total / height: 1440 + 16 = 1456.
TEST(FrameUtilities, NaturalRowBytes) {
  EXPECT_EQ(GetRowBytesForFormat(F("v210"), 1920), 5120u);
  EXPECT_EQ(GetRowBytesForFormat(F("v210"), 1280), 3456u);
  EXPECT_EQ(GetRowBytesForFormat(F("v210"), 720), 1920u);
  EXPECT_EQ(GetRowBytesForFormat(F("Qrez"), 1920), 1920u);
  EXPECT_EQ(GetFileFrameSizeForFormat(F("Qrez"), 1920, 1080), 1036800u);
  EXPECT_EQ(GetRowBytesForFormat(F("apcs"), 100), 200u);
  EXPECT_EQ(GetRowBytesForFormat(F("yuvs"), 100), 0u);
  EXPECT_EQ(GetRowBytesForFormat(F("2vuy"), 720, 486, 720 * 486 * 2 + 486 * 16), 1456u);
  // Ten b64a pixels would take 80 bytes, but 400 bytes over 10 rows leave only 40 for each.
  EXPECT_EQ(GetRowBytesForFormat(F("b64a"), 10, 10, 400), 40u);  // limited by the total
}

TEST(FrameUtilities, RowBytesFromADescription) {
  ImageDescriptionHandle d = NewHandleClear(sizeof(ImageDescription));
  ImageDescription* id = VyxImageDesc(d);
  id->idSize = sizeof(ImageDescription);
  id->cType = F("v210");
  id->width = 1920;
  id->height = 1080;
  EXPECT_EQ(GetRowBytesForImageDescriptionHandle(d), 5120u);
  Handle ext = nullptr;
  // Read low byte first, these bytes are 0x00001400 = 5120, the same figure as the natural row
  // size of 1920 v210 pixels, so the expected value is 5120 with and without the extension.
  const uint8_t swapped[4] = {0x00, 0x14, 0x00, 0x00};
  PtrToHand(swapped, &ext, 4);
  AddImageDescriptionExtension(d, ext, long(F("rowb")));
  // The extension's handle is gone before the description is read again, so the second result
  // cannot depend on it.
  DisposeHandle(ext);
  EXPECT_EQ(GetRowBytesForImageDescriptionHandle(d), 5120u);
  EXPECT_EQ(GetRowBytesForImageDescriptionHandle(nullptr), 0u);
  DisposeHandle(d);
}

TEST(FrameUtilities, BlackLines) {
  uint8_t line[48];
  // 0xEE differs from every byte of a black line, so a byte that still holds it was not written.
  std::memset(line, 0xEE, sizeof line);
  // An odd width ends in the middle of a chroma pair: 5 pixels are 10 bytes, and byte 10 must keep
  // its marker.
  makeBlackLine(F("2vuy"), line, 5, 0);
  const uint8_t yuv[10] = {0x80, 0x10, 0x80, 0x10, 0x80, 0x10, 0x80, 0x10, 0x80, 0x10};
  EXPECT_EQ(std::memcmp(line, yuv, 10), 0);
  EXPECT_EQ(line[10], 0xEE);
  // A level of 2000 does not fit ten bits and is held at 1023. Three full fields at bits 22, 12
  // and 2 give 0xFFFFFFFC, with the two lowest bits clear.
  makeRGB10BlackLine(line, 2, 2000);
  const uint8_t top[4] = {0xFF, 0xFF, 0xFF, 0xFC};
  EXPECT_EQ(std::memcmp(line, top, 4), 0);
  makeARGBBlackLine(line, 1);
  EXPECT_EQ(LoadBE32(line), 0xFF000000u);
  makeRGBABlackLine(line, 1);
  EXPECT_EQ(LoadBE32(line), 0x000000FFu);
  std::memset(line, 0xEE, sizeof line);
  // v210 is written in whole groups of 6 pixels and 16 bytes, so 7 pixels fill two groups. The
  // word at 16 starts the second group, and byte 32 is the first one past it.
  makev210BlackLine(line, 7);
  EXPECT_EQ(LoadLE32(line + 16), kV210BlackGroup[0]);
  EXPECT_EQ(line[32], 0xEE);
}

TEST(FrameUtilities, MoveFrameCopiesTheSmallerNaturalRow) {
  std::vector<uint8_t> src(3840 * 3, 1), dst(4096 * 3, 0);
  // At 4 bytes a pixel the rows are 960 * 4 = 3840 and 1024 * 4 = 4096 bytes. The smaller is
  // copied, while each side advances by its own stride, so the last 256 bytes of a destination row
  // stay 0.
  MoveFrame(src.data(), 960, 3, 3840, dst.data(), 1024, 3, 4096, F("R10k"));
  EXPECT_EQ(dst[3839], 1);
  EXPECT_EQ(dst[3840], 0);
  EXPECT_EQ(dst[4096 + 3839], 1);
}

TEST(FrameUtilities, CutAndMoveTakesTheTopLeftOfALargerFrameAndNoMoreThanASmallerOneHolds) {
  // Larger: 4096x4 rows of 16384 bytes into 3840x3 rows of 15360.
  std::vector<uint8_t> big(16384 * 4);
  // Every byte holds its row number plus one, so a value in the result tells which source row it
  // came from.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i / 16384 + 1);
  std::vector<uint8_t> dst(15360 * 3, 0);
  // Both strides matter: the last byte of output row 2 must be 3, which only comes out if the
  // source advances by 16384 while the output advances by 15360.
  CutAndMoveFrame(big.data(), 4096, 4, 16384, dst.data(), 3840, 3, 15360);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[15359], 1);
  EXPECT_EQ(dst[2 * 15360 + 15359], 3);
  // Smaller: 2 rows of 100 bytes, exactly allocated, into 3 rows of 15360:
  // only what the source holds is copied, the rest is left as it was.
  std::vector<uint8_t> small(200, 7);
  std::vector<uint8_t> out(15360 * 3, 0);
  // The source limits both directions here: 100 bytes a row and 2 rows. Taking the destination's
  // size instead would read past the 200 bytes that were allocated.
  CutAndMoveFrame(small.data(), 25, 2, 100, out.data(), 3840, 3, 15360);
  EXPECT_EQ(out[99], 7);
  EXPECT_EQ(out[100], 0);
  EXPECT_EQ(out[15360 + 99], 7);
  EXPECT_EQ(out[2 * 15360], 0);
}

TEST(FrameUtilities, CentringPadsWithBlack) {
  // The destination starts as 0, which is neither 0x80 nor 0x10, so a border that was never
  // painted cannot pass for black.
  std::vector<uint8_t> src(4 * 2 * 2, 0x33), dst(8 * 2 * 6, 0);
  // The margins are (6 - 2) / 2 = 2 rows and (8 - 4) / 2 = 2 pixels. Two 2vuy pixels are 4 bytes,
  // so the picture covers bytes 4 to 11 of rows 2 and 3.
  MoveAndCenterFrame(src.data(), 4, 2, 8, dst.data(), 8, 6, 16, F("2vuy"));
  // t = 2: rows 0, 1 and 4, 5 black; rows 2, 3 hold a black band of 2 pixels each side.
  EXPECT_EQ(dst[0], 0x80);
  EXPECT_EQ(dst[16 + 1], 0x10);
  EXPECT_EQ(dst[2 * 16 + 0], 0x80);
  EXPECT_EQ(dst[2 * 16 + 4], 0x33);
  EXPECT_EQ(dst[2 * 16 + 11], 0x33);
  EXPECT_EQ(dst[2 * 16 + 12], 0x80);
  EXPECT_EQ(dst[5 * 16 + 15], 0x10);
}

// An interlaced ProRes frame with two pictures of the given sizes.
std::vector<uint8_t> ProResFrame(uint32_t p1, uint32_t p2, uint8_t fill, size_t buffer) {
  // The buffer must hold at least 8 + 148 + p1 + p2 bytes, because the fill below does not check
  // it. What follows the frame stays 0.
  std::vector<uint8_t> f(buffer, 0);
  const uint32_t h = 148;
  // The total size sits big-endian in the first four bytes. The frame header starts at byte 8 with
  // its own 16-bit length, so the first picture begins at 8 + 148 = 156.
  StoreBE32(&f[0], 8 + h + p1 + p2);
  f[8] = 0;
  f[9] = uint8_t(h);
  // These bits mark the frame as interlaced; the refusal test clears this byte to get a
  // progressive frame.
  f[20] = 0x04;
  // The fill has to come before the sizes. Each picture keeps its length big-endian in its bytes 1
  // to 4, and filling afterwards would overwrite it.
  std::memset(&f[8 + h], fill, p1 + p2);
  StoreBE32(&f[8 + h + 1], p1);
  StoreBE32(&f[8 + h + p1 + 1], p2);
  return f;
}

TEST(ProResFields, FieldsMoveBetweenFramesInsideTheirBuffers) {
  std::vector<uint8_t> a = ProResFrame(300, 200, 0xAA, 2048), b = ProResFrame(250, 100, 0xBB, 2048);
  // With true the second picture moves: b keeps its own first picture of 250 bytes and gets a's
  // second of 200, so the frame size becomes 156 + 250 + 200 = 606. Checking 10 bytes into a
  // picture steps over its size field and lands on the fill value.
  ASSERT_EQ(MoveProResField(a.data(), 2048, b.data(), 2048, true), 0);
  EXPECT_EQ(LoadBE32(&b[0]), 156u + 250 + 200);
  EXPECT_EQ(b[156 + 250 + 10], 0xAA);
  uint32_t o, s1, s2;
  const uint8_t *p1, *p2;
  EXPECT_EQ(GetProResInteracedFieldOffsets(b.data(), 2048, o, p1, s1, p2, s2), 156u + 450);
  EXPECT_EQ(s2, 200u);

  std::vector<uint8_t> c = ProResFrame(300, 200, 0xCC, 2048), d = ProResFrame(250, 100, 0xDD, 2048);
  // With false the first picture moves. It grows from 250 to 300 bytes, so d's own second picture
  // must shift from offset 406 to 456 without being damaged, which the 0xDD check confirms.
  ASSERT_EQ(MoveProResField(c.data(), 2048, d.data(), 2048, false), 0);
  EXPECT_EQ(LoadBE32(&d[0]), 156u + 300 + 100);
  EXPECT_EQ(d[156 + 10], 0xCC);
  EXPECT_EQ(d[156 + 300 + 10], 0xDD);
}

TEST(ProResFields, BadFramesAreRefusedAndNothingIsWritten) {
  std::vector<uint8_t> progressive = ProResFrame(300, 200, 0xAA, 2048);
  progressive[20] = 0;
  std::vector<uint8_t> dst = ProResFrame(250, 100, 0xBB, 2048);
  // One snapshot serves all three refused moves, so a partial write by any of them shows up in the
  // final comparison.
  const std::vector<uint8_t> before = dst;
  EXPECT_EQ(MoveProResField(progressive.data(), 2048, dst.data(), 2048, true), -68);
  // A second picture claiming more than the frame holds.
  std::vector<uint8_t> lying = ProResFrame(300, 200, 0xAA, 2048);
  // The size field of the second picture lies one byte after its start, at 156 + 300 + 1. The
  // frame's total size is left alone, so only the picture's own claim is wrong.
  StoreBE32(&lying[156 + 300 + 1], 0x7FFFFF00);
  EXPECT_EQ(MoveProResField(lying.data(), 2048, dst.data(), 2048, false), -68);
  // A frame that does not fit the destination buffer.
  std::vector<uint8_t> big = ProResFrame(900, 900, 0xAA, 4096);
  // The vector has 2048 bytes but the call allows 1024. Moving the second picture would need 156 +
  // 250 + 900 = 1306 bytes, so it must be refused on the stated limit.
  EXPECT_EQ(MoveProResField(big.data(), 4096, dst.data(), 1024, true), -68);
  EXPECT_EQ(dst, before);
  // A frame size beyond its buffer.
  std::vector<uint8_t> shortBuffer = ProResFrame(300, 200, 0xAA, 2048);
  uint32_t o, s1, s2;
  const uint8_t *p1, *p2;
  // The frame says 156 + 500 = 656 bytes while the caller vouches for 400. The function reports
  // failure as a size of 0, which no valid frame has.
  EXPECT_EQ(GetProResInteracedFieldOffsets(shortBuffer.data(), 400, o, p1, s1, p2, s2), 0u);
}

TEST(ProResFields, RowFieldsCopyAlternateRows) {
  std::vector<uint8_t> src(4 * 6), dst(4 * 6, 0);
  // Row i holds i + 1, so no source row can be mistaken for the zeroed destination.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i / 4 + 1);
  // With these flags rows 1, 3 and 5 are copied to the same positions, and the even rows keep
  // their zeros.
  MoveField(src.data(), 2, 6, 4, dst.data(), 2, 6, 4, true, false);
  const uint8_t rows[6] = {0, 2, 0, 4, 0, 6};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(dst[4 * r], rows[r]) << r;
}

TEST(FrameUtilities, QuadrantsStackAndUnstack) {
  const uint32_t w = 8, h = 4, rb = 32;
  std::vector<uint8_t> full(rb * h);
  // Each byte is its quadrant number, 0 and 1 on top and 2 and 3 below, plus 10 on odd rows. The
  // added 10 lets the round trip notice rows swapped within a quadrant.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < rb; ++x) full[y * rb + x] = uint8_t((y < 2 ? 0 : 2) + (x < 16 ? 0 : 1) + 10 * (y % 2));
  std::vector<uint8_t> stacked(16 * 8), back(rb * h, 0);
  // The stacked picture is one quadrant wide and four high, in the order top left, top right,
  // bottom left, bottom right. The size passed for it is that of one quadrant, 4 x 2, not of the
  // whole stack.
  StackQuadrants(full.data(), w, h, rb, stacked.data(), 4, 2, 16, F("R10k"));
  for (int q = 0; q < 4; ++q) EXPECT_EQ(stacked[q * 2 * 16], q) << q;
  UnStackQuadrants(stacked.data(), 4, 2, 16, back.data(), w, h, rb, F("R10k"));
  EXPECT_EQ(back, full);
}

TEST(FrameUtilities, PixelWritersAndProbes) {
  uint8_t words[8] = {};
  uint8_t* cursor = words;
  // The cursor moves only when a word is complete. Pixel 0 fills bits 0-19 and leaves it in place;
  // pixel 1 puts 3 into bits 20-29, steps on by 4 bytes and puts 4 into the next word.
  writeV210Pixel(cursor, 0, 1, 2);
  writeV210Pixel(cursor, 1, 3, 4);
  EXPECT_EQ(cursor, words + 4);
  EXPECT_EQ(LoadLE32(words), 1u | (2u << 10) | (3u << 20));
  EXPECT_EQ(LoadLE32(words + 4), 4u);
  writeR10KPixel(words, 1023, 0, 1);
  EXPECT_EQ(LoadBE32(words), (1023u << 22) | (1u << 2));

  // writeV210PixelPair at index 2 keeps bits 0-9 of word 1 and 20-31 of word 2.
  uint8_t group[16];
  std::memset(group, 0xFF, 16);
  uint8_t* at = group + 4;
  // Pixels 2 and 3 share their words with neighbours: bits 0-9 of word 1 hold the luma of pixel 1,
  // and the top of word 2 holds the Cb of pixel 4. The writer therefore has to merge into memory
  // that already holds them.
  writeV210PixelPair(at, 2, 0, 0, 0, 0);
  EXPECT_EQ(LoadLE32(group + 4), 0x3FFu);
  EXPECT_EQ(LoadLE32(group + 8), 0xFFF00000u);
  EXPECT_EQ(at, group + 8);

  // 39604 is 400 * 99 + 4, so the buffer ends with the last sample. The probe looks at sparse
  // positions and can call a frame black although it holds a bright byte elsewhere. A null frame
  // counts as black.
  std::vector<uint8_t> frame(39604, 0);
  EXPECT_TRUE(VideoFrameIsBlack(frame.data(), 0));
  frame[2] = 255;  // between the samples
  EXPECT_TRUE(VideoFrameIsBlack(frame.data(), 0));
  frame[400 * 99 + 3] = 129;
  EXPECT_FALSE(VideoFrameIsBlack(frame.data(), 0));
  EXPECT_TRUE(VideoFrameIsBlack(nullptr, 0));

  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Only whole 32-bit words are swapped, here in place: 7 bytes hold one word, so bytes 4 to 7
  // stay as they are, and 3 bytes hold none.
  ConvertEndian32(bytes, bytes, 7);
  const uint8_t swapped[8] = {4, 3, 2, 1, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(bytes, swapped, 8), 0);
  ConvertEndian32(bytes, bytes, 3);
  EXPECT_EQ(std::memcmp(bytes, swapped, 8), 0);
  std::vector<uint8_t> pages(3 * 4096 + 1, 0);
  pages[0] = 1, pages[4096] = 2, pages[8192] = 3, pages[5] = 100;
  // One byte in each 4096 is read and summed: 1 + 2 + 3, plus the 0 at 12288. The 100 at offset 5
  // must not count.
  EXPECT_EQ(TouchFrame(pages.data(), uint32_t(pages.size())), 6u);
}

TEST(LookupTables, PowerAndTransferCurves) {
  LookUpTable t;
  // The arguments are 16.16 fixed-point gammas, 2.2 and 1.8, so the exponent is 2.2 / 1.8 = 1.222
  // and entry 128 is 255 * (128 / 255)^1.222 = 109.82. Entries above 255 repeat the last value.
  MakePowerLUT8_255(t, 144179, 117964);
  EXPECT_DOUBLE_EQ(t[0], 0.0);
  EXPECT_DOUBLE_EQ(t[255], 255.0);
  EXPECT_NEAR(t[128], 109.82, 0.01);
  EXPECT_EQ(t[256], t[255]);
  MakeGammaLUT(t, 145636, 65536, false);
  // The curve begins with a straight part of slope 1 / 4.5 that ends at 0.081 of full scale. 0.081
  // * 1023 = 82.9, so 82 is the last entry on it.
  for (int i : {0, 10, 82}) EXPECT_NEAR(t[i], i / 4.5, 1e-9) << i;
  MakeCineonToLinear8LUT(t);
  EXPECT_NEAR(t[95], 0.0, 1e-9);
  EXPECT_NEAR(t[685], 255.0, 1e-9);
  EXPECT_EQ(t[900], 255.0);
  EXPECT_EQ(Cineon10To8BitLinearLUT[116], 0.0);
  EXPECT_EQ(Cineon10To8BitLinearLUT[117], 1.0);
  EXPECT_EQ(Cineon10To8BitLinearLUT[685], 255.0);
  MakeFilmStreamToLinear8LUT(t, 16.0, -35.0);
  EXPECT_NEAR(t[0], 1.0 / 0.02714 - 35, 1e-9);
  EXPECT_EQ(t[1023], 255.0);
  // The power applies only between 16 and 235, on the distance from 16: entry 234 uses 218 / 219.
  // Codes outside that range map to themselves.
  MakeLegalPowerLUT8_255(t, 144179, 117964);
  EXPECT_EQ(t[10], 10.0);
  EXPECT_EQ(t[16], 16.0);
  EXPECT_EQ(t[240], 240.0);
  EXPECT_NEAR(t[234], std::pow(218 / 219.0, 144179.0 / 117964.0) * 219 + 16, 1e-9);
  EXPECT_EQ(t[235], 235.0);
  // The last flag picks the direction. True encodes, 0.5^(1 / 2.2) = 0.7297, and false goes back
  // to linear. With the second flag set, small values take the straight part: 0.01 * 4.5 = 0.045
  // and 0.05 / 4.5.
  EXPECT_NEAR(getGammaValue(2.2, false, 0.5, true), 0.7297, 1e-4);
  EXPECT_DOUBLE_EQ(getGammaValue(1.0, true, 0.01, true), 0.045);
  EXPECT_DOUBLE_EQ(getGammaValue(1.0, true, 0.05, false), 0.05 / 4.5);
}

class CustomTable : public ::testing::Test {
protected:
  std::string Write(const std::string& name, const std::string& text) {
    // The process id keeps test processes that run side by side from writing the same file.
    const std::string path = testing::TempDir() + "lut" + std::to_string(getpid()) + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    paths.push_back(path);
    return path;
  }
  int16_t Read(const std::string& path) {
    CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    const int16_t r = MakeCustomLUTFromFilePath(s, &red, &green, &blue);
    CFRelease(s);
    return r;
  }
  // The framework calls this even after a failed assertion, so the files do not pile up.
  void TearDown() override {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
  std::vector<std::string> paths;
  LookUpTable red, green, blue;
};

TEST_F(CustomTable, ReadsLinesAndReportsTheLastFinding) {
  std::string lines;
  // A complete table has 1025 lines, one for each entry 0 to 1024, so the last line repeats 1023
  // instead of going to 1024.
  for (int i = 0; i < 1025; ++i) lines += std::to_string(std::min(i, 1023)) + " " + std::to_string(i / 2) + " 5\n";
  EXPECT_EQ(Read(Write("full", lines)), 0);
  EXPECT_EQ(red[1024], 1023.0);
  EXPECT_EQ(green[100], 50.0);

  std::string shortFile;
  for (int i = 0; i < 1024; ++i) shortFile += "1 2 3\n";
  // With one line missing the tables are still usable: entry 1024 is copied from 1023, and the
  // result reports the shortage.
  EXPECT_EQ(Read(Write("short", shortFile)), -19);
  EXPECT_EQ(red[1024], red[1023]);

  // The extra first line brings the count back to 1025, so the only finding left is the value
  // 2000, which is held at 1023.
  std::string clamped = "2000 1 1\n" + shortFile;
  EXPECT_EQ(Read(Write("clamped", clamped)), -190);
  EXPECT_EQ(red[0], 1023.0);

  EXPECT_EQ(MakeCustomLUTFromFilePath(nullptr, &red, &green, &blue), -50);
  EXPECT_EQ(Read(testing::TempDir() + "no-such-table"), -23);
}

TEST(TestPatterns, NamesAndBars) {
  EXPECT_STREQ(testPatternMenuName(24), " 75% Color Bars");
  EXPECT_STREQ(testPatternFileName(16), "HRamp16_235G-04");
  EXPECT_STREQ(testPatternMenuName(29), "UnknownPattern");
  EXPECT_STREQ(testPatternMenuName(57), "UnknownPattern");

  std::vector<uint8_t> f(1440 * 2);
  // In 2vuy the luma of pixel x is at byte 2x + 1 and the Cb of its pair at 2 * (x & ~1). The edge
  // between two bars is a soft step, so the checks stop at pixel 84 and look at pixel 88 on its
  // own.
  ASSERT_EQ(DrawTestPattern(23, F("2vuy"), f.data(), 720, 2, 1440, 6), 0);
  for (int x : {0, 40, 84}) {
    EXPECT_EQ(f[2 * x + 1], 235) << x;
    EXPECT_EQ(f[2 * (x & ~1)], 128) << x;
  }
  // Pixel 88: half-way between white and yellow.
  EXPECT_EQ(f[2 * 88 + 1], int((235 + 210) / 2.0 + 0.5));
  EXPECT_EQ(std::memcmp(f.data(), f.data() + 1440, 1440), 0);
  ASSERT_EQ(DrawTestPattern(24, F("2vuy"), f.data(), 720, 2, 1440, 6), 0);
  EXPECT_EQ(f[2 * 100 + 1], 162);
  EXPECT_EQ(f[2 * 100], 44);
  EXPECT_EQ(f[2 * 101], 142);
}

TEST(TestPatterns, RampsCrosshatchAndRainbows) {
  std::vector<uint8_t> f(7680 * 2);
  DrawTestPattern(0, 32, f.data(), 1920, 2, 7680, 2);
  // The ramp repeats every 1024 pixels: it peaks at 1023 and starts again at 1024.
  EXPECT_EQ(f[4 * 1024 + 1], f[1]);
  EXPECT_EQ(f[4 * 1023 + 1], 255);
  // Below 512 pixels the period is 256: black up to 16, white from 235.
  DrawTestPattern(1, F("2vuy"), f.data(), 400, 1, 800, 2);
  EXPECT_EQ(f[2 * 16 + 1], 16);
  EXPECT_EQ(f[2 * 17 + 1], 17);
  EXPECT_EQ(f[2 * 235 + 1], 235);
  EXPECT_EQ(f[2 * 256 + 1], 16);
  // From 512 pixels it is 512, every level two positions wide.
  DrawTestPattern(1, F("2vuy"), f.data(), 720, 1, 1440, 2);
  // Position 32 is level 32 / 2 = 16 and position 470 is level 235. At 512 the ramp wraps to
  // black.
  EXPECT_EQ(f[2 * 32 + 1], 16);
  EXPECT_EQ(f[2 * 470 + 1], 235);
  EXPECT_EQ(f[2 * 512 + 1], 16);

  std::vector<uint8_t> hatch(1920 * 4 * 1080);
  DrawTestPattern(14, 32, hatch.data(), 1920, 1080, 7680, 2);
  auto white = [&](int x, int y) { return hatch[size_t(y) * 7680 + 4 * x + 1] == 255; };
  // The lines lie 1920 / 8 = 240 and 1080 / 6 = 180 pixels apart. Column 961 shows that the line
  // at the middle, 960, is more than one pixel wide.
  EXPECT_TRUE(white(240, 100));
  EXPECT_TRUE(white(100, 180));
  EXPECT_TRUE(white(961, 100));
  EXPECT_FALSE(white(100, 100));

  std::vector<uint8_t> a(600 * 4), b(600 * 4);
  DrawTestPattern(25, 32, a.data(), 600, 1, 2400, 2);
  DrawTestPattern(26, 32, b.data(), 600, 1, 2400, 2);
  EXPECT_EQ(a, b);
  std::vector<uint8_t> none(64, 9);
  // An unknown pattern number still returns 0 but leaves the buffer alone.
  EXPECT_EQ(DrawTestPattern(29, 32, none.data(), 4, 4, 16, 2), 0);
  EXPECT_EQ(none[0], 9);
}

TEST(StandAlone, FixedSettingConversions) {
  std::vector<uint8_t> src(4 * 2, 0);
  const uint8_t black[4] = {128, 16, 128, 16}, white[4] = {128, 235, 128, 235};
  std::memcpy(src.data(), black, 4);
  std::memcpy(src.data() + 4, white, 4);
  uint8_t out[16];
  ASSERT_EQ(Convert2vuyToARGB(src.data(), 4, 1, 8, out, 4, 1, 16, 0), 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[9], 255);

  // 720 x 480 ARGB into 720 x 486 2vuy: six rows of 2vuy black around the picture.
  std::vector<uint8_t> argb(2880 * 480, 255), yuv(1440 * 486, 0);
  ASSERT_EQ(ConvertARGBTo2vuy(argb.data(), 720, 480, 2880, yuv.data(), 720, 486, 1440, 0), 0);
  EXPECT_EQ(yuv[0], 0x80);
  EXPECT_EQ(yuv[485 * 1440 + 1], 0x10);
  EXPECT_EQ(yuv[4 * 1440 + 1], 235);
  // Only the smaller height can be centred in the larger. The source holds just 480 rows although
  // 486 are stated, so the refusal must come before any pixel is read.
  EXPECT_EQ(ConvertARGBTo2vuy(argb.data(), 720, 486, 2880, yuv.data(), 720, 480, 1440, 0), kSizesNotHandled);
  EXPECT_EQ(ConvertB64ATo2vuy(argb.data(), 8, 8, 64, yuv.data(), 4, 4, 8, 0), kSizesNotHandled);
  EXPECT_EQ(ConvertB64ATo2vuy(argb.data(), 8, 8, 64, yuv.data(), 8, 8, 16, 0), 0);

  std::vector<uint8_t> r10(720 * 4 * 486, 0xEE);
  ASSERT_EQ(Convert2vuyToRGB10(yuv.data(), 720, 480, 1440, r10.data(), 720, 486, 2880, 0, 1), 0);
  EXPECT_EQ(LoadBE32(&r10[0]), 0u);
  EXPECT_EQ(LoadBE32(&r10[485 * 2880 + 2876]), 0u);
}

TEST(StandAlone, TwoVuyScalingRules) {
  // 1440 x 1080 into 1920 x 1080: copied unscaled; the right 480 columns untouched.
  std::vector<uint8_t> src(2880 * 1080, 0x44), dst(3840 * 1080, 0xEE);
  ASSERT_EQ(Convert2vuyTo2vuy(src.data(), 1440, 1080, 2880, dst.data(), 1920, 1080, 3840, 5), 0);
  EXPECT_EQ(dst[2879], 0x44);
  EXPECT_EQ(dst[2880], 0xEE);

  // 1920 x 1080 into 960 x 540: row 2r, pixel 2x.
  std::vector<uint8_t> big(3840 * 1080);
  // Neighbouring bytes differ, so a wrong column or row is noticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t((i * 31) >> 3);
  std::vector<uint8_t> half(1920 * 540);
  ASSERT_EQ(Convert2vuyTo2vuy(big.data(), 1920, 1080, 3840, half.data(), 960, 540, 1920, 0), 0);
  for (uint32_t r : {0u, 7u, 539u})
    for (uint32_t x : {0u, 1u, 2u, 3u, 958u, 959u}) {
      // Source pixel 2x lies in pair x, which starts at byte 4x. For x = 3 that is pixel 6, with
      // its luma at byte 13, expected at byte 7 of the output. The chroma byte is compared for
      // even x only, where it is Cb.
      const uint8_t* s = &big[size_t(2 * r) * 3840 + 4 * (2 * x / 2)];
      EXPECT_EQ(half[size_t(r) * 1920 + 2 * x + 1], s[(2 * x) % 2 ? 3 : 1]) << r << "," << x;
      if (x % 2 == 0) {
        EXPECT_EQ(half[size_t(r) * 1920 + 2 * x], s[0]) << r << "," << x;
      }
    }
  EXPECT_TRUE(CanScale(F("Qrez"), F("2vuy"), 0));
  // For 2vuy to 2vuy the third argument decides whether scaling is possible; for v210 to 2vuy even
  // 9 gives no.
  EXPECT_TRUE(CanScale(F("2vuy"), F("2vuy"), 9));
  EXPECT_FALSE(CanScale(F("2vuy"), F("2vuy"), 0));
  EXPECT_FALSE(CanScale(F("v210"), F("2vuy"), 9));
  std::vector<uint8_t> q(64, 0x21), none(64, 0xEE);
  // A size that cannot be handled returns 0 here as well, so the result alone does not tell
  // whether a picture was written.
  EXPECT_EQ(ConvertQrezTo2vuy(q.data(), 8, 4, 8, none.data(), 5, 5, 10, 0, 0), 0);
  EXPECT_EQ(none[0], 0xEE);
}

TEST(StandAlone, V210AndR408) {
  std::vector<uint16_t> s = {512, 64, 512, 940, 1023, 40, 512, 64, 512, 64, 512, 64};
  const std::vector<uint8_t> row = V210Row(6, s);
  uint8_t out[24];
  // Luma loses its offset of 16 after the drop to 8 bits: 940 >> 2 = 235, minus 16 is 219. Luma 40
  // becomes 10, below 16, and is held at 0.
  Translatev210ToR408(row.data(), out, 6, 1, uint32_t(row.size()), 24);
  EXPECT_EQ(out[0], 128);  // Cr
  EXPECT_EQ(out[1], 128);  // Cb
  EXPECT_EQ(out[2], 0);    // Y' of 64
  EXPECT_EQ(out[4 + 2], 219);
  EXPECT_EQ(out[8 + 1], 255);  // a chroma sample of 1023
  EXPECT_EQ(out[8 + 2], 0);    // Y 40
  EXPECT_EQ(out[3], 255);

  const uint8_t r408[24] = {128, 128, 219, 255, 128, 128, 239, 255, 128, 128, 240, 255,
                            128, 128, 255, 255, 128, 128, 0, 255, 128, 128, 1, 255};
  std::vector<uint8_t> v(128, 0);
  // The way back adds 16 and shifts up: 239 gives 255 << 2 = 1020, while 240 would give 256 and is
  // held at 1023, the ten-bit limit. Sample numbers count Cb, Y', Cr, Y', so odd ones are luma.
  TranslateR408Tov210(r408, v.data(), 6, 1, 24, 128);
  EXPECT_EQ(V210Sample(v.data(), 1), 940);
  EXPECT_EQ(V210Sample(v.data(), 3), 1020);
  EXPECT_EQ(V210Sample(v.data(), 5), 1023);
  EXPECT_EQ(V210Sample(v.data(), 0), 512);
  EXPECT_EQ(V210Sample(v.data(), 8), 512);
}

TEST(StandAlone, PerChannelTablesAndUnity) {
  LookUpTable r, g, b;
  // Constant tables make the output independent of the pixel, so each byte tells which table it
  // came from. The 300 in the blue table must be held at 255.
  for (int i = 0; i <= 1024; ++i) r[i] = 0, g[i] = 100, b[i] = 300;
  uint8_t src[4], out[4];
  StoreBE32(src, (512u << 22) | (512u << 12) | (512u << 2));
  TranslateRGB10ToARGBMultiLUT_CPU(src, 1, 1, 4, out, 1, 1, 4, &r, &g, &b, 1);
  const uint8_t expect[4] = {255, 0, 100, 255};
  EXPECT_EQ(std::memcmp(out, expect, 4), 0);
  ColorMatrix m;
  MakeUnityMatrix(m);
  EXPECT_EQ(m.m[1][1], 1.0);
  EXPECT_EQ(m.m[0][1], 0.0);
}

}  // namespace
