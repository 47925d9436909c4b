/*
 * Turns the viewer's transport buttons, frame slider and deck shuttle into command records written
 * to the viewer state, which holds the play speed, the play type and a set of flags and marks per
 * mode. Settings travel as records too and have to be set before the command that uses them. Mark
 * changes leave as edit infos, and changes from elsewhere come in through updateEditInfo. A timer
 * polls play and deck state to keep the buttons right. Recording is prepared in record(), then
 * started directly or handed to the deck as an edit, whose callbacks report back through queued
 * calls.
 */
#include "lmrtransport.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "lmrcaptureengine.h"
#include "lmrcapturesetup.h"
#include "lmrcliplog.h"
#include "lmrdashboard.h"
#include "lmrdatasingleton.h"
#include "lmrenginedata.h"
#include "lmrframeslider.h"
#include "lmrmodulesettings.h"
#include "lmrpreferences.h"
#include "lmrshuttlecontrol.h"
#include "lmrviewerstate.h"
#include "streamscodecaviddnx.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataedit.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "streamsfourcc.h"
#include "streamsmetadata.h"
#include "vyxcontrols.h"
#include "vyxpixelformat.h"
#include "vyxtimecode.h"
#include "vyxvideoformat.h"

namespace {

// GUI-state flags by position.
enum Flag {
  kLoopAllowed = 1,
  // kSetIn to kGotoOut have to stay consecutive and in this order: setViewerMode enables nine
  // buttons by reading guiFlags at kSetIn + i. For i = 6 that is 8, kStepForward, and the seventh
  // button in its table is the step-forward one.
  kSetIn = 2,
  kSetOut = 3,
  kGotoIn = 4,
  kBackward = 5,
  kStepBackward = 6,
  kPlayPause = 7,
  kStepForward = 8,
  kForward = 9,
  kGotoOut = 10,
  kTapeRecord = 12,
  kRecord = 13,
  kFrameGrab = 14,
  kLogClip = 15,
  kDashboardIn = 16,
  kDashboardOut = 17,
  kShuttle = 20,
  kShowPosition = 21,
  kShowMarkedArea = 22,
  kHasClip = 23,
  kLoopOn = 25,
};

// Integer division drops the fraction, so 30000/1001 gives 29 and 60000/1001 gives 59. A time base
// without a positive frame duration gives 0 instead of dividing by zero.
long long WholeFps(const VyxTimeBase& timeBase) {
  const int64_t duration = timeBase.GetFrameDuration();
  return duration > 0 ? timeBase.GetFrameTimeScale() / duration : 0;
}

bool ShiftHeld() { return QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

// The frame has to be zero or more: it is cast to 32 bits unsigned, where -1 would become
// 4294967295.
QString TimecodeText(long long frame, const VyxTimeBase& timeBase, bool dropFrame) {
  char text[32] = {};
  VyxTimeCode(uint32_t(frame)).QueryString(text, timeBase, dropFrame);
  return QString::fromLatin1(text);
}

// Read in the form the time-code fields show and TimecodeText writes: above
// 30 frames a second, two pictures a tape frame.
long long ParseTimecode(const QByteArray& text, const VyxTimeBase& timeBase, bool dropFrame) {
  return (long long)VyxTimeCode(text.constData(), timeBase, dropFrame, true).QueryFrame();
}

// The edit list takes its timecodes as text wrapped in a path object, at index 0 of the key. Both
// tape operations below use key 12 for the duration and 14 and 15 for the first and last tape
// frame; outputToTape adds 10 and 11 for the source range.
void SetPathText(StreamsDataEdl& edl, int key, const QString& text) {
  StreamsPath path(text.toUtf8().constData());
  edl.SetType(key, path, 0);
}

}  // namespace

// The state is kept as a plain pointer. It has to outlive the transport, since each timer tick
// reads it.
LmrTransport::LmrTransport(QWidget* parent, LmrViewerState* state)
    : QFrame(parent),
      m_state(state),
      m_wasPlaying(false),
      m_speedBeforeScrub(100),
      m_deckOffset(-1),
      m_timer(nullptr) {
  setObjectName(QStringLiteral("transport"));
  setMaximumHeight(78);

  m_frameSlider = new LmrFrameSlider(Qt::Horizontal, this);
  m_frameSlider->setSingleStep(1);
  m_frameSlider->setPageStep(10);
  m_frameSlider->setContentsMargins(0, 0, 0, 0);
  m_frameSlider->setRange(0, 0);
  m_frameSlider->setValue(0);
  auto* shuttlePage = new QWidget(this);
  shuttlePage->setStyleSheet(QStringLiteral("QWidget {background: transparent;}"));
  shuttlePage->setContentsMargins(0, 0, 0, 0);
  auto* shuttleLayout = new QHBoxLayout(shuttlePage);
  shuttleLayout->setContentsMargins(0, 0, 0, 0);
  m_shuttle = new LmrShuttleControl(shuttlePage);
  m_shuttle->setContentsMargins(0, 0, 0, 0);
  shuttleLayout->addWidget(m_shuttle, 0, Qt::AlignCenter);
  m_sliderStack = new QStackedLayout;
  m_sliderStack->setContentsMargins(0, 0, 0, 0);
  // The order of these two calls fixes the page numbers setViewerMode uses: 0 is the frame slider,
  // 1 the deck shuttle.
  m_sliderStack->addWidget(m_frameSlider);
  m_sliderStack->addWidget(shuttlePage);

  // The object name is what button() searches by. Without a focus policy a click leaves the
  // keyboard focus where it was, for example in a timecode field.
  auto make = [this](const char* name, bool checkable, QWidget* parent) {
    auto* b = new VyxPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(40);
    b->setCheckable(checkable);
    b->setChecked(false);
    return b;
  };
  // The tip comes from the term table under the key, with the English text as the fallback when
  // the table has no entry.
  auto tip = [](VyxPushButton* b, const char* key, const char* text) {
    b->setToolTip(LMR::termDB.value(QString::fromLatin1(key), QString::fromLatin1(text)));
  };
  m_loopButton = make("loopButton", true, this);
  m_setInButton = make("setInpointButton", false, this);
  m_setOutButton = make("setOutpointButton", false, this);
  m_inButton = make("inpointButton", false, this);
  m_backwardButton = make("backwardButton", false, this);
  m_stepBackwardButton = make("stepBackwardButton", false, this);
  m_playPauseButton = make("playPauseButton", true, this);
  m_stepForwardButton = make("stepForwardButton", false, this);
  m_forwardButton = make("forwardButton", false, this);
  m_outButton = make("outpointButton", false, this);
  m_tapeRecordButton = make("tapeRecordButton", false, this);
  tip(m_tapeRecordButton, "tape_record_button_tip", "Start tape capture");
  m_recordButton = make("recordButton", false, this);
  tip(m_recordButton, "record_button_tip", "Start capture");
  // Built but never shown: no parent, no layout.
  m_cameraButton = make("cameraButton", false, nullptr);
  tip(m_cameraButton, "frame_grab_button_tip", "Grab current frame as a still");
  m_logClipButton = make("logclipButton", false, this);
  tip(m_logClipButton, "log_clip_button_tip", "Log clip");

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(m_loopButton);
  row->addWidget(m_setInButton);
  row->addWidget(m_setOutButton);
  row->addStretch();
  for (VyxPushButton* b : {m_inButton, m_backwardButton, m_stepBackwardButton, m_playPauseButton,
                           m_stepForwardButton, m_forwardButton, m_outButton})
    row->addWidget(b);
  row->addStretch();
  row->addWidget(m_logClipButton);
  row->addWidget(m_tapeRecordButton);
  row->addWidget(m_recordButton);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 10);
  layout->setSpacing(0);
  layout->addLayout(m_sliderStack);
  layout->addLayout(row);

  // The normal icon is kept so that timerTick can put it back after a flash.
  m_recordIcon = m_recordButton->icon();
  m_recordFlashIcon = QIcon(QStringLiteral(":/vyxapp/media/slate/record2-hover.png"));

