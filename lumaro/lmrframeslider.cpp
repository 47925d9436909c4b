/*
 * Extends a slider with an in and an out mark that can be dragged, and draws marks, marked area
 * and handle itself. A mouse press selects one of three drags, dragTo applies each movement to the
 * mark or value, and the release ends the drag. Hit testing and painting use the same position
 * helpers, so a change to their offsets moves both. Marks are stored as frames and turned into
 * pixels when needed.
 */
#include "lmrframeslider.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace {

// Keys the slider leaves to its parent; both key handlers ignore them, so Qt passes the event on
// instead of moving the slider.
bool KeyForParent(int key) {
  switch (key) {
  case Qt::Key_Space:
  case Qt::Key_I:
  case Qt::Key_J:
  case Qt::Key_K:
  case Qt::Key_L:
  case Qt::Key_O:
  case Qt::Key_Escape:
  case Qt::Key_Home:
  case Qt::Key_End:
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    return true;
  default:
    return false;
  }
}

}  // namespace

LmrFrameSlider::LmrFrameSlider(QWidget* parent) : QSlider(parent) {
  setStyleSheet(QStringLiteral("LmrFrameSlider {margin-left:8px;margin-right:8px;}"));
  reset();
}

LmrFrameSlider::LmrFrameSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
  reset();
}

LmrFrameSlider::~LmrFrameSlider() = default;

void LmrFrameSlider::reset() {
  setTracking(true);
  setFocusPolicy(Qt::NoFocus);
  m_showPositionIndicator = true;
  m_showMarkedArea = true;
  m_inFrame = 0;
  m_outFrame = 0;
  m_handleWidth = 16;
  m_markerWidth = 11;
  // A value of -1 stands for no mark drag in progress.
  m_valueBeforeMarkDrag = -1;
  m_positionDrag = false;
  m_inMarkDrag = false;
  m_outMarkDrag = false;
  setValue(0);
}

// A negative mark is replaced by an end of the range, but only when the value really changes,
// because an equal value returns first.
void LmrFrameSlider::setValue(int value) {
  if (value == this->value()) return;
  QSlider::setValue(value);
  if (m_inFrame < 0) m_inFrame = 0;
  if (m_outFrame < 0) m_outFrame = maximum();
}

// Drops updates while the user drags the position, so that they do not pull the handle away from
// the cursor. A mark drag does not block them.
void LmrFrameSlider::setValueSparingly(int value) {
  if (m_positionDrag) return;
  setValue(value);
}

// For either mark, -1 means the matching end of the range. The out mark is bounded first because
// it is the upper limit for the in mark: with range 0 to 100, in 80 and out 50, both end at 50.
void LmrFrameSlider::setFrameSlider(int minimum, int maximum, int in, int out) {
  if (minimum < 0) minimum = 0;
  if (maximum < minimum) maximum = minimum;
  if (in == -1) in = minimum;
  if (out == -1) out = maximum;
  out = qBound(minimum, out, maximum);
  in = qBound(minimum, in, out);
  setRange(minimum, maximum);
  m_inFrame = in;
  m_outFrame = out;
  update();
}

void LmrFrameSlider::setFrameSliderDefaults() { setFrameSlider(0, 1, -1, -1); }

// Moves the marks within the present range, by the same rules as the longer form.
void LmrFrameSlider::setFrameSlider(int in, int out) {
  if (in == -1) in = minimum();
  if (out == -1) out = maximum();
  out = qBound(minimum(), out, maximum());
  in = qBound(minimum(), in, out);
  m_inFrame = in;
  m_outFrame = out;
  update();
}

void LmrFrameSlider::setShowPositionIndicator(bool show) {
  m_showPositionIndicator = show;
  repaint();
}

void LmrFrameSlider::setShowMarkedArea(bool show) {
  m_showMarkedArea = show;
  repaint();
}

// With the widths set by reset, 27 pixels are taken off: a contents width of 427 leaves 400 for
// the frames.
int LmrFrameSlider::getUsableWidth() const { return contentsRect().width() - m_markerWidth - 16; }

// Gives a distance from the start of the usable width, not a widget coordinate; callers add their
// own offset.
int LmrFrameSlider::positionOf(int frame) const {
  return QStyle::sliderPositionFromValue(minimum(), maximum(), frame, getUsableWidth(), false);
}

// Without an event the current cursor position is used. With usable width 400, x = 219 gives p =
// 201, which is frame 201 in a range of 0 to 400. Positions under one marker width snap to the
// minimum, and those past the end to the maximum.
int LmrFrameSlider::getValueAtCursor(QMouseEvent* event) const {
  double x = event ? event->position().x() : double(mapFromGlobal(QCursor::pos()).x());
  int p = int(std::trunc(x - m_markerWidth - m_handleWidth / 2)) + 1;
  int usable = getUsableWidth();
  if (p < m_markerWidth) p = 0;
  if (p > usable) p = usable;
  return QStyle::sliderValueFromPosition(minimum(), maximum(), p, usable, false);
}

void LmrFrameSlider::inPointLocation(QRect& rect) const {
  rect = QRect(positionOf(m_inFrame) + 8 - m_markerWidth / 2, 8, m_markerWidth, 1);
  rect.setBottom(contentsRect().height() - 9);
}

