// Settings store throughput: each operation opens the file, runs its
// statements and closes it again, as the settings model does. The yardstick
// is one bare SQLite open/close of the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "vyxbenchhome.h"
#include "vyxpersistence.h"

namespace {

const char* const kApp = "com.vyx.bench.persistence";

vyxbench::PrivateHome gHome("vyxbench");

void BM_OpenCloseYardstick(benchmark::State& state) {
    VyxPersistence store(kApp, "Bench", "1", false);
    const int32_t v = 1;
    // Written ahead of the timed loop, so the first write's setup cost stays out of the yardstick.
    store.SetValue("warm", &v, VyxPersistence_Int);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(store.FilePath().c_str(), &db);
        // The query names no table, so no table lookup or row read is counted.
        sqlite3_exec(db, "SELECT 1", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time also counts waiting on the disk, which CPU time would leave out.
BENCHMARK(BM_OpenCloseYardstick)->UseRealTime();

void BM_SetValue(benchmark::State& state) {
    VyxPersistence store(kApp, "Bench", "1", false);
    int32_t v = 0;
    for (auto _ : state) {
        ++v;
        // Names cycle through 64 keys while the value keeps growing: v = 1 writes Key1, 64 writes
        // Key0, and 65 comes back to Key1 with a new value.
        benchmark::DoNotOptimize(store.SetValue("Key" + std::to_string(v % 64), &v, VyxPersistence_Int));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetValue)->UseRealTime();

void BM_GetValueExact(benchmark::State& state) {
    VyxPersistence store(kApp, "Bench", "1", false);
    const int32_t v = 5;
    // Stored under the same "Bench" and "1" that the loop reads with.
    store.SetValue("Exact", &v, VyxPersistence_Int);
    for (auto _ : state) {
        int32_t out = 0;
        benchmark::DoNotOptimize(store.GetValue("Exact", &out, VyxPersistence_Int));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetValueExact)->UseRealTime();

void BM_GetValueFallback(benchmark::State& state) {
    // The value is stored under another device pair than the reader's. Writing "Fallback" under
    // "Bench" and "1" as well would turn this into a second exact read.
    VyxPersistence writer(kApp, "Other", "9", false);
    const int32_t v = 5;
    writer.SetValue("Fallback", &v, VyxPersistence_Int);
    VyxPersistence store(kApp, "Bench", "1", false);
    for (auto _ : state) {
        int32_t out = 0;
        benchmark::DoNotOptimize(store.GetValue("Fallback", &out, VyxPersistence_Int));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetValueFallback)->UseRealTime();

}  // namespace
