// The viewer window on a viewer state that keeps what it is sent: mode
// changes and resumed positions, stopping and tidying up after a capture,
// the tick's three failure boxes, the keyboard commands, the routing of
// edit information, and a stand-in bin.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <mutex>

#include "lmrcapturesetup.h"
#include "lmrdashboard.h"
#include "lmrdatasingleton.h"
#include "lmrframeslider.h"
#include "lmrmodesettings.h"
#include "lmrpreferences.h"
#include "lmrtestenv.h"
#include "lmrtimecodeedit.h"
#include "lmrtransport.h"
#include "lmrvideoscreen.h"
#include "lmrviewer.h"
#include "playbackstandins.h"
#include "transportstandin.h"
#include "vyxcontrols.h"
#include "vyxtestenv.h"

using lmrtest::RecordingState;
using Sent = std::vector<std::vector<long long>>;

// The bin's side of the viewer: edit information asked for and received.
class StandInBin : public QObject {
  Q_OBJECT
public:
  int asked = 0;
  std::vector<LmrEditInfo> received;
public slots:
  void loadEditInfo(LmrEditInfo& info) {
    ++asked;
    info.setMarkIn(40);
    info.setMarkOut(89);
  }
  void updateEditInfo(LmrEditInfo info) { received.push_back(info); }
signals:
  void setEditInfo(LmrEditInfo info);
};

namespace {

RecordingState* gState = nullptr;
LmrViewerState* MakeState(StreamsIo* screen) {
  gState = new RecordingState(screen);
  return gState;
}

struct BoxSeen {
  QStringList titles, texts;
};
std::unique_ptr<QTimer> CloseBoxes(BoxSeen& seen) {
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.titles << box->windowTitle();
    seen.texts << box->text();
    box->button(QMessageBox::Ok)->click();
  });
  timer->start(5);
  return timer;
}

class Viewer : public ::testing::Test {
protected:
  void SetUp() override {
    lmrtest::ClearSettings();
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
    LmrViewer::setViewerStateMaker(&MakeState);
    modes = std::make_unique<VyxSegmentControl>(nullptr, 60);
    for (const char* name : {"Capture", "Playback", "Edit to Tape"}) modes->appendSegment(QString::fromLatin1(name));
    viewer = new LmrViewer(&bin, modes.get(), nullptr, Qt::WindowFlags(), -1, LMR::ViewerModePlayback);
    state = gState;
    // The tests tick the viewer themselves: its own timer would tick it as
    // well whenever a box runs the event loop.
    for (QTimer* timer : viewer->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) timer->stop();
  }
  void TearDown() override {
    delete viewer;
    LmrViewer::setViewerStateMaker(nullptr);
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(viewer, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(viewer, &release);
  }
  void Press(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(viewer, &press);
  }
  void Release(int key) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(viewer, &release);
  }
  void Capture() {
    state->canCapture = true;
    viewer->setViewerMode(LMR::ViewerModeCapture);
    ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModeCapture);
  }

  StandInBin bin;
  std::unique_ptr<VyxSegmentControl> modes;
  LmrViewer* viewer = nullptr;
  RecordingState* state = nullptr;
};

TEST_F(Viewer, WindowAndStartMode) {
  EXPECT_EQ(viewer->QWidget::objectName(), "viewer");
  EXPECT_EQ(viewer->windowTitle(), "Viewer");
  EXPECT_EQ(viewer->size(), QSize(720, 832));
  EXPECT_EQ(viewer->minimumSize(), QSize(600, 600));
  EXPECT_EQ(viewer->focusPolicy(), Qt::StrongFocus);
  EXPECT_TRUE(viewer->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
  // Without a device only playback can be chosen.
  EXPECT_FALSE(modes->isEnabled(0));
  EXPECT_TRUE(modes->isEnabled(1));
  EXPECT_FALSE(modes->isEnabled(2));
  EXPECT_EQ(modes->currentSegment(), 1);
  viewer->setViewerMode(LMR::ViewerModeCapture);
  EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
}

TEST_F(Viewer, ACaptureStartWithoutCaptureBecomesPlayback) {
  LmrViewer other(nullptr, nullptr, nullptr, Qt::WindowFlags(), -1, LMR::ViewerModeCapture);
  EXPECT_EQ(other.viewerMode(), LMR::ViewerModePlayback);
  LmrViewer ett(nullptr, nullptr, nullptr, Qt::WindowFlags(), -1, LMR::ViewerModeEditToTape);
  EXPECT_EQ(ett.viewerMode(), LMR::ViewerModePlayback);
}

TEST_F(Viewer, LeavingPlaybackKeepsTheClipsPosition) {
  state->guiStates[1].clipPath = QStringLiteral("/clips/a.mov");
  state->guiStates[1].guiFlags[23] = true;
  viewer->setFileToPlay(QStringLiteral("/clips/a.mov"));
  viewer->transport()->frameSlider()->setRange(0, 500);
  viewer->transport()->setShuttleFrame(123, true);
  Capture();
  EXPECT_EQ(viewer->getOffsetForPath(QStringLiteral("/clips/a.mov"), LMR::ViewerModePlayback, -5), 123);
  EXPECT_EQ(state->clipPath(), QString());  // capture keeps no clip
  state->Clear();
  QSignalSpy target(viewer, &LmrViewer::changedModeTargetClip);
  viewer->setViewerMode(LMR::ViewerModePlayback);
  ASSERT_EQ(target.count(), 1);
  EXPECT_EQ(target.at(0).at(0).toString(), "/clips/a.mov");
  // The clip resumes at the kept frame: stop, then a cue to 123.
  Sent sent = state->Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), (std::vector<long long>{1, 123, 0, 100}));
  // Leaving capture stores nothing.
  EXPECT_EQ(viewer->getOffsetForPath(QString(), LMR::ViewerModeCapture, -5), -5);
}

