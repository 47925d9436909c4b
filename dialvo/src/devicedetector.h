// The device detector of multi-window mode: every second it lists the
// devices and opens a window for each device number that has none.
#pragma once

#include <QBasicTimer>
#include <QMap>
#include <QObject>

class MainWindow;

class DeviceDetector : public QObject {
    Q_OBJECT
public:
    DeviceDetector();
    ~DeviceDetector() override;

    static DeviceDetector* sDeviceDetector;

public slots:
    virtual void WindowClosed(MainWindow* window);
    virtual int GetKnownDeviceCount() const;
    virtual MainWindow* GetWindowForDeviceNum(int deviceNum) const;
    virtual void DetectDevices();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QMap<int, MainWindow*> m_deviceNum2WindowMap;
    QMap<MainWindow*, int> m_window2DeviceNumMap;
    QBasicTimer m_timer;
};
