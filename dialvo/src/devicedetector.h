// The device detector of multi-window mode: every second it lists the
// devices and opens a window for each device that has none. A window stays
// with the device it was opened for (its serial number): it is told when
// that device goes and where it is when it comes back.
#pragma once

#include <QBasicTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class MainWindow;

class DeviceDetector : public QObject {
    Q_OBJECT
public:
    DeviceDetector();
    ~DeviceDetector() override;

    static DeviceDetector* sDeviceDetector;

    // Every window the detector knows, in the order they were opened.
    QList<MainWindow*> Windows() const;

public slots:
    virtual void WindowClosed(MainWindow* window);
    virtual int GetKnownDeviceCount() const;
    // The window of the device that now holds that number, or null.
    virtual MainWindow* GetWindowForDeviceNum(int deviceNum) const;
    virtual void DetectDevices();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QMap<QString, MainWindow*> m_device2WindowMap;
    QMap<MainWindow*, QString> m_window2DeviceMap;
    QList<MainWindow*> m_order;
    QBasicTimer m_timer;
};
