// Threads, priorities, locks and atomics.
#include "qbos.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

// Threads this layer started and has not yet joined or detached. Asking a
// thread id that was already joined is undefined, so every query goes
// through this table.
struct ThreadState {
    // Set by FinishMark when the entry function has returned, and read under gThreadsMutex. It is
    // atomic because the finishing thread sets it without taking that lock.
    std::atomic<bool> finished{false};
};
std::mutex gThreadsMutex;
std::map<pthread_t, std::shared_ptr<ThreadState>>& Threads() {
    // The map is allocated once and not destroyed at exit, so threads still running then can use
    // it. Access needs gThreadsMutex.
    static auto* threads = new std::map<pthread_t, std::shared_ptr<ThreadState>>;
    return *threads;
}

// Carries the start arguments to the new thread. Trampoline owns it once pthread_create succeeds;
// until then qbOSCreateThread must delete it.
struct StartInfo {
    QBTHREAD_START entry;
    void* arg;
    std::shared_ptr<ThreadState> state;
};

// Holds its own reference to the state, so the flag can still be set after the table entry has
// been erased by a close or a wait.
struct FinishMark {
    std::shared_ptr<ThreadState> state;
    ~FinishMark() { state->finished = true; }
};

void* Trampoline(void* p) {
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(p));
    FinishMark mark{info->state};
    return info->entry(info->arg);
}

int ProcessPolicy() {
    static const int policy = [] {
        // The policy is read on the first call and kept, so a later change of policy is not seen.
        // A failed query counts as SCHED_OTHER.
        const int p = sched_getscheduler(0);
        return p < 0 ? SCHED_OTHER : p;
    }();
    return policy;
}

// The caller must hold gThreadsMutex. Null means the id was not started here, or was already
// joined or detached.
std::shared_ptr<ThreadState> Find(QBTHREAD h) {
    auto it = Threads().find(pthread_t(h));
    return it == Threads().end() ? nullptr : it->second;
}

}  // namespace

QBTHREAD qbOSCreateThread(void*, size_t stackSize, QBTHREAD_START entry, void* arg, uint32_t, uint32_t*,
                          const char*) {
    if (!entry) return QB_INVALID_THREAD;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A size of 0 keeps the system's default stack. Smaller requests are raised to
    // PTHREAD_STACK_MIN, since pthread_attr_setstacksize rejects anything below it.
    if (stackSize) pthread_attr_setstacksize(&attr, stackSize < size_t(PTHREAD_STACK_MIN) ? size_t(PTHREAD_STACK_MIN) : stackSize);
    auto state = std::make_shared<ThreadState>();
    auto* info = new StartInfo{entry, arg, state};
    pthread_t tid;
    // The lock spans both creation and the table insert. A new thread that calls qbOSExitThread at
    // once waits here until its entry exists, and so can erase it instead of leaving a stale one
    // behind.
    std::lock_guard<std::mutex> lock(gThreadsMutex);
    const int rc = pthread_create(&tid, &attr, Trampoline, info);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete info;
        return QB_INVALID_THREAD;
    }
    Threads()[tid] = state;
    return QBTHREAD(tid);
}

int qbOSCloseThread(QBTHREAD h, const char*) {
    std::lock_guard<std::mutex> lock(gThreadsMutex);
    if (!Find(h)) return 0;
    // Once detached, the thread releases its own resources when it ends, and the handle can no
    // longer be waited for.
    Threads().erase(pthread_t(h));
    return pthread_detach(pthread_t(h)) == 0 ? 1 : 0;
}

// Reports 1 while the thread runs and 0 once it has finished or is unknown; the value returned by
// the entry function is not passed on. Seeing a finished thread also joins it, so a later
// qbOSWaitForThread on that handle returns 0.
int qbOSGetExitCodeThread(QBTHREAD h, uint32_t* code) {
    uint32_t result = 0;
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        if (auto state = Find(h)) {
            if (state->finished) {
                Threads().erase(pthread_t(h));
                pthread_join(pthread_t(h), nullptr);
            } else {
                result = 1;
            }
        }
    }
    if (code) *code = result;
    return 1;
}

int qbOSGetExitCodeThread(QBTHREAD h, uint32_t* code, const char*) { return qbOSGetExitCodeThread(h, code); }

int qbOSWaitForThread(QBTHREAD h, const char*) {
    std::shared_ptr<ThreadState> state;
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        state = Find(h);
        if (!state) return 0;
        // Erasing the entry before the join makes this caller the one that joins: a second waiter
        // finds nothing and returns 0. The join itself runs without the lock, so a long wait does
        // not block other thread calls.
        Threads().erase(pthread_t(h));
    }
    return pthread_join(pthread_t(h), nullptr) == 0 ? 1 : 0;
}

int qbOSTerminateThread(QBTHREAD, uint32_t, const char*) { return 0; }

void qbOSExitThread(uint32_t code) {
    const pthread_t self = pthread_self();
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        // With the entry gone, later queries treat this thread as unknown, and detaching lets its
        // resources go without a join.
        Threads().erase(self);
    }
    pthread_detach(self);
    pthread_exit(reinterpret_cast<void*>(uintptr_t(code)));
}

QBTHREAD qbOSGetCurrentThread() { return QBTHREAD(pthread_self()); }
int qbOSGetCurrentProcess() { return int(getpid()); }

