/*
 * Builds deterministic 10-bit test lines, times one callable against another and checks that both
 * sides give matching samples. The FFmpeg and libswscale yardsticks do their setup in their
 * constructors, where a failed step shows up later as Ok() being false. Each call of theirs then
 * converts one frame of kLines lines and counts a failure when it could not. Callers test Ok(),
 * run a comparison, take the ratio, and pass the failure count to NoFailures(), so an idle
 * yardstick can't pass for a fast one. When set up for v210 input, the libswscale yardstick owns
 * an FFmpeg decoder and scales that decoder's frame.
 */
#include "vyxbenchlines.h"

#include "vyxbenchbrief.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace vyxbench {

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU time of the calling thread only: work that a timed function hands to other threads is not
// counted.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Seconds of `calls` back-to-back runs on the clock, as time per call.
double TimeRound(const std::function<void()>& fn, int calls, Clock clock) {
    const auto t0 = std::chrono::steady_clock::now();
    const double thread0 = clock == Clock::kThread ? ThreadSeconds() : 0;
    for (int k = 0; k < calls; ++k) {
        fn();
        // Makes the compiler treat memory as observed after each call, so it can't drop stores
        // whose results nobody reads.
        benchmark::ClobberMemory();
    }
    return (clock == Clock::kThread ? ThreadSeconds() - thread0 : Seconds(t0)) / calls;
}

// The test line on every line, in planes: the yardsticks see our samples.
void FillPlanar(AVFrame* frame, uint32_t width) {
    const std::vector<uint16_t> line = TestLine(width);
    for (int y = 0; y < kLines; ++y) {
        // Rows are reached through linesize, in bytes, because FFmpeg may pad each row beyond its
        // samples; the cast to 16-bit samples comes after the offset.
        auto* luma = reinterpret_cast<uint16_t*>(frame->data[0] + y * frame->linesize[0]);
        auto* cb = reinterpret_cast<uint16_t*>(frame->data[1] + y * frame->linesize[1]);
        auto* cr = reinterpret_cast<uint16_t*>(frame->data[2] + y * frame->linesize[2]);
        for (uint32_t p = 0; p < width / 2; ++p) {
            cb[p] = line[4 * p];
            luma[2 * p] = line[4 * p + 1];
            cr[p] = line[4 * p + 2];
            luma[2 * p + 1] = line[4 * p + 3];
        }
    }
}

AVFrame* PlanarFrame(uint32_t width) {
    AVFrame* frame = av_frame_alloc();
    frame->width = int(width);
    frame->height = kLines;
    frame->format = AV_PIX_FMT_YUV422P10LE;
    // av_frame_free also sets the pointer to null, so a failed allocation skips the fill and
    // returns null, which the yardsticks' Ok() turns into false.
    if (av_frame_get_buffer(frame, 64) < 0) av_frame_free(&frame);
    if (frame) FillPlanar(frame, width);
    return frame;
}

}  // namespace

std::vector<uint16_t> TestLine(uint32_t width) {
    std::vector<uint16_t> s(size_t(width) * 2);
    // Even positions are chroma and odd ones luma, kept in 64 to 959 and 64 to 939, inside the
    // 10-bit limited range. The line starts 64, 71, 70, 85; at k = 300 the chroma has wrapped, 900
    // % 896 = 4, giving 68.
    for (size_t k = 0; k < s.size(); ++k) s[k] = uint16_t((k & 1) ? 64 + (k * 7) % 876 : 64 + (k * 3) % 896);
    return s;
}

size_t NextPageOffset() {
    static std::atomic<size_t> next{0};
    // Successive calls give 0, 1152, 2304, 3456, then 4608 % 4096 = 512. The result is a multiple
    // of 64 and stays below 4096. PageAllocator depends on that bound: it allocates 4096 spare
    // bytes and finds the base again by masking the pointer down to its page.
    return next.fetch_add(1152, std::memory_order_relaxed) % 4096 / 64 * 64;
}

Buffer<uint16_t> TestFrame(uint32_t width) {
    const std::vector<uint16_t> line = TestLine(width);
    Buffer<uint16_t> frame;
    for (int l = 0; l < kLines; ++l) frame.insert(frame.end(), line.begin(), line.end());
    return frame;
}

