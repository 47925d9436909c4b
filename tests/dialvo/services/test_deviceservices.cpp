// The device services' framework against the simulated device: the driver
// snapshot, the frame-format classes, the per-frame sequence and its
// filters, raw playback and capture routing compared with traces derived
// from the routing rules, references, output standards, colour-space and
// LUT policy, power cycles, RP188 pass-through and the pan fields.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "deviceservices.h"
#include "modelservices.h"
#include "servicestrace.h"
#include "simregs.h"

using servicestest::CrosspointWrites;
using servicestest::Route;

namespace {

// With a shift of 0 this mask makes WriteRegister replace the whole 32-bit register, so Set leaves
// no bits behind from an earlier case.
const uint32_t kAll = 0xFFFFFFFF;
const uint32_t B = ZKR4_XptBlack;

// Keeps the order of the names. Routes are compared as whole vectors, so an input listed in the
// wrong place fails just like a wrong source.
std::vector<Route> Black(std::initializer_list<const char*> inputs) {
    std::vector<Route> r;
    for (const char* i : inputs)
        r.push_back({i, B});
    return r;
}

// The left side is taken by value, so appending never alters the shared blocks the capture cases
// are built from. At least one operand must be a real vector: a bare braced list cannot stand
// beside +, hence the spelled-out std::vector<Route>{...} in the tables.
std::vector<Route> operator+(std::vector<Route> a, const std::vector<Route>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Table generation and LUT downloads, recorded on their way to the device.
class RecordingCard : public CZKR4Card {
public:
    // Logs, then forwards with the same arguments, so the services see the card's normal result.
    // Type 4, direction 0 is logged as "gen 4/0". The entry is made before the call and therefore
    // appears even if generation fails.
    bool GenerateGammaTable(ZKR4LutType type, int direction, double* table) override {
        loads.push_back("gen " + std::to_string(type) + "/" + std::to_string(direction));
        return CZKR4Card::GenerateGammaTable(type, direction, table);
    }
    // The channel value counts from 0 and the log from 1: channel value 3 with bank 1 becomes
    // "lut4 bank 1".
    bool DownloadLUTToHW(const double* table, ZKR4Channel channel, int bank) override {
        loads.push_back("lut" + std::to_string(channel + 1) + " bank " + std::to_string(bank));
        return CZKR4Card::DownloadLUTToHW(table, channel, bank);
    }
    // Generations and downloads share one list so that a test can check how they interleave, not
    // just how many there were. Frame() empties it.
    std::vector<std::string> loads;
};

// gtest builds a new fixture for each test, so the card and services members start afresh; tests
// that need another model or other input signals call Open again themselves.
class Services : public ::testing::Test {
protected:
    void SetUp() override { Open(DEVICE_ID_TULQ4K); }
    // Access recording and injected register failures are switched through vyxsim functions, not
    // through the card, so closing the card is not relied on to undo them. Left on, they could
    // reach the next test.
    void TearDown() override {
        vyxsim::RecordRegisterAccesses(false);
        vyxsim::ClearRegisterFailures();
        card.Close();
    }

    // The shared policy on a device of the model, whatever its own policy.
    void Open(ZKR4DeviceID id, simtest::ModelDevice device = {}) {
        servicestest::OpenServices(card, id, device, &services);
        // Replaces the object OpenServices supplied with a plain DeviceServices. That new object
        // has a null mCard, and without a card the per-frame call does nothing, so the pointer
        // must be set before any frame is run.
        services.reset(new DeviceServices);
        services->mCard = &card;
        // A control word of 0 and a task filter of 1 let the whole per-frame sequence run. A
        // filter of 0 would stop it, as ControlWordAndFilterGateTheFrame shows.
        Set({{10100, 0}, {10270, 1}});
    }

    // The map means the registers are written in ascending order, whatever order the caller lists
    // them in, and each of them once. A failed write leaves this helper only; the calling test
    // carries on, already marked as failed.
    void Set(const std::map<uint32_t, uint32_t>& values) {
        for (const auto& v : values)
            ASSERT_TRUE(card.WriteRegister(v.first, v.second, kAll, 0));
    }

    // Sets up what selects the per-frame path: the format, the direction in bit 0 of register 1
    // (mask 1 keeps the other bits) and the frames per vertical. A count of 2 turns 10-bit raw RGB
    // into the high-rate class.
    void Channel1(ZKR4FrameBufferFormat format, bool capture, uint32_t framesPerVertical = 1) {
        ASSERT_TRUE(card.SetFrameBufferFormat(ZKR4_CHANNEL1, format, true));
        ASSERT_TRUE(card.WriteRegister(1, capture ? 1 : 0, 1, 0));
        Set({{10377, framesPerVertical}});
    }

    // One frame's register writes.
    std::vector<vyxsim::RegisterAccess> Frame() {
        // Both logs restart here, after the test's setup, so what comes back belongs to this one
        // frame. Setup writes must be finished before the call.
        simtest::StartRecord();
        card.loads.clear();
        services->SetDeviceEveryFrameRegs();
        return vyxsim::RecordedRegisterWrites();
    }

    uint32_t Reg(uint32_t reg) { return simtest::RegisterValue(card, reg); }
    // In registers 1, 257 and 260 bit 7 set means that the channel is off, so a result of 0 there
    // stands for a running channel.
    uint32_t Bit7(uint32_t reg) { return (Reg(reg) >> 7) & 1; }

    ZKR4ReferenceSource Reference() {
        // Starts from the invalid value because the result of GetReference is not checked: a read
        // that stores nothing then shows up as a mismatch.
        ZKR4ReferenceSource source = ZKR4_REFERENCE_INVALID;
        card.GetReference(&source);
        return source;
    }

    RecordingCard card;
    std::unique_ptr<DeviceServices> services;
};

TEST_F(Services, ConstructionValues) {
    DeviceServices s;
    EXPECT_EQ(s.mStartupSequenceCount, 16);
    EXPECT_EQ(s.mCaptureReferenceSelect, 2u);
    EXPECT_EQ(s.mDisplayReferenceSelect, 0u);
    EXPECT_EQ(s.mInputFormatSelect, -1);
    EXPECT_FALSE(s.mStartupSequenceDisabled);
    EXPECT_EQ(s.mCard, nullptr);
    // While mInputFormatSelect is still -1, the getter falls back to the SDI input 1 select and
    // returns 1. An explicit choice then wins, even when it is 0, so 0 must not be treated as "not
    // set".
    s.mSDIInput1FormatSelect = 1;
    EXPECT_EQ(s.GetInputFormatSelect(), 1);
    s.SetInputFormatSelect(ZKR4SDIInputFormatSelect(0));
    EXPECT_EQ(s.GetInputFormatSelect(), 0);
    // Without a device the per-frame call does nothing.
    s.SetDeviceEveryFrameRegs(0, 1);
}

TEST_F(Services, SnapshotReadsEveryVirtualRegisterInOrder) {
    // Register and member, in the order the snapshot reads them.
    struct Entry {
        uint32_t reg;
        // Null for register 10122: its member is a signed int32_t, which this pointer type cannot
        // address, so the test compares it separately after the loop. Its read still counts in the
        // expected order.
        uint32_t DeviceServices::*member;
    } entries[] = {
        {10272, &DeviceServices::mDefaultVideoOutMode},   {10121, &DeviceServices::mVANCMode},
        {10271, &DeviceServices::mDefaultInput},          {10122, nullptr},
        {10123, &DeviceServices::mDSKMode},               {10022, &DeviceServices::mSDIOutput1Select},
        {10023, &DeviceServices::mSDIOutput2Select},      {10264, &DeviceServices::mSDIOutput3Select},
        {10265, &DeviceServices::mSDIOutput4Select},      {10274, &DeviceServices::mSDIOutput5Select},
        {10266, &DeviceServices::mHDMIOutputSelect},      {10024, &DeviceServices::mAnalogOutputSelect},
        {10044, &DeviceServices::mLUTType},               {10020, &DeviceServices::mInputSelect},
        {10021, &DeviceServices::mSecondaryFormatSelect}, {10124, &DeviceServices::mIsoConvertEnable},
        {10125, &DeviceServices::mDSKAudioMode},          {10126, &DeviceServices::mDSKForegroundMode},
        {10127, &DeviceServices::mDSKForegroundFade},     {10128, &DeviceServices::mCaptureReferenceSelect},
        {10120, &DeviceServices::mDisplayReferenceSelect}, {10129, &DeviceServices::mPanMode},
        {10130, &DeviceServices::mDualChannelCapture},    {10043, &DeviceServices::mGammaMode},
        {10045, &DeviceServices::mRGB10Range},            {10042, &DeviceServices::mColorSpaceMode},
        {10131, &DeviceServices::mSDIOutput1RGBRange},    {10132, &DeviceServices::mSDIInput1FormatSelect},
        {10133, &DeviceServices::mSDIInput2FormatSelect}, {10134, &DeviceServices::mSDIInput1RGBRange},
        {10135, &DeviceServices::mSDIInput2RGBRange},     {10136, &DeviceServices::mSDIInput1Stereo3DMode},
        {10137, &DeviceServices::mSDIInput2Stereo3DMode}, {10138, &DeviceServices::mFrameBuffer1RGBRange},
        {10139, &DeviceServices::mFrameBuffer1Stereo3DMode}, {10026, &DeviceServices::mAnalogOutBlackLevel},
        {10025, &DeviceServices::mAnalogOutputType},      {10140, &DeviceServices::mPanModeOffsetH},
        {10141, &DeviceServices::mPanModeOffsetV},        {10142, &DeviceServices::mAnalogInBlackLevel},
        {10143, &DeviceServices::mAnalogInputType},       {10180, &DeviceServices::mSetting10180},
        {10144, &DeviceServices::mHDMIOutColorSpaceModeCtrl}, {10145, &DeviceServices::mHDMIOutProtocol},
        {10146, &DeviceServices::mHDMIOutStereoSelect},   {10147, &DeviceServices::mHDMIOutStereoCodecSelect},
        {10366, &DeviceServices::mPowerCycleCount},       {10377, &DeviceServices::mFramesPerVertical},
    };
    // Seven times the register number gives each register its own value, so two swapped members
    // cannot pass unnoticed. Register 10121, for example, holds 70847.
    for (const Entry& e : entries)
        Set({{e.reg, e.reg * 7}});
    // Claimed by this process before recording starts, so that the snapshot has a known
    // application type and process id to pick up. Neither appears among the register reads
    // expected below.
    card.SetStreamingApplication(0x54455354, getpid());
    vyxsim::RecordRegisterAccesses(true);
    services->ReadDriverState();
    std::vector<uint32_t> order;
    // Writes are left out: the rule under test is the exact sequence of reads, with no extra,
    // missing or repeated register.
    for (const auto& a : vyxsim::RecordedRegisterAccesses())
        if (!a.write)
            order.push_back(a.reg);
    std::vector<uint32_t> expected;
    for (const Entry& e : entries) {
        expected.push_back(e.reg);
        if (e.member) {
            EXPECT_EQ(services.get()->*e.member, e.reg * 7) << e.reg;
        }
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(services->mSDIOutTransportType, int32_t(10122 * 7));
    EXPECT_EQ(services->mStreamingAppType, 0x54455354u);
    EXPECT_EQ(services->mStreamingAppPID, getpid());
    card.ReleaseStreamForApplication(0x54455354, getpid());

    // A register that cannot be read yields 0.
    vyxsim::FailRegister(10129);
    // mPanMode still holds 70903 from the first snapshot, so 0 proves that a failed read
    // overwrites the member rather than leaving the old value in place.
    services->ReadDriverState();
    EXPECT_EQ(services->mPanMode, 0u);

    // Automatic transport type.
    services->mSDIOutTransportType = -1;
    // On this model -1 resolves to 4. The second call shows that a value already resolved stays
    // put, so the update can be repeated without drifting.
    services->UpdateAutoState();
    EXPECT_EQ(services->mSDIOutTransportType, 4);
    services->UpdateAutoState();
    EXPECT_EQ(services->mSDIOutTransportType, 4);
}

TEST_F(Services, FrameFormatClasses) {
    // Indexed by the numeric value of the frame-buffer format, so the rows must follow the enum's
    // order. A format added to the enum needs its entry here at the same position, or the
    // remaining slots silently become the enumerator with value 0.
    const GeneralFrameFormat expected[ZKR4_FBF_NUMFRAMEBUFFERFORMATS] = {
        FORMAT_YUV,        FORMAT_YUV,        FORMAT_RGB,        FORMAT_RGB,        FORMAT_RGB, FORMAT_YUV,
        FORMAT_RGB,        FORMAT_RGB,        FORMAT_YUV,        FORMAT_COMPRESSED, FORMAT_COMPRESSED,
        FORMAT_COMPRESSED, FORMAT_RGB,        FORMAT_RGB,        FORMAT_YUV,        FORMAT_RGB, FORMAT_YUV,
        FORMAT_YUV,        FORMAT_COMPRESSED, FORMAT_COMPRESSED, FORMAT_YUV,        FORMAT_YUV, FORMAT_YUV,
        FORMAT_YUV,        FORMAT_RAW,        FORMAT_RAW_YCBCR,
    };
    for (int f = 0; f < ZKR4_FBF_NUMFRAMEBUFFERFORMATS; f++)
        EXPECT_EQ(DeviceServices::GetGeneralFrameFormat(ZKR4FrameBufferFormat(f), 1), expected[f]) << f;
    // The second argument is the frames per vertical: 0 and 1 both mean plain raw, anything larger
    // the high-rate class. The value 0xFFFFFFFF pins an unsigned comparison, since read as signed
    // it would be -1 and fall on the plain side.
    EXPECT_EQ(DeviceServices::GetGeneralFrameFormat(ZKR4_FBF_10BIT_RAW_RGB, 0), FORMAT_RAW);
    EXPECT_EQ(DeviceServices::GetGeneralFrameFormat(ZKR4_FBF_10BIT_RAW_RGB, 2), FORMAT_RAW_HFR);
    EXPECT_EQ(DeviceServices::GetGeneralFrameFormat(ZKR4_FBF_10BIT_RAW_RGB, 0xFFFFFFFF), FORMAT_RAW_HFR);
    EXPECT_EQ(DeviceServices::GetGeneralFrameFormat(ZKR4_FBF_INVALID, 1), FORMAT_YUV);
}

TEST_F(Services, ControlWordAndFilterGateTheFrame) {
    // Raw playback is used because it routes its full path on any ungated frame, so an empty
    // record can only come from the gate.
    Channel1(ZKR4_FBF_10BIT_RAW_RGB, false);
    // Bit 28 of the control word or a zero filter: nothing at all.
    for (auto state : std::vector<std::map<uint32_t, uint32_t>>{{{10100, 0x10000000}, {10270, 1}},
                                                                {{10100, 0x10000002}, {10270, 2}},
                                                                {{10100, 0}, {10270, 0}}}) {
        Set(state);
        EXPECT_TRUE(Frame().empty());
        // Both registers reach their members even on a gated frame. The control word and filter
        // therefore have to be read ahead of the decision to stop.
        EXPECT_EQ(services->mVirtualDebug1, state[10100]);
        EXPECT_EQ(services->mEveryFrameTaskFilter, state[10270]);
    }
    // A filter with bit 1: only the SDI output standards, no routing.
    Set({{10100, 0}, {10270, 3}});
    // With routing skipped, the outputs keep the sources chosen here, frame buffers 1 and 2. The
    // standard is found from those sources, so 720p must give the 720 standard on both outputs.
    card.SetXptSDIOut1InputSelect(ZKR4_XptFrameBuffer1YUV);
    card.SetXptSDIOut2InputSelect(ZKR4_XptFrameBuffer2YUV);
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994));
    auto writes = Frame();
    EXPECT_FALSE(writes.empty());
    EXPECT_TRUE(CrosspointWrites(writes).empty());
    for (ZKR4Channel ch : {ZKR4_CHANNEL1, ZKR4_CHANNEL2}) {
        ZKR4Standard s = ZKR4_STANDARD_INVALID;
        card.GetSDIOutputStandard(ch, s);
        EXPECT_EQ(s, ZKR4_STANDARD_720) << ch;
    }
}

// Raw playback: everything black, channel 2 (and 3, 4 for the high-rate
// and YCbCr raw classes) displaying channel 1's format.
TEST_F(Services, RawPlaybackRouting) {
    // Compared in write order. The dual-link inputs and SDI output 5 are absent because raw
    // playback does not write them, whereas the capture path below does; adding a write to the
    // path means adding it here at the same place.
    const std::vector<Route> expected =
        Black({"CSC1", "CSC2", "CSC3", "CSC4", "CSC5", "LUT1", "LUT2", "LUT3", "LUT4", "LUT5", "FB1", "FB2", "FB3",
               "FB4", "4KDCQ1", "4KDCQ2", "4KDCQ3", "4KDCQ4", "DLOut1", "DLOut2", "DLOut3", "DLOut4", "DLOut5",
               "SDIOut1", "SDIOut1DS2", "SDIOut2", "SDIOut2DS2", "SDIOut3", "SDIOut3DS2", "SDIOut4", "SDIOut4DS2",
               "HDMIOut", "HDMIV2Q2", "HDMIV2Q3", "HDMIV2Q4", "MixerFGVid", "MixerFGKey", "MixerBGVid",
               "MixerBGKey"});
    struct Case {
        ZKR4FrameBufferFormat fbf;
        uint32_t framesPerVertical;
        uint32_t channels34Off;
    } cases[] = {{ZKR4_FBF_10BIT_RAW_RGB, 1, 1}, {ZKR4_FBF_10BIT_RAW_RGB, 2, 0}, {ZKR4_FBF_10BIT_RAW_YCBCR, 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fbf * 10 + k.framesPerVertical);
        Channel1(k.fbf, false, k.framesPerVertical);
        // The registers start in the state opposite to the one expected, so each check proves that
        // the frame acted. Where channels 3 and 4 should end off, bit 7 starts at 0; where they
        // should end on, it starts at 1.
        Set({{9, 0xFFFFFFFF}, {24, 0xFFFFFFFF}, {125, 0xFF}, {5, 0x80}, {257, k.channels34Off ? 0 : 0x80},
             {260, k.channels34Off ? 0 : 0x80}});
        std::vector<Route> routes = CrosspointWrites(Frame());
        EXPECT_EQ(routes, expected);
        EXPECT_EQ(Reg(9), 0x1800u);  // only bits 11 and 12 survive
        EXPECT_EQ(Reg(24) & 0x8, 0u);
        EXPECT_EQ(Bit7(125), 0u);
        EXPECT_EQ(Bit7(5), 0u);
        EXPECT_EQ(Bit7(257), k.channels34Off);
        EXPECT_EQ(Bit7(260), k.channels34Off);
        ZKR4FrameBufferFormat f2 = ZKR4_FBF_INVALID;
        card.GetFrameBufferFormat(ZKR4_CHANNEL2, f2);
        EXPECT_EQ(f2, k.fbf);
        EXPECT_EQ(Reference(), ZKR4_REFERENCE_FREERUN);
    }
}

TEST_F(Services, RawCaptureRouting) {
    // The blocks from here on are stretches of the write sequence that all four cases share. Each
    // case joins them in the order the frame writes them, with its own routes in between.
    const std::vector<Route> tail = Black({"HDMIV2Q2", "HDMIV2Q3", "HDMIV2Q4", "MixerFGVid", "MixerFGKey",
                                           "MixerBGVid", "MixerBGKey"});
    // CSC 1 is fed from the first dual-link input in every case, even for raw YCbCr, where that
    // dual-link input is itself set to black.
    const std::vector<Route> middle =
        std::vector<Route>{{"CSC1", ZKR4_XptDuallinkIn}} +
        Black({"CSC2", "CSC3", "CSC4", "CSC5", "LUT1", "LUT2", "LUT3", "LUT4", "LUT5", "DLOut1", "DLOut2", "DLOut3",
               "DLOut4", "DLOut5"});
    const std::vector<Route> outputs12 =
        Black({"4KDCQ1", "4KDCQ2", "4KDCQ3", "4KDCQ4", "SDIOut1", "SDIOut1DS2", "SDIOut2", "SDIOut2DS2"});
    const std::vector<Route> dl34 = Black({"DLIn3", "DLIn3DS", "DLIn4", "DLIn4DS"});
    const uint32_t In1 = ZKR4_XptSDIIn1, In1B = ZKR4_XptSDIIn1DS2, In2 = ZKR4_XptSDIIn2, In2B = ZKR4_XptSDIIn2DS2;
    const uint32_t DL = ZKR4_XptDuallinkIn, DL2 = ZKR4_XptDuallinkIn2, CSC = ZKR4_XptCSC1VidYUV;
    // sdi1Select goes to register 10022. For raw RGB, 0 puts CSC 1 on SDI outputs 3 to 5 and 2
    // passes the input link pair through. At the high rate output 4 carries the second pair, and
    // frame buffers 3 and 4 take the second dual link, so channels 3 and 4 must run. Raw YCbCr
    // blacks outputs 3 and 4 even with 2.
    struct Case {
        const char* what;
        ZKR4FrameBufferFormat fbf;
        uint32_t framesPerVertical;
        uint32_t sdi1Select;
        std::vector<Route> expected;
        uint32_t channels34Off;
    } cases[] = {
        {"raw, converted outputs", ZKR4_FBF_10BIT_RAW_RGB, 1, 0,
         std::vector<Route>{{"DLIn1", In1}, {"DLIn1DS", In1B}, {"DLIn2", B}, {"DLIn2DS", B}} + dl34 + middle +
             std::vector<Route>{{"FB1", DL}, {"FB2", DL}, {"FB3", B}, {"FB4", B}} + outputs12 +
             std::vector<Route>{{"SDIOut3", CSC}, {"SDIOut3DS2", B}, {"SDIOut4", CSC}, {"SDIOut4DS2", B},
                                {"SDIOut5", CSC}, {"SDIOut5DS2", B}, {"HDMIOut", DL}} +
             tail,
         1},
        {"raw, input on the outputs", ZKR4_FBF_10BIT_RAW_RGB, 1, 2,
         std::vector<Route>{{"DLIn1", In1}, {"DLIn1DS", In1B}, {"DLIn2", B}, {"DLIn2DS", B}} + dl34 + middle +
             std::vector<Route>{{"FB1", DL}, {"FB2", DL}, {"FB3", B}, {"FB4", B}} + outputs12 +
             std::vector<Route>{{"SDIOut3", In1}, {"SDIOut3DS2", In1B}, {"SDIOut4", In1}, {"SDIOut4DS2", In1B},
                                {"SDIOut5", In1}, {"SDIOut5DS2", In1B}, {"HDMIOut", DL}} +
             tail,
         1},
        {"high rate, input on the outputs", ZKR4_FBF_10BIT_RAW_RGB, 2, 2,
         std::vector<Route>{{"DLIn1", In1}, {"DLIn1DS", In1B}, {"DLIn2", In2}, {"DLIn2DS", In2B}} + dl34 + middle +
             std::vector<Route>{{"FB1", DL}, {"FB2", DL}, {"FB3", DL2}, {"FB4", DL2}} + outputs12 +
             std::vector<Route>{{"SDIOut3", In1}, {"SDIOut3DS2", In1B}, {"SDIOut4", In2}, {"SDIOut4DS2", In2B},
                                {"SDIOut5", In1}, {"SDIOut5DS2", In1B}, {"HDMIOut", DL}} +
             tail,
         0},
        {"raw YCbCr", ZKR4_FBF_10BIT_RAW_YCBCR, 1, 2,
         Black({"DLIn1", "DLIn1DS", "DLIn2", "DLIn2DS"}) + dl34 + middle +
             std::vector<Route>{{"FB1", In1}, {"FB2", In2}, {"FB3", ZKR4_XptSDIIn3}, {"FB4", ZKR4_XptSDIIn4}} +
             outputs12 +
             std::vector<Route>{{"SDIOut3", B}, {"SDIOut3DS2", B}, {"SDIOut4", B}, {"SDIOut4DS2", B},
                                {"SDIOut5", In1}, {"SDIOut5DS2", B}, {"HDMIOut", In1}} +
             tail,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Channel1(k.fbf, true, k.framesPerVertical);
        Set({{10022, k.sdi1Select}, {9, 0xFFFFFFFF}, {5, 0x80}, {257, k.channels34Off ? 0 : 0x80},
             {260, k.channels34Off ? 0 : 0x80}});
        ASSERT_TRUE(card.WriteRegister(1, 1, 0x80, 7));  // channel 1 off; its format stays
        EXPECT_EQ(CrosspointWrites(Frame()), k.expected);
        EXPECT_EQ(Reg(9), 0x1800u);
        // Bit 7 was set just before the frame, so 0 here shows that the capture path itself
        // switches channel 1 on.
        EXPECT_EQ(Bit7(1), 0u);
        EXPECT_EQ(Bit7(5), 0u);
        EXPECT_EQ(Bit7(257), k.channels34Off);
        EXPECT_EQ(Bit7(260), k.channels34Off);
        EXPECT_EQ(Reference(), ZKR4_REFERENCE_FREERUN);  // capture reference select 0
    }
}

// Every crosspoint of the path is written each frame, changed or not; one
// the path leaves alone keeps what it held.
TEST_F(Services, EveryFrameRewritesItsPathAndLeavesTheRest) {
    Channel1(ZKR4_FBF_10BIT_RAW_RGB, false);
    // Neither this crosspoint nor the CSC 1 key belongs to the raw playback path. They are given
    // sources other than black because the path writes black everywhere, and a stray write would
    // otherwise go unseen.
    card.SetXptAnalogOutInputSelect(ZKR4_XptFrameBuffer1YUV);
    card.SetXptCSC1KeyInputSelect(ZKR4_XptSDIIn2);
    const std::vector<Route> first = CrosspointWrites(Frame());
    const std::vector<Route> second = CrosspointWrites(Frame());
    // By the second frame each crosspoint already holds its value. Skipping unchanged writes would
    // leave this record empty, and routing altered from outside between frames would then no
    // longer be put back.
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first.empty());
    ZKR4CrosspointID x = ZKR4_XptBlack;
    card.GetXptAnalogOutInputSelect(&x);
    EXPECT_EQ(x, ZKR4_XptFrameBuffer1YUV);
    card.GetXptCSC1KeyInputSelect(&x);
    EXPECT_EQ(x, ZKR4_XptSDIIn2);
}

TEST_F(Services, NonRawFormatsUseTheFamilyRouting) {
    // The shared policy routes nothing for playback; capture turns loop-back on.
    Channel1(ZKR4_FBF_10BIT_YCBCR, false);
    EXPECT_TRUE(CrosspointWrites(Frame()).empty());
    Channel1(ZKR4_FBF_ARGB, true);
    EXPECT_TRUE(CrosspointWrites(Frame()).empty());
    // Starts as off, so the on value checked below has to come from the device and not from the
    // initialiser.
    ZKR4AudioLoopBack loop = ZKR4_AUDIO_LOOPBACK_OFF;
    card.GetAudioLoopBack(loop, ZKR4AudioSystem(0));
    EXPECT_EQ(loop, ZKR4_AUDIO_LOOPBACK_ON);

    // A model that cannot do its own frame-buffer format is routed as YUV.
    Open(DEVICE_ID_PELM3G);
    Channel1(ZKR4_FBF_10BIT_RAW_RGB, false);
    // An empty record tells the two classes apart: treated as raw, this frame would write the long
    // black list, while the YUV class goes to the family routing, which the shared policy leaves
    // empty.
    EXPECT_TRUE(CrosspointWrites(Frame()).empty());
}

TEST_F(Services, References) {
    // A select of 2 follows the input select in register 10020: 1 gives input 2, 4 gives HDMI, and
    // 3 ends at input 1. Selects with no source of their own, 7 in playback and 3 in capture, end
    // in free run.
    struct Case {
        bool capture;
        uint32_t select, input;
        ZKR4ReferenceSource expected;
    } cases[] = {
        {false, 0, 0, ZKR4_REFERENCE_FREERUN}, {false, 2, 1, ZKR4_REFERENCE_INPUT2},
        {false, 2, 4, ZKR4_REFERENCE_HDMI_INPUT}, {false, 2, 3, ZKR4_REFERENCE_INPUT1},
        {false, 7, 1, ZKR4_REFERENCE_FREERUN}, {true, 1, 0, ZKR4_REFERENCE_EXTERNAL},
        {true, 2, 1, ZKR4_REFERENCE_INPUT2},   {true, 3, 1, ZKR4_REFERENCE_FREERUN},
    };
    for (const Case& k : cases) {
        Channel1(ZKR4_FBF_10BIT_RAW_RGB, k.capture);
        // Capture and playback have separate select registers, and the one not under test keeps
        // its last value. During the capture cases 10120 still holds 7, so reading the wrong
        // register would give free run where external is expected.
        Set({{k.capture ? 10128u : 10120u, k.select}, {10020, k.input}});
        Frame();
        EXPECT_EQ(Reference(), k.expected) << k.capture << " " << k.select << " " << k.input;
    }
    // External reference in playback only when the reference input suits the format.
    for (uint32_t reference : {uint32_t(ZKR4_FORMAT_1080i_5994), uint32_t(ZKR4_FORMAT_625_5000)}) {
        simtest::ModelDevice device;
        device.reference = reference;
        Open(DEVICE_ID_TULQ4K, device);
        ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
        Channel1(ZKR4_FBF_10BIT_RAW_RGB, false);
        Set({{10120, 1}});
        Frame();
        EXPECT_EQ(Reference(), reference == ZKR4_FORMAT_1080i_5994 ? ZKR4_REFERENCE_EXTERNAL : ZKR4_REFERENCE_FREERUN);
    }
}

TEST_F(Services, OutputStandardFollowsTheRoutedSource) {
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_720p_5994));
    // Seeds the output with the 2K standard as a marker, applies the route, and only then starts
    // recording. The returned count therefore covers SetVideoOutputStandard alone, and a standard
    // of 2K afterwards means that the output was left as it was.
    auto standardAfter = [&](std::function<void()> route) {
        card.SetSDIOutputStandard(ZKR4_CHANNEL1, ZKR4_STANDARD_2K);
        route();
        simtest::StartRecord();
        services->SetVideoOutputStandard(ZKR4_CHANNEL1);
        ZKR4Standard s = ZKR4_STANDARD_INVALID;
        card.GetSDIOutputStandard(ZKR4_CHANNEL1, s);
        return std::make_pair(s, simtest::Writes().size());
    };
    // Through CSC 1 and LUT 1 to frame buffer 1: channel 1's standard.
    auto r = standardAfter([&] {
        card.SetXptSDIOut1InputSelect(ZKR4_XptCSC1VidYUV);
        card.SetXptCSC1VidInputSelect(ZKR4_XptLUT1RGB);
        card.SetXptLUTInputSelect(ZKR4_XptFrameBuffer1RGB);
    });
    // The source is traced backwards, from SDI output 1 to CSC 1, to LUT 1, to frame buffer 1. The
    // 720p format set on the device then yields the 720 standard.
    EXPECT_EQ(r.first, ZKR4_STANDARD_720);
    // A loop: six crosspoints, then nothing written.
    r = standardAfter([&] {
        card.SetXptSDIOut1InputSelect(ZKR4_XptCSC1VidYUV);
        card.SetXptCSC1VidInputSelect(ZKR4_XptLUT1RGB);
        // Feeds LUT 1 from CSC 1, which is itself fed by LUT 1, so the trace never meets a real
        // source. The limit on its steps is what lets the call return.
        card.SetXptLUTInputSelect(ZKR4_XptCSC1VidRGB);
    });
    EXPECT_EQ(r.first, ZKR4_STANDARD_2K);
    EXPECT_EQ(r.second, 0u);
    // The converter with no known standard: nothing written.
    r = standardAfter([&] {
        card.SetXptSDIOut1InputSelect(ZKR4_XptConversionModule);
        // Set inside the route step, before recording begins, so this write does not count towards
        // the zero expected below.
        card.SetConverterOutStandard(ZKR4_STANDARD_INVALID);
    });
    EXPECT_EQ(r.second, 0u);
    // The converter's standard.
    r = standardAfter([&] {
        card.SetXptSDIOut1InputSelect(ZKR4_XptConversionModule);
        card.SetConverterOutStandard(ZKR4_STANDARD_525);
    });
    EXPECT_EQ(r.first, ZKR4_STANDARD_525);
    // SDI input 1 (directly or through the dual-link input) carries its own standard.
    simtest::ModelDevice device;
    // The first entry is SDI input 1 and the second SDI input 2. Giving them different standards
    // shows which input the output followed.
    device.sdiInputs = {uint32_t(ZKR4_FORMAT_525_5994), uint32_t(ZKR4_FORMAT_1080p_2500)};
    Open(DEVICE_ID_TULQ4K, device);
    for (ZKR4CrosspointID x : {ZKR4_XptSDIIn1, ZKR4_XptDuallinkIn}) {
        r = standardAfter([&] { card.SetXptSDIOut1InputSelect(x); });
        EXPECT_EQ(r.first, ZKR4_STANDARD_525) << x;
    }
    r = standardAfter([&] { card.SetXptSDIOut1InputSelect(ZKR4_XptSDIIn2); });
    EXPECT_EQ(r.first, ZKR4_STANDARD_1080p);
    // An input without a signal, or a source with no standard: nothing written.
    device.sdiInputs = {};
    Open(DEVICE_ID_TULQ4K, device);
    for (ZKR4CrosspointID x : {ZKR4_XptSDIIn2, ZKR4_XptHDMIIn}) {
        r = standardAfter([&] { card.SetXptSDIOut1InputSelect(x); });
        EXPECT_EQ(r.second, 0u) << x;
    }
}

