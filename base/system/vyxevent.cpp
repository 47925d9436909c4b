/*
 * Forwards event operations to a heap-allocated VyxEventImpl that the object owns from
 * construction to destruction. SetState and GetState go through the virtual Signal, Clear and
 * WaitForSignal, so overriding those changes them too.
 */
#include "vyxevent.h"

#include "linux/eventimpl.h"

VyxEvent::VyxEvent(bool manualReset, const char*) : mpImpl(new VyxEventImpl(manualReset)) {}

VyxEvent::~VyxEvent() { delete mpImpl; }

VyxStatus VyxEvent::Signal() { return mpImpl ? mpImpl->Signal() : VyxStatusFailure; }

VyxStatus VyxEvent::Clear() { return mpImpl ? mpImpl->Clear() : VyxStatusFailure; }

VyxStatus VyxEvent::SetState(bool signalled) { return signalled ? Signal() : Clear(); }

VyxStatus VyxEvent::GetState(bool* signalled) {
    // The zero time-out makes this a poll, yet it is still a wait: a successful test of an
    // automatic-reset event uses up the signal.
    const VyxStatus status = WaitForSignal(0);
    if (signalled) *signalled = status == VyxStatusSuccess;
    return status;
}

VyxStatus VyxEvent::SetManualReset(bool manualReset) {
    if (!mpImpl) return VyxStatusFailure;
    mpImpl->SetManualReset(manualReset);
    return VyxStatusSuccess;
}

VyxStatus VyxEvent::GetManualReset(bool* manualReset) {
    if (!mpImpl || !manualReset) return VyxStatusFailure;
    *manualReset = mpImpl->GetManualReset();
    return VyxStatusSuccess;
}

VyxStatus VyxEvent::WaitForSignal(uint32_t timeoutMs) {
    return mpImpl ? mpImpl->WaitForSignal(timeoutMs) : VyxStatusFailure;
}

VyxStatus VyxEvent::GetEventObject(uint64_t* eventObject) {
    return mpImpl ? mpImpl->GetEventObject(eventObject) : VyxStatusFailure;
}
