// Procamp adjustments and coefficients, HDMI input status and controls, HDMI
// output controls and the stereo compressor: one register field each.
#include "zkr4card.h"
#include "zkr4fields.h"
#include "zkr4registers.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegProcAmpC1YC1CB = 84;
const uint32_t kRegProcAmpC1CRC2CB = 85;
const uint32_t kRegProcAmpC2CROffsetY = 86;
const uint32_t kRegHDMIOut3DControl = 124;
const uint32_t kRegHDMIOutControl = 125;
const uint32_t kRegHDMIInputStatus = 126;
const uint32_t kRegHDMIInputControl = 127;
const uint32_t kRegStereoCompressor = 192;

}  // namespace

#define ZKR4_FIELD(Set, Get, Type, reg, mask, shift)                                                      \
    bool CZKR4Card::Set(Type value) { return WriteRegister(reg, uint32_t(value), mask, shift); }          \
    bool CZKR4Card::Get(Type* value) { return ZKR4GetField(*this, reg, value, mask, shift); }

ZKR4_FIELD(WriteSDProcAmpControlsInitialized, ReadSDProcAmpControlsInitialized, uint32_t,
           kVRegSDProcAmpControlsInitialized, kAll, 0)
ZKR4_FIELD(WriteSDBrightnessAdjustment, ReadSDBrightnessAdjustment, uint32_t, kVRegSDProcAmpBrightness, kAll, 0)
ZKR4_FIELD(WriteSDContrastAdjustment, ReadSDContrastAdjustment, uint32_t, kVRegSDProcAmpContrast, kAll, 0)
ZKR4_FIELD(WriteSDSaturationAdjustment, ReadSDSaturationAdjustment, uint32_t, kVRegSDProcAmpSaturation, kAll, 0)
ZKR4_FIELD(WriteSDHueAdjustment, ReadSDHueAdjustment, uint32_t, kVRegSDProcAmpHue, kAll, 0)
ZKR4_FIELD(WriteSDCbOffsetAdjustment, ReadSDCbOffsetAdjustment, uint32_t, kVRegSDProcAmpCbOffset, kAll, 0)
ZKR4_FIELD(WriteSDCrOffsetAdjustment, ReadSDCrOffsetAdjustment, uint32_t, kVRegSDProcAmpCrOffset, kAll, 0)
ZKR4_FIELD(WriteHDProcAmpControlsInitialized, ReadHDProcAmpControlsInitialized, uint32_t,
           kVRegHDProcAmpControlsInitialized, kAll, 0)
ZKR4_FIELD(WriteHDBrightnessAdjustment, ReadHDBrightnessAdjustment, uint32_t, kVRegHDProcAmpBrightness, kAll, 0)
ZKR4_FIELD(WriteHDContrastAdjustment, ReadHDContrastAdjustment, uint32_t, kVRegHDProcAmpContrast, kAll, 0)
ZKR4_FIELD(WriteHDSaturationAdjustmentCb, ReadHDSaturationAdjustmentCb, uint32_t, kVRegHDProcAmpSaturationCb,
           kAll, 0)
ZKR4_FIELD(WriteHDSaturationAdjustmentCr, ReadHDSaturationAdjustmentCr, uint32_t, kVRegHDProcAmpSaturationCr,
           kAll, 0)
ZKR4_FIELD(WriteHDCbOffsetAdjustment, ReadHDCbOffsetAdjustment, uint32_t, kVRegHDProcAmpCbOffset, kAll, 0)
ZKR4_FIELD(WriteHDCrOffsetAdjustment, ReadHDCrOffsetAdjustment, uint32_t, kVRegHDProcAmpCrOffset, kAll, 0)

ZKR4_FIELD(WriteProcAmpC1YAdjustment, ReadProcAmpC1YAdjustment, uint32_t, kRegProcAmpC1YC1CB, 0xFFF, 0)
ZKR4_FIELD(WriteProcAmpC1CBAdjustment, ReadProcAmpC1CBAdjustment, uint32_t, kRegProcAmpC1YC1CB, 0xFFF0000, 16)
ZKR4_FIELD(WriteProcAmpC1CRAdjustment, ReadProcAmpC1CRAdjustment, uint32_t, kRegProcAmpC1CRC2CB, 0xFFF, 0)
ZKR4_FIELD(WriteProcAmpC2CBAdjustment, ReadProcAmpC2CBAdjustment, uint32_t, kRegProcAmpC1CRC2CB, 0xFFF0000, 16)
ZKR4_FIELD(WriteProcAmpC2CRAdjustment, ReadProcAmpC2CRAdjustment, uint32_t, kRegProcAmpC2CROffsetY, 0xFFF, 0)
ZKR4_FIELD(WriteProcAmpOffsetYAdjustment, ReadProcAmpOffsetYAdjustment, uint32_t, kRegProcAmpC2CROffsetY,
           0xFFF0000, 16)

