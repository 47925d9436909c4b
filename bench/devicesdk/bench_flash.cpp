// Programming 16 MiB of simulated flash (erase, program, verify through the
// flash controller registers), beside two yardsticks measured in the same
// run: a memcpy of 16 MiB and writing 16 MiB to a file. The benchmark runs on
// a private HOME, so the simulated devices of the user are left alone.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vyxbenchbrief.h"
#include "vyxbenchhome.h"
#include "vyxplatform.h"
#include "zkr4bitfile.h"
#include "zkr4card.h"
#include "zkr4devicefeatures.h"

namespace {

const size_t kSize = 16u << 20;

// A private HOME with the default simulated devices (device 0 is a model of
// the third flash generation, with 16 MiB of flash).
vyxbench::PrivateHome gHome("bench_flash");

void PutField(std::vector<uint8_t>& out, char key, const std::string& text) {
    size_t n = text.size() + 1;
    out.push_back(uint8_t(key));
    out.push_back(uint8_t(n >> 8));
    out.push_back(uint8_t(n));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// A bit file of `length` bytes for the model, with pseudo-random data.
std::string MakeBitfile(ZKR4DeviceID id, size_t length) {
    std::vector<uint8_t> out = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    PutField(out, 'a', ZKR4GetPrimaryHardwareDesignName(id) + ";UserID=0XFFFFFFFF");
    PutField(out, 'b', "7k325tffg900");
    PutField(out, 'c', "2026/12/01");
    PutField(out, 'd', "08:15:00");
    uint32_t data = uint32_t(length - out.size() - 5);
    out.push_back('e');
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(data >> shift));
    size_t start = out.size();
    out.resize(length, 0xFF);
    static const uint8_t kSync[4] = {0xAA, 0x99, 0x55, 0x66};
    std::memcpy(&out[start + 68], kSync, sizeof kSync);
    uint32_t x = 2463534242u;
    for (size_t i = start + 72; i < length; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = uint8_t(x);
    }
    std::string path = gHome.Path() + "/bench.bit";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
    return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double MemcpySeconds() {
    std::vector<uint8_t> from(kSize, 0x5A), to(kSize);
    double best = 1e9;
    for (int i = 0; i < 5; i++) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kSize);
        benchmark::DoNotOptimize(to.data());
        best = std::min(best, Seconds(start));
    }
    return best;
}

double FileWriteSeconds() {
    std::vector<uint8_t> bytes(kSize, 0xA5);
    std::string path = gHome.Path() + "/yardstick.bin";
    auto start = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
    double seconds = Seconds(start);
    unlink(path.c_str());
    return seconds;
}

// The largest image the 16 MiB region takes: its pages fill it exactly.
void BM_ProgramMainFlash16MiB(benchmark::State& state) {
    CZKR4Card card(0);
    ZKR4DeviceID id = card.GetDeviceID();
    if (!card.IsOpen() || !ZKR4DeviceHasSPIv3(id)) {
        state.SkipWithError("device 0 is not a model with 16 MiB of flash");
        return;
    }
    // A brief run programs a 1 MiB image.
    std::string path = MakeBitfile(id, vyxbench::FullOrBrief(kSize, size_t(1) << 20) - 256);
    double memcpySeconds = MemcpySeconds();
    double fileSeconds = FileWriteSeconds();
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!card.ProgramMainFlash(path.c_str())) {
            state.SkipWithError(card.GetFlashError().c_str());
            return;
        }
        seconds = Seconds(start);
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.counters["seconds"] = seconds;
    state.counters["memcpy_16MiB_s"] = memcpySeconds;
    state.counters["file_write_16MiB_s"] = fileSeconds;
    state.counters["x_memcpy"] = memcpySeconds > 0 ? seconds / memcpySeconds : 0;
    state.counters["x_file_write"] = fileSeconds > 0 ? seconds / fileSeconds : 0;
}
BENCHMARK(BM_ProgramMainFlash16MiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Yardstick on its own line: memcpy of 16 MiB.
void BM_Memcpy16MiB(benchmark::State& state) {
    std::vector<uint8_t> from(kSize, 0x5A), to(kSize);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kSize);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_Memcpy16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
