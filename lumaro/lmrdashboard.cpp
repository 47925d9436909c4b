/*
 * Shows the in, out, duration and current timecodes of the viewer with the deck's state, and turns
 * edits of them into records and deck commands. A changed mark text runs updateTimecodeEdit, which
 * works out the new mark and emits setEditInfo; records given to updateEditInfo set the fields'
 * bounds, frames and texts and store the points in the shared viewer state. A 200 ms timer turns
 * the status kept by setDeckStatus into the state's deck flags, and in capture mode keeps the
 * marks in the deck's drop-frame form. Bounds and form are set before a frame is drawn, and a
 * field with focus normally keeps the text being typed.
 */
#include "lmrdashboard.h"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "lmrdatasingleton.h"
#include "lmrmodulesettings.h"
#include "lmrpreferences.h"
#include "lmrtimecodeedit.h"
#include "lmrviewerstate.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"
#include "vyxtimecode.h"

namespace {

const char* const kRemoteDisabled = ":/vyxapp/media/slate/remote-disabled.png";
const char* const kRemote = ":/vyxapp/media/slate/remote.png";
const char* const kRemotePressed = ":/vyxapp/media/slate/remote-pressed.png";

// Flags of a mode's GUI state: the in, out and duration fields editable.
enum { kInEditable = 16, kOutEditable = 17, kDurationEditable = 18 };

// A text of the terminology table, or its usual text until the table has it.
QString Term(const char* key, const char* usual) {
  return LMR::termDB.value(QString::fromLatin1(key), QString::fromLatin1(usual));
}

// The slot must have room for 12 bytes: 11 characters, the length of "00:00:00:00", and the
// terminator that qstrncpy always writes. Longer text is cut.
void CopyText(char* slot, const QString& text) { qstrncpy(slot, text.toUtf8().constData(), 12); }

// The frame depends on the time base and drop-frame flag as much as on the text, so callers must
// pass the form the text was typed in.
int ParseTimecode(const QString& text, const VyxTimeBase& timeBase, bool dropFrame) {
  VyxTimeCode code;
  code.Set(text.toUtf8().constData(), timeBase, dropFrame);
  return int(code.QueryFrame());
}

int WholeFramesPerSecond(const VyxTimeBase& timeBase) {
  // The integer division drops the fraction: 30000/1001 gives 29 and 60000/1001 gives 59. A zero
  // duration gives 0.
  long long duration = timeBase.GetFrameDuration();
  return duration != 0 ? int(timeBase.GetFrameTimeScale() / duration) : 0;
}

}  // namespace

// The shown codes start at -1 so that the first tick that isn't held back by a capture sees a
// change and draws the deck label and picture.
LmrDashboard::LmrDashboard(QWidget* parent, LmrViewerState* state)
    : QFrame(parent), m_state(state), m_deckStatusCode(0), m_shownStatusCode(-1), m_shownViewerMode(-1) {
  // The widgets have to exist before the timer starts, since each tick reads the fields and may
  // set the labels.
  initMainInterface();
  loadPersistantGUISettings();
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &LmrDashboard::timerTick);
  m_timer->start(200);
}

LmrDashboard::~LmrDashboard() = default;

