// Audio cadence, running totals, VariCam repeats, record-buffer copies and
// synthesised tones.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zkr4utils_audio.h"

namespace {

// Lets the tables hold plain numbers, including ones that are no valid rate, such as 15 and -1.
ZKR4FrameRate FR(int v) { return ZKR4FrameRate(v); }

TEST(ZKR4Audio, SamplesPerFrameCadence) {
    // Counts repeat after five frames. At 29.97 frames a second (rate 4) and 48 kHz a frame lasts
    // 1601.6 samples, so five frames take 1602 + 1601 + 1602 + 1601 + 1602 = 8008 and no fraction
    // is lost. With smpte372 set, rate 4 is counted as 59.94 and gives the same row as rate 2. A
    // rate or audio rate outside the tables gives 0.
    struct Case { int rate, audio; uint32_t expect[5]; bool smpte372; };
    const Case cases[] = {
        {4, 0, {1602, 1601, 1602, 1601, 1602}, false},
        {4, 1, {3204, 3203, 3203, 3203, 3203}, false},
        {2, 0, {800, 801, 801, 801, 801}, false},
        {2, 1, {1602, 1601, 1602, 1601, 1602}, false},
        {12, 0, {400, 401, 400, 401, 400}, false},
        {12, 1, {801, 801, 801, 801, 800}, false},
        {14, 1, {6408, 6406, 6406, 6406, 6406}, false},
        {5, 0, {1920, 1920, 1920, 1920, 1920}, false},
        {7, 1, {4004, 4004, 4004, 4004, 4004}, false},
        {4, 0, {800, 801, 801, 801, 801}, true},     // mapped to 59.94
        {6, 0, {1000, 1000, 1000, 1000, 1000}, true},
        {1, 0, {800, 800, 800, 800, 800}, true},     // not mapped
        {0, 0, {0, 0, 0, 0, 0}, false},
        {15, 0, {0, 0, 0, 0, 0}, false},
        {-1, 0, {0, 0, 0, 0, 0}, false},
        {4, 2, {0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases)
        for (uint32_t f = 0; f < 10; ++f)
            EXPECT_EQ(GetAudioSamplesPerFrame(FR(c.rate), ZKR4AudioRate(c.audio), f, c.smpte372), c.expect[f % 5])
                << c.rate << "/" << c.audio << " frame " << f;
}

TEST(ZKR4Audio, RunningTotals) {
    // total covers the frames before frame, not frame itself: frame 3 gives 1602 + 1601 + 1602 =
    // 4805, and frame 0 gives 0.
    struct Case { int rate, audio; uint32_t frame; uint64_t total; };
    const Case cases[] = {
        {4, 0, 5, 8008}, {4, 0, 3, 4805}, {4, 0, 10, 16016}, {12, 1, 5, 4004},
        {0, 0, 100, 0},  {4, 2, 100, 0},  {1, 0, 7, 5600},   {4, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTotalAudioSamplesFromFrameNbrZeroUpToFrameNbr(FR(c.rate), ZKR4AudioRate(c.audio), c.frame),
                  c.total);

    // Every rate, an hour of frames: the total is the sum of the per-frame counts.
    for (int rate = 1; rate <= 14; ++rate)
        for (int audio = 0; audio <= 1; ++audio) {
            // Compared before the count of frame f is added, since the total for f leaves out f
            // itself. Both functions must therefore follow the same cadence; a total rounded on
            // its own would drift from the sum within a cycle.
            uint64_t sum = 0;
            const uint32_t frames = 3600 * 120;
            for (uint32_t f = 0; f < frames; ++f) {
                ASSERT_EQ(GetTotalAudioSamplesFromFrameNbrZeroUpToFrameNbr(FR(rate), ZKR4AudioRate(audio), f), sum);
                sum += GetAudioSamplesPerFrame(FR(rate), ZKR4AudioRate(audio), f);
            }
        }
    // An hour at 29.97 is 107892 frames (drop-frame hour) of 48000/1.001 per second.
    EXPECT_EQ(GetTotalAudioSamplesFromFrameNbrZeroUpToFrameNbr(FR(4), ZKR4_AUDIO_48K, 107892), 107892ull * 8008 / 5);
    // Long runs stay exact past 2^32 samples.
    EXPECT_EQ(GetTotalAudioSamplesFromFrameNbrZeroUpToFrameNbr(FR(1), ZKR4_AUDIO_96K, 4000000000u),
              4000000000ull * 1600);
}

TEST(ZKR4Audio, VaricamRepeatCounts) {
    // expect[f] is how often frame f of the sequence is shown on the transport. 25 on 60 (5 on 1)
    // gives 2 + 3 + 2 + 3 + 2 = 12 for five frames, and 25 * 12 / 5 = 60. The row for 9 on 1 has a
    // cycle of four frames, 2 1 1 1, so its fifth entry starts over with 2. Pairs without a repeat
    // pattern give 0.
    struct Case { int seq, transport; uint32_t expect[5]; };
    const Case cases[] = {
        {5, 1, {2, 3, 2, 3, 2}}, {6, 1, {2, 3, 2, 3, 2}}, {8, 1, {2, 1, 1, 1, 1}}, {9, 1, {2, 1, 1, 1, 2}},
        {1, 1, {1, 1, 1, 1, 1}}, {3, 1, {2, 2, 2, 2, 2}}, {13, 1, {4, 4, 4, 4, 4}}, {2, 2, {1, 1, 1, 1, 1}},
        {4, 2, {2, 2, 2, 2, 2}}, {7, 2, {2, 3, 2, 3, 2}}, {10, 2, {2, 1, 1, 1, 2}}, {14, 2, {4, 4, 4, 4, 4}},
        {5, 8, {2, 2, 2, 2, 2}}, {6, 8, {0, 0, 0, 0, 0}}, {1, 2, {0, 0, 0, 0, 0}}, {5, 5, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        for (uint32_t f = 0; f < 5; ++f)
            EXPECT_EQ(GetVaricamRepeatCount(FR(c.seq), FR(c.transport), f), c.expect[f]) << c.seq << " on "
                                                                                          << c.transport;
}

TEST(ZKR4Audio, RecordCopyAudio) {
    // Each word holds its own index, so copies show where they came from.
    std::vector<uint32_t> src(64);
    for (uint32_t k = 0; k < src.size(); ++k) src[k] = k;
    // The source is laid out in groups of six channel words, 24 bytes each. Copying starts at word
    // 6 + 2 * phase, so phase 2 starts at word 10, and takes count words from channel first on in
    // each group. A started group counts: 52 bytes make 3 groups. Phases run from 0 to 5, and
    // first + count may not pass 6.
    struct Case { int phase, bytes, first, count; bool b32; int groups; std::vector<uint32_t> words; };
    const Case cases[] = {
        {0, 48, 0, 2, true, 2, {6, 7, 12, 13}},
        {2, 48, 0, 2, true, 2, {10, 11, 16, 17}},
        {0, 52, 0, 1, true, 3, {6, 12, 18}},
        {0, 52, 0, 2, true, 3, {6, 7, 12, 13, 18, 0}},   // the word past the source reads as 0
        {0, 24, 4, 2, true, 1, {10, 11}},
        {0, 48, 5, 2, true, 0, {}},                       // past channel 6
        {0, 48, 0, 0, true, 0, {}},
        {0, 48, -1, 2, true, 0, {}},
        {6, 48, 0, 2, true, 0, {}},
        {0, -24, 0, 2, true, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> dst(32, 0xDEADBEEF);
        // Ends the source where the record ends, not at the 64 words of src. For 52 bytes that is
        // 52 / 4 + 6 = 19 words, so the last valid index is 18 and the second channel of the third
        // group has no source word. Rows with negative bytes keep 6 words, so the pointer stays
        // valid.
        std::vector<uint32_t> bounded(src.begin(), src.begin() + (c.bytes > 0 ? c.bytes / 4 + 6 : 6));
        EXPECT_EQ(RecordCopyAudio(bounded.data(), dst.data(), c.phase, c.bytes, c.first, c.count, c.b32), c.groups)
            << c.phase << "/" << c.bytes << "/" << c.first;
        for (size_t k = 0; k < c.words.size(); ++k) EXPECT_EQ(dst[k], c.words[k]) << k;
        // The word after the expected output must keep its fill value. For refused rows this is
        // dst[0], so they must leave the buffer untouched.
        EXPECT_EQ(dst[c.words.size()], 0xDEADBEEFu);
    }
    // 16-bit copies keep the upper half.
    const uint32_t group[12] = {0, 0, 0, 0, 0, 0, 0x12345678, 0x9ABCDEF0, 0, 0, 0, 0};
    // Aligned to 4 because the call takes a uint32_t pointer even when it stores 16-bit samples.
    // The last two entries show that two channels take up only two 16-bit slots.
    alignas(4) uint16_t out[4] = {0, 0, 0x7777, 0x7777};
    EXPECT_EQ(RecordCopyAudio(group, reinterpret_cast<uint32_t*>(out), 0, 24, 0, 2, false), 1);
    EXPECT_EQ(out[0], 0x1234);
    EXPECT_EQ(out[1], 0x9ABC);
    EXPECT_EQ(out[2], 0x7777);
    EXPECT_EQ(RecordCopyAudio(nullptr, reinterpret_cast<uint32_t*>(out), 0, 24, 0, 2, false), 0);
}

TEST(ZKR4Audio, Tones) {
    uint32_t counter = 0;
    // Samples are interleaved, so sample n of the first channel is at n * 2. At 48 kHz a 1 kHz
    // cycle lasts 48 samples, which puts the positive peak at sample 12 and the negative one at
    // 36.
    std::vector<uint32_t> buf(48 * 2);
    EXPECT_EQ(AddAudioTone(buf.data(), counter, 48, 48000.0, 1.0, 1000.0, 24, false, 2), 48u * 2 * 4);
    EXPECT_EQ(counter, 48u);
    EXPECT_EQ(int32_t(buf[0]), 0);
    EXPECT_EQ(int32_t(buf[1]), 0);
    EXPECT_EQ(int32_t(buf[12 * 2]), 8388607);
    EXPECT_EQ(int32_t(buf[36 * 2]), -8388606);  // -8388607 + 0.5 truncates toward zero

    // Byte swapped and continuing the phase from the counter.
    uint32_t c2 = 12;
    uint32_t one;
    AddAudioTone(&one, c2, 1, 48000.0, 1.0, 1000.0, 24, true, 1);
    EXPECT_EQ(one, __builtin_bswap32(8388607u));

    // 16-bit form.
    uint32_t c3 = 12;
    uint16_t s16[2];
    EXPECT_EQ(AddAudioTone(s16, c3, 1, 48000.0, 0.5, 1000.0, 16, false, 2), 4u);
    // The scaled value gets 0.5 added and is then truncated: 16383.5 + 0.5 = 16384. The two
    // channels take 2 * 2 = 4 bytes.
    EXPECT_EQ(s16[0], uint16_t(int32_t(0.5 * 32767 + 0.5)));

    // A null buffer writes nothing but still reports the size.
    uint32_t c4 = 5;
    EXPECT_EQ(AddAudioTone(static_cast<uint32_t*>(nullptr), c4, 100, 48000.0, 1.0, 1000.0, 24, false, 6), 2400u);
    EXPECT_EQ(AddAudioTone(static_cast<uint16_t*>(nullptr), c4, 100, 48000.0, 1.0, 1000.0, 16, false, 6), 1200u);
    // With no buffer the counter stays put, so a caller can ask for the size first and then
    // generate the tone from the same phase.
    EXPECT_EQ(c4, 5u);

    // Bit depths the shift cannot express are refused.
    EXPECT_EQ(AddAudioTone(buf.data(), c4, 1, 48000.0, 1.0, 1000.0, 0, false, 1), 0u);
    EXPECT_EQ(AddAudioTone(buf.data(), c4, 1, 48000.0, 1.0, 1000.0, 33, false, 1), 0u);
    // Full 32-bit scale stays in range even above full amplitude.
    uint32_t c5 = 12;
    // Twice full scale would not fit in int32_t, so the sample has to stop at INT32_MAX before the
    // conversion.
    AddAudioTone(buf.data(), c5, 1, 48000.0, 2.0, 1000.0, 32, false, 1);
    EXPECT_EQ(int32_t(buf[0]), INT32_MAX);
}

TEST(ZKR4Audio, PerChannelTonesAndPattern) {
    // One frequency for each channel. A quarter cycle takes 12 samples at 1 kHz, 6 at 2 kHz and 3
    // at 4 kHz, so 13 samples are enough to see each channel reach its peak.
    const double freqs[3] = {1000.0, 2000.0, 4000.0};
    uint32_t counter = 0;
    std::vector<uint32_t> buf(13 * 3);
    EXPECT_EQ(AddAudioTone(buf.data(), counter, 13, 48000.0, 1.0, freqs, 24, false, 3), 13u * 3 * 4);
    EXPECT_EQ(counter, 13u);
    EXPECT_EQ(int32_t(buf[12 * 3 + 0]), 8388607);  // 1 kHz at a quarter cycle
    EXPECT_EQ(int32_t(buf[6 * 3 + 1]), 8388607);   // 2 kHz
    EXPECT_EQ(int32_t(buf[3 * 3 + 2]), 8388607);   // 4 kHz
    // 17 channels are refused as a whole: the size is 0 and the buffer keeps its fill.
    std::vector<double> many(17, 1000.0);
    std::vector<uint32_t> big(17 * 4, 0x55);
    EXPECT_EQ(AddAudioTone(big.data(), counter, 4, 48000.0, 1.0, many.data(), 24, false, 17), 0u);
    EXPECT_EQ(big[0], 0x55u);

    // The pattern is a ramp of the counter modulo 4, placed in the upper 16 bits and repeated on
    // both channels. From 6 it gives 6 % 4 = 2, then 3, 0 and 1, and the counter ends at 10.
    uint32_t pc = 6;
    uint32_t pat[8];
    EXPECT_EQ(AddAudioTestPattern(pat, pc, 4, 4, false, 2), 32u);
    const uint32_t expect[8] = {2u << 16, 2u << 16, 3u << 16, 3u << 16, 0, 0, 1u << 16, 1u << 16};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(pat[k], expect[k]) << k;
    EXPECT_EQ(pc, 10u);
    // Goes on from 10, and 10 % 4 is 2 again, this time byte swapped.
    AddAudioTestPattern(pat, pc, 1, 4, true, 1);
    EXPECT_EQ(pat[0], __builtin_bswap32(2u << 16));
    // A modulus of 0 would mean dividing by zero, so the call returns 0 bytes instead.
    EXPECT_EQ(AddAudioTestPattern(pat, pc, 1, 0, false, 1), 0u);
}

}  // namespace
