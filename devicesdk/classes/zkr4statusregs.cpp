// Status registers, input VPIDs, RP188 timecode per channel, the VANC
// geometries, pulldown and the mapped-window addresses.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegGlobalControl = 0;
const uint32_t kRegVidProcControl = 9;
const uint32_t kRegCh1ControlExtended = 165;
const uint32_t kRegCh2ControlExtended = 166;
const uint32_t kVRegPCIDeviceID = 10371;
const uint32_t kVRegUartRxFifoSize = 10372;

}  // namespace

#define ZKR4_STATUS_REGISTER(Name, reg) \
    bool CZKR4Card::Name(uint32_t* value) { return ReadRegister(reg, value, kAll, 0); }
ZKR4_STATUS_REGISTER(ReadStatusRegister, 21)
ZKR4_STATUS_REGISTER(ReadStatus2Register, 265)
ZKR4_STATUS_REGISTER(ReadInputStatusRegister, 22)
ZKR4_STATUS_REGISTER(ReadInputStatus2Register, 288)
ZKR4_STATUS_REGISTER(ReadInput56StatusRegister, 458)
ZKR4_STATUS_REGISTER(ReadInput78StatusRegister, 459)
ZKR4_STATUS_REGISTER(Read3GInputStatusRegister, 232)
ZKR4_STATUS_REGISTER(Read3GInputStatus2Register, 287)
ZKR4_STATUS_REGISTER(Read3GInput5678StatusRegister, 457)
#undef ZKR4_STATUS_REGISTER

bool CZKR4Card::SetRegisterWritemode(ZKR4RegisterWriteMode mode, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToGlobalControlRegNum[channel], uint32_t(mode), 0x300000, 20);
}

bool CZKR4Card::GetRegisterWritemode(ZKR4RegisterWriteMode* mode, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToGlobalControlRegNum[channel], reinterpret_cast<uint32_t*>(mode), 0x300000, 20);
}

bool CZKR4Card::SetLEDState(uint32_t state) { return WriteRegister(kRegGlobalControl, state, 0xF0000, 16); }
bool CZKR4Card::GetLEDState(uint32_t* state) { return ReadRegister(kRegGlobalControl, state, 0xF0000, 16); }
bool CZKR4Card::GetLEDState(uint32_t& state) { return GetLEDState(&state); }

bool CZKR4Card::SetVideoLimiting(ZKR4VideoLimiting limiting) {
    return WriteRegister(kRegVidProcControl, uint32_t(limiting), 0x1800, 11);
}

bool CZKR4Card::GetVideoLimiting(ZKR4VideoLimiting* limiting) {
    return ReadRegister(kRegVidProcControl, reinterpret_cast<uint32_t*>(limiting), 0x1800, 11);
}

bool CZKR4Card::SetVANCShiftMode(ZKR4Channel channel, ZKR4VANCDataShiftMode mode) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToControlRegNum[channel], uint32_t(mode), 0x80000000, 31);
}

bool CZKR4Card::GetVANCShiftMode(ZKR4Channel channel, ZKR4VANCDataShiftMode* mode) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToControlRegNum[channel], reinterpret_cast<uint32_t*>(mode), 0x80000000, 31);
}

bool CZKR4Card::SetPulldownMode(ZKR4Channel channel, bool enable) {
    uint32_t reg = channel == ZKR4_CHANNEL2 ? kRegCh2ControlExtended : kRegCh1ControlExtended;
    return WriteRegister(reg, enable ? 1 : 0, 0x4, 2);
}

bool CZKR4Card::GetPulldownMode(ZKR4Channel channel, bool& enable) {
    uint32_t reg = channel == ZKR4_CHANNEL2 ? kRegCh2ControlExtended : kRegCh1ControlExtended;
    uint32_t value = enable ? 1 : 0;
    bool ok = ReadRegister(reg, &value, 0x4, 2);
    if (ok)
        enable = value != 0;
    return ok;
}

