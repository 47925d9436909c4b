// Batch capture from edit-list files against the simulated VTR, through the
// viewer state on the simulated card: one movie per event of the event's
// length, and a silent deck.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <fstream>
#include <string>
#include <thread>

#include "lmrbatchcapture.h"
#include "lmrdatasingleton.h"
#include "lmreditinfo.h"
#include "lmrmainwindow.h"
#include "lmrquitsignals.h"
#include "lmrterminology.h"
#include "lmrviewer.h"
#include "lmredlmodel.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "lmrviewerstate.h"
#include "simuart.h"
#include "streamsdatacontrol.h"
#include "streamsdataedit.h"
#include "streamsdataframework.h"
#include "streamsdevice.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "streamsmessagebox.h"
#include "vyxcontrols.h"
#include "vyxtestenv.h"
#include "vyxvideoformat.h"
#include "vyxvtrsim.h"
#include "zkr4moduletest.h"

using namespace moduletest;

namespace {

class Screen : public StreamsIo {
public:
  StreamsErr Open() override { return 0; }
  StreamsErr Close() override { return 0; }
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataWindow")) return 3;
    data.SetType(2, 160LL);
    data.SetType(3, 90LL);
    data.SetType(6, (long long)StreamsFourcc("BGRA").Query());
    return 0;
  }
  StreamsErr Write(StreamsData&) override { return 0; }
};

template <typename Pred>
bool PumpUntil(Pred done, int rounds = 15000) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

class BatchAgainstVtr : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    vyxsim::SetClock(nullptr);  // real time: the deck runs on the host's clock
    lmrtest::ClearSettings();
    LmrDataSingleton::instance();
    LMR::registerStreamsModules();
    LmrDataSingleton::setBatchCapturing(false);
    dir = QString::fromStdString(vyxtest::MakeTempFolder("vtrbatch"));
    capture = dir + "/clips/";
    QDir().mkpath(capture);
    lmrtest::Store(QStringLiteral("prefs/capture_path"), capture);
    lmrtest::Store(QStringLiteral("prefs/deck_timebase"), deckTimebaseRow);
    lmrtest::Store(QStringLiteral("prefs/deck_preroll_sec"), 1);
    lmrtest::Store(QStringLiteral("capture/file_ext"), QStringLiteral("mov"));
    lmrtest::Store(QStringLiteral("capture/video_format_fcc"), StreamsFourcc("2vuy").Query());
    // A busy machine's dropped frames never stop a recording; each row says
    // how many frames it got (ExpectFrames). The test of drops sets its own.
    lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 0);
    Feed(DEVICE_ID_TULQ4K, cardFormat);
    vtr.SetClock(std::make_shared<vyxvtr::SteadyClock>());
    vtr.SetTcRate(tapeRate);
    vtr.SetCueRate(0);
    ASSERT_TRUE(vtr.Start());
    index = IndexOf(DEVICE_ID_TULQ4K);
    // The card's chosen video format, as the settings application stores it.
    Probe(DEVICE_ID_TULQ4K);
    ASSERT_TRUE(probe.WriteRegister(10273, cardFormat));
    const std::string serial = vyxsim::InstalledDevices(true).at(size_t(index)).serial;
    ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, vtr.DevicePath()));
    state.reset(new LmrViewerState(&screen));
    state->setMode(LMR::ViewerModeCapture);
    state->setDevice(index);
    ASSERT_NE(state->device(), nullptr);
    ASSERT_NE(state->deckControl, nullptr);
    state->device()->SetVideoFormat(videoFormat.Query());
  }
  void TearDown() override {
    state.reset();
    vyxsim::CloseUartLinks();
    vtr.Stop();
    ModuleTest::TearDown();
  }
  std::string WriteList(const char* name, const std::string& text) {
    const std::string path = dir.toStdString() + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // An ALE list at 25 frames a second with the given columns and data lines.
  std::string WriteAle(const char* name, const char* columns, const std::string& data) {
    return WriteList(name, std::string("Heading\nFPS\t25\n\nColumn\n") + columns + "\n\nData\n" + data);
  }
  static std::string FfProbe(const QString& path, const char* entries) {
    return lmrtest::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries " + std::string(entries) +
                        " -of default=nw=1:nk=1 '" + path.toStdString() + "'");
  }  // The video stream's frame count as ffprobe reads it ("" without one).
  static std::string FrameCount(const QString& path) {
    std::string frames = FfProbe(path, "stream=nb_read_frames");
    if (!frames.empty() && frames.back() == '\n') frames.pop_back();
    return frames;
  }
  // A number of the first audio stream's, as ffprobe gives it.
  static double FirstAudio(const QString& path, const char* entry) {
    return std::atof(lmrtest::Run(std::string("ffprobe -v error -select_streams a:0 -show_entries stream=") + entry +
                                  " -of default=nw=1:nk=1 '" + path.toStdString() + "'")
                         .c_str());
  }


  // Runs a batch from the current selection with the given button, answering
  // every message box with its default button, and keeps the capture
  // engine's first time code of each recording (status key 15).
  void Run(LmrBatchCapture& dialog, VyxPushButton* button, std::function<void(long long written)> watch = {}) {
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->defaultButton()->click();
    });
    boxes.start(20);
    button->click();
    StreamsLib* engine = state->engine;  // fixed for the run
    long long last = -1;
    ASSERT_TRUE(PumpUntil([&] {
      StreamsDataFrameworkStatus status;
      if (engine) engine->Query(status);
      const long long written = status.QueryInt64(8);
      if (written > 0 && last <= 0) firstTimecodes.push_back(status.QueryInt64(15));
      last = written;
      if (watch) watch(written);
      return dialog.captureAction() == BatchCaptureActionNone;
    })) << dialog.statusLabel()->text().toStdString();
  }
  // Waits (bounded) until the deck answers its status.
  bool DeckAnswers() {
    return PumpUntil([&] {
      StreamsDataControl status(1, 6LL);
      return state->Read(status) == 0;
    });
  }
  // What ffprobe finds in a captured movie.
  struct Tracks {
    const char* clip;
    const char* frames;   // of the video stream; none without one
    const char* audio;    // channels of each audio stream, one a line
    const char* samples;  // of the first audio stream, 48 kHz
  };
  // Captures the tape's rows of the list, one movie for each, and checks them.
  void ExpectMovies(const std::string& list, const std::vector<Tracks>& movies) {
    LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
    ASSERT_EQ(dialog.model()->rowCount(), int(movies.size()));
    QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
    Run(dialog, dialog.captureTapeButton());
    ASSERT_EQ(bin.size(), int(movies.size())) << Paths(bin) << Statuses(dialog);
    for (size_t row = 0; row < movies.size(); ++row) {
      const Tracks& expected = movies[row];
      SCOPED_TRACE(expected.clip);
      const QString movie = capture + expected.clip;
      if (*expected.frames)
        ExpectFrames(dialog, int(row), expected.clip, std::atoi(expected.frames));
      else
        EXPECT_EQ(FfProbe(movie, "stream=nb_read_frames"), "") << "no video";
      const auto audio = [&](const char* streams, const char* entry) {
        return lmrtest::Run(std::string("ffprobe -v error -select_streams ") + streams + " -show_entries stream=" +
                            entry + " -of default=nw=1:nk=1 '" + movie.toStdString() + "'");
      };
      EXPECT_EQ(audio("a", "channels"), expected.audio);
      // A row the card left short: its sound came a picture at a time, so
      // it holds the pictures' share of the event's sound, to a picture.
      const QString status = dialog.model()->statusForRow(int(row));
      int written = 0, of = 0;
      if (*expected.frames && *expected.samples &&
          std::sscanf(status.toUtf8().constData(), "Dropped: %d of %d frames written", &written, &of) == 2 && of > 0) {
        const double whole = std::atof(expected.samples);
        EXPECT_NEAR(std::atof(audio("a:0", "duration_ts").c_str()), whole * written / of, whole / of)
            << status.toStdString();
      } else {
        EXPECT_EQ(audio("a:0", "duration_ts"), expected.samples) << status.toStdString();
      }
    }
  }
  // The tape the movie's time-code track names.
  static std::string Reel(const QString& path) {
    return lmrtest::Run("ffprobe -v error -select_streams d:0 -show_entries stream_tags=reel_name -of "
                        "default=nw=1:nk=1 '" + path.toStdString() + "'");
  }
  static std::string Md5(const QString& path) {
    return lmrtest::Run("md5sum < '" + path.toStdString() + "'");
  }
  // For failure messages: the paths reported and the rows' statuses.
  static std::string Paths(const QSignalSpy& bin) {
    std::string text = "reported:";
    for (const auto& report : bin) text += " " + report.at(0).toMap().value("file_path").toString().toStdString();
    return text + "\n";
  }
  static std::string Statuses(LmrBatchCapture& dialog) {
    std::string text = "rows:";
    for (int row = 0; row < dialog.model()->rowCount(); ++row)
      text += " [" + dialog.model()->statusForRow(row).toStdString() + "]";
    return text + "\n";
  }
  // A row the engine ended, whole or (a card that lost frames on a busy
  // machine) short.
  static bool Ended(const QString& status) {
    return status == "Finished" || status.startsWith("Dropped: ");
  }
  // A row's movie holds every frame of its event, or (a card that lost some
  // on a busy machine) its row says how many of them it got.
  static void ExpectFrames(const QString& status, const QString& movie, int frames) {
    const std::string got = FrameCount(movie);
    const QString head = status.section(QStringLiteral("; "), 0, 0);
    if (head == "Finished")
      EXPECT_EQ(got, std::to_string(frames)) << movie.toStdString();
    else
      EXPECT_EQ(head.toStdString(), "Dropped: " + got + " of " + std::to_string(frames) + " frames written")
          << movie.toStdString();
  }
  void ExpectFrames(LmrBatchCapture& dialog, int row, const char* clip, int frames) const {
    ExpectFrames(dialog.model()->statusForRow(row), capture + clip, frames);
  }
  // A quit as the deck prerolls waits for a row that says so: with the
  // fixture's one second it may come and go while a starved event loop is
  // busy with the row before (a second is the deck's preroll, taken in real
  // time). Three seconds keep it long enough to be seen.
  static void PrerollLongEnoughToSee(bool longer) {
    lmrtest::Store(QStringLiteral("prefs/deck_preroll_sec"), longer ? 3 : 1);
  }
  // The run again after a quit of a list of three 30-frame events whose
  // first movie was settled: that movie is skipped when whole (one the card
  // left short is set aside and its event captured again), the others are
  // captured, each reported once. firstStatus: the first row's at the quit.
  void ExpectTheRunAgainCapturesTheRest(const std::string& list, const QString& firstStatus, bool soundOnly = false) {
    SCOPED_TRACE("the run again");
    PrerollLongEnoughToSee(false);
    ExpectFrames(firstStatus, capture + "ev_1.mov", 30);
    const bool whole = firstStatus == "Finished";
    const std::string first = Md5(capture + "ev_1.mov");
    LmrBatchCapture again(nullptr, state.get(), QString::fromStdString(list));
    QSignalSpy bin(&again, &LmrBatchCapture::addItemToBin);
    Run(again, again.captureTapeButton());
    QStringList reported;
    if (!whole) reported << capture + "ev_1.mov";
    reported << capture + "ev_2.mov" << capture + "ev_3.mov";
    ASSERT_EQ(bin.size(), reported.size()) << Paths(bin) << Statuses(again);
    for (int i = 0; i < bin.size(); ++i)
      EXPECT_EQ(bin.at(i).at(0).toMap().value("file_path").toString(), reported[i]);
    if (whole) {
      EXPECT_EQ(again.model()->statusForRow(0), "Skipped: \"ev_1.mov\" is already there");
      EXPECT_EQ(Md5(capture + "ev_1.mov"), first);
    } else {
      EXPECT_TRUE(again.model()->statusForRow(0).contains("the short movie that was there")) << Statuses(again);
      ExpectFrames(again, 0, "ev_1.mov", 30);
    }
    if (soundOnly) {
      EXPECT_TRUE(Ended(again.model()->statusForRow(1))) << Statuses(again);
      EXPECT_EQ(FfProbe(capture + "ev_2.mov", "stream=nb_read_frames"), "") << "no video";
    } else {
      ExpectFrames(again, 1, "ev_2.mov", 30);
    }
    ExpectFrames(again, 2, "ev_3.mov", 30);
  }
  static std::string Timecode25(long long frames) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frames / 90000, frames / 1500 % 60,
                  frames / 25 % 60, frames % 25);
    return text;
  }

  // The card's input and the deck: PAL unless a test's fixture says otherwise.
  ZKR4VideoFormat cardFormat = ZKR4_FORMAT_625_5000;
  VyxVideoFormat videoFormat{720, 576, 25, 1, true, false};
  vyxvtr::TcRate tapeRate = vyxvtr::TcRate::Pal25;
  int deckTimebaseRow = 2;  // Base 25

  QString dir, capture;
  std::vector<long long> firstTimecodes;
  int index = -1;
  Screen screen;
  vyxvtr::VtrSimulator vtr;
  std::unique_ptr<LmrViewerState> state;
};

