/*
 * Keeps one shared driver connection per device index, opens it on first use and hands it to
 * requests, with the logging and the recursive mutex this needs. A connection lives in a Held
 * record whose atomic state word packs the number of holders, a lent flag and the uses since the
 * last re-check. A record used by a single thread can be lent to it, and another thread must take
 * the loan back before changing the state. Lookup opens and counts, the re-check paths probe, and
 * Reset drops every connection when a probe fails or the device list changes. mConnections and
 * mHeld change together under mLock, while slow driver opens run outside it.
 */
#include "zkr4devicemap.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <linux/membarrier.h>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include "zkr4macdriverinterface.h"
#include "zkr4userclient.h"

std::atomic<uint64_t> gErrorLogging{~uint64_t(0)};

namespace {

// Number of live DeviceMap objects, which the constructor holds to one.
int gnBoardMaps = 0;

void DefaultSink(const char* line) {
#if defined(ZKR4_DIALVO)
    std::fprintf(stderr, "%s\n", line);
#else
    syslog(LOG_ERR, "%s\n", line);
#endif
}

// Initialized at compile time, so lines written by the constructor of the global gDeviceMap
// already find a sink. It never holds null, which lets ZKR4WriteDriverLine call it unchecked.
std::atomic<ZKR4DriverLogSink> gSink{&DefaultSink};

// For broken invariants only: it ends the process. Driver failures are logged and returned
// instead.
[[noreturn]] void Stop(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

// Longest wait for a busy bus in one open attempt.
const mach_timespec_t TWO_SECONDS = {2, 0};

// Loans need the process-wide fence; without it connections are never lent.
bool CanLend() {
    // The registration runs once, at the first call, and its result holds for the whole process.
    static const bool registered =
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
}

// A full fence on every running thread of the process.
void FenceEveryThread() {
    // The expedited command works only after the registration in CanLend. Lend asks CanLend before
    // it makes a loan, so a loan being taken back implies the registration. Going on without the
    // fence could let two threads change one state word, hence the stop.
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        Stop("DeviceMap: membarrier failed");
}

// The owner of a loan being taken back.
DeviceMap::ThreadSlot* const kTakingBack = reinterpret_cast<DeviceMap::ThreadSlot*>(uintptr_t(1));

// Slots of ended threads, for reuse: a loan to an ended thread passes on to
// the next thread that takes its slot. Never freed, as loans name them.
std::mutex gSlotsLock;
// Linked through `next` and guarded by gSlotsLock.
DeviceMap::ThreadSlot* gSpareSlots = nullptr;

// Its destructor runs at thread exit and puts the thread's slot on the spare list.
struct SlotKeeper {
    bool armed = false;
    ~SlotKeeper() {
        DeviceMap::ThreadSlot* slot = tDeviceMapSlot;
        if (!slot)
            return;
        // Cleared before the slot is offered for reuse, so that code running later in this
        // thread's exit does not go on using a slot another thread may have taken.
        tDeviceMapSlot = nullptr;
        std::lock_guard<std::mutex> lock(gSlotsLock);
        slot->next = gSpareSlots;
        gSpareSlots = slot;
    }
};
thread_local SlotKeeper tSlotKeeper;

// Gives the calling thread its slot: the one it has, else a spare one, else a new one. The lock
// covers the spare list alone, and later calls return on the first test.
DeviceMap::ThreadSlot* MySlot() {
    if (DeviceMap::ThreadSlot* slot = tDeviceMapSlot)
        return slot;
    DeviceMap::ThreadSlot* slot;
    {
        std::lock_guard<std::mutex> lock(gSlotsLock);
        slot = gSpareSlots;
        if (slot)
            gSpareSlots = slot->next;
    }
    if (!slot)
        slot = new DeviceMap::ThreadSlot;
    // A reused slot still points into the spare list.
    slot->next = nullptr;
    // Touching the thread-local object is what gets its destructor registered for this thread.
    tSlotKeeper.armed = true;  // gives the slot back when the thread ends
    tDeviceMapSlot = slot;
    return slot;
}

}  // namespace

__thread DeviceMap::ThreadSlot* tDeviceMapSlot = nullptr;

// ---------------------------------------------------------------------------
// Log line

ZKR4DriverLogSink ZKR4SetDriverLogSink(ZKR4DriverLogSink sink) {
    // Returns the sink that was in place, so a caller can restore it later; null selects the
    // default one.
    return gSink.exchange(sink ? sink : &DefaultSink);
}

// The cast to unsigned lets the negative result codes match the labels. Codes without a label,
// such as 0xE00002CB, give an empty string and not null, so callers can append the result
// directly.
const char* GetKernErrStr(int32_t kernResult) {
    switch (static_cast<uint32_t>(kernResult)) {
    case 0xE00002BC: return "general error";
    case 0xE00002BD: return "can't allocate memory";
    case 0xE00002BE: return "resource shortage";
    case 0xE00002BF: return "error during IPC";
    case 0xE00002C0: return "no such device";
    case 0xE00002C1: return "privilege violation";
    case 0xE00002C2: return "invalid argument";
    case 0xE00002C3: return "device read locked";
    case 0xE00002C4: return "device write locked";
    case 0xE00002C5: return "exclusive access and device already open";
    case 0xE00002C6: return "sent/received messages had different msg_id";
    case 0xE00002C7: return "unsupported function";
    case 0xE00002C8: return "misc. VM failure";
    case 0xE00002C9: return "internal error";
    case 0xE00002CA: return "General I/O error";
    case 0xE00002CC: return "can't acquire lock";
    case 0xE00002CD: return "device not open";
    case 0xE00002CE: return "read not supported";
    case 0xE00002CF: return "write not supported";
    case 0xE00002D0: return "alignment error";
    case 0xE00002D1: return "Media Error";
    case 0xE00002D2: return "device(s) still open";
    case 0xE00002D3: return "rld failure";
    case 0xE00002D4: return "DMA failure";
    case 0xE00002D5: return "Device Busy";
    case 0xE00002D6: return "I/O Timeout";
    case 0xE00002D7: return "device offline";
    case 0xE00002D8: return "not ready";
    case 0xE00002D9: return "device not attached";
    case 0xE00002DA: return "no DMA channels left";
    case 0xE00002DB: return "no space for data";
    case 0xE00002DD: return "port already exists";
    case 0xE00002DE: return "can't wire down physical memory";
    case 0xE00002DF: return "no interrupt attached";
    case 0xE00002E0: return "no DMA frames enqueued";
    case 0xE00002E1: return "oversized msg received on interrupt port";
    case 0xE00002E2: return "not permitted";
    case 0xE00002E3: return "no power to device";
    case 0xE00002E4: return "media not present";
    case 0xE00002E5: return "media not formatted";
    case 0xE00002E6: return "no such mode";
    case 0xE00002E7: return "data underrun";
    case 0xE00002E8: return "data overrun";
    case 0xE00002E9: return "the device is not working properly!";
    case 0xE00002EA: return "a completion routine is required";
    case 0xE00002EB: return "operation aborted";
    case 0xE00002EC: return "bus bandwidth would be exceeded";
    case 0xE00002ED: return "device not responding";
    case 0xE00002EE: return "isochronous I/O request for distant past!";
    case 0xE00002EF: return "isochronous I/O request for distant future";
    case 0xE00002F0: return "data was not found";
    default: return "";
    }
}

// 0xE00002C0 becomes "kernResult=0xe00002c0 no such device"; an unknown code leaves just the
// number and a space.
std::string ZKR4KernResultPart(int32_t kernResult) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "kernResult=0x%08" PRIx32 " ", static_cast<uint32_t>(kernResult));
    return std::string(buf) + GetKernErrStr(kernResult);
}

