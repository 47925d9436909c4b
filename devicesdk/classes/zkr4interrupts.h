// Which interrupt each channel's vertical blank raises, and where each
// channel's current field can be read.
#ifndef ZKR4INTERRUPTS_H
#define ZKR4INTERRUPTS_H

#include <cstdint>

#include "zkr4enums.h"

inline bool ZKR4ValidInterrupt(INTERRUPT_ENUMS kind) { return kind >= 0 && kind < eNumInterruptTypes; }

// eNumInterruptTypes for a channel outside 1-8.
INTERRUPT_ENUMS ZKR4OutputVerticalInterrupt(ZKR4Channel channel);
INTERRUPT_ENUMS ZKR4InputVerticalInterrupt(ZKR4Channel channel);

// Register and bit holding the channel's current field; false outside 1-8.
bool ZKR4FieldIDBit(bool input, ZKR4Channel channel, uint32_t* reg, uint32_t* bit);

#endif  // ZKR4INTERRUPTS_H
