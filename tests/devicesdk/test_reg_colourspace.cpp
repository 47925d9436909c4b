// Colour-space converters on the simulated driver: control bits per channel,
// both coefficient forms, and the automatic matrix and black-range choice.
#include <gtest/gtest.h>

#include <vector>

#include "fieldwrites.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

// Entries are register, unshifted value and mask, so a single control bit is listed as 1 whatever
// its position.
typedef simtest::FieldWrite Write;
using simtest::FieldWrites;

// The card belongs to one test, whereas injected failures live in the simulator. They are cleared
// before the card is closed, so that neither the close nor a later test meets them.
class RegColourSpace : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    uint32_t Reg(uint32_t reg) { return simtest::RegisterValue(card, reg); }
    CZKR4Card card;
};

TEST_F(RegColourSpace, ControlBitsOfEveryConverter) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (uint32_t ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        ZKR4Channel c = ZKR4Channel(ch);
        // A converter's control bits are spread over two registers, looked up by zero-based
        // channel. Matrix, custom and alpha bits are in the first, the black range in the second.
        uint32_t r12 = gChannelToCSCoeff12RegNum[ch], r34 = gChannelToCSCoeff34RegNum[ch];
        simtest::StartRecord();
        EXPECT_TRUE(card.SetColorSpaceMatrixSelect(ZKR4_Rec601Matrix, c));
        EXPECT_TRUE(card.SetColorSpaceUseCustomCoefficient(1, c));
        EXPECT_TRUE(card.SetColorSpaceMakeAlphaFromKey(1, c));
        EXPECT_TRUE(card.SetColorSpaceRGBBlackRange(ZKR4_RGBBLACKRANGE_SMPTE, c));
        // Bits 30, 31 and 29 of the first register and bit 31 of the second, in call order.
        // Together the first three make the 0xE0000000 checked next.
        EXPECT_EQ(FieldWrites(), (std::vector<Write>{{r12, 1, 0x40000000},
                                                        {r12, 1, 0x80000000},
                                                        {r12, 1, 0x20000000},
                                                        {r34, 1, 0x80000000}}));
        EXPECT_EQ(Reg(r12), 0xE0000000u);
        EXPECT_EQ(Reg(r34), 0x80000000u);

        // The variables start at the opposite of what was set, so a getter that stores nothing
        // fails the comparisons.
        ZKR4ColorSpaceMatrixType matrix = ZKR4_Rec709Matrix;
        ZKR4RGBBlackRange range = ZKR4_RGBBLACKRANGE_FULL;
        uint32_t custom = 0, alpha = 0;
        EXPECT_TRUE(card.GetColorSpaceMatrixSelect(&matrix, c));
        EXPECT_TRUE(card.GetColorSpaceUseCustomCoefficient(&custom, c));
        EXPECT_TRUE(card.GetColorSpaceMakeAlphaFromKey(&alpha, c));
        EXPECT_TRUE(card.GetColorSpaceRGBBlackRange(&range, c));
        EXPECT_EQ(matrix, ZKR4_Rec601Matrix);
        EXPECT_EQ(custom, 1u);
        EXPECT_EQ(alpha, 1u);
        EXPECT_EQ(range, ZKR4_RGBBLACKRANGE_SMPTE);

        // Key sync fail is the status bit 28, true only for exactly 1.
        bool fail = true;
        EXPECT_TRUE(card.GetColorSpaceVideoKeySyncFail(&fail, c));
        EXPECT_FALSE(fail);
        // The test plays the hardware here and raises the status bit itself: value 1, shifted by
        // 28, under the mask of that one bit.
        ASSERT_TRUE(card.WriteRegister(r12, 1, 0x10000000, 28));
        EXPECT_TRUE(card.GetColorSpaceVideoKeySyncFail(&fail, c));
        EXPECT_TRUE(fail);
    }
}

TEST_F(RegColourSpace, ChannelsOutsideTheTablesTouchNothing) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    ColorSpaceConverterCustomCoefficients c = {};
    ZKR4ColorSpaceMatrixType matrix = ZKR4_Rec709Matrix;
    uint32_t value = 0;
    bool flag = false;
    // 8 is the first index past the eight converters, -1 checks that a negative channel is not
    // used as an index, and 1000 lies far outside.
    for (int32_t ch : {8, 9, -1, 1000}) {
        ZKR4Channel bad = ZKR4Channel(ch);
        EXPECT_FALSE(card.SetColorSpaceMatrixSelect(ZKR4_Rec601Matrix, bad));
        EXPECT_FALSE(card.GetColorSpaceMatrixSelect(&matrix, bad));
        EXPECT_FALSE(card.SetColorSpaceUseCustomCoefficient(1, bad));
        EXPECT_FALSE(card.GetColorSpaceMakeAlphaFromKey(&value, bad));
        EXPECT_FALSE(card.GetColorSpaceVideoKeySyncFail(&flag, bad));
        EXPECT_FALSE(card.SetColorSpaceRGBBlackRange(ZKR4_RGBBLACKRANGE_SMPTE, bad));
        EXPECT_FALSE(card.SetColorSpaceCustomCoefficients(c, bad));
        EXPECT_FALSE(card.GetColorSpaceCustomCoefficients12Bit(&c, bad));
    }
    EXPECT_FALSE(card.GetColorSpaceCustomCoefficients(nullptr, ZKR4_CHANNEL1));
    // The record includes reads, so this also rules out a getter that reads a register first and
    // refuses afterwards.
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
}

