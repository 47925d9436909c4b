// Colour-correction card object.
#include "zkr4colorcorrection.h"

CZKR4ColorCorrection::CZKR4ColorCorrection(uint16_t deviceIndex, bool displayError, uint16_t deviceType)
    : CZKR4Status(deviceIndex, displayError, ZKR4DeviceType(deviceType), nullptr) {}

CZKR4ColorCorrection::~CZKR4ColorCorrection() = default;
