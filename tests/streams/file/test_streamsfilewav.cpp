/*
 * Drives StreamsFileWav against a MemoryEndpoint, so headers, truncated files and failing writes
 * can be set up and inspected as plain bytes. Rig gives the module a file record and a media
 * record, connects the endpoint and then opens it. After that, blocks travel in StreamsDataBlip
 * objects, by frame number when reading and in call order when writing. The chunk builders
 * assemble input files by hand, including malformed ones. The peer tests exchange files with
 * ffmpeg and are skipped where it is not installed. Expected results are bare numbers: 0 is
 * success, 3 a failed block call, 5 a failed header write and 18 a file refused at open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "filepeer.h"
#include "memoryendpoint.h"
#include "streamsdatablip.h"
#include "streamsfilewav.h"
#include "vyxtestenv.h"

using namespace filetest;

namespace {

// Key 1 carries the path. The direction is chosen by which key is set to 1: key 2 for writing, key
// 3 for reading.
StreamsDataFile FileRecord(bool write) {
  StreamsDataFile f;
  StreamsPath path("/clips/sound.wav");
  f.SetType(1, path);
  f.SetType(write ? 2 : 3, 1LL);
  return f;
}

// Key 6 sets the frame rate and key 7 the sample format. At 30000/1001 and 48 kHz a frame lasts
// 1601.6 samples, so block sizes alternate between 1601 and 1602; the frame tests rely on that.
StreamsDataMedia Media(const VyxAudioBase& format) {
  StreamsDataMedia media;
  VyxTimeBase tb;
  tb.SetFrameRate(30000, 1001);
  media.SetType(6, tb);
  media.SetType(7, format);
  return media;
}

// A WAV module opened on an endpoint.
struct Rig {
  // Declared before wav, so it is destroyed after it: the module stays connected to this endpoint
  // until its own destructor has run.
  MemoryEndpoint io;
  std::unique_ptr<StreamsFileWav> wav{new StreamsFileWav};

  // Both records are set before Connect and Open. The first three format arguments are rate, bytes
  // per sample and channels. When reading, this format remains in force if the file brings no
  // usable "fmt " chunk.
  StreamsErr Open(bool write, const VyxAudioBase& format = VyxAudioBase(48000, 2, 2, 0, 0, 1)) {
    StreamsDataFile f = FileRecord(write);
    wav->Set(f);
    // The leading :: is needed because the member Media() hides the helper of the same name.
    StreamsDataMedia m = ::Media(format);
    wav->Set(m);
    wav->Connect(io, 1);
    return wav->Open();
  }
  StreamsDataMedia Media() {
    StreamsDataMedia m;
    wav->Query(m);
    return m;
  }
  // Block of frame f read into a copy of its bytes; empty on failure.
  std::vector<uint8_t> Block(uint32_t frame, StreamsErr* err = nullptr) {
    // Key 3 asks for a frame. After a successful Read, key 1 holds the address of the samples and
    // key 2 their length in bytes. They are copied because the blip ends with this call.
    StreamsDataBlip blip;
    blip.SetType(3, static_cast<long long>(frame));
    StreamsErr r = wav->Read(blip);
    if (err) *err = r;
    if (r != 0) return {};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(blip.QueryInt64(1)));
    return std::vector<uint8_t>(p, p + blip.QueryInt64(2));
  }
};

// The length in key 2 is set before key 1 is asked for the address, since the bytes are then
// copied into the memory the blip reports there.
StreamsErr WriteBlock(StreamsFileWav& wav, const std::vector<uint8_t>& bytes, const VyxAudioBase& format) {
  StreamsDataBlip blip;
  blip.SetType(4, format);
  blip.SetType(2, static_cast<long long>(bytes.size()));
  // An empty vector may return a null data(), which memcpy must not be given even for zero bytes.
  if (!bytes.empty())
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(blip.QueryInt64(1))), bytes.data(), bytes.size());
  return wav.Write(blip);
}

// A RIFF/WAVE file of the given chunks after the form type.
std::vector<uint8_t> Riff(const std::vector<uint8_t>& body, const char* id = "RIFF") {
  std::vector<uint8_t> b;
  PutId(b, id);
  // The length counts the four bytes of "WAVE" and the body, but not the ID or the length field
  // itself.
  Put32(b, static_cast<uint32_t>(body.size() + 4));
  PutId(b, "WAVE");
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

void Chunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
  PutId(b, id);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  // Chunks start on even offsets. The pad byte is not part of the stored length: a 5-byte body
  // stores 5 and takes 8 + 6 = 14 bytes in the file.
  if (body.size() & 1) b.push_back(0);
}

// Builds an 18-byte body, or 40 bytes for the extensible tag 0xFFFE, where the real sample type
// moves into subTag.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subTag = 0) {
  std::vector<uint8_t> f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * bits / 8);
  Put16(f, static_cast<uint16_t>(channels * bits / 8));
  Put16(f, bits);
  if (tag == 0xFFFE) {
    // The extension is 22 bytes: valid bits (2), channel mask (4) and a 16-byte sub-format that
    // begins with subTag and is completed by the 14 bytes below.
    Put16(f, 22);
    Put16(f, bits);
    Put32(f, 3);
    Put16(f, subTag);
    const uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f.insert(f.end(), rest, rest + 14);
  } else {
    Put16(f, 0);
  }
  return f;
}

// Byte i is i * 7 + seed modulo 256. As 7 is odd, the pattern repeats only every 256 bytes, so
// samples read a few bytes off their place fail the comparison.
std::vector<uint8_t> Ramp(size_t n, int seed = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + seed);
  return v;
}

}  // namespace

TEST(StreamsFileWavWrite, HeaderLengthsAndPad) {
  const VyxAudioBase mono24(48000, 3, 1, 0, 0, 1);
  Rig rig;
  ASSERT_EQ(rig.Open(true, mono24), 0);
  ASSERT_EQ(WriteBlock(*rig.wav, Ramp(6), mono24), 0);
  ASSERT_EQ(WriteBlock(*rig.wav, Ramp(3, 50), mono24), 0);
  ASSERT_EQ(rig.wav->Close(), 0);
  const std::vector<uint8_t>& b = rig.io.bytes;
  // 46 header bytes, 6 + 3 sample bytes and one pad byte. The RIFF length is 56 - 8 = 48 and
  // includes the pad; the data length stays 9.
  ASSERT_EQ(b.size(), 56u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), 48u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  // The 18-byte format body starts at offset 20, which puts "data" at 38, its length at 42 and the
  // first sample at 46.
  EXPECT_EQ(Le32(b, 16), 18u);
  EXPECT_EQ(Le16(b, 20), 1);
  EXPECT_EQ(Le16(b, 22), 1);
  EXPECT_EQ(Le32(b, 24), 48000u);
  EXPECT_EQ(Le32(b, 28), 144000u);
  EXPECT_EQ(Le16(b, 32), 3);
  EXPECT_EQ(Le16(b, 34), 24);
  EXPECT_EQ(Le16(b, 36), 0);
  EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "data");
  EXPECT_EQ(Le32(b, 42), 9u);
  EXPECT_EQ(b[55], 0);

  // Without samples the header alone must still be a complete file: 46 bytes, a RIFF length of 38
  // and a data length of 0.
  Rig empty;
  ASSERT_EQ(empty.Open(true), 0);
  ASSERT_EQ(empty.wav->Close(), 0);
  ASSERT_EQ(empty.io.bytes.size(), 46u);
  EXPECT_EQ(Le32(empty.io.bytes, 4), 38u);
  EXPECT_EQ(Le32(empty.io.bytes, 42), 0u);
}

TEST(StreamsFileWavWrite, FailuresAreReported) {
  const VyxAudioBase stereo16(48000, 2, 2, 0, 0, 1);
  {
    Rig rig;
    ASSERT_EQ(rig.Open(true), 0);
    ASSERT_EQ(WriteBlock(*rig.wav, Ramp(8), stereo16), 0);
    rig.io.failWritesAfter = 0;
    EXPECT_EQ(WriteBlock(*rig.wav, Ramp(8), stereo16), 3);
    // The final header cannot be written: Close says so.
    EXPECT_EQ(rig.wav->Close(), 5);
    // The length field is still 0 although 8 bytes were written earlier, because the final lengths
    // only reach the header on Close.
    EXPECT_EQ(Le32(rig.io.bytes, 42), 0u);
  }
  {
    Rig rig;
    // Set before Open, so the first header write fails and Open itself reports it.
    rig.io.failWritesAfter = 0;
    EXPECT_EQ(rig.Open(true), 5);
  }
  {
    // Samples the header cannot describe are refused.
    Rig rig;
    ASSERT_EQ(rig.Open(true), 0);
    EXPECT_EQ(WriteBlock(*rig.wav, Ramp(8), VyxAudioBase(48000, 4, 2, 0, 1, 1)), 3);
    EXPECT_EQ(WriteBlock(*rig.wav, Ramp(8), VyxAudioBase(48000, 2, 2, 1, 0, 1)), 3);
    // A refused block must not spoil the file. The next matching block is accepted, and the header
    // counts its 8 bytes alone.
    EXPECT_EQ(WriteBlock(*rig.wav, Ramp(8), stereo16), 0);
    ASSERT_EQ(rig.wav->Close(), 0);
    EXPECT_EQ(Le32(rig.io.bytes, 42), 8u);
  }
  StreamsFileWav wav;
  StreamsDataMedia wrong;
  // Both calls must reject a data object that is not a blip, here on a module that was never
  // opened.
  EXPECT_EQ(wav.Write(wrong), 3);
  EXPECT_EQ(wav.Read(wrong), 3);
}

TEST(StreamsFileWavRead, BlocksArePlacedByFrameNumber) {
  // 48 kHz at 30000/1001: frames of 1601, 1602, 1601, 1602, 1602 samples.
  const size_t bytes = 8008 * 4 + 40;
  const std::vector<uint8_t> samples = Ramp(bytes);
  std::vector<uint8_t> body;
  Chunk(body, "fmt ", Fmt(1, 2, 48000, 16));
  Chunk(body, "data", samples);
  Rig rig;
  rig.io.bytes = Riff(body);
  ASSERT_EQ(rig.Open(false), 0);
  StreamsDataMedia m = rig.Media();
  EXPECT_EQ(m.QueryInt64(17), static_cast<long long>(bytes / 4));
  EXPECT_EQ(m.QueryInt64(4), 0x736F7774);

  const size_t counts[] = {1601, 1602, 1601, 1602, 1602};
  size_t at = 0;
  // Frames are requested out of order so that a reader which merely continues from its last
  // position fails. Frame f starts at floor(f * 1601.6): 0, 1601, 3203, 4804, 6406.
  for (uint32_t f : {4u, 0u, 2u, 1u, 3u}) {
    size_t start = 0;
    for (uint32_t i = 0; i < f; ++i) start += counts[i] * 4;
    std::vector<uint8_t> block = rig.Block(f);
    ASSERT_EQ(block.size(), counts[f] * 4) << f;
    EXPECT_TRUE(std::equal(block.begin(), block.end(), samples.begin() + static_cast<long>(start))) << f;
    at += block.size();
  }
  EXPECT_EQ(at, 8008u * 4);

  // Frame 5 holds the last 10 samples of the data and silence after them;
  // the trailing chunk never reaches the audio.
  rig.io.bytes.insert(rig.io.bytes.end(), 4096, 0xEE);
  // The extra bytes were appended after Open, so the data length from the header has to bound the
  // read. Frame 5 starts at sample 8008 of 8018, leaving 10 samples, or 40 bytes.
  std::vector<uint8_t> tail = rig.Block(5);
  ASSERT_EQ(tail.size(), 1601u * 4);
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 40, samples.end() - 40));
  EXPECT_TRUE(std::all_of(tail.begin() + 40, tail.end(), [](uint8_t v) { return v == 0; }));
  StreamsErr err = 0;
  // Frame 6 would start at sample 9609, beyond the data, so it is an error and not a block of
  // silence.
  EXPECT_TRUE(rig.Block(6, &err).empty());
  EXPECT_EQ(err, 3);
}

TEST(StreamsFileWavRead, ChunkLayouts) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    StreamsErr open;
    long long samples;   // media key 17
    long long fourcc;    // media key 4
    unsigned int bytes;  // bytes per sample of media key 7
    bool isFloat;
  };
  // The 5-byte chunk is followed by a pad byte. A reader that skips only the stored length looks
  // for "data" one byte early.
  auto odd = [] {
    std::vector<uint8_t> b;
    Chunk(b, "fmt ", Fmt(1, 1, 44100, 16));
    Chunk(b, "JUNK", Ramp(5));
    Chunk(b, "data", Ramp(20));
    return Riff(b);
  }();
  auto listed = [] {
    std::vector<uint8_t> info;
    PutId(info, "INFO");
    Chunk(info, "ISFT", {'x', 'y', 'z'});
    std::vector<uint8_t> b;
    Chunk(b, "LIST", info);
    Chunk(b, "fmt ", Fmt(0xFFFE, 2, 48000, 24, 1));
    Chunk(b, "data", Ramp(60));
    return Riff(b);
  }();
  auto floating = [] {
    std::vector<uint8_t> b;
    Chunk(b, "fmt ", Fmt(0xFFFE, 2, 48000, 32, 3));
    Chunk(b, "data", Ramp(64));
    return Riff(b);
  }();
  // Refused here means ignored: Open succeeds, but no samples are reported and the format stays
  // the one given to Rig::Open.
  auto tag3 = [] {
    std::vector<uint8_t> b;
    Chunk(b, "fmt ", Fmt(3, 1, 22050, 32));
    Chunk(b, "data", Ramp(64));
    return Riff(b);
  }();
  auto eight = [] {
    std::vector<uint8_t> b;
    Chunk(b, "fmt ", Fmt(1, 1, 8000, 8));
    Chunk(b, "data", Ramp(10));
    return Riff(b);
  }();
  auto wide = [] {
    std::vector<uint8_t> b;
    Chunk(b, "fmt ", Fmt(1, 20, 48000, 16));
    Chunk(b, "data", Ramp(400));
    return Riff(b);
  }();
  auto fast = [] {
    std::vector<uint8_t> b;
    Chunk(b, "fmt ", Fmt(1, 2, 0x35353535, 16));
    Chunk(b, "data", Ramp(400));
    return Riff(b);
  }();
  // In RF64 a 32-bit length of 0xFFFFFFFF sends the reader to the 64-bit lengths in "ds64", stored
  // low word first. The 48 bytes there make 8 stereo 24-bit samples.
  auto rf64 = [] {
    std::vector<uint8_t> ds;
    Put32(ds, 0xFFFFFFFF), Put32(ds, 0);
    Put32(ds, 48), Put32(ds, 0);  // data length
    Put32(ds, 8), Put32(ds, 0);
    Put32(ds, 0);                 // table length
    std::vector<uint8_t> b;
    Chunk(b, "ds64", ds);
    Chunk(b, "fmt ", Fmt(1, 2, 48000, 24));
    // Written by hand because Chunk would store the true length and not the marker.
    PutId(b, "data");
    Put32(b, 0xFFFFFFFF);
    std::vector<uint8_t> samples = Ramp(48);
    b.insert(b.end(), samples.begin(), samples.end());
    return Riff(b, "RF64");
  }();
  // The samples are counted in the format passed to Open: 16 bytes at 4 per stereo sample give 4.
  auto nofmt = [] {
    std::vector<uint8_t> b;
    Chunk(b, "data", Ramp(16));
    return Riff(b);
  }();
  const Case cases[] = {
      {"odd chunk before data", odd, 0, 10, 0x736F7774, 2, false},
      {"extensible after a list", listed, 0, 10, 0x34326E69, 3, false},
      {"extensible float", floating, 0, 8, 0x32336C66, 4, true},
      {"plain float tag refused", tag3, 0, 0, 0x736F7774, 2, false},
      {"8-bit samples", eight, 0, 10, 0, 1, false},
      {"more channels than a block holds", wide, 18, 0, 0, 2, false},
      {"a sample rate no device plays", fast, 18, 0, 0, 2, false},
      {"RF64 with ds64 lengths", rf64, 0, 8, 0x34326E69, 3, false},
      {"no fmt chunk", nofmt, 0, 4, 0x736F7774, 2, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.io.bytes = c.file;
    ASSERT_EQ(rig.Open(false, VyxAudioBase(48000, 2, 2, 0, 0, 1)), c.open) << c.what;
    if (c.open != 0) continue;
    StreamsDataMedia m = rig.Media();
    EXPECT_EQ(m.QueryInt64(17), c.samples) << c.what;
    EXPECT_EQ(m.QueryInt64(4), c.fourcc) << c.what;
    EXPECT_EQ(m.QueryAudioBase(7).GetSize(), c.bytes) << c.what;
    EXPECT_EQ(m.QueryAudioBase(7).GetFloat() != 0, c.isFloat) << c.what;
  }
}

TEST(StreamsFileWavRead, HostileNestingAndSizesEnd) {
  // Lists nested far deeper than any file needs, zero-length chunks, and a
  // RIFF length pointing past the end all end the walk.
  std::vector<uint8_t> inner;
  Chunk(inner, "data", Ramp(8));
  // Built from the inside out: each round wraps the previous bytes in another list header of 12
  // bytes.
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> list;
    PutId(list, "LIST");
    Put32(list, static_cast<uint32_t>(inner.size() + 4));
    PutId(list, "deep");
    list.insert(list.end(), inner.begin(), inner.end());
    inner.swap(list);
  }
  std::vector<uint8_t> zeros;
  for (int i = 0; i < 1000; ++i) Chunk(zeros, "JUNK", {});
  std::vector<uint8_t> bogus = Riff({});
  bogus[4] = 0xFF, bogus[5] = 0xFF, bogus[6] = 0xFF, bogus[7] = 0xFF;
  for (const std::vector<uint8_t>& file : {Riff(inner), Riff(zeros), bogus}) {
    Rig rig;
    rig.io.bytes = file;
    // A file without usable sound still opens; what is tested is that the walk comes to an end.
    EXPECT_EQ(rig.Open(false), 0);
    EXPECT_EQ(rig.wav->Close(), 0);
  }
}

// Chunks that carry nothing cost a seek and two reads each: a long run of
// them, in the form or in a list, or chunks past any real file's count, are
// refused after a bounded walk, whatever the file's size; a few empty
// chunks among real ones are read through.
TEST(StreamsFileWavRead, WalksOfEmptyChunksAreBoundedByWork) {
  auto file = [](int runs, int empties, bool inList) {
    std::vector<uint8_t> junk;
    if (inList) PutId(junk, "INFO");
    for (int r = 0; r < runs; ++r) {
      for (int i = 0; i < empties; ++i) Chunk(junk, "JUNK", {});
      // The one-byte chunk breaks up a run of empty ones. A limit on consecutive empty chunks
      // alone would let 100 runs of 1,000 through, so the total has to be bounded as well.
      if (runs > 1) Chunk(junk, "JUNK", {'x'});
    }
    std::vector<uint8_t> b;
    Chunk(b, "fmt ", Fmt(1, 2, 48000, 16));
    if (inList) Chunk(b, "LIST", junk);
    else b.insert(b.end(), junk.begin(), junk.end());
    Chunk(b, "data", Ramp(40));
    return Riff(b);
  };
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StreamsErr open;
    long long samples;
    int maxReads;
  } cases[] = {
      {"100,000 empty chunks", file(1, 100000, false), 18, 0, 4000},
      {"100,000 empty chunks in a list", file(1, 100000, true), 18, 0, 4000},
      {"runs of 1,000 empty chunks, each ended by one byte", file(100, 1000, false), 18, 0, 300000},
      {"1,000 empty chunks, then the samples", file(1, 1000, false), 0, 10, 4000},
      {"1,000 empty chunks in a list", file(1, 1000, true), 0, 10, 4000},
      {"50 runs of 1,000 empty chunks", file(50, 1000, false), 0, 10, 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.io.bytes = c.bytes;
    EXPECT_EQ(rig.Open(false), c.open);
    // Work is measured in endpoint reads, which do not depend on the machine's speed. At two reads
    // a chunk, 1,000 empty chunks take about 2,000, under the limit of 4,000.
    EXPECT_LT(rig.io.reads, c.maxReads);
    if (c.open == 0) {
      EXPECT_EQ(rig.Media().QueryInt64(17), c.samples);
    }
    rig.wav->Close();
  }
}

// Zeros (a sparse file's hole) or text where chunks should be: a file not
// starting with RIFF or RF64 is refused at once, and a walk ends at the
// first ID that is not four printable characters, reading nothing past it.
TEST(StreamsFileWavRead, ZerosAndTextAreNoChunks) {
  std::vector<uint8_t> sound;
  Chunk(sound, "fmt ", Fmt(1, 2, 48000, 16));
  std::vector<uint8_t> hole(64, 0);
  std::vector<uint8_t> afterHole = sound;
  afterHole.insert(afterHole.end(), hole.begin(), hole.end());
  Chunk(afterHole, "data", Ramp(40));
  std::vector<uint8_t> open = Riff(sound);  // the rest is the hole
  // The RIFF length claims almost 4 GiB, so the form's end cannot stop the walk; only the zero ID
  // can.
  open[4] = 0xF0, open[5] = 0xFF, open[6] = 0xFF, open[7] = 0xFF;
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    long long zeros;
    StreamsErr open;
    long long samples;
  } cases[] = {
      // The "data" chunk past the zeros is not reached.
      {"zeros between fmt and data", Riff(afterHole), 0, 0, 0},
      {"RIFF, fmt, then a hole of gigabytes", open, 10LL << 30, 0, 0},
      {"800 bytes of text, then zeros", std::vector<uint8_t>(800, 'x'), 10LL << 30, 18, 0},
      {"zeros only", {}, 64LL << 20, 18, 0},
      {"two bytes of a RIFF", {'R', 'I'}, 0, 18, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.io.bytes = c.bytes;
    // Lets the endpoint present gigabytes of zeros after the bytes without holding them in memory.
    rig.io.zerosAfter = c.zeros;
    EXPECT_EQ(rig.Open(false), c.open);
    EXPECT_LT(rig.io.reads, 32) << "the walk went on into the zeros";
    if (c.open == 0) {
      EXPECT_EQ(rig.Media().QueryInt64(17), c.samples);
    }
    rig.wav->Close();
  }
}

class StreamsFileWavPeer : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp returns at once and keeps the test body from running, so the folder is made
    // only when it will be used.
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    dir = vyxtest::MakeTempFolder("wav");
  }
  std::string dir;
};

TEST_F(StreamsFileWavPeer, FilesFfmpegWritesReadSampleExact) {
  struct Case {
    const char* options;
    const char* raw;
    unsigned int bytes, channels;
    bool isFloat;
  } const cases[] = {
      {"-ac 2 -c:a pcm_s16le", "s16le", 2, 2, false},
      {"-ac 6 -c:a pcm_s16le -write_bext 1 -write_peak on", "s16le", 2, 6, false},
      {"-ac 3 -c:a pcm_s24le -write_bext 1", "s24le", 3, 3, false},
      {"-ac 2 -c:a pcm_s32le -rf64 always", "s32le", 4, 2, false},
      {"-ac 4 -c:a pcm_f32le", "f32le", 4, 4, true},
  };
  for (const Case& c : cases) {
    const std::string wav = dir + "/peer.wav", raw = dir + "/peer.raw";
    bool ok = false;
    // The second command decodes the WAV just made into headerless samples of the same encoding,
    // which serve as the reference. With && a failure of either command clears ok.
    Shell(std::string("ffmpeg -v error -y -f lavfi -i sine=frequency=997:sample_rate=44100:duration=0.25 ") +
            c.options + " '" + wav + "' && ffmpeg -v error -y -i '" + wav + "' -f " + c.raw + " '" + raw + "'",
        &ok);
    ASSERT_TRUE(ok) << c.options;
    const std::vector<uint8_t> expect = Load(raw);
    Rig rig;
    rig.io.bytes = Load(wav);
    ASSERT_EQ(rig.Open(false), 0) << c.options;
    StreamsDataMedia m = rig.Media();
    VyxAudioBase format = m.QueryAudioBase(7);
    EXPECT_EQ(format.GetRate(), 44100u) << c.options;
    EXPECT_EQ(format.GetChannelCount(), c.channels) << c.options;
    EXPECT_EQ(format.GetSize(), c.bytes) << c.options;
    EXPECT_EQ(format.GetFloat() != 0, c.isFloat) << c.options;
    EXPECT_EQ(m.QueryInt64(17), 11025) << c.options;
    std::vector<uint8_t> got;
    for (uint32_t f = 0; got.size() < expect.size(); ++f) {
      std::vector<uint8_t> block = rig.Block(f);
      // Also keeps the loop finite: an empty block would never bring got up to the expected size.
      ASSERT_FALSE(block.empty()) << c.options << " frame " << f;
      got.insert(got.end(), block.begin(), block.end());
    }
    // The last block is filled up with silence. 11025 samples at about 1471.5 a frame need 8
    // blocks, so the excess is cut before comparing.
    got.resize(expect.size());
    EXPECT_TRUE(got == expect) << c.options;
  }
}

TEST_F(StreamsFileWavPeer, FfprobeReadsWhatWeWrite) {
  const VyxAudioBase format(48000, 3, 2, 0, 0, 1);
  Rig rig;
  ASSERT_EQ(rig.Open(true, format), 0);
  std::vector<uint8_t> all;
  for (uint32_t f = 0; f < 5; ++f) {
    // The seed changes with the frame, so swapped or repeated blocks would show. Five frames come
    // to 8008 samples, the duration expected from ffprobe below.
    std::vector<uint8_t> block = Ramp(format.GetFrameRequiredBufferSize(f, 30000, 1001), static_cast<int>(f));
    ASSERT_EQ(WriteBlock(*rig.wav, block, format), 0);
    all.insert(all.end(), block.begin(), block.end());
  }
  ASSERT_EQ(rig.wav->Close(), 0);
  const std::string wav = dir + "/ours.wav", raw = dir + "/ours.raw";
  ASSERT_TRUE(Save(wav, rig.io.bytes));
  EXPECT_EQ(Probe(wav, "a:0", "stream=codec_name"), "pcm_s24le");
  EXPECT_EQ(Probe(wav, "a:0", "stream=sample_rate"), "48000");
  EXPECT_EQ(Probe(wav, "a:0", "stream=channels"), "2");
  EXPECT_EQ(Probe(wav, "a:0", "stream=duration_ts"), "8008");
  bool ok = false;
  // Decoding back to raw samples checks the content too, which the probed header fields cannot
  // show.
  Shell("ffmpeg -v error -y -i '" + wav + "' -f s24le '" + raw + "'", &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(Load(raw) == all);
}
