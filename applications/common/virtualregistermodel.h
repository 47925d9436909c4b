// The settings model of one device: owns the device's card object (and its
// colour-correction object when the device has LUTs) and offers a setter and
// a getter for every user setting. A setter writes the open device (mostly a
// driver virtual register) and stores the value in the per-device settings
// store; a getter reads the device or falls back to the store and then to the
// setting's default. Used from one thread; no locks.
#ifndef VIRTUALREGISTERMODEL_H
#define VIRTUALREGISTERMODEL_H

#include <cstdint>
#include <memory>
#include <string>

#include "lookuptables.h"
#include "vyxpersistence.h"
#include "zkr4colorcorrection.h"
#include "zkr4devicescanner.h"
#include "zkr4rp188.h"
#include "zkr4vidproc.h"

// Setting values the kernel driver interprets; the model passes them through.
enum ReferenceSelect : int32_t {};
enum TestPatternFormat : int32_t {};
enum RP188SourceSelect : int32_t {};
enum DefaultVideoOutMode : int32_t {};
enum HDMIOutColorSpaceMode : int32_t {};
enum HDMIOutProtocolMode : int32_t {};
enum HDMIOutStereoSelect : int32_t {};
enum TimelapseUnits : int32_t {};

// Breakout hardware codes of GetBreakoutHardware.
enum : uint32_t {
    kBreakoutNone = 0,
    kBreakoutXLRCable = 1,
    kBreakoutBNCCable = 2,
    kBreakoutPBox = 3,
    kBreakoutPWBox = 4,
    kBreakoutP3Box = 5,
    kBreakoutPWivBox = 6,
    kBreakoutP3GBox = 8
};

class VirtualRegisterModel {
public:
    // Store identifiers: the one used while no device is set, and the one of
    // the device settings (read by the settings application's information pane).
    static const char* const kIdleApplicationID;
    static const char* const kDeviceSettingsApplicationID;

    // What went wrong in the last setter (0 when it succeeded).
    enum SetFailure : uint32_t {
        kSetFailedOnDevice = 1,  // a card call or register write failed on an open card
        kSetFailedInStore = 2    // the store refused the value
    };

    VirtualRegisterModel();
    ~VirtualRegisterModel();
    VirtualRegisterModel(const VirtualRegisterModel&) = delete;
    VirtualRegisterModel& operator=(const VirtualRegisterModel&) = delete;

    // --- Card and store identity ---
    void SetCard(CZKR4VidProc* card, ZKR4DeviceID deviceID, int boardNumber, ZKR4DeviceType deviceType);
    void DisposeCard();
    bool BoardOpened() const;
    void SetPreferenceKeys();
    CZKR4ColorCorrection* GetColorCorrection();
    CZKR4VidProc* GetCard() { return mCard; }
    ZKR4DeviceID GetDeviceIDOfModel() const { return mDeviceID; }
    int GetBoardNumber() const { return mBoardNumber; }
    const std::string& GetApplicationID() const { return mApplicationID; }
    const std::string& GetDeviceName() const { return mDeviceName; }
    const std::string& GetSerialNumber() const { return mSerialNumber; }
    bool GetSharedFlag() const { return mShared; }

    // Failure flags of the last setter (SetFailure bits), and its success.
    uint32_t LastSetFailures() const { return mLastSetFailures; }
    bool LastSetSucceeded() const { return mLastSetFailures == 0; }

    // --- Store operations ---
    void SetRegistryIntValue(const char* key, int value);
    int GetRegistryIntValue(const char* key, int fallback);
    void SetRegistryDoubleValue(const char* key, double value);
    double GetRegistryDoubleValue(const char* key, double fallback);
    void SetRegistryStringValue(const char* key, const char* text);
    void GetRegistryStringValue(const char* key, char* buffer, int bufferSize, const char* fallback);
    void SetRegistryDataBuffer(const char* key, const void* data, int size);
    bool GetRegistryDataBuffer(const char* key, void* buffer, int bufferSize, const char* fallback);
    void SetRegistryIndexStringValue(const char* key, int index, const char* text);
    void GetRegistryIndexStringValue(const char* key, int index, char* buffer, int bufferSize, const char* fallback);
    void RegistrySync();
    void RegistrySynchronize(const char* applicationID);

