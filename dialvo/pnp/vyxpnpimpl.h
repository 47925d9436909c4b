// The implementation behind VyxPnp: the PCI notifier and the client's
// callback, refcon and mask.
#pragma once

#include "devicenotifier.h"
#include "vyxpnp.h"

class VyxPnpImpl {
public:
    VyxPnpImpl();
    virtual ~VyxPnpImpl();

    VyxStatus Install(VyxPnpCallback callback, void* refcon, uint32_t devices);
    VyxStatus Uninstall();

    void* mRefCon = nullptr;
    VyxPnpCallback mCallback = nullptr;
    uint32_t mDevices = 0;
    PelmNotifier* mPelmNotifier;
    bool mInstalled = false;       // the notifier was armed once
    bool mNotifierFailed = false;  // arming it failed
};

// The FireWire translator's online flag.
extern bool sOnline;
