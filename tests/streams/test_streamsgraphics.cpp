/*
 * Paints filled rectangles and mattes into caller-owned pixel buffers and checks which bytes
 * change and to what. A painter is given a bitmap with its size, pitch and code, then a fore
 * colour, and only then draws. DrawRect fills the inside of a rectangle, DrawAntiRect everything
 * in the bitmap outside it. Results are compared with fixed bytes, with samples decoded by ffmpeg,
 * and with frames ffmpeg generates itself.
 */
#include "streamsgraphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "streamsffmpegpeer.h"
#include "vyxtestenv.h"

namespace {

// All four characters are read, so a three-letter code needs its trailing space.
uint32_t C(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

TEST(StreamsGraphics, NothingWithoutBitmapOrOutside) {
  StreamsGraphics g;
  g.DrawRect(0, 0, 10, 10);  // no bitmap: no crash, nothing to write
  std::vector<uint8_t> buf(16 * 8 * 4, 0xEE);
  // The pitch of 64 is 16 pixels of 4 bytes. No buffer size is given here, unlike in the next
  // test.
  g.SetBitmap(buf.data(), 16, 8, 64, C("BGRA"));
  EXPECT_EQ(g.QueryWidth(), 16);
  EXPECT_EQ(g.QueryHeight(), 8);
  g.SetForeColor(StreamsColor(1, 2, 3, StreamsColorSpace_RGB8));
  g.DrawRect(StreamsRect(20, 20, 30, 30));
  // A rectangle that covers the whole bitmap leaves nothing outside to paint.
  g.DrawAntiRect(StreamsRect(-5, -5, 100, 100));
  // A rectangle that misses the bitmap entirely also paints nothing, instead of covering the whole
  // picture with matte.
  g.DrawAntiRect(StreamsRect(40, 40, 50, 50));
  for (uint8_t b : buf) ASSERT_EQ(b, 0xEE);
  // Right and bottom are exclusive: only pixels 2 and 3 of row 1 are filled. Pixel (2, 1) starts
  // at byte 64 + 2 * 4.
  g.DrawRect(StreamsRect(2, 1, 4, 2));
  EXPECT_EQ(buf[64 + 8], 3);       // B G R A at pixel (2, 1)
  EXPECT_EQ(buf[64 + 8 + 2], 1);
  EXPECT_EQ(buf[64 + 8 + 3], 255);
  EXPECT_EQ(buf[64 + 16], 0xEE);   // pixel (4, 1) untouched
  EXPECT_EQ(buf[64 + 4], 0xEE);    // pixel (1, 1) untouched
}

TEST(StreamsGraphics, KnownBufferSizeStopsRows) {
  std::vector<uint8_t> buf(64 * 3 + 8, 0xEE);
  StreamsGraphics g;
  // Claims 8 rows but the buffer holds three and a bit.
  g.SetBitmap(buf.data(), 16, 8, 64, C("BGRA"), 64 * 3 + 8);
  // The fourth row would need bytes 192 to 255, but the buffer ends after 200. It is skipped as a
  // whole, so byte 192 keeps its marker, while byte 191, the last of the third row, is painted.
  g.DrawRect(0, 0, 16, 8);
  EXPECT_EQ(buf[64 * 3 - 1], 255);
  EXPECT_EQ(buf[64 * 3], 0xEE);
}

// Paints a picture and a letterbox matte around it, lets ffmpeg decode the
// raw buffer, and compares the decoded samples with the colours asked for.
const streamstest::PeerCase kPeers[] = {
    {"BGRA", 64, 24, "-f rawvideo -pix_fmt bgra", "rgb24", 0, false},
    {"bgrA", 64, 24, "-f rawvideo -pix_fmt bgra", "rgb24", 0, false},
    {"RGBA", 64, 24, "-f rawvideo -pix_fmt rgba", "rgb24", 0, false},
    {"ARGB", 64, 24, "-f rawvideo -pix_fmt argb", "rgb24", 0, false},
    {"ABGR", 64, 24, "-f rawvideo -pix_fmt abgr", "rgb24", 0, false},
    {"24BG", 64, 24, "-f rawvideo -pix_fmt bgr24", "rgb24", 0, false},
    {"rgb ", 64, 24, "-f rawvideo -pix_fmt rgb24", "rgb24", 0, false},
    {"2vuy", 64, 24, "-f rawvideo -pix_fmt uyvy422", "yuv422p", 1, false},
    {"UYVY", 64, 24, "-f rawvideo -pix_fmt uyvy422", "yuv422p", 1, false},
    {"YUY2", 64, 24, "-f rawvideo -pix_fmt yuyv422", "yuv422p", 1, false},
    {"yuvs", 64, 24, "-f rawvideo -pix_fmt yuyv422", "yuv422p", 1, false},
    {"v210", 96, 24, "-f v210", "yuv422p10le", 2, false},
    {"v210", 1280, 16, "-f v210", "yuv422p10le", 2, false},
    {"r10k", 64, 24, "-f rawvideo -pix_fmt x2rgb10le", "gbrp10le", 3, false},
    {"R10k", 64, 24, "-f rawvideo -pix_fmt x2rgb10le", "gbrp10le", 3, true},
    {"b48r", 64, 24, "-f rawvideo -pix_fmt rgb48le", "rgb48le", 4, false},
    {"B64A", 64, 24, "-f rawvideo -pix_fmt bgra64le", "rgb48le", 4, false},
};

// What the decoded samples of a painted colour must be: YCbCr layouts hold
// studio levels (Y 16-235, Cb and Cr 16-240 around 128, four times that in
// 10 bits), the RGB layouts the colour's own components.
void Painted(const streamstest::PeerCase& c, const StreamsColor& colour, int out[3]) {
  // Values 1 and 2 are the 8-bit and 10-bit YCbCr cases; the others compare components directly.
  if (c.planar != 1 && c.planar != 2) return streamstest::Expected(c, colour, out);
  double y, cb, cr;
  // The float form has Y from 0 to 1 and chroma centred on 0.5, which is why 0.5 is taken off
  // before stretching.
  colour.Query(y, cb, cr, StreamsColorSpace_YUVFloat);
  const double scale = c.planar == 2 ? 4 : 1;
  // White has y = 1, giving 16 + 219 = 235, or 940 in 10 bits. Scaling comes before rounding, so
  // the 10-bit result keeps the finer steps.
  out[0] = static_cast<int>(std::lround(scale * (16 + 219 * y)));
  out[1] = static_cast<int>(std::lround(scale * (128 + 224 * (cb - 0.5))));
  out[2] = static_cast<int>(std::lround(scale * (128 + 224 * (cr - 0.5))));
}

TEST(StreamsGraphics, PaintedBuffersDecodeInFfmpeg) {
  if (!streamstest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("painter");
  const StreamsColor picture(200, 60, 30, StreamsColorSpace_RGB8);
  const StreamsColor matte(0, 0, 0, StreamsColorSpace_RGB8);
  for (const streamstest::PeerCase& c : kPeers) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.width));
    StreamsFourcc f(C(c.code));
    const uint32_t pitch = f.QueryBufferSize(c.width);
    // 0x55 is the value of no painted colour here by design of the probes: bytes left unpainted
    // would show up as wrong samples.
    std::vector<uint8_t> buf(static_cast<size_t>(pitch) * c.height, 0x55);
    StreamsGraphics g;
    g.SetBitmap(buf.data(), c.width, c.height, pitch, C(c.code), buf.size());
    // The picture covers the whole bitmap first and the matte goes over its edges. In the opposite
    // order the picture would wipe out the bars.
    g.SetForeColor(picture);
    g.DrawRect(0, 0, c.width, c.height);
    // Letterbox: bars of 4 lines above and below, pillars of 12 pixels.
    const StreamsRect inner(12, 4, c.width - 12, c.height - 4);
    g.SetForeColor(matte);
    g.DrawAntiRect(inner);
    std::string command;
    const std::vector<uint8_t> d = streamstest::Decode(c, buf, dir, &command);
    ASSERT_FALSE(d.empty()) << command;
    int want[3], got[3];
    // Points just inside and outside the matte. (12, 4) is the first picture pixel and c.height -
    // 5 the last picture line, since the bottom edge is exclusive. At 1280 pixels of v210 the
    // probes at x = 1278 and 1279 lie past the 213 whole groups of 6, so the end of the row is
    // covered too.
    struct Probe {
      int x, y;
      bool inside;
    } probes[] = {{c.width / 2, c.height / 2, true}, {12, 4, true},       {c.width - 18, c.height - 5, true},
                  {0, 0, false},                     {c.width - 1, 2, false}, {4, c.height / 2, false},
                  {c.width - 2, c.height / 2, false}, {c.width / 2, c.height - 1, false}};
    for (const Probe& p : probes) {
      Painted(c, p.inside ? picture : matte, want);
      streamstest::Sample(c, d, p.x, p.y, got);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], want[k]) << "pixel " << p.x << "," << p.y << " comp " << k;
    }
  }
}

