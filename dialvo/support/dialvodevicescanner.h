// Dialvo's device scan pass: devices at index 0, 1, 2, ... until one does not
// open, whatever their type, each named by its compact model name and index.
#pragma once

#include "zkr4devicescanner.h"

class CDialvoDeviceScanner : public CZKR4DeviceScanner {
public:
    explicit CDialvoDeviceScanner(bool scanNow = true);
    // Takes no device-type mask: the argument is ignored.
    void ScanHardware(uint16_t deviceTypeMask = 0) override;
};
