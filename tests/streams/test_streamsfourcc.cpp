/*
 * Checks the table of pixel and sample codes and what is derived from it: names, row sizes,
 * conversions to other numbering, and the bytes written for a coloured scan or for silence. A code
 * is looked up first, and its row then decides how many pixels form a group and how they are
 * packed. Scan output is verified in three ways: by how far it reaches, by letting ffmpeg decode
 * it, and by literal bytes for layouts ffmpeg cannot read. Buffers are pre-filled with a marker
 * value so that untouched bytes can be told from written ones.
 */
#include "streamsfourcc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "streamsffmpegpeer.h"
#include "vyxtestenv.h"

namespace {

// Reads exactly four characters, so shorter codes must be spelled with trailing spaces, as in "rgb
// ".
uint32_t C(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

std::string Name(StreamsFourcc f) {
  char buf[300];
  f.QueryName(buf);
  return buf;
}

TEST(StreamsFourcc, TableShape) {
  std::set<uint32_t> codes;
  for (const auto& e : fourccList) codes.insert(e.code);
  // 70 distinct codes equal the 1 + 59 + 10 entries counted per family below, so no code is listed
  // twice.
  EXPECT_EQ(codes.size(), 70u);
  EXPECT_EQ(StreamsFourcc::QueryFourccCount(StreamsFourccFamily_None), 1u);
  EXPECT_EQ(StreamsFourcc::QueryFourccCount(StreamsFourccFamily_Video), 59u);
  EXPECT_EQ(StreamsFourcc::QueryFourccCount(StreamsFourccFamily_Audio), 10u);
  EXPECT_EQ(StreamsFourcc::QueryFourccCount(static_cast<StreamsFourccFamily>(3)), 0u);
  // Only family 0 may have zero pixels per group; the video and audio rows need a real group size.
  for (const auto& e : fourccList) EXPECT_TRUE(e.family == 0 || e.pixelsPerGroup != 0);
}

TEST(StreamsFourcc, RowsAndAliases) {
  StreamsFourcc def;
  EXPECT_EQ(def.Query(), 0u);
  EXPECT_FALSE(def.QueryIsRecognized());
  EXPECT_EQ(Name(def), "????");
  StreamsFourcc bad(0x20202020u);
  EXPECT_FALSE(bad.QueryIsRecognized());
  EXPECT_EQ(Name(bad), "????");
  StreamsFourcc r11k("r11k");
  // r11k is an alias: it is recognized, but its name and pixel format are those of the primary
  // code r10k.
  EXPECT_EQ(r11k.QueryPrimary(), C("r10k"));
  EXPECT_EQ(Name(r11k), "10 bit LE RGB (r10k)");
  EXPECT_EQ(r11k.QueryVyxPixelFormat(), 16);
  StreamsFourcc a("v210"), b;
  b = a;
  EXPECT_EQ(StreamsFourcc(a), b);
  EXPECT_NE(StreamsFourcc(0x12345678u), StreamsFourcc(0x12345679u));
  // A text shorter than four characters is padded, never read past.
  std::vector<char> heap = {'r', 'g', 'b', '\0'};
  // The heap block holds exactly four bytes, so a read beyond the terminator would leave the
  // allocation. The missing fourth character becomes a space.
  StreamsFourcc shortText(heap.data());
  EXPECT_EQ(shortText.Query(), C("rgb "));
  EXPECT_TRUE(shortText.QueryIsRecognized());
  EXPECT_EQ(StreamsFourcc("").Query(), 0x20202020u);
  EXPECT_EQ(StreamsFourcc(static_cast<const char*>(nullptr)).Query(), 0u);
}

// Row sizes count whole groups of pixels. For v210, 2049 pixels need 43 blocks of 48, and 43 * 128
// = 5504 bytes; 2vuy needs no such padding, and 1920 pixels take 1920 * 2 = 3840.
TEST(StreamsFourcc, LineSizes) {
  struct Case {
    const char* code;
    unsigned width;
    unsigned bytes;
  } cases[] = {
      {"2vuy", 1920, 3840}, {"v210", 1280, 3456}, {"v210", 1920, 5120}, {"v210", 720, 1920},
      {"BGRA", 1920, 7680}, {"C10s", 4096, 20480}, {"C12s", 4096, 6144}, {"V210", 2048, 5504},
      {"v210", 4096, 11008}, {"v210", 3840, 10240},
      // v210 rows pad to 48 pixels (128 bytes) at every width.
      {"v210", 320, 896}, {"v210", 2049, 5504}, {"v210", 1, 128}, {"v210", 48, 128}, {"v210", 49, 256},
      {"V210", 96, 256}, {"C10s", 1, 5}, {"    ", 1920, 0},
      {"b48r", 1920, 11520}, {"24BG", 10, 30},
  };
  for (const Case& c : cases) {
    StreamsFourcc f(C(c.code));
    EXPECT_EQ(f.QueryBufferSize(c.width), c.bytes) << c.code << " " << c.width;
  }
  // Some codes are plain small numbers instead of four characters: 24 takes 3 bytes per pixel, so
  // 100 pixels give 300.
  EXPECT_EQ(StreamsFourcc(24u).QueryBufferSize(100), 300u);
  EXPECT_EQ(StreamsFourcc::QueryMaxBufferSize(100), 600u);
  // Sizes that do not fit 32 bits saturate instead of wrapping to a small value.
  EXPECT_EQ(StreamsFourcc(C("BGRF")).QueryBufferSize(0x20000000u), 0xFFFFFFFFu);
  // 5 bytes times 0x40000000 pixels is 0x140000000, which would wrap to a plausible-looking
  // 0x40000000.
  EXPECT_EQ(StreamsFourcc(C("C10s")).QueryBufferSize(0x40000000u), 0xFFFFFFFFu);
}

TEST(StreamsFourcc, ConversionsAndAudio) {
  // The mapping is not one to one: formats 2, 10 and 12 share 2vuy, so converting there and back
  // need not return the format you started with. Formats without a code give four spaces.
  struct PF {
    int format;
    uint32_t code;
  } pfs[] = {{12, C("2vuy")}, {10, C("2vuy")}, {2, C("2vuy")}, {9, 0x20202020u}, {11, 0x20202020u},
             {1, C("v210")}, {3, C("BGRA")},  {24, C("b48r")}, {0, 0x20202020u}, {16, C("r10k")}};
  for (const PF& p : pfs)
    EXPECT_EQ(StreamsFourcc::ConvertVyxPixelFormatToFourcc(static_cast<Vyx_PixelFormat>(p.format)), p.code) << p.format;
  EXPECT_EQ(StreamsFourcc::ConvertFourccToVyxPixelFormat(C("YUY2")), 6);
  EXPECT_EQ(StreamsFourcc::ConvertFourccToVyxPixelFormat(0x1234), 0);

  struct AS {
    int bytes;
    // Big-endian and floating point. Both matter besides the sample size: 4 bytes give 23ni as
    // little-endian integers but fl32 as big-endian floats.
    bool be, fl;
    uint32_t code;
  } as[] = {{2, false, false, C("sowt")}, {2, true, false, C("twos")}, {3, false, false, C("42ni")},
            {3, true, false, C("in24")},  {4, false, false, C("23ni")}, {4, true, true, C("fl32")},
            {8, true, true, C("fl64")},   {8, false, false, C("v210")}, {1, false, false, C("v210")}};
  for (const AS& a : as) {
    // Starting from v210 makes an unsupported combination visible: for 1-byte samples and
    // little-endian 8-byte integers the code stays as it was.
    StreamsFourcc f(C("v210"));
    EXPECT_EQ(f.SetViaAudioSettings(a.bytes, a.be, a.fl), a.code) << a.bytes;
  }
  // The extension is accepted with a leading dot here and without one below, but the upper-case
  // form at the end finds nothing.
  char ext[] = ".mov";
  std::vector<uint32_t> mov;
  for (unsigned i = 0; i < StreamsFourcc::QueryFourccStringByExtensionCount(StreamsFourccFamily_Video, ext); ++i)
    mov.push_back(StreamsFourcc::QueryFourccStringByExtension(StreamsFourccFamily_Video, ext, i));
  // The vectors are compared in order, so the sequence in which codes are offered for an extension
  // is fixed too.
  EXPECT_EQ(mov, (std::vector<uint32_t>{24u, 32u, C("R10k"), C("2vuy"), C("v210")}));
  EXPECT_EQ(StreamsFourcc::QueryFourccStringByExtensionCount(StreamsFourccFamily_Video, "avi"), 3u);
  EXPECT_EQ(StreamsFourcc::QueryFourccStringByExtensionCount(StreamsFourccFamily_Video, "wav"), 1u);
  EXPECT_EQ(StreamsFourcc::QueryFourccStringByExtensionCount(StreamsFourccFamily_Audio, "wav"), 4u);
  EXPECT_EQ(StreamsFourcc::QueryFourccStringByExtension(StreamsFourccFamily_Audio, "wav", 3), C("23lf"));
  // Index 3 is the last of the four audio codes for wav; one past it gives 0 instead of reading
  // on.
  EXPECT_EQ(StreamsFourcc::QueryFourccStringByExtension(StreamsFourccFamily_Audio, "wav", 4), 0u);
  EXPECT_EQ(StreamsFourcc::QueryFourccStringByExtensionCount(StreamsFourccFamily_Video, ".MOV"), 0u);
}

TEST(StreamsFourcc, TextForms) {
  char t[16];
  // A numeric code is written in decimal, not as four raw characters.
  StreamsFourcc::QueryFourccString(24, t, sizeof(t));
  EXPECT_STREQ(t, "24");
  std::strcpy(t, "zzzz");
  // Four characters and the terminator need 5 bytes. With only 4 the result is empty rather than a
  // shortened code, which could be mistaken for another one.
  StreamsFourcc::QueryFourccString(C("v210"), t, 4);
  EXPECT_STREQ(t, "");
  StreamsFourcc::QueryFourccString(C("v210"), t, 5);
  EXPECT_STREQ(t, "v210");
  std::strcpy(t, "zzzzzz");
  // Descriptions, unlike codes, may be cut: a size of 4 leaves three characters and the
  // terminator.
  StreamsFourcc::QueryFourccDescription(StreamsFourccFamily_Video, 0, t, 4);
  EXPECT_STREQ(t, "16 ");
  std::strcpy(t, "zzzzzz");
  // The ten audio entries have indexes 0 to 9, so index 10 must leave the caller's buffer
  // untouched.
  StreamsFourcc::QueryFourccDescription(StreamsFourccFamily_Audio, 10, t, 16);
  EXPECT_STREQ(t, "zzzzzz");
  StreamsFourcc::QueryFourccDescription(StreamsFourccFamily_Audio, 9, t, 16);
  EXPECT_STREQ(t, "64 bit BE PCM");
  // A size of 0 has no room even for a terminator; the call only has to return.
  StreamsFourcc::QueryFourccDescription(StreamsFourccFamily_Audio, 9, t, 0);
  // Swapping twice restores the value whatever the byte order of the machine. The next check
  // expects no change at all, which holds on a little-endian machine.
  EXPECT_EQ(StreamsFuncBigEndianFloat(StreamsFuncBigEndianFloat(1.5f)), 1.5f);
  EXPECT_EQ(StreamsFuncLittleEndianFloat(2.5f), 2.5f);
}

TEST(StreamsFourcc, BuildScanWritesWholeGroupsOnly) {
  struct Case {
    const char* code;
    int width;
    // Bytes of the whole groups that fit in the width. For v210, 1280 pixels hold 213 full groups
    // of 6, so 213 * 16 = 3408 bytes are written, although the padded row takes 3456. For 2vuy, 9
    // pixels make 4 pairs of 4 bytes.
    uint64_t bytes;
  } cases[] = {{"v210", 1280, 213 * 16}, {"YV12", 100, 0}, {"TEXT", 100, 0}, {"BGRA", 10, 40}, {"24BG", 10, 30},
               {"2vuy", 9, 16},          {"B64A", 3, 24},  {"BGRF", 2, 32}, {"R10k", 5, 20}, {"    ", 5, 0},
               {"b48r", 4, 24}};
  for (const Case& c : cases) {
    StreamsFourcc f(C(c.code));
    EXPECT_EQ(f.ScanBytes(c.width), c.bytes) << c.code;
    std::vector<uint8_t> line(8192, 0xEE);
    StreamsColor red(255, 0, 0, StreamsColorSpace_RGB8);
    f.BuildScan(line.data(), c.width, red);
    // Ends one past the last byte that differs from the marker. A written byte that happens to be
    // 0xEE would go unnoticed, so this is checked as an upper bound, not as an exact length.
    size_t last = 0;
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] != 0xEE) last = i + 1;
    EXPECT_LE(last, c.bytes) << c.code;
  }
  std::vector<uint8_t> line(64);
  // Full red is 1023 << 20 = 0x3FF00000, which R10k stores highest byte first as 3F F0 00 00.
  StreamsColor red(1023, 0, 0, StreamsColorSpace_RGB10);
  StreamsFourcc("R10k").BuildScan(line.data(), 4, red);
  EXPECT_EQ(line[0], 0x3F);  // red in bits 20-29, its top bits first
  EXPECT_EQ(line[1], 0xF0);
  // The same word is stored lowest byte first, so 3F moves to index 3 and F0 to index 2.
  StreamsFourcc("r10k").BuildScan(line.data(), 4, red);
  EXPECT_EQ(line[3], 0x3F);
  EXPECT_EQ(line[2], 0xF0);
}

