// Status strings of the card.
#include "zkr4status.h"

#include "zkr4utils.h"
#include "zkr4utils_names.h"

namespace {

const char* const ZKR4VideoStandardStrings[] = {"1080i", "720p", "525", "625", "1080p", "2k"};

// The entry of a table of texts, or the empty text outside it.
template <size_t N>
void TableText(const char* const (&table)[N], int32_t value, std::string& text) {
    if (value < 0 || size_t(value) >= N || table[value] == nullptr)
        text.clear();
    else
        text = table[value];
}

}  // namespace

CZKR4Status::CZKR4Status(uint16_t deviceIndex, bool displayError, ZKR4DeviceType deviceType, const char* hostName)
    : CZKR4Card(deviceIndex, displayError, deviceType, hostName) {}

void CZKR4Status::GetBoardString(std::string& text) { GetZKR4BoardString(GetBoardID(), text); }

void CZKR4Status::GetFrameBufferVideoFormatString(std::string& text) {
    ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
    if (GetVideoFormat(format, ZKR4_CHANNEL1))
        GetVideoFormatString(format, text);
    else
        text = "Unsupported format";
}

void CZKR4Status::GetInputVideoFormatString(int32_t inputSource, std::string& text) {
    GetVideoFormatString(GetInputVideoFormat(ZKR4InputSource(inputSource), false), text);
}

// SDI inputs 1 to 8 are these input sources.
void CZKR4Status::GetInput1VideoFormatString(std::string& text) { GetInputVideoFormatString(0, text); }
void CZKR4Status::GetInput2VideoFormatString(std::string& text) { GetInputVideoFormatString(2, text); }
void CZKR4Status::GetInput3VideoFormatString(std::string& text) { GetInputVideoFormatString(6, text); }
void CZKR4Status::GetInput4VideoFormatString(std::string& text) { GetInputVideoFormatString(7, text); }
void CZKR4Status::GetInput5VideoFormatString(std::string& text) { GetInputVideoFormatString(14, text); }
void CZKR4Status::GetInput6VideoFormatString(std::string& text) { GetInputVideoFormatString(15, text); }
void CZKR4Status::GetInput7VideoFormatString(std::string& text) { GetInputVideoFormatString(16, text); }
void CZKR4Status::GetInput8VideoFormatString(std::string& text) { GetInputVideoFormatString(17, text); }

void CZKR4Status::GetHDMIInputVideoFormatString(std::string& text) {
    GetVideoFormatString(GetHDMIInputVideoFormat(), text);
}
void CZKR4Status::GetAnalogInputVideoFormatString(std::string& text) {
    GetVideoFormatString(GetAnalogInputVideoFormat(), text);
}
void CZKR4Status::GetReferenceVideoFormatString(std::string& text) {
    GetVideoFormatString(GetReferenceVideoFormat(), text);
}

void CZKR4Status::GetVideoFormatString(ZKR4VideoFormat format, std::string& text) {
    TableText(ZKR4VideoFormatStrings, format, text);
}

void CZKR4Status::GetVideoStandardString(ZKR4Standard standard, std::string& text) {
    TableText(ZKR4VideoStandardStrings, standard, text);
}

void CZKR4Status::GetFrameRateString(ZKR4FrameRate rate, std::string& text) {
    TableText(ZKR4FrameRateStrings, rate, text);
}
