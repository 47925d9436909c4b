// Register numbers, names and the per-channel register tables of the card's
// register operations, and the per-format tables that drive a format write.
#ifndef ZKR4REGISTERS_H
#define ZKR4REGISTERS_H

#include <cstdint>

#include "zkr4enums.h"

// Names of registers 0 to 511, indexed by register number.
extern const char* const zkr4RegStrings[512];

// Per-channel tables: entry n is channel n + 1.
extern const uint32_t gChannelToGlobalControlRegNum[8];
extern const uint32_t gChannelToControlRegNum[8];
extern const uint32_t gChannelTo2MFrame[8];
extern const uint32_t gChannelToPCIAccessFrameRegNum[8];
extern const uint32_t gChannelToOutputFrameRegNum[8];
extern const uint32_t gChannelToInputFrameRegNum[8];
extern const uint32_t gChannelToOutputTimingCtrlRegNum[8];
extern const uint32_t gChannelToSDIInput3GStatusRegNum[8];
extern const uint32_t gChannelToSDIIn3GModeMask[8];
extern const uint32_t gChannelToSDIIn3GModeShift[8];
extern const uint32_t gChannelToSDIIn3GbModeMask[8];
extern const uint32_t gChannelToSDIIn3GbModeShift[8];
extern const uint32_t gChannelToSDIInVPIDARegNum[8];
extern const uint32_t gChannelToSDIInVPIDBRegNum[8];
extern const uint32_t gChannelToSDIInVPIDLinkAValidMask[8];
extern const uint32_t gChannelToSDIInVPIDLinkBValidMask[8];
extern const uint32_t gChannelToRP188ModeGCRegisterNum[8];
extern const uint32_t gChannelToRP188ModeMasks[8];
extern const uint32_t gChannelToRP188ModeShifts[8];
extern const uint32_t gChannelToRP188DBBRegisterNum[8];
extern const uint32_t gChannelToRP188Bits031RegisterNum[8];
extern const uint32_t gChannelToRP188Bits3263RegisterNum[8];
extern const uint32_t gChannelToSDIOutControlRegNum[8];
extern const uint32_t gChannelToSDIOutVPIDARegNum[8];
extern const uint32_t gChannelToSDIOutVPIDBRegNum[8];
extern const uint32_t gChannelToCSCoeff12RegNum[8];
extern const uint32_t gChannelToCSCoeff34RegNum[8];

// Video processors 0 to 3; serial ports 1 and 2; the crosspoint select
// registers that clearing the routing zeroes; the interrupts of channels 1
// to 8 with the interrupt count as a ninth entry.
extern const uint32_t gIndexToVidProcControlRegNum[4];
extern const uint32_t gChannelToRS422ControlRegNum[2];
extern const uint32_t gRoutingRegisters[32];
extern const uint32_t gChannelToOutputInterrupt[9];
extern const uint32_t gChannelToInputInterrupt[9];

// Audio systems 1 to 8 (index ZKR4AudioSystem; the channel tables are the
// same, channel N standing for audio system N).
extern const uint32_t gAudioSystemToAudioControlRegNum[8];
extern const uint32_t (&gChannelToAudioControlRegNum)[8];
extern const uint32_t gAudioSystemToAudioSrcSelectRegNum[8];
extern const uint32_t (&gAudioSystemToSrcSelectRegNum)[8];
extern const uint32_t (&gChannelToAudioSrcSelectRegNum)[8];
extern const uint32_t gChannelToAudioOutLastAddrRegNum[8];
extern const uint32_t gChannelToAudioInLastAddrRegNum[8];
extern const uint32_t gAudioDelayRegisterNumbers[8];
extern const uint32_t gAudioPlayCaptureModeMasks[8];   // register 267
extern const uint32_t gAudioPlayCaptureModeShifts[8];
extern const uint32_t gAudioSystemToCtrlRegValues[8];  // code in an SDI output's audio field
// Source-select codes of ZKR4AudioSource 0 to 3.
extern const uint32_t sAudioSourceToRegValues[4];

// One register field.
struct PCM_CONTROL_INFO {
    PCM_CONTROL_INFO(uint32_t reg, uint32_t fieldMask, uint32_t fieldShift);
    uint32_t registerNum;
    uint32_t mask;
    uint32_t shift;
};
// The PCM flag of channel pair p of audio system s is entry 8 s + p.
extern const PCM_CONTROL_INFO gAudioEngineChannelPairToFieldInformation[64];

// Per-format tables, indexed by ZKR4VideoFormat (0 to 116); entries that name
// no format hold standard 6, rate 0, geometry 0 and both flags false.
const uint32_t kZKR4NumFormatTableEntries = 117;
extern const uint32_t ZKR4VideoFormatStandards[117];
extern const uint32_t ZKR4VideoFormatFrameRates[117];
extern const uint32_t ZKR4VideoFormatFrameGeometrys[117];
extern const bool ZKR4Smpte372[117];
extern const bool ZKR4ProgressivePicture[117];