// Shifts the in mark's rectangle by the distance between the marks plus one marker width. Both
// marks on the same frame therefore lie side by side, and each can still be grabbed.
void LmrFrameSlider::outPointLocation(QRect& rect) const {
  inPointLocation(rect);
  rect.translate(positionOf(m_outFrame) + m_markerWidth - positionOf(m_inFrame), 0);
}

void LmrFrameSlider::mousePressEvent(QMouseEvent* event) {
  QRect inRect, outRect;
  inPointLocation(inRect);
  outPointLocation(outRect);
  QPoint at = event->position().toPoint();
  if (inRect.contains(at)) {
    m_inMarkDrag = true;
    // Listeners may move the slider while a mark is dragged; the release puts this value back.
    m_valueBeforeMarkDrag = value();
    return;
  }
  if (outRect.contains(at)) {
    m_outMarkDrag = true;
    m_valueBeforeMarkDrag = value();
    return;
  }
  m_positionDrag = true;
  emit sliderPressed();
  int frame = getValueAtCursor(event);
  if (frame != value()) {
    setValue(frame);
    repaint();
    emit jumpedToFrame(frame);
  }
}

// An unchanged frame returns without a repaint or a signal. A mark stops at the other one: with
// marks at 20 and 50, dragging the in mark to 60 leaves it at 50. The true in the mark signals
// says that the drag is still going on; the release sends false.
void LmrFrameSlider::dragTo(QMouseEvent* event) {
  int frame = getValueAtCursor(event);
  if (m_inMarkDrag) {
    if (frame == m_inFrame) return;
    if (frame > m_outFrame) frame = m_outFrame;
    m_inFrame = frame;
    repaint();
    emit inPointChanged(frame, true);
    emit jumpedToFrame(frame);
  } else if (m_outMarkDrag) {
    if (frame == m_outFrame) return;
    if (frame < m_inFrame) frame = m_inFrame;
    m_outFrame = frame;
    repaint();
    emit outPointChanged(frame, true);
    emit jumpedToFrame(frame);
  } else if (m_positionDrag) {
    if (frame == value()) return;
    setValue(frame);
    repaint();
    emit jumpedToFrame(frame);
  }
}

void LmrFrameSlider::mouseMoveEvent(QMouseEvent* event) { dragTo(event); }

void LmrFrameSlider::mouseReleaseEvent(QMouseEvent* event) {
  // The last cursor position is applied while the drag flags are still set, as dragTo does nothing
  // without them.
  dragTo(event);
  if (m_inMarkDrag || m_outMarkDrag) {
    int before = m_valueBeforeMarkDrag;
    setValue(before);
    repaint();
    if (m_inMarkDrag)
      emit inPointChanged(m_inFrame, false);
    else
      emit outPointChanged(m_outFrame, false);
    emit jumpedToFrame(before);
    m_valueBeforeMarkDrag = -1;
  }
  emit sliderReleased();
  // Cleared after the signal, so a directly connected slot that calls setValueSparingly still has
  // no effect during a position drag.
  m_positionDrag = false;
  m_inMarkDrag = false;
  m_outMarkDrag = false;
}

void LmrFrameSlider::keyPressEvent(QKeyEvent* event) {
  if (KeyForParent(event->key())) {
    event->ignore();  // the transport's shortcuts live in the parent
    return;
  }
  QAbstractSlider::keyPressEvent(event);
}

void LmrFrameSlider::keyReleaseEvent(QKeyEvent* event) {
  if (KeyForParent(event->key())) {
    event->ignore();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void LmrFrameSlider::paintEvent(QPaintEvent* event) {
  // Static locals are loaded at the first paint, when the application object that QPixmap needs
  // exists, and are shared by all sliders.
  static const QPixmap inpointImage(QStringLiteral(":/vyxapp/media/slate/timeline-inpoint.png"));
  static const QPixmap outpointImage(QStringLiteral(":/vyxapp/media/slate/timeline-outpoint.png"));
  static const QPixmap handleImage(QStringLiteral(":/vyxapp/media/slate/timeline-handle.png"));
  static const QPixmap activeAreaImage(QStringLiteral(":/vyxapp/media/slate/timeline-active-area.png"));

  QSlider::paintEvent(event);
  QPainter painter(this);
  int height = contentsRect().height();
  int markY = (height - inpointImage.height()) / 2 + 1;
  int areaY = (height - activeAreaImage.height()) / 2;

  if (m_showMarkedArea) {
    // The range can change without the marks being set again, so they are brought back into it
    // here; painting therefore writes to both fields.
    m_inFrame = qBound(minimum(), m_inFrame, maximum());
    m_outFrame = qBound(minimum(), m_outFrame, maximum());
    if (minimum() == 0 && maximum() == 0) return;
    QRect inRect, outRect;
    inPointLocation(inRect);
    outPointLocation(outRect);
    QRect area(inRect.right(), areaY, outRect.left() - inRect.right(), activeAreaImage.height());
    painter.drawPixmap(area, activeAreaImage);
    painter.drawPixmap(inRect.left(), markY, inpointImage);
    painter.drawPixmap(outRect.left(), markY, outpointImage);
  }
  if (m_showPositionIndicator) {
    // During a mark drag the handle is drawn at the saved value, even if a listener has moved the
    // slider to the dragged frame.
    int shown = (m_inMarkDrag || m_outMarkDrag) ? m_valueBeforeMarkDrag : value();
    shown = qBound(minimum(), shown, maximum());
    painter.drawPixmap(positionOf(shown) + 7, -2, handleImage);
  }
}
