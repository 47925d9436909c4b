// The sample converter's vector paths against its plain path, bit for bit:
// every pair of sample formats over a table of lengths, on exact-size heap
// blocks with guard bytes after them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "streamsaudio.h"
#include "streamsaudio_paths.h"

using streams_audio_paths::Path;
using streams_audio_paths::UsePath;

namespace {

// Sample size in bytes plus the big-endian and float flags, handed unchanged to the VyxAudioBase
// constructor. The name appears only in failure messages.
struct Format {
  const char* name;
  uint32_t size, big, isFloat;
};
// The tests refer to entries by index, such as 1 for s16, 5 for s32 and 7 for flt, so the order
// must stay as it is.
const Format kFormats[] = {{"u8", 1, 0, 0},   {"s16", 2, 0, 0},  {"s16be", 2, 1, 0}, {"s24", 3, 0, 0},
                           {"s24be", 3, 1, 0}, {"s32", 4, 0, 0},  {"s32be", 4, 1, 0}, {"flt", 4, 0, 1},
                           {"fltbe", 4, 1, 1}};
// The small lengths are shorter than a vector of many of the formats, and 15 to 17 and 47 to 49
// sit on both sides of a multiple of 16. That exercises the vector loop with no remainder, with a
// nearly full one and with a single sample left.
const unsigned int kLengths[] = {1,  2,  3,   4,    5,    6,    7,    8,    15,   16,   17,
                                 47, 48, 49, 720, 1000, 1280, 1281, 1920, 2048, 3840, 4096};

// Sample bytes; float words mostly within -1..1 with the clipping and
// rounding edges, NaN and infinities mixed in.
std::vector<uint8_t> Samples(const Format& f, size_t bytes, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(bytes);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  if (!f.isFloat) return b;
  const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 1.0f, -1.0f, std::nextafter(1.0f, 2.0f),
                           std::nextafter(-1.0f, -2.0f), std::nextafter(1.0f, 0.0f), 0.0f, -0.0f,
                           1e-40f, 3e9f, -3e9f};
  std::uniform_real_distribution<float> u(-1.1f, 1.1f);
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    // About one word in six comes from the list of 13 edge values, so they land at changing
    // positions within a vector. The modulus has to follow the length of that list.
    float v = (rng() % 6 == 0) ? special[rng() % 13] : u(rng);
    uint32_t w;
    std::memcpy(&w, &v, 4);
    if (f.big) w = __builtin_bswap32(w);
    std::memcpy(b.data() + i, &w, 4);
  }
  return b;
}

struct Result {
  bool ok;
  std::vector<uint8_t> out;
  bool guardIntact;
};

// Converts one block with a new converter on whichever path is active, so the caller must choose
// the path first. An outChannels of 0 means the same count as the input. Success is returned, not
// asserted, because some tests only require that two runs agree on it.
Result RunConv(const Format& from, const Format& to, unsigned int channels, bool inInterleaved, bool outInterleaved,
               const std::vector<uint8_t>& in, unsigned int samples, unsigned int outChannels = 0) {
  const size_t kGuard = 32;
  if (outChannels == 0) outChannels = channels;
  VyxAudioBase sf(48000, from.size, channels, from.big, from.isFloat, inInterleaved);
  VyxAudioBase df(48000, to.size, outChannels, to.big, to.isFloat, outInterleaved);
  // A heap block with nothing spare behind it, so that a memory checker can catch a vector load
  // that runs past the last sample.
  std::vector<uint8_t> src(in);  // exact size
  const size_t outBytes = size_t(samples) * outChannels * to.size;
  // The whole target starts as 0xA5, not just the guard, so bytes the converter leaves unwritten
  // look the same in every run. The guard is 32 bytes, the width of one AVX2 register. For 48
  // stereo 16-bit samples that makes 192 bytes plus 32.
  std::vector<uint8_t> dst(outBytes + kGuard, 0xA5);
  StreamsAudioConv conv;
  Result r;
  r.ok = conv.Convert(src.data(), sf, dst.data(), df, samples);
  r.guardIntact = true;
  for (size_t i = outBytes; i < dst.size(); ++i) r.guardIntact = r.guardIntact && dst[i] == 0xA5;
  // Cuts the guard off again so that results compare on the converted bytes alone.
  dst.resize(outBytes);
  r.out = dst;
  return r;
}

