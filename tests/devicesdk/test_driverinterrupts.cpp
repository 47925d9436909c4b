// Interrupt waits, change events, interrupt counts and driver time on the
// simulated driver, which raises output vertical interrupts at the frame
// rate programmed in register 0.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "driverlogcapture.h"
#include "simclock.h"
#include "simdevices.h"
#include "zkr4macdriverinterface.h"

namespace {

// Channel 1's standard (bits 7-9) and frame rate (bits 0-2 and bit 22).
void ProgramOutput(CZKR4MacDriverInterface& device, ZKR4Standard standard, ZKR4FrameRate rate) {
    ASSERT_TRUE(device.WriteRegister(0, static_cast<uint32_t>(standard), 0x380, 7));
    ASSERT_TRUE(device.WriteRegister(0, static_cast<uint32_t>(rate) & 7, 0x7, 0));
    ASSERT_TRUE(device.WriteRegister(0, (static_cast<uint32_t>(rate) >> 3) & 1, 0x400000, 22));
}

class DriverInterrupts : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        ASSERT_TRUE(device.Open(0));
    }
    void TearDown() override { vyxsim::SetClock(nullptr); }
    CZKR4MacDriverInterface device;
};

TEST_F(DriverInterrupts, VerticalInterruptsArriveAtTheFrameRate) {
    vyxsim::SteppedClock clock;
    vyxsim::SetClock(&clock);
    ProgramOutput(device, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997);
    uint32_t before = 0, after = 0;
    ASSERT_TRUE(device.GetInterruptCount(eOutput1, &before));
    uint32_t* handle = nullptr;
    device.ConfigureSubscription(true, eOutput1, handle);
    // One second of the driver's clock: 29.97 frames, and the wait begun
    // just before its end may land just after it.
    int arrived = 0;
    const uint64_t end = clock.NowNs() + 1000000000ull;
    while (clock.NowNs() < end) {
        if (device.WaitForInterrupt(eOutput1, 200))
            ++arrived;
    }
    ASSERT_TRUE(device.GetInterruptCount(eOutput1, &after));
    EXPECT_GE(arrived, 29);
    EXPECT_LE(arrived, 31);
    EXPECT_EQ(after - before, static_cast<uint32_t>(arrived));
    EXPECT_EQ(device.EventCount(eOutput1), static_cast<uint32_t>(arrived));
}

TEST_F(DriverInterrupts, TheStandardVerticalWaitCoversFifteenFramesASecond) {
    ProgramOutput(device, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_1500);
    // Line up with an interrupt first, then every wait must see the next one.
    ASSERT_TRUE(device.WaitForInterrupt(eOutput1, 1000));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(device.WaitForInterrupt(eOutput1, kZKR4VerticalInterruptTimeoutMs)) << i;
    ProgramOutput(device, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997);
}

TEST_F(DriverInterrupts, ATimeOutIsNotAnError) {
    DriverLogCapture capture;
    uint32_t count = device.EventCount(eUart2Rx);
    // Nothing ever raises the second UART's receive interrupt here.
    EXPECT_FALSE(device.WaitForInterrupt(eUart2Rx, 20));
    EXPECT_EQ(device.EventCount(eUart2Rx), count);
    EXPECT_FALSE(device.WaitForChangeEvent(20));
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(DriverInterrupts, ARegisterWriteRaisesAChangeEvent) {
    std::atomic<bool> waiting{false};
    std::atomic<bool> seen{false};
    uint32_t countBefore = device.EventCount(eChangeEvent);
    std::thread waiter([&] {
        CZKR4MacDriverInterface other;
        if (!other.Open(0))
            return;
        waiting = true;
        // The change-event kind is served by the change-event wait.
        seen = other.WaitForInterrupt(eChangeEvent, 5000);
    });
    while (!waiting)
        std::this_thread::yield();
    // Keep writing until the waiter has seen one (it may not be waiting yet).
    for (int i = 0; i < 500 && !seen; ++i) {
        device.WriteRegister(10930, static_cast<uint32_t>(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    waiter.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(device.EventCount(eChangeEvent), countBefore);
}

TEST_F(DriverInterrupts, DriverTimeAdvances) {
    uint32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    ASSERT_TRUE(device.GetTime(&a0, &a1));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(device.GetTime(&b0, &b1));
    EXPECT_NE(std::make_pair(a0, a1), std::make_pair(b0, b1));
}

TEST_F(DriverInterrupts, ConcurrentWaitsLoseNoCount) {
    ProgramOutput(device, ZKR4_STANDARD_720, ZKR4_FRAMERATE_6000);
    uint32_t* handle = nullptr;
    device.ConfigureSubscription(true, eOutput1, handle);
    std::atomic<int> arrived{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                arrived += device.WaitForInterrupt(eOutput1, 200) ? 1 : 0;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_GT(arrived.load(), 0);
    EXPECT_EQ(device.EventCount(eOutput1), static_cast<uint32_t>(arrived.load()));
    ProgramOutput(device, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997);
}

}  // namespace
