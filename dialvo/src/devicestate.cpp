// The device-state snapshot: filling it from the model and the card, change
// detection, and the SDI transport types of inputs and outputs.
#include "devicestate.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "cpsupport.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

const uint32_t kVRegFramesPerVertical = 10377;
const uint32_t kVRegSnapshot10166 = 10166;
const uint32_t kVRegHDMIOutColorSpaceStatus = 10167;
const uint32_t kRegStatus = 21;
const uint32_t kRegLTCInOnRef = 95;
const uint32_t kRegLTCInLow = 112;
const uint32_t kRegLTCInHigh = 113;
const uint32_t kRegHDMIOutControl = 125;
const uint32_t kRegHDMIInputStatus = 126;

const ZKR4WidgetID kWidgetSecondaryOut = ZKR4WidgetID(36);
const ZKR4WidgetID kWidgetFifthSdiOut = ZKR4WidgetID(60);

const uint32_t kOEMApplication = 0x4F454D20;  // 'OEM '

// The mask 1 << bit and the matching shift ask for that bit alone, as 0 or 1. The value starts at
// 0, so a read that writes nothing gives 0.
uint32_t Bit(VirtualRegisterModel& model, uint32_t reg, int bit) {
    uint32_t value = 0;
    model.ReadRegister(reg, &value, 1u << bit, uint32_t(bit), 0);
    return value;
}

// The HDMI input is the current input select and carries a 4K format.
bool Hdmi4KIn(const DeviceState& state, const ZKR4DeviceInfo& info) {
    if (CpSupport::GetInputVideoTypeForIndex(info.deviceID, state.inputVideoSelect) != kInputTypeHdmi)
        return false;
    // The input select doubles as an index into inputVideoFormat, so it is checked against the
    // array's size before use.
    int entry = int(state.inputVideoSelect);
    if (entry < 0 || entry >= kMaxInputs)
        return false;
    return Is4KFormat(state.inputVideoFormat[entry]);
}

// The callers compare this scale with 3000 to tell the lower frame rates from the higher ones.
uint32_t RateScale(ZKR4VideoFormat format) {
    return GetScaleFromFrameRate(GetZKR4FrameRateFromVideoFormat(format));
}

}  // namespace

// All-zero bytes have to be a valid value for every member, so DeviceState must stay a plain
// structure. The cast to void* tells the compiler that overwriting the raw bytes is intended.
void ClearDeviceState(DeviceState& state) { std::memset(static_cast<void*>(&state), 0, sizeof(state)); }

