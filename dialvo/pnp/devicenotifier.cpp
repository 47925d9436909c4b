/*
 * Watches the I/O Registry for driver services and turns arrivals, removals and state messages
 * into calls of one client callback. Installing makes a notification port, hooks it to the current
 * run loop, registers for matches and drains the returned iterator at once, which both reports
 * devices already present and arms the notification. Each matched service, or an ancestor of it
 * for the FireWire variant, then gets a general-interest registration whose messages reach the
 * same callback. Uninstalling releases the iterators and registrations, then the port and the
 * dictionary.
 */
#include "devicenotifier.h"

#include <cstdio>

#include "zkr4userclient.h"

const char* PelmNotifierDriverClassName() {
    static const char* name = kZKR4DriverServiceClassName;
    return name;
}

const char* TulqHDNotifierDriverClassName() {
    static const char* name = "VyxTulqHDDriver";
    return name;
}

DeviceNotifier::DeviceNotifier(DeviceNotifierCallback callback, void* refcon)
    : mRefCon(refcon), mCallback(callback) {}

DeviceNotifier::~DeviceNotifier() {
    // Must come first: the registrations hold this object as a raw pointer, so they have to be
    // gone before its members are cleared.
    Uninstall();
    mMasterPort = 0;
    mRefCon = nullptr;
    mCallback = nullptr;
}

// Set this before installing, because devices already present are reported from inside the install
// call.
void DeviceNotifier::SetCallback(DeviceNotifierCallback callback, void* refcon) {
    mCallback = callback;
    mRefCon = refcon;
}

// The base has no driver class to match on; an Install that ends up with this null stops with an
// error.
CFMutableDictionaryRef DeviceNotifier::CreateMatchingDictionary() { return nullptr; }

// The caller owns the returned dictionary, which is null if it could not be created. The
// dictionary retains the class name, so the caller may release its own reference afterwards.
CFMutableDictionaryRef DeviceNotifier::CreateMatchingDictionary(CFStringRef className) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    if (d)
        CFDictionarySetValue(d, CFSTR(kIOProviderClassKey), className);
    return d;
}

bool DeviceNotifier::CreatePort() {
    mach_port_t master = 0;
    if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS || master == 0) {
        std::printf("DeviceNotifier::Install error: could not retrieve mater port\n");
        return false;
    }
    mMasterPort = master;
    mNotificationPort = IONotificationPortCreate(mMasterPort);
    if (!mNotificationPort) {
        std::printf("DeviceNotifier::Install error: failed to create notification port\n");
        return false;
    }
    // Notifications are delivered only while this thread's run loop runs in the default mode.
    // Uninstall removes the source from its own caller's run loop, so both belong on the same
    // thread.
    CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(mNotificationPort),
                       kCFRunLoopDefaultMode);
    return true;
}

// Takes a dictionary that stays the caller's, or null to have one created. The port and dictionary
// members are overwritten, so a repeated install needs an Uninstall in between.
bool DeviceNotifier::Install(CFMutableDictionaryRef matching) {
    mMatchingDictionary = matching;
    if (!mMatchingDictionary)
        mMatchingDictionary = CreateMatchingDictionary();
    else
        CFRetain(mMatchingDictionary);  // our own reference
    if (!mMatchingDictionary) {
        std::printf("DeviceNotifier::Install error: NULL matching service directory\n");
        return false;
    }
    if (!CreatePort())
        return false;
    // For a caller's dictionary with count 1, the retain above makes it 2 and this one 3; the
    // registration consumes one, Uninstall another, and the caller is back at 1.
    CFRetain(mMatchingDictionary);  // consumed by the registration
    io_iterator_t iterator = 0;
    kern_return_t kr = IOServiceAddMatchingNotification(mNotificationPort, kIOMatchedNotification,
                                                        mMatchingDictionary, DeviceAddedCallback, this, &iterator);
    if (kr != KERN_SUCCESS) {
        std::printf("DeviceNotifier::Install: failed IOServiceAddMatchingNotification err = %x\n",
                    static_cast<unsigned>(kr));
        return false;
    }
    DeviceAddedCallback(this, iterator);  // arms it and reports what is present
    mMatchedAndTerminated.push_back(iterator);
    // True only when an interest registration exists. With no device present the result is false,
    // yet the match notification stays armed and later arrivals are still reported.
    return !mGeneralInterest.empty();
}

