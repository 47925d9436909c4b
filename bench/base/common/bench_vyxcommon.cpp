// Line conversions of the base library at 1920 and 4096 pixels over 64
// distinct lines, and 3840x2160 test-pattern frames. Each line benchmark
// prints its ratio to its yardstick measured in the same way in the same run,
// our time over the yardstick's (below 1: ours is faster):
// "vs_memcpy" (memcpy of the same lines or frame), "vs_ffmpeg" (FFmpeg's v210
// encoder or decoder over the same frame), "vs_swscale" (libswscale's 10-bit
// 4:2:2 to BGRA over the same frame, after FFmpeg's v210 decoder for v210).
// "vs_traffic" (the pack row: reading its samples and writing as many bytes
// as its v210, with no work). The v210 pack and unpack rows are labelled with the kernel path in use and,
// when that is wider than AVX2, add "vs_avx2": the AVX2 kernels over the
// same lines. VYX_VECTOR_PATH runs the program on a narrower path
// (VYX_VECTOR_PATH=avx2 on a processor with AVX-512).
#include <benchmark/benchmark.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>
#include <string>
#include <vector>

#include "vyxbenchlines.h"
#include "vyxlinekernels.h"
#include "vyxtestpatterngen.h"
#include "vyxvideoutilities.h"

namespace {

using vyxbench::kLines;

uint32_t V210Row(uint32_t w) { return Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, w); }

template <typename Fn>
void Run(benchmark::State& state, size_t bytes, Fn fn) {
    for (auto _ : state) {
        fn();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}



vyxbench::Buffer<uint32_t> V210Frame(uint32_t w) {
    const std::vector<uint16_t> line = vyxbench::TestLine(w);
    vyxbench::Buffer<uint32_t> frame(size_t(V210Row(w)) / 4 * kLines);
    for (int l = 0; l < kLines; ++l) Vyx_PackTo10BitYCbCrBuffer(line.data(), frame.data() + size_t(l) * V210Row(w) / 4, w);
    return frame;
}

void BM_Memcpy_V210Lines(benchmark::State& state) {
    vyxbench::MemcpyLines copy(V210Row(uint32_t(state.range(0))));
    Run(state, size_t(V210Row(uint32_t(state.range(0)))) * kLines, [&] { copy(); });
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio([&] { copy(); }, [&] { copy(); }));
}
BENCHMARK(BM_Memcpy_V210Lines)->Arg(1920)->Arg(4096);

// Labels a v210 row with the path in use; beside the AVX2 kernels when that
// path is wider.
template <typename Ours, typename OnTable>
void VsAvx2(benchmark::State& state, Ours ours, OnTable onTable) {
    const vyxkernels::Table& active = vyxkernels::Active();
    state.SetLabel(active.name);
    const vyxkernels::Table* avx2 = vyxkernels::TableFor(vyxkernels::Path::AVX2);
    if (avx2 == nullptr || !vyxkernels::Allows(vyxkernels::Path::AVX512)) return;
    vyxbench::ReportRatio(state, "vs_avx2", vyxbench::Ratio(ours, [&] { onTable(*avx2); }));
}

// The memory traffic of a v210 pack alone: for each whole group of 48
// pixels, 192 bytes of 16-bit samples read and 128 bytes written, no work
// between (the loads only folded together so that none is left out). Its
// time is about the least any pack of these lines can take.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void ReadWriteOnly(const uint16_t* in, uint32_t* out, uint32_t w, uint32_t row) {
    for (int l = 0; l < kLines; ++l) {
        const auto* s = reinterpret_cast<const __m256i*>(in + size_t(l) * 2 * w);
        auto* d = reinterpret_cast<__m256i*>(out + size_t(l) * row / 4);
        for (uint32_t g = 0; g < w / 48; ++g, s += 6, d += 4) {
            const __m256i a = _mm256_loadu_si256(s), b = _mm256_loadu_si256(s + 1), c = _mm256_loadu_si256(s + 2);
            const __m256i e = _mm256_loadu_si256(s + 3), f = _mm256_loadu_si256(s + 4), h = _mm256_loadu_si256(s + 5);
            _mm256_storeu_si256(d, a);
            _mm256_storeu_si256(d + 1, _mm256_xor_si256(b, c));
            _mm256_storeu_si256(d + 2, e);
            _mm256_storeu_si256(d + 3, _mm256_xor_si256(f, h));
        }
    }
}
#endif

