// The process-wide registry of attached video devices, keyed by an identifier
// built from device ID and serial number, with callbacks that hear each
// device being added or removed.
#pragma once

#include <cstdint>
#include <list>
#include <ostream>
#include <string>

#include "vyxrefptr.h"

extern const std::string VyxInterfaceName_ZKR4;
extern const std::string VyxInterfaceName_ZKR6;

class VyxDevice {
public:
    explicit VyxDevice(const std::string& className);
    virtual ~VyxDevice();
    virtual bool IsOpen() const;
    virtual const std::string& GetDeviceClassName() const;
    virtual const std::string& GetInterfaceName() const;
    virtual bool HasZKR4Interface() const;
    virtual bool HasZKR6Interface() const;
    virtual const std::string& GetIdentifier() const;
    virtual void Print(std::ostream& out) const;
    virtual void pvt_Terminated();
    virtual bool ZKR4ReadRegister(uint64_t registerNumber, uint32_t& value, uint64_t mask);
    virtual bool ZKR6SendMessage(void* message);

    static std::string EncodeDeviceID(uint32_t deviceID);
    static std::string EncodeSerialNumber(uint64_t serial);
    static std::string EncodeDeviceIdentifier(uint32_t deviceID, uint64_t serial);
    static bool DecodeDeviceID(const std::string& identifier, uint32_t& deviceID);
    static bool DecodeSerialNumber(const std::string& identifier, uint64_t& serial);
    static bool DecodeDeviceIdentifier(const std::string& identifier, uint32_t& deviceID, uint64_t& serial);

protected:
    std::string mDeviceClassName;
    std::string mInterfaceName;
    std::string mIdentifier;
};

typedef VyxRefPtr<VyxDevice> VyxDeviceRef;
typedef std::list<VyxDeviceRef> VyxDeviceList;

enum VyxDeviceNotificationMessage { kVyxDeviceAdded = 0, kVyxDeviceRemoved = 1 };
typedef void (*VyxDeviceNotificationCallback)(VyxDeviceNotificationMessage message, void* refcon,
                                              VyxDeviceRef device);

class VyxDeviceScanner {
public:
    static VyxDeviceList GetAllDevices();
    static VyxDeviceList GetAllZKR4Devices();
    static VyxDeviceList GetAllZKR6Devices();
    static VyxDeviceList FindDevices(uint32_t deviceID);
    static VyxDeviceRef FindDevice(uint64_t serialNumber);
    static VyxDeviceRef FindDevice(const std::string& identifier);
    static bool HasInstalledNotificationCallback(VyxDeviceNotificationCallback callback, void* refcon);
    static bool AddNotificationCallback(VyxDeviceNotificationCallback callback, void* refcon, bool replay);
    static bool RemoveNotificationCallback(VyxDeviceNotificationCallback callback, void* refcon);
};

// Registry operations of the platform half. Add refuses a device whose
// identifier is already held (false, with a diagnostic).
VyxDeviceRef ActiveDeviceMap_Find(VyxDevice* device);
bool ActiveDeviceMap_Add(VyxDeviceRef device);
bool ActiveDeviceMap_Remove(VyxDevice* device);

std::ostream& operator<<(std::ostream& out, const VyxDeviceRef& device);
std::ostream& operator<<(std::ostream& out, const VyxDeviceList& devices);
// The registry's entries, for diagnostics.
void PrintActiveDeviceMap(std::ostream& out);
