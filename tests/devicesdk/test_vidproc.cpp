// The video processor of the card on the simulated driver: crosspoint
// fields, processing modes, split and slit words, mix and matte.
#include <gtest/gtest.h>

#include <vector>

#include "simregs.h"
#include "zkr4vidproc.h"

namespace {

// Register numbers written out as literals, so that the expected words and write lists below name
// the registers directly.
const uint32_t kRegVidProc = 9, kRegXpt = 10, kRegMix = 11, kRegSplit = 12, kRegMatte = 13;

// Builds the expected split register word: mode in bits 30-31, slope from bit 16, start from bit
// 2. For mode 0, slope 8191 and start 968 this gives 0x1FFF0000 | 0xF20 = 0x1FFF0F20. Bits 0 and 1
// stay 0.
uint32_t SplitWord(uint32_t mode, uint32_t slope, uint32_t start) { return mode << 30 | slope << 16 | start << 2; }

class VidProc : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a device that did
    // not open.
    void SetUp() override { ASSERT_TRUE(simtest::OpenModel(vp, DEVICE_ID_PELM3G)); }
    void TearDown() override {
        // Injected failures live outside the fixture. A test that stops early at an ASSERT may
        // leave one set, and it would then reach into the next test.
        vyxsim::ClearRegisterFailures();
        vp.Close();
    }
    uint32_t Reg(uint32_t reg) { return simtest::RegisterValue(vp, reg); }
    // Writes to register 12 since the record started.
    size_t SplitWrites() {
        // The record has one entry for each write, repeats included, so this counts writes and
        // does not merely tell whether the register was touched.
        size_t n = 0;
        for (uint32_t r : simtest::WrittenRegisters())
            n += r == kRegSplit;
        return n;
    }
    CZKR4VidProc vp;
};

TEST_F(VidProc, CrosspointFields) {
    // The upper half is filled first to show that the four setters leave it alone. Each setter
    // owns one nibble, from the lowest up: foreground video 3, background video E, foreground key
    // 9, background key 5, which makes 0x59E3.
    ASSERT_TRUE(vp.WriteVideoProcessingControlCrosspoint(0xABCD0000));
    vp.SetForegroundVideoCrosspoint(ZKR4Crosspoint(0x3));
    vp.SetBackgroundVideoCrosspoint(ZKR4Crosspoint(0xE));
    vp.SetForegroundKeyCrosspoint(ZKR4Crosspoint(0x9));
    vp.SetBackgroundKeyCrosspoint(ZKR4Crosspoint(0x5));
    EXPECT_EQ(Reg(kRegXpt), 0xABCD59E3u);
    EXPECT_EQ(vp.GetForegroundVideoCrosspoint(), ZKR4Crosspoint(0x3));
    EXPECT_EQ(vp.GetBackgroundVideoCrosspoint(), ZKR4Crosspoint(0xE));
    EXPECT_EQ(vp.GetForegroundKeyCrosspoint(), ZKR4Crosspoint(0x9));
    EXPECT_EQ(vp.GetBackgroundKeyCrosspoint(), ZKR4Crosspoint(0x5));
    // Each setter reads the register and writes it whole.
    simtest::StartRecord();
    vp.SetBackgroundVideoCrosspoint(ZKR4CROSSPOINT_INPUT2);
    std::vector<vyxsim::RegisterAccess> calls = vyxsim::RecordedRegisterAccesses();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].write);
    EXPECT_TRUE(calls[1].write);
    // The full mask means the new nibble is merged in software and the whole word goes back. Only
    // the second nibble changes, from E to 3, so 0x59E3 becomes 0x5933.
    EXPECT_EQ(calls[1].mask, 0xFFFFFFFFu);
    EXPECT_EQ(calls[1].value, 0xABCD5933u);
}

