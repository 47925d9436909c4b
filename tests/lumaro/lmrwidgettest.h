// Mouse and picture helpers for the viewer widgets' tests.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace lmrtest {

// Sends a mouse event at a widget position; the global position is the
// given one, or the local one moved by (100, 100) when none is given.
inline void Mouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
                  Qt::MouseButtons buttons, QPoint global = QPoint(-1, -1),
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (global == QPoint(-1, -1)) global = local + QPoint(100, 100);
  QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}

// The widget as painted, saved as a PNG under the build's artifacts folder.
QImage Shot(QWidget* widget, const QString& name);

// Whether any pixel of the rectangle has this colour (alpha ignored).
bool HasColour(const QImage& image, const QRect& rect, QColor colour, int slack = 0);

}  // namespace lmrtest
