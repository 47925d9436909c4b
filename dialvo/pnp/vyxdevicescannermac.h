// The IOKit half of the device scanner: the scanner's notification port, one
// listener per driver class, and the device record of an IOKit service.
#pragma once

#include <ostream>
#include <string>

#include "vyxdevicescanner.h"
#include "vyxiokit.h"

class MasterPort {
public:
    MasterPort();
    virtual ~MasterPort();
    virtual IONotificationPortRef GetPortRef() const { return mPort; }
    virtual operator IONotificationPortRef() const { return mPort; }
    virtual bool IsOkay() const { return mPort != nullptr; }

    // The scanner's port, attached to the run loop of the thread that first
    // asks for it.
    static IONotificationPortRef Get();
    static VyxRefPtr<MasterPort> GetInstance();
    static bool Create(VyxRefPtr<MasterPort>& port);

private:
    IONotificationPortRef mPort;
};

class DeviceClassListener {
public:
    explicit DeviceClassListener(const std::string& className);
    virtual ~DeviceClassListener();
    virtual const std::string& GetDeviceClassName() const { return mDeviceClassName; }
    virtual bool IsOkay() const { return mOkay; }

    static VyxRefPtr<DeviceClassListener> Create(const std::string& className);
    static void MacDevicesAdded(void* refcon, io_iterator_t iterator);

private:
    std::string mDeviceClassName;
    bool mOkay = false;
};

class VyxDeviceMac : public VyxDevice {
public:
    VyxDeviceMac(const std::string& className, io_service_t service);
    ~VyxDeviceMac() override;
    bool IsOpen() const override { return mConnection != 0; }
    void Print(std::ostream& out) const override;
    void pvt_Terminated() override;
    bool ZKR4ReadRegister(uint64_t registerNumber, uint32_t& value, uint64_t mask) override;
    bool ZKR6SendMessage(void* message) override;
    virtual io_connect_t GetDriverHandle() const { return mConnection; }
    virtual io_object_t GetIORegistryHandle() const { return mNotification; }
    virtual operator unsigned() const { return mConnection; }

    // A new record, open and held by the registry, or null.
    static VyxDeviceRef Create(const std::string& className, io_service_t service);
    static void MacDeviceNotificationStatic(void* refcon, io_service_t service, uint32_t messageType,
                                            void* messageArgument);

    // Driver class names of the build.
    static const char* ModelDriverPrefix();
    static const char* GenericZKR4DriverName();
    static const char* GenericZKR6DriverName();

private:
    io_connect_t mConnection = 0;
    io_object_t mNotification = 0;
};

// Short text of an IOKit return code; empty for codes it does not know.
std::string GetKernErrStr(kern_return_t code);

std::ostream& operator<<(std::ostream& out, const DeviceClassListener& listener);
std::ostream& operator<<(std::ostream& out, const MasterPort& port);
std::ostream& operator<<(std::ostream& out, const VyxRefPtr<DeviceClassListener>& listener);
std::ostream& operator<<(std::ostream& out, const VyxRefPtr<MasterPort>& port);