TEST_F(VidProc, Channel1AndChannel2Modes) {
    // code is what the setter puts in the low byte, back what the getter then returns. The getter
    // goes by bits 2-3: 5 has 01 there and reads as mode 0, 9 has 10 and reads as mode 1. Codes 1
    // and 0 both have 00, so mode 3 comes back as mode 2.
    const struct {
        int32_t mode;
        uint32_t code;
        int32_t back;
    } cases[] = {{0, 5, 0}, {1, 9, 1}, {2, 1, 2}, {3, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(vp.WriteVideoProcessingControl(0xFFFFFF00));
        vp.SetCh1VidProcMode(ZKR4Ch1VidProcMode(c.mode));
        EXPECT_EQ(Reg(kRegVidProc), 0xFFFFFF00u | c.code);
        EXPECT_EQ(vp.GetCh1VidProcMode(), ZKR4Ch1VidProcMode(c.back));
    }
    ASSERT_TRUE(vp.WriteVideoProcessingControl(0xC));  // bits 2-3 both set: no mode
    EXPECT_EQ(vp.GetCh1VidProcMode(), ZKR4Ch1VidProcMode(3));

    // Bits 8-9, the channel 2 field, start clear and the rest set, so a setter that disturbs a
    // neighbouring bit shows up.
    ASSERT_TRUE(vp.WriteVideoProcessingControl(0xFFFFFCFF));
    for (int32_t mode : {1, 2, 0, 3}) {
        SCOPED_TRACE(mode);
        vp.SetCh2OutputMode(ZKR4Ch2OutputMode(mode));
        // Modes 1 and 2 have a bit each, and setting 2 after 1 must also clear bit 8. Mode 3 sets
        // neither bit and so reads back as 0.
        uint32_t bits = mode == 1 ? 0x100 : mode == 2 ? 0x200 : 0;
        EXPECT_EQ(Reg(kRegVidProc), 0xFFFFFCFFu | bits);
        EXPECT_EQ(vp.GetCh2OutputMode(), ZKR4Ch2OutputMode(bits >> 8));
    }
}

TEST_F(VidProc, SplitWords) {
    // Position and softness are fractions of the raster, with 0x10000 as the whole. Modes 0 and 1
    // measure along the width and the height. In the first row half of 1920 is 960, and the
    // horizontal offset of 8 makes the start 968. With softness 0 the slope is 8191, the steepest.
    const struct {
        ZKR4VideoFormat format;
        uint32_t mode;
        int32_t position, softness;
        uint32_t slope, start;
    } cases[] = {
        {ZKR4_FORMAT_1080i_5994, 0, 0x8000, 0, 8191, 968},
        {ZKR4_FORMAT_1080i_5994, 1, 0x8000, 0, 8191, 560},
        {ZKR4_FORMAT_1080i_5994, 0, 0x4000, 0x10000, 17, 249},
        {ZKR4_FORMAT_525_5994, 1, 0x8000, 0x8000, 273, 115},
        {ZKR4_FORMAT_525_5994, 0, 0x8000, 0, 8191, 728},     // 1440 wide: start 720
        {ZKR4_FORMAT_720p_5994, 1, 0x10000, 0, 8191, 728},   // 721 lines, offset 7
        {ZKR4_FORMAT_720p_5994, 0, 0, 0x10000, 8191, 8},     // at the edge: no softness
        {ZKR4_FORMAT_2K_2400, 0, 0x8000, 0, 8191, 0},        // raster without a size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode << " " << c.position << "/"
                                        << c.softness);
        // The format comes first because the raster size turns the fractions into pixels or lines:
        // the same 0x8000 gives start 968 in 1080i and 728 in 525.
        ASSERT_TRUE(vp.SetVideoFormat(c.format));
        // Sets the bits below the mode field. SetSplitMode must keep them, while
        // SetSplitParameters must replace them and keep only the mode; a leftover bit would break
        // the comparison with SplitWord.
        ASSERT_TRUE(vp.WriteSplitControl(0x3FFFFFFF));
        vp.SetSplitMode(ZKR4SplitMode(c.mode));
        EXPECT_EQ(Reg(kRegSplit), c.mode << 30 | 0x3FFFFFFFu);
        EXPECT_EQ(vp.GetSplitMode(), ZKR4SplitMode(c.mode));
        vp.SetSplitParameters(c.position, c.softness);
        EXPECT_EQ(Reg(kRegSplit), SplitWord(c.mode, c.slope, c.start));
    }
}

