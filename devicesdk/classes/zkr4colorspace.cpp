// Colour-space converters: matrix choice, custom coefficients, black range,
// alpha from key, and the older automatic choice from the device settings.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4fields.h"
#include "zkr4registers.h"

namespace {

// Each register holds two of the ten coefficients. They are addressed as first + k, so the five
// must have consecutive numbers.
const uint32_t kConverterRegisters = 5;

// Fields of the coefficient 1-2 and 3-4 registers.
const uint32_t kKeySyncFailMask = 0x10000000, kKeySyncFailShift = 28;
const uint32_t kMakeAlphaMask = 0x20000000, kMakeAlphaShift = 29;
const uint32_t kMatrixSelectMask = 0x40000000, kMatrixSelectShift = 30;
const uint32_t kUseCustomMask = 0x80000000, kUseCustomShift = 31;
// The same bit as kUseCustomMask but in another register: this one is used with
// gChannelToCSCoeff34RegNum, the custom flag with gChannelToCSCoeff12RegNum.
const uint32_t kBlackRangeMask = 0x80000000, kBlackRangeShift = 31;

// Coefficient fields: 10-bit form, then 12-bit form.
const uint32_t kLow10Mask = 0x7FF, kLow10Shift = 0;
const uint32_t kHigh10Mask = 0x7FF0000, kHigh10Shift = 16;
const uint32_t kLow12Mask = 0x1FFF, kLow12Shift = 0;
// Starts two bits below the 10-bit field, so a 13-bit code written whole has its eleven high bits
// in bits 16-26, where the 10-bit form sits, and its two low bits in bits 14-15. That is why the
// high field needs no rearranging while the low one does.
const uint32_t kHigh12Mask = 0x7FFC000, kHigh12Shift = 14;

// n must be 0 to 9, as it is not checked. The result points into c, which lets the same lookup
// serve writing and reading; register k takes fields 2k and 2k + 1.
uint32_t* CoefficientAt(ColorSpaceConverterCustomCoefficients& c, uint32_t n) {
    uint32_t* fields[10] = {&c.Coefficient1, &c.Coefficient2, &c.Coefficient3, &c.Coefficient4,
                            &c.Coefficient5, &c.Coefficient6, &c.Coefficient7, &c.Coefficient8,
                            &c.Coefficient9, &c.Coefficient10};
    return fields[n];
}

// 12-bit form of a low field: the eleven high bits of the code in bits
// 0-10, the two low bits in bits 11-12.
uint32_t LowField12(uint32_t code) { return (code >> 2) | ((code & 3) << 11); }
// Inverse of LowField12 for codes of up to 13 bits. Code 0x1235 is stored as 0x48D with its low
// bits 01 moved to bit 11, which makes 0xC8D; here 0x48D shifted back gives 0x1234, and the 1 from
// bit 11 restores 0x1235.
uint32_t CodeOfLowField12(uint32_t field) { return ((field & 0x7FF) << 2) | ((field >> 11) & 3); }

// Ten field writes, low then high field of each of the five registers; the
// result is the last one's.
bool WriteCoefficients(CZKR4Card& card, ColorSpaceConverterCustomCoefficients& c, ZKR4Channel channel,
                       bool twelveBit) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t first = gChannelToCSCoeff12RegNum[channel];
    bool ok = false;
    for (uint32_t k = 0; k < kConverterRegisters; k++) {
        uint32_t low = *CoefficientAt(c, 2 * k), high = *CoefficientAt(c, 2 * k + 1);
        // In both forms the masks end at bit 26, so coefficient writes do not address the flags
        // that share the first register in bits 28-31.
        if (twelveBit) {
            card.WriteRegister(first + k, LowField12(low), kLow12Mask, kLow12Shift);
            ok = card.WriteRegister(first + k, high, kHigh12Mask, kHigh12Shift);
        } else {
            card.WriteRegister(first + k, low, kLow10Mask, kLow10Shift);
            ok = card.WriteRegister(first + k, high, kHigh10Mask, kHigh10Shift);
        }
    }
    return ok;
}

bool ReadCoefficients(CZKR4Card& card, ColorSpaceConverterCustomCoefficients* c, ZKR4Channel channel,
                      bool twelveBit) {
    if (!c || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t first = gChannelToCSCoeff12RegNum[channel];
    bool ok = false;
    for (uint32_t k = 0; k < kConverterRegisters; k++) {
        uint32_t* low = CoefficientAt(*c, 2 * k);
        uint32_t* high = CoefficientAt(*c, 2 * k + 1);
        if (twelveBit) {
            // The low field passes through a local because its two parts have to be put back in
            // order; the high field can be read straight into the caller's structure.
            uint32_t field = 0;
            card.ReadRegister(first + k, &field, kLow12Mask, kLow12Shift);
            *low = CodeOfLowField12(field);
            ok = card.ReadRegister(first + k, high, kHigh12Mask, kHigh12Shift);
        } else {
            card.ReadRegister(first + k, low, kLow10Mask, kLow10Shift);
            ok = card.ReadRegister(first + k, high, kHigh10Mask, kHigh10Shift);
        }
    }
    return ok;
}

}  // namespace

bool CZKR4Card::SetColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType type, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToCSCoeff12RegNum[channel], uint32_t(type), kMatrixSelectMask, kMatrixSelectShift);
}

bool CZKR4Card::GetColorSpaceMatrixSelect(ZKR4ColorSpaceMatrixType* type, ZKR4Channel channel) {
    if (!type || !ZKR4ChannelInRange(channel))
        return false;
    return ZKR4GetField(*this, gChannelToCSCoeff12RegNum[channel], type, kMatrixSelectMask, kMatrixSelectShift);
}