// One scan per line of a four-line picture (ffmpeg's v210 reader gives
// zeros for fewer lines), in a colour given in the layout's own space:
// ffmpeg must decode every pixel to those numbers.
TEST(StreamsFourcc, BuildScanLinesDecodeInFfmpeg) {
  if (!streamstest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct ScanCase {
    // Holds the code, picture size, ffmpeg input options, decoded pixel format and how to read the
    // samples. The final flag is true only for R10k, whose words are stored high byte first
    // although ffmpeg is told x2rgb10le.
    streamstest::PeerCase peer;
    StreamsColor colour;
  } cases[] = {
      {{"rgb ", 12, 4, "-f rawvideo -pix_fmt rgb24", "rgb24", 0, false}, {200, 60, 30, StreamsColorSpace_RGB8}},
      {{"24BG", 12, 4, "-f rawvideo -pix_fmt bgr24", "rgb24", 0, false}, {200, 60, 30, StreamsColorSpace_RGB8}},
      {{"BGRA", 12, 4, "-f rawvideo -pix_fmt bgra", "rgb24", 0, false}, {200, 60, 30, StreamsColorSpace_RGB8}},
      {{"ABGR", 12, 4, "-f rawvideo -pix_fmt abgr", "rgb24", 0, false}, {7, 130, 250, StreamsColorSpace_RGB8}},
      {{"RGBA", 12, 4, "-f rawvideo -pix_fmt rgba", "rgb24", 0, false}, {7, 130, 250, StreamsColorSpace_RGB8}},
      {{"ARGB", 12, 4, "-f rawvideo -pix_fmt argb", "rgb24", 0, false}, {7, 130, 250, StreamsColorSpace_RGB8}},
      {{"2vuy", 12, 4, "-f rawvideo -pix_fmt uyvy422", "yuv422p", 1, false}, {180, 90, 200, StreamsColorSpace_YUV8Full}},
      {{"yuv2", 12, 4, "-f rawvideo -pix_fmt uyvy422", "yuv422p", 1, false}, {35, 160, 70, StreamsColorSpace_YUV8Full}},
      {{"YUY2", 12, 4, "-f rawvideo -pix_fmt yuyv422", "yuv422p", 1, false}, {180, 90, 200, StreamsColorSpace_YUV8Full}},
      {{"v210", 96, 4, "-f v210", "yuv422p10le", 2, false}, {700, 300, 900, StreamsColorSpace_YUV10Full}},
      {{"r10k", 12, 4, "-f rawvideo -pix_fmt x2rgb10le", "gbrp10le", 3, false}, {1000, 500, 20, StreamsColorSpace_RGB10}},
      {{"R10k", 12, 4, "-f rawvideo -pix_fmt x2rgb10le", "gbrp10le", 3, true}, {1000, 500, 20, StreamsColorSpace_RGB10}},
      {{"b48r", 12, 4, "-f rawvideo -pix_fmt rgb48le", "rgb48le", 4, false}, {60000, 30000, 1000, StreamsColorSpace_RGB16}},
      {{"B64A", 12, 4, "-f rawvideo -pix_fmt bgra64le", "rgb48le", 4, false}, {60000, 30000, 1000, StreamsColorSpace_RGB16}},
  };
  const std::string dir = vyxtest::MakeTempFolder("scan");
  for (const ScanCase& s : cases) {
    const streamstest::PeerCase& c = s.peer;
    SCOPED_TRACE(c.code);
    StreamsFourcc f(C(c.code));
    // Rows are spaced by the padded size, while BuildScan fills only whole groups. The widths are
    // chosen so that both agree: 96 pixels of v210 are exactly two blocks of 48, or 256 bytes.
    const uint32_t pitch = f.QueryBufferSize(c.width);
    // The 0x55 filler keeps bytes that were never written from passing as zero samples.
    std::vector<uint8_t> picture(static_cast<size_t>(pitch) * c.height, 0x55);
    StreamsColor colour = s.colour;
    for (int y = 0; y < c.height; ++y) f.BuildScan(picture.data() + static_cast<size_t>(y) * pitch, c.width, colour);
    std::string command;
    const std::vector<uint8_t> decoded = streamstest::Decode(c, picture, dir, &command);
    // Sampling indexes into the decoded bytes, so an empty result has to end the test here.
    ASSERT_FALSE(decoded.empty()) << command;
    int want[3], got[3];
    // The picture has a single colour, so one set of expected numbers serves for all its pixels.
    streamstest::Expected(c, s.colour, want);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        streamstest::Sample(c, decoded, x, y, got);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(got[k], want[k]) << "pixel " << x << "," << y << " component " << k;
      }
  }
}

