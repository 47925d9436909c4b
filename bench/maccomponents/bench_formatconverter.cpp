// Converter routes at 1080 and 2160 lines, each beside a yardstick doing the
// same work: libswscale where it has the pair (as many threads as ours),
// memcpy of the output bytes on one thread where it has not. Both run in
// turn, the process pinned to 1 and then 4 processors (the converter spreads
// a frame's rows over the worker pool). Counters per processor count:
// Mpx_per_s (ours) and ratio (our time over the yardstick's, below 1:
// faster). libswscale's output is compared with ours before timing. 1080p60 needs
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
#include <memory>
#include <string>
#include <vector>

#include "formatconverter.h"
#include "pixelvector.h"
#include "qtsequences.h"
#include "standaloneroutines.h"
#include "vyxbenchlines.h"
#include "vyxbenchsws.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

uint32_t RowBytes(OSType f, uint32_t w) {
  switch (f) {
    case F("2vuy"): return 2 * w;
    case F("v210"): return (w + 47) / 48 * 128;
    case F("b64a"): return 8 * w;
    case F("v216"): return 4 * w;
    case F("r4fl"): return 16 * w;
    case F("Qrez"): return w;
    default: return 4 * w;
  }
}

struct Route {
  OSType from, to;
  AVPixelFormat swsFrom, swsTo;  // AV_PIX_FMT_NONE: memcpy is the yardstick
  unsigned tolerance = 0;        // our bytes beside libswscale's
  size_t first = 0, every = 1;   // the bytes compared
  bool half = false;             // the source is half the destination's size
  bool composite = false;        // alpha compositing on
};

std::string Code(OSType t) {
  if (t == 32) return "ARGB";
  return std::string{char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

std::string Name(const Route& r);

// A 2vuy or ARGB frame whose chroma is the same along each row: 2vuy keeps
// varied luma, ARGB rows are one colour.
std::vector<uint8_t> FlatChromaFrame(OSType f, uint32_t w, uint32_t h, uint32_t rowBytes) {
  std::vector<uint8_t> frame(size_t(rowBytes) * h);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = frame.data() + size_t(y) * rowBytes;
    for (uint32_t x = 0; x < w; ++x) {
      if (f == F("2vuy")) {
        row[2 * x] = uint8_t(x % 2 ? 16 + (y * 7) % 224 : 16 + (y * 3) % 224);
        row[2 * x + 1] = uint8_t(16 + (x * 13 + y) % 219);
      } else {
        uint8_t* px = row + 4 * x;
        px[0] = 255, px[1] = uint8_t(y * 5), px[2] = uint8_t(y * 11 + 40), px[3] = uint8_t(y * 3 + 90);
      }
    }
  }
  return frame;
}

void BM_Route(benchmark::State& state, Route r) {
  const uint32_t h = uint32_t(state.range(0)), w = h == 2160 ? 3840 : 1920;
  const uint32_t sw = r.half ? w / 2 : w, sh = r.half ? h / 2 : h;
  const uint32_t srb = RowBytes(r.from, sw), drb = RowBytes(r.to, w);
  const uint32_t dstH = r.to == F("Qrez") ? h / 2 : h;
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(srb) * sh);
  if (r.from == F("v210") || r.from == F("R10k")) {
    // Keep the unused top bits of each word clear, as real frames have them.
    for (size_t i = 0; i + 4 <= src.size(); i += 4) src[i + (r.from == F("v210") ? 3 : 0)] &= 0x3f;
  }
  std::vector<uint8_t> dst(size_t(drb) * h), theirs(size_t(drb) * h);
  CFormatConverter conv;
  conv.SetSourceType(r.from);
  conv.SetDestinationType(r.to);
  conv.SetAlphaComposite(r.composite);
  conv.LoadTables();
  const bool withSws = r.swsFrom != AV_PIX_FMT_NONE;
  auto ours = [&] { conv.CConvertFrame(src.data(), sw, sh, srb, dst.data(), w, h, drb); };
  const auto swsAt = [&](int threads) {
    return std::make_unique<vyxbench::Sws>(int(w), int(h), withSws ? r.swsFrom : AV_PIX_FMT_UYVY422, int(w), int(h),
                                           withSws ? r.swsTo : AV_PIX_FMT_UYVY422, SWS_BILINEAR | SWS_ACCURATE_RND,
                                           threads);
  };
  if (withSws) {
    // Chroma flat along each row: the two interpolate chroma between pairs
    // differently, which is not what is compared.
    const std::vector<uint8_t> flat = FlatChromaFrame(r.from, w, h, srb);
    conv.CConvertFrame(flat.data(), w, h, srb, dst.data(), w, h, drb);
    (*swsAt(1))(flat.data(), int(srb), theirs.data(), int(drb));
    const std::string what = Name(r) + " at " + std::to_string(h) + " lines beside libswscale";
    vyxbench::Samples bytes;
    bytes.first = r.first;
    bytes.every = r.every;
    vyxbench::CheckOutput(state, what.c_str(), dst.data(), theirs.data(), dst.size(), bytes, r.tolerance);
  } else {
    // No outside routine does this pair: the plain routine's bytes are the reference.
    const vyxpix::VectorPath active = vyxpix::ActiveVectorPath();
    vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
    ours();
    theirs = dst;
    vyxpix::UseVectorPath(active);
    std::fill(dst.begin(), dst.end(), 0);
    ours();
    const std::string what = Name(r) + " at " + std::to_string(h) + " lines beside the plain routine";
    vyxbench::CheckOutput(state, what.c_str(), dst.data(), theirs.data(), dst.size(), vyxbench::Samples{}, 0);
  }
  for (auto _ : state) ours();
  for (int threads : {1, 4}) {
    vyxbench::PinnedTo pin(threads);
    const std::unique_ptr<vyxbench::Sws> sws = swsAt(threads);
    const auto yardstick = [&] {
      if (withSws)
        (*sws)(src.data(), int(srb), theirs.data(), int(drb));
      else
        std::memcpy(theirs.data(), dst.data(), size_t(drb) * dstH);
    };
    const vyxbench::Times t = vyxbench::BestTimes(ours, yardstick);
    const std::string n = std::to_string(threads) + "t";
    state.counters["Mpx_per_s_" + n] = double(w) * h / t.ours / 1e6;
    state.counters["ratio_" + n] = t.ours / t.yardstick;
  }
}

