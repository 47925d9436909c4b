// Crosspoint routing as data: one register-field write (ZKR4RoutingEntry),
// the fixed table of up to 32 of them that the frame-ring transfer hands to
// the driver (ZKR4RoutingTable), the router that fills such a table, the
// named widget-input selects, and printers for diagnostics.
#ifndef ZKR4ROUTER_H
#define ZKR4ROUTER_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>

#include "zkr4enums.h"

// One register write: the field under mask (shift its lowest set bit) gets value.
struct ZKR4RoutingEntry {
    uint32_t registerNum;
    uint32_t mask;
    uint32_t shift;
    uint32_t value;
};

const uint32_t kZKR4MaxRoutingEntries = 32;

// The writes in the order they are applied; entries at and past numEntries
// are ignored. The layout is the driver's.
struct ZKR4RoutingTable {
    uint32_t numEntries;
    ZKR4RoutingEntry entries[kZKR4MaxRoutingEntries];
};

static_assert(sizeof(ZKR4RoutingEntry) == 16, "routing entry layout");
static_assert(sizeof(ZKR4RoutingTable) == 516, "routing table layout");
static_assert(offsetof(ZKR4RoutingTable, entries) == 4, "routing table layout");

// An ordered list of up to 32 register writes, held in one table by value.
class CZKR4SignalRouter {
public:
    CZKR4SignalRouter();
    virtual ~CZKR4SignalRouter();

    virtual operator ZKR4RoutingTable() const;
    // The router's own table: changes made through it change the router.
    virtual operator ZKR4RoutingTable*();
    virtual const ZKR4RoutingEntry* getRoutingEntry(uint32_t index) const;
    virtual uint32_t getCurrentIndex() const;
    virtual void clear();
    // Each append fails (false, nothing changed) once the table is full.
    virtual bool add(const ZKR4RoutingEntry& entry);
    virtual bool addWithValue(const ZKR4RoutingEntry& entry, uint32_t value);
    // Appends the four explicit values; the entry is not read.
    virtual bool addWithRegisterAndValue(const ZKR4RoutingEntry& entry, uint32_t registerNum, uint32_t value,
                                         uint32_t mask, uint32_t shift);
    virtual uint32_t GetNumberOfRoutes() const;
    // The slot of that index (its stored contents, whatever the count);
    // slot 0 for an index past the table.
    virtual const ZKR4RoutingEntry* GetRoutingEntry(uint32_t index) const;

private:
    bool Append(uint32_t registerNum, uint32_t mask, uint32_t shift, uint32_t value);
    ZKR4RoutingTable mTable;
};

