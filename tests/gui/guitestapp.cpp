/*
 * Creates the application object shared by the tests on first use and renders widgets into images
 * with a fixed pixel format.
 */
#include "guitestapp.h"

#include "vyxapplication.h"

namespace guitest {

VyxApplication* app() {
    // QApplication keeps references to argc and argv, so both must outlive the call.
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static VyxApplication* instance = new VyxApplication(argc, argv, VyxStyleLookSlate);
    return instance;
}

QImage render(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

}  // namespace guitest
