// One device-services pass on simulated devices: on a four-channel device
// raw playback (the full shared routing) and YCbCr playback, and YCbCr
// playback with each model's own policy. Reported in microseconds beside
// the frame period at 59.94 Hz and as a count of the yardstick, one
// register read through the same simulated driver, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "deviceservices.h"
#include "simmodels.h"
#include "vyxbenchhome.h"
#include "vyxsimdriver.h"
#include "zkr4card.h"

namespace {

vyxbench::PrivateHome gHome("bench_services");

const double kFramePeriodUs = 1e6 * 1001.0 / 60000.0;

// Models with a policy of their own.
const struct {
    const char* name;
    ZKR4DeviceID id;
} kModels[] = {
    {"PelmWovPlus", DEVICE_ID_WOV_PLUS},
    {"PelmWiv", DEVICE_ID_WIV},
    {"TulqExpress", DEVICE_ID_TULQEXPRESS},
    {"Plinq", DEVICE_ID_PLINQ},
    {"Fenwy3G", DEVICE_ID_FENWY3G},
    {"Fenwy24", DEVICE_ID_FENWY24},
    {"Tulq4K", DEVICE_ID_TULQ4K},
    {"Pelm4Quad", DEVICE_ID_PELM4},
    {"Tulq4KUfc", DEVICE_ID_TULQ4KUFC},
    {"TulqXT", DEVICE_ID_TULQXT},
    {"Pelm4Ufc", DEVICE_ID_PELM4UFC},
    {"Pelm3G", DEVICE_ID_PELM3G},
    {"Pelm3GQuad", DEVICE_ID_PELM3GQUAD},
};

// One simulated device per model the simulator knows.
bool InstallModels() {
    uint32_t count = 0;
    const vyxsim::SimModel* models = vyxsim::Models(&count);
    std::vector<vyxsim::InstalledDevice> devices;
    for (uint32_t i = 0; i < count; i++) {
        vyxsim::InstalledDevice d;
        d.serial = std::string("bench-") + models[i].name;
        d.deviceID = models[i].deviceID;
        d.plugged = true;
        d.inputFormats.assign(8, 0);
        devices.push_back(d);
    }
    std::string error;
    return vyxsim::SaveInstalledDevices(devices, &error);
}

bool OpenModel(CZKR4Card& card, ZKR4DeviceID id) {
    static const bool installed = InstallModels();
    if (!installed)
        return false;
    for (uint16_t index = 0; index < 64; ++index) {
        if (!card.Open(index))
            return false;
        if (card.GetDeviceID() == id)
            return true;
        card.Close();
    }
    return false;
}

// Yardstick: one register read through the same simulated driver.
double RegisterReadUs(CZKR4Card& card) {
    const int reads = 20000;
    uint32_t value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; i++) {
        card.ReadRegister(10044, &value);
        benchmark::DoNotOptimize(value);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / reads;
}

void Pass(benchmark::State& state, ZKR4DeviceID id, ZKR4FrameBufferFormat format) {
    CZKR4Card card;
    if (!OpenModel(card, id)) {
        state.SkipWithError("model not simulated");
        return;
    }
    card.SetVideoFormat(ZKR4_FORMAT_1080i_5994);
    card.SetFrameBufferFormat(ZKR4_CHANNEL1, format, true);
    card.WriteRegister(1, 0, 1, 0);
    card.WriteRegister(10100, 0);
    card.WriteRegister(10270, 1);
    card.WriteRegister(10021, ZKR4_FORMAT_720p_5994);  // the converter is in the path
    std::unique_ptr<DeviceServices> services(DeviceServices::CreateDeviceServices(card.GetDeviceID()));
    services->mCard = &card;
    services->DisableStartupSequence();
    services->SetDeviceEveryFrameRegs();  // LUTs loaded once, outside the timing
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        services->SetDeviceEveryFrameRegs();
    const double passUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    const double readUs = RegisterReadUs(card);
    state.counters["pass_us"] = passUs;
    state.counters["frame_us"] = kFramePeriodUs;
    state.counters["frame_share"] = passUs / kFramePeriodUs;
    state.counters["register_reads"] = passUs / readUs;  // the pass in register reads (yardstick)
    card.Close();
}

void BM_ServicesPassRawPlayback(benchmark::State& state) { Pass(state, DEVICE_ID_TULQ4K, ZKR4_FBF_10BIT_RAW_RGB); }
BENCHMARK(BM_ServicesPassRawPlayback)->Unit(benchmark::kMicrosecond);

void BM_ServicesPassYCbCrPlayback(benchmark::State& state) { Pass(state, DEVICE_ID_TULQ4K, ZKR4_FBF_10BIT_YCBCR); }
BENCHMARK(BM_ServicesPassYCbCrPlayback)->Unit(benchmark::kMicrosecond);

int RegisterModelPasses() {
    for (const auto& m : kModels)
        benchmark::RegisterBenchmark((std::string("BM_ServicesPass/") + m.name).c_str(),
                                     [id = m.id](benchmark::State& s) { Pass(s, id, ZKR4_FBF_10BIT_YCBCR); })
            ->Unit(benchmark::kMicrosecond);
    return 0;
}
const int gModelPasses = RegisterModelPasses();

}  // namespace
