// Sony 9-pin deck control over the RS-422 UART of the older card family: a
// port of a device, single transport, time-sense and cue commands, each a
// block of command bytes and an 8-bit sum, with the reply read back.
// Operations return 1 on success, 0 on failure and -1 when not supported.
#pragma once

#include <cstdint>

#include "zkr4card.h"

class CBaseMachineControl {
public:
    virtual ~CBaseMachineControl() = default;
    virtual int32_t Open() = 0;
    virtual int32_t Close() = 0;
    virtual int32_t Play() { return -1; }
    virtual int32_t ReversePlay() { return -1; }
    virtual int32_t Stop() { return -1; }
    virtual int32_t FastForward() { return -1; }
    virtual int32_t Rewind() { return -1; }
    virtual int32_t AdvanceFrame() { return -1; }
    virtual int32_t BackFrame() { return -1; }
    // The buffer holds at least 12 bytes.
    virtual int32_t GetTimecodeString(char*) { return -1; }
    virtual int32_t GotoFrameByString(char*) { return -1; }
    virtual int32_t GotoFrameByInteger(uint32_t) { return -1; }
    virtual int32_t GotoFrameByHoursMinutesSeconds(uint8_t, uint8_t, uint8_t, uint8_t) { return -1; }
    virtual int32_t RecordAtFrame(uint32_t) { return -1; }
    virtual int32_t Loop(uint32_t, uint32_t) { return -1; }
};

// The reply of the last command: a count, then the bytes.
struct BrodaSerialResponse {
    uint8_t count;
    uint8_t bytes[64];
};

class CBrodaSerialControl : public CBaseMachineControl {
public:
    // Device 0 of Dialvo's scan pass.
    explicit CBrodaSerialControl(uint32_t port);
    CBrodaSerialControl(uint16_t deviceIndex, ZKR4DeviceType deviceType, uint32_t port);
    ~CBrodaSerialControl() override;

    int32_t Open() override { return mDevice.IsOpen() ? 1 : 0; }
    int32_t Close() override { return 1; }
    int32_t Play() override;
    int32_t ReversePlay() override;
    int32_t Stop() override;
    int32_t FastForward() override;
    int32_t Rewind() override;
    // Step from the deck's time by one frame at 30 frames a second and cue
    // there; 0 when the deck does not tell its time or does not acknowledge.
    int32_t AdvanceFrame() override;
    int32_t BackFrame() override;
    // "HH:MM:SS:FF"; 0, with the text unchanged, when the deck does not answer.
    int32_t GetTimecodeString(char* text) override;
    int32_t GotoFrameByHoursMinutesSeconds(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t frames) override;

    virtual const BrodaSerialResponse* GetLastResponse() const { return &mResponse; }
    // block: count byte, then that many command bytes (1 to 14).
    virtual bool WriteCommand(const uint8_t* block, bool waitForReply);
    virtual bool WriteTxBuffer(const uint8_t* bytes, uint32_t length);
    virtual bool ReadRxBuffer(uint8_t* buffer, uint32_t* count, uint32_t maximum);
    virtual bool GotACK() const;
    virtual bool WaitForRxInterrupt();
    virtual bool WaitForTxInterrupt();

    CBrodaSerialControl(const CBrodaSerialControl&) = delete;
    CBrodaSerialControl& operator=(const CBrodaSerialControl&) = delete;

private:
    void SetUp(uint32_t port);
    int32_t Transport(const uint8_t* block);
    // The time of the last reply (frames' tens masked to two bits).
    void LastTime(int* hours, int* minutes, int* seconds, int* frames) const;

    CZKR4Card mDevice;
    uint32_t mControlRegister = 0;
    uint32_t mReceiveRegister = 0;
    uint32_t mTransmitRegister = 0;
    INTERRUPT_ENUMS mTxInterrupt = eUart1Tx;
    INTERRUPT_ENUMS mRxInterrupt = eUart1Rx;
    BrodaSerialResponse mResponse = {};
};
