// Vertical interrupts, interrupt counts, change events and waits. Nothing
// ticks: counts are computed from the clock and the programmed frame rate,
// so any number of processes agree on them and a stepped clock drives them.
#include <unistd.h>

#include <string>

#include "simclock.h"
#include "simdevice.h"
#include "vyxiokit.h"
#include "zkr4enums.h"

namespace vyxsim {

namespace {

const uint64_t kNsPerSecond = 1000000000ull;
const uint32_t kVRegProgressivePicture = 10260;

typedef unsigned __int128 u128;

// A periodic interrupt source: ticks(t) = base + (t - epoch) * num / den / 1e9.
struct Timing {
    bool running = false;
    uint64_t epochNs = 0;
    uint64_t base = 0;
    uint64_t num = 0;  // ticks per second, as num/den
    uint64_t den = 1;

    uint64_t TicksAt(uint64_t now) const {
        if (!running || now <= epochNs)
            return base;
        return base + static_cast<uint64_t>(static_cast<u128>(now - epochNs) * num / (static_cast<u128>(den) * kNsPerSecond));
    }
    uint64_t TickStartNs(uint64_t tick) const {
        if (tick <= base)
            return epochNs;
        u128 scaled = static_cast<u128>(tick - base) * den * kNsPerSecond;
        return epochNs + static_cast<uint64_t>((scaled + num - 1) / num);
    }
};

// Output vertical interrupts: fields of the programmed format when it is
// interlaced, frames otherwise.
Timing OutputTiming(const DeviceShared& s) {
    Timing t;
    t.running = s.rateNum != 0;
    t.epochNs = s.epochNs;
    uint64_t perFrame = s.interlaced ? 2 : 1;
    t.base = s.baseFrames * perFrame;
    t.num = s.rateNum * perFrame;
    t.den = s.rateDen;
    return t;
}

Timing InputTiming(const DeviceShared& s, uint32_t input) {
    Timing t;
    const SimFormat* f = input < kMaxInputs ? FormatByNumber(s.inputFormats[input]) : nullptr;
    uint64_t num = 0, den = 1;
    if (!f || !FrameRate(f->rate, &num, &den))
        return t;  // no signal, no interrupts
    uint64_t perFrame = f->interlaced ? 2 : 1;
    t.running = true;
    t.epochNs = s.createdNs;
    t.num = num * perFrame;
    t.den = den;
    return t;
}

// Channel (0-based) of an output interrupt kind, or -1.
int OutputOf(uint32_t kind) {
    if (kind == eOutput1)
        return 0;
    if (kind >= eOutput2 && kind <= eOutput8)
        return static_cast<int>(kind - eOutput2) + 1;
    return -1;
}

int InputOf(uint32_t kind) {
    switch (kind) {
    case eInput1: return 0;
    case eInput2: return 1;
    case eInput3: return 2;
    case eInput4: return 3;
    case eInput5: return 4;
    case eInput6: return 5;
    case eInput7: return 6;
    case eInput8: return 7;
    default: return -1;
    }
}

// The timing of a periodic kind; false for kinds that are events or that the
// device lacks.
bool PeriodicTiming(Device& d, uint32_t kind, Timing* t) {
    const DeviceShared& s = *d.Shared();
    int out = OutputOf(kind);
    if (out >= 0) {
        if (static_cast<uint32_t>(out) >= d.Model().channels)
            return false;
        *t = OutputTiming(s);
        return true;
    }
    int in = InputOf(kind);
    if (in >= 0) {
        if (static_cast<uint32_t>(in) >= d.Model().inputs)
            return false;
        *t = InputTiming(s, static_cast<uint32_t>(in));
        return true;
    }
    if (kind == eAudio) {
        Timing frames = OutputTiming(s);
        if (s.interlaced) {
            frames.base /= 2;
            frames.num /= 2;
        }
        *t = frames;
        return true;
    }
    return false;
}

// Counter of an event kind, or null.
const uint64_t* EventCounter(const DeviceShared& s, uint32_t kind) {
    if (kind >= eDMA1 && kind <= eDMA4)
        return &s.dmaCounts[kind - eDMA1 + 1];
    if (kind == eChangeEvent)
        return &s.changeSequence;
    return UartEventCounter(s, kind);
}

// Waits until the counter moves away from its value or the deadline passes.
bool WaitForCounter(Device& d, const uint64_t* counter, uint64_t deadlineNs) {
    Clock& clock = CurrentClock();
    d.Lock();
    const uint64_t start = *counter;
    if (clock.IsSystemClock()) {
        while (*counter == start && clock.NowNs() < deadlineNs) {
            const uint32_t sequence = d.WakeSequence();
            d.Unlock();
            d.SleepUntilWoken(sequence, deadlineNs);
            d.Lock();
        }
    } else {
        d.Unlock();
        clock.SleepUntilNs(deadlineNs);
        d.Lock();
    }
    const bool moved = *counter != start;
    d.Unlock();
    return moved;
}

// A time of the old time line, which stood at `last`, on the new one, which
// stands at `now`; times from before the new one began are its start.
uint64_t Moved(uint64_t t, uint64_t last, uint64_t now) {
    if (t >= last)
        return now + (t - last);
    return last - t < now ? now - (last - t) : 0;
}

void MoveTimes(DeviceShared& s, uint64_t last, uint64_t now) {
    s.baseFrames = FramesAt(s, last);
    s.epochNs = now;
    s.createdNs = Moved(s.createdNs, last, now);
    for (RingState& r : s.rings) {
        r.startNs = Moved(r.startNs, last, now);
        for (RingSlot& slot : r.slots)
            slot.timeNs = Moved(slot.timeNs, last, now);
    }
    for (UartState& u : s.uarts)
        u.txDoneNs = Moved(u.txDoneNs, last, now);
}

int32_t ProcessOf(uint64_t timeline) { return static_cast<int32_t>(timeline >> 32); }

void NoteSteppedTime(DeviceShared& s, uint64_t now) {
    uint64_t seen = __atomic_load_n(&s.timelineNs, __ATOMIC_RELAXED);
    while (seen < now &&
           !__atomic_compare_exchange_n(&s.timelineNs, &seen, now, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
}

}  // namespace

Result FollowTimeline(Device& d, std::string* why) {
    Clock& clock = CurrentClock();
    const uint64_t mine = clock.Timeline();
    DeviceShared& s = *d.Shared();
    if (__atomic_load_n(&s.timeline, __ATOMIC_ACQUIRE) != mine) {
        DeviceLock lock(d);
        const uint64_t theirs = s.timeline;
        if (theirs != mine) {
            const int32_t holder = ProcessOf(theirs);
            if (theirs != 0 && holder != getpid() && ProcessIsAlive(holder)) {
                if (why)
                    *why = "device '" + d.Serial() + "' runs on the stepped clock of process " +
                           std::to_string(holder) + "; it is not read on another clock while that process runs";
                return kIOReturnNotPermitted;
            }
            const uint64_t last = theirs != 0 ? s.timelineNs : MonotonicClock().NowNs();
            const uint64_t now = clock.NowNs();
            MoveTimes(s, last, now);
            s.timelineNs = now;
            __atomic_store_n(&s.timeline, mine, __ATOMIC_RELEASE);
        }
    }
    return kIOReturnSuccess;
}

uint64_t DeviceNow(DeviceShared& s) {
    Clock& clock = CurrentClock();
    const uint64_t now = clock.NowNs();
    if (!clock.IsSystemClock())
        NoteSteppedTime(s, now);
    return now;
}

void SetVideoTiming(DeviceShared& s, uint64_t nowNs) {
    s.baseFrames = FramesAt(s, nowNs);
    s.epochNs = nowNs;
    uint32_t reg0 = s.regs[0];
    uint32_t rate = (reg0 & 0x7) | (((reg0 >> 22) & 1) << 3);
    uint32_t standard = (reg0 >> 7) & 0x7;
    uint64_t num = 0, den = 1;
    if (!FrameRate(rate, &num, &den)) {
        rate = 4;  // unprogrammed: run at 29.97 like a device at power-up
        FrameRate(rate, &num, &den);
    }
    s.rateCode = rate;
    s.rateNum = num;
    s.rateDen = den;
    bool interlacedStandard = standard == 0 || standard == 2 || standard == 3;
    s.interlaced = interlacedStandard && s.vregs[kVRegProgressivePicture - kFirstVirtualRegister] == 0 ? 1 : 0;
}

uint64_t FramesAt(const DeviceShared& s, uint64_t nowNs) {
    Timing t;
    t.running = s.rateNum != 0;
    t.epochNs = s.epochNs;
    t.base = s.baseFrames;
    t.num = s.rateNum;
    t.den = s.rateDen;
    return t.TicksAt(nowNs);
}

uint64_t FrameStartNs(const DeviceShared& s, uint64_t frame) {
    Timing t;
    t.running = s.rateNum != 0;
    t.epochNs = s.epochNs;
    t.base = s.baseFrames;
    t.num = s.rateNum ? s.rateNum : 1;
    t.den = s.rateDen;
    return t.TickStartNs(frame);
}

uint32_t InterruptCount(Device& d, uint32_t kind, uint64_t nowNs) {
    DeviceLock lock(d);
    Timing t;
    if (PeriodicTiming(d, kind, &t))
        return static_cast<uint32_t>(t.TicksAt(nowNs));
    if (const uint64_t* counter = EventCounter(*d.Shared(), kind))
        return static_cast<uint32_t>(*counter);
    return 0;
}

Result WaitForInterrupt(Device& d, uint32_t kind, uint32_t timeoutMs, uint64_t* occurred) {
    Clock& clock = CurrentClock();
    uint64_t now = DeviceNow(*d.Shared());
    // A stepped clock jumps to the end of the sleep: the device's time line with it.
    struct NoteEnd {
        DeviceShared& s;
        ~NoteEnd() { DeviceNow(s); }
    } noteEnd{*d.Shared()};
    uint64_t deadline = now + static_cast<uint64_t>(timeoutMs) * 1000000ull;
    *occurred = 0;
    if (kind >= eNumInterruptTypes)
        return kIOReturnBadArgument;
    Timing t;
    bool periodic;
    {
        DeviceLock lock(d);
        periodic = PeriodicTiming(d, kind, &t);
    }
    if (periodic) {
        if (!t.running) {
            clock.SleepUntilNs(deadline);
            return kIOReturnSuccess;
        }
        uint64_t next = t.TickStartNs(t.TicksAt(now) + 1);
        if (next > deadline) {
            clock.SleepUntilNs(deadline);
            return kIOReturnSuccess;
        }
        clock.SleepUntilNs(next);
        *occurred = 1;
        return kIOReturnSuccess;
    }
    if (uint64_t emptyAt = UartTransmitterEmptyNs(d, kind)) {
        // A transmitter still sending: the interrupt comes when it runs empty.
        clock.SleepUntilNs(emptyAt < deadline ? emptyAt : deadline);
        UartCatchUp(d);
        *occurred = UartTakeInterrupt(d, kind) ? 1 : 0;
        return kIOReturnSuccess;
    }
    if (UartTakeInterrupt(d, kind)) {  // raised before the wait began
        *occurred = 1;
        return kIOReturnSuccess;
    }
    if (const uint64_t* counter = EventCounter(*d.Shared(), kind)) {
        *occurred = WaitForCounter(d, counter, deadline) ? 1 : 0;
        if (*occurred)
            UartTakeInterrupt(d, kind);
        return kIOReturnSuccess;
    }
    clock.SleepUntilNs(deadline);  // a kind this device never raises
    return kIOReturnSuccess;
}

Result WaitForChangeEvent(Device& d, uint32_t timeoutMs, uint64_t* occurred) {
    uint64_t deadline = DeviceNow(*d.Shared()) + static_cast<uint64_t>(timeoutMs) * 1000000ull;
    *occurred = WaitForCounter(d, &d.Shared()->changeSequence, deadline) ? 1 : 0;
    DeviceNow(*d.Shared());  // past a stepped clock's sleep
    return kIOReturnSuccess;
}

RP188_STRUCT TimecodeForFrame(uint64_t frame, uint32_t rateCode) {
    uint32_t base = TimecodeBase(rateCode);
    bool highRate = base > 30;
    uint64_t count = highRate ? frame / 2 : frame;
    uint32_t tcBase = highRate ? base / 2 : base;
    count %= static_cast<uint64_t>(tcBase) * 86400u;
    uint32_t ff = static_cast<uint32_t>(count % tcBase);
    uint32_t secs = static_cast<uint32_t>(count / tcBase);
    uint32_t ss = secs % 60, mm = (secs / 60) % 60, hh = secs / 3600;
    RP188_STRUCT tc;
    tc.DBB = 0x20000;  // timecode present
    tc.Low = (ff % 10) | ((ff / 10) << 8) | ((ss % 10) << 16) | ((ss / 10) << 24);
    tc.High = (mm % 10) | ((mm / 10) << 8) | ((hh % 10) << 16) | ((hh / 10) << 24);
    // The second frame of a pair: bit 27 of the high word at 50 frames a
    // second, of the low word at 59.94 and 60.
    if (highRate && (frame & 1)) {
        if (tcBase == 25)
            tc.High |= 1u << 27;
        else
            tc.Low |= 1u << 27;
    }
    return tc;
}

}  // namespace vyxsim
