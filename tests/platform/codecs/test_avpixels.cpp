// Pixel layouts to and from FFmpeg's planes, against FFmpeg's v210 encoder and libswscale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "codectestsupport.h"
#include "vyxavpixels.h"
#include "vyxlinekernels.h"

namespace {

using vyxcodectest::UseWidestPath;

// 10-bit 4:2:2 planes of random codes, three lines.
AVFrame* RandomPlanes(int width, std::mt19937& random) {
  AVFrame* planes = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, 3);
  for (int p = 0; planes != nullptr && p < 3; ++p)
    for (int y = 0; y < 3; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(planes->data[p] + y * planes->linesize[p]);
      for (int x = 0; x < (p ? (width + 1) / 2 : width); ++x) row[x] = uint16_t(random() % 1024);
    }
  return planes;
}

// The planes as FFmpeg's v210 encoder packs them; empty when it refuses them.
std::vector<uint8_t> FfmpegV210(const AVFrame* planes) {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_V210);
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (ctx == nullptr) return out;
  ctx->width = planes->width;
  ctx->height = planes->height;
  ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
  ctx->time_base = AVRational{1, 25};
  AVPacket* packet = av_packet_alloc();
  if (avcodec_open2(ctx, codec, nullptr) == 0 && avcodec_send_frame(ctx, planes) == 0 &&
      avcodec_receive_packet(ctx, packet) == 0)
    out.assign(packet->data, packet->data + packet->size);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return out;
}

// 10-bit 4:2:2 planes packed into v210 as FFmpeg's v210 encoder packs them:
// codes clipped to 4-1019, partial groups and the rest of the line zero.
TEST(AvPixels, V210PackMatchesFfmpegsEncoder) {
  std::mt19937 random(7);
  for (int width : {3840, 1920, 1280, 720, 96, 52, 50, 48, 14, 2}) {
    SCOPED_TRACE(width);
    const int height = 3;
    AVFrame* planes = RandomPlanes(width, random);
    ASSERT_NE(planes, nullptr);
    const std::vector<uint8_t> theirs = FfmpegV210(planes);
    const size_t line = vyxav::LineBytes(vyxav::Layout::kV210, width);
    ASSERT_EQ(theirs.size(), line * height);
    // Rows with room to spare: the bytes past the line stay as they were.
    const size_t rowBytes = line + 64;
    std::vector<uint8_t> ours(rowBytes * height, 0xA5);
    vyxav::Converter convert;
    ASSERT_TRUE(convert.Export(planes, vyxav::Layout::kV210, ours.data(), rowBytes, width, height));
    for (int y = 0; y < height; ++y) {
      EXPECT_EQ(std::memcmp(ours.data() + y * rowBytes, theirs.data() + y * line, line), 0) << "row " << y;
      EXPECT_EQ(size_t(std::count(ours.begin() + y * rowBytes + line, ours.begin() + (y + 1) * rowBytes, 0xA5)), 64u);
    }
    av_frame_free(&planes);
  }
}

