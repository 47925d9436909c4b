// Register access on the simulated driver: field placement, the multi-format
// rule, the output-timing broadcast, whole-register accessors, failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simregs.h"
#include "zkr4registers.h"

namespace {

class RegAccess : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    CZKR4Card card;
};

TEST_F(RegAccess, FieldWriteTouchesOnlyItsBits) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    ASSERT_TRUE(card.WriteRegister(13, 0xFFFFFFFF));
    ASSERT_TRUE(card.WriteRegister(13, 5, 0x380, 7));
    EXPECT_EQ(simtest::RegisterValue(card, 13), (0xFFFFFFFFu & ~0x380u) | (5u << 7));
    uint32_t value = 0;
    ASSERT_TRUE(card.ReadRegister(13, &value, 0x380, 7));
    EXPECT_EQ(value, 5u);
}

struct MultiFormatCase {
    ZKR4DeviceID deviceID;
    bool modeBit;
    ZKR4Channel channel;
    uint32_t standardRegister;
};

TEST_F(RegAccess, MultiFormatRuleChoosesTheRegister) {
    const MultiFormatCase cases[] = {
        {DEVICE_ID_FENWY22, true, ZKR4_CHANNEL3, 0},   // no multi-format: the bit is not even read
        {DEVICE_ID_PELM4, true, ZKR4_CHANNEL3, 378},
        {DEVICE_ID_PELM4, false, ZKR4_CHANNEL3, 0},
        {DEVICE_ID_FENWY88, true, ZKR4_CHANNEL8, 383},
        {DEVICE_ID_FENWY88, false, ZKR4_CHANNEL8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.deviceID << " mode " << c.modeBit << " ch " << c.channel);
        ASSERT_TRUE(simtest::OpenModel(card, c.deviceID));
        ASSERT_TRUE(card.WriteRegister(267, c.modeBit ? 1 : 0, 0x10000, 16));
        simtest::StartRecord();
        EXPECT_TRUE(card.SetStandard(ZKR4_STANDARD_720, c.channel));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].reg, c.standardRegister);
        EXPECT_EQ(writes[0].mask, 0x380u);
        EXPECT_EQ(writes[0].value, uint32_t(ZKR4_STANDARD_720));
        ZKR4Standard standard = ZKR4_STANDARD_INVALID;
        EXPECT_TRUE(card.GetStandard(&standard, c.channel));
        EXPECT_EQ(standard, ZKR4_STANDARD_720);
        EXPECT_EQ(card.IsMultiFormatActive(c.deviceID), c.modeBit && c.deviceID != DEVICE_ID_FENWY22);
    }
}

struct TimingCase {
    ZKR4DeviceID deviceID;
    bool modeBit;
    ZKR4Channel channel;
    std::vector<uint32_t> registers;
};

TEST_F(RegAccess, OutputTimingGoesWhereTheModeSays) {
    const TimingCase cases[] = {
        {DEVICE_ID_FENWY22, false, ZKR4_CHANNEL2, {14}},
        {DEVICE_ID_PELM4, false, ZKR4_CHANNEL3, {480, 479, 478, 14}},
        {DEVICE_ID_FENWY88, false, ZKR4_CHANNEL1, {484, 483, 482, 481, 480, 479, 478, 14}},
        {DEVICE_ID_PELM4, true, ZKR4_CHANNEL2, {478}},
        {DEVICE_ID_PELM4, true, ZKR4_CHANNEL1, {14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.deviceID << " mode " << c.modeBit << " ch " << c.channel);
        ASSERT_TRUE(simtest::OpenModel(card, c.deviceID));
        ASSERT_TRUE(card.WriteRegister(267, c.modeBit ? 1 : 0, 0x10000, 16));
        simtest::StartRecord();
        EXPECT_TRUE(card.WriteOutputTimingControl(0x08001000, c.channel));
        EXPECT_EQ(simtest::WrittenRegisters(), c.registers);
        for (const auto& w : simtest::Writes()) {
            EXPECT_EQ(w.value, 0x08001000u);
            EXPECT_EQ(w.mask, 0xFFFFFFFFu);
        }
        uint32_t value = 0;
        EXPECT_TRUE(card.ReadOutputTimingControl(&value, c.channel));
        EXPECT_EQ(value, 0x08001000u);
    }
}

TEST_F(RegAccess, OutputTimingReadFallsBackToChannelOne) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    ASSERT_TRUE(card.WriteRegister(14, 0x1234));
    ASSERT_TRUE(card.WriteRegister(481, 0x5678));
    uint32_t value = 0;
    EXPECT_TRUE(card.ReadOutputTimingControl(&value, ZKR4_CHANNEL5));
    EXPECT_EQ(value, 0x1234u);
}

