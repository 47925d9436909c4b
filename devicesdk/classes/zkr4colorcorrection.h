// Software colour tables with gamma, gain and offset per colour, moved to and
// from the host window of a device LUT.
#ifndef ZKR4COLORCORRECTION_H
#define ZKR4COLORCORRECTION_H

#include "zkr4status.h"

class CZKR4ColorCorrection : public CZKR4Status {
public:
    enum ColorCorrectionColor { Red = 0, Green = 1, Blue = 2, All = 3 };

    CZKR4ColorCorrection() = default;
    CZKR4ColorCorrection(uint16_t deviceIndex, bool displayError, uint16_t deviceType);
    ~CZKR4ColorCorrection() override;
};

#endif  // ZKR4COLORCORRECTION_H