// The card's select accessors: stem, register, lane shift. Each names an
// 8-bit field (mask 0xFF << shift) holding a ZKR4CrosspointID.
#define ZKR4_CROSSPOINT_SELECTS(X)                                                                          \
    X(XptLUTInputSelect, 136, 0) X(XptCSC1VidInputSelect, 136, 8)                                             \
    X(XptColorSpaceConverterInputSelect, 136, 8) X(XptConversionModInputSelect, 136, 16)                      \
    X(XptCompressionModInputSelect, 136, 24)                                                                  \
    X(XptFrameBuffer1InputSelect, 137, 0) X(XptFrameSync1InputSelect, 137, 8)                                 \
    X(XptFrameSync2InputSelect, 137, 16) X(XptDuallinkOutInputSelect, 137, 24)                                \
    X(XptAnalogOutInputSelect, 138, 0) X(XptSDIOut1InputSelect, 138, 8) X(XptSDIOut2InputSelect, 138, 16)    \
    X(XptCSC1KeyInputSelect, 138, 24)                                                                         \
    X(XptMixerFGVidInputSelect, 139, 0) X(XptMixerFGKeyInputSelect, 139, 8)                                   \
    X(XptMixerBGVidInputSelect, 139, 16) X(XptMixerBGKeyInputSelect, 139, 24)                                 \
    X(XptFrameBuffer2InputSelect, 140, 0) X(XptXptLUT2InputSelect, 140, 8) X(XptCSC2VidInputSelect, 140, 16) \
    X(XptCSC2KeyInputSelect, 140, 24)                                                                         \
    X(XptWaterMarkerInputSelect, 141, 0) X(XptIICTInputSelect, 141, 8) X(XptHDMIOutInputSelect, 141, 16)     \
    X(XptHDMIOutV2Q1InputSelect, 141, 16) X(XptSecondConverterInputSelect, 141, 24)                           \
    X(XptWaterMarker2InputSelect, 163, 0) X(XptIICT2InputSelect, 163, 8)                                      \
    X(XptDuallinkOut2InputSelect, 163, 16)                                                                    \
    X(XptSDIOut3InputSelect, 164, 0) X(XptSDIOut4InputSelect, 164, 8) X(XptSDIOut5InputSelect, 164, 16)      \
    X(XptDualLinkIn1Select, 191, 0) X(XptDualLinkIn1DSSelect, 191, 8) X(XptDualLinkIn2Select, 191, 16)       \
    X(XptDualLinkIn2DSSelect, 191, 24)                                                                        \
    X(XptLUT3InputSelect, 193, 0) X(XptLUT4InputSelect, 193, 8) X(XptLUT5InputSelect, 193, 16)               \
    X(XptMixer2FGVidInputSelect, 250, 0) X(XptMixer2FGKeyInputSelect, 250, 8)                                 \
    X(XptMixer2BGVidInputSelect, 250, 16) X(XptMixer2BGKeyInputSelect, 250, 24)                               \
    X(XptSDIOut1DS2InputSelect, 251, 0) X(XptSDIOut2DS2InputSelect, 251, 8)                                   \
    X(XptFrameBuffer3InputSelect, 263, 0) X(XptFrameBuffer4InputSelect, 263, 16)                              \
    X(XptSDIOut3DS2InputSelect, 264, 8) X(XptSDIOut5DS2InputSelect, 264, 16)                                  \
    X(XptSDIOut4DS2InputSelect, 264, 24)                                                                      \
    X(XptCSC3VidInputSelect, 301, 0) X(XptCSC3KeyInputSelect, 301, 8) X(XptCSC4VidInputSelect, 301, 16)      \
    X(XptCSC4KeyInputSelect, 301, 24)                                                                         \
    X(XptDualLinkIn3Select, 302, 0) X(XptDualLinkIn3DSSelect, 302, 8) X(XptDualLinkIn4Select, 302, 16)       \
    X(XptDualLinkIn4DSSelect, 302, 24)                                                                        \
    X(XptDuallinkOut3InputSelect, 303, 0) X(XptDuallinkOut4InputSelect, 303, 8)                               \
    X(XptDuallinkOut5InputSelect, 303, 16)                                                                    \
    X(XptCSC5VidInputSelect, 352, 0) X(XptCSC5KeyInputSelect, 352, 8)                                         \
    X(Xpt4KDCQ1InputSelect, 356, 0) X(Xpt4KDCQ2InputSelect, 356, 8) X(Xpt4KDCQ3InputSelect, 356, 16)         \
    X(Xpt4KDCQ4InputSelect, 356, 24)                                                                          \
    X(XptHDMIOutV2Q2InputSelect, 357, 8) X(XptHDMIOutV2Q3InputSelect, 357, 16)                                \
    X(XptHDMIOutV2Q4InputSelect, 357, 24)

