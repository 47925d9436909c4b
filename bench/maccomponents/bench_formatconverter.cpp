// Converter routes at 1080 and 2160 lines, each beside a yardstick doing the
// same work in the same iteration: libswscale where it has the pair, memcpy
// of the output bytes where it has not, timed by the thread's processor
// time. Counters: Mpx_per_s (ours) and
// ratio (our time over the yardstick's, below 1: faster). 1080p60 needs
// 124 Mpx/s, 2160p59.94 497. The ProRes case compresses HQ 1080 frames
// through the frame compressor beside libavcodec's encoder fed directly.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <time.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "formatconverter.h"
#include "qtsequences.h"
#include "vyxbenchsws.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The routes run on one thread: its processor time keeps the comparison fair
// on a busy machine.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

uint32_t RowBytes(OSType f, uint32_t w) {
  switch (f) {
    case F("2vuy"): return 2 * w;
    case F("v210"): return (w + 47) / 48 * 128;
    case F("b64a"): return 8 * w;
    default: return 4 * w;
  }
}

struct Route {
  OSType from, to;
  AVPixelFormat swsFrom, swsTo;  // AV_PIX_FMT_NONE: memcpy is the yardstick
};

void BM_Route(benchmark::State& state, Route r) {
  const uint32_t h = uint32_t(state.range(0)), w = h == 2160 ? 3840 : 1920;
  const uint32_t srb = RowBytes(r.from, w), drb = RowBytes(r.to, w);
  const uint32_t dstH = r.to == F("Qrez") ? h / 2 : h;
  const std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(srb) * h);
  std::vector<uint8_t> dst(size_t(drb) * h), theirs(size_t(drb) * h);
  CFormatConverter conv;
  conv.SetSourceType(r.from);
  conv.SetDestinationType(r.to);
  conv.LoadTables();
  const bool withSws = r.swsFrom != AV_PIX_FMT_NONE;
  vyxbench::Sws sws(int(w), int(h), withSws ? r.swsFrom : AV_PIX_FMT_UYVY422, int(w), int(h),
                    withSws ? r.swsTo : AV_PIX_FMT_UYVY422, SWS_BILINEAR | SWS_ACCURATE_RND);
  double ours = 0, yardstick = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    conv.CConvertFrame(src.data(), w, h, srb, dst.data(), w, h, drb);
    benchmark::ClobberMemory();
    const double t1 = ThreadSeconds();
    if (withSws)
      sws(src.data(), int(srb), theirs.data(), int(drb));
    else
      std::memcpy(theirs.data(), dst.data(), size_t(drb) * dstH);
    benchmark::ClobberMemory();
    const double t2 = ThreadSeconds();
    ours += t1 - t0;
    yardstick += t2 - t1;
  }
  state.counters["Mpx_per_s"] = ours > 0 ? double(w) * h * double(state.iterations()) / ours / 1e6 : 0;
  state.counters["ratio"] = yardstick > 0 ? ours / yardstick : 0;
}

const Route kRoutes[] = {
    {F("2vuy"), 32, AV_PIX_FMT_UYVY422, AV_PIX_FMT_ARGB},
    {32, F("2vuy"), AV_PIX_FMT_ARGB, AV_PIX_FMT_UYVY422},
    {F("v210"), 32, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {32, F("v210"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("2vuy"), F("v210"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("v210"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), F("v210"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), 32, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {32, F("R10k"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("b64a"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("2vuy"), F("Qrez"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
};

void Register() {
  for (const Route& r : kRoutes) {
    char name[64];
    auto code = [](OSType t, char* out) {
      if (t == 32) {
        std::strcpy(out, "ARGB");
        return;
      }
      for (int i = 0; i < 4; ++i) out[i] = char(t >> (24 - 8 * i));
      out[4] = 0;
    };
    char a[8], b[8];
    code(r.from, a);
    code(r.to, b);
    std::snprintf(name, sizeof name, "BM_Route/%s_to_%s", a, b);
    benchmark::RegisterBenchmark(name, BM_Route, r)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
  }
}

// HQ 1080 frames per second through the frame compressor and through the
// encoder alone (the same 10-bit 4:2:2 picture, no conversion).
void BM_ProResHQ1080(benchmark::State& state) {
  const uint32_t w = 1920, h = 1080;
  const std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(w) * 2 * h);
  CFormatCompression comp;
  comp.CompressFrameBegin(F("2vuy"), F("apch"), w, h, true);
  std::vector<uint8_t> out(size_t(comp.compressor.maxCompressedSize));

  const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks");
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = int(w);
  ctx->height = int(h);
  ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
  ctx->time_base = AVRational{1001, 30000};
  ctx->thread_count = 0;
  ctx->thread_type = FF_THREAD_SLICE;
  ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "profile", "3", 0);
  avcodec_open2(ctx, codec, &options);
  av_dict_free(&options);
  AVFrame* frame = av_frame_alloc();
  frame->format = ctx->pix_fmt;
  frame->width = ctx->width;
  frame->height = ctx->height;
  av_frame_get_buffer(frame, 0);
  // The same picture, already in the encoder's layout.
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = src.data() + size_t(y) * w * 2;
    auto* luma = reinterpret_cast<uint16_t*>(frame->data[0] + y * frame->linesize[0]);
    auto* cb = reinterpret_cast<uint16_t*>(frame->data[1] + y * frame->linesize[1]);
    auto* cr = reinterpret_cast<uint16_t*>(frame->data[2] + y * frame->linesize[2]);
    for (uint32_t p = 0; p < w / 2; ++p) {
      cb[p] = uint16_t(s[4 * p] << 2);
      luma[2 * p] = uint16_t(s[4 * p + 1] << 2);
      cr[p] = uint16_t(s[4 * p + 2] << 2);
      luma[2 * p + 1] = uint16_t(s[4 * p + 3] << 2);
    }
  }
  AVPacket* packet = av_packet_alloc();

  double ours = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    comp.CompressFrame(src.data(), w, h, w * 2, out.data());
    auto t1 = std::chrono::steady_clock::now();
    avcodec_send_frame(ctx, frame);
    avcodec_receive_packet(ctx, packet);
    av_packet_unref(packet);
    auto t2 = std::chrono::steady_clock::now();
    ours += Seconds(t0, t1);
    bare += Seconds(t1, t2);
  }
  state.counters["fps"] = ours > 0 ? double(state.iterations()) / ours : 0;
  state.counters["bare_fps"] = bare > 0 ? double(state.iterations()) / bare : 0;
  state.counters["ratio"] = bare > 0 ? ours / bare : 0;
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
}
BENCHMARK(BM_ProResHQ1080)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

const int kRegistered = (Register(), 0);

}  // namespace
