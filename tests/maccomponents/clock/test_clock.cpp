// The output's clock on a muxer whose time and stream state the test sets,
// with the microsecond clock on the stepped driver clock.
#include <gtest/gtest.h>

#include "clockcomponent.h"
#include "votestutil.h"
#include "vyxclocks.h"

namespace {

using QLW::VO::Brisa::PreferredRateChangeTime;

// Checks the output's clock component against a muxer whose time and stream flags the test sets
// directly. The fixture installs the stepped clock as the time source, registers the component and
// closes its instance at the end; a test registers its muxer before opening the clock, as opening
// fails without one. The stream state decides who answers a rate change: the device's schedule
// while the stream runs, the microsecond clock when it is stopped or started. Muxer times are in
// thousandths, so tests set a time, make a call and compare exact values.
const Fixed kOne = 0x10000;

// Replaces the board's time and stream state with plain fields and records the rate changes it is
// told about, so a test can see both the answer and whether the device was consulted.
class ClockMuxer : public votest::TestMuxer {
public:
  explicit ClockMuxer(uint16_t index) : TestMuxer(index) {}
  int64_t GetTime(TimeRecord* t, bool) override {
    if (t) *t = TimeRecord{now, 1000, nullptr};
    return now;
  }
  int64_t GetStoppedTime() override { return stopped; }
  bool IsStreamRunning(uint32_t) override { return running; }
  bool IsStreamStarted(uint32_t) override { return started; }
  int32_t GetTimesForRateChange(Fixed from, Fixed to, TimeRecord* preferred) override {
    // -1 marks a call that came without a preferred time, which keeps it apart from a real time of
    // 0.
    told.push_back({from, to, preferred ? preferred->value : -1});
    return 0;
  }
  struct Told {
    Fixed from, to;
    int64_t preferred;
  };
  int64_t now = 0, stopped = 0;
  bool running = false, started = false;
  std::vector<Told> told;
};

uint64_t SteppedNow() { return vyxsim::CurrentClock().NowNs(); }
void SteppedSleep(uint64_t t) { vyxsim::CurrentClock().SleepUntilNs(t); }

class OutputClock : public votest::VideoOutputTest {
protected:
  void SetUp() override {
    VideoOutputTest::SetUp();
    VyxSetClockSource(SteppedNow, SteppedSleep);
    QLW::VO::Brisa::RegisterClockComponent();
  }
  // The clock instance is closed while its time source and muxer are still there; only then are
  // the default source and the base fixture's state put back.
  void TearDown() override {
    if (felsk) CloseComponent(felsk);
    VyxSetClockSource(nullptr, nullptr);
    VideoOutputTest::TearDown();
  }
  // With the frame thread off nothing advances the time behind the test's back. This must be
  // called before OpenClock().
  ClockMuxer& Muxer() {
    auto* m = new ClockMuxer(uint16_t(votest::IndexOf(DEVICE_ID_PELM4)));
    m->SetFrameThreadEnabled(false);
    VyxRegisterMuxer(m);
    muxer = m;
    clockMuxer = m;
    return *m;
  }
  ComponentResult OpenClock() {
    const ComponentDescription cd{clockComponentType, VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
    return OpenAComponent(FindNextComponent(0, &cd), &felsk);
  }
  ClockMuxer* clockMuxer = nullptr;
  ComponentInstance felsk = 0;
};

TEST(ClockRule, ProposedTimesLandOnWholeThousands) {
  struct Case {
    int64_t T;
    Fixed from, to;
    int64_t stopped, preferred;
  };
  // Forward starts fit a lead of 700: 299 + 700 = 999 still makes 1000, while 300 + 700 = 1000
  // moves on to 2000. Stops get by with less, as 899 gives 1000 and 950 gives 2000. A stopped time
  // of 500 shifts a start off the whole thousand, to 1500 forwards and 3500 backwards.
  const Case cases[] = {
      {299, 0, kOne, 0, 1000},   {300, 0, kOne, 0, 2000},    {1299, 0, kOne, 0, 2000},
      {299, 0, kOne, 500, 1500}, {1234, 0, -kOne, 500, 3500}, {300, 0, -kOne, 0, 4000},
      {950, -kOne, 0, 0, 3000},  {950, kOne, 0, 0, 2000},    {899, kOne, 0, 0, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreferredRateChangeTime(c.T, c.from, c.to, c.stopped), c.preferred) << c.T << " " << c.to;
}

TEST_F(OutputClock, WhileTheStreamRunsRateChangesGoToTheDevicesSchedule) {
  ClockMuxer& m = Muxer();
  m.running = true;
  ASSERT_EQ(OpenClock(), noErr);
  struct Case {
    int64_t T;
    Fixed from, to;
    int64_t stopped, preferred;
  };
  // The last two rows share their time and stopped time: from rest the answer is 3500, from
  // forward motion 4000, so the stopped time counts only when starting from rest.
  const Case cases[] = {{299, 0, kOne, 0, 1000}, {300, 0, kOne, 0, 2000}, {950, -kOne, 0, 0, 3000},
                        {1234, 0, -kOne, 500, 3500}, {1234, kOne, -kOne, 500, 4000}};
  for (const Case& c : cases) {
    m.now = c.T;
    m.stopped = c.stopped;
    TimeRecord current{}, preferred{}, safe{};
    ASSERT_EQ(ClockGetTimesForRateChange(felsk, c.from, c.to, &current, &preferred, &safe), noErr);
    EXPECT_EQ(current.value, c.T);
    EXPECT_EQ(preferred.value, c.preferred) << c.T;
    EXPECT_EQ(preferred.scale, 1000);
    EXPECT_EQ(safe.value, 1000);
    ASSERT_FALSE(m.told.empty());
    // The time returned to the caller and the one given to the device must agree, or the two would
    // change rate at different moments.
    EXPECT_EQ(m.told.back().preferred, c.preferred);
  }
  TimeRecord minimum{}, maximum{};
  ASSERT_EQ(ClockGetRateChangeConstraints(felsk, &minimum, &maximum), noErr);
  // The limits fit the delays in the table above: 299 to 1000 is 701, just over the minimum, and
  // 300 to 2000 is 1700, the maximum.
  EXPECT_EQ(minimum.value, 700);
  EXPECT_EQ(maximum.value, 1700);
  EXPECT_EQ(maximum.scale, 1000);
}

TEST_F(OutputClock, AStartedStreamWaitsForShortDelaysThenAnswersAsTheMicrosecondClock) {
  ClockMuxer& m = Muxer();
  m.running = m.started = true;
  ASSERT_EQ(OpenClock(), noErr);
  struct Case {
    int64_t T;
    uint64_t sleptNs;
  };
  // 600 -> 2000: 400 units of 1/1000 s, slept; 299 -> 1000: 701, too long.
  const Case cases[] = {{600, 400000000ull}, {299, 0}};
  for (const Case& c : cases) {
    m.now = c.T;
    // Taken anew for each row, because the sleep in the first one has already moved the shared
    // clock on.
    const uint64_t before = clock.NowNs();
    TimeRecord current{}, preferred{}, safe{};
    ASSERT_EQ(ClockGetTimesForRateChange(felsk, 0, kOne, &current, &preferred, &safe), noErr);
    EXPECT_EQ(clock.NowNs() - before, c.sleptNs) << c.T;
    // Filled again by the microsecond clock.
    EXPECT_EQ(current.scale, 1000000);
    EXPECT_EQ(current.value, int64_t(clock.NowNs() / 1000));
  }
  // Started streams have no constraints of the device.
  TimeRecord minimum{0, 7, nullptr}, maximum{0, 7, nullptr};
  ASSERT_EQ(ClockGetRateChangeConstraints(felsk, &minimum, &maximum), noErr);
  EXPECT_EQ(minimum.value, 0);
  EXPECT_EQ(minimum.scale, 1000000);
}

TEST_F(OutputClock, WithTheStreamStoppedTheMicrosecondClockAnswersButTimeIsTheMuxers) {
  ClockMuxer& m = Muxer();
  m.now = 1234;
  ASSERT_EQ(OpenClock(), noErr);
  TimeRecord t{};
  ASSERT_EQ(ClockGetTime(felsk, &t), noErr);
  EXPECT_EQ(t.value, 1234);
  EXPECT_EQ(t.scale, 1000);
  TimeRecord current{}, preferred{}, safe{};
  ASSERT_EQ(ClockGetTimesForRateChange(felsk, 0, kOne, &current, &preferred, &safe), noErr);
  EXPECT_EQ(current.scale, 1000000);
  EXPECT_EQ(preferred.value, int64_t(clock.NowNs() / 1000));
  // An empty record shows that the rate change never reached the device's schedule while the
  // stream was stopped.
  EXPECT_TRUE(m.told.empty());
  // Selectors of its own, delegated ones and empty slots.
  EXPECT_EQ(GetComponentVersion(felsk), 0x10100);
  EXPECT_TRUE(CallComponentCanDo(felsk, kClockGetTimeSelect));
  EXPECT_TRUE(CallComponentCanDo(felsk, kClockGetRateSelect));
  Fixed rate = 0;
  EXPECT_EQ(VyxCallComponent(felsk, kClockGetRateSelect, &rate), noErr);
  EXPECT_EQ(rate, kOne);
  EXPECT_EQ(VyxCallComponent(felsk, -9), badComponentSelector);
}

TEST_F(OutputClock, WithoutAMuxerTheClockDoesNotOpen) {
  EXPECT_EQ(OpenClock(), -2004);
  // The instance stays 0 after a failed open, which is what keeps TearDown() from closing it.
  EXPECT_EQ(felsk, 0u);
}

TEST_F(OutputClock, ASlavedTimeBaseStartsOnTheProposedTimeAndFollowsTheFrames) {
  ClockMuxer& m = Muxer();
  m.running = true;
  ASSERT_EQ(OpenClock(), noErr);
  TimeBase tb = NewTimeBase();
  SetTimeBaseMasterClock(tb, felsk, nullptr);
  EXPECT_EQ(GetTimeBaseMasterClock(tb), felsk);
  SetTimeBaseValue(tb, 0, 1000);
  m.now = 299;  // thousandths of a frame
  // The start is only scheduled: 299 + 700 = 999 rounds up to 1000, so until the muxer gets there
  // the base reports rate 0 and time 0 with the change pending.
  SetTimeBaseRate(tb, kOne);
  Fixed to = 0;
  int32_t flags = 0;
  TimeRecord when{}, now{};
  ASSERT_EQ(GetTimeBaseRateChangeStatus(tb, 1000, &to, &flags, &when, &now), noErr);
  EXPECT_EQ(flags, kTimeBaseRateChangeStartPending);
  EXPECT_EQ(to, kOne);
  EXPECT_EQ(when.value, 1000);
  EXPECT_EQ(now.value, 299);
  EXPECT_EQ(GetTimeBaseRate(tb), 0);
  EXPECT_EQ(GetTimeBaseTime(tb, 1000, nullptr), 0);
  // Frame by frame: the base runs from the proposed time on.
  for (int64_t frame = 1; frame <= 5; ++frame) {
    m.now = frame * 1000;
    // The base counts from the proposed 1000, not from the moment the rate was set: at frame 1 it
    // reads 0 and at frame 5 it reads 4000.
    EXPECT_EQ(GetTimeBaseTime(tb, 1000, nullptr), (frame - 1) * 1000) << frame;
  }
  EXPECT_EQ(GetTimeBaseRate(tb), kOne);
  ASSERT_EQ(GetTimeBaseRateChangeStatus(tb, 1000, &to, &flags, &when, &now), noErr);
  EXPECT_EQ(flags, 0);
  // The base is slaved to the clock instance, so it goes before TearDown() closes that instance.
  DisposeTimeBase(tb);
}

}  // namespace