// Three events of 90, 75 and 30 frames; a CMX3600 out point is the first
// frame after its event.
const char kThreeEvents[] =
    "TITLE: CUT\nFCM: NON-DROP FRAME\n\n"
    "001  TAPE1    V     C        01:00:20:00 01:00:23:15 02:00:00:00 02:00:03:15\n"
    "* FROM CLIP NAME: first\n"
    "002  TAPE1    V     C        01:00:30:00 01:00:33:00 02:00:03:15 02:00:06:15\n"
    "* FROM CLIP NAME: second\n"
    "003  TAPE1    V     C        01:00:40:00 01:00:41:05 02:00:06:15 02:00:07:20\n"
    "* FROM CLIP NAME: third\n";

TEST_F(BatchAgainstVtr, EachEventOfACmx3600ListBecomesAMovieOfItsLengthWithTheTapesTimeCode) {
  const std::string list = WriteList("cut.edl", kThreeEvents);
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  ASSERT_EQ(dialog.model()->rowCount(), 3);
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 3) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(bin.at(0).at(0).toMap().value("file_path").toString(), capture + "first.mov");
  EXPECT_EQ(bin.at(1).at(0).toMap().value("file_path").toString(), capture + "second.mov");
  EXPECT_EQ(bin.at(1).at(0).toMap().value("tape").toString(), "TAPE1");
  const struct {
    const char* clip;
    int frames;
    const char* timecode;
  } clips[] = {{"first.mov", 90, "01:00:20:00\n"}, {"second.mov", 75, "01:00:30:00\n"}, {"third.mov", 30, "01:00:40:00\n"}};
  for (int row = 0; row < 3; ++row) {
    const auto& c = clips[row];
    SCOPED_TRACE(c.clip);
    ExpectFrames(dialog, row, c.clip, c.frames);
    EXPECT_EQ(FfProbe(capture + c.clip, "stream_tags=timecode"), c.timecode) << "the tape's time code";
    EXPECT_EQ(Reel(capture + c.clip), "TAPE1\n") << "the event's reel";
  }
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
}

TEST_F(BatchAgainstVtr, CaptureTapeOfAnAleListTakesEveryRowBetweenTheTapesRows) {
  const std::string list = WriteAle("log.ale", "Start\tEnd\tTracks\tScene\tTake\tTape",
                                    "00:02:00:00\t00:02:00:04\tV\tS1\t1\tA\n"
                                    "00:02:03:00\t00:02:03:06\tV\tS2\t1\tB\n"
                                    "00:02:06:00\t00:02:06:02\tV\tS3\t2\tA\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  ASSERT_EQ(dialog.model()->rowCount(), 3);
  dialog.tableView()->setCurrentIndex(dialog.model()->index(2, 0));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 3) << Paths(bin) << Statuses(dialog);
  ExpectFrames(dialog, 0, "S1_1.mov", 5);
  ExpectFrames(dialog, 1, "S2_1.mov", 7);  // tape B's row lies in A's range
  ExpectFrames(dialog, 2, "S3_2.mov", 3);
  EXPECT_EQ(Reel(capture + "S1_1.mov"), "A\n") << "the row's Tape";
  EXPECT_EQ(Reel(capture + "S2_1.mov"), "B\n");
}

