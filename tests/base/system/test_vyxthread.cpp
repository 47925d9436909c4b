/*
 * Drives VyxThread on real threads and checks its start, stop, priority, error and lifetime
 * behaviour from outside. Each test hands the thread a function through Attach, or derives from
 * the class, then calls Start and Stop and inspects what the worker left behind. Worker and test
 * share a small struct on the test's stack: plain settings are written before Start, and atomics
 * carry progress back. That struct has to outlive the thread, so tests stop the thread or wait for
 * a flag before returning. Tests that check a message keep a ScopedDebugLog alive across the calls
 * that log.
 */
#include "debuglogprobe.h"
#include "vyxsystemtime.h"
#include "vyxthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using vyxtest::LastMessage;
using vyxtest::ScopedDebugLog;

namespace {

struct Work {
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    // -100 lies outside the nice range of -20 to 19, so a function that never ran cannot pass for
    // one that read a real value.
    std::atomic<int> niceSeen{-100};
    // runMs and watchTerminate are not atomic: set them before Start and leave them alone while
    // the thread runs.
    int runMs = 0;
    bool watchTerminate = false;
};

void CountingFunction(VyxThread* thread, void* context) {
    auto* w = static_cast<Work*>(context);
    ++w->runs;
    errno = 0;
    // Linux keeps a nice value per thread, so the kernel thread id is asked about, not the process
    // id.
    w->niceSeen = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    // With runMs 0 the end is already reached, so the loop body is skipped and the function
    // returns at once.
    const uint64_t end = VyxTime::GetSystemMilliseconds() + w->runMs;
    while (VyxTime::GetSystemMilliseconds() < end) {
        if (w->watchTerminate && thread->Terminate()) break;
        VyxTime::Sleep(1);
    }
    // Set as the last step, so a thread that ends inside the loop above leaves it false.
    w->finished = true;
}

// Has no timeout of its own: a flag that is never set hangs the test.
void WaitUntil(const std::atomic<bool>& flag) {
    while (!flag) VyxTime::Sleep(1);
}

TEST(Thread, StartOnceStopIdle) {
    VyxThread thread;
    EXPECT_EQ(thread.Stop(1000), VyxStatusSuccess);  // idle
    Work w;
    w.runMs = 100000;
    w.watchTerminate = true;
    ASSERT_EQ(thread.Attach(CountingFunction, &w), VyxStatusSuccess);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    // A second Start while running reports success but must not launch the function again; the
    // count of 1 below proves it.
    EXPECT_EQ(thread.Start(), VyxStatusSuccess);
    EXPECT_TRUE(thread.Active());
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_FALSE(thread.Terminate());
    EXPECT_EQ(thread.Stop(10000), VyxStatusSuccess);
    EXPECT_TRUE(w.finished);
    EXPECT_EQ(w.runs, 1);
    // The terminate request stays raised after Stop and is lowered by the next Start, as the check
    // after the restart shows.
    EXPECT_TRUE(thread.Terminate());
    EXPECT_FALSE(thread.Active());
    // A stopped object starts again, running the function in a new thread.
    w.finished = false;
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    EXPECT_FALSE(thread.Terminate());
    EXPECT_EQ(thread.Stop(10000), VyxStatusSuccess);
    EXPECT_EQ(w.runs, 2);
}

TEST(Thread, ActiveEndsWhenTheWorkReturns) {
    VyxThread thread;
    Work w;
    thread.Attach(CountingFunction, &w);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    // The flag is raised inside the function, before the thread has wound down, so Active may
    // still be true for a moment and is polled separately.
    WaitUntil(w.finished);
    while (thread.Active()) VyxTime::Sleep(1);
    EXPECT_EQ(thread.Stop(1000), VyxStatusSuccess);
}

TEST(Thread, StopTimesOutButWaitsForTheThread) {
    ScopedDebugLog log;
    VyxThread thread;
    Work w;
    w.runMs = 1000;  // ignores Terminate
    thread.Attach(CountingFunction, &w);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    // 20 ms against 1000 ms of work: the wait expires and Stop reports failure, yet it returns
    // only once the thread has ended. Callers cannot rely on the timeout to bound how long Stop
    // blocks.
    EXPECT_EQ(thread.Stop(20), VyxStatusFailure);
    EXPECT_TRUE(w.finished);  // joined before returning
    // 110 is ETIMEDOUT on Linux.
    EXPECT_NE(LastMessage().text.find("::Stop pthread_cond_timedwait returned error 110"), std::string::npos)
        << LastMessage().text;
}

TEST(Thread, PrioritiesAreCheckedAndAllAcceptedUnprivileged) {
    ScopedDebugLog log;
    VyxThread thread;
    VyxThreadPriority p = VyxThreadPriorityLow;
    EXPECT_EQ(thread.GetPriority(nullptr), VyxStatusNotInitialized);
    EXPECT_EQ(thread.GetPriority(&p), VyxStatusSuccess);
    EXPECT_EQ(p, VyxThreadPriorityNormal);
    // Valid priorities run from 1 to 5, so 0 and 6 are the nearest misses. A refused value leaves
    // the stored priority as it was.
    for (int bad : {0, 6, -1}) {
        EXPECT_EQ(thread.SetPriority(static_cast<VyxThreadPriority>(bad)), VyxStatusOutOfRange) << bad;
        thread.GetPriority(&p);
        EXPECT_EQ(p, VyxThreadPriorityNormal);
    }
    // -1 is the last value tried above, so the latest message is about it.
    EXPECT_NE(LastMessage().text.find("::SetPriority: bad thread priority -1"), std::string::npos);

    Work w;
    w.runMs = 100000;
    w.watchTerminate = true;
    thread.Attach(CountingFunction, &w);
    // Covers all 25 pairs of a priority set before Start and one set while running. From the
    // second round on, the first SetPriority lowers a stored 5 with no thread running.
    for (int before = 1; before <= 5; ++before) {
        ASSERT_EQ(thread.SetPriority(static_cast<VyxThreadPriority>(before)), VyxStatusSuccess);
        ASSERT_EQ(thread.Start(), VyxStatusSuccess) << "started at " << before;
        for (int during = 1; during <= 5; ++during)
            EXPECT_EQ(thread.SetPriority(static_cast<VyxThreadPriority>(during)), VyxStatusSuccess) << during;
        EXPECT_EQ(thread.Stop(10000), VyxStatusSuccess);
        thread.GetPriority(&p);
        // The inner loop ends on 5, and the priority set while running is still reported after
        // Stop.
        EXPECT_EQ(p, 5);
    }
}

TEST(Thread, LowPriorityRaisesTheNiceValue) {
    errno = 0;
    // Read on the test's thread before Start, since a new Linux thread inherits its creator's nice
    // value.
    const int baseNice = getpriority(PRIO_PROCESS, 0);
    VyxThread thread;
    Work w;
    thread.Attach(CountingFunction, &w);
    thread.SetPriority(VyxThreadPriorityLow);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    EXPECT_EQ(thread.Stop(10000), VyxStatusSuccess);
    // Nice 10, unless the process already runs nicer than that. The value is
    // read at the start of the work, after Start has applied the priority.
    EXPECT_EQ(w.niceSeen, baseNice > 10 ? baseNice : 10);
}

TEST(Thread, ThrowingFunctionIsReportedAndEndsNormally) {
    ScopedDebugLog log;
    VyxThread thread;
    // An exception leaving a thread's entry procedure would end the whole process, so it has to be
    // caught inside VyxThread. Stop then still reports success.
    thread.Attach([](VyxThread*, void*) { throw std::runtime_error("boom"); }, nullptr);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    EXPECT_EQ(thread.Stop(10000), VyxStatusSuccess);
    const auto m = LastMessage();
    EXPECT_NE(m.text.find("::ThreadProcStatic exception in thread function"), std::string::npos) << m.text;
    EXPECT_EQ(m.severity, 3);
}

TEST(Thread, NamesAreNotSupported) {
    VyxThread thread;
    EXPECT_EQ(thread.SetThreadName("capture"), VyxStatusFailure);
    EXPECT_EQ(thread.SetThreadName(nullptr), VyxStatusFailure);
}

// Counts the calls VyxThread makes to its three hooks. Call Stop before a Looper goes out of
// scope: once the base destructor runs, the counters are gone and the overrides are no longer
// reached.
class Looper : public VyxThread {
public:
    VyxStatus initResult = VyxStatusSuccess;
    std::atomic<int> inits{0}, loops{0}, flushes{0};
    int stopAfter = -1;  // ThreadLoop returns false after that many passes
    VyxStatus ThreadInit() override {
        ++inits;
        return initResult;
    }
    bool ThreadLoop() override {
        ++loops;
        VyxTime::Sleep(1);
        // With stopAfter 5, passes 1 to 4 return true and the fifth returns false, leaving loops
        // at 5. A negative value keeps looping until Stop.
        return stopAfter < 0 || loops < stopAfter;
    }
    VyxStatus ThreadFlush() override {
        ++flushes;
        return VyxStatusSuccess;
    }
};

TEST(Thread, DefaultRunDrivesInitLoopAndFlush) {
    {
        Looper t;
        ASSERT_EQ(t.Start(), VyxStatusSuccess);
        while (t.loops < 3) VyxTime::Sleep(1);
        EXPECT_EQ(t.Stop(10000), VyxStatusSuccess);
        EXPECT_EQ(t.inits, 1);
        // Flush runs once whether Stop ends the loop, as here, or ThreadLoop returns false, as in
        // the next block.
        EXPECT_EQ(t.flushes, 1);
    }
    {
        Looper t;
        t.stopAfter = 5;
        ASSERT_EQ(t.Start(), VyxStatusSuccess);
        while (t.Active()) VyxTime::Sleep(1);
        EXPECT_EQ(t.loops, 5);
        EXPECT_EQ(t.flushes, 1);
        t.Stop(1000);
    }
    {
        Looper t;
        t.initResult = 0;  // 0 ends the run before any loop
        ASSERT_EQ(t.Start(), VyxStatusSuccess);
        EXPECT_EQ(t.Stop(10000), VyxStatusSuccess);
        EXPECT_EQ(t.loops, 0);
        // A run that fails in ThreadInit skips the flush as well as the loop.
        EXPECT_EQ(t.flushes, 0);
    }
}

TEST(Thread, UnderivedThreadReportsThatItLoopsDoingNothing) {
    ScopedDebugLog log(false);
    VyxDebug::SetDestination(0, 1);
    VyxThread thread;
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    while (vyxtest::MessageCount() < 1) VyxTime::Sleep(1);
    // Stop comes only after a message has arrived; otherwise the run could end before the default
    // loop reported anything.
    EXPECT_EQ(thread.Stop(10000), VyxStatusSuccess);
    const auto m = LastMessage();
    EXPECT_EQ(m.text, "VyxThread::ThreadLoop  looping doing nothing");
    EXPECT_EQ(m.severity, 4);
}

// The plain fields are written by the thread before it sets done, so a test may read them only
// after seeing done true.
struct SelfStop {
    VyxThread* thread = nullptr;
    std::atomic<bool> done{false};
    VyxStatus result = 0;
    bool wasCurrent = false, terminateAfter = false;
    bool deleteItself = false;
};

void StopsItself(VyxThread* thread, void* context) {
    auto* s = static_cast<SelfStop*>(context);
    s->wasCurrent = thread->IsCurrentThread();
    if (s->deleteItself) {
        // From here on the function may use only s, because the thread object no longer exists.
        delete thread;
        s->result = VyxStatusSuccess;
    } else {
        // With so long a timeout, a Stop that waited for its own thread would hang here; returning
        // at all is the point.
        s->result = thread->Stop(0xFFFFFFFFu);
        s->terminateAfter = thread->Terminate();
    }
    s->done = true;
}

TEST(Thread, StopFromTheThreadItselfReturns) {
    VyxThread thread;
    SelfStop s;
    thread.Attach(StopsItself, &s);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    WaitUntil(s.done);
    EXPECT_TRUE(s.wasCurrent);
    EXPECT_EQ(s.result, VyxStatusSuccess);
    EXPECT_TRUE(s.terminateAfter);
    EXPECT_EQ(thread.Stop(1000), VyxStatusSuccess);  // nothing left to stop
    // The object is usable again.
    Work w;
    // Attach replaces the earlier function and context, so the restarted object runs
    // CountingFunction.
    thread.Attach(CountingFunction, &w);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    EXPECT_EQ(thread.Stop(10000), VyxStatusSuccess);
    EXPECT_EQ(w.runs, 1);
}

// The thread changes its own priority and stops itself while another thread
// is inside Stop waiting for it.
TEST(Thread, SelfCallsDuringAnotherThreadsStopDoNotDeadlock) {
    VyxThread thread;
    struct State {
        std::atomic<bool> done{false};
        VyxStatus priority = 0, stop = 0, start = 0;
    } st;
    thread.Attach(
        [](VyxThread* t, void* c) {
            // Terminate turns true only once the test's thread has entered Stop, so the calls
            // after this loop overlap with that Stop.
            auto* s = static_cast<State*>(c);
            while (!t->Terminate()) VyxTime::Sleep(1);
            s->priority = t->SetPriority(VyxThreadPriorityHigh);
            s->stop = t->Stop(1000);
            // Start reports success here but begins no new run: the thread is inactive once the
            // outer Stop returns.
            s->start = t->Start();
            s->done = true;
        },
        &st);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    EXPECT_EQ(thread.Stop(0xFFFFFFFFu), VyxStatusSuccess);
    EXPECT_TRUE(st.done);
    EXPECT_EQ(st.priority, VyxStatusSuccess);
    EXPECT_EQ(st.stop, VyxStatusSuccess);
    EXPECT_EQ(st.start, VyxStatusSuccess);
    EXPECT_FALSE(thread.Active());
}

TEST(Thread, ThreadMayDeleteItsOwnObject) {
    // Allocated on the heap because the thread deletes it; the test must not touch the pointer
    // after Start returns.
    auto* thread = new VyxThread;
    SelfStop s;
    s.deleteItself = true;
    thread->Attach(StopsItself, &s);
    ASSERT_EQ(thread->Start(), VyxStatusSuccess);
    WaitUntil(s.done);
    VyxTime::Sleep(20);  // let the thread finish its procedure
    EXPECT_TRUE(s.wasCurrent);
}

TEST(Thread, KilledThreadIsJoinedByStop) {
    VyxThread thread;
    Work w;
    w.runMs = 100000;  // sleeps in a loop and ignores Terminate
    thread.Attach(CountingFunction, &w);
    ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    while (w.runs == 0) VyxTime::Sleep(1);
    // The function is known to be running by now, so Kill hits it in its loop and not before its
    // first line.
    EXPECT_EQ(thread.Kill(0), VyxStatusSuccess);
    EXPECT_EQ(thread.Stop(0xFFFFFFFFu), VyxStatusSuccess);
    // Still false, so the thread did not reach the function's last statement.
    EXPECT_FALSE(w.finished);
    EXPECT_EQ(thread.Kill(0), VyxStatusSuccess);  // nothing runs
}

TEST(Thread, DestructorStopsTheThread) {
    // Declared outside the block so that it outlives the thread, which writes to it while the
    // destructor waits.
    Work w;
    w.runMs = 100000;
    // Without this the destructor would have to wait out the full 100 seconds.
    w.watchTerminate = true;
    {
        VyxThread thread;
        thread.Attach(CountingFunction, &w);
        ASSERT_EQ(thread.Start(), VyxStatusSuccess);
    }
    EXPECT_TRUE(w.finished);
}

}  // namespace
