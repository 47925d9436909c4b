// The transport bar on a viewer state that keeps what it is sent: wind
// ladder and deck shuttle, play, step, marks and cueing, mode and deck
// enabling, edit-info records, the record button's blink; and the recording
// operations: capture file names and refusals, the record command, the
// capture-from-tape and print-to-tape lists, and the edit callbacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QTimer>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lmrdatasingleton.h"
#include "lmrframeslider.h"
#include "lmrshuttlecontrol.h"
#include "lmrtestenv.h"
#include "lmrtransport.h"
#include "streamsfourcc.h"
#include "transportstandin.h"
#include "vyxcontrols.h"
#include "vyxtestenv.h"
#include "vyxvideoformat.h"

using lmrtest::RecordingState;
using Sent = std::vector<std::vector<long long>>;

namespace {

// Answers the next message box with the button whose text is given (or
// the standard one) and keeps its texts.
struct BoxAnswer {
  // Copied while the box is still open, since the code that opened it may destroy it once it is
  // answered.
  QString title, text, informative;
  bool seen = false;
};
// A modal box runs its own event loop and blocks the caller, so the answer has to come from a
// timer started beforehand. The caller keeps the returned timer for as long as a box may appear,
// and declares the BoxAnswer before it, because the timer's handler holds a reference to it.
std::unique_ptr<QTimer> AnswerNextBox(BoxAnswer& answer, const QString& buttonText) {
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [&answer, buttonText] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Polls until a message box is up, then answers that one alone; a second box is left
    // untouched.
    if (box == nullptr || answer.seen) return;
    // Set before the click, which may run further code and let the timer fire again.
    answer.seen = true;
    answer.title = box->windowTitle();
    answer.text = box->text();
    answer.informative = box->informativeText();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == buttonText) {
        b->click();
        return;
      }
    // If no button carries the text, the first one is clicked, so that the box closes and the test
    // can go on to fail in its checks.
    box->buttons().first()->click();
  });
  timer->start(5);
  return timer;
}

// Gives each test a transport bar on a recording state. The flags in LmrDataSingleton and the
// settings outlive a test, so they are reset here instead of being taken as found.
class Transport : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before the bar is built, as the bar reads stored settings such as loop playback in its
    // constructor.
    lmrtest::ClearSettings();
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
    state = std::make_unique<RecordingState>(&screen);
    transport = std::make_unique<LmrTransport>(nullptr, state.get());
  }
  void TearDown() override {
    // The bar holds a plain pointer to the state, so it goes first, while the state still exists.
    transport.reset();
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
  }
  void Mode(LMR::ViewerMode mode) {
    // The state gets the mode before the bar does, so the bar finds the new mode should it ask the
    // state while switching.
    state->mode = mode;
    transport->setViewerMode(mode);
  }
  VyxPushButton* Button(const char* name) { return transport->button(name); }

  lmrtest::NullScreen screen;
  std::unique_ptr<RecordingState> state;
  std::unique_ptr<LmrTransport> transport;
};

