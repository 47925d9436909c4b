// The deck poller: status every fourth pass unless a capture runs, the deck
// timecode every pass while the deck is online (doubled for a high-rate
// clip on a low-rate deck), the thread set-up the viewer uses, and a real
// deck: the simulated VTR on the card's RS-422 port.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "lmrdatasingleton.h"
#include "lmrdeckstatus.h"
#include "lmrtestenv.h"
#include "lmrviewerstate.h"
#include "simuart.h"
#include "streamsdatacontrol.h"
#include "streamsdataprotocol.h"
#include "streamsio.h"
#include "vyxsystemtime.h"
#include "vyxvtrsim.h"
#include "zkr4moduletest.h"

namespace {

// Lets a viewer state be built without a real output: opening and closing succeed and do nothing
// else.
class NullScreen : public StreamsIo {
public:
  StreamsErr Open() override { return 0; }
  StreamsErr Close() override { return 0; }
};

// A viewer state whose deck answers from a script: each timecode read takes
// the next reading (a negative one fails the read).
class ScriptedState : public LmrViewerState {
public:
  explicit ScriptedState(StreamsIo* screen) : LmrViewerState(screen) {}
  // Field 1 carries the command: 6 asks for the status, 4 for the timecode, and others are refused
  // with 3. The lock is held for the whole call, onTimecodeRead included, so that callback must
  // not lock the mutex or call Read again.
  StreamsErr Read(StreamsData& data) override {
    std::lock_guard<std::mutex> g(mutex);
    const long long command = data.QueryInt64(1);
    if (command == 6) {
      // Counted before the deck check, so refused status reads show up in the tests too.
      ++statusReads;
      if (!hasDeck) return 3;
      data.SetType(6, 0LL);
      StreamsPath ok("Ok");
      data.SetType(7, ok);
      return 0;
    }
    if (command != 4) return 3;
    // Keeps the time base the poller asked with, even for a read that then fails.
    deckTimeBases.push_back(data.QueryTimeBase(5));
    const size_t n = timecodeReads++;
    // Runs before the reading is handed back, so an abort made from here still lets the current
    // pass deliver its offset.
    if (onTimecodeRead) onTimecodeRead(n);
    // Past the end of the script the reading is -1, so further reads fail with 7 instead of
    // running off the vector.
    const long long reading = n < readings.size() ? readings[n] : -1;
    if (reading < 0) return 7;
    data.SetType(2, reading);
    return 0;
  }
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataProtocolStatus")) return 3;
    data.SetType(1, deckTimeBase);
    return 0;
  }
  std::mutex mutex;
  bool hasDeck = false;
  VyxTimeBase deckTimeBase{30000, 1001};
  std::vector<long long> readings;
  std::vector<VyxTimeBase> deckTimeBases;
  std::function<void(size_t)> onTimecodeRead;
  int statusReads = 0;
  size_t timecodeReads = 0;
};

// The handlers may run on the poller's thread while a test reads the lists, hence the mutex.
struct Seen {
  std::mutex mutex;
  std::vector<std::pair<QString, int>> statuses;
  std::vector<int64_t> offsets;
};

// Direct connections run the handlers on the emitting thread before the signal returns. The lists
// therefore keep the order of emission and need no event loop. seen is held by reference and must
// be alive whenever the poller emits.
void Watch(LmrDeckStatus& poller, Seen& seen) {
  QObject::connect(&poller, &LmrDeckStatus::statusUpdated, &poller,
                   [&seen](QString text, int code) {
                     std::lock_guard<std::mutex> g(seen.mutex);
                     seen.statuses.emplace_back(text, code);
                   },
                   Qt::DirectConnection);
  QObject::connect(&poller, &LmrDeckStatus::offsetUpdated, &poller,
                   [&seen](int64_t value) {
                     std::lock_guard<std::mutex> g(seen.mutex);
                     seen.offsets.push_back(value);
                   },
                   Qt::DirectConnection);
}

class DeckStatus : public ::testing::Test {
protected:
  void SetUp() override {
    lmrtest::ClearSettings();
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
  }
  // The flags belong to the process, not to the fixture. Google Test calls TearDown even after a
  // failed ASSERT, so a test that stops halfway cannot leave the next one in capture.
  void TearDown() override {
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
  }
  NullScreen screen;
};

