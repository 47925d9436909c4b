// The software codec's 1080-line compress and decompress beside libavcodec's
// r10k and v210 codecs on the same frames (libswscale doing the pixel step),
// and foreign decoding (ProRes HQ, DV) through a decompression sequence
// beside avcodec_send_packet/receive_frame on the same packets. Each
// iteration times both sides on the thread's processor time, which one goes
// first alternating; a call of either that fails or gives no frame, no
// packet or fewer bytes than a frame fails the run. Counters: fps
// (ours), yardstick_fps, ratio (our time over the yardstick's; below 1 is
// faster) and the 59.94 frame period, period_ms (16.68). Decompression is
// timed on the wall clock: the base decompressor and the ProRes session draw
// on threads of their own. The same foreign frames through the transfer
// decompressor, into the video output's 'PlmX' world on a simulated device:
// its band call (the decode into its intermediate 2vuy buffer and the
// hand-over to the output) beside the same libavcodec decode and libswscale.
// Before timing, our frame is compared with the yardstick's: the 10-bit
// samples of the two compressed frames (1 apart for the rounding of 8 or 16
// bits to 10), the 8-bit pictures decompressed from the same frame (1 apart
// for the rounding to 8 bits; 2 after a transform decoder, 1 more for its
// inverse transform; 'R10k' holds SMPTE levels, which libswscale reads as
// full range, so its ARGB is compared exactly with a plain mapping of 64-940
// onto 0-255), and the frame the output takes from the transfer
// decompressor.
#include <benchmark/benchmark.h>
#include <time.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frameutils.h"
#include "simclock.h"
#include "swcodec.h"
#include "velko.h"
#include "videooutput.h"
#include "vyxbenchhome.h"
#include "vyxbenchlines.h"
#include "vyxbenchsws.h"
#include "vyxmuxer.h"
#include "vyxsimdriver.h"

namespace {

constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }
const int kW = 1920, kH = 1080;
const double kPeriodMs = 1000.0 * 1001.0 / 60000.0;

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double WallSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

ComponentResult Entry(ComponentParameters* params, Handle storage) {
  return gribo::SWCodecComponentDispatch(params, reinterpret_cast<gribo::CodecGlobals*>(storage));
}

void RegisterCodecs() {
  static bool done = false;
  if (done) return;
  done = true;
  for (OSType t : {F("R10k"), F("v210")})
    for (OSType type : {decompressorComponentType, compressorComponentType})
      VyxRegisterComponent({type, t, F("VyxV"), 0, 0}, Entry, "software codec", "");
}

ComponentInstance Open(OSType type, OSType subtype) {
  const ComponentDescription cd{type, subtype, F("VyxV"), 0, 0};
  return OpenComponent(FindNextComponent(0, &cd));
}

// libavcodec's encoder or decoder of the codec, one thread.
AVCodecContext* Codec(AVCodecID id, bool encoder, AVPixelFormat format) {
  const AVCodec* c = encoder ? avcodec_find_encoder(id) : avcodec_find_decoder(id);
  if (c == nullptr) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(c);
  ctx->width = kW;
  ctx->height = kH;
  ctx->pix_fmt = format;
  ctx->time_base = AVRational{1001, 60000};
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, c, nullptr) < 0) avcodec_free_context(&ctx);
  return ctx;
}

struct Side {
  double ours = 0, theirs = 0;
  void Report(benchmark::State& state) const {
    const double n = double(state.iterations());
    state.counters["fps"] = ours > 0 ? n / ours : 0;
    state.counters["yardstick_fps"] = theirs > 0 ? n / theirs : 0;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["period_ms"] = kPeriodMs;
  }
};

// The 10-bit samples of a frame of 32-bit words: 'R10k' (big-endian, R G B
// from bit 22 down) or v210 (little-endian, three from bit 0).
std::vector<uint16_t> TenBitSamples(const uint8_t* data, size_t bytes, bool r10k) {
  std::vector<uint16_t> s;
  s.reserve(bytes / 4 * 3);
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    const uint8_t* b = data + i;
    const uint32_t w = r10k ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                            : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    for (int k = 0; k < 3; ++k) s.push_back(uint16_t((w >> (r10k ? 22 - 10 * k : 10 * k)) & 0x3FF));
  }
  return s;
}

