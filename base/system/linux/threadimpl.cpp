#include "linux/threadimpl.h"

#include "linux/pthreadsextra.h"
#include "vyxdebug.h"

#include <cerrno>
#include <csignal>
#include <cxxabi.h>
#include <sched.h>
#include <sys/resource.h>

namespace {

constexpr size_t kStackSize = 1048576;

// Indexed by priority 1 to 5. Linux takes a static priority only for the
// real-time policies; under the normal policy a thread's weight is its nice
// value. Raising a thread above normal needs a privilege the process may lack:
// it then runs at normal priority and the priority still counts as set.
const VyxThreadImpl::Scheduling kScheduling[] = {
    {-10, 10, false},  // 1: below normal
    {0, 0, false},     // 2: normal
    {10, -10, false},  // 3: high
    {19, -10, true},   // 4: time-critical, real-time where allowed
    {5, -5, false},    // 5: between 2 and 3
};

// Set on a thread that stopped itself: its object may be gone by the time the
// work returns, so the thread procedure must not touch it again.
thread_local bool tStoppedItself = false;

bool PermissionRefused(int rc) { return rc == EPERM || rc == EACCES; }

}  // namespace

const VyxThreadImpl::Scheduling* VyxThreadImpl::SchedulingFor(int32_t priority) {
    if (priority < 1 || priority > 5) return nullptr;
    return &kScheduling[priority - 1];
}

VyxThreadImpl::VyxThreadImpl(VyxThread* owner)
    : mOwner(owner),
      mThread(),
      mHasThread(false),
      mPriority(VyxThreadPriorityNormal),
      mFunction(nullptr),
      mContext(nullptr),
      mLock(nullptr),
      mTerminate(false),
      mExited(false),
      mStarted(false),
      mReleased(false),
      mTid(0) {
    int rc = pthread_mutex_init(&mExitMutex, nullptr);
    if (rc != 0) VYX_REPORT_ERROR("VyxThreadImpl(%p) mutex init reported error %d", static_cast<void*>(mOwner), rc);
    rc = vyxpthreads::InitMonotonicCondition(&mExitCondition);
    if (rc != 0) VYX_REPORT_ERROR("VyxThreadImpl(%p) cond init reported error %d", static_cast<void*>(mOwner), rc);
}

VyxThreadImpl::~VyxThreadImpl() {
    Stop(0xFFFFFFFFu);
    int rc = pthread_mutex_destroy(&mExitMutex);
    if (rc != 0)
        VYX_REPORT_ERROR("~VyxThreadImpl(%p) mutex destroy reported error %d", static_cast<void*>(mOwner), rc);
    rc = pthread_cond_destroy(&mExitCondition);
    if (rc != 0)
        VYX_REPORT_ERROR("~VyxThreadImpl(%p) cond destroy reported error %d", static_cast<void*>(mOwner), rc);
}

void VyxThreadImpl::SignalExit() {
    mExited = true;
    int rc = pthread_mutex_lock(&mExitMutex);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxThread(%p)::ThreadProcStatic error %d locking exit mutex", static_cast<void*>(mOwner), rc);
        return;
    }
    rc = pthread_cond_broadcast(&mExitCondition);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxThread(%p)::ThreadProcStatic error %d signaling cond variable",
                         static_cast<void*>(mOwner), rc);
        return;
    }
    rc = pthread_mutex_unlock(&mExitMutex);
    if (rc != 0)
        VYX_REPORT_ERROR("VyxThread(%p)::ThreadProcStatic error %d unlocking exit mutex", static_cast<void*>(mOwner), rc);
}

void* VyxThreadImpl::ThreadProcStatic(void* arg) {
    auto* self = static_cast<VyxThreadImpl*>(arg);
    tStoppedItself = false;
    pthread_mutex_lock(&self->mExitMutex);
    const VyxThreadFunction function = self->mFunction;
    void* const context = self->mContext;
    VyxThread* const owner = self->mOwner;
    self->mTid = vyxpthreads::CurrentThreadId();
    self->mStarted = true;
    pthread_cond_broadcast(&self->mExitCondition);
    // The work begins once Start has applied the priority.
    while (!self->mReleased) pthread_cond_wait(&self->mExitCondition, &self->mExitMutex);
    pthread_mutex_unlock(&self->mExitMutex);

    // Runs when the work returns, throws or the thread is cancelled.
    struct ExitSignal {
        VyxThreadImpl* impl;
        ~ExitSignal() {
            if (!tStoppedItself) impl->SignalExit();
        }
    } exitSignal{self};

    RunWork(function, context, owner);
    return nullptr;
}