// A picture exported into rows with no room to spare, or with a few bytes to
// spare (fewer than the scaler's widest store past a line's end), writes
// nothing past its last row, for every packed layout, from decoders'
// formats, at its own size and scaled, even and odd widths.
TEST(AvPixels, ExportWritesNothingPastTheLastLine) {
  const vyxav::Layout layouts[] = {vyxav::Layout::kUyvy8, vyxav::Layout::kBgra,    vyxav::Layout::kArgb,
                                   vyxav::Layout::kRgb24, vyxav::Layout::kRgb48Be, vyxav::Layout::kRgb48Le};
  const AVPixelFormat sources[] = {
      AV_PIX_FMT_RGB24,       AV_PIX_FMT_BGR24,    AV_PIX_FMT_RGBA,    AV_PIX_FMT_ARGB,        AV_PIX_FMT_BGRA,
      AV_PIX_FMT_RGB555LE,    AV_PIX_FMT_PAL8,     AV_PIX_FMT_GRAY8,   AV_PIX_FMT_YUV420P,     AV_PIX_FMT_YUV422P,
      AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV411P, AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_UYVY422};
  const int widths[] = {1, 2, 31, 32, 33, 719};
  const size_t kGuard = 64;
  // Bytes to spare at the end of each row: every alignment below the widest
  // store, and room enough for any.
  const size_t kSpares[] = {1, 2, 3, 4, 5, 7, 8, 16, 27, 28, 29, 32, 48, 63, 64};
  for (vyxav::Layout layout : layouts)
    for (AVPixelFormat from : sources)
      for (int width : widths)
        for (int height : {5, 12})
          for (bool scaled : {false, true}) {
            SCOPED_TRACE(std::string(av_get_pix_fmt_name(from)) + " to layout " + std::to_string(int(layout)) + ", " +
                         std::to_string(width) + "x" + std::to_string(height) + (scaled ? ", scaled" : ""));
            AVFrame* picture = vyxav::NewFrame(from, scaled ? width + 7 : width, scaled ? 3 : height);
            ASSERT_NE(picture, nullptr);
            // Every plane's lines differ (a palette is left as it is made).
            const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(from);
            for (int p = 0; p < 4 && picture->data[p] && !(p == 1 && (d->flags & AV_PIX_FMT_FLAG_PAL)); ++p) {
              const bool chroma = (p == 1 || p == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
              const int lines = chroma ? AV_CEIL_RSHIFT(picture->height, d->log2_chroma_h) : picture->height;
              for (int y = 0; y < lines; ++y)
                for (int x = 0; x < picture->linesize[p]; ++x)
                  picture->data[p][size_t(y) * size_t(picture->linesize[p]) + size_t(x)] =
                      uint8_t(0x5C + 29 * y + x + p);
            }
            const size_t line = vyxav::LineBytes(layout, width);
            // Rows with no room and rows with room to spare get the same lines
            // (where the scaler leaves an odd width's last half pair, zero).
            std::vector<uint8_t> tight(line * height + kGuard, 0);
            std::fill(tight.end() - kGuard, tight.end(), 0xA5);
            vyxav::Converter convert;
            EXPECT_TRUE(convert.Export(picture, layout, tight.data(), line, width, height));
            EXPECT_EQ(size_t(std::count(tight.end() - kGuard, tight.end(), 0xA5)), kGuard);
            for (size_t spare : kSpares) {
              SCOPED_TRACE(std::to_string(spare) + " bytes to spare");
              const size_t stride = line + spare;
              std::vector<uint8_t> roomy(stride * height + kGuard, 0);
              std::fill(roomy.end() - kGuard, roomy.end(), 0xA5);
              EXPECT_TRUE(convert.Export(picture, layout, roomy.data(), stride, width, height));
              EXPECT_EQ(size_t(std::count(roomy.end() - kGuard, roomy.end(), 0xA5)), kGuard);
              for (int y = 0; y < height; ++y)
                EXPECT_EQ(std::memcmp(tight.data() + y * line, roomy.data() + y * stride, line), 0) << "row " << y;
            }
            av_frame_free(&picture);
          }
}

// 8-bit 2vuy lines read into 10-bit planes as libswscale converts them, at
// even widths of whole and partial vectors and at a stride wider than a line.
TEST(AvPixels, UyvyImportMatchesSwscale) {
  std::mt19937 random(9);
  for (int width : {1920, 722, 64, 30, 6, 2}) {
    SCOPED_TRACE(width);
    const int height = 3;
    const size_t rowBytes = size_t(width) * 2 + 36;
    std::vector<uint8_t> uyvy(rowBytes * height);
    for (uint8_t& b : uyvy) b = uint8_t(random());
    AVFrame* theirs = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
    AVFrame* ours = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
    ASSERT_TRUE(theirs && ours);
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_UYVY422, width, height, AV_PIX_FMT_YUV422P10LE,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    const uint8_t* planes[4] = {uyvy.data()};
    const int strides[4] = {int(rowBytes)};
    sws_scale(sws, planes, strides, 0, height, theirs->data, theirs->linesize);
    sws_freeContext(sws);
    vyxav::Converter convert;
    ASSERT_TRUE(convert.Import(vyxav::Layout::kUyvy8, uyvy.data(), rowBytes, width, height, ours));
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < height; ++y) {
        const auto* want = reinterpret_cast<const uint16_t*>(theirs->data[p] + y * theirs->linesize[p]);
        const auto* got = reinterpret_cast<const uint16_t*>(ours->data[p] + y * ours->linesize[p]);
        for (int x = 0; x < (p ? width / 2 : width); ++x)
          ASSERT_EQ(got[x], want[x]) << "plane " << p << " row " << y << " x " << x;
      }
    av_frame_free(&theirs);
    av_frame_free(&ours);
  }
}

