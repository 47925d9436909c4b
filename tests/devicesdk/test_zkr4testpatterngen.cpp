// The SDK test-pattern generator: raster choice, refusals, pattern geometry,
// SMPTE-range RGB, and frames decoded by ffmpeg to their colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "zkr4ffmpegpeer.h"
#include "zkr4testpatterngen.h"
#include "zkr4videoutilities.h"

namespace {

// Takes a plain int so that tests can loop over pattern numbers and also ask for 16, one past the
// last pattern.
VyxTestPatternSelectEx P(int v) { return VyxTestPatternSelectEx(v); }

// Unpacked samples of one v210 line of a frame.
std::vector<uint16_t> V210Line(const std::vector<uint8_t>& frame, uint32_t width, uint32_t line) {
    // The stride comes from the library, so any padding at the end of a packed row is skipped when
    // stepping to the wanted line.
    const uint32_t row = CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, width);
    // Two samples per pixel: index 2x holds chroma and 2x + 1 holds luma of pixel x. Chroma
    // alternates, Cb on even pixels and Cr on odd ones. Every index into a returned line below
    // relies on this.
    std::vector<uint16_t> s(size_t(width) * 2);
    // Widening to size_t before the multiply keeps the byte offset from wrapping in 32 bits.
    // Nothing checks the range, so the frame must already hold line + 1 full rows.
    UnPack10BitYCbCrBuffer(reinterpret_cast<const uint32_t*>(frame.data() + size_t(row) * line), s.data(), width);
    return s;
}

TEST(ZKR4TestPatternGen, RasterChoiceAndRefusals) {
    // On refused rasters column is not compared, but doubled is.
    struct Case { uint32_t w, h; bool ok; int column; bool doubled; bool sd; };
    const Case cases[] = {
        {1920, 1080, true, 0, false, false}, {2048, 1080, true, 0, false, false}, {1280, 720, true, 1, false, false},
        {720, 486, true, 2, false, true},    {720, 576, true, 3, false, true},    {2048, 1556, true, 5, false, false},
        {3840, 2160, true, 0, true, false},  {4096, 2160, true, 0, true, false},  {1920, 1035, false, 0, false, false},
        {1000, 1000, false, 0, false, false},
    };
    // Each case gets a fresh generator, so GetStandard cannot answer from the raster of an earlier
    // draw.
    for (const auto& c : cases) {
        VyxTestPatternGenEx gen;
        std::vector<uint8_t> frame;
        EXPECT_EQ(gen.DrawTestPattern(P(0), c.w, c.h, ZKR4_FBF_10BIT_YCBCR, frame), c.ok) << c.w << "x" << c.h;
        int32_t column = -1;
        // Starts as true, so the refused rows pass only if GetStandard writes false even when it
        // fails.
        bool doubled = true;
        EXPECT_EQ(gen.GetStandard(column, doubled), c.ok);
        if (c.ok) {
            EXPECT_EQ(column, c.column);
        }
        EXPECT_EQ(doubled, c.doubled);
        EXPECT_EQ(gen.IsSDStandard(), c.sd);
    }
    VyxTestPatternGenEx gen;
    // The ten 0x77 bytes act as a marker: a refusal over format or zero size must neither resize
    // the buffer nor write to it.
    std::vector<uint8_t> frame(10, 0x77);
    EXPECT_FALSE(gen.DrawTestPattern(P(0), 1920, 1080, ZKR4_FBF_8BIT_HDV, frame));
    EXPECT_EQ(frame, std::vector<uint8_t>(10, 0x77));
    EXPECT_FALSE(gen.DrawTestPattern(P(9), 0, 1080, ZKR4_FBF_ARGB, frame));
    EXPECT_FALSE(gen.DrawTestPattern(P(9), 1920, 0, ZKR4_FBF_ARGB, frame));
    EXPECT_EQ(frame.size(), 10u);
    // Pattern 16 fails later than the cases above: the buffer already has its new size of 64 * 4 *
    // 4 = 1024 bytes when the call returns false.
    EXPECT_FALSE(gen.DrawTestPattern(P(16), 64, 4, ZKR4_FBF_ARGB, frame));
    EXPECT_EQ(frame.size(), 64u * 4 * 4);  // sized before the pattern is refused
    // Pattern 9 accepts the 1000x1000 raster that pattern 0 refused above, so the raster check
    // depends on the pattern.
    EXPECT_TRUE(gen.DrawTestPattern(P(9), 1000, 1000, ZKR4_FBF_8BIT_YCBCR, frame));
    // Byte 0 is chroma at its neutral 128, and the last byte of the frame is luma at white, 235.
    EXPECT_EQ(frame[0], 128);
    EXPECT_EQ(frame[1000 * 1000 * 2 - 1], 235);
    EXPECT_STREQ(gen.PatternName(0), "100% ColorBars");
    EXPECT_STREQ(gen.PatternName(15), "Color Quadrant Border");
    EXPECT_EQ(gen.PatternName(16), nullptr);
}

