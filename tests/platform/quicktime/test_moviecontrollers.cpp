// Playing movies on a stepped clock through movie controllers: frames drawn
// into the movie's port, the end of the movie, looping, the selection, the
// action filter, stepping, editing, sound to a sound output and the QTimer
// pump.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "moviesfixture.h"
#include "vyxmoviepump.h"
#include "vyxsound.h"

using namespace moviesfixture;

namespace {

// Time in nanoseconds, moved only by the tests and by StepSleep. The fixture installs it as the
// clock source, so playback depends on Advance followed by an idle or task call, not on how fast
// the test runs. It is atomic so that a read from another thread is well defined.
std::atomic<uint64_t> gNow{1000000000ull};
uint64_t StepNow() { return gNow.load(); }
// A sleep returns at once with the clock set to its end. A time already past leaves the clock
// alone, so it does not run backwards.
void StepSleep(uint64_t until) {
  if (until > gNow.load()) gNow = until;
}
void Advance(uint64_t ms) { gNow += ms * 1000000ull; }

class MovieControllers : public ::testing::Test {
protected:
  // The clock goes in before the movie is opened, so nothing is timed against the real one. The
  // movie has 10 frames of 100 units at 2500 a second, 1000 units in all, and the tests' expected
  // times follow from that.
  void SetUp() override {
    VyxSetClockSource(StepNow, StepSleep);
    folder_ = vyxtest::MakeTempFolder("controllers");
    path_ = folder_ + "/play.mov";
    Spec spec;
    spec.frames = 10;  // 0.4 s at 25 fps
    ASSERT_EQ(MakeMovie(path_, spec), noErr);
    movie_ = Open(path_);
    ASSERT_NE(movie_, nullptr);
    const Rect bounds{0, 0, kHeight, kWidth};
    ASSERT_EQ(QTNewGWorld(&port_, VyxFourCC("2vuy"), &bounds, nullptr, nullptr, 0), noErr);
    SetMovieGWorld(movie_, port_, nullptr);
    // The proc gets the fixture as its refCon and fills drawn_, the record of frames shown that
    // most tests compare.
    SetMovieDrawingCompleteProc(movie_, movieDrawingCallWhenChanged, &MovieControllers::Drawn,
                                reinterpret_cast<long>(this));
    mc_ = NewMovieController(movie_, nullptr, 0);
  }
  void TearDown() override {
    // Taken down from user to used: the controller before its movie, the movie before the port it
    // draws into, and the clock last.
    DisposeMovieController(mc_);
    DisposeMovie(movie_);
    DisposeGWorld(port_);
    VyxSetClockSource(nullptr, nullptr);
  }
  // Reads the window's port even while frames go to a video output, so drawn_ then gains an entry
  // without the new frame's number.
  static OSErr Drawn(Movie, long refCon) {
    auto* self = reinterpret_cast<MovieControllers*>(refCon);
    // The first bytes of each frame are its number.
    self->drawn_.push_back(static_cast<uint8_t*>(GetGWorldPixMap(self->port_)->baseAddr)[0]);
    return noErr;
  }
  // The rate is a 16.16 fixed-point number, 0x10000 being normal speed, and travels in the pointer
  // argument itself. A rate of 0 stops the movie.
  void Play(Fixed rate = 0x10000) { MCDoAction(mc_, mcActionPlay, reinterpret_cast<void*>(intptr_t(rate))); }
  TimeValue Now() { return GetMovieTime(movie_, nullptr); }

