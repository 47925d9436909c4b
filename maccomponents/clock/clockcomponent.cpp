/*
 * Provides a clock component that takes its time from the output muxer and hands the calls it does
 * not implement to the system microsecond clock. Opening an instance finds both sources and keeps
 * them in the instance storage, which the dispatcher receives with later calls. The dispatcher
 * answers time requests straight from the muxer. Rate-change requests depend on the state of muxer
 * stream 0: running, started or neither. Closing releases both sources along with the storage.
 */
#include "clockcomponent.h"

#include <new>

#include "qtutilities.h"
#include "vyxmuxer.h"

namespace QLW {
namespace VO {
namespace Brisa {

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

const ComponentResult kNoTimeSource = -2004;

// The remainder takes the sign of v, so rounding goes toward zero: 1700 gives 1000 and -1700 gives
// -1000.
int64_t RoundDown(int64_t v) { return v - v % 1000; }

ComponentResult Entry(ComponentParameters* params, Handle storage) {
  return ClockComponentComponentDispatch(params, reinterpret_cast<ClockGlobals*>(storage));
}

ComponentResult Open(ComponentInstance self) {
  auto* g = new (std::nothrow) ClockGlobals{};
  if (g == nullptr) return memFullErr;
  g->instance = self;
  // Storage is set before the steps that can fail, so a close after a failed open still finds the
  // state and frees it.
  SetComponentInstanceStorage(self, reinterpret_cast<Handle>(g));
  const Component muxer = FindSpecifiedComponent(F("muxr"), F("PlmX"), F("VyxV"));
  if (muxer != 0) {
    g->muxerInstance = OpenComponent(muxer);
    // The muxer object comes from the component's refcon, not from the opened instance; the
    // instance is held until Close.
    g->muxer = reinterpret_cast<QLW::Mux::Brisa::Muxer*>(GetComponentRefcon(muxer));
  }
  if (g->muxer == nullptr) return kNoTimeSource;
  const ComponentDescription micro{clockComponentType, systemMicrosecondClock, F("appl"), 3, 3};
  const Component system = FindNextComponent(0, &micro);
  if (system == 0 || OpenAComponent(system, &g->systemClock) != noErr) return kNoTimeSource;
  return noErr;
}

ComponentResult Close(ClockGlobals* g, ComponentInstance self) {
  if (g) {
    if (g->systemClock) CloseComponent(g->systemClock);
    if (g->muxerInstance) CloseComponent(g->muxerInstance);
    delete g;
  }
  SetComponentInstanceStorage(self, nullptr);
  return noErr;
}

// Selectors listed here are never forwarded by the dispatcher and are reported as supported, so
// this list and the dispatcher's cases must change together.
bool OwnSelector(int16_t s) {
  return s == kComponentOpenSelect || s == kComponentCloseSelect || s == kComponentCanDoSelect ||
         s == kComponentVersionSelect || s == kClockGetTimeSelect || s == kClockGetTimesForRateChangeSelect ||
         s == kClockGetRateChangeConstraintsSelect;
}

ComponentResult TimesForRateChange(ClockGlobals& g, ComponentParameters* params, Fixed fromRate, Fixed toRate,
                                   TimeRecord* current, TimeRecord* preferred, TimeRecord* safeIncrement) {
  if (g.muxer == nullptr) return paramErr;
  // With stream 0 not running, the system clock answers the whole request and the muxer's time is
  // not used.
  if (!g.muxer->IsStreamRunning(0)) return g.systemClock ? DelegateComponentCall(params, g.systemClock) : 0;
  if (current) {
    g.muxer->GetTime(current, false);
    if (preferred) {
      *preferred = *current;
      // Stopped time counts only when leaving rate zero; a change between two moving rates uses 0.
      const int64_t stopped = fromRate == 0 ? g.muxer->GetStoppedTime() : 0;
      preferred->value = PreferredRateChangeTime(current->value, fromRate, toRate, stopped);
    }
    if (safeIncrement) {
      *safeIncrement = *current;
      safeIncrement->value = 1000;
    }
  }
  g.muxer->GetTimesForRateChange(fromRate, toRate, preferred);
  if (!g.muxer->IsStreamStarted(0)) return noErr;
  if (current && preferred && current->scale > 0) {
    // Only the part of the gap below 1000 units is waited for, converted to microseconds. With
    // current 12345, preferred 14000 and scale 30000, the gap is 1655, the remainder 655 and the
    // wait 21833. Waits of half a second or more are skipped.
    const int64_t delay = (preferred->value - current->value) % 1000 * 1000000 / current->scale;
    if (delay >= 1 && delay <= 499999) VyxSleepMicroseconds(uint32_t(delay));
  }
  return g.systemClock ? DelegateComponentCall(params, g.systemClock) : ComponentResult(badComponentSelector);
}

ComponentResult RateChangeConstraints(ClockGlobals& g, ComponentParameters* params, TimeRecord* minimumDelay,
                                      TimeRecord* maximumDelay) {
  if (g.muxer != nullptr && g.muxer->IsStreamRunning(0) && !g.muxer->IsStreamStarted(0)) {
    if (minimumDelay) {
      // GetTime fills in the rest of the record, such as its scale; the value is then replaced by
      // a duration in those units.
      g.muxer->GetTime(minimumDelay, false);
      minimumDelay->value = 700;
    }
    if (maximumDelay) {
      g.muxer->GetTime(maximumDelay, false);
      maximumDelay->value = 1700;
    }
    return noErr;
  }
  return g.systemClock ? DelegateComponentCall(params, g.systemClock) : 0;
}

}  // namespace

Component RegisterClockComponent() {
  const ComponentDescription cd{clockComponentType, F("PlmX"), F("VyxV"), 0, 0};
  // Repeated calls return the component already registered instead of adding a second one.
  if (Component c = FindNextComponent(0, &cd)) return c;
  return VyxRegisterComponent(cd, Entry, "Vyx output clock", "");
}

// Picks a multiple of 1000 ahead of T, then shifts it by the stopped time when the new rate is not
// zero. Going forward from T = 12345 with no stopped time, 13045 rounds to 13000 and gives 14000;
// for T of zero or more the lead is 701 to 1700 units. Stopping at T = 12950 gives 14000, or 15000
// if the movie was running backward.
int64_t PreferredRateChangeTime(int64_t T, Fixed fromRate, Fixed toRate, int64_t stoppedTime) {
  if (toRate > 0) return RoundDown(T + 700) + 1000 + stoppedTime;
  if (toRate < 0) return RoundDown(T + 700) + 3000 - stoppedTime;
  return RoundDown(T + 100) + (fromRate < 0 ? 2000 : 1000);
}

ComponentResult ClockComponentComponentDispatch(ComponentParameters* params, ClockGlobals* g) {
  using vyxqt::Arg;
  const int16_t s = params->what;
  const ComponentInstance self = vyxqt::Self(params);
  // Open and close come before the null check because storage does not exist yet at open and may
  // be null at close.
  if (s == kComponentOpenSelect) return Open(self);
  if (s == kComponentCloseSelect) return Close(g, self);
  if (!OwnSelector(s)) {
    // This range is refused outright, so these selectors do not reach the system clock.
    if (s >= -15 && s <= -7) return badComponentSelector;
    return g && g->systemClock ? DelegateComponentCall(params, g->systemClock) : ComponentResult(badComponentSelector);
  }
  if (g == nullptr) return paramErr;
  switch (s) {
    case kComponentCanDoSelect: {
      const auto what = Arg<int16_t>(params, 0);
      if (OwnSelector(what)) return 1;
      return g->systemClock ? CallComponentCanDo(g->systemClock, what) : 0;
    }
    case kComponentVersionSelect:
      return 0x10100;
    case kClockGetTimeSelect: {
      if (g->muxer == nullptr) return paramErr;
      g->muxer->GetTime(Arg<TimeRecord*>(params, 0), true);
      return noErr;
    }
    case kClockGetTimesForRateChangeSelect:
      return TimesForRateChange(*g, params, Arg<Fixed>(params, 0), Arg<Fixed>(params, 1), Arg<TimeRecord*>(params, 2),
                                Arg<TimeRecord*>(params, 3), Arg<TimeRecord*>(params, 4));
    case kClockGetRateChangeConstraintsSelect:
      return RateChangeConstraints(*g, params, Arg<TimeRecord*>(params, 0), Arg<TimeRecord*>(params, 1));
    default:
      return badComponentSelector;
  }
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW
