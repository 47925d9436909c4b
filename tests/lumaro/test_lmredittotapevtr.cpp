// The edit-to-tape engine against the simulated VTR, reached as Lumaro
// reaches it: the deck control on the card's RS-422 port, linked to the
// deck's terminal. A silent deck ends the run offline; a capture from tape
// records from the frame the deck passes the in-point; a print to tape
// records the line's tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editrunlog.h"
#include "lmredittotape.h"
#include "lmrplaybackengine.h"
#include "playbackstandins.h"
#include "streamsclip.h"
#include "streamsdataancillary.h"
#include "simuart.h"
#include "streamscontrol.h"
#include "streamsdatacontrol.h"
#include "streamsdataframework.h"
#include "streamsdevicefactory.h"
#include "streamsfile.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "streamsiozkrserial.h"
#include "streamsmessagebox.h"
#include "streamsprotocolquenbar.h"
#include "streamsprotocolsony.h"
#include "streamsregistry.h"
#include "vyxsystemtime.h"
#include "vyxtestenv.h"
#include "vyxvtrsim.h"
#include "zkr4moduletest.h"

using namespace moduletest;

namespace {

StreamsLib* MakeQuenbar2() { return new StreamsProtocolQuenbar2(); }
StreamsLib* MakeSony() { return new StreamsProtocolSony(); }

// Keeps the record command it is given and records until told to stop.
class RecordingFramework : public StreamsLib {
public:
  StreamsErr Write(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataControl")) return 3;
    std::lock_guard<std::mutex> g(lock);
    const long long c = data.QueryInt64(1);
    if (c == 13) {
      record = static_cast<StreamsDataControl&>(data);
      recording = true;
    }
    if (c == 12) recording = false;
    return 0;
  }
  StreamsErr Query(StreamsData& data) override {
    if (data.IsSameId("StreamsDataFrameworkStatus")) {
      std::lock_guard<std::mutex> g(lock);
      data.SetType(9, recording ? 4LL : 1LL);
      data.SetType(1, 0LL);
      return 0;
    }
    if (data.IsSameId("StreamsDataFramework")) return 0;
    return 3;
  }
  StreamsErr Set(StreamsData&) override { return 0; }
  std::mutex lock;
  StreamsDataControl record;
  bool recording = false;
};

using editrun::BeginAtFirstWait;
using editrun::Callback;
using editrun::RunLog;

// The run's status text and the text of its line 0.
std::pair<std::string, std::string> Texts(EngineEdit& engine) {
  StreamsDataEditStatus status;
  engine.Query(status);
  StreamsPath text, lineText;
  status.QueryType(0, text);
  status.QueryType(2, lineText, 0);
  return {text.QueryString(), lineText.QueryString()};
}

class EditAgainstVtr : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    vyxsim::SetClock(nullptr);  // real time: the deck runs on the host's clock
    StreamsRegisterModule("StreamsProtocolQuenbar2", MakeQuenbar2);
    StreamsRegisterModule("StreamsProtocolSony", MakeSony);
    StreamsFileRegisterModules();
    StreamsIoRegisterModules();
    dir = vyxtest::MakeTempFolder("vtr");
    vtr.SetClock(std::make_shared<vyxvtr::SteadyClock>());
    vtr.SetTcRate(vyxvtr::TcRate::Pal25);
    vtr.SetCueRate(0);
    ASSERT_TRUE(vtr.Start());
    const int index = IndexOf(DEVICE_ID_TULQ4K);
    const std::string serial = vyxsim::InstalledDevices(true).at(size_t(index)).serial;
    ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, vtr.DevicePath()));
    StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 2, 13, ZKR4_FORMAT_1080i_5000);
    card.reset(StreamsDeviceFactory::CreateComponent(index, true));
    ASSERT_NE(card, nullptr);
    card->Set(record);
    ASSERT_EQ(card->Open(true), 0u);
    StreamsDataSerial settings;
    settings.SetType(1, (long long)index);
    settings.SetType(2, 38400LL);
    port.Set(settings);
    ASSERT_EQ(port.Open(true), 0u);
    control.reset(new StreamsControl(true));
    ASSERT_EQ(control->Connect(port, 1), 0u);
    StreamsDataProtocolSetting deck;
    deck.SetType(1, VyxTimeBase(25, 1));
    deck.SetType(2, 0LL);
    deck.SetType(3, 0LL);
    deck.SetType(4, VyxTimeBase(25, 1));
    control->Set(deck);
    ASSERT_EQ(control->Open(), 0u);
  }
  void TearDown() override {
    if (control) control->Close();
    control.reset();
    port.Close();
    card.reset();
    vyxsim::CloseUartLinks();
    vtr.Stop();
    ModuleTest::TearDown();
  }
  // Waits until the deck control reads the deck as ready.
  bool Online() {
    for (int i = 0; i < 200; ++i) {
      StreamsDataControl status(1, 6LL);
      status.SetType(5, VyxTimeBase(25, 1));
      if (control->Read(status) == 0 && status.QueryInt64(6) == 0) return true;
      VyxTime::Sleep(50);
    }
    return false;
  }
  // Opens the engine, begins the run and waits for its last callback.
  void RunToEnd(EngineEdit& engine, RunLog& run) {
    engine.SetClock(std::make_shared<BeginAtFirstWait>(engine, run));
    ASSERT_EQ(engine.Open(), 0u);
    std::unique_lock<std::mutex> g(run.lock);
    // The deck runs on real time; a sanitizer build under load is slow to steer it.
    if (run.wake.wait_for(g, std::chrono::seconds(200), [&] { return run.ended.load(); })) return;
    const int state = int(engine.QueryState());
    g.unlock();
    engine.Close();  // no callback may come once the run log is gone
    FAIL() << "the run did not end; state " << state;
  }
  void Line(StreamsDataEdl& edl, const char* in, const char* out) {
    StreamsPath pin(in), pout(out), dur("00:00:00:00"), clip("take.mov"), folder(dir.c_str());
    edl.SetType(14, pin, 0);
    edl.SetType(15, pout, 0);
    edl.SetType(12, dur, 0);
    edl.SetType(4, clip, 0);
    edl.SetType(17, folder, 0);
  }

  // Readies the engine to capture the line 00:01:00:00-00:01:01:24 (frames
  // 1500-1549) into clip, v210 at 25 fps, from a deck parked at frame 1400.
  void SetUpCapture(EngineEdit& engine, RecordingFramework& framework, const std::string& clip, long long preroll,
                    bool timecodeIn) {
    vtr.SetFault(vyxvtr::Fault::None);
    vtr.SetPosition(1400);
    engine.Connect(*control, 1);
    engine.Connect(framework, 2);
    StreamsDataEdl edl;
    Line(edl, "00:01:00:00", "00:01:01:24");
    StreamsPath name(clip.c_str());
    edl.SetType(4, name, 0);
    StreamsDataEdit edit;
    edit.SetType(3, 4LL);
    edit.SetType(1, preroll);
    edit.SetType(5, (long long)Vyx_FrameRate2500);
    if (timecodeIn) edit.SetType(11, 1LL);
    edit.SetTypeDouble(10, 0.0);
    StreamsDataMedia media;
    media.SetType(13, 64LL);
    media.SetType(14, 36LL);
    media.SetType(2, (long long)StreamsFourcc("v210").Query());
    media.SetType(6, VyxTimeBase(25, 1));
    engine.Set(edl);
    engine.Set(edit);
    engine.Set(media);
  }

  std::string dir;
  vyxvtr::VtrSimulator vtr;
  std::unique_ptr<StreamsDevice> card;
  StreamsIoZkrSerial port;
  std::unique_ptr<StreamsControl> control;
};

TEST_F(EditAgainstVtr, ASilentDeckEndsWithFourThenZeroAndTheDeviceOffline) {
  ASSERT_TRUE(Online());
  vtr.SetFault(vyxvtr::Fault::Silence);
  // The deck control notices the silence within its refresh rounds.
  bool offline = false;
  for (int i = 0; i < 200 && !offline; ++i) {
    StreamsDataControl status(1, 6LL);
    offline = control->Read(status) != 0 || status.QueryInt64(6) != 0;
    if (!offline) VyxTime::Sleep(50);
  }
  ASSERT_TRUE(offline);
  StreamsSetAlertPresenter(nullptr);  // nobody to ask: the question is answered Cancel
  RecordingFramework framework;
  EngineEdit engine;
  engine.Connect(*control, 1);
  engine.Connect(framework, 2);
  StreamsDataEdl edl;
  Line(edl, "00:01:00:00", "00:01:01:00");
  StreamsDataEdit edit;
  edit.SetType(3, 2LL);
  edit.SetType(5, (long long)Vyx_FrameRate2500);
  engine.Set(edl);
  engine.Set(edit);
  RunLog run;
  ASSERT_NO_FATAL_FAILURE(RunToEnd(engine, run));
  EXPECT_EQ(run.codes, (std::vector<long long>{1, 4, 0}));
  EXPECT_EQ(Texts(engine).first,
            "The print to tape failed: Error Device offline. The deck's last time code is not known.");
  engine.Close();
}

