// The RP 215 finder on frames made here, UTF-8 copies (checked against
// iconv's code page 437), cubic interpolation and the RGBA filters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zkr4rp215.h"
#include "zkr4utils.h"
#include "zkr4utils_lines.h"

namespace {

// Converts through a temporary file and the iconv tool, returning raw code page 437 bytes. A
// character that iconv cannot convert gives a non-zero exit status, which fails the calling test.
std::string Iconv437(const std::string& utf8) {
    std::string path = testing::TempDir() + "/cp437-in.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(utf8.data(), 1, utf8.size(), f);
    std::fclose(f);
    std::string command = "iconv -f UTF-8 -t CP437 " + path;
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    size_t n;
    // The pipe is drained until nothing more arrives; pclose() then waits for the command and
    // yields its status.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(p), 0);
    return out;
}

TEST(Utf8Copy, WholeCharactersOnly) {
    char d[8];
    std::memset(d, 'x', sizeof d);
    // The size counts the terminator: after 'a' three bytes are left, one of them reserved. The
    // rest of the given size is filled with zeros, and nothing beyond it is touched.
    strncpyasutf8(d, "a\xE2\x94\x80", 4);  // the 3-byte character does not fit in the 2 left
    EXPECT_EQ(std::string(d, 4), std::string("a\0\0\0", 4));
    EXPECT_EQ(d[4], 'x');

    std::memset(d, 'x', sizeof d);
    // A size of 1 leaves room for the terminator only, and a size of 0 writes nothing at all.
    strncpyasutf8(d, "abc", 1);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 'x');
    strncpyasutf8(d, "abc", 0);
    EXPECT_EQ(d[1], 'x');

    // A sequence cut off by the end of the source is not copied (nor read past).
    std::vector<char> source = {'a', '\xE2', '\x94', 0};
    std::memset(d, 'x', sizeof d);
    // The lead byte 0xE2 announces three bytes but the terminator comes after two. The destination
    // has room, so the broken sequence is the only reason to stop at 'a'.
    strncpyasutf8(d, source.data(), sizeof d);
    EXPECT_STREQ(d, "a");

    std::memset(d, 'x', sizeof d);
    strncpyasutf8_map_cp437(d, "abc", 1);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 'x');
    strncpyasutf8_map_cp437(d, "abc", 0);
    EXPECT_EQ(d[0], 0);
}

TEST(Utf8Copy, CodePage437MatchesIconv) {
    char d[16];
    std::memset(d, 'x', sizeof d);
    // The accented letter and the line character each become one byte, while the no-break space
    // has no mapping and keeps its two UTF-8 bytes. That makes five bytes and a terminator, and
    // unlike strncpyasutf8() the remainder is not zeroed.
    strncpyasutf8_map_cp437(d, "\xC3\xA9\xE2\x94\x80\xC2\xA0z", sizeof d);
    EXPECT_EQ(std::string(d), std::string("\x82\xC4\xC2\xA0z"));
    EXPECT_EQ(d[6], 'x');  // the rest is left alone

    // Every character of the upper half, against iconv's table.
    std::string utf8;
    // 0xFF is left out because it is the no-break space in code page 437, which the mapping
    // refuses, as checked below.
    for (int b = 0x80; b <= 0xFE; b++) {
        // Build the UTF-8 form of code page 437 byte b through iconv the other way.
        std::string one(1, char(b));
        std::string path = testing::TempDir() + "/cp437-byte.bin";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(one.data(), 1, 1, f);
        std::fclose(f);
        FILE* p = popen(("iconv -f CP437 -t UTF-8 " + path).c_str(), "r");
        char seq[8] = {};
        size_t n = std::fread(seq, 1, sizeof seq, p);
        pclose(p);
        unsigned char mapped = 0;
        // The length comes from iconv's output, as these characters take two or three bytes in
        // UTF-8.
        ASSERT_TRUE(map_utf8_to_codepage437(reinterpret_cast<unsigned char*>(seq), n, &mapped)) << std::hex << b;
        EXPECT_EQ(mapped, b);
        utf8 += std::string(seq, n);
    }
    // The 127 characters gathered from 0x80 to 0xFE must return as one byte each.
    EXPECT_EQ(Iconv437(utf8).size(), 127u);
    unsigned char out = 0;
    const unsigned char nbsp[] = {0xC2, 0xA0}, ascii[] = {'A'}, four[] = {0xF0, 0x9F, 0x98, 0x80};
    // Besides the no-break space, single ASCII bytes and four-byte sequences are refused, so a
    // caller has to copy those itself.
    EXPECT_FALSE(map_utf8_to_codepage437(nbsp, 2, &out));
    EXPECT_FALSE(map_utf8_to_codepage437(ascii, 1, &out));
    EXPECT_FALSE(map_utf8_to_codepage437(four, 4, &out));
}