// Compares member by member, so padding bytes cannot cause a false difference. A new field has to
// be added here before a change in it counts. The transport types of inputs and outputs are left
// out: TakeDeviceState computes them only after this comparison.
bool DeviceStateDiffers(const DeviceState& a, const DeviceState& b) {
#define VYX_SAME(m) (a.m == b.m)
    bool same = VYX_SAME(online) && VYX_SAME(channel1Mode) && VYX_SAME(videoFormat) &&
                VYX_SAME(secondaryVideoFormat) && VYX_SAME(outputVideoFormat) && VYX_SAME(frameBufferFormat1) &&
                VYX_SAME(frameBufferFormat2) && VYX_SAME(quarterSizeMode1) && VYX_SAME(streamingApplication) &&
                VYX_SAME(everyFrameServices) && VYX_SAME(framesPerVertical) && VYX_SAME(inputVideoSelect) &&
                // The reference in use follows the choice a frame later,
                // when the device's every-frame task applies it.
                VYX_SAME(displayReferenceSelect) && VYX_SAME(referenceSource) && VYX_SAME(referenceVideoFormat) &&
                VYX_SAME(hdmiOutputSelect) &&
                VYX_SAME(analogOutputSelect) && VYX_SAME(sdiOutTransportType) && VYX_SAME(virtualRegister10166) &&
                VYX_SAME(analogOutputType) && VYX_SAME(analogOutBlackLevel) && VYX_SAME(audioAnalogLevel) &&
                VYX_SAME(reserved[0]) && VYX_SAME(reserved[1]) && VYX_SAME(reserved[2]) && VYX_SAME(crop2K) &&
                VYX_SAME(gammaMode) && VYX_SAME(lutType) && VYX_SAME(isoConvertMode) &&
                VYX_SAME(isoConvertEnable) && VYX_SAME(timelapseEnable) && VYX_SAME(timelapseCaptureValue) &&
                VYX_SAME(timelapseCaptureUnits) && VYX_SAME(timelapseIntervalValue) &&
                VYX_SAME(timelapseIntervalUnits) && VYX_SAME(analogInputType) &&
                VYX_SAME(frameBufferStereo3DMode) && VYX_SAME(frameBufferRGBRange) && VYX_SAME(rgb10Range) &&
                VYX_SAME(hdmiInputRange) && VYX_SAME(hdmiInAudioChannels) && VYX_SAME(hdmiInAudioChannelCount) &&
                VYX_SAME(hdmiInColorSpace) && VYX_SAME(hdmiInIsDVI) && VYX_SAME(hdmiInIsRGB) &&
                VYX_SAME(hdmiInIs10Bit) && VYX_SAME(hdmiOutputRange) && VYX_SAME(hdmiOutProtocol) &&
                VYX_SAME(hdmiOutAudioChannels) && VYX_SAME(hdmiOutAudioSource) && VYX_SAME(hdmiOutIsDVI) &&
                VYX_SAME(hdmiOutColorSpaceModeCtrl) && VYX_SAME(hdmiOutColorSpaceStatus) &&
                VYX_SAME(hdmiOutStereoSelect) && VYX_SAME(hdmiOut3DPresent) && VYX_SAME(hdmiOut3DMode) &&
                VYX_SAME(timecodeBurnInMode) && VYX_SAME(dskMode) && VYX_SAME(defaultVideoOutMode) &&
                VYX_SAME(activeVideoOutFilter) && VYX_SAME(vancMode) && VYX_SAME(enableVANCData) &&
                VYX_SAME(ltcOnRefIn) && VYX_SAME(ltcInPresent) && VYX_SAME(ltcInTimecode.Low) &&
                VYX_SAME(ltcInTimecode.High);
    // The loop condition lets the body run only while everything so far was equal, so the plain
    // assignment cannot hide an earlier difference.
    for (int i = 0; same && i < 2; i++) {
        same = VYX_SAME(input3GPresent[i]) && VYX_SAME(input3GbPresent[i]) && VYX_SAME(sdiInputFormatSelect[i]) &&
               VYX_SAME(sdiInputRGBRange[i]) && VYX_SAME(sdiInputStereo3DMode[i]) &&
               VYX_SAME(sdiOutputRGBRange[i]) && VYX_SAME(sdiOutputStereo3DMode[i]);
    }
    for (int i = 0; same && i < 4; i++)
        same = VYX_SAME(inputVideoFormat[i]) && VYX_SAME(sdiOutputSelect[i]);
#undef VYX_SAME
    return !same;
}

