/*
 * Controls a tape deck by writing command blocks to a UART of the device and reading the replies.
 * Construction opens the device and SetUp binds the object to one port's registers and interrupts;
 * if that fails the device is closed, and the later transfers refuse to run. Transport commands
 * and the time query go through WriteCommand, which leaves the reply in mResponse for GotACK,
 * GetTimecodeString and LastTime. Each command replaces that reply, so it must be used before the
 * next one is sent. Stepping a frame is a time query followed by a cue.
 */
#include "brodaserialcontrol.h"

#include <cstdio>
#include <cstring>

#include "dialvodevicescanner.h"
#include "zkr4devicefeatures.h"

namespace {

const uint32_t kTransmitterDone = 0x02;
const uint32_t kByteWaiting = 0x10;
const uint32_t kRegMaskRS422Present = 0x100;
const uint32_t kPortEnable = 0xC9;

// The first byte counts the command bytes and is not sent; WriteCommand adds the sum. Play thus
// goes out as 20 01 21.
const uint8_t kPlay[] = {0x02, 0x20, 0x01};
const uint8_t kStop[] = {0x02, 0x20, 0x00};
const uint8_t kFastForward[] = {0x02, 0x20, 0x10};
const uint8_t kRewind[] = {0x02, 0x20, 0x20};
const uint8_t kReversePlay[] = {0x03, 0x21, 0x21, 0x40};
const uint8_t kTimeSense[] = {0x03, 0x61, 0x0C, 0x01};

// Packs two decimal digits into one byte, for values up to 99: 29 becomes 0x29, and FromBcd turns
// it back.
uint8_t ToBcd(uint8_t v) { return uint8_t((v / 10) * 16 + v % 10); }
int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0xF); }

}  // namespace

CBrodaSerialControl::CBrodaSerialControl(uint32_t port) {
    CDialvoDeviceScanner scanner(true);
    mDevice.Open(0, false, ZKR4DeviceType(0), nullptr);
    SetUp(port);
}

CBrodaSerialControl::CBrodaSerialControl(uint16_t deviceIndex, ZKR4DeviceType deviceType, uint32_t port) {
    mDevice.Open(deviceIndex, false, deviceType, nullptr);
    SetUp(port);
}

void CBrodaSerialControl::SetUp(uint32_t port) {
    if (!mDevice.IsOpen())
        return;
    // Ports count from 0, so a port equal to the number of ports is already out of range. Closing
    // the device is what makes Open() report the failure.
    if (port >= ZKR4DeviceGetNumSerialPorts(mDevice.GetDeviceID())) {
        mDevice.Close();
        return;
    }
    if (port == 0) {
        mControlRegister = 72;
        mReceiveRegister = 71;
        mTransmitRegister = 70;
        mTxInterrupt = eUart1Tx;
        mRxInterrupt = eUart1Rx;
    } else {
        mControlRegister = 246;
        mReceiveRegister = 245;
        mTransmitRegister = 244;
        mTxInterrupt = eUart2Tx;
        mRxInterrupt = eUart2Rx;
    }
    uint32_t control = 0;
    // The presence bit is checked before anything is written to the port. The value read here is
    // reused below so that enabling the port keeps the bits already set.
    if (!mDevice.ReadRegister(mControlRegister, &control) || !(control & kRegMaskRS422Present)) {
        std::fprintf(stderr, "UART must be present!\n");
        mDevice.Close();
        return;
    }
    mDevice.WriteRegister(mControlRegister, control | kPortEnable);
    mDevice.EnableInterrupt(mRxInterrupt);
    mDevice.SubscribeEvent(mRxInterrupt);
    mDevice.EnableInterrupt(mTxInterrupt);
    mDevice.SubscribeEvent(mTxInterrupt);
}

CBrodaSerialControl::~CBrodaSerialControl() {
    // If SetUp gave up, the device is already closed and there is no port to switch off.
    if (!mDevice.IsOpen())
        return;
    mDevice.WriteRegister(mControlRegister, 0);
    mDevice.DisableInterrupt(mRxInterrupt);
    mDevice.DisableInterrupt(mTxInterrupt);
    mDevice.Close();
}

