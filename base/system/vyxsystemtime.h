// The host's monotonic counter, elapsed time and sleeping.
#pragma once

#include <cstdint>

class VyxTime {
public:
    // Raw monotonic counter (nanosecond ticks on this platform).
    static uint64_t GetSystemCounter();
    // Counter ticks per second; computed once, then kept.
    static uint64_t GetSystemFrequency();
    // Whole milliseconds of the monotonic clock (not the time of day).
    static int64_t GetSystemTime();
    static uint64_t GetSystemMilliseconds();
    static uint64_t GetSystemMicroseconds();
    // Negative values count as 0.
    static void Sleep(int32_t milliseconds);
    static void SleepInMicroseconds(int32_t microseconds);

private:
    static uint64_t s_PerformanceFrequency;
    static bool s_bPerformanceInit;
};
