// The output side on the simulated driver: dual link, DAC and timing fields,
// converters and frame synchronisers, SDI output standards and VPID, the
// output standard taken from the routing, conversion modes and the choice of
// the Pelm3's FPGA build.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fieldcases.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

// A card that records the FPGA builds it asks the driver to switch to.
class SwitchRecorder : public CZKR4Card {
public:
    std::vector<ZKR4BitfileType> switches;
    bool SwitchBitfile(ZKR4DeviceID, ZKR4BitfileType type) override {
        switches.push_back(type);
        return true;
    }
};

class RegOutputs : public ::testing::Test {
protected:
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        if (card.IsOpen())
            SetLoadedBuild(ZKR4_BITFILETYPE_NONE);
        card.Close();
    }
    // The type of the build the driver reports loaded.
    void SetLoadedBuild(ZKR4BitfileType type) {
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        ASSERT_TRUE(card.DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN));
        info.designType = uint32_t(type);
        ASSERT_TRUE(card.DriverSetBitFileInformation(info));
    }
    SwitchRecorder card;
};

using simtest::FieldCase;

TEST_F(RegOutputs, FieldsReadBackWhatWasWritten) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    const std::vector<FieldCase> cases = {
        SIMTEST_FIELD(DualLinkOutputEnable, bool, 0, 0x8000000, 1, 1),
        SIMTEST_FIELD(DualLinkInputEnable, bool, 0, 0x800000, 1, 1),
        SIMTEST_FIELD(Force64, uint32_t, 48, 0x10, 1, 1),
        SIMTEST_FIELD(VideoDACMode, ZKR4VideoDACMode, 128, 0x1F, 13, 13),
        SIMTEST_FIELD(VideoDACMode, ZKR4VideoDACMode, 128, 0x1F, 0x21, 1),  // cut by the mask
        SIMTEST_FIELD(AnalogOutHTiming, uint32_t, 128, 0xFF000000, 0x9C, 0x9C),
        SIMTEST_FIELD(SDI1OutHTiming, uint32_t, 129, 0xFF000000, 0x42, 0x42),
        SIMTEST_FIELD(SDI2OutHTiming, uint32_t, 130, 0xFF000000, 0xFF, 0xFF),
        SIMTEST_FIELD(ConverterInStandard, ZKR4Standard, 131, 0x7, 3, 3),
        SIMTEST_FIELD(DownConvertMode, ZKR4DownConvertMode, 131, 0x30, 2, 2),
        SIMTEST_FIELD(ConverterPulldown, uint32_t, 131, 0x40, 1, 1),
        SIMTEST_FIELD(UpConvertMode, ZKR4UpConvertMode, 131, 0x700, 5, 5),
        SIMTEST_FIELD(ConverterOutStandard, ZKR4Standard, 131, 0x7000, 4, 4),
        SIMTEST_FIELD(DeinterlaceMode, uint32_t, 131, 0x8000, 1, 1),
        SIMTEST_FIELD(UCPassLine21, uint32_t, 131, 0x30000, 3, 3),
        SIMTEST_FIELD(UCAutoLine21, uint32_t, 131, 0x30000, 2, 2),
        SIMTEST_FIELD(IsoConvertMode, ZKR4IsoConvertMode, 131, 0x700000, 6, 6),
        SIMTEST_FIELD(ConverterInRate, ZKR4FrameRate, 131, 0x7800000, 14, 14),
        SIMTEST_FIELD(ConverterOutRate, ZKR4FrameRate, 131, 0x78000000, 9, 9),
        SIMTEST_FIELD(EnableConverter, bool, 131, 0x80000000, 1, 1),
        SIMTEST_FIELD(SecondConverterInStandard, ZKR4Standard, 168, 0x7, 1, 1),
        SIMTEST_FIELD(SecondDownConvertMode, ZKR4DownConvertMode, 168, 0x30, 3, 3),
        SIMTEST_FIELD(SecondConverterPulldown, uint32_t, 168, 0x40, 1, 1),
        SIMTEST_FIELD(SecondConverterOutStandard, ZKR4Standard, 168, 0x7000, 2, 2),
        SIMTEST_FIELD(SecondIsoConvertMode, ZKR4IsoConvertMode, 168, 0x700000, 7, 7),
        {"Get64BitAutodetect", nullptr, SIMTEST_GETTER(Get64BitAutodetect, uint32_t), 48, 0x20, 1, 1},
    };
    simtest::CheckFieldCases(card, cases);
}

