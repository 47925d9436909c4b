// Format relations, device tables, menu tags and decisions of the pane support.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "panetestutil.h"

using panetest::SupportFixture;

namespace {

// Checks the pane support mostly through tables of raw enum numbers, with the inputs printed when
// a row fails; VF turns such a number into a video format. The static lookups depend only on their
// arguments, apart from the board support check, which also follows a global switch. The member
// functions run on a SupportFixture, where a test first sets the device, the info flags, the state
// or the register model and then calls the function. Each test builds its own fixture, so nothing
// but that global can carry over from one test to the next.
ZKR4VideoFormat VF(int v) { return ZKR4VideoFormat(v); }

TEST(CpSupportFormats, PairedFormatsAcrossLevelBAndPsF) {
    // The level B pairing does not always lead back: 1 and 28 both give 18, but 18 gives only 1.
    // The interlace twins do swap, 1 with 28 and 32 with 36. A format without a partner returns
    // itself, as 10 and 0 do in both columns and 32 does for level B.
    struct Case {
        int in, levelB, interlaceTwin;
    } cases[] = {{1, 18, 28},  {28, 18, 1},  {2, 19, 29}, {29, 19, 2}, {3, 20, 30},  {30, 20, 3},
                 {18, 1, 18},  {19, 2, 19},  {20, 3, 20}, {32, 32, 36}, {36, 36, 32}, {33, 33, 37},
                 {37, 37, 33}, {10, 10, 10}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CpSupport::GetPairedZKR4VideoFormatB(VF(c.in)), c.levelB) << c.in;
        EXPECT_EQ(CpSupport::GetPairedInterlaceTransportFormat(VF(c.in)), c.interlaceTwin) << c.in;
    }
}

