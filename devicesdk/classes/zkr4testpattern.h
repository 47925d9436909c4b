// Still pictures into a channel's frame buffer: numbered test patterns
// rendered in the channel's pixel format, or a caller's finished picture.
#ifndef ZKR4TESTPATTERN_H
#define ZKR4TESTPATTERN_H

#include "zkr4status.h"

class CZKR4TestPattern : public CZKR4Status {
public:
    CZKR4TestPattern();
    CZKR4TestPattern(uint16_t boardNumber, bool displayError, uint16_t boardType, bool autoRouteOnBroda2,
                     const char* hostName = nullptr, ZKR4Channel channel = ZKR4_CHANNEL1);
    ~CZKR4TestPattern() override;

    virtual void SetChannel(ZKR4Channel channel);
    virtual ZKR4Channel GetChannel();
    virtual void SetAutoRouteOnBroda2(bool enable);
    virtual bool GetAutoRouteOnBroda2();
    virtual void Init();

protected:
    ZKR4Channel _channel = ZKR4_CHANNEL1;
    bool _autoRouteOnBroda2 = false;
};

#endif  // ZKR4TESTPATTERN_H