TEST_F(RegOutputs, FrameSynchronisersByTheirSelect) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    const struct {
        ZKR4FrameSyncSelect select;
        uint32_t reg;
    } syncs[] = {{ZKR4FrameSyncSelect(0), 132}, {ZKR4FrameSyncSelect(1), 134}, {ZKR4FrameSyncSelect(7), 134}};
    for (const auto& s : syncs) {
        SCOPED_TRACE(int(s.select));
        const ZKR4FrameSyncSelect sel = s.select;
        simtest::StartRecord();
        EXPECT_TRUE(card.SetJqFrameSyncControlFrameFormat(sel, ZKR4_FBF_10BIT_RGB));
        EXPECT_TRUE(card.SetJqFrameSyncControlGeometry(sel, ZKR4_FG_1280x720));
        EXPECT_TRUE(card.SetJqFrameSyncControlStandard(sel, ZKR4_STANDARD_625));
        EXPECT_TRUE(card.SetJqFrameSyncControlFrameDelay(sel, 0x2A));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 4u);
        const uint32_t masks[] = {0xF, 0xF0, 0x700, 0x3F000000};
        for (size_t i = 0; i < 4; i++) {
            EXPECT_EQ(writes[i].reg, s.reg);
            EXPECT_EQ(writes[i].mask, masks[i]);
        }
        EXPECT_EQ(simtest::RegisterValue(card, s.reg) & 0x3F0007FF, 0x2A000314u);
        ZKR4FrameBufferFormat fbf = ZKR4_FBF_INVALID;
        ZKR4FrameGeometry geometry = ZKR4_FG_INVALID;
        ZKR4Standard standard = ZKR4_STANDARD_INVALID;
        uint32_t delay = 0;
        EXPECT_TRUE(card.GetJqFrameSyncControlFrameFormat(sel, &fbf));
        EXPECT_TRUE(card.GetJqFrameSyncControlGeometry(sel, &geometry));
        EXPECT_TRUE(card.GetJqFrameSyncControlStandard(sel, &standard));
        EXPECT_TRUE(card.GetJqFrameSyncControlFrameDelay(sel, &delay));
        EXPECT_EQ(fbf, ZKR4_FBF_10BIT_RGB);
        EXPECT_EQ(geometry, ZKR4_FG_1280x720);
        EXPECT_EQ(standard, ZKR4_STANDARD_625);
        EXPECT_EQ(delay, 0x2Au);
    }
}

TEST_F(RegOutputs, FlagGettersKeepTheFlagWhenTheReadFails) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    vyxsim::FailRegister(0);
    vyxsim::FailRegister(131);
    bool out = true, in = true, converter = true;
    EXPECT_FALSE(card.GetDualLinkOutputEnable(&out));
    EXPECT_FALSE(card.GetDualLinkInputEnable(&in));
    EXPECT_FALSE(card.GetEnableConverter(&converter));
    EXPECT_TRUE(out && in && converter);
    EXPECT_FALSE(card.GetDualLinkOutputEnable(nullptr));
}

TEST_F(RegOutputs, FirmwareRevisionComesFromTheDevice) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    uint32_t revision = 0;
    EXPECT_TRUE(card.GetFirmwareRev(&revision));
    EXPECT_EQ(revision, 0x2Au);  // the simulated Fenwy22's firmware
    EXPECT_TRUE(card.SetDitherFor8BitInputs(ZKR4_CHANNEL2, 1));
    EXPECT_EQ(simtest::RegisterValue(card, 5) & 0x10000, 0x10000u);
    uint32_t dither = 0;
    EXPECT_TRUE(card.GetDitherFor8BitInputs(ZKR4_CHANNEL2, &dither));
    EXPECT_EQ(dither, 1u);
    simtest::StartRecord();
    EXPECT_FALSE(card.SetDitherFor8BitInputs(ZKR4Channel(8), 1));
    EXPECT_FALSE(card.GetDitherFor8BitInputs(ZKR4Channel(-1), &dither));
    EXPECT_TRUE(simtest::Writes().empty());
}

