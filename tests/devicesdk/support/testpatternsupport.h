// A test-pattern card open on a simulated device with a stepped clock (so
// frame flips cost no waiting), and frame memory read and filled past it.
#ifndef TESTPATTERNSUPPORT_H
#define TESTPATTERNSUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simclock.h"
#include "simdmahooks.h"
#include "simregs.h"
#include "zkr4testpattern.h"

namespace tpsupport {

typedef CZKR4TestPattern PatternCard;

// Words of a fixed pseudo-random sequence.
inline std::vector<uint32_t> Noise(size_t words, uint32_t seed) {
    std::vector<uint32_t> v(words);
    uint32_t x = seed * 2654435761u + 12345u;
    for (uint32_t& w : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        w = x;
    }
    return v;
}

class PatternFixture : public ::testing::Test {
protected:
    void SetUp() override { vyxsim::SetClock(&clock); }
    void TearDown() override {
        vyxsim::FailNextDmas(0);
        vyxsim::ClearRegisterFailures();
        card.Close();
        vyxsim::SetClock(nullptr);
    }
    // The device at its power-on registers, the card opened again on them
    // (so its frame size and count are those of the reset device).
    bool Open(uint32_t deviceID, ZKR4VideoFormat format) {
        if (!simtest::OpenModel(card, deviceID))
            return false;
        const uint16_t index = card.GetIndexNumber();
        card.Close();
        return card.Open(index) && card.SetVideoFormat(format) && card.SetMode(ZKR4_CHANNEL1, ZKR4Mode(0), true);
    }
    std::vector<uint32_t> ReadFrame(uint32_t frame, uint32_t bytes) {
        std::vector<uint32_t> words((bytes + 3) / 4, 0);
        EXPECT_TRUE(card.DmaRead(ZKR4_DMA_FIRST_AVAILABLE, frame, words.data(), 0, bytes));
        return words;
    }
    std::vector<uint8_t> ReadFrameBytes(uint32_t frame, uint32_t bytes) {
        std::vector<uint32_t> words = ReadFrame(frame, bytes);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(words.data());
        return std::vector<uint8_t>(p, p + bytes);
    }
    void Fill(uint32_t frame, uint32_t value) {
        std::vector<uint32_t> words(card.GetFrameBufferSize() / 4, value);
        EXPECT_TRUE(card.DmaWriteFrame(ZKR4_DMA_FIRST_AVAILABLE, frame, words.data(), uint32_t(words.size() * 4)));
    }
    // The frame the channel shows after a download's flip.
    uint32_t ShownFrame(ZKR4Channel channel = ZKR4_CHANNEL1) {
        uint32_t frame = 0;
        card.GetOutputFrame(channel, &frame);
        return frame;
    }

    vyxsim::SteppedClock clock;
    PatternCard card;
};

}  // namespace tpsupport

#endif  // TESTPATTERNSUPPORT_H
