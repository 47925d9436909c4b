// The edit-to-tape engine on a stand-in deck and framework: the callback
// protocol, how runs end (well, failed, cancelled, closed), line times and
// clip names, the preroll search and the predicted start time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lmredittotape.h"
#include "streamsdatacontrol.h"
#include "streamsdataframework.h"
#include "streamsfile.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "streamsmessagebox.h"
#include "vyxtestenv.h"

namespace {

// Time that moves only as the engine waits: every wait ends at once.
class SteppedClock : public EngineEditClock {
public:
  uint64_t NowMs() override { return now.load(); }
  void Sleep(int32_t ms) override {
    now += uint64_t(ms > 0 ? ms : 0);
    std::this_thread::yield();
  }
  std::atomic<uint64_t> now{1000000};
};

// A deck whose tape moves one frame per time reading once it plays, and
// whose readings carry exact times: frame f is read at t0 + f periods.
class StandInDeck : public StreamsLib {
public:
  StandInDeck() { SetId("StandInDeck"); }
  StreamsErr Read(StreamsData& data) override {
    std::lock_guard<std::mutex> g(lock);
    if (!data.IsSameId("StreamsDataControl")) return 3;
    const long long c = data.QueryInt64(1);
    WhenInState();
    if (silent) return 7;
    if (c == 6) {
      if (readyReads >= 0 && readyReads-- == 0) statusCode = 1;
      data.SetType(6, statusCode);
      StreamsPath text(statusCode ? "Device is local" : "Ok");
      data.SetType(7, text);
      return 0;
    }
    if (c == 4) {
      if (timeFails) return 7;
      if (moving) ++position;
      if (hunting) position = cueLanding - (++readings % 2);  // never nearer, never still
      data.SetType(2, position);
      data.SetType(8, t0 + (long long)std::llround(double(position) * periodUs));
      return 0;
    }
    return 3;
  }
  StreamsErr Write(StreamsData& data) override {
    std::lock_guard<std::mutex> g(lock);
    if (!data.IsSameId("StreamsDataControl")) return 3;
    const long long c = data.QueryInt64(1);
    commands.push_back(c);
    if (c == 1 && cueAnswer != 0) return cueAnswer;
    if (c == 1) cueLanding = position = data.QueryInt64(2) - 40;  // lands a little short
    if (c == 7 && playFails) {
      moving = false;
      return 20;
    }
    if (c == 7) moving = true;
    if (c == 12) moving = false;
    if (c == 1) moving = !stuck && stuckCues.count(cues++) == 0;
    return c == 22 ? answer22 : 0;
  }
  StreamsErr Set(StreamsData& data) override {
    std::lock_guard<std::mutex> g(lock);
    if (data.IsSameId("StreamsDataEdit")) edits.push_back(static_cast<StreamsDataEdit&>(data));
    return 0;
  }
  std::vector<long long> Commands() {
    std::lock_guard<std::mutex> g(lock);
    return commands;
  }
  // Runs the action once, at the first reading or command that finds the
  // engine in the state.
  void OnState(EngineEdit* e, int32_t state, std::function<void(StandInDeck&)> action) {
    std::lock_guard<std::mutex> g(lock);
    watched = e;
    during = state;
    onState = std::move(action);
  }
  std::mutex lock;
  std::vector<long long> commands;
  std::vector<StreamsDataEdit> edits;
  long long statusCode = 0, position = 0;
  int readyReads = -1;  // status reads before the deck goes local
  bool silent = false, timeFails = false, moving = false, stuck = false;
  bool hunting = false;      // after a cue the deck swings between two frames short of it
  StreamsErr cueAnswer = 0;  // a nonzero answer refuses the cue, and the deck stays
  bool playFails = false;    // play is refused and the deck stands
  std::set<int> stuckCues;   // cues, numbered from 0, that stop short
  StreamsErr answer22 = 0;
  long long t0 = 5000000;
  double periodUs = 40000;  // 25 frames per second

private:
  void WhenInState() {
    if (!onState || watched == nullptr || watched->QueryState() != during) return;
    std::function<void(StandInDeck&)> action = std::move(onState);
    onState = nullptr;
    action(*this);
  }
  EngineEdit* watched = nullptr;
  int32_t during = -1;
  std::function<void(StandInDeck&)> onState;
  long long cueLanding = 0, readings = 0;
  int cues = 0;
};

// The capture or playback engine as the edit engine sees it.
class StandInFramework : public StreamsLib {
public:
  StandInFramework() { SetId("StandInFramework"); }
  StreamsErr Write(StreamsData& data) override {
    std::lock_guard<std::mutex> g(lock);
    if (!data.IsSameId("StreamsDataControl")) return 3;
    StreamsDataControl c = static_cast<StreamsDataControl&>(data);
    controls.push_back(c);
    const long long n = c.QueryInt64(1);
    if (n == 13 || n == 7 || n == 8) running = runsFor;
    if (n == 12) running = 0;
    return 0;
  }
  StreamsErr Query(StreamsData& data) override {
    std::lock_guard<std::mutex> g(lock);
    if (data.IsSameId("StreamsDataFrameworkStatus")) {
      data.SetType(9, running > 0 ? 4LL : 1LL);
      if (running > 0) --running;
      data.SetType(1, dropped);
      return 0;
    }
    if (data.IsSameId("StreamsDataFramework")) return framework.Query(data);
    return 3;
  }
  StreamsErr Set(StreamsData& data) override {
    std::lock_guard<std::mutex> g(lock);
    if (data.IsSameId("StreamsDataFramework")) return framework.Set(data);
    return 3;
  }
  std::vector<long long> Commands() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<long long> out;
    for (StreamsDataControl& c : controls) out.push_back(c.QueryInt64(1));
    return out;
  }
  StreamsDataControl Last(long long command) {
    std::lock_guard<std::mutex> g(lock);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
      if (it->QueryInt64(1) == command) return *it;
    return StreamsDataControl();
  }
  std::mutex lock;
  std::vector<StreamsDataControl> controls;
  StreamsDataFramework framework;
  int running = 0, runsFor = 3;
  long long dropped = 0;
};

