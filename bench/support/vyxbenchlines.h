// Shared pieces of the line benchmarks: test lines, the yardsticks (memcpy of
// the same lines, FFmpeg's v210 encoder and decoder, libswscale's 10-bit
// 4:2:2 to BGRA) and a fair comparison of a loop with its yardstick.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct AVFrame;

namespace vyxbench {

// The start of the next buffer within its page: consecutive buffers start
// 1152 bytes apart modulo 4096, never at the few bytes apart where loads from
// one and stores to another alias in the processor's store forwarding (a
// memcpy between lines 16 bytes apart modulo 4096 falls from about 30 to
// 1.8 GB/s here).
size_t NextPageOffset();

// Gives every buffer its own pages, starting at NextPageOffset() of the first.
template <class T>
struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) {}
    T* allocate(size_t n) {
        void* base = nullptr;
        if (posix_memalign(&base, 4096, n * sizeof(T) + 4096) != 0)
            throw std::bad_alloc();
        return reinterpret_cast<T*>(static_cast<char*>(base) + NextPageOffset());
    }
    void deallocate(T* p, size_t) {
        std::free(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(4095)));
    }
    template <class U>
    bool operator==(const PageAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const PageAllocator<U>&) const { return false; }
};
// A benchmark's source or destination frame.
template <class T>
using Buffer = std::vector<T, PageAllocator<T>>;

// Lines per call of every loop: a 64-line frame, each line its own memory.
const int kLines = 64;

// 2 × width 10-bit samples (Cb Y Cr Y ...), the same for every benchmark.
std::vector<uint16_t> TestLine(uint32_t width);
// The test line kLines times, each line its own memory.
Buffer<uint16_t> TestFrame(uint32_t width);
// Bytes of one v210 row (48-pixel groups).
uint32_t V210RowBytes(uint32_t width);

// Runs the two loops in turn, several rounds each (which one goes first
// alternates from round to round), and returns the best time of ours divided
// by the best time of the yardstick: below 1, ours is faster. A loop against
// itself gives 1.
double Ratio(const std::function<void()>& ours, const std::function<void()>& yardstick);
// The best seconds per call of each, measured as Ratio() does: in seconds
// of the clock, or (kThread) of this thread's processor time, which on a busy
// machine leaves out the time other programs hold the processor.
struct Times {
    double ours, yardstick;
};
enum class Clock { kWall, kThread };
Times BestTimes(const std::function<void()>& ours, const std::function<void()>& yardstick, Clock clock = Clock::kWall);

// How CheckOutput reads the samples it compares: `bits` 8, 16 or 32 wide,
// signed or not, little-endian unless bigEndian; only every `every`-th
// sample from sample `first` counts (one component of a packed layout).
// floatScale above 0: 32-bit floats, compared as the integers they give
// multiplied by it (rounded down).
struct Samples {
    int bits = 8;
    bool isSigned = false, bigEndian = false;
    size_t first = 0, every = 1;
    double floatScale = 0;
};

// Compares our output with the yardstick's before anything is timed: the
// largest difference between corresponding samples over `bytes` bytes, on
// the benchmark's line as counter "max_diff" and printed once with the
// rounding the two may differ by. Answers whether they agree within it.
bool CheckOutput(benchmark::State& state, const char* what, const void* ours, const void* theirs, size_t bytes,
                 Samples samples, uint64_t tolerance);
// Puts the ratio on the benchmark's line as counter `name`.
void ReportRatio(benchmark::State& state, const char* name, double ratio);

// Fails the run with the reason (the first reason given stays) and answers
// false: a side that did not do its work is never timed as a fast call.
bool Fail(benchmark::State& state, const std::string& why);
// Fails the run when a side counted calls that did no work; answers whether
// none did. side names it in the reason ("FFmpeg's v210 encoder").
bool NoFailures(benchmark::State& state, long failures, const std::string& side);

// memcpy of kLines rows of rowBytes, each row from and to its own line.
class MemcpyLines {
public:
    explicit MemcpyLines(size_t rowBytes);
    void operator()();

private:
    size_t mRow;
    Buffer<uint8_t> mFrom, mTo;
};

