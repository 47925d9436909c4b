#include "linux/lockimpl.h"

#include "linux/pthreadsextra.h"
#include "vyxdebug.h"

#include <cerrno>

namespace {
const char* Printable(const char* name) { return name ? name : "(null)"; }
}  // namespace

VyxLockImpl::VyxLockImpl(const char* name)
    : mName(name), mOwner(pthread_t()), mOwned(false), mRefCount(0), mMutexValid(false) {
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxLockImpl(%s) attr init reported error %d", Printable(mName), rc);
        return;
    }
    rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxLockImpl(%s) attr settype reported error %d", Printable(mName), rc);
    } else {
        rc = pthread_mutex_init(&mMutex, &attr);
        if (rc != 0)
            VYX_REPORT_ERROR("VyxLockImpl(%s) mutex init reported error %d", Printable(mName), rc);
        else
            mMutexValid = true;
    }
    rc = pthread_mutexattr_destroy(&attr);
    if (rc != 0) VYX_REPORT_ERROR("VyxLockImpl(%s) attr destroy reported error %d", Printable(mName), rc);
}

VyxLockImpl::~VyxLockImpl() {
    if (!mMutexValid) return;
    const int rc = pthread_mutex_destroy(&mMutex);
    if (rc != 0) VYX_REPORT_ERROR("~VyxLockImpl(%s) mutex destroy reported error %d", Printable(mName), rc);
}

VyxStatus VyxLockImpl::Lock(uint32_t timeoutMs) {
    const pthread_t self = pthread_self();
    if (mOwned.load(std::memory_order_acquire) && pthread_equal(mOwner.load(std::memory_order_relaxed), self)) {
        ++mRefCount;
        return VyxStatusSuccess;
    }
    if (!mMutexValid) {
        VYX_REPORT_ERROR("VyxLockImpl::Lock(%s) mutex lock reported error %d", Printable(mName), EINVAL);
        return VyxStatusFailure;
    }
    // A free mutex needs no deadline.
    int rc = pthread_mutex_trylock(&mMutex);
    if (rc == EBUSY) {
        const timespec deadline = vyxpthreads::DeadlineAfterMs(timeoutMs);
        rc = vyxpthreads::MutexTimedLock(&mMutex, &deadline);
    }
    if (rc == ETIMEDOUT) return VyxStatusTimeout;
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxLockImpl::Lock(%s) mutex lock reported error %d", Printable(mName), rc);
        return VyxStatusFailure;
    }
    mOwner.store(self, std::memory_order_relaxed);
    mOwned.store(true, std::memory_order_release);
    mRefCount = 1;
    return VyxStatusSuccess;
}

VyxStatus VyxLockImpl::Unlock() {
    if (!mOwned.load(std::memory_order_acquire) || !pthread_equal(mOwner.load(std::memory_order_relaxed), pthread_self()))
        return VyxStatusFailure;
    if (--mRefCount <= 0) {
        mRefCount = 0;
        mOwned.store(false, std::memory_order_release);
        mOwner.store(pthread_t(), std::memory_order_relaxed);
        pthread_mutex_unlock(&mMutex);
    }
    return VyxStatusSuccess;
}
