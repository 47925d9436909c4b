/*
 * Forwards thread control to an owned implementation and supplies the default body of a thread.
 * Derived classes override the init, loop and flush steps, or ThreadRun as a whole. Stopping is
 * cooperative: the run looks at Terminate between loop passes.
 */
#include "vyxthread.h"

#include "linux/threadimpl.h"
#include "vyxdebug.h"
#include "vyxsystemtime.h"

VyxThread::VyxThread() : mpImpl(new VyxThreadImpl(this)) {}

// The implementation stops the thread before it goes.
VyxThread::~VyxThread() { delete mpImpl; }

VyxStatus VyxThread::Start() { return mpImpl ? mpImpl->Start() : VyxStatusFailure; }

VyxStatus VyxThread::Stop(uint32_t timeoutMs) { return mpImpl ? mpImpl->Stop(timeoutMs) : VyxStatusSuccess; }

VyxStatus VyxThread::Kill(uint32_t timeoutMs) { return mpImpl ? mpImpl->Kill(timeoutMs) : VyxStatusSuccess; }

bool VyxThread::Active() { return mpImpl && mpImpl->Active(); }

bool VyxThread::IsCurrentThread() { return mpImpl && mpImpl->IsCurrentThread(); }

VyxStatus VyxThread::SetPriority(VyxThreadPriority priority) {
    return mpImpl ? mpImpl->SetPriority(priority) : VyxStatusFailure;
}

VyxStatus VyxThread::GetPriority(VyxThreadPriority* priority) {
    return mpImpl ? mpImpl->GetPriority(priority) : VyxStatusFailure;
}

VyxStatus VyxThread::ThreadRun() {
    // Only 0 calls the run off, and then ThreadFlush is skipped too; a negative status still
    // enters the loop.
    if (ThreadInit() == 0) return 0;
    // Checked only between passes, so a long ThreadLoop delays a stop by its own length.
    while (!Terminate()) {
        if (!ThreadLoop()) break;
    }
    return ThreadFlush();
}

VyxStatus VyxThread::ThreadInit() { return VyxStatusSuccess; }

bool VyxThread::ThreadLoop() {
    VYX_REPORT(VyxDebugGroupGeneral, VyxDebugSeverityWarning, "VyxThread::ThreadLoop  looping doing nothing");
    // Keeps the default loop from spinning; a stop request may wait about a second for it.
    VyxTime::Sleep(1000);
    return true;
}

VyxStatus VyxThread::ThreadFlush() { return VyxStatusSuccess; }

// Without an implementation this reports true, so ThreadRun's loop cannot run on unstoppably.
bool VyxThread::Terminate() { return !mpImpl || mpImpl->Terminate(); }

VyxStatus VyxThread::Attach(VyxThreadFunction function, void* context) {
    return mpImpl ? mpImpl->Attach(function, context) : VyxStatusFailure;
}

VyxStatus VyxThread::SetThreadName(const char*) { return VyxStatusFailure; }
