#include "zkr4devicefeatures.h"

#include <climits>
#include <cstddef>
#include <initializer_list>

#include "zkr4tablekeys.h"
#include "zkr4utils.h"

namespace {

constexpr uint32_t kMiB = 1048576;

// Table columns: the twenty models in this order, then "other".
enum ModelColumn : uint8_t {
    cPelm3, cFenwy1, cPelmWiv, cPelmWivDVI, cPelmWivT, cTulqExpress, cFenwy22, cPelm3G, cFenwy3G,
    cPelm3GQuad, cPelmWovPlus, cTulqXT, cFenwy24, cPlinq, cTulq4K, cTulq4KUfc, cPelm4, cPelm4Ufc,
    cFenwy88, cFenwy44, cOther, kNumColumns
};

struct ModelKey {
    ZKR4DeviceID id;
    ModelColumn column;
};

const ModelKey kModels[] = {
#ifndef ZKR4_DIALVO  // Dialvo's copy does not know the three oldest models
    {BOARD_ID_PELM3, cPelm3},
    {BOARD_ID_WIV_DVI, cPelmWivDVI},
    {BOARD_ID_WIV_T, cPelmWivT},
#endif
    {DEVICE_ID_FENWY1, cFenwy1},         {DEVICE_ID_WIV, cPelmWiv},
    {DEVICE_ID_TULQEXPRESS, cTulqExpress}, {DEVICE_ID_FENWY22, cFenwy22},
    {DEVICE_ID_PELM3G, cPelm3G},         {DEVICE_ID_FENWY3G, cFenwy3G},
    {DEVICE_ID_PELM3GQUAD, cPelm3GQuad}, {DEVICE_ID_WOV_PLUS, cPelmWovPlus},
    {DEVICE_ID_TULQXT, cTulqXT},         {DEVICE_ID_FENWY24, cFenwy24},
    {DEVICE_ID_PLINQ, cPlinq},           {DEVICE_ID_TULQ4K, cTulq4K},
    {DEVICE_ID_TULQ4KUFC, cTulq4KUfc},   {DEVICE_ID_PELM4, cPelm4},
    {DEVICE_ID_PELM4UFC, cPelm4Ufc},     {DEVICE_ID_FENWY88, cFenwy88},
    {DEVICE_ID_FENWY44, cFenwy44},
};

ModelColumn ColumnOf(ZKR4DeviceID id) {
    for (const ModelKey& m : kModels)
        if (m.id == id)
            return m.column;
    return cOther;
}

bool IsKnownModel(ZKR4DeviceID id) { return ColumnOf(id) != cOther; }

// --- Single-argument answers, one row per function --------------------------

enum Feature {
    fDeviceIsSupported,
    fDeviceHasRetailSupport,
    fDeviceIs64Bit,
    fDeviceCanDoPIO,
    fDeviceCanDoMSI,
    fDeviceHasNWL,
    fDeviceHasPCIeGen2,
    fDeviceCanDoThunderbolt,
    fGetNumDMAEngines,
    fDeviceGetNumberRegisters,
    fDeviceGetPingLED,
    fDeviceHasSPIFlash,
    fDeviceHasSPIFlashSerial,
    fDeviceHasSPIv2,
    fDeviceHasSPIv3,
    fDeviceCanDisableUFC,
    fDeviceGetUFCVersion,
    fDeviceGetNumVideoChannels,
    fDeviceGetNumFrameStores,
    fDeviceGetNumVideoInputs,
    fDeviceGetNumVideoOutputs,
    fDeviceGetNumAnlgVideoInputs,
    fDeviceGetNumAnlgVideoOutputs,
    fDeviceGetNumHDMIVideoInputs,
    fDeviceGetNumHDMIVideoOutputs,
    fDeviceGetNumReferenceVideoInputs,
    fDeviceCanDoAnalogVideoIn,
    fDeviceCanDoAnalogVideoOut,
    fGetDACVersion,
    fGetHDMIVersion,
    fDeviceGetHDMIVersion,
    fDeviceCanDoCapture,
    fDeviceCanDo2KVideo,
    fDeviceCanDo4KVideo,
    fDeviceCanDoDualLink,
    fDeviceCanDoRGBPlusAlphaOut,
    fDeviceHasBiDirectionalSDI,
    fDeviceHasSDIRelays,
    fDeviceCanDoMultiFormat,
    fDeviceCanDo425Mux,
    fDeviceCanDo3GLevelConversion,
    fDeviceCanDoVideoProcessing,
    fDeviceCanDoColorCorrection,
    fDeviceCanDoProgrammableCSC,
    fDeviceGetNumCSCs,
    fDeviceHasColorSpaceConverterOnChannel2,
    fDeviceGetNumLUTs,
    fDeviceGetLUTVersion,
    fDeviceGetNumMixers,
    fDeviceCanDoDSKOpacity,
    fDeviceGetNumInputConverters,
    fDeviceGetNumOutputConverters,
    fDeviceGetNumUpConverters,
    fDeviceGetNumDownConverters,
    fDeviceGetNumCrossConverters,
    fDeviceGetNum4kQuarterSizeConverters,
    fDeviceGetDownConverterDelay,
    fDeviceCanDoIsoConvert,
    fDeviceGetNumFrameSyncs,
    fDeviceCanDoQuarterExpand,
    fDeviceCanDoDVCProHD,
    fDeviceCanDoHDV,
    fDeviceCanDoBreakoutBox,
    fDeviceGetNumAudioStreams,
    fDeviceGetMaxAudioChannels,
    fDeviceCanDoAudio6Channels,
    fDeviceCanDoAudio96K,
    fDeviceCanDoAESAudioIn,
    fDeviceCanDoAnalogAudio,
    fDeviceCanDoStackedAudio,
    fDeviceCanDoStereoIn,
    fDeviceCanDoStereoOut,
    fDeviceCanDoHDMIOutStereo,
    fDeviceCanDoAudioDelay,
    fDeviceCanDoPCMControl,
    fDeviceGetNumAnalogAudioInputChannels,
    fDeviceGetNumAnalogAudioOutputChannels,
    fDeviceGetNumAESAudioInputChannels,
    fDeviceGetNumAESAudioOutputChannels,
    fDeviceGetNumEmbeddedAudioInputChannels,
    fDeviceGetNumEmbeddedAudioOutputChannels,
    fDeviceGetNumHDMIAudioInputChannels,
    fDeviceGetNumHDMIAudioOutputChannels,
    fDeviceCanDoLTC,
    fDeviceCanDoLTCInOnRefPort,
    fDeviceCanDoProgrammableRS422,
    fDeviceGetNumSerialPorts,
    fDeviceGetNumberFrameBuffers,
    fDeviceGetActiveMemorySize,
    fDeviceGetCh2Offset,
    fDeviceSoftwareCanChangeFrameBufferSize,
    kNumFeatures
};

const uint32_t kFeatures[kNumFeatures][kNumColumns] = {
    /* DeviceIsSupported                       */ {0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceHasRetailSupport                  */ {0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0},
    /* DeviceIs64Bit                           */ {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoPIO                          */ {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    /* DeviceCanDoMSI                          */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceHasNWL                            */ {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceHasPCIeGen2                       */ {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoThunderbolt                  */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0},
    /* GetNumDMAEngines                        */ {4, 2, 3, 3, 3, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3},
    /* DeviceGetNumberRegisters                */ {237, 151, 235, 235, 235, 235, 255, 255, 251, 309, 239, 255, 313, 235, 511, 375, 511, 358, 511, 511, 2624},
    /* DeviceGetPingLED                        */ {0x10000, 0x80000, 0x10000, 0x10000, 0x10000, 0x10000, 0x80000, 0x10000, 0x80000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x80000},
    /* DeviceHasSPIFlash                       */ {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceHasSPIFlashSerial                 */ {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceHasSPIv2                          */ {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceHasSPIv3                          */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDisableUFC                     */ {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceGetUFCVersion                     */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1},
    /* DeviceGetNumVideoChannels               */ {2, 2, 2, 2, 2, 1, 2, 2, 2, 4, 2, 2, 4, 1, 4, 2, 4, 2, 8, 4, 2},
    /* DeviceGetNumFrameStores                 */ {2, 2, 2, 2, 2, 1, 2, 2, 2, 4, 2, 2, 4, 1, 4, 2, 4, 2, 8, 4, 2},
    /* DeviceGetNumVideoInputs                 */ {2, 1, 1, 1, 1, 1, 2, 2, 1, 4, 1, 2, 4, 0, 4, 2, 4, 2, 8, 4, 1},
    /* DeviceGetNumVideoOutputs                */ {2, 1, 1, 1, 1, 1, 2, 2, 1, 4, 2, 2, 4, 1, 5, 3, 4, 2, 8, 4, 1},
    /* DeviceGetNumAnlgVideoInputs             */ {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceGetNumAnlgVideoOutputs            */ {1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},
    /* DeviceGetNumHDMIVideoInputs             */ {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    /* DeviceGetNumHDMIVideoOutputs            */ {0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0},
    /* DeviceGetNumReferenceVideoInputs        */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1},
    /* DeviceCanDoAnalogVideoIn                */ {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceCanDoAnalogVideoOut               */ {1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},
    /* GetDACVersion                           */ {1, 0, 2, 2, 2, 2, 0, 2, 0, 2, 0, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0},
    /* GetHDMIVersion                          */ {0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 0, 0, 0},
    /* DeviceGetHDMIVersion                    */ {0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 0, 0, 0},
    /* DeviceCanDoCapture                      */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1},
    /* DeviceCanDo2KVideo                      */ {1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceCanDo4KVideo                      */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0},
    /* DeviceCanDoDualLink                     */ {1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoRGBPlusAlphaOut              */ {1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceHasBiDirectionalSDI               */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0},
    /* DeviceHasSDIRelays                      */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceCanDoMultiFormat                  */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    /* DeviceCanDo425Mux                       */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0},
    /* DeviceCanDo3GLevelConversion            */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoVideoProcessing              */ {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1},
    /* DeviceCanDoColorCorrection              */ {1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoProgrammableCSC              */ {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceGetNumCSCs                        */ {2, 0, 2, 2, 2, 0, 2, 2, 2, 4, 1, 2, 4, 0, 5, 3, 4, 2, 8, 4, 0},
    /* DeviceHasColorSpaceConverterOnChannel2  */ {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceGetNumLUTs                        */ {2, 0, 2, 2, 2, 0, 0, 2, 0, 4, 1, 2, 4, 0, 5, 3, 4, 2, 8, 4, 0},
    /* DeviceGetLUTVersion                     */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1},
    /* DeviceGetNumMixers                      */ {0, 0, 0, 0, 0, 0, 2, 2, 1, 2, 1, 1, 2, 0, 2, 2, 2, 2, 4, 2, 0},
    /* DeviceCanDoDSKOpacity                   */ {1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0},
    /* DeviceGetNumInputConverters             */ {1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    /* DeviceGetNumOutputConverters            */ {1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},
    /* DeviceGetNumUpConverters                */ {1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    /* DeviceGetNumDownConverters              */ {1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    /* DeviceGetNumCrossConverters             */ {1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    /* DeviceGetNum4kQuarterSizeConverters     */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0},
    /* DeviceGetDownConverterDelay             */ {1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    /* DeviceCanDoIsoConvert                   */ {1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0},
    /* DeviceGetNumFrameSyncs                  */ {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceCanDoQuarterExpand                */ {1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoDVCProHD                     */ {1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0},
    /* DeviceCanDoHDV                          */ {1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceCanDoBreakoutBox                  */ {1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},
    /* DeviceGetNumAudioStreams                */ {1, 1, 1, 1, 1, 1, 2, 2, 1, 4, 1, 2, 4, 1, 4, 2, 4, 2, 8, 4, 1},
    /* DeviceGetMaxAudioChannels               */ {16, 16, 8, 8, 8, 8, 16, 16, 16, 16, 8, 16, 16, 8, 16, 16, 16, 16, 16, 16, 0},
    /* DeviceCanDoAudio6Channels               */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    /* DeviceCanDoAudio96K                     */ {1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoAESAudioIn                   */ {1, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0},
    /* DeviceCanDoAnalogAudio                  */ {0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0},
    /* DeviceCanDoStackedAudio                 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoStereoIn                     */ {1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoStereoOut                    */ {1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoHDMIOutStereo                */ {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0},
    /* DeviceCanDoAudioDelay                   */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoPCMControl                   */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceGetNumAnalogAudioInputChannels    */ {0, 0, 2, 2, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceGetNumAnalogAudioOutputChannels   */ {8, 0, 2, 2, 2, 2, 0, 0, 0, 0, 2, 8, 0, 0, 8, 8, 0, 0, 0, 0, 0},
    /* DeviceGetNumAESAudioInputChannels       */ {8, 0, 2, 2, 2, 2, 0, 16, 0, 16, 2, 0, 0, 0, 0, 0, 16, 16, 0, 0, 0},
    /* DeviceGetNumAESAudioOutputChannels      */ {8, 0, 2, 2, 2, 2, 0, 16, 0, 16, 2, 0, 0, 0, 0, 16, 16, 16, 0, 0, 0},
    /* DeviceGetNumEmbeddedAudioInputChannels  */ {16, 16, 8, 8, 8, 8, 16, 16, 16, 16, 8, 16, 16, 0, 16, 16, 16, 16, 16, 16, 0},
    /* DeviceGetNumEmbeddedAudioOutputChannels */ {16, 16, 8, 8, 8, 8, 16, 16, 16, 16, 8, 16, 16, 8, 16, 16, 16, 16, 16, 16, 0},
    /* DeviceGetNumHDMIAudioInputChannels      */ {0, 0, 8, 8, 8, 8, 0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 0, 0, 0},
    /* DeviceGetNumHDMIAudioOutputChannels     */ {0, 0, 8, 8, 8, 8, 0, 8, 0, 8, 0, 0, 0, 8, 8, 8, 8, 8, 0, 0, 0},
    /* DeviceCanDoLTC                          */ {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    /* DeviceCanDoLTCInOnRefPort               */ {0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0},
    /* DeviceCanDoProgrammableRS422            */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
    /* DeviceGetNumSerialPorts                 */ {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 0, 1, 1, 1, 1, 1, 1, 1},
    /* DeviceGetNumberFrameBuffers             */ {32, 32, 32, 32, 32, 16, 64, 56, 32, 64, 16, 24, 64, 16, 111, 111, 111, 111, 111, 111, 0},
    /* DeviceGetActiveMemorySize               */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 512, 0, 192, 512, 0, 888, 888, 888, 888, 1024, 1024, 0},
    /* DeviceGetCh2Offset                      */ {32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* DeviceSoftwareCanChangeFrameBufferSize  */ {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
};

uint32_t Value(Feature feature, ZKR4DeviceID id) { return kFeatures[feature][ColumnOf(id)]; }

// --- Sets per model -----------------------------------------------------------

struct Span {
    int32_t lo = 1;  // the default span is empty
    int32_t hi = 0;
};

struct RangeSet {
    Span spans[13];

    bool Contains(int32_t v) const {
        for (const Span& s : spans)
            if (v >= s.lo && v <= s.hi)
                return true;
        return false;
    }
};

constexpr RangeSet kAll = {{{INT32_MIN, INT32_MAX}}};

// Input sources are a bit set over the full numbering of
// zkr4tables::FullInputSourceRow.
struct ModelSets {
    RangeSet videoFormats;
    RangeSet pixelFormats;
    uint32_t inputSources;
    RangeSet conversionModes;
    RangeSet dskModes;
};

const ModelSets kModelSets[kNumColumns] = {
    /* Pelm3       */ {{}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x0000015, {{{0, 12}, {17, 24}}}, kAll},
    /* Fenwy1      */ {{{{1, 12}, {15, 17}, {28, 30}, {32, 33}}}, {{{0, 1}, {5, 5}}}, 0x0000001, {}, {}},
    /* PelmWiv     */ {{{{1, 30}, {32, 35}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x000000B, {{{0, 26}}}, kAll},
    /* PelmWivDVI  */ {{}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x000000B, {{{0, 26}, {30, 30}}}, kAll},
    /* PelmWivT    */ {{}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x000000B, {{{0, 26}}}, kAll},
    /* TulqExpress */ {{{{1, 12}, {17, 17}, {28, 30}, {32, 33}}}, {{{0, 1}, {5, 5}, {9, 9}, {11, 11}}}, 0x0000009, {{{0, 3}, {12, 12}}}, {}},
    /* Fenwy22     */ {{{{1, 30}, {32, 35}}}, {{{0, 7}, {12, 13}, {15, 15}}}, 0x0000005, {}, kAll},
    /* Pelm3G      */ {{{{1, 30}, {32, 37}, {64, 68}, {110, 114}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x0000035, {{{0, 29}}}, kAll},
    /* Fenwy3G     */ {{{{1, 30}, {32, 35}}}, {{{0, 7}, {12, 13}, {15, 15}}}, 0x0000001, {}, kAll},
    /* Pelm3GQuad  */ {{{{1, 30}, {32, 33}, {80, 93}, {96, 97}, {112, 113}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x00003F5, {}, kAll},
    /* PelmWovPlus */ {{{{1, 17}, {26, 30}, {32, 33}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x0000003, {{{0, 3}, {12, 12}}}, {{{0, 2}, {6, 15}}}},
    /* TulqXT      */ {{{{1, 30}, {32, 35}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x000000D, {{{0, 26}}}, kAll},
    /* Fenwy24     */ {{{{1, 30}, {32, 33}, {80, 93}, {96, 97}, {112, 113}}}, {{{0, 7}, {12, 13}, {15, 16}}}, 0x00003F5, {}, kAll},
    /* Plinq       */ {{{{1, 17}, {26, 30}, {32, 33}}}, {{{0, 1}, {5, 5}, {9, 9}, {11, 11}}}, 0x0000000, {}, {}},
    /* Tulq4K      */ {{{{1, 20}, {22, 30}, {32, 33}, {36, 37}, {80, 93}, {96, 97}, {100, 107}, {110, 116}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}, {24, 25}}}, 0x00003FD, {}, kAll},
    /* Tulq4KUfc   */ {{{{1, 30}, {32, 35}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x0000035, {{{0, 29}}}, kAll},
    /* Pelm4       */ {{{{1, 20}, {22, 30}, {32, 33}, {36, 37}, {64, 68}, {80, 93}, {96, 97}, {100, 107}, {110, 116}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}, {24, 25}}}, 0x00003F5, {}, kAll},
    /* Pelm4Ufc    */ {{{{1, 30}, {32, 35}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 16}}}, 0x0000035, {{{0, 29}}}, kAll},
    /* Fenwy88     */ {{{{1, 20}, {22, 30}, {32, 33}, {36, 37}, {64, 68}, {80, 93}, {96, 97}, {100, 107}, {110, 116}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 15}}}, 0x3C3C3F5, {}, kAll},
    /* Fenwy44     */ {{{{1, 20}, {22, 30}, {32, 33}, {36, 37}, {64, 68}, {80, 93}, {96, 97}, {100, 107}, {110, 116}}}, {{{0, 7}, {9, 9}, {11, 13}, {15, 15}}}, 0x00003F5, {}, kAll},
    /* other       */ {{}, {}, 0x0000000, {}, {}},
};

const RangeSet kWidgets[kNumColumns] = {
    /* Pelm3       */ {{{0, 1}, {4, 11}, {16, 17}, {24, 24}, {27, 27}, {32, 32}, {36, 36}, {38, 39}, {46, 46}}},
    /* Fenwy1      */ {{{0, 1}, {10, 10}, {16, 16}, {46, 46}}},
    /* PelmWiv     */ {{{0, 1}, {4, 11}, {16, 17}, {31, 32}, {34, 36}, {38, 39}, {46, 46}}},
    /* PelmWivDVI  */ {{{0, 1}, {4, 11}, {16, 17}, {31, 32}, {34, 36}, {38, 38}, {46, 46}}},
    /* PelmWivT    */ {{{0, 1}, {4, 11}, {16, 17}, {31, 32}, {34, 36}, {38, 39}, {46, 46}}},
    /* TulqExpress */ {{{0, 0}, {8, 10}, {16, 16}, {32, 32}, {34, 36}, {39, 39}, {46, 46}}},
    /* Fenwy22     */ {{{0, 1}, {4, 5}, {12, 13}, {20, 21}, {38, 38}, {46, 46}, {48, 48}}},
    /* Pelm3G      */ {{{0, 1}, {4, 7}, {12, 13}, {20, 21}, {25, 26}, {29, 30}, {32, 32}, {35, 36}, {38, 39}, {46, 46}, {48, 48}}},
    /* Fenwy3G     */ {{{0, 1}, {4, 5}, {12, 12}, {20, 20}, {38, 38}, {46, 46}}},
    /* Pelm3GQuad  */ {{{0, 7}, {12, 15}, {20, 23}, {25, 26}, {29, 30}, {32, 32}, {35, 35}, {38, 39}, {46, 46}, {48, 48}, {50, 57}}},
    /* PelmWovPlus */ {{{0, 1}, {4, 4}, {6, 6}, {10, 10}, {16, 17}, {31, 32}, {36, 36}, {38, 39}, {46, 46}}},
    /* TulqXT      */ {{{0, 1}, {4, 7}, {12, 13}, {20, 21}, {25, 26}, {29, 30}, {32, 32}, {34, 36}, {38, 39}, {46, 46}}},
    /* Fenwy24     */ {{{0, 7}, {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38}, {46, 46}, {48, 48}, {50, 57}}},
    /* Plinq       */ {{{0, 0}, {16, 16}, {35, 35}, {39, 39}, {46, 46}}},
    /* Tulq4K      */ {{{0, 7}, {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38}, {46, 46}, {48, 48}, {50, 64}, {94, 97}}},
    /* Tulq4KUfc   */ {{{0, 1}, {4, 7}, {12, 13}, {20, 21}, {25, 26}, {29, 30}, {36, 36}, {38, 39}, {46, 46}, {48, 48}, {60, 63}, {92, 93}}},
    /* Pelm4       */ {{{0, 7}, {12, 15}, {20, 23}, {25, 26}, {29, 30}, {32, 32}, {38, 38}, {46, 46}, {48, 48}, {50, 57}, {59, 59}, {64, 64}, {94, 97}}},
    /* Pelm4Ufc    */ {{{0, 1}, {4, 7}, {12, 13}, {20, 21}, {25, 26}, {29, 30}, {32, 32}, {36, 36}, {38, 39}, {46, 46}, {48, 48}, {63, 63}, {93, 93}}},
    /* Fenwy88     */ {{{0, 7}, {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38}, {46, 46}, {48, 48}, {50, 57}, {61, 63}, {65, 91}, {94, 97}}},
    /* Fenwy44     */ {{{0, 7}, {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38}, {46, 46}, {48, 48}, {50, 57}, {94, 97}}},
    /* other       */ {},
};

// --- Indexed capabilities: how many indexes, from 0, answer true --------------

enum IndexedFeature { i3GOut, iLTCIn, iLTCOut, iAudio, iRS422, iUART, iLTCEmbedded, kNumIndexed };

const uint8_t kIndexed[kNumColumns][kNumIndexed] = {
    /* Pelm3       */ {0, 0, 0, 1, 1, 1, 1},
    /* Fenwy1      */ {0, 1, 0, 1, 1, 1, 1},
    /* PelmWiv     */ {1, 1, 1, 1, 1, 1, 1},
    /* PelmWivDVI  */ {1, 1, 1, 1, 1, 1, 1},
    /* PelmWivT    */ {1, 1, 1, 1, 1, 1, 1},
    /* TulqExpress */ {0, 1, 1, 1, 1, 1, 1},
    /* Fenwy22     */ {2, 2, 2, 2, 2, 2, 2},
    /* Pelm3G      */ {2, 2, 2, 2, 2, 2, 2},
    /* Fenwy3G     */ {1, 1, 0, 1, 1, 1, 1},
    /* Pelm3GQuad  */ {4, 2, 2, 4, 2, 2, 4},
    /* PelmWovPlus */ {0, 0, 0, 1, 1, 1, 1},
    /* TulqXT      */ {2, 1, 1, 2, 1, 1, 1},
    /* Fenwy24     */ {4, 2, 2, 4, 2, 2, 4},
    /* Plinq       */ {0, 0, 0, 1, 0, 0, 0},
    /* Tulq4K      */ {5, 1, 1, 4, 1, 1, 4},
    /* Tulq4KUfc   */ {5, 1, 1, 2, 1, 1, 2},
    /* Pelm4       */ {4, 2, 2, 4, 2, 2, 4},
    /* Pelm4Ufc    */ {4, 2, 2, 2, 2, 2, 2},
    /* Fenwy88     */ {8, 1, 1, 8, 1, 1, 8},
    /* Fenwy44     */ {4, 1, 1, 4, 1, 1, 4},
    /* other       */ {0, 0, 0, 1, 1, 1, 0},
};

bool Indexed(ZKR4DeviceID id, IndexedFeature feature, int64_t index) {
    return index >= 0 && index < kIndexed[ColumnOf(id)][feature];
}

// --- Format support by rate, geometry and standard ------------------------------

enum FormatGroup : uint8_t { gPelm3, gSDHD, gSDHDPlus, gPelm3G, g4K, gNo4K, gNone };

const FormatGroup kFormatGroups[kNumColumns] = {
    gPelm3,    gSDHD,   gSDHDPlus, gSDHDPlus, gSDHDPlus, gSDHD, gSDHDPlus, gPelm3G, gSDHDPlus, g4K, gSDHD,
    gNo4K,     g4K,     gSDHD,     g4K,       gNo4K,     g4K,   gNo4K,     g4K,     g4K,       gNone,
};

bool IsAnyOf(int v, std::initializer_list<int> values) {
    for (int x : values)
        if (v == x)
            return true;
    return false;
}

// Groups 2 and 3: the SD/HD models; group 3 adds 720p 25/23.98 and 1080p 50-60.
bool SDHDCanDoFormat(bool plus, ZKR4FrameRate r, ZKR4FrameGeometry g, ZKR4Standard s) {
    switch (s) {
    case ZKR4_STANDARD_1080:
        return r >= ZKR4_FRAMERATE_3000 && r <= ZKR4_FRAMERATE_2398 && IsAnyOf(g, {0, 8, 10, 13});
    case ZKR4_STANDARD_1080p:
        return (plus ? (r >= ZKR4_FRAMERATE_6000 && r <= ZKR4_FRAMERATE_5000)
                     : (r >= ZKR4_FRAMERATE_3000 && r <= ZKR4_FRAMERATE_2398)) &&
               IsAnyOf(g, {0, 8, 10, 13});
    case ZKR4_STANDARD_720:
        return (plus ? IsAnyOf(r, {1, 2, 5, 7, 8}) : IsAnyOf(r, {1, 2, 8})) && IsAnyOf(g, {1, 9});
    case ZKR4_STANDARD_525:
        return r == ZKR4_FRAMERATE_2997 && IsAnyOf(g, {2, 6, 14});
    case ZKR4_STANDARD_625:
        return r == ZKR4_FRAMERATE_2500 && IsAnyOf(g, {3, 7, 15});
    default:
        return false;
    }
}

// --- Frame memory -----------------------------------------------------------------

// The older models use the base frame size, doubled for the tall and 2K rasters.
bool UsesSmallFrameRule(ModelColumn c) {
    switch (c) {
    case cPelm3: case cFenwy1: case cPelmWiv: case cPelmWivDVI: case cPelmWivT: case cTulqExpress:
    case cFenwy22: case cFenwy3G: case cPelmWovPlus: case cTulqXT: case cPlinq:
        return true;
    default:
        return false;
    }
}

struct FrameScale {
    uint32_t sizeMultiplier;
    uint32_t countDivisor;
};

FrameScale ScaleFor(ZKR4DeviceID id, ZKR4FrameGeometry g, ZKR4FrameBufferFormat f) {
    FrameScale s{1, 1};
    if (UsesSmallFrameRule(ColumnOf(id))) {
        if (IsAnyOf(g, {8, 10, 11, 12, 13}))
            s = {2, 2};
    } else {
        switch (g) {
        case ZKR4_FG_1920x1080:
            if (IsAnyOf(f, {16, 21, 22}))
                s = {2, 2};
            break;
        case ZKR4_FG_1920x1114: case ZKR4_FG_2048x1114: case ZKR4_FG_1920x1112: case ZKR4_FG_2048x1080:
        case ZKR4_FG_2048x1556: case ZKR4_FG_2048x1588: case ZKR4_FG_2048x1112:
            s = (f == ZKR4_FBF_16BIT_ARGB) ? FrameScale{4, 4} : FrameScale{2, 2};
            break;
        case ZKR4_FG_4x1920x1080:
            s.sizeMultiplier = IsAnyOf(f, {16, 21}) ? 8 : 4;
            s.countDivisor = IsAnyOf(f, {21, 22}) ? 8 : 4;
            break;
        case ZKR4_FG_4x2048x1080:
            s.sizeMultiplier = IsAnyOf(f, {2, 3, 4, 6, 7, 15, 20, 21}) ? 8 : 4;
            s.countDivisor = (f == ZKR4_FBF_16BIT_ARGB) ? 16 : 8;
            break;
        default:
            break;
        }
    }
    if (f == ZKR4_FBF_48BIT_RGB) {
        // 48-bit RGB frames take two slots, and never fewer than their size
        // needs: the count must not promise more frames than memory holds.
        s.countDivisor = s.sizeMultiplier > 2 ? s.sizeMultiplier : 2;
    }
    return s;
}

} // namespace

// --- Answers alike for every model -------------------------------------------

bool ZKR4DeviceIsDirectAddressable(ZKR4DeviceID id) { return IsKnownModel(id); }
bool ZKR4DeviceCanDoSDVideo(ZKR4DeviceID id) { return IsKnownModel(id); }
bool ZKR4DeviceCanDoHDVideo(ZKR4DeviceID id) { return IsKnownModel(id); }
bool ZKR4DeviceNeedsRoutingSetup(ZKR4DeviceID id) { return IsKnownModel(id); }
bool ZKR4DeviceCanDoAudio8Channels(ZKR4DeviceID id) { return IsKnownModel(id); }
bool ZKR4DeviceCanChangeEmbeddedAudioClock(ZKR4DeviceID id) { return IsKnownModel(id); }
bool ZKR4DeviceCanChangeFrameBufferSize(ZKR4DeviceID id) { return IsKnownModel(id); }
bool ZKR4DeviceCanDoPlayback(ZKR4DeviceID) { return true; }
bool ZKR4DeviceCanDoRP188(ZKR4DeviceID) { return true; }
bool ZKR4DeviceCanDoFreezeOutput(ZKR4DeviceID) { return false; }
bool ZKR4DeviceCanDoRateConvert(ZKR4DeviceID) { return false; }
bool ZKR4DeviceCanDoQREZ(ZKR4DeviceID) { return false; }
bool ZKR4DeviceCanDoProRes(ZKR4DeviceID) { return false; }
bool ZKR4BoardCanDoProcAmp(ZKR4DeviceID) { return false; }
bool ZKR4DeviceCanDoAudio2Channels(ZKR4DeviceID) { return false; }
bool ZKR4DeviceCanDoProAudio(ZKR4DeviceID) { return false; }
uint32_t ZKR4DeviceGetMaxTransferCount(ZKR4DeviceID) { return 0x1FFFFF; }
uint32_t ZKR4DeviceGetFrameBufferSize(ZKR4DeviceID id) { return IsKnownModel(id) ? 8 * kMiB : 0; }

// --- Per-model answers --------------------------------------------------------------

bool ZKR4DeviceIsSupported(ZKR4DeviceID id) { return Value(fDeviceIsSupported, id) != 0; }
bool ZKR4DeviceHasRetailSupport(ZKR4DeviceID id) { return Value(fDeviceHasRetailSupport, id) != 0; }
bool ZKR4DeviceIs64Bit(ZKR4DeviceID id) { return Value(fDeviceIs64Bit, id) != 0; }
bool ZKR4DeviceCanDoPIO(ZKR4DeviceID id) { return Value(fDeviceCanDoPIO, id) != 0; }
bool ZKR4DeviceCanDoMSI(ZKR4DeviceID id) { return Value(fDeviceCanDoMSI, id) != 0; }
bool ZKR4DeviceHasNWL(ZKR4DeviceID id) { return Value(fDeviceHasNWL, id) != 0; }
bool ZKR4DeviceHasPCIeGen2(ZKR4DeviceID id) { return Value(fDeviceHasPCIeGen2, id) != 0; }
bool ZKR4DeviceCanDoThunderbolt(ZKR4DeviceID id) { return Value(fDeviceCanDoThunderbolt, id) != 0; }
uint32_t ZKR4GetNumDMAEngines(ZKR4DeviceID id) { return Value(fGetNumDMAEngines, id); }
uint32_t ZKR4DeviceGetNumberRegisters(ZKR4DeviceID id) { return Value(fDeviceGetNumberRegisters, id); }
uint32_t ZKR4DeviceGetPingLED(ZKR4DeviceID id) { return Value(fDeviceGetPingLED, id); }
bool ZKR4DeviceHasSPIFlash(ZKR4DeviceID id) { return Value(fDeviceHasSPIFlash, id) != 0; }
bool ZKR4DeviceHasSPIFlashSerial(ZKR4DeviceID id) { return Value(fDeviceHasSPIFlashSerial, id) != 0; }
bool ZKR4DeviceHasSPIv2(ZKR4DeviceID id) { return Value(fDeviceHasSPIv2, id) != 0; }
bool ZKR4DeviceHasSPIv3(ZKR4DeviceID id) { return Value(fDeviceHasSPIv3, id) != 0; }
bool ZKR4DeviceCanDisableUFC(ZKR4DeviceID id) { return Value(fDeviceCanDisableUFC, id) != 0; }
uint32_t ZKR4DeviceGetUFCVersion(ZKR4DeviceID id) { return Value(fDeviceGetUFCVersion, id); }
uint32_t ZKR4DeviceGetNumVideoChannels(ZKR4DeviceID id) { return Value(fDeviceGetNumVideoChannels, id); }
uint16_t ZKR4DeviceGetNumFrameStores(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumFrameStores, id)); }
uint16_t ZKR4DeviceGetNumVideoInputs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumVideoInputs, id)); }
uint16_t ZKR4DeviceGetNumVideoOutputs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumVideoOutputs, id)); }
uint16_t ZKR4DeviceGetNumAnlgVideoInputs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumAnlgVideoInputs, id)); }
uint16_t ZKR4DeviceGetNumAnlgVideoOutputs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumAnlgVideoOutputs, id)); }
uint16_t ZKR4DeviceGetNumHDMIVideoInputs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumHDMIVideoInputs, id)); }
uint16_t ZKR4DeviceGetNumHDMIVideoOutputs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumHDMIVideoOutputs, id)); }
uint16_t ZKR4DeviceGetNumReferenceVideoInputs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumReferenceVideoInputs, id)); }
bool ZKR4DeviceCanDoAnalogVideoIn(ZKR4DeviceID id) { return Value(fDeviceCanDoAnalogVideoIn, id) != 0; }
bool ZKR4DeviceCanDoAnalogVideoOut(ZKR4DeviceID id) { return Value(fDeviceCanDoAnalogVideoOut, id) != 0; }
uint16_t ZKR4GetDACVersion(ZKR4DeviceID id) { return uint16_t(Value(fGetDACVersion, id)); }
uint16_t ZKR4GetHDMIVersion(ZKR4DeviceID id) { return uint16_t(Value(fGetHDMIVersion, id)); }
uint32_t ZKR4DeviceGetHDMIVersion(ZKR4DeviceID id) { return Value(fDeviceGetHDMIVersion, id); }
bool ZKR4DeviceCanDoCapture(ZKR4DeviceID id) { return Value(fDeviceCanDoCapture, id) != 0; }
bool ZKR4DeviceCanDo2KVideo(ZKR4DeviceID id) { return Value(fDeviceCanDo2KVideo, id) != 0; }
bool ZKR4DeviceCanDo4KVideo(ZKR4DeviceID id) { return Value(fDeviceCanDo4KVideo, id) != 0; }
bool ZKR4DeviceCanDoDualLink(ZKR4DeviceID id) { return Value(fDeviceCanDoDualLink, id) != 0; }
bool ZKR4DeviceCanDoRGBPlusAlphaOut(ZKR4DeviceID id) { return Value(fDeviceCanDoRGBPlusAlphaOut, id) != 0; }
bool ZKR4DeviceHasBiDirectionalSDI(ZKR4DeviceID id) { return Value(fDeviceHasBiDirectionalSDI, id) != 0; }
bool ZKR4DeviceHasSDIRelays(ZKR4DeviceID id) { return Value(fDeviceHasSDIRelays, id) != 0; }
bool ZKR4DeviceCanDoMultiFormat(ZKR4DeviceID id) { return Value(fDeviceCanDoMultiFormat, id) != 0; }
bool ZKR4DeviceCanDo425Mux(ZKR4DeviceID id) { return Value(fDeviceCanDo425Mux, id) != 0; }
bool ZKR4DeviceCanDo3GLevelConversion(ZKR4DeviceID id) { return Value(fDeviceCanDo3GLevelConversion, id) != 0; }
bool ZKR4DeviceCanDoVideoProcessing(ZKR4DeviceID id) { return Value(fDeviceCanDoVideoProcessing, id) != 0; }
bool ZKR4DeviceCanDoColorCorrection(ZKR4DeviceID id) { return Value(fDeviceCanDoColorCorrection, id) != 0; }
bool ZKR4DeviceCanDoProgrammableCSC(ZKR4DeviceID id) { return Value(fDeviceCanDoProgrammableCSC, id) != 0; }
uint16_t ZKR4DeviceGetNumCSCs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumCSCs, id)); }
bool ZKR4DeviceHasColorSpaceConverterOnChannel2(ZKR4DeviceID id) { return Value(fDeviceHasColorSpaceConverterOnChannel2, id) != 0; }
uint16_t ZKR4DeviceGetNumLUTs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumLUTs, id)); }
uint32_t ZKR4DeviceGetLUTVersion(ZKR4DeviceID id) { return Value(fDeviceGetLUTVersion, id); }
uint16_t ZKR4DeviceGetNumMixers(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumMixers, id)); }
bool ZKR4DeviceCanDoDSKOpacity(ZKR4DeviceID id) { return Value(fDeviceCanDoDSKOpacity, id) != 0; }
uint16_t ZKR4DeviceGetNumInputConverters(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumInputConverters, id)); }
uint16_t ZKR4DeviceGetNumOutputConverters(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumOutputConverters, id)); }
uint16_t ZKR4DeviceGetNumUpConverters(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumUpConverters, id)); }
uint16_t ZKR4DeviceGetNumDownConverters(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumDownConverters, id)); }
uint16_t ZKR4DeviceGetNumCrossConverters(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumCrossConverters, id)); }
uint16_t ZKR4DeviceGetNum4kQuarterSizeConverters(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNum4kQuarterSizeConverters, id)); }
uint16_t ZKR4DeviceGetDownConverterDelay(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetDownConverterDelay, id)); }
bool ZKR4DeviceCanDoIsoConvert(ZKR4DeviceID id) { return Value(fDeviceCanDoIsoConvert, id) != 0; }
uint16_t ZKR4DeviceGetNumFrameSyncs(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumFrameSyncs, id)); }
bool ZKR4DeviceCanDoQuarterExpand(ZKR4DeviceID id) { return Value(fDeviceCanDoQuarterExpand, id) != 0; }
bool ZKR4DeviceCanDoDVCProHD(ZKR4DeviceID id) { return Value(fDeviceCanDoDVCProHD, id) != 0; }
bool ZKR4DeviceCanDoHDV(ZKR4DeviceID id) { return Value(fDeviceCanDoHDV, id) != 0; }
bool ZKR4DeviceCanDoBreakoutBox(ZKR4DeviceID id) { return Value(fDeviceCanDoBreakoutBox, id) != 0; }
uint16_t ZKR4DeviceGetNumAudioStreams(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumAudioStreams, id)); }
uint16_t ZKR4DeviceGetMaxAudioChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetMaxAudioChannels, id)); }
bool ZKR4DeviceCanDoAudio6Channels(ZKR4DeviceID id) { return Value(fDeviceCanDoAudio6Channels, id) != 0; }
bool ZKR4DeviceCanDoAudio96K(ZKR4DeviceID id) { return Value(fDeviceCanDoAudio96K, id) != 0; }
bool ZKR4DeviceCanDoAESAudioIn(ZKR4DeviceID id) { return Value(fDeviceCanDoAESAudioIn, id) != 0; }
bool ZKR4DeviceCanDoAnalogAudio(ZKR4DeviceID id) { return Value(fDeviceCanDoAnalogAudio, id) != 0; }
bool ZKR4DeviceCanDoStackedAudio(ZKR4DeviceID id) { return Value(fDeviceCanDoStackedAudio, id) != 0; }
bool ZKR4DeviceCanDoStereoIn(ZKR4DeviceID id) { return Value(fDeviceCanDoStereoIn, id) != 0; }
bool ZKR4DeviceCanDoStereoOut(ZKR4DeviceID id) { return Value(fDeviceCanDoStereoOut, id) != 0; }
bool ZKR4DeviceCanDoHDMIOutStereo(ZKR4DeviceID id) { return Value(fDeviceCanDoHDMIOutStereo, id) != 0; }
bool ZKR4DeviceCanDoAudioDelay(ZKR4DeviceID id) { return Value(fDeviceCanDoAudioDelay, id) != 0; }
bool ZKR4DeviceCanDoPCMControl(ZKR4DeviceID id) { return Value(fDeviceCanDoPCMControl, id) != 0; }
uint16_t ZKR4DeviceGetNumAnalogAudioInputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumAnalogAudioInputChannels, id)); }
uint16_t ZKR4DeviceGetNumAnalogAudioOutputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumAnalogAudioOutputChannels, id)); }
uint16_t ZKR4DeviceGetNumAESAudioInputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumAESAudioInputChannels, id)); }
uint16_t ZKR4DeviceGetNumAESAudioOutputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumAESAudioOutputChannels, id)); }
uint16_t ZKR4DeviceGetNumEmbeddedAudioInputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumEmbeddedAudioInputChannels, id)); }
uint16_t ZKR4DeviceGetNumEmbeddedAudioOutputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumEmbeddedAudioOutputChannels, id)); }
uint16_t ZKR4DeviceGetNumHDMIAudioInputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumHDMIAudioInputChannels, id)); }
uint16_t ZKR4DeviceGetNumHDMIAudioOutputChannels(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumHDMIAudioOutputChannels, id)); }
bool ZKR4DeviceCanDoLTC(ZKR4DeviceID id) { return Value(fDeviceCanDoLTC, id) != 0; }
bool ZKR4DeviceCanDoLTCInOnRefPort(ZKR4DeviceID id) { return Value(fDeviceCanDoLTCInOnRefPort, id) != 0; }
bool ZKR4DeviceCanDoProgrammableRS422(ZKR4DeviceID id) { return Value(fDeviceCanDoProgrammableRS422, id) != 0; }
uint16_t ZKR4DeviceGetNumSerialPorts(ZKR4DeviceID id) { return uint16_t(Value(fDeviceGetNumSerialPorts, id)); }
uint32_t ZKR4DeviceGetNumberFrameBuffers(ZKR4DeviceID id) { return Value(fDeviceGetNumberFrameBuffers, id); }
uint32_t ZKR4DeviceGetActiveMemorySize(ZKR4DeviceID id) { return Value(fDeviceGetActiveMemorySize, id) * kMiB; }
uint32_t ZKR4DeviceGetCh2Offset(ZKR4DeviceID id) { return Value(fDeviceGetCh2Offset, id) * kMiB; }
bool ZKR4DeviceSoftwareCanChangeFrameBufferSize(ZKR4DeviceID id) { return Value(fDeviceSoftwareCanChangeFrameBufferSize, id) != 0; }

