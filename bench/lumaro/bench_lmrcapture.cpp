// Recording 2160p 59.94 from a simulated device through the capture engine
// into a movie, uncompressed (v210) and ProRes 422 HQ: frames per second,
// dropped-frame events and CPU time per frame, beside a memcpy of the same
// bytes and FFmpeg's ProRes encoder on the same number of frames, measured
// in the same run. The stepped clock moves a frame whenever the engine has
// taken the last one, so the figures are what the pipeline can do.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lmrcaptureengine.h"
#include "lmrdatasingleton.h"
#include "simclock.h"
#include "streamsclip.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "vyxbenchhome.h"
#include "vyxformatzkr4.h"
#include "zkr4devicefeatures.h"
#include "zkr4devicescanner.h"

namespace {

vyxbench::PrivateHome gHome("bench_lmrcapture");

const int kFrames = 24;
const size_t kFrameBytes = size_t(3840 / 48 * 128) * 2160;

double CpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long long FourKDevice() {
  CZKR4DeviceScanner scanner(true, 256);
  for (uint32_t i = 0; i < scanner.GetNumDevices(); ++i) {
    ZKR4DeviceInfo info;
    if (scanner.GetDeviceInfo(i, info, false) && ZKR4DeviceCanDo4KVideo(info.deviceID)) return i;
  }
  return -1;
}

long long Status(EngineCapture& engine, int key) {
  StreamsDataFrameworkStatus status;
  engine.Query(status);
  return status.QueryInt64(key);
}

// FFmpeg's ProRes 422 HQ encoder on kFrames frames of 2160p 10-bit 4:2:2: CPU seconds.
double FfmpegProresSeconds() {
  std::string command = "ffmpeg -hide_banner -nostats -benchmark -f lavfi -i testsrc2=s=3840x2160:r=60000/1001 -frames:v " +
                        std::to_string(kFrames) +
                        " -pix_fmt yuv422p10le -c:v prores_ks -profile:v 3 -f null - 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  char line[512];
  double utime = 0, stime = 0;
  while (fgets(line, sizeof line, pipe) != nullptr) {
    const char* at = std::strstr(line, "utime=");
    if (at != nullptr) std::sscanf(at, "utime=%lfs stime=%lfs", &utime, &stime);
  }
  pclose(pipe);
  return utime + stime;
}

void Record(benchmark::State& state, const char* code) {
  vyxsim::SteppedClock clock;
  vyxsim::SetClock(&clock);
  long long index = FourKDevice();
  std::unique_ptr<StreamsDevice> device(index >= 0 ? StreamsDeviceFactory::CreateComponent(unsigned(index), true)
                                                   : nullptr);
  if (!device) {
    vyxsim::SetClock(nullptr);
    state.SkipWithError("no 4K simulated device");
    return;
  }
  Vyx_VideoFormat format = VyxVideoFormatZkr4(ZKR4_FORMAT_4x1920x1080p_5994).Query();
  StreamsDataDevice record;
  record.SetType(1, index);
  record.SetType(3, 0x42454E43LL);
  record.SetType(4, 2LL);
  record.SetType(5, 13LL);
  record.SetType(6, 1LL);
  record.SetType(7, (long long)format);
  device->Set(record);
  StreamsDataControl init(1, 34);
  if (device->Open(true) != 0 || device->Write(init) != 0) {
    vyxsim::SetClock(nullptr);
    state.SkipWithError("device did not open");
    return;
  }
  VyxVideoFormat video(format);
  StreamsDataDeviceFeatures features;
  device->Query(features);
  VyxAudioBase audio = features.QueryAudioBase(7);
  audio.SetSize(3);
  audio.SetInterleaved(1);
  StreamsDataMedia media;
  media.SetType(2, (long long)StreamsFourcc(code).Query());
  media.SetType(13, 3840LL);
  media.SetType(14, 2160LL);
  media.SetType(6, video.QueryTimebase());
  media.SetType(7, audio);
  StreamsPack* pack = LmrDataSingleton::getPointerToPack();

  double fps = 0, drops = 0, cpuPerFrame = 0;
  for (auto _ : state) {
    std::string path = gHome.Path() + "/bench_" + code + ".mov";
    StreamsClip clip;
    StreamsDataFile file;
    StreamsPath target(path.c_str());
    file.SetType(1, target);
    file.SetType(2, 1LL);
    clip.Set(file);
    clip.Set(media);
    clip.Connect(*pack, 7);
    if (clip.Open() != 0) {
      state.SkipWithError("clip did not open");
      break;
    }
    EngineCapture engine;
    engine.Connect(*device, 1);
    engine.Connect(clip, 2);
    engine.Connect(*pack, 7);
    engine.Set(media);
    engine.Open();
    StreamsDataControl start(1, 13);
    start.SetType(3, (long long)kFrames);
    start.SetType(13, 3LL);  // no preview
    engine.Write(start);
    const uint64_t period = uint64_t(1e9 / video.QueryFrameRateFps());
    double cpu0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    long long last = Status(engine, 0);
    while (Status(engine, 8) < kFrames) {
      clock.Advance(period);
      for (int wait = 0; wait < 5000 && Status(engine, 0) == last && Status(engine, 8) < kFrames; ++wait)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      last = Status(engine, 0);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpuPerFrame = (CpuSeconds() - cpu0) / kFrames;
    fps = kFrames / seconds;
    drops = double(Status(engine, 1));
    StreamsDataControl stop(1, 12);
    engine.Write(stop);
    engine.Close();
    clip.Close();
    std::remove(path.c_str());
  }
  device->Close();
  vyxsim::SetClock(nullptr);

  std::vector<uint8_t> src(kFrameBytes, 0x40), dst(kFrameBytes);
  auto c0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    benchmark::DoNotOptimize(dst.data());
  }
  double memcpyPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count() / kFrames;
  state.counters["fps"] = fps;
  state.counters["drops"] = drops;
  state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1000;
  state.counters["x_memcpy"] = memcpyPerFrame > 0 ? cpuPerFrame / memcpyPerFrame : 0;
  if (std::string(code) == "apch") {
    double ffmpeg = FfmpegProresSeconds() / kFrames;
    state.counters["ffmpeg_ms_per_frame"] = ffmpeg * 1000;
    state.counters["x_ffmpeg_prores"] = ffmpeg > 0 ? cpuPerFrame / ffmpeg : 0;
  }
}

void BM_Record2160p5994V210(benchmark::State& state) { Record(state, "v210"); }
BENCHMARK(BM_Record2160p5994V210)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Record2160p5994ProResHQ(benchmark::State& state) { Record(state, "apch"); }
BENCHMARK(BM_Record2160p5994ProResHQ)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