void BM_PackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0)), row = V210Row(w);
    const vyxbench::Buffer<uint16_t> in = vyxbench::TestFrame(w);
    vyxbench::Buffer<uint32_t> out(size_t(row) / 4 * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l)
            Vyx_PackTo10BitYCbCrBuffer(in.data() + size_t(l) * 2 * w, out.data() + size_t(l) * row / 4, w);
    };
    Run(state, size_t(row) * kLines, ours);
    vyxbench::MemcpyLines copy(row);
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
#if defined(__x86_64__)
    if (vyxkernels::Allows(vyxkernels::Path::AVX2)) {
        vyxbench::Buffer<uint32_t> scratch(out.size());
        vyxbench::ReportRatio(state, "vs_traffic", vyxbench::Ratio(ours, [&] {
            ReadWriteOnly(in.data(), scratch.data(), w, row);
            benchmark::DoNotOptimize(scratch.data());
        }));
    }
#endif
    VsAvx2(state, ours, [&](const vyxkernels::Table& t) {
        for (int l = 0; l < kLines; ++l) t.packV210(in.data() + size_t(l) * 2 * w, out.data() + size_t(l) * row / 4, w);
    });
    vyxbench::VsFFmpegV210(state, w, true, ours,
                           "v210 pack, " + std::to_string(w) + " wide, beside FFmpeg's encoder",
                           out.data(), out.size() * 4);
}
BENCHMARK(BM_PackV210)->Arg(1920)->Arg(4096);

void BM_UnpackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0)), row = V210Row(w);
    const vyxbench::Buffer<uint32_t> in = V210Frame(w);
    vyxbench::Buffer<uint16_t> out(size_t(w) * 2 * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l)
            Vyx_UnPack10BitYCbCrBuffer(in.data() + size_t(l) * row / 4, out.data() + size_t(l) * 2 * w, w);
    };
    Run(state, size_t(row) * kLines, ours);
    vyxbench::MemcpyLines copy(row);
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
    VsAvx2(state, ours, [&](const vyxkernels::Table& t) {
        for (int l = 0; l < kLines; ++l)
            t.unpackV210(in.data() + size_t(l) * row / 4, out.data() + size_t(l) * 2 * w, w);
    });
    vyxbench::VsFFmpegV210(state, w, false, ours,
                           "v210 unpack, " + std::to_string(w) + " wide, beside FFmpeg's decoder",
                           out.data(), out.size() * 2);
}
BENCHMARK(BM_UnpackV210)->Arg(1920)->Arg(4096);

// The RGBA yardsticks: memcpy of the RGBA lines, and libswscale over the
// same frame (with v210: FFmpeg's v210 decoder, then libswscale), whose BGRA
// lines (the byte order of ours) are compared with ours before the timing.
template <typename Fn>
void ReportRgba(benchmark::State& state, uint32_t w, Fn ours, const Vyx_RGBAlphaPixel* out,
                vyxbench::SwscaleToBgra& sws, const std::string& what) {
    vyxbench::MemcpyLines copy(size_t(w) * 4);
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
    static const uint8_t kBgra[3] = {0, 1, 2};
    vyxbench::VsSwscaleRgb(state, w, ours, out, size_t(w) * 4, kBgra, sws, what);
}

// Unpacked 4:2:2 to 8-bit RGBA (bytes counted on the RGBA side).
void BM_422ToRGBA(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const vyxbench::Buffer<uint16_t> in = vyxbench::TestFrame(w);
    vyxbench::Buffer<Vyx_RGBAlphaPixel> out(size_t(w) * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l)
            Vyx_ConvertLinetoRGB(in.data() + size_t(l) * 2 * w, out.data() + size_t(l) * w, w, w < 1280);
    };
    Run(state, size_t(w) * 4 * kLines, ours);
    vyxbench::SwscaleToBgra sws(w, in.data(), nullptr, w < 1280);
    ReportRgba(state, w, ours, out.data(), sws, "4:2:2 to RGBA, " + std::to_string(w) + " wide, beside libswscale");
}
BENCHMARK(BM_422ToRGBA)->Arg(1920)->Arg(4096);