// Ignores the dictionary argument and matches by driver class name. Each registration consumes its
// dictionary, hence a fresh IOServiceMatching for both. The two are independent: if one fails it
// is logged and the other is still tried.
bool PelmNotifier::Install(CFMutableDictionaryRef) {
    if (!CreatePort())
        return false;
    const char* driver = PelmNotifierDriverClassName();
    io_iterator_t iterator = 0;
    kern_return_t kr = IOServiceAddMatchingNotification(mNotificationPort, kIOMatchedNotification,
                                                        IOServiceMatching(driver), DeviceAddedCallback, this, &iterator);
    if (kr == KERN_SUCCESS) {
        DeviceAddedCallback(this, iterator);
        mMatchedAndTerminated.push_back(iterator);
    } else {
        std::printf("IOServiceGetMatchingServices Add - error=0x%08x driver=%s\n", static_cast<unsigned>(kr), driver);
    }
    kr = IOServiceAddMatchingNotification(mNotificationPort, kIOTerminatedNotification, IOServiceMatching(driver),
                                          DeviceRemovedCallback, this, &iterator);
    if (kr == KERN_SUCCESS) {
        // Draining is what arms the notification, so this is needed even when nothing has been
        // terminated yet.
        DeviceRemovedCallback(this, iterator);
        mMatchedAndTerminated.push_back(iterator);
    } else {
        std::printf("IOServiceGetMatchingServices Remove - error=0x%08x driver=%s\n", static_cast<unsigned>(kr),
                    driver);
    }
    return !mGeneralInterest.empty();
}

void DeviceNotifier::DeviceAdded(io_iterator_t iterator) {
    IOIteratorReset(iterator);
    bool any = false;
    // The iterator has to be run down to its end, or no further arrivals are signalled. The
    // callback follows once per batch: three cards found together give three interest
    // registrations but one call.
    while (io_service_t service = IOIteratorNext(iterator)) {
        AddGeneralInterest(service);
        IOObjectRelease(service);
        any = true;
    }
    if (any && mCallback)
        mCallback(kDeviceNotifierServicesAdded, mRefCon);
}

// Only reports the removal, once per batch. The interest registrations of departed services stay
// in the list until Uninstall.
void DeviceNotifier::DeviceRemoved(io_iterator_t iterator) {
    IOIteratorReset(iterator);
    bool any = false;
    while (io_service_t service = IOIteratorNext(iterator)) {
        IOObjectRelease(service);
        any = true;
    }
    if (any && mCallback)
        mCallback(kDeviceNotifierServicesRemoved, mRefCon);
}

// A failure is logged and not returned, so DeviceAdded still tells the client about the service.
void DeviceNotifier::AddGeneralInterest(io_service_t service) {
    io_object_t notification = 0;
    kern_return_t kr = IOServiceAddInterestNotification(mNotificationPort, service, kIOGeneralInterest,
                                                        DeviceChangedCallback, this, &notification);
    if (kr == KERN_SUCCESS)
        mGeneralInterest.push_back(notification);
    else
        std::printf("PelmNotifier::AddGeneralInterest - failed IOServiceAddInterestNotification err = %x\n",
                    static_cast<unsigned>(kr));
}

// The message type goes through unchanged, so the client's callback gets system message codes in
// the same argument as the added and removed codes.
void DeviceNotifier::DeviceChanged(io_service_t, uint32_t messageType, void*) {
    if (mCallback)
        mCallback(messageType, mRefCon);
}

// May be called repeatedly, as the destructor does after an explicit call: lists are emptied and
// pointers nulled once released. The callback and its context are kept for a later install.
void DeviceNotifier::Uninstall() {
    for (io_object_t o : mMatchedAndTerminated)
        IOObjectRelease(o);
    mMatchedAndTerminated.clear();
    for (io_object_t o : mGeneralInterest)
        IOObjectRelease(o);
    mGeneralInterest.clear();
    if (mNotificationPort) {
        // The source belongs to the port, so it is taken off the run loop before the port is
        // destroyed.
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(mNotificationPort),
                              kCFRunLoopDefaultMode);
        IONotificationPortDestroy(mNotificationPort);
        mNotificationPort = nullptr;
    }
    if (mMatchingDictionary) {
        CFRelease(mMatchingDictionary);
        mMatchingDictionary = nullptr;
    }
}

