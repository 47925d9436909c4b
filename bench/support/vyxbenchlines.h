// Shared pieces of the line benchmarks: test lines, the yardsticks (memcpy of
// the same lines, FFmpeg's v210 encoder and decoder, libswscale's 10-bit
// 4:2:2 to BGRA) and a fair comparison of a loop with its yardstick.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vyxbench {

// Lines per call of every loop: a 64-line frame, each line its own memory.
const int kLines = 64;

// 2 × width 10-bit samples (Cb Y Cr Y ...), the same for every benchmark.
std::vector<uint16_t> TestLine(uint32_t width);
// The test line kLines times, each line its own memory.
std::vector<uint16_t> TestFrame(uint32_t width);
// Bytes of one v210 row (48-pixel groups).
uint32_t V210RowBytes(uint32_t width);

// Runs the two loops in turn, several rounds each, and returns the best rate
// of the first divided by the best rate of the second. A loop against itself
// gives 1.
double Ratio(const std::function<void()>& ours, const std::function<void()>& yardstick);
// Puts the ratio on the benchmark's line as counter `name`.
void ReportRatio(benchmark::State& state, const char* name, double ratio);

// memcpy of kLines rows of rowBytes, each row from and to its own line.
class MemcpyLines {
public:
    explicit MemcpyLines(size_t rowBytes);
    void operator()();

private:
    size_t mRow;
    std::vector<uint8_t> mFrom, mTo;
};

// FFmpeg's v210 encoder (from planar 10-bit 4:2:2) or decoder over a frame of
// width × kLines. The decoder gets one reference-counted packet, which it
// references rather than copies.
class FFmpegV210 {
public:
    FFmpegV210(uint32_t width, bool encode);
    ~FFmpegV210();
    FFmpegV210(const FFmpegV210&) = delete;
    FFmpegV210& operator=(const FFmpegV210&) = delete;
    bool Ok() const;
    void operator()();

private:
    struct State;
    std::unique_ptr<State> mState;
};

// libswscale from planar 10-bit 4:2:2 to BGRA over width × kLines.
class SwscaleToBgra {
public:
    explicit SwscaleToBgra(uint32_t width);
    ~SwscaleToBgra();
    SwscaleToBgra(const SwscaleToBgra&) = delete;
    SwscaleToBgra& operator=(const SwscaleToBgra&) = delete;
    bool Ok() const;
    void operator()();

private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace vyxbench