// An FCP batch list's Tape column is its movies' reel.
TEST_F(BatchAgainstVtr, AnFcpRowsTapeIsItsMoviesReel) {
  const std::string list = WriteList("log.fcp",
                                     "Name\tMedia Start\tMedia End\tTape\tTracks\n"
                                     "one\t00:02:00:00\t00:02:00:04\tR9\t1V\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  ASSERT_EQ(dialog.model()->rowCount(), 1);
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 1) << Paths(bin) << Statuses(dialog);
  const QString movie = bin.at(0).at(0).toMap().value("file_path").toString();
  ExpectFrames(dialog.model()->statusForRow(0), movie, 5);  // its Media End is its last frame
  EXPECT_EQ(Reel(movie), "R9\n") << Paths(bin);
}

// An ALE row whose duration is its End less its Start is its duration long,
// and its movie has the tracks the row names: video, and one mono audio
// track for each of its A tracks; a row of A tracks alone has no video, and
// the rows after it have theirs again.
TEST_F(BatchAgainstVtr, AnAleRowIsCapturedForItsDurationWithTheTracksItNames) {
  const std::string list = WriteAle("tracks.ale", "Start\tEnd\tDuration\tTracks\tScene\tTake\tTape",
                                    "00:02:00:00\t00:02:00:10\t00:00:00:10\tVA1A2\tS1\t1\tA\n"
                                    "00:02:03:00\t00:02:03:05\t00:00:00:05\tA1A2\tS2\t1\tA\n"
                                    "00:02:06:00\t00:02:06:06\t00:00:00:06\tVA1\tS3\t1\tA\n"
                                    "00:02:09:00\t00:02:09:04\t00:00:00:04\tV\tS4\t1\tA\n");
  ExpectMovies(list, {{"S1_1.mov", "10\n", "1\n1\n", "19200\n"},
                      {"S2_1.mov", "", "1\n1\n", "9600\n"},
                      {"S3_1.mov", "6\n", "1\n", "11520\n"},
                      {"S4_1.mov", "4\n", "", ""}});
}

// A CMX3600 event names its audio channels by runs of A: "A" and "AA" are
// the sound alone on one and two tracks, "AA/V" has the picture too.
TEST_F(BatchAgainstVtr, ACmx3600EventIsCapturedWithTheChannelsItNames) {
  const std::string list = WriteList("sound.edl",
                                     "TITLE: SOUND\nFCM: NON-DROP FRAME\n\n"
                                     "001  TAPE1    A     C        00:02:00:00 00:02:00:05\n"
                                     "* FROM CLIP NAME: one\n"
                                     "002  TAPE1    AA    C        00:02:03:00 00:02:03:06\n"
                                     "* FROM CLIP NAME: two\n"
                                     "003  TAPE1    AA/V  C        00:02:06:00 00:02:06:04\n"
                                     "* FROM CLIP NAME: both\n");
  ExpectMovies(list, {{"one.mov", "", "1\n", "9600\n"},
                      {"two.mov", "", "1\n1\n", "11520\n"},
                      {"both.mov", "4\n", "1\n1\n", "7680\n"}});
  // The sound alone has the time-code track a movie with picture has: the
  // tape's time code at the event's in point.
  const struct {
    const char *clip, *timecode;
  } timecodes[] = {{"one.mov", "00:02:00:00\n"}, {"two.mov", "00:02:03:00\n"}, {"both.mov", "00:02:06:00\n"}};
  for (const auto& t : timecodes)
    EXPECT_EQ(lmrtest::Run("ffprobe -v error -select_streams d:0 -show_entries stream_tags=timecode -of "
                           "default=nw=1:nk=1 '" + (capture + t.clip).toStdString() + "'"),
              t.timecode)
        << t.clip;
}

// An event at an hour no day has fails its row as the list is loaded; the
// events around it are captured.
TEST_F(BatchAgainstVtr, AnImpossibleEventFailsAloneAndTheOthersAreCaptured) {
  const std::string list = WriteAle("late.ale", "Start\tEnd\tTracks\tScene\tTake\tTape",
                                    "00:02:00:00\t00:02:00:04\tV\tS1\t1\tA\n"
                                    "25:00:00:00\t25:00:00:04\tV\tS2\t1\tA\n"
                                    "00:02:06:00\t00:02:06:02\tV\tS3\t1\tA\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  ASSERT_EQ(dialog.model()->rowCount(), 3);
  EXPECT_EQ(dialog.model()->statusForRow(1), "Error: in 25:00:00:00, hours past 23");
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 2) << Paths(bin) << Statuses(dialog);
  ExpectFrames(dialog, 0, "S1_1.mov", 5);
  ExpectFrames(dialog, 2, "S3_1.mov", 3);
  EXPECT_FALSE(QFile::exists(capture + "S2_1.mov"));
  EXPECT_EQ(dialog.model()->statusForRow(1), "Error: in 25:00:00:00, hours past 23");
}

// Cancel while the first of two events records: its movie is removed and
// reaches no bin, the second is marked as not captured.
TEST_F(BatchAgainstVtr, ACancelledBatchKeepsNoMovieAndMarksTheRowsAfter) {
  const std::string list = WriteList("two.edl",
                                     "001  TAPE1    V     C        00:01:00:00 00:01:20:00\n"
                                     "002  TAPE1    V     C        00:01:30:00 00:01:31:00\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  bool cancelled = false;
  Run(dialog, dialog.captureTapeButton(), [&](long long written) {
    if (written > 0 && !cancelled) {
      cancelled = true;
      dialog.cancelButton()->click();
    }
  });
  ASSERT_TRUE(cancelled) << "the first event recorded";
  ASSERT_TRUE(PumpUntil([&] { return !LmrDataSingleton::batchCapturing(); }));
  EXPECT_EQ(dialog.model()->statusForRow(0), "Cancelled");
  EXPECT_EQ(dialog.model()->statusForRow(1), "Not captured");
  EXPECT_EQ(bin.size(), 0) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(QDir(capture).entryList(QDir::Files), QStringList()) << "no movie is kept";
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.statusLabel()->text(), "Cancelled");
}

TEST_F(BatchAgainstVtr, ASilentDeckEndsIdleAndOffline) {
  StreamsSetAlertPresenter(nullptr);  // nobody to ask: the deck question is answered Cancel
  vtr.SetFault(vyxvtr::Fault::Silence);
  const std::string list = WriteList("cut.edl", "001  TAPE1    V     C        00:01:00:00 00:01:00:10\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  Run(dialog, dialog.captureClipButton());
  ASSERT_TRUE(PumpUntil([&] { return dialog.statusLabel()->text() == "Error Device offline"; }))
      << dialog.statusLabel()->text().toStdString();
  EXPECT_EQ(dialog.model()->statusForRow(0), "Not captured: Error Device offline") << "the row says why";
  EXPECT_TRUE(dialog.captureClipButton()->isEnabled());
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
}

TEST_F(BatchAgainstVtr, ADeckSilentMidClipMarksTheRowConnection) {
  StreamsSetAlertPresenter(nullptr);
  const std::string list = WriteList("cut.edl", "001  TAPE1    V     C        00:01:00:00 00:01:10:00\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  Run(dialog, dialog.captureClipButton(), [&](long long written) {
    if (written > 0) vtr.SetFault(vyxvtr::Fault::Silence);
  });
  // The partial movie is set aside under a name that says so.
  ASSERT_TRUE(PumpUntil([&] {
    return dialog.model()->statusForRow(0) ==
           "Connection failure; its partial movie is kept as \"001 incomplete.mov\"";
  })) << dialog.model()->statusForRow(0).toStdString();
  EXPECT_EQ(dialog.captureAction(), BatchCaptureActionNone);
  EXPECT_EQ(QDir(capture).entryList(QDir::Files), QStringList{"001 incomplete.mov"});
}

