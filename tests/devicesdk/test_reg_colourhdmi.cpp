// Procamp, HDMI and stereo-compressor fields on the simulated driver: each
// setter writes its field alone and its getter reads it back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "simregs.h"
#include "zkr4registers.h"

namespace {

// Every test here starts from the same freshly opened model with an HDMI input signal. The signal
// matters only to the input status test; the field tests overwrite the registers they use.
class RegColourHdmi : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a card
    // that did not open.
    void SetUp() override {
        simtest::ModelDevice device;
        device.deviceID = DEVICE_ID_PELM3G;
        device.hdmi = ZKR4_FORMAT_1080i_5994;
        ASSERT_TRUE(simtest::OpenModel(card, device));
    }
    // Failures are cleared here as well as in the loop, because an ASSERT can leave a test between
    // setting a failure and clearing it.
    void TearDown() override {
        vyxsim::ClearRegisterFailures();
        card.Close();
    }
    // Reads the register directly, so a setter is checked without relying on the getter that goes
    // with it.
    uint32_t Reg(uint32_t reg) { return simtest::RegisterValue(card, reg); }
    CZKR4Card card;
};

// One field: its operations as seen from plain numbers.
struct Field {
    // Named after the setter and used as the trace text, which tells the many fields apart when
    // one of them fails.
    std::string name;
    std::function<bool(CZKR4Card&, uint32_t)> set;
    std::function<bool(CZKR4Card&, uint32_t*)> get;
    // The mask alone gives both position and width: its lowest set bit is the shift, and the mask
    // shifted down is the largest value.
    uint32_t reg, mask;
};

// Hides the differing argument types of the setters and getters behind plain 32-bit numbers, so
// that one loop can test them all. The parameter types also pick the right overload, by value for
// the setter and by pointer for the getter.
template <typename T>
Field MakeField(const std::string& name, bool (CZKR4Card::*set)(T), bool (CZKR4Card::*get)(T*), uint32_t reg,
                uint32_t mask) {
    return Field{name, [set](CZKR4Card& c, uint32_t v) { return (c.*set)(T(v)); },
                 [get](CZKR4Card& c, uint32_t* v) {
                     // The local starts at 0 and is copied out even when the getter fails. A
                     // failing getter that leaves its argument alone therefore shows up as 0, not
                     // as the caller's old value.
                     T t = T(0);
                     bool ok = (c.*get)(&t);
                     *v = uint32_t(t);
                     return ok;
                 },
                 reg, mask};
}

// The type must be spelled out, since the address of an overloaded method cannot settle it. Both
// names are used as written, and the setter's name also becomes the text of the trace.
#define FIELD(Set, Get, Type, reg, mask) MakeField<Type>(#Set, &CZKR4Card::Set, &CZKR4Card::Get, reg, mask)

