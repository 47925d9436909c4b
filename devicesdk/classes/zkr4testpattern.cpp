// Test-pattern layer of the card.
#include "zkr4testpattern.h"

CZKR4TestPattern::CZKR4TestPattern() { Init(); }

CZKR4TestPattern::CZKR4TestPattern(uint16_t boardNumber, bool displayError, uint16_t boardType,
                                   bool autoRouteOnBroda2, const char* hostName, ZKR4Channel channel)
    : CZKR4Status(boardNumber, displayError, ZKR4DeviceType(boardType), hostName),
      _channel(channel),
      _autoRouteOnBroda2(autoRouteOnBroda2) {
    Init();
}

CZKR4TestPattern::~CZKR4TestPattern() = default;

void CZKR4TestPattern::SetChannel(ZKR4Channel channel) { _channel = channel; }
ZKR4Channel CZKR4TestPattern::GetChannel() { return _channel; }
void CZKR4TestPattern::SetAutoRouteOnBroda2(bool enable) { _autoRouteOnBroda2 = enable; }
bool CZKR4TestPattern::GetAutoRouteOnBroda2() { return _autoRouteOnBroda2; }
void CZKR4TestPattern::Init() {}
