/*
 * Draws patterns with VyxTestPatternGen and checks the resulting frames down to single samples.
 * Draw() makes a frame with a fresh generator, V210Frame unpacks one 10-bit line at a time into
 * interleaved chroma and luma, and Is() compares a pixel with an expected triple. The first group
 * of tests covers refusals, the segment table, the patterns, the rasters and the formats. The
 * second group writes frames to a temporary folder, has ffmpeg or ImageMagick read them, and
 * compares what comes back; it is skipped where the tool is absent. Expected levels are 10-bit
 * codes with black at 64, white at 940 and neutral chroma at 512.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "toolpeer.h"
#include "vyxtestenv.h"
#include "vyxtestpatterngen.h"

namespace {

// Luma comes first here, while an unpacked line runs Cb, Y, Cr, Y; Pixel() does the reordering.
struct YCC {
    uint16_t y, cb, cr;
};

// A drawn 10-bit 4:2:2 frame read back line by line.
class V210Frame {
public:
    // The frame keeps a reference to the bytes, so the vector must outlive it; callers hold the
    // drawn frame in a named variable.
    V210Frame(const std::vector<uint8_t>& bytes, uint32_t width)
        : mBytes(bytes), mWidth(width), mRowBytes(Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, width)) {}

    // Returns the line as 2 * width samples, chroma at even indexes and luma at odd ones, so the
    // luma of pixel x is at 2 * x + 1.
    std::vector<uint16_t> Line(uint32_t y) const {
        // The widening cast keeps the product out of 32-bit arithmetic. A line past the end is
        // reported as a failure and replaced by zeros of the usual length, so the caller's
        // indexing stays in range.
        if ((static_cast<size_t>(y) + 1) * mRowBytes > mBytes.size()) {
            ADD_FAILURE() << "line " << y << " is outside the frame";
            return std::vector<uint16_t>(2 * mWidth);
        }
        // Copying the whole row into 32-bit words gives the unpacker aligned input, whatever the
        // alignment of the row in the byte buffer.
        std::vector<uint32_t> words(mRowBytes / 4);
        std::memcpy(words.data(), mBytes.data() + static_cast<size_t>(y) * mRowBytes, mRowBytes);
        std::vector<uint16_t> samples(2 * mWidth);
        Vyx_UnPack10BitYCbCrBuffer(words.data(), samples.data(), mWidth);
        return samples;
    }
    // Luma of pixel x and the chroma of its pair.
    static YCC Pixel(const std::vector<uint16_t>& s, uint32_t x) {
        // Clearing the low bit finds the pair's first pixel. For x = 5 the pair starts at 4: luma
        // is s[11], Cb s[8] and Cr s[10]. The last pixel needs an even line width, since Cr sits
        // with the second pixel of the pair.
        const uint32_t even = x & ~1u;
        return {s[2 * x + 1], s[2 * even], s[2 * even + 2]};
    }
    // Unpacks the full line on each call; loops over many pixels fetch Line() once and use the
    // static overload.
    YCC Pixel(uint32_t y, uint32_t x) const { return Pixel(Line(y), x); }

private:
    const std::vector<uint8_t>& mBytes;
    uint32_t mWidth;
    uint32_t mRowBytes;
};

// The check is an EXPECT because a fatal assertion cannot be used in a function that returns a
// value. After a failure the caller still receives the vector, and reading lines missing from it
// adds failures of its own.
std::vector<uint8_t> Draw(VyxTestPatternSelect pattern, uint32_t w, uint32_t h,
                          Vyx_PixelFormat format = Vyx_PixelFormat_YCbCr10) {
    VyxTestPatternGen gen;
    std::vector<uint8_t> frame;
    EXPECT_TRUE(gen.DrawTestPattern(pattern, w, h, format, frame)) << pattern << " " << w << "x" << h;
    return frame;
}

::testing::AssertionResult Is(const YCC& got, const YCC& want) {
    // Returning an AssertionResult lets EXPECT_TRUE print both triples instead of just "false".
    if (got.y == want.y && got.cb == want.cb && got.cr == want.cr) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.y << "," << got.cb << "," << got.cr << " want " << want.y
                                         << "," << want.cb << "," << want.cr;
}

// Refusals come at two stages, told apart by `sized`. A bad format or size is refused before the
// frame is touched; a bad pattern, or a raster the pattern cannot fill, is refused after the frame
// has been resized. A frame of the right size is therefore no sign that drawing succeeded.
TEST(VyxTestPatternGen, RefusedRequests) {
    const std::vector<uint8_t> before = {1, 2, 3};
    // At six bytes a pixel, 100000 x 100000 needs 60,000,000,000 bytes. A width of 0x40000000
    // needs 0x180000000 bytes a row, which is 0x80000000 once cut to 32 bits.
    struct { int pattern; uint32_t w, h; Vyx_PixelFormat f; bool sized; } cases[] = {
        {0, 1920, 1080, Vyx_PixelFormat_DvcPro8, false},
        {9, 1920, 1080, Vyx_PixelFormat_YCbCrA10, false},
        {9, 0, 1080, Vyx_PixelFormat_YCbCr10, false},
        {9, 1920, 0, Vyx_PixelFormat_YCbCr10, false},
        {9, 1920, 1080, Vyx_PixelFormat_Raw10, false},            // a row size but nothing draws it
        {9, 100000, 100000, Vyx_PixelFormat_RGB16, false},        // past 2 GiB
        {9, 0x40000000u, 1, Vyx_PixelFormat_RGB16, false},        // a row size that wraps
        {16, 1920, 1080, Vyx_PixelFormat_YCbCr10, true},
        {-1, 1920, 1080, Vyx_PixelFormat_YCbCr10, true},
        {0, 1000, 1000, Vyx_PixelFormat_YCbCr10, true},           // no stored lines for the raster
        {7, 1920, 1081, Vyx_PixelFormat_ARGB8, true},
    };
    for (const auto& c : cases) {
        VyxTestPatternGen gen;
        std::vector<uint8_t> frame = before;
        EXPECT_FALSE(gen.DrawTestPattern(static_cast<VyxTestPatternSelect>(c.pattern), c.w, c.h, c.f, frame))
            << c.pattern << " " << c.w << "x" << c.h << " format " << c.f;
        if (c.sized)
            EXPECT_EQ(frame.size(), size_t(Vyx_CalcRowBytesForFormat(c.f, c.w)) * c.h) << c.pattern;
        else
            EXPECT_EQ(frame, before) << c.pattern << " " << c.w << "x" << c.h << " format " << c.f;
    }
    // The drawing steps have no frame outside DrawTestPattern.
    VyxTestPatternGen gen;
    // This generator has drawn nothing, so each step must return false rather than write through a
    // frame it does not have.
    EXPECT_FALSE(gen.DrawSegmentedTestPattern());
    EXPECT_FALSE(gen.DrawYCbCrFrame(64, 512, 512));
    EXPECT_FALSE(gen.DrawBorderFrame());
    EXPECT_FALSE(gen.DrawLinearRampFrame());
    EXPECT_FALSE(gen.DrawSlantRampFrame());
    EXPECT_FALSE(gen.DrawZonePlateFrame());
    EXPECT_FALSE(gen.DrawQuandrantBorderFrame());
    EXPECT_FALSE(gen.DrawColorQuandrantFrame());
}

TEST(VyxTestPatternGen, SegmentTable) {
    const VyxTestPatternSegment* table = VyxTestPatternGen::ZKR4TestPatternSegments();
    const char* names[8] = {"100% ColorBars", "75% ColorBars", "Ramp",      "Multiburst",
                            "Linesweep",      "Check Field",   "Flat Field", "Multi Pattern"};
    // One raster height for each column of slots, in column order.
    const int32_t lines[6] = {1080, 720, 486, 576, 1080, 1556};
    for (int p = 0; p < 8; ++p) {
        EXPECT_STREQ(table[p].name, names[p]);
        for (int c = 0; c < VyxTestPatternStandard_Count; ++c) {
            // Slots cover the raster's lines once, in order, without gaps.
            int32_t next = 0;
            // Slots without a line are unused and skipped. lastLine is inclusive, so the next slot
            // must start at lastLine + 1, and after the last slot `next` equals the raster's line
            // count.
            for (const auto& slot : table[p].slots[c]) {
                if (!slot.line) continue;
                EXPECT_EQ(slot.firstLine, next) << p << " column " << c;
                next = slot.lastLine + 1;
            }
            EXPECT_EQ(next, lines[c]) << p << " column " << c;
            // Column 4 must match column 0 byte for byte, pointers to the stored lines included;
            // for the other columns this compares the slots with themselves.
            EXPECT_EQ(std::memcmp(table[p].slots[c == 4 ? 0 : c], table[p].slots[c], sizeof table[p].slots[c]), 0);
        }
    }
    EXPECT_EQ(table[VyxTestPatt_CheckField].slots[0][4].firstLine, 543);
    EXPECT_EQ(table[VyxTestPatt_LineSweep].slots[5][2].firstLine, 1299);
    EXPECT_EQ(table[VyxTestPatt_MultiPattern].slots[2][3].lastLine, 389);
}

// Bar plateaus of every stored colour-bar line, in order of falling luma.
TEST(VyxTestPatternGen, ColorBarPlateaus) {
    // The rows are HD 100%, HD 75%, SD 100% and SD 75%, picked by the `table` index below. Yellow
    // shows how they differ: HD luma is 64 + 876 * (1 - 0.0722) = 877, SD luma is 64 + 876 * (1 -
    // 0.114) = 840, and HD at 75% is 64 + 0.75 * 813 = 674. White stays at 940 in the 75% rows.
    const YCC bars[4][8] = {
        {{940, 512, 512}, {877, 64, 553}, {754, 615, 64}, {690, 167, 105},
         {314, 857, 919}, {250, 409, 960}, {127, 960, 471}, {64, 512, 512}},
        {{940, 512, 512}, {674, 176, 543}, {581, 589, 176}, {534, 253, 207},
         {251, 771, 817}, {204, 435, 848}, {111, 848, 481}, {64, 512, 512}},
        {{940, 512, 512}, {840, 64, 585}, {678, 663, 64}, {578, 215, 137},
         {426, 809, 887}, {326, 361, 960}, {164, 960, 439}, {64, 512, 512}},
        {{940, 512, 512}, {646, 176, 567}, {525, 625, 176}, {450, 289, 231},
         {335, 735, 793}, {260, 399, 848}, {139, 848, 457}, {64, 512, 512}},
    };
    struct { uint32_t w, h; VyxTestPatternSelect p; int table; } rasters[] = {
        {1920, 1080, VyxTestPatt_ColorBars100, 0}, {1280, 720, VyxTestPatt_ColorBars100, 0},
        {1920, 1080, VyxTestPatt_ColorBars75, 1},  {1280, 720, VyxTestPatt_ColorBars75, 1},
        {720, 486, VyxTestPatt_ColorBars100, 2},   {720, 576, VyxTestPatt_ColorBars100, 2},
        {720, 486, VyxTestPatt_ColorBars75, 3},    {720, 576, VyxTestPatt_ColorBars75, 3},
        {2048, 1556, VyxTestPatt_ColorBars100, 0},
    };
    for (const auto& r : rasters) {
        const std::vector<uint8_t> bytes = Draw(r.p, r.w, r.h);
        const V210Frame frame(bytes, r.w);
        const std::vector<uint16_t> line = frame.Line(r.h / 2);
        // Bars are 240 pixels wide at 1920 and 90 at 720. The loop skips 8 pixels at each side
        // because the transitions are shaped, so bar 0 at 1920 is checked from 8 to 231.
        const uint32_t bar = r.w / 8;
        for (int b = 0; b < 8; ++b)
            for (uint32_t x = b * bar + 8; x < (b + 1) * bar - 8; ++x)
                ASSERT_TRUE(Is(V210Frame::Pixel(line, x), bars[r.table][b])) << r.w << "x" << r.h << " bar " << b
                                                                             << " x " << x;
        // A shaped rise from black, and the same line everywhere.
        EXPECT_LT(line[1], 300);
        // Luma may hold or rise over the first 8 pixels but not dip, so an overshoot followed by a
        // fall would fail here.
        for (uint32_t x = 1; x < 8; ++x) EXPECT_GE(line[2 * x + 1], line[2 * x - 1]) << x;
        EXPECT_EQ(frame.Line(0), line);
        EXPECT_EQ(frame.Line(r.h - 1), line);
    }
    const std::vector<uint8_t> hd = Draw(VyxTestPatt_ColorBars100, 1920, 1080);
    // A 1920-pixel row takes 5120 bytes (40 groups of 48 pixels, 128 bytes each), times 1080
    // lines.
    EXPECT_EQ(hd.size(), 5529600u);
    const V210Frame frame(hd, 1920);
    for (uint32_t x = 300; x <= 460; ++x) EXPECT_TRUE(Is(frame.Pixel(540, x), {877, 64, 553})) << x;
}

TEST(VyxTestPatternGen, MultiPatternStacksTheOtherLines) {
    const std::vector<uint8_t> multi = Draw(VyxTestPatt_MultiPattern, 1280, 720);
    const V210Frame frame(multi, 1280);
    // The first three bands are 144 lines each. Testing the first, middle and last line of each
    // one catches a boundary that is off by a line.
    struct { VyxTestPatternSelect p; uint32_t first, last; } bands[] = {
        {VyxTestPatt_ColorBars100, 0, 143}, {VyxTestPatt_ColorBars75, 144, 287}, {VyxTestPatt_Ramp, 288, 431}};
    for (const auto& b : bands) {
        const std::vector<uint8_t> single = Draw(b.p, 1280, 720);
        const std::vector<uint16_t> want = V210Frame(single, 1280).Line(0);
        for (uint32_t y : {b.first, (b.first + b.last) / 2, b.last}) EXPECT_EQ(frame.Line(y), want) << y;
    }
    // The multiburst band keeps its stored chroma; pattern 3 alone forces it neutral.
    const std::vector<uint8_t> burst = Draw(VyxTestPatt_MultiBurst, 1280, 720);
    const std::vector<uint16_t> alone = V210Frame(burst, 1280).Line(0), band = frame.Line(500);
    bool chromaDiffers = false;
    // Even indexes are chroma and odd ones luma: luma must agree between the two lines, while the
    // chroma is forced to 512 just in the frame drawn alone.
    for (uint32_t i = 0; i < 2 * 1280; i += 2) {
        EXPECT_EQ(alone[i + 1], band[i + 1]) << i;
        EXPECT_EQ(alone[i], 512) << i;
        chromaDiffers |= band[i] != 512;
    }
    // Without one sample off 512 in the band, the neutral chroma checked above would prove nothing
    // about forcing.
    EXPECT_TRUE(chromaDiffers);
    // Flat field with pluge: the flat half, then 4, 64 and 124, the last pixel black.
    const std::vector<uint16_t> pluge = frame.Line(719);
    // The right half splits into three steps of about 213 pixels, starting at 640, 853 and 1066;
    // each probe lies 100 pixels inside its step.
    EXPECT_TRUE(Is(V210Frame::Pixel(pluge, 100), {502, 512, 512}));
    EXPECT_TRUE(Is(V210Frame::Pixel(pluge, 640 + 100), {4, 512, 512}));
    EXPECT_TRUE(Is(V210Frame::Pixel(pluge, 853 + 100), {64, 512, 512}));
    EXPECT_TRUE(Is(V210Frame::Pixel(pluge, 1066 + 100), {124, 512, 512}));
    EXPECT_TRUE(Is(V210Frame::Pixel(pluge, 1278), {124, 512, 512}));
    EXPECT_TRUE(Is(V210Frame::Pixel(pluge, 1279), {64, 512, 512}));
}

// 2160-line rasters repeat each stored pixel pair; 2048-wide ones resample the 1920-pixel line.
TEST(VyxTestPatternGen, WideRasters) {
    const std::vector<uint8_t> hd = Draw(VyxTestPatt_ColorBars100, 1920, 1080);
    const std::vector<uint16_t> stored = V210Frame(hd, 1920).Line(0);
    const std::vector<uint8_t> uhd = Draw(VyxTestPatt_ColorBars100, 3840, 2160);
    const V210Frame uhdFrame(uhd, 3840);
    for (uint32_t y : {0u, 1000u, 2159u}) {
        const std::vector<uint16_t> line = uhdFrame.Line(y);
        // A stored pair is four samples, Cb Y Cr Y, written twice in a row: pair 1, stored at 4 to
        // 7, appears at 8 to 11 and again at 12 to 15. Repeating single pixels instead would give
        // the luma order 0, 0, 1, 1 rather than 0, 1, 0, 1.
        for (uint32_t p = 0; p < 960; ++p)
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(line[8 * p + k], stored[4 * p + k]) << y << " pair " << p;
                ASSERT_EQ(line[8 * p + 4 + k], stored[4 * p + k]) << y << " pair " << p;
            }
    }

    const std::vector<uint8_t> dci = Draw(VyxTestPatt_ColorBars100, 2048, 1080);
    const std::vector<uint16_t> wide = V210Frame(dci, 2048).Line(540);
    const YCC bars[8] = {{940, 512, 512}, {877, 64, 553},  {754, 615, 64},  {690, 167, 105},
                         {314, 857, 919}, {250, 409, 960}, {127, 960, 471}, {64, 512, 512}};
    // Bars are 2048 / 8 = 256 pixels wide here, and the skipped margin is 10 pixels rather than 8.
    for (int b = 0; b < 8; ++b)
        for (uint32_t x = b * 256u + 10; x < (b + 1) * 256u - 10; ++x)
            ASSERT_TRUE(Is(V210Frame::Pixel(wide, x), bars[b])) << "bar " << b << " x " << x;

    // 4096 x 2160: the 2048-pixel line with its pairs doubled.
    const std::vector<uint8_t> dci4k = Draw(VyxTestPatt_ColorBars100, 4096, 2160);
    const std::vector<uint16_t> line4k = V210Frame(dci4k, 4096).Line(2000);
    // Compares the second copy of each doubled pair, which starts four samples after the first.
    for (uint32_t p = 0; p < 1024; ++p)
        for (int k = 0; k < 4; ++k) ASSERT_EQ(line4k[8 * p + 4 + k], wide[4 * p + k]) << p;
}

TEST(VyxTestPatternGen, BurstAndSweepAreLumaOnly) {
    for (VyxTestPatternSelect p : {VyxTestPatt_MultiBurst, VyxTestPatt_LineSweep}) {
        // An ARGB8 pixel has its three colour bytes first and alpha last, so equal first three
        // bytes mean grey; alpha is left out.
        const std::vector<uint8_t> argb = Draw(p, 1920, 1080, Vyx_PixelFormat_ARGB8);
        for (size_t i = 0; i < argb.size(); i += 4)
            ASSERT_TRUE(argb[i] == argb[i + 1] && argb[i + 1] == argb[i + 2]) << p << " byte " << i;
        const std::vector<uint8_t> v210 = Draw(p, 1920, 1080);
        const V210Frame frame(v210, 1920);
        const std::vector<uint16_t> line = frame.Line(p == VyxTestPatt_MultiBurst ? 0 : 500);
        uint16_t low = 1023, high = 0;
        for (uint32_t x = 0; x < 1920; ++x) {
            ASSERT_EQ(line[2 * x], 512);
            low = std::min(low, line[2 * x + 1]);
            high = std::max(high, line[2 * x + 1]);
        }
        // Near full swing is required at both ends, so a filter that flattened the packets or the
        // sweep would fail.
        EXPECT_LE(low, 70) << p;
        EXPECT_GE(high, 934) << p;
    }
    // Multiburst: white flag, black flag, then mid-grey pedestal between packets.
    const std::vector<uint8_t> burst = Draw(VyxTestPatt_MultiBurst, 1920, 1080);
    const std::vector<uint16_t> line = V210Frame(burst, 1920).Line(0);
    EXPECT_EQ(line[2 * 50 + 1], 940);
    EXPECT_EQ(line[2 * 135 + 1], 64);
    EXPECT_EQ(line[2 * 200 + 1], 502);

    // The sweep's frequency rises: count luma zero crossings about the pedestal per quarter.
    const std::vector<uint8_t> sweep = Draw(VyxTestPatt_LineSweep, 1920, 1080);
    const std::vector<uint16_t> middle = V210Frame(sweep, 1920).Line(500);
    int crossings[4] = {};
    // A crossing is counted when two neighbouring pixels lie on different sides of 502. A stretch
    // resting exactly on 502 counts as the upper side and adds none. x / 480 picks the quarter of
    // the line.
    for (uint32_t x = 1; x < 1920; ++x)
        if ((middle[2 * x + 1] >= 502) != (middle[2 * x - 1] >= 502)) ++crossings[x / 480];
    for (int q = 1; q < 4; ++q) EXPECT_GT(crossings[q], crossings[q - 1]) << q;
    // The marker lines are a grey field with six single cycles.
    const std::vector<uint16_t> markers = V210Frame(sweep, 1920).Line(0);
    int swings = 0;
    // Counts upward passes through 900, so a peak several pixels wide still counts once.
    for (uint32_t x = 1; x < 1920; ++x) swings += markers[2 * x + 1] > 900 && markers[2 * x - 1] <= 900;
    EXPECT_EQ(swings, 6);
}

TEST(VyxTestPatternGen, RampsAndFlatFields) {
    const std::vector<uint8_t> ramp = Draw(VyxTestPatt_Ramp, 1920, 1080);
    const std::vector<uint16_t> line = V210Frame(ramp, 1920).Line(7);
    // Luma holds at 64 up to about pixel 84, then climbs 876 codes over 1750 pixels, half a code
    // per pixel, to 940 at pixel 1834. The midpoint, pixel 959, is therefore close to (64 + 940) /
    // 2 = 502.
    EXPECT_EQ(line[2 * 40 + 1], 64);
    EXPECT_NEAR(line[2 * 84 + 1], 64, 1);
    EXPECT_NEAR(line[2 * 1834 + 1], 940, 1);
    EXPECT_NEAR(line[2 * 959 + 1], 502, 2);
    // Runs to the last pixel, so the line must also not drop back after the ramp has reached
    // white.
    for (uint32_t x = 85; x < 1920; ++x) ASSERT_GE(line[2 * x + 1], line[2 * x - 1]) << x;
    // Index 2 * 1000 is the Cb of pixel 1000: this ramp carries chroma too, about ten codes above
    // luma at that point.
    EXPECT_NEAR(line[2 * 1000], line[2 * 1000 + 1] + 10, 1);
    const std::vector<uint8_t> sdRamp = Draw(VyxTestPatt_Ramp, 720, 486);
    const std::vector<uint16_t> sd = V210Frame(sdRamp, 720).Line(0);
    uint16_t low = 1023, high = 0;
    // The SD ramp goes beyond the 64 to 940 range at both ends, hence the limits of 24 and 980
    // below.
    for (uint32_t x = 100; x < 700; ++x) {
        low = std::min(low, sd[2 * x + 1]);
        high = std::max(high, sd[2 * x + 1]);
    }
    EXPECT_LE(low, 24);
    EXPECT_GE(high, 980);

    // The 486-line raster has its own grey level, one the other two do not share.
    struct { uint32_t w, h; uint16_t y; } flats[] = {{720, 486, 511}, {720, 576, 502}, {1280, 720, 502}};
    for (const auto& f : flats) {
        const std::vector<uint8_t> flat = Draw(VyxTestPatt_FlatField, f.w, f.h);
        const V210Frame frame(flat, f.w);
        for (uint32_t x : {0u, f.w / 2, f.w - 1}) EXPECT_TRUE(Is(frame.Pixel(f.h - 1, x), {f.y, 512, 512})) << f.h;
    }
}

TEST(VyxTestPatternGen, CheckField) {
    const std::vector<uint8_t> hd = Draw(VyxTestPatt_CheckField, 1920, 1080);
    const V210Frame frame(hd, 1920);
    const YCC upper = {408, 768, 768}, lower = {272, 512, 512};
    struct { uint32_t line; uint16_t firstLuma; YCC rest; } hdLines[] = {
        {0, 400, upper}, {1, 408, upper}, {2, 400, upper}, {3, 408, upper}, {542, 408, upper}, {543, 272, lower},
        {1079, 272, lower}};
    for (const auto& l : hdLines) {
        EXPECT_EQ(frame.Pixel(l.line, 0).y, l.firstLuma) << l.line;
        // Pixel 1 shares its chroma with pixel 0, so this also covers the chroma of the pixel
        // whose luma differs.
        EXPECT_TRUE(Is(frame.Pixel(l.line, 1), l.rest)) << l.line;
        EXPECT_TRUE(Is(frame.Pixel(l.line, 1919), l.rest)) << l.line;
    }
    const std::vector<uint8_t> hd720 = Draw(VyxTestPatt_CheckField, 1280, 720);
    const V210Frame frame720(hd720, 1280);
    EXPECT_EQ(frame720.Pixel(0, 0).y, 400);
    EXPECT_EQ(frame720.Pixel(1, 0).y, 400);
    EXPECT_EQ(frame720.Pixel(2, 0).y, 408);
    EXPECT_TRUE(Is(frame720.Pixel(361, 5), lower));
}

TEST(VyxTestPatternGen, FlatFramesAndRamps) {
    // White in 8-bit 4:2:2 at a raster without stored lines.
    const std::vector<uint8_t> white = Draw(VyxTestPatt_White, 1000, 1000, Vyx_PixelFormat_YCbCr8);
    // 1000 x 1000 pixels at two bytes each. Chroma comes first in each byte pair, hence 128 before
    // 235. The flat frame needs no stored line, so this raster is accepted here though the bars
    // refuse it.
    ASSERT_EQ(white.size(), 2000000u);
    for (size_t i = 0; i < white.size(); i += 2) ASSERT_TRUE(white[i] == 128 && white[i + 1] == 235) << i;
    const std::vector<uint8_t> black = Draw(VyxTestPatt_Black, 6, 2);
    EXPECT_TRUE(Is(V210Frame(black, 6).Pixel(1, 5), {64, 512, 512}));

    const std::vector<uint8_t> linear = Draw(VyxTestPatt_LinearRamp, 1920, 4);
    const std::vector<uint16_t> line = V210Frame(linear, 1920).Line(3);
    // The value is 64 + x % 877, which covers 64 to 940 inclusive: x = 1753 leaves 876 and gives
    // 940, and x = 1754 starts again at 64.
    struct { uint32_t x; uint16_t v; } points[] = {{0, 64}, {1, 65}, {876, 940}, {877, 64}, {1753, 940}, {1754, 64}};
    for (const auto& p : points) {
        EXPECT_EQ(line[2 * p.x + 1], p.v) << p.x;
        // Each chroma sample follows its own position rather than its pair's: at x = 1 the sample
        // is the pair's Cr and holds 65, not the 64 of pixel 0.
        EXPECT_EQ(line[2 * p.x], p.v) << p.x;
    }

    const std::vector<uint8_t> slant = Draw(VyxTestPatt_SlantRamp, 1920, 1080);
    const V210Frame frame(slant, 1920);
    struct { uint32_t y; uint16_t first; } starts[] = {{0, 64}, {1, 65}, {875, 939}, {876, 64}, {1079, 64 + 203}};
    for (const auto& s : starts) EXPECT_EQ(frame.Pixel(s.y, 0).y, s.first) << s.y;
}

TEST(VyxTestPatternGen, BorderZonePlateAndQuadrants) {
    const std::vector<uint8_t> border = Draw(VyxTestPatt_Border, 1920, 1080);
    const V210Frame b(border, 1920);
    for (uint32_t y : {0u, 1079u})
        for (uint32_t x : {0u, 1u, 960u, 1919u}) EXPECT_TRUE(Is(b.Pixel(y, x), {940, 512, 512})) << y << "," << x;
    // The border is one pixel thick: column 0 is white, while column 1 and column 1918 are already
    // black.
    EXPECT_EQ(b.Pixel(1, 0).y, 940);
    EXPECT_EQ(b.Pixel(1, 1).y, 64);
    EXPECT_EQ(b.Pixel(540, 1918).y, 64);
    EXPECT_EQ(b.Pixel(1078, 1919).y, 940);

    // Zone plate: mid-grey at the centre, mirror-symmetric about it, within the amplitude.
    const std::vector<uint8_t> zone = Draw(VyxTestPatt_ZonePlate, 1920, 1080);
    const V210Frame z(zone, 1920);
    EXPECT_EQ(z.Line(540)[2 * 960 + 1], 502);
    EXPECT_EQ(z.Line(540)[2 * 960], 512);
    for (uint32_t y : {1u, 200u, 539u}) {
        const std::vector<uint16_t> l = z.Line(y), mirrored = z.Line(1080 - y);
        for (uint32_t a = 1; a < 960; a += 37) {
            EXPECT_EQ(l[2 * (960 - a) + 1], l[2 * (960 + a) + 1]) << y << " " << a;
            EXPECT_EQ(l[2 * (960 + a) + 1], mirrored[2 * (960 + a) + 1]) << y << " " << a;
        }
        for (uint32_t x = 0; x < 1920; ++x) {
            // The swing is 395 codes around 502, so luma stays within 107 to 897.
            ASSERT_GE(l[2 * x + 1], 502 - 395);
            ASSERT_LE(l[2 * x + 1], 502 + 395);
        }
    }

    // Colour quadrants; an odd height leaves the last line as it was.
    VyxTestPatternGen gen;
    const size_t rowBytes = Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, 1920);
    // The buffer already has the size the draw needs and is filled with a marker byte, so lines
    // the pattern does not write can be recognised afterwards.
    std::vector<uint8_t> quad(rowBytes * 1081, 0xAB);
    ASSERT_TRUE(gen.DrawTestPattern(VyxTestPatt_ColorQuadrant, 1920, 1081, Vyx_PixelFormat_YCbCr10, quad));
    const V210Frame q(quad, 1920);
    EXPECT_TRUE(Is(q.Pixel(0, 10), {844, 350, 528}));
    EXPECT_TRUE(Is(q.Pixel(539, 1910), {833, 532, 431}));
    EXPECT_TRUE(Is(q.Pixel(540, 0), {775, 387, 365}));
    EXPECT_TRUE(Is(q.Pixel(1079, 1919), {623, 556, 667}));
    // Checks the complete last row, padding included.
    EXPECT_TRUE(std::all_of(quad.end() - rowBytes, quad.end(), [](uint8_t v) { return v == 0xAB; }));

    const std::vector<uint8_t> qb = Draw(VyxTestPatt_ColorQuadrantBorder, 1920, 1080);
    const V210Frame e(qb, 1920);
    const YCC red = {249, 412, 948}, blue = {127, 948, 472}, magenta = {312, 849, 908}, green = {688, 175, 117};
    EXPECT_TRUE(Is(e.Pixel(0, 700), red));
    EXPECT_TRUE(Is(e.Pixel(1079, 5), red));
    EXPECT_TRUE(Is(e.Pixel(540, 1500), blue));
    for (uint32_t y : {1u, 539u, 541u, 1078u}) {
        EXPECT_TRUE(Is(e.Pixel(y, 0), magenta)) << y;
        EXPECT_TRUE(Is(e.Pixel(y, 960), magenta)) << y;
        EXPECT_TRUE(Is(e.Pixel(y, 958), green)) << y;
        EXPECT_TRUE(Is(e.Pixel(y, 959), green)) << y;
        EXPECT_TRUE(Is(e.Pixel(y, 1919), green)) << y;
        EXPECT_TRUE(Is(e.Pixel(y, 500), {64, 512, 512})) << y;
    }
}

TEST(VyxTestPatternGen, BayerPhaseIsKept) {
    // 12-bit DPX mosaic: one 16-bit component per pixel at a pitch of 2 × width bytes.
    const uint32_t w = 1920, h = 1080;
    // memcpy reads the 16-bit component without relying on the alignment of the byte buffer.
    auto component = [&](const std::vector<uint8_t>& f, uint32_t y, uint32_t x) {
        uint16_t v;
        std::memcpy(&v, f.data() + size_t(y) * 2 * w + 2 * x, 2);
        return v;
    };
    VyxTestPatternGen gen;
    std::vector<uint8_t> rggb, bggr, again;
    ASSERT_TRUE(gen.DrawTestPattern(VyxTestPatt_ColorQuadrant, w, h, Vyx_PixelFormat_BayerDPXLJ12,
                                    Vyx_BayerColorPhase_RedGreen, rggb));
    ASSERT_TRUE(gen.DrawTestPattern(VyxTestPatt_ColorQuadrant, w, h, Vyx_PixelFormat_BayerDPXLJ12,
                                    Vyx_BayerColorPhase_BlueGreen, bggr));
    // No phase is passed, so the generator uses the one from its previous call, BlueGreen. The
    // calls must stay on one generator and in this order for that to be tested.
    ASSERT_TRUE(gen.DrawTestPattern(VyxTestPatt_ColorQuadrant, w, h, Vyx_PixelFormat_BayerDPXLJ12, again));
    EXPECT_EQ(again, bggr);
    // The frame is sized at six bytes a pixel, though the mosaic read by component() takes two, so
    // its components lie in the first third.
    EXPECT_EQ(rggb.size(), size_t(w) * 6 * h);
    // Upper left quadrant (235, 235, 140): red and green high, blue low.
    const uint16_t red = component(rggb, 10, 10), blue = component(rggb, 11, 11);
    // 235 and 140 scale to 235 * 257 = 60395 and 140 * 257 = 35980 in 16 bits, so the two limits
    // separate them with room for the colour conversion.
    EXPECT_GT(red, 50000);
    EXPECT_LT(blue, 40000);
    // Red sits on even lines and columns in the RedGreen phase and on odd ones in the BlueGreen
    // phase, so the two frames swap these positions.
    EXPECT_EQ(component(bggr, 11, 11), red);
    EXPECT_EQ(component(bggr, 10, 10), blue);
    EXPECT_EQ(component(rggb, 10, 11), component(bggr, 10, 11));  // green in both
}

// Every pattern in every drawable format, on a raster with stored lines and
// on small odd ones: no access outside the frame or the scratch lines.
TEST(VyxTestPatternGen, EveryFormatAndPattern) {
    struct { uint32_t w, h; } rasters[] = {{720, 486}, {7, 5}, {1, 1}, {1281, 3}};
    for (const auto& r : rasters)
        for (int f = 0; f < Vyx_PixelFormat_NumFormats; ++f)
            for (int p = 0; p < 16; ++p) {
                // A new generator and an empty frame for each combination, so no phase or buffer
                // size carries over.
                VyxTestPatternGen gen;
                std::vector<uint8_t> frame;
                const auto format = static_cast<Vyx_PixelFormat>(f);
                const bool drawn = gen.DrawTestPattern(static_cast<VyxTestPatternSelect>(p), r.w, r.h, format, frame);
                // A format can be drawn when it has a row size for this width, except the two raw
                // 10-bit ones, which have a row size but no drawing code.
                const bool drawable = Vyx_CalcRowBytesForFormat(format, r.w) != 0 && f != Vyx_PixelFormat_Raw10 &&
                                      f != Vyx_PixelFormat_Raw10HS;
                const bool segmented = p <= VyxTestPatt_MultiPattern;
                // Patterns up to MultiPattern are built from stored lines, so of these rasters
                // just 720 x 486 accepts them; the later ones are computed and fit any size here.
                EXPECT_EQ(drawn, drawable && (!segmented || r.w == 720)) << r.w << "x" << r.h << " " << f << " " << p;
                if (drawable) {
                    // Holds for refused patterns too: the frame is sized before the pattern is
                    // looked at.
                    EXPECT_EQ(frame.size(), size_t(Vyx_CalcRowBytesForFormat(format, r.w)) * r.h);
                }
            }
    // The padding of 10-bit 4:2:2 rows is zero.
    const std::vector<uint8_t> bars = Draw(VyxTestPatt_ColorBars100, 1280, 720);
    // 2560 samples at three to a word round up to 854 words, so the samples end at byte 3416 and
    // the rest of the row is padding.
    const size_t rowBytes = Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, 1280), used = (2 * 1280 + 2) / 3 * 4;
    for (size_t y = 0; y < 720; y += 71)
        for (size_t i = used; i < rowBytes; ++i) ASSERT_EQ(bars[y * rowBytes + i], 0) << y << " " << i;
}

// --- outside tools read our frames ---

struct Rgb {
    int r, g, b;
};

// The 8-bit colour a 10-bit YCbCr plateau has under the HD matrix.
Rgb ExpectedRgb(const YCC& c) {
    // The pixel struct runs Cb, Y, Cr after its first field, unlike YCC, so the members are placed
    // one by one.
    const Vyx_YCbCr10BitAlphaPixel in = {940, c.cb, c.y, c.cr};
    Vyx_RGBAlphaPixel out;
    // The expected colour comes from the library's own conversion, so the tool tests check byte
    // layout and channel order, not the matrix itself.
    Vyx_HDConvert10BitYCbCrtoRGB(&in, &out);
    return {out.Red, out.Green, out.Blue};
}

const YCC kHDBars[8] = {{940, 512, 512}, {877, 64, 553},  {754, 615, 64},  {690, 167, 105},
                        {314, 857, 919}, {250, 409, 960}, {127, 960, 471}, {64, 512, 512}};

// FFmpeg decodes our 4:2:2 frames to the samples we drew.
TEST(VyxTestPatternGenTools, FfmpegReadsYCbCrFrames) {
    // The skip comes before the temporary folder is made, so a machine without the tool leaves
    // nothing behind.
    if (!vyxtest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string dir = vyxtest::MakeTempFolder("patterns");
    const uint32_t w = 1920, h = 1080;
    const std::vector<uint8_t> v210 = Draw(VyxTestPatt_MultiPattern, w, h);
    // The 10-bit frame is the reference for all three formats; the 8-bit ones are compared with
    // its top eight bits.
    const V210Frame frame(v210, w);
    struct { Vyx_PixelFormat format; const char* demux; } cases[] = {
        {Vyx_PixelFormat_YCbCr10, "-f v210"},
        {Vyx_PixelFormat_YCbCr8, "-f rawvideo -pix_fmt uyvy422"},
        {Vyx_PixelFormat_YUY28, "-f rawvideo -pix_fmt yuyv422"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> drawn = c.format == Vyx_PixelFormat_YCbCr10 ? v210 : Draw(VyxTestPatt_MultiPattern, w, h, c.format);
        ASSERT_TRUE(vyxtest::WriteFile(dir + "/in.raw", drawn.data(), drawn.size()));
        const std::string log = vyxtest::RunTool("ffmpeg -v error -y " + std::string(c.demux) + " -s 1920x1080 -i " +
                                                 dir + "/in.raw -frames:v 1 -f rawvideo -pix_fmt yuv422p10le " + dir +
                                                 "/out.yuv");
        // Searching backwards from position 0 can match just at the start, so this tests for a log
        // that begins with "FAILED".
        ASSERT_EQ(log.rfind("FAILED", 0), std::string::npos) << log;
        const std::vector<uint8_t> planes = vyxtest::ReadFile(dir + "/out.yuv");
        // A full luma plane and two half-width chroma planes make 2 * w * h samples of two bytes
        // each.
        ASSERT_EQ(planes.size(), size_t(w) * h * 4);
        // Luma 877 is 219 in eight bits and comes back as 876; shifted right by two, both give
        // 219.
        const int shift = c.format == Vyx_PixelFormat_YCbCr10 ? 0 : 2;  // 8-bit codes come back as code << 2
        // Offset and index count samples, not bytes.
        auto plane = [&](size_t offset, size_t index) {
            uint16_t v;
            std::memcpy(&v, planes.data() + 2 * (offset + index), 2);
            return v;
        };
        for (uint32_t y = 0; y < h; y += 37) {
            const std::vector<uint16_t> s = frame.Line(y);
            for (uint32_t x = 0; x < w; ++x) {
                ASSERT_EQ(plane(0, size_t(y) * w + x) >> shift, s[2 * x + 1] >> shift) << c.demux << " " << y << "," << x;
                if (x % 2 == 0) {
                    // Cb starts after the w * h luma samples and Cr another w * h / 2 later.
                    // Chroma rows are w / 2 samples long, so even pixel x maps to x / 2.
                    ASSERT_EQ(plane(size_t(w) * h, size_t(y) * w / 2 + x / 2) >> shift, s[2 * x] >> shift) << y;
                    ASSERT_EQ(plane(size_t(w) * h * 3 / 2, size_t(y) * w / 2 + x / 2) >> shift, s[2 * x + 2] >> shift)
                        << y;
                }
            }
        }
    }
    vyxtest::RemoveTree(dir);
}

// FFmpeg reads our RGB and mosaic layouts as its own pixel formats and finds
// the bar colours (or the quadrant colours through its demosaicing).
TEST(VyxTestPatternGenTools, FfmpegReadsRgbAndBayerFrames) {
    if (!vyxtest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string dir = vyxtest::MakeTempFolder("patterns");
    const uint32_t w = 1920, h = 1080;
    // The ffmpeg names give the order in memory, so ARGB8 is read as "bgra" and RGBA8 as "argb".
    // The phase matters just to the four mosaic rows, which differ in nothing else but the
    // matching Bayer name.
    struct { Vyx_PixelFormat format; const char* pixFmt; Vyx_BayerColorPhase phase; } cases[] = {
        {Vyx_PixelFormat_ARGB8, "bgra", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_RGBA8, "argb", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_ABGR8, "rgba", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_RGB8Packed, "rgb24", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_BGR8Packed, "bgr24", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_RGB10, "x2bgr10le", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_RGB16, "rgb48le", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_BayerDPXLJ12, "bayer_rggb16le", Vyx_BayerColorPhase_RedGreen},
        {Vyx_PixelFormat_BayerDPXLJ12, "bayer_grbg16le", Vyx_BayerColorPhase_GreenRed},
        {Vyx_PixelFormat_BayerDPXLJ12, "bayer_bggr16le", Vyx_BayerColorPhase_BlueGreen},
        {Vyx_PixelFormat_BayerDPXLJ12, "bayer_gbrg16le", Vyx_BayerColorPhase_GreenBlue},
    };
    for (const auto& c : cases) {
        const bool bayer = c.format == Vyx_PixelFormat_BayerDPXLJ12;
        VyxTestPatternGen gen;
        std::vector<uint8_t> drawn;
        // The mosaic is checked with quadrants, flat areas of 960 x 540 whose centres lie far from
        // any edge the demosaicing could blend.
        ASSERT_TRUE(gen.DrawTestPattern(bayer ? VyxTestPatt_ColorQuadrant : VyxTestPatt_ColorBars100, w, h, c.format,
                                        c.phase, drawn));
        ASSERT_TRUE(vyxtest::WriteFile(dir + "/in.raw", drawn.data(), drawn.size()));
        // 8-bit layouts come out as 8-bit RGB (a plain reordering), deeper ones as 16-bit RGB.
        const bool deep = bayer || c.format == Vyx_PixelFormat_RGB10 || c.format == Vyx_PixelFormat_RGB16;
        const std::string log = vyxtest::RunTool("ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(c.pixFmt) +
                                                 " -s 1920x1080 -i " + dir + "/in.raw -frames:v 1 -f rawvideo -pix_fmt " +
                                                 (deep ? "rgb48le " : "rgb24 ") + dir + "/out.rgb");
        ASSERT_EQ(log.rfind("FAILED", 0), std::string::npos) << log;
        const std::vector<uint8_t> rgb = vyxtest::ReadFile(dir + "/out.rgb");
        ASSERT_EQ(rgb.size(), size_t(w) * h * (deep ? 6 : 3)) << c.pixFmt;
        auto at = [&](uint32_t y, uint32_t x) {
            const size_t pixel = size_t(y) * w + x;
            if (!deep) return Rgb{rgb[3 * pixel], rgb[3 * pixel + 1], rgb[3 * pixel + 2]};
            uint16_t v[3];
            std::memcpy(v, rgb.data() + pixel * 6, 6);
            // 65535 / 255 = 257, and adding 128 rounds to the nearest: 60395 gives 60523 / 257 =
            // 235.
            return Rgb{(v[0] + 128) / 257, (v[1] + 128) / 257, (v[2] + 128) / 257};
        };
        struct { uint32_t x, y; Rgb want; } probes[8];
        int count = 0;
        if (bayer) {
            const Rgb quads[4] = {{235, 235, 140}, {187, 235, 235}, {140, 235, 140}, {235, 140, 187}};
            // Odd k is the right half and k below 2 the upper half, so the colours run upper left,
            // upper right, lower left, lower right. Just four of the eight probes are filled,
            // which is why count bounds the loop below.
            for (int k = 0; k < 4; ++k) probes[count++] = {k % 2 ? 1440u : 480u, k < 2 ? 270u : 810u, quads[k]};
        } else {
            // The probe sits in the middle of each 240-pixel bar, clear of the shaped edges.
            for (int b = 0; b < 8; ++b) probes[count++] = {uint32_t(b * 240 + 120), 540, ExpectedRgb(kHDBars[b])};
        }
        for (int k = 0; k < count; ++k) {
            const Rgb got = at(probes[k].y, probes[k].x), want = probes[k].want;
            // 10-bit layouts carry the 10-bit matrix's result, the mosaic the demosaicing's too.
            const int tolerance = bayer ? 3 : (deep ? 1 : 0);
            EXPECT_NEAR(got.r, want.r, tolerance) << c.pixFmt << " probe " << k;
            EXPECT_NEAR(got.g, want.g, tolerance) << c.pixFmt << " probe " << k;
            EXPECT_NEAR(got.b, want.b, tolerance) << c.pixFmt << " probe " << k;
        }
    }
    vyxtest::RemoveTree(dir);
}

// ImageMagick opens an 8-bit RGB frame of colour bars; the bars keep their
// order of falling luma.
TEST(VyxTestPatternGenTools, ImageMagickReadsRgbFrames) {
    if (!vyxtest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string dir = vyxtest::MakeTempFolder("patterns");
    const std::vector<uint8_t> rgb = Draw(VyxTestPatt_ColorBars75, 1280, 720, Vyx_PixelFormat_RGB8Packed);
    ASSERT_TRUE(vyxtest::WriteFile(dir + "/bars.rgb", rgb.data(), rgb.size()));
    // Raw RGB has no header, so the size and depth must be given before the input name.
    std::string log = vyxtest::RunTool("convert -size 1280x720 -depth 8 rgb:" + dir + "/bars.rgb " + dir + "/bars.png");
    ASSERT_EQ(log.rfind("FAILED", 0), std::string::npos) << log;
    // Starts above any possible luma so that the first bar passes.
    double lastLuma = 1e9;
    for (int b = 0; b < 8; ++b) {
        const std::string probe = vyxtest::RunTool("convert " + dir + "/bars.png -crop 1x1+" + std::to_string(b * 160 + 80) +
                                                   "+360 -depth 8 txt:-");
        // If the output has no newline, the inner search gives npos, the outer search then finds
        // nothing, and the assertion below reports the text.
        const size_t hash = probe.find('#', probe.find('\n'));  // past the "# ImageMagick" header
        ASSERT_NE(hash, std::string::npos) << probe;
        // Takes the six digits after the hash as RRGGBB, which the shifts below split into
        // channels.
        const unsigned long hex = std::stoul(probe.substr(hash + 1, 6), nullptr, 16);
        const int r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, bl = hex & 0xFF;
        const size_t at = (size_t(360) * 1280 + b * 160 + 80) * 3;
        // PNG is lossless, so the values must match the drawn bytes exactly.
        EXPECT_EQ(r, rgb[at]) << b;
        EXPECT_EQ(g, rgb[at + 1]) << b;
        EXPECT_EQ(bl, rgb[at + 2]) << b;
        // These are the HD luma weights, applied to the 8-bit colours.
        const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
        EXPECT_LT(luma, lastLuma) << "bar " << b;
        lastLuma = luma;
    }
    // 75% bars: yellow is red and green at three quarters, no blue.
    const size_t yellow = (size_t(360) * 1280 + 240) * 3;
    // Three quarters of 255 is 191.25; the tolerance of 2 allows for rounding on the way through
    // YCbCr.
    EXPECT_NEAR(rgb[yellow], 191, 2);
    EXPECT_NEAR(rgb[yellow + 1], 191, 2);
    EXPECT_NEAR(rgb[yellow + 2], 0, 2);
    vyxtest::RemoveTree(dir);
}

}  // namespace
