// Event subscriptions, interrupt and event counts, and the waits of the card.
#include "zkr4card.h"
#include "zkr4interrupts.h"

namespace {

const INTERRUPT_ENUMS kOutputVertical[8] = {eOutput1, eOutput2, eOutput3, eOutput4,
                                            eOutput5, eOutput6, eOutput7, eOutput8};
const INTERRUPT_ENUMS kInputVertical[8] = {eInput1, eInput2, eInput3, eInput4, eInput5, eInput6, eInput7, eInput8};

struct FieldBit {
    uint32_t reg;
    uint32_t bit;
};
const FieldBit kOutputField[8] = {{21, 23}, {21, 5}, {21, 3}, {21, 1}, {265, 9}, {265, 7}, {265, 5}, {265, 3}};
// Input 8 follows the descending pattern of inputs 3-7 on the second status
// register rather than sharing output 8's bit.
const FieldBit kInputField[8] = {{21, 21}, {21, 19}, {265, 21}, {265, 19}, {265, 17}, {265, 15}, {265, 13}, {265, 11}};

// Time-outs of the fixed-time waits.
const uint32_t kAudioWaitMs = 80;
const uint32_t kAudioWrapWaitMs = 3000;
const uint32_t kDMAWaitMs = 100;
const uint32_t kChangeEventWaitMs = 100;

bool ValidChannel(ZKR4Channel channel) { return channel >= ZKR4_CHANNEL1 && channel <= ZKR4_CHANNEL8; }

}  // namespace

INTERRUPT_ENUMS ZKR4OutputVerticalInterrupt(ZKR4Channel channel) {
    return ValidChannel(channel) ? kOutputVertical[channel] : eNumInterruptTypes;
}

INTERRUPT_ENUMS ZKR4InputVerticalInterrupt(ZKR4Channel channel) {
    return ValidChannel(channel) ? kInputVertical[channel] : eNumInterruptTypes;
}

bool ZKR4FieldIDBit(bool input, ZKR4Channel channel, uint32_t* reg, uint32_t* bit) {
    if (!ValidChannel(channel))
        return false;
    const FieldBit& entry = input ? kInputField[channel] : kOutputField[channel];
    *reg = entry.reg;
    *bit = entry.bit;
    return true;
}

// ---------------------------------------------------------------------------
// General forms

bool CZKR4Card::SubscribeEvent(INTERRUPT_ENUMS kind) {
    if (!ZKR4ValidInterrupt(kind))
        return false;
    uint32_t* handle = nullptr;
    return ConfigureSubscription(true, kind, handle);
}

bool CZKR4Card::UnsubscribeEvent(INTERRUPT_ENUMS kind) {
    if (!ZKR4ValidInterrupt(kind))
        return false;
    uint32_t* handle = nullptr;
    return ConfigureSubscription(false, kind, handle);
}

bool CZKR4Card::SubscribeOutputVerticalEvent(ZKR4Channel channel) {
    return SubscribeEvent(ZKR4OutputVerticalInterrupt(channel));
}
bool CZKR4Card::SubscribeInputVerticalEvent(ZKR4Channel channel) {
    return SubscribeEvent(ZKR4InputVerticalInterrupt(channel));
}
bool CZKR4Card::UnsubscribeOutputVerticalEvent(ZKR4Channel channel) {
    return UnsubscribeEvent(ZKR4OutputVerticalInterrupt(channel));
}
bool CZKR4Card::UnsubscribeInputVerticalEvent(ZKR4Channel channel) {
    return UnsubscribeEvent(ZKR4InputVerticalInterrupt(channel));
}

bool CZKR4Card::GetOutputVerticalInterruptCount(uint32_t& count, ZKR4Channel channel) {
    if (!ValidChannel(channel))
        return false;
    return GetInterruptCount(kOutputVertical[channel], &count);
}

bool CZKR4Card::GetInputVerticalInterruptCount(uint32_t& count, ZKR4Channel channel) {
    if (!ValidChannel(channel))
        return false;
    return GetInterruptCount(kInputVertical[channel], &count);
}