TEST(ZKR4TestPatternGen, SmpteRangeWhite) {
    struct Case { bool smpte; uint8_t level; };
    for (const Case& c : {Case{true, 235}, Case{false, 255}}) {
        VyxTestPatternGenEx gen;
        // Must be set before drawing, because the range decides the bytes that DrawTestPattern
        // writes.
        gen.setUseRGBSmpteRange(c.smpte);
        std::vector<uint8_t> frame;
        ASSERT_TRUE(gen.DrawTestPattern(P(9), 1920, 1080, ZKR4_FBF_ARGB, frame));
        ASSERT_EQ(frame.size(), 1920u * 1080 * 4);
        for (size_t p : {size_t(0), size_t(1920 * 540 + 77), size_t(1920 * 1080 - 1)}) {
            EXPECT_EQ(frame[4 * p], c.level);
            EXPECT_EQ(frame[4 * p + 1], c.level);
            EXPECT_EQ(frame[4 * p + 2], c.level);
            // The fourth byte stays 0 in both ranges; white does not set alpha.
            EXPECT_EQ(frame[4 * p + 3], 0);
        }
    }
}

TEST(ZKR4TestPatternGen, QuadrantBorderLines) {
    // Line numbers grouped by what is expected on them: a red line, a blue line, or a line that
    // shows only the coloured ends.
    struct Case { uint32_t w, h; std::vector<uint32_t> red, blue, edge; };
    // At 2160 lines the border repeats for each half of 1080 lines, hence red at 0 and 1080 and
    // blue at 1079 and 2159. The 720-line raster expects no blue line, and its last line, 719, is
    // an edge line.
    const Case cases[] = {
        {1280, 720, {0}, {}, {1, 360, 719}},
        {1920, 2160, {0, 1080}, {1079, 2159}, {1, 1078, 1081, 2158}},
        {1920, 1080, {0}, {1079}, {1, 540}},
    };
    for (const auto& c : cases) {
        VyxTestPatternGenEx gen;
        std::vector<uint8_t> frame;
        ASSERT_TRUE(gen.DrawTestPattern(P(15), c.w, c.h, ZKR4_FBF_10BIT_YCBCR, frame));
        for (uint32_t l : c.red) {
            auto s = V210Line(frame, c.w, l);
            EXPECT_EQ(s[1], 249) << l;
            EXPECT_EQ(s[s.size() - 1], 249) << l;
        }
        for (uint32_t l : c.blue) EXPECT_EQ(V210Line(frame, c.w, l)[1], 127) << l;
        for (uint32_t l : c.edge) {
            auto s = V210Line(frame, c.w, l);
            EXPECT_EQ(s[1], 312) << l;                 // magenta first pixel
            // Index w + 1 is the luma of pixel w / 2: for 1280 it is sample 1281, pixel 640. Index
            // w - 1 below is the pixel just left of the middle.
            EXPECT_EQ(s[c.w + 1], 312) << l;           // first pixel of the right half
            EXPECT_EQ(s[c.w - 1], 688) << l;           // green last pair of the left half
            EXPECT_EQ(s[2 * c.w - 1], 688) << l;
            // This is the luma 100 pixels left of the middle, for 1920 sample 1721, pixel 860. The
            // divide and multiply keep the index odd, so it stays on luma.
            EXPECT_EQ(s[c.w / 2 * 2 + 1 - 200], 64) << l;  // black between
        }
    }
}

