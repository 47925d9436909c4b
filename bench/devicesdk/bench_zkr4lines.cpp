// SDK line conversions at 1920 and 4096 pixels over 64 distinct lines, and a
// 4096x2160 test pattern. Each line benchmark prints its ratio to its
// yardstick measured in the same way in the same run, our time over the
// yardstick's (below 1: ours is faster): "vs_memcpy" (memcpy of
// the same lines), "vs_ffmpeg" (FFmpeg's v210 encoder or decoder over the
// same frame) and "vs_swscale" (libswscale's 10-bit 4:2:2 to BGRA or UYVY),
// each compared with ours before the timing. Every
// frame has its own pages at its own offset (vyxbench::Buffer), so no source
// and destination alias modulo 4096.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vyxbenchlines.h"
#include "zkr4testpatterngen.h"
#include "zkr4utils_lines.h"
#include "zkr4videoutilities.h"

namespace {

using vyxbench::kLines;

uint32_t Row(uint32_t w) { return CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, w); }


vyxbench::Buffer<uint32_t> V210Frame(uint32_t w) {
    const std::vector<uint16_t> line = vyxbench::TestLine(w);
    vyxbench::Buffer<uint32_t> frame(size_t(Row(w)) / 4 * kLines);
    for (int l = 0; l < kLines; ++l) PackLineData(line.data(), frame.data() + size_t(l) * Row(w) / 4, w);
    return frame;
}


// Ours (4-byte pixels, blue, green and red at byte offsets bgr) beside
// libswscale's 10-bit 4:2:2 to BGRA, compared first.
template <typename Fn>
void VsSwscale(benchmark::State& state, uint32_t w, Fn ours, const void* out, size_t stride, const uint8_t bgr[3],
               const std::string& what) {
    const vyxbench::Buffer<uint16_t> samples = vyxbench::TestFrame(w);
    vyxbench::SwscaleToBgra sws(w, samples.data(), nullptr, false);
    vyxbench::VsSwscaleRgb(state, w, ours, out, stride, bgr, sws, what);
}

// Ours beside libswscale's 10-bit 4:2:2 to 8-bit UYVY, compared first: the
// two drop the low two bits each their own way, rounding or not.
template <typename Fn>
void VsSwscaleUyvy(benchmark::State& state, uint32_t w, Fn ours, const uint8_t* out, const std::string& what) {
    const vyxbench::Buffer<uint16_t> samples = vyxbench::TestFrame(w);
    vyxbench::SwscaleToBgra sws(w, samples.data(), nullptr, false, true);
    if (!sws.Ok()) {
        vyxbench::Fail(state, "libswscale did not open");
        return;
    }
    ours();
    std::vector<uint8_t> lines;
    for (int l = 0; l < kLines; ++l)
        lines.insert(lines.end(), out + size_t(l) * w * 8, out + size_t(l) * w * 8 + size_t(w) * 2);
    if (!sws() || !vyxbench::CheckOutput(state, what.c_str(), lines.data(), sws.Output(), lines.size(),
                                         vyxbench::Samples(), 1)) {
        vyxbench::Fail(state, what + ": the two differ");
        return;
    }
    vyxbench::ReportRatio(state, "vs_swscale", vyxbench::Ratio(ours, [&] { sws(); }));
    vyxbench::NoFailures(state, sws.Failures(), "libswscale");
}

template <typename Fn>
void Run(benchmark::State& state, size_t bytes, Fn fn) {
    for (auto _ : state) {
        fn();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Memcpy(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    vyxbench::MemcpyLines copy(Row(w));
    Run(state, size_t(Row(w)) * kLines, [&] { copy(); });
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio([&] { copy(); }, [&] { copy(); }));
}

void BM_PackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const vyxbench::Buffer<uint16_t> in = vyxbench::TestFrame(w);
    vyxbench::Buffer<uint32_t> out(size_t(Row(w)) / 4 * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l)
            PackLine_16BitYUVto10BitYUV(in.data() + size_t(l) * 2 * w, out.data() + size_t(l) * Row(w) / 4, w);
    };
    Run(state, size_t(Row(w)) * kLines, ours);
    vyxbench::MemcpyLines copy(Row(w));
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
    vyxbench::VsFFmpegV210(state, w, true, ours,
                           "SDK v210 pack, " + std::to_string(w) + " wide, beside FFmpeg's encoder",
                           out.data(), out.size() * 4);
}

