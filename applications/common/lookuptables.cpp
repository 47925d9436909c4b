/*
 * Fills 1025-entry tables that map 10-bit codes to output codes; each builder overwrites the whole
 * table. Entry 1024 lies one past the last code.
 */
#include "lookuptables.h"

#include <cmath>

namespace {
const int kLUTEntries = 1025;
}

double Clamp(double low, double value, double high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Code 1023 gives about 4096, so the film table's division by 4 brings the curve to the 10-bit
// range.
double FilmStreamEq(double code) { return std::pow(10.0, code / 500.0) / 0.02714; }

void MakeLinearLUT(LookUpTable& table) {
    for (int i = 0; i < kLUTEntries; ++i) table[i] = i < 1024 ? double(i) : 1023.0;
}

void MakeLinearVariableLUT(LookUpTable& table, double gain, double offset) {
    for (int i = 0; i < kLUTEntries; ++i) table[i] = Clamp(0.0, (double(i) + offset) * gain, 1023.0);
}

void MakeFilmStreamToLinear10LUT(LookUpTable& table, double gain, double offset) {
    for (int i = 0; i < kLUTEntries; ++i)
        table[i] = Clamp(0.0, (FilmStreamEq(double(i)) + offset) * gain / 4.0, 1023.0);
}

void MakeSMPTEToFullRangeLUT(LookUpTable& table) {
    for (int i = 0; i < kLUTEntries; ++i) {
        if (i <= 64)
            table[i] = 0.0;
        else if (i < 940)
            table[i] = double(i - 64) * 1.167808219178082;
        else
            table[i] = 1023.0;
    }
}

void MakeFullRangeToSMPTELUT(LookUpTable& table) {
    for (int i = 0; i < kLUTEntries; ++i) table[i] = double(i) * 0.8563049853372434 + 64.0;
}