void LmrDashboard::initMainInterface() {
  setObjectName(QStringLiteral("timecode"));
  QGridLayout* grid = new QGridLayout(this);
  grid->setContentsMargins(5, 5, 5, 5);
  const QString empty = Term("empty_nondropframe", "00:00:00:00");

  // A header (or none) at the top of its column and a field at the bottom.
  auto column = [](int spacerHeight, QWidget* label, QWidget* field) {
    QVBoxLayout* layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(2, spacerHeight));
    if (label) layout->addWidget(label, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(field, 0, Qt::AlignHCenter | Qt::AlignBottom);
    return layout;
  };
  auto header = [](const QString& text, const char* name) {
    // Labels and fields are made without a parent. Adding their column to the grid, which is this
    // frame's layout, makes them children of the frame, and the frame then deletes them.
    QLabel* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
  };
  auto field = [&](const char* tipKey, const char* tip) {
    LmrTimeCodeEdit* edit = new LmrTimeCodeEdit;
    edit->setText(empty);
    edit->setFixedWidth(100);
    edit->setAlignment(Qt::AlignHCenter);
    edit->setToolTip(Term(tipKey, tip));
    return edit;
  };

  m_durationLabel = header(QStringLiteral("DURATION"), "timecodeHeader");
  m_durationField = field("duration_lineedit_tip", "Calculated duration");
  // Read-only is just the starting state: updateDashboardBasedOnDeckMode opens the field in
  // capture mode, and updateEditInfo sets it again with each clip or mode record.
  m_durationField->setReadOnly(true);
  QVBoxLayout* durationColumn = column(2, m_durationLabel, m_durationField);

  m_inLabel = header(QStringLiteral("IN"), "timecodeHeader");
  m_inField = field("inpoint_lineedit_tip", "Set in point");
  QVBoxLayout* inColumn = column(2, m_inLabel, m_inField);

  m_currentField = new LmrTimeCodeEdit;
  m_currentField->setText(empty);
  m_currentField->setMaximumWidth(155);
  m_currentField->setStyleSheet(QStringLiteral("color: grey;font: 22px;"));
  QVBoxLayout* currentColumn = column(8, nullptr, m_currentField);
  currentColumn->setContentsMargins(0, 0, 0, 4);

  m_outLabel = header(QStringLiteral("OUT"), "timecodeHeader");
  m_outField = field("outpoint_lineedit_tip", "Set out point");
  QVBoxLayout* outColumn = column(2, m_outLabel, m_outField);

  m_remoteLabel = header(QStringLiteral("REMOTE"), "timecodeHeaderRemote");
  m_remoteIndicator = new QLabel;
  m_remoteIndicator->setObjectName(QStringLiteral("remoteCheckbox"));
  m_remoteIndicator->setFixedWidth(50);
  m_remoteIndicator->setAlignment(Qt::AlignCenter);
  m_remoteIndicator->setPixmap(QPixmap(QString::fromLatin1(kRemoteDisabled)));
  QVBoxLayout* remoteColumn = column(2, m_remoteLabel, m_remoteIndicator);

  grid->addLayout(durationColumn, 0, 0, Qt::AlignLeft);
  grid->addLayout(inColumn, 0, 1, Qt::AlignRight);
  grid->addLayout(currentColumn, 0, 2);
  grid->addLayout(outColumn, 0, 3, Qt::AlignLeft);
  grid->addLayout(remoteColumn, 0, 4, Qt::AlignRight);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(4, 1);

  // The current field is left out, so a moving position never looks like an edit of a mark.
  for (LmrTimeCodeEdit* edit : {m_durationField, m_inField, m_outField})
    connect(edit, &QLineEdit::textChanged, this, &LmrDashboard::updateTimecodeEdit);
  for (LmrTimeCodeEdit* edit : {m_inField, m_currentField, m_outField})
    connect(edit, &QLineEdit::returnPressed, this, &LmrDashboard::timeCodeEditGiveUpFocus);
  connect(m_currentField, &LmrTimeCodeEdit::editingStarted, this, &LmrDashboard::timeCodeEditGotFocus);
  // The signal is also connected to this object's own slot, so one emit updates the dashboard
  // along with any outside listeners.
  connect(this, &LmrDashboard::updateControlsBasedOnDeckMode, this, &LmrDashboard::updateDashboardBasedOnDeckMode);
}

// Resets the three mark texts only. The current field keeps its text, and no frame or bound is set
// here.
void LmrDashboard::resetTimecodes(bool dropFrame) {
  QString text = dropFrame ? Term("empty_dropframe", "00:00:00;00") : Term("empty_nondropframe", "00:00:00:00");
  for (LmrTimeCodeEdit* edit : {m_inField, m_outField, m_durationField}) edit->setText(text);
}

void LmrDashboard::setSourceForTimecodes(LMR::ViewerTimecodeSource source) {
  VyxTimeCodeEditDisplay type = source == 1 ? VyxTimeCodeEditDisplayFrames : VyxTimeCodeEditDisplayTimecode;
  for (LmrTimeCodeEdit* edit : {m_durationField, m_inField, m_outField, m_currentField})
    edit->setDisplayType(type, false);
}

