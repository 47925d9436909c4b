// The device settings of the model: video format, reference, test pattern and
// timecode; input and output selection and SDI; conversion, analog video,
// colour space, gamma, pulldown and pause; keyer, HDMI video, timelapse, pan
// and the user-LUT parameters. Each follows the setting idiom: the setter
// writes the open device and stores the value, the getter reads the device
// when asked and falls back to the store and then to the default.
#include "virtualregistermodel.h"
#include "vrmodelinternal.h"
#include "vrmodelregisters.h"
#include "zkr4devicefeatures.h"

namespace {

// Named once because the setter and the getter of the default format must use the same store key.
const char* const kVideoFormatKey = "Video Format";

// Register, key and default of one output, input or frame-buffer setting pair.
struct PairSetting {
    uint32_t reg;
    const char* key;
    // An index, not a value: the getters turn it into the default through Default() at the time of
    // the read.
    VirtualRegisterModel::DefaultIndex def;
};

// Channel 1 picks the first entry and any other channel the second, so channels 3 and 4 share the
// entry of channel 2. The parameter is a reference to an array of exactly two, so a table of
// another length does not compile.
const PairSetting& Pick(ZKR4Channel channel, const PairSetting (&pair)[2]) {
    return pair[channel == ZKR4_CHANNEL1 ? 0 : 1];
}

// In this and the following tables the order is the contract with Pick: entry 0 belongs to channel
// 1. Register, key and default of a row must describe the same setting, because the generated
// setter and getter both work from that row.
const PairSetting kSDIInputFormatSelect[2] = {
    {kVRMSDIInput1FormatSelect, "SDI Input1 Format Select", VirtualRegisterModel::kDefSDIInput1FormatSelect},
    {kVRMSDIInput2FormatSelect, "SDI Input2 Format Select", VirtualRegisterModel::kDefSDIInput2FormatSelect}};
const PairSetting kSDIInputStereo3DMode[2] = {
    {kVRMSDIInput1Stereo3DMode, "SDI Input1 Stereo3D Mode", VirtualRegisterModel::kDefSDIInput1Stereo3DMode},
    {kVRMSDIInput2Stereo3DMode, "SDI Input2 Stereo3D Mode", VirtualRegisterModel::kDefSDIInput2Stereo3DMode}};
const PairSetting kSDIInputColorSpaceMode[2] = {
    {kVRMSDIInput1ColorSpaceMode, "SDI Input1 ColorSpace Mode", VirtualRegisterModel::kDefSDIInput1ColorSpaceMode},
    {kVRMSDIInput2ColorSpaceMode, "SDI Input2 ColorSpace Mode", VirtualRegisterModel::kDefSDIInput2ColorSpaceMode}};
const PairSetting kSDIInputRGBRange[2] = {
    {kVRMSDIInput1RGBRange, "SDI Input1 RGB Range", VirtualRegisterModel::kDefSDIInput1RGBRange},
    {kVRMSDIInput2RGBRange, "SDI Input2 RGB Range", VirtualRegisterModel::kDefSDIInput2RGBRange}};
// The stereo defaults are those of the two SDI inputs. The frame-buffer stereo table uses them
// too, so changing one of these defaults moves input, output and frame buffer together.
const PairSetting kSDIOutputStereo3DMode[2] = {
    {kVRMSDIOutput1Stereo3DMode, "SDI Output1 Stereo3D Mode", VirtualRegisterModel::kDefSDIInput1Stereo3DMode},
    {kVRMSDIOutput2Stereo3DMode, "SDI Output2 Stereo3D Mode", VirtualRegisterModel::kDefSDIInput2Stereo3DMode}};
const PairSetting kSDIOutputColorSpaceMode[2] = {
    {kVRMSDIOutput1ColorSpaceMode, "SDI Output1 ColorSpace Mode", VirtualRegisterModel::kDefSDIInput1ColorSpaceMode},
    {kVRMSDIOutput2ColorSpaceMode, "SDI Output2 ColorSpace Mode", VirtualRegisterModel::kDefSDIInput2ColorSpaceMode}};
const PairSetting kSDIOutputRGBRange[2] = {
    {kVRMSDIOutput1RGBRange, "SDI Output1 RGB Range", VirtualRegisterModel::kDefSDIOutput1RGBRange},
    {kVRMSDIOutput2RGBRange, "SDI Output2 RGB Range", VirtualRegisterModel::kDefSDIOutput2RGBRange}};
// Reached through the FrameBufferRGBRangeMode accessors generated below, with the same channel
// rule as the SDI tables.
const PairSetting kFrameBufferRGBRange[2] = {
    {kVRMFrameBuffer1RGBRange, "FrameBuffer1 RGB Range", VirtualRegisterModel::kDefFrameBuffer1RGBRange},
    {kVRMFrameBuffer2RGBRange, "FrameBuffer2 RGB Range", VirtualRegisterModel::kDefFrameBuffer2RGBRange}};
const PairSetting kFrameBufferStereo3DMode[2] = {
    {kVRMFrameBuffer1Stereo3DMode, "FrameBuffer1 Stereo3D Mode", VirtualRegisterModel::kDefSDIInput1Stereo3DMode},
    {kVRMFrameBuffer2Stereo3DMode, "FrameBuffer2 Stereo3D Mode", VirtualRegisterModel::kDefSDIInput2Stereo3DMode}};

// SDI output selection by channel value; values above 4 (and below 0) pick
// the first output.
const PairSetting& SDIOutputSetting(ZKR4Channel channel) {
    // Static, so the reference handed back stays valid after the call. The position in the table
    // is the numeric channel value, so the rows must stay in output order.
    static const PairSetting kOutputs[5] = {
        {kVRMSDIOutput1Select, "SDI Output 1", VirtualRegisterModel::kDefSDIOutput1},
        {kVRMSDIOutput2Select, "SDI Output 2", VirtualRegisterModel::kDefSDIOutput2},
        {kVRMSDIOutput3Select, "SDI Output 3", VirtualRegisterModel::kDefSDIOutput3},
        {kVRMSDIOutput4Select, "SDI Output 4", VirtualRegisterModel::kDefSDIOutput4},
        {kVRMSDIOutput5Select, "SDI Output 5", VirtualRegisterModel::kDefSDIOutput5}};
    // Converted to a signed number first so that the test for values below 0 works whatever type
    // underlies the enum. A value of 3 picks the fourth row, a value of 7 the first.
    const int32_t c = int32_t(channel);
    return kOutputs[c >= 0 && c <= 4 ? c : 0];
}

}  // namespace

