// Frames out through the video output in "QuadHDp59.94 10 Bit" (v210
// 3840x2160) on a simulated four-channel board, each frame handed over
// synchronously and taken by the muxer's frame thread into the playout
// ring. Unthrottled runs on the stepped driver clock (every interrupt wait
// returns at once); the real-time run on the system clock also counts the
// frames the ring had no room for. Beside them, in the same run: memcpy of
// the same frame bytes, and the 16.68 ms a frame lasts at 59.94. A 2vuy
// source needs converting to v210 on the way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "simclock.h"
#include "vyxbenchhome.h"
#include "vyxsimdriver.h"
#include "videooutput.h"
#include "vyxbenchsws.h"
#include "vyxmuxer.h"

namespace {

using QLW::Brisa::DecompressRecord;

void Done(DecompressRecord*) {}

// One simulated pelm4, device 0, in a private home.
bool InstallPelm4() {
  std::vector<vyxsim::InstalledDevice> devices(1);
  devices[0].serial = "sim0";
  devices[0].deviceID = DEVICE_ID_PELM4;
  std::string error;
  return vyxsim::SaveInstalledDevices(devices, &error);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_VideoOutput(benchmark::State& state, OSType source, bool realTime) {
  vyxbench::PrivateHome home("vobench");
  if (home.Path().empty() || !InstallPelm4()) {
    state.SkipWithError("no simulated pelm4");
    return;
  }
  vyxsim::SteppedClock stepped;
  if (!realTime) vyxsim::SetClock(&stepped);
  auto* muxer = new QLW::Mux::Brisa::Muxer(0);
  VyxRegisterMuxer(muxer);
  QLW::VO::Brisa::RegisterVideoOutput();
  const ComponentDescription cd{VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
  ComponentInstance vo = 0;
  if (OpenAComponent(FindNextComponent(0, &cd), &vo) != 0) {
    state.SkipWithError("no video output");
    VyxUnregisterMuxer();
    vyxsim::SetClock(nullptr);
    return;
  }
  auto& o = *reinterpret_cast<QLW::VO::Brisa::VideoOutput*>(GetComponentInstanceStorage(vo));
  long mode = 0;
  for (const auto& e : o.outputInfoList)
    if (std::string(e.second.name) == "QuadHDp59.94 10 Bit") mode = e.first;
  const char* failure = mode == 0 ? "the board has no mode QuadHDp59.94 10 Bit"
                        : QTVideoOutputSetDisplayMode(vo, mode) != 0 ? "the board does not take QuadHDp59.94 10 Bit"
                        : QTVideoOutputBegin(vo) != 0                ? "the output does not begin"
                                                                     : nullptr;
  if (failure != nullptr) {
    state.SkipWithError(failure);
    CloseComponent(vo);
    VyxUnregisterMuxer();
    vyxsim::SetClock(nullptr);
    return;
  }
  const uint32_t rowBytes = source == VyxFourCC("v210") ? 3840 / 48 * 128 : 3840 * 2;
  const size_t bytes = size_t(rowBytes) * 2160;
  const std::vector<uint8_t> frame = vyxbench::VariedFrame(bytes);
  std::vector<uint8_t> copy(size_t(3840 / 48 * 128) * 2160);

  DecompressRecord r;
  std::memset(&r, 0, sizeof r);
  r.frameTime.scale = 60000;
  r.frameTime.duration = 1001;
  r.frameTime.rate = 65536;
  r.completionCallback = Done;
  r.sourceData = frame.data();
  r.sourceSize = uint32_t(bytes);
  r.sourceRowBytes = rowBytes;
  r.sourceWidth = 3840;
  r.sourceHeight = 2160;
  r.sourceFormat = source;
  r.sourceGamma = 0x23333;
  r.ioChannelCount = 1;

  const uint64_t droppedBefore = muxer->FramesDropped();
  double ours = 0, yardstick = 0;
  int64_t n = 0;
  for (auto _ : state) {
    auto a = std::chrono::steady_clock::now();
    o.BandDecompress(&r);
    auto b = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), frame.data(), std::min(copy.size(), bytes));
    benchmark::DoNotOptimize(copy.data());
    auto c = std::chrono::steady_clock::now();
    ours += Seconds(a, b);
    yardstick += Seconds(b, c);
    ++n;
  }
  state.counters["frames_per_s"] = ours > 0 ? double(n) / ours : 0;
  state.counters["memcpy_frames_per_s"] = yardstick > 0 ? double(n) / yardstick : 0;
  state.counters["ratio"] = yardstick > 0 ? ours / yardstick : 0;  // our time over memcpy's
  state.counters["period_ms"] = 1000.0 * 1001 / 60000;
  state.counters["ms_per_frame"] = n ? 1000.0 * ours / double(n) : 0;
  state.counters["dropped"] = double(muxer->FramesDropped() - droppedBefore);
  QTVideoOutputEnd(vo);
  CloseComponent(vo);
  VyxUnregisterMuxer();
  vyxsim::SetClock(nullptr);
}

BENCHMARK_CAPTURE(BM_VideoOutput, v210_unthrottled, VyxFourCC("v210"), false)
    ->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK_CAPTURE(BM_VideoOutput, v210_realtime, VyxFourCC("v210"), true)
    ->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK_CAPTURE(BM_VideoOutput, 2vuy_unthrottled, VyxFourCC("2vuy"), false)
    ->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
