#include "devicedetector.h"

#include <QTimerEvent>

#include "dialvodevicescanner.h"
#include "mainwindow.h"

DeviceDetector* DeviceDetector::sDeviceDetector = nullptr;

namespace {
const int kDetectIntervalMs = 1000;
}

DeviceDetector::DeviceDetector() { m_timer.start(kDetectIntervalMs, this); }

DeviceDetector::~DeviceDetector() { m_timer.stop(); }

void DeviceDetector::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId())
        DetectDevices();
    else
        QObject::timerEvent(event);
}

void DeviceDetector::DetectDevices() {
    CDialvoDeviceScanner scanner(true);
    scanner.ScanHardware();
    const int count = int(scanner.GetDeviceInfoList().size());
    for (int number = 0; number < count; number++) {
        ZKR4DeviceInfo info;
        scanner.GetDeviceInfo(uint32_t(number), info, false);
        if (GetWindowForDeviceNum(number))
            continue;
        MainWindow* window = new MainWindow(number, nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // A window the detector forgets when it closes is not kept: it would hold its device open.
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_deviceNum2WindowMap.insert(number, window);
        m_window2DeviceNumMap.insert(window, number);
        window->show();
    }
}

void DeviceDetector::WindowClosed(MainWindow* window) {
    auto it = m_window2DeviceNumMap.find(window);
    if (it == m_window2DeviceNumMap.end())
        return;
    const int deviceNum = it.value();
    Q_ASSERT_X(m_deviceNum2WindowMap.contains(deviceNum), "WindowClosed",
               "m_deviceNum2WindowMap.contains (deviceNum)");
    m_window2DeviceNumMap.erase(it);
    m_deviceNum2WindowMap.remove(deviceNum);
}

int DeviceDetector::GetKnownDeviceCount() const {
    Q_ASSERT_X(m_deviceNum2WindowMap.count() == m_window2DeviceNumMap.count(), "GetKnownDeviceCount",
               "m_deviceNum2WindowMap.count () == m_window2DeviceNumMap.count ()");
    return int(m_window2DeviceNumMap.count());
}

MainWindow* DeviceDetector::GetWindowForDeviceNum(int deviceNum) const {
    MainWindow* result = m_deviceNum2WindowMap.value(deviceNum, nullptr);
    if (result)
        Q_ASSERT_X(m_window2DeviceNumMap.contains(result), "GetWindowForDeviceNum",
                   "m_window2DeviceNumMap.contains (result)");
    return result;
}

void NotifyDeviceWindowClosed(MainWindow* window) {
    if (window && DeviceDetector::sDeviceDetector)
        DeviceDetector::sDeviceDetector->WindowClosed(window);
}