// The active path is state outside any converter object and outlives a test. It is saved before
// and put back after each test, also when an ASSERT ends the body early, so that later tests don't
// inherit a forced path.
class AudioConvPaths : public ::testing::Test {
protected:
  void SetUp() override { before_ = streams_audio_paths::ActivePath(); }
  void TearDown() override { UsePath(before_); }
  Path before_ = Path::Plain;
};

// The vector paths that have kernels here, which may be none. Tests that compare against the plain
// path skip in that case, as they would have nothing to compare.
std::vector<Path> VectorPaths() {
  std::vector<Path> paths;
  for (Path p : {Path::Sse41, Path::Avx2})
    if (streams_audio_paths::KernelsFor(p)) paths.push_back(p);
  return paths;
}

TEST_F(AudioConvPaths, EveryFormatPairMatchesThePlainPathBitForBit) {
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  uint32_t seed = 1;
  for (Path path : VectorPaths())
  for (const Format& from : kFormats)
    for (const Format& to : kFormats)
      for (unsigned int n : kLengths)
        for (unsigned int channels : {1u, 2u, 3u}) {
          const std::vector<uint8_t> in = Samples(from, size_t(n) * channels * from.size, ++seed);
          // The path is switched before each run because the previous round left a vector path
          // active. A failed switch must stop the test, or the plain path could end up being
          // compared with itself.
          ASSERT_TRUE(UsePath(Path::Plain));
          const Result reference = RunConv(from, to, channels, true, true, in, n);
          ASSERT_TRUE(UsePath(path));
          const Result vector = RunConv(from, to, channels, true, true, in, n);
          const std::string at = std::string(from.name) + " to " + to.name + ", " + std::to_string(n) + " x " +
                                 std::to_string(channels) + " " + sse_detail::PathName(path);
          // A pair that the plain path refuses must be refused by the vector path too, with the
          // target left in the same state.
          EXPECT_EQ(vector.ok, reference.ok) << at;
          EXPECT_EQ(vector.out, reference.out) << at;
          EXPECT_TRUE(vector.guardIntact && reference.guardIntact) << at;
        }
}

// Planar blocks and channel changes take the same per-sample loops after
// their own step.
TEST_F(AudioConvPaths, PlanarAndChannelChangesMatchThePlainPath) {
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  const Format flt = kFormats[7], s16 = kFormats[1], s32be = kFormats[6];
  struct Case {
    Format from, to;
    // The cases cover both layout changes together with a sample step, planar on both sides, and a
    // layout change with no sample step at all.
    bool inInterleaved, outInterleaved;
  } cases[] = {{flt, s16, false, true}, {s16, flt, true, false}, {s32be, s16, false, false}, {s16, s16, true, false}};
  uint32_t seed = 99;
  for (Path path : VectorPaths())
  for (const Case& c : cases)
    for (unsigned int n : {5u, 48u, 1001u}) {
      const std::vector<uint8_t> in = Samples(c.from, size_t(n) * 4 * c.from.size, ++seed);
      ASSERT_TRUE(UsePath(Path::Plain));
      const Result reference = RunConv(c.from, c.to, 4, c.inInterleaved, c.outInterleaved, in, n);
      ASSERT_TRUE(UsePath(path));
      const Result vector = RunConv(c.from, c.to, 4, c.inInterleaved, c.outInterleaved, in, n);
      const std::string at =
          std::string(c.from.name) + " to " + c.to.name + ", " + std::to_string(n) + " " + sse_detail::PathName(path);
      // Agreement alone would also hold if both runs refused the conversion, so the reference has
      // to succeed.
      EXPECT_TRUE(reference.ok) << at;
      EXPECT_EQ(vector.out, reference.out) << at;
      EXPECT_TRUE(vector.guardIntact) << at;
    }
}

