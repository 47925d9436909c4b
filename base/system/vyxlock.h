// A named recursive lock with a timed Lock, and its scope guard.
#pragma once

#include "vyxstatus.h"

#include <cstdint>

class VyxLockImpl;

class VyxLock {
public:
    // The name is only printed in reports; it is not copied and must outlive the lock.
    explicit VyxLock(const char* name = nullptr);
    virtual ~VyxLock();

    // 2 when the calling thread holds the lock, -3 on time-out, -2 on another
    // failure. 0xFFFFFFFF stands for 365 days.
    virtual VyxStatus Lock(uint32_t timeoutMs = 0xFFFFFFFFu);
    // 2, or -2 when the calling thread does not hold the lock.
    virtual VyxStatus Unlock();

    VyxLock(const VyxLock&) = delete;
    VyxLock& operator=(const VyxLock&) = delete;

private:
    VyxLockImpl* mpImpl;
};

class VyxAutoLock {
public:
    // Locks without time-out; a null lock is left alone.
    explicit VyxAutoLock(VyxLock* lock);
    virtual ~VyxAutoLock();

    VyxAutoLock(const VyxAutoLock&) = delete;
    VyxAutoLock& operator=(const VyxAutoLock&) = delete;

private:
    VyxLock* mpLock;
};
