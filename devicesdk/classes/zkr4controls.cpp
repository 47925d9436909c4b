// Card features of one or a few register fields each: the Wiv analog DAC,
// LTC, SDI transmit direction, the SDI outputs' 2K, 3G and level-A/B modes,
// the bypass relays and their watchdog, the 4K down-converter and HDMI V2
// rasteriser modes, SDI error and lock status, and the RS-422 ports.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4fields.h"
#include "zkr4registers.h"

using namespace zkr4out;

namespace {

const uint32_t kAll = 0xFFFFFFFF;

// The words the watchdog firmware takes as a kick, one per kick register.
const uint32_t kWatchdogKick1 = 0xA5A5A5A5;
const uint32_t kWatchdogKick2 = 0x5A5A5A5A;

// Watchdog control register bits.
const uint32_t kManualControl12Bit = 0, kManualControl34Bit = 1;
const uint32_t kWatchdogEnable12Bit = 4, kWatchdogEnable34Bit = 5;
const uint32_t kRelayPosition12Bit = 8, kRelayPosition34Bit = 9;
const uint32_t kWatchdogStatusBit = 12;

// Wiv DAC (mode, standard) of each ZKR4VideoDACMode 0-14.
struct WivDAC {
    uint32_t mode, standard;
};
const WivDAC kWivDAC[] = {
    {12, 2}, {8, 2}, {9, 2}, {10, 2}, {1, 2}, {2, 2}, {12, 3}, {8, 3}, {0, 3},
    {12, 0}, {12, 0}, {12, 1}, {8, 0}, {8, 0}, {8, 1},
};
const uint32_t kNumWivDACModes = sizeof kWivDAC / sizeof kWivDAC[0];

const uint32_t kParityOffBit = 0x2000, kParityEvenBit = 0x1000;
const uint32_t kBaudRates[] = {38400, 19200, 9600};  // indexed by code

uint32_t Bit(uint32_t n) { return 1u << n; }

bool ReadWatchdogBit(CZKR4Card& card, uint32_t bit, uint32_t* value) {
    return AccessWatchdogControlBit(card, value, Bit(bit), bit, true);
}

bool ReadRelayState(CZKR4Card& card, uint32_t bit, ZKR4RelayState* state) {
    if (!state)
        return false;
    uint32_t value = 0;
    if (!ReadWatchdogBit(card, bit, &value))
        return false;
    *state = ZKR4RelayState(value ? 1 : 0);
    return true;
}

bool WriteWatchdogBit(CZKR4Card& card, uint32_t bit, uint32_t value) {
    return AccessWatchdogControlBit(card, &value, Bit(bit), bit, false);
}

}  // namespace

bool AccessWatchdogControlBit(CZKR4Card& card, uint32_t* value, uint32_t mask, uint32_t shift, bool read) {
    if (!value)
        return false;
    if (read)
        return card.ReadRegister(kSDIWatchdogControlStatus, value, mask, shift);
    if (!card.KickSDIWatchdog())
        return false;
    return card.WriteRegister(kSDIWatchdogControlStatus, *value, mask, shift);
}

// ---------------------------------------------------------------------------
// Wiv analog DAC

bool CZKR4Card::SetWIVVideoDACStandard(ZKR4Standard standard) {
    return WriteRegister(kAnalogOutControl, uint32_t(standard), 0xE000, 13);
}

bool CZKR4Card::GetWIVVideoDACStandard(ZKR4Standard* standard) {
    return ZKR4GetField(*this, kAnalogOutControl, standard, 0xE000, 13);
}

bool CZKR4Card::SetWIVVideoDACMode(ZKR4WIVVideoDACMode mode) {
    return WriteRegister(kAnalogOutControl, uint32_t(mode), 0x1E00000, 21);
}

bool CZKR4Card::GetWIVVideoDACMode(ZKR4WIVVideoDACMode* mode) {
    return ZKR4GetField(*this, kAnalogOutControl, mode, 0x1E00000, 21);
}

bool CZKR4Card::SetWIVVideoDACMode(ZKR4VideoDACMode mode) {
    if (uint32_t(mode) >= kNumWivDACModes)
        return false;
    const WivDAC& dac = kWivDAC[mode];
    return SetWIVVideoDACMode(ZKR4WIVVideoDACMode(dac.mode)) && SetWIVVideoDACStandard(ZKR4Standard(dac.standard));
}

