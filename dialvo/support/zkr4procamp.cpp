/*
 * Translates between user values and register values by a straight-line mapping and passes the
 * results to the register accessors of CZKR4Card. SetControl and GetControl hold the common path
 * and take the range getters and the accessor as member pointers; a macro makes the methods of
 * each control from them. The range getters here refuse, so a control stops before it touches its
 * register until a derived class overrides both of its range getters. The setup methods apply the
 * defaults where a range is known and then write an initialised flag, which the ProcAmp query
 * methods read back.
 */
#include "zkr4procamp.h"

namespace {

// Zeroes the range, so a caller that ignores the false result still sees defined numbers.
bool NoRange(ZKR4Range& range) {
    range = ZKR4Range{0, 0, 0};
    return false;
}

// The overload for register ranges lets the macro below use the same NoRange call for both range
// types.
bool NoRange(ZKR4RegisterRange& range) {
    range = ZKR4RegisterRange{0, 0, 0};
    return false;
}

}  // namespace

CZKR4ProcAmp::CZKR4ProcAmp(uint16_t deviceIndex, bool displayError, ZKR4DeviceType deviceType)
    : CZKR4Card(deviceIndex, displayError, deviceType, nullptr) {}

CZKR4ProcAmp::~CZKR4ProcAmp() = default;

// Calls through these member pointers still dispatch virtually, so a derived class that overrides
// only the two range getters makes the control work. Nothing is written unless both ranges are
// known and the value lies within the user range.
bool CZKR4ProcAmp::SetControl(double value, RangeGetter range, RegisterRangeGetter registerRange, Writer write) {
    ZKR4Range user;
    ZKR4RegisterRange reg;
    if (!(this->*range)(user) || !(this->*registerRange)(reg))
        return false;
    int32_t registerValue = 0;
    if (!CalculateRegisterValue(value, user, reg, registerValue))
        return false;
    // The cast keeps the bit pattern, so a negative register value survives: -1 goes out as
    // 0xFFFFFFFF, and GetControl casts it back to -1.
    return (this->*write)(static_cast<uint32_t>(registerValue));
}

// Leaves value untouched when a range is unknown or the read fails. A register value outside its
// range can still change value although the result is false, see CalculateUIValue.
bool CZKR4ProcAmp::GetControl(double& value, RangeGetter range, RegisterRangeGetter registerRange, Reader read) {
    ZKR4Range user;
    ZKR4RegisterRange reg;
    if (!(this->*range)(user) || !(this->*registerRange)(reg))
        return false;
    uint32_t registerValue = 0;
    if (!(this->*read)(&registerValue))
        return false;
    return CalculateUIValue(value, user, reg, static_cast<int32_t>(registerValue));
}

// Defines two range getters, a setter and a getter per control. The range names are passed in full
// because the Cb and Cr forms put their suffix after "Range", so they cannot be pasted together
// from Name.
#define ZKR4_PROCAMP_CONTROL(Name, RangeName, RegisterRangeName, Write, Read)                                   \
    bool CZKR4ProcAmp::RangeName(ZKR4Range& range) { return NoRange(range); }                                  \
    bool CZKR4ProcAmp::RegisterRangeName(ZKR4RegisterRange& range) { return NoRange(range); }                  \
    bool CZKR4ProcAmp::Set##Name(double value) {                                                               \
        return SetControl(value, &CZKR4ProcAmp::RangeName, &CZKR4ProcAmp::RegisterRangeName, &CZKR4Card::Write); \
    }                                                                                                          \
    bool CZKR4ProcAmp::Get##Name(double& value) {                                                              \
        return GetControl(value, &CZKR4ProcAmp::RangeName, &CZKR4ProcAmp::RegisterRangeName, &CZKR4Card::Read);  \
    }
// The write accessor comes before the read accessor. Writer takes a uint32_t and Reader a pointer
// to one, so swapped arguments do not fit the pointer types.
ZKR4_PROCAMP_CONTROL(SDBrightnessAdjustment, GetSDBrightnessAdjustmentRange, GetSDBrightnessAdjustmentRegisterRange,
                     WriteSDBrightnessAdjustment, ReadSDBrightnessAdjustment)