// Black and white painted into YCbCr layouts are the frames ffmpeg makes
// of those colours, byte for byte.
TEST(StreamsGraphics, BlackAndWhiteInYCbCrAreStudioLevels) {
  if (!streamstest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("painterlevels");
  struct Case {
    const char* code;
    int width;
    const char* output;  // ffmpeg output options
  };
  // 96 pixels are two full v210 blocks of 48, so the rows have no padding in which the two results
  // could differ.
  const Case cases[] = {{"2vuy", 64, "-pix_fmt uyvy422 -f rawvideo"}, {"v210", 96, "-c:v v210 -f rawvideo"}};
  const struct {
    const char* name;
    StreamsColor colour;
  } colours[] = {{"black", StreamsColor(0, 0, 0, StreamsColorSpace_RGB8)}, {"white", StreamsColor(255, 255, 255, StreamsColorSpace_RGB8)}};
  for (const Case& c : cases)
    for (const auto& k : colours) {
      SCOPED_TRACE(std::string(c.code) + " " + k.name);
      StreamsFourcc f(C(c.code));
      const uint32_t pitch = f.QueryBufferSize(static_cast<unsigned int>(c.width));
      std::vector<uint8_t> buf(static_cast<size_t>(pitch) * 4, 0);
      StreamsGraphics g;
      g.SetBitmap(buf.data(), static_cast<uint32_t>(c.width), 4, pitch, C(c.code), buf.size());
      g.SetForeColor(k.colour);
      g.DrawRect(0, 0, c.width, 4);
      const std::string out = dir + "/" + c.code + k.name + ".raw";
      // The lavfi colour source renders a single four-line frame, which is converted to the layout
      // under test. The output path is quoted so that the shell takes it as one word.
      const std::string command = "ffmpeg -v error -y -f lavfi -i color=c=" + std::string(k.name) + ":size=" + std::to_string(c.width) +
                                  "x4 -frames:v 1 " + c.output + " '" + out + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      std::ifstream in(out, std::ios::binary);
      const std::vector<uint8_t> peer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A size mismatch stops here, before the contents are compared.
      ASSERT_EQ(peer.size(), buf.size());
      EXPECT_EQ(peer, buf);
    }
  // The levels themselves: black is Y 16 (64), Cb and Cr 128 (512).
  std::vector<uint8_t> uyvy(8, 0);
  StreamsGraphics g;
  g.SetBitmap(uyvy.data(), 4, 1, 8, C("2vuy"), uyvy.size());
  g.SetForeColor(StreamsColor(0, 0, 0, StreamsColorSpace_RGB8));
  g.DrawRect(0, 0, 4, 1);
  EXPECT_EQ(uyvy, (std::vector<uint8_t>{128, 16, 128, 16, 128, 16, 128, 16}));
  std::vector<uint8_t> v210(128, 0);
  // Only the bitmap is replaced; the black fore colour set above still applies.
  g.SetBitmap(v210.data(), 6, 1, 128, C("v210"), v210.size());
  g.DrawRect(0, 0, 6, 1);
  // Rebuilds the first little-endian word. The cast keeps the top byte from being shifted into the
  // sign bit of an int.
  const uint32_t first = v210[0] | v210[1] << 8 | v210[2] << 16 | static_cast<uint32_t>(v210[3]) << 24;
  EXPECT_EQ(first, 512u << 20 | 64u << 10 | 512u);  // Cr, Y, Cb
}

}  // namespace