  // The slider's signals are queued, so their slots run from the event loop once the slider has
  // finished its own mouse handling, and still in the order they were sent: a press is handled
  // before its release.
  connect(m_frameSlider, &LmrFrameSlider::jumpedToFrame, this, &LmrTransport::gotoFrame, Qt::QueuedConnection);
  connect(m_frameSlider, &QSlider::sliderPressed, this, &LmrTransport::startScrub, Qt::QueuedConnection);
  connect(m_frameSlider, &QSlider::sliderReleased, this, &LmrTransport::endScrub, Qt::QueuedConnection);
  connect(m_frameSlider, &LmrFrameSlider::inPointChanged, this, &LmrTransport::frameShuttleChangedInPoint,
          Qt::QueuedConnection);
  connect(m_frameSlider, &LmrFrameSlider::outPointChanged, this, &LmrTransport::frameShuttleChangedOutPoint,
          Qt::QueuedConnection);
  connect(m_shuttle, &LmrShuttleControl::speedChanged, this, &LmrTransport::deckShuttleChangedSpeed,
          Qt::QueuedConnection);
  // loop() has three overloads. The lambda picks the plain toggle; passed on directly, the bool of
  // clicked() would land in forceValue.
  connect(m_loopButton, &QPushButton::clicked, this, [this] { loop(); });
  connect(m_setInButton, &QPushButton::clicked, this, &LmrTransport::markInPoint);
  connect(m_setOutButton, &QPushButton::clicked, this, &LmrTransport::markOutPoint);
  // Reached through a signal, gotoInPoint sees a non-null sender() and cues to the mark. A plain
  // call without Shift moves the mark instead, so the way this is connected matters.
  connect(m_inButton, &QPushButton::clicked, this, &LmrTransport::gotoInPoint);
  connect(m_backwardButton, &QPushButton::clicked, this, &LmrTransport::back);
  connect(m_stepBackwardButton, &QPushButton::clicked, this, &LmrTransport::stepBack);
  connect(m_playPauseButton, &QPushButton::clicked, this, &LmrTransport::playPause);
  connect(m_stepForwardButton, &QPushButton::clicked, this, &LmrTransport::stepForward);
  connect(m_forwardButton, &QPushButton::clicked, this, &LmrTransport::forward);
  connect(m_outButton, &QPushButton::clicked, this, &LmrTransport::gotoOutPoint);
  connect(m_tapeRecordButton, &QPushButton::clicked, this, &LmrTransport::controlRecord);
  connect(m_recordButton, &QPushButton::clicked, this, &LmrTransport::crashRecord);
  connect(m_cameraButton, &QPushButton::clicked, this, &LmrTransport::frameGrab);
  connect(m_logClipButton, &QPushButton::clicked, this, &LmrTransport::logClip);

  // This fills the stored loop flag and leaves the button and the engine alone; setViewerMode
  // applies the flag to both through loop().
  loadPersistantGUISettings();
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &LmrTransport::timerTick);
  m_timer->start(200);
}

// The camera button has no parent, so Qt would not delete it along with the other buttons.
LmrTransport::~LmrTransport() { delete m_cameraButton; }

// The camera button is tested by hand because findChild looks through the children of the
// transport, and that button is not one of them. The result is null when no button has the name.
VyxPushButton* LmrTransport::button(const char* objectName) const {
  if (m_cameraButton->objectName() == QLatin1String(objectName)) return m_cameraButton;
  return findChild<VyxPushButton*>(QString::fromLatin1(objectName));
}

// Returns a reference into the viewer state for the mode it is in at the time of the call, so
// writes through it change the stored flags and marks.
ViewerModeGUIState& LmrTransport::guiState() { return guiState(m_state->mode); }

// A mode outside 0 to 2 falls back to slot 0, so the index stays within the three slots.
ViewerModeGUIState& LmrTransport::guiState(int mode) {
  if (mode < 0 || mode > 2) mode = 0;
  return m_state->guiStates[mode];
}

// Sends value, count and speed with the command in one record. Commands that need fewer fields
// build their own record and leave the rest unset.
void LmrTransport::writeCommand(long long command, long long value, long long count, long long speed) {
  StreamsDataControl control(StreamsDataControl::kCommand, command);
  control.SetType(StreamsDataControl::kValue, value);
  control.SetType(StreamsDataControl::kCount, count);
  control.SetType(StreamsDataControl::kSpeed, speed);
  m_state->Write(control);
}

// What a and b hold depends on the kind: for EditInfoChangedMarks they are the in and out frames,
// for a single mark a is the frame. The transport source stamped on the info is what lets
// updateEditInfo skip the transport's own changes.
void LmrTransport::emitEditInfo(int kind, long long a, long long b, bool mouseDrag) {
  LmrEditInfo info(EditInfoSourceTransport, kind, a, b);
  info.setMouseDrag(mouseDrag);
  emit setEditInfo(info);
}

QString LmrTransport::settingsString(QString key) {
  return LmrPreferences::settingsString(QStringLiteral("viewer"), key);
}

// Slot 1 is the one loaded and saved, whatever mode the viewer is in. A setting that was never
// stored reads as off.
void LmrTransport::loadPersistantGUISettings() {
  if (m_state == nullptr) return;
  QSettings settings;
  m_state->guiStates[1].guiFlags[kLoopOn] = settings.value(settingsString(QStringLiteral("loop_playback")), false).toBool();
}

void LmrTransport::savePersistantGUISettings() {
  if (m_state == nullptr) return;
  QSettings settings;
  settings.setValue(settingsString(QStringLiteral("loop_playback")), m_state->guiStates[1].guiFlags[kLoopOn]);
  // Writes the setting out now instead of leaving it to QSettings to do later.
  settings.sync();
}

// Hands the marks, media range, loop state and preview rate of the current mode to the framework.
// The record is queried first so that fields not touched here keep their values. Loop is written
// as -1 for on and 0 for off, as in loop().
void LmrTransport::startupDevice(int) {
  StreamsDataFramework framework;
  m_state->Query(framework);
  const ViewerModeGUIState& g = guiState();
  framework.SetType(StreamsDataFramework::kPreviewRate, (long long)LmrPreferences::capturePreviewRate());
  framework.SetType(StreamsDataFramework::kInPoint, g.markIn);
  framework.SetType(StreamsDataFramework::kOutPoint, g.markOut);
  framework.SetType(StreamsDataFramework::kFirstFrame, g.mediaIn);
  framework.SetType(StreamsDataFramework::kLastFrame, g.mediaOut);
  framework.SetType(StreamsDataFramework::kLoop, isLoopEnabled() ? -1LL : 0LL);
  m_state->Set(framework);
}

void LmrTransport::shutdownDevice(int) {}

// Does nothing in a mode that does not allow looping. With forceValue the flag takes value,
// otherwise it flips: an off flag becomes on, the button is checked and the framework gets -1.
// Flag, button and framework change together because isLoopEnabled reads the button while
// setViewerMode reads the flag.
void LmrTransport::loop(bool forceValue, bool value) {
  ViewerModeGUIState& g = guiState();
  if (!g.guiFlags[kLoopAllowed]) return;
  StreamsDataFramework framework;
  m_state->Query(framework);
  g.guiFlags[kLoopOn] = forceValue ? value : !g.guiFlags[kLoopOn];
  m_loopButton->setChecked(g.guiFlags[kLoopOn]);
  framework.SetType(StreamsDataFramework::kLoop, g.guiFlags[kLoopOn] ? -1LL : 0LL);
  m_state->Set(framework);
}

// With true this switches looping off, since the forced value is false; with false it toggles.
void LmrTransport::loop(bool forceValue) { loop(forceValue, false); }

void LmrTransport::loop() { loop(false, false); }

// Both the mode's permission and the button count, so a button left checked has no effect in a
// mode that does not allow looping.
bool LmrTransport::isLoopEnabled() {
  return m_state != nullptr && guiState().guiFlags[kLoopAllowed] && m_loopButton->isChecked();
}

// Asks on each call and keeps nothing: the deck's transport state while the deck is under remote
// control, otherwise the engine's state. The two use different numbers, 3 and 4 for the deck
// against 2 and 4 for the engine.
bool LmrTransport::isPlaying() {
  if (m_state->deckRemote) {
    StreamsDataProtocolStatus status;
    m_state->Query(status);
    const long long t = status.QueryInt64(StreamsDataProtocolStatus::kTransportState);
    return t == 3 || t == 4;
  }
  StreamsDataFrameworkStatus status;
  m_state->Query(status);
  const long long s = status.QueryInt64(StreamsDataFrameworkStatus::kEngineState);
  return s == 2 || s == 4;
}

// Plays the range the framework holds, sent as a start and a length: marks 100 and 250 go out as
// value 100 and count 150. Speed and type are also stored in the state, because back(), forward()
// and endScrub() send them again later. Playback mode without a loaded clip is ignored.
void LmrTransport::play() {
  if (m_state->getMode() == LMR::ViewerModePlayback && !m_state->isClipLoaded()) return;
  StreamsDataFramework framework;
  m_state->Query(framework);
  const long long in = framework.QueryInt64(StreamsDataFramework::kInPoint);
  const long long out = framework.QueryInt64(StreamsDataFramework::kOutPoint);
  m_state->setPlaySpeed(LMR::ViewerPlaySpeed(100));
  m_state->setPlayType(8);
  writeCommand(m_state->getMode() == LMR::ViewerModeCapture ? 7 : 8, in, out - in, 100);
}

