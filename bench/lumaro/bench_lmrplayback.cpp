// The playback engine's pipeline at 2160p59.94: frames per second through
// read, decode or conversion and hand-over to a device that takes every
// frame at once, with the process's CPU time per frame, beside a memcpy of
// the same picture bytes in the same run. v210 pictures, and ProRes 422 HQ
// decoded by the codec pack with three decoding threads, beside FFmpeg's
// ProRes decoder and v210 encoder in-process with libavcodec's slice
// threads for the processors given (as the pack's decoders have), on the
// same coded picture; before timing, the pack's decoded picture is checked
// against the yardstick's. Rounds of ours and of the yardsticks take turns
// (the engine stopped while the yardsticks run).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "lmrplaybackengine.h"
#include "streamscodec.h"
#include "streamsdataancillary.h"
#include "streamsdatacontrol.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "vyxbenchhome.h"
#include "vyxtimebase.h"

namespace {

const int kWidth = 3840, kHeight = 2160;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Takes every frame at once; its output follows the last frame given.
class FastDevice : public StreamsDevice {
public:
  StreamsErr Write(StreamsData& data) override {
    if (data.IsSameId("StreamsDataControl")) {
      if (data.QueryInt64(1) == 21) std::this_thread::sleep_for(std::chrono::microseconds(500));
      return 0;
    }
    if (data.IsSameId("StreamsDataFrame")) {
      last = static_cast<StreamsDataFrame&>(data).QueryFrameId();
      ++frames;
      return 0;
    }
    return StreamsDevice::Write(data);
  }
  StreamsErr Query(StreamsData& data) override {
    if (data.IsSameId("StreamsDataStamp")) {
      data.SetType(1, last.load());
      return 0;
    }
    StreamsErr r = StreamsDevice::Query(data);
    if (data.IsSameId("StreamsDataDevice")) {
      data.SetType(10, 0LL);
      data.SetType(11, 8LL);
    }
    return r;
  }
  std::atomic<long long> last{-1}, frames{0};
};

// A clip whose every picture is the same stored one, copied out as a file
// read from memory would be.
class MemoryClip : public StreamsLib {
public:
  MemoryClip(uint32_t fourcc, std::vector<uint8_t> bytes) : m_fourcc(fourcc), m_bytes(std::move(bytes)) {}
  StreamsErr Query(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataMedia")) return 3;
    data.SetType(2, (long long)m_fourcc);
    data.SetType(13, (long long)kWidth);
    data.SetType(14, (long long)kHeight);
    data.SetType(6, VyxTimeBase(60000, 1001));
    return 0;
  }
  StreamsErr Read(StreamsData& data) override {
    if (!data.IsSameId("StreamsDataVideoImage")) return 3;
    data.SetType(1, (long long)kWidth);
    data.SetType(2, (long long)kHeight);
    data.SetType(4, (long long)m_fourcc);
    data.SetType(5, (long long)StreamsFourcc(m_fourcc == StreamsFourcc("v210").Query() ? m_fourcc
                                                                                      : StreamsFourcc("v210").Query())
                        .QueryBufferSize(kWidth));
    data.SetType(10, (long long)m_bytes.size());
    void* p = data.QueryPointer(8);
    if (p) std::memcpy(p, m_bytes.data(), m_bytes.size());
    return 0;
  }

private:
  uint32_t m_fourcc;
  std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> V210Picture() {
  const size_t row = StreamsFourcc("v210").QueryBufferSize(kWidth);
  std::vector<uint8_t> bytes(row * kHeight);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
  return bytes;
}

// FFmpeg's ProRes decoder followed by its v210 encoder: the v210 bytes of
// the last frame and the CPU seconds per frame of decode and pack alone.
struct Yardstick {
  std::vector<uint8_t> v210;
  double cpuPerFrame = 0;
};

Yardstick FfmpegDecodeAndPack(const std::vector<uint8_t>& coded, int frames) {
  Yardstick out;
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PRORES);
  const AVCodec* packer = avcodec_find_encoder(AV_CODEC_ID_V210);
  AVCodecContext* dec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
  AVCodecContext* enc = packer ? avcodec_alloc_context3(packer) : nullptr;
  AVPacket* in = av_packet_alloc();
  AVPacket* packed = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  bool ok = dec && enc && in && packed && picture;
  if (ok) {
    dec->thread_count = 0;
    dec->thread_type = FF_THREAD_SLICE;
    dec->codec_tag = MKTAG('a', 'p', 'c', 'h');
    ok = avcodec_open2(dec, decoder, nullptr) == 0;
  }
  if (ok) {
    enc->width = kWidth;
    enc->height = kHeight;
    enc->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    enc->time_base = AVRational{1001, 60000};
    ok = avcodec_open2(enc, packer, nullptr) == 0 && av_new_packet(in, int(coded.size())) == 0;
  }
  if (ok) {
    std::memcpy(in->data, coded.data(), coded.size());
    const double cpu0 = CpuSeconds();
    for (int i = 0; ok && i < frames; ++i) {
      ok = avcodec_send_packet(dec, in) == 0 && avcodec_receive_frame(dec, picture) == 0 &&
           avcodec_send_frame(enc, picture) == 0 && avcodec_receive_packet(enc, packed) == 0;
      if (ok && i + 1 == frames) out.v210.assign(packed->data, packed->data + packed->size);
      av_frame_unref(picture);
      av_packet_unref(packed);
    }
    if (ok) out.cpuPerFrame = (CpuSeconds() - cpu0) / frames;
  }
  av_frame_free(&picture);
  av_packet_free(&packed);
  av_packet_free(&in);
  avcodec_free_context(&enc);
  avcodec_free_context(&dec);
  return out;
}

// The yardsticks' milliseconds per frame, summed over their rounds.
struct Yardsticks {
  double memcpyMs = 0, ffmpegMs = 0;
  int rounds = 0;
};

// One memcpy of a picture's bytes, milliseconds per copy over 20.
double MemcpyMs() {
  std::vector<uint8_t> a = V210Picture(), b(a.size());
  const auto m0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m0).count() / 20;
}

