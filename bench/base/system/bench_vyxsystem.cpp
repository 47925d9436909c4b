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
#include <thread>

namespace {

template <typename F>
double NsPerOp(F&& f, int n) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

template <typename Ours, typename Yardstick>
void Compare(benchmark::State& state, Ours&& ours, Yardstick&& yardstick, int kBatch = 1000) {
    double oursNs = 0, yardNs = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        oursNs += NsPerOp(ours, kBatch);
        state.PauseTiming();
        yardNs += NsPerOp(yardstick, kBatch);
        state.ResumeTiming();
        ++batches;
    }
    state.SetItemsProcessed(batches * kBatch);
    state.counters["ns_per_op"] = oursNs / static_cast<double>(batches);
    state.counters["yardstick_ns"] = yardNs / static_cast<double>(batches);
    state.counters["x_yardstick"] = yardNs > 0 ? oursNs / yardNs : 0;
}

void BM_LockUnlock_vs_StdRecursiveMutex(benchmark::State& state) {
    VyxLock lock;
    std::recursive_mutex m;
    Compare(
        state, [&] { lock.Lock(); lock.Unlock(); }, [&] { m.lock(); m.unlock(); });
}
BENCHMARK(BM_LockUnlock_vs_StdRecursiveMutex);

void BM_AtomicIncrement_vs_StdAtomic(benchmark::State& state) {
    volatile int32_t ours = 0;
    std::atomic<int32_t> theirs{0};
    Compare(
        state, [&] { VyxAtomic::Increment(&ours); }, [&] { theirs.fetch_add(1); });
}
BENCHMARK(BM_AtomicIncrement_vs_StdAtomic);

void BM_EventSignalWait_vs_StdMutex(benchmark::State& state) {
    VyxEvent event(false, "");
    std::mutex m;
    bool flag = false;
    Compare(
        state, [&] { event.Signal(); event.WaitForSignal(0); },
        [&] {
            { std::lock_guard<std::mutex> g(m); flag = true; }
            std::lock_guard<std::mutex> g(m);
            flag = false;
        });
    benchmark::DoNotOptimize(flag);
}
BENCHMARK(BM_EventSignalWait_vs_StdMutex);

void BM_DebugReport_vs_Snprintf(benchmark::State& state) {
    shm_unlink(VyxMemory::SharedObjectName(VyxDebugLayout::kShareName).c_str());
    VyxDebug::Open();
    VyxDebug::SetDestination(0, 1);
    char buffer[512];
    int n = 0;
    Compare(
        state, [&] { VyxDebug::Report(0, 6, __FILE__, __LINE__, "frame %d dropped on channel %d", ++n, 3); },
        [&] { std::snprintf(buffer, sizeof buffer, "frame %d dropped on channel %d", ++n, 3); });
    benchmark::DoNotOptimize(buffer);
    VyxDebug::Close();
    shm_unlink(VyxMemory::SharedObjectName(VyxDebugLayout::kShareName).c_str());
}
BENCHMARK(BM_DebugReport_vs_Snprintf);

void BM_SystemCounter_vs_SteadyClock(benchmark::State& state) {
    uint64_t sink = 0;
    Compare(
        state, [&] { sink += VyxTime::GetSystemMicroseconds(); },
        [&] { sink += static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); });
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SystemCounter_vs_SteadyClock);

void BM_ThreadStartStop_vs_StdThread(benchmark::State& state) {
    VyxThread thread;
    thread.Attach([](VyxThread*, void*) {}, nullptr);
    Compare(
        state, [&] { thread.Start(); thread.Stop(); }, [] { std::thread([] {}).join(); }, 20);
}
BENCHMARK(BM_ThreadStartStop_vs_StdThread);

}  // namespace