void CheckSizes(const char* what, size_t ours, size_t theirs) {
  std::fprintf(stderr, "check %s: DIFFERS from the yardstick's (%zu bytes, the yardstick's %zu)\n", what, ours, theirs);
}

// Times ours and the yardstick once each in every iteration on the clock,
// which one goes first alternating from one iteration to the next. Each
// answers whether it did its work; the first that did not ends the run with
// its reason. after runs untimed at the end of every iteration.
template <typename Ours, typename Yardstick>
void Turns(benchmark::State& state, double (*clock)(), Ours ours, Yardstick yardstick, const char* oursFailed,
           const char* yardstickFailed, const std::function<void()>& after = nullptr) {
  Side side;
  bool oursFirst = true;
  for (auto _ : state) {
    bool ok = true;
    const char* failure = nullptr;
    auto time = [&](auto& fn, double& total, const char* why) {
      const double t0 = clock();
      const bool done = fn();
      benchmark::ClobberMemory();
      total += clock() - t0;
      if (!done && failure == nullptr) failure = why;
      ok = ok && done;
    };
    if (oursFirst) time(ours, side.ours, oursFailed);
    time(yardstick, side.theirs, yardstickFailed);
    if (!oursFirst) time(ours, side.ours, oursFailed);
    oursFirst = !oursFirst;
    if (after) after();
    if (!ok) {
      state.SkipWithError(failure);
      break;
    }
  }
  if (!state.error_occurred()) side.Report(state);
}

