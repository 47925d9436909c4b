// Channel control fields, pixel format, frame-buffer size and frame indices
// on the simulated driver.
#include <gtest/gtest.h>

#include <vector>

#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

class RegModes : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    uint32_t Field(uint32_t reg, uint32_t mask, uint32_t shift) {
        return (simtest::RegisterValue(card, reg) & mask) >> shift;
    }
    CZKR4Card card;
};

TEST_F(RegModes, PixelFormatBitsAndReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    const struct {
        ZKR4Channel channel;
        ZKR4FrameBufferFormat format;
        uint32_t reg, low, high;
    } cases[] = {{ZKR4_CHANNEL1, ZKR4_FBF_10BIT_RAW_RGB, 1, 8, 1}, {ZKR4_CHANNEL2, ZKR4_FBF_ARGB, 5, 2, 0},
                 {ZKR4_CHANNEL3, ZKR4_FBF_48BIT_RGB, 257, 0, 1},   {ZKR4_CHANNEL8, ZKR4_FBF_10BIT_DPX, 396, 7, 0},
                 {ZKR4_CHANNEL1, ZKR4_FBF_8BIT_QREZ, 1, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.format);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetFrameBufferFormat(c.channel, c.format));
        EXPECT_EQ(Field(c.reg, 0x1E, 1), c.low);
        EXPECT_EQ(Field(c.reg, 0x40, 6), c.high);
        ZKR4FrameBufferFormat back = ZKR4_FBF_10BIT_YCBCR;
        EXPECT_TRUE(card.GetFrameBufferFormat(c.channel, &back));
        EXPECT_EQ(back, c.format);
    }
    simtest::StartRecord();
    EXPECT_FALSE(card.SetFrameBufferFormat(ZKR4_CHANNEL2, ZKR4_FBF_8BIT_QREZ));
    EXPECT_TRUE(simtest::Writes().empty());
}

typedef bool (CZKR4Card::*FieldSet)(ZKR4Channel, uint32_t);

TEST_F(RegModes, ControlRegisterFields) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (uint32_t ch = 0; ch < 8; ch++) {
        ZKR4Channel c = ZKR4Channel(ch);
        uint32_t reg = gChannelToControlRegNum[ch];
        SCOPED_TRACE(ch);
        EXPECT_TRUE(card.SetMode(c, ZKR4Mode(1)));
        EXPECT_TRUE(card.SetFrameBufferMode(c, ZKR4FrameBufferMode(1)));
        EXPECT_TRUE(card.SetFrameBufferQuarterSizeMode(c, ZKR4QuarterSizeExpandMode(1)));
        EXPECT_TRUE(card.SetFrameBufferOrientation(c, ZKR4VideoFrameBufferOrientation(1)));
        EXPECT_TRUE(card.SetEncodeAsPSF(c, ZKR4EncodeAsPSF(1)));
        EXPECT_TRUE(card.SetFrameBufferQuality(c, ZKR4FrameBufferQuality(5)));
        EXPECT_TRUE(card.DisableChannel(c));
        EXPECT_EQ(simtest::RegisterValue(card, reg), 0x1u | 0x1000 | 0x800 | 0x400 | 0x40000 | 0x20000 |
                                                         (2u << 25) | 0x80);
        ZKR4Mode mode = ZKR4Mode(0);
        ZKR4FrameBufferQuality quality = ZKR4FrameBufferQuality(0);
        bool enabled = true;
        EXPECT_TRUE(card.GetMode(c, &mode));
        EXPECT_TRUE(card.GetFrameBufferQuality(c, &quality));
        EXPECT_TRUE(card.IsChannelEnabled(c, enabled));
        EXPECT_EQ(mode, ZKR4Mode(1));
        EXPECT_EQ(quality, ZKR4FrameBufferQuality(5));
        EXPECT_FALSE(enabled);
        EXPECT_TRUE(card.EnableChannel(c));
        EXPECT_TRUE(card.IsChannelEnabled(c, enabled));
        EXPECT_TRUE(enabled);
    }
    ZKR4EncodeAsPSF* none = nullptr;
    EXPECT_FALSE(card.GetEncodeAsPSF(ZKR4_CHANNEL1, none));
    EXPECT_TRUE(card.SetChannel3Disable(true));
    bool disabled = false;
    EXPECT_TRUE(card.GetChannel3Disable(&disabled));
    EXPECT_TRUE(disabled);
    EXPECT_EQ(Field(257, 0x80, 7), 1u);
}

TEST_F(RegModes, QualityStopsAfterAFailedFirstWrite) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    vyxsim::FailNthRegisterCall(1);
    EXPECT_FALSE(card.SetFrameBufferQuality(ZKR4_CHANNEL1, ZKR4FrameBufferQuality(7)));
    EXPECT_EQ(simtest::Writes().size(), 1u);
    EXPECT_TRUE(simtest::Writes()[0].failed);
}

