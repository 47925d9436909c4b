// Frame layout: format descriptors, active and write sizes, SMPTE line numbers.
#include <gtest/gtest.h>

#include <cstdint>

#include "zkr4utils.h"

// Readable failure messages (found by argument-dependent lookup).
static void PrintTo(const ZKR4FormatDescriptor& d, std::ostream* os) {
    *os << "{" << d.lineCount << ", " << d.pixelsPerLine << ", " << d.wordsPerLine << ", " << d.firstActiveLine << "}";
}

namespace {

// The standard and format are plain ints, cast to their enums at the call, so a row can also hold
// values outside the enums such as -1, 6 or 26.
struct StandardDescriptorCase {
    int standard, format;
    bool vanc, width2K, wideVanc;
    // Read in the order lines, pixels per line, 32-bit words per line, first active line.
    ZKR4FormatDescriptor expected;
};

// Words per line follow from the pixel width. In format 0, six pixels take 16 bytes and a line is
// padded to blocks of 48 pixels or 128 bytes, so 1280 pixels need 27 blocks, which is 3456 bytes
// or 864 words. With VANC on, the first active line is the VANC line count minus the active lines:
// 1112 - 1080 = 32, and 1112 - 540 = 572. An empty row has no active lines to subtract, which
// leaves 1112 in both places.
const StandardDescriptorCase kStandardCases[] = {
    // plain rows
    {0, 0, false, false, false, {1080, 1920, 1280, 0}},
    {1, 0, false, false, false, {720, 1280, 864, 0}},
    {2, 0, false, false, false, {486, 720, 480, 0}},
    {3, 1, false, false, false, {576, 720, 360, 0}},
    {5, 0, false, false, false, {1556, 2048, 1376, 0}},
    {5, 8, false, false, false, {1556, 2048, 2048, 0}},   // YCbCr DPX breaks the 10-bit pattern in 2K
    {0, 9, false, false, false, {1080, 1280, 640, 0}},    // DVCPRO raster
    {1, 10, false, false, false, {360, 640, 320, 0}},     // QRez raster
    {4, 11, false, false, false, {1080, 1440, 720, 0}},   // HDV raster
    {2, 9, false, false, false, {0, 0, 0, 0}},            // no SD DVCPRO
    {1, 12, false, false, false, {720, 1280, 960, 0}},
    {3, 16, false, false, false, {576, 720, 1080, 0}},
    {1, 21, false, false, false, {720, 1280, 1706, 0}},
    {5, 22, false, false, false, {1556, 2048, 4096, 0}},
    {0, 17, false, false, false, {0, 0, 0, 0}},           // ProRes has no rows
    {0, 24, false, false, false, {0, 0, 0, 0}},           // raw: 1080p and 2K only
    {4, 24, false, false, false, {1080, 1920, 600, 0}},
    {5, 25, false, false, false, {1556, 2048, 640, 0}},
    // VANC line counts and first active lines
    {0, 0, true, false, false, {1112, 1920, 1280, 32}},
    {0, 0, true, false, true, {1114, 1920, 1280, 34}},
    {1, 0, true, false, false, {740, 1280, 864, 20}},
    {1, 0, true, false, true, {740, 1280, 864, 20}},
    {2, 0, true, false, false, {508, 720, 480, 22}},
    {2, 0, true, false, true, {514, 720, 480, 28}},
    {3, 0, true, false, false, {598, 720, 480, 22}},
    {3, 0, true, false, true, {612, 720, 480, 36}},
    {5, 3, true, false, true, {1588, 2048, 2048, 32}},
    {0, 24, true, false, false, {1112, 0, 0, 1112}},      // an empty row still gets the VANC count
    {0, 10, true, false, false, {1112, 960, 480, 572}},   // QRez has 540 lines
    // 2K width
    {0, 0, false, true, false, {1080, 2048, 1376, 0}},
    {1, 0, false, true, false, {720, 2048, 1376, 0}},     // honoured for 720 too
    {0, 8, false, true, false, {0, 0, 0, 0}},
    {0, 9, false, true, false, {0, 0, 0, 0}},
    {0, 16, true, true, true, {1114, 2048, 3072, 34}},
    {0, 21, false, true, false, {1080, 2048, 2730, 0}},
    {4, 24, false, true, false, {0, 0, 0, 0}},
    // out of range
    {6, 0, false, false, false, {0, 0, 0, 0}},
    {6, 0, true, false, false, {0, 0, 0, 0}},
    {-1, 0, false, false, false, {0, 0, 0, 0}},
    {0, 26, true, false, false, {0, 0, 0, 0}},
    {0, -1, false, false, false, {0, 0, 0, 0}},
};

TEST(ZKR4FormatDescriptorTable, ByStandard) {
    for (const auto& c : kStandardCases) {
        SCOPED_TRACE(testing::Message() << "standard " << c.standard << " format " << c.format << " vanc "
                                        << c.vanc << " 2K " << c.width2K << " wide " << c.wideVanc);
        // This overload takes the 2K flag from the caller, unlike the one keyed by video format,
        // which works out the width itself.
        EXPECT_EQ(GetFormatDescriptor(ZKR4Standard(c.standard), ZKR4FrameBufferFormat(c.format), c.vanc,
                                      c.width2K, c.wideVanc),
                  c.expected);
    }
    // The table can also be indexed directly; its first entry has to match what the lookup gives
    // for standard 0 and format 0 with all flags off.
    EXPECT_EQ(formatDescriptorTable[0][0], (ZKR4FormatDescriptor{1080, 1920, 1280, 0}));
    EXPECT_EQ(nullDescriptor, (ZKR4FormatDescriptor{0, 0, 0, 0}));
}

TEST(ZKR4FormatDescriptorTable, PitchCoversTheLine) {
    // A line's pitch always holds its pixels: no layout makes a reader run past a line.
    const uint32_t bitsPerPixel[26] = {0, 16, 32, 32, 32, 16, 32, 32, 0, 16, 16, 16, 24, 24, 32,
                                       32, 48, 0, 0, 0, 32, 40, 64, 0, 10, 10};
    // The VANC flags stay off here, because this check is about the length of one line, not the
    // number of lines.
    for (int s = 0; s < ZKR4_NUM_STANDARDS; ++s)
        for (int f = 0; f < ZKR4_FBF_NUMFRAMEBUFFERFORMATS; ++f)
            for (bool width2K : {false, true}) {
                const ZKR4FormatDescriptor d =
                    GetFormatDescriptor(ZKR4Standard(s), ZKR4FrameBufferFormat(f), false, width2K, false);
                // Combinations without a layout have a zero pitch and nothing to compare.
                if (d.wordsPerLine == 0)
                    continue;
                // Formats 0 and 8 pack six pixels into 128 bits, so they have no whole number of
                // bits per pixel and their entries above are 0. The group count rounds up: 2048
                // pixels make 342 groups or 43776 bits, which fits the 1376 * 32 = 44032 bits of
                // the line.
                const uint64_t bits = (f == 0 || f == 8) ? ((d.pixelsPerLine + 5) / 6) * 128
                                                         : uint64_t(d.pixelsPerLine) * bitsPerPixel[f];
                // The extra 31 bits allow for a pitch that was rounded down to a whole number of
                // words.
                EXPECT_GE(uint64_t(d.wordsPerLine) * 32 + 31, bits) << s << " " << f << " " << width2K;
            }
}

// The sizes are in bytes. The active size is lines times words per line times 4, and the write
// size is that value rounded up to a multiple of 4096.
struct VideoFormatLayoutCase {
    int format, pixelFormat;
    bool vanc, wideVanc;
    ZKR4FormatDescriptor descriptor;
    uint32_t activeSize, writeSize;
};

// In the second row 1114 * 1280 * 4 = 5703680 bytes is 1392.5 pages, so the write size becomes
// 1393 pages or 5705728. Rows with 2160 lines double both the lines and the words of the 1080-line
// layout, and VANC doubles too (2 * 1114 = 2228), yet the first active line stays at 34. A row
// with lines but no words, like the last one, has size 0.
const VideoFormatLayoutCase kVideoCases[] = {
    {1, 0, false, false, {1080, 1920, 1280, 0}, 5529600, 5529600},
    {1, 0, true, true, {1114, 1920, 1280, 34}, 5703680, 5705728},
    {4, 0, false, false, {720, 1280, 864, 0}, 2488320, 2490368},
    {13, 0, false, false, {1080, 2048, 1376, 0}, 5944320, 5947392},   // 2K width from the raster
    {66, 0, false, false, {1556, 2048, 1376, 0}, 8564224, 8564736},   // 2K standard: no 2K-width flag
    {90, 0, false, false, {2160, 4096, 2752, 0}, 23777280, 23777280},
    {90, 0, true, true, {2228, 4096, 2752, 34}, 24525824, 24526848},
    {84, 3, false, false, {2160, 3840, 3840, 0}, 33177600, 33177600},
    {89, 0, false, false, {2160, 4096, 2752, 0}, 23777280, 23777280},
    {98, 3, false, false, {2160, 4096, 4096, 0}, 35389440, 35389440},
    {89, 3, false, false, {2160, 4096, 4096, 0}, 35389440, 35389440},
    {109, 0, false, false, {2160, 4096, 2752, 0}, 23777280, 23777280},
    {13, 8, false, false, {0, 0, 0, 0}, 0, 0},                         // 2K width refuses YCbCr DPX
    {0, 0, false, false, {0, 0, 0, 0}, 0, 0},
    {31, 0, false, false, {0, 0, 0, 0}, 0, 0},
    {-1, 0, true, false, {0, 0, 0, 0}, 0, 0},
    {1, 26, false, false, {0, 0, 0, 0}, 0, 0},
    {1, 24, true, false, {1112, 0, 0, 1112}, 0, 0},
};

TEST(ZKR4FormatDescriptorTable, ByVideoFormatWithSizes) {
    for (const auto& c : kVideoCases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " pixel " << c.pixelFormat << " vanc "
                                        << c.vanc << " wide " << c.wideVanc);
        const ZKR4VideoFormat vf = ZKR4VideoFormat(c.format);
        const ZKR4FrameBufferFormat pf = ZKR4FrameBufferFormat(c.pixelFormat);
        // No 2K flag is passed: the lookup has to derive it from the video format.
        EXPECT_EQ(GetFormatDescriptor(vf, pf, c.vanc, c.wideVanc), c.descriptor);
        EXPECT_EQ(GetVideoActiveSize(vf, pf, c.vanc, c.wideVanc), c.activeSize);
        EXPECT_EQ(GetVideoWriteSize(vf, pf, c.vanc, c.wideVanc), c.writeSize);
    }
}

