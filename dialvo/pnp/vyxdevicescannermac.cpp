#include "vyxdevicescannermac.h"

#include <cstring>
#include <iostream>
#include <map>
#include <new>
#include <sstream>

#include "vyxdebug.h"
#include "zkr4userclient.h"

namespace {

VyxRefPtr<MasterPort> gMasterPort;

class MasterPortDestroyer {
public:
    MasterPortDestroyer() { std::cerr << "MasterPortDestroyer is armed" << std::endl; }
    ~MasterPortDestroyer() {
        std::cerr << "MasterPortDestroyer triggered" << std::endl;
        gMasterPort = nullptr;
    }
};
MasterPortDestroyer gMasterPortDestroyer;

void Check(bool condition, const char* text) {
    if (!condition)
        VyxDebug::Assert(__FILE__, __LINE__, text);
}

std::string CodeText(kern_return_t code) {
    std::ostringstream s;
    s << "0x" << std::hex << static_cast<uint32_t>(code) << std::dec << " (" << code << " -- " << GetKernErrStr(code)
      << ")";
    return s.str();
}

}  // namespace

// MasterPort ------------------------------------------------------------------

MasterPort::MasterPort() : mPort(IONotificationPortCreate(kIOMasterPortDefault)) {
    if (!mPort) {
        std::cerr << "IONotificationPortCreate returned NULL" << std::endl;
        return;
    }
    CFRunLoopSourceRef source = IONotificationPortGetRunLoopSource(mPort);
    if (!source)
        std::cerr << "IONotificationPortGetRunLoopSource returned NULL" << std::endl;
    else
        CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
}

MasterPort::~MasterPort() {
    std::cerr << *this << " destructor" << std::endl;
    if (mPort)
        IONotificationPortDestroy(mPort);
}

bool MasterPort::Create(VyxRefPtr<MasterPort>& port) {
    try {
        port = new MasterPort;
        if (!port->IsOkay())
            port = nullptr;
    } catch (const std::bad_alloc&) {
        port = nullptr;
    }
    return bool(port);
}

VyxRefPtr<MasterPort> MasterPort::GetInstance() {
    if (!gMasterPort)
        Create(gMasterPort);
    return gMasterPort;
}

IONotificationPortRef MasterPort::Get() {
    VyxRefPtr<MasterPort> instance = GetInstance();
    Check(bool(instance), "Must have valid MasterPort instance");
    IONotificationPortRef port = *instance;
    Check(port != nullptr, "Must have valid masterPortRef");
    return port;
}

// DeviceClassListener ---------------------------------------------------------

DeviceClassListener::DeviceClassListener(const std::string& className) : mDeviceClassName(className) {
    CFMutableDictionaryRef matching = IOServiceMatching(className.c_str());
    if (!matching) {
        std::cerr << "IOServiceMatching returned NULL" << std::endl;
        return;
    }
    io_iterator_t notification = 0;
    kern_return_t kr = IOServiceAddMatchingNotification(MasterPort::Get(), kIOFirstMatchNotification, matching,
                                                        MacDevicesAdded, this, &notification);
    if (kr == KERN_SUCCESS && notification) {
        MacDevicesAdded(this, notification);  // arms it and records the devices present
        mOkay = true;
    } else {
        std::cerr << "IOServiceAddMatchingNotification failed for '" << className << "', error " << kr << " (0x"
                  << std::hex << static_cast<uint32_t>(kr) << ", " << GetKernErrStr(kr) << "), pNotification = 0x"
                  << notification << std::dec << std::endl;
    }
}

DeviceClassListener::~DeviceClassListener() { std::cerr << *this << " destructed" << std::endl; }

VyxRefPtr<DeviceClassListener> DeviceClassListener::Create(const std::string& className) {
    if (className.empty())
        return VyxRefPtr<DeviceClassListener>();
    try {
        VyxRefPtr<DeviceClassListener> listener(new DeviceClassListener(className));
        if (!listener->IsOkay())
            return VyxRefPtr<DeviceClassListener>();
        return listener;
    } catch (const std::bad_alloc&) {
        return VyxRefPtr<DeviceClassListener>();
    }
}

