// Model operations on the driver: format lock, driver start, streaming owner,
// identity, status queries, RP188, the video-processing set-up, the driver's
// debug settings, and the small settings of the settings application.
#include <cstring>

#include "virtualregistermodel.h"
#include "vrmodelinternal.h"
#include "vrmodelregisters.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

const int kFilterFieldSize = 128;  // each debug filter: 127 characters and a zero

}  // namespace

// --- Driver and identity ------------------------------------------------------------

void VirtualRegisterModel::LockFormat() {
    if (BoardOpened()) mCard->LockFormat();
}

void VirtualRegisterModel::StartDriver(DriverStartPhase phase) {
    if (BoardOpened()) mCard->StartDriver(phase);
}

bool VirtualRegisterModel::GetStreamingApplication(uint32_t* appCode, int32_t* processID) {
    if (!BoardOpened()) return false;
    mCard->GetStreamingApplication(appCode, processID);
    return true;
}

uint32_t VirtualRegisterModel::GetStreamingApplication() {
    uint32_t code = 0;
    int32_t pid = 0;
    if (!GetStreamingApplication(&code, &pid)) return 0;
    return pid != 0 ? code : 0;
}

bool VirtualRegisterModel::GetBoardInfo(ZKR4DeviceInfo& info) {
    CZKR4DeviceScanner scanner(true, DEVICETYPE_ZKR4);
    return scanner.GetDeviceInfo(uint32_t(mBoardNumber), info, false);
}

uint32_t VirtualRegisterModel::GetVideoWriteSize(ZKR4VideoFormat format, ZKR4FrameBufferFormat fbFormat, bool tallVANC,
                                                 bool tallerVANC) {
    return ::GetVideoWriteSize(format, fbFormat, tallVANC, tallerVANC);
}

// --- Status ---------------------------------------------------------------------------

namespace {

uint32_t ReadWhole(CZKR4VidProc* card, uint32_t reg) {
    uint32_t v = 0;
    card->ReadRegister(reg, &v, 0xFFFFFFFF, 0);
    return v;
}

}  // namespace

bool VirtualRegisterModel::IsOnline() { return BoardOpened() && ReadWhole(mCard, kVRMOnline) != 0; }

uint32_t VirtualRegisterModel::GetDesktopFrameBufferStatus() {
    return BoardOpened() ? ReadWhole(mCard, kVRMDesktopFrameBufferStatus) : 255;
}

bool VirtualRegisterModel::IsDestkopEnabled() { return BoardOpened() && ReadWhole(mCard, kVRMDesktopEnabled) != 0; }

uint32_t VirtualRegisterModel::GetPowerCycleCount() {
    return BoardOpened() ? ReadWhole(mCard, kVRMPowerCycleCount) : mLastPowerCycleCount;
}

bool VirtualRegisterModel::IsPCIePelm() { return BoardOpened() && (ReadWhole(mCard, kVRMHwDMAControl) & 0x80) != 0; }

uint32_t VirtualRegisterModel::GetBreakoutHardware() {
    if (!BoardOpened()) return kBreakoutNone;
    uint32_t control = 0;
    if (!ReadDevice(kVRMHwAudControl, &control)) return kBreakoutNone;
    const bool box = (control & 0x8000000) != 0;
    switch (mDeviceID) {
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC: return box ? kBreakoutP3GBox : kBreakoutBNCCable;
    case DEVICE_ID_WOV_PLUS: return box ? kBreakoutPWBox : kBreakoutXLRCable;
    case DEVICE_ID_WIV: return box ? kBreakoutPWivBox : kBreakoutXLRCable;
    default: return kBreakoutNone;
    }
}

bool VirtualRegisterModel::GetEnableVANCData() {
    if (!BoardOpened()) return false;
    bool tall = false, taller = false;
    mCard->GetEnableVANCData(&tall, &taller, ZKR4_CHANNEL1);
    return tall;
}

namespace {

// Inputs 0 to 3 on a device that can send 3G-SDI; input n is asked only when
// the device has n video inputs (input 0 always).
bool AskForInput(ZKR4DeviceID id, int input) {
    if (!ZKR4DeviceCanDo3GOut(id, 0) || input < 0 || input > 3) return false;
    return input == 0 || ZKR4DeviceGetNumVideoInputs(id) >= input;
}

}  // namespace

bool VirtualRegisterModel::GetInput3GPresent(int input) {
    bool present = false;
    if (BoardOpened() && AskForInput(mDeviceID, input)) mCard->GetSDIInput3GPresent(&present, ZKR4Channel(input));
    return present;
}

