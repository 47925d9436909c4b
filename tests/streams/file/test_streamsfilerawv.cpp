/*
 * Checks StreamsFileRawV, which stores uncompressed images of one fixed size, through an in-memory
 * endpoint. `ClipMedia` describes the clip and `Frame` makes images with a recognisable byte
 * pattern; a writer's bytes are copied into a reader, whole or altered. Frame n lies at 1036 + n *
 * frame size, after a 1024-byte header chunk and a 12-byte data chunk header, so frames can be
 * written and read in any order. `FarEndpoint` stands in where the offsets are too large to store.
 * Results are 0 for success, 2 for opening twice, 3 for the wrong data type, 4 for no image, 5 for
 * short or failed transfers and 18 for refused contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filepeer.h"
#include "imagerig.h"
#include "streamsfilerawv.h"

using namespace filetest;
using namespace imagetest;

namespace {

// A memory endpoint that keeps the seek targets and holds no bytes past a
// limit, so that writes far into a file can be told apart without storage.
class FarEndpoint : public MemoryEndpoint {
public:
  // The control still goes on to the base class, which moves `position`; Write below relies on
  // that value.
  StreamsErr Set(StreamsData& data) override {
    auto* control = dynamic_cast<StreamsDataControl*>(&data);
    if (control && control->QueryInt64(1) == 1) seeks.push_back(control->QueryInt64(2));
    return MemoryEndpoint::Set(data);
  }
  // Past the limit a write is only noted and `position` moved on by its length, as if the bytes
  // had been stored. Writes up to the limit, such as the header, reach the real buffer.
  StreamsErr Write(StreamsData& data) override {
    if (position > kLimit) {
      farWrites.push_back(position);
      position += data.QueryInt64(3);
      return 0;
    }
    return MemoryEndpoint::Write(data);
  }
  // 64 MiB: far above the 1036 header bytes and far below the offsets the test uses.
  static constexpr long long kLimit = 1 << 26;
  std::vector<long long> seeks, farWrites;
};

// `rowBytes` of 0 leaves the row length for the module to work out. The rate and the 40 by 33
// rectangle are the same for all clips, so tests can compare them with constants.
StreamsDataMedia ClipMedia(const char* fourcc, long long width, long long height, long long rowBytes = 0,
                           long long start = 0) {
  StreamsDataMedia media;
  media.SetType(2, static_cast<long long>(Code(fourcc)));
  media.SetType(13, width);
  media.SetType(14, height);
  media.SetType(3, rowBytes);
  VyxTimeBase tb;
  tb.SetFrameRate(30000, 1001);
  media.SetType(6, tb);
  media.SetType(8, StreamsRect(0, 0, 40, 33));
  media.SetType(9, 1LL);
  media.SetType(10, start);
  return media;
}

// Two seeds that differ modulo 256 give images that differ in every byte, so a frame read from
// another frame's place cannot match.
StreamsDataVideoImage Frame(const char* fourcc, long long width, long long height, long long rowBytes, uint8_t seed) {
  return MakeImage(fourcc, width, height, rowBytes, [seed](size_t i) { return static_cast<uint8_t>(i * 31 + seed); });
}

}  // namespace

TEST(StreamsFileRawV, HeaderAndFramePlacementOfAnHdClip) {
  Rig<StreamsFileRawV> rig;
  StreamsDataMedia media = ClipMedia("v210", 1920, 1080);
  ASSERT_EQ(rig.Open(true, &media), 0);
  // v210 packs 48 pixels into 128 bytes, so 1920 pixels make 40 groups, or 5120 bytes; times 1080
  // rows that is 5529600 a frame.
  EXPECT_EQ(rig.Media().QueryInt64(3), 5120);
  const std::vector<uint8_t>& f = rig.io.bytes;
  ASSERT_EQ(f.size(), 1036u);
  // Little-endian fields of eight bytes follow the tag: 0x0400 is the chunk length 1024, 0x7530 is
  // 30000 and 0x03E9 is 1001.
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 28),
            (std::vector<uint8_t>{'v', 'x', 'v', 'h', 0, 4, 0, 0, 0, 0, 0, 0, 0x30, 0x75, 0, 0, 0, 0, 0, 0, 0xE9, 3, 0, 0,
                                  0, 0, 0, 0}));
  EXPECT_EQ(std::memcmp(f.data() + 36, "v210", 4), 0);
  EXPECT_EQ(Le32(f, 40), 1920u);
  EXPECT_EQ(Le32(f, 44), 1080u);
  EXPECT_EQ(Le32(f, 48), 5529600u);
  EXPECT_EQ(Le32(f, 52), 40u);
  EXPECT_EQ(Le32(f, 56), 33u);
  EXPECT_EQ(Le32(f, 60), 1u);
  for (size_t at = 64; at < 1024; ++at) ASSERT_EQ(f[at], 0) << at;
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 1024, f.end()),
            (std::vector<uint8_t>{'v', 'x', 'v', 'd', 0, 0, 0, 0, 0, 0, 0, 0}));
  StreamsDataVideoImage image = Frame("v210", 1920, 1080, 5120, 3);
  // Frame 2 is the first one written, so the file must grow to three frames at once, with this
  // image at 2 * 5529600 = 11059200 past the header.
  image.SetType(6, 2LL);
  ASSERT_EQ(rig.module->Write(image), 0);
  ASSERT_EQ(rig.io.bytes.size(), 1036u + 3u * 5529600u);
  EXPECT_EQ(std::memcmp(rig.io.bytes.data() + 1036 + 11059200, Pixels(image), 5529600), 0);
}

TEST(StreamsFileRawV, RowBytesComputedWhenLeftAtZero) {
  struct Case {
    const char* fourcc;
    long long width, rowBytes;
  };
  // v210 rows are rounded up to whole groups of 48 pixels: 1280 needs 27 groups, 27 * 128 = 3456,
  // and 2048 needs 43, giving 5504. The other formats have no padding: 33 * 4 = 132 and 5 * 3 =
  // 15.
  for (Case c : {Case{"v210", 1280, 3456}, Case{"v210", 2048, 5504}, Case{"2vuy", 720, 1440}, Case{"BGRA", 33, 132},
                 Case{"24BG", 5, 15}}) {
    Rig<StreamsFileRawV> rig;
    StreamsDataMedia media = ClipMedia(c.fourcc, c.width, 2);
    ASSERT_EQ(rig.Open(true, &media), 0);
    EXPECT_EQ(rig.Media().QueryInt64(3), c.rowBytes) << c.fourcc << " " << c.width;
    EXPECT_EQ(Le32(rig.io.bytes, 48), c.rowBytes * 2);
  }
}

TEST(StreamsFileRawV, FramesRoundTripInAnyOrder) {
  Rig<StreamsFileRawV> writer;
  StreamsDataMedia media = ClipMedia("2vuy", 16, 4, 0, 108000);
  ASSERT_EQ(writer.Open(true, &media), 0);
  // Starting with frame 3 leaves a hole that the later writes fill, so both the forward jump and
  // the way back are used.
  for (long long n : {3LL, 0LL, 1LL, 2LL}) {
    StreamsDataVideoImage image = Frame("2vuy", 16, 4, 32, static_cast<uint8_t>(n));
    image.SetType(6, n);
    ASSERT_EQ(writer.module->Write(image), 0) << n;
  }
  writer.module->Close();
  Rig<StreamsFileRawV> reader;
  reader.io.bytes = writer.io.bytes;
  // A frame is 32 * 4 = 128 bytes, so the 64 extra bytes must not raise the count above 4.
  reader.io.bytes.resize(reader.io.bytes.size() + 64);  // and half a frame
  // No media is passed in, so the values checked below come from the header and the file size.
  ASSERT_EQ(reader.Open(false), 0);
  StreamsDataMedia m = reader.Media();
  EXPECT_EQ(m.QueryInt64(2), Code("2vuy"));
  EXPECT_EQ(m.QueryInt64(3), 32);
  EXPECT_EQ(m.QueryInt64(5), 4);
  EXPECT_EQ(m.QueryInt64(13), 16);
  EXPECT_EQ(m.QueryInt64(14), 4);
  EXPECT_EQ(m.QueryInt64(9), 1);
  EXPECT_EQ(m.QueryInt64(10), 108000);
  EXPECT_EQ(m.QueryRect(8).QueryWidth(), 40);
  EXPECT_EQ(m.QueryRect(8).QueryHeight(), 33);
  EXPECT_EQ(m.QueryTimeBase(6).GetFrameTimeScale(), 30000);
  EXPECT_EQ(m.QueryTimeBase(6).GetFrameDuration(), 1001);
  for (long long n : {2LL, 0LL, 3LL}) {
    StreamsDataVideoImage in;
    in.SetType(6, n);
    ASSERT_EQ(reader.module->Read(in), 0);
    StreamsDataVideoImage expect = Frame("2vuy", 16, 4, 32, static_cast<uint8_t>(n));
    EXPECT_EQ(std::memcmp(Pixels(in), Pixels(expect), 128), 0) << n;
    // Key 12 is the clip's start plus the frame number, 108002 for frame 2, while key 6 keeps the
    // plain number.
    EXPECT_EQ(in.QueryInt64(12), 108000 + n);
    EXPECT_EQ(in.QueryInt64(6), n);
    EXPECT_EQ(in.QueryInt64(4), Code("2vuy"));
    EXPECT_EQ(in.QueryInt64(5), 32);
    EXPECT_EQ(in.QueryInt64(10), 128);
    EXPECT_EQ(in.QueryInt64(11), 1);
  }
  StreamsDataVideoImage past;
  past.SetType(6, 4LL);  // only half of it is there
  EXPECT_EQ(reader.module->Read(past), 5);
}

TEST(StreamsFileRawV, FrameCountFromTheFileSize) {
  Rig<StreamsFileRawV> writer;
  StreamsDataMedia media = ClipMedia("BGRA", 8, 2);
  ASSERT_EQ(writer.Open(true, &media), 0);
  const std::vector<uint8_t> header = writer.io.bytes;
  struct Case {
    long long fileSize, frames;
  };
  // Frames of 64 bytes after the 1036 header bytes; a size that ends before
  // the first frame has none.
  for (Case c : {Case{1036, 0}, Case{1036 + 64, 1}, Case{1036 + 160, 2}, Case{0, 0}, Case{500, 0}}) {
    Rig<StreamsFileRawV> reader;
    reader.io.bytes = header;
    // Just the reported size changes; the header bytes stay readable, so Open succeeds even for a
    // size of 0.
    reader.io.reportedSize = c.fileSize;
    ASSERT_EQ(reader.Open(false), 0);
    EXPECT_EQ(reader.Media().QueryInt64(5), c.frames) << c.fileSize;
  }
}

TEST(StreamsFileRawV, HeaderChunksChecked) {
  Rig<StreamsFileRawV> writer;
  StreamsDataMedia media = ClipMedia("BGRA", 4, 2);
  ASSERT_EQ(writer.Open(true, &media), 0);
  const std::vector<uint8_t> good = writer.io.bytes;
  // 8 in byte 5 makes the length 0x0800 = 2048. The reader has to find the data chunk through that
  // length and not at a fixed 1024.
  auto longer = [&good]() {
    // A header chunk of 2048 bytes with the data chunk behind it.
    std::vector<uint8_t> f(good.begin(), good.begin() + 1024);
    f[4] = 0;
    f[5] = 8;
    f.resize(2048);
    f.insert(f.end(), good.begin() + 1024, good.end());
    return f;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StreamsErr open;
  };
  std::vector<Case> cases = {{"as written", good, 0}, {"longer header chunk", longer(), 0}};
  auto changed = [&good](size_t at, uint8_t v) {
    std::vector<uint8_t> f = good;
    f[at] = v;
    return f;
  };
  cases.push_back({"first tag", changed(3, 'x'), 18});
  // 3 in byte 5 makes the length 768, less than the 1024 bytes the fields and padding take up.
  cases.push_back({"header chunk too short", changed(5, 3), 18});
  // Byte 11 is the top byte of the 64-bit length, so 0x80 would make it negative as a signed
  // number.
  cases.push_back({"header chunk size past 63 bits", changed(11, 0x80), 18});
  cases.push_back({"second tag", changed(1027, 'h'), 18});
  cases.push_back({"data chunk size set", changed(1030, 1), 18});
  // The width field is bytes 40 to 43; with the top bit set, 4 becomes 0x80000004.
  cases.push_back({"width past 31 bits", changed(43, 0x80), 18});
  cases.push_back({"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 1000), 5});
  cases.push_back({"cut in the data chunk header", std::vector<uint8_t>(good.begin(), good.begin() + 1030), 5});
  cases.push_back({"cut in the first chunk header", std::vector<uint8_t>(good.begin(), good.begin() + 8), 5});
  for (const Case& c : cases) {
    Rig<StreamsFileRawV> reader;
    reader.io.bytes = c.bytes;
    EXPECT_EQ(reader.Open(false), c.open) << c.what;
    // A refused or short file must leave the module closed.
    EXPECT_EQ(reader.module->QueryIsOpen(), c.open == 0) << c.what;
  }
}

TEST(StreamsFileRawV, FramesPastFourGigabytesKeepTheirOffsets) {
  Rig<StreamsFileRawV> rig;
  FarEndpoint far;
  StreamsDataMedia media = ClipMedia("v210", 3840, 2160);
  StreamsDataFile file;
  file.SetType(2, 1LL);
  rig.module->Set(file);
  rig.module->Set(media);
  // The module is set up by hand because the rig's own Open works with its `io`, and here `far`
  // has to receive the writes.
  rig.module->Connect(far, 1);
  ASSERT_EQ(rig.module->Open(), 0);
  const long long frameSize = 10240LL * 2160;
  StreamsDataVideoImage image = Frame("v210", 3840, 2160, 10240, 1);
  image.SetType(6, 300LL);
  ASSERT_EQ(rig.module->Write(image), 0);
  ASSERT_EQ(far.farWrites.size(), 1u);
  // 300 * 22118400 + 1036 = 6635521036, which does not fit in 32 bits; a truncated offset would
  // fall elsewhere.
  EXPECT_EQ(far.farWrites[0], 1036 + 300 * frameSize);
  EXPECT_GT(far.farWrites[0], 0xFFFFFFFFLL);
  EXPECT_EQ(far.bytes.size(), 1036u);  // the header is untouched
  // A frame number whose offset is past any file.
  image.SetType(6, 0xFFFFFFFFLL);
  // The offset is about 9.5e16, still within a signed 64-bit number, so the product must not wrap
  // and the write is passed on.
  EXPECT_EQ(rig.module->Write(image), 0);
  EXPECT_EQ(far.farWrites.back(), 1036 + 0xFFFFFFFFLL * frameSize);
}

TEST(StreamsFileRawV, ImagesOfAnotherFormatOrSizeAreRefused) {
  Rig<StreamsFileRawV> rig;
  StreamsDataMedia media = ClipMedia("BGRA", 8, 4);
  ASSERT_EQ(rig.Open(true, &media), 0);
  struct Case {
    const char* fourcc;
    long long width, height, bytes;
    StreamsErr result;
  };
  // The clip needs 8 * 4 * 4 = 128 bytes. Another format, width or height is refused even when the
  // buffer is large enough, and 100 bytes are too few.
  for (Case c : {Case{"BGRA", 8, 4, 128, 0}, Case{"RGBA", 8, 4, 128, 18}, Case{"BGRA", 9, 4, 144, 18},
                 Case{"BGRA", 8, 3, 96, 18}, Case{"BGRA", 8, 4, 100, 18}, Case{"BGRA", 8, 4, 256, 0}}) {
    StreamsDataVideoImage image = Frame(c.fourcc, c.width, c.height, c.bytes / c.height, 5);
    image.SetType(10, c.bytes);
    // Writing frame 1 makes the expected file two frames long, 1036 + 256. The last case writes
    // the same frame again, so the size stays; storing all of its 256 bytes would give 1420.
    image.SetType(6, 1LL);
    const size_t before = rig.io.bytes.size();
    EXPECT_EQ(rig.module->Write(image), c.result) << c.fourcc << " " << c.width << "x" << c.height << " " << c.bytes;
    // A larger buffer still writes one frame only.
    EXPECT_EQ(rig.io.bytes.size(), c.result == 0 ? 1036u + 256u : before);
  }
  StreamsDataVideoImage empty;
  EXPECT_EQ(rig.module->Write(empty), 4);
  StreamsDataMedia notAnImage;
  EXPECT_EQ(rig.module->Write(notAnImage), 3);
  EXPECT_EQ(rig.module->Read(notAnImage), 3);
}

TEST(StreamsFileRawV, OpenCloseAndFailedWrites) {
  // The first or the second write fails. Open makes more than one, so a header that is only partly
  // out must also end in 5 and a closed module.
  for (int ok : {0, 1}) {
    Rig<StreamsFileRawV> rig;
    StreamsDataMedia media = ClipMedia("BGRA", 8, 4);
    rig.io.failWritesAfter = ok;
    EXPECT_EQ(rig.Open(true, &media), 5);
    EXPECT_FALSE(rig.module->QueryIsOpen());
  }
  Rig<StreamsFileRawV> rig;
  StreamsDataMedia media = ClipMedia("BGRA", 8, 4);
  // Closing a module that was not opened counts as success.
  EXPECT_EQ(rig.module->Close(), 0);
  ASSERT_EQ(rig.Open(true, &media), 0);
  EXPECT_EQ(rig.module->Open(), 2);
  rig.io.failWritesAfter = 0;
  StreamsDataVideoImage image = Frame("BGRA", 8, 4, 32, 0);
  // A failed write leaves the module open, and Close afterwards still returns 0.
  EXPECT_EQ(rig.module->Write(image), 5);
  EXPECT_EQ(rig.module->Close(), 0);
  EXPECT_FALSE(rig.module->QueryIsOpen());
}
