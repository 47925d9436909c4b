// The services framework: factory, driver snapshot, frame-format classes,
// the per-frame sequence and the start-up and power-cycle handling.
#include "deviceservices.h"
#include "familyservices.h"

#include "zkr4devicefeatures.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegCh1Control = 1;
const uint32_t kVRegVirtualDebug1 = 10100;
const uint32_t kVRegEveryFrameTaskFilter = 10270;
const uint32_t kSuspendEveryFrame = 0x10000000;
const uint32_t kFilterOutputStandardsOnly = 0x2;

// The virtual registers of the snapshot, in the order they are read.
struct SnapshotEntry {
    uint32_t reg;
    uint32_t DeviceServices::*member;
};

// Signed members are read as their bit pattern.
uint32_t DeviceServices::*Signed(int32_t DeviceServices::*member) {
    return reinterpret_cast<uint32_t DeviceServices::*>(member);
}

const SnapshotEntry* Snapshot(size_t* count) {
    static const SnapshotEntry entries[] = {
        {10272, &DeviceServices::mDefaultVideoOutMode},
        {10121, &DeviceServices::mVANCMode},
        {10271, &DeviceServices::mDefaultInput},
        {10122, Signed(&DeviceServices::mSDIOutTransportType)},
        {10123, &DeviceServices::mDSKMode},
        {10022, &DeviceServices::mSDIOutput1Select},
        {10023, &DeviceServices::mSDIOutput2Select},
        {10264, &DeviceServices::mSDIOutput3Select},
        {10265, &DeviceServices::mSDIOutput4Select},
        {10274, &DeviceServices::mSDIOutput5Select},
        {10266, &DeviceServices::mHDMIOutputSelect},
        {10024, &DeviceServices::mAnalogOutputSelect},
        {10044, &DeviceServices::mLUTType},
        {10020, &DeviceServices::mInputSelect},
        {10021, &DeviceServices::mSecondaryFormatSelect},
        {10124, &DeviceServices::mIsoConvertEnable},
        {10125, &DeviceServices::mDSKAudioMode},
        {10126, &DeviceServices::mDSKForegroundMode},
        {10127, &DeviceServices::mDSKForegroundFade},
        {10128, &DeviceServices::mCaptureReferenceSelect},
        {10120, &DeviceServices::mDisplayReferenceSelect},
        {10129, &DeviceServices::mPanMode},
        {10130, &DeviceServices::mDualChannelCapture},
        {10043, &DeviceServices::mGammaMode},
        {10045, &DeviceServices::mRGB10Range},
        {10042, &DeviceServices::mColorSpaceMode},
        {10131, &DeviceServices::mSDIOutput1RGBRange},
        {10132, &DeviceServices::mSDIInput1FormatSelect},
        {10133, &DeviceServices::mSDIInput2FormatSelect},
        {10134, &DeviceServices::mSDIInput1RGBRange},
        {10135, &DeviceServices::mSDIInput2RGBRange},
        {10136, &DeviceServices::mSDIInput1Stereo3DMode},
        {10137, &DeviceServices::mSDIInput2Stereo3DMode},
        {10138, &DeviceServices::mFrameBuffer1RGBRange},
        {10139, &DeviceServices::mFrameBuffer1Stereo3DMode},
        {10026, &DeviceServices::mAnalogOutBlackLevel},
        {10025, &DeviceServices::mAnalogOutputType},
        {10140, &DeviceServices::mPanModeOffsetH},
        {10141, &DeviceServices::mPanModeOffsetV},
        {10142, &DeviceServices::mAnalogInBlackLevel},
        {10143, &DeviceServices::mAnalogInputType},
        {10180, &DeviceServices::mSetting10180},
        {10144, &DeviceServices::mHDMIOutColorSpaceModeCtrl},
        {10145, &DeviceServices::mHDMIOutProtocol},
        {10146, &DeviceServices::mHDMIOutStereoSelect},
        {10147, &DeviceServices::mHDMIOutStereoCodecSelect},
        {10366, &DeviceServices::mPowerCycleCount},
        {10377, &DeviceServices::mFramesPerVertical},
    };
    *count = sizeof entries / sizeof entries[0];
    return entries;
}

}  // namespace

DeviceServices::DeviceServices() = default;

DeviceServices::~DeviceServices() = default;