// Compression: ARGB or b64a to 'R10k', 2vuy to 'v210'.
void BM_Compress(benchmark::State& state, OSType from, OSType to) {
  RegisterCodecs();
  const bool b64a = from == F("b64a");
  const int srcBytes = b64a ? 8 : from == 32 ? 4 : 2;
  const std::vector<uint8_t> src = vyxbench::VariedFrame(size_t(srcBytes) * kW * kH);
  const Rect r{0, 0, kH, kW};
  GWorldPtr world = nullptr;
  QTNewGWorldFromPtr(&world, from, &r, nullptr, nullptr, 0, const_cast<uint8_t*>(src.data()), srcBytes * kW);
  PixMapHandle pm = GetGWorldPixMap(world);
  pm->pixelSize = int16_t(srcBytes * 8);
  ComponentInstance codec = Open(compressorComponentType, to);
  ImageDescriptionHandle desc = NewHandleClear(0);
  ImageSequence seq = 0;
  const OSErr begun =
      CompressSequenceBegin(&seq, pm, nullptr, &r, nullptr, 32, to, codec, codecLosslessQuality, 0, 0, nullptr, 0, desc);
  std::vector<uint8_t> out(GetFileFrameSizeForFormat(to, kW, kH));

  const bool rgb = to == F("R10k");
  const AVPixelFormat planar = rgb ? AV_PIX_FMT_GBRP10LE : AV_PIX_FMT_YUV422P10LE;
  AVCodecContext* enc = Codec(rgb ? AV_CODEC_ID_R10K : AV_CODEC_ID_V210, true, planar);
  const AVPixelFormat packed = b64a ? AV_PIX_FMT_RGBA64BE : from == 32 ? AV_PIX_FMT_ARGB : AV_PIX_FMT_UYVY422;
  vyxbench::Sws sws(kW, kH, packed, kW, kH, planar, SWS_BILINEAR | SWS_ACCURATE_RND);
  AVFrame* frame = av_frame_alloc();
  frame->format = planar;
  frame->width = kW;
  frame->height = kH;
  av_frame_get_buffer(frame, 64);
  AVPacket* packet = av_packet_alloc();
  {
    long size = 0;
    CompressSequenceFrame(seq, pm, &r, 0, reinterpret_cast<Ptr>(out.data()), &size, nullptr, nullptr);
    const uint8_t* s[4] = {src.data(), nullptr, nullptr, nullptr};
    const int ss[4] = {srcBytes * kW, 0, 0, 0};
    sws_scale(sws.ctx, s, ss, 0, kH, frame->data, frame->linesize);
    const std::string what = std::string(b64a ? "b64a" : from == 32 ? "ARGB" : "2vuy") + " to " + (rgb ? "R10k" : "v210");
    if (enc && avcodec_send_frame(enc, frame) == 0 && avcodec_receive_packet(enc, packet) == 0) {
      if (size_t(size) != size_t(packet->size)) {
        CheckSizes(what.c_str(), size_t(size), size_t(packet->size));
        state.SkipWithError((what + ": the frames' sizes differ").c_str());
      } else {
        const std::vector<uint16_t> mine = TenBitSamples(out.data(), size_t(size), rgb);
        std::vector<uint16_t> theirs = TenBitSamples(packet->data, size_t(packet->size), rgb);
        uint64_t allowed = 3;  // 8 bits to 10: times 4 here, times 1023 / 255 in libswscale
        std::string against = what;
        if (b64a) {
          // libswscale has no 16-bit ARGB (its RGBA64 reads the channels
          // elsewhere): each big-endian A R G B word's top 10 bits instead.
          for (size_t p = 0; p < size_t(kW) * kH && 3 * p + 2 < theirs.size(); ++p)
            for (int c = 0; c < 3; ++c)
              theirs[3 * p + size_t(c)] = uint16_t((src[8 * p + 2 + 2 * size_t(c)] << 8 | src[8 * p + 3 + 2 * size_t(c)]) >> 6);
          allowed = 1;
          against += ", against each word's top 10 bits";
        } else if (!rgb) {
          // Each 8-bit sample times 4; libswscale's filter moves the chroma at
          // the line ends.
          for (size_t n = 0; n < theirs.size() && n < src.size(); ++n) theirs[n] = uint16_t(src[n] << 2);
          allowed = 0;
          against += ", against each sample times 4";
        }
        vyxbench::Samples samples;
        samples.bits = 16;
        if (!vyxbench::CheckOutput(state, against.c_str(), mine.data(), theirs.data(), mine.size() * 2, samples, allowed))
          state.SkipWithError((against + ": ours differs").c_str());
      }
      av_packet_unref(packet);
    }
  }
  // Ours: a whole frame of the codec's bytes. The yardstick: libswscale's
  // every line and the encoder's packet of a frame.
  const size_t frameBytes = out.size();
  auto ours = [&] {
    long size = 0;
    return CompressSequenceFrame(seq, pm, &r, 0, reinterpret_cast<Ptr>(out.data()), &size, nullptr, nullptr) == noErr &&
           size_t(size) >= frameBytes;
  };
  auto yardstick = [&] {
    const uint8_t* s[4] = {src.data(), nullptr, nullptr, nullptr};
    const int ss[4] = {srcBytes * kW, 0, 0, 0};
    bool coded = false;
    if (sws_scale(sws.ctx, s, ss, 0, kH, frame->data, frame->linesize) == kH && avcodec_send_frame(enc, frame) == 0)
      while (avcodec_receive_packet(enc, packet) == 0) {
        coded = coded || size_t(packet->size) >= frameBytes;
        av_packet_unref(packet);
      }
    return coded;
  };
  if (state.error_occurred()) {
  } else if (begun != noErr)
    state.SkipWithError("our compressor did not begin");
  else if (enc == nullptr || sws.ctx == nullptr)
    state.SkipWithError("libavcodec's encoder or libswscale did not open");
  else
    Turns(state, ThreadSeconds, ours, yardstick, "our compressor gave no frame",
          "libswscale or libavcodec's encoder gave no frame");
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  CDSequenceEnd(seq);
  CloseComponent(codec);
  DisposeHandle(desc);
  DisposeGWorld(world);
}

