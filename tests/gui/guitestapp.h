// One application object per test process, with the slate look.
#pragma once

#include <QImage>
#include <QWidget>

class VyxApplication;

namespace guitest {
VyxApplication* app();
// First member of a fixture whose widgets are members.
struct AppGuard {
    AppGuard() { app(); }
};
// Renders the widget into an image of its own size.
QImage render(QWidget* widget);
}  // namespace guitest
