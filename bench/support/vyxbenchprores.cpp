/*
 * Makes 10-bit test frames, codes them with FFmpeg's ProRes encoders under a clock and scores the
 * decoded result. Frames are either computed by formula into a frame the caller supplies or
 * rendered by command-line tools and read back from a raw file; the packers then lay planar frames
 * out as packed video lines. The encode run collects its packets while the clocks run and decodes
 * them for the PSNR only after both clocks have been read, so scoring costs nothing in the
 * figures. Nothing is remembered between calls, and frames returned from here belong to the
 * caller.
 */
#include "vyxbenchprores.h"
#include "vyxbenchhome.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace vyxbench {

// User and system time are added, so work done in the kernel counts too. The result is a running
// total for the process, useful only as the difference of two readings.
double ProcessCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

namespace {

// Squared error and samples of two 10-bit planar frames of one format.
bool SquaredError(const AVFrame* a, const AVFrame* b, double& squares, double& samples) {
  // A mismatch leaves both sums untouched. Otherwise they are added to, not set, so the caller
  // zeroes them first.
  if (a->format != b->format || a->width != b->width || a->height != b->height) return false;
  const bool full = a->format == AV_PIX_FMT_YUV444P10LE;
  for (int p = 0; p < 3; ++p) {
    // Halved chroma rounds up: a width of 1919 has 960 samples in a chroma row. Chroma keeps the
    // full number of lines in both layouts.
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
  // The packet owns a copy with the zeroed padding libavcodec's decoders may read past the end,
  // which `coded` need not have. A failure here or below only clears ok, so the frees always run.
  bool ok = avcodec_open2(ctx, codec, nullptr) == 0 && av_new_packet(packet, int(size)) == 0;
  if (ok) {
    std::copy(coded, coded + size, packet->data);
    // One packet yields its picture without a flush, as ProRes frames stand alone and the context
    // keeps its default of one thread.
    ok = avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, picture) == 0 &&
         SquaredError(source, picture, squares, samples);
  }
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  if (!ok) return 0;
  // 1023 is the 10-bit peak: a mean squared error of 1 gives 10 x log10(1023 x 1023), about 60.2
  // dB. An exact copy would divide by zero, hence the fixed 99.
  return squares == 0 ? 99 : 10 * std::log10(1023.0 * 1023.0 * samples / squares);
}

ProResFigures FfmpegProRes(const char* encoder, const std::vector<AVFrame*>& frames, int profile, int threads,
                           bool interlaced) {
  ProResFigures figures;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (codec == nullptr || frames.empty()) return figures;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // Size and format come from the first frame, so the others must match it. The context has to be
  // filled in before avcodec_open2(), which sets up the threads from it.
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
  // avcodec_open2() leaves the options it did not use in the dictionary, so it is freed whether or
  // not the encoder opened.
  av_dict_free(&options);
  std::vector<std::vector<uint8_t>> packets;
  AVPacket* packet = av_packet_alloc();
  // Empties the encoder until it asks for more input or reports the end. The bytes are copied
  // because the one packet is reused; that copy falls inside the timed span.
  auto take = [&] {
    while (avcodec_receive_packet(ctx, packet) == 0) {
      packets.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
  };
  if (open) {
    for (size_t n = 0; n < frames.size(); ++n) {
      // The caller's own frames are changed here, before the clocks start.
      frames[n]->pts = int64_t(n);
      frames[n]->interlaced_frame = interlaced;
      frames[n]->top_field_first = 1;
    }
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (AVFrame* f : frames) {
      // A refused frame ends the sending, which leaves too few packets and so fails the count
      // check below.
      if (avcodec_send_frame(ctx, f) < 0) break;
      take();
    }
    // A null frame starts draining. Without it the packets that frame threads still hold would
    // never come out.
    avcodec_send_frame(ctx, nullptr);
    take();
    figures.wallPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                           double(frames.size());
    figures.cpuPerFrame = (ProcessCpuSeconds() - cpu0) / double(frames.size());
  }
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  // Also catches an encoder that did not open, as frames is not empty here. Equal counts are what
  // lets packet n be scored against frame n below.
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

const char* PictureName(Picture picture) {
  switch (picture) {
    case Picture::Plasma: return "plasma with sensor noise";
    case Picture::Grain: return "film grain on a gradient";
    case Picture::Drawing: return "detailed drawing";
  }
  return "";
}

namespace {

// Scrambles the bits so that neighbouring inputs give unrelated outputs. It has no state, so the
// same position and frame number give the same noise on every run. Zero maps to zero.
uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

uint16_t Clip(double v, int lo, int hi) { return uint16_t(std::clamp(int(std::lround(v)), lo, hi)); }

}  // namespace

void DrawPicture(Picture picture, int n, AVFrame* frame) {
  const int w = frame->width, h = frame->height;
  // Sines by column, by line and by column plus line, so that a frame costs
  // no sine a sample.
  std::vector<double> sx(static_cast<size_t>(w)), sy(static_cast<size_t>(h)), sxy(static_cast<size_t>(w + h)),
      cx(static_cast<size_t>(w)), cy(static_cast<size_t>(h));
  for (int x = 0; x < w; ++x) {
    sx[size_t(x)] = std::sin(x / 61.0 + n * 0.07);
    cx[size_t(x)] = std::cos(x / 83.0 - n * 0.05);
  }
  for (int y = 0; y < h; ++y) {
    sy[size_t(y)] = std::sin(y / 43.0 - n * 0.04);
    cy[size_t(y)] = std::cos(y / 57.0 + n * 0.03);
  }
  // The table is indexed by x + y, which reaches w + h - 2.
  for (int i = 0; i < w + h; ++i) sxy[size_t(i)] = std::sin(i / 97.0 + n * 0.02);
  const int shift = (n * 4) % w;  // the drawing pans four samples a frame
  for (int y = 0; y < h; ++y) {
    auto* luma = reinterpret_cast<uint16_t*>(frame->data[0] + y * frame->linesize[0]);
    auto* cb = reinterpret_cast<uint16_t*>(frame->data[1] + y * frame->linesize[1]);
    auto* cr = reinterpret_cast<uint16_t*>(frame->data[2] + y * frame->linesize[2]);
    for (int x = 0; x < w; ++x) {
      // The row factor gives each sample of a frame its own input for widths up to 7919; the frame
      // number shifts them all, which renews the noise.
      const uint32_t r = Mix(uint32_t(y) * 7919u + uint32_t(x) + uint32_t(n) * 0x9E3779B9u);
      // Triangular noise of -15..15, and a softer one for chroma.
      const int noise = int(r & 15) + int((r >> 4) & 15) - 15, soft = int((r >> 8) & 7) + int((r >> 11) & 7) - 7;
      double v = 0, u = 512, t = 512;
      switch (picture) {
        case Picture::Plasma:
          v = 500 + 150 * sx[size_t(x)] + 120 * sy[size_t(y)] + 90 * sxy[size_t(x + y)] + 1.5 * noise;
          u = 512 + 80 * sx[size_t(x)] * cy[size_t(y)] + soft;
          t = 512 + 80 * cx[size_t(x)] * sy[size_t(y)] - soft;
          break;
        case Picture::Grain: {
          // Grain grows with the light, as film's does.
          const double base = 64 + 876.0 * (x + y) / (w + h);
          v = base + (1.0 + base / 400) * noise;
          u = 400 + 200.0 * y / h + soft;
          t = 600 - 200.0 * x / w + soft;
          break;
        }
        case Picture::Drawing: {
          // px runs up to w - 1 + shift, beyond the sine table, hence the px % w below. The rings
          // are centred on px and so pan with the drawing.
          const int px = x + shift, qx = px - w / 2, qy = y - h / 2;
          // Each step of 512 in squared distance is a new ring, and eight of them repeat. Rings 0
          // and 1 are the bright ones: radius 0 to just under 32, then again from 64, where 4096
          // >> 9 is 8 and wraps to 0.
          const int ring = int(((int64_t(qx) * qx + int64_t(qy) * qy) >> 9) & 7);
          const bool line = px % 24 == 0 || y % 24 == 0 || (px + y) % 37 == 0;
          v = line ? 100 : ring < 2 ? 880 : 420 + 180 * sx[size_t(px % w)] * cy[size_t(y)];
          // Integer division cuts the noise to -3..3.
          v += noise / 4;
          u = 512 + ((px / 48 + y / 48) & 1) * 100 - ring * 8;
          t = 512 - ((px / 64) & 1) * 120 + ring * 8;
          break;
        }
      }
      luma[x] = Clip(v, 64, 940);
      // Chroma is stored from even columns only, giving the (w + 1) / 2 samples of a 4:2:2 row.
      if ((x & 1) == 0) {
        cb[x / 2] = Clip(u, 64, 960);
        cr[x / 2] = Clip(t, 64, 960);
      }
    }
  }
}

void PackV210(const AVFrame* frame, uint8_t* out, size_t rowBytes) {
  for (int y = 0; y < frame->height; ++y) {
    const auto* l = reinterpret_cast<const uint16_t*>(frame->data[0] + y * frame->linesize[0]);
    const auto* b = reinterpret_cast<const uint16_t*>(frame->data[1] + y * frame->linesize[1]);
    const auto* r = reinterpret_cast<const uint16_t*>(frame->data[2] + y * frame->linesize[2]);
    auto* words = reinterpret_cast<uint32_t*>(out + size_t(y) * rowBytes);
    // Six pixels fill four words, so 1920 pixels take 320 groups or 5120 bytes. The rest of a row
    // is left as it was. Samples are not masked: a value above 1023 would spill into its neighbour
    // in the word.
    for (int x = 0; x + 6 <= frame->width; x += 6, l += 6, b += 3, r += 3, words += 4) {
      words[0] = uint32_t(b[0]) | uint32_t(l[0]) << 10 | uint32_t(r[0]) << 20;
      words[1] = uint32_t(l[1]) | uint32_t(b[1]) << 10 | uint32_t(l[2]) << 20;
      words[2] = uint32_t(r[1]) | uint32_t(l[3]) << 10 | uint32_t(b[2]) << 20;
      words[3] = uint32_t(l[4]) | uint32_t(r[2]) << 10 | uint32_t(l[5]) << 20;
    }
  }
}

// More than labels: ToolFrames() puts these into its command lines as lavfi source or ImageMagick
// image names, so a changed string changes what is run. Granite is the exception, spelled out
// there.
const char* ToolPictureName(ToolPicture picture) {
  switch (picture) {
    case ToolPicture::Granite: return "granite";
    case ToolPicture::Mandelbrot: return "mandelbrot";
    case ToolPicture::Cellauto: return "cellauto";
    case ToolPicture::Bars: return "smptehdbars";
    case ToolPicture::Testsrc2: return "testsrc2";
    case ToolPicture::Rose: return "rose";
    case ToolPicture::Wizard: return "wizard";
  }
  return "";
}

std::vector<AVFrame*> ToolFrames(ToolPicture picture, int width, int height, int count, AVPixelFormat format) {
  std::vector<AVFrame*> frames;
  std::string folder = vyxbench::TemporaryFolderBase() + "/vyxbenchprores.XXXXXX";
  // mkdtemp() writes the final name into folder itself, so the paths below are built only
  // afterwards.
  if (mkdtemp(folder.data()) == nullptr) return frames;
  const std::string dir = folder, raw = dir + "/frames.raw", png = dir + "/texture.png";
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string out = std::string(" -frames:v ") + std::to_string(count) + " -pix_fmt " +
                          av_get_pix_fmt_name(format) + " -f rawvideo '" + raw + "' </dev/null >/dev/null 2>&1";
  std::string command;
  const bool still = picture == ToolPicture::Granite || picture == ToolPicture::Rose || picture == ToolPicture::Wizard;
  if (still) {
    // The still is drawn wider by the whole pan. For width 1920 and 10 frames it is 1960 wide, and
    // the last crop starts at 36 and ends at 1956.
    const std::string wide = std::to_string(width + 4 * count) + "x" + std::to_string(height);
    const std::string drawn = picture == ToolPicture::Granite ? "-size " + wide + " tile:granite:"
                                                             : std::string(ToolPictureName(picture)) + ": -scale " + wide + "!";
    // The looped input has no end of its own; -frames:v in `out` stops it. The ! makes ImageMagick
    // scale to the exact size whatever the proportions.
    command = "convert " + drawn + " '" + png + "' </dev/null >/dev/null 2>&1 && ffmpeg -v error -y -loop 1 -i '" +
              png + "' -vf 'crop=" + std::to_string(width) + ":" + std::to_string(height) + ":4*n:0'" + out;
  } else {
    // cellauto's first line is random unless seeded.
    const char* seed = picture == ToolPicture::Cellauto ? ":seed=1" : "";
    command = std::string("ffmpeg -v error -y -f lavfi -i ") + ToolPictureName(picture) + "=s=" + size + seed + out;
  }
  const bool made = std::system(command.c_str()) == 0;
  std::ifstream in(raw, std::ios::binary);
  const int planeWidth[3] = {width, format == AV_PIX_FMT_YUV422P10LE ? (width + 1) / 2 : width,
                             format == AV_PIX_FMT_YUV422P10LE ? (width + 1) / 2 : width};
  for (int n = 0; made && in && n < count; ++n) {
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    // Raw video has no padding between rows while the frame's linesize may include some, so each
    // row is read by itself, two bytes a sample.
    for (int p = 0; p < 3 && in; ++p)
      for (int y = 0; y < height && in; ++y)
        in.read(reinterpret_cast<char*>(frame->data[p] + y * frame->linesize[p]), 2 * planeWidth[p]);
    if (!in) {
      av_frame_free(&frame);
      break;
    }
    frames.push_back(frame);
  }
  in.close();
  // rmdir() removes only an empty folder, so both files go first. The texture exists only for
  // stills; otherwise its removal just fails.
  std::remove(raw.c_str());
  std::remove(png.c_str());
  rmdir(folder.c_str());
  // All or nothing: a short result is freed, so callers see either count frames, which they must
  // free, or none.
  if (int(frames.size()) != count) {
    for (AVFrame* f : frames) av_frame_free(&f);
    frames.clear();
  }
  return frames;
}

void PackR10k(const AVFrame* frame, uint8_t* out, size_t rowBytes) {
  for (int y = 0; y < frame->height; ++y) {
    // Planar GBR stores green first, then blue, then red.
    const auto* g = reinterpret_cast<const uint16_t*>(frame->data[0] + y * frame->linesize[0]);
    const auto* b = reinterpret_cast<const uint16_t*>(frame->data[1] + y * frame->linesize[1]);
    const auto* r = reinterpret_cast<const uint16_t*>(frame->data[2] + y * frame->linesize[2]);
    uint8_t* p = out + size_t(y) * rowBytes;
    for (int x = 0; x < frame->width; ++x, p += 4) {
      // White, 1023 in each channel, becomes FF FF FF FC. Writing single bytes keeps the order
      // big-endian on any host.
      const uint32_t v = uint32_t(r[x] & 0x3FF) << 22 | uint32_t(g[x] & 0x3FF) << 12 | uint32_t(b[x] & 0x3FF) << 2;
      p[0] = uint8_t(v >> 24);
      p[1] = uint8_t(v >> 16);
      p[2] = uint8_t(v >> 8);
      p[3] = uint8_t(v);
    }
  }
}

// The caller frees the returned frame.
AVFrame* RgbToYuv444(const AVFrame* rgb) {
  AVFrame* yuv = av_frame_alloc();
  yuv->format = AV_PIX_FMT_YUV444P10LE;
  yuv->width = rgb->width;
  yuv->height = rgb->height;
  av_frame_get_buffer(yuv, 0);
  SwsContext* sws = sws_getContext(rgb->width, rgb->height, AVPixelFormat(rgb->format), yuv->width, yuv->height,
                                   AV_PIX_FMT_YUV444P10LE, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  const int* table = sws_getCoefficients(rgb->height <= 576 ? SWS_CS_ITU601 : SWS_CS_ITU709);
  // The 1 and 0 after the tables are full range in and video range out; 1 << 16 is a contrast and
  // saturation of 1.0.
  sws_setColorspaceDetails(sws, table, 1, table, 0, 0, 1 << 16, 1 << 16);
  sws_scale(sws, rgb->data, rgb->linesize, 0, rgb->height, yuv->data, yuv->linesize);
  sws_freeContext(sws);
  return yuv;
}

}  // namespace vyxbench