// Builds a new snapshot in a local state, compares it with the one held by support, adds the
// derived transport types and then replaces the old one. Returns true when a compared field
// changed. With pretendHardware the state counts as online even without a device.
bool TakeDeviceState(CpSupport& support, bool pretendHardware) {
    VirtualRegisterModel& model = support.GetModel();
    const ZKR4DeviceInfo& info = support.GetBoardInfo();
    const ZKR4DeviceID id = info.deviceID;
    DeviceState s;
    // Many fields below are filled only when the device has the connector or feature. Starting
    // from zeros gives the others the same value on every pass, so they never show up as changes.
    ClearDeviceState(s);
    // One tick's reads open the settings store once.
    std::unique_ptr<VyxPersistenceScope> storeScope = model.OpenStoreScope(false);
    const bool opened = model.BoardOpened();
    // Null while no device is open; every direct call on the card below depends on that test.
    CZKR4VidProc* card = opened ? model.GetCard() : nullptr;

    s.online = model.IsOnline() || pretendHardware;
    s.videoFormat = s.online ? model.GetVideoFormat(true) : ZKR4VideoFormat(0);
    s.secondaryVideoFormat = model.GetSecondaryVideoFormat(true);
    s.outputVideoFormat = s.videoFormat;
    s.defaultVideoOutMode = model.GetDefaultVideoOutMode(true);
    s.inputVideoSelect = model.GetVideoInputSelect(true);
    // One setting, read for channel 1, fills both entries; the same holds for the two fields
    // below.
    s.sdiInputFormatSelect[0] = s.sdiInputFormatSelect[1] = model.GetSDIInputFormatSelect(ZKR4_CHANNEL1, true);
    s.sdiInputRGBRange[0] = s.sdiInputRGBRange[1] = model.GetSDIInputRGBRange(ZKR4_CHANNEL1, true);
    s.sdiInputStereo3DMode[0] = s.sdiInputStereo3DMode[1] = model.GetSDIInputStereo3DMode(ZKR4_CHANNEL1, true);
    s.everyFrameServices = model.GetEveryFrameServices(true);
    s.streamingApplication = model.GetStreamingApplication();
    // With no application registered and bit 0 of the services clear, the device is recorded as
    // held by the OEM application. Services of 2 lead to this, while services of 3 leave the field
    // at 0.
    if (s.streamingApplication == 0 && (s.everyFrameServices & 1) == 0)
        s.streamingApplication = kOEMApplication;

    // Inputs: SDI inputs, then the HDMI input, then the analog input.
    const bool quiet = !s.online || !card;
    // The device's own count is capped at the array size, so a larger count cannot write past the
    // arrays.
    const int sdiInputs = std::min<int>(info.videoInputs, kMaxSdiInputs);
    for (int i = 0; i < sdiInputs; i++) {
        s.input3GPresent[i] = model.GetInput3GPresent(i);
        s.input3GbPresent[i] = model.GetInput3GbPresent(i);
        ZKR4VideoFormat f = quiet ? ZKR4VideoFormat(0) : support.GetSdiInVideoFormat(i);
        s.inputVideoFormat[i] = GetTransportCompatibleFormat(f, s.videoFormat);
        // Acts on the odd input of each pair, when the even one has already been filled: at i = 1
        // both entry 0 and entry 1 are replaced by their paired formats. At an even i the partner
        // would not have been read yet.
        if (IsVideoFormatB(s.videoFormat) && (i & 1) && s.inputVideoSelect == 5) {
            s.inputVideoFormat[i - 1] = CpSupport::GetPairedZKR4VideoFormatB(s.inputVideoFormat[i - 1]);
            s.inputVideoFormat[i] = CpSupport::GetPairedZKR4VideoFormatB(s.inputVideoFormat[i]);
        }
    }
    // Entries follow one another without gaps. With two SDI inputs, HDMI takes entry 2 and analog
    // entry 3; without an HDMI input, analog moves up to entry 2.
    int next = sdiInputs;
    if (info.hdmiVideoInputs > 0 && next < kMaxInputs)
        s.inputVideoFormat[next++] = quiet ? ZKR4VideoFormat(0) : card->GetHDMIInputVideoFormat();
    if (info.analogVideoInputs > 0 && next < kMaxInputs)
        s.inputVideoFormat[next++] = quiet ? ZKR4VideoFormat(0) : card->GetAnalogInputVideoFormat();

    if (card) {
        card->GetMode(ZKR4_CHANNEL1, &s.channel1Mode);
        card->GetFrameBufferFormat(ZKR4_CHANNEL1, &s.frameBufferFormat1);
        card->GetFrameBufferFormat(ZKR4_CHANNEL2, &s.frameBufferFormat2);
        card->GetFrameBufferQuarterSizeMode(ZKR4_CHANNEL1, &s.quarterSizeMode1);
        card->ReadRegister(kVRegFramesPerVertical, &s.framesPerVertical);
    } else {
        // Without a card the direction comes from the default output mode: 1 means capture and
        // anything else display. One frame per vertical keeps the rules for several frames from
        // applying.
        s.channel1Mode = s.defaultVideoOutMode == 1 ? ZKR4_MODE_CAPTURE : ZKR4_MODE_DISPLAY;
        s.frameBufferFormat1 = s.frameBufferFormat2 = ZKR4FrameBufferFormat(1);
        s.framesPerVertical = 1;
    }

    // Stays in place when the device is offline or not open, since the card is not asked then.
    s.referenceSource = ZKR4ReferenceSource(3);
    if (!quiet)
        card->GetReference(&s.referenceSource);
    s.displayReferenceSelect = model.GetDisplayReferenceSelect(true);
    s.referenceVideoFormat = s.online ? model.GetReferenceVideoFormat(true) : ZKR4VideoFormat(0);
    s.hdmiOutputSelect = model.GetHDMIOutputSelect(true);
    s.analogOutputSelect = model.GetAnalogOutputSelect(true);
    s.sdiOutputSelect[0] = model.GetSDIOutputSelect(ZKR4_CHANNEL1, true);
    s.sdiOutputSelect[1] = model.GetSDIOutputSelect(ZKR4_CHANNEL2, true);
    // On 4K devices the third and fourth entries repeat the selections of channels 1 and 2; other
    // devices have separate selections for channels 3 and 4.
    s.sdiOutputSelect[2] = model.GetSDIOutputSelect(info.can4KVideo ? ZKR4_CHANNEL1 : ZKR4_CHANNEL3, true);
    s.sdiOutputSelect[3] = model.GetSDIOutputSelect(info.can4KVideo ? ZKR4_CHANNEL2 : ZKR4_CHANNEL4, true);
    if (ZKR4DeviceCanDoWidget(id, kWidgetFifthSdiOut))
        s.sdiOutputSelect[4] = model.GetSDIOutputSelect(ZKR4Channel(4), true);
    // The user's setting counts only on a device with 3G output and at least two outputs.
    // Otherwise the value is fixed: 3 without 3G, 4 with a single 3G output. SdiOutTransportType
    // builds its choices on this value, so it must be set before that call.
    if (!info.can3GOut)
        s.sdiOutTransportType = ZKR4SDITransportType(3);
    else if (info.videoOutputs < 2)
        s.sdiOutTransportType = ZKR4SDITransportType(4);
    else
        s.sdiOutTransportType = model.GetSDIOutTransportType(ZKR4_CHANNEL1, true);
    model.ReadRegister(kVRegSnapshot10166, &s.virtualRegister10166, 0);
    s.analogOutputType = model.GetAnalogOutputType(true);
    s.analogOutBlackLevel = model.GetAnalogOutBlackLevel(true);
    s.audioAnalogLevel = model.GetAudioAnalogLevel(true);
    s.crop2K = false;
    s.gammaMode = model.GetGammaMode(true);
    s.lutType = model.GetLUTType();
    s.isoConvertMode = model.GetIsoConvertMode(true);
    s.isoConvertEnable = model.GetIsoConvertEnable(true);
    s.timelapseEnable = model.GetTimelapseEnable(true);
    s.timelapseCaptureValue = model.GetTimelapseCaptureValue(true);
    s.timelapseCaptureUnits = model.GetTimelapseCaptureUnits(true);
    s.timelapseIntervalValue = model.GetTimelapseIntervalValue(true);
    s.timelapseIntervalUnits = model.GetTimelapseIntervalUnits(true);
    // Left at zero on a device without an analog input.
    if (info.analogVideoInputs > 0)
        s.analogInputType = model.GetAnalogInputType(true);
    s.sdiOutputRGBRange[0] = s.sdiOutputRGBRange[1] = model.GetSDIOutputRGBRange(ZKR4_CHANNEL1, true);
    s.sdiOutputStereo3DMode[0] = s.sdiOutputStereo3DMode[1] = model.GetSDIOutputStereo3DMode(ZKR4_CHANNEL1, true);
    s.frameBufferStereo3DMode = model.GetFrameBufferStereo3DMode(ZKR4_CHANNEL1, true);
    s.frameBufferRGBRange = model.GetFrameBufferRGBRangeMode(ZKR4_CHANNEL1, true);
    s.rgb10Range = model.GetRGB10Range(true);
    if (info.hdmiVideoInputs > 0) {
        s.hdmiInputRange = model.GetHDMIInputRange(true);
        s.hdmiInAudioChannels = model.GetHDMIInAudioChannels(true);
        s.hdmiInAudioChannelCount = model.GetHDMIInAudioChannelCount(true);
        s.hdmiInColorSpace = model.GetHDMIInColorSpace(true);
        s.hdmiInIsDVI = Bit(model, kRegHDMIInputStatus, 27);
        s.hdmiInIsRGB = Bit(model, kRegHDMIInputStatus, 2);
        s.hdmiInIs10Bit = Bit(model, kRegHDMIInputStatus, 3);
    }
    // These two values stand for a device without an HDMI output. With one, the channel setting is
    // read from the model, and the 3D mode becomes 0 unless the card reports another.
    s.hdmiOutAudioChannels = ZKR4HDMIAudioChannels(1);
    s.hdmiOut3DMode = ZKR4HDMIOut3DMode(8);
    if (info.hdmiVideoOutputs > 0) {
        s.hdmiOutputRange = model.GetHDMIOutputRange(true);
        s.hdmiOutProtocol = model.GetHDMIOutProtocol(true);
        s.hdmiOutAudioChannels = model.GetHDMIOutAudioChannels(true);
        if (CpSupport::IsChannelMapModel(id) && card) {
            ZKR4Channel channel = ZKR4_CHANNEL1;
            // The same field holds one of two enumerations: an eight-channel selection when
            // hdmiOutAudioChannels is nonzero, a channel pair when it is zero. Code that reads
            // hdmiOutAudioSource must look at hdmiOutAudioChannels first. The channel also
            // returned by the card is not kept.
            if (s.hdmiOutAudioChannels != 0) {
                ZKR4Audio8ChannelSelect select = ZKR4Audio8ChannelSelect(0);
                card->GetHDMIOutAudioSource8Channel(&select, &channel);
                s.hdmiOutAudioSource = uint32_t(select);
            } else {
                ZKR4AudioChannelPair pair = ZKR4AudioChannelPair(0);
                card->GetHDMIOutAudioSource2Channel(&pair, &channel);
                s.hdmiOutAudioSource = uint32_t(pair);
            }
        }
        s.hdmiOutIsDVI = Bit(model, kRegHDMIOutControl, 30);
        s.hdmiOutColorSpaceModeCtrl = model.GetHDMIOutColorSpaceModeCtrl(true);
        model.ReadRegister(kVRegHDMIOutColorSpaceStatus, &s.hdmiOutColorSpaceStatus, 0);
        s.hdmiOutStereoSelect = model.GetHDMIOutStereoSelect(true);
        s.hdmiOut3DMode = ZKR4HDMIOut3DMode(0);
        if (ZKR4DeviceCanDoHDMIOutStereo(id) && card) {
            card->GetHDMIOut3DPresent(&s.hdmiOut3DPresent);
            card->GetHDMIOut3DMode(&s.hdmiOut3DMode);
        }
    }
    s.timecodeBurnInMode = model.GetTimecodeBurnInMode(true);
    s.dskMode = model.GetDSKMode(true);
    s.activeVideoOutFilter = model.GetActiveVideoOutFilter(true);
    s.vancMode = model.GetVANCMode(true);
    s.enableVANCData = model.GetEnableVANCData();
    if (info.canLTCInOnRefPort) {
        s.ltcOnRefIn = Bit(model, kRegLTCInOnRef, 4) != 0;
        s.ltcInPresent = Bit(model, kRegStatus, 17) != 0;
        // Without a signal the timecode stays zero, so old register contents are not shown. While
        // one is present, each new timecode makes the snapshot differ.
        if (s.ltcInPresent) {
            model.ReadRegister(kRegLTCInLow, &s.ltcInTimecode.Low, 0);
            model.ReadRegister(kRegLTCInHigh, &s.ltcInTimecode.High, 0);
        }
    }

    // A reference to the stored snapshot, so the comparison has to come before the assignment at
    // the end.
    DeviceState& previous = support.GetDeviceState();
    const bool changed = DeviceStateDiffers(s, previous);

    // An open device gets types only for the connectors it has, and the rest stay 0. With no
    // device open, all entries are computed.
    const int outputs = opened ? std::min<int>(info.videoOutputs, kMaxSdiOutputs) : kMaxSdiOutputs;
    // The transport rules read formats, selections and modes from the snapshot, so they run once
    // all of those are filled in.
    for (int o = 0; o < outputs; o++)
        s.outputTransportType[o] = SdiOutTransportType(o, s, info);
    const int inputs = opened ? std::min<int>(info.videoInputs, kMaxSdiInputs) : kMaxSdiInputs;
    for (int i = 0; i < inputs; i++)
        s.inputTransportType[i] = SdiInTransportType(i, s, info);

    previous = s;
    return changed;
}

