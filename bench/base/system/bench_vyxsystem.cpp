// Costs of the system primitives, each beside a yardstick from the standard
// library measured in the same run: "x_yardstick" is our time per operation
// divided by the yardstick's.
#include "vyxatomic.h"
#include "vyxdebug.h"
#include "vyxevent.h"
#include "vyxlock.h"
#include "vyxmemory.h"
#include "vyxsystemtime.h"
#include "vyxthread.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sys/mman.h>
#include <string>
#include <thread>

namespace {

// Nanoseconds per call of f over n calls; each call answers whether it did
// its work, and those that did not count in failed.
template <typename F>
double NsPerOp(F&& f, int n, long* failed) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        if (!f()) ++*failed;
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

// A batch of ours and a batch of the yardstick's in every iteration, which
// one goes first alternating; the benchmark's own time is ours. A call of
// either side that fails fails the run. Answers the calls of each side.
template <typename Ours, typename Yardstick>
int64_t Compare(benchmark::State& state, Ours&& ours, Yardstick&& yardstick, int kBatch = 1000) {
    double oursNs = 0, yardNs = 0;
    long oursFailed = 0, yardFailed = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        if (batches % 2 == 0) {
            oursNs += NsPerOp(ours, kBatch, &oursFailed);
            state.PauseTiming();
            yardNs += NsPerOp(yardstick, kBatch, &yardFailed);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            yardNs += NsPerOp(yardstick, kBatch, &yardFailed);
            state.ResumeTiming();
            oursNs += NsPerOp(ours, kBatch, &oursFailed);
        }
        ++batches;
    }
    state.SetItemsProcessed(batches * kBatch);
    state.counters["ns_per_op"] = oursNs / static_cast<double>(batches);
    state.counters["yardstick_ns"] = yardNs / static_cast<double>(batches);
    state.counters["x_yardstick"] = yardNs > 0 ? oursNs / yardNs : 0;
    if (oursFailed)
        state.SkipWithError(("ours failed in " + std::to_string(oursFailed) + " calls").c_str());
    else if (yardFailed)
        state.SkipWithError(("the yardstick failed in " + std::to_string(yardFailed) + " calls").c_str());
    return batches * kBatch;
}

void BM_LockUnlock_vs_StdRecursiveMutex(benchmark::State& state) {
    VyxLock lock;
    std::recursive_mutex m;
    Compare(
        state, [&] { return VyxSucceeded(lock.Lock()) && VyxSucceeded(lock.Unlock()); },
        [&] {
            m.lock();
            m.unlock();
            return true;
        });
}
BENCHMARK(BM_LockUnlock_vs_StdRecursiveMutex);

void BM_AtomicIncrement_vs_StdAtomic(benchmark::State& state) {
    volatile int32_t ours = 0;
    std::atomic<int32_t> theirs{0};
    // The counts afterwards say whether every increment was made.
    const int64_t calls = Compare(
        state,
        [&] {
            VyxAtomic::Increment(&ours);
            return true;
        },
        [&] {
            theirs.fetch_add(1);
            return true;
        });
    if (!state.error_occurred() && (ours != calls || theirs != calls)) state.SkipWithError("an increment was lost");
}
BENCHMARK(BM_AtomicIncrement_vs_StdAtomic);

void BM_EventSignalWait_vs_StdMutex(benchmark::State& state) {
    VyxEvent event(false, "");
    std::mutex m;
    bool flag = false;
    Compare(
        state, [&] { return VyxSucceeded(event.Signal()) && VyxSucceeded(event.WaitForSignal(0)); },
        [&] {
            { std::lock_guard<std::mutex> g(m); flag = true; }
            std::lock_guard<std::mutex> g(m);
            const bool was = flag;
            flag = false;
            return was;
        });
    benchmark::DoNotOptimize(flag);
}
BENCHMARK(BM_EventSignalWait_vs_StdMutex);

void BM_DebugReport_vs_Snprintf(benchmark::State& state) {
    shm_unlink(VyxMemory::SharedObjectName(VyxDebugLayout::kShareName).c_str());
    if (!VyxSucceeded(VyxDebug::Open()) || !VyxSucceeded(VyxDebug::SetDestination(0, 1))) {
        state.SkipWithError("the debug log did not open");
        VyxDebug::Close();
        return;
    }
    char buffer[512];
    int n = 0;
    int32_t before = 0, after = 0;
    VyxDebug::GetSequenceNumber(&before);
    // Report answers nothing: the log's sequence number says afterwards
    // whether every message was recorded.
    const int64_t calls = Compare(
        state,
        [&] {
            VyxDebug::Report(0, 6, __FILE__, __LINE__, "frame %d dropped on channel %d", ++n, 3);
            return true;
        },
        [&] { return std::snprintf(buffer, sizeof buffer, "frame %d dropped on channel %d", ++n, 3) > 0; });
    benchmark::DoNotOptimize(buffer);
    VyxDebug::GetSequenceNumber(&after);
    if (!state.error_occurred() && int64_t(after) - before != calls)
        state.SkipWithError(("the debug log recorded " + std::to_string(int64_t(after) - before) + " of " +
                             std::to_string(calls) + " messages")
                                .c_str());
    VyxDebug::Close();
    shm_unlink(VyxMemory::SharedObjectName(VyxDebugLayout::kShareName).c_str());
}
BENCHMARK(BM_DebugReport_vs_Snprintf);

void BM_SystemCounter_vs_SteadyClock(benchmark::State& state) {
    uint64_t sink = 0;
    Compare(
        state,
        [&] {
            const uint64_t t = VyxTime::GetSystemMicroseconds();
            sink += t;
            return t != 0;
        },
        [&] {
            const auto t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            sink += t;
            return t != 0;
        });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SystemCounter_vs_SteadyClock);

void BM_ThreadStartStop_vs_StdThread(benchmark::State& state) {
    VyxThread thread;
    if (!VyxSucceeded(thread.Attach([](VyxThread*, void*) {}, nullptr))) {
        state.SkipWithError("the thread took no function");
        return;
    }
    Compare(
        state, [&] { return VyxSucceeded(thread.Start()) && VyxSucceeded(thread.Stop()); },
        [] {
            std::thread([] {}).join();
            return true;
        },
        20);
}
BENCHMARK(BM_ThreadStartStop_vs_StdThread);

}  // namespace