bool CZKR4Card::GetInterruptEventCount(INTERRUPT_ENUMS kind, uint32_t& count) {
    if (!ZKR4ValidInterrupt(kind))
        return false;
    count = EventCount(kind);
    return true;
}

bool CZKR4Card::SetInterruptEventCount(INTERRUPT_ENUMS kind, uint32_t count) {
    if (!ZKR4ValidInterrupt(kind))
        return false;
    SetEventCount(kind, count);
    return true;
}

bool CZKR4Card::GetOutputVerticalEventCount(uint32_t& count, ZKR4Channel channel) {
    return GetInterruptEventCount(ZKR4OutputVerticalInterrupt(channel), count);
}
bool CZKR4Card::GetInputVerticalEventCount(uint32_t& count, ZKR4Channel channel) {
    return GetInterruptEventCount(ZKR4InputVerticalInterrupt(channel), count);
}
bool CZKR4Card::SetOutputVerticalEventCount(uint32_t count, ZKR4Channel channel) {
    return SetInterruptEventCount(ZKR4OutputVerticalInterrupt(channel), count);
}
bool CZKR4Card::SetInputVerticalEventCount(uint32_t count, ZKR4Channel channel) {
    return SetInterruptEventCount(ZKR4InputVerticalInterrupt(channel), count);
}

bool CZKR4Card::WaitForOutputVerticalInterrupt(ZKR4Channel channel) {
    if (!ValidChannel(channel))
        return false;
    return WaitForInterrupt(kOutputVertical[channel], kZKR4VerticalInterruptTimeoutMs);
}

bool CZKR4Card::WaitForInputVerticalInterrupt(ZKR4Channel channel) {
    if (!ValidChannel(channel))
        return false;
    return WaitForInterrupt(kInputVertical[channel], kZKR4VerticalInterruptTimeoutMs);
}

bool CZKR4Card::WaitForOutputFieldID(ZKR4FieldID field, ZKR4Channel channel) {
    uint32_t reg = 0, bit = 0;
    if (!ZKR4FieldIDBit(false, channel, &reg, &bit))
        return false;
    bool result = WaitForOutputVerticalInterrupt(channel);
    uint32_t value = 0;
    ReadRegister(reg, value);
    if (((value >> bit) & 1) == uint32_t(field))
        return result;
    return WaitForOutputVerticalInterrupt(channel);
}

bool CZKR4Card::WaitForInputFieldID(ZKR4FieldID field, ZKR4Channel channel) {
    uint32_t reg = 0, bit = 0;
    if (!ZKR4FieldIDBit(true, channel, &reg, &bit))
        return false;
    bool result = WaitForInputVerticalInterrupt(channel);
    uint32_t value = 0;
    ReadRegister(reg, value);
    if (((value >> bit) & 1) == uint32_t(field))
        return result;
    return WaitForInputVerticalInterrupt(channel);
}

// ---------------------------------------------------------------------------
// Per-source forms

#define ZKR4_SUBSCRIBE(Name, kind)                                                  \
    bool CZKR4Card::Subscribe##Name() {                                            \
        uint32_t* handle = nullptr;                                                 \
        return ConfigureSubscription(true, kind, handle);                          \
    }                                                                               \
    bool CZKR4Card::Unsubscribe##Name() {                                          \
        uint32_t* handle = nullptr;                                                 \
        return ConfigureSubscription(false, kind, handle);                         \
    }
