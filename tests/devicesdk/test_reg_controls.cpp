// Card controls on the simulated driver: the Wiv DAC, LTC, SDI transmit
// direction and output modes, level conversion, the bypass relays and their
// watchdog, 4K and HDMI V2 modes, SDI lock and the RS-422 ports.
#include <gtest/gtest.h>

#include <vector>

#include "fieldcases.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

// Drives the card's setters and getters against simulated registers and checks two things: the
// round trip, and the exact writes (register, mask, value before shifting) behind it. Each test
// opens a model before it touches the card, because the model decides which features and channels
// are accepted. StartRecord then marks the point from which accesses are logged, the call runs,
// and Writes or WrittenRegisters is compared with a list in order. Failure paths use FailRegister,
// whose two flags select reads and writes. Output variables are preset to a wrong value, so a
// getter that stores nothing can be told from one that stores false.
class RegControls : public ::testing::Test {
protected:
    // Injected failures belong to the simulator, not to the card, so they would carry over into
    // the next test. GoogleTest runs this even when an ASSERT leaves a test early, which is why
    // tests may end with a register still failing.
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    CZKR4Card card;
};

using simtest::FieldCase;

// Tries the listed models in order and returns the first whose feature answer equals wanted. The
// result is DEVICE_ID_NOTFOUND when none fits, so a caller has to check for that before opening a
// model with it.
ZKR4DeviceID FirstModel(bool (*feature)(ZKR4DeviceID), bool wanted) {
    for (ZKR4DeviceID id : {DEVICE_ID_FENWY22, DEVICE_ID_PELM3G, DEVICE_ID_FENWY3G, DEVICE_ID_TULQ4K, DEVICE_ID_PELM4,
                            DEVICE_ID_FENWY88, DEVICE_ID_FENWY44, DEVICE_ID_FENWY24, BOARD_ID_PELM3})
        if (feature(id) == wanted)
            return id;
    return DEVICE_ID_NOTFOUND;
}

TEST_F(RegControls, SingleFieldsReadBack) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_WIV));
    // Rows with a nullptr setter check the getter alone. SetLTCInputEnable and
    // SetSDIWatchdogTimeout exist but make more than one write, so they have tests of their own
    // below. Register 128 holds two of the fields side by side: standard 3 under mask 0xE000 is
    // 0x6000, and mode 9 under 0x1E00000 is 0x1200000.
    const std::vector<FieldCase> cases = {
        SIMTEST_FIELD(WIVVideoDACStandard, ZKR4Standard, 128, 0xE000, 3, 3),
        {"SetWIVVideoDACMode", SIMTEST_SETTER(SetWIVVideoDACMode, ZKR4WIVVideoDACMode),
         SIMTEST_GETTER(GetWIVVideoDACMode, ZKR4WIVVideoDACMode), 128, 0x1E00000, 9, 9},
        SIMTEST_FIELD(LTCEmbeddedOutEnable, bool, 95, 0x100, 1, 1),
        {"Enable4KDCRGBMode", SIMTEST_SETTER(Enable4KDCRGBMode, bool), SIMTEST_GETTER(GetEnable4KDCRGBMode, bool),
         354, 0x1, 1, 1},
        {"Enable4KDCYCC444Mode", SIMTEST_SETTER(Enable4KDCYCC444Mode, bool),
         SIMTEST_GETTER(GetEnable4KDCYCC444Mode, bool), 354, 0x2, 1, 1},
        {"Enable4KDCPSFInMode", SIMTEST_SETTER(Enable4KDCPSFInMode, bool),
         SIMTEST_GETTER(GetEnable4KDCPSFInMode, bool), 354, 0x4, 1, 1},
        {"Enable4KPSFOutMode", SIMTEST_SETTER(Enable4KPSFOutMode, bool), SIMTEST_GETTER(GetEnable4KPSFOutMode, bool),
         354, 0x8, 1, 1},
        SIMTEST_FIELD(HDMIV2Mode, ZKR4HDMIV2Mode, 358, 0x3, 2, 2),
        SIMTEST_FIELD(HDMIV2LevelBMode, bool, 358, 0x10, 1, 1),
        SIMTEST_FIELD(HDMIV2DecimateMode, bool, 358, 0x100, 1, 1),
        {"GetLTCInputEnable", nullptr, SIMTEST_GETTER(GetLTCInputEnable, bool), 95, 0x10, 1, 1},
        {"GetLTCInputPresent", nullptr, SIMTEST_GETTER(GetLTCInputPresent, bool), 21, 0x20000, 1, 1},
        {"GetSDIWatchdogTimeout", nullptr, SIMTEST_GETTER(GetSDIWatchdogTimeout, uint32_t), 311, 0xFFFFFFFF,
         0x12345678, 0x12345678},
    };
    simtest::CheckFieldCases(card, cases);
    EXPECT_EQ(card.GetButtonState(0), 2);
    EXPECT_EQ(card.GetButtonState(7), 2);
}

