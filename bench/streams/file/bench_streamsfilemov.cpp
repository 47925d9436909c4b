// 2160p59.94 v210 movie writing beside the capture rate it must sustain, a
// plain write of the same bytes and memcpy of one frame, all measured in
// the same run; and random-access frame reads beside plain reads of the same
// frames. Ours and the plain yardstick run in alternating order; time_vs_plain
// is our time over the plain one's (below 1: faster). Before timing, a few
// distinct frames are written: ffmpeg's reading of that movie (the write
// check) and ours, last frame first (the read check), must give them back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "benchframes.h"
#include "fileendpoint.h"
#include "streamsdatablip.h"
#include "streamsdatavideoimage.h"
#include "streamsfilemov.h"
#include "vyxbenchhome.h"

namespace {

using namespace benchframes;

constexpr double kCaptureFps = 60000.0 / 1001.0;

void OpenOn(StreamsFileMov& mov, FileEndpoint& io, bool write) {
  StreamsDataFile file;
  file.SetType(write ? 2 : 3, 1LL);
  mov.Set(file);
  mov.Connect(io, 1);
  mov.Open();
}

// Frames with their 48 kHz stereo 24-bit audio, as a capture writes them;
// frames > 0: that many check frames instead of kFrames copies of frame.
double MovWrite(const std::string& path, const std::vector<uint8_t>& frame, int frames = 0) {
  const auto start = std::chrono::steady_clock::now();
  FileEndpoint io(path, true);
  StreamsFileMov mov;
  OpenOn(mov, io, true);
  VyxTimeBase rate;
  rate.SetFrameRate(60000, 1001);
  StreamsDataVideoImage image;
  image.SetType(1, static_cast<long long>(kWidth));
  image.SetType(2, static_cast<long long>(kHeight));
  image.SetType(4, static_cast<long long>(StreamsFourccCode('v', '2', '1', '0')));
  image.SetType(9, rate);
  image.SetType(10, static_cast<long long>(frame.size()));
  std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(image.QueryInt64(8))), frame.data(), frame.size());
  VyxAudioBase format(48000, 3, 2, 0, 0, 1);
  format.SetChannelPaired(0, true);
  StreamsDataBlip blip;
  blip.SetType(4, format);
  for (int f = 0; f < (frames ? frames : kFrames); ++f) {
    image.SetType(6, static_cast<long long>(f));
    if (frames) CheckFrame(f, static_cast<uint8_t*>(image.QueryPointer(8)), frame.size());
    mov.Write(image);
    blip.SetType(2, static_cast<long long>(format.GetFrameRequiredBufferSize(static_cast<uint32_t>(f), 60000, 1001)));
    mov.Write(blip);
  }
  mov.Close();
  return Seconds(start);
}

std::vector<int> Order() {
  std::vector<int> order(kFrames);
  for (int f = 0; f < kFrames; ++f) order[static_cast<size_t>(f)] = f;
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

double MovRandomRead(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  FileEndpoint io(path, false);
  StreamsFileMov mov;
  OpenOn(mov, io, false);
  StreamsDataVideoImage image;
  for (int f : Order()) {
    image.SetType(6, static_cast<long long>(f));
    mov.Read(image);
  }
  mov.Close();
  return Seconds(start);
}

// The check frames read last to first, back to back.
std::vector<uint8_t> MovReadBackwards(const std::string& path, int frames) {
  FileEndpoint io(path, false);
  StreamsFileMov mov;
  OpenOn(mov, io, false);
  StreamsDataVideoImage image;
  std::vector<uint8_t> read;
  for (int f = frames - 1; f >= 0; --f) {
    image.SetType(6, static_cast<long long>(f));
    if (mov.Read(image) != 0) continue;
    const auto* data = static_cast<const uint8_t*>(image.QueryPointer(8));
    if (data) read.insert(read.end(), data, data + image.QueryInt64(10));
  }
  mov.Close();
  return read;
}

double PlainRandomRead(const std::string& path, std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (int f : Order())
    if (fd < 0 || ::pread(fd, frame.data(), frame.size(), static_cast<off_t>(frame.size()) * f) <= 0) break;
  if (fd >= 0) ::close(fd);
  return Seconds(start);
}

void BM_MovWrite2160p5994V210(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_mov");
  const std::vector<uint8_t> frame(FrameBytes(), 0x5A);
  MovWrite(home.Path() + "/check.mov", frame, kCheckFrames);
  CheckRead(state, "MOV write, read by ffmpeg, against the frames written", FfmpegPackets(home.Path() + "/check.mov"),
            CheckFrames(kCheckFrames, frame.size()));
  double ours = 0, plain = 0, copy = 0;
  // The order alternates and every write's dirty pages are flushed before
  // the next write starts (untimed), so neither write is throttled by the
  // other's writeback.
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) ours += MovWrite(home.Path() + "/ours.mov", frame), ::sync();
    plain += PlainWrite(home.Path() + "/plain.bin", frame);
    ::sync();
    if (!oursFirst) ours += MovWrite(home.Path() + "/ours.mov", frame), ::sync();
    copy += Memcpy(frame);
    oursFirst = !oursFirst;
  }
  const double bytes = static_cast<double>(FrameBytes()) * kFrames * static_cast<double>(state.iterations());
  state.counters["GB_per_s"] = bytes / ours / 1e9;
  state.counters["capture_GB_per_s"] = static_cast<double>(FrameBytes()) * kCaptureFps / 1e9;
  state.counters["plain_GB_per_s"] = bytes / plain / 1e9;
  state.counters["memcpy_GB_per_s"] = bytes / copy / 1e9;
  state.counters["time_vs_plain"] = ours / plain;
  // Our time per frame over the capture's frame period (below 1: keeps up).
  state.counters["time_vs_capture"] = (static_cast<double>(FrameBytes()) * kCaptureFps) / (bytes / ours);
}

void BM_MovRandomRead2160pV210(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_mov");
  std::vector<uint8_t> frame(FrameBytes(), 0x5A);
  MovWrite(home.Path() + "/check.mov", frame, kCheckFrames);
  std::vector<uint8_t> backwards(frame.size() * kCheckFrames);
  for (int k = 0; k < kCheckFrames; ++k) CheckFrame(kCheckFrames - 1 - k, backwards.data() + frame.size() * k, frame.size());
  CheckRead(state, "MOV read last frame first, against the frames written", MovReadBackwards(home.Path() + "/check.mov", kCheckFrames),
            backwards);
  MovWrite(home.Path() + "/ours.mov", frame);
  PlainWrite(home.Path() + "/plain.bin", frame);
  ::sync();
  double ours = 0, plain = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) ours += MovRandomRead(home.Path() + "/ours.mov");
    plain += PlainRandomRead(home.Path() + "/plain.bin", frame);
    if (!oursFirst) ours += MovRandomRead(home.Path() + "/ours.mov");
    oursFirst = !oursFirst;
  }
  const double reads = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = reads / ours;
  state.counters["plain_frames_per_s"] = reads / plain;
  state.counters["time_vs_plain"] = ours / plain;
}

}  // namespace

BENCHMARK(BM_MovWrite2160p5994V210)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovRandomRead2160pV210)->Unit(benchmark::kMillisecond)->Iterations(3);