// R10k (big-endian words) and n302 (little-endian) into 4:4:4 Y'CbCr give
// libswscale's conversion of the same RGB to the bit: Rec. 601 up to 576
// lines, Rec. 709 above, and a band of a taller picture follows the picture.
// Random words, every code of each channel and the extremes; widths that
// leave a partial vector; the plain path and the vector one.
TEST(AvPixels, RgbWordImportMatchesSwscale) {
  struct Case {
    vyxav::Layout layout;
    int width, height, pictureHeight;
  };
  const Case cases[] = {{vyxav::Layout::kR10k, 1030, 8, 0},   {vyxav::Layout::kR10k, 723, 8, 486},
                        {vyxav::Layout::kN302, 1030, 8, 1080}, {vyxav::Layout::kN302, 17, 3, 0},
                        {vyxav::Layout::kR10k, 1, 2, 2160},    {vyxav::Layout::kR10k, 1024, 16, 1080}};
  std::mt19937 random(12);
  for (const Case& c : cases) {
    const bool big = c.layout == vyxav::Layout::kR10k;
    const int matrixHeight = c.pictureHeight > 0 ? c.pictureHeight : c.height;
    SCOPED_TRACE(std::string(big ? "R10k " : "n302 ") + std::to_string(c.width) + "x" + std::to_string(c.height) +
                 " of " + std::to_string(matrixHeight));
    const size_t rowBytes = size_t(c.width) * 4 + 20;
    std::vector<uint8_t> words(rowBytes * size_t(c.height));
    AVFrame* rgb = vyxav::NewFrame(AV_PIX_FMT_GBRP10LE, c.width, c.height);
    ASSERT_NE(rgb, nullptr);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Row 0 steps each channel through its codes, row 1 alternates black and white.
        uint32_t r = random() & 1023, g = random() & 1023, b = random() & 1023;
        if (y == 0) r = uint32_t(x) & 1023, g = uint32_t(x * 3 + 500) & 1023, b = 1023 - (uint32_t(x) & 1023);
        if (y == 1) r = g = b = x % 2 ? 1023 : 0;
        const uint32_t v = r << 22 | g << 12 | b << 2 | (random() & 3);
        uint8_t* p = words.data() + size_t(y) * rowBytes + size_t(x) * 4;
        for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (big ? 24 - 8 * k : 8 * k));
        reinterpret_cast<uint16_t*>(rgb->data[0] + y * rgb->linesize[0])[x] = uint16_t(g);
        reinterpret_cast<uint16_t*>(rgb->data[1] + y * rgb->linesize[1])[x] = uint16_t(b);
        reinterpret_cast<uint16_t*>(rgb->data[2] + y * rgb->linesize[2])[x] = uint16_t(r);
      }
    AVFrame* theirs = vyxav::NewFrame(AV_PIX_FMT_YUV444P10LE, c.width, c.height);
    ASSERT_NE(theirs, nullptr);
    SwsContext* sws = sws_getContext(c.width, c.height, AV_PIX_FMT_GBRP10LE, c.width, c.height,
                                     AV_PIX_FMT_YUV444P10LE, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    const int* table = sws_getCoefficients(matrixHeight <= 576 ? SWS_CS_ITU601 : SWS_CS_ITU709);
    sws_setColorspaceDetails(sws, table, 1, table, 0, 0, 1 << 16, 1 << 16);
    sws_scale(sws, rgb->data, rgb->linesize, 0, c.height, theirs->data, theirs->linesize);
    sws_freeContext(sws);
    for (vyxkernels::Path path : {vyxkernels::Path::Scalar, vyxkernels::Path::AVX2}) {
      if (!vyxkernels::UsePath(path)) continue;
      SCOPED_TRACE(vyxkernels::Active().name);
      AVFrame* ours = vyxav::NewFrame(AV_PIX_FMT_YUV444P10LE, c.width, c.height);
      ASSERT_NE(ours, nullptr);
      vyxav::Converter convert;
      if (c.pictureHeight > 0) convert.SetPictureHeight(c.pictureHeight);
      ASSERT_TRUE(convert.Import(c.layout, words.data(), rowBytes, c.width, c.height, ours));
      for (int p = 0; p < 3; ++p)
        for (int y = 0; y < c.height; ++y) {
          const auto* want = reinterpret_cast<const uint16_t*>(theirs->data[p] + y * theirs->linesize[p]);
          const auto* got = reinterpret_cast<const uint16_t*>(ours->data[p] + y * ours->linesize[p]);
          for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(got[x], want[x]) << "plane " << p << " row " << y << " x " << x;
        }
      av_frame_free(&ours);
    }
    UseWidestPath();
    av_frame_free(&theirs);
    av_frame_free(&rgb);
  }
}