bool VirtualRegisterModel::GetInput3GbPresent(int input) {
    bool present = false;
    if (BoardOpened() && AskForInput(mDeviceID, input)) mCard->GetSDIInput3GbPresent(&present, ZKR4Channel(input));
    return present;
}

bool VirtualRegisterModel::GetInputAutotimed(int input) { return BoardOpened() && mCard->GetInputAutotimed(input); }

bool VirtualRegisterModel::GetRP188(ZKR4Channel channel, RP188_STRUCT* value) {
    return BoardOpened() && value != nullptr && mCard->ReadRP188Registers(channel, value);
}

int VirtualRegisterModel::GetRP188String(ZKR4Channel channel, std::string& text, TimecodeFormat format) {
    if (!BoardOpened()) return 0;
    RP188_STRUCT value = {0, 0, 0};
    const bool read = mCard->ReadRP188Registers(channel, &value);
    mRP188.SetRP188(value, format);
    mRP188.GetRP188Str(text);
    if (!read || !mRP188.IsFreshRP188()) return 0;
    const int result = (value.Low == mLastRP188.Low && value.High == mLastRP188.High) ? 1 : 2;
    mLastRP188 = value;
    return result;
}

void VirtualRegisterModel::ReadRegister(uint32_t reg, uint32_t* value, uint32_t mask, uint32_t shift,
                                        uint32_t defaultValue) {
    if (value == nullptr) return;
    *value = defaultValue;
    if (BoardOpened()) ReadDevice(reg, value, mask, shift);
}

void VirtualRegisterModel::ReadRegister(uint32_t reg, uint32_t* value, uint32_t defaultValue) {
    ReadRegister(reg, value, 0xFFFFFFFF, 0, defaultValue);
}

void VirtualRegisterModel::ResetRP188() { mLastRP188 = {0, 0, 0}; }

ZKR4VideoFormat VirtualRegisterModel::GetReferenceVideoFormat(bool fromDevice) {
    if (fromDevice && BoardOpened()) return mCard->GetReferenceVideoFormat();
    return ZKR4VideoFormat(GetRegistryIntValue("Reference Video Format", Default(kDefReferenceVideoFormat)));
}

// --- Settings of the settings application ---------------------------------------------

void VirtualRegisterModel::SetActiveTab(int tab) { StoreInt("Tab Choice", tab); }
int VirtualRegisterModel::GetActiveTab() { return GetRegistryIntValue("Tab Choice", Default(kDefTabChoice)); }

void VirtualRegisterModel::SetTCUserBits(bool enable) { StoreInt("TC User Bits Enabled", enable ? 1 : 0); }
bool VirtualRegisterModel::GetTCUserBits() {
    return GetRegistryIntValue("TC User Bits Enabled", Default(kDefTCUserBitsEnabled)) != 0;
}

void VirtualRegisterModel::SetUserLUTFileIndex(int index) { StoreInt("User LUT File Index", index); }
int VirtualRegisterModel::GetUserLUTFileIndex(bool /*fromDevice*/) {
    return GetRegistryIntValue("User LUT File Index", Default(kDefUserLUTFileIndex));
}

void VirtualRegisterModel::SetLUTType(ZKR4LutType type) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(WriteDevice(kVRMLUTType, uint32_t(type)));
}

ZKR4LutType VirtualRegisterModel::GetLUTType() {
    uint32_t type = 0;
    if (BoardOpened() && ReadDevice(kVRMLUTType, &type)) return ZKR4LutType(type);
    return ZKR4LutType(0);
}

void VirtualRegisterModel::SetLatency(uint8_t latency) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetLatencyTimerValue(latency));
}

uint8_t VirtualRegisterModel::GetLatency() {
    uint32_t latency = 0;
    if (BoardOpened() && mCard->GetLatencyTimerValue(&latency)) return uint8_t(latency);
    return 255;
}

// --- Video processing -----------------------------------------------------------------------

#define VRM_VIDPROC_STORED(Name, Type, Key, Def)                                               \
    void VirtualRegisterModel::Set##Name(Type value) {                                         \
        SetRecord record(*this);                                                               \
        StoreInt(Key, int32_t(value));                                                         \
        SetupVidProcHardware();                                                                \
    }                                                                                          \
    Type VirtualRegisterModel::Get##Name(bool /*fromDevice*/) { return Type(GetRegistryIntValue(Key, Default(Def))); }
