// Channel frame stores: direction, pixel format and layout flags of the
// channel control register, frame indices, and the frame-buffer size with
// the card's cached size and count kept in step.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegCh1Control = 1;
const uint32_t kRegGlobalControl2 = 267;
const uint32_t kMiB = 1048576;

// Register value of the per-channel 2 MiB frame register for each size.
const uint32_t kFramesizeTo2M[16] = {1, 2, 4, 8, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};

}  // namespace

#define ZKR4_CONTROL_FIELD(Name, Type, mask, shift)                                                     \
    bool CZKR4Card::Set##Name(ZKR4Channel channel, Type value) {                                        \
        if (!ZKR4ChannelInRange(channel))                                                               \
            return false;                                                                               \
        return WriteRegister(gChannelToControlRegNum[channel], uint32_t(value), mask, shift);           \
    }                                                                                                   \
    bool CZKR4Card::Get##Name(ZKR4Channel channel, Type* value) {                                       \
        if (!value || !ZKR4ChannelInRange(channel))                                                     \
            return false;                                                                               \
        return ReadRegister(gChannelToControlRegNum[channel], reinterpret_cast<uint32_t*>(value), mask, shift); \
    }
ZKR4_CONTROL_FIELD(FrameBufferMode, ZKR4FrameBufferMode, 0x1000, 12)
ZKR4_CONTROL_FIELD(FrameBufferQuarterSizeMode, ZKR4QuarterSizeExpandMode, 0x800, 11)
ZKR4_CONTROL_FIELD(FrameBufferOrientation, ZKR4VideoFrameBufferOrientation, 0x400, 10)
ZKR4_CONTROL_FIELD(EncodeAsPSF, ZKR4EncodeAsPSF, 0x40000, 18)
#undef ZKR4_CONTROL_FIELD

bool CZKR4Card::SetMode(ZKR4Channel channel, ZKR4Mode mode, bool skipBitfileCheck) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    bool ok = WriteRegister(gChannelToControlRegNum[channel], uint32_t(mode), 0x1, 0);
    if (!skipBitfileCheck)
        CheckBitfile(ZKR4_FORMAT_UNKNOWN);
    return ok;
}

bool CZKR4Card::GetMode(ZKR4Channel channel, ZKR4Mode* mode) {
    if (!mode || !ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToControlRegNum[channel], reinterpret_cast<uint32_t*>(mode), 0x1, 0);
}

bool CZKR4Card::DisableChannel(ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToControlRegNum[channel], 1, 0x80, 7);
}

bool CZKR4Card::EnableChannel(ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToControlRegNum[channel], 0, 0x80, 7);
}

bool CZKR4Card::IsChannelEnabled(ZKR4Channel channel, bool& enabled) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t disabled = 0;
    if (!ReadRegister(gChannelToControlRegNum[channel], &disabled, 0x80, 7))
        return false;
    enabled = disabled == 0;
    return true;
}

#define ZKR4_CHANNEL_DISABLE(n, reg)                                                    \
    bool CZKR4Card::SetChannel##n##Disable(bool disable) {                              \
        return WriteRegister(reg, disable ? 1 : 0, 0x80, 7);                            \
    }                                                                                   \
    bool CZKR4Card::GetChannel##n##Disable(bool* disable) {                             \
        if (!disable)                                                                   \
            return false;                                                               \
        uint32_t value = *disable ? 1 : 0;                                              \
        bool ok = ReadRegister(reg, &value, 0x80, 7);                                   \
        *disable = value != 0;                                                          \
        return ok;                                                                      \
    }
ZKR4_CHANNEL_DISABLE(2, 5)
ZKR4_CHANNEL_DISABLE(3, 257)
ZKR4_CHANNEL_DISABLE(4, 260)
#undef ZKR4_CHANNEL_DISABLE

bool CZKR4Card::SetAlphaFromInput2Bit(uint32_t value) { return WriteRegister(kRegCh1Control, value, 0x20, 5); }
bool CZKR4Card::GetAlphaFromInput2Bit(uint32_t* value) { return ReadRegister(kRegCh1Control, value, 0x20, 5); }

bool CZKR4Card::SetFrameBufferQuality(ZKR4Channel channel, ZKR4FrameBufferQuality quality) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t reg = gChannelToControlRegNum[channel];
    if (!WriteRegister(reg, uint32_t(quality) & 1, 0x20000, 17))
        return false;
    return WriteRegister(reg, (uint32_t(quality) >> 1) & 3, 0x6000000, 25);
}

bool CZKR4Card::GetFrameBufferQuality(ZKR4Channel channel, ZKR4FrameBufferQuality* quality) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t reg = gChannelToControlRegNum[channel];
    uint32_t low = 0, high = 0;
    bool ok = ReadRegister(reg, &low, 0x20000, 17) && ReadRegister(reg, &high, 0x6000000, 25);
    if (ok && quality)
        *quality = ZKR4FrameBufferQuality(low + 2 * high);
    return ok;
}