// --- Video format, reference, test pattern and timecode ---------------------------

void VirtualRegisterModel::SetDefaultVideoFormat(ZKR4VideoFormat format) {
    // The format is stored even when no device is open, and also when the device write that
    // follows fails.
    SetRecord record(*this);
    StoreInt(kVideoFormatKey, format);
    if (BoardOpened()) NoteDevice(WriteDevice(kVRMDefaultVideoFormat, uint32_t(format)));
}

// Works in two steps: fetch a format from the virtual register or from the store, then check it
// against the open device. SetVideoFormat and GetVideoFormat build on this pair.
ZKR4VideoFormat VirtualRegisterModel::GetDefaultVideoFormat(bool fromDevice) {
    ZKR4VideoFormat format;
    if (fromDevice && BoardOpened()) {
        // A failed read delivers 0, a format no device can do.
        uint32_t v = 0;
        ReadDevice(kVRMDefaultVideoFormat, &v);
        format = ZKR4VideoFormat(v);
    } else {
        format = ZKR4VideoFormat(GetRegistryIntValue(kVideoFormatKey, Default(kDefVideoFormat)));
    }
    // A stored format is checked as well, since it may have been saved for another device. With no
    // device open there is nothing to check against and the value is returned as found.
    if (BoardOpened() && !ZKR4DeviceCanDoVideoFormat(mCard->GetDeviceID(), format))
        format = ZKR4VideoFormat(Default(kDefVideoFormat));
    return format;
}

void VirtualRegisterModel::SetVideoFormat(ZKR4VideoFormat format) {
    // This record is the outermost one. SetDefaultVideoFormat opens a second, taking the depth
    // from 1 to 2, and so does not reset the failure count. Failures of the register write and of
    // the card's mode change are thus counted together.
    SetRecord record(*this);
    SetDefaultVideoFormat(format);
    if (BoardOpened()) NoteDevice(mCard->SetVideoFormat(format, true, false, ZKR4_CHANNEL1));
}

// Asks the card for the format running on channel 1. If that fails, the stored default answers,
// still checked against the device, and not the virtual register.
ZKR4VideoFormat VirtualRegisterModel::GetVideoFormat(bool fromDevice) {
    ZKR4VideoFormat format = ZKR4VideoFormat(0);
    if (fromDevice && BoardOpened() && mCard->GetVideoFormat(&format, ZKR4_CHANNEL1)) return format;
    return GetDefaultVideoFormat(false);
}

// The offset is signed and passes to the store and the card unchanged; no range is checked here.
void VirtualRegisterModel::SetVideoHOffset(int32_t offset) {
    SetRecord record(*this);
    StoreInt("Video hOffset", offset);
    if (BoardOpened()) NoteDevice(mCard->SetVideoHOffset(offset));
}

int32_t VirtualRegisterModel::GetVideoHOffset(bool fromDevice) {
    int32_t offset = 0;
    // The local value is returned only when the card reports success, so the initial 0 never
    // stands in for a real offset. After a failed read the stored offset is used.
    if (fromDevice && BoardOpened() && mCard->GetVideoHOffset(&offset)) return offset;
    return GetRegistryIntValue("Video hOffset", Default(kDefVideoHOffset));
}

// The vertical twin of SetVideoHOffset, with its own key; the two offsets are set independently.
void VirtualRegisterModel::SetVideoVOffset(int32_t offset) {
    SetRecord record(*this);
    StoreInt("Video vOffset", offset);
    if (BoardOpened()) NoteDevice(mCard->SetVideoVOffset(offset));
}

// Falls back like GetVideoHOffset: card, then store, then default.
int32_t VirtualRegisterModel::GetVideoVOffset(bool fromDevice) {
    int32_t offset = 0;
    if (fromDevice && BoardOpened() && mCard->GetVideoVOffset(&offset)) return offset;
    return GetRegistryIntValue("Video vOffset", Default(kDefVideoVOffset));
}

// Switches are kept as 1 or 0 in both the register and the store. SetRegisterSetting handles both
// places, so no separate device code is needed here.
void VirtualRegisterModel::SetVANCMode(bool enable) { SetRegisterSetting(kVRMVANCMode, "VANC Mode", enable ? 1 : 0); }

// Any value other than 0 counts as on, in the register as well as in the store.
bool VirtualRegisterModel::GetVANCMode(bool fromDevice) {
    return GetRegisterSetting(kVRMVANCMode, "VANC Mode", Default(kDefVANCMode), fromDevice) != 0;
}

// Writes the store and the register itself, while the getter goes through GetRegisterSetting.
// Register and key must therefore stay the same in both methods.
void VirtualRegisterModel::SetDisplayReferenceSelect(ReferenceSelect select) {
    SetRecord record(*this);
    StoreInt("Display Reference Select", select);
    if (BoardOpened()) NoteDevice(WriteDevice(kVRMDisplayReferenceSelect, uint32_t(select)));
}

