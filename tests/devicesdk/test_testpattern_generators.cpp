// The numbered patterns drawn into frame memory of the simulated driver,
// read back by DMA and decoded by ffmpeg: bars at their centres, ramps,
// check field, border, sweep, zone plate; names, masks, VANC, client buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testpatternsupport.h"
#include "zkr4ffmpegpeer.h"
#include "zkr4utils.h"
#include "zkr4utils_lines.h"

namespace {

// The static keeps the exit code of the first run, so the shell is started once per process
// however many tests ask. A zero code means the program was found and ran.
bool HaveFfmpeg() {
    static const int rc = std::system("ffmpeg -version >/dev/null 2>&1");
    return rc == 0;
}

// One colour as 10-bit video levels: luma runs from 64 (black) to 940 (white), and chroma is
// neutral at 512.
struct YCC {
    int y, cb, cr;
};
// Entries follow the bars from left to right, white, yellow, cyan, green, magenta, red, blue,
// black, so the table index is the bar number in the tests below.
const YCC kBars100HD[8] = {{940, 512, 512}, {877, 64, 553},  {754, 615, 64}, {690, 167, 105},
                           {314, 857, 919}, {250, 409, 960}, {127, 960, 471}, {64, 512, 512}};
const YCC kBars75HD[8] = {{940, 512, 512}, {674, 176, 543}, {581, 589, 176}, {534, 253, 207},
                          {251, 771, 817}, {204, 435, 848}, {111, 848, 481}, {64, 512, 512}};
// The SD table differs from the HD one in every coloured bar because the luma weights differ; only
// white and black are the same in both.
const YCC kBars100SD[8] = {{940, 512, 512}, {840, 64, 585},  {678, 663, 64}, {578, 215, 137},
                           {426, 809, 887}, {326, 361, 960}, {164, 960, 439}, {64, 512, 512}};

// A decoded 4:2:2 10-bit picture (planar, as ffmpeg's yuv422p10le).
struct Picture422 {
    // Zero until a decode succeeds. The accessors do no bounds check, so callers assert the width
    // before they read any sample.
    uint32_t width = 0, height = 0;
    // Holds the whole Y plane, then Cb, then Cr, as two-byte samples. The accessors compute sample
    // indexes, not byte offsets.
    std::vector<uint8_t> planes;
    int Y(uint32_t x, uint32_t line) const { return zkr4test::Sample16(planes, size_t(line) * width + x); }
    // The Cb plane starts after width * height luma samples and has width / 2 samples a line.
    // Halving x gives both pixels of a pair the same sample, so x = 120 and x = 121 read the same
    // value.
    int Cb(uint32_t x, uint32_t line) const {
        return zkr4test::Sample16(planes, size_t(width) * height + size_t(line) * (width / 2) + x / 2);
    }
    // Cr follows a Cb plane of half the luma size, hence the factor 3 / 2: at 1920x1080 Cb starts
    // at sample 2073600 and Cr at 3110400.
    int Cr(uint32_t x, uint32_t line) const {
        return zkr4test::Sample16(planes, size_t(width) * height * 3 / 2 + size_t(line) * (width / 2) + x / 2);
    }
};

// Adds the decoding helpers to the shared card fixture. Each helper draws a pattern, reads back
// whichever frame is then shown and converts it, so the tests compare plain samples instead of
// packed words.
class Patterns : public tpsupport::PatternFixture {
protected:
    void SetUp() override {
        tpsupport::PatternFixture::SetUp();
        // The skip raised here in SetUp keeps the test body from running, so a machine without the
        // decoder reports skipped tests, not failed ones.
        if (!HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed";
    }
    // Downloads the pattern in 10-bit YCbCr and decodes the shown frame
    // with ffmpeg's v210 decoder.
    Picture422 DownloadV210(uint16_t pattern, uint32_t width, uint32_t lines) {
        // Returned with width 0 when the decode fails. That is why the tests that index the
        // picture first assert its width: the planes cannot be relied on then.
        Picture422 p;
        card.SetTestPatternFrameBufferFormat(ZKR4_FBF_10BIT_YCBCR);
        EXPECT_TRUE(card.DownloadTestPattern(pattern));
        // A v210 line is padded to whole groups of 48 pixels, 128 bytes each. 1920 pixels give 40
        // groups or 5120 bytes; 1280 pixels round up to 27 groups or 3456 bytes. ffmpeg assumes
        // the same pitch, so a different value would shear the picture.
        const uint32_t rowBytes = (width + 47) / 48 * 128;
        std::vector<uint8_t> raw = ReadFrameBytes(ShownFrame(), rowBytes * lines);
        const std::string options = "-f v210 -s " + std::to_string(width) + "x" + std::to_string(lines);
        if (!zkr4test::FfmpegConvert(raw, options, "yuv422p10le", p.planes)) {
            ADD_FAILURE() << "ffmpeg did not decode the frame";
            return p;
        }
        p.width = width;
        p.height = lines;
        // Two samples a pixel (one luma, half a Cb, half a Cr) at two bytes each make four bytes a
        // pixel.
        EXPECT_EQ(p.planes.size(), size_t(width) * lines * 4);
        return p;
    }
    // Downloads in a packed format and decodes it with ffmpeg into rgb24 or
    // the given 16-bit format.
    std::vector<uint8_t> DownloadRaw(uint16_t pattern, ZKR4FrameBufferFormat format, const char* pixFmt,
                                     uint32_t width, uint32_t lines, uint32_t bytesPerPixel, const char* outFmt) {
        card.SetTestPatternFrameBufferFormat(format);
        EXPECT_TRUE(card.DownloadTestPattern(pattern));
        // These packed formats are read without line padding, so the pitch is just width *
        // bytesPerPixel. A format with padded lines could not be passed through here.
        std::vector<uint8_t> raw = ReadFrameBytes(ShownFrame(), width * bytesPerPixel * lines);
        std::vector<uint8_t> out;
        const std::string options = std::string("-f rawvideo -pix_fmt ") + pixFmt + " -s " + std::to_string(width) +
                                    "x" + std::to_string(lines);
        // A failed conversion is recorded but does not stop the test, so callers check the size of
        // the returned vector before indexing it.
        EXPECT_TRUE(zkr4test::FfmpegConvert(raw, options, outFmt, out)) << pixFmt;
        return out;
    }
};

TEST_F(Patterns, BarsAtTheirCentresInV210) {
    struct Case {
        ZKR4VideoFormat format;
        uint32_t width, lines;
        uint16_t pattern;
        const YCC* bars;
    } cases[] = {
        {ZKR4_FORMAT_1080i_5994, 1920, 1080, 0, kBars100HD},
        {ZKR4_FORMAT_1080i_5994, 1920, 1080, 1, kBars75HD},
        {ZKR4_FORMAT_720p_5994, 1280, 720, 0, kBars100HD},
        {ZKR4_FORMAT_525_5994, 720, 486, 0, kBars100SD},
    };
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " pattern " << c.pattern);
        ASSERT_TRUE(card.SetVideoFormat(c.format));
        Picture422 p = DownloadV210(c.pattern, c.width, c.lines);
        ASSERT_EQ(p.width, c.width);
        // First, middle and last line together show that the bars fill the full height, including
        // the raster's edges.
        for (uint32_t line : {0u, c.lines / 2, c.lines - 1}) {
            for (int b = 0; b < 8; ++b) {
                // The centre of bar b is (2b + 1) sixteenths of the width; the mask binds last and
                // rounds down to an even pixel. For 1920 the centres are 120, 360, 600 and so on;
                // for 720 the first is 45, rounded to 44.
                const uint32_t x = (2 * b + 1) * c.width / 16 & ~1u;
                EXPECT_EQ(p.Y(x, line), c.bars[b].y) << "bar " << b << " line " << line;
                EXPECT_EQ(p.Cb(x, line), c.bars[b].cb) << "bar " << b;
                EXPECT_EQ(p.Cr(x, line), c.bars[b].cr) << "bar " << b;
            }
        }
    }
}

