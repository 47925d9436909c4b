/*
 * Drives StreamsFileRawA against an in-memory endpoint and checks both the bytes it lays down and
 * what it reports back. A `Rig` joins one module to one endpoint and opens it for writing or
 * reading; a file passes from writer to reader by copying `io.bytes`. The layout is a 1024-byte
 * header chunk, a 12-byte data chunk header, then samples from byte 1036. At 48000 Hz and
 * 30000/1001 frames a second a frame is 1601.6 samples, and frame starts are rounded down. Results
 * are 0 for success, 5 when bytes run out or the endpoint fails, 18 when header contents are
 * refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "filepeer.h"
#include "memoryendpoint.h"
#include "streamsdatablip.h"
#include "streamsfileraw.h"

using namespace filetest;

namespace {

VyxTimeBase Ntsc() {
  VyxTimeBase tb;
  tb.SetFrameRate(30000, 1001);
  return tb;
}

// `io` is declared before `raw` and so outlives it: members are destroyed in reverse order, and
// Connect has handed `io` to the module.
struct Rig {
  MemoryEndpoint io;
  std::unique_ptr<StreamsFileRawA> raw{new StreamsFileRawA};

  // Settings go in before Open, which in write mode puts the header out at once. A `size` of 0 or
  // more replaces the real byte count, so a test can claim several GiB while holding 1036 bytes.
  // The default reports what `io.bytes` holds, so a reader's bytes must be in place before this
  // call.
  StreamsErr Open(bool write, const VyxAudioBase& format = VyxAudioBase(48000, 3, 2, 0, 0, 1), long long size = -1) {
    StreamsDataFile f;
    StreamsPath path("/clips/take.vyxa");
    f.SetType(1, path);
    f.SetType(write ? 2 : 3, 1LL);
    f.SetType(6, size >= 0 ? size : static_cast<long long>(io.bytes.size()));
    f.SetType(4, 1234567LL);
    raw->Set(f);
    StreamsDataMedia m;
    m.SetType(6, Ntsc());
    m.SetType(7, format);
    m.SetType(10, 108000LL);
    raw->Set(m);
    raw->Connect(io, 1);
    return raw->Open();
  }
  StreamsDataMedia Media() {
    StreamsDataMedia m;
    raw->Query(m);
    return m;
  }
};

// The size is set before key 1 is read, because that address must already point to a buffer of
// that size. Sizes vary with the frame number: at 48000 Hz the first frames start at samples 0,
// 1601 and 3203, so frame 0 has 1601 samples and frame 1 has 1602.
StreamsErr WriteFrame(StreamsFileRawA& raw, uint32_t frame, const VyxAudioBase& format, uint8_t fill) {
  StreamsDataBlip blip;
  blip.SetType(3, static_cast<long long>(frame));
  blip.SetType(4, format);
  blip.SetType(2, static_cast<long long>(format.GetFrameRequiredBufferSize(frame, 30000, 1001)));
  std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(blip.QueryInt64(1))), fill,
              static_cast<size_t>(blip.QueryInt64(2)));
  return raw.Write(blip);
}

}  // namespace

TEST(StreamsFileRawA, HeaderFieldsAndFramePlacement) {
  const VyxAudioBase format(48000, 3, 2, 0, 0, 1);
  Rig rig;
  ASSERT_EQ(rig.Open(true, format), 0);
  // A reference, so the checks below also see the bytes that later writes add.
  const std::vector<uint8_t>& b = rig.io.bytes;
  ASSERT_EQ(b.size(), 1036u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "vyxh");
  EXPECT_EQ(Le32(b, 4), 1024u);
  EXPECT_EQ(Le32(b, 12), 30000u);
  EXPECT_EQ(Le32(b, 20), 1001u);
  EXPECT_EQ(Le32(b, 28), 108000u);
  EXPECT_EQ(Le32(b, 36), 48000u);
  EXPECT_EQ(Le32(b, 40), 2u);
  EXPECT_EQ(Le32(b, 44), 0u);
  EXPECT_EQ(Le32(b, 48), 3u);
  EXPECT_EQ(Le32(b, 52), 0u);
  EXPECT_EQ(std::string(b.begin() + 1024, b.begin() + 1028), "vyxd");

  ASSERT_EQ(WriteFrame(*rig.raw, 0, format, 0xA0), 0);
  ASSERT_EQ(WriteFrame(*rig.raw, 1, format, 0xA1), 0);
  // Frame 1 starts at sample 1601, and 1036 + 1601 * 6 = 10642; the byte before it is the last of
  // frame 0.
  EXPECT_EQ(b[10642], 0xA1);
  EXPECT_EQ(b[10641], 0xA0);
  const size_t seeksBefore = rig.io.commands.size();
  ASSERT_EQ(WriteFrame(*rig.raw, 2, format, 0xA2), 0);
  EXPECT_EQ(rig.io.commands.size(), seeksBefore);  // consecutive frames append

  ASSERT_EQ(WriteFrame(*rig.raw, 10, format, 0xAA), 0);
  // 1036 + 16016 * 6 = 97132, well past the end of frame 2 at sample 4804, so the gap has to read
  // as zeros.
  const size_t frame10 = 1036 + static_cast<size_t>(format.GetFrameByteNumber(10, 30000, 1001));
  EXPECT_EQ(format.GetFrameSampleNumber(10, 30000, 1001), 16016u);
  EXPECT_EQ(b[frame10], 0xAA);
  EXPECT_EQ(b[frame10 - 1], 0);  // the hole before it
  ASSERT_EQ(WriteFrame(*rig.raw, 4, format, 0xA4), 0);
  EXPECT_EQ(b[1036 + 6406 * 6], 0xA4);  // frame 4 starts at sample 6406
  EXPECT_EQ(b[frame10], 0xAA);
  EXPECT_EQ(rig.raw->Close(), 0);
}

TEST(StreamsFileRawA, ReadsBackEveryFormat) {
  struct Case {
    VyxAudioBase format;
    const char* code;
    // Five writes at 44100 Hz end at sample 7357, since 5 * 1471.47 = 7357.35 is rounded down.
    // That is just short of five full frames, so 4 are counted. At 48000 and 96000 Hz they end
    // exactly on 8008 and 16016.
    long long frames;  // whole frames in the five written
  } const cases[] = {
      {VyxAudioBase(48000, 4, 2, 1, 1, 1), "fl32", 5}, {VyxAudioBase(48000, 2, 2, 0, 0, 1), "sowt", 5},
      {VyxAudioBase(44100, 3, 6, 1, 0, 1), "in24", 4}, {VyxAudioBase(96000, 8, 1, 0, 1, 1), "46lf", 5},
  };
  for (const Case& c : cases) {
    Rig writer;
    ASSERT_EQ(writer.Open(true, c.format), 0);
    for (uint32_t f = 0; f < 5; ++f) ASSERT_EQ(WriteFrame(*writer.raw, f, c.format, static_cast<uint8_t>(f + 1)), 0);
    writer.raw->Close();

    Rig reader;
    reader.io.bytes = writer.io.bytes;
    // The reader is given an empty format, so the one compared below has to come from the header.
    ASSERT_EQ(reader.Open(false, VyxAudioBase()), 0) << c.code;
    StreamsDataMedia m = reader.Media();
    EXPECT_EQ(m.QueryInt64(4), StreamsFourccCode(c.code[0], c.code[1], c.code[2], c.code[3])) << c.code;
    EXPECT_EQ(m.QueryAudioBase(7), c.format) << c.code;
    EXPECT_EQ(m.QueryInt64(10), 108000) << c.code;
    EXPECT_EQ(m.QueryInt64(12), 1234567) << c.code;
    EXPECT_EQ(m.QueryInt64(5), c.frames) << c.code;

    StreamsDataBlip blip;
    blip.SetType(3, 3LL);
    ASSERT_EQ(reader.raw->Read(blip), 0) << c.code;
    EXPECT_EQ(blip.QueryInt64(2), c.format.GetFrameRequiredBufferSize(3, 30000, 1001));
    EXPECT_EQ(blip.QueryAudioBase(4), c.format);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(blip.QueryInt64(1)));
    // Frame 3 was filled with 3 + 1; the first and last byte show that the block takes in nothing
    // of frames 2 and 4.
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[blip.QueryInt64(2) - 1], 4);
  }
}

TEST(StreamsFileRawA, FrameCountAndHeaderChecks) {
  const VyxAudioBase stereo16(48000, 2, 2, 0, 0, 1);
  Rig writer;
  ASSERT_EQ(writer.Open(true, stereo16), 0);
  const std::vector<uint8_t> header = writer.io.bytes;

  // 8008 samples make 5 frames; a size past 4 GiB counts from the full size.
  struct Sized {
    // 5 GiB is 1342177280 samples of 4 bytes, which is 838022 whole frames of 1601.6. Cut to 32
    // bits, the size would count as 1 GiB.
    long long size;
    long long frames;
  } const sizes[] = {{1036 + 8008 * 4, 5}, {1036, 0}, {1036 + (5LL << 30), 838022}};
  for (const Sized& s : sizes) {
    Rig rig;
    rig.io.bytes = header;
    ASSERT_EQ(rig.Open(false, stereo16, s.size), 0);
    EXPECT_EQ(rig.Media().QueryInt64(5), s.frames) << s.size;
  }
  Rig bare;
  bare.io.bytes = header;
  ASSERT_EQ(bare.Open(false), 0);
  // A blip without a frame number asks for frame 0, and here no samples follow the header.
  StreamsDataBlip blip;
  EXPECT_EQ(bare.raw->Read(blip), 5);
  // A frame an hour long is past the end too, and its block is never sized.
  std::vector<uint8_t> slow = header;
  for (size_t i = 12; i < 28; ++i) slow.at(i) = 0;
  // 0x0E10 is 3600. One such frame would take 691200000 bytes while the file holds 192000, so Read
  // must compare with the end before it sizes the block.
  slow[12] = 1, slow[20] = 0x10, slow[21] = 0x0E;  // 1 frame in 3600 s
  slow.resize(slow.size() + 4 * 48000, 0);
  Rig hour;
  hour.io.bytes = slow;
  ASSERT_EQ(hour.Open(false, stereo16), 0);
  StreamsDataBlip hourBlock;
  EXPECT_EQ(hour.raw->Read(hourBlock), 5);
  EXPECT_EQ(hourBlock.QueryInt64(2), 0);

  // A longer header moves the data chunk.
  std::vector<uint8_t> longer(header.begin(), header.begin() + 1024);
  // With the data chunk at 2048 the samples start at 2060, and 4 * 1601 bytes are exactly frame 0.
  longer[5] = 0x08;  // 2048
  longer.resize(2048);
  longer.insert(longer.end(), {'v', 'y', 'x', 'd', 0, 0, 0, 0, 0, 0, 0, 0});
  longer.insert(longer.end(), 4 * 1601, 0x5A);
  Rig moved;
  moved.io.bytes = longer;
  ASSERT_EQ(moved.Open(false), 0);
  StreamsDataBlip first;
  ASSERT_EQ(moved.raw->Read(first), 0);
  EXPECT_EQ(*reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(first.QueryInt64(1))), 0x5A);

  auto broken = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = header;
    b[at] = value;
    return b;
  };
  // 5 goes with files cut inside a chunk header, 18 with values that are refused. Fields are
  // little-endian, so a changed high byte gives a huge value: 1 in byte 39 turns the rate 48000
  // into 16825216.
  struct Bad {
    std::vector<uint8_t> file;
    StreamsErr expect;
  } const bad[] = {
      {std::vector<uint8_t>(header.begin(), header.begin() + 11), 5},
      {std::vector<uint8_t>(header.begin(), header.begin() + 1030), 5},
      {broken(0, 'w'), 18},
      {broken(5, 0x00), 18},  // header length 0
      {broken(1027, 'x'), 18},
      {broken(1030, 1), 18},
      // Formats a block could not be sized for: 8 or over 64 bits, no or
      // too many channels, a rate past what any device plays.
      {broken(48, 1), 18},
      {broken(48, 9), 18},
      {broken(51, 0x40), 18},  // 2^30 bytes a sample
      {broken(40, 0), 18},
      {broken(43, 0x10), 18},
      {broken(39, 0x01), 18},
  };
  for (const Bad& b : bad) {
    Rig rig;
    rig.io.bytes = b.file;
    EXPECT_EQ(rig.Open(false), b.expect);
  }
}

TEST(StreamsFileRawA, FailedSeeksAndWritesAreReported) {
  const VyxAudioBase format(48000, 2, 2, 0, 0, 1);
  Rig rig;
  ASSERT_EQ(rig.Open(true, format), 0);
  ASSERT_EQ(WriteFrame(*rig.raw, 0, format, 1), 0);
  // Frame 7 does not follow frame 0, so this write needs a seek and meets the failure.
  rig.io.failSeeks = true;
  EXPECT_EQ(WriteFrame(*rig.raw, 7, format, 7), 5);
  rig.io.failSeeks = false;
  rig.io.failWritesAfter = 0;
  EXPECT_EQ(WriteFrame(*rig.raw, 1, format, 2), 5);
  rig.io.failWritesAfter = -1;
  // Frame 1 is still the one expected next: it is appended without a seek.
  const size_t commands = rig.io.commands.size();
  EXPECT_EQ(WriteFrame(*rig.raw, 1, format, 2), 0);
  EXPECT_EQ(rig.io.commands.size(), commands);
  StreamsDataBlip empty;
  empty.SetType(3, 2LL);
  EXPECT_EQ(rig.raw->Write(empty), 4);
  StreamsDataMedia wrong;
  EXPECT_EQ(rig.raw->Write(wrong), 3);
}