TEST_F(DeckStatus, SixtyFramesAClipOnAThirtyFramesDeckCountsDouble) {
  struct Case {
    VyxTimeBase deck, clip;
    bool doubled;
  };
  // The count doubles when the deck runs at 30 or less and the clip above 30. The exact ratio does
  // not matter: 31 on 30 doubles, while 60 on 31 and 25 on 23.98 do not.
  const Case cases[] = {
      {{30000, 1001}, {60000, 1001}, true},  {{25, 1}, {50, 1}, true},
      {{30, 1}, {31, 1}, true},              {{30000, 1001}, {30000, 1001}, false},
      {{30000, 1001}, {30, 1}, false},       {{60000, 1001}, {60000, 1001}, false},
      {{31, 1}, {60, 1}, false},             {{24000, 1001}, {25, 1}, false},
  };
  ScriptedState state(&screen);
  LmrDeckStatus poller(&state);
  for (const Case& c : cases) {
    for (int mode = 0; mode < 3; ++mode) {
      state.mode = mode;
      // The other two modes get 25 frames a second, so taking the time base of the wrong mode
      // would turn the expected doubling into false.
      for (int m = 0; m < 3; ++m) state.guiStates[m].timeBase = m == mode ? c.clip : VyxTimeBase(25, 1);
      EXPECT_EQ(poller.adjustOffsetFor60fps(c.deck), c.doubled)
          << c.deck.GetFrameTimeScale() << "/" << c.deck.GetFrameDuration() << " clip "
          << c.clip.GetFrameTimeScale() << "/" << c.clip.GetFrameDuration() << " mode " << mode;
    }
  }
}

TEST_F(DeckStatus, NoDeckModuleGivesOfflineAndNoOffset) {
  ScriptedState state(&screen);
  LmrDeckStatus poller(&state);
  Seen seen;
  // Slots run in the order they were connected. Watch must come first so that the third status is
  // already in the list when the next handler counts it.
  Watch(poller, seen);
  // Ends the loop once the status has been asked three times.
  QObject::connect(&poller, &LmrDeckStatus::statusUpdated, &poller, [&](QString, int) {
    if (seen.statuses.size() == 3) poller.abort();
  });
  int finished = 0;
  QObject::connect(&poller, &LmrDeckStatus::finished, [&] { ++finished; });
  // The loop runs on this thread and returns only after abort, so everything below can be checked
  // without waiting.
  poller.doWork();
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(seen.statuses.size(), 3u);
  for (const auto& s : seen.statuses) {
    // The error from the failed status read is passed on as the status code, with an empty text.
    EXPECT_EQ(s.second, 3);
    EXPECT_TRUE(s.first.isEmpty());
  }
  EXPECT_TRUE(seen.offsets.empty());
  // The timecode was not even asked for, so the missing offsets do not come from failed reads.
  EXPECT_EQ(state.timecodeReads, 0u);
  // Status only on every fourth pass: passes 0, 4 and 8.
  EXPECT_EQ(state.statusReads, 3);
}

TEST_F(DeckStatus, OffsetsKeepTheLastReadingAndAreDoubledOnce) {
  ScriptedState state(&screen);
  state.hasDeck = true;
  state.deckOnline = true;
  state.mode = 1;
  state.guiStates[1].timeBase = VyxTimeBase(60000, 1001);
  state.deckTimeBase = VyxTimeBase(30000, 1001);
  // Two failures before any good reading, two between good ones, then a new value.
  state.readings = {-1, -1, 1000, -1, -1, 1001};
  LmrDeckStatus poller(&state);
  state.onTimecodeRead = [&](size_t n) {
    // Stops at the sixth read, n = 5; that pass still sends its offset.
    if (n + 1 == state.readings.size()) poller.abort();
  };
  Seen seen;
  Watch(poller, seen);
  poller.doWork();
  // Before the first good reading the offset is -1 and is not doubled. 1000 then gives 2000, and
  // the two failures repeat 2000 rather than doubling it again to 4000. 1001 gives 2002.
  EXPECT_EQ(seen.offsets, (std::vector<int64_t>{-1, -1, 2000, 2000, 2000, 2002}));
  // The reads use the deck's own time base as Query gave it, not the clip's 60000.
  for (const VyxTimeBase& t : state.deckTimeBases) EXPECT_EQ(t.GetFrameTimeScale(), 30000);
  // Passes 0 and 4 asked the status.
  ASSERT_EQ(seen.statuses.size(), 2u);
  EXPECT_EQ(seen.statuses[0], std::make_pair(QStringLiteral("Ok"), 0));
}

