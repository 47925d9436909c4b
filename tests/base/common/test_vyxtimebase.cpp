#include <gtest/gtest.h>

#include "vyxsystemtime.h"
#include "vyxtimebase.h"

namespace {

const int64_t kFreq = static_cast<int64_t>(VyxTime::GetSystemFrequency());

TEST(VyxTimeBase, DefaultsAndEquality) {
    VyxTimeBase tb;
    EXPECT_EQ(tb.GetFrameTimeScale(), 30000);
    EXPECT_EQ(tb.GetFrameDuration(), 1001);
    EXPECT_EQ(tb.GetAudioRate(), 48000);
    EXPECT_EQ(tb.GetTickRate(), kFreq);
    EXPECT_EQ(tb.GetVyxFrameRate(), Vyx_FrameRate2997);
    EXPECT_TRUE(tb.IsNonIntegralRatio());
    EXPECT_FALSE(VyxTimeBase(25000, 1000).IsNonIntegralRatio());

    VyxTimeBase other(30000, 1001, 44100);
    EXPECT_FALSE(tb == other);
    EXPECT_TRUE(tb != other);
    EXPECT_TRUE(tb.IsCloseTo(other));
    other.SetAudioRate(48000);
    EXPECT_TRUE(tb == other);

    VyxTimeBase changed(50, 1, 8000);
    changed.SetTickRate(1000);
    changed.SetToDefault();
    EXPECT_TRUE(changed == tb);
}

TEST(VyxTimeBase, RateEnumeration) {
    VyxTimeBase tb(48000, 1000, 44100);
    tb.SetTickRate(1000);
    struct { Vyx_FrameRate in; int64_t scale, duration; } cases[] = {
        {Vyx_FrameRateUnknown, 30000, 1001}, {static_cast<Vyx_FrameRate>(25), 30000, 1001},
        {Vyx_FrameRate2500, 25000, 1000},    {Vyx_FrameRate1498, 15000, 1001},
        {Vyx_FrameRate12000, 120000, 1000},  {Vyx_FrameRate5994, 60000, 1001},
    };
    for (const auto& c : cases) {
        tb.SetVyxFrameRate(c.in);
        EXPECT_EQ(tb.GetFrameTimeScale(), c.scale) << c.in;
        EXPECT_EQ(tb.GetFrameDuration(), c.duration) << c.in;
        EXPECT_EQ(tb.GetAudioRate(), 44100);
        EXPECT_EQ(tb.GetTickRate(), 1000);
    }
    EXPECT_EQ(VyxTimeBase(Vyx_FrameRate2400).GetFrameTimeScale(), 24000);
    EXPECT_EQ(VyxTimeBase(static_cast<Vyx_FrameRate>(0)).GetFrameTimeScale(), 30000);

    struct { int64_t scale, duration; Vyx_FrameRate rate; } close[] = {
        {2997, 100, Vyx_FrameRate2997}, {24, 1, Vyx_FrameRate2400},   {60000, 1000, Vyx_FrameRate6000},
        {23000, 1000, Vyx_FrameRateUnknown}, {120000, 1001, Vyx_FrameRate11988}, {50, 1, Vyx_FrameRate5000},
    };
    for (const auto& c : close)
        EXPECT_EQ(VyxTimeBase(c.scale, c.duration).GetVyxFrameRate(), c.rate) << c.scale << "/" << c.duration;
    // Every row is told apart from every other.
    for (int i = 0; i < VyxFrameRateTableSize; ++i) {
        VyxTimeBase row(VyxFrameRateTable[i].frameTimeScale, VyxFrameRateTable[i].frameDuration);
        EXPECT_EQ(row.GetVyxFrameRate(), VyxFrameRateTable[i].vyxFrameRate);
    }
    EXPECT_FALSE(VyxTimeBase(30000, 1001).IsCloseTo(30000, 1000));
    EXPECT_TRUE(VyxTimeBase(25000, 1000).IsCloseTo(VyxTimeBase(50000, 2000)));
}

TEST(VyxTimeBase, FramesPerSecond) {
    EXPECT_FLOAT_EQ(VyxTimeBase(25000, 1000).GetFramesPerSecond(), 25.0f);
    EXPECT_DOUBLE_EQ(VyxTimeBase().GetFramesPerSecondDouble(), 30000.0 / 1001.0);
    EXPECT_EQ(VyxTimeBase(25000, 0).GetFramesPerSecond(), 0.0f);
    EXPECT_EQ(VyxTimeBase(25000, 0).GetFramesPerSecondDouble(), 0.0);
}

TEST(VyxTimeBase, IntegerConversionsRoundOnlyTowardCoarserUnits) {
    VyxTimeBase tb;
    struct { const char* what; int64_t got, want; } cases[] = {
        {"1 frame to samples, rounded", tb.FramesToSamples(1, true), 1601},
        {"1 frame to samples", tb.FramesToSamples(1, false), 1601},
        {"5 frames to samples", tb.FramesToSamples(5, true), 8008},
        {"802 samples to frames, rounded", tb.SamplesToFrames(802, true), 1},
        {"801 samples to frames, rounded", tb.SamplesToFrames(801, true), 0},
        {"802 samples to frames", tb.SamplesToFrames(802, false), 0},
        {"-802 samples to frames, rounded", tb.SamplesToFrames(-802, true), -1},
        {"16684 us to frames, rounded", tb.MicrosecondsToFrames(16684, true), 1},
        {"16683 us to frames, rounded", tb.MicrosecondsToFrames(16683, true), 0},
        {"1 s to frames", tb.SecondsToFrames(1.0, false), 29},
        {"1 s to frames, rounded", tb.SecondsToFrames(1.0, true), 30},
        {"1.5 s to us", tb.SecondsToMicroseconds(1.5, true), 1500000},
        {"1 frame to us", tb.FramesToMicroseconds(1), 33366},
        {"48000 samples to us", tb.SamplesToMicroseconds(48000), 1000000},
        {"1 s to samples", tb.SecondsToSamples(1.0), 48000},
        {"30000 frames to samples", tb.FramesToSamples(30000), 48048000},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_DOUBLE_EQ(tb.FramesToSeconds(30), 30 * 1001 / 30000.0);
    EXPECT_DOUBLE_EQ(tb.SamplesToSeconds(24000), 0.5);
    EXPECT_DOUBLE_EQ(tb.MicrosecondsToSeconds(250000), 0.25);
}

TEST(VyxTimeBase, TickConversionsFollowTheTickRate) {
    VyxTimeBase tb(25000, 1000);
    tb.SetTickRate(1000);
    EXPECT_EQ(tb.GetTickRate(), 1000);
    EXPECT_EQ(tb.FramesToTicks(25), 1000);
    EXPECT_EQ(tb.TicksToFrames(1000), 25);
    EXPECT_EQ(tb.TicksToSamples(500), 24000);
    EXPECT_EQ(tb.SamplesToTicks(48), 1);
    EXPECT_EQ(tb.TicksToMicroseconds(3), 3000);
    EXPECT_EQ(tb.MicrosecondsToTicks(2999, false), 2);
    EXPECT_EQ(tb.MicrosecondsToTicks(2500, true), 3);
    EXPECT_EQ(tb.SecondsToTicks(2.0), 2000);
    EXPECT_DOUBLE_EQ(tb.TicksToSeconds(1500), 1.5);
    tb.SetTickRate(0);
    EXPECT_EQ(tb.GetTickRate(), kFreq);
}

TEST(VyxTimeBase, SystemTicksInMilliseconds) {
    VyxTimeBase tb;
    tb.SetTickRate(1000);
    const int64_t before = static_cast<int64_t>(VyxTime::GetSystemCounter()) * 1000 / kFreq;
    const int64_t ticks = tb.GetSystemTicks();
    const int64_t after = static_cast<int64_t>(VyxTime::GetSystemCounter()) * 1000 / kFreq;
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);
    VyxTimeBase native;
    const int64_t raw = native.GetSystemTicks();
    EXPECT_LE(raw, static_cast<int64_t>(VyxTime::GetSystemCounter()));
}

TEST(VyxTimeBase, LongSpansDoNotOverflow) {
    // A year of nanosecond ticks at 29.97: value × N alone would overflow.
    VyxTimeBase tb;
    tb.SetTickRate(1000000000LL);
    const int64_t frames = 30LL * 60 * 60 * 24 * 365;
    const int64_t ticks = tb.FramesToTicks(frames);
    EXPECT_EQ(ticks, static_cast<int64_t>(static_cast<__int128>(frames) * 1001 * 1000000000LL / 30000));
    EXPECT_EQ(tb.TicksToFrames(ticks, true), frames);
    // Zero rates give 0 instead of dividing by zero.
    VyxTimeBase zero(0, 0, 0);
    EXPECT_EQ(zero.FramesToSamples(10), 0);
    EXPECT_EQ(zero.SamplesToFrames(10, true), 0);
    EXPECT_EQ(VyxTimeBase::Convert(5, 0, 10, true), 0);
    EXPECT_FALSE(zero.IsNonIntegralRatio());
}

TEST(VyxTimeBase, ConvertForms) {
    EXPECT_EQ(VyxTimeBase::Convert(10, 30000, 1001, 48000, 1, false, true), 16016);
    EXPECT_EQ(VyxTimeBase::Convert(10, 30000, 1001, 48000, 1, false, false), 16016);
    EXPECT_EQ(VyxTimeBase::Convert(1500, 1000, 1, true), 2);
    EXPECT_EQ(VyxTimeBase::Convert(1499, 1000, 1, true), 1);
    EXPECT_EQ(VyxTimeBase::Convert(-1500, 1000, 1, true), -2);
}

}  // namespace
