// Routing entries, the signal router, and the card's crosspoint selects and
// routing operations.
#include "zkr4router.h"

#include <cstring>

#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"
#include "zkr4utils_names.h"

namespace {

constexpr ZKR4RoutingEntry Lane(uint32_t reg, uint32_t shift) { return {reg, 0xFFu << shift, shift, 0}; }

// Registers past the first 512 have no name in the register table.
const char* RegisterName(uint32_t reg) { return reg < 512 ? zkr4RegStrings[reg] : "UnnamedRegister"; }

// Restores the stream's number base on leaving.
class BaseKeeper {
public:
    explicit BaseKeeper(std::ostream& out) : mOut(out), mFlags(out.flags()) {}
    ~BaseKeeper() { mOut.flags(mFlags); }

private:
    std::ostream& mOut;
    std::ios_base::fmtflags mFlags;
};

const ZKR4RoutingEntry FrameBuffer1BInputSelectEntry = Lane(508, 0);
const ZKR4RoutingEntry FrameBuffer2BInputSelectEntry = Lane(508, 8);
const ZKR4RoutingEntry FrameBuffer3BInputSelectEntry = Lane(508, 16);
const ZKR4RoutingEntry FrameBuffer4BInputSelectEntry = Lane(508, 24);
const ZKR4RoutingEntry FrameBuffer5BInputSelectEntry = Lane(509, 0);
const ZKR4RoutingEntry FrameBuffer6BInputSelectEntry = Lane(509, 8);
const ZKR4RoutingEntry FrameBuffer7BInputSelectEntry = Lane(509, 16);
const ZKR4RoutingEntry FrameBuffer8BInputSelectEntry = Lane(509, 24);
const ZKR4RoutingEntry Xpt425Mux1AInputSelectEntry = Lane(506, 0);
const ZKR4RoutingEntry Xpt425Mux1BInputSelectEntry = Lane(506, 8);
const ZKR4RoutingEntry Xpt425Mux2AInputSelectEntry = Lane(506, 16);
const ZKR4RoutingEntry Xpt425Mux2BInputSelectEntry = Lane(506, 24);
const ZKR4RoutingEntry Xpt425Mux3AInputSelectEntry = Lane(507, 0);
const ZKR4RoutingEntry Xpt425Mux3BInputSelectEntry = Lane(507, 8);
const ZKR4RoutingEntry Xpt425Mux4AInputSelectEntry = Lane(507, 16);
const ZKR4RoutingEntry Xpt425Mux4BInputSelectEntry = Lane(507, 24);

}  // namespace

// --- Routing-entry constants and their accessors ---

#define ZKR4_ROUTING_DEFINE_LANE(Name, reg, shift) \
    extern const ZKR4RoutingEntry Name = Lane(reg, shift); \
    const ZKR4RoutingEntry& Get##Name() { return Name; }
#define ZKR4_ROUTING_DEFINE_FIELD(Name, reg, mask, shift) \
    extern const ZKR4RoutingEntry Name = {reg, mask, shift, 0}; \
    const ZKR4RoutingEntry& Get##Name() { return Name; }
ZKR4_ROUTING_LANE_ENTRIES(ZKR4_ROUTING_DEFINE_LANE)
ZKR4_ROUTING_FIELD_ENTRIES(ZKR4_ROUTING_DEFINE_FIELD)
#undef ZKR4_ROUTING_DEFINE_LANE
#undef ZKR4_ROUTING_DEFINE_FIELD

extern const ZKR4RoutingEntry XptLUTInputSelectEntry = Lane(136, 0);
const ZKR4RoutingEntry& GetXptLUT1InputSelectEntry() { return XptLUTInputSelectEntry; }

#define ZKR4_ROUTING_PRIVATE(Accessor, Name) \
    const ZKR4RoutingEntry& Accessor() { return Name; }
