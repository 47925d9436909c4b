// Time records and time bases of the media framework, as far as the
// components use them: a time base runs at a rate from a start value on the
// simulated driver's clock (stepped in tests).
#pragma once

#include <cstdint>

#include "vyxquicktime.h"

typedef int32_t TimeScale;
typedef int64_t TimeValue64;
typedef struct TimeBaseRecord* TimeBase;

struct TimeRecord {
  int64_t value;
  TimeScale scale;
  TimeBase base;
};

enum : int32_t {
  timeBaseBeforeStartTime = 1,
  timeBaseAfterStopTime = 2,
};

TimeBase NewTimeBase();
void DisposeTimeBase(TimeBase tb);
// The time base's time in the scale (0 for a null base or scale).
int64_t GetTimeBaseTime(TimeBase tb, TimeScale scale, TimeRecord* tr);
void SetTimeBaseValue(TimeBase tb, int64_t value, TimeScale scale);
Fixed GetTimeBaseRate(TimeBase tb);
void SetTimeBaseRate(TimeBase tb, Fixed rate);
// The rate, the pending-change flags and the master's time now (see
// vyxclocks.h).
int32_t GetTimeBaseRateChangeStatus(TimeBase tb, TimeScale scale, Fixed* rate, int32_t* flags,
                                    TimeRecord* rateChangeTime);
// Rescales a record in place, rounding towards zero.
void ConvertTimeScale(TimeRecord* tr, TimeScale newScale);
void AddTime(TimeRecord* dst, const TimeRecord* src);
void SubtractTime(TimeRecord* dst, const TimeRecord* src);

// Ticks (1/60 s) since start-up, on the clock source.
uint32_t TickCount();
// The clock of time bases and ticks: the system's monotonic clock unless a
// program or test installs its own (for instance the simulated driver's).
void VyxSetClockSource(uint64_t (*nowNs)(), void (*sleepUntilNs)(uint64_t));
uint64_t VyxClockNowNs();
void VyxSleepMicroseconds(uint32_t us);
