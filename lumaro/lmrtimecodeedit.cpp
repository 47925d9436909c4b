/*
 * A line edit that holds a frame number in m_frame and shows it as a time code or a plain count.
 * Typed text is parsed when editing finishes; a horizontal drag with the left button starts from
 * the shown text and steps it by one frame. Both paths go through setFrame(), which applies the
 * limits but leaves the text alone, and then calculateBasedOnFrame(), which rewrites the text.
 * Calling the first without the second leaves the old text on show.
 */
#include "lmrtimecodeedit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <algorithm>
#include <cstdint>

#include "vyxtimecode.h"

namespace {

// A group may hold up to seven digits, so a bare 1800 is accepted and read as frames: 00:01:00:00
// at 29.97 non-drop.
const char* const kTimecodePattern = "([0-9]{1,7})([\\.;:]{1}[0-9]{0,7}){0,3}";
const char* const kFramesPattern = "[\\ ]*[0-9]{0,7}[\\ ]*[Ff]*";
const int kTimecodeLength = 11;
// Seven digits, a space and F, as textForFrame() writes them.
const int kFramesLength = 9;

// Digit groups read from the right as frames, seconds, minutes and hours, as
// the base library reads them, but held at the last frame of hour 24 (the
// end a drag stops at), so that a long group cannot wrap the count.
int ParseTimecode(const QString& text, const VyxTimeBase& timeBase, bool dropFrame) {
  VyxTimeCode second, last;
  second.SetHmsf(0, 0, 1, 0, timeBase, false);
  const int64_t perSecond = second.QueryFrame();
  last.SetHmsf(24, 59, 59, perSecond > 0 ? uint32_t(perSecond - 1) : 0, timeBase, dropFrame);
  const int64_t lastFrame = last.QueryFrame();
  const QStringList groups = text.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
  // At 30 frames a second the weights are 1, 30, 1800 and 108000. nominal ignores dropped frames
  // and is just a guard before the exact count; nine digits at most per group keep the sum within
  // 64 bits.
  const int64_t weights[] = {1, perSecond, 60 * perSecond, 3600 * perSecond};
  int64_t nominal = 0;
  for (int i = 0; i < groups.size() && i < 4; ++i)
    nominal += groups[groups.size() - 1 - i].left(9).toLongLong() * weights[i];
  if (nominal > 2 * lastFrame) return int(lastFrame);  // far beyond the day, drops or not
  VyxTimeCode code;
  code.Set(text.toUtf8().constData(), timeBase, dropFrame);
  return int(std::min<int64_t>(code.QueryFrame(), lastFrame));
}

}  // namespace

LmrTimeCodeEdit::LmrTimeCodeEdit(QWidget* parent)
    : QLineEdit(parent),
      m_cloaked(true),
      m_mouseAdjustment(true),
      m_dropFrame(false),
      m_frame(0),
      m_minFrame(-1),
      m_maxFrame(-1),
      m_displayType(VyxTimeCodeEditDisplayTimecode) {
  init();
}

LmrTimeCodeEdit::~LmrTimeCodeEdit() = default;

void LmrTimeCodeEdit::init() {
  installValidator();
  updatePlaceholderText();
  connect(this, &QLineEdit::editingFinished, this, &LmrTimeCodeEdit::editingTimeCodeFinished);
  setContextMenuPolicy(Qt::PreventContextMenu);
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect band = screen ? screen->availableGeometry() : QRect(0, 0, 100, 10000);
  // A pointer stopped by the screen edge would end a drag early, so the band ends 20 pixels before
  // it and mouseMoveEvent() moves the pointer back from there. On a screen 1920 wide that starts
  // at 0 the band runs from 20 to 1899.
  band.setLeft(band.left() + 20);
  band.setRight(band.right() - 20);
  m_wrapBand = band;
}

