// Interrupt enables, disables and mask reads of the card.
#include "zkr4card.h"
#include "zkr4interrupts.h"

namespace {
enum { kRegVidIntControl = 20, kRegVidIntControl2 = 266 };
}

bool CZKR4Card::EnableInterrupt(INTERRUPT_ENUMS kind) {
    if (!ZKR4ValidInterrupt(kind))
        return false;
    return ConfigureInterrupt(true, kind);
}

bool CZKR4Card::DisableInterrupt(INTERRUPT_ENUMS kind) {
    if (!ZKR4ValidInterrupt(kind))
        return false;
    return ConfigureInterrupt(false, kind);
}

bool CZKR4Card::EnableOutputInterrupt(ZKR4Channel channel) {
    return EnableInterrupt(ZKR4OutputVerticalInterrupt(channel));
}
bool CZKR4Card::EnableInputInterrupt(ZKR4Channel channel) { return EnableInterrupt(ZKR4InputVerticalInterrupt(channel)); }
bool CZKR4Card::DisableOutputInterrupt(ZKR4Channel channel) {
    return DisableInterrupt(ZKR4OutputVerticalInterrupt(channel));
}
bool CZKR4Card::DisableInputInterrupt(ZKR4Channel channel) {
    return DisableInterrupt(ZKR4InputVerticalInterrupt(channel));
}

bool CZKR4Card::GetCurrentInterruptMask(uint32_t& mask) { return ReadRegister(kRegVidIntControl, mask); }

bool CZKR4Card::GetCurrentInterruptMasks(uint32_t& mask, uint32_t& mask2) {
    return ReadRegister(kRegVidIntControl, mask) && ReadRegister(kRegVidIntControl2, mask2);
}

#define ZKR4_CHANNEL_ENABLE(Name, Form, channel)                              \
    bool CZKR4Card::Enable##Name() { return Enable##Form##Interrupt(channel); } \
    bool CZKR4Card::Disable##Name() { return Disable##Form##Interrupt(channel); }
#define ZKR4_KIND_ENABLE(Name, kind)                                  \
    bool CZKR4Card::Enable##Name() { return EnableInterrupt(kind); } \
    bool CZKR4Card::Disable##Name() { return DisableInterrupt(kind); }

ZKR4_CHANNEL_ENABLE(VerticalInterrupt, Output, ZKR4_CHANNEL1)
ZKR4_CHANNEL_ENABLE(Output2VerticalInterrupt, Output, ZKR4_CHANNEL2)
ZKR4_CHANNEL_ENABLE(Output3VerticalInterrupt, Output, ZKR4_CHANNEL3)
ZKR4_CHANNEL_ENABLE(Output4VerticalInterrupt, Output, ZKR4_CHANNEL4)
ZKR4_CHANNEL_ENABLE(Output5VerticalInterrupt, Output, ZKR4_CHANNEL5)
ZKR4_CHANNEL_ENABLE(Output6VerticalInterrupt, Output, ZKR4_CHANNEL6)
ZKR4_CHANNEL_ENABLE(Output7VerticalInterrupt, Output, ZKR4_CHANNEL7)
ZKR4_CHANNEL_ENABLE(Output8VerticalInterrupt, Output, ZKR4_CHANNEL8)
ZKR4_CHANNEL_ENABLE(Input1Interrupt, Input, ZKR4_CHANNEL1)
ZKR4_CHANNEL_ENABLE(Input2Interrupt, Input, ZKR4_CHANNEL2)
ZKR4_CHANNEL_ENABLE(Input3Interrupt, Input, ZKR4_CHANNEL3)
ZKR4_CHANNEL_ENABLE(Input4Interrupt, Input, ZKR4_CHANNEL4)
ZKR4_CHANNEL_ENABLE(Input5Interrupt, Input, ZKR4_CHANNEL5)
ZKR4_CHANNEL_ENABLE(Input6Interrupt, Input, ZKR4_CHANNEL6)
ZKR4_CHANNEL_ENABLE(Input7Interrupt, Input, ZKR4_CHANNEL7)
ZKR4_CHANNEL_ENABLE(Input8Interrupt, Input, ZKR4_CHANNEL8)
ZKR4_KIND_ENABLE(AudioInterrupt, eAudio)
ZKR4_KIND_ENABLE(AudioInWrapInterrupt, eAudioInWrap)
ZKR4_KIND_ENABLE(AudioOutWrapInterrupt, eAudioOutWrap)
ZKR4_KIND_ENABLE(UartTxInterrupt, eUart1Tx)
ZKR4_KIND_ENABLE(Uart2TxInterrupt, eUart2Tx)
ZKR4_KIND_ENABLE(UartRxInterrupt, eUart1Rx)
ZKR4_KIND_ENABLE(Uart2RxInterrupt, eUart2Rx)
ZKR4_KIND_ENABLE(HDMIHotplugInterrupt, eHDMIRxV2HotplugDetect)
ZKR4_KIND_ENABLE(AuxVerticalInterrupt, eAuxVerticalInterrupt)