ReferenceSelect VirtualRegisterModel::GetDisplayReferenceSelect(bool fromDevice) {
    return ReferenceSelect(GetRegisterSetting(kVRMDisplayReferenceSelect, "Display Reference Select",
                                              Default(kDefDisplayReferenceSelect), fromDevice));
}

// Has its own register and key, so capture and display can use different references.
void VirtualRegisterModel::SetCaptureReferenceSelect(ReferenceSelect select) {
    SetRecord record(*this);
    StoreInt("Capture Reference Select", select);
    if (BoardOpened()) NoteDevice(WriteDevice(kVRMCaptureReferenceSelect, uint32_t(select)));
}

ReferenceSelect VirtualRegisterModel::GetCaptureReferenceSelect(bool fromDevice) {
    return ReferenceSelect(GetRegisterSetting(kVRMCaptureReferenceSelect, "Capture Reference Select",
                                              Default(kDefCaptureReferenceSelect), fromDevice));
}

// The number kept here is what GetTestPatternRenderFormat translates into a frame-buffer format.
void VirtualRegisterModel::SetTestPatternFormat(TestPatternFormat format) {
    SetRegisterSetting(kVRMTestPatternFormat, "TestPattern Format", format);
}

TestPatternFormat VirtualRegisterModel::GetTestPatternFormat(bool fromDevice) {
    return TestPatternFormat(
        GetRegisterSetting(kVRMTestPatternFormat, "TestPattern Format", Default(kDefTestPatternFormat), fromDevice));
}

// The choice is saved as given. Setting it draws nothing; a picture appears only through
// DisplayTestPattern.
void VirtualRegisterModel::SetTestPatternChoice(int32_t choice) {
    SetRegisterSetting(kVRMTestPatternChoice, "TestPattern Choice", choice);
}

int32_t VirtualRegisterModel::GetTestPatternChoice(bool fromDevice) {
    return GetRegisterSetting(kVRMTestPatternChoice, "TestPattern Choice", Default(kDefTestPatternChoice), fromDevice);
}

// The store holds signed numbers, so the count is cast on the way in and back on the way out. An
// offset of 4,294,967,295 is stored as -1 and reads back as 4,294,967,295.
void VirtualRegisterModel::SetOutputTimecodeOffset(uint32_t frames) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetOutputTimecodeOffset(frames));
    StoreInt("Output Timecode Offset", int32_t(frames));
}

uint32_t VirtualRegisterModel::GetOutputTimecodeOffset(bool fromDevice) {
    // With an open device the card's answer is final: its success is not tested and the store is
    // not consulted. If the card leaves the variable alone, the result is 0.
    if (fromDevice && BoardOpened()) {
        uint32_t frames = 0;
        mCard->GetOutputTimecodeOffset(&frames);
        return frames;
    }
    return uint32_t(GetRegistryIntValue("Output Timecode Offset", Default(kDefOutputTimecodeOffset)));
}

// The type is stored through the same signed cast as the timecode offset.
void VirtualRegisterModel::SetOutputTimecodeType(uint32_t type) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetOutputTimecodeType(type));
    StoreInt("Output Timecode Type", int32_t(type));
}

uint32_t VirtualRegisterModel::GetOutputTimecodeType(bool fromDevice) {
    // As with the timecode offset, the card's answer is returned without a fallback to the store.
    if (fromDevice && BoardOpened()) {
        uint32_t type = 0;
        mCard->GetOutputTimecodeType(&type);
        return type;
    }
    return uint32_t(GetRegistryIntValue("Output Timecode Type", Default(kDefOutputTimecodeType)));
}

void VirtualRegisterModel::SetRP188Source(RP188SourceSelect source) {
    SetRecord record(*this);
    // Both channels get the same source, and the virtual register keeps a copy. The getter can
    // then read that one register without asking either channel.
    if (BoardOpened()) {
        NoteDevice(mCard->SetRP188Source(ZKR4_CHANNEL1, uint32_t(source)));
        NoteDevice(mCard->SetRP188Source(ZKR4_CHANNEL2, uint32_t(source)));
        NoteDevice(WriteDevice(kVRMRP188Source, uint32_t(source)));
    }
    StoreInt("RP188 Input Source", source);
}

RP188SourceSelect VirtualRegisterModel::GetRP188Source(bool fromDevice) {
    return RP188SourceSelect(
        GetRegisterSetting(kVRMRP188Source, "RP188 Input Source", Default(kDefRP188InputSource), fromDevice));
}

// The setting occupies one bit of its register: the mask 0x10 is bit 4, which is why the shift is
// 4. On becomes 0x10 in the register, while the setting itself is 1.
void VirtualRegisterModel::SetLTCOnRefInSelect(bool enable) {
    SetRegisterSetting(kVRMHwReferenceSelect, "LTC On Ref-In Select", enable ? 1 : 0, 0x10, 4);
}

// Mask and shift must match those of the setter, or another bit would be read. A register value of
// 0x13 yields 1 for this setting.
bool VirtualRegisterModel::GetLTCOnRefInSelect(bool fromDevice) {
    return GetRegisterSetting(kVRMHwReferenceSelect, "LTC On Ref-In Select", Default(kDefLTCOnRefInSelect),
                              fromDevice, 0x10, 4) != 0;
}

