// The test-pattern generator: capability entries with and without Tamsa,
// black in the media's pixel format, the base generator's patterns beside
// the device SDK's, and the library patterns.
#include <gtest/gtest.h>

#include <unistd.h>

#include "imagetestutil.h"
#include "streamsimagepattern.h"
#include "tamsatestfiles.h"
#include "zkr4testpatterngen.h"

using namespace imagetest;

namespace {

using tamsatest::TamsaInHome;

// Sets the media first, then the pattern with its two parameters, and returns the status of Read.
// A fourcc of 0 leaves the pixel format to the generator: the tests below get BGRA for black and
// v210 for the base patterns.
StreamsErr Draw(StreamsImagePattern& gen, int pattern, int w, int h, uint32_t fourcc, StreamsDataVideoImage& image,
                long long p4 = 0, long long p5 = 0) {
  StreamsDataMedia media;
  media.SetType(13, w), media.SetType(14, h), media.SetType(2, static_cast<long long>(fourcc));
  gen.Set(media);
  StreamsDataPattern p;
  p.SetType(1, pattern), p.SetType(4, p4), p.SetType(5, p5);
  gen.Set(p);
  return gen.Read(image);
}

// The count is field 11 of the features record; the other fields are read per entry, with the
// entry's index as second argument.
long long EntryCount(StreamsImagePattern& gen) {
  StreamsDataVideoImagePatternFeatures f;
  gen.Query(f);
  return f.QueryInt64(11);
}

}  // namespace

TEST(ImagePattern, EntriesWithAndWithoutTamsa) {
  StreamsImagePattern bare;
  EXPECT_EQ(bare.Open(), 12u);
  EXPECT_FALSE(bare.QueryOpen());
  // 1 matte + 1 black + 16 x 7 base patterns = 114. These are offered even though Open answered
  // 12; Tamsa adds two more, at indices 114 and 115.
  EXPECT_EQ(EntryCount(bare), 114);
  StreamsDataVideoImage image;
  for (int pattern : {22, 23, 19, 18, 21, 24}) EXPECT_EQ(Draw(bare, pattern, 64, 32, 0, image), 3u) << pattern;

  TamsaInHome tamsa;
  StreamsImagePattern full;
  EXPECT_EQ(full.Open(), 0u);
  EXPECT_TRUE(full.QueryOpen());
  // An ASSERT, because the checks below read entries up to index 115.
  ASSERT_EQ(EntryCount(full), 116);
  StreamsDataVideoImagePatternFeatures f;
  full.Query(f);
  // In table order: matte, black, 16 x 7 base patterns, Jaehne, the ramp.
  EXPECT_EQ(f.QueryInt64(2, 0), 16);
  // Entry 2 is the first base pattern, after the matte and black, and its pattern number is 0.
  EXPECT_EQ(f.QueryInt64(2, 2), 0);
  EXPECT_EQ(f.QueryInt64(3, 2), 1920);
  EXPECT_EQ(f.QueryInt64(4, 8), 2160);
  EXPECT_EQ(f.QueryInt64(1, 2), static_cast<long long>(Code("v210")));
  StreamsPath name;
  ASSERT_EQ(f.QueryType(5, name, 114), 0u);
  EXPECT_EQ(std::string(name.QueryString()), "Jaehne");
  EXPECT_EQ(f.QueryInt64(6, 115), 1);
  EXPECT_EQ(f.QueryInt64(8, 0), 1);
  EXPECT_EQ(f.QueryInt64(6, 0), 0);
}

