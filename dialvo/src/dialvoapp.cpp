#include "dialvoapp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <QApplication>
#include <QDebug>
#include <QSocketNotifier>

#include "cpsupport.h"
#include "devicedetector.h"
#include "mainwindow.h"
#include "vyxapplication.h"
#include "vyxplatform.h"
#include "zkr4firmwareinstallerthread.h"

void ParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (arg[0] == '-') {
            if (std::strcmp(arg, "-m") == 0) {
                sPretendHardware = true;
                break;
            }
            if (std::strcmp(arg, "-M") == 0)
                sMultiWindow = true;
            else if (std::strcmp(arg, "--oem") == 0)
                sShowOEMDevices = true;
            else
                qDebug() << "### WARNING:  Invalid command line option" << QString::fromLocal8Bit(arg) << "-- ignored";
        } else {
            qDebug() << "### WARNING:  Option" << QString::fromLocal8Bit(arg) << "did not start with '-' -- ignored";
        }
    }
}

bool UseDeviceDetector() { return sMultiWindow && !sPretendHardware; }

QString DialvoStyleSheet(VyxStyle& style) {
    return style.getStyleSheet() + "QGroupBox {background: rgb(38,38,38); margin: 17px 0px 0px 0px;}" +
           "QStackedWidget {border-image: none; background-color: transparent;}";
}

namespace {

// The quit signal that closes the windows, once one came.
int sQuitSignal = 0;

// A quit signal closes the windows as the user would, so that they keep
// their place; during a firmware update it waits for the update's end.
void QuitBySignal(int sig) {
    // A second one, while the windows have not let the program end, ends it
    // (once no update runs).
    if (sQuitSignal) {
        EndByQuitSignal(sig);
        return;
    }
    if (HoldQuitSignalDuringUpdates(sig))
        return;
    sQuitSignal = sig;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (MainWindow* window = qobject_cast<MainWindow*>(widget))
            window->CloseForQuit();
    QCoreApplication::quit();
}

}  // namespace

int RunDialvo(int argc, char** argv) {
    ParseCommandLine(argc, argv);
    // A logout or shutdown during a firmware update waits for its end: a
    // flash left half written would not start the device. Outside updates
    // the event loop is told, and closes the windows.
    int notice[2] = {-1, -1};
    if (pipe2(notice, O_CLOEXEC | O_NONBLOCK) != 0)
        notice[0] = notice[1] = -1;
    DeferQuitSignalsDuringUpdates(notice[1]);
    VyxApplication app(argc, argv, VyxStyleLookSlate);
    // The display's loss ends the process from inside the event loop (the X
    // platform exits): the exit waits for a firmware update under way.
    HoldExitForUpdates();
    QSocketNotifier* quitNotice = nullptr;
    if (notice[0] >= 0) {
        quitNotice = new QSocketNotifier(notice[0], QSocketNotifier::Read, &app);
        QObject::connect(quitNotice, &QSocketNotifier::activated, [fd = notice[0]] {
            char sig = 0;
            while (read(fd, &sig, 1) == 1)
                QuitBySignal(sig);
        });
    }
    app.setStyleSheet(DialvoStyleSheet(*app.vyxStyle()));
    app.setOrganizationName("Vyx");
    app.setOrganizationDomain("vyx.example");
    app.setApplicationName("Dialvo");
    vyxplatform::CheckQtSettingsFiles("Vyx", "Dialvo");
    if (sPretendHardware)
        qDebug() << "### NOTE:  Phoney hardware mode";
    if (sShowOEMDevices)
        qDebug() << "### NOTE:  Will show OEM devices";

    MainWindow* window = nullptr;
    if (sMultiWindow && sPretendHardware) {
        // One window per device needs the driver's devices; on the simulated
        // list the program would otherwise run without any window.
        qDebug() << "### NOTE:  Multi-window mode needs the driver's devices: one window on the simulated devices";
        sMultiWindow = false;
    }
    if (sMultiWindow) {
        qDebug() << "### NOTE:  Multi-window mode";
        if (!DeviceDetector::sDeviceDetector)
            DeviceDetector::sDeviceDetector = new DeviceDetector();
    } else {
        window = new MainWindow(-1, nullptr, Qt::WindowFlags());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    const int result = app.exec();
    // No event loop reads the notices now: a quit signal during the teardown
    // ends the process (once no update runs), and so does one told but not
    // read.
    DeferQuitSignalsDuringUpdates(-1);
    int unread = 0;
    char sig = 0;
    while (notice[0] >= 0 && read(notice[0], &sig, 1) == 1)
        if (!unread)
            unread = sig;
    delete DeviceDetector::sDeviceDetector;
    DeviceDetector::sDeviceDetector = nullptr;
    if (sQuitSignal || unread)
        EndByQuitSignal(sQuitSignal ? sQuitSignal : unread);
    return result;
}