// Events that cannot be captured fail as the list is opened, with their
// reason, in each kind of list: no length, an out point before the in point
// (also across midnight), a frame the deck's rate has not; the others are
// captured.
TEST_F(BatchAgainstVtr, EventsWithoutLengthOrRunningBackAreRefusedAtOpen) {
  lmrtest::Store(QStringLiteral("prefs/deck_timebase"), 6);  // Match Deck: the deck is PAL
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> statuses;
  } lists[] = {
      {"cut.edl",
       "TITLE: CUT\nFCM: NON-DROP FRAME\n\n"
       "001  TAPE1    V     C        00:02:00:00 00:02:00:05\n"
       "002  TAPE1    V     C        00:02:03:00 00:02:03:00\n"
       "003  TAPE1    V     C        00:02:06:00 00:02:05:00\n"
       "004  TAPE1    V     C        23:59:58:00 00:00:02:00\n"
       "005  TAPE1    V     C        00:02:09:00 00:02:09:27\n",
       {"Ready", "Error: no length, out 00:02:03:00 is in 00:02:03:00",
        "Error: out 00:02:05:00 is before in 00:02:06:00 (no event runs back or across midnight)",
        "Error: out 00:00:02:00 is before in 23:59:58:00 (no event runs back or across midnight)",
        "Error: out 00:02:09:27, frames past 24"}},
      // An out point of 00:00:00:00 is the first frame after an event that
      // ends at midnight.
      {"night.edl",
       "TITLE: NIGHT\nFCM: NON-DROP FRAME\n\n"
       "001  TAPE1    V     C        23:59:58:00 00:00:00:00\n"
       "002  TAPE1    V     C        00:00:00:00 00:00:00:00\n",
       {"Ready", "Error: no length, out 00:00:00:00 is in 00:00:00:00"}},
      {"log.ale",
       "Heading\nFPS\t25\n\nColumn\nStart\tEnd\tTracks\tScene\tTake\tTape\n\nData\n"
       "00:02:00:00\t00:02:00:04\tV\tS1\t1\tA\n"
       "00:02:03:00\t00:02:03:00\tV\tS2\t1\tA\n"
       "00:02:06:00\t00:02:05:24\tV\tS3\t1\tA\n",
       {"Ready", "Error: no length, out 00:02:03:00 is in 00:02:03:00",
        "Error: out 00:02:05:24 is before in 00:02:06:00 (no event runs back or across midnight)"}},
      {"log.fcp",
       "Name\tMedia Start\tMedia End\tTape\n"
       "one\t00:02:00:00\t00:02:00:04\tA\n"
       "two\t00:02:03:00\t00:02:03:00\tA\n"
       "three\t01:00:17:27\t01:00:18:00\tA\n",
       {"Ready", "Error: no length, out 00:02:03:00 is in 00:02:03:00", "Error: in 01:00:17:27, frames past 24"}},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(WriteList(l.name, l.text)));
    ASSERT_EQ(dialog.model()->rowCount(), int(l.statuses.size()));
    for (int row = 0; row < dialog.model()->rowCount(); ++row)
      EXPECT_EQ(dialog.model()->statusForRow(row).toStdString(), l.statuses[size_t(row)]) << "row " << row;
  }
  // The CMX3600 list captures its one good event alone.
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(dir.toStdString() + "/cut.edl"));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 1) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(bin.at(0).at(0).toMap().value("file_path").toString(), capture + "001.mov");
  ExpectFrames(dialog, 0, "001.mov", 5);
  EXPECT_EQ(QDir(capture).entryList(QDir::Files), QStringList{"001.mov"});
  EXPECT_EQ(dialog.model()->statusForRow(3).toStdString(), lists[0].statuses[3]);
}

// Capturing a list again keeps the movies that are there: their rows are
// skipped and say so, the bin gets no second entry, and the rest is captured.
TEST_F(BatchAgainstVtr, CapturingAgainKeepsTheMoviesThatAreThere) {
  const std::string list = WriteList("two.edl",
                                     "001  TAPE1    V     C        00:02:00:00 00:02:00:05\n"
                                     "* FROM CLIP NAME: ev_1\n"
                                     "002  TAPE1    V     C        00:02:03:00 00:02:03:04\n"
                                     "* FROM CLIP NAME: ev_2\n");
  {
    std::ofstream((capture + "ev_1.mov").toStdString()) << "the user's finished clip";
  }
  const std::string before = Md5(capture + "ev_1.mov");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  EXPECT_EQ(Md5(capture + "ev_1.mov"), before) << "never written over";
  EXPECT_EQ(dialog.model()->statusForRow(0), "Not captured: \"ev_1.mov\" is there and is no movie");
  EXPECT_EQ(dialog.model()->statusForRow(1), "Finished");
  ASSERT_EQ(bin.size(), 1) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(bin.at(0).at(0).toMap().value("name").toString(), "ev_2");
  ExpectFrames(dialog, 1, "ev_2.mov", 4);
  // Once more: both are there now, nothing is captured or reported (a movie
  // the card left short is captured again).
  const bool whole = dialog.model()->statusForRow(1) == "Finished";
  const std::string second = Md5(capture + "ev_2.mov");
  Run(dialog, dialog.captureTapeButton());
  if (whole) {
    EXPECT_EQ(Md5(capture + "ev_2.mov"), second);
    EXPECT_EQ(dialog.model()->statusForRow(1), "Skipped: \"ev_2.mov\" is already there");
    EXPECT_EQ(bin.size(), 1) << Paths(bin) << Statuses(dialog);
  } else {
    EXPECT_TRUE(dialog.model()->statusForRow(1).contains("the short movie that was there")) << Statuses(dialog);
    EXPECT_EQ(bin.size(), 2) << Paths(bin) << Statuses(dialog);
  }
}

// Three events of 30 frames each.
const char kThirtyFrameEvents[] =
    "001  TAPE1    V     C        00:02:00:00 00:02:01:05\n* FROM CLIP NAME: ev_1\n"
    "002  TAPE1    V     C        00:02:04:00 00:02:05:05\n* FROM CLIP NAME: ev_2\n"
    "003  TAPE1    V     C        00:02:08:00 00:02:09:05\n* FROM CLIP NAME: ev_3\n";

// A quit during the second of three events (the dialog goes as the main
// window does): a movie that got frames is set aside as incomplete, one that
// got none is removed, the third event gets no file. Run again, the list
// skips the whole first movie and captures the rest.
TEST_F(BatchAgainstVtr, ABatchQuitMidEventCapturesTheRestWhenRunAgain) {
  const struct {
    const char* name;
    bool withFrames;  // quit once the second movie has frames, else as its deck prerolls
    QStringList left;
  } quits[] = {{"with frames", true, {"ev_1.mov", "ev_2 incomplete.mov"}}, {"before a frame", false, {"ev_1.mov"}}};
  const std::string list = WriteList("three.edl", kThirtyFrameEvents);
  for (const auto& q : quits) {
    SCOPED_TRACE(q.name);
    QDir(capture).removeRecursively();
    QDir().mkpath(capture);
    firstTimecodes.clear();
    PrerollLongEnoughToSee(!q.withFrames);
    auto dialog = std::make_unique<LmrBatchCapture>(nullptr, state.get(), QString::fromStdString(list));
    dialog->captureTapeButton()->click();
    StreamsLib* engine = state->engine;
    long long last = -1;
    ASSERT_TRUE(PumpUntil([&] {
      StreamsDataFrameworkStatus status;
      if (engine) engine->Query(status);
      const long long written = status.QueryInt64(8);
      if (written > 0 && last <= 0) firstTimecodes.push_back(written);
      last = written;
      if (q.withFrames) return firstTimecodes.size() == 2 && written >= 5;
      // The first movie is settled and the deck rolls towards the second
      // event's in point (on a busy machine the deck may preroll while the
      // first movie still takes its last frames).
      if (!Ended(dialog->model()->statusForRow(0))) return false;
      StreamsDataEditStatus edit;
      state->Query(edit);
      StreamsPath line;
      edit.QueryType(2, line, 1);
      return line.QueryString().rfind("Prerolling", 0) == 0;
    })) << Statuses(*dialog);
    const QString firstStatus = dialog->model()->statusForRow(0);
    dialog.reset();  // the quit: the engine's run has ended once it returns
    EXPECT_EQ(QDir(capture).entryList(QDir::Files).join(" | ").toStdString(), q.left.join(" | ").toStdString());
    if (q.withFrames) {
      const std::string kept = FfProbe(capture + "ev_2 incomplete.mov", "stream=nb_read_frames");
      EXPECT_GE(std::atoi(kept.c_str()), 5) << kept;
      EXPECT_LT(std::atoi(kept.c_str()), 30) << kept;
    }
    ExpectTheRunAgainCapturesTheRest(list, firstStatus);
  }
}

// Three events of 30 frames each, the second of the sound alone.
const char kThirtyFrameEventsWithSound[] =
    "TITLE: SOUND\nFCM: NON-DROP FRAME\n\n"
    "001  TAPE1    V     C        00:02:00:00 00:02:01:05\n* FROM CLIP NAME: ev_1\n"
    "002  TAPE1    AA    C        00:02:04:00 00:02:05:05\n* FROM CLIP NAME: ev_2\n"
    "003  TAPE1    V     C        00:02:08:00 00:02:09:05\n* FROM CLIP NAME: ev_3\n";

