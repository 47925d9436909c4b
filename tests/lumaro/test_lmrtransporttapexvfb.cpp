// Capture from tape from the viewer as a user does it, on a virtual X server:
// the simulated VTR on the card's RS-422 port, VTR IN and VTR OUT typed into
// the dashboard and the tape-record button clicked. The deck is unplugged
// part way: the user is told the last frame captured, VTR OUT stays as
// typed, and the short movie is kept under a name that says it is
// incomplete, not given to the bin as a whole clip.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "lmrdashboard.h"
#include "lmrscriptingserver.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrtimecodeedit.h"
#include "lmrtransport.h"
#include "lmrviewer.h"
#include "lmrviewerstate.h"
#include "lmrxvfbsupport.h"
#include "simuart.h"
#include "vyxvtrsim.h"

namespace {

using namespace lmrxvfb;

constexpr uint32_t kHour = 108000;  // 01:00:00:00 at 30 frames a second

// HH:MM:SS:FF of a frame count at 30 frames a second, non-drop.
std::string Ndf30(long long frame) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", frame / 108000, frame / 1800 % 60, frame / 30 % 60,
                frame % 30);
  return text;
}

long long Ndf30Frame(const std::string& text) {
  int h = 0, m = 0, s = 0, f = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d:%d", &h, &m, &s, &f) != 4) return -1;
  return ((h * 60LL + m) * 60 + s) * 30 + f;
}

