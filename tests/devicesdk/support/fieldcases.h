// One register field of a card operation as a case of a table: the setter
// and getter through plain numbers, the field the setter must write, and
// what the getter must read back. Checked on a card open on the simulator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "simregs.h"

namespace simtest {

struct FieldCase {
    const char* name;
    std::function<bool(CZKR4Card&, uint32_t)> set;   // null: get only
    std::function<bool(CZKR4Card&, uint32_t*)> get;  // null: set only
    uint32_t reg;
    uint32_t mask;
    uint32_t value;     // the value set (or, get only, the field's bits put in place)
    uint32_t readBack;  // what the getter reports
};

// Setter and getter of a field of type T, called through numbers.
#define SIMTEST_SETTER(Call, T) [](CZKR4Card& c, uint32_t v) { return c.Call(T(v)); }
#define SIMTEST_GETTER(Call, T)                          \
    [](CZKR4Card& c, uint32_t* out) {                    \
        T t{};                                           \
        bool ok = c.Call(&t);                            \
        *out = uint32_t(t);                              \
        return ok;                                       \
    }
#define SIMTEST_FIELD(Name, T, reg, mask, value, back) \
    {#Name, SIMTEST_SETTER(Set##Name, T), SIMTEST_GETTER(Get##Name, T), reg, mask, value, back}

// For every case: the setter makes exactly one write of the field (register,
// mask, unshifted value), leaves the register's other bits alone, the getter
// reads the field back, and both fail once the register fails.
void CheckFieldCases(CZKR4Card& card, const std::vector<FieldCase>& cases);

}  // namespace simtest