// The same bars in the packed 8-bit and RGB layouts, as ffmpeg reads them.
TEST_F(Patterns, BarsInPackedFormats) {
    ASSERT_TRUE(Open(DEVICE_ID_PELM4, ZKR4_FORMAT_1080i_5994));
    const uint32_t W = 1920, H = 1080;
    // 8-bit 4:2:2 in both byte orders: the 10-bit levels shifted down.
    for (auto f : {std::make_pair(ZKR4_FBF_8BIT_YCBCR, "uyvy422"), std::make_pair(ZKR4_FBF_8BIT_YCBCR_YUY2, "yuyv422")}) {
        SCOPED_TRACE(f.second);
        // The output is 8-bit planar 4:2:2, one byte a sample, so the plane offsets below are the
        // same as in Picture422 but count bytes.
        std::vector<uint8_t> out = DownloadRaw(0, f.first, f.second, W, H, 2, "yuv422p");
        ASSERT_EQ(out.size(), size_t(W) * H * 2);
        for (int b = 0; b < 8; ++b) {
            const uint32_t x = (2 * b + 1) * W / 16, line = 540;
            // The shift drops the two low bits without rounding: white 940 becomes 235 and yellow
            // 877 becomes 219.
            EXPECT_EQ(out[size_t(line) * W + x], kBars100HD[b].y >> 2) << b;
            EXPECT_EQ(out[size_t(W) * H + size_t(line) * W / 2 + x / 2], kBars100HD[b].cb >> 2) << b;
            EXPECT_EQ(out[size_t(W) * H * 3 / 2 + size_t(line) * W / 2 + x / 2], kBars100HD[b].cr >> 2) << b;
        }
    }
    // 8-bit RGB in every byte order: full-range HD white, black and the
    // primaries at the bar centres agree across the layouts.
    struct RGBCase {
        ZKR4FrameBufferFormat format;
        // ffmpeg names give the byte order in memory, which need not match the card's format name:
        // ZKR4_FBF_RGBA is read as argb, with the alpha byte first.
        const char* pixFmt;
        uint32_t bytes;
    } rgb[] = {{ZKR4_FBF_ARGB, "bgra", 4},      {ZKR4_FBF_RGBA, "argb", 4},       {ZKR4_FBF_ABGR, "rgba", 4},
               {ZKR4_FBF_24BIT_RGB, "rgb24", 3}, {ZKR4_FBF_24BIT_BGR, "bgr24", 3}};
    // Keeps the bar centres of the first layout; each later layout must match them byte for byte,
    // so a swapped channel in one of them shows up.
    std::vector<uint8_t> first;
    for (const RGBCase& c : rgb) {
        SCOPED_TRACE(c.pixFmt);
        std::vector<uint8_t> out = DownloadRaw(0, c.format, c.pixFmt, W, H, c.bytes, "rgb24");
        ASSERT_EQ(out.size(), size_t(W) * H * 3);
        // Collects three bytes a bar, so bar b starts at index 3 * b: yellow's blue is at 5,
        // cyan's red at 6 and black fills 21 to 23.
        std::vector<uint8_t> centres;
        for (int b = 0; b < 8; ++b) {
            const size_t at = (size_t(540) * W + (2 * b + 1) * W / 16) * 3;
            centres.insert(centres.end(), out.begin() + at, out.begin() + at + 3);
        }
        // White, yellow (no blue), cyan (no red), green, ..., black.
        EXPECT_EQ(centres[0], 255);
        EXPECT_EQ(centres[1], 255);
        EXPECT_EQ(centres[2], 255);
        // Colours that pass through rounded 10-bit YCbCr may miss the ends of the range slightly,
        // so the coloured bars get a margin of two steps while white and black must be exact.
        EXPECT_LE(centres[3 * 1 + 2], 2);
        EXPECT_GE(centres[3 * 1 + 0], 253);
        EXPECT_LE(centres[3 * 2 + 0], 2);
        EXPECT_EQ(centres[21], 0);
        EXPECT_EQ(centres[22], 0);
        EXPECT_EQ(centres[23], 0);
        if (first.empty())
            first = centres;
        EXPECT_EQ(centres, first);
    }
    // 48-bit RGB: the full-range HD matrix on 10 bits, moved up by 6; black 0.
    const int white10 = int(std::lround(876.0 * 76495 / 65536));
    std::vector<uint8_t> out = DownloadRaw(0, ZKR4_FBF_48BIT_RGB, "rgb48le", W, H, 6, "rgb48le");
    ASSERT_EQ(out.size(), size_t(W) * H * 6);
    const size_t white = (size_t(540) * W + W / 16) * 6, black = (size_t(540) * W + 15 * W / 16) * 6;
    for (int k = 0; k < 3; ++k) {
        // Samples are little-endian, so the low byte comes first; k steps through the three
        // components.
        EXPECT_EQ(out[white + 2 * k] | (out[white + 2 * k + 1] << 8), white10 << 6);
        EXPECT_EQ(out[black + 2 * k] | (out[black + 2 * k + 1] << 8), 0);
    }
}