TEST_F(EditAgainstVtr, CaptureFromTapeRecordsFromTheInPoint) {
  ASSERT_TRUE(Online());
  RecordingFramework framework;
  EngineEdit engine;
  SetUpCapture(engine, framework, "take.mov", 2, true);
  RunLog run;
  // Where the deck is when the framework is told its start time.
  std::atomic<bool> stopWatch{false};
  std::atomic<long long> startUs{0};
  std::atomic<long long> deckAtStart{-1};
  std::thread watch([&] {
    while (!run.ended && !stopWatch) {
      long long start = 0;
      {
        std::lock_guard<std::mutex> g(framework.lock);
        start = framework.recording ? framework.record.QueryInt64(8) : 0;
      }
      if (start && (long long)VyxTime::GetSystemMicroseconds() >= start) {
        startUs = start;
        deckAtStart = vtr.Position();
        break;
      }
      VyxTime::SleepInMicroseconds(500);
    }
  });
  RunToEnd(engine, run);
  stopWatch = true;
  watch.join();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.codes, (std::vector<long long>{1, 2, 0}));
  std::lock_guard<std::mutex> g(framework.lock);
  EXPECT_EQ(framework.record.QueryInt64(2), 1500) << "the clip's time code starts at the in-point";
  EXPECT_EQ(framework.record.QueryInt64(3), 50) << "out - in + 1 frames";
  ASSERT_GT(startUs.load(), 0);
  EXPECT_NEAR(double(deckAtStart.load()), 1500.0, 1.0) << "the deck passes the in-point at the start time";
  EXPECT_GE(vtr.Position(), 1549u + 30u) << "capture ran 30 frames past the out-point";
  engine.Close();
}