TEST(ZKR4TestPatternGen, SegmentedPatterns) {
    VyxTestPatternGenEx gen;
    std::vector<uint8_t> hd;
    ASSERT_TRUE(gen.DrawTestPattern(P(0), 1920, 1080, ZKR4_FBF_10BIT_YCBCR, hd));
    // A v210 row of 1920 pixels takes 5120 bytes, and 5120 * 1080 = 5529600.
    EXPECT_EQ(hd.size(), 5529600u);
    auto l540 = V210Line(hd, 1920, 540);
    // Stepping by whole pixel pairs keeps 2x on Cb and 2x + 2 on Cr. The range lies inside the
    // yellow bar.
    for (uint32_t x = 300; x <= 460; x += 2) {
        EXPECT_EQ(l540[2 * x], 64);
        EXPECT_EQ(l540[2 * x + 1], 877);
        EXPECT_EQ(l540[2 * x + 2], 553);
    }
    // The doubled raster repeats each stored pixel pair.
    std::vector<uint8_t> uhd;
    ASSERT_TRUE(gen.DrawTestPattern(P(0), 3840, 2160, ZKR4_FBF_10BIT_YCBCR, uhd));
    auto u = V210Line(uhd, 3840, 2159);
    for (uint32_t p = 0; p < 960; p += 37)
        for (int k = 0; k < 4; ++k) {
            // Stored pair p fills output pairs 2p and 2p + 1. For p = 37, HD samples 148 to 151
            // must appear at 296 to 299 and again at 300 to 303.
            ASSERT_EQ(u[8 * p + k], l540[4 * p + k]);
            ASSERT_EQ(u[8 * p + 4 + k], l540[4 * p + k]);
        }
    // 2048 wide: resampled, the bars still in order.
    std::vector<uint8_t> dci;
    ASSERT_TRUE(gen.DrawTestPattern(P(0), 2048, 1080, ZKR4_FBF_10BIT_YCBCR, dci));
    auto d = V210Line(dci, 2048, 10);
    // Scaled back to 1920, pixel 400 is about 375, inside the yellow span checked above. Pixel
    // 2040 falls in the black at the right end.
    EXPECT_EQ(d[2 * 400 + 1], 877);
    EXPECT_EQ(d[2 * 2040 + 1], 64);

    // Multi pattern bands come from the single patterns.
    std::vector<uint8_t> multi, single;
    ASSERT_TRUE(gen.DrawTestPattern(P(7), 1280, 720, ZKR4_FBF_10BIT_YCBCR, multi));
    struct Band { int pattern; uint32_t line; };
    for (const Band& b : {Band{0, 100}, Band{1, 200}, Band{2, 300}, Band{6, 700}}) {
        ASSERT_TRUE(gen.DrawTestPattern(P(b.pattern), 1280, 720, ZKR4_FBF_10BIT_YCBCR, single));
        auto s = V210Line(single, 1280, 0);
        auto m = V210Line(multi, 1280, b.line);
        // The pluge band is not compared as a whole line, only at its first luma and at the black
        // last pixel.
        if (b.pattern == 6) {
            EXPECT_EQ(m[1], s[1]);   // pluge starts at the flat level
            EXPECT_EQ(m[2 * 1279 + 1], 64);
        } else {
            EXPECT_EQ(m, s) << b.pattern;
        }
    }
    // Multiburst in RGB is grey: chroma forced to neutral.
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(gen.DrawTestPattern(P(3), 1920, 1080, ZKR4_FBF_ARGB, rgb));
    for (size_t p = 0; p < 1920; p += 13) {
        EXPECT_EQ(rgb[4 * p], rgb[4 * p + 1]);
        EXPECT_EQ(rgb[4 * p + 1], rgb[4 * p + 2]);
    }
    // Check field: first pixel of lines 0 and 2 is 400.
    std::vector<uint8_t> check;
    ASSERT_TRUE(gen.DrawTestPattern(P(5), 1920, 1080, ZKR4_FBF_10BIT_YCBCR, check));
    EXPECT_EQ(V210Line(check, 1920, 0)[1], 400);
    EXPECT_EQ(V210Line(check, 1920, 1)[1], 408);
    EXPECT_EQ(V210Line(check, 1920, 2)[1], 400);
    EXPECT_EQ(V210Line(check, 1920, 542)[0], 768);
    EXPECT_EQ(V210Line(check, 1920, 543)[1], 272);
}

