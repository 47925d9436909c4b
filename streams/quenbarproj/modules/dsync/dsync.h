// Per-channel status cache and the engine's timers.
#pragma once

#include "mediacmd.h"

#include <cstdint>

// Five counters and 27 reserved words make 32 words, 128 bytes; a new field should take its room
// from dwReserved to keep that size.
struct FRAME_INFO {
    uint32_t dwFrame;
    uint32_t dwLtc;
    uint32_t dwLtcUb;
    uint32_t dwVitc;
    uint32_t dwVitcUb;
    uint32_t dwReserved[27];
};

// One slot of the process-wide status table.
struct DSYNC_SLOT {
    uint32_t dwLastUpdateMs;
    FRAME_INFO frame;
    MEDIACMD status;
    // Where the frame count lives: null until first use, then the slot's own dwFrame unless it was
    // pointed elsewhere.
    uint32_t* pFrame;
};

constexpr uint32_t DSYNC_SLOTS = 256;
// With 256 slots, n can run from 0 to 191; 192 gives index 256, for which dsyncGet returns null.
constexpr uint32_t DSYNC_CHANNEL_BASE = 64;  // channel n uses slot n + 64

class CDSyncChannelBase : public CMediaCmd {
public:
    // Both pointers are borrowed and must outlive the object.
    CDSyncChannelBase(MEDIACMD* status, DSYNC_SLOT* slot) : CMediaCmd(status), m_slot(slot) {}
    virtual operator unsigned int();
    virtual operator FRAME_INFO();
    virtual MEDIACMD& operator=(const MEDIACMD& cmd);
    virtual uint32_t LastUpdateMs();
    virtual uint32_t LastUpdateMs(uint32_t ms);
    virtual uint32_t Frame();
    virtual uint32_t Frame(uint32_t frame);
    virtual uint32_t Ltc();
    virtual uint32_t Ltc(uint32_t value);
    virtual uint32_t LtcUb();
    virtual uint32_t LtcUb(uint32_t value);
    virtual uint32_t Vitc();
    virtual uint32_t Vitc(uint32_t value);
    virtual uint32_t VitcUb();
    virtual uint32_t VitcUb(uint32_t value);

    // Writes through this pointer bypass operator=, so the block id and size are not stamped for
    // them.
    MEDIACMD* Status() { return m_pCmd; }

protected:
    uint64_t m_reserved = 0;
    DSYNC_SLOT* m_slot;
};

class CDSyncChannel : public CDSyncChannelBase {
public:
    CDSyncChannel(uint32_t index, DSYNC_SLOT* slot) : CDSyncChannelBase(&slot->status, slot), m_index(index) {}
    using CDSyncChannelBase::operator=;

    // Starts at 1 for the caller that created the channel; dsyncGet and dsyncRelease do the
    // counting.
    uint64_t m_refCount = 1;
    uint32_t m_index;
};

CDSyncChannel* dsyncGet(uint32_t index);
void dsyncRelease(CDSyncChannel* channel);

// ---- timers ----
enum : uint32_t {
    VSYNC_TIMER_DEFAULT = 0,
    VSYNC_TIMER_TSC = 16,
    VSYNC_TIMER_HAL = 64,
    VSYNC_TIMER_TSC100NS = 65536,
};
uint32_t vsyncGetCurMs();
uint64_t vsyncGetCurNano();  // microseconds
uint64_t vsyncGetCurRefTime();
uint64_t vsyncGetFrequency();
// Returns the timer in effect, which can differ from the one asked for.
uint32_t vsyncSetTimer(uint32_t code);
uint32_t vsyncGetTimer();
uint32_t vsyncSetVBlankMs(uint32_t ms);
uint32_t vsyncGetVBlankMs(int32_t offsetMs);
uint32_t vsyncVBlankStandard(uint32_t signalFormat);
// Also changes the period that vsyncGetVBlankMs counts with.
uint32_t vsyncVBlankStandardNano(uint32_t signalFormat);
int32_t vsyncSleepExact(uint32_t ms);
