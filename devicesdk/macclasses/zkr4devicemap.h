// The process-wide map of kernel-driver user-client connections, one per
// device index, and the error line every failed driver request writes.
#ifndef ZKR4DEVICEMAP_H
#define ZKR4DEVICEMAP_H

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>
#include <vector>

#include "vyxiokit.h"

// Recursive mutex that knows its owner; misuse stops the program.
class PMutex {
public:
    PMutex();
    virtual ~PMutex();
    PMutex(const PMutex&) = delete;
    PMutex& operator=(const PMutex&) = delete;

    bool Lock();
    bool Unlock();

private:
    std::atomic<pthread_t> mOwningThread;  // 0 when unowned
    uint32_t mLockCount;
    pthread_mutex_t mMutex;
};

// Locks for the life of the scope.
class PThreadLocker {
public:
    explicit PThreadLocker(PMutex* mutex);
    ~PThreadLocker();
    PThreadLocker(const PThreadLocker&) = delete;
    PThreadLocker& operator=(const PThreadLocker&) = delete;

private:
    PMutex* mpMutex;
};

class DeviceMap {
public:
    static const uint32_t kMaxNumDevices = 32;
    static const uint64_t RECHECK_INTERVAL = 10;

    DeviceMap();
    ~DeviceMap();
    DeviceMap(const DeviceMap&) = delete;
    DeviceMap& operator=(const DeviceMap&) = delete;

    // The cached connection of a device index, opened on first use; 0 when
    // none can be had. Every tenth use re-checks the cached connection.
    io_connect_t GetConnection(uint16_t index);
    bool ConnectionIsStillOkay(uint16_t index);
    // Drops every cached connection. A connection that a request is using is
    // closed when that request ends, never underneath it.
    void Reset();
    bool WaitForBusToSettle();
    bool CheckDriverVersion(io_connect_t connection);

    // A thread's record for holds without a read-modify-write (HoldForCall).
    struct ThreadSlot;