TEST_F(EditAgainstVtr, AnInsertEditPutsTheMarkInFrameOutAsTheDeckPassesTheInPoint) {
  ASSERT_TRUE(Online());
  const std::string movie = dir + "/take.mov";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 16 -c:v v210 '" +
                         movie + "' >/dev/null 2>&1").c_str()),
            0);
  // The card plays out now; its port stays linked to the deck.
  card.reset();
  StreamsDataDevice record = Record(DEVICE_ID_TULQ4K, kLuma, 1, 13, ZKR4_FORMAT_720p_2500);
  record.SetType(6, 1LL);
  card.reset(StreamsDeviceFactory::CreateComponent(IndexOf(DEVICE_ID_TULQ4K), true));
  card->Set(record);
  ASSERT_EQ(card->Open(true), 0u);
  ASSERT_EQ(Command(*card, 34), 0u);
  StreamsClip clip;
  StreamsDataFile file;
  StreamsPath p(movie.c_str());
  file.SetType(1, p);
  file.SetType(3, 1LL);
  clip.Set(file);
  ASSERT_EQ(clip.Open(), 0u);
  playbacktest::StandInScreen screen(320, 180);
  EnginePlayback playback;
  playback.Connect(*card, 1);
  playback.Connect(clip, 2);
  playback.Connect(screen, 6);
  const long long markIn = 4, markOut = 13;
  StreamsDataFramework marks;
  marks.SetType(17, markIn);
  marks.SetType(18, markOut);
  marks.SetType(19, 0LL);
  marks.SetType(20, 16LL);
  marks.SetType(9, 0LL);
  playback.Set(marks);
  ASSERT_EQ(playback.Open(), 0u);
  // Print to tape cues the player to the mark-in first, as the viewer does.
  StreamsDataControl cue(1, 1LL);
  cue.SetType(2, markIn);
  playback.Write(cue);
  ASSERT_TRUE(playbacktest::WaitUntil([&] { return screen.Shown().size() == 1 && screen.Shown()[0] == markIn; }));

  vtr.SetPosition(1000);
  vtr.SetPrerollFrames(50);
  EngineEdit engine;
  engine.Connect(*control, 1);
  engine.Connect(playback, 2);
  StreamsDataEdl edl;
  Line(edl, "00:01:00:00", "00:01:00:09");  // record in 1500, ten frames
  edl.SetType(13, 3LL, 0);                  // video and audio 1
  StreamsDataEdit edit;
  edit.SetType(3, 2LL);
  edit.SetType(1, 2LL);
  edit.SetType(4, 0LL);  // a real edit, no preview
  edit.SetType(5, (long long)Vyx_FrameRate2500);
  edit.SetTypeDouble(10, 0.0);
  engine.Set(edl);
  engine.Set(edit);
  RunLog run;
  std::atomic<bool> stopWatch{false};
  std::atomic<long long> onOutput{-2};
  std::thread watch([&] {
    while (!run.ended && !stopWatch) {
      if (vtr.Position() >= 1500) {
        StreamsDataStamp stamp;
        card->Query(stamp);
        const long long id = stamp.QueryInt64(1);
        VyxTime::Sleep(200);  // the screen has been told by then
        onOutput = screen.NumberOf(id);
        return;
      }
      VyxTime::SleepInMicroseconds(200);
    }
  });
  RunToEnd(engine, run);
  stopWatch = true;
  watch.join();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.codes, (std::vector<long long>{1, 2, 0}));
  EXPECT_NEAR(double(onOutput.load()), double(markIn), 1.0) << "the frame on output as the deck records its in-point";
  std::vector<vyxvtr::RecordedSegment> recorded = vtr.Recorded();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.front().start, 1500u);
  EXPECT_EQ(recorded.front().end - recorded.front().start, 10u) << "the out-point's frame is recorded too";
  // The tracks chosen for the line stay selected through the whole edit:
  // insert 40, video 10, audio 1 01.
  EXPECT_EQ(recorded.size(), 1u) << "the selection never changed while the deck recorded";
  EXPECT_EQ(int(recorded.front().selection), 0x51);
  EXPECT_EQ(int(vtr.Selection()), 0x00) << "the edit preset is cleared once the edit is over";
  engine.Close();
  playback.Close();
  clip.Close();
}