int qbOSSetThreadPriority(QBTHREAD h, int priority) {
    if (priority < -15) priority = -15;
    if (priority > 15) priority = 15;
    const int policy = ProcessPolicy();
    const int lo = sched_get_priority_min(policy), hi = sched_get_priority_max(policy);
    // Real-time time-constraint scheduling for priorities of 5 and above has
    // no counterpart here; the POSIX priority is still set.
    sched_param param {};
    // Maps -15..15 linearly onto the policy's range. With a range of 1..99, priority 0 gives 1 +
    // 98 * 15 / 30 = 50; with a range of 0..0 the result is 0.
    param.sched_priority = lo + (hi - lo) * (priority + 15) / 30;
    const int rc = pthread_setschedparam(pthread_t(h), policy, &param);
    if (rc != 0) {
        std::fprintf(stderr, "Unable to set thread priority = 0x%08X (%d) \n", unsigned(rc), rc);
        return 0;
    }
    return 1;
}

int qbOSGetThreadPriority(QBTHREAD h) {
    int policy = 0;
    sched_param param {};
    const int rc = pthread_getschedparam(pthread_t(h), &policy, &param);
    if (rc != 0) {
        std::fprintf(stderr, "Unable to set thread priority = 0x%08X (%d) \n", unsigned(rc), rc);
        return 0;
    }
    const int lo = sched_get_priority_min(ProcessPolicy()), hi = sched_get_priority_max(ProcessPolicy());
    if (hi <= lo) return 0;  // a policy with a single priority level
    // Inverse of the mapping in qbOSSetThreadPriority: in a range of 1..99, 50 gives 49 * 30 / 98
    // - 15 = 0. A failed query also returns 0.
    return (param.sched_priority - lo) * 30 / (hi - lo) - 15;
}

int qbOSSetPriorityClass(int process, uint32_t priorityClass) {
    int nice = 0;
    // Classes other than 64, 128 and 256 get nice 0. Negative values raise the priority, which
    // normally needs a privilege, so those calls can fail.
    if (priorityClass == 64) nice = 18;
    else if (priorityClass == 128) nice = -10;
    else if (priorityClass == 256) nice = -18;
    if (setpriority(PRIO_PROCESS, id_t(process), nice) != 0) {
        const int err = errno;
        std::fprintf(stderr, "Unable to set priority class 0x%08X = 0x%08X (%d) \n", priorityClass, unsigned(err),
                     err);
        return 0;
    }
    return 1;
}

uint32_t qbOSGetPriorityClass(int process) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(process));
    // The limits match the values qbOSSetPriorityClass sets: 18 reads as 64, -18 as 256 and -10 as
    // 128. The test for -17 must precede the one for -9, or -18 would read as 128.
    if (nice > 17) return 64;
    if (nice < -17) return 256;
    if (nice < -9) return 128;
    return 32;
}

uint32_t qbOSSetThreadAffinityMask(QBTHREAD, uint32_t mask) { return mask; }
int qbOSSetThreadPriorityBoost(QBTHREAD, int) { return 1; }
// Yields the calling thread's time slice and leaves the given thread running.
int qbOSSuspendThread(QBTHREAD) {
    sched_yield();
    return 0;
}
int qbOSResumeThread(QBTHREAD) { return 0; }

void qbOSSleep(uint32_t ms) {
    timespec ts {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // nanosleep stores the remaining time in ts, so after a signal the loop sleeps just the rest.
    // 1500 ms starts as 1 s and 500000000 ns.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// ---- locks and atomics ----

void qbOSInitializeCriticalSection(QBCRITICAL_SECTION* cs) {
    if (!cs) return;
    std::memset(cs, 0, sizeof *cs);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive, so the owning thread may enter again; it must leave as many times as it entered
    // before another thread can get in.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

int qbOSEnterCriticalSection(QBCRITICAL_SECTION* cs) { return cs ? pthread_mutex_lock(&cs->mutex) : EINVAL; }
int qbOSLeaveCriticalSection(QBCRITICAL_SECTION* cs) { return cs ? pthread_mutex_unlock(&cs->mutex) : EINVAL; }
int qbOSDeleteCriticalSection(QBCRITICAL_SECTION* cs) { return cs ? pthread_mutex_destroy(&cs->mutex) : EINVAL; }
// Returns 1 when the lock was taken, unlike the enter and leave calls, where 0 means success.
int qbOSTryEnterCriticalSection(QBCRITICAL_SECTION* cs) {
    return cs && pthread_mutex_trylock(&cs->mutex) == 0 ? 1 : 0;
}

// Increment and decrement return the new value, while the exchange functions return the old one.
int32_t qbOSInterlockedIncrement(volatile int32_t* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
int32_t qbOSInterlockedDecrement(volatile int32_t* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
int32_t qbOSInterlockedExchange(volatile int32_t* p, int32_t value) {
    return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}
void* qbOSInterlockedExchangePointer(void* volatile* p, void* value) {
    return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}
int32_t qbOSInterlockedCompareExchange(volatile int32_t* p, int32_t value, int32_t expected) {
    // On a mismatch the builtin writes the current value into expected; on a match the two were
    // equal already. Either way expected ends up as the value before the call.
    __atomic_compare_exchange_n(p, &expected, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return expected;
}
void* qbOSInterlockedCompareExchangePointer(void* volatile* p, void* value, void* expected) {
    __atomic_compare_exchange_n(p, &expected, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return expected;
}
