// Settings get and set per second through the persistence store beside the
// yardstick of bare SQLite: prepared insert and select statements on one
// connection that stays open, run in the same loop. Counters "vs_select" and
// "vs_insert" are the store's time over the yardstick's (below 1: faster).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "vyxbenchbrief.h"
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
    // The value found, or "" when none is.
    std::string Select(const std::string& key) {
        sqlite3_bind_text(mSelect, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(mSelect, 2, "Bench", -1, SQLITE_STATIC);
        sqlite3_bind_text(mSelect, 3, "1", -1, SQLITE_STATIC);
        std::string value;
        if (sqlite3_step(mSelect) == SQLITE_ROW)
            if (const unsigned char* text = sqlite3_column_text(mSelect, 0)) value = reinterpret_cast<const char*>(text);
        sqlite3_reset(mSelect);
        return value;
    }

private:
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mInsert = nullptr;
    sqlite3_stmt* mSelect = nullptr;
};

// Runs a batch of the store's operations and a batch of the yardstick's in
// turn in every iteration, which one goes first alternating, timing each, and
// prints the store's time as a share of the yardstick's. Each operation
// answers whether it did its work; one that did not fails the run.
template <typename Store, typename Yardstick>
void RunAgainst(benchmark::State& state, const char* name, Store store, Yardstick yardstick) {
    const int kBatch = 16;
    double storeSeconds = 0, yardstickSeconds = 0;
    long storeFailed = 0, yardstickFailed = 0;
    int k = 0;
    auto batch = [&](auto& op, double& seconds, long& failed) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (!op(k + i)) ++failed;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        if (k / kBatch % 2 == 0) {
            batch(store, storeSeconds, storeFailed);
            batch(yardstick, yardstickSeconds, yardstickFailed);
        } else {
            batch(yardstick, yardstickSeconds, yardstickFailed);
            batch(store, storeSeconds, storeFailed);
        }
        k += kBatch;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["store_per_s"] = k / storeSeconds;
    state.counters["yardstick_per_s"] = k / yardstickSeconds;
    if (yardstickSeconds > 0) state.counters[name] = storeSeconds / yardstickSeconds;
    if (storeFailed)
        state.SkipWithError(("the store failed in " + std::to_string(storeFailed) + " operations").c_str());
    else if (yardstickFailed)
        state.SkipWithError(("bare SQLite failed in " + std::to_string(yardstickFailed) + " statements").c_str());
}

std::string Key(int k) { return "Key" + std::to_string(k % 64); }

// Set: the store's write transaction per value beside a bare insert.
void BM_StoreSet(benchmark::State& state) {
    VyxPersistence store(kApp, "Bench", "1", false);
    RawTable table("insert");
    RunAgainst(
        state, "vs_insert",
        [&](int k) {
            int32_t v = k;
            return store.SetValue(Key(k), &v, VyxPersistence_Int);
        },
        [&](int k) { return table.Insert(Key(k), std::to_string(k)); });
}
BENCHMARK(BM_StoreSet)->UseRealTime()->Iterations(vyxbench::FullOrBrief(20, 2));

// Get, outside any scope: the store's read beside a bare prepared select.
void BM_StoreGet(benchmark::State& state) {
    VyxPersistence store(kApp, "Bench", "1", false);
    RawTable table("select");
    for (int32_t k = 0; k < 64; ++k)
        if (!store.SetValue(Key(k), &k, VyxPersistence_Int) || !table.Insert(Key(k), std::to_string(k))) {
            state.SkipWithError("the values to read were not stored");
            return;
        }
    // Each read must find the value stored under its key.
    RunAgainst(
        state, "vs_select",
        [&](int k) {
            int32_t out = -1;
            return store.GetValue(Key(k), &out, VyxPersistence_Int) && out == k % 64;
        },
        [&](int k) { return table.Select(Key(k)) == std::to_string(k % 64); });
}
BENCHMARK(BM_StoreGet)->UseRealTime();

}  // namespace