bool ZKR4DeviceIsExternalToHost(ZKR4DeviceID id) {
    return ColumnOf(id) == cTulqExpress || ZKR4DeviceCanDoThunderbolt(id);
}

// One audio frame per audio system at the top of frame memory.
uint32_t ZKR4DeviceGetAudioFrameBuffer(ZKR4DeviceID id) {
    return ZKR4DeviceGetNumberFrameBuffers(id) - ZKR4DeviceGetNumAudioStreams(id);
}

uint32_t ZKR4DeviceGetAudioFrameBuffer2(ZKR4DeviceID id) { return ZKR4DeviceGetNumberFrameBuffers(id) - 2; }

// --- Sets per model ---------------------------------------------------------------------

bool ZKR4DeviceCanDoVideoFormat(ZKR4DeviceID id, ZKR4VideoFormat format) {
    return kModelSets[ColumnOf(id)].videoFormats.Contains(format);
}

bool ZKR4DeviceCanDoFrameBufferFormat(ZKR4DeviceID id, ZKR4FrameBufferFormat format) {
    return kModelSets[ColumnOf(id)].pixelFormats.Contains(format);
}

bool ZKR4DeviceCanDoInputSource(ZKR4DeviceID id, ZKR4InputSource source) {
    const int bit = zkr4tables::FullInputSourceRow(source);
    return bit >= 0 && ((kModelSets[ColumnOf(id)].inputSources >> bit) & 1u);
}

