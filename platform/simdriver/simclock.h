// The one clock of the simulated driver. Vertical interrupts, the frame ring
// and waits all read it, so a test that installs a stepped clock runs them
// deterministically and without sleeping.
#pragma once

#include <atomic>
#include <cstdint>

namespace vyxsim {

class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds on a monotonic time line shared by all processes.
    virtual uint64_t NowNs() = 0;
    // Returns once NowNs() has reached the time.
    virtual void SleepUntilNs(uint64_t timeNs) = 0;
    // True for the system's monotonic clock (waits may block on it).
    virtual bool IsSystemClock() const { return false; }
};

// CLOCK_MONOTONIC; the default.
class MonotonicClock : public Clock {
public:
    uint64_t NowNs() override;
    void SleepUntilNs(uint64_t timeNs) override;
    bool IsSystemClock() const override { return true; }
};

// Time that moves only when told to, or when a waiter sleeps: a sleep jumps
// the clock forward to the end of the sleep at once.
class SteppedClock : public Clock {
public:
    explicit SteppedClock(uint64_t startNs = 1000000000000ull) : mNow(startNs) {}
    uint64_t NowNs() override { return mNow.load(); }
    void SleepUntilNs(uint64_t timeNs) override;
    void Advance(uint64_t ns) { mNow += ns; }

private:
    std::atomic<uint64_t> mNow;
};

// The clock in use; SetClock(nullptr) restores the monotonic clock. The
// caller keeps the clock alive while it is installed.
Clock& CurrentClock();
void SetClock(Clock* clock);

}  // namespace vyxsim
