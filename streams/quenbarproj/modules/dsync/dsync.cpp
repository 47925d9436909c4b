/*
 * Keeps a process-wide table of status slots, handed out as reference-counted channel objects, and
 * supplies the clock and frame timing used around it. dsyncGet creates a channel over a cleared
 * slot or shares the existing one, and dsyncRelease removes it with the last reference. Clock
 * readers go through the pair gMs and gUs, which vsyncSetTimer switches together, while gFrequency
 * uses 1 to mean "not measured yet". The vertical blank functions predict blanks from the last
 * recorded one and the current frame period, both in microseconds.
 */
#include "dsync.h"

#include "qbos.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <x86intrin.h>

namespace {

DSYNC_SLOT gSlots[DSYNC_SLOTS];
CDSyncChannel* gChannels[DSYNC_SLOTS];

}  // namespace

// Follows pFrame if one is set, so the count may live outside the slot. Unlike Frame(), this read
// does not set the pointer.
CDSyncChannelBase::operator unsigned int() { return m_slot->pFrame ? *m_slot->pFrame : m_slot->frame.dwFrame; }
CDSyncChannelBase::operator FRAME_INFO() { return m_slot->frame; }

MEDIACMD& CDSyncChannelBase::operator=(const MEDIACMD& cmd) {
    // memmove allows assigning a channel's own status block to itself. The id and size are stamped
    // afterwards, so they hold whatever the source contained.
    std::memmove(m_pCmd, &cmd, sizeof cmd);
    m_pCmd->dwBlockId = MEDIACMD_BLOCKID;
    m_pCmd->dwBlockSize = MEDIACMD_SIZE;
    return *m_pCmd;
}

uint32_t CDSyncChannelBase::LastUpdateMs() { return m_slot->dwLastUpdateMs; }
uint32_t CDSyncChannelBase::LastUpdateMs(uint32_t ms) { return m_slot->dwLastUpdateMs = ms; }

uint32_t CDSyncChannelBase::Frame() {
    // Points an unattached slot at its own counter, so reads and writes go through one pointer
    // from then on.
    if (!m_slot->pFrame) m_slot->pFrame = &m_slot->frame.dwFrame;
    return *m_slot->pFrame;
}

uint32_t CDSyncChannelBase::Frame(uint32_t frame) {
    if (!m_slot->pFrame) m_slot->pFrame = &m_slot->frame.dwFrame;
    return *m_slot->pFrame = frame;
}

uint32_t CDSyncChannelBase::Ltc() { return m_slot->frame.dwLtc; }
uint32_t CDSyncChannelBase::Ltc(uint32_t v) { return m_slot->frame.dwLtc = v; }
uint32_t CDSyncChannelBase::LtcUb() { return m_slot->frame.dwLtcUb; }
uint32_t CDSyncChannelBase::LtcUb(uint32_t v) { return m_slot->frame.dwLtcUb = v; }
uint32_t CDSyncChannelBase::Vitc() { return m_slot->frame.dwVitc; }
uint32_t CDSyncChannelBase::Vitc(uint32_t v) { return m_slot->frame.dwVitc = v; }
uint32_t CDSyncChannelBase::VitcUb() { return m_slot->frame.dwVitcUb; }
uint32_t CDSyncChannelBase::VitcUb(uint32_t v) { return m_slot->frame.dwVitcUb = v; }

// Each successful call needs one dsyncRelease. The table has no lock here, so calls for the same
// index must not overlap.
CDSyncChannel* dsyncGet(uint32_t index) {
    if (index >= DSYNC_SLOTS) return nullptr;
    if (CDSyncChannel* existing = gChannels[index]) {
        ++existing->m_refCount;
        return existing;
    }
    DSYNC_SLOT* slot = &gSlots[index];
    // A new channel starts from zeros, including a null pFrame; nothing survives from an earlier
    // user of the slot.
    std::memset(slot, 0, sizeof *slot);
    gChannels[index] = new CDSyncChannel(index, slot);
    return gChannels[index];
}

void dsyncRelease(CDSyncChannel* channel) {
    if (!channel) return;
    // A count already at zero is treated as the last reference, which avoids wrapping it below
    // zero. After two gets the count goes 2, 1, 0, and the second release deletes.
    bool last = channel->m_refCount == 0;
    if (!last) {
        --channel->m_refCount;
        last = uint32_t(channel->m_refCount) == 0;
    }
    if (!last) return;
    // The entry is cleared before the delete, so a later dsyncGet builds a new channel and does
    // not return a dangling pointer.
    if (channel->m_index < DSYNC_SLOTS && gChannels[channel->m_index] == channel) gChannels[channel->m_index] = nullptr;
    delete channel;
}

