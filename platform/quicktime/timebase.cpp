#include <time.h>

#include <atomic>
#include <mutex>

#include "vyxqttime.h"

struct TimeBaseRecord {
  std::mutex lock;
  Fixed rate = 0;
  // The value at anchorNs, in units of 1/scale.
  int64_t anchorValue = 0;
  TimeScale anchorScale = 600;
  uint64_t anchorNs = 0;
};

namespace {

uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void MonotonicSleepUntil(uint64_t t) {
  timespec ts;
  ts.tv_sec = time_t(t / 1000000000ull);
  ts.tv_nsec = long(t % 1000000000ull);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

std::atomic<uint64_t (*)()> gNow{MonotonicNs};
std::atomic<void (*)(uint64_t)> gSleep{MonotonicSleepUntil};

int64_t Rescale(int64_t value, TimeScale from, TimeScale to) {
  if (from == 0) return 0;
  return static_cast<int64_t>(static_cast<__int128>(value) * to / from);
}

// The value now, in the anchor's scale.
int64_t ValueNow(TimeBaseRecord& tb) {
  const uint64_t now = gNow.load()();
  const int64_t elapsed = int64_t(now - tb.anchorNs);
  const __int128 units = static_cast<__int128>(elapsed) * tb.anchorScale * tb.rate / 65536 / 1000000000;
  return tb.anchorValue + static_cast<int64_t>(units);
}

void Reanchor(TimeBaseRecord& tb) {
  tb.anchorValue = ValueNow(tb);
  tb.anchorNs = gNow.load()();
}

}  // namespace

void VyxSetClockSource(uint64_t (*nowNs)(), void (*sleepUntilNs)(uint64_t)) {
  gNow = nowNs ? nowNs : MonotonicNs;
  gSleep = sleepUntilNs ? sleepUntilNs : MonotonicSleepUntil;
}

uint64_t VyxClockNowNs() { return gNow.load()(); }

void VyxSleepMicroseconds(uint32_t us) { gSleep.load()(gNow.load()() + uint64_t(us) * 1000); }

uint32_t TickCount() { return uint32_t(gNow.load()() * 60 / 1000000000ull); }

TimeBase NewTimeBase() {
  TimeBase tb = new TimeBaseRecord;
  tb->anchorNs = gNow.load()();
  return tb;
}

void DisposeTimeBase(TimeBase tb) { delete tb; }

int64_t GetTimeBaseTime(TimeBase tb, TimeScale scale, TimeRecord* tr) {
  int64_t value = 0;
  if (tb != nullptr && scale != 0) {
    std::lock_guard<std::mutex> g(tb->lock);
    value = Rescale(ValueNow(*tb), tb->anchorScale, scale);
  }
  if (tr) *tr = TimeRecord{value, scale, tb};
  return value;
}

void SetTimeBaseValue(TimeBase tb, int64_t value, TimeScale scale) {
  if (tb == nullptr || scale == 0) return;
  std::lock_guard<std::mutex> g(tb->lock);
  tb->anchorValue = value;
  tb->anchorScale = scale;
  tb->anchorNs = gNow.load()();
}

Fixed GetTimeBaseRate(TimeBase tb) {
  if (tb == nullptr) return 0;
  std::lock_guard<std::mutex> g(tb->lock);
  return tb->rate;
}

void SetTimeBaseRate(TimeBase tb, Fixed rate) {
  if (tb == nullptr) return;
  std::lock_guard<std::mutex> g(tb->lock);
  Reanchor(*tb);
  tb->rate = rate;
}

int32_t GetTimeBaseRateChangeStatus(TimeBase tb, TimeScale scale, Fixed* rate, int32_t* flags,
                                    TimeRecord* rateChangeTime) {
  if (rate) *rate = GetTimeBaseRate(tb);
  if (flags) *flags = 0;
  if (rateChangeTime) *rateChangeTime = TimeRecord{0, scale, tb};
  return tb ? noErr : paramErr;
}

void ConvertTimeScale(TimeRecord* tr, TimeScale newScale) {
  if (tr == nullptr) return;
  tr->value = Rescale(tr->value, tr->scale, newScale);
  tr->scale = newScale;
}

void AddTime(TimeRecord* dst, const TimeRecord* src) {
  if (dst && src) dst->value += Rescale(src->value, src->scale, dst->scale);
}

void SubtractTime(TimeRecord* dst, const TimeRecord* src) {
  if (dst && src) dst->value -= Rescale(src->value, src->scale, dst->scale);
}
