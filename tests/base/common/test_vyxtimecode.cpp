/*
 * Checks how VyxTimeCode turns a frame count into hours, minutes, seconds and frames and back,
 * with and without drop-frame counting. Two helpers carry many of the cases: Text splits a count
 * into a string, and Compose joins four fields into a count. Tables of worked values cover short
 * and high rates, loose text, BCD bytes, RP 188 words and unsigned arithmetic, and the last two
 * tests walk a whole day of frames against libavutil. Each time code carries a flag that says
 * whether high rates count frames in pairs, so tests that care set it at construction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vyxtimecode.h"

extern "C" {
#include <libavutil/timecode.h>
}

namespace {

// The buffer holds the eleven characters of HH:MM:SS:FF and the terminator.
std::string Text(const VyxTimeCode& tc, const VyxTimeBase& tb, bool drop) {
    char buf[12];
    tc.QueryString(buf, tb, drop);
    return buf;
}

// The empty text starts at frame 0, and the pairing flag must be set here because SetHmsf has no
// argument for it. With the default flag a label at 60 fps stands for two frames, so frame field 7
// composes to 14.
uint32_t Compose(uint32_t h, uint32_t m, uint32_t s, uint32_t f, const VyxTimeBase& tb, bool drop,
                 bool halfRate = true) {
    VyxTimeCode tc("", tb, false, halfRate);
    tc.SetHmsf(h, m, s, f, tb, drop);
    return tc.QueryFrame();
}

TEST(VyxTimeCode, DropFrameAt2997) {
    const VyxTimeBase tb(30000, 1001);
    // Each minute skips labels 00 and 01 except every tenth, so ten minutes hold 10 × 1800 − 9 × 2
    // = 17982 frames, an hour 107892 and a day 2589408, where the text wraps to zero. Without
    // dropping, frame 17982 is 599 seconds and 12 frames.
    struct { uint32_t frame; const char* drop; const char* nonDrop; } cases[] = {
        {1799, "00:00:59;29", "00:00:59:29"},  {1800, "00:01:00;02", "00:01:00:00"},
        {1801, "00:01:00;03", nullptr},        {17981, "00:09:59;29", nullptr},
        {17982, "00:10:00;00", "00:09:59:12"}, {17983, "00:10:00;01", nullptr},
        {107891, "00:59:59;29", nullptr},      {107892, "01:00:00;00", "00:59:56:12"},
        {2589407, "23:59:59;29", nullptr},     {2589408, "00:00:00;00", nullptr},
    };
    for (const auto& c : cases) {
        VyxTimeCode tc(c.frame);
        EXPECT_EQ(Text(tc, tb, true), c.drop) << c.frame;
        if (c.nonDrop) {
            EXPECT_EQ(Text(tc, tb, false), c.nonDrop) << c.frame;
        }
    }
    // Label 00 does not exist at this minute and is lifted to 02, so both calls give 1800 + 2 − 2
    // = 1800.
    EXPECT_EQ(Compose(0, 1, 0, 0, tb, true), 1800u);
    EXPECT_EQ(Compose(0, 1, 0, 2, tb, true), 1800u);
    EXPECT_EQ(Compose(0, 10, 0, 0, tb, true), 17982u);
    EXPECT_EQ(Compose(1, 0, 0, 0, tb, true), 107892u);
    // Hours are not limited to a day when composing; splitting wraps.
    EXPECT_EQ(Text(VyxTimeCode(Compose(25, 0, 0, 0, tb, false)), tb, false), "01:00:00:00");
}

TEST(VyxTimeCode, HalfRateCounting) {
    const VyxTimeBase tb5994(60000, 1001);
    // Paired counting halves first: 7194 / 2 = 3597, and the two labels skipped at minute one make
    // it label number 3599, which is 1:59;29.
    VyxTimeCode paired(7194);
    EXPECT_EQ(Text(paired, tb5994, true), "00:01:59;29");

    // Full-rate counting skips four labels a minute at 59.94, so frame 3600 reads 00:01:00;04.
    VyxTimeCode full("", tb5994, false, false);
    full.Set(3600u);
    EXPECT_EQ(Text(full, tb5994, true), "00:01:00;04");
    full.Set(3596u);
    EXPECT_EQ(Text(full, tb5994, true), "00:00:59;56");
    // Only 0 and 1 are lifted to 2; labels 2 and 3 pass at full rate.
    EXPECT_EQ(Compose(0, 1, 0, 0, tb5994, true, false), 3598u);
    // Label 02 composes as 3600 + 2 − 4 = 3598.
    EXPECT_EQ(Compose(0, 1, 0, 2, tb5994, true, false), 3598u);
    EXPECT_EQ(Compose(0, 1, 0, 3, tb5994, true, false), 3599u);

    const VyxTimeBase tb60(60000, 1000);
    // An odd frame shares the label of its pair: 61 / 2 = 30, exactly one second at 30 labels.
    EXPECT_EQ(Text(VyxTimeCode(61), tb60, false), "00:00:01:00");
    EXPECT_EQ(Compose(0, 0, 0, 7, tb60, false), 14u);

    // Drop frame applies whenever it is asked for.
    EXPECT_EQ(Text(VyxTimeCode(1500), VyxTimeBase(25000, 1000), true), "00:01:00;02");
}

TEST(VyxTimeCode, DegenerateTimeBases) {
    // A zero in either term, or a rate below one frame per second, gives all-zero fields instead
    // of a division by zero; the separator still follows the drop argument.
    struct { int64_t scale, duration; } cases[] = {{0, 1001}, {30000, 0}, {1, 2}, {0, 0}};
    for (const auto& c : cases) {
        VyxTimeBase tb(c.scale, c.duration);
        EXPECT_EQ(Text(VyxTimeCode(12345), tb, false), "00:00:00:00");
        EXPECT_EQ(Text(VyxTimeCode(12345), tb, true), "00:00:00;00");
    }
    EXPECT_EQ(Compose(1, 2, 3, 4, VyxTimeBase(0, 1001), false), 0u);
    EXPECT_EQ(Compose(1, 2, 3, 4, VyxTimeBase(30000, 0), true), 0u);
}

TEST(VyxTimeCode, TextParsing) {
    const VyxTimeBase tb(30000, 1001);
    const VyxTimeBase pal(25000, 1000);
    // Fields are counted from the right. "00:00:01::" therefore has 1 in the minutes, and the
    // leading 99 of a five-field text falls away. A bare number is a frame count, and a frame
    // field above the rate, such as 45 at 25 fps, is still added.
    struct { const char* text; const VyxTimeBase* tb; uint32_t frame; } cases[] = {
        {"01:00:00;00", &tb, 107892}, {"01.00.00.00", &tb, 107892}, {"01:00:00:00", &tb, 108000},
        {"00:00:00:45", &pal, 45},    {"1234", &pal, 1234},         {"00:00:01::", &pal, 25 * 60},
        {"", &pal, 0},                {"99:01:00:00:00", &pal, 90000},
    };
    for (const auto& c : cases) EXPECT_EQ(VyxTimeCode(c.text, *c.tb).QueryFrame(), c.frame) << c.text;
    EXPECT_EQ(VyxTimeCode(L"01:00:00;00", tb).QueryFrame(), 107892u);
    EXPECT_EQ(VyxTimeCode(L"00:01:00:00", tb, true, true).QueryFrame(), 1800u);
    EXPECT_TRUE(VyxTimeCode::QueryIsDropFrame("01:00:00;00"));
    // The constructor above counts dotted text as drop-frame, yet this query answers false for it,
    // so the two must not be swapped for one another.
    EXPECT_FALSE(VyxTimeCode::QueryIsDropFrame("01.00.00.00"));
    EXPECT_TRUE(VyxTimeCode::QueryIsDropFrame(L"01:00:00;00"));
    EXPECT_FALSE(VyxTimeCode::QueryIsDropFrame(static_cast<const char*>(nullptr)));

    EXPECT_EQ(Text(VyxTimeCode(90000), pal, false), "01:00:00:00");
    wchar_t wide[12];
    VyxTimeCode(107893).QueryString(wide, tb, true);
    EXPECT_STREQ(wide, L"01:00:00;01");

    // A run of digits far longer than a field wraps instead of overflowing.
    std::string longDigits(300, '9');
    // The resulting value is not checked; the call just has to finish.
    VyxTimeCode(longDigits.c_str(), pal).QueryFrame();
}

TEST(VyxTimeCode, ThreeDigitFieldsAreCutToTheBuffer) {
    // 120 fps counted at full rate has frame labels above 99.
    const VyxTimeBase tb(120000, 1000);
    VyxTimeCode tc("", tb, false, false);
    // Label 110 would need twelve characters plus a terminator, so the last digit is cut and byte
    // 12 stays as filled.
    tc.Set(110u);
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    tc.QueryString(buf, tb, false);
    EXPECT_EQ(std::strlen(buf), 11u);
    EXPECT_EQ(buf[12], 'x');
}

TEST(VyxTimeCode, CleanupOfLooseEntry) {
    const VyxTimeBase pal(25000, 1000);
    // Bare digits fill the fields from the right: "1234" is 12 × 25 + 34 = 334, and of nine digits
    // the last eight count, giving 23:45:67:89.
    struct { const char* in; bool drop; uint32_t frame; } cases[] = {
        {"1234", false, 334},                         // 00:00:12:34
        {"123456789", false, ((23 * 60 + 45) * 60 + 67) * 25 + 89},
        {"1:2", false, 27},                           // used as given
        {"12 34", false, 334},
    };
    for (const auto& c : cases) {
        VyxTimeCode tc;
        tc.SetWithCleanup(c.in, pal, c.drop);
        EXPECT_EQ(tc.QueryFrame(), c.frame) << c.in;
    }
    const VyxTimeBase ntsc(30000, 1001);
    VyxTimeCode tc;
    tc.SetWithCleanup("10000", ntsc, true);  // 00:01:00;00 through the drop-frame template
    EXPECT_EQ(tc.QueryFrame(), 1800u);
    // A null text leaves the frame from the previous call in place.
    tc.SetWithCleanup(nullptr, ntsc, true);
    EXPECT_EQ(tc.QueryFrame(), 1800u);
}

TEST(VyxTimeCode, BcdForm) {
    const VyxTimeBase tb(30000, 1001);
    VyxTimeCode tc;
    tc.SetHmsf(1, 2, 3, 4, tb, true);
    char bcd[4];
    tc.QuerySMPTEString(bcd, tb, true);
    // Bytes run from frames up to hours, and bit 6 of the first byte marks drop-frame: 0x40 | 0x04
    // = 0x44. SetSMPTEString has no drop argument and takes the mode from that bit.
    EXPECT_EQ(static_cast<uint8_t>(bcd[0]), 0x44);
    EXPECT_EQ(static_cast<uint8_t>(bcd[1]), 0x03);
    EXPECT_EQ(static_cast<uint8_t>(bcd[2]), 0x02);
    EXPECT_EQ(static_cast<uint8_t>(bcd[3]), 0x01);
    VyxTimeCode back;
    back.SetSMPTEString(bcd, tb);
    EXPECT_EQ(back.QueryFrame(), tc.QueryFrame());

    const char nonDrop[4] = {0x29, 0x59, 0x59, 0x23};
    back.SetSMPTEString(nonDrop, tb);
    EXPECT_EQ(Text(back, tb, false), "23:59:59:29");
    EXPECT_EQ(VyxTimeCode::QueryStringSize(), 12);
    EXPECT_EQ(VyxTimeCode::QuerySMPTEStringSize(), 4);
}

// Units and tens sit a byte apart: frames at bits 0 and 8, seconds at 16 and 24. Bit 10 is the
// drop flag and bit 27 the low word's pair flag.
uint32_t Rp188Low(uint32_t s, uint32_t f, bool drop, bool pairLow) {
    return (f % 10) | ((f / 10) << 8) | (drop ? 1u << 10 : 0) | ((s % 10) << 16) | ((s / 10) << 24) |
           (pairLow ? 1u << 27 : 0);
}
uint32_t Rp188High(uint32_t h, uint32_t m, bool pairHigh) {
    return (m % 10) | ((m / 10) << 8) | ((h % 10) << 16) | ((h / 10) << 24) | (pairHigh ? 1u << 27 : 0);
}

TEST(VyxTimeCode, Rp188Words) {
    // Above 30 fps the label counts pairs and the flag adds the odd frame: 60 + 10 × 2 + 1 = 81.
    // The flag is read from the low word at 60 and from the high word at 50, and at 25 both are
    // ignored.
    struct {
        int64_t scale, duration;
        bool halfRate;
        uint32_t low, high, frame;
    } cases[] = {
        {60000, 1000, false, Rp188Low(1, 10, false, true), Rp188High(0, 0, false), 81},
        {60000, 1000, true, Rp188Low(1, 10, false, true), Rp188High(0, 0, false), (30 + 21) * 2},
        {50000, 1000, false, Rp188Low(0, 3, false, false), Rp188High(0, 0, true), 7},
        {25000, 1000, true, Rp188Low(0, 3, false, true), Rp188High(1, 0, true), 90003},
        {30000, 1001, true, Rp188Low(0, 0, true, false), Rp188High(0, 1, false), 1800},
    };
    for (const auto& c : cases) {
        VyxTimeBase tb(c.scale, c.duration);
        VyxTimeCode tc("", tb, false, c.halfRate);
        tc.SetRP188(0xFFFFFFFFu, c.low, c.high, tb);
        EXPECT_EQ(tc.QueryFrame(), c.frame) << c.scale << " " << c.halfRate;
    }
    EXPECT_TRUE(VyxTimeCode::QueryIsRP188DropFrame(0, 1u << 10, 0));
    EXPECT_FALSE(VyxTimeCode::QueryIsRP188DropFrame(0xFFFFFFFFu, 0, 0xFFFFFFFFu));
    uint32_t w[3] = {1, 2, 3};
    VyxTimeCode(5000).QueryRP188(&w[0], &w[1], &w[2], VyxTimeBase(), true);
    EXPECT_EQ(w[0] | w[1] | w[2], 0u);
}

TEST(VyxTimeCode, ArithmeticAndCopies) {
    // Subtraction stops at zero, while addition further down wraps at 32 bits.
    VyxTimeCode three(3);
    three -= 5;
    EXPECT_EQ(three.QueryFrame(), 0u);
    VyxTimeCode ten(10);
    ten -= -1;  // reads as a huge unsigned value
    EXPECT_EQ(ten.QueryFrame(), 0u);
    VyxTimeCode wrap(0xFFFFFFFFu);
    wrap += 2;
    EXPECT_EQ(wrap.QueryFrame(), 1u);
    EXPECT_TRUE(VyxTimeCode(4) < VyxTimeCode(5));
    EXPECT_TRUE(VyxTimeCode(4) < 5);
    EXPECT_TRUE(VyxTimeCode(6) > 5);
    // The −1 turns into 4294967295 before the comparison, so 6 is not greater.
    EXPECT_FALSE(VyxTimeCode(6) > -1);
    EXPECT_TRUE(VyxTimeCode(7) == VyxTimeCode(7));
    EXPECT_TRUE(VyxTimeCode(7) != VyxTimeCode(8));
    EXPECT_EQ((VyxTimeCode(7) - VyxTimeCode(2)).QueryFrame(), 5u);
    EXPECT_EQ((VyxTimeCode(7) + VyxTimeCode(2)).QueryFrame(), 9u);

    // operator+ keeps the left operand's flag; operator= keeps the target's.
    const VyxTimeBase tb60(60000, 1000);
    VyxTimeCode fullRate("", tb60, false, false);
    fullRate.Set(30u);
    EXPECT_EQ(Text(fullRate + 0, tb60, false), "00:00:00:30");
    VyxTimeCode halfRate(60);
    // Assignment copies the frame alone; the target still pairs, so 30 reads as label 15.
    halfRate = fullRate;
    EXPECT_EQ(halfRate.QueryFrame(), 30u);
    EXPECT_EQ(Text(halfRate, tb60, false), "00:00:00:15");
    VyxTimeCode copy(fullRate);
    EXPECT_EQ(Text(copy, tb60, false), "00:00:00:30");
}

// Every frame of a day against libavutil's drop-frame timecode: the fields of
// every frame, and the text of a spread of frames.
void CompareDayWithLibavutil(int num, int den, int ffmpegFps) {
    AVTimecode ref;
    ASSERT_EQ(av_timecode_init(&ref, AVRational{num, den}, AV_TIMECODE_FLAG_DROPFRAME, 0, nullptr), 0);
    ASSERT_EQ(static_cast<int>(ref.fps), ffmpegFps);
    const VyxTimeBase tb(num, den);
    VyxTimeCode tc("", tb, false, false);  // full-rate counting, as libavutil does
    const uint32_t fps = static_cast<uint32_t>(ffmpegFps);
    // In each hour 54 minutes drop labels, two at 30 fps and four at 60: 2592000 − 2 × 24 × 54 =
    // 2589408.
    const uint32_t framesPerDay = fps * 86400u - (fps / 15u) * 24u * 54u;
    int mismatches = 0;
    // Five frames past midnight check the wrap; libavutil gets the frame modulo the day.
    for (uint32_t frame = 0; frame < framesPerDay + 5; ++frame) {
        tc.Set(frame);
        uint32_t h, m, s, f;
        tc.QueryHmsf(h, m, s, f, tb, true);
        const uint32_t labels =
            static_cast<uint32_t>(av_timecode_adjust_ntsc_framenum2(static_cast<int>(frame % framesPerDay), ffmpegFps));
        const uint32_t want[4] = {labels / (fps * 3600) % 24, labels / (fps * 60) % 60, labels / fps % 60, labels % fps};
        const uint32_t got[4] = {h, m, s, f};
        // The count rises on each mismatch, but only the first five are printed.
        if (std::memcmp(want, got, sizeof want) != 0 && mismatches++ < 5)
            ADD_FAILURE() << "frame " << frame << ": " << h << ":" << m << ":" << s << ";" << f << " libavutil "
                          << want[0] << ":" << want[1] << ":" << want[2] << ";" << want[3];
        // Wrapped frames are left out, since their labels compose to the start of the day.
        if (frame < framesPerDay) {
            VyxTimeCode back("", tb, false, false);
            back.SetHmsf(h, m, s, f, tb, true);
            if (back.QueryFrame() != frame && mismatches++ < 5) ADD_FAILURE() << "compose of frame " << frame;
        }
        // 97 shares no factor with 30 or 60, so the sampled frame labels keep changing.
        if (frame % 97 == 0) {
            char theirs[AV_TIMECODE_STR_SIZE];
            char ours[12];
            tc.QueryString(ours, tb, true);
            av_timecode_make_string(&ref, theirs, static_cast<int>(frame % framesPerDay));
            if (std::strcmp(ours, theirs) != 0 && mismatches++ < 5)
                ADD_FAILURE() << "frame " << frame << ": ours " << ours << " libavutil " << theirs;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(VyxTimeCode, DropFrameMatchesLibavutilAt2997) { CompareDayWithLibavutil(30000, 1001, 30); }
TEST(VyxTimeCode, DropFrameMatchesLibavutilAt5994) { CompareDayWithLibavutil(60000, 1001, 60); }

}  // namespace
