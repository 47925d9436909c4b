#include "vyxsystemtime.h"

#include <atomic>
#include <cerrno>
#include <ctime>

uint64_t VyxTime::s_PerformanceFrequency = 0;
bool VyxTime::s_bPerformanceInit = false;

namespace {

// Publishes the frequency between threads; the two statics mirror it.
std::atomic<uint64_t> gFrequency{0};

// Converts counter ticks to nanoseconds (the counter is already in nanoseconds).
uint64_t TicksToNanoseconds(uint64_t ticks) { return ticks; }

void SleepNanoseconds(int64_t ns) {
    if (ns <= 0) return;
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
    uint64_t f = gFrequency.load(std::memory_order_acquire);
    if (f != 0) return f;
    // Ticks per second = 10^18 / (nanoseconds of 10^9 ticks).
    const uint64_t ns = TicksToNanoseconds(1000000000ULL);
    f = ns ? 1000000000000000000ULL / ns : 0;
    gFrequency.store(f, std::memory_order_release);
    s_PerformanceFrequency = f;
    s_bPerformanceInit = true;
    return f;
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
    return static_cast<uint64_t>(static_cast<double>(GetSystemCounter()) / static_cast<double>(f) * 1000000.0);
}

void VyxTime::Sleep(int32_t milliseconds) { SleepNanoseconds(static_cast<int64_t>(milliseconds) * 1000000); }

void VyxTime::SleepInMicroseconds(int32_t microseconds) {
    SleepNanoseconds(static_cast<int64_t>(microseconds) * 1000);
}
