// Audio settings of the model: input choice, gain, double-rate audio, map,
// analog level and monitor, delays, and the HDMI audio of both directions.
#include "virtualregistermodel.h"
#include "vrmodelinternal.h"
#include "vrmodelregisters.h"

namespace {

const uint32_t kAudioInputBitMask = 0x04000000;  // register 24 bit 26: choice 0 (set) or 1 (clear)
const uint32_t kAudioInputBitShift = 26;

// Models whose analog monitor goes through the card's monitor-source select.
bool IsMonitorSourceModel(ZKR4DeviceID id) {
    switch (id) {
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_TULQXT: return true;
    default: return false;
    }
}

uint32_t AudioSourceWordForChoice(int32_t choice) {
    switch (choice) {
    case 2: return 0x4321;
    case 3: return 0x8765;
    case 4: return 0x14321;
    case 5: return 0x18765;
    case 6: return 0x9999;
    case 7: return 0x10000A;
    default: return 0;
    }
}

}  // namespace

void VirtualRegisterModel::SetAudioInputSelect(ZKR4InputAudioSelect choice) {
    SetRecord record(*this);
    if (BoardOpened()) {
        NoteDevice(mCard->WriteAudioSource(AudioSourceWordForChoice(choice), ZKR4_CHANNEL1));
        if (choice == 0 || choice == 1)
            NoteDevice(WriteDevice(kVRMHwAudControl, choice == 0 ? 1 : 0, kAudioInputBitMask, kAudioInputBitShift));
    }
    StoreInt("Audio Input", choice);
}

ZKR4InputAudioSelect VirtualRegisterModel::GetAudioInputSelect(bool fromDevice) {
    uint32_t word = 0;
    if (!fromDevice || !BoardOpened() || !mCard->ReadAudioSource(&word, ZKR4_CHANNEL1))
        return ZKR4InputAudioSelect(GetRegistryIntValue("Audio Input", Default(kDefAudioInput)));
    if (mDeviceID == DEVICE_ID_FENWY22) return ZKR4InputAudioSelect((word & 0x10000) ? 4 : 2);
    switch (word & 0x110FF0) {
    case 0x320: return ZKR4InputAudioSelect(2);
    case 0x760: return ZKR4InputAudioSelect(3);
    case 0x990: return ZKR4InputAudioSelect(6);
    case 0x10320: return ZKR4InputAudioSelect(4);
    case 0x10760: return ZKR4InputAudioSelect(5);
    case 0x100000: return ZKR4InputAudioSelect(7);
    case 0: break;
    default: return ZKR4InputAudioSelect(8);
    }
    // No embedded source: choices 0 and 1 differ by the breakout hardware.
    switch (GetBreakoutHardware()) {
    case kBreakoutXLRCable: return ZKR4InputAudioSelect(0);
    case kBreakoutBNCCable:
    case kBreakoutP3GBox: return ZKR4InputAudioSelect(1);
    case kBreakoutPBox:
    case kBreakoutPWBox:
    case kBreakoutP3Box:
    case kBreakoutPWivBox: {
        uint32_t control = 0;
        if (!ReadDevice(kVRMHwAudControl, &control)) return ZKR4InputAudioSelect(8);
        return ZKR4InputAudioSelect((control & kAudioInputBitMask) ? 0 : 1);
    }
    default: return ZKR4InputAudioSelect(8);
    }
}

void VirtualRegisterModel::SetAudioGainDisable(bool disable) {
    SetRegisterSetting(kVRMAudioGainDisable, "Audio Gain Disable", disable ? 1 : 0);
}

bool VirtualRegisterModel::GetAudioGainDisable(bool fromDevice) {
    return GetRegisterSetting(kVRMAudioGainDisable, "Audio Gain Disable", Default(kDefAudioGainDisable), fromDevice) !=
           0;
}

void VirtualRegisterModel::SetDBLAudioEnable(bool enable) {
    SetRegisterSetting(kVRMDBLAudioEnable, "DBL Audio Enable", enable ? 1 : 0);
}

bool VirtualRegisterModel::GetDBLAudioEnable(bool fromDevice) {
    return GetRegisterSetting(kVRMDBLAudioEnable, "DBL Audio Enable", Default(kDefDBLAudioEnable), fromDevice) != 0;
}

void VirtualRegisterModel::SetAudioMapSelect(ZKR4AudioMapSelect map) {
    SetRegisterSetting(kVRMAudioMapSelect, "Audio Map Select", map);
}

ZKR4AudioMapSelect VirtualRegisterModel::GetAudioMapSelect(bool fromDevice) {
    return ZKR4AudioMapSelect(
        GetRegisterSetting(kVRMAudioMapSelect, "Audio Map Select", Default(kDefAudioMapSelect), fromDevice));
}

void VirtualRegisterModel::SetAudioAnalogLevel(ZKR4AudioLevel level) {
    SetRecord record(*this);
    if (BoardOpened()) {
        if (mDeviceID == DEVICE_ID_TULQXT)
            NoteDevice(WriteDevice(kVRMHwAudControl, uint32_t(level), 0x60000000, 29));
        else
            NoteDevice(mCard->SetAudioAnalogLevel(level, ZKR4_AUDIOSYSTEM_1));
    }
    StoreInt("Analog Audio Level", level);
}

