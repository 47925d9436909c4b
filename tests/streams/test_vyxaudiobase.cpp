#include "vyxaudiobase.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(VyxAudioBase, ChannelsAndClamping) {
  VyxAudioBase a;
  a.SetChannelCount(20);
  EXPECT_EQ(a.GetChannelCount(), 16u);
  VyxAudioBase b(48000, 2, 99, 5, 0, 7);
  EXPECT_EQ(b.GetChannelCount(), 16u);
  EXPECT_EQ(b.GetBigEndian(), 1u);
  EXPECT_EQ(b.GetInterleaved(), 1u);
  VyxAudioBase m;
  m.SetChannelMapped(3, 20);
  EXPECT_EQ(m.GetChannelMap(3), -1);
  m.SetChannelMapped(3, -7);
  EXPECT_EQ(m.GetChannelMap(3), -7);
  m.SetChannelMapped(3, 15);
  EXPECT_EQ(m.GetChannelMap(3), 15);
  m.SetChannelMapped(16, 2);
  EXPECT_EQ(m.GetChannelMap(16), -1);
  EXPECT_EQ(m.IsChannelEnabled(16), 0u);
  EXPECT_EQ(m.IsChannelEnabled(15), 1u);
}

TEST(VyxAudioBase, AssignmentCopiesOnlyUsedChannels) {
  VyxAudioBase src(48000, 2, 2, 0, 0, 1);
  VyxAudioBase dst;
  dst.SetChannelEnabled(5, false);
  dst = src;
  EXPECT_EQ(dst.IsChannelEnabled(5), 0u);
  EXPECT_TRUE(dst == src);
  VyxAudioBase copy(dst);
  EXPECT_EQ(copy.IsChannelEnabled(5), 0u);
  src.SetChannelPaired(1, true);
  EXPECT_FALSE(dst == src);
}

TEST(VyxAudioBase, Types) {
  struct Case {
    uint32_t size, be, fl;
    VyxAudioBaseType type;
  } cases[] = {{2, 0, 0, VyxAudioBaseType_Int16LE}, {4, 1, 1, VyxAudioBaseType_Float32BE},
               {1, 0, 0, VyxAudioBaseType_None},    {3, 1, 0, VyxAudioBaseType_Int24BE},
               {8, 0, 1, VyxAudioBaseType_None}};
  for (const Case& c : cases) {
    VyxAudioBase a(48000, c.size, 2, c.be, c.fl, 1);
    EXPECT_EQ(a.GetType(), c.type) << c.size;
  }
  VyxAudioBase a;
  EXPECT_EQ(a.GetType(), VyxAudioBaseType_Int16LE);
  a.SetType(VyxAudioBaseType_Int24BE);
  EXPECT_EQ(a.GetSize(), 3u);
  EXPECT_EQ(a.GetBigEndian(), 1u);
  a.SetType(static_cast<VyxAudioBaseType>(9));
  EXPECT_EQ(a.GetSize(), 3u);
}

TEST(VyxAudioBase, FrameArithmeticExamples) {
  VyxAudioBase a(48000, 2, 2, 0, 0, 1);
  EXPECT_EQ(a.GetFrameSampleNumber(5, 30000, 1001), 8008u);
  EXPECT_EQ(a.GetFrameSampleNumber(5, 0, 1001), 0u);
  uint32_t ntsc[5] = {1601, 1602, 1601, 1602, 1602};
  uint32_t p5994[5] = {800, 801, 801, 801, 801};
  for (uint32_t f = 0; f < 5; ++f) {
    EXPECT_EQ(a.GetFrameSampleCount(f, 30000, 1001), ntsc[f]);
    EXPECT_EQ(a.GetFrameSampleCount(f, 60000, 1001), p5994[f]);
    EXPECT_EQ(a.GetFrameSampleCount(f, 24000, 1001), 2002u);
    EXPECT_EQ(a.GetFrameSampleCount(f, 25000, 1000), 1920u);
  }
  EXPECT_EQ(a.GetFrameByteNumber(5, 30000, 1001), 8008u * 4);
  EXPECT_EQ(a.GetFrameRequiredBufferSize(0, 30000, 1001), 1601u * 4);
  EXPECT_EQ(a.GetFrameCountFromSamples(48048, 30000, 1001), 29u);
  EXPECT_EQ(a.GetFrameCountFromSamples(96000, 25000, 1000), 50u);
  EXPECT_EQ(a.GetFrameCountFromSamples(96000, 25000, 0), 0u);
  VyxAudioBase st(48000, 3, 2, 0, 0, 1);
  EXPECT_EQ(st.GetBufferSampleCount(1000), 166u);
  VyxAudioBase none(48000, 3, 0, 0, 0, 1);
  EXPECT_EQ(none.GetBufferSampleCount(1000), 0u);
}

// Every per-frame sample count against exact integer arithmetic: the first
// sample of frame f is floor(f * scale * audioRate / rate), so the counts of a
// stretch of frames must add up to the exact difference, never drift.
TEST(VyxAudioBase, PerFrameSamplesMatchExactRationals) {
  const uint32_t rates[][2] = {{15000, 1001}, {15000, 1000}, {24000, 1001}, {24000, 1000}, {25000, 1000},
                               {30000, 1001}, {30000, 1000}, {50000, 1000}, {60000, 1001}, {60000, 1000},
                               {120000, 1001}, {120000, 1000}};
  const uint32_t audioRates[] = {32000, 44100, 48000, 88200, 96000, 192000};
  for (auto& r : rates) {
    for (uint32_t ar : audioRates) {
      VyxAudioBase a(ar, 4, 16, 0, 0, 1);
      unsigned __int128 total = 0;
      for (uint32_t f = 0; f < 3000; ++f) {
        unsigned __int128 exact0 = static_cast<unsigned __int128>(f) * r[1] * ar / r[0];
        unsigned __int128 exact1 = static_cast<unsigned __int128>(f + 1) * r[1] * ar / r[0];
        ASSERT_EQ(a.GetFrameSampleNumber(f, r[0], r[1]), static_cast<uint64_t>(exact0));
        ASSERT_EQ(a.GetFrameSampleCount(f, r[0], r[1]), static_cast<uint32_t>(exact1 - exact0));
        total += a.GetFrameSampleCount(f, r[0], r[1]);
      }
      EXPECT_EQ(static_cast<uint64_t>(total), static_cast<uint64_t>(static_cast<unsigned __int128>(3000) * r[1] * ar / r[0]));
      // Far into a long recording the products exceed 64 bits.
      uint32_t late = 0xFFFFFFF0u;
      unsigned __int128 exact = static_cast<unsigned __int128>(late) * r[1] * ar / r[0];
      EXPECT_EQ(a.GetFrameSampleNumber(late, r[0], r[1]), static_cast<uint64_t>(exact));
    }
  }
}

TEST(VyxAudioBase, BufferSizesDoNotWrap) {
  VyxAudioBase a(48000, 4, 16, 0, 0, 1);
  EXPECT_EQ(a.GetRequiredBufferSize(1000), 64000u);
  EXPECT_EQ(a.GetRequiredBufferSize(0x10000000u), 0xFFFFFFFFu);
  EXPECT_EQ(a.GetRequiredChannelSize(0x40000000u), 0xFFFFFFFFu);
}

}  // namespace
