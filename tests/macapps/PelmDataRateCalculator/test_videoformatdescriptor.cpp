// The rate tables' accessors, aspect ratios and the rate rules' stated cases.
// Every row's rate is checked against an outside computation by
// datarate_rows_check.py.
#include "VideoFormatDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string SizeName(unsigned ndx) {
    char text[kVideoDescriptorTextSize];
    VideoSizeNameAtNdx(ndx, text);
    return text;
}

unsigned Size(const char* key) { return static_cast<unsigned>(VideoSizeNdxForKey(key)); }
unsigned Rate(int key) { return static_cast<unsigned>(VideoRateNdxForKey(key)); }
unsigned Codec(const char* key) { return static_cast<unsigned>(VideoCodecNdxForKey(key)); }

TEST(VideoFormatDescriptor, CountsAndLookupsByKey) {
    EXPECT_EQ(CountOfVideoSizeItems(), 23u);
    EXPECT_EQ(CountOfVideoRateItems(), 14u);
    EXPECT_EQ(CountOfVideoCodecItems(), 55u);
    // Every key finds its own row.
    char key[kVideoDescriptorTextSize];
    for (unsigned i = 0; i < CountOfVideoSizeItems(); ++i) {
        VideoSizeKeyAtNdx(i, key);
        EXPECT_EQ(VideoSizeNdxForKey(key), int(i)) << key;
    }
    for (unsigned i = 0; i < CountOfVideoCodecItems(); ++i) {
        VideoCodecKeyAtNdx(i, key);
        EXPECT_EQ(VideoCodecNdxForKey(key), int(i)) << key;
    }
    for (unsigned i = 0; i < CountOfVideoRateItems(); ++i) EXPECT_EQ(VideoRateNdxForKey(VideoRateKeyAtNdx(i)), int(i));

    // Exact, case-sensitive comparison; unknown keys give -1.
    EXPECT_EQ(VideoSizeNdxForKey("hd1080"), 3);
    EXPECT_EQ(VideoSizeNdxForKey("HD1080"), -1);
    EXPECT_EQ(VideoSizeNdxForKey("hd108"), -1);
    EXPECT_EQ(VideoSizeNdxForKey(""), -1);
    EXPECT_EQ(VideoCodecNdxForKey("pr"), 30);
    EXPECT_EQ(VideoCodecNdxForKey("PR"), -1);
    EXPECT_EQ(VideoRateNdxForKey(29), 5);
    EXPECT_EQ(VideoRateNdxForKey(28), -1);

    EXPECT_EQ(SizeName(12), "4K-DCI 2.4:1");
    EXPECT_EQ(VideoSizeWidthAtNdx(Size("4kAcdmy")), 3656);
    EXPECT_EQ(VideoSizeHeightAtNdx(Size("4kAcdmy")), 2664);
    char name[kVideoDescriptorTextSize];
    VideoRateNameAtNdx(Rate(14), name);
    EXPECT_STREQ(name, "14.98");
    EXPECT_DOUBLE_EQ(VideoRateFpsAtNdx(Rate(14)), 14.985);
    VideoCodecNameAtNdx(Codec("redRC42"), name);
    EXPECT_STREQ(name, "RED ONE RC42");
    int drops = 0;
    for (unsigned i = 0; i < CountOfVideoRateItems(); ++i) drops += VideoRateIsDropAtNdx(i);
    EXPECT_EQ(drops, 4);
    EXPECT_TRUE(VideoRateIsDropAtNdx(Rate(59)));
    EXPECT_FALSE(VideoRateIsDropAtNdx(Rate(60)));
}

TEST(VideoFormatDescriptor, AspectRatios) {
    const struct {
        const char* key;
        const char* ratio;
    } cases[] = {
        {"hd1080", "16:9"},   {"ntsc", "4:3"},        {"pal", "4:3"},       {"hd720", "16:9"},
        {"2k1080", "1.9:1"},  {"2k1556", "1.3:1"},    {"4kRedWS", "2.4:1"}, {"4kDCI191", "1.85:1"},
        {"4kAcdmy", "1.4:1"}, {"5kRed2:1", "2:1"},    {"4k3072", "4:3"},    {"5kRedANA", "1.2:1"},
    };
    for (const auto& c : cases) {
        char text[kVideoDescriptorTextSize];
        AspectRatioAtNdx(Size(c.key), text);
        EXPECT_STREQ(text, c.ratio) << c.key;
    }
}

