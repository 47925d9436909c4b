/*
 * Exercises CFormatConverter from its settings through to finished frames. A test picks source and
 * destination types, may change levels, gamma, matrix or table type, and calls LoadTables so that
 * the matrix and table follow those settings. CConvertFrame then runs on buffers filled with known
 * bytes, and the result is compared with expected values, a direct routine call or the same rows
 * converted singly. Settings changed after LoadTables need another call before the table is read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formatconverter.h"
#include "pixeltestutil.h"

namespace {

// The parameter takes exactly four characters and the terminator, so a literal of another length
// does not compile. Being constexpr, the result can serve as a case label in RowBytes.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// LoadTables runs last because it depends on the types set before it.
CFormatConverter Converter(OSType src, OSType dst) {
  CFormatConverter c;
  c.SetSourceType(src);
  c.SetDestinationType(dst);
  c.LoadTables();
  return c;
}

TEST(FormatConverter, TypesSetTheirDefaultLevelsOnce) {
  CFormatConverter c;
  c.SetSourceBlackLevel(64);
  // Choosing a new type replaces the level set beforehand: 64 becomes 0.
  c.SetSourceType(F("R10g"));
  EXPECT_EQ(c.GetSourceBlackLevel(), 0);
  EXPECT_EQ(c.GetSourceWhiteLevel(), 1023);
  EXPECT_EQ(c.GetSourceGamma(), 144179);
  c.SetSourceBlackLevel(64);
  // Naming the type already held is no change, so the 64 set in between survives this time.
  c.SetSourceType(F("R10g"));
  EXPECT_EQ(c.GetSourceBlackLevel(), 64);
  EXPECT_EQ(c.GetRGB10Range(), 1);
  // Changing the range afterwards leaves a white level that is already set alone.
  c.SetRGB10Range(0);
  EXPECT_EQ(c.GetSourceWhiteLevel(), 1023);
  c.SetDestinationType(F("BGRA"));
  EXPECT_EQ(c.GetDestinationGamma(), 117964);
  EXPECT_EQ(c.GetDestinationWhiteLevel(), 255);
  // BGRA does not count as RGB here, which agrees with the decode matrix expected for it in the
  // next test.
  EXPECT_FALSE(c.TypeIsRGB(F("BGRA")));
  EXPECT_TRUE(c.TypeIsRGB(F("b64a")));
}

TEST(FormatConverter, MatrixFollowsSourceFamilyAndMatrixType) {
  struct Case {
    OSType source;
    int32_t matrixType;
    const ColorMatrix* expected;
  } cases[] = {{F("2vuy"), 2, &kRec601Decode}, {F("2vuy"), 1, &kRec709Decode}, {F("v210"), 6, &kRec601Decode},
               {32, 1, &kRec709Encode},        {F("R10k"), 6, &kRec601Encode}, {F("BGRA"), 2, &kRec601Decode}};
  for (const Case& c : cases) {
    CFormatConverter conv;
    conv.SetSourceType(c.source);
    conv.SetMatrixType(c.matrixType);
    conv.LoadTables();
    // The matrices are compared bit for bit, so coefficients that are merely close do not pass.
    EXPECT_EQ(std::memcmp(&conv.Matrix(), c.expected, sizeof(ColorMatrix)), 0) << c.matrixType;
  }
}

TEST(FormatConverter, CurvesAreRebuiltOnlyWhenAnotherIsHeld) {
  CFormatConverter c = Converter(F("R10k"), F("2vuy"));
  c.SetLUTType(kLUTCineonToLinear8);
  c.LoadTables();
  EXPECT_EQ(c.Table()[95], 0.0);
  // Going to the linear table and back shows that the table follows the type last loaded: entry 95
  // goes from 0 to 95 and then to 0 again.
  c.SetLUTType(kLUTLinear);
  c.LoadTables();
  EXPECT_EQ(c.Table()[95], 95.0);
  c.SetLUTType(kLUTCineonToLinear8);
  c.LoadTables();
  EXPECT_DOUBLE_EQ(c.Table()[685], 255.0);
  EXPECT_NEAR(c.Table()[95], 0.0, 1e-9);
  LookUpTable custom;
  // A falling ramp cannot be mistaken for the identity table. It fills entries 0 to 1024, so entry
  // 0 holds 1024.
  for (int i = 0; i <= 1024; ++i) custom[i] = 1024 - i;
  c.SetCustomLUT(&custom);
  // Passing null keeps the custom type and the values already given, as the two checks below show.
  c.SetCustomLUT(nullptr);
  c.LoadTables();
  EXPECT_EQ(c.GetLUTType(), kLUTCustom);
  EXPECT_EQ(c.Table()[0], 1024.0);
}

TEST(FormatConverter, GammaTableIsEightBitForARGBAndTwoVuyToARGB) {
  CFormatConverter c = Converter(F("2vuy"), 32);
  c.SetSourceGamma(144179);
  c.SetDestinationGamma(117964);
  c.SetLUTType(kLUTGamma);
  c.LoadTables();
  EXPECT_DOUBLE_EQ(c.Table()[255], 255.0);
  // The entry past the 8-bit top repeats 255 rather than going on to 256.
  EXPECT_DOUBLE_EQ(c.Table()[256], 255.0);
  // With a 10-bit destination the table is read beyond index 256, and equal gammas must make it an
  // identity: 700 stays 700.
  c.SetDestinationType(F("R10k"));
  c.SetDestinationGamma(-1);  // same as the source
  c.LoadTables();
  EXPECT_DOUBLE_EQ(c.Table()[700], 700.0);
}

TEST(FormatConverter, LetterboxedNTSCGetsBlackRowsAroundThePicture) {
  CFormatConverter c = Converter(F("2vuy"), 32);
  const std::vector<uint8_t> src = Flat2vuy(720, 480, 1440, 128, 128);
  // The fill is neither 0 nor 255, so a border row that was never written would fail the checks
  // below.
  std::vector<uint8_t> dst(2880 * 486, 0x55);
  ASSERT_EQ(c.CConvertFrame(src.data(), 720, 480, 1440, dst.data(), 720, 486, 2880), 0);
  // The picture takes rows 4 to 483, leaving four black rows above and two below. Black is opaque:
  // alpha 255 comes first in each pixel, then zeros.
  for (uint32_t row : {0u, 3u, 484u, 485u}) {
    EXPECT_EQ(dst[row * 2880], 255) << row;
    EXPECT_EQ(dst[row * 2880 + 1], 0) << row;
    EXPECT_EQ(dst[row * 2880 + 2876 + 3], 0) << row;
  }
  // Row 4 holds source row 0: luma 16 is black, luma 23 is not.
  std::vector<uint8_t> first(2880);
  // The reference row comes straight from the routine, with the matrix, identity table and chroma
  // filter the converter is expected to use when none was chosen.
  Translate2vuyToARGB(src.data(), first.data(), 720, 1, 1440, 2880, kRec601Decode, Linear(), true);
  EXPECT_EQ(std::memcmp(&dst[4 * 2880], first.data(), 2880), 0);
}

TEST(FormatConverter, SizeFitting) {
  // A 1080-row 2vuy frame into 540 rows of the same width takes every second row.
  CFormatConverter c = Converter(F("2vuy"), F("2vuy"));
  const std::vector<uint8_t> src = Flat2vuy(64, 1080, 128, 128, 128);
  std::vector<uint8_t> dst(128 * 540);
  ASSERT_EQ(c.CConvertFrame(src.data(), 64, 1080, 128, dst.data(), 64, 540, 128), 0);
  // Destination row r must be source row 2r, so row 300 equals source row 600, with no blending of
  // neighbours.
  for (uint32_t r : {0u, 1u, 300u, 539u}) EXPECT_EQ(std::memcmp(&dst[r * 128], &src[2 * r * 128], 128), 0) << r;

  // v210 into a destination of 1.5 times its size: copied top left, black around.
  CFormatConverter v = Converter(F("v210"), F("v210"));
  // v210 rows come in 128-byte blocks of 48 pixels: 96 pixels take 256 bytes and 144 take 384.
  const uint32_t srb = V210RowBytes(96), drb = V210RowBytes(144);
  std::vector<uint8_t> vs(srb * 64, 0x11), vd(drb * 96, 0xEE);
  ASSERT_EQ(v.CConvertFrame(vs.data(), 96, 64, srb, vd.data(), 144, 96, drb), 0);
  EXPECT_EQ(vd[0], 0x11);
  // This is the first group to the right of the last copied row; the next check looks at the last
  // row, well below the picture.
  EXPECT_EQ(LoadLE32(&vd[63 * drb + srb]), kV210BlackGroup[0]);
  EXPECT_EQ(LoadLE32(&vd[95 * drb]), kV210BlackGroup[0]);
}

TEST(FormatConverter, UnhandledPairsAndProRes) {
  std::vector<uint8_t> buf(4096, 0x5A);
  // ProRes on either side gives -50, an unknown source -901, and a known source with a destination
  // it cannot reach -902.
  struct Case {
    OSType src, dst;
    int16_t result;
  } cases[] = {{F("apch"), F("2vuy"), -50}, {F("2vuy"), F("apcn"), -50}, {F("zzzz"), F("2vuy"), -901},
               {F("2vuy"), F("BGRA"), -902}, {F("v216"), F("R10k"), 0}};
  for (const Case& k : cases) {
    CFormatConverter c = Converter(k.src, k.dst);
    // The source takes the first 1024 bytes and the destination the next 1024, so one buffer
    // serves both without overlap.
    EXPECT_EQ(c.CConvertFrame(buf.data(), 16, 16, 64, buf.data() + 1024, 16, 16, 64), k.result) << k.src;
  }
  EXPECT_EQ(buf[1024], 0x5A);
}

TEST(FormatConverter, TenBitRGBCopiesBytesBetweenItsCodes) {
  CFormatConverter c = Converter(F("R10k"), F("R10g"));
  std::vector<uint8_t> src(40 * 4);
  // 37 is odd, so the 160 bytes all differ and a swapped or shifted byte shows up.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37);
  std::vector<uint8_t> dst(src.size());
  ASSERT_EQ(c.CConvertFrame(src.data(), 10, 4, 40, dst.data(), 10, 4, 40), 0);
  EXPECT_EQ(src, dst);
}

TEST(FormatConverter, ScalingPathsAreNamedByCanScale) {
  CFormatConverter c = Converter(F("2vuy"), F("2vuy"));
  EXPECT_TRUE(c.FormatConverterCanScale(360, 240, 720, 480));
  EXPECT_FALSE(c.FormatConverterCanScale(360, 240, 720, 486));
  // With a scalar component set for 2vuy, the size refused just before is accepted.
  c.SetScalarComponent(77, F("2vuy"));
  EXPECT_TRUE(c.FormatConverterCanScale(360, 240, 720, 486));
  CFormatConverter q = Converter(F("Qrez"), F("2vuy"));
  EXPECT_TRUE(q.FormatConverterCanScale(1, 2, 3, 4));
  CFormatConverter r = Converter(F("R10k"), F("BGRA"));
  EXPECT_TRUE(r.FormatConverterCanScale(1920, 1080, 960, 540));
}

// Bytes of one row of w pixels.
uint32_t RowBytes(OSType f, uint32_t w) {
  switch (f) {
    case F("2vuy"): return 2 * w;
    // Whole 48-pixel blocks: a width of 1283 needs 27 of them, 3456 bytes.
    case F("v210"): return (w + 47) / 48 * 128;
    case F("b64a"): return 8 * w;
    case F("r4fl"): return 16 * w;
    default: return 4 * w;
  }
}

std::string Code(OSType t) {
  // The code 32 has no four letters to print, so it gets a name.
  if (t == 32) return "ARGB";
  return std::string{char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

// A frame's rows go to the worker pool in bands: the frame must be what the
// rows converted one at a time give, at odd widths, row counts that leave a
// short last band, padded rows and buffers off word boundaries.
TEST(FormatConverter, AWholeFrameIsItsRowsConvertedOneAtATime) {
  const OSType k32 = 32;
  const struct {
    OSType from, to;
  } routes[] = {{F("2vuy"), k32},       {k32, F("2vuy")},       {F("v210"), k32},       {k32, F("v210")},
                {F("2vuy"), F("v210")}, {F("v210"), F("2vuy")}, {F("R10k"), F("2vuy")}, {F("R10k"), F("v210")},
                {F("R10k"), k32},       {k32, F("R10k")},       {F("b64a"), F("2vuy")}, {F("b64a"), k32},
                {F("b64a"), F("v210")}, {F("b64a"), F("R10k")}, {F("v210"), F("b64a")}, {F("2vuy"), F("R10k")},
                {F("2vuy"), F("v216")}, {F("v216"), F("2vuy")}, {F("2vuy"), F("r408")}, {F("r408"), F("2vuy")},
                {F("2vuy"), F("r4fl")}, {F("r4fl"), F("2vuy")}, {F("R10k"), F("b64a")}, {F("R10k"), F("v216")},
                {F("R10k"), F("r4fl")}};
  const uint32_t kRows = 37;
  for (const auto& r : routes)
    for (uint32_t w : {1283u, 96u})
      for (bool filter : {true, false}) {
        CFormatConverter c = Converter(r.from, r.to);
        c.SetChromaFilter(filter);
        // Padded rows of 16-byte multiples (the routines round strides down
        // to whole words or 16 bytes).
        const uint32_t srb = (RowBytes(r.from, w) + 15) / 16 * 16 + 32, drb = (RowBytes(r.to, w) + 15) / 16 * 16 + 16;
        // One byte in, so no row starts on a word boundary.
        std::vector<uint8_t> src(size_t(srb) * kRows + 1), whole(size_t(drb) * kRows + 1, 0x5A);
        // The shifted term keeps the pattern from repeating every 256 bytes, which could hide a
        // row read from the wrong place.
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 131 + (i >> 7));
        if (r.from == F("r4fl"))
          for (size_t i = 1; i + 4 <= src.size(); i += 4) {
            // Arbitrary bytes could form NaNs or huge floats, so r4fl sources get values from 0 to
            // 1 in steps of 1/96. They start at byte 1, where the frame starts, and are copied in
            // because that address is unaligned.
            const float v = float((i / 4) % 97) / 96.0f;
            std::memcpy(&src[i], &v, 4);
          }
        // Both outputs start with the same fill, so padding written by only one of the two ways
        // also counts as a difference.
        std::vector<uint8_t> byRow = whole;
        const std::string where = Code(r.from) + " to " + Code(r.to) + ", " + std::to_string(w) + " wide" +
                                  (filter ? ", filtered" : "");
        ASSERT_EQ(c.CConvertFrame(src.data() + 1, w, kRows, srb, whole.data() + 1, w, kRows, drb), 0) << where;
        for (uint32_t y = 0; y < kRows; ++y)
          ASSERT_EQ(c.CConvertFrame(src.data() + 1 + size_t(y) * srb, w, 1, srb, byRow.data() + 1 + size_t(y) * drb,
                                    w, 1, drb),
                    0)
              << where;
        // The message takes off the one-byte offset before dividing: with rows of 2592 bytes, a
        // mismatch at index 5192 is reported as row 2, byte 7.
        size_t first = 0;
        while (first < whole.size() && whole[first] == byRow[first]) ++first;
        EXPECT_EQ(first, whole.size()) << where << ": first difference at row " << (first - 1) / drb << ", byte "
                                       << (first - 1) % drb << " of " << drb;
      }
}

}  // namespace