TEST_F(Services, ColourSpaceMatricesAndRanges) {
    // Mode 0 chooses by format: Rec. 601 for 525 lines and Rec. 709 for 1080i. Modes 1 and 2 force
    // 601 and 709 against the format, and 5 gives 601 even at 1080i.
    struct Case {
        uint32_t mode;
        ZKR4VideoFormat format;
        ZKR4ColorSpaceMatrixType matrix;
    } cases[] = {
        {0, ZKR4_FORMAT_525_5994, ZKR4_Rec601Matrix}, {0, ZKR4_FORMAT_1080i_5994, ZKR4_Rec709Matrix},
        {2, ZKR4_FORMAT_525_5994, ZKR4_Rec709Matrix}, {1, ZKR4_FORMAT_1080i_5994, ZKR4_Rec601Matrix},
        {5, ZKR4_FORMAT_1080i_5994, ZKR4_Rec601Matrix},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(card.SetVideoFormat(k.format));
        // The members are set directly because the update is called on its own here; a full frame
        // would first take a snapshot and replace them with the register values.
        services->mColorSpaceMode = k.mode;
        services->mRGB10Range = 1;
        services->UpdateJqColorSpaceMatrixSelect();
        for (int ch = 0; ch < 5; ch++) {
            ZKR4ColorSpaceMatrixType m = ZKR4ColorSpaceMatrixType(7);
            card.GetColorSpaceMatrixSelect(&m, ZKR4Channel(ch));
            EXPECT_EQ(m, k.matrix) << k.mode << " csc " << ch;
        }
    }
    // The range the converters assume.
    struct Range {
        bool capture;
        ZKR4FrameBufferFormat fbf;
        uint32_t rgb10, inSelect, inRange, outRange, expected;
    } ranges[] = {
        {true, ZKR4_FBF_10BIT_YCBCR, 0, 1, 0, 0, 1}, {true, ZKR4_FBF_10BIT_YCBCR, 0, 1, 1, 0, 0},
        {true, ZKR4_FBF_10BIT_YCBCR, 1, 0, 1, 0, 1}, {false, ZKR4_FBF_48BIT_RGB, 0, 0, 0, 1, 0},
        {false, ZKR4_FBF_10BIT_YCBCR, 1, 0, 0, 1, 0}, {false, ZKR4_FBF_10BIT_YCBCR, 0, 0, 0, 0, 1},
    };
    for (const Range& k : ranges) {
        Channel1(k.fbf, k.capture);
        services->mRGB10Range = k.rgb10;
        services->mSDIInput1FormatSelect = k.inSelect;
        services->mSDIInput1RGBRange = k.inRange;
        services->mSDIOutput1RGBRange = k.outRange;
        EXPECT_EQ(services->GetCSCRange(), k.expected) << k.capture << k.fbf << k.rgb10 << k.inSelect << k.inRange;
    }
    // Without dual link the frame buffer's range alone counts.
    Open(DEVICE_ID_FENWY24);
    services->mRGB10Range = 1;
    services->mSDIOutput1RGBRange = 1;
    // The same pair of values, rgb10 1 and output range 1, gives 0 for YCbCr playback on the
    // dual-link model above.
    EXPECT_EQ(services->GetCSCRange(), 1u);
}