TEST(CpSupportFormats, LevelBCompatibility) {
    // The rows agree with one rule: b must be the level B partner of a. Format 1 pairs with 18, so
    // 1 with 1 fails, while 5 matches itself. Order matters, because 29 leads to 19 but 19 leads
    // to 2: (29, 19) passes and (19, 29) does not.
    struct Case {
        int a, b;
        bool compatible;
    } cases[] = {{18, 18, false}, {5, 5, true},  {1, 18, true},  {28, 18, true}, {29, 19, true},
                 {3, 20, true},   {18, 1, true}, {20, 3, true},  {1, 1, false},  {1, 19, false},
                 {19, 29, false}, {10, 11, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CpSupport::IsCompatibleZKR4VideoFormatB(VF(c.a), VF(c.b)), c.compatible) << c.a << "," << c.b;
}

TEST(CpSupportFormats, SmallPredicatesAndHalfRate) {
    // Runs one step past each end, so 99 and 106 pin the limits of the range 100 to 105.
    for (int f = 99; f <= 106; f++)
        EXPECT_EQ(CpSupport::Is4kHfr(VF(f)), f >= 100 && f <= 105) << f;
    // The last two rows lie outside the 4K high frame rate range and come back unchanged.
    const int half[][2] = {{100, 85}, {101, 92}, {102, 93}, {103, 91}, {104, 96}, {105, 97}, {106, 106}, {85, 85}};
    for (const auto& h : half)
        EXPECT_EQ(CpSupport::HalfRateVideoFormat(VF(h[0])), h[1]) << h[0];
    // Only the even values from 2 to 8 count. 0 is even as well but must give false, so a plain
    // parity test would not do.
    for (int t = 0; t <= 9; t++)
        EXPECT_EQ(CpSupport::Is3GTransport(ZKR4SDITransportType(t)), t == 2 || t == 4 || t == 6 || t == 8) << t;
    for (int s = 0; s <= 5; s++)
        EXPECT_EQ(CpSupport::IsDualStreamOutput(ZKR4OutputVideoSelect(s)), s >= 2 && s <= 4) << s;
    EXPECT_TRUE(CpSupport::IsIntermediateOnlyFormat(VF(21)));
    EXPECT_TRUE(CpSupport::IsIntermediateOnlyFormat(VF(34)));
    EXPECT_FALSE(CpSupport::IsIntermediateOnlyFormat(VF(22)));
    for (int f : {15, 16, 27, 66, 67, 68})
        EXPECT_TRUE(CpSupport::IsValidPanModeFormat(VF(f))) << f;
    EXPECT_FALSE(CpSupport::IsValidPanModeFormat(VF(14)));
    // The relation has a direction: 18 goes with 23, but the same pair swapped is refused.
    EXPECT_TRUE(CpSupport::IsRawTransportCompatibleFormat(VF(18), VF(23)));
    EXPECT_TRUE(CpSupport::IsRawTransportCompatibleFormat(VF(20), VF(25)));
    EXPECT_FALSE(CpSupport::IsRawTransportCompatibleFormat(VF(23), VF(18)));
}

TEST(CpSupportFormats, PanModeFormatNeeds2KDevice) {
    SupportFixture f;
    f.UseDevice(DEVICE_ID_TULQ4K);
    // The flag is set by hand after the device is chosen, so one model can be tried with and
    // without 2K video.
    f.info.can2KVideo = false;
    // Without 2K video the pan mode has no effect: every format returns as it was given, even 66,
    // which modes 2 and 3 would change.
    for (int mode = 0; mode <= 3; mode++)
        for (int fmt : {15, 66, 68, 1})
            EXPECT_EQ(f.support.GetPanModeFormat(VF(fmt), ZKR4PanMode(mode)), fmt);
    f.info.can2KVideo = true;
    // Mode 2 folds 66, 67 and 68 onto 15, 16 and 27. Mode 3 sends both members of such a pair to
    // one smaller format, so 15 and 66 both give 6. Format 10 is no pan format and stays as it is.
    const int mode2[][2] = {{15, 15}, {66, 15}, {16, 16}, {67, 16}, {27, 27}, {68, 27}, {10, 10}};
    const int mode3[][2] = {{15, 6}, {66, 6}, {16, 7}, {67, 7}, {27, 1}, {68, 1}, {10, 10}};
    for (const auto& m : mode2)
        EXPECT_EQ(f.support.GetPanModeFormat(VF(m[0]), ZKR4PanMode(2)), m[1]) << m[0];
    for (const auto& m : mode3)
        EXPECT_EQ(f.support.GetPanModeFormat(VF(m[0]), ZKR4PanMode(3)), m[1]) << m[0];
    // Mode 1 leaves the format alone even though the device now has 2K video.
    EXPECT_EQ(f.support.GetPanModeFormat(VF(66), ZKR4PanMode(1)), 66);
}

TEST(CpSupportDevices, InputTypesBySelect) {
    // A select means nothing without its device: select 1 is type 300 on DEVICE_ID_WIV but 200 on
    // DEVICE_ID_WOV_PLUS. Type 0 is the answer where a model has no entry, as for
    // kGenericDeviceID.
    struct Case {
        ZKR4DeviceID id;
        int select;
        int type;
    } cases[] = {
        {DEVICE_ID_WIV, 2, 200},         {DEVICE_ID_WIV, 1, 300},        {DEVICE_ID_WIV, 0, 100},
        {DEVICE_ID_TULQEXPRESS, 1, 300}, {DEVICE_ID_TULQEXPRESS, 2, 100}, {DEVICE_ID_PELM3G, 5, 400},
        {DEVICE_ID_PELM4UFC, 1, 101},    {DEVICE_ID_PELM3GQUAD, 3, 103}, {DEVICE_ID_PELM4, 4, 100},
        {DEVICE_ID_WOV_PLUS, 1, 200},    {DEVICE_ID_TULQXT, 2, 300},     {DEVICE_ID_TULQ4KUFC, 5, 400},
        {DEVICE_ID_TULQ4K, 4, 300},      {DEVICE_ID_TULQ4K, 2, 102},     {DEVICE_ID_TULQ4K, 0, 100},
        {DEVICE_ID_PLINQ, 1, 0},         {kGenericDeviceID, 0, 0},       {DEVICE_ID_FENWY3G, 1, 0},
        {DEVICE_ID_FENWY22, 1, 101},     {DEVICE_ID_FENWY22, 5, 400},    {DEVICE_ID_FENWY22, 0, 100},
        {DEVICE_ID_FENWY24, 1, 101},     {DEVICE_ID_FENWY24, 5, 400},    {DEVICE_ID_FENWY24, 0, 100},
    };
    // The message prints the device ID in hex and switches back to decimal, since the stream would
    // otherwise print the select in hex too.
    for (const Case& c : cases)
        EXPECT_EQ(CpSupport::GetInputVideoTypeForIndex(c.id, ZKR4InputVideoSelect(c.select)), c.type)
            << std::hex << c.id << std::dec << " select " << c.select;
}

TEST(CpSupportDevices, SelectsByInputType) {
    // The reverse lookup falls back to 0, which is also a real select. DEVICE_ID_TULQ4K gives 0
    // for type 200, which it lacks, and type 100 sits at that same select, so a caller cannot tell
    // "not found" from the first input.
    struct Case {
        ZKR4DeviceID id;
        int type;
        int select;
    } cases[] = {
        {DEVICE_ID_WIV, 200, 2},       {DEVICE_ID_WIV, 300, 1},       {DEVICE_ID_WIV, 100, 0},
        {DEVICE_ID_TULQEXPRESS, 300, 1}, {DEVICE_ID_PELM3G, 400, 5},  {DEVICE_ID_PELM4UFC, 101, 1},
        {DEVICE_ID_PELM3GQUAD, 100, 0}, {DEVICE_ID_PELM4, 103, 3},    {DEVICE_ID_WOV_PLUS, 200, 1},
        {DEVICE_ID_TULQXT, 300, 2},    {DEVICE_ID_TULQ4KUFC, 400, 5}, {DEVICE_ID_TULQ4K, 300, 4},
        {DEVICE_ID_TULQ4K, 102, 2},    {DEVICE_ID_TULQ4K, 200, 0},    {DEVICE_ID_PLINQ, 300, 0},
        {DEVICE_ID_FENWY22, 101, 1},   {DEVICE_ID_FENWY22, 400, 5},   {DEVICE_ID_FENWY24, 101, 1},
        {DEVICE_ID_FENWY24, 400, 5},   {DEVICE_ID_FENWY3G, 101, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpSupport::GetInputVideoSelectForType(c.id, ZKR4InputVideoType(c.type)), c.select)
            << std::hex << c.id << std::dec << " type " << c.type;
}

TEST(CpSupportDevices, SupportSizeTypeAndName) {
    // Size type and name are answered for unsupported models too. A name does not identify a
    // model: DEVICE_ID_PELM3G and DEVICE_ID_PELM3GQUAD are both "PELM 3G" and differ here in size
    // type, 2 against 4.
    struct Case {
        ZKR4DeviceID id;
        bool supported;
        int sizeType;
        const char* name;
    } cases[] = {
        {DEVICE_ID_WIV, true, 1, "PELM Wiv"},          {DEVICE_ID_TULQEXPRESS, true, 0, "TulqExpress"},
        {DEVICE_ID_PELM3G, true, 2, "PELM 3G"},        {DEVICE_ID_PELM3GQUAD, true, 4, "PELM 3G"},
        {DEVICE_ID_WOV_PLUS, true, 0, "PELM Wov+"},    {DEVICE_ID_TULQXT, true, 2, "TulqXT"},
        {DEVICE_ID_PLINQ, true, 6, "Plinq"},           {DEVICE_ID_TULQ4K, true, 4, "Tulq4K"},
        {DEVICE_ID_TULQ4KUFC, true, 2, "Tulq4K"},      {DEVICE_ID_PELM4, true, 4, "PELM 4"},
        {DEVICE_ID_PELM4UFC, true, 2, "PELM 4"},       {DEVICE_ID_FENWY22, false, 0, "Fenwy 22"},
        {DEVICE_ID_FENWY24, false, 3, "Fenwy 24"},     {DEVICE_ID_FENWY3G, false, 5, "Fenwy 3G"},
        {kGenericDeviceID, false, 5, "Vyx Device"},
    };
    // The six models whose HDMI audio takes a channel map (and whose analog
    // monitor has eight pairs).
    const ZKR4DeviceID channelMap[] = {DEVICE_ID_PELM3G, DEVICE_ID_PELM3GQUAD, DEVICE_ID_TULQ4K,
                                       DEVICE_ID_TULQ4KUFC, DEVICE_ID_PELM4, DEVICE_ID_PELM4UFC};
    for (const Case& c : cases) {
        // The expected value is membership in the list above, so the nine other models are checked
        // to be refused as well.
        EXPECT_EQ(CpSupport::IsChannelMapModel(c.id),
                  std::find(std::begin(channelMap), std::end(channelMap), c.id) != std::end(channelMap))
            << c.name;
        EXPECT_EQ(CpSupport::IsBoardSupported(c.id), c.supported) << c.name;
        EXPECT_EQ(CpSupport::GetFrameBufferSizeType(c.id), c.sizeType) << c.name;
        EXPECT_EQ(CpSupport::GetDeviceName(c.id), c.name);
    }
    // The switch is global and outlives this test, so it has to be turned off again: the table
    // above expects DEVICE_ID_FENWY22 to be unsupported. EXPECT rather than ASSERT lets the reset
    // run even when the check fails.
    sShowOEMDevices = true;
    EXPECT_TRUE(CpSupport::IsBoardSupported(DEVICE_ID_FENWY22));
    sShowOEMDevices = false;
}

TEST(CpSupportTags, SdiOutputTags) {
    // The 1000 and 1200 groups decode alike, since the tag's group tells the output apart, not the
    // select. Tags 1002 and 1003 share select 2 and differ only in range, 2 or 1. Unknown tags
    // give select 0 and leave the range alone.
    struct Case {
        int tag;
        int select;
        int range;  // -1: left alone
    } cases[] = {{1000, 0, -1}, {1001, 1, -1}, {1002, 2, 2}, {1003, 2, 1}, {1004, 3, -1}, {1005, 4, -1},
                 {1200, 0, -1}, {1201, 1, -1}, {1202, 2, 2}, {1203, 2, 1}, {1204, 3, -1}, {1205, 4, -1},
                 {1006, 0, -1}, {999, 0, -1},  {6002, 0, -1}};
    for (const Case& c : cases) {
        // 9 and 7 are values no row expects. A select still at 9 would show that it was never
        // assigned, and a range still at 7 proves that it was left untouched.
        ZKR4OutputVideoSelect select = ZKR4OutputVideoSelect(9);
        ZKR4RGBRangeMode range = ZKR4RGBRangeMode(7);
        CpSupport::TranslateTagToSdiOut(c.tag, select, range);
        EXPECT_EQ(select, c.select) << c.tag;
        EXPECT_EQ(range, c.range < 0 ? 7 : c.range) << c.tag;
    }
    // On the way back the range counts only for select 2, where 2 gives 1002 and 1 gives 1003. An
    // unknown select such as 7 falls back to the group's first tag. Channel 3 lands in the 1200
    // group like channel 2, so a tag does not always lead back to its channel.
    struct Back {
        int select, range;
        ZKR4Channel channel;
        int tag;
    } back[] = {{0, 0, ZKR4_CHANNEL1, 1000}, {1, 1, ZKR4_CHANNEL1, 1001}, {2, 2, ZKR4_CHANNEL1, 1002},
                {2, 1, ZKR4_CHANNEL1, 1003}, {3, 0, ZKR4_CHANNEL1, 1004}, {4, 0, ZKR4_CHANNEL1, 1005},
                {7, 0, ZKR4_CHANNEL1, 1000}, {2, 1, ZKR4_CHANNEL2, 1203}, {4, 0, ZKR4_CHANNEL2, 1205},
                {0, 0, ZKR4_CHANNEL3, 1200}};
    for (const Back& b : back) {
        int tag = 0;
        CpSupport::TranslateSdiOutToTag(ZKR4OutputVideoSelect(b.select), ZKR4RGBRangeMode(b.range), b.channel, tag);
        EXPECT_EQ(tag, b.tag) << b.select << "/" << b.range;
    }
}

TEST(CpSupportTags, SdiInputTags) {
    // Only select 1 carries a range: 6002 sets 2 and 6003 sets 1. A tag outside the known ones,
    // even an output tag like 1001, gives select 0 and keeps the caller's range.
    struct Case {
        int tag, select, range;
    } cases[] = {{6001, 0, -1}, {6002, 1, 2}, {6003, 1, 1}, {6004, 2, -1}, {6005, 0, -1}, {1001, 0, -1}};
    for (const Case& c : cases) {
        ZKR4SDIInputFormatSelect select = ZKR4SDIInputFormatSelect(9);
        ZKR4RGBRangeMode range = ZKR4RGBRangeMode(7);
        CpSupport::TranslateTagToSdiIn(c.tag, select, range);
        EXPECT_EQ(select, c.select) << c.tag;
        EXPECT_EQ(range, c.range < 0 ? 7 : c.range) << c.tag;
    }
    // Select 1 becomes 6003 only for range 1; range 0 goes to 6002 together with range 2. The
    // unknown select 5 falls back to 6001.
    const int back[][3] = {{0, 0, 6001}, {1, 2, 6002}, {1, 1, 6003}, {1, 0, 6002}, {2, 0, 6004}, {5, 0, 6001}};
    for (const auto& b : back) {
        int tag = 0;
        CpSupport::TranslateSdiInToTag(ZKR4SDIInputFormatSelect(b[0]), ZKR4RGBRangeMode(b[1]), tag);
        EXPECT_EQ(tag, b[2]) << b[0] << "/" << b[1];
    }
}

TEST(CpSupportDecisions, TimelapseStatus) {
    SupportFixture f;
    f.state.videoFormat = VF(10);  // 1080p25
    // Units 0 to 3 are frames, seconds, minutes and hours, and both durations are compared as
    // frames at 25 per second. 2 seconds make 50 frames and 1 minute makes 1500, giving status 1.
    // Equal lengths already give 3, so 1499 frames is the longest capture that fits a minute. One
    // hour is 90000 frames against 88500 for 59 minutes, which is 3 again.
    struct Case {
        bool enable;
        uint32_t capture, captureUnits, interval, intervalUnits;
        int status;
    } cases[] = {
        {false, 2, 1, 1, 2, 0},  // disabled
        {true, 2, 1, 1, 2, 1},   // 50 frames every 1500
        {true, 0, 1, 1, 2, 2},   // nothing captured
        {true, 60, 1, 1, 2, 3},  // 1500 frames each
        {true, 1500, 0, 1, 2, 3},
        {true, 1499, 0, 1, 2, 1},
        {true, 1, 3, 59, 2, 3},  // an hour against 59 minutes
    };
    for (const Case& c : cases) {
        f.state.timelapseEnable = c.enable;
        f.state.timelapseCaptureValue = c.capture;
        f.state.timelapseCaptureUnits = TimelapseUnits(c.captureUnits);
        f.state.timelapseIntervalValue = c.interval;
        f.state.timelapseIntervalUnits = TimelapseUnits(c.intervalUnits);
        EXPECT_EQ(f.support.GetTimelapseStatus(), c.status) << c.capture << " " << c.captureUnits;
    }
}

TEST(CpSupportDecisions, HdmiConvertedFormatOnVersion2Only) {
    SupportFixture f;
    f.UseDevice(DEVICE_ID_TULQ4K);  // HDMI version 2
    const int map[][2] = {{6, 11},  {7, 12},  {15, 13}, {16, 14}, {18, 23}, {19, 24}, {20, 25}, {27, 26},
                          {28, 10}, {29, 8},  {30, 9},  {80, 83}, {81, 84}, {82, 85}, {86, 89}, {87, 90},
                          {88, 91}, {94, 92}, {95, 93}, {98, 96}, {99, 97}, {10, 10}, {1, 1}};
    // Formats without a conversion, here 10 and 1, must come back unchanged.
    for (const auto& m : map)
        EXPECT_EQ(f.support.GetConvertedHdmiVideoFormat(VF(m[0])), m[1]) << m[0];
    // The same 28 that becomes 10 on the version 2 device stays 28 here, so the result hangs on
    // the HDMI version and not on the format alone.
    f.UseDevice(DEVICE_ID_PELM3G);  // HDMI version 1
    EXPECT_EQ(f.support.GetConvertedHdmiVideoFormat(VF(28)), 28);
}

TEST(CpSupportDecisions, IsoConvertNeedsEqualSDFormats) {
    SupportFixture f;
    struct Case {
        // All three conditions have to hold. 32 with 33 fails because the two differ, and 1 with 1
        // fails although they are equal, because that format is not SD.
        bool enable;
        int primary, secondary;
        bool on;
    } cases[] = {{true, 32, 32, true}, {true, 33, 33, true}, {false, 32, 32, false},
                 {true, 32, 33, false}, {true, 1, 1, false}};
    for (const Case& c : cases) {
        f.state.isoConvertEnable = c.enable;
        f.state.videoFormat = VF(c.primary);
        f.state.secondaryVideoFormat = VF(c.secondary);
        EXPECT_EQ(f.support.IsoConvertEnabled(), c.on) << c.primary << "/" << c.secondary;
    }
}

TEST(CpSupportDecisions, GenlockNeedsAnOpenCard) {
    SupportFixture f;
    f.UseDevice(DEVICE_ID_TULQ4K);
    f.state.videoFormat = VF(1);
    // Both formats are 1, so a mismatch cannot be the reason for the refusal; it comes from the
    // fixture having no open card.
    EXPECT_FALSE(f.support.IsGenlockInputOK(VF(1)));
}

TEST(CpSupportSetters, LinkedOutputSelects) {
    SupportFixture f;
    f.UseDevice(DEVICE_ID_PELM3G);
    // A reference to the fixture's own model, through which the setters' effect on both outputs is
    // read back.
    VirtualRegisterModel& m = f.model;
    // old1 and old2 are the selects before the call, set is the value given to one output, and the
    // want fields are what both must hold afterwards. The output that was not set may move too:
    // with 3 and 0 before, setting output 1 to 1 gives 1 and 1, whereas from 0 and 0 the same call
    // gives 1 and 0.
    struct Case {
        int old1, old2, set;
        bool first;  // SetSDI1OutFormatSelect, else SetSDI2OutFormatSelect
        int want1, want2;
    } cases[] = {
        {3, 0, 1, true, 1, 1},   // leaving video plus key takes output 2 along
        {0, 0, 2, true, 2, 2},   // dual stream: both outputs
        {0, 0, 1, true, 1, 0},   // single stream: output 2 stays
        {0, 4, 0, false, 0, 0},  // output 2 leaving stereo takes output 1 along
        {1, 0, 1, false, 1, 1},
    };
    for (const Case& c : cases) {
        // The starting selects go straight into the model, past the linking setters under test, so
        // one output's start value does not disturb the other's and a row does not depend on the
        // row before it.
        m.SetSDIOutputSelect(ZKR4_CHANNEL1, ZKR4OutputVideoSelect(c.old1));
        m.SetSDIOutputSelect(ZKR4_CHANNEL2, ZKR4OutputVideoSelect(c.old2));
        if (c.first)
            f.support.SetSDI1OutFormatSelect(ZKR4OutputVideoSelect(c.set));
        else
            f.support.SetSDI2OutFormatSelect(ZKR4OutputVideoSelect(c.set));
        EXPECT_EQ(m.GetSDIOutputSelect(ZKR4_CHANNEL1, true), c.want1) << c.old1 << c.old2 << c.set;
        EXPECT_EQ(m.GetSDIOutputSelect(ZKR4_CHANNEL2, true), c.want2) << c.old1 << c.old2 << c.set;
    }
}

TEST(CpSupportSetters, PlinqMirrorsHdmiAndSdi) {
    SupportFixture f;
    f.UseDevice(DEVICE_ID_PLINQ);
    // Starts HDMI at 0 so that the 1 set on SDI output 1 can be seen arriving there.
    f.model.SetHDMIOutputSelect(ZKR4OutputVideoSelect(0));
    f.support.SetSDI1OutFormatSelect(ZKR4OutputVideoSelect(1));
    EXPECT_EQ(f.model.GetHDMIOutputSelect(true), 1);
    // The other direction: SDI output 1 still holds the 1 from above, so reading 0 shows that the
    // HDMI choice was copied to it.
    f.support.SetHdmiOutFormatSelect(ZKR4OutputVideoSelect(0));
    EXPECT_EQ(f.model.GetSDIOutputSelect(ZKR4_CHANNEL1, true), 0);
    // HDMI is at 0 from the step before, so a mirrored output 2 would show up as 1.
    f.support.SetSDI2OutFormatSelect(ZKR4OutputVideoSelect(1));
    EXPECT_EQ(f.model.GetHDMIOutputSelect(true), 0);  // output 2 is not mirrored

    f.UseDevice(DEVICE_ID_PELM3G);
    // On this model the two are independent: HDMI goes to 1 and SDI output 1 has to stay at 0.
    f.support.SetHdmiOutFormatSelect(ZKR4OutputVideoSelect(1));
    EXPECT_EQ(f.model.GetSDIOutputSelect(ZKR4_CHANNEL1, true), 0);
}

}  // namespace
