// The mixer and keyer of the older card family: input selection and mode of
// up to four video processors, the first processor's split screen (wipe and
// slit) and the mix coefficients. All state lives in device registers.
#pragma once

#include <cstdint>

#include "zkr4testpattern.h"

typedef uint32_t Broda2VidProcInputControl;
typedef uint32_t Broda2VidProcMode;

class CBroda2VidProc : public CZKR4TestPattern {
public:
    CBroda2VidProc(uint16_t deviceIndex = 0, bool displayError = false, uint16_t deviceType = DEVICETYPE_ZKR4);
    ~CBroda2VidProc() override;

    bool SetBroda2VidProcInputControl(ZKR4Channel channel, Broda2VidProcInputControl value);
    bool GetBroda2VidProcInputControl(ZKR4Channel channel, Broda2VidProcInputControl* value);
    bool SetBroda2VidProc2InputControl(ZKR4Channel channel, Broda2VidProcInputControl value);
    bool GetBroda2VidProc2InputControl(ZKR4Channel channel, Broda2VidProcInputControl* value);
    bool SetBroda2VidProc3InputControl(ZKR4Channel channel, Broda2VidProcInputControl value);
    bool GetBroda2VidProc3InputControl(ZKR4Channel channel, Broda2VidProcInputControl* value);
    bool SetBroda2VidProc4InputControl(ZKR4Channel channel, Broda2VidProcInputControl value);
    bool GetBroda2VidProc4InputControl(ZKR4Channel channel, Broda2VidProcInputControl* value);

    bool SetBroda2VidProcMode(Broda2VidProcMode mode);
    bool GetBroda2VidProcMode(Broda2VidProcMode* mode);
    bool SetBroda2VidProc2Mode(Broda2VidProcMode mode);
    bool GetBroda2VidProc2Mode(Broda2VidProcMode* mode);
    bool SetBroda2VidProc3Mode(Broda2VidProcMode mode);
    bool GetBroda2VidProc3Mode(Broda2VidProcMode* mode);
    bool SetBroda2VidProc4Mode(Broda2VidProcMode mode);
    bool GetBroda2VidProc4Mode(Broda2VidProcMode* mode);

    bool SetSplitMode(ZKR4SplitMode mode);
    ZKR4SplitMode GetSplitMode();
    // Position, softness and width are 16.16 fractions of the picture. Each
    // setter writes nothing (and returns false) in the other kind of mode.
    bool SetSplitParameters(int32_t position, int32_t softness);
    bool SetSlitParameters(int32_t position, int32_t width);

    bool SetMixCoefficient(int32_t value);
    int32_t GetMixCoefficient();
    bool SetMix2Coefficient(int32_t value);
    int32_t GetMix2Coefficient();
    bool SetMix3Coefficient(int32_t value);
    int32_t GetMix3Coefficient();
    bool SetMix4Coefficient(int32_t value);
    int32_t GetMix4Coefficient();

private:
    bool SetInput(uint32_t reg, ZKR4Channel channel, uint32_t value);
    bool GetInput(uint32_t reg, ZKR4Channel channel, uint32_t* value);
    bool SetMode(uint32_t reg, uint32_t value);
    bool GetMode(uint32_t reg, uint32_t* value);
    int32_t ReadMix(bool (CZKR4Card::*read)(uint32_t*));
    // Positions across the transition and their fixed offset for the raster.
    void Extent(bool alongWidth, uint32_t* extent, uint32_t* offset);
};