TEST_F(RegOutputs, SDIOutputStandardOfEveryOutput) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    // The per-output forms of outputs 1 to 8.
#define JQ_STANDARD(n)                                                                  \
    {[](CZKR4Card& c, ZKR4Standard s) { return c.SetJqSDI##n##OutStandard(s); },      \
     [](CZKR4Card& c, ZKR4Standard* s) { return c.GetJqSDI##n##OutStandard(s); }}
    const struct {
        bool (*set)(CZKR4Card&, ZKR4Standard);
        bool (*get)(CZKR4Card&, ZKR4Standard*);
    } jq[8] = {JQ_STANDARD(1), JQ_STANDARD(2), JQ_STANDARD(3), JQ_STANDARD(4),
               JQ_STANDARD(5), JQ_STANDARD(6), JQ_STANDARD(7), JQ_STANDARD(8)};
#undef JQ_STANDARD
    for (int ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        const ZKR4Channel channel = ZKR4Channel(ch);
        const uint32_t reg = gChannelToSDIOutControlRegNum[ch];
        ZKR4Standard s1 = ZKR4Standard(ch % 6), s2 = ZKR4Standard((ch + 1) % 6);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetSDIOutputStandard(channel, s1));
        EXPECT_TRUE(card.SetSDIOutStandard(s1, channel));
        EXPECT_TRUE(jq[ch].set(card, s2));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 3u);
        for (const auto& w : writes) {
            EXPECT_EQ(w.reg, reg);
            EXPECT_EQ(w.mask, 0x7u);
        }
        ZKR4Standard a = ZKR4_STANDARD_INVALID, b = ZKR4_STANDARD_INVALID, c = ZKR4_STANDARD_INVALID;
        EXPECT_TRUE(card.GetSDIOutputStandard(channel, a));
        EXPECT_TRUE(card.GetSDIOutStandard(&b, channel));
        EXPECT_TRUE(jq[ch].get(card, &c));
        EXPECT_EQ(a, s2);
        EXPECT_EQ(b, s2);
        EXPECT_EQ(c, s2);
    }
    EXPECT_FALSE(card.GetSDIOutStandard(static_cast<ZKR4Standard*>(nullptr), ZKR4_CHANNEL1));
    EXPECT_FALSE(card.GetJqSDI1OutStandard(nullptr));
    ZKR4Standard s = ZKR4_STANDARD_INVALID;
    simtest::StartRecord();
    EXPECT_FALSE(card.SetSDIOutputStandard(ZKR4Channel(8), ZKR4_STANDARD_720));
    EXPECT_FALSE(card.GetSDIOutputStandard(ZKR4Channel(-3), s));
    EXPECT_TRUE(simtest::Writes().empty());
}

TEST_F(RegOutputs, VPIDInsertionOrderAndClearing) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    for (int ch = 0; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        const ZKR4Channel channel = ZKR4Channel(ch);
        const uint32_t control = gChannelToSDIOutControlRegNum[ch];
        const uint32_t regA = gChannelToSDIOutVPIDARegNum[ch], regB = gChannelToSDIOutVPIDBRegNum[ch];
        simtest::StartRecord();
        EXPECT_TRUE(card.SetSDIOutVPID(0x89C90100u + ch, 0x89C90200u + ch, channel));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 4u);
        EXPECT_EQ(writes[0].reg, regA);
        EXPECT_EQ(writes[0].value, 0x89C90100u + ch);
        EXPECT_EQ(writes[1].reg, regB);
        EXPECT_EQ(writes[2].reg, control);
        EXPECT_EQ(writes[2].mask, 0x8000000u);
        EXPECT_EQ(writes[3].reg, control);
        EXPECT_EQ(writes[3].mask, 0x4000000u);
        EXPECT_EQ(simtest::RegisterValue(card, control) & 0xC000000, 0xC000000u);
        uint32_t a = 0, b = 0;
        EXPECT_TRUE(card.GetSDIOutVPID(a, b, channel));
        EXPECT_EQ(a, 0x89C90100u + ch);
        EXPECT_EQ(b, 0x89C90200u + ch);

        // A zero A word: insertion off first, then both words cleared; B is not used.
        simtest::StartRecord();
        EXPECT_TRUE(card.SetSDIOutVPID(0, 0x1234, channel));
        writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 4u);
        EXPECT_EQ(writes[0].mask, 0x8000000u);
        EXPECT_EQ(writes[1].mask, 0x4000000u);
        EXPECT_EQ(writes[2].reg, regA);
        EXPECT_EQ(writes[3].reg, regB);
        EXPECT_EQ(writes[3].value, 0u);
        EXPECT_EQ(simtest::RegisterValue(card, control) & 0xC000000, 0u);
    }
    simtest::StartRecord();
    EXPECT_FALSE(card.SetSDIOutVPID(1, 2, ZKR4Channel(8)));
    EXPECT_TRUE(simtest::Writes().empty());
}