// A quit of the program during a batch, as the user or the system quits it:
// File > Exit, the scripting quit and SIGTERM all close the main window,
// which stops the batch before anything else. A movie that got frames (or
// sound) is set aside as incomplete, one the run opened and gave nothing is
// removed, a whole one reaches the bin; run again, every event is captured
// once.
enum class Quit { Exit, Script, Signal };
enum class When { SecondHasFrames, SecondPrerolls, FirstWholeAndUnsettled };
struct BatchQuit {
  const char* name;
  Quit quit;
  When when;
  const char* list;
  QStringList left;  // the capture folder after the quit
};

void PrintTo(const BatchQuit& quit, std::ostream* os) { *os << quit.name; }

class BatchQuitThroughTheWindow : public BatchAgainstVtr, public ::testing::WithParamInterface<BatchQuit> {
protected:
  void SetUp() override {
    BatchAgainstVtr::SetUp();
    if (HasFatalFailure()) return;
    populateTerminologyDB();
    state.reset();  // the window's viewer takes the card
  }
  void TearDown() override {
    // A caught signal the test did not raise ends the process as usual.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
    BatchAgainstVtr::TearDown();
  }
  // The card and its deck in a viewer state of the test's own, for a run after the quit.
  void TakeTheCardBack() {
    state.reset(new LmrViewerState(&screen));
    state->setMode(LMR::ViewerModeCapture);
    state->setDevice(index);
    ASSERT_NE(state->deckControl, nullptr);
    state->device()->SetVideoFormat(videoFormat.Query());
  }
};

TEST_P(BatchQuitThroughTheWindow, LeavesEveryEventToTheRunAgainOnce) {
  const BatchQuit& q = GetParam();
  QDir(capture).removeRecursively();
  QDir().mkpath(capture);
  const std::string list = WriteList("three.edl", q.list);
  PrerollLongEnoughToSee(q.when == When::SecondPrerolls);
  state.reset();
  auto window = std::make_unique<LmrMainWindow>(nullptr);
  window->changeDeviceTo(index, true);
  LmrViewerState* viewerState = window->viewer()->viewerState();
  ASSERT_NE(viewerState->device(), nullptr);
  ASSERT_NE(viewerState->deckControl, nullptr);
  viewerState->device()->SetVideoFormat(videoFormat.Query());
  std::unique_ptr<QSocketNotifier> quitSignal;
  if (q.quit == Quit::Signal) {
    ASSERT_EQ(LmrQuitSignals::catchSignals(), 0);
    quitSignal = LmrQuitSignals::closeOnSignal(*window);
    ASSERT_NE(quitSignal, nullptr);
  }
  // The bin a quit kept comes back with the next window.
  const QStringList binBefore = window->listOfItemPaths();
  LmrEditInfo info;
  info.setFilePath(QString::fromStdString(list));
  window->doubleClickFromBrowser(info, LMR::BrowserFileGenreEdl);
  LmrBatchCapture* dialog = window->batchCaptureDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->captureTapeButton()->click();
  StreamsLib* engine = viewerState->engine;
  const auto line = [&](unsigned row) {
    StreamsDataEditStatus edit;
    viewerState->Query(edit);
    StreamsPath text;
    edit.QueryType(2, text, row);
    return text.QueryString();
  };
  int recordings = 0;
  long long last = -1;
  const auto seen = [&] {
    StreamsDataFrameworkStatus status;
    if (engine) engine->Query(status);
    const long long written = status.QueryInt64(8);
    if (written > 0 && last <= 0) ++recordings;
    last = written;
    return written;
  };
  long long firstDropped = 0;  // the card's, in the first movie
  if (q.when == When::FirstWholeAndUnsettled) {
    // The event loop does not run: the engine's report of the first row
    // waits for it, unsettled, while the movie is whole and closed.
    bool whole = false;
    for (int i = 0; i < 60000 && !whole; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      whole = line(0) == "Finished";
    }
    ASSERT_TRUE(whole) << line(0);
    EXPECT_NE(dialog->model()->statusForRow(0), "Finished") << "not settled yet";
    StreamsDataFrameworkStatus status;
    if (engine) engine->Query(status);
    firstDropped = status.QueryInt64(StreamsDataFrameworkStatus::kFramesDropped);
  } else {
    ASSERT_TRUE(PumpUntil([&] {
      const long long written = seen();
      if (q.when == When::SecondHasFrames) return recordings == 2 && written >= 5;
      // The deck rolls towards the second event's in point; on a starved
      // machine the first row may still wait for the event loop (the quit
      // settles it).
      return line(1).rfind("Prerolling", 0) == 0 && recordings < 2;
    })) << Statuses(*dialog);
  }
  // An attended quit offers to save the bin, which holds what the batch
  // reported; the offer is declined.
  QTimer saveOffer;
  QObject::connect(&saveOffer, &QTimer::timeout, [] {
    if (auto* offer = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) offer->reject();
  });
  saveOffer.start(20);
  switch (q.quit) {
  case Quit::Exit: {
    QAction* exit = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == "E&xit") exit = action;
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    break;
  }
  case Quit::Script:
    window->closeMainWindow();  // as "app/quit" does
    break;
  case Quit::Signal:
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(PumpUntil([&] { return !window->isVisible(); }));
    break;
  }
  EXPECT_FALSE(window->isVisible());
  QStringList files = QDir(capture).entryList(QDir::Files);
  if (q.when == When::FirstWholeAndUnsettled && firstDropped > 0 && files == QStringList{"ev_1 incomplete.mov"}) {
    // The card lost frames of the first movie on this starved machine: the
    // movie is short, so the quit sets it aside as any partial one and the
    // bin gets nothing. There is no whole first movie to follow.
    const int frames = std::atoi(FfProbe(capture + "ev_1 incomplete.mov", "stream=nb_read_frames").c_str());
    EXPECT_GE(frames, 1);
    EXPECT_LT(frames, 30);
    QStringList added = window->listOfItemPaths();
    for (const QString& item : binBefore) added.removeOne(item);
    EXPECT_EQ(added.join(" | ").toStdString(), "") << "no short movie reaches the bin";
    GTEST_SKIP() << "the card dropped frames of the first movie (" << frames
                 << " of 30 written): no whole movie to quit with";
  }
  // A starved machine may let the deck reach the second event before the
  // stop: a movie with frames, which is set aside as any partial one.
  if (!q.left.contains("ev_2 incomplete.mov") && files.contains("ev_2 incomplete.mov")) {
    const std::string late = FfProbe(capture + "ev_2 incomplete.mov", "stream=nb_read_frames");
    EXPECT_GE(std::atoi(late.c_str()), 1) << "no movie without a frame is kept: " << late;
    files.removeAll("ev_2 incomplete.mov");
  }
  EXPECT_EQ(files.join(" | ").toStdString(), q.left.join(" | ").toStdString()) << Statuses(*dialog);
  QStringList added = window->listOfItemPaths();
  for (const QString& kept : binBefore) added.removeOne(kept);
  EXPECT_EQ(added.join(" | ").toStdString(), (capture + "ev_1.mov").toStdString()) << "the first movie is in the bin";
  if (q.list == kThirtyFrameEventsWithSound) {
    const std::string samples = lmrtest::Run("ffprobe -v error -select_streams a:0 -show_entries "
                                             "stream=duration_ts -of default=nw=1:nk=1 '" +
                                             (capture + "ev_2 incomplete.mov").toStdString() + "'");
    EXPECT_GT(std::atoi(samples.c_str()), 0) << "its sound is kept: " << samples;
    EXPECT_LT(std::atoi(samples.c_str()), 57600) << samples;
    EXPECT_EQ(FfProbe(capture + "ev_2 incomplete.mov", "stream=nb_read_frames"), "") << "no video";
  } else if (q.left.contains("ev_2 incomplete.mov")) {
    const std::string kept = FfProbe(capture + "ev_2 incomplete.mov", "stream=nb_read_frames");
    EXPECT_GE(std::atoi(kept.c_str()), 5) << kept;
    EXPECT_LT(std::atoi(kept.c_str()), 30) << kept;
  }
  const QString firstStatus = dialog->model()->statusForRow(0);
  quitSignal.reset();
  window.reset();
  ASSERT_NO_FATAL_FAILURE(TakeTheCardBack());
  ExpectTheRunAgainCapturesTheRest(list, firstStatus, q.list == kThirtyFrameEventsWithSound);
}