ZKR4_SUBSCRIBE(OutputVerticalEvent, eOutput1)
ZKR4_SUBSCRIBE(Output2VerticalEvent, eOutput2)
ZKR4_SUBSCRIBE(Output3VerticalEvent, eOutput3)
ZKR4_SUBSCRIBE(Output4VerticalEvent, eOutput4)
ZKR4_SUBSCRIBE(Output5VerticalEvent, eOutput5)
ZKR4_SUBSCRIBE(Output6VerticalEvent, eOutput6)
ZKR4_SUBSCRIBE(Output7VerticalEvent, eOutput7)
ZKR4_SUBSCRIBE(Output8VerticalEvent, eOutput8)
ZKR4_SUBSCRIBE(Input1VerticalEvent, eInput1)
ZKR4_SUBSCRIBE(Input2VerticalEvent, eInput2)
ZKR4_SUBSCRIBE(Input3VerticalEvent, eInput3)
ZKR4_SUBSCRIBE(Input4VerticalEvent, eInput4)
ZKR4_SUBSCRIBE(Input5VerticalEvent, eInput5)
ZKR4_SUBSCRIBE(Input6VerticalEvent, eInput6)
ZKR4_SUBSCRIBE(Input7VerticalEvent, eInput7)
ZKR4_SUBSCRIBE(Input8VerticalEvent, eInput8)
ZKR4_SUBSCRIBE(AudioInterruptEvent, eAudio)
ZKR4_SUBSCRIBE(AudioInWrapInterruptEvent, eAudioInWrap)
ZKR4_SUBSCRIBE(AudioOutWrapInterruptEvent, eAudioOutWrap)
ZKR4_SUBSCRIBE(UartTxInterruptEvent, eUart1Tx)
ZKR4_SUBSCRIBE(UartRxInterruptEvent, eUart1Rx)
ZKR4_SUBSCRIBE(Uart2TxInterruptEvent, eUart2Tx)
ZKR4_SUBSCRIBE(Uart2RxInterruptEvent, eUart2Rx)
ZKR4_SUBSCRIBE(HDMIHotplugInterruptEvent, eHDMIRxV2HotplugDetect)
ZKR4_SUBSCRIBE(AuxVerticalInterruptEvent, eAuxVerticalInterrupt)
ZKR4_SUBSCRIBE(DMA1InterruptEvent, eDMA1)
ZKR4_SUBSCRIBE(DMA2InterruptEvent, eDMA2)
ZKR4_SUBSCRIBE(DMA3InterruptEvent, eDMA3)
ZKR4_SUBSCRIBE(DMA4InterruptEvent, eDMA4)
ZKR4_SUBSCRIBE(ChangeEvent, eChangeEvent)
#undef ZKR4_SUBSCRIBE

// Vertical sources count through the channel forms, the others directly.
#define ZKR4_CHANNEL_COUNTS(IntName, EventName, Form, channel)                            \
    bool CZKR4Card::IntName(uint32_t* count) {                                           \
        return count != nullptr && Get##Form##VerticalInterruptCount(*count, channel);   \
    }                                                                                     \
    bool CZKR4Card::EventName(uint32_t* count) {                                         \
        return count != nullptr && Get##Form##VerticalEventCount(*count, channel);       \
    }
#define ZKR4_KIND_COUNTS(IntName, EventName, kind)                                                   \
    bool CZKR4Card::IntName(uint32_t* count) { return count != nullptr && GetInterruptCount(kind, count); } \
    bool CZKR4Card::EventName(uint32_t* count) {                                                    \
        return count != nullptr && GetInterruptEventCount(kind, *count);                            \
    }
