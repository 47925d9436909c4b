/*
 * Turns a level in dB into a bar of lit segments with a held peak mark, and reports mouse gestures
 * as signals. A new level is clamped and looked up in the table to give a target from 0 to 100;
 * the output then rises to it at once or falls towards it with time, while the peak is kept
 * separately. decayTimeout runs the same two steps with a target of zero when levels stop coming.
 * Times are read through LmrAudioMeterClock, so the fall depends on elapsed time and not on the
 * number of calls. Painting only reads the state the other methods leave behind.
 */
#include "lmraudiometer.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "vyxsystemtime.h"

static void InitLumaroResources() { Q_INIT_RESOURCE(lumaro); }

void LmrInitResources() {
  static const bool done = [] {
    InitLumaroResources();
    return true;
  }();
  (void)done;
}

// Indexed by dB + 59 and giving a height from 0 to 100: -20 dB is entry 39, which is 55.
const float vuTranslationTable[60] = {
    0,  1,  2,  3,  4,  4,  5,  6,  7,  8,   // -59 to -50 dB
    9,  10, 11, 13, 15, 16, 18, 19, 21, 23,  // -49 to -40 dB
    24, 26, 27, 29, 30, 31, 33, 35, 37, 38,  // -39 to -30 dB
    39, 41, 43, 44, 46, 47, 49, 51, 53, 55,  // -29 to -20 dB
    58, 60, 62, 65, 67, 69, 71, 73, 75, 78,  // -19 to -10 dB
    80, 82, 84, 86, 88, 91, 93, 95, 97, 100, // -9 to 0 dB
};
// Below the table's range, so setValue clamps it to -59 and the bar is empty.
const float kMeterDefaultValue = -60.0f;

namespace {

long long SystemMilliseconds() { return (long long)VyxTime::GetSystemMilliseconds(); }

const int kSegments = 52;
const int kSegmentRows = 3;
const int kBarTop = 3;

// The caller owns the pixmap; each meter deletes its own five.
QPixmap* Load(const char* name) {
  return new QPixmap(QStringLiteral(":/resources/media/") + QString::fromLatin1(name));
}

// Columns a channel number leaves free on its partner's side, where a
// pairing button draws its "+" over the gap between the two meters, and on
// the other side, clear of the next pair's number.
const int kPlusRoom = 5;
const int kPairGapRoom = 2;

// The widest channel number of a group.
const int kMostChannels = 16;

// The font narrowed, and made smaller only when that is not enough, until
// every channel number fits the room: all labels share one size.
void FitLabelFont(QFont& font, int room) {
  // Holds the font by reference, so each call measures it as changed so far.
  auto widest = [&font] {
    const QFontMetrics metrics(font);
    int width = 0;
    for (int n = 1; n <= kMostChannels; ++n) width = qMax(width, metrics.horizontalAdvance(QString::number(n)));
    return width;
  };
  const int wide = widest();
  // Stretch is a percentage: a width of 12 in a room of 8 gives 66. It does not go under 50; the
  // loop below then shrinks the font, down to 6 pixels at the least, even if the text is still too
  // wide.
  if (wide > room) font.setStretch(qMax(50, 100 * room / wide));
  for (int pixels = QFontInfo(font).pixelSize(); pixels > 6; --pixels) {
    if (widest() <= room) return;
    font.setPixelSize(pixels - 1);
  }
}

}  // namespace

long long (*LmrAudioMeterClock)() = SystemMilliseconds;

QColor LmrAudioMeterTextColour(bool down, bool over, bool on) {
  if (down) return QColor(255, 215, 8);
  if (over) return QColor(221, 186, 7);
  if (on) return QColor(206, 206, 206);
  return QColor(98, 98, 98);
}

LmrAudioMeter::LmrAudioMeter(int index, QWidget* parent)
    : LmrAudioMeterButton(parent),
      m_enabledOn(nullptr),
      m_enabledOff(nullptr),
      m_disabledOn(nullptr),
      m_disabledOff(nullptr),
      m_offline(nullptr) {
  // Before setIndex, because reset puts the index back to -1.
  reset();
  setIndex(index);
  initLmrAudioMeter();
  // Without tracking, moves would arrive only while a button is held, and entering the meter would
  // not light it.
  setMouseTracking(true);
}

LmrAudioMeter::~LmrAudioMeter() {
  delete m_enabledOn;
  delete m_enabledOff;
  delete m_disabledOn;
  delete m_disabledOff;
  delete m_offline;
}