// The speed is set to 0 first because the command carries the stored speed. The play type is left
// alone, which is what lets endScrub resume in the same way.
void LmrTransport::pause() {
  m_state->setPlaySpeed(LMR::ViewerPlaySpeed(0));
  StreamsDataControl control(StreamsDataControl::kCommand, 11LL);
  control.SetType(StreamsDataControl::kSpeed, (long long)m_state->playSpeed);
  m_state->Write(control);
}

// Decides by the queried state and not by the button, whose check mark the click has already
// flipped. timerTick sets the mark to the real state at its next tick.
void LmrTransport::playPause() {
  if (isPlaying())
    pause();
  else
    play();
}

// The stored speed is moved on before anything is sent. A deck gets that speed scaled for it with
// command 20. A running clip gets its current play type again with the new speed. A stopped clip
// discards the cycled speed and starts at -100 with type 7.
void LmrTransport::back() {
  m_state->cyclePlaySpeed(LMR::ViewerDirectionBackward);
  if (m_state->deckRemote) {
    StreamsDataControl control(StreamsDataControl::kCommand, 20LL);
    control.SetType(StreamsDataControl::kSpeed, (long long)m_state->playbackSpeedScaledForDeck());
    m_state->Write(control);
    return;
  }
  const bool playing = isPlaying();
  if (!playing) {
    m_state->setPlaySpeed(LMR::ViewerPlaySpeed(-100));
    m_state->setPlayType(7);
  }
  StreamsDataControl control(StreamsDataControl::kCommand, playing ? (long long)m_state->playType : 7LL);
  control.SetType(StreamsDataControl::kSpeed, (long long)m_state->playSpeed);
  m_state->Write(control);
}

// The mirror of back(): a stopped clip starts at 100, while a running clip or a deck takes the
// next speed of the cycle.
void LmrTransport::forward() {
  m_state->cyclePlaySpeed(LMR::ViewerDirectionForward);
  if (m_state->deckRemote) {
    StreamsDataControl control(StreamsDataControl::kCommand, 20LL);
    control.SetType(StreamsDataControl::kSpeed, (long long)m_state->playbackSpeedScaledForDeck());
    m_state->Write(control);
    return;
  }
  const bool playing = isPlaying();
  if (!playing) {
    m_state->setPlaySpeed(LMR::ViewerPlaySpeed(100));
    m_state->setPlayType(7);
  }
  StreamsDataControl control(StreamsDataControl::kCommand, playing ? (long long)m_state->playType : 7LL);
  control.SetType(StreamsDataControl::kSpeed, (long long)m_state->playSpeed);
  m_state->Write(control);
}

// With Shift this starts reverse play. The order matters: play() stores type 8 and speed 100, the
// speed is then zeroed, and back() cycles on from 0 instead of from 100.
void LmrTransport::stepBack() {
  if (ShiftHeld()) {
    play();
    m_state->setPlaySpeed(LMR::ViewerPlaySpeed(0));
    back();
    return;
  }
  stepFrame(-1);
}

void LmrTransport::stepForward() {
  if (ShiftHeld()) {
    play();
    m_state->setPlaySpeed(LMR::ViewerPlaySpeed(0));
    forward();
    return;
  }
  stepFrame(1);
}

// The mode picks the command, whether or not the deck is under remote control: 19 in capture and
// edit-to-tape, 2 in playback. The sign of the value gives the direction.
void LmrTransport::stepFrame(int deltaFrame) {
  const LMR::ViewerMode mode = m_state->getMode();
  const bool deckMode = mode == LMR::ViewerModeCapture || mode == LMR::ViewerModeEditToTape;
  StreamsDataControl control(StreamsDataControl::kCommand, deckMode ? 19LL : 2LL);
  control.SetType(StreamsDataControl::kValue, (long long)deltaFrame);
  m_state->Write(control);
}

// Sends the position without moving the slider. A caller that wants the slider to follow sets it
// too, as cueToMark does.
void LmrTransport::gotoFrame(int frame) {
  StreamsDataControl control(StreamsDataControl::kCommand, 1LL);
  control.SetType(StreamsDataControl::kValue, (long long)frame);
  m_state->Write(control);
}

bool LmrTransport::adjustOffsetFor60fps(VyxTimeBase deckTimeBase) {
  return WholeFps(deckTimeBase) <= 30 && WholeFps(guiState().timeBase) > 30;
}

void LmrTransport::cueToInPoint() { cueToMark(true); }

void LmrTransport::cueToOutPoint() { cueToMark(false); }

// A deck cues to the mark by timecode; a clip is paused, moved and resumed
// (from the out point only when looping).
void LmrTransport::cueToMark(bool inPoint) {
  if (m_state->deckRemote) {
    StreamsDataProtocolStatus status;
    m_state->Query(status);
    VyxTimeBase tb = status.QueryTimeBase(StreamsDataProtocolStatus::kDeckTimeBase);
    long long frame = inPoint ? guiState().markIn : guiState().markOut;
    // Picture 600 becomes tape frame 300. So does 601, as the division drops the odd half.
    if (adjustOffsetFor60fps(tb)) frame /= 2;
    StreamsDataControl control(StreamsDataControl::kCommand, 1LL);
    control.SetType(StreamsDataControl::kValue, frame);
    // The deck needs the time base along with the frame to know which timecode is meant.
    control.SetType(StreamsDataControl::kTimeBase, tb);
    m_state->Write(control);
    return;
  }
  // Has to be read before pause(), after which the answer would be that nothing plays.
  const bool playing = isPlaying();
  pause();
  // For a clip the mark comes from the slider, while the deck branch above takes it from the
  // mode's stored state.
  const int f = inPoint ? m_frameSlider->inFrame() : m_frameSlider->outFrame();
  m_frameSlider->setValue(f);
  gotoFrame(f);
  if (playing && (inPoint || isLoopEnabled())) play();
}

// Has two jobs. Reached from the button, or with Shift held, it cues to the in mark; called
// directly without Shift, it asks for the in mark to move to the current position. sender() tells
// the two apart and is null outside a slot started by a signal. In capture mode it acts when the
// deck is under remote control, and a deck position of -1 means unknown and moves nothing.
void LmrTransport::gotoInPoint() {
  const bool bySignal = sender() != nullptr;
  const LMR::ViewerMode mode = m_state->getMode();
  if (mode == LMR::ViewerModePlayback || mode == LMR::ViewerModeEditToTape) {
    if (bySignal || ShiftHeld())
      cueToInPoint();
    else
      emit changedInPointTo(m_frameSlider->value());
  } else if (mode == LMR::ViewerModeCapture && m_state->deckRemote) {
    if (bySignal || ShiftHeld())
      cueToInPoint();
    else if (currentDeckOffset() != -1)
      emit changedInPointTo(int(currentDeckOffset()));
  }
}

// Works like gotoInPoint, with the same test of sender() and Shift, for the out mark.
void LmrTransport::gotoOutPoint() {
  const bool bySignal = sender() != nullptr;
  const LMR::ViewerMode mode = m_state->getMode();
  if (mode == LMR::ViewerModePlayback || mode == LMR::ViewerModeEditToTape) {
    if (bySignal || ShiftHeld())
      cueToOutPoint();
    else
      emit changedOutPointTo(m_frameSlider->value());
  } else if (mode == LMR::ViewerModeCapture && m_state->deckRemote) {
    if (bySignal || ShiftHeld())
      cueToOutPoint();
    else if (currentDeckOffset() != -1)
      emit changedOutPointTo(int(currentDeckOffset()));
  }
}

// Sets the in mark at the current position. Returns 0 when a mark was sent and -1 when the deck
// position is unknown. In playback the slider is updated here as well, because updateEditInfo
// ignores infos that came from the transport.
int LmrTransport::markInPoint() {
  const long long out = guiState().markOut;
  if (m_state->getMode() == LMR::ViewerModePlayback) {
    const int v = m_frameSlider->value();
    // A position behind the out mark would turn the range around, so the out mark moves to the
    // end. With the out mark at 100, a maximum of 500 and the position at 200, the marks become
    // 200 and 500.
    if (v > out) {
      m_frameSlider->setFrameSlider(v, m_frameSlider->maximum());
      emitEditInfo(EditInfoChangedMarks, v, m_frameSlider->maximum());
    } else {
      m_frameSlider->setInFrame(v);
      m_frameSlider->repaint();
      emitEditInfo(EditInfoChangedMarkIn, v);
    }
    return 0;
  }
  const int64_t o = currentDeckOffset();
  if (o == -1) return -1;
  // On tape there is no clip end to move the out mark to, so a position past it is sent as the
  // kind that keeps the duration.
  emitEditInfo(o > out ? EditInfoChangedMarkInKeepDuration : EditInfoChangedMarkIn, o);
  return 0;
}

