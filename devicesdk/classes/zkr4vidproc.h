// The card class the applications create: test patterns plus the mixer and
// keyer of the video processor.
#ifndef ZKR4VIDPROC_H
#define ZKR4VIDPROC_H

#include "zkr4testpattern.h"

class CZKR4VidProc : public CZKR4TestPattern {
public:
    CZKR4VidProc() = default;
    CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType);
    CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType, bool autoRouteOnBroda2,
                 const char* hostName);
    ~CZKR4VidProc() override;
};

#endif  // ZKR4VIDPROC_H