// Rounds up to whole groups of 48 pixels, 128 bytes each. Width 1920 is 40 groups, 5120 bytes;
// width 1280 needs 27 groups, 3456 bytes, so its rows end in padding.
uint32_t V210RowBytes(uint32_t width) { return (width + 47) / 48 * 48 * 8 / 3; }

Times BestTimes(const std::function<void()>& ours, const std::function<void()>& yardstick, Clock clock) {
    // About 20 ms a round for the slower of the two, eight rounds (a brief
    // run: two rounds of one call).
    const bool brief = Brief();
    // One call of each sizes the rounds by the slower side, and both sides then run the same
    // number of calls.
    const double probe = brief ? 0 : std::max(TimeRound(ours, 1, clock), TimeRound(yardstick, 1, clock));
    // A probe of 50 µs gives 400 calls a round, and one of 30 ms gives the minimum of 2. The 1e-9
    // floor prevents a division by zero and caps the count at 20 million, which fits an int.
    const int calls = brief ? 1 : std::max(2, int(0.02 / std::max(probe, 1e-9)));
    const int rounds = brief ? 2 : 8;
    // The minimum is kept rather than the mean, since interruptions only ever add time to a round.
    double bestOurs = 1e30, bestYardstick = 1e30;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so neither always meets the caches
        // (or the clock) the other left.
        if (round % 2 == 0) {
            bestOurs = std::min(bestOurs, TimeRound(ours, calls, clock));
            bestYardstick = std::min(bestYardstick, TimeRound(yardstick, calls, clock));
        } else {
            bestYardstick = std::min(bestYardstick, TimeRound(yardstick, calls, clock));
            bestOurs = std::min(bestOurs, TimeRound(ours, calls, clock));
        }
    }
    return {bestOurs, bestYardstick};
}

double Ratio(const std::function<void()>& ours, const std::function<void()>& yardstick) {
    const Times t = BestTimes(ours, yardstick);
    return t.ours / t.yardstick;
}

namespace {

int64_t SampleAt(const uint8_t* p, const Samples& f) {
    const int n = f.bits / 8;
    uint64_t v = 0;
    // Byte k of the loop lands at bit 8 * k, and big-endian input is read from its last byte. The
    // 16-bit big-endian bytes 0x12 0x34 thus give 0x1234 on any host.
    for (int k = 0; k < n; ++k) v |= uint64_t(p[f.bigEndian ? n - 1 - k : k]) << (8 * k);
    // Needs bits to be 32, as the value is reinterpreted as a float. With a scale of 255, 0.5
    // becomes 127 (127.5 rounded down).
    if (f.floatScale > 0) {
        const uint32_t bits = uint32_t(v);
        float x;
        std::memcpy(&x, &bits, 4);
        return int64_t(std::floor(double(x) * f.floatScale));
    }
    // Two's complement by hand: 16-bit 0xFFFE is 65534, and 65534 - 65536 gives -2.
    if (f.isSigned && f.bits < 64 && (v >> (f.bits - 1)) & 1) return int64_t(v) - (int64_t(1) << f.bits);
    return int64_t(v);
}

}  // namespace

bool CheckOutput(benchmark::State& state, const char* what, const void* ours, const void* theirs, size_t bytes,
                 Samples f, uint64_t tolerance) {
    const auto* a = static_cast<const uint8_t*>(ours);
    const auto* b = static_cast<const uint8_t*>(theirs);
    uint64_t worst = 0;
    size_t differing = 0, at = 0, compared = 0;
    const size_t size = size_t(f.bits / 8), step = size * std::max<size_t>(f.every, 1);
    // Offsets are in bytes: 8-bit samples with first 1 and every 4 read bytes 1, 5, 9 and so on.
    // An every of 0 counts as 1, or the loop would not advance. A trailing partial sample is left
    // out, and when nothing is compared worst stays 0 and the answer is true.
    for (size_t i = f.first * size; i + size <= bytes; i += step, ++compared) {
        const int64_t x = SampleAt(a + i, f), y = SampleAt(b + i, f);
        const uint64_t d = x > y ? uint64_t(x - y) : uint64_t(y - x);
        if (d) ++differing;
        // The strict comparison keeps the offset of the first sample that reaches the largest
        // difference.
        if (d > worst) worst = d, at = i;
    }
    const bool ok = worst <= tolerance;
    // Benchmark functions run more than once: the check prints once.
    static std::set<std::string> printed;
    // Keyed by the text of what: a repeated label is still compared and still sets the counter,
    // but prints nothing, even if its result has changed.
    if (printed.insert(what).second)
        std::fprintf(stderr,
                     "check %s: %s the yardstick's (largest difference %llu at byte %zu, %zu of %zu samples differ; "
                     "%llu allowed)\n",
                     what, ok ? (worst ? "within rounding of" : "equal to") : "DIFFERS from", (unsigned long long)worst, at,
                     differing, compared, (unsigned long long)tolerance);
    state.counters["max_diff"] = benchmark::Counter(double(worst));
    return ok;
}