TEST_F(DeckStatus, CapturesSilenceTheStatusButNotTheTimecode) {
  for (int which = 0; which < 2; ++which) {
    ScriptedState state(&screen);
    state.hasDeck = true;
    state.deckOnline = true;
    state.deckTimeBase = VyxTimeBase(25, 1);
    state.guiStates[0].timeBase = VyxTimeBase(25, 1);
    // Five readings take five passes, 0 to 4, so both passes that would normally ask the status, 0
    // and 4, are covered.
    state.readings = {10, 11, 12, 13, 14};
    (which == 0 ? LmrDataSingleton::setCapturing : LmrDataSingleton::setBatchCapturing)(true);
    LmrDeckStatus poller(&state);
    state.onTimecodeRead = [&](size_t n) {
      if (n == 4) poller.abort();
    };
    Seen seen;
    Watch(poller, seen);
    poller.doWork();
    EXPECT_TRUE(seen.statuses.empty()) << which;
    EXPECT_EQ(state.statusReads, 0) << which;
    EXPECT_EQ(seen.offsets, (std::vector<int64_t>{10, 11, 12, 13, 14})) << which;
    // Cleared inside the loop, so the second round runs with the batch flag alone.
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
  }
}

// The viewer's set-up: the poller on its own thread, started from the GUI
// thread, stopped with abort and an unlimited wait.
TEST_F(DeckStatus, RunsOnItsOwnThreadUntilAborted) {
  ScriptedState state(&screen);
  auto* thread = new QThread;
  auto* poller = new LmrDeckStatus(&state);
  poller->moveToThread(thread);
  // The poller lives on the other thread, so a signal sent from this one is queued and doWork runs
  // over there. A direct connection would run the loop here and block the test.
  QObject::connect(poller, &LmrDeckStatus::started, poller, &LmrDeckStatus::doWork);
  // The QThread object itself belongs to this thread, which later blocks in wait. A queued quit
  // would never be delivered and the wait would not end; a direct one is called on the poller's
  // thread.
  QObject::connect(poller, &LmrDeckStatus::finished, thread, &QThread::quit, Qt::DirectConnection);
  Seen seen;
  std::vector<QThread*> threads;
  QObject::connect(poller, &LmrDeckStatus::statusUpdated, poller,
                   [&](QString text, int code) {
                     std::lock_guard<std::mutex> g(seen.mutex);
                     seen.statuses.emplace_back(text, code);
                     threads.push_back(QThread::currentThread());
                   },
                   Qt::DirectConnection);
  thread->start(QThread::InheritPriority);
  poller->start();
  for (;;) {
    {
      std::lock_guard<std::mutex> g(seen.mutex);
      // Two statuses mean the loop has gone round at least to its fifth pass. The lock is released
      // before the sleep so that the handler can add to the list.
      if (seen.statuses.size() >= 2) break;
    }
    VyxTime::Sleep(10);
  }
  poller->abort();
  EXPECT_TRUE(thread->wait());
  EXPECT_TRUE(thread->isFinished());
  // Read without the lock because the thread has ended and nothing can append any more.
  for (QThread* t : threads) EXPECT_EQ(t, thread);
  // Deleted only after the wait, since destroying a QThread that is still running ends the
  // program.
  delete thread;
  delete poller;
}

// One hour of 29.97 drop-frame timecode: 108000 frames less 2 x 54.
constexpr uint32_t kOneHour = 107892;