// Rounds of ours (1.5 s of playing from 300 ms after the first frame, the
// engine stopped after it) and rounds of the yardsticks (run while the
// engine is stopped, so that the process's CPU is theirs alone) take turns,
// which one goes first alternating from one iteration to the next. A round of
// ours that plays no frame within a minute, or of the yardsticks that answers
// false, fails the run.
void Play(benchmark::State& state, StreamsLib& clip, StreamsLib* pack,
          const std::function<bool(Yardsticks&)>& yardsticks) {
  FastDevice device;
  EnginePlayback engine;
  engine.Connect(device, 1);
  engine.Connect(clip, 2);
  if (pack) engine.Connect(*pack, 7);
  StreamsDataFramework f;
  f.SetType(16, 1LL);  // loop
  f.SetType(19, 0LL);
  f.SetType(20, 1000000LL);
  f.SetType(9, 0LL);
  engine.Set(f);
  if (engine.Open() != 0) {
    state.SkipWithError("the engine did not open");
    return;
  }
  long long frames = 0;
  double seconds = 0, cpu = 0;
  auto ourRound = [&] {
    StreamsDataControl cue(1, 1LL);
    cue.SetType(2, 0LL);
    StreamsDataControl play(1, 7LL);
    play.SetType(4, 100LL);
    const long long cued = device.frames.load();
    if (engine.Write(cue) != 0 || engine.Write(play) != 0) return false;
    // The first frame, waited for as long as a busy machine needs; the
    // figures are taken from 300 ms after it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (device.frames.load() == cued && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool playing = device.frames.load() != cued;
    if (playing) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long long before = device.frames.load();
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += CpuSeconds() - cpuBefore;
    const long long played = device.frames.load() - before;
    frames += played;
    StreamsDataControl stop(1, 12LL);
    engine.Write(stop);
    // The engine's threads settle before the yardsticks take the processors.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return playing;
  };
  Yardsticks measured;
  bool oursFirst = true;
  for (auto _ : state) {
    const char* failure = nullptr;
    if (oursFirst && !ourRound()) failure = "the engine played no frame";
    if (!failure && !yardsticks(measured)) failure = "the yardstick gave no frame";
    if (!failure && !oursFirst && !ourRound()) failure = "the engine played no frame";
    oursFirst = !oursFirst;
    if (failure) {
      state.SkipWithError(failure);
      break;
    }
  }
  engine.Close();
  const double fps = seconds > 0 ? frames / seconds : 0;
  const double cpuMs = frames ? cpu * 1000 / double(frames) : 0;
  const double memcpyMs = measured.rounds ? measured.memcpyMs / measured.rounds : 0;
  state.counters["fps"] = fps;
  state.counters["dropped_vs_5994"] = fps < 59.94 ? (59.94 - fps) * seconds : 0;
  state.counters["cpu_ms_per_frame"] = cpuMs;
  state.counters["memcpy_ms_per_frame"] = memcpyMs;
  state.counters["cpu_over_memcpy"] = memcpyMs > 0 ? cpuMs / memcpyMs : 0;
  if (measured.ffmpegMs > 0) {
    const double ffmpegMs = measured.ffmpegMs / measured.rounds;
    state.counters["ffmpeg_ms_per_frame"] = ffmpegMs;
    state.counters["x_ffmpeg_decode_v210"] = cpuMs / ffmpegMs;
  }
}

