// PelmDataRateCalculator: video and audio data rates and storage sizes.
// With --screenshot <file> it saves the window as a PNG once shown and quits.
#include "DataRateController.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vyx"));
    QCoreApplication::setApplicationName(QStringLiteral("PelmDataRateCalculator"));
    QString screenshot;
    const QStringList args = app.arguments();
    const int at = static_cast<int>(args.indexOf(QStringLiteral("--screenshot")));
    if (at > 0 && at + 1 < args.size()) screenshot = args.at(at + 1);

    DataRateController window;
    window.show();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, []() { QSettings().sync(); });

    if (!screenshot.isEmpty()) {
        QTimer::singleShot(500, &app, [&]() {
            QPixmap shot = window.screen() ? window.screen()->grabWindow(window.winId()) : QPixmap();
            if (shot.isNull() || shot.width() < 100) shot = window.grab();
            app.exit(shot.save(screenshot, "PNG") ? 0 : 1);
        });
    }
    return app.exec();
}