// The loads of one type: the direction-0 table into bank 0 of the LUTs,
// then the direction-1 table into bank 1.
std::vector<std::string> Loads(uint32_t type, std::initializer_list<int> luts) {
    // Loads(4, {1, 4}) yields "gen 4/0", "lut1 bank 0", "lut4 bank 0", "gen 4/1", "lut1 bank 1",
    // "lut4 bank 1": each table is generated once and then shared by the LUTs listed.
    std::vector<std::string> loads;
    for (int direction = 0; direction < 2; direction++) {
        loads.push_back("gen " + std::to_string(type) + "/" + std::to_string(direction));
        for (int lut : luts)
            loads.push_back("lut" + std::to_string(lut) + " bank " + std::to_string(direction));
    }
    return loads;
}

TEST_F(Services, LutTypesFollowTheGammaModeAndPowerCycles) {
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    Channel1(ZKR4_FBF_10BIT_YCBCR, false);
    // The registers that record which table type LUTs 1 to 5 hold, in LUT order. The numbers are
    // not contiguous, so they cannot be computed from the LUT index.
    const uint32_t typeRegs[5] = {10044, 10261, 10262, 10263, 10275};
    // Gamma mode 0 never loads a table; it records type 1.
    Set({{10043, 0}, {10366, 0}});
    Frame();
    EXPECT_TRUE(card.loads.empty());
    // Recording a type without loading a table is deliberate behaviour to keep: the registers must
    // read 1 while the load log stays empty.
    for (uint32_t reg : typeRegs)
        EXPECT_EQ(Reg(reg), 1u) << reg;

    // Automatic gamma on HD, SDI output at full range: type 4 into all five LUTs.
    Set({{10043, 1}, {10131, 1}});
    Frame();
    EXPECT_EQ(card.loads, Loads(4, {1, 2, 3, 4, 5}));
    for (uint32_t reg : typeRegs)
        EXPECT_EQ(Reg(reg), 4u) << reg;
    // Unchanged types load nothing.
    Frame();
    EXPECT_TRUE(card.loads.empty());
    // One LUT behind: LUT 1 and that one reload.
    Set({{10263, 2}});
    Frame();
    // Register 10263 belongs to LUT 4. LUT 1 is loaded along with it although its own type already
    // matched.
    EXPECT_EQ(card.loads, Loads(4, {1, 4}));
    // Narrow range: type 6.
    Set({{10131, 0}});
    Frame();
    EXPECT_EQ(card.loads, Loads(6, {1, 2, 3, 4, 5}));

    // A power cycle clears every LUT type first, then reloads them all.
    Set({{10366, 9}});
    auto writes = Frame();
    for (uint32_t reg : typeRegs) {
        std::vector<uint32_t> values;
        for (const auto& w : writes)
            if (w.reg == reg)
                values.push_back(w.value);
        // The 0 must come first. The LUTs already hold type 6, so without clearing the recorded
        // types nothing would look out of date and the tables would not be loaded again after the
        // power cycle.
        EXPECT_EQ(values, (std::vector<uint32_t>{0, 6})) << reg;
    }
    EXPECT_EQ(card.loads, Loads(6, {1, 2, 3, 4, 5}));
    EXPECT_EQ(services->mStartupSequenceCount, 16);

    // After DisableStartupSequence a power cycle no longer resets the types.
    services->DisableStartupSequence();
    Set({{10366, 10}});
    Frame();
    EXPECT_EQ(services->mStartupSequenceCount, 0);
    // The new count is still remembered although the reset is skipped, so the change is taken note
    // of once and not left pending.
    EXPECT_EQ(services->mLastPowerCycleCount, 10u);
    EXPECT_TRUE(card.loads.empty());
}