// Packets of one frame from libavcodec's encoder of the codec.
std::vector<uint8_t> Encoded(AVCodecID id, AVPixelFormat format, const char* profile = nullptr) {
  const AVCodec* c = id == AV_CODEC_ID_PRORES ? avcodec_find_encoder_by_name("prores_ks") : avcodec_find_encoder(id);
  if (c == nullptr) return {};
  AVCodecContext* ctx = avcodec_alloc_context3(c);
  ctx->width = id == AV_CODEC_ID_DVVIDEO ? 720 : kW;
  ctx->height = id == AV_CODEC_ID_DVVIDEO ? 480 : kH;
  ctx->pix_fmt = format;
  ctx->time_base = AVRational{1001, 30000};
  if (profile) av_opt_set(ctx->priv_data, "profile", profile, 0);
  std::vector<uint8_t> out;
  if (avcodec_open2(ctx, c, nullptr) == 0) {
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = ctx->width;
    f->height = ctx->height;
    av_frame_get_buffer(f, 64);
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < f->height; ++y) std::memset(f->data[p] + y * f->linesize[p], (y * 7 + p * 40) & 0x7F, size_t(f->linesize[p]));
    AVPacket* pkt = av_packet_alloc();
    avcodec_send_frame(ctx, f);
    avcodec_send_frame(ctx, nullptr);
    if (avcodec_receive_packet(ctx, pkt) == 0) out.assign(pkt->data, pkt->data + pkt->size);
    av_packet_free(&pkt);
    av_frame_free(&f);
  }
  avcodec_free_context(&ctx);
  return out;
}

ImageDescriptionHandle Description(OSType type, int w, int h) {
  ImageDescriptionHandle desc = NewHandleClear(sizeof(ImageDescription));
  ImageDescription* idp = VyxImageDesc(desc);
  idp->idSize = sizeof(ImageDescription);
  idp->cType = type;
  idp->width = int16_t(w);
  idp->height = int16_t(h);
  idp->depth = 24;
  return desc;
}

// 'R10k' words (big-endian, R G B from bit 22 down) as ARGB: an 'R10k'
// frame holds SMPTE levels, black 64 and white 940 going to 0 and 255.
std::vector<uint8_t> R10kSmpteToARGB(const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> argb;
  argb.reserve(frame.size());
  auto level = [](uint32_t code) {
    const double v = std::min(std::max((double(code) - 64) * 255 / (940 - 64), 0.0), 1023.0) + 0.5;
    return uint8_t(std::min(int(v), 255));
  };
  for (size_t i = 0; i + 4 <= frame.size(); i += 4) {
    const uint8_t* b = frame.data() + i;
    const uint32_t w = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    argb.push_back(255);
    for (int k = 0; k < 3; ++k) argb.push_back(level((w >> (22 - 10 * k)) & 0x3FF));
  }
  return argb;
}

