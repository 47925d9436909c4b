/*
 * Exercises VyxEvent in automatic-reset and manual-reset mode, first from a single thread and then
 * with other threads waiting. The single-thread tests mostly poll with WaitForSignal(0), which
 * reports the state at that moment without blocking. The threaded tests order their steps through
 * atomics or through the events themselves, and join their threads before reading plain results.
 * The 10000 ms time-outs there only bound a hang, since the expected path ends much sooner.
 */
#include "vyxevent.h"
#include "vyxsystemtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(Event, AutomaticResetIsClearedByTheWaitThatSeesIt) {
    VyxEvent event(false, "auto");
    EXPECT_EQ(event.WaitForSignal(0), VyxStatusTimeout);
    ASSERT_EQ(event.Signal(), VyxStatusSuccess);
    EXPECT_EQ(event.WaitForSignal(0), VyxStatusSuccess);
    EXPECT_EQ(event.WaitForSignal(0), VyxStatusTimeout);
    bool state = true;
    event.SetState(true);
    EXPECT_EQ(event.GetState(&state), VyxStatusSuccess);
    EXPECT_TRUE(state);
    EXPECT_EQ(event.GetState(&state), VyxStatusTimeout);  // the test cleared it
    // state was left true by the call before, so this shows that GetState writes the flag on a
    // time-out result too.
    EXPECT_FALSE(state);
    // A null pointer is accepted, and the state then comes back through the return value alone.
    EXPECT_EQ(event.GetState(nullptr), VyxStatusTimeout);
}

TEST(Event, ManualResetStaysSetUntilCleared) {
    VyxEvent event(true, "manual");
    event.Signal();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(event.WaitForSignal(0), VyxStatusSuccess);
    EXPECT_EQ(event.Clear(), VyxStatusSuccess);
    EXPECT_EQ(event.WaitForSignal(0), VyxStatusTimeout);
    event.SetState(true);
    EXPECT_EQ(event.WaitForSignal(10), VyxStatusSuccess);
    event.SetState(false);
    EXPECT_EQ(event.WaitForSignal(0), VyxStatusTimeout);
}

TEST(Event, ModeCanChangeAndAccessorsCheckArguments) {
    VyxEvent event(true, "");
    bool manual = false;
    EXPECT_EQ(event.GetManualReset(nullptr), VyxStatusFailure);
    EXPECT_EQ(event.GetManualReset(&manual), VyxStatusSuccess);
    EXPECT_TRUE(manual);
    EXPECT_EQ(event.SetManualReset(false), VyxStatusSuccess);
    event.GetManualReset(&manual);
    EXPECT_FALSE(manual);
    // After the switch to automatic reset, one Signal satisfies one wait: the first poll succeeds
    // and the second times out.
    event.Signal();
    EXPECT_EQ(event.WaitForSignal(0), VyxStatusSuccess);
    EXPECT_EQ(event.WaitForSignal(0), VyxStatusTimeout);
    // 1234 is a marker: the call reports success yet must leave the caller's variable as it was.
    uint64_t object = 1234;
    EXPECT_EQ(event.GetEventObject(&object), VyxStatusSuccess);
    EXPECT_EQ(object, 1234u);
}

TEST(Event, TimedWaitRunsItsFullTimeOut) {
    VyxEvent event(false, "");
    const uint64_t start = VyxTime::GetSystemMilliseconds();
    EXPECT_EQ(event.WaitForSignal(50), VyxStatusTimeout);
    EXPECT_GE(VyxTime::GetSystemMilliseconds() - start, 50u);
}

// Installed in place of the default action of SIGUSR1, which would end the process.
void IgnoreSignal(int) {}

// True once the kernel reports the thread as sleeping.
bool Sleeping(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself contain ')', so the last one is
    // searched for. In "12 (a) b) S 1" it is at index 8 and the state letter at index 10. If the
    // thread's file can't be read, the string is empty and the answer is false.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// Signals delivered to the waiting thread wake it inside the system; the
// wait must go on and end with a time-out, not report the event as set.
TEST(Event, InterruptedWaitIsNotASignal) {
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    struct sigaction old {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
    VyxEvent event(false, "");
    std::atomic<bool> waiting{false}, done{false};
    // Starts as the wrong answer, so the test passes only if the wait stores a time-out.
    VyxStatus result = VyxStatusSuccess;
    std::thread waiter([&] {
        waiting = true;
        result = event.WaitForSignal(200);
        done = true;
    });
    while (!waiting) VyxTime::Sleep(1);
    // A signal every 5 ms interrupts the 200 ms wait many times. A wait that began its full time
    // again after each one would keep this loop running. The thread is not joined yet, so its
    // handle stays valid even if it has just finished.
    while (!done) {
        pthread_kill(waiter.native_handle(), SIGUSR1);
        VyxTime::Sleep(5);
    }
    waiter.join();
    // Restored only after the join, because a SIGUSR1 arriving under the default action would end
    // the process.
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_EQ(result, VyxStatusTimeout);
}

TEST(Event, OneSignalReleasesEveryWaiter) {
    for (bool manual : {false, true}) {
        VyxEvent event(manual, "");
        std::atomic<int> started{0};
        std::atomic<pid_t> tids[2] = {{0}, {0}};
        VyxStatus results[2] = {0, 0};
        std::thread waiters[2];
        for (int i = 0; i < 2; ++i) {
            waiters[i] = std::thread([&, i] {
                // The directories under /proc/self/task are named by kernel thread id, which the
                // std::thread handle does not give.
                tids[i] = static_cast<pid_t>(syscall(SYS_gettid));
                ++started;
                results[i] = event.WaitForSignal(10000);
            });
        }
        while (started < 2) VyxTime::Sleep(1);
        // Both must be inside their wait before the one Signal.
        while (!Sleeping(tids[0]) || !Sleeping(tids[1])) VyxTime::Sleep(1);
        // The state letter tells that a thread sleeps, not where, so this leaves both some margin
        // to reach the wait itself.
        VyxTime::Sleep(20);
        event.Signal();
        for (auto& t : waiters) t.join();
        EXPECT_EQ(results[0], VyxStatusSuccess) << manual;
        EXPECT_EQ(results[1], VyxStatusSuccess) << manual;
        // An automatic-reset event is clear again; a manual one stays set.
        EXPECT_EQ(event.WaitForSignal(0), manual ? VyxStatusSuccess : VyxStatusTimeout);
    }
}

TEST(Event, WaiterWakesWhenSignalledFromAnotherThread) {
    // Both events reset automatically, so each round uses up its own signal. A Signal that comes
    // before the other side waits is not lost, because the event stays set until a wait sees it.
    VyxEvent ping(false, ""), pong(false, "");
    std::thread partner([&] {
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(ping.WaitForSignal(10000), VyxStatusSuccess);
            pong.Signal();
        }
    });
    for (int i = 0; i < 100; ++i) {
        ping.Signal();
        ASSERT_EQ(pong.WaitForSignal(10000), VyxStatusSuccess);
    }
    partner.join();
}

}  // namespace
