/*
 * Checks VyxLock's recursion, ownership and time-outs, and that VyxAutoLock holds a lock for its
 * scope. The lock is recursive, so a try by its owner would succeed; whether it is held is
 * therefore probed with Lock(0) from another thread. Holder turns this round and keeps the lock on
 * a second thread while the test's own thread tries to take it.
 */
#include "vyxlock.h"
#include "vyxsystemtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Holds a lock on another thread until released.
class Holder {
public:
    explicit Holder(VyxLock& lock) : lock_(lock), thread_([this] {
        lock_.Lock();
        held_ = true;
        while (!release_) VyxTime::Sleep(1);
        lock_.Unlock();
    }) {
        while (!held_) VyxTime::Sleep(1);
    }
    // Waits for the thread to end, so the lock is free once the Holder is gone.
    ~Holder() {
        release_ = true;
        thread_.join();
    }

private:
    VyxLock& lock_;
    std::atomic<bool> held_{false}, release_{false};
    // Must stay the last member: the thread starts during construction and uses lock_, held_ and
    // release_, which are initialised before it.
    std::thread thread_;
};

TEST(Lock, IsRecursiveAndCountsHolds) {
    VyxLock lock("counted");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lock.Lock(), VyxStatusSuccess);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lock.Unlock(), VyxStatusSuccess);
    EXPECT_EQ(lock.Unlock(), VyxStatusFailure);
    // Free again: another thread takes it at once.
    std::thread([&] {
        EXPECT_EQ(lock.Lock(0), VyxStatusSuccess);
        EXPECT_EQ(lock.Unlock(), VyxStatusSuccess);
    }).join();
}

TEST(Lock, UnlockFromAnotherThreadChangesNothing) {
    VyxLock lock;
    ASSERT_EQ(lock.Lock(), VyxStatusSuccess);
    std::thread([&] {
        EXPECT_EQ(lock.Unlock(), VyxStatusFailure);
        EXPECT_EQ(lock.Lock(0), VyxStatusTimeout);
    }).join();
    EXPECT_EQ(lock.Unlock(), VyxStatusSuccess);
}

TEST(Lock, TimedLockOnAHeldLockTimesOut) {
    VyxLock lock("held");
    Holder holder(lock);
    for (uint32_t timeout : {0u, 50u}) {
        const uint64_t start = VyxTime::GetSystemMilliseconds();
        EXPECT_EQ(lock.Lock(timeout), VyxStatusTimeout) << timeout;
        EXPECT_GE(VyxTime::GetSystemMilliseconds() - start, timeout);
    }
    EXPECT_EQ(lock.Unlock(), VyxStatusFailure);
}

TEST(Lock, WaiterGetsTheLockWhenReleased) {
    VyxLock lock;
    std::atomic<int> inside{0}, maxInside{0};
    // A plain int on purpose: only the lock protects it, so a lost update would leave less than 4
    // * 200 = 800.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                VyxAutoLock guard(&lock);
                const int now = ++inside;
                if (now > maxInside) maxInside = now;
                ++counter;
                --inside;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 800);
    EXPECT_EQ(maxInside, 1);
}

TEST(AutoLock, HoldsForItsScopeAndIgnoresNull) {
    VyxLock lock;
    {
        VyxAutoLock guard(&lock);
        std::thread([&] { EXPECT_EQ(lock.Lock(0), VyxStatusTimeout); }).join();
        // Leaving the scope undoes both holds; if one remained, the zero time-out below would
        // fail.
        VyxAutoLock nested(&lock);  // recursive
    }
    std::thread([&] {
        EXPECT_EQ(lock.Lock(0), VyxStatusSuccess);
        lock.Unlock();
    }).join();
    VyxAutoLock none(nullptr);
}

}  // namespace
