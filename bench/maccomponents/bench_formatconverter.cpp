// Converter routes at 1080 and 2160 lines, each beside a yardstick doing the
// same work: libswscale where it has the pair (as many threads as ours), with
// FFmpeg's v210 decoder or encoder where one side is v210,
// memcpy of the output bytes on one thread where it has not. Both run in
// turn, the process pinned to 1 and then 4 processors (the converter spreads
// a frame's rows over the worker pool). Counters per processor count:
// Mpx_per_s (ours) and ratio (our time over the yardstick's, below 1:
// faster). libswscale's output is compared with ours before timing. 1080p60 needs
// 124 Mpx/s, 2160p59.94 497. The ProRes cases compress frames through the
// frame compressor beside FFmpeg's two ProRes encoders fed directly.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formatconverter.h"
#include "pixelvector.h"
#include "qtsequences.h"
#include "standaloneroutines.h"
#include "vyxbenchbrief.h"
#include "vyxbenchlines.h"
#include "vyxbenchprores.h"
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

// A v210 side goes through FFmpeg's v210 decoder or encoder and planar 10-bit
// 4:2:2, the codec on as many slice threads as libswscale.
bool ViaV210Codec(const Route& r) { return r.swsFrom == AV_PIX_FMT_YUV422P10LE || r.swsTo == AV_PIX_FMT_YUV422P10LE; }

class V210Codec {
public:
  V210Codec(uint32_t w, uint32_t h, bool encode, int threads) {
    const AVCodec* codec = encode ? avcodec_find_encoder(AV_CODEC_ID_V210) : avcodec_find_decoder(AV_CODEC_ID_V210);
    ctx = avcodec_alloc_context3(codec);
    ctx->width = int(w);
    ctx->height = int(h);
    ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    ctx->time_base = AVRational{1001, 60000};
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(ctx, codec, nullptr) < 0) avcodec_free_context(&ctx);
    planar = av_frame_alloc();
    planar->format = AV_PIX_FMT_YUV422P10LE;
    planar->width = int(w);
    planar->height = int(h);
    av_frame_get_buffer(planar, 0);
    packet = av_packet_alloc();
    rowBytes = RowBytes(F("v210"), w);
    rows = h;
  }
  ~V210Codec() {
    av_packet_free(&encoded);
    av_packet_free(&packet);
    av_frame_free(&planar);
    avcodec_free_context(&ctx);
  }
  V210Codec(const V210Codec&) = delete;
  V210Codec& operator=(const V210Codec&) = delete;
  // Decoder: the v210 frame given once, referenced by the packet from then on.
  void Load(const uint8_t* v210) {
    av_packet_unref(packet);
    av_new_packet(packet, int(size_t(rowBytes) * rows));
    std::memcpy(packet->data, v210, size_t(rowBytes) * rows);
  }
  void Decode() {
    if (ctx && avcodec_send_packet(ctx, packet) == 0) avcodec_receive_frame(ctx, planar);
  }
  // Encoder: planar into v210 rows, left in the encoder's packet (one packet
  // reused for every frame).
  void Encode() {
    if (!ctx || avcodec_send_frame(ctx, planar) != 0) return;
    av_packet_unref(encoded);
    avcodec_receive_packet(ctx, encoded);
  }
  // The last encoded frame's rows, for the output check.
  void CopyEncoded(uint8_t* v210) const {
    if (encoded->data)
      std::memcpy(v210, encoded->data, std::min<size_t>(size_t(encoded->size), size_t(rowBytes) * rows));
  }
  AVCodecContext* ctx = nullptr;
  AVFrame* planar = nullptr;
  AVPacket* packet = nullptr;
  AVPacket* encoded = av_packet_alloc();
  uint32_t rowBytes = 0, rows = 0;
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
  if (f == F("v210")) {
    // The 2vuy pattern on the 10-bit scale, packed three samples a word.
    std::vector<uint16_t> samples(2 * size_t(w) + 6);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        samples[2 * x] = uint16_t(4 * (x % 2 ? 16 + (y * 7) % 224 : 16 + (y * 3) % 224) + y % 4);
        samples[2 * x + 1] = uint16_t(4 * (16 + (x * 13 + y) % 219) + x % 4);
      }
      uint8_t* row = frame.data() + size_t(y) * rowBytes;
      for (uint32_t k = 0; k + 2 < samples.size() && 4 * (k / 3) + 4 <= rowBytes; k += 3) {
        const uint32_t word = uint32_t(samples[k]) | uint32_t(samples[k + 1]) << 10 | uint32_t(samples[k + 2]) << 20;
        std::memcpy(row + 4 * (k / 3), &word, 4);
      }
    }
    return frame;
  }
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