void ReportRatio(benchmark::State& state, const char* name, double ratio) {
    state.counters[name] = benchmark::Counter(ratio);
}

bool Fail(benchmark::State& state, const std::string& why) {
    // The guard keeps the most specific reason: when FFmpegV210::Check() has already failed the
    // run, the caller's general "the two differ" does not replace it.
    if (!state.error_occurred()) state.SkipWithError(why.c_str());
    return false;
}

bool NoFailures(benchmark::State& state, long failures, const std::string& side) {
    if (failures == 0) return true;
    return Fail(state, side + " did no work in " + std::to_string(failures) + " calls");
}

// Both buffers are written during construction, so their memory is already backed by pages when
// the timing starts.
MemcpyLines::MemcpyLines(size_t rowBytes) : mRow(rowBytes), mFrom(rowBytes * kLines, 3), mTo(rowBytes * kLines) {}

void MemcpyLines::operator()() {
    for (int l = 0; l < kLines; ++l) std::memcpy(mTo.data() + l * mRow, mFrom.data() + l * mRow, mRow);
}

// Owns the FFmpeg objects; the free calls accept null, so a half-finished setup is cleaned up too.
// The context's opaque pointer borrows output without a reference, so output is released last.
struct FFmpegV210::State {
    bool encode = false;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVBufferRef* output = nullptr;  // the encoder's one packet buffer
    long failures = 0;
    ~State() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
        av_buffer_unref(&output);
    }
};

namespace {

// Every packet of the encoder lands in the one buffer made at the start, as
// ours writes into the caller's line: no allocation per call.
int OneBuffer(AVCodecContext* ctx, AVPacket* packet, int) {
    AVBufferRef* output = static_cast<AVBufferRef*>(ctx->opaque);
    // The padding counts towards the space needed, so the constructor allocates it on top of the
    // v210 lines.
    if (output == nullptr || size_t(packet->size) + AV_INPUT_BUFFER_PADDING_SIZE > output->size)
        return AVERROR(EINVAL);
    // The packet gets its own reference. Unreferencing it after each call drops only that one, and
    // the buffer stays for the next packet and for Output().
    packet->buf = av_buffer_ref(output);
    if (packet->buf == nullptr) return AVERROR(ENOMEM);
    packet->data = packet->buf->data;
    return 0;
}

}  // namespace

FFmpegV210::FFmpegV210(uint32_t width, bool encode, const uint32_t* v210) : mState(new State) {
    State& s = *mState;
    s.encode = encode;
    const AVCodec* codec = encode ? avcodec_find_encoder(AV_CODEC_ID_V210) : avcodec_find_decoder(AV_CODEC_ID_V210);
    // Leaves ctx null, which is what Ok() tests.
    if (!codec) return;
    s.ctx = avcodec_alloc_context3(codec);
    s.ctx->width = int(width);
    s.ctx->height = kLines;
    s.ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    s.ctx->time_base = AVRational{1, 25};
    // Keeps the codec's work on the calling thread, where Clock::kThread can count it. It also
    // avoids the delay of frame threading: operator() expects a frame straight after each packet.
    s.ctx->thread_count = 1;
    if (encode) {
        s.output = av_buffer_alloc(int(V210RowBytes(width)) * kLines + AV_INPUT_BUFFER_PADDING_SIZE);
        s.ctx->opaque = s.output;
        s.ctx->get_encode_buffer = OneBuffer;
    }
    if (avcodec_open2(s.ctx, codec, nullptr) < 0) {
        // Resets ctx to null, so Ok() reports the failed open.
        avcodec_free_context(&s.ctx);
        return;
    }
    s.packet = av_packet_alloc();
    if (encode) {
        s.frame = PlanarFrame(width);
        return;
    }
    s.frame = av_frame_alloc();
    const int bytes = int(V210RowBytes(width)) * kLines;
    if (av_new_packet(s.packet, bytes) < 0) {
        // The frame already exists here, so dropping the context is what makes Ok() false.
        avcodec_free_context(&s.ctx);
        return;
    }
    if (v210) {
        std::memcpy(s.packet->data, v210, size_t(bytes));
        return;
    }
    const std::vector<uint16_t> line = TestLine(width);
    for (int l = 0; l < kLines; ++l) {
        uint32_t* row = reinterpret_cast<uint32_t*>(s.packet->data + size_t(l) * V210RowBytes(width));
        // The samples are ORed into the words below, so these must start at zero; this also clears
        // the row's padding. Sample 4, for instance, goes into word 1 at bit 10.
        std::memset(row, 0, V210RowBytes(width));
        // Three samples a word; the line's last word may hold fewer.
        for (size_t n = 0; n < line.size(); ++n) row[n / 3] |= uint32_t(line[n]) << (10 * (n % 3));
    }
}

