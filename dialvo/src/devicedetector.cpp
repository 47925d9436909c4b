/*
 * Once a second a timer tick rescans the hardware and matches each device to a window by a key
 * made from its serial number. A new key opens a window, a known one tells its window the current
 * device number, and a missing one tells its window that the device is gone. Two maps, one in each
 * direction, and a list in opening order hold the same windows and must change together.
 */
#include "devicedetector.h"

#include <QSet>
#include <QTimerEvent>

#include "dialvodevicescanner.h"
#include "mainwindow.h"

DeviceDetector* DeviceDetector::sDeviceDetector = nullptr;

namespace {
const int kDetectIntervalMs = 1000;

// A device's identity: its serial number, or its number when it has none.
QString DeviceKey(const ZKR4DeviceInfo& info, int number) {
    // The "#" cannot occur in a hexadecimal serial number, so the two kinds of key never collide.
    // Without a serial number a device is known only by its position in the scan.
    return info.serialNumber ? QString::number(qulonglong(info.serialNumber), 16) : QString("#%1").arg(number);
}
}  // namespace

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
    QSet<QString> present;
    for (int number = 0; number < count; number++) {
        ZKR4DeviceInfo info;
        scanner.GetDeviceInfo(uint32_t(number), info, false);
        const QString key = DeviceKey(info, number);
        present.insert(key);
        if (MainWindow* known = m_device2WindowMap.value(key, nullptr)) {
            known->FollowDevice(number, info.serialNumber);
            continue;
        }
        MainWindow* window = new MainWindow(number, nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // A window the detector forgets when it closes is not kept: it would hold its device open.
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_device2WindowMap.insert(key, window);
        m_window2DeviceMap.insert(window, key);
        m_order.append(window);
        window->show();
    }
    // Windows of absent devices stay in the map, so DeviceGone is called again on every pass until
    // the device returns or the window closes.
    for (auto it = m_device2WindowMap.cbegin(); it != m_device2WindowMap.cend(); ++it)
        if (!present.contains(it.key()))
            it.value()->DeviceGone();
}

void DeviceDetector::WindowClosed(MainWindow* window) {
    auto it = m_window2DeviceMap.find(window);
    if (it == m_window2DeviceMap.end())
        return;
    // A copy, because the erase below destroys the entry that holds the key.
    const QString key = it.value();
    Q_ASSERT_X(m_device2WindowMap.contains(key), "WindowClosed", "m_device2WindowMap.contains (key)");
    m_window2DeviceMap.erase(it);
    m_device2WindowMap.remove(key);
    m_order.removeAll(window);
}

int DeviceDetector::GetKnownDeviceCount() const {
    Q_ASSERT_X(m_device2WindowMap.count() == m_window2DeviceMap.count(), "GetKnownDeviceCount",
               "m_device2WindowMap.count () == m_window2DeviceMap.count ()");
    return int(m_window2DeviceMap.count());
}

MainWindow* DeviceDetector::GetWindowForDeviceNum(int deviceNum) const {
    // A window whose device is gone may still hold a number that now belongs to another device, so
    // it is skipped.
    for (MainWindow* window : m_order)
        if (!window->deviceGone() && window->defaultDeviceNumber() == deviceNum)
            return window;
    return nullptr;
}

QList<MainWindow*> DeviceDetector::Windows() const { return m_order; }

// Does nothing when no detector exists, so a window can call it in either mode.
void NotifyDeviceWindowClosed(MainWindow* window) {
    if (window && DeviceDetector::sDeviceDetector)
        DeviceDetector::sDeviceDetector->WindowClosed(window);
}
