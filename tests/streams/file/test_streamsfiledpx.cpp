/*
 * Writes patterned 10-bit RGB images through the DPX module, checks the resulting bytes at fixed
 * header offsets, then reads the file back and compares the pixels and the media and image fields.
 * Many tests take one good file, patch a few header bytes and read it again, so each case differs
 * from a working file in one respect. The later tests replace our own half of the round trip with
 * ImageMagick, OpenImageIO and ffmpeg. Results are compared as plain error numbers: 0 is success,
 * 3 a refused or incomplete image transfer, and 5 a refused file or a failing endpoint.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filepeer.h"
#include "imagerig.h"
#include "streamsfiledpx.h"
#include "streamsfourcc.h"
#include "vyxtestenv.h"

using namespace filetest;
using namespace imagetest;

namespace {

// The high byte comes first: bytes 0 and 2 give 2. There is no bounds check, so tests check the
// file size or use a file known to hold a full header.
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
// Assembles the four bytes as a big-endian integer first and then copies the bits, so the result
// does not depend on the byte order of the host.
float BeFloat(const std::vector<uint8_t>& b, size_t at) {
  const uint32_t v = Be32(b, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Red, green and blue codes of pixel (x, y) in the test pattern.
void Rgb(int x, int y, uint32_t& r, uint32_t& g, uint32_t& b) {
  // The three formulas use different factors for x and y, so swapped components, swapped axes or
  // shifted rows change the codes. Pixel (1, 1) gives red 42, green 274 and blue 999.
  r = static_cast<uint32_t>(x * 37 + y * 5) % 1024;
  g = static_cast<uint32_t>(x * 3 + y * 71 + 200) % 1024;
  // The remainder is taken before the subtraction, which keeps blue within 0 to 1023 with no
  // unsigned wrap.
  b = static_cast<uint32_t>(1023 - (x * 11 + y * 13) % 1024);
}

// A 10-bit RGB image of the pattern: the word red << 22 | green << 12 |
// blue << 2 in the format's byte order.
StreamsDataVideoImage Pattern(const char* fourcc, int width, int height, long long rowBytes = 0, bool bottomUp = false) {
  // Zero asks for tightly packed rows of four bytes per pixel. A larger value leaves padding at
  // the end of each row.
  if (rowBytes == 0) rowBytes = 4LL * width;
  // The buffer starts out as 0xEE and the loop below overwrites the pixels alone, so row padding
  // keeps a value that is recognizable if it leaks into a file.
  StreamsDataVideoImage image = MakeImage(fourcc, width, height, rowBytes, [](size_t) { return 0xEE; }, bottomUp);
  // The case of the first letter selects the byte order: 'R10k' and 'R10g' are big-endian, 'r10k'
  // and 'r10g' little-endian.
  const bool big = fourcc[0] == 'R';
  uint8_t* p = Pixels(image);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t r, g, b;
      Rgb(x, y, r, g, b);
      const uint32_t word = r << 22 | g << 12 | b << 2;
      uint8_t* q = p + y * rowBytes + 4 * x;
      // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24. Storing byte by
      // byte makes the layout the same on any host.
      for (int i = 0; i < 4; ++i) q[i] = static_cast<uint8_t>(word >> (big ? 24 - 8 * i : 8 * i));
    }
  return image;
}

// Media for a write: the frame rate as scale over duration (30000 over 1001 is 29.97), the start
// time code counted in frames, and a 10 by 11 rectangle that the header test finds again at
// offsets 1628 and 1632.
StreamsDataMedia MediaAt(long long scale, long long duration, long long start = 0) {
  StreamsDataMedia media;
  VyxTimeBase tb;
  tb.SetFrameRate(scale, duration);
  media.SetType(6, tb);
  media.SetType(10, start);
  media.SetType(8, StreamsRect(0, 0, 10, 11));
  return media;
}

// Media is taken by value, so a test can pass a temporary. The expected error is that of the
// write, and the bytes are returned even when a failure is expected, which lets tests measure what
// a refused write left behind.
std::vector<uint8_t> WriteDpx(StreamsDataVideoImage& image, StreamsDataMedia media = MediaAt(30000, 1001),
                              StreamsErr expect = 0) {
  return WriteWith<StreamsFileDpx>(image, media, expect);
}

// The 7 is the frame number asked for. It comes back as item 6 of the image, while the time code
// of the file does not depend on it.
ReadBack ReadDpx(const std::vector<uint8_t>& bytes) { return ReadWith<StreamsFileDpx>(bytes, 7); }

}  // namespace

TEST(StreamsFileDpx, RegistersOneFilePerFrameClass) {
  StreamsFileDpx dpx;
  StreamsDataMediaFeatures caps;
  dpx.Query(caps);
  StreamsPath text;
  caps.QueryType(2, text, 0);
  char buf[64];
  text.Query(buf, sizeof buf);
  EXPECT_STREQ(buf, "dpx");
  long long flags = 0;
  caps.QueryType(4, flags, 0);
  EXPECT_EQ(flags, 131);
  caps.QueryType(8, text, 0);
  text.Query(buf, sizeof buf);
  EXPECT_STREQ(buf, "Vyx DPX File Parser");
  long long fourcc = 0;
  caps.QueryType(12, fourcc, 0);
  EXPECT_EQ(fourcc, Code("R10k"));
}

TEST(StreamsFileDpx, BigEndianHeaderOfAnHdFrame) {
  StreamsDataVideoImage image = Pattern("R10k", 1920, 1080);
  StreamsDataMedia media = MediaAt(30000, 1001);
  StreamsMetadata meta;
  meta.Set("Colourist", StreamsMetadataString_Author);
  meta.Set("(c) Studio", StreamsMetadataString_Copyright);
  media.SetType(11, meta);
  const std::vector<uint8_t> f = WriteDpx(image, media);
  // The file is a 4096-byte header followed by 1920 * 1080 * 4 = 8294400 bytes of pixels. Stopping
  // here on a wrong size keeps the fixed offsets below within the vector.
  ASSERT_EQ(f.size(), 4096u + 8294400u);
  EXPECT_EQ(std::memcmp(f.data(), "SDPX", 4), 0);
  // The offset of the image data, 4096, as a big-endian word. The reader goes by this field, as
  // the tests that patch it show.
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 4, f.begin() + 8), (std::vector<uint8_t>{0, 0, 0x10, 0}));
  EXPECT_EQ(std::memcmp(f.data() + 8, "v1.0\0\0\0\0", 8), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 160), "Colourist");
  EXPECT_STREQ(reinterpret_cast<const char*>(f.data() + 460), "(c) Studio");
  struct Field {
    size_t at;
    uint32_t value;
  };
  // Offset 16 holds the total file size. The header sizes at 24 and 28 add up to 1664 + 384 =
  // 2048, and the area from there to the pixels is checked for zeros below. All ones marks a field
  // as undefined. The last two values are the sides of the rectangle set in MediaAt.
  for (Field x : {Field{16, 4096 + 8294400}, Field{20, 1}, Field{24, 1664}, Field{28, 384}, Field{32, 0},
                  Field{660, 0xFFFFFFFF}, Field{772, 1920}, Field{776, 1080}, Field{780, 0}, Field{792, 1023},
                  Field{808, 4096}, Field{812, 0}, Field{1408, 0xFFFFFFFF}, Field{1420, 0xFFFFFFFF},
                  Field{1428, 0xFFFFFFFF}, Field{1620, 0xFFFFFFFF}, Field{1624, 0xFFFFFFFF}, Field{1628, 10},
                  Field{1632, 11}})
    EXPECT_EQ(Be32(f, x.at), x.value) << "offset " << x.at;
  EXPECT_EQ(Be16(f, 770), 1);
  EXPECT_EQ(Be16(f, 804), 1);
  EXPECT_EQ(f[800], 50);
  EXPECT_EQ(f[801], 0);
  EXPECT_EQ(f[803], 10);
  EXPECT_FLOAT_EQ(BeFloat(f, 796), 2.046f);
  // The frame rate is stored twice, in the film header and in the television header, as a float.
  // 30000 / 1001 is 29.97003, hence the tolerance.
  EXPECT_NEAR(BeFloat(f, 1724), 29.97, 0.001);
  EXPECT_NEAR(BeFloat(f, 1940), 29.97, 0.001);
  for (size_t at = 2048; at < 4096; ++at) ASSERT_EQ(f[at], 0) << at;
  // The rows are already packed and in the byte order of the file, so the pixels must arrive
  // unchanged.
  EXPECT_EQ(std::memcmp(f.data() + 4096, Pixels(image), 8294400), 0);
}

TEST(StreamsFileDpx, ByteOrderAndTransferByFormat) {
  struct Case {
    const char* written;
    const char* magic;
    uint8_t transfer;
    const char* readBack;
  };
  // 'R10g' keeps its logarithmic transfer characteristic (3) through the file.
  for (Case c : {Case{"R10k", "SDPX", 0, "R10k"}, Case{"R10g", "SDPX", 3, "R10g"}, Case{"r10k", "XPDS", 0, "r10k"},
                 Case{"r10g", "XPDS", 3, "r10g"}}) {
    SCOPED_TRACE(c.written);
    StreamsDataVideoImage image = Pattern(c.written, 6, 3);
    const std::vector<uint8_t> f = WriteDpx(image);
    // 6 x 3 pixels of four bytes are 72 bytes.
    ASSERT_EQ(f.size(), 4096u + 72u);
    EXPECT_EQ(std::memcmp(f.data(), c.magic, 4), 0);
    EXPECT_EQ(f[801], c.transfer);
    const bool big = c.magic[0] == 'S';
    // The byte order announced by the magic governs the header fields as well as the pixel words,
    // so the same offsets are decoded either way.
    EXPECT_EQ(big ? Be32(f, 772) : Le32(f, 772), 6u);
    EXPECT_EQ(big ? Be32(f, 4) : Le32(f, 4), 4096u);
    ReadBack r = ReadDpx(f);
    ASSERT_EQ(r.open, 0);
    // Media and image number their items differently: the format is item 2 of the media but item 4
    // of the image, and width and height are 13 and 14 here but 1 and 2 there.
    EXPECT_EQ(r.media.QueryInt64(2), Code(c.readBack));
    EXPECT_EQ(r.media.QueryInt64(13), 6);
    EXPECT_EQ(r.media.QueryInt64(14), 3);
    EXPECT_EQ(r.media.QueryInt64(3), 24);
    EXPECT_EQ(r.media.QueryInt64(5), 1);
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.image.QueryInt64(4), Code(c.readBack));
    EXPECT_EQ(r.image.QueryInt64(6), 7);
    // The size must be right before the comparison, which reads 72 bytes from the returned buffer.
    ASSERT_EQ(r.image.QueryInt64(10), 72);
    EXPECT_EQ(std::memcmp(Pixels(r.image), Pixels(image), 72), 0);
  }
}

TEST(StreamsFileDpx, OrientationCodes) {
  // Bottom-to-top is orientation 2: left to right, bottom to top.
  for (bool bottomUp : {false, true}) {
    StreamsDataVideoImage image = Pattern("R10k", 4, 2, 0, bottomUp);
    const std::vector<uint8_t> f = WriteDpx(image);
    // The writer records the row direction as a code and the reader turns it back into the
    // bottom-up flag of the image.
    EXPECT_EQ(Be16(f, 768), bottomUp ? 2 : 0);
    EXPECT_EQ(ReadDpx(f).image.QueryInt64(7), bottomUp ? 1 : 0);
  }
  struct Case {
    uint16_t orientation;
    long long bottomUp;
  };
  StreamsDataVideoImage image = Pattern("R10k", 4, 2);
  const std::vector<uint8_t> base = WriteDpx(image);
  // Codes 2 and 3 read as bottom-up. The others, including 4 and 7, read as top-down.
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 0}, Case{7, 0}}) {
    std::vector<uint8_t> f = base;
    // The field is a 16-bit big-endian number because the base file is 'R10k', so the code goes
    // into the second byte.
    f[768] = 0;
    f[769] = static_cast<uint8_t>(c.orientation);
    EXPECT_EQ(ReadDpx(f).image.QueryInt64(7), c.bottomUp) << "orientation " << c.orientation;
  }
}

TEST(StreamsFileDpx, FieldOrderInterlaceAndFieldNumber) {
  for (long long order : {0LL, 1LL, 2LL}) {
    StreamsDataVideoImage image = Pattern("R10k", 4, 2);
    image.SetType(11, order);
    const std::vector<uint8_t> f = WriteDpx(image);
    // Both interlaced orders are written as interlace 1 with field number 0. As that pair reads
    // back as order 1 below, order 2 does not survive a write followed by a read.
    EXPECT_EQ(f[1928], order ? 1 : 0);
    EXPECT_EQ(f[1929], 0);
  }
  struct Case {
    uint8_t interlace, field;
    int width, height;
    long long order;
  };
  // An open combination is guessed from the picture size; none fits 4 x 2.
  for (Case c : {Case{0, 0, 4, 2, 0}, Case{0, 5, 4, 2, 0}, Case{1, 0, 4, 2, 1}, Case{1, 1, 4, 2, 2},
                 Case{1, 2, 4, 2, 0}, Case{9, 0, 4, 2, 0}}) {
    StreamsDataVideoImage image = Pattern("R10k", c.width, c.height);
    std::vector<uint8_t> f = WriteDpx(image);
    f[1928] = c.interlace;
    f[1929] = c.field;
    ReadBack r = ReadDpx(f);
    EXPECT_EQ(r.media.QueryInt64(9), c.order) << int(c.interlace) << "/" << int(c.field) << " " << c.width;
    EXPECT_EQ(r.image.QueryInt64(11), c.order);
  }
}

TEST(StreamsFileDpx, FrameRateField) {
  struct Case {
    uint32_t bits;
    long long scale, duration;
  };
  auto bitsOf = [](float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
  };
  // The first four values fall back to 30000 over 1001: zero, all ones (a NaN as a float), 0.5 and
  // 120. Accepted rates become thousandths over 1000, so 23.976 gives 23976 over 1000. The cases
  // place 1.0 inside the range and 120 outside it.
  for (Case c : {Case{0, 30000, 1001}, Case{0xFFFFFFFF, 30000, 1001}, Case{bitsOf(0.5f), 30000, 1001},
                 Case{bitsOf(120.0f), 30000, 1001}, Case{bitsOf(23.976f), 23976, 1000},
                 Case{bitsOf(1.0f), 1000, 1000}, Case{bitsOf(119.88f), 119880, 1000}, Case{bitsOf(25.0f), 25000, 1000}}) {
    StreamsDataVideoImage image = Pattern("R10k", 4, 2);
    std::vector<uint8_t> f = WriteDpx(image);
    // Patches the television header's rate alone. The copy at offset 1724 still says 29.97.
    for (int i = 0; i < 4; ++i) f[1940 + i] = static_cast<uint8_t>(c.bits >> (24 - 8 * i));
    ReadBack r = ReadDpx(f);
    VyxTimeBase tb = r.media.QueryTimeBase(6);
    EXPECT_EQ(tb.GetFrameTimeScale(), c.scale) << std::hex << c.bits;
    EXPECT_EQ(tb.GetFrameDuration(), c.duration) << std::hex << c.bits;
  }
}

TEST(StreamsFileDpx, TimeCodeOfTheFrame) {
  StreamsDataVideoImage image = Pattern("R10k", 4, 2);
  image.SetType(6, 5LL);
  const std::vector<uint8_t> f = WriteDpx(image, MediaAt(25000, 1000, 3600));
  // The time code is the start plus the frame number of the image, 3600 + 5 = 3605 frames. At 25
  // frames a second that is 2 minutes, 24 seconds and 5 frames, stored with one decimal digit in
  // each four bits.
  EXPECT_EQ(Be32(f, 1920), 0x00022405u);
  ReadBack r = ReadDpx(f);
  EXPECT_EQ(r.media.QueryInt64(10), 3605);
  // Every read carries the file's own time code, whatever frame it is.
  EXPECT_EQ(r.image.QueryInt64(12), 3605);

  StreamsDataVideoImage little = Pattern("r10k", 4, 2);
  little.SetType(6, 5LL);
  const std::vector<uint8_t> g = WriteDpx(little, MediaAt(25000, 1000, 3600));
  // The same number in the other byte order: the time code word is swapped along with the rest of
  // the header.
  EXPECT_EQ(Le32(g, 1920), 0x00022405u);
  EXPECT_EQ(ReadDpx(g).media.QueryInt64(10), 3605);
}

// The time code lies in the television header: image data that starts
// inside it, an undefined (all ones) or non-BCD value give no time code.
TEST(StreamsFileDpx, TimeCodeOnlyFromATelevisionHeader) {
  StreamsDataVideoImage image = Pattern("R10k", 4, 2);
  image.SetType(6, 5LL);
  const std::vector<uint8_t> good = WriteDpx(image, MediaAt(25000, 1000, 3600));
  // Data may start at 2048 at the earliest for the time code to count; 2047 already loses it. The
  // digit A is not decimal, while 60 seconds and 24 hours are decimal but out of range. The last
  // row is the highest time code at 25 frames a second: 2070000 + 88500 + 1475 + 24 = 2159999.
  struct Case {
    uint32_t dataOffset, word;
    long long timecode;
  } cases[] = {{4096, 0x00022405u, 3605}, {2048, 0x00022405u, 3605}, {2047, 0x00022405u, 0}, {1664, 0x00022405u, 0},
               {4096, 0xFFFFFFFFu, 0},    {4096, 0x0002240Au, 0},    {4096, 0x00026005u, 0}, {4096, 0x24000000u, 0},
               {4096, 0x23595924u, 23 * 90000 + 59 * 1500 + 59 * 25 + 24}};
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    for (int i = 0; i < 4; ++i) {
      f[4 + i] = static_cast<uint8_t>(c.dataOffset >> (24 - 8 * i));
      f[1920 + i] = static_cast<uint8_t>(c.word >> (24 - 8 * i));
    }
    ReadBack r = ReadDpx(f);
    // A rejected time code does not make the file unreadable: it opens and reports 0.
    ASSERT_EQ(r.open, 0);
    EXPECT_EQ(r.media.QueryInt64(10), c.timecode) << c.dataOffset << " " << std::hex << c.word;
  }
}

TEST(StreamsFileDpx, PaddedRowsAreWrittenPacked) {
  // Five pixels take 20 bytes of each 32-byte row. The 12 bytes of padding must stay out of the
  // file, which therefore holds 3 * 20 = 60 bytes of pixels.
  StreamsDataVideoImage image = Pattern("R10k", 5, 3, 32);
  const std::vector<uint8_t> f = WriteDpx(image);
  ASSERT_EQ(f.size(), 4096u + 60u);
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(std::memcmp(f.data() + 4096 + 20 * row, Pixels(image) + 32 * row, 20), 0) << row;
}

TEST(StreamsFileDpx, WritesWithoutUsableDataLeaveTheHeaderAlone) {
  // An image with a complete description but no pixel buffer. The write reports 3, yet the file
  // has its 4096 header bytes.
  StreamsDataVideoImage empty;
  empty.SetType(4, static_cast<long long>(Code("R10k")));
  empty.SetType(1, 4LL);
  empty.SetType(2, 2LL);
  empty.SetType(5, 16LL);
  EXPECT_EQ(WriteDpx(empty, MediaAt(30000, 1001), 3).size(), 4096u);
  // Zero rows count as no data, not as an empty success.
  StreamsDataVideoImage flat = Pattern("R10k", 4, 0);
  EXPECT_EQ(WriteDpx(flat, MediaAt(30000, 1001), 3).size(), 4096u);
  // Rows that reach past the image's buffer are not written.
  StreamsDataVideoImage shortBuffer = Pattern("R10k", 4, 2);
  // The height now claims three rows, 48 bytes, while the buffer holds two rows, 32 bytes.
  shortBuffer.SetType(2, 3LL);
  EXPECT_EQ(WriteDpx(shortBuffer, MediaAt(30000, 1001), 3).size(), 4096u);
}

TEST(StreamsFileDpx, UnsupportedFormatWritesNothing) {
  Rig<StreamsFileDpx> rig;
  StreamsDataMedia media = MediaAt(30000, 1001);
  ASSERT_EQ(rig.Open(true, &media), 0);
  // Moving the position away from the start makes the check below meaningful: the refused write
  // leaves the endpoint at 0 and without a single byte, so opening wrote nothing either.
  rig.io.position = 100;
  StreamsDataVideoImage image = MakeImage("BGRA", 4, 2, 16, [](size_t i) { return static_cast<uint8_t>(i); });
  EXPECT_EQ(rig.module->Write(image), 3);
  EXPECT_TRUE(rig.io.bytes.empty());
  EXPECT_EQ(rig.io.position, 0);
  // An object that is not an image gets the same error as an unsupported format.
  StreamsDataMedia notAnImage;
  EXPECT_EQ(rig.module->Write(notAnImage), 3);
}

// Only RGB elements of 10-bit words (packing 1) or 16-bit samples are read;
// anything else would read as noise and is refused at open.
TEST(StreamsFileDpx, ElementsItCannotReadAreRefused) {
  StreamsDataVideoImage image = Pattern("R10k", 4, 2);
  const std::vector<uint8_t> good = WriteDpx(image);
  struct Case {
    uint8_t descriptor, bits;
    uint8_t packing;  // low byte of the big-endian field
    uint8_t encoding;
    StreamsErr open;
  } cases[] = {
      {50, 10, 1, 0, 0}, {100, 10, 1, 0, 5}, {51, 10, 1, 0, 5}, {50, 8, 0, 0, 5}, {50, 10, 0, 0, 5},
      {50, 10, 2, 0, 5}, {50, 12, 1, 0, 5},  {50, 16, 0, 0, 0}, {50, 16, 1, 0, 0}, {50, 10, 1, 1, 5},
  };
  // Just the open result is compared. The pixels remain 32 bytes of 10-bit words, whereas 4 x 2
  // pixels of 16-bit samples would need 48, so the read result says nothing about the 16-bit
  // cases.
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    f[800] = c.descriptor;
    f[803] = c.bits;
    f[805] = c.packing;
    f[807] = c.encoding;
    ReadBack r = ReadDpx(f);
    EXPECT_EQ(r.open, c.open) << int(c.descriptor) << " " << int(c.bits) << " " << int(c.packing) << " "
                              << int(c.encoding);
  }
}

// ffmpeg's DPX frames of one picture, read back: 16-bit samples in either
// byte order become the 10-bit words of the file's order, each component
// the top ten bits of ffmpeg's own 16-bit sample; ffmpeg's 10-bit frame
// reads as the same picture. Depths this module does not read are refused.
TEST(StreamsFileDpx, FfmpegFramesOfEveryDepth) {
  // A missing ffmpeg fails this test, unlike the peer tests, which leave the ffmpeg cases out.
  ASSERT_TRUE(HaveFfmpeg());
  const std::string dir = vyxtest::MakeTempFolder("dpxdepth");
  // An odd width pads each 16-bit line to a whole word.
  const int width = 37, height = 9;
  // The same source and scaling serve the raw reference and each DPX file, so they show one
  // picture and differ in pixel format alone.
  const std::string source = "ffmpeg -v error -y -f lavfi -i testsrc2=size=64x32 -vf scale=" +
                             std::to_string(width) + ":" + std::to_string(height) + " -frames:v 1 ";
  bool ok = false;
  Shell(source + "-f rawvideo -pix_fmt rgb48le '" + dir + "/raw.rgb'", &ok);
  ASSERT_TRUE(ok);
  const std::vector<uint8_t> raw = Load(dir + "/raw.rgb");
  ASSERT_EQ(raw.size(), size_t(width) * height * 6);
  struct Case {
    const char* pixFmt;
    StreamsErr open;
    const char* fourcc;
    // The largest allowed difference in 10-bit codes. It is 1 for the 10-bit frame because ffmpeg
    // makes those samples itself and may round where the reference simply drops six bits.
    int tolerance;
  } cases[] = {
      {"rgb48le", 0, "r10k", 0}, {"rgb48be", 0, "R10k", 0}, {"gbrp10le", 0, "r10k", 1},
      {"rgb24", 5, "", 0},       {"rgba64le", 5, "", 0},    {"gbrp12le", 5, "", 0},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.pixFmt + ".dpx";
    Shell(source + "-pix_fmt " + c.pixFmt + " '" + path + "'", &ok);
    ASSERT_TRUE(ok) << c.pixFmt;
    ReadBack r = ReadDpx(Load(path));
    ASSERT_EQ(r.open, c.open) << c.pixFmt;
    if (c.open != 0) continue;
    ASSERT_EQ(r.read, 0) << c.pixFmt;
    EXPECT_EQ(StreamsFourcc(uint32_t(r.media.QueryInt64(2))).Query(), StreamsFourccCode(c.fourcc[0], c.fourcc[1],
                                                                                       c.fourcc[2], c.fourcc[3]))
        << c.pixFmt;
    EXPECT_EQ(r.image.QueryInt64(1), width);
    EXPECT_EQ(r.image.QueryInt64(2), height);
    ASSERT_EQ(r.image.QueryInt64(5), 4 * width) << c.pixFmt;
    const bool big = c.fourcc[0] == 'R';
    const uint8_t* p = Pixels(r.image);
    int worst = 0;
    for (int i = 0; i < width * height; ++i) {
      uint32_t word = 0;
      // Rebuilds the word in the byte order of the expected format. Red, green and blue then sit
      // at shifts 22, 12 and 2.
      for (int b = 0; b < 4; ++b) word |= uint32_t(p[4 * i + b]) << (big ? 24 - 8 * b : 8 * b);
      for (int k = 0; k < 3; ++k) {
        // The reference samples are little-endian 16-bit values. Shifting by 6 keeps the top ten
        // bits, so 0xFFC0 becomes 1023.
        const int expected = (raw[6 * i + 2 * k] | raw[6 * i + 2 * k + 1] << 8) >> 6;
        const int got = int(word >> (22 - 10 * k) & 0x3FF);
        worst = std::max(worst, std::abs(got - expected));
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.pixFmt;
  }
}

TEST(StreamsFileDpx, BadAndShortFiles) {
  StreamsDataVideoImage image = Pattern("R10k", 8, 4);
  const std::vector<uint8_t> good = WriteDpx(image);
  {
    std::vector<uint8_t> f = good;
    f[0] = 'D';
    EXPECT_EQ(ReadDpx(f).open, 5);
  }
  // One byte less than the generic section is refused at open. With exactly 1664 bytes the file
  // opens although its pixels are gone, because the amount of data is checked when reading.
  EXPECT_EQ(ReadDpx(std::vector<uint8_t>(good.begin(), good.begin() + 1663)).open, 5);
  // The generic section ends at 1664; a short image may start before 4096.
  EXPECT_EQ(ReadDpx(std::vector<uint8_t>(good.begin(), good.begin() + 1664)).open, 0);
  {
    // The header promises more rows than the file holds.
    ReadBack r = ReadDpx(std::vector<uint8_t>(good.begin(), good.end() - 1));
    ASSERT_EQ(r.open, 0);
    EXPECT_EQ(r.read, 3);
    // A failed read hands back an image without data, not a partly filled one.
    EXPECT_EQ(r.image.QueryInt64(10), 0);
  }
  {
    // A data offset past the file.
    std::vector<uint8_t> f = good;
    // The top byte of the big-endian offset turns 4096 into 0x7F001000, far beyond the end of the
    // file.
    f[4] = 0x7F;
    EXPECT_EQ(ReadDpx(f).read, 3);
  }
  struct Size {
    uint32_t width, height;
    StreamsErr open, read;
  };
  // Sizes past what a media record holds, sizes whose 64-bit product is past
  // what an image holds, and ones that only a short file refuses.
  for (Size s : {Size{0xFFFFFFFF, 0xFFFFFFFF, 5, 99}, Size{8, 0x80000000, 5, 99}, Size{0x7FFFFFFF, 0x7FFFFFFF, 0, 4},
                 Size{0x40000000, 4, 0, 4}, Size{65536, 1024, 0, 3}, Size{8, 5, 0, 3}}) {
    std::vector<uint8_t> f = good;
    for (int i = 0; i < 4; ++i) {
      f[772 + i] = static_cast<uint8_t>(s.width >> (24 - 8 * i));
      f[776 + i] = static_cast<uint8_t>(s.height >> (24 - 8 * i));
    }
    ReadBack r = ReadDpx(f);
    EXPECT_EQ(r.open, s.open) << s.width << "x" << s.height;
    EXPECT_EQ(r.read, s.read) << s.width << "x" << s.height;
  }
}

TEST(StreamsFileDpx, OpenAndCloseStates) {
  Rig<StreamsFileDpx> rig;
  StreamsDataMedia media = MediaAt(30000, 1001);
  // Closing a module that is not open gives 1 and opening it twice gives 2. Neither error disturbs
  // the current state, as the successful close in between shows.
  EXPECT_EQ(rig.module->Close(), 1);
  ASSERT_EQ(rig.Open(true, &media), 0);
  EXPECT_EQ(rig.module->Open(), 2);
  EXPECT_EQ(rig.module->Close(), 0);
  EXPECT_EQ(rig.module->Close(), 1);
  // The module stays connected after a close, so the next open reaches the endpoint again. When
  // the seek fails, open reports 5 and the module must not count as open.
  rig.io.failSeeks = true;
  EXPECT_EQ(rig.module->Open(), 5);
  EXPECT_FALSE(rig.module->QueryIsOpen());
}

TEST(StreamsFileDpx, FailedWrites) {
  // Zero makes the very first write fail. One lets a single write through and fails the next, so
  // an error after a good start must also reach the caller.
  for (int okWrites : {0, 1}) {
    Rig<StreamsFileDpx> rig;
    StreamsDataMedia media = MediaAt(30000, 1001);
    ASSERT_EQ(rig.Open(true, &media), 0);
    rig.io.failWritesAfter = okWrites;
    StreamsDataVideoImage image = Pattern("R10k", 4, 2);
    EXPECT_EQ(rig.module->Write(image), 5) << okWrites;
  }
}

TEST(StreamsFileDpx, TruncatedFileThroughTheSystemEndpoint) {
  // The system endpoint answers a read past the end with the bytes it has.
  const std::string dir = vyxtest::MakeTempFolder("dpx");
  StreamsDataVideoImage image = Pattern("R10k", 16, 8);
  const std::vector<uint8_t> good = WriteDpx(image);
  struct Case {
    size_t keep;
    StreamsErr open, read;
  };
  // The whole file is 4096 + 16 * 8 * 4 = 4608 bytes. Because a short read is not an error at this
  // endpoint, the module has to notice the missing bytes from the count: four missing bytes must
  // fail the read, and so must a cut at 4000, before the pixels begin.
  for (Case c : {Case{good.size(), 0, 0}, Case{good.size() - 4, 0, 3}, Case{1663, 5, 99}, Case{4000, 0, 3}}) {
    const std::string path = dir + "/cut.dpx";
    ASSERT_TRUE(Save(path, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(c.keep))));
    // Declared before the module, so it is destroyed after it and the connected endpoint outlives
    // its user.
    std::unique_ptr<StreamsIoFile> io = SystemFile(path, false);
    ASSERT_TRUE(io);
    StreamsFileDpx dpx;
    StreamsDataFile file;
    file.SetType(3, 1LL);
    dpx.Set(file);
    dpx.Connect(*io, 1);
    EXPECT_EQ(dpx.Open(), c.open) << c.keep;
    if (c.open != 0) continue;
    StreamsDataVideoImage in;
    EXPECT_EQ(dpx.Read(in), c.read) << c.keep;
  }
}

// ImageMagick and OpenImageIO read our files; we read theirs and ffmpeg's.
class StreamsFileDpxPeer : public ::testing::Test {
protected:
  void SetUp() override {
    bool ok = false;
    Shell("convert -version >/dev/null 2>&1 && oiiotool --help >/dev/null 2>&1", &ok);
    // Skipping in SetUp also keeps the test body from running, so no test sees the empty folder
    // name.
    if (!ok) GTEST_SKIP() << "ImageMagick or OpenImageIO not installed";
    dir = vyxtest::MakeTempFolder("dpxpeer");
  }
  std::string dir;
};

namespace {

// Pixel (x, y) of our pattern as 16-bit samples, compared with the peer's.
void ExpectPattern(const std::vector<uint16_t>& rgb, int width, int height, bool flipped) {
  ASSERT_EQ(rgb.size(), static_cast<size_t>(width * height * 3));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t r, g, b;
      Rgb(x, flipped ? height - 1 - y : y, r, g, b);
      const uint16_t* p = &rgb[3 * (y * width + x)];
      ASSERT_NEAR(p[0], To16(r), 1) << x << "," << y;
      ASSERT_NEAR(p[1], To16(g), 1) << x << "," << y;
      ASSERT_NEAR(p[2], To16(b), 1) << x << "," << y;
    }
}

}  // namespace

TEST_F(StreamsFileDpxPeer, PeersReadOurFiles) {
  struct Case {
    const char* fourcc;
    bool bottomUp;
    const char* endian;
    const char* oiioOrientation;
  };
  // The tools number orientations in their own way: our bottom-up code 2 is reported as 4 by
  // OpenImageIO and as BottomLeft by ImageMagick.
  for (Case c : {Case{"R10k", false, "MSB", "1"}, Case{"r10k", false, "LSB", "1"}, Case{"R10k", true, "MSB", "4"},
                 Case{"R10g", false, "MSB", "1"}}) {
    SCOPED_TRACE(std::string(c.fourcc) + (c.bottomUp ? " bottom-up" : ""));
    StreamsDataVideoImage image = Pattern(c.fourcc, 40, 24, 0, c.bottomUp);
    const std::string path = dir + "/ours.dpx";
    ASSERT_TRUE(Save(path, WriteDpx(image)));
    const std::string info = Shell("identify -verbose '" + path + "' 2>&1");
    EXPECT_NE(info.find("Geometry: 40x24+0+0"), std::string::npos) << info;
    EXPECT_NE(info.find("Depth: 10"), std::string::npos);
    EXPECT_NE(info.find(std::string("Endianness: ") + c.endian), std::string::npos);
    EXPECT_NE(info.find(c.bottomUp ? "Orientation: BottomLeft" : "Orientation: TopLeft"), std::string::npos);
    const std::string oiio = Shell("oiiotool --info -v '" + path + "' 2>&1");
    EXPECT_NE(oiio.find("40 x   24, 3 channel, uint10 dpx"), std::string::npos) << oiio;
    EXPECT_NE(oiio.find(std::string("Orientation: ") + c.oiioOrientation), std::string::npos) << oiio;
    EXPECT_NE(oiio.find("Packing: \"Filled, method A\""), std::string::npos) << oiio;
    if (c.fourcc[3] == 'g') {
      EXPECT_NE(oiio.find("Transfer: \"Logarithmic\""), std::string::npos) << oiio;
    }
    // Pixels in the order the file holds them, then as the orientation shows them.
    ExpectPattern(Rgb16("convert '" + path + "' -set colorspace sRGB -depth 16 -endian LSB rgb:- 2>/dev/null"), 40, 24, false);
    ExpectPattern(Rgb16("convert '" + path + "' -set colorspace sRGB -auto-orient -depth 16 -endian LSB rgb:- 2>/dev/null"), 40, 24,
                  c.bottomUp);
  }
}

// ImageMagick's time code is read; OpenImageIO's undefined one and the
// pixels under offset 1920 of ffmpeg's files are not time codes.
TEST_F(StreamsFileDpxPeer, TimeCodesOfPeerFiles) {
  const std::string src = dir + "/src.png";
  Shell("convert -size 64x32 gradient:'#ff2000'-'#0030ff' -depth 16 '" + src + "' 2>&1");
  struct Case {
    std::string make;
    long long timecode;
  };
  std::vector<Case> cases = {
      {"convert SRC -depth 10 -define dpx:television.time.code=01:00:00:12 -define dpx:television.frame_rate=25 OUT", 90012},
      {"convert SRC -depth 10 OUT", 0},
      {"oiiotool SRC -d uint10 -o OUT", 0}};
  if (HaveFfmpeg())
    for (int frame : {0, 1, 2})
      cases.push_back({"ffmpeg -v error -y -f lavfi -i 'nullsrc=size=16x16:rate=25,geq=lum=16*X+N*9:cb=128+N*20:cr=128-Y' -vf trim=start_frame=" + std::to_string(frame) +
                           " -frames 1 -pix_fmt gbrp10le OUT",
                       0});
  for (Case& c : cases) {
    SCOPED_TRACE(c.make);
    const std::string path = dir + "/tc.dpx";
    // The ffmpeg commands generate their own picture and have no SRC. The check is needed because
    // replacing at a position that was not found throws.
    if (c.make.find("SRC") != std::string::npos) c.make.replace(c.make.find("SRC"), 3, "'" + src + "'");
    c.make.replace(c.make.find("OUT"), 3, "'" + path + "'");
    bool ok = false;
    Shell(c.make + " 2>&1", &ok);
    ASSERT_TRUE(ok);
    ReadBack r = ReadDpx(Load(path));
    ASSERT_EQ(r.open, 0);
    EXPECT_EQ(r.media.QueryInt64(10), c.timecode);
    EXPECT_EQ(r.image.QueryInt64(12), c.timecode);
  }
}

TEST_F(StreamsFileDpxPeer, WeReadPeerFiles) {
  struct Case {
    const char* make;
    const char* fourcc;
  };
  const std::string src = dir + "/src.png";
  Shell("convert -size 40x24 gradient:'#ff2000'-'#0030ff' -depth 16 '" + src + "' 2>&1");
  // ffmpeg starts the data of a small image at 1664, inside our 4096 bytes.
  const std::string small = dir + "/small.dpx";
  Shell("ffmpeg -v error -y -f lavfi -i testsrc=size=8x4 -frames 1 -pix_fmt gbrp10be '" + small + "'");
  if (HaveFfmpeg()) {
    ReadBack r = ReadDpx(Load(small));
    ASSERT_EQ(r.read, 0);
    // 8 x 4 pixels make 128 bytes and the whole file 1792. A reader that insisted on a 4096-byte
    // header would refuse it.
    EXPECT_EQ(r.image.QueryInt64(10), 128);
    const std::vector<uint8_t> f = Load(small);
    ASSERT_EQ(f.size(), 1664u + 128u);
    EXPECT_EQ(std::memcmp(Pixels(r.image), f.data() + 1664, 128), 0);
  }
  const bool haveFfmpeg = HaveFfmpeg();
  for (Case c : {Case{"convert SRC -depth 10 OUT", "R10k"},
                 Case{"oiiotool SRC -d uint10 -o OUT", "r10k"},
                 Case{"ffmpeg -v error -y -i SRC -pix_fmt gbrp10be OUT", "R10k"},
                 Case{"ffmpeg -v error -y -i SRC -pix_fmt gbrp10le OUT", "r10k"}}) {
    std::string command = c.make;
    // Matches commands that start with ffmpeg, so the other two cases still run without it.
    if (command.rfind("ffmpeg", 0) == 0 && !haveFfmpeg) continue;
    SCOPED_TRACE(command);
    const std::string path = dir + "/peer.dpx";
    command.replace(command.find("SRC"), 3, "'" + src + "'");
    command.replace(command.find("OUT"), 3, "'" + path + "'");
    bool ok = false;
    Shell(command + " 2>&1", &ok);
    ASSERT_TRUE(ok);
    ReadBack r = ReadDpx(Load(path));
    ASSERT_EQ(r.open, 0);
    ASSERT_EQ(r.read, 0);
    EXPECT_EQ(r.media.QueryInt64(2), Code(c.fourcc));
    EXPECT_EQ(r.image.QueryInt64(1), 40);
    EXPECT_EQ(r.image.QueryInt64(2), 24);
    // ImageMagick decodes the reference for each file, whichever tool wrote it, so our reading is
    // compared with an independent one.
    const std::vector<uint16_t> peer =
        Rgb16("convert '" + path + "' -set colorspace sRGB -depth 16 -endian LSB rgb:- 2>/dev/null");
    ASSERT_EQ(peer.size(), 40u * 24u * 3u);
    const uint8_t* p = Pixels(r.image);
    const bool big = c.fourcc[0] == 'R';
    for (int i = 0; i < 40 * 24; ++i) {
      const uint8_t* q = p + 4 * i;
      // The top byte is widened before the shift, since shifting it by 24 as a signed int could
      // reach the sign bit.
      const uint32_t word = big ? (uint32_t(q[0]) << 24 | q[1] << 16 | q[2] << 8 | q[3])
                                : (uint32_t(q[3]) << 24 | q[2] << 16 | q[1] << 8 | q[0]);
      // Red needs no mask because only ten bits remain after the shift; green and blue still have
      // higher components above them.
      ASSERT_NEAR(To16(word >> 22), peer[3 * i], 1) << i;
      ASSERT_NEAR(To16((word >> 12) & 1023), peer[3 * i + 1], 1) << i;
      ASSERT_NEAR(To16((word >> 2) & 1023), peer[3 * i + 2], 1) << i;
    }
  }
}