// Widget-input select constants with external linkage (value 0): name,
// register, lane shift. Each has an accessor Get<name>() returning it.
#define ZKR4_ROUTING_LANE_ENTRIES(X)                                                                          \
    X(ProAmpInputSelectEntry, 95, 16) X(AnalogOutCompositeOutSelectEntry, 95, 24)                              \
    X(CSC1VidInputSelectEntry, 136, 8) X(ConversionModInputSelectEntry, 136, 16)                               \
    X(CompressionModInputSelectEntry, 136, 24)                                                                 \
    X(FrameBuffer1InputSelectEntry, 137, 0) X(FrameSync1InputSelectEntry, 137, 8)                              \
    X(FrameSync2InputSelectEntry, 137, 16) X(DualLinkOut1InputSelectEntry, 137, 24)                            \
    X(AnalogOutInputSelectEntry, 138, 0) X(SDIOut1InputSelectEntry, 138, 8)                                    \
    X(SDIOut2InputSelectEntry, 138, 16) X(CSC1KeyInputSelectEntry, 138, 24)                                    \
    X(Mixer1FGVidInputSelectEntry, 139, 0) X(Mixer1FGKeyInputSelectEntry, 139, 8)                              \
    X(Mixer1BGVidInputSelectEntry, 139, 16) X(Mixer1BGKeyInputSelectEntry, 139, 24)                            \
    X(FrameBuffer2InputSelectEntry, 140, 0) X(XptLUT2InputSelectEntry, 140, 8)                                 \
    X(CSC2VidInputSelectEntry, 140, 16) X(CSC2KeyInputSelectEntry, 140, 24)                                    \
    X(WaterMarker1InputSelectEntry, 141, 0) X(IICT1InputSelectEntry, 141, 8)                                   \
    X(HDMIOutInputSelectEntry, 141, 16) X(HDMIOutQ1InputSelectEntry, 141, 16)                                  \
    X(ConversionMod2InputSelectEntry, 141, 24)                                                                 \
    X(WaterMarker2InputSelectEntry, 163, 0) X(IICT2InputSelectEntry, 163, 8)                                   \
    X(DualLinkOut2InputSelectEntry, 163, 16)                                                                   \
    X(SDIOut3InputSelectEntry, 164, 0) X(SDIOut4InputSelectEntry, 164, 8) X(SDIOut5InputSelectEntry, 164, 16) \
    X(DualLinkIn1InputSelectEntry, 191, 0) X(DualLinkIn1DSInputSelectEntry, 191, 8)                            \
    X(DualLinkIn2InputSelectEntry, 191, 16) X(DualLinkIn2DSInputSelectEntry, 191, 24)                          \
    X(StereoLeftInputSelectEntry, 192, 16) X(StereoRightInputSelectEntry, 192, 24)                             \
    X(XptLUT3InputSelectEntry, 193, 0) X(XptLUT4InputSelectEntry, 193, 8) X(XptLUT5InputSelectEntry, 193, 16) \
    X(Mixer2FGVidInputSelectEntry, 250, 0) X(Mixer2FGKeyInputSelectEntry, 250, 8)                              \
    X(Mixer2BGVidInputSelectEntry, 250, 16) X(Mixer2BGKeyInputSelectEntry, 250, 24)                            \
    X(SDIOut1InputDS2SelectEntry, 251, 0) X(SDIOut2InputDS2SelectEntry, 251, 8)                                \
    X(FrameBuffer3InputSelectEntry, 263, 0) X(FrameBuffer4InputSelectEntry, 263, 16)                           \
    X(SDIOut3InputDS2SelectEntry, 264, 8) X(SDIOut5InputDS2SelectEntry, 264, 16)                               \
    X(SDIOut4InputDS2SelectEntry, 264, 24)                                                                     \
    X(CSC3VidInputSelectEntry, 301, 0) X(CSC3KeyInputSelectEntry, 301, 8) X(CSC4VidInputSelectEntry, 301, 16) \
    X(CSC4KeyInputSelectEntry, 301, 24)                                                                        \
    X(DualLinkIn3InputSelectEntry, 302, 0) X(DualLinkIn3DSInputSelectEntry, 302, 8)                            \
    X(DualLinkIn4InputSelectEntry, 302, 16) X(DualLinkIn4DSInputSelectEntry, 302, 24)                          \
    X(DualLinkOut3InputSelectEntry, 303, 0) X(DualLinkOut4InputSelectEntry, 303, 8)                            \
    X(DualLinkOut5InputSelectEntry, 303, 16)                                                                   \
    X(CSC5VidInputSelectEntry, 352, 0) X(CSC5KeyInputSelectEntry, 352, 8)                                      \
    X(Xpt4KDCQ1InputSelectEntry, 356, 0) X(Xpt4KDCQ2InputSelectEntry, 356, 8)                                  \
    X(Xpt4KDCQ3InputSelectEntry, 356, 16) X(Xpt4KDCQ4InputSelectEntry, 356, 24)                                \
    X(HDMIOutQ2InputSelectEntry, 357, 8) X(HDMIOutQ3InputSelectEntry, 357, 16)                                 \
    X(HDMIOutQ4InputSelectEntry, 357, 24)                                                                      \
    X(FrameBuffer5InputSelectEntry, 400, 0) X(FrameBuffer6InputSelectEntry, 400, 8)                            \
    X(FrameBuffer7InputSelectEntry, 400, 16) X(FrameBuffer8InputSelectEntry, 400, 24)                          \
    X(SDIOut6InputSelectEntry, 401, 0) X(SDIOut6InputDS2SelectEntry, 401, 8)                                   \
    X(SDIOut7InputSelectEntry, 401, 16) X(SDIOut7InputDS2SelectEntry, 401, 24)                                 \
    X(SDIOut8InputSelectEntry, 402, 0) X(SDIOut8InputDS2SelectEntry, 402, 8)                                   \
    X(CSC6VidInputSelectEntry, 402, 16) X(CSC6KeyInputSelectEntry, 402, 24)                                    \
    X(CSC7VidInputSelectEntry, 403, 0) X(CSC7KeyInputSelectEntry, 403, 8) X(CSC8VidInputSelectEntry, 403, 16) \
    X(CSC8KeyInputSelectEntry, 403, 24)                                                                        \
    X(XptLUT6InputSelectEntry, 404, 0) X(XptLUT7InputSelectEntry, 404, 8) X(XptLUT8InputSelectEntry, 404, 16) \
    X(DualLinkIn5InputSelectEntry, 405, 0) X(DualLinkIn5DSInputSelectEntry, 405, 8)                            \
    X(DualLinkIn6InputSelectEntry, 405, 16) X(DualLinkIn6DSInputSelectEntry, 405, 24)                          \
    X(DualLinkIn7InputSelectEntry, 406, 0) X(DualLinkIn7DSInputSelectEntry, 406, 8)                            \
    X(DualLinkIn8InputSelectEntry, 406, 16) X(DualLinkIn8DSInputSelectEntry, 406, 24)                          \
    X(DualLinkOut6InputSelectEntry, 407, 0) X(DualLinkOut7InputSelectEntry, 407, 8)                            \
    X(DualLinkOut8InputSelectEntry, 407, 16)                                                                   \
    X(Mixer3FGVidInputSelectEntry, 408, 0) X(Mixer3FGKeyInputSelectEntry, 408, 8)                              \
    X(Mixer3BGVidInputSelectEntry, 408, 16) X(Mixer3BGKeyInputSelectEntry, 408, 24)                            \
    X(Mixer4FGVidInputSelectEntry, 409, 0) X(Mixer4FGKeyInputSelectEntry, 409, 8)                              \
    X(Mixer4BGVidInputSelectEntry, 409, 16) X(Mixer4BGKeyInputSelectEntry, 409, 24)

