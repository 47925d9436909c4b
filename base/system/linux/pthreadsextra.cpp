/*
 * Turns relative time-outs into absolute deadlines on one monotonic clock and takes mutexes
 * against them. Because a deadline is absolute, a wait that is retried with it grows no longer.
 * Condition variables initialised here run on the same clock, so the same deadlines fit them.
 */
#include "linux/pthreadsextra.h"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace vyxpthreads {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr uint32_t kForever = 0xFFFFFFFFu;
constexpr time_t kYearSeconds = 31536000;

timespec AddNs(timespec t, uint64_t ns) {
    // Only the part below a second is added to tv_nsec, so at most one second is carried: 0.9 s
    // plus 1500 ms gives a total of 1400000000, hence 2 s and 400000000 ns.
    const uint64_t total = static_cast<uint64_t>(t.tv_nsec) + ns % kNsPerSecond;
    t.tv_sec += static_cast<time_t>(ns / kNsPerSecond + total / kNsPerSecond);
    t.tv_nsec = static_cast<long>(total % kNsPerSecond);
    return t;
}

}  // namespace

timespec Now() {
    timespec ts{};
    clock_gettime(kDeadlineClock, &ts);
    return ts;
}

bool TimesUp(const timespec& deadline) {
    const timespec now = Now();
    if (now.tv_sec != deadline.tv_sec) return now.tv_sec > deadline.tv_sec;
    return now.tv_nsec >= deadline.tv_nsec;
}

timespec DeadlineAfterMs(uint32_t timeoutMs) {
    if (timeoutMs == kForever) {
        timespec t = Now();
        t.tv_sec += kYearSeconds;
        t.tv_nsec = 0;
        return t;
    }
    return DeadlineAfterMsExact(timeoutMs);
}

timespec DeadlineAfterMsExact(uint64_t timeoutMs) { return AddNs(Now(), timeoutMs * 1000000ULL); }

int MutexTimedLock(pthread_mutex_t* mutex, const timespec* deadline) {
    // Blocks in the kernel on the monotonic clock, so a waiter gets the mutex as
    // soon as it is released. An already-free mutex is taken even when the
    // deadline has passed.
    int rc;
    do {
        rc = pthread_mutex_clocklock(mutex, kDeadlineClock, deadline);
    } while (rc == EINTR);
    return rc;
}

int InitMonotonicCondition(pthread_cond_t* cond) {
    pthread_condattr_t attr;
    int rc = pthread_condattr_init(&attr);
    if (rc != 0) return rc;
    // A condition variable otherwise measures against the time of day, where a monotonic deadline
    // would normally lie far in the past.
    rc = pthread_condattr_setclock(&attr, kDeadlineClock);
    if (rc == 0) rc = pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
    return rc;
}

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

}  // namespace vyxpthreads
