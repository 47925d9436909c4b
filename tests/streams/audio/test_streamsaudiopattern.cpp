/*
 * Checks the tone generator and the level analyser against values worked out by hand. Configure
 * feeds a generator its format, frame rate and wave settings; the tests then put a frame number
 * into a blip, call Read and inspect the samples that come back. The later tests build blocks with
 * SineBlock, or take one from the generator, and compare the analyser's decibel levels, linear
 * peaks and single sample values. Calls answer 0 for success and 3 for a request they do not
 * handle, and the refusals are tested as closely as the results.
 */
#include "streamsaudio.h"
#include "streamsaudioanalyze.h"
#include "streamsaudiopattern.h"
#include "streamsdatablip.h"
#include "streamsdatamedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Interleaved 32-bit float stereo at 48 kHz, 8 bytes per sample pair; the tone tests use it
// because tones are refused in integer formats.
const VyxAudioBase kFloatStereo(48000, 4, 2, 0, 1, 1);

// Media goes in before the wave, and both must be accepted. A level of 65536 is full scale, so
// 32768 gives an amplitude of 0.5. A failed ASSERT here leaves this helper but not the calling
// test, which carries on with a half-configured generator.
void Configure(StreamsAudioPattern& gen, const VyxAudioBase& format, VyxTimeBase rate, long long wave,
               long long level, long long period) {
  StreamsDataMedia media;
  media.SetType(7, format);
  media.SetType(6, rate);
  ASSERT_EQ(gen.Set(media), 0u);
  StreamsDataWave w;
  w.SetType(1, wave);
  w.SetType(2, level);
  w.SetType(3, period);
  ASSERT_EQ(gen.Set(w), 0u);
}

// Key 2 holds the size in bytes, so dividing by 4 gives the float count over both channels. The
// samples are copied, which lets the result outlive the block.
std::vector<float> Floats(StreamsDataBlip& b) {
  const float* p = static_cast<const float*>(b.QueryPointer(1));
  size_t n = static_cast<size_t>(b.QueryInt64(2)) / 4;
  return std::vector<float>(p, p + n);
}

// Counts the samples of a mono signal where the sign goes from negative to
// not negative.
int RisingCrossings(const std::vector<float>& interleaved, unsigned int channels) {
  int n = 0;
  // Looks at channel 0 alone and starts at the second sample, since the first has no predecessor.
  // A block that opens on 0 therefore does not count its first rising edge.
  for (size_t i = channels; i < interleaved.size(); i += channels)
    if (interleaved[i - channels] < 0 && interleaved[i] >= 0) ++n;
  return n;
}

class Receiver : public StreamsLib {
public:
  using StreamsLib::Write;
  // Stands in for a downstream module: it notes how often it was called and the byte size it saw,
  // then gives back whatever answer the test has planted. The using declaration keeps the other
  // Write overloads visible, which this override would otherwise hide.
  StreamsErr Write(StreamsData& data) override {
    ++writes;
    lastSize = data.QueryInt64(2);
    return answer;
  }
  int writes = 0;
  long long lastSize = 0;
  StreamsErr answer = 0;
};

TEST(StreamsAudioPattern, DefaultsAndOpen) {
  StreamsAudioPattern gen;
  EXPECT_STREQ(gen.Id(), "StreamsAudioPattern");
  StreamsDataWave w;
  ASSERT_EQ(gen.Query(w), 0u);
  EXPECT_EQ(w.QueryInt64(1), 1);
  EXPECT_EQ(w.QueryInt64(2), 128);
  EXPECT_EQ(w.QueryInt64(3), 48000);
  EXPECT_FALSE(gen.QueryOpen());
  ASSERT_EQ(gen.Open(), 0u);
  EXPECT_TRUE(gen.QueryOpen());
  StreamsDataMedia media;
  ASSERT_EQ(gen.Query(media), 0u);
  EXPECT_TRUE(media.QueryAudioBase(7) == VyxAudioBase(48000, 4, 2, 0, 0, 1));
  EXPECT_EQ(media.QueryInt64(16), 1);
  EXPECT_EQ(gen.Close(), 0u);
  EXPECT_FALSE(gen.QueryOpen());
  StreamsDataBlip other;
  StreamsDataAnalyze list;
  // A record type the generator does not deal in is answered with 3 by Set, Query and Read alike.
  EXPECT_EQ(gen.Set(list), 3u);
  EXPECT_EQ(gen.Query(list), 3u);
  EXPECT_EQ(gen.Read(list), 3u);
}