TEST_F(RegControls, ZeroFillingGettersReportFalseAfterAFailedRead) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    // The three bits are set while the registers still work, so a false read later cannot simply
    // be the stored value.
    ASSERT_TRUE(card.Enable4KDCRGBMode(true));
    ASSERT_TRUE(card.SetHDMIV2LevelBMode(true));
    ASSERT_TRUE(card.SetSDIOut3GEnable(ZKR4_CHANNEL1, true));
    vyxsim::FailRegister(354);
    vyxsim::FailRegister(358);
    vyxsim::FailRegister(129);
    // All three start as true: only a getter that clears its output on failure can turn them
    // false. GetLTCOnReference behaves the other way and leaves its output alone.
    bool dc = true, levelB = true, threeG = true;
    EXPECT_FALSE(card.GetEnable4KDCRGBMode(&dc));
    EXPECT_FALSE(card.GetHDMIV2LevelBMode(&levelB));
    EXPECT_FALSE(card.GetSDIOut3GEnable(ZKR4_CHANNEL1, &threeG));
    EXPECT_FALSE(dc || levelB || threeG);
}

TEST_F(RegControls, WivDACModeAsPairs) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_WIV));
    // Indexed by mode number; each pair is the mode field followed by the standard field. Mode 6,
    // for example, is stored as 12 with standard 3. Entries 9 and 10 are the same pair, and so are
    // 12 and 13.
    const uint32_t pairs[15][2] = {{12, 2}, {8, 2}, {9, 2}, {10, 2}, {1, 2}, {2, 2}, {12, 3}, {8, 3},
                                   {0, 3},  {12, 0}, {12, 0}, {12, 1}, {8, 0}, {8, 0}, {8, 1}};
    for (uint32_t m = 0; m < 15; m++) {
        SCOPED_TRACE(m);
        simtest::StartRecord();
        // The argument type picks the overload. ZKR4VideoDACMode writes both fields, while
        // ZKR4WIVVideoDACMode, used further down, writes just the mode field.
        EXPECT_TRUE(card.SetWIVVideoDACMode(ZKR4VideoDACMode(m)));
        auto writes = simtest::Writes();
        // Has to be an ASSERT, because the next lines index both writes. The order matters too:
        // the mode field goes first, the standard second.
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].mask, 0x1E00000u);
        EXPECT_EQ(writes[0].value, pairs[m][0]);
        EXPECT_EQ(writes[1].mask, 0xE000u);
        EXPECT_EQ(writes[1].value, pairs[m][1]);
        ZKR4VideoDACMode back = ZKR4VideoDACMode(99);
        EXPECT_TRUE(card.GetWIVVideoDACMode(&back));
        // Reading back searches by pair, so a pair listed twice yields the lower mode number: 10
        // comes back as 9 and 13 as 12.
        EXPECT_EQ(uint32_t(back), m == 10 ? 9u : m == 13 ? 12u : m);
    }
    simtest::StartRecord();
    // One past the last mode and one below the first. Both are refused before either field is
    // written, so the old pair stays whole.
    EXPECT_FALSE(card.SetWIVVideoDACMode(ZKR4VideoDACMode(15)));
    EXPECT_FALSE(card.SetWIVVideoDACMode(ZKR4VideoDACMode(-1)));
    EXPECT_TRUE(simtest::Writes().empty());

    // Pairs not in the table and standards above 625 store nothing.
    ZKR4VideoDACMode back = ZKR4VideoDACMode(99);
    // Mode field 3 occurs in no pair, so no standard could make this readable.
    ASSERT_TRUE(card.SetWIVVideoDACMode(ZKR4WIVVideoDACMode(3)));
    ASSERT_TRUE(card.SetWIVVideoDACStandard(ZKR4_STANDARD_525));
    EXPECT_FALSE(card.GetWIVVideoDACMode(&back));
    // Here the mode field is a listed one, 12, which leaves the standard as the reason for the
    // refusal.
    ASSERT_TRUE(card.SetWIVVideoDACMode(ZKR4WIVVideoDACMode(12)));
    ASSERT_TRUE(card.SetWIVVideoDACStandard(ZKR4_STANDARD_1080p));
    EXPECT_FALSE(card.GetWIVVideoDACMode(&back));
    // Still the preset 99 after both failures: the getter stores a mode only when it has found
    // one.
    EXPECT_EQ(back, ZKR4VideoDACMode(99));

    // The standard is written only after the mode went through.
    vyxsim::FailRegister(128, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.SetWIVVideoDACMode(ZKR4VideoDACMode(6)));
    // The one write counted is the failed attempt at the mode field, since the log includes writes
    // that fail.
    EXPECT_EQ(simtest::Writes().size(), 1u);
}

