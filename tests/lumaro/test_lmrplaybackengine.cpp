// The playback engine's transport, play position and pipeline, on stand-in
// modules: cue and step limits, speeds, ends of the clip and of a range,
// looping, commands that replace each other, delayed starts, dropped-frame
// counting, and frames reaching the device in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "lmrplaybackengine.h"
#include "playbackstandins.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataframework.h"
#include "vyxsystemtime.h"

using namespace playbacktest;

namespace {

// Builds the engine's frame range and loop settings. The end is one past the last frame played, so
// 100 and 200 play 100 to 199. In and out of -1 mean no range; a range's out point, unlike the
// end, is itself played.
StreamsDataFramework Framework(long long first, long long end, bool loop = false, long long in = -1,
                               long long out = -1) {
  StreamsDataFramework f;
  f.SetType(16, loop ? 1LL : 0LL);
  f.SetType(17, in);
  f.SetType(18, out);
  f.SetType(19, first);
  f.SetType(20, end);
  f.SetType(9, 0LL);  // placeholder desktop images
  return f;
}

// Key 2 carries the frame to cue or the number of frames to step, key 4 the speed in percent, and
// key 8 a start time in system microseconds. With the defaults, a play runs at normal speed with
// no delay.
StreamsDataControl Control(long long command, long long key2 = 0, long long key4 = 100, long long key8 = 0) {
  StreamsDataControl c(1, command);
  c.SetType(2, key2);
  c.SetType(4, key4);
  c.SetType(8, key8);
  return c;
}

// Frame numbers the read thread would take from a position at a speed.
std::vector<long long> Steps(EnginePlayback& e, long long from, long long percent, int n) {
  e.SetPlayFrameNumber(from);
  e.SetPlaySpeed(percent);
  std::vector<long long> out;
  // Every call moves the engine's position, so the result depends on the calls before it. Once the
  // position has run off a clip that does not loop, the call gives -1.
  for (int i = 0; i < n; ++i) out.push_back(e.IncPlayFrameNumber());
  return out;
}

typedef std::vector<long long> Frames;

TEST(PlaybackPosition, SpeedsEndsAndLoops) {
  // Speeds are limited to eight times either way, so -1000 percent from 150 gives 142 and not 140.
  // A skip past the end is cut to the last frame before -1 follows: from 190 at 800 percent come
  // 198, then 199 in place of 206, then -1.
  struct Case {
    const char* name;
    bool loop;
    long long in, out;  // -1: no range
    long long from, percent;
    Frames want;
  } cases[] = {
      {"speed 1 reads the frame after the one shown", false, -1, -1, 3, 100, {4, 5, 6}},
      {"half speed reads every frame twice", false, -1, -1, 3, 50, {4, 4, 5, 5}},
      {"800 percent moves eight", false, -1, -1, 100, 800, {108, 116}},
      {"-1000 percent is -8", false, -1, -1, 150, -1000, {142, 134}},
      {"forward ends at the last frame, then -1", false, -1, -1, 197, 100, {198, 199, -1}},
      {"a skip past the end lands on the last frame", false, -1, -1, 190, 800, {198, 199, -1}},
      {"backward ends at the first frame", false, -1, -1, 102, -100, {101, 100, -1}},
      {"looping forward wraps to the first", true, -1, -1, 198, 100, {199, 100, 101}},
      {"looping backward wraps to the last", true, -1, -1, 101, -100, {100, 199, 198}},
      {"a range ends at its out point", false, 120, 123, 121, 100, {122, 123, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, because position, speed and range would otherwise carry over
    // into the next one.
    EnginePlayback e;
    StreamsDataFramework f = Framework(100, 200, c.loop, c.in, c.out);
    ASSERT_EQ(e.Set(f), 0u);
    if (c.in >= 0) {
      // Write answers 7 without a device, so one is connected just for this command. It lives in
      // this block only and must be disconnected before the block ends, or the engine would be
      // left with a dead module.
      StandInDevice device;
      e.Connect(device, 1);
      StreamsDataControl range = Control(8);
      e.Write(range);  // a range play keeps the range window for the position
      e.Disconnect(1);
    }
    EXPECT_EQ(Steps(e, c.from, c.percent, int(c.want.size())), c.want);
  }
}

TEST(PlaybackTransport, CueAndStepStayInsideTheClip) {
  EnginePlayback e;
  StandInDevice device;
  e.Connect(device, 1);
  StreamsDataFramework f = Framework(100, 200);
  e.Set(f);
  // The cases build on each other, since command 2 steps from the frame of the case before. The
  // last two go from 150 to 153, and then 153 - 60 = 93 is raised to the start, 100. Reordering
  // them changes the wanted values.
  struct Case {
    long long command, key2, want;
  } cases[] = {
      {1, 500, 200},  // beyond the end: the end
      {1, 5, 100},    // before the start: the start
      {2, -1, 100},   // a step back at the start stays
      {1, 150, 150},
      {2, 3, 153},
      {2, -60, 100},
  };
  for (const Case& c : cases) {
    StreamsDataControl cue = Control(c.command, c.key2);
    ASSERT_EQ(e.Write(cue), 0u);
    long long v = 0;
    // The read thread is not running: take the command as it would.
    EXPECT_EQ(e.PopNextCommand(&v), EnginePlayback::kCue);
    EXPECT_EQ(v, c.want) << c.command << " " << c.key2;
    EXPECT_EQ(e.GetUserFrameNumber(), c.want) << "a cue taken is the frame shown";
  }
}

TEST(PlaybackTransport, CommandsAnswersAndWhatTheyNeed) {
  EnginePlayback e;
  StreamsDataControl play = Control(7);
  // The device is looked for first, then the clip. An engine with neither answers 7, and the 3 for
  // a missing clip appears only once slot 1 holds a real device.
  EXPECT_EQ(e.Write(play), 7u) << "no device";
  EXPECT_EQ(e.Open(), 7u);
  StreamsLib notADevice;
  e.Connect(notADevice, 1);
  EXPECT_EQ(e.Open(), 7u) << "slot 1 holds no device module";
  StandInDevice device;
  e.Connect(device, 1);
  EXPECT_EQ(e.Open(), 3u) << "no clip";
  StreamsDataControl unknown = Control(3);
  EXPECT_EQ(e.Write(unknown), 3u);
  // A refused command is still remembered as the last control.
  EXPECT_EQ(e.QueryLastControl(), 3);
  EXPECT_EQ(e.Close(), 0u) << "never opened";
  EXPECT_EQ(e.Close(), 0u);
  // Read works on an engine that is not open. The caller gives the width and height; the engine
  // answers with the play position as frame number, 2560 bytes per row and 921600 bytes in all, at
  // four bytes per pixel.
  StreamsDataVideoImage image;
  image.SetType(1, 640LL);
  image.SetType(2, 360LL);
  e.SetPlayFrameNumber(41);
  ASSERT_EQ(e.Read(image), 0u);
  EXPECT_EQ(image.QueryInt64(6), 41);
  EXPECT_EQ(image.QueryInt64(5), 640 * 4);
  EXPECT_EQ(image.QueryInt64(10), 640 * 360 * 4);
}

// The engine keeps one waiting command, not a queue. Whatever is written before the read thread
// takes it overwrites the earlier one, so a test or caller that needs both must wait for the first
// to take effect.
TEST(PlaybackTransport, ALaterCommandReplacesOneNotTakenYet) {
  EnginePlayback e;
  StandInDevice device;
  e.Connect(device, 1);
  StreamsDataFramework f = Framework(0, 100);
  e.Set(f);
  StreamsDataControl cue = Control(1, 40), stop = Control(12), play = Control(7);
  e.Write(play);
  e.Write(cue);
  long long v = -1;
  EXPECT_EQ(e.PopNextCommand(&v), EnginePlayback::kCue);
  EXPECT_EQ(v, 40);
  e.Write(cue);
  e.Write(stop);
  EXPECT_EQ(e.PopNextCommand(&v), EnginePlayback::kStop);
  // A command can be taken once. GetCommand, in contrast, reports the current one without using it
  // up.
  EXPECT_EQ(e.PopNextCommand(&v), EnginePlayback::kNone);
  EXPECT_EQ(e.GetCommand(&v), EnginePlayback::kStop) << "the command taken last stays current";
}

TEST(PlaybackTransport, DelayedStarts) {
  EnginePlayback e;
  StandInDevice device;
  e.Connect(device, 1);
  StreamsDataFramework f = Framework(0, 100);
  e.Set(f);
  // Start times are compared with this clock, so the tests must build key 8 from it and not from
  // another time source.
  auto now = [] { return (long long)VyxTime::GetSystemMicroseconds(); };
  // Once the start time has passed and the delay thread no longer waits,
  // a start it was to make would have been made.
  auto startTimePassed = [&](long long start) {
    return WaitUntil([&] { return now() > start && !e.QuerySettings().delayedStart; }, 30000);
  };

  // A start time in the past lets the device run at once.
  StreamsDataControl past = Control(8, 0, 100, now() - 1000000);
  e.Write(past);
  // Control 28 is the one that lets the device run, and this first run is waited for because it
  // need not have happened when Write returns.
  EXPECT_TRUE(WaitUntil([&] { return device.Count(28) == 1; }));

  // Stop ends a delayed start still waiting: only Stop's own run remains.
  // The start lies far enough ahead that the stop always comes before it.
  const long long later = now() + 2000000;
  StreamsDataControl delayed = Control(8, 0, 100, later);
  e.Write(delayed);
  // Taken after the delayed start was written and well before its time, so whatever is added from
  // here on comes from the stop or from a start that was not cancelled.
  const long long before = device.Count(28);
  StreamsDataControl stop = Control(12);
  e.Write(stop);
  // Checked without waiting: Stop must have let the device run by the time Write returns. The
  // second check, after the start time, then proves that no late run was added.
  EXPECT_EQ(device.Count(28), before + 1);
  ASSERT_TRUE(startTimePassed(later));
  EXPECT_EQ(device.Count(28), before + 1) << "the cancelled start never let the device run";

  // A new play replaces a waiting one: only its own run comes.
  const long long soon = now() + 2000000;
  StreamsDataControl replaced = Control(8, 0, 100, soon);
  e.Write(replaced);
  const long long beforePlay = device.Count(28);
  StreamsDataControl atOnce = Control(7);
  e.Write(atOnce);
  // The immediate play also reaches the device before Write returns. A count of two more after the
  // start time would mean that the replaced start had fired as well.
  EXPECT_EQ(device.Count(28), beforePlay + 1);
  ASSERT_TRUE(startTimePassed(soon));
  EXPECT_EQ(device.Count(28), beforePlay + 1);
}

TEST(PlaybackTransport, OnlyChangesAfterTheFirstDroppedCountAreReported) {
  EnginePlayback e;
  StandInDevice device;
  e.Connect(device, 1);
  EXPECT_FALSE(e.CheckForDroppedFrames()) << "not playing";
  // The device reports a running total, not a number per call. The first total seen while playing,
  // here 5, becomes the baseline; 9 is then reported once and becomes the next baseline.
  device.SetDropped(5);
  StreamsDataControl play = Control(7);
  e.Write(play);
  EXPECT_FALSE(e.CheckForDroppedFrames()) << "the first count is the baseline, also when not 0";
  EXPECT_FALSE(e.CheckForDroppedFrames());
  device.SetDropped(9);
  EXPECT_TRUE(e.CheckForDroppedFrames());
  EXPECT_FALSE(e.CheckForDroppedFrames());
  StreamsDataFrameworkStatus status;
  ASSERT_EQ(e.Query(status), 0u);
  EXPECT_EQ(status.QueryInt64(9), 4) << "busy while playing";
  StreamsDataControl stop = Control(12);
  e.Write(stop);
  ASSERT_EQ(e.Query(status), 0u);
  EXPECT_EQ(status.QueryInt64(9), 1);
}

class Pipeline : public ::testing::Test {
protected:
  void SetUp() override {
    engine.reset(new EnginePlayback());
    engine->Connect(device, 1);
    engine->Connect(clip, 2);
    engine->Connect(screen, 6);
    StreamsDataFramework f = Framework(0, 24);
    ASSERT_EQ(engine->Set(f), 0u);
    ASSERT_EQ(engine->Open(), 0u);
  }
  void TearDown() override {
    EXPECT_EQ(engine->Close(), 0u);
    engine.reset();
  }
  // Key 9 of the status is 1 when the engine is stopped and 4 while it plays. It is also 1 after a
  // cue, so it says nothing by itself about whether a play has finished.
  bool Stopped() {
    StreamsDataFrameworkStatus status;
    engine->Query(status);
    return status.QueryInt64(9) == 1;
  }

  StandInDevice device{4};
  StandInClip clip{96, 16, 24};
  StandInScreen screen{48, 8};
  std::unique_ptr<EnginePlayback> engine;
};

TEST_F(Pipeline, PlayToTheEndHandsEveryFrameOverInOrderAndStops) {
  StreamsDataControl cue = Control(1, 0);
  ASSERT_EQ(engine->Write(cue), 0u);
  // The cue must be finished before play is written. A play written too early could replace a cue
  // not yet taken, and frame 0 would then be missing from the list.
  ASSERT_TRUE(WaitUntil([&] { return engine->QueryDisplayedFrame() == 0 && !screen.Shown().empty(); }));
  StreamsDataControl play = Control(7);
  ASSERT_EQ(engine->Write(play), 0u);
  ASSERT_TRUE(WaitUntil([&] { return Stopped() && engine->QueryDisplayedFrame() == 23; }, 10000));
  EXPECT_EQ(engine->QueryDisplayedFrame(), 23) << "the last frame stays on screen";
  Frames written = device.Locked(device.written);
  // The cue frame, then every frame after it, once each.
  Frames expected;
  for (long long n = 0; n < 24; ++n) expected.push_back(n);
  EXPECT_EQ(written, expected);
  EXPECT_LE(device.MaxLevelSeen(), 3u);
  Frames shown = screen.Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 23);
  EXPECT_EQ(screen.lastFourcc, StreamsFourcc("BGRA").Query()) << "placeholder desktop image";
  EXPECT_EQ(screen.lastWidth, 48);
  EXPECT_EQ(screen.lastHeight, 8);
}

TEST_F(Pipeline, ACueWhileFramesAreBufferedIsTheOnlyFrameThatFollows) {
  StreamsDataControl first = Control(1, 0);
  ASSERT_EQ(engine->Write(first), 0u);
  ASSERT_TRUE(WaitUntil([&] { return device.Locked(device.written) == Frames{0}; }));
  StreamsDataControl play = Control(7, 0, 25);  // slow enough to keep frames waiting
  ASSERT_EQ(engine->Write(play), 0u);
  // Three frames written means that the play is under way and that the cue below lands in the
  // middle of it, not before it.
  ASSERT_TRUE(WaitUntil([&] { return device.Locked(device.written).size() >= 3; }));
  StreamsDataControl cue = Control(1, 17);
  ASSERT_EQ(engine->Write(cue), 0u);
  ASSERT_TRUE(WaitUntil([&] { return !screen.Shown().empty() && screen.Shown().back() == 17; }))
      << "written " << testing::PrintToString(device.Locked(device.written)) << ", on screen "
      << testing::PrintToString(screen.Shown()) << ", device controls "
      << testing::PrintToString(device.Locked(device.controls)) << ", device output "
      << testing::PrintToString(device.Locked(device.shown));
  // Nothing follows it over the next output intervals.
  const long long verticals = device.Count(21);
  ASSERT_TRUE(WaitUntil([&] { return device.Count(21) >= verticals + 10; }));
  Frames written = device.Locked(device.written);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), 17);
  // Frames of the play may come before the cued one, so only the end of the list and the number of
  // times 17 occurs are checked.
  EXPECT_EQ(std::count(written.begin(), written.end(), 17), 1);
  EXPECT_EQ(screen.Shown().back(), 17);
  EXPECT_TRUE(Stopped());
}