  std::string folder_, path_;
  Movie movie_ = nullptr;
  MovieController mc_ = nullptr;
  GWorldPtr port_ = nullptr;
  std::vector<int> drawn_;
};

int gExtremes = 0;
void OnExtreme(QTCallBack, long) { ++gExtremes; }

TEST_F(MovieControllers, PlayingDrawsDueFramesAndStopsAtTheEnd) {
  // One idle draws the first frame although the movie is stopped.
  MCIdle(mc_);
  ASSERT_EQ(drawn_, std::vector<int>({0}));
  QTCallBack cb = NewCallBack(GetMovieTimeBase(movie_), callBackAtExtremes);
  ASSERT_NE(cb, nullptr);
  gExtremes = 0;
  ASSERT_EQ(CallMeWhen(cb, OnExtreme, 0, triggerAtStart | triggerAtStop, 0, 0), noErr);
  Play();
  // 130 ms at 2500 units a second is 325, inside frame 3 (300 to 400). Frames 1 and 2 are passed
  // over, so drawn_ holds just two entries.
  Advance(130);
  MCIdle(mc_);
  EXPECT_EQ(Now(), 325);
  EXPECT_EQ(drawn_.back(), 3);
  MCIdle(mc_);
  EXPECT_EQ(drawn_.size(), 2u);  // nothing new is due
  // Far past the end: the time is held at 1000, the rate falls to 0 and frame 9 stays up. The
  // extremes callback has fired once, for the stop and not for the start.
  Advance(1000);
  MCIdle(mc_);
  EXPECT_EQ(Now(), 1000);
  EXPECT_EQ(GetMovieRate(movie_), 0);
  EXPECT_EQ(drawn_.back(), 9);
  EXPECT_EQ(gExtremes, 1);
  EXPECT_TRUE(IsMovieDone(movie_));
  // Playing again from the end starts from the beginning.
  Play();
  // The rewind happens in the play action itself, as the clock has not moved and no idle has run.
  EXPECT_EQ(Now(), 0);
  // Disposed of here because its time base belongs to the movie that TearDown removes.
  DisposeCallBack(cb);
}

TEST_F(MovieControllers, LoopingWrapsAndPlaySelectionKeepsToTheSelection) {
  // The set action takes its flag as the pointer's value, while the get action writes through a
  // real pointer.
  MCDoAction(mc_, mcActionSetLooping, reinterpret_cast<void*>(1));
  Boolean looping = false;
  MCDoAction(mc_, mcActionGetLooping, &looping);
  EXPECT_TRUE(looping);
  Play();
  // 450 ms is 1125 units, which wraps at 1000 to 125, in frame 1.
  Advance(450);
  MCIdle(mc_);
  EXPECT_EQ(Now(), 125);
  EXPECT_EQ(drawn_.back(), 1);
  Play(0);
  MCDoAction(mc_, mcActionSetLooping, nullptr);

  TimeRecord t{200, GetMovieTimeScale(movie_), GetMovieTimeBase(movie_)};
  MCDoAction(mc_, mcActionSetSelectionBegin, &t);
  // The same record now carries a length, so the selection runs from 200 to 500.
  t.value = 300;
  MCDoAction(mc_, mcActionSetSelectionDuration, &t);
  TimeRecord begin{}, duration{};
  MCDoAction(mc_, mcActionGetSelectionBegin, &begin);
  MCDoAction(mc_, mcActionGetSelectionDuration, &duration);
  EXPECT_EQ(begin.value, 200);
  EXPECT_EQ(duration.value, 300);
  MCDoAction(mc_, mcActionSetPlaySelection, reinterpret_cast<void*>(1));
  t.value = 0;
  MCDoAction(mc_, mcActionGoToTime, &t);
  EXPECT_EQ(Now(), 200);  // held to the selection
  Play();
  Advance(1000);
  MCIdle(mc_);
  // Playback stops at the selection's end. That end is exclusive, so the last frame drawn is 4
  // (400 to 500), not the one that starts at 500.
  EXPECT_EQ(Now(), 500);
  EXPECT_EQ(drawn_.back(), 4);
}

TEST_F(MovieControllers, ActionFilterSeesAndAdjustsRequests) {
  struct Seen {
    std::vector<int16_t> actions;
    bool blockPlay = false;
  } seen;
  // The lambda captures nothing, so it converts to a plain function pointer, and its state comes
  // in through refCon. Returning true tells the controller that the action has been dealt with.
  auto filter = [](MovieController, int16_t action, void* params, long refCon) -> Boolean {
    auto* s = reinterpret_cast<Seen*>(refCon);
    if (action != mcActionIdle) s->actions.push_back(action);
    if (action == mcActionGoToTime) {
      auto* t = static_cast<TimeRecord*>(params);
      // The request is changed in place before the controller acts on it: 555 becomes 500.
      t->value -= t->value % 100;  // to a frame start
    }
    return action == mcActionPlay && s->blockPlay;
  };
  ASSERT_EQ(MCSetActionFilterWithRefCon(mc_, filter, reinterpret_cast<long>(&seen)), noErr);
  TimeRecord t{555, GetMovieTimeScale(movie_), GetMovieTimeBase(movie_)};
  MCDoAction(mc_, mcActionGoToTime, &t);
  EXPECT_EQ(Now(), 500);
  seen.blockPlay = true;
  Play();
  EXPECT_EQ(GetMovieRate(movie_), 0);
  seen.blockPlay = false;
  Play();
  EXPECT_EQ(GetMovieRate(movie_), 0x10000);
  // The blocked play is listed too, since the filter notes an action before deciding on it.
  EXPECT_EQ(seen.actions, std::vector<int16_t>({mcActionGoToTime, mcActionPlay, mcActionPlay}));
  EXPECT_EQ(MCDoAction(mc_, 999, nullptr), qtActionNotHandledErr);
  long flags = 0;
  MCDoAction(mc_, mcActionGetFlags, &flags);
  MCDoAction(mc_, mcActionSetFlags, reinterpret_cast<void*>(flags | mcFlagSuppressStepButtons));
  MCDoAction(mc_, mcActionGetFlags, &flags);
  // Exact equality shows that the flags read back hold this bit and no other.
  EXPECT_EQ(flags, mcFlagSuppressStepButtons);
}

TEST_F(MovieControllers, SteppingMovesOneFrameAtATime) {
  struct Case {
    long frames;
    TimeValue expected;
  } steps[] = {{1, 100}, {1, 200}, {3, 500}, {-1, 400}, {-4, 0}, {-1, 0}, {20, 900}};
  for (const Case& c : steps) {
    MCDoAction(mc_, mcActionStep, reinterpret_cast<void*>(intptr_t(c.frames)));
    EXPECT_EQ(Now(), c.expected) << c.frames;
  }
  // No idle runs in the loop, so the frame must have been drawn by the step action.
  EXPECT_EQ(drawn_.back(), 9);
}

TEST_F(MovieControllers, EditingNeedsToBeEnabledAndTellsTheFilter) {
  // The arguments are a start and a length, so 100 to 300 is selected, which is frames 1 and 2.
  SetMovieSelection(movie_, 100, 200);
  EXPECT_EQ(MCCut(mc_), nullptr);
  EXPECT_EQ(MCClear(mc_), invalidEditState);
  EXPECT_EQ(GetMovieDuration(movie_), 1000);
  int edited = 0;
  MCSetActionFilterWithRefCon(
      mc_,
      [](MovieController, int16_t action, void*, long refCon) -> Boolean {
        if (action == mcActionMovieEdited) ++*reinterpret_cast<int*>(refCon);
        return false;
      },
      reinterpret_cast<long>(&edited));
  MCEnableEditing(mc_, true);
  // Clears the changed mark so that the check below can only be met by the cut.
  ClearMovieChanged(movie_);
  Movie cut = MCCut(mc_);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(GetMovieDuration(cut), 200);
  EXPECT_EQ(GetMovieDuration(movie_), 800);
  EXPECT_TRUE(HasMovieChanged(movie_));
  // An empty selection at 0 serves as an insertion point, so the paste replaces nothing.
  SetMovieSelection(movie_, 0, 0);
  EXPECT_EQ(MCPaste(mc_, cut), noErr);
  EXPECT_EQ(GetMovieDuration(movie_), 1000);
  DisposeMovie(cut);
  // One notice for the cut and one for the paste. The refused edits came before the filter was
  // set.
  EXPECT_EQ(edited, 2);
  // The pasted frames 1 and 2 now come first.
  MCIdle(mc_);
  TimeRecord t{100, GetMovieTimeScale(movie_), GetMovieTimeBase(movie_)};
  MCDoAction(mc_, mcActionGoToTime, &t);
  t.value = 200;
  MCDoAction(mc_, mcActionGoToTime, &t);
  // Cutting frames 1 and 2 and pasting them at the front gives 1, 2, 0, 3 and so on, so times 0,
  // 100 and 200 show 1, 2 and 0.
  EXPECT_EQ(drawn_, std::vector<int>({1, 2, 0}));
  Movie pasted = MCCopy(mc_);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(GetMovieDuration(pasted), 200);  // the pasted range stays selected
  DisposeMovie(pasted);
  SetMovieSelection(movie_, 0, 0);
  EXPECT_EQ(MCCopy(mc_), nullptr);
}

TEST_F(MovieControllers, SoundPlaysToTheSoundOutputOfItsMedia) {
  // One second of 48 kHz 16-bit stereo whose sample frames count up.
  Movie movie = NewMovie(0);
  SetMovieTimeScale(movie, 2500);
  Track track = NewMovieTrack(movie, 0, 0, 0x100);
  Media media = NewTrackMedia(track, SoundMediaType, 48000, nullptr, 0);
  SoundDescriptionHandle desc = NewHandleClear(sizeof(SoundDescription));
  auto* d = reinterpret_cast<SoundDescription*>(desc->data);
  d->descSize = sizeof(SoundDescription);
  d->dataFormat = VyxFourCC("sowt");
  d->numChannels = 2;
  d->sampleSize = 16;
  d->sampleRate = 48000u << 16;
  std::vector<uint8_t> pcm(48000 * 4);
  // Each four-byte sample frame holds its own index, so a lost, repeated or shifted frame changes
  // the comparison below.
  for (size_t i = 0; i < 48000; ++i) memcpy(&pcm[i * 4], &i, 4);
  Handle data = nullptr;
  PtrToHand(pcm.data(), &data, Size(pcm.size()));
  // One call adds 48000 samples of duration 1. With the media scale at 48000, a unit of media time
  // is one sample frame.
  ASSERT_EQ(AddMediaSample(media, data, 0, pcm.size(), 1, desc, 48000, 0, nullptr), noErr);
  DisposeHandle(data);
  DisposeHandle(desc);
  ASSERT_EQ(InsertMediaIntoTrack(track, 0, 0, 48000, 0x10000), noErr);
  const AudioDeviceID device = VyxAddAudioDevice("Out", "Vyx", "uid-movie-sound", true);
  ASSERT_EQ(MediaSetSoundOutputComponent(GetMediaHandler(media), VyxSoundOutputOf(device)), noErr);

  SetMovieRate(movie, 0x10000);
  // Two steps of 250 ms should deliver 24000 sample frames, or 96000 bytes. Splitting them checks
  // that the second task continues where the first left off.
  Advance(250);
  MoviesTask(movie, 0);
  Advance(250);
  MoviesTask(movie, 0);
  const std::vector<uint8_t> out = VyxAudioDeviceSamples(device);
  ASSERT_EQ(out.size(), 24000u * 4);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), std::vector<uint8_t>(pcm.begin(), pcm.begin() + 96000));
  Advance(2000);
  MoviesTask(movie, 0);
  // Long past the end, the device holds exactly the media's bytes, with nothing added and nothing
  // repeated.
  EXPECT_EQ(VyxAudioDeviceSamples(device).size(), pcm.size());
  VyxRemoveAudioDevice(device);
  DisposeMovie(movie);

  // The rates an output offers and the one set.
  const UnsignedFixed rates[] = {44100u << 16, 48000u << 16};
  const Component output = 77;
  VyxSetSoundOutputRates(output, rates, 2);
  SoundInfoList list{};
  ASSERT_EQ(GetSoundOutputInfo(output, siSampleRateAvailable, &list), noErr);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(reinterpret_cast<UnsignedFixed*>(list.infoHandle->data)[1], 48000u << 16);
  // The caller owns the handle that came back with the list.
  DisposeHandle(list.infoHandle);
  ASSERT_EQ(SetSoundOutputInfo(output, siSampleRate, reinterpret_cast<void*>(uintptr_t(44100u << 16))), noErr);
  UnsignedFixed inUse = 0;
  ASSERT_EQ(GetSoundOutputInfo(output, siSampleRate, &inUse), noErr);
  EXPECT_EQ(inUse, 44100u << 16);
}

