// Recording 2160p 59.94 from a simulated device through the capture engine
// into a movie, uncompressed (v210) and ProRes 422 HQ: frames per second,
// dropped-frame events and CPU time per frame, beside a memcpy of the same
// bytes and FFmpeg's ProRes encoder on the same number of frames, measured
// in the same run. The encoder runs in-process on the device's picture made
// beforehand (grey bands moving eight lines a frame), with as many slice
// threads as the engine has encoding threads, and only its encode is timed.
// After recording, the movie's first frame is compared with that picture. The stepped clock moves a frame whenever the engine has
// taken the last one, so the figures are what the pipeline can do.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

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

const int kWidth = 3840, kHeight = 2160;
const size_t kFrameBytes = size_t(kWidth / 48 * 128) * kHeight;
// Encoding threads of the capture engine's ProRes path.
const int kEncodeThreads = 2;

// The simulated device's picture, 10-bit 4:2:2 planar: bands of grey,
// Y = 64 + (y + shift) mod 876, Cb = Cr = 512; frame n has shift 8n.
void DevicePicture(AVFrame* f, int shift) {
  for (int y = 0; y < kHeight; ++y) {
    const uint16_t level = uint16_t(64 + (y + shift) % 876);
    auto* luma = reinterpret_cast<uint16_t*>(f->data[0] + size_t(y) * f->linesize[0]);
    auto* cb = reinterpret_cast<uint16_t*>(f->data[1] + size_t(y) * f->linesize[1]);
    auto* cr = reinterpret_cast<uint16_t*>(f->data[2] + size_t(y) * f->linesize[2]);
    for (int x = 0; x < kWidth; ++x) luma[x] = level;
    for (int x = 0; x < kWidth / 2; ++x) cb[x] = cr[x] = 512;
  }
}

struct EncodeFigures {
  double cpuPerFrame = 0, wallPerFrame = 0;
};

// FFmpeg's ProRes 422 HQ encoder (prores_ks) on kFrames frames made before
// the clock starts: CPU and wall seconds per frame of the encode alone.
EncodeFigures FfmpegProres() {
  EncodeFigures figures;
  const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks");
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!ctx) return figures;
  ctx->width = kWidth;
  ctx->height = kHeight;
  ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
  ctx->time_base = AVRational{1001, 60000};
  ctx->thread_count = kEncodeThreads;
  ctx->thread_type = FF_THREAD_SLICE;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "profile", "3", 0);
  const bool open = avcodec_open2(ctx, codec, &options) == 0;
  av_dict_free(&options);
  std::vector<AVFrame*> frames;
  for (int n = 0; open && n < kFrames; ++n) {
    AVFrame* f = av_frame_alloc();
    f->format = ctx->pix_fmt;
    f->width = kWidth;
    f->height = kHeight;
    if (av_frame_get_buffer(f, 64) < 0) {
      av_frame_free(&f);
      break;
    }
    DevicePicture(f, 8 * n);
    f->pts = n;
    frames.push_back(f);
  }
  AVPacket* packet = av_packet_alloc();
  if (frames.size() == size_t(kFrames)) {
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (AVFrame* f : frames) {
      if (avcodec_send_frame(ctx, f) < 0) break;
      while (avcodec_receive_packet(ctx, packet) == 0) av_packet_unref(packet);
    }
    avcodec_send_frame(ctx, nullptr);
    while (avcodec_receive_packet(ctx, packet) == 0) av_packet_unref(packet);
    figures.wallPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kFrames;
    figures.cpuPerFrame = (CpuSeconds() - cpu0) / kFrames;
  }
  av_packet_free(&packet);
  for (AVFrame* f : frames) av_frame_free(&f);
  avcodec_free_context(&ctx);
  return figures;
}

// The movie's first video frame as ffmpeg decodes it (10-bit 4:2:2 planar),
// beside the device's picture at the shift its first line shows: the
// largest difference of any sample.
int FirstFrameDifference(const std::string& path) {
  const std::string command = "ffmpeg -v error -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt yuv422p10le - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::vector<uint16_t> got(size_t(kWidth) * kHeight * 2);
  const size_t read = fread(got.data(), 2, got.size(), pipe);
  pclose(pipe);
  if (read != got.size()) return -1;
  AVFrame* f = av_frame_alloc();
  f->format = AV_PIX_FMT_YUV422P10LE;
  f->width = kWidth;
  f->height = kHeight;
  int worst = -1;
  if (av_frame_get_buffer(f, 64) == 0) {
    DevicePicture(f, (int(got[0]) - 64 + 876) % 876);
    worst = 0;
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
      const int w = p ? kWidth / 2 : kWidth;
      for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(f->data[p] + size_t(y) * f->linesize[p]);
        for (int x = 0; x < w; ++x, ++at) worst = std::max(worst, std::abs(int(got[at]) - int(row[x])));
      }
    }
  }
  av_frame_free(&f);
  return worst;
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
    // v210 keeps every sample; ProRes HQ may move flat grey by a step.
    const int tolerance = std::string(code) == "v210" ? 0 : 2, difference = FirstFrameDifference(path);
    std::fprintf(stderr, "check %s movie, first frame: %s the device's picture (largest difference %d, %d allowed)\n",
                 code, difference < 0 ? "NOT READ, unlike" : difference <= tolerance ? "matches" : "DIFFERS from",
                 difference, tolerance);
    state.counters["max_diff"] = difference;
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
    const EncodeFigures ffmpeg = FfmpegProres();
    state.counters["ffmpeg_ms_per_frame"] = ffmpeg.cpuPerFrame * 1000;
    state.counters["ffmpeg_fps"] = ffmpeg.wallPerFrame > 0 ? 1 / ffmpeg.wallPerFrame : 0;
    state.counters["x_ffmpeg_prores"] = ffmpeg.cpuPerFrame > 0 ? cpuPerFrame / ffmpeg.cpuPerFrame : 0;
  }
}

void BM_Record2160p5994V210(benchmark::State& state) { Record(state, "v210"); }
BENCHMARK(BM_Record2160p5994V210)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Record2160p5994ProResHQ(benchmark::State& state) { Record(state, "apch"); }
BENCHMARK(BM_Record2160p5994ProResHQ)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
