#include "vyxdevicescanner.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <utility>

#include "vyxdebug.h"
#include "vyxdevicescannerimpl.h"
#include "vyxlock.h"

const std::string VyxInterfaceName_ZKR4 = "ZKR4";
const std::string VyxInterfaceName_ZKR6 = "ZKR6";

namespace {

typedef std::pair<VyxDeviceNotificationCallback, void*> CallbackPair;

struct CallbackOrder {
    bool operator()(const CallbackPair& a, const CallbackPair& b) const {
        uintptr_t fa = reinterpret_cast<uintptr_t>(a.first), fb = reinterpret_cast<uintptr_t>(b.first);
        if (fa != fb)
            return fa < fb;
        return reinterpret_cast<uintptr_t>(a.second) < reinterpret_cast<uintptr_t>(b.second);
    }
};

std::map<std::string, VyxDeviceRef> gActiveDevices;
VyxLock gActiveDevicesLock("gActiveDevicesLock");
std::set<CallbackPair, CallbackOrder> gNotificationCallbacks;
VyxLock gNotificationCallbacksLock("gNotificationCallbacksLock");
VyxRefPtr<VyxDeviceScannerImpl> gScannerSingleton;

void Check(bool condition, const char* text) {
    if (!condition)
        VyxDebug::Assert(__FILE__, __LINE__, text);
}

// Calls every callback with the message; gNotificationCallbacksLock is held.
void NotifyAll(VyxDeviceNotificationMessage message, const VyxDeviceRef& device) {
    VyxAutoLock lock(&gNotificationCallbacksLock);
    for (const CallbackPair& pair : gNotificationCallbacks) {
        Check(pair.first != nullptr, "NULL function pointer somehow got added to callback list");
        pair.first(message, pair.second, device);
    }
}

class DeviceScannerDestroyer {
public:
    DeviceScannerDestroyer() { std::cerr << "DeviceScannerDestroyer is armed" << std::endl; }
    ~DeviceScannerDestroyer() {
        std::cerr << "DeviceScannerDestroyer triggered" << std::endl;
        {
            VyxAutoLock lock(&gNotificationCallbacksLock);
            gNotificationCallbacks.clear();
        }
        gScannerSingleton = nullptr;
        VyxAutoLock lock(&gActiveDevicesLock);
        gActiveDevices.clear();
    }
};
DeviceScannerDestroyer gDeviceScannerDestroyer;  // defined after what it empties, so destroyed before it

std::string Hex(uint64_t value) {
    std::ostringstream s;
    s << std::hex << value;
    return s.str();
}

bool ReadHex(const std::string& text, size_t start, size_t length, uint64_t& value) {
    if (start + length > text.size())
        return false;
    std::string digits = text.substr(start, length);
    char* end = nullptr;
    unsigned long long v = std::strtoull(digits.c_str(), &end, 16);
    if (end == digits.c_str())
        return false;
    value = v;
    return true;
}

template <class Keep>
VyxDeviceList CollectDevices(Keep keep, const char* failure) {
    VyxDeviceList list;
    bool present = bool(VyxDeviceScannerImpl::Get());
    if (!present)
        return list;
    try {
        VyxAutoLock lock(&gActiveDevicesLock);
        for (const auto& entry : gActiveDevices)
            if (keep(entry.second))
                list.push_back(entry.second);
    } catch (const std::bad_alloc&) {
        list.clear();
        if (failure)
            std::cerr << failure << std::endl;
    }
    return list;
}

}  // namespace

// VyxDevice ------------------------------------------------------------------

VyxDevice::VyxDevice(const std::string& className) : mDeviceClassName(className) {}

VyxDevice::~VyxDevice() { std::cerr << "VyxDevice instance " << this << " destructed" << std::endl; }

bool VyxDevice::IsOpen() const { return false; }
const std::string& VyxDevice::GetDeviceClassName() const { return mDeviceClassName; }
const std::string& VyxDevice::GetInterfaceName() const { return mInterfaceName; }
bool VyxDevice::HasZKR4Interface() const { return mInterfaceName == VyxInterfaceName_ZKR4; }
bool VyxDevice::HasZKR6Interface() const { return mInterfaceName == VyxInterfaceName_ZKR6; }
const std::string& VyxDevice::GetIdentifier() const { return mIdentifier; }

void VyxDevice::Print(std::ostream& out) const {
    out << mInterfaceName << "://" << mDeviceClassName << "/" << mIdentifier;
}

void VyxDevice::pvt_Terminated() { std::cerr << "VyxDevice instance " << this << " closed" << std::endl; }

bool VyxDevice::ZKR4ReadRegister(uint64_t, uint32_t&, uint64_t) { return false; }
bool VyxDevice::ZKR6SendMessage(void*) { return false; }