TEST_F(Transport, ButtonsNamesAndTips) {
  const char* names[] = {"loopButton",       "setInpointButton",  "setOutpointButton", "inpointButton",
                         "backwardButton",   "stepBackwardButton", "playPauseButton",  "stepForwardButton",
                         "forwardButton",    "outpointButton",    "tapeRecordButton",  "recordButton",
                         "cameraButton",     "logclipButton"};
  for (const char* name : names) {
    VyxPushButton* b = Button(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << name;
    EXPECT_EQ(b->maximumWidth(), 40) << name;
  }
  EXPECT_TRUE(Button("loopButton")->isCheckable());
  EXPECT_TRUE(Button("playPauseButton")->isCheckable());
  EXPECT_EQ(Button("tapeRecordButton")->toolTip(), "Start tape capture");
  EXPECT_EQ(Button("recordButton")->toolTip(), "Start capture");
  EXPECT_EQ(Button("cameraButton")->toolTip(), "Grab current frame as a still");
  EXPECT_EQ(Button("logclipButton")->toolTip(), "Log clip");
  // Without a parent the button belongs to no window, although button() still finds it by name.
  EXPECT_EQ(Button("cameraButton")->parent(), nullptr);  // never shown
  EXPECT_EQ(transport->objectName(), "transport");
  EXPECT_EQ(transport->maximumHeight(), 78);
}

TEST_F(Transport, WindLadderFromAStopAndWhilePlaying) {
  Mode(LMR::ViewerModePlayback);
  state->playSpeed = 0;
  transport->forward();  // from a stop: normal speed
  // Each sent entry is the command followed by three values; for command 7 the last is the speed
  // in hundredths, so 100 is normal speed and a negative value runs backwards.
  EXPECT_EQ(state->Sent().back(), (std::vector<long long>{7, 0, 0, 100}));
  state->engineState = 2;  // playing
  // While playing, each press doubles the last speed up to 800: 100 becomes 200, 400, 800, and the
  // fourth press sends 800 again.
  for (long long expected : {200, 400, 800, 800}) {
    transport->forward();
    EXPECT_EQ(state->Sent().back()[0], 7);
    EXPECT_EQ(state->Sent().back()[3], expected);
  }
  state->playSpeed = 100;
  transport->back();
  // Turning round starts at normal speed in the other direction; only the next press doubles it.
  EXPECT_EQ(state->Sent().back()[3], -100);
  transport->back();
  EXPECT_EQ(state->Sent().back()[3], -200);
  // From a stop backwards plays at -100 whatever the ladder says.
  state->engineState = 1;
  state->playSpeed = 400;
  transport->back();
  EXPECT_EQ(state->Sent().back(), (std::vector<long long>{7, 0, 0, -100}));
}

TEST_F(Transport, DeckWindAndShuttle) {
  Mode(LMR::ViewerModeCapture);
  // With the deck under remote control in capture mode, speeds go out with command 20 instead of
  // 7, on the same ladder.
  state->deckRemote = true;
  state->playSpeed = 100;
  transport->forward();
  EXPECT_EQ(state->Sent().back()[0], 20);
  EXPECT_EQ(state->Sent().back()[3], 200);
  state->playSpeed = 0;
  transport->back();
  EXPECT_EQ(state->Sent().back()[3], -100);
  state->Clear();
  struct Case {
    float speed;
    long long sent;
  };
  // The speed is multiplied by 100 and cut to a whole number: 0.125 gives 12.5 and is sent as 12.
  // The values 0.125 and 16 are the smallest and the largest speed the shuttle control can
  // produce.
  for (const Case& c : {Case{-2.5f, -250}, Case{0.125f, 12}, Case{16.0f, 1600}, Case{-0.05f, -5}}) {
    // Called by name through the meta-object system, so renaming the slot or changing its float
    // parameter breaks this at run time, not when compiling.
    QMetaObject::invokeMethod(transport.get(), "deckShuttleChangedSpeed", Q_ARG(float, c.speed));
    EXPECT_EQ(state->Sent().back(), (std::vector<long long>{20, 0, 0, c.sent})) << c.speed;
  }
  // Without the deck the shuttle sends nothing.
  state->deckRemote = false;
  state->Clear();
  QMetaObject::invokeMethod(transport.get(), "deckShuttleChangedSpeed", Q_ARG(float, 2.0f));
  EXPECT_TRUE(state->Sent().empty());
}

TEST_F(Transport, PlayCommandByMode) {
  // Keys 17 and 18 hold the range to play. A play command carries its start, the difference of the
  // two and the speed: 10, 110 - 10 = 100, and 100 for normal speed.
  state->framework.SetType(17, 10LL);
  state->framework.SetType(18, 110LL);
  struct Case {
    LMR::ViewerMode mode;
    bool clip;
    long long command;  // 0: nothing sent
  };
  const Case cases[] = {
      {LMR::ViewerModeCapture, false, 7},
      {LMR::ViewerModePlayback, true, 8},
      {LMR::ViewerModeEditToTape, false, 8},
      {LMR::ViewerModePlayback, false, 0},
  };
  for (const Case& c : cases) {
    // guiStates is indexed by viewer mode: 0 for capture, 1 for playback, 2 for edit to tape. The
    // path is set before the mode, so the switch already finds the clip or its absence.
    state->guiStates[c.mode].clipPath = c.clip ? QStringLiteral("/clips/a.mov") : QString();
    Mode(c.mode);
    state->Clear();
    transport->play();
    // Of the three modes, playback is the one that needs a clip; without it play() sends nothing.
    if (c.command == 0) {
      EXPECT_TRUE(state->Sent().empty());
      continue;
    }
    EXPECT_EQ(state->Sent(), (Sent{{c.command, 10, 100, 100}})) << c.mode;
    EXPECT_EQ(state->playSpeed, 100);
    // The play type is 8 in capture as well, where the command sent is 7.
    EXPECT_EQ(state->playType, 8);
  }
  transport->pause();
  EXPECT_EQ(state->Sent().back(), (std::vector<long long>{11, 0, 0, 0}));
  // The kept speed drops to 0 as well, so a later wind starts from a stop.
  EXPECT_EQ(state->playSpeed, 0);
  // playPause follows the engine's state.
  state->guiStates[1].clipPath = QStringLiteral("/clips/a.mov");
  // Engine state 4 counts as running, so the toggle pauses. State 1 counts as stopped, and the
  // clip set above lets it play.
  state->engineState = 4;
  transport->playPause();
  EXPECT_EQ(state->Sent().back()[0], 11);
  state->engineState = 1;
  transport->playPause();
  EXPECT_EQ(state->Sent().back()[0], 8);
}

TEST_F(Transport, StepsByModeAndShiftPlays) {
  struct Case {
    LMR::ViewerMode mode;
    long long command;
  };
  // The direction is the command's first value, 1 or -1; only the command differs, 2 for a clip
  // and 19 in the two deck modes.
  for (const Case& c : {Case{LMR::ViewerModePlayback, 2}, Case{LMR::ViewerModeCapture, 19},
                        Case{LMR::ViewerModeEditToTape, 19}}) {
    Mode(c.mode);
    state->Clear();
    transport->stepForward();
    transport->stepBack();
    Sent sent = state->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][0], c.command) << c.mode;
    EXPECT_EQ(sent[0][1], 1);
    EXPECT_EQ(sent[1][0], c.command);
    EXPECT_EQ(sent[1][1], -1);
  }
  // Shift held: play, then normal speed forwards.
  state->guiStates[1].clipPath = QStringLiteral("/clips/a.mov");
  Mode(LMR::ViewerModePlayback);
  QWidget window;
  window.show();
  // The step buttons look at the application's current modifiers, which a key event sent to a
  // shown window updates. The check that follows stops the test early if that did not happen.
  QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
  ASSERT_TRUE(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
  state->Clear();
  transport->stepForward();
  // Released before the results are checked, so that a failing check does not leave Shift held for
  // the tests that follow.
  QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
  Sent sent = state->Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0][0], 8);
  EXPECT_EQ(sent[1], (std::vector<long long>{7, 0, 0, 100}));
}

