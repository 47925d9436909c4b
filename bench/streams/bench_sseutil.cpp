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
// Every frame has its own pages at its own offset (vyxbench::Buffer).
// Before timing, the exported kernel's frame is compared with the plain
// path's, which it must equal: FFmpeg's path is timed on frames of its own
// and rounds its own way, so it is no reference for the bytes.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstring>
#include <functional>
#include <map>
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
#include "vyxbenchlines.h"

using namespace sse_detail;

namespace {

struct Size {
  int w, h;
};
const Size kSizes[] = {{1920, 1080}, {3840, 2160}};

// This thread's processor time: on a busy machine it leaves out the time
// other programs hold the processor.
double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Processor seconds per call of fn, from enough calls to fill about a quarter second.
double SecondsPerCall(const std::function<void()>& fn) {
  fn();
  int reps = 1;
  for (;;) {
    const double t0 = ThreadSeconds();
    for (int i = 0; i < reps; ++i) fn();
    const double s = ThreadSeconds() - t0;
    if (s > 0.25 || reps > (1 << 16)) return s / reps;
    reps *= 2;
  }
}

vyxbench::Buffer<uint8_t> Frame(size_t bytes) {
  vyxbench::Buffer<uint8_t> f(bytes);
  for (size_t i = 0; i < bytes; ++i) f[i] = uint8_t((i * 2654435761u) >> 13);
  return f;
}

double MemcpySeconds(size_t bytes) {
  static std::map<size_t, double> cache;
  auto it = cache.find(bytes);
  if (it != cache.end()) return it->second;
  vyxbench::Buffer<uint8_t> a = Frame(bytes), b(bytes);
  return cache[bytes] = SecondsPerCall([&] {
           std::memcpy(b.data(), a.data(), bytes);
           benchmark::ClobberMemory();
         });
}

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

// Seconds for one frame through swscale (and the v210 codec), or 0 when
// FFmpeg cannot run it.
double FfmpegSeconds(const FfmpegPath& p, Size size) {
  const int w = size.w, h = size.h;
  AVFrame* rgb = av_frame_alloc();
  AVFrame* yuv = av_frame_alloc();
  rgb->format = p.rgb, rgb->width = w, rgb->height = h;
  yuv->format = p.yuv, yuv->width = w, yuv->height = h;
  double seconds = 0;
  if (av_frame_get_buffer(rgb, 64) == 0 && av_frame_get_buffer(yuv, 64) == 0) {
    std::memset(rgb->data[0], 0x60, size_t(rgb->linesize[0]) * h);
    for (int i = 0; i < 3 && yuv->data[i]; ++i) std::memset(yuv->data[i], 0x01, size_t(yuv->linesize[i]) * h);
    SwsContext* sws = p.toYuv ? sws_getContext(w, h, p.rgb, w, h, p.yuv, SWS_POINT, nullptr, nullptr, nullptr)
                              : sws_getContext(w, h, p.yuv, w, h, p.rgb, SWS_POINT, nullptr, nullptr, nullptr);
    const int* coefs = sws_getCoefficients(p.colorspace);
    sws_setColorspaceDetails(sws, coefs, p.toYuv ? 1 : 0, coefs, p.toYuv ? 0 : 1, 0, 1 << 16, 1 << 16);
    Codec enc, dec;
    std::vector<uint8_t> packet;
    if (p.v210) {
      const AVCodec* c = p.toYuv ? avcodec_find_encoder(AV_CODEC_ID_V210) : avcodec_find_decoder(AV_CODEC_ID_V210);
      Codec& k = p.toYuv ? enc : dec;
      k.ctx = avcodec_alloc_context3(c);
      k.ctx->width = w, k.ctx->height = h, k.ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE, k.ctx->time_base = {1, 25};
      avcodec_open2(k.ctx, c, nullptr);
      packet.assign(size_t((w + 47) / 48 * 128) * h + AV_INPUT_BUFFER_PADDING_SIZE, 0x11);
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    auto one = [&] {
      if (p.toYuv) {
        sws_scale(sws, rgb->data, rgb->linesize, 0, h, yuv->data, yuv->linesize);
        if (p.v210 && avcodec_send_frame(enc.ctx, yuv) == 0 && avcodec_receive_packet(enc.ctx, pkt) == 0)
          av_packet_unref(pkt);
      } else {
        AVFrame* src = yuv;
        if (p.v210) {
          pkt->data = packet.data();
          pkt->size = int(packet.size() - AV_INPUT_BUFFER_PADDING_SIZE);
          if (avcodec_send_packet(dec.ctx, pkt) == 0 && avcodec_receive_frame(dec.ctx, decoded) == 0) src = decoded;
        }
        sws_scale(sws, src->data, src->linesize, 0, h, rgb->data, rgb->linesize);
        if (src == decoded) av_frame_unref(decoded);
      }
      benchmark::ClobberMemory();
    };
    if (sws) seconds = SecondsPerCall(one);
    av_frame_free(&decoded);
    av_packet_free(&pkt);
    sws_freeContext(sws);
  }
  av_frame_free(&rgb);
  av_frame_free(&yuv);
  return seconds;
}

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
  vyxbench::CheckOutput(state, what.c_str(), dst.data(), plain.data(), dstRow * size_t(lines), vyxbench::Samples(), 0);
  for (auto _ : state) frame(k->exported);
  // Yardsticks after the timed loop, in the same process.
  const double ours = SecondsPerCall([&] { frame(k->exported); });
  const size_t bytes = srcRow * size.h + dstRow * size_t(lines);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["vs_memcpy"] = ours / MemcpySeconds(std::max(srcRow * size.h, dstRow * size_t(lines)));
  state.counters["vs_plain"] = ours / SecondsPerCall([&] { frame(k->plain); });
  if (k->avx2 && BestPath() == Path::Avx2) state.counters["vs_sse41"] = ours / SecondsPerCall([&] { frame(k->sse41); });
  FfmpegPath p;
  if (FfmpegFor(k->name, p)) {
    const double ff = FfmpegSeconds(p, size);
    if (ff > 0) state.counters["vs_ffmpeg"] = ours / ff;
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
      const std::string name = std::string(kernels[i].name) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h) +
                               "/" + PathName(UsedPath(kernels[i]));
      benchmark::RegisterBenchmark(name.c_str(), RunKernel, &kernels[i], s)->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