ZKR4_FIELD(SetHDMIInputRange, GetHDMIInputRange, ZKR4HDMIRange, kRegHDMIInputControl, 0x10000000, 28)
ZKR4_FIELD(SetHDMIInColorSpace, GetHDMIInColorSpace, ZKR4HDMIColorSpace, kRegHDMIInputControl, 0x30, 4)
ZKR4_FIELD(SetHDMIOutVideoStandard, GetHDMIOutVideoStandard, ZKR4Standard, kRegHDMIOutControl, 0x7, 0)
ZKR4_FIELD(SetHDMIV2OutVideoStandard, GetHDMIV2OutVideoStandard, ZKR4V2Standard, kRegHDMIOutControl, 0xF, 0)
ZKR4_FIELD(SetHDMIOutColorSpace, GetHDMIOutColorSpace, ZKR4HDMIColorSpace, kRegHDMIOutControl, 0x30, 4)
ZKR4_FIELD(SetWIVHDMIOutColorSpace, GetWIVHDMIOutColorSpace, ZKR4WIVHDMIColorSpace, kRegHDMIOutControl, 0x100, 8)
ZKR4_FIELD(SetHDMIOutVideoFPS, GetHDMIOutVideoFPS, ZKR4FrameRate, kRegHDMIOutControl, 0x1E00, 9)
ZKR4_FIELD(SetHDMIOutBitDepth, GetHDMIOutBitDepth, ZKR4HDMIBitDepth, kRegHDMIOutControl, 0x4000, 14)
ZKR4_FIELD(SetHDMISampleStructure, GetHDMISampleStructure, ZKR4HDMISampleStructure, kRegHDMIOutControl, 0xC0000,
           18)
ZKR4_FIELD(SetHDMIOutRange, GetHDMIOutRange, ZKR4HDMIRange, kRegHDMIOutControl, 0x10000000, 28)
ZKR4_FIELD(SetHDMIOutProtocol, GetHDMIOutProtocol, ZKR4HDMIProtocol, kRegHDMIOutControl, 0x40000000, 30)
ZKR4_FIELD(SetHDMIOut3DPresent, GetHDMIOut3DPresent, bool, kRegHDMIOut3DControl, 0x8, 3)
ZKR4_FIELD(SetHDMIOut3DMode, GetHDMIOut3DMode, ZKR4HDMIOut3DMode, kRegHDMIOut3DControl, 0xF0, 4)

ZKR4_FIELD(SetStereoCompressorOutputMode, GetStereoCompressorOutputMode, ZKR4StereoCompressorOutputMode,
           kRegStereoCompressor, 0xF, 0)
ZKR4_FIELD(SetStereoCompressorFlipMode, GetStereoCompressorFlipMode, uint32_t, kRegStereoCompressor, 0xF0, 4)
ZKR4_FIELD(SetStereoCompressorFlipLeftHorz, GetStereoCompressorFlipLeftHorz, uint32_t, kRegStereoCompressor, 0x10,
           4)
ZKR4_FIELD(SetStereoCompressorFlipLeftVert, GetStereoCompressorFlipLeftVert, uint32_t, kRegStereoCompressor, 0x20,
           5)
ZKR4_FIELD(SetStereoCompressorFlipRightHorz, GetStereoCompressorFlipRightHorz, uint32_t, kRegStereoCompressor,
           0x40, 6)
ZKR4_FIELD(SetStereoCompressorFlipRightVert, GetStereoCompressorFlipRightVert, uint32_t, kRegStereoCompressor,
           0x80, 7)
ZKR4_FIELD(SetStereoCompressorStandard, GetStereoCompressorStandard, ZKR4Standard, kRegStereoCompressor, 0x700, 8)
ZKR4_FIELD(SetStereoCompressorLeftSource, GetStereoCompressorLeftSource, ZKR4CrosspointID, kRegStereoCompressor,
           0xFF0000, 16)
ZKR4_FIELD(SetStereoCompressorRightSource, GetStereoCompressorRightSource, ZKR4CrosspointID, kRegStereoCompressor,
           0xFF000000, 24)
#undef ZKR4_FIELD

bool CZKR4Card::GetHDMIInputStatusRegister(uint32_t* value) {
    return value && ReadRegister(kRegHDMIInputStatus, value, kAll, 0);
}

bool CZKR4Card::GetHDMIInputColor(ZKR4WIVHDMIColorSpace* value) {
    return ZKR4GetField(*this, kRegHDMIInputStatus, value, 0x4, 2);
}

bool CZKR4Card::GetHDMIOutDownstreamColorSpace(ZKR4WIVHDMIColorSpace* value) {
    return ZKR4GetField(*this, kRegHDMIInputStatus, value, 0x400, 10);
}

bool CZKR4Card::GetHDMIOutDownstreamBitDepth(ZKR4HDMIBitDepth* value) {
    return ZKR4GetField(*this, kRegHDMIInputStatus, value, 0x800, 11);
}

bool CZKR4Card::SetHDMIV2TxBypass(bool bypass) { return WriteRegister(kRegHDMIOutControl, bypass ? 1 : 0, 0x80, 7); }
