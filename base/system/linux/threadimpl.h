// POSIX implementation of VyxThread.
#pragma once

#include "vyxlock.h"
#include "vyxthread.h"

#include <atomic>
#include <pthread.h>
#include <sys/types.h>

class VyxThreadImpl {
public:
    explicit VyxThreadImpl(VyxThread* owner);
    virtual ~VyxThreadImpl();

    VyxStatus Start();
    VyxStatus Stop(uint32_t timeoutMs);
    VyxStatus Kill(uint32_t timeoutMs);
    bool Active();
    bool IsCurrentThread();
    VyxStatus SetPriority(VyxThreadPriority priority);
    VyxStatus GetPriority(VyxThreadPriority* priority);
    VyxStatus Attach(VyxThreadFunction function, void* context);
    bool Terminate();

    // How a priority is applied on Linux.
    struct Scheduling {
        int macPriority;  // the scheduling priority of the original platform, for reference
        int nice;         // per-thread nice value asked for
        bool realtime;    // ask for round-robin real-time scheduling first
    };
    static const Scheduling* SchedulingFor(int32_t priority);

private:
    static void* ThreadProcStatic(void* arg);
    static void RunWork(VyxThreadFunction function, void* context, VyxThread* owner);
    void SignalExit();
    VyxStatus ApplyPriority(int32_t priority);

    VyxThread* mOwner;
    std::atomic<pthread_t> mThread;
    std::atomic<bool> mHasThread;
    std::atomic<int32_t> mPriority;
    VyxThreadFunction mFunction;
    void* mContext;
    VyxLock mLock;
    std::atomic<bool> mTerminate;
    std::atomic<bool> mExited;
    pthread_mutex_t mExitMutex;
    pthread_cond_t mExitCondition;
    // Set by the new thread once it runs; its kernel id carries the nice value.
    bool mStarted;
    // Set by Start once the priority is applied; the work waits for it.
    bool mReleased;
    pid_t mTid;
};