void VirtualRegisterModel::SetDefaultVideoOutMode(DefaultVideoOutMode mode) {
    SetRecord record(*this);
    if (BoardOpened()) {
        // Mode 1 turns the card to passing its input through: the output is routed from the saved
        // crosspoint, audio loops back and channel 1 captures.
        if (mode == 1) {
            // The register holds a number one lower than the crosspoint to use: 0 routes
            // crosspoint 1, and 4 routes crosspoint 5. The variable starts at 0, so without a
            // value from the register crosspoint 1 is routed.
            uint32_t crosspoint = 0;
            ReadDevice(kVRMPassThroughCrosspoint, &crosspoint);
            mCard->SetForegroundVideoCrosspoint(ZKR4Crosspoint(crosspoint + 1));
            NoteDevice(mCard->SetAudioLoopBack(ZKR4_AUDIO_LOOPBACK_ON, ZKR4_AUDIOSYSTEM_1));
            NoteDevice(mCard->SetMode(ZKR4_CHANNEL1, ZKR4_MODE_CAPTURE, true));
            // Both channels change their RP188 mode together here and in the other branch,
            // although only channel 1 changes between capture and display.
            NoteDevice(mCard->SetRP188Mode(ZKR4_CHANNEL1, ZKR4_RP188Mode(0)));
            NoteDevice(mCard->SetRP188Mode(ZKR4_CHANNEL2, ZKR4_RP188Mode(0)));
        } else if (mode >= 2 && mode <= 4) {
            // Modes 2 to 4 take back each thing mode 1 sets: channel 1 displays again, the
            // crosspoint goes to 0, audio loopback is off and the RP188 modes return to 1.
            // Anything added to one branch needs its counterpart in the other.
            NoteDevice(mCard->SetMode(ZKR4_CHANNEL1, ZKR4_MODE_DISPLAY, true));
            mCard->SetForegroundVideoCrosspoint(ZKR4Crosspoint(0));
            NoteDevice(mCard->SetAudioLoopBack(ZKR4_AUDIO_LOOPBACK_OFF, ZKR4_AUDIOSYSTEM_1));
            NoteDevice(mCard->SetRP188Mode(ZKR4_CHANNEL1, ZKR4_RP188Mode(1)));
            NoteDevice(mCard->SetRP188Mode(ZKR4_CHANNEL2, ZKR4_RP188Mode(1)));
        }
        // Runs for every mode. Mode 0, or one above 4, skips both branches and leaves routing,
        // audio and channel mode alone, but is still reported to the card and stored.
        NoteDevice(mCard->SetDefaultVideoOutMode(uint32_t(mode)));
        NoteDevice(mCard->LockFormat());
        NoteDevice(mCard->CheckBitfile(ZKR4VideoFormat(0)));
    }
    // Outside the device block, so the choice is kept with no device open and is there for a later
    // read from the store.
    StoreInt("Default Video Output Mode", mode);
}

// Returns the card's mode without testing the call's success; the store answers only when no
// device is open or the caller did not ask for the device.
DefaultVideoOutMode VirtualRegisterModel::GetDefaultVideoOutMode(bool fromDevice) {
    if (fromDevice && BoardOpened()) {
        uint32_t mode = 0;
        mCard->GetDefaultVideoOutMode(&mode);
        return DefaultVideoOutMode(mode);
    }
    return DefaultVideoOutMode(GetRegistryIntValue("Default Video Output Mode", Default(kDefDefaultVideoOutputMode)));
}

// Goes to the register and the store only; no card operation is called here, unlike for the output
// mode above.
void VirtualRegisterModel::SetTimecodeBurnInMode(ZKR4TimecodeBurnInModeType mode) {
    SetRegisterSetting(kVRMTimecodeBurnInMode, "Timecode BurnIn Mode", mode);
}

ZKR4TimecodeBurnInModeType VirtualRegisterModel::GetTimecodeBurnInMode(bool fromDevice) {
    return ZKR4TimecodeBurnInModeType(GetRegisterSetting(kVRMTimecodeBurnInMode, "Timecode BurnIn Mode",
                                                         Default(kDefTimecodeBurnInMode), fromDevice));
}

// Kept as 1 or 0 like the other switches, so the getter's test against 0 reads it back exactly.
void VirtualRegisterModel::SetUseQTTimecode(bool enable) {
    SetRegisterSetting(kVRMUseQTTimecode, "Use QT Timecode", enable ? 1 : 0);
}

bool VirtualRegisterModel::GetUseQTTimecode(bool fromDevice) {
    return GetRegisterSetting(kVRMUseQTTimecode, "Use QT Timecode", Default(kDefUseQTTimecode), fromDevice) != 0;
}

// Only records the preference; this call does not change the video format in force.
void VirtualRegisterModel::SetUseProgressive(bool enable) {
    SetRegisterSetting(kVRMUseProgressive, "Use Progressive", enable ? 1 : 0);
}

bool VirtualRegisterModel::GetUseProgressive(bool fromDevice) {
    return GetRegisterSetting(kVRMUseProgressive, "Use Progressive", Default(kDefUseProgressive), fromDevice) != 0;
}

// Tests in order: no device, then the stored choice, then the pattern format. A choice above 16
// gives RGBA whatever the format setting says, matching the RGBA frame that DisplayGraphicFile
// sends.
ZKR4FrameBufferFormat VirtualRegisterModel::GetTestPatternRenderFormat() {
    if (!BoardOpened()) return ZKR4_FBF_8BIT_YCBCR;
    if (GetTestPatternChoice(false) > 16) return ZKR4_FBF_RGBA;
    // The format is read from the device, whereas the choice above came from the store. Formats 1,
    // 2 and 3 have their own entries; 0 and unknown values give 10-bit YCbCr.
    switch (GetTestPatternFormat(true)) {
    case 1: return ZKR4_FBF_10BIT_DPX;
    case 2: return ZKR4_FBF_8BIT_YCBCR;
    case 3: return ZKR4_FBF_RGBA;
    default: return ZKR4_FBF_10BIT_YCBCR;
    }
}