// FFmpeg's v210 encoder (from planar 10-bit 4:2:2 holding the test line) or
// decoder over a frame of width × kLines. The encoder writes every packet
// into one buffer made at the start. The decoder gets one reference-counted packet, which it
// references rather than copies.
class FFmpegV210 {
public:
    // v210: a decoder's packet, kLines lines of V210RowBytes(width) (else
    // the test line's).
    FFmpegV210(uint32_t width, bool encode, const uint32_t* v210 = nullptr);
    ~FFmpegV210();
    FFmpegV210(const FFmpegV210&) = delete;
    FFmpegV210& operator=(const FFmpegV210&) = delete;
    bool Ok() const;
    // One frame; a call that gave no packet or no frame answers false and
    // counts in Failures().
    bool operator()();
    long Failures() const;
    // After a call: the encoder's v210 lines, or the decoder's samples as
    // 16-bit Cb Y Cr Y ... lines, kLines of them.
    std::vector<uint8_t> Output() const;
    // Runs once and compares the output with ours (bytes of v210 lines from
    // an encoder, 16-bit sample lines from a decoder), exactly, as
    // CheckOutput does.
    bool Check(benchmark::State& state, const char* what, const void* ours, size_t bytes);
    // The decoder's last frame, planar 10-bit 4:2:2 (null before the first).
    const AVFrame* Decoded() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

// libswscale from planar 10-bit 4:2:2 (limited range, the HD matrix or with
// sd the SD one) to full-range BGRA over width × kLines, from the samples
// given (16-bit Cb Y Cr Y lines, kLines of them, set out in planes once), or
// with v210 given (lines of V210RowBytes(width)) from FFmpeg's v210 decoder's
// frame of them, decoded in each call.
// With uyvy: to 8-bit UYVY 4:2:2 (limited range, no matrix) instead.
class SwscaleToBgra {
public:
    SwscaleToBgra(uint32_t width, const uint16_t* samples, const uint32_t* v210, bool sd, bool uyvy = false);
    ~SwscaleToBgra();
    SwscaleToBgra(const SwscaleToBgra&) = delete;
    SwscaleToBgra& operator=(const SwscaleToBgra&) = delete;
    bool Ok() const;
    // A call that converted fewer than kLines lines answers false and counts
    // in Failures().
    bool operator()();
    long Failures() const;
    // The last call's BGRA (or UYVY) lines.
    const uint8_t* Output() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Our 8-bit RGB lines and libswscale's round the matrix each their own way
// (each within a few steps of the exact BT.709 result, on either side of
// it), and libswscale filters chroma across neighbouring samples even at
// co-sited pixels, which the test line's chroma jumps make show: on it the
// two differ by up to 11 steps. A wrong matrix, range or channel order
// differs by far more.
const uint64_t kRgbTolerance = 12;

// Blue, green and red (at byte offsets bgr of each 4-byte pixel) of the
// pixels that carry their own chroma sample (the even ones) of kLines lines
// of width pixels, `stride` bytes apart: the two sides fill in the odd
// pixels' chroma each their own way.
std::vector<uint8_t> CositedRgb(const uint8_t* pixels, uint32_t width, size_t stride, const uint8_t bgr[3]);

// Ours (lines `stride` bytes apart of 4-byte pixels, blue, green and red at
// byte offsets bgr) beside libswscale's BGRA: compared on the co-sited
// pixels before the timing, then "vs_swscale"; a call of libswscale's that
// converts nothing fails the run.
template <typename Fn>
void VsSwscaleRgb(benchmark::State& state, uint32_t w, Fn ours, const void* out, size_t stride, const uint8_t bgr[3],
                  SwscaleToBgra& sws, const std::string& what) {
    if (!sws.Ok()) {
        Fail(state, "libswscale did not open");
        return;
    }
    static const uint8_t kBgra[3] = {0, 1, 2};
    ours();
    if (!sws() || !CheckOutput(state, what.c_str(), CositedRgb(static_cast<const uint8_t*>(out), w, stride, bgr).data(),
                               CositedRgb(sws.Output(), w, size_t(w) * 4, kBgra).data(), size_t(w / 2) * 3 * kLines, Samples(),
                               kRgbTolerance)) {
        Fail(state, what + ": the two differ");
        return;
    }
    ReportRatio(state, "vs_swscale", Ratio(ours, [&] { sws(); }));
    NoFailures(state, sws.Failures(), "libswscale");
}

// Our lines beside FFmpeg's v210 encoder or decoder: compared before the
// timing, and a call of FFmpeg's that gives no packet or frame fails the run.
template <typename Fn>
void VsFFmpegV210(benchmark::State& state, uint32_t w, bool encode, Fn ours, const std::string& what, const void* out,
                  size_t bytes) {
    FFmpegV210 ffmpeg(w, encode);
    if (!ffmpeg.Ok()) {
        Fail(state, std::string("FFmpeg's v210 ") + (encode ? "encoder" : "decoder") + " did not open");
        return;
    }
    ours();
    if (!ffmpeg.Check(state, what.c_str(), out, bytes)) {
        Fail(state, what + ": the two differ");
        return;
    }
    ReportRatio(state, "vs_ffmpeg", Ratio(ours, [&] { ffmpeg(); }));
    NoFailures(state, ffmpeg.Failures(), std::string("FFmpeg's v210 ") + (encode ? "encoder" : "decoder"));
}

}  // namespace vyxbench
