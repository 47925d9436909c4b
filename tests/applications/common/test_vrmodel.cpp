// The settings model on the simulated driver and a private settings store.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "simtesthooks.h"
#include "zkr4devicefeatures.h"
#include "virtualregistermodel.h"
#include "vrmodeltestdevices.h"
#include "vyxtestenv.h"

// Each test opens a VirtualRegisterModel on a simulated device, or gives it a null card, and
// compares up to three views of a setting: the model's getter, the register as Probe reads it, and
// the row in the SQLite settings store. The model's setters write to both device and store, and a
// getter's bool argument says which of the two to ask, so the tests change one side behind the
// model's back and check which value comes out. The table from RegisterSettings feeds the tests of
// setting, of use without a card and of replay by InitDevice. The simulator's injected failures
// and access recording, like the store files, live outside the model, so the fixture resets them
// around each test. Where defaults matter, InitDefaults has to run after the shared store has been
// filled and before the getters are asked.
extern char** environ;

namespace {

using vrmtest::Probe;
using vrmtest::Sqlite;

// The fixture gives each test empty stores, so an expected default cannot be spoiled by a row that
// an earlier test left behind.
class VRModelTest : public ::testing::Test {
protected:
    // Devices are installed before a test body opens a model. The store files go as well, since
    // settings written by one test would otherwise be found by the next one through the fall-back
    // from unit to model to key.
    void SetUp() override {
        vrmtest::InstallDevices();
        // The last constructor argument selects the store: false is the user's own file, true the
        // one shared by all users. Both have to go, because the shared one supplies the defaults.
        VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", false).DeletePrefFile();
        VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", true).DeletePrefFile();
        vyxsim::ClearRegisterFailures();
    }
    // GoogleTest runs this even when an ASSERT has left the test early, so a register set to fail
    // or a recording still switched on does not reach the next test.
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        vyxsim::RecordRegisterAccesses(false);
    }
    // The value stored for the model's own device (no fall-back), or "-".
    static std::string StoredRow(const VirtualRegisterModel& m, const char* key) {
        // The query names the key, the device name and the serial number together, so a row of
        // another unit does not match. If a key had two rows for this unit, both would come back
        // on separate lines and the comparison in the test would fail.
        std::string out = Sqlite(vrmtest::UserStorePath(), "SELECT value FROM persistence WHERE name = '" +
                                                               std::string(key) + "' AND dev_name = '" +
                                                               m.GetDeviceName() + "' AND dev_num = '" +
                                                               m.GetSerialNumber() + "'");
        // The sqlite3 tool ends a row with a newline; dropping it lets callers compare with the
        // bare value.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        // A row holding an empty text also ends up as "-", so this helper cannot tell it from a
        // missing row.
        return out.empty() ? "-" : out;
    }
};

// One register setting: how to set and get it through the model, where the
// device keeps it and under which key the store keeps it.
struct RegisterSetting {
    const char* name;
    // Takes a plain int32_t so that one table can hold enums, bools and numbers; the macro casts
    // it to the setter's own type.
    std::function<void(VirtualRegisterModel&, int32_t)> set;
    // The bool is passed on to the model's getter: true asks for the device's value, false for the
    // stored one.
    std::function<int32_t(VirtualRegisterModel&, bool)> get;
    uint32_t reg;
    // Probe shifts a masked field down to bit 0, so value is compared unshifted. For mask
    // 0x40000000 a set bit reads as 1, and for mask 0x30 the register bits 0x20 read as 2.
    uint32_t mask;
    const char* key;
    int32_t value;  // a value other than the default
};