// The rules are tried from top to bottom and the first match decides, so their order matters: the
// fifth output, raw capture, 4K, then the ordinary formats. Outputs are numbered from 0.
ZKR4SDITransportType SdiOutTransportType(int output, const DeviceState& state, const ZKR4DeviceInfo& info) {
    typedef ZKR4SDITransportType T;
    const ZKR4VideoFormat fmt = state.videoFormat;
    const ZKR4OutputVideoSelect* sel = state.sdiOutputSelect;
    const int setting = state.sdiOutTransportType;
    // The two variants depend on the setting: 4 gives x = 4 and y = 4, 3 gives x = 2 and y = 3,
    // and any other value gives x = 2 and y = 4.
    const T x = T(setting == 4 ? 4 : 2);
    const T y = T(setting == 3 ? 3 : 4);

    // The fifth output follows the selection of the third, sel[2], and is finished here before the
    // raw and capture rules. In 4K, a selection of 2 gives 4, otherwise a high frame rate gives x
    // and a lower one 1.
    if (output == 4) {
        if (Is4KFormat(fmt)) {
            if (sel[2] == 2)
                return T(4);
            return CpSupport::Is4kHfr(fmt) ? x : T(1);
        }
        if (IsVideoFormatA(fmt))
            return x;
        if (IsVideoFormatB(fmt) || sel[2] == 2 || sel[2] == 4)
            return T(4);
        return T(1);
    }
    // Output 4 has already returned, so only 0 to 3 pass, and sel[output] below stays within the
    // entries that are filled in.
    if (output < 0 || output > 4)
        return T(0);
    const bool capture = state.channel1Mode == ZKR4_MODE_CAPTURE;
    // Raw capture with two or more frames per vertical uses only outputs 2 and 3, and only up to a
    // rate scale of 3000. At 2400, output 2 gives 6 and output 0 gives 0; at 6000 all of them give
    // 0.
    if (IsRaw(state.frameBufferFormat1) && capture && state.framesPerVertical >= 2) {
        if (RateScale(fmt) <= 3000)
            return T(output == 2 || output == 3 ? 6 : 0);
        return T(0);
    }
    if (Is4KFormat(fmt) && info.videoOutputs >= 4) {
        // The outputs carry 4K during display, or during capture from a 4K HDMI input; other 4K
        // capture gives 0. At high frame rates the setting decides between 8 and 7, otherwise a
        // selection of 2 gives 8 and anything else 5.
        if (!capture || Hdmi4KIn(state, info)) {
            if (CpSupport::Is4kHfr(fmt))
                return T(setting == 4 ? 8 : 7);
            return T(sel[output] == 2 ? 8 : 5);
        }
        return T(0);
    }
    // With four or more outputs, formats other than 4K leave the first two unused, so only outputs
    // 2 and 3 reach the rules below.
    if (info.videoOutputs >= 4 && output <= 1)
        return T(0);
    if (IsVideoFormatA(fmt))
        return x;
    if (IsVideoFormatB(fmt))
        return y;
    // A selection counts only when the device has the matching ability: 3 needs RGB with alpha, 4
    // needs stereo. Otherwise the later rules decide, and the last one gives 1.
    if ((info.canRGBAlphaOut && sel[output] == 3) || (info.canStereoOut && sel[output] == 4))
        return y;
    if ((ZKR4DeviceCanDoWidget(info.deviceID, kWidgetSecondaryOut) || info.canRateConvert) && sel[output] == 1)
        return T(1);
    if (info.canDualLink && sel[output] == 2)
        return y;
    return T(1);
}

