// Clock components and what time bases do with them: the microsecond clock
// 'clok'/'micr'/'appl' (on the clock source of vyxqttime.h, the simulated
// driver's stepped clock in tests), master clocks and master time bases,
// rate changes that a clock schedules, and rate and time callbacks.
//
// A time base runs against its master: by default the clock source itself,
// or a clock component (its get-time answer), or another time base. When a
// clock is the master, a rate change takes effect at the time the clock
// proposes for it (get-times-for-rate-change); until then the change is
// pending and the rate-change status says so.
#pragma once

#include "vyxqttime.h"

typedef ComponentInstance ClockComponent;

enum : OSType {
  clockComponentType = VyxFourCC("clok"),
  systemMicrosecondClock = VyxFourCC("micr"),
};

// Clock component selectors.
enum : int16_t {
  kClockGetTimeSelect = 1,
  kClockNewCallBackSelect = 2,
  kClockDisposeCallBackSelect = 3,
  kClockCallMeWhenSelect = 4,
  kClockCancelCallBackSelect = 5,
  kClockRateChangedSelect = 6,
  kClockTimeChangedSelect = 7,
  kClockSetTimeBaseSelect = 8,
  kClockStartStopChangedSelect = 9,
  kClockGetRateSelect = 10,
  kClockGetTimesForRateChangeSelect = 11,
  kClockGetRateChangeConstraintsSelect = 12,
};

// Rate-change status bits.
enum : int32_t {
  kTimeBaseRateChangeStartPending = 1,  // a start waits for its time
  kTimeBaseRateChangeStopPending = 2,   // a stop waits for its time
};

ComponentResult ClockGetTime(ClockComponent clock, TimeRecord* out);
ComponentResult ClockGetTimesForRateChange(ClockComponent clock, Fixed fromRate, Fixed toRate, TimeRecord* current,
                                           TimeRecord* preferred, TimeRecord* safeIncrement);
ComponentResult ClockGetRateChangeConstraints(ClockComponent clock, TimeRecord* minimumDelay,
                                              TimeRecord* maximumDelay);

// The master clock instance stays the caller's; 0 restores the clock source.
// The base keeps its present time.
void SetTimeBaseMasterClock(TimeBase slave, ClockComponent clock, const TimeRecord* slaveZero);
ClockComponent GetTimeBaseMasterClock(TimeBase tb);
void SetTimeBaseMasterTimeBase(TimeBase slave, TimeBase master, const TimeRecord* slaveZero);
TimeBase GetTimeBaseMasterTimeBase(TimeBase tb);
// The rate against the clock source: the base's rate times its masters'.
Fixed GetTimeBaseEffectiveRate(TimeBase tb);

// The pending change (status bits above), the rate it goes to, and, in the
// scale asked for, the master's time at which it takes effect and now.
OSErr GetTimeBaseRateChangeStatus(TimeBase tb, TimeScale scale, Fixed* rateChangedTo, int32_t* flags,
                                  TimeRecord* rateChangeClockTime, TimeRecord* currentClockTime);

// Time-base flags.
enum : int32_t {
  loopTimeBase = 1,
  palindromeLoopTimeBase = 2,
};

// Start and stop times, flags (loop, palindrome) and status.
void SetTimeBaseStartTime(TimeBase tb, const TimeRecord* tr);
void SetTimeBaseStopTime(TimeBase tb, const TimeRecord* tr);
int64_t GetTimeBaseStartTime(TimeBase tb, TimeScale scale, TimeRecord* tr);
int64_t GetTimeBaseStopTime(TimeBase tb, TimeScale scale, TimeRecord* tr);
int32_t GetTimeBaseFlags(TimeBase tb);
void SetTimeBaseFlags(TimeBase tb, int32_t flags);
// timeBaseBeforeStartTime or timeBaseAfterStopTime when the time lies outside.
int32_t GetTimeBaseStatus(TimeBase tb, TimeRecord* unpinnedTime);

// --- Callbacks -----------------------------------------------------------------------------

struct QTCallBackHeader;
typedef QTCallBackHeader* QTCallBack;
typedef void (*QTCallBackUPP)(QTCallBack cb, long refCon);

enum : int16_t {
  callBackAtTime = 1,
  callBackAtRate = 2,
  callBackAtExtremes = 4,
};
// callBackAtExtremes flags: when the time base stops at its start time
// (running backward) or at its stop time (running forward).
enum : long {
  triggerAtStart = 1,
  triggerAtStop = 2,
};
// callBackAtRate flags: any change, or a start or a stop.
enum : long {
  triggerRateChange = 1,
  triggerRateNotZero = 2,
  triggerRateZero = 4,
};
// callBackAtTime flags: when the time reaches the value going forward or
// backward.
enum : long {
  triggerTimeFwd = 1,
  triggerTimeBwd = 2,
  triggerTimeEither = 3,
};

QTCallBack NewCallBack(TimeBase tb, int16_t callBackType);
void DisposeCallBack(QTCallBack cb);
// Rate callbacks fire when the rate changes as asked; time callbacks when a
// read of the time base finds the time passed param2 (in scale param3).
OSErr CallMeWhen(QTCallBack cb, QTCallBackUPP proc, long refCon, long param1, long param2, long param3);
void CancelCallBack(QTCallBack cb);
// Calls (and disarms) the extremes callbacks armed for which (triggerAtStart,
// triggerAtStop); the movie services call it when a movie stops at an end.
void VyxTimeBaseReachedExtreme(TimeBase tb, long which);
