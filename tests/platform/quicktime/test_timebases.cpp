// Time bases on a clock source the test steps: masters, rate callbacks,
// time callbacks, start and stop times, ticks and the microsecond clock.
#include <gtest/gtest.h>

#include <vector>

#include "vyxclocks.h"

namespace {

// The fake clock in nanoseconds. It is not put back between tests, so each test steps it by an
// amount and checks values that depend on the step or on the present reading, not on a fixed
// start.
uint64_t g_now = 1000000000000ull;
uint64_t Now() { return g_now; }
// A sleep returns at once by moving the clock to the deadline. A deadline already past changes
// nothing, so time never runs backwards.
void SleepUntil(uint64_t t) {
  if (t > g_now) g_now = t;
}
const uint64_t kMs = 1000000;

class TimeBases : public ::testing::Test {
protected:
  void SetUp() override { VyxSetClockSource(Now, SleepUntil); }
  void TearDown() override { VyxSetClockSource(nullptr, nullptr); }
};

std::vector<long> g_fired;
// Keeps just the refCon, so the order of g_fired is the order in which the callbacks ran.
void Fired(QTCallBack, long refCon) { g_fired.push_back(refCon); }

TEST_F(TimeBases, ABaseRunsAtItsRateOnItsMaster) {
  TimeBase master = NewTimeBase(), slave = NewTimeBase();
  SetTimeBaseValue(master, 0, 1000);
  SetTimeBaseRate(master, 0x20000);
  SetTimeBaseMasterTimeBase(slave, master, nullptr);
  EXPECT_EQ(GetTimeBaseMasterTimeBase(slave), master);
  SetTimeBaseValue(slave, 100, 1000);
  // Rates are 16.16 fixed point, so this is one half.
  SetTimeBaseRate(slave, 0x8000);
  g_now += 1000 * kMs;
  EXPECT_EQ(GetTimeBaseTime(master, 1000, nullptr), 2000);
  // The master at rate 2 covers 2000 units in the second. The slave takes half of that, 1000, on
  // top of its 100, and its effective rate is 2 * 0.5 = 1.
  EXPECT_EQ(GetTimeBaseTime(slave, 1000, nullptr), 1100);
  EXPECT_EQ(GetTimeBaseEffectiveRate(slave), 0x10000);
  // Without a clock master a change takes effect at once.
  Fixed to = 0;
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int32_t flags = -1;
  EXPECT_EQ(GetTimeBaseRateChangeStatus(slave, 1000, &to, &flags, nullptr, nullptr), noErr);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(to, 0x8000);
  DisposeTimeBase(slave);
  DisposeTimeBase(master);
}

TEST_F(TimeBases, CallbacksFireOnceWhenTheirConditionIsMet) {
  g_fired.clear();
  TimeBase tb = NewTimeBase();
  SetTimeBaseValue(tb, 0, 600);
  QTCallBack start = NewCallBack(tb, callBackAtRate), stop = NewCallBack(tb, callBackAtRate),
             at = NewCallBack(tb, callBackAtTime);
  ASSERT_EQ(CallMeWhen(start, Fired, 1, triggerRateNotZero, 0, 0), noErr);
  ASSERT_EQ(CallMeWhen(stop, Fired, 2, triggerRateZero, 0, 0), noErr);
  ASSERT_EQ(CallMeWhen(at, Fired, 3, triggerTimeFwd, 300, 600), noErr);
  EXPECT_EQ(CallMeWhen(at, Fired, 3, triggerTimeFwd, 300, 0), paramErr);
  // Arms the same callback again after the refused scale of 0. The single 3 in the later list
  // shows that repeated arming still fires once.
  ASSERT_EQ(CallMeWhen(at, Fired, 3, triggerTimeFwd, 300, 600), noErr);
  SetTimeBaseRate(tb, 0x10000);
  EXPECT_EQ(g_fired, std::vector<long>{1});
  g_now += 400 * kMs;  // 240 of 600
  GetTimeBaseTime(tb, 600, nullptr);
  EXPECT_EQ(g_fired.size(), 1u);
  g_now += 200 * kMs;  // 360
  GetTimeBaseTime(tb, 600, nullptr);
  // A second read past 300 must not fire the callback again.
  GetTimeBaseTime(tb, 600, nullptr);
  EXPECT_EQ(g_fired, (std::vector<long>{1, 3}));
  SetTimeBaseRate(tb, 0x20000);  // neither a start nor a stop
  // Going from rate 1 to 2 never touched zero, so the stop callback was still armed for this
  // change.
  SetTimeBaseRate(tb, 0);
  EXPECT_EQ(g_fired, (std::vector<long>{1, 3, 2}));
  SetTimeBaseRate(tb, 0x10000);  // the start callback was used up
  EXPECT_EQ(g_fired.size(), 3u);
  CancelCallBack(stop);
  DisposeCallBack(start);
  DisposeCallBack(stop);
  DisposeCallBack(at);
  DisposeTimeBase(tb);
}

TEST_F(TimeBases, StartAndStopTimesBoundTheStatus) {
  TimeBase tb = NewTimeBase();
  SetTimeBaseValue(tb, 0, 600);
  // The two records use different scales: 60/600 is 0.1 s and 1/1 is 1 s. Read back at scales 60
  // and 600 they give 6 and 600, and the values 0, 300 and 700 then fall before, between and after
  // them.
  const TimeRecord start{60, 600, nullptr}, stop{1, 1, nullptr};
  SetTimeBaseStartTime(tb, &start);
  SetTimeBaseStopTime(tb, &stop);
  EXPECT_EQ(GetTimeBaseStartTime(tb, 60, nullptr), 6);
  EXPECT_EQ(GetTimeBaseStopTime(tb, 600, nullptr), 600);
  EXPECT_EQ(GetTimeBaseStatus(tb, nullptr), timeBaseBeforeStartTime);
  SetTimeBaseValue(tb, 300, 600);
  EXPECT_EQ(GetTimeBaseStatus(tb, nullptr), 0);
  SetTimeBaseValue(tb, 700, 600);
  EXPECT_EQ(GetTimeBaseStatus(tb, nullptr), timeBaseAfterStopTime);
  SetTimeBaseFlags(tb, loopTimeBase);
  EXPECT_EQ(GetTimeBaseFlags(tb), loopTimeBase);
  DisposeTimeBase(tb);
}

TEST_F(TimeBases, TheMicrosecondClockAndTicksReadTheClockSource) {
  const ComponentDescription cd{clockComponentType, systemMicrosecondClock, VyxFourCC("appl"), 3, 3};
  ComponentInstance micro = OpenComponent(FindNextComponent(0, &cd));
  ASSERT_NE(micro, 0u);
  TimeRecord t{};
  ASSERT_EQ(ClockGetTime(micro, &t), noErr);
  EXPECT_EQ(t.value, int64_t(g_now / 1000));
  EXPECT_EQ(t.scale, 1000000);
  const uint32_t ticks = TickCount();
  g_now += 1000 * kMs;
  // One second is 60 ticks. The unsigned difference holds even if the count wraps.
  EXPECT_EQ(TickCount() - ticks, 60u);
  // A base slaved to it runs in step.
  TimeBase tb = NewTimeBase();
  SetTimeBaseMasterClock(tb, micro, nullptr);
  SetTimeBaseValue(tb, 0, 1000);
  SetTimeBaseRate(tb, 0x10000);
  g_now += 250 * kMs;
  EXPECT_EQ(GetTimeBaseTime(tb, 1000, nullptr), 250);
  // The base goes first, while the clock it is slaved to is still open.
  DisposeTimeBase(tb);
  CloseComponent(micro);
}

}  // namespace
