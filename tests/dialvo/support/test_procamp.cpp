// The processing amplifier: the two conversions between user and register
// values, and what the controls do on a device with no known range.
#include <gtest/gtest.h>

#include "simregs.h"
#include "zkr4procamp.h"

namespace {

// The two ranges share their ends but not their middle: 0.0 scales to 511.5, while the register
// default is 512. Conversions of the default therefore show whether it is matched exactly or
// merely scaled.
const ZKR4Range kUser{-1.0, 1.0, 0.0};
const ZKR4RegisterRange kRegister{0, 1023, 512};

TEST(ProcAmpConversion, UserValueToRegister) {
    // Scaling is linear and cuts the fraction: 0.5 gives 1.5 / 2 * 1023 = 767.25, stored as 767,
    // and -0.5 gives 255.75, stored as 255. The default 0.0 gives the register default 512, where
    // scaling alone would end at 511.
    const struct {
        double value;
        bool ok;
        int32_t expected;
    } cases[] = {{0.0, true, 512}, {1.0, true, 1023}, {-1.0, true, 0}, {0.5, true, 767},
                 {-0.5, true, 255}, {1.5, false, 99}, {-1.01, false, 99}};
    for (const auto& c : cases) {
        // The preset 99 shows that a refused value leaves the output untouched.
        int32_t out = 99;
        EXPECT_EQ(CZKR4ProcAmp::CalculateRegisterValue(c.value, kUser, kRegister, out), c.ok) << c.value;
        EXPECT_EQ(out, c.expected) << c.value;
    }
    int32_t out = 0;
    // With no span to divide by, the result is the register default, even when the user default
    // lies outside the range as in the second call.
    EXPECT_TRUE(CZKR4ProcAmp::CalculateRegisterValue(0.3, ZKR4Range{0.3, 0.3, 0.3}, kRegister, out));
    EXPECT_EQ(out, 512);
    EXPECT_TRUE(CZKR4ProcAmp::CalculateRegisterValue(0.3, ZKR4Range{0.3, 0.3, 0.0}, kRegister, out));
    EXPECT_EQ(out, 512);  // equal minimum and maximum: always the default
}

TEST(ProcAmpConversion, RegisterToUserValue) {
    double v = 99;
    // Register 512 comes back as exactly 0.0; scaling alone would give about 0.001.
    EXPECT_TRUE(CZKR4ProcAmp::CalculateUIValue(v, kUser, kRegister, 512));
    EXPECT_DOUBLE_EQ(v, 0.0);
    EXPECT_TRUE(CZKR4ProcAmp::CalculateUIValue(v, kUser, kRegister, 1023));
    EXPECT_DOUBLE_EQ(v, 1.0);
    EXPECT_TRUE(CZKR4ProcAmp::CalculateUIValue(v, kUser, kRegister, 0));
    EXPECT_DOUBLE_EQ(v, -1.0);
    // Outside the user range: stored, and reported as a failure.
    EXPECT_FALSE(CZKR4ProcAmp::CalculateUIValue(v, kUser, kRegister, 2046));
    // 2046 / 1023 * 2 - 1 = 3. Callers must check the result, because the output changes even on
    // this failure.
    EXPECT_NEAR(v, 3.0, 1e-9);
    // A one-value register range refuses any other register value.
    v = 7;
    // Unlike the case above, nothing is stored here, so 7 remains.
    EXPECT_FALSE(CZKR4ProcAmp::CalculateUIValue(v, kUser, ZKR4RegisterRange{5, 5, 4}, 6));
    EXPECT_EQ(v, 7);
}

class ProcAmp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(simtest::OpenModel(amp, DEVICE_ID_TULQ4K)); }
    CZKR4ProcAmp amp;
};