// Some entries overlap on purpose, such as masks 0x7 and 0xF in register 125, or the flip mode and
// its four single bits in register 192. This works because the test resets the register before
// each value.
std::vector<Field> Fields() {
    const uint32_t all = 0xFFFFFFFF;
    return {
        FIELD(WriteSDProcAmpControlsInitialized, ReadSDProcAmpControlsInitialized, uint32_t, 10200, all),
        FIELD(WriteSDBrightnessAdjustment, ReadSDBrightnessAdjustment, uint32_t, 10201, all),
        FIELD(WriteSDContrastAdjustment, ReadSDContrastAdjustment, uint32_t, 10202, all),
        FIELD(WriteSDSaturationAdjustment, ReadSDSaturationAdjustment, uint32_t, 10203, all),
        FIELD(WriteSDHueAdjustment, ReadSDHueAdjustment, uint32_t, 10204, all),
        FIELD(WriteSDCbOffsetAdjustment, ReadSDCbOffsetAdjustment, uint32_t, 10205, all),
        FIELD(WriteSDCrOffsetAdjustment, ReadSDCrOffsetAdjustment, uint32_t, 10206, all),
        FIELD(WriteHDProcAmpControlsInitialized, ReadHDProcAmpControlsInitialized, uint32_t, 10220, all),
        FIELD(WriteHDBrightnessAdjustment, ReadHDBrightnessAdjustment, uint32_t, 10221, all),
        FIELD(WriteHDContrastAdjustment, ReadHDContrastAdjustment, uint32_t, 10222, all),
        FIELD(WriteHDSaturationAdjustmentCb, ReadHDSaturationAdjustmentCb, uint32_t, 10223, all),
        FIELD(WriteHDSaturationAdjustmentCr, ReadHDSaturationAdjustmentCr, uint32_t, 10224, all),
        FIELD(WriteHDCbOffsetAdjustment, ReadHDCbOffsetAdjustment, uint32_t, 10226, all),
        FIELD(WriteHDCrOffsetAdjustment, ReadHDCrOffsetAdjustment, uint32_t, 10227, all),
        FIELD(WriteProcAmpC1YAdjustment, ReadProcAmpC1YAdjustment, uint32_t, 84, 0xFFF),
        FIELD(WriteProcAmpC1CBAdjustment, ReadProcAmpC1CBAdjustment, uint32_t, 84, 0xFFF0000),
        FIELD(WriteProcAmpC1CRAdjustment, ReadProcAmpC1CRAdjustment, uint32_t, 85, 0xFFF),
        FIELD(WriteProcAmpC2CBAdjustment, ReadProcAmpC2CBAdjustment, uint32_t, 85, 0xFFF0000),
        FIELD(WriteProcAmpC2CRAdjustment, ReadProcAmpC2CRAdjustment, uint32_t, 86, 0xFFF),
        FIELD(WriteProcAmpOffsetYAdjustment, ReadProcAmpOffsetYAdjustment, uint32_t, 86, 0xFFF0000),
        FIELD(SetHDMIInputRange, GetHDMIInputRange, ZKR4HDMIRange, 127, 0x10000000),
        FIELD(SetHDMIInColorSpace, GetHDMIInColorSpace, ZKR4HDMIColorSpace, 127, 0x30),
        FIELD(SetHDMIOutVideoStandard, GetHDMIOutVideoStandard, ZKR4Standard, 125, 0x7),
        FIELD(SetHDMIV2OutVideoStandard, GetHDMIV2OutVideoStandard, ZKR4V2Standard, 125, 0xF),
        FIELD(SetHDMIOutColorSpace, GetHDMIOutColorSpace, ZKR4HDMIColorSpace, 125, 0x30),
        FIELD(SetWIVHDMIOutColorSpace, GetWIVHDMIOutColorSpace, ZKR4WIVHDMIColorSpace, 125, 0x100),
        FIELD(SetHDMIOutVideoFPS, GetHDMIOutVideoFPS, ZKR4FrameRate, 125, 0x1E00),
        FIELD(SetHDMIOutBitDepth, GetHDMIOutBitDepth, ZKR4HDMIBitDepth, 125, 0x4000),
        FIELD(SetHDMISampleStructure, GetHDMISampleStructure, ZKR4HDMISampleStructure, 125, 0xC0000),
        FIELD(SetHDMIOutRange, GetHDMIOutRange, ZKR4HDMIRange, 125, 0x10000000),
        FIELD(SetHDMIOutProtocol, GetHDMIOutProtocol, ZKR4HDMIProtocol, 125, 0x40000000),
        FIELD(SetHDMIOut3DPresent, GetHDMIOut3DPresent, bool, 124, 0x8),
        FIELD(SetHDMIOut3DMode, GetHDMIOut3DMode, ZKR4HDMIOut3DMode, 124, 0xF0),
        FIELD(SetStereoCompressorOutputMode, GetStereoCompressorOutputMode, ZKR4StereoCompressorOutputMode, 192,
              0xF),
        FIELD(SetStereoCompressorFlipMode, GetStereoCompressorFlipMode, uint32_t, 192, 0xF0),
        FIELD(SetStereoCompressorFlipLeftHorz, GetStereoCompressorFlipLeftHorz, uint32_t, 192, 0x10),
        FIELD(SetStereoCompressorFlipLeftVert, GetStereoCompressorFlipLeftVert, uint32_t, 192, 0x20),
        FIELD(SetStereoCompressorFlipRightHorz, GetStereoCompressorFlipRightHorz, uint32_t, 192, 0x40),
        FIELD(SetStereoCompressorFlipRightVert, GetStereoCompressorFlipRightVert, uint32_t, 192, 0x80),
        FIELD(SetStereoCompressorStandard, GetStereoCompressorStandard, ZKR4Standard, 192, 0x700),
        FIELD(SetStereoCompressorLeftSource, GetStereoCompressorLeftSource, ZKR4CrosspointID, 192, 0xFF0000),
        FIELD(SetStereoCompressorRightSource, GetStereoCompressorRightSource, ZKR4CrosspointID, 192, 0xFF000000),
    };
}