TEST_F(RegControls, LTCInputAndReference) {
    // The two models differ in whether enabling LTC input has to move the card off an external
    // reference.
    for (ZKR4DeviceID id : {DEVICE_ID_TULQ4K, DEVICE_ID_FENWY22}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        ASSERT_TRUE(simtest::OpenModel(card, id));
        // Starts from the external reference on both models, so that a change, or the lack of one,
        // can be seen afterwards.
        ASSERT_TRUE(card.SetReference(ZKR4_REFERENCE_EXTERNAL));
        simtest::StartRecord();
        EXPECT_TRUE(card.SetLTCInputEnable(true));
        auto writes = simtest::Writes();
        ASSERT_FALSE(writes.empty());
        // On the Tulq4K the external reference gives way to free run first.
        size_t first = writes.size() - 2;
        // The LTC writes are the last two in the log, and anything ahead of them comes from
        // changing the reference. On the Fenwy22 there are exactly two writes, so first is 0.
        EXPECT_EQ(first > 0, id == DEVICE_ID_TULQ4K);
        EXPECT_EQ(writes[first].reg, 95u);
        EXPECT_EQ(writes[first].mask, 0x10u);
        EXPECT_EQ(writes[first].value, 1u);
        // This bit is inverted: 0 is written when LTC goes onto the reference input, and
        // GetLTCOnReference then returns true.
        EXPECT_EQ(writes[first + 1].mask, 0x20u);
        EXPECT_EQ(writes[first + 1].value, 0u);
        ZKR4ReferenceSource ref = ZKR4_REFERENCE_INVALID;
        EXPECT_TRUE(card.GetReference(&ref));
        EXPECT_EQ(ref, id == DEVICE_ID_TULQ4K ? ZKR4_REFERENCE_FREERUN : ZKR4_REFERENCE_EXTERNAL);
        bool enabled = false, onRef = false;
        EXPECT_TRUE(card.GetLTCInputEnable(&enabled));
        EXPECT_TRUE(card.GetLTCOnReference(&onRef));
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(onRef);

        // Disabling never touches the reference.
        ASSERT_TRUE(card.SetReference(ZKR4_REFERENCE_EXTERNAL));
        simtest::StartRecord();
        EXPECT_TRUE(card.SetLTCInputEnable(false));
        // Both writes go to 95, the enable bit and the reference bit, although the external
        // reference has just been selected again.
        EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{95, 95}));
        EXPECT_TRUE(card.GetLTCOnReference(&onRef));
        EXPECT_FALSE(onRef);
    }
    // Either LTC write failing is reported.
    simtest::StartRecord();
    // A run without failures records how many register calls the setter makes and which of them
    // are writes. The loop below then repeats the call and fails one write at a time.
    ASSERT_TRUE(card.SetLTCOnReference(false));
    auto accesses = vyxsim::RecordedRegisterAccesses();
    // FailNthRegisterCall counts from 1 while the log is indexed from 0, hence n - 1. Reads are
    // skipped: for a log of read, write, only n = 2 would be tried.
    for (uint32_t n = 1; n <= accesses.size(); n++) {
        if (!accesses[n - 1].write)
            continue;
        SCOPED_TRACE(n);
        // Armed right before the call, so that call n is the same access as in the recorded run.
        vyxsim::FailNthRegisterCall(n);
        EXPECT_FALSE(card.SetLTCOnReference(false));
        vyxsim::ClearRegisterFailures();
    }
    vyxsim::FailRegister(95);
    bool flag = true;
    EXPECT_FALSE(card.GetLTCOnReference(&flag));
    EXPECT_FALSE(card.GetLTCInputEnable(&flag));
    // These two getters leave the output untouched when the read fails, so a caller has to look at
    // the return value.
    EXPECT_TRUE(flag);
}