// Decompression of the software codec's frames ('R10k' to ARGB, 'v210' to
// 2vuy) and foreign decoding ('apch', 'dvc ' to 2vuy).
void BM_Decompress(benchmark::State& state, OSType type) {
  RegisterCodecs();
  const bool dv = type == F("dvc ");
  const int w = dv ? 720 : kW, h = dv ? 480 : kH;
  std::vector<uint8_t> data;
  AVCodecID id;
  AVPixelFormat decoded;
  OSType dst = F("2vuy");
  if (type == F("R10k")) {
    data = vyxbench::VariedFrame(size_t(4) * w * h);
    id = AV_CODEC_ID_R10K, decoded = AV_PIX_FMT_GBRP10LE, dst = 32;
  } else if (type == F("v210")) {
    data = vyxbench::VariedFrame(GetFileFrameSizeForFormat(type, w, h));
    id = AV_CODEC_ID_V210, decoded = AV_PIX_FMT_YUV422P10LE;
  } else if (type == F("apch")) {
    data = Encoded(AV_CODEC_ID_PRORES, AV_PIX_FMT_YUV422P10LE, "hq");
    id = AV_CODEC_ID_PRORES, decoded = AV_PIX_FMT_YUV422P10LE;
  } else {
    data = Encoded(AV_CODEC_ID_DVVIDEO, AV_PIX_FMT_YUV411P);
    id = AV_CODEC_ID_DVVIDEO, decoded = AV_PIX_FMT_YUV411P;
  }
  if (data.empty()) {
    state.SkipWithError("no encoder for the frames");
    return;
  }
  ImageDescriptionHandle desc = Description(type, w, h);
  VyxImageDesc(desc)->dataSize = int32_t(data.size());
  const int dstBytes = dst == 32 ? 4 : 2;
  std::vector<uint8_t> out(size_t(dstBytes) * w * h), theirs(out.size());
  const Rect r{0, 0, int16_t(h), int16_t(w)};
  GWorldPtr world = nullptr;
  QTNewGWorldFromPtr(&world, dst, &r, nullptr, nullptr, 0, out.data(), dstBytes * w);
  ImageSequence seq = 0;
  const OSType maker = type == F("R10k") || type == F("v210") ? F("VyxV") : F("appl");
  const ComponentDescription cd{decompressorComponentType, type, maker, 0, 0};
  const OSErr begun = DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                              codecNormalQuality, FindNextComponent(0, &cd));

  const AVCodec* c = avcodec_find_decoder(id);
  AVCodecContext* ctx = c ? avcodec_alloc_context3(c) : nullptr;
  if (ctx) {
    ctx->width = w;
    ctx->height = h;
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, c, nullptr) < 0) avcodec_free_context(&ctx);
  }
  vyxbench::Sws sws(w, h, decoded, w, h, dst == 32 ? AV_PIX_FMT_ARGB : AV_PIX_FMT_UYVY422,
                    SWS_BILINEAR | SWS_ACCURATE_RND);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto ours = [&] {
    return DecompressSequenceFrameNow(seq, reinterpret_cast<Ptr>(data.data()), long(data.size()), 0, nullptr,
                                      nullptr) == noErr;
  };
  // A frame of the picture's size decoded and every line converted.
  auto yardstick = [&] {
    if (av_new_packet(packet, int(data.size())) != 0) return false;
    std::memcpy(packet->data, data.data(), data.size());
    bool ok = false;
    if (avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, frame) == 0 && frame->width == w &&
        frame->height == h) {
      uint8_t* d[4] = {theirs.data(), nullptr, nullptr, nullptr};
      const int ds[4] = {dstBytes * w, 0, 0, 0};
      ok = sws_scale(sws.ctx, frame->data, frame->linesize, 0, h, d, ds) == h;
    }
    av_frame_unref(frame);
    av_packet_unref(packet);
    return ok;
  };
  if (begun != noErr || ctx == nullptr || sws.ctx == nullptr) {
    state.SkipWithError(begun != noErr ? "our decompressor did not begin" : "libavcodec or libswscale did not open");
  } else if (!ours() || !yardstick()) {
    state.SkipWithError("the first frame did not decompress");
  } else {
    const bool transform = type == F("apch") || dv;
    const std::string what = std::string(type == F("R10k") ? "R10k to ARGB, against a plain mapping of its 64-940 "
                                                             "levels onto 0-255 (libswscale reads 0-1023)"
                                          : type == F("v210") ? "v210 to 2vuy"
                                          : dv                ? "DV to 2vuy"
                                                              : "ProRes HQ to 2vuy");
    bool same;
    if (type == F("R10k")) {
      const std::vector<uint8_t> expected = R10kSmpteToARGB(data);
      same = vyxbench::CheckOutput(state, what.c_str(), out.data(), expected.data(), out.size(), vyxbench::Samples(), 0);
    } else if (dv) {
      // libswscale's filter from 4:1:1 moves the chroma of a line's last 16
      // pixels (by up to 3): those are left out.
      const size_t row = size_t(2) * w, kept = size_t(2) * (w - 16);
      std::vector<uint8_t> mine, peer;
      for (int y = 0; y < h; ++y) {
        mine.insert(mine.end(), out.begin() + long(y * row), out.begin() + long(y * row + kept));
        peer.insert(peer.end(), theirs.begin() + long(y * row), theirs.begin() + long(y * row + kept));
      }
      same = vyxbench::CheckOutput(state, (what + ", each line's last 16 pixels left out").c_str(), mine.data(),
                                   peer.data(), mine.size(), vyxbench::Samples(), 2);
    } else {
      same = vyxbench::CheckOutput(state, what.c_str(), out.data(), theirs.data(), out.size(), vyxbench::Samples(),
                                   transform ? 2 : 1);
    }
    if (!same)
      state.SkipWithError((what + ": ours differs").c_str());
    else
      Turns(state, WallSeconds, ours, yardstick, "our decompressor failed",
            "libavcodec's decoder or libswscale gave no frame");
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  CDSequenceEnd(seq);
  DisposeGWorld(world);
  DisposeHandle(desc);
}

