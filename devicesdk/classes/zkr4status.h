// Display text for status panels: the model name and the video formats set
// on the frame buffer and detected on the inputs.
#ifndef ZKR4STATUS_H
#define ZKR4STATUS_H

#include <string>

#include "zkr4card.h"

class CZKR4Status : public CZKR4Card {
public:
    CZKR4Status() = default;
    CZKR4Status(uint16_t deviceIndex, bool displayError = false, ZKR4DeviceType deviceType = DEVICETYPE_ZKR4,
                const char* hostName = nullptr);
    ~CZKR4Status() override = default;

    virtual void GetBoardString(std::string& text);
    virtual void GetFrameBufferVideoFormatString(std::string& text);
    virtual void GetInput1VideoFormatString(std::string& text);
    virtual void GetInput2VideoFormatString(std::string& text);
    virtual void GetInput3VideoFormatString(std::string& text);
    virtual void GetInput4VideoFormatString(std::string& text);
    virtual void GetInput5VideoFormatString(std::string& text);
    virtual void GetInput6VideoFormatString(std::string& text);
    virtual void GetInput7VideoFormatString(std::string& text);
    virtual void GetInput8VideoFormatString(std::string& text);
    virtual void GetHDMIInputVideoFormatString(std::string& text);
    virtual void GetAnalogInputVideoFormatString(std::string& text);
    virtual void GetReferenceVideoFormatString(std::string& text);
    virtual void GetInputVideoFormatString(int32_t inputSource, std::string& text);

    // The table entry of the value; cleared for a value outside its table.
    static void GetVideoFormatString(ZKR4VideoFormat format, std::string& text);
    static void GetVideoStandardString(ZKR4Standard standard, std::string& text);
    static void GetFrameRateString(ZKR4FrameRate rate, std::string& text);
};

#endif  // ZKR4STATUS_H