std::string ZKR4InstancePart(const void* instance) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " instance=0x%016" PRIx64,
                  static_cast<uint64_t>(reinterpret_cast<uintptr_t>(instance)));
    return buf;
}

std::string ZKR4ConnectionPart(uint32_t connection) {
    char buf[32];
    std::snprintf(buf, sizeof buf, ", con=0x%08" PRIx32, connection);
    return buf;
}

// Only the head is bound to a fixed buffer, where a very long operation name would be cut; the
// body is appended whole. The number in the head is the calling thread's ID.
void ZKR4WriteDriverLine(const char* severity, const char* operation, const std::string& body) {
    char head[96];
    std::snprintf(head, sizeof head, "## %s:  0x%016" PRIx64 ":  %s:  ", severity,
                  static_cast<uint64_t>(pthread_self()), operation);
    std::string line = head + body;
    gSink.load()(line.c_str());
}

void ZKR4WriteDriverDebugLine(const char* operation, const std::string& body) {
#if defined(ZKR4_DIALVO)
    // Only with the debug switch on: VYX_DEBUG set to anything but "" or "0".
    const char* debug = std::getenv("VYX_DEBUG");
    if (debug != nullptr && *debug != '\0' && std::strcmp(debug, "0") != 0)
        ZKR4WriteDriverLine("DEBUG", operation, body);
#else
    (void)operation;
    (void)body;
#endif
}

// ---------------------------------------------------------------------------
// PMutex

PMutex::PMutex() : mOwningThread(pthread_t()), mLockCount(0) {
    pthread_mutex_init(&mMutex, nullptr);
}

PMutex::~PMutex() {
    pthread_mutex_destroy(&mMutex);
}

// Recursive: the owner only raises the count. The unlocked owner test is enough, because no other
// thread ever stores this thread's ID, so a stale value can only differ from it.
bool PMutex::Lock() {
    pthread_t self = pthread_self();
    if (pthread_equal(mOwningThread.load(std::memory_order_relaxed), self)) {
        ++mLockCount;
        return true;
    }
    pthread_mutex_lock(&mMutex);
    // Unlock frees the mutex only at count zero, so any other value here means the bookkeeping is
    // broken.
    if (mLockCount != 0)
        Stop("PMutex::Lock: lock count is not zero on a newly taken mutex");
    mLockCount = 1;
    // Only the owner compares the owner with itself: no ordering needed.
    mOwningThread.store(self, std::memory_order_relaxed);
    return true;
}

// Each Lock needs one Unlock by the same thread; the mutex is freed by the outermost one.
bool PMutex::Unlock() {
    pthread_t owner = mOwningThread.load(std::memory_order_relaxed);
    if (!pthread_equal(owner, pthread_self())) {
        if (owner == pthread_t())
            Stop("PMutex::Unlock: nobody owns the mutex");
        Stop("PMutex::Unlock: another thread owns the mutex");
    }
    if (mLockCount == 0)
        Stop("PMutex::Unlock: lock count is zero");
    if (--mLockCount == 0) {
        // The owner is cleared while the mutex is still held. Done after the release, it could
        // wipe out the ID of the next owner.
        mOwningThread.store(pthread_t(), std::memory_order_relaxed);
        pthread_mutex_unlock(&mMutex);
    }
    return true;
}

