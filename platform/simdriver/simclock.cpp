#include "simclock.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vyxsim {

uint64_t MonotonicClock::NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void MonotonicClock::SleepUntilNs(uint64_t timeNs) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(timeNs / 1000000000ull);
    ts.tv_nsec = static_cast<long>(timeNs % 1000000000ull);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

namespace {
std::atomic<uint32_t> gClocks{0};
}  // namespace

SteppedClock::SteppedClock() : SteppedClock(MonotonicClock().NowNs()) {}

// A forked child's copy of a clock stays on its parent's time line, where it
// stood at the fork.
SteppedClock::SteppedClock(uint64_t startNs)
    : mNow(startNs), mTimeline(static_cast<uint64_t>(getpid()) << 32 | ++gClocks) {}

void SteppedClock::SleepUntilNs(uint64_t timeNs) {
    uint64_t now = mNow.load();
    while (now < timeNs && !mNow.compare_exchange_weak(now, timeNs)) {
    }
}

namespace {
MonotonicClock gMonotonic;
std::atomic<Clock*> gClock{&gMonotonic};
}  // namespace

Clock& CurrentClock() { return *gClock.load(); }

void SetClock(Clock* clock) { gClock.store(clock ? clock : &gMonotonic); }

}  // namespace vyxsim
