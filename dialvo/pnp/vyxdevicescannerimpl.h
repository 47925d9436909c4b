// The scanner singleton: one listener per driver class of its table.
#pragma once

#include <list>

#include "vyxdevicescannermac.h"

class VyxDeviceScannerImpl {
public:
    VyxDeviceScannerImpl();
    virtual ~VyxDeviceScannerImpl();

    // The singleton, created on first use; null when it cannot be had (tried
    // again at the next call).
    static VyxRefPtr<VyxDeviceScannerImpl> Get();
    bool IsOkay() const { return !mListeners.empty(); }

    // The driver classes listened to, ending with an empty name.
    static const char* const* DriverClassNames();

private:
    std::list<VyxRefPtr<DeviceClassListener>> mListeners;
};