TEST_F(Viewer, OffsetsPerPath) {
  viewer->setOffsetForPath(QString(), LMR::ViewerModePlayback, 9);
  EXPECT_TRUE(state->guiStates[1].pathValues.isEmpty());
  EXPECT_EQ(viewer->getOffsetForPath(QStringLiteral("/x.mov"), LMR::ViewerModePlayback, 77), 77);
  viewer->setOffsetForPath(QStringLiteral("/x.mov"), LMR::ViewerModePlayback, 9);
  viewer->setOffsetForPath(QStringLiteral("/x.mov"), LMR::ViewerModePlayback, 11);
  EXPECT_EQ(viewer->getOffsetForPath(QStringLiteral("/x.mov"), LMR::ViewerModePlayback, 77), 11);
  EXPECT_EQ(viewer->getOffsetForPath(QStringLiteral("/x.mov"), LMR::ViewerModeEditToTape, 77), 77);
  state->guiStates[1].pathValues[QStringLiteral("/y.mov")] = {};
  EXPECT_EQ(viewer->getOffsetForPath(QStringLiteral("/y.mov"), LMR::ViewerModePlayback, 77), 0);
}

TEST_F(Viewer, SameModeReappliesWithoutStopping) {
  viewer->setFileToPlay(QStringLiteral("/clips/a.mov"));
  viewer->setOffsetForPath(QStringLiteral("/clips/a.mov"), LMR::ViewerModePlayback, 5);
  viewer->transport()->setShuttleFrame(0, true);
  modes->setCurrentSegment(0);
  viewer->setViewerMode(LMR::ViewerModePlayback);
  // The clip stays, and its kept position is not overwritten.
  EXPECT_EQ(state->clipPath(), "/clips/a.mov");
  EXPECT_EQ(viewer->getOffsetForPath(QStringLiteral("/clips/a.mov"), LMR::ViewerModePlayback, -1), 5);
  EXPECT_EQ(modes->currentSegment(), 1);
}

TEST_F(Viewer, StopAfterACaptureTidiesUp) {
  Capture();
  lmrtest::Store(QStringLiteral("prefs/load_clip_into_bin_after_capture"), false);
  state->setClipPath(QStringLiteral("/capture/take.mov"));
  emit viewer->transport()->captureStarted();
  EXPECT_TRUE(viewer->modeSettings()->capturing());
  LmrDataSingleton::setCapturing(true);
  LmrDataSingleton::setBatchCapturing(true);
  state->Clear();
  viewer->stop(QString());
  EXPECT_FALSE(viewer->modeSettings()->capturing());
  EXPECT_EQ(state->Sent(), (Sent{{12, 0, 0, 100}}));
  EXPECT_FALSE(LmrDataSingleton::capturing());
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
  EXPECT_EQ(state->clipPath(), QString());
  // With the deck under control stop cancels the deck operation.
  state->deckRemote = true;
  state->Clear();
  viewer->stop(QString());
  EXPECT_EQ(state->Sent(), (Sent{{33, 0, 0, 100}}));
}

// The capture set-up stores its composed clip name only after the first
// capture has started; the bin must still name the file that was written.
TEST_F(Viewer, TheBinGetsTheFileTheCaptureWrote) {
  Capture();
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("written"));
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder);
  lmrtest::Store(QStringLiteral("prefs/load_clip_into_bin_after_capture"), 2);
  lmrtest::Store(QStringLiteral("prefs/load_clip_into_viewer_after_capture"), 0);
  const QString written = folder + QStringLiteral("/untitled.mov");
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("moov");
  file.close();
  state->setClipPath(written);
  LmrDataSingleton::setCapturing(true);
  QSignalSpy logged(viewer, &LmrViewer::newLoggedClip);
  viewer->stop(QString());
  ASSERT_EQ(logged.count(), 1);
  const QVariantMap clip = logged.at(0).at(0).toMap();
  EXPECT_EQ(clip.value("file_path").toString(), QFileInfo(written).absoluteFilePath());
  EXPECT_EQ(clip.value("name").toString(), "untitled.mov");
}

TEST_F(Viewer, TheEndOfACaptureFromTapeLeavesTheViewerIdle) {
  Capture();
  state->deckRemote = true;
  LmrDataSingleton::setCapturing(true);
  LmrDataSingleton::setBatchCapturing(true);
  // The engine fails, then ends; its worker calls the transport's callback.
  std::thread worker([&] {
    for (int64_t msg : {1, 4, 0}) LmrTransport::captureCallbackStatic(msg, intptr_t(viewer->transport()));
  });
  worker.join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(LmrDataSingleton::capturing());
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
  EXPECT_EQ(state->Sent().back()[0], 33);
}