    // Keeps the model's current store file open while it lives (a write scope
    // also in one transaction), so that a run of store operations, such as
    // one status tick's reads, opens the file once.
    std::unique_ptr<VyxPersistenceScope> OpenStoreScope(bool write);

    // --- Device state ---
    int GetDeviceInitialized();
    void SetDeviceInitialized(ZKR4DeviceInitialized state);
    void SetDefaultDevice(bool isDefault);
    bool GetDefaultDevice(bool fromDevice);

    // --- Defaults and initialisation ---
    void InitDefaults();
    void InitDeviceFromFile(bool useSharedStore);
    void InitDevice();
    void InitTestPattern();
    // Removes this device's stored settings (other devices keep theirs), then
    // initialises the device and its test pattern.
    void DefaultReset();
    void InitDebugSettingsFromRegistry();

    // --- Driver and identity ---
    void LockFormat();
    void StartDriver(DriverStartPhase phase);
    bool GetStreamingApplication(uint32_t* appCode, int32_t* processID);
    uint32_t GetStreamingApplication();
    bool GetBoardInfo(ZKR4DeviceInfo& info);
    static uint32_t GetVideoWriteSize(ZKR4VideoFormat format, ZKR4FrameBufferFormat fbFormat, bool tallVANC,
                                      bool tallerVANC);

    // --- Status ---
    bool IsOnline();
    uint32_t GetDesktopFrameBufferStatus();
    bool IsDestkopEnabled();
    uint32_t GetPowerCycleCount();
    bool IsPCIePelm();
    uint32_t GetBreakoutHardware();
    bool GetEnableVANCData();
    bool GetInput3GPresent(int input);
    bool GetInput3GbPresent(int input);
    bool GetInputAutotimed(int input);
    bool GetRP188(ZKR4Channel channel, RP188_STRUCT* value);
    int GetRP188String(ZKR4Channel channel, std::string& text, TimecodeFormat format);
    void ReadRegister(uint32_t reg, uint32_t* value, uint32_t mask, uint32_t shift, uint32_t defaultValue);
    void ReadRegister(uint32_t reg, uint32_t* value, uint32_t defaultValue);
    void ResetRP188();
    bool GetPowerCycleCountChanged();