// Reading the answer uses it up: a change is reported once and then becomes the new reference. If
// the remembered count is 7 and the device says 8, the first call returns true and the next one
// false.
bool VirtualRegisterModel::GetPowerCycleCountChanged() {
    uint32_t count = 0;
    // A closed device or a failed read returns before the remembered count is touched, so the
    // change is still reported by the next successful call.
    if (!BoardOpened() || !ReadDevice(kVRMPowerCycleCount, &count)) return false;
    // Only a difference matters, not its direction, so a counter that has started again from a
    // lower value also counts as changed.
    if (count == mLastPowerCycleCount) return false;
    mLastPowerCycleCount = count;
    return true;
}

// --- Input and output selection, SDI ---------------------------------------------

void VirtualRegisterModel::SetSDIOutputSelect(ZKR4Channel channel, ZKR4OutputVideoSelect select) {
    // The reference points into a static table, so no copy is needed. A channel outside 0 to 4
    // writes the first output's setting.
    const PairSetting& s = SDIOutputSetting(channel);
    SetRegisterSetting(s.reg, s.key, select);
}

// Uses the same row lookup as the setter, so a pair of calls with one channel always meets the
// same register and key. DisplayTestPatternBuffer reads channel 1 through this method to decide
// whether channel 2 follows.
ZKR4OutputVideoSelect VirtualRegisterModel::GetSDIOutputSelect(ZKR4Channel channel, bool fromDevice) {
    const PairSetting& s = SDIOutputSetting(channel);
    return ZKR4OutputVideoSelect(GetRegisterSetting(s.reg, s.key, Default(s.def), fromDevice));
}

// There is one HDMI output setting, so no channel is taken and no table is needed.
void VirtualRegisterModel::SetHDMIOutputSelect(ZKR4OutputVideoSelect select) {
    SetRegisterSetting(kVRMHDMIOutputSelect, "HDMI Output Select", select);
}

ZKR4OutputVideoSelect VirtualRegisterModel::GetHDMIOutputSelect(bool fromDevice) {
    return ZKR4OutputVideoSelect(
        GetRegisterSetting(kVRMHDMIOutputSelect, "HDMI Output Select", Default(kDefHDMIOutputSelect), fromDevice));
}

// Shares the selection type with the SDI and HDMI outputs but has its own register and key, so
// each output can show a different source.
void VirtualRegisterModel::SetAnalogOutputSelect(ZKR4OutputVideoSelect select) {
    SetRegisterSetting(kVRMAnalogOutputSelect, "Analog Output", select);
}

ZKR4OutputVideoSelect VirtualRegisterModel::GetAnalogOutputSelect(bool fromDevice) {
    return ZKR4OutputVideoSelect(
        GetRegisterSetting(kVRMAnalogOutputSelect, "Analog Output", Default(kDefAnalogOutput), fromDevice));
}

// One transport type for the device: the channel is not looked at.
void VirtualRegisterModel::SetSDIOutTransportType(ZKR4Channel /*channel*/, ZKR4SDITransportType type) {
    // A type set for channel 3 is therefore also what a read for channel 1 returns. The key keeps
    // its "1" for all channels; changing it would lose the values already stored.
    SetRegisterSetting(kVRMSDIOutTransportType, "SDIOut 1 Transport Type", type);
}

// The channel is ignored here as in the setter; both must keep doing so, or a set value would not
// be found again.
ZKR4SDITransportType VirtualRegisterModel::GetSDIOutTransportType(ZKR4Channel /*channel*/, bool fromDevice) {
    return ZKR4SDITransportType(GetRegisterSetting(kVRMSDIOutTransportType, "SDIOut 1 Transport Type",
                                                   Default(kDefSDIOutput1TransportType), fromDevice));
}

// Generates a setter and a getter that differ only in the table they use. Pick runs in both, so
// the channel rule stays in one place. The table supplies register, key and default index, and
// Type is the enum the number is cast back to.
#define VRM_PAIR_SETTING(Name, Type, Table)                                                      \
    void VirtualRegisterModel::Set##Name(ZKR4Channel channel, Type value) {                      \
        const PairSetting& s = Pick(channel, Table);                                             \
        SetRegisterSetting(s.reg, s.key, value);                                                 \
    }                                                                                            \
    Type VirtualRegisterModel::Get##Name(ZKR4Channel channel, bool fromDevice) {                 \
        const PairSetting& s = Pick(channel, Table);                                             \
        return Type(GetRegisterSetting(s.reg, s.key, Default(s.def), fromDevice));               \
    }
// For example, SetSDIInputFormatSelect with channel 2 uses the second row:
// kVRMSDIInput2FormatSelect and the key "SDI Input2 Format Select". A new pair needs a table above
// and one line here, plus its declarations in the class.
VRM_PAIR_SETTING(SDIInputFormatSelect, ZKR4SDIInputFormatSelect, kSDIInputFormatSelect)
VRM_PAIR_SETTING(SDIInputStereo3DMode, ZKR4Stereo3DMode, kSDIInputStereo3DMode)
VRM_PAIR_SETTING(SDIInputColorSpaceMode, ZKR4ColorSpaceMode, kSDIInputColorSpaceMode)
VRM_PAIR_SETTING(SDIInputRGBRange, ZKR4RGBRangeMode, kSDIInputRGBRange)
VRM_PAIR_SETTING(SDIOutputStereo3DMode, ZKR4Stereo3DMode, kSDIOutputStereo3DMode)
VRM_PAIR_SETTING(SDIOutputColorSpaceMode, ZKR4ColorSpaceMode, kSDIOutputColorSpaceMode)
VRM_PAIR_SETTING(SDIOutputRGBRange, ZKR4RGBRangeMode, kSDIOutputRGBRange)
VRM_PAIR_SETTING(FrameBufferRGBRangeMode, ZKR4RGBRangeMode, kFrameBufferRGBRange)
VRM_PAIR_SETTING(FrameBufferStereo3DMode, ZKR4Stereo3DMode, kFrameBufferStereo3DMode)
#undef VRM_PAIR_SETTING

