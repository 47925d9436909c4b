// DMA between host buffers and the simulated device's frame memory.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "driverlogcapture.h"
#include "simdevices.h"
#include "zkr4card.h"
#include "zkr4devicefeatures.h"

namespace {

std::vector<uint32_t> Pattern(size_t words, uint32_t seed) {
    std::vector<uint32_t> v(words);
    for (size_t i = 0; i < words; ++i)
        v[i] = seed * 0x9E3779B1u + static_cast<uint32_t>(i) * 0x01000193u;
    return v;
}

class DriverDma : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(card.Open(0));
        ASSERT_GT(card.GetFrameBufferSize(), 0u);
    }
    CZKR4Card card;
};

TEST_F(DriverDma, WrittenFramesReadBack) {
    std::vector<uint32_t> out = Pattern(1024, 3);
    ASSERT_TRUE(card.DmaWrite(1, 3, out.data(), 256, 4096));
    std::vector<uint32_t> in(1024, 0);
    ASSERT_TRUE(card.DmaRead(1, 3, in.data(), 256, 4096));
    EXPECT_EQ(in, out);
    // The frame number selects the frame: frame 4 holds something else.
    std::vector<uint32_t> other(1024, 0);
    ASSERT_TRUE(card.DmaWriteFrame(1, 4, Pattern(1024, 4).data(), 4096));
    ASSERT_TRUE(card.DmaRead(1, 3, other.data(), 256, 4096));
    EXPECT_EQ(other, out);
    ASSERT_TRUE(card.DmaReadFrame(1, 4, other.data(), 4096));
    EXPECT_EQ(other, Pattern(1024, 4));
}

TEST_F(DriverDma, TransfersShowInTheMappedFrameMemory) {
    ASSERT_TRUE(card.MapFrameBuffers());
    const uint32_t* memory = card.FrameBufferWindow();
    ASSERT_NE(memory, nullptr);
    std::vector<uint32_t> out = Pattern(64, 9);
    ASSERT_TRUE(card.DmaWrite(2, 2, out.data(), 1024, 256));
    const uint32_t* at = memory + (2u * card.GetFrameBufferSize() + 1024) / 4;
    EXPECT_EQ(std::memcmp(at, out.data(), 256), 0);
}

TEST_F(DriverDma, TransfersOutsideFrameMemoryFailCleanly) {
    const uint32_t frameSize = card.GetFrameBufferSize();
    const uint64_t memorySize = uint64_t(frameSize) * card.GetNumFrameBuffers();
    struct Case {
        const char* what;
        uint32_t frame;
        uint32_t offset;
        uint32_t bytes;
    } cases[] = {
        {"frame past the end", card.GetNumFrameBuffers() + 40, 0, 4096},
        {"huge frame number", 0xFFFFFFFF, 0, 4096},
        {"offset wraps 32 bits", 0, 0xFFFFFF00, 0x200},
        {"runs past the last byte", static_cast<uint32_t>(memorySize / frameSize) - 1, frameSize - 16, 4096},
    };
    DriverLogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> buffer(1024 + 16, 0xA5A5A5A5);
        capture.Clear();
        EXPECT_FALSE(card.DmaRead(1, c.frame, buffer.data(), c.offset, c.bytes));
        for (uint32_t w : buffer)
            ASSERT_EQ(w, 0xA5A5A5A5u);
        auto lines = capture.Errors();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(":  DmaTransfer:  kernResult=0x"), std::string::npos);
        EXPECT_FALSE(card.DmaWrite(1, c.frame, buffer.data(), c.offset, c.bytes));
    }
    // A null host buffer is refused too.
    EXPECT_FALSE(card.DmaRead(1, 0, nullptr, 0, 64));
}

