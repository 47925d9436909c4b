/*
 * Tests the Cineon module with frames whose 10-bit codes are computed from the pixel position, so
 * the codes can be recomputed wherever they come back. Pattern builds the frames, WriteCin adds a
 * frame rate and a path, and ReadCin feeds the bytes, often altered first, to the reader. A
 * written file is 2048 bytes of header followed by tight rows of 32-bit words. The peer tests
 * compare the codes with what ImageMagick and OpenImageIO make of the same file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "filepeer.h"
#include "imagerig.h"
#include "streamsfilecin.h"
#include "vyxtestenv.h"

using namespace filetest;
using namespace imagetest;

namespace {


// Each channel has its own slope in x and y, so swapped channels, rows or columns give other
// values. The results stay within 10 bits, and green runs backwards from 1000 without reaching 0.
// Pixel (1, 2) gives r = 35, g = 1000 - 89 = 911, b = 137.
void Rgb(int x, int y, uint32_t& r, uint32_t& g, uint32_t& b) {
  r = static_cast<uint32_t>(x * 29 + y * 3) % 1024;
  g = static_cast<uint32_t>(1000 - (x * 7 + y * 41) % 1000);
  b = static_cast<uint32_t>(x * 13 + y * 17 + 90) % 1024;
}

// Big-endian 10-bit RGB words of the pattern.
StreamsDataVideoImage Pattern(const char* fourcc, int width, int height, long long rowBytes = 0, bool bottomUp = false) {
  if (rowBytes == 0) rowBytes = 4LL * width;
  // The 0xAB filling survives only past 4 * width in a row, so padding that slipped into a file
  // would show.
  StreamsDataVideoImage image = MakeImage(fourcc, width, height, rowBytes, [](size_t) { return 0xAB; }, bottomUp);
  uint8_t* p = Pixels(image);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t r, g, b;
      Rgb(x, y, r, g, b);
      // Red takes bits 31 to 22, green 21 to 12, blue 11 to 2, and the low two bits stay 0. Pixel
      // (0, 0) with 0, 1000, 90 gives 0x003E8168, stored high byte first whatever the fourcc.
      const uint32_t word = r << 22 | g << 12 | b << 2;
      for (int i = 0; i < 4; ++i) p[y * rowBytes + 4 * x + i] = static_cast<uint8_t>(word >> (24 - 8 * i));
    }
  return image;
}

std::vector<uint8_t> WriteCin(StreamsDataVideoImage& image, double fps = 24.0, StreamsErr expect = 0,
                              const char* path = "/clips/scan/frame0001.cin") {
  StreamsDataMedia media;
  VyxTimeBase tb;
  // The rate is kept as thousandths over 1000, so 29.97 becomes 29970/1000; rounding guards
  // against a product that lands just below the whole number.
  tb.SetFrameRate(static_cast<long long>(std::lround(fps * 1000)), 1000);
  media.SetType(6, tb);
  return WriteWith<StreamsFileCin>(image, media, expect, path);
}

ReadBack ReadCin(const std::vector<uint8_t>& bytes) { return ReadWith<StreamsFileCin>(bytes); }

}  // namespace

TEST(StreamsFileCin, HeaderOfAnHdFrame) {
  StreamsDataVideoImage image = Pattern("R10g", 1920, 1080);
  // Taken before the write to compare with the stamps in the header. Only year and month are
  // compared, so the day may change in between.
  const std::time_t before = std::time(nullptr);
  const std::vector<uint8_t> f = WriteCin(image, 25.0);
  ASSERT_EQ(f.size(), 2048u + 8294400u);
  // The next checks cover the magic, the data offset 0x800 = 2048 and the file size 0x7E9800 =
  // 8296448, which is 2048 + 1920 * 1080 * 4, all big-endian.
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 4), (std::vector<uint8_t>{0x80, 0x2A, 0x5F, 0xD7}));
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 4, f.begin() + 8), (std::vector<uint8_t>{0, 0, 8, 0}));
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 20, f.begin() + 24), (std::vector<uint8_t>{0, 0x7E, 0x98, 0}));
  EXPECT_EQ(Be32(f, 8), 1024u);
  EXPECT_EQ(Be32(f, 12), 1024u);
  EXPECT_EQ(Be32(f, 16), 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 24), "V4.5");
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 32), "/clips/scan/frame0001.cin");
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 720), "/clips/scan/frame0001.cin");
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 908), "Software");
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 940), "v1.0.0");
  // The date and time of the write, in UTC.
  const std::string date(reinterpret_cast<const char*>(f.data() + 132));
  const std::string clock(reinterpret_cast<const char*>(f.data() + 144));
  EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{4}:[0-9]{2}:[0-9]{2}"))) << date;
  EXPECT_TRUE(std::regex_match(clock, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}UTC"))) << clock;
  std::tm utc;
  gmtime_r(&before, &utc);
  EXPECT_EQ(std::stoi(date.substr(0, 4)), utc.tm_year + 1900);
  EXPECT_EQ(std::stoi(date.substr(5, 2)), utc.tm_mon + 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 820)), date);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 832)), clock);
  EXPECT_EQ(f[193], 3);
  for (int i = 0; i < 8; ++i) {
    // The header has room for eight channels of 28 bytes each. Three are used, at 196, 224 and
    // 252, and the checked fields of the other five must be zero.
    const size_t c = 196 + 28 * i;
    SCOPED_TRACE(i);
    // Red, green and blue printing density in universal metric.
    EXPECT_EQ(f[c], 0);
    EXPECT_EQ(f[c + 1], i < 3 ? i + 1 : 0);
    EXPECT_EQ(f[c + 2], i < 3 ? 10 : 0);
    EXPECT_EQ(Be32(f, c + 4), i < 3 ? 1920u : 0u);
    EXPECT_EQ(Be32(f, c + 8), i < 3 ? 1080u : 0u);
  }
  EXPECT_EQ(f[680], 0);
  EXPECT_EQ(f[681], 5);  // one pixel a 32-bit cell, left justified
  // In Cineon a field with all bits set counts as undefined.
  for (size_t at = 1024; at < 1036; ++at) EXPECT_EQ(f[at], 0xFF) << at;
  EXPECT_EQ(Be32(f, 1072), 0x41C80000u);  // 25.0
  EXPECT_EQ(std::memcmp(f.data() + 2048, Pixels(image), 8294400), 0);
}

TEST(StreamsFileCin, FormatsAndByteOrders) {
  // 'R10k' is written as 'R10g' is and reads back as the log format.
  for (const char* fourcc : {"R10g", "R10k"}) {
    StreamsDataVideoImage image = Pattern(fourcc, 6, 4);
    const std::vector<uint8_t> f = WriteCin(image);
    ReadBack r = ReadCin(f);
    ASSERT_EQ(r.open, 0);
    EXPECT_EQ(r.media.QueryInt64(2), Code("R10g"));
    EXPECT_EQ(r.media.QueryInt64(13), 6);
    EXPECT_EQ(r.media.QueryInt64(14), 4);
    EXPECT_EQ(r.media.QueryInt64(3), 24);
    EXPECT_EQ(r.media.QueryInt64(5), 1);
    EXPECT_EQ(r.media.QueryInt64(9), 0);
    EXPECT_EQ(r.media.QueryRect(8).QueryWidth(), 1);
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.image.QueryInt64(4), Code("R10g"));
    ASSERT_EQ(r.image.QueryInt64(10), 96);
    EXPECT_EQ(std::memcmp(Pixels(r.image), Pixels(image), 96), 0);
  }
  // A little-endian file: every number is taken little-endian.
  StreamsDataVideoImage image = Pattern("R10g", 3, 2);
  std::vector<uint8_t> f = WriteCin(image, 29.97);
  // The loop below turns the magic, data offset, width, height and frame rate. The pixel words
  // stay as written, so this part checks the status of the read and not the codes.
  auto flip = [&f](size_t at) { std::reverse(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at) + 4); };
  for (size_t at : {size_t(0), size_t(4), size_t(200), size_t(204), size_t(1072)}) flip(at);
  ReadBack r = ReadCin(f);
  ASSERT_EQ(r.open, 0);
  EXPECT_EQ(r.media.QueryInt64(2), Code("r10g"));
  EXPECT_EQ(r.media.QueryInt64(13), 3);
  EXPECT_EQ(r.media.QueryTimeBase(6).GetFrameTimeScale(), 29970);
  EXPECT_EQ(r.read, 0);
}

// Rates from 1 to 100 are taken, bounds included; for others and for NaN the reader falls back to
// 24. So 100.0 comes back as 100000/1000, while 100.5 and 0.5 both give 24000/1000.
TEST(StreamsFileCin, FrameRateField) {
  struct Case {
    float fps;
    long long scale;
  };
  for (Case c : {Case{29.97f, 29970}, Case{100.0f, 100000}, Case{1.0f, 1000}, Case{0.0f, 24000}, Case{100.5f, 24000},
                 Case{0.5f, 24000}, Case{std::nanf(""), 24000}, Case{24.0f, 24000}}) {
    StreamsDataVideoImage image = Pattern("R10g", 2, 2);
    std::vector<uint8_t> f = WriteCin(image);
    uint32_t bits;
    std::memcpy(&bits, &c.fps, 4);
    for (int i = 0; i < 4; ++i) f[1072 + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
    VyxTimeBase tb = ReadCin(f).media.QueryTimeBase(6);
    EXPECT_EQ(tb.GetFrameTimeScale(), c.scale) << c.fps;
    EXPECT_EQ(tb.GetFrameDuration(), 1000) << c.fps;
  }
}

TEST(StreamsFileCin, OrientationAndPaddedRows) {
  StreamsDataVideoImage up = Pattern("R10g", 4, 3, 0, true);
  const std::vector<uint8_t> f = WriteCin(up);
  EXPECT_EQ(f[192], 2);  // left to right, bottom to top, as the peers read it
  // The reader reports field 7 as 0 even for a file marked bottom to top, so the orientation does
  // not survive a round trip through the module.
  EXPECT_EQ(ReadCin(f).image.QueryInt64(7), 0);
  StreamsDataVideoImage down = Pattern("R10g", 4, 3);
  EXPECT_EQ(WriteCin(down)[192], 0);

  // Rows of 3 words take 12 bytes in a stride of 20. The file must hold 4 * 12 = 48 bytes, without
  // the 8 filler bytes of each row.
  StreamsDataVideoImage padded = Pattern("R10g", 3, 4, 20);
  const std::vector<uint8_t> g = WriteCin(padded);
  ASSERT_EQ(g.size(), 2048u + 48u);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(std::memcmp(g.data() + 2048 + 12 * row, Pixels(padded) + 20 * row, 12), 0);
}

TEST(StreamsFileCin, LongPathFillsTheNameFields) {
  // The path has 155 characters and the name fields 100 each. They end at 132 and 820, where the
  // dates begin, so a cut path has no closing zero and must be read with a length limit.
  const std::string path = "/" + std::string(150, 'p') + ".cin";
  StreamsDataVideoImage image = Pattern("R10g", 2, 1);
  const std::vector<uint8_t> f = WriteCin(image, 24.0, 0, path.c_str());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 32), 100), path.substr(0, 100));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 720), 100), path.substr(0, 100));
  EXPECT_EQ(f[132], '2');  // the date follows directly
  EXPECT_EQ(f[820], '2');
}

TEST(StreamsFileCin, WritesRefusedOrWithoutData) {
  {
    Rig<StreamsFileCin> rig;
    ASSERT_EQ(rig.Open(true), 0);
    // An arbitrary position that a seek to the start would change; with the empty buffer it shows
    // that the format is refused before the file is touched.
    rig.io.position = 77;
    StreamsDataVideoImage image = Pattern("r10k", 2, 2);
    EXPECT_EQ(rig.module->Write(image), 3);
    EXPECT_TRUE(rig.io.bytes.empty());
    EXPECT_EQ(rig.io.position, 77);  // no seek either
  }
  // With no lines, or below with no buffer, the status is 3 but the 2048 header bytes are already
  // out, unlike the refused format above.
  StreamsDataVideoImage flat = Pattern("R10g", 4, 0);
  EXPECT_EQ(WriteCin(flat, 24.0, 3).size(), 2048u);
  StreamsDataVideoImage empty;
  empty.SetType(4, static_cast<long long>(Code("R10k")));
  empty.SetType(1, 4LL);
  empty.SetType(2, 2LL);
  EXPECT_EQ(WriteCin(empty, 24.0, 3).size(), 2048u);
  for (int ok : {0, 1}) {
    Rig<StreamsFileCin> rig;
    ASSERT_EQ(rig.Open(true), 0);
    rig.io.failWritesAfter = ok;
    StreamsDataVideoImage image = Pattern("R10g", 2, 2);
    EXPECT_EQ(rig.module->Write(image), 5);
  }
}

TEST(StreamsFileCin, BadAndShortFiles) {
  StreamsDataVideoImage image = Pattern("R10g", 8, 4);
  const std::vector<uint8_t> good = WriteCin(image);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    StreamsErr open, read;
  };
  // The altered bytes sit at offsets the first test checks. 0x40 at byte 5 moves the data offset
  // from 2048 to 0x400800, far past the file's 2176 bytes. A width of 0x80000008 fails the open,
  // while 0x40000008 by 0x01000004 fits 31 bits each and is turned down only by the read, with 4.
  // Channel codes stand at 197, 225 and 253, one byte into each channel.
  const std::vector<Case> cases = {
      {"wrong magic", [](std::vector<uint8_t>& f) { f[1] = 0x2B; }, 5, 99},
      {"8-bit channel", [](std::vector<uint8_t>& f) { f[198] = 8; }, 5, 99},
      {"short header", [](std::vector<uint8_t>& f) { f.resize(2047); }, 5, 99},
      {"one byte of pixels missing", [](std::vector<uint8_t>& f) { f.pop_back(); }, 0, 5},
      {"data offset past the file", [](std::vector<uint8_t>& f) { f[5] = 0x40; }, 0, 5},
      {"width past 31 bits", [](std::vector<uint8_t>& f) { f[200] = 0x80; }, 5, 99},
      {"size past an image", [](std::vector<uint8_t>& f) { f[200] = 0x40; f[204] = 0x01; }, 0, 4},
      {"no lines", [](std::vector<uint8_t>& f) { std::memset(f.data() + 204, 0, 4); }, 0, 4},
      // Packing 0 and unnamed channels, as older files have them, read alike.
      {"older form", [](std::vector<uint8_t>& f) { f[681] = 0; f[197] = f[225] = f[253] = 0; }, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    c.change(f);
    ReadBack r = ReadCin(f);
    EXPECT_EQ(r.open, c.open) << c.what;
    EXPECT_EQ(r.read, c.read) << c.what;
  }
}

// Closing what is not open gives 1 and opening twice gives 2. A closed module can be opened again,
// so the last call gets as far as the seek and fails there with 5.
TEST(StreamsFileCin, OpenAndCloseStates) {
  Rig<StreamsFileCin> rig;
  EXPECT_EQ(rig.module->Close(), 1);
  ASSERT_EQ(rig.Open(true), 0);
  EXPECT_EQ(rig.module->Open(), 2);
  EXPECT_EQ(rig.module->Close(), 0);
  EXPECT_EQ(rig.module->Close(), 1);
  rig.io.failSeeks = true;
  EXPECT_EQ(rig.module->Open(), 5);
}

// Both tools are needed: ImageMagick writes the file for the second test, and OpenImageIO supplies
// the unconverted codes.
class StreamsFileCinPeer : public ::testing::Test {
protected:
  void SetUp() override {
    bool ok = false;
    Shell("convert -version >/dev/null 2>&1 && oiiotool --help >/dev/null 2>&1", &ok);
    if (!ok) GTEST_SKIP() << "ImageMagick or OpenImageIO not installed";
    dir = vyxtest::MakeTempFolder("cinpeer");
  }
  std::string dir;
};


TEST_F(StreamsFileCinPeer, PeersReadOurFiles) {
  for (bool bottomUp : {false, true}) {
    SCOPED_TRACE(bottomUp);
    StreamsDataVideoImage image = Pattern("R10g", 36, 20, 0, bottomUp);
    const std::string path = dir + "/ours.cin";
    ASSERT_TRUE(Save(path, WriteCin(image)));
    const std::string info = Shell("identify -verbose '" + path + "' 2>&1");
    EXPECT_NE(info.find("Geometry: 36x20+0+0"), std::string::npos) << info;
    EXPECT_NE(info.find("Depth: 10"), std::string::npos);
    EXPECT_NE(info.find(bottomUp ? "Orientation: BottomLeft" : "Orientation: TopLeft"), std::string::npos);
    const std::string oiio = Shell("oiiotool --info -v '" + path + "' 2>&1");
    EXPECT_NE(oiio.find("36 x   20, 3 channel, uint10 cineon"), std::string::npos) << oiio;
    EXPECT_NE(oiio.find("channel list: R, G, B"), std::string::npos) << oiio;
    EXPECT_NE(oiio.find(bottomUp ? "Orientation: 4" : "Orientation: 1"), std::string::npos) << oiio;
    EXPECT_NE(oiio.find("32-bit boundary, left justified"), std::string::npos) << oiio;
    // Both peers' pixels, in the file's row order (the orientation travels
    // as a tag, the rows are not turned).
    const std::string tiff = dir + "/oiio.tif";
    Shell("oiiotool '" + path + "' -d uint16 -o '" + tiff + "' 2>&1");
    // Setting the colorspace relabels the pixels without converting them; otherwise ImageMagick
    // could treat the codes as logarithmic and change them.
    for (const std::string& command :
         {"convert '" + path + "' -set colorspace sRGB -depth 16 -endian LSB rgb:- 2>/dev/null",
          "convert '" + tiff + "' -depth 16 -endian LSB rgb:- 2>/dev/null"}) {
      SCOPED_TRACE(command);
      const std::vector<uint16_t> rgb = Rgb16(command);
      ASSERT_EQ(rgb.size(), 36u * 20u * 3u);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 36; ++x) {
          uint32_t r, g, b;
          // Rgb gets the row number in the file for both orientations, since Pattern fills the
          // buffer in that order.
          Rgb(x, y, r, g, b);
          const uint16_t* p = &rgb[3 * (y * 36 + x)];
          // One step of tolerance, as the peers may round differently when they widen 10 bits to
          // 16.
          ASSERT_NEAR(p[0], To16(r), 1) << x << "," << y;
          ASSERT_NEAR(p[1], To16(g), 1) << x << "," << y;
          ASSERT_NEAR(p[2], To16(b), 1) << x << "," << y;
        }
    }
  }
}

TEST_F(StreamsFileCinPeer, WeReadPeerFiles) {
  const std::string src = dir + "/src.png";
  Shell("convert -size 36x20 gradient:'#10ff40'-'#ff0080' -depth 16 '" + src + "' 2>&1");
  // OpenImageIO reads Cineon but does not write it.
  for (std::string command : {"convert SRC -depth 10 OUT"}) {
    SCOPED_TRACE(command);
    const std::string path = dir + "/peer.cin";
    command.replace(command.find("SRC"), 3, "'" + src + "'");
    command.replace(command.find("OUT"), 3, "'" + path + "'");
    bool ok = false;
    Shell(command + " 2>&1", &ok);
    ASSERT_TRUE(ok);
    ReadBack r = ReadCin(Load(path));
    ASSERT_EQ(r.open, 0);
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.image.QueryInt64(1), 36);
    EXPECT_EQ(r.image.QueryInt64(2), 20);
    // The codes as OpenImageIO reads them from the file, unconverted.
    const std::string tiff = dir + "/peer.tif";
    Shell("oiiotool '" + path + "' -d uint16 -o '" + tiff + "' 2>&1");
    const std::vector<uint16_t> peer = Rgb16("convert '" + tiff + "' -depth 16 -endian LSB rgb:- 2>/dev/null");
    ASSERT_EQ(peer.size(), 36u * 20u * 3u);
    const uint8_t* p = Pixels(r.image);
    for (int i = 0; i < 36 * 20; ++i) {
      // The words of the read image are big-endian, so they are put together byte by byte; the
      // shifts below undo the layout made in Pattern.
      const uint32_t word = uint32_t(p[4 * i]) << 24 | p[4 * i + 1] << 16 | p[4 * i + 2] << 8 | p[4 * i + 3];
      ASSERT_NEAR(To16(word >> 22), peer[3 * i], 1) << i;
      ASSERT_NEAR(To16((word >> 12) & 1023), peer[3 * i + 1], 1) << i;
      ASSERT_NEAR(To16((word >> 2) & 1023), peer[3 * i + 2], 1) << i;
    }
  }
}