void LmrAudioMeter::reset() {
  m_value = -59;
  m_target = 0;
  m_output = 0;
  m_peak = 0;
  m_minimum = 0;
  m_maximum = 100;
  m_index = -1;
  m_barWidth = 7;
  // Negative means not measured yet; the first paint of the label fills it in.
  m_textHeight = -1;
  m_inside = false;
  m_paired = true;
  m_pairHilite = false;
  m_down = false;
  m_over = false;
  m_on = false;
  m_enabled = true;
  m_modifiers = 0;
  m_outputTime = m_peakTime = LmrAudioMeterClock();
}

void LmrAudioMeter::initLmrAudioMeter() {
  LmrInitResources();
  m_enabledOn = Load("audiometers-enabled-on.png");
  m_enabledOff = Load("audiometers-enabled-off.png");
  m_disabledOn = Load("audiometers-disabled-on.png");
  m_disabledOff = Load("audiometers-disabled-off.png");
  m_offline = Load("audiometers-offline.png");
}

void LmrAudioMeter::setIndex(int index) {
  m_index = index;
  // Channels count from 0 inside and from 1 on the label.
  m_text = QString("%1").arg(index + 1);
}

void LmrAudioMeter::setValue(const float& level) {
  if (!m_enabled) return;
  long long now = LmrAudioMeterClock();
  m_value = qBound(-59.0f, level, 0.0f);
  // The clamp keeps the index between 0 and 59. The cast drops the fraction, so -0.5 dB uses entry
  // 58, which is 97.
  m_target = vuTranslationTable[int(m_value + 59.0f)];
  updateOutputValue(now);
  updatePeakValue(now);
}

void LmrAudioMeter::updateOutputValue(long long now) {
  if (m_target != m_output) {
    float output = m_target;
    if (m_target < m_output) {
      // A fall covers the full range in 1500 ms: from 80 towards 0, 150 ms allow a drop of 10,
      // leaving 70. If the target is nearer than that, the output lands on it.
      double drop = double(now - m_outputTime) / 1500.0 * double(m_maximum - m_minimum);
      if (double(m_output - m_target) > drop) output = float(double(m_output) - drop);
    }
    m_output = output;
    updateMeter();
  }
  // Stored even when nothing moved; otherwise time spent at a steady level would count towards the
  // next fall.
  m_outputTime = now;
}

void LmrAudioMeter::updatePeakValue(long long now) {
  // Once more than 2000 ms have passed the peak takes the current target, even a lower one. A
  // higher target inside that time raises the peak at once but does not restart the wait.
  if (now - m_peakTime > 2000) {
    if (m_peak != m_target) {
      m_peak = m_target;
      updateMeter();
    }
    m_peakTime = now;
  } else if (m_target > m_peak) {
    m_peak = m_target;
    updateMeter();
  }
}

void LmrAudioMeter::updateMeter() {
  int imageHeight = m_enabledOn ? m_enabledOn->height() : 0;
  // Covers the bar and the 3 rows above it but not the label, which starts 5 rows below the
  // picture's height.
  update(0, 0, width(), imageHeight + 3);
}

void LmrAudioMeter::decayTimeout() {
  long long now = LmrAudioMeterClock();
  // A level set less than 50 ms ago holds the bar up, so the timer does not pull down a meter that
  // is being fed.
  if (!m_enabled || now - m_outputTime < 50) return;
  m_target = m_minimum;
  updateOutputValue(now);
  updatePeakValue(now);
}

void LmrAudioMeter::setOn(bool on) {
  m_on = on;
  update();
}

void LmrAudioMeter::setPaired(bool paired) {
  m_paired = paired;
  update();
}

void LmrAudioMeter::setPairHilite(bool hilite) {
  m_pairHilite = hilite;
  update();
}

void LmrAudioMeter::setOver(bool over) {
  m_over = over;
  update();
}

void LmrAudioMeter::setDown(bool down) {
  m_down = down;
  // Ending a press also ends the hover look, so callers need not clear it themselves.
  if (!down) m_over = false;
  update();
}

void LmrAudioMeter::setEnabled(bool enabled) {
  m_enabled = enabled;
  // Empties the bar and the peak, so a meter enabled again starts from zero.
  if (!enabled) m_target = m_output = m_peak = m_minimum;
  update();
}

void LmrAudioMeter::setText(const QString& text) {
  m_text = text;
  update();
}

