// Types and small helpers shared by the colour operations of the card and the
// colour-correction object: converter coefficients and the packed form of
// LUT tables in the host window.
#ifndef ZKR4COLOUR_H
#define ZKR4COLOUR_H

#include <cstdint>

// Ten coefficient codes of one colour-space converter; CoefficientN travels
// in register (N + 1) / 2 of the converter, low field for odd N.
struct ColorSpaceConverterCustomCoefficients {
    uint32_t Coefficient1;
    uint32_t Coefficient2;
    uint32_t Coefficient3;
    uint32_t Coefficient4;
    uint32_t Coefficient5;
    uint32_t Coefficient6;
    uint32_t Coefficient7;
    uint32_t Coefficient8;
    uint32_t Coefficient9;
    uint32_t Coefficient10;
};

// A LUT is 1024 ten-bit entries per colour; the host window shows the three
// colours of the host-access bank at these register numbers, two entries a
// word.
const uint32_t kZKR4LUTEntries = 1024;
const uint32_t kZKR4LUTWordsPerColour = 512;
const uint32_t kZKR4LUTMaxCode = 1023;
const uint32_t kZKR4LUTRedRegister = 512;
const uint32_t kZKR4LUTGreenRegister = 1024;
const uint32_t kZKR4LUTBlueRegister = 1536;

// A value truncated toward zero and clamped to 0..1023; NaN gives 0.
inline uint32_t ZKR4LUTTruncate(double value) {
    if (!(value >= 1.0))
        return 0;
    if (value >= double(kZKR4LUTMaxCode))
        return kZKR4LUTMaxCode;
    return uint32_t(value);
}

// A table value rounded to the nearest code (add 0.5, truncate, clamp).
inline uint32_t ZKR4LUTCode(double value) { return ZKR4LUTTruncate(value + 0.5); }

// Word i of a colour holds entry 2i in bits 6-15 and entry 2i + 1 in bits
// 22-31.
inline uint32_t ZKR4LUTPack(uint32_t even, uint32_t odd) { return (odd << 22) | ((even & 0x3FF) << 6); }
inline uint32_t ZKR4LUTEvenEntry(uint32_t word) { return (word >> 6) & 0x3FF; }
inline uint32_t ZKR4LUTOddEntry(uint32_t word) { return word >> 22; }

// The older automatic selections program converters or LUTs 1, 2, 3-4 and 5
// by the model's count: how many of the first five that makes.
inline uint32_t ZKR4AutoSelectCount(uint32_t available) {
    return available >= 5 ? 5 : available >= 4 ? 4 : available >= 2 ? 2 : 1;
}

// Formats 32 to 37 are the standard-definition ones.
inline bool ZKR4IsSDVideoFormatNumber(uint32_t format) { return format >= 32 && format <= 37; }

#endif  // ZKR4COLOUR_H