TEST_F(Viewer, TickReportsEachFailureOnce) {
  BoxSeen seen;
  auto closer = CloseBoxes(seen);
  struct Case {
    LMR::ViewerMode mode;
    long long dropped, failed, engineState;
    const char* pref;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {LMR::ViewerModePlayback, 3, 0, 2, "prefs/stop_on_playback_dropped_frame", "Playback Error",
       "Dropped frames detected."},
      {LMR::ViewerModeCapture, 0, 2, 4, nullptr, "Capture Error",
       "Could not encode frame to specified codec.\nStopping capture."},
      {LMR::ViewerModeCapture, 5, 0, 2, nullptr, "Capture Error",
       "Dropped frames, stopping capture."},
  };
  for (const Case& c : cases) {
    seen = BoxSeen();
    if (c.mode == LMR::ViewerModeCapture) Capture();
    if (c.pref != nullptr) {
      lmrtest::Store(QString::fromLatin1(c.pref), 2);
      QTest::qWait(400);  // past the preference's cache
    }
    // The status the engine reports until the tick resets it.
    state->engineState = c.engineState;
    StreamsDataFrameworkStatus status;
    status.SetType(1, c.dropped);
    status.SetType(2, c.failed);
    state->frameworkStatus = status;
    QMetaObject::invokeMethod(viewer, "timerTick");
    QMetaObject::invokeMethod(viewer, "timerTick");
    EXPECT_EQ(seen.titles, QStringList{QString::fromLatin1(c.title)}) << c.text;
    EXPECT_EQ(seen.texts, QStringList{QString::fromUtf8(c.text)});
    EXPECT_EQ(state->droppedFrames, 0);
    EXPECT_EQ(state->frameworkStatus.QueryInt64(1) + state->frameworkStatus.QueryInt64(2), 0);
    LmrDataSingleton::setCapturing(false);
  }
}

// A recording the clip refuses or whose device has gone, and a playback
// whose device has gone: the tick stops and says so in the fault's words,
// once, the recording reaching the bin as any stopped recording does.
TEST_F(Viewer, TickTellsOfAFullDiskAndAGoneDevice) {
  BoxSeen seen;
  auto closer = CloseBoxes(seen);
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("faults"));
  const QString kept = QStringLiteral("\nThe clip keeps what was recorded before.");
  // What the recordings kept: the clip is there.
  QFile take(folder + QStringLiteral("/take.mov"));
  ASSERT_TRUE(take.open(QIODevice::WriteOnly));
  take.write("moov");
  take.close();
  struct Case {
    LMR::ViewerMode mode;
    long long refused, error, missing, engineState;
    const char* title;
    QString text;
  };
  const Case cases[] = {
      {LMR::ViewerModeCapture, 2, ENOSPC, 0, 1, "Capture Error",
       QStringLiteral("The disk is full: the recording to \"%1\" stopped.").arg(folder) + kept},
      {LMR::ViewerModeCapture, 1, EFBIG, 0, 1, "Capture Error",
       QStringLiteral("The recording to \"%1\" could not be written (File too large): it stopped.").arg(folder) + kept},
      {LMR::ViewerModeCapture, 0, 0, 10, 4, "Capture Error",
       QStringLiteral("The device is gone (unplugged or switched off): the recording stopped.") + kept},
      {LMR::ViewerModePlayback, 0, 0, 10, 4, "Playback Error",
       QStringLiteral("The device is gone (unplugged or switched off): playback stopped.")},
  };
  for (const Case& c : cases) {
    seen = BoxSeen();
    if (c.mode == LMR::ViewerModeCapture) {
      Capture();
      state->setClipPath(folder + QStringLiteral("/take.mov"));
      LmrDataSingleton::setCapturing(true);
    } else {
      viewer->setViewerMode(LMR::ViewerModePlayback);
    }
    state->engineState = c.engineState;
    StreamsDataFrameworkStatus status;
    status.SetType(3, c.refused);
    status.SetType(4, c.error);
    status.SetType(7, c.missing);
    state->frameworkStatus = status;
    state->Clear();
    QMetaObject::invokeMethod(viewer, "timerTick");
    EXPECT_EQ(seen.titles, QStringList{QString::fromLatin1(c.title)}) << c.text.toStdString();
    EXPECT_EQ(seen.texts, QStringList{c.text});
    ASSERT_FALSE(state->Sent().empty()) << c.text.toStdString();
    EXPECT_EQ(state->Sent().front()[0], 12) << c.text.toStdString();
    EXPECT_FALSE(LmrDataSingleton::capturing());
    // Once stopped, the same status is no longer a fault of a recording.
    if (c.mode == LMR::ViewerModeCapture) {
      QMetaObject::invokeMethod(viewer, "timerTick");
      EXPECT_EQ(seen.texts.size(), 1);
    }
  }
  // Fewer missing reads than make a device gone are a hiccup.
  Capture();
  LmrDataSingleton::setCapturing(true);
  state->engineState = 4;
  StreamsDataFrameworkStatus status;
  status.SetType(7, 9LL);
  state->frameworkStatus = status;
  seen = BoxSeen();
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_TRUE(seen.texts.isEmpty());
  EXPECT_TRUE(LmrDataSingleton::capturing());
}

