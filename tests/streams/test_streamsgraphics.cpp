#include "streamsgraphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "streamsffmpegpeer.h"
#include "vyxtestenv.h"

namespace {

uint32_t C(const char* s) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

TEST(StreamsGraphics, NothingWithoutBitmapOrOutside) {
  StreamsGraphics g;
  g.DrawRect(0, 0, 10, 10);  // no bitmap: no crash, nothing to write
  std::vector<uint8_t> buf(16 * 8 * 4, 0xEE);
  g.SetBitmap(buf.data(), 16, 8, 64, C("BGRA"));
  EXPECT_EQ(g.QueryWidth(), 16);
  EXPECT_EQ(g.QueryHeight(), 8);
  g.SetForeColor(StreamsColor(1, 2, 3, StreamsColorSpace_RGB8));
  g.DrawRect(StreamsRect(20, 20, 30, 30));
  g.DrawAntiRect(StreamsRect(-5, -5, 100, 100));
  g.DrawAntiRect(StreamsRect(40, 40, 50, 50));
  for (uint8_t b : buf) ASSERT_EQ(b, 0xEE);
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

TEST(StreamsGraphics, PaintedBuffersDecodeInFfmpeg) {
  if (!streamstest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("painter");
  const StreamsColor picture(200, 60, 30, StreamsColorSpace_RGB8);
  const StreamsColor matte(0, 0, 0, StreamsColorSpace_RGB8);
  for (const streamstest::PeerCase& c : kPeers) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.width));
    StreamsFourcc f(C(c.code));
    const uint32_t pitch = f.QueryBufferSize(c.width);
    std::vector<uint8_t> buf(static_cast<size_t>(pitch) * c.height, 0x55);
    StreamsGraphics g;
    g.SetBitmap(buf.data(), c.width, c.height, pitch, C(c.code), buf.size());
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
    struct Probe {
      int x, y;
      bool inside;
    } probes[] = {{c.width / 2, c.height / 2, true}, {12, 4, true},       {c.width - 18, c.height - 5, true},
                  {0, 0, false},                     {c.width - 1, 2, false}, {4, c.height / 2, false},
                  {c.width - 2, c.height / 2, false}, {c.width / 2, c.height - 1, false}};
    for (const Probe& p : probes) {
      streamstest::Expected(c, p.inside ? picture : matte, want);
      streamstest::Sample(c, d, p.x, p.y, got);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], want[k]) << "pixel " << p.x << "," << p.y << " comp " << k;
    }
  }
}

}  // namespace
