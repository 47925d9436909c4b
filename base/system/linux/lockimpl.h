// POSIX implementation of VyxLock: a recursive mutex with an owner and a hold count.
#pragma once

#include "vyxstatus.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>

class VyxLockImpl {
public:
    explicit VyxLockImpl(const char* name);
    virtual ~VyxLockImpl();

    VyxStatus Lock(uint32_t timeoutMs);
    VyxStatus Unlock();

private:
    const char* mName;
    // Read without the mutex only by a thread comparing it with itself.
    std::atomic<pthread_t> mOwner;
    std::atomic<bool> mOwned;
    int32_t mRefCount;
    pthread_mutex_t mMutex;
    bool mMutexValid;
};