    // A connection held for the length of one request.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept : mMap(other.mMap), mHeld(other.mHeld), mConnection(other.mConnection) {
            other.mHeld = nullptr;
            other.mConnection = 0;
        }
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                if (mHeld)
                    mMap->LetGo(mHeld);
                mMap = other.mMap;
                mHeld = other.mHeld;
                mConnection = other.mConnection;
                other.mHeld = nullptr;
                other.mConnection = 0;
            }
            return *this;
        }
        ~Lease() {
            if (mHeld)
                mMap->LetGo(mHeld);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        io_connect_t Connection() const { return mConnection; }
        // Which device the connection reaches (0 when the driver names none).
        uint64_t Device() const { return mHeld ? mHeld->device.load(std::memory_order_relaxed) : 0; }
        explicit operator bool() const { return mConnection != 0; }

        // A cached connection. One word holds its holders (the map while it
        // is cached, and each lease on it) in the low half and its uses since
        // the last re-check (fewer than RECHECK_INTERVAL) in the high half;
        // the uses up to that re-check are in `rechecked`. The last holder to
        // let go closes the connection.
        //
        // A connection that one thread alone uses is lent to that thread
        // (kLent in `state`, the thread's slot in `owner`): its calls count
        // their uses with plain stores and hold it by naming it in the slot
        // (HoldForCall). Every other change of `state` or `rechecked` takes
        // the loan back first (TakeBack), which waits out the owner's call.
        struct Held {
            std::atomic<uint64_t> state;
            std::atomic<uint64_t> rechecked;
            std::atomic<io_connect_t> connection;
            std::atomic<uint64_t> device;  // the identity of the device it reaches
            std::atomic<ThreadSlot*> owner{nullptr};
            std::atomic<bool> shared{false};  // lent once and taken back: not lent again
        };

    private:
        friend class DeviceMap;
        // Hands the hold over to the caller.
        Held* Release() {
            Held* held = mHeld;
            mHeld = nullptr;
            mConnection = 0;
            return held;
        }
        Lease(DeviceMap* map, Held* held)
            : mMap(map), mHeld(held), mConnection(held->connection.load(std::memory_order_relaxed)) {}
        DeviceMap* mMap = nullptr;
        Held* mHeld = nullptr;
        io_connect_t mConnection = 0;
    };

    // Like `uses` calls of GetConnection in one look-up, and keeps the
    // connection open until the lease ends. On a cached connection the hold
    // and the uses are one atomic step, without the lock.
    Lease Acquire(uint16_t index, uint32_t uses = 1) {
        bool recheck = false;
        if (Lease::Held* held = Hold(index, uses, &recheck))
            return recheck ? Recheck(index, uses, held, nullptr) : Lease(this, held);
        return AcquireLocked(index, uses);
    }

    // Acquire for a device object bound to `device`: while another device
    // holds the index it gets no lease (its uses still count). HoldFor's
    // hold, made a lease in place.
    Lease Acquire(uint16_t index, uint32_t uses, uint64_t device) {
        Lease::Held* held = HoldFor(index, uses, device);
        return held ? Lease(this, held) : Lease();
    }

    // Acquire for a device object's request that holds the connection
    // itself, without a lease object: the held record (null for none), whose
    // `connection` the request uses and which it gives back with LetGo.
    Lease::Held* HoldFor(uint16_t index, uint32_t uses, uint64_t device) {
        bool recheck = false;
        Lease::Held* held = Hold(index, uses, &recheck);
        if (__builtin_expect(held && !recheck && held->device.load(std::memory_order_relaxed) == device, 1))
            return held;
        return HoldOther(index, uses, device, held, recheck);
    }
    // Ends a hold (HoldFor's, or a lease's); the last holder closes the connection.
    void LetGo(Lease::Held* held) {
        uint64_t state = held->state.load(std::memory_order_relaxed);
        do {
            if (__builtin_expect((state & kLent) != 0, 0) && !MayChange(held)) {
                state = held->state.load(std::memory_order_relaxed);
                continue;
            }
        } while (!held->state.compare_exchange_weak(state, state - 1, std::memory_order_acq_rel,
                                                    std::memory_order_relaxed));
        if ((state & kHoldersMask) == 1)
            Close(held);
    }

    // HoldFor for one driver call on the held connection and nothing else
    // until EndCall: the connection's calls on a thread that alone uses it
    // make no read-modify-write (see Held).
    inline Lease::Held* HoldForCall(uint16_t index, uint32_t uses, uint64_t device);
    inline void EndCall(Lease::Held* held);

    struct ThreadSlot {
        std::atomic<Lease::Held*> busy{nullptr};  // the lent connection of the call it runs
        ThreadSlot* next = nullptr;               // in the list of spare slots
    };

    // A look-up as GetConnection makes it (one use, after a look at the
    // device list), held as a lease: it tells which device the index is now.
    Lease Look(uint16_t index);

    // The identity of a device's service (its serial and model): the same
    // for the same device at any index and after it was unplugged and
    // plugged again, another for any other device; 0 when the driver gives
    // none.
    static uint64_t DeviceIdentity(io_service_t service);

    // Uses counted for an index (tests and diagnostics).
    uint64_t UseCount(uint16_t index);