TEST_F(DriverDma, SegmentedTransfersKeepTheirPitches) {
    const uint32_t segments = 3, segmentBytes = 100, hostPitch = 128, cardPitch = 256;
    std::vector<uint8_t> host(segments * hostPitch);
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> zero(4096, 0);
    ASSERT_TRUE(card.DmaWrite(1, 5, reinterpret_cast<uint32_t*>(zero.data()), 0, 4096));
    ASSERT_TRUE(card.DmaWriteSegment(1, 5, reinterpret_cast<uint32_t*>(host.data()), 512, segments * segmentBytes,
                                     segments, hostPitch, cardPitch));
    std::vector<uint8_t> back(4096, 0);
    ASSERT_TRUE(card.DmaRead(1, 5, reinterpret_cast<uint32_t*>(back.data()), 0, 4096));
    for (uint32_t s = 0; s < segments; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(std::memcmp(&back[512 + s * cardPitch], &host[s * hostPitch], segmentBytes), 0);
        // Between the segments on the card nothing was written.
        EXPECT_EQ(back[512 + s * cardPitch + segmentBytes], 0);
    }
    std::vector<uint8_t> gathered(segments * hostPitch, 0);
    ASSERT_TRUE(card.DmaReadSegment(1, 5, reinterpret_cast<uint32_t*>(gathered.data()), 512, segments * segmentBytes,
                                    segments, hostPitch, cardPitch));
    for (uint32_t s = 0; s < segments; ++s)
        EXPECT_EQ(std::memcmp(&gathered[s * hostPitch], &host[s * hostPitch], segmentBytes), 0);
    // No segments: refused before any request.
    EXPECT_FALSE(card.DmaReadSegment(1, 5, reinterpret_cast<uint32_t*>(gathered.data()), 0, 100, 0, 0, 0));
}

TEST_F(DriverDma, FieldTwoStartsHalfWayThroughTheFrame) {
    const uint32_t half = card.GetFrameBufferSize() / 2;
    std::vector<uint32_t> out = Pattern(256, 21);
    ASSERT_TRUE(card.DmaWrite(1, 6, out.data(), half, 1024));
    std::vector<uint32_t> field(256, 0);
    ASSERT_TRUE(card.DmaReadField(1, 6, ZKR4_FIELD1, field.data(), 1024));
    EXPECT_EQ(field, out);
    ASSERT_TRUE(card.DmaWriteField(1, 6, ZKR4_FIELD0, out.data(), 1024));
    std::vector<uint32_t> first(256, 0);
    ASSERT_TRUE(card.DmaRead(1, 6, first.data(), 0, 1024));
    EXPECT_EQ(first, out);
}

TEST_F(DriverDma, AudioBuffersOnAStackedAudioDevice) {
    const size_t installed = simtest::InstalledDeviceCount();
    CZKR4Card audio;
    bool found = false;
    for (uint16_t i = 0; i < installed && !found; ++i)
        found = audio.Open(i) && ZKR4DeviceCanDoStackedAudio(audio.DeviceID());
    if (!found)
        GTEST_SKIP() << "no installed device with stacked audio";
    std::vector<uint32_t> out = Pattern(512, 33);
    ASSERT_TRUE(audio.DmaAudioWrite(1, ZKR4_AUDIOSYSTEM_2, out.data(), 64, 2048));
    std::vector<uint32_t> in(512, 0);
    ASSERT_TRUE(audio.DmaAudioRead(1, ZKR4_AUDIOSYSTEM_2, in.data(), 64, 2048));
    EXPECT_EQ(in, out);
    uint32_t stacked = 0;
    ASSERT_TRUE(audio.ReadRegister(10340, &stacked));
    EXPECT_EQ(stacked, 1u);
    // The same bytes sit at the audio system's place below the top of memory.
    std::vector<uint32_t> raw(512, 0);
    uint32_t offset = ZKR4DeviceGetActiveMemorySize(audio.DeviceID()) - 2 * 0x800000 + 64;
    ASSERT_TRUE(audio.DmaRead(1, 0, raw.data(), offset, 2048));
    EXPECT_EQ(raw, out);
}

}  // namespace