// A cue the deck gives no answer to ends the line there with the connection
// lost, whether the framework would have started at once (no preroll) or
// after the deck rolled, and the run goes on to its end. A cue the deck
// refuses is sought by the deck control, and the capture still rolls from
// the cue and records the line to its end.
TEST_F(EditAgainstVtr, ACueTheDeckDoesNotAnswerEndsTheLineOneItRefusesIsSought) {
  ASSERT_TRUE(Online());
  const struct {
    const char* name;
    vyxvtr::Fault fault;
    long long preroll;
    bool records;
  } cases[] = {{"unanswered", vyxvtr::Fault::Silence, 0, false},
               {"unanswered", vyxvtr::Fault::Silence, 2, false},
               {"refused", vyxvtr::Fault::Nak, 0, true},
               {"refused", vyxvtr::Fault::Nak, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cue, preroll " + std::to_string(c.preroll));
    RecordingFramework framework;
    EngineEdit engine;
    SetUpCapture(engine, framework, c.name + std::to_string(c.preroll) + ".mov", c.preroll, c.records);
    vtr.SetFault(c.fault, -1, 0x2031);
    RunLog run;
    ASSERT_NO_FATAL_FAILURE(RunToEnd(engine, run)) << "the line did not wait for the deck without end";
    if (c.records) {
      EXPECT_EQ(run.codes, (std::vector<long long>{1, 2, 0}));
      std::lock_guard<std::mutex> g(framework.lock);
      EXPECT_EQ(framework.record.QueryInt64(1), 13) << "the framework was told to record";
      EXPECT_EQ(framework.record.QueryInt64(2), 1500) << "from the in-point";
      EXPECT_GE(vtr.Position(), 1549u + 30u) << "capture ran 30 frames past the out-point";
    } else {
      EXPECT_EQ(run.codes, (std::vector<long long>{1, 2, 4, 0}));
      EXPECT_EQ(Texts(engine), std::make_pair(std::string("Connection failure"), std::string("Connection failure")));
      std::lock_guard<std::mutex> g(framework.lock);
      EXPECT_NE(framework.record.QueryInt64(1), 13) << "the framework was never told to record";
    }
    engine.Close();
  }
}

// A deck that refuses, falls silent or garbles its answers part way into a
// print: the run fails and says so with the deck's last time code, which
// lies between the in-point and where the deck was when the fault began.
TEST_F(EditAgainstVtr, ADeckFaultDuringAPrintIsToldWithTheLastTimeCode) {
  ASSERT_TRUE(Online());
  const std::string movie = dir + "/take.mov";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 40 -c:v v210 '" +
                         movie + "' >/dev/null 2>&1").c_str()),
            0);
  const struct {
    const char* name;
    vyxvtr::Fault fault;
  } cases[] = {{"refused", vyxvtr::Fault::Nak},
               {"silent", vyxvtr::Fault::Silence},
               {"bad checksums", vyxvtr::Fault::BadChecksum}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vtr.SetFault(vyxvtr::Fault::None);
    ASSERT_TRUE(Online());
    RecordingFramework framework;
    EngineEdit engine;
    vtr.SetPosition(1000);
    vtr.SetPrerollFrames(50);
    engine.Connect(*control, 1);
    engine.Connect(framework, 2);
    StreamsDataEdl edl;
    Line(edl, "00:01:00:00", "00:01:01:04");  // frames 1500 to 1529
    edl.SetType(13, 3LL, 0);
    StreamsDataEdit edit;
    edit.SetType(3, 2LL);
    edit.SetType(1, 2LL);
    edit.SetType(5, (long long)Vyx_FrameRate2500);
    edit.SetTypeDouble(10, 0.0);
    engine.Set(edl);
    engine.Set(edit);
    RunLog run;
    std::atomic<long long> faultAt{-1};
    std::thread faulter([&] {
      if (!vtr.WaitFor([&](vyxvtr::VtrSimulator& d) { return run.ended || d.Position() >= 1508; }, 200000)) return;
      if (run.ended) return;
      faultAt = vtr.Position();
      vtr.SetFault(c.fault);
    });
    RunToEnd(engine, run);
    faulter.join();
    ASSERT_GE(faultAt.load(), 1508) << "the fault began during the edit";
    EXPECT_EQ(run.codes, (std::vector<long long>{1, 2, 4, 0}));
    const std::string text = Texts(engine).first;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m,
                                 std::regex("The print to tape failed: Connection failure\\. The deck's last time "
                                            "code was 00:01:(\\d\\d):(\\d\\d)\\. The deck had been given the edit: "
                                            "it may have recorded from 00:01:00:00 up to 00:01:01:04\\.")))
        << text;
    const long long last = 1500 + (std::stoll(m[1].str()) * 25 + std::stoll(m[2].str()));
    EXPECT_GE(last, 1500);
    EXPECT_LE(last, faultAt.load() + 2);
    engine.Close();
  }
}

// Between two events of a capture the deck falls silent for some seconds. The deck
// check asks ("Device Notification"); the user answers "Ok" once the deck is
// back, and the second event is captured as the first was.
vyxvtr::VtrSimulator* gAskedDeck = nullptr;
std::atomic<uint64_t> gFaultEnd{0};
std::atomic<int> gAsks{0};
int OkOnceTheDeckIsBack(const StreamsAlert& alert) {
  if (alert.header != "Device Notification") return kStreamsAlertCancel;
  // A deck that never comes back is given up in the end.
  if (++gAsks > 2000) return kStreamsAlertCancel;
  gAskedDeck->WaitFor([](vyxvtr::VtrSimulator& d) { return d.Elapsed() >= gFaultEnd.load(); }, 120000);
  return kStreamsAlertDefault;
}

