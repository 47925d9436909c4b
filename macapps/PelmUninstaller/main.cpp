// PelmUninstaller: finds the installed suite and removes it.
// With --screenshot <file> it saves the window as a PNG once shown and quits.
#include "MyController.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <syslog.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vyx"));
    QCoreApplication::setApplicationName(QStringLiteral("PelmUninstaller"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VYX_SUITE_VERSION));
    openlog("PelmUninstaller", LOG_PID, LOG_USER);
    QString screenshot;
    const QStringList args = app.arguments();
    const int at = static_cast<int>(args.indexOf(QStringLiteral("--screenshot")));
    // Index 0 is the program itself, so a match counts only from 1 on, and only with a value after
    // it; otherwise the window opens normally.
    if (at > 0 && at + 1 < args.size()) screenshot = args.at(at + 1);

    MyController window;
    window.show();
    app.setQuitOnLastWindowClosed(true);

    if (!screenshot.isEmpty()) {
        // The timer fires inside app.exec(), while main's locals captured by reference are still
        // alive.
        QTimer::singleShot(500, &app, [&]() {
            QPixmap shot = window.screen() ? window.screen()->grabWindow(window.winId()) : QPixmap();
            // A platform may refuse to grab the screen and give a null or tiny pixmap; the widget
            // then renders itself.
            if (shot.isNull() || shot.width() < 100) shot = window.grab();
            // The exit status tells the caller whether the PNG was written.
            app.exit(shot.save(screenshot, "PNG") ? 0 : 1);
        });
    }
    return app.exec();
}