// Changes the flag alone; the coefficients themselves are loaded by the
// SetColorSpaceCustomCoefficients methods.
bool CZKR4Card::SetColorSpaceUseCustomCoefficient(uint32_t useCustom, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToCSCoeff12RegNum[channel], useCustom, kUseCustomMask, kUseCustomShift);
}

bool CZKR4Card::GetColorSpaceUseCustomCoefficient(uint32_t* useCustom, ZKR4Channel channel) {
    if (!useCustom || !ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToCSCoeff12RegNum[channel], useCustom, kUseCustomMask, kUseCustomShift);
}

bool CZKR4Card::SetColorSpaceMakeAlphaFromKey(uint32_t makeAlpha, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToCSCoeff12RegNum[channel], makeAlpha, kMakeAlphaMask, kMakeAlphaShift);
}

bool CZKR4Card::GetColorSpaceMakeAlphaFromKey(uint32_t* makeAlpha, ZKR4Channel channel) {
    if (!makeAlpha || !ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToCSCoeff12RegNum[channel], makeAlpha, kMakeAlphaMask, kMakeAlphaShift);
}

bool CZKR4Card::GetColorSpaceVideoKeySyncFail(bool* syncFail, ZKR4Channel channel) {
    if (!syncFail || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t value = 0;
    // The mask is one bit wide, so the field can be 0 or 1. The output is assigned whatever the
    // read returned, so callers should look at the result before trusting it.
    bool ok = ReadRegister(gChannelToCSCoeff12RegNum[channel], &value, kKeySyncFailMask, kKeySyncFailShift);
    *syncFail = value == 1;
    return ok;
}

bool CZKR4Card::SetColorSpaceRGBBlackRange(ZKR4RGBBlackRange range, ZKR4Channel channel) {
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToCSCoeff34RegNum[channel], uint32_t(range), kBlackRangeMask, kBlackRangeShift);
}

bool CZKR4Card::GetColorSpaceRGBBlackRange(ZKR4RGBBlackRange* range, ZKR4Channel channel) {
    if (!range || !ZKR4ChannelInRange(channel))
        return false;
    return ZKR4GetField(*this, gChannelToCSCoeff34RegNum[channel], range, kBlackRangeMask, kBlackRangeShift);
}

// Fills the coefficient fields without touching the use-custom flag, which is a separate call.
bool CZKR4Card::SetColorSpaceCustomCoefficients(ColorSpaceConverterCustomCoefficients coefficients,
                                                ZKR4Channel channel) {
    return WriteCoefficients(*this, coefficients, channel, false);
}

bool CZKR4Card::GetColorSpaceCustomCoefficients(ColorSpaceConverterCustomCoefficients* coefficients,
                                                ZKR4Channel channel) {
    return ReadCoefficients(*this, coefficients, channel, false);
}

bool CZKR4Card::SetColorSpaceCustomCoefficients12Bit(ColorSpaceConverterCustomCoefficients coefficients,
                                                     ZKR4Channel channel) {
    return WriteCoefficients(*this, coefficients, channel, true);
}

// Read a set back in the form it was written in: a 12-bit code 0x1235 read through the 10-bit
// getter comes back as 0x48D, its eleven high bits.
bool CZKR4Card::GetColorSpaceCustomCoefficients12Bit(ColorSpaceConverterCustomCoefficients* coefficients,
                                                     ZKR4Channel channel) {
    return ReadCoefficients(*this, coefficients, channel, true);
}

// Having nothing to do counts as success: with update false, or on a device without programmable
// converters, this returns true and writes no register.
bool CZKR4Card::UpdateJqColorSpaceMatrixSelect(ZKR4VideoFormat format, bool update) {
    if (!update || !ZKR4DeviceCanDoProgrammableCSC(_deviceID))
        return true;
    uint32_t converters = ZKR4DeviceGetNumCSCs(_deviceID);
    // Preset in case the read does not fill it in; 1 leads to the Rec. 601 matrix below.
    uint32_t mode = 1;
    ReadRegister(kVRegColorSpaceMode, &mode, 0xFFFFFFFF, 0);
    if (format == ZKR4_FORMAT_UNKNOWN)
        GetVideoFormat(&format, ZKR4_CHANNEL1);

    // Stays in force for mode 1 and for values above 2. Mode 0 decides by format, so a format that
    // is not SD gets Rec. 709, and mode 2 gives Rec. 709 for every format.
    ZKR4ColorSpaceMatrixType matrix = ZKR4_Rec601Matrix;
    if (mode == 0)
        matrix = ZKR4IsSDVideoFormatNumber(format) ? ZKR4_Rec601Matrix : ZKR4_Rec709Matrix;
    else if (mode == 2)
        matrix = ZKR4_Rec709Matrix;

    // Both loops index this array up to count, so ZKR4AutoSelectCount must not return more than 5.
    ZKR4Channel targets[5] = {ZKR4_CHANNEL1, ZKR4_CHANNEL2, ZKR4_CHANNEL3, ZKR4_CHANNEL4, ZKR4_CHANNEL5};
    uint32_t count = ZKR4AutoSelectCount(converters);

    bool ok = false;
    for (uint32_t i = 0; i < count; i++)
        ok = SetColorSpaceMatrixSelect(matrix, targets[i]);
    uint32_t range = 0;
    ReadRegister(kVRegRGB10Range, &range, 0xFFFFFFFF, 0);
    for (uint32_t i = 0; i < count; i++)
        ok = SetColorSpaceRGBBlackRange(ZKR4RGBBlackRange(range), targets[i]);
    // The second loop reuses ok, so this is the result of the last black range write, or false
    // when count is 0.
    return ok;
}