// v210 lines to 8-bit RGBA through the format dispatcher.
void BM_V210ToRGBA(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0)), row = V210Row(w);
    const vyxbench::Buffer<uint32_t> in = V210Frame(w);
    vyxbench::Buffer<Vyx_RGBAlphaPixel> out(size_t(w) * kLines);
    auto ours = [&] {
        for (int l = 0; l < kLines; ++l)
            Vyx_ConvertPixelFormatToRGBA(in.data() + size_t(l) * row / 4, out.data() + size_t(l) * w, w,
                                         Vyx_PixelFormat_YCbCr10, false);
    };
    Run(state, size_t(w) * 4 * kLines, ours);
    if (row != vyxbench::V210RowBytes(w)) {
        vyxbench::Fail(state, "our v210 rows are not FFmpeg's");
        return;
    }
    vyxbench::SwscaleToBgra sws(w, nullptr, in.data(), false);
    ReportRgba(state, w, ours, out.data(), sws,
               "v210 to RGBA, " + std::to_string(w) + " wide, beside FFmpeg's decoder and libswscale");
}
BENCHMARK(BM_V210ToRGBA)->Arg(1920)->Arg(4096);

// --- 3840 x 2160 frames ---

const uint32_t kUhdWidth = 3840, kUhdHeight = 2160;

size_t UhdFrameBytes(Vyx_PixelFormat format) {
    return size_t(Vyx_CalcRowBytesForFormat(format, kUhdWidth)) * kUhdHeight;
}

// memcpy of a whole frame of the given bytes: the frames' yardstick.
class FrameCopy {
public:
    explicit FrameCopy(size_t bytes) : mFrom(bytes, 5), mTo(bytes) {}
    void operator()() { std::memcpy(mTo.data(), mFrom.data(), mTo.size()); }

private:
    vyxbench::Buffer<uint8_t> mFrom, mTo;
};

void BM_Memset_UhdFrame(benchmark::State& state) {
    const size_t bytes = UhdFrameBytes(Vyx_PixelFormat(state.range(0)));
    vyxbench::Buffer<uint8_t> frame(bytes);
    int fill = 0;
    auto ours = [&] { std::memset(frame.data(), ++fill, bytes); };
    Run(state, bytes, ours);
    FrameCopy copy(bytes);
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
}
BENCHMARK(BM_Memset_UhdFrame)->Arg(Vyx_PixelFormat_YCbCr10)->Arg(Vyx_PixelFormat_ARGB8)->Unit(benchmark::kMillisecond);

// args: pattern, pixel format
void BM_TestPatternUhd(benchmark::State& state) {
    VyxTestPatternGen gen;
    std::vector<uint8_t> frame;
    const auto pattern = VyxTestPatternSelect(state.range(0));
    const auto format = Vyx_PixelFormat(state.range(1));
    bool drawn = true;
    auto ours = [&] { drawn = gen.DrawTestPattern(pattern, kUhdWidth, kUhdHeight, format, frame) && drawn; };
    Run(state, UhdFrameBytes(format), ours);
    if (!drawn) {
        state.SkipWithError("pattern not drawn");
        return;
    }
    FrameCopy copy(frame.size());
    vyxbench::ReportRatio(state, "vs_memcpy", vyxbench::Ratio(ours, [&] { copy(); }));
}
BENCHMARK(BM_TestPatternUhd)
    ->Args({VyxTestPatt_ColorBars100, Vyx_PixelFormat_YCbCr10})
    ->Args({VyxTestPatt_MultiPattern, Vyx_PixelFormat_YCbCr10})
    ->Args({VyxTestPatt_ZonePlate, Vyx_PixelFormat_YCbCr10})
    ->Args({VyxTestPatt_SlantRamp, Vyx_PixelFormat_YCbCr10})
    ->Args({VyxTestPatt_ColorBars100, Vyx_PixelFormat_ARGB8})
    ->Args({VyxTestPatt_ZonePlate, Vyx_PixelFormat_ARGB8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
