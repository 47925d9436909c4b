// Change detection of the device-state snapshot and the SDI transport types.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "panetestutil.h"
#include "pnptestutil.h"

namespace {

ZKR4VideoFormat VF(int v) { return ZKR4VideoFormat(v); }

// A row starts from two cleared snapshots and changes one member, so the result belongs to that
// member alone. Fixed arrays count only part of their entries: inputVideoFormat[3] is compared but
// [4] is not, and input3GPresent[1] counts while [2] does not. The per-connector transport types
// and the DBB word of the timecode are left out too, so a change there alone does not mark the
// snapshot as different.
TEST(DeviceStateChange, WhichMembersCount) {
    struct Case {
        const char* what;
        std::function<void(DeviceState&)> change;
        // Expected answer of DeviceStateDiffers; false marks a member whose change alone goes
        // unreported.
        bool counts;
    } cases[] = {
        {"online", [](DeviceState& s) { s.online = true; }, true},
        {"videoFormat", [](DeviceState& s) { s.videoFormat = VF(3); }, true},
        {"streamingApplication", [](DeviceState& s) { s.streamingApplication = 1; }, true},
        {"inputVideoFormat[3]", [](DeviceState& s) { s.inputVideoFormat[3] = VF(1); }, true},
        {"inputVideoFormat[4]", [](DeviceState& s) { s.inputVideoFormat[4] = VF(1); }, false},
        {"input3GPresent[1]", [](DeviceState& s) { s.input3GPresent[1] = true; }, true},
        {"input3GPresent[2]", [](DeviceState& s) { s.input3GPresent[2] = true; }, false},
        {"input3GbPresent[3]", [](DeviceState& s) { s.input3GbPresent[3] = true; }, false},
        {"inputTransportType", [](DeviceState& s) { s.inputTransportType[0] = ZKR4SDITransportType(2); }, false},
        {"outputTransportType", [](DeviceState& s) { s.outputTransportType[1] = ZKR4SDITransportType(2); }, false},
        {"referenceSource", [](DeviceState& s) { s.referenceSource = ZKR4ReferenceSource(1); }, true},
        {"sdiOutputSelect[3]", [](DeviceState& s) { s.sdiOutputSelect[3] = ZKR4OutputVideoSelect(1); }, true},
        {"sdiOutputSelect[4]", [](DeviceState& s) { s.sdiOutputSelect[4] = ZKR4OutputVideoSelect(1); }, false},
        {"sdiOutTransportType", [](DeviceState& s) { s.sdiOutTransportType = ZKR4SDITransportType(4); }, true},
        {"virtualRegister10166", [](DeviceState& s) { s.virtualRegister10166 = 5; }, true},
        {"reserved", [](DeviceState& s) { s.reserved[2] = 1; }, true},
        {"crop2K", [](DeviceState& s) { s.crop2K = true; }, true},
        {"sdiInputRGBRange[1]", [](DeviceState& s) { s.sdiInputRGBRange[1] = ZKR4RGBRangeMode(1); }, true},
        {"hdmiOut3DMode", [](DeviceState& s) { s.hdmiOut3DMode = ZKR4HDMIOut3DMode(8); }, true},
        {"enableVANCData", [](DeviceState& s) { s.enableVANCData = true; }, true},
        {"ltcInTimecode.Low", [](DeviceState& s) { s.ltcInTimecode.Low = 9; }, true},
        {"ltcInTimecode.High", [](DeviceState& s) { s.ltcInTimecode.High = 9; }, true},
        {"ltcInTimecode.DBB", [](DeviceState& s) { s.ltcInTimecode.DBB = 9; }, false},
    };
    for (const Case& c : cases) {
        DeviceState a, b;
        // Both snapshots need the same cleared start, otherwise leftover values could differ and
        // hide what the changed member does.
        ClearDeviceState(a);
        ClearDeviceState(b);
        c.change(b);
        // Both argument orders are checked, because the comparison must not depend on which
        // snapshot is the older one.
        EXPECT_EQ(DeviceStateDiffers(a, b), c.counts) << c.what;
        EXPECT_EQ(DeviceStateDiffers(b, a), c.counts) << c.what;
    }
}

// Adds short calls for the transport functions to the shared fixture, which supplies state and
// info. UseDevice has to come first in a test to choose the device. State then carries over from
// one check to the next within a test, so moving lines changes what later checks see.
struct Transport : panetest::SupportFixture, ::testing::Test {
    // The output index counts from 0, so Out(4) asks for the fifth connector.
    int Out(int o) { return SdiOutTransportType(o, state, info); }
    int In(int i) { return SdiInTransportType(i, state, info); }
};

TEST_F(Transport, OutputsOfATwoOutputDevice) {
    UseDevice(DEVICE_ID_PELM3G);  // widget 36, dual link, two outputs
    info.canRGBAlphaOut = true;
    info.canStereoOut = true;
    state.videoFormat = VF(1);
    EXPECT_EQ(Out(0), 1);
    // Select 1 on the first output leaves its transport at 1, the same as before the select was
    // written.
    state.sdiOutputSelect[0] = ZKR4OutputVideoSelect(1);
    EXPECT_EQ(Out(0), 1);
    // With select 2 or 3 the second output gives 4 at setting 0 and 3 at setting 3. Select 4 is
    // checked at setting 3 alone, where it also gives 3.
    const struct {
        int select, setting, transport;
    } dualStream[] = {{2, 0, 4}, {2, 3, 3}, {3, 0, 4}, {3, 3, 3}, {4, 3, 3}};
    for (const auto& d : dualStream) {
        state.sdiOutputSelect[1] = ZKR4OutputVideoSelect(d.select);
        state.sdiOutTransportType = ZKR4SDITransportType(d.setting);
        EXPECT_EQ(Out(1), d.transport) << d.select << "/" << d.setting;
    }
    // The last row left the setting at 3. It goes back to 0 here so that the level A format shows
    // its own transport, 2, before setting 4 turns that into 4.
    state.sdiOutTransportType = ZKR4SDITransportType(0);
    state.videoFormat = VF(23);  // level A
    EXPECT_EQ(Out(0), 2);
    state.sdiOutTransportType = ZKR4SDITransportType(4);
    EXPECT_EQ(Out(0), 4);
    // Setting 4 is still in force from the level A check. The level B format gives 4 with it and 3
    // once the setting becomes 3.
    state.videoFormat = VF(18);  // level B
    EXPECT_EQ(Out(0), 4);
    state.sdiOutTransportType = ZKR4SDITransportType(3);
    EXPECT_EQ(Out(0), 3);
}

TEST_F(Transport, FourOutputDevice) {
    UseDevice(DEVICE_ID_PELM4);  // four outputs
    // With this format the first two outputs report 0, and output 2 reports 1.
    state.videoFormat = VF(1);
    EXPECT_EQ(Out(0), 0);
    EXPECT_EQ(Out(1), 0);
    EXPECT_EQ(Out(2), 1);
    state.videoFormat = VF(91);  // 4Kp25, playing out
    EXPECT_EQ(Out(0), 5);
    // Select 2 on output 2 makes it report 8 while the 4K format stays in place.
    state.sdiOutputSelect[2] = ZKR4OutputVideoSelect(2);
    EXPECT_EQ(Out(2), 8);
    state.videoFormat = VF(103);  // high-rate 4K
    EXPECT_EQ(Out(1), 7);
    // The format stays at 103, so the step from 7 to 8 on output 1 comes from the setting alone.
    state.sdiOutTransportType = ZKR4SDITransportType(4);
    EXPECT_EQ(Out(1), 8);
    // Switching channel 1 to capture takes output 3 out of use, although the format and the
    // setting are unchanged.
    state.channel1Mode = ZKR4_MODE_CAPTURE;  // capturing 4K from SDI
    EXPECT_EQ(Out(3), 0);
}

TEST_F(Transport, FifthConnector) {
    UseDevice(DEVICE_ID_TULQ4K);
    // The fifth connector depends on sdiOutputSelect[2] as well as on format and setting. Format
    // 91 gives 4 with select 2 but 1 with select 0, and format 103 with select 0 gives 2 at
    // setting 0 and 4 at setting 4.
    const struct {
        int format, select2, setting, transport;
    } cases[] = {{91, 2, 0, 4}, {91, 0, 0, 1}, {103, 0, 0, 2}, {103, 0, 4, 4}, {23, 0, 0, 2},
                 {23, 0, 4, 4}, {18, 0, 0, 4}, {1, 2, 0, 4},   {1, 4, 0, 4},   {1, 1, 0, 1}};
    for (const auto& c : cases) {
        // A row writes all three inputs, so no value from the row before it can leak in.
        state.videoFormat = VF(c.format);
        state.sdiOutputSelect[2] = ZKR4OutputVideoSelect(c.select2);
        state.sdiOutTransportType = ZKR4SDITransportType(c.setting);
        EXPECT_EQ(Out(4), c.transport) << c.format << "/" << c.select2 << "/" << c.setting;
    }
}

// Frame buffer format 24 with channel 1 capturing selects the raw transports. The frame rate and
// framesPerVertical then decide which connectors carry the signal and with which transport.
TEST_F(Transport, RawCapture) {
    UseDevice(DEVICE_ID_TULQ4K);
    state.frameBufferFormat1 = ZKR4FrameBufferFormat(24);
    state.channel1Mode = ZKR4_MODE_CAPTURE;
    state.framesPerVertical = 2;
    state.videoFormat = VF(10);  // 25 fps
    // Indexed by output: at 25 fps the first two outputs are idle and the last two report 6.
    const int slow[] = {0, 0, 6, 6};
    for (int o = 0; o < 4; o++)
        EXPECT_EQ(Out(o), slow[o]) << o;
    EXPECT_EQ(In(0), 6);
    EXPECT_EQ(In(2), 0);
    // At 50 fps the four outputs fall idle and the four inputs report 7, where at 25 fps input 2
    // was still unused.
    state.videoFormat = VF(23);  // 50 fps
    for (int o = 0; o < 4; o++)
        EXPECT_EQ(Out(o), 0) << o;
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(In(i), 7) << i;
    // Back at the 25 fps format but with one frame per vertical: input 1 now reports 4, and input
    // 3 is unused.
    state.framesPerVertical = 1;
    state.videoFormat = VF(10);
    EXPECT_EQ(In(1), 4);
    EXPECT_EQ(In(3), 0);
}

TEST_F(Transport, Inputs) {
    UseDevice(DEVICE_ID_TULQ4K);  // four inputs, HDMI on select 4
    state.videoFormat = VF(1);
    EXPECT_EQ(In(0), 1);
    EXPECT_EQ(In(2), 0);
    // The two flags build on each other: input 1 reports 2 with input3GPresent alone and 4 once
    // input3GbPresent is set as well.
    state.input3GPresent[1] = true;
    EXPECT_EQ(In(1), 2);
    state.input3GbPresent[1] = true;
    EXPECT_EQ(In(1), 4);
    // Select 5 makes input 0 report 3 although its own 3G flags were not touched. The select is
    // put back to 0 below so that the 4K checks do not inherit it.
    state.inputVideoSelect = ZKR4InputVideoSelect(5);
    EXPECT_EQ(In(0), 3);
    state.inputVideoSelect = ZKR4InputVideoSelect(0);

    state.videoFormat = VF(91);  // 4K
    EXPECT_EQ(In(0), 0);         // not capturing
    state.channel1Mode = ZKR4_MODE_CAPTURE;
    EXPECT_EQ(In(0), 5);
    // input3GbPresent[1] is still set from the earlier check, which gives 8 here; clearing it
    // gives 7.
    EXPECT_EQ(In(1), 8);
    state.input3GbPresent[1] = false;
    EXPECT_EQ(In(1), 7);
    // Capturing 4K from HDMI leaves the SDI inputs unused.
    state.inputVideoSelect = ZKR4InputVideoSelect(4);
    // Entry 4 holds the format of the HDMI input that select 4 chooses. With 4K there, output 0
    // reports 5 even though channel 1 is still capturing.
    state.inputVideoFormat[4] = VF(91);
    EXPECT_EQ(In(1), 0);
    EXPECT_EQ(Out(0), 5);
}

}  // namespace