TEST_F(RegControls, SDIOutputModesPerOutput) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    // Member pointers let one loop body cover three pairs of methods that share a signature and
    // differ only in the bit they use.
    typedef bool (CZKR4Card::*Set)(ZKR4Channel, bool);
    typedef bool (CZKR4Card::*Get)(ZKR4Channel, bool*);
    const struct {
        const char* name;
        Set set;
        Get get;
        uint32_t bit;
    } modes[] = {
        {"2K", &CZKR4Card::SetSDIOut2Kx1080Enable, &CZKR4Card::GetSDIOut2Kx1080Enable, 3},
        {"3G", &CZKR4Card::SetSDIOut3GEnable, &CZKR4Card::GetSDIOut3GEnable, 24},
        {"3Gb", &CZKR4Card::SetSDIOut3GbEnable, &CZKR4Card::GetSDIOut3GbEnable, 25},
    };
    for (const auto& m : modes)
        for (int ch = 0; ch < 8; ch++) {
            SCOPED_TRACE(testing::Message() << m.name << " " << ch);
            // Each output has its own control register, looked up by channel. The three modes are
            // separate bits in it, so one masked write per call is enough.
            const uint32_t reg = gChannelToSDIOutControlRegNum[ch];
            simtest::StartRecord();
            EXPECT_TRUE((card.*m.set)(ZKR4Channel(ch), true));
            auto writes = simtest::Writes();
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].reg, reg);
            // The table holds bit numbers, so 3G with bit 24 must give mask 0x1000000 and 2K with
            // bit 3 must give 0x8.
            EXPECT_EQ(writes[0].mask, 1u << m.bit);
            bool on = false;
            EXPECT_TRUE((card.*m.get)(ZKR4Channel(ch), &on));
            EXPECT_TRUE(on);
            EXPECT_TRUE((card.*m.set)(ZKR4Channel(ch), false));
            EXPECT_TRUE((card.*m.get)(ZKR4Channel(ch), &on));
            EXPECT_FALSE(on);
            // Channels count from 0, so 8 is the first value past the last output and -1 lies
            // below the first. Both ends must fail even on a model with eight outputs.
            EXPECT_FALSE((card.*m.set)(ZKR4Channel(8), true));
            EXPECT_FALSE((card.*m.get)(ZKR4Channel(-1), &on));
        }
}

TEST_F(RegControls, SDITransmitEnablePerConnector) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    // The order is not linear: connectors 1 to 4 use bits 28 to 31, and 5 to 8 use bits 24 to 27.
    // Connector 5 (ch 4) therefore has mask 0x1000000.
    const uint32_t bits[8] = {28, 29, 30, 31, 24, 25, 26, 27};
    for (int ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetSDITransmitEnable(ZKR4Channel(ch), true));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].reg, 256u);
        EXPECT_EQ(writes[0].mask, 1u << bits[ch]);
        bool on = false;
        EXPECT_TRUE(card.GetSDITransmitEnable(ZKR4Channel(ch), &on));
        EXPECT_TRUE(on);
    }
    // All eight enables have built up in the top byte, which shows that no call cleared the bit of
    // another connector.
    EXPECT_EQ(simtest::RegisterValue(card, 256) & 0xFF000000, 0xFF000000u);
    // A connector past 8 is refused instead of landing on connector 1.
    simtest::StartRecord();
    EXPECT_FALSE(card.SetSDITransmitEnable(ZKR4Channel(8), false));
    EXPECT_FALSE(card.SetSDITransmitEnable(ZKR4Channel(-1), false));
    EXPECT_TRUE(simtest::Writes().empty());
    // Preset to true, which is also what the register holds for connector 1 by now, so false can
    // only come from the failed read.
    bool on = true;
    vyxsim::FailRegister(256);
    EXPECT_FALSE(card.GetSDITransmitEnable(ZKR4_CHANNEL1, &on));
    EXPECT_FALSE(on);
}