TEST_F(VidProc, SlitWords) {
    // Start and width are fractions of the raster, as in the split table, but the slope follows
    // from the width. In the first row 0x1000 is 1/16 of 1920, or 120 pixels, and 8191 / 120 gives
    // 68. In the last row half of 1280 is 640, and 8191 / 640 gives 12; the start of -5 plus the
    // offset of 8 is 3.
    const struct {
        ZKR4VideoFormat format;
        uint32_t mode;
        int32_t start, width;
        uint32_t slope, position;
    } cases[] = {
        {ZKR4_FORMAT_1080i_5994, 2, 0x8000, 0x1000, 68, 968},
        {ZKR4_FORMAT_1080i_5994, 3, 0x8000, 0x1000, 240, 560},
        {ZKR4_FORMAT_1080i_5994, 2, 0x8000, 0, 8191, 968},  // no width: steepest slope
        {ZKR4_FORMAT_625_5000, 3, 0x4000, 0x10000, 28, 80},  // 289 lines: p 72, w 288
        {ZKR4_FORMAT_720p_5994, 2, -0x100, 0x8000, 12, 3},   // p -5 (from -5.0): 3 from bit 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " mode " << c.mode << " " << c.start << "/" << c.width);
        ASSERT_TRUE(vp.SetVideoFormat(c.format));
        // The mode is written directly, together with stray low bits that SetSlitParameters has to
        // replace.
        ASSERT_TRUE(vp.WriteSplitControl(uint32_t(c.mode) << 30 | 0x12345));
        vp.SetSlitParameters(c.start, c.width);
        EXPECT_EQ(Reg(kRegSplit), SplitWord(c.mode, c.slope, c.position));
    }
}

TEST_F(VidProc, SplitAndSlitKeepToTheirModes) {
    ASSERT_TRUE(vp.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    // Modes 0 and 1 are splits, 2 and 3 slits. A parameter setter called in a mode of the other
    // kind must not write at all, which is why the writes are counted and not just the value
    // compared.
    for (uint32_t mode = 0; mode < 4; mode++) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(vp.WriteSplitControl(mode << 30 | 0x777));
        simtest::StartRecord();
        vp.SetSplitParameters(0x8000, 0);
        EXPECT_EQ(SplitWrites(), mode < 2 ? 1u : 0u);
        // Puts the word back after the split call, and does so before the record restarts, so that
        // this write is not counted.
        ASSERT_TRUE(vp.WriteSplitControl(mode << 30 | 0x777));
        simtest::StartRecord();
        vp.SetSlitParameters(0x8000, 0x1000);
        EXPECT_EQ(SplitWrites(), mode >= 2 ? 1u : 0u);
    }
}

TEST_F(VidProc, MixAndMatte) {
    vp.SetMixCoefficient(0x8000);
    EXPECT_EQ(Reg(kRegMix), 0x8000u);
    EXPECT_EQ(vp.GetMixCoefficient(), 0x8000);
    // The word holds Cr from bit 20, luma from bit 10 and Cb from bit 0. Luma is stored less the
    // black level of 64, so 940 becomes 876 and 1023 becomes 959. Values below 64 stop at 0, as
    // the 40 in the first row shows; without that stop the subtraction would go negative and spill
    // into the other fields.
    const struct {
        uint16_t cb, y, cr;
        uint32_t word;
    } cases[] = {
        {512, 40, 512, 0x20000200},
        {512, 940, 512, 512u << 20 | 876u << 10 | 512u},
        {64, 64, 960, 960u << 20 | 0u << 10 | 64u},
        {0x3FF, 1023, 0, 959u << 10 | 0x3FFu},
    };
    for (const auto& c : cases) {
        vp.SetMatteColor(YCbCr10BitPixel{c.cb, c.y, c.cr});
        EXPECT_EQ(Reg(kRegMatte), c.word);
    }
}

