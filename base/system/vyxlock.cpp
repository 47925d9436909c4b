/*
 * Forwards each lock call to a heap-allocated platform implementation owned by the lock, and ties
 * a guard's hold on a lock to the guard's own lifetime.
 */
#include "vyxlock.h"

#include "linux/lockimpl.h"

VyxLock::VyxLock(const char* name) : mpImpl(new VyxLockImpl(name)) {}

VyxLock::~VyxLock() { delete mpImpl; }

VyxStatus VyxLock::Lock(uint32_t timeoutMs) { return mpImpl ? mpImpl->Lock(timeoutMs) : VyxStatusFailure; }

VyxStatus VyxLock::Unlock() { return mpImpl ? mpImpl->Unlock() : VyxStatusFailure; }

VyxAutoLock::VyxAutoLock(VyxLock* lock) : mpLock(lock) {
    if (mpLock) mpLock->Lock(0xFFFFFFFFu);
}

VyxAutoLock::~VyxAutoLock() {
    if (mpLock) mpLock->Unlock();
}