// Builds a row for a setting that fills its whole register, hence the mask of all ones. Name is
// pasted into the setter and getter names, so it has to match the model's methods exactly, and it
// also becomes the text shown when a check fails. The explicit Type cast is needed because C++
// does not turn an integer into an enum by itself.
#define VRM_ROW(Name, Type, Reg, Key, Value)                                                       \
    RegisterSetting {                                                                              \
        #Name, [](VirtualRegisterModel& m, int32_t v) { m.Set##Name(Type(v)); },                    \
            [](VirtualRegisterModel& m, bool d) { return int32_t(m.Get##Name(d)); }, Reg, 0xFFFFFFFF, \
            Key, Value                                                                             \
    }
// The same for setters and getters that take a channel first. The channel is joined to the name,
// as in "SDIOutputSelect/ZKR4_CHANNEL1", so that a failure tells which of several rows with the
// same Name it came from.
#define VRM_CHANNEL_ROW(Name, Type, Channel, Reg, Key, Value)                                          \
    RegisterSetting {                                                                                  \
        #Name "/" #Channel, [](VirtualRegisterModel& m, int32_t v) { m.Set##Name(Channel, Type(v)); },  \
            [](VirtualRegisterModel& m, bool d) { return int32_t(m.Get##Name(Channel, d)); }, Reg,       \
            0xFFFFFFFF, Key, Value                                                                     \
    }

// For a setting that shares its register with others. The checks then look at the masked bits
// alone, as rows for registers 127 and 131 would otherwise see each other's values.
#define VRM_FIELD_ROW(Name, Type, Reg, Mask, Key, Value)                                           \
    RegisterSetting {                                                                              \
        #Name, [](VirtualRegisterModel& m, int32_t v) { m.Set##Name(Type(v)); },                    \
            [](VirtualRegisterModel& m, bool d) { return int32_t(m.Get##Name(d)); }, Reg, Mask, Key, Value \
    }

std::vector<RegisterSetting> RegisterSettings() {
    // The order of rows matters where two share a register and a key: SDIOutputSelect for channels
    // 1 and 8 both use register 10022 and "SDI Output 1", so after setting the whole table the
    // value is 8, not 3. Channel numbers do not always match the names in the keys either:
    // SDIInputRGBRange on channel 4 goes to the "SDI Input2" setting. A new row needs a value that
    // differs from the default, or a setter that does nothing could pass.
    return {
        VRM_FIELD_ROW(ColorSpaceMatrixSelect, ZKR4ColorSpaceMatrixType, 142, 0x40000000, "Color Space Matrix", 1),
        VRM_FIELD_ROW(HDMIInputRange, ZKR4HDMIRange, 127, 0x10000000, "HDMI Input range", 1),
        VRM_FIELD_ROW(HDMIInColorSpace, ZKR4HDMIColorSpace, 127, 0x30, "HDMI Input Color Space", 2),
        VRM_FIELD_ROW(HDMIOutputRange, ZKR4HDMIRange, 125, 0x10000000, "HDMI Output range", 1),
        VRM_FIELD_ROW(UpConvertMode, ZKR4UpConvertMode, 131, 0x700, "Up Convert Mode", 2),
        VRM_FIELD_ROW(DownConvertMode, ZKR4DownConvertMode, 131, 0x30, "Down Convert Mode", 2),
        VRM_FIELD_ROW(IsoConvertMode, ZKR4IsoConvertMode, 131, 0x700000, "Iso Convert Mode", 3),
        VRM_FIELD_ROW(PassLine21, bool, 131, 0x30000, "Pass Line 21", 1),
        VRM_ROW(DefaultVideoFormat, ZKR4VideoFormat, 10273, "Video Format", 11),
        VRM_ROW(VANCMode, bool, 10121, "VANC Mode", 1),
        VRM_ROW(DisplayReferenceSelect, ReferenceSelect, 10120, "Display Reference Select", 3),
        VRM_ROW(CaptureReferenceSelect, ReferenceSelect, 10128, "Capture Reference Select", 1),
        VRM_ROW(TestPatternFormat, TestPatternFormat, 10269, "TestPattern Format", 2),
        VRM_ROW(TestPatternChoice, int32_t, 10268, "TestPattern Choice", 9),
        VRM_ROW(OutputTimecodeOffset, uint32_t, 10181, "Output Timecode Offset", 12),
        VRM_ROW(OutputTimecodeType, uint32_t, 10182, "Output Timecode Type", 1),
        VRM_ROW(RP188Source, RP188SourceSelect, 10165, "RP188 Input Source", 2),
        VRM_ROW(TimecodeBurnInMode, ZKR4TimecodeBurnInModeType, 10162, "Timecode BurnIn Mode", 2),
        VRM_ROW(UseQTTimecode, bool, 10163, "Use QT Timecode", 0),
        VRM_ROW(UseProgressive, bool, 10367, "Use Progressive", 0),
        VRM_ROW(EveryFrameServices, ZKR4EveryFrameTaskMode, 10270, "Everyframe Task Mode", 2),
        VRM_ROW(VideoInputSelect, ZKR4InputVideoSelect, 10020, "Video Input", 1),
        VRM_CHANNEL_ROW(SDIOutputSelect, ZKR4OutputVideoSelect, ZKR4_CHANNEL1, 10022, "SDI Output 1", 3),
        VRM_CHANNEL_ROW(SDIOutputSelect, ZKR4OutputVideoSelect, ZKR4_CHANNEL2, 10023, "SDI Output 2", 4),
        VRM_CHANNEL_ROW(SDIOutputSelect, ZKR4OutputVideoSelect, ZKR4_CHANNEL3, 10264, "SDI Output 3", 5),
        VRM_CHANNEL_ROW(SDIOutputSelect, ZKR4OutputVideoSelect, ZKR4_CHANNEL4, 10265, "SDI Output 4", 6),
        VRM_CHANNEL_ROW(SDIOutputSelect, ZKR4OutputVideoSelect, ZKR4_CHANNEL5, 10274, "SDI Output 5", 7),
        VRM_CHANNEL_ROW(SDIOutputSelect, ZKR4OutputVideoSelect, ZKR4_CHANNEL8, 10022, "SDI Output 1", 8),
        VRM_ROW(HDMIOutputSelect, ZKR4OutputVideoSelect, 10266, "HDMI Output Select", 2),
        VRM_ROW(AnalogOutputSelect, ZKR4OutputVideoSelect, 10024, "Analog Output", 3),
        VRM_CHANNEL_ROW(SDIOutTransportType, ZKR4SDITransportType, ZKR4_CHANNEL3, 10122, "SDIOut 1 Transport Type", 1),
        VRM_CHANNEL_ROW(SDIInputFormatSelect, ZKR4SDIInputFormatSelect, ZKR4_CHANNEL1, 10132,
                        "SDI Input1 Format Select", 1),
        VRM_CHANNEL_ROW(SDIInputFormatSelect, ZKR4SDIInputFormatSelect, ZKR4_CHANNEL2, 10133,
                        "SDI Input2 Format Select", 2),
        VRM_CHANNEL_ROW(SDIInputStereo3DMode, ZKR4Stereo3DMode, ZKR4_CHANNEL1, 10136, "SDI Input1 Stereo3D Mode", 2),
        VRM_CHANNEL_ROW(SDIInputStereo3DMode, ZKR4Stereo3DMode, ZKR4_CHANNEL2, 10137, "SDI Input2 Stereo3D Mode", 3),
        VRM_CHANNEL_ROW(SDIInputColorSpaceMode, ZKR4ColorSpaceMode, ZKR4_CHANNEL1, 10149, "SDI Input1 ColorSpace Mode",
                        2),
        VRM_CHANNEL_ROW(SDIInputColorSpaceMode, ZKR4ColorSpaceMode, ZKR4_CHANNEL2, 10150, "SDI Input2 ColorSpace Mode",
                        3),
        VRM_CHANNEL_ROW(SDIInputRGBRange, ZKR4RGBRangeMode, ZKR4_CHANNEL1, 10134, "SDI Input1 RGB Range", 1),
        VRM_CHANNEL_ROW(SDIInputRGBRange, ZKR4RGBRangeMode, ZKR4_CHANNEL4, 10135, "SDI Input2 RGB Range", 3),
        VRM_CHANNEL_ROW(SDIOutputStereo3DMode, ZKR4Stereo3DMode, ZKR4_CHANNEL1, 10152, "SDI Output1 Stereo3D Mode", 2),
        VRM_CHANNEL_ROW(SDIOutputStereo3DMode, ZKR4Stereo3DMode, ZKR4_CHANNEL2, 10153, "SDI Output2 Stereo3D Mode", 3),
        VRM_CHANNEL_ROW(SDIOutputColorSpaceMode, ZKR4ColorSpaceMode, ZKR4_CHANNEL1, 10171,
                        "SDI Output1 ColorSpace Mode", 2),
        VRM_CHANNEL_ROW(SDIOutputColorSpaceMode, ZKR4ColorSpaceMode, ZKR4_CHANNEL2, 10172,
                        "SDI Output2 ColorSpace Mode", 3),
        VRM_CHANNEL_ROW(SDIOutputRGBRange, ZKR4RGBRangeMode, ZKR4_CHANNEL1, 10131, "SDI Output1 RGB Range", 1),
        VRM_CHANNEL_ROW(SDIOutputRGBRange, ZKR4RGBRangeMode, ZKR4_CHANNEL2, 10151, "SDI Output2 RGB Range", 3),
        VRM_CHANNEL_ROW(FrameBufferRGBRangeMode, ZKR4RGBRangeMode, ZKR4_CHANNEL1, 10138, "FrameBuffer1 RGB Range", 2),
        VRM_CHANNEL_ROW(FrameBufferRGBRangeMode, ZKR4RGBRangeMode, ZKR4_CHANNEL2, 10154, "FrameBuffer2 RGB Range", 3),
        VRM_CHANNEL_ROW(FrameBufferStereo3DMode, ZKR4Stereo3DMode, ZKR4_CHANNEL1, 10139, "FrameBuffer1 Stereo3D Mode",
                        2),
        VRM_CHANNEL_ROW(FrameBufferStereo3DMode, ZKR4Stereo3DMode, ZKR4_CHANNEL2, 10155, "FrameBuffer2 Stereo3D Mode",
                        3),
        VRM_ROW(AudioGainDisable, bool, 10156, "Audio Gain Disable", 0),
        VRM_ROW(DBLAudioEnable, bool, 10157, "DBL Audio Enable", 1),
        VRM_ROW(AudioMapSelect, ZKR4AudioMapSelect, 10159, "Audio Map Select", 5),
        VRM_ROW(AudioInputDelay, int32_t, 10160, "Audio Input Delay", -40),
        VRM_ROW(AudioOutputDelay, int32_t, 10173, "Audio Output Delay", 120),
        VRM_ROW(ActiveVideoOutFilter, uint32_t, 10158, "Active Video Out Filter", 3),
        VRM_ROW(IsoConvertEnable, bool, 10124, "Iso Convert Enable", 1),
        VRM_ROW(AnalogOutputType, ZKR4AnalogType, 10025, "Analog Output Type", 3),
        VRM_ROW(AnalogInputType, ZKR4AnalogType, 10143, "Analog Input Type", 2),
        VRM_ROW(AnalogOutBlackLevel, ZKR4AnalogBlackLevel, 10026, "Analog Out Black Level", 1),
        VRM_ROW(AnalogInBlackLevel, ZKR4AnalogBlackLevel, 10142, "Analog In Black Level", 1),
        VRM_ROW(GammaMode, ZKR4GammaType, 10043, "Gamma Mode", 2),
        VRM_ROW(VideoOutPauseMode, ZKR4PauseModeType, 10040, "VideoOut Pause Mode", 1),
        VRM_ROW(PulldownPatternMode, ZKR4PulldownPatternType, 10041, "Pulldown Pattern", 2),
        VRM_ROW(ReversePulldownOffset, uint32_t, 10148, "Reverse Pulldown Offset", 3),
        VRM_ROW(ColorSpaceMode, ZKR4ColorSpaceType, 10042, "Color Space Mode", 2),
        VRM_ROW(RGB10Range, ZKR4RGB10Range, 10045, "RGB10 Range", 0),
        VRM_ROW(RGBRangeConverterLUTType, ZKR4LutType, 10267, "RGB Range Converter LUT", 4),
        VRM_ROW(DSKMode, ZKR4DSKMode, 10123, "DSK Mode", 2),
        VRM_ROW(DSKForegroundMode, ZKR4DSKForegroundMode, 10126, "DSK Foreground Mode", 1),
        VRM_ROW(DSKForegroundFade, int32_t, 10127, "DSK Foreground Fade", -7),
        VRM_ROW(DSKAudioMode, ZKR4DSKAudioMode, 10125, "DSK Audio Mode", 0),
        VRM_ROW(MatteColor, uint32_t, 13, "Matte Color", 0x3FF00FF),
        VRM_ROW(DSKGraphicFileIndex, uint32_t, 10161, "DSK Graphic File Index", 4),
        VRM_ROW(HDMIOutColorSpaceModeCtrl, HDMIOutColorSpaceMode, 10144, "HDMI Output Color Space Mode Ctrl", 2),
        VRM_ROW(HDMIOutProtocol, HDMIOutProtocolMode, 10145, "HDMI Output Protocol", 1),
        VRM_ROW(HDMIOutStereoSelect, HDMIOutStereoSelect, 10146, "HDMI Out Stereo Select", 3),
        VRM_ROW(TimelapseEnable, bool, 10174, "Timelapse Enable", 1),
        VRM_ROW(TimelapseCaptureValue, uint32_t, 10175, "Timelapse Capture Value", 5),
        VRM_ROW(TimelapseCaptureUnits, TimelapseUnits, 10176, "Timelapse Capture Units", 2),
        VRM_ROW(TimelapseIntervalValue, uint32_t, 10177, "Timelapse Interval Value", 30),
        VRM_ROW(TimelapseIntervalUnits, TimelapseUnits, 10178, "Timelapse Interval Units", 2),
        VRM_ROW(PanMode, ZKR4PanMode, 10129, "PanMode", 2),
        VRM_ROW(PanModeOffsetH, uint32_t, 10140, "PanMode Offset H", 100),
        VRM_ROW(PanModeOffsetV, uint32_t, 10141, "PanMode Offset V", 200),
    };
}

// Every register setting: set through the model, read back from the device
// and from the store, seen in the device's register and in the store's row.
TEST_F(VRModelTest, RegisterSettingsReachDeviceAndStore) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    // Without an open board the getters would answer from the store, and the comparison with the
    // device's registers would mean nothing.
    ASSERT_TRUE(model->BoardOpened());
    model->InitDefaults();
    // Probe reaches the registers by board number and not through the model's getters, which makes
    // it an independent witness of what was written.
    Probe probe(model->GetBoardNumber());
    for (const RegisterSetting& s : RegisterSettings()) {
        SCOPED_TRACE(s.name);
        // A row is set and checked before the next one is touched, since a later row may overwrite
        // the same register and key, as channel 8 does with channel 1.
        s.set(*model, s.value);
        EXPECT_TRUE(model->LastSetSucceeded());
        EXPECT_EQ(s.get(*model, true), s.value);
        EXPECT_EQ(s.get(*model, false), s.value);
        // The cast brings negative settings back: an audio input delay of -40 sits in the register
        // as 0xFFFFFFD8 and turns into -40 again as int32_t.
        EXPECT_EQ(int32_t(probe.Read(s.reg, s.mask)), s.value);
        // The fall-back -12345 is not a value in the table, so a key that was never stored cannot
        // pass by chance.
        EXPECT_EQ(model->GetRegistryIntValue(s.key, -12345), s.value);
    }
    // The store's rows as the sqlite3 tool reads them: one per key, for this unit.
    EXPECT_EQ(StoredRow(*model, "PanMode Offset V"), "200");
    // A negative number is stored as signed decimal text, not as its unsigned 32-bit pattern.
    EXPECT_EQ(StoredRow(*model, "Audio Input Delay"), "-40");
    EXPECT_EQ(StoredRow(*model, "Matte Color"), std::to_string(0x3FF00FF));
    // Channels 1 and 8 both stored under this key during the loop, so a count of 1 shows that the
    // second write replaced the row and did not add another.
    EXPECT_EQ(Sqlite(vrmtest::UserStorePath(), "SELECT count(*) FROM persistence WHERE name = 'SDI Output 1'"), "1\n");
    EXPECT_EQ(Sqlite(vrmtest::UserStorePath(), "SELECT DISTINCT dev_name FROM persistence"),
              model->GetDeviceName() + "\n");

    // The device value wins over the store when asked, and only then.
    probe.Write(10121, 0);
    // The loop left VANC Mode at 1 on both sides and the probe cleared the register alone, so the
    // two getter calls must now disagree.
    EXPECT_FALSE(model->GetVANCMode(true));
    EXPECT_TRUE(model->GetVANCMode(false));
}

// Settings that occupy part of a register must be written by changing just their own bits. The
// registers are filled with ones around the field, so a neighbour cleared by mistake shows up in
// the comparison of the whole register.
TEST_F(VRModelTest, RegisterFieldsLeaveTheOtherBits) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    Probe probe(model->GetBoardNumber());
    // 0xFFFFFFEF is all ones except bit 4, the bit of this setting. Setting it true must give
    // 0xFFFFFFFF and setting it false must give 0xFFFFFFEF back.
    probe.Write(95, 0xFFFFFFEF);
    model->SetLTCOnRefInSelect(true);
    EXPECT_EQ(probe.Read(95), 0xFFFFFFFFu);
    model->SetLTCOnRefInSelect(false);
    EXPECT_EQ(probe.Read(95), 0xFFFFFFEFu);
    EXPECT_FALSE(model->GetLTCOnRefInSelect(true));
    // Now bit 4 is the lone bit set on the device, while the store still holds false from the last
    // setter call, so the device and the store give opposite answers.
    probe.Write(95, 0x10);
    EXPECT_TRUE(model->GetLTCOnRefInSelect(true));
    EXPECT_FALSE(model->GetLTCOnRefInSelect(false));

    // Bits 2 and 3 are clear and the rest set. The channel pair 7/8 sets both bits, which makes
    // the register all ones.
    probe.Write(127, 0xFFFFFFF3);
    model->SetHDMIInAudioChannels(ZKR4_AudioChannel7_8);
    EXPECT_EQ(probe.Read(127), 0xFFFFFFFFu);
    EXPECT_EQ(model->GetHDMIInAudioChannels(true), ZKR4_AudioChannel7_8);
}

// With no card a getter asked for the device's value has nothing to read and must return the
// stored one; a setter counts as successful when the store took the value.
TEST_F(VRModelTest, WithoutCardSettersStoreAndGettersReadTheStore) {
    VirtualRegisterModel model;
    // The null card still comes with a device ID and type, so the model knows which device it
    // stands for although no board is open.
    model.SetCard(nullptr, DEVICE_ID_PELM4, 0, DEVICETYPE_ZKR4);
    EXPECT_FALSE(model.BoardOpened());
    EXPECT_EQ(model.GetSerialNumber(), "00000000");
    EXPECT_EQ(model.GetApplicationID(), VirtualRegisterModel::kDeviceSettingsApplicationID);
    EXPECT_EQ(model.GetColorCorrection(), nullptr);
    // -1 marks the missing card and differs from 0, which an open device reports before its
    // initialisation, and from 1 afterwards.
    EXPECT_EQ(model.GetDeviceInitialized(), -1);
    model.InitDefaults();
    model.SetHDMIInputRange(ZKR4HDMIRange(1));
    EXPECT_EQ(model.GetHDMIInputRange(true), 1);
    // The output range takes its default from the input range's entry, not from its current value:
    // the input range has just been set to 1, yet the output range must stay at 0.
    EXPECT_EQ(model.GetHDMIOutputRange(true), 0) << "the input range's default";
    for (const RegisterSetting& s : RegisterSettings()) {
        SCOPED_TRACE(s.name);
        s.set(model, s.value);
        EXPECT_TRUE(model.LastSetSucceeded());
        // The argument true asks for the device, so this passes only through the fall-back to the
        // store.
        EXPECT_EQ(s.get(model, true), s.value);
    }
    model.SetDefaultDevice(true);
    EXPECT_TRUE(model.GetDefaultDevice(true));
    // The transport type is one setting whatever the channel.
    model.SetSDIOutTransportType(ZKR4_CHANNEL2, ZKR4SDITransportType(2));
    EXPECT_EQ(model.GetSDIOutTransportType(ZKR4_CHANNEL1, true), 2);
}

// Built-in defaults with an empty shared store; the shared store overrides them.
TEST_F(VRModelTest, DefaultsComeFromTheSharedStore) {
    // The first half reads the built-in defaults with both stores absent, the second half fills
    // the shared store and loads the defaults again. A model without a card is enough, because its
    // getters then answer from the stores and the defaults.
    VirtualRegisterModel model;
    model.SetCard(nullptr, DEVICE_ID_PELM4, 0, DEVICETYPE_ZKR4);
    model.InitDefaults();
    EXPECT_FALSE(model.GetSharedFlag());
    EXPECT_EQ(model.GetDefault(VirtualRegisterModel::kDefSDIOutput5), 0);
    EXPECT_EQ(model.GetDefault(VirtualRegisterModel::kDefIsDefaultDevice), 0);
    EXPECT_EQ(model.GetDefault(VirtualRegisterModel::kDefEveryFrameTaskMode), 1);
    EXPECT_EQ(model.GetActiveVideoOutFilter(true), 7u);
    EXPECT_EQ(model.GetRGBRangeConverterLUTType(false), 2);
    EXPECT_EQ(model.GetSDIOutputColorSpaceMode(ZKR4_CHANNEL2, true), 1);
    EXPECT_EQ(model.GetSDIOutTransportType(ZKR4_CHANNEL1, true), 3);
    EXPECT_EQ(model.GetMatteColor(true), 0x20080200u);
    EXPECT_EQ(model.GetPanModeOffsetV(true), 238u);
    EXPECT_EQ(model.GetWipePosition(true), 32768);
    EXPECT_EQ(model.GetAppPingLevel(false), 3);
    EXPECT_EQ(model.GetGammaModeUI(true), 1);
    EXPECT_EQ(model.GetUserLUTGainBlue(false), 1.0);
    EXPECT_EQ(model.GetDefaultVideoFormat(false), 2);
    EXPECT_EQ(model.GetLatency(), 255);
    EXPECT_EQ(model.GetLUTType(), 0);
    // This check has to come before the shared values are written below, as those writes create
    // the file.
    EXPECT_FALSE(VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", true).FileExists())
        << "reading the defaults makes no shared store";

    // The rows are stored for a device called "any", which is not the model's own device. They are
    // found because the lookup falls back to the key alone.
    VyxPersistence shared(VirtualRegisterModel::kDeviceSettingsApplicationID, "any", "any", true);
    const int32_t filter = 5, debug = 6;
    const double gain = 2.7;
    ASSERT_TRUE(shared.SetValue("Active Video Out Filter", &filter, VyxPersistence_Int));
    ASSERT_TRUE(shared.SetValue("App Debug Level", &debug, VyxPersistence_Int));
    ASSERT_TRUE(shared.SetValue("User LUT Gain Red", &gain, VyxPersistence_Double));
    // The shared values take effect through this second InitDefaults. The active video out filter,
    // for one, goes from the built-in 7 to the shared 5.
    model.InitDefaults();
    EXPECT_EQ(model.GetActiveVideoOutFilter(false), 5u);
    EXPECT_EQ(model.GetAppPingLevel(false), 6) << "the ping level borrows the debug level's default";
    // The shared store got a value for the red gain, yet green follows it: the default comes from
    // red's key, and 2.7 is cut to 2.
    EXPECT_EQ(model.GetUserLUTGainGreen(false), 2.0) << "the gain default is truncated";
    // After the defaults a setter stores again.
    model.SetActiveVideoOutFilter(1);
    // The user's own value 1 goes before the shared default 5.
    EXPECT_EQ(model.GetActiveVideoOutFilter(false), 1u);
}

// Another user's sqlite3 holds the all-users store locked through the
// start: the defaults are the built-in ones, read in a bounded time while
// the lock is still held, and one line names the store.
TEST_F(VRModelTest, LockedSharedStoreGivesBuiltInDefaults) {
    VyxPersistence shared(VirtualRegisterModel::kDeviceSettingsApplicationID, "any", "any", true);
    // The stored 5 differs from the built-in 7, so the value read at the end tells whether the
    // shared store was read after all.
    const int32_t filter = 5;
    ASSERT_TRUE(shared.SetValue("Active Video Out Filter", &filter, VyxPersistence_Int));
    // The sqlite3 process reads its commands from this pipe and keeps its transaction open as long
    // as the pipe stays open. Closing the pipe ends the process, and with it the lock.
    FILE* holder = popen(("sqlite3 -batch '" + shared.FilePath() + "' >/dev/null 2>&1").c_str(), "w");
    ASSERT_NE(holder, nullptr);
    // Waits for the probes below, whose reads would make it fail at once.
    fputs(".timeout 60000\nBEGIN EXCLUSIVE;\n", holder);
    // Writes to a pipe are buffered by stdio; without the flush sqlite3 would not see the BEGIN
    // and the wait below would run out.
    fflush(holder);
    // Reads the store through a further sqlite3 run and looks for "locked" in its output, which
    // tests the lock from outside the process that holds it.
    auto locked = [&] { return Sqlite(shared.FilePath(), "SELECT count(*) FROM persistence").find("locked") != std::string::npos; };
    bool held = false;
    // The other process needs time to start and take the lock, so this asks up to 3000 times with
    // 10 ms between, at least 30 seconds in all, and stops at the first answer that says locked.
    for (int i = 0; i < 3000 && !(held = locked()); ++i) usleep(10000);
    ASSERT_TRUE(held);

    VirtualRegisterModel model;
    model.SetCard(nullptr, DEVICE_ID_PELM4, 0, DEVICETYPE_ZKR4);
    // Capturing starts before InitDefaults, because the line naming the store is written to stderr
    // while the defaults are being read.
    testing::internal::CaptureStderr();
    // The second callback gives the lock up by closing the holder, so an InitDefaults that is
    // stuck on the lock can still come back and the test can end. It sets holder to null so that
    // the code below knows the pipe has gone.
    const bool ended = vyxtest::ReturnsWithin([&] { model.InitDefaults(); }, 60, [&] {
        pclose(holder);
        holder = nullptr;
    });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended) << "the start waited for the lock";
    EXPECT_EQ(model.GetActiveVideoOutFilter(false), 7u) << "the built-in default";
    EXPECT_NE(told.find(shared.FilePath()), std::string::npos) << told;
    // A holder that is still set means the callback did not run and the lock outlived the start.
    // The check for null also keeps pclose from being called twice on one stream, which is
    // undefined.
    if (holder) {
        EXPECT_TRUE(locked()) << "the lock is still held";
        pclose(holder);
    }
}

// A value stored for one unit serves other units of the model, then any device.
TEST_F(VRModelTest, StoreFallsBackFromDeviceToModelToKey) {
    auto first = vrmtest::OpenModel(DEVICE_ID_PELM4);
    // The extra argument true opens another unit of the same model; the assertions below make sure
    // that the names agree and the serial numbers differ.
    auto second = vrmtest::OpenModel(DEVICE_ID_PELM4, true);
    auto other = vrmtest::OpenModel(DEVICE_ID_TULQ4K);
    ASSERT_TRUE(first->BoardOpened() && second->BoardOpened() && other->BoardOpened());
    // These are the preconditions of the fall-back steps: the first two models must share a name
    // but not a number, and the third must have another name.
    ASSERT_EQ(first->GetDeviceName(), second->GetDeviceName());
    ASSERT_NE(first->GetSerialNumber(), second->GetSerialNumber());
    ASSERT_NE(first->GetDeviceName(), other->GetDeviceName());

    // Nothing is stored under the key yet, so the caller's fall-back 7 comes back.
    EXPECT_EQ(first->GetRegistryIntValue("Shared Key", 7), 7);
    first->SetRegistryIntValue("Shared Key", 11);
    EXPECT_EQ(second->GetRegistryIntValue("Shared Key", 7), 11) << "same model, other unit";
    EXPECT_EQ(other->GetRegistryIntValue("Shared Key", 7), 11) << "key alone";
    // Once each unit has a row of its own, the exact match goes first and the fall-back is no
    // longer used: the three models read 11, 12 and 13 from the same key.
    second->SetRegistryIntValue("Shared Key", 12);
    other->SetRegistryIntValue("Shared Key", 13);
    EXPECT_EQ(first->GetRegistryIntValue("Shared Key", 7), 11);
    EXPECT_EQ(second->GetRegistryIntValue("Shared Key", 7), 12);
    EXPECT_EQ(other->GetRegistryIntValue("Shared Key", 7), 13);

    // Four bytes hold three characters and the terminator, so the fall-back "abcdef" has to be cut
    // to "abc" and still be terminated.
    char text[4];
    first->GetRegistryStringValue("Never Stored", text, sizeof text, "abcdef");
    EXPECT_STREQ(text, "abc");
    first->SetRegistryStringValue("Name", "a longer text");
    char longer[64];
    // The text was stored by the first model and is read by one with another device name, so
    // strings use the same fall-back to the key as integers do.
    other->GetRegistryStringValue("Name", longer, sizeof longer, "");
    EXPECT_STREQ(longer, "a longer text");
    unsigned char block[8] = {};
    // The result false says that no block was stored, but the fall-back bytes are copied into the
    // buffer all the same. A caller cannot take an altered buffer as a sign of success.
    EXPECT_FALSE(first->GetRegistryDataBuffer("No Block", block, sizeof block, "xy"));
    EXPECT_EQ(std::memcmp(block, "xy", 2), 0);
}

// A setter writes to two places, and LastSetFailures has to tell which of them failed. Both
// directions are tested: the device refuses while the store accepts, then the store refuses while
// the device accepts.
TEST_F(VRModelTest, FailuresOfSettersAreReported) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    vyxsim::FailRegister(10121);
    model->SetVANCMode(true);
    // Comparing for equality, not testing a bit, also shows that no failure of the store was
    // reported along with the device's.
    EXPECT_EQ(model->LastSetFailures(), uint32_t(VirtualRegisterModel::kSetFailedOnDevice));
    EXPECT_TRUE(model->GetVANCMode(false)) << "stored all the same";
    vyxsim::ClearRegisterFailures();
    // The result belongs to the latest setter call: a successful one wipes out the failure
    // reported before.
    model->SetVANCMode(true);
    EXPECT_TRUE(model->LastSetSucceeded());

    // A store that is not a database refuses every write.
    FILE* f = std::fopen(vrmtest::UserStorePath().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a database", f);
    std::fclose(f);
    model->SetPanMode(ZKR4PanMode(1));
    EXPECT_EQ(model->LastSetFailures(), uint32_t(VirtualRegisterModel::kSetFailedInStore));
    Probe probe(model->GetBoardNumber());
    EXPECT_EQ(probe.Read(10129), 1u) << "the device got the value";
    // Writing straight to the store by key records its result in the same way as the named
    // setters.
    model->SetRegistryIntValue("Key", 1);
    EXPECT_FALSE(model->LastSetSucceeded());
}

TEST_F(VRModelTest, DeviceStateAndStatus) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    Probe probe(model->GetBoardNumber());
    EXPECT_EQ(model->GetDeviceInitialized(), 0);
    model->SetDeviceInitialized(ZKR4DeviceInitialized(1));
    EXPECT_EQ(probe.Read(10378), 1u);
    EXPECT_EQ(model->GetDeviceInitialized(), 1);
    // An out-of-range state is not passed on: 5 arrives in the register as 0, and the device
    // counts as not initialised.
    model->SetDeviceInitialized(ZKR4DeviceInitialized(5));
    EXPECT_EQ(probe.Read(10378), 0u);

    EXPECT_FALSE(model->GetPowerCycleCountChanged()) << "count 0 as at construction";
    probe.Write(10366, 3);
    // Asking also remembers the new count, so the same change is reported once. The two calls in a
    // row give true and then false, and exchanging or repeating them would change the result.
    EXPECT_TRUE(model->GetPowerCycleCountChanged());
    EXPECT_FALSE(model->GetPowerCycleCountChanged());
    EXPECT_EQ(model->GetPowerCycleCount(), 3u);

    probe.Write(10168, 1);
    EXPECT_TRUE(model->IsOnline());
    probe.Write(10170, 9);
    EXPECT_EQ(model->GetDesktopFrameBufferStatus(), 9u);
    uint32_t value = 0;
    // The arguments after the value are mask, shift and fall-back: the register holds 9, 9 & 0xC
    // is 8, and 8 shifted right by 2 gives 2. The fall-back 77 is not used, as the read succeeds.
    model->ReadRegister(10170, &value, 0xC, 2, 77);
    EXPECT_EQ(value, 2u);
    VirtualRegisterModel none;
    // Without a card the caller's fall-back is delivered instead of leaving the earlier 2 in the
    // variable.
    none.ReadRegister(10170, &value, 77);
    EXPECT_EQ(value, 77u);
    // With no device to ask, the status is 255 and not 0, so it differs from a register that reads
    // zero.
    EXPECT_EQ(none.GetDesktopFrameBufferStatus(), 255u);
    EXPECT_FALSE(none.IsOnline());
}

// The kind of breakout hardware follows from the device ID and one register bit together. The bit
// alone does not decide: DEVICE_ID_FENWY22 reports none even with the bit set, while DEVICE_ID_WIV
// and DEVICE_ID_PELM4 report a cable when it is clear.
TEST_F(VRModelTest, BreakoutHardwareByModel) {
    struct Case {
        uint32_t id;
        bool box;
        uint32_t expected;
    } cases[] = {
        {DEVICE_ID_WIV, true, kBreakoutPWivBox},    {DEVICE_ID_WIV, false, kBreakoutXLRCable},
        {DEVICE_ID_WOV_PLUS, true, kBreakoutPWBox}, {DEVICE_ID_PELM4, true, kBreakoutP3GBox},
        {DEVICE_ID_PELM4, false, kBreakoutBNCCable}, {DEVICE_ID_FENWY22, true, kBreakoutNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto model = vrmtest::OpenModel(c.id);
        ASSERT_TRUE(model->BoardOpened());
        Probe probe(model->GetBoardNumber());
        // Bit 27 of register 24 tells the model that a box is connected. The write has no mask and
        // so replaces the rest of the register too.
        probe.Write(24, c.box ? 0x8000000 : 0);
        EXPECT_EQ(model->GetBreakoutHardware(), c.expected);
    }
}

TEST_F(VRModelTest, DebugLevelsAreLimitedAndSentToTheDriver) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    Probe probe(model->GetBoardNumber());
    // The limit is applied before the value goes out, so both the driver's register and the store
    // receive 7 and not 200.
    model->SetAppDebugLevel(200);
    EXPECT_EQ(probe.Read(10300), 7u);
    EXPECT_EQ(model->GetRegistryIntValue("App Debug Level", 0), 7);
    // 42 passes unchanged, so the limit of 7 on the debug level does not hold for this ping level.
    model->SetKernelPingLevel(42);
    EXPECT_EQ(probe.Read(10303), 42u);
    EXPECT_EQ(model->GetKernelPingLevel(true), 42);

    VirtualRegisterModel none;
    none.InitDefaults();
    // The raw setter goes round the limit and leaves 12 in the store. The getter therefore has to
    // limit as well, or values stored in this way would come out too high.
    none.SetRegistryIntValue("App Debug Level", 12);
    EXPECT_EQ(none.GetAppDebugLevel(true), 7);

    model->SetExcludeString("noisy");
    model->SetIncludeString("abc");
    char include[128] = {}, exclude[128] = {};
    model->GetIncludeString(include, sizeof include, true);
    model->GetExcludeString(exclude, sizeof exclude, true);
    EXPECT_STREQ(include, "abc");
    EXPECT_STREQ(exclude, "noisy");
    // Room for two characters and the terminator: "abc" must come back as "ab".
    char small[3];
    model->GetIncludeString(small, sizeof small, false);
    EXPECT_STREQ(small, "ab");
}

TEST_F(VRModelTest, TestPatternRenderFormat) {
    VirtualRegisterModel none;
    // With no card the answer is the 8-bit YCbCr format, whatever pattern might be stored.
    EXPECT_EQ(none.GetTestPatternRenderFormat(), ZKR4_FBF_8BIT_YCBCR);
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    // Choices 16 and 17 give RGBA whatever the stored format is. For choice 1 the format decides:
    // 0, 1 and 2 select 10-bit YCbCr, 10-bit DPX and 8-bit YCbCr, and the unknown 5 ends in the
    // same result as 0.
    const struct {
        int32_t choice, format;
        ZKR4FrameBufferFormat expected;
    } cases[] = {{17, 0, ZKR4_FBF_RGBA},       {1, 0, ZKR4_FBF_10BIT_YCBCR}, {1, 1, ZKR4_FBF_10BIT_DPX},
                 {1, 2, ZKR4_FBF_8BIT_YCBCR}, {16, 3, ZKR4_FBF_RGBA},       {1, 5, ZKR4_FBF_10BIT_YCBCR}};
    for (const auto& c : cases) {
        model->SetTestPatternChoice(c.choice);
        model->SetTestPatternFormat(TestPatternFormat(c.format));
        EXPECT_EQ(model->GetTestPatternRenderFormat(), c.expected) << c.choice << " " << c.format;
    }
}

// An unusable format can come from either side, so both are tried: a 0 placed in the register and
// a 9999 placed in the store. In each case the getter returns the default 2 and not the bad
// number.
TEST_F(VRModelTest, VideoFormatFallsBackWhenTheDeviceCannotDoIt) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    Probe probe(model->GetBoardNumber());
    probe.Write(10273, 0);
    EXPECT_EQ(model->GetDefaultVideoFormat(true), 2) << "format 0: the default";
    // The raw setter is used because it stores the number as it is, under the key that the getter
    // reads.
    model->SetRegistryIntValue("Video Format", 9999);
    EXPECT_EQ(model->GetDefaultVideoFormat(false), 2);
}

// Reset removes this device's settings only.
TEST_F(VRModelTest, DefaultResetKeepsOtherDevices) {
    auto first = vrmtest::OpenModel(DEVICE_ID_PELM4);
    auto second = vrmtest::OpenModel(DEVICE_ID_PELM4, true);
    auto other = vrmtest::OpenModel(DEVICE_ID_TULQ4K);
    // Three different values, so that the rows read afterwards can be told apart by unit.
    first->SetPanModeOffsetH(1);
    second->SetPanModeOffsetH(2);
    other->SetPanModeOffsetH(3);
    first->DefaultReset();
    // Sorting by id gives the order in which the rows were made. The reset unit's row comes last,
    // which shows that it was deleted and inserted anew, not updated in place.
    const std::string rows = Sqlite(vrmtest::UserStorePath(),
                                    "SELECT dev_num, value FROM persistence WHERE name = 'PanMode Offset H' ORDER BY id");
    // The others keep theirs; the reset device is stored anew, with the value
    // its model's other unit left (the fall-back from unit to model).
    EXPECT_EQ(rows, second->GetSerialNumber() + "|2\n" + other->GetSerialNumber() + "|3\n" +
                        first->GetSerialNumber() + "|2\n");
    EXPECT_EQ(second->GetPanModeOffsetH(false), 2u);
    EXPECT_EQ(other->GetPanModeOffsetH(false), 3u);
}

// The initialisation replays the stored settings into the device in order.
TEST_F(VRModelTest, InitDeviceReplaysTheStoredSettingsInOrder) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    const std::vector<RegisterSetting> settings = RegisterSettings();
    // Puts the values into the store, and into the registers too, which is why the registers are
    // cleared next.
    for (const RegisterSetting& s : settings) s.set(*model, s.value);
    Probe probe(model->GetBoardNumber());
    probe.Write(10378, 0);
    // After this the registers are zero, so a value found there later must have been written by
    // InitDevice from the store. Register 10378 is cleared as well, because the device has to
    // count as not initialised.
    for (const RegisterSetting& s : settings) probe.Write(s.reg, 0);
    ASSERT_EQ(model->GetDeviceInitialized(), 0);

    // Recording starts after the probe's clearing writes, which touch the same registers and would
    // disturb the order.
    vyxsim::RecordRegisterAccesses(true);
    model->InitDevice();
    const std::vector<vyxsim::RegisterAccess> writes = vyxsim::RecordedRegisterWrites();
    vyxsim::RecordRegisterAccesses(false);
    EXPECT_EQ(model->GetDeviceInitialized(), 1);

    // The order of the settings' own registers among all writes.
    const uint32_t order[] = {10378, 10169, 10270, 10121, 10120, 10128, 10269, 10268, 10181, 10182, 10300,
                              10301, 10302, 10303, 10165, 10020, 10022, 10023, 10264, 10265, 10266, 10024,
                              10122, 10156, 10157, 10158, 10121, 10159, 10160, 10173, 10124, 10025, 10143,
                              10026, 10142, 10367, 10043, 10040, 10041, 10148, 10042, 10045, 10267, 10132,
                              10133, 10136, 10137, 10149, 10150, 10134, 10135, 10152, 10153, 10171, 10172,
                              10131, 10151, 10138, 10139, 10126, 10127, 10125, 13,    10161, 10123, 10162,
                              10163, 10146, 10144, 10145, 10174, 10175, 10176, 10177, 10178, 10129, 10140,
                              10141};
    // Walks through the writes and moves on when the next expected register turns up, so other
    // writes in between are allowed but a wrong order is not. A register written too early is
    // passed over, and next then stays on it unless it is written again later.
    size_t next = 0;
    for (const vyxsim::RegisterAccess& w : writes)
        if (next < sizeof order / sizeof order[0] && w.reg == order[next]) ++next;
    // The message is built only when the check fails, and next is then still below the length, so
    // order[next] stays within the array.
    EXPECT_EQ(next, sizeof order / sizeof order[0]) << "stopped before register " << order[next];

    // Every replayed setting holds its stored value again: the last value set
    // under its key; the capture reference is always 2.
    const uint32_t notReplayed[] = {10273, 10274, 10154, 10155, 10266, 10024};
    for (const RegisterSetting& s : settings) {
        SCOPED_TRACE(s.name);
        if (std::find(std::begin(notReplayed), std::end(notReplayed), s.reg) != std::end(notReplayed)) continue;
        // Rows that share a key share one stored value, and the last setter wins. Both rows of
        // "SDI Output 1" therefore expect 8, although the row of channel 1 set 3.
        int32_t expected = s.value;
        for (const RegisterSetting& t : settings)
            if (std::strcmp(t.key, s.key) == 0) expected = t.value;
        if (s.reg == 10128) expected = 2;
        EXPECT_EQ(int32_t(probe.Read(s.reg, s.mask)), expected);
    }
    // 7 was stored for this output and its register was cleared above; it must still read 0 after
    // the initialisation.
    EXPECT_EQ(probe.Read(10274), 0u) << "the fifth SDI output is not replayed";
}

TEST_F(VRModelTest, InitFromTheSharedStoreLeavesTheUserStore) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    // The user's store holds 5 and the shared one gets 77 for the same unit, so the value found on
    // the device tells which store was replayed.
    model->SetPanModeOffsetH(5);
    VyxPersistence shared(VirtualRegisterModel::kDeviceSettingsApplicationID, model->GetDeviceName(),
                          model->GetSerialNumber(), true);
    const int32_t offset = 77;
    ASSERT_TRUE(shared.SetValue("PanMode Offset H", &offset, VyxPersistence_Int));
    // Switches the model to the shared store for the length of the replay. The checks below
    // require that the user's value 5 is not overwritten by 77 and that the flag is false again,
    // since later getters would otherwise read from the wrong store.
    model->InitDeviceFromFile(true);
    Probe probe(model->GetBoardNumber());
    EXPECT_EQ(probe.Read(10140), 77u);
    EXPECT_EQ(model->GetPanModeOffsetH(false), 5u);
    EXPECT_FALSE(model->GetSharedFlag());

    VirtualRegisterModel none;
    // Without a card there is nothing to initialise, but this early way out must also leave the
    // flag false.
    none.InitDeviceFromFile(true);
    EXPECT_FALSE(none.GetSharedFlag());
}

