// Timed mutex locking and clock helpers over POSIX threads. Every deadline of
// the thread, lock and event objects is on the monotonic clock, so a change of
// the time of day neither lengthens nor shortens a wait.
#pragma once

#include <cstdint>
#include <pthread.h>
#include <sys/types.h>
#include <ctime>

namespace vyxpthreads {

// The clock of every deadline.
constexpr clockid_t kDeadlineClock = CLOCK_MONOTONIC;

// 0 when the mutex was taken before the deadline, ETIMEDOUT when the deadline
// passed first, or the lock call's own error.
int MutexTimedLock(pthread_mutex_t* mutex, const timespec* deadline);

// True when the deadline clock is at or past the deadline.
bool TimesUp(const timespec& deadline);

// Current time of the deadline clock.
timespec Now();

// Now plus the time-out; 0xFFFFFFFF ms stands for 365 days.
timespec DeadlineAfterMs(uint32_t timeoutMs);
// Now plus a time-out without the 365-day meaning of 0xFFFFFFFF.
timespec DeadlineAfterMsExact(uint64_t timeoutMs);

// Initialises a condition variable that waits on the deadline clock.
int InitMonotonicCondition(pthread_cond_t* cond);

// Kernel id of the calling thread.
pid_t CurrentThreadId();

}  // namespace vyxpthreads
