// Finishing the header of a WAV file whose writer was killed: the file as the
// writer leaves it before its close, finished on the disk and checked with
// ffprobe and against the writer's own close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filepeer.h"
#include "memoryendpoint.h"
#include "streamsdatablip.h"
#include "streamsfilewav.h"
#include "vyxtestenv.h"

using namespace filetest;

namespace {

// The bytes a WAV writer holds after its blocks, before it is closed (as a
// kill leaves them), and after its close.
struct Written {
  std::vector<uint8_t> killed, closed;
};

Written Write(const VyxAudioBase& format, const std::vector<size_t>& blocks) {
  MemoryEndpoint io;
  StreamsFileWav wav;
  StreamsDataFile f;
  StreamsPath path("/clips/take.wav");
  f.SetType(1, path);
  f.SetType(2, 1LL);
  wav.Set(f);
  StreamsDataMedia media;
  media.SetType(7, format);
  wav.Set(media);
  wav.Connect(io, 1);
  Written out;
  if (wav.Open() != 0) return out;
  int seed = 0;
  for (size_t bytes : blocks) {
    StreamsDataBlip blip;
    blip.SetType(4, format);
    blip.SetType(2, static_cast<long long>(bytes));
    auto* p = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(blip.QueryInt64(1)));
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(i * 13 + seed);
    ++seed;
    if (wav.Write(blip) != 0) return out;
  }
  out.killed = io.bytes;
  wav.Close();
  out.closed = io.bytes;
  return out;
}

// Samples a channel as this module reads the file.
long long SamplesRead(const std::vector<uint8_t>& bytes) {
  MemoryEndpoint io;
  io.bytes = bytes;
  StreamsFileWav wav;
  StreamsDataFile f;
  StreamsPath path("/clips/take.wav");
  f.SetType(1, path);
  f.SetType(3, 1LL);
  wav.Set(f);
  wav.Connect(io, 1);
  if (wav.Open() != 0) return -1;
  StreamsDataMedia media;
  wav.Query(media);
  return media.QueryInt64(17);
}

std::string Temp(const char* name) { return vyxtest::MakeTempFolder("wavfinish") + "/" + name; }

}  // namespace

TEST(StreamsFileWavFinish, AKilledWritersFileIsFinishedAsItsCloseWouldHaveIt) {
  // 48 kHz stereo 16-bit, three frames' blocks at 29.97 (1601, 1602, 1601 samples).
  const VyxAudioBase stereo16(48000, 2, 2, 0, 0, 1);
  const Written w = Write(stereo16, {6404, 6408, 6404});
  ASSERT_EQ(w.killed.size(), 46u + 19216u);
  ASSERT_EQ(Le32(w.killed, 42), 0u);  // as the kill leaves it
  const std::string path = Temp("take.wav");
  ASSERT_TRUE(Save(path, w.killed));
  EXPECT_EQ(SamplesRead(w.killed), 0);  // a reader that trusts the header hears nothing

  long long data = 0, perSecond = 0;
  std::string error;
  ASSERT_EQ(StreamsFileWav::FinishFile(path, data, perSecond, error), StreamsFileWav::kFinished) << error;
  EXPECT_EQ(data, 19216);
  EXPECT_EQ(perSecond, 192000);
  EXPECT_EQ(Load(path), w.closed);
  EXPECT_EQ(SamplesRead(Load(path)), 4804);
  if (HaveFfmpeg()) {
    EXPECT_EQ(Probe(path, "a:0", "stream=duration_ts"), "4804");
    EXPECT_EQ(Probe(path, "a:0", "stream=channels"), "2");
  }
  // Finished, it is whole: a second run leaves it alone.
  EXPECT_EQ(StreamsFileWav::FinishFile(path, data, perSecond, error), StreamsFileWav::kAlreadyWhole);
  EXPECT_EQ(Load(path), w.closed);
}

