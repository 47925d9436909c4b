// Window sizes bounded by the screen, as a window manager bounds them.
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace LMR {

// Resizes to width x height, no larger than the available area of the
// widget's screen (the main screen while it has none).
inline void resizeWithinAvailableScreen(QWidget* widget, int width, int height) {
  if (widget == nullptr) return;
  QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QSize area = screen->availableGeometry().size();
    width = qBound(0, width, area.width());
    height = qBound(0, height, area.height());
  }
  widget->resize(width, height);
}

}  // namespace LMR