// Holds the mutex for the life of the object. Scopes may nest on one thread, as when CountUses
// calls Reset with the lock already taken.
PThreadLocker::PThreadLocker(PMutex* mutex) : mpMutex(mutex) {
    assert(mpMutex != nullptr);
    mpMutex->Lock();
}

PThreadLocker::~PThreadLocker() {
    mpMutex->Unlock();
}

// ---------------------------------------------------------------------------
// DeviceMap

DeviceMap gDeviceMap;

DeviceMap::DeviceMap() : mMasterPort(0), mHaveMasterPort(false), mShuttingDown(false) {
    // The count is raised only after this test and lowered in the destructor, so a new map may
    // follow one that has been destroyed.
    if (gnBoardMaps != 0)
        Stop("DeviceMap: only one map may exist");
    ++gnBoardMaps;
    for (uint32_t i = 0; i < kMaxNumDevices; ++i) {
        mConnections[i] = 0;
        mUseCounts[i] = 0;
        mHeld[i] = nullptr;
    }
    kern_return_t kr = IOMasterPort(MACH_PORT_NULL, &mMasterPort);
    // Not fatal: without the port OpenConnection returns 0 at once and the map stays empty.
    if (kr != KERN_SUCCESS)
        ZKR4WriteDriverLine("ERROR", "DeviceMap", ZKR4KernResultPart(kr) + "Unable to get master port");
    else
        mHaveMasterPort = true;
}

DeviceMap::~DeviceMap() {
    // Set before the lock is taken, as an open may be running outside it. When that open returns,
    // Lookup sees the flag and closes the fresh connection.
    mShuttingDown = true;
    {
        PThreadLocker locker(&mLock);
        // With the descriptor at -1, FollowDeviceList returns early. A call already past that test
        // finds mNotifyPort null once it gets the lock.
        mNotifyDescriptor = -1;
        mListChanges = nullptr;
        if (mNotifyPort) {
            IOObjectRelease(mArrivals);
            IOObjectRelease(mDepartures);
            IONotificationPortDestroy(mNotifyPort);
            mNotifyPort = nullptr;
        }
        Reset();
        --gnBoardMaps;
        // Emptied after Reset, since Close puts the record of a closed connection on this list.
        for (Lease::Held* held : mSpareHeld)
            delete held;
        mSpareHeld.clear();
    }
}

uint64_t DeviceMap::UseCount(uint16_t index) {
    if (index >= kMaxNumDevices)
        return 0;
    PThreadLocker locker(&mLock);
    const Lease::Held* held = mHeld[index].load();
    // The total is kept in two parts: whole re-check intervals in `rechecked`, the remainder in
    // the state. With interval N, 2N + 3 uses are held as 2N and 3. Without a connection, the
    // total saved when the last one was dropped is returned.
    return held ? held->rechecked.load() + (held->state.load() >> kUsesShift) : mUseCounts[index];
}

// Call under the lock, which guards mSpareHeld. Records are reused and freed only by the map's
// destructor, so a thread with an outdated pointer still reads a live record.
DeviceMap::Lease::Held* DeviceMap::NewHeld(io_connect_t connection, uint64_t device) {
    Lease::Held* held;
    if (!mSpareHeld.empty()) {
        held = mSpareHeld.back();
        mSpareHeld.pop_back();
    } else {
        held = new Lease::Held;
    }
    held->connection.store(connection, std::memory_order_relaxed);
    held->device.store(device, std::memory_order_relaxed);
    held->rechecked.store(0, std::memory_order_relaxed);
    held->owner.store(nullptr, std::memory_order_relaxed);
    held->shared.store(false, std::memory_order_relaxed);
    // One holder, the map itself, no loan and no uses. Stored last with release order, so whoever
    // acquires this value also sees the fields above.
    held->state.store(1, std::memory_order_release);
    return held;
}

// Tells whether the calling thread may change a lent state. True means the loan is its own; false
// means another thread's loan has been taken back, and the caller must load the state again.
bool DeviceMap::MayChange(Lease::Held* held) {
    if (held->owner.load(std::memory_order_acquire) == tDeviceMapSlot && tDeviceMapSlot != nullptr)
        return true;
    TakeBack(held);
    return false;
}

