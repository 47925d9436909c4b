/*
 * Tests the DNG module, which writes a 4096-byte block based on a fixed TIFF directory and then
 * one strip of 10-bit sensor data. The first test pins down the directory, and later ones rely on
 * its offsets: entry i starts at 10 + 12 * i, with its type at +2, count at +4 and value at +8.
 * The time code in a file comes from the clip's start in the media description plus the image's
 * frame number, and reading returns it as the start of the clip. Altered and hand-made files then
 * exercise the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filepeer.h"
#include "imagerig.h"
#include "streamsfiledng.h"
#include "vyxtestenv.h"

using namespace filetest;
using namespace imagetest;

namespace {

// 3 * 256 is a multiple of 256, so i * 3 alone would repeat every 256 bytes; adding i >> 8 makes
// each such block differ from the next.
uint8_t Byte(size_t i) { return static_cast<uint8_t>(i * 3 + (i >> 8)); }

VyxTimeBase Rate(long long scale, long long duration) {
  VyxTimeBase tb;
  tb.SetFrameRate(scale, duration);
  return tb;
}

// A camera raw image: width and height count 2 x 2 sensor quads, five
// bytes a quad line pair.
StreamsDataVideoImage RawImage(long long width, long long height, const VyxTimeBase& rate, long long frame = 0,
                               bool drop = false, long long perVertical = 1) {
  // A quad has four samples of 10 bits, together 5 bytes, which makes a row width * 5. An 8 x 8
  // image is thus 16 x 16 pixels and 320 bytes.
  StreamsDataVideoImage image = MakeImage("C10s", width, height, width * 5, Byte);
  image.SetType(9, rate);
  image.SetType(6, frame);
  image.SetType(20, drop ? 1LL : 0LL);
  image.SetType(25, perVertical);
  return image;
}

// start goes into field 10 of the media as a frame count, and the image's own frame number is
// added to it for the time code.
std::vector<uint8_t> WriteDng(StreamsDataVideoImage& image, long long start = 0, StreamsErr expect = 0) {
  StreamsDataMedia media;
  media.SetType(10, start);
  return WriteWith<StreamsFileDng>(image, media, expect);
}

ReadBack ReadDng(const std::vector<uint8_t>& bytes, long long frame = 0) {
  return ReadWith<StreamsFileDng>(bytes, frame);
}

uint32_t At32(const std::vector<uint8_t>& f, size_t at) { return Le32(f, at); }

}  // namespace

TEST(StreamsFileDng, TemplateDirectory) {
  const uint8_t* t = StreamsFileDng::QueryTemplate();
  const std::vector<uint8_t> f(t, t + StreamsFileDng::kTemplateSize);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 2), "II");
  EXPECT_EQ(Le16(f, 2), 42);
  EXPECT_EQ(At32(f, 4), 8u);
  EXPECT_EQ(Le16(f, 8), 36);
  // After the entry count, 36 entries of 12 bytes end at 10 + 432 = 442, where a zero says that no
  // further directory follows.
  EXPECT_EQ(At32(f, 442), 0u);
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  // Tags stand in ascending order, as TIFF demands. Values of up to four bytes are held in the
  // entry and longer ones by offset, so 0x20002 is two shorts of 2, while 446 points at the camera
  // name. 0x01000201 is the bytes 1, 2, 0, 1: green, blue over red, green. The strip size is 3840
  // * 2160 * 10 / 8 = 10368000.
  const std::vector<Entry> entries = {
      {254, 4, 1, 0},       {256, 4, 1, 3840},     {257, 4, 1, 2160},     {258, 3, 1, 10},       {259, 3, 1, 1},
      {262, 3, 1, 32803},   {266, 3, 1, 1},        {273, 4, 1, 680},      {274, 3, 1, 1},        {277, 3, 1, 1},
      {278, 4, 1, 2160},    {279, 4, 1, 10368000}, {284, 3, 1, 1},        {33421, 3, 2, 0x20002}, {33422, 1, 4, 0x01000201},
      {37398, 1, 4, 0x01000000}, {50706, 1, 4, 0x0201}, {50707, 1, 4, 0x0101}, {50708, 2, 10, 446}, {50710, 1, 3, 0x020100},
      {50711, 3, 1, 1},     {50713, 3, 2, 0x10001}, {50714, 5, 1, 456},   {50717, 3, 1, 1023},   {50719, 4, 2, 464},
      {50720, 4, 2, 472},   {50721, 10, 9, 480},   {50722, 10, 9, 552},   {50728, 5, 3, 624},    {50733, 4, 1, 0},
      {50778, 3, 1, 17},    {50779, 3, 1, 21},     {50829, 4, 4, 648},    {50941, 4, 1, 0},      {51043, 1, 8, 664},
      {51044, 10, 1, 672}};
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 10 + 12 * i;
    SCOPED_TRACE(entries[i].tag);
    EXPECT_EQ(Le16(f, at), entries[i].tag);
    EXPECT_EQ(Le16(f, at + 2), entries[i].type);
    EXPECT_EQ(At32(f, at + 4), entries[i].count);
    EXPECT_EQ(At32(f, at + 8), entries[i].value);
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(t + 446), "Vyx Xeldo");
  EXPECT_EQ(At32(f, 456), 0u);
  EXPECT_EQ(At32(f, 460), 1u);
  const int32_t cm1[9] = {12177, -4611, 107, -3873, 13388, 420, 624, 2015, 6743};
  const int32_t cm2[9] = {20414, -5649, -3447, -9693, 18760, 416, 134, -1184, 10154};
  // Each matrix is nine signed fractions of 8 bytes, numerator first: 12177 over 10000 is 1.2177.
  // The first ends at 480 + 72 = 552, where the second begins, so neither can grow without moving
  // what follows.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(static_cast<int32_t>(At32(f, 480 + 8 * i)), cm1[i]);
    EXPECT_EQ(At32(f, 484 + 8 * i), 10000u);
    EXPECT_EQ(static_cast<int32_t>(At32(f, 552 + 8 * i)), cm2[i]);
  }
  const uint32_t neutral[6] = {1052110, 1000000, 1000000, 1000000, 918417, 1000000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At32(f, 624 + 4 * i), neutral[i]);
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 664, f.begin() + 672), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0}));
  EXPECT_EQ(At32(f, 672), 1000u);
  EXPECT_EQ(At32(f, 676), 30000u);
}

TEST(StreamsFileDng, WrittenFileReadsBack) {
  StreamsDataVideoImage image = RawImage(16, 12, Rate(24000, 1001), 5);
  const std::vector<uint8_t> f = WriteDng(image, 86400);
  const uint32_t strip = 32 * 24 * 10 / 8;
  ASSERT_EQ(f.size(), 4096u + strip);
  struct Field {
    size_t at;
    uint32_t value;
  };
  // Apart from the bit depth at 54, these are values the write puts in place of the template's:
  // size, strip offset and length, crop, active area and rate. The active area runs top, left,
  // bottom, right, so the height at 656 comes before the width at 660.
  for (Field x : {Field{30, 32}, Field{42, 24}, Field{54, 10}, Field{102, 4096}, Field{150, strip}, Field{472, 32},
                  Field{476, 24}, Field{656, 24}, Field{660, 32}, Field{672, 24000}, Field{676, 1001}})
    EXPECT_EQ(At32(f, x.at), x.value) << x.at;
  for (size_t at = 680; at < 4096; ++at) ASSERT_EQ(f[at], 0) << at;
  EXPECT_EQ(std::memcmp(f.data() + 4096, Pixels(image), strip), 0);
  // 86405 frames at 24 a second: 01:00:00:05.
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 664, f.begin() + 668), (std::vector<uint8_t>{0x05, 0x00, 0x00, 0x01}));

  ReadBack r = ReadDng(f);
  ASSERT_EQ(r.open, 0);
  EXPECT_EQ(r.media.QueryInt64(13), 32);
  EXPECT_EQ(r.media.QueryInt64(14), 24);
  EXPECT_EQ(r.media.QueryInt64(2), Code("C10s"));
  // One line of 32 samples at 10 bits is 40 bytes, half of the 80 that RawImage counts for a row
  // of quads.
  EXPECT_EQ(r.media.QueryInt64(3), 40);
  EXPECT_EQ(r.media.QueryInt64(5), 1);
  EXPECT_EQ(r.media.QueryInt64(10), 86405);
  EXPECT_EQ(r.media.QueryInt64(22), 1);
  EXPECT_EQ(r.media.QueryTimeBase(6).GetFrameTimeScale(), 24000);
  EXPECT_EQ(r.media.QueryTimeBase(6).GetFrameDuration(), 1001);
  ASSERT_EQ(r.read, 0);
  EXPECT_EQ(r.image.QueryInt64(12), 86405);
  ASSERT_EQ(r.image.QueryInt64(10), strip);
  EXPECT_EQ(std::memcmp(Pixels(r.image), Pixels(image), strip), 0);
}

// The file stores the scale times the frames per vertical, and the reader works out both again
// from that rate. 60000/1001 comes back as two per vertical whether it was written as 30000 x 2 or
// 60000 x 1. A stored 120000/1001 or 100/1 is halved and reported as 'C10h'.
TEST(StreamsFileDng, RatesFormatsAndFramesPerVertical) {
  struct Case {
    long long scale, duration, perVertical;
    const char* fourcc;
    long long readScale, readPerVertical;
  };
  for (Case c : {Case{30000, 1001, 1, "C10s", 30000, 1}, Case{30000, 1001, 2, "C10s", 60000, 2}, Case{60000, 1001, 1, "C10s", 60000, 2},
                 Case{60000, 1001, 2, "C10h", 60000, 2}, Case{50, 1, 2, "C10h", 50, 2}, Case{25, 1, 1, "C10s", 25, 1}}) {
    SCOPED_TRACE(std::to_string(c.scale) + "/" + std::to_string(c.duration) + " x" + std::to_string(c.perVertical));
    StreamsDataVideoImage image = RawImage(8, 8, Rate(c.scale, c.duration), 0, false, c.perVertical);
    const std::vector<uint8_t> f = WriteDng(image);
    EXPECT_EQ(At32(f, 672), static_cast<uint32_t>(c.scale * c.perVertical));
    ReadBack r = ReadDng(f);
    ASSERT_EQ(r.open, 0);
    EXPECT_EQ(r.media.QueryInt64(2), Code(c.fourcc));
    EXPECT_EQ(r.media.QueryTimeBase(6).GetFrameTimeScale(), c.readScale);
    EXPECT_EQ(r.media.QueryInt64(22), c.readPerVertical);
  }
}

TEST(StreamsFileDng, DropFrameTimeCodes) {
  struct Case {
    long long scale, perVertical;
    bool drop;
    uint8_t framesByte;
    char separator;
  };
  // 1800 frames: 00:01:00;02 counted drop-frame at 29.97, never marked at 59.94.
  for (Case c : {Case{30000, 1, true, 0x42, ';'}, Case{30000, 1, false, 0x00, ':'}, Case{60000, 1, true, 0x04, ':'}}) {
    StreamsDataVideoImage image = RawImage(8, 8, Rate(c.scale, 1001), 0, c.drop, c.perVertical);
    // Drop-frame counting leaves out labels 00 and 01 at the start of minute one, so frame 1800 is
    // labelled 02. At 59.94 it takes 3600 frames to reach that minute, hence the shared check of
    // byte 666.
    const std::vector<uint8_t> f = WriteDng(image, c.scale == 30000 ? 1800 : 3600);
    // 0x40 in the frames byte is the drop-frame flag and the low bits hold the frames as decimal
    // digits: 0x42 is frame 02 with the flag. At 59.94 only the flag is compared.
    EXPECT_EQ(f[664] & 0x40, c.framesByte & 0x40) << c.scale << " " << c.drop;
    if (c.scale == 30000) {
      EXPECT_EQ(f[664], c.framesByte) << c.drop;
    }
    EXPECT_EQ(f[666], 0x01);
    ReadBack r = ReadDng(f);
    EXPECT_EQ(r.media.QueryInt64(21), c.separator == ';' ? 1 : 0);
  }
}

TEST(StreamsFileDng, EachWriteNotesItsTimeCodeInTheModuleLog) {
  MemoryEndpoint log;  // outlives the module, which logs its close
  Rig<StreamsFileDng> rig;
  rig.module->Connect(log, 0);
  StreamsDataMedia media;
  // Frame 7 on top of a start of 30 is 37, at 25 a second one second and 12 frames.
  media.SetType(10, 30LL);
  ASSERT_EQ(rig.Open(true, &media), 0);
  StreamsDataVideoImage image = RawImage(8, 8, Rate(25, 1), 7);
  ASSERT_EQ(rig.module->Write(image), 0);
  const std::string text(log.bytes.begin(), log.bytes.end());
  EXPECT_NE(text.find("WriteDng tc=00:00:01:12 scale=25, f=7 tcf=37 fpv=1\n"), std::string::npos) << text;
}

TEST(StreamsFileDng, PairedFramesShareATimeCode) {
  std::vector<std::vector<uint8_t>> files;
  for (long long n : {4LL, 5LL}) {
    StreamsDataVideoImage image = RawImage(8, 8, Rate(60000, 1001), n, false, 2);
    files.push_back(WriteDng(image, 100));
  }
  EXPECT_EQ(std::vector<uint8_t>(files[0].begin() + 664, files[0].begin() + 668),
            std::vector<uint8_t>(files[1].begin() + 664, files[1].begin() + 668));
  const long long start = ReadDng(files[1]).media.QueryInt64(10);
  // The bytes do not tell which frame of the pair they are; the reader takes that from the number
  // asked for, so one file gives start for 4 and start + 1 for 5.
  EXPECT_EQ(ReadDng(files[1], 4).image.QueryInt64(12), start);
  EXPECT_EQ(ReadDng(files[1], 5).image.QueryInt64(12), start + 1);
}

TEST(StreamsFileDng, BigEndianFile) {
  // A hand-made "MM" file: width, length, bits, strip offset and count, rate.
  std::vector<uint8_t> f = {'M', 'M', 0, 42, 0, 0, 0, 8};
  auto be16 = [&f](uint32_t v) {
    f.push_back(static_cast<uint8_t>(v >> 8));
    f.push_back(static_cast<uint8_t>(v));
  };
  auto be32 = [&f](uint32_t v) {
    for (int i = 3; i >= 0; --i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Six entries from byte 10 end at 82 and the next-directory number fills 82 to 85, so the rate
  // lands at 86, as its entry says. Another entry would move it by 12.
  be16(6);
  be16(256), be16(4), be32(1), be32(8);
  // A short fills the first two bytes of the four-byte value field, also in a big-endian file; the
  // zero after it is padding.
  be16(257), be16(3), be32(1), be16(4), be16(0);
  be16(258), be16(3), be32(1), be16(10), be16(0);
  be16(273), be16(4), be32(1), be32(100);
  be16(279), be16(4), be32(1), be32(40);
  be16(51044), be16(10), be32(1), be32(86);
  be32(0);
  be32(25), be32(1);  // at 86
  f.resize(100, 0);
  for (int i = 0; i < 40; ++i) f.push_back(static_cast<uint8_t>(i));
  ReadBack r = ReadDng(f);
  ASSERT_EQ(r.open, 0);
  EXPECT_EQ(r.media.QueryInt64(13), 8);
  EXPECT_EQ(r.media.QueryInt64(14), 4);
  EXPECT_EQ(r.media.QueryTimeBase(6).GetFrameTimeScale(), 25);
  ASSERT_EQ(r.read, 0);
  EXPECT_EQ(Pixels(r.image)[39], 39);
  // No time code tag: the clip starts at 00:00:00:00.
  EXPECT_EQ(r.media.QueryInt64(10), 0);
}

TEST(StreamsFileDng, MalformedDirectories) {
  StreamsDataVideoImage image = RawImage(8, 8, Rate(25, 1));
  const std::vector<uint8_t> good = WriteDng(image);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    StreamsErr open, read;
  };
  auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // A bad header, directory or rate fails the open. Strip faults show up in the read: 5 where the
  // size disagrees with the frame's 320 bytes, 3 where the bytes are not in the file. At 4095 the
  // directory starts inside the 4096-byte block, but its two-byte count does not fit. 0xFFFFFFE7
  // is -25. Entry 34 holds the time codes and entry 35 the rate.
  const std::vector<Case> cases = {
      {"as written", [](std::vector<uint8_t>&) {}, 0, 0},
      {"byte order mark", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, 5, 99},
      {"not 42", [](std::vector<uint8_t>& f) { f[2] = 43; }, 5, 99},
      {"directory past the block", [&](std::vector<uint8_t>& f) { put32(f, 4, 5000); }, 5, 99},
      {"directory at the end of the block", [&](std::vector<uint8_t>& f) { put32(f, 4, 4095); }, 5, 99},
      {"more entries than the block holds", [](std::vector<uint8_t>& f) { f[8] = 0xFF, f[9] = 0xFF; }, 5, 99},
      {"rate value past the block", [&](std::vector<uint8_t>& f) { put32(f, 10 + 12 * 35 + 8, 0xFFFFFFF0); }, 5, 99},
      {"rate with a zero denominator", [&](std::vector<uint8_t>& f) { put32(f, 676, 0); }, 5, 99},
      {"negative rate", [&](std::vector<uint8_t>& f) { put32(f, 672, 0xFFFFFFE7); }, 5, 99},
      {"time codes of another count", [](std::vector<uint8_t>& f) { f[10 + 12 * 34 + 4] = 7; }, 0, 0},
      {"unknown value type", [](std::vector<uint8_t>& f) { f[10 + 12 * 1 + 2] = 99; }, 0, 5},
      {"strip size unlike the frame", [&](std::vector<uint8_t>& f) { put32(f, 150, 81); }, 0, 5},
      {"strip past the file", [&](std::vector<uint8_t>& f) { put32(f, 102, 1u << 30); }, 0, 3},
      {"file cut in the strip", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }, 0, 3},
      {"file cut in the directory", [](std::vector<uint8_t>& f) { f.resize(300); }, 5, 99},
      {"empty file", [](std::vector<uint8_t>& f) { f.clear(); }, 5, 99},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    c.change(f);
    ReadBack r = ReadDng(f);
    EXPECT_EQ(r.open, c.open) << c.what;
    EXPECT_EQ(r.read, c.read) << c.what;
  }
  // The time code text is kept when the count is not 8.
  std::vector<uint8_t> f = good;
  f[10 + 12 * 34 + 4] = 7;
  EXPECT_EQ(ReadDng(f).media.QueryInt64(10), 0);
}

TEST(StreamsFileDng, WritesRefused) {
  StreamsDataVideoImage image = RawImage(8, 8, Rate(25, 1));
  image.SetType(10, 100LL);  // less than the strip of 320 bytes
  EXPECT_TRUE(WriteDng(image, 0, 3).empty());
  StreamsDataVideoImage empty;
  EXPECT_TRUE(WriteDng(empty, 0, 3).empty());
  StreamsDataMedia notAnImage;
  Rig<StreamsFileDng> rig;
  ASSERT_EQ(rig.Open(true), 0);
  EXPECT_EQ(rig.module->Write(notAnImage), 3);
  EXPECT_EQ(rig.module->Read(notAnImage), 3);
  for (int ok : {0, 1}) {
    Rig<StreamsFileDng> failing;
    ASSERT_EQ(failing.Open(true), 0);
    failing.io.failWritesAfter = ok;
    StreamsDataVideoImage frame = RawImage(8, 8, Rate(25, 1));
    EXPECT_EQ(failing.module->Write(frame), 5);
    // With 1 the first write has gone through before the error, so a failed frame can leave a
    // partial file behind.
    EXPECT_EQ(failing.io.writes.size(), static_cast<size_t>(ok));
  }
  Rig<StreamsFileDng> closed;
  EXPECT_EQ(closed.module->Close(), 1);
  ASSERT_EQ(closed.Open(true), 0);
  EXPECT_EQ(closed.module->Open(), 2);
}

TEST(StreamsFileDng, LibRawReadsOurFiles) {
  bool ok = false;
  Shell("command -v raw-identify >/dev/null 2>&1", &ok);
  if (!ok) GTEST_SKIP() << "raw-identify (libraw-bin) not installed";
  const std::string dir = vyxtest::MakeTempFolder("dngpeer");
  // 48 x 40 quads are 96 x 80 pixels, the size raw-identify must print.
  StreamsDataVideoImage image = RawImage(48, 40, Rate(24, 1));
  const std::string path = dir + "/ours.dng";
  ASSERT_TRUE(Save(path, WriteDng(image)));
  const std::string out = Shell("raw-identify -v '" + path + "' 2>&1");
  EXPECT_NE(out.find("Image size:    96 x 80"), std::string::npos) << out;
  // Green, blue in the first row, red, green in the second.
  EXPECT_NE(out.find("Filter pattern: GBRG"), std::string::npos) << out;
  // This comes from the version entry of the template, whose value 0x0201 is the bytes 1, 2, 0, 0.
  EXPECT_NE(out.find("DNG Version: 1.2.0.0"), std::string::npos) << out;
}