TEST_F(Pipeline, AFrameTheDeviceRefusesIsHandedOverAgain) {
  // The device turns down the first two attempts. A refused frame is not entered in written, so
  // the single 9 expected there is the attempt that succeeded.
  device.Refuse(2);
  StreamsDataControl cue = Control(1, 9);
  ASSERT_EQ(engine->Write(cue), 0u);
  ASSERT_TRUE(WaitUntil([&] { return !device.Locked(device.written).empty(); }));
  ASSERT_TRUE(WaitUntil([&] { return !screen.Shown().empty(); }));
  EXPECT_EQ(device.Locked(device.written), Frames{9});
  for (long long n : screen.Shown()) EXPECT_EQ(n, 9);
}

TEST(PlaybackBlack, EveryFailedClipReadGivesBlackAtTheDevicesSize) {
  StandInDevice device;
  StreamsDataDevice format;
  format.SetType(7, (long long)VyxVideoFormat(1280, 720, 60000, 1001).Query());
  device.Set(format);
  StandInClip clip(96, 16, 24);  // refuses frames from 24 on with 3
  StandInScreen screen(48, 8);
  EnginePlayback e;
  e.Connect(device, 1);
  e.Connect(clip, 2);
  e.Connect(screen, 6);
  // User frame numbers start at 100 while the clip counts from 0. A cue to 127 therefore reads
  // clip frame 27, which the clip refuses, and a cue to 105 reads frame 5, which it has.
  StreamsDataFramework f = Framework(100, 130);
  e.Set(f);
  ASSERT_EQ(e.Open(), 0u);
  StreamsDataControl cue = Control(1, 127);
  e.Write(cue);
  ASSERT_TRUE(WaitUntil([&] { return device.Locked(device.written) == Frames{27}; }));
  EXPECT_EQ(device.Locked(device.lastWidth), 1280) << "a black picture of the device's raster";
  EXPECT_EQ(device.Locked(device.lastNumber), 127) << "numbered with the user frame number";
  cue = Control(1, 105);
  e.Write(cue);
  ASSERT_TRUE(WaitUntil([&] { return device.Locked(device.written).size() == 2; }));
  EXPECT_EQ(device.Locked(device.lastWidth), 96) << "a frame the clip has is its own picture";
  e.Close();
}

