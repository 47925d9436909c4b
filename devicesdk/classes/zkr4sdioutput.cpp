// The output side's register fields: dual link, the analog output DAC and
// timing, SDI output standards and VPID, the up/down/cross converter, the
// second down-converter and the two frame synchronisers.
#include "zkr4card.h"
#include "zkr4fields.h"
#include "zkr4registers.h"

using namespace zkr4out;

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kVPIDInsertBit27 = 0x8000000;
const uint32_t kVPIDInsertBit26 = 0x4000000;

uint32_t FrameSyncRegister(ZKR4FrameSyncSelect select) {
    return select == ZKR4FrameSyncSelect(0) ? kFrameSync1Control : kFrameSync2Control;
}

}  // namespace

#define ZKR4_FIELD(Name, Type, reg, mask, shift)                                                          \
    bool CZKR4Card::Set##Name(Type value) { return WriteRegister(reg, uint32_t(value), mask, shift); }   \
    bool CZKR4Card::Get##Name(Type* value) { return ZKR4GetField(*this, reg, value, mask, shift); }
#define ZKR4_FLAG(Name, reg, mask, shift)                                                                 \
    bool CZKR4Card::Set##Name(bool value) { return WriteRegister(reg, value ? 1 : 0, mask, shift); }     \
    bool CZKR4Card::Get##Name(bool* value) { return ZKR4ReadFlag(*this, reg, value, mask, shift); }

ZKR4_FLAG(DualLinkOutputEnable, kGlobalControl, 0x8000000, 27)
ZKR4_FLAG(DualLinkInputEnable, kGlobalControl, 0x800000, 23)
ZKR4_FIELD(Force64, uint32_t, kDMAControl, 0x10, 4)
ZKR4_FIELD(VideoDACMode, ZKR4VideoDACMode, kAnalogOutControl, 0x1F, 0)
ZKR4_FIELD(AnalogOutHTiming, uint32_t, kAnalogOutControl, 0xFF000000, 24)
ZKR4_FIELD(SDI1OutHTiming, uint32_t, kSDIOut1Control, 0xFF000000, 24)
ZKR4_FIELD(SDI2OutHTiming, uint32_t, kSDIOut2Control, 0xFF000000, 24)

ZKR4_FIELD(ConverterInStandard, ZKR4Standard, kConversionControl, 0x7, 0)
ZKR4_FIELD(DownConvertMode, ZKR4DownConvertMode, kConversionControl, 0x30, 4)
ZKR4_FIELD(ConverterPulldown, uint32_t, kConversionControl, 0x40, 6)
ZKR4_FIELD(UpConvertMode, ZKR4UpConvertMode, kConversionControl, 0x700, 8)
ZKR4_FIELD(ConverterOutStandard, ZKR4Standard, kConversionControl, 0x7000, 12)
ZKR4_FIELD(DeinterlaceMode, uint32_t, kConversionControl, 0x8000, 15)
ZKR4_FIELD(UCPassLine21, uint32_t, kConversionControl, 0x30000, 16)
// The auto field shares the pass field's mask; the driver locates a field by
// its mask, so both address bits 16-17.
ZKR4_FIELD(UCAutoLine21, uint32_t, kConversionControl, 0x30000, 17)
ZKR4_FIELD(IsoConvertMode, ZKR4IsoConvertMode, kConversionControl, 0x700000, 20)
ZKR4_FIELD(ConverterInRate, ZKR4FrameRate, kConversionControl, 0x7800000, 23)
ZKR4_FIELD(ConverterOutRate, ZKR4FrameRate, kConversionControl, 0x78000000, 27)
ZKR4_FLAG(EnableConverter, kConversionControl, 0x80000000, 31)

ZKR4_FIELD(SecondConverterInStandard, ZKR4Standard, kHalvo1DownConverter2Control, 0x7, 0)
ZKR4_FIELD(SecondDownConvertMode, ZKR4DownConvertMode, kHalvo1DownConverter2Control, 0x30, 4)
ZKR4_FIELD(SecondConverterPulldown, uint32_t, kHalvo1DownConverter2Control, 0x40, 6)
ZKR4_FIELD(SecondConverterOutStandard, ZKR4Standard, kHalvo1DownConverter2Control, 0x7000, 12)
ZKR4_FIELD(SecondIsoConvertMode, ZKR4IsoConvertMode, kHalvo1DownConverter2Control, 0x700000, 20)
#undef ZKR4_FLAG
#undef ZKR4_FIELD

bool CZKR4Card::Get64BitAutodetect(uint32_t* value) { return ZKR4GetField(*this, kDMAControl, value, 0x20, 5); }

bool CZKR4Card::GetFirmwareRev(uint32_t* revision) {
    return ZKR4GetField(*this, kDMAControl, revision, 0xFF00, 8);
}

bool CZKR4Card::SetDitherFor8BitInputs(ZKR4Channel channel, uint32_t dither) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToControlRegNum[channel], dither, 0x10000, 16);
}

bool CZKR4Card::GetDitherFor8BitInputs(ZKR4Channel channel, uint32_t* dither) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ZKR4GetField(*this, gChannelToControlRegNum[channel], dither, 0x10000, 16);
}

#define ZKR4_FRAMESYNC_FIELD(Name, Type, mask, shift)                                                 \
    bool CZKR4Card::Set##Name(ZKR4FrameSyncSelect select, Type value) {                               \
        return WriteRegister(FrameSyncRegister(select), uint32_t(value), mask, shift);                \
    }                                                                                                 \
    bool CZKR4Card::Get##Name(ZKR4FrameSyncSelect select, Type* value) {                              \
        return ZKR4GetField(*this, FrameSyncRegister(select), value, mask, shift);                   \
    }
ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlFrameFormat, ZKR4FrameBufferFormat, 0xF, 0)
ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlGeometry, ZKR4FrameGeometry, 0xF0, 4)
ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlStandard, ZKR4Standard, 0x700, 8)
ZKR4_FRAMESYNC_FIELD(JqFrameSyncControlFrameDelay, uint32_t, 0x3F000000, 24)
#undef ZKR4_FRAMESYNC_FIELD