bool CZKR4Card::GetWIVVideoDACMode(ZKR4VideoDACMode* mode) {
    if (!mode)
        return false;
    ZKR4WIVVideoDACMode wiv = ZKR4WIVVideoDACMode(0);
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    if (!GetWIVVideoDACMode(&wiv) || !GetWIVVideoDACStandard(&standard) ||
        uint32_t(standard) > uint32_t(ZKR4_STANDARD_625))
        return false;
    // The first mode of a pair: modes 10 and 13 read back as 9 and 12.
    for (uint32_t m = 0; m < kNumWivDACModes; m++)
        if (kWivDAC[m].mode == uint32_t(wiv) && kWivDAC[m].standard == uint32_t(standard)) {
            *mode = ZKR4VideoDACMode(m);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// LTC

bool CZKR4Card::SetLTCInputEnable(bool enable) { return SetLTCOnReference(enable); }

bool CZKR4Card::GetLTCInputEnable(bool* enable) {
    return ZKR4ReadFlag(*this, kHalvo1ReferenceSelect, enable, 0x10, 4);
}

bool CZKR4Card::GetLTCInputPresent(bool* present) { return ZKR4ReadFlag(*this, kStatus, present, 0x20000, 17); }

bool CZKR4Card::GetLTCOnReference(bool* ltcOnReference) {
    bool notOnReference = false;
    if (!ltcOnReference || !ZKR4ReadFlag(*this, kHalvo1ReferenceSelect, &notOnReference, 0x20, 5))
        return false;
    *ltcOnReference = !notOnReference;
    return true;
}

bool CZKR4Card::SetLTCEmbeddedOutEnable(bool enable) {
    return WriteRegister(kHalvo1ReferenceSelect, enable ? 1 : 0, 0x100, 8);
}

bool CZKR4Card::GetLTCEmbeddedOutEnable(bool* enable) {
    return ZKR4ReadFlag(*this, kHalvo1ReferenceSelect, enable, 0x100, 8);
}

// ---------------------------------------------------------------------------
// SDI outputs' modes, level conversion and transmit direction

#define ZKR4_SDIOUT_FLAG(Name, bit)                                                                    \
    bool CZKR4Card::Set##Name(ZKR4Channel channel, bool enable) {                                      \
        if (!ZKR4ChannelInRange(channel))                                                              \
            return false;                                                                              \
        return WriteRegister(gChannelToSDIOutControlRegNum[channel], enable ? 1 : 0, Bit(bit), bit);   \
    }                                                                                                  \
    bool CZKR4Card::Get##Name(ZKR4Channel channel, bool* enable) {                                     \
        if (!ZKR4ChannelInRange(channel))                                                              \
            return false;                                                                              \
        return ZKR4ReadFlagOrFalse(*this, gChannelToSDIOutControlRegNum[channel], enable, Bit(bit), bit); \
    }
ZKR4_SDIOUT_FLAG(SDIOut2Kx1080Enable, 3)
ZKR4_SDIOUT_FLAG(SDIOut3GEnable, 24)
ZKR4_SDIOUT_FLAG(SDIOut3GbEnable, 25)
#undef ZKR4_SDIOUT_FLAG

bool CZKR4Card::SetSDIOutLevelAtoLevelBConversion(ZKR4Channel channel, bool enable) {
    if (!ZKR4DeviceCanDo3GLevelConversion(_deviceID) || !ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToSDIOutControlRegNum[channel], enable ? 1 : 0, Bit(23), 23);
}

bool CZKR4Card::GetSDIOutLevelAtoLevelBConversion(ZKR4Channel channel, bool* enable) {
    if (!ZKR4DeviceCanDo3GLevelConversion(_deviceID) || !ZKR4ChannelInRange(channel))
        return false;
    return ZKR4ReadFlagOrFalse(*this, gChannelToSDIOutControlRegNum[channel], enable, Bit(23), 23);
}

bool CZKR4Card::SetSDIInLevelBtoLevelAConversion(ZKR4Channel channel, bool enable) {
    if (!ZKR4DeviceCanDo3GLevelConversion(_deviceID) || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t bit = gChannelToSDIInLevelBtoAConversionBit[channel];
    return WriteRegister(gChannelToSDIInput3GStatusRegNum[channel], enable ? 1 : 0, Bit(bit), bit);
}

bool CZKR4Card::GetSDIInLevelBtoLevelAConversion(ZKR4Channel channel, bool* enable) {
    if (!ZKR4DeviceCanDo3GLevelConversion(_deviceID) || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t bit = gChannelToSDIInLevelBtoAConversionBit[channel];
    return ZKR4ReadFlag(*this, gChannelToSDIInput3GStatusRegNum[channel], enable, Bit(bit), bit);
}

bool CZKR4Card::SetSDITransmitEnable(ZKR4Channel channel, bool enable) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t bit = gChannelToSDITransmitEnableBit[channel];
    return WriteRegister(kSDIDirectionControl, enable ? 1 : 0, Bit(bit), bit);
}

bool CZKR4Card::GetSDITransmitEnable(ZKR4Channel channel, bool* enable) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t bit = gChannelToSDITransmitEnableBit[channel];
    return ZKR4ReadFlagOrFalse(*this, kSDIDirectionControl, enable, Bit(bit), bit);
}