// What the callback was told, with the answers of a one-line run.
struct Calls {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<long long> codes;
  std::vector<long long> nextLines;  // answers to code 2, in order
  size_t next = 0;
  bool ended = false;
};

// A short movie for the lines that read, and the format of those that write.
void MakeMovie(const std::string& dir) {
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x36:rate=25 -frames:v 2 -c:v v210 '" + dir +
                         "/clip.mov' >/dev/null 2>&1").c_str()),
            0);
}
StreamsDataMedia Media() {
  StreamsDataMedia media;
  media.SetType(13, 64LL);
  media.SetType(14, 36LL);
  media.SetType(2, (long long)StreamsFourcc("v210").Query());
  media.SetType(6, VyxTimeBase(25, 1));
  return media;
}

long long Callback(long long code, long long user) {
  Calls* calls = reinterpret_cast<Calls*>(user);
  std::lock_guard<std::mutex> g(calls->lock);
  calls->codes.push_back(code);
  if (code == 0) {
    calls->ended = true;
    calls->wake.notify_all();
  }
  if (code == 1) return 0;
  if (code == 2) return calls->next < calls->nextLines.size() ? calls->nextLines[calls->next++] : -1;
  return 0;
}

std::string Text(StreamsData& status, int key, int index = -1) {
  StreamsPath p;
  if (index < 0)
    status.QueryType(key, p);
  else
    status.QueryType(key, p, unsigned(index));
  return p.QueryString();
}