// Initialisation replaces output choices that do not suit the device, and the corrected value is
// what the getters then read from the store. The result depends on the model: a stored HDMI choice
// of 0 becomes 5 on the quad device and stays 0 on the plain one, where an analog choice of 6
// becomes 0.
TEST_F(VRModelTest, OutputCheckOnInitialisation) {
    auto quad = vrmtest::OpenModel(DEVICE_ID_PELM3GQUAD);
    quad->SetHDMIOutputSelect(ZKR4OutputVideoSelect(0));
    quad->InitDevice();
    EXPECT_EQ(quad->GetHDMIOutputSelect(false), 5);
    EXPECT_EQ(quad->GetAnalogOutputSelect(false), 5);
    auto plain = vrmtest::OpenModel(DEVICE_ID_FENWY22);
    plain->SetHDMIOutputSelect(ZKR4OutputVideoSelect(0));
    plain->SetAnalogOutputSelect(ZKR4OutputVideoSelect(6));
    plain->InitDevice();
    EXPECT_EQ(plain->GetHDMIOutputSelect(false), 0);
    EXPECT_EQ(plain->GetAnalogOutputSelect(false), 0);
}

// Dialvo's copy of the model, in a process of its own, writes settings that
// this process's copy then reads from the device and from the store.
TEST_F(VRModelTest, SettingFromTheOtherApplicationIsSeen) {
    // The peer gets this index as its argument, so that both processes work on the same simulated
    // device.
    const int index = vrmtest::IndexOf(DEVICE_ID_PELM4);
    // The model is opened before the peer runs, so a value kept from the time of opening would be
    // out of date and fail the checks below.
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    const std::string indexText = std::to_string(index);
    // posix_spawn wants non-const pointers and a null at the end of the list. indexText has to
    // stay alive until the call, because argv points into it.
    char* argv[] = {const_cast<char*>(VRMODEL_PEER), const_cast<char*>(indexText.c_str()), nullptr};
    pid_t pid = 0;
    // The result is an error number, with 0 for success. Passing environ gives the peer the same
    // environment as this process.
    ASSERT_EQ(posix_spawn(&pid, VRMODEL_PEER, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first. Waiting
    // for the end also makes sure that the peer's writes are done before the getters run.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "peer status " << status;
    EXPECT_EQ(model->GetAnalogOutputType(true), 3);
    EXPECT_EQ(model->GetAnalogOutputType(false), 3);
    EXPECT_EQ(model->GetColorSpaceMatrixSelect(false), ZKR4_Rec601Matrix);
    EXPECT_EQ(model->GetPanModeOffsetV(true), 111u);
}

// The video processor follows the stored settings; the getters of the stored
// parameters ignore the device.
TEST_F(VRModelTest, VideoProcessingSetUpFromTheStore) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    Probe probe(model->GetBoardNumber());
    model->SetVidProcMode(ZKR4Ch1VidProcMode(0));
    model->SetMixCoefficient(0x4000);
    // Enabling sets the processor up from what the two setters before it stored, which is why the
    // mode and the coefficient come first.
    model->SetVidProcEnable(true);
    EXPECT_EQ(probe.Read(11), 0x4000u) << "mix mode ends with the mix coefficient";
    EXPECT_EQ(model->GetMixCoefficient(true), 0x4000);
    model->SetForegroundVideoCrosspoint(ZKR4Crosspoint(3));
    EXPECT_EQ(model->GetForegroundVideoCrosspoint(true), 3);
    EXPECT_EQ(model->GetWipePosition(true), 32768) << "stored only";

    model->SetSplitMode(ZKR4SplitMode(0));
    model->SetVidProcMode(ZKR4Ch1VidProcMode(1));
    EXPECT_EQ(model->GetSplitMode(true), 0);
    // Recording begins after the mode has been changed, so the writes collected here come from
    // SetWipePosition.
    vyxsim::RecordRegisterAccesses(true);
    model->SetWipePosition(0x4000);
    const auto withSplit = vyxsim::RecordedRegisterWrites();
    // A write to register 12 must be among the recorded ones: in this mode a new wipe position
    // reaches the device at once, and does not merely wait in the store.
    EXPECT_TRUE(std::any_of(withSplit.begin(), withSplit.end(), [](const auto& w) { return w.reg == 12; }))
        << "split parameters written";
    model->SetVidProcEnable(false);
    // The fall-back -1 tells a stored 0 from a key that does not exist.
    EXPECT_EQ(model->GetRegistryIntValue("VideoProcessing Enable", -1), 0);
    vyxsim::RecordRegisterAccesses(false);
}

TEST_F(VRModelTest, UserLUTReachesEveryBank) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    ASSERT_NE(model->GetColorCorrection(), nullptr);
    model->InitDefaults();
    // UploadUserLUT refuses to work unless the gamma mode is 0, so this has to come before the
    // upload.
    model->SetGammaMode(ZKR4GammaType(0));
    model->SetUserLUTType(3);
    Probe probe(model->GetBoardNumber());
    EXPECT_TRUE(model->UploadUserLUT(nullptr));
    EXPECT_EQ(probe.Read(10044), 1u);
    std::vector<double> red(1024), green(1024), blue(1024);
    // Reads the tables back from the card, so the checks cover the whole way and not just the
    // calculation.
    model->GetColorCorrection()->GetTablesFromHardware(red.data(), green.data(), blue.data());
    EXPECT_EQ(red[64], 0.0);
    // The table stretches 64..940 to 0..1023: (502 - 64) * 1023 / 876 = 511.5. The tolerance of
    // 0.6 leaves room for rounding to a whole number in the hardware. Inputs above 940, such as
    // 1000, end at 1023.
    EXPECT_NEAR(red[502], 511.5, 0.6);
    EXPECT_EQ(blue[1000], 1023.0);

    // Custom tables with one colour missing: the gain-and-offset tables instead.
    model->SetUserLUTType(6);
    LookUpTable table;
    MakeFullRangeToSMPTELUT(table);
    // The entries are stored as raw memory, so the size in bytes is given. No block is stored for
    // green, which makes the custom tables incomplete.
    model->SetRegistryDataBuffer("Custom LUT File Red Data", table.entries, sizeof table.entries);
    model->SetRegistryDataBuffer("Custom LUT File Blue Data", table.entries, sizeof table.entries);
    testing::internal::CaptureStdout();
    // The upload still succeeds, because the replacement tables are sent; the line on stdout is
    // the sign that the custom ones were not used.
    EXPECT_TRUE(model->UploadUserLUT(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fail to read LUT File data\n");
    model->GetColorCorrection()->GetTablesFromHardware(red.data(), green.data(), blue.data());
    // With the default gain of 1 and no offset the replacement is the identity, so 100 stays 100.
    // The custom red table would have given about 149.6 here.
    EXPECT_EQ(red[100], 100.0);
    EXPECT_EQ(green[1023], 1023.0);
}

#ifdef ZKR4_DIALVO
TEST_F(VRModelTest, DialvoColourSpaceMatrix) {
    VirtualRegisterModel none;
    none.InitDefaults();
    // With no card the value can be kept in the store alone, and the getter must find it there
    // even when asked for the device's.
    none.SetJqColorSpaceMatrixSelect(ZKR4_Rec601Matrix);
    EXPECT_EQ(none.GetJqColorSpaceMatrixSelect(true), ZKR4_Rec601Matrix);
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->SetJqColorSpaceMatrixSelect(ZKR4_Rec601Matrix);
    Probe probe(model->GetBoardNumber());
    EXPECT_EQ(probe.Read(142, 0x40000000), 1u);
    // Clears the matrix bit on the device behind the model's back. The store keeps Rec. 601, and
    // the cleared bit reads as Rec. 709.
    probe.Write(142, 0, 0x40000000);
    EXPECT_EQ(model->GetJqColorSpaceMatrixSelect(false), ZKR4_Rec601Matrix);
    EXPECT_EQ(model->GetJqColorSpaceMatrixSelect(true), ZKR4_Rec709Matrix);
}
#endif

// The builders fill index 1024 as well, one past the 10-bit range, so a table has to hold at least
// 1025 entries.
TEST(VRModelLUT, Builders) {
    LookUpTable t;
    MakeLinearVariableLUT(t, 1.0, 0.0);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1023], 1023.0);
    EXPECT_EQ(t[1024], 1023.0) << "clamped";
    MakeFilmStreamToLinear10LUT(t, 1.0, 0.0);
    EXPECT_NEAR(t[0], 9.2, 0.05);
    EXPECT_EQ(t[1023], 1023.0);
    MakeSMPTEToFullRangeLUT(t);
    EXPECT_EQ(t[64], 0.0);
    EXPECT_NEAR(t[502], 511.5, 0.05);
    EXPECT_EQ(t[940], 1023.0);
    MakeFullRangeToSMPTELUT(t);
    // This builder does not clamp at the top: 64 + 1024 * 876 / 1023 = 940.86, slightly more than
    // the 940 that belongs to index 1023.
    EXPECT_NEAR(t[1024], 940.9, 0.05);
    MakeLinearLUT(t);
    EXPECT_EQ(t[1024], 1023.0);
    EXPECT_EQ(t[512], 512.0);
    EXPECT_NEAR(FilmStreamEq(1023), 4096, 40);
    EXPECT_EQ(Clamp(5, 3, 1), 5.0) << "the low bound first";
}