struct TwoLines {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<long long> codes;
  bool ended = false;
  vyxvtr::VtrSimulator* deck = nullptr;
  StreamsControl* control = nullptr;
  bool noticed = false;  // the deck control read the deck as gone before the next check
};
long long TwoLineCallback(long long code, long long user) {
  TwoLines* run = reinterpret_cast<TwoLines*>(user);
  std::lock_guard<std::mutex> g(run->lock);
  run->codes.push_back(code);
  if (code == 0) {
    run->ended = true;
    run->wake.notify_all();
  }
  if (code == 1) return 0;
  if (code == 2 && std::count(run->codes.begin(), run->codes.end(), 2) == 1) {
    // The first event is done: the deck goes silent for 8 s from now (long
    // enough for the deck control to notice on a loaded machine), and the
    // next event's check comes once it has.
    const uint64_t now = run->deck->Elapsed();
    gFaultEnd = now + 8000000;
    run->deck->AddFaultWindow(vyxvtr::Fault::Silence, now, 8000000);
    run->noticed = run->deck->WaitFor(
        [run](vyxvtr::VtrSimulator& d) {
          StreamsDataControl status(1, 6LL);
          status.SetType(5, VyxTimeBase(25, 1));
          const bool gone = run->control->Read(status) != 0 || status.QueryInt64(6) != 0;
          return gone || d.Elapsed() >= gFaultEnd.load();
        },
        120000) &&
        run->deck->Elapsed() < gFaultEnd.load();
    return 1;
  }
  return -1;
}

TEST_F(EditAgainstVtr, ADeckFaultBetweenEventsIsAskedAndTheNextEventCapturedAfterOk) {
  ASSERT_TRUE(Online());
  gAskedDeck = &vtr;
  gAsks = 0;
  StreamsSetAlertPresenter(OkOnceTheDeckIsBack);
  RecordingFramework framework;
  EngineEdit engine;
  SetUpCapture(engine, framework, "first.mov", 1, true);
  StreamsDataEdl edl;
  engine.Query(edl);
  StreamsPath in("00:01:10:00"), out("00:01:10:24"), dur("00:00:00:00"), clip("second.mov"), folder(dir.c_str());
  edl.SetType(14, in, 1);
  edl.SetType(15, out, 1);
  edl.SetType(12, dur, 1);
  edl.SetType(4, clip, 1);
  edl.SetType(17, folder, 1);
  edl.SetType(2, 2LL);
  engine.Set(edl);
  TwoLines run;
  run.deck = &vtr;
  run.control = control.get();
  class Begin : public EngineEditClock {
  public:
    Begin(EngineEdit& e, TwoLines& r) : m_engine(e), m_run(r) {}
    void Sleep(int32_t ms) override {
      if (!m_begun.exchange(true)) {
        StreamsDataControl c(1, 7LL);
        c.SetType(11, (long long)(intptr_t)&TwoLineCallback);
        c.SetType(12, (long long)(intptr_t)&m_run);
        m_engine.Write(c);
      }
      EngineEditClock::Sleep(ms);
    }

  private:
    EngineEdit& m_engine;
    TwoLines& m_run;
    std::atomic<bool> m_begun{false};
  };
  engine.SetClock(std::make_shared<Begin>(engine, run));
  ASSERT_EQ(engine.Open(), 0u);
  {
    std::unique_lock<std::mutex> g(run.lock);
    const bool ended = run.wake.wait_for(g, std::chrono::seconds(300), [&] { return run.ended; });
    g.unlock();
    if (!ended) engine.Close();
    ASSERT_TRUE(ended) << "the run ended";
  }
  StreamsSetAlertPresenter(nullptr);
  ASSERT_TRUE(run.noticed) << "the deck control read the silent deck as gone";
  EXPECT_GE(gAsks.load(), 1) << "the deck check asked";
  EXPECT_LE(gAsks.load(), 2000) << "the deck came back after Ok";
  EXPECT_EQ(run.codes, (std::vector<long long>{1, 2, 2, 0})) << "both events, no failure";
  StreamsDataEditStatus status;
  engine.Query(status);
  StreamsPath first, second, text;
  status.QueryType(2, first, 0);
  status.QueryType(2, second, 1);
  status.QueryType(0, text);
  EXPECT_EQ(first.QueryString(), "Finished");
  EXPECT_EQ(second.QueryString(), "Finished");
  EXPECT_EQ(text.QueryString(), "Finished");
  std::lock_guard<std::mutex> g(framework.lock);
  EXPECT_EQ(framework.record.QueryInt64(2), 1750) << "the second event recorded from its in-point";
  engine.Close();
}

}  // namespace
