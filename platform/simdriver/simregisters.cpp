// The register file: one table of what reading and writing each register
// does. Fields are located by the mask's lowest set bit; masks need not be
// contiguous (bits outside the mask are never touched).
#include "simclock.h"
#include "simdevice.h"
#include "simtesthooks.h"
#include "vyxiokit.h"

namespace vyxsim {

namespace {

enum : uint32_t {
    kRegGlobalControl = 0,
    kRegStatus = 21,
    kRegInputStatus = 22,
    kRegDMAControl = 48,
    kRegBoardID = 50,
    kRegSerialLow = 54,
    kRegSerialHigh = 55,
    kRegFlashControl = 58,
    kRegFlashWriteData = 60,
    kRegEdidI2C = 91,
    kRegInputStatus2 = 288,
    kRegInput56Status = 458,
    kRegInput78Status = 459,
    kVRegDeviceOnline = 10168,
    kVRegProgressivePicture = 10260,
};

const uint32_t kDeviceVersion = 0x2;    // status bits 0-3: board revision
const uint32_t kPCIeInterface = 0x80;   // DMA control bit 7

uint32_t LowestSetBit(uint32_t mask) { return mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0; }

// An input's half of an input status word.
uint32_t InputStatusHalf(uint32_t formatNumber, bool high) {
    const SimFormat* f = FormatByNumber(formatNumber);
    if (!f)
        return 0;
    uint32_t code = 0;
    switch (f->standard) {
    case 0: code = f->geometry == 10 || f->geometry == 17 ? 8 : 4; break;
    case 1: code = 3; break;
    case 2: code = 1; break;
    case 3: code = 2; break;
    case 4: code = f->geometry == 10 || f->geometry == 17 ? 8 : 4; break;
    case 5: code = 9; break;
    }
    bool progressive = f->standard == 1 || f->standard == 4 || f->standard == 5;
    uint32_t word = (f->rate & 7) | ((code & 7) << 4) | (progressive ? 0x80u : 0u);
    if (high)
        word <<= 8;
    word |= ((f->rate >> 3) & 1) << (high ? 29 : 28);
    word |= ((code >> 3) & 1) << (high ? 31 : 30);
    return word;
}

uint32_t InputPairStatus(const DeviceShared& s, uint32_t first) {
    return InputStatusHalf(s.inputFormats[first], false) | InputStatusHalf(s.inputFormats[first + 1], true);
}


// Four bytes of the serial-number text, least significant byte first: the
// device's serial, '_' written as '-', zero-padded to eight characters.
uint32_t SerialWord(const std::string& serial, size_t first) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; i++) {
        size_t at = first + i;
        uint8_t c = at < serial.size() ? static_cast<uint8_t>(serial[at] == '_' ? '-' : serial[at]) : 0;
        word |= static_cast<uint32_t>(c) << (8 * i);
    }
    return word;
}


// What a read of the register gives before the mask is applied.
uint32_t ReadValue(Device& d, uint32_t reg) {
    DeviceShared& s = *d.Shared();
    uint32_t signal = 0;
    if (SignalStatusValue(d, reg, &signal)) {
        if (reg == kRegInputStatus)
            return (InputPairStatus(s, 0) & 0xF000FFFFu) | signal;
        uint32_t settings = StatusSettingBits(reg);
        return (signal & ~settings) | (s.regs[reg] & settings);
    }
    if (ControlStatusValue(d, reg, &signal))
        return signal;
    if (UartRegisterValue(d, reg, &signal))
        return signal;
    switch (reg) {
    case kRegStatus: return (s.regs[reg] & ~0xFu) | kDeviceVersion;
    case kRegDMAControl:
        return (s.regs[reg] & ~0xFF80u) | (d.Model().firmwareRevision & 0xFF) << 8 |
               (s.deviceID != 0x10196500 ? kPCIeInterface : 0u);
    case kRegSerialLow: return SerialWord(d.Serial(), 0);
    case kRegSerialHigh: return SerialWord(d.Serial(), 4);
    case kRegInputStatus2: return InputPairStatus(s, 2);
    case kRegInput56Status: return InputPairStatus(s, 4);
    case kRegInput78Status: return InputPairStatus(s, 6);
    case kRegBoardID: return s.deviceID;
    case kRegFlashControl: return FlashStatusRead(d);
    case kVRegDeviceOnline: return 1;  // a device that answers is plugged in
    default: break;
    }
    if (reg >= kFirstVirtualRegister)
        return s.vregs[reg - kFirstVirtualRegister];
    return s.regs[reg];
}