TEST_F(Services, LutRangeConversionOnDualLinkRgb) {
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    // Register 10045 codes the frame buffer range the opposite way to the SDI range in 10131. In
    // the first row 0 and 1 name the same range, so type 2 results; in the second, 1 and 1 differ
    // and need type 7.
    struct Case {
        bool capture;
        uint32_t sdi1Select, rgb10, outRange, inSelect, type;
    } cases[] = {
        {false, 2, 0, 1, 0, 2},  // frame buffer range 1 = SDI range 1: straight through
        {false, 2, 1, 1, 0, 7},  // ranges differ: range conversion
        {false, 0, 1, 1, 0, 6},  // output not showing the frame buffer: the gamma type at full range
        {true, 0, 0, 0, 1, 7},   // RGB input into an RGB frame buffer
    };
    for (const Case& k : cases) {
        Channel1(ZKR4_FBF_10BIT_RGB, k.capture);
        Set({{10043, 4}, {10022, k.sdi1Select}, {10045, k.rgb10}, {10131, k.outRange}, {10132, k.inSelect},
             {10134, 1}});
        Frame();
        EXPECT_EQ(Reg(10044), k.type) << k.capture << k.sdi1Select << k.rgb10 << k.outRange;
    }
}

TEST_F(Services, CaptureThroughLut2KeepsTheRangeTable) {
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_525_5994));
    Channel1(ZKR4_FBF_10BIT_YCBCR, true);
    // Capture at narrow range (the CSC range is 1): SD gamma type 5 for LUT 1, 3-5.
    Set({{10043, 3}, {10045, 1}, {10132, 0}, {10044, 1}, {10261, 1}, {10262, 1}, {10263, 1}, {10275, 1}});
    Frame();
    const std::vector<std::string> gamma = Loads(5, {1, 3, 4, 5});
    // LUT 2 is left out of the gamma pass and gets its range table afterwards. Loading it with the
    // others and replacing the table later would put extra entries in this log.
    std::vector<std::string> expected = gamma;
    for (int direction = 0; direction < 2; direction++) {
        expected.push_back("gen 7/" + std::to_string(direction));
        expected.push_back("lut2 bank " + std::to_string(direction));
    }
    EXPECT_EQ(card.loads, expected);
    EXPECT_EQ(Reg(10044), 5u);
    EXPECT_EQ(Reg(10261), 7u);
    EXPECT_EQ(Reg(10275), 5u);
    // Once LUT 2 holds it, nothing further loads.
    Frame();
    // LUT 2 now differs from LUT 1 for good, 7 against 5. That must not count as being behind, or
    // the tables would be loaded again on every frame.
    EXPECT_TRUE(card.loads.empty());
    EXPECT_EQ(Reg(10261), 7u);
    // A quad format does not capture through LUT 2.
    ASSERT_TRUE(card.SetVideoFormat(ZKR4_FORMAT_4x1920x1080p_2500));
    Frame();
    // Without the capture path through LUT 2 its exception ends, and it takes the same type as LUT
    // 1.
    EXPECT_EQ(Reg(10261), Reg(10044));
}

