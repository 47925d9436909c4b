// Builders of the converter's lookup tables (1025 doubles; 8-bit tables use
// entries 0 to 256, 10-bit ones 0 to 1024, the top entry repeating the one
// below). Gammas are 16.16 fixed point; 145636 stands for the Rec. 709 curve.
#pragma once

#include <cstdint>

#include "lookuptables.h"
#include "vyxcf.h"

enum LUTType : int32_t {
  kLUTLinear = 0,
  kLUTGamma = 1,
  kLUTCineonToLinear8 = 2,
  kLUTFilmStreamToLinear8 = 3,
  kLUTCustom = 4,
};

const int32_t kGammaRec709 = 145636;
const int32_t kGamma22 = 144179;
const int32_t kGamma18 = 117964;

void MakePowerLUT8_255(LookUpTable& table, int32_t gamma1, int32_t gamma2);
void MakePowerLUT10_1023(LookUpTable& table, int32_t gamma1, int32_t gamma2);
// The power law applied only inside the legal range (16-235, 64-940).
void MakeLegalPowerLUT8_255(LookUpTable& table, int32_t gamma1, int32_t gamma2);
void MakeLegalPowerLUT10_1023(LookUpTable& table, int32_t gamma1, int32_t gamma2);
void MakeGammaLUT(LookUpTable& table, int32_t sourceGamma, int32_t destinationGamma, bool eightBit);
void MakeCineonToLinear8LUT(LookUpTable& table);
void MakeFilmStreamToLinear8LUT(LookUpTable& table, double gain, double offset);
// Reads 1025 lines of "red green blue" from a text file; a QuickTime result.
int16_t MakeCustomLUTFromFilePath(CFStringRef path, LookUpTable* red, LookUpTable* green, LookUpTable* blue);

// The Cineon curve rounded to whole numbers.
extern const LookUpTable& Cineon10To8BitLinearLUT;