TEST(Cubic, KernelAndInterpolation) {
    const int32_t* c = CubicKernel();
    // Weights are fixed point with 65536 as one, 32 steps to a sample and the centre at 64. The
    // zeros at whole-sample distances make position 0 return the sample itself.
    EXPECT_EQ(c[64], 65536);
    for (int i : {0, 32, 96, 128})
        EXPECT_EQ(c[i], 0) << i;
    // The four weights used at any position add up to exactly one, so a constant signal keeps its
    // level.
    for (int p = 0; p < 32; p++)
        EXPECT_EQ(c[32 - p] + c[64 - p] + c[96 - p] + c[128 - p], 65536) << p;

    const uint16_t ramp[] = {100, 200, 300, 400};
    // The pointer addresses the second of four samples, since the kernel also uses one before it
    // and two after it. Position 16 is halfway: between 200 and 300 that is 250.
    EXPECT_EQ(CubicInterPolateWord(ramp + 1, 0), 200);
    EXPECT_EQ(CubicInterPolateWord(ramp + 1, 16), 250);  // a ramp is followed exactly
    const uint16_t low[] = {1000, 0, 0, 1000};
    // The outer samples have negative weight, so bright neighbours push the result below zero.
    // Video results are held within 4 to 1019.
    EXPECT_EQ(CubicInterPolateWord(low + 1, 16), 4);  // undershoot clamps to 4
    const uint16_t high[] = {0, 1023, 1023, 0};
    EXPECT_EQ(CubicInterPolateWord(high + 1, 16), 1019);
    // A negative constant must come back unchanged at every position, which a biased rounding of
    // negative sums would break.
    const int16_t flat[] = {-20000, -20000, -20000, -20000};
    for (int p = 0; p < 32; p++)
        EXPECT_EQ(CubicInterPolateAudioWord(flat + 1, p), -20000) << p;
    const int16_t loud[] = {-32768, 32767, 32767, -32768};
    // Overshoot has to stop at the 16-bit limit; wrapping would turn a loud peak negative.
    EXPECT_EQ(CubicInterPolateAudioWord(loud + 1, 16), 32767);
}

TEST(Filters, VerticalAndField) {
    RGBAlphaPixel white{255, 255, 255, 255};
    RGBAlphaPixel v = VerticalFilterPixel(white, white, white);
    // Each share is cut before adding: 255 / 4 + 255 / 2 + 255 / 4 = 63 + 127 + 63 = 253. The
    // field filter adds first and divides once, so it keeps 255.
    EXPECT_EQ(v.Red, 253);
    EXPECT_EQ(v.Alpha, 253);
    RGBAlphaPixel f = FieldInterpolatePixel(white, white);
    EXPECT_EQ(f.Green, 255);
    // The initialisers start with blue and have red third: blue is (0 + 4) / 2 = 2 and red (20 +
    // 21) / 2, cut to 20.
    RGBAlphaPixel a[3] = {{0, 10, 20, 30}, {1, 2, 3, 4}, {9, 9, 9, 9}}, b[3] = {{4, 10, 21, 31}, {3, 2, 5, 6}, {0, 0, 0, 0}};
    RGBAlphaPixel out[3];
    EXPECT_EQ(FieldInterpolateLine(a, b, out, 3), 3);
    EXPECT_EQ(out[0].Blue, 2);
    EXPECT_EQ(out[0].Red, 20);
    EXPECT_EQ(VerticalFilterLine(a, b, a, out, 2), 2);
    EXPECT_EQ(out[0].Red, 20 / 4 + 21 / 2 + 20 / 4);
    // The value to limit is the middle argument, between the lower and upper bounds.
    EXPECT_EQ(intClamp(4, 2, 10), 4);
    EXPECT_EQ(intClamp(4, 12, 10), 10);
    EXPECT_EQ(intClamp(4, 7, 10), 7);
}

