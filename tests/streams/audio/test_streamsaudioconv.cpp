/*
 * Runs the audio sample converter through whole records and compares the result with three
 * independent sources: a slow per-sample reference built here, byte strings worked out by hand,
 * and libswresample for the formats both support. A typical test makes a format from the kind
 * table, fills an input record with format and bytes, gives the output record only its wanted
 * format, calls Do and reads the bytes back. The reference handles one sample at a time as a list
 * of bytes from most to least significant, so byte order matters only on the way in and out. The
 * helpers copy floats and integers straight from memory and swap for big-endian formats, so they
 * assume a little-endian host. Inputs come from seeded generators, which lets a failing case be
 * run again.
 */
#include "streamsaudio.h"
#include "streamsdatablip.h"
#include "streamsdataframe.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// One sample format: width in bytes, then flags for big-endian and for float. The name serves only
// the failure messages.
struct Kind {
  const char* name;
  uint32_t size;
  uint32_t big;
  uint32_t isFloat;
};

// Tests pick entries by position, for example 1 for s16le, 5 for s32le and 7 for f32le, and the
// libswresample table stores such positions too. Inserting or reordering a row silently changes
// what those tests convert, so add new rows at the end.
const Kind kKinds[] = {
    {"s8", 1, 0, 0},    {"s16le", 2, 0, 0}, {"s16be", 2, 1, 0}, {"s24le", 3, 0, 0},  {"s24be", 3, 1, 0},
    {"s32le", 4, 0, 0}, {"s32be", 4, 1, 0}, {"f32le", 4, 0, 1}, {"f32be", 4, 1, 1},
};

// The constructor takes rate, sample size, channels, big-endian, float, interleaved in that order.
// They are nearly all plain integers, so a swapped pair would still compile.
VyxAudioBase Format(const Kind& k, uint32_t channels, bool interleaved, uint32_t rate = 48000) {
  return VyxAudioBase(rate, k.size, channels, k.big, k.isFloat, interleaved ? 1 : 0);
}

// Byte position of sample j of channel c. With 2 channels of 16 bits and 9 samples, sample 3 of
// channel 1 is at (3 x 2 + 1) x 2 = 14 when interleaved and at (1 x 9 + 3) x 2 = 24 when planar.
// The samples argument matters only for planar blocks.
size_t Offset(const VyxAudioBase& f, unsigned int samples, unsigned int c, unsigned int j) {
  size_t index = f.GetInterleaved() ? static_cast<size_t>(j) * f.GetChannelCount() + c
                                    : static_cast<size_t>(c) * samples + j;
  return index * f.GetSize();
}

// A sample as its bytes from most to least significant.
std::vector<unsigned char> MostFirst(const unsigned char* p, const VyxAudioBase& f) {
  std::vector<unsigned char> v(p, p + f.GetSize());
  if (!f.GetBigEndian()) std::reverse(v.begin(), v.end());
  return v;
}

// Narrowing keeps the most significant bytes; widening repeats the least
// significant one below them.
std::vector<unsigned char> Resize(std::vector<unsigned char> v, size_t size) {
  // Taken before the resize, since narrowing drops this byte. The bytes 12 34 become 12 34 34 34
  // at four bytes and 12 at one. The list must not be empty.
  unsigned char last = v.back();
  v.resize(size, last);
  return v;
}

// Expects exactly four bytes, most significant first; a shorter list would not be sign-extended.
// The shifts run on an unsigned value so that a set top bit is not shifted into a sign.
int32_t ToInt32(const std::vector<unsigned char>& four) {
  uint32_t u = 0;
  for (unsigned char b : four) u = (u << 8) | b;
  return static_cast<int32_t>(u);
}

std::vector<unsigned char> FromInt32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 8),
          static_cast<unsigned char>(u)};
}

