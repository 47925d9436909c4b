// LUT banks: colour-correction mode and saturation, output and host-access
// banks in both register layouts, gamma and range tables, and downloading a
// table into one bank of one LUT.
#include <cmath>
#include <cstdio>

#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4fields.h"
#include "zkr4registers.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegGlobalControl = 0;
const uint32_t kRegCh1ColorCorrectionControl = 68;
const uint32_t kRegCh2ColorCorrectionControl = 69;
const uint32_t kRegLUTV2Control = 376;

// Register 0 and 68 fields of the version-1 layout.
const uint32_t kHostBankMask = 0xC0000000, kHostBankShift = 30;       // reg 0: LUTs 1-2; reg 68: LUTs 3-4
const uint32_t kLUT5HostBankMask = 0x100000, kLUT5HostBankShift = 20;  // reg 68
const uint32_t kLUT5HostMask = 0x10000000, kLUT5HostShift = 28;        // reg 68
const uint32_t kControlSelectMask = 0x20000000, kControlSelectShift = 29;
const uint32_t kModeMask = 0x60000, kModeShift = 17;
const uint32_t kSaturationMask = 0x3FF, kSaturationShift = 0;

const uint32_t kVersion1Banks = 10;
const uint32_t kVersion2Banks = 16;
const uint32_t kVersion2LUTs = 8;

uint32_t ColorCorrectionControlRegister(ZKR4Channel channel) {
    return channel == ZKR4_CHANNEL1 ? kRegCh1ColorCorrectionControl : kRegCh2ColorCorrectionControl;
}

bool IsVersion2(ZKR4DeviceID id) { return ZKR4DeviceGetLUTVersion(id) == 2; }

bool IsV2LUT(ZKR4Channel channel) { return int32_t(channel) >= 0 && uint32_t(channel) < kVersion2LUTs; }

// Version-1 output-bank field of a channel's LUT; false for channels 6-8.
bool Version1OutputBankField(ZKR4Channel channel, uint32_t* reg, uint32_t* mask, uint32_t* shift) {
    switch (channel) {
    case ZKR4_CHANNEL1: *reg = 68, *mask = 0x10000, *shift = 16; return true;
    case ZKR4_CHANNEL2: *reg = 69, *mask = 0x10000, *shift = 16; return true;
    case ZKR4_CHANNEL3: *reg = 69, *mask = 0x40000000, *shift = 30; return true;
    case ZKR4_CHANNEL4: *reg = 69, *mask = 0x80000000, *shift = 31; return true;
    case ZKR4_CHANNEL5: *reg = 68, *mask = 0x200000, *shift = 21; return true;
    default: return false;
    }
}

// The transfer curves of gamma types 4 and 6: direction 0 is a 1.8 power
// followed by the Rec. 709 transfer, any other direction its inverse.
double TransferCurve(double x, int direction) {
    if (direction == 0) {
        double l = std::pow(x, 1.8);
        return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
    }
    double l = x < 0.081 ? x / 4.5 : std::pow((x + 0.099) / 1.099, 1.0 / 0.45);
    return std::pow(l, 1.0 / 1.8);
}

}  // namespace

bool CZKR4Card::SetColorCorrectionMode(ZKR4Channel channel, ZKR4ColorCorrectionMode mode) {
    return WriteRegister(ColorCorrectionControlRegister(channel), uint32_t(mode), kModeMask, kModeShift);
}

bool CZKR4Card::GetColorCorrectionMode(ZKR4Channel channel, ZKR4ColorCorrectionMode* mode) {
    if (!mode)
        return false;
    return ZKR4GetField(*this, ColorCorrectionControlRegister(channel), mode, kModeMask, kModeShift);
}

bool CZKR4Card::SetColorCorrectionSaturation(ZKR4Channel channel, uint32_t saturation) {
    return WriteRegister(ColorCorrectionControlRegister(channel), saturation, kSaturationMask, kSaturationShift);
}

bool CZKR4Card::GetColorCorrectionSaturation(ZKR4Channel channel, uint32_t* saturation) {
    if (!saturation)
        return false;
    return ReadRegister(ColorCorrectionControlRegister(channel), saturation, kSaturationMask, kSaturationShift);
}

bool CZKR4Card::SetLUTControlSelect(ZKR4LUTControlSelect select) {
    return WriteRegister(kRegCh1ColorCorrectionControl, uint32_t(select), kControlSelectMask, kControlSelectShift);
}

bool CZKR4Card::GetLUTControlSelect(ZKR4LUTControlSelect* select) {
    if (!select)
        return false;
    return ZKR4GetField(*this, kRegCh1ColorCorrectionControl, select, kControlSelectMask, kControlSelectShift);
}

bool CZKR4Card::SetColorCorrectionOutputBank(ZKR4Channel channel, uint32_t bank) {
    if (IsVersion2(_deviceID))
        return SetLUTV2OutputBank(channel, bank);
    uint32_t reg = 0, mask = 0, shift = 0;
    if (!Version1OutputBankField(channel, &reg, &mask, &shift))
        return false;
    return WriteRegister(reg, bank, mask, shift);
}

