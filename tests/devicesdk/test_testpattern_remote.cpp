// A test-pattern card open on a device server: numbered patterns go to the
// server with the card's channel, format, mask and DMA flag.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "zkr4nubserver.h"
#include "zkr4testpattern.h"

namespace {

// Stands in for the hardware behind the server. It keeps the settings of the latest pattern
// request and counts the requests; the test holds a shared pointer to it and reads both directly.
class PatternBackend : public ZKR4NubBackend {
public:
    struct Request {
        ZKR4Channel channel;
        ZKR4FrameBufferFormat format;
        uint16_t mask;
        bool dma;
        uint32_t number;
    } last{};
    int requests = 0;

    std::vector<ZKR4DiscoverBoardEntry> Inventory() override { return {}; }
    // Only index 0 opens, and the handle it returns, 3, is the one IsValidHandle accepts.
    int32_t Open(uint16_t index, uint16_t) override { return index == 0 ? 3 : INVALID_NUB_HANDLE; }
    bool IsValidHandle(int32_t h) override { return h == 3; }
    bool ReadRegister(int32_t, uint32_t reg, uint32_t& value, uint32_t mask, uint32_t shift) override {
        // Register 50 carries the model ID, so the client takes the device for a PELM4; other
        // registers read as 0. The mask goes on before the shift, so the field comes back moved
        // down to bit 0.
        value = ((reg == 50 ? uint32_t(DEVICE_ID_PELM4) : 0u) & mask) >> shift;
        return true;
    }
    bool WriteRegister(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
    bool AutoCirculate(int32_t, AUTOCIRCULATE_DATA&) override { return false; }
    bool WaitForInterrupt(int32_t, INTERRUPT_ENUMS, uint32_t) override { return false; }
    bool GetBitFileInformation(int32_t, BITFILE_INFO_STRUCT&, ZKR4BitFileType) override { return false; }
    bool GetBuildInformation(int32_t, BUILD_INFO_STRUCT&) override { return false; }
    bool DownloadTestPattern(int32_t, ZKR4Channel channel, ZKR4FrameBufferFormat format, uint16_t mask, bool dma,
                             uint32_t number) override {
        last = {channel, format, mask, dma, number};
        ++requests;
        // The request is recorded before it is judged, so a refused number still shows in last. 7
        // and 12 are accepted; 20 is refused and gives the failure that must travel back to the
        // client.
        return number <= 12;
    }
    bool GetDriverVersion(int32_t, uint32_t& version) override {
        version = 0x0E000000;
        return true;
    }
};

TEST(RemoteTestPattern, RequestCarriesTheSettingsAndItsResult) {
    auto backend = std::make_shared<PatternBackend>();
    ZKR4NubServer server{backend};
    ZKR4NubServerSettings settings;
    // Port 0 lets the system pick a free port, so the host string can only be built after Start,
    // from TcpPort().
    settings.tcpPort = 0;
    settings.udpPort = 0;
    settings.discovery = false;
    std::string error;
    ASSERT_TRUE(server.Start(settings, &error)) << error;
    const std::string host = "127.0.0.1:" + std::to_string(server.TcpPort());

    CZKR4TestPattern card(0, false, 256, false, host.c_str(), ZKR4_CHANNEL3);
    ASSERT_TRUE(card.IsRemote());
    card.SetTestPatternFrameBufferFormat(ZKR4_FBF_ARGB);
    card.SetSignalMask(5);
    card.SetTestPatternDMAEnable(false);
    EXPECT_TRUE(card.DownloadTestPattern(uint16_t(7)));
    EXPECT_EQ(backend->requests, 1);
    EXPECT_EQ(backend->last.channel, ZKR4_CHANNEL3);
    EXPECT_EQ(backend->last.format, ZKR4_FBF_ARGB);
    EXPECT_EQ(backend->last.mask, 5);
    EXPECT_FALSE(backend->last.dma);
    EXPECT_EQ(backend->last.number, 7u);
    // A failure reported by the server is a failure here; names resolve locally.
    EXPECT_FALSE(card.DownloadTestPattern(uint16_t(20)));
    // The name becomes a number on the client side: the backend receives 12, its highest accepted
    // number.
    EXPECT_TRUE(card.DownloadTestPattern("Zone Plate"));
    EXPECT_EQ(backend->last.number, 12u);
    card.Close();
}

}  // namespace