// The conversion of one sample as the rules describe it, in double precision.
std::vector<unsigned char> ReferenceSample(const unsigned char* p, const VyxAudioBase& sf, const VyxAudioBase& df) {
  // From here to the last reversal the bytes are most significant first, which lets one set of
  // rules serve both byte orders.
  std::vector<unsigned char> v = MostFirst(p, sf);
  if (sf.GetFloat() && !df.GetFloat()) {
    uint32_t bits = static_cast<uint32_t>(ToInt32(v));
    float f;
    std::memcpy(&f, &bits, 4);
    // Scales full scale to 2^31 and cuts towards zero. A float times a power of two is exact in
    // double, so the cut is the only loss: 0.5 gives 1073741824, or 40 00 00 00, and a 16-bit
    // target keeps 40 00.
    double x = std::trunc(static_cast<double>(f) * 2147483648.0);
    // NaN has to go before the clamp: comparisons with it are false, so min and max would pass it
    // through to an integer cast that is undefined for it.
    if (std::isnan(x)) x = 0;
    // The upper bound is 2^31 - 1 because 1.0 scales to 2^31, one more than int32_t holds.
    x = std::min(std::max(x, -2147483648.0), 2147483647.0);
    v = Resize(FromInt32(static_cast<int32_t>(x)), df.GetSize());
  } else if (!sf.GetFloat() && df.GetFloat()) {
    // Widens to 32 bits first, so a 16-bit 7F FF becomes 7F FF FF FF. Divided by 2^31 that is just
    // below 1, and the narrowing to float rounds it to exactly 1.0.
    double x = ToInt32(Resize(v, 4)) / 2147483648.0;
    float f = static_cast<float>(std::min(std::max(x, -1.0), 1.0));
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    v = FromInt32(static_cast<int32_t>(bits));
  } else {
    // Integer to integer, or float to float. Between two floats of four bytes the resize changes
    // nothing, so only the byte order can differ and values beyond full scale stay unclipped.
    v = Resize(v, df.GetSize());
  }
  if (!df.GetBigEndian()) std::reverse(v.begin(), v.end());
  return v;
}

std::vector<unsigned char> Reference(const std::vector<unsigned char>& src, const VyxAudioBase& sf,
                                     const VyxAudioBase& df, unsigned int samples) {
  // The zero fill is part of the expected result: target channels that the source lacks are never
  // written below and must come out as silence. Surplus source channels are skipped by the loop
  // bound.
  std::vector<unsigned char> out(static_cast<size_t>(samples) * df.GetChannelCount() * df.GetSize(), 0);
  for (unsigned int c = 0; c < df.GetChannelCount() && c < sf.GetChannelCount(); ++c)
    for (unsigned int j = 0; j < samples; ++j) {
      std::vector<unsigned char> s = ReferenceSample(&src[Offset(sf, samples, c, j)], sf, df);
      std::memcpy(&out[Offset(df, samples, c, j)], s.data(), s.size());
    }
  return out;
}

// Random integers; float formats get values in -1.25 .. 1.25 so clipping is hit.
std::vector<unsigned char> Samples(const VyxAudioBase& f, unsigned int samples, unsigned int seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(static_cast<size_t>(samples) * f.GetChannelCount() * f.GetSize());
  if (!f.GetFloat()) {
    for (unsigned char& b : v) b = static_cast<unsigned char>(rng());
    return v;
  }
  std::uniform_real_distribution<float> d(-1.25f, 1.25f);
  // Writes four bytes per step, so a float format passed here must have a sample size of 4.
  for (size_t i = 0; i < v.size(); i += 4) {
    float x = d(rng);
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    if (f.GetBigEndian()) bits = __builtin_bswap32(bits);
    std::memcpy(&v[i], &bits, 4);
  }
  return v;
}

