/*
 * Derives the clock and sleep calls from one monotonic nanosecond counter. The millisecond and
 * microsecond readings divide it by a frequency that is worked out on first use, while
 * GetSystemTime converts ticks directly. Both sleeps scale their argument to nanoseconds and share
 * one helper.
 */
#include "vyxsystemtime.h"

#include <cerrno>
#include <ctime>

uint64_t VyxTime::s_PerformanceFrequency = 0;
bool VyxTime::s_bPerformanceInit = false;

namespace {

// Converts counter ticks to nanoseconds (the counter is already in nanoseconds).
uint64_t TicksToNanoseconds(uint64_t ticks) { return ticks; }

void SleepNanoseconds(int64_t ns) {
    if (ns <= 0) return;
    // nanosleep accepts only 0 to 999999999 in the nanosecond field, hence the split: 1500000000
    // ns becomes 1 s and 500000000 ns.
    timespec request{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    timespec remaining{};
    // An interrupted sleep goes on with the time that is left.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

}  // namespace

uint64_t VyxTime::GetSystemCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t VyxTime::GetSystemFrequency() {
    // Computed once; the initialisation is safe between threads.
    static const uint64_t frequency = [] {
        // Ticks per second = 10^18 / (nanoseconds of 10^9 ticks).
        const uint64_t ns = TicksToNanoseconds(1000000000ULL);
        // With nanosecond ticks this is 10^18 / 10^9 = 10^9 ticks per second.
        const uint64_t f = ns ? 1000000000000000000ULL / ns : 0;
        s_PerformanceFrequency = f;
        s_bPerformanceInit = true;
        return f;
    }();
    return frequency;
}

int64_t VyxTime::GetSystemTime() {
    return static_cast<int64_t>(TicksToNanoseconds(GetSystemCounter()) / 1000000ULL);
}

uint64_t VyxTime::GetSystemMilliseconds() {
    const uint64_t f = GetSystemFrequency();
    if (f == 0) return 0;
    return static_cast<uint64_t>(static_cast<double>(GetSystemCounter()) / static_cast<double>(f) * 1000.0);
}

uint64_t VyxTime::GetSystemMicroseconds() {
    const uint64_t f = GetSystemFrequency();
    if (f == 0) return 0;
    // Floating point avoids an overflow: the integer counter times 1000000 would pass 64 bits
    // after about five hours.
    return static_cast<uint64_t>(static_cast<double>(GetSystemCounter()) / static_cast<double>(f) * 1000000.0);
}

// Widened before multiplying, since 3000 ms is already 3000000000 ns, beyond 32 bits.
void VyxTime::Sleep(int32_t milliseconds) { SleepNanoseconds(static_cast<int64_t>(milliseconds) * 1000000); }

void VyxTime::SleepInMicroseconds(int32_t microseconds) {
    SleepNanoseconds(static_cast<int64_t>(microseconds) * 1000);
}