class TapeCaptureOnDisplay : public ViewerOnDisplayTest {
protected:
  void SetUp() override {
    ViewerOnDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    lmrtest::Store(QStringLiteral("prefs/deck_preroll_sec"), 1);
    lmrtest::Store(QStringLiteral("prefs/load_clip_into_bin_after_capture"), 2);  // checked
    vtr.SetClock(std::make_shared<vyxvtr::SteadyClock>());
    vtr.SetTcRate(vyxvtr::TcRate::Ndf30);
    vtr.SetCueRate(0);
    vtr.SetPosition(kHour);
    ASSERT_TRUE(vtr.Start());
    serial = vyxsim::InstalledDevices(true).at(size_t(IndexOf(DEVICE_ID_TULQ4K))).serial;
    ASSERT_TRUE(vyxsim::SetUartTerminal(serial, 0, vtr.DevicePath()));
  }
  void TearDown() override {
    viewer.reset();
    if (!serial.empty()) vyxsim::SetUartTerminal(serial, 0, "");
    vyxsim::CloseUartLinks();
    vtr.Stop();
    ViewerOnDisplayTest::TearDown();
  }
  // Types text into field and ends with Return; with checkShown the field
  // must then show it as typed.
  void Type(LmrTimeCodeEdit* field, const QString& text, bool checkShown = true) {
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
    field->setFocus();
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }, 2000));
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    if (checkShown) {
      ASSERT_EQ(field->text(), text);
    }
  }

  vyxvtr::VtrSimulator vtr;
  std::string serial;

  // Waits until the dashboard has shown the deck under remote control, VTR
  // IN editable, for some ticks in a row.
  void WaitForTheDeck() {
    LmrDashboard* board = viewer->dashboard();
    int steady = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          steady = board->remoteLabel()->text() == "REMOTE" && !board->inField()->isReadOnly() ? steady + 1 : 0;
          return steady >= 40;
        },
        20000))
        << board->remoteLabel()->text().toStdString();
  }
  // Answers every box with its default button and keeps its text in told.
  void AnswerBoxes(QTimer& boxes, QString& told) {
    QObject::connect(&boxes, &QTimer::timeout, [&told] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        told += box->text() + QLatin1Char('\n');
        box->defaultButton() ? box->defaultButton()->click() : box->reject();
      }
    });
    boxes.start(50);
  }
  // Clicks the tape-record button once it can be clicked.
  void ClickTapeRecord() {
    auto* record = viewer->transport()->findChild<QAbstractButton*>(QStringLiteral("tapeRecordButton"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(WaitFor([&] { return record->isEnabled(); }, 5000));
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(LmrDataSingleton::capturing());
  }

  // Names the next clip as the user does, in the capture panel's file name
  // (no take number): stored before the viewer is shown, for the panel to
  // load. The clip name itself is the panel's, made again from its fields
  // every two seconds: one stored there is soon written over.
  static void NameTheClip(const QString& name) {
    lmrtest::Store(QStringLiteral("capture/file_name"), name);
    lmrtest::Store(QStringLiteral("capture/use_file_name"), 2);
    lmrtest::Store(QStringLiteral("capture/use_reel_in_clip_name"), 0);
    lmrtest::Store(QStringLiteral("capture/use_scene_in_clip_name"), 0);
    lmrtest::Store(QStringLiteral("capture/use_take_in_clip_name"), 0);
  }

  // Captures VTR IN 01:00:02:00 to VTR OUT 01:00:11:29 into "cut.mov" and
  // cuts the deck off with loseDeck once a second of it is in the movie.
  void CaptureCutShort(const std::function<void()>& loseDeck);
};

void TapeCaptureOnDisplay::CaptureCutShort(const std::function<void()>& loseDeck) {
  int clips = 0;
  NameTheClip(QStringLiteral("cut"));
  ASSERT_FALSE(Show(LMR::ViewerModeCapture, "Viewer tape cut", nullptr).empty());
  QObject::connect(viewer.get(), &LmrViewer::newLoggedClip, [&](const QVariantMap&) { ++clips; });
  LmrDashboard* board = viewer->dashboard();
  ASSERT_NO_FATAL_FAILURE(WaitForTheDeck());
  const QString in = QStringLiteral("01:00:02:00"), out = QStringLiteral("01:00:11:29");  // 300 frames
  ASSERT_NO_FATAL_FAILURE(Type(board->inField(), in));
  ASSERT_NO_FATAL_FAILURE(Type(board->outField(), out));
  ASSERT_EQ(std::string(viewer->viewerState()->markOutText), out.toStdString());

  QString told;
  QTimer boxes;
  AnswerBoxes(boxes, told);
  ASSERT_NO_FATAL_FAILURE(ClickTapeRecord());
  // Unplugged once a second of the range is in the movie.
  ASSERT_TRUE(WaitFor([&] { return Status(8) >= 30 || !LmrDataSingleton::capturing(); }, 60000));
  ASSERT_TRUE(LmrDataSingleton::capturing()) << "the capture ended before the deck was lost";
  loseDeck();
  ASSERT_TRUE(WaitFor([] { return !LmrDataSingleton::capturing(); }, 120000));
  WaitFor([&] { return !told.isEmpty(); }, 10000);

  const std::string whole = folder + "/cut.mov", kept = folder + "/cut incomplete.mov";
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(whole))) << "the short movie keeps the clip's name";
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(kept))) << "its frames are kept under a name that says so";
  const std::string movie = QFileInfo::exists(QString::fromStdString(kept)) ? kept : whole;
  const long long frames =
      std::atoll(lmrtest::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=nb_read_frames -of default=nw=1:nk=1 " + Quote(movie)).c_str());
  const std::string start = lmrtest::Run("ffprobe -v error -show_entries stream_tags=timecode -of "
                                         "default=nw=1:nk=1 " + Quote(movie) + " | head -1");
  EXPECT_GE(frames, 30);
  EXPECT_LT(frames, 300) << "the capture was cut short";
  const long long first = Ndf30Frame(start.substr(0, start.find('\n')));
  ASSERT_GE(first, 0) << start;
  const std::string last = Ndf30(first + frames - 1);
  EXPECT_NE(told.indexOf(QStringLiteral("offline")), -1) << told.toStdString();
  EXPECT_NE(told.indexOf(QString::fromStdString(last)), -1) << "the last frame in the movie, " << last << ": "
                                                            << told.toStdString();
  EXPECT_NE(told.indexOf(QStringLiteral("%1 of 300 frames").arg(frames)), -1) << told.toStdString();
  EXPECT_NE(told.indexOf(QStringLiteral("cut incomplete.mov")), -1) << told.toStdString();
  EXPECT_EQ(board->outField()->text().toStdString(), out.toStdString()) << "VTR OUT stays as typed";
  EXPECT_EQ(std::string(viewer->viewerState()->markOutText), out.toStdString());
  EXPECT_EQ(board->inField()->text().toStdString(), in.toStdString());
  EXPECT_EQ(clips, 0) << "a capture cut short is no whole clip for the bin";
}

TEST_F(TapeCaptureOnDisplay, ADeckUnpluggedPartWayIsToldWithTheLastFrameAndKeepsVtrOut) {
  CaptureCutShort([this] { vtr.Stop(); });
}

TEST_F(TapeCaptureOnDisplay, ADeckFallenSilentPartWayIsToldTheSameWay) {
  CaptureCutShort([this] { vtr.SetFault(vyxvtr::Fault::Silence); });
}

// Captures VTR IN to VTR OUT into "take.mov" with "Stop Capture on dropped
// frame" off; what the boxes said, and the movie's frames and first time
// code as ffprobe reads them.
struct TapeTake {
  QString told;
  long long frames = -1;
  std::string timecode;
  int clips = 0;
};