// A 10-bit YCbCr frame of 1080i with an RP 215 packet on line 9.
TEST(RP215, FindsThePacketInAncillaryLines) {
    ZKR4Standard standard = GetZKR4StandardFromVideoFormat(ZKR4_FORMAT_1080i_5994);
    ZKR4FormatDescriptor layout = GetFormatDescriptor(standard, ZKR4_FBF_10BIT_YCBCR, true, false, false);
    ASSERT_GT(layout.lineCount, 20u);
    std::vector<uint32_t> frame(size_t(layout.lineCount) * layout.wordsPerLine, 0);
    std::vector<uint16_t> samples(size_t(layout.pixelsPerLine) * 2, 0x200);
    const uint16_t header[5] = {0x000, 0x3FF, 0x3FF, 0x151, 0x101};
    // Chroma and luma alternate, so the odd positions put the header into consecutive luma
    // samples.
    for (int i = 0; i < 5; i++)
        samples[1 + 2 * i] = header[i];
    // The data begins at the seventh luma sample, leaving one after the five header words at its
    // 0x200 fill. Each value sits in the low eight bits, and the decoder must drop the 0x200 added
    // here.
    for (int i = 0; i < 215; i++)
        samples[13 + 2 * i] = uint16_t(0x200 | (i & 0xFF));
    PackLine_16BitYUVto10BitYUV(samples.data(), &frame[size_t(9) * layout.wordsPerLine], layout.pixelsPerLine);

    CZKR4RP215Decoder decoder(frame.data(), ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR);
    EXPECT_EQ(decoder.GetLine(), -1);
    // Locate() prints the position it finds, so the output is captured and compared as well.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(decoder.Locate());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "found l(9) p(0)\n");
    EXPECT_EQ(decoder.GetLine(), 9);
    EXPECT_EQ(decoder.GetPixel(), 0);
    EXPECT_EQ(decoder.GetUserData()[0], 0);
    EXPECT_EQ(decoder.GetUserData()[214], 214);
    EXPECT_FALSE(decoder.Extract());

    // The word packs three samples of 0x200, giving a frame with no header anywhere.
    std::vector<uint32_t> empty(frame.size(), 0x20080200);
    CZKR4RP215Decoder none(empty.data(), ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_YCBCR);
    EXPECT_FALSE(none.Locate());
    // The same frame declared as ARGB is not searched successfully, and both positions stay at -1.
    CZKR4RP215Decoder rgb(frame.data(), ZKR4_FORMAT_1080i_5994, ZKR4_FBF_ARGB);
    EXPECT_FALSE(rgb.Locate());
    EXPECT_EQ(rgb.GetLine(), -1);
    EXPECT_EQ(rgb.GetPixel(), -1);
}

TEST(RP215, FindsTheLastMatchOfTheFirstDpxLine) {
    ZKR4Standard standard = GetZKR4StandardFromVideoFormat(ZKR4_FORMAT_1080i_5994);
    ZKR4FormatDescriptor layout = GetFormatDescriptor(standard, ZKR4_FBF_10BIT_DPX, true, false, false);
    std::vector<uint32_t> frame(size_t(layout.lineCount) * layout.wordsPerLine, 0x80000000u);
    const uint16_t header[5] = {0x000, 0x3FF, 0x3FF, 0x151, 0x101};
    // Green in bits 12-21 of a big-endian word.
    auto put = [&](uint32_t line, uint32_t pixel, const uint16_t* values) {
        // Each header value takes the green of one pixel, so a header spans five consecutive words
        // here.
        for (int i = 0; i < 5; i++)
            frame[size_t(line) * layout.wordsPerLine + pixel + i] = __builtin_bswap32(uint32_t(values[i]) << 12);
    };
    put(12, 3, header);
    put(12, 40, header);
    put(20, 0, header);
    CZKR4RP215Decoder decoder(frame.data(), ZKR4_FORMAT_1080i_5994, ZKR4_FBF_10BIT_DPX);
    ASSERT_TRUE(decoder.Locate());
    EXPECT_EQ(decoder.GetLine(), 12);
    EXPECT_EQ(decoder.GetPixel(), 40);
}

}  // namespace
