// 10-bit line packing, DPX repacking, masking, single-colour lines, frame
// fills (decoded by ffmpeg) and the centred RGBA copy.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "zkr4ffmpegpeer.h"
#include "zkr4utils.h"
#include "zkr4utils_lines.h"

namespace {

// Builds the expected packed word, first sample in the lowest ten bits: Word(1, 2, 3) is 1 + 0x800
// + 0x300000 = 0x300801. The arguments are not masked, so each must stay below 1024 or it spills
// into its neighbour.
uint32_t Word(uint32_t a, uint32_t b, uint32_t c) { return a | (b << 10) | (c << 20); }

TEST(ZKR4Lines, PackAndUnpack) {
    // Twelve pixels are 24 samples, two per pixel, and three samples fill a word, hence 8 words.
    // Numbering from 1 makes word 7 hold 22, 23 and 24.
    std::vector<uint16_t> samples(24);
    std::iota(samples.begin(), samples.end(), 1);
    std::vector<uint32_t> words(8);
    PackLine_16BitYUVto10BitYUV(samples.data(), words.data(), 12);
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(words[k], Word(3 * k + 1, 3 * k + 2, 3 * k + 3)) << k;

    // The word carries three samples but one pixel has only two, so the third must not be written;
    // out has no room for it.
    const uint32_t one = Word(1, 2, 3);
    uint16_t out[2] = {0, 0};
    UnpackLine_10BitYUVto16BitYUV(&one, out, 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);

    // Widths that are not whole groups touch exactly the words and samples
    // they need; exact-size buffers show any overrun under the sanitizer.
    for (uint32_t width : {1u, 2u, 3u, 5u, 7u, 719u, 1280u, 1281u, 2048u, 4096u}) {
        std::vector<uint16_t> line(size_t(width) * 2);
        // The step 37 is odd, so the ten-bit values repeat only after 1024 samples. A word or
        // group written to the wrong place therefore changes the data.
        for (size_t k = 0; k < line.size(); ++k) line[k] = uint16_t((k * 37 + 5) & 0x3FF);
        // One word more than PackedLineWords asks for serves as a guard; if it loses its
        // 0xFFFFFFFF, the packer wrote too far.
        std::vector<uint32_t> packed(PackedLineWords(width) + 1, 0xFFFFFFFF);
        PackLine_16BitYUVto10BitYUV(line.data(), packed.data(), width);
        EXPECT_EQ(packed.back(), 0xFFFFFFFFu) << width;
        // The guard is dropped before unpacking, so reading one word too many leaves the
        // allocation instead of quietly hitting the guard.
        std::vector<uint32_t> exact(packed.begin(), packed.end() - 1);
        std::vector<uint16_t> back(size_t(width) * 2);
        UnpackLine_10BitYUVto16BitYUV(exact.data(), back.data(), width);
        EXPECT_EQ(back, line) << width;
    }
#ifdef NDEBUG
    // Null pointers and a zero width are passed only where NDEBUG turns assert off. Nothing is
    // compared here: the calls pass by returning without a crash.
    UnpackLine_10BitYUVto16BitYUV(nullptr, out, 1);
    PackLine_16BitYUVto10BitYUV(out, nullptr, 1);
    PackLine_16BitYUVto10BitYUV(out, words.data(), 0);
#endif
}

TEST(ZKR4Lines, DpxWords) {
    uint32_t w = Word(1, 2, 3);
    RePackLineDataForYCbCrDPX(&w, 1);
    // The samples move from bits 0, 10 and 20 to bits 2, 12 and 22, and then the bytes are
    // reversed: 1, 2, 3 give 0x00C02004, stored as 0x0420C000.
    EXPECT_EQ(w, __builtin_bswap32((1u << 2) | (2u << 12) | (3u << 22)));

    // Red sits in the top ten bits, green in the middle and blue above two spare low bits. Three
    // different values expose swapped components.
    const uint32_t native = (0x111u << 22) | (0x222u << 12) | (0x333u << 2);
    const uint32_t words[2] = {native, __builtin_bswap32(native)};
    // The second word is the first with its bytes reversed, and the last argument is true just for
    // it, so both passes must give the same pixel.
    for (int k = 0; k < 2; ++k) {
        // Alpha starts at 77 and must still be 77 afterwards, since the unpacker fills in the
        // three colours only.
        RGBAlpha10BitPixel p{0, 0, 0, 77};
        UnPack10BitDPXtoRGBAlpha10BitPixel(&p, &words[k], 1, k == 1);
        EXPECT_EQ(p.Red, 0x111);
        EXPECT_EQ(p.Green, 0x222);
        EXPECT_EQ(p.Blue, 0x333);
        EXPECT_EQ(p.Alpha, 77);
    }
    uint16_t rp[2];
    UnPack10BitDPXtoForRP215(rp, &words[0], 1);
    // Both variants keep just the middle component, one 16-bit sample per word. The second writes
    // to rp + 1, so the results sit side by side.
    UnPack10BitDPXtoForRP215withEndianSwap(rp + 1, &words[1], 1);
    EXPECT_EQ(rp[0], 0x222);
    EXPECT_EQ(rp[1], 0x222);
}

TEST(ZKR4Lines, Masking) {
    struct Case { uint16_t mask; uint16_t cb, y, cr; };
    // Bit 0 of the mask keeps luma, bit 1 Cb and bit 2 Cr; a component whose bit is clear becomes
    // 64 for luma or 512 for chroma. Mask 9 is not cut down to its low three bits, which would be
    // 1 and would blank the chroma: it leaves the line as it was.
    const Case cases[] = {
        {0, 512, 64, 512}, {1, 512, 700, 512}, {2, 100, 64, 512}, {3, 100, 700, 512}, {4, 512, 64, 900},
        {5, 512, 700, 900}, {6, 100, 64, 900}, {7, 100, 700, 900}, {9, 100, 700, 900},
    };
    for (const auto& c : cases) {
        for (uint32_t width : {4u, 3u}) {
            std::vector<uint16_t> line;
            for (uint32_t p = 0; p < width; p += 2) {
                line.insert(line.end(), {100, 700, 900, 700});
            }
            // For width 3 the loop appends two pairs, 8 samples, and this cuts them to 6. The line
            // then ends on Cb and Y with no Cr, so code that works in whole pairs would run past
            // the end.
            line.resize(size_t(width) * 2);  // exact size for odd widths
            MaskYCbCrLine(line.data(), c.mask, width);
            for (size_t k = 0; k < line.size(); ++k) {
                // Odd samples are luma; of the even ones, multiples of four are Cb and the others
                // Cr.
                const uint16_t expect = (k & 1) ? c.y : ((k & 3) == 0 ? c.cb : c.cr);
                EXPECT_EQ(line[k], expect) << "mask " << c.mask << " sample " << k;
            }
        }
    }
}

TEST(ZKR4Lines, SingleColourLines) {
    // kind picks the function under test: 0 black, 1 white, otherwise a free colour. begin holds
    // the first four bytes, which is one full pixel pair.
    struct Case { int kind; int format; std::vector<uint8_t> begin; };
    const Case cases[] = {
        {0, ZKR4_FBF_8BIT_YCBCR, {128, 16, 128, 16}},   {0, ZKR4_FBF_8BIT_YCBCR_YUY2, {16, 128, 16, 128}},
        {1, ZKR4_FBF_8BIT_YCBCR, {128, 235, 128, 235}}, {1, ZKR4_FBF_ARGB, {235, 128, 235, 128}},
        {2, ZKR4_FBF_8BIT_YCBCR, {20, 10, 30, 10}},     {2, ZKR4_FBF_8BIT_YCBCR_YUY2, {10, 20, 10, 30}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> line(6);  // three pixels, exact
        if (c.kind == 0) Make8BitBlackLine(line.data(), 3, ZKR4FrameBufferFormat(c.format));
        else if (c.kind == 1) Make8BitWhiteLine(line.data(), 3, ZKR4FrameBufferFormat(c.format));
        else Make8BitLine(line.data(), 10, 20, 30, 3, ZKR4FrameBufferFormat(c.format));
        EXPECT_TRUE(std::equal(c.begin.begin(), c.begin.end(), line.begin())) << c.kind << "/" << c.format;
        // The fifth byte opens the third, unpaired pixel and must start the pattern again.
        EXPECT_EQ(line[4], c.begin[0]);
    }
    std::vector<uint16_t> l10(6);
    Make10BitLine(l10.data(), 700, 100, 900, 3);
    // With an odd width the last pixel gets Cb and its luma, 100 and 700, and the Cr of 900 has no
    // place left.
    EXPECT_EQ(l10, (std::vector<uint16_t>{100, 700, 900, 700, 100, 700}));
    Make10BitBlackLine(l10.data(), 3);
    EXPECT_EQ(l10, (std::vector<uint16_t>{512, 64, 512, 64, 512, 64}));
    Make10BitWhiteLine(l10.data(), 3);
    EXPECT_EQ(l10, (std::vector<uint16_t>{512, 940, 512, 940, 512, 940}));
}

// Frame fills in the v210 and 8-bit layouts decoded by ffmpeg.
TEST(ZKR4Lines, FramesDecodeToTheirColour) {
    const ZKR4FormatDescriptor d = GetFormatDescriptor(ZKR4_STANDARD_1080, ZKR4_FBF_10BIT_YCBCR, false, false, false);
    ASSERT_EQ(d.lineCount, 1080u);
    // 1920 pixels carry 3840 samples, and at three per word that makes 1280 words.
    ASSERT_EQ(d.wordsPerLine, 1280u);
    // The three flags are, in order, vanc, width2K and wideVanc. The first and last together raise
    // the frame from 1080 to 1114 lines, so a buffer sized without them is too small for a fill
    // that has them.
    const ZKR4FormatDescriptor dv = GetFormatDescriptor(ZKR4_STANDARD_1080, ZKR4_FBF_10BIT_YCBCR, true, false, true);
    EXPECT_EQ(dv.lineCount, 1114u);

    // The extra word guards the end of the frame. It has to be popped before decoding, or ffmpeg
    // would receive four bytes that belong to no line.
    std::vector<uint32_t> frame(size_t(d.lineCount) * d.wordsPerLine + 1, 0xABCDABCD);
    Fill10BitYCbCrVideoFrame(frame.data(), ZKR4_STANDARD_1080, ZKR4_FBF_10BIT_YCBCR, YCbCr10BitPixel{300, 700, 800});
    EXPECT_EQ(frame.back(), 0xABCDABCDu);
    frame.pop_back();
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(frame.data()),
                               reinterpret_cast<uint8_t*>(frame.data() + frame.size()));
    std::vector<uint8_t> planes;
    ASSERT_TRUE(zkr4test::FfmpegConvert(bytes, "-f v210 -s 1920x1080", "yuv422p10le", planes));
    // These are sample counts; 4:2:2 halves the chroma width but not its height. Each yuv422p10le
    // sample takes two bytes, so the planes come to 2 * (2073600 + 2 * 1036800) = 8294400 bytes.
    const size_t luma = 1920 * 1080, chroma = 960 * 1080;
    ASSERT_EQ(planes.size(), 2 * (luma + 2 * chroma));
    // The probes are the first pixel, the end of the first line, a pixel in the middle line and
    // the last pixel, which would reveal a wrong pitch or a fill that stops early.
    for (size_t k : {size_t(0), size_t(1919), luma / 2 + 7, luma - 1}) EXPECT_EQ(zkr4test::Sample16(planes, k), 700);
    for (size_t k : {size_t(0), chroma - 1}) {
        EXPECT_EQ(zkr4test::Sample16(planes, luma + k), 300);
        EXPECT_EQ(zkr4test::Sample16(planes, luma + chroma + k), 800);
    }

    struct Case { int format; const char* ffFormat; };
    const Case eight[] = {{ZKR4_FBF_8BIT_YCBCR, "uyvy422"}, {ZKR4_FBF_8BIT_YCBCR_YUY2, "yuyv422"}};
    for (const auto& c : eight) {
        // The line count is taken from the descriptor and passed on to ffmpeg, so buffer, picture
        // size and plane offsets all follow from one value.
        const ZKR4FormatDescriptor d8 = GetFormatDescriptor(ZKR4_STANDARD_525, ZKR4FrameBufferFormat(c.format),
                                                            false, false, false);
        ASSERT_EQ(d8.pixelsPerLine, 720u);
        std::vector<uint32_t> f8(size_t(d8.lineCount) * d8.wordsPerLine);
        Fill8BitYCbCrVideoFrame(f8.data(), ZKR4_STANDARD_525, ZKR4FrameBufferFormat(c.format), YCbCrPixel{90, 160, 200});
        std::vector<uint8_t> raw(reinterpret_cast<uint8_t*>(f8.data()), reinterpret_cast<uint8_t*>(f8.data() + f8.size()));
        std::vector<uint8_t> yuv;
        const std::string opts = std::string("-f rawvideo -pix_fmt ") + c.ffFormat + " -s 720x" +
                                 std::to_string(d8.lineCount);
        ASSERT_TRUE(zkr4test::FfmpegConvert(raw, opts, "yuv422p", yuv)) << c.ffFormat;
        // Samples are one byte here and the planes follow each other as Y, Cb, Cr: index y is the
        // first Cb and y + uv the first Cr.
        const size_t y = 720 * d8.lineCount, uv = 360 * d8.lineCount;
        ASSERT_EQ(yuv.size(), y + 2 * uv);
        EXPECT_EQ(yuv[0], 160);
        EXPECT_EQ(yuv[y - 1], 160);
        EXPECT_EQ(yuv[y], 90);
        EXPECT_EQ(yuv[y + uv], 200);
        EXPECT_EQ(yuv[y + 2 * uv - 1], 200);
    }
}

// A descriptor of a narrower pixel format keeps its pitch: the packed
// 10-bit line is cut to it instead of running into the next line or past
// the frame.
TEST(ZKR4Lines, FillsStayInsideTheFrame) {
    struct Case { int standard, format; bool vanc, width2K, wideVanc; };
    const Case cases[] = {
        {ZKR4_STANDARD_1080, ZKR4_FBF_8BIT_YCBCR, false, false, false},
        {ZKR4_STANDARD_720, ZKR4_FBF_8BIT_YCBCR_YUY2, true, false, false},
        {ZKR4_STANDARD_525, ZKR4_FBF_10BIT_YCBCR, true, false, true},
        {ZKR4_STANDARD_2K, ZKR4_FBF_8BIT_DVCPRO, false, true, false},
        {ZKR4_STANDARD_1080, ZKR4_FBF_10BIT_YCBCR, true, true, true},
        {ZKR4_STANDARD_625, ZKR4_FBF_24BIT_RGB, false, false, false},
    };
    for (const auto& c : cases) {
        const ZKR4FormatDescriptor d = GetFormatDescriptor(ZKR4Standard(c.standard), ZKR4FrameBufferFormat(c.format),
                                                           c.vanc, c.width2K, c.wideVanc);
        // A combination without a descriptor reports zero lines. There is no frame to fill, so it
        // is skipped.
        if (!d.lineCount) continue;
        // The buffer has exactly the size the descriptor gives, with no guard word. The test has
        // no expectations on the content; an overrun shows up as a write outside the allocation.
        std::vector<uint32_t> frame(size_t(d.lineCount) * d.wordsPerLine);
        Fill10BitYCbCrVideoFrame(frame.data(), ZKR4Standard(c.standard), ZKR4FrameBufferFormat(c.format),
                                 YCbCr10BitPixel{512, 64, 512}, c.vanc, c.width2K, c.wideVanc);
        Fill8BitYCbCrVideoFrame(frame.data(), ZKR4Standard(c.standard), ZKR4FrameBufferFormat(c.format),
                                YCbCrPixel{128, 16, 128}, c.vanc, c.width2K, c.wideVanc);
    }
    // Two 8-bit 4:2:2 pixels share a 32-bit word, hence half of 2160 * 3840 words.
    std::vector<uint32_t> uhd(2160u * 3840u / 2);
    Fill4k8BitYCbCrVideoFrame(uhd.data(), ZKR4_FBF_8BIT_YCBCR, YCbCrPixel{128, 16, 128}, false, false, false);
    // The last four bytes are 128, 16, 128, 16, which read as a little-endian word give
    // 0x10801080.
    EXPECT_EQ(uhd.back(), 0x10801080u);
}

TEST(ZKR4Lines, CentredCopy) {
    struct Case { uint32_t sw, sh, dw, dh; std::vector<uint32_t> expect; };
    // Source pixels are numbered from 1 row by row; 0 is transparent black.
    const Case cases[] = {
        {2, 2, 5, 5, {0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5, 5, 2, 2, {7, 8, 12, 13}},
        {3, 2, 4, 4, {0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}},
        {4, 1, 2, 3, {0, 0, 2, 3, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> src(size_t(c.sw) * c.sh);
        std::iota(src.begin(), src.end(), 1u);
        // The fill value differs from every expected pixel, so a border that the copy leaves alone
        // instead of clearing to 0 is caught.
        std::vector<uint32_t> dst(size_t(c.dw) * c.dh, 0xEEEEEEEE);
        CopyRGBAImageToFrame(src.data(), c.sw, c.sh, dst.data(), c.dw, c.dh);
        EXPECT_EQ(dst, c.expect) << c.sw << "x" << c.sh << " into " << c.dw << "x" << c.dh;
    }
}

}  // namespace