// What the close at the end of a recording found, told once the stop has
// returned when it went wrong: an end not written (the journal kept, no
// clip), a capture folder renamed (the clip where it is now) or deleted; a
// fault that stopped a recording with nothing kept says so.
TEST_F(Viewer, TheEndOfARecordingTellsWhatItsCloseFound) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("ends"));
  const QString moved = QString::fromStdString(vyxtest::MakeTempFolder("moved"));
  const QString movie = folder + QStringLiteral("/take.mov");
  const QString elsewhere = moved + QStringLiteral("/take.mov");
  auto make = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("moov") == 4;
  };
  const QString gone = QStringLiteral("The capture folder \"%1\" is gone (renamed or deleted) since the recording began.\n").arg(folder);
  struct Case {
    const char* what;
    QString reason;
    QString now;
    long long frames;
    StreamsErr closed;
    bool removed;
    QStringList files;  // made before the stop
    QStringList texts;
    QString logged;  // the clip that reached the bin, if any
  };
  const Case cases[] = {
      {"end not written", QString(), movie, 12, 5, false, {movie, movie + QStringLiteral(".recovery")},
       {QStringLiteral("The end of the recording to \"%1\" could not be written.\nThe movie \"%2\" could not be "
                       "finished: its journal is kept beside it, and the next start of Lumaro rebuilds the movie from "
                       "it (with room on the disk).").arg(folder, movie)},
       QString()},
      {"folder renamed", QString(), elsewhere, 12, 0, false, {elsewhere},
       {gone + QStringLiteral("The clip keeps what was recorded before; it is now \"%1\".").arg(elsewhere)}, elsewhere},
      {"folder deleted", QString(), QString(), 12, 0, false, {},
       {gone + QStringLiteral("The frames recorded were deleted with the folder.")}, QString()},
      {"ended well", QString(), movie, 12, 0, false, {movie}, {}, movie},
      {"a fault, nothing kept", QStringLiteral("error:The disk said no."), movie, 0, 0, true, {},
       {QStringLiteral("The disk said no.\nNo frame was recorded; no clip was made.")}, QString()},
  };
  viewer->show();
  for (const Case& c : cases) {
    for (const QString& path : {movie, movie + QStringLiteral(".recovery"), elsewhere}) QFile::remove(path);
    for (const QString& path : c.files) ASSERT_TRUE(make(path)) << c.what;
    BoxSeen seen;
    auto closer = CloseBoxes(seen);
    Capture();
    state->setClipPath(movie);
    LmrDataSingleton::setCapturing(true);
    state->recordingEnd = LmrViewerState::RecordingEnd();
    state->recordingEnd.valid = true;
    state->recordingEnd.path = movie;
    state->recordingEnd.now = c.now;
    state->recordingEnd.frames = c.frames;
    state->recordingEnd.closed = c.closed;
    state->recordingEnd.removed = c.removed;
    QSignalSpy logged(viewer, &LmrViewer::newLoggedClip);
    viewer->stop(c.reason);
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(seen.texts, c.texts) << c.what;
    if (!c.texts.isEmpty()) {
      EXPECT_EQ(seen.titles.value(0), QStringLiteral("Capture Error")) << c.what;
    }
    ASSERT_EQ(logged.count(), c.logged.isEmpty() ? 0 : 1) << c.what;
    if (!c.logged.isEmpty()) {
      EXPECT_EQ(logged.at(0).at(0).toMap().value("file_path").toString(), QFileInfo(c.logged).absoluteFilePath())
          << c.what;
    }
  }
}

// The device's own count of frames it dropped during the recording, told
// after the stop while capture went on; not with stop-on-drop (the tick's
// box says it) and not when none were dropped.
TEST_F(Viewer, TheEndOfARecordingTellsHowManyFramesTheDeviceDropped) {
  struct Case {
    long long dropped;
    bool stopOnDrop;
    QStringList texts;
  };
  const Case cases[] = {
      {37, false, {QStringLiteral("37 frames were dropped during the recording.")}},
      {1, false, {QStringLiteral("1 frame was dropped during the recording.")}},
      {0, false, {}},
      {37, true, {}},
  };
  viewer->show();
  for (const Case& c : cases) {
    lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), c.stopOnDrop ? 2 : 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return LmrPreferences::stopOnCaptureDroppedFrame() == c.stopOnDrop; }, 5000));
    BoxSeen seen;
    auto closer = CloseBoxes(seen);
    Capture();
    LmrDataSingleton::setCapturing(true);
    StreamsDataFrameworkStatus status;
    status.SetType(6, c.dropped);
    state->frameworkStatus = status;
    viewer->stop(QString());
    // The report is posted to the event loop: one pass shows it, if any.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.texts, c.texts) << c.dropped;
  }
}

// Two facts at one stop: the fault that stopped the recording and the
// frames the device dropped before it are told one box after the other,
// never one box over another.
TEST_F(Viewer, BoxesOfOneStopOpenOneAtATime) {
  lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 0);
  ASSERT_TRUE(QTest::qWaitFor([] { return !LmrPreferences::stopOnCaptureDroppedFrame(); }, 5000));
  viewer->show();
  BoxSeen seen;
  int most = 0;
  QTimer counter;
  QObject::connect(&counter, &QTimer::timeout, [&most] {
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++open;
    most = qMax(most, open);
  });
  counter.start(1);
  auto closer = CloseBoxes(seen);
  Capture();
  state->setClipPath(QStringLiteral("/nowhere/take.mov"));
  LmrDataSingleton::setCapturing(true);
  state->engineState = 4;
  StreamsDataFrameworkStatus status;
  status.SetType(6, 3LL);   // dropped by the device
  status.SetType(7, 10LL);  // and then gone
  state->frameworkStatus = status;
  QMetaObject::invokeMethod(viewer, "timerTick");
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.texts.size() == 2; }, 10000)) << seen.texts.join('|').toStdString();
  EXPECT_EQ(most, 1);
  EXPECT_TRUE(seen.texts.at(0).startsWith(
      QStringLiteral("The device is gone (unplugged or switched off): the recording stopped.")))
      << seen.texts.at(0).toStdString();
  EXPECT_EQ(seen.texts.at(1), QStringLiteral("3 frames were dropped during the recording."));
}