// The engine with a stand-in deck and framework on a stepped clock, and the
// list and settings of one run.
struct Rig {
  explicit Rig(std::string folder) : dir(std::move(folder)) {
    engine.SetClock(clock);
    engine.Connect(deck, 1);
    engine.Connect(framework, 2);
    Edit(1, 0);
  }
  ~Rig() { engine.Close(); }
  // A line of the edit list: in, out and duration texts, 25 fps.
  void Line(int index, const char* in, const char* out, const char* duration, const char* clip = "clip.mov") {
    StreamsPath pin(in), pout(out), pdur(duration), pclip(clip), folder(dir.c_str());
    edl.SetType(14, pin, unsigned(index));
    edl.SetType(15, pout, unsigned(index));
    edl.SetType(12, pdur, unsigned(index));
    edl.SetType(4, pclip, unsigned(index));
    edl.SetType(17, folder, unsigned(index));
  }
  void Edit(long long kind, long long preroll) {
    edit.SetType(3, kind);
    edit.SetType(1, preroll);
    edit.SetType(5, (long long)Vyx_FrameRate2500);
    StreamsPath ext("mov");
    edit.SetType(9, ext);
    edit.SetTypeDouble(10, 0.0);
  }
  // Opens the engine and writes the begin command.
  void Begin() {
    ASSERT_EQ(engine.Set(edl), 0u);
    ASSERT_EQ(engine.Set(edit), 0u);
    StreamsDataMedia media = Media();
    engine.Set(media);
    engine.Open();  // gives up waiting at once on the stepped clock; the worker still waits
    StreamsDataControl c(1, 7LL);
    c.SetType(11, (long long)(intptr_t)&Callback);
    c.SetType(12, (long long)(intptr_t)&calls);
    ASSERT_EQ(engine.Write(c), 0u);
  }
  // Waits for the run's last callback and asserts that it came.
  void AwaitEnd() {
    std::unique_lock<std::mutex> g(calls.lock);
    ASSERT_TRUE(calls.wake.wait_for(g, std::chrono::seconds(60), [&] { return calls.ended; }))
        << "the run ended; state " << engine.QueryState();
  }
  void Run() {
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(AwaitEnd());
  }
  std::vector<long long> Codes() {
    std::lock_guard<std::mutex> g(calls.lock);
    return calls.codes;
  }
  StreamsDataEditStatus Status() {
    StreamsDataEditStatus s;
    engine.Query(s);
    return s;
  }

  std::string dir;
  std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
  StandInDeck deck;
  StandInFramework framework;
  EngineEdit engine;
  StreamsDataEdl edl;
  StreamsDataEdit edit;
  Calls calls;
};

class EditEngine : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    StreamsFileRegisterModules();
    StreamsIoRegisterModules();
  }
  void SetUp() override {
    dir = vyxtest::MakeTempFolder("edit");
    MakeMovie(dir);
    rig = std::make_unique<Rig>(dir);
  }
  void TearDown() override { rig.reset(); }

  std::string dir;
  std::unique_ptr<Rig> rig;
};

TEST_F(EditEngine, CaptureWithoutSearchRunsTheLineAndEndsWell) {
  rig->Edit(5, 0);
  rig->Line(0, "01:00:00:00", "01:00:00:24", "00:00:01:00");
  rig->Run();
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 2, 0}));
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 0), "Finished");
  EXPECT_EQ(Text(s, 2, 0), "Stop") << "no \"Prerolling\" with a preroll of 0";
  StreamsDataControl record = rig->framework.Last(13);
  EXPECT_EQ(record.QueryInt64(2), -1) << "no time-code base";
  std::vector<long long> d = rig->deck.Commands();
  EXPECT_EQ(d.front(), 23) << "the deck's own polling pauses during the line";
  EXPECT_EQ(d.back(), 22);
  EXPECT_NE(std::find(d.begin(), d.end(), 7), d.end()) << "the deck plays";
  StreamsDataFramework f;
  rig->framework.Query(f);
  EXPECT_EQ(f.QueryInt64(21), 1) << "dropped frames do not stop a capture unless asked";
}

TEST_F(EditEngine, ASilentDeckEndsTheRunOfflineWithFourThenZero) {
  // No presenter: the question is answered Cancel.
  StreamsSetAlertPresenter(nullptr);
  rig->deck.silent = true;
  rig->Edit(2, 5);
  rig->Line(0, "01:00:00:00", "01:00:01:00", "00:00:01:00");
  rig->Run();
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 4, 0}));
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 0), "The print to tape failed: Error Device offline. The deck's last time code is not known.");
  std::vector<long long> d = rig->deck.Commands();
  EXPECT_EQ(std::count(d.begin(), d.end(), 23), 0) << "no line was started";
}