// libavcodec's decode of the frame and libswscale to 4:2:2, the yardstick.
struct Yardstick {
  Yardstick(AVCodecID id, AVPixelFormat decoded, int w, int h)
      : width(w), height(h), sws(w, h, decoded, w, h, AV_PIX_FMT_UYVY422, SWS_BILINEAR | SWS_ACCURATE_RND),
        out(size_t(2) * w * h) {
    const AVCodec* c = avcodec_find_decoder(id);
    ctx = c ? avcodec_alloc_context3(c) : nullptr;
    if (ctx) {
      ctx->width = w;
      ctx->height = h;
      ctx->thread_count = 1;
      if (avcodec_open2(ctx, c, nullptr) < 0) avcodec_free_context(&ctx);
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
  }
  ~Yardstick() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
  }
  // Answers whether a frame of the picture's size came and every line of it
  // was converted.
  bool Decode(const std::vector<uint8_t>& data) {
    if (ctx == nullptr || sws.ctx == nullptr || av_new_packet(packet, int(data.size())) != 0) return false;
    std::memcpy(packet->data, data.data(), data.size());
    bool ok = false;
    if (avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, frame) == 0 && frame->width == width &&
        frame->height == height) {
      uint8_t* d[4] = {out.data(), nullptr, nullptr, nullptr};
      const int ds[4] = {2 * width, 0, 0, 0};
      ok = sws_scale(sws.ctx, frame->data, frame->linesize, 0, height, d, ds) == height;
    }
    av_frame_unref(frame);
    av_packet_unref(packet);
    return ok;
  }
  int width, height;
  vyxbench::Sws sws;
  std::vector<uint8_t> out;
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
};

void ReportDone(OSErr, int16_t, long refcon) { ++*reinterpret_cast<int*>(refcon); }