TEST(ZKR4TestPatternGen, Ramps) {
    VyxTestPatternGenEx gen;
    std::vector<uint8_t> frame;
    ASSERT_TRUE(gen.DrawTestPattern(P(11), 1920, 4, ZKR4_FBF_10BIT_YCBCR, frame));
    auto s = V210Line(frame, 1920, 3);
    EXPECT_EQ(s[1], 64);
    // The ramp climbs one code per pixel: 64 + 876 = 940, then it restarts at 64 on pixel 877.
    EXPECT_EQ(s[2 * 876 + 1], 940);
    EXPECT_EQ(s[2 * 877 + 1], 64);
    ASSERT_TRUE(gen.DrawTestPattern(P(12), 1920, 900, ZKR4_FBF_10BIT_YCBCR, frame));
    EXPECT_EQ(V210Line(frame, 1920, 10)[1], 74);
    EXPECT_EQ(V210Line(frame, 1920, 876)[1], 64);
    ASSERT_TRUE(gen.DrawTestPattern(P(13), 1921, 1081, ZKR4_FBF_10BIT_YCBCR, frame));
    // Pixel 960 is half a pixel from the centre in each direction, so the sine is about 0.0004.
    // That adds only 0.16 to 502.5, which truncates to 502.
    EXPECT_EQ(V210Line(frame, 1921, 540)[2 * 960 + 1], 502);  // centre: sin 0
}

// Every zone-plate sample is the formula's, at even and odd sizes (the
// generator computes one quarter and mirrors it).
TEST(ZKR4TestPatternGen, ZonePlateEverySampleFollowsTheFormula) {
    struct Size { uint32_t w, h; };
    for (const Size& z : {Size{1921, 1081}, Size{1920, 1080}, Size{7, 5}, Size{2, 1}}) {
        VyxTestPatternGenEx gen;
        std::vector<uint8_t> frame;
        ASSERT_TRUE(gen.DrawTestPattern(P(13), z.w, z.h, ZKR4_FBF_10BIT_YCBCR, frame));
        // The scale depends on the width alone; the height only moves the centre.
        const double k = 1.5707963267949 / (z.w + 1.0);
        // Mismatches are counted, so a broken size reports one total instead of a failure for each
        // sample.
        int wrong = 0;
        for (uint32_t y = 0; y < z.h; ++y) {
            const std::vector<uint16_t> s = V210Line(frame, z.w, y);
            for (uint32_t x = 0; x < z.w; ++x) {
                const double dx = x - z.w / 2.0, dy = y - z.h / 2.0;
                const double v = std::sin(k * (dx * dx + dy * dy));
                // Luma swings 394.2 around 502, giving codes 108 to 896. Adding 0.5 before the
                // truncating cast rounds to nearest, as the values are positive.
                wrong += s[2 * x + 1] != uint16_t(int32_t(v * 438 * 0.9 + 502 + 0.5));
                // Cb and Cr both follow the same sine, with a swing of 403.2 around 512.
                wrong += s[2 * x] != uint16_t(int32_t(v * 448 * 0.9 + 512 + 0.5));
            }
        }
        EXPECT_EQ(wrong, 0) << z.w << "x" << z.h;
    }
}