// ---- timers ----

namespace {

typedef uint32_t (*MsSource)();
typedef uint64_t (*UsSource)();
typedef uint32_t (*HalMs)();

std::atomic<uint64_t> gFrequency{1};  // 1: not measured yet
uint32_t gFramePeriodUs = 33367;
uint64_t gLastVBlankUs = 0;
HalMs gHalMs = nullptr;
uint32_t gTimerCode = VSYNC_TIMER_DEFAULT;

uint64_t MonotonicNs() {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ULL + uint64_t(ts.tv_nsec);
}

uint32_t DefaultMs() {
    if (gFrequency == 1) gFrequency = 1000000000ULL;  // nanosecond ticks
    return uint32_t(MonotonicNs() / 1000000ULL);
}
uint64_t DefaultUs() { return MonotonicNs() / 1000ULL; }

// Counts ticks across a sleep of about 20 ms, so the first caller is held up that long. 60,000,000
// ticks in 20,000,000 ns give 3,000,000,000 per second.
void MeasureTsc() {
    if (gFrequency != 1) return;
    const uint64_t t0 = MonotonicNs(), c0 = __rdtsc();
    timespec pause {0, 20000000};
    nanosleep(&pause, nullptr);
    const uint64_t t1 = MonotonicNs(), c1 = __rdtsc();
    const uint64_t ns = t1 > t0 ? t1 - t0 : 1;
    gFrequency = (c1 - c0) * 1000000000ULL / ns;
    // A result of 0 would divide by zero later, and 1 would read as "not measured".
    if (gFrequency <= 1) gFrequency = 1000000000ULL;
}

uint32_t TscMs() {
    MeasureTsc();
    return uint32_t(__uint128_t(__rdtsc()) * 1000 / gFrequency);
}
uint64_t TscUs() {
    MeasureTsc();
    // The product needs 128 bits: at 3 GHz, ticks times 1,000,000 pass 64 bits after about 1.7
    // hours.
    return uint64_t(__uint128_t(__rdtsc()) * 1000000 / gFrequency);
}
uint64_t Tsc100ns() {
    MeasureTsc();
    const uint64_t c = __rdtsc(), f = gFrequency;
    // Whole seconds and the remainder are scaled apart to stay within 64 bits. 7.5e9 ticks at 3e9
    // per second give 20,000,000 + 5,000,000.
    return c / f * 10000000ULL + (c % f) * 10000000ULL / f;
}
uint32_t Tsc100nsMs() { return uint32_t(Tsc100ns() / 10000); }
uint64_t Tsc100nsUs() { return Tsc100ns() / 10; }

uint32_t HalMsSource() {
    if (gFrequency == 1) gFrequency = 1000;
    return gHalMs ? gHalMs() : 0;
}
uint64_t HalUsSource() { return uint64_t(HalMsSource()) * 1000; }

MsSource gMs = DefaultMs;
UsSource gUs = DefaultUs;

}  // namespace

uint32_t vsyncGetCurMs() { return gMs(); }
uint64_t vsyncGetCurNano() { return gUs(); }
uint64_t vsyncGetCurRefTime() { return gUs() / 100; }

uint64_t vsyncGetFrequency() {
    if (gFrequency == 1) gMs();
    return gFrequency;
}

// Returns the timer really in use: an unknown code, or a library or function that cannot be
// loaded, ends in the default one.
uint32_t vsyncSetTimer(uint32_t code) {
    if (code == gTimerCode && code != VSYNC_TIMER_DEFAULT) return code;
    MsSource ms = DefaultMs;
    UsSource us = DefaultUs;
    uint32_t active = VSYNC_TIMER_DEFAULT;
    if (code == VSYNC_TIMER_TSC) {
        ms = TscMs, us = TscUs, active = code;
    } else if (code == VSYNC_TIMER_TSC100NS) {
        ms = Tsc100nsMs, us = Tsc100nsUs, active = code;
    } else if (code == VSYNC_TIMER_HAL) {
        static void* library = nullptr;
        if (!library) library = qbOSLoadLibrary("libtyrsk.dylib", 0);
        gHalMs = library ? reinterpret_cast<HalMs>(qbOSGetProcAddress(library, "tyrskGetCurMs")) : nullptr;
        if (gHalMs) ms = HalMsSource, us = HalUsSource, active = code;
    }
    gMs = ms;
    gUs = us;
    gTimerCode = active;
    // Reset before the call below, because the sources set the frequency only while it is 1. That
    // call also takes any measuring pause now and not at the first reader.
    gFrequency = 1;
    gMs();
    return active;
}

