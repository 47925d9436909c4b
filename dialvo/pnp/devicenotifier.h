// IOKit notifiers of device arrival and removal for one driver family. The
// callback hears 2721 when matching services appeared, 2722 when some
// terminated, and the IOKit message type of a general-interest notification.
#pragma once

#include <vector>

#include "vyxiokit.h"

typedef void (*DeviceNotifierCallback)(unsigned long message, void* refcon);

enum : unsigned long {
    kDeviceNotifierServicesAdded = 0xAA1,
    kDeviceNotifierServicesRemoved = 0xAA2,
};

// The PCI card driver's class and the FireWire box driver's class.
const char* PelmNotifierDriverClassName();
const char* TulqHDNotifierDriverClassName();

class DeviceNotifier {
public:
    DeviceNotifier(DeviceNotifierCallback callback, void* refcon);
    virtual ~DeviceNotifier();

    // Arms the notifications on the calling thread's run loop; true when at
    // least one present service is watched.
    virtual bool Install(CFMutableDictionaryRef matching);
    virtual void Uninstall();
    virtual void SetCallback(DeviceNotifierCallback callback, void* refcon);
    virtual CFMutableDictionaryRef CreateMatchingDictionary();
    virtual CFMutableDictionaryRef CreateMatchingDictionary(CFStringRef className);
    virtual void DeviceAdded(io_iterator_t iterator);
    virtual void DeviceRemoved(io_iterator_t iterator);
    virtual void DeviceChanged(io_service_t service, uint32_t messageType, void* messageArgument);
    virtual void AddGeneralInterest(io_service_t service);
    virtual void PrintMessageType(uint32_t messageType);

    // A notification port and at least one matching registration are held.
    bool IsArmed() const { return mNotificationPort && !mMatchedAndTerminated.empty(); }

    static void DeviceAddedCallback(void* notifier, io_iterator_t iterator);
    static void DeviceRemovedCallback(void* notifier, io_iterator_t iterator);
    static void DeviceChangedCallback(void* notifier, io_service_t service, uint32_t messageType,
                                      void* messageArgument);

    DeviceNotifier(const DeviceNotifier&) = delete;
    DeviceNotifier& operator=(const DeviceNotifier&) = delete;

protected:
    bool CreatePort();  // master port, notification port and run-loop source

    void* mRefCon;
    DeviceNotifierCallback mCallback;
    mach_port_t mMasterPort = 0;
    IONotificationPortRef mNotificationPort = nullptr;
    CFMutableDictionaryRef mMatchingDictionary = nullptr;
    std::vector<io_object_t> mMatchedAndTerminated;
    std::vector<io_object_t> mGeneralInterest;
};

// The PCI cards: matched and terminated services of the card driver's class.
class PelmNotifier : public DeviceNotifier {
public:
    using DeviceNotifier::DeviceNotifier;
    bool Install(CFMutableDictionaryRef matching) override;
};

// The FireWire box: one message per box whose FireWire device is found above
// a matched service.
class TulqHDNotifier : public DeviceNotifier {
public:
    using DeviceNotifier::DeviceNotifier;
    CFMutableDictionaryRef CreateMatchingDictionary() override;
    using DeviceNotifier::CreateMatchingDictionary;
    void DeviceAdded(io_iterator_t iterator) override;
};