TEST_F(RegOutputs, VPIDStopsAtTheFirstFailedWrite) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY44));
    vyxsim::FailRegister(gChannelToSDIOutVPIDARegNum[2], false, true);
    simtest::StartRecord();
    EXPECT_FALSE(card.SetJqSDI3OutVPID(0x11, 0x22));
    auto writes = simtest::Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(writes[0].failed);
    EXPECT_EQ(simtest::RegisterValue(card, gChannelToSDIOutVPIDBRegNum[2]), 0u);
    EXPECT_EQ(simtest::RegisterValue(card, gChannelToSDIOutControlRegNum[2]) & 0xC000000, 0u);
}

TEST_F(RegOutputs, OutputTwoVPIDOfThePelm3) {
    const struct {
        ZKR4DeviceID id;
        uint32_t regA;
    } models[] = {{BOARD_ID_PELM3, 235}, {DEVICE_ID_FENWY22, 236}};
    for (const auto& m : models) {
        SCOPED_TRACE(testing::Message() << std::hex << m.id);
        ASSERT_TRUE(simtest::OpenModel(card, m.id));
        ASSERT_TRUE(card.WriteRegister(235, 0xA235));
        ASSERT_TRUE(card.WriteRegister(236, 0xA236));
        ASSERT_TRUE(card.WriteRegister(237, 0xB237));
        uint32_t a = 0, b = 0;
        EXPECT_TRUE(card.GetJqSDI2OutVPID(&a, &b));
        EXPECT_EQ(a, m.regA == 235 ? 0xA235u : 0xA236u);
        EXPECT_EQ(b, 0xB237u);
        // The setter writes 236 and 237 on every model.
        simtest::StartRecord();
        EXPECT_TRUE(card.SetJqSDI2OutVPID(0x5, 0x6));
        EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{236, 237, 130, 130}));
        // No pointers: nothing read.
        vyxsim::FailRegister(235);
        vyxsim::FailRegister(236);
        vyxsim::FailRegister(237);
        EXPECT_TRUE(card.GetJqSDI2OutVPID(nullptr, nullptr));
        EXPECT_FALSE(card.GetJqSDI2OutVPID(&a, nullptr));
        vyxsim::ClearRegisterFailures();
    }
}

TEST_F(RegOutputs, VPIDGettersReadBothWordsWhateverPointersAreNull) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY88));
    ASSERT_TRUE(card.SetJqSDI5OutVPID(0xAAAA5, 0xBBBB5));
    simtest::StartRecord();
    uint32_t a = 0;
    EXPECT_TRUE(card.GetJqSDI5OutVPID(&a, nullptr));
    EXPECT_EQ(a, 0xAAAA5u);
    auto accesses = vyxsim::RecordedRegisterAccesses();
    ASSERT_EQ(accesses.size(), 2u);
    EXPECT_EQ(accesses[0].reg, 338u);
    EXPECT_EQ(accesses[1].reg, 339u);
    uint32_t b = 0;
    EXPECT_TRUE(card.GetJqSDI8OutVPID(nullptr, &b));
    vyxsim::FailRegister(gChannelToSDIOutVPIDARegNum[0]);
    EXPECT_FALSE(card.GetJqSDI1OutVPID(&a, &b));
}

// ---------------------------------------------------------------------------
// Output standard from the routing

// Crosspoint select fields the walk reads: register and lane.
struct Select {
    uint32_t reg, lane;
};
const Select kSDIOut1 = {138, 1}, kSDIOut2 = {138, 2}, kSDIOut3 = {164, 0}, kSDIOut4 = {164, 1};
const Select kCSC1 = {136, 1}, kLUT1 = {136, 0}, kMixer1 = {139, 0}, kDualLinkOut = {137, 3};