TEST_F(Patterns, RampsRiseAndSlantRampShiftsPerLine) {
    ASSERT_TRUE(Open(DEVICE_ID_PELM4, ZKR4_FORMAT_1080i_5994));
    Picture422 ramp = DownloadV210(2, 1920, 1080);
    ASSERT_EQ(ramp.width, 1920u);
    EXPECT_EQ(ramp.Y(40, 100), 64);
    EXPECT_EQ(ramp.Y(1900, 100), 940);
    // Past the step of the chroma down to the ramp's start.
    for (uint32_t x = 90; x < 1830; ++x) {
        ASSERT_LE(ramp.Y(x, 100), ramp.Y(x + 1, 100)) << x;
        if (x % 2 == 0) {
            ASSERT_LE(ramp.Cb(x, 100), ramp.Cb(x + 2, 100)) << x;
        }
    }
    // Straight-line value between pixel 85 at 64 and pixel 1836 at 940. At the middle this is 64 +
    // 876 * 875 / 1751 = 501 in integer arithmetic, with two levels allowed either way.
    EXPECT_NEAR(ramp.Y(960, 100), 64 + 876 * (960 - 85) / (1836 - 85), 2);

    Picture422 slant = DownloadV210(10, 1920, 1080);
    ASSERT_EQ(slant.width, 1920u);
    for (uint32_t line : {0u, 1u, 500u, 875u, 876u, 1079u}) {
        for (uint32_t x : {0u, 1u, 2u, 876u, 877u, 1500u, 1919u}) {
            const int v = int((line % 876 + x) % 877);
            ASSERT_EQ(slant.Y(x, line), 64 + v) << x << "," << line;
            if (x % 2 == 0) {
                // Cb goes with the pair's first pixel, Cr with its second.
                ASSERT_EQ(slant.Cb(x, line), 64 + v) << x << "," << line;
                ASSERT_EQ(slant.Cr(x, line), 64 + int((line % 876 + x + 1) % 877)) << x << "," << line;
            }
        }
    }

    // 48-bit RGB: 16 a pixel, 128 a line, wrapping every 4096 steps.
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994));
    std::vector<uint8_t> rgb = DownloadRaw(10, ZKR4_FBF_48BIT_RGB, "rgb48le", 1280, 720, 6, "rgb48le");
    ASSERT_EQ(rgb.size(), size_t(1280) * 720 * 6);
    for (uint32_t line : {0u, 3u, 511u, 719u}) {
        for (uint32_t x : {0u, 1u, 100u, 1279u}) {
            const size_t at = (size_t(line) * 1280 + x) * 6;
            const int expected = int(((line * 8 + x) * 16) % 65536);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(rgb[at + 2 * k] | (rgb[at + 2 * k + 1] << 8), expected) << x << "," << line;
        }
    }
    // The pixel with n * 8 + x = 4095 is 65520, the next one 0.
    const size_t at = (size_t(511) * 1280 + 7) * 6;
    EXPECT_EQ(rgb[at] | (rgb[at + 1] << 8), 65520);
    EXPECT_EQ(rgb[at + 6] | (rgb[at + 7] << 8), 0);
}

