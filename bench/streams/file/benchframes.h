// Yardsticks of the file-module benchmarks: 2160p v210 frames, plain writes
// and reads of the same bytes, and memcpy of one frame.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "streamsfourcc.h"

namespace benchframes {

constexpr int kWidth = 3840, kHeight = 2160, kFrames = 24;

inline size_t FrameBytes() { return static_cast<size_t>(StreamsFourcc("v210").QueryBufferSize(kWidth)) * kHeight; }

inline double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Seconds to write the frames with plain pwrite calls.
inline double PlainWrite(const std::string& path, const std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  off_t at = 0;
  for (int f = 0; f < kFrames && fd >= 0; ++f, at += static_cast<off_t>(frame.size()))
    if (::pwrite(fd, frame.data(), frame.size(), at) != static_cast<ssize_t>(frame.size())) break;
  if (fd >= 0) ::close(fd);
  return Seconds(start);
}

inline double PlainRead(const std::string& path, std::vector<uint8_t>& frame) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  off_t at = 0;
  for (int f = 0; f < kFrames && fd >= 0; ++f, at += static_cast<off_t>(frame.size()))
    if (::pread(fd, frame.data(), frame.size(), at) <= 0) break;
  if (fd >= 0) ::close(fd);
  return Seconds(start);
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

}  // namespace benchframes
