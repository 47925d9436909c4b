/*
 * Computes time-base values on demand instead of running a ticking counter: each base holds an
 * anchor (its value and its master's time at one instant) and extends it by the rate. The master
 * is another time base, a clock component or the process-wide clock source, and MasterNow chooses
 * among them. Reads of the time or rate, and rate changes, pass through Service, which first
 * applies a scheduled rate change that has come due and then collects time callbacks. Callbacks
 * are gathered as Due entries while the base's lock is held and called once that guard is
 * released. Without such calls nothing fires, as no thread or timer runs here.
 */
#include <time.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "vyxclocks.h"
#include "vyxqttime.h"

// One callback request. The caller owns it until DisposeCallBack; the base lists only a raw
// pointer. The flags are read according to type, and time and scale matter only to callBackAtTime.
struct QTCallBackHeader {
  TimeBase base = nullptr;
  int16_t type = 0;
  bool armed = false;
  QTCallBackUPP proc = nullptr;
  long refCon = 0;
  long flags = 0;
  int64_t time = 0;
  TimeScale scale = 0;
};

struct TimeBaseRecord {
  std::recursive_mutex lock;
  Fixed rate = 0;
  // The value at the anchor, in units of 1/anchorScale, and the master's
  // time there (units of 1/masterScale).
  int64_t anchorValue = 0;
  TimeScale anchorScale = 600;
  int64_t anchorMaster = 0;
  TimeScale masterScale = 1000000000;
  // At most one of clock and masterBase is set, since each setter clears the other. With neither,
  // the master is the clock source in nanoseconds, which the default masterScale matches.
  ClockComponent clock = 0;
  TimeBase masterBase = nullptr;
  // A rate change the clock scheduled.
  bool pending = false;
  Fixed pendingRate = 0;
  // In units of masterScale, like anchorMaster, so both setters of the master drop a pending
  // change when they change that scale.
  int64_t pendingAt = 0;
  int32_t pendingFlags = 0;
  // Scale 0 means the limit was never set: the getters then return 0 and GetTimeBaseStatus ignores
  // it. ValueAt does not clamp to these limits.
  TimeRecord start{0, 0, nullptr}, stop{0, 0, nullptr};
  int32_t flags = 0;
  std::vector<QTCallBackHeader*> callbacks;
};