TEST(PlaybackPipeline, TheDesktopStageLeavesAFrameAloneWhileTheDeviceReadsIt) {
  // Without a preview surface the desktop stage passes the out frame itself
  // on, which it may only do once the device has taken it.
  StandInDevice device(6);
  // A slow transfer leaves a wide gap in which another stage could overwrite the frame still being
  // read. No screen is connected in this test, which is the case where the desktop stage hands on
  // the out frame itself.
  device.slowTransferMs = 20;
  StandInClip clip(96, 16, 40);
  EnginePlayback e;
  e.Connect(device, 1);
  e.Connect(clip, 2);
  StreamsDataFramework f = Framework(0, 40);
  e.Set(f);
  ASSERT_EQ(e.Open(), 0u);
  StreamsDataControl cue = Control(1, 0);
  e.Write(cue);
  ASSERT_TRUE(WaitUntil([&] { return !device.Locked(device.written).empty(); }));
  StreamsDataControl play = Control(7);
  e.Write(play);
  ASSERT_TRUE(WaitUntil([&] { return device.Locked(device.written).size() >= 15; }, 10000));
  e.Close();
  EXPECT_EQ(device.Locked(device.disturbed), 0);
  Frames written = device.Locked(device.written);
  // Each number must follow the one before it directly, so a lost frame fails here as well as a
  // repeated one.
  for (size_t i = 1; i < written.size(); ++i) EXPECT_EQ(written[i], written[i - 1] + 1) << i;
}