TEST_F(VidProc, DefaultAndDisabledSetUps) {
    ASSERT_TRUE(vp.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    ASSERT_TRUE(vp.WriteVideoProcessingControlCrosspoint(0xFFFF0000));
    // Sets both channel 2 output bits, to show that the default and the disabled set-up change the
    // channel 1 mode only.
    ASSERT_TRUE(vp.WriteVideoProcessingControl(0x300));
    ASSERT_TRUE(vp.WriteSplitControl(0));
    simtest::StartRecord();
    vp.SetupDefaultVidProc();
    EXPECT_EQ(Reg(kRegXpt), 0xFFFF2020u);
    // 9 is the code of channel 1 mode 1; DisableVidProc below goes back to 5, the code of mode 0.
    EXPECT_EQ(Reg(kRegVidProc), 0x300u | 9u);
    EXPECT_EQ(Reg(kRegSplit), SplitWord(0, 8191, 968));
    EXPECT_EQ(Reg(kRegMix), 0x10000u);
    // The write list fixes the order as well: four crosspoint writes, one for each field, then the
    // mode, the split word in a single write and last the mix.
    EXPECT_EQ(simtest::WrittenRegisters(),
              (std::vector<uint32_t>{kRegXpt, kRegXpt, kRegXpt, kRegXpt, kRegVidProc, kRegSplit, kRegMix}));

    vp.DisableVidProc();
    EXPECT_EQ(Reg(kRegXpt), 0xFFFF1010u);
    EXPECT_EQ(Reg(kRegVidProc), 0x300u | 5u);
    EXPECT_EQ(Reg(kRegMix), 0x10000u);

    // A failed read is read as 0, and the setter that needed it writes nothing.
    vyxsim::FailRegister(kRegXpt, true, false);
    vp.SetBackgroundKeyCrosspoint(ZKR4Crosspoint(7));
    EXPECT_EQ(vp.GetBackgroundKeyCrosspoint(), ZKR4Crosspoint(0));
    // The failure has to go before the register is read again, or the check would see the failed
    // read instead of the stored word.
    vyxsim::ClearRegisterFailures();
    EXPECT_EQ(Reg(kRegXpt), 0xFFFF1010u);
}

// Setters that change a field of a word they read: a failed read writes
// nothing back.
TEST_F(VidProc, ASetterWhoseReadFailsWritesNothing) {
    const struct {
        const char* name;
        uint32_t reg;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // device as an argument.
        void (*set)(CZKR4VidProc&);
    } cases[] = {
        {"channel 1 mode", kRegVidProc, [](CZKR4VidProc& v) { v.SetCh1VidProcMode(ZKR4Ch1VidProcMode(1)); }},
        {"channel 2 output", kRegVidProc, [](CZKR4VidProc& v) { v.SetCh2OutputMode(ZKR4Ch2OutputMode(2)); }},
        {"crosspoint", kRegXpt, [](CZKR4VidProc& v) { v.SetBackgroundKeyCrosspoint(ZKR4CROSSPOINT_INPUT2); }},
        {"split mode", kRegSplit, [](CZKR4VidProc& v) { v.SetSplitMode(ZKR4SplitMode(1)); }},
        {"split parameters", kRegSplit, [](CZKR4VidProc& v) { v.SetSplitParameters(0x8000, 0x1000); }},
    };
    ASSERT_TRUE(vp.SetVideoFormat(ZKR4_FORMAT_1080i_5994));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetSplitParameters writes only in modes 0 and 1. In a slit mode its row would pass
        // without the failed read having anything to do with it.
        ASSERT_TRUE(vp.WriteSplitControl(0));  // a split mode
        vyxsim::FailRegister(c.reg, true, false);
        // Starts after the set-up write, so that an empty list means that the setter wrote
        // nothing.
        simtest::StartRecord();
        c.set(vp);
        EXPECT_EQ(simtest::WrittenRegisters(), std::vector<uint32_t>{});
        vyxsim::ClearRegisterFailures();
    }
}

}  // namespace