INSTANTIATE_TEST_SUITE_P(
    Quits, BatchQuitThroughTheWindow,
    ::testing::Values(BatchQuit{"exit_inside_the_second_event", Quit::Exit, When::SecondHasFrames,
                                kThirtyFrameEvents, {"ev_1.mov", "ev_2 incomplete.mov"}},
                      BatchQuit{"sigterm_as_the_deck_prerolls_for_the_second", Quit::Signal, When::SecondPrerolls,
                                kThirtyFrameEvents, {"ev_1.mov"}},
                      BatchQuit{"scripting_quit_inside_a_sound_only_event", Quit::Script, When::SecondHasFrames,
                                kThirtyFrameEventsWithSound, {"ev_1.mov", "ev_2 incomplete.mov"}},
                      // Once the first movie is whole, before its row is settled.
                      BatchQuit{"exit_with_the_first_movie_whole_and_unsettled", Quit::Exit,
                                When::FirstWholeAndUnsettled, kThirtyFrameEvents, {"ev_1.mov"}}),
    [](const ::testing::TestParamInfo<BatchQuit>& info) { return std::string(info.param.name); });

// Movies already under the events' names, as a killed run leaves them
// rebuilt or a run told "Dropped" keeps them: a whole one is skipped, a
// short one is set aside and its event captured again, and its row says so.
TEST_F(BatchAgainstVtr, ARunAgainSetsAShortMovieAsideAndCapturesItsEvent) {
  const std::string list = WriteList("three.edl", kThirtyFrameEvents);
  ASSERT_TRUE(lmrtest::MakeToneMovie((capture + "ev_1.mov").toStdString(), "-frames:v 30 -timecode 00:02:00:00 -metadata:s:v:0 reel_name=TAPE1"));
  ASSERT_TRUE(lmrtest::MakeToneMovie((capture + "ev_2.mov").toStdString(), "-frames:v 10 -timecode 00:02:04:00 -metadata:s:v:0 reel_name=TAPE1"));
  ASSERT_TRUE(lmrtest::MakeToneMovie((capture + "ev_3.mov").toStdString(), "-frames:v 29 -timecode 00:02:08:00 -metadata:s:v:0 reel_name=TAPE1"));
  const std::string whole = Md5(capture + "ev_1.mov"), shortOne = Md5(capture + "ev_2.mov");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  QSignalSpy aside(&dialog, &LmrBatchCapture::movieSetAside);
  Run(dialog, dialog.captureTapeButton());
  // A bin item of a short movie is told where it went.
  ASSERT_EQ(aside.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const QString name = QStringLiteral("ev_%1").arg(i + 2);
    EXPECT_EQ(QFileInfo(aside.at(i).at(0).toString()), QFileInfo(capture + name + ".mov"));
    EXPECT_EQ(QFileInfo(aside.at(i).at(1).toString()), QFileInfo(capture + name + " incomplete.mov"));
  }
  EXPECT_EQ(dialog.model()->statusForRow(0), "Skipped: \"ev_1.mov\" is already there");
  EXPECT_EQ(dialog.model()->statusForRow(1).section("; ", 1),
            "the short movie that was there (10 of 30 frames) is kept as \"ev_2 incomplete.mov\"");
  EXPECT_EQ(dialog.model()->statusForRow(2).section("; ", 1),
            "the short movie that was there (29 of 30 frames) is kept as \"ev_3 incomplete.mov\"");
  EXPECT_EQ(bin.size(), 2) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(Md5(capture + "ev_1.mov"), whole);
  EXPECT_EQ(Md5(capture + "ev_2 incomplete.mov"), shortOne) << "set aside as it was";
  ExpectFrames(dialog, 1, "ev_2.mov", 30);
  ExpectFrames(dialog, 2, "ev_3.mov", 30);
  EXPECT_EQ(FfProbe(capture + "ev_3 incomplete.mov", "stream=nb_read_frames"), "29\n");
}

// A capture offset far past the events: the engine ends each row before
// its first frame is due, so nothing is written. Each row fails with that
// reason, leaves no file and gives the bin no clip.
TEST_F(BatchAgainstVtr, ARowThatGotNoFrameFailsAndLeavesNoFile) {
  lmrtest::Store(QStringLiteral("prefs/deck_capture_offset"), 250);  // 10 s at 25 frames a second
  const std::string list = WriteList("fast.edl",
                                     "001  TAPE1    V     C        00:02:00:00 00:02:00:10\n"
                                     "002  TAPE1    V     C        00:02:10:00 00:02:10:10\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  EXPECT_EQ(dialog.model()->statusForRow(0), "Error: no frame recorded");
  EXPECT_EQ(dialog.model()->statusForRow(1), "Error: no frame recorded");
  EXPECT_EQ(bin.size(), 0) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(QDir(capture).entryList(QDir::Files), QStringList());
}

// A deck faster than the card gives movies short of their events: the row
// says how many frames it got of how many, and its movie is the clip
// unless the preferences stop on a dropped frame, which fails the row and
// sets its movie aside as incomplete.
TEST_F(BatchAgainstVtr, AShortMovieSaysHowManyFramesItGot) {
  vtr.SetClock(std::make_shared<vyxvtr::SteadyClock>(1.5));
  const std::string list = WriteList("short.edl", "001  TAPE1    V     C        00:02:00:00 00:02:03:15\n"
                                                  "* FROM CLIP NAME: ev\n");
  const QRegularExpression dropped(QStringLiteral("^Dropped: ([0-9]+) of 90 frames written(.*)$"));
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop on a dropped frame" : "go on");
    // Read as the capture starts; the last read was a whole run ago.
    lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), stop ? 1 : 0);
    QDir(capture).removeRecursively();
    QDir().mkpath(capture);
    LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
    QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
    Run(dialog, dialog.captureTapeButton());
    const QRegularExpressionMatch m = dropped.match(dialog.model()->statusForRow(0));
    ASSERT_TRUE(m.hasMatch()) << dialog.model()->statusForRow(0).toStdString();
    const QString movie = stop ? capture + "ev incomplete.mov" : capture + "ev.mov";
    EXPECT_EQ(FfProbe(movie, "stream=nb_read_frames"), m.captured(1).toStdString() + "\n");
    if (stop) {
      EXPECT_EQ(m.captured(2), "; its partial movie is kept as \"ev incomplete.mov\"");
      EXPECT_FALSE(QFile::exists(capture + "ev.mov"));
      EXPECT_EQ(bin.size(), 0) << Paths(bin) << Statuses(dialog);
    } else {
      EXPECT_EQ(m.captured(2), "");
      EXPECT_EQ(bin.size(), 1) << Paths(bin) << Statuses(dialog);
    }
  }
}

// A list in drop-frame time code on a non-drop deck is taken in the
// deck's form, and the dialog says so when it opens.
TEST_F(BatchAgainstVtr, AListConvertedForTheDeckSaysSo) {
  const std::string list = WriteList("df.edl", "TITLE: DF\nFCM: DROP FRAME\n\n"
                                               "001  TAPE1    V     C        00:02:10;00 00:02:10;04\n"
                                               "* FROM CLIP NAME: df\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  EXPECT_EQ(dialog.statusLabel()->text(), "Times converted to the deck's non-drop-frame time code");
  QCoreApplication::processEvents();
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 1) << Paths(bin) << Statuses(dialog);
  ExpectFrames(dialog, 0, "df.mov", 4);
  EXPECT_EQ(FfProbe(capture + "df.mov", "stream_tags=timecode"), "00:02:10:00\n") << "the deck's own frame";
}

// A 29.97 drop-frame deck on an NTSC card, its time base taken from the deck.
class BatchAgainstDropFrameVtr : public BatchAgainstVtr {
protected:
  BatchAgainstDropFrameVtr() {
    cardFormat = ZKR4_FORMAT_525_5994;
    videoFormat = VyxVideoFormat(720, 486, 30000, 1001, true, false);
    tapeRate = vyxvtr::TcRate::Df30;
    deckTimebaseRow = 6;  // Match Deck
  }
};