TEST_F(Transport, PlaybackMarksMoveBothWhenCrossing) {
  state->guiStates[1].clipPath = QStringLiteral("/clips/a.mov");
  // Flag 23 puts the frame slider in place for this mode; with it clear the switch would show the
  // shuttle and reset the slider's range to 0.
  state->guiStates[1].guiFlags[23] = true;
  Mode(LMR::ViewerModePlayback);
  LmrFrameSlider* slider = transport->frameSlider();
  slider->setFrameSlider(0, 299, 50, 100);
  // The state keeps its own copy of the marks, set here to the same 50 and 100 as the slider.
  state->guiStates[1].markIn = 50;
  state->guiStates[1].markOut = 100;
  std::vector<LmrEditInfo> sent;
  QObject::connect(transport.get(), &LmrTransport::setEditInfo, [&](LmrEditInfo i) { sent.push_back(i); });
  struct Case {
    bool in;
    int value;
    int kind;
    // A -1 means that the change does not carry this mark, and the check is left out.
    long long markIn, markOut;
  };
  // A mark that crosses the other pushes it to the end of the clip: an in point at 150 lies past
  // the out point of 100, so out moves to the last frame, 299. An out point at 20 lies before the
  // in point, so in moves to frame 0.
  const Case cases[] = {
      {true, 150, EditInfoChangedMarks, 150, 299},  // beyond the mark out
      {true, 70, EditInfoChangedMarkIn, 70, -1},
      {false, 20, EditInfoChangedMarks, 0, 20},  // before the mark in
      {false, 80, EditInfoChangedMarkOut, -1, 80},
  };
  for (const Case& c : cases) {
    sent.clear();
    slider->setValue(c.value);
    // Both calls return 0 on success; the new value travels in the signal.
    EXPECT_EQ(c.in ? transport->markInPoint() : transport->markOutPoint(), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].source(), EditInfoSourceTransport);
    EXPECT_EQ(sent[0].changed(), c.kind) << c.value;
    if (c.markIn >= 0) {
      EXPECT_EQ(sent[0].markIn(), c.markIn) << c.value;
    }
    if (c.markOut >= 0) {
      EXPECT_EQ(sent[0].markOut(), c.markOut) << c.value;
    }
  }
}

TEST_F(Transport, DeckMarksNeedTheDeckOffset) {
  Mode(LMR::ViewerModeCapture);
  state->guiStates[0].markIn = 1000;
  state->guiStates[0].markOut = 2000;
  std::vector<LmrEditInfo> sent;
  QObject::connect(transport.get(), &LmrTransport::setEditInfo, [&](LmrEditInfo i) { sent.push_back(i); });
  // The offset is stored first to show that being offline hides it: with a position of 1500 at
  // hand the bar still reports -1 and sends no record.
  transport->setDeckOffset(1500);
  state->deckOnline = false;  // the VTR offline: no offset
  EXPECT_EQ(transport->currentDeckOffset(), -1);
  EXPECT_EQ(transport->markInPoint(), -1);
  EXPECT_EQ(transport->markOutPoint(), -1);
  EXPECT_TRUE(sent.empty());
  state->deckOnline = true;
  struct Case {
    bool in;
    int64_t offset;
    int kind;
    long long value;
  };
  // The bar announces marks without writing them to the state, which stays at 1000 and 2000
  // throughout. So 2500 lies past the out point and asks for the whole range to move with its
  // length kept, and 900 lies before the in point and is raised to 1000.
  const Case cases[] = {
      {true, 1500, EditInfoChangedMarkIn, 1500},
      {true, 2500, EditInfoChangedMarkInKeepDuration, 2500},
      {false, 1800, EditInfoChangedMarkOut, 1800},
      {false, 900, EditInfoChangedMarkOut, 1000},  // never before the mark in
  };
  for (const Case& c : cases) {
    sent.clear();
    transport->setDeckOffset(c.offset);
    EXPECT_EQ(c.in ? transport->markInPoint() : transport->markOutPoint(), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].changed(), c.kind);
    EXPECT_EQ(c.in ? sent[0].markIn() : sent[0].markOut(), c.value);
  }
}

TEST_F(Transport, CueingTheDeckHalvesHighRateMarks) {
  Mode(LMR::ViewerModeCapture);
  state->deckRemote = true;
  // An odd mark, to show the rounding: 2001 / 2 gives 1000.
  state->guiStates[0].markIn = 2001;
  state->guiStates[0].markOut = 4000;
  struct Case {
    VyxTimeBase deck, clip;
    long long in, out;
  };
  // Marks count the clip's frames, the deck its own. A clip at twice the deck's rate needs its
  // marks halved, 4000 to 2000; at equal rates they pass unchanged.
  const Case cases[] = {
      {{30000, 1001}, {60000, 1001}, 1000, 2000},
      {{30000, 1001}, {30000, 1001}, 2001, 4000},
      {{25, 1}, {50, 1}, 1000, 2000},
  };
  for (const Case& c : cases) {
    state->deckTimeBase = c.deck;
    state->guiStates[0].timeBase = c.clip;
    // Empties the recorded commands, so that index 0 is the in point's command and index 1 the out
    // point's in each round.
    state->Clear();
    transport->cueToInPoint();
    transport->cueToOutPoint();
    ASSERT_EQ(state->commands.size(), 2u);
    EXPECT_EQ(state->commands[0].QueryInt64(1), 1);
    EXPECT_EQ(state->commands[0].QueryInt64(2), c.in);
    EXPECT_EQ(state->commands[1].QueryInt64(2), c.out);
    // The position is sent with the deck's time base, not the clip's, as the number has already
    // been converted.
    EXPECT_EQ(state->commands[0].QueryTimeBase(5).GetFrameTimeScale(), c.deck.GetFrameTimeScale());
  }
}