// Driver virtual registers the register operations use.
enum ZKR4VirtualRegister : uint32_t {
    kVRegInputVideoSelect = 10020,
    kVRegSecondaryVideoFormat = 10021,
    kVRegDisableBitfileSwitch = 10100,
    kVRegDisplayReferenceSelect = 10120,
    kVRegProgressivePicture = 10260,
    kVRegEveryFrameTaskMode = 10270,
    kVRegDefaultVideoOutMode = 10272,
};

// Driver virtual registers of the colour operations: colour-space and gamma
// settings, the LUT type loaded last, and the procamp adjustments.
enum ZKR4ColourVirtualRegister : uint32_t {
    kVRegColorSpaceMode = 10042,
    kVRegGammaMode = 10043,
    kVRegLUTType = 10044,
    kVRegRGB10Range = 10045,
    kVRegSDProcAmpControlsInitialized = 10200,
    kVRegSDProcAmpBrightness = 10201,
    kVRegSDProcAmpContrast = 10202,
    kVRegSDProcAmpSaturation = 10203,
    kVRegSDProcAmpHue = 10204,
    kVRegSDProcAmpCbOffset = 10205,
    kVRegSDProcAmpCrOffset = 10206,
    kVRegHDProcAmpControlsInitialized = 10220,
    kVRegHDProcAmpBrightness = 10221,
    kVRegHDProcAmpContrast = 10222,
    kVRegHDProcAmpSaturationCb = 10223,
    kVRegHDProcAmpSaturationCr = 10224,
    kVRegHDProcAmpCbOffset = 10226,
    kVRegHDProcAmpCrOffset = 10227,
    kVRegRGBRangeConverterLUTType = 10267,
};

// Registers and per-channel fields of the output, converter, frame-sync,
// control, relay, RS-422, analog and AFD operations.
namespace zkr4out {
const uint32_t kGlobalControl = 0;
const uint32_t kStatus = 21;
const uint32_t kAudControl = 24;
const uint32_t kDMAControl = 48;
const uint32_t kAnalogInputFormatSelection = 82;
const uint32_t kHalvo1AudioDelay = 87;
const uint32_t kHalvo1I2CControl = 90;
const uint32_t kHalvo1I2C1Address = 91;
const uint32_t kHalvo1I2C1Data = 92;
const uint32_t kHalvo1I2C2Address = 93;
const uint32_t kHalvo1I2C2Data = 94;
const uint32_t kHalvo1ReferenceSelect = 95;  // also the LTC controls
const uint32_t kAnalogOutControl = 128;
const uint32_t kSDIOut1Control = 129;
const uint32_t kSDIOut2Control = 130;
const uint32_t kConversionControl = 131;
const uint32_t kFrameSync1Control = 132;
const uint32_t kFrameSync2Control = 134;
const uint32_t kAFDVANCGrabber = 167;
const uint32_t kHalvo1DownConverter2Control = 168;
const uint32_t kAFDVANCInserterSDI1 = 171;
const uint32_t kAFDVANCInserterSDI2 = 172;
const uint32_t kAudioChannelMappingCh1 = 173;  // channel n: 172 + n
const uint32_t kSDIOut2VPIDAOfPelm3 = 235;
const uint32_t kSDIDirectionControl = 256;
const uint32_t kSDIWatchdogControlStatus = 310;
const uint32_t kSDIWatchdogTimeout = 311;
const uint32_t kSDIWatchdogKick1 = 312;
const uint32_t kSDIWatchdogKick2 = 313;
const uint32_t kDC1 = 354;
const uint32_t kRasterizerControl = 358;
const uint32_t kTRSErrorStatus = 491;
}  // namespace zkr4out

// SDI connector n + 1's transmit-enable bit in the SDI direction register.
extern const uint32_t gChannelToSDITransmitEnableBit[8];
// SDI input n + 1's level-B-to-A conversion bit in its 3G status register
// (gChannelToSDIInput3GStatusRegNum).
extern const uint32_t gChannelToSDIInLevelBtoAConversionBit[8];

int32_t intClamp(int32_t low, int32_t value, int32_t high);

// Channels index the eight-entry tables; anything else is refused before a
// table is read.
inline bool ZKR4ChannelInRange(ZKR4Channel channel) {
    return int32_t(channel) >= int32_t(ZKR4_CHANNEL1) && int32_t(channel) <= int32_t(ZKR4_CHANNEL8);
}

#endif  // ZKR4REGISTERS_H
