#include "linux/eventimpl.h"

#include "linux/pthreadsextra.h"
#include "vyxdebug.h"

#include <cerrno>

VyxEventImpl::VyxEventImpl(bool manualReset) : mSignalled(false), mManualReset(manualReset), mGeneration(0) {
    pthread_mutex_init(&mMutex, nullptr);
    vyxpthreads::InitMonotonicCondition(&mCondition);
}

VyxEventImpl::~VyxEventImpl() {
    pthread_cond_destroy(&mCondition);
    pthread_mutex_destroy(&mMutex);
}

VyxStatus VyxEventImpl::GetEventObject(uint64_t*) { return VyxStatusSuccess; }

VyxStatus VyxEventImpl::Signal() {
    pthread_mutex_lock(&mMutex);
    mSignalled = true;
    ++mGeneration;
    const int rc = pthread_cond_broadcast(&mCondition);
    pthread_mutex_unlock(&mMutex);
    if (rc != 0) {
        VYX_REPORT_ERROR("VyxEventImpl::Signal() returns error %08x", static_cast<unsigned>(rc));
        return VyxStatusFailure;
    }
    return VyxStatusSuccess;
}

VyxStatus VyxEventImpl::Clear() {
    pthread_mutex_lock(&mMutex);
    mSignalled = false;
    pthread_mutex_unlock(&mMutex);
    return VyxStatusSuccess;
}

VyxStatus VyxEventImpl::WaitForSignal(uint32_t timeoutMs) {
    VyxStatus status = VyxStatusSuccess;
    pthread_mutex_lock(&mMutex);
    const uint64_t generation = mGeneration;
    // 0xFFFFFFFF is an ordinary time-out here (about 49.7 days).
    const timespec deadline = mSignalled ? timespec{} : vyxpthreads::DeadlineAfterMsExact(timeoutMs);
    while (!mSignalled && mGeneration == generation) {
        const int rc = pthread_cond_timedwait(&mCondition, &mMutex, &deadline);
        if (rc == 0 || mSignalled || mGeneration != generation) continue;
        if (rc == ETIMEDOUT) {
            status = VyxStatusTimeout;
        } else {
            VYX_REPORT_ERROR("VyxEventImpl::WaitForSignal() pthread_cond_timedwait returns error %d", rc);
            status = VyxStatusFailure;
        }
        break;
    }
    if (!mManualReset) mSignalled = false;
    pthread_mutex_unlock(&mMutex);
    return status;
}

void VyxEventImpl::SetManualReset(bool manualReset) {
    pthread_mutex_lock(&mMutex);
    mManualReset = manualReset;
    pthread_mutex_unlock(&mMutex);
}

bool VyxEventImpl::GetManualReset() {
    pthread_mutex_lock(&mMutex);
    const bool manual = mManualReset;
    pthread_mutex_unlock(&mMutex);
    return manual;
}