ZKR4_PROCAMP_CONTROL(SDContrastAdjustment, GetSDContrastAdjustmentRange, GetSDContrastAdjustmentRegisterRange,
                     WriteSDContrastAdjustment, ReadSDContrastAdjustment)
ZKR4_PROCAMP_CONTROL(SDSaturationAdjustment, GetSDSaturationAdjustmentRange, GetSDSaturationAdjustmentRegisterRange,
                     WriteSDSaturationAdjustment, ReadSDSaturationAdjustment)
ZKR4_PROCAMP_CONTROL(SDHueAdjustment, GetSDHueAdjustmentRange, GetSDHueAdjustmentRegisterRange, WriteSDHueAdjustment,
                     ReadSDHueAdjustment)
ZKR4_PROCAMP_CONTROL(HDBrightnessAdjustment, GetHDBrightnessAdjustmentRange, GetHDBrightnessAdjustmentRegisterRange,
                     WriteHDBrightnessAdjustment, ReadHDBrightnessAdjustment)
ZKR4_PROCAMP_CONTROL(HDContrastAdjustment, GetHDContrastAdjustmentRange, GetHDContrastAdjustmentRegisterRange,
                     WriteHDContrastAdjustment, ReadHDContrastAdjustment)
ZKR4_PROCAMP_CONTROL(HDSaturationAdjustmentCb, GetHDSaturationAdjustmentRangeCb,
                     GetHDSaturationAdjustmentRegisterRangeCb, WriteHDSaturationAdjustmentCb,
                     ReadHDSaturationAdjustmentCb)
ZKR4_PROCAMP_CONTROL(HDSaturationAdjustmentCr, GetHDSaturationAdjustmentRangeCr,
                     GetHDSaturationAdjustmentRegisterRangeCr, WriteHDSaturationAdjustmentCr,
                     ReadHDSaturationAdjustmentCr)
#undef ZKR4_PROCAMP_CONTROL

bool CZKR4ProcAmp::GetHDHueAdjustmentRange(ZKR4Range&) { return false; }
// The HD hue range getter above refuses without filling in the range, unlike the macro's getters,
// so the range must not be used after its false.
bool CZKR4ProcAmp::SetHDHueAdjustment(double) { return false; }

// When Cr fails after Cb has worked, the new Cb value stays in place.
bool CZKR4ProcAmp::SetHDSaturationAdjustment(double value) {
    return SetHDSaturationAdjustmentCb(value) && SetHDSaturationAdjustmentCr(value);
}

// The result says whether a range is known, not whether the set worked. The setup methods use it
// to decide if the matching offsets are written too.
bool CZKR4ProcAmp::SetDefault(RangeGetter range, bool (CZKR4ProcAmp::*set)(double)) {
    ZKR4Range user;
    if (!(this->*range)(user))
        return false;
    (this->*set)(user.defaultValue);
    return true;
}

void CZKR4ProcAmp::SetupDefaultProcAmp() {
    SetupDefaultProcAmpSD();
    SetupDefaultProcAmpHD();
}

void CZKR4ProcAmp::SetupDefaultProcAmpSD() {
    SetDefault(&CZKR4ProcAmp::GetSDBrightnessAdjustmentRange, &CZKR4ProcAmp::SetSDBrightnessAdjustment);
    SetDefault(&CZKR4ProcAmp::GetSDContrastAdjustmentRange, &CZKR4ProcAmp::SetSDContrastAdjustment);
    // Both SD offsets depend on the one saturation range; without it they keep what they hold.
    if (SetDefault(&CZKR4ProcAmp::GetSDSaturationAdjustmentRange, &CZKR4ProcAmp::SetSDSaturationAdjustment)) {
        WriteSDCbOffsetAdjustment(128);
        WriteSDCrOffsetAdjustment(128);
    }
    SetDefault(&CZKR4ProcAmp::GetSDHueAdjustmentRange, &CZKR4ProcAmp::SetSDHueAdjustment);
    // Written whether or not a default was applied, so the flag records that the setup ran, not
    // that the registers hold defaults.
    WriteSDProcAmpControlsInitialized(1);
}

