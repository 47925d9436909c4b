// The register writes the simulated driver recorded, as (register, value,
// mask) triples that compare and print, for tables of expected writes.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "simregs.h"

namespace simtest {

struct FieldWrite {
    uint32_t reg, value, mask;
    bool operator==(const FieldWrite& o) const { return reg == o.reg && value == o.value && mask == o.mask; }
};

inline std::ostream& operator<<(std::ostream& out, const FieldWrite& w) {
    return out << "{" << w.reg << ", 0x" << std::hex << w.value << ", 0x" << w.mask << std::dec << "}";
}

inline std::vector<FieldWrite> FieldWrites() {
    std::vector<FieldWrite> writes;
    for (const auto& w : Writes())
        writes.push_back({w.reg, w.value, w.mask});
    return writes;
}

}  // namespace simtest