void Route(CZKR4Card& card, Select select, ZKR4CrosspointID source) {
    ASSERT_TRUE(card.WriteRegister(select.reg, uint32_t(source), 0xFFu << (8 * select.lane), 8 * select.lane));
}

TEST_F(RegOutputs, OutputStandardFollowsTheRouting) {
    simtest::ModelDevice device;
    device.deviceID = DEVICE_ID_FENWY44;
    device.sdiInputs = {ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_720p_5994, ZKR4_FORMAT_525_5994, 0};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_625_5000));
    ASSERT_TRUE(card.SetConverterOutStandard(ZKR4_STANDARD_1080p));
    struct Case {
        const char* name;
        ZKR4Channel output;
        std::vector<std::pair<Select, ZKR4CrosspointID>> routes;
        bool ok;
        ZKR4Standard standard;
    };
    const Case cases[] = {
        {"frame buffer 3 plays channel 1's format", ZKR4_CHANNEL1, {{kSDIOut1, ZKR4_XptFrameBuffer3RGB}}, true,
         ZKR4_STANDARD_625},
        {"black", ZKR4_CHANNEL4, {{kSDIOut4, ZKR4_XptBlack}}, true, ZKR4_STANDARD_625},
        {"input 1", ZKR4_CHANNEL3, {{kSDIOut3, ZKR4_XptSDIIn1}}, true, ZKR4_STANDARD_1080},
        {"dual-link in reads input 1", ZKR4_CHANNEL3, {{kSDIOut3, ZKR4_XptDuallinkIn}}, true, ZKR4_STANDARD_1080},
        {"CSC 1 fed by input 2", ZKR4_CHANNEL2, {{kSDIOut2, ZKR4_XptCSC1VidYUV}, {kCSC1, ZKR4_XptSDIIn2}}, true,
         ZKR4_STANDARD_720},
        {"mixer, dual link, LUT, CSC, input 3", ZKR4_CHANNEL1,
         {{kSDIOut1, ZKR4_XptMixerKeyYUV},
          {kMixer1, ZKR4_XptDuallinkOut},
          {kDualLinkOut, ZKR4_XptLUT1RGB},
          {kLUT1, ZKR4_XptCSC1VidRGB},
          {kCSC1, ZKR4_XptSDIIn3}},
         true, ZKR4_STANDARD_525},
        {"the converter", ZKR4_CHANNEL2, {{kSDIOut2, ZKR4_XptConversionModule}}, true, ZKR4_STANDARD_1080p},
        {"input 4 has no signal", ZKR4_CHANNEL1, {{kSDIOut1, ZKR4_XptSDIIn4}}, false, ZKR4_STANDARD_INVALID},
        {"alpha stops the walk", ZKR4_CHANNEL1, {{kSDIOut1, ZKR4_XptAlphaOut}}, false, ZKR4_STANDARD_INVALID},
        {"a loop gives up", ZKR4_CHANNEL1,
         {{kSDIOut1, ZKR4_XptLUT1RGB}, {kLUT1, ZKR4_XptCSC1VidRGB}, {kCSC1, ZKR4_XptLUT1RGB}}, false,
         ZKR4_STANDARD_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& r : c.routes)
            Route(card, r.first, r.second);
        const uint32_t reg = gChannelToSDIOutControlRegNum[c.output];
        ASSERT_TRUE(card.WriteRegister(reg, 7, 0x7, 0));
        simtest::StartRecord();
        EXPECT_EQ(card.SetBroda2VideoOutputStandard(c.output), c.ok);
        auto writes = simtest::Writes();
        if (c.ok) {
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].reg, reg);
            EXPECT_EQ(writes[0].mask, 0x7u);
            ZKR4Standard standard = ZKR4_STANDARD_INVALID;
            EXPECT_TRUE(card.GetSDIOutputStandard(c.output, standard));
            EXPECT_EQ(standard, c.standard);
        } else {
            EXPECT_TRUE(writes.empty());
        }
    }
    ASSERT_TRUE(card.SetConverterOutStandard(ZKR4Standard(6)));
    Route(card, kSDIOut2, ZKR4_XptConversionModule);
    EXPECT_FALSE(card.SetBroda2VideoOutputStandard(ZKR4_CHANNEL2));
    for (int ch : {4, 7, 8, -1})
        EXPECT_FALSE(card.SetBroda2VideoOutputStandard(ZKR4Channel(ch))) << ch;
    vyxsim::FailRegister(138);
    EXPECT_FALSE(card.SetBroda2VideoOutputStandard(ZKR4_CHANNEL1));
}