class TapeTakeOnDisplay : public TapeCaptureOnDisplay {
protected:
  void Take(const QString& in, const QString& out, TapeTake& take) {
    lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 0);
    NameTheClip(QStringLiteral("take"));
    ASSERT_FALSE(Show(LMR::ViewerModeCapture, "Viewer tape take", nullptr).empty());
    QObject::connect(viewer.get(), &LmrViewer::newLoggedClip, [&](const QVariantMap&) { ++take.clips; });
    LmrDashboard* board = viewer->dashboard();
    ASSERT_NO_FATAL_FAILURE(WaitForTheDeck());
    ASSERT_NO_FATAL_FAILURE(Type(board->inField(), in));
    ASSERT_NO_FATAL_FAILURE(Type(board->outField(), out));
    QTimer boxes;
    AnswerBoxes(boxes, take.told);
    ASSERT_NO_FATAL_FAILURE(ClickTapeRecord());
    ASSERT_TRUE(WaitFor([] { return !LmrDataSingleton::capturing(); }, 120000));
    // The take ends in the bin or in a box (answered within its round of the
    // timer), which a busy machine may bring a while after the stop.
    EXPECT_TRUE(WaitFor([&] { return take.clips > 0 || !take.told.isEmpty(); }, 60000))
        << "the take reached neither the bin nor a box";
    // A box that follows the clip into the bin comes within the next turns.
    WaitFor([&] { return !take.told.isEmpty(); }, 2000);
    const std::string movie = Quote(folder + "/take.mov");
    take.frames = std::atoll(lmrtest::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                          "stream=nb_read_frames -of default=nw=1:nk=1 " + movie).c_str());
    take.timecode = lmrtest::Run("ffprobe -v error -select_streams d:0 -show_entries stream_tags=timecode -of "
                                 "default=nw=1:nk=1 " + movie);
  }
};

// A deck that runs faster than the card gives fewer frames than the range:
// the user is told how many of how many, as ffprobe counts them.
TEST_F(TapeTakeOnDisplay, AShortCaptureSaysHowManyFramesItGot) {
  vtr.SetClock(std::make_shared<vyxvtr::SteadyClock>(1.5));
  TapeTake take;
  ASSERT_NO_FATAL_FAILURE(Take(QStringLiteral("01:00:02:00"), QStringLiteral("01:00:03:29"), take));  // 60 frames
  ASSERT_GT(take.frames, 0);
  ASSERT_LT(take.frames, 60) << "the deck ran ahead of the card";
  EXPECT_NE(take.told.indexOf(QStringLiteral("Dropped: %1 of 60 frames written").arg(take.frames)), -1)
      << take.told.toStdString();
}

// A card at 720p59.94 and a deck that counts 30 frames: two pictures a tape
// frame, and the movie's time code is the tape's at VTR IN.
class HighRateTapeTake : public TapeTakeOnDisplay {
protected:
  void SetUp() override {
    TapeTakeOnDisplay::SetUp();
    if (HasFatalFailure()) return;
    Feed(DEVICE_ID_TULQ4K, ZKR4_FORMAT_720p_5994);
    Probe(DEVICE_ID_TULQ4K);
    ASSERT_TRUE(probe.WriteRegister(10273, ZKR4_FORMAT_720p_5994));  // the card's default format
  }
};

TEST_F(HighRateTapeTake, TheMovieHoldsTheRangeWithTheTapesTimeCode) {
  TapeTake take;
  ASSERT_NO_FATAL_FAILURE(Take(QStringLiteral("01:00:20:00"), QStringLiteral("01:00:20:29"), take));
  EXPECT_EQ(take.timecode, "01:00:20:00\n");
  // Every picture, or (a card that lost some on a busy machine) told so of 60.
  if (take.told.isEmpty())
    EXPECT_EQ(take.frames, 60);
  else
    EXPECT_NE(take.told.indexOf(QStringLiteral("Dropped: %1 of 60 frames written").arg(take.frames)), -1)
        << take.told.toStdString();
}

