// The processing amplifier of a device as user values (brightness, contrast,
// saturation, hue) for standard and high definition, kept by the driver in
// virtual registers. Each control has a user range and a register range;
// this version knows no range for any device, so adjustments fail and the
// defaults only record that the controls were initialised.
#pragma once

#include <cstdint>

#include "zkr4card.h"

struct ZKR4Range {
    double minimum;
    double maximum;
    double defaultValue;
};

struct ZKR4RegisterRange {
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;
};

class CZKR4ProcAmp : public CZKR4Card {
public:
    CZKR4ProcAmp(uint16_t deviceIndex = 0, bool displayError = false, ZKR4DeviceType deviceType = DEVICETYPE_ZKR4);
    ~CZKR4ProcAmp() override;

#define ZKR4_PROCAMP_CONTROL(Name)                              \
    virtual bool Get##Name##Range(ZKR4Range& range);            \
    virtual bool Get##Name##RegisterRange(ZKR4RegisterRange& range); \
    virtual bool Set##Name(double value);                       \
    virtual bool Get##Name(double& value);
    ZKR4_PROCAMP_CONTROL(SDBrightnessAdjustment)
    ZKR4_PROCAMP_CONTROL(SDContrastAdjustment)
    ZKR4_PROCAMP_CONTROL(SDSaturationAdjustment)
    ZKR4_PROCAMP_CONTROL(SDHueAdjustment)
    ZKR4_PROCAMP_CONTROL(HDBrightnessAdjustment)
    ZKR4_PROCAMP_CONTROL(HDContrastAdjustment)
#undef ZKR4_PROCAMP_CONTROL
    virtual bool GetHDSaturationAdjustmentRangeCb(ZKR4Range& range);
    virtual bool GetHDSaturationAdjustmentRegisterRangeCb(ZKR4RegisterRange& range);
    virtual bool SetHDSaturationAdjustmentCb(double value);
    virtual bool GetHDSaturationAdjustmentCb(double& value);
    virtual bool GetHDSaturationAdjustmentRangeCr(ZKR4Range& range);
    virtual bool GetHDSaturationAdjustmentRegisterRangeCr(ZKR4RegisterRange& range);
    virtual bool SetHDSaturationAdjustmentCr(double value);
    virtual bool GetHDSaturationAdjustmentCr(double& value);
    virtual bool GetHDHueAdjustmentRange(ZKR4Range& range);
    virtual bool SetHDHueAdjustment(double value);

    // Cb, then (only when that worked) Cr.
    virtual bool SetHDSaturationAdjustment(double value);

    virtual void SetupDefaultProcAmp();
    virtual void SetupDefaultProcAmpSD();
    virtual void SetupDefaultProcAmpHD();
    virtual bool ProcAmpSDControlsInitialized();
    virtual bool ProcAmpHDControlsInitialized();
    virtual bool ProcAmpAllControlsInitialized();

    static bool CalculateRegisterValue(double value, const ZKR4Range& range, const ZKR4RegisterRange& registerRange,
                                       int32_t& registerValue);
    static bool CalculateUIValue(double& value, const ZKR4Range& range, const ZKR4RegisterRange& registerRange,
                                 int32_t registerValue);

private:
    typedef bool (CZKR4ProcAmp::*RangeGetter)(ZKR4Range&);
    typedef bool (CZKR4ProcAmp::*RegisterRangeGetter)(ZKR4RegisterRange&);
    typedef bool (CZKR4Card::*Writer)(uint32_t);
    typedef bool (CZKR4Card::*Reader)(uint32_t*);
    bool SetControl(double value, RangeGetter range, RegisterRangeGetter registerRange, Writer write);
    bool GetControl(double& value, RangeGetter range, RegisterRangeGetter registerRange, Reader read);
    bool SetDefault(RangeGetter range, bool (CZKR4ProcAmp::*set)(double));
};