bool CZKR4Card::SetMixerVancOutputFromForeground(uint16_t mixer, bool fromForeground) {
    if (mixer >= ZKR4DeviceGetNumMixers(_deviceID) || mixer >= 4)
        return false;
    return WriteRegister(gIndexToVidProcControlRegNum[mixer], fromForeground ? 1 : 0, 0x2000, 13);
}

bool CZKR4Card::GetMixerVancOutputFromForeground(uint16_t mixer, bool& fromForeground) {
    if (mixer >= ZKR4DeviceGetNumMixers(_deviceID) || mixer >= 4)
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(gIndexToVidProcControlRegNum[mixer], &value, 0x2000, 13);
    if (ok)
        fromForeground = value != 0;
    return ok;
}

// ---------------------------------------------------------------------------
// RP188

bool CZKR4Card::SetRP188Source(ZKR4Channel channel, uint32_t source) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToRP188DBBRegisterNum[channel], source, 0xFF000000, 24);
}

bool CZKR4Card::GetRP188Source(ZKR4Channel channel, uint32_t& source) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToRP188DBBRegisterNum[channel], &source, 0xFF000000, 24);
}

bool CZKR4Card::SetRP188Mode(ZKR4Channel channel, ZKR4_RP188Mode mode) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToRP188ModeGCRegisterNum[channel], uint32_t(mode), gChannelToRP188ModeMasks[channel],
                         gChannelToRP188ModeShifts[channel]);
}

bool CZKR4Card::GetRP188Mode(ZKR4Channel channel, ZKR4_RP188Mode* mode) {
    if (!mode || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(gChannelToRP188ModeGCRegisterNum[channel], &value, gChannelToRP188ModeMasks[channel],
                           gChannelToRP188ModeShifts[channel]);
    if (ok)
        *mode = ZKR4_RP188Mode(value);
    return ok;
}

bool CZKR4Card::GetRP188Data(ZKR4Channel channel, uint32_t, RP188_STRUCT& data) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToRP188DBBRegisterNum[channel], &data.DBB, kAll, 0) &&
           ReadRegister(gChannelToRP188Bits031RegisterNum[channel], &data.Low, kAll, 0) &&
           ReadRegister(gChannelToRP188Bits3263RegisterNum[channel], &data.High, kAll, 0);
}

bool CZKR4Card::SetRP188Data(ZKR4Channel channel, uint32_t, const RP188_STRUCT& data) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToRP188DBBRegisterNum[channel], data.DBB, kAll, 0) &&
           WriteRegister(gChannelToRP188Bits031RegisterNum[channel], data.Low, kAll, 0) &&
           WriteRegister(gChannelToRP188Bits3263RegisterNum[channel], data.High, kAll, 0);
}

bool CZKR4Card::IsRP188BypassEnabled(ZKR4Channel channel, bool& enabled) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t dbb = 0;
    if (!ReadRegister(gChannelToRP188DBBRegisterNum[channel], &dbb, kAll, 0))
        return false;
    enabled = (dbb & 0x800000) != 0;
    return true;
}

bool CZKR4Card::DisableRP188Bypass(ZKR4Channel channel, bool) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToRP188DBBRegisterNum[channel], 0, 0x800000, 23);
}

// ---------------------------------------------------------------------------
// Input VPID

bool CZKR4Card::ReadSDIInVPID(ZKR4Channel channel, uint32_t& vpidA, uint32_t& vpidB) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t statusReg = gChannelToSDIInput3GStatusRegNum[channel];
    uint32_t status = 0;
    if (!ReadRegister(statusReg, &status, kAll, 0))
        return false;
    if ((status & gChannelToSDIInVPIDLinkAValidMask[channel]) &&
        !ReadRegister(gChannelToSDIInVPIDARegNum[channel], &vpidA, kAll, 0))
        return false;
    if (!ReadRegister(statusReg, &status, kAll, 0))
        return false;
    if ((status & gChannelToSDIInVPIDLinkBValidMask[channel]) &&
        !ReadRegister(gChannelToSDIInVPIDBRegNum[channel], &vpidB, kAll, 0))
        return false;
    return true;
}