TEST_F(RegColourSpace, TenBitCoefficientsGoFieldByFieldInOrder) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    ColorSpaceConverterCustomCoefficients in = {0x001, 0x7FF, 0x123, 0x456, 0x7AA, 0x055, 0x3C3, 0x0F0, 0x700, 0x00F};
    // Walking the coefficients by pointer relies on the ten members being consecutive 32-bit words
    // in declaration order; a member added between them would shift the codes compared here.
    const uint32_t* codes = &in.Coefficient1;
    uint32_t first = gChannelToCSCoeff12RegNum[2];  // converter 3: 291-295
    ASSERT_TRUE(card.WriteRegister(first, 0xF0000000));  // control bits stay
    simtest::StartRecord();
    EXPECT_TRUE(card.SetColorSpaceCustomCoefficients(in, ZKR4_CHANNEL3));
    std::vector<Write> expected;
    // Five registers carry two codes apiece: the odd-numbered coefficient in bits 0-10, the next
    // one in bits 16-26. For k = 4 these are coefficients 9 and 10, 0x700 low and 0x00F high.
    for (uint32_t k = 0; k < 5; k++) {
        expected.push_back({first + k, codes[2 * k], 0x7FF});
        expected.push_back({first + k, codes[2 * k + 1], 0x7FF0000});
    }
    EXPECT_EQ(FieldWrites(), expected);
    // The four top bits set beforehand survive, which shows that the coefficient writes are masked
    // and do not disturb the converter's control bits.
    EXPECT_EQ(Reg(first), 0xF0000000u | 0x7FFu << 16 | 0x001u);
    EXPECT_EQ(Reg(first + 4), 0x00Fu << 16 | 0x700u);

    ColorSpaceConverterCustomCoefficients out = {};
    EXPECT_TRUE(card.GetColorSpaceCustomCoefficients(&out, ZKR4_CHANNEL3));
    const uint32_t* back = &out.Coefficient1;
    for (int n = 0; n < 10; n++)
        EXPECT_EQ(back[n], codes[n]) << n;
}

TEST_F(RegColourSpace, TwelveBitCoefficients) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    uint32_t first = gChannelToCSCoeff12RegNum[0];
    // Codes in this form have thirteen bits. The upper eleven go where the 10-bit form keeps its
    // code; the lowest two go to bits 11-12 for the low field and bits 14-15 for the high one.
    ColorSpaceConverterCustomCoefficients in = {0x1FFF, 0x0005, 0x0001, 0x1ABC, 0x0002, 0x0003, 0x1000, 0x0FFF, 0x0, 0x1FFF};
    EXPECT_TRUE(card.SetColorSpaceCustomCoefficients12Bit(in, ZKR4_CHANNEL1));
    EXPECT_EQ(Reg(first) & 0x1FFF, 0x1FFFu);           // 0x1FFF: all thirteen low bits
    // 5 is binary 101: 5 >> 2 = 1 lands in bit 16, and the remaining 1 in bit 14.
    EXPECT_EQ(Reg(first) & 0x7FFC000, 0x14000u);       // 5: bits 14 and 16
    EXPECT_EQ(Reg(first + 1) & 0x1FFF, 0x800u);        // 1: bit 11 only
    EXPECT_EQ(Reg(first + 2) & 0x1FFF, 0x1000u);       // 2: bit 12 only
    ColorSpaceConverterCustomCoefficients out = {};
    EXPECT_TRUE(card.GetColorSpaceCustomCoefficients12Bit(&out, ZKR4_CHANNEL1));
    const uint32_t* codes = &in.Coefficient1;
    const uint32_t* back = &out.Coefficient1;
    for (int n = 0; n < 10; n++)
        EXPECT_EQ(back[n], codes[n]) << n;

    // A 10-bit write leaves the two extra bits of each field: read back in
    // the 12-bit form, each code is four times as large plus those bits.
    ColorSpaceConverterCustomCoefficients ten = {0x100, 0x200, 0x7FF, 0x001, 0x0, 0x3, 0x400, 0x10, 0x1, 0x2};
    EXPECT_TRUE(card.SetColorSpaceCustomCoefficients(ten, ZKR4_CHANNEL1));
    // This refills out, and back still points into it, so the loop below sees the new codes.
    // Coefficient 1 is 0x100 * 4 plus the 3 left from 0x1FFF, which makes 0x403.
    EXPECT_TRUE(card.GetColorSpaceCustomCoefficients12Bit(&out, ZKR4_CHANNEL1));
    const uint32_t* tenCodes = &ten.Coefficient1;
    for (int n = 0; n < 10; n++)
        EXPECT_EQ(back[n], tenCodes[n] * 4 + (codes[n] & 3)) << n;
}