// Each movie's time code is its event's in point in drop-frame form: the
// tmcd track counts drop-frame, so readers give the tape's own time.
TEST_F(BatchAgainstDropFrameVtr, EachMovieStartsAtItsEventsInPointInDropFrameTimeCode) {
  const std::string list = WriteList("df.edl",
                                     "TITLE: DF\nFCM: DROP FRAME\n\n"
                                     "001  TAPE1    V     C        00:59:58;00 00:59:59;00\n"
                                     "* FROM CLIP NAME: hour\n"
                                     "002  TAPE1    V     C        01:00:59;00 01:01:00;02\n"
                                     "* FROM CLIP NAME: minute\n"
                                     "003  TAPE1    V     C        01:09:59;00 01:09:59;20\n"
                                     "* FROM CLIP NAME: tenth\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  ASSERT_EQ(dialog.model()->rowCount(), 3);
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 3) << Paths(bin) << Statuses(dialog);
  const struct {
    const char* clip;
    int frames;
    const char* timecode;
  } clips[] = {{"hour.mov", 30, "00:59:58;00\n"}, {"minute.mov", 30, "01:00:59;00\n"}, {"tenth.mov", 20, "01:09:59;00\n"}};
  for (int row = 0; row < 3; ++row) {
    const auto& c = clips[row];
    SCOPED_TRACE(c.clip);
    EXPECT_EQ(FfProbe(capture + c.clip, "stream_tags=timecode"), c.timecode);
    ExpectFrames(dialog, row, c.clip, c.frames);
  }
}

// A 29.97 non-drop deck on an NTSC card.
class BatchAgainstNonDropVtr : public BatchAgainstVtr {
protected:
  BatchAgainstNonDropVtr() {
    cardFormat = ZKR4_FORMAT_525_5994;
    videoFormat = VyxVideoFormat(720, 486, 30000, 1001, true, false);
    tapeRate = vyxvtr::TcRate::Ndf30;
    deckTimebaseRow = 6;  // Match Deck
  }
};

// What the dialog says as it opens: a list of the other form of time code
// is converted, a time base forced in the preferences that is not the
// deck's own is named, and nothing of a run it has not made.
TEST_F(BatchAgainstNonDropVtr, TheDialogSaysAsItOpensHowTheDeckReadsTheList) {
  const std::string dropList = WriteList("df.edl", "TITLE: DF\nFCM: DROP FRAME\n\n"
                                                   "001  TAPE1    V     C        00:02:10;00 00:02:10;04\n"
                                                   "* FROM CLIP NAME: df\n");
  const std::string plainList = WriteList("ndf.edl", "TITLE: NDF\nFCM: NON-DROP FRAME\n\n"
                                                     "001  TAPE1    V     C        00:02:20:00 00:02:20:04\n"
                                                     "* FROM CLIP NAME: ndf\n");
  const struct {
    const char* name;
    const std::string& list;
    int timebaseRow;
    const char* note;
  } openings[] = {
      {"drop-frame list", dropList, 6, "Times converted to the deck's non-drop-frame time code"},
      {"forced time base", plainList, 2,
       "The preferences' deck time base, 25.00 NDF, is not the deck's own, 29.97 NDF: the list's times are read "
       "at 25.00 NDF"},
      {"forced drop frame", plainList, 4,
       "The preferences' deck time base, 29.97 DF, is not the deck's own, 29.97 NDF: the list's times are read "
       "at 29.97 DF; Times converted to the deck's drop-frame time code"},
      {"the deck's own", plainList, 3, ""},
  };
  // A run first, as the deck is used: the next dialogs open on a deck the
  // engine has set up.
  {
    LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(plainList));
    Run(dialog, dialog.captureTapeButton());
    ExpectFrames(dialog, 0, "ndf.mov", 4);
    // A dialog opened while the last one is still there (as another list
    // replaces it): the engine's last word is not the new dialog's.
    LmrBatchCapture fresh(nullptr, state.get(), QString::fromStdString(plainList));
    ASSERT_TRUE(QMetaObject::invokeMethod(&fresh, "updateTimer"));  // a tick of its timer
    EXPECT_EQ(fresh.statusLabel()->text().toStdString(), "");
  }
  for (const auto& o : openings) {
    SCOPED_TRACE(o.name);
    lmrtest::Store(QStringLiteral("prefs/deck_timebase"), o.timebaseRow);
    LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(o.list));
    EXPECT_EQ(dialog.statusLabel()->text().toStdString(), o.note);
  }
}

// A card at 50 or 59.94 pictures a second and a deck that counts 25 or 30
// frames: two pictures a tape frame.
struct HighRate {
  const char* name;
  ZKR4VideoFormat card;
  int rate, scale;
  vyxvtr::TcRate tape;
  int timebaseRow;  // the deck's time base in the preferences
  const char* list;
  int frames;            // two pictures for each tape frame of the event
  const char* timecode;  // the tape's time code at the in point, counted in pictures
};

// A 720p card of the case's rate on a deck of its tape and time base.
template <class Case>
class CardOnDeck : public BatchAgainstVtr, public ::testing::WithParamInterface<Case> {
protected:
  CardOnDeck() {
    const Case& c = this->GetParam();
    cardFormat = c.card;
    videoFormat = VyxVideoFormat(1280, 720, c.rate, c.scale, false, false);
    tapeRate = c.tape;
    deckTimebaseRow = c.timebaseRow;
  }
};

class BatchAtHighRate : public CardOnDeck<HighRate> {};

void PrintTo(const HighRate& rate, std::ostream* out) { *out << rate.name; }