// An upload can be refused for two reasons, and each is tried alone: first a gamma mode other than
// 0, then a table type that yields no tables although the mode is right.
TEST_F(VRModelTest, UploadUserLUTNeedsGammaModeZero) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    model->SetGammaMode(ZKR4GammaType(1));
    EXPECT_FALSE(model->UploadUserLUT(nullptr));
    model->SetGammaMode(ZKR4GammaType(0));
    model->SetUserLUTType(5);
    EXPECT_FALSE(model->UploadUserLUT(nullptr)) << "type 5 builds no tables";
    model->SetUserLUTGainRed(1.1);
    // The gain passes through a float on its way, so 1.1 comes back as about 1.10000002. A
    // comparison with the double 1.1 would fail.
    EXPECT_EQ(model->GetUserLUTGainRed(false), double(1.1f));
}

TEST_F(VRModelTest, GraphicsNeedAPlausibleStoredPicture) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    EXPECT_FALSE(model->DisplayDSKGraphicFile(ZKR4_DSKMODE_FB_OVER_MATTE));
    // Pattern 16 is the custom picture from the store. Nothing has been stored for it, so its size
    // is 0 and it is refused.
    EXPECT_FALSE(model->DisplayTestPattern(ZKR4_CHANNEL1, 16, ZKR4_FBF_RGBA)) << "size 0";
    model->SetRegistryIntValue("Custom Test Pattern Width", 4000);
    model->SetRegistryIntValue("Custom Test Pattern Height", 4000);
    // Size and data agree with each other at 16 bytes, but 4000 x 4000 pixels of 4 bytes would
    // need 64,000,000. Drawing by width and height would read far past the block, so the model has
    // to compare them first.
    model->SetRegistryIntValue("Custom Test Pattern Size", 16);
    const uint32_t pixels[4] = {1, 2, 3, 4};
    model->SetRegistryDataBuffer("Custom Test Pattern Data", pixels, sizeof pixels);
    EXPECT_FALSE(model->DisplayTestPattern(ZKR4_CHANNEL1, 16, ZKR4_FBF_RGBA)) << "claims more than it holds";
    VirtualRegisterModel none;
    EXPECT_FALSE(none.DisplayTestPattern(ZKR4_CHANNEL1, 1, ZKR4_FBF_RGBA));
}

