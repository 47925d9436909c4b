/*
 * Fills device state and records for pane tests and provides the Qt application.
 */
#include "panetestutil.h"

#include <QApplication>


namespace panetest {

SupportFixture::SupportFixture() {
    ClearDeviceState(state);
    state.online = true;
}

void SupportFixture::UseDevice(ZKR4DeviceID id) {
    info = ZKR4DeviceInfo();
    info.deviceID = id;
    CZKR4DeviceScanner(false).SetVideoAttributes(info);
}

void EnsureApplication() {
    // QApplication keeps a reference to argc and uses argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "test_dialvo";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

}  // namespace panetest