TEST_F(EditEngine, FailedLinesKeepTheirTextsAndFailTheRun) {
  struct Case {
    const char* name;
    long long kind;
    std::function<void(StandInDeck&)> fault;
    const char* text;  // status text at the end
    std::function<void(StandInDeck&)> inState = nullptr;  // once the line reaches state `during`
    int32_t during = kEditCapturingSearch;
  } cases[] = {
      {"deck stuck short of the cue", 2, [](StandInDeck& d) { d.stuck = true; }, "Seek failure"},
      {"deck hunting short of the cue", 4, [](StandInDeck& d) { d.hunting = true; }, "Seek failure"},
      {"deck not ready at the line", 2, [](StandInDeck& d) { d.readyReads = 1; }, "Device is local"},
      {"time lost while capturing", 4, [](StandInDeck&) {}, "Connection failure",
       [](StandInDeck& d) { d.timeFails = true; }},
      {"cue not answered before a capture", 4, [](StandInDeck& d) { d.cueAnswer = 20; }, "Connection failure"},
      {"cue not answered before an insert", 2, [](StandInDeck& d) { d.cueAnswer = 20; }, "Connection failure"},
      {"deck never rolls from the cue", 4, [](StandInDeck& d) { d.playFails = true; }, "Connection failure"},
      {"deck stops while capturing", 4, [](StandInDeck&) {}, "Connection failure",
       [](StandInDeck& d) { d.moving = false; }},
      {"deck stops while recording an insert", 2, [](StandInDeck&) {}, "Connection failure",
       [](StandInDeck& d) { d.moving = false; }, kEditRecordingEdit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(dir);
    r.framework.runsFor = 1000000;
    c.fault(r.deck);
    if (c.inState) r.deck.OnState(&r.engine, c.during, c.inState);
    r.Edit(c.kind, 2);
    // A capture writes a clip of its own; the others read the movie.
    const std::string name = c.kind == 4 ? "take" + std::to_string(&c - cases) + ".mov" : "clip.mov";
    r.Line(0, "00:00:10:00", "00:00:12:00", "00:00:02:01", name.c_str());
    r.Run();
    EXPECT_EQ(r.Codes(), (std::vector<long long>{1, 2, 4, 0})) << "the next line is asked for";
    StreamsDataEditStatus s = r.Status();
    if (c.kind == 2) {
      // A print says that it failed, why, and where the deck was.
      const std::string told = "The print to tape failed: " + std::string(c.text) + ". The deck's last time code ";
      EXPECT_EQ(Text(s, 0).substr(0, told.size()), told);
    } else {
      EXPECT_EQ(Text(s, 0), c.text);
    }
    EXPECT_EQ(Text(s, 2, 0), c.text) << "the line's own text";
  }
}

TEST_F(EditEngine, TheDeckAnswerToResumingCountsForALineThatWentWell) {
  rig->deck.answer22 = 20;
  rig->Edit(5, 0);
  rig->Line(0, "01:00:00:00", "01:00:00:24", "00:00:01:00");
  rig->Run();
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 2, 4, 0}));
}

TEST_F(EditEngine, AFailedLineLeavesTheNextLinesToBeDoneAndFailsTheRun) {
  struct Case {
    const char* name;
    int failing;  // the line whose cue stops short
  } cases[] = {{"first line", 0}, {"last line", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(dir);
    r.calls.nextLines = {1, 2};
    r.Edit(4, 1);
    const char* ins[] = {"00:00:10:00", "00:00:20:00", "00:00:30:00"};
    const char* outs[] = {"00:00:10:09", "00:00:20:09", "00:00:30:09"};
    for (int line = 0; line < 3; ++line)
      r.Line(line, ins[line], outs[line], "", ("line" + std::to_string(line) + ".mov").c_str());
    r.deck.stuckCues = {c.failing};  // one cue a line
    r.Run();
    EXPECT_EQ(r.Codes(), (std::vector<long long>{1, 2, 2, 2, 4, 0}));
    StreamsDataEditStatus s = r.Status();
    for (int line = 0; line < 3; ++line)
      EXPECT_EQ(Text(s, 2, line), line == c.failing ? "Seek failure" : "Finished") << "line " << line;
    std::vector<long long> f = r.framework.Commands();
    EXPECT_EQ(std::count(f.begin(), f.end(), 13), 2) << "the two good lines were recorded";
  }
}

TEST_F(EditEngine, ABadClipNameIsTriedOnceAndFailsTheRun) {
  rig->Edit(4, 2);
  rig->Line(0, "01:00:00:00", "01:00:00:24", "00:00:01:00", "clip.mov");
  StreamsPath none("");
  rig->edl.SetType(17, none, 0);  // no folder on the line, none in the edit record
  rig->calls.nextLines = {0, 0, 0};  // a callback that would ask for the same line again
  rig->Run();
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 4, 0}));
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 0), "Error bad file name");
  EXPECT_EQ(Text(s, 2, 0), "Bad file name");
}