namespace {

// A support object over the first simulated device, with its card open.
struct SimDevice {
    // The order matters: old devices are cleared before the new ones are installed, the scan fills
    // info, and info then supplies the index and ID for opening the card. A failed scan does not
    // stop the constructor, so a test should assert found or BoardOpened() before it relies on the
    // device.
    explicit SimDevice(const std::vector<std::string>& models) {
        pnptest::ResetDevices();
        pnptest::InstallDevices(models);
        ClearDeviceState(state);
        CZKR4DeviceScanner scanner;
        found = scanner.GetDeviceInfo(0, info);
        support.reset(new CpSupport(state, info, model));
        model.SetCard(new CZKR4VidProc(uint16_t(info.deviceIndex), false, DEVICETYPE_ZKR4), info.deviceID,
                      int(info.deviceIndex), DEVICETYPE_ZKR4);
    }
    ~SimDevice() {
        // The destructor body runs before the members are destroyed, so the card is disposed of
        // while the model still exists and before the simulated devices are reset.
        model.DisposeCard();
        pnptest::ResetDevices();
    }
    DeviceState state;
    ZKR4DeviceInfo info;
    VirtualRegisterModel model;
    // Declared after state, info and model, from which it is built, so it is destroyed before
    // them.
    std::unique_ptr<CpSupport> support;
    bool found = false;
};

TEST(DeviceSnapshot, FollowsTheSimulatedDevice) {
    SimDevice d({"pelm3g"});
    ASSERT_TRUE(d.found);
    ASSERT_TRUE(d.model.BoardOpened());
    d.model.SetVideoFormat(VF(1));  // 1080i25
    // The tool counts connectors from 1 and names interlaced signals by field rate, so 1080i50 on
    // connector 1 appears below as format 1 at index 0.
    ASSERT_EQ(pnptest::Tool("input sim0 1 1080i50"), 0);

    // TakeDeviceState refreshes d.state through the support object and returns whether the new
    // snapshot differs from the previous one.
    EXPECT_TRUE(TakeDeviceState(*d.support, false));
    EXPECT_TRUE(d.state.online);
    EXPECT_EQ(d.state.videoFormat, 1);
    EXPECT_EQ(d.state.outputVideoFormat, 1);
    EXPECT_EQ(d.state.inputVideoFormat[0], 1);
    EXPECT_EQ(d.state.inputVideoFormat[1], 0);
    EXPECT_EQ(d.state.inputTransportType[0], 1);
    EXPECT_FALSE(TakeDeviceState(*d.support, false));  // nothing moved

    ASSERT_EQ(pnptest::Tool("input sim0 1 720p5994"), 0);
    EXPECT_TRUE(TakeDeviceState(*d.support, false));
    EXPECT_EQ(d.state.inputVideoFormat[0], 4);

    // Losing the device counts as a change in itself. The snapshot then holds no stale formats:
    // they go back to 0, and the reference source reads 3.
    ASSERT_EQ(pnptest::Tool("unplug sim0"), 0);
    EXPECT_TRUE(TakeDeviceState(*d.support, false));
    EXPECT_FALSE(d.state.online);
    EXPECT_EQ(d.state.videoFormat, 0);
    EXPECT_EQ(d.state.inputVideoFormat[0], 0);
    EXPECT_EQ(d.state.referenceSource, 3);
}

TEST(DeviceSnapshot, WithoutACard) {
    panetest::SupportFixture f;
    f.UseDevice(DEVICE_ID_PELM3G);
    ClearDeviceState(f.state);
    EXPECT_TRUE(TakeDeviceState(f.support, true));  // simulated hardware counts as online
    EXPECT_TRUE(f.state.online);
    EXPECT_EQ(f.state.frameBufferFormat1, 1);
    EXPECT_EQ(f.state.frameBufferFormat2, 1);
    EXPECT_EQ(f.state.framesPerVertical, 1u);
    EXPECT_EQ(f.state.referenceSource, 3);
    EXPECT_EQ(f.state.inputVideoFormat[0], 0);
    // No open card: transports of all five outputs and four inputs.
    EXPECT_EQ(f.state.outputTransportType[4], SdiOutTransportType(4, f.state, f.info));
    EXPECT_FALSE(TakeDeviceState(f.support, true));
    // The same setup with the flag off: online drops from true to false, and that alone makes the
    // snapshot differ.
    EXPECT_TRUE(TakeDeviceState(f.support, false));
    EXPECT_FALSE(f.state.online);
}

TEST(DeviceSnapshot, GenlockRatesWithAnOpenCard) {
    SimDevice d({"pelm3g"});
    ASSERT_TRUE(d.model.BoardOpened());
    struct Case {
        // primary is the format the device runs at; reference is the format offered for genlock.
        int primary, reference;
        bool ok;
    } cases[] = {
        {3, 5, true},    // 1080i30 (30) accepts 720p60
        {3, 9, true},    // and 1080p30
        {3, 4, false},   // not 59.94
        {2, 4, true},    // 1080i29.97 accepts 720p59.94
        {2, 8, true},    // and 1080p29.97
        {2, 3, false},
        {1, 17, true},   // 1080i25 accepts 720p50
        {1, 10, true},   // and 1080p25
        {1, 2, false},
        {12, 12, true},  // 24 needs 24
        {12, 11, false},
    };
    for (const Case& c : cases) {
        // The primary format is written straight into the state that the support object reads,
        // without taking a snapshot. Reference 4 is accepted for primary 2 but refused for primary
        // 3, so the answer depends on this write.
        d.state.videoFormat = VF(c.primary);
        EXPECT_EQ(d.support->IsGenlockInputOK(VF(c.reference)), c.ok) << c.primary << "/" << c.reference;
    }
}

}  // namespace