namespace {

uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

// The deadline is absolute, so repeating the call after a signal interrupts it does not lengthen
// the sleep.
void MonotonicSleepUntil(uint64_t t) {
  timespec ts;
  ts.tv_sec = time_t(t / 1000000000ull);
  ts.tv_nsec = long(t % 1000000000ull);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

std::atomic<uint64_t (*)()> gNow{MonotonicNs};
std::atomic<void (*)(uint64_t)> gSleep{MonotonicSleepUntil};

// Multiplies in 128 bits before dividing, so large nanosecond counts do not overflow on the way;
// the quotient truncates toward zero. For example, 1500 at scale 1000 becomes 1500 * 600 / 1000 =
// 900 at scale 600. A source scale of 0 gives 0 rather than a division by zero.
int64_t Rescale(int64_t value, TimeScale from, TimeScale to) {
  if (from == 0) return 0;
  if (from == to) return value;
  return static_cast<int64_t>(static_cast<__int128>(value) * to / from);
}

// The master's time now, in the base's master scale.
int64_t MasterNow(TimeBaseRecord& tb) {
  if (tb.masterBase != nullptr) return GetTimeBaseTime(tb.masterBase, tb.masterScale, nullptr);
  if (tb.clock != 0) {
    TimeRecord t{0, 0, nullptr};
    if (ClockGetTime(tb.clock, &t) == noErr && t.scale > 0) return Rescale(t.value, t.scale, tb.masterScale);
    // A clock that fails to answer is taken to stand at the anchor, so the base reads its anchor
    // value instead of jumping.
    return tb.anchorMaster;
  }
  return int64_t(gNow.load()());
}

// Extends the anchor to the given master time. Rate is 16.16 fixed point, hence the 65536. With
// anchorScale 600, a nanosecond master and rate 0x8000 (one half), 500,000,000 ns after the anchor
// adds 150 units. Negative rates count down, and a master time before the anchor also works.
int64_t ValueAt(const TimeBaseRecord& tb, int64_t master) {
  const __int128 units =
      static_cast<__int128>(master - tb.anchorMaster) * tb.anchorScale * tb.rate / 65536 / tb.masterScale;
  return tb.anchorValue + static_cast<int64_t>(units);
}

// The value must be computed before anchorMaster moves, because ValueAt measures from the old
// anchor.
void Reanchor(TimeBaseRecord& tb, int64_t master) {
  tb.anchorValue = ValueAt(tb, master);
  tb.anchorMaster = master;
}

// A reversal such as 1.0 to -1.0 satisfies only triggerRateChange, as neither side is zero.
// Setting the same rate again triggers nothing.
bool RateTriggers(const QTCallBackHeader& cb, Fixed from, Fixed to) {
  if (from == to) return false;
  if (cb.flags & triggerRateChange) return true;
  if ((cb.flags & triggerRateNotZero) && from == 0 && to != 0) return true;
  if ((cb.flags & triggerRateZero) && from != 0 && to == 0) return true;
  return false;
}

struct Due {
  QTCallBackUPP proc;
  QTCallBack cb;
  long refCon;
};

// Sets the rate at the master time; the rate callbacks it triggers are
// disarmed and returned to be called without the lock.
void ApplyRate(TimeBaseRecord& tb, Fixed rate, int64_t master, std::vector<Due>& due) {
  // Fixes the time elapsed so far at the old rate. Changing the rate first would recompute the
  // whole stretch since the last anchor at the new one.
  Reanchor(tb, master);
  const Fixed from = tb.rate;
  tb.rate = rate;
  for (QTCallBackHeader* cb : tb.callbacks) {
    if (!cb->armed || cb->type != callBackAtRate || !RateTriggers(*cb, from, rate)) continue;
    // Callbacks are one-shot: disarmed before the call, so the procedure can arm itself again with
    // CallMeWhen.
    cb->armed = false;
    due.push_back({cb->proc, cb, cb->refCon});
  }
}

// Brings a due pending change in and collects time callbacks that are due.
int64_t Service(TimeBaseRecord& tb, std::vector<Due>& due) {
  const int64_t master = MasterNow(tb);
  if (tb.pending && master >= tb.pendingAt) {
    tb.pending = false;
    tb.pendingFlags = 0;
    // Applied at pendingAt, not at the time of this read, so a late read loses nothing. A stopped
    // base at 0 and scale 600 whose start was due at 1.0 s, first read at 1.5 s, gives 300.
    ApplyRate(tb, tb.pendingRate, tb.pendingAt, due);
  }
  const int64_t value = ValueAt(tb, master);
  for (QTCallBackHeader* cb : tb.callbacks) {
    if (!cb->armed || cb->type != callBackAtTime || cb->scale == 0) continue;
    const int64_t now = Rescale(value, tb.anchorScale, cb->scale);
    // A stopped base satisfies neither direction. The comparison includes equality and times
    // already passed, so a callback armed for an earlier time fires at the next service in that
    // direction.
    const bool fwd = (cb->flags & triggerTimeFwd) && tb.rate > 0 && now >= cb->time;
    const bool bwd = (cb->flags & triggerTimeBwd) && tb.rate < 0 && now <= cb->time;
    if (!fwd && !bwd) continue;
    cb->armed = false;
    due.push_back({cb->proc, cb, cb->refCon});
  }
  return value;
}

void Call(const std::vector<Due>& due) {
  for (const Due& d : due)
    if (d.proc) d.proc(d.cb, d.refCon);
}

}  // namespace

void VyxSetClockSource(uint64_t (*nowNs)(), void (*sleepUntilNs)(uint64_t)) {
  gNow = nowNs ? nowNs : MonotonicNs;
  gSleep = sleepUntilNs ? sleepUntilNs : MonotonicSleepUntil;
}

uint64_t VyxClockNowNs() { return gNow.load()(); }

void VyxSleepMicroseconds(uint32_t us) { gSleep.load()(gNow.load()() + uint64_t(us) * 1000); }

// Sixtieths of a second: 2,500,000,000 ns gives 150.
uint32_t TickCount() { return uint32_t(gNow.load()() * 60 / 1000000000ull); }

TimeBase NewTimeBase() {
  TimeBase tb = new TimeBaseRecord;
  // Starts the base at value 0 and rate 0, anchored to the present clock source time.
  tb->anchorMaster = int64_t(gNow.load()());
  return tb;
}

void DisposeTimeBase(TimeBase tb) {
  if (tb == nullptr) return;
  // Callbacks outlive their base. A cleared base makes CallMeWhen return paramErr and lets
  // DisposeCallBack free the header without touching the deleted record.
  for (QTCallBackHeader* cb : tb->callbacks) cb->base = nullptr;
  delete tb;
}

int64_t GetTimeBaseTime(TimeBase tb, TimeScale scale, TimeRecord* tr) {
  int64_t value = 0;
  std::vector<Due> due;
  if (tb != nullptr && scale != 0) {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    value = Rescale(Service(*tb, due), tb->anchorScale, scale);
  }
  // Filled before the callbacks run, so what they change does not alter this result. A null base
  // or zero scale still writes a record, with value 0.
  if (tr) *tr = TimeRecord{value, scale, tb};
  Call(due);
  return value;
}

// Moves the anchor and adopts the caller's scale as the base's own unit. The rate and armed
// callbacks stay; a time callback passed by this jump waits for the next call that runs Service.
void SetTimeBaseValue(TimeBase tb, int64_t value, TimeScale scale) {
  if (tb == nullptr || scale == 0) return;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  tb->anchorValue = value;
  tb->anchorScale = scale;
  tb->anchorMaster = MasterNow(*tb);
}

Fixed GetTimeBaseRate(TimeBase tb) {
  if (tb == nullptr) return 0;
  std::vector<Due> due;
  Fixed rate;
  {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    Service(*tb, due);
    rate = tb->rate;
  }
  Call(due);
  return rate;
}

void SetTimeBaseRate(TimeBase tb, Fixed rate) {
  if (tb == nullptr) return;
  std::vector<Due> due;
  {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    Service(*tb, due);
    // Read after Service, so a change that has just come due already counts as the current rate;
    // otherwise the clock is asked about a change from the rate still pending.
    const Fixed from = tb->pending ? tb->pendingRate : tb->rate;
    tb->pending = false;
    tb->pendingFlags = 0;
    int64_t at = MasterNow(*tb);
    if (tb->clock != 0 && rate != from) {
      // The clock says when the change may take effect.
      TimeRecord current{0, 0, nullptr}, preferred{0, 0, nullptr}, safe{0, 0, nullptr};
      if (ClockGetTimesForRateChange(tb->clock, from, rate, &current, &preferred, &safe) == noErr &&
          preferred.scale > 0) {
        const int64_t when = Rescale(preferred.value, preferred.scale, tb->masterScale);
        // Only a proposed time still ahead is worth waiting for. If the clock fails or proposes
        // now or earlier, the change is applied at once below.
        if (when > at) {
          tb->pending = true;
          tb->pendingRate = rate;
          tb->pendingAt = when;
          // A change between two nonzero rates is pending with no status bit set.
          tb->pendingFlags = rate != 0 && tb->rate == 0   ? kTimeBaseRateChangeStartPending
                             : rate == 0 && tb->rate != 0 ? kTimeBaseRateChangeStopPending
                                                          : 0;
        }
      }
    }
    if (!tb->pending) ApplyRate(*tb, rate, at, due);
  }
  Call(due);
}

Fixed GetTimeBaseEffectiveRate(TimeBase tb) {
  if (tb == nullptr) return 0;
  Fixed rate;
  TimeBase master;
  {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    rate = tb->rate;
    master = tb->masterBase;
  }
  // The lock is released before recursing, so the walk up the chain holds one base's lock at a
  // time. A base at 2.0 under a master at 0.5 gives 131072 * 32768 / 65536 = 65536, or 1.0.
  if (master == nullptr) return rate;
  return Fixed(int64_t(rate) * GetTimeBaseEffectiveRate(master) / 65536);
}

int32_t GetTimeBaseRateChangeStatus(TimeBase tb, TimeScale scale, Fixed* rate, int32_t* flags,
                                    TimeRecord* rateChangeTime) {
  // The record gets the master's time now, in the scale.
  return GetTimeBaseRateChangeStatus(tb, scale, rate, flags, nullptr, rateChangeTime);
}

OSErr GetTimeBaseRateChangeStatus(TimeBase tb, TimeScale scale, Fixed* rateChangedTo, int32_t* flags,
                                  TimeRecord* rateChangeClockTime, TimeRecord* currentClockTime) {
  if (tb == nullptr) return paramErr;
  std::vector<Due> due;
  {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    const int64_t master = MasterNow(*tb);
    Service(*tb, due);
    if (rateChangedTo) *rateChangedTo = tb->pending ? tb->pendingRate : tb->rate;
    if (flags) *flags = tb->pending ? tb->pendingFlags : 0;
    // Scale 0 asks for the master's own scale. With no change pending, the change time is reported
    // as 0.
    const TimeScale s = scale != 0 ? scale : tb->masterScale;
    if (rateChangeClockTime)
      *rateChangeClockTime = TimeRecord{tb->pending ? Rescale(tb->pendingAt, tb->masterScale, s) : 0, s, nullptr};
    if (currentClockTime) *currentClockTime = TimeRecord{Rescale(master, tb->masterScale, s), s, nullptr};
  }
  Call(due);
  return noErr;
}

void SetTimeBaseMasterClock(TimeBase slave, ClockComponent clock, const TimeRecord* slaveZero) {
  if (slave == nullptr) return;
  std::lock_guard<std::recursive_mutex> g(slave->lock);
  // Taken under the old master, before any field changes, so the base continues from the same
  // value under the new one.
  const int64_t value = ValueAt(*slave, MasterNow(*slave));
  slave->masterBase = nullptr;
  slave->clock = clock;
  slave->pending = false;
  TimeRecord t{0, 0, nullptr};
  if (clock != 0 && ClockGetTime(clock, &t) == noErr && t.scale > 0) {
    slave->masterScale = t.scale;
  } else {
    // A clock that cannot give a usable time is not kept; the base falls back to the nanosecond
    // clock source.
    slave->clock = 0;
    slave->masterScale = 1000000000;
  }
  // Must follow the new masterScale, since MasterNow converts into it.
  slave->anchorMaster = MasterNow(*slave);
  slave->anchorValue = value;
  if (slaveZero && slaveZero->scale > 0) {
    // The base reads 0 at the master's time slaveZero.
    slave->anchorMaster = Rescale(slaveZero->value, slaveZero->scale, slave->masterScale);
    slave->anchorValue = 0;
  }
}

ClockComponent GetTimeBaseMasterClock(TimeBase tb) {
  if (tb == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  return tb->clock;
}

void SetTimeBaseMasterTimeBase(TimeBase slave, TimeBase master, const TimeRecord*) {
  if (slave == nullptr || slave == master) return;
  std::lock_guard<std::recursive_mutex> g(slave->lock);
  const int64_t value = ValueAt(*slave, MasterNow(*slave));
  slave->clock = 0;
  slave->pending = false;
  slave->masterBase = master;
  // Copied once. MasterNow asks the master for its time in this scale, so the master may later
  // change its own scale without disturbing this base.
  slave->masterScale = master ? master->anchorScale : 1000000000;
  slave->anchorMaster = MasterNow(*slave);
  slave->anchorValue = value;
}

TimeBase GetTimeBaseMasterTimeBase(TimeBase tb) {
  if (tb == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  return tb->masterBase;
}

void SetTimeBaseStartTime(TimeBase tb, const TimeRecord* tr) {
  if (tb == nullptr || tr == nullptr) return;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  tb->start = *tr;
}

void SetTimeBaseStopTime(TimeBase tb, const TimeRecord* tr) {
  if (tb == nullptr || tr == nullptr) return;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  tb->stop = *tr;
}

int64_t GetTimeBaseStartTime(TimeBase tb, TimeScale scale, TimeRecord* tr) {
  if (tb == nullptr || scale == 0) return 0;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  const int64_t v = Rescale(tb->start.value, tb->start.scale, scale);
  if (tr) *tr = TimeRecord{v, scale, tb};
  return v;
}

int64_t GetTimeBaseStopTime(TimeBase tb, TimeScale scale, TimeRecord* tr) {
  if (tb == nullptr || scale == 0) return 0;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  const int64_t v = Rescale(tb->stop.value, tb->stop.scale, scale);
  if (tr) *tr = TimeRecord{v, scale, tb};
  return v;
}

int32_t GetTimeBaseFlags(TimeBase tb) {
  if (tb == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  return tb->flags;
}

void SetTimeBaseFlags(TimeBase tb, int32_t flags) {
  if (tb == nullptr) return;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  tb->flags = flags;
}

int32_t GetTimeBaseStatus(TimeBase tb, TimeRecord* unpinnedTime) {
  if (tb == nullptr) return 0;
  TimeScale scale;
  TimeRecord start, stop;
  {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    scale = tb->anchorScale;
    start = tb->start;
    stop = tb->stop;
  }
  // Called after the guard is released, because this read may run callbacks.
  const int64_t now = GetTimeBaseTime(tb, scale, unpinnedTime);
  int32_t status = 0;
  // Both comparisons are strict, so a time exactly at the start or stop counts as inside.
  if (start.scale > 0 && now < Rescale(start.value, start.scale, scale)) status |= timeBaseBeforeStartTime;
  if (stop.scale > 0 && now > Rescale(stop.value, stop.scale, scale)) status |= timeBaseAfterStopTime;
  return status;
}

QTCallBack NewCallBack(TimeBase tb, int16_t callBackType) {
  if (tb == nullptr ||
      (callBackType != callBackAtTime && callBackType != callBackAtRate && callBackType != callBackAtExtremes))
    return nullptr;
  auto* cb = new QTCallBackHeader;
  cb->base = tb;
  cb->type = callBackType;
  std::lock_guard<std::recursive_mutex> g(tb->lock);
  tb->callbacks.push_back(cb);
  return cb;
}

void DisposeCallBack(QTCallBack cb) {
  if (cb == nullptr) return;
  if (TimeBase tb = cb->base) {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    // Must leave the list before being freed, as Service and ApplyRate follow these pointers.
    tb->callbacks.erase(std::remove(tb->callbacks.begin(), tb->callbacks.end(), cb), tb->callbacks.end());
  }
  delete cb;
}

// Arms or re-arms the callback, replacing the earlier request. param1 holds the trigger flags; a
// time callback also needs param2 as the time and a positive param3 as its scale.
OSErr CallMeWhen(QTCallBack cb, QTCallBackUPP proc, long refCon, long param1, long param2, long param3) {
  if (cb == nullptr || cb->base == nullptr || proc == nullptr) return paramErr;
  if (cb->type == callBackAtTime && param3 <= 0) return paramErr;
  std::lock_guard<std::recursive_mutex> g(cb->base->lock);
  cb->proc = proc;
  cb->refCon = refCon;
  cb->flags = param1;
  cb->time = param2;
  cb->scale = TimeScale(param3);
  cb->armed = true;
  return noErr;
}

void VyxTimeBaseReachedExtreme(TimeBase tb, long which) {
  if (tb == nullptr) return;
  std::vector<Due> due;
  {
    std::lock_guard<std::recursive_mutex> g(tb->lock);
    for (QTCallBackHeader* cb : tb->callbacks) {
      if (!cb->armed || cb->type != callBackAtExtremes || !(cb->flags & which)) continue;
      cb->armed = false;
      due.push_back({cb->proc, cb, cb->refCon});
    }
  }
  Call(due);
}

void CancelCallBack(QTCallBack cb) {
  if (cb == nullptr || cb->base == nullptr) return;
  std::lock_guard<std::recursive_mutex> g(cb->base->lock);
  cb->armed = false;
}

void ConvertTimeScale(TimeRecord* tr, TimeScale newScale) {
  if (tr == nullptr) return;
  tr->value = Rescale(tr->value, tr->scale, newScale);
  tr->scale = newScale;
}

// The sum stays in dst's scale: 600 at scale 600 plus 500 at scale 1000 gives 900 at scale 600.
void AddTime(TimeRecord* dst, const TimeRecord* src) {
  if (dst && src) dst->value += Rescale(src->value, src->scale, dst->scale);
}

void SubtractTime(TimeRecord* dst, const TimeRecord* src) {
  if (dst && src) dst->value -= Rescale(src->value, src->scale, dst->scale);
}