TEST(StreamsAudioPattern, BothSineFormsFollowTheFrameNumber) {
  struct Case {
    long long wave, period;
  };
  // Both cases describe the same 48-sample cycle: wave 2 takes the period in whole samples, wave 1
  // in 1/65536 of a sample.
  for (Case c : {Case{2, 48}, Case{1, 48 * 65536}}) {
    StreamsAudioPattern gen;
    Configure(gen, kFloatStereo, VyxTimeBase(25, 1), c.wave, 65536, c.period);
    for (long long frame : {0LL, 1LL}) {
      StreamsDataBlip block;
      block.SetType(3, frame);
      ASSERT_EQ(gen.Read(block), 0u);
      std::vector<float> s = Floats(block);
      // 48000 / 25 gives 1920 samples per frame, times two channels.
      ASSERT_EQ(s.size(), 1920u * 2);
      EXPECT_TRUE(block.QueryAudioBase(4) == kFloatStereo);
      EXPECT_TRUE(block.QueryTimeBase(5) == VyxTimeBase(25, 1));
      for (unsigned int k = 0; k < 1920; ++k) {
        // Sample 1920 * frame + k; 1920 is a whole number of 48-sample cycles.
        float expect = static_cast<float>(std::sin(2 * M_PI * (k % 48) / 48.0));
        ASSERT_NEAR(s[2 * k], expect, 1e-6) << c.wave << " frame " << frame << " k " << k;
        ASSERT_EQ(s[2 * k + 1], s[2 * k]);
      }
      EXPECT_EQ(RisingCrossings(s, 2), 1920 / 48 - 1);  // the first cycle starts at 0
    }
  }
}

TEST(StreamsAudioPattern, ToneFrequencyFromZeroCrossings) {
  // A 1 kHz tone at 48 kHz: a cycle of 48 samples, 1000 rising crossings in
  // the 30 blocks of one second at 30 fps, whatever frame boundaries do.
  StreamsAudioPattern gen;
  // Each block has 48000 / 30 = 1600 samples, or 33 1/3 cycles, so blocks begin in mid-cycle. The
  // count comes out right if the phase is derived from the frame number; restarting the sine at
  // each block would break it.
  Configure(gen, kFloatStereo, VyxTimeBase(30, 1), 2, 32768, 48);
  std::vector<float> all;
  for (long long frame = 0; frame < 30; ++frame) {
    StreamsDataBlip block;
    block.SetType(3, frame);
    ASSERT_EQ(gen.Read(block), 0u);
    std::vector<float> s = Floats(block);
    all.insert(all.end(), s.begin(), s.end());
  }
  ASSERT_EQ(all.size(), 48000u * 2);
  float peak = 0;
  for (float v : all) peak = std::max(peak, std::fabs(v));
  // With 48 samples to a cycle, sample 12 falls exactly on the crest, so the sampled peak reaches
  // the full 0.5.
  EXPECT_NEAR(peak, 0.5f, 1e-3);
  // The first cycle starts at 0 with no crossing; a rising edge after the
  // last sample closes the thousandth.
  all.push_back(0.0f), all.push_back(0.0f);
  EXPECT_EQ(RisingCrossings(all, 2), 1000);
}

TEST(StreamsAudioPattern, SampleCountsAtNtscRate) {
  StreamsAudioPattern gen;
  Configure(gen, kFloatStereo, VyxTimeBase(30000, 1001), 0, 0, 48000);
  // A frame lasts 48000 * 1001 / 30000 = 1601.6 samples. Block boundaries are the products rounded
  // down: 0, 1601, 3203, 4804, 6406, 8008. Their differences are these counts, and five frames add
  // up to 8008 with no drift.
  const long long expect[] = {1601, 1602, 1601, 1602, 1602};
  for (long long frame = 0; frame < 5; ++frame) {
    StreamsDataBlip block;
    block.SetType(3, frame);
    ASSERT_EQ(gen.Read(block), 0u);
    EXPECT_EQ(block.QueryInt64(2), expect[frame] * 8) << frame;
    for (float v : Floats(block)) ASSERT_EQ(v, 0.0f);
  }
}

TEST(StreamsAudioPattern, SilenceInAnyFormatTonesOnlyInFloat) {
  const VyxAudioBase int32(48000, 4, 2, 0, 0, 1);
  // The receiver and converter are declared outside the inner scope so that they outlive the
  // generator connected to them.
  Receiver rx;
  StreamsAudioConv conv;
  {
    StreamsAudioPattern gen;
    gen.Connect(conv, 4);
    gen.Connect(rx, 6);
    Configure(gen, int32, VyxTimeBase(25, 1), 0, 65536, 48);
    StreamsDataBlip block;
    block.SetType(2, 16LL);
    // The block starts out with 16 bytes of non-zero data. Read has to enlarge it to 15360 bytes
    // and clear the old content as well as the new.
    std::memset(block.QueryPointer(1), 0x77, 16);
    block.SetType(3, 3LL);
    ASSERT_EQ(gen.Read(block), 0u);
    ASSERT_EQ(block.QueryInt64(2), 1920 * 8);
    const unsigned char* p = static_cast<const unsigned char*>(block.QueryPointer(1));
    for (int i = 0; i < 1920 * 8; ++i) ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(rx.writes, 0);  // slots not used for integer silence
  }
  // Each format breaks one condition for a tone: the first is integer, the second sets the fourth
  // argument, the third is not interleaved. Read answers 3 and the block stays without data.
  for (VyxAudioBase refused : {int32, VyxAudioBase(48000, 4, 2, 1, 1, 1), VyxAudioBase(48000, 4, 2, 0, 1, 0)}) {
    StreamsAudioPattern gen;
    Configure(gen, refused, VyxTimeBase(25, 1), 1, 65536, 48);
    StreamsDataBlip block;
    block.SetType(3, 1LL);
    EXPECT_EQ(gen.Read(block), 3u);
    EXPECT_EQ(block.QueryInt64(2), 0);
  }
}

TEST(StreamsAudioPattern, LevelZeroAndEmptyFrames) {
  StreamsAudioPattern gen;
  Configure(gen, kFloatStereo, VyxTimeBase(25, 1), 2, 0, 48);
  StreamsDataBlip block;
  ASSERT_EQ(gen.Read(block), 0u);
  for (float v : Floats(block)) ASSERT_EQ(v, 0.0f);

  StreamsAudioPattern noRate;
  // A rate of 0/1 gives no frame duration and hence no sample count, so Read refuses.
  Configure(noRate, kFloatStereo, VyxTimeBase(0, 1), 2, 65536, 48);
  StreamsDataBlip none;
  EXPECT_EQ(noRate.Read(none), 3u);
}

TEST(StreamsAudioPattern, ConverterAndReceiverSlots) {
  StreamsAudioPattern gen;
  StreamsAudioConv conv;
  Receiver rx;
  // Slot 4 takes the converter and slot 6 the receiver. The receiver sees the block after
  // conversion: 1920 samples * 2 channels * 2 bytes = 7680, half the float size.
  gen.Connect(conv, 4);
  gen.Connect(rx, 6);
  Configure(gen, kFloatStereo, VyxTimeBase(25, 1), 2, 65536, 48);
  StreamsDataBlip block;
  block.SetType(3, 2LL);
  ASSERT_EQ(gen.Read(block), 0u);
  // Converted into the default sample format, keeping both channels.
  VyxAudioBase f = block.QueryAudioBase(4);
  EXPECT_EQ(f.GetChannelCount(), 2u);
  EXPECT_EQ(f.GetSize(), 2u);
  EXPECT_EQ(f.GetFloat(), 0u);
  EXPECT_EQ(block.QueryInt64(2), 1920 * 2 * 2);
  EXPECT_EQ(block.QueryInt64(3), 2);
  EXPECT_EQ(rx.writes, 1);
  EXPECT_EQ(rx.lastSize, 1920 * 2 * 2);
  rx.answer = 7;
  EXPECT_EQ(gen.Read(block), 7u);  // the receiver's answer is the result
}

// --- level analysis ---

StreamsDataBlip SineBlock(const VyxAudioBase& f, unsigned int samples, double amplitude, unsigned int cycle) {
  // Puts a sine into channel 0 of an otherwise silent block, so a test can tell the channels
  // apart. Samples are placed at interleaved stride, which also suits a planar format with a
  // single channel. Non-float formats are written as 16-bit integers, so the format passed must be
  // 32-bit float or 16-bit integer.
  StreamsDataBlip b;
  b.SetType(4, f);
  b.SetType(2, static_cast<long long>(samples) * f.GetChannelCount() * f.GetSize());
  unsigned char* p = static_cast<unsigned char*>(b.QueryPointer(1));
  std::memset(p, 0, static_cast<size_t>(b.QueryInt64(2)));
  for (unsigned int j = 0; j < samples; ++j) {
    double v = amplitude * std::sin(2 * M_PI * j / cycle);
    unsigned char* s = p + static_cast<size_t>(j) * f.GetChannelCount() * f.GetSize();  // channel 0
    if (f.GetFloat()) {
      float x = static_cast<float>(v);
      std::memcpy(s, &x, 4);
    } else {
      int16_t x = static_cast<int16_t>(std::lround(v * 32767));
      std::memcpy(s, &x, 2);
    }
  }
  return b;
}