bool ZKR4DeviceCanDoConversionMode(ZKR4DeviceID id, ZKR4ConversionMode mode) {
    return kModelSets[ColumnOf(id)].conversionModes.Contains(mode);
}

bool ZKR4DeviceCanDoDSKMode(ZKR4DeviceID id, ZKR4DSKMode mode) {
    return kModelSets[ColumnOf(id)].dskModes.Contains(mode);
}

bool ZKR4DeviceCanDoWidget(ZKR4DeviceID id, ZKR4WidgetID widget) { return kWidgets[ColumnOf(id)].Contains(widget); }

// --- Indexed capabilities -------------------------------------------------------------------

bool ZKR4DeviceCanDo3GOut(ZKR4DeviceID id, uint16_t index) { return Indexed(id, i3GOut, index); }
bool ZKR4DeviceCanDoLTCInN(ZKR4DeviceID id, uint16_t index) { return Indexed(id, iLTCIn, index); }
bool ZKR4DeviceCanDoLTCOutN(ZKR4DeviceID id, uint16_t index) { return Indexed(id, iLTCOut, index); }
bool ZKR4DeviceCanDoAudioN(ZKR4DeviceID id, uint16_t index) { return Indexed(id, iAudio, index); }
bool ZKR4DeviceCanDoRS422N(ZKR4DeviceID id, ZKR4Channel port) { return Indexed(id, iRS422, port); }
bool ZKR4DeviceCanDoUARTN(ZKR4DeviceID id, uint16_t index) { return Indexed(id, iUART, index); }
bool ZKR4DeviceCanDoLTCEmbeddedN(ZKR4DeviceID id, uint16_t index) { return Indexed(id, iLTCEmbedded, index); }