bool CBrodaSerialControl::WriteCommand(const uint8_t* block, bool waitForReply) {
    // Cleared before the checks, so that a refused or unanswered command cannot be taken for
    // acknowledged on the strength of an older reply.
    mResponse.count = 0;
    if (!block || block[0] == 0 || block[0] > 14 || !mDevice.IsOpen())
        return false;
    const uint32_t count = block[0];
    uint8_t sum = 0;
    for (uint32_t i = 1; i <= count; i++) {
        mDevice.WriteRegister(mTransmitRegister, block[i]);
        // The sum covers the command bytes without the count and wraps at 8 bits.
        sum = uint8_t(sum + block[i]);
    }
    mDevice.WriteRegister(mTransmitRegister, sum);
    uint32_t control = 0;
    for (int i = 0; i < 3; i++) {
        // The timeout grows with the block: its bytes plus the sum. The status bit, not the result
        // of the wait, decides whether sending is over; after three rounds the code goes on
        // regardless.
        mDevice.WaitForInterrupt(mTxInterrupt, count + 1);
        mDevice.ReadRegister(mControlRegister, &control);
        if (control & kTransmitterDone)
            break;
    }
    // Without a reply to wait for, true means only that the bytes were written, not that the deck
    // accepted them.
    if (!waitForReply)
        return true;
    for (int i = 0; i < 3; i++) {
        WaitForRxInterrupt();
        mDevice.ReadRegister(mControlRegister, &control);
        if (control & kByteWaiting) {
            // The waiting flag shows only that a reply has begun. Reading at once could find the
            // receiver empty between two bytes and cut the reply short.
            mDevice.SleepMs(64);  // the rest of the reply
            break;
        }
    }
    // The bound ends the loop if the flag never clears. Bytes that no longer fit are still read,
    // so they do not linger ahead of the next reply.
    for (int i = 0; i < 1000; i++) {
        mDevice.ReadRegister(mControlRegister, &control);
        if (!(control & kByteWaiting))
            break;
        uint32_t byte = 0;
        mDevice.ReadRegister(mReceiveRegister, &byte);
        if (mResponse.count < sizeof mResponse.bytes)
            mResponse.bytes[mResponse.count++] = uint8_t(byte);
    }
    // A full buffer of 64 counts as a failure, since it cannot be told from a longer reply that
    // was cut.
    return mResponse.count >= 1 && mResponse.count <= 63;
}

// Sends the bytes as given: unlike WriteCommand it adds no sum, and it leaves mResponse alone.
bool CBrodaSerialControl::WriteTxBuffer(const uint8_t* bytes, uint32_t length) {
    if (!mDevice.IsOpen())
        return false;
    for (uint32_t i = 0; i < length; i++)
        mDevice.WriteRegister(mTransmitRegister, bytes[i]);
    return WaitForTxInterrupt();
}

// Takes what is waiting now without blocking. Bytes beyond the maximum stay in the receiver for
// the next call; an empty receiver gives count 0 and false.
bool CBrodaSerialControl::ReadRxBuffer(uint8_t* buffer, uint32_t* count, uint32_t maximum) {
    if (!mDevice.IsOpen() || !buffer || !count)
        return false;
    uint32_t n = 0, control = 0;
    mDevice.ReadRegister(mControlRegister, &control);
    while ((control & kByteWaiting) && n < maximum) {
        uint32_t byte = 0;
        mDevice.ReadRegister(mReceiveRegister, &byte);
        buffer[n++] = uint8_t(byte);
        mDevice.ReadRegister(mControlRegister, &control);
    }
    *count = n;
    return n > 0;
}

bool CBrodaSerialControl::GotACK() const {
    // The acknowledgement is 10 01 followed by its own sum, 11.
    return mResponse.count == 3 && mResponse.bytes[0] == 0x10 && mResponse.bytes[1] == 0x01 &&
           mResponse.bytes[2] == 0x11;
}

bool CBrodaSerialControl::WaitForRxInterrupt() {
    return mDevice.IsOpen() && mDevice.WaitForInterrupt(mRxInterrupt, 50);
}

bool CBrodaSerialControl::WaitForTxInterrupt() {
    return mDevice.IsOpen() && mDevice.WaitForInterrupt(mTxInterrupt, 50);
}