// The poller against the simulated VTR through the viewer state's own deck
// control on the card's RS-422 port.
class DeckStatusOnVtr : public moduletest::ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    lmrtest::ClearSettings();
    vyxsim::SetClock(nullptr);  // the deck runs on the host's clock
    LmrDataSingleton::instance();
    vtr.SetClock(std::make_shared<vyxvtr::SteadyClock>());
    vtr.SetTcRate(vyxvtr::TcRate::Df30);
    vtr.SetCueRate(0);
    vtr.SetPosition(kOneHour);
    ASSERT_TRUE(vtr.Start());
    index = IndexOf(DEVICE_ID_TULQ4K);
    serial = vyxsim::InstalledDevices(true).at(size_t(index)).serial;
    // Joins the card's port 0 to the simulator's terminal, whose path is taken once the simulator
    // has started.
    ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, vtr.DevicePath()));
  }
  void TearDown() override {
    // Undone in reverse: the port lets go of the terminal and the links close before the simulator
    // stops.
    vyxsim::SetUartTerminal(serial, 0, "");
    vyxsim::CloseUartLinks();
    vtr.Stop();
    ModuleTest::TearDown();
  }
  vyxvtr::VtrSimulator vtr;
  int index = -1;
  std::string serial;
  NullScreen screen;
};

TEST_F(DeckStatusOnVtr, ReportsTheDeckReadyAndItsTimecode) {
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeCapture);
  state.setDevice(index);
  ASSERT_NE(state.deckControl, nullptr);
  ASSERT_NE(state.engine, nullptr);
  // Set by hand, because the poller reads the timecode only while the deck counts as online.
  state.deckOnline = true;
  LmrDeckStatus poller(&state);
  Seen seen;
  Watch(poller, seen);
  // Until the deck answers ready with a reading, or for at most 400 passes.
  int passes = 0;
  QObject::connect(&poller, &LmrDeckStatus::offsetUpdated, &poller, [&](int64_t) {
    std::lock_guard<std::mutex> g(seen.mutex);
    // Watch's handler for the same signal ran first, so offsets has an entry and the mutex is free
    // again. A good status alone is not enough; a reading must have arrived too.
    const bool ready = !seen.statuses.empty() && seen.statuses.back().second == 0 && seen.offsets.back() >= 0;
    // The limit makes a silent deck fail in the checks below instead of looping for ever.
    if (ready || ++passes >= 400) poller.abort();
  }, Qt::DirectConnection);
  poller.doWork();
  ASSERT_FALSE(seen.statuses.empty());
  EXPECT_EQ(seen.statuses.back(), std::make_pair(QStringLiteral("Ok"), 0));
  ASSERT_FALSE(seen.offsets.empty());
  StreamsDataProtocolStatus protocol;
  state.Query(protocol);
  VyxTimeBase deck = protocol.QueryTimeBase(1);
  // Whole-number division: 30000 / 1001 gives 29.
  EXPECT_EQ(deck.GetFrameTimeScale() / deck.GetFrameDuration(), 29);
  // The deck stands at 01:00:00;00, drop frame.
  EXPECT_EQ(seen.offsets.back(), kOneHour);

  // The deck switched to local.
  vtr.SetLocal(true);
  // Emptied so that the last status checked below comes from the second run.
  seen.statuses.clear();
  passes = 0;
  // Removes every offset handler whose receiver is the poller, Watch's included, so the old stop
  // condition cannot end the second run. The status handlers stay connected.
  QObject::disconnect(&poller, &LmrDeckStatus::offsetUpdated, &poller, nullptr);
  QObject::connect(&poller, &LmrDeckStatus::statusUpdated, &poller, [&](QString, int code) {
    // An earlier status may still say ready, so the run goes on until code 1 appears or 100 other
    // statuses have passed.
    if (code == 1 || ++passes >= 100) poller.abort();
  }, Qt::DirectConnection);
  // The first run ended by abort, so the poller is started again before doWork. Nothing is
  // connected to started here, which is why the loop is still called directly.
  poller.start();
  poller.doWork();
  ASSERT_FALSE(seen.statuses.empty());
  EXPECT_EQ(seen.statuses.back().second, 1);
  EXPECT_EQ(seen.statuses.back().first, QStringLiteral("Device is local"));
}

}  // namespace