TEST_F(Transport, GoingToMarksInCaptureNeedsTheDeck) {
  Mode(LMR::ViewerModeCapture);
  QSignalSpy in(transport.get(), &LmrTransport::changedInPointTo);
  transport->gotoInPoint();  // no deck: nothing
  EXPECT_EQ(in.count(), 0);
  EXPECT_TRUE(state->Sent().empty());
  state->deckRemote = true;
  state->deckOnline = true;
  transport->setDeckOffset(777);
  // The same name leads to two results: called directly it marks the deck's position, while a
  // click on the button cues the deck to the mark.
  transport->gotoInPoint();  // a direct call: the deck's position becomes the in point
  ASSERT_EQ(in.count(), 1);
  EXPECT_EQ(in.at(0).at(0).toInt(), 777);
  EXPECT_TRUE(state->Sent().empty());
  // click() does nothing on a disabled button, so it is enabled by hand whatever the mode's flags
  // say.
  Button("inpointButton")->setEnabled(true);
  Button("inpointButton")->click();  // the button cues the deck
  ASSERT_EQ(state->Sent().size(), 1u);
  EXPECT_EQ(state->Sent()[0][0], 1);
}

TEST_F(Transport, EnablingByModeAndDeck) {
  state->deviceIndex = 0;
  Mode(LMR::ViewerModeCapture);
  transport->updateTransportBasedOnDeckMode(0, false, true);
  // Points into the state itself, so each later update shows through it without being fetched
  // again.
  const bool* f = state->guiStates[0].guiFlags;
  EXPECT_FALSE(f[7]);
  EXPECT_FALSE(Button("playPauseButton")->isEnabled());
  EXPECT_TRUE(f[2] && f[3]);  // set in and out follow the VTR
  EXPECT_TRUE(f[13]);         // record: a device is chosen
  EXPECT_TRUE(Button("recordButton")->isEnabled());
  // The two arguments act apart: the second, the deck's remote control, opens the playing,
  // stepping and tape record flags, while the third, the VTR being online, opens setting the
  // marks.
  transport->updateTransportBasedOnDeckMode(0, true, false);
  for (int flag : {4, 5, 6, 7, 8, 9, 10, 12, 16, 17, 20}) EXPECT_TRUE(f[flag]) << flag;
  EXPECT_FALSE(f[2] || f[3]);
  EXPECT_TRUE(Button("tapeRecordButton")->isEnabled());
  EXPECT_TRUE(transport->shuttle()->isEnabled());
  // The record button depends on a chosen device, not on the deck: with index -1 it stays off
  // although both deck arguments are true.
  state->deviceIndex = -1;
  transport->updateTransportBasedOnDeckMode(0, true, true);
  EXPECT_FALSE(f[13]);

  const bool* e = state->guiStates[2].guiFlags;
  // In edit to tape the in point can be set but not the out point, and there is no plain
  // recording.
  transport->updateTransportBasedOnDeckMode(2, true, true);
  EXPECT_TRUE(e[2] && e[7] && e[12]);
  EXPECT_FALSE(e[3] || e[13]);

  const bool* p = state->guiStates[1].guiFlags;
  transport->updateTransportBasedOnDeckMode(1, false, false);  // no clip
  EXPECT_FALSE(p[7] || p[2] || p[3] || p[12] || p[13]);
  // Loop is allowed even with no clip loaded.
  EXPECT_TRUE(p[1]);
  state->guiStates[1].clipPath = QStringLiteral("/clips/a.mov");
  // The deck arguments are both false, yet the flags come on: in playback the clip path decides.
  transport->updateTransportBasedOnDeckMode(1, false, false);
  for (int flag : {2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 20}) EXPECT_TRUE(p[flag]) << flag;
  EXPECT_FALSE(p[12] || p[13]);
}

TEST_F(Transport, ModeWithoutAClipShowsTheShuttle) {
  state->guiStates[1].guiFlags[23] = true;
  Mode(LMR::ViewerModePlayback);
  transport->frameSlider()->setRange(0, 500);
  transport->frameSlider()->setValue(250);
  // The slider and the shuttle share one place in the bar; page 0 holds the slider and page 1 the
  // shuttle.
  auto* stack = transport->findChild<QStackedLayout*>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->currentIndex(), 0);
  Mode(LMR::ViewerModeCapture);  // flag 23 clear
  EXPECT_EQ(stack->currentIndex(), 1);
  // The switch also clears range and value, so that nothing of the previous clip's position
  // remains.
  EXPECT_EQ(transport->frameSlider()->minimum(), 0);
  EXPECT_EQ(transport->frameSlider()->maximum(), 0);
  EXPECT_EQ(transport->frameSlider()->value(), 0);
  // Each mode's flags enable the buttons.
  EXPECT_TRUE(Button("recordButton")->isEnabled());
  EXPECT_FALSE(Button("playPauseButton")->isEnabled());
}

TEST_F(Transport, EditInfoFromOthers) {
  Mode(LMR::ViewerModePlayback);
  LmrFrameSlider* slider = transport->frameSlider();
  slider->setFrameSlider(0, 299, 10, 20);
  // A record that came from the bar itself is ignored; otherwise its own announcements would
  // return as changes to make.
  transport->updateEditInfo(LmrEditInfo(EditInfoSourceTransport, EditInfoChangedMarks, 50, 60));
  EXPECT_EQ(slider->inFrame(), 10);
  LmrEditInfo timeBase(EditInfoSourceDashboard, EditInfoChangedTimeBase, 50, 60);
  // The record does carry marks, but its kind names only the time base, so they must not reach the
  // slider.
  timeBase.setMarkIn(50);
  transport->updateEditInfo(timeBase);
  EXPECT_EQ(slider->inFrame(), 10);
  transport->updateEditInfo(LmrEditInfo(EditInfoSourceDashboard, EditInfoChangedMarks, 50, 60));
  EXPECT_EQ(slider->inFrame(), 50);
  EXPECT_EQ(slider->outFrame(), 60);
  // For a single mark the constructor's third argument is that mark's value, here the out point,
  // and the 0 after it must not move the in point.
  transport->updateEditInfo(LmrEditInfo(EditInfoSourceBin, EditInfoChangedMarkOut, 70, 0));
  EXPECT_EQ(slider->inFrame(), 50);
  EXPECT_EQ(slider->outFrame(), 70);
  transport->updateEditInfo(LmrEditInfo(EditInfoSourceBin, EditInfoChangedMarkIn, 30, 0));
  EXPECT_EQ(slider->inFrame(), 30);
  EXPECT_EQ(slider->outFrame(), 70);
}