// The choice of audio input is spread over the card's source word, a bit in register 24 and the
// box bit in the same register. The test goes both ways: from a choice to the hardware bits, and
// from given bits back to a choice.
TEST_F(VRModelTest, AudioInputChoiceAndSourceWord) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    Probe probe(model->GetBoardNumber());
    CZKR4VidProc* card = model->GetCard();
    uint32_t word = 0;
    model->SetAudioInputSelect(ZKR4InputAudioSelect(0));
    ASSERT_TRUE(card->ReadAudioSource(&word, ZKR4_CHANNEL1));
    // The comparison takes the low 21 bits and ignores whatever the card keeps above them.
    EXPECT_EQ(word & 0x1FFFFF, 0u);
    EXPECT_EQ(probe.Read(24, 0x04000000), 1u);
    model->SetAudioInputSelect(ZKR4InputAudioSelect(1));
    EXPECT_EQ(probe.Read(24, 0x04000000), 0u);
    // Sets the bit by hand first, because the choice before had cleared it and a choice that
    // clears it again would otherwise go unnoticed.
    probe.Write(24, 1, 0x04000000);
    model->SetAudioInputSelect(ZKR4InputAudioSelect(9));
    EXPECT_EQ(probe.Read(24, 0x04000000), 1u) << "other choices leave the bit";
    EXPECT_EQ(model->GetAudioInputSelect(false), 9);

    // Bit 16 alone separates some choices: 0x4321 is 2 and 0x14321 is 4, 0x8765 is 3 and 0x18765
    // is 5. A decoder that looked at the low 16 bits would mix them up.
    const struct {
        uint32_t word;
        int32_t choice;
    } words[] = {{0x4321, 2}, {0x8765, 3}, {0x14321, 4}, {0x18765, 5}, {0x9999, 6}, {0x10000A, 7}, {0x1234, 8}};
    for (const auto& w : words) {
        ASSERT_TRUE(card->WriteAudioSource(w.word, ZKR4_CHANNEL1));
        EXPECT_EQ(model->GetAudioInputSelect(true), w.choice) << std::hex << w.word;
    }
    // Source word 0 on a Pelm4 without breakout box: choice 1.
    probe.Write(24, 0, 0x8000000);
    ASSERT_TRUE(card->WriteAudioSource(0, ZKR4_CHANNEL1));
    EXPECT_EQ(model->GetAudioInputSelect(true), 1);

    model->SetAudioSourceSelects(ZKR4InputAudioSelect(3), ZKR4AudioMapSelect(6));
    ASSERT_TRUE(card->ReadAudioSource(&word, ZKR4_CHANNEL1));
    // The map changes the lowest digit of the word: choice 3 alone is 0x8765, and with map 6 it
    // becomes 0x8767.
    EXPECT_EQ(word & 0x1FFFFF, 0x8767u);
    EXPECT_EQ(probe.Read(10159), 6u);
    ZKR4InputAudioSelect input;
    ZKR4AudioMapSelect map;
    // Written to the card directly, so the store does not learn of it. 0x14322 is the word of
    // choice 4 with its lowest digit raised from 1 to 2, which reads back as map 1.
    ASSERT_TRUE(card->WriteAudioSource(0x14322, ZKR4_CHANNEL1));
    model->GetAudioSourceSelects(true, &input, &map);
    EXPECT_EQ(input, 4);
    EXPECT_EQ(map, 1);
    // The store still holds the pair from the setter, 3 and 6, while the device has just given 4
    // and 1.
    model->GetAudioSourceSelects(false, &input, &map);
    EXPECT_EQ(input, 3);
    EXPECT_EQ(map, 6);
}