TEST_F(RegControls, LevelConversionNeedsTheFeature) {
    // The models are chosen by asking the feature function, so the test holds no fixed idea of
    // which model converts levels.
    const ZKR4DeviceID able = FirstModel(ZKR4DeviceCanDo3GLevelConversion, true);
    const ZKR4DeviceID unable = FirstModel(ZKR4DeviceCanDo3GLevelConversion, false);
    ASSERT_NE(able, DEVICE_ID_NOTFOUND);
    ASSERT_NE(unable, DEVICE_ID_NOTFOUND);

    ASSERT_TRUE(simtest::OpenModel(card, unable));
    bool on = true;
    EXPECT_FALSE(card.SetSDIInLevelBtoLevelAConversion(ZKR4_CHANNEL1, true));
    EXPECT_FALSE(card.GetSDIInLevelBtoLevelAConversion(ZKR4_CHANNEL1, &on));
    EXPECT_FALSE(card.SetSDIOutLevelAtoLevelBConversion(ZKR4_CHANNEL1, true));
    EXPECT_FALSE(card.GetSDIOutLevelAtoLevelBConversion(ZKR4_CHANNEL1, &on));
    // Unsupported calls, getters included, must return before any register access. There is no
    // StartRecord here, so the check also relies on OpenModel leaving an empty log.
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());

    // The input bits live inside the 3G status registers, beside what the inputs report.
    simtest::ModelDevice device;
    device.deviceID = able;
    // A level B signal on every input raises its 3G status, which gives the test something next to
    // the conversion bit that must survive.
    device.sdiInputs.assign(8, ZKR4_FORMAT_1080p_5000_B);
    ASSERT_TRUE(simtest::OpenModel(card, device));
    const struct {
        uint32_t reg, bit;
    } inputs[8] = {{232, 2}, {232, 10}, {287, 2}, {287, 10}, {457, 2}, {457, 10}, {457, 18}, {457, 26}};
    for (int ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        uint32_t before = simtest::RegisterValue(card, inputs[ch].reg);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetSDIInLevelBtoLevelAConversion(ZKR4Channel(ch), true));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].reg, inputs[ch].reg);
        EXPECT_EQ(writes[0].mask, 1u << inputs[ch].bit);
        // The shift binds tighter than the or, so this reads: the earlier value plus this one bit,
        // with nothing else changed.
        EXPECT_EQ(simtest::RegisterValue(card, inputs[ch].reg), before | 1u << inputs[ch].bit);
        EXPECT_TRUE(card.GetSDIInLevelBtoLevelAConversion(ZKR4Channel(ch), &on));
        EXPECT_TRUE(on);
        bool threeG = false;
        EXPECT_TRUE(card.GetSDIInput3GPresent(threeG, ZKR4Channel(ch)));
        EXPECT_TRUE(threeG);  // the status beside it still follows the input

        EXPECT_TRUE(card.SetSDIOutLevelAtoLevelBConversion(ZKR4Channel(ch), true));
        // Bit 23 of the output's control register, just below the 3G and 3Gb bits (24 and 25), so
        // a wrong mask here would change the output mode.
        EXPECT_NE(simtest::RegisterValue(card, gChannelToSDIOutControlRegNum[ch]) & 0x800000, 0u);
        EXPECT_TRUE(card.GetSDIOutLevelAtoLevelBConversion(ZKR4Channel(ch), &on));
        EXPECT_TRUE(on);
    }
    EXPECT_FALSE(card.SetSDIInLevelBtoLevelAConversion(ZKR4Channel(8), true));
    EXPECT_FALSE(card.SetSDIOutLevelAtoLevelBConversion(ZKR4Channel(8), true));
    EXPECT_FALSE(card.GetSDIOutLevelAtoLevelBConversion(ZKR4Channel(9), &on));
}

TEST_F(RegControls, MultiFormatModeOnlyWhereTheModelHasIt) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    // Refused with no write, so calling this on a model without the feature has no side effect.
    EXPECT_FALSE(card.SetMultiFormatMode(true));
    EXPECT_TRUE(simtest::Writes().empty());
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY44));
    EXPECT_TRUE(card.SetMultiFormatMode(true));
    bool mode = false;
    EXPECT_TRUE(card.GetMultiFormatMode(&mode));
    EXPECT_TRUE(mode);
    vyxsim::FailRegister(267);
    EXPECT_FALSE(card.GetMultiFormatMode(&mode));
    // The variable was true from the read above, so false shows that the getter clears it when the
    // read fails.
    EXPECT_FALSE(mode);
}