// Patterns in the 8-bit, 10-bit and RGB layouts decoded by ffmpeg.
TEST(ZKR4TestPatternGen, FramesDecodeWithFfmpeg) {
    VyxTestPatternGenEx gen;
    std::vector<uint8_t> frame, out;
    // Colour quadrants in 8-bit ARGB memory order (B, G, R, A): the four RGB colours.
    ASSERT_TRUE(gen.DrawTestPattern(P(14), 1920, 1080, ZKR4_FBF_ARGB, frame));
    ASSERT_TRUE(zkr4test::FfmpegConvert(frame, "-f rawvideo -pix_fmt bgra -s 1920x1080", "rgb24", out));
    struct Quad { size_t x, y; int r, g, b; };
    // One point well inside each quadrant, away from the boundaries.
    for (const Quad& q : {Quad{400, 200, 235, 235, 140}, Quad{1500, 200, 187, 235, 235}, Quad{400, 900, 140, 235, 140},
                          Quad{1500, 900, 235, 140, 187}}) {
        const size_t at = 3 * (q.y * 1920 + q.x);
        // The tolerance of 3 leaves room for rounding in the colour conversion.
        EXPECT_NEAR(out[at], q.r, 3) << q.x << "," << q.y;
        EXPECT_NEAR(out[at + 1], q.g, 3) << q.x << "," << q.y;
        EXPECT_NEAR(out[at + 2], q.b, 3) << q.x << "," << q.y;
    }
    // 100% bars in UYVY and in v210: yellow, cyan and blue bars.
    struct Fmt { ZKR4FrameBufferFormat format; const char* input; const char* output; int shift; };
    // The shift does two jobs: it reduces the 10-bit expectations to 8 bits and tells the lambdas
    // below whether output samples take one byte or two.
    for (const Fmt& f : {Fmt{ZKR4_FBF_8BIT_YCBCR, "-f rawvideo -pix_fmt uyvy422 -s 1920x1080", "yuv422p", 2},
                         Fmt{ZKR4_FBF_10BIT_YCBCR, "-f v210 -s 1920x1080", "yuv422p10le", 0}}) {
        ASSERT_TRUE(gen.DrawTestPattern(P(0), 1920, 1080, f.format, frame));
        ASSERT_TRUE(zkr4test::FfmpegConvert(frame, f.input, f.output, out));
        // Planar 4:2:2 output holds the luma plane, then Cb, then Cr, so Cr starts at sample luma
        // + chroma.
        const size_t luma = 1920 * 1080, chroma = 960 * 1080;
        auto Y = [&](size_t x, size_t y) {
            return f.shift ? out[y * 1920 + x] : zkr4test::Sample16(out, y * 1920 + x);
        };
        // Two neighbouring pixels share one chroma sample, hence x / 2 and 960 samples per row.
        auto Cb = [&](size_t x, size_t y) {
            return f.shift ? out[luma + y * 960 + x / 2] : zkr4test::Sample16(out, luma + y * 960 + x / 2);
        };
        auto Cr = [&](size_t x, size_t y) {
            return f.shift ? out[luma + chroma + y * 960 + x / 2]
                           : zkr4test::Sample16(out, luma + chroma + y * 960 + x / 2);
        };
        struct Bar { size_t x; int y, cb, cr; };
        // Values are 10-bit codes. For the yellow bar in 8 bits, 877, 64 and 553 become 219, 16
        // and 138.
        for (const Bar& b : {Bar{360, 877, 64, 553}, Bar{600, 754, 615, 64}, Bar{1560, 127, 960, 471}}) {
            EXPECT_EQ(Y(b.x, 700), b.y >> f.shift) << f.output << " x " << b.x;
            EXPECT_EQ(Cb(b.x, 700), b.cb >> f.shift) << f.output << " x " << b.x;
            EXPECT_EQ(Cr(b.x, 700), b.cr >> f.shift) << f.output << " x " << b.x;
        }
    }
}

// Every pattern in every supported format at awkward sizes, exactly sized.
TEST(ZKR4TestPatternGen, AwkwardSizesStayInsideTheFrame) {
    const int formats[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 15, 16, 20};
    // Odd widths and a single pixel leave the last packed group of a row partly filled, where an
    // overrun is most likely.
    struct Size { uint32_t w, h; };
    for (int f : formats)
        for (const Size& s : {Size{1, 1}, Size{2, 3}, Size{7, 5}, Size{721, 2}})
            for (int p = 8; p <= 15; ++p) {
                // A new generator and an empty buffer each time, so the final size can only come
                // from this draw.
                VyxTestPatternGenEx gen;
                std::vector<uint8_t> frame;
                ASSERT_TRUE(gen.DrawTestPattern(P(p), s.w, s.h, ZKR4FrameBufferFormat(f), frame))
                    << "format " << f << " pattern " << p << " " << s.w << "x" << s.h;
                // The size must be exactly stride times height, with no spare bytes that could
                // hide a write past the last row.
                EXPECT_EQ(frame.size(), size_t(CalcRowBytesForFormat(ZKR4FrameBufferFormat(f), s.w)) * s.h);
            }
}

}  // namespace