std::string VyxDevice::EncodeDeviceID(uint32_t deviceID) { return "0x" + Hex(deviceID); }
std::string VyxDevice::EncodeSerialNumber(uint64_t serial) { return Hex(serial); }
std::string VyxDevice::EncodeDeviceIdentifier(uint32_t deviceID, uint64_t serial) {
    return EncodeDeviceID(deviceID) + "/" + EncodeSerialNumber(serial);
}

bool VyxDevice::DecodeDeviceID(const std::string& identifier, uint32_t& deviceID) {
    deviceID = 0;
    uint64_t value = 0;
    if (identifier.size() < 27 || identifier.compare(0, 2, "0x") != 0 || !ReadHex(identifier, 2, 8, value))
        return false;
    deviceID = static_cast<uint32_t>(value);
    return true;
}

bool VyxDevice::DecodeSerialNumber(const std::string& identifier, uint64_t& serial) {
    serial = 0;
    uint64_t value = 0;
    if (identifier.size() < 27 || identifier.find('/') != 10 || !ReadHex(identifier, 11, 16, value))
        return false;
    serial = value;
    return true;
}

bool VyxDevice::DecodeDeviceIdentifier(const std::string& identifier, uint32_t& deviceID, uint64_t& serial) {
    serial = 0;
    if (DecodeDeviceID(identifier, deviceID) && DecodeSerialNumber(identifier, serial))
        return true;
    deviceID = 0;  // a failed decode leaves both outputs 0
    return false;
}

// Registry --------------------------------------------------------------------

VyxDeviceRef ActiveDeviceMap_Find(VyxDevice* device) {
    VyxAutoLock lock(&gActiveDevicesLock);
    for (const auto& entry : gActiveDevices)
        if (entry.second.get() == device)
            return entry.second;
    return VyxDeviceRef();
}