void LmrDashboard::setTimecodeControl(LmrTimeCodeEdit* field, LMR::ViewerTimecodeSource source, long long frame,
                                      long long minimum, bool blockSignals) {
  // A null field is ignored. Frame, minimum and display type are set first because the last call
  // works out the text from them.
  if (field == nullptr) return;
  field->setFrame(int(frame));
  field->setMinFrame(int(minimum));
  field->setDisplayType(source == 1 ? VyxTimeCodeEditDisplayFrames : VyxTimeCodeEditDisplayTimecode, blockSignals);
  field->calculateBasedOnFrame(blockSignals);
}

void LmrDashboard::setDurrationTimecode(LMR::ViewerTimecodeSource source, long long frame, long long,
                                        bool blockSignals) {
  // The caller's minimum is ignored; 0 is used instead.
  setTimecodeControl(m_durationField, source, frame, 0, blockSignals);
}

void LmrDashboard::setCurrentTimecode(LMR::ViewerTimecodeSource source, long long frame, long long,
                                      bool blockSignals) {
  // While the user types a position, incoming positions are dropped so they don't overwrite the
  // text.
  if (m_currentField->hasFocus()) return;
  setTimecodeControl(m_currentField, source, frame, 0, blockSignals);
}

void LmrDashboard::actualDeckValues(LmrViewerState* state, VyxTimeBase& timeBase, bool& dropFrame,
                                    bool& autoTimeBase) {
  // With a null state the outputs stay untouched, so callers give them starting values.
  if (state == nullptr) return;
  autoTimeBase = false;
  StreamsDataDevice device;
  state->Query(device);
  StreamsDataProtocolSetting setting;
  LMR::setProtocolSettingFromPrefs(&setting, &device, &autoTimeBase);
  // This is more than a query: the protocol setting made from the preferences is written to the
  // viewer state, then read back, and the time base and drop-frame flag are taken from what the
  // state returns.
  state->Set(setting);
  StreamsDataProtocolSetting used;
  state->Query(used);
  used.QueryType(StreamsDataProtocolSetting::kDeckTimeBase, timeBase);
  dropFrame = used.QueryInt64(StreamsDataProtocolSetting::kDropFrame) != 0;
}

void LmrDashboard::stepFrame(int frames) {
  // Capture and edit-to-tape send command 19, other modes command 2, each with the frame count as
  // its value.
  int mode = m_state->getMode();
  bool step = mode == LMR::ViewerModeCapture || mode == LMR::ViewerModeEditToTape;
  StreamsDataControl control(StreamsDataControl::kCommand, step ? 19 : 2, StreamsDataControl::kValue, frames);
  m_state->Write(control);
}

void LmrDashboard::gotoFrame(int frame) {
  // The value is an absolute frame, unlike the count in stepFrame.
  StreamsDataControl control(StreamsDataControl::kCommand, 1, StreamsDataControl::kValue, frame);
  m_state->Write(control);
}

VyxTimeBase LmrDashboard::currentTimeBase() const { return m_currentField->timeBase(); }

void LmrDashboard::setViewerMode(LMR::ViewerMode mode) {
  // Only announces the mode, with the deck flags as the last tick left them; the mode held by the
  // viewer state isn't changed here.
  emit updateControlsBasedOnDeckMode(mode, m_state->deckRemote, m_state->deckOnline);
}

void LmrDashboard::setDeckStatus(QString text, int status) {
  // The status is only stored. Label, picture and deck flags follow on the next tick, or after the
  // capture if one is running.
  m_deckStatusText = text;
  m_deckStatusCode = status;
}