bool ZKR4BoardCanDoAudio(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 0); }
bool ZKR4BoardCanDoAudio2(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 1); }
bool ZKR4BoardCanDoAudio3(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 2); }
bool ZKR4BoardCanDoAudio4(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 3); }
bool ZKR4BoardCanDoAudio5(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 4); }
bool ZKR4BoardCanDoAudio6(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 5); }
bool ZKR4BoardCanDoAudio7(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 6); }
bool ZKR4BoardCanDoAudio8(ZKR4DeviceID id) { return ZKR4DeviceCanDoAudioN(id, 7); }
bool ZKR4BoardCanDoLTCEmbedded(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 0); }
bool ZKR4BoardCanDoLTCEmbedded2(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 1); }
bool ZKR4BoardCanDoLTCEmbedded3(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 2); }
bool ZKR4BoardCanDoLTCEmbedded4(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 3); }
bool ZKR4BoardCanDoLTCEmbedded5(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 4); }
bool ZKR4BoardCanDoLTCEmbedded6(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 5); }
bool ZKR4BoardCanDoLTCEmbedded7(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 6); }
bool ZKR4BoardCanDoLTCEmbedded8(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCEmbeddedN(id, 7); }
bool ZKR4BoardCanDo3G(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 0); }
bool ZKR4BoardCanDo3GOut2(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 1); }
bool ZKR4BoardCanDo3GOut3(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 2); }
bool ZKR4BoardCanDo3GOut4(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 3); }
bool ZKR4BoardCanDo3GOut5(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 4); }
bool ZKR4BoardCanDo3GOut6(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 5); }
bool ZKR4BoardCanDo3GOut7(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 6); }
bool ZKR4BoardCanDo3GOut8(ZKR4DeviceID id) { return ZKR4DeviceCanDo3GOut(id, 7); }
bool ZKR4BoardCanDoUART(ZKR4DeviceID id) { return ZKR4DeviceCanDoUARTN(id, 0); }
bool ZKR4BoardCanDoUART2(ZKR4DeviceID id) { return ZKR4DeviceCanDoUARTN(id, 1); }
bool ZKR4BoardCanDoLTCIn(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCInN(id, 0); }
bool ZKR4BoardCanDoLTCIn2(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCInN(id, 1); }
bool ZKR4BoardCanDoLTCOut(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCOutN(id, 0); }
bool ZKR4BoardCanDoLTCOut2(ZKR4DeviceID id) { return ZKR4DeviceCanDoLTCOutN(id, 1); }
bool ZKR4BoardCanDoMixer2(ZKR4DeviceID id) { return ZKR4DeviceGetNumMixers(id) > 1; }
bool ZKR4BoardCanDoMixer3(ZKR4DeviceID id) { return ZKR4DeviceGetNumMixers(id) > 2; }
bool ZKR4BoardCanDoMixer4(ZKR4DeviceID id) { return ZKR4DeviceGetNumMixers(id) > 3; }