uint32_t vsyncGetTimer() { return gTimerCode; }

uint32_t vsyncSetVBlankMs(uint32_t ms) {
    gLastVBlankUs = uint64_t(ms) * 1000;
    return ms;
}

// The millisecond time of the first vertical blank at or after now + offset,
// counted in whole frame periods from the last one recorded.
uint32_t vsyncGetVBlankMs(int32_t offsetMs) {
    const uint64_t target = uint64_t(int64_t(vsyncGetCurMs()) + offsetMs) * 1000;
    const uint64_t period = gFramePeriodUs ? gFramePeriodUs : 33367;
    // With no blank recorded the target itself is returned; a target at or before the recorded
    // blank returns that blank.
    if (gLastVBlankUs == 0 || target <= gLastVBlankUs) return uint32_t((gLastVBlankUs ? gLastVBlankUs : target) / 1000);
    // Rounds up to whole periods. From 1,000,000 to a target of 1,050,000 with period 33367 this
    // gives 2, hence 1066 ms.
    const uint64_t frames = (target - gLastVBlankUs + period - 1) / period;
    return uint32_t((gLastVBlankUs + frames * period) / 1000);
}

// Sets the frame period for a signal format and returns it in microseconds; 0 only asks, and an
// unknown code changes nothing. Exact codes go first because the low bits are coarser: 0x1310B21E
// is 33333 here but would be 33367 by its low bits.
uint32_t vsyncVBlankStandardNano(uint32_t code) {
    if (code == 0) return gFramePeriodUs;
    uint32_t period = 0;
    const uint32_t family = code & ~0xFFu, step = code & 0xFF;
    if (code == 0xF0000000u) period = 33367;
    else if (code == 0x1100401D || code == 0x1120421D || code == 0x1310B21D) period = 33367;
    else if (code == 0x11A04019 || code == 0x11A04219) period = 40000;
    else if (code == 0x1310B21E) period = 33333;
    else if (code == 0x2210903B) period = 16683;
    else if (code == 0x2210903C) period = 16667;
    if (!period && (family == 0x1380B200u || family == 0x2380B200u) && step >= 0x17 && step <= 0x1E) {
        switch (step) {
        case 0x17: period = 41708; break;
        case 0x18: period = 41667; break;
        case 0x19: period = 40000; break;
        case 0x1D: period = 33367; break;
        case 0x1E: period = 33333; break;
        default: break;
        }
    }
    if (!period) {
        switch (code & 0x1FF) {
        case 14: case 15: case 29: case 30: case 59: case 60: case 119: period = 33367; break;
        case 23: case 47: case 71: period = 41708; break;
        case 24: case 48: case 72: period = 41667; break;
        case 25: case 50: case 100: period = 40000; break;
        default: return gFramePeriodUs;
        }
    }
    gFramePeriodUs = period;
    return period;
}

uint32_t vsyncVBlankStandard(uint32_t code) { return vsyncVBlankStandardNano(code) / 1000; }

int32_t vsyncSleepExact(uint32_t ms) {
    const uint32_t start = vsyncGetCurMs();
    const uint32_t end = start + ms;
    // Every sleep lasts as long as asked, also past 1200 ms.
    for (;;) {
        // The signed difference stays right when the millisecond counter wraps, provided ms is
        // below 2^31.
        const int32_t left = int32_t(end - vsyncGetCurMs());
        if (left <= 2) break;
        // Sleeps get shorter towards the end to limit overshoot. With exact sleeps, 25 goes to 15,
        // 5, 4, 3, 2 and stops. The result is what is left, negative if the last sleep ran over.
        if (left >= 14) qbOSSleep(10);
        else if (left >= 10) qbOSSleep(uint32_t(left - 3));
        else qbOSSleep(1);
    }
    return int32_t(end - vsyncGetCurMs());
}