TEST_F(Services, RP188PassThrough) {
    // The value is the field's content before shifting, so 2 under mask 0x600000 means bit 22.
    // Input 10 appears with outputs 16 and 71: the registers and the first bit change with the
    // output, while that last field stays 0. An unknown input (14) or output (24) must write
    // nothing at all, not part of the sequence.
    struct Case {
        int32_t input, output;
        std::vector<std::array<uint32_t, 3>> writes;  // register, value, mask
    } cases[] = {
        {10, 16, {{0, 1, 1u << 28}, {29, 1, 1u << 23}, {29, 0xFF, 0xFF000000}, {29, 0, 0x600000}}},
        {11, 21, {{0, 1, 1u << 29}, {64, 1, 1u << 23}, {64, 0xFF, 0xFF000000}, {64, 2, 0x600000}}},
        {12, 22, {{267, 1, 1u << 28}, {268, 1, 1u << 23}, {268, 0xFF, 0xFF000000}, {268, 0, 0x600000}}},
        {13, 69, {{267, 1, 1u << 30}, {342, 1, 1u << 23}, {342, 0xFF, 0xFF000000}, {342, 2, 0x600000}}},
        {10, 71, {{267, 1, 1u << 26}, {427, 1, 1u << 23}, {427, 0xFF, 0xFF000000}, {427, 0, 0x600000}}},
        {14, 16, {}},
        {10, 24, {}},
    };
    for (const Case& k : cases) {
        simtest::StartRecord();
        services->EnableRP188EtoE(ZKR4WidgetID(k.input), ZKR4WidgetID(k.output));
        std::vector<std::array<uint32_t, 3>> got;
        for (const auto& w : simtest::Writes())
            got.push_back({w.reg, w.value, w.mask});
        EXPECT_EQ(got, k.writes) << k.input << "->" << k.output;
    }
    simtest::StartRecord();
    services->DisableRP188EtoE(ZKR4WidgetID(72));
    services->DisableRP188EtoE(ZKR4WidgetID(30));
    auto w = simtest::Writes();
    // Two calls but one write: 72 clears bit 23 of its register, and 30, which has no such
    // register, is ignored.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].reg, 436u);
    EXPECT_EQ(w[0].mask, 1u << 23);
    EXPECT_EQ(w[0].value, 0u);
}