// ---------------------------------------------------------------------------
// SDI output standard and VPID

bool CZKR4Card::SetSDIOutputStandard(ZKR4Channel channel, ZKR4Standard standard) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToSDIOutControlRegNum[channel], uint32_t(standard), 0x7, 0);
}

bool CZKR4Card::GetSDIOutputStandard(ZKR4Channel channel, ZKR4Standard& standard) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ZKR4GetField(*this, gChannelToSDIOutControlRegNum[channel], &standard, 0x7, 0);
}

bool CZKR4Card::SetSDIOutStandard(ZKR4Standard standard, ZKR4Channel channel) {
    return SetSDIOutputStandard(channel, standard);
}

bool CZKR4Card::GetSDIOutStandard(ZKR4Standard* standard, ZKR4Channel channel) {
    if (!standard)
        return false;
    return GetSDIOutputStandard(channel, *standard);
}

bool CZKR4Card::GetSDIOutStandard(ZKR4Standard& standard, ZKR4Channel channel) {
    return GetSDIOutputStandard(channel, standard);
}

bool CZKR4Card::SetSDIOutVPID(uint32_t vpidA, uint32_t vpidB, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t control = gChannelToSDIOutControlRegNum[channel];
    uint32_t regA = gChannelToSDIOutVPIDARegNum[channel];
    uint32_t regB = gChannelToSDIOutVPIDBRegNum[channel];
    if (vpidA != 0)
        return WriteRegister(regA, vpidA, kAll, 0) && WriteRegister(regB, vpidB, kAll, 0) &&
               WriteRegister(control, 1, kVPIDInsertBit27, 27) && WriteRegister(control, 1, kVPIDInsertBit26, 26);
    // Insertion off first, so that no half-cleared identifier goes out.
    return WriteRegister(control, 0, kVPIDInsertBit27, 27) && WriteRegister(control, 0, kVPIDInsertBit26, 26) &&
           WriteRegister(regA, 0, kAll, 0) && WriteRegister(regB, 0, kAll, 0);
}

bool CZKR4Card::GetSDIOutVPID(uint32_t& vpidA, uint32_t& vpidB, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToSDIOutVPIDARegNum[channel], &vpidA, kAll, 0) &&
           ReadRegister(gChannelToSDIOutVPIDBRegNum[channel], &vpidB, kAll, 0);
}

bool CZKR4Card::GetJqSDI2OutVPID(uint32_t* vpidA, uint32_t* vpidB) {
    // The Pelm3 reports output 2's A word in the register after output 1's.
    uint32_t regA = _deviceID == BOARD_ID_PELM3 ? kSDIOut2VPIDAOfPelm3 : gChannelToSDIOutVPIDARegNum[ZKR4_CHANNEL2];
    if (vpidA && !ReadRegister(regA, vpidA, kAll, 0))
        return false;
    if (vpidB && !ReadRegister(gChannelToSDIOutVPIDBRegNum[ZKR4_CHANNEL2], vpidB, kAll, 0))
        return false;
    return true;
}

#define ZKR4_SDI_OUTPUT(n)                                                                            \
    bool CZKR4Card::SetJqSDI##n##OutStandard(ZKR4Standard standard) {                                 \
        return SetSDIOutStandard(standard, ZKR4Channel(n - 1));                                       \
    }                                                                                                 \
    bool CZKR4Card::GetJqSDI##n##OutStandard(ZKR4Standard* standard) {                                \
        return GetSDIOutStandard(standard, ZKR4Channel(n - 1));                                       \
    }                                                                                                 \
    bool CZKR4Card::SetJqSDI##n##OutVPID(uint32_t vpidA, uint32_t vpidB) {                            \
        return SetSDIOutVPID(vpidA, vpidB, ZKR4Channel(n - 1));                                       \
    }
#define ZKR4_SDI_OUTPUT_VPID_GET(n)                                                                   \
    bool CZKR4Card::GetJqSDI##n##OutVPID(uint32_t* vpidA, uint32_t* vpidB) {                          \
        uint32_t scratchA = 0, scratchB = 0;                                                          \
        return GetSDIOutVPID(vpidA ? *vpidA : scratchA, vpidB ? *vpidB : scratchB, ZKR4Channel(n - 1)); \
    }
ZKR4_SDI_OUTPUT(1) ZKR4_SDI_OUTPUT(2) ZKR4_SDI_OUTPUT(3) ZKR4_SDI_OUTPUT(4)
ZKR4_SDI_OUTPUT(5) ZKR4_SDI_OUTPUT(6) ZKR4_SDI_OUTPUT(7) ZKR4_SDI_OUTPUT(8)
ZKR4_SDI_OUTPUT_VPID_GET(1) ZKR4_SDI_OUTPUT_VPID_GET(3) ZKR4_SDI_OUTPUT_VPID_GET(4)
ZKR4_SDI_OUTPUT_VPID_GET(5) ZKR4_SDI_OUTPUT_VPID_GET(6) ZKR4_SDI_OUTPUT_VPID_GET(7)
ZKR4_SDI_OUTPUT_VPID_GET(8)
#undef ZKR4_SDI_OUTPUT_VPID_GET
#undef ZKR4_SDI_OUTPUT
