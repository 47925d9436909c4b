#include "ninepindeck.h"

namespace vyxtest {

namespace {
uint8_t Bcd(int v) { return uint8_t((v / 10) << 4 | (v % 10)); }
int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0xF); }
uint8_t Sum(const std::vector<uint8_t>& bytes, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += bytes[i];
    return uint8_t(sum);
}
}  // namespace

NinePinDeck::NinePinDeck() { vyxsim::SetUartPeer(this); }

NinePinDeck::~NinePinDeck() { vyxsim::SetUartPeer(nullptr); }

void NinePinDeck::SetTime(int hours, int minutes, int seconds, int frames) {
    std::lock_guard<std::mutex> g(mLock);
    mHours = hours;
    mMinutes = minutes;
    mSeconds = seconds;
    mFrames = frames;
    mFramesByte = -1;
}

void NinePinDeck::GetTime(int* hours, int* minutes, int* seconds, int* frames) const {
    std::lock_guard<std::mutex> g(mLock);
    *hours = mHours;
    *minutes = mMinutes;
    *seconds = mSeconds;
    *frames = mFrames;
}

void NinePinDeck::SetFramesByte(uint8_t value) {
    std::lock_guard<std::mutex> g(mLock);
    mFramesByte = value;
}

void NinePinDeck::Script(const std::vector<uint8_t>& answer, int times) {
    std::lock_guard<std::mutex> g(mLock);
    for (int i = 0; i < times; i++)
        mScript.push_back(answer);
}

void NinePinDeck::SetSilent(bool silent) {
    std::lock_guard<std::mutex> g(mLock);
    mSilent = silent;
}

std::vector<std::vector<uint8_t>> NinePinDeck::Received() const {
    std::lock_guard<std::mutex> g(mLock);
    return mReceived;
}

size_t NinePinDeck::Rejected() const {
    std::lock_guard<std::mutex> g(mLock);
    return mRejected;
}

std::vector<uint8_t> NinePinDeck::Transmitted(const std::string&, uint32_t, uint8_t byte) {
    std::lock_guard<std::mutex> g(mLock);
    mPending.push_back(byte);
    // CMD1's low nibble counts the data bytes after CMD2; a checksum ends the block.
    size_t whole = 2 + (mPending[0] & 0x0F) + 1;
    if (mPending.size() < whole)
        return {};
    std::vector<uint8_t> block;
    block.swap(mPending);
    if (Sum(block, whole - 1) != block[whole - 1]) {
        mRejected += block.size();
        return {};
    }
    mReceived.push_back(block);
    if (!mScript.empty()) {
        std::vector<uint8_t> answer = mScript.front();
        mScript.pop_front();
        return answer;
    }
    return mSilent ? std::vector<uint8_t>() : Answer(block);
}

std::vector<uint8_t> NinePinDeck::Answer(const std::vector<uint8_t>& block) {
    const uint8_t cmd1 = block[0], cmd2 = block[1];
    if (cmd1 == 0x24 && cmd2 == 0x31) {  // cue up with data: frames, seconds, minutes, hours
        mFrames = FromBcd(block[2] & 0x3F);
        mSeconds = FromBcd(block[3]);
        mMinutes = FromBcd(block[4]);
        mHours = FromBcd(block[5]);
        mFramesByte = -1;
        return Ack();
    }
    if (cmd1 == 0x61 && cmd2 == 0x0C) {  // current time sense
        std::vector<uint8_t> reply = {0x74, 0x04,
                                      mFramesByte >= 0 ? uint8_t(mFramesByte) : Bcd(mFrames),
                                      Bcd(mSeconds), Bcd(mMinutes), Bcd(mHours)};
        reply.push_back(Sum(reply, reply.size()));
        return reply;
    }
    return Ack();
}

}  // namespace vyxtest
