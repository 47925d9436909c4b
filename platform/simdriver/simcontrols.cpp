// Output and control registers whose bits are not all plain storage: the
// level-B-to-A settings kept inside the 3G input status registers, the SDI
// inputs' TRS error and lock word, and the frame synchroniser's two I2C
// buses (never busy, no error; a loopback device answers each read with
// the byte last written to the bus's data register).
#include "simdevice.h"

namespace vyxsim {

namespace {

enum : uint32_t {
    kRegI2CControl = 90,
    kRegI2C1Data = 92,
    kRegI2C2Data = 94,
    kRegSDIInput3GStatus = 232,
    kRegSDIInput3GStatus2 = 287,
    kRegSDI5678Input3GStatus = 457,
    kRegTRSErrorStatus = 491,
};

const uint32_t kI2CStatusBits = 0xCC;  // busy and error of both buses
const uint32_t kI2C1ReadStrobe = 0x2, kI2C2ReadStrobe = 0x20;
const uint32_t kI2CReadBackByte = 0xFF00;

}  // namespace

uint32_t StatusSettingBits(uint32_t reg) {
    switch (reg) {
    case kRegSDIInput3GStatus:
    case kRegSDIInput3GStatus2: return 0x404;
    case kRegSDI5678Input3GStatus: return 0x4040404;
    default: return 0;
    }
}

uint32_t ControlReadOnlyBits(uint32_t reg) {
    switch (reg) {
    case kRegI2CControl: return kI2CStatusBits;
    case kRegI2C1Data:
    case kRegI2C2Data: return kI2CReadBackByte;
    case kRegTRSErrorStatus: return 0xFFFFFFFF;
    default: return 0;
    }
}

bool ControlStatusValue(Device& d, uint32_t reg, uint32_t* value) {
    const DeviceShared& s = *d.Shared();
    switch (reg) {
    case kRegTRSErrorStatus: {
        // An input with a signal is locked and free of TRS errors.
        uint32_t word = 0;
        for (uint32_t i = 0; i < kMaxInputs; i++)
            if (FormatByNumber(s.inputFormats[i]))
                word |= 1u << (16 + i);
        *value = word;
        return true;
    }
    case kRegI2CControl: *value = s.regs[reg] & ~kI2CStatusBits; return true;
    default: return false;
    }
}

void AfterControlWrite(Device& d, uint32_t reg, uint32_t oldValue, uint32_t newValue) {
    if (reg != kRegI2CControl)
        return;
    DeviceShared& s = *d.Shared();
    const uint32_t strobes[2] = {kI2C1ReadStrobe, kI2C2ReadStrobe};
    const uint32_t dataRegs[2] = {kRegI2C1Data, kRegI2C2Data};
    for (int bus = 0; bus < 2; bus++)
        if ((newValue & strobes[bus]) && !(oldValue & strobes[bus])) {
            uint32_t& data = s.regs[dataRegs[bus]];
            data = (data & ~kI2CReadBackByte) | (data & 0xFF) << 8;
        }
}

}  // namespace vyxsim