// A take a script started opens no box when Lumaro stops it: what the box
// would say, with the frames written, is kept for the script once.
TEST_F(Viewer, AScriptedTakeKeepsWhyItStoppedInsteadOfABox) {
  lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 2);
  ASSERT_TRUE(QTest::qWaitFor([] { return LmrPreferences::stopOnCaptureDroppedFrame(); }, 5000));
  viewer->show();
  BoxSeen seen;
  auto closer = CloseBoxes(seen);
  Capture();
  viewer->beginScriptedTake();
  LmrDataSingleton::setCapturing(true);
  state->engineState = 2;
  StreamsDataFrameworkStatus status;
  status.SetType(1, 2LL);
  state->frameworkStatus = status;
  state->recordingEnd = LmrViewerState::RecordingEnd();
  state->recordingEnd.valid = true;
  state->recordingEnd.frames = 47;
  QMetaObject::invokeMethod(viewer, "timerTick");
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(LmrDataSingleton::capturing());
  EXPECT_TRUE(seen.texts.isEmpty()) << seen.texts.join('|').toStdString();
  EXPECT_EQ(viewer->endScriptedTake(), QStringLiteral("Dropped frames, stopping capture.\n47 frames were written."));
  EXPECT_EQ(viewer->endScriptedTake(), QString());
  // Past the take, the box opens again.
  Capture();
  LmrDataSingleton::setCapturing(true);
  state->frameworkStatus = status;
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_EQ(seen.texts, QStringList{QStringLiteral("Dropped frames, stopping capture.")});
}

TEST_F(Viewer, KeyboardCommands) {
  state->guiStates[1].clipPath = QStringLiteral("/clips/a.mov");
  viewer->transport()->frameSlider()->setFrameSlider(0, 299, 0, 299);
  viewer->transport()->setShuttleFrame(4, true);
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    Sent sent;
  };
  const Case cases[] = {
      {Qt::Key_PageUp, Qt::NoModifier, {{1, 0, 0, 100}}},
      {Qt::Key_PageDown, Qt::NoModifier, {{1, 10, 0, 100}}},  // from the 0 just sent: the slider still shows 4
      {Qt::Key_Home, Qt::NoModifier, {{1, 0, 0, 100}}},
      {Qt::Key_End, Qt::NoModifier, {{1, 299, 0, 100}}},
      {Qt::Key_Up, Qt::NoModifier, {{2, -1, 0, 100}}},
      {Qt::Key_Down, Qt::NoModifier, {{2, 1, 0, 100}}},
      {Qt::Key_Left, Qt::NoModifier, {{2, -1, 0, 100}}},
      {Qt::Key_Right, Qt::NoModifier, {{2, 1, 0, 100}}},
      {Qt::Key_K, Qt::NoModifier, {{11, 0, 0, 0}}},
      {Qt::Key_L, Qt::NoModifier, {{7, 0, 0, 100}}},
      {Qt::Key_J, Qt::NoModifier, {{7, 0, 0, -100}}},
      {Qt::Key_Escape, Qt::NoModifier, {{12, 0, 0, 100}}},
      {Qt::Key_R, Qt::NoModifier, {}},
      {Qt::Key_R, Qt::ControlModifier, {}},  // not in capture mode
  };
  for (const Case& c : cases) {
    state->Clear();
    state->playSpeed = 0;
    Key(c.key, c.modifiers);
    EXPECT_EQ(state->Sent(), c.sent) << QKeySequence(c.key).toString().toStdString();
  }
  // Page keys faster than the engine reports: each counts from the frame
  // the last one sent; once the slider moves, from the slider.
  viewer->transport()->setShuttleFrame(40, true);
  state->Clear();
  for (int i = 0; i < 3; ++i) Key(Qt::Key_PageDown);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(state->Sent(), (Sent{{1, 50, 0, 100}, {1, 60, 0, 100}, {1, 70, 0, 100}, {1, 60, 0, 100}}));
  viewer->transport()->setShuttleFrame(100, true);
  state->Clear();
  Key(Qt::Key_PageUp);
  EXPECT_EQ(state->Sent(), (Sent{{1, 90, 0, 100}}));
  // At the last frame the engine does not move: the next page counts from
  // the last frame, not from the one past it that was sent.
  viewer->transport()->setShuttleFrame(299, true);
  state->Clear();
  Key(Qt::Key_PageDown);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(state->Sent(), (Sent{{1, 309, 0, 100}, {1, 289, 0, 100}}));

  // J and L step while K is held.
  Press(Qt::Key_K);
  state->Clear();
  Key(Qt::Key_J);
  Key(Qt::Key_L);
  Release(Qt::Key_K);
  EXPECT_EQ(state->Sent(), (Sent{{2, -1, 0, 100}, {2, 1, 0, 100}}));
  EXPECT_FALSE(viewer->heldKeys().value(Qt::Key_K));
  // Key codes 0 and unknown are never kept.
  Key(0);
  Key(Qt::Key_unknown);
  EXPECT_FALSE(viewer->heldKeys().contains(0));
  EXPECT_FALSE(viewer->heldKeys().contains(Qt::Key_unknown));

  // Ctrl-R records in capture mode while no capture runs.
  lmrtest::Store(QStringLiteral("prefs/capture_path"), QString::fromStdString(vyxtest::MakeTempFolder("keys")));
  Capture();
  int records = 0;
  QObject::connect(viewer->transport(), &LmrTransport::requestStop, [&](QString) { ++records; });
  LmrDataSingleton::setCapturing(true);
  state->Clear();
  Key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(records, 0);  // a running capture: Ctrl-R does nothing
  EXPECT_TRUE(state->Sent().empty());
  LmrDataSingleton::setCapturing(false);
  Key(Qt::Key_R, Qt::ControlModifier);
  ASSERT_FALSE(state->Sent().empty());
  EXPECT_EQ(state->Sent().back()[0], 13);  // record
  Key(Qt::Key_F12);  // a key without modifiers: the next tests see none held
}

