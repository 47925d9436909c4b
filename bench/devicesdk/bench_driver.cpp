// Register read round trips through the SDK against the simulated driver,
// beside the raw user-client call (measured in the same loop), reading the
// same register through the mapped register window (one load from shared
// memory) and a 4-byte memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "zkr4macdriverinterface.h"

namespace {

// The SDK's register read and the raw user-client call it makes, in turn in
// the same loop; "vs_raw_call" is the SDK's time per read over the raw call's.
// Both read the same register with the same mask on the same connection of
// the same simulated device. Both are warmed before timing, and the two take
// turns at going first, so that neither always runs right after the clock
// read or the other's batch. The times are medians of the batch times: on a
// busy machine a batch during which the thread lost the processor would
// otherwise count in full on one side. The ratio is the median of the ratios
// of the two batches of each turn, which ran back to back on the same
// machine state: when the machine's load changes during a run, the medians
// of the two sides apart may each fall on another side of the change. A read
// of either side that fails or reads another value than the one read before
// timing fails the run.
void ReadRegisterRequests(benchmark::State& state, uint32_t reg, uint32_t mask, uint32_t shift) {
    CZKR4MacDriverInterface device;
    if (!device.Open(0)) {
        state.SkipWithError("no device 0");
        return;
    }
    const io_connect_t con = device.GetIOConnect();
    uint32_t expected = 0;
    if (con == 0 || !device.ReadRegister(reg, &expected, mask, shift)) {
        state.SkipWithError("no register read on device 0");
        return;
    }
    // Each SDK read counts two uses of the connection and every tenth use
    // probes it: a batch of a multiple of five reads holds the same number
    // of probes every time (64 held 12 or 13, and the median took 13).
    const int kBatch = 80;
    long sdkFailed = 0, rawFailed = 0;
    auto sdkBatch = [&] {
        for (int i = 0; i < kBatch; ++i) {
            uint32_t value = 0;
            const bool ok = device.ReadRegister(reg, &value, mask, shift);
            sdkFailed += !ok | (value != expected);
            benchmark::DoNotOptimize(value);
        }
    };
    auto rawBatch = [&] {
        for (int i = 0; i < kBatch; ++i) {
            uint64_t in[2] = {reg, mask}, out[1] = {0};
            uint32_t count = 1;
            const kern_return_t kr = IOConnectCallScalarMethod(con, kUserClientReadRegister, in, 2, out, &count);
            rawFailed += (kr != KERN_SUCCESS) | (out[0] != expected);
            benchmark::DoNotOptimize(out[0]);
        }
    };
    sdkBatch();
    rawBatch();
    std::vector<double> sdk, raw, ratio;
    sdk.reserve(1 << 16);
    raw.reserve(1 << 16);
    ratio.reserve(1 << 16);
    bool sdkFirst = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sdkFirst ? sdkBatch() : rawBatch();
        auto t1 = std::chrono::steady_clock::now();
        sdkFirst ? rawBatch() : sdkBatch();
        auto t2 = std::chrono::steady_clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        const double sdkTime = sdkFirst ? first : second, rawTime = sdkFirst ? second : first;
        sdk.push_back(sdkTime);
        raw.push_back(rawTime);
        if (rawTime > 0)
            ratio.push_back(sdkTime / rawTime);
        sdkFirst = !sdkFirst;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    if (sdk.empty())
        return;
    const double sdkBatchTime = median(sdk), rawBatchTime = median(raw);
    if (!ratio.empty()) state.counters["vs_raw_call"] = median(ratio);
    state.counters["sdk_ns"] = sdkBatchTime * 1e9 / kBatch;
    state.counters["raw_ns"] = rawBatchTime * 1e9 / kBatch;
    if (sdkFailed)
        state.SkipWithError(("the SDK's read failed or read another value in " + std::to_string(sdkFailed) +
                             " calls").c_str());
    else if (rawFailed)
        state.SkipWithError(("the raw call failed or read another value in " + std::to_string(rawFailed) +
                             " calls").c_str());
}

void BM_ReadRegisterRequest(benchmark::State& state) {
    ReadRegisterRequests(state, 50, 0xFFFFFFFF, 0);
}
BENCHMARK(BM_ReadRegisterRequest);

void BM_ReadRegisterMaskedRequest(benchmark::State& state) {
    ReadRegisterRequests(state, 0, 0x78, 3);
}
BENCHMARK(BM_ReadRegisterMaskedRequest);

// Yardstick: the register read straight from the mapped window.
void BM_ReadRegisterMappedWindow(benchmark::State& state) {
    CZKR4MacDriverInterface device;
    if (!device.Open(0) || !device.MapRegisters()) {
        state.SkipWithError("no register window");
        return;
    }
    volatile uint32_t* regs = device.RegisterWindow();
    for (auto _ : state) {
        uint32_t value = regs[50];
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadRegisterMappedWindow);

// Yardstick: memcpy of one register's bytes.
void BM_Memcpy4(benchmark::State& state) {
    uint32_t src = 0x12345678, dst = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&src);
        std::memcpy(&dst, &src, sizeof dst);
        benchmark::DoNotOptimize(dst);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Memcpy4);

}  // namespace