// Counts the zero bits below the field, so 0x1E00 gives 9. The mask must not be 0, for which the
// builtin has no defined result.
uint32_t Shift(uint32_t mask) { return uint32_t(__builtin_ctz(mask)); }

TEST_F(RegColourHdmi, EveryFieldAloneAndBack) {
    // A mix of ones and zeros, so a setter that clears or sets bits outside its mask changes the
    // result. Writing 5 to the field 0x1E00 must turn 0xA5C3965A into 0xA5C38A5A.
    const uint32_t background = 0xA5C3965A;
    for (const Field& f : Fields()) {
        SCOPED_TRACE(f.name);
        uint32_t widest = f.mask >> Shift(f.mask);
        // All ones, a partial pattern and zero. A four-bit field gets 15, 5 and 0; a single-bit
        // field gets 1, 1 and 0.
        for (uint32_t value : {widest, widest & 0x5, 0u}) {
            ASSERT_TRUE(card.WriteRegister(f.reg, background));
            // Recording starts after the background write, which would otherwise count as a second
            // write below.
            simtest::StartRecord();
            EXPECT_TRUE(f.set(card, value));
            std::vector<vyxsim::RegisterAccess> w = simtest::Writes();
            // Exactly one masked write is allowed. The check is fatal because the lines after it
            // index the first entry.
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].reg, f.reg);
            EXPECT_EQ(w[0].mask, f.mask);
            EXPECT_EQ(w[0].value, value);
            EXPECT_EQ(Reg(f.reg), (background & ~f.mask) | (value << Shift(f.mask)));
            // Starts as the complement of the expected value, so it cannot match unless the getter
            // stores something.
            uint32_t back = ~value;
            EXPECT_TRUE(f.get(card, &back));
            EXPECT_EQ(back, value);
        }
        vyxsim::FailRegister(f.reg);
        uint32_t back = 7;
        EXPECT_FALSE(f.set(card, 1));
        EXPECT_FALSE(f.get(card, &back));
        // The 0 comes from the local in MakeField, which replaces the 7 even though the read
        // failed.
        EXPECT_EQ(back, 0u);
        // Must happen before the next field, which often lies in the same register and begins with
        // a write that has to succeed.
        vyxsim::ClearRegisterFailures();
    }
}

