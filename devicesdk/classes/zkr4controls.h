// The SDI bypass relays' watchdog set-up as one record, and the access to
// its control register that the card's relay and watchdog members share.
#ifndef ZKR4CONTROLS_H
#define ZKR4CONTROLS_H

#include <cstdint>

#include "zkr4enums.h"

class CZKR4Card;

struct ZKR4SDIWatchdogState {
    ZKR4RelayState manualControl12;
    ZKR4RelayState manualControl34;
    ZKR4RelayState relayPosition12;
    ZKR4RelayState relayPosition34;
    ZKR4RelayState watchdogStatus;
    bool watchdogEnable12;
    bool watchdogEnable34;
    uint32_t watchdogTimeout;
};

// Reads a field of the watchdog control register into *value (read true),
// or kicks the watchdog and, when the kick went through, writes *value into
// the field. The result is that of the last access.
bool AccessWatchdogControlBit(CZKR4Card& card, uint32_t* value, uint32_t mask, uint32_t shift, bool read);

#endif  // ZKR4CONTROLS_H
