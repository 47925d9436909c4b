// Timecode conversions, checked against libavutil's timecode functions
// where a type has a libavutil counterpart.
#include "tcxlat.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/timecode.h>
}

#include <cstring>
#include <string>

namespace {

// With both flags the text has all four fields, zero-padded; with TCF_SEPARATORS alone the empty
// leading fields are dropped, so frame 5 is just "5".
constexpr uint32_t kText = TCF_SEPARATORS | TCF_ALL_FIELDS;

// The type travels in the same word as the format flags. The longest text asked for here, such as
// "01:00:00;00 D", takes 13 characters and a terminator, so 16 bytes are enough.
std::string Text(uint32_t frame, uint32_t flags) {
    char out[16];
    tc2String(frame, flags, out);
    return out;
}

struct AvRate {
    uint32_t type;
    AVRational rate;
    int flags;
    // Exclusive bound, counted in labels of a 24-hour day. For TC_DF an hour has 108000 - 2 * 54 =
    // 107892 frames, because six of its 60 minutes skip nothing, and 24 * 107892 = 2589408.
    uint32_t framesPerDay;
};

// Takes each sampled frame number to text, compares that with libavutil, then converts the text
// back, so two frames sharing one text would also fail. The ASSERTs leave only this function at
// the first mismatch; the caller still goes on to its next rate.
void CheckDay(const AvRate& r, uint32_t step) {
    AVTimecode tc {};
    // A start frame of 0 makes the n passed to av_timecode_make_string the frame number itself.
    ASSERT_EQ(av_timecode_init(&tc, r.rate, r.flags, 0, nullptr), 0);
    char av[AV_TIMECODE_STR_SIZE];
    for (uint32_t n = 0; n < r.framesPerDay; n += step) {
        const std::string ours = Text(n, r.type | kText);
        av_timecode_make_string(&tc, av, int(n));
        ASSERT_EQ(ours, av) << "type " << r.type << " frame " << n;
        ASSERT_EQ(uint32_t(tc2Frame(ours.c_str(), r.type, nullptr)), n) << ours;
    }
}

TEST(TimecodeAgainstLibavutil, EveryFrameOfADayInBothDropFrameRates) {
    // Step 1 matters here: the skipped labels sit at minute starts, and a longer stride could jump
    // over a wrong one.
    CheckDay({TC_DF, {30000, 1001}, AV_TIMECODE_FLAG_DROPFRAME, 2589408}, 1);
    CheckDay({TC_DF5994, {60000, 1001}, AV_TIMECODE_FLAG_DROPFRAME, 5178816}, 1);
}

TEST(TimecodeAgainstLibavutil, SampleOfTheOtherRates) {
    // TC_FILM128 runs at 24000/1001 but skips no labels, so its day is still 24 * 86400 = 2073600
    // frames.
    const AvRate rates[] = {
        {TC_NDF, {30, 1}, 0, 2592000},     {TC_PAL, {25, 1}, 0, 2160000},      {TC_PAL720P, {50, 1}, 0, 4320000},
        {TC_NDF60, {60, 1}, 0, 5184000},   {TC_FILM, {24, 1}, 0, 2073600},    {TC_FILM128, {24000, 1001}, 0, 2073600},
        {TC_HUNDREDTHS, {100, 1}, 0, 8640000},
    };
    for (const AvRate& r : rates) {
        // libavutil writes ':' before the frames; ours is the type's separator.
        AVTimecode tc {};
        ASSERT_EQ(av_timecode_init(&tc, r.rate, r.flags, 0, nullptr), 0);
        char av[AV_TIMECODE_STR_SIZE];
        // 997 shares no factor with any of these frame rates, so the samples pass through every
        // value of the frames field; at 30 per second each step moves it on by 7.
        for (uint32_t n = 0; n < r.framesPerDay; n += 997) {
            av_timecode_make_string(&tc, av, int(n));
            EXPECT_EQ(Text(n, r.type | kText | TCF_COLON_FRAMES), av) << r.type << " " << n;
            AVTimecode parsed {};
            // libavutil parses its own text and leaves the frame number in parsed.start, so both
            // parsers are compared on identical input.
            ASSERT_EQ(av_timecode_init_from_string(&parsed, r.rate, av, nullptr), 0);
            EXPECT_EQ(tc2Frame(av, r.type, nullptr), parsed.start) << av;
        }
    }
}

TEST(Timecode, DropFrameEdges) {
    struct Case {
        uint32_t type, frame;
        const char* text;
    };
    // Frames 0 to 1799 fill the first minute; frame 1800 is then labelled ;02 because ;00 and ;01
    // are skipped. The tenth minute skips nothing, so nine skips give 18000 - 18 = 17982.
    // TC_DF5994 skips four labels a minute, TC_DF5997 only two.
    const Case cases[] = {
        {TC_DF, 1798, "00:00:59;28"},    {TC_DF, 1800, "00:01:00;02"},    {TC_DF, 17982, "00:10:00;00"},
        {TC_DF5994, 3598, "00:00:59;58"}, {TC_DF5994, 3600, "00:01:00;04"}, {TC_DF5997, 3598, "00:00:59;58"},
        {TC_DF5997, 3600, "00:01:00;02"}, {TC_PAL, 90000, "01:00:00.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.frame, c.type | kText), c.text) << c.type;
        EXPECT_EQ(tc2Frame(c.text, c.type, nullptr), int32_t(c.frame)) << c.text;
    }
    EXPECT_EQ(tc2Frame("00:01:00;02", TC_DF, nullptr), 1800);
}

TEST(Timecode, TextFormsAndTypeFromText) {
    // 1805 = 60 * 30 + 5, one minute and five frames: the empty hours go, and the first field
    // shown loses its leading zero.
    EXPECT_EQ(Text(1805, TC_NDF | TCF_SEPARATORS), "1:00:05");
    EXPECT_EQ(Text(5, TC_NDF | TCF_SEPARATORS), "5");
    EXPECT_EQ(Text(0, TC_NDF), "0");
    // Exactly one day, 2592000, is still written as 24:00:00:00, but one frame more gives the last
    // label of the day.
    EXPECT_EQ(Text(2592001, TC_NDF | kText), "23:59:59:29");
    EXPECT_EQ(Text(2592000, TC_NDF | kText), "24:00:00:00");
    EXPECT_EQ(Text(107892, TC_DF | kText | TCF_TYPE_LETTER), "01:00:00;00 D");
    // This type has no letter; two spaces keep the text as long as one with " D".
    EXPECT_EQ(Text(1000, TC_DF5997 | kText | TCF_TYPE_LETTER), "00:00:16;40  ");
    // 10789200 is 100 * 107892, exactly 100 hours, and gives the last label below that.
    EXPECT_EQ(Text(10789200, TC_DF | kText | TCF_100_HOURS), "99:59:59;29");
    int32_t out = 0;
    // With type 0 the separator before the frames picks the type: ';' counts 107892 frames to the
    // hour, ':' 30 * 3600 = 108000 and '.' 25 * 3600 = 90000.
    EXPECT_EQ(tc2Frame("01:00:00;00", 0, &out), 107892);
    EXPECT_EQ(out, 107892);
    EXPECT_EQ(tc2Frame("01:00:00:00", 0, nullptr), 108000);
    EXPECT_EQ(tc2Frame("01:00:00.00", 0, nullptr), 90000);
    EXPECT_EQ(tc2Frame("00:00:01:00", TC_NDF | TCF_FIELDS, nullptr), 60);
    EXPECT_EQ(tc2Frame("1", 0x85, nullptr), -1);
    // A null text gives 0, the same as frame 0, whereas the type 0x85 above gives -1.
    EXPECT_EQ(tc2Frame(nullptr, TC_NDF, nullptr), 0);
}

TEST(Timecode, BcdNumbersAndPackedForms) {
    uint8_t b[4];
    // 90000 frames at 25 per second are one hour. Frames come first in this form, so the hour is
    // the last byte.
    tc2String(90000, TC_PAL | TCF_BCD | TCF_FRAMES_FIRST, b);
    EXPECT_EQ(std::memcmp(b, "\x00\x00\x00\x01", 4), 0);
    EXPECT_EQ(tc2Frame(b, TC_PAL | TCF_BCD | TCF_FRAMES_FIRST, nullptr), 90000);
    tc2String(0, TC_DF | TCF_BCD | TCF_FRAMES_FIRST | TCF_BCD_DROP_BIT, b);
    EXPECT_EQ(b[0], 0x40);
    // The drop-frame bit of a deck's frames byte is masked when reading.
    const uint8_t deck[4] = {0x42, 0x00, 0x01, 0x00};
    // 0x42 is frames 02 plus the 0x40 bit; with seconds 00 and minutes 01 that is 00:01:00;02,
    // frame 1800.
    EXPECT_EQ(tc2Frame(deck, TC_DF | TCF_BCD | TCF_FRAMES_FIRST, nullptr), 1800);
    // 3723 seconds are 1 h 2 min 3 s. This form stores plain binary bytes with the hours first.
    tc2String(3723 * 30 + 4, TC_NDF | TCF_NUMBERS, b);
    EXPECT_EQ(std::memcmp(b, "\x01\x02\x03\x04", 4), 0);
    EXPECT_EQ(tc2Frame(b, TC_NDF | TCF_NUMBERS, nullptr), 3723 * 30 + 4);

    uint32_t w = 0;
    tc2String(uint32_t(tc2Frame("01:02:03;04", TC_DF, nullptr)), TC_DF | TCF_PACKED, &w);
    // Frames start at bit 0, seconds at 6, minutes at 13 and hours at 19. Bit 12 is set for both
    // types tested, bit 24 for TC_DF but not for TC_NDF.
    EXPECT_EQ(w, 4u | 3u << 6 | 2u << 13 | 1u << 19 | 1u << 12 | 1u << 24);
    // TCF_PACKED_KEEP preserves the top seven bits already in the word, so the word must hold a
    // value before the call.
    w = 0xFE000000u;
    tc2String(0, TC_NDF | TCF_PACKED | TCF_PACKED_KEEP, &w);
    EXPECT_EQ(w, 0xFE000000u | 1u << 12);
    // The high layout is the same field order moved up by seven bits.
    const uint32_t high = 4u << 7 | 3u << 13 | 2u << 20 | 1u << 26;
    EXPECT_EQ(tc2Frame(&high, TC_NDF | TCF_PACKED | TCF_PACKED_HIGH, nullptr), 3723 * 30 + 4);
    // Text can do without a type because its separator shows one; a packed word with type 0 is
    // refused.
    EXPECT_EQ(tc2Frame(&high, TCF_PACKED, nullptr), -1);
    // Frame pairs: 720p types count each frames field twice.
    EXPECT_EQ(Text(101, TC_NDF60 | kText | TCF_FRAME_PAIRS), "00:00:01:20");
}

TEST(Timecode, MaximaNamesAndUserBits) {
    EXPECT_EQ(tc2Maximum(TC_NDF), 2591999u);
    // The last PAL frame, 2159999, is doubled to 4319998. TC_DF5994 is not doubled: its maximum
    // stays one below the 5178816 frames of its day.
    EXPECT_EQ(tc2Maximum(TC_PAL | TCF_FIELDS), 4319998u);
    EXPECT_EQ(tc2Maximum(TC_DF5994 | TCF_FIELDS), 5178815u);
    EXPECT_EQ(tc2Maximum(TC_DF), 2589407u);
    char name[32];
    // The IRIG variant sits from bit 24 up. A variant without a name, such as 7, falls back to the
    // plain "IRIG".
    tctype2String(TC_IRIG | 2u << 24, name);
    EXPECT_STREQ(name, "IRIG Type B");
    tctype2String(TC_IRIG | 7u << 24, name);
    EXPECT_STREQ(name, "IRIG");
    tctype2String(TC_2398DF, name);
    EXPECT_STREQ(name, "23.98 Drop Frame");
    char text[16];
    tc2AddColons(text, "1234", TC_DF | TCF_ALL_FIELDS);
    EXPECT_STREQ(text, "12;34:00:00");
    tc2AddColons(text, "01000000", TC_DF);
    EXPECT_STREQ(text, "01:00:00;00");
    ub2String(0x1A2B3C4Du, 0, text);
    EXPECT_STREQ(text, "1A2B3C4D");
    uint32_t v = 0;
    // The 0x prefix and lower-case digits are accepted, and the value is both returned and stored.
    EXPECT_EQ(ub2Value("0x00ff", 0, &v), 255u);
    EXPECT_EQ(v, 255u);
}

}  // namespace