void LmrDashboard::timerTick() {
  // The whole tick is skipped during a capture, so the deck flags and marks stay as they were when
  // it began.
  if (LmrDataSingleton::capturing() || LmrDataSingleton::batchCapturing()) return;
  if (m_durationShowsWritten) {
    // The capture has ended: the duration is that of the marks again.
    m_durationShowsWritten = false;
    const long long in = m_inField->translateTextToFrame(m_inField->text());
    const long long out = m_outField->translateTextToFrame(m_outField->text());
    // In 100 and out 149 show 50 again, whatever count of written frames the field held.
    showFrame(m_durationField, out - in + 1);
    mirrorTexts();
  }
  int mode = m_state->getMode();
  // The mode is compared too because deckRemote depends on it: the same remote deck sets the flag
  // in capture but not in playback.
  const bool changed = m_deckStatusCode != m_shownStatusCode || mode != m_shownViewerMode;
  if (changed) {
    const char* picture;
    // Status 3 is offline, and status 0 is remote only with a status text. Everything else is
    // local, including the starting state of 0 with an empty text.
    if (m_deckStatusCode == 3) {
      m_remoteLabel->setText(QStringLiteral("OFFLINE"));
      picture = kRemoteDisabled;
      m_state->deckOnline = false;
      m_state->deckRemote = false;
    } else if (m_deckStatusCode != 0 || m_deckStatusText.isEmpty()) {
      m_remoteLabel->setText(QStringLiteral("LOCAL"));
      picture = kRemote;
      m_state->deckOnline = true;
      m_state->deckRemote = false;
    } else {
      m_remoteLabel->setText(QStringLiteral("REMOTE"));
      picture = kRemotePressed;
      m_state->deckOnline = true;
      m_state->deckRemote = mode != LMR::ViewerModePlayback;
    }
    m_remoteIndicator->setPixmap(QPixmap(QString::fromLatin1(picture)));
    m_shownStatusCode = m_deckStatusCode;
    m_shownViewerMode = mode;
  }
  // New deck flags reach the transport's buttons with this tick, not its own
  // next one: a button left enabled for a deck gone local would start the
  // wrong operation, one left disabled would ignore the click.
  // In CAPTURE the marks keep the deck's form on every tick: a record that
  // redrew them since, or a deck whose form became known since, changes it.
  if (m_state->deckOnline) takeDeckDropFrame(mode);
  // Outside listeners hear only of changes. On other ticks the slot is called directly, which sets
  // the edit flags and read-only states again without a signal.
  if (changed)
    emit updateControlsBasedOnDeckMode(mode, m_state->deckRemote, m_state->deckOnline);
  else
    updateDashboardBasedOnDeckMode(mode, m_state->deckRemote, m_state->deckOnline);
}

void LmrDashboard::takeDeckDropFrame(int viewerMode) {
  if (viewerMode != LMR::ViewerModeCapture) return;
  // The deck is passed as online because both callers test deckOnline before they come here. If
  // the deck isn't the time source in capture, its form has no say over the marks.
  if (LMR::timeSourceForMode(LMR::ViewerModeCapture, true) != LMR::ViewerTimecodeSourceDeck) return;
  VyxTimeBase deckBase;
  bool deckDrop = false, automatic = false;
  actualDeckValues(m_state, deckBase, deckDrop, automatic);
  ViewerModeGUIState& capture = m_state->guiStates[LMR::ViewerModeCapture];
  // Both the stored flag and the in field must match: a record may have redrawn the field while
  // the stored flag stayed right.
  if (capture.dropFrame == deckDrop && m_inField->dropFrame() == deckDrop) return;
  capture.dropFrame = deckDrop;
  // Only the drop-frame form changes; the time base stays the one the fields already have.
  retakeCaptureMarks(m_inField->timeBase(), deckDrop);
}

