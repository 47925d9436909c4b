// SDK line conversions at 1920 and 4096 pixels beside memcpy of the same
// bytes and beside FFmpeg's own v210 encoder and decoder, and a 4096x2160
// test pattern. Counters "vs_memcpy" give the speed as a share of memcpy's
// measured in this process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "zkr4testpatterngen.h"
#include "zkr4utils_lines.h"
#include "zkr4videoutilities.h"

namespace {

const int kLines = 64;  // lines per iteration

double MemcpyBytesPerSecond(size_t bytes) {
    static std::map<size_t, double> cache;
    auto it = cache.find(bytes);
    if (it != cache.end()) return it->second;
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    const int reps = int(std::max<size_t>(64, (256u << 20) / bytes));
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < reps; ++k) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return cache[bytes] = double(bytes) * reps / s;
}

void Report(benchmark::State& state, size_t bytesPerIteration, double seconds) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerIteration));
    const double ours = double(bytesPerIteration) * double(state.iterations()) / seconds;
    state.counters["vs_memcpy"] = ours / MemcpyBytesPerSecond(bytesPerIteration);
}

std::vector<uint16_t> BarsLine(uint32_t width) {
    std::vector<uint16_t> s(size_t(width) * 2);
    for (size_t k = 0; k < s.size(); ++k) s[k] = uint16_t((k & 1) ? 64 + (k * 7) % 876 : 64 + (k * 3) % 896);
    return s;
}

template <typename Fn>
void RunLines(benchmark::State& state, size_t outBytesPerLine, Fn fn) {
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < kLines; ++l) fn(l);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, outBytesPerLine * kLines, seconds);
}

void BM_Memcpy(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const size_t bytes = CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, w) * size_t(kLines);
    std::vector<uint8_t> a(bytes, 3), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_PackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const auto line = BarsLine(w);
    const uint32_t row = CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, w);
    std::vector<uint32_t> frame(size_t(row) / 4 * kLines);
    RunLines(state, row, [&](int l) { PackLine_16BitYUVto10BitYUV(line.data(), frame.data() + size_t(l) * row / 4, w); });
}

void BM_UnpackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const auto line = BarsLine(w);
    const uint32_t row = CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, w);
    std::vector<uint32_t> frame(size_t(row) / 4 * kLines);
    for (int l = 0; l < kLines; ++l) PackLineData(line.data(), frame.data() + size_t(l) * row / 4, w);
    std::vector<uint16_t> out(size_t(w) * 2);
    RunLines(state, row, [&](int l) { UnPack10BitYCbCrBuffer(frame.data() + size_t(l) * row / 4, out.data(), w); });
}

void BM_ConvertLine(benchmark::State& state, ZKR4FrameBufferFormat format) {
    const uint32_t w = uint32_t(state.range(0));
    const auto line = BarsLine(w);
    std::vector<uint32_t> out(size_t(w) * 2);
    RunLines(state, CalcRowBytesForFormat(format, w),
             [&](int) { ConvertUnpacked10BitYCbCrToPixelFormat(line.data(), out.data(), w, format); });
}

// FFmpeg's v210 encoder over a frame of kLines lines from planar 10-bit 4:2:2.
void BM_FFmpegV210Encode(benchmark::State& state) {
    const int w = int(state.range(0));
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_V210);
    if (!codec) {
        state.SkipWithError("no v210 encoder");
        return;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = w;
    ctx->height = kLines;
    ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    ctx->time_base = AVRational{1, 25};
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        state.SkipWithError("v210 encoder does not open");
        avcodec_free_context(&ctx);
        return;
    }
    AVFrame* frame = av_frame_alloc();
    frame->width = w;
    frame->height = kLines;
    frame->format = AV_PIX_FMT_YUV422P10LE;
    av_frame_get_buffer(frame, 64);
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < kLines; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(frame->data[p] + y * frame->linesize[p]);
            for (int x = 0; x < (p ? w / 2 : w); ++x) row[x] = uint16_t(64 + (x * 5) % 876);
        }
    AVPacket* pkt = av_packet_alloc();
    double seconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        avcodec_send_frame(ctx, frame);
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            bytes = size_t(pkt->size);
            av_packet_unref(pkt);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, bytes ? bytes : size_t(CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, uint32_t(w))) * kLines, seconds);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

// FFmpeg's v210 decoder over the same frame size.
void BM_FFmpegV210Decode(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_V210);
    if (!codec) {
        state.SkipWithError("no v210 decoder");
        return;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = int(w);
    ctx->height = kLines;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        state.SkipWithError("v210 decoder does not open");
        avcodec_free_context(&ctx);
        return;
    }
    const uint32_t row = CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, w);
    const auto line = BarsLine(w);
    std::vector<uint8_t> data(size_t(row) * kLines + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    for (int l = 0; l < kLines; ++l) PackLineData(line.data(), reinterpret_cast<uint32_t*>(data.data() + size_t(l) * row), w);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double seconds = 0;
    for (auto _ : state) {
        pkt->data = data.data();
        pkt->size = int(size_t(row) * kLines);
        const auto t0 = std::chrono::steady_clock::now();
        avcodec_send_packet(ctx, pkt);
        while (avcodec_receive_frame(ctx, frame) == 0) av_frame_unref(frame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, size_t(row) * kLines, seconds);
    av_frame_free(&frame);
    pkt->data = nullptr;
    pkt->size = 0;
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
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
BENCHMARK(BM_FFmpegV210Encode)->Arg(1920)->Arg(4096);
BENCHMARK(BM_FFmpegV210Decode)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_v210, ZKR4_FBF_10BIT_YCBCR)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_uyvy, ZKR4_FBF_8BIT_YCBCR)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_argb, ZKR4_FBF_ARGB)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_10bit_dpx, ZKR4_FBF_10BIT_DPX)->Arg(1920)->Arg(4096);
BENCHMARK_CAPTURE(BM_ConvertLine, to_48bit_rgb, ZKR4_FBF_48BIT_RGB)->Arg(1920)->Arg(4096);
// Colour bars in v210 and in ARGB, zone plate in v210 (per-line math).
BENCHMARK(BM_TestPattern4K)->Args({0, 0})->Args({0, 2})->Args({13, 0})->Unit(benchmark::kMillisecond);