TEST_F(Transport, RecordButtonBlinksOnlyWhileCapturing) {
  Mode(LMR::ViewerModeCapture);
  VyxPushButton* record = Button("recordButton");
  // The icon's cache key changes when another icon is set, which tells the lit button from the
  // plain one without comparing pixels.
  const qint64 plain = record->icon().cacheKey();
  LmrDataSingleton::setCapturing(true);
  std::vector<bool> flashing;
  for (int tick = 0; tick < 7; ++tick) {
    QMetaObject::invokeMethod(transport.get(), "timerTick");
    flashing.push_back(record->icon().cacheKey() != plain);
  }
  // Ticks 1 to 7 of the shared counter: on for 1, 2; off for 3, 4, 5; on for 6, 7.
  EXPECT_EQ(flashing, (std::vector<bool>{true, true, false, false, false, true, true}));
  LmrDataSingleton::setCapturing(false);
  // One tick after the end of a capture has to bring the plain icon back, in whatever phase the
  // blinking stopped.
  QMetaObject::invokeMethod(transport.get(), "timerTick");
  EXPECT_EQ(record->icon().cacheKey(), plain);
}

TEST_F(Transport, LoopIsKeptForPlaybackOnly) {
  state->guiStates[1].clipPath = QStringLiteral("/clips/a.mov");
  Mode(LMR::ViewerModePlayback);
  // Flag 1 allows looping in this mode, while flag 25 holds whether it is on.
  state->guiStates[1].guiFlags[1] = true;
  transport->loop();
  EXPECT_TRUE(transport->isLoopEnabled());
  // The player reads looping from key 16 of the framework: -1 while on, 0 while off.
  EXPECT_EQ(state->framework.QueryInt64(16), -1);
  // loop() itself stores nothing; the setting is written by this call, so it still reads true
  // after the next loop() has turned looping off.
  transport->savePersistantGUISettings();
  EXPECT_TRUE(QSettings().value(QStringLiteral("viewer/loop_playback")).toBool());
  transport->loop();
  EXPECT_FALSE(transport->isLoopEnabled());
  EXPECT_EQ(state->framework.QueryInt64(16), 0);
  // A mode that does not allow loop ignores it.
  Mode(LMR::ViewerModeCapture);
  state->guiStates[0].guiFlags[1] = false;
  transport->loop(true, true);
  EXPECT_FALSE(state->guiStates[0].guiFlags[25]);
  // A new bar reads the setting back.
  state->guiStates[1].guiFlags[25] = false;
  // Flag 25 has just been cleared in the shared state, so only the stored setting can have turned
  // it on again.
  LmrTransport again(nullptr, state.get());
  EXPECT_TRUE(state->guiStates[1].guiFlags[25]);
}

// ---- recording and output to tape ----

TEST_F(Transport, TrackMasks) {
  // Bit 0 of a print mask is the video track and bits 1 to 16 are the audio channels. All of them
  // give 17 set bits, 0x1FFFF, and the first channel alone gives 2.
  bool all[16], none[16] = {}, first[16] = {};
  for (bool& b : all) b = true;
  first[0] = true;
  EXPECT_EQ(LmrTransport::printTrackMask(true, all), 0x1FFFF);
  EXPECT_EQ(LmrTransport::printTrackMask(false, first), 2);
  EXPECT_EQ(LmrTransport::printTrackMask(true, none), 1);
  struct Case {
    int channels;
    long long mask;
  };
  for (const Case& c : {Case{0, 3}, Case{2, 3}, Case{7, 3}, Case{8, 17}, Case{15, 17}, Case{16, 257}})
    EXPECT_EQ(LmrTransport::captureTrackMask(c.channels), c.mask) << c.channels;
}

class Recording : public Transport {
protected:
  void SetUp() override {
    // The base fixture comes first because it clears the settings, which would wipe the capture
    // path stored below.
    Transport::SetUp();
    // Ends in a slash, as the clip path is made by putting the file name directly behind the
    // folder.
    folder = QString::fromStdString(vyxtest::MakeTempFolder("capture")) + QLatin1Char('/');
    lmrtest::Store(QStringLiteral("prefs/capture_path"), folder);
    state->deviceFormat = VyxVideoFormat(1920, 1080, 30000, 1001, true, false).Query();
    state->audioFormat.SetChannelCount(16);
    Mode(LMR::ViewerModeCapture);
  }
  QString folder;
};

