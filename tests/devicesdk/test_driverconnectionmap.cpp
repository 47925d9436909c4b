// The process-wide connection map: caching and re-checking connections,
// resets that never pull a connection from under a running request, and the
// recursive owner-checked mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "driverlogcapture.h"
#include "simdevices.h"
#include "zkr4devicemap.h"
#include "zkr4macdriverinterface.h"

namespace {

bool Probe(io_connect_t con) {
    uint64_t out[2] = {0, 0};
    uint32_t n = 2;
    return IOConnectCallScalarMethod(con, 7, nullptr, 0, out, &n) == KERN_SUCCESS;
}

class ConnectionMap : public ::testing::Test {
protected:
    void SetUp() override {
        simtest::InstallDefaultDevices();
        gDeviceMap.Reset();
    }
    void TearDown() override { gDeviceMap.Reset(); }
};

TEST_F(ConnectionMap, CachesOneConnectionPerIndexAndCountsUses) {
    io_connect_t first = gDeviceMap.GetConnection(0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(gDeviceMap.UseCount(0), 0u);
    for (uint64_t use = 1; use <= 25; ++use) {
        EXPECT_EQ(gDeviceMap.GetConnection(0), first);
        EXPECT_EQ(gDeviceMap.UseCount(0), use);
    }
    io_connect_t second = gDeviceMap.GetConnection(1);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(gDeviceMap.GetConnection(0), first);
}

TEST_F(ConnectionMap, IndexesFollowTheServiceOrder) {
    const size_t installed = simtest::InstalledDeviceCount();
    ASSERT_GE(installed, 2u);
    for (uint16_t i = 0; i < installed; ++i)
        EXPECT_NE(gDeviceMap.GetConnection(i), 0u) << i;
    EXPECT_EQ(gDeviceMap.GetConnection(static_cast<uint16_t>(installed)), 0u);
}

TEST_F(ConnectionMap, ResetReopensOnTheNextLookup) {
    io_connect_t before = gDeviceMap.GetConnection(0);
    ASSERT_NE(before, 0u);
    gDeviceMap.Reset();
    io_connect_t after = gDeviceMap.GetConnection(0);
    ASSERT_NE(after, 0u);
    EXPECT_TRUE(Probe(after));
}

TEST_F(ConnectionMap, ResetWaitsForTheRequestThatHoldsTheConnection) {
    DeviceMap::Lease lease = gDeviceMap.Acquire(0);
    ASSERT_TRUE(lease);
    io_connect_t held = lease.Connection();
    gDeviceMap.Reset();
    // The request still runs on a live connection.
    EXPECT_TRUE(Probe(held));
    // The map hands out a new connection meanwhile.
    io_connect_t fresh = gDeviceMap.GetConnection(0);
    ASSERT_NE(fresh, 0u);
    EXPECT_NE(fresh, held);
    EXPECT_TRUE(Probe(held));
    // The retired connection closes when its last request ends.
    lease = DeviceMap::Lease();
    EXPECT_FALSE(Probe(held));
    EXPECT_TRUE(Probe(fresh));
}

TEST_F(ConnectionMap, RequestsOnOneThreadSurviveResetsOnAnother) {
    CZKR4MacDriverInterface device;
    ASSERT_TRUE(device.Open(0));
    DriverLogCapture capture;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> requests{0};
    std::thread worker([&] {
        for (int i = 0; i < 4000; ++i) {
            uint32_t value = 0;
            if (!device.ReadRegister(50, &value) || value != static_cast<uint32_t>(device.DeviceID()))
                ++failures;
            if (!device.WriteRegister(10900, static_cast<uint32_t>(i)))
                ++failures;
            ++requests;
        }
        stop = true;
    });
    int resets = 0;
    while (!stop) {
        gDeviceMap.Reset();
        ++resets;
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_GT(resets, 0);
    EXPECT_EQ(requests.load(), 4000);
    // A lookup right after a reset reopens the connection; no request may
    // land on a connection that was closed underneath it.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(ConnectionMap, AFailedProbeDropsOnlyThatDevice) {
    io_connect_t keep = gDeviceMap.GetConnection(0);
    io_connect_t lost = gDeviceMap.GetConnection(1);
    ASSERT_NE(keep, 0u);
    ASSERT_NE(lost, 0u);
    ASSERT_TRUE(simtest::Unplug(1));
    // Uses 1 to 9 answer from the cache; the tenth probes and fails.
    for (int use = 1; use < 10; ++use)
        EXPECT_EQ(gDeviceMap.GetConnection(1), lost) << use;
    EXPECT_EQ(gDeviceMap.GetConnection(1), 0u);
    // Device 0 keeps its connection: no reopen, same handle, still alive.
    uint64_t uses = gDeviceMap.UseCount(0);
    EXPECT_EQ(gDeviceMap.GetConnection(0), keep);
    EXPECT_EQ(gDeviceMap.UseCount(0), uses + 1);
    EXPECT_TRUE(Probe(keep));
    ASSERT_TRUE(simtest::Replug(1));
}

TEST_F(ConnectionMap, OpeningOneDeviceDoesNotHoldUpAnother) {
    io_connect_t cached = gDeviceMap.GetConnection(0);
    ASSERT_NE(cached, 0u);
    if (!simtest::SetBusBusy(true))
        GTEST_SKIP() << "the IOKit stand-in cannot hold the bus busy";
    std::atomic<bool> slowDone{false};
    std::thread slow([&] {
        gDeviceMap.GetConnection(1);  // waits for the bus to quiet
        slowDone = true;
    });
    simtest::WaitUntilBusWaiter();
    // The cached lookup does not queue behind the bus wait.
    EXPECT_EQ(gDeviceMap.GetConnection(0), cached);
    EXPECT_FALSE(slowDone.load());
    simtest::SetBusBusy(false);
    slow.join();
}

// ---------------------------------------------------------------------------
// PMutex

TEST(PMutexTest, OwnerRecursesOthersWait) {
    PMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    std::atomic<bool> taken{false};
    std::thread other([&] {
        PThreadLocker locker(&mutex);
        taken = true;
    });
    ASSERT_TRUE(mutex.Unlock());
    // Still held once by this thread.
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(taken.load());
    ASSERT_TRUE(mutex.Unlock());
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST(PMutexDeathTest, UnlockByANonOwnerStops) {
    EXPECT_DEATH(
        {
            PMutex mutex;
            mutex.Unlock();
        },
        "nobody owns");
    EXPECT_DEATH(
        {
            PMutex mutex;
            mutex.Lock();
            std::thread t([&] { mutex.Unlock(); });
            t.join();
        },
        "another thread owns");
}

}  // namespace