ZKR4_CHANNEL_COUNTS(GetOutputVerticalInterruptCount, GetOutputVerticalEventCount, Output, ZKR4_CHANNEL1)
ZKR4_CHANNEL_COUNTS(GetOutput2VerticalInterruptCount, GetOutput2VerticalEventCount, Output, ZKR4_CHANNEL2)
ZKR4_CHANNEL_COUNTS(GetOutput3VerticalInterruptCount, GetOutput3VerticalEventCount, Output, ZKR4_CHANNEL3)
ZKR4_CHANNEL_COUNTS(GetOutput4VerticalInterruptCount, GetOutput4VerticalEventCount, Output, ZKR4_CHANNEL4)
ZKR4_CHANNEL_COUNTS(GetOutput5VerticalInterruptCount, GetOutput5VerticalEventCount, Output, ZKR4_CHANNEL5)
ZKR4_CHANNEL_COUNTS(GetOutput6VerticalInterruptCount, GetOutput6VerticalEventCount, Output, ZKR4_CHANNEL6)
ZKR4_CHANNEL_COUNTS(GetOutput7VerticalInterruptCount, GetOutput7VerticalEventCount, Output, ZKR4_CHANNEL7)
ZKR4_CHANNEL_COUNTS(GetOutput8VerticalInterruptCount, GetOutput8VerticalEventCount, Output, ZKR4_CHANNEL8)
ZKR4_CHANNEL_COUNTS(GetInput1VerticalInterruptCount, GetInput1VerticalEventCount, Input, ZKR4_CHANNEL1)
ZKR4_CHANNEL_COUNTS(GetInput2VerticalInterruptCount, GetInput2VerticalEventCount, Input, ZKR4_CHANNEL2)
ZKR4_CHANNEL_COUNTS(GetInput3VerticalInterruptCount, GetInput3VerticalEventCount, Input, ZKR4_CHANNEL3)
ZKR4_CHANNEL_COUNTS(GetInput4VerticalInterruptCount, GetInput4VerticalEventCount, Input, ZKR4_CHANNEL4)
ZKR4_CHANNEL_COUNTS(GetInput5VerticalInterruptCount, GetInput5VerticalEventCount, Input, ZKR4_CHANNEL5)
ZKR4_CHANNEL_COUNTS(GetInput6VerticalInterruptCount, GetInput6VerticalEventCount, Input, ZKR4_CHANNEL6)
ZKR4_CHANNEL_COUNTS(GetInput7VerticalInterruptCount, GetInput7VerticalEventCount, Input, ZKR4_CHANNEL7)
ZKR4_CHANNEL_COUNTS(GetInput8VerticalInterruptCount, GetInput8VerticalEventCount, Input, ZKR4_CHANNEL8)
ZKR4_KIND_COUNTS(GetAudioInterruptCount, GetAudioInterruptEventCount, eAudio)
ZKR4_KIND_COUNTS(GetAudioInWrapInterruptCount, GetAudioInWrapInterruptEventCount, eAudioInWrap)
ZKR4_KIND_COUNTS(GetAudioOutWrapInterruptCount, GetAudioOutWrapInterruptEventCount, eAudioOutWrap)
ZKR4_KIND_COUNTS(GetAuxVerticalInterruptCount, GetAuxVerticalEventCount, eAuxVerticalInterrupt)
#undef ZKR4_CHANNEL_COUNTS
#undef ZKR4_KIND_COUNTS