// The scripting server's viewer commands reach the viewer as the main
// window passes them on; nothing else is asked of it here.
class ViewerScriptTarget : public LmrScriptTarget {
public:
  explicit ViewerScriptTarget(LmrViewer* viewer) : viewer_(viewer) {}
  QWidget* mainWindowWidget() override { return viewer_; }
  int deviceIndex() const override { return 0; }
  int deviceCount() const override { return 1; }
  QString deviceNameForIndex(int) const override { return QString(); }
  void deviceMenuChanged(QAction*) override {}
  void setBinVisible(bool) override {}
  bool binVisible() const override { return false; }
  void viewerModeSegmentChanged(int mode) override {
    if (mode != viewerMode()) viewer_->setViewerMode(LMR::ViewerMode(mode));
  }
  void setModeSegment(int) override {}
  void setViewerSettingsVisible(bool) override {}
  void closeMainWindow() override {}
  bool hasBrowser() const override { return false; }
  void addItemsWithPaths(const QStringList&) override {}
  QStringList listOfItemPaths() const override { return {}; }
  QWidget* preferencesWindow() override { return nullptr; }
  bool hasViewer() const override { return true; }
  QString setViewerToPlaybackAndLoadClip(const QString&) override { return QStringLiteral("no clips here"); }
  void play() override {}
  void stop(const QString&) override {}
  void pause() override {}
  void gotoInPoint() override {}
  void gotoOutPoint() override {}
  void gotoFrame(int) override {}
  QString gotoFrameRefusal(qint64) const override { return QStringLiteral("no clip here"); }
  QString loadedFilePath() const override { return QString(); }
  int frames() const override { return 0; }
  int viewerMode() const override { return viewer_->viewerMode(); }
  bool viewerSettingsVisible() const override { return false; }
  QString scriptStartRecord() override { return QStringLiteral("no recording here"); }
  QString scriptStopRecord() override { return QString(); }
  QString scriptSetUserParam(const QString&, const QVariant&) override { return QString(); }

private:
  LmrViewer* viewer_;
};

// A viewer started in PLAYBACK and switched to CAPTURE over the scripting
// server, on a non-drop deck: VTR IN and VTR OUT keep the deck's form
// whatever redraws them and whenever the deck control learns it, so the
// typed time is the tape's frame. Each round is a start of its own.
TEST_F(TapeCaptureOnDisplay, AScriptedSwitchToCaptureReadsVtrInInTheDecksForm) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ASSERT_FALSE(Show(LMR::ViewerModePlayback, "Viewer scripted capture " + std::to_string(round), nullptr).empty());
    ViewerScriptTarget target(viewer.get());
    LmrScriptingServer server(&target);
    int port = 0;
    for (int attempt = 0; attempt < 5 && !server.running(); ++attempt) {
      port = lmrtest::LoopbackPort();
      server.scriptingServerStart(port);
    }
    ASSERT_TRUE(server.running());
    auto reply = std::async(std::launch::async, [port] {
      return lmrtest::Run("curl -s -m 60 http://127.0.0.1:" + std::to_string(port) + "/viewer/set_mode/capture");
    });
    ASSERT_TRUE(WaitFor([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    reply.get();
    ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModeCapture);
    LmrDashboard* board = viewer->dashboard();
    ASSERT_TRUE(WaitFor([&] { return board->remoteLabel()->text() == "REMOTE" && !board->inField()->isReadOnly(); },
                        20000))
        << board->remoteLabel()->text().toStdString();
    // Typed at once, before the deck control may have read the deck's form:
    // the typed time stays what VTR IN shows once the marks take the form the
    // deck counts in, and the viewer's mark is that tape frame. Read as
    // drop-frame for now, the field may show it with a semicolon.
    ASSERT_NO_FATAL_FAILURE(Type(board->inField(), QStringLiteral("01:00:30:00"), false));
    ASSERT_TRUE(WaitFor(
        [&] {
          VyxTimeBase base;
          bool drop = true, automatic = false;
          LmrDashboard::actualDeckValues(viewer->viewerState(), base, drop, automatic);
          return !drop;
        },
        20000));
    ASSERT_TRUE(WaitFor([&] { return !board->inField()->dropFrame() && !board->outField()->dropFrame(); }, 20000))
        << "VTR IN stays " << board->inField()->text().toStdString();
    // A few ticks more, so that a record redrawing the marks late is seen.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    ASSERT_TRUE(WaitFor([&] { return ticks >= 10; }, 20000));
    EXPECT_EQ(board->inField()->text().toStdString(), "01:00:30:00");
    EXPECT_EQ(std::string(viewer->viewerState()->markInText), "01:00:30:00");
    EXPECT_EQ(board->inField()->frame(), Ndf30Frame("01:00:30:00")) << "read as the non-drop deck counts";
    EXPECT_EQ(viewer->viewerState()->guiStates[LMR::ViewerModeCapture].markIn, Ndf30Frame("01:00:30:00"));
    server.scriptingServerStop();
    viewer.reset();
  }
}

}  // namespace
