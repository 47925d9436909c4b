// Line-21 waveform: template, data cells, decoding, 8/10-bit conversion, and
// the line read back by ffmpeg's readeia608 filter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vyxtestenv.h"
#include "zkr4line21captioner.h"

namespace {

// Checks the line-21 caption encoder pixel by pixel on a 720-pixel 2vuy line, then its decoder,
// its 8/10-bit conversions and, through ffmpeg, whether another reader finds the same bytes. Luma
// picks the odd bytes, since 2vuy alternates chroma and luma. The tests share one geometry: a
// clock run-in, a start bit, then sixteen data cells of 27 pixels from pixel 276, low bit first.
// EncodeLine hands back a buffer that the captioner reuses, so a line has to be copied before the
// next encode if it is still needed.
int Luma(const unsigned char* line, int pixel) { return line[2 * pixel + 1]; }

TEST(Line21Captioner, FirstEncodeBuildsTheTemplate) {
    CZKR4Line21Captioner cap;
    // A new captioner has no template and reports offset 0; the first EncodeLine builds it.
    EXPECT_FALSE(cap.Initialised());
    EXPECT_EQ(cap.StartOffset(), 0u);
    const unsigned char* line = cap.EncodeLine(char(0x80), char(0x80));
    EXPECT_TRUE(cap.Initialised());
    EXPECT_EQ(cap.StartOffset(), 7u);
    EXPECT_EQ(cap.DataStart(), 276u);
    // One period of the run-in, 27 pixels long. Pixels 14 to 202 are 189 = 7 * 27, so seven whole
    // periods follow one another and the index wraps at 27.
    const int clock[27] = {16, 17, 22, 29, 38, 49, 61, 74, 86, 98, 108, 116, 122, 125,
                           125, 122, 116, 108, 98, 86, 74, 61, 49, 38, 29, 22, 17};
    for (int p = 0; p < 720; ++p) ASSERT_EQ(line[2 * p], 128) << "chroma at " << p;
    for (int p = 0; p <= 13; ++p) EXPECT_EQ(Luma(line, p), 16) << p;
    for (int p = 14; p <= 202; ++p) EXPECT_EQ(Luma(line, p), clock[(p - 14) % 27]) << p;
    for (int p = 203; p <= 247; ++p) EXPECT_EQ(Luma(line, p), 16) << p;
    // Edges are not steps: the level climbs over three pixels, 36, 71, 106, before it reaches 126.
    // The start bit then stays flat up to the first data cell at 276.
    EXPECT_EQ(Luma(line, 248), 36);
    EXPECT_EQ(Luma(line, 249), 71);
    EXPECT_EQ(Luma(line, 250), 106);
    for (int p = 251; p <= 275; ++p) EXPECT_EQ(Luma(line, p), 126) << p;
    for (int p = 711; p < 720; ++p) EXPECT_EQ(Luma(line, p), 16) << p;
}

TEST(Line21Captioner, NullBytesLeaveOnlyTheParityBitsHigh) {
    CZKR4Line21Captioner cap;
    const unsigned char* line = cap.EncodeLine(char(0x80), char(0x80));
    for (int k = 0; k < 8; ++k) {
        // 0x80 has only bit 7 set, and that bit is sent last, so only the eighth cell of each byte
        // is high.
        const int level = k == 7 ? 126 : 16;
        // Each cell is three edge pixels and 24 flat ones. For k = 0 the cell starts at 276 and is
        // flat from 279 to 302; the second byte lies 8 * 27 = 216 pixels further on.
        for (int p = 279 + 27 * k; p <= 302 + 27 * k; ++p) ASSERT_EQ(Luma(line, p), level) << "c1 bit " << k << " px " << p;
        for (int p = 495 + 27 * k; p <= 518 + 27 * k; ++p) ASSERT_EQ(Luma(line, p), level) << "c2 bit " << k << " px " << p;
    }
    // Start bit high to bit 0 low; c1 bit 7 high to c2 bit 0 low; c2 bit 7 high to black.
    for (int edge : {276, 492, 708}) {
        // A falling edge runs through the same three levels in reverse.
        EXPECT_EQ(Luma(line, edge), 106);
        EXPECT_EQ(Luma(line, edge + 1), 71);
        EXPECT_EQ(Luma(line, edge + 2), 36);
    }
    // Bit 6 low to bit 7 high inside each byte.
    EXPECT_EQ(Luma(line, 279 + 27 * 6 + 24), 36);
    EXPECT_EQ(Luma(line, 279 + 27 * 6 + 26), 106);
}

TEST(Line21Captioner, LaterCallsRewriteOnlyTheDataPixels) {
    CZKR4Line21Captioner reference, cap;
    // The range takes its start from one call and its end from another, which is valid only
    // because both calls return the same buffer.
    std::vector<unsigned char> tmpl(reference.EncodeLine(char(0x80), char(0x80)),
                                    reference.EncodeLine(char(0x80), char(0x80)) + 1440);
    // A first encode with other bytes puts the captioner in the state of a later call, where stale
    // data cells would show.
    cap.EncodeLine(char(0x94), char(0x2C));
    const unsigned char* line = cap.EncodeLine(char(0xFF), char(0x01));
    for (int p = 0; p < 720; ++p)
        if (p < 276 || p > 710) {
            // Outside 276 to 710, the data cells and their last edge, the line must still equal
            // the template.
            ASSERT_EQ(Luma(line, p), Luma(tmpl.data(), p)) << p;
        }
    EXPECT_EQ(Luma(line, 279), 126);        // 0xFF bit 0
    EXPECT_EQ(Luma(line, 495 + 27), 16);    // 0x01 bit 1
}

TEST(Line21Captioner, DecodeReadsBackEveryByte) {
    // The reader has not encoded anything, so decoding must work without a template built
    // beforehand.
    CZKR4Line21Captioner cap, reader;
    for (int a = 0; a < 256; ++a) {
        // All 256 first bytes are tried, so values with wrong parity are included. The decoder
        // returns them with bit 7 as it was sent and does not reject them.
        for (int b : {0, 0x80, 255 - a, a, 0x2C, 0xFF}) {
            const unsigned char* line = cap.EncodeLine(char(a), char(b));
            unsigned char c1 = 0, c2 = 0;
            ASSERT_TRUE(reader.DecodeLine(line, c1, c2)) << a << " " << b;
            ASSERT_EQ(c1, a);
            ASSERT_EQ(c2, b);
        }
    }
}

TEST(Line21Captioner, DecodeRefusesLinesWithoutFramingAndUsesTheDataThreshold) {
    CZKR4Line21Captioner cap;
    std::vector<unsigned char> black(1440);
    for (int p = 0; p < 720; ++p) black[2 * p] = 128, black[2 * p + 1] = 16;
    unsigned char c1 = 0, c2 = 0;
    EXPECT_FALSE(cap.DecodeLine(black.data(), c1, c2));
    // A refused line sets both outputs to 0xFF; the zeros they held before do not survive.
    EXPECT_EQ(c1, 0xFF);
    EXPECT_EQ(c2, 0xFF);

    std::vector<unsigned char> line(cap.EncodeLine(0, 0), cap.EncodeLine(0, 0) + 1440);
    // A missing start bit of value one fails the framing.
    std::vector<unsigned char> noStart = line;
    // Pixel 264 lies inside the start bit, which is flat from 251 to 275.
    noStart[2 * 264 + 1] = 16;
    EXPECT_FALSE(cap.DecodeLine(noStart.data(), c1, c2));
    // 71 counts as high for framing but low for data; 72 is a data one.
    line[2 * 291 + 1] = 71;
    // Pixel 291 is in the middle of the first data cell, 279 to 302, so changing this one sample
    // changes bit 0 of the first byte.
    ASSERT_TRUE(cap.DecodeLine(line.data(), c1, c2));
    EXPECT_EQ(c1, 0);
    line[2 * 291 + 1] = 72;
    ASSERT_TRUE(cap.DecodeLine(line.data(), c1, c2));
    EXPECT_EQ(c1, 1);
    line[2 * 264 + 1] = 71;
    // The start bit still passes at 71, the level that a data cell reads as zero: the two checks
    // use different thresholds.
    EXPECT_TRUE(cap.DecodeLine(line.data(), c1, c2));
}

TEST(Line21Captioner, ConversionsBetween8And10Bit) {
    CZKR4Line21Captioner cap;
    const unsigned char* line = cap.EncodeLine(char(0xFF), char(0x80));
    // Six pixels pack into four words, so 720 pixels need 480. The extra word is a guard that
    // shows any write past the end.
    std::vector<uint32_t> words(481, 0xDEADBEEF);
    ASSERT_TRUE(CZKR4Line21Captioner::ConvertLineData8BitTo10BitYCbCr(line, words.data(), 720));
    EXPECT_EQ(words[480], 0xDEADBEEFu) << "720 pixels are exactly 1920 bytes";
    // Pixel 279 (luma 126) is component 559: word 186, slot 1.
    EXPECT_EQ((words[186] >> 10) & 0x3FF, 504u);
    // Going to 10 bits multiplies by four: chroma 128 becomes 512, as luma 126 becomes 504. Each
    // word holds three components and leaves its top two bits zero.
    EXPECT_EQ(words[0] & 0x3FF, 512u);
    EXPECT_EQ(words[0] >> 30, 0u);
    std::vector<unsigned char> back(1441, 0xAB);
    ASSERT_TRUE(CZKR4Line21Captioner::ConvertLineData10BitTo8BitYCbCr(words.data(), back.data(), 720));
    // Nothing is lost on the way back, because the two added low bits were zero.
    EXPECT_TRUE(std::equal(line, line + 1440, back.begin()));
    EXPECT_EQ(back[1440], 0xAB);

    uint32_t untouched = 7;
    unsigned char byte = 9;
    // A null pointer or a pixel count of zero is refused before anything is written, which the two
    // unchanged values confirm.
    EXPECT_FALSE(CZKR4Line21Captioner::ConvertLineData8BitTo10BitYCbCr(line, &untouched, 0));
    EXPECT_FALSE(CZKR4Line21Captioner::ConvertLineData8BitTo10BitYCbCr(nullptr, &untouched, 6));
    EXPECT_FALSE(CZKR4Line21Captioner::ConvertLineData10BitTo8BitYCbCr(&untouched, nullptr, 6));
    EXPECT_FALSE(CZKR4Line21Captioner::ConvertLineData10BitTo8BitYCbCr(&untouched, &byte, 0));
    EXPECT_EQ(untouched, 7u);
    EXPECT_EQ(byte, 9);
}

TEST(Line21Captioner, HexStrings) {
    EXPECT_STREQ(CZKR4Line21Captioner::gHex[0], "00");
    EXPECT_STREQ(CZKR4Line21Captioner::gHex[0x2c], "2c");
    EXPECT_STREQ(CZKR4Line21Captioner::gHex[255], "ff");
}

// A 720x486 frame, field-1 pair on picture line 1 and field-2 pair on line 2.
class Line21Peer : public ::testing::Test {
protected:
    // Without ffmpeg on the path these tests are skipped, not failed.
    void SetUp() override {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg not installed";
    }
    // Returns the metadata text that the filter prints for the given input. The old output file is
    // removed first, so a failed run cannot pass on the result of an earlier one.
    std::string ReadEia608(const std::string& input) {
        const std::string out = vyxtest::TempRoot() + "/cc.txt";
        std::remove(out.c_str());
        const std::string cmd = "ffmpeg -nostdin -loglevel error -y " + input +
                                " -vf readeia608,metadata=mode=print:file=" + out + " -f null - 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<unsigned char> Frame2vuy() {
        std::vector<unsigned char> frame(1440 * 486);
        for (size_t i = 0; i < frame.size(); i += 2) frame[i] = 128, frame[i + 1] = 16;
        CZKR4Line21Captioner cap;
        const unsigned char* l1 = cap.EncodeLine(char(0x94), char(0x2C));
        // Copied at once, because the second EncodeLine writes into the same buffer.
        std::copy(l1, l1 + 1440, frame.begin() + 1440);
        const unsigned char* l2 = cap.EncodeLine(char(0x15), char(0x2F));
        std::copy(l2, l2 + 1440, frame.begin() + 2 * 1440);
        return frame;
    }
    void Write(const std::string& path, const void* data, size_t size) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before ffmpeg opens it.
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
    }
};