bool ActiveDeviceMap_Add(VyxDeviceRef device) {
    VyxAutoLock lock(&gActiveDevicesLock);
    Check(bool(device), "New device being added must be valid");
    Check(!ActiveDeviceMap_Find(device.get()), "New device being added already in table!");
    const std::string& identifier = device->GetIdentifier();
    if (gActiveDevices.count(identifier)) {
        std::cerr << "Device '" << device << "' refused: identifier '" << identifier << "' is already held by '"
                  << gActiveDevices[identifier] << "'" << std::endl;
        return false;
    }
    try {
        gActiveDevices.emplace(identifier, device);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Check(bool(ActiveDeviceMap_Find(device.get())), "Added device not found!");
    NotifyAll(kVyxDeviceAdded, device);
    return true;
}

bool ActiveDeviceMap_Remove(VyxDevice* device) {
    Check(device != nullptr, "Device being removed must be valid");
    VyxDeviceRef removed;
    {
        VyxAutoLock lock(&gActiveDevicesLock);
        auto it = gActiveDevices.begin();
        while (it != gActiveDevices.end() && it->second.get() != device)
            ++it;
        Check(it != gActiveDevices.end(), "Device being removed not found");
        removed = it->second;
        gActiveDevices.erase(it);
    }
    NotifyAll(kVyxDeviceRemoved, removed);
    return true;
}

// Client interface ----------------------------------------------------------

VyxDeviceList VyxDeviceScanner::GetAllDevices() {
    return CollectDevices([](const VyxDeviceRef&) { return true; }, "bad_alloc in VyxDeviceScanner::GetAllDevices");
}

VyxDeviceList VyxDeviceScanner::GetAllZKR4Devices() {
    return CollectDevices([](const VyxDeviceRef& d) { return d->HasZKR4Interface(); },
                          "bad_alloc in VyxDeviceScanner::GetAllZKR4Devices");
}

VyxDeviceList VyxDeviceScanner::GetAllZKR6Devices() {
    return CollectDevices([](const VyxDeviceRef& d) { return d->HasZKR6Interface(); },
                          "bad_alloc in VyxDeviceScanner::GetAllZKR6Devices");
}

VyxDeviceList VyxDeviceScanner::FindDevices(uint32_t deviceID) {
    const std::string text = "0x" + Hex(deviceID) + "/";
    return CollectDevices([&text](const VyxDeviceRef& d) { return d->GetIdentifier().find(text) != std::string::npos; },
                          nullptr);
}

VyxDeviceRef VyxDeviceScanner::FindDevice(uint64_t serialNumber) {
    const std::string text = "/" + Hex(serialNumber);
    if (!VyxDeviceScannerImpl::Get())
        return VyxDeviceRef();
    VyxAutoLock lock(&gActiveDevicesLock);
    for (const auto& entry : gActiveDevices)
        if (entry.first.find(text) != std::string::npos)
            return entry.second;
    return VyxDeviceRef();
}

VyxDeviceRef VyxDeviceScanner::FindDevice(const std::string& identifier) {
    if (!VyxDeviceScannerImpl::Get())
        return VyxDeviceRef();
    VyxAutoLock lock(&gActiveDevicesLock);
    auto it = gActiveDevices.find(identifier);
    return it == gActiveDevices.end() ? VyxDeviceRef() : it->second;
}

bool VyxDeviceScanner::HasInstalledNotificationCallback(VyxDeviceNotificationCallback callback, void* refcon) {
    VyxAutoLock lock(&gNotificationCallbacksLock);
    return gNotificationCallbacks.count(CallbackPair(callback, refcon)) != 0;
}

bool VyxDeviceScanner::AddNotificationCallback(VyxDeviceNotificationCallback callback, void* refcon, bool replay) {
    if (!callback)
        return false;
    {
        VyxAutoLock lock(&gNotificationCallbacksLock);
        if (gNotificationCallbacks.count(CallbackPair(callback, refcon)))
            return false;
        try {
            gNotificationCallbacks.insert(CallbackPair(callback, refcon));
        } catch (const std::bad_alloc&) {
            gNotificationCallbacks.clear();
            std::cerr << "bad_alloc in VyxDeviceScanner::AddNotificationCallback" << std::endl;
        }
    }
    VyxDeviceScannerImpl::Get();
    if (replay) {
        VyxAutoLock lock(&gActiveDevicesLock);
        for (const auto& entry : gActiveDevices)
            NotifyAll(kVyxDeviceAdded, entry.second);
    }
    return true;
}

bool VyxDeviceScanner::RemoveNotificationCallback(VyxDeviceNotificationCallback callback, void* refcon) {
    VyxAutoLock lock(&gNotificationCallbacksLock);
    return gNotificationCallbacks.erase(CallbackPair(callback, refcon)) != 0;
}

// Singleton -------------------------------------------------------------------

const char* const* VyxDeviceScannerImpl::DriverClassNames() {
    static const std::string kModels[] = {"Fenwy",  "Fenwy22", "Fenwy24",    "Fenwy3G",     "Tulq4K",
                                          "TulqExpress", "TulqXT", "Pelm3",  "Pelm3G",      "Pelm3GQuad",
                                          "Pelm4",  "Pelm4Quad", "PelmWovPlus", "PelmWiv",  "Plinq"};
    static std::string names[17];
    static const char* table[18];
    static bool filled = false;
    if (!filled) {
        for (size_t i = 0; i < 15; i++) {
            names[i] = std::string(VyxDeviceMac::ModelDriverPrefix()) + kModels[i];
            table[i] = names[i].c_str();
        }
        table[15] = VyxDeviceMac::GenericZKR4DriverName();
        table[16] = VyxDeviceMac::GenericZKR6DriverName();
        table[17] = "";
        filled = true;
    }
    return table;
}

VyxDeviceScannerImpl::VyxDeviceScannerImpl() {
    for (const char* const* name = DriverClassNames(); **name; ++name) {
        VyxRefPtr<DeviceClassListener> listener = DeviceClassListener::Create(*name);
        if (!listener) {
            mListeners.clear();
            break;
        }
        mListeners.push_back(listener);
    }
}

VyxDeviceScannerImpl::~VyxDeviceScannerImpl() {
    std::cerr << "Destructing VyxDeviceScannerImpl (Mac) instance 0x" << std::hex << reinterpret_cast<uintptr_t>(this)
              << std::dec << std::endl;
}

VyxRefPtr<VyxDeviceScannerImpl> VyxDeviceScannerImpl::Get() {
    if (gScannerSingleton)
        return gScannerSingleton;
    try {
        gScannerSingleton = new VyxDeviceScannerImpl;
        if (!gScannerSingleton->IsOkay())
            gScannerSingleton = nullptr;
    } catch (const std::bad_alloc&) {
        gScannerSingleton = nullptr;
    }
    return gScannerSingleton;
}

// Diagnostics -----------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const VyxDeviceRef& device) {
    if (device)
        device->Print(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const VyxDeviceList& devices) {
    out << devices.size() << " device(s)" << std::endl;
    size_t i = 0;
    for (const VyxDeviceRef& d : devices)
        out << i++ << ":  " << d << std::endl;
    return out;
}

void PrintActiveDeviceMap(std::ostream& out) {
    VyxAutoLock lock(&gActiveDevicesLock);
    out << gActiveDevices.size() << " entries:" << std::endl;
    size_t i = 0;
    for (const auto& entry : gActiveDevices)
        out << i++ << ":  " << entry.first << " ==> " << entry.second << std::endl;
}