// The counterpart of markInPoint, with the same return values.
int LmrTransport::markOutPoint() {
  const long long in = guiState().markIn;
  if (m_state->getMode() == LMR::ViewerModePlayback) {
    const int v = m_frameSlider->value();
    // A position before the in mark moves the in mark to the start of the slider. With a minimum
    // of 0, the in mark at 300 and the position at 200, the marks become 0 and 200.
    if (v < in) {
      m_frameSlider->setFrameSlider(m_frameSlider->minimum(), v);
      emitEditInfo(EditInfoChangedMarks, m_frameSlider->minimum(), v);
    } else {
      m_frameSlider->setOutFrame(v);
      m_frameSlider->repaint();
      emitEditInfo(EditInfoChangedMarkOut, v);
    }
    return 0;
  }
  const int64_t o = currentDeckOffset();
  if (o == -1) return -1;
  // On tape the out mark is held at the in mark or later: with the in mark at 300, a position of
  // 250 is sent as 300.
  emitEditInfo(EditInfoChangedMarkOut, qMax<long long>(o, in));
  return 0;
}

// The change comes from the slider itself, so it is passed on without setting the slider again.
// mouseDrag goes along so that receivers can tell a drag from a finished change.
void LmrTransport::frameShuttleChangedInPoint(int frame, bool mouseDrag) {
  emitEditInfo(EditInfoChangedMarkIn, frame, 0, mouseDrag);
}

void LmrTransport::frameShuttleChangedOutPoint(int frame, bool mouseDrag) {
  emitEditInfo(EditInfoChangedMarkOut, frame, 0, mouseDrag);
}

// The speed is saved before pause(), which sets the stored speed to 0. endScrub needs both saved
// values.
void LmrTransport::startScrub() {
  m_wasPlaying = isPlaying();
  m_speedBeforeScrub = m_state->playSpeed;
  if (m_wasPlaying) pause();
}

// Resumes with the stored play type and the speed from before the press. A clip that was stopped
// when the scrub began stays stopped and gets no command.
void LmrTransport::endScrub() {
  if (!m_wasPlaying) return;
  m_state->setPlaySpeed(LMR::ViewerPlaySpeed(m_speedBeforeScrub));
  StreamsDataControl control(StreamsDataControl::kCommand, (long long)m_state->playType);
  control.SetType(StreamsDataControl::kSpeed, (long long)m_speedBeforeScrub);
  m_state->Write(control);
}

void LmrTransport::deckShuttleChangedSpeed(float speed) {
  if (!m_state->deckRemote) return;
  StreamsDataControl control(StreamsDataControl::kCommand, 20LL);
  // Speeds are sent in hundredths of normal speed, cut towards zero: 1.0 becomes 100, -0.5 becomes
  // -50 and -1.257 becomes -125.
  control.SetType(StreamsDataControl::kSpeed, (long long)std::trunc(double(speed) * 100.0));
  m_state->Write(control);
}

// Keeps the stored flag and the widget in step. The control may be null for a flag that has no
// widget here, such as the dashboard ones.
void LmrTransport::setFlag(ViewerModeGUIState& state, int flag, bool on, QWidget* control) {
  state.guiFlags[flag] = on;
  if (control != nullptr) control->setEnabled(on);
}

// Works out the flags of one mode from the deck state and the loaded clip, and enables the widgets
// to match. It runs on every timer tick, so a button enabled elsewhere is put back within a tick
// if these rules say otherwise. A mode out of range is ignored.
void LmrTransport::updateTransportBasedOnDeckMode(int viewerMode, bool deckOn, bool vtrOnline) {
  if (viewerMode < 0 || viewerMode > 2) return;
  ViewerModeGUIState& g = m_state->guiStates[viewerMode];
  auto set = [&](int flag, bool on, QWidget* control) { setFlag(g, flag, on, control); };
  auto common = [&](bool c) {
    set(kBackward, c, m_backwardButton);
    set(kPlayPause, c, m_playPauseButton);
    set(kStepBackward, c, m_stepBackwardButton);
    set(kForward, c, m_forwardButton);
    set(kStepForward, c, m_stepForwardButton);
    set(kGotoIn, c, m_inButton);
    set(kGotoOut, c, m_outButton);
    set(kShuttle, c, m_shuttle);
    set(kDashboardIn, c, nullptr);
    set(kDashboardOut, c, nullptr);
  };
  if (viewerMode == LMR::ViewerModeCapture) {
    // Playing and moving need the deck under remote control. Marking needs it online, since
    // currentDeckOffset gives no position otherwise. Direct recording needs a chosen device and no
    // deck at all.
    common(deckOn);
    set(kTapeRecord, deckOn, m_tapeRecordButton);
    set(kSetIn, vtrOnline, m_setInButton);
    set(kSetOut, vtrOnline, m_setOutButton);
    set(kRecord, m_state->deviceIndex >= 0, m_recordButton);
  } else if (viewerMode == LMR::ViewerModeEditToTape) {
    // The out mark cannot be set here: outputToTape works out the last tape frame from the in mark
    // and the length of the clip's marked range.
    common(deckOn);
    set(kTapeRecord, deckOn, m_tapeRecordButton);
    set(kSetIn, vtrOnline, m_setInButton);
    set(kSetOut, false, m_setOutButton);
    set(kRecord, false, m_recordButton);
  } else {
    // With a clip, playback needs no deck, so the clip path alone decides. Both record buttons are
    // off.
    const bool c = !g.clipPath.isEmpty();
    common(c);
    set(kSetIn, c, m_setInButton);
    set(kSetOut, c, m_setOutButton);
    set(kTapeRecord, false, m_tapeRecordButton);
    set(kRecord, false, m_recordButton);
    set(kLoopAllowed, true, m_loopButton);
  }
}

// The parameter is not used. Everything is read for the mode in the viewer state, so that has to
// be switched before this is called.
void LmrTransport::setViewerMode(LMR::ViewerMode) {
  ViewerModeGUIState& g = guiState();
  m_loopButton->setEnabled(g.guiFlags[kLoopAllowed]);
  // Forcing the stored value, not toggling it, brings the button and the framework to what this
  // mode had before.
  loop(true, g.guiFlags[kLoopOn]);
  VyxPushButton* byFlag[] = {m_setInButton,       m_setOutButton,  m_inButton,      m_backwardButton,
                             m_stepBackwardButton, m_playPauseButton, m_stepForwardButton, m_forwardButton,
                             m_outButton};
  // Relies on the table above having the same order as the flags from kSetIn to kGotoOut.
  for (int i = 0; i < 9; ++i) byFlag[i]->setEnabled(g.guiFlags[kSetIn + i]);
  m_tapeRecordButton->setEnabled(g.guiFlags[kTapeRecord]);
  m_recordButton->setEnabled(g.guiFlags[kRecord]);
  m_cameraButton->setEnabled(g.guiFlags[kFrameGrab]);
  m_logClipButton->setEnabled(g.guiFlags[kLogClip]);
  m_shuttle->setEnabled(g.guiFlags[kShuttle]);
  m_frameSlider->setShowPositionIndicator(g.guiFlags[kShowPosition]);
  m_frameSlider->setShowMarkedArea(g.guiFlags[kShowMarkedArea]);
  if (g.guiFlags[kHasClip]) {
    m_sliderStack->setCurrentIndex(0);
  } else {
    // Without a clip the slider is emptied, so no frame of the previous clip stays behind as its
    // value, and the deck shuttle takes its place.
    m_frameSlider->setMinimum(0);
    m_frameSlider->setMaximum(0);
    m_frameSlider->setValue(0);
    m_sliderStack->setCurrentIndex(1);
  }
}

// Runs every 200 ms. Play and deck state are polled, so the buttons also follow changes that did
// not start here.
void LmrTransport::timerTick() {
  static int flashCounter = 0;
  if (LmrDataSingleton::capturing()) {
    ++flashCounter;
    // Six ticks make one flash cycle of 1.2 seconds, three with each icon. The first cycle starts
    // at count 1, so the flash icon shows for two ticks, then the normal one for three.
    m_recordButton->setIcon(flashCounter % 6 < 3 ? m_recordFlashIcon : m_recordIcon);
  } else {
    flashCounter = 0;
    m_recordButton->setIcon(m_recordIcon);
  }
  m_playPauseButton->setChecked(isPlaying());
  updateTransportBasedOnDeckMode(m_state->mode, m_state->deckRemote, m_state->deckOnline);
}