// ---------------------------------------------------------------------------
// Conversion modes

TEST_F(RegOutputs, ConversionModesProgramTheConverter) {
    ASSERT_TRUE(simtest::OpenModel(card, DEVICE_ID_FENWY22));
    ASSERT_NE(ZKR4DeviceGetUFCVersion(DEVICE_ID_FENWY22), 2u);
    const struct {
        int32_t mode;
        uint32_t in, out, pulldown, deinterlace;
        int32_t readBack;
    } cases[] = {
        {0, 0, 2, 0, 0, 0},    {1, 0, 3, 0, 0, 1},    {4, 2, 0, 0, 0, 4},    {7, 3, 1, 0, 0, 7},
        {8, 1, 0, 0, 0, 37},   {12, 0, 2, 1, 0, 0},   {15, 0, 2, 1, 0, 0},   {17, 0, 1, 0, 0, 37},
        {22, 2, 0, 0, 0, 4},   {23, 2, 2, 0, 0, 23},  {25, 2, 2, 0, 1, 23},  {26, 3, 3, 0, 1, 24},
        {27, 0, 0, 0, 1, 37},  {30, 4, 1, 0, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        simtest::StartRecord();
        EXPECT_TRUE(card.SetConversionMode(ZKR4ConversionMode(c.mode)));
        auto writes = simtest::Writes();
        ASSERT_EQ(writes.size(), 4u);  // no rates on this model
        const uint32_t masks[] = {0x7, 0x7000, 0x40, 0x8000};
        const uint32_t values[] = {c.in, c.out, c.pulldown, c.deinterlace};
        for (size_t i = 0; i < 4; i++) {
            EXPECT_EQ(writes[i].reg, 131u);
            EXPECT_EQ(writes[i].mask, masks[i]);
            EXPECT_EQ(writes[i].value, values[i]);
        }
        ZKR4ConversionMode mode = ZKR4ConversionMode(0);
        EXPECT_TRUE(card.GetConversionMode(&mode));
        EXPECT_EQ(int32_t(mode), c.readBack);
    }
    EXPECT_TRUE(card.switches.empty());  // only the Pelm3 switches builds

    simtest::StartRecord();
    EXPECT_FALSE(card.SetConversionMode(ZKR4ConversionMode(31)));
    EXPECT_FALSE(card.SetConversionMode(ZKR4ConversionMode(-1)));
    EXPECT_TRUE(simtest::Writes().empty());

    // A converter input standard above 4 has no mode.
    ASSERT_TRUE(card.SetConverterInStandard(ZKR4Standard(5)));
    ZKR4ConversionMode mode = ZKR4ConversionMode(0);
    EXPECT_FALSE(card.GetConversionMode(&mode));
    EXPECT_EQ(mode, ZKR4_CONVERSIONMODE_INVALID);
    EXPECT_FALSE(card.GetConversionMode(nullptr));

    // A converter write that fails is reported.
    vyxsim::FailRegister(131, false, true);
    EXPECT_FALSE(card.SetConversionMode(ZKR4ConversionMode(0)));
    vyxsim::ClearRegisterFailures();
    vyxsim::FailRegister(131, true, false);
    mode = ZKR4ConversionMode(0);
    EXPECT_FALSE(card.GetConversionMode(&mode));
    EXPECT_EQ(mode, ZKR4_CONVERSIONMODE_INVALID);
}

TEST_F(RegOutputs, ConverterRatesOnSecondGenerationConverters) {
    ZKR4DeviceID ufc2 = DEVICE_ID_NOTFOUND;
    for (ZKR4DeviceID id : {DEVICE_ID_TULQ4KUFC, DEVICE_ID_PELM4UFC, DEVICE_ID_TULQ4K, DEVICE_ID_PELM4})
        if (ZKR4DeviceGetUFCVersion(id) == 2) {
            ufc2 = id;
            break;
        }
    ASSERT_NE(ufc2, DEVICE_ID_NOTFOUND);
    ASSERT_TRUE(simtest::OpenModel(card, ufc2));
    simtest::StartRecord();
    EXPECT_TRUE(card.SetConversionMode(ZKR4ConversionMode(1)));  // 1080i 50 to 625 50
    auto writes = simtest::Writes();
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes[2].mask, 0x7800000u);
    EXPECT_EQ(writes[2].value, uint32_t(ZKR4_FRAMERATE_2500));
    EXPECT_EQ(writes[3].mask, 0x78000000u);
    EXPECT_EQ(writes[3].value, uint32_t(ZKR4_FRAMERATE_2500));
    ZKR4FrameRate in = ZKR4_FRAMERATE_UNKNOWN;
    EXPECT_TRUE(card.GetConverterInRate(&in));
    EXPECT_EQ(in, ZKR4_FRAMERATE_2500);
}

