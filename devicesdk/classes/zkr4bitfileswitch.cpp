// Whether the loaded FPGA design suits the formats in use.
#include "zkr4card.h"

bool CZKR4Card::CheckBitfile(ZKR4VideoFormat format) {
    ZKR4DeviceID id = GetDeviceID();
    ZKR4BitfileType type = BitfileSwitchNeeded(id, format, true);
    if (type == ZKR4_BITFILETYPE_NONE)
        return false;
    // Whether the platform reloads the FPGA is its own business.
    SwitchBitfile(id, type);
    return true;
}