void DeviceClassListener::MacDevicesAdded(void*, io_iterator_t iterator) {
    while (io_service_t service = IOIteratorNext(iterator)) {
        io_name_t name;
        std::memset(name, 0, sizeof name);
        if (IORegistryEntryGetName(service, name) != KERN_SUCCESS)
            name[0] = 0;
        VyxDeviceRef device = VyxDeviceMac::Create(name, service);
        if (device)
            std::cerr << "VyxDevice " << device << " connected" << std::endl;
        else
            std::cerr << "Failed to create VyxDevice '" << name << "'" << std::endl;
        IOObjectRelease(service);
    }
}

// VyxDeviceMac ----------------------------------------------------------------

const char* VyxDeviceMac::ModelDriverPrefix() { return kZKR4DriverModelClassPrefix; }
const char* VyxDeviceMac::GenericZKR4DriverName() { return kZKR4GenericDriverClassName; }
const char* VyxDeviceMac::GenericZKR6DriverName() { return kZKR6DriverServiceClassName; }

VyxDeviceMac::VyxDeviceMac(const std::string& className, io_service_t service) : VyxDevice(className) {
    io_connect_t connection = 0;
    kern_return_t kr = IOServiceOpen(service, mach_task_self(), 0, &connection);
    if (kr != KERN_SUCCESS || connection == 0) {
        std::cerr << "IOServiceOpen returned " << CodeText(kr) << std::endl;
        return;
    }
    mConnection = connection;
    if (className.find(ModelDriverPrefix()) != std::string::npos) {
        mInterfaceName = VyxInterfaceName_ZKR4;
        uint32_t deviceID = 0, low = 0, high = 0;
        uint64_t serial = 0;
        if (!ZKR4ReadRegister(50, deviceID, 0xFFFFFFFF))
            deviceID = 0;
        if (ZKR4ReadRegister(54, low, 0xFFFFFFFF) && ZKR4ReadRegister(55, high, 0xFFFFFFFF))
            serial = (uint64_t(high) << 32) | low;
        mIdentifier = EncodeDeviceIdentifier(deviceID, serial);
    } else if (className == GenericZKR6DriverName()) {
        mInterfaceName = VyxInterfaceName_ZKR6;
        std::cerr << "Need to implement code to fetch ZKR6 device type and serial number" << std::endl;
    } else {
        std::cerr << "Unknown device" << std::endl;
        IOServiceClose(mConnection);
        mConnection = 0;
        return;
    }
    kr = IOServiceAddInterestNotification(MasterPort::Get(), service, kIOGeneralInterest, MacDeviceNotificationStatic,
                                          this, &mNotification);
    if (kr != KERN_SUCCESS)
        std::cerr << "IOServiceAddInterestNotification returned " << CodeText(kr) << std::endl;
}

VyxDeviceMac::~VyxDeviceMac() {
    std::cerr << "VyxDeviceMac instance " << this << " destructed" << std::endl;
    pvt_Terminated();
}

VyxDeviceRef VyxDeviceMac::Create(const std::string& className, io_service_t service) {
    try {
        VyxDeviceRef device(new VyxDeviceMac(className, service));
        if (!device->IsOpen())
            return VyxDeviceRef();
        if (!ActiveDeviceMap_Add(device))
            return VyxDeviceRef();
        return device;
    } catch (const std::bad_alloc&) {
        return VyxDeviceRef();
    }
}

void VyxDeviceMac::MacDeviceNotificationStatic(void* refcon, io_service_t, uint32_t messageType, void*) {
    VyxDeviceMac* device = static_cast<VyxDeviceMac*>(refcon);
    Check(device != nullptr, "Bad refCon");
    if (messageType != kIOMessageServiceIsTerminated)
        return;
    std::cerr << "Device '";
    device->Print(std::cerr);
    std::cerr << "' unplugged" << std::endl;
    device->pvt_Terminated();
    ActiveDeviceMap_Remove(device);
}

void VyxDeviceMac::pvt_Terminated() {
    if (mNotification) {
        kern_return_t kr = IOObjectRelease(mNotification);
        if (kr != KERN_SUCCESS)
            std::cerr << "IOObjectRelease returned " << CodeText(kr) << std::endl;
        mNotification = 0;
    }
    if (mConnection) {
        IOServiceClose(mConnection);
        mConnection = 0;
    }
}

void VyxDeviceMac::Print(std::ostream& out) const {
    VyxDevice::Print(out);
    out << "-OSDataPort=0x" << std::hex << mConnection << "-OSNotification=0x" << mNotification << std::dec;
}