bool CZKR4Card::ReadSDIInVPID(ZKR4Channel channel, uint32_t* vpidA, uint32_t* vpidB) {
    uint32_t a = 0, b = 0;
    if (!ReadSDIInVPID(channel, a, b))
        return false;
    if (vpidA)
        *vpidA = a;
    if (vpidB)
        *vpidB = b;
    return true;
}

bool CZKR4Card::ReadSDI1InVPID(uint32_t* a, uint32_t* b) { return ReadSDIInVPID(ZKR4_CHANNEL1, a, b); }
bool CZKR4Card::ReadSDI2InVPID(uint32_t* a, uint32_t* b) { return ReadSDIInVPID(ZKR4_CHANNEL2, a, b); }
bool CZKR4Card::ReadSDI3InVPID(uint32_t* a, uint32_t* b) { return ReadSDIInVPID(ZKR4_CHANNEL3, a, b); }
bool CZKR4Card::ReadSDI4InVPID(uint32_t* a, uint32_t* b) { return ReadSDIInVPID(ZKR4_CHANNEL4, a, b); }

bool CZKR4Card::ReadPCIDeviceID(uint32_t* id) { return id && ReadRegister(kVRegPCIDeviceID, id, kAll, 0); }
bool CZKR4Card::ReadUartRxFifoSize(uint32_t* size) {
    return size && ReadRegister(kVRegUartRxFifoSize, size, kAll, 0);
}

bool CZKR4Card::SupportsP2PTransfer() {
    uint32_t id = 0;
    return ReadPCIDeviceID(&id) && (id == 0xDB07 || id == 0xDB08);
}

bool CZKR4Card::SupportsP2PTarget() { return SupportsP2PTransfer(); }

// ---------------------------------------------------------------------------
// VANC geometries

bool CZKR4Card::SetEnableVANCData(bool tall, bool taller, ZKR4Standard standard, ZKR4FrameGeometry geometry,
                                  ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (uint32_t(standard) > 5) {
        DisplayZKR4Error("CZKR4Card::SetEnableVANCData(): Unsupported ZKR4Standard requested.");
        return false;
    }
    ZKR4FrameGeometry chosen = geometry;
    auto pick = [&](ZKR4FrameGeometry plain, ZKR4FrameGeometry t, ZKR4FrameGeometry tt) {
        chosen = !tall ? plain : taller ? tt : t;
    };
    switch (standard) {
    case ZKR4_STANDARD_1080:
    case ZKR4_STANDARD_1080p:
        if (geometry == ZKR4_FG_1920x1080 || geometry == ZKR4_FG_1920x1114 || geometry == ZKR4_FG_1920x1112)
            pick(ZKR4_FG_1920x1080, ZKR4_FG_1920x1112, ZKR4_FG_1920x1114);
        else if (geometry == ZKR4_FG_2048x1080 || geometry == ZKR4_FG_2048x1114 || geometry == ZKR4_FG_2048x1112)
            pick(ZKR4_FG_2048x1080, ZKR4_FG_2048x1112, ZKR4_FG_2048x1114);
        break;
    case ZKR4_STANDARD_720: pick(ZKR4_FG_1280x720, ZKR4_FG_1280x740, ZKR4_FG_1280x740); break;
    case ZKR4_STANDARD_525: pick(ZKR4_FG_720x486, ZKR4_FG_720x508, ZKR4_FG_720x514); break;
    case ZKR4_STANDARD_625: pick(ZKR4_FG_720x576, ZKR4_FG_720x598, ZKR4_FG_720x612); break;
    case ZKR4_STANDARD_2K: pick(ZKR4_FG_2048x1556, ZKR4_FG_2048x1588, ZKR4_FG_2048x1588); break;
    default: break;
    }
    SetFrameGeometry(chosen, false, channel);
    if (!ZKR4DeviceNeedsRoutingSetup(_deviceID))
        SetVideoLimiting(ZKR4VideoLimiting(tall ? 1 : 0));
    return true;
}