// The cancellation unwinder's exception has no object behind the reference,
// which the null-reference check would take for a fault.
__attribute__((no_sanitize("null"))) void VyxThreadImpl::RunWork(VyxThreadFunction function, void* context,
                                                                  VyxThread* owner) {
    try {
        if (function)
            function(owner, context);
        else
            owner->ThreadRun();
    } catch (abi::__forced_unwind&) {
        throw;  // cancellation must go on unwinding
    } catch (...) {
        VYX_REPORT_ERROR("VyxThread(%p)::ThreadProcStatic exception in thread function", static_cast<void*>(owner));
    }
}

// Calls from the object's own thread take no object lock: another thread may
// hold it in Stop while it waits for this thread to end.
VyxStatus VyxThreadImpl::Start() {
    if (IsCurrentThread()) return VyxStatusSuccess;
    VyxAutoLock guard(&mLock);
    if (mHasThread) return VyxStatusSuccess;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        VYX_REPORT_ERROR("VyxThreadImpl::Start(%p) error setting thread attributes", static_cast<void*>(mOwner));
        return VyxStatusFailure;
    }
    if (pthread_attr_setstacksize(&attr, kStackSize) != 0 ||
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE) != 0) {
        pthread_attr_destroy(&attr);
        VYX_REPORT_ERROR("VyxThreadImpl::Start(%p) error setting thread attributes", static_cast<void*>(mOwner));
        return VyxStatusFailure;
    }
    mTerminate = false;
    mExited = false;
    mStarted = false;
    mReleased = false;
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, ThreadProcStatic, this);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxThreadImpl::Start(%p) error %d creating thread", static_cast<void*>(mOwner), rc);
        return VyxStatusFailure;
    }
    mThread = thread;
    mHasThread = true;

    // The nice value is set through the thread's kernel id: wait until it is known.
    pthread_mutex_lock(&mExitMutex);
    while (!mStarted) pthread_cond_wait(&mExitCondition, &mExitMutex);
    pthread_mutex_unlock(&mExitMutex);
    const VyxStatus status = ApplyPriority(mPriority);
    pthread_mutex_lock(&mExitMutex);
    mReleased = true;
    pthread_cond_broadcast(&mExitCondition);
    pthread_mutex_unlock(&mExitMutex);
    return status;
}

VyxStatus VyxThreadImpl::Stop(uint32_t timeoutMs) {
    if (IsCurrentThread()) {
        // A thread cannot wait for its own end: ask it to end and let it go.
        // When another thread is already stopping it, that one joins it.
        mTerminate = true;
        if (mLock.Lock(0) == VyxStatusSuccess) {
            tStoppedItself = true;
            pthread_detach(mThread);
            mHasThread = false;
            mLock.Unlock();
        }
        return VyxStatusSuccess;
    }
    VyxAutoLock guard(&mLock);
    if (!mHasThread) return VyxStatusSuccess;

    VyxStatus result = VyxStatusSuccess;
    int rc = pthread_mutex_lock(&mExitMutex);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxThreadImpl::Stop(%p) error %d locking exit mutex", static_cast<void*>(mOwner), rc);
        return VyxStatusFailure;
    }
    const timespec deadline = vyxpthreads::DeadlineAfterMs(timeoutMs);
    mTerminate = true;
    bool locked = true;
    while (!mExited) {
        rc = pthread_cond_timedwait(&mExitCondition, &mExitMutex, &deadline);
        if (rc != 0 && !mExited) {
            result = VyxStatusFailure;
            VYX_REPORT_ERROR("VyxThread(%p)::Stop pthread_cond_timedwait returned error %d", static_cast<void*>(mOwner),
                             rc);
            rc = pthread_mutex_unlock(&mExitMutex);
            if (rc != 0)
                VYX_REPORT_ERROR("VyxThread(%p)::Stop error %d unlocking timeout mutex", static_cast<void*>(mOwner), rc);
            locked = false;
            break;
        }
    }
    if (locked) {
        rc = pthread_mutex_unlock(&mExitMutex);
        if (rc != 0) {
            result = VyxStatusFailure;
            VYX_REPORT_ERROR("VyxThread(%p)::Stop error %d unlocking exit mutex", static_cast<void*>(mOwner), rc);
        }
    }
    // Even after a time-out, return only once the thread has really ended.
    rc = pthread_join(mThread, nullptr);
    if (rc != 0) {
        result = VyxStatusFailure;
        VYX_REPORT_ERROR("VyxThread(%p)::Stop error %d from pthread_join", static_cast<void*>(mOwner), rc);
    }
    mHasThread = false;
    return result;
}

