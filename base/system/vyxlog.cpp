/*
 * Measures elapsed time as the difference between two readings of the monotonic microsecond clock.
 * The printing and returning calls go through Delta, which can also move the start, so one object
 * can time successive laps.
 */
#include "vyxlog.h"

#include "vyxsystemtime.h"

#include <cstdio>
#include <cstring>

bool VyxLog::bInitialized = false;

VyxLog::VyxLog() {
    if (!bInitialized) bInitialized = true;
}

VyxTimeLog::VyxTimeLog() : mName{}, mStartTime(0) { Reset(); }

VyxTimeLog::VyxTimeLog(const char* name) : mName{}, mStartTime(0) {
    if (name) std::snprintf(mName, sizeof mName, "%s", name);
    Reset();
}

void VyxTimeLog::Reset() { mStartTime = static_cast<int64_t>(VyxTime::GetSystemMicroseconds()); }

void VyxTimeLog::PrintReset() {
    std::printf("%s - Reset\n", mName);
    Reset();
}

int64_t VyxTimeLog::Delta(bool restart) {
    const int64_t now = static_cast<int64_t>(VyxTime::GetSystemMicroseconds());
    const int64_t delta = now - mStartTime;
    // Reusing the same reading leaves no gap between laps: from a start of 100, readings at 250
    // and 400 give 150 and 150.
    if (restart) mStartTime = now;
    return delta;
}

void VyxTimeLog::PrintDelta(bool restart) {
    // Measured before printing, so this output's own cost is not in the figure.
    const long long delta = Delta(restart);
    std::printf("%s = %lld\n", mName, delta);
}

void VyxTimeLog::PrintDelta(const char* tag, bool restart) {
    const long long delta = Delta(restart);
    std::printf("%s-%s = %lld\n", mName, tag ? tag : "", delta);
}

void VyxTimeLog::PrintDeltaIf(bool enable, const char* tag, bool restart) {
    if (enable) PrintDelta(tag, restart);
}

int32_t VyxTimeLog::GetDelta(bool restart) { return static_cast<int32_t>(Delta(restart)); }