// ---------------------------------------------------------------------------
// Pixel format

bool CZKR4Card::SetFrameBufferFormat(ZKR4Channel channel, ZKR4FrameBufferFormat format, bool skipBitfileCheck) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    if (format == ZKR4_FBF_8BIT_QREZ && channel == ZKR4_CHANNEL2)
        return false;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    ZKR4FrameBufferFormat current = ZKR4_FBF_10BIT_YCBCR;
    if (!GetFrameInfo(channel, &geometry, &current))
        return false;
    uint32_t reg = gChannelToControlRegNum[channel];
    bool low = WriteRegister(reg, uint32_t(format) & 0xF, 0x1E, 1);
    bool high = WriteRegister(reg, (uint32_t(format) & 0x10) >> 4, 0x40, 6);
    if (!skipBitfileCheck)
        CheckBitfile(ZKR4_FORMAT_UNKNOWN);
    if (!GetFBSizeAndCountFromHW(&_frameBufferSize, &_numFrameBuffers) &&
        IsBufferSizeChangeRequired(channel, geometry, current, format)) {
        _frameBufferSize = ZKR4DeviceGetFrameBufferSize(_deviceID, geometry, format);
        _numFrameBuffers = ZKR4DeviceGetNumberFrameBuffers(_deviceID, geometry, format);
    }
    return low && high;
}