// Getters that report the card's value, unchecked, when asked and open.
#define VRM_VIDPROC_FROM_CARD(Name, Type, Key, Def)                                            \
    void VirtualRegisterModel::Set##Name(Type value) {                                         \
        SetRecord record(*this);                                                               \
        StoreInt(Key, int32_t(value));                                                         \
        SetupVidProcHardware();                                                                \
    }                                                                                          \
    Type VirtualRegisterModel::Get##Name(bool fromDevice) {                                    \
        if (fromDevice && BoardOpened()) return Type(mCard->Get##Name());                      \
        return Type(GetRegistryIntValue(Key, Default(Def)));                                   \
    }

VRM_VIDPROC_FROM_CARD(ForegroundVideoCrosspoint, ZKR4Crosspoint, "ForegroundVideoCrosspoint",
                      kDefForegroundVideoCrosspoint)
VRM_VIDPROC_FROM_CARD(ForegroundKeyCrosspoint, ZKR4Crosspoint, "ForegroundKeyCrosspoint", kDefForegroundKeyCrosspoint)
VRM_VIDPROC_FROM_CARD(BackgroundVideoCrosspoint, ZKR4Crosspoint, "BackgroundVideoCrosspoint",
                      kDefBackgroundVideoCrosspoint)
VRM_VIDPROC_FROM_CARD(BackgroundKeyCrosspoint, ZKR4Crosspoint, "BackgroundKeyCrosspoint", kDefBackgroundKeyCrosspoint)
VRM_VIDPROC_STORED(VidProcMode, ZKR4Ch1VidProcMode, "VidProcMode", kDefVidProcMode)
VRM_VIDPROC_FROM_CARD(Ch2OutputMode, ZKR4Ch2OutputMode, "Ch2OutputMode", kDefCh2OutputMode)
VRM_VIDPROC_FROM_CARD(SplitMode, ZKR4SplitMode, "SplitMode", kDefSplitMode)
VRM_VIDPROC_FROM_CARD(MixCoefficient, int32_t, "MixCoefficient", kDefMixCoefficient)
VRM_VIDPROC_STORED(WipePosition, int32_t, "WipePosition", kDefWipePosition)
VRM_VIDPROC_STORED(WipeSoftness, int32_t, "WipeSoftness", kDefWipeSoftness)
VRM_VIDPROC_STORED(SlitStart, int32_t, "SlitStart", kDefSlitStart)
VRM_VIDPROC_STORED(SlitWidth, int32_t, "SlitWidth", kDefSlitWidth)
#undef VRM_VIDPROC_STORED
#undef VRM_VIDPROC_FROM_CARD

void VirtualRegisterModel::SetVidProcEnable(bool enable) {
    SetRecord record(*this);
    StoreInt("VideoProcessing Enable", enable ? 1 : 0);
    SetupVidProcHardware();
}

bool VirtualRegisterModel::GetVidProcEnable() {
    return GetRegistryIntValue("VideoProcessing Enable", Default(kDefVideoProcessingEnable)) != 0;
}

void VirtualRegisterModel::SetupVidProcHardware() {
    const bool enabled = GetVidProcEnable();
    if (!BoardOpened()) return;
    if (!enabled) {
        mCard->DisableVidProc();
        mCard->SetCh2OutputMode(GetCh2OutputMode(false));
        return;
    }
    mCard->SetForegroundVideoCrosspoint(GetForegroundVideoCrosspoint(false));
    mCard->SetBackgroundVideoCrosspoint(GetBackgroundVideoCrosspoint(false));
    mCard->SetForegroundKeyCrosspoint(GetForegroundKeyCrosspoint(false));
    mCard->SetBackgroundKeyCrosspoint(GetBackgroundKeyCrosspoint(false));
    mCard->SetCh2OutputMode(GetCh2OutputMode(false));
    mCard->SetSplitMode(GetSplitMode(false));
    mCard->SetCh1VidProcMode(GetVidProcMode(false));
    switch (GetVidProcMode(false)) {
    case 0: mCard->SetMixCoefficient(GetMixCoefficient(false)); break;
    case 1: {
        const int32_t split = GetSplitMode(false);
        if (split == 0 || split == 1)
            mCard->SetSplitParameters(GetWipePosition(false), GetWipeSoftness(false));
        else if (split == 2 || split == 3)
            mCard->SetSlitParameters(GetSlitStart(false), GetSlitWidth(false));
        break;
    }
    default: break;
    }
}

// --- Driver debug settings ----------------------------------------------------------------

void VirtualRegisterModel::SetAppDebugLevel(uint8_t level) {
    SetRecord record(*this);
    if (level > 7) level = 7;
    if (BoardOpened()) NoteDevice(mCard->SetUserModeDebugLevel(level));
    StoreInt("App Debug Level", level);
}

