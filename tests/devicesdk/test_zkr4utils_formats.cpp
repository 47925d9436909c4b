// Video-format, frame-rate, geometry and pixel-format tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "zkr4utils.h"

namespace {

// Lets the tables below name formats by number, including gaps and negative values that have no
// enumerator.
ZKR4VideoFormat VF(int v) { return ZKR4VideoFormat(v); }

// One expected row per format. The quarter column is a format number, and hdmiV2 is the number of
// a ZKR4V2Standard. Its value 12 is expected for unknown formats but also for formats 108 and 109,
// so it does not by itself mean an unknown format.
struct FormatCase {
    int format;
    ZKR4Standard standard;
    ZKR4FrameRate rate;
    uint32_t width, height;
    bool progressivePicture, psf, progressiveTransport;
    bool is2K, is4K, levelA, levelB;
    int quarter;
    int hdmiV2;
};

// Rows chosen to cover every column value and the rows that break a pattern.
const FormatCase kFormatCases[] = {
    // fmt standard               rate                  w     h     prog   psf    ptrans 2K     4K     A      B      quarter hdmi
    {0, ZKR4_STANDARD_INVALID, ZKR4_FRAMERATE_2997, 0, 0, true, false, false, false, false, false, false, 0, 12},
    {31, ZKR4_STANDARD_INVALID, ZKR4_FRAMERATE_2997, 0, 0, true, false, false, false, false, false, false, 31, 12},
    {117, ZKR4_STANDARD_INVALID, ZKR4_FRAMERATE_2997, 0, 0, true, false, false, false, false, false, false, 117, 12},
    {-5, ZKR4_STANDARD_INVALID, ZKR4_FRAMERATE_2997, 0, 0, true, false, false, false, false, false, false, -5, 12},
    {1, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 1920, 1080, false, false, false, false, false, false, false, 1, 0},
    {2, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 1920, 1080, false, false, false, false, false, false, false, 2, 0},
    {4, ZKR4_STANDARD_720, ZKR4_FRAMERATE_5994, 1280, 720, true, false, true, false, false, false, false, 4, 1},
    {6, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2398, 1920, 1080, true, true, false, false, false, false, false, 6, 0},
    {8, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997, 1920, 1080, true, false, true, false, false, false, false, 8, 4},
    {13, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2398, 2048, 1080, true, false, true, true, false, false, false, 13, 6},
    {18, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_5000, 1920, 1080, true, false, false, false, false, false, true, 18, 4},
    {20, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_6000, 1920, 1080, true, false, false, false, false, false, true, 20, 4},
    {23, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5000, 1920, 1080, true, false, true, false, false, true, false, 23, 4},
    {27, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 2048, 1080, true, true, false, true, false, false, false, 27, 6},
    {29, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 1920, 1080, true, true, false, false, false, false, false, 29, 0},
    {32, ZKR4_STANDARD_525, ZKR4_FRAMERATE_2997, 720, 486, false, false, false, false, false, false, false, 32, 2},
    {33, ZKR4_STANDARD_625, ZKR4_FRAMERATE_2500, 720, 576, false, false, false, false, false, false, false, 33, 3},
    {34, ZKR4_STANDARD_525, ZKR4_FRAMERATE_2398, 720, 486, true, false, false, false, false, false, false, 34, 2},
    {37, ZKR4_STANDARD_625, ZKR4_FRAMERATE_2500, 720, 576, true, true, false, false, false, false, false, 37, 3},
    {64, ZKR4_STANDARD_2K, ZKR4_FRAMERATE_1498, 2048, 1556, true, false, false, true, false, false, false, 64, 5},
    {68, ZKR4_STANDARD_2K, ZKR4_FRAMERATE_2500, 2048, 1556, true, false, false, true, false, false, false, 68, 5},
    {80, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2398, 3840, 2160, true, true, false, false, true, false, false, 6, 8},
    {82, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 3840, 2160, true, true, false, false, true, false, false, 28, 8},
    {85, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2500, 3840, 2160, true, false, true, false, true, false, false, 10, 8},
    {88, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 4096, 2160, true, true, false, false, true, false, false, 27, 9},
    {94, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 3840, 2160, true, true, false, false, true, false, false, 2, 8},
    {96, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997, 4096, 2160, true, false, true, false, true, false, false, 112, 9},
    {98, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 4096, 2160, true, true, false, false, true, false, false, 98, 9},
    {99, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_3000, 4096, 2160, true, true, false, false, true, false, false, 99, 9},
    {100, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5000, 3840, 2160, true, false, true, false, true, true, false, 23, 10},
    {104, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5994, 4096, 2160, true, false, true, false, true, true, false, 111, 11},
    {106, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_4795, 4096, 2160, true, false, true, false, true, true, false, 115, 9},
    {108, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_11988, 4096, 2160, true, false, true, false, true, false, false, 108, 12},
    {109, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_12000, 4096, 2160, true, false, true, false, true, false, false, 109, 12},
    {110, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_6000, 2048, 1080, true, false, true, true, false, true, false, 110, 6},
    {112, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997, 2048, 1080, true, false, true, true, false, false, false, 112, 6},
    {116, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_4800, 2048, 1080, true, false, true, true, false, true, false, 116, 6},
};

// Unknown formats do not fail; they return defaults: an invalid standard, 29.97 frames per second,
// zero size and a progressive picture. Callers that need to know whether a format exists should
// look at the standard or the size, not at the rate.
TEST(ZKR4VideoFormatTable, ColumnsPerFormat) {
    for (const auto& c : kFormatCases) {
        SCOPED_TRACE(c.format);
        const ZKR4VideoFormat f = VF(c.format);
        // The standard follows the transport and not the picture size: format 80 is 3840x2160 and
        // still has the 1080 standard.
        EXPECT_EQ(GetZKR4StandardFromVideoFormat(f), c.standard);
        EXPECT_EQ(GetZKR4FrameRateFromVideoFormat(f), c.rate);
        EXPECT_EQ(GetDisplayWidth(f), c.width);
        EXPECT_EQ(GetDisplayHeight(f), c.height);
        // Picture and transport are separate properties. Format 18 has a progressive picture on a
        // transport that is not progressive, without being PSF.
        EXPECT_EQ(IsProgressivePicture(f), c.progressivePicture);
        EXPECT_EQ(IsPSF(f), c.psf);
        EXPECT_EQ(IsProgressiveTransport(f), c.progressiveTransport);
        EXPECT_EQ(Is2KFormat(f), c.is2K);
        EXPECT_EQ(Is4KFormat(f), c.is4K);
        EXPECT_EQ(IsVideoFormatA(f), c.levelA);
        EXPECT_EQ(IsVideoFormatB(f), c.levelB);
        // A format with no smaller counterpart returns itself. That covers formats that are not
        // 4K, unknown values such as -5, and a few 4K ones such as 98 and 108.
        EXPECT_EQ(GetQuarterSizedVideoFormat(f), VF(c.quarter));
        EXPECT_EQ(GetHdmiV2StandardFromVideoFormat(f), ZKR4V2Standard(c.hdmiV2));
    }
}

// The table above samples rows; this sweep checks each number for the flags, so a value added to a
// set or dropped from it shows up even in the gaps between formats.
TEST(ZKR4VideoFormatTable, PredicateSetsOverTheWholeRange) {
    // Every value 0-200: the flags are exactly the documented sets.
    auto in = [](int v, std::initializer_list<std::pair<int, int>> ranges) {
        // Both ends of a range are included, so {80, 109} contains 80 and 109.
        for (auto r : ranges)
            if (v >= r.first && v <= r.second)
                return true;
        return false;
    };
    // Starting below zero and running past 116 also covers values outside the known formats.
    for (int v = -3; v <= 200; ++v) {
        SCOPED_TRACE(v);
        const ZKR4VideoFormat f = VF(v);
        EXPECT_EQ(Is2KFormat(f), in(v, {{13, 16}, {26, 27}, {64, 68}, {110, 116}}));
        EXPECT_EQ(Is4KFormat(f), in(v, {{80, 109}}));
        // The set is not continuous: 108, 109, 112 and 113 lie between its members but do not
        // belong to it.
        EXPECT_EQ(IsVideoFormatA(f), in(v, {{23, 25}, {100, 107}, {110, 111}, {114, 116}}));
        EXPECT_EQ(IsVideoFormatB(f), in(v, {{18, 20}}));
        // Defined by exclusion: only formats 1 to 3, 32 and 33 are not progressive, so unknown
        // numbers count as progressive.
        EXPECT_EQ(IsProgressivePicture(f), !in(v, {{1, 3}, {32, 33}}));
        EXPECT_EQ(IsPSF(f), in(v, {{6, 7}, {15, 16}, {27, 30}, {36, 37}, {80, 82}, {86, 88}, {94, 95}, {98, 99}}));
        // The known formats leave gaps at 31, 38 to 63 and 69 to 79, where the standard must be
        // invalid.
        const bool known = in(v, {{1, 30}, {32, 37}, {64, 68}, {80, 116}});
        EXPECT_EQ(GetZKR4StandardFromVideoFormat(f) != ZKR4_STANDARD_INVALID, known);
        // 4K formats are four quadrants of their quarter format's raster.
        if (Is4KFormat(f) && GetQuarterSizedVideoFormat(f) != f) {
            // The condition skips 4K formats that are their own quarter, such as 98, because their
            // width cannot be twice itself.
            const ZKR4VideoFormat q = GetQuarterSizedVideoFormat(f);
            // For example, format 80 is 3840 wide and its quarter, 6, is 1920; format 88 is 4096
            // wide and its quarter, 27, is 2048.
            EXPECT_EQ(GetDisplayWidth(f), 2 * GetDisplayWidth(q));
            // Splitting into quadrants changes the raster but must keep the frame rate.
            EXPECT_EQ(GetZKR4FrameRateFromVideoFormat(f), GetZKR4FrameRateFromVideoFormat(q));
        }
    }
}

TEST(ZKR4VideoFormatTable, StandardFromScanGeometry) {
    // The scan code alone is not enough for 1080 lines: codes 4 and 8 give 1080 or 1080p depending
    // on the flag. Codes 0, 5 and 255 have no standard and return the invalid one.
    struct Case { int code; bool progressive; ZKR4Standard expected; };
    const Case cases[] = {
        {1, false, ZKR4_STANDARD_525}, {2, true, ZKR4_STANDARD_625}, {3, false, ZKR4_STANDARD_720},
        {4, false, ZKR4_STANDARD_1080}, {4, true, ZKR4_STANDARD_1080p}, {8, false, ZKR4_STANDARD_1080},
        {8, true, ZKR4_STANDARD_1080p}, {9, false, ZKR4_STANDARD_2K}, {0, false, ZKR4_STANDARD_INVALID},
        {5, true, ZKR4_STANDARD_INVALID}, {255, false, ZKR4_STANDARD_INVALID},
    };
    // The code parameter is a byte, so 255 is the largest value that can be passed.
    for (const auto& c : cases)
        EXPECT_EQ(GetZKR4StandardFromScanGeometry(uint8_t(c.code), c.progressive), c.expected) << c.code;
    // This is the overload that takes a standard instead of a video format. It is true for 720 and
    // 1080p and false for the other values tried, including -1.
    EXPECT_TRUE(IsProgressiveTransport(ZKR4_STANDARD_720));
    EXPECT_TRUE(IsProgressiveTransport(ZKR4_STANDARD_1080p));
    for (int s : {0, 2, 3, 5, 6, -1})
        EXPECT_FALSE(IsProgressiveTransport(ZKR4Standard(s))) << s;
}

TEST(ZKR4FrameGeometryTable, SizesAndQuadrants) {
    // The position in the array is the geometry number, so the order of these pairs matters.
    const uint32_t expected[][2] = {
        {1920, 1080}, {1280, 720},  {720, 486},   {720, 576},  {1920, 1114}, {2048, 1114},
        {720, 508},   {720, 598},   {1920, 1112}, {1280, 740}, {2048, 1080}, {2048, 1556},
        {2048, 1588}, {2048, 1112}, {720, 514},   {720, 612},  {3840, 2160}, {4096, 2160},
    };
    for (int g = 0; g < 18; ++g) {
        EXPECT_EQ(GetZKR4FrameGeometryWidth(ZKR4FrameGeometry(g)), expected[g][0]) << g;
        EXPECT_EQ(GetZKR4FrameGeometryHeight(ZKR4FrameGeometry(g)), expected[g][1]) << g;
    }
    // 18 is the first number after the table. Width and height are both 0 for it, so a zero size
    // marks an unknown geometry.
    for (int g : {18, 100, -1}) {
        EXPECT_EQ(GetZKR4FrameGeometryWidth(ZKR4FrameGeometry(g)), 0u) << g;
        EXPECT_EQ(GetZKR4FrameGeometryHeight(ZKR4FrameGeometry(g)), 0u) << g;
    }
    struct Case { int in; int quarter; int fourX; };
    // 16 (3840x2160) pairs with 0 (1920x1080), and 17 (4096x2160) with 10 (2048x1080). The
    // conversions stop at the ends: the quarter of 0 is 0 and the 4x size of 16 is 16. Geometry 11
    // has no partner and unknown values have none either, so they come back unchanged.
    const Case cases[] = {{16, 0, 16}, {17, 10, 17}, {0, 0, 16}, {10, 10, 17}, {11, 11, 11}, {18, 18, 18}, {-1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetQuarterSizedGeometry(ZKR4FrameGeometry(c.in)), ZKR4FrameGeometry(c.quarter)) << c.in;
        EXPECT_EQ(Get4xSizedGeometry(ZKR4FrameGeometry(c.in)), ZKR4FrameGeometry(c.fourX)) << c.in;
    }
}

TEST(ZKR4FramesizeTable, ByteCounts) {
    // Sizes double from 2 MiB at 0 to 16 MiB at 3. The next number, 4, must give 0 rather than 32
    // MiB, and negative values, down to the smallest int, must give 0 too.
    const std::pair<int, uint32_t> cases[] = {
        {0, 2097152u}, {1, 4194304u}, {2, 8388608u}, {3, 16777216u}, {4, 0u}, {100, 0u}, {-1, 0u},
        {std::numeric_limits<int32_t>::min(), 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZKR4FramesizeToByteCount(ZKR4Framesize(c.first)), c.second) << c.first;
}

TEST(ZKR4FrameRateTable, SecondsFrameTimesAndScales) {
    // The scale is the frame rate in hundredths, with 0 when the rate has none.
    struct Case { int rate; double fps; double time; uint32_t scale; };
    // The scales follow no single rounding rule: 24 / 1.001 is 23.976 and gives 2398, rounded up,
    // while 15 / 1.001 is 14.985 and gives 1498, cut off. Rates 15 and 18 have a scale of their
    // own but report the 29.97 default for seconds, as do 0, 19 and -1.
    const Case cases[] = {
        {0, 30 / 1.001, 1.001 / 30, 0},     {1, 60, 1.0 / 60, 6000},
        {2, 60 / 1.001, 1.001 / 60, 5994},  {4, 30 / 1.001, 1.001 / 30, 2997},
        {7, 24 / 1.001, 1.001 / 24, 2398},  {10, 48 / 1.001, 1.001 / 48, 4795},
        {11, 120, 1.0 / 120, 12000},        {12, 120 / 1.001, 1.001 / 120, 11988},
        {13, 15, 1.0 / 15, 1500},           {14, 15 / 1.001, 1.001 / 15, 1498},
        {15, 30 / 1.001, 1.001 / 30, 1900}, {18, 30 / 1.001, 1.001 / 30, 1798},
        {19, 30 / 1.001, 1.001 / 30, 0},    {-1, 30 / 1.001, 1.001 / 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_DOUBLE_EQ(GetFramesPerSecond(ZKR4FrameRate(c.rate)), c.fps);
        // The frame time is checked on its own against the exact fraction, so the default rate
        // also needs a matching default time.
        EXPECT_DOUBLE_EQ(GetFrameTime(ZKR4FrameRate(c.rate)), c.time);
        EXPECT_EQ(GetScaleFromFrameRate(ZKR4FrameRate(c.rate)), c.scale);
    }
}

TEST(ZKR4FrameRateTable, RateFromScale) {
    // Scale over duration is the speed in frames per second. The play rate chooses which family,
    // whole or 1000/1001, the answer comes from.
    struct Case { int64_t scale; int64_t duration; int playRate; ZKR4FrameRate expected; };
    const int64_t kMin = std::numeric_limits<int64_t>::min();
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    // A duration of 100 takes a path of its own: the scale must match a known one exactly, and
    // 12345 gives 60 although 123.45 is nearer to 120. Otherwise the quotient picks a rate near it
    // within the family: 26 gives 25 and 61 gives 60, but 62 already gives 120. In the 1000/1001
    // family 61 gives 119.88, so the two families do not share their limits. Values below the
    // lowest rate, even negative ones, give 15 or 14.98.
    const Case cases[] = {
        // exact hundredths, whatever the play rate
        {2997, 100, 0, ZKR4_FRAMERATE_2997}, {2997, 100, 1, ZKR4_FRAMERATE_2997},
        {1498, 100, 3, ZKR4_FRAMERATE_1498}, {11988, 100, 5, ZKR4_FRAMERATE_11988},
        {4795, 100, 0, ZKR4_FRAMERATE_4795}, {12345, 100, 4, ZKR4_FRAMERATE_6000},
        {1900, 100, 4, ZKR4_FRAMERATE_6000},  // rates without seconds are not matched
        // duration 0 keeps the play rate, even an unknown one
        {2500, 0, 7, ZKR4_FRAMERATE_2398}, {2500, 0, 99, ZKR4FrameRate(99)},
        // whole play rate
        {25, 1, 5, ZKR4_FRAMERATE_2500}, {15, 1, 1, ZKR4_FRAMERATE_1500}, {16, 1, 1, ZKR4_FRAMERATE_1500},
        {24, 1, 1, ZKR4_FRAMERATE_2400}, {26, 1, 1, ZKR4_FRAMERATE_2500}, {31, 1, 3, ZKR4_FRAMERATE_3000},
        {49, 1, 8, ZKR4_FRAMERATE_4800}, {51, 1, 8, ZKR4_FRAMERATE_5000}, {61, 1, 9, ZKR4_FRAMERATE_6000},
        {62, 1, 13, ZKR4_FRAMERATE_12000}, {-10, 1, 1, ZKR4_FRAMERATE_1500},
        // 1000/1001 play rate
        {24, 1, 4, ZKR4_FRAMERATE_2398}, {30000, 1001, 4, ZKR4_FRAMERATE_2997},
        {15, 1, 2, ZKR4_FRAMERATE_1498}, {30, 1, 7, ZKR4_FRAMERATE_2997}, {48, 1, 12, ZKR4_FRAMERATE_4795},
        {60, 1, 14, ZKR4_FRAMERATE_5994}, {61, 1, 10, ZKR4_FRAMERATE_11988},
        // unknown or scale-only play rates
        {24, 1, 0, ZKR4_FRAMERATE_6000}, {24, 1, 15, ZKR4_FRAMERATE_6000}, {24, 1, 18, ZKR4_FRAMERATE_6000},
        // extreme inputs stay defined
        {kMin, -1, 1, ZKR4_FRAMERATE_1500}, {kMax, 1, 1, ZKR4_FRAMERATE_12000}, {kMin, 1, 2, ZKR4_FRAMERATE_1498},
    };
    // The smallest int64 divided by -1 does not fit in an int64, so a plain signed division would
    // overflow on that row.
    for (const auto& c : cases)
        EXPECT_EQ(GetFrameRateFromScale(c.scale, c.duration, ZKR4FrameRate(c.playRate)), c.expected)
            << c.scale << "/" << c.duration << " play " << c.playRate;
}

TEST(ZKR4FrameRateTable, MultiFormatCompatibility) {
    struct Case { int a; int b; bool expected; };
    // A simple ratio is not sufficient: 59.94 with 119.88 and 15 with 60 are compatible, but 23.98
    // with 47.95 and 14.98 with 29.97 are not. Equal rates match even when unknown, as with 19 and
    // 19. Rates 0 and 4 report the same frames per second yet do not match, so it is the rate
    // values that are compared.
    const Case cases[] = {
        {3, 1, true}, {4, 2, true}, {2, 12, true}, {13, 3, true}, {13, 1, true},
        {7, 10, false}, {14, 4, false}, {5, 1, false}, {5, 8, true}, {6, 9, true},
        {0, 0, true}, {0, 4, false}, {4, 0, false}, {19, 19, true}, {19, 1, false}, {15, 15, true},
        {-1, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMultiFormatCompatible(ZKR4FrameRate(c.a), ZKR4FrameRate(c.b)), c.expected) << c.a << "," << c.b;
        // Swapped arguments must give the same answer, so each pair is listed once.
        EXPECT_EQ(IsMultiFormatCompatible(ZKR4FrameRate(c.b), ZKR4FrameRate(c.a)), c.expected) << c.b << "," << c.a;
    }
    // Video-format form compares the formats' rates.
    EXPECT_TRUE(IsMultiFormatCompatible(ZKR4_FORMAT_1080p_3000, ZKR4_FORMAT_720p_6000));
    EXPECT_TRUE(IsMultiFormatCompatible(ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_720p_5994));  // 29.97 and 59.94
    EXPECT_FALSE(IsMultiFormatCompatible(ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_720p_6000));  // 25 and 60
    EXPECT_TRUE(IsMultiFormatCompatible(ZKR4_FORMAT_UNKNOWN, ZKR4_FORMAT_1080p_2997));     // both 29.97
}

TEST(ZKR4VideoFormatTable, TransportCompatibleTwins) {
    // The result column is what GetTransportCompatibleFormat returns: the second format when the
    // two are compatible, otherwise the first one unchanged.
    struct Case { int a; int b; bool compatible; int result; };
    // The twins are 1 with 28, 2 with 29 and 3 with 30; 2 and 29, for instance, are interlaced and
    // PSF at 1920x1080 and 29.97. Sharing raster and rate is not enough, as 18 and 23 are both
    // 1080 lines at 50 and still do not match. A format is compatible with itself, even the
    // unknown format 0.
    const Case cases[] = {
        {28, 1, true, 1}, {1, 28, true, 28}, {2, 29, true, 29}, {29, 2, true, 2}, {3, 30, true, 30},
        {1, 2, false, 1}, {1, 1, true, 1}, {0, 0, true, 0}, {18, 23, false, 18}, {1, 29, false, 1},
        {6, 11, false, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTransportCompatibleFormat(VF(c.a), VF(c.b)), c.compatible) << c.a << "," << c.b;
        EXPECT_EQ(GetTransportCompatibleFormat(VF(c.a), VF(c.b)), VF(c.result)) << c.a << "," << c.b;
    }
}

TEST(ZKR4PixelFormatTable, KindPredicates) {
    // The flags are independent of each other: format 14 has alpha without being RGB, and format 4
    // is RGB without alpha or 8-bit samples.
    struct Case { int format; bool rgb, alpha, eightBit, raw; };
    // Rows 0 to 25 run without a gap; 26, -1 and 1000 lie outside and must leave all four flags
    // false.
    const Case cases[] = {
        {0, false, false, false, false},  {1, false, false, true, false},  {2, true, true, true, false},
        {3, true, true, true, false},     {4, true, false, false, false},  {5, false, false, true, false},
        {6, true, true, true, false},     {7, true, false, false, false},  {8, false, false, false, false},
        {9, false, false, true, false},   {10, false, false, true, false}, {11, false, false, false, false},
        {12, true, false, false, false},  {13, true, false, false, false}, {14, false, true, false, false},
        {15, true, false, false, false},  {16, true, false, false, false}, {17, false, false, false, false},
        {18, false, false, false, false}, {19, false, false, false, false}, {20, true, false, false, false},
        {21, true, true, false, false},   {22, true, true, false, false},  {23, false, false, false, false},
        {24, false, false, false, true},  {25, false, false, false, true}, {26, false, false, false, false},
        {-1, false, false, false, false}, {1000, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const ZKR4FrameBufferFormat f = ZKR4FrameBufferFormat(c.format);
        EXPECT_EQ(IsRGBFormat(f), c.rgb);
        // YCbCr is the plain opposite of RGB, so the raw formats 24 and 25 count as YCbCr too.
        // Code that treats raw frames differently has to test IsRaw first.
        EXPECT_EQ(IsYCbCrFormat(f), !c.rgb);  // out-of-range values count as YCbCr
        EXPECT_EQ(IsAlphaChannelFormat(f), c.alpha);
        EXPECT_EQ(Is8BitFrameBufferFormat(f), c.eightBit);
        EXPECT_EQ(IsRaw(f), c.raw);
    }
}

} // namespace