// --- Plain virtual-register settings -------------------------------------------------

#define VRM_REGISTER_SETTING(Name, Type, Reg, Key, Def)                                           \
    void VirtualRegisterModel::Set##Name(Type value) { SetRegisterSetting(Reg, Key, int32_t(value)); } \
    Type VirtualRegisterModel::Get##Name(bool fromDevice) {                                       \
        return Type(GetRegisterSetting(Reg, Key, Default(Def), fromDevice));                      \
    }
#define VRM_BOOL_REGISTER_SETTING(Name, Reg, Key, Def)                                            \
    void VirtualRegisterModel::Set##Name(bool value) { SetRegisterSetting(Reg, Key, value ? 1 : 0); } \
    bool VirtualRegisterModel::Get##Name(bool fromDevice) {                                       \
        return GetRegisterSetting(Reg, Key, Default(Def), fromDevice) != 0;                       \
    }

// Conversion, analog video, colour space, gamma, pulldown and pause.
VRM_REGISTER_SETTING(ActiveVideoOutFilter, uint32_t, kVRMActiveVideoOutFilter, "Active Video Out Filter",
                     kDefActiveVideoOutFilter)
VRM_BOOL_REGISTER_SETTING(IsoConvertEnable, kVRMIsoConvertEnable, "Iso Convert Enable", kDefIsoConvertEnable)
VRM_REGISTER_SETTING(AnalogOutputType, ZKR4AnalogType, kVRMAnalogOutputType, "Analog Output Type",
                     kDefAnalogOutputType)
VRM_REGISTER_SETTING(AnalogInputType, ZKR4AnalogType, kVRMAnalogInputType, "Analog Input Type", kDefAnalogInputType)
VRM_REGISTER_SETTING(AnalogOutBlackLevel, ZKR4AnalogBlackLevel, kVRMAnalogOutBlackLevel, "Analog Out Black Level",
                     kDefAnalogOutBlackLevel)
VRM_REGISTER_SETTING(AnalogInBlackLevel, ZKR4AnalogBlackLevel, kVRMAnalogInBlackLevel, "Analog In Black Level",
                     kDefAnalogInBlackLevel)
VRM_REGISTER_SETTING(GammaMode, ZKR4GammaType, kVRMGammaMode, "Gamma Mode", kDefGammaMode)
VRM_REGISTER_SETTING(VideoOutPauseMode, ZKR4PauseModeType, kVRMVideoOutPauseMode, "VideoOut Pause Mode",
                     kDefVideoOutPauseMode)
VRM_REGISTER_SETTING(PulldownPatternMode, ZKR4PulldownPatternType, kVRMPulldownPattern, "Pulldown Pattern",
                     kDefPulldownPattern)
VRM_REGISTER_SETTING(ReversePulldownOffset, uint32_t, kVRMReversePulldownOffset, "Reverse Pulldown Offset",
                     kDefReversePulldownOffset)
VRM_REGISTER_SETTING(ColorSpaceMode, ZKR4ColorSpaceType, kVRMColorSpaceMode, "Color Space Mode", kDefColorSpaceMode)
VRM_REGISTER_SETTING(RGB10Range, ZKR4RGB10Range, kVRMRGB10Range, "RGB10 Range", kDefRGB10Range)
VRM_REGISTER_SETTING(RGBRangeConverterLUTType, ZKR4LutType, kVRMRGBRangeConverterLUT, "RGB Range Converter LUT",
                     kDefRGBRangeConverterLUT)

// Keyer.
VRM_REGISTER_SETTING(DSKMode, ZKR4DSKMode, kVRMDSKMode, "DSK Mode", kDefDSKMode)
VRM_REGISTER_SETTING(DSKForegroundMode, ZKR4DSKForegroundMode, kVRMDSKForegroundMode, "DSK Foreground Mode",
                     kDefDSKForegroundMode)
VRM_REGISTER_SETTING(DSKForegroundFade, int32_t, kVRMDSKForegroundFade, "DSK Foreground Fade", kDefDSKForegroundFade)
VRM_REGISTER_SETTING(DSKAudioMode, ZKR4DSKAudioMode, kVRMDSKAudioMode, "DSK Audio Mode", kDefDSKAudioMode)
VRM_REGISTER_SETTING(MatteColor, uint32_t, kVRMHwFlatMatteValue, "Matte Color", kDefMatteColor)
VRM_REGISTER_SETTING(DSKGraphicFileIndex, uint32_t, kVRMDSKGraphicFileIndex, "DSK Graphic File Index",
                     kDefDSKGraphicFileIndex)

// HDMI video.
VRM_REGISTER_SETTING(HDMIOutColorSpaceModeCtrl, HDMIOutColorSpaceMode, kVRMHDMIOutColorSpaceModeCtrl,
                     "HDMI Output Color Space Mode Ctrl", kDefHDMIOutputColorSpaceModeCtrl)
VRM_REGISTER_SETTING(HDMIOutProtocol, HDMIOutProtocolMode, kVRMHDMIOutProtocol, "HDMI Output Protocol",
                     kDefHDMIOutputProtocol)