void BM_UnpackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const vyxbench::Buffer<uint32_t> in = V210Frame(w);
    vyxbench::Buffer<uint16_t> out(size_t(w) * 2 * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l)
            UnPack10BitYCbCrBuffer(in.data() + size_t(l) * Row(w) / 4, out.data() + size_t(l) * 2 * w, w);
    };
    Run(state, size_t(Row(w)) * kLines, ours);
    vyxbench::MemcpyLines copy(Row(w));
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
    vyxbench::VsFFmpegV210(state, w, false, ours,
                           "SDK v210 unpack, " + std::to_string(w) + " wide, beside FFmpeg's decoder",
                           out.data(), out.size() * 2);
}

// Unpacked 4:2:2 to one line of the format (bytes counted on the output side).
void BM_ConvertLine(benchmark::State& state, ZKR4FrameBufferFormat format) {
    const uint32_t w = uint32_t(state.range(0));
    const vyxbench::Buffer<uint16_t> in = vyxbench::TestFrame(w);
    const size_t row = CalcRowBytesForFormat(format, w), words = size_t(w) * 2;
    vyxbench::Buffer<uint32_t> out(words * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l)
            ConvertUnpacked10BitYCbCrToPixelFormat(in.data() + size_t(l) * 2 * w, out.data() + size_t(l) * words, w,
                                                   format);
    };
    Run(state, row * kLines, ours);
    vyxbench::MemcpyLines copy(row);
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
    const std::string what = std::string("SDK line to ") + (format == ZKR4_FBF_ARGB   ? "ARGB"
                                                             : format == ZKR4_FBF_RGBA ? "RGBA"
                                                                                       : "8-bit Y'CbCr") +
                             ", " + std::to_string(w) + " wide, beside libswscale";
    // Byte offsets of blue, green and red in the 4-byte pixels.
    static const uint8_t kArgb[3] = {0, 1, 2}, kRgba[3] = {3, 2, 1};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out.data());
    if (format == ZKR4_FBF_ARGB) VsSwscale(state, w, ours, bytes, words * 4, kArgb, what);
    if (format == ZKR4_FBF_RGBA) VsSwscale(state, w, ours, bytes, words * 4, kRgba, what);
    if (format == ZKR4_FBF_8BIT_YCBCR) VsSwscaleUyvy(state, w, ours, bytes, what);
}

// v210 lines to RGB through an unpacked line, as a capture path does.
void BM_V210ToARGB(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const vyxbench::Buffer<uint32_t> in = V210Frame(w);
    vyxbench::Buffer<uint16_t> samples(size_t(w) * 2);
    vyxbench::Buffer<RGBAlphaPixel> out(size_t(w) * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l) {
            UnPack10BitYCbCrBuffer(in.data() + size_t(l) * Row(w) / 4, samples.data(), w);
            ConvertLinetoRGB(samples.data(), out.data() + size_t(l) * w, w, false);
        }
    };
    Run(state, size_t(w) * 4 * kLines, ours);
    vyxbench::MemcpyLines copy(size_t(w) * 4);
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
    static const uint8_t kBgra[3] = {0, 1, 2};
    VsSwscale(state, w, ours, out.data(), size_t(w) * 4, kBgra,
              "SDK v210 to ARGB, " + std::to_string(w) + " wide, beside libswscale");
}

void BM_TestPattern4K(benchmark::State& state) {
    VyxTestPatternGenEx gen;
    std::vector<uint8_t> frame;
    const VyxTestPatternSelectEx pattern = VyxTestPatternSelectEx(state.range(0));
    const ZKR4FrameBufferFormat format = ZKR4FrameBufferFormat(state.range(1));
    for (auto _ : state) {
        gen.DrawTestPattern(pattern, 4096, 2160, format, frame);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

}  // namespace

BENCHMARK(BM_Memcpy)->Arg(1920)->Arg(4096);
BENCHMARK(BM_PackV210)->Arg(1920)->Arg(4096);
BENCHMARK(BM_UnpackV210)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_v210, ZKR4_FBF_10BIT_YCBCR)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_uyvy, ZKR4_FBF_8BIT_YCBCR)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_argb, ZKR4_FBF_ARGB)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_rgba, ZKR4_FBF_RGBA)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_10bit_dpx, ZKR4_FBF_10BIT_DPX)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_48bit_rgb, ZKR4_FBF_48BIT_RGB)->Arg(1920)->Arg(4096);
BENCHMARK(BM_V210ToARGB)->Arg(1920)->Arg(4096);
// Colour bars in v210 and in ARGB, zone plate in v210 (per-line math).
BENCHMARK(BM_TestPattern4K)->Args({0, 0})->Args({0, 2})->Args({13, 0})->Unit(benchmark::kMillisecond);