// Varied chroma: the two round chroma of a pair of pixels differently.
constexpr unsigned kVariedChromaTolerance = 4;

// The 10-bit samples of v210 words, three a word.
std::vector<uint16_t> V210Samples(const std::vector<uint8_t>& v) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i + 4 <= v.size(); i += 4) {
    uint32_t word;
    std::memcpy(&word, v.data() + i, 4);
    for (int k = 0; k < 3; ++k) out.push_back(uint16_t((word >> (10 * k)) & 1023));
  }
  return out;
}

// Runs ours on the plain path (the reference, left in reference) and on the
// active vector path, and prints the check line.
void CheckAgainstPlainRoutine(benchmark::State& state, const std::string& name, uint32_t h,
                              const std::function<void()>& ours, std::vector<uint8_t>& dst,
                              std::vector<uint8_t>& reference) {
  const vyxpix::VectorPath active = vyxpix::ActiveVectorPath();
  vyxpix::UseVectorPath(vyxpix::VectorPath::kPlain);
  ours();
  reference = dst;
  vyxpix::UseVectorPath(active);
  std::fill(dst.begin(), dst.end(), 0);
  ours();
  const std::string what = name + " at " + std::to_string(h) + " lines beside the plain routine";
  vyxbench::CheckOutput(state, what.c_str(), dst.data(), reference.data(), dst.size(), vyxbench::Samples{}, 0);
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
  const bool withSws = r.swsFrom != AV_PIX_FMT_NONE, viaV210 = ViaV210Codec(r);
  auto ours = [&] { conv.CConvertFrame(src.data(), sw, sh, srb, dst.data(), w, h, drb); };
  const auto swsAt = [&](int threads) {
    return std::make_unique<vyxbench::Sws>(int(w), int(h), withSws ? r.swsFrom : AV_PIX_FMT_UYVY422, int(w), int(h),
                                           withSws ? r.swsTo : AV_PIX_FMT_UYVY422, SWS_BILINEAR | SWS_ACCURATE_RND,
                                           threads);
  };
  // The yardstick's whole route: libswscale alone, or with the v210 codec before or after it.
  const auto theirsAt = [&](const vyxbench::Sws& scaler, V210Codec* codec) -> std::function<void(const uint8_t*)> {
    const vyxbench::Sws* sws = &scaler;
    if (!viaV210) return [&, sws](const uint8_t* from) { (*sws)(from, int(srb), theirs.data(), int(drb)); };
    if (r.from == F("v210"))
      return [&, sws, codec](const uint8_t* from) {
        if (from) codec->Load(from);
        codec->Decode();
        const uint8_t* planes[4] = {codec->planar->data[0], codec->planar->data[1], codec->planar->data[2], nullptr};
        const int steps[4] = {codec->planar->linesize[0], codec->planar->linesize[1], codec->planar->linesize[2], 0};
        uint8_t* out[4] = {theirs.data(), nullptr, nullptr, nullptr};
        const int outSteps[4] = {int(drb), 0, 0, 0};
        sws->Scale(planes, steps, out, outSteps);
      };
    return [&, sws, codec](const uint8_t* from) {
      const uint8_t* in[4] = {from, nullptr, nullptr, nullptr};
      const int inSteps[4] = {int(srb), 0, 0, 0};
      uint8_t* planes[4] = {codec->planar->data[0], codec->planar->data[1], codec->planar->data[2], nullptr};
      const int steps[4] = {codec->planar->linesize[0], codec->planar->linesize[1], codec->planar->linesize[2], 0};
      sws->Scale(in, inSteps, planes, steps);
      codec->Encode();
    };
  };
  if (withSws) {
    // Our bytes beside the yardstick's for one source frame.
    const auto check = [&](const std::vector<uint8_t>& from, const char* frame, size_t first, size_t every,
                           unsigned tolerance) {
      conv.CConvertFrame(from.data(), w, h, srb, dst.data(), w, h, drb);
      const auto sws = swsAt(1);
      const auto codec = viaV210 ? std::make_unique<V210Codec>(w, h, r.to == F("v210"), 1) : nullptr;
      theirsAt(*sws, codec.get())(from.data());
      if (codec && r.to == F("v210")) codec->CopyEncoded(theirs.data());
      const std::string what = Name(r) + " at " + std::to_string(h) + " lines, " + frame + ", beside " +
                               (viaV210 ? "libswscale and FFmpeg's v210 codec" : "libswscale");
      vyxbench::Samples bytes;
      bytes.first = first;
      bytes.every = every;
      if (r.to == F("v210")) {
        // Compared as the 10-bit samples the words hold.
        const std::vector<uint16_t> a = V210Samples(dst), b = V210Samples(theirs);
        bytes.bits = 16;
        vyxbench::CheckOutput(state, what.c_str(), a.data(), b.data(), 2 * a.size(), bytes, tolerance);
      } else {
        vyxbench::CheckOutput(state, what.c_str(), dst.data(), theirs.data(), dst.size(), bytes, tolerance);
      }
    };
    // Chroma flat along each row: the two interpolate chroma between pairs
    // differently, which is not what is compared.
    check(FlatChromaFrame(r.from, w, h, srb), "flat chroma", r.first, r.every, r.tolerance);
    // Varied chroma with our chroma filter off: from Y'CbCr every sample
    // (each pair of pixels takes its own chroma on both sides); into Y'CbCr
    // the samples the flat check compares, as the two still subsample
    // chroma differently.
    conv.SetChromaFilter(false);
    const bool fromRgb = r.swsFrom == AV_PIX_FMT_ARGB;
    check(src, "varied chroma, chroma filter off", fromRgb ? r.first : 0, fromRgb ? r.every : 1,
          kVariedChromaTolerance);
    conv.SetChromaFilter(true);
  } else {
    // No outside routine does this pair: the plain routine's bytes are the reference.
    CheckAgainstPlainRoutine(state, Name(r), h, ours, dst, theirs);
  }
  for (auto _ : state) ours();
  for (int threads : {1, 4}) {
    vyxbench::PinnedTo pin(threads);
    const std::unique_ptr<vyxbench::Sws> sws = swsAt(threads);
    const auto codec = viaV210 ? std::make_unique<V210Codec>(w, h, r.to == F("v210"), threads) : nullptr;
    const auto route = withSws ? theirsAt(*sws, codec.get()) : nullptr;
    if (viaV210 && r.from == F("v210")) codec->Load(src.data());
    const auto yardstick = [&] {
      if (withSws)
        route(viaV210 && r.from == F("v210") ? nullptr : src.data());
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
    // FFmpeg's v210 decoder to planar 10-bit, libswscale on to ARGB; our
    // 10-bit to 8-bit step adds 2 and drops two bits.
    {F("v210"), 32, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_ARGB, 3, 0, 1},
    // libswscale to planar 10-bit, FFmpeg's v210 encoder; 10-bit samples,
    // luma only as for 2vuy.
    {32, F("v210"), AV_PIX_FMT_ARGB, AV_PIX_FMT_YUV422P10LE, 2, 1, 2},
    // libswscale between packed 8-bit and planar 10-bit, FFmpeg's v210
    // encoder or decoder on the other side.
    {F("2vuy"), F("v210"), AV_PIX_FMT_UYVY422, AV_PIX_FMT_YUV422P10LE, 0, 0, 1},
    {F("v210"), F("2vuy"), AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_UYVY422, 1, 0, 1},
    {F("R10k"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), F("v210"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), 32, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {32, F("R10k"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("b64a"), F("2vuy"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("b64a"), F("v210"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("2vuy"), F("b64a"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("v210"), F("b64a"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("2vuy"), F("R10k"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), F("v216"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("R10k"), F("r4fl"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {F("r4fl"), F("R10k"), AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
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
  CheckAgainstPlainRoutine(state, r.name, h, ours, dst, theirs);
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

// 1080 and 2160 lines; a brief run takes 1080 alone.
void RegisterSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1080)->Unit(benchmark::kMillisecond);
  if (!vyxbench::Brief()) b->Arg(2160);
}

void Register() {
  for (const Standalone& r : kStandalone) {
    const std::string name = std::string("BM_Standalone/") + r.name;
    RegisterSizes(benchmark::RegisterBenchmark(name.c_str(), BM_Standalone, r));
  }
  for (const Route& r : kRoutes) {
    const std::string name = "BM_Route/" + Name(r);
    RegisterSizes(benchmark::RegisterBenchmark(name.c_str(), BM_Route, r));
  }
}

// ProRes through the frame compressor beside FFmpeg's two encoders fed the
// same picture directly (10-bit planar, no conversion), the process on as
// many processors as each encoder has threads. Pictures: 0 the varied bytes
// of the routes and 1 noise on grey (every byte 118..138), both 2vuy; 2
// plasma with sensor noise, 3 film grain on a gradient, 4 a detailed drawing
// (the camera-like pictures) and 5 the simulated card's grey bands (Y = 64 +
// (y + 8n) mod 876, flat chroma), all v210; pictures made by outside tools at
// the start, 6 granite, 7 mandelbrot, 8 cellauto, 9 smptehdbars and 10
// testsrc2, 11 rose and 12 wizard scaled, and the cut sequences 13 and 14,
// in v210, or for 4444 in R10k (the compressor's 4:4:4 source, FFmpeg's
// encoders given the compressor's own conversion of it). The pictures that
// move have four frames shown back and forth, 0 1 2 3 2 1 ..., so that each
// frame follows a neighbour as a camera's do. Counters for ours and each of
// prores_ks and prores_aw: frames per second, CPU ms, KB and PSNR of a frame;
// x_ is our CPU per frame over theirs, bytes_x_ our bytes over theirs;
// first_cpu_ms and aw_first_cpu_ms a fresh encoder's first frame, first_x_aw
// ours over prores_aw's. prores_ks, many times slower than the others, only
// where withKs.
void ProResCase(benchmark::State& state, uint32_t h, bool interlaced, int picture, int profile, int threads,
                bool withKs) {
  const uint32_t w = h == 2160 ? 3840 : 1920;
  const bool v210 = picture >= 2, rgb = profile == 4, tool = picture >= 6;
  const OSType codec = profile == 1 ? F("apcs") : profile == 4 ? F("ap4h") : F("apch");
  const OSType format = rgb ? F("R10k") : v210 ? F("v210") : F("2vuy");
  // Pictures 13 and 14 are cut sequences of the tools' pictures: a cut at
  // every frame (granite, wizard, mandelbrot, rose, each one frame, in turn)
  // and a cut every sixth (six frames of granite, then six of wizard).
  const bool cuts = picture == 13 || picture == 14;
  const int frames = picture == 14 ? 12 : cuts ? vyxbench::FullOrBrief(8, 2) : vyxbench::FullOrBrief(8, 1);
  const int distinct = (picture >= 2 && picture <= 4) || (tool && picture != 9 && !cuts) ? vyxbench::FullOrBrief(4, 1) : 1;
  std::vector<AVFrame*> planar;
  std::vector<std::vector<uint8_t>> sources;
  const uint32_t rowBytes = rgb ? w * 4 : v210 ? RowBytes(F("v210"), w) : w * 2;
  if (tool) {
    using vyxbench::ToolPicture;
    std::vector<std::pair<ToolPicture, int>> parts;  // each tool's picture and its frames
    if (picture == 13)
      parts = {{ToolPicture::Granite, 1}, {ToolPicture::Wizard, 1}, {ToolPicture::Mandelbrot, 1}, {ToolPicture::Rose, 1}};
    else if (picture == 14)
      parts = {{ToolPicture::Granite, 6}, {ToolPicture::Wizard, 6}};
    else
      parts = {{ToolPicture(picture - 6), distinct}};
    std::vector<AVFrame*> made;
    for (auto [part, count] : parts) {
      std::vector<AVFrame*> some =
          vyxbench::ToolFrames(part, int(w), int(h), count, rgb ? AV_PIX_FMT_GBRP10LE : AV_PIX_FMT_YUV422P10LE);
      if (some.empty()) {
        for (AVFrame* f : made) av_frame_free(&f);
        made.clear();
        break;
      }
      made.insert(made.end(), some.begin(), some.end());
    }
    if (made.empty()) {
      state.SkipWithError("the outside tool did not make the picture");
      for (auto _ : state) {
      }
      return;
    }
    for (AVFrame* frame : made) {
      sources.emplace_back(size_t(rowBytes) * h);
      if (rgb) {
        vyxbench::PackR10k(frame, sources.back().data(), rowBytes);
        planar.push_back(vyxbench::RgbToYuv444(frame));
        av_frame_free(&frame);
      } else {
        vyxbench::PackV210(frame, sources.back().data(), rowBytes);
        planar.push_back(frame);
      }
    }
  }
  for (int n = 0; !tool && n < distinct; ++n) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV422P10LE;
    frame->width = int(w);
    frame->height = int(h);
    av_frame_get_buffer(frame, 0);
    planar.push_back(frame);
    if (v210) {
      if (picture == 5) {
        for (uint32_t y = 0; y < h; ++y) {
          auto* luma = reinterpret_cast<uint16_t*>(frame->data[0] + y * frame->linesize[0]);
          auto* cb = reinterpret_cast<uint16_t*>(frame->data[1] + y * frame->linesize[1]);
          auto* cr = reinterpret_cast<uint16_t*>(frame->data[2] + y * frame->linesize[2]);
          std::fill(luma, luma + w, uint16_t(64 + y % 876));
          std::fill(cb, cb + w / 2, uint16_t(512));
          std::fill(cr, cr + w / 2, uint16_t(512));
        }
      } else {
        vyxbench::DrawPicture(vyxbench::Picture(picture - 1), n, frame);
      }
      sources.emplace_back(size_t(rowBytes) * h);
      vyxbench::PackV210(frame, sources.back().data(), rowBytes);
      continue;
    }
    std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(w) * 2 * h);
    if (picture == 1) {
      std::mt19937 random(5);
      for (uint8_t& b : src) b = uint8_t(118 + random() % 21);
    }
    // The same picture, already in the encoders' layout.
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
    sources.push_back(std::move(src));
  }
  vyxbench::PinnedTo pin(threads);
  // The frame compressor converts R10k to 4:2:2 on its way: 4444 takes the
  // R10k lines straight into the compressor.
  auto begin = [&](CFormatCompression& c) {
    if (rgb)
      c.compressor.Begin(format, codec, w, h, interlaced, true);
    else
      c.CompressFrameBegin(format, codec, w, h, interlaced);
  };
  CFormatCompression comp;
  begin(comp);
  std::vector<uint8_t> out(size_t(std::max(0, int(comp.compressor.maxCompressedSize))));
  std::vector<AVFrame*> batch;
  // Which picture frame n of the batch is: a cut sequence's in turn, the others' back and forth.
  auto shown = [&](int n) {
    if (cuts) return size_t(n) % planar.size();
    const int k = n % (2 * distinct - 2 > 0 ? 2 * distinct - 2 : 1);
    return size_t(k < distinct ? k : 2 * distinct - 2 - k);
  };
  for (int n = 0; n < frames; ++n) batch.push_back(planar[shown(n)]);

  // Each round codes the batch with ours and with each of theirs, the order
  // turned round every other round so that none always goes first; the
  // first round holds each encoder's first frames. Each round also codes the
  // batch's first frame alone with a fresh encoder of ours and a fresh
  // prores_aw (first_ counters).
  vyxbench::ProResFigures ours, ks, aw, first, awFirst;
  double bytes = 0;
  int rounds = 0;
  bool coded = !out.empty();
  auto compress = [&](CFormatCompression& c, int n) {
    const uint8_t* source = sources[shown(n)].data();
    return (rgb ? c.compressor.CompressFrame(source, rowBytes, out.data(), nullptr)
                : c.CompressFrame(source, w, h, rowBytes, out.data())) == 0;
  };
  auto codeOurs = [&](vyxbench::ProResFigures* figures) {
    const double cpu0 = vyxbench::ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < frames && coded; ++n) coded = compress(comp, n);
    figures->wallPerFrame += Seconds(t0, std::chrono::steady_clock::now()) / frames;
    figures->cpuPerFrame += (vyxbench::ProcessCpuSeconds() - cpu0) / frames;
    bytes = double(comp.CompressedSize());
  };
  auto codeTheirs = [&](const char* name, vyxbench::ProResFigures* figures) {
    const vyxbench::ProResFigures f = vyxbench::FfmpegProRes(name, batch, profile, threads, interlaced);
    figures->wallPerFrame += f.wallPerFrame;
    figures->cpuPerFrame += f.cpuPerFrame;
    figures->bytesPerFrame = f.bytesPerFrame;
    figures->psnr = f.psnr;
  };
  auto codeFirst = [&] {
    CFormatCompression fresh;
    begin(fresh);
    const double cpu0 = vyxbench::ProcessCpuSeconds();
    coded = coded && compress(fresh, 0);
    first.cpuPerFrame += vyxbench::ProcessCpuSeconds() - cpu0;
  };
  auto codeTheirFirst = [&] {
    awFirst.cpuPerFrame += vyxbench::FfmpegProRes("prores_aw", {batch[0]}, profile, threads, interlaced).cpuPerFrame;
  };
  for (auto _ : state) {
    if (rounds % 2 == 0) {
      codeOurs(&ours);
      if (withKs) codeTheirs("prores_ks", &ks);
      codeTheirs("prores_aw", &aw);
      codeFirst();
      codeTheirFirst();
    } else {
      codeTheirFirst();
      codeFirst();
      codeTheirs("prores_aw", &aw);
      if (withKs) codeTheirs("prores_ks", &ks);
      codeOurs(&ours);
    }
    ++rounds;
  }
  state.counters["first_cpu_ms"] = first.cpuPerFrame / std::max(1, rounds) * 1000;
  state.counters["aw_first_cpu_ms"] = awFirst.cpuPerFrame / std::max(1, rounds) * 1000;
  state.counters["first_x_aw"] = awFirst.cpuPerFrame > 0 ? first.cpuPerFrame / awFirst.cpuPerFrame : 0;
  if (!coded) state.SkipWithError("the compressor failed a frame");
  ours.bytesPerFrame = bytes;
  ours.psnr = coded ? vyxbench::ProResPsnr(out.data(), size_t(bytes), planar[shown(frames - 1)]) : 0;
  for (auto [n, f] : {std::pair{std::string(), &ours}, {std::string("ks_"), &ks}, {std::string("aw_"), &aw}}) {
    if (f == &ks && !withKs) continue;
    state.counters[n + "fps"] = f->wallPerFrame > 0 ? rounds / f->wallPerFrame : 0;
    state.counters[n + "cpu_ms"] = f->cpuPerFrame / rounds * 1000;
    state.counters[n + "kb"] = f->bytesPerFrame / 1000;
    state.counters[n + "psnr"] = f->psnr;
  }
  if (withKs) {
    state.counters["x_prores_ks"] = ks.cpuPerFrame > 0 ? ours.cpuPerFrame / ks.cpuPerFrame : 0;
    state.counters["bytes_x_ks"] = ks.bytesPerFrame > 0 ? bytes / ks.bytesPerFrame : 0;
  }
  state.counters["x_prores_aw"] = aw.cpuPerFrame > 0 ? ours.cpuPerFrame / aw.cpuPerFrame : 0;
  state.counters["bytes_x_aw"] = aw.bytesPerFrame > 0 ? bytes / aw.bytesPerFrame : 0;
  for (AVFrame* f : planar) av_frame_free(&f);
}

// HQ on 4 threads. Args: lines (1080 interlaced, 2160 progressive) and the
// picture.
void BM_ProResHQ(benchmark::State& state) {
  ProResCase(state, uint32_t(state.range(0)), state.range(0) == 1080, int(state.range(1)), 3, 4, true);
}
// A brief run takes one row of each kind: interlaced and progressive.
void RegisterProResHQ(benchmark::internal::Benchmark* b) {
  for (auto [lines, picture] : {std::pair{1080, 0}, {1080, 1}, {1080, 2}, {2160, 1}, {2160, 5}, {2160, 2}, {2160, 3},
                                {2160, 4}})
    if (!vyxbench::Brief() || picture == 0 || picture == 5) b->Args({lines, picture});
  b->Iterations(vyxbench::FullOrBrief(2, 1))->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ProResHQ)->Apply(RegisterProResHQ);

// Any profile (1 LT, 3 HQ, 4 4444) on 1 or 4 threads, progressive or
// interlaced, beside prores_aw alone: the rows above on one thread, the
// outside tools' pictures on one and four.
void BM_ProRes(benchmark::State& state) {
  ProResCase(state, uint32_t(state.range(0)), state.range(1) == 2, int(state.range(2)), int(state.range(3)),
             int(state.range(4)), false);
}
// A brief run takes each profile, picture source and thread count once, on
// 1080 lines: an outside tool's HQ picture on one and four threads, LT,
// 4444 and a cut sequence.
void RegisterProRes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"lines", "fields", "picture", "profile", "threads"});
  if (vyxbench::Brief()) {
    b->Args({1080, 2, 2, 3, 1});
    for (int threads : {1, 4}) b->Args({1080, 1, 9, 3, threads});
    b->Args({1080, 1, 6, 1, 4});
    b->Args({1080, 1, 8, 4, 1});
    b->Args({1080, 1, 13, 1, 1});
  } else {
    for (auto [lines, picture] : {std::pair{1080, 0}, {1080, 1}, {1080, 2}, {2160, 1}, {2160, 5}, {2160, 2},
                                  {2160, 3}, {2160, 4}})
      b->Args({lines, lines == 1080 ? 2 : 1, picture, 3, 1});
    for (int threads : {1, 4}) {
      b->Args({2160, 1, 6, 3, threads});   // HQ granite
      b->Args({2160, 1, 7, 3, threads});   // HQ mandelbrot
      b->Args({1080, 1, 9, 3, threads});   // HQ bars
      b->Args({1080, 1, 10, 3, threads});  // HQ testsrc2
      b->Args({2160, 1, 6, 1, threads});   // LT granite
      b->Args({2160, 1, 8, 4, threads});   // 4444 cellauto
      b->Args({2160, 1, 8, 3, threads});   // HQ cellauto
      b->Args({1080, 1, 11, 1, threads});  // LT rose
      b->Args({2160, 1, 11, 1, threads});  // LT rose
      b->Args({2160, 1, 13, 3, threads});  // HQ, a cut at every frame
      b->Args({1080, 1, 13, 3, threads});
      b->Args({1080, 1, 13, 1, threads});  // LT, a cut at every frame
      b->Args({2160, 1, 14, 3, threads});  // HQ, a cut every sixth frame
    }
  }
  b->Iterations(vyxbench::FullOrBrief(2, 1))->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ProRes)->Apply(RegisterProRes);

const int kRegistered = (Register(), 0);

}  // namespace