TEST_F(RegControls, WatchdogWritesKickFirst) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY24));
    simtest::StartRecord();
    EXPECT_TRUE(card.KickSDIWatchdog());
    auto writes = simtest::Writes();
    // A kick is two full-width writes, 313 and then 312. The values are taken from this run and
    // reused below, so the test checks that each setter sends the same kick without naming the
    // numbers.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].reg, 313u);
    EXPECT_EQ(writes[1].reg, 312u);
    EXPECT_EQ(writes[0].mask, 0xFFFFFFFFu);
    const uint32_t kick2 = writes[0].value, kick1 = writes[1].value;

    const struct {
        const char* name;
        bool (*set)(CZKR4Card&);
        // Lambdas without captures convert to plain function pointers, so setters with different
        // argument types fit one table. In the second row relay state 5 goes out as 0, while state
        // 1 in the first row goes out as 1.
        uint32_t mask, value;
    } setters[] = {
        {"manual 1/2", [](CZKR4Card& c) { return c.SetSDIRelayManualControl12(ZKR4RelayState(1)); }, 0x1, 1},
        {"manual 3/4 other state", [](CZKR4Card& c) { return c.SetSDIRelayManualControl34(ZKR4RelayState(5)); },
         0x2, 0},
        {"enable 1/2", [](CZKR4Card& c) { return c.SetSDIWatchdogEnable12(true); }, 0x10, 1},
        {"enable 3/4", [](CZKR4Card& c) { return c.SetSDIWatchdogEnable34(true); }, 0x20, 1},
        {"timeout", [](CZKR4Card& c) { return c.SetSDIWatchdogTimeout(3000); }, 0xFFFFFFFF, 3000},
    };
    for (const auto& s : setters) {
        SCOPED_TRACE(s.name);
        simtest::StartRecord();
        EXPECT_TRUE(s.set(card));
        writes = simtest::Writes();
        // Two kick writes and then the control write, which has to come last.
        ASSERT_EQ(writes.size(), 3u);
        EXPECT_EQ(writes[0].reg, 313u);
        EXPECT_EQ(writes[0].value, kick2);
        EXPECT_EQ(writes[1].reg, 312u);
        EXPECT_EQ(writes[1].value, kick1);
        // Only the timeout takes a full-width mask, so the mask tells which register to expect:
        // 311 for the timeout, 310 for the relay and enable bits.
        EXPECT_EQ(writes[2].reg, s.mask == 0xFFFFFFFF ? 311u : 310u);
        EXPECT_EQ(writes[2].mask, s.mask);
        EXPECT_EQ(writes[2].value, s.value);
        // A kick that fails keeps the control write back.
        vyxsim::FailRegister(313, false, true);
        simtest::StartRecord();
        EXPECT_FALSE(s.set(card));
        // The attempt on 313 is logged, and after it fails neither 312 nor the control register is
        // tried.
        EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{313});
        // Cleared inside the loop, because the next row begins with a call that must succeed.
        vyxsim::ClearRegisterFailures();
    }
}

TEST_F(RegControls, WatchdogStateAsOneRecord) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY24));
    // Only five of the eight fields are written: both manual controls, both enables and the
    // timeout. The relay positions and the watchdog status are read-only to the setter.
    ZKR4SDIWatchdogState state = {ZKR4RelayState(1), ZKR4RelayState(0), ZKR4RelayState(0), ZKR4RelayState(0),
                                  ZKR4RelayState(0), false, true, 1234};
    simtest::StartRecord();
    EXPECT_TRUE(card.SetSDIWatchdogState(state));
    // Each of the five control writes gets a kick of its own; one kick does not cover the whole
    // record. The third group ends in 311 because it carries the timeout.
    EXPECT_EQ(simtest::WrittenRegisters(),
              (std::vector<uint32_t>{313, 312, 310, 313, 312, 310, 313, 312, 311, 313, 312, 310, 313, 312, 310}));
    // Relay positions and the watchdog status are the device's to report.
    ASSERT_TRUE(card.WriteRegister(310, 1, 0x100, 8));
    // These two writes stand in for the device: bit 8 is the position of relay 1/2 and bit 12 the
    // watchdog status. The bit for relay 3/4 stays clear, so the two positions can be told apart.
    ASSERT_TRUE(card.WriteRegister(310, 1, 0x1000, 12));
    ZKR4SDIWatchdogState back = {};
    EXPECT_TRUE(card.GetSDIWatchdogState(&back));
    EXPECT_EQ(back.manualControl12, ZKR4RelayState(1));
    EXPECT_EQ(back.manualControl34, ZKR4RelayState(0));
    EXPECT_EQ(back.relayPosition12, ZKR4RelayState(1));
    EXPECT_EQ(back.relayPosition34, ZKR4RelayState(0));
    EXPECT_EQ(back.watchdogStatus, ZKR4RelayState(1));
    EXPECT_FALSE(back.watchdogEnable12);
    EXPECT_TRUE(back.watchdogEnable34);
    EXPECT_EQ(back.watchdogTimeout, 1234u);

    // A failed read: every field is still read, the record is left alone.
    vyxsim::FailRegister(311, true, false);
    simtest::StartRecord();
    ZKR4SDIWatchdogState untouched = {};
    // A marker value. The register holds 1 for manualControl12 and that read succeeds, yet the
    // record keeps its 0: results are stored only if every read worked.
    untouched.watchdogTimeout = 77;
    EXPECT_FALSE(card.GetSDIWatchdogState(&untouched));
    EXPECT_EQ(untouched.watchdogTimeout, 77u);
    EXPECT_EQ(untouched.manualControl12, ZKR4RelayState(0));
    // One read per field, and the failed one does not cut the sequence short.
    EXPECT_EQ(vyxsim::RecordedRegisterAccesses().size(), 8u);
    vyxsim::ClearRegisterFailures();

    // A failed kick: nothing reaches 310 or 311, every write is still tried.
    vyxsim::FailRegister(313, false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.SetSDIWatchdogState(state));
    // Five tries at the first half of the kick, one for each writable field. Each stops there, so
    // 312 is missing as well.
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{313, 313, 313, 313, 313}));
    vyxsim::ClearRegisterFailures();
    // One failed control write fails the whole set, the rest still go out.
    vyxsim::FailRegister(311, false, true);
    EXPECT_FALSE(card.SetSDIWatchdogState(state));
    EXPECT_FALSE(AccessWatchdogControlBit(card, nullptr, 1, 0, true));
}

