// Values of the SDK enumerations that stored files, registers and the driver
// boundary depend on, in both SDK variants.
#include <gtest/gtest.h>

#include <type_traits>

#include "zkr4utils.h"

namespace {

// Pins both width and sign at build time. A format number stored in 32 bits reads back as the same
// value only while the base type stays int32_t, so a change of base stops the build.
static_assert(std::is_same<std::underlying_type<ZKR4VideoFormat>::type, int32_t>::value, "32-bit");
// The sign matters for the row with 0xFFFFFFFF below: widened to int64_t, an unsigned base gives
// 4294967295, while a signed one would give -1 and miss the expected value.
static_assert(std::is_same<std::underlying_type<ZKR4DeviceID>::type, uint32_t>::value, "unsigned 32-bit");
static_assert(sizeof(ZKR4DMAEngine) == 4, "unsigned 32-bit");

// Both sides are held as int64_t so that signed and unsigned 32-bit enumerations share one table
// without losing a sign or a high bit.
struct EnumValueCase {
    const char* name;
    int64_t value;
    int64_t expected;
};

TEST(ZKR4Enums, ValuesThatCrossTheDriverBoundaryAndStoredFiles) {
    // The first two rows compare one enumerator with another, so they hold for whatever number the
    // pair shares; the rest pin literal numbers. Rows for a count or an INVALID entry catch an
    // insertion earlier in the same enumeration, because it would push them up by one. Inputs and
    // outputs need a table per variant: ZKR4_INPUTSOURCE_SDI1 is 2 with ZKR4_DIALVO and 0 without
    // it.
    const EnumValueCase cases[] = {
        {"FORMAT_1080psf_2500 aliases 1080i_5000", ZKR4_FORMAT_1080psf_2500, ZKR4_FORMAT_1080i_5000},
        {"FORMAT_1080p_6000 aliases level B", ZKR4_FORMAT_1080p_6000, ZKR4_FORMAT_1080p_6000_B},
        {"FORMAT_1080p_2K_4800_A", ZKR4_FORMAT_1080p_2K_4800_A, 116},
        {"FORMAT_525_5994", ZKR4_FORMAT_525_5994, 32},
        {"FORMAT_2K_1498", ZKR4_FORMAT_2K_1498, 64},
        {"FORMAT_4x1920x1080psf_2398", ZKR4_FORMAT_4x1920x1080psf_2398, 80},
        {"FORMAT_4x2048x1080p_12000", ZKR4_FORMAT_4x2048x1080p_12000, 109},
        {"STANDARD_INVALID", ZKR4_STANDARD_INVALID, 6},
        {"FRAMERATE_1798", ZKR4_FRAMERATE_1798, 18},
        {"FG_4x2048x1080", ZKR4_FG_4x2048x1080, 17},
        {"FBF_10BIT_RAW_YCBCR", ZKR4_FBF_10BIT_RAW_YCBCR, 25},
        {"FBF count", ZKR4_FBF_NUMFRAMEBUFFERFORMATS, 26},
        {"CHANNEL8", ZKR4_CHANNEL8, 7},
        {"CROSSPOINT_INPUT8", ZKR4CROSSPOINT_INPUT8, 17},
        {"CROSSPOINT_INVALID", ZKR4CROSSPOINT_INVALID, 18},
        {"REFERENCE_INPUT8", ZKR4_REFERENCE_INPUT8, 11},
        {"XptRuntimeCalc", ZKR4_XptRuntimeCalc, 255},
        {"XptFrameBuffer8RGB", ZKR4_XptFrameBuffer8RGB, 212},
        {"XptDuallinkOut8DS2", ZKR4_XptDuallinkOut8DS2, 103},
        {"Xpt425Mux4BRGB", ZKR4_Xpt425Mux4BRGB, 239},
        {"REGWRITE_IMMEDIATE", ZKR4_REGWRITE_IMMEDIATE, 2},
        {"eHDMIRxV2HotplugDetect", eHDMIRxV2HotplugDetect, 28},
        {"eOutput8", eOutput8, 40},
        {"interrupt count", eNumInterruptTypes, 41},
        {"DEVICE_ID_PELM4", DEVICE_ID_PELM4, 0x10518400},
        {"DEVICE_ID_NOTFOUND", DEVICE_ID_NOTFOUND, 0xFFFFFFFF},
        {"DEVICETYPE_ZKR4", DEVICETYPE_ZKR4, 256},
        {"AUDIO_96K", ZKR4_AUDIO_96K, 1},
        {"AUDIO_SOURCE_INVALID", ZKR4_AUDIO_SOURCE_INVALID, 4},
#ifdef ZKR4_DIALVO
        {"INPUTSOURCE_ANALOG", ZKR4_INPUTSOURCE_ANALOG, 0},
        {"INPUTSOURCE_HDMI", ZKR4_INPUTSOURCE_HDMI, 1},
        {"INPUTSOURCE_SDI1", ZKR4_INPUTSOURCE_SDI1, 2},
        {"INPUTSOURCE_SDI8", ZKR4_INPUTSOURCE_SDI8, 9},
        {"INPUTSOURCE_INVALID", ZKR4_INPUTSOURCE_INVALID, 10},
        {"OUTPUTDESTINATION_SDI1", ZKR4_OUTPUTDESTINATION_SDI1, 2},
        {"OUTPUTDESTINATION_INVALID", ZKR4_OUTPUTDESTINATION_INVALID, 10},
#else
        {"INPUTSOURCE_SDI1", ZKR4_INPUTSOURCE_SDI1, 0},
        {"INPUTSOURCE_HDMI", ZKR4_INPUTSOURCE_HDMI, 3},
        {"INPUTSOURCE_DUALLINK1", ZKR4_INPUTSOURCE_DUALLINK1, 4},
        {"INPUTSOURCE_SDI5", ZKR4_INPUTSOURCE_SDI5, 14},
        {"INPUTSOURCE_DUALLINK8", ZKR4_INPUTSOURCE_DUALLINK8, 25},
        {"INPUTSOURCE_INVALID", ZKR4_INPUTSOURCE_INVALID, 26},
        {"OUTPUTDESTINATION_HDMI_14", ZKR4_OUTPUTDESTINATION_HDMI_14, 5},
        {"OUTPUTDESTINATION_SDI3", ZKR4_OUTPUTDESTINATION_SDI3, 7},
        {"OUTPUTDESTINATION_DUALLINK8", ZKR4_OUTPUTDESTINATION_DUALLINK8, 18},
        {"OUTPUTDESTINATION count", ZKR4_NUM_OUTPUTDESTINATIONS, 19},
#endif
    };
    // EXPECT rather than ASSERT lets the loop report each wrong row in one run, and the name is
    // streamed because two bare numbers would not tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

// Brace initialisation fills members in declaration order and the cast reads them back in memory
// order, so a reordered or widened member shows up as a wrong word.
TEST(ZKR4Types, RecordLayouts) {
    ZKR4FormatDescriptor d{1, 2, 3, 4};
    const uint32_t* words = reinterpret_cast<const uint32_t*>(&d);
    EXPECT_EQ(words[0], 1u);
    // Word 3 is the fourth member only if the three before it take 32 bits each with no padding
    // between them.
    EXPECT_EQ(words[3], 4u);
    RP188_STRUCT rp{0xA, 0xB, 0xC};
    const uint32_t* rw = reinterpret_cast<const uint32_t*>(&rp);
    EXPECT_EQ(rw[0], 0xAu);  // DBB, Low, High in that order
    EXPECT_EQ(rw[1], 0xBu);
    EXPECT_EQ(rw[2], 0xCu);
}

} // namespace