// --- Formats by rate, geometry and standard -----------------------------------------------------

bool ZKR4DeviceCanDoFormat(ZKR4DeviceID id, ZKR4FrameRate rate, ZKR4FrameGeometry geometry, ZKR4Standard standard) {
    switch (kFormatGroups[ColumnOf(id)]) {
    case gPelm3:
        return !(standard == ZKR4_STANDARD_1080p && IsAnyOf(rate, {1, 2, 8}));
    case gSDHD:
        return SDHDCanDoFormat(false, rate, geometry, standard);
    case gSDHDPlus:
        return SDHDCanDoFormat(true, rate, geometry, standard);
    case gPelm3G:
        return geometry != ZKR4_FG_4x1920x1080 && geometry != ZKR4_FG_4x2048x1080;
    case g4K:
        return !(standard == ZKR4_STANDARD_720 && IsAnyOf(rate, {5, 7})) &&
               !(standard == ZKR4_STANDARD_525 && IsAnyOf(rate, {6, 7}));
    case gNo4K:
        return !IsAnyOf(geometry, {11, 12, 16, 17});
    default:
        return false;
    }
}

bool ZKR4BoardCanDoBrightnessAdjustment(ZKR4DeviceID, ZKR4LSVideoADCMode) { return false; }
bool ZKR4BoardCanDoContrastAdjustment(ZKR4DeviceID, ZKR4LSVideoADCMode) { return false; }
bool ZKR4BoardCanDoSaturationAdjustment(ZKR4DeviceID, ZKR4LSVideoADCMode) { return false; }
bool ZKR4BoardCanDoHueAdjustment(ZKR4DeviceID, ZKR4LSVideoADCMode) { return false; }