TEST_F(RegOutputs, ConversionModeSwitchesThePelm3Build) {
    ASSERT_TRUE(simtest::OpenModel(card, BOARD_ID_PELM3));
    SetLoadedBuild(ZKR4_BITFILETYPE_DOWNCONVERTER);
    EXPECT_TRUE(card.SetConversionMode(ZKR4ConversionMode(0)));  // a down-conversion: loaded already
    EXPECT_TRUE(card.SetConversionMode(ZKR4ConversionMode(4)));
    EXPECT_TRUE(card.SetConversionMode(ZKR4ConversionMode(18)));
    EXPECT_TRUE(card.SetConversionMode(ZKR4ConversionMode(28)));
    EXPECT_EQ(card.switches, (std::vector<ZKR4BitfileType>{ZKR4_BITFILETYPE_UPCONVERTER,
                                                            ZKR4_BITFILETYPE_CROSS_DOWNCONVERTER,
                                                            ZKR4_BITFILETYPE_NONE}));
}

// ---------------------------------------------------------------------------
// Bit-file choice

TEST_F(RegOutputs, FormatSizesAndComparison) {
    const struct {
        uint32_t format, size;
    } sizes[] = {{0, 0},    {1, 1080}, {3, 1080}, {4, 720},  {5, 720},  {6, 1080}, {16, 1080}, {17, 720},
                 {18, 1080}, {21, 720}, {22, 0},   {23, 1080}, {30, 1080}, {31, 0},   {32, 525},  {33, 625},
                 {34, 525}, {36, 525}, {37, 625}, {64, 1556}, {68, 1556}, {69, 0},   {80, 0},    {109, 0},
                 {110, 1080}, {113, 1080}, {114, 0}, {116, 0},  {117, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(card.FormatSize(ZKR4VideoFormat(s.format)), s.size) << s.format;
    EXPECT_EQ(card.FormatCompare(ZKR4_FORMAT_720p_2500, ZKR4_FORMAT_525_5994), -1);
    EXPECT_EQ(card.FormatCompare(ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_720p_5994), 1);
    EXPECT_EQ(card.FormatCompare(ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_1080p_2K_6000), 0);
}

TEST_F(RegOutputs, Pelm3BuildForTheFormatsInUse) {
    simtest::ModelDevice device;
    device.deviceID = BOARD_ID_PELM3;
    device.sdiInputs = {ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080i_5994};
    ASSERT_TRUE(simtest::OpenModel(card, device));
    const ZKR4DeviceID pelm3 = BOARD_ID_PELM3;
    struct Case {
        const char* name;
        uint32_t primary, secondary;
        ZKR4Mode mode;
        uint32_t inputSelect;
        ZKR4BitfileType loaded, wanted;
    };
    const Case cases[] = {
        {"HD out, no secondary", ZKR4_FORMAT_1080i_5994, 0, ZKR4_MODE_DISPLAY, 0, ZKR4_BITFILETYPE_NONE,
         ZKR4_BITFILETYPE_DOWNCONVERTER},
        {"already loaded", ZKR4_FORMAT_1080i_5994, 0, ZKR4_MODE_DISPLAY, 0, ZKR4_BITFILETYPE_DOWNCONVERTER,
         ZKR4_BITFILETYPE_NONE},
        {"SD to HD", ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080i_5994, ZKR4_MODE_DISPLAY, 0, ZKR4_BITFILETYPE_NONE,
         ZKR4_BITFILETYPE_UPCONVERTER},
        {"HD to smaller HD", ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_720p_5994, ZKR4_MODE_DISPLAY, 0,
         ZKR4_BITFILETYPE_NONE, ZKR4_BITFILETYPE_CROSS_DOWNCONVERTER},
        {"HD to larger HD", ZKR4_FORMAT_720p_5994, ZKR4_FORMAT_1080i_5994, ZKR4_MODE_DISPLAY, 0,
         ZKR4_BITFILETYPE_NONE, ZKR4_BITFILETYPE_CROSS_UPCONVERTER},
        {"SD both sides", ZKR4_FORMAT_525_5994, ZKR4_FORMAT_525_5994, ZKR4_MODE_DISPLAY, 0, ZKR4_BITFILETYPE_NONE,
         ZKR4_BITFILETYPE_DOWNCONVERTER},
        {"HD both sides", ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_1080i_5994, ZKR4_MODE_DISPLAY, 0,
         ZKR4_BITFILETYPE_NONE, ZKR4_BITFILETYPE_NONE},
        // Capturing input 2, which carries the secondary format: the other way round.
        {"capturing the secondary", ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080i_5994, ZKR4_MODE_CAPTURE, 1,
         ZKR4_BITFILETYPE_NONE, ZKR4_BITFILETYPE_DOWNCONVERTER},
        {"capturing input 1", ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080i_5994, ZKR4_MODE_CAPTURE, 0,
         ZKR4_BITFILETYPE_NONE, ZKR4_BITFILETYPE_UPCONVERTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(card.WriteRegister(10021, c.secondary));
        ASSERT_TRUE(card.WriteRegister(10020, c.inputSelect));
        ASSERT_TRUE(card.SetMode(ZKR4_CHANNEL1, c.mode, true));
        SetLoadedBuild(c.loaded);
        EXPECT_EQ(card.BitfileSwitchNeeded(pelm3, ZKR4VideoFormat(c.primary), true), c.wanted);
        EXPECT_EQ(card.BitfileSwitchNeeded(pelm3, ZKR4VideoFormat(c.primary), false), ZKR4_BITFILETYPE_NONE);
        EXPECT_EQ(card.BitfileSwitchNeeded(DEVICE_ID_FENWY22, ZKR4VideoFormat(c.primary), true),
                  ZKR4_BITFILETYPE_NONE);
    }

    // The format argument 0 stands for channel 1's format; CheckBitfile asks for the switch.
    ASSERT_TRUE(card.WriteRegister(10021, 0));
    ASSERT_TRUE(card.SetMode(ZKR4_CHANNEL1, ZKR4_MODE_DISPLAY, true));
    SetLoadedBuild(ZKR4_BITFILETYPE_NONE);
    card.switches.clear();
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    EXPECT_EQ(card.switches, std::vector<ZKR4BitfileType>{ZKR4_BITFILETYPE_DOWNCONVERTER});
    EXPECT_EQ(card.BitfileSwitchNeeded(pelm3, ZKR4_FORMAT_UNKNOWN, true), ZKR4_BITFILETYPE_DOWNCONVERTER);
    card.switches.clear();
    EXPECT_TRUE(card.CheckBitfile(ZKR4_FORMAT_UNKNOWN));
    EXPECT_EQ(card.switches, std::vector<ZKR4BitfileType>{ZKR4_BITFILETYPE_DOWNCONVERTER});

    // Switching disabled through the driver.
    ASSERT_TRUE(card.WriteRegister(10100, 0x40000000));
    card.switches.clear();
    for (uint32_t f : {1u, 4u, 32u, 33u})
        EXPECT_FALSE(card.CheckBitfile(ZKR4VideoFormat(f))) << f;
    EXPECT_TRUE(card.switches.empty());
    ASSERT_TRUE(card.WriteRegister(10100, 0));
}

TEST_F(RegOutputs, OtherModelsNeverSwitch) {
    for (ZKR4DeviceID id : {DEVICE_ID_FENWY22, DEVICE_ID_PELM3G, DEVICE_ID_TULQ4K}) {
        ASSERT_TRUE(simtest::OpenModel(card, id));
        card.switches.clear();
        EXPECT_FALSE(card.CheckBitfile(ZKR4_FORMAT_1080i_5994));
        EXPECT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_525_5994));
        EXPECT_TRUE(card.switches.empty());
    }
}

}  // namespace
