// A 2160p DPX sequence written and read one module and one file per frame,
// in frames per second, beside the yardstick measured in the same run: plain
// writes (or reads) of the same header and pixel bytes to one file a frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "fileendpoint.h"
#include "streamsdatavideoimage.h"
#include "streamsfiledpx.h"
#include "vyxbenchhome.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160, kFrames = 12;
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * 4 * kHeight;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

std::string FramePath(const std::string& dir, const char* stem, int frame) {
  char name[64];
  std::snprintf(name, sizeof name, "/%s%04d.dpx", stem, frame);
  return dir + name;
}

double PlainWrite(const std::string& dir, const std::vector<uint8_t>& header, const std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    const int fd = ::open(FramePath(dir, "plain", f).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) break;
    const bool ok = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
                    ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    ::close(fd);
    if (!ok) break;
  }
  return Seconds(start);
}

double PlainRead(const std::string& dir, std::vector<uint8_t>& header, std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    const int fd = ::open(FramePath(dir, "plain", f).c_str(), O_RDONLY);
    if (fd < 0) break;
    const bool ok = ::read(fd, header.data(), header.size()) > 0 && ::read(fd, frame.data(), frame.size()) > 0;
    ::close(fd);
    if (!ok) break;
  }
  return Seconds(start);
}

StreamsErr OpenOn(StreamsFileDpx& dpx, FileEndpoint& io, bool write) {
  StreamsDataFile file;
  file.SetType(write ? 2 : 3, 1LL);
  dpx.Set(file);
  dpx.Connect(io, 1);
  return dpx.Open();
}

double DpxWrite(const std::string& dir, StreamsDataVideoImage& image) {
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    FileEndpoint io(FramePath(dir, "ours", f), true);
    StreamsFileDpx dpx;
    if (OpenOn(dpx, io, true) != 0) break;
    image.SetType(6, static_cast<long long>(f));
    dpx.Write(image);
  }
  return Seconds(start);
}

double DpxRead(const std::string& dir, StreamsDataVideoImage& image) {
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    FileEndpoint io(FramePath(dir, "ours", f), false);
    StreamsFileDpx dpx;
    if (OpenOn(dpx, io, false) != 0) break;
    image.SetType(6, static_cast<long long>(f));
    dpx.Read(image);
  }
  return Seconds(start);
}

StreamsDataVideoImage Image() {
  StreamsDataVideoImage image;
  image.SetType(4, static_cast<long long>(StreamsFourccCode('R', '1', '0', 'k')));
  image.SetType(1, static_cast<long long>(kWidth));
  image.SetType(2, static_cast<long long>(kHeight));
  image.SetType(5, static_cast<long long>(kWidth) * 4);
  image.SetType(10, static_cast<long long>(kFrameBytes));
  std::memset(image.QueryPointer(8), 0x5A, kFrameBytes);
  return image;
}

void Report(benchmark::State& state, double ours, double plain) {
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["fps"] = frames / ours;
  state.counters["plain_fps"] = frames / plain;
  state.counters["time_vs_plain"] = ours / plain;
}

void BM_DpxSequenceWrite2160p(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_dpx");
  StreamsDataVideoImage image = Image();
  const std::vector<uint8_t> header(StreamsFileDpx::kHeaderSize, 0);
  const std::vector<uint8_t> frame(kFrameBytes, 0x5A);
  double ours = 0, plain = 0;
  for (auto _ : state) {
    ours += DpxWrite(home.Path(), image);
    plain += PlainWrite(home.Path(), header, frame);
  }
  Report(state, ours, plain);
}

void BM_DpxSequenceRead2160p(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_dpx");
  StreamsDataVideoImage image = Image();
  std::vector<uint8_t> header(StreamsFileDpx::kHeaderSize, 0);
  std::vector<uint8_t> frame(kFrameBytes, 0x5A);
  DpxWrite(home.Path(), image);
  PlainWrite(home.Path(), header, frame);
  double ours = 0, plain = 0;
  for (auto _ : state) {
    ours += DpxRead(home.Path(), image);
    plain += PlainRead(home.Path(), header, frame);
  }
  Report(state, ours, plain);
}

}  // namespace

BENCHMARK(BM_DpxSequenceWrite2160p)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DpxSequenceRead2160p)->Unit(benchmark::kMillisecond)->Iterations(3);