TEST_F(VRModelTest, HDMIAudioThroughTheCard) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    // Setting the channel count to 0 also switches on the sample rate converter, which is checked
    // on the card itself because the model's getter would not show it.
    model->SetHDMIInAudioChannelCount(ZKR4HDMIAudioChannels(0));
    bool enabled = false;
    ASSERT_TRUE(model->GetCard()->GetHDMIAudioSampleRateConverterEnable(&enabled));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(model->GetHDMIInAudioChannelCount(true), 0);
    model->SetHDMIInAudioChannelCount(ZKR4HDMIAudioChannels(1));
    EXPECT_EQ(model->GetHDMIInAudioChannelCount(true), 1);
    model->SetHDMIOutAudioChannels(ZKR4_HDMIAudio8Channels);
    EXPECT_EQ(model->GetHDMIOutAudioChannels(true), ZKR4_HDMIAudio8Channels);
    model->SetHDMIOutAudioChannelMap(ZKR4_HDMIAudio2Channels, 3);
    EXPECT_EQ(model->GetHDMIOutAudioChannelMap(ZKR4_HDMIAudio2Channels, true), 3u);
    model->SetAudioAnalogLevel(ZKR4AudioLevel(2));
    EXPECT_EQ(model->GetAudioAnalogLevel(true), 2);
    model->SetAnalogMonitorOut(ZKR4AudioMonitorSelect(5));
    EXPECT_EQ(model->GetAnalogMonitorOut(true), 5);
}