TEST_F(RegAccess, LastWriteOfTheBroadcastDecides) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    vyxsim::FailRegister(479, false, true);
    EXPECT_TRUE(card.WriteOutputTimingControl(7, ZKR4_CHANNEL1));
    vyxsim::FailRegister(14, false, true);
    EXPECT_FALSE(card.WriteOutputTimingControl(7, ZKR4_CHANNEL1));
}

typedef bool (CZKR4Card::*WholeWrite)(uint32_t);
typedef bool (CZKR4Card::*WholeRead)(uint32_t*);

struct WholeCase {
    WholeWrite write;
    WholeRead read;
    uint32_t reg;
};

TEST_F(RegAccess, WholeRegisterAccessors) {
    const WholeCase cases[] = {
        {&CZKR4Card::WriteGlobalControl, &CZKR4Card::ReadGlobalControl, 0},
        {&CZKR4Card::WriteCh1Control, &CZKR4Card::ReadCh1Control, 1},
        {&CZKR4Card::WriteCh1PCIAccessFrame, &CZKR4Card::ReadCh1PCIAccessFrame, 2},
        {&CZKR4Card::WriteCh1OutputFrame, &CZKR4Card::ReadCh1OutputFrame, 3},
        {&CZKR4Card::WriteCh1InputFrame, &CZKR4Card::ReadCh1InputFrame, 4},
        {&CZKR4Card::WriteCh2Control, &CZKR4Card::ReadCh2Control, 5},
        {&CZKR4Card::WriteCh2PCIAccessFrame, &CZKR4Card::ReadCh2PCIAccessFrame, 6},
        {&CZKR4Card::WriteCh2OutputFrame, &CZKR4Card::ReadCh2OutputFrame, 7},
        {&CZKR4Card::WriteCh2InputFrame, &CZKR4Card::ReadCh2InputFrame, 8},
        {&CZKR4Card::WriteCh3Control, &CZKR4Card::ReadCh3Control, 257},
        {&CZKR4Card::WriteCh3PCIAccessFrame, &CZKR4Card::ReadCh3PCIAccessFrame, 289},
        {&CZKR4Card::WriteCh3OutputFrame, &CZKR4Card::ReadCh3OutputFrame, 258},
        {&CZKR4Card::WriteCh3InputFrame, &CZKR4Card::ReadCh3InputFrame, 259},
        {&CZKR4Card::WriteCh4Control, &CZKR4Card::ReadCh4Control, 260},
        {&CZKR4Card::WriteCh4PCIAccessFrame, &CZKR4Card::ReadCh4PCIAccessFrame, 290},
        {&CZKR4Card::WriteCh4OutputFrame, &CZKR4Card::ReadCh4OutputFrame, 261},
        {&CZKR4Card::WriteCh4InputFrame, &CZKR4Card::ReadCh4InputFrame, 262},
        {&CZKR4Card::WriteVideoProcessingControl, &CZKR4Card::ReadVideoProcessingControl, 9},
        {&CZKR4Card::WriteVideoProcessingControlCrosspoint, &CZKR4Card::ReadVideoProcessingControlCrosspoint, 10},
        {&CZKR4Card::WriteMixerCoefficient, &CZKR4Card::ReadMixerCoefficient, 11},
        {&CZKR4Card::WriteSplitControl, &CZKR4Card::ReadSplitControl, 12},
        {&CZKR4Card::WriteFlatMatteValue, &CZKR4Card::ReadFlatMatteValue, 13},
        {&CZKR4Card::WriteVideoProcessing2Control, &CZKR4Card::ReadVideoProcessing2Control, 247},
        {&CZKR4Card::WriteVideoProcessing3Control, &CZKR4Card::ReadVideoProcessing3Control, 485},
        {&CZKR4Card::WriteVideoProcessing4Control, &CZKR4Card::ReadVideoProcessing4Control, 488},
        {&CZKR4Card::WriteMixer2Coefficient, &CZKR4Card::ReadMixer2Coefficient, 248},
        {&CZKR4Card::WriteMixer3Coefficient, &CZKR4Card::ReadMixer3Coefficient, 486},
        {&CZKR4Card::WriteMixer4Coefficient, &CZKR4Card::ReadMixer4Coefficient, 489},
        {&CZKR4Card::WriteFlatMatte2Value, &CZKR4Card::ReadFlatMatte2Value, 249},
        {&CZKR4Card::WriteFlatMatte3Value, &CZKR4Card::ReadFlatMatte3Value, 487},
        {&CZKR4Card::WriteFlatMatte4Value, &CZKR4Card::ReadFlatMatte4Value, 490},
        {&CZKR4Card::WritePanControl, &CZKR4Card::ReadPanControl, 15},
    };
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    uint32_t value = 0x5A000001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        simtest::StartRecord();
        EXPECT_TRUE((card.*c.write)(value));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].reg, c.reg);
        EXPECT_EQ(writes[0].mask, 0xFFFFFFFFu);
        uint32_t back = 0;
        EXPECT_TRUE((card.*c.read)(&back));
        EXPECT_EQ(back, value);
        value += 0x10203;
    }
}

