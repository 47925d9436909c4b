// Analog ADC and DAC modes, the Halvo 1 frame synchroniser's controls and
// AFD reception and insertion on the simulated driver.
#include <gtest/gtest.h>

#include <vector>

#include "fieldcases.h"
#include "simregs.h"

namespace {

class RegAnalog : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    CZKR4Card card;
};

using simtest::FieldCase;

TEST_F(RegAnalog, FieldsReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, BOARD_ID_PELM3));
    const std::vector<FieldCase> cases = {
        {"AnalogInputADCMode", SIMTEST_SETTER(SetAnalogInputADCMode, ZKR4QvVideoADCMode),
         [](CZKR4Card& c, uint32_t* out) {
             ZKR4QvVideoADCMode mode = ZKR4QvVideoADCMode(0);
             bool ok = c.GetAnalogInputADCMode(mode);
             *out = uint32_t(mode);
             return ok;
         },
         82, 0x1F, 0x13, 0x13},
        SIMTEST_FIELD(Halvo1VideoDAC2Mode, ZKR4VideoDACMode, 128, 0x1F00, 14, 14),
        SIMTEST_FIELD(Halvo1I2C1ControlWrite, uint32_t, 90, 0x1, 1, 1),
        SIMTEST_FIELD(Halvo1I2C1ControlRead, uint32_t, 90, 0x2, 1, 1),
        SIMTEST_FIELD(Halvo1I2C2ControlWrite, uint32_t, 90, 0x10, 1, 1),
        SIMTEST_FIELD(Halvo1I2C2ControlRead, uint32_t, 90, 0x20, 1, 1),
        SIMTEST_FIELD(Halvo1I2C1Address, uint32_t, 91, 0xFF, 0x4C, 0x4C),
        SIMTEST_FIELD(Halvo1I2C1SubAddress, uint32_t, 91, 0xFF00, 0x1F, 0x1F),
        SIMTEST_FIELD(Halvo1I2C2Address, uint32_t, 93, 0xFF, 0x90, 0x90),
        SIMTEST_FIELD(Halvo1I2C2SubAddress, uint32_t, 93, 0xFF00, 0x200, 0),  // cut by the mask
        SIMTEST_FIELD(Halvo1ReferenceSelect, ZKR4Halvo1ReferenceSelect, 95, 0xF, 9, 9),
        SIMTEST_FIELD(Halvo1ColorFIDSubcarrierReset, bool, 95, 0x4000, 1, 1),
        SIMTEST_FIELD(Halvo1FreezeOutput, ZKR4Halvo1FreezeOutput, 95, 0x8000, 1, 1),
        SIMTEST_FIELD(Halvo1XptProcAmpInputSelect, ZKR4CrosspointID, 95, 0xFF0000, ZKR4_XptAnalogIn,
                      ZKR4_XptAnalogIn),
        SIMTEST_FIELD(Halvo1XptSecondAnalogOutInputSelect, ZKR4CrosspointID, 95, 0xFF000000,
                      ZKR4_XptHalvo1ProcAmp, ZKR4_XptHalvo1ProcAmp),
        SIMTEST_FIELD(Halvo1AudioDelay, int32_t, 87, 0x1FFF, 4000, 4000),
        SIMTEST_FIELD(Halvo1AudioDelay, int32_t, 87, 0x1FFF, 0xFFFFFFFF, 0x1FFF),  // -1 in 13 bits
        SIMTEST_FIELD(Halvo1OutputTone, ZKR4Halvo1OutputTone, 24, 0x2, 1, 1),
        SIMTEST_FIELD(Halvo1AudioTone, ZKR4Halvo1AudioTone, 24, 0x80, 1, 1),
        SIMTEST_FIELD(Halvo1AudioAnalogLevel, ZKR4Halvo1AudioLevel, 24, 0x60000000, 3, 3),
        SIMTEST_FIELD(Halvo1DownConvertAFDAutoEnable, bool, 167, 0x1000000, 1, 1),
        SIMTEST_FIELD(Halvo1DownConvertAFDDefaultHoldLast, bool, 167, 0x2000000, 1, 1),
        SIMTEST_FIELD(Halvo1SecondDownConvertAFDAutoEnable, bool, 167, 0x10000000, 1, 1),
        SIMTEST_FIELD(Halvo1SecondDownConvertAFDDefaultHoldLast, bool, 167, 0x20000000, 1, 1),
        SIMTEST_FIELD(AFDInsert_SDI1, ZKR4AFDInsertCode, 171, 0xF, 0xA, 0xA),
        SIMTEST_FIELD(AFDInsertAR_SDI1, ZKR4AFDInsertAspectRatio, 171, 0x10, 1, 1),
        SIMTEST_FIELD(AFDInsertMode_SDI1, ZKR4AFDInsertMode, 171, 0x3000, 2, 2),
        SIMTEST_FIELD(AFDInsertLineNumber_SDI1, uint32_t, 171, 0x7FF0000, 11, 11),
        SIMTEST_FIELD(AFDInsert_SDI2, ZKR4AFDInsertCode, 172, 0xF, 0x9, 0x9),
        SIMTEST_FIELD(AFDInsertAR_SDI2, ZKR4AFDInsertAspectRatio, 172, 0x10, 1, 1),
        SIMTEST_FIELD(AFDInsertMode_SDI2, ZKR4AFDInsertMode, 172, 0x3000, 1, 1),
        SIMTEST_FIELD(AFDInsertLineNumber_SDI2, uint32_t, 172, 0x7FF0000, 2047, 2047),
        SIMTEST_FIELD(AFDInsertLineNumber_SDI2, uint32_t, 172, 0x7FF0000, 2048, 0),
        {"SetLossOfInput", SIMTEST_SETTER(SetLossOfInput, uint32_t), nullptr, 95, 0x800, 1, 0},
        {"GetAFDReceivedCode", nullptr, SIMTEST_GETTER(GetAFDReceivedCode, uint32_t), 167, 0xF, 0xB, 0xB},
        {"GetAFDReceivedAR", nullptr, SIMTEST_GETTER(GetAFDReceivedAR, uint32_t), 167, 0x10, 1, 1},
        {"GetAFDReceivedVANCPresent", nullptr, SIMTEST_GETTER(GetAFDReceivedVANCPresent, bool), 167, 0x80, 1, 1},
    };
    simtest::CheckFieldCases(card, cases);
}

