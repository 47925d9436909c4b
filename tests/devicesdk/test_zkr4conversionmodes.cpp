// Converter modes and their format pairs; sensor reading conversions.
#include <gtest/gtest.h>

#include "zkr4utils.h"

namespace {

// Lets the tables use plain numbers, including ones that are no format, such as -1 and 1000.
ZKR4VideoFormat VF(int v) { return ZKR4VideoFormat(v); }

TEST(ZKR4ConversionModes, ModeOfAFormatPair) {
    // Mode 37 stands for no conversion. Several pairs can share a mode: 2 -> 32 and 29 -> 32 both
    // give mode 0. Direction matters, as 32 -> 2 gives mode 4.
    struct Case { int input, output, mode; };
    const Case cases[] = {
        {2, 32, 0},   {29, 32, 0},  {32, 32, 23}, {1, 33, 1},   {28, 33, 1},  {1, 17, 17},  {28, 28, 27},
        {1, 28, 27},  {2, 4, 18},   {2, 29, 28},  {3, 5, 19},   {30, 30, 29}, {4, 2, 9},    {4, 29, 9},
        {4, 32, 2},   {5, 3, 10},   {5, 30, 10},  {6, 2, 31},   {6, 21, 20},  {6, 32, 12},  {6, 34, 11},
        {7, 3, 32},   {9, 5, 30},   {10, 1, 36},  {11, 2, 34},  {12, 3, 35},  {17, 1, 8},   {17, 28, 8},
        {17, 33, 3},  {21, 6, 21},  {32, 2, 4},   {32, 29, 4},  {32, 4, 5},   {32, 36, 25}, {33, 1, 6},
        {33, 28, 6},  {33, 17, 7},  {33, 33, 24}, {33, 37, 26}, {34, 6, 22},
        // no conversion
        {2, 2, 37},   {0, 0, 37},   {6, 29, 37},  {10, 28, 37}, {7, 30, 37},  {1, 3, 37},   {-1, 32, 37},
        {2, 1000, 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetConversionMode(VF(c.input), VF(c.output)), ZKR4ConversionMode(c.mode))
            << c.input << " -> " << c.output;
}

TEST(ZKR4ConversionModes, FormatsOfAMode) {
    // The way back gives one pair for a mode, so mode 0 returns 2 and 32 and not 29. Some modes
    // that a pair can lead to, such as 31 from 6 -> 2, have no formats of their own and return 0
    // for both.
    struct Case { int mode, input, output; };
    const Case cases[] = {
        {0, 2, 32},  {1, 1, 33},  {3, 17, 33}, {11, 6, 34}, {12, 6, 32}, {17, 1, 17}, {20, 6, 21},
        {22, 34, 6}, {25, 32, 36}, {26, 33, 37}, {27, 1, 28}, {30, 9, 5},
        {13, 0, 0},  {16, 0, 0},  {31, 0, 0},  {32, 0, 0},  {33, 0, 0},  {34, 0, 0},  {36, 0, 0},
        {37, 0, 0},  {1000, 0, 0}, {-1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetInputForConversionMode(ZKR4ConversionMode(c.mode)), VF(c.input)) << c.mode;
        EXPECT_EQ(GetOutputForConversionMode(ZKR4ConversionMode(c.mode)), VF(c.output)) << c.mode;
    }
    // Every mode with formats converts exactly its own pair.
    for (int m = 0; m <= 30; ++m) {
        // These modes return format 0 twice, and 0 -> 0 gives mode 37, so the round trip cannot
        // hold for them.
        if (m >= 13 && m <= 16)
            continue;
        const ZKR4ConversionMode mode = ZKR4ConversionMode(m);
        EXPECT_EQ(GetConversionMode(GetInputForConversionMode(mode), GetOutputForConversionMode(mode)), mode) << m;
    }
}

TEST(ZKR4SensorConversions, TemperatureAndVoltage) {
    // The result is the reading less 286, and it is signed: 325 gives 39 and 280 gives -6.
    EXPECT_EQ(ConvertFusionAnalogToTempCentigrade(286), 0);
    EXPECT_EQ(ConvertFusionAnalogToTempCentigrade(325), 39);
    EXPECT_EQ(ConvertFusionAnalogToTempCentigrade(280), -6);
    EXPECT_EQ(ConvertFusionAnalogToTempCentigrade(0), -286);
    // The reading times the second argument, 1250 * 2. The product is kept in 32 bits, so
    // 0x80000000 * 2 wraps to 0 in the next check.
    EXPECT_EQ(ConvertFusionAnalogToMilliVolts(1250, 2), 2500u);
    EXPECT_EQ(ConvertFusionAnalogToMilliVolts(0x80000000u, 2), 0u);  // 32-bit product
}

} // namespace