// Field 4 holds the format, field 2 the byte count and field 1 the data pointer. The pointer is
// asked for only after the size is set, so that it refers to a block of that size.
void Fill(StreamsDataBlip& b, const VyxAudioBase& f, const std::vector<unsigned char>& bytes) {
  b.SetType(4, f);
  b.SetType(2, static_cast<long long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(b.QueryPointer(1), bytes.data(), bytes.size());
}

// A record without data gives an empty list instead of a copy from a null pointer.
std::vector<unsigned char> Bytes(StreamsDataBlip& b) {
  const unsigned char* p = static_cast<const unsigned char*>(b.QueryPointer(1));
  size_t n = static_cast<size_t>(b.QueryInt64(2));
  return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

TEST(StreamsAudioConv, EveryFormatPairAgainstTheRules) {
  // One converter serves every combination, so anything it kept from one format pair would show up
  // as a wrong result in a later one.
  StreamsAudioConv conv;
  // An odd count, so that code working on groups of samples is left with a remainder.
  const unsigned int samples = 37;
  const unsigned int counts[][2] = {{2, 2}, {2, 3}, {3, 2}, {1, 16}};
  unsigned int seed = 1;
  for (const Kind& from : kKinds)
    for (const Kind& to : kKinds)
      for (int layout = 0; layout < 4; ++layout)
        for (const auto& ch : counts) {
          // Bit 0 of layout makes the source interleaved and bit 1 the target, which covers the
          // four combinations. The value 2 from the second mask becomes true in the bool
          // parameter.
          VyxAudioBase sf = Format(from, ch[0], layout & 1);
          VyxAudioBase df = Format(to, ch[1], layout & 2);
          std::vector<unsigned char> src = Samples(sf, samples, seed++);
          StreamsDataBlip in, out;
          Fill(in, sf, src);
          // Only the format is set on the output. The size comparison inside the final check
          // therefore also proves that Do sized the block itself.
          out.SetType(4, df);
          ASSERT_EQ(conv.Do(in, out), 0u);
          std::string what = std::string(from.name) + (layout & 1 ? "i" : "p") + std::to_string(ch[0]) + "->" +
                             to.name + (layout & 2 ? "i" : "p") + std::to_string(ch[1]);
          ASSERT_EQ(Bytes(out), Reference(src, sf, df, samples)) << what;
        }
}

TEST(StreamsAudioConv, WorkedValues) {
  StreamsAudioConv conv;
  struct Case {
    Kind from;
    std::vector<unsigned char> in;
    Kind to;
    std::vector<unsigned char> out;
  };
  // Gives the bytes in host order, so it fits the f32le rows. The one big-endian float row spells
  // its bytes out.
  auto f32 = [](float x) {
    std::vector<unsigned char> v(4);
    std::memcpy(v.data(), &x, 4);
    return v;
  };
  // Each row is a single mono sample. In the first, 0.5 scales to 0x40000000, the top two bytes 40
  // 00 are kept, and little-endian order stores them as 00 40.
  const Case cases[] = {
      {kKinds[7], f32(0.5f), kKinds[1], {0x00, 0x40}},
      {kKinds[1], {0x00, 0x40}, kKinds[7], f32(0.5f)},
      {kKinds[1], {0xFF, 0x7F}, kKinds[7], f32(1.0f)},  // 32767 widens to 2147483647
      {kKinds[3], {0x56, 0x34, 0x12}, kKinds[5], {0x56, 0x56, 0x34, 0x12}},
      {kKinds[7], f32(1.0f), kKinds[5], {0xFF, 0xFF, 0xFF, 0x7F}},
      {kKinds[7], f32(-1.0f), kKinds[5], {0x00, 0x00, 0x00, 0x80}},
      {kKinds[7], f32(2.0f), kKinds[5], {0xFF, 0xFF, 0xFF, 0x7F}},
      {kKinds[7], f32(-7.0f), kKinds[5], {0x00, 0x00, 0x00, 0x80}},
      {kKinds[7], f32(1.0f), kKinds[1], {0xFF, 0x7F}},
      {kKinds[7], f32(-1.0f), kKinds[1], {0x00, 0x80}},
      {kKinds[7], f32(std::nanf("")), kKinds[1], {0x00, 0x00}},
      {kKinds[5], {0x00, 0x00, 0x00, 0x80}, kKinds[7], f32(-1.0f)},
      {kKinds[6], {0x80, 0x00, 0x00, 0x00}, kKinds[8], {0xBF, 0x80, 0x00, 0x00}},
      {kKinds[0], {0xA5}, kKinds[6], {0xA5, 0xA5, 0xA5, 0xA5}},
  };
  for (const Case& c : cases) {
    StreamsDataBlip in, out;
    Fill(in, Format(c.from, 1, true), c.in);
    out.SetType(4, Format(c.to, 1, true));
    ASSERT_EQ(conv.Do(in, out), 0u) << c.from.name << "->" << c.to.name;
    EXPECT_EQ(Bytes(out), c.out) << c.from.name << "->" << c.to.name;
  }
}

TEST(StreamsAudioConv, StereoToFourChannelPlanarWidensAndZeroes) {
  StreamsAudioConv conv;
  StreamsDataBlip in, out;
  // Samples (L, R): (0x0102, 0x0304), (0x0506, 0x0708).
  Fill(in, Format(kKinds[1], 2, true), {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07});
  out.SetType(4, Format(kKinds[6], 4, false));
  ASSERT_EQ(conv.Do(in, out), 0u);
  std::vector<unsigned char> expect = {0x01, 0x02, 0x02, 0x02, 0x05, 0x06, 0x06, 0x06,  // channel 0
                                       0x03, 0x04, 0x04, 0x04, 0x07, 0x08, 0x08, 0x08};  // channel 1
  // Two samples in four channels of 4 bytes make 32 bytes, of which the first 16 are listed above.
  expect.resize(32, 0);                                                                 // channels 2, 3
  EXPECT_EQ(Bytes(out), expect);
}

TEST(StreamsAudioConv, IdenticalFormatsCopyAndCarryFrameAndTimeBase) {
  StreamsAudioConv conv;
  StreamsDataBlip in, out;
  VyxAudioBase f = Format(kKinds[3], 8, true);
  std::vector<unsigned char> src = Samples(f, 100, 7);
  // A frame here is 8 x 3 = 24 bytes, so 2401 bytes hold 100 whole frames and one byte over.
  src.push_back(0xEE);  // a partial sample frame is dropped
  Fill(in, f, src);
  in.SetType(3, 0x100000005LL);
  in.SetType(5, VyxTimeBase(25, 1));
  out.SetType(4, f);
  ASSERT_EQ(conv.Do(in, out), 0u);
  src.pop_back();
  EXPECT_EQ(Bytes(out), src);
  EXPECT_EQ(out.QueryInt64(3), 5);  // taken as unsigned 32-bit
  EXPECT_TRUE(out.QueryTimeBase(5) == VyxTimeBase(25, 1));
}

TEST(StreamsAudioConv, EightChannelsToTwoKeepTheFirstTwo) {
  StreamsAudioConv conv;
  for (bool interleaved : {true, false}) {
    VyxAudioBase sf = Format(kKinds[5], 8, interleaved), df = Format(kKinds[5], 2, interleaved);
    std::vector<unsigned char> src = Samples(sf, 9, 3);
    StreamsDataBlip in, out;
    Fill(in, sf, src);
    out.SetType(4, df);
    ASSERT_EQ(conv.Do(in, out), 0u);
    std::vector<unsigned char> got = Bytes(out);
    ASSERT_EQ(got.size(), 9u * 2 * 4);
    // Each side uses its own format for the offset, as the strides differ: interleaved, sample 1
    // of channel 0 is at byte 32 in the source but at byte 8 in the target.
    for (unsigned int c = 0; c < 2; ++c)
      for (unsigned int j = 0; j < 9; ++j)
        EXPECT_EQ(0, std::memcmp(&got[Offset(df, 9, c, j)], &src[Offset(sf, 9, c, j)], 4)) << c << "," << j;
  }
}

TEST(StreamsAudioConv, RefusalsAndUnchangedOutputs) {
  StreamsAudioConv conv;
  VyxAudioBase f = Format(kKinds[1], 2, true);
  std::vector<unsigned char> src = Samples(f, 4, 9);

  // Another rate: 3 and nothing touched.
  StreamsDataBlip in, out;
  Fill(in, f, src);
  Fill(out, Format(kKinds[1], 2, true, 44100), std::vector<unsigned char>(16, 0x33));
  EXPECT_EQ(conv.Do(in, out), 3u);
  EXPECT_EQ(Bytes(out), std::vector<unsigned char>(16, 0x33));

  // A differing channel entry has no table row: bytes left alone, still 0.
  VyxAudioBase g = f;
  g.SetChannelPaired(1, true);
  StreamsDataBlip out2;
  // Sixteen bytes is also what the conversion would yield (4 frames x 2 channels x 2 bytes), so
  // setting the output size does not change the block and the old bytes can be compared.
  Fill(out2, g, std::vector<unsigned char>(16, 0x44));
  EXPECT_EQ(conv.Do(in, out2), 0u);
  EXPECT_EQ(Bytes(out2), std::vector<unsigned char>(16, 0x44));

  // No input data: 3, the output size is set all the same.
  StreamsDataBlip empty, out3;
  empty.SetType(4, f);
  out3.SetType(4, Format(kKinds[5], 2, true));
  EXPECT_EQ(conv.Do(empty, out3), 3u);

  // Other records go to the audio base.
  StreamsDataFrame frame;
  EXPECT_EQ(conv.Do(frame, out), 3u);
  EXPECT_EQ(conv.Do(in, frame), 3u);
  EXPECT_STREQ(conv.Id(), "StreamsAudioConv");
  EXPECT_EQ(conv.Open(), 0u);
  EXPECT_EQ(conv.Close(), 0u);
  EXPECT_EQ(conv.Set(in), 3u);
  EXPECT_EQ(conv.Query(in), 3u);
  EXPECT_EQ(conv.Read(in), 3u);
}

TEST(StreamsAudioConv, FloatWithAnotherSizeFieldNeverOverruns) {
  // Float samples are 32-bit words; a format that claims 2 or 3 bytes would
  // make them overrun a buffer sized from the format, so nothing is written.
  StreamsAudioConv conv;
  for (uint32_t size : {1u, 2u, 3u, 8u}) {
    VyxAudioBase sf = Format(kKinds[1], 2, true);
    VyxAudioBase df(48000, size, 2, 0, 1, 1);
    StreamsDataBlip in, out;
    Fill(in, sf, Samples(sf, 64, 5));
    // At size 3 the block has 64 x 2 x 3 = 384 bytes, while 128 float words would need 512.
    std::vector<unsigned char> before(64u * 2 * size, 0x5A);
    Fill(out, df, before);
    EXPECT_EQ(conv.Do(in, out), 0u) << size;
    EXPECT_EQ(Bytes(out), before) << size;
    StreamsDataBlip back;
    back.SetType(4, sf);
    EXPECT_EQ(conv.Do(out, back), 0u) << size;
    // The sample count still follows from the claimed size: 128 samples whatever it is, so 256
    // bytes at 16 bits. Only the size is checked here, not the contents.
    EXPECT_EQ(back.QueryInt64(2), static_cast<long long>(out.QueryInt64(2) / size * 2));
  }
}

TEST(StreamsAudioConv, HelperFunctions) {
  // The fifth word lies just past the four to be filled and shows whether the fill stops in time.
  uint32_t words[5] = {0, 0, 0, 0, 9};
  EXPECT_EQ(StreamsMemset32(words, 0xDEADBEEF, 4), 4u);
  EXPECT_EQ(words[3], 0xDEADBEEFu);
  EXPECT_EQ(words[4], 9u);

  unsigned char a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8};
  unsigned char* planes[] = {a, b};
  unsigned char out[8] = {};
  EXPECT_EQ(StreamsInterleave(out, planes, 2, 2, 2), 2u);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 8), (std::vector<unsigned char>{1, 2, 5, 6, 3, 4, 7, 8}));

  StreamsAudioConv conv;
  unsigned char src[] = {0x11, 0x22, 0x33, 0x44};
  unsigned char dst[6] = {};
  // Source step 2, target step 3, then for each target byte the source byte it comes from, with -1
  // for the fourth, which a 3-byte target does not have. So 11 22 becomes 22 11 11, a
  // little-endian 16-bit sample widened to big-endian 24 bits.
  conv.Swizzle(src, 2, dst, 3, 1, 0, 0, -1, 2);
  EXPECT_EQ(std::vector<unsigned char>(dst, dst + 6),
            (std::vector<unsigned char>{0x22, 0x11, 0x11, 0x44, 0x33, 0x33}));
}

