// Defaults from the shared store, and pushing every stored setting into a
// device that the driver reports uninitialised.
#include <memory>

#include "virtualregistermodel.h"
#include "vrmodelinternal.h"
#include "zkr4devicefeatures.h"

namespace {

struct DefaultEntry {
    const char* key;  // null: a fixed default, not read
    int32_t builtin;
};

const DefaultEntry kDefaultTable[VirtualRegisterModel::kDefCount] = {
#define VRM_DEFAULT_INDEX(name, key, builtin) {key, int32_t(builtin)},
#include "vrmodeldefaults.inc"
#undef VRM_DEFAULT_INDEX
};

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

void VirtualRegisterModel::InitDefaults() {
    mShared = true;
    {
        // One open of the shared store for all the reads.
        VyxPersistenceScope scope(Store(), false);
        for (int i = 0; i < kDefCount; ++i) {
            const DefaultEntry& entry = kDefaultTable[i];
            mDefaults[i] = 0;
            if (entry.key == nullptr)
                mDefaults[i] = entry.builtin;
            else if (i == kDefUserLUTGainRed)
                mDefaults[i] = int32_t(GetRegistryDoubleValue(entry.key, double(entry.builtin)));
            else
                mDefaults[i] = GetRegistryIntValue(entry.key, entry.builtin);
        }
    }
    mShared = false;
}

void VirtualRegisterModel::InitDeviceFromFile(bool useSharedStore) {
    if (!BoardOpened()) return;
    SetRecord record(*this);
    const bool wasShared = mShared;
    mShared = useSharedStore;
    SetPreferenceKeys();
    {
        // One open (and, for the per-user store, one transaction) for every
        // read and write of the run.
        VyxPersistenceScope scope(Store(), !useSharedStore);

        SetDeviceInitialized(ZKR4DeviceInitialized(1));
        SetDefaultDevice(GetDefaultDevice(false));
        SetEveryFrameServices(GetEveryFrameServices(false));

        mCard->SetVideoHOffset(GetVideoHOffset(false));
        mCard->SetVideoVOffset(GetVideoVOffset(false));
        mCard->SetVideoFormat(GetDefaultVideoFormat(false), true, false, ZKR4_CHANNEL1);

        SetVANCMode(GetVANCMode(false));
        SetDisplayReferenceSelect(GetDisplayReferenceSelect(false));
        SetCaptureReferenceSelect(ReferenceSelect(2));
        SetTestPatternFormat(GetTestPatternFormat(false));
        SetTestPatternChoice(GetTestPatternChoice(false));

        mCard->SetFrameBufferFormat(ZKR4_CHANNEL1, GetTestPatternRenderFormat(), true);
        mCard->SetMode(ZKR4_CHANNEL1, ZKR4_MODE_DISPLAY, true);
        mCard->DisableChannel(ZKR4_CHANNEL2);
        mCard->SetMode(ZKR4_CHANNEL2, ZKR4_MODE_DISPLAY, true);
        mCard->SetOutputFrame(ZKR4_CHANNEL1, 1);
        mCard->SetPCIAccessFrame(ZKR4_CHANNEL1, 2, true);
        mCard->SetInputFrame(ZKR4_CHANNEL1, 3);
        mCard->SetOutputFrame(ZKR4_CHANNEL2, 4);
        mCard->SetPCIAccessFrame(ZKR4_CHANNEL2, 5, true);
        mCard->SetInputFrame(ZKR4_CHANNEL2, 7);
        mCard->WritePanControl(0);

        SetupVidProcHardware();

        mCard->SetOutputTimecodeOffset(GetOutputTimecodeOffset(false));
        mCard->SetOutputTimecodeType(GetOutputTimecodeType(false));
        InitDebugSettingsFromRegistry();

        SetRP188Source(GetRP188Source(false));
        SetVideoInputSelect(GetVideoInputSelect(false));
        SetSecondaryVideoFormat(GetSecondaryVideoFormat(false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2, ZKR4_CHANNEL3, ZKR4_CHANNEL4})
            SetSDIOutputSelect(c, GetSDIOutputSelect(c, false));
        SetHDMIOutputSelect(GetHDMIOutputSelect(false));
        SetAnalogOutputSelect(GetAnalogOutputSelect(false));
        SetSDIOutTransportType(ZKR4_CHANNEL1, GetSDIOutTransportType(ZKR4_CHANNEL1, false));
        SetAudioInputSelect(GetAudioInputSelect(false));
        SetLTCOnRefInSelect(GetLTCOnRefInSelect(false));
        SetAudioGainDisable(GetAudioGainDisable(false));
        SetDBLAudioEnable(GetDBLAudioEnable(false));
        SetActiveVideoOutFilter(GetActiveVideoOutFilter(false));
        SetVANCMode(GetVANCMode(false));
        SetAudioMapSelect(GetAudioMapSelect(false));
        SetAudioAnalogLevel(GetAudioAnalogLevel(false));
        SetAudioInputDelay(GetAudioInputDelay(false));
        SetAudioOutputDelay(GetAudioOutputDelay(false));
        SetUpConvertMode(GetUpConvertMode(false));
        SetPassLine21(GetPassLine21(false));
        SetDownConvertMode(GetDownConvertMode(false));
        SetIsoConvertMode(GetIsoConvertMode(false));
        SetIsoConvertEnable(GetIsoConvertEnable(false));
        SetAnalogOutputType(GetAnalogOutputType(false));
        SetAnalogInputType(GetAnalogInputType(false));
        SetAnalogOutBlackLevel(GetAnalogOutBlackLevel(false));
        SetAnalogInBlackLevel(GetAnalogInBlackLevel(false));
        SetUseProgressive(GetUseProgressive(false));
        SetAnalogMonitorOut(GetAnalogMonitorOut(false));
#ifdef ZKR4_DIALVO
        SetJqColorSpaceMatrixSelect(GetJqColorSpaceMatrixSelect(false));
#else
        SetColorSpaceMatrixSelect(GetColorSpaceMatrixSelect(false));
#endif
        SetDefaultVideoOutMode(GetDefaultVideoOutMode(false));
        SetGammaMode(GetGammaMode(false));
        SetVideoOutPauseMode(GetVideoOutPauseMode(false));
        SetPulldownPatternMode(GetPulldownPatternMode(false));
        SetReversePulldownOffset(GetReversePulldownOffset(false));
        SetColorSpaceMode(GetColorSpaceMode(false));
        SetGammaModeUI(GetGammaModeUI(false));
        SetRGB10Range(GetRGB10Range(false));
        SetRGBRangeConverterLUTType(GetRGBRangeConverterLUTType(false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2}) SetSDIInputFormatSelect(c, GetSDIInputFormatSelect(c, false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2}) SetSDIInputStereo3DMode(c, GetSDIInputStereo3DMode(c, false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2})
            SetSDIInputColorSpaceMode(c, GetSDIInputColorSpaceMode(c, false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2}) SetSDIInputRGBRange(c, GetSDIInputRGBRange(c, false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2})
            SetSDIOutputStereo3DMode(c, GetSDIOutputStereo3DMode(c, false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2})
            SetSDIOutputColorSpaceMode(c, GetSDIOutputColorSpaceMode(c, false));
        for (ZKR4Channel c : {ZKR4_CHANNEL1, ZKR4_CHANNEL2}) SetSDIOutputRGBRange(c, GetSDIOutputRGBRange(c, false));
        SetFrameBufferRGBRangeMode(ZKR4_CHANNEL1, GetFrameBufferRGBRangeMode(ZKR4_CHANNEL1, false));
        SetFrameBufferStereo3DMode(ZKR4_CHANNEL1, GetFrameBufferStereo3DMode(ZKR4_CHANNEL1, false));
        SetDSKForegroundMode(GetDSKForegroundMode(false));
        SetDSKForegroundFade(GetDSKForegroundFade(false));
        SetVideoLimiting(ZKR4VideoLimiting(Default(kDefVideoLimiting)));
        SetDSKAudioMode(GetDSKAudioMode(false));
        SetMatteColor(GetMatteColor(false));
        SetDSKGraphicFileIndex(GetDSKGraphicFileIndex(false));
        const ZKR4DSKMode dskMode = GetDSKMode(false);
        SetDSKMode(dskMode);
        DisplayDSKGraphicFile(dskMode);
        SetTimecodeBurnInMode(GetTimecodeBurnInMode(false));
        SetUseQTTimecode(GetUseQTTimecode(false));
        SetHDMIInputRange(GetHDMIInputRange(false));
        SetHDMIOutputRange(GetHDMIOutputRange(false));
        const ZKR4HDMIAudioChannels hdmiChannels = GetHDMIOutAudioChannels(false);
        SetHDMIOutAudioChannels(hdmiChannels);
        SetHDMIOutAudioChannelMap(hdmiChannels, GetHDMIOutAudioChannelMap(hdmiChannels, false));
        SetHDMIInAudioChannelCount(GetHDMIInAudioChannelCount(false));
        SetHDMIInAudioChannels(GetHDMIInAudioChannels(false));
        SetHDMIOutStereoSelect(GetHDMIOutStereoSelect(false));
        SetHDMIInColorSpace(GetHDMIInColorSpace(false));
        SetHDMIOutColorSpaceModeCtrl(GetHDMIOutColorSpaceModeCtrl(false));
        SetHDMIOutProtocol(GetHDMIOutProtocol(false));
        SetTimelapseEnable(GetTimelapseEnable(false));
        SetTimelapseCaptureValue(GetTimelapseCaptureValue(false));
        SetTimelapseCaptureUnits(GetTimelapseCaptureUnits(false));
        SetTimelapseIntervalValue(GetTimelapseIntervalValue(false));
        SetTimelapseIntervalUnits(GetTimelapseIntervalUnits(false));
        SetPanMode(GetPanMode(false));
        SetPanModeOffsetH(GetPanModeOffsetH(false));
        SetPanModeOffsetV(GetPanModeOffsetV(false));
        {
            std::unique_ptr<char[]> path(new char[4096]);
            GetUserLUTFilePath(path.get(), 4096, false);
            if (path[0] != '\0') SetUserLUTFilePath(path.get());
        }
        SetUserLUTType(GetUserLUTType(false));
        SetUserLUTGainRed(GetUserLUTGainRed(false));
        SetUserLUTGainGreen(GetUserLUTGainGreen(false));
        SetUserLUTGainBlue(GetUserLUTGainBlue(false));
        SetUserLUTOffsetRed(GetUserLUTOffsetRed(false));
        SetUserLUTOffsetGreen(GetUserLUTOffsetGreen(false));
        SetUserLUTOffsetBlue(GetUserLUTOffsetBlue(false));

        GetPowerCycleCountChanged();
        UploadUserLUT(nullptr);

        const ZKR4OutputVideoSelect hdmi = GetHDMIOutputSelect(false);
        const ZKR4OutputVideoSelect analog = GetAnalogOutputSelect(false);
        if (mDeviceID == DEVICE_ID_PELM3GQUAD) {
            if (!Within(hdmi, 5, 8)) SetHDMIOutputSelect(ZKR4OutputVideoSelect(5));
            if (!Within(analog, 5, 8)) SetAnalogOutputSelect(ZKR4OutputVideoSelect(5));
        } else if (ZKR4DeviceGetNum4kQuarterSizeConverters(mDeviceID) > 0) {
            if (!Within(hdmi, 5, 10)) SetHDMIOutputSelect(ZKR4OutputVideoSelect(0));
            if (!Within(analog, 5, 10)) SetAnalogOutputSelect(ZKR4OutputVideoSelect(0));
        } else {
            if (Within(hdmi, 5, 8)) SetHDMIOutputSelect(ZKR4OutputVideoSelect(0));
            if (Within(analog, 5, 8)) SetAnalogOutputSelect(ZKR4OutputVideoSelect(0));
        }
        if (!scope.Close() && !useSharedStore) NoteStore(false);
    }
    mShared = wasShared;
}

void VirtualRegisterModel::InitDevice() {
    InitDefaults();
    InitDeviceFromFile(false);
}

void VirtualRegisterModel::InitTestPattern() {
    DisplayTestPattern(ZKR4_CHANNEL1, GetTestPatternChoice(false), GetTestPatternRenderFormat());
}

void VirtualRegisterModel::DefaultReset() {
    {
        VyxPersistence store(mApplicationID, mDeviceName, mSerialNumber, false);
        store.DeleteDeviceValues();
    }
    InitDevice();
    InitTestPattern();
}
