// Device models and what each can do: pure functions of the device ID (and,
// for some, a format, pixel format, input, widget or index). An ID not in the
// tables, the all-ones "no device" ID included, gets the answer of the
// "other" column; nothing here fails.
#ifndef ZKR4DEVICEFEATURES_H
#define ZKR4DEVICEFEATURES_H

#include <cstdint>

#include "zkr4enums.h"

// --- Answers alike for every model -----------------------------------------
bool ZKR4DeviceIsDirectAddressable(ZKR4DeviceID id);
bool ZKR4DeviceCanDoSDVideo(ZKR4DeviceID id);
bool ZKR4DeviceCanDoHDVideo(ZKR4DeviceID id);
bool ZKR4DeviceNeedsRoutingSetup(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAudio8Channels(ZKR4DeviceID id);
bool ZKR4DeviceCanChangeEmbeddedAudioClock(ZKR4DeviceID id);
bool ZKR4DeviceCanChangeFrameBufferSize(ZKR4DeviceID id);
bool ZKR4DeviceCanDoPlayback(ZKR4DeviceID id);
bool ZKR4DeviceCanDoRP188(ZKR4DeviceID id);
bool ZKR4DeviceCanDoFreezeOutput(ZKR4DeviceID id);
bool ZKR4DeviceCanDoRateConvert(ZKR4DeviceID id);
bool ZKR4DeviceCanDoQREZ(ZKR4DeviceID id);
bool ZKR4DeviceCanDoProRes(ZKR4DeviceID id);
bool ZKR4BoardCanDoProcAmp(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAudio2Channels(ZKR4DeviceID id);
bool ZKR4DeviceCanDoProAudio(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetMaxTransferCount(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetFrameBufferSize(ZKR4DeviceID id);

// --- Per-model answers ------------------------------------------------------
bool ZKR4DeviceIsSupported(ZKR4DeviceID id);
bool ZKR4DeviceHasRetailSupport(ZKR4DeviceID id);
bool ZKR4DeviceIs64Bit(ZKR4DeviceID id);
bool ZKR4DeviceCanDoPIO(ZKR4DeviceID id);
bool ZKR4DeviceCanDoMSI(ZKR4DeviceID id);
bool ZKR4DeviceHasNWL(ZKR4DeviceID id);
bool ZKR4DeviceHasPCIeGen2(ZKR4DeviceID id);
bool ZKR4DeviceCanDoThunderbolt(ZKR4DeviceID id);
bool ZKR4DeviceIsExternalToHost(ZKR4DeviceID id);
uint32_t ZKR4GetNumDMAEngines(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetNumberRegisters(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetPingLED(ZKR4DeviceID id);
bool ZKR4DeviceHasSPIFlash(ZKR4DeviceID id);
bool ZKR4DeviceHasSPIFlashSerial(ZKR4DeviceID id);
bool ZKR4DeviceHasSPIv2(ZKR4DeviceID id);
bool ZKR4DeviceHasSPIv3(ZKR4DeviceID id);
bool ZKR4DeviceCanDisableUFC(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetUFCVersion(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetNumVideoChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumFrameStores(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumVideoInputs(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumVideoOutputs(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumAnlgVideoInputs(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumAnlgVideoOutputs(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumHDMIVideoInputs(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumHDMIVideoOutputs(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumReferenceVideoInputs(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAnalogVideoIn(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAnalogVideoOut(ZKR4DeviceID id);
uint16_t ZKR4GetDACVersion(ZKR4DeviceID id);
uint16_t ZKR4GetHDMIVersion(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetHDMIVersion(ZKR4DeviceID id);
bool ZKR4DeviceCanDoCapture(ZKR4DeviceID id);
bool ZKR4DeviceCanDo2KVideo(ZKR4DeviceID id);
bool ZKR4DeviceCanDo4KVideo(ZKR4DeviceID id);
bool ZKR4DeviceCanDoDualLink(ZKR4DeviceID id);
bool ZKR4DeviceCanDoRGBPlusAlphaOut(ZKR4DeviceID id);
bool ZKR4DeviceHasBiDirectionalSDI(ZKR4DeviceID id);
bool ZKR4DeviceHasSDIRelays(ZKR4DeviceID id);
bool ZKR4DeviceCanDoMultiFormat(ZKR4DeviceID id);
bool ZKR4DeviceCanDo425Mux(ZKR4DeviceID id);
bool ZKR4DeviceCanDo3GLevelConversion(ZKR4DeviceID id);
bool ZKR4DeviceCanDoVideoProcessing(ZKR4DeviceID id);
bool ZKR4DeviceCanDoColorCorrection(ZKR4DeviceID id);
bool ZKR4DeviceCanDoProgrammableCSC(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumCSCs(ZKR4DeviceID id);
bool ZKR4DeviceHasColorSpaceConverterOnChannel2(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumLUTs(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetLUTVersion(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumMixers(ZKR4DeviceID id);
bool ZKR4DeviceCanDoDSKOpacity(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumInputConverters(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumOutputConverters(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumUpConverters(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumDownConverters(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumCrossConverters(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNum4kQuarterSizeConverters(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetDownConverterDelay(ZKR4DeviceID id);
bool ZKR4DeviceCanDoIsoConvert(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumFrameSyncs(ZKR4DeviceID id);
bool ZKR4DeviceCanDoQuarterExpand(ZKR4DeviceID id);
bool ZKR4DeviceCanDoDVCProHD(ZKR4DeviceID id);
bool ZKR4DeviceCanDoHDV(ZKR4DeviceID id);
bool ZKR4DeviceCanDoBreakoutBox(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumAudioStreams(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetMaxAudioChannels(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAudio6Channels(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAudio96K(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAESAudioIn(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAnalogAudio(ZKR4DeviceID id);
bool ZKR4DeviceCanDoStackedAudio(ZKR4DeviceID id);
bool ZKR4DeviceCanDoStereoIn(ZKR4DeviceID id);
bool ZKR4DeviceCanDoStereoOut(ZKR4DeviceID id);
bool ZKR4DeviceCanDoHDMIOutStereo(ZKR4DeviceID id);
bool ZKR4DeviceCanDoAudioDelay(ZKR4DeviceID id);
bool ZKR4DeviceCanDoPCMControl(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumAnalogAudioInputChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumAnalogAudioOutputChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumAESAudioInputChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumAESAudioOutputChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumEmbeddedAudioInputChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumEmbeddedAudioOutputChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumHDMIAudioInputChannels(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumHDMIAudioOutputChannels(ZKR4DeviceID id);
bool ZKR4DeviceCanDoLTC(ZKR4DeviceID id);
bool ZKR4DeviceCanDoLTCInOnRefPort(ZKR4DeviceID id);
bool ZKR4DeviceCanDoProgrammableRS422(ZKR4DeviceID id);
uint16_t ZKR4DeviceGetNumSerialPorts(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetNumberFrameBuffers(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetAudioFrameBuffer(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetAudioFrameBuffer2(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetActiveMemorySize(ZKR4DeviceID id);
uint32_t ZKR4DeviceGetCh2Offset(ZKR4DeviceID id);
bool ZKR4DeviceSoftwareCanChangeFrameBufferSize(ZKR4DeviceID id);

// --- Sets per model -----------------------------------------------------------
bool ZKR4DeviceCanDoVideoFormat(ZKR4DeviceID id, ZKR4VideoFormat format);
bool ZKR4DeviceCanDoFrameBufferFormat(ZKR4DeviceID id, ZKR4FrameBufferFormat format);
bool ZKR4DeviceCanDoInputSource(ZKR4DeviceID id, ZKR4InputSource source);
bool ZKR4DeviceCanDoConversionMode(ZKR4DeviceID id, ZKR4ConversionMode mode);
bool ZKR4DeviceCanDoDSKMode(ZKR4DeviceID id, ZKR4DSKMode mode);
bool ZKR4DeviceCanDoWidget(ZKR4DeviceID id, ZKR4WidgetID widget);

// --- Indexed capabilities (zero-based index) ----------------------------------
bool ZKR4DeviceCanDo3GOut(ZKR4DeviceID id, uint16_t index);
bool ZKR4DeviceCanDoLTCInN(ZKR4DeviceID id, uint16_t index);
bool ZKR4DeviceCanDoLTCOutN(ZKR4DeviceID id, uint16_t index);
bool ZKR4DeviceCanDoAudioN(ZKR4DeviceID id, uint16_t index);
bool ZKR4DeviceCanDoRS422N(ZKR4DeviceID id, ZKR4Channel port);
bool ZKR4DeviceCanDoUARTN(ZKR4DeviceID id, uint16_t index);
bool ZKR4DeviceCanDoLTCEmbeddedN(ZKR4DeviceID id, uint16_t index);

// Older single-argument forms of the indexed capabilities.
bool ZKR4BoardCanDoAudio(ZKR4DeviceID id);
bool ZKR4BoardCanDoAudio2(ZKR4DeviceID id);
bool ZKR4BoardCanDoAudio3(ZKR4DeviceID id);
bool ZKR4BoardCanDoAudio4(ZKR4DeviceID id);
bool ZKR4BoardCanDoAudio5(ZKR4DeviceID id);
bool ZKR4BoardCanDoAudio6(ZKR4DeviceID id);
bool ZKR4BoardCanDoAudio7(ZKR4DeviceID id);
bool ZKR4BoardCanDoAudio8(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded2(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded3(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded4(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded5(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded6(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded7(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCEmbedded8(ZKR4DeviceID id);
bool ZKR4BoardCanDo3G(ZKR4DeviceID id);
bool ZKR4BoardCanDo3GOut2(ZKR4DeviceID id);
bool ZKR4BoardCanDo3GOut3(ZKR4DeviceID id);
bool ZKR4BoardCanDo3GOut4(ZKR4DeviceID id);
bool ZKR4BoardCanDo3GOut5(ZKR4DeviceID id);
bool ZKR4BoardCanDo3GOut6(ZKR4DeviceID id);
bool ZKR4BoardCanDo3GOut7(ZKR4DeviceID id);
bool ZKR4BoardCanDo3GOut8(ZKR4DeviceID id);
bool ZKR4BoardCanDoUART(ZKR4DeviceID id);
bool ZKR4BoardCanDoUART2(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCIn(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCIn2(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCOut(ZKR4DeviceID id);
bool ZKR4BoardCanDoLTCOut2(ZKR4DeviceID id);
bool ZKR4BoardCanDoMixer2(ZKR4DeviceID id);
bool ZKR4BoardCanDoMixer3(ZKR4DeviceID id);
bool ZKR4BoardCanDoMixer4(ZKR4DeviceID id);

// --- Formats by rate, geometry and standard ----------------------------------
bool ZKR4DeviceCanDoFormat(ZKR4DeviceID id, ZKR4FrameRate rate, ZKR4FrameGeometry geometry,
                           ZKR4Standard standard);
bool ZKR4BoardCanDoBrightnessAdjustment(ZKR4DeviceID id, ZKR4LSVideoADCMode mode);
bool ZKR4BoardCanDoContrastAdjustment(ZKR4DeviceID id, ZKR4LSVideoADCMode mode);
bool ZKR4BoardCanDoSaturationAdjustment(ZKR4DeviceID id, ZKR4LSVideoADCMode mode);
bool ZKR4BoardCanDoHueAdjustment(ZKR4DeviceID id, ZKR4LSVideoADCMode mode);

// --- Frame memory by geometry and pixel format --------------------------------
// Size of one frame buffer in bytes, and how many fit in the device's frame
// memory (never more than memory / size).
uint32_t ZKR4DeviceGetFrameBufferSize(ZKR4DeviceID id, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format);
uint32_t ZKR4DeviceGetNumberFrameBuffers(ZKR4DeviceID id, ZKR4FrameGeometry geometry,
                                         ZKR4FrameBufferFormat format);
uint32_t ZKR4DeviceGetAudioFrameBuffer(ZKR4DeviceID id, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format);
uint32_t ZKR4DeviceGetAudioFrameBuffer2(ZKR4DeviceID id, ZKR4FrameGeometry geometry,
                                        ZKR4FrameBufferFormat format);

// --- Video format from a detected state ----------------------------------------
// Sets *format (0 first) and returns true for the combinations that name a
// format; false with 0 otherwise. A null out-pointer gives false.
bool ZKR4DeviceGetVideoFormatFromState_Ex(ZKR4VideoFormat* format, ZKR4FrameRate rate, ZKR4FrameGeometry geometry,
                                          ZKR4Standard standard, uint32_t smpte372, bool progressivePicture);
bool ZKR4DeviceGetVideoFormatFromState(ZKR4VideoFormat* format, ZKR4FrameRate rate, ZKR4FrameGeometry geometry,
                                       ZKR4Standard standard, uint32_t smpte372);

#endif // ZKR4DEVICEFEATURES_H
