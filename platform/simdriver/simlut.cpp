// LUT banks behind the host window. The window (registers 512-2047) shows the
// red, green and blue tables of the bank selected for host access; when the
// selection changes, the window's tables go back to their bank and the newly
// selected bank's tables come into the window, so every bank keeps its own.
#include <cstring>

#include "simdevice.h"
#include "zkr4enums.h"

namespace vyxsim {

namespace {

enum : uint32_t {
    kRegGlobalControl = 0,
    kRegCh1ColorCorrectionControl = 68,
    kRegLUTV2Control = 376,
};

// Fenwy88 and Fenwy44 keep one enable, host-access and output bit per LUT in
// register 376; the other models spread the selection over registers 0 and 68.
bool HasV2Layout(uint32_t deviceID) { return deviceID == DEVICE_ID_FENWY88 || deviceID == DEVICE_ID_FENWY44; }

uint32_t Bit(uint32_t word, uint32_t bit) { return (word >> bit) & 1; }

uint32_t SelectedBank(const DeviceShared& s) {
    if (HasV2Layout(s.deviceID))
        return 2 * s.lutV2Lut + Bit(s.regs[kRegLUTV2Control], 8 + s.lutV2Lut);
    uint32_t control = s.regs[kRegCh1ColorCorrectionControl];
    if (Bit(control, 28))  // LUT 5
        return 8 + Bit(control, 20);
    if (Bit(control, 29))  // LUTs 3-4
        return 4 + (control >> 30);
    return s.regs[kRegGlobalControl] >> 30;  // LUTs 1-2
}

}  // namespace

void LutSelectionWritten(Device& d, uint32_t reg, uint32_t mask) {
    DeviceShared& s = *d.Shared();
    if (reg != kRegGlobalControl && reg != kRegCh1ColorCorrectionControl && reg != kRegLUTV2Control)
        return;
    if (reg == kRegLUTV2Control && HasV2Layout(s.deviceID)) {
        // The LUT whose enable or host-access bank the host wrote is the one
        // the window addresses.
        uint32_t lutBits = (mask | (mask >> 8)) & 0xFF;
        if (lutBits && (lutBits & (lutBits - 1)) == 0)
            s.lutV2Lut = static_cast<uint32_t>(__builtin_ctz(lutBits));
    }
    uint32_t bank = SelectedBank(s);
    if (bank >= kNumLutBanks || bank == s.lutWindowBank)
        return;
    uint32_t* window = s.regs + kLutWindowFirst;
    if (s.lutWindowBank < kNumLutBanks)
        std::memcpy(s.lutBanks[s.lutWindowBank], window, sizeof s.lutBanks[0]);
    std::memcpy(window, s.lutBanks[bank], sizeof s.lutBanks[0]);
    s.lutWindowBank = bank;
}

void ResetLutBanks(DeviceShared& s) {
    std::memset(s.lutBanks, 0, sizeof s.lutBanks);
    s.lutWindowBank = 0;
    s.lutV2Lut = 0;
}

}  // namespace vyxsim