FFmpegV210::~FFmpegV210() = default;

bool FFmpegV210::Ok() const { return mState->ctx != nullptr && mState->frame != nullptr; }

bool FFmpegV210::operator()() {
    State& s = *mState;
    bool ok = false;
    if (!Ok()) {
    } else if (s.encode) {
        // Packets are drained until the encoder has no more, so that it accepts the next frame.
        // The call succeeds if at least one packet held all kLines rows.
        if (avcodec_send_frame(s.ctx, s.frame) == 0)
            while (avcodec_receive_packet(s.ctx, s.packet) == 0) {
                ok = ok || s.packet->size >= int(V210RowBytes(uint32_t(s.ctx->width))) * kLines;
                av_packet_unref(s.packet);
            }
    } else {
        // The last frame stays until the next call, for Output().
        av_frame_unref(s.frame);
        // The packet is never unreferenced here: the same one is sent again on every call.
        ok = avcodec_send_packet(s.ctx, s.packet) == 0 && avcodec_receive_frame(s.ctx, s.frame) == 0 &&
             s.frame->height == kLines;
    }
    // A call on a yardstick that never opened counts as a failure as well.
    if (!ok) ++s.failures;
    return ok;
}

long FFmpegV210::Failures() const { return mState->failures; }

std::vector<uint8_t> FFmpegV210::Output() const {
    const State& s = *mState;
    const uint32_t width = uint32_t(s.ctx ? s.ctx->width : 0);
    std::vector<uint8_t> out;
    if (s.encode) {
        // The packet's bytes are in the one buffer.
        if (s.output) out.assign(s.output->data, s.output->data + size_t(V210RowBytes(width)) * kLines);
        return out;
    }
    if (!s.frame->data[0]) return out;
    // Two samples a pixel at two bytes each make 4 bytes a pixel, with no gap between lines,
    // whatever padding the decoder's planes have.
    out.resize(size_t(width) * 4 * kLines);
    auto* to = reinterpret_cast<uint16_t*>(out.data());
    for (int y = 0; y < kLines; ++y) {
        const auto* luma = reinterpret_cast<const uint16_t*>(s.frame->data[0] + y * s.frame->linesize[0]);
        const auto* cb = reinterpret_cast<const uint16_t*>(s.frame->data[1] + y * s.frame->linesize[1]);
        const auto* cr = reinterpret_cast<const uint16_t*>(s.frame->data[2] + y * s.frame->linesize[2]);
        for (uint32_t p = 0; p < width / 2; ++p, to += 4) {
            to[0] = cb[p];
            to[1] = luma[2 * p];
            to[2] = cr[p];
            to[3] = luma[2 * p + 1];
        }
    }
    return out;
}

const AVFrame* FFmpegV210::Decoded() const {
    const State& s = *mState;
    // Null for an encoder too, whose frame is its input.
    return !s.encode && s.frame && s.frame->data[0] ? s.frame : nullptr;
}

bool FFmpegV210::Check(benchmark::State& state, const char* what, const void* ours, size_t bytes) {
    // Runs the codec first so that Output() holds this call's result; a failure here also raises
    // Failures().
    if (!(*this)()) return Fail(state, std::string(what) + ": FFmpeg gave no frame to compare");
    const std::vector<uint8_t> theirs = Output();
    if (theirs.size() < bytes) return Fail(state, std::string(what) + ": FFmpeg gave fewer bytes than ours");
    Samples samples;
    // Encoder output is compared as whole 32-bit words, each packing three samples, so a reported
    // difference is not a step of one sample. With a tolerance of 0 only equality passes.
    samples.bits = mState->encode ? 32 : 16;
    return CheckOutput(state, what, ours, theirs.data(), std::min(bytes, theirs.size()), samples, 0);
}