TEST(PlaybackPipeline, EveryFrameShownCarriesItsOwnSoundUntouchedWhileLaterFramesAreWorkedOn) {
  // The screen reads each frame's sound slowly, as a meter on a loaded
  // machine would, while the other stages fill the frames after it.
  const VyxAudioBase sound(48000, 4, 2, 0, 0, 1);
  // The three cases add conversion work step by step, so that frames pass through different stages
  // and buffers while the sound must stay with its own picture.
  struct Case {
    const char* name;
    bool desktop;
    Vyx_PixelFormat device;  // 0: the clip's own format
  } cases[] = {
      {"placeholder desktop images", false, Vyx_PixelFormat(0)},
      {"desktop images converted and scaled", true, Vyx_PixelFormat(0)},
      {"pictures converted for the device as well", true, Vyx_PixelFormat(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInDevice device(4);
    StreamsDataDeviceFeatures features;
    features.SetType(7, sound);
    device.Set(features);
    device.pinnedPixelFormat = c.device;
    StandInClip clip(96, 16, 40);
    clip.sound = sound;
    StandInScreen screen(48, 8);
    screen.readSound = true;
    EnginePlayback e;
    e.Connect(device, 1);
    e.Connect(clip, 2);
    e.Connect(screen, 6);
    StreamsDataFramework f = Framework(0, 40);
    // Replaces the 0 that Framework sets, and has to come before Set.
    f.SetType(9, c.desktop ? 1LL : 0LL);
    e.Set(f);
    ASSERT_EQ(e.Open(), 0u);
    StreamsDataControl cue = Control(1, 0);
    e.Write(cue);
    ASSERT_TRUE(WaitUntil([&] { return !screen.Shown().empty(); }));
    StreamsDataControl play = Control(7);
    e.Write(play);
    // An expectation and not an assertion, so that after a timeout the engine is still closed and
    // the sound counters below are reported too.
    EXPECT_TRUE(WaitUntil([&] { return e.QueryDisplayedFrame() == 39; }, 20000)) << e.QueryDisplayedFrame();
    e.Close();
    // Counted after Close, when no stage adds frames any more. The screen may skip frames, so the
    // total is not compared with 40; it need only exceed 1 and match the number of frames heard.
    const size_t shown = screen.Shown().size();
    EXPECT_GT(shown, 1u);
    EXPECT_EQ(screen.Locked(screen.blocks), 0) << "frames with other than one block";
    EXPECT_EQ(screen.Locked(screen.foreign), 0) << "blocks of other frames";
    EXPECT_EQ(screen.Locked(screen.changed), 0) << "blocks changed while read";
    EXPECT_EQ(size_t(screen.Locked(screen.framesHeard)), shown);
  }
}

TEST(PlaybackLifecycle, OpenAfterCloseStartsFreshThreadsAndTheEngineGoesCleanly) {
  StandInDevice device;
  StandInClip clip(96, 16, 10);
  EnginePlayback e;
  e.Connect(device, 1);
  e.Connect(clip, 2);
  StreamsDataFramework f = Framework(0, 10);
  e.Set(f);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(e.Open(), 0u) << round;
    StreamsDataControl cue = Control(1, 2 + round);
    e.Write(cue);
    // Each round cues another frame, 2, 3 and then 4, so the last frame written in the round
    // before cannot satisfy the wait. The count of control 12 equals the closes so far, which
    // shows that Open itself does not stop the device.
    ASSERT_TRUE(WaitUntil([&] { return device.Count(12) == round && !device.Locked(device.written).empty() &&
                                       device.Locked(device.written).back() == 2 + round; }))
        << round;
    EXPECT_EQ(e.Close(), 0u);
    EXPECT_EQ(device.Count(12), round + 1) << "Close stops the device";
  }
}

}  // namespace