TEST_F(Viewer, EditInformationRouting) {
  // A whole clip from the bin in playback: stored, shown, loaded, and made
  // the edit-to-tape clip with its duration.
  LmrEditInfo clip(EditInfoSourceBin, EditInfoChangedClip, 1, 1, QStringLiteral("/clips/b.mov"), 0, 299, 10, 59,
                   false, VyxTimeBase(25, 1));
  emit bin.setEditInfo(clip);
  EXPECT_EQ(state->guiStates[1].clipPath, "/clips/b.mov");
  EXPECT_EQ(state->guiStates[1].markIn, 10);
  EXPECT_EQ(state->clipPath(), "/clips/b.mov");
  EXPECT_EQ(state->guiStates[2].clipPath, "/clips/b.mov");
  EXPECT_EQ(state->guiStates[2].markOut - state->guiStates[2].markIn + 1, 50);
  EXPECT_EQ(viewer->transport()->shuttleInFrame(), 10);
  // New marks in playback reach the bin and pull the edit-to-tape duration.
  bin.received.clear();
  viewer->changedEditInfo(LmrEditInfo(EditInfoSourceDashboard, EditInfoChangedMarks, 20, 119));
  ASSERT_EQ(bin.received.size(), 1u);
  EXPECT_EQ(bin.received[0].filePath(), "/clips/b.mov");
  EXPECT_EQ(state->guiStates[1].markOut, 119);
  EXPECT_EQ(state->guiStates[2].markOut - state->guiStates[2].markIn, 99);
  // The print asks the bin for the clip's times.
  EXPECT_EQ(bin.asked, 0);
  LmrEditInfo info;
  emit viewer->transport()->getEditInfo(info);
  EXPECT_EQ(bin.asked, 1);
  EXPECT_EQ(info.markIn(), 40);
  // Removing another clip from the bin changes nothing; removing this one unloads it.
  viewer->itemRemovedFromBin(QStringLiteral("/clips/other.mov"));
  EXPECT_EQ(state->clipPath(), "/clips/b.mov");
  viewer->itemRemovedFromBin(QStringLiteral("/clips/b.mov"));
  EXPECT_EQ(state->clipPath(), QString());
}

// A named pipe chosen as a clip, over the scripting server or from the bin:
// nothing opens it (the open would wait for a writer), and no clip is loaded.
TEST_F(Viewer, APipeIsNeverOpenedAsAClip) {
  const std::string folder = vyxtest::MakeTempFolder("viewer-pipe");
  const QString clip = QString::fromStdString(folder) + "/clip.mov";
  lmrtest::PipeGuard pipe(clip.toStdString());
  ASSERT_TRUE(pipe.made());
  viewer->setFileToPlay(QStringLiteral("/clips/a.mov"));
  state->Clear();
  viewer->setViewerToPlaybackAndLoadClip(clip);
  EXPECT_FALSE(pipe.released()) << "the load waited in the pipe's open";
  EXPECT_EQ(viewer->loadedFilePath(), "/clips/a.mov");
  EXPECT_NE(state->guiStates[1].clipPath, clip);

  emit bin.setEditInfo(LmrEditInfo(EditInfoSourceBin, EditInfoChangedClip, 1, 1, clip, 0, 299, 0, 299, false,
                                   VyxTimeBase(25, 1)));
  EXPECT_EQ(viewer->loadedFilePath(), QString());
  for (const std::string& set : state->sets) EXPECT_EQ(set.find("clip.mov"), std::string::npos) << set;
  EXPECT_FALSE(pipe.released());
}

TEST_F(Viewer, ChildrenInTheirPlaces) {
  QSplitter* splitter = viewer->splitter();
  ASSERT_EQ(splitter->count(), 2);
  auto* upper = qobject_cast<QGroupBox*>(splitter->widget(0));
  ASSERT_NE(upper, nullptr);
  ASSERT_EQ(upper->layout()->count(), 3);
  EXPECT_EQ(upper->layout()->itemAt(0)->widget(), viewer->videoScreen());
  EXPECT_EQ(upper->layout()->itemAt(1)->widget(), viewer->transport());
  EXPECT_EQ(upper->layout()->itemAt(2)->widget(), viewer->dashboard());
  EXPECT_EQ(splitter->widget(1), viewer->modeSettings());
  // The settings area follows the mode and hides down to its strip.
  EXPECT_EQ(viewer->modeSettings()->pages()->currentIndex(), 1);
  Capture();
  EXPECT_EQ(viewer->modeSettings()->pages()->currentIndex(), 0);
  viewer->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(splitter->sizes().at(1), 236);
  viewer->setViewerSettingsVisible(false);
  EXPECT_FALSE(viewer->viewerSettingsVisible());
  EXPECT_EQ(splitter->sizes().at(1), 69);
  viewer->setViewerSettingsVisible(true);
  EXPECT_TRUE(viewer->viewerSettingsVisible());
  EXPECT_EQ(splitter->sizes().at(1), 236);
}

