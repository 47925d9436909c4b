// The every-frame agent's CPU per frame with four simulated devices at
// 1080p59.94, beside the 16.7 ms frame period: one frame of every device's
// services called back to back, and the agent's threads running at the
// devices' own vertical interrupts for two seconds.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "simagenttask.h"
#include "simmodels.h"
#include "vyxbenchhome.h"
#include "vyxsimdriver.h"
#include "zkr4card.h"

namespace {

const double kPeriodMs = 1000.0 * 1001.0 / 60000.0;  // 59.94 frames a second
const char* const kModels[4] = {"tulq4k", "pelm4", "tulqxt", "pelmwiv"};

double ProcessCpuMs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Four devices of different families, at 1080p59.94 with their services
// on, in one private home for the whole run (the SDK keeps its connections).
bool InstallDevices() {
    static vyxbench::PrivateHome home("bench_simagent");
    static bool done = false;
    if (done)
        return true;
    std::vector<vyxsim::InstalledDevice> devices;
    for (int i = 0; i < 4; i++) {
        const vyxsim::SimModel* m = vyxsim::ModelByName(kModels[i]);
        if (!m)
            return false;
        vyxsim::InstalledDevice d;
        d.serial = "sim" + std::to_string(i);
        d.deviceID = m->deviceID;
        d.inputFormats.assign(m->inputs, 0);
        devices.push_back(d);
    }
    std::string error;
    if (!vyxsim::SaveInstalledDevices(devices, &error))
        return false;
    for (uint16_t i = 0; i < 4; i++) {
        CZKR4Card card(i);
        if (!card.IsOpen() || !card.SetVideoFormat(ZKR4_FORMAT_1080p_5994_A) || !card.WriteRegister(10270, 1) ||
            !card.WriteRegister(10100, 0))
            return false;
    }
    done = true;
    return true;
}

void BM_ServicesOfFourDevicesPerFrame(benchmark::State& state) {
    if (!InstallDevices()) {
        state.SkipWithError("the simulated devices could not be set up");
        return;
    }
    std::vector<std::unique_ptr<vyxsim::EveryFrameTask>> tasks;
    for (uint32_t i = 0; i < 4; i++) {
        tasks.emplace_back(new vyxsim::EveryFrameTask("sim" + std::to_string(i), i));
        if (!tasks.back()->Open()) {
            state.SkipWithError("a device's task did not open");
            return;
        }
    }
    for (auto& t : tasks)
        t->RunFrame();  // the start-up LUT loads are not per frame
    const double start = ProcessCpuMs();
    for (auto _ : state)
        for (auto& t : tasks)
            t->RunFrame();
    const double perFrame = (ProcessCpuMs() - start) / double(state.iterations());
    state.counters["cpu_ms_per_frame"] = perFrame;
    state.counters["period_ms"] = kPeriodMs;
    state.counters["share_of_period"] = perFrame / kPeriodMs;
}
BENCHMARK(BM_ServicesOfFourDevicesPerFrame)->Unit(benchmark::kMicrosecond);

void BM_AgentThreadsAtTheirInterrupts(benchmark::State& state) {
    if (!InstallDevices()) {
        state.SkipWithError("the simulated devices could not be set up");
        return;
    }
    for (auto _ : state) {
        vyxsim::SimAgent agent;
        agent.Follow(vyxsim::InstalledDevices(true));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the start-up frames
        uint64_t frames0 = 0;
        for (const std::string& s : agent.Serials())
            frames0 += agent.Frames(s);
        const double start = ProcessCpuMs();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double cpu = ProcessCpuMs() - start;
        uint64_t frames = 0;
        for (const std::string& s : agent.Serials())
            frames += agent.Frames(s);
        agent.StopAll();
        const double perFrame = frames > frames0 ? cpu / (double(frames - frames0) / 4.0) : 0.0;
        state.counters["frames_per_device"] = double(frames - frames0) / 4.0;
        state.counters["cpu_ms_per_frame"] = perFrame;
        state.counters["period_ms"] = kPeriodMs;
        state.counters["share_of_period"] = perFrame / kPeriodMs;
    }
}
BENCHMARK(BM_AgentThreadsAtTheirInterrupts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