void LmrTimeCodeEdit::installValidator() {
  bool frames = m_displayType != VyxTimeCodeEditDisplayTimecode;
  QRegularExpression pattern(QString::fromLatin1(frames ? kFramesPattern : kTimecodePattern));
  setValidator(new QRegularExpressionValidator(pattern, this));
  setMaxLength(frames ? kFramesLength : kTimecodeLength);
}

void LmrTimeCodeEdit::updatePlaceholderText() {
  if (m_displayType != VyxTimeCodeEditDisplayTimecode)
    setPlaceholderText(QStringLiteral("0 F"));
  else
    setPlaceholderText(m_dropFrame ? QStringLiteral("00:00:00;00") : QStringLiteral("00:00:00:00"));
}

void LmrTimeCodeEdit::setFrame(int frame) { m_frame = validateFrame(frame); }

// -1 switches a limit off. The lower limit is applied last, so it wins if the two cross.
int LmrTimeCodeEdit::validateFrame(int frame) const {
  if (m_maxFrame != -1 && frame > m_maxFrame) frame = m_maxFrame;
  if (m_minFrame != -1 && frame < m_minFrame) frame = m_minFrame;
  return frame;
}

void LmrTimeCodeEdit::setDisplayType(VyxTimeCodeEditDisplay type, bool blockSignals) {
  if (type == m_displayType) return;
  // The old validator stays a child of the field.
  setValidator(nullptr);
  m_displayType = type;
  installValidator();
  // Rebuilds the text from m_frame, so nothing is lost when the shorter length limit cuts the old
  // text.
  calculateBasedOnFrame(blockSignals);
  update();
}

QString LmrTimeCodeEdit::textForFrame(int frame) const {
  if (m_displayType != VyxTimeCodeEditDisplayTimecode) return QString::asprintf("%7d F", frame);
  char buffer[16] = {};
  VyxTimeCode(uint32_t(frame)).QueryString(buffer, m_timeBase, m_dropFrame);
  return QString::fromLatin1(buffer);
}

// An unchanged text is not set again and sends no signal. The earlier blocking state is restored,
// so a caller's own block survives.
void LmrTimeCodeEdit::calculateBasedOnFrame(bool blockSignals) {
  QString result = textForFrame(m_frame);
  if (result == text()) return;
  bool wasBlocked = false;
  if (blockSignals) wasBlocked = QObject::blockSignals(true);
  setText(result);
  if (blockSignals) QObject::blockSignals(wasBlocked);
}

// Blank text, F alone or an unreadable number counts as 0; "1800 F" gives 1800.
int LmrTimeCodeEdit::framesFromCountText(QString text) {
  text.remove(QLatin1Char(' '));
  text.remove(QLatin1Char('F'));
  text.remove(QLatin1Char('f'));
  bool ok = false;
  int number = text.toInt(&ok, 10);
  return ok ? number : 0;
}

int LmrTimeCodeEdit::translateTextToFrame(const QString& text) const {
  if (m_displayType != VyxTimeCodeEditDisplayTimecode) return framesFromCountText(text);
  return ParseTimecode(text, m_timeBase, m_dropFrame);
}

void LmrTimeCodeEdit::appendSubstring(QString* group, QString* text) {
  if (group->isEmpty())
    *group = QStringLiteral("00");
  else if (group->size() == 1)
    group->prepend(QLatin1Char('0'));
  text->append(*group);
}