TEST_F(RegColourSpace, CoefficientWritesGoOnAfterAFailure) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    ColorSpaceConverterCustomCoefficients in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The returned result follows the last of the ten writes. With the first one failing, the call
    // still reports true and sends the other nine; with the tenth failing, further down, it
    // reports false.
    vyxsim::FailNthRegisterCall(1);
    EXPECT_TRUE(card.SetColorSpaceCustomCoefficients(in, ZKR4_CHANNEL2));
    EXPECT_EQ(simtest::Writes().size(), 10u);
    // The low half stays at zero because coefficient 1 was lost, while coefficient 2 arrives in
    // the high half of the same register.
    EXPECT_EQ(Reg(147), 2u << 16);  // the first field's write failed
    EXPECT_EQ(Reg(151), 10u << 16 | 9u);
    vyxsim::FailNthRegisterCall(10);
    EXPECT_FALSE(card.SetColorSpaceCustomCoefficients(in, ZKR4_CHANNEL2));
}

TEST_F(RegColourSpace, AutomaticMatrixAndBlackRange) {
    struct Case {
        ZKR4DeviceID deviceID;
        uint32_t mode;
        ZKR4VideoFormat format;
        uint32_t range;
        std::vector<uint32_t> converters;  // channel indexes written
        uint32_t matrix;
    };
    // Mode 0 goes by format: matrix 1 for 525 and 625 lines, 0 for 1080i. Mode 1 gives matrix 1
    // even for 1080i, mode 2 gives 0 even for 525 lines, and the mode 7 row expects 1 for 720p.
    // The range value passes through unchanged, and the list of converters depends on the model.
    const Case cases[] = {
        {DEVICE_ID_TULQ4KUFC, 0, ZKR4_FORMAT_525_5994, 1, {0, 1}, 1},
        {DEVICE_ID_TULQ4KUFC, 0, ZKR4_FORMAT_1080i_5994, 0, {0, 1}, 0},
        {DEVICE_ID_FENWY88, 1, ZKR4_FORMAT_1080i_5994, 1, {0, 1, 2, 3, 4}, 1},
        {DEVICE_ID_FENWY88, 2, ZKR4_FORMAT_525_5994, 0, {0, 1, 2, 3, 4}, 0},
        {DEVICE_ID_FENWY24, 7, ZKR4_FORMAT_720p_5994, 1, {0, 1, 2, 3}, 1},
        {DEVICE_ID_TULQ4K, 0, ZKR4_FORMAT_625_5000, 0, {0, 1, 2, 3, 4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.deviceID << std::dec << " mode " << c.mode);
        ASSERT_TRUE(simtest::OpenModel(card, c.deviceID));
        ASSERT_TRUE(card.WriteRegister(kVRegColorSpaceMode, c.mode));
        ASSERT_TRUE(card.WriteRegister(kVRegRGB10Range, c.range));
        // Set on the device because the call below passes no format of its own; the matrix of the
        // mode 0 rows depends on this one.
        ASSERT_TRUE(card.SetVideoFormat(c.format));
        simtest::StartRecord();
        // Format 0 stands for channel 1's current format.
        EXPECT_TRUE(card.UpdateJqColorSpaceMatrixSelect(ZKR4_FORMAT_UNKNOWN, true));
        // Order counts: the matrix bits of all listed converters come first, then their black
        // ranges, so an implementation that finished one converter at a time would not match.
        std::vector<Write> expected;
        for (uint32_t ch : c.converters)
            expected.push_back({gChannelToCSCoeff12RegNum[ch], c.matrix, 0x40000000});
        for (uint32_t ch : c.converters)
            expected.push_back({gChannelToCSCoeff34RegNum[ch], c.range, 0x80000000});
        EXPECT_EQ(FieldWrites(), expected);
    }
    // Nothing to do: the flag is off, or the converters are fixed.
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    EXPECT_TRUE(card.UpdateJqColorSpaceMatrixSelect(ZKR4_FORMAT_1080i_5994, false));
    // Confirms the premise of the next call, which returns true on this model although it has
    // nothing to program.
    ASSERT_FALSE(ZKR4DeviceCanDoProgrammableCSC(DEVICE_ID_FENWY1));
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY1));
    EXPECT_TRUE(card.UpdateJqColorSpaceMatrixSelect(ZKR4_FORMAT_1080i_5994, true));
    EXPECT_TRUE(simtest::Writes().empty());
}

}  // namespace