TEST_F(RegControls, LockFollowsTheInputs) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_FENWY88;
    // Signals on inputs 1, 3 and 8 only, with 0 for no signal. The gaps show up a lock bit that is
    // taken from a neighbouring input.
    device.sdiInputs = {ZKR4_FORMAT_1080i_5994, 0, ZKR4_FORMAT_525_5994, 0, 0, 0, 0, ZKR4_FORMAT_720p_5000};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    for (int ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(card.GetSDILock(ZKR4Channel(ch)), device.sdiInputs[ch] != 0);
        EXPECT_FALSE(card.GetSDITRSError(ZKR4Channel(ch)));
    }
    // The status word is the device's: writes do not change it.
    ASSERT_TRUE(card.WriteRegister(491, 0xFFFFFFFF));
    // Input 2 carries nothing, so if the all-ones write had stuck, both its lock and its error
    // would now read true.
    EXPECT_FALSE(card.GetSDILock(ZKR4_CHANNEL2));
    EXPECT_FALSE(card.GetSDITRSError(ZKR4_CHANNEL2));
    simtest::StartRecord();
    EXPECT_FALSE(card.GetSDILock(ZKR4Channel(8)));
    EXPECT_FALSE(card.GetSDITRSError(ZKR4Channel(-1)));
    // A channel out of range is turned away before the status word is read.
    EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
    vyxsim::FailRegister(491);
    // Input 1 does have a signal, so the false comes from the failed read. The plain bool return
    // cannot tell this from a missing lock.
    EXPECT_FALSE(card.GetSDILock(ZKR4_CHANNEL1));
}