TEST_F(Recording, ClipNamesAndTheRecordCommand) {
  struct Case {
    const char* stored;
    const char* file;
  };
  // An empty name and one of blanks alone both fall back to the default name; blanks within a name
  // are kept.
  const Case cases[] = {{"", "untitled.mov"}, {"   ", "untitled.mov"}, {"my take 1.mov", "my take 1.mov"}};
  for (const Case& c : cases) {
    lmrtest::Store(QStringLiteral("capture/full_clip_name"), QString::fromUtf8(c.stored));
    // sets logs the setters in the order they were called, and the checks on that order need a log
    // of this round alone.
    state->sets.clear();
    state->Clear();
    QSignalSpy started(transport.get(), &LmrTransport::captureStarted);
    BoxAnswer question;  // a new file asks nothing
    // Were a question to come up after all, Cancel would end it, and the checks below would show
    // it.
    auto timer = AnswerNextBox(question, QStringLiteral("Cancel"));
    transport->crashRecord();
    EXPECT_FALSE(question.seen) << c.stored;
    EXPECT_EQ(state->clipPath(), folder + QString::fromUtf8(c.file));
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(LmrDataSingleton::capturing());
    ASSERT_FALSE(state->commands.empty());
    StreamsDataControl& record = state->commands.back();
    EXPECT_EQ(record.QueryInt64(1), 13);
    EXPECT_EQ(record.QueryInt64(2), -1);  // no deck timecode
    // Plain capture; the media is set before the clip path.
    EXPECT_EQ(state->modeSets.front() % 10, 0);
    ASSERT_GE(state->sets.size(), 3u);
    // The second search starts at the media entry, so it finds the clip path only if that was set
    // afterwards. The check in between keeps the end iterator from being used as a real entry.
    auto media = std::find(state->sets.begin(), state->sets.end(), "media");
    ASSERT_NE(media, state->sets.end());
    EXPECT_NE(std::find(media, state->sets.end(), "mode " + state->clipPath().toStdString()), state->sets.end());
    EXPECT_EQ(std::find(state->sets.begin(), media, "clip"), media);
    // crashRecord() leaves the flag set; the next round would then count as a second press and ask
    // for a stop instead of recording.
    LmrDataSingleton::setCapturing(false);
  }
  EXPECT_EQ(state->clipRecord.QueryInt64(1), 8);
  // Width and height come from the device format and the channel count from the audio format, both
  // given in SetUp().
  EXPECT_EQ(state->media.QueryInt64(13), 1920);
  EXPECT_EQ(state->media.QueryInt64(14), 1080);
  EXPECT_EQ(state->media.QueryInt64(2), (long long)StreamsFourccCode('2', 'v', 'u', 'y'));
  EXPECT_EQ(state->media.QueryAudioBase(7).GetChannelCount(), 16u);
  EXPECT_EQ(state->media.QueryAudioBase(7).GetRate(), 48000u);
  EXPECT_EQ(state->media.QueryInt64(19), 3);
}

TEST_F(Recording, DeckTimecodeAndPreviewRateInTheRecordCommand) {
  lmrtest::Store(QStringLiteral("capture/full_clip_name"), QStringLiteral("a.mov"));
  lmrtest::Store(QStringLiteral("viewer/canvas_rate_mode"), 2);
  state->deckRemote = true;
  state->deckOnline = true;
  transport->setDeckOffset(108000);
  transport->crashRecord();
  ASSERT_FALSE(state->commands.empty());
  // Key 13 passes on the stored preview rate mode. Key 2 carries the deck's position, which needs
  // the deck both online and under remote control; without the deck it is -1.
  EXPECT_EQ(state->commands.back().QueryInt64(13), 2);
  EXPECT_EQ(state->commands.back().QueryInt64(2), 108000);
}

TEST_F(Recording, RefusalsAndASecondPress) {
  lmrtest::Store(QStringLiteral("capture/full_clip_name"), QStringLiteral("a.mov"));
  // A second press while capturing asks the viewer to stop, nothing else.
  LmrDataSingleton::setCapturing(true);
  QSignalSpy stop(transport.get(), &LmrTransport::requestStop);
  transport->crashRecord();
  ASSERT_EQ(stop.count(), 1);
  EXPECT_EQ(stop.at(0).at(0).toString(), "Already capturing");
  EXPECT_TRUE(state->commands.empty());
  LmrDataSingleton::setCapturing(false);

  // Not in capture mode: nothing.
  Mode(LMR::ViewerModePlayback);
  // No spy or box is needed here: outside capture mode the call returns without a command and
  // without a question.
  transport->crashRecord();
  EXPECT_TRUE(state->commands.empty());
  Mode(LMR::ViewerModeCapture);

  // An existing file: Cancel sends nothing, Overwrite records.
  QFile existing(folder + QStringLiteral("a.mov"));
  // An empty file is enough, since its mere existence raises the question.
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  // Cancel has to come first: Overwrite leaves a command behind and sets the capturing flag, and
  // neither is cleared between the rounds.
  for (const char* answerText : {"Cancel", "Overwrite"}) {
    BoxAnswer answer;
    auto timer = AnswerNextBox(answer, QString::fromLatin1(answerText));
    transport->crashRecord();
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "File Already Exists");
    EXPECT_EQ(answer.text, "A following file already exists.\n\n" + folder + "a.mov\n");
    EXPECT_EQ(answer.informative, "Do you wish to overwrite this file?");
    EXPECT_EQ(state->commands.empty(), QString::fromLatin1(answerText) == "Cancel") << answerText;
  }
  LmrDataSingleton::setCapturing(false);
  state->Clear();

  // A capture folder that is not there.
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QStringLiteral("gone/"));
  BoxAnswer answer;
  auto timer = AnswerNextBox(answer, QStringLiteral("OK"));
  transport->crashRecord();
  EXPECT_TRUE(answer.seen);
  EXPECT_EQ(answer.title, "Capture error");
  EXPECT_TRUE(state->commands.empty());
  // A start that was refused must leave the flag unset, or the next press would be taken for a
  // stop.
  EXPECT_FALSE(LmrDataSingleton::capturing());
}