VyxStatus VyxThreadImpl::Kill(uint32_t) {
    VyxAutoLock guard(IsCurrentThread() ? nullptr : &mLock);
    if (!mHasThread || mExited || pthread_kill(mThread, 0) != 0) return VyxStatusSuccess;
    // The cancelled thread still signals its exit while it unwinds, so a later
    // Stop joins it without waiting for its time-out.
    const int rc = pthread_cancel(mThread);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxThread(%p)::Kill error %d from pthread_cancel", static_cast<void*>(mOwner), rc);
        return VyxStatusFailure;
    }
    return VyxStatusSuccess;
}

// The exited flag stands for the liveness probe: probing a handle that another
// thread is joining at that moment would touch a thread that is gone.
bool VyxThreadImpl::Active() { return mHasThread && !mExited; }

bool VyxThreadImpl::IsCurrentThread() { return mHasThread && pthread_equal(mThread, pthread_self()); }

VyxStatus VyxThreadImpl::SetPriority(VyxThreadPriority priority) {
    VyxAutoLock guard(IsCurrentThread() ? nullptr : &mLock);
    if (!SchedulingFor(priority)) {
        VYX_REPORT_ERROR("VyxThread(%p)::SetPriority: bad thread priority %d", static_cast<void*>(mOwner),
                         static_cast<int>(priority));
        return VyxStatusOutOfRange;
    }
    mPriority = priority;
    if (!mHasThread) return VyxStatusSuccess;
    return ApplyPriority(priority);
}

VyxStatus VyxThreadImpl::ApplyPriority(int32_t priority) {
    const Scheduling* s = SchedulingFor(priority);
    int policy = 0;
    sched_param param{};
    int rc = pthread_getschedparam(mThread, &policy, &param);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxThread(%p)::SetPriority: error %d getting sched param", static_cast<void*>(mOwner), rc);
        return VyxStatusFailure;
    }
    bool realtime = false;
    if (s->realtime) {
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        rc = pthread_setschedparam(mThread, SCHED_RR, &param);
        realtime = rc == 0;
        if (rc != 0 && !PermissionRefused(rc)) {
            VYX_REPORT_ERROR("VyxThread(%p)::SetPriority: error %d setting sched param", static_cast<void*>(mOwner), rc);
            return VyxStatusFailure;
        }
    }
    if (!realtime) {
        if (policy != SCHED_OTHER || s->realtime) {
            param.sched_priority = 0;
            rc = pthread_setschedparam(mThread, SCHED_OTHER, &param);
            if (rc != 0 && !PermissionRefused(rc)) {
                VYX_REPORT_ERROR("VyxThread(%p)::SetPriority: error %d setting sched param", static_cast<void*>(mOwner),
                                 rc);
                return VyxStatusFailure;
            }
        }
        // A priority below normal never runs the thread ahead of a process
        // that already runs nicer than it (as root, setting nice 10 in a
        // process at nice 19 would raise the thread).
        int nice = s->nice;
        if (nice > 0) {
            errno = 0;
            const int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
            if (errno == 0 && processNice > nice) nice = processNice;
        }
        // Refused for lack of privilege, or the thread has just ended: both leave
        // it at the priority it has, which is not a failure.
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(mTid), nice) != 0 && !PermissionRefused(errno) &&
            errno != ESRCH) {
            VYX_REPORT_ERROR("VyxThread(%p)::SetPriority: error %d setting sched param", static_cast<void*>(mOwner),
                             errno);
            return VyxStatusFailure;
        }
    }
    return VyxStatusSuccess;
}

VyxStatus VyxThreadImpl::GetPriority(VyxThreadPriority* priority) {
    if (!priority) return VyxStatusNotInitialized;
    *priority = static_cast<VyxThreadPriority>(mPriority.load());
    return VyxStatusSuccess;
}

VyxStatus VyxThreadImpl::Attach(VyxThreadFunction function, void* context) {
    pthread_mutex_lock(&mExitMutex);
    mFunction = function;
    mContext = context;
    pthread_mutex_unlock(&mExitMutex);
    return VyxStatusSuccess;
}

bool VyxThreadImpl::Terminate() { return mTerminate; }
