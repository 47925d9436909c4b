// Every conversion kernel over whole 1920x1080 and 3840x2160 frames on one
// thread, on this processor's best path. Counters beside the frames per
// second and bytes per second, all measured in the same run as processor
// time of this thread; each is our time over the yardstick's (below 1: ours
// is faster):
//   vs_memcpy  memcpy of the larger of the two frames (1 = as fast as memcpy,
//              1.5 = one and a half times its time);
//   vs_plain   the kernel's plain C++ path;
//   vs_sse41   for kernels with an AVX2 path, the SSE4.1 path;
//   vs_ffmpeg  FFmpeg's path for the same conversion (swscale, with its v210
//              encoder after or its v210 decoder before).
// Each yardstick is timed in rounds that take turns with ours; a call of
// FFmpeg's that gives no frame or packet fails the run.
// Every frame has its own pages at its own offset (vyxbench::Buffer).
// Before timing, the exported kernel's frame is compared with the plain
// path's, which it must equal: FFmpeg's path is timed on frames of its own
// and rounds its own way, so it is no reference for the bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "sseutil.h"
#include "sseutil_paths.h"
#include "vyxbenchbrief.h"
#include "vyxbenchlines.h"

using namespace sse_detail;

namespace {

struct Size {
  int w, h;
};
const Size kSizes[] = {{1920, 1080}, {3840, 2160}};

vyxbench::Buffer<uint8_t> Frame(size_t bytes) {
  vyxbench::Buffer<uint8_t> f(bytes);
  for (size_t i = 0; i < bytes; ++i) f[i] = uint8_t((i * 2654435761u) >> 13);
  return f;
}

// memcpy of the larger of a kernel's two frames.
struct FrameCopy {
  explicit FrameCopy(size_t bytes) : from(Frame(bytes)), to(bytes) {}
  void operator()() {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
  vyxbench::Buffer<uint8_t> from, to;
};

// Source frames get values every kernel's reader takes: floats within 0..1.
vyxbench::Buffer<uint8_t> SourceFrame(LineLayout layout, size_t bytes) {
  vyxbench::Buffer<uint8_t> f = Frame(bytes);
  if (layout == LineLayout::Px16)
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      const float v = float((i / 4) % 1021) / 1020.0f;
      std::memcpy(&f[i], &v, 4);
    }
  return f;
}

// ---- FFmpeg's path ------------------------------------------------------------

struct FfmpegPath {
  AVPixelFormat rgb;      // the RGB side
  AVPixelFormat yuv;      // the YCbCr side: UYVY, or planar 10-bit around the v210 codec
  bool v210;              // through libavcodec's v210 encoder or decoder
  bool toYuv;             // RGB to YCbCr (else the reverse)
  int colorspace;
};

struct Codec {
  AVCodecContext* ctx = nullptr;
  ~Codec() { avcodec_free_context(&ctx); }
};

// One frame through swscale (and the v210 codec). Ok() answers whether it
// could be set up; a call that gives no packet, no frame or fewer lines than
// the frame's answers false and counts in failures.
class FfmpegRun {
public:
  FfmpegRun(const FfmpegPath& p, Size size) : mPath(p), mW(size.w), mH(size.h) {
    mRgb = av_frame_alloc();
    mYuv = av_frame_alloc();
    mRgb->format = p.rgb, mRgb->width = mW, mRgb->height = mH;
    mYuv->format = p.yuv, mYuv->width = mW, mYuv->height = mH;
    if (av_frame_get_buffer(mRgb, 64) != 0 || av_frame_get_buffer(mYuv, 64) != 0) return;
    std::memset(mRgb->data[0], 0x60, size_t(mRgb->linesize[0]) * mH);
    for (int i = 0; i < 3 && mYuv->data[i]; ++i) std::memset(mYuv->data[i], 0x01, size_t(mYuv->linesize[i]) * mH);
    mSws = p.toYuv ? sws_getContext(mW, mH, p.rgb, mW, mH, p.yuv, SWS_POINT, nullptr, nullptr, nullptr)
                   : sws_getContext(mW, mH, p.yuv, mW, mH, p.rgb, SWS_POINT, nullptr, nullptr, nullptr);
    if (!mSws) return;
    const int* coefs = sws_getCoefficients(p.colorspace);
    sws_setColorspaceDetails(mSws, coefs, p.toYuv ? 1 : 0, coefs, p.toYuv ? 0 : 1, 0, 1 << 16, 1 << 16);
    if (p.v210) {
      const AVCodec* c = p.toYuv ? avcodec_find_encoder(AV_CODEC_ID_V210) : avcodec_find_decoder(AV_CODEC_ID_V210);
      mCodec = c ? avcodec_alloc_context3(c) : nullptr;
      if (!mCodec) return;
      mCodec->width = mW, mCodec->height = mH, mCodec->pix_fmt = AV_PIX_FMT_YUV422P10LE, mCodec->time_base = {1, 25};
      if (avcodec_open2(mCodec, c, nullptr) != 0) return;
      mPacket.assign(size_t((mW + 47) / 48 * 128) * mH + AV_INPUT_BUFFER_PADDING_SIZE, 0x11);
    }
    mPkt = av_packet_alloc();
    mDecoded = av_frame_alloc();
    mOk = mPkt && mDecoded;
  }
  ~FfmpegRun() {
    av_frame_free(&mDecoded);
    av_packet_free(&mPkt);
    avcodec_free_context(&mCodec);
    sws_freeContext(mSws);
    av_frame_free(&mRgb);
    av_frame_free(&mYuv);
  }
  FfmpegRun(const FfmpegRun&) = delete;
  FfmpegRun& operator=(const FfmpegRun&) = delete;
  bool Ok() const { return mOk; }
  bool operator()() {
    bool ok = mOk;
    if (ok && mPath.toYuv) {
      ok = sws_scale(mSws, mRgb->data, mRgb->linesize, 0, mH, mYuv->data, mYuv->linesize) == mH;
      if (ok && mPath.v210) {
        ok = avcodec_send_frame(mCodec, mYuv) == 0 && avcodec_receive_packet(mCodec, mPkt) == 0 &&
             size_t(mPkt->size) + AV_INPUT_BUFFER_PADDING_SIZE >= mPacket.size();
        av_packet_unref(mPkt);
      }
    } else if (ok) {
      AVFrame* src = mYuv;
      if (mPath.v210) {
        mPkt->data = mPacket.data();
        mPkt->size = int(mPacket.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        ok = avcodec_send_packet(mCodec, mPkt) == 0 && avcodec_receive_frame(mCodec, mDecoded) == 0;
        src = mDecoded;
      }
      ok = ok && sws_scale(mSws, src->data, src->linesize, 0, mH, mRgb->data, mRgb->linesize) == mH;
      av_frame_unref(mDecoded);
    }
    benchmark::ClobberMemory();
    if (!ok) ++failures;
    return ok;
  }
  long failures = 0;

private:
  FfmpegPath mPath;
  int mW, mH;
  AVFrame* mRgb = nullptr;
  AVFrame* mYuv = nullptr;
  AVFrame* mDecoded = nullptr;
  AVPacket* mPkt = nullptr;
  AVCodecContext* mCodec = nullptr;
  SwsContext* mSws = nullptr;
  std::vector<uint8_t> mPacket;
  bool mOk = false;
};

// FFmpeg's counterpart of a kernel, where it has one.
bool FfmpegFor(const std::string& name, FfmpegPath& p) {
  struct Row {
    const char* kernel;
    FfmpegPath path;
  };
  const AVPixelFormat B = AV_PIX_FMT_BGRA, R = AV_PIX_FMT_RGBA, A = AV_PIX_FMT_ARGB, U = AV_PIX_FMT_UYVY422,
                      P = AV_PIX_FMT_YUV422P10LE;
  const int s601 = SWS_CS_ITU601, s709 = SWS_CS_ITU709;
  static const Row rows[] = {
      {"SSE_BGRA8_To_ARGB8", {B, A, false, true, s709}},       {"SSE_BGRA8_To_RGBA8", {B, R, false, true, s709}},
      {"SSE_ARGB8_To_BGRA8", {A, B, false, true, s709}},       {"SSE_ARGB8_To_RGBA8", {A, R, false, true, s709}},
      {"SSE_RGBA8_To_BGRA8", {R, B, false, true, s709}},       {"SSE_RGBA8_To_ARGB8", {R, A, false, true, s709}},
      {"SSE_BGRA8_To_CbYCrY8_601", {B, U, false, true, s601}}, {"SSE_BGRA8_To_CbYCrY8_709", {B, U, false, true, s709}},
      {"SSE_RGBA8_To_CbYCrY8_601", {R, U, false, true, s601}}, {"SSE_RGBA8_To_CbYCrY8_709", {R, U, false, true, s709}},
      {"SSE_ARGB8_To_CbYCrY8_601", {A, U, false, true, s601}}, {"SSE_ARGB8_To_CbYCrY8_709", {A, U, false, true, s709}},
      {"SSE_CbYCrY8_601_To_RGBA8", {R, U, false, false, s601}}, {"SSE_CbYCrY8_601_To_BGRA8", {B, U, false, false, s601}},
      {"SSE_CbYCrY8_709_To_BGRA8", {B, U, false, false, s709}}, {"SSE_BGRA8_To_v210_601", {B, P, true, true, s601}},
      {"SSE_BGRA8_To_v210_709", {B, P, true, true, s709}},     {"SSE_RGBA8_To_v210_601", {R, P, true, true, s601}},
      {"SSE_RGBA8_To_v210_709", {R, P, true, true, s709}},     {"SSE_ARGB8_To_v210_601", {A, P, true, true, s601}},
      {"SSE_ARGB8_To_v210_709", {A, P, true, true, s709}},     {"SSE_v210_601_To_RGBA8", {R, P, true, false, s601}},
      {"SSE_v210_601_To_BGRA8", {B, P, true, false, s601}},    {"SSE_v210_601_To_ARGB8", {A, P, true, false, s601}},
      {"SSE_v210_709_To_RGBA8", {R, P, true, false, s709}},    {"SSE_v210_709_To_BGRA8", {B, P, true, false, s709}},
      {"SSE_v210_709_To_ARGB8", {A, P, true, false, s709}},
  };
  for (const Row& r : rows)
    if (name == r.kernel) {
      p = r.path;
      return true;
    }
  return false;
}

// ---- The benchmarks ------------------------------------------------------------

void RunKernel(benchmark::State& state, const KernelPaths* k, Size size) {
  const size_t srcRow = LayoutBytes(k->src, size.w), dstRow = LayoutBytes(k->dst, size.w);
  const int lines = k->dst == LineLayout::HalfPx4 ? size.h / 2 : size.h;
  const vyxbench::Buffer<uint8_t> src = SourceFrame(k->src, srcRow * size.h);
  vyxbench::Buffer<uint8_t> dst(dstRow * size.h);
  const bool half = k->dst == LineLayout::HalfPx4;
  auto frame = [&](SSE_LineKernel kernel) {
    if (half)
      SSE_Frame_HalfRes(kernel, dst.data(), int(dstRow), src.data(), int(srcRow), size.w, size.h);
    else
      SSE_Frame(kernel, dst.data(), int(dstRow), src.data(), int(srcRow), size.w, size.h);
    benchmark::ClobberMemory();
  };
  vyxbench::Buffer<uint8_t> plain(dst.size());
  frame(k->plain);
  std::memcpy(plain.data(), dst.data(), dst.size());
  frame(k->exported);
  const std::string what = std::string(k->name) + "/" + std::to_string(size.w) + "x" + std::to_string(size.h) +
                           ", against the plain path";
  if (!vyxbench::CheckOutput(state, what.c_str(), dst.data(), plain.data(), dstRow * size_t(lines), vyxbench::Samples(),
                             0)) {
    vyxbench::Fail(state, what + ": the exported kernel's frame differs");
    return;
  }
  for (auto _ : state) frame(k->exported);
  // The yardsticks after the timed loop, each measured in turns with ours.
  const auto ours = [&] { frame(k->exported); };
  const size_t bytes = srcRow * size.h + dstRow * size_t(lines);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  auto ratio = [&](const char* name, const std::function<void()>& yardstick) {
    const vyxbench::Times t = vyxbench::BestTimes(ours, yardstick, vyxbench::Clock::kThread);
    state.counters[name] = t.ours / t.yardstick;
  };
  FrameCopy copy(std::max(srcRow * size.h, dstRow * size_t(lines)));
  ratio("vs_memcpy", [&] { copy(); });
  ratio("vs_plain", [&] { frame(k->plain); });
  if (k->avx2 && BestPath() == Path::Avx2) ratio("vs_sse41", [&] { frame(k->sse41); });
  FfmpegPath p;
  if (FfmpegFor(k->name, p)) {
    FfmpegRun ffmpeg(p, size);
    if (!ffmpeg.Ok()) {
      vyxbench::Fail(state, "FFmpeg's path could not be set up");
      return;
    }
    ratio("vs_ffmpeg", [&] { ffmpeg(); });
    vyxbench::NoFailures(state, ffmpeg.failures, "FFmpeg's path");
  }
}

// The path the exported kernel runs on this processor.
Path UsedPath(const KernelPaths& k) {
  const Path best = BestPath();
  if (best == Path::Avx2 && !k.avx2) return k.sse41 ? Path::Sse41 : Path::Plain;
  if (best == Path::Sse41 && !k.sse41) return Path::Plain;
  return best;
}

const bool kRegistered = [] {
  SSE_Initialize();
  size_t count = 0;
  const KernelPaths* kernels = Kernels(count);
  for (size_t i = 0; i < count; ++i) {
    if (kernels[i].src == LineLayout::CanonIn) continue;  // fixed camera-raw frames, not a picture size
    for (Size s : kSizes) {
      if (vyxbench::Brief() && s.w > kSizes[0].w) continue;  // a brief run: the smallest size alone
      const std::string name = std::string(kernels[i].name) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h) +
                               "/" + PathName(UsedPath(kernels[i]));
      benchmark::RegisterBenchmark(name.c_str(), RunKernel, &kernels[i], s)->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
