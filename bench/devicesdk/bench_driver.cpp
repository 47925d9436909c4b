// Register read round trips through the SDK against the simulated driver,
// beside the yardstick of reading the same register through the mapped
// register window (one load from shared memory) and a 4-byte memcpy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "zkr4macdriverinterface.h"

namespace {

void ReadRegisterRequests(benchmark::State& state, uint32_t reg, uint32_t mask, uint32_t shift) {
    CZKR4MacDriverInterface device;
    if (!device.Open(0)) {
        state.SkipWithError("no device 0");
        return;
    }
    uint32_t value = 0;
    for (auto _ : state) {
        device.ReadRegister(reg, &value, mask, shift);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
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