TEST_F(RegAnalog, AudioOfEveryChannel) {
    ASSERT_TRUE(simtest::OpenModel(card, BOARD_ID_PELM3));
    // Gain -1, phase inverted, source 8 - n, muted; then two writes that must fail.
#define AUDIO_CHANNEL(n)                                                                               \
    {[](CZKR4Card& c) -> bool {                                                                        \
         return c.SetHalvo1AudioGain_Ch##n(-1) & c.SetHalvo1AudioPhase_Ch##n(true) &                    \
                c.SetHalvo1AudioSource_Ch##n(ZKR4AudioChannelMapping(8 - n)) & c.SetHalvo1AudioMute_Ch##n(true); \
     },                                                                                                \
     [](CZKR4Card& c) { return c.SetHalvo1AudioGain_Ch##n(0); },                                       \
     [](CZKR4Card& c) { return c.SetHalvo1AudioMute_Ch##n(false); }}
    const struct {
        bool (*setAll)(CZKR4Card&);
        bool (*gain)(CZKR4Card&);
        bool (*mute)(CZKR4Card&);
    } channels[8] = {AUDIO_CHANNEL(1), AUDIO_CHANNEL(2), AUDIO_CHANNEL(3), AUDIO_CHANNEL(4),
                     AUDIO_CHANNEL(5), AUDIO_CHANNEL(6), AUDIO_CHANNEL(7), AUDIO_CHANNEL(8)};
#undef AUDIO_CHANNEL
    for (int ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch + 1);
        const uint32_t reg = 173 + uint32_t(ch);
        simtest::StartRecord();
        EXPECT_TRUE(channels[ch].setAll(card));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 4u);
        const uint32_t masks[] = {0x3FF, 0x8000, 0x3F0000, 0x80000000};
        for (size_t i = 0; i < 4; i++) {
            EXPECT_EQ(writes[i].reg, reg);
            EXPECT_EQ(writes[i].mask, masks[i]);
        }
        EXPECT_EQ(simtest::RegisterValue(card, reg), 0x80008000u | 0x3FFu | uint32_t(7 - ch) << 16);
        vyxsim::FailRegister(reg, false, true);
        EXPECT_FALSE(channels[ch].gain(card));
        EXPECT_FALSE(channels[ch].mute(card));
        vyxsim::ClearRegisterFailures();
    }
}

TEST_F(RegAnalog, LossOfInputLeavesTheRestOfTheReferenceRegister) {
    ASSERT_TRUE(simtest::OpenModel(card, BOARD_ID_PELM3));
    ASSERT_TRUE(card.SetHalvo1ReferenceSelect(ZKR4Halvo1ReferenceSelect(5)));
    ASSERT_TRUE(card.SetHalvo1XptProcAmpInputSelect(ZKR4_XptSDIIn1));
    ASSERT_TRUE(card.SetHalvo1XptSecondAnalogOutInputSelect(ZKR4_XptHDMIIn));
    uint32_t before = simtest::RegisterValue(card, 95);
    EXPECT_TRUE(card.SetLossOfInput(1));
    EXPECT_EQ(simtest::RegisterValue(card, 95), before | 0x800);
}

TEST_F(RegAnalog, I2CDataComesBackInTheSecondByte) {
    ASSERT_TRUE(simtest::OpenModel(card, BOARD_ID_PELM3));
    typedef bool (CZKR4Card::*SetU)(uint32_t);
    typedef bool (CZKR4Card::*GetU)(uint32_t*);
    const struct {
        uint32_t dataReg;
        SetU setData, setRead;
        GetU getData, getBusy, getError;
    } buses[] = {
        {92, &CZKR4Card::SetHalvo1I2C1Data, &CZKR4Card::SetHalvo1I2C1ControlRead, &CZKR4Card::GetHalvo1I2C1Data,
         &CZKR4Card::GetHalvo1I2C1ControlBusy, &CZKR4Card::GetHalvo1I2C1ControlError},
        {94, &CZKR4Card::SetHalvo1I2C2Data, &CZKR4Card::SetHalvo1I2C2ControlRead, &CZKR4Card::GetHalvo1I2C2Data,
         &CZKR4Card::GetHalvo1I2C2ControlBusy, &CZKR4Card::GetHalvo1I2C2ControlError},
    };
    for (const auto& b : buses) {
        SCOPED_TRACE(b.dataReg);
        simtest::StartRecord();
        EXPECT_TRUE((card.*b.setData)(0xA5));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].mask, 0xFFu);
        EXPECT_EQ(simtest::RegisterValue(card, b.dataReg) & 0xFF, 0xA5u);
        uint32_t data = 0xFFFF;
        // The data read back is the second byte, not the byte written.
        EXPECT_TRUE((card.*b.getData)(&data));
        EXPECT_EQ(data, 0u);
        // The simulated bus answers a read with the byte on the bus.
        EXPECT_TRUE((card.*b.setRead)(1));
        EXPECT_TRUE((card.*b.getData)(&data));
        EXPECT_EQ(data, 0xA5u);
        EXPECT_TRUE((card.*b.setRead)(0));
        uint32_t busy = 1, error = 1;
        EXPECT_TRUE((card.*b.getBusy)(&busy));
        EXPECT_TRUE((card.*b.getError)(&error));
        EXPECT_EQ(busy, 0u);
        EXPECT_EQ(error, 0u);
        vyxsim::FailRegister(b.dataReg);
        EXPECT_FALSE((card.*b.setData)(1));
        EXPECT_FALSE((card.*b.getData)(&data));
        vyxsim::ClearRegisterFailures();
    }
    EXPECT_FALSE(card.GetHalvo1I2C1Data(nullptr));
}

TEST_F(RegAnalog, AFDPresenceKeepsTheFlagOnAFailedRead) {
    ASSERT_TRUE(simtest::OpenModel(card, BOARD_ID_PELM3));
    vyxsim::FailRegister(167);
    bool present = true, hold = true;
    EXPECT_FALSE(card.GetAFDReceivedVANCPresent(&present));
    EXPECT_FALSE(card.GetHalvo1DownConvertAFDDefaultHoldLast(&hold));
    EXPECT_TRUE(present && hold);
}

}  // namespace