TEST_F(MovieControllers, PumpOnAQTimerDrawsIntoTheWindow) {
  char name[] = "test";
  char* argv[] = {name, nullptr};
  int argc = 1;
  // The timer and the event loop need an application object, which keeps using argc and argv, so
  // these must outlive it.
  QCoreApplication app(argc, argv);
  VyxMoviePump pump;
  pump.setMovie(movie_, mc_);
  int frames = 0;
  QEventLoop loop;
  // Leaves the event loop after the first frame, which keeps the count at exactly one.
  pump.setFrameDrawn([&] {
    ++frames;
    loop.quit();
  });
  pump.start(1);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // against a hang only
  loop.exec();
  // Stopped so that only the explicit tick below can draw the next frame.
  pump.stop();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(static_cast<uint8_t*>(GetGWorldPixMap(port_)->baseAddr)[0], 0);
  // This advance does not count because the movie is not running yet. Only the 100 ms after Play
  // do, giving 250 units and frame 2.
  Advance(200);
  Play();
  Advance(100);
  pump.tick();
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(static_cast<uint8_t*>(GetGWorldPixMap(port_)->baseAddr)[0], 2);
}

// A video output whose world is a plain '2vuy' graphics world.
GWorldPtr gOutputWorld = nullptr;
// Hands out whatever gOutputWorld holds, so a test can turn this into an output without a world by
// clearing the global.
ComponentResult OutputEntry(ComponentParameters* p, Handle) {
  switch (p->what) {
    case kComponentOpenSelect:
    case kComponentCloseSelect:
      return noErr;
    case kQTVideoOutputGetGWorldSelect:
      *vyxqt::Arg<GWorldPtr*>(p, 0) = gOutputWorld;
      return gOutputWorld ? noErr : -1;
    default:
      return badComponentSelector;
  }
}