// Layouts ffmpeg has no raw format for: each pixel's bytes as the layout
// lays them out, and nothing past the last whole group.
TEST(StreamsFourcc, BuildScanPixelBytesOfOtherLayouts) {
  // Multi-byte samples are listed low byte first unless a comment says otherwise: 60000 is 0xEA60
  // and appears as 60 EA, and the float 1.0 is 0x3F800000 and appears as 00 00 80 3F. The alpha
  // sample is at its maximum in the layouts that have one.
  struct ByteCase {
    const char* code;
    StreamsColor colour;
    // A width that is not a multiple of the group shows the rounding down: 19 pixels in groups of
    // eight write 16, and 5 pixels in pairs write 2 pairs.
    int width, repeats;          // pixels asked for, pixels (pairs) written
    std::vector<uint8_t> pixel;  // the bytes of each
  } cases[] = {
      // A, R, G, B as little-endian 16-bit words.
      {"A64B", {60000, 30000, 1000, StreamsColorSpace_RGB16}, 3, 3, {0xFF, 0xFF, 0x60, 0xEA, 0x30, 0x75, 0xE8, 0x03}},
      // B, G, R, A as little-endian floats.
      {"BGRF", {0.5, 0.25, 1.0, StreamsColorSpace_RGBFloat}, 2, 2,
       {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F}},
      {"FRGB", {0.5, 0.25, 1.0, StreamsColorSpace_RGBFloat}, 2, 2,
       {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F}},
      // 1000 << 20 | 500 << 10 | 20 = 0x3E87D014, big- and little-endian.
      {"R10g", {1000, 500, 20, StreamsColorSpace_RGB10}, 3, 3, {0x3E, 0x87, 0xD0, 0x14}},
      {"r10g", {1000, 500, 20, StreamsColorSpace_RGB10}, 3, 3, {0x14, 0xD0, 0x87, 0x3E}},
      // Camera raw rows in the RGB branch get zero words, in groups of eight.
      {"C10s", {1000, 500, 20, StreamsColorSpace_RGB10}, 19, 16, {0, 0, 0, 0}},
      // Y, Cb, Y, Cr for every pair.
      {"yuvs", {180, 90, 200, StreamsColorSpace_YUV8Full}, 5, 2, {180, 90, 180, 200}},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.code);
    StreamsFourcc f(C(c.code));
    std::vector<uint8_t> line(512, 0xEE);
    StreamsColor colour = c.colour;
    f.BuildScan(line.data(), c.width, colour);
    size_t at = 0;
    for (int n = 0; n < c.repeats; ++n)
      for (uint8_t b : c.pixel) ASSERT_EQ(line[at++], b) << "byte " << at - 1;
    // After the loop, at is the total number of bytes expected, so this is the first one that must
    // still hold the marker.
    EXPECT_EQ(line[at], 0xEE) << "byte past the last group";
  }
}

TEST(StreamsFourcc, Silence) {
  std::vector<uint8_t> s(64, 0xEE);
  // A video code has no silence, so nothing is written.
  StreamsFourcc("v210").BuildSilence(s.data(), 8);
  EXPECT_EQ(s[0], 0xEE);
  // Five samples of 3 bytes cover indexes 0 to 14 and leave byte 15 alone. The fl64 call then
  // clears that byte, since two samples of 8 bytes reach index 15.
  StreamsFourcc("in24").BuildSilence(s.data(), 5);
  EXPECT_EQ(s[14], 0);
  EXPECT_EQ(s[15], 0xEE);
  StreamsFourcc("fl64").BuildSilence(s.data(), 2);
  EXPECT_EQ(s[15], 0);
  EXPECT_EQ(s[16], 0xEE);
}

}  // namespace