DeviceServices* DeviceServices::CreateDeviceServices(ZKR4DeviceID deviceID) {
    // A model without a policy of its own, the Pelm3 among them, gets the shared one.
    switch (deviceID) {
    case DEVICE_ID_WIV: return new PelmWivServices;
    case DEVICE_ID_WOV_PLUS: return new PelmWovPlusServices;
    case DEVICE_ID_TULQEXPRESS: return new TulqExpressServices;
    case DEVICE_ID_PLINQ: return new PlinqServices;
    case DEVICE_ID_FENWY3G: return new Fenwy3GServices;
    case DEVICE_ID_FENWY24: return new Fenwy24Services;
    case DEVICE_ID_TULQ4K: return new Tulq4KServices;
    case DEVICE_ID_PELM4: return new Pelm4QuadServices;
    case DEVICE_ID_TULQ4KUFC: return new Tulq4KUfcServices;
    case DEVICE_ID_TULQXT: return new TulqXTServices;
    case DEVICE_ID_PELM4UFC: return new Pelm4UfcServices;
    case DEVICE_ID_PELM3G: return new Pelm3GServices;
    case DEVICE_ID_PELM3GQUAD: return new Pelm3GQuadServices;
    default: return new DeviceServices;
    }
}

// --- Shared helpers ---

ZKR4DeviceID DeviceServices::DeviceID() { return mCard ? mCard->GetDeviceID() : ZKR4DeviceID(0); }

ZKR4VideoFormat DeviceServices::Channel1VideoFormat() {
    ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
    if (mCard)
        mCard->GetVideoFormat(format, ZKR4_CHANNEL1);
    return format;
}

ZKR4FrameBufferFormat DeviceServices::Channel1FrameBufferFormat() {
    ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
    if (mCard)
        mCard->GetFrameBufferFormat(ZKR4_CHANNEL1, format);
    return format;
}

uint32_t DeviceServices::ReadVirtual(uint32_t reg) {
    uint32_t value = 0;
    if (!mCard || !mCard->ReadRegister(reg, &value, kAll, 0))
        value = 0;
    return value;
}

void DeviceServices::WriteField(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    if (mCard)
        mCard->WriteRegister(reg, value, mask, shift);
}

// Bit 7 of a channel control register turns the channel off.
void DeviceServices::SetChannelDisabled(uint32_t controlRegister, bool disabled) {
    WriteField(controlRegister, disabled ? 1 : 0, 0x80, 7);
}

bool DeviceServices::HasWidget(int32_t widget) { return ZKR4DeviceCanDoWidget(DeviceID(), ZKR4WidgetID(widget)); }

// --- Snapshot and classification ---

void DeviceServices::ReadDriverState() {
    uint32_t type = 0;
    int32_t pid = 0;
    if (mCard && mCard->GetStreamingApplication(&type, &pid)) {
        mStreamingAppType = type;
        mStreamingAppPID = pid;
    } else {
        mStreamingAppType = 0;
        mStreamingAppPID = 0;
    }
    size_t count = 0;
    const SnapshotEntry* entries = Snapshot(&count);
    for (size_t i = 0; i < count; i++)
        this->*entries[i].member = ReadVirtual(entries[i].reg);
}

void DeviceServices::UpdateAutoState() {
    if (mSDIOutTransportType == -1)
        mSDIOutTransportType = 4;
}

GeneralFrameFormat DeviceServices::GetGeneralFrameFormat(ZKR4FrameBufferFormat format, uint32_t framesPerVertical) {
    switch (format) {
    case ZKR4_FBF_ARGB:
    case ZKR4_FBF_RGBA:
    case ZKR4_FBF_10BIT_RGB:
    case ZKR4_FBF_ABGR:
    case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN: return FORMAT_RGB;
    case ZKR4_FBF_8BIT_DVCPRO:
    case ZKR4_FBF_8BIT_QREZ:
    case ZKR4_FBF_8BIT_HDV:
    case ZKR4_FBF_PRORES_DVCPRO:
    case ZKR4_FBF_PRORES_HDV: return FORMAT_COMPRESSED;
    case ZKR4_FBF_10BIT_RAW_RGB: return framesPerVertical >= 2 ? FORMAT_RAW_HFR : FORMAT_RAW;
    case ZKR4_FBF_10BIT_RAW_YCBCR: return FORMAT_RAW_YCBCR;
    default: return FORMAT_YUV;
    }
}

GeneralFrameFormat DeviceServices::GetGeneralFrameFormat(ZKR4FrameBufferFormat format) const {
    return GetGeneralFrameFormat(format, mFramesPerVertical);
}