TEST_F(MovieControllers, FramesGoToTheVideoOutputsWorldWhileItIsSet) {
  const Rect bounds{0, 0, kHeight, kWidth};
  ASSERT_EQ(QTNewGWorld(&gOutputWorld, VyxFourCC("2vuy"), &bounds, nullptr, nullptr, 0), noErr);
  const ComponentDescription cd{QTVideoOutputComponentType, VyxFourCC("tsto"), VyxFourCC("VyxT"), 0, 0};
  const Component c = VyxRegisterComponent(cd, OutputEntry, "Test output", "");
  const ComponentInstance vout = OpenComponent(c);
  ASSERT_NE(vout, 0u);
  auto pixel = [](GWorldPtr w) { return static_cast<uint8_t*>(GetGWorldPixMap(w)->baseAddr)[0]; };

  MCIdle(mc_);
  ASSERT_EQ(SetMovieVideoOutput(movie_, vout), noErr);
  MCDoAction(mc_, mcActionStep, reinterpret_cast<void*>(intptr_t(2)));
  // The step goes to the output's world alone. The drawing-complete proc still ran, as the second
  // entry in drawn_ shows.
  EXPECT_EQ(pixel(gOutputWorld), 2);
  EXPECT_EQ(pixel(port_), 0);  // the window keeps the frame it had
  EXPECT_EQ(drawn_.size(), 2u);
  ASSERT_EQ(SetMovieVideoOutput(movie_, 0), noErr);
  // The time has not changed, yet this idle draws the current frame again because its destination
  // has.
  MCIdle(mc_);
  EXPECT_EQ(pixel(port_), 2);  // back in the window

  // An output without a world is refused and the movie stays in its window.
  GWorldPtr world = gOutputWorld;
  gOutputWorld = nullptr;
  EXPECT_NE(SetMovieVideoOutput(movie_, vout), noErr);
  MCDoAction(mc_, mcActionStep, reinterpret_cast<void*>(intptr_t(1)));
  EXPECT_EQ(pixel(port_), 3);
  CloseComponent(vout);
  UnregisterComponent(c);
  DisposeGWorld(world);
}