TEST_F(EditEngine, CaptureWithSearchStartsTheFrameworkAtThePredictedTime) {
  rig->Edit(4, 2);
  rig->edit.SetType(11, 1LL);  // the in-point is the clip's time code
  // 01:00:00:00 to 01:00:09:24 at 25 fps; frame-rate code 14 (50 fps) doubles the count.
  rig->Line(0, "01:00:00:00", "01:00:09:24", "00:00:10:00");
  rig->edl.SetType(16, 14LL, 0);
  rig->framework.runsFor = 1000000;
  rig->Run();
  StreamsDataControl record = rig->framework.Last(13);
  const long long in = 90000;
  // The time-code base counts pictures as the limit does: two a tape frame.
  EXPECT_EQ(record.QueryInt64(2), 2 * in);
  EXPECT_EQ(record.QueryInt64(3), 500);
  // Every reading is exact, so every sample predicts the same time.
  EXPECT_EQ(record.QueryInt64(8), rig->deck.t0 + in * 40000);
  ASSERT_FALSE(rig->deck.edits.empty());
  EXPECT_EQ(rig->deck.edits.front().QueryInt64(15), in);
  EXPECT_EQ(rig->deck.edits.front().QueryInt64(16), in + 250);
  EXPECT_EQ(rig->deck.edits.front().QueryInt64(17), 250);
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 2, 0), "Finished");
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 2, 0}));
  // The capture ran until 30 frames past the out-point.
  EXPECT_GE(rig->deck.position, in + 249 + 30);
}

TEST_F(EditEngine, LineTimesFollowTheLongerOfSpanAndDuration) {
  struct Case {
    const char *in, *out, *duration;
    long long wantOutPlusOne, wantDuration;
  } cases[] = {
      {"00:00:10:00", "00:00:13:14", "00:00:04:00", 250 + 100, 100},  // span 90, duration 100: out = in + 99
      {"00:00:10:00", "00:00:13:14", "00:00:03:05", 250 + 90, 90},    // duration 80 becomes the span
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    Rig r(dir);
    r.Edit(1, 0);  // print to tape hands the line's edit to the deck first
    r.Line(0, c.in, c.out, c.duration);
    r.Run();
    std::lock_guard<std::mutex> g(r.deck.lock);
    ASSERT_FALSE(r.deck.edits.empty());
    EXPECT_EQ(r.deck.edits.front().QueryInt64(15), 250);
    EXPECT_EQ(r.deck.edits.front().QueryInt64(16), c.wantOutPlusOne);
    EXPECT_EQ(r.deck.edits.front().QueryInt64(17), c.wantDuration);
  }
}

TEST_F(EditEngine, CancelWhileCapturingWithSearch) {
  rig->Edit(4, 2);
  rig->Line(0, "01:00:00:00", "01:00:30:00", "00:00:30:01");
  rig->framework.runsFor = 1000000;
  EngineEdit* engine = &rig->engine;
  rig->deck.OnState(engine, kEditCapturingSearch, [engine](StandInDeck&) {
    StreamsDataControl cancel(1, 36LL);
    engine->Write(cancel);
  });
  rig->Run();
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 3, 0}));
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 2, 0), "Cancelled");
  EXPECT_EQ(Text(s, 0), "Finished");
  std::vector<long long> f = rig->framework.Commands();
  EXPECT_EQ(f.back(), 12) << "the framework stops and lets go of the clip";
}

std::mutex gPresenterLock;
std::condition_variable gPresenterWake;
bool gRelease = false;
int gAsked = 0;
int BlockingPresenter(const StreamsAlert&) {
  std::unique_lock<std::mutex> g(gPresenterLock);
  ++gAsked;
  gPresenterWake.notify_all();
  gPresenterWake.wait(g, [] { return gRelease; });
  return kStreamsAlertDefault;
}

TEST_F(EditEngine, CloseAnswersAPendingDeckQuestionCancel) {
  StreamsSetAlertPresenter(BlockingPresenter);
  rig->deck.statusCode = 1;
  rig->Edit(2, 5);
  rig->Line(0, "01:00:00:00", "01:00:01:00", "00:00:01:00");
  ASSERT_NO_FATAL_FAILURE(rig->Begin());
  {
    std::unique_lock<std::mutex> g(gPresenterLock);
    ASSERT_TRUE(gPresenterWake.wait_for(g, std::chrono::seconds(60), [] { return gAsked > 0; }))
        << "the deck question is up";
    EXPECT_EQ(gAsked, 1);
  }
  EXPECT_EQ(rig->engine.Close(), 0u);
  {
    std::lock_guard<std::mutex> g(rig->calls.lock);
    EXPECT_TRUE(rig->calls.ended) << "the worker ended before Close returned";
  }
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 4, 0}));
  {
    std::lock_guard<std::mutex> g(gPresenterLock);
    gRelease = true;
  }
  gPresenterWake.notify_all();
  StreamsSetAlertPresenter(nullptr);
}

