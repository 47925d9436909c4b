// The card's DMA members: which transfer each one asks for.
#include <gtest/gtest.h>

#include <functional>

#include "fakeregisterdevice.h"

namespace {

TEST(CardDma, FrameFieldAndOffsetForms) {
    FakeRegisterDevice dev;
    dev.SetFrameBufferSize(8 * 1024 * 1024);
    uint32_t buffer[16];
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool isRead;
        uint32_t frame;
        uint32_t offset;
        uint32_t bytes;
    } cases[] = {
        {"read frame", [&] { return dev.DmaReadFrame(2, 5, buffer, 1000); }, true, 5, 0, 1000},
        {"write frame", [&] { return dev.DmaWriteFrame(2, 6, buffer, 64); }, false, 6, 0, 64},
        {"read at offset", [&] { return dev.DmaRead(2, 1, buffer, 4096, 32); }, true, 1, 4096, 32},
        {"write at offset", [&] { return dev.DmaWrite(2, 1, buffer, 8, 16); }, false, 1, 8, 16},
        {"read field 0", [&] { return dev.DmaReadField(2, 3, ZKR4_FIELD0, buffer, 64); }, true, 3, 0, 64},
        {"read field 1", [&] { return dev.DmaReadField(2, 3, ZKR4_FIELD1, buffer, 64); }, true, 3, 0x400000, 64},
        {"write field 1", [&] { return dev.DmaWriteField(2, 4, ZKR4_FIELD1, buffer, 64); }, false, 4, 0x400000, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.dmas.clear();
        ASSERT_TRUE(c.call());
        ASSERT_EQ(dev.dmas.size(), 1u);
        EXPECT_EQ(dev.dmas[0].engine, 2u);
        EXPECT_EQ(dev.dmas[0].isRead, c.isRead);
        EXPECT_EQ(dev.dmas[0].frame, c.frame);
        EXPECT_EQ(dev.dmas[0].buffer, buffer);
        EXPECT_EQ(dev.dmas[0].offset, c.offset);
        EXPECT_EQ(dev.dmas[0].bytes, c.bytes);
    }
}

TEST(CardDma, AudioBuffersCountDownFromTheTopOfMemory) {
    EXPECT_EQ(ZKR4AudioBufferCardOffset(512u << 20, ZKR4_AUDIOSYSTEM_1, 0), 504u << 20);
    EXPECT_EQ(ZKR4AudioBufferCardOffset(512u << 20, ZKR4_AUDIOSYSTEM_2, 16), (496u << 20) + 16);

    FakeRegisterDevice dev;
    dev.SetDeviceID(DEVICE_ID_PELM3GQUAD);  // stacked audio, 512 MiB
    uint32_t buffer[4];
    ASSERT_TRUE(dev.DmaAudioRead(1, ZKR4_AUDIOSYSTEM_1, buffer, 100, 4096));
    ASSERT_EQ(dev.dmas.size(), 1u);
    EXPECT_TRUE(dev.dmas[0].isRead);
    EXPECT_EQ(dev.dmas[0].frame, 0u);
    EXPECT_EQ(dev.dmas[0].offset, (504u << 20) + 100);
    EXPECT_EQ(dev.dmas[0].bytes, 4096u);
    ASSERT_FALSE(dev.log.empty());
    EXPECT_TRUE(dev.log[0].write);
    EXPECT_EQ(dev.log[0].reg, 10340u);
    EXPECT_EQ(dev.log[0].value, 1u);
}

TEST(CardDma, AudioOnADeviceWithoutStackedAudioDoesNothing) {
    FakeRegisterDevice dev;
    dev.SetDeviceID(DEVICE_ID_FENWY1);
    uint32_t buffer[4];
    EXPECT_FALSE(dev.DmaAudioWrite(1, ZKR4_AUDIOSYSTEM_1, buffer, 0, 16));
    EXPECT_FALSE(dev.DmaAudioRead(1, ZKR4_AUDIOSYSTEM_1, buffer, 0, 16));
    EXPECT_TRUE(dev.dmas.empty());
    EXPECT_TRUE(dev.log.empty());
}

TEST(CardDma, PeerToPeerAlwaysFails) {
    FakeRegisterDevice dev;
    EXPECT_FALSE(dev.DmaP2PTargetFrame(ZKR4_CHANNEL1, 0, 0, nullptr));
    EXPECT_FALSE(dev.DmaP2PTransferFrame(1, 0, 0, 1024, 1, 0, 0, nullptr));
}

}  // namespace