    // --- Application, video processing and diagnostics settings ---
    void SetActiveTab(int tab);
    int GetActiveTab();
    void SetVidProcEnable(bool enable);
    bool GetVidProcEnable();
    void SetForegroundVideoCrosspoint(ZKR4Crosspoint crosspoint);
    ZKR4Crosspoint GetForegroundVideoCrosspoint(bool fromDevice);
    void SetForegroundKeyCrosspoint(ZKR4Crosspoint crosspoint);
    ZKR4Crosspoint GetForegroundKeyCrosspoint(bool fromDevice);
    void SetBackgroundVideoCrosspoint(ZKR4Crosspoint crosspoint);
    ZKR4Crosspoint GetBackgroundVideoCrosspoint(bool fromDevice);
    void SetBackgroundKeyCrosspoint(ZKR4Crosspoint crosspoint);
    ZKR4Crosspoint GetBackgroundKeyCrosspoint(bool fromDevice);
    void SetVidProcMode(ZKR4Ch1VidProcMode mode);
    ZKR4Ch1VidProcMode GetVidProcMode(bool fromDevice);
    void SetCh2OutputMode(ZKR4Ch2OutputMode mode);
    ZKR4Ch2OutputMode GetCh2OutputMode(bool fromDevice);
    void SetSplitMode(ZKR4SplitMode mode);
    ZKR4SplitMode GetSplitMode(bool fromDevice);
    void SetMixCoefficient(int32_t coefficient);
    int32_t GetMixCoefficient(bool fromDevice);
    void SetWipePosition(int32_t position);
    int32_t GetWipePosition(bool fromDevice);
    void SetWipeSoftness(int32_t softness);
    int32_t GetWipeSoftness(bool fromDevice);
    void SetSlitStart(int32_t start);
    int32_t GetSlitStart(bool fromDevice);
    void SetSlitWidth(int32_t width);
    int32_t GetSlitWidth(bool fromDevice);
    void SetupVidProcHardware();
    void SetAppDebugLevel(uint8_t level);
    uint8_t GetAppDebugLevel(bool fromDevice);
    void SetKernelDebugLevel(uint8_t level);
    uint8_t GetKernelDebugLevel(bool fromDevice);
    void SetAppPingLevel(uint8_t level);
    uint8_t GetAppPingLevel(bool fromDevice);
    void SetKernelPingLevel(uint8_t level);
    uint8_t GetKernelPingLevel(bool fromDevice);
    void SetIncludeString(const char* text);
    void GetIncludeString(char* buffer, int bufferSize, bool fromDevice);
    void SetExcludeString(const char* text);
    void GetExcludeString(char* buffer, int bufferSize, bool fromDevice);
    void SetTCUserBits(bool enable);
    bool GetTCUserBits();
    void SetUserLUTFileIndex(int index);
    int GetUserLUTFileIndex(bool fromDevice);
    void SetLUTType(ZKR4LutType type);
    ZKR4LutType GetLUTType();
    void SetLatency(uint8_t latency);
    uint8_t GetLatency();
    void SetAudioSourceSelects(ZKR4InputAudioSelect input, ZKR4AudioMapSelect map);
    void GetAudioSourceSelects(bool fromDevice, ZKR4InputAudioSelect* input, ZKR4AudioMapSelect* map);
    ZKR4VideoFormat GetReferenceVideoFormat(bool fromDevice);

    // --- Video format, reference, test pattern and timecode ---
    void SetEveryFrameServices(ZKR4EveryFrameTaskMode mode);
    ZKR4EveryFrameTaskMode GetEveryFrameServices(bool fromDevice);
    void SetDefaultVideoFormat(ZKR4VideoFormat format);
    ZKR4VideoFormat GetDefaultVideoFormat(bool fromDevice);
    void SetVideoFormat(ZKR4VideoFormat format);
    ZKR4VideoFormat GetVideoFormat(bool fromDevice);
    void SetVideoHOffset(int32_t offset);
    int32_t GetVideoHOffset(bool fromDevice);
    void SetVideoVOffset(int32_t offset);
    int32_t GetVideoVOffset(bool fromDevice);
    void SetVANCMode(bool enable);
    bool GetVANCMode(bool fromDevice);
    void SetDisplayReferenceSelect(ReferenceSelect select);
    ReferenceSelect GetDisplayReferenceSelect(bool fromDevice);
    void SetCaptureReferenceSelect(ReferenceSelect select);
    ReferenceSelect GetCaptureReferenceSelect(bool fromDevice);
    void SetTestPatternFormat(TestPatternFormat format);
    TestPatternFormat GetTestPatternFormat(bool fromDevice);
    void SetTestPatternChoice(int32_t choice);
    int32_t GetTestPatternChoice(bool fromDevice);
    void SetOutputTimecodeOffset(uint32_t frames);
    uint32_t GetOutputTimecodeOffset(bool fromDevice);
    void SetOutputTimecodeType(uint32_t type);
    uint32_t GetOutputTimecodeType(bool fromDevice);
    void SetRP188Source(RP188SourceSelect source);
    RP188SourceSelect GetRP188Source(bool fromDevice);
    void SetLTCOnRefInSelect(bool enable);
    bool GetLTCOnRefInSelect(bool fromDevice);
    void SetDefaultVideoOutMode(DefaultVideoOutMode mode);
    DefaultVideoOutMode GetDefaultVideoOutMode(bool fromDevice);
    void SetTimecodeBurnInMode(ZKR4TimecodeBurnInModeType mode);
    ZKR4TimecodeBurnInModeType GetTimecodeBurnInMode(bool fromDevice);
    void SetUseQTTimecode(bool enable);
    bool GetUseQTTimecode(bool fromDevice);
    void SetUseProgressive(bool enable);
    bool GetUseProgressive(bool fromDevice);
    ZKR4FrameBufferFormat GetTestPatternRenderFormat();