TEST(ImagePattern, BlackMatteAndSizes) {
  StreamsImagePattern gen;
  gen.Open();
  StreamsDataVideoImage image;
  ASSERT_EQ(Draw(gen, 17, 1920, 1080, Code("2vuy"), image), 0u);
  EXPECT_EQ(image.QueryInt64(4), static_cast<long long>(Code("2vuy")));
  // 2vuy takes 2 bytes a pixel: 1920 x 2 = 3840.
  EXPECT_EQ(image.QueryInt64(5), 3840);
  Bytes got = Contents(image);
  // Studio black in 8-bit YCbCr: Y 16, Cb and Cr 128.
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{128, 16, 128, 16}));
  // The last four bytes are checked as well, to show that the fill reaches the end of the last
  // row.
  EXPECT_EQ(Bytes(got.end() - 4, got.end()), (Bytes{128, 16, 128, 16}));
  ASSERT_EQ(Draw(gen, 17, 64, 2, 0, image), 0u);
  EXPECT_EQ(image.QueryInt64(4), static_cast<long long>(Code("BGRA")));
  // 64 x 2 = 128 pixels of opaque black.
  EXPECT_EQ(Contents(image), Repeat({0, 0, 0, 255}, 128));
  // The matte in the first colour.
  StreamsDataMedia media;
  media.SetType(13, 4), media.SetType(14, 2);
  gen.Set(media);
  StreamsDataPattern matte;
  matte.SetType(1, 16);
  // Given as R, G, B; BGRA memory holds it as 30, 20, 10 followed by an opaque alpha.
  matte.SetType(2, StreamsColor(10, 20, 30, StreamsColorSpace_RGB8));
  gen.Set(matte);
  ASSERT_EQ(gen.Read(image), 0u);
  EXPECT_EQ(Contents(image), Repeat({30, 20, 10, 255}, 8));
  // Base patterns: rows of the v210 size of the padded width; an odd size refused.
  ASSERT_EQ(Draw(gen, 8, 1280, 720, 0, image), 0u);
  // v210 rows are padded to a multiple of 48 pixels, each 48 taking 128 bytes: 1280 becomes 1296 =
  // 27 x 48, and 27 x 128 = 3456.
  EXPECT_EQ(image.QueryInt64(5), 3456);
  EXPECT_EQ(image.QueryInt64(4), static_cast<long long>(Code("v210")));
  EXPECT_EQ(Draw(gen, 0, 1000, 500, 0, image), 3u);
  // The refused draw leaves the image record with the format of the draw before it.
  EXPECT_EQ(image.QueryInt64(4), static_cast<long long>(Code("v210")));
}

TEST(ImagePattern, BasePatternsMatchTheDeviceGenerator) {
  StreamsImagePattern gen;
  gen.Open();
  // The flat, border, ramp, zone-plate and quadrant patterns that both draw.
  for (int pattern : {5, 6, 8, 9, 10, 11, 12, 13, 14}) {
    StreamsDataVideoImage image;
    ASSERT_EQ(Draw(gen, pattern, 1920, 1080, 0, image), 0u) << pattern;
    VyxTestPatternGenEx device;
    std::vector<uint8_t> frame;
    // The device generator is asked for 10-bit YCbCr, the layout of the v210 that the base
    // patterns default to, so the two frames can be compared byte by byte.
    ASSERT_TRUE(device.DrawTestPattern(VyxTestPatternSelectEx(pattern), 1920, 1080, ZKR4_FBF_10BIT_YCBCR, frame));
    Bytes got = Contents(image);
    // Sizes must agree first, since the search below indexes frame by the length of got.
    ASSERT_EQ(got.size(), frame.size()) << pattern;
    size_t first = 0;
    while (first < got.size() && got[first] == frame[first]) ++first;
    // Reports only the first differing byte; a frame is 5120 x 1080 = 5,529,600 bytes, too long to
    // print on a mismatch.
    EXPECT_EQ(first, got.size()) << "pattern " << pattern << " differs at byte " << first;
  }
}

TEST(ImagePattern, LibraryRampRisesAlongEachRow) {
  TamsaInHome tamsa;
  StreamsImagePattern gen;
  ASSERT_EQ(gen.Open(), 0u);
  StreamsDataVideoImage image;
  ASSERT_EQ(Draw(gen, 23, 300, 3, 0, image, 0, 100), 0u);
  const Bytes got = Contents(image);
  // Rows are 300 x 4 = 1200 bytes. The first byte of pixel x equals x up to 255 and then stays
  // there: pixel 100 holds 100, and pixel 299 holds 255 rather than wrapping round to 43.
  for (int y = 0; y < 3; ++y)
    for (int x : {0, 1, 100, 254, 255, 299}) EXPECT_EQ(got[size_t(y) * 1200 + 4 * x], std::min(x, 255)) << x;
  ASSERT_EQ(Draw(gen, 22, 64, 64, 0, image), 0u);
  EXPECT_EQ(image.QueryInt64(4), static_cast<long long>(Code("BGRA")));
}