TEST_F(RegControls, RS422ParityAndBaudRate) {
    // Found by search: the first model with a second RS-422 port and the first with no port at
    // all. The test needs the former; without the latter the closing checks are skipped.
    ZKR4DeviceID twoPorts = DEVICE_ID_NOTFOUND, none = DEVICE_ID_NOTFOUND;
    for (ZKR4DeviceID id : {DEVICE_ID_FENWY88, DEVICE_ID_FENWY44, DEVICE_ID_FENWY24, DEVICE_ID_PELM4,
                            DEVICE_ID_FENWY22, DEVICE_ID_PLINQ, DEVICE_ID_TULQEXPRESS}) {
        if (twoPorts == DEVICE_ID_NOTFOUND && ZKR4DeviceCanDoRS422N(id, ZKR4_CHANNEL2))
            twoPorts = id;
        if (none == DEVICE_ID_NOTFOUND && !ZKR4DeviceCanDoRS422N(id, ZKR4_CHANNEL1))
            none = id;
    }
    ASSERT_NE(twoPorts, DEVICE_ID_NOTFOUND);
    ASSERT_TRUE(simtest::OpenModel(card, twoPorts));
    // The control registers of the two ports are not adjacent, so they are listed instead of
    // computed.
    const uint32_t regs[2] = {72, 246};
    for (int port = 0; port < 2; port++) {
        SCOPED_TRACE(port);
        const ZKR4Channel p = ZKR4Channel(port);
        const uint32_t reg = regs[port];
        // Even parity on a port whose parity is off: one whole write.
        ASSERT_TRUE(card.WriteRegister(reg, 0x2000));
        simtest::StartRecord();
        EXPECT_TRUE(card.SetRS422Parity(p, ZKR4_RS422_PARITY(2)));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 1u);
        // Going from off to even changes two bits, 0x2000 cleared and 0x1000 set. A single
        // full-width write changes both at once, with no state in between.
        EXPECT_EQ(writes[0].mask, 0xFFFFFFFFu);
        // The UART's status bits (1, 4, 8) are written back as they were read.
        EXPECT_EQ(writes[0].value & ~0x112u, 0x1000u);
        ZKR4_RS422_PARITY parity = ZKR4_RS422_PARITY(9);
        EXPECT_TRUE(card.GetRS422Parity(p, &parity));
        EXPECT_EQ(parity, ZKR4_RS422_PARITY(2));
        EXPECT_TRUE(card.SetRS422Parity(p, ZKR4_RS422_PARITY(1)));
        // Parity 1 is the case with both bits clear, so the 0x1000 left by even parity has to go
        // as well.
        EXPECT_EQ(simtest::RegisterValue(card, reg) & 0x3000, 0u);
        EXPECT_TRUE(card.GetRS422Parity(p, &parity));
        EXPECT_EQ(parity, ZKR4_RS422_PARITY(1));
        simtest::StartRecord();
        EXPECT_TRUE(card.SetRS422Parity(p, ZKR4_RS422_PARITY(0)));
        writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 1u);
        // Turning parity off sets just the 0x2000 bit through its mask and has no need to touch
        // the other one.
        EXPECT_EQ(writes[0].mask, 0x2000u);
        EXPECT_TRUE(card.GetRS422Parity(p, &parity));
        EXPECT_EQ(parity, ZKR4_RS422_PARITY(0));
        simtest::StartRecord();
        EXPECT_FALSE(card.SetRS422Parity(p, ZKR4_RS422_PARITY(3)));
        EXPECT_TRUE(simtest::Writes().empty());

        const struct {
            uint32_t rate, code;
        } rates[] = {{38400, 0}, {19200, 1}, {9600, 2}};
        for (const auto& r : rates) {
            EXPECT_TRUE(card.SetRS422BaudRate(p, ZKR4_RS422_BAUD_RATE(r.rate)));
            // The rate is a code in bits 16 to 18, not the number itself: 19200 is code 1, which
            // puts 0x10000 in the register.
            EXPECT_EQ((simtest::RegisterValue(card, reg) >> 16) & 7, r.code);
            ZKR4_RS422_BAUD_RATE rate = ZKR4_RS422_BAUD_RATE(0);
            EXPECT_TRUE(card.GetRS422BaudRate(p, &rate));
            EXPECT_EQ(uint32_t(rate), r.rate);
        }
        simtest::StartRecord();
        EXPECT_FALSE(card.SetRS422BaudRate(p, ZKR4_RS422_BAUD_RATE(57600)));
        EXPECT_TRUE(simtest::Writes().empty());
        // Code 5 matches none of the three rates. The getter has to fail here and not hand back a
        // made-up rate.
        ASSERT_TRUE(card.WriteRegister(reg, 5, 0x70000, 16));
        ZKR4_RS422_BAUD_RATE rate = ZKR4_RS422_BAUD_RATE(0);
        EXPECT_FALSE(card.GetRS422BaudRate(p, &rate));
        // A control register that cannot be read is not rewritten.
        vyxsim::FailRegister(reg, true, false);
        simtest::StartRecord();
        EXPECT_FALSE(card.SetRS422Parity(p, ZKR4_RS422_PARITY(2)));
        // Even parity needs the old register value to build the full write. Without it, writing
        // would wipe the other settings, such as the baud rate.
        EXPECT_TRUE(simtest::Writes().empty());
        // The failure is on this port's register; it is cleared so that the next pass starts with
        // nothing failing.
        vyxsim::ClearRegisterFailures();
    }
    ZKR4_RS422_PARITY parity = ZKR4_RS422_PARITY(0);
    // Port numbers past the second and below the first are refused.
    EXPECT_FALSE(card.SetRS422Parity(ZKR4Channel(2), ZKR4_RS422_PARITY(1)));
    EXPECT_FALSE(card.GetRS422Parity(ZKR4Channel(-1), &parity));
    if (none != DEVICE_ID_NOTFOUND) {
        ASSERT_TRUE(simtest::OpenModel(card, none));
        EXPECT_FALSE(card.SetRS422BaudRate(ZKR4_CHANNEL1, ZKR4_RS422_BAUD_RATE(9600)));
        // Without a port the setter returns before any register access, even for a rate that is
        // valid elsewhere.
        EXPECT_TRUE(vyxsim::RecordedRegisterAccesses().empty());
    }
}

}  // namespace