ZKR4_ROUTING_PRIVATE(GetFrameBuffer1BInputSelectEntry, FrameBuffer1BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(GetFrameBuffer2BInputSelectEntry, FrameBuffer2BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(GetFrameBuffer3BInputSelectEntry, FrameBuffer3BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(GetFrameBuffer4BInputSelectEntry, FrameBuffer4BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(GetFrameBuffer5BInputSelectEntry, FrameBuffer5BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(GetFrameBuffer6BInputSelectEntry, FrameBuffer6BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(GetFrameBuffer7BInputSelectEntry, FrameBuffer7BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(GetFrameBuffer8BInputSelectEntry, FrameBuffer8BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux1AInputSelectEntry, Xpt425Mux1AInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux1BInputSelectEntry, Xpt425Mux1BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux2AInputSelectEntry, Xpt425Mux2AInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux2BInputSelectEntry, Xpt425Mux2BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux3AInputSelectEntry, Xpt425Mux3AInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux3BInputSelectEntry, Xpt425Mux3BInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux4AInputSelectEntry, Xpt425Mux4AInputSelectEntry)
ZKR4_ROUTING_PRIVATE(Get425Mux4BInputSelectEntry, Xpt425Mux4BInputSelectEntry)
#undef ZKR4_ROUTING_PRIVATE

// --- The router ---

CZKR4SignalRouter::CZKR4SignalRouter() { std::memset(&mTable, 0, sizeof mTable); }

CZKR4SignalRouter::~CZKR4SignalRouter() = default;

CZKR4SignalRouter::operator ZKR4RoutingTable() const { return mTable; }

CZKR4SignalRouter::operator ZKR4RoutingTable*() { return &mTable; }

const ZKR4RoutingEntry* CZKR4SignalRouter::getRoutingEntry(uint32_t index) const { return GetRoutingEntry(index); }

uint32_t CZKR4SignalRouter::getCurrentIndex() const { return mTable.numEntries; }

void CZKR4SignalRouter::clear() { std::memset(&mTable, 0, sizeof mTable); }

bool CZKR4SignalRouter::Append(uint32_t registerNum, uint32_t mask, uint32_t shift, uint32_t value) {
    // The count can be set from outside through the table pointer: anything
    // at or past the end is full.
    if (mTable.numEntries >= kZKR4MaxRoutingEntries)
        return false;
    mTable.entries[mTable.numEntries] = ZKR4RoutingEntry{registerNum, mask, shift, value};
    mTable.numEntries++;
    return true;
}

bool CZKR4SignalRouter::add(const ZKR4RoutingEntry& entry) {
    return Append(entry.registerNum, entry.mask, entry.shift, entry.value);
}

bool CZKR4SignalRouter::addWithValue(const ZKR4RoutingEntry& entry, uint32_t value) {
    return Append(entry.registerNum, entry.mask, entry.shift, value);
}

bool CZKR4SignalRouter::addWithRegisterAndValue(const ZKR4RoutingEntry&, uint32_t registerNum, uint32_t value,
                                                uint32_t mask, uint32_t shift) {
    return Append(registerNum, mask, shift, value);
}

uint32_t CZKR4SignalRouter::GetNumberOfRoutes() const { return mTable.numEntries; }

const ZKR4RoutingEntry* CZKR4SignalRouter::GetRoutingEntry(uint32_t index) const {
    return index < kZKR4MaxRoutingEntries ? &mTable.entries[index] : &mTable.entries[0];
}

// --- Printers ---

std::ostream& operator<<(std::ostream& out, const ZKR4RoutingEntry& entry) {
    BaseKeeper keep(out);
    out << RegisterName(entry.registerNum) << " (" << std::dec << entry.registerNum << ") mask=0x" << std::hex
        << entry.mask << " shift=" << std::dec << entry.shift << " value=0x" << std::hex << entry.value;
    return out;
}

std::ostream& operator<<(std::ostream& out, const ZKR4RoutingTable& table) {
    uint32_t count = table.numEntries < kZKR4MaxRoutingEntries ? table.numEntries : kZKR4MaxRoutingEntries;
    for (uint32_t i = 0; i < count; i++) {
        {
            BaseKeeper keep(out);
            out << std::dec << i;
        }
        out << ":  " << table.entries[i] << std::endl;
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const CZKR4SignalRouter& router) {
    const ZKR4RoutingTable table = router;
    return out << table;
}

std::ostream& operator<<(std::ostream& out, const ZKR4CrosspointIDSet& crosspoints) {
    bool first = true;
    for (ZKR4CrosspointID id : crosspoints) {
        if (!first)
            out << ", ";
        out << ZKR4CrosspointIDToString(id, false);
        first = false;
    }
    return out;
}

// --- The card's selects and routing operations ---

#define ZKR4_CROSSPOINT_SELECT_DEFINE(Stem, reg, shift)                         \
    bool CZKR4Card::Set##Stem(ZKR4CrosspointID crosspoint) {                    \
        return WriteRegister(reg, uint32_t(crosspoint), 0xFFu << shift, shift); \
    }                                                                           \
    bool CZKR4Card::Get##Stem(ZKR4CrosspointID* crosspoint) {                   \
        if (!crosspoint)                                                        \
            return false;                                                       \
        uint32_t value = 0;                                                     \
        bool ok = ReadRegister(reg, &value, 0xFFu << shift, shift);             \
        *crosspoint = ZKR4CrosspointID(value);                                  \
        return ok;                                                              \
    }
ZKR4_CROSSPOINT_SELECTS(ZKR4_CROSSPOINT_SELECT_DEFINE)
#undef ZKR4_CROSSPOINT_SELECT_DEFINE

bool CZKR4Card::OutputRoutingTable(const ZKR4RoutingTable* table) {
    if (!table || table->numEntries > kZKR4MaxRoutingEntries)
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < table->numEntries; i++) {
        const ZKR4RoutingEntry& e = table->entries[i];
        ok &= WriteRegister(e.registerNum, e.value, e.mask, e.shift);
    }
    return ok;
}

bool CZKR4Card::ApplySignalRoute(const CZKR4SignalRouter& router, bool replace) {
    if (router.GetNumberOfRoutes() > kZKR4MaxRoutingEntries)
        return false;
    if (replace && !ClearRouting())
        return false;
    // Every entry is written even after a failed one; the result tells.
    bool ok = true;
    for (uint32_t i = 0; i < router.GetNumberOfRoutes() && i < kZKR4MaxRoutingEntries; i++) {
        const ZKR4RoutingEntry* e = router.GetRoutingEntry(i);
        ok &= WriteRegister(e->registerNum, e->value, e->mask, e->shift);
    }
    return ok;
}

bool CZKR4Card::ClearRouting() {
    const uint32_t registerCount = ZKR4DeviceGetNumberRegisters(GetDeviceID());
    for (uint32_t reg : gRoutingRegisters) {
        if (reg >= registerCount)  // the model has registers 0 to count - 1
            continue;
        if (!WriteRegister(reg, 0, 0xFFFFFFFF, 0))
            return false;
    }
    return true;
}