bool CZKR4Card::GetColorCorrectionOutputBank(ZKR4Channel channel, uint32_t* bank) {
    if (IsVersion2(_deviceID))
        return GetLUTV2OutputBank(channel, bank);
    uint32_t reg = 0, mask = 0, shift = 0;
    if (!bank || !Version1OutputBankField(channel, &reg, &mask, &shift))
        return false;
    return ReadRegister(reg, bank, mask, shift);
}

bool CZKR4Card::SetLUTV2OutputBank(ZKR4Channel channel, uint32_t bank) {
    if (!IsV2LUT(channel))
        return false;
    uint32_t shift = 16 + uint32_t(channel);
    return WriteRegister(kRegLUTV2Control, bank, 1u << shift, shift);
}

bool CZKR4Card::GetLUTV2OutputBank(ZKR4Channel channel, uint32_t* bank) {
    if (!bank || !IsV2LUT(channel))
        return false;
    uint32_t shift = 16 + uint32_t(channel);
    return ReadRegister(kRegLUTV2Control, bank, 1u << shift, shift);
}

bool CZKR4Card::SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank bank) {
    if (IsVersion2(_deviceID))
        return SetLUTV2HostAccessBank(bank);
    uint32_t b = uint32_t(bank);
    if (b >= kVersion1Banks)
        return false;
    if (b >= 8) {
        WriteRegister(kRegCh1ColorCorrectionControl, 0, kControlSelectMask, kControlSelectShift);
        WriteRegister(kRegGlobalControl, 0, kHostBankMask, kHostBankShift);
        WriteRegister(kRegCh1ColorCorrectionControl, 1, kLUT5HostMask, kLUT5HostShift);
        return WriteRegister(kRegCh1ColorCorrectionControl, b - 8, kLUT5HostBankMask, kLUT5HostBankShift);
    }
    if (ZKR4DeviceGetNumLUTs(GetDeviceID()) == 5)
        WriteRegister(kRegCh1ColorCorrectionControl, 0, kLUT5HostMask, kLUT5HostShift);
    if (b < 4) {
        WriteRegister(kRegCh1ColorCorrectionControl, 0, kControlSelectMask, kControlSelectShift);
        return WriteRegister(kRegGlobalControl, b, kHostBankMask, kHostBankShift);
    }
    WriteRegister(kRegCh1ColorCorrectionControl, 1, kControlSelectMask, kControlSelectShift);
    return WriteRegister(kRegCh1ColorCorrectionControl, b - 4, kHostBankMask, kHostBankShift);
}

bool CZKR4Card::GetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank* bank, ZKR4Channel channel) {
    if (IsVersion2(_deviceID))
        return GetLUTV2HostAccessBank(bank, channel);
    if (!bank)
        return false;
    uint32_t reg = 0, mask = 0, shift = 0, base = 0;
    switch (channel) {
    case ZKR4_CHANNEL1:
    case ZKR4_CHANNEL2: reg = kRegGlobalControl, mask = kHostBankMask, shift = kHostBankShift; break;
    case ZKR4_CHANNEL3:
    case ZKR4_CHANNEL4:
        reg = kRegCh1ColorCorrectionControl, mask = kHostBankMask, shift = kHostBankShift, base = 4;
        break;
    case ZKR4_CHANNEL5:
        reg = kRegCh1ColorCorrectionControl, mask = kLUT5HostBankMask, shift = kLUT5HostBankShift, base = 8;
        break;
    default: return false;
    }
    uint32_t value = 0;
    bool ok = ReadRegister(reg, &value, mask, shift);
    *bank = ZKR4ColorCorrectionHostAccessBank(base + value);
    return ok;
}

bool CZKR4Card::SetLUTV2HostAccessBank(ZKR4ColorCorrectionHostAccessBank bank) {
    uint32_t b = uint32_t(bank);
    if (b >= kVersion2Banks)
        return false;
    uint32_t shift = 8 + b / 2;
    return WriteRegister(kRegLUTV2Control, b % 2, 1u << shift, shift);
}

bool CZKR4Card::GetLUTV2HostAccessBank(ZKR4ColorCorrectionHostAccessBank* bank, ZKR4Channel channel) {
    if (!bank || !IsV2LUT(channel))
        return false;
    uint32_t shift = 8 + uint32_t(channel);
    uint32_t value = 0;
    bool ok = ReadRegister(kRegLUTV2Control, &value, 1u << shift, shift);
    *bank = ZKR4ColorCorrectionHostAccessBank(2 * uint32_t(channel) + value);
    return ok;
}

bool CZKR4Card::SetLUTEnable(bool enable, ZKR4Channel channel) {
    if (!IsVersion2(_deviceID) || !IsV2LUT(channel))
        return false;
    uint32_t shift = uint32_t(channel);
    return WriteRegister(kRegLUTV2Control, enable ? 1 : 0, 1u << shift, shift);
}

