// Payload identifiers: the worked words, the options that change only some
// formats, the channel placement and the formats without an identifier.
#include <gtest/gtest.h>

#include "zkr4vpid.h"

namespace {

// Checks the 32-bit word that CZKR4VPID packs for a video format, through both static SetVPIDData
// overloads and through an object's own setters and getters. The option and channel tests go
// through Word, which records a failure if the format is refused, so formats that must be refused
// call SetVPIDData directly. From the top byte down, a word holds version and standard, scan bits
// and picture rate, aspect and sampling, then channel and bit depth.
uint32_t Word(ZKR4VideoFormat f, bool psf = false, bool aspect = false, bool dual = false, bool rgb12 = false,
              bool levelB = false, VPIDChannel channel = 0) {
    // The starting pattern must be overwritten completely: a bit SetVPIDData left alone would
    // carry through into the exact comparisons below.
    uint32_t w = 0xDEADBEEF;
    EXPECT_TRUE(CZKR4VPID::SetVPIDData(&w, f, psf, aspect, dual, rgb12, levelB, channel)) << f;
    return w;
}

// Reading 0x87050601: 0x87 is the version bit 0x80 plus standard 7, the 5 in 0x05 is the picture
// rate, 0x06 the sampling and 0x01 the bit depth. Adding 12-bit RGB turns the last two bytes into
// 0x02 and 0x02, while adding level B turns the first into 0x8A.
TEST(VPID, WorkedWords) {
    const struct {
        ZKR4VideoFormat format;
        bool dual, rgb12, levelB;
        uint32_t word;
    } cases[] = {
        {ZKR4_FORMAT_1080i_5994, false, false, false, 0x85060001},
        {ZKR4_FORMAT_720p_5994, false, false, false, 0x844A0001},
        {ZKR4_FORMAT_1080p_2K_2398, false, false, false, 0x85C24001},
        {ZKR4_FORMAT_1080p_5000_A, false, false, false, 0x89C90001},
        {ZKR4_FORMAT_1080p_5994_B, false, false, false, 0x874A0001},
        {ZKR4_FORMAT_525_5994, false, false, false, 0x81060001},
        {ZKR4_FORMAT_1080i_5000, true, false, false, 0x87050601},
        {ZKR4_FORMAT_1080i_5000, true, true, false, 0x87050202},
        {ZKR4_FORMAT_1080i_5000, true, false, true, 0x8A050601},
        // level B on the level-B formats and the 720-line ones; not on 1 or 9
        {ZKR4_FORMAT_1080p_5994_B, false, false, true, 0x8A4A0001},
        {ZKR4_FORMAT_720p_5994, false, false, true, 0x8B4A0001},
        {ZKR4_FORMAT_1080p_2500, false, false, true, 0x8CC50001},
        {ZKR4_FORMAT_525_5994, false, false, true, 0x81060001},
        {ZKR4_FORMAT_1080p_5000_A, false, false, true, 0x89C90001},
        // dual link with 12-bit RGB on a level-B format keeps sampling 0
        {ZKR4_FORMAT_1080p_5000_B, true, true, false, 0x87490002},
        {ZKR4_FORMAT_4x1920x1080p_5000, false, false, false, 0x89C90001},
        {ZKR4_FORMAT_4x1920x1080p_5000, true, false, false, 0x87C90601},
        {ZKR4_FORMAT_4x2048x1080p_4795, false, false, false, 0x89C44001},
    };
    // The message gives only the format, so rows that share one are told apart by the expected
    // word.
    for (const auto& c : cases)
        EXPECT_EQ(Word(c.format, false, false, c.dual, c.rgb12, c.levelB), c.word) << c.format;
}

TEST(VPID, OptionsChangeOnlyTheirFormats) {
    // Here psf sets 0x00400000, turning 0x85050001 into 0x85450001; the two progressive formats
    // below must ignore it.
    EXPECT_EQ(Word(ZKR4_FORMAT_1080i_5000, true), 0x85450001u);
    EXPECT_EQ(Word(ZKR4_FORMAT_1080p_2500, true), Word(ZKR4_FORMAT_1080p_2500));
    EXPECT_EQ(Word(ZKR4_FORMAT_720p_5000, true), Word(ZKR4_FORMAT_720p_5000));
    EXPECT_EQ(Word(ZKR4_FORMAT_525_5994, false, true), 0x81068001u);
    // Only the aspect bit is compared, so the rest of this word is not pinned down.
    EXPECT_EQ(Word(ZKR4_FORMAT_625psf_2500, false, true) & 0x8000, 0x8000u);
    EXPECT_EQ(Word(ZKR4_FORMAT_1080i_5994, false, true), Word(ZKR4_FORMAT_1080i_5994));
    EXPECT_EQ(Word(ZKR4_FORMAT_1080p_2500, false, false, false, true), Word(ZKR4_FORMAT_1080p_2500));
}

TEST(VPID, ChannelBits) {
    // The channel normally starts at bit 6, so 1 gives 0x40. A 4x format with dual link starts it
    // at bit 5 and has room for three bits: 1 gives 0x20 and 7 gives 0xE0.
    EXPECT_EQ(Word(ZKR4_FORMAT_1080p_2500, false, false, true, false, false, 1) & 0xE0, 0x40u);
    EXPECT_EQ(Word(ZKR4_FORMAT_4x1920x1080p_2500, false, false, true, false, false, 1) & 0xE0, 0x20u);
    EXPECT_EQ(Word(ZKR4_FORMAT_4x1920x1080p_2500, false, false, false, false, false, 1) & 0xE0, 0x40u);
    EXPECT_EQ(Word(ZKR4_FORMAT_4x1920x1080p_2500, false, false, true, false, false, 7) & 0xE0, 0xE0u);
}

TEST(VPID, FrameBufferFormAndRefusals) {
    uint32_t w = 0;
    EXPECT_TRUE(CZKR4VPID::SetVPIDData(&w, ZKR4_FORMAT_1080p_2500, ZKR4_FBF_10BIT_YCBCR, false, false, 0));
    EXPECT_EQ(w, 0x85C50001u);
    // For RGB the buffer form alone selects dual link: 48-bit adds the 12-bit bytes 0x0202, DPX
    // gives 0x0601, and raw RGB keeps the word of 10-bit YCbCr.
    EXPECT_TRUE(CZKR4VPID::SetVPIDData(&w, ZKR4_FORMAT_1080p_2500, ZKR4_FBF_48BIT_RGB, false, false, 0));
    EXPECT_EQ(w, 0x87C50202u);
    EXPECT_TRUE(CZKR4VPID::SetVPIDData(&w, ZKR4_FORMAT_1080p_2500, ZKR4_FBF_10BIT_DPX, false, false, 0));
    EXPECT_EQ(w, 0x87C50601u);
    EXPECT_TRUE(CZKR4VPID::SetVPIDData(&w, ZKR4_FORMAT_1080p_2500, ZKR4_FBF_10BIT_RAW_RGB, false, false, 0));
    EXPECT_EQ(w, 0x85C50001u);

    const ZKR4VideoFormat none[] = {ZKR4_FORMAT_UNKNOWN, ZKR4_FORMAT_720p_2398, ZKR4_FORMAT_720p_2500,
                                    ZKR4_FORMAT_525_2398, ZKR4_FORMAT_525_2400, ZKR4_FORMAT_2K_1498,
                                    ZKR4_FORMAT_2K_1500, ZKR4_FORMAT_2K_2398, ZKR4_FORMAT_2K_2400,
                                    ZKR4_FORMAT_2K_2500, ZKR4_FORMAT_4x2048x1080p_11988,
                                    ZKR4_FORMAT_4x2048x1080p_12000};
    for (ZKR4VideoFormat f : none) {
        // A refusal must also leave the caller's word as it was.
        uint32_t keep = 0x12345678;
        EXPECT_FALSE(CZKR4VPID::SetVPIDData(&keep, f, false, false, false, false, false, 0)) << f;
        EXPECT_EQ(keep, 0x12345678u);
    }
    EXPECT_FALSE(CZKR4VPID::SetVPIDData(nullptr, ZKR4_FORMAT_1080i_5994, false, false, false, false, false, 0));
}

TEST(VPID, ObjectFieldsMaskTheirValues) {
    CZKR4VPID v;
    EXPECT_EQ(v.GetVPID(), 0u);
    ASSERT_TRUE(v.SetVPID(ZKR4_FORMAT_1080p_2K_2398, false, false, false, false, false, 0));
    EXPECT_EQ(v.GetVersion(), 1u);
    EXPECT_EQ(v.GetStandard(), 5u);
    EXPECT_TRUE(v.GetProgressiveTransport());
    EXPECT_EQ(v.GetPictureRate(), 2u);
    v.SetPictureRate(0x1B);  // four bits
    EXPECT_EQ(v.GetPictureRate(), 0xBu);
    v.SetChannel(5);
    EXPECT_EQ(v.GetChannel(), 1u);
    // The version bit shares this byte, so the eighth bit of 0xFF must be dropped and not spill
    // into it.
    v.SetStandard(0xFF);
    EXPECT_EQ(v.GetStandard(), 0x7Fu);
    EXPECT_EQ(v.GetVersion(), 1u);
    v.SetBitDepth(2);
    v.SetSampling(6);
    v.SetImageAspect16x9(true);
    // 0xC6 is aspect 0x80, the 0x40 already set for the 2K format and sampling 6; 0x42 is channel
    // 1 at bit 6 plus bit depth 2.
    EXPECT_EQ(v.GetVPID() & 0xFFFF, 0xC642u);
    v.Init();
    EXPECT_EQ(v.GetVPID(), 0u);
}

}  // namespace