float Level(StreamsDataAnalyze& list, unsigned int i) {
  // The result stays 0 if the query writes nothing, and 0 is also a valid level, so tests that
  // care about the entry count check key 2.
  float v = 0;
  list.QueryType(1, v, i);
  return v;
}

TEST(StreamsAudioAnalyze, FullScaleSineLevels) {
  StreamsAudioAnalyze an;
  EXPECT_STREQ(an.Id(), "StreamsAudioAnalyze");
  // A full-scale sine has an RMS of 0.7071, or -3.01 dB; the added 3 dB brings it to about 0.
  const double expected = 20 * std::log10(1 / std::sqrt(2.0)) + 3;  // about -0.01 dB
  StreamsDataBlip f = SineBlock(VyxAudioBase(48000, 4, 2, 0, 1, 1), 1601, 1.0, 64);
  ASSERT_EQ(an.Write(f), 0u);
  StreamsDataAnalyze list;
  ASSERT_EQ(an.Query(list), 0u);
  EXPECT_EQ(list.QueryInt64(2), 2);
  EXPECT_NEAR(Level(list, 0), expected, 0.01);
  EXPECT_TRUE(std::isinf(Level(list, 1)) && Level(list, 1) < 0);

  // 16-bit full scale reads +-0.5: about 6 dB lower.
  StreamsDataBlip s16 = SineBlock(VyxAudioBase(48000, 2, 2, 0, 0, 1), 1601, 1.0, 64);
  StreamsDataAnalyze l16;
  // Write stores its levels for a later Query, while Do hands them straight to the caller.
  // Measuring the quieter block through Do must leave the stored float levels untouched.
  ASSERT_EQ(an.Do(s16, l16), 0u);
  EXPECT_NEAR(Level(l16, 0), expected + 20 * std::log10(32767.0 / 65535.0), 0.01);
  StreamsDataAnalyze kept;
  an.Query(kept);
  EXPECT_NEAR(Level(kept, 0), expected, 0.01);  // Do keeps nothing
}

TEST(StreamsAudioAnalyze, GeneratedToneMeasuresAsItsLevel) {
  // Half-scale tone of the generator: 20 log10(0.5 / sqrt 2) + 3 dB.
  StreamsAudioPattern gen;
  // A period of 64 samples matches the analyser's window, so each window covers one whole cycle
  // and its RMS does not depend on phase.
  Configure(gen, kFloatStereo, VyxTimeBase(25, 1), 2, 32768, 64);
  StreamsDataBlip block;
  ASSERT_EQ(gen.Read(block), 0u);
  StreamsAudioAnalyze an;
  StreamsDataAnalyze list;
  ASSERT_EQ(an.Do(block, list), 0u);
  const double expected = 20 * std::log10(0.5 / std::sqrt(2.0)) + 3;
  EXPECT_NEAR(Level(list, 0), expected, 0.01);
  EXPECT_NEAR(Level(list, 1), expected, 0.01);
}

TEST(StreamsAudioAnalyze, WindowsOfSixtyFourSamples) {
  StreamsAudioAnalyze an;
  const VyxAudioBase f(48000, 4, 1, 0, 1, 0);
  // Exactly 64 samples are expected to read minus infinity and 65 to give the level, so a window
  // counts once a sample follows it. With 200 samples the first window is 20 dB down, and the
  // loudest window must win: averaging the power of the three full windows would read about 1.7 dB
  // too low.
  for (unsigned int n : {64u, 65u, 200u}) {
    StreamsDataBlip b = SineBlock(f, n, 1.0, 64);
    float* p = static_cast<float*>(b.QueryPointer(1));
    if (n == 200)
      for (unsigned int j = 0; j < 64; ++j) p[j] *= 0.1f;  // the loud stretch is the second window
    StreamsDataAnalyze list;
    ASSERT_EQ(an.Do(b, list), 0u);
    float level = Level(list, 0);
    if (n == 64) {
      EXPECT_TRUE(std::isinf(level) && level < 0);
    } else {
      EXPECT_NEAR(level, 20 * std::log10(1 / std::sqrt(2.0)) + 3, 0.01) << n;
    }
  }
}