// Ends another thread's loan and returns once the state is free to change; a loan of the calling
// thread is left alone. The steps are claim the owner field, fence, wait for the owner's running
// call, then clear the flag. May spin, so it must not be called while this thread's own `busy` is
// set.
void DeviceMap::TakeBack(Lease::Held* held) {
    ThreadSlot* const me = tDeviceMapSlot;
    for (;;) {
        if ((held->state.load(std::memory_order_acquire) & kLent) == 0)
            return;
        ThreadSlot* owner = held->owner.load(std::memory_order_acquire);
        if (owner == me && me != nullptr)
            return;
        if (owner == nullptr || owner == kTakingBack) {  // another thread takes it back
            sched_yield();
            continue;
        }
        // Of several threads taking the loan back, one wins this exchange; the others loop until
        // the lent flag is gone.
        if (!held->owner.compare_exchange_strong(owner, kTakingBack, std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
            continue;
        // Keeps Lend from lending this record again, which would make threads that share it fight
        // over the loan. Only NewHeld clears the mark.
        held->shared.store(true, std::memory_order_relaxed);
        // Either the owner's next call sees the claim, or its `busy` is seen here.
        FenceEveryThread();
        while (owner->busy.load(std::memory_order_acquire) == held)
            sched_yield();  // one driver call
        // Only now is it certain that the owner makes no more plain stores to the state; an
        // earlier change could be overwritten by one of them.
        held->state.fetch_and(~kLent, std::memory_order_acq_rel);
        held->owner.store(nullptr, std::memory_order_release);
        return;
    }
}

void DeviceMap::Lend(Lease::Held* held) {
    if (held->shared.load(std::memory_order_relaxed) || held->owner.load(std::memory_order_relaxed) != nullptr ||
        !CanLend())
        return;
    // Exactly two holders, the map and the caller, and no loan yet. With a third holder the caller
    // would not be alone on the record.
    uint64_t state = held->state.load(std::memory_order_relaxed);
    if ((state & (kLent | kHoldersMask)) != 2)  // the map and this thread
        return;
    ThreadSlot* me = MySlot();
    ThreadSlot* none = nullptr;
    // The owner is entered before the lent flag is set, so a thread that sees the flag can find
    // out whom to wait for.
    if (!held->owner.compare_exchange_strong(none, me, std::memory_order_acq_rel, std::memory_order_relaxed))
        return;
    // Fails if the state changed since it was read, for example by a new holder; the owner entry
    // is then withdrawn and the record stays unlent.
    if (!held->state.compare_exchange_strong(state, state | kLent, std::memory_order_acq_rel,
                                             std::memory_order_relaxed))
        held->owner.store(nullptr, std::memory_order_release);
}

// Adds one hold, by compare-exchange because the state also carries the uses and the lent flag.
void DeviceMap::AddHolder(Lease::Held* held) {
    uint64_t state = held->state.load(std::memory_order_relaxed);
    do {
        // In this loop `continue` jumps to the exchange in the condition, not to the top, so the
        // addition is tried with the state just reloaded.
        if ((state & kLent) != 0 && !MayChange(held)) {
            state = held->state.load(std::memory_order_relaxed);
            continue;
        }
    } while (!held->state.compare_exchange_weak(state, state + 1, std::memory_order_relaxed,
                                                std::memory_order_relaxed));
}

// Takes an ordinary hold and then tries to turn it into a loan; if lending is refused, the hold is
// returned all the same.
DeviceMap::Lease::Held* DeviceMap::HoldForCallShared(uint16_t index, uint32_t uses, uint64_t device) {
    Lease::Held* held = HoldFor(index, uses, device);
    if (held)
        Lend(held);
    return held;
}

// A call on the thread's own loan whose uses make a re-check, or that finds
// another device at the index; `busy` names `held`. Until `busy` is cleared
// nobody else changes `held`, so it may not wait for anyone who would (no
// TakeBack, no lock): a hold is taken with a plain fetch_add.
DeviceMap::Lease::Held* DeviceMap::HoldForCallLent(uint16_t index, uint32_t uses, uint64_t device,
                                                    Lease::Held* held) {
    ThreadSlot* const me = tDeviceMapSlot;
    // So many uses could span several intervals, more than the single subtraction below can
    // handle. `busy` is cleared first, because HoldFor may have to wait.
    if (uses >= RECHECK_INTERVAL) {
        me->busy.store(nullptr, std::memory_order_release);
        return HoldFor(index, uses, device);
    }
    uint64_t next = held->state.load(std::memory_order_relaxed) + (uint64_t(uses) << kUsesShift);
    if ((next >> kUsesShift) < RECHECK_INTERVAL) {
        // Another device holds the index: the uses count, no call.
        held->state.store(next, std::memory_order_relaxed);
        me->busy.store(nullptr, std::memory_order_release);
        return nullptr;
    }
    // Both the stored remainder and `uses` are below the interval, so the sum holds it once at
    // most. With interval N, N - 1 stored and 3 uses, 2 stay in the state and N go to `rechecked`.
    held->state.store(next - (RECHECK_INTERVAL << kUsesShift), std::memory_order_relaxed);
    held->rechecked.store(held->rechecked.load(std::memory_order_relaxed) + RECHECK_INTERVAL,
                          std::memory_order_relaxed);
    // The quick way needs an unchanged list counter and the same record at the index; then neither
    // poll nor lock is needed.
    const uint64_t* changes = mListChanges.load(std::memory_order_acquire);
    if (changes &&
        __atomic_load_n(changes, __ATOMIC_ACQUIRE) == mListChangesSeen.load(std::memory_order_relaxed) &&
        mHeld[index].load(std::memory_order_acquire) == held) {
        // The list stands: the probe needs no more than the loan.
        if (Probe(held->connection.load(std::memory_order_relaxed))) {
            // Returns with `busy` still naming the record, which protects it for the driver call
            // that follows.
            if (held->device.load(std::memory_order_relaxed) == device)
                return held;
            me->busy.store(nullptr, std::memory_order_release);
            return nullptr;
        }
        // The hold comes before `busy` is cleared. In the other order the record could be closed
        // and reused between the two steps.
        held->state.fetch_add(1, std::memory_order_relaxed);
        me->busy.store(nullptr, std::memory_order_release);
        {
            PThreadLocker locker(&mLock);
            // Another thread may have dropped the record and opened a new one meanwhile; that good
            // connection must not be reset.
            if (mHeld[index].load() == held)
                Reset();
        }
        LetGo(held);
        return nullptr;
    }
    // The lock may be needed: on as an ordinary hold.
    held->state.fetch_add(1, std::memory_order_relaxed);
    me->busy.store(nullptr, std::memory_order_release);
    // RecheckHeld and not Recheck, as the interval was already added to `rechecked` above. Release
    // passes the hold from the lease to the caller.
    return RecheckHeld(index, uses, held, &device).Release();
}

void DeviceMap::Close(Lease::Held* held) {
    // The connection is closed before the record goes on the spare list; after that, NewHeld may
    // overwrite the connection field at any time.
    IOServiceClose(held->connection.load(std::memory_order_relaxed));
    PThreadLocker locker(&mLock);
    mSpareHeld.push_back(held);
}

// Counts uses of an index's cached connection, under the lock; when the count
// reaches a multiple of the re-check interval the connection is probed, and
// a bad one closes every connection of the map (false).
bool DeviceMap::CountUses(uint16_t index, uint32_t uses, Lease::Held* held) {
    uint64_t state = held->state.load(std::memory_order_relaxed);
    uint64_t total, kept;
    for (;;) {
        if ((state & kLent) != 0 && !MayChange(held)) {
            state = held->state.load(std::memory_order_relaxed);
            continue;
        }
        // With interval N, N - 2 stored and 2N + 5 new uses, the total is 3N + 3: 3 stay in the
        // state, 3N go to `rechecked`, and one probe covers them all.
        total = (state >> kUsesShift) + uses;
        kept = total % RECHECK_INTERVAL;
        // On failure the exchange reloads `state`, and the loop works out the split again.
        if (held->state.compare_exchange_weak(state, (state & (kHoldersMask | kLent)) | (kept << kUsesShift),
                                              std::memory_order_relaxed))
            break;
    }
    held->rechecked.fetch_add(total - kept, std::memory_order_relaxed);
    if (total < RECHECK_INTERVAL || Probe(mConnections[index]))
        return true;
    Reset();
    return false;
}

// A request whose uses reached a multiple of the interval, holding the
// connection: looks at the device list and probes the connection. The probe
// needs no lock, as the hold keeps the connection open; a failed one takes
// it to close every connection of the map.
DeviceMap::Lease DeviceMap::Recheck(uint16_t index, uint32_t uses, Lease::Held* held, const uint64_t* device) {
    // UseCount adds these whole intervals to the remainder in the state.
    held->rechecked.fetch_add(RECHECK_INTERVAL, std::memory_order_relaxed);
    return RecheckHeld(index, uses, held, device);
}

DeviceMap::Lease DeviceMap::RecheckHeld(uint16_t index, uint32_t uses, Lease::Held* held, const uint64_t* device) {
    // FollowDeviceList(true) returns at once while the list's change counter
    // stands where the last look left it: that test is made here.
    const uint64_t* changes = mListChanges.load(std::memory_order_acquire);
    if (!changes ||
        __atomic_load_n(changes, __ATOMIC_ACQUIRE) != mListChangesSeen.load(std::memory_order_relaxed))
        FollowDeviceList(true);
    // The hold kept the old connection open but does not keep it current. It is given up and the
    // request starts over on whatever device the index has now.
    if (mHeld[index].load(std::memory_order_acquire) != held) {
        // The device list changed: the index may be another device now.
        LetGo(held);
        Lease lease = AcquireLocked(index, uses);
        return device ? Bound(std::move(lease), *device) : std::move(lease);
    }
    if (Probe(held->connection.load(std::memory_order_relaxed))) {
        // A null `device` means the caller accepts any device at the index; otherwise the identity
        // must match, or the lease comes back empty.
        if (device && held->device.load(std::memory_order_relaxed) != *device) {
            LetGo(held);
            return Lease();
        }
        // The caller's hold moves into the lease without being counted again.
        return Lease(this, held);
    }
    {
        PThreadLocker locker(&mLock);
        // Resets only if this record is still current, so one bad connection noticed by several
        // threads does not close its successor.
        if (mHeld[index].load() == held)
            Reset();
    }
    LetGo(held);
    return Lease();
}

// Emptying the iterator arms the notification again, and each object taken from it must be
// released. The reaction to the change is made in FollowDeviceList, not here.
void DeviceMap::DeviceListChanged(void*, io_iterator_t iterator) {
    while (io_object_t service = IOIteratorNext(iterator))
        IOObjectRelease(service);
}

// Called under the lock by the first look-up that opens a connection.
void DeviceMap::WatchDeviceList() {
    // A port already in place means the watch runs. A failed set-up leaves mNotifyPort null, so
    // the next open tries again.
    if (mNotifyPort || !mHaveMasterPort || mShuttingDown)
        return;
    mNotifyPort = IONotificationPortCreate(mMasterPort);
    if (!mNotifyPort)
        return;
    // Read before arming: a change after this is seen by the next look.
    const uint64_t* changes = VyxIONotificationPortChangeCounter(mNotifyPort);
    if (changes)
        mListChangesSeen.store(__atomic_load_n(changes, __ATOMIC_ACQUIRE));
    const char* className = CZKR4MacDriverInterface::GetIOServiceName();
    kern_return_t arrivals = IOServiceAddMatchingNotification(mNotifyPort, kIOFirstMatchNotification,
                                                              IOServiceMatching(className), &DeviceListChanged,
                                                              this, &mArrivals);
    kern_return_t departures = IOServiceAddMatchingNotification(mNotifyPort, kIOTerminatedNotification,
                                                                IOServiceMatching(className), &DeviceListChanged,
                                                                this, &mDepartures);
    if (arrivals != KERN_SUCCESS || departures != KERN_SUCCESS) {
        ZKR4WriteDriverLine("WARNING", "GetConnection",
                            ZKR4KernResultPart(arrivals != KERN_SUCCESS ? arrivals : departures) +
                                " -- IOServiceAddMatchingNotification failed, devices that come and go are not followed");
        IOObjectRelease(mArrivals);
        IOObjectRelease(mDepartures);
        mArrivals = mDepartures = 0;
        IONotificationPortDestroy(mNotifyPort);
        mNotifyPort = nullptr;
        return;
    }
    // Arms them: the services present now are no change.
    DeviceListChanged(this, mArrivals);
    DeviceListChanged(this, mDepartures);
    mListChanges.store(changes, std::memory_order_release);
    // Published last: FollowDeviceList does nothing while the descriptor is negative, so it never
    // meets a half-built watch.
    mNotifyDescriptor = IONotificationPortGetFileDescriptor(mNotifyPort);
}

// Looks for arrivals and departures without blocking and drops every connection if there were
// some. With `recheck` set, an unchanged counter ends the look before the poll; otherwise, or
// without a counter, the descriptor is polled.
void DeviceMap::FollowDeviceList(bool recheck) {
    const int fd = mNotifyDescriptor.load(std::memory_order_acquire);
    if (fd < 0)
        return;
    const uint64_t* changes = mListChanges.load(std::memory_order_acquire);
    const uint64_t count = changes ? __atomic_load_n(changes, __ATOMIC_ACQUIRE) : 0;
    if (recheck && changes && count == mListChangesSeen.load(std::memory_order_relaxed))
        return;
    pollfd ready = {fd, POLLIN, 0};
    const int polled = poll(&ready, 1, 0);
    // Every change counted so far was on the descriptor before this look.
    if (changes)
        mListChangesSeen.store(count, std::memory_order_relaxed);
    if (polled <= 0)
        return;
    PThreadLocker locker(&mLock);
    // The port may have been destroyed between the poll and taking the lock.
    if (!mNotifyPort)
        return;
    bool changed = IONotificationPortDispatch(mNotifyPort) > 0;
    // A device removed and installed again between two looks no longer
    // answers on its old connection.
    for (uint16_t i = 0; !changed && i < kMaxNumDevices; ++i)
        changed = mConnections[i] != 0 && !ConnectionIsStillOkay(i);
    // An index is a position in the service list, so one arrival or departure can shift the
    // others; that is why the whole map is dropped.
    if (changed) {
        // Tells a Lookup whose open is running outside the lock that its index may have moved.
        ++mListDrops;
        Reset();
    }
}

// Returns the bare connection without a hold, so a later Reset can close it while the caller still
// has the number. Look returns a lease that prevents this.
io_connect_t DeviceMap::GetConnection(uint16_t index) {
    FollowDeviceList();
    return Lookup(index, 1, nullptr);
}

DeviceMap::Lease DeviceMap::Look(uint16_t index) {
    FollowDeviceList();
    Lease::Held* held = nullptr;
    // The return value is not needed: `held` stays null when the look-up fails.
    Lookup(index, 1, &held);
    return held ? Lease(this, held) : Lease();
}

// A request that opens its connection, or met a reset.
DeviceMap::Lease DeviceMap::AcquireLocked(uint16_t index, uint32_t uses) {
    if (index >= kMaxNumDevices)
        Stop("DeviceMap::GetConnection: device index out of range");
    // Requests look at the device list where they re-check the connection,
    // and before opening one; opens and scans look every time.
    FollowDeviceList(mHeld[index].load(std::memory_order_relaxed) != nullptr);
    Lease::Held* held = nullptr;
    Lookup(index, uses, &held);
    return held ? Lease(this, held) : Lease();
}

// Returns the connection of an index, opening it if necessary, or 0 on failure; a non-null `held`
// also receives a hold. It takes the lock itself. Do not call it with the lock held: the lock is
// recursive and would stay taken through the slow open.
io_connect_t DeviceMap::Lookup(uint16_t index, uint32_t uses, Lease::Held** held) {
    if (index >= kMaxNumDevices)
        Stop("DeviceMap::GetConnection: device index out of range");
    auto handOut = [&]() {
        if (held) {
            Lease::Held* h = mHeld[index].load();
            AddHolder(h);
            *held = h;
        }
        return mConnections[index];
    };
    // A device that came or went while the index was opening may have moved
    // it, and the drop that followed the change found nothing to drop: that
    // open is made again.
    for (int attempt = 0;; ++attempt) {
        // A snapshot of mListDrops, compared after the open to learn whether the map was dropped
        // meanwhile.
        uint64_t listDrops;
        {
            PThreadLocker locker(&mLock);
            if (mConnections[index] != 0)
                return CountUses(index, uses, mHeld[index].load()) ? handOut() : 0;
            if (mShuttingDown) {
                char body[80];
                std::snprintf(body, sizeof body, "Device %u Open denied because DeviceMap being destroyed", index);
                ZKR4WriteDriverDebugLine("GetConnection", body);
                return 0;
            }
            WatchDeviceList();
            listDrops = mListDrops;
        }

        // Opening runs without the lock: the bus-quiet wait can take seconds and
        // must not hold up requests on devices that are already connected.
        uint64_t device = 0;
        io_connect_t fresh = OpenConnection(index, &device);
        if (fresh == 0)
            return 0;

        PThreadLocker locker(&mLock);
        // Tested again, because destruction may have begun while the open ran without the lock.
        if (mShuttingDown) {
            IOServiceClose(fresh);
            return 0;
        }
        // If another thread has connected the index in the meantime, its connection is used below
        // and no retry is needed. Otherwise the open is repeated, nine times at most, with
        // attempts numbered 0 to 8.
        if (mListDrops != listDrops && mConnections[index] == 0) {
            IOServiceClose(fresh);
            if (attempt == 8)
                return 0;
            continue;
        }
        uint32_t counted = uses;
        if (mConnections[index] != 0) {
            // Another thread connected the index meanwhile; use its connection.
            IOServiceClose(fresh);
        } else {
            // Three uses count as two after an open; the test keeps zero uses from wrapping
            // around.
            counted -= counted != 0;  // opening was the first use
            mConnections[index] = fresh;
            mHeld[index].store(NewHeld(fresh, device), std::memory_order_release);
            char body[80];
            std::snprintf(body, sizeof body, "Device %u opened, con=0x%08" PRIx32, index, fresh);
            ZKR4WriteDriverDebugLine("GetConnection", body);
        }
        // Counting can reach the re-check interval and find the connection bad. The map has then
        // been reset and there is nothing to hand out.
        if (counted != 0 && !CountUses(index, counted, mHeld[index].load()))
            return 0;
        return handOut();
    }
}

// Finds the service at position `index`, records its identity, opens it and checks the driver's
// interface version. Returns 0 on any failure with nothing left open. An index past the end of the
// list is not logged, since callers find the last device by trying.
io_connect_t DeviceMap::OpenConnection(uint16_t index, uint64_t* device) {
    if (!mHaveMasterPort)
        return 0;
    if (!WaitForBusToSettle()) {
        ZKR4WriteDriverLine("WARNING", "GetConnection", "Bus not settled -- will Reset");
        // Connections made before the bus became unsettled are dropped too, so the next request on
        // any index opens afresh.
        Reset();
        return 0;
    }
    const char* className = CZKR4MacDriverInterface::GetIOServiceName();
    io_iterator_t iterator = 0;
    kern_return_t kr = IOServiceGetMatchingServices(mMasterPort, IOServiceMatching(className), &iterator);
    if (kr != KERN_SUCCESS) {
        char tail[64];
        std::snprintf(tail, sizeof tail, "', device %u requested", index);
        ZKR4WriteDriverLine("WARNING", "GetConnection",
                            ZKR4KernResultPart(kr) +
                                " -- IOServiceGetMatchingServices failed, no match for '" + className + tail);
        return 0;
    }
    io_service_t service = 0;
    // Services before the wanted one are released on the way. For index 2 the first two are
    // released and the third leaves the loop still owned; a null service means the list was
    // shorter.
    for (uint32_t i = 0;; ++i) {
        service = IOIteratorNext(iterator);
        if (service == 0 || i == index)
            break;
        IOObjectRelease(service);
    }
    IOObjectRelease(iterator);
    if (service == 0)
        return 0;

    *device = DeviceIdentity(service);
    io_connect_t connection = 0;
    kr = IOServiceOpen(service, mach_task_self(), 0, &connection);
    IOObjectRelease(service);
    if (kr != KERN_SUCCESS) {
        char tail[64];
        std::snprintf(tail, sizeof tail, "IOServiceOpen failed on device %u", index);
        ZKR4WriteDriverLine("ERROR", "GetConnection", ZKR4KernResultPart(kr) + tail);
        return 0;
    }
    if (!CheckDriverVersion(connection)) {
        IOServiceClose(connection);
        return 0;
    }
    return connection;
}

// Derives a number that stays with a device when its index changes, so a request can tell whether
// it still has the same one. Returns 0 if the serial is missing, not a string, empty or too long
// for the buffer.
uint64_t DeviceMap::DeviceIdentity(io_service_t service) {
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kZKR4DriverSerialNumberKey,
                                                kCFStringEncodingASCII);
    CFTypeRef value = IORegistryEntryCreateCFProperty(service, key, kCFAllocatorDefault, 0);
    CFRelease(key);
    if (!value)
        return 0;
    char serial[256] = "";
    const bool named = CFGetTypeID(value) == CFStringGetTypeID() &&
                       CFStringGetCString(static_cast<CFStringRef>(value), serial, sizeof serial,
                                          kCFStringEncodingUTF8);
    CFRelease(value);
    if (!named || serial[0] == 0)
        return 0;
    // Another model under the same serial is another device.
    io_name_t model = "";
    IORegistryEntryGetName(service, model);
    // FNV-1a of the serial and the model; never 0, which means "unknown".
    uint64_t hash = 0xcbf29ce484222325ull;
    // The slash keeps the parts apart: serial "AB" with model "C" hashes other text than "A" with
    // "BC".
    for (const char* text : {static_cast<const char*>(serial), "/", static_cast<const char*>(model)})
        for (const char* c = text; *c; ++c)
            hash = (hash ^ uint8_t(*c)) * 0x100000001b3ull;
    return hash ? hash : 1;
}

// Makes the driver call under the lock, so the connection cannot be dropped during the probe.
bool DeviceMap::ConnectionIsStillOkay(uint16_t index) {
    if (index >= kMaxNumDevices)
        Stop("DeviceMap::ConnectionIsStillOkay: device index out of range");
    PThreadLocker locker(&mLock);
    return mConnections[index] != 0 && Probe(mConnections[index]);
}

// The streaming-application query: answered by a connection that works.
bool DeviceMap::Probe(io_connect_t connection) {
    uint64_t out[2] = {0, 0};
    uint32_t outCount = 2;
    // Only the status of the call counts; the two returned values are ignored.
    return IOConnectCallScalarMethod(connection, 7, nullptr, 0, out, &outCount) == KERN_SUCCESS;
}

// The caller must hold the lock. Takes the record out of the map first, so new requests no longer
// find it, then settles its count and gives up the map's hold.
void DeviceMap::DropLocked(uint32_t index) {
    io_connect_t con = mConnections[index];
    if (con == 0)
        return;
    mConnections[index] = 0;
    char body[80];
    std::snprintf(body, sizeof body, "Device %u closed, con=0x%08" PRIx32, index, con);
    ZKR4WriteDriverDebugLine("Reset", body);
    // Requests still running on it keep it open until the last one ends.
    Lease::Held* held = mHeld[index].exchange(nullptr);
    // Another thread's loan has to end before the count is read, as that thread changes it with
    // plain stores. The calling thread's own loan cannot change meanwhile.
    if ((held->state.load(std::memory_order_acquire) & kLent) != 0 &&
        held->owner.load(std::memory_order_acquire) != tDeviceMapSlot)
        TakeBack(held);  // its count stands still from here
    // Saved so that UseCount can still answer while the index is closed; a new connection counts
    // from zero again.
    mUseCounts[index] = held->rechecked.load() + (held->state.load() >> kUsesShift);
    LetGo(held);
}

// Safe to call with the lock already held, as CountUses does. Nothing is reopened here; the next
// look-up does that for its index.
void DeviceMap::Reset() {
    PThreadLocker locker(&mLock);
    for (uint32_t i = 0; i < kMaxNumDevices; ++i)
        DropLocked(i);
}

bool DeviceMap::WaitForBusToSettle() {
    uint32_t busy = 0;
    kern_return_t kr = IOKitGetBusyState(mMasterPort, &busy);
    if (kr != KERN_SUCCESS) {
        ZKR4WriteDriverLine("ERROR", "WaitForBusToSettle", "IOKitGetBusyState failed -- " + ZKR4KernResultPart(kr));
        return false;
    }
    if (busy == 0)
        return true;
    ZKR4WriteDriverDebugLine("WaitForBusToSettle", "BUSY -- Waiting for bus to settle down...");
    mach_timespec_t wait = TWO_SECONDS;
    // Passes a copy of the constant, as the call takes a pointer it may write through. A bus still
    // busy after two seconds fails here, and OpenConnection then resets the map.
    kr = IOKitWaitQuiet(mMasterPort, &wait);
    if (kr != KERN_SUCCESS) {
        ZKR4WriteDriverLine("ERROR", "WaitForBusToSettle", "IOKitWaitQuiet failed -- " + ZKR4KernResultPart(kr));
        return false;
    }
    return true;
}

bool DeviceMap::CheckDriverVersion(io_connect_t connection) {
    if (connection == 0)
        Stop("DeviceMap::CheckDriverVersion: no connection");
    uint64_t out[2] = {0, 0};
    uint32_t outCount = 2;
    kern_return_t kr = IOConnectCallScalarMethod(connection, 2, nullptr, 0, out, &outCount);
    if (kr != KERN_SUCCESS) {
        ZKR4WriteDriverLine("ERROR", "CheckDriverVersion",
                            "IOConnectCallScalerMethod failed for 'kDriverGetDrvrVersion' -- " +
                                ZKR4KernResultPart(kr) + ZKR4InstancePart(this) + ZKR4ConnectionPart(connection));
        return false;
    }
    // The interface version must match exactly, newer ones included. out[1] is only used for the
    // log line.
    if (out[0] != kZKR4DriverInterfaceVersion) {
        char tail[160];
        std::snprintf(tail, sizeof tail,
                      ", con=%" PRIu32 " -- Incompatible driver interface %" PRIu64 ", expected %" PRIu32
                      ", version 0x%08" PRIx32,
                      connection, out[0], kZKR4DriverInterfaceVersion, static_cast<uint32_t>(out[1]));
        ZKR4WriteDriverLine("ERROR", "CheckDriverVersion", ZKR4InstancePart(this) + tail);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lease

DeviceMap::Lease::Held* DeviceMap::HoldOther(uint16_t index, uint32_t uses, uint64_t device, Lease::Held* held,
                                              bool recheck) {
    // Without a re-check, a matching identity is enough and the hold passes to the caller. A hold
    // that is not returned must be let go here, or the connection would never close.
    if (held) {
        if (recheck)
            return Recheck(index, uses, held, &device).Release();
        if (held->device.load(std::memory_order_relaxed) == device)
            return held;
        LetGo(held);  // another device holds the index now
        return nullptr;
    }
    // No record to start from: look up or open the index, then keep the result only if it is the
    // wanted device.
    return Bound(AcquireLocked(index, uses), device).Release();
}

// A lease on another device is not returned; its hold ends when the parameter is destroyed.
DeviceMap::Lease DeviceMap::Bound(Lease lease, uint64_t device) {
    if (lease.Device() == device)
        return lease;
    return Lease();
}
