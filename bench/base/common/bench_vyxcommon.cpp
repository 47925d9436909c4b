// Line conversions of the base library at 1920 and 4096 pixels and 3840x2160
// test-pattern frames. Each result carries "vs_memcpy": its bytes per second
// as a share of memcpy's over the same byte count, measured in this process;
// the v210 pack and unpack also carry "vs_ffmpeg", the share of FFmpeg's own
// v210 encoder or decoder over the same frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "vyxtestpatterngen.h"
#include "vyxvideoutilities.h"

namespace {

const int kLines = 64;  // lines per iteration

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Best of a few timed rounds of fn, as bytes per second.
template <typename Fn>
double MeasureRate(size_t bytesPerCall, Fn fn) {
    const int calls = int(std::max<size_t>(16, (64u << 20) / std::max<size_t>(bytesPerCall, 1)));
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < calls; ++k) fn();
        best = std::max(best, double(bytesPerCall) * calls / Seconds(t0));
    }
    return best;
}

double MemcpyRate(size_t bytes) {
    static std::map<size_t, double> cache;
    auto it = cache.find(bytes);
    if (it != cache.end()) return it->second;
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    return cache[bytes] = MeasureRate(bytes, [&] {
               std::memcpy(b.data(), a.data(), bytes);
               benchmark::DoNotOptimize(b.data());
               benchmark::ClobberMemory();
           });
}

// Wall time of a benchmark's loop, for the ratios: it stops at the first reading.
class LoopClock {
public:
    LoopClock() : mStart(std::chrono::steady_clock::now()) {}
    double Seconds() const {
        if (mSeconds < 0) mSeconds = ::Seconds(mStart);
        return mSeconds;
    }

private:
    std::chrono::steady_clock::time_point mStart;
    mutable double mSeconds = -1;
};

double RateOf(benchmark::State& state, size_t bytesPerIteration, const LoopClock& clock) {
    return double(state.iterations()) * double(bytesPerIteration) / clock.Seconds();
}

// Adds the throughput and its share of memcpy's rate over the same bytes.
void Report(benchmark::State& state, size_t bytesPerIteration, const LoopClock& clock) {
    const double ours = RateOf(state, bytesPerIteration, clock);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerIteration));
    state.counters["vs_memcpy"] = ours / MemcpyRate(bytesPerIteration);
}

void ReportAgainst(benchmark::State& state, const char* name, double yardstickRate, size_t bytesPerIteration,
                   const LoopClock& clock) {
    if (yardstickRate > 0) state.counters[name] = RateOf(state, bytesPerIteration, clock) / yardstickRate;
}

std::vector<uint16_t> TestLine(uint32_t width) {
    std::vector<uint16_t> s(size_t(width) * 2);
    for (size_t k = 0; k < s.size(); ++k) s[k] = uint16_t((k & 1) ? 64 + (k * 7) % 876 : 64 + (k * 3) % 896);
    return s;
}

uint32_t V210Row(uint32_t w) { return Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, w); }

// FFmpeg's v210 codec over a frame of kLines lines, opened once per width and direction.
class FFmpegV210 {
public:
    FFmpegV210(uint32_t width, bool encode) : mWidth(width), mEncode(encode) {
        const AVCodec* codec = encode ? avcodec_find_encoder(AV_CODEC_ID_V210) : avcodec_find_decoder(AV_CODEC_ID_V210);
        if (!codec) return;
        mCtx = avcodec_alloc_context3(codec);
        mCtx->width = int(width);
        mCtx->height = kLines;
        mCtx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
        mCtx->time_base = AVRational{1, 25};
        mCtx->thread_count = 1;
        if (avcodec_open2(mCtx, codec, nullptr) < 0) {
            avcodec_free_context(&mCtx);
            return;
        }
        mFrame = av_frame_alloc();
        mPacket = av_packet_alloc();
        if (encode) {
            mFrame->width = int(width);
            mFrame->height = kLines;
            mFrame->format = AV_PIX_FMT_YUV422P10LE;
            av_frame_get_buffer(mFrame, 64);
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < kLines; ++y) {
                    uint16_t* row = reinterpret_cast<uint16_t*>(mFrame->data[p] + y * mFrame->linesize[p]);
                    for (uint32_t x = 0; x < (p ? width / 2 : width); ++x) row[x] = uint16_t(64 + (x * 5) % 876);
                }
        } else {
            const auto line = TestLine(width);
            mData.assign(size_t(V210Row(width)) * kLines + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            for (int l = 0; l < kLines; ++l)
                Vyx_PackTo10BitYCbCrBuffer(line.data(), reinterpret_cast<uint32_t*>(mData.data() + size_t(l) * V210Row(width)),
                                           width);
        }
    }
    ~FFmpegV210() {
        av_packet_free(&mPacket);
        av_frame_free(&mFrame);
        avcodec_free_context(&mCtx);
    }
    bool Ok() const { return mCtx != nullptr; }