TEST_F(Recording, CaptureFromTapeList) {
  lmrtest::Store(QStringLiteral("capture/full_clip_name"), QStringLiteral("tape.mov"));
  state->deckTimeBase = VyxTimeBase(25, 1);
  state->deckDropFrame = false;
  state->deviceFormat = VyxVideoFormat(1920, 1080, 25, 1, true, false).Query();
  strcpy(state->markInText, "01:00:00:00");
  strcpy(state->markOutText, "01:00:10:00");
  state->deckRemote = true;
  state->deckOnline = true;
  // Enables the tape record button, as a click on a disabled one would do nothing and leave the
  // lists empty.
  transport->updateTransportBasedOnDeckMode(0, true, true);
  Button("tapeRecordButton")->click();
  EXPECT_EQ(state->modeSets.front() % 10, 1);  // capture from the deck
  auto text = [&](int key) { return state->edl.QueryPath(key).QueryString(); };
  StreamsPath p;
  state->edl.QueryType(12, p, 0);
  // The out point's frame is recorded too: ten seconds at 25 are 250 frames, and one more makes 10
  // seconds and 1 frame.
  EXPECT_EQ(p.QueryString(), "00:00:10:01");
  state->edl.QueryType(14, p, 0);
  EXPECT_EQ(p.QueryString(), "01:00:00:00");
  state->edl.QueryType(15, p, 0);
  EXPECT_EQ(p.QueryString(), "01:00:10:00");
  (void)text;
  EXPECT_EQ(state->edl.QueryInt64(13, 0), 257);  // video and 16 channels
  EXPECT_EQ(state->edl.QueryInt64(16, 0), (long long)Vyx_FrameRate2500);
  // Key 3 tells the engine the kind of edit: 4 for a capture from tape, against 3 and 2 for the
  // two kinds of print.
  EXPECT_EQ(state->edit.QueryInt64(3), 4);
  EXPECT_EQ(state->edit.QueryInt64(5), (long long)Vyx_FrameRate2500);
  EXPECT_EQ(state->edit.QueryPath(9).QueryString(), "mov");
  EXPECT_TRUE(LmrDataSingleton::capturing());
  EXPECT_TRUE(LmrDataSingleton::batchCapturing());
  ASSERT_FALSE(state->commands.empty());
  StreamsDataControl& begin = state->commands.back();
  EXPECT_EQ(begin.QueryInt64(1), 32);
  // The engine receives the static callback and the bar's address as plain integers and hands the
  // address back with each message, so the bar has to exist for as long as the engine may call.
  EXPECT_EQ(begin.QueryInt64(11), (long long)(intptr_t)&LmrTransport::captureCallbackStatic);
  EXPECT_EQ(begin.QueryInt64(12), (long long)(intptr_t)transport.get());
}

TEST_F(Recording, DropFrameTextsWithADot) {
  lmrtest::Store(QStringLiteral("capture/full_clip_name"), QStringLiteral("df.mov"));
  state->deckTimeBase = VyxTimeBase(30000, 1001);
  state->deckDropFrame = true;
  // The dot in the first text is accepted as a separator; the list holds the same time with the
  // semicolon that marks drop frame.
  strcpy(state->markInText, "00:59:59.29");
  strcpy(state->markOutText, "01:00:00;02");
  state->deckRemote = true;
  // The tape record button follows remote control alone, so the VTR may be reported offline here.
  transport->updateTransportBasedOnDeckMode(0, true, false);
  Button("tapeRecordButton")->click();
  StreamsPath p;
  state->edl.QueryType(14, p, 0);
  EXPECT_EQ(p.QueryString(), "00:59:59;29");
  // The tenth minute drops no frame numbers: 59;29, 00;00, 00;01, 00;02.
  state->edl.QueryType(12, p, 0);
  EXPECT_EQ(p.QueryString(), "00:00:00;04");
}

TEST_F(Recording, PrintToTape) {
  Mode(LMR::ViewerModeEditToTape);
  state->deckRemote = true;
  state->deckTimeBase = VyxTimeBase(25, 1);
  state->guiStates[2].timeBase = VyxTimeBase(25, 1);
  // No clip chosen in the bin: the information box.
  {
    BoxAnswer answer;
    auto timer = AnswerNextBox(answer, QStringLiteral("OK"));
    transport->updateTransportBasedOnDeckMode(2, true, true);
    Button("tapeRecordButton")->click();
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.text,
              "To perform an Edit-To-Tape you must double-click a clip in the Bin to select it for output.");
    EXPECT_TRUE(state->commands.empty());
  }
  state->guiStates[2].clipPath = folder + QStringLiteral("show.mov");
  strcpy(state->markInText, "10:00:00:00");
  // Operation 1 asks for an assemble edit and 0 for an insert, which reach the engine as kinds 3
  // and 2.
  state->ettOperation = 1;
  for (bool& b : state->ettAudioArmed) b = false;
  state->ettAudioArmed[0] = state->ettAudioArmed[1] = true;
  // The bar emits this signal to ask for the clip's range and reads the answer from the same
  // object, so the handler has to run directly, before the emit returns.
  QObject::connect(transport.get(), &LmrTransport::getEditInfo, [](LmrEditInfo& info) {
    info.setMediaIn(0);
    info.setMediaOut(249);
    info.setMarkIn(25);
    info.setMarkOut(74);
  });
  Button("tapeRecordButton")->click();
  EXPECT_EQ(state->modeSets.back(), 31);
  // The marks also become the range to play, frames 25 to 74, before any command goes out.
  EXPECT_EQ(state->framework.QueryInt64(17), 25);
  EXPECT_EQ(state->framework.QueryInt64(18), 74);
  Sent sent = state->Sent();
  ASSERT_EQ(sent.size(), 2u);
  // Command 26 with the in point precedes command 32, which starts the edit.
  EXPECT_EQ(sent[0][0], 26);
  EXPECT_EQ(sent[0][1], 25);
  EXPECT_EQ(sent[1][0], 32);
  EXPECT_EQ(state->commands[1].QueryInt64(11), (long long)(intptr_t)&LmrTransport::editCallbackStatic);
  EXPECT_EQ(state->edit.QueryInt64(3), 3);  // assemble
  // Laid out as in printTrackMask(): 1 for video, 2 and 4 for the two armed audio channels.
  EXPECT_EQ(state->edl.QueryInt64(13, 0), 1 | 2 | 4);
  StreamsPath p;
  // Frames 25 to 74 are 50 with both ends counted, two seconds at 25. The last frame lies 49 after
  // the first, 1 second and 24 frames, and the deck's out point lies just as far behind its in
  // point of 10:00:00:00.
  const std::pair<int, const char*> texts[] = {
      {10, "00:00:00:00"}, {11, "00:00:01:24"}, {12, "00:00:02:00"}, {14, "10:00:00:00"}, {15, "10:00:01:24"}};
  for (const auto& t : texts) {
    state->edl.QueryType(t.first, p, 0);
    EXPECT_EQ(p.QueryString(), t.second) << t.first;
  }
  EXPECT_TRUE(state->ettActive);
  EXPECT_TRUE(LmrDataSingleton::batchCapturing());
  // A second print before the engine ends does nothing.
  state->Clear();
  // The edit is still marked active in the state, which is what blocks this click; clearing that
  // mark below lets the next one through.
  Button("tapeRecordButton")->click();
  EXPECT_TRUE(state->commands.empty());
  // Insert for operation 0.
  state->ettActive = false;
  state->ettOperation = 0;
  Button("tapeRecordButton")->click();
  EXPECT_EQ(state->edit.QueryInt64(3), 2);
}