// A conversion that changes the channel count or layout and the samples
// runs in blocks of frames; it must give what its steps give one after
// another over whole blocks, across block ends and for up to 16 channels.
std::vector<uint8_t> StepByStep(StreamsAudioConv& conv, std::vector<uint8_t> data, VyxAudioBase cur,
                                VyxAudioBase df, unsigned int samples, bool* ok) {
  // Size of the whole block in a given format. The intermediate blocks differ in channel count, so
  // each step works out its own.
  auto bytes = [&](const VyxAudioBase& f) { return size_t(samples) * f.GetChannelCount() * f.GetSize(); };
  // The steps run in a fixed order: channel count, layout, samples. Each changes one property and
  // then moves cur on to the new format, so cur always describes the bytes in data and the next
  // step reads them correctly.
  if (cur.GetChannelCount() != df.GetChannelCount()) {
    VyxAudioBase mid = cur;
    mid.SetChannelCount(df.GetChannelCount());
    // Starts as zeros, so added channels that a step left unwritten would be silent.
    std::vector<uint8_t> next(bytes(mid));
    conv.ConvertChannelCount(data.data(), cur, next.data(), mid, samples);
    data.swap(next);
    cur = mid;
  }
  if (cur.GetInterleaved() != df.GetInterleaved()) {
    VyxAudioBase mid = cur;
    mid.SetInterleaved(df.GetInterleaved());
    std::vector<uint8_t> next(bytes(mid));
    conv.ConvertInterleave(data.data(), cur, next.data(), mid, samples);
    data.swap(next);
    cur = mid;
  }
  // Filled with the same 0xA5 as in RunConv, so that untouched bytes can't cause a difference. By
  // now count and layout match the target, which leaves Convert only the samples to change.
  std::vector<uint8_t> out(bytes(df), 0xA5);
  *ok = conv.Convert(data.data(), cur, out.data(), df, samples);
  return out;
}

TEST_F(AudioConvPaths, BlockedStepsMatchTheStepsOneAfterAnother) {
  const Format pick[] = {kFormats[0], kFormats[1], kFormats[4], kFormats[5], kFormats[7], kFormats[8]};
  const unsigned int channels[][2] = {{2, 2}, {1, 16}, {16, 2}, {3, 8}, {16, 16}};
  uint32_t seed = 7;
  // The plain path is included because the comparison is between blocked and stepwise work on the
  // same path, not between paths. A path that can't be selected is passed over, so this test needs
  // no skip.
  for (Path path : {Path::Plain, Path::Sse41, Path::Avx2}) {
    if (!UsePath(path)) continue;
    for (const Format& from : pick)
      for (const Format& to : pick)
        for (const auto& ch : channels)
          for (int layout = 0; layout < 4; ++layout)
            for (unsigned int n : {1u, 255u, 257u, 700u}) {
              const bool inInterleaved = layout & 1, outInterleaved = layout & 2;
              // With equal channel count and layout there is no earlier step, and both sides would
              // make the same single call.
              if (ch[0] == ch[1] && inInterleaved == outInterleaved) continue;
              const std::vector<uint8_t> in = Samples(from, size_t(n) * ch[0] * from.size, ++seed);
              VyxAudioBase sf(48000, from.size, ch[0], from.big, from.isFloat, inInterleaved);
              VyxAudioBase df(48000, to.size, ch[1], to.big, to.isFloat, outInterleaved);
              StreamsAudioConv conv;
              bool stepsOk = false;
              const std::vector<uint8_t> steps = StepByStep(conv, in, sf, df, n, &stepsOk);
              const Result blocked = RunConv(from, to, ch[0], inInterleaved, outInterleaved, in, n, ch[1]);
              const std::string at = std::string(from.name) + (inInterleaved ? "i" : "p") + std::to_string(ch[0]) +
                                     " to " + to.name + (outInterleaved ? "i" : "p") + std::to_string(ch[1]) + ", " +
                                     std::to_string(n) + " " + sse_detail::PathName(path);
              ASSERT_EQ(blocked.ok, stepsOk) << at;
              // After a refusal the contents of the target are not compared, only that both sides
              // refused.
              if (stepsOk) {
                EXPECT_EQ(blocked.out, steps) << at;
              }
              EXPECT_TRUE(blocked.guardIntact) << at;
            }
  }
}