// Patterns go to the device's highest frames below 19, one below the other
// for channel 2; a stored graphic goes the same way.
TEST_F(VRModelTest, TestPatternsUseTheHighestFrames) {
    auto model = vrmtest::OpenModel(DEVICE_ID_PELM4);
    model->InitDefaults();
    CZKR4VidProc* card = model->GetCard();
    ASSERT_TRUE(model->DisplayTestPattern(ZKR4_CHANNEL1, 1, ZKR4_FBF_8BIT_YCBCR));
    ZKR4FrameGeometry geometry = ZKR4FrameGeometry(0);
    card->GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
    // The number of frames depends on the geometry and the pixel format, so it is worked out with
    // the format that was just displayed.
    const uint32_t count = ZKR4DeviceGetNumberFrameBuffers(DEVICE_ID_PELM4, geometry, ZKR4_FBF_8BIT_YCBCR);
    // Frames are counted from 0 and the checks go down to two below the top, so at least three are
    // needed to keep the unsigned subtraction from wrapping round.
    ASSERT_GE(count, 3u);
    // The last frame is count - 1, but never above 18. With 40 frames top is 18 and the pattern of
    // channel 1 is expected in 17; with 3 frames top is 2 and it is expected in 1.
    const uint32_t top = std::min(count - 1, 18u);
    uint32_t frame = 0;
    card->GetOutputFrame(ZKR4_CHANNEL1, &frame);
    EXPECT_EQ(frame, top - 1);
    ZKR4FrameBufferFormat format = ZKR4FrameBufferFormat(0);
    card->GetFrameBufferFormat(ZKR4_CHANNEL1, &format);
    EXPECT_EQ(format, ZKR4_FBF_8BIT_YCBCR);

    const uint32_t pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    // Width, height and size have to agree with the data, or the picture is refused: 2 x 2 pixels
    // of 4 bytes are the 16 bytes stored.
    model->SetRegistryIntValue("DSK Graphic File Width", 2);
    model->SetRegistryIntValue("DSK Graphic File Height", 2);
    model->SetRegistryIntValue("DSK Graphic File Size", sizeof pixels);
    model->SetRegistryDataBuffer("DSK Graphic File Data", pixels, sizeof pixels);
    EXPECT_TRUE(model->DisplayDSKGraphicFile(ZKR4_DSKMODE_GRAPHIC_OVER_VIDEOIN));
    card->GetOutputFrame(ZKR4_CHANNEL2, &frame);
    card->GetFrameGeometry(&geometry, ZKR4_CHANNEL1);
    // The top is worked out again for RGBA, since the graphic is in another format than the
    // pattern before and the device may hold fewer such frames.
    const uint32_t rgbaTop = std::min(ZKR4DeviceGetNumberFrameBuffers(DEVICE_ID_PELM4, geometry, ZKR4_FBF_RGBA) - 1, 18u);
    EXPECT_EQ(frame, rgbaTop - 2);
}

}  // namespace