// Constants that are not byte-lane selects: name, register, mask, shift.
#define ZKR4_ROUTING_FIELD_ENTRIES(X)                                                                        \
    X(SDIOut1StandardSelectEntry, 129, 0x7, 0) X(SDIOut2StandardSelectEntry, 130, 0x7, 0)                     \
    X(SDIOut3StandardSelectEntry, 169, 0x7, 0) X(SDIOut4StandardSelectEntry, 170, 0x7, 0)                     \
    X(CSC1KeyFromInput2SelectEntry, 142, 0x20000000, 29) X(UpdateRegisterSelectEntry, 21, 0xFFFFFFFF, 0)

#define ZKR4_ROUTING_DECLARE_LANE(Name, reg, shift) \
    extern const ZKR4RoutingEntry Name;           \
    const ZKR4RoutingEntry& Get##Name();
#define ZKR4_ROUTING_DECLARE_FIELD(Name, reg, mask, shift) ZKR4_ROUTING_DECLARE_LANE(Name, reg, shift)
ZKR4_ROUTING_LANE_ENTRIES(ZKR4_ROUTING_DECLARE_LANE)
ZKR4_ROUTING_FIELD_ENTRIES(ZKR4_ROUTING_DECLARE_FIELD)
#undef ZKR4_ROUTING_DECLARE_LANE
#undef ZKR4_ROUTING_DECLARE_FIELD