// Every pattern number draws, and its name draws the same frame.
TEST_F(Patterns, EveryNumberAndName) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    const uint32_t W = 1920, H = 1080;
    // The bound matches the names in the list, which is indexed by the same number below.
    for (uint16_t n = 0; n < 13; ++n) {
        SCOPED_TRACE(testing::Message() << "pattern " << n);
        Picture422 p = DownloadV210(n, W, H);
        ASSERT_EQ(p.width, W);
        std::vector<uint8_t> byNumber = ReadFrameBytes(ShownFrame(), 5120 * H);
        // Clearing the frame removes the picture drawn by number, so the comparison after drawing
        // by name cannot succeed on leftovers.
        Fill(ShownFrame(), 0);
        // Puts output and access back to frames 0 and 1, so the draw by name begins from a known
        // pair. ShownFrame() is asked again afterwards because drawing may change which frame is
        // shown.
        ASSERT_TRUE(card.SetOutputFrame(ZKR4_CHANNEL1, 0));
        ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 1, false));
        EXPECT_TRUE(card.DownloadTestPattern(card.GetTestPatternList()[n]));
        EXPECT_TRUE(ReadFrameBytes(ShownFrame(), 5120 * H) == byNumber);
        switch (n) {
        case 3:  // white flag, black, pedestal
            EXPECT_EQ(p.Y(50, 9), 940);
            EXPECT_EQ(p.Y(140, 9), 64);
            break;
        case 4:  // markers on grey above the sweep
            EXPECT_EQ(p.Y(100, 0), 502);
            EXPECT_EQ(p.Y(100, 1079), 502);
            break;
        // Luma alternates between 400 and 408 along the line and swaps phase on the next line. The
        // last three checks lie in the lower half, where the levels are different.
        case 5:  // check field
            EXPECT_EQ(p.Y(0, 0), 400);
            EXPECT_EQ(p.Y(1, 0), 408);
            EXPECT_EQ(p.Y(0, 1), 408);
            EXPECT_EQ(p.Y(0, 2), 400);
            EXPECT_EQ(p.Y(0, 3), 408);
            EXPECT_EQ(p.Cb(0, 542), 768);
            EXPECT_EQ(p.Y(0, 543), 272);
            EXPECT_EQ(p.Cr(0, 1079), 512);
            break;
        case 6: EXPECT_EQ(p.Y(960, 540), 502); break;
        // Each band is 1080 / 5 = 216 lines, so the checks at 215 and 216, 647 and 648, and at 432
        // and 864 sit right on the band edges.
        case 7:  // five bands
            EXPECT_EQ(p.Y(120, 215), 940);
            EXPECT_EQ(p.Y(360, 216), 674);
            EXPECT_EQ(p.Y(40, 432), 64);
            EXPECT_EQ(p.Y(1900, 647), 940);
            EXPECT_EQ(p.Y(50, 648), 940);
            EXPECT_EQ(p.Y(480, 864), 502);
            // The right half of the last band has three blocks of 320 pixels, sampled at their
            // centres: 60 levels below black, black itself and 60 above it.
            EXPECT_EQ(p.Y(960 + 160, 900), 4);
            EXPECT_EQ(p.Y(960 + 480, 900), 64);
            EXPECT_EQ(p.Y(960 + 800, 900), 124);
            break;
        case 8:
            for (uint32_t line : {0u, 539u, 1079u})
                for (uint32_t x : {0u, 961u, 1919u}) {
                    EXPECT_EQ(p.Y(x, line), 64);
                    EXPECT_EQ(p.Cb(x, line), 512);
                }
            break;
        case 9:  // one-pixel border: full top, bottom; first and last pixels
            for (uint32_t x : {0u, 700u, 1919u}) {
                EXPECT_EQ(p.Y(x, 0), 940);
                EXPECT_EQ(p.Y(x, 1079), 940);
                EXPECT_EQ(p.Cb(x, 0), 448);
                EXPECT_EQ(p.Cr(x, 1079), 960);
            }
            // On the left just pixel 0 is bright, though its pair shares the border's chroma. On
            // the right both pixels of the last pair, 1918 and 1919, carry the border luma.
            EXPECT_EQ(p.Y(0, 500), 940);
            EXPECT_EQ(p.Cb(0, 500), 448);
            EXPECT_EQ(p.Y(1, 500), 64);
            EXPECT_EQ(p.Y(1000, 500), 64);
            EXPECT_EQ(p.Y(1918, 500), 940);
            EXPECT_EQ(p.Y(1919, 500), 940);
            EXPECT_EQ(p.Cb(1918, 500), 448);
            EXPECT_EQ(p.Cr(1918, 500), 960);
            break;
        case 11:  // white tick at the first line of each tenth, left tenth
            for (uint32_t tenth = 0; tenth < 10; ++tenth) {
                EXPECT_EQ(p.Y(10, tenth * 108), 940);
                // Pixel 191 is the last of the left tenth, as 1920 / 10 = 192. Five lines further
                // down the tick has ended and the level is black again.
                EXPECT_EQ(p.Y(191, tenth * 108), 940);
                EXPECT_EQ(p.Y(10, tenth * 108 + 5), 64);
            }
            EXPECT_EQ(p.Y(960, 0), 502 + 0);  // phase -pi/2 + pi/2: sin 0
            break;
        case 12: {  // rings around the centre, the centre itself mid-grey
            EXPECT_EQ(p.Y(960, 540), 502);
            EXPECT_EQ(p.Cb(960, 540), 512);
            // The limits start at the opposite ends of the 10-bit range so the first sample
            // replaces both. The expected 217 and 787 lie 285 below and above the grey 502.
            int lo = 1023, hi = 0;
            for (uint32_t x = 0; x < W; ++x) {
                lo = std::min(lo, p.Y(x, 100));
                hi = std::max(hi, p.Y(x, 100));
            }
            EXPECT_EQ(lo, 217);
            EXPECT_EQ(hi, 787);
            break;
        }
        default: break;
        }
    }
    // Unknown names and numbers draw nothing.
    Fill(1, 0x11111111u);
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 1, false));
    // Recording starts after the fill and the frame selection, so their register writes do not
    // count against the three calls below.
    simtest::StartRecord();
    EXPECT_FALSE(card.DownloadTestPattern("zone plate"));
    // The cast makes the argument a character pointer, so this exercises the lookup by name with a
    // null name.
    EXPECT_FALSE(card.DownloadTestPattern(static_cast<const char*>(nullptr)));
    // 13 is the first number past the list. Unlike an unknown name, it returns true, so only the
    // empty write record and the untouched frame show that nothing was drawn.
    EXPECT_TRUE(card.DownloadTestPattern(uint16_t(13)));
    EXPECT_TRUE(simtest::Writes().empty());
    std::vector<uint32_t> untouched = ReadFrame(1, 4096);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint32_t w) { return w == 0x11111111u; }));
}

