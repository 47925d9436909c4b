/*
 * Writes images filled with a byte pattern through the BMP module into memory, compares header and
 * rows at fixed offsets, and reads the same bytes back. BmpFile assembles files by hand to reach
 * header forms and bad values that the write tests do not yield. The numbers given to QueryInt64
 * and SetType are field ids whose meaning depends on the object: field 2 is the pixel format on
 * the media description but the line count on the image. The peer tests at the end exchange files
 * with ImageMagick on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filepeer.h"
#include "imagerig.h"
#include "streamsfilebmp.h"
#include "vyxtestenv.h"

using namespace filetest;
using namespace imagetest;

namespace {

// The factor 11 is odd, so 256 consecutive bytes all differ and a row shifted by a few bytes
// cannot compare equal: 5, 16, 27 and so on.
uint8_t Byte(size_t i) { return static_cast<uint8_t>(i * 11 + 5); }

std::vector<uint8_t> WriteBmp(StreamsDataVideoImage& image, StreamsErr expect = 0) {
  return WriteWith<StreamsFileBmp>(image, StreamsDataMedia(), expect);
}

// The 4 is the frame number given to the read; ReadPointsIntoTheWholeFile finds it again as field
// 12 of the image.
ReadBack ReadBmp(const std::vector<uint8_t>& bytes) { return ReadWith<StreamsFileBmp>(bytes, 4); }

// A file of the two headers (info header of the given size) and pixels.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bits, std::vector<uint8_t> pixels,
                             uint32_t info = 40, uint32_t offset = 0, uint32_t compression = 0) {
  std::vector<uint8_t> f;
  f.push_back('B');
  f.push_back('M');
  // Without an offset the pixels follow the headers directly: 14 + 40 = 54, or 14 + 108 = 122 with
  // a longer info header.
  const uint32_t start = offset ? offset : 14 + info;
  Put32(f, start + static_cast<uint32_t>(pixels.size()));
  Put32(f, 0);
  Put32(f, start);
  Put32(f, info);
  // The cast keeps the bit pattern of a negative number, so -2 is stored as 0xFFFFFFFE and a
  // reader can recover the sign.
  Put32(f, static_cast<uint32_t>(width));
  Put32(f, static_cast<uint32_t>(height));
  Put16(f, 1);
  Put16(f, bits);
  Put32(f, compression);
  // 34 bytes stand here by now and the rest up to the pixels becomes zero. A start below 34 would
  // cut off fields instead.
  f.resize(start, 0);
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

}  // namespace

TEST(StreamsFileBmp, WrittenHeaderBlock) {
  StreamsDataVideoImage image = MakeImage("BGRA", 3, 2, 12, Byte);
  const std::vector<uint8_t> f = WriteBmp(image);
  ASSERT_EQ(f.size(), 512u + 24u);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  struct Field {
    size_t at;
    uint32_t value;
  };
  // 536 is the whole file, 512 + 24. The height at 22 is -2 in 32 bits, since a negative height
  // marks rows stored from the top down.
  for (Field x : {Field{2, 536}, Field{6, 0}, Field{10, 512}, Field{14, 40}, Field{18, 3}, Field{22, 0xFFFFFFFE},
                  Field{30, 0}, Field{34, 0}, Field{38, 0}, Field{42, 0}, Field{46, 0}, Field{50, 0}})
    EXPECT_EQ(Le32(f, x.at), x.value) << x.at;
  EXPECT_EQ(Le16(f, 26), 1);
  EXPECT_EQ(Le16(f, 28), 32);
  for (size_t at = 54; at < 512; ++at) ASSERT_EQ(f[at], 0) << at;
  EXPECT_EQ(std::memcmp(f.data() + 512, Pixels(image), 24), 0);
  // Bottom-up: the height as it is.
  StreamsDataVideoImage up = MakeImage("24BG", 4, 3, 12, Byte, true);
  const std::vector<uint8_t> g = WriteBmp(up);
  EXPECT_EQ(Le32(g, 22), 3u);
  EXPECT_EQ(Le16(g, 28), 24);
  // The size field counts the whole buffer, even past the rows.
  StreamsDataVideoImage big = MakeImage("BGRA", 2, 2, 8, Byte);
  big.SetType(10, 100LL);
  EXPECT_EQ(Le32(WriteBmp(big), 2), 612u);
}

TEST(StreamsFileBmp, TwentyFourBitRowsArePaddedToFourBytes) {
  // A file row is the width times 3, rounded up to a multiple of 4. The case of 5 wide in rows of
  // 20 shows that surplus bytes in memory are dropped, and 4 wide needs no padding.
  struct Case {
    long long width, rowBytes, fileRow;
  };
  // Rows of 3, 6, 9 and 15 bytes become 4, 8, 12 and 16 in the file.
  for (Case c : {Case{1, 3, 4}, Case{2, 6, 8}, Case{3, 9, 12}, Case{5, 15, 16}, Case{5, 20, 16}, Case{4, 12, 12}}) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, rows of " + std::to_string(c.rowBytes));
    StreamsDataVideoImage image = MakeImage("24BG", c.width, 3, c.rowBytes, Byte, true);
    const std::vector<uint8_t> f = WriteBmp(image);
    ASSERT_EQ(f.size(), static_cast<size_t>(512 + 3 * c.fileRow));
    EXPECT_EQ(Le32(f, 2), 512u + 3u * c.fileRow);
    for (int y = 0; y < 3; ++y) {
      // File and image have different strides, so each side steps by its own; a single memcmp over
      // the frame would run into the padding.
      EXPECT_EQ(std::memcmp(f.data() + 512 + y * c.fileRow, Pixels(image) + y * c.rowBytes, c.width * 3), 0) << y;
      for (long long x = c.width * 3; x < c.fileRow; ++x) EXPECT_EQ(f[512 + y * c.fileRow + x], 0);
    }
    ReadBack r = ReadBmp(f);
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.image.QueryInt64(5), c.fileRow);
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(std::memcmp(Pixels(r.image) + y * c.fileRow, Pixels(image) + y * c.rowBytes, c.width * 3), 0);
  }
}

TEST(StreamsFileBmp, ReadPointsIntoTheWholeFile) {
  for (bool bottomUp : {false, true}) {
    StreamsDataVideoImage image = MakeImage("BGRA", 6, 4, 24, Byte, bottomUp);
    const std::vector<uint8_t> f = WriteBmp(image);
    ReadBack r = ReadBmp(f);
    ASSERT_EQ(r.open, 0);
    EXPECT_EQ(r.media.QueryInt64(13), 6);
    EXPECT_EQ(r.media.QueryInt64(14), 4);
    EXPECT_EQ(r.media.QueryInt64(2), Code("BGRA"));
    EXPECT_EQ(r.media.QueryInt64(3), 24);
    EXPECT_EQ(r.media.QueryInt64(5), 1);
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.image.QueryInt64(7), bottomUp ? 1 : 0);
    EXPECT_EQ(r.image.QueryInt64(2), 4);
    EXPECT_EQ(r.image.QueryInt64(6), 4);
    EXPECT_EQ(r.image.QueryInt64(12), 4);
    // The image read back carries the entire file as its buffer, 512 + 96 = 608 bytes in field 10,
    // and field 22 says where the pixels start.
    EXPECT_EQ(r.image.QueryInt64(10), static_cast<long long>(f.size()));
    EXPECT_EQ(r.image.QueryInt64(22), 512);
    EXPECT_EQ(std::memcmp(Pixels(r.image), Pixels(image), 96), 0);
  }
}

TEST(StreamsFileBmp, HeaderFormsAndPixelOffsets) {
  const std::vector<uint8_t> pixels = {1, 2, 3, 0, 4, 5, 6, 0};  // 1 x 2, rows padded
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    long long offset;
  };
  std::vector<uint8_t> late = BmpFile(1, 2, 24, pixels, 40, 0x1000);
  late.resize(80);  // the offset points past the pixels
  std::vector<uint8_t> tail = BmpFile(1, 2, 24, pixels);
  // Byte 10 is the low byte of the pixel offset. The file has 62 bytes, so 200 lies beyond it and
  // the read falls back to the last 8 bytes, from 62 - 8 = 54.
  tail[10] = 200;
  const std::vector<Case> cases = {
      {"40-byte info header", BmpFile(1, 2, 24, pixels), 54},
      {"108-byte info header", BmpFile(1, 2, 24, pixels, 108), 122},
      {"124-byte info header", BmpFile(1, 2, 24, pixels, 124), 138},
      {"offset past the pixels: the last ones are taken", tail, 54},
  };
  for (const Case& c : cases) {
    ReadBack r = ReadBmp(c.bytes);
    ASSERT_EQ(r.open, 0) << c.what;
    ASSERT_EQ(r.read, 0) << c.what;
    EXPECT_EQ(r.image.QueryInt64(22), c.offset) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(Pixels(r.image), Pixels(r.image) + 8), pixels) << c.what;
  }
}

TEST(StreamsFileBmp, RefusedFiles) {
  // Read is 99 in exactly the rows whose open fails. A file too short for its headers gives 5 on
  // open, while header values the module does not take give 3.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StreamsErr open, read;
  };
  std::vector<uint8_t> sig = BmpFile(2, 2, 32, std::vector<uint8_t>(16));
  sig[1] = 'A';
  std::vector<uint8_t> planes = BmpFile(2, 2, 32, std::vector<uint8_t>(16));
  planes[26] = 2;
  // The huge frames fit the header fields, but their byte counts pass 32 bits: 0x7FFFFFFF pixels
  // of 4 bytes are nearly 8 GiB a row. The last row has a good header and opens; its read fails
  // because 4 x 4 x 4 = 64 bytes are needed and 63 are there.
  const std::vector<Case> cases = {
      {"signature", sig, 3, 99},
      {"info header size", BmpFile(2, 2, 32, std::vector<uint8_t>(16), 64), 3, 99},
      {"8 bits", BmpFile(2, 2, 8, std::vector<uint8_t>(8)), 3, 99},
      {"16 bits", BmpFile(2, 2, 16, std::vector<uint8_t>(8)), 3, 99},
      {"planes", planes, 3, 99},
      {"bit fields", BmpFile(2, 2, 32, std::vector<uint8_t>(16), 40, 0, 3), 3, 99},
      {"run-length", BmpFile(2, 2, 24, std::vector<uint8_t>(16), 40, 0, 1), 3, 99},
      {"negative width", BmpFile(-2, 2, 32, std::vector<uint8_t>(16)), 3, 99},
      {"no width", BmpFile(0, 2, 32, std::vector<uint8_t>(16)), 3, 99},
      {"width of a huge frame", BmpFile(0x7FFFFFFF, 2, 32, std::vector<uint8_t>(16)), 3, 99},
      {"height of a huge frame", BmpFile(2, -0x7FFFFFFF, 24, std::vector<uint8_t>(16)), 3, 99},
      {"shorter than the headers", std::vector<uint8_t>{'B', 'M', 0, 0}, 5, 99},
      {"shorter than one frame", BmpFile(4, 4, 32, std::vector<uint8_t>(63)), 0, 5},
  };
  for (const Case& c : cases) {
    ReadBack r = ReadBmp(c.bytes);
    EXPECT_EQ(r.open, c.open) << c.what;
    EXPECT_EQ(r.read, c.read) << c.what;
  }
  Rig<StreamsFileBmp> rig;
  StreamsDataVideoImage image;
  EXPECT_EQ(rig.module->Read(image), 3);
}

TEST(StreamsFileBmp, WritesRefused) {
  StreamsDataVideoImage grey = MakeImage("2vuy", 2, 2, 4, Byte);
  EXPECT_TRUE(WriteBmp(grey, 18).empty());
  StreamsDataVideoImage noData;
  noData.SetType(4, static_cast<long long>(Code("BGRA")));
  noData.SetType(1, 2LL);
  noData.SetType(2, 2LL);
  EXPECT_EQ(WriteBmp(noData).size(), 512u);  // an empty buffer is written as it is
  // Five pixels need 15 bytes, more than the 12 of a row, and nothing is written.
  StreamsDataVideoImage shortRows = MakeImage("24BG", 5, 3, 12, Byte);
  EXPECT_TRUE(WriteBmp(shortRows, 18).empty());
  StreamsDataMedia notAnImage;
  Rig<StreamsFileBmp> rig;
  ASSERT_EQ(rig.Open(true), 0);
  EXPECT_EQ(rig.module->Write(notAnImage), 3);
  for (int ok : {0, 1}) {
    Rig<StreamsFileBmp> failing;
    ASSERT_EQ(failing.Open(true), 0);
    // With 0 the first write fails, with 1 the second; an earlier write that went well must not
    // hide the error.
    failing.io.failWritesAfter = ok;
    StreamsDataVideoImage image = MakeImage("24BG", 5, 2, 15, Byte);
    EXPECT_EQ(failing.module->Write(image), 5) << ok;
  }
}

// Files for the peer go through a temporary folder, which SetUp creates only when convert can be
// run; otherwise GTEST_SKIP keeps the test body from running.
class StreamsFileBmpPeer : public ::testing::Test {
protected:
  void SetUp() override {
    bool ok = false;
    Shell("convert -version >/dev/null 2>&1", &ok);
    if (!ok) GTEST_SKIP() << "ImageMagick not installed";
    dir = vyxtest::MakeTempFolder("bmppeer");
  }
  std::string dir;
};

TEST_F(StreamsFileBmpPeer, ImageMagickReadsOurFiles) {
  struct Case {
    const char* fourcc;
    int width;
    bool bottomUp;
  };
  for (Case c : {Case{"24BG", 5, true}, Case{"24BG", 7, false}, Case{"24BG", 8, true}, Case{"BGRA", 5, false},
                 Case{"BGRA", 3, true}}) {
    SCOPED_TRACE(std::string(c.fourcc) + " " + std::to_string(c.width) + (c.bottomUp ? " bottom-up" : ""));
    const int bytes = c.fourcc[0] == 'B' ? 4 : 3;
    StreamsDataVideoImage image = MakeImage(c.fourcc, c.width, 4, c.width * bytes, Byte, c.bottomUp);
    const std::string path = dir + "/ours.bmp";
    ASSERT_TRUE(Save(path, WriteBmp(image)));
    const std::string info = Shell("identify -format '%w %h' '" + path + "' 2>&1");
    EXPECT_EQ(info, std::to_string(c.width) + " 4");
    // From the top line down: a sheared row would show up here.
    const std::string out = Shell("convert '" + path + "' bgr:- 2>/dev/null");
    ASSERT_EQ(out.size(), static_cast<size_t>(c.width * 4 * 3));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int row = c.bottomUp ? 3 - y : y;
        const uint8_t* ours = Pixels(image) + row * c.width * bytes + x * bytes;
        // Three bytes are compared even for 'BGRA', since the bgr output has no alpha.
        ASSERT_EQ(std::memcmp(out.data() + (y * c.width + x) * 3, ours, 3), 0) << x << "," << y;
      }
  }
}

TEST_F(StreamsFileBmpPeer, WeReadImageMagickFiles) {
  const std::string src = dir + "/src.png";
  Shell("convert -size 7x5 gradient:'#ff8000'-'#2040c0' '" + src + "'");
  const std::string path = dir + "/peer.bmp";
  bool ok = false;
  Shell("convert '" + src + "' -type TrueColor BMP3:'" + path + "' 2>&1", &ok);
  ASSERT_TRUE(ok);
  ReadBack r = ReadBmp(Load(path));
  ASSERT_EQ(r.open, 0);
  ASSERT_EQ(r.read, 0);
  EXPECT_EQ(r.media.QueryInt64(2), Code("24BG"));
  EXPECT_EQ(r.image.QueryInt64(5), 24);  // 21 bytes padded to 24
  EXPECT_EQ(r.image.QueryInt64(7), 1);
  const std::string peer = Shell("convert '" + path + "' bgr:- 2>/dev/null");
  ASSERT_EQ(peer.size(), 7u * 5u * 3u);
  // Line y of the peer's tight 21-byte rows is row 4 - y of the bottom-up image with its 24-byte
  // rows.
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(std::memcmp(peer.data() + y * 21, Pixels(r.image) + (4 - y) * 24, 21), 0) << y;
  // ImageMagick's 32-bit files use bit fields, which are refused.
  Shell("convert '" + src + "' -alpha set -type TrueColorAlpha '" + path + "' 2>&1", &ok);
  ASSERT_TRUE(ok);
  const std::vector<uint8_t> f = Load(path);
  // The compression field ends at byte 34; without this check Le32 at 30 could read past the end.
  ASSERT_GE(f.size(), 34u);
  EXPECT_EQ(Le16(f, 28), 32);
  EXPECT_EQ(Le32(f, 30), 3u);
  EXPECT_EQ(ReadBmp(f).open, 3);
}