// Float words that the conversion alone gets wrong (NaN, beyond full scale)
// among clean ones: one anywhere in a block, and many in every block.
std::vector<uint8_t> FloatWords(const std::vector<float>& v, bool big) {
  // Copies the bits without converting the value: 1.0 is 3F 80 00 00 in big-endian order and 00 00
  // 80 3F in little-endian order.
  std::vector<uint8_t> b(v.size() * 4);
  for (size_t i = 0; i < v.size(); ++i) {
    uint32_t w;
    std::memcpy(&w, &v[i], 4);
    if (big) w = __builtin_bswap32(w);
    std::memcpy(b.data() + 4 * i, &w, 4);
  }
  return b;
}

TEST_F(AudioConvPaths, FloatWordsToFixMatchThePlainPath) {
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  const unsigned int n = 1000;
  std::vector<float> clean(n);
  std::mt19937 rng(5);
  // Stays inside full scale, so that in the clean input no word needs clipping.
  std::uniform_real_distribution<float> u(-0.999f, 0.999f);
  for (float& f : clean) f = u(rng);
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       3e9f, -3e9f, 1.0f, -1.0f, std::nextafter(1.0f, 2.0f)};
  const unsigned int at[] = {0, 5, 255, 256, 511, 700, 999};
  // Input 0 is all clean. Inputs 1 to 63 have one odd value each, 9 values at 7 positions, and the
  // last, 64, has one in every third word. A failure at input 10 therefore means the second value,
  // the negative NaN, at position 255.
  std::vector<std::vector<float>> inputs = {clean};
  for (float v : odd)
    for (unsigned int i : at) {
      inputs.push_back(clean);
      inputs.back()[i] = v;
    }
  inputs.push_back(clean);
  for (unsigned int i = 0; i < n; i += 3) inputs.back()[i] = odd[i % 9];
  for (const Format& from : {kFormats[7], kFormats[8]})
    for (const Format& to : kFormats) {
      // Clipping and NaN handling apply only when the target is an integer format.
      if (to.isFloat) continue;
      for (size_t k = 0; k < inputs.size(); ++k) {
        const std::vector<uint8_t> in = FloatWords(inputs[k], from.big);
        ASSERT_TRUE(UsePath(Path::Plain));
        // Worked out once per input and shared by all vector paths. The switch to the plain path
        // just before it is needed every time, since the loop below leaves a vector path active.
        const Result reference = RunConv(from, to, 1, true, true, in, n);
        for (Path path : VectorPaths()) {
          ASSERT_TRUE(UsePath(path));
          const Result vector = RunConv(from, to, 1, true, true, in, n);
          const std::string where = std::string(from.name) + " to " + to.name + ", input " + std::to_string(k) +
                                    " " + sse_detail::PathName(path);
          EXPECT_EQ(vector.out, reference.out) << where;
          EXPECT_TRUE(vector.guardIntact) << where;
        }
      }
    }
}