TEST_F(Patterns, SignalMaskKeepsOnlyTheChosenComponents) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    // Bit 1 keeps luma. The components left out are set to their neutral level instead of being
    // skipped, so both chroma planes read 512 in every bar.
    card.SetSignalMask(1);
    Picture422 bars = DownloadV210(0, 1920, 1080);
    ASSERT_EQ(bars.width, 1920u);
    for (int b = 0; b < 8; ++b) {
        const uint32_t x = (2 * b + 1) * 120;
        EXPECT_EQ(bars.Y(x, 300), kBars100HD[b].y);
        EXPECT_EQ(bars.Cb(x, 300), 512);
        EXPECT_EQ(bars.Cr(x, 300), 512);
    }
    card.SetSignalMask(4);  // Cr only: luma black, Cb 512
    Picture422 ramp = DownloadV210(10, 1920, 1080);
    EXPECT_EQ(ramp.Y(100, 10), 64);
    EXPECT_EQ(ramp.Cb(100, 10), 512);
    // The slant ramp's Cr runs one pixel ahead of its pair's start: 10 + 100 + 1 = 111, so the
    // level is 175.
    EXPECT_EQ(ramp.Cr(100, 10), 64 + int(10 + 100 + 1) % 877);
}

TEST_F(Patterns, VancLinesAreBlackAboveThePicture) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    ASSERT_TRUE(card.SetEnableVANCData(true, false));
    bool tall = false, taller = false;
    ASSERT_TRUE(card.GetEnableVANCData(&tall, &taller));
    ASSERT_TRUE(tall);
    Picture422 p = DownloadV210(0, 1920, 1112);
    ASSERT_EQ(p.width, 1920u);
    for (uint32_t line = 0; line < 32; ++line) {
        ASSERT_EQ(p.Y(120, line), 64) << line;
        ASSERT_EQ(p.Cb(120, line), 512) << line;
    }
    EXPECT_EQ(p.Y(120, 32), 940);
    EXPECT_EQ(p.Y(360, 1111), 877);
}

