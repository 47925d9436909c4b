// The every-frame task of the simulated devices: for each plugged device, a
// thread that opens it, creates its services through the factory and runs
// them at every output vertical interrupt. SimAgent follows the device list.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vyxsimdriver.h"

class CZKR4Card;
class DeviceServices;

namespace vyxsim {

// One device's card and services; the thread of DeviceTask drives it, the
// benchmark and the tests call it directly.
class EveryFrameTask {
public:
    EveryFrameTask(std::string serial, uint32_t index);
    ~EveryFrameTask();
    EveryFrameTask(const EveryFrameTask&) = delete;
    EveryFrameTask& operator=(const EveryFrameTask&) = delete;

    // Opens the device at its index, checks that it is the device of the
    // serial, and creates its services. False while it cannot.
    bool Open();
    void Close();
    bool IsOpen() const;
    // Waits for channel 1's next output vertical interrupt; false when the
    // device is offline.
    bool WaitForVertical();
    // Whether the card still reaches the device of the serial: after an
    // unplug another device can answer at the index.
    bool StillItsDevice();
    // One frame of the services.
    void RunFrame();

    const std::string& Serial() const { return mSerial; }
    uint32_t Index() const { return mIndex; }

private:
    std::string mSerial;
    uint32_t mIndex;
    std::unique_ptr<CZKR4Card> mCard;
    std::unique_ptr<DeviceServices> mServices;
};

// The thread of one device's task.
class DeviceTask {
public:
    DeviceTask(const std::string& serial, uint32_t index, uint32_t deviceID);
    ~DeviceTask();  // stops and joins
    DeviceTask(const DeviceTask&) = delete;
    DeviceTask& operator=(const DeviceTask&) = delete;

    void Stop();  // asks the thread to end (the destructor waits for it)
    uint32_t Index() const { return mIndex; }
    uint32_t DeviceID() const { return mDeviceID; }
    uint64_t Frames() const { return mFrames.load(); }

private:
    void Run();
    EveryFrameTask mTask;
    uint32_t mIndex;
    uint32_t mDeviceID;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mFrames{0};
    std::thread mThread;
};

// The agent's set of tasks, one per plugged device.
class SimAgent {
public:
    // Starts a task for each device that has none, and restarts or ends the
    // tasks of devices that moved to another index, changed model or went.
    void Follow(const std::vector<InstalledDevice>& pluggedDevices);
    void StopAll();
    // Serials with a task, and the frames a device's task has run (0 for none).
    std::vector<std::string> Serials() const;
    uint64_t Frames(const std::string& serial) const;

private:
    std::map<std::string, std::unique_ptr<DeviceTask>> mTasks;
};

}  // namespace vyxsim