bool CZKR4Card::GenerateGammaTable(ZKR4LutType type, int direction, double* table) {
    if (!table)
        return false;
    const double p = direction == 0 ? 1.8 / 2.2 : 2.2 / 1.8;
    for (uint32_t i = 0; i < kZKR4LUTEntries; i++) {
        double x = i / 1023.0;
        double v = i;
        bool legalRange = i > 64 && i < 940;  // types 5 and 6 leave the rest as it is
        double y = (double(i) - 64.0) / 875.0;
        switch (int32_t(type)) {
        case 3: v = 1023.0 * std::pow(x, p); break;
        case 4: v = 1023.0 * TransferCurve(x, direction); break;
        case 5:
            if (legalRange)
                v = 875.0 * std::pow(y, p) + 64.0;
            break;
        case 6:
            if (legalRange)
                v = 875.0 * TransferCurve(y, direction) + 64.0;
            break;
        case 7:
            if (direction == 1)
                v = 876.0 / 1023.0 * i + 64.0;
            else if (i < 64)
                v = 0.0;
            else if (i < 940)
                v = 1023.0 / 876.0 * i - 1023.0 / 876.0 * 64.0;
            else
                v = 1023.0;
            break;
        default: break;  // 0, 1, 2 and unknown types: identity
        }
        table[i] = v;
    }
    return true;
}

void CZKR4Card::LoadLUTTable(const double* table) {
    uint32_t* red = nullptr;
    uint32_t* green = nullptr;
    uint32_t* blue = nullptr;
    if (!table || !GetRegisterBaseAddress(kZKR4LUTRedRegister, &red) ||
        !GetRegisterBaseAddress(kZKR4LUTGreenRegister, &green) ||
        !GetRegisterBaseAddress(kZKR4LUTBlueRegister, &blue) || !red || !green || !blue)
        return;
    for (uint32_t i = 0; i < kZKR4LUTWordsPerColour; i++) {
        uint32_t word = ZKR4LUTPack(ZKR4LUTCode(table[2 * i]), ZKR4LUTCode(table[2 * i + 1]));
        red[i] = word;
        green[i] = word;
        blue[i] = word;
    }
}

bool CZKR4Card::DownloadLUTToHW(const double* table, ZKR4Channel channel, int bank) {
    uint32_t luts = ZKR4DeviceGetNumLUTs(_deviceID);
    if (luts == 0)
        return true;
    // Only the device's own LUTs, and banks 0 and 1 of them (another bank
    // number would be the next LUT's).
    if (!table || !IsV2LUT(channel) || uint32_t(channel) >= luts || bank < 0 || bank > 1)
        return false;
    SetLUTEnable(true, channel);
    // Unless the bank is selected, the window shows some other bank: nothing
    // is written then.
    bool selected = SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(2 * int32_t(channel) + bank));
    if (selected)
        LoadLUTTable(table);
    SetLUTEnable(false, channel);
    return selected;
}

bool CZKR4Card::UpdateJqLUTSelect(ZKR4VideoFormat format, bool update) {
    if (!update)
        return true;
    std::printf("UpdateJqLUTSelect deprecated!!!\n");
    if (!ZKR4DeviceCanDoColorCorrection(_deviceID))
        return true;
    uint32_t luts = ZKR4DeviceGetNumLUTs(_deviceID);
    uint32_t gamma = 0, range = 0;
    ReadRegister(kVRegGammaMode, &gamma, kAll, 0);
    ReadRegister(kVRegRGB10Range, &range, kAll, 0);
    if (format == ZKR4_FORMAT_UNKNOWN)
        GetVideoFormat(&format, ZKR4_CHANNEL1);

    const uint32_t power = range != 0 ? 5 : 3;     // gamma power, SMPTE or full range
    const uint32_t transfer = range != 0 ? 6 : 4;  // transfer curve, SMPTE or full range
    uint32_t type = 2;
    switch (gamma) {
    case 0: type = 1; break;
    case 1: type = ZKR4IsSDVideoFormatNumber(format) ? power : transfer; break;
    case 2: type = 2; break;
    case 3: type = power; break;
    case 4: type = transfer; break;
    default: type = 2; break;
    }
    uint32_t converterType = 0;
    ReadRegister(kVRegRGBRangeConverterLUTType, &converterType, kAll, 0);
    if (type != 1 && converterType != 0)
        type = converterType;
    uint32_t loaded = 0;
    ReadRegister(kVRegLUTType, &loaded, kAll, 0);
    if (type == 1 || type == loaded)
        return true;

    ZKR4Channel targets[5] = {ZKR4_CHANNEL1, ZKR4_CHANNEL2, ZKR4_CHANNEL3, ZKR4_CHANNEL4, ZKR4_CHANNEL5};
    uint32_t count = ZKR4AutoSelectCount(luts);
    double table[kZKR4LUTEntries];
    for (int direction = 0; direction <= 1; direction++) {
        GenerateGammaTable(ZKR4LutType(type), direction, table);
        for (uint32_t i = 0; i < count; i++)
            DownloadLUTToHW(table, targets[i], direction);
    }
    WriteRegister(kVRegLUTType, type, kAll, 0);
    return true;
}
