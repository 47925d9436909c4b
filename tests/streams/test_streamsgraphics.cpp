#include "streamsgraphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
struct PeerCase {
  const char* code;
  int width, height;
  const char* input;   // ffmpeg input options
  const char* output;  // ffmpeg output pixel format
  int planar;          // 0 packed rgb24/rgb48le, 1 yuv422p, 2 yuv422p10le, 3 gbrp10le
  bool byteSwap32;     // feed the buffer byte-swapped per 32-bit word
};

const PeerCase kPeers[] = {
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

bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The three components ffmpeg should give back for a colour, in the output's order.
void Expected(const PeerCase& c, const StreamsColor& col, int out[3]) {
  int a = 0;
  switch (c.planar) {
    case 0: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_RGB8); break;
    case 1: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_YUV8Full); break;
    case 2: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_YUV10Full); break;
    case 3: {
      int r, g, b;
      col.Query(r, g, b, a, StreamsColorSpace_RGB10);
      out[0] = g;
      out[1] = b;
      out[2] = r;
      break;
    }
    case 4: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_RGB16); break;
  }
}

// Components of pixel (x, y) of the decoded frame.
void Sample(const PeerCase& c, const std::vector<uint8_t>& d, int x, int y, int out[3]) {
  const int w = c.width, h = c.height;
  auto u16 = [&](size_t at) { return d[at] | (d[at + 1] << 8); };
  switch (c.planar) {
    case 0:
      for (int k = 0; k < 3; ++k) out[k] = d[(static_cast<size_t>(y) * w + x) * 3 + k];
      break;
    case 1: {
      size_t ysz = static_cast<size_t>(w) * h, csz = static_cast<size_t>(w / 2) * h;
      out[0] = d[static_cast<size_t>(y) * w + x];
      out[1] = d[ysz + static_cast<size_t>(y) * (w / 2) + x / 2];
      out[2] = d[ysz + csz + static_cast<size_t>(y) * (w / 2) + x / 2];
      break;
    }
    case 2: {
      size_t ysz = static_cast<size_t>(w) * h * 2, csz = static_cast<size_t>(w / 2) * h * 2;
      out[0] = u16((static_cast<size_t>(y) * w + x) * 2);
      out[1] = u16(ysz + (static_cast<size_t>(y) * (w / 2) + x / 2) * 2);
      out[2] = u16(ysz + csz + (static_cast<size_t>(y) * (w / 2) + x / 2) * 2);
      break;
    }
    case 3: {
      size_t psz = static_cast<size_t>(w) * h * 2;
      for (int k = 0; k < 3; ++k) out[k] = u16(k * psz + (static_cast<size_t>(y) * w + x) * 2);
      break;
    }
    case 4:
      for (int k = 0; k < 3; ++k) out[k] = u16((static_cast<size_t>(y) * w + x) * 6 + k * 2);
      break;
  }
}

TEST(StreamsGraphics, PaintedBuffersDecodeInFfmpeg) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("painter");
  const StreamsColor picture(200, 60, 30, StreamsColorSpace_RGB8);
  const StreamsColor matte(0, 0, 0, StreamsColorSpace_RGB8);
  for (const PeerCase& c : kPeers) {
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
    if (c.byteSwap32)
      for (size_t i = 0; i + 4 <= buf.size(); i += 4) std::swap(buf[i], buf[i + 3]), std::swap(buf[i + 1], buf[i + 2]);
    const std::string in = dir + "/" + c.code + std::to_string(c.width) + ".raw";
    const std::string out = in + ".out";
    {
      std::ofstream o(in, std::ios::binary);
      o.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    }
    const std::string cmd = "ffmpeg -v error -y " + std::string(c.input) + " -s " + std::to_string(c.width) + "x" +
                            std::to_string(c.height) + " -i '" + in + "' -f rawvideo -pix_fmt " + c.output + " '" +
                            out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint8_t> d = ReadAll(out);
    ASSERT_FALSE(d.empty());
    int want[3], got[3];
    struct Probe {
      int x, y;
      bool inside;
    } probes[] = {{c.width / 2, c.height / 2, true}, {12, 4, true},       {c.width - 18, c.height - 5, true},
                  {0, 0, false},                     {c.width - 1, 2, false}, {4, c.height / 2, false},
                  {c.width - 2, c.height / 2, false}, {c.width / 2, c.height - 1, false}};
    for (const Probe& p : probes) {
      Expected(c, p.inside ? picture : matte, want);
      Sample(c, d, p.x, p.y, got);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], want[k]) << "pixel " << p.x << "," << p.y << " comp " << k;
    }
  }
}

}  // namespace