const Route kRoutes[] = {
    // libswscale's fixed-point rounding.
    {F("2vuy"), 32, AV_PIX_FMT_UYVY422, AV_PIX_FMT_ARGB, 3, 0, 1},
    // Luma only: our filter gives each row's first pair mid-grey as the
    // chroma before it.
    {32, F("2vuy"), AV_PIX_FMT_ARGB, AV_PIX_FMT_UYVY422, 1, 1, 2},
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
    {F("Qrez"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("v216"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("2vuy"), F("v216"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("2vuy"), F("r408"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("r408"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("2vuy"), F("r4fl"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("r4fl"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("v210"), F("v210"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE, 0, 0, 1, true},
    {F("v210"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE, 0, 0, 1, true},
    {F("BGRA"), F("R10k"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), F("BGRA"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), F("b64a"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("b64a"), F("R10k"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("b64a"), 32, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {32, F("BGRA"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {32, 32, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE, 0, 0, 1, false, true},
    {F("RawA"), 32, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("RawA"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("RawA"), F("v210"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
};

std::string Name(const Route& r) {
  std::string n = Code(r.from) + "_to_" + Code(r.to);
  if (r.half) n += "_scaled";
  if (r.composite) n += "_composite";
  return n;
}

// The stand-alone routines, called directly on a frame of the routine's
// source format; checked against the plain routine as above.
struct Standalone {
  const char* name;
  OSType from, to;
  bool half;
  int (*run)(const uint8_t*, uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t);
};

LookUpTable GammaTable() {
  LookUpTable t;
  MakeGammaLUT(t, 144179, 117964, true);
  return t;
}

const Standalone kStandalone[] = {
    {"2vuy_gamma", F("2vuy"), F("2vuy"), false,
     [](const uint8_t* s, uint32_t w, uint32_t h, uint32_t srb, uint8_t* d, uint32_t, uint32_t, uint32_t drb) {
       static const LookUpTable t = GammaTable();
       return Translate2vuyGamma(s, d, w, h, srb, drb, t);
     }},
    {"ARGB_gamma", 32, 32, false,
     [](const uint8_t* s, uint32_t w, uint32_t h, uint32_t srb, uint8_t* d, uint32_t, uint32_t, uint32_t drb) {
       static const LookUpTable t = GammaTable();
       return TranslateGammaARGB8_CPU(s, d, w, h, srb, drb, t);
     }},
    {"v210_to_r408", F("v210"), F("r408"), false,
     [](const uint8_t* s, uint32_t w, uint32_t h, uint32_t srb, uint8_t* d, uint32_t, uint32_t, uint32_t drb) {
       return Translatev210ToR408(s, d, w, h, srb, drb);
     }},
    {"r408_to_v210", F("r408"), F("v210"), false,
     [](const uint8_t* s, uint32_t w, uint32_t h, uint32_t srb, uint8_t* d, uint32_t, uint32_t, uint32_t drb) {
       return TranslateR408Tov210(s, d, w, h, srb, drb);
     }},
    {"R10k_to_ARGB_multiLUT", F("R10k"), 32, false,
     [](const uint8_t* s, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* d, uint32_t dw, uint32_t dh,
        uint32_t drb) {
       static const LookUpTable r = GammaTable(), g = GammaTable(), b = GammaTable();
       return TranslateRGB10ToARGBMultiLUT_CPU(s, sw, sh, srb, d, dw, dh, drb, &r, &g, &b, 1);
     }},
    {"QuickScale2vuy_half", F("2vuy"), F("2vuy"), true,
     [](const uint8_t* s, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* d, uint32_t dw, uint32_t dh,
        uint32_t drb) {
       // Source twice the destination: the benchmark's "half" is read the other way here.
       return QuickScale2vuy(s, sw, sh, srb, d, dw, dh, drb);
     }},
};

void BM_Standalone(benchmark::State& state, Standalone r) {
  const uint32_t h = uint32_t(state.range(0)), w = h == 2160 ? 3840 : 1920;
  // QuickScale2vuy reads a frame twice the size it writes.
  const uint32_t sw = r.half ? 2 * w : w, sh = r.half ? 2 * h : h;
  const uint32_t srb = RowBytes(r.from, sw), drb = RowBytes(r.to, w);
  std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(srb) * sh);
  if (r.from == F("v210") || r.from == F("R10k")) {
    for (size_t i = 0; i + 4 <= src.size(); i += 4) src[i + (r.from == F("v210") ? 3 : 0)] &= 0x3f;
  }
  std::vector<uint8_t> dst(size_t(drb) * h), theirs(size_t(drb) * h);
  auto ours = [&] { r.run(src.data(), sw, sh, srb, dst.data(), w, h, drb); };
  const vyxpix::VectorPath active = vyxpix::ActiveVectorPath();
  vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
  ours();
  theirs = dst;
  vyxpix::UseVectorPath(active);
  std::fill(dst.begin(), dst.end(), 0);
  ours();
  const std::string what = std::string(r.name) + " at " + std::to_string(h) + " lines beside the plain routine";
  vyxbench::CheckOutput(state, what.c_str(), dst.data(), theirs.data(), dst.size(), vyxbench::Samples{}, 0);
  for (auto _ : state) ours();
  for (int threads : {1, 4}) {
    vyxbench::PinnedTo pin(threads);
    const auto yardstick = [&] { std::memcpy(theirs.data(), dst.data(), dst.size()); };
    const vyxbench::Times t = vyxbench::BestTimes(ours, yardstick);
    const std::string n = std::to_string(threads) + "t";
    state.counters["Mpx_per_s_" + n] = double(w) * h / t.ours / 1e6;
    state.counters["ratio_" + n] = t.ours / t.yardstick;
  }
}

void Register() {
  for (const Standalone& r : kStandalone) {
    const std::string name = std::string("BM_Standalone/") + r.name;
    benchmark::RegisterBenchmark(name.c_str(), BM_Standalone, r)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
  }
  for (const Route& r : kRoutes) {
    const std::string name = "BM_Route/" + Name(r);
    benchmark::RegisterBenchmark(name.c_str(), BM_Route, r)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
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
