// The older family's video processor: input and mode fields of the four
// processors, split and slit words of the first, mix coefficients.
#include <gtest/gtest.h>

#include "broda2vidproc.h"
#include "simregs.h"

namespace {

const uint32_t kRegSplit = 12;

// Mode goes to bits 30 and up, gain to bit 16 and up, position to bit 2 and up. Mode 0, gain 8191
// and position 968 make 0x1FFF0F20.
uint32_t SplitWord(uint32_t mode, uint32_t gain, uint32_t position) { return mode << 30 | gain << 16 | position << 2; }

class Broda2 : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a device that
    // did not open.
    void SetUp() override { ASSERT_TRUE(simtest::OpenModel(vp, DEVICE_ID_PELM3G)); }
    uint32_t Reg(uint32_t reg) { return simtest::RegisterValue(vp, reg); }
    CBroda2VidProc vp;
};

TEST_F(Broda2, InputAndModeFieldsOfEachProcessor) {
    // Each processor has setters under names of its own; pointers to members let one loop run the
    // same checks on all four.
    typedef bool (CBroda2VidProc::*SetInput)(ZKR4Channel, Broda2VidProcInputControl);
    typedef bool (CBroda2VidProc::*SetMode)(Broda2VidProcMode);
    const struct {
        uint32_t reg;
        SetInput input;
        SetMode mode;
    } processors[] = {
        {9, &CBroda2VidProc::SetBroda2VidProcInputControl, &CBroda2VidProc::SetBroda2VidProcMode},
        {247, &CBroda2VidProc::SetBroda2VidProc2InputControl, &CBroda2VidProc::SetBroda2VidProc2Mode},
        {485, &CBroda2VidProc::SetBroda2VidProc3InputControl, &CBroda2VidProc::SetBroda2VidProc3Mode},
        {488, &CBroda2VidProc::SetBroda2VidProc4InputControl, &CBroda2VidProc::SetBroda2VidProc4Mode},
    };
    for (const auto& p : processors) {
        SCOPED_TRACE(p.reg);
        // Cleared first, so that the final comparison covers the whole word: nothing but the three
        // fields may be set.
        ASSERT_TRUE(vp.WriteRegister(p.reg, 0));
        EXPECT_TRUE((vp.*p.input)(ZKR4_CHANNEL1, 2));
        EXPECT_TRUE((vp.*p.input)(ZKR4_CHANNEL2, 3));
        EXPECT_TRUE((vp.*p.mode)(1));
        // Channel 1's input sits at bit 20, channel 2's at bit 22 and the mode at bit 24, together
        // 0x1E00000. Each setter must keep the fields written before it.
        EXPECT_EQ(Reg(p.reg), (2u << 20) | (3u << 22) | (1u << 24));
    }
    // The getters read what the loop left in registers 485 and 488. Both variables start at 0, a
    // value that neither getter should return.
    Broda2VidProcInputControl input = 0;
    Broda2VidProcMode mode = 0;
    EXPECT_TRUE(vp.GetBroda2VidProc3InputControl(ZKR4_CHANNEL2, &input));
    EXPECT_EQ(input, 3u);
    EXPECT_TRUE(vp.GetBroda2VidProc4Mode(&mode));
    EXPECT_EQ(mode, 1u);
}

TEST_F(Broda2, SplitAndSlitWords) {
    // gain and start are the expected fields of the register. The first two rows differ only in
    // the second parameter: 0 gives gain 8191 and start 968, 0x10000 gives 17 and 729. slit picks
    // the setter and has to match the mode: false for 0 and 1, true for 2 and 3.
    const struct {
        ZKR4VideoFormat format;
        uint32_t mode;
        bool slit;
        int32_t position, second;
        uint32_t gain, start;
    } cases[] = {
        {ZKR4_FORMAT_1080i_5994, 0, false, 0x8000, 0, 8191, 968},
        {ZKR4_FORMAT_1080i_5994, 0, false, 0x8000, 0x10000, 17, 729},
        {ZKR4_FORMAT_525_5994, 1, false, 0x8000, 0, 8191, 130},
        {ZKR4_FORMAT_1080i_5994, 2, true, 0x8000, 0x10000, 4, 968},
        {ZKR4_FORMAT_1080i_5994, 3, true, 0x8000, 0, 8191, 548},
        {ZKR4_FORMAT_2K_2400, 0, false, 0x8000, 0, 8191, 0},  // 2048 wide: no extent, no offset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode);
        ASSERT_TRUE(vp.SetVideoFormat(c.format));
        // Every bit below the two mode bits is set, so gain or position bits that the setters fail
        // to replace show up in the comparison.
        ASSERT_TRUE(vp.WriteSplitControl(0x3FFFFFFF));
        // The mode comes before the parameters, because each parameter setter acts only in its own
        // kind of mode.
        ASSERT_TRUE(vp.SetSplitMode(ZKR4SplitMode(c.mode)));
        EXPECT_EQ(vp.GetSplitMode(), ZKR4SplitMode(c.mode));
        if (c.slit)
            EXPECT_TRUE(vp.SetSlitParameters(c.position, c.second));
        else
            EXPECT_TRUE(vp.SetSplitParameters(c.position, c.second));
        EXPECT_EQ(Reg(kRegSplit), SplitWord(c.mode, c.gain, c.start));
    }
}

TEST_F(Broda2, EachSetterLeavesTheOtherKindOfModeAlone) {
    ASSERT_TRUE(vp.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    for (uint32_t mode = 0; mode < 4; mode++) {
        // 0x1234 is a mark in the low bits. Modes 2 and 3 are given the split setter and modes 0
        // and 1 the slit setter, and the word has to come through unchanged.
        uint32_t word = mode << 30 | 0x1234;
        ASSERT_TRUE(vp.WriteSplitControl(word));
        if (mode >= 2)
            vp.SetSplitParameters(0x8000, 0);
        else
            vp.SetSlitParameters(0x8000, 0);
        EXPECT_EQ(Reg(kRegSplit), word) << mode;
    }
}

TEST_F(Broda2, MixCoefficients) {
    // Four different values, so that a coefficient landing in another processor's register is
    // noticed. 0x10000 also needs 17 bits and would read 0 if cut to 16.
    EXPECT_TRUE(vp.SetMixCoefficient(0x10000));
    EXPECT_TRUE(vp.SetMix2Coefficient(2));
    EXPECT_TRUE(vp.SetMix3Coefficient(3));
    EXPECT_TRUE(vp.SetMix4Coefficient(4));
    EXPECT_EQ(Reg(11), 0x10000u);
    EXPECT_EQ(Reg(248), 2u);
    EXPECT_EQ(Reg(486), 3u);
    EXPECT_EQ(Reg(489), 4u);
    EXPECT_EQ(vp.GetMixCoefficient(), 0x10000);
    EXPECT_EQ(vp.GetMix4Coefficient(), 4);
}

}  // namespace