TEST_F(Patterns, QuarterRateAndRefusedFormats) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_525_5994));
    // 525 refuses the resampled 8-bit formats without touching the card.
    for (ZKR4FrameBufferFormat f : {ZKR4_FBF_8BIT_DVCPRO, ZKR4_FBF_8BIT_QREZ, ZKR4_FBF_8BIT_HDV}) {
        card.SetTestPatternFrameBufferFormat(f);
        // Started once the format is set, so what is checked is the download call alone.
        simtest::StartRecord();
        EXPECT_FALSE(card.DownloadTestPattern(uint16_t(0)));
        EXPECT_TRUE(simtest::Writes().empty());
    }
    // A format without a line conversion draws no black and programs nothing.
    card.SetTestPatternFrameBufferFormat(ZKR4_FBF_PRORES);
    simtest::StartRecord();
    EXPECT_FALSE(card.DownloadTestPattern(uint16_t(8)));
    EXPECT_TRUE(simtest::Writes().empty());
}

TEST_F(Patterns, ClientBufferAndLocalBars) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    // A 1920-pixel line takes 1280 words. The extra word at the end is a guard: it must still hold
    // its fill value after rendering, or the renderer ran past the last line.
    std::vector<uint32_t> buffer(1280 * 1080 + 1, 0xDEADBEEFu);
    ASSERT_TRUE(card.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4_FBF_ARGB, true));
    simtest::StartRecord();
    card.RenderTestPatternToBuffer(0, buffer.data());
    // The renderer must not leave the caller's buffer registered, or a later download would go to
    // memory the caller may have freed.
    EXPECT_EQ(card.GetClientDownloadBuffer(), nullptr);
    for (const auto& w : simtest::Writes())
        EXPECT_NE(w.reg, 1u) << "segmented patterns leave the channel alone";
    // Preset to a value other than the expected one, so a getter that stores nothing would fail
    // the check.
    ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
    card.GetFrameBufferFormat(ZKR4_CHANNEL1, &format);
    EXPECT_EQ(format, ZKR4_FBF_ARGB);
    EXPECT_EQ(buffer.back(), 0xDEADBEEFu);
    std::vector<uint16_t> samples(3840);
    UnpackLine_10BitYUVto16BitYUV(buffer.data() + 1280 * 540, samples.data(), 1920);
    EXPECT_EQ(samples[2 * 120 + 1], 940);
    EXPECT_EQ(samples[2 * 360 + 1], 877);

    // Black takes a different path from the bars: it does switch the channel's frame buffer
    // format, here from ARGB to 10-bit YCbCr.
    card.RenderTestPatternToBuffer(8, buffer.data());
    card.GetFrameBufferFormat(ZKR4_CHANNEL1, &format);
    EXPECT_EQ(format, ZKR4_FBF_10BIT_YCBCR);

    // The local loader fills the caller's buffer for a standard of its own.
    std::vector<uint32_t> local(480 * 486 + 1, 0);
    card.SetClientDownloadBuffer(local.data());
    card.LocalLoadBarsTestPattern(0, ZKR4_STANDARD_525);
    EXPECT_EQ(local.back(), 0u);
    UnpackLine_10BitYUVto16BitYUV(local.data() + 480 * 485, samples.data(), 720);
    EXPECT_EQ(samples[2 * 45 + 1], 940);
    EXPECT_EQ(samples[2 * 135 + 1], 840);
    // A fresh fill value makes any write by the next two calls visible: a 2K standard and a
    // pattern other than bars must both leave the buffer as it is.
    std::fill(local.begin(), local.end(), 7u);
    card.LocalLoadBarsTestPattern(0, ZKR4_STANDARD_2K);
    card.LocalLoadBarsTestPattern(8, ZKR4_STANDARD_525);
    EXPECT_TRUE(std::all_of(local.begin(), local.end(), [](uint32_t w) { return w == 7u; }));
    // The card object outlives this local vector, so its pointer is cleared before the vector is
    // destroyed.
    card.SetClientDownloadBuffer(nullptr);
}

