// Yardsticks of the file-module benchmarks: 2160p v210 frames, plain writes
// and reads of the same bytes, and memcpy of one frame; the frames a check
// writes, and ffmpeg's reading of a file.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "streamsfourcc.h"
#include "vyxbenchlines.h"

namespace benchframes {

constexpr int kWidth = 3840, kHeight = 2160, kFrames = 24;

inline size_t FrameBytes() { return static_cast<size_t>(StreamsFourcc("v210").QueryBufferSize(kWidth)) * kHeight; }

inline double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Seconds of one pass of a side over the frames, and whether it did all its
// work: every frame written or read whole, every call answering success.
struct Pass {
  double seconds = 0;
  bool ok = false;
};

// Adds the pass to its side's total; a pass that did not do its work fails
// the run with the reason (the first reason stays) and answers false, so
// that it is never timed as a fast one.
inline bool Add(benchmark::State& state, double& total, const Pass& pass, const char* why) {
  total += pass.seconds;
  if (!pass.ok && !state.error_occurred()) state.SkipWithError(why);
  return pass.ok;
}

// Our side and the plain one, taking turns to go first from round to round,
// each pass's seconds added to its side's total. With flush, every pass's
// dirty pages go to disk (untimed) before the next starts, so that neither
// is throttled by the other's writeback.
struct Sides {
  const char* oursFailed;
  const char* plainFailed;
  bool flush;
  double ours = 0, plain = 0;
  bool oursFirst = true;
  // One round; false, and nothing run, once the run has failed.
  template <class Ours, class Plain>
  bool Round(benchmark::State& state, const Ours& oursPass, const Plain& plainPass) {
    if (state.error_occurred()) return false;
    for (const bool mine : {oursFirst, !oursFirst}) {
      if (mine)
        Add(state, ours, oursPass(), oursFailed);
      else
        Add(state, plain, plainPass(), plainFailed);
      if (flush) ::sync();
    }
    oursFirst = !oursFirst;
    return !state.error_occurred();
  }
};

// The frames written with plain pwrite calls.
inline Pass PlainWrite(const std::string& path, const std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0;
  off_t at = 0;
  for (int f = 0; f < kFrames && ok; ++f, at += static_cast<off_t>(frame.size()))
    ok = ::pwrite(fd, frame.data(), frame.size(), at) == static_cast<ssize_t>(frame.size());
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  return {Seconds(start), ok};
}

inline Pass PlainRead(const std::string& path, std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  bool ok = fd >= 0;
  off_t at = 0;
  for (int f = 0; f < kFrames && ok; ++f, at += static_cast<off_t>(frame.size()))
    ok = ::pread(fd, frame.data(), frame.size(), at) == static_cast<ssize_t>(frame.size());
  if (fd >= 0) ::close(fd);
  return {Seconds(start), ok};
}

inline double Memcpy(const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> to(frame.size());
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    std::memcpy(to.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(to.data());
  }
  return Seconds(start);
}

// Frames of the checks: a few, each different along its bytes and from the
// others, so that a frame out of place or shifted shows.
constexpr int kCheckFrames = 3;
inline void CheckFrame(int f, uint8_t* to, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) to[i] = static_cast<uint8_t>(i * 131 + (i >> 11) * 7 + static_cast<size_t>(f) * 29);
}
inline std::vector<uint8_t> CheckFrames(int count, size_t bytes) {
  std::vector<uint8_t> all(bytes * static_cast<size_t>(count));
  for (int f = 0; f < count; ++f) CheckFrame(f, all.data() + bytes * static_cast<size_t>(f), bytes);
  return all;
}

// What ffmpeg reads from a file (or a numbered sequence), packet after
// packet as stored (no decoding); empty when it reads nothing.
inline std::vector<uint8_t> FfmpegPackets(const std::string& input) {
  const std::string command = "ffmpeg -v error -nostdin -i '" + input + "' -map 0:v:0 -c copy -f rawvideo pipe:1";
  std::vector<uint8_t> out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::vector<uint8_t> chunk(1 << 20);
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
  ::pclose(pipe);
  return out;
}

// Compares the frames read with those written, byte for byte; a short read
// or a difference fails the check and the run.
inline void CheckRead(benchmark::State& state, const std::string& what, const std::vector<uint8_t>& read,
                      const std::vector<uint8_t>& written) {
  if (read.size() != written.size()) {
    std::fprintf(stderr, "check %s: DIFFERS from the frames written (%zu bytes read, %zu written)\n", what.c_str(),
                 read.size(), written.size());
    state.counters["max_diff"] = benchmark::Counter(-1);
    state.SkipWithError((what + ": not the frames written").c_str());
    return;
  }
  if (!vyxbench::CheckOutput(state, what.c_str(), read.data(), written.data(), read.size(), vyxbench::Samples(), 0))
    state.SkipWithError((what + ": not the frames written").c_str());
}

}  // namespace benchframes