    // --- Input and output selection, SDI ---
    void SetVideoInputSelect(ZKR4InputVideoSelect select);
    ZKR4InputVideoSelect GetVideoInputSelect(bool fromDevice);
    void SetSecondaryVideoFormat(ZKR4VideoFormat format);
    ZKR4VideoFormat GetSecondaryVideoFormat(bool fromDevice);
    void SetSDIOutputSelect(ZKR4Channel channel, ZKR4OutputVideoSelect select);
    ZKR4OutputVideoSelect GetSDIOutputSelect(ZKR4Channel channel, bool fromDevice);
    void SetHDMIOutputSelect(ZKR4OutputVideoSelect select);
    ZKR4OutputVideoSelect GetHDMIOutputSelect(bool fromDevice);
    void SetAnalogOutputSelect(ZKR4OutputVideoSelect select);
    ZKR4OutputVideoSelect GetAnalogOutputSelect(bool fromDevice);
    void SetSDIOutTransportType(ZKR4Channel channel, ZKR4SDITransportType type);
    ZKR4SDITransportType GetSDIOutTransportType(ZKR4Channel channel, bool fromDevice);
    void SetSDIInputFormatSelect(ZKR4Channel channel, ZKR4SDIInputFormatSelect select);
    ZKR4SDIInputFormatSelect GetSDIInputFormatSelect(ZKR4Channel channel, bool fromDevice);
    void SetSDIInputStereo3DMode(ZKR4Channel channel, ZKR4Stereo3DMode mode);
    ZKR4Stereo3DMode GetSDIInputStereo3DMode(ZKR4Channel channel, bool fromDevice);
    void SetSDIInputColorSpaceMode(ZKR4Channel channel, ZKR4ColorSpaceMode mode);
    ZKR4ColorSpaceMode GetSDIInputColorSpaceMode(ZKR4Channel channel, bool fromDevice);
    void SetSDIInputRGBRange(ZKR4Channel channel, ZKR4RGBRangeMode range);
    ZKR4RGBRangeMode GetSDIInputRGBRange(ZKR4Channel channel, bool fromDevice);
    void SetSDIOutputStereo3DMode(ZKR4Channel channel, ZKR4Stereo3DMode mode);
    ZKR4Stereo3DMode GetSDIOutputStereo3DMode(ZKR4Channel channel, bool fromDevice);
    void SetSDIOutputColorSpaceMode(ZKR4Channel channel, ZKR4ColorSpaceMode mode);
    ZKR4ColorSpaceMode GetSDIOutputColorSpaceMode(ZKR4Channel channel, bool fromDevice);
    void SetSDIOutputRGBRange(ZKR4Channel channel, ZKR4RGBRangeMode range);
    ZKR4RGBRangeMode GetSDIOutputRGBRange(ZKR4Channel channel, bool fromDevice);
    void SetFrameBufferRGBRangeMode(ZKR4Channel channel, ZKR4RGBRangeMode range);
    ZKR4RGBRangeMode GetFrameBufferRGBRangeMode(ZKR4Channel channel, bool fromDevice);
    void SetFrameBufferStereo3DMode(ZKR4Channel channel, ZKR4Stereo3DMode mode);
    ZKR4Stereo3DMode GetFrameBufferStereo3DMode(ZKR4Channel channel, bool fromDevice);