// LUT 1's input select (register 136 bits 0-7), under its own accessor name.
extern const ZKR4RoutingEntry XptLUTInputSelectEntry;
const ZKR4RoutingEntry& GetXptLUT1InputSelectEntry();

// Constants kept inside the routing unit, reachable through these accessors:
// the B-inputs of frame buffers 1 to 8 (registers 508, 509) and the inputs of
// the 425 multiplexers (registers 506, 507).
const ZKR4RoutingEntry& GetFrameBuffer1BInputSelectEntry();
const ZKR4RoutingEntry& GetFrameBuffer2BInputSelectEntry();
const ZKR4RoutingEntry& GetFrameBuffer3BInputSelectEntry();
const ZKR4RoutingEntry& GetFrameBuffer4BInputSelectEntry();
const ZKR4RoutingEntry& GetFrameBuffer5BInputSelectEntry();
const ZKR4RoutingEntry& GetFrameBuffer6BInputSelectEntry();
const ZKR4RoutingEntry& GetFrameBuffer7BInputSelectEntry();
const ZKR4RoutingEntry& GetFrameBuffer8BInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux1AInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux1BInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux2AInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux2BInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux3AInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux3BInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux4AInputSelectEntry();
const ZKR4RoutingEntry& Get425Mux4BInputSelectEntry();

typedef std::set<ZKR4CrosspointID> ZKR4CrosspointIDSet;

// "<register name> (<n>) mask=0x<hex> shift=<n> value=0x<hex>"; the stream's
// number base is left as it was.
std::ostream& operator<<(std::ostream& out, const ZKR4RoutingEntry& entry);
// One line "<index>:  <entry>" per entry below the count.
std::ostream& operator<<(std::ostream& out, const ZKR4RoutingTable& table);
std::ostream& operator<<(std::ostream& out, const CZKR4SignalRouter& router);
// Enumeration names in ascending order, separated by ", ".
std::ostream& operator<<(std::ostream& out, const ZKR4CrosspointIDSet& crosspoints);

// --- Routing-table builders (zkr4routingbuilders.cpp) ---
// Each appends the routing for one job to the router (never clearing it)
// and returns the result of the last frame-buffer routing append; false
// without adding anything for the quarter-rez format or a channel the
// builder does not route.
bool BuildRoutingTableForOutput(CZKR4SignalRouter& router, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                                bool unused, bool lut, bool dualLink, bool key);
bool BuildRoutingTableForInput(CZKR4SignalRouter& router, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                               bool keyInput, bool unused, bool dualLink, bool passThrough);
bool BuildRoutingTableForInput(CZKR4SignalRouter& router, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                               bool unused1, bool keyInput, bool unused2, bool dualLink, bool passThrough);
// The source is a fixed input-source number (0 SDI 1, 1 analog, 2 SDI 2,
// 3 HDMI, 4 dual link 1) in both SDK variants.
bool BuildRoutingTableForInput(CZKR4SignalRouter& router, ZKR4InputSource source, ZKR4Channel channel,
                               ZKR4FrameBufferFormat format, bool unused1, bool keyInput, bool unused2,
                               bool dualLink, bool passThrough);

#endif  // ZKR4ROUTER_H
