// The microsecond clock 'clok'/'micr'/'appl' on the clock source, and the
// clock calls.
#include <new>

#include "vyxclocks.h"

namespace {

// Keeps no state per instance, so open and close have nothing to do and every instance reads the
// same clock source.
ComponentResult Entry(ComponentParameters* params, Handle) {
  using vyxqt::Arg;
  switch (params->what) {
    case kComponentOpenSelect:
    case kComponentCloseSelect:
      return noErr;
    case kComponentVersionSelect:
      return 0x00010000;
    case kComponentCanDoSelect: {
      const auto s = Arg<int16_t>(params, 0);
      // The standard selectors count downwards, so version is the low end of this range and open
      // the high end.
      return (s >= kComponentVersionSelect && s <= kComponentOpenSelect) ||
             (s >= kClockGetTimeSelect && s <= kClockGetRateChangeConstraintsSelect);
    }
    case kClockGetTimeSelect: {
      // Nanoseconds are divided down to a scale of 1000000 units a second: 2500000 ns become 2500,
      // or 2.5 ms. The fraction is dropped, and no time base is attached.
      auto* t = Arg<TimeRecord*>(params, 0);
      if (t == nullptr) return paramErr;
      *t = TimeRecord{int64_t(VyxClockNowNs() / 1000), 1000000, nullptr};
      return noErr;
    }
    case kClockGetRateSelect: {
      auto* rate = Arg<Fixed*>(params, 0);
      // 1.0 as a 16.16 fixed-point number.
      if (rate) *rate = 0x10000;
      return noErr;
    }
    case kClockGetTimesForRateChangeSelect: {
      // Any time will do: now.
      const TimeRecord now{int64_t(VyxClockNowNs() / 1000), 1000000, nullptr};
      // Parameters 0 and 1 are the old and new rate and play no part. Both times come from one
      // reading, so they are equal, and each output may be null.
      if (auto* current = Arg<TimeRecord*>(params, 2)) *current = now;
      if (auto* preferred = Arg<TimeRecord*>(params, 3)) *preferred = now;
      if (auto* safe = Arg<TimeRecord*>(params, 4)) *safe = TimeRecord{0, 1000000, nullptr};
      return noErr;
    }
    // Zero for both: a rate change needs no minimum delay and has no wider range to offer.
    case kClockGetRateChangeConstraintsSelect: {
      if (auto* minimum = Arg<TimeRecord*>(params, 0)) *minimum = TimeRecord{0, 1000000, nullptr};
      if (auto* maximum = Arg<TimeRecord*>(params, 1)) *maximum = TimeRecord{0, 1000000, nullptr};
      return noErr;
    }
    // Callbacks and time-base bookkeeping are the time bases' own.
    case kClockNewCallBackSelect:
    case kClockDisposeCallBackSelect:
    case kClockCallMeWhenSelect:
    case kClockCancelCallBackSelect:
    case kClockRateChangedSelect:
    case kClockTimeChangedSelect:
    case kClockSetTimeBaseSelect:
    case kClockStartStopChangedSelect:
      return noErr;
    default:
      return badComponentSelector;
  }
}

}  // namespace

ComponentResult ClockGetTime(ClockComponent clock, TimeRecord* out) {
  return VyxCallComponent(clock, kClockGetTimeSelect, out);
}

// The two rates come first, so the outputs are parameters 2 to 4 in Entry.
ComponentResult ClockGetTimesForRateChange(ClockComponent clock, Fixed fromRate, Fixed toRate, TimeRecord* current,
                                           TimeRecord* preferred, TimeRecord* safeIncrement) {
  return VyxCallComponent(clock, kClockGetTimesForRateChangeSelect, fromRate, toRate, current, preferred,
                          safeIncrement);
}

ComponentResult ClockGetRateChangeConstraints(ClockComponent clock, TimeRecord* minimumDelay,
                                              TimeRecord* maximumDelay) {
  return VyxCallComponent(clock, kClockGetRateChangeConstraintsSelect, minimumDelay, maximumDelay);
}

// Called when the component registry is first loaded; afterwards the clock can be opened by type
// and subtype.
void VyxRegisterSystemClock() {
  VyxRegisterComponent({clockComponentType, systemMicrosecondClock, VyxFourCC("appl"), 3, 0}, Entry,
                       "Microsecond clock", "");
}