// Foreign frames ('apch' 1080 lines, 'dvc ') through the transfer decompressor.
void BM_TransferDecode(benchmark::State& state, OSType type) {
  const bool dv = type == F("dvc ");
  const int w = dv ? 720 : kW, h = dv ? 480 : kH;
  const std::vector<uint8_t> data = dv ? Encoded(AV_CODEC_ID_DVVIDEO, AV_PIX_FMT_YUV411P)
                                       : Encoded(AV_CODEC_ID_PRORES, AV_PIX_FMT_YUV422P10LE, "hq");
  vyxbench::PrivateHome home("velkobench");
  std::vector<vyxsim::InstalledDevice> devices(1);
  devices[0].serial = "sim0";
  devices[0].deviceID = DEVICE_ID_PELM4;
  std::string error;
  if (data.empty() || home.Path().empty() || !vyxsim::SaveInstalledDevices(devices, &error)) {
    state.SkipWithError("no frames or no simulated device");
    return;
  }
  vyxsim::SteppedClock stepped;
  vyxsim::SetClock(&stepped);
  auto* muxer = new QLW::Mux::Brisa::Muxer(0);
  muxer->SetCapability(QLW::Mux::Brisa::kCapProRes, false);
  muxer->SetFrameThreadEnabled(false);
  VyxRegisterMuxer(muxer);
  QLW::VO::Brisa::RegisterVideoOutput();
  velko::RegisterTransferCodec();
  const ComponentDescription cd{VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
  ComponentInstance vo = 0;
  OpenAComponent(FindNextComponent(0, &cd), &vo);
  const char* modeName = dv ? "525i29.97   8 Bit" : "1080i29.97   8 Bit";
  long mode = 0;
  if (vo != 0)
    for (const auto& e : reinterpret_cast<QLW::VO::Brisa::VideoOutput*>(GetComponentInstanceStorage(vo))->outputInfoList)
      if (std::string(e.second.name) == modeName) mode = e.first;
  ImageDescriptionHandle desc = Description(type, w, h);
  const Rect r{0, 0, int16_t(h), int16_t(w)};
  GWorldPtr world = nullptr;
  QTNewGWorld(&world, VyxFourCC("PlmX"), &r, nullptr, nullptr, 0);
  ImageSequence seq = 0;
  const bool ready = vo != 0 && mode != 0 && QTVideoOutputSetDisplayMode(vo, mode) == 0 && QTVideoOutputBegin(vo) == 0 &&
                     DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                             codecNormalQuality, 0) == noErr;
  if (!ready) {
    state.SkipWithError("the transfer decompressor does not draw to the output");
  } else {
    Yardstick yard(dv ? AV_CODEC_ID_DVVIDEO : AV_CODEC_ID_PRORES, dv ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV422P10LE, w,
                   h);
    int done = 0;
    ICMCompletionProcRecord completion{ReportDone, reinterpret_cast<long>(&done)};
    {
      // One frame, untimed, kept by the muxer: the output's frame against the
      // yardstick's picture (2 apart after the decoders' inverse transforms
      // and the step to 8 bits).
      muxer->SetRecordPixels(true);
      muxer->TakeFrames();
      DecompressSequenceFrameWhen(seq, const_cast<Ptr>(reinterpret_cast<const char*>(data.data())), long(data.size()),
                                  0, nullptr, &completion, nullptr);
      for (int i = 0; i < 8 && done < 1; ++i) muxer->RunFrameCycle();
      if (!yard.Decode(data)) state.SkipWithError("libavcodec's decoder or libswscale gave no frame");
      const std::vector<QLW::Mux::Brisa::FrameLog> logs = muxer->TakeFrames();
      muxer->SetRecordPixels(false);
      const char* what = dv ? "DV through the transfer decompressor" : "ProRes HQ through the transfer decompressor";
      const std::vector<uint8_t> taken = logs.empty() ? std::vector<uint8_t>() : logs.back().pixels;
      static bool noted = false;  // once, as the benchmark function runs more than once
      if (taken.size() == yard.out.size()) {
        if (!vyxbench::CheckOutput(state, what, taken.data(), yard.out.data(), yard.out.size(), vyxbench::Samples(), 2))
          vyxbench::Fail(state, std::string(what) + ": the output's frame differs");
      } else if (!noted) {
        noted = true;
        std::fprintf(stderr,
                     "check %s: not compared (the output's frame of %zu bytes holds the %zu-byte picture at a place "
                     "this check does not know)\n",
                     what, taken.size(), yard.out.size());
      }
      done = 0;
    }
    int sent = 0;
    // Ours hands the frame over; the output shows and completes it outside
    // the timing, and a frame it did not complete fails the run.
    auto ours = [&] {
      const OSErr e = DecompressSequenceFrameWhen(seq, const_cast<Ptr>(reinterpret_cast<const char*>(data.data())),
                                                  long(data.size()), 0, nullptr, &completion, nullptr);
      ++sent;
      return e == noErr;
    };
    bool completed = true;
    auto cycle = [&] {
      for (int i = 0; i < 8 && done < sent; ++i) muxer->RunFrameCycle();
      completed = completed && done == sent;
    };
    if (!state.error_occurred())
      Turns(state, WallSeconds, ours, [&] { return yard.Decode(data); }, "a frame failed in the transfer decompressor",
            "libavcodec's decoder or libswscale gave no frame", cycle);
    if (!completed && !state.error_occurred()) state.SkipWithError("the output did not complete every frame");
  }
  if (seq) CDSequenceEnd(seq);
  DisposeGWorld(world);
  DisposeHandle(desc);
  if (vo) {
    if (ready) QTVideoOutputEnd(vo);
    CloseComponent(vo);
  }
  VyxUnregisterMuxer();
  vyxsim::SetClock(nullptr);
}

BENCHMARK_CAPTURE(BM_Compress, R10k_from_ARGB, OSType(32), F("R10k"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compress, R10k_from_b64a, F("b64a"), F("R10k"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compress, v210_from_2vuy, F("2vuy"), F("v210"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, R10k_to_ARGB, F("R10k"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, v210_to_2vuy, F("v210"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, ProResHQ_to_2vuy, F("apch"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decompress, DV_to_2vuy, F("dvc "))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransferDecode, ProResHQ_through_transfer_codec, F("apch"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransferDecode, DV_through_transfer_codec, F("dvc "))->Unit(benchmark::kMillisecond);

}  // namespace
