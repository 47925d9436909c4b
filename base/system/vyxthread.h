// The base library's thread object: at most one running system thread at a
// time, started with a 1 MiB stack and a priority, asked to end through
// Terminate and stopped with a bounded wait for its exit.
#pragma once

#include "vyxstatus.h"

#include <cstdint>

// Valid values 1 to 5; 2 is the default.
enum VyxThreadPriority : int32_t {
    VyxThreadPriorityLow = 1,
    VyxThreadPriorityNormal = 2,
    VyxThreadPriorityHigh = 3,
    VyxThreadPriorityTimeCritical = 4,  // real-time scheduling where the process may have it
    VyxThreadPriorityAboveNormal = 5,   // between 2 and 3
};

class VyxThread;
class VyxThreadImpl;

typedef void (*VyxThreadFunction)(VyxThread* thread, void* context);

class VyxThread {
public:
    VyxThread();
    virtual ~VyxThread();

    // 2 when the thread runs (also when it already did), -2 when it could not
    // be created or its priority not applied.
    virtual VyxStatus Start();
    // Asks the thread to end and waits up to the time-out for it (0xFFFFFFFF:
    // 365 days); 2 when it ended in time, -2 otherwise. Returns only when the
    // thread has ended, except when called from the thread itself: then it
    // only asks and returns at once.
    virtual VyxStatus Stop(uint32_t timeoutMs = 0xFFFFFFFFu);
    // Cancels a running thread; the time-out is not used.
    virtual VyxStatus Kill(uint32_t timeoutMs = 0);
    // True from Start until the thread's work has returned.
    virtual bool Active();
    virtual bool IsCurrentThread();
    // -4 for a value outside 1 to 5.
    virtual VyxStatus SetPriority(VyxThreadPriority priority);
    // -5 for a null out-argument.
    virtual VyxStatus GetPriority(VyxThreadPriority* priority);

    // Default run: ThreadInit, then ThreadLoop until Terminate or false, then ThreadFlush.
    virtual VyxStatus ThreadRun();
    virtual VyxStatus ThreadInit();
    virtual bool ThreadLoop();
    virtual VyxStatus ThreadFlush();
    // True once Stop has asked the thread to end.
    virtual bool Terminate();

    // The function runs instead of ThreadRun from the next Start on.
    virtual VyxStatus Attach(VyxThreadFunction function, void* context);
    // Not supported: always -2.
    virtual VyxStatus SetThreadName(const char* name);

    VyxThread(const VyxThread&) = delete;
    VyxThread& operator=(const VyxThread&) = delete;

private:
    VyxThreadImpl* mpImpl;
};