// A presenter that holds the question up until it is answered or taken back.
// It outlives every test: a presenter thread may still be on its way out.
struct HeldQuestion {
  std::mutex lock;
  std::condition_variable wake;
  int asked = 0;
  int inside = 0;  // presenter calls not returned yet
  int answer = -1;  // set to answer; -1 keeps the box up
  std::vector<void*> withdrawn;  // never cleared
  std::string text;
};
HeldQuestion& Held() {
  static HeldQuestion* held = new HeldQuestion;
  return *held;
}
int HoldingPresenter(const StreamsAlert& alert) {
  HeldQuestion& h = Held();
  std::unique_lock<std::mutex> g(h.lock);
  ++h.asked;
  ++h.inside;
  h.text = alert.header + ": " + alert.message;
  h.wake.notify_all();
  const size_t before = h.withdrawn.size();
  h.wake.wait(g, [&] { return h.answer >= 0 || h.withdrawn.size() > before; });
  int a = kStreamsAlertCancel;
  if (h.withdrawn.size() == before) {
    a = h.answer;
    h.answer = -1;
  }
  --h.inside;
  h.wake.notify_all();
  return a;
}
void HoldingWithdrawer(void* parent) {
  HeldQuestion& h = Held();
  std::lock_guard<std::mutex> g(h.lock);
  h.withdrawn.push_back(parent);
  h.wake.notify_all();
}

class DeckQuestion : public EditEngine {
protected:
  void SetUp() override {
    EditEngine::SetUp();
    StreamsSetAlertPresenter(HoldingPresenter);
    StreamsSetAlertWithdrawer(HoldingWithdrawer);
  }
  void TearDown() override {
    rig.reset();
    EXPECT_TRUE(AwaitLeft()) << "no presenter call is left waiting";
    StreamsSetAlertPresenter(nullptr);
    StreamsSetAlertWithdrawer(nullptr);
  }
  bool AwaitAsked(int count) {
    std::unique_lock<std::mutex> g(held.lock);
    return held.wake.wait_for(g, std::chrono::seconds(60), [&] { return held.asked >= count; });
  }
  bool AwaitLeft() {
    std::unique_lock<std::mutex> g(held.lock);
    return held.wake.wait_for(g, std::chrono::seconds(60), [&] { return held.inside == 0; });
  }
  HeldQuestion& held = Held();
};

// Stop and Cancel while the deck question is up need no lock the question
// holds: the run ends at once, no line begun, and the box is taken back.
TEST_F(DeckQuestion, StopOrCancelWhileTheBoxIsUpEndsTheRunAndTakesTheBoxBack) {
  for (long long command : {12LL, 33LL, 36LL}) {
    SCOPED_TRACE(command);
    rig = std::make_unique<Rig>(dir);
    ASSERT_TRUE(AwaitLeft());
    int asked = 0;
    size_t withdrawn = 0;
    {
      std::lock_guard<std::mutex> g(held.lock);
      asked = held.asked;
      withdrawn = held.withdrawn.size();
    }
    rig->deck.statusCode = 1;
    rig->Edit(2, 5);
    rig->Line(0, "01:00:00:00", "01:00:01:00", "00:00:01:00");
    ASSERT_NO_FATAL_FAILURE(rig->Begin());
    ASSERT_TRUE(AwaitAsked(asked + 1)) << "the deck question is up";
    StreamsDataControl c(1, command);
    EXPECT_EQ(rig->engine.Write(c), 0u);
    ASSERT_NO_FATAL_FAILURE(rig->AwaitEnd());
    EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 4, 0}));
    {
      std::lock_guard<std::mutex> g(held.lock);
      EXPECT_EQ(std::vector<void*>(held.withdrawn.begin() + long(withdrawn), held.withdrawn.end()),
                std::vector<void*>{&rig->engine})
          << "the engine's own box is taken back";
      EXPECT_EQ(held.asked, asked + 1);
    }
    EXPECT_TRUE(AwaitLeft()) << "the presenter let go";
    std::vector<long long> d = rig->deck.Commands();
    EXPECT_EQ(std::count(d.begin(), d.end(), 23), 0) << "no line was begun";
  }
}

