// Register read round trips through the SDK against the simulated driver,
// beside the yardstick of reading the same register through the mapped
// register window (one load from shared memory) and a 4-byte memcpy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "zkr4macdriverinterface.h"

namespace {

void BM_ReadRegisterRequest(benchmark::State& state) {
    CZKR4MacDriverInterface device;
    if (!device.Open(0)) {
        state.SkipWithError("no device 0");
        return;
    }
    uint32_t value = 0;
    for (auto _ : state) {
        device.ReadRegister(50, &value, 0xFFFFFFFF, 0);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadRegisterRequest);

void BM_ReadRegisterMaskedRequest(benchmark::State& state) {
    CZKR4MacDriverInterface device;
    if (!device.Open(0)) {
        state.SkipWithError("no device 0");
        return;
    }
    uint32_t value = 0;
    for (auto _ : state) {
        device.ReadRegister(0, &value, 0x78, 3);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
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
