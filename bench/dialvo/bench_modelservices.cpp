// One per-frame services pass per model on its simulated device (YCbCr
// playback with the model's own policy), reported in microseconds beside
// the 59.94 Hz frame period and as a count of the yardstick, one register
// read through the same simulated driver, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "deviceservices.h"
#include "vyxsimdriver.h"
#include "vyxbenchhome.h"
#include "zkr4card.h"

namespace {

vyxbench::PrivateHome gHome("bench_modelservices");

const double kFramePeriodUs = 1e6 * 1001.0 / 60000.0;

const struct {
    const char* name;
    ZKR4DeviceID id;
} kModels[] = {
    {"PelmWovPlus", DEVICE_ID_WOV_PLUS},
    {"PelmWiv", DEVICE_ID_WIV},
    {"TulqExpress", DEVICE_ID_TULQEXPRESS},
};

// One simulated device per model, in the order of the table.
bool InstallModels() {
    std::vector<vyxsim::InstalledDevice> devices;
    for (const auto& m : kModels) {
        vyxsim::InstalledDevice d;
        d.serial = std::string("bench-") + m.name;
        d.deviceID = m.id;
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
    for (uint16_t index = 0; index < 32; ++index) {
        if (!card.Open(index))
            return false;
        if (card.GetDeviceID() == id)
            return true;
        card.Close();
    }
    return false;
}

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

void Pass(benchmark::State& state, ZKR4DeviceID id) {
    CZKR4Card card;
    if (!OpenModel(card, id)) {
        state.SkipWithError("model not simulated");
        return;
    }
    card.SetVideoFormat(ZKR4_FORMAT_1080i_5994);
    card.SetFrameBufferFormat(ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR, true);
    card.WriteRegister(1, 0, 1, 0);
    card.WriteRegister(10100, 0);
    card.WriteRegister(10270, 1);
    card.WriteRegister(10021, ZKR4_FORMAT_720p_5994);  // the converter is in the path
    std::unique_ptr<DeviceServices> services(DeviceServices::CreateDeviceServices(id));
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
    state.counters["register_reads"] = passUs / readUs;
    card.Close();
}

int Register() {
    for (const auto& m : kModels)
        benchmark::RegisterBenchmark((std::string("BM_ServicesPass/") + m.name).c_str(),
                                     [id = m.id](benchmark::State& s) { Pass(s, id); })
            ->Unit(benchmark::kMicrosecond);
    return 0;
}
const int gRegistered = Register();

}  // namespace