void LmrTransport::updateEditInfo(LmrEditInfo info) {
  // The transport has already updated its slider for its own changes; taking them in again would
  // set it twice.
  if (info.source() == EditInfoSourceTransport) return;
  switch (info.changed()) {
    case EditInfoChangedClip:
    case EditInfoChangedMode:
      setShuttleFrame(int(info.current()), false);
      m_frameSlider->setFrameSlider(int(info.mediaIn()), int(info.mediaOut()), int(info.markIn()),
                                    int(info.markOut()));
      break;
    case EditInfoChangedMarkIn:
    case EditInfoChangedMarkInKeepDuration:
      // One mark changed, so the other is taken from the slider as it stands.
      m_frameSlider->setFrameSlider(int(info.markIn()), m_frameSlider->outFrame());
      break;
    case EditInfoChangedMarkOut:
      m_frameSlider->setFrameSlider(m_frameSlider->inFrame(), int(info.markOut()));
      break;
    case EditInfoChangedMarks:
      m_frameSlider->setFrameSlider(int(info.markIn()), int(info.markOut()));
      break;
    case EditInfoChangedCurrent:
      setShuttleFrame(int(info.current()), false);
      break;
    default:
      break;
  }
}

// The offset is atomic, so it can be set from a thread other than the one that reads it. -1 stands
// for no known position.
void LmrTransport::setDeckOffset(int64_t offset) { m_deckOffset = offset; }

// While the deck is offline the last stored offset is out of date, so -1 is given in its place.
int64_t LmrTransport::currentDeckOffset() { return m_state->deckOnline ? m_deckOffset.load() : -1; }

int LmrTransport::getFrameShuttleValue() { return m_frameSlider->value(); }
int LmrTransport::shuttleCurrentFrame() { return m_frameSlider->value(); }
int LmrTransport::shuttleInFrame() { return m_frameSlider->inFrame(); }
int LmrTransport::shuttleOutFrame() { return m_frameSlider->outFrame(); }

void LmrTransport::setShuttleFrame(int frame, bool force) {
  if (force)
    m_frameSlider->setValue(frame);
  else
    m_frameSlider->setValueSparingly(frame);
}

void LmrTransport::buildClipRecord(QMap<QString, QVariant>& map) { LMR::buildClipRecord(m_state, map); }

// The signal goes out when makeLoggedClip reports success; otherwise the map is dropped.
void LmrTransport::logClip() {
  QVariantMap map;
  if (LMR::makeLoggedClip(this, m_state, map)) emit newLoggedClip(map);
}

// ---- Recording and output to tape ----

long long LmrTransport::printTrackMask(bool video, const bool audio[16]) {
  // Video is bit 0 and audio channel n is bit n. Video with channels 1 and 2 gives 1 + 2 + 4 = 7.
  // The array has to hold 16 entries, as all of them are read.
  long long mask = video ? 1 : 0;
  for (int n = 1; n <= 16; ++n)
    if (audio[n - 1]) mask |= 1LL << n;
  return mask;
}

// Sets the video bit and one audio bit chosen by the channel count, not one bit per channel as
// printTrackMask does: 2 channels give 3, 8 give 17 and 16 give 257.
long long LmrTransport::captureTrackMask(int audioChannels) {
  if (audioChannels < 8) return 1 | 2;
  if (audioChannels < 16) return 1 | 16;
  return 1 | 256;
}

// Records straight from the input. The deck flag has to be cleared before record() runs, since an
// earlier deck recording may have left it set.
void LmrTransport::crashRecord() {
  EngineDataLumaro mode;
  m_state->Query(mode);
  mode.SetType(EngineDataLumaro::kDeckFlag, 0LL);
  m_state->Set(mode);
  record(1);
}

// In edit-to-tape mode with the deck under remote control this prints the clip to tape. Otherwise
// it sets the deck flag and records from the deck; record() then returns at once in a mode other
// than capture.
void LmrTransport::controlRecord() {
  if (m_state->getMode() == LMR::ViewerModeEditToTape && m_state->deckRemote) {
    if (m_state->clipPath().isEmpty()) {
      QMessageBox::information(
          QApplication::activeWindow(), QApplication::applicationName(),
          tr("To perform an Edit-To-Tape you must double-click a clip in the Bin to select it for output."),
          QMessageBox::Ok);
      return;
    }
    outputToTape();
    return;
  }
  EngineDataLumaro mode;
  m_state->Query(mode);
  mode.SetType(EngineDataLumaro::kDeckFlag, 1LL);
  m_state->Set(mode);
  record(0);
}