void LmrTimeCodeEdit::editingTimeCodeFinished() {
  if (m_displayType != VyxTimeCodeEditDisplayTimecode) {
    int number = framesFromCountText(text());
    if (m_maxFrame != -1 && number > m_maxFrame) number = m_maxFrame;
    if (number < 0) number = 0;
    setFrame(number);
    calculateBasedOnFrame(false);
    return;
  }
  QString typed = text();
  typed.replace(QLatin1Char(' '), QLatin1Char(':'));
  typed.replace(QLatin1Char(';'), QLatin1Char(':'));
  typed.replace(QLatin1Char('.'), QLatin1Char(':'));
  QStringList groups = typed.split(QLatin1Char(':'), Qt::KeepEmptyParts);
  QString rebuilt = typed;
  // Pads the groups and puts a semicolon before the last one in drop-frame mode: "1.5.10" becomes
  // "01:05;10".
  if (groups.size() >= 1 && groups.size() <= 4) {
    rebuilt.clear();
    for (int i = 0; i < groups.size(); ++i) {
      if (i > 0) rebuilt.append(m_dropFrame && i == groups.size() - 1 ? QLatin1Char(';') : QLatin1Char(':'));
      appendSubstring(&groups[i], &rebuilt);
    }
  }
  setFrame(ParseTimecode(rebuilt, m_timeBase, m_dropFrame));
  calculateBasedOnFrame(false);
}

void LmrTimeCodeEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_pressPosition = event->globalPosition().toPoint();
    m_lastPosition = m_pressPosition;
    setCursor(Qt::SizeHorCursor);
  }
  QLineEdit::mousePressEvent(event);
}

void LmrTimeCodeEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!isEnabled() || !m_mouseAdjustment) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) {
    setCursor(Qt::ArrowCursor);
    QLineEdit::mouseMoveEvent(event);
    return;
  }
  setCursor(Qt::BlankCursor);
  QPoint position = event->globalPosition().toPoint();
  int dx = position.x() - m_lastPosition.x();
  // Small moves add up, as m_lastPosition stays put until the distance reaches two pixels; a step
  // is one frame however far the pointer went.
  if (qAbs(dx) < 2) return;
  bool forward = dx > 0;

  int value = m_frame;
  bool report = true;
  if (m_displayType != VyxTimeCodeEditDisplayTimecode) {
    int number = framesFromCountText(text());
    if (forward) {
      value = number + 1;
      if (m_maxFrame != -1 && value > m_maxFrame) value = m_maxFrame;
    } else {
      value = number - 1;
      if (value < 0) {
        value = 0;
        report = false;
      }
    }
  } else {
    int parsed = ParseTimecode(text(), m_timeBase, m_dropFrame);
    value = parsed;
    if (forward) {
      // Whole hours without the wrap at 24 that the timecode text has.
      VyxTimeCode hour;
      hour.SetHmsf(1, 0, 0, 0, m_timeBase, m_dropFrame);
      uint32_t perHour = hour.QueryFrame();
      // At 30 non-drop an hour has 108000 frames, so the step after 2699999 would reach hour 25
      // and is refused.
      if (perHour != 0 && (uint32_t(parsed) + 1u) / perHour > 24) {
        report = false;
      } else {
        value = parsed + 1;
        if (m_maxFrame != -1 && value > m_maxFrame) value = m_maxFrame;
      }
    } else if (parsed > 0) {
      value = parsed - 1;
    } else {
      report = false;
    }
  }
  setFrame(value);
  calculateBasedOnFrame(false);

  m_lastPosition = position;
  // Outside the band the pointer jumps back to where it was pressed, and the next distance is
  // measured from there; otherwise the jump itself would count as a step the other way.
  if (!m_wrapBand.contains(position)) {
    m_lastPosition = m_pressPosition;
    QCursor::setPos(m_pressPosition);
  }
  if (report) emit adjustedFramesBy(forward ? 1 : -1);
}

void LmrTimeCodeEdit::mouseReleaseEvent(QMouseEvent* event) {
  setCursor(Qt::ArrowCursor);
  if (event->button() == Qt::LeftButton) QCursor::setPos(m_pressPosition);
  // Sent by hand on release, even after a plain click with the text unchanged, so listeners must
  // accept repeats.
  if (!isReadOnly()) emit textChanged(text());
  QLineEdit::mouseReleaseEvent(event);
}

void LmrTimeCodeEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit editingStarted();
}