TEST(StreamsFileWavFinish, OnlyWholeSampleBlocksAreCounted) {
  struct Case {
    const char* what;
    VyxAudioBase format;
    size_t cut;             // bytes of samples on the disk
    long long counted;      // sample bytes the finished header counts
    const char* samples;    // ffprobe's count of samples per channel
  } cases[] = {
      {"stereo 16-bit cut inside a sample", VyxAudioBase(48000, 2, 2, 0, 0, 1), 4003, 4000, "1000"},
      {"8 channels 24-bit cut inside a block", VyxAudioBase(48000, 3, 8, 0, 0, 1), 24 * 10 + 23, 240, "10"},
      // An odd count needs its pad byte: without it one sample less.
      {"mono 24-bit, odd count at the end of the file", VyxAudioBase(48000, 3, 1, 0, 0, 1), 9, 6, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written w = Write(c.format, {c.cut});
    std::vector<uint8_t> killed = w.killed;
    ASSERT_EQ(killed.size(), 46u + c.cut);
    const std::string path = Temp("cut.wav");
    ASSERT_TRUE(Save(path, killed));
    long long data = 0, perSecond = 0;
    std::string error;
    ASSERT_EQ(StreamsFileWav::FinishFile(path, data, perSecond, error), StreamsFileWav::kFinished) << error;
    EXPECT_EQ(data, c.counted);
    const std::vector<uint8_t> finished = Load(path);
    ASSERT_EQ(finished.size(), killed.size());  // nothing cut, nothing added
    EXPECT_EQ(Le32(finished, 42), static_cast<uint32_t>(c.counted));
    EXPECT_EQ(Le32(finished, 4), static_cast<uint32_t>(38 + c.counted + (c.counted & 1)));
    EXPECT_TRUE(std::equal(finished.begin() + 46, finished.end(), killed.begin() + 46));
    if (HaveFfmpeg()) {
      EXPECT_EQ(Probe(path, "a:0", "stream=duration_ts"), c.samples);
    }
  }
}

TEST(StreamsFileWavFinish, WhatIsNotAnUnfinishedHeaderIsLeftByteForByte) {
  const VyxAudioBase stereo16(48000, 2, 2, 0, 0, 1);
  const Written w = Write(stereo16, {6404});
  std::vector<uint8_t> foreign = w.killed;
  foreign[16] = 16;  // a 16-byte "fmt " as other writers make
  std::vector<uint8_t> floating = w.killed;
  floating[20] = 3;  // float samples
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StreamsFileWav::FinishResult result;
  } cases[] = {
      {"a finished file", w.closed, StreamsFileWav::kAlreadyWhole},
      {"a header without samples", std::vector<uint8_t>(w.killed.begin(), w.killed.begin() + 46),
       StreamsFileWav::kAlreadyWhole},
      {"another writer's layout", foreign, StreamsFileWav::kNotUnfinished},
      {"float samples", floating, StreamsFileWav::kNotUnfinished},
      {"a header cut short", std::vector<uint8_t>(w.killed.begin(), w.killed.begin() + 30),
       StreamsFileWav::kNotUnfinished},
      {"no file of sound", std::vector<uint8_t>(6500, 0x5A), StreamsFileWav::kNotUnfinished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Temp("other.wav");
    ASSERT_TRUE(Save(path, c.bytes));
    long long data = 0, perSecond = 0;
    std::string error;
    EXPECT_EQ(StreamsFileWav::FinishFile(path, data, perSecond, error), c.result);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(Load(path), c.bytes);
  }
}

TEST(StreamsFileWavFinish, LinksAndSpecialFilesAreNotFollowedNorWaitedOn) {
  const VyxAudioBase stereo16(48000, 2, 2, 0, 0, 1);
  const Written w = Write(stereo16, {6404});
  const std::string folder = vyxtest::MakeTempFolder("wavfinishlinks");
  const std::string target = folder + "/outside.wav", link = folder + "/take.wav", fifo = folder + "/pipe.wav";
  ASSERT_TRUE(Save(target, w.killed));
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {link, fifo, folder + "/missing.wav"}) {
    SCOPED_TRACE(path);
    long long data = 0, perSecond = 0;
    std::string error;
    EXPECT_EQ(StreamsFileWav::FinishFile(path, data, perSecond, error), StreamsFileWav::kFinishFailed);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(Load(target), w.killed);
}