// "Ok" repeats the deck check: once the deck is ready the line runs.
TEST_F(DeckQuestion, OkRepeatsTheCheckAndTheLineRunsOnceTheDeckIsReady) {
  int asked = 0;
  {
    std::lock_guard<std::mutex> g(held.lock);
    asked = held.asked;
  }
  rig->deck.statusCode = 1;
  rig->Edit(5, 0);
  rig->Line(0, "01:00:00:00", "01:00:00:24", "00:00:01:00");
  ASSERT_NO_FATAL_FAILURE(rig->Begin());
  ASSERT_TRUE(AwaitAsked(asked + 1));
  {
    std::lock_guard<std::mutex> g(held.lock);
    EXPECT_EQ(held.text, "Device Notification: Device is local");
    held.answer = kStreamsAlertDefault;  // Ok, the deck still local
  }
  held.wake.notify_all();
  ASSERT_TRUE(AwaitAsked(asked + 2)) << "asked again";
  {
    std::lock_guard<std::mutex> g(rig->deck.lock);
    rig->deck.statusCode = 0;
  }
  {
    std::lock_guard<std::mutex> g(held.lock);
    held.answer = kStreamsAlertDefault;
  }
  held.wake.notify_all();
  ASSERT_NO_FATAL_FAILURE(rig->AwaitEnd());
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 2, 0}));
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 0), "Finished");
  std::lock_guard<std::mutex> g(held.lock);
  EXPECT_EQ(held.asked, asked + 2);
}

// A deck ready at the check before the line but gone when the line begins
// is asked about as the check asks, with the deck's own polling running
// while the question is up; "Ok" with the deck back begins the line.
TEST_F(DeckQuestion, ADeckGoneAtTheLinesStartIsAskedAndOkBeginsTheLine) {
  int asked = 0;
  {
    std::lock_guard<std::mutex> g(held.lock);
    asked = held.asked;
  }
  rig->deck.readyReads = 1;  // the check reads it ready, the line's start local
  rig->Edit(2, 2);
  rig->Line(0, "01:00:00:00", "01:00:01:00", "00:00:01:00");
  ASSERT_NO_FATAL_FAILURE(rig->Begin());
  ASSERT_TRUE(AwaitAsked(asked + 1)) << "asked at the line's start";
  std::vector<long long> whileAsked = rig->deck.Commands();
  {
    std::lock_guard<std::mutex> g(rig->deck.lock);
    rig->deck.statusCode = 0;
  }
  {
    std::lock_guard<std::mutex> g(held.lock);
    held.answer = kStreamsAlertDefault;
  }
  held.wake.notify_all();
  ASSERT_NO_FATAL_FAILURE(rig->AwaitEnd());
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 2, 0}));
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 2, 0), "Finished");
  EXPECT_EQ(whileAsked, (std::vector<long long>{23, 22})) << "the line paused the polling; the question resumed it";
  std::vector<long long> d = rig->deck.Commands();
  EXPECT_EQ(std::count(d.begin(), d.end(), 26), 1) << "the line begun once, after Ok";
}

std::string Timecode25(long long frame) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frame / 90000, frame / 1500 % 60, frame / 25 % 60,
                frame % 25);
  return text;
}

// A print whose deck stops answering says that the print failed, why, the
// the deck's last time code, or that it is not known.
TEST_F(EditEngine, AFailedPrintSaysSoWithTheDecksLastTimeCode) {
  rig->Edit(2, 2);
  rig->Line(0, "01:00:00:00", "01:00:01:00", "00:00:01:00");
  long long last = -1;
  rig->deck.OnState(&rig->engine, kEditRecordingEdit, [&last](StandInDeck& deck) {
    last = deck.position;
    deck.timeFails = true;
  });
  rig->Run();
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 2, 4, 0}));
  ASSERT_GT(last, 0);
  StreamsDataEditStatus s = rig->Status();
  EXPECT_EQ(Text(s, 0), "The print to tape failed: Connection failure. The deck's last time code was " +
                            Timecode25(last) +
                            ". The deck had been given the edit: it may have recorded from 01:00:00:00 up to "
                            "01:00:01:00.");
  EXPECT_EQ(Text(s, 2, 0), "Connection failure");

  // A deck given up before the print began: no time code was read.
  rig = std::make_unique<Rig>(dir);
  StreamsSetAlertPresenter(nullptr);
  rig->deck.statusCode = 1;
  rig->Edit(2, 2);
  rig->Line(0, "01:00:00:00", "01:00:01:00", "00:00:01:00");
  rig->Run();
  EXPECT_EQ(rig->Codes(), (std::vector<long long>{1, 4, 0}));
  s = rig->Status();
  EXPECT_EQ(Text(s, 0), "The print to tape failed: Error Device offline. The deck's last time code is not known.");
}

}  // namespace

