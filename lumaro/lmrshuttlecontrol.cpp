/*
 * Maps a slider position from -128 to 128 onto a speed by one factor, taken from the last row of
 * the tick table (128 / 16 = 8 steps per 1x). Dragging and setSpeedValue() both end in
 * valueChanged, which notifyOfSpeedChange() turns into speedChanged; releasing the left button
 * sets 0 and so reports a stop by the same path.
 */
#include "lmrshuttlecontrol.h"

#include <QMouseEvent>
#include <QPainter>

#include "vyxstyle.h"

const LmrShuttleTickMark shuttleTickMarksTable[9] = {
    {-128, -16, "-16x"}, {-64, -8, "-8x"}, {-32, -4, "-4x"}, {-16, -2, "-2x"}, {0, 0, "stopped"},
    {16, 2, "2x"},       {32, 4, "4x"},    {64, 8, "8x"},    {128, 16, "16x"},
};
const int shuttleTickMarkMin = shuttleTickMarksTable[0].position;
const int shuttleTickMarkMax = shuttleTickMarksTable[8].position;
const float shuttleTickMarkValueScaleFactor =
    float(shuttleTickMarksTable[8].position) / float(shuttleTickMarksTable[8].speed);

LmrShuttleControl::LmrShuttleControl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal {background-color: transparent;} "
                               "QSlider::sub-page:horizontal:disabled {background-color: rgb(7,7,7);}"));
  setMinimum(shuttleTickMarkMin);
  setMaximum(shuttleTickMarkMax);
  setMinimumWidth(shuttleTickMarkMax - shuttleTickMarkMin);
  setMaximumWidth(shuttleTickMarkMax - shuttleTickMarkMin);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QSlider::valueChanged, this, &LmrShuttleControl::notifyOfSpeedChange);
}

LmrShuttleControl::~LmrShuttleControl() = default;

float LmrShuttleControl::speedValue() const { return float(value()) / shuttleTickMarkValueScaleFactor; }

void LmrShuttleControl::setSpeedValue(float speed) {
  // The cast drops the fraction towards zero and the bound holds the ends: 2.3 gives 18, read back
  // as 2.25, and 20 gives 160, held at 128.
  int position = int(speed * shuttleTickMarkValueScaleFactor);
  setValue(qBound(shuttleTickMarkMin, position, shuttleTickMarkMax));
}

void LmrShuttleControl::notifyOfSpeedChange(int value) {
  emit speedChanged(float(value) / shuttleTickMarkValueScaleFactor);
}

void LmrShuttleControl::mouseReleaseEvent(QMouseEvent* event) {
  // QSlider must end its drag first; setting 0 then emits speedChanged(0) unless the slider
  // already stands there.
  QSlider::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) setValue(0);
}

void LmrShuttleControl::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  QPainter painter(this);
  QColor colour = isEnabled() ? QColor(187, 187, 187) : QColor(27, 32, 36, 100);
  painter.setPen(VyxStyle::correctGamma(colour));
  QRect contents = contentsRect();
  float w = float(contents.width());
  float h = w / 2.0f;
  int bottom = contents.bottom();
  for (const LmrShuttleTickMark& mark : shuttleTickMarksTable) {
    float t = float(mark.position);
    float x;
    // With contents 256 wide the ticks run from 6 through 128 to 249: the small offsets keep the
    // end ticks off the edges.
    if (t < 0)
      x = h * (t - float(shuttleTickMarkMin)) / float(-shuttleTickMarkMin) + 6.0f;
    else if (t == 0)
      x = w / 2.0f;
    else
      x = h + h * t / float(shuttleTickMarkMax) - 7.0f;
    painter.drawLine(int(x), bottom - 10, int(x), bottom - 5);
  }
}