// Common path of both recordings: type 0 goes through the deck, any other value records directly.
// All checks that can refuse come before the media is set, and the clip path comes last because
// setting it opens the movie for writing. Each refusal returns before the capturing flag is set.
void LmrTransport::record(int type) {
  if (m_state->getMode() != LMR::ViewerModeCapture) return;
  // A second press during a recording is taken as a request to stop.
  if (LmrDataSingleton::capturing()) {
    emit requestStop(QStringLiteral("Already capturing"));
    return;
  }
  // A format set on the device since the last recording is this one's.
  m_state->followDefaultVideoFormat();
  emit checkDeviceGone();
  // Set up while its device was unplugged: there is nothing to record from
  // until it is taken up again.
  if (m_state->device() == nullptr && m_state->deviceIndex >= 0) {
    const QString text = tr("The device is gone (unplugged or switched off): no recording was started. Lumaro takes "
                            "it up again once it is plugged back in.");
    qWarning().noquote() << text;
    QMessageBox::critical(this, QStringLiteral("Capture error"), text, QMessageBox::Ok);
    return;
  }
  StreamsDataFramework framework;
  m_state->Query(framework);
  // Recording must not loop. The mode's own flag and button are left as they are, so the loop
  // setting comes back the next time it is applied.
  framework.SetType(StreamsDataFramework::kLoop, 0LL);
  m_state->Set(framework);

  LMR::CaptureSettings settings;
  LmrCaptureSetup::getCaptureSettings(&settings);
  QString folder = settings.makeItemCaptureDir();
  // With no folder set the user is asked once and the settings are read again. If the folder is
  // still empty, the check below refuses.
  if (folder.isEmpty()) {
    LmrPreferences::chooseCapturePathDialog();
    LmrCaptureSetup::getCaptureSettings(&settings);
    folder = settings.makeItemCaptureDir();
  }
  QString name = settings.fullClipName;
  // A name of nothing but spaces counts as empty. The test works on a copy because remove()
  // changes the string it is called on.
  if (QString(name).remove(QLatin1Char(' ')).isEmpty())
    name = LMR::termDB.value(QStringLiteral("capture_default_file_name"), QStringLiteral("untitled")) +
           QLatin1Char('.') + settings.fileExt;
  const QString path = QFileInfo(QDir(folder), name).absoluteFilePath();
  // An empty folder has to be refused before path is used: QDir takes it as the current directory,
  // and the movie would end up there.
  if (folder.isEmpty() || !QDir().exists(settings.getItemCaptureDir())) {
    QMessageBox::critical(this, QStringLiteral("Capture error"),
                          LMR::termDB.value(QStringLiteral("error_capture_path_not_on_drive"),
                                            QStringLiteral("The output path does not exist please check the "
                                                           "capture settings and try again.")),
                          QMessageBox::Ok);
    return;
  }
  // No room, or a name the folder cannot take with the recording's journal.
  const QString refused = LmrCaptureSetup::recordingStartProblem(folder, QFileInfo(path).fileName());
  if (!refused.isEmpty()) {
    qWarning().noquote() << refused;
    QMessageBox::critical(this, QStringLiteral("Capture error"), refused, QMessageBox::Ok);
    return;
  }
  // Both tests are needed: the settings check the name they hold, while path may carry the default
  // name put in above.
  if (settings.doesCaptureFileExist() || QFileInfo::exists(path)) {
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("File Already Exists"));
    box.setText(QStringLiteral("A following file already exists.\n\n%1\n").arg(path));
    box.setInformativeText(QStringLiteral("Do you wish to overwrite this file?"));
    QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel answers both Enter and Escape, so overwriting takes a deliberate choice. Closing the
    // box in any other way counts as cancel too.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.setIcon(QMessageBox::Warning);
    box.exec();
    if (box.clickedButton() != overwrite) return;
  }

  // The media goes to the viewer state before the clip path: the clip opened
  // for the new path takes the media the viewer state holds.
  StreamsDataMedia media;
  m_state->Query(media);
  VyxAudioBase audio = settings.audioBase;
  StreamsFourcc audioCode(settings.audioFormatFcc);
  audio.SetRate(48000);
  // The channel count is the viewer's audio format, and the rate is fixed at 48000. Sample size,
  // byte order and number type follow from the chosen audio code.
  audio.SetChannelCount(m_state->audioFormat.GetChannelCount());
  audio.SetSize(audioCode.QueryBufferSize(1));
  audio.SetBigEndian(audioCode.QueryBigEndian());
  audio.SetFloat(audioCode.QueryFloat());
  audio.SetInterleaved(1);
  media.SetType(StreamsDataMedia::kAudioFormat, audio);
  media.SetType(StreamsDataMedia::kAudioFourcc, (long long)settings.audioFormatFcc);
  media.SetType(StreamsDataMedia::kCarried19, 3LL);
  uint32_t videoCode = settings.videoFormatFcc;
  // For DNX the chosen code is kept under kCodecFourcc and the common one goes to kVideoFourcc.
  // The variable changes too, so the size and interlace steps below work with the common code.
  if (StreamsCodecAvidDnx::IsFakeFourccUsedForDNX(videoCode)) {
    media.SetType(StreamsDataMedia::kCodecFourcc, (long long)videoCode);
    videoCode = 0x4156646E;  // 'AVdn'
  }
  media.SetType(StreamsDataMedia::kVideoFourcc, (long long)videoCode);

  StreamsMetadata metadata;
  metadata.Set(settings.reelName.toUtf8().constData(), StreamsMetadataString(4));
  metadata.Set(settings.takeName.toUtf8().constData(), StreamsMetadataString(5));
  metadata.Set(settings.sceneName.toUtf8().constData(), StreamsMetadataString(6));
  media.SetType(StreamsDataMedia::kMetadata, metadata);

  StreamsDataDevice device;
  m_state->Query(device);
  VyxVideoFormat format(Vyx_VideoFormat(device.QueryInt64(StreamsDataDevice::kVideoFormat)));
  long long width = 0, height = 0;
  // A recognized code takes the raster of the device's video format. For other codes the size, the
  // picture area and a possible scale come from the capture settings.
  if (StreamsFourcc(videoCode).QueryIsRecognized()) {
    width = format.QueryWidth();
    height = format.QueryHeight();
  } else {
    StreamsRect picture;
    long long displayWidth = 0, displayHeight = 0;
    LMR::getAspectRatioAndRealRes(settings, picture, width, height, displayWidth, displayHeight);
    Vyx_PixelFormat pixelFormat;
    VyxScaleType scaleType;
    const bool scaled = VyxPixelFormat::QueryScaleType(int(displayWidth), int(width), pixelFormat, scaleType);
    // 0 is written when there is no matching scale, so a scale from an earlier recording does not
    // stay on the device.
    device.SetType(StreamsDataDevice::kScaleType, scaled ? (long long)scaleType : 0LL);
    m_state->Set(device);
    // Width and height fall back to the video format separately, so a size known in one direction
    // is kept.
    if (width == 0) width = format.QueryWidth();
    if (height == 0) height = format.QueryHeight();
    media.SetType(StreamsDataMedia::kAspectRect, picture);
  }
  media.SetType(StreamsDataMedia::kWidth, width);
  media.SetType(StreamsDataMedia::kHeight, height);
  media.SetType(StreamsDataMedia::kFrameRate, format.QueryTimebase());
  StreamsInterlaceType interlace = format.QueryInterlace();
  VyxVideoFormat::GuessInterlace(videoCode, int(width), int(height), interlace);
  media.SetType(StreamsDataMedia::kFieldOrder, (long long)interlace);
  m_state->Set(media);

  m_state->setClipPath(path);
  if (m_state->writtenClipFailed()) {
    // The failed path is taken out again so that the viewer does not go on holding a movie that
    // could not be opened.
    m_state->setClipPath(QString());
    const QString text = tr("The movie \"%1\" could not be opened for writing (the log says why), so no recording "
                            "was started.")
                             .arg(QDir::toNativeSeparators(path));
    qWarning().noquote() << text;
    QMessageBox::critical(this, QStringLiteral("Capture error"), text, QMessageBox::Ok);
    return;
  }
  EngineDataLumaro mode;
  m_state->Query(mode);
  mode.SetType(EngineDataLumaro::kClipPath, LMR::qstringToStreamsPath(m_state->clipPath()));
  m_state->Set(mode);
  StreamsDataClip clipRecord;
  m_state->Query(clipRecord);
  clipRecord.SetType(StreamsDataClip::kSequenceDigits, 8LL);
  // The no-video code makes a recording of sound alone.
  clipRecord.SetType(StreamsDataClip::kVideoEnabled, settings.videoFormatFcc != LMR::kNoVideoFcc ? 1LL : 0LL);
  clipRecord.SetType(StreamsDataClip::kAncillaryEnabled, settings.captureAnc != 0 ? 1LL : 0LL);
  m_state->Set(clipRecord);

  if (type != 0)
    recordCaptureMode(settings);
  else
    recordCaptureFromDeckMode(settings);
}

// Starts at once, without an edit or a callback. The capturing state is announced and set before
// the command is written, so whatever looks at it once the engine runs finds it on.
void LmrTransport::recordCaptureMode(LMR::CaptureSettings&) {
  m_cutShort = false;
  m_state->sync();
  emit captureStarted();
  LmrDataSingleton::setCapturing(true);
  // -1 tells the engine that there is no deck timecode to start from. It stays -1 when the deck is
  // not the timecode source or its position is unknown.
  long long offset = -1;
  if (LMR::timeSourceForMode(m_state->getMode(), m_state->deckOnline) == LMR::ViewerTimecodeSourceDeck)
    offset = currentDeckOffset();
  StreamsDataControl control(StreamsDataControl::kCommand, 13LL);
  control.SetType(StreamsDataControl::kPreviewRate, (long long)LmrPreferences::capturePreviewRate());
  control.SetType(StreamsDataControl::kValue, offset);
  m_state->Write(control);
}

// Records a timecode range from the deck. The typed in and out become frames, the range goes out
// as an edit list with an edit, and the engine then runs the deck and reports through
// captureCallback. The m_tape members keep what the messages about a short or failed capture need
// later.
void LmrTransport::recordCaptureFromDeckMode(LMR::CaptureSettings& settings) {
  m_state->sync();
  VyxTimeBase deckBase;
  bool deckDrop = false, automatic = false;
  LmrDashboard::actualDeckValues(m_state, deckBase, deckDrop, automatic);
  StreamsDataProtocolSetting protocol;
  m_state->Query(protocol);
  const VyxTimeBase tcBase = protocol.QueryTimeBase(StreamsDataProtocolSetting::kDeckTimeBase);
  StreamsPath clip = LMR::qstringToStreamsPath(m_state->clipPath());
  StreamsPath extension = LMR::qstringToStreamsPath(settings.fileExt);
  const long long preroll = LmrPreferences::deckPreRoll();

  // Reads at most 12 characters, so the text need not end in a null when all 12 are used. A dot
  // typed before the frames is turned into a semicolon: 01:00:00.02 is parsed as 01:00:00;02.
  const QByteArray inText = QByteArray(m_state->markInText, int(strnlen(m_state->markInText, 12))).replace('.', ';');
  const QByteArray outText = QByteArray(m_state->markOutText, int(strnlen(m_state->markOutText, 12))).replace('.', ';');
  const long long in = ParseTimecode(inText, tcBase, deckDrop);
  const long long out = ParseTimecode(outText, tcBase, deckDrop);
  // The out frame is part of the range: 100 to 199 is 100 frames.
  const long long duration = out - in + 1;
  // The movie the engine writes: the clip path with the capture's extension.
  m_cutShort = false;
  m_tapeMovie = m_state->clipPath();
  const QString bare = settings.fileExt.startsWith(QLatin1Char('.')) ? settings.fileExt.mid(1) : settings.fileExt;
  // The extension is added when the path does not end in it: with mov, "take" becomes "take.mov",
  // "take.1" becomes "take.1.mov" and "take.mov" stays. The comparison is case sensitive.
  if (!bare.isEmpty() && QFileInfo(m_tapeMovie).suffix() != bare) m_tapeMovie += QLatin1Char('.') + bare;
  StreamsDataMedia media;
  m_state->Query(media);
  const long long pictureRate = (long long)media.QueryTimeBase(StreamsDataMedia::kFrameRate).GetVyxFrameRate();
  m_tapeIn = in;
  // Above 30 frames a second the movie gets two pictures for each tape frame, so a range of 100
  // tape frames expects 200 written frames.
  m_tapePerFrame = pictureRate > Vyx_FrameRate3000 ? 2 : 1;
  m_tapeFrames = duration * m_tapePerFrame;
  m_tapeBase = tcBase;
  m_tapeDrop = deckDrop;
  // -1 means the count is not known yet. It is reset before the command is written because the
  // callback may fill it in from then on.
  m_tapeWritten = -1;
  m_tapeFailed = false;
  StreamsDataEdl edl;
  // The text is made again from the parsed frames, so the edit list gets the timecode in one form
  // however it was typed.
  SetPathText(edl, 12, TimecodeText(duration, tcBase, deckDrop));
  SetPathText(edl, 14, TimecodeText(in, tcBase, deckDrop));
  SetPathText(edl, 15, TimecodeText(out, tcBase, deckDrop));
  edl.SetType(StreamsDataEdl::kFrameRateCode, pictureRate, 0);
  edl.SetType(StreamsDataEdl::kClipName, clip, 0);
  edl.SetType(StreamsDataEdl::kTrackBits, captureTrackMask(settings.audioChannels), 0);

  StreamsDataEdit edit;
  edit.SetType(StreamsDataEdit::kPreroll, preroll);
  edit.SetType(StreamsDataEdit::kFlag2, 0LL);
  // Operation 4 is the capture; outputToTape sends 2 or 3 here.
  edit.SetType(StreamsDataEdit::kOperation, 4LL);
  edit.SetType(StreamsDataEdit::kEditFlag, 0LL);
  edit.SetType(StreamsDataEdit::kFrameRateCode, (long long)deckBase.GetVyxFrameRate());
  edit.SetType(StreamsDataEdit::kDropFrame, deckDrop ? 1LL : 0LL);
  edit.SetType(StreamsDataEdit::kClipPath, clip);
  edit.SetType(StreamsDataEdit::kExtension, extension);
  edit.SetTypeDouble(StreamsDataEdit::kTimecodeOffset, LmrPreferences::deckCaptureOffset());
  const bool deckTime =
      LMR::timeSourceForMode(m_state->getMode(), m_state->deckOnline) == LMR::ViewerTimecodeSourceDeck;
  edit.SetType(StreamsDataEdit::kTimecodeSource, deckTime ? 1LL : 0LL);
  edit.SetType(StreamsDataEdit::kStopOnDrop, LmrPreferences::stopOnCaptureDroppedFrame() ? 1LL : 0LL);
  // Edit list and edit have to be in place before command 32, which starts the edit they describe.
  m_state->Set(edl);
  m_state->Set(edit);

  emit captureStarted();
  LmrDataSingleton::setCapturing(true);
  LmrDataSingleton::setBatchCapturing(true);
  StreamsDataControl control(StreamsDataControl::kCommand, 32LL);
  // The function and this object travel as integers, and captureCallbackStatic turns the second
  // back into a pointer. The transport therefore has to stay alive as long as the engine can call.
  control.SetType(StreamsDataControl::kCallback, (long long)(intptr_t)&LmrTransport::captureCallbackStatic);
  control.SetType(StreamsDataControl::kCallbackContext, (long long)(intptr_t)this);
  m_state->Write(control);
}