// --- Frame memory by geometry and pixel format -------------------------------------------------------

uint32_t ZKR4DeviceGetFrameBufferSize(ZKR4DeviceID id, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format) {
    return ZKR4DeviceGetFrameBufferSize(id) * ScaleFor(id, geometry, format).sizeMultiplier;
}

uint32_t ZKR4DeviceGetNumberFrameBuffers(ZKR4DeviceID id, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format) {
    return ZKR4DeviceGetNumberFrameBuffers(id) / ScaleFor(id, geometry, format).countDivisor;
}

uint32_t ZKR4DeviceGetAudioFrameBuffer(ZKR4DeviceID id, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format) {
    return ZKR4DeviceGetNumberFrameBuffers(id, geometry, format) - 1;
}

uint32_t ZKR4DeviceGetAudioFrameBuffer2(ZKR4DeviceID id, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format) {
    return ZKR4DeviceGetNumberFrameBuffers(id, geometry, format) - 2;
}

// --- Video format from a detected state ------------------------------------------------------------------

namespace {

// Formats of the 1080-line standards by rate. 0 in a column means the rate has
// no such variant and the next rule applies.
struct Rate1080Row {
    ZKR4FrameRate rate;
    int smpte372;  // 1080p carried as two 1080 links (level B)
    int twoK;      // 2048-wide rasters
    int quad1920;  // four 1920 x 1080 quadrants
    int quad2048;  // four 2048 x 1080 quadrants
    int psf;       // progressive picture on the interlaced transport
    int plain;
};

const Rate1080Row kInterlaced1080[] = {
    {ZKR4_FRAMERATE_3000, 20, 0, 95, 99, 30, 3},
    {ZKR4_FRAMERATE_2997, 19, 0, 94, 98, 29, 2},
    {ZKR4_FRAMERATE_2500, 18, 27, 82, 88, 28, 1},
    {ZKR4_FRAMERATE_2400, 0, 16, 81, 87, 0, 7},
    {ZKR4_FRAMERATE_2398, 0, 15, 80, 86, 0, 6},
};

const Rate1080Row kProgressive1080[] = {
    {ZKR4_FRAMERATE_6000, 0, 110, 102, 105, 0, 25}, {ZKR4_FRAMERATE_5994, 0, 111, 101, 104, 0, 24},
    {ZKR4_FRAMERATE_3000, 0, 113, 93, 97, 0, 9},    {ZKR4_FRAMERATE_2997, 0, 112, 92, 96, 0, 8},
    {ZKR4_FRAMERATE_2500, 0, 26, 85, 91, 0, 10},    {ZKR4_FRAMERATE_2400, 0, 14, 84, 90, 0, 12},
    {ZKR4_FRAMERATE_2398, 0, 13, 83, 89, 0, 11},    {ZKR4_FRAMERATE_5000, 0, 114, 100, 103, 0, 23},
    {ZKR4_FRAMERATE_4800, 0, 0, 0, 107, 0, 116},    {ZKR4_FRAMERATE_4795, 0, 0, 0, 106, 0, 115},
    {ZKR4_FRAMERATE_12000, 0, 0, 0, 109, 0, 0},     {ZKR4_FRAMERATE_11988, 0, 0, 0, 108, 0, 0},
};

template <size_t N>
const Rate1080Row* FindRate(const Rate1080Row (&rows)[N], ZKR4FrameRate rate) {
    for (const Rate1080Row& r : rows)
        if (r.rate == rate)
            return &r;
    return nullptr;
}

int Pick1080(const Rate1080Row& row, ZKR4FrameGeometry g, uint32_t smpte372, bool progressivePicture) {
    if (smpte372 && row.smpte372)
        return row.smpte372;
    if (row.twoK && IsAnyOf(g, {ZKR4_FG_2048x1114, ZKR4_FG_2048x1080, ZKR4_FG_2048x1112}))
        return row.twoK;
    if (row.quad1920 && g == ZKR4_FG_4x1920x1080)
        return row.quad1920;
    if (row.quad2048 && g == ZKR4_FG_4x2048x1080)
        return row.quad2048;
    if (row.psf && progressivePicture)
        return row.psf;
    return row.plain;
}

} // namespace

