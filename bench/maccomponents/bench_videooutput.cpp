// Frames out through the video output in "QuadHDp59.94 10 Bit" (v210
// 3840x2160) on a simulated four-channel board, each frame handed over
// synchronously and taken by the muxer's frame thread into the playout
// ring. Unthrottled runs on the stepped driver clock (every interrupt wait
// returns at once); the real-time run on the system clock also counts the
// frames the ring had no room for. Beside them, in the same run: memcpy of
// the same frame bytes, and the 16.68 ms a frame lasts at 59.94. A 2vuy
// source needs converting to v210 on the way. memcpy makes no v210 of its
// own: before timing, the frame the muxer takes is compared with the source
// (v210) or with a plain conversion of it (2vuy, each 8-bit sample times 4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "simclock.h"
#include "vyxbenchhome.h"
#include "vyxbenchlines.h"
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

// The 10-bit samples of v210 lines, three a little-endian word from bit 0.
std::vector<uint16_t> V210Samples(const uint8_t* data, size_t bytes) {
  std::vector<uint16_t> s;
  s.reserve(bytes / 4 * 3);
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    const uint32_t w = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                       uint32_t(data[i + 3]) << 24;
    for (int k = 0; k < 3; ++k) s.push_back(uint16_t((w >> (10 * k)) & 0x3FF));
  }
  return s;
}

// 2vuy lines (Cb Y Cr Y, 8 bits) as the 10-bit samples of v210 lines of the
// width: each sample times 4, the row's last word padded with zeros.
std::vector<uint16_t> Samples2vuyAsV210(const std::vector<uint8_t>& frame, uint32_t width, uint32_t height) {
  const size_t perRow = size_t(width + 47) / 48 * 128 / 4 * 3;
  std::vector<uint16_t> s(perRow * height, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (size_t n = 0; n < size_t(width) * 2; ++n) s[y * perRow + n] = uint16_t(frame[y * size_t(width) * 2 + n] << 2);
  return s;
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

  {
    // One frame, untimed, kept by the muxer for the check.
    muxer->SetRecordPixels(true);
    muxer->TakeFrames();
    o.BandDecompress(&r);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (muxer->FramesLogged() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<QLW::Mux::Brisa::FrameLog> logs = muxer->TakeFrames();
    muxer->SetRecordPixels(false);
    const bool v210 = source == VyxFourCC("v210");
    const std::string what = std::string(v210 ? "v210" : "2vuy") + (realTime ? " real time" : " unthrottled") +
                             (v210 ? ", frame taken against the source" : ", frame taken against a plain conversion");
    const std::vector<uint16_t> expected = v210 ? V210Samples(frame.data(), bytes) : Samples2vuyAsV210(frame, 3840, 2160);
    const std::vector<uint16_t> taken =
        logs.empty() ? std::vector<uint16_t>() : V210Samples(logs.back().pixels.data(), logs.back().pixels.size());
    vyxbench::Samples samples;
    samples.bits = 16;
    if (taken.size() != expected.size()) {
      std::fprintf(stderr, "check %s: DIFFERS (%zu samples taken, %zu expected)\n", what.c_str(), taken.size(),
                   expected.size());
      state.SkipWithError((what + ": the muxer took no whole frame").c_str());
    } else if (!vyxbench::CheckOutput(state, what.c_str(), taken.data(), expected.data(), taken.size() * 2, samples,
                                      0)) {
      state.SkipWithError((what + ": the frame taken differs").c_str());
    }
  }
  const uint64_t droppedBefore = muxer->FramesDropped();
  double ours = 0, yardstick = 0;
  int64_t n = 0;
  int32_t failed = 0;
  // Ours and memcpy once each an iteration, which one goes first
  // alternating; a frame the output refuses fails the run.
  auto handOver = [&] {
    const auto a = std::chrono::steady_clock::now();
    const int32_t e = o.BandDecompress(&r);
    ours += Seconds(a, std::chrono::steady_clock::now());
    if (e != 0 && failed == 0) failed = e;
  };
  auto memcpyFrame = [&] {
    const auto a = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), frame.data(), std::min(copy.size(), bytes));
    benchmark::DoNotOptimize(copy.data());
    yardstick += Seconds(a, std::chrono::steady_clock::now());
  };
  for (auto _ : state) {
    if (n % 2 == 0) handOver(), memcpyFrame();
    else memcpyFrame(), handOver();
    ++n;
    if (failed != 0) {
      state.SkipWithError(("the output refused a frame (" + std::to_string(failed) + ")").c_str());
      break;
    }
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
