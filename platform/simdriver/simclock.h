// The one clock of the simulated driver. Vertical interrupts, the frame ring
// and waits all read it, so a test that installs a stepped clock runs them
// deterministically and without sleeping. A stepped clock is seen by its own
// process only: a device whose times run on it is not read on any other
// clock while that process lives (see FollowTimeline).
#pragma once

#include <atomic>
#include <cstdint>

namespace vyxsim {

class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds on the clock's monotonic time line.
    virtual uint64_t NowNs() = 0;
    // Returns once NowNs() has reached the time.
    virtual void SleepUntilNs(uint64_t timeNs) = 0;
    // True for the system's monotonic clock (waits may block on it).
    virtual bool IsSystemClock() const { return false; }
    // The time line: 0 for the system's monotonic clock, which every process
    // shares; else this clock's own.
    virtual uint64_t Timeline() const = 0;
};

// CLOCK_MONOTONIC; the default.
class MonotonicClock : public Clock {
public:
    uint64_t NowNs() override;
    void SleepUntilNs(uint64_t timeNs) override;
    bool IsSystemClock() const override { return true; }
    uint64_t Timeline() const override { return 0; }
};

// Time that moves only when told to, or when a waiter sleeps: a sleep jumps
// the clock forward to the end of the sleep at once. It starts where the
// system's monotonic clock stands.
class SteppedClock : public Clock {
public:
    SteppedClock();
    explicit SteppedClock(uint64_t startNs);
    uint64_t NowNs() override { return mNow.load(); }
    void SleepUntilNs(uint64_t timeNs) override;
    void Advance(uint64_t ns) { mNow += ns; }
    // Its own, with the id of the process that made it in the high word.
    uint64_t Timeline() const override { return mTimeline; }

private:
    std::atomic<uint64_t> mNow;
    uint64_t mTimeline;
};

// The clock in use; SetClock(nullptr) restores the monotonic clock. The
// caller keeps the clock alive while it is installed.
Clock& CurrentClock();
void SetClock(Clock* clock);

}  // namespace vyxsim