// Each movie holds every picture of its event, its row says "Finished", and
// its time-code track names the tape's time code at the in point.
TEST_P(BatchAtHighRate, EachMovieHoldsItsEventWithTheTapesTimeCode) {
  const std::string list = WriteList("high.edl", GetParam().list);
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  ASSERT_EQ(dialog.model()->rowCount(), 1);
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  ASSERT_EQ(bin.size(), 1) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(FfProbe(capture + "ev.mov", "stream_tags=timecode"), GetParam().timecode);
  ExpectFrames(dialog, 0, "ev.mov", GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Decks, BatchAtHighRate,
    ::testing::Values(
        HighRate{"p5994_on_30", ZKR4_FORMAT_720p_5994, 60000, 1001, vyxvtr::TcRate::Ndf30, 3,  // Base 29.97 NDF
                 "TITLE: P60\nFCM: NON-DROP FRAME\n\n"
                 "001  TAPE1    V     C        01:00:10:00 01:00:11:00\n* FROM CLIP NAME: ev\n",
                 60, "01:00:10:00\n"},
        HighRate{"p5994_on_30_drop_frame", ZKR4_FORMAT_720p_5994, 60000, 1001, vyxvtr::TcRate::Df30, 6,  // Match Deck
                 "TITLE: P60DF\nFCM: DROP FRAME\n\n"
                 "001  TAPE1    V     C        00:59:59;00 01:00:01;00\n* FROM CLIP NAME: ev\n",
                 120, "00:59:59;00\n"},
        HighRate{"p50_on_25", ZKR4_FORMAT_720p_5000, 50, 1, vyxvtr::TcRate::Pal25, 2,  // Base 25
                 "TITLE: P50\nFCM: NON-DROP FRAME\n\n"
                 "001  TAPE1    V     C        01:00:10:00 01:00:12:00\n* FROM CLIP NAME: ev\n",
                 100, "01:00:10:00\n"},
        // An odd tape frame: the movie's time code counts its pictures, 60 or
        // 50 a second, and names the same instant (tape frame 27 is picture 54).
        HighRate{"p5994_on_30_odd_in", ZKR4_FORMAT_720p_5994, 60000, 1001, vyxvtr::TcRate::Ndf30, 3,
                 "TITLE: P60ODD\nFCM: NON-DROP FRAME\n\n"
                 "001  TAPE1    V     C        01:00:59:27 01:01:00:03\n* FROM CLIP NAME: ev\n",
                 12, "01:00:59:54\n"},
        HighRate{"p50_on_25_odd_in", ZKR4_FORMAT_720p_5000, 50, 1, vyxvtr::TcRate::Pal25, 2,
                 "TITLE: P50ODD\nFCM: NON-DROP FRAME\n\n"
                 "001  TAPE1    V     C        01:00:10:13 01:00:10:19\n* FROM CLIP NAME: ev\n",
                 12, "01:00:10:26\n"}),
    [](const ::testing::TestParamInfo<HighRate>& info) { return std::string(info.param.name); });


// A deck of each form, its time base taken from the deck (Match Deck).
struct DeckForm {
  const char* name;
  ZKR4VideoFormat card;
  int width, height, rate, scale;
  vyxvtr::TcRate tape;
  const char* oddFrame;  // the status of an event in at frame 27
};

class BatchOnADeckOfItsForm : public BatchAgainstVtr, public ::testing::WithParamInterface<DeckForm> {
protected:
  BatchOnADeckOfItsForm() {
    cardFormat = GetParam().card;
    videoFormat = VyxVideoFormat(GetParam().width, GetParam().height, GetParam().rate, GetParam().scale, true, false);
    tapeRate = GetParam().tape;
    deckTimebaseRow = 6;  // Match Deck
    if (GetParam().tape == vyxvtr::TcRate::Pal25) vtr.SetDeviceType(0x2025 | 0x0100);  // a PAL deck says so
  }
};

void PrintTo(const DeckForm& form, std::ostream* out) { *out << form.name; }

// Whole minutes are frames of a non-drop count: once the deck answers, a
// list of them opens with its rows ready and no word of a conversion, and a
// 25-frame deck has no frame 27.
TEST_P(BatchOnADeckOfItsForm, AListOpensInTheDecksOwnForm) {
  ASSERT_TRUE(DeckAnswers());
  const std::string list = WriteList("minutes.edl", "TITLE: MIN\nFCM: NON-DROP FRAME\n\n"
                                                    "001  TAPE1    V     C        01:00:59:00 01:01:00:00\n"
                                                    "002  TAPE1    V     C        01:02:00:00 01:02:01:00\n"
                                                    "003  TAPE1    V     C        01:03:00:27 01:03:01:00\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  ASSERT_EQ(dialog.model()->rowCount(), 3);
  EXPECT_EQ(dialog.model()->statusForRow(0).toStdString(), "Ready");
  EXPECT_EQ(dialog.model()->statusForRow(1).toStdString(), "Ready");
  EXPECT_EQ(dialog.model()->statusForRow(2).toStdString(), GetParam().oddFrame);
  EXPECT_EQ(dialog.statusLabel()->text().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Decks, BatchOnADeckOfItsForm,
    ::testing::Values(DeckForm{"ntsc_non_drop", ZKR4_FORMAT_525_5994, 720, 486, 30000, 1001, vyxvtr::TcRate::Ndf30,
                               "Ready"},
                      DeckForm{"pal", ZKR4_FORMAT_625_5000, 720, 576, 25, 1, vyxvtr::TcRate::Pal25,
                               "Error: in 01:03:00:27, frames past 24"}),
    [](const ::testing::TestParamInfo<DeckForm>& info) { return std::string(info.param.name); });

// A card whose pictures are not one or two a frame of the deck's: the list
// says so as it opens, and a capture makes no movie and marks its rows.
struct OtherFamily {
  const char* name;
  ZKR4VideoFormat card;
  int rate, scale;
  vyxvtr::TcRate tape;
  int timebaseRow;
  const char* note;
};

class BatchOnADeckOfAnotherRate : public CardOnDeck<OtherFamily> {};

void PrintTo(const OtherFamily& family, std::ostream* out) { *out << family.name; }

TEST_P(BatchOnADeckOfAnotherRate, TheListSaysSoAndNoMovieIsMade) {
  ASSERT_TRUE(DeckAnswers());
  const std::string list = WriteList("other.edl", "TITLE: OTHER\nFCM: NON-DROP FRAME\n\n"
                                                  "001  TAPE1    V     C        00:59:59:13 01:00:00:13\n"
                                                  "* FROM CLIP NAME: ev\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(list));
  EXPECT_EQ(dialog.statusLabel()->text().toStdString(), GetParam().note);
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  EXPECT_EQ(dialog.model()->statusForRow(0).toStdString(), std::string("Not captured: ") + GetParam().note);
  EXPECT_EQ(bin.size(), 0) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(QDir(capture).entryList(QDir::Files), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Decks, BatchOnADeckOfAnotherRate,
    ::testing::Values(OtherFamily{"p5994_on_25", ZKR4_FORMAT_720p_5994, 60000, 1001, vyxvtr::TcRate::Pal25, 2,
                                  "The card's 59.94 frames a second are not of the deck's rate, 25.00 NDF: no event "
                                  "can be captured"},
                      OtherFamily{"p50_on_30", ZKR4_FORMAT_720p_5000, 50, 1, vyxvtr::TcRate::Ndf30, 3,
                                  "The card's 50.00 frames a second are not of the deck's rate, 29.97 NDF: no event "
                                  "can be captured"}),
    [](const ::testing::TestParamInfo<OtherFamily>& info) { return std::string(info.param.name); });

// A second list captured into the folder of a first, its rows named by
// their numbers as the first's: a movie of another event is kept and its
// row refused, a short movie of the row's own event (pictures or, for an
// AA event, sound) is set aside and its event captured whole, a file that
// is no movie is kept and its row refused.
TEST_F(BatchAgainstVtr, ASecondListCapturesOnlyItsOwnEvents) {
  const std::string first = WriteList("first.edl", "TITLE: FIRST\nFCM: NON-DROP FRAME\n\n"
                                                   "001  TAPE1    V     C        00:02:00:00 00:02:00:10\n"
                                                   "002  TAPE1    V     C        00:02:03:00 00:02:03:10\n"
                                                   "003  TAPE1    AA    C        00:02:06:00 00:02:06:10\n");
  {
    LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(first));
    Run(dialog, dialog.captureTapeButton());
    ASSERT_EQ(QDir(capture).entryList(QDir::Files), (QStringList{"001.mov", "002.mov", "003.mov"})) << Statuses(dialog);
  }
  {
    std::ofstream((capture + "004.mov").toStdString()) << "the user's notes";
  }
  const std::string other = Md5(capture + "001.mov"), notes = Md5(capture + "004.mov");
  const std::string shortPictures = Md5(capture + "002.mov"), shortSound = Md5(capture + "003.mov");
  // What the first list's short movies hold (a busy machine's card may have
  // lost some of their ten frames), as the rows of the second are to say.
  const std::string shortFrames = FrameCount(capture + "002.mov");
  const double rate = FirstAudio(capture + "003.mov", "sample_rate");
  ASSERT_GT(rate, 0);
  const QString shortSeconds = QString::number(FirstAudio(capture + "003.mov", "duration_ts") / rate, 'f', 1);
  const std::string second = WriteList("second.edl", "TITLE: SECOND\nFCM: NON-DROP FRAME\n\n"
                                                     "001  TAPE1    V     C        00:02:10:00 00:02:10:10\n"
                                                     "002  TAPE1    V     C        00:02:03:00 00:02:03:20\n"
                                                     "003  TAPE1    AA    C        00:02:06:00 00:02:06:20\n"
                                                     "004  TAPE1    V     C        00:02:13:00 00:02:13:10\n");
  LmrBatchCapture dialog(nullptr, state.get(), QString::fromStdString(second));
  QSignalSpy bin(&dialog, &LmrBatchCapture::addItemToBin);
  Run(dialog, dialog.captureTapeButton());
  EXPECT_EQ(dialog.model()->statusForRow(0), "Not captured: \"001.mov\" holds another event (TAPE1 00:02:00:00)");
  const QString pictures = dialog.model()->statusForRow(1);
  EXPECT_EQ(pictures.section(QStringLiteral("; "), 1).toStdString(),
            "the short movie that was there (" + shortFrames + " of 20 frames) is kept as \"002 incomplete.mov\"");
  ExpectFrames(pictures, capture + "002.mov", 20);
  const QString sound = dialog.model()->statusForRow(2);
  EXPECT_TRUE(sound.startsWith("Finished; the short movie that was there (" + shortSeconds +
                               " of 0.8 seconds) is kept as \"003 incomplete.mov\""))
      << sound.toStdString();
  EXPECT_EQ(dialog.model()->statusForRow(3), "Not captured: \"004.mov\" is there and is no movie");
  EXPECT_EQ(bin.size(), 2) << Paths(bin) << Statuses(dialog);
  EXPECT_EQ(Md5(capture + "001.mov"), other) << "another event's movie, never touched";
  EXPECT_EQ(Md5(capture + "004.mov"), notes);
  EXPECT_EQ(Md5(capture + "002 incomplete.mov"), shortPictures);
  EXPECT_EQ(Md5(capture + "003 incomplete.mov"), shortSound);
  const double seconds = FirstAudio(capture + "003.mov", "duration");
  EXPECT_NEAR(seconds, 0.8, 0.04) << "the AA event's whole sound";
}

}  // namespace
