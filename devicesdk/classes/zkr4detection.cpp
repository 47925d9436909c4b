// What each input carries, decoded from the input status registers, and the
// input and output selects of the older analog models.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegCh1Control = 1;
const uint32_t kRegInputStatus = 22;
const uint32_t kRegAnalogInputStatus = 81;
const uint32_t kRegHDMIInputStatus = 126;
const uint32_t kRegAnalogOutControl = 128;
const uint32_t kRegSDIOut1Control = 129;
const uint32_t kRegSDIOut2Control = 130;
const uint32_t kRegSDIInput3GStatus = 232;
const uint32_t kRegSDI5678Input3GStatus = 457;

const uint32_t kInputStatusReg[8] = {22, 22, 288, 288, 458, 458, 459, 459};

bool IsWiv(ZKR4DeviceID id) { return id == DEVICE_ID_WIV || id == BOARD_ID_WIV_DVI || id == BOARD_ID_WIV_T; }

bool IsFourInputModel(ZKR4DeviceID id) {
    return id == DEVICE_ID_PELM3GQUAD || id == DEVICE_ID_FENWY24 || id == DEVICE_ID_TULQ4K ||
           id == DEVICE_ID_TULQ4KUFC || id == DEVICE_ID_PELM4 || id == DEVICE_ID_PELM4UFC;
}

}  // namespace

ZKR4VideoFormat CZKR4Card::GetSDIInputVideoFormat(ZKR4Channel channel, bool progressivePicture) {
    if (!ZKR4ChannelInRange(channel))
        return ZKR4_FORMAT_UNKNOWN;
    uint32_t index = uint32_t(channel);
    uint32_t status = 0;
    if (!ReadRegister(kInputStatusReg[index], &status, kAll, 0))
        return ZKR4_FORMAT_UNKNOWN;
    bool is3G = false;
    bool read232 = false;
    uint32_t status3G = 0;
    if (index < 4) {
        uint32_t reg = gChannelToSDIInput3GStatusRegNum[index];
        if (ZKR4DeviceCanDo3GOut(_deviceID, uint16_t(index)) && ReadRegister(reg, &status3G, kAll, 0)) {
            is3G = (status3G & ((index & 1) ? 0x100u : 0x1u)) != 0;
            read232 = reg == kRegSDIInput3GStatus;
        }
    } else {
        if (!ReadRegister(kRegSDI5678Input3GStatus, &status3G, kAll, 0))
            return ZKR4_FORMAT_UNKNOWN;
        is3G = (status3G & (1u << ((index - 4) * 8))) != 0;
    }
    if (IsWiv(_deviceID) && index == 1 && read232) {
        // Input 2 of these models carries link B of input 1's level-B signal.
        if ((status3G & 3u) != 3u)
            return ZKR4_FORMAT_UNKNOWN;
        is3G = true;
    }
    bool second = (index & 1) != 0;
    uint32_t half = second ? (status >> 8) & 0xFF : status & 0xFF;
    uint32_t rate = (half & 7) | (((status >> (second ? 29 : 28)) & 1) << 3);
    uint32_t code = ((half >> 4) & 7) | (((status >> (second ? 31 : 30)) & 1) << 3);
    bool progressiveTransport = (half & 0x80) != 0;
    return GetZKR4VideoFormat(ZKR4FrameRate(rate), uint16_t(code), progressiveTransport, is3G, progressivePicture);
}

#define ZKR4_INPUT_FORMAT(n)                                                              \
    ZKR4VideoFormat CZKR4Card::GetInput##n##VideoFormat(bool progressivePicture) {        \
        return GetSDIInputVideoFormat(ZKR4Channel(n - 1), progressivePicture);            \
    }
ZKR4_INPUT_FORMAT(1) ZKR4_INPUT_FORMAT(2) ZKR4_INPUT_FORMAT(3) ZKR4_INPUT_FORMAT(4)
ZKR4_INPUT_FORMAT(5) ZKR4_INPUT_FORMAT(6) ZKR4_INPUT_FORMAT(7) ZKR4_INPUT_FORMAT(8)
#undef ZKR4_INPUT_FORMAT

// By source number (0 SDI 1, 1 analog, 2 SDI 2, 3 HDMI, 6 and 7 SDI 3 and 4,
// 14 to 17 SDI 5 to 8), the same in both SDK variants.
ZKR4VideoFormat CZKR4Card::GetInputVideoFormat(ZKR4InputSource source, bool progressivePicture) {
    switch (int32_t(source)) {
    case 0: return GetSDIInputVideoFormat(ZKR4_CHANNEL1, progressivePicture);
    case 2: return GetSDIInputVideoFormat(ZKR4_CHANNEL2, progressivePicture);
    case 6: return GetSDIInputVideoFormat(ZKR4_CHANNEL3, progressivePicture);
    case 7: return GetSDIInputVideoFormat(ZKR4_CHANNEL4, progressivePicture);
    case 14: return GetSDIInputVideoFormat(ZKR4_CHANNEL5, progressivePicture);
    case 15: return GetSDIInputVideoFormat(ZKR4_CHANNEL6, progressivePicture);
    case 16: return GetSDIInputVideoFormat(ZKR4_CHANNEL7, progressivePicture);
    case 17: return GetSDIInputVideoFormat(ZKR4_CHANNEL8, progressivePicture);
    case 1: return GetAnalogInputVideoFormat();
    case 3: return GetHDMIInputVideoFormat();
    default: return ZKR4_FORMAT_UNKNOWN;
    }
}