void CZKR4ProcAmp::SetupDefaultProcAmpHD() {
    SetDefault(&CZKR4ProcAmp::GetHDBrightnessAdjustmentRange, &CZKR4ProcAmp::SetHDBrightnessAdjustment);
    SetDefault(&CZKR4ProcAmp::GetHDContrastAdjustmentRange, &CZKR4ProcAmp::SetHDContrastAdjustment);
    // In HD, Cb and Cr have ranges of their own, so each offset follows its own range and one can
    // be written without the other.
    if (SetDefault(&CZKR4ProcAmp::GetHDSaturationAdjustmentRangeCb, &CZKR4ProcAmp::SetHDSaturationAdjustmentCb))
        WriteHDCbOffsetAdjustment(512);
    if (SetDefault(&CZKR4ProcAmp::GetHDSaturationAdjustmentRangeCr, &CZKR4ProcAmp::SetHDSaturationAdjustmentCr))
        WriteHDCrOffsetAdjustment(512);
    // Does nothing with this class's own range getter; it takes effect once a derived class
    // supplies an HD hue range.
    SetDefault(&CZKR4ProcAmp::GetHDHueAdjustmentRange, &CZKR4ProcAmp::SetHDHueAdjustment);
    WriteHDProcAmpControlsInitialized(1);
}

// A failed read counts as not initialised, and any nonzero value as initialised, though the setup
// writes 1.
bool CZKR4ProcAmp::ProcAmpSDControlsInitialized() {
    uint32_t value = 0;
    return ReadSDProcAmpControlsInitialized(&value) && value != 0;
}

bool CZKR4ProcAmp::ProcAmpHDControlsInitialized() {
    uint32_t value = 0;
    return ReadHDProcAmpControlsInitialized(&value) && value != 0;
}

bool CZKR4ProcAmp::ProcAmpAllControlsInitialized() {
    return ProcAmpSDControlsInitialized() && ProcAmpHDControlsInitialized();
}

// Both ends of the user range are allowed. On refusal registerValue is left unchanged.
bool CZKR4ProcAmp::CalculateRegisterValue(double value, const ZKR4Range& range, const ZKR4RegisterRange& registerRange,
                                          int32_t& registerValue) {
    if (value < range.minimum || value > range.maximum)
        return false;
    // A range of one point would divide by zero below. The default maps straight to the register
    // default, which therefore need not lie on the line between the two ends.
    if (range.minimum == range.maximum || value == range.defaultValue) {
        registerValue = registerRange.defaultValue;
        return true;
    }
    // User range 0 to 100, register range 0 to 255 and value 25 give 0.25 * 255 = 63.75, stored as
    // 63. Subtracting as doubles avoids integer overflow for wide register ranges.
    double scaled = (value - range.minimum) / (range.maximum - range.minimum) *
                        (double(registerRange.maximum) - double(registerRange.minimum)) +
                    registerRange.minimum;
    // The cast cuts towards zero, so -49.6 becomes -49.
    registerValue = static_cast<int32_t>(scaled);
    return true;
}

bool CZKR4ProcAmp::CalculateUIValue(double& value, const ZKR4Range& range, const ZKR4RegisterRange& registerRange,
                                    int32_t registerValue) {
    double result;
    // Tested first to mirror CalculateRegisterValue: a default that was written reads back exactly
    // as the user default.
    if (registerValue == registerRange.defaultValue) {
        result = range.defaultValue;
    } else if (registerRange.minimum == registerRange.maximum) {
        if (registerValue != registerRange.minimum)
            return false;
        result = range.defaultValue;  // a one-value register range stands for the default
    } else {
        // The inverse line. In the ranges 0 to 100 and 0 to 255, register 63 gives about 24.7, so
        // a value of 25 that was written does not come back exactly.
        result = (double(registerValue) - registerRange.minimum) /
                     (double(registerRange.maximum) - double(registerRange.minimum)) * (range.maximum - range.minimum) +
                 range.minimum;
    }
    // Stored before the range check: register 300 in 0 to 255 delivers about 117.6 together with
    // false.
    value = result;
    return result >= range.minimum && result <= range.maximum;
}