// Same scheme as for the outputs: the first matching rule decides, with raw capture ahead of 4K
// and 4K ahead of the rest. What the input itself detects matters only where no earlier rule has
// settled the type.
ZKR4SDITransportType SdiInTransportType(int input, const DeviceState& state, const ZKR4DeviceInfo& info) {
    typedef ZKR4SDITransportType T;
    if (input < 0 || input >= kMaxSdiInputs)
        return T(0);
    const ZKR4VideoFormat fmt = state.videoFormat;
    const bool capture = state.channel1Mode == ZKR4_MODE_CAPTURE;
    const bool firstPair = input <= 1;
    // Above a rate scale of 3000 every input gives 7. Below that only the first two are used: with
    // two frames per vertical, input 1 gives 6 and input 2 gives 0; with one frame, input 1 gives
    // 4.
    if (IsRaw(state.frameBufferFormat1) && capture) {
        if (RateScale(fmt) > 3000)
            return T(7);
        if (state.framesPerVertical > 1)
            return T(firstPair ? 6 : 0);
        return T(firstPair ? 4 : 0);
    }
    if (Is4KFormat(fmt)) {
        // In 4K the SDI inputs count only while capturing from them, not during display or capture
        // from a 4K HDMI input.
        if (!capture || Hdmi4KIn(state, info))
            return T(0);
        if (!state.input3GPresent[input])
            return T(5);
        return T(state.input3GbPresent[input] ? 8 : 7);
    }
    if (info.videoInputs >= 4 && (input == 2 || input == 3))
        return T(0);
    // Input select 5 takes both inputs of a pair together, as in the pairing step of
    // TakeDeviceState, so the type is 3 whatever the 3G flags say.
    if (info.videoInputs >= 2 && state.inputVideoSelect == 5)
        return T(3);
    if (!state.input3GPresent[input])
        return T(1);
    // The 3Gb flag is consulted only once 3G is present: 4 with it and 2 without, while an input
    // with no 3G signal has already returned 1.
    return T(state.input3GbPresent[input] ? 4 : 2);
}