QPixmap LmrAudioMeter::getPixmap(bool lit) const {
  const QPixmap* image;
  if (!m_enabled)
    image = m_offline;
  else if (m_on)
    image = lit ? m_enabledOn : m_enabledOff;
  else
    image = lit ? m_disabledOn : m_disabledOff;
  return image ? *image : QPixmap();
}

void LmrAudioMeter::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect repaint = event->rect();
  if (m_enabled && (m_down || m_over)) {
    // With the pair highlight only the bottom 14 rows are filled, otherwise the whole meter.
    QRect area = m_pairHilite ? QRect(0, height() - 14, width(), 14) : rect();
    painter.fillRect(area, m_down ? QColor(74, 74, 74) : QColor(54, 54, 54));
  }
  const int imageWidth = m_enabledOn ? m_enabledOn->width() : m_barWidth;
  const int imageHeight = m_enabledOn ? m_enabledOn->height() : kSegments * kSegmentRows;
  const QPoint origin((width() - m_barWidth) / 2, kBarTop);
  if (m_enabled) {
    const float range = m_maximum - m_minimum;
    // Rounded to whole segments: an output of 55 is 28.6, so 29 segments or 87 rows.
    int lit = int((m_output - m_minimum) / range * float(kSegments) + 0.5f) * kSegmentRows;
    int peak = int((m_peak - m_minimum) / range * float(kSegments) + 0.5f) * kSegmentRows;
    QPixmap unlitImage = getPixmap(false), litImage = getPixmap(true);
    // The picture is split at the lit height: the unlit version fills the rows above, the lit one
    // those below.
    QRect unlit(0, 0, imageWidth, imageHeight - lit), shown(0, imageHeight - lit, imageWidth, lit);
    if (!unlit.isEmpty()) painter.drawPixmap(unlit.translated(origin), unlitImage, unlit);
    if (!shown.isEmpty()) painter.drawPixmap(shown.translated(origin), litImage, shown);
    QRect strip(0, imageHeight - peak, imageWidth, kSegmentRows);
    // The peak mark is one lit segment, drawn only when it stands above the bar.
    if (lit < peak && strip.translated(origin).intersects(repaint))
      painter.drawPixmap(strip.translated(origin), litImage, strip);
  } else if (m_offline) {
    painter.drawPixmap(origin, *m_offline);
  }
  if (!m_text.isEmpty() && m_enabled) {
    QFont font = this->font();
    font.setPointSize(9);
    if (m_textHeight < 0) m_textHeight = QFontMetrics(font).height();
    QRect label(0, imageHeight + 5, width(), m_textHeight);
    // Level changes repaint the bar area alone, so this skips fitting the font for them.
    if (label.intersects(repaint)) {
      // Clear of the side the partner's "+" is drawn on.
      const QRect room = m_index % 2 == 0 ? label.adjusted(kPairGapRoom, 0, -kPlusRoom, 0)
                                          : label.adjusted(kPlusRoom, 0, -kPairGapRoom, 0);
      FitLabelFont(font, room.width());
      painter.setFont(font);
      painter.setPen(LmrAudioMeterTextColour(m_down, m_over || m_pairHilite, m_on));
      painter.drawText(room, Qt::AlignCenter, m_text);
    }
  }
}

void LmrAudioMeter::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void LmrAudioMeterButton::mousePressEvent(QMouseEvent*) {
  // Kept until release and stored before the signal, since the receiver reads it to choose the
  // range.
  m_modifiers = int(QApplication::keyboardModifiers());
  m_inside = true;
  emit mouseDown(m_on);
  update();
}

void LmrAudioMeterButton::mouseMoveEvent(QMouseEvent* event) {
  bool inside = rect().contains(event->position().toPoint());
  // Signals only on crossing the edge, not for each move.
  if (inside == m_inside) return;
  m_inside = inside;
  emit mouseMove(inside);
  update();
}

void LmrAudioMeterButton::mouseReleaseEvent(QMouseEvent*) {
  // Sent before the reset, while the modifiers are still there to read. With m_inside cleared, the
  // next move over the meter counts as entering again.
  emit mouseUp(m_inside);
  m_inside = false;
  m_modifiers = 0;
  update();
}

void LmrAudioMeterButton::leaveEvent(QEvent*) {
  // A move may already have reported the exit, in which case no second signal is sent.
  if (!m_inside) return;
  m_inside = false;
  emit mouseMove(false);
  update();
}