// VTR IN and VTR OUT name tape frames by their time code: a new form (the
// deck control learning the deck's, or a record in another) keeps what they
// show and counts it again, and the viewer takes the new counts. Redrawn from
// the old counts, a mark typed before the deck's form was known would move.
void LmrDashboard::retakeCaptureMarks(const VyxTimeBase& timeBase, bool dropFrame) {
  LmrTimeCodeEdit* const fields[2] = {m_inField, m_outField};
  long long marks[2] = {};
  for (int i = 0; i < 2; ++i) {
    // The text is read before the new form is set, since it is what must survive. At 30000/1001, a
    // mark showing one minute and two frames is frame 1802 in non-drop form and 1800 in drop-frame
    // form. An empty field keeps its frame count.
    const QString shown = fields[i]->text();
    fields[i]->setTimeBase(timeBase);
    fields[i]->setDropFrame(dropFrame);
    marks[i] = shown.isEmpty() ? fields[i]->frame() : fields[i]->translateTextToFrame(shown);
  }
  // Each mark bounds the other: both bounds move before either frame does.
  m_inField->setMaxFrame(int(std::max(marks[0], marks[1])));
  m_outField->setMinFrame(int(marks[0]));
  // An in mark after the out doesn't get pulled back: with in 500 and out 300, the in field's
  // maximum is 500. The marks are read back from the fields, so the duration and the emitted
  // record use what the fields really hold.
  for (int i = 0; i < 2; ++i) {
    fields[i]->setFrame(int(marks[i]));
    if (!fields[i]->hasFocus()) fields[i]->calculateBasedOnFrame(true);
    marks[i] = fields[i]->frame();
  }
  m_durationField->setTimeBase(timeBase);
  m_durationField->setDropFrame(dropFrame);
  // The current field takes the drop-frame form only; its time base comes with the records in
  // updateEditInfo.
  m_currentField->setDropFrame(dropFrame);
  if (!m_durationField->hasFocus()) showFrame(m_durationField, marks[1] - marks[0] + 1);
  if (!m_currentField->hasFocus()) m_currentField->calculateBasedOnFrame(true);
  mirrorTexts();
  emit setEditInfo(LmrEditInfo(EditInfoSourceDashboard, EditInfoChangedMarks, marks[0], marks[1]));
}

void LmrDashboard::updateDashboardBasedOnDeckMode(int viewerMode, bool, bool vtrOnline) {
  // Playback matches neither branch and keeps what updateEditInfo set.
  if (viewerMode == LMR::ViewerModeCapture) {
    bool* flags = m_state->guiStates[LMR::ViewerModeCapture].guiFlags;
    flags[kInEditable] = flags[kOutEditable] = flags[kDurationEditable] = true;
    for (LmrTimeCodeEdit* edit : {m_inField, m_outField, m_durationField}) edit->setReadOnly(false);
  } else if (viewerMode == LMR::ViewerModeEditToTape) {
    bool* flags = m_state->guiStates[LMR::ViewerModeEditToTape].guiFlags;
    // The flags of both marks follow the deck, but only the in field is unlocked: in this mode the
    // out is worked out from the in and the duration.
    flags[kInEditable] = flags[kOutEditable] = vtrOnline;
    m_inField->setReadOnly(!vtrOnline);
  }
}

QString LmrDashboard::rateText(const VyxTimeBase& timeBase, bool dropFrame) const {
  float rate = timeBase.GetFrameDuration() != 0
                   ? float(timeBase.GetFrameTimeScale()) / float(timeBase.GetFrameDuration())
                   : 0.0f;
  // For example, 30000/1001 in drop-frame form gives "29.97 DF".
  return tr("%1 %2").arg(double(rate), 0, 'f', 2).arg(dropFrame ? QStringLiteral("DF") : QStringLiteral("NDF"));
}

void LmrDashboard::updateTimecodeEdit(QString) {
  // One slot serves three fields, and the sender tells which was edited. The argument is unused
  // because the texts of all three are translated below.
  QObject* from = sender();
  // While the deck plays a range into a movie (a capture from tape or a
  // batch), the duration counts the frames written so far: VTR OUT stays
  // where the user put it.
  if (from == m_durationField && LmrDataSingleton::capturing() && LmrDataSingleton::batchCapturing()) {
    m_durationShowsWritten = true;
    return;
  }
  long long in = m_inField->translateTextToFrame(m_inField->text());
  long long out = m_outField->translateTextToFrame(m_outField->text());
  long long duration = m_durationField->translateTextToFrame(m_durationField->text());
  int mode = m_state->getMode();
  // If the sender is none of the three fields, the record still goes out, but with this kind,
  // which updateEditInfo handles in its default case.
  int kind = EditInfoChangedNone;
  long long value = 0;
  // For a tape edit the length is fixed by the clip side, so whichever field changed, the in mark
  // is sent and the duration kept.
  if (mode == LMR::ViewerModeEditToTape) {
    if (from == m_inField || from == m_outField || from == m_durationField) {
      kind = EditInfoChangedMarkInKeepDuration;
      value = in;
    }
  } else {
    // Playback, and capture with any other mode.
    const bool playback = mode == LMR::ViewerModePlayback;
    // In capture, an in typed past the out moves the whole range instead of turning it around.
    // With in 500, out 300 and a duration of 50, updateEditInfo makes the out 549.
    if (from == m_inField && !playback && out < in) {
      kind = EditInfoChangedMarkInKeepDuration;
      value = in;
    } else if (from == m_inField) {
      kind = EditInfoChangedMarkIn;
      value = m_inField->validateFrame(int(in));
    } else if (from == m_outField) {
      kind = EditInfoChangedMarkOut;
      value = m_outField->validateFrame(int(out));
    } else if (from == m_durationField) {
      kind = EditInfoChangedMarkOut;
      // A new duration moves the out and leaves the in: in 100 and duration 10 give 110, less 1
      // for the inclusive end, so 109.
      value = in + m_durationField->validateFrame(int(duration));
      // In playback a duration of 0 leaves the out on the in mark. In other modes the subtraction
      // stops only at 0, so the out can't become negative this way.
      if (value > (playback ? in : 0)) value -= 1;
    }
  }
  if (mode == LMR::ViewerModeEditToTape) emitRateTexts();
  LmrEditInfo info(EditInfoSourceDashboard, kind, value, -1);
  // An edit made while a mouse button is down is marked as a drag, so a receiver can tell it from
  // typing.
  info.setMouseDrag(QApplication::mouseButtons() != Qt::NoButton);
  emit setEditInfo(info);
}