int32_t CBrodaSerialControl::Transport(const uint8_t* block) {
    // The result can be ignored: a failed command leaves a count other than 3, which GotACK
    // rejects.
    WriteCommand(block, true);
    return GotACK() ? 1 : 0;
}

int32_t CBrodaSerialControl::Play() { return Transport(kPlay); }
int32_t CBrodaSerialControl::ReversePlay() { return Transport(kReversePlay); }
int32_t CBrodaSerialControl::Stop() { return Transport(kStop); }
int32_t CBrodaSerialControl::FastForward() { return Transport(kFastForward); }
int32_t CBrodaSerialControl::Rewind() { return Transport(kRewind); }

int32_t CBrodaSerialControl::GotoFrameByHoursMinutesSeconds(uint8_t hours, uint8_t minutes, uint8_t seconds,
                                                             uint8_t frames) {
    // The time goes out with the frames first. 01:02:03:04 becomes 24 31 04 03 02 01, and the sum
    // is 5F.
    const uint8_t cue[] = {0x06, 0x24, 0x31, ToBcd(frames), ToBcd(seconds), ToBcd(minutes), ToBcd(hours)};
    return Transport(cue);
}

int32_t CBrodaSerialControl::GetTimecodeString(char* text) {
    // Six bytes are needed because the time occupies bytes 2 to 5, after the two command bytes.
    if (!WriteCommand(kTimeSense, true) || mResponse.count < 6)
        return 0;  // no time from the deck
    // A null text asks only for the query; the frame steps use this and then take the time from
    // mResponse.
    if (!text)
        return 1;
    static const char kDigits[] = "0123456789";
    auto digit = [](uint32_t nibble) { return nibble > 9 ? '0' : kDigits[nibble]; };
    const uint8_t* r = mResponse.bytes;
    // Reverses the reply's order to put hours first. The mask drops the two high bits of the
    // frames byte, so 0x69 reads as 29.
    const uint8_t fields[4] = {r[5], r[4], r[3], uint8_t(r[2] & 0x3F)};
    for (int i = 0; i < 4; i++) {
        text[i * 3] = digit(fields[i] >> 4);
        text[i * 3 + 1] = digit(fields[i] & 0xF);
        text[i * 3 + 2] = i < 3 ? ':' : '\0';
    }
    return 1;
}

// Does not check the reply's length, so call it only after GetTimecodeString has succeeded.
void CBrodaSerialControl::LastTime(int* hours, int* minutes, int* seconds, int* frames) const {
    const uint8_t* r = mResponse.bytes;
    *frames = FromBcd(r[2] & 0x3F);
    *seconds = FromBcd(r[3]);
    *minutes = FromBcd(r[4]);
    *hours = FromBcd(r[5]);
}

int32_t CBrodaSerialControl::AdvanceFrame() {
    if (!GetTimecodeString(nullptr))
        return 0;
    int h, m, s, f;
    LastTime(&h, &m, &s, &f);
    // Frames run from 0 to 29, with each overflow carried upwards: 00:59:59:29 steps to
    // 01:00:00:00.
    if (f >= 29) {
        f = 0;
        if (++s == 60) {
            s = 0;
            if (++m == 60) {
                m = 0;
                h++;
            }
        }
    } else {
        f++;
    }
    return GotoFrameByHoursMinutesSeconds(uint8_t(h), uint8_t(m), uint8_t(s), uint8_t(f));
}

int32_t CBrodaSerialControl::BackFrame() {
    if (!GetTimecodeString(nullptr))
        return 0;
    int h, m, s, f;
    LastTime(&h, &m, &s, &f);
    // The start is handled first, as borrowing from it would end at 00:59:59:29.
    if (h == 0 && m == 0 && s == 0 && f == 0)
        return GotoFrameByHoursMinutesSeconds(0, 0, 0, 0);  // nothing before the start
    // Borrows in the opposite direction to AdvanceFrame: 01:00:00:00 steps back to 00:59:59:29.
    if (f == 0) {
        f = 29;
        if (--s < 0) {
            s = 59;
            if (--m < 0) {
                m = 59;
                if (h > 0)
                    h--;
            }
        }
    } else {
        f--;
    }
    return GotoFrameByHoursMinutesSeconds(uint8_t(h), uint8_t(m), uint8_t(s), uint8_t(f));
}
