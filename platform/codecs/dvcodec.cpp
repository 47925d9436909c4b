// The DV encoder or decoder framework (VYX_DV_ENCODER picks which) over
// libavcodec's dvvideo encoder and decoder.
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "vyxavpixels.h"
#include "vyxdv.h"

namespace {

// Turns packed 4:2:2 pictures into DV frames or back through libavcodec, one whole frame a call.
// The encoder handle starts with only a packet: the first DVCompressBuffer opens the context for
// its size and flags, and a later call with other values opens it anew. The decoder is opened at
// once when its handle is made. Both work through the converter, frame and packet held in the
// handle, so calls on one handle must not overlap.
struct Coder {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  vyxav::Converter convert;
  int width = 0, height = 0;
  // The formatFlags the context was opened with; together with width and height they tell whether
  // the context still fits.
  uint32_t flags = 0;
  ~Coder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

}  // namespace

extern "C" {

#ifdef VYX_DV_ENCODER

DVHandle DVNewEnc(void) {
  av_log_set_level(AV_LOG_FATAL);
  if (avcodec_find_encoder(AV_CODEC_ID_DVVIDEO) == nullptr) return nullptr;
  Coder* c = new Coder;
  c->packet = av_packet_alloc();
  if (c->packet == nullptr) {
    delete c;
    return nullptr;
  }
  return c;
}

void DVDoneEnc(DVHandle encoder) { delete static_cast<Coder*>(encoder); }

uint32_t DVCompressBuffer(DVHandle encoder, const void* source, int pitch, void* target, uint32_t capacity, int width,
                          int height, uint32_t, uint32_t formatFlags, uint32_t pixelFormat, uint32_t, void*) {
  Coder* c = static_cast<Coder*>(encoder);
  if (c == nullptr || source == nullptr || target == nullptr || pitch <= 0 || pixelFormat != kDVPixelFormat) return 0;
  if (width <= 0 || height <= 0 || width > 1920 || height > 1080) return 0;
  if (c->ctx == nullptr || c->width != width || c->height != height || c->flags != formatFlags) {
    avcodec_free_context(&c->ctx);
    av_frame_free(&c->frame);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    c->ctx = avcodec_alloc_context3(codec);
    if (c->ctx == nullptr) return 0;
    c->ctx->width = width;
    c->ctx->height = height;
    const bool hd = (formatFlags & kDVFlagHd) != 0;
    if (hd) {
      c->ctx->pix_fmt = AV_PIX_FMT_YUV422P;
      const bool fifty = (formatFlags & kDVFlag50Hz) != 0;
      // HD at 720 lines runs at 50 or 60000/1001 frames a second; other heights use 25 or
      // 30000/1001.
      if (height == 720)
        c->ctx->time_base = fifty ? AVRational{1, 50} : AVRational{1001, 60000};
      else
        c->ctx->time_base = fifty ? AVRational{1, 25} : AVRational{1001, 30000};
    } else {
      // In SD the height alone picks the system: 480 lines is 30000/1001 frames a second, any
      // other height is 25, and kDVFlag50Hz is not looked at.
      const bool ntsc = height == 480;
      c->ctx->time_base = ntsc ? AVRational{1001, 30000} : AVRational{1, 25};
      // At 50 Mbit both systems are 4:2:2. Otherwise 480 lines means 4:1:1 and other heights
      // 4:2:0. The encoder matches size, pixel format and time base against the DV formats it
      // knows, and fails to open without a match.
      if (formatFlags & kDVFlag50Mbit)
        c->ctx->pix_fmt = AV_PIX_FMT_YUV422P;
      else
        c->ctx->pix_fmt = ntsc ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
    }
    c->ctx->framerate = AVRational{c->ctx->time_base.den, c->ctx->time_base.num};
    c->ctx->thread_count = 0;
    c->ctx->thread_type = FF_THREAD_SLICE;  // frames come back from the call that codes them
    if (avcodec_open2(c->ctx, codec, nullptr) < 0) {
      avcodec_free_context(&c->ctx);
      return 0;
    }
    c->frame = vyxav::NewFrame(c->ctx->pix_fmt, width, height);
    if (c->frame == nullptr) {
      // Context and frame exist together or not at all: a null ctx makes the next call open again,
      // and the code below relies on frame.
      avcodec_free_context(&c->ctx);
      return 0;
    }
    c->width = width;
    c->height = height;
    c->flags = formatFlags;
  }
  if (av_frame_make_writable(c->frame) < 0 ||
      !c->convert.Import(vyxav::Layout::kUyvy8, static_cast<const uint8_t*>(source), static_cast<size_t>(pitch), width,
                         height, c->frame))
    return 0;
  if (avcodec_send_frame(c->ctx, c->frame) < 0 || avcodec_receive_packet(c->ctx, c->packet) < 0) return 0;
  uint32_t size = static_cast<uint32_t>(c->packet->size);
  // 0 is the one failure value, so a frame larger than the target is dropped and reported like any
  // other failure.
  if (size > capacity)
    size = 0;
  else
    std::memcpy(target, c->packet->data, size);
  av_packet_unref(c->packet);
  return size;
}

#else

DVHandle DVNewDec(void) {
  av_log_set_level(AV_LOG_FATAL);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
  if (codec == nullptr) return nullptr;
  Coder* c = new Coder;
  c->ctx = avcodec_alloc_context3(codec);
  c->frame = av_frame_alloc();
  c->packet = av_packet_alloc();
  if (c->ctx) {
    c->ctx->thread_count = 0;
    c->ctx->thread_type = FF_THREAD_SLICE;
  }
  if (c->ctx == nullptr || c->frame == nullptr || c->packet == nullptr || avcodec_open2(c->ctx, codec, nullptr) < 0) {
    delete c;
    return nullptr;
  }
  return c;
}

void DVDoneDec(DVHandle decoder) { delete static_cast<Coder*>(decoder); }

int DVDecompressBuffer(DVHandle decoder, const void* source, uint32_t sourceBytes, void* target, int pitch, int width,
                       int height, uint32_t, uint32_t pixelFormat, uint32_t, void*) {
  Coder* c = static_cast<Coder*>(decoder);
  if (c == nullptr || source == nullptr || target == nullptr || pitch <= 0 || pixelFormat != kDVPixelFormat) return 0;
  // The limit of 1 << 24 = 16777216 bytes keeps the size well inside the int that av_new_packet
  // takes.
  if (width <= 0 || height <= 0 || sourceBytes == 0 || sourceBytes > (1u << 24)) return 0;
  if (av_new_packet(c->packet, static_cast<int>(sourceBytes)) < 0) return 0;
  std::memcpy(c->packet->data, source, sourceBytes);
  const int sent = avcodec_send_packet(c->ctx, c->packet);
  av_packet_unref(c->packet);
  if (sent < 0 || avcodec_receive_frame(c->ctx, c->frame) < 0) {
    avcodec_flush_buffers(c->ctx);
    return 0;
  }
  const bool ok = c->convert.Export(c->frame, vyxav::Layout::kUyvy8, static_cast<uint8_t*>(target),
                                    static_cast<size_t>(pitch), width, height);
  av_frame_unref(c->frame);
  return ok ? 1 : 0;
}

// Returns 0 for the start of a frame and -1 otherwise, judging by the first few bytes without
// decoding anything.
int DVGetInfoEx(const void* source, uint32_t sourceBytes, DVVideoInfo* video, DVAudioInfo*, int*) {
  const uint8_t* p = static_cast<const uint8_t*>(source);
  // The first DIF block of a frame is a header block of sequence 0.
  if (p == nullptr || sourceBytes < 80 || (p[0] & 0xE0) != 0 || (p[1] >> 4) != 0) return -1;
  if (video) {
    // Bit 7 of byte 3 marks the 50 Hz system: 12 sequences of 150 blocks of 80 bytes make 144000
    // bytes. Otherwise 10 sequences make 120000.
    const bool fifty = (p[3] & 0x80) != 0;
    video->fiftyHz = fifty ? 1 : 0;
    video->width = 720;
    video->height = fifty ? 576 : 480;
    video->frameBytes = fifty ? 144000 : 120000;
  }
  return 0;
}

#endif

}  // extern "C"
