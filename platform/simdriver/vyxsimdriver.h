// The simulated kernel driver: the installed simulated devices and the user
// client that serves the driver's selectors on one of them. The IOKit layer
// (vyxiokit) is its only caller in the suite; the zkr4sim tool and the tests
// use the device-management calls directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vyxsim {

typedef int32_t Result;  // an IOKit return code; 0 is success

// One installed simulated device.
struct InstalledDevice {
    std::string serial;      // unique name, e.g. "sim0"
    uint32_t deviceID = 0;   // board ID the device reports
    bool plugged = true;     // unplugged devices publish no service
    // What each input carries: a video format number, 0 for no signal.
    std::vector<uint32_t> inputFormats;
    // The HDMI, analog and reference inputs (0: no signal).
    uint32_t hdmiFormat = 0;
    uint32_t analogFormat = 0;
    uint32_t referenceFormat = 0;
};

// The IOKit class name of the driver's services.
const char* DriverClassName();

// Most devices the list takes; lines beyond are ignored.
const uint32_t kMaxInstalledDevices = 32;

// Whether a text can be a serial: letters, digits, '-' and '_', at most 32
// (it names files and shared-memory objects).
bool ValidSerial(const std::string& serial);

// Installed devices in service order (plugged ones only when pluggedOnly).
// Lines of the list that are no device (unreadable, a serial listed before,
// beyond the limit) are skipped; *problems gets one text naming each.
std::vector<InstalledDevice> InstalledDevices(bool pluggedOnly = true,
                                              std::vector<std::string>* problems = nullptr);

// The configuration file that lists the installed devices.
std::string ConfigPath();

// Writes the device list (the tool's add, remove, plug and input commands).
// Lines of the file that are no device, comments among them, are kept.
bool SaveInstalledDevices(const std::vector<InstalledDevice>& devices, std::string* error);

// Removes the device list, so that the default devices are installed again.
void RemoveDeviceList();

// A count, in shared memory of this HOME, that every change of the device
// list made here or by another process raises after the list is in place;
// read it with an atomic load, no system call. Null when the shared memory
// cannot be had. Mapped for the life of the process.
const uint64_t* DeviceListChangeCounter();

// Holds the device list for one read-modify-write against other processes
// (an exclusive flock beside the list). Nests within a process.
class DeviceListLock {
public:
    DeviceListLock();
    ~DeviceListLock();
    DeviceListLock(const DeviceListLock&) = delete;
    DeviceListLock& operator=(const DeviceListLock&) = delete;
    bool Locked() const { return mLocked; }
    const std::string& Error() const { return mError; }

private:
    bool mLocked = false;
    std::string mError;
};

// A user-client connection on one device.
class UserClient {
public:
    virtual ~UserClient() = default;
    virtual Result Call(uint32_t selector, const uint64_t* input, uint32_t inputCount, const void* inputStruct,
                        size_t inputStructSize, uint64_t* output, uint32_t* outputCount, void* outputStruct,
                        size_t* outputStructSize) = 0;
    // Maps memory type 0 (registers), 1 (frame buffers) or 2 (flash).
    virtual Result Map(uint32_t memoryType, void** address, size_t* length) = 0;
};

// Opens a user client on the installed, plugged device of that serial. When
// the device's files cannot be made, *why says which and why.
Result OpenUserClient(const std::string& serial, std::unique_ptr<UserClient>* client, std::string* why = nullptr);

}  // namespace vyxsim
