// A 2160p DPX sequence written and read one module and one file per frame,
// in frames per second, beside the yardstick measured in the same run: plain
// writes (or reads) of the same header and pixel bytes to one file a frame.
// Before timing, a few distinct frames are written: the pixel bytes of each
// file, where its header says they start (the write check), and ours read
// back (the read check) must be the frames.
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
#include "streamsfiledpx.h"
#include "vyxbenchbrief.h"
#include "vyxbenchhome.h"

namespace {

// These constants share names with those in benchframes, so the file imports just Add and Pass by
// name and qualifies the rest; a using directive for the whole namespace would make kFrames
// ambiguous.
constexpr int kWidth = 3840, kHeight = 2160, kFrames = 12;
// Four bytes a pixel without row padding: 3840 * 4 = 15360 a row, times 2160 rows = 33177600
// bytes.
constexpr size_t kFrameBytes = static_cast<size_t>(kWidth) * 4 * kHeight;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Frame 7 of stem "plain" becomes dir/plain0007.dpx. The stems keep the check, module and plain
// sequences apart in one directory.
std::string FramePath(const std::string& dir, const char* stem, int frame) {
  char name[64];
  std::snprintf(name, sizeof name, "/%s%04d.dpx", stem, frame);
  return dir + name;
}

using benchframes::Add;
using benchframes::Pass;

// Path building, open and close are inside the timed span, as they are in DpxWrite, so both sides
// pay the cost of one file per frame.
Pass PlainWrite(const std::string& dir, const std::vector<uint8_t>& header, const std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (int f = 0; f < kFrames && ok; ++f) {
    const int fd = ::open(FramePath(dir, "plain", f).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    // The header goes first and the pixels follow at the file position it leaves. A short write
    // counts as a failure.
    ok = fd >= 0 && ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
         ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    // close stands left of && so that the descriptor is released even after a failed write, and an
    // error it reports fails the pass.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
  }
  return {Seconds(start), ok};
}

// Every file's header and pixels read whole.
Pass PlainRead(const std::string& dir, std::vector<uint8_t>& header, std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (int f = 0; f < kFrames && ok; ++f) {
    const int fd = ::open(FramePath(dir, "plain", f).c_str(), O_RDONLY);
    // The sizes of the two buffers decide how much is read, so they must match what PlainWrite
    // wrote.
    ok = fd >= 0 && ::read(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
         ::read(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    if (fd >= 0) ::close(fd);
  }
  return {Seconds(start), ok};
}

// The module is told its direction and given its endpoint before Open. Callers declare io ahead of
// dpx, so the endpoint is destroyed after the module that uses it.
StreamsErr OpenOn(StreamsFileDpx& dpx, FileEndpoint& io, bool write) {
  StreamsDataFile file;
  file.SetType(write ? 2 : 3, 1LL);
  dpx.Set(file);
  dpx.Connect(io, 1);
  return dpx.Open();
}

// stem "check": that many check frames instead of kFrames of the image's.
Pass DpxWrite(const std::string& dir, StreamsDataVideoImage& image, const char* stem = "ours",
              int frames = kFrames) {
  // Built as a std::string because == on two char pointers would compare addresses, not text.
  const bool check = std::string(stem) == "check";
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (int f = 0; f < frames && ok; ++f) {
    FileEndpoint io(FramePath(dir, stem, f), true);
    StreamsFileDpx dpx;
    ok = OpenOn(dpx, io, true) == 0;
    if (!ok) break;
    image.SetType(6, static_cast<long long>(f));
    // Overwrites the caller's pixels in place, so after a check pass the image holds the last
    // check frame until it is rebuilt.
    if (check) benchframes::CheckFrame(f, static_cast<uint8_t*>(image.QueryPointer(8)), kFrameBytes);
    ok = dpx.Write(image) == 0;
    // Close runs even when Write failed, and the trailing ok keeps that earlier failure.
    ok = dpx.Close() == 0 && ok;
  }
  return {Seconds(start), ok};
}

// read: when set, gets the frames read, back to back.
// Every frame must come whole.
Pass DpxRead(const std::string& dir, StreamsDataVideoImage& image, const char* stem = "ours", int frames = kFrames,
             std::vector<uint8_t>* read = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (int f = 0; f < frames && ok; ++f) {
    FileEndpoint io(FramePath(dir, stem, f), false);
    StreamsFileDpx dpx;
    ok = OpenOn(dpx, io, false) == 0;
    if (!ok) break;
    image.SetType(6, static_cast<long long>(f));
    ok = dpx.Read(image) == 0 && static_cast<size_t>(image.QueryInt64(10)) == kFrameBytes;
    // Timed passes give no vector and skip the copy below, so it never counts as reading time.
    if (!ok || read == nullptr) continue;
    const auto* data = static_cast<const uint8_t*>(image.QueryPointer(8));
    if (data) read->insert(read->end(), data, data + image.QueryInt64(10));
  }
  return {Seconds(start), ok};
}

// The pixel bytes of each file of a sequence, from the image offset in its
// header (bytes 4 to 7, in the byte order of the magic number), back to back.
std::vector<uint8_t> PixelsInFiles(const std::string& dir, const char* stem, int frames) {
  std::vector<uint8_t> all;
  for (int f = 0; f < frames; ++f) {
    const int fd = ::open(FramePath(dir, stem, f).c_str(), O_RDONLY);
    // Stopping early leaves the result short, which CheckRead reports as a size mismatch.
    if (fd < 0) break;
    uint8_t head[8] = {};
    const bool big = ::pread(fd, head, 8, 0) == 8 && std::memcmp(head, "SDPX", 4) == 0;
    // An offset of 2048 is stored as 00 00 08 00 after "SDPX" and as 00 08 00 00 otherwise; either
    // way the 08 lands in bits 8 to 15.
    const uint32_t offset = big ? uint32_t(head[4]) << 24 | uint32_t(head[5]) << 16 | uint32_t(head[6]) << 8 | head[7]
                                : uint32_t(head[7]) << 24 | uint32_t(head[6]) << 16 | uint32_t(head[5]) << 8 | head[4];
    std::vector<uint8_t> pixels(kFrameBytes);
    const ssize_t n = ::pread(fd, pixels.data(), pixels.size(), static_cast<off_t>(offset));
    ::close(fd);
    if (n <= 0) break;
    // Appends just the bytes that were read, so a truncated file also shows up as a size mismatch.
    all.insert(all.end(), pixels.begin(), pixels.begin() + n);
  }
  return all;
}

StreamsDataVideoImage Image() {
  StreamsDataVideoImage image;
  image.SetType(4, static_cast<long long>(StreamsFourccCode('R', '1', '0', 'k')));
  image.SetType(1, static_cast<long long>(kWidth));
  image.SetType(2, static_cast<long long>(kHeight));
  image.SetType(5, static_cast<long long>(kWidth) * 4);
  // The size is set before the pixel pointer is asked for, since the memset below fills that many
  // bytes.
  image.SetType(10, static_cast<long long>(kFrameBytes));
  std::memset(image.QueryPointer(8), 0x5A, kFrameBytes);
  return image;
}

// Both times are totals over all rounds. With 3 iterations there are 36 frames: 1.8 s for ours and
// 1.2 s for plain give 20 fps, 30 fps and a ratio of 1.5.
void Report(benchmark::State& state, double ours, double plain) {
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["fps"] = frames / ours;
  state.counters["plain_fps"] = frames / plain;
  state.counters["time_vs_plain"] = ours / plain;
}

void BM_DpxSequenceWrite2160p(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_dpx");
  StreamsDataVideoImage image = Image();
  // The plain side needs the header's length, not its content, so zeros do.
  const std::vector<uint8_t> header(StreamsFileDpx::kHeaderSize, 0);
  const std::vector<uint8_t> frame(kFrameBytes, 0x5A);
  // The Pass is dropped: its time is not wanted, and missing or wrong pixels are caught by the
  // comparison that follows.
  DpxWrite(home.Path(), image, "check", benchframes::kCheckFrames);
  benchframes::CheckRead(state, "DPX write, pixels at the header's offset, against the frames written",
                         PixelsInFiles(home.Path(), "check", benchframes::kCheckFrames),
                         benchframes::CheckFrames(benchframes::kCheckFrames, kFrameBytes));
  // The check left its pattern in the pixels; rebuilding restores the 0x5A fill, so both sides
  // write the same pixel bytes.
  image = Image();
  benchframes::Sides sides{"our DPX writer failed", "a plain write failed", true};
  for (auto _ : state)
    if (!sides.Round(
            state, [&] { return DpxWrite(home.Path(), image); },
            [&] { return PlainWrite(home.Path(), header, frame); }))
      break;
  Report(state, sides.ours, sides.plain);
}

void BM_DpxSequenceRead2160p(benchmark::State& state) {
  vyxbench::PrivateHome home("bench_dpx");
  StreamsDataVideoImage image = Image();
  // Not const, unlike in the write benchmark, because PlainRead reads into both buffers.
  std::vector<uint8_t> header(StreamsFileDpx::kHeaderSize, 0);
  std::vector<uint8_t> frame(kFrameBytes, 0x5A);
  DpxWrite(home.Path(), image, "check", benchframes::kCheckFrames);
  std::vector<uint8_t> read;
  DpxRead(home.Path(), image, "check", benchframes::kCheckFrames, &read);
  benchframes::CheckRead(state, "DPX read, against the frames written", read,
                         benchframes::CheckFrames(benchframes::kCheckFrames, kFrameBytes));
  image = Image();
  // Needed as the total Add accumulates into, but not reported; the two calls prepare the files
  // for the loop and fail the run if either sequence is incomplete.
  double written = 0;
  Add(state, written, DpxWrite(home.Path(), image), "our DPX writer failed");
  Add(state, written, PlainWrite(home.Path(), header, frame), "a plain write failed");
  // No flush between rounds, since the read passes write nothing to the files.
  benchframes::Sides sides{"our DPX reader did not give every frame", "a plain read fell short", false};
  for (auto _ : state)
    if (!sides.Round(
            state, [&] { return DpxRead(home.Path(), image); },
            [&] { return PlainRead(home.Path(), header, frame); }))
      break;
  Report(state, sides.ours, sides.plain);
}

}  // namespace

// The iteration count is fixed instead of chosen by the library. Each iteration runs both sides
// and the syncs, so the milliseconds shown cover all of that; the counters separate the sides.
BENCHMARK(BM_DpxSequenceWrite2160p)->Unit(benchmark::kMillisecond)->Iterations(vyxbench::FullOrBrief(3, 1));
BENCHMARK(BM_DpxSequenceRead2160p)->Unit(benchmark::kMillisecond)->Iterations(vyxbench::FullOrBrief(3, 1));