void LmrDashboard::emitRateTexts() {
  StreamsDataMedia media;
  m_state->Query(media);
  VyxTimeBase clipBase;
  media.QueryType(StreamsDataMedia::kFrameRate, clipBase);
  bool clipDrop = media.QueryInt64(StreamsDataMedia::kDropFrame) != 0;
  VyxTimeBase deckBase;
  bool deckDrop = false, automatic = false;
  // This call also rewrites the protocol setting in the viewer state, so the deck rate follows the
  // current preferences.
  actualDeckValues(m_state, deckBase, deckDrop, automatic);
  emit newClipRateText(rateText(clipBase, clipDrop));
  emit newDeckRateText(rateText(deckBase, deckDrop));
}

void LmrDashboard::showFrame(LmrTimeCodeEdit* field, long long frame) {
  // The frame is stored even in a focused field; only the redraw waits. The true passed on is the
  // blockSignals argument seen in setTimecodeControl, which keeps a redraw from coming back as a
  // user edit.
  field->setFrame(int(frame));
  if (!field->hasFocus()) field->calculateBasedOnFrame(true);
}

// The duration field's maximum counts both ends: from the in to the out
// field's last frame.
void LmrDashboard::updateEditInfo(LmrEditInfo info) {
  StreamsDataFramework framework;
  // The framework is read first and written back whole, so values a case doesn't set are kept.
  m_state->Query(framework);
  auto render = [](LmrTimeCodeEdit* edit, const LmrEditInfo& record) {
    edit->setTimeBase(record.timeBase());
    edit->setDropFrame(record.dropFrame());
    edit->calculateBasedOnFrame(true);
  };
  switch (info.changed()) {
  // The out stays and the duration gives way. With an out maximum of 999, an in of 100 allows a
  // duration of up to 900.
  case EditInfoChangedMarkIn: {
    long long in = info.markIn();
    m_outField->setMinFrame(int(in));
    m_durationField->setMaxFrame(int(m_outField->maxFrame() - in + 1));
    showFrame(m_durationField, m_outField->frame() - in + 1);
    showFrame(m_inField, in);
    framework.SetType(StreamsDataFramework::kInPoint, in);
    m_state->Set(framework);
    break;
  }
  // The in stays and the duration gives way. The duration's maximum needs no update, as it depends
  // on the in mark and the out field's maximum.
  case EditInfoChangedMarkOut: {
    long long out = info.markOut();
    m_inField->setMaxFrame(int(out));
    showFrame(m_outField, out);
    showFrame(m_durationField, out - m_inField->frame() + 1);
    framework.SetType(StreamsDataFramework::kOutPoint, out);
    m_state->Set(framework);
    break;
  }
  case EditInfoChangedMarkInKeepDuration: {
    long long duration = m_durationField->frame();
    // A duration of 0 would put the out one frame before the in, so it is raised to 1 and drawn
    // even if the field has focus.
    if (duration == 0) {
      duration = 1;
      m_durationField->setFrame(1);
      m_durationField->calculateBasedOnFrame(true);
    }
    long long in = info.markIn(), out = in + duration - 1;
    m_outField->setMinFrame(int(in));
    m_inField->setMaxFrame(int(out));
    m_durationField->setMaxFrame(int(m_outField->maxFrame() - in + 1));
    showFrame(m_outField, out);
    showFrame(m_inField, in);
    framework.SetType(StreamsDataFramework::kInPoint, in);
    framework.SetType(StreamsDataFramework::kOutPoint, out);
    m_state->Set(framework);
    break;
  }
  // Both marks are taken as given, and the duration follows from them. This is the kind
  // retakeCaptureMarks emits.
  case EditInfoChangedMarks: {
    long long in = info.markIn(), out = info.markOut(), duration = out - in + 1;
    m_inField->setMaxFrame(int(out));
    m_outField->setMinFrame(int(in));
    m_durationField->setMaxFrame(int(m_outField->maxFrame() - in + 1));
    showFrame(m_outField, out);
    showFrame(m_inField, in);
    showFrame(m_durationField, duration);
    framework.SetType(StreamsDataFramework::kInPoint, in);
    framework.SetType(StreamsDataFramework::kOutPoint, out);
    m_state->Set(framework);
    break;
  }
  case EditInfoChangedCurrent:
    // The capture marks are deck time code; they are redrawn by the viewer's
    // time base records only, never by a position.
    if (m_state->getMode() != LMR::ViewerModeCapture)
      for (LmrTimeCodeEdit* edit : {m_inField, m_outField, m_durationField})
        if (edit->timeBase() != info.timeBase() || edit->dropFrame() != info.dropFrame()) render(edit, info);
    m_currentField->setFrame(int(info.current()));
    m_currentField->setTimeBase(info.timeBase());
    m_currentField->setDropFrame(info.dropFrame());
    if (!m_currentField->hasFocus()) m_currentField->calculateBasedOnFrame(true);
    break;
  case EditInfoChangedTimeBase:
    // With the deck as the source, a new form keeps the shown timecode and counts it again.
    // Elsewhere render does the opposite: the frame count stays and the text is written anew.
    // Swapping the two would move the marks.
    if (m_state->getMode() == LMR::ViewerModeCapture &&
        LMR::timeSourceForMode(LMR::ViewerModeCapture, m_state->deckOnline) == LMR::ViewerTimecodeSourceDeck) {
      if (m_inField->dropFrame() != info.dropFrame() || m_inField->timeBase() != info.timeBase())
        retakeCaptureMarks(info.timeBase(), info.dropFrame());
      break;
    }
    for (LmrTimeCodeEdit* edit : {m_inField, m_outField, m_durationField}) render(edit, info);
    break;
  case EditInfoChangedClip:
  case EditInfoChangedMode: {
    // Bounds and form go in before the frame, so the text is drawn once in the new form. Old
    // limits of the previous clip would no longer fit the new frame.
    auto take = [&](LmrTimeCodeEdit* edit, long long minimum, long long maximum, long long frame) {
      edit->setMinFrame(int(minimum));
      edit->setMaxFrame(int(maximum));
      edit->setTimeBase(info.timeBase());
      edit->setDropFrame(info.dropFrame());
      showFrame(edit, frame);
    };
    take(m_inField, info.mediaIn(), info.markOut(), info.markIn());
    take(m_outField, info.markIn(), info.mediaOut(), info.markOut());
    // Without a file the duration may be 0; a loaded clip has at least one frame.
    take(m_durationField, info.filePath().isEmpty() ? 0 : 1, info.mediaDuration(), info.markDuration());
    take(m_currentField, info.mediaIn(), info.mediaOut(), info.current());
    bool tape = info.mode() == LMR::ViewerModeEditToTape;
    for (LmrTimeCodeEdit* edit : {m_inField, m_outField, m_durationField, m_currentField}) {
      // For a tape edit only the in point can be changed, by keyboard or mouse; all four fields
      // are open in the other modes.
      bool editable = !tape || edit == m_inField;
      edit->setReadOnly(!editable);
      edit->setMouseAdjustmentEnabled(editable);
    }
    bool playback = info.mode() == LMR::ViewerModePlayback;
    m_inLabel->setText(playback ? QStringLiteral("IN") : QStringLiteral("VTR IN"));
    m_outLabel->setText(playback ? QStringLiteral("OUT") : QStringLiteral("VTR OUT"));
    framework.SetType(StreamsDataFramework::kPreviewRate, (long long)LmrPreferences::capturePreviewRate());
    framework.SetType(StreamsDataFramework::kInPoint, info.markIn());
    framework.SetType(StreamsDataFramework::kOutPoint, info.markOut());
    // Only clip and mode records carry new media limits, so the first and last frame are written
    // in this case alone.
    framework.SetType(StreamsDataFramework::kFirstFrame, info.mediaIn());
    framework.SetType(StreamsDataFramework::kLastFrame, info.mediaOut());
    m_state->Set(framework);
    // The rates are shown as soon as a clip or the mode is taken, not only
    // once a field is edited.
    if (tape) emitRateTexts();
    break;
  }
  default:
    break;
  }
  // Whatever redrew them, the capture marks are in the deck's form.
  if (m_state->deckOnline && info.changed() != EditInfoChangedCurrent) takeDeckDropFrame(m_state->getMode());
  // The viewer state keeps its own copies of the mark texts, so they are refreshed after any
  // redraw above.
  mirrorTexts();
}