VRM_REGISTER_SETTING(HDMIOutStereoSelect, HDMIOutStereoSelect, kVRMHDMIOutStereoSelect, "HDMI Out Stereo Select",
                     kDefHDMIOutStereoSelect)

// Timelapse and pan.
VRM_BOOL_REGISTER_SETTING(TimelapseEnable, kVRMTimelapseEnable, "Timelapse Enable", kDefTimelapseEnable)
VRM_REGISTER_SETTING(TimelapseCaptureValue, uint32_t, kVRMTimelapseCaptureValue, "Timelapse Capture Value",
                     kDefTimelapseCaptureValue)
VRM_REGISTER_SETTING(TimelapseCaptureUnits, TimelapseUnits, kVRMTimelapseCaptureUnits, "Timelapse Capture Units",
                     kDefTimelapseCaptureUnits)
VRM_REGISTER_SETTING(TimelapseIntervalValue, uint32_t, kVRMTimelapseIntervalValue, "Timelapse Interval Value",
                     kDefTimelapseIntervalValue)
VRM_REGISTER_SETTING(TimelapseIntervalUnits, TimelapseUnits, kVRMTimelapseIntervalUnits, "Timelapse Interval Units",
                     kDefTimelapseIntervalUnits)
VRM_REGISTER_SETTING(PanMode, ZKR4PanMode, kVRMPanMode, "PanMode", kDefPanMode)
VRM_REGISTER_SETTING(PanModeOffsetH, uint32_t, kVRMPanModeOffsetH, "PanMode Offset H", kDefPanModeOffsetH)
VRM_REGISTER_SETTING(PanModeOffsetV, uint32_t, kVRMPanModeOffsetV, "PanMode Offset V", kDefPanModeOffsetV)
#undef VRM_REGISTER_SETTING
#undef VRM_BOOL_REGISTER_SETTING

// --- Settings through card operations ---------------------------------------------------

VRM_CARD_SETTING(EveryFrameServices, ZKR4EveryFrameTaskMode, SetEveryFrameServices, GetEveryFrameServices,
                 "Everyframe Task Mode", kDefEveryFrameTaskMode)
VRM_CARD_SETTING(VideoInputSelect, ZKR4InputVideoSelect, SetInputVideoSelect, GetInputVideoSelect, "Video Input",
                 kDefVideoInput)
VRM_CARD_SETTING(SecondaryVideoFormat, ZKR4VideoFormat, SetSecondaryVideoFormat, GetSecondaryVideoFormat,
                 "Secondary Video Format", kDefSecondaryVideoFormat)
VRM_CARD_SETTING(VideoLimiting, ZKR4VideoLimiting, SetVideoLimiting, GetVideoLimiting, "Video Limiting",
                 kDefVideoLimiting)
// The two ranges store under a lower-case "range"; both defaults come from
// the capitalised "HDMI Input Range".
VRM_CARD_SETTING(HDMIInputRange, ZKR4HDMIRange, SetHDMIInputRange, GetHDMIInputRange, "HDMI Input range",
                 kDefHDMIInputRange)
VRM_CARD_SETTING(HDMIOutputRange, ZKR4HDMIRange, SetHDMIOutRange, GetHDMIOutRange, "HDMI Output range",
                 kDefHDMIInputRange)
VRM_CARD_SETTING(HDMIInColorSpace, ZKR4HDMIColorSpace, SetHDMIInColorSpace, GetHDMIInColorSpace,
                 "HDMI Input Color Space", kDefHDMIInputColorSpace)

void VirtualRegisterModel::SetUpConvertMode(ZKR4UpConvertMode mode) {
    // Follows the order of VRM_CARD_SETTING: card first, then store. The mode is stored even if
    // the card refuses it, so the store holds the requested mode and not necessarily the one in
    // force.
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetUpConvertMode(mode));
    StoreInt("Up Convert Mode", mode);
}

// Here a failed card read does fall through to the store, so the 0 the variable starts with is not
// returned as a mode.
ZKR4UpConvertMode VirtualRegisterModel::GetUpConvertMode(bool fromDevice) {
    ZKR4UpConvertMode mode = ZKR4UpConvertMode(0);
    if (fromDevice && BoardOpened() && mCard->GetUpConvertMode(&mode)) return mode;
    return ZKR4UpConvertMode(GetRegistryIntValue("Up Convert Mode", Default(kDefUpConvertMode)));
}

// The card takes a number and the store an integer, so the switch becomes 1 or 0 for each of them.
void VirtualRegisterModel::SetPassLine21(bool pass) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetUCPassLine21(pass ? 1 : 0));
    StoreInt("Pass Line 21", pass ? 1 : 0);
}

bool VirtualRegisterModel::GetPassLine21(bool fromDevice) {
    uint32_t pass = 0;
    // Any number other than 0 from the card means on. A real 0 returns false at once; only a
    // failed call goes on to the store.
    if (fromDevice && BoardOpened() && mCard->GetUCPassLine21(&pass)) return pass != 0;
    return GetRegistryIntValue("Pass Line 21", Default(kDefPassLine21)) != 0;
}

// Independent of the up-convert mode: each has its own card call and key, and setting one leaves
// the other alone.
void VirtualRegisterModel::SetDownConvertMode(ZKR4DownConvertMode mode) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetDownConvertMode(mode));
    StoreInt("Down Convert Mode", mode);
}

// Falls back like GetUpConvertMode, from card to store to default.
ZKR4DownConvertMode VirtualRegisterModel::GetDownConvertMode(bool fromDevice) {
    ZKR4DownConvertMode mode = ZKR4DownConvertMode(0);
    if (fromDevice && BoardOpened() && mCard->GetDownConvertMode(&mode)) return mode;
    return ZKR4DownConvertMode(GetRegistryIntValue("Down Convert Mode", Default(kDefDownConvertMode)));
}