void BM_PlaybackV210_2160p5994(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_lmrplayback");
  MemoryClip clip(StreamsFourcc("v210").Query(), V210Picture());
  Play(state, clip, nullptr, [](Yardsticks& y) {
    y.memcpyMs += MemcpyMs();
    ++y.rounds;
    return true;
  });
}

void BM_PlaybackProResHQ_2160p5994(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_lmrplayback");
  StreamsCodecRegisterModules();
  StreamsPack pack;
  if (pack.Open() != 0) {
    state.SkipWithError("no codec pack");
    return;
  }
  // One ProRes 422 HQ picture made by the pack from the v210 one.
  std::vector<uint8_t> raw = V210Picture();
  StreamsDataVideoImage source, coded;
  source.SetType(1, (long long)kWidth);
  source.SetType(2, (long long)kHeight);
  source.SetType(4, (long long)StreamsFourcc("v210").Query());
  source.SetType(5, (long long)StreamsFourcc("v210").QueryBufferSize(kWidth));
  source.SetType(10, (long long)raw.size());
  std::memcpy(source.QueryPointer(8), raw.data(), raw.size());
  coded.SetType(4, (long long)StreamsFourcc("apch").Query());
  if (pack.Do(source, coded) != 0) {
    state.SkipWithError("ProRes could not be made");
    return;
  }
  const uint8_t* p = static_cast<const uint8_t*>(coded.QueryPointer(8));
  std::vector<uint8_t> bytes(p, p + coded.QueryInt64(10));
  // The pack's decode of that picture against FFmpeg's decode and v210 pack.
  const Yardstick ffmpeg = FfmpegDecodeAndPack(bytes, 2);
  StreamsDataVideoImage again, decoded;
  again.SetType(1, (long long)kWidth);
  again.SetType(2, (long long)kHeight);
  again.SetType(4, (long long)StreamsFourcc("apch").Query());
  again.SetType(10, (long long)bytes.size());
  std::memcpy(again.QueryPointer(8), bytes.data(), bytes.size());
  decoded.SetType(4, (long long)StreamsFourcc("v210").Query());
  long long differing = -1;
  if (pack.Do(again, decoded) == 0 && !ffmpeg.v210.empty()) {
    const auto* ours = static_cast<const uint8_t*>(decoded.QueryPointer(8));
    const size_t row = size_t(decoded.QueryInt64(5)), line = StreamsFourcc("v210").QueryBufferSize(kWidth);
    differing = 0;
    for (int y = 0; y < kHeight; ++y)
      if (row < line || std::memcmp(ours + size_t(y) * row, ffmpeg.v210.data() + size_t(y) * line, line) != 0) ++differing;
  }
  std::fprintf(stderr, "check ProRes HQ decode to v210: %s FFmpeg's decoder and v210 encoder (%lld lines differ, 0 allowed)\n",
               differing == 0 ? "matches" : "DIFFERS from", differing);
  if (ffmpeg.v210.empty()) {
    state.SkipWithError("FFmpeg's decoder and v210 encoder gave no frame");
    return;
  }
  if (differing != 0) {
    state.SkipWithError("the pack's decode differs from FFmpeg's");
    return;
  }
  MemoryClip clip(StreamsFourcc("apch").Query(), bytes);
  // FFmpeg's decode and pack of 24 frames a round: every frame must come.
  Play(state, clip, &pack, [&bytes](Yardsticks& y) {
    const Yardstick round = FfmpegDecodeAndPack(bytes, 24);
    if (round.cpuPerFrame <= 0 || round.v210.size() < StreamsFourcc("v210").QueryBufferSize(kWidth) * kHeight)
      return false;
    y.ffmpegMs += round.cpuPerFrame * 1000;
    y.memcpyMs += MemcpyMs();
    ++y.rounds;
    return true;
  });
  pack.Close();
}

BENCHMARK(BM_PlaybackV210_2160p5994)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaybackProResHQ_2160p5994)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