TEST(VideoFormatDescriptor, EuclidGCD) {
    EXPECT_EQ(EuclidGCD(1920, 1080), 120);
    EXPECT_EQ(EuclidGCD(1080, 1920), 120);
    EXPECT_EQ(EuclidGCD(3072, 1284), 12);
    EXPECT_EQ(EuclidGCD(7, 0), 7);
    EXPECT_EQ(EuclidGCD(0, 5), 5);
    EXPECT_EQ(EuclidGCD(17, 5), 1);
}

TEST(VideoFormatDescriptor, RateRulesStatedCases) {
    double ratio = 0;
    // Block method: HD-1080 has 84 blocks; 2K-1080 has none and scales 84 by its pixels.
    EXPECT_DOUBLE_EQ(VideoDataRate(Size("hd1080"), Rate(29), Codec("pr")), 2.0 * 84 * 4096 * 29.97);
    EXPECT_DOUBLE_EQ(VideoDataRate(Size("2k1080"), Rate(29), Codec("pr")),
                     2.0 * (2048.0 * 1080 / 2073600 * 84) * 4096 * 29.97);
    // AVC-Intra 100: its bit rate at 23.976, scaled by 30 / 23.976 at 25 and 29.97.
    const double avc = 100e6 / 8;
    EXPECT_DOUBLE_EQ(VideoDataRate(Size("hd1080"), Rate(23), Codec("avcI100")), avc);
    EXPECT_DOUBLE_EQ(VideoDataRate(Size("hd1080"), Rate(25), Codec("avcI100")), avc * 30 / 23.976);
    EXPECT_DOUBLE_EQ(VideoDataRate(Size("hd1080"), Rate(29), Codec("avcI100")), avc * 30 / 23.976);
    // HDV and AVCHD ignore the rate; HDV knows only HD-720 apart.
    for (unsigned s = 0; s < CountOfVideoSizeItems(); ++s)
        for (unsigned r = 0; r < CountOfVideoRateItems(); ++r) {
            EXPECT_EQ(VideoDataRate(s, r, Codec("hdv")), VideoSizeHeightAtNdx(s) == 720 ? 2375000.0 : 3125000.0);
            EXPECT_EQ(VideoDataRate(s, r, Codec("avcHD")), 3000000.0);
        }
    // REDCODE reports its own ratio exactly.
    VideoDataRate(Size("4kRedHD"), Rate(24), Codec("red18"), &ratio);
    EXPECT_EQ(ratio, 18.0);
    // Uncompressed 8-bit 4:2:2 is 2 bytes a pixel, ratio 1.
    EXPECT_DOUBLE_EQ(VideoDataRate(Size("hd1080"), Rate(29), Codec("yuv8b"), &ratio), 2.0 * 29.97 * 1920 * 1080);
    EXPECT_DOUBLE_EQ(ratio, 1.0);
    // No video: nothing to store, an infinite ratio; no ratio asked for is fine.
    EXPECT_EQ(VideoDataRate(Size("ntsc"), Rate(30), Codec("noVideo"), &ratio), 0.0);
    EXPECT_TRUE(std::isinf(ratio));
    EXPECT_EQ(VideoDataRate(Size("ntsc"), Rate(30), Codec("noVideo")), 0.0);
}

// A bad index or a missing buffer is a programming error that ends the program
// naming the broken condition.
TEST(VideoFormatDescriptorDeathTest, BrokenPreconditionsEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char text[kVideoDescriptorTextSize];
    EXPECT_DEATH(VideoSizeKeyAtNdx(23, text), "ndx < CountOfVideoSizeItems\\(\\)");
    EXPECT_DEATH(VideoSizeWidthAtNdx(100), "ndx < CountOfVideoSizeItems\\(\\)");
    EXPECT_DEATH(VideoRateFpsAtNdx(14), "ndx < CountOfVideoRateItems\\(\\)");
    EXPECT_DEATH(VideoCodecNameAtNdx(55, text), "ndx < CountOfVideoCodecItems\\(\\)");
    EXPECT_DEATH(VideoSizeKeyAtNdx(0, nullptr), "outKey");
    EXPECT_DEATH(VideoCodecNameAtNdx(0, nullptr), "outName");
    EXPECT_DEATH(AspectRatioAtNdx(0, nullptr), "outRatio");
    EXPECT_DEATH(VideoDataRate(23, 0, 0), "frameSizeNdx < CountOfVideoSizeItems\\(\\)");
    EXPECT_DEATH(VideoDataRate(0, 14, 0), "frameRateNdx < CountOfVideoRateItems\\(\\)");
    EXPECT_DEATH(VideoDataRate(0, 0, 55), "codecNdx < CountOfVideoCodecItems\\(\\)");
}

}  // namespace
