// Helpers the codec stand-in tests share: loading a stand-in by path, the
// line kernels' widest path, and FFmpeg's ProRes coding and measures.
#pragma once

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "vyxlinekernels.h"
#include "vyxproresenc.h"

namespace vyxcodectest {

// Puts back the path a process starts with, after a test chose another.
inline void UseWidestPath() {
  for (vyxkernels::Path p : {vyxkernels::Path::AVX512, vyxkernels::Path::AVX2, vyxkernels::Path::SSE41})
    if (vyxkernels::UsePath(p)) return;
}

class Library {
public:
  explicit Library(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (m_handle) dlclose(m_handle);
  }
  template <typename F>
  F* Get(const char* name) {
    return m_handle ? reinterpret_cast<F*>(dlsym(m_handle, name)) : nullptr;
  }
  bool Loaded() const { return m_handle != nullptr; }

private:
  void* m_handle;
};

// One of FFmpeg's ProRes encoders (prores_ks, prores_aw) on one thread over
// the whole planar picture, with the bits per macroblock prores_ks aims at.
inline std::vector<uint8_t> FfmpegProRes(const char* encoder, const AVFrame* source, int profile, int fields,
                                         bool early, int64_t* bitsPerMb = nullptr) {
  std::vector<uint8_t> out;
  const AVCodec* prores = avcodec_find_encoder_by_name(encoder);
  if (prores == nullptr) return out;
  AVCodecContext* enc = avcodec_alloc_context3(prores);
  enc->width = source->width;
  enc->height = source->height;
  enc->pix_fmt = AVPixelFormat(source->format);
  enc->time_base = AVRational{1001, 30000};
  enc->thread_count = 1;
  if (fields == 2) enc->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "profile", profile, 0);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_clone(source);
  frame->interlaced_frame = fields == 2;
  frame->top_field_first = early;
  frame->pts = 0;
  if (avcodec_open2(enc, prores, &options) == 0 && avcodec_send_frame(enc, frame) == 0 &&
      avcodec_receive_packet(enc, packet) == 0) {
    out.assign(packet->data, packet->data + packet->size);
    if (bitsPerMb != nullptr) av_opt_get_int(enc->priv_data, "bits_per_mb", 0, bitsPerMb);
  }
  av_dict_free(&options);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&enc);
  return out;
}

// A ProRes frame as FFmpeg's decoder reads it, or null when it finds a fault.
inline AVFrame* FfmpegDecode(const std::vector<uint8_t>& coded) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PRORES);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // Any fault the decoder notices fails the frame.
  ctx->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_CRCCHECK;
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  bool ok = false;
  if (avcodec_open2(ctx, codec, nullptr) == 0 && av_new_packet(packet, int(coded.size())) == 0) {
    std::memcpy(packet->data, coded.data(), coded.size());
    ok = avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, picture) == 0;
  }
  if (!ok) av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return picture;
}

// PSNR in dB of a decoded picture against the source, over every sample
// of the three 10-bit planes (capped at 99 for an exact copy).
inline double Psnr(const AVFrame* source, const AVFrame* decoded) {
  if (decoded == nullptr || decoded->format != source->format || decoded->width != source->width ||
      decoded->height != source->height)
    return 0;
  const bool full = source->format == AV_PIX_FMT_YUV444P10LE;
  double squares = 0, samples = 0;
  for (int p = 0; p < 3; ++p) {
    const int w = p && !full ? (source->width + 1) / 2 : source->width;
    for (int y = 0; y < source->height; ++y) {
      const auto* a = reinterpret_cast<const uint16_t*>(source->data[p] + y * source->linesize[p]);
      const auto* b = reinterpret_cast<const uint16_t*>(decoded->data[p] + y * decoded->linesize[p]);
      for (int x = 0; x < w; ++x) squares += double(a[x] - b[x]) * double(a[x] - b[x]);
      samples += w;
    }
  }
  return squares == 0 ? 99 : 10 * std::log10(1023.0 * 1023.0 * samples / squares);
}

// The encoder's band of a whole planar picture of the height.
inline vyxprores::Band WholeBand(const AVFrame* source, int height) {
  vyxprores::Band band;
  for (int p = 0; p < 3; ++p) {
    band.plane[p] = reinterpret_cast<const uint16_t*>(source->data[p]);
    band.stride[p] = source->linesize[p] / 2;
  }
  band.rows = height;
  return band;
}

}  // namespace vyxcodectest
