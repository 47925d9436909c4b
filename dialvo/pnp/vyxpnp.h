// Plug-and-play notification for a client window: one callback when one or
// more devices of the chosen kinds appeared or went. Callbacks run on the
// thread that called Install, from its run loop or from within Install.
#pragma once

#include <cstdint>

#include "vyxstatus.h"

enum VyxPnpMessage {
    kVyxPnpDeviceAdded = 0,
    kVyxPnpDeviceRemoved = 1,
    kVyxPnpDeviceOnline = 2,   // FireWire family only
    kVyxPnpDeviceOffline = 3,  // FireWire family only
};

typedef void (*VyxPnpCallback)(VyxPnpMessage message, void* refcon);

// Bit 0 of the device-kind mask: the PCI video devices.
const uint32_t kVyxPnpDevicePCIVideo = 1u << 0;

class VyxPnpImpl;

class VyxPnp {
public:
    VyxPnp();
    virtual ~VyxPnp();
    virtual VyxStatus Install(VyxPnpCallback callback, void* refcon, uint32_t devices);
    virtual VyxPnpCallback GetCallback();
    virtual VyxStatus Uninstall();
    virtual void* GetRefCon();
    virtual uint32_t GetPnpDevices();

    VyxPnp(const VyxPnp&) = delete;
    VyxPnp& operator=(const VyxPnp&) = delete;

    // Whether the last Install armed the notifier of every family it asked for.
    bool NotifierInstalled() const;

private:
    VyxPnpImpl* mImpl;
};

// Translators from the notifiers' messages to the client's (the refcon is the
// VyxPnpImpl).
void PCIDeviceNotifierCallback(unsigned long message, void* refcon);
void FWDeviceNotifierCallback(unsigned long message, void* refcon);