TEST_F(ProcAmp, WithoutRangesAdjustmentsFailAndDefaultsOnlyMarkInitialised) {
    // Non-zero presets show that a failed range query clears the structure. A failed adjustment
    // query, further down, leaves its output alone.
    ZKR4Range range{1, 2, 3};
    EXPECT_FALSE(amp.GetSDBrightnessAdjustmentRange(range));
    EXPECT_EQ(range.minimum, 0);
    EXPECT_EQ(range.maximum, 0);
    EXPECT_EQ(range.defaultValue, 0);
    // The raw register write needs no range. Its 77 is the mark that shows later that
    // SetupDefaultProcAmp() did not touch the control.
    ASSERT_TRUE(amp.WriteSDBrightnessAdjustment(77));
    EXPECT_FALSE(amp.SetSDBrightnessAdjustment(0.0));
    EXPECT_FALSE(amp.SetHDSaturationAdjustment(0.0));
    EXPECT_FALSE(amp.SetHDHueAdjustment(0.0));
    double value = 5;
    EXPECT_FALSE(amp.GetHDContrastAdjustment(value));
    EXPECT_EQ(value, 5);

    EXPECT_FALSE(amp.ProcAmpSDControlsInitialized());
    EXPECT_FALSE(amp.ProcAmpAllControlsInitialized());
    // Recording starts after the 77 is written, so the list holds only what the default setup
    // writes: the SD and HD initialised flags.
    simtest::StartRecord();
    amp.SetupDefaultProcAmp();
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{10200, 10220}));
    EXPECT_EQ(simtest::RegisterValue(amp, 10200), 1u);
    EXPECT_EQ(simtest::RegisterValue(amp, 10220), 1u);
    EXPECT_EQ(simtest::RegisterValue(amp, 10201), 77u);
    EXPECT_TRUE(amp.ProcAmpAllControlsInitialized());
    // Clearing the SD flag alone is enough to make the combined query false, while the HD flag
    // stays set.
    ASSERT_TRUE(amp.WriteSDProcAmpControlsInitialized(0));
    EXPECT_FALSE(amp.ProcAmpAllControlsInitialized());
    EXPECT_TRUE(amp.ProcAmpHDControlsInitialized());
}

// A device that knows ranges for its SD controls and for HD saturation Cb only.
class RangedProcAmp : public CZKR4ProcAmp {
public:
    // A conversion needs both the user range and the register range, so the overrides come in
    // pairs. Each assigns its constant and then returns true through the comma operator.
    bool GetSDBrightnessAdjustmentRange(ZKR4Range& r) override { return (r = kUser, true); }
    bool GetSDBrightnessAdjustmentRegisterRange(ZKR4RegisterRange& r) override { return (r = kRegister, true); }
    bool GetSDSaturationAdjustmentRange(ZKR4Range& r) override { return (r = kUser, true); }
    bool GetSDSaturationAdjustmentRegisterRange(ZKR4RegisterRange& r) override { return (r = kRegister, true); }
    bool GetHDSaturationAdjustmentRangeCb(ZKR4Range& r) override { return (r = kUser, true); }
    bool GetHDSaturationAdjustmentRegisterRangeCb(ZKR4RegisterRange& r) override { return (r = kRegister, true); }
};

TEST(ProcAmpRanged, SettersWriteTheConvertedValue) {
    RangedProcAmp amp;
    ASSERT_TRUE(simtest::OpenModel(amp, DEVICE_ID_TULQ4K));
    EXPECT_TRUE(amp.SetSDBrightnessAdjustment(0.5));
    EXPECT_EQ(simtest::RegisterValue(amp, 10201), 767u);
    double value = 0;
    EXPECT_TRUE(amp.GetSDBrightnessAdjustment(value));
    // 767 / 1023 * 2 - 1 = 0.49951: the fraction cut on writing is not recovered, so the value
    // read back is slightly below 0.5.
    EXPECT_NEAR(value, 0.4995, 0.001);
    EXPECT_FALSE(amp.SetSDBrightnessAdjustment(2.0));
    EXPECT_EQ(simtest::RegisterValue(amp, 10201), 767u);

    // Cb works, Cr has no range: the pair fails after Cb.
    simtest::StartRecord();
    EXPECT_FALSE(amp.SetHDSaturationAdjustment(1.0));
    // The Cb write is not rolled back when Cr fails, so a false result can still mean a changed
    // register.
    EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{10223});

    simtest::StartRecord();
    amp.SetupDefaultProcAmpSD();
    // The initialised flag is written last, after the control defaults; the HD setup below keeps
    // the same order.
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{10201, 10203, 10205, 10206, 10200}));
    EXPECT_EQ(simtest::RegisterValue(amp, 10205), 128u);
    EXPECT_EQ(simtest::RegisterValue(amp, 10203), 512u);
    simtest::StartRecord();
    amp.SetupDefaultProcAmpHD();
    EXPECT_EQ(simtest::WrittenRegisters(), (std::vector<uint32_t>{10223, 10226, 10220}));
    EXPECT_EQ(simtest::RegisterValue(amp, 10226), 512u);
}

}  // namespace