TEST_F(Services, PanAndVideoProcessorFields) {
    // Mode 2 keeps the 2K raster and mode 3 shows the HD one, so 2K at 23.98 becomes 1080psf at
    // 23.98. At 25 frames mode 3 gives 1080i 50. Mode 1, or a format that is not 2K, leaves
    // panning off and the format unchanged.
    struct Pan {
        ZKR4VideoFormat format;
        uint32_t mode;
        bool enabled;
        ZKR4VideoFormat shown;
    } pans[] = {
        {ZKR4_FORMAT_2K_2398, 2, true, ZKR4_FORMAT_1080psf_2K_2398},
        {ZKR4_FORMAT_2K_2398, 3, true, ZKR4_FORMAT_1080psf_2398},
        {ZKR4_FORMAT_1080psf_2K_2400, 3, true, ZKR4_FORMAT_1080psf_2400},
        {ZKR4_FORMAT_1080psf_2K_2500, 3, true, ZKR4_FORMAT_1080i_5000},
        {ZKR4_FORMAT_2K_2500, 2, true, ZKR4_FORMAT_1080psf_2K_2500},
        {ZKR4_FORMAT_1080psf_2K_2500, 2, true, ZKR4_FORMAT_1080psf_2K_2500},
        {ZKR4_FORMAT_2K_2500, 1, false, ZKR4_FORMAT_2K_2500},
        {ZKR4_FORMAT_1080i_5000, 3, false, ZKR4_FORMAT_1080i_5000},
    };
    for (const Pan& k : pans) {
        services->mPanMode = k.mode;
        EXPECT_EQ(services->IsPanModeEnabled(k.format), k.enabled) << k.format << " " << k.mode;
        EXPECT_EQ(services->GetPanModeTransformedFormat(k.format), k.shown) << k.format << " " << k.mode;
    }
    // Cleared first, because each setter below changes only its own field and the final comparison
    // covers the whole register.
    Set({{10, 0}, {15, 0}});
    services->SetForegroundVideoCrosspoint(ZKR4Crosspoint(3));
    services->SetBackgroundVideoCrosspoint(ZKR4Crosspoint(5));
    services->SetForegroundKeyCrosspoint(ZKR4Crosspoint(9));
    // One hex digit for each field: foreground video 3 in bits 0 to 3, background video 5 in bits
    // 4 to 7, foreground key 9 in bits 8 to 11.
    EXPECT_EQ(Reg(10), 0x953u);
    services->SetPanMode(ZKR4PanMode(2));
    services->SetPanModeOffsetH(0xABC);
    services->SetPanModeOffsetV(0x123);
    // Mode 2 sits in bits 30 and 31 and gives 0x80000000, the vertical offset 0x123 starts at bit
    // 12, and the horizontal offset 0xABC fills bits 0 to 11. Setting one must not disturb the
    // other two.
    EXPECT_EQ(Reg(15), 0x80123ABCu);

    // Starts with bits 29 and 0 set. Option 2 adds bit 31, option 0 then clears only bit 29, and
    // option 1 clears bit 31. Bit 0 survives throughout, showing that the rest of the control word
    // is preserved.
    Set({{10100, 0x20000001}});
    services->SetMacDebugOption(2);
    EXPECT_EQ(Reg(10100), 0xA0000001u);
    services->SetMacDebugOption(0);
    EXPECT_EQ(Reg(10100), 0x80000001u);
    services->SetMacDebugOption(1);
    EXPECT_EQ(Reg(10100), 0x00000001u);
    EXPECT_EQ(services->GetCh1Mode(), 0u);
}

}  // namespace
