// POSIX implementation of VyxEvent: a flag under a mutex with a condition
// variable on the monotonic clock.
#pragma once

#include "vyxstatus.h"

#include <cstdint>
#include <pthread.h>

class VyxEventImpl {
public:
    explicit VyxEventImpl(bool manualReset);
    virtual ~VyxEventImpl();
    virtual VyxStatus GetEventObject(uint64_t* eventObject);

    VyxStatus Signal();
    VyxStatus Clear();
    VyxStatus WaitForSignal(uint32_t timeoutMs);
    void SetManualReset(bool manualReset);
    bool GetManualReset();

private:
    pthread_mutex_t mMutex;
    pthread_cond_t mCondition;
    bool mSignalled;
    bool mManualReset;
    // Counts signals, so that a waiter woken by one Signal returns even when
    // another waiter has already cleared an automatic-reset event, while a
    // wake-up without a signal waits on.
    uint64_t mGeneration;
};
