// Video processor of the card: mixer, keyer, split and matte.
#include "zkr4vidproc.h"

CZKR4VidProc::CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType)
    : CZKR4TestPattern(deviceIndex, displayError, deviceType, false, nullptr, ZKR4_CHANNEL1) {}

CZKR4VidProc::CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType, bool autoRouteOnBroda2,
                           const char* hostName)
    : CZKR4TestPattern(deviceIndex, displayError, deviceType, autoRouteOnBroda2, hostName, ZKR4_CHANNEL1) {
    Init();
}

CZKR4VidProc::~CZKR4VidProc() = default;