TEST_F(Viewer, DashboardMarksGoThroughTheViewer) {
  emit bin.setEditInfo(LmrEditInfo(EditInfoSourceBin, EditInfoChangedClip, 1, 1, QStringLiteral("/clips/b.mov"), 0,
                                   299, 10, 59, false, VyxTimeBase(25, 1)));
  LmrDashboard* board = viewer->dashboard();
  EXPECT_EQ(board->inField()->frame(), 10);
  EXPECT_EQ(board->outField()->frame(), 59);
  EXPECT_EQ(board->durationField()->frame(), 50);
  // A mark typed in the dashboard is stored, reaches the bin and comes back.
  bin.received.clear();
  emit board->setEditInfo(LmrEditInfo(EditInfoSourceDashboard, EditInfoChangedMarkIn, 30, -1));
  EXPECT_EQ(state->guiStates[1].markIn, 30);
  ASSERT_EQ(bin.received.size(), 1u);
  EXPECT_EQ(board->inField()->frame(), 30);
  EXPECT_EQ(board->durationField()->frame(), 30);
  EXPECT_EQ(viewer->transport()->shuttleInFrame(), 30);
}

TEST_F(Viewer, TickFillsTheDashboardAndTheStrip) {
  LmrModeSettings* panel = viewer->modeSettings();
  viewer->show();
  // Playback: the play speed on the right, the icon shown; a stopped engine
  // reads as a pause.
  state->playSpeed = 200;
  state->engineState = 1;
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_EQ(panel->rightTextLabel()->text(), "Stop/Pause");
  EXPECT_TRUE(panel->iconLabel()->isVisible());
  state->playSpeed = 400;
  state->engineState = 2;
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_EQ(panel->rightTextLabel()->text(), "Play 4x");
  // A mode change clears both texts and hides nothing else.
  Capture();
  EXPECT_EQ(panel->rightTextLabel()->text(), QString());
  EXPECT_EQ(panel->leftTextLabel()->text(), QString());
  // Capture: the duration counts the frames written so far.
  StreamsDataFrameworkStatus status;
  status.SetType(8, 250LL);
  state->frameworkStatus = status;
  state->engineState = 2;
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_TRUE(LmrDataSingleton::capturing());
  EXPECT_FALSE(panel->iconLabel()->isVisible());
  EXPECT_EQ(viewer->dashboard()->durationField()->frame(), 250);
  state->engineState = 1;
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_FALSE(LmrDataSingleton::capturing());
}

TEST_F(Viewer, TickFollowsTheDeckInEditToTape) {
  state->hasSerialPort = true;
  viewer->setViewerMode(LMR::ViewerModeEditToTape);
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModeEditToTape);
  // The dashboard turns the poller's report into the deck flags.
  LmrDashboard* board = viewer->dashboard();
  board->setDeckStatus(QStringLiteral("Ok"), 0);
  QMetaObject::invokeMethod(board, "timerTick");
  ASSERT_TRUE(state->deckRemote);
  ASSERT_TRUE(state->deckOnline);
  LmrModeSettings* panel = viewer->modeSettings();
  // With the deck's timecode shown, positions read as the poller's offset:
  // the deck's, once the poller has read it.
  auto deckAt = [&](long long offset) {
    {
      std::lock_guard<std::mutex> g(state->mutex);
      state->deckOffset = offset;
    }
    // Without running the event loop; a minute at most, for a busy machine.
    return playbacktest::WaitUntil([&] { return viewer->transport()->currentDeckOffset() == offset; }, 60000);
  };
  ASSERT_TRUE(deckAt(500));

  state->editStatus.SetType(0, StreamsPath("Capturing clip 2 of 3"));
  state->editStatus.SetType(3, 500LL);
  state->modeRecord.SetType(3, 1LL);
  LmrDataSingleton::setBatchCapturing(true);
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_TRUE(viewer->deckPosition());
  EXPECT_EQ(board->currentField()->frame(), 500);
  EXPECT_EQ(panel->leftTextLabel()->text(), "Capturing clip 2 of 3");
  // The screen's positions are not believed while the deck reports one.
  ASSERT_TRUE(deckAt(600));
  viewer->changedEditInfo(LmrEditInfo(EditInfoSourceScreen, EditInfoChangedCurrent, 77, -1));
  EXPECT_EQ(board->currentField()->frame(), 500);

  state->editStatus.SetType(0, StreamsPath("Batch capture finished"));
  state->editStatus.SetType(3, -1LL);
  QMetaObject::invokeMethod(viewer, "timerTick");
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());
  EXPECT_EQ(state->modeRecord.QueryInt64(3), 0);
  EXPECT_FALSE(viewer->deckPosition());
  EXPECT_EQ(panel->leftTextLabel()->text(), QString());
  viewer->changedEditInfo(LmrEditInfo(EditInfoSourceScreen, EditInfoChangedCurrent, 77, -1));
  EXPECT_EQ(board->currentField()->frame(), 600);
}

