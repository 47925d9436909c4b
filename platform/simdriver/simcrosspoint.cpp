// Routing tables that come with frame-ring transfers: the driver writes the
// table's register fields, in the table's order, as it takes the frame.
#include <cstring>

#include "simdevice.h"

namespace vyxsim {

bool ReadRoutingTable(uint64_t tableAddress, ZKR4RoutingTable* table) {
    std::memset(table, 0, sizeof *table);
    if (tableAddress == 0)
        return true;
    std::memcpy(table, reinterpret_cast<const void*>(static_cast<uintptr_t>(tableAddress)), sizeof *table);
    return table->numEntries <= kZKR4MaxRoutingEntries;
}

void ApplyRoutingTableLocked(Device& d, const ZKR4RoutingTable& table) {
    // The shift is implied by the mask, as for every register write.
    for (uint32_t i = 0; i < table.numEntries && i < kZKR4MaxRoutingEntries; i++) {
        const ZKR4RoutingEntry& e = table.entries[i];
        WriteRegisterLocked(d, e.registerNum, e.value, e.mask);
    }
}

}  // namespace vyxsim