TEST(ZKR4FormatDescriptorTable, WriteSizeIsActiveSizeRoundedToPages) {
    // The range includes numbers that have no layout, such as 0 and 31. Their sizes are 0, which
    // is already a multiple of 4096 and must not grow to a page.
    for (int vf = 0; vf <= 117; ++vf)
        for (int pf = 0; pf < 26; ++pf) {
            const uint32_t active = GetVideoActiveSize(ZKR4VideoFormat(vf), ZKR4FrameBufferFormat(pf), true, true);
            const uint32_t write = GetVideoWriteSize(ZKR4VideoFormat(vf), ZKR4FrameBufferFormat(pf), true, true);
            EXPECT_EQ(write % 4096, 0u);
            EXPECT_GE(write, active);
            // Together the three checks leave one possible value, the smallest multiple of 4096
            // that holds the active size.
            EXPECT_LT(write - active, 4096u) << vf << " " << pf;
        }
}

TEST(ZKR4SmpteLineNumberTable, PerStandard) {
    struct Case { int standard; uint32_t field1, field2; bool top; };
    const Case cases[] = {
        {0, 21, 584, true}, {1, 26, 27, true}, {2, 21, 283, false}, {3, 23, 336, true},
        {4, 42, 43, true},  {5, 211, 1201, true}, {6, 0, 0, true}, {-1, 0, 0, true},
    };
    for (const auto& c : cases) {
        const ZKR4SmpteLineNumber n = GetSmpteLineNumber(ZKR4Standard(c.standard));
        EXPECT_EQ(n.field1ActiveLine, c.field1) << c.standard;
        EXPECT_EQ(n.field2ActiveLine, c.field2) << c.standard;
        EXPECT_EQ(n.firstFieldTop, c.top) << c.standard;
    }
}

} // namespace
