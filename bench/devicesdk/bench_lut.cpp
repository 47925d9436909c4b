// LUT download into one bank of a simulated device (bank selection through
// the driver, then 1536 words through the mapped register window), the
// window writes alone, and the yardstick: memcpy of the same 6144 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "zkr4card.h"
#include "zkr4devicefeatures.h"

namespace {

const size_t kLUTBytes = 3 * kZKR4LUTWordsPerColour * sizeof(uint32_t);

// Opens the first installed device that has LUTs.
bool OpenDeviceWithLUTs(CZKR4Card& card) {
    for (uint16_t index = 0; index < 8; index++)
        if (card.Open(index) && ZKR4DeviceGetNumLUTs(card.GetDeviceID()) > 0)
            return true;
    return false;
}

std::vector<double> GammaTable(CZKR4Card& card) {
    std::vector<double> table(kZKR4LUTEntries);
    card.GenerateGammaTable(ZKR4LutType(4), 0, table.data());
    return table;
}

void BM_DownloadLUTToHW(benchmark::State& state) {
    CZKR4Card card;
    if (!OpenDeviceWithLUTs(card)) {
        state.SkipWithError("no device with LUTs");
        return;
    }
    std::vector<double> table = GammaTable(card);
    int bank = 0;
    for (auto _ : state) {
        card.DownloadLUTToHW(table.data(), ZKR4_CHANNEL1, bank);
        bank ^= 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLUTBytes));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DownloadLUTToHW);

void BM_LoadLUTTable(benchmark::State& state) {
    CZKR4Card card;
    if (!OpenDeviceWithLUTs(card)) {
        state.SkipWithError("no device with LUTs");
        return;
    }
    std::vector<double> table = GammaTable(card);
    for (auto _ : state) {
        card.LoadLUTTable(table.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLUTBytes));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadLUTTable);

// Yardstick: the packed tables copied with memcpy.
void BM_MemcpyLUTBytes(benchmark::State& state) {
    std::vector<uint8_t> src(kLUTBytes, 0x5A), dst(kLUTBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(src.data());
        std::memcpy(dst.data(), src.data(), kLUTBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLUTBytes));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyLUTBytes);

}  // namespace
