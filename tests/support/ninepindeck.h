// A small scripted 9-pin deck on a simulated device's UART: it collects the
// bytes sent, and for each whole command block (command bytes and checksum)
// answers as the script says. By default it acknowledges transport commands,
// cues to the time a cue command names, and answers time sense with its time.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "simuart.h"

namespace vyxtest {

class NinePinDeck : public vyxsim::UartPeer {
public:
    // Attaches to every simulated UART of this process; detaches when destroyed.
    NinePinDeck();
    ~NinePinDeck() override;

    // The deck's time, hours to frames.
    void SetTime(int hours, int minutes, int seconds, int frames);
    void GetTime(int* hours, int* minutes, int* seconds, int* frames) const;
    // The raw BCD frames byte of the next time answers (flags included).
    void SetFramesByte(uint8_t value);

    // The next blocks get these answers instead (an empty answer: silence).
    void Script(const std::vector<uint8_t>& answer, int times = 1);
    // No answer at all until switched back.
    void SetSilent(bool silent);

    // Whole blocks received (command bytes and checksum), oldest first.
    std::vector<std::vector<uint8_t>> Received() const;
    // Bytes that were not a whole block with a good checksum.
    size_t Rejected() const;

    std::vector<uint8_t> Transmitted(const std::string& serial, uint32_t port, uint8_t byte) override;

    static std::vector<uint8_t> Ack() { return {0x10, 0x01, 0x11}; }

private:
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& block);

    mutable std::mutex mLock;
    std::vector<uint8_t> mPending;
    std::vector<std::vector<uint8_t>> mReceived;
    size_t mRejected = 0;
    std::deque<std::vector<uint8_t>> mScript;
    bool mSilent = false;
    int mHours = 0, mMinutes = 0, mSeconds = 0, mFrames = 0;
    int mFramesByte = -1;
};

}  // namespace vyxtest