// --- The per-frame sequence ---

void DeviceServices::SetDeviceEveryFrameRegs() {
    SetDeviceEveryFrameRegs(ReadVirtual(kVRegVirtualDebug1), ReadVirtual(kVRegEveryFrameTaskFilter));
}

void DeviceServices::SetDeviceEveryFrameRegs(uint32_t virtualDebug1, uint32_t everyFrameTaskFilter) {
    mVirtualDebug1 = virtualDebug1;
    mEveryFrameTaskFilter = everyFrameTaskFilter;
    if (!mCard || (virtualDebug1 & kSuspendEveryFrame) || everyFrameTaskFilter == 0)
        return;
    if (everyFrameTaskFilter & kFilterOutputStandardsOnly) {
        SetVideoOutputStandard(ZKR4_CHANNEL1);
        SetVideoOutputStandard(ZKR4_CHANNEL2);
        return;
    }
    ReadDriverState();
    UpdateAutoState();
    const ZKR4FrameBufferFormat fbf = Channel1FrameBufferFormat();
    GeneralFrameFormat format = GetGeneralFrameFormat(fbf);
    if (!ZKR4DeviceCanDoFrameBufferFormat(DeviceID(), fbf))
        format = FORMAT_YUV;
    const ZKR4Mode mode = GetCh1Mode() ? ZKR4_MODE_CAPTURE : ZKR4_MODE_DISPLAY;
    const bool raw = format >= FORMAT_RAW;
    if (mode == ZKR4_MODE_CAPTURE) {
        if (raw)
            SetDeviceXPointCaptureRaw(format);
        else
            SetDeviceXPointCapture(format);
    } else {
        if (raw)
            SetDeviceXPointPlaybackRaw(format);
        else
            SetDeviceXPointPlayback(format);
    }
    SetDeviceMiscRegisters(mode);
}

void DeviceServices::SetDeviceXPointPlayback(GeneralFrameFormat) {}

void DeviceServices::SetDeviceXPointCapture(GeneralFrameFormat) {
    mCard->SetAudioLoopBack(ZKR4_AUDIO_LOOPBACK_ON, ZKR4AudioSystem(0));
}

void DeviceServices::SetDeviceMiscRegistersRaw(ZKR4Mode) {}

void DeviceServices::SetDeviceMiscRegisters(ZKR4Mode) {
    if (mStartupSequenceDisabled) {
        mStartupSequenceCount = 0;
        mLastPowerCycleCount = mPowerCycleCount;
    } else if (mPowerCycleCount != mLastPowerCycleCount) {
        mLastPowerCycleCount = mPowerCycleCount;
        mStartupSequenceCount = 16;
        // The LUTs lost their tables: the next update reloads every one.
        const struct {
            int32_t widget;
            uint32_t reg;
        } luts[] = {{6, 10044}, {7, 10261}, {50, 10262}, {51, 10263}, {62, 10275}};
        for (const auto& lut : luts)
            if (HasWidget(lut.widget))
                WriteField(lut.reg, 0, kAll, 0);
    }
    UpdateJqColorSpaceMatrixSelect();
    UpdateJqLUTSelect();
}

void DeviceServices::DisableStartupSequence() { mStartupSequenceDisabled = true; }

void DeviceServices::SetInputFormatSelect(ZKR4SDIInputFormatSelect select) { mInputFormatSelect = select; }

ZKR4SDIInputFormatSelect DeviceServices::GetInputFormatSelect() const {
    return ZKR4SDIInputFormatSelect(mInputFormatSelect == -1 ? int32_t(mSDIInput1FormatSelect) : mInputFormatSelect);
}

uint32_t DeviceServices::GetCh1Mode() {
    uint32_t mode = 0;
    if (!mCard || !mCard->ReadRegister(kRegCh1Control, &mode, 0x1, 0))
        mode = 0;
    return mode;
}

void DeviceServices::SetMacDebugOption(int option) {
    if (!mCard || !mCard->IsOpen())
        return;
    uint32_t value = ReadVirtual(kVRegVirtualDebug1);
    if (option == 2)
        value |= 0xA0000000;
    else if (option == 0)
        value = (value & 0x5FFFFFFF) | 0x80000000;
    else
        value &= 0x5FFFFFFF;
    WriteField(kVRegVirtualDebug1, value, kAll, 0);
}
