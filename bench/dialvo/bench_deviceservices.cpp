// One device-services pass on a simulated four-channel device, raw
// playback (the full shared routing) and YCbCr playback, reported in
// microseconds beside the frame period at 59.94 Hz and as a count of the
// yardstick, one register read through the same simulated driver, measured
// in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "deviceservices.h"
#include "vyxbenchhome.h"
#include "zkr4card.h"

namespace {

vyxbench::PrivateHome gHome("bench_services");

const double kFramePeriodUs = 1e6 * 1001.0 / 60000.0;

bool OpenFourChannel(CZKR4Card& card) {
    for (uint16_t index = 0; index < 32; ++index) {
        if (!card.Open(index))
            return false;
        if (card.GetDeviceID() == DEVICE_ID_TULQ4K)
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

void Pass(benchmark::State& state, ZKR4FrameBufferFormat format) {
    CZKR4Card card;
    if (!OpenFourChannel(card)) {
        state.SkipWithError("no simulated four-channel device");
        return;
    }
    card.SetFrameBufferFormat(ZKR4_CHANNEL1, format, true);
    card.WriteRegister(1, 0, 1, 0);
    card.WriteRegister(10100, 0);
    card.WriteRegister(10270, 1);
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

void BM_ServicesPassRawPlayback(benchmark::State& state) { Pass(state, ZKR4_FBF_10BIT_RAW_RGB); }
BENCHMARK(BM_ServicesPassRawPlayback)->Unit(benchmark::kMicrosecond);

void BM_ServicesPassYCbCrPlayback(benchmark::State& state) { Pass(state, ZKR4_FBF_10BIT_YCBCR); }
BENCHMARK(BM_ServicesPassYCbCrPlayback)->Unit(benchmark::kMicrosecond);

}  // namespace