TEST_F(RegModes, DeviceWideFrameBufferSize) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    ASSERT_TRUE(ZKR4DeviceSoftwareCanChangeFrameBufferSize(DEVICE_ID_PELM4));
    ASSERT_TRUE(card.WriteCh1Control(0x00C00003));
    EXPECT_TRUE(card.SetFrameBufferSize(ZKR4Framesize(2)));
    EXPECT_EQ(simtest::RegisterValue(card, 1), 0x00C00003u | 0x20000000u | (2u << 20));
    EXPECT_EQ(card.GetFrameBufferSize(), 8u * 1048576);
    EXPECT_EQ(card.GetNumFrameBuffers(), ZKR4DeviceGetNumberFrameBuffers(DEVICE_ID_PELM4));
    // 16 MiB frames in quad-frame geometry: four times the size, a quarter of the count.
    ASSERT_TRUE(card.SetVideoFormat(ZKR4VideoFormat(100)));
    EXPECT_TRUE(card.SetFrameBufferSize(ZKR4Framesize(3)));
    uint32_t size = 0, count = 0;
    EXPECT_TRUE(card.GetFBSizeAndCountFromHW(&size, &count));
    EXPECT_EQ(size, 64u * 1048576);
    EXPECT_EQ(count, ZKR4DeviceGetNumberFrameBuffers(DEVICE_ID_PELM4) / 2 / 4);
}

TEST_F(RegModes, DeviceWideSizeRefusedWhereSoftwareCannotChangeIt) {
    ASSERT_FALSE(ZKR4DeviceSoftwareCanChangeFrameBufferSize(DEVICE_ID_FENWY22));
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    EXPECT_FALSE(card.SetFrameBufferSize(ZKR4Framesize(1)));
    EXPECT_TRUE(simtest::Writes().empty());
}

TEST_F(RegModes, PerChannelFrameBufferSize) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    // Device-wide field while register 267 bit 17 is clear.
    EXPECT_TRUE(card.SetFrameBufferSize(ZKR4_CHANNEL2, ZKR4Framesize(3)));
    EXPECT_EQ(Field(1, 0x300000, 20), 3u);
    EXPECT_FALSE(card.SetFrameBufferSize(ZKR4_CHANNEL2, ZKR4Framesize(4)));
    ASSERT_TRUE(card.WriteRegister(267, 1, 0x20000, 17));
    const struct {
        uint32_t size, reg;
    } cases[] = {{4, 3}, {0, 1}, {3, 8}, {15, 16}, {8, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetFrameBufferSize(ZKR4_CHANNEL3, ZKR4Framesize(c.size)));
        EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{498});
        EXPECT_EQ(Field(498, 0x1F, 0), c.reg);
        ZKR4Framesize back = ZKR4Framesize(99);
        EXPECT_TRUE(card.GetFrameBufferSize(ZKR4_CHANNEL1, &back));
        EXPECT_EQ(uint32_t(back), c.size);
    }
    EXPECT_FALSE(card.SetFrameBufferSize(ZKR4_CHANNEL1, ZKR4Framesize(16)));
    // A channel whose own register is 0 reports the device-wide field.
    ZKR4Framesize back = ZKR4Framesize(99);
    EXPECT_TRUE(card.GetFrameBufferSize(ZKR4_CHANNEL3, &back));
    EXPECT_EQ(uint32_t(back), 3u);
    ASSERT_TRUE(card.WriteRegister(500, 17, 0x1F, 0));
    EXPECT_FALSE(card.GetFrameBufferSize(ZKR4_CHANNEL3, &back));
}

TEST_F(RegModes, FrameIndicesAndPageFlip) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (uint32_t ch = 0; ch < 8; ch++) {
        ZKR4Channel c = ZKR4Channel(ch);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetPCIAccessFrame(c, 10 + ch, false));
        EXPECT_TRUE(card.SetOutputFrame(c, 20 + ch));
        EXPECT_TRUE(card.SetInputFrame(c, 30 + ch));
        EXPECT_EQ(simtest::WrittenRegisters(),
                  (std::vector<uint32_t>{gChannelToPCIAccessFrameRegNum[ch], gChannelToOutputFrameRegNum[ch],
                                         gChannelToInputFrameRegNum[ch]}));
        uint32_t a = 0, o = 0, i = 0;
        EXPECT_TRUE(card.GetPCIAccessFrame(c, &a));
        EXPECT_TRUE(card.GetOutputFrame(c, &o));
        EXPECT_TRUE(card.GetInputFrame(c, &i));
        EXPECT_EQ(a, 10 + ch);
        EXPECT_EQ(o, 20 + ch);
        EXPECT_EQ(i, 30 + ch);
    }
    ASSERT_TRUE(card.SetPCIAccessFrame(ZKR4_CHANNEL1, 2, false));
    ASSERT_TRUE(card.SetOutputFrame(ZKR4_CHANNEL1, 3));
    EXPECT_TRUE(card.FlipFlopPage(ZKR4_CHANNEL1));
    EXPECT_EQ(simtest::RegisterValue(card, 3), 2u);
    EXPECT_EQ(simtest::RegisterValue(card, 2), 3u);
}

}  // namespace