// --- against libswresample, for the formats it has ---

struct SwrKind {
  int kind;  // index into kKinds
  AVSampleFormat packed, planar;
};

// The AV_SAMPLE_FMT types are in native byte order, so they pair with the little-endian rows of
// the kind table.
const SwrKind kSwr[] = {
    {1, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P},
    {5, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S32P},
    {7, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_FLTP},
};

std::vector<unsigned char> Swr(const std::vector<unsigned char>& src, AVSampleFormat inFmt, AVSampleFormat outFmt,
                               int channels, int samples, int outSize) {
  AVChannelLayout layout;
  av_channel_layout_default(&layout, channels);
  SwrContext* swr = nullptr;
  // The output layout, format and rate come before those of the input. Both rates are equal, so
  // nothing is resampled and one convert call returns every sample. These checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(swr_alloc_set_opts2(&swr, &layout, outFmt, 48000, &layout, inFmt, 48000, 0, nullptr), 0);
  EXPECT_EQ(swr_init(swr), 0);
  std::vector<unsigned char> out(static_cast<size_t>(samples) * channels * outSize);
  const uint8_t* in[16];
  uint8_t* o[16];
  int inSize = static_cast<int>(src.size() / samples / channels);
  for (int c = 0; c < channels; ++c) {
    // A planar format needs one pointer per channel, spaced by samples x size. A packed format
    // uses only the first pointer, so leaving all of them at the start does no harm. The arrays
    // limit this to 16 channels.
    in[c] = src.data() + (av_sample_fmt_is_planar(inFmt) ? c * samples * inSize : 0);
    o[c] = out.data() + (av_sample_fmt_is_planar(outFmt) ? c * samples * outSize : 0);
  }
  EXPECT_EQ(swr_convert(swr, o, samples, in, samples), samples);
  swr_free(&swr);
  av_channel_layout_uninit(&layout);
  return out;
}

