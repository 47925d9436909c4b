// RP188 timecode: numbers, text and register words in step, drop-frame
// arithmetic checked against libavutil, user bits and clipped burn-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/timecode.h>
}

#include "zkr4rp188.h"

namespace {

// Lets the case tables hold formats as plain integers. In the cases below, 3 counts 30 frames a
// second, 4 is its drop-frame form, 6 counts 50, 7 counts 60 and 8 is the drop-frame form of 60.
TimecodeFormat TF(int v) { return TimecodeFormat(v); }

// Returns the text by value, so that it can be used directly in an expectation; the class itself
// fills a string passed by reference.
std::string Text(const CRP188& tc) {
    std::string s;
    tc.GetRP188Str(s);
    return s;
}

TEST(ZKR4RP188, DropFrameCountsBothWays) {
    struct Case { int format; uint32_t count; const char* text; };
    // At format 4 two numbers are skipped each minute except every tenth: ten minutes hold 10 *
    // 1800 - 9 * 2 = 17982 frames, an hour 107892 and a day 2589408. Format 8 skips four, so its
    // ten minutes hold 35964. The day's own length as a count must come back as midnight.
    const Case cases[] = {
        {4, 1799, "00:00:59;29"},    {4, 1800, "00:01:00;02"},    {4, 17982, "00:10:00;00"},
        {4, 107892, "01:00:00;00"},  {4, 2589407, "23:59:59;29"}, {4, 2589408, "00:00:00;00"},
        {8, 3599, "00:00:59;59"},    {8, 3600, "00:01:00;04"},    {8, 35964, "00:10:00;00"},
        {3, 107999, "00:59:59:29"},  {1, 86400 * 24, "00:00:00:00"},
    };
    for (const auto& c : cases) {
        CRP188 tc(c.count, TF(c.format));
        EXPECT_EQ(Text(tc), c.text) << c.count;
        uint32_t back = 0;
        EXPECT_TRUE(tc.GetFrameCount(back));
        // A count of a full day is reduced on the way in, so the modulo is needed: 2589408 comes
        // back as 0.
        EXPECT_EQ(back, c.count % tc.MaxFramesPerDay()) << c.text;
    }
    CRP188 tc;
    // The format passed here overrides that of the object, which is a default one.
    EXPECT_EQ(tc.MaxFramesPerDay(TF(4)), 2589408u);
    EXPECT_EQ(tc.MaxFramesPerDay(TF(8)), 5178816u);
    uint32_t count = 0;
    tc.ConvertTimecode(count, TF(4), 0, 1, 0, 1);  // a dropped number counts as the first kept one
    EXPECT_EQ(count, 1800u);
}

// The first twenty minutes frame by frame, then the rest of the day in
// steps, against the peer's drop-frame text.
TEST(ZKR4RP188, DropFrameAgreesWithLibavutil) {
    struct Case { int format; AVRational rate; };
    const Case cases[] = {{4, {30000, 1001}}, {8, {60000, 1001}}, {3, {30, 1}}};
    for (const auto& c : cases) {
        AVTimecode avtc;
        // Format 3 runs at exactly 30 frames and drops none, so the peer must not get the flag for
        // it.
        int flags = c.format == 3 ? 0 : AV_TIMECODE_FLAG_DROPFRAME;
        ASSERT_EQ(av_timecode_init(&avtc, c.rate, flags, 0, nullptr), 0);
        CRP188 tc;
        const uint32_t perDay = tc.MaxFramesPerDay(TF(c.format));
        // A 72nd of a day is twenty minutes, 35964 frames at format 4. That covers two full
        // ten-minute cycles, with the minutes that drop numbers and the ones that do not.
        const uint32_t dense = perDay / 72;
        // 97 shares no factor with 30 or 60, so the later steps keep landing on different frame
        // numbers instead of repeating a few.
        for (uint32_t n = 0; n < perDay; n += n < dense ? 1 : 97) {
            char buf[AV_TIMECODE_STR_SIZE];
            av_timecode_make_string(&avtc, buf, int(n));
            uint32_t h, m, s, f;
            tc.ConvertFrameCount(n, TF(c.format), h, m, s, f);
            char ours[32];
            std::snprintf(ours, sizeof ours, c.format == 3 ? "%02u:%02u:%02u:%02u" : "%02u:%02u:%02u;%02u", h, m,
                          s, f);
            // ASSERT ends the test at the first mismatch; a systematic error would otherwise be
            // reported for thousands of counts.
            ASSERT_STREQ(ours, buf) << "count " << n;
            uint32_t back = 0;
            tc.ConvertTimecode(back, TF(c.format), h, m, s, f);
            ASSERT_EQ(back, n);
        }
    }
}

TEST(ZKR4RP188, SettingNumbersNormalisesAndBuildsRegisters) {
    // The numeric constructor takes frames first, then seconds, minutes and hours. Minute 1,
    // second 0, frame 0 does not exist in drop-frame, so it moves to frame 2, whose count is 1800.
    CRP188 drop(0, 0, 1, 0, TF(4));
    EXPECT_EQ(Text(drop), "00:01:00;02");
    uint32_t count = 0;
    drop.GetFrameCount(count);
    EXPECT_EQ(count, 1800u);

    // 75 frames at 30 are 2 seconds and 15 frames. The seconds then reach 61, which carries
    // through minutes and hours, and hour 24 wraps to 0.
    CRP188 carry(75, 59, 59, 23, TF(3));
    EXPECT_EQ(Text(carry), "00:00:01:15");

    CRP188 tc(4, 3, 2, 1, TF(3));
    RP188_STRUCT reg;
    ASSERT_TRUE(tc.GetRP188Reg(reg));
    EXPECT_EQ(reg.DBB, 0u);
    // Units of frames sit at bit 0 and units of seconds at bit 16. The digits at bits 20 and 28, 0
    // and 3, lie in the user-bit nibbles and spell the frame rate 30 that VaricamFrameRate
    // reports.
    EXPECT_EQ(reg.Low, 0x4u | (3u << 16) | (0u << 20) | (3u << 28));
    EXPECT_EQ(reg.High, 0x2u | (1u << 16));
    EXPECT_EQ(tc.VaricamFrameRate(), 30u);

    // A rate and flags pick the format.
    struct RateCase { ZKR4FrameRate rate; bool drop, dbl; int format; };
    // The second flag doubles the rate: 3000 with both flags ends at the same format as 5994 with
    // drop alone. The last row is the fallback, as 1500 ends at format 4 even though drop is
    // false.
    const RateCase rates[] = {
        {ZKR4_FRAMERATE_2997, true, false, 4}, {ZKR4_FRAMERATE_5994, true, false, 8},
        {ZKR4_FRAMERATE_2400, false, true, 5}, {ZKR4_FRAMERATE_2500, false, true, 6},
        {ZKR4_FRAMERATE_3000, true, true, 8},  {ZKR4_FRAMERATE_1500, false, false, 4},
    };
    for (const auto& r : rates) {
        CRP188 x;
        x.SetRP188(1, 2, 3, 4, r.rate, r.drop, r.dbl);
        EXPECT_EQ(x.FormatIsDropFrame(), r.format == 4 || r.format == 8) << r.rate;
        // Frames per second are compared through a default object asked about the expected format,
        // because the chosen format is not read directly.
        EXPECT_EQ(x.FramesPerSecond(), CRP188().FramesPerSecond(TF(r.format))) << r.rate;
    }
}

TEST(ZKR4RP188, HighRateFramesUseFramePairAndFieldMark) {
    // The frame digits have two bits for the tens and cannot hold 59. The number is halved to pair
    // 29, and the remainder of 1 goes into a separate mark.
    CRP188 tc(59, 0, 0, 0, TF(7));
    RP188_STRUCT reg;
    tc.GetRP188Reg(reg);
    EXPECT_EQ(reg.Low & 0xF, 9u);          // pair 29: units
    EXPECT_EQ((reg.Low >> 8) & 0x3, 2u);   // tens
    EXPECT_EQ((reg.Low >> 27) & 1, 1u);    // odd frame: field mark
    EXPECT_EQ(tc.GetFieldID(), 1u);

    // Decoding reverses this, 29 * 2 + 1 = 59, but only with the right format: the registers alone
    // do not say that the frames come in pairs.
    CRP188 decoded(reg, TF(7));
    EXPECT_EQ(Text(decoded), "00:00:00:59");

    // 50 frames keep the mark in the high word.
    CRP188 pal(49, 0, 0, 0, TF(6));
    pal.GetRP188Reg(reg);
    EXPECT_EQ((reg.High >> 27) & 1, 1u);
    EXPECT_EQ(Text(CRP188(reg, TF(6))), "00:00:00:49");
}

TEST(ZKR4RP188, DecodingRegisters) {
    struct Case { RP188_STRUCT reg; int format; const char* text; bool fresh; };
    // In the second row the low word gives frame 25 and second 34, the high word minute 45 and
    // hour 23, and bit 10 marks drop-frame. Bit 17 of DBB makes it fresh; the other rows leave
    // that word at 0.
    const Case cases[] = {
        {{0, 0x0000000F, 0}, 3, "00:00:00:00", false},        // BCD 15 reads as 0
        {{1u << 17, 0x03040225 | (1u << 10), 0x02030405}, 4, "23:45:34;25", true},
        {{0, 0x00000000, 0x00000000}, 3, "00:00:00:00", false},
    };
    for (const auto& c : cases) {
        CRP188 tc(c.reg, TF(c.format));
        EXPECT_EQ(Text(tc), c.text);
        EXPECT_EQ(tc.IsFreshRP188(), c.fresh);
        RP188_STRUCT copy;
        EXPECT_TRUE(tc.GetRP188Reg(copy));
        // The register comes back as it went in, even where a digit was invalid: the first row
        // reads as frame 0, yet its low word still holds 15.
        EXPECT_EQ(copy.Low, c.reg.Low);
    }
    // Decoded flags: drop frame, colour frame, both frame-active marks, field ID.
    const RP188_STRUCT flags{0, (1u << 10) | (1u << 11) | (1u << 5) | (1u << 4) | (1u << 27), 0};
    CRP188 f(flags, TF(4));
    EXPECT_TRUE(f.fDropFrame);
    EXPECT_TRUE(f.fColorFrame);
    EXPECT_TRUE(f.fVarFrameActive1);
    EXPECT_TRUE(f.fVarFrameActive2);
    EXPECT_EQ(f.fFieldID, 1u);
    CRP188 pal(RP188_STRUCT{0, 1u << 27, 0}, TF(2));
    EXPECT_EQ(pal.fFieldID, 0u);  // 25 frames: the field mark is in the high word
    CRP188 src;
    src.SetSource(0x12);
    src.SetOutputFilter(0x34);
    EXPECT_EQ(src.GetSource(), 0x12);
    EXPECT_EQ(src.GetOutputFilter(), 0x34);
}

TEST(ZKR4RP188, TextParsing) {
    struct Case { const char* in; int format; const char* out; };
    // Blanks may stand for leading zeros, and a field that is no number leaves the others intact.
    // Drop-frame rules apply after parsing: minute 0 keeps frame 0, while minute 1 turns it into
    // frame 2.
    const Case cases[] = {
        {"01:02:03:04", 3, "01:02:03:04"},
        {" 1: 2: 3: 4", 3, "01:02:03:04"},
        {"10:00:00;00", 4, "10:00:00;00"},
        {"00:01:00;00", 4, "00:01:00;02"},
        {"12:34", 3, "12:34:00:00"},   // missing fields keep the default 0
        {"xx:05:06:07", 3, "00:05:06:07"},
        {"", 3, "00:00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(CRP188(std::string(c.in), TF(c.format))), c.out) << c.in;
}

TEST(ZKR4RP188, UserBitsAndGroups) {
    CRP188 tc(4, 3, 2, 1, TF(3));
    tc.SetUserBits(0x87654321);
    std::string bits;
    EXPECT_TRUE(tc.GetRP188UserBitsStr(bits));
    EXPECT_EQ(bits, "87 65 43 21");
    // UDW numbers the nibbles from 1, eight to a register word, so 9 is the first of the high
    // word. Numbers past 16 give 0.
    EXPECT_EQ(tc.UDW(9), 0x2u);    // lowest nibble of the high word: minute units
    EXPECT_EQ(tc.UDW(2), 0x1u);    // group 1
    EXPECT_EQ(tc.UDW(17), 0u);
    EXPECT_EQ(Text(tc), "01:02:03:04");
    RP188_STRUCT reg;
    tc.GetRP188Reg(reg);
    // The mask keeps the time digits and hides the user bits, which lie in the other nibble of
    // each byte; setting them must leave frame 4 and second 3 alone.
    EXPECT_EQ(reg.Low & 0x0F0F0F0F, 0x00030004u);
    EXPECT_TRUE(tc.SetBinaryGroup(8, 0xA));
    // Groups run from 1 to 8. Outside that range the setter refuses with false and the getter
    // gives 0.
    EXPECT_FALSE(tc.SetBinaryGroup(9, 1));
    EXPECT_FALSE(tc.SetBinaryGroup(0, 1));
    EXPECT_EQ(tc.BinaryGroup(8), 0xAu);
    EXPECT_EQ(tc.BinaryGroup(0), 0u);
}

TEST(ZKR4RP188, FrameArithmeticWrapsAtMidnight) {
    CRP188 tc(3, 0, 0, 0, TF(3));
    // 3 - 10 is -7, which wraps to seven frames before midnight: 2592000 - 7, shown as
    // 23:59:59:23.
    EXPECT_EQ(tc.SubtractFrames(10), 86400u * 30 - 7);
    EXPECT_EQ(Text(tc), "23:59:59:23");
    EXPECT_EQ(tc.AddFrames(7), 0u);
    // Adding more than a day works too: the full day falls out and 5 remains.
    EXPECT_EQ(tc.AddFrames(86400u * 30 + 5), 5u);
    CRP188 drop(1799u, TF(4));
    EXPECT_EQ(drop.AddFrames(1), 1800u);
    EXPECT_EQ(Text(drop), "00:01:00;02");
    // Equality depends on the resulting time, not on whether it was built from a count or from
    // digits.
    EXPECT_TRUE(CRP188(1799u, TF(4)) == CRP188(29, 59, 0, 0, TF(4)));
    EXPECT_FALSE(CRP188(1u, TF(3)) == CRP188());
}

TEST(ZKR4RP188, BurnInTextAndCacheGeometry) {
    CRP188 tc(59, 58, 57, 12, TF(8));
    std::string s = tc.GetTimeCodeString(true);
    // Each character is '0' plus a glyph number, so 10 is the colon and 11 the semicolon of the
    // font. Frame 59 appears as pair 29 followed by glyph 14.
    EXPECT_EQ(s, std::string("12") + char('0' + 10) + "57" + char('0' + 10) + "58" + char('0' + 11) + "29" +
                     char('0' + 14));

    struct Case { int format, width, height, lineBytes, lines, offset, firstLine; bool ok; };
    // A cell is 24 pixels, 48 bytes, at the small size, and eleven of them are centred: (1440 - 11
    // * 48) / 2 = 456. The first line lies 80 percent down, 486 * 0.8 = 388. At 1920 the cell is
    // three times as large, which gives 1128 and 864. An offset of 0 marks a row that checks only
    // the return value.
    const Case cases[] = {
        {1, 720, 486, 48, 36, 456, 388, true},
        {1, 1920, 1080, 144, 108, 1128, 864, true},
        {1, 1440, 1080, 96, 108, 0, 0, true},
        {3, 1920, 1080, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        CRP188 b(1, 2, 3, 4, TF(3));
        SIZE size{c.width, c.height};
        EXPECT_EQ(b.InitBurnIn(ZKR4FrameBufferFormat(c.format), size), c.ok) << c.width;
        if (!c.ok || c.offset == 0) continue;
        // The first digit's left column starts at the offset on the first line.
        std::vector<uint8_t> frame(size_t(c.width) * 2 * c.height, 0);
        ASSERT_TRUE(b.BurnTC(reinterpret_cast<char*>(frame.data()), c.width * 2));
        const uint8_t* band = frame.data() + size_t(c.firstLine) * c.width * 2;
        EXPECT_EQ(band[c.offset - 2], 0);       // left of the band untouched
        // The frame starts out as zeros, so a neutral chroma of 128 proves that the glyph begins
        // exactly here.
        EXPECT_EQ(band[c.offset], 128);         // chroma of the glyph's first pixel
        const size_t after = size_t(c.firstLine + c.lines) * c.width * 2;
        for (size_t k = after; k < frame.size(); ++k) ASSERT_EQ(frame[k], 0);
    }
}

// A band at the bottom or a frame narrower than the text is cut, never
// written past the buffer (run under the address sanitizer).
TEST(ZKR4RP188, BurnInClipsToTheFrame) {
    struct Case { int format, width, height, percent, bpp; };
    // bpp 0 stands for the packed 10-bit layout, whose pitch is not a multiple of the width.
    const Case cases[] = {
        {1, 720, 486, 100, 2}, {1, 720, 486, 99, 2}, {1, 64, 40, 50, 2},  {2, 100, 486, 95, 4},
        {0, 96, 486, 90, 0},   {7, 200, 1080, 97, 4}, {6, 48, 30, 0, 4},  {0, 1920, 1080, 99, 0},
    };
    for (const auto& c : cases) {
        CRP188 tc(12, 34, 56, 11, TF(3));
        SIZE size{c.width, c.height};
        ASSERT_TRUE(tc.InitBurnIn(ZKR4FrameBufferFormat(c.format), size, c.percent));
        // Packed 10-bit lines come in blocks of 48 pixels and 128 bytes, rounded up: 96 pixels
        // need 256 bytes, 1920 need 5120.
        const int32_t lineBytes = c.bpp ? c.width * c.bpp : ((c.width + 47) / 48) * 128;
        std::vector<uint8_t> frame(size_t(lineBytes) * c.height, 0xEE);
        for (int mode : {0, 1, 2, 3}) {
            // Clipping is not a failure, so the call must return true even if little or nothing of
            // the band fits. The -123 also sends a negative frame count through the modes.
            EXPECT_TRUE(tc.BurnTC(reinterpret_cast<char*>(frame.data()), lineBytes, TimecodeBurnMode(mode), -123)) << c.width;
        }
        EXPECT_TRUE(tc.BurnTC(reinterpret_cast<char*>(frame.data()), lineBytes, kTCBurnFrameCount));
    }
}

TEST(ZKR4RP188, BurnedGlyphsMatchTheFont) {
    CRP188 tc(0, 0, 0, 0, TF(3));
    // User bits are shown from group 8 down, so the first cell is the blank and the second shows
    // group 7, which is 0.
    tc.SetUserBits(0xF0000000);  // group 8 = 15 shows as blank
    SIZE size{720, 486};
    ASSERT_TRUE(tc.InitBurnIn(ZKR4_FBF_8BIT_YCBCR, size));
    std::vector<uint8_t> frame(720 * 2 * 486, 0);
    ASSERT_TRUE(tc.BurnTC(reinterpret_cast<char*>(frame.data()), 720 * 2, kTCBurnUserBits));
    const uint8_t* font = CRP188::CharMap();
    // The font stores one of four levels per pixel rather than a bit; this table maps level 0 to
    // black at 16 and level 3 to 192.
    static const uint8_t kY[4] = {16, 76, 134, 192};
    // Cell 0 shows glyph 13 (blank), cell 1 glyph 0; check every luma byte.
    for (int cell = 0; cell < 2; ++cell) {
        const int glyph = cell == 0 ? 13 : 0;
        for (int row = 0; row < 36; ++row)
            for (int x = 0; x < 24; ++x) {
                // A glyph has 18 rows of 24 bytes, and row / 2 shows each of them on two lines to
                // fill the 36 lines of the cell.
                const uint8_t level = font[(glyph * 18 + row / 2) * 24 + x];
                const size_t at = size_t(388 + row) * 1440 + 456 + cell * 48 + x * 2;
                ASSERT_EQ(frame[at + 1], kY[level]) << cell << " " << row << " " << x;
            }
    }
    // Telling cells of the font.
    const uint8_t colonRow4[6] = {1, 2, 3, 3, 2, 1};
    EXPECT_EQ(std::memcmp(font + (10 * 18 + 4) * 24 + 9, colonRow4, 6), 0);
    const uint8_t semiRow15[4] = {1, 2, 2, 1};
    EXPECT_EQ(std::memcmp(font + (11 * 18 + 15) * 24 + 11, semiRow15, 4), 0);
    // Glyph 12 has a solid bar twelve pixels wide in row 8, and glyph 13 is empty throughout,
    // which the blank cell above relies on.
    for (int x = 6; x < 18; ++x) EXPECT_EQ(font[(12 * 18 + 8) * 24 + x], 3);
    for (int k = 0; k < 18 * 24; ++k) ASSERT_EQ(font[13 * 18 * 24 + k], 0);
    // No InitBurnIn has run on this object, so there is no glyph cache to draw from and both
    // overloads must return false.
    CRP188 none;
    EXPECT_FALSE(none.BurnTC(reinterpret_cast<char*>(frame.data()), 1440));
    EXPECT_FALSE(none.BurnTC(ZKR4_FBF_8BIT_YCBCR, size, reinterpret_cast<char*>(frame.data())));
}

}  // namespace