// Float values where truncating, clipping and NaN handling part ways, each
// filling whole vectors and mixed in turn, at every byte offset of source and
// target and for lengths around the vector widths: the vector paths give the
// plain path's bytes.
TEST_F(AudioConvPaths, SpecialFloatsOnUnalignedBlocksMatchThePlainPath) {
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float negNan = -nan, sigNan, negSigNan, topNan, negTopNan;
  // Built from bit patterns to fix sign and payload. The first two are signalling NaNs with the
  // lowest payload bit set, the other two have every payload bit set; numeric_limits gives only
  // one quiet pattern.
  const uint32_t nanBits[] = {0x7F800001u, 0xFF800001u, 0x7FFFFFFFu, 0xFFFFFFFFu};
  std::memcpy(&sigNan, &nanBits[0], 4);
  std::memcpy(&negSigNan, &nanBits[1], 4);
  std::memcpy(&topNan, &nanBits[2], 4);
  std::memcpy(&negTopNan, &nanBits[3], 4);
  // Rounding direction shows in the small negatives. Scaled by 2^31, the first becomes -0.25 and
  // truncates to 0, while a floor made directly at 16 bits would give -1. The third becomes -1.5
  // and truncates to -1, whose top two bytes are FF FF.
  const float special[] = {1.0f, -1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f),
                           std::nextafter(-1.0f, -2.0f), std::nextafter(-1.0f, 0.0f), inf, -inf, nan, negNan, sigNan,
                           negSigNan, topNan, negTopNan, std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           0.0f, -0.0f, 3e9f, -3e9f, 1e38f, -1e38f, 2.0f, -2.0f,
                           std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(), 1e-40f,
                           -1e-40f, std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(),
                           // tiny negatives: truncated to zero at 32 bits, not floored at 16
                           -0.25f / 2147483648.0f, -1.0f / 2147483648.0f, -1.5f / 2147483648.0f,
                           -65536.5f / 2147483648.0f, -1.0f / 32768.0f, -1.0f / 65536.0f, 1.0f / 32768.0f,
                           0.5f, -0.5f, 0.99999f, -0.99999f};
  std::vector<std::vector<float>> fills;
  // A fill is a pattern repeated over the block. One-value fills put the same case into every lane
  // of a vector, and the last fill, the whole list, mixes the cases within a vector.
  for (float v : special) fills.push_back({v});
  fills.push_back(std::vector<float>(std::begin(special), std::end(special)));
  const unsigned int lengths[] = {1, 7, 9, 15, 17, 31, 33, 63, 65, 100, 257};
  const Format s16 = kFormats[1], s16be = kFormats[2], s24 = kFormats[3], s32 = kFormats[5], s32be = kFormats[6];
  for (const Format& from : {kFormats[7], kFormats[8]})
    for (const Format& to : {s16, s16be, s24, s32, s32be, kFormats[0]})
      for (size_t fill = 0; fill < fills.size(); ++fill)
        for (unsigned int n : lengths)
          for (size_t srcOffset : {0, 1, 2, 3})
            for (size_t dstOffset : {0, 1, 2, 3, 8, 17, 30}) {
              std::vector<float> values(n);
              for (unsigned int i = 0; i < n; ++i) values[i] = fills[fill][i % fills[fill].size()];
              const std::vector<uint8_t> words = FloatWords(values, from.big);
              // The offset moves the first word off its alignment, while the last word still ends
              // exactly at the end of the block.
              std::vector<uint8_t> src(srcOffset + words.size());
              std::memcpy(src.data() + srcOffset, words.data(), words.size());
              const size_t outBytes = size_t(n) * to.size;
              VyxAudioBase sf(48000, 4, 1, from.big, 1, 1), df(48000, to.size, 1, to.big, 0, 1);
              // Returns the whole buffer, including the bytes before the offset and the 32 after
              // the target. Comparing two results therefore also finds writes outside the target,
              // with no separate guard check.
              auto run = [&](Path path) {
                std::vector<uint8_t> dst(dstOffset + outBytes + 32, 0xA5);
                EXPECT_TRUE(UsePath(path));
                StreamsAudioConv conv;
                EXPECT_TRUE(conv.Convert(src.data() + srcOffset, sf, dst.data() + dstOffset, df, n));
                return dst;
              };
              const std::vector<uint8_t> reference = run(Path::Plain);
              for (Path path : VectorPaths()) {
                const std::vector<uint8_t> vector = run(path);
                if (vector != reference) {
                  ADD_FAILURE() << from.name << " to " << to.name << ", fill " << fill << ", " << n << " samples, source +"
                                << srcOffset << ", target +" << dstOffset << " " << sse_detail::PathName(path);
                  // Ends the test at the first mismatch, since one fault would otherwise repeat
                  // over thousands of combinations.
                  return;
                }
              }
            }
}