uint8_t VirtualRegisterModel::GetAppDebugLevel(bool fromDevice) {
    uint32_t level = 0;
    if (fromDevice && BoardOpened() && mCard->GetUserModeDebugLevel(&level)) return uint8_t(level);
    const int stored = GetRegistryIntValue("App Debug Level", Default(kDefAppDebugLevel));
    return uint8_t(stored < 0 || stored > 7 ? 7 : stored);
}

void VirtualRegisterModel::SetKernelDebugLevel(uint8_t level) {
    SetRecord record(*this);
    if (level > 7) level = 7;
    if (BoardOpened()) NoteDevice(mCard->SetKernelModeDebugLevel(level));
    StoreInt("Kernel Debug Level", level);
}

uint8_t VirtualRegisterModel::GetKernelDebugLevel(bool fromDevice) {
    uint32_t level = 0;
    if (fromDevice && BoardOpened() && mCard->GetKernelModeDebugLevel(&level)) return uint8_t(level);
    const int stored = GetRegistryIntValue("Kernel Debug Level", Default(kDefKernelDebugLevel));
    return uint8_t(stored < 0 || stored > 7 ? 7 : stored);
}

void VirtualRegisterModel::SetAppPingLevel(uint8_t level) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetUserModePingLevel(level));
    StoreInt("App Ping Level", level);
}

uint8_t VirtualRegisterModel::GetAppPingLevel(bool fromDevice) {
    uint32_t level = 0;
    if (fromDevice && BoardOpened() && mCard->GetUserModePingLevel(&level)) return uint8_t(level);
    return uint8_t(GetRegistryIntValue("App Ping Level", Default(kDefAppDebugLevel)));
}

void VirtualRegisterModel::SetKernelPingLevel(uint8_t level) {
    SetRecord record(*this);
    if (BoardOpened()) NoteDevice(mCard->SetKernelModePingLevel(level));
    StoreInt("Kernel Ping Level", level);
}

uint8_t VirtualRegisterModel::GetKernelPingLevel(bool fromDevice) {
    uint32_t level = 0;
    if (fromDevice && BoardOpened() && mCard->GetKernelModePingLevel(&level)) return uint8_t(level);
    return uint8_t(GetRegistryIntValue("Kernel Ping Level", Default(kDefKernelDebugLevel)));
}

void VirtualRegisterModel::SetDebugFilters(const char* include, const char* exclude) {
    // The driver takes two zero-padded fields of 128 bytes.
    char in[kFilterFieldSize] = {};
    char ex[kFilterFieldSize] = {};
    std::strncpy(in, include ? include : "", kFilterFieldSize - 1);
    std::strncpy(ex, exclude ? exclude : "", kFilterFieldSize - 1);
    NoteDevice(mCard->SetDebugFilterStrings(in, ex));
}

void VirtualRegisterModel::SetIncludeString(const char* text) {
    SetRecord record(*this);
    char exclude[kFilterFieldSize] = {};
    GetRegistryStringValue("Exclude String", exclude, kFilterFieldSize, "");
    SetRegistryStringValue("Include String", text);
    if (BoardOpened()) SetDebugFilters(text, exclude);
}

void VirtualRegisterModel::SetExcludeString(const char* text) {
    SetRecord record(*this);
    char include[kFilterFieldSize] = {};
    GetRegistryStringValue("Include String", include, kFilterFieldSize, "");
    SetRegistryStringValue("Exclude String", text);
    if (BoardOpened()) SetDebugFilters(include, text);
}

void VirtualRegisterModel::GetDebugFilter(char* buffer, int bufferSize, bool fromDevice, bool include) {
    if (fromDevice && BoardOpened()) {
        char in[kFilterFieldSize] = {};
        char ex[kFilterFieldSize] = {};
        if (!mCard->GetDebugFilterStrings(in, ex)) in[0] = ex[0] = '\0';
        in[kFilterFieldSize - 1] = ex[kFilterFieldSize - 1] = '\0';
        if (buffer && bufferSize > 0) {
            const char* text = include ? in : ex;
            const size_t n = std::min(std::strlen(text), size_t(bufferSize - 1));
            std::memcpy(buffer, text, n);
            buffer[n] = '\0';
        }
        return;
    }
    GetRegistryStringValue(include ? "Include String" : "Exclude String", buffer, bufferSize, "");
}