void DeviceNotifier::PrintMessageType(uint32_t messageType) {
// The # operator stringizes the argument unexpanded, so the constant's name is printed rather than
// its number. The return skips the default branch, which prints unlisted codes in hex without a
// prefix: 16 appears as "message=10".
#define VYX_MESSAGE_NAME(name) \
    case name:                 \
        std::printf(#name "\n"); \
        return;
    switch (messageType) {
        VYX_MESSAGE_NAME(kIOMessageServiceIsTerminated)
        VYX_MESSAGE_NAME(kIOMessageServiceIsSuspended)
        VYX_MESSAGE_NAME(kIOMessageServiceIsResumed)
        VYX_MESSAGE_NAME(kIOMessageServiceIsRequestingClose)
        VYX_MESSAGE_NAME(kIOMessageServiceIsAttemptingOpen)
        VYX_MESSAGE_NAME(kIOMessageServiceWasClosed)
        VYX_MESSAGE_NAME(kIOMessageServiceBusyStateChange)
        VYX_MESSAGE_NAME(kIOMessageCanDevicePowerOff)
        VYX_MESSAGE_NAME(kIOMessageDeviceWillPowerOff)
        VYX_MESSAGE_NAME(kIOMessageDeviceHasPoweredOn)
        VYX_MESSAGE_NAME(kIOMessageCanSystemPowerOff)
        VYX_MESSAGE_NAME(kIOMessageSystemWillPowerOff)
        VYX_MESSAGE_NAME(kIOMessageSystemWillNotPowerOff)
        VYX_MESSAGE_NAME(kIOMessageCanSystemSleep)
        VYX_MESSAGE_NAME(kIOMessageSystemWillSleep)
        VYX_MESSAGE_NAME(kIOMessageSystemWillNotSleep)
        VYX_MESSAGE_NAME(kIOMessageSystemHasPoweredOn)
        VYX_MESSAGE_NAME(kIOFWMessageServiceIsRequestingClose)
        VYX_MESSAGE_NAME(kIOFWMessageTopologyChanged)
    default:
        std::printf("DeviceNotifier::DeviceChanged - message=%x\n", messageType);
    }
#undef VYX_MESSAGE_NAME
}

void DeviceNotifier::DeviceAddedCallback(void* notifier, io_iterator_t iterator) {
    static_cast<DeviceNotifier*>(notifier)->DeviceAdded(iterator);
}

void DeviceNotifier::DeviceRemovedCallback(void* notifier, io_iterator_t iterator) {
    static_cast<DeviceNotifier*>(notifier)->DeviceRemoved(iterator);
}

void DeviceNotifier::DeviceChangedCallback(void* notifier, io_service_t service, uint32_t messageType,
                                           void* messageArgument) {
    static_cast<DeviceNotifier*>(notifier)->DeviceChanged(service, messageType, messageArgument);
}

CFMutableDictionaryRef TulqHDNotifier::CreateMatchingDictionary() {
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, TulqHDNotifierDriverClassName(),
                                                 kCFStringEncodingASCII);
    CFMutableDictionaryRef d = CreateMatchingDictionary(name);
    CFRelease(name);
    return d;
}

// Registers interest in the nearest FireWire device above each matched service, not in the service
// itself. The client is called once per successful registration, not once per batch; a service
// without such an ancestor is passed over silently.
void TulqHDNotifier::DeviceAdded(io_iterator_t iterator) {
    while (io_service_t service = IOIteratorNext(iterator)) {
        io_registry_entry_t entry = service;
        io_registry_entry_t found = 0;
        while (entry) {
            io_registry_entry_t parent = 0;
            if (IORegistryEntryGetParentEntry(entry, kIOServicePlane, &parent) != KERN_SUCCESS)
                parent = 0;
            // Each parent comes with a reference, dropped once the walk has moved past it. With
            // service, A, B and B the FireWire device, A is released here and B after registering;
            // the service itself is left for the end of the outer loop. Past the root, entry
            // becomes 0 and the walk ends.
            if (entry != service)
                IOObjectRelease(entry);
            entry = parent;
            if (entry && IOObjectConformsTo(entry, "IOFireWireDevice")) {
                found = entry;
                break;
            }
        }
        if (found) {
            io_object_t notification = 0;
            kern_return_t kr = IOServiceAddInterestNotification(mNotificationPort, found, kIOGeneralInterest,
                                                                DeviceChangedCallback, this, &notification);
            if (kr != KERN_SUCCESS) {
                std::printf("Exception error: failed IOServiceAddInterestNotification err = %x\n",
                            static_cast<unsigned>(kr));
            } else {
                mGeneralInterest.push_back(notification);
                if (mCallback)
                    mCallback(kDeviceNotifierServicesAdded, mRefCon);
            }
            IOObjectRelease(found);
        }
        IOObjectRelease(service);
    }
}
