// SDK line utilities: row sizes, colour transcoding, line converters, the
// frame-buffer dispatcher (RGB results decoded by ffmpeg), resamplers and
// quadrant copies.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "zkr4ffmpegpeer.h"
#include "zkr4utils.h"
#include "zkr4videoutilities.h"

namespace {

// Casting from int lets the tables below pass values outside the enum, such as -1 and 26.
ZKR4FrameBufferFormat FBF(int v) { return ZKR4FrameBufferFormat(v); }

// Format 0 rounds up to blocks of 48 pixels in 128 bytes: 720 pixels are exactly 15 blocks or 1920
// bytes, one more pixel starts a sixteenth block and gives 2048, and a single pixel still costs
// 128. Formats for which the function has no row size return 0, as do values out of range, so a
// caller has to check for 0 before using the result as a pitch.
TEST(ZKR4VideoUtilities, RowBytes) {
    struct Case { int format; uint32_t width, bytes; };
    const Case cases[] = {
        {0, 1920, 5120}, {8, 1920, 5120}, {0, 1280, 3456}, {0, 720, 1920}, {0, 721, 2048}, {0, 1, 128}, {1, 1920, 3840},
        {5, 720, 1440},  {2, 1920, 7680}, {20, 10, 40},    {9, 960, 480},  {12, 100, 300}, {13, 1, 3},
        {16, 1920, 11520}, {11, 1920, 0}, {10, 1920, 0},   {14, 1920, 0},  {26, 1920, 0},  {-1, 1920, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CalcRowBytesForFormat(FBF(c.format), c.width), c.bytes) << c.format;
}

TEST(ZKR4VideoUtilities, YCbCrToRGBLevels) {
    // The luma is 16 bits wide so that one field can hold both 10-bit and 8-bit levels.
    struct Case { uint16_t y; int kind; uint16_t expect; };
    // kind: 0-3 10->8 (SD, HD, SD SMPTE, HD SMPTE); 4-7 10->10; 8-11 8->8 with Y scaled to 8 bits.
    const Case cases[] = {
        {940, 0, 255}, {940, 1, 255}, {940, 2, 234}, {940, 3, 235}, {64, 0, 0},    {64, 2, 16},  {64, 3, 16},
        {940, 4, 1020}, {940, 5, 1022}, {940, 6, 937}, {940, 7, 940}, {64, 6, 64}, {64, 5, 0},
        {235, 8, 255}, {235, 9, 255}, {16, 10, 16}, {16, 11, 16}, {16, 8, 0},
    };
    for (const auto& c : cases) {
        uint16_t r = 0, g = 0, b = 0, a = 0;
        if (c.kind < 4) {
            // Chroma at the midpoint 512 makes the pixel grey, so red, green and blue must all
            // come out equal and one expected value serves the three. Full-range conversions
            // stretch luma 64 to 940 over the whole output range, while the Smpte ones keep black
            // at 16 and white near 235.
            const YCbCr10BitAlphaPixel in{200, 512, c.y, 512};
            RGBAlphaPixel out;
            // The order of this array must match the kind numbers in the table above, since the
            // kind is used as the index.
            void (*const f[4])(const YCbCr10BitAlphaPixel*, RGBAlphaPixel*) = {
                SDConvert10BitYCbCrtoRGB, HDConvert10BitYCbCrtoRGB, SDConvert10BitYCbCrtoRGBSmpte,
                HDConvert10BitYCbCrtoRGBSmpte};
            f[c.kind](&in, &out);
            r = out.Red, g = out.Green, b = out.Blue, a = out.Alpha;
        } else if (c.kind < 8) {
            const YCbCr10BitAlphaPixel in{200, 512, c.y, 512};
            RGBAlpha10BitPixel out;
            void (*const f[4])(const YCbCr10BitAlphaPixel*, RGBAlpha10BitPixel*) = {
                SDConvert10BitYCbCrto10BitRGB, HDConvert10BitYCbCrto10BitRGB, SDConvert10BitYCbCrto10BitRGBSmpte,
                HDConvert10BitYCbCrto10BitRGBSmpte};
            // Kinds 4 to 7 map to entries 0 to 3. Ten-bit white lands on slightly different values
            // per matrix (1020 for SD and 1022 for HD), and the test pins those exact results.
            f[c.kind - 4](&in, &out);
            r = out.Red, g = out.Green, b = out.Blue, a = out.Alpha;
        } else {
            // In 8 bits the chroma midpoint is 128.
            const YCbCrAlphaPixel in{200, 128, uint8_t(c.y), 128};
            RGBAlphaPixel out;
            void (*const f[4])(const YCbCrAlphaPixel*, RGBAlphaPixel*) = {
                SDConvertYCbCrtoRGB, HDConvertYCbCrtoRGB, SDConvertYCbCrtoRGBSmpte, HDConvertYCbCrtoRGBSmpte};
            f[c.kind - 8](&in, &out);
            r = out.Red, g = out.Green, b = out.Blue, a = out.Alpha;
        }
        EXPECT_EQ(r, c.expect) << "Y " << c.y << " kind " << c.kind;
        EXPECT_EQ(g, c.expect) << "Y " << c.y << " kind " << c.kind;
        EXPECT_EQ(b, c.expect) << "Y " << c.y << " kind " << c.kind;
        // Alpha is carried over unscaled, even where the colour goes from 10 to 8 bits.
        EXPECT_EQ(a, 200);
    }
}

// White through the HD matrix gives luma 936 where SD gives 939, and chroma 513 instead of 512.
// These are the exact results of the integer arithmetic, so a change in coefficients or rounding
// shows up here.
TEST(ZKR4VideoUtilities, RGBToYCbCr) {
    struct Case { uint8_t r, g, b; bool sd, tenBit; uint16_t y, cb, cr; };
    const Case cases[] = {
        {255, 255, 255, true, true, 939, 512, 512}, {255, 255, 255, false, true, 936, 513, 513},
        {0, 0, 0, true, true, 64, 512, 512},        {255, 0, 0, false, true, 249, 412, 948},
        {0, 0, 0, false, false, 16, 128, 128},      {255, 255, 255, true, false, 235, 128, 128},
        {255, 255, 255, false, false, 234, 128, 128},
    };
    for (const auto& c : cases) {
        // The struct stores blue first, then green, red and alpha, so the table's r, g, b order is
        // reversed here.
        const RGBAlphaPixel in{c.b, c.g, c.r, 0};
        if (c.tenBit) {
            // The converters are overloaded on the output type, so a cast to the full function
            // pointer type is needed to pick the 10-bit version inside the conditional expression.
            YCbCr10BitPixel out;
            (c.sd ? static_cast<void (*)(const RGBAlphaPixel*, YCbCr10BitPixel*)>(SDConvertRGBAlphatoYCbCr)
                  : static_cast<void (*)(const RGBAlphaPixel*, YCbCr10BitPixel*)>(HDConvertRGBAlphatoYCbCr))(&in, &out);
            EXPECT_EQ(out.y, c.y);
            EXPECT_EQ(out.cb, c.cb);
            EXPECT_EQ(out.cr, c.cr);
        } else {
            // The same names with a YCbCrPixel output select the 8-bit version.
            YCbCrPixel out;
            (c.sd ? static_cast<void (*)(const RGBAlphaPixel*, YCbCrPixel*)>(SDConvertRGBAlphatoYCbCr)
                  : static_cast<void (*)(const RGBAlphaPixel*, YCbCrPixel*)>(HDConvertRGBAlphatoYCbCr))(&in, &out);
            EXPECT_EQ(out.y, c.y);
            EXPECT_EQ(out.cb, c.cb);
            EXPECT_EQ(out.cr, c.cr);
        }
    }
}

// Unpacked lines hold two 16-bit samples per pixel: chroma at even indexes, Cb and Cr taking
// turns, and luma at odd indexes.
TEST(ZKR4VideoUtilities, LineConverters) {
    // Alpha from luma: both pixels of the pair carry the even luma / 4.
    const uint16_t pair[4] = {512, 940, 512, 500};
    RGBAlphaPixel rgb[2];
    ConvertLinetoRGB(pair, rgb, 2, false, false, true);
    EXPECT_EQ(rgb[0].Alpha, 235);
    // The second pixel's own luma of 500 would give 125, so 235 proves that the alpha comes from
    // the first pixel of the pair.
    EXPECT_EQ(rgb[1].Alpha, 235);
    ConvertLinetoRGB(pair, rgb, 2, false, false, false);
    // With the last flag off the alpha is 0 rather than opaque. Red at 255 for luma 940 shows
    // full-range output.
    EXPECT_EQ(rgb[0].Alpha, 0);
    EXPECT_EQ(rgb[0].Red, 255);

    uint32_t word = 0;
    const uint16_t ya[2] = {512, 64};
    ConvertLineto10BitYCbCrA(ya, &word, 1);
    // Luma sits in the low 10 bits and chroma in the middle 10. The 940 in the top 10 bits is a
    // constant from the converter, as the input has only two samples.
    EXPECT_EQ(word, (940u << 20) + (512u << 10) + 64u);

    const RGBAlphaPixel px{1, 2, 3, 4};
    ConvertLineto10BitRGB(&px, &word, 1);
    // Each 8-bit component is shifted up by 2 to make 10 bits, with red lowest, green at bit 10
    // and blue at bit 20, so blue 1 ends up as 1 << 22. The alpha of 4 is dropped.
    EXPECT_EQ(word, (1u << 22) + (2u << 12) + (3u << 2));
    RGBAlpha10BitPixel p10;
    ConvertRGBLineto10BitRGB(&px, &p10, 1);
    EXPECT_EQ(p10.Blue, 4);
    // Here alpha is widened like the colours: 4 << 2 = 16.
    EXPECT_EQ(p10.Alpha, 16);

    // The odd pixel takes the mean chroma of its pair and the next one.
    const uint16_t two[8] = {400, 500, 600, 500, 600, 500, 800, 500};
    RGBAlpha10BitPixel out[4];
    ConvertLineto10BitRGB(two, out, 4, false, false);
    RGBAlpha10BitPixel mid;
    // The first pair has chroma 400 and 600, the next 600 and 800, so the means are 500 for Cb and
    // 700 for Cr. Luma is 500 everywhere, which leaves chroma as the only difference between the
    // pixels.
    const YCbCr10BitAlphaPixel meanIn{0, 500, 500, 700};
    HDConvert10BitYCbCrto10BitRGB(&meanIn, &mid);
    EXPECT_EQ(out[1].Red, mid.Red);
    EXPECT_EQ(out[1].Blue, mid.Blue);

    // Odd widths and lone pixels read and write only their own samples.
    for (uint32_t width : {1u, 3u, 5u, 1281u}) {
        // Each buffer is sized for exactly this width, so a converter that rounds an odd width up
        // to a full pair would touch memory beyond the vector.
        std::vector<uint16_t> line(size_t(width) * 2, 512);
        std::vector<RGBAlphaPixel> o8(width);
        std::vector<RGBAlpha10BitPixel> o10(width);
        std::vector<RGBAlpha16BitPixel> o16(width);
        std::vector<uint8_t> bytes(size_t(width) * 2, 128);
        ConvertLinetoRGB(line.data(), o8.data(), width, true, true, true);
        ConvertLinetoRGB(bytes.data(), o8.data(), width, true, true);
        ConvertLineto10BitRGB(line.data(), o10.data(), width, false, true);
        ConvertLineto16BitRGB(line.data(), o16.data(), width, false, false);
        std::vector<RGBAlphaPixel> src(width, RGBAlphaPixel{10, 20, 30, 0});
        ConvertLineToYCbCr422(src.data(), bytes.data(), width, 0, true);
        ConvertLineToYCbCr422(src.data(), line.data(), width, 0, false);
        Convert8BitYCbCrToYUY2(bytes.data(), width);
        // The packed form groups pixels, so its word count comes from PackedLineWords and not from
        // a plain multiple of the width.
        std::vector<uint32_t> words(PackedLineWords(width));
        PackTo10BitYCbCrBuffer(line.data(), words.data(), width);
        UnPack10BitYCbCrBuffer(words.data(), line.data(), width);
        MakeUnPacked10BitYCbCrBuffer(line.data(), 64, 512, 512, width);
        // The last sample has the odd index 2 * width - 1, which makes it luma at odd widths too,
        // and the call above filled luma with 64.
        EXPECT_EQ(line.back(), (width & 1) ? 64 : 64);
    }

    // RGB to 4:2:2: the even pixel gives the chroma, output from the even start.
    const RGBAlphaPixel whiteRed[2] = {{255, 255, 255, 0}, {0, 0, 255, 0}};
    // The fill value 9 marks bytes that the converter must leave alone.
    uint8_t b422[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ConvertLineToYCbCr422(whiteRed, b422, 2, 3, true);
    // Start pixel 3 is moved down to 2, which is byte 4, so the first four bytes keep their 9.
    // Both chroma bytes are the neutral 128 of the white pixel; the red one adds only its luma,
    // 81.
    EXPECT_EQ(std::vector<uint8_t>(b422, b422 + 8), (std::vector<uint8_t>{9, 9, 9, 9, 128, 235, 128, 81}));
    uint16_t s422[4];
    ConvertLineToYCbCr422(whiteRed, s422, 2, 0, false);
    EXPECT_EQ(std::vector<uint16_t>(s422, s422 + 4), (std::vector<uint16_t>{513, 936, 513, 249}));

    // Byte reorderers.
    uint8_t four[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ConvertARGBYCbCrToRGBA(four, 2);
    // All four bytes of each pixel are reversed.
    EXPECT_EQ(std::vector<uint8_t>(four, four + 8), (std::vector<uint8_t>{3, 2, 1, 0, 7, 6, 5, 4}));
    uint8_t abgr[4] = {0, 1, 2, 3};
    ConvertARGBYCbCrToABGR(abgr, 1);
    // Only bytes 0 and 2 change places; byte 3, the alpha, stays.
    EXPECT_EQ(std::vector<uint8_t>(abgr, abgr + 4), (std::vector<uint8_t>{2, 1, 0, 3}));
    uint8_t rgb3[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Source and destination are the same buffer. The second pixel reads bytes 4 to 6 and writes
    // bytes 3 to 5, so the converter has to load the whole pixel before it stores anything, or the
    // 4 would be lost.
    ConvertARGBToRGB(rgb3, rgb3, 2);
    EXPECT_EQ(std::vector<uint8_t>(rgb3, rgb3 + 6), (std::vector<uint8_t>{2, 1, 0, 6, 5, 4}));
    const uint16_t argb16[4] = {10, 20, 30, 40};
    uint16_t rgb16[3];
    Convert16BitARGBTo16BitRGBEx(argb16, rgb16, 1);
    // The fourth word, alpha, is left out and the other three are reversed.
    EXPECT_EQ(std::vector<uint16_t>(rgb16, rgb16 + 3), (std::vector<uint16_t>{30, 20, 10}));
}

// Kinds 0 to 2 place three 10-bit fields in one word: red lowest for kind 0, red highest and
// shifted up by 2 for the DPX forms, with kind 1 also byte-swapped. Kind 3 keeps the top 8 bits of
// each colour in the low three bytes and collects the leftover low 2 bits from bit 24 on, giving 2
// for blue, 1 for green and 3 for red.
TEST(ZKR4VideoUtilities, RGBPackers) {
    struct Case { int kind; uint32_t expect; };
    const Case cases[] = {
        {0, 0x3FFu | (0x155u << 10) | (0x2AAu << 20)},
        {1, __builtin_bswap32((0x3FFu << 22) | (0x155u << 12) | (0x2AAu << 2))},
        {2, (0x3FFu << 22) | (0x155u << 12) | (0x2AAu << 2)},
        {3, (0x2AAu >> 2) | ((0x155u >> 2) << 8) | ((0x3FFu >> 2) << 16) | (2u << 24) | (1u << 26) | (3u << 28)},
    };
    for (const auto& c : cases) {
        // Two pixels are needed because packing happens in place: the second word must follow
        // directly after the first, in space that the first unpacked pixel occupied.
        RGBAlpha10BitPixel px[2] = {{0x2AA, 0x155, 0x3FF, 0}, {0x2AA, 0x155, 0x3FF, 0}};
        if (c.kind == 0) PackRGB10BitFor10BitRGB(px, 2);
        if (c.kind == 1) PackRGB10BitFor10BitDPX(px, 2, true);
        if (c.kind == 2) PackRGB10BitFor10BitDPX(px, 2, false);
        if (c.kind == 3) PackRGB10BitFor10BitRGBPacked(px, 2);
        uint32_t w[2];
        // Copying the bytes out avoids reading the pixel structs through a pointer to another
        // type.
        std::memcpy(w, px, 8);
        EXPECT_EQ(w[0], c.expect) << c.kind;
        EXPECT_EQ(w[1], c.expect) << c.kind;
    }
}

// A colour line through the dispatcher, repeated into a frame and decoded by
// ffmpeg in the matching pixel format.
TEST(ZKR4VideoUtilities, DispatcherOutputDecodesWithFfmpeg) {
    const uint32_t w = 64, h = 4;
    // 75% yellow in HD 10-bit: converts to R, G high, B low.
    std::vector<uint16_t> line(size_t(w) * 2);
    MakeUnPacked10BitYCbCrBuffer(line.data(), 674, 176, 543, w);
    RGBAlphaPixel ref[2];
    // The dispatcher is not told which matrix to use and picks it from the width, so the reference
    // has to ask for SD explicitly to match.
    ConvertLinetoRGB(line.data(), ref, 2, true, false);  // 64 wide is SD
    struct Case { int format; const char* ff; int bpp; int r, g, b; };
    // The ffmpeg names give the byte order in memory: ZKR4_FBF_ARGB is stored as blue, green, red,
    // alpha, and ZKR4_FBF_RGBA as alpha, red, green, blue.
    const Case cases[] = {
        {ZKR4_FBF_ARGB, "bgra", 4, 2, 1, 0},  {ZKR4_FBF_RGBA, "argb", 4, 1, 2, 3}, {ZKR4_FBF_ABGR, "rgba", 4, 0, 1, 2},
        {ZKR4_FBF_24BIT_RGB, "rgb24", 3, 0, 1, 2}, {ZKR4_FBF_24BIT_BGR, "bgr24", 3, 2, 1, 0},
    };
    for (const auto& c : cases) {
        // Eight bytes per pixel is more than the widest format tested here needs, which is 6 bytes
        // for 48-bit RGB.
        std::vector<uint32_t> conv(size_t(w) * 2);
        ConvertUnpacked10BitYCbCrToPixelFormat(line.data(), conv.data(), w, FBF(c.format));
        const uint32_t rowBytes = CalcRowBytesForFormat(FBF(c.format), w);
        ASSERT_EQ(rowBytes, w * uint32_t(c.bpp));
        std::vector<uint8_t> frame;
        // Only rowBytes of the conversion buffer are taken per line, since ffmpeg expects raw
        // lines without padding.
        for (uint32_t l = 0; l < h; ++l)
            frame.insert(frame.end(), reinterpret_cast<uint8_t*>(conv.data()),
                         reinterpret_cast<uint8_t*>(conv.data()) + rowBytes);
        std::vector<uint8_t> rgb;
        // A failed conversion ends the test here, before the decoded buffer is indexed.
        ASSERT_TRUE(zkr4test::FfmpegConvert(frame, std::string("-f rawvideo -pix_fmt ") + c.ff + " -s 64x4", "rgb24",
                                            rgb));
        ASSERT_EQ(rgb.size(), size_t(w) * h * 3);
        // The first pixel, the end of the first line and the last pixel of the frame are sampled;
        // a wrong pixel size would shift the colours at the later positions.
        for (size_t p : {size_t(0), size_t(63), size_t(w * h - 1)}) {
            EXPECT_EQ(rgb[3 * p], ref[0].Red) << c.ff;
            EXPECT_EQ(rgb[3 * p + 1], ref[0].Green) << c.ff;
            EXPECT_EQ(rgb[3 * p + 2], ref[0].Blue) << c.ff;
        }
    }
    // 48-bit RGB: 16-bit little-endian words Red, Green, Blue.
    std::vector<uint32_t> conv(size_t(w) * 2);
    ConvertUnpacked10BitYCbCrToPixelFormat(line.data(), conv.data(), w, ZKR4_FBF_48BIT_RGB);
    std::vector<uint8_t> frame(reinterpret_cast<uint8_t*>(conv.data()), reinterpret_cast<uint8_t*>(conv.data()) + w * 6);
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(zkr4test::FfmpegConvert(frame, "-f rawvideo -pix_fmt rgb48le -s 64x1", "rgb24", rgb));
    RGBAlpha10BitPixel ref10[2];
    ConvertLineto10BitRGB(line.data(), ref10, 2, true, false);
    // ffmpeg reduces the 16-bit words to 8 bits, which must agree with the top 8 bits of the
    // 10-bit reference.
    EXPECT_EQ(rgb[0], ref10[0].Red >> 2);
    EXPECT_EQ(rgb[1], ref10[0].Green >> 2);
    // The YCbCr DPX form is the v210 word shifted up by 2 and stored big-endian.
    ConvertUnpacked10BitYCbCrToPixelFormat(line.data(), conv.data(), w, ZKR4_FBF_10BIT_YCBCR_DPX);
    // Word 0 holds Cb in the low 10 bits, then luma, then Cr. After the shift by 2 the unused bits
    // are at the bottom instead of the top.
    EXPECT_EQ(conv[0], __builtin_bswap32((176u | (674u << 10) | (543u << 20)) << 2));
    // Formats without a conversion leave the words alone.
    std::fill(conv.begin(), conv.end(), 0x5A5A5A5A);
    ConvertUnpacked10BitYCbCrToPixelFormat(line.data(), conv.data(), w, ZKR4_FBF_8BIT_HDV);
    EXPECT_EQ(conv[0], 0x5A5A5A5Au);
}

TEST(ZKR4VideoUtilities, Resamplers) {
    using zkr4resample::CubicInterPolateAudioWord;
    using zkr4resample::CubicInterPolateWord;
    const uint16_t flat[4] = {500, 500, 500, 500}, top[4] = {1023, 1023, 1023, 1023}, zero[4] = {0, 0, 0, 0};
    // The interpolator reads one sample before the pointer and two after it, so callers must pass
    // a position with those neighbours, here index 1 of 4.
    EXPECT_EQ(CubicInterPolateWord(flat + 1, 0), 500);
    // Video results are clamped to 4 to 1019, even when every input sample lies outside that
    // range.
    EXPECT_EQ(CubicInterPolateWord(top + 1, 7), 1019);
    EXPECT_EQ(CubicInterPolateWord(zero + 1, 7), 4);
    const int16_t low[4] = {-32768, -32768, -32768, -32768}, high[4] = {32767, 32767, 32767, 32767};
    // Audio is clamped to a symmetric range, so -32768 comes out as -32767.
    EXPECT_EQ(CubicInterPolateAudioWord(low + 1, 13), -32767);
    EXPECT_EQ(CubicInterPolateAudioWord(high + 1, 13), 32767);
    // The four weights used at each of the 32 phases add up to 65536, which is 1.0 in 16-bit fixed
    // point. Without that, a constant signal would change level from phase to phase. Phase 0 reads
    // index 128, so the table needs at least 129 entries.
    for (int p = 0; p < 32; ++p)
        EXPECT_EQ(zkr4resample::kCubicCoef[32 - p] + zkr4resample::kCubicCoef[64 - p] +
                      zkr4resample::kCubicCoef[96 - p] + zkr4resample::kCubicCoef[128 - p],
                  65536);

    // Flat lines stay flat; exact-size buffers, odd widths, end past the source.
    struct Case { int32_t sw, dw; uint16_t start, end; };
    const Case cases[] = {{1920, 2048, 0, 1920}, {2048, 1920, 0, 2048}, {7, 13, 0, 7}, {13, 7, 2, 500}, {1, 5, 0, 1}};
    for (const auto& c : cases) {
        std::vector<uint16_t> src(size_t(c.sw), 700), dst(size_t(c.dw), 1);
        ReSampleLine(src.data(), dst.data(), c.start, c.end, c.sw, c.dw);
        // The source start is scaled to the output width, and output before it is not checked. For
        // 13 to 7 with start 2 that is 7 * 2 / 13 = 1, so checking begins at index 1.
        const int64_t first = int64_t(c.dw) * c.start / c.sw;
        for (int64_t i = first; i < c.dw; ++i) ASSERT_EQ(dst[size_t(i)], 700) << c.sw << "->" << c.dw << " @" << i;
        std::vector<RGBAlphaPixel> rs(size_t(c.sw), RGBAlphaPixel{10, 20, 30, 255}), rd(size_t(c.dw));
        ReSampleLine(rs.data(), rd.data(), c.start, c.end, c.sw, c.dw);
        EXPECT_EQ(rd.back().Green, 20);
        EXPECT_EQ(rd.back().Alpha, 255);
        // The output has room for two interleaved channels and is prefilled with 9. The resampler
        // writes one channel with a stride of 2.
        std::vector<int16_t> as(size_t(c.sw), -1200), ad(size_t(c.dw) * 2, 9);
        ReSampleAudio(as.data(), ad.data(), 0, uint16_t(c.sw), c.sw, c.dw, 2);
        EXPECT_EQ(ad[0], -1200);
        EXPECT_EQ(ad[size_t(c.dw - 1) * 2], -1200);
        // The slot of the other channel must keep its fill value.
        EXPECT_EQ(ad[1], 9);
        // The line is resampled in place, so the buffer needs room for the longer of the two
        // widths. When the line grows, output must not overwrite source samples that are still to
        // be read.
        std::vector<uint16_t> yc(size_t(std::max(c.sw, c.dw)) * 2);
        MakeUnPacked10BitYCbCrBuffer(yc.data(), 600, 300, 800, uint32_t(c.sw));
        ReSampleYCbCrSampleLine(yc.data(), yc.data(), c.sw, c.dw);
        EXPECT_EQ(yc[1], 600);
        EXPECT_EQ(yc[size_t(c.dw) * 2 - 1], 600);
        if (c.dw >= 2 && c.sw >= 2) {  // a one-pixel line has no Cr
            EXPECT_EQ(yc[0], 300);
            EXPECT_EQ(yc[2], 800);
        }
    }
}

// Quadrants are numbered 0 to 3: top left, top right, bottom left, bottom right.
TEST(ZKR4VideoUtilities, Quadrants) {
    // 4 lines of 8 bytes, byte = line * 8 + column.
    std::vector<uint8_t> frame(32);
    std::iota(frame.begin(), frame.end(), 0);
    std::vector<uint8_t> stacked(32);
    StackQuadrants(frame.data(), 4, 4, 8, stacked.data());
    EXPECT_EQ(std::vector<uint8_t>(stacked.begin(), stacked.begin() + 8), (std::vector<uint8_t>{0, 1, 2, 3, 8, 9, 10, 11}));
    EXPECT_EQ(std::vector<uint8_t>(stacked.end() - 8, stacked.end()),
              (std::vector<uint8_t>{20, 21, 22, 23, 28, 29, 30, 31}));

    std::vector<uint8_t> wide(4 * 32);
    std::iota(wide.begin(), wide.end(), 0);
    std::vector<uint8_t> q(2 * 16);
    CopyFromQuadrant(wide.data(), 4, 32, 1, q.data(), 8);
    EXPECT_EQ(q[0], 8);  // 8 bytes left of the middle of line 0
    CopyFromQuadrant(wide.data(), 4, 32, 3, q.data(), 100);  // overlap cut to the half line
    // Quadrant 3 begins at 2 * 32 + 16 = 80. The overlap of 100 is limited to 16, so the copy
    // starts at byte 64 and never reaches back into the line before.
    EXPECT_EQ(q[0], 64);

    std::vector<uint8_t> out(4 * 32, 0);
    std::vector<uint8_t> img(2 * 16, 7);
    // The sizes passed are those of the quadrant, so the target has twice the lines and twice the
    // row bytes: 4 lines of 32.
    CopyToQuadrant(img.data(), 2, 16, 3, out.data(), 0);
    EXPECT_EQ(out[2 * 32 + 16], 7);
    // The byte just left of the quadrant must stay 0, which shows that nothing spills over the
    // middle of the line.
    EXPECT_EQ(out[2 * 32 + 15], 0);
    EXPECT_EQ(out.back(), 7);
}

}  // namespace