void VirtualRegisterModel::GetIncludeString(char* buffer, int bufferSize, bool fromDevice) {
    GetDebugFilter(buffer, bufferSize, fromDevice, true);
}

void VirtualRegisterModel::GetExcludeString(char* buffer, int bufferSize, bool fromDevice) {
    GetDebugFilter(buffer, bufferSize, fromDevice, false);
}

void VirtualRegisterModel::InitDebugSettingsFromRegistry() {
    if (!BoardOpened()) return;
    mCard->SetUserModeDebugLevel(GetAppDebugLevel(false));
    mCard->SetKernelModeDebugLevel(GetKernelDebugLevel(false));
    mCard->SetUserModePingLevel(GetAppPingLevel(false));
    mCard->SetKernelModePingLevel(GetKernelPingLevel(false));
    char include[kFilterFieldSize] = "*";
    char exclude[kFilterFieldSize] = {};
    GetIncludeString(include, kFilterFieldSize, false);
    GetExcludeString(exclude, kFilterFieldSize, false);
    SetDebugFilters(include, exclude);
}

// --- Audio source pair ---------------------------------------------------------------------

void VirtualRegisterModel::SetAudioSourceSelects(ZKR4InputAudioSelect input, ZKR4AudioMapSelect map) {
    SetRecord record(*this);
    uint32_t word = 0;
    if (map >= 0 && map <= 7) {
        const uint32_t add = uint32_t(map) % 4;
        switch (input) {
        case 2: word = 0x4321 + add; break;
        case 3: word = 0x8765 + add; break;
        case 4: word = 0x14321 + add; break;
        case 5: word = 0x18765 + add; break;
        default: word = 0; break;
        }
    }
    if (BoardOpened()) {
        NoteDevice(mCard->WriteAudioSource(word, ZKR4_CHANNEL1));
        NoteDevice(WriteDevice(kVRMAudioMapSelect, uint32_t(map)));
        if (input == 0 || input == 1)
            NoteDevice(WriteDevice(kVRMHwAudControl, input == 0 ? 1 : 0, 0x4000000, 26));
    }
    StoreInt("Audio Input", input);
    StoreInt("Audio Map Select", map);
}

void VirtualRegisterModel::GetAudioSourceSelects(bool fromDevice, ZKR4InputAudioSelect* input,
                                                 ZKR4AudioMapSelect* map) {
    ZKR4InputAudioSelect in;
    ZKR4AudioMapSelect m;
    uint32_t word = 0;
    if (!fromDevice || !BoardOpened() || !mCard->ReadAudioSource(&word, ZKR4_CHANNEL1)) {
        in = ZKR4InputAudioSelect(GetRegistryIntValue("Audio Input", Default(kDefAudioInput)));
        m = ZKR4AudioMapSelect(GetRegistryIntValue("Audio Map Select", Default(kDefAudioMapSelect)));
    } else {
        m = GetAudioMapSelect(fromDevice);
        const uint32_t w = word & 0x10FFF;
        if (w >= 0x10765 && w <= 0x10768) {
            in = ZKR4InputAudioSelect(5), m = ZKR4AudioMapSelect(w - 0x10765);
        } else if (w >= 0x10321 && w <= 0x10324) {
            in = ZKR4InputAudioSelect(4), m = ZKR4AudioMapSelect(w - 0x10321);
        } else if (w >= 0x765 && w <= 0x768) {
            in = ZKR4InputAudioSelect(3), m = ZKR4AudioMapSelect(w - 0x765);
        } else if (w >= 0x321 && w <= 0x324) {
            in = ZKR4InputAudioSelect(2), m = ZKR4AudioMapSelect(w - 0x321);
        } else if (w == 0) {
            switch (GetBreakoutHardware()) {
            case kBreakoutXLRCable:
            case kBreakoutPWBox: in = ZKR4InputAudioSelect(0); break;
            case kBreakoutBNCCable:
            case kBreakoutP3GBox: in = ZKR4InputAudioSelect(1); break;
            case kBreakoutPBox:
            case kBreakoutP3Box:
            case kBreakoutPWivBox: {
                uint32_t control = 0;
                if (!ReadDevice(kVRMHwAudControl, &control))
                    in = ZKR4InputAudioSelect(8);
                else
                    in = ZKR4InputAudioSelect((control & 0x4000000) ? 0 : 1);
                break;
            }
            default: in = ZKR4InputAudioSelect(8); break;
            }
        } else {
            in = ZKR4InputAudioSelect(8), m = ZKR4AudioMapSelect(0);
        }
    }
    if (input) *input = in;
    if (map) *map = m;
}