void LmrDashboard::mirrorTexts() {
  // The current text isn't copied here; currentTimecodeEdit does that.
  CopyText(m_state->markInText, m_inField->text());
  CopyText(m_state->markOutText, m_outField->text());
  CopyText(m_state->durationText, m_durationField->text());
}

void LmrDashboard::timeCodeEditGotFocus() {
  if (sender() == nullptr) return;
  // Editing the position in playback asks for a stop. In the tape modes, and for any other field,
  // nothing is sent.
  if (sender() == m_currentField && m_state->getMode() == LMR::ViewerModePlayback)
    emit requestStop(QStringLiteral("In playback and current tc got focus"));
}

void LmrDashboard::timeCodeEditGiveUpFocus() {
  LmrTimeCodeEdit* field = qobject_cast<LmrTimeCodeEdit*>(sender());
  if (field == nullptr) return;
  // Dropping the focus lets showFrame draw the field again. Only the current field goes on to move
  // the position; for in and out, Return just ends the edit.
  field->clearFocus();
  emit giveUpFocus();
  if (field != m_currentField) return;
  int mode = m_state->getMode();
  if (mode == LMR::ViewerModePlayback) {
    gotoFrame(ParseTimecode(field->text(), field->timeBase(), field->dropFrame()));
  } else if (mode == LMR::ViewerModeCapture || mode == LMR::ViewerModeEditToTape) {
    // In the tape modes the typed text names a place on the tape, so it is read with the deck's
    // time base and drop-frame flag, not the field's.
    VyxTimeBase deckBase;
    bool deckDrop = false, automatic = false;
    actualDeckValues(m_state, deckBase, deckDrop, automatic);
    gotoFrame(ParseTimecode(field->text(), deckBase, deckDrop));
  }
}

void LmrDashboard::currentTimecodeEdit(QString text) {
  long long frame = m_currentField->translateTextToFrame(text);
  StreamsDataProtocolStatus status;
  m_state->Query(status);
  VyxTimeBase deckBase;
  status.QueryType(StreamsDataProtocolStatus::kDeckTimeBase, deckBase);
  int mode = m_state->getMode();
  // The mode is used as an index, so a value outside 0 to 2 takes a default time base instead of
  // reading past the states.
  VyxTimeBase clipBase = mode >= 0 && mode < 3 ? m_state->guiStates[mode].timeBase : VyxTimeBase();
  // A deck at 30 or below counts one frame for two of a faster clip. With a 30000/1001 deck and a
  // 60000/1001 clip the whole rates are 29 and 59, so frame 120 is sent as 60.
  if (WholeFramesPerSecond(deckBase) <= 30 && WholeFramesPerSecond(clipBase) > 30) frame /= 2;
  StreamsDataControl control(StreamsDataControl::kCommand, 1, StreamsDataControl::kValue, frame);
  m_state->Write(control);
  CopyText(m_state->currentText, text);
}
