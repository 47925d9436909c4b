// Field reads shared by the card's register operations: a field read into
// a value of the caller's type, and the two ways a flag is read.
#ifndef ZKR4FIELDS_H
#define ZKR4FIELDS_H

#include <cstdint>

#include "zkr4driverinterface.h"

// The field as T; written even after a failed read (with what the driver
// interface delivered). A null out-pointer gives false and reads nothing.
template <typename T>
inline bool ZKR4GetField(CZKR4DriverInterface& card, uint32_t reg, T* out, uint32_t mask, uint32_t shift) {
    if (!out)
        return false;
    uint32_t value = 0;
    bool ok = card.ReadRegister(reg, &value, mask, shift);
    *out = static_cast<T>(value);
    return ok;
}

// Whether the field is non-zero, stored only after a successful read: a
// failed read leaves the caller's flag as it was.
inline bool ZKR4ReadFlag(CZKR4DriverInterface& card, uint32_t reg, bool* out, uint32_t mask, uint32_t shift) {
    if (!out)
        return false;
    uint32_t value = 0;
    if (!card.ReadRegister(reg, &value, mask, shift))
        return false;
    *out = value != 0;
    return true;
}

// Whether the field is non-zero; a failed read reports false.
inline bool ZKR4ReadFlagOrFalse(CZKR4DriverInterface& card, uint32_t reg, bool* out, uint32_t mask,
                                uint32_t shift) {
    if (!out)
        return false;
    uint32_t value = 0;
    bool ok = card.ReadRegister(reg, &value, mask, shift);
    *out = ok && value != 0;
    return ok;
}

#endif  // ZKR4FIELDS_H
