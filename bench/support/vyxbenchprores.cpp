#include "vyxbenchprores.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace vyxbench {

double ProcessCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

namespace {

// Squared error and samples of two 10-bit planar frames of one format.
bool SquaredError(const AVFrame* a, const AVFrame* b, double& squares, double& samples) {
  if (a->format != b->format || a->width != b->width || a->height != b->height) return false;
  const bool full = a->format == AV_PIX_FMT_YUV444P10LE;
  for (int p = 0; p < 3; ++p) {
    const int w = p && !full ? (a->width + 1) / 2 : a->width;
    for (int y = 0; y < a->height; ++y) {
      const auto* x0 = reinterpret_cast<const uint16_t*>(a->data[p] + y * a->linesize[p]);
      const auto* x1 = reinterpret_cast<const uint16_t*>(b->data[p] + y * b->linesize[p]);
      for (int x = 0; x < w; ++x) {
        const double d = double(x0[x]) - double(x1[x]);
        squares += d * d;
      }
      samples += w;
    }
  }
  return true;
}

}  // namespace

double ProResPsnr(const uint8_t* coded, size_t size, const AVFrame* source) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PRORES);
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (ctx == nullptr) return 0;
  // 4444 decodes to the source's 10 bits only when asked.
  ctx->bits_per_raw_sample = 10;
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  double squares = 0, samples = 0;
  bool ok = avcodec_open2(ctx, codec, nullptr) == 0 && av_new_packet(packet, int(size)) == 0;
  if (ok) {
    std::copy(coded, coded + size, packet->data);
    ok = avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, picture) == 0 &&
         SquaredError(source, picture, squares, samples);
  }
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  if (!ok) return 0;
  return squares == 0 ? 99 : 10 * std::log10(1023.0 * 1023.0 * samples / squares);
}

ProResFigures FfmpegProRes(const char* encoder, const std::vector<AVFrame*>& frames, int profile, int threads,
                           bool interlaced) {
  ProResFigures figures;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (codec == nullptr || frames.empty()) return figures;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = frames[0]->width;
  ctx->height = frames[0]->height;
  ctx->pix_fmt = AVPixelFormat(frames[0]->format);
  ctx->time_base = AVRational{1001, 60000};
  ctx->thread_count = threads;
  ctx->thread_type = std::string(encoder) == "prores_aw" ? FF_THREAD_FRAME : FF_THREAD_SLICE;
  if (interlaced) ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "profile", profile, 0);
  const bool open = avcodec_open2(ctx, codec, &options) == 0;
  av_dict_free(&options);
  std::vector<std::vector<uint8_t>> packets;
  AVPacket* packet = av_packet_alloc();
  auto take = [&] {
    while (avcodec_receive_packet(ctx, packet) == 0) {
      packets.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  };
  if (open) {
    for (size_t n = 0; n < frames.size(); ++n) {
      frames[n]->pts = int64_t(n);
      frames[n]->interlaced_frame = interlaced;
      frames[n]->top_field_first = 1;
    }
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (AVFrame* f : frames) {
      if (avcodec_send_frame(ctx, f) < 0) break;
      take();
    }
    avcodec_send_frame(ctx, nullptr);
    take();
    figures.wallPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                           double(frames.size());
    figures.cpuPerFrame = (ProcessCpuSeconds() - cpu0) / double(frames.size());
  }
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  if (packets.size() != frames.size()) return ProResFigures();
  double bytes = 0, psnr = 0;
  for (size_t n = 0; n < packets.size(); ++n) {
    bytes += double(packets[n].size());
    psnr += ProResPsnr(packets[n].data(), packets[n].size(), frames[n]);
  }
  figures.bytesPerFrame = bytes / double(packets.size());
  figures.psnr = psnr / double(packets.size());
  return figures;
}

}  // namespace vyxbench
