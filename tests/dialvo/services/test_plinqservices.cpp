// The Plinq box's policy on its simulated device: playback routing of its
// two outputs, the refused capture, the output registers and the payload
// identifier of SDI output 1.
#include "modelservices.h"

using namespace servicestest;

namespace {

using namespace servicestest::xpt;

class PlinqModel : public ModelServices {
protected:
    void OpenPlinq() { Open(DEVICE_ID_PLINQ); }
};

TEST_F(PlinqModel, PlaybackShowsFrameBuffer1OnBothOutputs) {
    const struct {
        ZKR4FrameBufferFormat fb1;
        uint32_t source;
    } cases[] = {{kYUV, FB1}, {kRGB, FB1}, {kDV, Comp}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fb1);
        OpenPlinq();
        Channel1(k1080i, k.fb1, false, kRGB);
        // Keyer, second output and reference settings play no part.
        Set({{kDSKMode, 1}, {kDefaultOutMode, 1}, {kSDIOut1Select, 1}, {kSDIOut2Select, 0},
             {kSecondaryFormat, ZKR4_FORMAT_720p_5994}, {kDisplayReference, 1}});
        ASSERT_TRUE(card.WriteRegister(24, 1, 0x8, 3));
        ASSERT_TRUE(card.WriteRegister(1, 1, 0x80, 7));
        ASSERT_TRUE(card.WriteRegister(5, 1, 0x80, 7));
        ASSERT_TRUE(card.SetPulldownMode(ZKR4_CHANNEL1, true));
        ASSERT_TRUE(card.SetReference(ZKR4_REFERENCE_INPUT1));
        Frame();
        ExpectRouting({{"Compression", FB1}, {"SDIOut1", k.source}, {"HDMIOut", k.source}, {"SDIOut2", U},
                       {"MixerFGVid", U}, {"MixerBGVid", U}, {"Conversion", U}, {"CSC1", U}, {"LUT1", U},
                       {"FB1", U}, {"FB2", U}});
        EXPECT_EQ(Field(24, 0x8), 0u);
        EXPECT_EQ(Field(1, 0x80), 0u);
        EXPECT_EQ(Field(5, 0x80), 1u);  // channel 2 is left alone
        bool pulldown = true;
        card.GetPulldownMode(ZKR4_CHANNEL1, pulldown);
        EXPECT_FALSE(pulldown);
        EXPECT_EQ(Reference(), ZKR4_REFERENCE_INPUT1);
    }
}

TEST_F(PlinqModel, CaptureOnlyFallsBackToTheDefaultOutput) {
    OpenPlinq();
    Channel1(k1080i, kYUV, true);
    Set({{kInputSelect, 0}, {kDefaultOutMode, 0}, {kCaptureReference, 1}});
    ASSERT_TRUE(card.SetReference(ZKR4_REFERENCE_FREERUN));
    ASSERT_TRUE(card.WriteRegister(24, 0, 0x8, 3));
    Frame();
    for (const auto& lane : Lanes())
        EXPECT_EQ(Xpt(lane.first), U) << lane.first;
    EXPECT_EQ(Reg(kDefaultOutMode), 4u);
    EXPECT_EQ(Field(24, 0x8), 0u);  // no audio loop-back
    EXPECT_EQ(Reference(), ZKR4_REFERENCE_FREERUN);
}

// SDI output 1's standard, control bits and payload identifier; HDMI from
// the channel's own format whatever the HDMI select says.
TEST_F(PlinqModel, OutputRegisters) {
    const struct {
        ZKR4VideoFormat format;
        ZKR4Standard standard;
        ZKR4FrameRate rate;
        uint32_t vpid;
    } cases[] = {
        {k1080i, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 0x85060001},
        {ZKR4_FORMAT_720p_5994, ZKR4_STANDARD_720, ZKR4_FRAMERATE_5994, 0x844A0001},
        // A 525-line picture is identified as 4:3.
        {ZKR4_FORMAT_525_5994, ZKR4_STANDARD_525, ZKR4_FRAMERATE_2997, 0x81060001},
        {ZKR4_FORMAT_1080p_2K_2398, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2398, 0x85C24001},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.format);
        OpenPlinq();
        services->DisableStartupSequence();
        Channel1(k.format, kYUV, false);
        Set({{kHDMIOutSelect, 1}, {kSecondaryFormat, ZKR4_FORMAT_1080i_5000}, {kPanMode, 2}});
        ASSERT_TRUE(card.WriteRegister(129, 0, 0xC000000, 26));
        ASSERT_TRUE(card.WriteRegister(15, 0xC0123456, kAll, 0));
        Frame();
        EXPECT_EQ(Reg(234), k.vpid);
        EXPECT_EQ(Field(129, 0xC000000), 3u);
        EXPECT_EQ(Standards().sdi[0], k.standard);
        bool twoK = false;
        card.GetSDIOut2Kx1080Enable(ZKR4_CHANNEL1, &twoK);
        EXPECT_EQ(twoK, k.format == ZKR4_FORMAT_1080p_2K_2398);
        EXPECT_EQ(Reg(15), 0u);  // no pan window on this box
        ZKR4Standard hdmi = ZKR4_STANDARD_INVALID;
        ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
        card.GetHDMIOutVideoStandard(&hdmi);
        card.GetHDMIOutVideoFPS(&rate);
        EXPECT_EQ(hdmi, k.standard);
        EXPECT_EQ(rate, k.rate);
    }
    // VANC needs an 8-bit frame buffer to set register 1 bit 31.
    for (ZKR4FrameBufferFormat fb : {ZKR4_FBF_8BIT_YCBCR, kYUV}) {
        OpenPlinq();
        Channel1(k1080i, fb, false);
        Set({{kVANCMode, 1}});
        Frame();
        EXPECT_EQ(Field(1, 0x80000000), fb == ZKR4_FBF_8BIT_YCBCR ? 1u : 0u) << fb;
    }
}

}  // namespace
