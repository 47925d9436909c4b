// Sustained write and read of 2160p v210 AVI files, each beside its
// yardsticks measured in the same run: a plain write (or read) of the same
// bytes to the same file system, and memcpy of one frame. Before timing, a
// few distinct frames are written: ffmpeg's reading of that file (the write
// check) and ours (the read check) must give the frames back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "benchframes.h"
#include "fileendpoint.h"
#include "streamsdatavideoimage.h"
#include "streamsfileavi.h"
#include "vyxbenchbrief.h"
#include "vyxbenchhome.h"

namespace {

using namespace benchframes;

// Sets the direction, connects the endpoint and opens.
StreamsErr OpenOn(StreamsFileAvi& avi, FileEndpoint& io, bool write, StreamsDataMedia* media) {
  StreamsDataFile file;
  file.SetType(write ? 2 : 3, 1LL);
  avi.Set(file);
  if (media) avi.Set(*media);
  avi.Connect(io, 1);
  return avi.Open();
}

// frames > 0: that many check frames instead of kFrames copies of frame.
Pass AviWrite(const std::string& path, const std::vector<uint8_t>& frame, int frames = 0) {
  const auto start = std::chrono::steady_clock::now();
  FileEndpoint io(path, true);
  StreamsFileAvi avi;
  StreamsDataMedia media;
  media.SetType(1, StreamsRect(0, 0, kWidth, kHeight));
  media.SetType(2, static_cast<long long>(StreamsFourccCode('v', '2', '1', '0')));
  VyxTimeBase tb;
  tb.SetFrameRate(25, 1);
  media.SetType(6, tb);
  bool ok = OpenOn(avi, io, true, &media) == 0;
  StreamsDataVideoImage image;
  image.SetType(10, static_cast<long long>(frame.size()));
  std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(image.QueryInt64(8))), frame.data(), frame.size());
  for (int f = 0; f < (frames ? frames : kFrames) && ok; ++f) {
    if (frames) CheckFrame(f, static_cast<uint8_t*>(image.QueryPointer(8)), frame.size());
    ok = avi.Write(image) == 0;
  }
  ok = avi.Close() == 0 && ok;
  return {Seconds(start), ok};
}

// read: when set, gets the frames read, back to back. Every frame must come
// whole.
Pass AviRead(const std::string& path, int frames = kFrames, std::vector<uint8_t>* read = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  FileEndpoint io(path, false);
  StreamsFileAvi avi;
  bool ok = OpenOn(avi, io, false, nullptr) == 0;
  StreamsDataVideoImage image;
  for (int f = 0; f < frames && ok; ++f) {
    image.SetType(6, static_cast<long long>(f));
    ok = avi.Read(image) == 0 && static_cast<size_t>(image.QueryInt64(10)) == FrameBytes();
    if (!ok || read == nullptr) continue;
    const auto* data = static_cast<const uint8_t*>(image.QueryPointer(8));
    if (data) read->insert(read->end(), data, data + image.QueryInt64(10));
  }
  avi.Close();
  return {Seconds(start), ok};
}

void Report(benchmark::State& state, double ours, double plain, double copy) {
  const double bytes = static_cast<double>(FrameBytes()) * kFrames * static_cast<double>(state.iterations());
  state.counters["GB_per_s"] = bytes / ours / 1e9;
  state.counters["plain_GB_per_s"] = bytes / plain / 1e9;
  state.counters["memcpy_GB_per_s"] = bytes / copy / 1e9;
  state.counters["time_vs_plain"] = ours / plain;
}

void BM_AviWrite2160pV210(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_avi");
  const std::vector<uint8_t> frame(FrameBytes(), 0x5A);
  AviWrite(home.Path() + "/check.avi", frame, kCheckFrames);
  CheckRead(state, "AVI write, read by ffmpeg, against the frames written", FfmpegPackets(home.Path() + "/check.avi"),
            CheckFrames(kCheckFrames, frame.size()));
  double copy = 0;
  Sides sides{"our AVI writer failed", "a plain write failed", true};
  for (auto _ : state) {
    if (!sides.Round(
            state, [&] { return AviWrite(home.Path() + "/ours.avi", frame); },
            [&] { return PlainWrite(home.Path() + "/plain.bin", frame); }))
      break;
    copy += Memcpy(frame);
  }
  Report(state, sides.ours, sides.plain, copy);
}

void BM_AviRead2160pV210(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_avi");
  std::vector<uint8_t> frame(FrameBytes(), 0x5A);
  AviWrite(home.Path() + "/check.avi", frame, kCheckFrames);
  std::vector<uint8_t> read;
  AviRead(home.Path() + "/check.avi", kCheckFrames, &read);
  CheckRead(state, "AVI read, against the frames written", read, CheckFrames(kCheckFrames, frame.size()));
  double written = 0, copy = 0;
  Add(state, written, AviWrite(home.Path() + "/ours.avi", frame), "our AVI writer failed");
  Add(state, written, PlainWrite(home.Path() + "/plain.bin", frame), "a plain write failed");
  Sides sides{"our AVI reader did not give every frame", "a plain read fell short", false};
  for (auto _ : state) {
    if (!sides.Round(
            state, [&] { return AviRead(home.Path() + "/ours.avi"); },
            [&] { return PlainRead(home.Path() + "/plain.bin", frame); }))
      break;
    copy += Memcpy(frame);
  }
  Report(state, sides.ours, sides.plain, copy);
}

}  // namespace

BENCHMARK(BM_AviWrite2160pV210)->Unit(benchmark::kMillisecond)->Iterations(vyxbench::FullOrBrief(3, 1));
BENCHMARK(BM_AviRead2160pV210)->Unit(benchmark::kMillisecond)->Iterations(vyxbench::FullOrBrief(3, 1));