TEST(StreamsAudioAnalyze, SampleValues) {
  StreamsAudioAnalyze an;
  struct Case {
    std::vector<unsigned char> bytes;
    VyxAudioBaseType type;
    float value;
  };
  float one = 1.0f, half = -0.5f;
  std::vector<unsigned char> f32(4), f32be(4);
  std::memcpy(f32.data(), &one, 4);
  std::memcpy(f32be.data(), &half, 4);
  // Reversing the host's bytes gives the big-endian form on a little-endian machine, as type 8
  // expects.
  std::reverse(f32be.begin(), f32be.end());
  // The divisors differ by width: 65535 for 16 bits, so full scale is about 0.5, and 8388607 for
  // 24 bits, so the most negative value falls just below -1. Types 3 and 4 hold the same 24-bit
  // width with opposite byte orders. Type 0 yields 0 whatever the bytes are.
  const Case cases[] = {
      {{0xFF, 0xFF}, static_cast<VyxAudioBaseType>(2), -1.0f / 65535},
      {{0xFF, 0xFF}, static_cast<VyxAudioBaseType>(1), -1.0f / 65535},
      {{0xFF, 0x7F}, static_cast<VyxAudioBaseType>(1), 32767.0f / 65535},
      {{0xFF, 0x00, 0x00}, static_cast<VyxAudioBaseType>(3), 255.0f / 8388607},
      {{0x00, 0x00, 0x80}, static_cast<VyxAudioBaseType>(3), -8388608.0f / 8388607},
      {{0x80, 0x00, 0x00}, static_cast<VyxAudioBaseType>(4), -8388608.0f / 8388607},
      {{0x00, 0x00, 0x00, 0x80}, static_cast<VyxAudioBaseType>(5), -1.0f},
      {{0x80, 0x00, 0x00, 0x00}, static_cast<VyxAudioBaseType>(6), -1.0f},
      {f32, static_cast<VyxAudioBaseType>(7), 1.0f},
      {f32be, static_cast<VyxAudioBaseType>(8), -0.5f},
      {{0x12, 0x34, 0x56, 0x78}, static_cast<VyxAudioBaseType>(0), 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> b = c.bytes;
    EXPECT_NEAR(an.GetSampleValue(reinterpret_cast<char*>(b.data()), c.type), c.value, 1e-7) << c.type;
  }
}

TEST(StreamsAudioAnalyze, UnmeasurableBlocksEmptyTheLevels) {
  StreamsAudioAnalyze an;
  StreamsDataBlip good = SineBlock(VyxAudioBase(48000, 4, 2, 0, 1, 1), 300, 1.0, 64);
  // Levels must exist before the refused write, or the empty list afterwards would prove nothing.
  ASSERT_EQ(an.Write(good), 0u);
  StreamsDataBlip eightBit;
  eightBit.SetType(4, VyxAudioBase(48000, 1, 2, 0, 0, 1));
  eightBit.SetType(2, 400LL);
  EXPECT_EQ(an.Write(eightBit), 3u);
  StreamsDataAnalyze list;
  ASSERT_EQ(an.Query(list), 0u);
  EXPECT_EQ(list.QueryInt64(2), 0);
  StreamsDataBlip empty;
  empty.SetType(4, VyxAudioBase(48000, 2, 2, 0, 0, 1));
  EXPECT_EQ(an.Do(empty, list), 3u);
  EXPECT_EQ(an.Do(list, list), 3u);
  EXPECT_EQ(an.Write(list), 3u);
}

TEST(StreamsAudioAnalyze, PeakIsLinearPerChannel) {
  StreamsAudioAnalyze an;
  for (bool interleaved : {true, false}) {
    // Runs the same samples through both layouts: three channels of ten 4-byte samples, 120 bytes.
    VyxAudioBase f(48000, 4, 3, 0, 0, interleaved);
    StreamsDataBlip b;
    b.SetType(4, f);
    b.SetType(2, 10LL * 3 * 4);
    int32_t* p = static_cast<int32_t*>(b.QueryPointer(1));
    std::memset(p, 0, 120);
    auto at = [&](unsigned c, unsigned j) -> int32_t& { return interleaved ? p[j * 3 + c] : p[c * 10 + j]; };
    // -2^30 / 2^31 is -0.5, and the peak is its magnitude. It sits in the channel's last sample,
    // so a scan that stops early misses it. The silent channel reads 0 here rather than minus
    // infinity, because peaks are not in decibels.
    at(0, 9) = -1073741824;  // -0.5
    at(2, 4) = 536870912;    // 0.25
    StreamsDataAnalyze list;
    ASSERT_EQ(an.GetPeakValue(b, list), 0u);
    EXPECT_FLOAT_EQ(Level(list, 0), 0.5f);
    EXPECT_FLOAT_EQ(Level(list, 1), 0.0f);
    EXPECT_FLOAT_EQ(Level(list, 2), 0.25f);
  }
}

}  // namespace
