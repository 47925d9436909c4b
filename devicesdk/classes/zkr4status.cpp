// Status strings of the card.
#include "zkr4status.h"

#include "zkr4utils.h"

namespace {
const char* const ZKR4VideoStandardStrings[] = {"1080i", "720p", "525", "625", "1080p", "2k"};
}

CZKR4Status::CZKR4Status(uint16_t deviceIndex, bool displayError, ZKR4DeviceType deviceType, const char* hostName)
    : CZKR4Card(deviceIndex, displayError, deviceType, hostName) {}

void CZKR4Status::GetBoardString(std::string& text) { GetZKR4BoardString(GetBoardID(), text); }

void CZKR4Status::GetVideoStandardString(ZKR4Standard standard, std::string& text) {
    if (standard < 0 || standard >= ZKR4Standard(sizeof ZKR4VideoStandardStrings / sizeof ZKR4VideoStandardStrings[0])) {
        text.clear();
        return;
    }
    text = ZKR4VideoStandardStrings[standard];
}