ZKR4VideoFormat CZKR4Card::GetInputVideoFormat(int32_t inputIndex, bool progressivePicture) {
    ZKR4DeviceID id = GetDeviceID();
    switch (inputIndex) {
    case 0: return GetInput1VideoFormat(progressivePicture);
    case 1:
        if (IsWiv(id) || id == DEVICE_ID_TULQEXPRESS)
            return GetHDMIInputVideoFormat();
        if (id == DEVICE_ID_WOV_PLUS)
            return GetAnalogInputVideoFormat();
        return GetInput2VideoFormat(progressivePicture);
    case 2:
        if (id == DEVICE_ID_TULQXT)
            return GetHDMIInputVideoFormat();
        if (IsWiv(id) || id == DEVICE_ID_TULQEXPRESS)
            return GetAnalogInputVideoFormat();
        return IsFourInputModel(id) ? GetInput3VideoFormat(progressivePicture) : ZKR4_FORMAT_UNKNOWN;
    case 3: return IsFourInputModel(id) ? GetInput4VideoFormat(progressivePicture) : ZKR4_FORMAT_UNKNOWN;
    case 4: return GetInput5VideoFormat(progressivePicture);
    case 5: return GetInput6VideoFormat(progressivePicture);
    case 6: return GetInput7VideoFormat(progressivePicture);
    case 7: return GetInput8VideoFormat(progressivePicture);
    default: return ZKR4_FORMAT_UNKNOWN;
    }
}

ZKR4VideoFormat CZKR4Card::GetHDMIInputVideoFormat() {
    uint32_t status = 0;
    if (!ReadRegister(kRegHDMIInputStatus, &status, kAll, 0) || (status & 1) == 0)
        return ZKR4_FORMAT_UNKNOWN;
    ZKR4FrameRate rate = ZKR4FrameRate(status >> 28);
    switch (ZKR4DeviceGetHDMIVersion(GetDeviceID())) {
    case 1: {
        uint32_t standard = (status >> 24) & 7;
        if (standard == 5)
            return ZKR4_FORMAT_1080p_6000_A;
        return GetZKR4VideoFormat(rate, ZKR4Standard(standard), false, uint8_t(0), false);
    }
    case 2:
    case 3: return GetZKR4VideoFormat(rate, ZKR4V2Standard((status >> 4) & 0xF), false, uint8_t(0), false);
    default: return ZKR4_FORMAT_UNKNOWN;
    }
}

ZKR4VideoFormat CZKR4Card::GetAnalogInputVideoFormat() {
    uint32_t status = 0;
    if (!ReadRegister(kRegAnalogInputStatus, &status, kAll, 0) || (status & 1) == 0)
        return ZKR4_FORMAT_UNKNOWN;
    return GetZKR4VideoFormat(ZKR4FrameRate(status >> 28), ZKR4Standard((status >> 24) & 7), false, uint8_t(0),
                              false);
}

ZKR4VideoFormat CZKR4Card::GetAnalogCompositeInputVideoFormat() {
    uint32_t status = 0;
    if (!ReadRegister(kRegAnalogInputStatus, &status, kAll, 0) || (status & 0x10000) == 0)
        return ZKR4_FORMAT_UNKNOWN;
    bool b18 = (status & 0x40000) != 0, b15 = (status & 0x8000) != 0;
    if (b18 && b15)
        return ZKR4_FORMAT_625_5000;
    if (!b18 && !b15)
        return ZKR4_FORMAT_525_5994;
    return ZKR4_FORMAT_UNKNOWN;
}

ZKR4VideoFormat CZKR4Card::GetHalvo1AnalogCompositeInputVideoFormat() {
    uint32_t composite = 0, rate = 0, locked = 0, lines625 = 0;
    if (!ReadRegister(kRegAnalogInputStatus, &composite, 0x10000, 16) ||
        !ReadRegister(kRegAnalogInputStatus, &rate, 0xF0000000, 28) ||
        !ReadRegister(kRegAnalogInputStatus, &locked, 0x1, 0) || composite == 0 || rate == 0 || locked == 0)
        return ZKR4_FORMAT_UNKNOWN;
    if (!ReadRegister(kRegAnalogInputStatus, &lines625, 0x40000, 18))
        return ZKR4_FORMAT_UNKNOWN;
    return lines625 ? ZKR4_FORMAT_625_5000 : ZKR4_FORMAT_525_5994;
}