// ---------------------------------------------------------------------------
// 4K down-converter and HDMI V2 rasteriser

#define ZKR4_MODE_FLAG(Setter, Getter, reg, bit)                                                        \
    bool CZKR4Card::Setter(bool enable) { return WriteRegister(reg, enable ? 1 : 0, Bit(bit), bit); }  \
    bool CZKR4Card::Getter(bool* enable) { return ZKR4ReadFlagOrFalse(*this, reg, enable, Bit(bit), bit); }
ZKR4_MODE_FLAG(Enable4KDCRGBMode, GetEnable4KDCRGBMode, kDC1, 0)
ZKR4_MODE_FLAG(Enable4KDCYCC444Mode, GetEnable4KDCYCC444Mode, kDC1, 1)
ZKR4_MODE_FLAG(Enable4KDCPSFInMode, GetEnable4KDCPSFInMode, kDC1, 2)
ZKR4_MODE_FLAG(Enable4KPSFOutMode, GetEnable4KPSFOutMode, kDC1, 3)
ZKR4_MODE_FLAG(SetHDMIV2LevelBMode, GetHDMIV2LevelBMode, kRasterizerControl, 4)
ZKR4_MODE_FLAG(SetHDMIV2DecimateMode, GetHDMIV2DecimateMode, kRasterizerControl, 8)
#undef ZKR4_MODE_FLAG

bool CZKR4Card::SetHDMIV2Mode(ZKR4HDMIV2Mode mode) {
    return WriteRegister(kRasterizerControl, uint32_t(mode), 0x3, 0);
}

bool CZKR4Card::GetHDMIV2Mode(ZKR4HDMIV2Mode* mode) { return ZKR4GetField(*this, kRasterizerControl, mode, 0x3, 0); }

int32_t CZKR4Card::GetButtonState(int32_t) { return 2; }

// ---------------------------------------------------------------------------
// Bypass relays and their watchdog

bool CZKR4Card::KickSDIWatchdog() {
    return WriteRegister(kSDIWatchdogKick2, kWatchdogKick2, kAll, 0) &&
           WriteRegister(kSDIWatchdogKick1, kWatchdogKick1, kAll, 0);
}

bool CZKR4Card::GetSDIWatchdogStatus(ZKR4RelayState* state) {
    return ReadRelayState(*this, kWatchdogStatusBit, state);
}

bool CZKR4Card::GetSDIRelayPosition12(ZKR4RelayState* state) {
    return ReadRelayState(*this, kRelayPosition12Bit, state);
}

bool CZKR4Card::GetSDIRelayPosition34(ZKR4RelayState* state) {
    return ReadRelayState(*this, kRelayPosition34Bit, state);
}

bool CZKR4Card::SetSDIRelayManualControl12(ZKR4RelayState state) {
    return WriteWatchdogBit(*this, kManualControl12Bit, state == ZKR4RelayState(1) ? 1 : 0);
}

bool CZKR4Card::GetSDIRelayManualControl12(ZKR4RelayState* state) {
    return ReadRelayState(*this, kManualControl12Bit, state);
}

bool CZKR4Card::SetSDIRelayManualControl34(ZKR4RelayState state) {
    return WriteWatchdogBit(*this, kManualControl34Bit, state == ZKR4RelayState(1) ? 1 : 0);
}

bool CZKR4Card::GetSDIRelayManualControl34(ZKR4RelayState* state) {
    return ReadRelayState(*this, kManualControl34Bit, state);
}

bool CZKR4Card::SetSDIWatchdogEnable12(bool enable) {
    return WriteWatchdogBit(*this, kWatchdogEnable12Bit, enable ? 1 : 0);
}

bool CZKR4Card::GetSDIWatchdogEnable12(bool* enable) {
    uint32_t value = 0;
    if (!enable || !ReadWatchdogBit(*this, kWatchdogEnable12Bit, &value))
        return false;
    *enable = value != 0;
    return true;
}

bool CZKR4Card::SetSDIWatchdogEnable34(bool enable) {
    return WriteWatchdogBit(*this, kWatchdogEnable34Bit, enable ? 1 : 0);
}

bool CZKR4Card::GetSDIWatchdogEnable34(bool* enable) {
    uint32_t value = 0;
    if (!enable || !ReadWatchdogBit(*this, kWatchdogEnable34Bit, &value))
        return false;
    *enable = value != 0;
    return true;
}

bool CZKR4Card::SetSDIWatchdogTimeout(uint32_t timeout) {
    if (!KickSDIWatchdog())
        return false;
    return WriteRegister(kSDIWatchdogTimeout, timeout, kAll, 0);
}