private:
    static const uint64_t kHoldersMask = 0x7FFFFFFFu;
    static const uint64_t kLent = 0x80000000u;
    static const unsigned kUsesShift = 32;

    // Whether this thread may change a lent `held`'s state now (it is the
    // owner); else takes the loan back and returns false (read it again).
    bool MayChange(Lease::Held* held);
    // Takes a loan back: waits out the owner's call.
    void TakeBack(Lease::Held* held);
    // Lends a connection that this thread holds, when nobody else holds it
    // but the map.
    void Lend(Lease::Held* held);
    // HoldForCall's other cases.
    Lease::Held* HoldForCallShared(uint16_t index, uint32_t uses, uint64_t device);
    Lease::Held* HoldForCallLent(uint16_t index, uint32_t uses, uint64_t device, Lease::Held* held);
    // A holder more, under any state (owner or not).
    void AddHolder(Lease::Held* held);
    // Recheck's part after the count.
    Lease RecheckHeld(uint16_t index, uint32_t uses, Lease::Held* held, const uint64_t* device);

    // The hold and the uses on an index's cached connection in one atomic
    // step; null when the lock is needed (no cached connection, one being
    // closed or dropped meanwhile). `recheck`: these uses reached a multiple
    // of the re-check interval.
    Lease::Held* Hold(uint16_t index, uint32_t uses, bool* recheck) {
        if (index >= kMaxNumDevices || uses >= RECHECK_INTERVAL)
            return nullptr;
        Lease::Held* held = mHeld[index].load(std::memory_order_acquire);
        if (!held)
            return nullptr;
        uint64_t state = held->state.load(std::memory_order_relaxed);
        while ((state & kHoldersMask) != 0) {  // else closing
            if (__builtin_expect((state & kLent) != 0, 0) && !MayChange(held)) {
                state = held->state.load(std::memory_order_relaxed);
                continue;
            }
            uint64_t next = state + 1 + (uint64_t(uses) << kUsesShift);
            const bool due = (next >> kUsesShift) >= RECHECK_INTERVAL;
            if (due)
                next -= RECHECK_INTERVAL << kUsesShift;
            if (held->state.compare_exchange_weak(state, next, std::memory_order_acquire,
                                                  std::memory_order_relaxed)) {
                // Still the index's connection: not dropped (and perhaps
                // reused elsewhere) since it was read.
                if (mHeld[index].load(std::memory_order_acquire) != held) {
                    LetGo(held);
                    return nullptr;
                }
                *recheck = due;
                return held;
            }
        }
        return nullptr;
    }
    Lease AcquireLocked(uint16_t index, uint32_t uses);
    // HoldFor's other cases; `held` (when not null) is held, with the uses counted.
    Lease::Held* HoldOther(uint16_t index, uint32_t uses, uint64_t device, Lease::Held* held, bool recheck);
    // The lease when it reaches `device`, else none.
    static Lease Bound(Lease lease, uint64_t device);
    // `device`, when given: the lease only when the connection reaches it.
    Lease Recheck(uint16_t index, uint32_t uses, Lease::Held* held, const uint64_t* device);
    io_connect_t Lookup(uint16_t index, uint32_t uses, Lease::Held** held);
    bool CountUses(uint16_t index, uint32_t uses, Lease::Held* held);
    static bool Probe(io_connect_t connection);
    io_connect_t OpenConnection(uint16_t index, uint64_t* device);
    // Indexes follow the order of the driver's services: when a device
    // comes or goes, every cached connection is dropped so that each index
    // reopens on the device that is now there. Every look-up through
    // GetConnection (opens, scans) sees a change at once; requests on an open
    // device see it by their next re-check.
    void WatchDeviceList();
    // A re-check looks only when the list's change counter moved since the
    // last look; opens and scans look every time.
    void FollowDeviceList(bool recheck = false);
    static void DeviceListChanged(void* refCon, io_iterator_t iterator);
    void DropLocked(uint32_t index);
    Lease::Held* NewHeld(io_connect_t connection, uint64_t device);
    void Close(Lease::Held* held);

    io_connect_t mConnections[kMaxNumDevices];
    // Uses of each index when its connection was dropped; a cached
    // connection counts its own. Changed under the lock.
    uint64_t mUseCounts[kMaxNumDevices];
    // Each cached connection with its holders and recent uses. A lease on a
    // cached connection is taken without the lock; holder records are kept
    // for reuse, never freed while the map lives.
    std::atomic<Lease::Held*> mHeld[kMaxNumDevices];
    std::vector<Lease::Held*> mSpareHeld;
    uint64_t mListDrops = 0;  // drops for a change of the device list, under the lock
    PMutex mLock;
    mach_port_t mMasterPort;
    bool mHaveMasterPort;
    IONotificationPortRef mNotifyPort = nullptr;
    io_iterator_t mArrivals = 0;
    io_iterator_t mDepartures = 0;
    std::atomic<int> mNotifyDescriptor{-1};  // readable when the list may have changed
    std::atomic<const uint64_t*> mListChanges{nullptr};  // the list's change counter, when there is one
    std::atomic<uint64_t> mListChangesSeen{0};           // its value before the last look
    std::atomic<bool> mShuttingDown;
};