bool CZKR4Card::SetEnableVANCData(bool tall, bool taller, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    GetStandard(&standard, channel);
    GetFrameGeometry(&geometry, channel);
    return SetEnableVANCData(tall, taller, standard, geometry, channel);
}

bool CZKR4Card::GetEnableVANCData(bool* tall, bool* taller, ZKR4Channel channel) {
    if (!tall)
        return false;
    channel = FormatChannel(channel);
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    ZKR4FrameGeometry g = ZKR4_FG_1920x1080;
    if (!GetStandard(&standard, channel) || !GetFrameGeometry(&g, channel))
        return false;
    *tall = false;
    if (taller)
        *taller = false;
    bool isTall = false, isTaller = false;
    switch (standard) {
    case ZKR4_STANDARD_1080:
    case ZKR4_STANDARD_1080p:
        isTaller = g == ZKR4_FG_1920x1114 || g == ZKR4_FG_2048x1114;
        isTall = isTaller || g == ZKR4_FG_1920x1112 || g == ZKR4_FG_2048x1112;
        break;
    case ZKR4_STANDARD_720: isTall = g == ZKR4_FG_1280x740; break;
    case ZKR4_STANDARD_525:
        isTaller = g == ZKR4_FG_720x514;
        isTall = isTaller || g == ZKR4_FG_720x508;
        break;
    case ZKR4_STANDARD_625:
        isTaller = g == ZKR4_FG_720x612;
        isTall = isTaller || g == ZKR4_FG_720x598;
        break;
    case ZKR4_STANDARD_2K: isTall = g == ZKR4_FG_2048x1588; break;
    default:
        DisplayZKR4Error("CZKR4Card::GetEnableVANCData(): Unsupported ZKR4Standard requested.");
        return false;
    }
    *tall = isTall;
    if (taller)
        *taller = isTaller;
    return true;
}

// ---------------------------------------------------------------------------
// Mapped windows

bool CZKR4Card::GetBaseAddress(ZKR4Channel channel, uint32_t** address) {
    if (!address)
        return false;
    uint32_t frame = 0;
    if (!GetPCIAccessFrame(ZKR4ChannelInRange(channel) ? channel : ZKR4_CHANNEL1, &frame))
        return false;
    if (frame >= GetNumFrameBuffers())
        frame = 0;
    if (ZKR4DeviceIsDirectAddressable(_deviceID)) {
        if (!_frameBufferWindow && !MapFrameBuffers())
            return false;
        uint64_t offset = (uint64_t(frame) * GetFrameBufferSize()) & ~uint64_t(3);
        *address = _frameBufferWindow + offset / 4;
        return true;
    }
    if (!_ch1Window && !MapFrameBuffers())
        return false;
    *address = channel == ZKR4_CHANNEL1 ? _ch1Window : _ch2Window;
    return true;
}

bool CZKR4Card::GetBaseAddress(uint32_t** address) {
    if (!address || (!_frameBufferWindow && !MapFrameBuffers()))
        return false;
    *address = _frameBufferWindow;
    return true;
}

bool CZKR4Card::GetRegisterBaseAddress(uint32_t registerNumber, uint32_t** address) {
    if (!address || (!_registerWindow && !MapRegisters()))
        return false;
    *address = _registerWindow + registerNumber;
    return true;
}

bool CZKR4Card::GetBroda2FlashBaseAddress(uint32_t** address) {
    if (!address || (!_flashWindow && !MapBroda2Flash()))
        return false;
    *address = _flashWindow;
    return true;
}