// Sets only the kind of conversion. Whether it is enabled is a separate setting, IsoConvertEnable,
// kept in a virtual register; neither setter touches the other.
void VirtualRegisterModel::SetIsoConvertMode(ZKR4IsoConvertMode mode) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetIsoConvertMode(mode));
    StoreInt("Iso Convert Mode", mode);
}

ZKR4IsoConvertMode VirtualRegisterModel::GetIsoConvertMode(bool fromDevice) {
    ZKR4IsoConvertMode mode = ZKR4IsoConvertMode(0);
    // The card is asked only when the caller wants the device value and a device is open; the
    // order of the tests keeps mCard from being used without one.
    if (fromDevice && BoardOpened() && mCard->GetIsoConvertMode(&mode)) return mode;
    return ZKR4IsoConvertMode(GetRegistryIntValue("Iso Convert Mode", Default(kDefIsoConvertMode)));
}

// The card holds a matrix per channel, but this setting covers channel 1 alone, in the setter and
// the getter alike.
void VirtualRegisterModel::SetColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType matrix) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetColorSpaceMatrixSelect(matrix, ZKR4_CHANNEL1));
    StoreInt("Color Space Matrix", matrix);
}

// A matrix changed on another channel is not seen here; the stored value stands for channel 1 as
// well.
ZKR4ColorSpaceMatrixType VirtualRegisterModel::GetColorSpaceMatrixSelect(bool fromDevice) {
    ZKR4ColorSpaceMatrixType matrix = ZKR4ColorSpaceMatrixType(0);
    if (fromDevice && BoardOpened() && mCard->GetColorSpaceMatrixSelect(&matrix, ZKR4_CHANNEL1)) return matrix;
    return ZKR4ColorSpaceMatrixType(GetRegistryIntValue("Color Space Matrix", Default(kDefColorSpaceMatrix)));
}

#ifdef ZKR4_DIALVO
// Only a second name for the matrix setting: both names share the key and the card's channel 1, so
// a value set through one is read through the other.
void VirtualRegisterModel::SetJqColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType matrix) {
    SetColorSpaceMatrixSelect(matrix);
}

ZKR4ColorSpaceMatrixType VirtualRegisterModel::GetJqColorSpaceMatrixSelect(bool fromDevice) {
    return GetColorSpaceMatrixSelect(fromDevice);
}
#endif

// Kept beside the gamma mode in force; never reaches the device.
void VirtualRegisterModel::SetGammaModeUI(ZKR4GammaType mode) { StoreInt("Gamma Mode UI", mode); }

// Takes the same default as GammaMode, so the two agree until one of them is set. The argument has
// no effect because the value exists only in the store.
ZKR4GammaType VirtualRegisterModel::GetGammaModeUI(bool /*fromDevice*/) {
    return ZKR4GammaType(GetRegistryIntValue("Gamma Mode UI", Default(kDefGammaMode)));
}

// --- User LUT parameters (store only) ------------------------------------------------------

void VirtualRegisterModel::SetUserLUTFilePath(const char* path) { SetRegistryStringValue("User LUT File Path", path); }

// Gives an empty path when none has been stored. The caller owns the buffer and must pass its real
// size, which is handed on as the limit.
void VirtualRegisterModel::GetUserLUTFilePath(char* buffer, int bufferSize, bool /*fromDevice*/) {
    GetRegistryStringValue("User LUT File Path", buffer, bufferSize, "");
}

// Any number is accepted and stored. UploadUserLUT reads it later and builds tables for 0 to 4 and
// 6; with another type it returns false. Setting the type alone uploads nothing.
void VirtualRegisterModel::SetUserLUTType(int32_t type) { StoreInt("User LUT Type", type); }

// Reads the store even when the caller asks for the device, because the type has no register.
int32_t VirtualRegisterModel::GetUserLUTType(bool /*fromDevice*/) {
    return GetRegistryIntValue("User LUT Type", Default(kDefUserLUTType));
}

// Gains read back through single precision; their default is a whole number.
#define VRM_GAIN_SETTING(Colour, Key)                                                               \
    void VirtualRegisterModel::SetUserLUTGain##Colour(double gain) { SetRegistryDoubleValue(Key, gain); } \
    double VirtualRegisterModel::GetUserLUTGain##Colour(bool /*fromDevice*/) {                      \
        return double(float(GetRegistryDoubleValue(Key, double(Default(kDefUserLUTGainRed)))));    \
    }
// The full double is stored and only the read is rounded: 1.1 comes back as about 1.1000000238, so
// comparing it with the value set can fail. The three gains share the default of the red one, and
// the offsets below do likewise, so an untouched store treats all colours alike.
VRM_GAIN_SETTING(Red, "User LUT Gain Red")
VRM_GAIN_SETTING(Green, "User LUT Gain Green")
VRM_GAIN_SETTING(Blue, "User LUT Gain Blue")
#undef VRM_GAIN_SETTING

#define VRM_OFFSET_SETTING(Colour, Key)                                                             \
    void VirtualRegisterModel::SetUserLUTOffset##Colour(int32_t offset) { StoreInt(Key, offset); }  \
    int32_t VirtualRegisterModel::GetUserLUTOffset##Colour(bool /*fromDevice*/) {                   \
        return GetRegistryIntValue(Key, Default(kDefUserLUTOffsetRed));                             \
    }
VRM_OFFSET_SETTING(Red, "User LUT Offset Red")
VRM_OFFSET_SETTING(Green, "User LUT Offset Green")
VRM_OFFSET_SETTING(Blue, "User LUT Offset Blue")
#undef VRM_OFFSET_SETTING