TEST_F(Patterns, RGBPictureIsCentredWithZeroMargins) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    // All four bytes of the word differ, so a change in byte order would show in the read-back as
    // well as a shift in position.
    std::vector<uint32_t> picture(1280 * 720, 0x80402010u);
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 2, false));
    EXPECT_TRUE(card.DownloadRGBPicture(reinterpret_cast<uint8_t*>(picture.data()), 1280, 720, 1280 * 4));
    EXPECT_EQ(card.GetTestPatternFrameBufferFormat(), ZKR4_FBF_RGBA);
    std::vector<uint32_t> frame = ReadFrame(ShownFrame(), 1920 * 1080 * 4);
    auto at = [&](uint32_t x, uint32_t y) { return frame[size_t(y) * 1920 + x]; };
    EXPECT_EQ(at(960, 179), 0u);
    EXPECT_EQ(at(960, 180), 0x80402010u);
    EXPECT_EQ(at(960, 899), 0x80402010u);
    EXPECT_EQ(at(960, 900), 0u);
    EXPECT_EQ(at(319, 500), 0u);
    EXPECT_EQ(at(320, 500), 0x80402010u);
    EXPECT_EQ(at(1599, 500), 0x80402010u);
    EXPECT_EQ(at(1600, 500), 0u);
    // Rows narrower than the width they claim are refused.
    EXPECT_FALSE(card.DownloadRGBPicture(reinterpret_cast<uint8_t*>(picture.data()), 1280, 720, 1000));
    EXPECT_FALSE(card.DownloadRGBPicture(nullptr, 1280, 720, 5120));
}

TEST_F(Patterns, BlackWithoutFlipGoesToTheShownFrame) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    // Output and access frames differ on purpose; with equal ones the test could not tell which of
    // them was drawn.
    ASSERT_TRUE(card.SetOutputFrame(ZKR4_CHANNEL1, 4));
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 5, false));
    Fill(4, 0x12345678u);
    Fill(5, 0x12345678u);
    card.EnableFlipFlipPage(false);
    EXPECT_TRUE(card.DownloadBlackTestPattern());
    uint32_t output = 0, access = 0;
    card.GetOutputFrame(ZKR4_CHANNEL1, &output);
    card.GetPCIAccessFrame(ZKR4_CHANNEL1, &access);
    EXPECT_EQ(output, 4u);
    EXPECT_EQ(access, 5u);
    std::vector<uint32_t> shown = ReadFrame(4, 5120 * 1080), hidden = ReadFrame(5, 64);
    // The first v210 word holds Cb, Y, Cr from the low bits up. The last word of a line holds Y,
    // Cr, Y, and 1920 is a multiple of six pixels, so the frame ends on such a word with no
    // padding.
    EXPECT_EQ(shown[0], 512u | (64u << 10) | (512u << 20));
    EXPECT_EQ(shown.back(), 64u | (512u << 10) | (64u << 20));
    EXPECT_EQ(hidden[0], 0x12345678u);
}