    // --- Audio ---
    void SetAudioInputSelect(ZKR4InputAudioSelect choice);
    ZKR4InputAudioSelect GetAudioInputSelect(bool fromDevice);
    void SetAudioGainDisable(bool disable);
    bool GetAudioGainDisable(bool fromDevice);
    void SetDBLAudioEnable(bool enable);
    bool GetDBLAudioEnable(bool fromDevice);
    void SetAudioMapSelect(ZKR4AudioMapSelect map);
    ZKR4AudioMapSelect GetAudioMapSelect(bool fromDevice);
    void SetAudioAnalogLevel(ZKR4AudioLevel level);
    ZKR4AudioLevel GetAudioAnalogLevel(bool fromDevice);
    void SetAudioInputDelay(int32_t delay);
    int32_t GetAudioInputDelay(bool fromDevice);
    void SetAudioOutputDelay(int32_t delay);
    int32_t GetAudioOutputDelay(bool fromDevice);
    void SetAnalogMonitorOut(ZKR4AudioMonitorSelect select);
    ZKR4AudioMonitorSelect GetAnalogMonitorOut(bool fromDevice);
    void SetHDMIOutAudioChannels(ZKR4HDMIAudioChannels channels);
    ZKR4HDMIAudioChannels GetHDMIOutAudioChannels(bool fromDevice);
    void SetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels channels, uint32_t map);
    uint32_t GetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels channels, bool fromDevice);
    void SetHDMIInAudioChannelCount(ZKR4HDMIAudioChannels count);
    ZKR4HDMIAudioChannels GetHDMIInAudioChannelCount(bool fromDevice);
    void SetHDMIInAudioChannels(ZKR4AudioChannelPair pair);
    ZKR4AudioChannelPair GetHDMIInAudioChannels(bool fromDevice);

    // --- Conversion, analog video, colour space, gamma, pulldown and pause ---
    void SetActiveVideoOutFilter(uint32_t filter);
    uint32_t GetActiveVideoOutFilter(bool fromDevice);
    void SetUpConvertMode(ZKR4UpConvertMode mode);
    ZKR4UpConvertMode GetUpConvertMode(bool fromDevice);
    void SetPassLine21(bool pass);
    bool GetPassLine21(bool fromDevice);
    void SetDownConvertMode(ZKR4DownConvertMode mode);
    ZKR4DownConvertMode GetDownConvertMode(bool fromDevice);
    void SetIsoConvertMode(ZKR4IsoConvertMode mode);
    ZKR4IsoConvertMode GetIsoConvertMode(bool fromDevice);
    void SetIsoConvertEnable(bool enable);
    bool GetIsoConvertEnable(bool fromDevice);
    void SetAnalogOutputType(ZKR4AnalogType type);
    ZKR4AnalogType GetAnalogOutputType(bool fromDevice);
    void SetAnalogInputType(ZKR4AnalogType type);
    ZKR4AnalogType GetAnalogInputType(bool fromDevice);
    void SetAnalogOutBlackLevel(ZKR4AnalogBlackLevel level);
    ZKR4AnalogBlackLevel GetAnalogOutBlackLevel(bool fromDevice);
    void SetAnalogInBlackLevel(ZKR4AnalogBlackLevel level);
    ZKR4AnalogBlackLevel GetAnalogInBlackLevel(bool fromDevice);
    void SetColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType matrix);
    ZKR4ColorSpaceMatrixType GetColorSpaceMatrixSelect(bool fromDevice);
#ifdef ZKR4_DIALVO
    // Dialvo's copy: the colour-space converter matrix of channel 1.
    void SetJqColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType matrix);
    ZKR4ColorSpaceMatrixType GetJqColorSpaceMatrixSelect(bool fromDevice);