// Prints the marked part of the clip to tape at the typed in point. Framework, cue, edit list and
// edit are set first, then command 32 starts the run and editCallback reports its end. A call
// while a print is active does nothing.
void LmrTransport::outputToTape() {
  if (m_state->ettActive) return;
  EngineDataLumaro mode;
  m_state->Query(mode);
  mode.SetType(EngineDataLumaro::kEngineMode, 3LL);
  mode.SetType(EngineDataLumaro::kDeckFlag, 1LL);
  m_state->Set(mode);

  const ViewerModeGUIState& ett = m_state->guiStates[LMR::ViewerModeEditToTape];
  LmrEditInfo info;
  info.setFilePath(ett.clipPath);
  // The receiver fills in info, which is read on the next lines. The slot therefore has to be
  // connected directly and take it by reference; a queued one would run too late.
  emit getEditInfo(info);

  StreamsDataFramework framework;
  framework.SetType(StreamsDataFramework::kInPoint, info.markIn());
  framework.SetType(StreamsDataFramework::kOutPoint, info.markOut());
  framework.SetType(StreamsDataFramework::kFirstFrame, info.mediaIn());
  framework.SetType(StreamsDataFramework::kLastFrame, info.mediaOut());
  m_state->Set(framework);
  StreamsDataControl cue(StreamsDataControl::kCommand, 26LL, StreamsDataControl::kValue, info.markIn());
  m_state->Write(cue);

  // Operation 3 is sent when the state's edit-to-tape operation is 1, and 2 for anything else.
  const long long kind = m_state->ettOperation == 1 ? 3 : 2;
  VyxTimeBase deckBase;
  bool deckDrop = false, automatic = false;
  LmrDashboard::actualDeckValues(m_state, deckBase, deckDrop, automatic);
  const long long preroll = LmrPreferences::deckPreRoll();
  const long long mask = printTrackMask(m_state->ettVideoArmed, m_state->ettAudioArmed);
  const bool preview = m_state->ettPreview;

  StreamsPath clip(m_state->clipPath().toUtf8().constData());
  const VyxTimeBase clipBase = ett.timeBase;
  const bool clipDrop = ett.dropFrame;
  const long long duration = info.markDuration();
  // The edit list counts the source from 0 wherever the in mark lies; the mark itself went to the
  // framework and the cue above. A marked range of 100 frames becomes source 0 to 99.
  const long long sourceIn = 0;
  const long long sourceOut = sourceIn + duration - 1;
  const QByteArray inText(m_state->markInText, int(strnlen(m_state->markInText, 12)));
  // The in point is parsed at the clip's time base because the duration added to it counts clip
  // frames. With an in point of 5000 and 100 frames, the last tape frame is 5099. Drop-frame
  // counting follows the deck, since this is tape time.
  const long long recordIn = ParseTimecode(inText, clipBase, deckDrop);
  const long long recordOut = recordIn + duration - 1;

  StreamsDataEdl edl;
  SetPathText(edl, 10, TimecodeText(sourceIn, clipBase, clipDrop));
  SetPathText(edl, 11, TimecodeText(sourceOut, clipBase, clipDrop));
  SetPathText(edl, 12, TimecodeText(duration, clipBase, clipDrop));
  SetPathText(edl, 14, TimecodeText(recordIn, clipBase, deckDrop));
  SetPathText(edl, 15, TimecodeText(recordOut, clipBase, deckDrop));
  LMR::setPreferredToolkitsOnLib(m_state);
  edl.SetType(StreamsDataEdl::kClipName, clip, 0);
  edl.SetType(StreamsDataEdl::kTrackBits, mask, 0);
  m_state->Set(edl);

  StreamsDataEdit edit;
  edit.SetType(StreamsDataEdit::kPreroll, preroll);
  // A preview runs the same edit with this flag set.
  edit.SetType(StreamsDataEdit::kEditFlag, preview ? 1LL : 0LL);
  edit.SetType(StreamsDataEdit::kOperation, kind);
  edit.SetType(StreamsDataEdit::kClipPath, clip);
  edit.SetType(StreamsDataEdit::kStopOnDrop, LmrPreferences::stopOnCaptureDroppedFrame() ? 1LL : 0LL);
  edit.SetTypeDouble(StreamsDataEdit::kTimecodeOffset, LmrPreferences::deckOutputOffset());
  edit.SetType(StreamsDataEdit::kFrameRateCode, (long long)deckBase.GetVyxFrameRate());
  edit.SetType(StreamsDataEdit::kDropFrame, deckDrop ? 1LL : 0LL);
  m_state->Set(edit);

  LmrDataSingleton::setBatchCapturing(true);
  StreamsDataControl begin(StreamsDataControl::kCommand, 32LL);
  begin.SetType(StreamsDataControl::kCallback, (long long)(intptr_t)&LmrTransport::editCallbackStatic);
  begin.SetType(StreamsDataControl::kCallbackContext, (long long)(intptr_t)this);
  m_state->Write(begin);
  // From here on the check at the top turns away a second start.
  m_state->ettActive = true;
}

void LmrTransport::frameGrab() { qDebug() << "frameGrab - stub"; }

// Turns the context number back into the transport it was made from. A context of 0 is answered
// with -1 and nothing is touched.
int64_t LmrTransport::captureCallbackStatic(int64_t msg, int64_t refcon) {
  if (refcon == 0) return -1;
  return reinterpret_cast<LmrTransport*>(intptr_t(refcon))->captureCallback(msg);
}

int64_t LmrTransport::editCallbackStatic(int64_t msg, int64_t refcon) {
  if (refcon == 0) return -1;
  return reinterpret_cast<LmrTransport*>(intptr_t(refcon))->editCallback(msg);
}