TEST(EditEngineModule, CommandsOpenWithoutBeginAndStatusClearing) {
  EngineEdit e;
  StreamsDataEdit edit;
  EXPECT_EQ(e.Write(edit), 3u) << "only control records";
  StreamsDataControl unknown(1, 3LL);
  EXPECT_EQ(e.Write(unknown), 3u);
  StreamsDataControl begin(1, 7LL);
  EXPECT_EQ(e.Write(begin), 0u);
  EXPECT_EQ(e.QueryState(), kEditBegin);
  // A begin before Open is lost, and without one Open gives up waiting.
  EXPECT_EQ(e.Open(), 1u);
  EXPECT_EQ(e.QueryState(), kEditUndefined);
  StreamsDataControl stop(1, 12LL);
  e.Write(stop);
  EXPECT_EQ(e.QueryState(), kEditFinished);
  StreamsDataControl cancel(1, 36LL);
  e.Write(cancel);
  EXPECT_EQ(e.GotoNextState(kEditIdle), 1) << "nothing leaves a cancel";
  EXPECT_EQ(e.QueryState(), kEditCancel);
  e.Close();

  e.AlterStatus(1, "line four", 4);
  e.AlterStatus(0, "overall", 0);
  StreamsDataControl clear(1, 37LL);
  clear.SetType(2, 4LL);
  EXPECT_EQ(e.Write(clear), 0u);
  StreamsDataEditStatus s;
  e.Query(s);
  EXPECT_EQ(Text(s, 2, 4), "");
  EXPECT_EQ(Text(s, 0), "");
}

TEST(EditEngineModule, ClipNamesFromTheEditList) {
  struct Case {
    const char *clip, *folder, *fallback, *extension;
    int line;
    const char* want;
  } cases[] = {
      {"take.mov", "/media/a", "", "mov", 0, "/media/a/take.mov"},
      {"take", "/media/a", "", "mov", 0, "/media/a/take.mov"},
      {"take.avi", "/media/a", "", "mov", 0, "/media/a/take.avi.mov"},
      {"take.avi", "/media/a", "", "", 0, "/media/a/take.avi"},
      {"", "/media/a", "", ".mov", 7, "/media/a/7.mov"},
      {"take.mov", "", "/fallback", "mov", 0, "/fallback/take.mov"},
      {"take.mov", "", "", "mov", 0, ""},      // nowhere to put it
      {"take.mov", "relative", "", "mov", 0, ""},
      {"caf\xc3\xa9.mov", "/media/\xc3\xa9t\xc3\xa9", "", "mov", 0, "/media/\xc3\xa9t\xc3\xa9/caf\xc3\xa9.mov"},
  };
  setlocale(LC_CTYPE, "C.UTF-8");
  EngineEdit e;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " in " + c.folder);
    StreamsDataEdl edl;
    StreamsPath clip(c.clip), folder(c.folder), fallback(c.fallback), ext(c.extension);
    edl.SetType(4, clip, unsigned(c.line));
    edl.SetType(17, folder, unsigned(c.line));
    StreamsDataEdit edit;
    edit.SetType(8, fallback);
    edit.SetType(9, ext);
    StreamsPath result;
    EXPECT_EQ(e.DerivePath(edl, c.line, edit, result), 0u);
    EXPECT_EQ(result.QueryString(), c.want);
  }
}

TEST(EditEngineModule, CueTargetsStayInsideTheDay) {
  struct Case {
    const char* in;
    long long preroll;
    long long want;
  } cases[] = {
      {"01:00:00:00", 5, 89875},  // 00:59:55:00
      {"00:00:03:00", 5, 0},
      {"00:00:05:00", 5, 0},
  };
  for (const Case& c : cases) {
    EngineEditWorkState work;
    work.edit.SetType(5, (long long)Vyx_FrameRate2500);
    work.edit.SetType(1, c.preroll);
    work.in.Set(c.in, VyxTimeBase(25, 1), false);
    EXPECT_EQ(EngineEdit::CueTarget(work), uint32_t(c.want)) << c.in;
  }
}