TEST_F(RegColourHdmi, OverlappingFields) {
    // The version-2 standard reaches bit 3, which the older field leaves.
    ASSERT_TRUE(card.SetHDMIV2OutVideoStandard(ZKR4V2Standard(9)));
    ZKR4Standard standard = ZKR4Standard(0);
    EXPECT_TRUE(card.GetHDMIOutVideoStandard(&standard));
    // 9 is binary 1001, and the older field sees only the low three bits, which give 1.
    EXPECT_EQ(standard, ZKR4Standard(1));
    ASSERT_TRUE(card.SetHDMIOutVideoStandard(ZKR4Standard(5)));
    // Writing 5 replaces those three bits and keeps bit 3, so 1101 remains, which is 0xD.
    EXPECT_EQ(Reg(125) & 0xF, 0xDu);

    ASSERT_TRUE(card.SetStereoCompressorFlipMode(0xF));
    uint32_t flip = 0;
    EXPECT_TRUE(card.GetStereoCompressorFlipLeftHorz(&flip));
    EXPECT_EQ(flip, 1u);
    EXPECT_TRUE(card.GetStereoCompressorFlipRightVert(&flip));
    EXPECT_EQ(flip, 1u);
    ASSERT_TRUE(card.SetStereoCompressorFlipMode(0));
    ASSERT_TRUE(card.SetStereoCompressorFlipRightVert(1));
    EXPECT_TRUE(card.GetStereoCompressorFlipMode(&flip));
    // The right vertical flip is mask 0x80, the top bit of the four-bit flip mode, so 1 in the
    // single flag reads as 8 in the whole mode.
    EXPECT_EQ(flip, 8u);

    ASSERT_TRUE(card.SetHDMIOut3DMode(ZKR4HDMIOut3DMode(0xA)));
    ASSERT_TRUE(card.SetHDMIOut3DPresent(true));
    // Mode 0xA shifted up by four gives 0xA0, and the 3D flag adds 0x8. The exact comparison also
    // needs the rest of the register to be zero.
    EXPECT_EQ(Reg(124), 0xA8u);
    bool present = false;
    EXPECT_TRUE(card.GetHDMIOut3DPresent(&present));
    EXPECT_TRUE(present);

    // Clears what the standard setters left behind, so the bypass bit can be compared as the whole
    // register.
    ASSERT_TRUE(card.WriteRegister(125, 0));
    EXPECT_TRUE(card.SetHDMIV2TxBypass(true));
    EXPECT_EQ(Reg(125), 0x80u);
    EXPECT_TRUE(card.SetHDMIV2TxBypass(false));
    EXPECT_EQ(Reg(125), 0u);
}

TEST_F(RegColourHdmi, InputStatusReads) {
    // What the simulated HDMI input reports: locked, 1080i at 29.97.
    uint32_t status = 0;
    EXPECT_TRUE(card.GetHDMIInputStatusRegister(&status));
    EXPECT_EQ(status & 1, 1u);
    EXPECT_EQ(status >> 28, 4u);
    // Starts after the status read above, so that only the three field reads are counted.
    simtest::StartRecord();
    // The fields are one bit wide, so 5 can only remain if a getter stored nothing.
    ZKR4WIVHDMIColorSpace colour = ZKR4WIVHDMIColorSpace(5), downstream = ZKR4WIVHDMIColorSpace(5);
    ZKR4HDMIBitDepth depth = ZKR4HDMIBitDepth(5);
    EXPECT_TRUE(card.GetHDMIInputColor(&colour));
    EXPECT_TRUE(card.GetHDMIOutDownstreamColorSpace(&downstream));
    EXPECT_TRUE(card.GetHDMIOutDownstreamBitDepth(&depth));
    // Expected values are taken from the full status word, bits 2, 10 and 11, so the test holds
    // whatever the simulated input reports in them.
    EXPECT_EQ(colour, ZKR4WIVHDMIColorSpace((status >> 2) & 1));
    EXPECT_EQ(downstream, ZKR4WIVHDMIColorSpace((status >> 10) & 1));
    EXPECT_EQ(depth, ZKR4HDMIBitDepth((status >> 11) & 1));
    std::vector<vyxsim::RegisterAccess> reads = vyxsim::RecordedRegisterAccesses();
    // One masked read per getter, in call order. The masks 0x4, 0x400 and 0x800 are those same
    // three bits, all in register 126.
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].mask, 0x4u);
    EXPECT_EQ(reads[1].mask, 0x400u);
    EXPECT_EQ(reads[2].mask, 0x800u);
    for (const auto& r : reads)
        EXPECT_EQ(r.reg, 126u);
    EXPECT_FALSE(card.GetHDMIInputStatusRegister(nullptr));
}

}  // namespace