// Converting a float block into its own bytes gives what a separate target
// gets.
TEST_F(AudioConvPaths, FloatToIntegerInPlaceMatchesASeparateTarget) {
  const unsigned int n = 1000;
  const std::vector<uint8_t> in = Samples(kFormats[7], n * 4, 17);
  // None of these targets is wider than the 4-byte source, so output never gets ahead of the input
  // being read. At 24 bits sample 10 goes to bytes 30 to 32, while its source word is at 40 to 43.
  // A wider target would overwrite words still to be read.
  for (const Format& to : {kFormats[0], kFormats[1], kFormats[3], kFormats[5]}) {
    ASSERT_TRUE(UsePath(Path::Plain));
    const Result reference = RunConv(kFormats[7], to, 1, true, true, in, n);
    for (Path path : {Path::Plain, Path::Sse41, Path::Avx2}) {
      if (!UsePath(path)) continue;
      std::vector<uint8_t> buffer(in);
      VyxAudioBase sf(48000, 4, 1, 0, 1, 1), df(48000, to.size, 1, to.big, to.isFloat, 1);
      StreamsAudioConv conv;
      ASSERT_TRUE(conv.Convert(buffer.data(), sf, buffer.data(), df, n));
      // The buffer keeps its 4000 source bytes, and only the front holds the result, for instance
      // 2000 bytes at 16 bits. The rest is cut off before comparing.
      buffer.resize(reference.out.size());
      EXPECT_EQ(buffer, reference.out) << to.name << " " << sse_detail::PathName(path);
    }
  }
}

// Interleaved to planar moves sample i of channel j from (i x channels + j)
// to (j x samples + i), and planar to interleaved back, on every path, for
// the channel counts the vector paths transpose in squares or pairs and the
// ones they leave to the plain loop, across the converter's blocks of frames.
TEST_F(AudioConvPaths, LayoutChangesPutEverySampleInItsPlace) {
  const Format pick[] = {kFormats[0], kFormats[1], kFormats[3], kFormats[5], kFormats[7]};
  uint32_t seed = 40;
  for (bool toPlanar : {true, false})
    for (Path path : {Path::Plain, Path::Sse41, Path::Avx2}) {
      if (!UsePath(path)) continue;
      for (const Format& f : pick)
        for (unsigned int channels : {1u, 2u, 3u, 4u, 6u, 8u, 12u, 16u})
          for (unsigned int n : {1u, 3u, 4u, 7u, 8u, 9u, 255u, 257u, 1000u}) {
            const std::vector<uint8_t> in = Samples(f, size_t(n) * channels * f.size, ++seed);
            // The expected block is made by the loop below without the converter, so the plain
            // path is tested here as well and does not serve as the reference.
            std::vector<uint8_t> expected(in.size());
            for (unsigned int i = 0; i < n; ++i)
              for (unsigned int j = 0; j < channels; ++j) {
                // With 4 channels, 9 samples and 2 bytes, sample 2 of channel 3 is at (2 x 4 + 3)
                // x 2 = 22 interleaved and at (3 x 9 + 2) x 2 = 58 planar.
                const size_t frame = (size_t(i) * channels + j) * f.size, plane = (size_t(j) * n + i) * f.size;
                std::memcpy(&expected[toPlanar ? plane : frame], &in[toPlanar ? frame : plane], f.size);
              }
            // The source is interleaved exactly when the target is planar. Both sample formats are
            // the same, so only positions may change.
            const Result r = RunConv(f, f, channels, toPlanar, !toPlanar, in, n);
            const std::string where = std::string(toPlanar ? "to planar " : "to interleaved ") + f.name + " x " +
                                      std::to_string(channels) + ", " + std::to_string(n) + " " +
                                      sse_detail::PathName(path);
            EXPECT_TRUE(r.ok) << where;
            EXPECT_EQ(r.out, expected) << where;
            EXPECT_TRUE(r.guardIntact) << where;
          }
    }
}