// v210 lines made by FFmpeg's v210 encoder read back into the planes it was
// given (its codes clipped to 4-1019), partial groups included, and read one
// pixel narrower (the encoder takes even widths only), on every vector path
// of the line kernels.
TEST(AvPixels, V210ImportReadsFfmpegsLines) {
  std::mt19937 random(8);
  for (int width : {3840, 1920, 1282, 722, 96, 50, 14, 6, 4, 2}) {
    SCOPED_TRACE(width);
    const int height = 3;
    AVFrame* planes = RandomPlanes(width, random);
    ASSERT_NE(planes, nullptr);
    const std::vector<uint8_t> v210 = FfmpegV210(planes);
    const size_t line = vyxav::LineBytes(vyxav::Layout::kV210, width);
    ASSERT_EQ(v210.size(), line * height);
    for (vyxkernels::Path path : {vyxkernels::Path::Scalar, vyxkernels::Path::SSE41, vyxkernels::Path::AVX2}) {
      if (!vyxkernels::UsePath(path)) continue;
      SCOPED_TRACE(vyxkernels::Active().name);
      // The same lines read one pixel narrower: a lone last pixel.
      for (int w : {width, width - 1}) {
        if (w == 0) continue;
        SCOPED_TRACE("read " + std::to_string(w) + " wide");
        AVFrame* ours = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, w, height);
        for (int p = 0; p < 3; ++p) std::memset(ours->data[p], 0xFF, size_t(ours->linesize[p]) * height);
        vyxav::Converter convert;
        ASSERT_TRUE(convert.Import(vyxav::Layout::kV210, v210.data(), line, w, height, ours));
        for (int p = 0; p < 3; ++p)
          for (int y = 0; y < height; ++y) {
            const auto* given = reinterpret_cast<const uint16_t*>(planes->data[p] + y * planes->linesize[p]);
            const auto* read = reinterpret_cast<const uint16_t*>(ours->data[p] + y * ours->linesize[p]);
            for (int x = 0; x < (p ? (w + 1) / 2 : w); ++x)
              ASSERT_EQ(read[x], std::clamp<uint16_t>(given[x], 4, 1019)) << "plane " << p << " row " << y << " x " << x;
          }
        av_frame_free(&ours);
      }
    }
    UseWidestPath();
    av_frame_free(&planes);
  }
}

}  // namespace