// On an open card the device's answer is taken; a failed card query (on the
// models other than TulqXT) falls back to the store like the other getters.
ZKR4AudioLevel VirtualRegisterModel::GetAudioAnalogLevel(bool fromDevice) {
    if (fromDevice && BoardOpened()) {
        if (mDeviceID == DEVICE_ID_TULQXT) {
            uint32_t level = 0;
            ReadDevice(kVRMHwAudControl, &level, 0x60000000, 29);
            return ZKR4AudioLevel(level);
        }
        ZKR4AudioLevel level = ZKR4AudioLevel(0);
        if (mCard->GetAudioAnalogLevel(level, ZKR4_AUDIOSYSTEM_1)) return level;
    }
    return ZKR4AudioLevel(GetRegistryIntValue("Analog Audio Level", Default(kDefAnalogAudioLevel)));
}

void VirtualRegisterModel::SetAudioInputDelay(int32_t delay) {
    SetRegisterSetting(kVRMAudioInputDelay, "Audio Input Delay", delay);
}

int32_t VirtualRegisterModel::GetAudioInputDelay(bool fromDevice) {
    return GetRegisterSetting(kVRMAudioInputDelay, "Audio Input Delay", Default(kDefAudioInputDelay), fromDevice);
}

void VirtualRegisterModel::SetAudioOutputDelay(int32_t delay) {
    SetRegisterSetting(kVRMAudioOutputDelay, "Audio Output Delay", delay);
}

int32_t VirtualRegisterModel::GetAudioOutputDelay(bool fromDevice) {
    return GetRegisterSetting(kVRMAudioOutputDelay, "Audio Output Delay", Default(kDefAudioOutputDelay), fromDevice);
}

void VirtualRegisterModel::SetAnalogMonitorOut(ZKR4AudioMonitorSelect select) {
    SetRecord record(*this);
    if (BoardOpened()) {
        if (IsMonitorSourceModel(mDeviceID))
            NoteDevice(mCard->SetAudioOutputMonitorSource(select, ZKR4_CHANNEL1));
        else
            NoteDevice(WriteDevice(kVRMHwAudControl, uint32_t(select), 0x03000000, 24));
    }
    StoreInt("Analog Audio Monitor Out", select);
}

ZKR4AudioMonitorSelect VirtualRegisterModel::GetAnalogMonitorOut(bool fromDevice) {
    if (fromDevice && BoardOpened()) {
        if (IsMonitorSourceModel(mDeviceID)) {
            ZKR4AudioMonitorSelect select = ZKR4AudioMonitorSelect(0);
            if (mCard->GetAudioOutputMonitorSource(&select, nullptr)) return select;
        } else {
            uint32_t select = 0;
            if (ReadDevice(kVRMHwAudControl, &select, 0x03000000, 24)) return ZKR4AudioMonitorSelect(select);
        }
    }
    return ZKR4AudioMonitorSelect(GetRegistryIntValue("Analog Audio Monitor Out", Default(kDefAnalogAudioMonitorOut)));
}

VRM_CARD_SETTING(HDMIOutAudioChannels, ZKR4HDMIAudioChannels, SetHDMIOutAudioChannels, GetHDMIOutAudioChannels,
                 "HDMI Audio Channels", kDefHDMIAudioChannels)

void VirtualRegisterModel::SetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels channels, uint32_t map) {
    SetRecord record(*this);
    if (BoardOpened()) {
        if (channels == ZKR4_HDMIAudio8Channels)
            NoteDevice(mCard->SetHDMIOutAudioSource8Channel(ZKR4Audio8ChannelSelect(map), ZKR4_CHANNEL1));
        else
            NoteDevice(mCard->SetHDMIOutAudioSource2Channel(ZKR4AudioChannelPair(map), ZKR4_CHANNEL1));
    }
    StoreInt("HDMI Audio Channel Map", int32_t(map));
}

uint32_t VirtualRegisterModel::GetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels channels, bool fromDevice) {
    if (fromDevice && BoardOpened()) {
        if (channels == ZKR4_HDMIAudio8Channels) {
            ZKR4Audio8ChannelSelect map = ZKR4Audio8ChannelSelect(0);
            if (mCard->GetHDMIOutAudioSource8Channel(&map, nullptr)) return uint32_t(map);
        } else {
            ZKR4AudioChannelPair map = ZKR4AudioChannelPair(0);
            if (mCard->GetHDMIOutAudioSource2Channel(&map, nullptr)) return uint32_t(map);
        }
    }
    return uint32_t(GetRegistryIntValue("HDMI Audio Channel Map", Default(kDefHDMIAudioChannelMap)));
}

// Count 0 runs the input's sample-rate converter, any other count bypasses it.
void VirtualRegisterModel::SetHDMIInAudioChannelCount(ZKR4HDMIAudioChannels count) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetHDMIAudioSampleRateConverterEnable(count == 0));
    StoreInt("HDMI Input Channel Count", count);
}

ZKR4HDMIAudioChannels VirtualRegisterModel::GetHDMIInAudioChannelCount(bool fromDevice) {
    bool enabled = false;
    if (fromDevice && BoardOpened() && mCard->GetHDMIAudioSampleRateConverterEnable(&enabled))
        return ZKR4HDMIAudioChannels(enabled ? 0 : 1);
    return ZKR4HDMIAudioChannels(GetRegistryIntValue("HDMI Input Channel Count", Default(kDefHDMIInputChannelCount)));
}

void VirtualRegisterModel::SetHDMIInAudioChannels(ZKR4AudioChannelPair pair) {
    SetRegisterSetting(kVRMHwHDMIInputControl, "HDMI Input Channels", pair, 0x0C, 2);
}

ZKR4AudioChannelPair VirtualRegisterModel::GetHDMIInAudioChannels(bool fromDevice) {
    return ZKR4AudioChannelPair(GetRegisterSetting(kVRMHwHDMIInputControl, "HDMI Input Channels",
                                                   Default(kDefHDMIInputChannels), fromDevice, 0x0C, 2));
}