// With a sample step after it, the layout change runs block by block; the
// vector paths give the plain path's bytes there too.
TEST_F(AudioConvPaths, InterleavedToPlanarWithASampleStepMatchesThePlainPath) {
  if (VectorPaths().empty()) GTEST_SKIP() << "no vector path on this processor";
  const Format s16 = kFormats[1], s32 = kFormats[5], flt = kFormats[7], s16be = kFormats[2];
  // Each pair needs a real sample step, be it a change of type, width or byte order; with equal
  // formats only the layout move would run.
  const Format pairs[][2] = {{s16, flt}, {s16, s32}, {flt, s16}, {s32, s16be}, {s16be, s16}};
  uint32_t seed = 300;
  for (const auto& pair : pairs)
    for (unsigned int channels : {2u, 4u, 8u, 16u})
      for (unsigned int n : {9u, 257u, 1000u}) {
        const std::vector<uint8_t> in = Samples(pair[0], size_t(n) * channels * pair[0].size, ++seed);
        ASSERT_TRUE(UsePath(Path::Plain));
        const Result reference = RunConv(pair[0], pair[1], channels, true, false, in, n);
        for (Path path : VectorPaths()) {
          ASSERT_TRUE(UsePath(path));
          const Result vector = RunConv(pair[0], pair[1], channels, true, false, in, n);
          const std::string where = std::string(pair[0].name) + " to " + pair[1].name + " x " +
                                    std::to_string(channels) + ", " + std::to_string(n) + " " +
                                    sse_detail::PathName(path);
          EXPECT_TRUE(reference.ok) << where;
          EXPECT_EQ(vector.out, reference.out) << where;
          EXPECT_TRUE(vector.guardIntact) << where;
        }
      }
}

// The public byte reorder with maps the table never holds: a map that skips
// a target byte leaves it alone on both paths.
TEST_F(AudioConvPaths, SwizzleWithGapsLeavesSkippedBytesOnEveryPath) {
  std::vector<uint8_t> src(64);
  // Each byte holds its own index, so a wrong source position shows directly. All values are below
  // 64 and can't be mistaken for the 0xEE in the target.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i);
  for (Path path : {Path::Plain, Path::Sse41, Path::Avx2}) {
    if (!UsePath(path)) continue;
    std::vector<uint8_t> dst(64, 0xEE);
    StreamsAudioConv conv;
    // Both steps are 4 bytes. Target byte 0 takes source byte 3, byte 2 takes source byte 1, and
    // the -1 entries skip bytes 1 and 3. Sample 5 thus gives 23 at position 20 and 21 at position
    // 22, with 0xEE kept at 21 and 23.
    conv.Swizzle(src.data(), 4, dst.data(), 4, 3, -1, 1, -1, 16);
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(dst[4 * i], src[4 * i + 3]);
      EXPECT_EQ(dst[4 * i + 1], 0xEE);
      EXPECT_EQ(dst[4 * i + 2], src[4 * i + 1]);
      EXPECT_EQ(dst[4 * i + 3], 0xEE);
    }
  }
}

}  // namespace
