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
#include "vyxbenchbrief.h"
#include "vyxbenchhome.h"

namespace {

using namespace benchframes;

constexpr double kCaptureFps = 60000.0 / 1001.0;

StreamsErr OpenOn(StreamsFileMov& mov, FileEndpoint& io, bool write) {
  StreamsDataFile file;
  file.SetType(write ? 2 : 3, 1LL);
  mov.Set(file);
  mov.Connect(io, 1);
  return mov.Open();
}

// Frames with their 48 kHz stereo 24-bit audio, as a capture writes them;
// frames > 0: that many check frames instead of kFrames copies of frame.
Pass MovWrite(const std::string& path, const std::vector<uint8_t>& frame, int frames = 0) {
  const auto start = std::chrono::steady_clock::now();
  FileEndpoint io(path, true);
  StreamsFileMov mov;
  bool ok = OpenOn(mov, io, true) == 0;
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
  for (int f = 0; f < (frames ? frames : kFrames) && ok; ++f) {
    image.SetType(6, static_cast<long long>(f));
    if (frames) CheckFrame(f, static_cast<uint8_t*>(image.QueryPointer(8)), frame.size());
    ok = mov.Write(image) == 0;
    blip.SetType(2, static_cast<long long>(format.GetFrameRequiredBufferSize(static_cast<uint32_t>(f), 60000, 1001)));
    ok = ok && mov.Write(blip) == 0;
  }
  ok = mov.Close() == 0 && ok;
  return {Seconds(start), ok};
}

std::vector<int> Order() {
  std::vector<int> order(kFrames);
  for (int f = 0; f < kFrames; ++f) order[static_cast<size_t>(f)] = f;
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

// Every frame must come whole.
Pass MovRandomRead(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  FileEndpoint io(path, false);
  StreamsFileMov mov;
  bool ok = OpenOn(mov, io, false) == 0;
  StreamsDataVideoImage image;
  for (int f : Order()) {
    if (!ok) break;
    image.SetType(6, static_cast<long long>(f));
    ok = mov.Read(image) == 0 && static_cast<size_t>(image.QueryInt64(10)) == FrameBytes();
  }
  mov.Close();
  return {Seconds(start), ok};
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

Pass PlainRandomRead(const std::string& path, std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  bool ok = fd >= 0;
  for (int f : Order()) {
    if (!ok) break;
    ok = ::pread(fd, frame.data(), frame.size(), static_cast<off_t>(frame.size()) * f) ==
         static_cast<ssize_t>(frame.size());
  }
  if (fd >= 0) ::close(fd);
  return {Seconds(start), ok};
}

void BM_MovWrite2160p5994V210(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_mov");
  const std::vector<uint8_t> frame(FrameBytes(), 0x5A);
  MovWrite(home.Path() + "/check.mov", frame, kCheckFrames);
  CheckRead(state, "MOV write, read by ffmpeg, against the frames written", FfmpegPackets(home.Path() + "/check.mov"),
            CheckFrames(kCheckFrames, frame.size()));
  double copy = 0;
  Sides sides{"our movie writer failed", "a plain write failed", true};
  for (auto _ : state) {
    if (!sides.Round(
            state, [&] { return MovWrite(home.Path() + "/ours.mov", frame); },
            [&] { return PlainWrite(home.Path() + "/plain.bin", frame); }))
      break;
    copy += Memcpy(frame);
  }
  const double ours = sides.ours, plain = sides.plain;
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
  double written = 0;
  Add(state, written, MovWrite(home.Path() + "/ours.mov", frame), "our movie writer failed");
  Add(state, written, PlainWrite(home.Path() + "/plain.bin", frame), "a plain write failed");
  ::sync();
  Sides sides{"our movie reader did not give every frame", "a plain read fell short", false};
  for (auto _ : state)
    if (!sides.Round(
            state, [&] { return MovRandomRead(home.Path() + "/ours.mov"); },
            [&] { return PlainRandomRead(home.Path() + "/plain.bin", frame); }))
      break;
  const double ours = sides.ours, plain = sides.plain;
  const double reads = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = reads / ours;
  state.counters["plain_frames_per_s"] = reads / plain;
  state.counters["time_vs_plain"] = ours / plain;
}

}  // namespace

BENCHMARK(BM_MovWrite2160p5994V210)->Unit(benchmark::kMillisecond)->Iterations(vyxbench::FullOrBrief(3, 1));
BENCHMARK(BM_MovRandomRead2160pV210)->Unit(benchmark::kMillisecond)->Iterations(vyxbench::FullOrBrief(3, 1));
