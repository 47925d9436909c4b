// Capture and playback of 2160p 59.94 10-bit YCbCr frames through the
// second-generation device module on the simulated driver, beside the
// yardstick of one memcpy of the same bytes measured in the same run. The
// stepped clock makes every frame wait free, so the figures are the CPU cost
// of a frame; frames per CPU second above 59.94 keep up on under one core.
// The time spent waiting for the interrupt is the simulator's (its frame ring
// runs there and draws each capture frame's test pattern); it is reported as
// sim_ms apart from the module's own module_ms, and vs_memcpy is the module's
// time over the memcpy's (below 1: faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simclock.h"
#include "streamsdatablip.h"
#include "streamsdatacontrol.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice2zkr4.h"
#include "streamsdevicefactory.h"
#include "vyxbenchlines.h"
#include "vyxformatzkr4.h"
#include "zkr4devicefeatures.h"
#include "zkr4devicescanner.h"

namespace {

const uint32_t kRowBytes = 3840 / 48 * 128;
const uint32_t kFrameBytes = kRowBytes * 2160;

// The first installed device that does 4K, or -1.
long long FourKDevice() {
  CZKR4DeviceScanner scanner(true, 256);
  for (uint32_t i = 0; i < scanner.GetNumDevices(); ++i) {
    ZKR4DeviceInfo info;
    if (scanner.GetDeviceInfo(i, info, false) && ZKR4DeviceCanDo4KVideo(info.deviceID)) return i;
  }
  return -1;
}

StreamsErr Command(StreamsDevice& module, long long command) {
  StreamsDataControl control(1, command);
  return module.Write(control);
}

// A module streaming 2160p 59.94 10-bit YCbCr with audio and timecode.
std::unique_ptr<StreamsDevice2Zkr4> OpenModule(long long direction) {
  long long index = FourKDevice();
  if (index < 0) return nullptr;
  auto module = std::make_unique<StreamsDevice2Zkr4>();
  StreamsDataDevice record;
  record.SetType(1, index);
  record.SetType(3, 0x42454E43LL);  // "BENC"
  record.SetType(4, direction);
  record.SetType(5, 13LL);
  record.SetType(6, 1LL);
  record.SetType(7, (long long)VyxVideoFormatZkr4(ZKR4_FORMAT_4x1920x1080p_5994).Query());
  module->Set(record);
  if (module->Open(true) != 0 || Command(*module, 34) != 0 || Command(*module, 7) != 0) return nullptr;
  return module;
}

void Run(benchmark::State& state, long long direction) {
  vyxsim::SteppedClock clock;
  vyxsim::SetClock(&clock);
  std::unique_ptr<StreamsDevice2Zkr4> module = OpenModule(direction);
  if (!module) {
    vyxsim::SetClock(nullptr);
    state.SkipWithError("no 4K simulated device");
    return;
  }
  StreamsDataFrame frame;
  StreamsDataVideoImage* image = new StreamsDataVideoImage();
  StreamsDataBlip* blip = new StreamsDataBlip();
  frame.AddData(image, false);
  frame.AddData(blip, false);
  if (direction == 1) {
    image->SetType(4, (long long)StreamsFourcc(Vyx_PixelFormat(1)).Query());
    image->SetType(5, (long long)kRowBytes);
    image->SetType(10, (long long)kFrameBytes);
    std::memset(image->QueryPointer(8), 0x40, kFrameBytes);
    blip->SetType(2, 801LL * 16 * 4);
  }
  long long cadence = 0;
  double simSeconds = 0;
  StreamsErr failed = 0;
  // One frame: waits for the ring when it has no frame or no room yet. A
  // frame the module refuses, or a capture frame shorter than a frame's
  // bytes, is kept in failed and fails the run.
  auto oneFrame = [&]() {
    for (;;) {
      blip->SetType(3, cadence);
      StreamsErr result = direction == 2 ? module->Read(frame) : module->Write(frame);
      if (result == 0 && direction == 2 && image->QueryInt64(10) < (long long)kFrameBytes) result = -1;
      if (result != 13) {
        if (result != 0 && failed == 0) failed = result;
        break;
      }
      const auto t0 = std::chrono::steady_clock::now();
      Command(*module, 21);
      simSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ++cadence;
  };
  // The module's share of a frame: the frame without its waits.
  auto moduleFrame = [&](double* seconds) {
    const double simBefore = simSeconds;
    const auto t0 = std::chrono::steady_clock::now();
    oneFrame();
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() - (simSeconds - simBefore);
  };
  std::vector<uint8_t> src(kFrameBytes, 0x40), dst(kFrameBytes);
  auto copy = [&]() {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    benchmark::DoNotOptimize(dst.data());
  };
  double moduleSeconds = 0;
  for (auto _ : state) {
    double s = 0;
    moduleFrame(&s);
    moduleSeconds += s;
    if (failed != 0) break;
  }
  const double frames = double(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
  state.counters["module_ms"] = frames > 0 ? moduleSeconds * 1e3 / frames : 0;
  state.counters["sim_ms"] = frames > 0 ? simSeconds * 1e3 / frames : 0;
  // Best of several frames of each, in alternating order.
  auto copySeconds = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    copy();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  double bestModule = 1e30, bestCopy = 1e30;
  for (int round = 0; round < 8; ++round) {
    if (round % 2) bestCopy = std::min(bestCopy, copySeconds());
    double s = 0;
    moduleFrame(&s);
    bestModule = std::min(bestModule, s);
    if (round % 2 == 0) bestCopy = std::min(bestCopy, copySeconds());
  }
  if (failed != 0)
    state.SkipWithError(("the module failed a frame (" + std::to_string(failed) + ")").c_str());
  else
    vyxbench::ReportRatio(state, "vs_memcpy", bestCopy > 0 ? bestModule / bestCopy : 0);
  Command(*module, 12);
  module->Close();
  vyxsim::SetClock(nullptr);
}

void BM_Capture2160p5994(benchmark::State& state) { Run(state, 2); }
BENCHMARK(BM_Capture2160p5994)->Unit(benchmark::kMillisecond);

void BM_Playback2160p5994(benchmark::State& state) { Run(state, 1); }
BENCHMARK(BM_Playback2160p5994)->Unit(benchmark::kMillisecond);

// Yardstick: one memcpy of a frame's bytes.
void BM_MemcpyFrame2160p(benchmark::State& state) {
  std::vector<uint8_t> src(kFrameBytes, 0x40), dst(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame2160p)->Unit(benchmark::kMillisecond);

}  // namespace
