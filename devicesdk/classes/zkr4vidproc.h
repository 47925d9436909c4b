// The card class the applications create: test patterns plus the mixer and
// keyer of the video processor.
#ifndef ZKR4VIDPROC_H
#define ZKR4VIDPROC_H

#include "zkr4pixeltypes.h"
#include "zkr4testpattern.h"

// Keeps no state of its own: setters and getters work on the card's registers. Several settings
// share one register and are changed by a read followed by a write, so calls that set fields of
// the same register must not overlap.
class CZKR4VidProc : public CZKR4TestPattern {
public:
    CZKR4VidProc() = default;
    CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType);
    CZKR4VidProc(uint16_t deviceIndex, bool displayError, uint16_t deviceType, bool autoRouteOnBroda2,
                 const char* hostName);
    ~CZKR4VidProc() override;

    virtual void SetupDefaultVidProc();
    virtual void DisableVidProc();
    virtual void SetCh1VidProcMode(ZKR4Ch1VidProcMode mode);
    virtual ZKR4Ch1VidProcMode GetCh1VidProcMode();
    virtual void SetCh2OutputMode(ZKR4Ch2OutputMode mode);
    virtual ZKR4Ch2OutputMode GetCh2OutputMode();
    virtual void SetForegroundVideoCrosspoint(ZKR4Crosspoint crosspoint);
    virtual void SetForegroundKeyCrosspoint(ZKR4Crosspoint crosspoint);
    virtual void SetBackgroundVideoCrosspoint(ZKR4Crosspoint crosspoint);
    virtual void SetBackgroundKeyCrosspoint(ZKR4Crosspoint crosspoint);
    virtual ZKR4Crosspoint GetForegroundVideoCrosspoint();
    virtual ZKR4Crosspoint GetForegroundKeyCrosspoint();
    virtual ZKR4Crosspoint GetBackgroundVideoCrosspoint();
    virtual ZKR4Crosspoint GetBackgroundKeyCrosspoint();
    // Call this before either parameter method, since both read the mode back to choose the
    // direction and the raster size.
    virtual void SetSplitMode(ZKR4SplitMode mode);
    virtual ZKR4SplitMode GetSplitMode();
    // Fractions with 16 fraction bits: 0x8000 is one half.
    virtual void SetSplitParameters(int32_t position, int32_t softness);
    // Acts only in modes 2 and 3, as SetSplitParameters acts only in 0 and 1; in the other modes
    // each returns without writing.
    virtual void SetSlitParameters(int32_t start, int32_t width);
    virtual void SetMixCoefficient(int32_t coefficient);
    virtual int32_t GetMixCoefficient();
    virtual void SetMatteColor(YCbCr10BitPixel color);

private:
    void SetCrosspointField(uint32_t shift, ZKR4Crosspoint crosspoint);
    // Reads the register on each call; nothing is cached between calls.
    ZKR4Crosspoint GetCrosspointField(uint32_t shift);
};

#endif  // ZKR4VIDPROC_H