bool CZKR4Card::ReadInputStatusRegister(uint32_t& value) { return ReadRegister(kRegInputStatus, &value, kAll, 0); }

ZKR4VideoFormat CZKR4Card::GetReferenceVideoFormat() {
    uint32_t status = 0;
    if (!ReadInputStatusRegister(status))
        return ZKR4_FORMAT_UNKNOWN;
    return GetZKR4VideoFormat(ZKR4FrameRate((status >> 16) & 0xF), uint16_t((status >> 20) & 7),
                              (status & 0x800000) != 0, false, false);
}

// ---------------------------------------------------------------------------
// 3G presence

bool CZKR4Card::GetSDIInput3GPresent(bool& present, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(gChannelToSDIInput3GStatusRegNum[channel], &value, gChannelToSDIIn3GModeMask[channel],
                           gChannelToSDIIn3GModeShift[channel]);
    present = value != 0;
    return ok;
}

bool CZKR4Card::GetSDIInput3GbPresent(bool& present, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(gChannelToSDIInput3GStatusRegNum[channel], &value, gChannelToSDIIn3GbModeMask[channel],
                           gChannelToSDIIn3GbModeShift[channel]);
    present = value != 0;
    return ok;
}

bool CZKR4Card::GetSDIInput3GPresent(bool* present, ZKR4Channel channel) {
    return present && GetSDIInput3GPresent(*present, channel);
}

bool CZKR4Card::GetSDIInput3GbPresent(bool* present, ZKR4Channel channel) {
    return present && GetSDIInput3GbPresent(*present, channel);
}

#define ZKR4_3G_PRESENT(n)                                                                                 \
    bool CZKR4Card::GetSDI##n##Input3GPresent(bool* present) {                                             \
        return GetSDIInput3GPresent(present, ZKR4Channel(n - 1));                                          \
    }                                                                                                      \
    bool CZKR4Card::GetSDI##n##Input3GbPresent(bool* present) {                                            \
        return GetSDIInput3GbPresent(present, ZKR4Channel(n - 1));                                         \
    }
ZKR4_3G_PRESENT(1) ZKR4_3G_PRESENT(2) ZKR4_3G_PRESENT(3) ZKR4_3G_PRESENT(4)
#undef ZKR4_3G_PRESENT

// ---------------------------------------------------------------------------
// Driver-side selects and the analog models' selects

bool CZKR4Card::SetInputVideoSelect(ZKR4InputVideoSelect select) {
    bool ok = WriteRegister(kVRegInputVideoSelect, uint32_t(select), kAll, 0);
    CheckBitfile(ZKR4_FORMAT_UNKNOWN);
    return ok;
}

bool CZKR4Card::GetInputVideoSelect(ZKR4InputVideoSelect* select) {
    return ReadRegister(kVRegInputVideoSelect, reinterpret_cast<uint32_t*>(select), kAll, 0);
}

bool CZKR4Card::SetSecondaryVideoFormat(ZKR4VideoFormat format) {
    bool ok = WriteRegister(kVRegSecondaryVideoFormat, uint32_t(format), kAll, 0);
    CheckBitfile(ZKR4_FORMAT_UNKNOWN);
    return ok;
}

bool CZKR4Card::GetSecondaryVideoFormat(ZKR4VideoFormat* format) {
    return ReadRegister(kVRegSecondaryVideoFormat, reinterpret_cast<uint32_t*>(format), kAll, 0);
}

#define ZKR4_SELECT(Name, Type, reg, mask, shift)                                                       \
    bool CZKR4Card::Set##Name(Type value) { return WriteRegister(reg, uint32_t(value), mask, shift); } \
    bool CZKR4Card::Get##Name(Type* value) {                                                           \
        return ReadRegister(reg, reinterpret_cast<uint32_t*>(value), mask, shift);                     \
    }
ZKR4_SELECT(QvVideoADCMode, ZKR4QvVideoADCMode, kRegAnalogOutControl, 0x1F0000, 16)
ZKR4_SELECT(PQvInputSelect, ZKR4InputSource, kRegCh1Control, 0x8000, 15)
ZKR4_SELECT(WvSDIOutput1Select, ZKR4WvOutputSelect, kRegSDIOut1Control, 0x30, 4)
ZKR4_SELECT(WvSDIOutput2Select, ZKR4WvOutputSelect, kRegSDIOut2Control, 0x30, 4)
ZKR4_SELECT(WvAnalogOutputSelect, ZKR4WvOutputSelect, kRegAnalogOutControl, 0x300, 8)
#undef ZKR4_SELECT

bool CZKR4Card::SetWvDownconvertInput(bool input) { return WriteRegister(kRegCh1Control, input ? 1 : 0, 0x4000, 14); }

bool CZKR4Card::GetWvDownconvertInput(bool* input) {
    if (!input)
        return false;
    uint32_t value = *input ? 1 : 0;
    bool ok = ReadRegister(kRegCh1Control, &value, 0x4000, 14);
    *input = value != 0;
    return ok;
}