bool CZKR4Card::GetFrameBufferFormat(ZKR4Channel channel, ZKR4FrameBufferFormat* format) {
    if (!format || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t reg = gChannelToControlRegNum[channel];
    uint32_t low = 0, high = 0;
    bool okLow = ReadRegister(reg, &low, 0x1E, 1);
    bool okHigh = ReadRegister(reg, &high, 0x40, 6);
    *format = ZKR4FrameBufferFormat(((high << 4) & 0x10) | (low & 0xF));
    return okLow && okHigh;
}

bool CZKR4Card::GetFrameBufferFormat(ZKR4Channel channel, ZKR4FrameBufferFormat& format) {
    return GetFrameBufferFormat(channel, &format);
}

bool CZKR4Card::GetFrameInfo(ZKR4Channel channel, ZKR4FrameGeometry* geometry, ZKR4FrameBufferFormat* format) {
    if (!GetFrameGeometry(geometry, ZKR4_CHANNEL1))
        return false;
    return GetFrameBufferFormat(channel, format);
}

bool CZKR4Card::GetLargestFrameBufferFormatInUse(ZKR4FrameBufferFormat* format) {
    if (!format)
        return false;
    ZKR4FrameBufferFormat first = ZKR4_FBF_10BIT_YCBCR, second = ZKR4_FBF_10BIT_YCBCR;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    if (!GetFrameBufferFormat(ZKR4_CHANNEL1, &first) || !GetFrameBufferFormat(ZKR4_CHANNEL2, &second) ||
        !GetFrameGeometry(&geometry, ZKR4_CHANNEL1))
        return false;
    bool secondLarger = ZKR4DeviceGetFrameBufferSize(_deviceID, geometry, second) >
                        ZKR4DeviceGetFrameBufferSize(_deviceID, geometry, first);
    *format = secondLarger ? second : first;
    return true;
}

// ---------------------------------------------------------------------------
// Frame-buffer size

bool CZKR4Card::IsBufferSizeChangeRequired(ZKR4Channel, ZKR4FrameGeometry oldGeometry, ZKR4FrameGeometry newGeometry,
                                           ZKR4FrameBufferFormat format) {
    return ZKR4DeviceCanChangeFrameBufferSize(_deviceID) &&
           ZKR4DeviceGetFrameBufferSize(_deviceID, oldGeometry, format) !=
               ZKR4DeviceGetFrameBufferSize(_deviceID, newGeometry, format) &&
           !IsBufferSizeSetBySW();
}

bool CZKR4Card::IsBufferSizeChangeRequired(ZKR4Channel, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat oldFormat,
                                           ZKR4FrameBufferFormat newFormat) {
    return ZKR4DeviceCanChangeFrameBufferSize(_deviceID) &&
           ZKR4DeviceGetFrameBufferSize(_deviceID, geometry, oldFormat) !=
               ZKR4DeviceGetFrameBufferSize(_deviceID, geometry, newFormat) &&
           !IsBufferSizeSetBySW();
}

bool CZKR4Card::IsBufferSizeSetBySW() {
    if (!ZKR4DeviceSoftwareCanChangeFrameBufferSize(_deviceID))
        return false;
    uint32_t value = 0;
    return ReadRegister(kRegCh1Control, &value, 0x20000000, 29) && value == 1;
}

bool CZKR4Card::GetFBSizeAndCountFromHW(uint32_t* size, uint32_t* count) {
    if (!IsBufferSizeSetBySW())
        return false;
    uint32_t control = 0;
    if (!ReadRegister(kRegCh1Control, &control, kAll, 0))
        return false;
    uint32_t code = (control >> 20) & 3;
    uint32_t bytes = (2u << code) * kMiB;
    uint32_t base = ZKR4DeviceGetNumberFrameBuffers(_deviceID);
    uint32_t frames = code == 3 ? base / 2 : base * (4u >> code);
    ZKR4FrameGeometry geometry = ZKR4_FG_INVALID;
    if (!GetFrameGeometry(&geometry, ZKR4_CHANNEL1))
        return false;
    if (geometry == ZKR4_FG_4x1920x1080 || geometry == ZKR4_FG_4x2048x1080) {
        bytes *= 4;
        frames /= 4;
    }
    if (size)
        *size = bytes;
    if (count)
        *count = frames;
    return true;
}

bool CZKR4Card::SetFrameBufferSize(ZKR4Framesize size) {
    if (!ZKR4DeviceSoftwareCanChangeFrameBufferSize(_deviceID))
        return false;
    uint32_t control = 0;
    if (!ReadRegister(kRegCh1Control, &control, kAll, 0))
        return false;
    uint32_t value = (control & ~0x20300000u) | 0x20000000u | ((uint32_t(size) & 3) << 20);
    if (!WriteRegister(kRegCh1Control, value, kAll, 0))
        return false;
    return GetFBSizeAndCountFromHW(&_frameBufferSize, &_numFrameBuffers);
}

bool CZKR4Card::SetFrameBufferSize(ZKR4Channel, ZKR4Framesize size) {
    uint32_t perChannel = 0;
    if (!ReadRegister(kRegGlobalControl2, &perChannel, 0x20000, 17))
        return false;  // which register holds the size is unknown
    uint32_t s = uint32_t(size);
    if (perChannel == 1) {
        if (s > 15)
            return false;
        return WriteRegister(gChannelTo2MFrame[0], kFramesizeTo2M[s], 0x1F, 0);
    }
    if (s > 3)
        return false;
    return WriteRegister(kRegCh1Control, s, 0x300000, 20);
}

bool CZKR4Card::GetFrameBufferSize(ZKR4Channel channel, ZKR4Framesize* size) {
    if (!size || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t perChannel = 0;
    if (!ReadRegister(kRegGlobalControl2, &perChannel, 0x20000, 17))
        return false;
    if (perChannel == 1) {
        uint32_t value = 0;
        if (!ReadRegister(gChannelTo2MFrame[channel], &value, 0x1F, 0) || value > 16)
            return false;
        if (value != 0) {
            for (uint32_t s = 0; s < 16; s++)
                if (kFramesizeTo2M[s] == value) {
                    *size = ZKR4Framesize(s);
                    return true;
                }
        }
    }
    return ReadRegister(kRegCh1Control, reinterpret_cast<uint32_t*>(size), 0x300000, 20);
}

bool CZKR4Card::GetFrameBufferSize(ZKR4Channel channel, ZKR4Framesize& size) {
    return GetFrameBufferSize(channel, &size);
}

// ---------------------------------------------------------------------------
// Frame indices

bool CZKR4Card::SetPCIAccessFrame(ZKR4Channel channel, uint32_t frame, bool waitForVertical) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    bool ok = WriteRegister(gChannelToPCIAccessFrameRegNum[channel], frame, kAll, 0);
    if (waitForVertical)
        WaitForOutputVerticalInterrupt(channel);
    return ok;
}

bool CZKR4Card::GetPCIAccessFrame(ZKR4Channel channel, uint32_t* frame) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToPCIAccessFrameRegNum[channel], frame, kAll, 0);
}

bool CZKR4Card::SetOutputFrame(ZKR4Channel channel, uint32_t frame) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToOutputFrameRegNum[channel], frame, kAll, 0);
}

bool CZKR4Card::GetOutputFrame(ZKR4Channel channel, uint32_t* frame) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToOutputFrameRegNum[channel], frame, kAll, 0);
}

bool CZKR4Card::SetInputFrame(ZKR4Channel channel, uint32_t frame) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToInputFrameRegNum[channel], frame, kAll, 0);
}

bool CZKR4Card::GetInputFrame(ZKR4Channel channel, uint32_t* frame) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToInputFrameRegNum[channel], frame, kAll, 0);
}

bool CZKR4Card::FlipFlopPage(ZKR4Channel channel) {
    uint32_t access = 0, output = 0;
    return GetPCIAccessFrame(channel, &access) && GetOutputFrame(channel, &output) &&
           SetOutputFrame(channel, access) && SetPCIAccessFrame(channel, output, true);
}