    void RunOnce() {
        if (mEncode) {
            avcodec_send_frame(mCtx, mFrame);
            while (avcodec_receive_packet(mCtx, mPacket) == 0) av_packet_unref(mPacket);
        } else {
            mPacket->data = mData.data();
            mPacket->size = int(size_t(V210Row(mWidth)) * kLines);
            avcodec_send_packet(mCtx, mPacket);
            while (avcodec_receive_frame(mCtx, mFrame) == 0) av_frame_unref(mFrame);
            mPacket->data = nullptr;
            mPacket->size = 0;
        }
    }

    // Bytes of v210 per second.
    static double Rate(uint32_t width, bool encode) {
        static std::map<std::pair<uint32_t, bool>, double> cache;
        auto it = cache.find({width, encode});
        if (it != cache.end()) return it->second;
        FFmpegV210 codec(width, encode);
        double rate = 0;
        if (codec.Ok()) rate = MeasureRate(size_t(V210Row(width)) * kLines, [&] { codec.RunOnce(); });
        return cache[{width, encode}] = rate;
    }

private:
    uint32_t mWidth;
    bool mEncode;
    AVCodecContext* mCtx = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    std::vector<uint8_t> mData;
};

void BM_Memcpy_V210Lines(benchmark::State& state) {
    const size_t bytes = size_t(V210Row(uint32_t(state.range(0)))) * kLines;
    std::vector<uint8_t> a(bytes, 3), b(bytes);
    const LoopClock clock;
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    Report(state, bytes, clock);
}
BENCHMARK(BM_Memcpy_V210Lines)->Arg(1920)->Arg(4096);

void BM_PackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0)), row = V210Row(w);
    const auto line = TestLine(w);
    std::vector<uint32_t> frame(size_t(row) / 4 * kLines);
    const LoopClock clock;
    for (auto _ : state) {
        for (int l = 0; l < kLines; ++l) Vyx_PackTo10BitYCbCrBuffer(line.data(), frame.data() + size_t(l) * row / 4, w);
        benchmark::ClobberMemory();
    }
    Report(state, size_t(row) * kLines, clock);
    ReportAgainst(state, "vs_ffmpeg", FFmpegV210::Rate(w, true), size_t(row) * kLines, clock);
}
BENCHMARK(BM_PackV210)->Arg(1920)->Arg(4096);

void BM_UnpackV210(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0)), row = V210Row(w);
    const auto line = TestLine(w);
    std::vector<uint32_t> frame(size_t(row) / 4 * kLines);
    for (int l = 0; l < kLines; ++l) Vyx_PackTo10BitYCbCrBuffer(line.data(), frame.data() + size_t(l) * row / 4, w);
    std::vector<uint16_t> out(size_t(w) * 2 * kLines);
    const LoopClock clock;
    for (auto _ : state) {
        for (int l = 0; l < kLines; ++l)
            Vyx_UnPack10BitYCbCrBuffer(frame.data() + size_t(l) * row / 4, out.data() + size_t(l) * 2 * w, w);
        benchmark::ClobberMemory();
    }
    Report(state, size_t(row) * kLines, clock);
    ReportAgainst(state, "vs_ffmpeg", FFmpegV210::Rate(w, false), size_t(row) * kLines, clock);
}
BENCHMARK(BM_UnpackV210)->Arg(1920)->Arg(4096);

void BM_FFmpegV210Encode(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    FFmpegV210 codec(w, true);
    if (!codec.Ok()) {
        state.SkipWithError("FFmpeg has no v210 encoder");
        return;
    }
    const LoopClock clock;
    for (auto _ : state) codec.RunOnce();
    Report(state, size_t(V210Row(w)) * kLines, clock);
}
BENCHMARK(BM_FFmpegV210Encode)->Arg(1920)->Arg(4096);