// Brings a sample to the -1 to 1 scale so that different formats can be compared. It knows float,
// 16-bit and 32-bit samples in host order; any other size would be read as four bytes.
double Value(const unsigned char* p, const Kind& k) {
  if (k.isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  if (k.size == 2) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v / 32768.0;
  }
  int32_t v;
  std::memcpy(&v, p, 4);
  return v / 2147483648.0;
}

TEST(StreamsAudioConv, AgreesWithLibswresample) {
  StreamsAudioConv conv;
  const int channels = 3, samples = 500;
  for (const SwrKind& from : kSwr)
    for (const SwrKind& to : kSwr)
      for (int layout = 0; layout < 4; ++layout) {
        const Kind& kf = kKinds[from.kind];
        const Kind& kt = kKinds[to.kind];
        VyxAudioBase sf = Format(kf, channels, layout & 1), df = Format(kt, channels, layout & 2);
        std::vector<unsigned char> src = Samples(sf, samples, 11 + layout);
        if (kf.isFloat)  // libswresample and we clip differently only beyond full scale
          for (size_t i = 0; i < src.size(); i += 4) {
            float x;
            std::memcpy(&x, &src[i], 4);
            x = std::max(-1.0f, std::min(0.99f, x));
            std::memcpy(&src[i], &x, 4);
          }
        StreamsDataBlip in, out;
        Fill(in, sf, src);
        out.SetType(4, df);
        ASSERT_EQ(conv.Do(in, out), 0u);
        std::vector<unsigned char> ours = Bytes(out);
        std::vector<unsigned char> theirs = Swr(src, layout & 1 ? from.packed : from.planar,
                                                layout & 2 ? to.packed : to.planar, channels, samples, kt.size);
        ASSERT_EQ(ours.size(), theirs.size());
        // Where widening fills low bytes (we repeat, they zero) or a float is
        // rounded rather than truncated, the two differ below one step of the
        // narrower of the two formats.
        double step = 1.0 / (1u << ((std::min(kf.isFloat ? 4u : kf.size, kt.isFloat ? 4u : kt.size) == 2) ? 15 : 23));
        // Between two 32-bit integer formats no bits are filled or rounded, so the values must be
        // equal.
        if (kf.size == 4 && !kf.isFloat && kt.size == 4 && !kt.isFloat) step = 0;
        const std::string what = std::string(kf.name) + "->" + kt.name + " layout " + std::to_string(layout);
        for (size_t i = 0; i < ours.size(); i += kt.size)
          ASSERT_LE(std::fabs(Value(&ours[i], kt) - Value(&theirs[i], kt)), step) << what << " at " << i;
        // The tolerance above would let small changes through when the formats are the same, so
        // there the bytes themselves must match.
        if (kf.size == kt.size && kf.isFloat == kt.isFloat) {
          EXPECT_EQ(ours, theirs) << what;
        }
      }
}

}  // namespace