bool ReadOnly(uint32_t reg) {
    switch (reg) {
    case kRegInputStatus2:
    case kRegInput56Status:
    case kRegInput78Status:
    case kRegBoardID:
    case kRegSerialLow:
    case kRegSerialHigh:
    case kVRegDeviceOnline:
        return true;
    default:
        return IsSignalStatusRegister(reg);
    }
}

// Side effects of a register that was just written.
void AfterWrite(Device& d, uint32_t reg, uint32_t oldValue, uint32_t newValue) {
    DeviceShared& s = *d.Shared();
    switch (reg) {
    case kRegGlobalControl:
        if ((oldValue ^ newValue) & 0x4003FFu)  // rate, geometry or standard changed
            SetVideoTiming(s, DeviceNow(s));
        break;
    case kVRegProgressivePicture:
        if (oldValue != newValue)
            SetVideoTiming(s, DeviceNow(s));
        break;
    case kRegFlashControl:
    case kRegFlashWriteData:
        FlashRegisterWritten(d, reg, newValue);
        break;
    case kRegEdidI2C:
        EdidRegisterWritten(d, newValue);
        break;
    default:
        UartRegisterWritten(d, reg, newValue);
        break;
    }
}

uint32_t* Storage(DeviceShared& s, uint32_t reg) {
    if (reg < kNumRegisters)
        return &s.regs[reg];
    if (reg >= kFirstVirtualRegister && reg - kFirstVirtualRegister < kNumVirtualRegisters)
        return &s.vregs[reg - kFirstVirtualRegister];
    return nullptr;
}

}  // namespace

Result ReadRegisterLocked(Device& d, uint32_t reg, uint32_t mask, uint32_t* value) {
    if (!Storage(*d.Shared(), reg))
        return kIOReturnBadArgument;
    if (InjectRegisterFailure(false, reg, 0, mask))
        return kIOReturnError;
    *value = (ReadValue(d, reg) & mask) >> LowestSetBit(mask);
    RecordRegisterRead(reg, *value, mask);
    return kIOReturnSuccess;
}

Result WriteRegisterLocked(Device& d, uint32_t reg, uint32_t value, uint32_t mask) {
    DeviceShared& s = *d.Shared();
    uint32_t* storage = Storage(s, reg);
    if (!storage)
        return kIOReturnBadArgument;
    if (InjectRegisterFailure(true, reg, value, mask))
        return kIOReturnError;
    // Flash commands and the EDID EEPROM read and write the flash file's mapping.
    if ((reg == kRegFlashControl || reg == kRegEdidI2C) && !d.FlashFileWhole())
        return kIOReturnError;
    s.changeSequence++;
    // The field sits where the caller's mask says; only its writable bits change.
    uint32_t shift = LowestSetBit(mask);
    if (ReadOnly(reg)) {
        // Writes to status registers are ignored, as by the hardware, except
        // for settings some of them hold.
        mask &= StatusSettingBits(reg);
        if (!mask)
            return kIOReturnSuccess;
    }
    mask &= ~ControlReadOnlyBits(reg);
    uint32_t oldValue = *storage;
    uint32_t shifted = mask ? static_cast<uint32_t>(static_cast<uint64_t>(value) << shift) : 0;
    *storage = (oldValue & ~mask) | (shifted & mask);
    AfterWrite(d, reg, oldValue, *storage);
    LutSelectionWritten(d, reg, mask);
    AfterControlWrite(d, reg, oldValue, *storage);
    return kIOReturnSuccess;
}

void ResetRegisters(Device& d) {
    DeviceShared& s = *d.Shared();
    for (uint32_t& r : s.regs)
        r = 0;
    for (uint32_t& r : s.vregs)
        r = 0;
    s.vregs[kVRegFlashProgramState - kFirstVirtualRegister] = kFlashProgramDone;  // no run under way
    ResetLutBanks(s);
    ResetUarts(s);
    s.regs[kRegGlobalControl] = 4;  // 1080i 29.97
    FlashPowerOn(s);
    SetVideoTiming(s, DeviceNow(s));
}

}  // namespace vyxsim
