// Settings-model store costs on the simulated driver: initialising a device
// from a full store, and 1000 setting reads with and without a store scope,
// beside the yardstick of 1000 prepared SQLite selects on the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "virtualregistermodel.h"
#include "vyxbenchhome.h"

namespace {

// Benchmarks run in a private HOME: their own settings store and devices.
vyxbench::PrivateHome gHome("vyxbench");

// A model on the first simulated device whose store holds every setting.
std::unique_ptr<VirtualRegisterModel> FullModel() {
    CZKR4Card probe;
    probe.Open(0);
    const ZKR4DeviceID id = probe.GetDeviceID();
    probe.Close();
    auto model = std::make_unique<VirtualRegisterModel>();
    model->SetCard(new CZKR4VidProc(), id, 0, DEVICETYPE_ZKR4);
    model->InitDevice();
    return model;
}

const int kReads = 1000;

void BM_Yardstick1000PreparedSelects(benchmark::State& state) {
    auto model = FullModel();
    const std::string path =
        VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", false).FilePath();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM persistence WHERE name = ?1 AND dev_name = ?2 AND dev_num = ?3", -1,
                       &st, nullptr);
    const std::string& name = model->GetDeviceName();
    const std::string& serial = model->GetSerialNumber();
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, "PanMode Offset V", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, serial.c_str(), -1, SQLITE_STATIC);
            benchmark::DoNotOptimize(sqlite3_step(st));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_Yardstick1000PreparedSelects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_1000SettingReads(benchmark::State& state) {
    auto model = FullModel();
    for (auto _ : state)
        for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(model->GetPanModeOffsetV(false));
}
BENCHMARK(BM_1000SettingReads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_1000SettingReadsInOneScope(benchmark::State& state) {
    auto model = FullModel();
    for (auto _ : state) {
        auto scope = model->OpenStoreScope(false);
        for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(model->GetPanModeOffsetV(false));
    }
}
BENCHMARK(BM_1000SettingReadsInOneScope)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InitDeviceFromFullStore(benchmark::State& state) {
    auto model = FullModel();
    for (auto _ : state) model->InitDevice();
}
BENCHMARK(BM_InitDeviceFromFullStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