// Can run outside the GUI thread, so it keeps its results in members read back with load() and
// leaves messages and file work to queued calls. Message 2 is the end of the line, 4 a failure and
// 0 the end of the run. Message 2 is answered with -1, the others with 0.
int64_t LmrTransport::captureCallback(int64_t msg) {
  if (msg == 2 && m_state->engine != nullptr) {
    // The line has ended: the engine's count lasts until the next start.
    StreamsDataFrameworkStatus status;
    if (m_state->engine->Query(status) == 0) m_tapeWritten = status.QueryInt64(StreamsDataFrameworkStatus::kFramesWritten);
  }
  if (msg == 4) {
    // Remembered so that message 0 does not report dropped frames on top of the failure.
    m_tapeFailed = true;
    // The engine has closed the movie; the count of frames it got and the
    // reason last until the next capture starts. They reach the GUI thread
    // before the stop that message 0 brings.
    qint64 written = -1;
    if (m_state->engine != nullptr) {
      StreamsDataFrameworkStatus status;
      if (m_state->engine->Query(status) == 0) written = status.QueryInt64(StreamsDataFrameworkStatus::kFramesWritten);
    }
    // The event's own text names the failure (the run's text may still be
    // the last progress report); the run's text when the event has none.
    QString reason;
    if (m_state->editEngine != nullptr) {
      StreamsDataEditStatus edit;
      if (m_state->editEngine->Query(edit) == 0) {
        StreamsPath eventText, runText;
        if (edit.QueryInt64(StreamsDataEditStatus::kEntryCount) > 0) edit.QueryType(StreamsDataEditStatus::kEntryText, eventText, 0);
        edit.QueryType(StreamsDataEditStatus::kStatusText, runText);
        // The event's text comes first in the list, and the first one that is neither empty nor a
        // progress report wins. With "Connection failure" as the event and "Capturing" as the
        // run's text, the reason is the former. If neither fits, it stays empty and
        // tapeCaptureFailed supplies its own words.
        for (StreamsPath* text : {&eventText, &runText}) {
          const QString said = LMR::streamsPathToQString(*text);
          const bool progress = said.startsWith(QLatin1String("Capturing")) || said.contains(QLatin1String("Pending")) ||
                                said.startsWith(QLatin1String("Begin"));
          if (reason.isEmpty() && !said.isEmpty() && !progress) reason = said;
        }
      }
    }
    // The slot is looked up by name and argument types at run time, so a renamed slot or a changed
    // parameter would still compile and the call would fail.
    QMetaObject::invokeMethod(this, "tapeCaptureFailed", Qt::QueuedConnection, Q_ARG(qint64, written),
                              Q_ARG(QString, reason));
  }
  if (msg == 0) {
    // Told before the stop gives the clip to the bin.
    const long long written = m_tapeWritten.load();
    // With 200 frames expected, 190 written is reported. A count of 0 or the unknown -1 is not,
    // and neither is a full one.
    if (!m_tapeFailed.load() && written > 0 && written < m_tapeFrames)
      QMetaObject::invokeMethod(this, "tapeCaptureDropped", Qt::QueuedConnection, Q_ARG(qint64, written));
    emit captureStopped();
  }
  return msg == 2 ? -1 : 0;
}

// A capture from tape that ended with fewer frames than its range: the
// movie is the clip, and the user is told how many it got, as a batch row
// says it.
void LmrTransport::tapeCaptureDropped(qint64 written) {
  const QString text = tr("Dropped: %1 of %2 frames written").arg(written).arg(m_tapeFrames);
  m_cutShortText = tr("The capture from tape missed frames. %1 (\"%2\").")
                       .arg(text, QFileInfo(m_tapeMovie).fileName());
  qWarning().noquote() << m_cutShortText;
  // Shown from the event loop, so this slot returns first and the stop queued behind it is not
  // held up by the open box.
  QTimer::singleShot(0, this, &LmrTransport::tellTapeCaptureCutShort);
}

// A capture from tape that failed part way: its movie is renamed to say it
// is incomplete (never over another file; the frames are kept), and the
// user is told once the viewer has stopped. VTR IN and VTR OUT stay as typed.
void LmrTransport::tapeCaptureFailed(qint64 written, QString reason) {
  // A stop that came first has given the movie to the bin under its name.
  const bool stoppedFirst = !LmrDataSingleton::capturing();
  m_cutShort = true;
  // Two kinds of wording count as a lost deck: the exact text "Connection failure", and "offline"
  // in any case anywhere in the reason.
  const bool deckLost = reason == QLatin1String("Connection failure") ||
                        reason.contains(QLatin1String("offline"), Qt::CaseInsensitive);
  QString text = deckLost ? tr("The deck went offline during the capture from tape.")
                          : tr("The capture from tape failed: %1.")
                                .arg(reason.isEmpty() ? tr("the deck control gave no reason") : reason);
  // Tells three cases apart: frames written, none, and -1 for unknown. One is taken off before
  // dividing, so the first picture maps to the in point itself. With the in point at 1000, 190
  // pictures and 2 per tape frame, the last frame is 1000 + 189 / 2 = 1094.
  if (written > 0)
    text += QLatin1Char('\n') + tr("The last frame captured is %1 (%2 of %3 frames).")
                                    .arg(TimecodeText(m_tapeIn + (written - 1) / m_tapePerFrame, m_tapeBase,
                                                      m_tapeDrop))
                                    .arg(written)
                                    .arg(m_tapeFrames);
  else if (written == 0)
    text += QLatin1Char('\n') + tr("No frame was captured.");
  else
    text += QLatin1Char('\n') + tr("The last frame captured is not known.");
  const QFileInfo info(m_tapeMovie);
  // exists() follows a link to its target, so a link whose target is gone is found through
  // isSymLink().
  const bool there = !m_tapeMovie.isEmpty() && (info.exists() || info.isSymLink());
  QString aside;
  if (!there) {
    // A recording that got no frame leaves no file.
  } else if (stoppedFirst || LMR::isSequenceFileName(m_tapeMovie) || info.isSymLink() || !info.isFile()) {
    // These are reported under the name they have and not renamed: a movie the stop has already
    // handed on, an image sequence, a link, or anything that is not a plain file.
    aside = tr("The clip is cut short: \"%1\" is incomplete.").arg(info.fileName());
  } else {
    const QString target = LMR::setIncompleteMovieAside(m_tapeMovie);
    // An empty target means the rename did not happen, so the message gives the old name.
    aside = target.isEmpty()
                ? tr("The clip is cut short: its movie \"%1\" is incomplete.").arg(info.fileName())
                : tr("The clip is cut short: its movie is kept as \"%1\".").arg(QFileInfo(target).fileName());
  }
  if (!aside.isEmpty()) text += QLatin1Char('\n') + aside;
  m_cutShortText = text;
  qWarning().noquote() << text;
  QTimer::singleShot(0, this, &LmrTransport::tellTapeCaptureCutShort);
}

// The text is taken out and cleared before the box opens. The box runs its own event loop, and a
// second timer call arriving meanwhile finds nothing to show.
void LmrTransport::tellTapeCaptureCutShort() {
  const QString text = m_cutShortText;
  m_cutShortText.clear();
  // Not over a closing window: the text is in the log already.
  if (text.isEmpty() || !window()->isVisible()) return;
  QMessageBox::warning(this, QStringLiteral("Capture Error"), text, QMessageBox::Ok);
}

// Uses the same message numbers and answers as captureCallback. For a failure, the message is
// queued ahead of the mode change that message 0 brings, while the engine can still be asked for
// its status.
int64_t LmrTransport::editCallback(int64_t msg) {
  // Told on the GUI thread, before the engine goes with the mode change.
  if (msg == 4) QMetaObject::invokeMethod(this, "tellPrintFailed", Qt::QueuedConnection);
  if (msg == 0) {
    emit captureStopped();
    // The mode change rebuilds the module set and closes the calling engine:
    // it belongs on the transport's own thread.
    QMetaObject::invokeMethod(this, "reselectEditToTape", Qt::QueuedConnection);
  }
  return msg == 2 ? -1 : 0;
}

// Setting the mode the viewer is already in is intended: it rebuilds the modules after the print.
void LmrTransport::reselectEditToTape() { m_state->setMode(LMR::ViewerModeEditToTape); }

// A print that failed says why and where the deck was, in a box that waits
// for nobody.
void LmrTransport::tellPrintFailed() {
  StreamsDataEditStatus status;
  m_state->Query(status);
  StreamsPath text;
  status.QueryType(StreamsDataEditStatus::kStatusText, text);
  QString message = LMR::streamsPathToQString(text);
  // The lead-in is added when the engine's text does not already start with it, so it does not
  // appear twice.
  if (!message.startsWith(QLatin1String("The print to tape failed")))
    message = tr("The print to tape failed: %1").arg(message.isEmpty() ? tr("the edit engine gave no reason") : message);
  auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), message, QMessageBox::Ok,
                              QApplication::activeWindow());
  // open() returns at once, so the box cannot live on the stack; it deletes itself when it is
  // closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("PrintFailed"));
  box->open();
}