// The VTR marks of a capture are in the deck's time code: positions of an
// input whose own time code is drop frame, arriving while the deck goes
// offline and comes back, redraw neither their text nor their frames.
TEST_F(Viewer, CaptureMarksKeepTheDecksTimeCode) {
  state->hasSerialPort = true;
  state->deckTimeBase = VyxTimeBase(30000, 1001);
  state->deckDropFrame = false;
  Capture();
  LmrDashboard* board = viewer->dashboard();
  auto deck = [&](bool online) {
    board->setDeckStatus(online ? QStringLiteral("Ok") : QString(), online ? 0 : 3);
    QMetaObject::invokeMethod(board, "timerTick");
    ASSERT_EQ(state->deckOnline, online);
  };
  auto position = [&](long long frame) {
    LmrEditInfo info(EditInfoSourceScreen, EditInfoChangedCurrent, frame, -1);
    info.setTimeBase(VyxTimeBase(30000, 1001));
    info.setDropFrame(true);
    viewer->changedEditInfo(info);
  };
  deck(true);
  position(100);
  board->inField()->setText(QStringLiteral("01:01:10:00"));
  board->outField()->setText(QStringLiteral("01:01:12:00"));
  // 30 frames a second counted without drops.
  const int in = (3600 + 60 + 10) * 30, out = in + 2 * 30;
  ASSERT_EQ(board->inField()->frame(), in);
  ASSERT_EQ(board->outField()->frame(), out);
  for (bool online : {false, true, false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    deck(online);
    position(200);
    EXPECT_EQ(board->inField()->text(), QStringLiteral("01:01:10:00"));
    EXPECT_EQ(board->outField()->text(), QStringLiteral("01:01:12:00"));
    EXPECT_EQ(board->inField()->frame(), in);
    EXPECT_EQ(board->outField()->frame(), out);
    EXPECT_STREQ(state->markInText, "01:01:10:00");
    EXPECT_STREQ(state->markOutText, "01:01:12:00");
  }
}

// The tape-record button follows the dashboard's deck state at the tick that
// changes it: a print can start as soon as the deck shows remote control, and
// a deck gone local leaves the engine record alone.
TEST_F(Viewer, TheTapeButtonFollowsTheDeckAtOnce) {
  state->hasSerialPort = true;
  viewer->setViewerMode(LMR::ViewerModeEditToTape);
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModeEditToTape);
  viewer->changedEditInfo(LmrEditInfo(EditInfoSourceBin, EditInfoChangedClip, 1, LMR::ViewerModeTransfer,
                                      QStringLiteral("/m/print.mov"), 0, 99, 0, 99, false, VyxTimeBase(30000, 1001)));
  ASSERT_EQ(state->clipPath(), QStringLiteral("/m/print.mov"));
  auto* tape = viewer->transport()->findChild<QAbstractButton*>(QStringLiteral("tapeRecordButton"));
  ASSERT_NE(tape, nullptr);
  LmrDashboard* board = viewer->dashboard();
  struct Case {
    const char* text;
    int code;
    bool remote;
  };
  const Case cases[] = {
      {"Ok", 0, true}, {"Device is local", 1, false}, {"Ok", 0, true}, {"Device offline", 3, false},
  };
  for (const Case& c : cases) {
    board->setDeckStatus(QString::fromLatin1(c.text), c.code);
    QMetaObject::invokeMethod(board, "timerTick");
    ASSERT_EQ(state->deckRemote, c.remote) << c.text;
    EXPECT_EQ(tape->isEnabled(), c.remote) << c.text;
  }
  // Remote, with the transport's own tick run; then offline: a click at once
  // changes nothing.
  board->setDeckStatus(QStringLiteral("Ok"), 0);
  QMetaObject::invokeMethod(board, "timerTick");
  QMetaObject::invokeMethod(viewer->transport(), "timerTick");
  board->setDeckStatus(QStringLiteral("Device offline"), 3);
  QMetaObject::invokeMethod(board, "timerTick");
  const size_t modeSets = state->modeSets.size();
  tape->click();
  EXPECT_EQ(state->modeSets.size(), modeSets);
  EXPECT_FALSE(LmrDataSingleton::batchCapturing());

  board->setDeckStatus(QStringLiteral("Ok"), 0);
  QMetaObject::invokeMethod(board, "timerTick");
  state->Clear();
  tape->click();
  EXPECT_TRUE(LmrDataSingleton::batchCapturing());
  EXPECT_TRUE(state->ettActive);
  const Sent sent = state->Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0][0], 26);
  EXPECT_EQ(sent[0][1], 40);  // the bin's mark in
  EXPECT_EQ(sent[1][0], 32);
}

TEST_F(Viewer, LoggedClipsAndScriptedNames) {
  lmrtest::Store(QStringLiteral("prefs/capture_path"), QString::fromStdString(vyxtest::MakeTempFolder("names")));
  LmrCaptureSetup* setup = viewer->modeSettings()->captureSetup();
  setup->takeField()->setText(QStringLiteral("4"));
  QSignalSpy logged(viewer, &LmrViewer::newLoggedClip);
  QVariantMap clip;
  clip.insert(QStringLiteral("name"), QStringLiteral("a"));
  viewer->handleLoggedClip(clip);
  ASSERT_EQ(logged.count(), 1);
  EXPECT_EQ(logged.at(0).at(0).toMap(), clip);
  EXPECT_EQ(setup->takeField()->text(), "5");
  EXPECT_EQ(viewer->scriptSetUserParam(QStringLiteral("file_name"), QStringLiteral("shot")), QString());
  EXPECT_EQ(setup->fileNameField()->text(), "shot");
}

}  // namespace

#include "test_lmrviewer.moc"