bool CZKR4Card::GetSDIWatchdogTimeout(uint32_t* timeout) {
    return ZKR4GetField(*this, kSDIWatchdogTimeout, timeout, kAll, 0);
}

bool CZKR4Card::GetSDIWatchdogState(ZKR4SDIWatchdogState* state) {
    if (!state)
        return false;
    ZKR4SDIWatchdogState read = {};
    // Every field is read, even after a failure; the record is kept whole or not at all.
    bool ok = GetSDIRelayManualControl12(&read.manualControl12);
    ok = GetSDIRelayManualControl34(&read.manualControl34) && ok;
    ok = GetSDIRelayPosition12(&read.relayPosition12) && ok;
    ok = GetSDIRelayPosition34(&read.relayPosition34) && ok;
    ok = GetSDIWatchdogStatus(&read.watchdogStatus) && ok;
    ok = GetSDIWatchdogEnable12(&read.watchdogEnable12) && ok;
    ok = GetSDIWatchdogEnable34(&read.watchdogEnable34) && ok;
    ok = GetSDIWatchdogTimeout(&read.watchdogTimeout) && ok;
    if (ok)
        *state = read;
    return ok;
}

bool CZKR4Card::SetSDIWatchdogState(const ZKR4SDIWatchdogState& state) {
    bool ok = SetSDIRelayManualControl12(state.manualControl12);
    ok = SetSDIRelayManualControl34(state.manualControl34) && ok;
    ok = SetSDIWatchdogTimeout(state.watchdogTimeout) && ok;
    ok = SetSDIWatchdogEnable12(state.watchdogEnable12) && ok;
    ok = SetSDIWatchdogEnable34(state.watchdogEnable34) && ok;
    return ok;
}

// ---------------------------------------------------------------------------
// SDI input error and lock

bool CZKR4Card::GetSDITRSError(ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t bit = uint32_t(channel), value = 0;
    return ReadRegister(kTRSErrorStatus, &value, Bit(bit), bit) && value != 0;
}

bool CZKR4Card::GetSDILock(ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t bit = 16 + uint32_t(channel), value = 0;
    return ReadRegister(kTRSErrorStatus, &value, Bit(bit), bit) && value != 0;
}

// ---------------------------------------------------------------------------
// RS-422 ports

bool CZKR4Card::SetRS422Parity(ZKR4Channel port, ZKR4_RS422_PARITY parity) {
    if (uint32_t(port) >= 2 || !ZKR4DeviceCanDoRS422N(_deviceID, port))
        return false;
    uint32_t reg = gChannelToRS422ControlRegNum[port];
    if (parity == ZKR4_RS422_PARITY(0))
        return WriteRegister(reg, 1, kParityOffBit, 13);
    if (parity != ZKR4_RS422_PARITY(1) && parity != ZKR4_RS422_PARITY(2))
        return false;
    uint32_t control = 0;
    if (!ReadRegister(reg, &control, kAll, 0))
        return false;
    control &= ~(kParityOffBit | kParityEvenBit);
    if (parity == ZKR4_RS422_PARITY(2))
        control |= kParityEvenBit;
    return WriteRegister(reg, control, kAll, 0);
}

bool CZKR4Card::GetRS422Parity(ZKR4Channel port, ZKR4_RS422_PARITY* parity) {
    if (!parity || uint32_t(port) >= 2 || !ZKR4DeviceCanDoRS422N(_deviceID, port))
        return false;
    uint32_t control = 0;
    if (!ReadRegister(gChannelToRS422ControlRegNum[port], &control, kAll, 0))
        return false;
    *parity = ZKR4_RS422_PARITY((control & kParityOffBit) ? 0 : (control & kParityEvenBit) ? 2 : 1);
    return true;
}

bool CZKR4Card::SetRS422BaudRate(ZKR4Channel port, ZKR4_RS422_BAUD_RATE rate) {
    if (uint32_t(port) >= 2 || !ZKR4DeviceCanDoRS422N(_deviceID, port))
        return false;
    for (uint32_t code = 0; code < sizeof kBaudRates / sizeof kBaudRates[0]; code++)
        if (uint32_t(rate) == kBaudRates[code])
            return WriteRegister(gChannelToRS422ControlRegNum[port], code, 0x70000, 16);
    return false;
}

bool CZKR4Card::GetRS422BaudRate(ZKR4Channel port, ZKR4_RS422_BAUD_RATE* rate) {
    if (!rate || uint32_t(port) >= 2 || !ZKR4DeviceCanDoRS422N(_deviceID, port))
        return false;
    uint32_t code = 0;
    if (!ReadRegister(gChannelToRS422ControlRegNum[port], &code, 0x70000, 16) ||
        code >= sizeof kBaudRates / sizeof kBaudRates[0])
        return false;
    *rate = ZKR4_RS422_BAUD_RATE(kBaudRates[code]);
    return true;
}