void BM_FFmpegV210Decode(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    FFmpegV210 codec(w, false);
    if (!codec.Ok()) {
        state.SkipWithError("FFmpeg has no v210 decoder");
        return;
    }
    const LoopClock clock;
    for (auto _ : state) codec.RunOnce();
    Report(state, size_t(V210Row(w)) * kLines, clock);
}
BENCHMARK(BM_FFmpegV210Decode)->Arg(1920)->Arg(4096);

// Unpacked 4:2:2 to 8-bit RGBA (bytes counted on the RGBA side).
void BM_422ToRGBA(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0));
    const auto line = TestLine(w);
    std::vector<Vyx_RGBAlphaPixel> out(size_t(w) * kLines);
    const LoopClock clock;
    for (auto _ : state) {
        for (int l = 0; l < kLines; ++l) Vyx_ConvertLinetoRGB(line.data(), out.data() + size_t(l) * w, w, w < 1280);
        benchmark::ClobberMemory();
    }
    Report(state, size_t(w) * 4 * kLines, clock);
}
BENCHMARK(BM_422ToRGBA)->Arg(1920)->Arg(4096);

// v210 lines to 8-bit RGBA through the format dispatcher.
void BM_V210ToRGBA(benchmark::State& state) {
    const uint32_t w = uint32_t(state.range(0)), row = V210Row(w);
    const auto line = TestLine(w);
    std::vector<uint32_t> frame(size_t(row) / 4 * kLines);
    for (int l = 0; l < kLines; ++l) Vyx_PackTo10BitYCbCrBuffer(line.data(), frame.data() + size_t(l) * row / 4, w);
    std::vector<Vyx_RGBAlphaPixel> out(size_t(w) * kLines);
    const LoopClock clock;
    for (auto _ : state) {
        for (int l = 0; l < kLines; ++l)
            Vyx_ConvertPixelFormatToRGBA(frame.data() + size_t(l) * row / 4, out.data() + size_t(l) * w, w,
                                         Vyx_PixelFormat_YCbCr10, false);
        benchmark::ClobberMemory();
    }
    Report(state, size_t(w) * 4 * kLines, clock);
}
BENCHMARK(BM_V210ToRGBA)->Arg(1920)->Arg(4096);

// --- 3840 x 2160 frames ---

const uint32_t kUhdWidth = 3840, kUhdHeight = 2160;

size_t UhdFrameBytes(Vyx_PixelFormat format) {
    return size_t(Vyx_CalcRowBytesForFormat(format, kUhdWidth)) * kUhdHeight;
}

void BM_Memset_UhdFrame(benchmark::State& state) {
    const size_t bytes = UhdFrameBytes(Vyx_PixelFormat(state.range(0)));
    std::vector<uint8_t> frame(bytes);
    int fill = 0;
    const LoopClock clock;
    for (auto _ : state) {
        std::memset(frame.data(), ++fill, bytes);
        benchmark::ClobberMemory();
    }
    Report(state, bytes, clock);
}
BENCHMARK(BM_Memset_UhdFrame)->Arg(Vyx_PixelFormat_YCbCr10)->Arg(Vyx_PixelFormat_ARGB8)->Unit(benchmark::kMillisecond);

void BM_Memcpy_UhdFrame(benchmark::State& state) {
    const size_t bytes = UhdFrameBytes(Vyx_PixelFormat(state.range(0)));
    std::vector<uint8_t> a(bytes, 5), b(bytes);
    const LoopClock clock;
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    Report(state, bytes, clock);
}
BENCHMARK(BM_Memcpy_UhdFrame)->Arg(Vyx_PixelFormat_YCbCr10)->Arg(Vyx_PixelFormat_ARGB8)->Unit(benchmark::kMillisecond);

// args: pattern, pixel format
void BM_TestPatternUhd(benchmark::State& state) {
    VyxTestPatternGen gen;
    std::vector<uint8_t> frame;
    const auto pattern = VyxTestPatternSelect(state.range(0));
    const auto format = Vyx_PixelFormat(state.range(1));
    const LoopClock clock;
    for (auto _ : state) {
        if (!gen.DrawTestPattern(pattern, kUhdWidth, kUhdHeight, format, frame)) {
            state.SkipWithError("pattern not drawn");
            return;
        }
        benchmark::DoNotOptimize(frame.data());
    }
    Report(state, frame.size(), clock);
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
