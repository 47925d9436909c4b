// Colour tables of 10-bit codes and their builders, shared by the settings
// model's device LUTs and the media components' pixel-format converter.
#pragma once

// One colour table: an output code (0 to 1023, fractions allowed) for each
// 10-bit input code, plus one entry past the end.
struct LookUpTable {
    double entries[1025];
    double& operator[](int i) { return entries[i]; }
    double operator[](int i) const { return entries[i]; }
};

void MakeLinearLUT(LookUpTable& table);
void MakeLinearVariableLUT(LookUpTable& table, double gain, double offset);
void MakeFilmStreamToLinear10LUT(LookUpTable& table, double gain, double offset);
void MakeSMPTEToFullRangeLUT(LookUpTable& table);
void MakeFullRangeToSMPTELUT(LookUpTable& table);
double FilmStreamEq(double code);
double Clamp(double low, double value, double high);