// A decompressor that keeps the position it is told each frame shows at.
std::vector<ICMFrameTimeInfo> gPositions;
ComponentResult PositionEntry(ComponentParameters* p, Handle) {
  switch (p->what) {
    case kComponentOpenSelect:
    case kComponentCloseSelect:
      return noErr;
    case kImageCodecBandDecompressSelect: {
      const auto* d = vyxqt::Arg<CodecDecompressParams*>(p, 0);
      // The frame time is copied during the call. A missing one is stored with a start of -1,
      // which matches no expected row. Nothing is drawn.
      gPositions.push_back(d->syncFrameTime ? *d->syncFrameTime : ICMFrameTimeInfo{-1, 0, 0});
      return noErr;
    }
    default:
      return badComponentSelector;
  }
}

TEST_F(MovieControllers, FramesAreDrawnAtTheirPlaceOnTheMoviesTimeLine) {
  const OSType codec = VyxFourCC("tpos");
  const Component c = VyxRegisterComponent({decompressorComponentType, codec, VyxFourCC("VyxT"), 0, 0},
                                           PositionEntry, "positions", "");
  Spec spec;
  spec.codec = codec;
  // At 600 a second these four frames last 24, 48, 24 and 24 units.
  spec.durations = {100, 200, 100, 100};  // at 2500 a second: 0.04 s, 0.08 s, ...
  ASSERT_EQ(MakeMovie(folder_ + "/positions.mov", spec), noErr);
  Movie movie = Open(folder_ + "/positions.mov");
  ASSERT_NE(movie, nullptr);
  SetMovieTimeScale(movie, 600);  // movie time now differs from media time
  SetMovieGWorld(movie, port_, nullptr);
  MovieController mc = NewMovieController(movie, nullptr, 0);
  // Starts the list empty right before the first idle.
  gPositions.clear();
  MCIdle(mc);
  MCDoAction(mc, mcActionPlay, reinterpret_cast<void*>(intptr_t(0x10000)));
  // Twelve steps of 10 ms come to 120 ms, or 300 media units, exactly where the third frame
  // starts. Idles that fall within a frame already shown add no entry.
  for (int k = 0; k < 12; ++k) {
    Advance(10);
    MCIdle(mc);
  }
  // A step lands inside no frame edge: the frame still starts where it starts.
  TimeRecord t{};
  t.value = 40;  // inside the second frame (24 to 72)
  t.scale = 600;
  MCDoAction(mc, mcActionGoToTime, &t);
  MCIdle(mc);
  // Without the first frame the movie's time line starts with the second,
  // and the third follows it at once.
  MCDoAction(mc, mcActionPlay, reinterpret_cast<void*>(intptr_t(0)));
  // The cut shifts the rest forward by 100 media units: the second frame now starts at 0 and the
  // third at 200. Time 50 falls in the third, as the fifth expected row says.
  ASSERT_EQ(DeleteMovieSegment(movie, 0, 24), noErr);
  for (TimeValue at : {50, 0}) {
    t.value = at;
    MCDoAction(mc, mcActionGoToTime, &t);
    MCIdle(mc);
  }
  // In the media's scale, the finer one.
  const std::vector<std::array<int64_t, 3>> want = {{0, 2500, 100},   {100, 2500, 200}, {300, 2500, 100},
                                                    {100, 2500, 200}, {200, 2500, 100}, {0, 2500, 200}};
  std::vector<std::array<int64_t, 3>> got;
  for (const ICMFrameTimeInfo& p : gPositions) got.push_back({p.startTime, p.scale, p.duration});
  EXPECT_EQ(got, want);
  DisposeMovieController(mc);
  DisposeMovie(movie);
  // Unregistered once the movie that decodes through it is gone.
  UnregisterComponent(c);
}

}  // namespace