// This thread's slot, once it took a loan (plain thread-local storage: no
// initialisation check on the way to it).
extern __thread DeviceMap::ThreadSlot* tDeviceMapSlot __attribute__((tls_model("initial-exec")));

DeviceMap::Lease::Held* DeviceMap::HoldForCall(uint16_t index, uint32_t uses, uint64_t device) {
    ThreadSlot* const me = tDeviceMapSlot;
    if (__builtin_expect(me != nullptr && index < kMaxNumDevices, 1)) {
        Lease::Held* held = mHeld[index].load(std::memory_order_acquire);
        if (held && held->owner.load(std::memory_order_relaxed) == me) {
            me->busy.store(held, std::memory_order_relaxed);
            // Whoever takes the loan back fences every thread of the process
            // (membarrier) between its claim and its look at `busy`: the
            // compiler's fence is all this side needs.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            // Still lent to this thread, and still the index's connection.
            if (__builtin_expect(held->owner.load(std::memory_order_relaxed) == me &&
                                     mHeld[index].load(std::memory_order_relaxed) == held,
                                 1)) {
                const uint64_t state = held->state.load(std::memory_order_relaxed);
                const uint64_t next = state + (uint64_t(uses) << kUsesShift);
                if (__builtin_expect((next >> kUsesShift) < RECHECK_INTERVAL &&
                                         held->device.load(std::memory_order_relaxed) == device,
                                     1)) {
                    held->state.store(next, std::memory_order_relaxed);
                    return held;
                }
                return HoldForCallLent(index, uses, device, held);
            }
            me->busy.store(nullptr, std::memory_order_release);
        }
    }
    return HoldForCallShared(index, uses, device);
}

void DeviceMap::EndCall(Lease::Held* held) {
    ThreadSlot* const me = tDeviceMapSlot;
    if (me && me->busy.load(std::memory_order_relaxed) == held) {
        me->busy.store(nullptr, std::memory_order_release);
        return;
    }
    LetGo(held);
}

extern DeviceMap gDeviceMap;

// Bit N enables the error line of user-client selector N; bit 34 that of a
// refused frame-ring command.
extern std::atomic<uint64_t> gErrorLogging;

// Where driver log lines go. The default writes to the system log at error
// priority (Lumaro's copy) or to standard error (Dialvo's copy).
typedef void (*ZKR4DriverLogSink)(const char* line);
// Installs a sink and returns the previous one; null restores the default.
ZKR4DriverLogSink ZKR4SetDriverLogSink(ZKR4DriverLogSink sink);

// Text of an IOKit return code; empty for 0 and for codes it does not know.
const char* GetKernErrStr(int32_t kernResult);

// Pieces of the log line.
std::string ZKR4KernResultPart(int32_t kernResult);
std::string ZKR4InstancePart(const void* instance);
std::string ZKR4ConnectionPart(uint32_t connection);
// Writes "## <severity>:  0x<thread>:  <operation>:  <body>".
void ZKR4WriteDriverLine(const char* severity, const char* operation, const std::string& body);
// Dialvo's copy alone writes DEBUG lines; Lumaro's drops them.
void ZKR4WriteDriverDebugLine(const char* operation, const std::string& body);

#endif  // ZKR4DEVICEMAP_H