#endif
    void SetGammaMode(ZKR4GammaType mode);
    ZKR4GammaType GetGammaMode(bool fromDevice);
    void SetGammaModeUI(ZKR4GammaType mode);
    ZKR4GammaType GetGammaModeUI(bool fromDevice);
    void SetVideoOutPauseMode(ZKR4PauseModeType mode);
    ZKR4PauseModeType GetVideoOutPauseMode(bool fromDevice);
    void SetPulldownPatternMode(ZKR4PulldownPatternType mode);
    ZKR4PulldownPatternType GetPulldownPatternMode(bool fromDevice);
    void SetReversePulldownOffset(uint32_t offset);
    uint32_t GetReversePulldownOffset(bool fromDevice);
    void SetColorSpaceMode(ZKR4ColorSpaceType mode);
    ZKR4ColorSpaceType GetColorSpaceMode(bool fromDevice);
    void SetRGB10Range(ZKR4RGB10Range range);
    ZKR4RGB10Range GetRGB10Range(bool fromDevice);
    void SetRGBRangeConverterLUTType(ZKR4LutType type);
    ZKR4LutType GetRGBRangeConverterLUTType(bool fromDevice);
    void SetVideoLimiting(ZKR4VideoLimiting limiting);
    ZKR4VideoLimiting GetVideoLimiting(bool fromDevice);

    // --- Keyer, HDMI video, timelapse, pan and user LUT ---
    void SetDSKMode(ZKR4DSKMode mode);
    ZKR4DSKMode GetDSKMode(bool fromDevice);
    void SetDSKForegroundMode(ZKR4DSKForegroundMode mode);
    ZKR4DSKForegroundMode GetDSKForegroundMode(bool fromDevice);
    void SetDSKForegroundFade(int32_t fade);
    int32_t GetDSKForegroundFade(bool fromDevice);
    void SetDSKAudioMode(ZKR4DSKAudioMode mode);
    ZKR4DSKAudioMode GetDSKAudioMode(bool fromDevice);
    void SetMatteColor(uint32_t color);
    uint32_t GetMatteColor(bool fromDevice);
    void SetDSKGraphicFileIndex(uint32_t index);
    uint32_t GetDSKGraphicFileIndex(bool fromDevice);
    void SetHDMIInputRange(ZKR4HDMIRange range);
    ZKR4HDMIRange GetHDMIInputRange(bool fromDevice);
    void SetHDMIOutputRange(ZKR4HDMIRange range);
    ZKR4HDMIRange GetHDMIOutputRange(bool fromDevice);
    void SetHDMIInColorSpace(ZKR4HDMIColorSpace space);
    ZKR4HDMIColorSpace GetHDMIInColorSpace(bool fromDevice);
    void SetHDMIOutColorSpaceModeCtrl(HDMIOutColorSpaceMode mode);
    HDMIOutColorSpaceMode GetHDMIOutColorSpaceModeCtrl(bool fromDevice);
    void SetHDMIOutProtocol(HDMIOutProtocolMode mode);
    HDMIOutProtocolMode GetHDMIOutProtocol(bool fromDevice);
    void SetHDMIOutStereoSelect(HDMIOutStereoSelect select);
    HDMIOutStereoSelect GetHDMIOutStereoSelect(bool fromDevice);
    void SetTimelapseEnable(bool enable);
    bool GetTimelapseEnable(bool fromDevice);
    void SetTimelapseCaptureValue(uint32_t value);
    uint32_t GetTimelapseCaptureValue(bool fromDevice);
    void SetTimelapseCaptureUnits(TimelapseUnits units);
    TimelapseUnits GetTimelapseCaptureUnits(bool fromDevice);
    void SetTimelapseIntervalValue(uint32_t value);
    uint32_t GetTimelapseIntervalValue(bool fromDevice);
    void SetTimelapseIntervalUnits(TimelapseUnits units);
    TimelapseUnits GetTimelapseIntervalUnits(bool fromDevice);
    void SetPanMode(ZKR4PanMode mode);
    ZKR4PanMode GetPanMode(bool fromDevice);
    void SetPanModeOffsetH(uint32_t offset);
    uint32_t GetPanModeOffsetH(bool fromDevice);
    void SetPanModeOffsetV(uint32_t offset);
    uint32_t GetPanModeOffsetV(bool fromDevice);
    void SetUserLUTFilePath(const char* path);
    void GetUserLUTFilePath(char* buffer, int bufferSize, bool fromDevice);
    void SetUserLUTType(int32_t type);
    int32_t GetUserLUTType(bool fromDevice);
    void SetUserLUTGainRed(double gain);
    double GetUserLUTGainRed(bool fromDevice);
    void SetUserLUTGainGreen(double gain);
    double GetUserLUTGainGreen(bool fromDevice);
    void SetUserLUTGainBlue(double gain);
    double GetUserLUTGainBlue(bool fromDevice);
    void SetUserLUTOffsetRed(int32_t offset);
    int32_t GetUserLUTOffsetRed(bool fromDevice);
    void SetUserLUTOffsetGreen(int32_t offset);
    int32_t GetUserLUTOffsetGreen(bool fromDevice);
    void SetUserLUTOffsetBlue(int32_t offset);
    int32_t GetUserLUTOffsetBlue(bool fromDevice);

    // --- Test patterns, graphics and user LUTs ---
    bool DisplayTestPattern(ZKR4Channel channel, int pattern, ZKR4FrameBufferFormat format);
    bool DisplayGraphicFile(const char* name, ZKR4Channel channel);
    bool DisplayDSKGraphicFile(ZKR4DSKMode mode);
    bool DisplayTestPatternBuffer(ZKR4Channel channel, uint8_t* picture, ZKR4VideoFormat format,
                                  ZKR4FrameBufferFormat fbFormat, uint32_t width, uint32_t height,
                                  uint32_t rowBytes);
    bool UploadUserLUT(CZKR4ColorCorrection* colorCorrection);

    // Index of every default (one per setting, loaded by InitDefaults).
    enum DefaultIndex : int {
#define VRM_DEFAULT_INDEX(name, key, builtin) kDef##name,
#include "vrmodeldefaults.inc"
#undef VRM_DEFAULT_INDEX
        kDefCount
    };
    int32_t GetDefault(DefaultIndex index) const { return mDefaults[index]; }