TEST_F(RegAccess, StatusRegistersComeFromTheDevice) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    uint32_t flash = 0, line = 0;
    EXPECT_TRUE(card.ReadFlashProgramControl(&flash));
    EXPECT_NE(flash & 0x200, 0u);  // the FPGA is loaded
    EXPECT_TRUE(card.IsXilinxProgrammed());
    EXPECT_TRUE(card.ReadLineCount(&line));
    EXPECT_GE(line, 1u);
    EXPECT_LE(line, 1125u);
}

TEST_F(RegAccess, FailedCallsAreReported) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    vyxsim::FailNthRegisterCall(1);
    uint32_t value = 0xDEAD;
    EXPECT_FALSE(card.ReadGlobalControl(&value));
    EXPECT_EQ(value, 0u);  // the local driver interface delivers 0
    EXPECT_TRUE(card.ReadGlobalControl(&value));
    vyxsim::FailRegister(0, false, true);
    EXPECT_FALSE(card.SetStandard(ZKR4_STANDARD_525));
    EXPECT_FALSE(card.SetFrameRate(ZKR4_FRAMERATE_5000));
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    EXPECT_TRUE(card.GetStandard(&standard));  // reads still work
}

TEST_F(RegAccess, ChannelsPastTheTablesAreRefused) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_PELM4));
    ASSERT_TRUE(card.SetMultiFormatMode(true));
    simtest::StartRecord();
    const ZKR4Channel bad[] = {ZKR4Channel(8), ZKR4Channel(-1), ZKR4Channel(1000)};
    for (ZKR4Channel ch : bad) {
        SCOPED_TRACE(int(ch));
        EXPECT_FALSE(card.SetStandard(ZKR4_STANDARD_720, ch));
        EXPECT_FALSE(card.SetFrameRate(ZKR4_FRAMERATE_2500, ch));
        EXPECT_FALSE(card.WriteOutputTimingControl(1, ch));
        EXPECT_FALSE(card.SetMode(ch, ZKR4Mode(1), true));
        EXPECT_FALSE(card.SetOutputFrame(ch, 3));
        EXPECT_FALSE(card.SetFrameBufferFormat(ch, ZKR4_FBF_ARGB, true));
        EXPECT_EQ(card.GetSDIInputVideoFormat(ch), ZKR4_FORMAT_UNKNOWN);
        bool present = true;
        EXPECT_FALSE(card.GetSDIInput3GPresent(present, ch));
    }
    EXPECT_TRUE(simtest::Writes().empty());
}

TEST(RegTables, ClampAndNames) {
    const struct {
        int32_t low, value, high, expected;
    } clamps[] = {{0, 1500, 1023, 1023}, {0, -3, 1023, 0}, {10, 5, 0, 10}, {0, 512, 1023, 512}};
    for (const auto& c : clamps)
        EXPECT_EQ(intClamp(c.low, c.value, c.high), c.expected);
    const struct {
        uint32_t reg;
        const char* name;
    } names[] = {{0, "RegGlobalControl"}, {16, "RegReserved2"}, {19, "RegReserved3"}, {51, "RegReserved51"},
                 {63, "RegReserved63"}, {136, "Xpt1 COMP CONV CSC LUT"}, {267, "kRegGlobalControl2"},
                 {346, "kRegCh5Control"}, {384, "kRegCh5Control"}, {497, "kRegPCMControl8765"},
                 {498, "kRegReserved498"}, {511, "kRegReserved511"}};
    for (const auto& n : names)
        EXPECT_STREQ(zkr4RegStrings[n.reg], n.name) << n.reg;
    for (uint32_t r = 0; r < 512; r++)
        EXPECT_GT(std::strlen(zkr4RegStrings[r]), 0u) << r;
    EXPECT_EQ(gRoutingRegisters[21], 400u);
    EXPECT_EQ(gChannelToInputInterrupt[8], 41u);
}

}  // namespace