bool VyxDeviceMac::ZKR4ReadRegister(uint64_t registerNumber, uint32_t& value, uint64_t mask) {
    bool ok = false;
    uint64_t output = 0;
    if (mConnection) {
        uint64_t input[2] = {registerNumber, mask};
        uint32_t count = 1;
        ok = IOConnectCallScalarMethod(mConnection, kUserClientReadRegister, input, 2, &output, &count) == KERN_SUCCESS;
    }
    value = static_cast<uint32_t>(output);
    return ok;
}

bool VyxDeviceMac::ZKR6SendMessage(void* message) {
    if (!message || !mConnection)
        return false;
    uint64_t fourth = 0;
    std::memcpy(&fourth, static_cast<const char*>(message) + 24, sizeof fourth);
    uint64_t input[2] = {reinterpret_cast<uintptr_t>(message), fourth};
    uint32_t count = 0;
    return IOConnectCallScalarMethod(mConnection, 0, input, 2, nullptr, &count) == KERN_SUCCESS;
}

// Diagnostics -----------------------------------------------------------------

std::string GetKernErrStr(kern_return_t code) {
    static const std::map<uint32_t, const char*>* table = new std::map<uint32_t, const char*>{
        {0x2BC, "general error"},
        {0x2BD, "can't allocate memory"},
        {0x2BE, "resource shortage"},
        {0x2BF, "error during IPC"},
        {0x2C0, "no such device"},
        {0x2C1, "privilege violation"},
        {0x2C2, "invalid argument"},
        {0x2C3, "device read locked"},
        {0x2C4, "device write locked"},
        {0x2C5, "exclusive access and device already open"},
        {0x2C6, "sent/received messages had different msg_id"},
        {0x2C7, "unsupported function"},
        {0x2C8, "misc. VM failure"},
        {0x2C9, "internal error"},
        {0x2CA, "General I/O error"},
        {0x2CC, "can't acquire lock"},
        {0x2CD, "device not open"},
        {0x2CE, "read not supported"},
        {0x2CF, "write not supported"},
        {0x2D0, "alignment error"},
        {0x2D1, "Media Error"},
        {0x2D2, "device(s) still open"},
        {0x2D3, "rld failure"},
        {0x2D4, "DMA failure"},
        {0x2D5, "Device Busy"},
        {0x2D6, "I/O Timeout"},
        {0x2D7, "device offline"},
        {0x2D8, "not ready"},
        {0x2D9, "device not attached"},
        {0x2DA, "no DMA channels left"},
        {0x2DB, "no space for data"},
        {0x2DD, "port already exists"},
        {0x2DE, "can't wire down physical memory"},
        {0x2DF, "no interrupt attached"},
        {0x2E0, "no DMA frames enqueued"},
        {0x2E1, "oversized msg received on interrupt port"},
        {0x2E2, "not permitted"},
        {0x2E3, "no power to device"},
        {0x2E4, "media not present"},
        {0x2E5, "media not formatted"},
        {0x2E6, "no such mode"},
        {0x2E7, "data underrun"},
        {0x2E8, "data overrun"},
        {0x2E9, "the device is not working properly!"},
        {0x2EA, "a completion routine is required"},
        {0x2EB, "operation aborted"},
        {0x2EC, "bus bandwidth would be exceeded"},
        {0x2ED, "device not responding"},
        {0x2EE, "isochronous I/O request for distant past!"},
        {0x2EF, "isochronous I/O request for distant future"},
        {0x2F0, "data was not found"},
    };
    uint32_t value = static_cast<uint32_t>(code);
    if ((value & 0xFFFFC000u) != 0xE0000000u)
        return std::string();
    auto it = table->find(value & 0x3FFF);
    return it == table->end() ? std::string() : it->second;
}

std::ostream& operator<<(std::ostream& out, const DeviceClassListener& listener) {
    return out << "DeviceClassListener instance " << &listener << " '" << listener.GetDeviceClassName() << "' "
               << (listener.IsOkay() ? "Ready" : "Not Ready");
}

std::ostream& operator<<(std::ostream& out, const MasterPort& port) {
    return out << "MasterPort instance " << &port << " portRef " << std::hex
               << reinterpret_cast<uintptr_t>(port.GetPortRef()) << std::dec << " " << (port.IsOkay() ? "OK" : "Not OK");
}

std::ostream& operator<<(std::ostream& out, const VyxRefPtr<DeviceClassListener>& listener) {
    if (listener)
        out << *listener;
    return out;
}

std::ostream& operator<<(std::ostream& out, const VyxRefPtr<MasterPort>& port) {
    if (port)
        out << *port;
    return out;
}
