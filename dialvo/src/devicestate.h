// DeviceState: one main window's snapshot of its device, taken four times a
// second and read by reference by every pane, the block diagram and the LUT
// graph; and the SDI transport type of each input and output derived from it.
#pragma once

#include <cstdint>

#include "virtualregistermodel.h"
#include "zkr4devicescanner.h"

class CpSupport;

const int kMaxSdiInputs = 4;
const int kMaxInputs = 5;
const int kMaxSdiOutputs = 5;

struct DeviceState {
    bool online;
    ZKR4Mode channel1Mode;
    ZKR4VideoFormat videoFormat;
    ZKR4VideoFormat secondaryVideoFormat;
    ZKR4VideoFormat outputVideoFormat;
    ZKR4FrameBufferFormat frameBufferFormat1;
    ZKR4FrameBufferFormat frameBufferFormat2;
    ZKR4QuarterSizeExpandMode quarterSizeMode1;
    uint32_t streamingApplication;
    ZKR4EveryFrameTaskMode everyFrameServices;
    uint32_t framesPerVertical;
    // SDI inputs in order, then the HDMI input, then the analog input.
    ZKR4VideoFormat inputVideoFormat[kMaxInputs];
    ZKR4SDITransportType inputTransportType[kMaxSdiInputs];
    bool input3GPresent[kMaxSdiInputs];
    bool input3GbPresent[kMaxSdiInputs];
    ZKR4InputVideoSelect inputVideoSelect;
    ZKR4ReferenceSource referenceSource;
    ReferenceSelect displayReferenceSelect;
    ZKR4VideoFormat referenceVideoFormat;
    ZKR4OutputVideoSelect hdmiOutputSelect;
    ZKR4OutputVideoSelect analogOutputSelect;
    ZKR4OutputVideoSelect sdiOutputSelect[kMaxSdiOutputs];
    ZKR4SDITransportType outputTransportType[kMaxSdiOutputs];
    ZKR4SDITransportType sdiOutTransportType;
    uint32_t virtualRegister10166;
    ZKR4AnalogType analogOutputType;
    ZKR4AnalogBlackLevel analogOutBlackLevel;
    ZKR4AudioLevel audioAnalogLevel;
    int32_t reserved[3];
    bool crop2K;
    ZKR4GammaType gammaMode;
    ZKR4LutType lutType;
    ZKR4IsoConvertMode isoConvertMode;
    bool isoConvertEnable;
    bool timelapseEnable;
    uint32_t timelapseCaptureValue;
    TimelapseUnits timelapseCaptureUnits;
    uint32_t timelapseIntervalValue;
    TimelapseUnits timelapseIntervalUnits;
    ZKR4SDIInputFormatSelect sdiInputFormatSelect[2];
    ZKR4RGBRangeMode sdiInputRGBRange[2];
    ZKR4Stereo3DMode sdiInputStereo3DMode[2];
    ZKR4AnalogType analogInputType;
    ZKR4RGBRangeMode sdiOutputRGBRange[2];
    ZKR4Stereo3DMode sdiOutputStereo3DMode[2];
    ZKR4Stereo3DMode frameBufferStereo3DMode;
    ZKR4RGBRangeMode frameBufferRGBRange;
    ZKR4RGB10Range rgb10Range;
    ZKR4HDMIRange hdmiInputRange;
    ZKR4AudioChannelPair hdmiInAudioChannels;
    ZKR4HDMIAudioChannels hdmiInAudioChannelCount;
    ZKR4HDMIColorSpace hdmiInColorSpace;
    uint32_t hdmiInIsDVI;
    uint32_t hdmiInIsRGB;
    uint32_t hdmiInIs10Bit;
    ZKR4HDMIRange hdmiOutputRange;
    HDMIOutProtocolMode hdmiOutProtocol;
    ZKR4HDMIAudioChannels hdmiOutAudioChannels;
    uint32_t hdmiOutAudioSource;
    uint32_t hdmiOutIsDVI;
    HDMIOutColorSpaceMode hdmiOutColorSpaceModeCtrl;
    uint32_t hdmiOutColorSpaceStatus;
    HDMIOutStereoSelect hdmiOutStereoSelect;
    bool hdmiOut3DPresent;
    ZKR4HDMIOut3DMode hdmiOut3DMode;
    ZKR4TimecodeBurnInModeType timecodeBurnInMode;
    ZKR4DSKMode dskMode;
    DefaultVideoOutMode defaultVideoOutMode;
    uint32_t activeVideoOutFilter;
    bool vancMode;
    bool enableVANCData;
    bool ltcOnRefIn;
    bool ltcInPresent;
    RP188_STRUCT ltcInTimecode;
};

// A zero-filled record.
void ClearDeviceState(DeviceState& state);

// True when any member that takes part in change detection differs. Not
// compared: the transport types, the reference in use, the fifth input and
// SDI output select, the 3 Gb/s flags of inputs 3 and 4 and the time code's DBB.
bool DeviceStateDiffers(const DeviceState& a, const DeviceState& b);

// Takes a new snapshot through the support object's model, card and device
// information (the support object's own record is the previous snapshot),
// copies it into that record and returns whether a compared member changed.
// With simulated hardware the device counts as online.
bool TakeDeviceState(CpSupport& support, bool pretendHardware);

// The transport of SDI output `output` (0 to 4) and SDI input `input` (0 to 3).
ZKR4SDITransportType SdiOutTransportType(int output, const DeviceState& state, const ZKR4DeviceInfo& info);
ZKR4SDITransportType SdiInTransportType(int input, const DeviceState& state, const ZKR4DeviceInfo& info);