bool ZKR4DeviceGetVideoFormatFromState_Ex(ZKR4VideoFormat* format, ZKR4FrameRate rate, ZKR4FrameGeometry geometry,
                                          ZKR4Standard standard, uint32_t smpte372, bool progressivePicture) {
    if (!format)
        return false;
    *format = ZKR4_FORMAT_UNKNOWN;
    int result = 0;
    switch (standard) {
    case ZKR4_STANDARD_1080:
    case ZKR4_STANDARD_1080p: {
        const Rate1080Row* row = standard == ZKR4_STANDARD_1080 ? FindRate(kInterlaced1080, rate)
                                                                : FindRate(kProgressive1080, rate);
        if (!row)
            return false;
        result = Pick1080(*row, geometry, smpte372, progressivePicture);
        break;
    }
    case ZKR4_STANDARD_720:
        switch (rate) {
        case ZKR4_FRAMERATE_6000: result = 5; break;
        case ZKR4_FRAMERATE_5994: result = 4; break;
        case ZKR4_FRAMERATE_2500: result = 22; break;
        case ZKR4_FRAMERATE_2398: result = 21; break;
        case ZKR4_FRAMERATE_5000: result = 17; break;
        default: return false;
        }
        break;
    case ZKR4_STANDARD_525:
        switch (rate) {
        case ZKR4_FRAMERATE_2398: result = 34; break;
        case ZKR4_FRAMERATE_2400: result = 35; break;
        case ZKR4_FRAMERATE_2997: result = progressivePicture ? 36 : 32; break;
        default: return false;
        }
        break;
    case ZKR4_STANDARD_625:
        result = progressivePicture ? 37 : 33;
        break;
    case ZKR4_STANDARD_2K:
        switch (rate) {
        case ZKR4_FRAMERATE_2500: result = 68; break;
        case ZKR4_FRAMERATE_2400: result = 67; break;
        case ZKR4_FRAMERATE_2398: result = 66; break;
        case ZKR4_FRAMERATE_1500: result = 65; break;
        case ZKR4_FRAMERATE_1498: result = 64; break;
        default: return false;
        }
        break;
    default:
        return false;
    }
    *format = ZKR4VideoFormat(result);
    return true;
}

bool ZKR4DeviceGetVideoFormatFromState(ZKR4VideoFormat* format, ZKR4FrameRate rate, ZKR4FrameGeometry geometry,
                                       ZKR4Standard standard, uint32_t smpte372) {
    return ZKR4DeviceGetVideoFormatFromState_Ex(format, rate, geometry, standard, smpte372, false);
}
