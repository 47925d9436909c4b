// Settings get and set per second through the persistence store (each call
// opens the file, runs its statements in a transaction and closes it), beside
// the yardstick of bare SQLite: prepared insert and select statements on one
// connection that stays open. Counter "vs_sqlite" is the store's rate as a
// share of the yardstick's, measured in this process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "vyxbenchhome.h"
#include "vyxpersistence.h"

namespace {

const char* const kApp = "com.vyx.bench.settings";

vyxbench::PrivateHome gHome("vyxbench");

// Bare SQLite over a table of the same shape, in a new file of its own.
class RawTable {
public:
    explicit RawTable(const char* name) {
        const std::string file = gHome.Path() + "/" + name + ".sqlite";
        unlink(file.c_str());
        sqlite3_open(file.c_str(), &mDb);
        sqlite3_exec(mDb,
                     "CREATE TABLE IF NOT EXISTS persistence (id INTEGER PRIMARY KEY, name TEXT, value TEXT,"
                     " dev_name TEXT, dev_num TEXT)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(mDb, "INSERT INTO persistence (name, value, dev_name, dev_num) VALUES (?1, ?2, ?3, ?4)",
                           -1, &mInsert, nullptr);
        sqlite3_prepare_v2(mDb, "SELECT value FROM persistence WHERE name = ?1 AND dev_name = ?2 AND dev_num = ?3",
                           -1, &mSelect, nullptr);
    }
    ~RawTable() {
        sqlite3_finalize(mInsert);
        sqlite3_finalize(mSelect);
        sqlite3_close(mDb);
    }
    bool Insert(const std::string& key, const std::string& value) {
        sqlite3_bind_text(mInsert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(mInsert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(mInsert, 3, "Bench", -1, SQLITE_STATIC);
        sqlite3_bind_text(mInsert, 4, "1", -1, SQLITE_STATIC);
        const bool ok = sqlite3_step(mInsert) == SQLITE_DONE;
        sqlite3_reset(mInsert);
        return ok;
    }
    bool Select(const std::string& key) {
        sqlite3_bind_text(mSelect, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(mSelect, 2, "Bench", -1, SQLITE_STATIC);
        sqlite3_bind_text(mSelect, 3, "1", -1, SQLITE_STATIC);
        const bool ok = sqlite3_step(mSelect) == SQLITE_ROW;
        sqlite3_reset(mSelect);
        return ok;
    }

private:
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mInsert = nullptr;
    sqlite3_stmt* mSelect = nullptr;
};

// Operations per second of fn, best of three rounds (inserts wait for the
// disk, so their rate follows the file system's sync time).
template <typename Fn>
double OpsPerSecond(int calls, Fn fn) {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < calls; ++k) fn(k);
        best = std::max(best, calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

double RawInsertRate() {
    static const double rate = [] {
        RawTable table("insert-rate");
        return OpsPerSecond(100, [&](int k) { table.Insert("Key" + std::to_string(k % 64), std::to_string(k)); });
    }();
    return rate;
}

double RawSelectRate() {
    static const double rate = [] {
        RawTable table("select-rate");
        for (int k = 0; k < 64; ++k) table.Insert("Key" + std::to_string(k), std::to_string(k));
        return OpsPerSecond(20000, [&](int k) { table.Select("Key" + std::to_string(k % 64)); });
    }();
    return rate;
}

// The loop's operations per second as a share of the yardstick's.
void ReportAgainst(benchmark::State& state, std::chrono::steady_clock::time_point loopStart, double yardstick) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart).count();
    state.SetItemsProcessed(state.iterations());
    if (yardstick > 0 && seconds > 0) state.counters["vs_sqlite"] = double(state.iterations()) / seconds / yardstick;
}

void BM_SqliteInsertYardstick(benchmark::State& state) {
    RawTable table("insert");
    int k = 0;
    for (auto _ : state) {
        ++k;
        benchmark::DoNotOptimize(table.Insert("Key" + std::to_string(k % 64), std::to_string(k)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteInsertYardstick)->UseRealTime();

void BM_SqliteSelectYardstick(benchmark::State& state) {
    RawTable table("select");
    for (int k = 0; k < 64; ++k) table.Insert("Key" + std::to_string(k), std::to_string(k));
    int k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(table.Select("Key" + std::to_string(++k % 64)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSelectYardstick)->UseRealTime();

void BM_StoreSet(benchmark::State& state) {
    VyxPersistence store(kApp, "Bench", "1", false);
    int32_t v = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++v;
        benchmark::DoNotOptimize(store.SetValue("Key" + std::to_string(v % 64), &v, VyxPersistence_Int));
    }
    ReportAgainst(state, start, RawInsertRate());
}
BENCHMARK(BM_StoreSet)->UseRealTime();

void BM_StoreGet(benchmark::State& state) {
    VyxPersistence store(kApp, "Bench", "1", false);
    for (int32_t k = 0; k < 64; ++k) store.SetValue("Key" + std::to_string(k), &k, VyxPersistence_Int);
    int32_t k = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int32_t out = 0;
        benchmark::DoNotOptimize(store.GetValue("Key" + std::to_string(++k % 64), &out, VyxPersistence_Int));
    }
    ReportAgainst(state, start, RawSelectRate());
}
BENCHMARK(BM_StoreGet)->UseRealTime();

}  // namespace