#define ZKR4_CHANNEL_SETTER(Name, Form, channel) \
    bool CZKR4Card::Name(uint32_t count) { return Set##Form##VerticalEventCount(count, channel); }
#define ZKR4_KIND_SETTER(Name, kind) \
    bool CZKR4Card::Name(uint32_t count) { return SetInterruptEventCount(kind, count); }
ZKR4_CHANNEL_SETTER(SetOutput2VerticalEventCount, Output, ZKR4_CHANNEL2)
ZKR4_CHANNEL_SETTER(SetOutput3VerticalEventCount, Output, ZKR4_CHANNEL3)
ZKR4_CHANNEL_SETTER(SetOutput4VerticalEventCount, Output, ZKR4_CHANNEL4)
ZKR4_CHANNEL_SETTER(SetOutput5VerticalEventCount, Output, ZKR4_CHANNEL5)
ZKR4_CHANNEL_SETTER(SetOutput6VerticalEventCount, Output, ZKR4_CHANNEL6)
ZKR4_CHANNEL_SETTER(SetOutput7VerticalEventCount, Output, ZKR4_CHANNEL7)
ZKR4_CHANNEL_SETTER(SetOutput8VerticalEventCount, Output, ZKR4_CHANNEL8)
ZKR4_CHANNEL_SETTER(SetInput1VerticalEventCount, Input, ZKR4_CHANNEL1)
ZKR4_CHANNEL_SETTER(SetInput2VerticalEventCount, Input, ZKR4_CHANNEL2)
ZKR4_CHANNEL_SETTER(SetInput3VerticalEventCount, Input, ZKR4_CHANNEL3)
ZKR4_CHANNEL_SETTER(SetInput4VerticalEventCount, Input, ZKR4_CHANNEL4)
ZKR4_CHANNEL_SETTER(SetInput5VerticalEventCount, Input, ZKR4_CHANNEL5)
ZKR4_CHANNEL_SETTER(SetInput6VerticalEventCount, Input, ZKR4_CHANNEL6)
ZKR4_CHANNEL_SETTER(SetInput7VerticalEventCount, Input, ZKR4_CHANNEL7)
ZKR4_CHANNEL_SETTER(SetInput8VerticalEventCount, Input, ZKR4_CHANNEL8)
ZKR4_KIND_SETTER(SetAudioInterruptEventCount, eAudio)
ZKR4_KIND_SETTER(SetAudioInWrapInterruptEventCount, eAudioInWrap)
ZKR4_KIND_SETTER(SetAudioOutWrapInterruptEventCount, eAudioOutWrap)
ZKR4_KIND_SETTER(SetAuxVerticalEventCount, eAuxVerticalInterrupt)
#undef ZKR4_CHANNEL_SETTER
#undef ZKR4_KIND_SETTER

#define ZKR4_CHANNEL_WAIT(Name, Form, channel) \
    bool CZKR4Card::Name() { return WaitFor##Form##VerticalInterrupt(channel); }
#define ZKR4_KIND_WAIT(Name, kind, timeoutMs) \
    bool CZKR4Card::Name() { return WaitForInterrupt(kind, timeoutMs); }
ZKR4_CHANNEL_WAIT(WaitForVerticalInterrupt, Output, ZKR4_CHANNEL1)
ZKR4_CHANNEL_WAIT(WaitForOutput1VerticalInterrupt, Output, ZKR4_CHANNEL1)
ZKR4_CHANNEL_WAIT(WaitForOutput2VerticalInterrupt, Output, ZKR4_CHANNEL2)
ZKR4_CHANNEL_WAIT(WaitForOutput3VerticalInterrupt, Output, ZKR4_CHANNEL3)
ZKR4_CHANNEL_WAIT(WaitForOutput4VerticalInterrupt, Output, ZKR4_CHANNEL4)
ZKR4_CHANNEL_WAIT(WaitForOutput5VerticalInterrupt, Output, ZKR4_CHANNEL5)
ZKR4_CHANNEL_WAIT(WaitForOutput6VerticalInterrupt, Output, ZKR4_CHANNEL6)
ZKR4_CHANNEL_WAIT(WaitForOutput7VerticalInterrupt, Output, ZKR4_CHANNEL7)
ZKR4_CHANNEL_WAIT(WaitForOutput8VerticalInterrupt, Output, ZKR4_CHANNEL8)
ZKR4_CHANNEL_WAIT(WaitForInput1Vertical, Input, ZKR4_CHANNEL1)
ZKR4_CHANNEL_WAIT(WaitForInput2Vertical, Input, ZKR4_CHANNEL2)
ZKR4_CHANNEL_WAIT(WaitForInput3Vertical, Input, ZKR4_CHANNEL3)
ZKR4_CHANNEL_WAIT(WaitForInput4Vertical, Input, ZKR4_CHANNEL4)
ZKR4_CHANNEL_WAIT(WaitForInput5Vertical, Input, ZKR4_CHANNEL5)
ZKR4_CHANNEL_WAIT(WaitForInput6Vertical, Input, ZKR4_CHANNEL6)
ZKR4_CHANNEL_WAIT(WaitForInput7Vertical, Input, ZKR4_CHANNEL7)
ZKR4_CHANNEL_WAIT(WaitForInput8Vertical, Input, ZKR4_CHANNEL8)
ZKR4_KIND_WAIT(WaitForAudioInterrupt, eAudio, kAudioWaitMs)
ZKR4_KIND_WAIT(WaitForAudioInWrapInterrupt, eAudioInWrap, kAudioWrapWaitMs)
ZKR4_KIND_WAIT(WaitForAudioOutWrapInterrupt, eAudioOutWrap, kAudioWrapWaitMs)
ZKR4_KIND_WAIT(WaitForAuxVerticalInterrupt, eAuxVerticalInterrupt, kZKR4VerticalInterruptTimeoutMs)
ZKR4_KIND_WAIT(WaitForDMA1Interrupt, eDMA1, kDMAWaitMs)
ZKR4_KIND_WAIT(WaitForDMA2Interrupt, eDMA2, kDMAWaitMs)
ZKR4_KIND_WAIT(WaitForDMA3Interrupt, eDMA3, kDMAWaitMs)
ZKR4_KIND_WAIT(WaitForDMA4Interrupt, eDMA4, kDMAWaitMs)
ZKR4_KIND_WAIT(WaitForChangeEvent, eChangeEvent, kChangeEventWaitMs)
#undef ZKR4_CHANNEL_WAIT
#undef ZKR4_KIND_WAIT

#define ZKR4_FIELD_WAIT(Name, Form, channel) \
    bool CZKR4Card::Name(ZKR4FieldID field) { return WaitFor##Form##FieldID(field, channel); }
ZKR4_FIELD_WAIT(WaitForFieldID, Output, ZKR4_CHANNEL1)
ZKR4_FIELD_WAIT(WaitForOutput1FieldID, Output, ZKR4_CHANNEL1)
ZKR4_FIELD_WAIT(WaitForOutput2FieldID, Output, ZKR4_CHANNEL2)
ZKR4_FIELD_WAIT(WaitForOutput3FieldID, Output, ZKR4_CHANNEL3)
ZKR4_FIELD_WAIT(WaitForOutput4FieldID, Output, ZKR4_CHANNEL4)
ZKR4_FIELD_WAIT(WaitForOutput5FieldID, Output, ZKR4_CHANNEL5)
ZKR4_FIELD_WAIT(WaitForOutput6FieldID, Output, ZKR4_CHANNEL6)
ZKR4_FIELD_WAIT(WaitForOutput7FieldID, Output, ZKR4_CHANNEL7)
ZKR4_FIELD_WAIT(WaitForOutput8FieldID, Output, ZKR4_CHANNEL8)
ZKR4_FIELD_WAIT(WaitForInput1FieldID, Input, ZKR4_CHANNEL1)
ZKR4_FIELD_WAIT(WaitForInput2FieldID, Input, ZKR4_CHANNEL2)
ZKR4_FIELD_WAIT(WaitForInput3FieldID, Input, ZKR4_CHANNEL3)
ZKR4_FIELD_WAIT(WaitForInput4FieldID, Input, ZKR4_CHANNEL4)
ZKR4_FIELD_WAIT(WaitForInput5FieldID, Input, ZKR4_CHANNEL5)
ZKR4_FIELD_WAIT(WaitForInput6FieldID, Input, ZKR4_CHANNEL6)
ZKR4_FIELD_WAIT(WaitForInput7FieldID, Input, ZKR4_CHANNEL7)
ZKR4_FIELD_WAIT(WaitForInput8FieldID, Input, ZKR4_CHANNEL8)
#undef ZKR4_FIELD_WAIT

#define ZKR4_TIMED_WAIT(Name, kind) \
    bool CZKR4Card::Name(uint32_t timeoutMs) { return WaitForInterrupt(kind, timeoutMs); }
ZKR4_TIMED_WAIT(WaitForUartTxInterruptEvent, eUart1Tx)
ZKR4_TIMED_WAIT(WaitForUart2TxInterruptEvent, eUart2Tx)
ZKR4_TIMED_WAIT(WaitForUartRxInterruptEvent, eUart1Rx)
ZKR4_TIMED_WAIT(WaitForUart2RxInterruptEvent, eUart2Rx)
ZKR4_TIMED_WAIT(WaitForHDMIHotplugInterruptEvent, eHDMIRxV2HotplugDetect)
ZKR4_TIMED_WAIT(WaitForPushButtonChangeInterrupt, ePushButtonChange)
ZKR4_TIMED_WAIT(WaitForLowPowerInterrupt, eLowPower)
ZKR4_TIMED_WAIT(WaitForDisplayFIFOInterrupt, eDisplayFIFO)
ZKR4_TIMED_WAIT(WaitForSATAChangeInterrupt, eSATAChange)
ZKR4_TIMED_WAIT(WaitForTemp1HighInterrupt, eTemp1High)
ZKR4_TIMED_WAIT(WaitForTemp2HighInterrupt, eTemp2High)
ZKR4_TIMED_WAIT(WaitForPowerButtonChangeInterrupt, ePowerButtonChange)
#undef ZKR4_TIMED_WAIT
