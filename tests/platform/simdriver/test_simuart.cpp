// The simulated UARTs: a disabled port sends nothing, sent bytes reach the
// peer, answers queue up for the receive register, interrupts latch.
#include "simtestutil.h"
#include "simuart.h"
#include "zkr4enums.h"

using namespace simtest;

namespace {

struct Echo : vyxsim::UartPeer {
    std::vector<std::pair<uint32_t, uint8_t>> sent;
    std::vector<uint8_t> Transmitted(const std::string&, uint32_t port, uint8_t byte) override {
        sent.push_back({port, byte});
        return {uint8_t(byte + 1)};
    }
};

bool Wait(io_connect_t c, uint32_t kind) {
    uint64_t occurred = 0;
    Scalar(c, kUserClientWaitForInterrupt, {kind, 10}, &occurred, 1);
    return occurred != 0;
}

class SimUart : public SimTest {};

TEST_F(SimUart, BytesGoOutAndAnswersComeIn) {
    Echo echo;
    vyxsim::SetUartPeer(&echo);
    io_connect_t c = Open(0);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(Read(c, 72), vyxsim::kUartTransmitterDone | vyxsim::kUartPresent);
    ASSERT_EQ(Write(c, 70, 0x41), 0);  // not enabled: nothing goes out
    EXPECT_TRUE(echo.sent.empty());
    EXPECT_FALSE(Wait(c, eUart1Tx));

    ASSERT_EQ(Write(c, 72, 0xC9), 0);
    ASSERT_EQ(Write(c, 70, 0x41), 0);
    ASSERT_EQ(Write(c, 70, 0x50), 0);
    EXPECT_EQ(echo.sent, (std::vector<std::pair<uint32_t, uint8_t>>{{0, 0x41}, {0, 0x50}}));
    EXPECT_TRUE(Wait(c, eUart1Tx));   // latched before the wait
    EXPECT_FALSE(Wait(c, eUart1Tx));  // and taken by it
    EXPECT_TRUE(Wait(c, eUart1Rx));
    EXPECT_EQ(Read(c, 72), 0xC9u | vyxsim::kUartTransmitterDone | vyxsim::kUartByteWaiting | vyxsim::kUartPresent);
    EXPECT_EQ(Read(c, 71), 0x42u);
    EXPECT_EQ(Read(c, 71), 0x51u);
    EXPECT_EQ(Read(c, 72) & vyxsim::kUartByteWaiting, 0u);
    EXPECT_EQ(Read(c, 71), 0u);  // an empty queue reads 0

    // The second port has registers of its own.
    ASSERT_EQ(Write(c, 246, 0xC9), 0);
    ASSERT_EQ(Write(c, 244, 7), 0);
    EXPECT_EQ(echo.sent.back(), std::make_pair(1u, uint8_t(7)));
    EXPECT_FALSE(Wait(c, eUart1Rx));
    EXPECT_TRUE(Wait(c, eUart2Rx));
    EXPECT_EQ(Read(c, 245), 8u);

    // From the far end, and a queue that is full drops the rest.
    std::vector<vyxsim::InstalledDevice> devices = vyxsim::InstalledDevices(true);
    EXPECT_TRUE(vyxsim::UartReceive(devices[0].serial, 0, std::vector<uint8_t>(300, 9)));
    int n = 0;
    while (Read(c, 72) & vyxsim::kUartByteWaiting) {
        Read(c, 71);
        n++;
    }
    EXPECT_EQ(n, 256);
    ASSERT_EQ(Write(c, 72, 0), 0);
    EXPECT_FALSE(vyxsim::UartReceive(devices[0].serial, 0, {1}));
    vyxsim::SetUartPeer(nullptr);
}

}  // namespace