TEST_F(Patterns, QuarterRateLinesAndWideRasters) {
    ASSERT_TRUE(Open(DEVICE_ID_PELM4, ZKR4_FORMAT_1080i_5994));
    // QRez: each segment at half its line range from frame line 0, in YUY2.
    const ZKR4FormatDescriptor q = GetFormatDescriptor(ZKR4_STANDARD_1080, ZKR4_FBF_8BIT_QREZ, false, false, false);
    ASSERT_GT(q.pixelsPerLine, 0u);
    card.SetTestPatternFrameBufferFormat(ZKR4_FBF_8BIT_QREZ);
    EXPECT_TRUE(card.DownloadTestPattern(uint16_t(0)));
    std::vector<uint8_t> frame = ReadFrameBytes(ShownFrame(), q.lineCount * q.wordsPerLine * 4);
    const size_t pitch = size_t(q.wordsPerLine) * 4;
    ASSERT_EQ(q.lineCount, 540u);
    for (size_t line : {size_t(0), size_t(539)}) {
        // YUY2 puts luma at byte 2 * x and chroma after it: pixel 60 has Y at byte 120 and Cb at
        // 121, expected as 235 and 128.
        EXPECT_EQ(frame[line * pitch + 2 * 60], 940 >> 2);  // Y of the white bar
        EXPECT_EQ(frame[line * pitch + 2 * 60 + 1], 512 >> 2);
        EXPECT_EQ(frame[line * pitch + 2 * 300], 877 >> 2);  // yellow
    }

    // A 2048-wide raster shows the 1920 stored pixels and black beyond them.
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080p_2K_2400));
    // Starts as the narrower geometry, so the assertion holds only if the getter really reports
    // the wide one.
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    card.GetFrameGeometry(&geometry);
    ASSERT_EQ(geometry, ZKR4_FG_2048x1080);
    Picture422 p = DownloadV210(0, 2048, 1080);
    ASSERT_EQ(p.width, 2048u);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(p.Y(120 + 240 * b, 700), kBars100HD[b].y) << b;
    EXPECT_EQ(p.Y(2000, 700), 64);
    EXPECT_EQ(p.Cb(2000, 700), 512);
}

TEST_F(Patterns, BorderOnAQuarterSizeRaster) {
    ASSERT_TRUE(Open(DEVICE_ID_FENWY22, ZKR4_FORMAT_1080i_5994));
    // Sets just bit 11, as 1 << 11 is the mask 0x800; the border is then drawn on 960 by 540
    // pixels instead of the full raster.
    ASSERT_TRUE(card.WriteRegister(5, 1, 0x800, 11));
    card.SetSignalMask(1);  // luma only: the last pixel alone carries the border
    Picture422 p = DownloadV210(9, 960, 540);
    ASSERT_EQ(p.width, 960u);
    for (uint32_t x : {0u, 480u, 959u}) {
        EXPECT_EQ(p.Y(x, 0), 940);
        EXPECT_EQ(p.Y(x, 539), 940);
        EXPECT_EQ(p.Cb(x, 0), 512);
    }
    EXPECT_EQ(p.Y(0, 100), 940);
    // With chroma masked out, pixel 958 stays black and only 959 is bright, whereas the unmasked
    // border lights the whole last pair.
    EXPECT_EQ(p.Y(958, 100), 64);
    EXPECT_EQ(p.Y(959, 100), 940);
    EXPECT_EQ(p.Y(500, 100), 64);
}

// Every pixel format and pattern on SD, HD and 2K-wide rasters: nothing is
// written past the host frame (ASan) or the card frame.
TEST_F(Patterns, EveryFormatAndPatternStaysInItsFrame) {
    ASSERT_TRUE(Open(DEVICE_ID_PELM4, ZKR4_FORMAT_1080i_5994));
    for (ZKR4VideoFormat vf : {ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080p_2K_2400, ZKR4_FORMAT_4x2048x1080p_2997}) {
        ASSERT_TRUE(card.SetVideoFormat(vf));
        for (int f = 0; f < ZKR4_FBF_NUMFRAMEBUFFERFORMATS; ++f) {
            for (uint16_t n : {0, 8, 9, 10}) {
                SCOPED_TRACE(testing::Message() << "video format " << vf << " pixel format " << f << " pattern " << n);
                card.SetTestPatternFrameBufferFormat(ZKR4FrameBufferFormat(f));
                // Pattern 9 runs with DMA disabled and the others with it enabled, so both ways of
                // writing to the card are covered.
                card.SetTestPatternDMAEnable(n != 9);
                card.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4FrameBufferFormat(f), true);
                ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 2, false));
                // Marks the start of frame 3, directly behind access frame 2. A draw that runs
                // past the end of frame 2 overwrites these 64 bytes.
                std::vector<uint32_t> sentinel(16, 0x77777777u);
                ASSERT_TRUE(card.DmaWrite(ZKR4_DMA_FIRST_AVAILABLE, 3, sentinel.data(), 0, 64));
                // The result is not checked, because some combinations are refused; a refused draw
                // must leave the marked bytes alone just as a completed one does.
                card.DownloadTestPattern(n);
                std::vector<uint32_t> next = ReadFrame(3, 64);
                ASSERT_TRUE(std::all_of(next.begin(), next.end(), [](uint32_t w) { return w == 0x77777777u; }));
            }
        }
    }
}

}  // namespace