TEST_F(Transport, CallbackAnswers) {
  QSignalSpy stopped(transport.get(), &LmrTransport::captureStopped);
  const intptr_t self = intptr_t(transport.get());
  struct Case {
    int64_t msg, answer;
  };
  // The capture callback answers 0 to every message here but 2, which gets -1. With no bar to hand
  // the message to, both callbacks answer -1.
  for (const Case& c : {Case{1, 0}, Case{2, -1}, Case{3, 0}, Case{4, 0}, Case{0, 0}}) {
    EXPECT_EQ(LmrTransport::captureCallbackStatic(c.msg, self), c.answer) << c.msg;
    EXPECT_EQ(LmrTransport::captureCallbackStatic(c.msg, 0), -1) << c.msg;
    EXPECT_EQ(LmrTransport::editCallbackStatic(c.msg, 0), -1) << c.msg;
  }
  // One of the five messages reports the end of the capture; the calls without a bar add nothing.
  EXPECT_EQ(stopped.count(), 1);
}

TEST_F(Transport, EndOfPrintSelectsEditToTapeOnTheGuiThread) {
  state->mode = LMR::ViewerModeCapture;
  // Forgets the modes set so far, so that an empty list below proves that the worker set none.
  state->modeSets.clear();
  QSignalSpy stopped(transport.get(), &LmrTransport::captureStopped);
  const intptr_t self = intptr_t(transport.get());
  std::vector<int64_t> answers;
  // The engine calls back from a thread of its own, which this worker stands in for.
  std::thread worker([&] {
    for (int64_t msg : {1, 4, 0}) answers.push_back(LmrTransport::editCallbackStatic(msg, self));
  });
  // Joining first makes the answers ready to read, and no event is processed meanwhile, so work
  // queued for the GUI thread is still pending.
  worker.join();
  EXPECT_EQ(answers, (std::vector<int64_t>{0, 0, 0}));
  // Nothing changed on the worker: the re-selection waits for the GUI thread.
  EXPECT_EQ(state->mode, LMR::ViewerModeCapture);
  EXPECT_TRUE(state->modeSets.empty());
  // Delivers the queued call, on the thread that owns the widgets.
  QCoreApplication::processEvents();
  EXPECT_EQ(state->mode, LMR::ViewerModeEditToTape);
  EXPECT_EQ(state->modeSets.back(), 30);
  EXPECT_EQ(stopped.count(), 1);
}

// A print that failed is told on the GUI thread, with the edit engine's
// text (the reason and the deck's last time code), in a box that holds up
// nothing; a print that went well says nothing.
TEST_F(Transport, AFailedPrintIsToldWithTheEnginesText) {
  const QString told =
      "The print to tape failed: Connection failure. The deck's last time code was 01:00:20:08.";
  for (bool failed : {true, false}) {
    SCOPED_TRACE(failed);
    {
      // The lock ends with this block, before the worker starts. Held any longer, it would block a
      // callback that takes the same mutex, and join() would never return.
      std::lock_guard<std::mutex> g(state->mutex);
      StreamsPath text(failed ? told.toUtf8().constData() : "Finished");
      state->editStatus.SetType(0, StreamsPath(text));
    }
    const intptr_t self = intptr_t(transport.get());
    std::thread worker([&] {
      // The failing run differs by message 4 and by the text stored above; both runs end with 0.
      for (int64_t msg : failed ? std::vector<int64_t>{1, 2, 4, 0} : std::vector<int64_t>{1, 2, 0})
        LmrTransport::editCallbackStatic(msg, self);
    });
    worker.join();
    QCoreApplication::processEvents();
    QMessageBox* shown = nullptr;
    // The box is not waited for, so it is looked up among the open windows by its object name.
    // Only a visible one counts, as a closed box may still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w))
        if (box->objectName() == QLatin1String("PrintFailed") && box->isVisible()) shown = box;
    if (!failed) {
      EXPECT_EQ(shown, nullptr);
      continue;
    }
    ASSERT_NE(shown, nullptr) << "the failure is told";
    EXPECT_EQ(shown->text(), told);
    // Closes the box and lets pending events run, so that the round without a failure does not
    // find this one still open.
    shown->accept();
    QCoreApplication::processEvents();
  }
}

}  // namespace