// Exactly one source is used: in, filled once from samples, or decoder, which makes a new frame on
// each call.
struct SwscaleToBgra::State {
    SwsContext* sws = nullptr;
    AVFrame* in = nullptr;
    std::unique_ptr<FFmpegV210> decoder;
    std::vector<uint8_t> out;
    int outStride = 0;
    long failures = 0;
    ~State() {
        sws_freeContext(sws);
        av_frame_free(&in);
    }
};

SwscaleToBgra::SwscaleToBgra(uint32_t width, const uint16_t* samples, const uint32_t* v210, bool sd, bool uyvy)
    : mState(new State) {
    State& s = *mState;
    if (v210) {
        s.decoder.reset(new FFmpegV210(width, false, v210));
    } else {
        // Used for its allocation: the test line it comes with is overwritten by the caller's
        // samples.
        s.in = PlanarFrame(width);
        for (int y = 0; s.in && y < kLines; ++y) {
            const uint16_t* line = samples + size_t(y) * 2 * width;
            auto* luma = reinterpret_cast<uint16_t*>(s.in->data[0] + y * s.in->linesize[0]);
            auto* cb = reinterpret_cast<uint16_t*>(s.in->data[1] + y * s.in->linesize[1]);
            auto* cr = reinterpret_cast<uint16_t*>(s.in->data[2] + y * s.in->linesize[2]);
            for (uint32_t p = 0; p < width / 2; ++p) {
                cb[p] = line[4 * p];
                luma[2 * p] = line[4 * p + 1];
                cr[p] = line[4 * p + 2];
                luma[2 * p + 1] = line[4 * p + 3];
            }
        }
    }
    // Source and destination sizes are equal, so the work is format conversion without resizing.
    s.sws = sws_getContext(int(width), kLines, AV_PIX_FMT_YUV422P10LE, int(width), kLines,
                           uyvy ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (s.sws && !uyvy) {
        const int* matrix = sws_getCoefficients(sd ? SWS_CS_ITU601 : SWS_CS_ITU709);
        // The source range is 0 (limited) and the destination range 1 (full). Brightness 0 and 1
        // << 16, which is 1.0 in 16.16 fixed point, for contrast and saturation leave the picture
        // unadjusted.
        sws_setColorspaceDetails(s.sws, matrix, 0, matrix, 1, 0, 1 << 16, 1 << 16);
    }
    s.outStride = int(width) * (uyvy ? 2 : 4);
    s.out.resize(size_t(s.outStride) * kLines);
}

SwscaleToBgra::~SwscaleToBgra() = default;

bool SwscaleToBgra::Ok() const {
    return mState->sws != nullptr && (mState->decoder ? mState->decoder->Ok() : mState->in != nullptr);
}

bool SwscaleToBgra::operator()() {
    State& s = *mState;
    uint8_t* dst[4] = {s.out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {s.outStride, 0, 0, 0};
    // With a decoder, s.in is null, so a failed decode leaves in null and the call is counted as
    // failed instead of scaling an old frame.
    const AVFrame* in = s.decoder && Ok() && (*s.decoder)() ? s.decoder->Decoded() : s.in;
    const bool ok = Ok() && in && sws_scale(s.sws, in->data, in->linesize, 0, kLines, dst, dstStride) == kLines;
    if (!ok) ++s.failures;
    return ok;
}

long SwscaleToBgra::Failures() const { return mState->failures; }

const uint8_t* SwscaleToBgra::Output() const { return mState->out.data(); }

std::vector<uint8_t> CositedRgb(const uint8_t* pixels, uint32_t width, size_t stride, const uint8_t bgr[3]) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(width / 2) * 3 * kLines);
    // Output is tightly packed and in blue, green, red order whatever the input's stride and
    // layout, so two images can be compared byte by byte. With width 4 and bgr {2, 1, 0}, each
    // line gives bytes 2, 1, 0, 10, 9, 8.
    for (int l = 0; l < kLines; ++l)
        for (size_t p = 0; p < width; p += 2)
            for (int c = 0; c < 3; ++c) rgb.push_back(pixels[size_t(l) * stride + 4 * p + bgr[c]]);
    return rgb;
}

}  // namespace vyxbench