TEST_F(Line21Peer, ReadEia608FindsBothPairsIn2vuyAndV210) {
    const std::vector<unsigned char> frame = Frame2vuy();
    const std::string raw = vyxtest::TempRoot() + "/f.uyvy";
    Write(raw, frame.data(), frame.size());
    const std::string uyvy = ReadEia608("-f rawvideo -pix_fmt uyvy422 -s 720x486 -i " + raw);
    // The pair is reported with its parity bits, exactly as encoded, and the line number is the
    // zero-based row it was copied to.
    EXPECT_NE(uyvy.find("lavfi.readeia608.0.cc=0x942C"), std::string::npos) << uyvy;
    EXPECT_NE(uyvy.find("lavfi.readeia608.0.line=1"), std::string::npos) << uyvy;
    EXPECT_NE(uyvy.find("lavfi.readeia608.1.cc=0x152F"), std::string::npos) << uyvy;
    EXPECT_NE(uyvy.find("lavfi.readeia608.1.line=2"), std::string::npos) << uyvy;

    // v210 rows of 720 pixels are 1920 bytes.
    std::vector<uint32_t> v210(480 * 486);
    for (int row = 0; row < 486; ++row)
        ASSERT_TRUE(CZKR4Line21Captioner::ConvertLineData8BitTo10BitYCbCr(&frame[1440 * row], &v210[480 * row], 720));
    const std::string tenBit = vyxtest::TempRoot() + "/f.v210";
    // The vector counts 32-bit words, so the size in bytes is four times its length.
    Write(tenBit, v210.data(), v210.size() * 4);
    const std::string v = ReadEia608("-f v210 -s 720x486 -i " + tenBit);
    EXPECT_NE(v.find("lavfi.readeia608.0.cc=0x942C"), std::string::npos) << v;
    EXPECT_NE(v.find("lavfi.readeia608.1.cc=0x152F"), std::string::npos) << v;
}

}  // namespace
