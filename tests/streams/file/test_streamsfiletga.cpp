/*
 * Checks the Targa module byte by byte, in both directions. Written files are compared with the
 * format's layout of an 18-byte header, pixels, a 495-byte extension area and a 26-byte footer.
 * Files for reading come from the module itself or from TgaFile, which builds a bare header and
 * body, so that depths, run-length packets and damaged sizes can be tried one at a time. WriteTga
 * and ReadTga carry out the open, transfer and close steps through shared helpers. The peer tests
 * exchange files with ImageMagick and are skipped without it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "filepeer.h"
#include "imagerig.h"
#include "streamsfiletga.h"
#include "vyxtestenv.h"

using namespace filetest;
using namespace imagetest;

namespace {

// A Targa module whose creation time a test can choose.
class DatedTga : public StreamsFileTga {
public:
  // Has to be called before Write, which puts the date into the file.
  void SetCreated(long long seconds) { m_creationTime = seconds; }
};

// The i / 13 part keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
// 19. A row or pixel taken from the wrong place is then likely to show.
uint8_t Byte(size_t i) { return static_cast<uint8_t>(i * 7 + i / 13); }

// The pixel aspect travels as the size of a rectangle, num wide and den high. The defaults leave
// it at 0 x 0.
StreamsDataMedia MetaMedia(const char* author, const char* comment, int num = 0, int den = 0) {
  StreamsDataMedia media;
  StreamsMetadata meta;
  meta.Set(author, StreamsMetadataString_Author);
  meta.Set(comment, StreamsMetadataString_Comment);
  media.SetType(11, meta);
  media.SetType(8, StreamsRect(0, 0, num, den));
  return media;
}

std::vector<uint8_t> WriteTga(StreamsDataVideoImage& image, StreamsDataMedia media = StreamsDataMedia(),
                              StreamsErr expect = 0) {
  return WriteWith<StreamsFileTga>(image, media, expect);
}

ReadBack ReadTga(const std::vector<uint8_t>& bytes) { return ReadWith<StreamsFileTga>(bytes, 12); }

// A bare 18-byte header and the bytes behind it.
std::vector<uint8_t> TgaFile(uint8_t type, uint8_t depth, uint16_t width, uint16_t height, std::vector<uint8_t> body,
                             uint8_t descriptor = 0x20) {
  // Header fields not set below stay 0: no ID field, no colour map. Width and height are stored
  // low byte first. The default descriptor 0x20 marks the top row as the first; 0 means bottom-up.
  std::vector<uint8_t> f(18 + body.size(), 0);
  for (size_t i = 0; i < body.size(); ++i) f[18 + i] = body[i];
  f[2] = type;
  f[12] = static_cast<uint8_t>(width), f[13] = static_cast<uint8_t>(width >> 8);
  f[14] = static_cast<uint8_t>(height), f[15] = static_cast<uint8_t>(height >> 8);
  f[16] = depth;
  f[17] = descriptor;
  return f;
}

}  // namespace

TEST(StreamsFileTga, WrittenFileLayout) {
  // 5 pixels of 4 bytes fill the 20-byte rows exactly, so the pixels can be compared as one block
  // of 60 bytes.
  StreamsDataVideoImage image = MakeImage("BGRA", 5, 3, 20, Byte);
  const std::vector<uint8_t> f = WriteTga(image, MetaMedia("Anna Grip", "Take two, late light", 10, 11));
  ASSERT_EQ(f.size(), 18u + 60u + 495u + 26u);
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 18),
            (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 32, 0x20}));
  EXPECT_EQ(std::memcmp(f.data() + 18, Pixels(image), 60), 0);
  // The extension area starts behind the header and pixels, at 18 + 60 = 78. The offsets below
  // count from there.
  const uint8_t* area = f.data() + 78;
  EXPECT_EQ(Le16(f, 78), 495);
  EXPECT_STREQ(reinterpret_cast<const char*>(area + 2), "Anna Grip");
  EXPECT_STREQ(reinterpret_cast<const char*>(area + 43), "Take two, late light");
  EXPECT_STREQ(reinterpret_cast<const char*>(area + 426), "StreamsFileTga");
  // The format stores the version number times 100, so 100 stands for 1.00, and the byte behind it
  // is a version letter.
  EXPECT_EQ(Le16(f, 78 + 467), 100);
  EXPECT_EQ(area[469], 0);
  EXPECT_EQ(Le16(f, 78 + 474), 10);
  EXPECT_EQ(Le16(f, 78 + 476), 11);
  const uint8_t* footer = f.data() + f.size() - 26;
  // The footer opens with two offsets: the first leads to the extension area, and the second, for
  // a developer area, is 0 because there is none.
  EXPECT_EQ(Le32(f, f.size() - 26), 78u);
  EXPECT_EQ(Le32(f, f.size() - 22), 0u);
  // The length of 18 is given so that the zero byte that closes the signature is compared too.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(footer + 8), 18), std::string("TRUEVISION-XFILE.\0", 18));
}

TEST(StreamsFileTga, CreationDateFields) {
  std::tm day = {};
  // std::tm counts years from 1900 and months from 0, so tm_mon 2 is March and appears in the file
  // as 3.
  day.tm_year = 2015 - 1900;
  day.tm_mon = 2;
  day.tm_mday = 5;
  day.tm_hour = 14;
  day.tm_min = 7;
  day.tm_sec = 9;
  // A negative value lets mktime work out whether daylight saving time applies. mktime takes the
  // fields as local time, so the file must hold local time as well.
  day.tm_isdst = -1;
  const long long created = static_cast<long long>(std::mktime(&day));
  MemoryEndpoint io;
  DatedTga tga;
  StreamsDataFile file;
  file.SetType(2, 1LL);
  tga.Set(file);
  tga.Connect(io, 1);
  ASSERT_EQ(tga.Open(), 0);
  tga.SetCreated(created);
  StreamsDataVideoImage image = MakeImage("24BG", 2, 2, 6, Byte);
  ASSERT_EQ(tga.Write(image), 0);
  // Two rows of two 3-byte pixels put the area at 18 + 12 = 30. The bytes are checked before any
  // Close, so Write itself must have sent the complete file.
  const size_t area = 18 + 12;
  struct Field {
    size_t at;
    uint16_t value;
  };
  // The date fields are 16 bits each, in the order month, day, year, hour, minute, second.
  for (Field x : {Field{367, 3}, Field{369, 5}, Field{371, 2015}, Field{373, 14}, Field{375, 7}, Field{377, 9}})
    EXPECT_EQ(Le16(io.bytes, area + x.at), x.value) << x.at;
}

TEST(StreamsFileTga, RoundTripOfBothFormats) {
  struct Case {
    const char* fourcc;
    int bytes;
    bool bottomUp;
  };
  for (Case c : {Case{"BGRA", 4, false}, Case{"BGRA", 4, true}, Case{"24BG", 3, false}, Case{"24BG", 3, true}}) {
    SCOPED_TRACE(std::string(c.fourcc) + (c.bottomUp ? " bottom-up" : ""));
    // Rows of 7 * bytes have no padding, so the image in memory and the pixels in the file have
    // the same layout.
    StreamsDataVideoImage image = MakeImage(c.fourcc, 7, 3, 7 * c.bytes, Byte, c.bottomUp);
    const std::vector<uint8_t> f = WriteTga(image, MetaMedia("me", "note", 4, 3));
    EXPECT_EQ(f[16], 8 * c.bytes);
    // The row order is recorded in descriptor bit 0x20, which is set for top-down images.
    EXPECT_EQ(f[17], c.bottomUp ? 0 : 0x20);
    ReadBack r = ReadTga(f);
    ASSERT_EQ(r.open, 0);
    EXPECT_EQ(r.media.QueryInt64(2), Code(c.fourcc));
    EXPECT_EQ(r.media.QueryInt64(13), 7);
    EXPECT_EQ(r.media.QueryInt64(14), 3);
    EXPECT_EQ(r.media.QueryInt64(3), 7 * c.bytes);
    EXPECT_EQ(r.media.QueryInt64(5), 1);
    EXPECT_EQ(r.media.QueryRect(8).QueryWidth(), 4);
    EXPECT_EQ(r.media.QueryRect(8).QueryHeight(), 3);
    char text[64];
    r.media.QueryMetadata(11).Query(text, sizeof text, StreamsMetadataString_Author);
    EXPECT_STREQ(text, "me");
    r.media.QueryMetadata(11).Query(text, sizeof text, StreamsMetadataString_Comment);
    EXPECT_STREQ(text, "note");
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.image.QueryInt64(7), c.bottomUp ? 1 : 0);
    EXPECT_EQ(r.image.QueryInt64(12), 12);
    EXPECT_EQ(r.image.QueryInt64(4), Code(c.fourcc));
    ASSERT_EQ(r.image.QueryInt64(10), 21 * c.bytes);
    // Rows are not turned over in either direction: a bottom-up image comes back with the same
    // bytes and field 7 set to 1.
    EXPECT_EQ(std::memcmp(Pixels(r.image), Pixels(image), 21 * c.bytes), 0);
  }
}

TEST(StreamsFileTga, LongTextsAndPaddedRows) {
  const std::string author(60, 'a'), comment(400, 'c');
  // Three 3-byte pixels take 9 bytes of a 12-byte row. The file holds rows without the 3 bytes of
  // padding, 36 bytes in all, so the extension area starts at 18 + 36 = 54.
  StreamsDataVideoImage image = MakeImage("24BG", 3, 4, 12, Byte);
  const std::vector<uint8_t> f = WriteTga(image, MetaMedia(author.c_str(), comment.c_str()));
  ASSERT_EQ(f.size(), 18u + 36u + 495u + 26u);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(std::memcmp(f.data() + 18 + 9 * row, Pixels(image) + 12 * row, 9), 0);
  // Long texts are cut to fill their fields completely, 41 bytes for the author and 324 for the
  // comment, with no closing zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 54 + 2), 41), author.substr(0, 41));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 54 + 43), 324), comment.substr(0, 324));
  // Read back, each text ends one byte short of its field.
  ReadBack r = ReadTga(f);
  char text[512];
  r.media.QueryMetadata(11).Query(text, sizeof text, StreamsMetadataString_Author);
  // The reader treats the last byte of a field as the place of its closing zero, so 40 and 323
  // characters come back.
  EXPECT_EQ(std::string(text), author.substr(0, 40));
  r.media.QueryMetadata(11).Query(text, sizeof text, StreamsMetadataString_Comment);
  EXPECT_EQ(std::string(text), comment.substr(0, 323));
}

TEST(StreamsFileTga, WritesRefused) {
  struct Case {
    const char* what;
    const char* fourcc;
    long long width, height, rowBytes, bufferBytes;
    StreamsErr result;
  };
  // Unsuitable formats and sizes the header cannot hold give 3; buffers that do not fit the image
  // give 4. A 4 x 2 BGRA image needs rows of 16 bytes and 32 in total, so neither a buffer of 20
  // nor rows of 12 will do. A width of 65536 is one more than the 16-bit header field can hold.
  for (Case c : {Case{"8-bit grey", "2vuy", 4, 2, 8, 16, 3}, Case{"buffer too small", "BGRA", 4, 2, 16, 20, 4},
                 Case{"rows shorter than a pixel row", "BGRA", 4, 2, 12, 24, 4},
                 Case{"width past 16 bits", "BGRA", 65536, 1, 262144, 262144, 3}}) {
    StreamsDataVideoImage image = MakeImage(c.fourcc, c.width, c.height, c.rowBytes, Byte);
    // Overrides the buffer size that the image was made with, so that it can disagree with the
    // rows.
    image.SetType(10, c.bufferBytes);
    EXPECT_TRUE(WriteTga(image, StreamsDataMedia(), c.result).empty()) << c.what;
  }
  // This image has a format but no size and no pixels, and gets 4 like a buffer that is too small.
  StreamsDataVideoImage empty;
  empty.SetType(4, static_cast<long long>(Code("BGRA")));
  EXPECT_TRUE(WriteTga(empty, StreamsDataMedia(), 4).empty());
  StreamsDataMedia notAnImage;
  Rig<StreamsFileTga> rig;
  ASSERT_EQ(rig.Open(true), 0);
  EXPECT_EQ(rig.module->Write(notAnImage), 3);
  // The endpoint gives out after 0, 1, 2 or 3 writes, and a failure at each of these points has to
  // reach the caller as 5.
  for (int ok : {0, 1, 2, 3}) {
    Rig<StreamsFileTga> failing;
    ASSERT_EQ(failing.Open(true), 0);
    failing.io.failWritesAfter = ok;
    StreamsDataVideoImage image = MakeImage("BGRA", 2, 2, 8, Byte);
    EXPECT_EQ(failing.module->Write(image), 5) << ok;
  }
}

TEST(StreamsFileTga, PixelDepthsAndConversions) {
  struct Case {
    const char* what;
    uint8_t type, depth;
    std::vector<uint8_t> body;
    const char* fourcc;
    std::vector<uint8_t> pixels;
  };
  // A 16-bit pixel holds 5 bits each of blue, green and red from the low end, stored low byte
  // first. Each is shifted up by 3, so 31 becomes 248 and not 255. FC00 is red 31 plus the top
  // bit, which does not reach the alpha. Grey is copied to all three colours. Type 0 and the
  // unknown type open and read as zeros, whatever bytes follow the header.
  const std::vector<Case> cases = {
      {"16-bit white", 2, 16, {0xFF, 0x7F}, "BGRA", {248, 248, 248, 255}},
      {"16-bit blue, green, red", 2, 16, {0x1F, 0x00}, "BGRA", {248, 0, 0, 255}},
      {"16-bit red, top bit ignored", 2, 16, {0x00, 0xFC}, "BGRA", {0, 0, 248, 255}},
      {"8-bit grey", 2, 8, {0x42}, "BGRA", {0x42, 0x42, 0x42, 255}},
      {"24-bit", 2, 24, {1, 2, 3}, "24BG", {1, 2, 3}},
      {"32-bit", 2, 32, {1, 2, 3, 4}, "BGRA", {1, 2, 3, 4}},
      {"no image data", 0, 32, {9, 9, 9, 9}, "BGRA", {0, 0, 0, 0}},
      {"unknown type", 7, 24, {9, 9, 9}, "24BG", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ReadBack r = ReadTga(TgaFile(c.type, c.depth, 1, 1, c.body));
    ASSERT_EQ(r.open, 0) << c.what;
    EXPECT_EQ(r.media.QueryInt64(2), Code(c.fourcc)) << c.what;
    ASSERT_EQ(r.read, 0) << c.what;
    ASSERT_EQ(r.image.QueryInt64(10), static_cast<long long>(c.pixels.size())) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(Pixels(r.image), Pixels(r.image) + c.pixels.size()), c.pixels) << c.what;
  }
}

TEST(StreamsFileTga, RunLengthPackets) {
  struct Case {
    const char* what;
    uint8_t depth;
    uint16_t width, height;
    std::vector<uint8_t> body;
    StreamsErr read;
    std::vector<uint8_t> pixels;
  };
  // The top bit of a packet byte marks a run and the low 7 bits hold the length minus 1: 0x85
  // repeats one pixel 6 times, 0x01 is followed by 2 separate pixels. In the second case the run
  // of 3 starts in row one and ends in row two. 0xFF stands for 128 pixels, of which the image
  // takes 2. Data that runs out before the image is full fails the read with 3.
  const std::vector<Case> cases = {
      {"run of six", 24, 6, 1, {0x85, 1, 2, 3}, 0, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"raw then run across rows", 24, 2, 2, {0x00, 7, 8, 9, 0x82, 4, 5, 6}, 0, {7, 8, 9, 4, 5, 6, 4, 5, 6, 4, 5, 6}},
      {"run cut at the end of the image", 32, 2, 1, {0xFF, 1, 2, 3, 4}, 0, {1, 2, 3, 4, 1, 2, 3, 4}},
      {"16-bit run", 16, 2, 1, {0x81, 0xFF, 0x7F}, 0, {248, 248, 248, 255, 248, 248, 248, 255}},
      {"8-bit raw", 8, 2, 1, {0x01, 5, 6}, 0, {5, 5, 5, 255, 6, 6, 6, 255}},
      {"data ends before the image", 24, 4, 1, {0x81, 1, 2, 3}, 3, {}},
      {"run pixel past the data", 24, 2, 1, {0x81, 1, 2}, 3, {}},
      {"raw packet past the data", 24, 2, 1, {0x01, 1, 2, 3, 4, 5}, 3, {}},
  };
  for (const Case& c : cases) {
    ReadBack r = ReadTga(TgaFile(10, c.depth, c.width, c.height, c.body));
    ASSERT_EQ(r.open, 0) << c.what;
    EXPECT_EQ(r.read, c.read) << c.what;
    // After a failed read there are no pixels to compare.
    if (c.read != 0) continue;
    EXPECT_EQ(std::vector<uint8_t>(Pixels(r.image), Pixels(r.image) + c.pixels.size()), c.pixels) << c.what;
  }
}

TEST(StreamsFileTga, RefusedFilesAndTypes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StreamsErr open, read;
  };
  std::vector<uint8_t> mapped = TgaFile(1, 8, 1, 1, {0});
  // Byte 1 says that the file has a colour map, and this alone makes the open fail.
  mapped[1] = 1;
  std::vector<uint8_t> farPixels = TgaFile(2, 24, 1, 1, {1, 2, 3});
  farPixels[0] = 200;  // an ID field longer than the file
  std::vector<uint8_t> farMap = TgaFile(2, 24, 1, 1, {1, 2, 3});
  // Bytes 5 and 6 give the map 65535 entries and byte 7 gives them 24 bits, which is 196605 bytes.
  // Byte 1 stays 0, so the file opens, but the map's length still moves the start of the pixels
  // past its end.
  farMap[5] = 0xFF, farMap[6] = 0xFF, farMap[7] = 24;
  // The first three are turned down by the open, and 99 stands in for a read result there. The
  // others open and fail at the read.
  const std::vector<Case> cases = {
      {"colour-mapped", mapped, 3, 99},
      {"15-bit depth", TgaFile(2, 15, 1, 1, {0, 0}), 3, 99},
      {"shorter than the header", std::vector<uint8_t>(17, 0), 3, 99},
      {"black and white", TgaFile(3, 8, 1, 1, {7}), 0, 3},
      {"colour-mapped type", TgaFile(1, 8, 1, 1, {7}), 0, 3},
      {"run-length colour-mapped", TgaFile(9, 8, 1, 1, {7}), 0, 3},
      {"run-length black and white", TgaFile(11, 8, 1, 1, {0, 7}), 0, 3},
      {"pixels after the end of the file", farPixels, 0, 3},
      {"colour map longer than the file", farMap, 0, 3},
      // Pictures the bytes after the header could not hold even as runs
      // of 128 pixels per two bytes: refused before any buffer is made.
      {"5000 x 5000 in 6 bytes", TgaFile(2, 32, 5000, 5000, {1, 2, 3, 4, 5, 6}), 0, 3},
      {"no image data, 65535 x 400", TgaFile(0, 32, 65535, 400, {}), 0, 3},
      {"run-length 5000 x 5000", TgaFile(10, 8, 5000, 5000, std::vector<uint8_t>(60, 0xFF)), 0, 3},
      {"black and white 5000 x 5000", TgaFile(3, 8, 5000, 5000, {0, 0}), 0, 3},
  };
  for (const Case& c : cases) {
    ReadBack r = ReadTga(c.bytes);
    EXPECT_EQ(r.open, c.open) << c.what;
    EXPECT_EQ(r.read, c.read) << c.what;
    // 5000 x 5000 pixels of 4 bytes would take 100 million bytes, so a limit of 1 << 20 shows that
    // no such image was made.
    EXPECT_LT(r.image.QueryInt64(10), 1 << 20) << c.what;
  }
  // A short pixel area reads what is there; the rest stays black.
  ReadBack r = ReadTga(TgaFile(2, 24, 2, 1, {1, 2, 3}));
  // Two pixels need 6 bytes and 3 are there. Uncompressed data may stop early, unlike run-length
  // data, which then fails with 3.
  ASSERT_EQ(r.read, 0);
  EXPECT_EQ(std::vector<uint8_t>(Pixels(r.image), Pixels(r.image) + 6), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0}));
  // Not opened for reading.
  Rig<StreamsFileTga> rig;
  // The rig was never opened, so Read must refuse and not touch any loaded data.
  StreamsDataVideoImage image;
  EXPECT_EQ(rig.module->Read(image), 3);
}

TEST(StreamsFileTga, VersionOneFileHasNoMetadata) {
  // Nothing follows the pixels, so there is no footer to find, and the descriptor 0 makes the
  // image bottom-up.
  ReadBack r = ReadTga(TgaFile(2, 24, 720, 486, std::vector<uint8_t>(720 * 486 * 3, 0x11), 0));
  ASSERT_EQ(r.open, 0);
  // Starting with "x" shows that the query really wrote the empty text.
  char text[16] = "x";
  r.media.QueryMetadata(11).Query(text, sizeof text, StreamsMetadataString_Author);
  EXPECT_STREQ(text, "");
  // The pixel aspect of the size: 10:11 for 720 x 486.
  EXPECT_EQ(r.media.QueryRect(8).QueryWidth(), 10);
  EXPECT_EQ(r.media.QueryRect(8).QueryHeight(), 11);
  EXPECT_EQ(r.image.QueryInt64(7), 1);
  // A footer whose extension offset points past the file is ignored.
  StreamsDataVideoImage image = MakeImage("24BG", 2, 1, 6, Byte);
  std::vector<uint8_t> f = WriteTga(image, MetaMedia("someone", "", 3, 2));
  // This is the top byte of the footer's extension offset, stored low byte first, so the offset
  // grows from 24 to far beyond the file.
  f[f.size() - 26 + 3] = 0x7F;
  ReadBack far = ReadTga(f);
  ASSERT_EQ(far.open, 0);
  // The aspect of 3:2 in the unreachable area must not be used; the width falls back to 1.
  EXPECT_EQ(far.media.QueryRect(8).QueryWidth(), 1);
}

class StreamsFileTgaPeer : public ::testing::Test {
protected:
  // The exit status of convert decides whether the tests run. A skip in SetUp also leaves out the
  // test body, which needs dir.
  void SetUp() override {
    bool ok = false;
    Shell("convert -version >/dev/null 2>&1", &ok);
    if (!ok) GTEST_SKIP() << "ImageMagick not installed";
    dir = vyxtest::MakeTempFolder("tgapeer");
  }
  std::string dir;
};

TEST_F(StreamsFileTgaPeer, ImageMagickReadsOurFiles) {
  for (bool bottomUp : {false, true})
    for (const char* fourcc : {"BGRA", "24BG"}) {
      SCOPED_TRACE(std::string(fourcc) + (bottomUp ? " bottom-up" : ""));
      // The first letter tells the two formats apart: BGRA has 4 bytes a pixel, 24BG has 3.
      const int bytes = fourcc[0] == 'B' ? 4 : 3;
      StreamsDataVideoImage image = MakeImage(fourcc, 9, 5, 9 * bytes, Byte, bottomUp);
      const std::string path = dir + "/ours.tga";
      ASSERT_TRUE(Save(path, WriteTga(image)));
      const std::string info = Shell("identify -format '%w %h %z %[orientation]' '" + path + "' 2>&1");
      EXPECT_EQ(info, std::string("9 5 8 ") + (bottomUp ? "BottomLeft" : "TopLeft"));
      // The rows as the file holds them, then from the top line down.
      const std::string format = bytes == 4 ? " bgra:-" : " bgr:-";
      const std::string stored = Shell("convert '" + path + "'" + format + " 2>/dev/null");
      // With -auto-orient ImageMagick puts the top line first, so this output also proves that it
      // understood the descriptor. Without it the rows come out in file order.
      const std::string shown = Shell("convert '" + path + "' -auto-orient" + format + " 2>/dev/null");
      ASSERT_EQ(stored.size(), static_cast<size_t>(45 * bytes));
      ASSERT_EQ(shown.size(), static_cast<size_t>(45 * bytes));
      for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(std::memcmp(stored.data() + y * 9 * bytes, Pixels(image) + y * 9 * bytes, 9 * bytes), 0) << y;
        const int row = bottomUp ? 4 - y : y;
        EXPECT_EQ(std::memcmp(shown.data() + y * 9 * bytes, Pixels(image) + row * 9 * bytes, 9 * bytes), 0) << y;
      }
    }
}

TEST_F(StreamsFileTgaPeer, WeReadImageMagickFiles) {
  const std::string src = dir + "/src.png";
  // An alpha of 60% is about 153 of 255, so an alpha byte that is dropped or replaced by 0 or 255
  // is noticed.
  Shell("convert -size 12x7 gradient:'#ff8000'-'#2040c0' -alpha set -channel A -evaluate set 60% +channel '" + src + "'");
  struct Case {
    const char* options;
    const char* fourcc;
    const char* peerFormat;
  };
  // The cases cover both pixel sizes, each plain and run-length packed, and a file marked as
  // TopLeft.
  for (Case c : {Case{"-alpha off -type TrueColor", "24BG", "bgr"}, Case{"-alpha off -type TrueColor -compress RLE", "24BG", "bgr"},
                 Case{"-type TrueColorAlpha", "BGRA", "bgra"}, Case{"-type TrueColorAlpha -compress RLE", "BGRA", "bgra"},
                 Case{"-alpha off -type TrueColor -orient TopLeft", "24BG", "bgr"}}) {
    SCOPED_TRACE(c.options);
    const std::string path = dir + "/peer.tga";
    bool ok = false;
    Shell("convert '" + src + "' " + c.options + " '" + path + "' 2>&1", &ok);
    ASSERT_TRUE(ok);
    const std::vector<uint8_t> f = Load(path);
    // The file is read by both programs, and ImageMagick's own decoding serves as the expected
    // result.
    ReadBack r = ReadTga(f);
    ASSERT_EQ(r.open, 0);
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.media.QueryInt64(2), Code(c.fourcc));
    EXPECT_EQ(r.image.QueryInt64(1), 12);
    EXPECT_EQ(r.image.QueryInt64(2), 7);
    const int bytes = c.fourcc[0] == 'B' ? 4 : 3;
    // No -auto-orient here: the module keeps the rows in file order, so the peer's output has to
    // be in that order too.
    const std::string peer = Shell("convert '" + path + "' " + c.peerFormat + ":- 2>/dev/null");
    ASSERT_EQ(peer.size(), static_cast<size_t>(12 * 7 * bytes));
    EXPECT_EQ(std::memcmp(peer.data(), Pixels(r.image), peer.size()), 0);
    const std::string orientation = Shell("identify -format '%[orientation]' '" + path + "'");
    // The row order is not assumed for any case but taken from what ImageMagick reports for the
    // file it wrote.
    EXPECT_EQ(r.image.QueryInt64(7), orientation == "BottomLeft" ? 1 : 0) << orientation;
  }
}
