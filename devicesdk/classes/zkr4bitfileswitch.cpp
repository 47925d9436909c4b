// Whether the loaded FPGA design suits the formats in use.
#include "zkr4card.h"
#include "zkr4registers.h"

bool CZKR4Card::CheckBitfile(ZKR4VideoFormat) {
    uint32_t disable = 0;
    if (ReadRegister(kVRegDisableBitfileSwitch, &disable, 0xFFFFFFFF, 0) && (disable & 0x40000000u))
        return false;
    // Only the Pelm3 has more than one design; on this platform switching
    // designs is not possible, so no switch is requested.
    return false;
}