private:
    // The store of the model's identity (per-user or, while shared, shared).
    VyxPersistence Store() const;
    // Starts the failure record of a public setter (nested setters share it).
    class SetRecord;
    void NoteDevice(bool ok);
    void NoteStore(bool ok);

    // The register form of the setting idiom.
    void SetRegisterSetting(uint32_t reg, const char* key, int32_t value, uint32_t mask = 0xFFFFFFFF,
                            uint32_t shift = 0);
    int32_t GetRegisterSetting(uint32_t reg, const char* key, int32_t fallback, bool fromDevice,
                               uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    bool WriteDevice(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    bool ReadDevice(uint32_t reg, uint32_t* value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    void StoreInt(const char* key, int32_t value);
    int32_t Default(DefaultIndex index) const { return mDefaults[index]; }
    void SetDebugFilters(const char* include, const char* exclude);
    void GetDebugFilter(char* buffer, int bufferSize, bool fromDevice, bool include);
    bool UploadTables(CZKR4ColorCorrection* cc, const LookUpTable& red, const LookUpTable& green,
                      const LookUpTable& blue);

    CZKR4VidProc* mCard = nullptr;
    CZKR4ColorCorrection* mColorCorrection = nullptr;
    CRP188 mRP188;
    RP188_STRUCT mLastRP188 = {0, 0, 0};
    std::string mApplicationID;
    std::string mDeviceName;
    std::string mSerialNumber;
    bool mShared = false;
    int32_t mDefaults[kDefCount] = {};
    ZKR4DeviceID mDeviceID = ZKR4DeviceID(0);
    int mBoardNumber = -1;
    uint32_t mLastPowerCycleCount = 0;
    uint32_t mLastSetFailures = 0;
    int mSetDepth = 0;
};

#endif  // VIRTUALREGISTERMODEL_H
