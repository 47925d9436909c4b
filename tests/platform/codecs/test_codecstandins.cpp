// The codec stand-ins write nothing past the room they are given.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>
#include <sched.h>

#include "vyxavpixels.h"
#include "vyxdnxhd.h"
#include "vyxdv.h"
#include "vyxlinekernels.h"
#include "vyxproresenc.h"
#include "vyxproresenc_code.h"
#include "vyxtestenv.h"
#include "vyxvideotoolbox.h"

namespace {

// Puts back the path a process starts with, after a test chose another.
void UseWidestPath() {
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

// The calls of the DNxHD stand-in, looked up by name as its users do.
struct DnxLibrary {
  Library lib{VYX_DNXHD_PATH};
  decltype(DNX_Initialize)* init = lib.Get<decltype(DNX_Initialize)>("DNX_Initialize");
  decltype(DNX_GetCompressedBufferSize)* size = lib.Get<decltype(DNX_GetCompressedBufferSize)>("DNX_GetCompressedBufferSize");
  decltype(DNX_CreateEncoder)* makeEnc = lib.Get<decltype(DNX_CreateEncoder)>("DNX_CreateEncoder");
  decltype(DNX_CreateDecoder)* makeDec = lib.Get<decltype(DNX_CreateDecoder)>("DNX_CreateDecoder");
  decltype(DNX_EncodeFrame)* encode = lib.Get<decltype(DNX_EncodeFrame)>("DNX_EncodeFrame");
  decltype(DNX_DecodeFrame)* decode = lib.Get<decltype(DNX_DecodeFrame)>("DNX_DecodeFrame");
  decltype(DNX_GetInfoFromCompressedFrame)* info = lib.Get<decltype(DNX_GetInfoFromCompressedFrame)>("DNX_GetInfoFromCompressedFrame");
  decltype(DNX_DeleteEncoder)* delEnc = lib.Get<decltype(DNX_DeleteEncoder)>("DNX_DeleteEncoder");
  decltype(DNX_DeleteDecoder)* delDec = lib.Get<decltype(DNX_DeleteDecoder)>("DNX_DeleteDecoder");
  decltype(DNX_Finalize)* finish = lib.Get<decltype(DNX_Finalize)>("DNX_Finalize");
  bool Complete() const {
    return lib.Loaded() && init && size && makeEnc && makeDec && encode && decode && info && delEnc && delDec && finish;
  }
};

TEST(DnxHdStandIn, EncodeAndDecodeKeepToTheirCapacity) {
  DnxLibrary dnx;
  ASSERT_TRUE(dnx.Complete());
  auto* init = dnx.init;
  auto* size = dnx.size;
  auto* makeEnc = dnx.makeEnc;
  auto* makeDec = dnx.makeDec;
  auto* encode = dnx.encode;
  auto* decode = dnx.decode;
  auto* info = dnx.info;
  auto* delEnc = dnx.delEnc;
  auto* delDec = dnx.delDec;
  auto* finish = dnx.finish;
  DNX_Handle enc = nullptr;
  EXPECT_EQ(makeEnc(1251, 1, 1, 2, 1, 64, 0, 0, 2, 1280, 720, &enc), DNX_ERR_NOT_INITIALIZED);
  ASSERT_EQ(init(), 0);
  // DNxHD 220 at 720p: the fixed frame size of the format.
  const int capacity = size(1251, 1280, 720);
  EXPECT_EQ(capacity, 458752);
  ASSERT_EQ(makeEnc(1251, 1, 1, 2, 1, 64, 0, 0, 2, 1280, 720, &enc), 0);
  std::vector<uint8_t> picture(1280 * 2 * 720, 0x80);
  std::vector<uint8_t> frame(capacity + 16, 0xAB);
  uint32_t written = 0;
  EXPECT_EQ(encode(enc, picture.data(), frame.data(), static_cast<uint32_t>(picture.size()), capacity - 1, &written),
            DNX_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(frame[0], 0xAB);
  EXPECT_EQ(encode(enc, picture.data(), frame.data(), static_cast<uint32_t>(picture.size() - 1), capacity, &written),
            DNX_ERR_ARGUMENT);
  ASSERT_EQ(encode(enc, picture.data(), frame.data(), static_cast<uint32_t>(picture.size()), capacity, &written), 0);
  EXPECT_EQ(written, static_cast<uint32_t>(capacity));
  EXPECT_EQ(frame[capacity], 0xAB);
  DNX_CompressionID_t id = 0;
  int width = 0, lines = 0, fields = 0, depth = 0, is444 = 1;
  ASSERT_EQ(info(frame.data(), written, &id, &width, &lines, &fields, &depth, &is444), 0);
  EXPECT_EQ(id, 1251);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(lines, 720);
  EXPECT_EQ(fields, 1);
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(is444, 0);
  EXPECT_EQ(info(frame.data(), 0x2C, &id, &width, &lines, &fields, &depth, &is444), DNX_ERR_BAD_FRAME);

  DNX_Handle dec = nullptr;
  ASSERT_EQ(makeDec(1251, 1, 1, 2, 1, 1, 64, 0, 0, 2, 1280, 720, &dec), 0);
  std::vector<uint8_t> out(picture.size() + 16, 0xCD);
  EXPECT_EQ(decode(dec, frame.data(), out.data(), written, static_cast<uint32_t>(picture.size() - 1)),
            DNX_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(out[0], 0xCD);
  ASSERT_EQ(decode(dec, frame.data(), out.data(), written, static_cast<uint32_t>(picture.size())), 0);
  EXPECT_EQ(out[picture.size()], 0xCD);
  EXPECT_EQ(delEnc(enc), 0);
  EXPECT_EQ(delDec(dec), 0);
  finish();
}

std::vector<uint8_t> LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A frame that decodes to codes 0 and 1023 comes out in v210 inside the
// legal codes 4 to 1019, as ffmpeg's own v210 of that frame.
TEST(DnxHdStandIn, DecodesToLegalV210) {
  if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("dnxv210");
  const std::string frame = dir + "/f.dnxhd", reference = dir + "/f.v210";
  const std::string make = "ffmpeg -v error -y -f lavfi -i \"nullsrc=size=384x128,format=yuv422p10le,"
                           "geq=lum='if(lt(X,192),0,1023)':cb='if(lt(Y,64),0,1023)':cr='if(lt(Y,64),1023,0)'\" -frames:v 1 "
                           "-c:v dnxhd -profile:v dnxhr_hqx -f dnxhd '" + frame + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  const std::string decode = "ffmpeg -v error -y -i '" + frame + "' -c:v v210 -f rawvideo '" + reference + "'";
  ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
  const std::vector<uint8_t> source = LoadFile(frame), want = LoadFile(reference);
  ASSERT_EQ(want.size(), 384u / 48 * 128 * 128);

  DnxLibrary dnx;
  ASSERT_TRUE(dnx.Complete());
  ASSERT_EQ(dnx.init(), 0);
  DNX_CompressionID_t id = 0;
  int width = 0, lines = 0, fields = 0, depth = 0, is444 = 0;
  ASSERT_EQ(dnx.info(source.data(), static_cast<uint32_t>(source.size()), &id, &width, &lines, &fields, &depth, &is444), 0);
  EXPECT_EQ(depth, 10);
  DNX_Handle dec = nullptr;
  ASSERT_EQ(dnx.makeDec(id, 1024, 1, 2, 1, 1, 64, 0, 0, 1, width, lines, &dec), 0);
  std::vector<uint8_t> got(want.size(), 0xCD);
  ASSERT_EQ(dnx.decode(dec, source.data(), got.data(), static_cast<uint32_t>(source.size()), static_cast<uint32_t>(got.size())), 0);
  uint32_t low = 1023, high = 0;
  for (size_t i = 0; i + 4 <= got.size(); i += 4) {
    const uint32_t word = got[i] | got[i + 1] << 8 | got[i + 2] << 16 | static_cast<uint32_t>(got[i + 3]) << 24;
    for (int k = 0; k < 3; ++k) {
      low = std::min(low, word >> (10 * k) & 0x3FF);
      high = std::max(high, word >> (10 * k) & 0x3FF);
    }
  }
  EXPECT_EQ(low, 4u);
  EXPECT_EQ(high, 1019u);
  EXPECT_TRUE(got == want);
  EXPECT_EQ(dnx.delDec(dec), 0);
  dnx.finish();
}

TEST(DvStandIn, CompressKeepsToItsCapacity) {
  Library lib(VYX_DV_ENCODER_PATH);
  ASSERT_TRUE(lib.Loaded());
  auto* make = lib.Get<decltype(DVNewEnc)>("DVNewEnc");
  auto* done = lib.Get<decltype(DVDoneEnc)>("DVDoneEnc");
  auto* compress = lib.Get<decltype(DVCompressBuffer)>("DVCompressBuffer");
  ASSERT_TRUE(make && done && compress);
  DVHandle enc = make();
  ASSERT_NE(enc, nullptr);
  std::vector<uint8_t> picture(720 * 2 * 576, 0x80), frame(144000 + 16, 0xAB);
  EXPECT_EQ(compress(enc, picture.data(), 1440, frame.data(), 143999, 720, 576, 0, 10, kDVPixelFormat, 0, nullptr), 0u);
  EXPECT_EQ(frame[0], 0xAB);
  EXPECT_EQ(compress(enc, picture.data(), 1440, frame.data(), 144000, 720, 576, 0, 10, kDVPixelFormat, 0, nullptr),
            144000u);
  EXPECT_EQ(frame[144000], 0xAB);
  done(enc);
}

TEST(VideoToolboxStandIn, BlockBuffersKeepToTheirLength) {
  std::vector<uint8_t> block(100, 7), out(200, 0);
  CMBlockBufferRef buffer = nullptr;
  ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, block.data(), block.size(), kCFAllocatorNull,
                                               nullptr, 10, 80, 0, &buffer),
            0);
  EXPECT_EQ(CMBlockBufferGetDataLength(buffer), 80u);
  EXPECT_NE(CMBlockBufferCopyDataBytes(buffer, 0, 81, out.data()), 0);
  EXPECT_NE(CMBlockBufferCopyDataBytes(buffer, 79, 2, out.data()), 0);
  EXPECT_EQ(CMBlockBufferCopyDataBytes(buffer, 70, 10, out.data()), 0);
  CFRelease(buffer);
  EXPECT_NE(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, block.data(), block.size(), kCFAllocatorNull,
                                               nullptr, 50, 60, 0, &buffer),
            0);
  // A pixel buffer cannot claim rows shorter than its format needs.
  CVPixelBufferRef pixels = nullptr;
  EXPECT_NE(CVPixelBufferCreateWithBytes(kCFAllocatorDefault, 64, 4, 0x32767579, block.data(), 100, nullptr, nullptr,
                                         nullptr, &pixels),
            0);
}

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

struct Decoded {
  std::vector<std::vector<uint8_t>> seen;  // the bytes of each picture as delivered
  std::vector<CVPixelBufferRef> kept;      // pictures the receiver holds on to
  bool keep = false;
};

void OnDecoded(void* refCon, void*, OSStatus status, VTDecodeInfoFlags, CVImageBufferRef image, CMTime, CMTime) {
  auto* d = static_cast<Decoded*>(refCon);
  if (status != 0 || image == nullptr) return;
  CVPixelBufferLockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
  const auto* base = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(image));
  d->seen.emplace_back(base, base + CVPixelBufferGetDataSize(image));
  CVPixelBufferUnlockBaseAddress(image, kCVPixelBufferLock_ReadOnly);
  if (d->keep) d->kept.push_back(static_cast<CVPixelBufferRef>(const_cast<void*>(CFRetain(image))));
}

void OnEncoded(void* refCon, void*, OSStatus status, VTEncodeInfoFlags, CMSampleBufferRef sample) {
  auto* out = static_cast<std::vector<std::vector<uint8_t>>*>(refCon);
  std::vector<uint8_t> bytes;
  if (status == 0 && sample != nullptr) {
    bytes.resize(CMSampleBufferGetTotalSampleSize(sample));
    CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(sample), 0, bytes.size(), bytes.data());
  }
  out->push_back(bytes);
}

// A session decoding the format's frames to v210 pictures for d.
VTDecompressionSessionRef V210Decoder(CMVideoFormatDescriptionRef format, Decoded& d) {
  CFMutableDictionaryRef attrs =
      CFDictionaryCreateMutable(nullptr, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const int32_t v210Code = 0x76323130;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v210Code);
  CFDictionarySetValue(attrs, kCVPixelBufferPixelFormatTypeKey, number);
  CFRelease(number);
  const VTDecompressionOutputCallbackRecord callback{OnDecoded, &d};
  VTDecompressionSessionRef dec = nullptr;
  EXPECT_EQ(VTDecompressionSessionCreate(nullptr, format, nullptr, attrs, &callback, &dec), 0);
  CFRelease(attrs);
  return dec;
}

// Decodes one frame of the format, waiting for it.
void DecodeOne(VTDecompressionSessionRef dec, CMVideoFormatDescriptionRef format, std::vector<uint8_t>& frame) {
  CMBlockBufferRef block = nullptr;
  CMSampleBufferRef sample = nullptr;
  ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(nullptr, frame.data(), frame.size(), kCFAllocatorNull, nullptr, 0,
                                               frame.size(), 0, &block),
            0);
  ASSERT_EQ(CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, format, 1, 0, nullptr, 0, nullptr, &sample), 0);
  EXPECT_EQ(VTDecompressionSessionDecodeFrame(dec, sample, 0, nullptr, nullptr), 0);
  CFRelease(sample);
  CFRelease(block);
}

// A picture the receiver retains keeps its bytes while the session decodes
// the next frames; pictures nobody holds may be reused.
TEST(VideoToolboxStandIn, RetainedPicturesSurviveTheNextDecode) {
  const int width = 96, height = 32;
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<std::vector<uint8_t>> coded;
  VTCompressionSessionRef enc = nullptr;
  ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, 0x61706368, nullptr, nullptr, nullptr, OnEncoded, &coded,
                                       &enc),
            0);
  std::vector<std::vector<uint8_t>> pictures;
  for (int n = 0; n < 3; ++n) {
    std::vector<uint8_t> v210(row * height);
    for (size_t i = 0; i < v210.size(); ++i) v210[i] = uint8_t(i * (n + 3) + n * 41);
    pictures.push_back(v210);
  }
  for (auto& v210 : pictures) {
    CVPixelBufferRef pixels = nullptr;
    ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, width, height, 0x76323130, v210.data(), row, nullptr, nullptr,
                                           nullptr, &pixels),
              0);
    EXPECT_EQ(VTCompressionSessionEncodeFrame(enc, pixels, kCMTimeZero, kCMTimeInvalid, nullptr, nullptr, nullptr), 0);
    CVPixelBufferRelease(pixels);
  }
  EXPECT_EQ(VTCompressionSessionCompleteFrames(enc, kCMTimeInvalid), 0);
  VTCompressionSessionInvalidate(enc);
  CFRelease(enc);
  ASSERT_EQ(coded.size(), 3u);

  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "let go");
    Decoded d;
    d.keep = keep;
    CMVideoFormatDescriptionRef format = nullptr;
    ASSERT_EQ(CMVideoFormatDescriptionCreate(nullptr, 0x61706368, width, height, nullptr, &format), 0);
    const int32_t v210Code = 0x76323130;
    VTDecompressionSessionRef dec = V210Decoder(format, d);
    ASSERT_NE(dec, nullptr);
    for (auto& frame : coded) DecodeOne(dec, format, frame);
    if (!keep) {
      // Into the caller's buffer when it fits; a buffer of another size
      // is left alone and the session's own buffer is delivered.
      const size_t fitRow = row + 32;
      std::vector<uint8_t> fits(fitRow * height, 0xEE), small(row * (height / 2), 0xEE);
      CVPixelBufferRef fitting = nullptr, other = nullptr;
      ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, width, height, v210Code, fits.data(), fitRow, nullptr, nullptr,
                                             nullptr, &fitting),
                0);
      ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, width, height / 2, v210Code, small.data(), row, nullptr, nullptr,
                                             nullptr, &other),
                0);
      for (CVPixelBufferRef into : {fitting, other}) {
        CMBlockBufferRef block = nullptr;
        CMSampleBufferRef sample = nullptr;
        ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(nullptr, coded[0].data(), coded[0].size(), kCFAllocatorNull,
                                                     nullptr, 0, coded[0].size(), 0, &block),
                  0);
        ASSERT_EQ(
            CMSampleBufferCreate(nullptr, block, true, nullptr, nullptr, format, 1, 0, nullptr, 0, nullptr, &sample), 0);
        EXPECT_EQ(VyxVTDecompressionSessionDecodeFrameInto(dec, sample, into, nullptr), 0);
        CFRelease(sample);
        CFRelease(block);
      }
      ASSERT_EQ(d.seen.size(), 5u);
      const std::vector<uint8_t>& normal = d.seen[0];
      const size_t normalRow = normal.size() / height;
      for (int y = 0; y < height; ++y) {
        EXPECT_EQ(std::memcmp(fits.data() + y * fitRow, normal.data() + y * normalRow, row), 0) << "row " << y;
        EXPECT_EQ(d.seen[3].size(), fits.size());
      }
      EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0xEE));
      EXPECT_EQ(d.seen[4], normal);
      CVPixelBufferRelease(fitting);
      CVPixelBufferRelease(other);
      d.seen.resize(3);
    }
    ASSERT_EQ(d.seen.size(), 3u);
    // The frames differ, so a reused buffer under a kept picture would show.
    EXPECT_NE(d.seen[0], d.seen[1]);
    EXPECT_NE(d.seen[1], d.seen[2]);
    ASSERT_EQ(d.kept.size(), keep ? 3u : 0u);
    for (size_t i = 0; i < d.kept.size(); ++i) {
      CVPixelBufferLockBaseAddress(d.kept[i], kCVPixelBufferLock_ReadOnly);
      const auto* base = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(d.kept[i]));
      EXPECT_EQ(std::vector<uint8_t>(base, base + CVPixelBufferGetDataSize(d.kept[i])), d.seen[i]) << "picture " << i;
      CVPixelBufferUnlockBaseAddress(d.kept[i], kCVPixelBufferLock_ReadOnly);
      CVPixelBufferRelease(d.kept[i]);
    }
    VTDecompressionSessionInvalidate(dec);
    CFRelease(dec);
    CFRelease(format);
  }
}

// Keeps the calling thread, and the threads it starts, to the first n
// processors it may use while in scope.
class Processors {
public:
  explicit Processors(int n) {
    pthread_getaffinity_np(pthread_self(), sizeof m_saved, &m_saved);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
      if (CPU_ISSET(cpu, &m_saved)) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
  }
  ~Processors() { pthread_setaffinity_np(pthread_self(), sizeof m_saved, &m_saved); }

private:
  cpu_set_t m_saved;
};

// One of FFmpeg's ProRes encoders (prores_ks, prores_aw) on one thread over
// the whole planar picture, with the bits per macroblock prores_ks aims at.
std::vector<uint8_t> FfmpegProRes(const char* encoder, const AVFrame* source, int profile, int fields, bool early,
                                  int64_t* bitsPerMb = nullptr) {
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
AVFrame* FfmpegDecode(const std::vector<uint8_t>& coded) {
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
double Psnr(const AVFrame* source, const AVFrame* decoded) {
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

enum class Scene { kBlack, kWhite, kRamp, kNoise, kTexture };

// A 4:2:2 picture of the scene in v210 with rows padded to 48 pixels.
std::vector<uint8_t> ScenePicture(int width, int height, Scene scene, int seed) {
  AVFrame* planes = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
  std::mt19937 random(seed);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(planes->data[p] + y * planes->linesize[p]);
      for (int x = 0; x < (p ? (width + 1) / 2 : width); ++x) {
        int v = 512;
        switch (scene) {
          case Scene::kBlack: v = p ? 512 : 64; break;
          case Scene::kWhite: v = p ? 512 : 940; break;
          case Scene::kRamp: v = p ? 448 + (x + 2 * y + seed) % 128 : 64 + (3 * x + y + seed) % 876; break;
          case Scene::kNoise: v = 64 + int(random() % 877); break;
          case Scene::kTexture:
            // Smooth gradients, an edge and fine grain.
            v = (p ? 400 + (x * 7 + y * 3) % 220 : 100 + (x + y) % 700) + (x > width / 2 ? 60 : 0) + int(random() % 24);
            break;
        }
        row[x] = uint16_t(v);
      }
    }
  const size_t line = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<uint8_t> v210(line * height);
  vyxav::Converter convert;
  convert.Export(planes, vyxav::Layout::kV210, v210.data(), line, width, height);
  av_frame_free(&planes);
  return v210;
}

struct Coded {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<intptr_t> refCons;
  std::vector<OSStatus> statuses;
};

void OnCoded(void* refCon, void* frameRefCon, OSStatus status, VTEncodeInfoFlags, CMSampleBufferRef sample) {
  auto* out = static_cast<Coded*>(refCon);
  std::vector<uint8_t> bytes;
  if (status == 0 && sample != nullptr) {
    bytes.resize(CMSampleBufferGetTotalSampleSize(sample));
    CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(sample), 0, bytes.size(), bytes.data());
  }
  out->frames.push_back(bytes);
  out->refCons.push_back(reinterpret_cast<intptr_t>(frameRefCon));
  out->statuses.push_back(status);
}

// Hands every picture in without waiting, then completes the frames.
void EncodeAll(VTCompressionSessionRef session, std::vector<std::vector<uint8_t>>& pictures, int width, int height,
               intptr_t firstRefCon) {
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  for (size_t i = 0; i < pictures.size(); ++i) {
    CVPixelBufferRef pixels = nullptr;
    ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, size_t(width), size_t(height), 0x76323130, pictures[i].data(), row,
                                           nullptr, nullptr, nullptr, &pixels),
              0);
    EXPECT_EQ(VTCompressionSessionEncodeFrame(session, pixels, kCMTimeZero, kCMTimeInvalid, nullptr,
                                              reinterpret_cast<void*>(firstRefCon + intptr_t(i)), nullptr),
              0);
    CVPixelBufferRelease(pixels);
  }
  EXPECT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), 0);
}

void SetFields(VTCompressionSessionRef session, int fields, bool early) {
  const int32_t count = fields;
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &count);
  EXPECT_EQ(VTSessionSetProperty(session, kVTCompressionPropertyKey_FieldCount, n), 0);
  CFRelease(n);
  if (fields == 2) {
    EXPECT_EQ(VTSessionSetProperty(session, kVTCompressionPropertyKey_FieldDetail,
                                   early ? kCVImageBufferFieldDetailSpatialFirstLineEarly
                                         : kCVImageBufferFieldDetailSpatialFirstLineLate),
              0);
  }
}

// Codes the pictures in one session of the codec and field layout.
void CodeInSession(uint32_t codec, int width, int height, int fields, bool early,
                   std::vector<std::vector<uint8_t>>& pictures, Coded& coded) {
  VTCompressionSessionRef session = nullptr;
  ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, codec, nullptr, nullptr, nullptr, OnCoded, &coded,
                                       &session),
            0);
  SetFields(session, fields, early);
  EncodeAll(session, pictures, width, height, 0);
  VTCompressionSessionInvalidate(session);
  CFRelease(session);
}

// A case of the ProRes stand-in against FFmpeg: its own test, for the time
// each takes.
struct ProResCase {
  const char* name;
  int width, height;
  uint32_t codec;
  int profile, fields;
  bool early;
  Scene scene;
};

const ProResCase kProResCases[] = {
    {"1080p HQ texture", 1920, 1080, 0x61706368, 3, 1, true, Scene::kTexture},
    {"486i HQ upper first noise", 720, 486, 0x61706368, 3, 2, true, Scene::kNoise},
    {"1080i 422 lower first ramp", 1920, 1080, 0x6170636E, 2, 2, false, Scene::kRamp},
    {"486i LT lower first texture", 720, 486, 0x61706373, 1, 2, false, Scene::kTexture},
    {"486i LT upper first noise", 720, 486, 0x61706373, 1, 2, true, Scene::kNoise},
    {"720p proxy texture", 1280, 720, 0x6170636F, 0, 1, true, Scene::kTexture},
    {"proxy noise", 640, 368, 0x6170636F, 0, 1, true, Scene::kNoise},
    {"576p 422 noise", 720, 576, 0x6170636E, 2, 1, true, Scene::kNoise},
    {"486p 4444 texture", 720, 486, 0x61703468, 4, 1, true, Scene::kTexture},
    {"486i 4444 noise", 720, 486, 0x61703468, 4, 2, true, Scene::kNoise},
    {"odd size HQ texture", 200, 70, 0x61706368, 3, 1, true, Scene::kTexture},
    {"odd size LT interlaced", 202, 75, 0x61706373, 1, 2, false, Scene::kTexture},
    {"odd size 4444 ramp", 100, 33, 0x61703468, 4, 1, true, Scene::kRamp},
    {"black HQ", 640, 368, 0x61706368, 3, 1, true, Scene::kBlack},
    {"white proxy", 640, 368, 0x6170636F, 0, 2, true, Scene::kWhite},
    {"ramp LT", 640, 368, 0x61706373, 1, 1, true, Scene::kRamp},
};

// Each case is named in the test's name.
void PrintTo(const ProResCase& c, std::ostream* out) { *out << c.name; }

class ProResStandIn : public ::testing::TestWithParam<ProResCase> {};

// Frames decode with FFmpeg's decoder to the source within the quality of
// FFmpeg's own encoder at the profile, at about its size, with the size,
// field order and chroma of the session; the frame is byte for byte the
// same however many processors code it. Noise, which fills each profile's
// rate, takes the most coding: its pictures are small ones.
TEST_P(ProResStandIn, FramesDecodeAsCloseAsFfmpegsOwn) {
  const ProResCase& c = GetParam();
  const bool full = c.codec == 0x61703468;
  std::vector<std::vector<uint8_t>> pictures{ScenePicture(c.width, c.height, c.scene, 1),
                                             ScenePicture(c.width, c.height, c.scene, 2)};
  std::vector<uint8_t> first;
  for (int processors : {1, 2, 3, 16}) {
    SCOPED_TRACE("processors " + std::to_string(processors));
    Coded coded;
    {
      // Only the coding is kept to the processors; FFmpeg's reference
      // work below runs wherever the machine has room.
      Processors only(processors);
      CodeInSession(c.codec, c.width, c.height, c.fields, c.early, pictures, coded);
    }
    ASSERT_EQ(coded.frames.size(), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(coded.statuses[i], 0);
    std::vector<uint8_t> all = coded.frames[0];
    all.insert(all.end(), coded.frames[1].begin(), coded.frames[1].end());
    if (first.empty()) {
      first = all;
    } else {
      EXPECT_TRUE(all == first) << "frames differ from those coded on one processor";
      continue;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      AVFrame* source = vyxav::NewFrame(full ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE, c.width, c.height);
      vyxav::Converter convert;
      ASSERT_TRUE(convert.Import(vyxav::Layout::kV210, pictures[i].data(),
                                 vyxav::LineBytes(vyxav::Layout::kV210, c.width), c.width, c.height, source));
      int64_t bitsPerMb = 0;
      const std::vector<uint8_t> theirs = FfmpegProRes("prores_ks", source, c.profile, c.fields, c.early, &bitsPerMb);
      ASSERT_FALSE(theirs.empty());
      ASSERT_GT(bitsPerMb, 0);
      AVFrame* ours = FfmpegDecode(coded.frames[i]);
      AVFrame* reference = FfmpegDecode(theirs);
      ASSERT_NE(ours, nullptr);
      ASSERT_NE(reference, nullptr);
      EXPECT_EQ(ours->width, c.width);
      EXPECT_EQ(ours->height, c.height);
      EXPECT_EQ(ours->format, full ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE);
      EXPECT_EQ(ours->interlaced_frame, c.fields == 2 ? 1 : 0);
      if (c.fields == 2) {
        EXPECT_EQ(ours->top_field_first, c.early ? 1 : 0);
      }
      // The frame's share of the data rate FFmpeg's encoder aims at, with
      // room for the headers.
      const int mbs = (c.width + 15) / 16 * (c.fields == 2 ? 2 * ((c.height + 31) / 32) : (c.height + 15) / 16);
      const double rate = double(bitsPerMb) * mbs / 8, headers = 1024 + 2.0 * mbs;
      const double size = double(coded.frames[i].size()), theirSize = double(theirs.size());
      EXPECT_LE(size, rate + headers) << "ours " << size << " bytes for " << rate;
      if (c.scene == Scene::kNoise) {
        EXPECT_GE(size, 0.95 * rate) << "ours " << size << " bytes for " << rate;
      }
      // Where FFmpeg's encoder keeps to that rate too, quality as good.
      const double psnr = Psnr(source, ours), theirPsnr = Psnr(source, reference);
      if (theirSize <= rate + headers) {
        EXPECT_GE(psnr, std::min(theirPsnr, 60.0) - 0.5) << "ours " << psnr << " dB, FFmpeg's " << theirPsnr << " dB";
      }
      std::printf("%s frame %zu: %.2f dB %zu bytes, FFmpeg's %.2f dB %zu bytes, rate %.0f bytes\n", c.name, i,
                  psnr, coded.frames[i].size(), theirPsnr, theirs.size(), rate);
      av_frame_free(&ours);
      av_frame_free(&reference);
      av_frame_free(&source);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(VideoToolboxStandIn, ProResStandIn, ::testing::ValuesIn(kProResCases));

// A picture read from a command that writes one raw frame of the planar
// format to its output; null when it writes less.
AVFrame* CommandPicture(const std::string& command, AVPixelFormat format, int width, int height) {
  AVFrame* f = vyxav::NewFrame(format, width, height);
  FILE* pipe = popen(command.c_str(), "r");
  bool whole = pipe != nullptr;
  const int chroma = format == AV_PIX_FMT_YUV444P10LE ? width : (width + 1) / 2;
  for (int p = 0; whole && p < 3; ++p)
    for (int y = 0; whole && y < height; ++y)
      whole = fread(f->data[p] + y * f->linesize[p], 2, size_t(p ? chroma : width), pipe) == size_t(p ? chroma : width);
  if (pipe != nullptr) pclose(pipe);
  if (!whole) av_frame_free(&f);
  return f;
}

// Grey with noise of +-40 in every plane.
AVFrame* NoiseOnGrey(AVPixelFormat format, int width, int height) {
  AVFrame* f = vyxav::NewFrame(format, width, height);
  std::mt19937 random(7);
  const int chroma = format == AV_PIX_FMT_YUV444P10LE ? width : (width + 1) / 2;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
      for (int x = 0; x < (p ? chroma : width); ++x) row[x] = uint16_t(472 + random() % 81);
    }
  return f;
}

// The encoder's band of a whole planar picture of the height.
vyxprores::Band WholeBand(const AVFrame* source, int height) {
  vyxprores::Band band;
  for (int p = 0; p < 3; ++p) {
    band.plane[p] = reinterpret_cast<const uint16_t*>(source->data[p]);
    band.stride[p] = source->linesize[p] / 2;
  }
  band.rows = height;
  return band;
}

// Our encoder over a whole planar picture, on the calling thread.
std::vector<uint8_t> OurProRes(const AVFrame* source, int profile, int fields, bool early) {
  vyxprores::Encoder encoder(profile, source->width, source->height, fields, early);
  encoder.CodeRows(WholeBand(source, source->height), 0, encoder.MbRows());
  std::vector<uint8_t> out;
  encoder.Join(out);
  return out;
}

// Runs job(0) .. job(count - 1) on a few threads.
void RunOnThreads(int count, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < count;) job(i);
    });
  for (auto& t : threads) t.join();
}

// At the profile's rate, our frames are at least as close to the picture as
// prores_ks's everywhere, and within half a dB of prores_aw's wherever that
// keeps to the rate, on FFmpeg's test sources, a photograph and noise, for
// every profile from LT to 4444, progressive and interlaced; and they stay
// within the rate.
TEST(ProResEncoder, SpendsTheRateAsWellAsFfmpegsEncoders) {
  if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0 ||
      std::system("convert -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg or ImageMagick not installed";
  const int width = 1920, height = 1080;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  struct Picture {
    const char* name;
    std::string command;  // writes the raw frame, the pixel format appended
  };
  const std::string lavfi = "ffmpeg -v error -f lavfi -i ";
  const std::string raw = " -frames:v 1 -f rawvideo -pix_fmt ";
  const Picture pictures[] = {
      {"testsrc2", lavfi + "testsrc2=size=" + size + raw},
      {"smptehdbars", lavfi + "smptehdbars=size=" + size + raw},
      {"mandelbrot", lavfi + "mandelbrot=size=" + size + raw},
      {"rose", "convert rose: -resize " + size + "! png:- | ffmpeg -v error -f png_pipe -i -" + raw},
      {"noise on grey", ""},
  };
  struct Case {
    const Picture* picture;
    int profile, fields;
    AVFrame* source = nullptr;
    std::vector<uint8_t> ours, ks, aw;
    int64_t bitsPerMb = 0;
    double psnr = 0, ksPsnr = 0, awPsnr = 0;
  };
  std::vector<Case> cases;
  for (const Picture& picture : pictures)
    for (int profile : {1, 2, 3, 4})
      for (int fields : {1, 2}) {
        Case c;
        c.picture = &picture;
        c.profile = profile;
        c.fields = fields;
        cases.push_back(c);
      }
  RunOnThreads(int(cases.size()), [&](int i) {
    Case& c = cases[size_t(i)];
    const AVPixelFormat format = c.profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
    c.source = c.picture->command.empty()
                   ? NoiseOnGrey(format, width, height)
                   : CommandPicture(c.picture->command + av_get_pix_fmt_name(format) + " - 2>/dev/null", format,
                                    width, height);
    if (c.source == nullptr) return;
    c.ours = OurProRes(c.source, c.profile, c.fields, true);
    c.ks = FfmpegProRes("prores_ks", c.source, c.profile, c.fields, true, &c.bitsPerMb);
    c.aw = FfmpegProRes("prores_aw", c.source, c.profile, c.fields, true);
    for (auto [coded, psnr] : {std::pair{&c.ours, &c.psnr}, {&c.ks, &c.ksPsnr}, {&c.aw, &c.awPsnr}}) {
      AVFrame* decoded = FfmpegDecode(*coded);
      *psnr = Psnr(c.source, decoded);
      av_frame_free(&decoded);
    }
  });
  for (Case& c : cases) {
    const std::string name = std::string(c.picture->name) + " profile " + std::to_string(c.profile) +
                             (c.fields == 2 ? " interlaced" : " progressive");
    SCOPED_TRACE(name);
    ASSERT_NE(c.source, nullptr) << "picture not made";
    ASSERT_FALSE(c.ks.empty());
    ASSERT_FALSE(c.aw.empty());
    ASSERT_GT(c.bitsPerMb, 0);
    const int mbs = (width + 15) / 16 * (c.fields == 2 ? 2 * ((height + 31) / 32) : (height + 15) / 16);
    const double rate = double(c.bitsPerMb) * mbs / 8, headers = 1024 + 2.0 * mbs;
    std::printf("%s: ours %.2f dB %zu bytes, prores_ks %.2f dB %zu bytes, prores_aw %.2f dB %zu bytes, rate %.0f\n",
                name.c_str(), c.psnr, c.ours.size(), c.ksPsnr, c.ks.size(), c.awPsnr, c.aw.size(), rate);
    EXPECT_LE(double(c.ours.size()), rate);
    EXPECT_GE(c.psnr, c.ksPsnr);
    if (double(c.aw.size()) <= rate + headers) {
      EXPECT_GE(c.psnr, c.awPsnr - 0.5);
    }
    av_frame_free(&c.source);
  }
}

// The vector paths give the plain path's frame byte for byte, for every
// profile's block layout, both scans and slices of 8, 4, 2 and 1 macroblocks.
TEST(ProResEncoder, EveryVectorPathGivesThePlainFrame) {
  if (!vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) GTEST_SKIP() << "no AVX2";
  for (int profile : {1, 3, 4})
    for (int fields : {1, 2}) {
      SCOPED_TRACE("profile " + std::to_string(profile) + " fields " + std::to_string(fields));
      AVFrame* source =
          NoiseOnGrey(profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE, 1000, 118);
      ASSERT_TRUE(vyxkernels::UsePath(vyxkernels::Path::Scalar));
      const std::vector<uint8_t> plain = OurProRes(source, profile, fields, true);
      ASSERT_FALSE(plain.empty());
      for (vyxkernels::Path path : {vyxkernels::Path::AVX2, vyxkernels::Path::AVX512}) {
        if (!vyxkernels::UsePath(path)) continue;
        SCOPED_TRACE(vyxkernels::Active().name);
        const std::vector<uint8_t> wide = OurProRes(source, profile, fields, true);
        EXPECT_TRUE(plain == wide) << plain.size() << " and " << wide.size() << " bytes";
      }
      av_frame_free(&source);
    }
  UseWidestPath();
}

// Pictures a camera or a drawing gives, made from formulas: 0 plasma with
// sensor noise, 1 film grain on a gradient, 2 full-scale lines and rings (big
// levels at fine steps), 3 a few dots on flat grey (long runs of zeros); n
// moves the picture and draws fresh noise.
AVFrame* FormulaPicture(int kind, AVPixelFormat format, int width, int height, int n) {
  AVFrame* f = vyxav::NewFrame(format, width, height);
  std::mt19937 random(uint32_t(11 + n));
  const int chroma = format == AV_PIX_FMT_YUV444P10LE ? width : (width + 1) / 2, sub = width / chroma;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
      for (int c = 0; c < (p ? chroma : width); ++c) {
        const int x = p ? c * sub : c;
        const int noise = int(random() % 31) - 15;
        double v = 512;
        switch (kind) {
          case 0:
            v = 500 + 150 * std::sin(x / 31.0 + n * 0.3) + 120 * std::sin(y / 23.0) + 1.5 * noise + (p ? -20 * p : 0);
            break;
          case 1: v = 64 + 876.0 * (x + y + 3 * n) / (width + height) + (p ? 0.5 : 2) * noise; break;
          case 2: {
            const int qx = x + 4 * n - width / 2, qy = y - height / 2;
            const bool line = (x + 4 * n) % 12 == 0 || y % 10 == 0 || ((qx * qx + qy * qy) >> 7) % 9 == 0;
            v = p ? 512 + (line ? 300 : -200) : line ? 940 : 64;
            break;
          }
          default: v = p == 0 && (x * 7 + y * 13 + n) % 997 == 0 ? 900 : 512; break;
        }
        row[c] = uint16_t(std::clamp(int(std::lround(v)), 4, 1019));
      }
    }
  return f;
}

// Over a sequence of unlike frames through one encoder (so that the rate
// search tries several steps, sizing some slices only and coding the
// chosen at the end), the vector paths give the plain path's frames byte for
// byte, and each frame reads in FFmpeg's decoder with every check on, close
// to its picture and within the rate.
TEST(ProResEncoder, EveryVectorPathCodesASequenceAsThePlainOne) {
  if (!vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) GTEST_SKIP() << "no AVX2";
  const int width = 1000, height = 150;
  for (int profile : {3, 4})
    for (int fields : {1, 2})
      for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE("profile " + std::to_string(profile) + " fields " + std::to_string(fields) + " picture " +
                     std::to_string(kind));
        const AVPixelFormat format = profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
        // The picture, another one, the picture moved.
        const std::pair<int, int> sequence[] = {{kind, 0}, {(kind + 2) % 4, 1}, {kind, 2}};
        // The plain path, AVX2 and AVX-512 where it runs.
        const vyxkernels::Path paths[] = {vyxkernels::Path::Scalar, vyxkernels::Path::AVX2, vyxkernels::Path::AVX512};
        std::vector<std::vector<uint8_t>> frames[3];
        std::vector<AVFrame*> sources;
        for (int path = 0; path < 3; ++path) {
          if (!vyxkernels::UsePath(paths[path])) continue;
          vyxprores::Encoder encoder(profile, width, height, fields, true);
          for (const auto& [picture, n] : sequence) {
            AVFrame* source = FormulaPicture(picture, format, width, height, n);
            encoder.CodeRows(WholeBand(source, height), 0, encoder.MbRows());
            frames[path].emplace_back();
            ASSERT_TRUE(encoder.Join(frames[path].back(), RunOnThreads));
            if (path == 0)
              sources.push_back(source);
            else
              av_frame_free(&source);
          }
        }
        const int mbs = (width + 15) / 16 * (fields == 2 ? 2 * ((height + 31) / 32) : (height + 15) / 16);
        for (size_t i = 0; i < sources.size(); ++i) {
          SCOPED_TRACE("frame " + std::to_string(i));
          for (int path = 1; path < 3; ++path) {
            if (frames[path].empty()) continue;
            EXPECT_TRUE(frames[0][i] == frames[path][i])
                << "path " << int(paths[path]) << ": " << frames[0][i].size() << " and " << frames[path][i].size();
          }
          AVFrame* decoded = FfmpegDecode(frames[0][i]);
          ASSERT_NE(decoded, nullptr) << "FFmpeg's decoder refused the frame";
          // A little under what the frames reach: a slice whose bits stand
          // for other levels than its own (a wrong sign, run or step) falls
          // well below.
          const double floors[4] = {48, 50, 26, 80};
          EXPECT_GT(Psnr(sources[i], decoded), floors[sequence[i].first]);
          av_frame_free(&decoded);
          // prores_ks's rate for pictures of up to 1620 macroblocks.
          const int bitsPerMb = profile == 4 ? 2350 : 1566;
          EXPECT_LE(double(frames[0][i].size()), double(bitsPerMb) * mbs / 8 + 1024 + 2.0 * mbs);
          av_frame_free(&sources[i]);
        }
      }
  UseWidestPath();
}

// Over a sequence of moving pictures with cuts between them, a frame that
// follows others (its quantiser foretold from them) is as close to its
// picture as the same frame coded alone, never over the rate and read by
// FFmpeg's decoder with every check on; and the frames are the same byte for
// byte whether the rows are coded and joined on several threads or on one.
TEST(ProResEncoder, FollowingFramesKeepToTheRateAndTheirThreadsDoNotMatter) {
  const int width = 1000, height = 150;
  // Picture kind and frame: moves of a picture, cuts to others and back.
  const std::pair<int, int> sequence[] = {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2},
                                          {0, 3}, {1, 0}, {1, 1}, {3, 0}, {2, 3}, {2, 4}};
  for (int profile : {1, 3, 4})
    for (int fields : {1, 2}) {
      SCOPED_TRACE("profile " + std::to_string(profile) + " fields " + std::to_string(fields));
      const AVPixelFormat format = profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
      vyxprores::Encoder alone(profile, width, height, fields, true), threaded(profile, width, height, fields, true);
      // prores_ks's rate for the picture.
      int64_t bitsPerMb = 0;
      AVFrame* probe = FormulaPicture(0, format, width, height, 0);
      ASSERT_FALSE(FfmpegProRes("prores_ks", probe, profile, fields, true, &bitsPerMb).empty());
      av_frame_free(&probe);
      ASSERT_GT(bitsPerMb, 0);
      const int mbs = (width + 15) / 16 * (fields == 2 ? 2 * ((height + 31) / 32) : (height + 15) / 16);
      const double rate = double(bitsPerMb) * mbs / 8;
      for (const auto& [picture, n] : sequence) {
        SCOPED_TRACE("picture " + std::to_string(picture) + " frame " + std::to_string(n));
        AVFrame* source = FormulaPicture(picture, format, width, height, n);
        const vyxprores::Band band = WholeBand(source, height);
        alone.CodeRows(band, 0, alone.MbRows());
        std::vector<uint8_t> one, several;
        ASSERT_TRUE(alone.Join(one));
        RunOnThreads(threaded.MbRows(), [&](int r) { threaded.CodeRows(band, r, r + 1); });
        ASSERT_TRUE(threaded.Join(several, RunOnThreads));
        EXPECT_TRUE(one == several) << one.size() << " and " << several.size() << " bytes";
        EXPECT_LE(double(one.size()), rate);
        const std::vector<uint8_t> first = OurProRes(source, profile, fields, true);
        AVFrame* decoded = FfmpegDecode(one);
        AVFrame* firstDecoded = FfmpegDecode(first);
        ASSERT_NE(decoded, nullptr) << "FFmpeg's decoder refused the frame";
        ASSERT_NE(firstDecoded, nullptr);
        EXPECT_GE(Psnr(source, decoded), Psnr(source, firstDecoded) - 0.05);
        av_frame_free(&decoded);
        av_frame_free(&firstDecoded);
        av_frame_free(&source);
      }
    }
}

// The quantiser of each slice of a frame, read from its picture headers.
std::vector<int> SliceQuantisers(const std::vector<uint8_t>& frame) {
  std::vector<int> quants;
  if (frame.size() < 10) return quants;
  size_t at = 8 + (size_t(frame[8]) << 8 | frame[9]);
  while (at + 8 <= frame.size()) {
    const size_t headerSize = frame[at] >> 3;
    const size_t pictureSize = size_t(frame[at + 1]) << 24 | size_t(frame[at + 2]) << 16 |
                               size_t(frame[at + 3]) << 8 | frame[at + 4];
    const size_t slices = size_t(frame[at + 5]) << 8 | frame[at + 6];
    if (pictureSize == 0 || at + headerSize + 2 * slices > frame.size()) break;
    size_t slice = at + headerSize + 2 * slices;
    for (size_t k = 0; k < slices && slice + 2 <= frame.size(); ++k) {
      const size_t bytes = size_t(frame[at + headerSize + 2 * k]) << 8 | frame[at + headerSize + 2 * k + 1];
      quants.push_back(frame[slice + 1]);
      slice += bytes;
    }
    at += pictureSize;
  }
  return quants;
}

// A frame far under its rate whose detail lies in one corner codes that
// corner finely: the frame's spare bits go to its busy slices.
TEST(ProResEncoder, BusySlicesOfAQuietFrameAreCodedFinely) {
  for (int fields : {1, 2}) {
    SCOPED_TRACE(fields == 2 ? "interlaced" : "progressive");
    const int width = 1920, height = 1080;
    AVFrame* f = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
    std::mt19937 random(3);
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
        const int w = p ? width / 2 : width;
        // Noise in the top left 256 x 256, flat grey elsewhere.
        for (int x = 0; x < w; ++x) row[x] = uint16_t(y < 256 && x < (p ? 128 : 256) ? 64 + random() % 877 : 512);
      }
    const std::vector<uint8_t> frame = OurProRes(f, 3, fields, true);
    av_frame_free(&f);
    const std::vector<int> quants = SliceQuantisers(frame);
    ASSERT_EQ(quants.size(), size_t(width / 16 / 8 * (fields == 2 ? 2 * 34 : 68)));
    // The noise alone takes about a quarter of HQ's rate at 1080 lines (969000
    // bytes, the rate prores_ks aims at) at the finest quantiser.
    EXPECT_LE(double(frame.size()), 0.5 * 969000);
    EXPECT_EQ(*std::max_element(quants.begin(), quants.end()), 1);
  }
}

// Levels far past the coder's tables (full-scale checks at the finest
// quantiser) and runs of zeros across whole slices (lone dots on grey), in a
// frame far under its rate: every path codes them alike, at quantiser 1, and
// FFmpeg's decoder gives the picture back nearly as it was.
TEST(ProResEncoder, HugeLevelsAndLongRunsDecode) {
  const int width = 1280, height = 720;
  for (int profile : {3, 4}) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    const AVPixelFormat format = profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
    AVFrame* f = vyxav::NewFrame(format, width, height);
    for (int p = 0; p < 3; ++p) {
      const int w = p && profile != 4 ? width / 2 : width;
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
        for (int x = 0; x < w; ++x) {
          // A checked macroblock every 37 across and 11 down, a dot every 997 samples.
          const bool checked = (x / 16) % 37 == 5 && (y / 16) % 11 == 3;
          const bool dot = (x * 7 + y * 13) % 997 == 0;
          row[x] = uint16_t(checked ? ((x + y) & 1 ? 1019 : 4) : dot ? 900 : 512);
        }
      }
    }
    std::vector<uint8_t> frames[2];
    for (int path = 0; path < 2; ++path) {
      if (path == 1 && !vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) break;
      ASSERT_TRUE(vyxkernels::UsePath(path == 0 ? vyxkernels::Path::Scalar : vyxkernels::Path::AVX2));
      frames[path] = OurProRes(f, profile, 1, true);
    }
    UseWidestPath();
    if (!frames[1].empty()) {
      EXPECT_TRUE(frames[0] == frames[1]) << frames[0].size() << " and " << frames[1].size();
    }
    const std::vector<int> quants = SliceQuantisers(frames[0]);
    ASSERT_FALSE(quants.empty());
    EXPECT_EQ(*std::max_element(quants.begin(), quants.end()), 1);
    AVFrame* decoded = FfmpegDecode(frames[0]);
    ASSERT_NE(decoded, nullptr) << "FFmpeg's decoder refused the frame";
    EXPECT_GT(Psnr(f, decoded), 50);
    av_frame_free(&decoded);
    av_frame_free(&f);
  }
}

// The transform is four times the orthonormal 8x8 DCT of the samples less
// 512 to within two (of 16384 for a full-scale block), and the AVX2 one is the plain one bit for bit.
TEST(ProResEncoder, ForwardTransform) {
  std::mt19937 random(5);
  std::vector<std::vector<int16_t>> blocks;
  for (int16_t flat : {-512, 511, 0}) blocks.emplace_back(64, flat);
  std::vector<int16_t> checks(64), stripes(64);
  for (int i = 0; i < 64; ++i) {
    checks[size_t(i)] = ((i / 8 + i % 8) & 1) ? 511 : -512;
    stripes[size_t(i)] = (i % 8) < 4 ? 511 : -512;
  }
  blocks.push_back(checks);
  blocks.push_back(stripes);
  for (int n = 0; n < 2000; ++n) {
    std::vector<int16_t> b(64);
    for (auto& v : b) v = int16_t(int(random() % 1024) - 512);
    blocks.push_back(b);
  }
  const double pi = std::acos(-1.0);
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  for (size_t k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE("block " + std::to_string(k));
    int16_t plain[64], vector[64];
    vyxprores::ForwardDctPlain(blocks[k].data(), plain);
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        double sum = 0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            sum += blocks[k][size_t(y * 8 + x)] * std::cos((2 * y + 1) * u * pi / 16) * std::cos((2 * x + 1) * v * pi / 16);
        const double exact = 4 * sum * (u ? 0.5 : std::sqrt(0.125)) * (v ? 0.5 : std::sqrt(0.125));
        ASSERT_NEAR(plain[u * 8 + v], exact, 2.0) << "coefficient " << u << "," << v;
      }
    if (vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) {
      vyxprores::ForwardDctAvx2(blocks[k].data(), vector);
      ASSERT_EQ(std::memcmp(plain, vector, sizeof plain), 0);
    }
    // Two at once, this block beside the one before it.
    if (avx512 && k > 0) {
      int16_t before[64], pair[2][64];
      vyxprores::ForwardDctPlain(blocks[k - 1].data(), before);
      vyxprores::ForwardDctPairAvx512(blocks[k - 1].data(), blocks[k].data(), pair[0], pair[1]);
      ASSERT_EQ(std::memcmp(before, pair[0], sizeof before), 0);
      ASSERT_EQ(std::memcmp(plain, pair[1], sizeof plain), 0);
    }
  }
}

// Eight blocks at once with AVX-512 straight into a slice's coefficients: each
// block's are the plain transform's of its samples, at its scan position and
// column, for both scans, both layouts of the squares (across for luma, down
// for chroma), squares side by side or apart, on random and full-scale samples.
TEST(ProResEncoder, ForwardTransformOfEightBlocks) {
  if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))) GTEST_SKIP() << "no AVX-512";
  std::mt19937 random(17);
  const int width = 80, stride = 24, column = 5;
  for (int kind = 0; kind < 4; ++kind)
    for (int scan = 0; scan < 2; ++scan)
      for (bool down : {false, true})
        for (auto [xA, xB] : {std::pair{0, 16}, {8, 56}, {64, 3}}) {
          SCOPED_TRACE("kind " + std::to_string(kind) + (scan ? " interlaced" : " progressive") +
                       (down ? " down" : " across") + " at " + std::to_string(xA) + " and " + std::to_string(xB));
          std::vector<std::vector<uint16_t>> samples(16, std::vector<uint16_t>(width));
          for (int y = 0; y < 16; ++y)
            for (int x = 0; x < width; ++x)
              samples[size_t(y)][size_t(x)] = uint16_t(kind == 0   ? random() % 1024
                                                       : kind == 1 ? ((x + y) & 1 ? 1023 : 0)
                                                       : kind == 2 ? (x < 40 ? 0 : 1023)
                                                                   : 400 + random() % 200);
          const uint16_t* lines[16];
          for (int y = 0; y < 16; ++y) lines[y] = samples[size_t(y)].data();
          const uint8_t* order = scan ? vyxprores::InterlacedOrder() : vyxprores::ProgressiveOrder();
          std::vector<int16_t> coefs(size_t(64 * stride), -1);
          vyxprores::ForwardDctEightAvx512(lines, xA, xB, down, coefs.data() + column, stride, order);
          for (int b = 0; b < 8; ++b) {
            const int j = b % 4;
            const int x0 = (b < 4 ? xA : xB) + 8 * (down ? j / 2 : j % 2), y0 = 8 * (down ? j % 2 : j / 2);
            int16_t in[64], out[64];
            for (int y = 0; y < 8; ++y)
              for (int x = 0; x < 8; ++x) in[y * 8 + x] = int16_t(samples[size_t(y0 + y)][size_t(x0 + x)] - 512);
            vyxprores::ForwardDctPlain(in, out);
            for (int i = 0; i < 64; ++i)
              ASSERT_EQ(coefs[size_t(order[i] * stride + column + b)], out[i]) << "block " << b << " coefficient " << i;
          }
          // Nothing written outside the eight columns.
          for (int i = 0; i < 64; ++i)
            for (int c = 0; c < stride; ++c)
              if (c < column || c >= column + 8) {
                ASSERT_EQ(coefs[size_t(i * stride + c)], -1);
              }
        }
}

// Quantised levels stand for the coefficients: within a step of each, with
// its sign; the error is the squared distance; the AVX2 routine gives the same levels and
// error for every count (its tail included), over the transform's whole
// range (four times 8 x 512), and so does the AVX-512 one for whole planes
// (runs of 16 side by side, steps fine and coarse next to each other).
TEST(ProResEncoder, Quantiser) {
  std::mt19937 random(9);
  std::vector<int16_t> coefs(67);
  for (auto& c : coefs) c = int16_t(int(random() % 32769) - 16384);
  const int16_t extremes[] = {-16384, 16384, -16383, 0, 1, -1, 2, -2};
  std::copy(std::begin(extremes), std::end(extremes), coefs.begin());
  const uint32_t half = 1u << 18, third = (1u << 19) / 3;
  for (int step : {4, 7, 36, 63 * 4, 63 * 512})
    for (uint32_t rounding : {half, third})
      for (int count : {1, 7, 8, 9, 16, 32, 67}) {
        SCOPED_TRACE("step " + std::to_string(step) + " count " + std::to_string(count) +
                     (rounding == half ? " nearest" : " third"));
        const uint32_t recip = ((1u << 19) + uint32_t(step) / 2) / uint32_t(step);
        std::vector<int16_t> plain(static_cast<size_t>(count)), wide(static_cast<size_t>(count));
        const uint64_t error = vyxprores::QuantisePlain(coefs.data(), plain.data(), count, step, recip, rounding);
        uint64_t squares = 0;
        for (int b = 0; b < count; ++b) {
          const int64_t d = int64_t(coefs[size_t(b)]) - int64_t(plain[size_t(b)]) * step;
          squares += uint64_t(d * d);
          EXPECT_LE(std::abs(d), step) << "coefficient " << coefs[size_t(b)];
          EXPECT_EQ(plain[size_t(b)] < 0, coefs[size_t(b)] < 0 && plain[size_t(b)] != 0);
        }
        EXPECT_EQ(error, squares);
        if (vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) {
          EXPECT_EQ(vyxprores::QuantiseAvx2(coefs.data(), wide.data(), count, step, recip, rounding), error);
          EXPECT_EQ(wide, plain);
        }
      }
  // A whole plane of 64 runs, each at its own step, at once: steps of every
  // kind next to one another, powers of two side by side, and every run at
  // one step (a power of two, a narrow step, a wide one).
  if (!vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) return;
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  const std::vector<int> cycles[] = {{4, 7, 36, 63 * 4, 63 * 512}, {4, 8, 8, 4, 36, 4}, {8}, {36}, {63 * 512}};
  for (const std::vector<int>& steps : cycles)
    for (uint32_t rounding : {half, third})
      for (int count : {2, 8, 12, 16, 20, 24, 32, 48}) {
        SCOPED_TRACE("runs of " + std::to_string(count) + ", steps from " + std::to_string(steps.back()) +
                     (rounding == half ? ", nearest" : ", third"));
        std::vector<int16_t> plane(size_t(64 * count)), plain(plane.size()), wide(plane.size());
        for (auto& c : plane) c = int16_t(int(random() % 32769) - 16384);
        int32_t step[64];
        uint32_t recip[64];
        uint64_t error = 0;
        for (int i = 0; i < 64; ++i) {
          step[i] = steps[size_t(i) % steps.size()];
          recip[i] = ((1u << 19) + uint32_t(step[i]) / 2) / uint32_t(step[i]);
          error += vyxprores::QuantisePlain(plane.data() + i * count, plain.data() + i * count, count, step[i],
                                            recip[i], rounding);
        }
        EXPECT_EQ(vyxprores::QuantiseRunsAvx2(plane.data(), wide.data(), count, step, recip, rounding), error);
        EXPECT_EQ(wide, plain);
        if (avx512) {
          std::vector<int16_t> widest(plane.size());
          EXPECT_EQ(vyxprores::QuantiseRunsAvx512(plane.data(), widest.data(), count, step, recip, rounding), error);
          EXPECT_EQ(widest, plain);
        }
      }
}

// The AVX-512 entropy coder writes the plain coder's bytes and counts its
// bits, for the block counts of every slice size and of planes between, on
// levels sparse and dense, ones in runs of every length, levels far past the
// coder's tables, a lone level at the plane's end, no AC level at all, and
// DC levels near and far apart.
TEST(ProResEncoder, EntropyCoderPaths) {
  const bool runs = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512vbmi2") &&
                    __builtin_cpu_supports("bmi2");
  if (!runs) GTEST_SKIP() << "no AVX-512 CD and VBMI2";
  std::mt19937 random(13);
  auto Signed = [&](int magnitude) { return int16_t(random() % 2 ? -magnitude : magnitude); };
  for (int blocks : {1, 2, 3, 4, 8, 12, 16, 24, 31, 32})
    for (int kind = 0; kind < 7; ++kind)
      for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE("blocks " + std::to_string(blocks) + " kind " + std::to_string(kind) + " trial " +
                     std::to_string(trial));
        const int count = 64 * blocks;
        std::vector<int16_t> levels(size_t(count), 0);
        // DC levels all alike, near one another, far apart.
        for (int p = 0; p < blocks; ++p)
          levels[size_t(p)] = trial % 3 == 0 ? int16_t(7) : Signed(int(random() % (trial % 3 == 1 ? 4 : 2048)));
        for (int p = blocks; p < count; ++p) {
          int16_t& l = levels[size_t(p)];
          switch (kind) {
            case 0: l = random() % 8 == 0 ? Signed(1 + int(random() % 3)) : 0; break;
            case 1: l = Signed(1 + int(random() % 200)); break;
            case 2: l = random() % 3 == 0 ? Signed(random() % 16 == 0 ? 16383 : 1 + int(random() % 4096)) : 0; break;
            case 3: l = p == count - 1 ? Signed(1 + int(random() % 300)) : 0; break;
            case 4: break;
            case 5: l = random() % (1 + trial) == 0 ? Signed(1) : 0; break;
            default: l = int(random() % count) > p ? Signed(1 + int(random() % 300)) : 0; break;
          }
        }
        std::vector<uint64_t> nonzero(size_t(blocks), 0);
        for (int p = 0; p < count; ++p) nonzero[size_t(p / 64)] |= uint64_t(levels[size_t(p)] != 0) << (p % 64);
        // Room for every code at its longest and the 8 bytes a put may store past the end.
        std::vector<uint8_t> plain(size_t(8 * count + 16), 0), vector(plain.size(), 0x5A);
        const size_t bytes = vyxprores::CodePlane(levels.data(), nonzero.data(), blocks, plain.data());
        ASSERT_EQ(vyxprores::CodePlaneAvx512(levels.data(), nonzero.data(), blocks, vector.data()), bytes);
        ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + ptrdiff_t(bytes), vector.begin()));
        ASSERT_EQ(vyxprores::CodePlaneAvx512(levels.data(), nonzero.data(), blocks, nullptr),
                  vyxprores::CodePlane(levels.data(), nonzero.data(), blocks, nullptr));
      }
}

// A frame whose header claims a picture larger than 8K is refused before the
// decoder sets the picture aside; a frame that keeps its own size decodes.
TEST(VideoToolboxStandIn, AFrameClaimingMoreThan8KIsRefusedUnallocated) {
  const int width = 96, height = 32;
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<std::vector<uint8_t>> pictures(1, std::vector<uint8_t>(row * height, 0x40));
  Coded coded;
  CodeInSession(0x61706368, width, height, 1, true, pictures, coded);
  ASSERT_EQ(coded.frames.size(), 1u);
  ASSERT_GT(coded.frames[0].size(), 20u);
  std::vector<uint8_t> claims = coded.frames[0];
  ASSERT_EQ(std::memcmp(claims.data() + 4, "icpf", 4), 0);
  // 16384 x 8192: 537 MB of 10-bit 4:2:2 planes.
  claims[16] = 0x40, claims[17] = 0x00, claims[18] = 0x20, claims[19] = 0x00;

  Decoded d;
  CMVideoFormatDescriptionRef format = nullptr;
  ASSERT_EQ(CMVideoFormatDescriptionCreate(nullptr, 0x61706368, width, height, nullptr, &format), 0);
  VTDecompressionSessionRef dec = V210Decoder(format, d);
  ASSERT_NE(dec, nullptr);
  const long long before = vyxtest::PeakAddressSpace();
  ASSERT_GT(before, 0);
  DecodeOne(dec, format, claims);
  DecodeOne(dec, format, coded.frames[0]);
  EXPECT_LT(vyxtest::PeakAddressSpace() - before, 64LL << 20);
  ASSERT_EQ(d.seen.size(), 1u);  // the frame of its own size
  EXPECT_GE(d.seen[0].size(), row * height);
  VTDecompressionSessionInvalidate(dec);
  CFRelease(dec);
  CFRelease(format);
}

// Frames in a QuickTime movie, muxed by FFmpeg's library.
bool WriteMovie(const std::string& path, const std::vector<std::vector<uint8_t>>& frames, uint32_t codec, int width,
                int height) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mov", path.c_str()) < 0) return false;
  AVStream* stream = avformat_new_stream(out, nullptr);
  bool ok = stream != nullptr;
  if (ok) {
    stream->time_base = AVRational{1001, 30000};
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_PRORES;
    stream->codecpar->codec_tag = MKTAG(codec >> 24, (codec >> 16) & 0xFF, (codec >> 8) & 0xFF, codec & 0xFF);
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  }
  AVPacket* packet = av_packet_alloc();
  for (size_t i = 0; ok && i < frames.size(); ++i) {
    ok = av_new_packet(packet, int(frames[i].size())) == 0;
    if (!ok) break;
    std::memcpy(packet->data, frames[i].data(), frames[i].size());
    packet->pts = packet->dts = av_rescale_q(int64_t(i), AVRational{1001, 30000}, stream->time_base);
    packet->duration = av_rescale_q(1, AVRational{1001, 30000}, stream->time_base);
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->stream_index = 0;
    ok = av_interleaved_write_frame(out, packet) == 0;
  }
  av_packet_free(&packet);
  if (ok) ok = av_write_trailer(out) == 0;
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

// Movies of the session's frames read with the ffprobe and ffmpeg tools: the
// profile, size, pixel format, colours and field order of every frame, and
// each frame decodes.
TEST(VideoToolboxStandIn, ProResMoviesReadWithFfmpegsTools) {
  if (std::system("ffprobe -hide_banner -version >/dev/null 2>&1") != 0 ||
      std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    uint32_t codec;
    const char* profile;
    const char* format;
    int width, height, fields;
    bool early;
    const char* colours;  // ffprobe's names of the primaries, transfer and matrix
  };
  const char* ntsc = "color_space=smpte170m\ncolor_transfer=unknown\ncolor_primaries=smpte170m\n";
  const char* pal = "color_space=smpte170m\ncolor_transfer=unknown\ncolor_primaries=bt470bg\n";
  const char* hd = "color_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\n";
  const Case cases[] = {
      {0x6170636F, "Proxy", "yuv422p10le", 720, 486, 2, false, ntsc},
      {0x61706373, "LT", "yuv422p10le", 1280, 720, 1, true, hd},
      {0x6170636E, "Standard", "yuv422p10le", 1920, 1080, 2, true, hd},
      {0x61706368, "HQ", "yuv422p10le", 1000, 562, 1, true, hd},
      // FFmpeg's decoder gives 4444 frames 12 bits.
      {0x61703468, "4444", "yuv444p12le", 720, 576, 2, true, pal},
  };
  const std::string dir = vyxtest::MakeTempFolder("proresmovies");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    const int count = 3;
    std::vector<std::vector<uint8_t>> pictures;
    for (int n = 0; n < count; ++n) pictures.push_back(ScenePicture(c.width, c.height, Scene::kTexture, n));
    Coded coded;
    CodeInSession(c.codec, c.width, c.height, c.fields, c.early, pictures, coded);
    ASSERT_EQ(coded.frames.size(), size_t(count));
    const std::string path = dir + "/" + c.profile + ".mov";
    ASSERT_TRUE(WriteMovie(path, coded.frames, c.codec, c.width, c.height));
    const std::string stream =
        Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,profile,width,height,pix_fmt,nb_read_frames -of default=noprint_wrappers=1 '" +
            path + "'");
    EXPECT_NE(stream.find("codec_name=prores\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find(std::string("profile=") + c.profile + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("width=" + std::to_string(c.width) + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("height=" + std::to_string(c.height) + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find(std::string("pix_fmt=") + c.format + "\n"), std::string::npos) << stream;
    EXPECT_NE(stream.find("nb_read_frames=" + std::to_string(count) + "\n"), std::string::npos) << stream;
    const std::string frames = Output("ffprobe -v error -select_streams v:0 -show_entries frame=interlaced_frame,top_field_first "
                                   "-of csv=p=0 '" + path + "'");
    const std::string line = std::string(c.fields == 2 ? "1," : "0,") + (c.fields == 2 && !c.early ? "0" : c.fields == 2 ? "1" : "0") + "\n";
    std::string expected;
    for (int n = 0; n < count; ++n) expected += line;
    EXPECT_EQ(frames, expected);
    // The frame header's colour description.
    const std::string colours = Output("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=color_space,color_transfer,color_primaries -of default=noprint_wrappers=1 '" +
                                       path + "'");
    EXPECT_EQ(colours, c.colours);
    // The command-line decoder reads every frame without complaint.
    EXPECT_EQ(Output("ffmpeg -v error -i '" + path + "' -f null - 2>&1"), "");
  }
  vyxtest::RemoveTree(dir);
}

// The frame header names the display aspect ratio of the picture's format
// and the rate of a frame whose duration the session is given (4:3 is 2,
// 16:9 3; 24000/1001 fps is 1, 25 fps 3, 30000/1001 4, 60000/1001 7,
// unknown 0), and the syntax version 1 for 4:4:4.
TEST(VideoToolboxStandIn, ProResFrameHeadersSayAspectRateAndVersion) {
  struct Case {
    uint32_t codec;
    int width, height;
    CMTime duration;
    int aspect, rate, version;
  };
  const Case cases[] = {
      {0x61706368, 1920, 1080, CMTimeMake(1001, 30000), 3, 4, 0},
      {0x61706368, 3840, 2160, CMTimeMake(1001, 60000), 3, 7, 0},
      {0x6170636E, 720, 486, CMTimeMake(1001, 24000), 2, 1, 0},
      {0x61703468, 720, 576, CMTimeMake(1, 25), 2, 3, 1},
      {0x61706373, 1280, 720, kCMTimeInvalid, 3, 0, 0},
      {0x61706373, 200, 70, CMTimeMake(7, 100), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint8_t> picture = ScenePicture(c.width, c.height, Scene::kRamp, 1);
    Coded coded;
    VTCompressionSessionRef session = nullptr;
    ASSERT_EQ(VTCompressionSessionCreate(nullptr, c.width, c.height, c.codec, nullptr, nullptr, nullptr, OnCoded,
                                         &coded, &session),
              0);
    CVPixelBufferRef pixels = nullptr;
    ASSERT_EQ(CVPixelBufferCreateWithBytes(nullptr, size_t(c.width), size_t(c.height), 0x76323130, picture.data(),
                                           vyxav::LineBytes(vyxav::Layout::kV210, c.width), nullptr, nullptr, nullptr,
                                           &pixels),
              0);
    EXPECT_EQ(VTCompressionSessionEncodeFrame(session, pixels, kCMTimeZero, c.duration, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VTCompressionSessionCompleteFrames(session, kCMTimeInvalid), 0);
    CVPixelBufferRelease(pixels);
    VTCompressionSessionInvalidate(session);
    CFRelease(session);
    ASSERT_EQ(coded.frames.size(), 1u);
    const std::vector<uint8_t>& frame = coded.frames[0];
    ASSERT_GT(frame.size(), 28u);
    EXPECT_EQ(frame[8 + 2] << 8 | frame[8 + 3], c.version);
    EXPECT_EQ(frame[8 + 13] >> 4, c.aspect);
    EXPECT_EQ(frame[8 + 13] & 15, c.rate);
  }
}

// The luma of a ProRes frame's first sample as FFmpeg's decoder reads it.
int FirstLuma(const std::vector<uint8_t>& frame) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PRORES);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  int luma = -1;
  if (avcodec_open2(ctx, codec, nullptr) == 0 && av_new_packet(packet, int(frame.size())) == 0) {
    std::memcpy(packet->data, frame.data(), frame.size());
    if (avcodec_send_packet(ctx, packet) == 0 && avcodec_receive_frame(ctx, picture) == 0)
      luma = reinterpret_cast<const uint16_t*>(picture->data[0])[0];
  }
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return luma;
}

// Frames handed in without waiting come out once each, in the order given,
// with their own pictures, and completing delivers the last of them; the
// session goes on coding after that.
TEST(VideoToolboxStandIn, FramesInFlightComeOutInOrder) {
  const int width = 640, height = 368;
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  for (int processors : {1, 2, 4}) {
    for (int count : {1, 4, 7}) {
      SCOPED_TRACE("processors " + std::to_string(processors) + ", frames " + std::to_string(count));
      Processors only(processors);
      // Flat pictures, frame n at luma 100 + 20 n.
      std::vector<std::vector<uint8_t>> pictures;
      for (int n = 0; n < count; ++n) {
        const uint32_t y = uint32_t(100 + 20 * n), word0 = 512 | y << 10 | 512u << 20, word1 = y | 512 << 10 | y << 20;
        std::vector<uint8_t> v210(row * height);
        for (size_t i = 0; i < v210.size() / 8; ++i) {
          std::memcpy(v210.data() + 8 * i, &word0, 4);
          std::memcpy(v210.data() + 8 * i + 4, &word1, 4);
        }
        pictures.push_back(v210);
      }
      Coded coded;
      VTCompressionSessionRef session = nullptr;
      ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, 0x61706368, nullptr, nullptr, nullptr, OnCoded,
                                           &coded, &session),
                0);
      EncodeAll(session, pictures, width, height, 1000);
      EncodeAll(session, pictures, width, height, 2000);
      ASSERT_EQ(coded.frames.size(), size_t(2 * count));
      for (int i = 0; i < 2 * count; ++i) {
        const int n = i % count;
        EXPECT_EQ(coded.refCons[size_t(i)], (i < count ? 1000 : 2000) + n) << "delivery " << i;
        EXPECT_EQ(coded.statuses[size_t(i)], 0);
        EXPECT_NEAR(FirstLuma(coded.frames[size_t(i)]), 100 + 20 * n, 2) << "delivery " << i;
      }
      VTCompressionSessionInvalidate(session);
      CFRelease(session);
    }
  }
}

// Noisy v210 pictures of the size, each its own: luma and chroma anywhere in
// the video range, so that every row of every frame codes differently.
std::vector<std::vector<uint8_t>> NoisyPictures(int width, int height, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> level(64, 940);
  const size_t row = vyxav::LineBytes(vyxav::Layout::kV210, width);
  std::vector<std::vector<uint8_t>> pictures;
  for (int n = 0; n < count; ++n) {
    std::vector<uint8_t> v210(row * size_t(height));
    for (size_t i = 0; i + 4 <= v210.size(); i += 4) {
      const uint32_t word = level(random) | level(random) << 10 | level(random) << 20;
      std::memcpy(v210.data() + i, &word, 4);
    }
    pictures.push_back(std::move(v210));
  }
  return pictures;
}

// The frames our encoder gives a sequence of v210 pictures at HQ, each
// imported whole and coded on the calling thread.
std::vector<std::vector<uint8_t>> CodedOnOneThread(const std::vector<std::vector<uint8_t>>& pictures, int width,
                                                   int height) {
  vyxprores::Encoder encoder(3, width, height, 1, true);
  vyxav::Converter convert;
  AVFrame* planes = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
  std::vector<std::vector<uint8_t>> frames;
  for (const auto& picture : pictures) {
    if (planes == nullptr || !convert.Import(vyxav::Layout::kV210, picture.data(),
                                             vyxav::LineBytes(vyxav::Layout::kV210, width), width, height, planes))
      break;
    encoder.CodeRows(WholeBand(planes, height), 0, encoder.MbRows());
    frames.emplace_back();
    encoder.Join(frames.back());
  }
  av_frame_free(&planes);
  return frames;
}

// Two sessions coding at once share the coding threads, their rows taken
// in turn: each still delivers its own frames in order, each the bytes the
// encoder gives its pictures on one thread, for sessions of the same size
// and of two sizes.
TEST(VideoToolboxStandIn, SessionsCodingAtOnceDeliverWhatEachCodesAlone) {
  struct Size {
    int width, height;
  };
  const std::vector<std::pair<Size, Size>> cases = {{{1280, 720}, {1280, 720}}, {{1280, 720}, {720, 480}}};
  for (const auto& c : cases) {
    const Size sizes[2] = {c.first, c.second};
    SCOPED_TRACE(std::to_string(sizes[1].width) + "x" + std::to_string(sizes[1].height) + " beside 1280x720");
    std::vector<std::vector<uint8_t>> pictures[2];
    std::vector<std::vector<uint8_t>> alone[2];
    Coded together[2];
    for (int k = 0; k < 2; ++k) {
      pictures[k] = NoisyPictures(sizes[k].width, sizes[k].height, 5, 7u + unsigned(k));
      alone[k] = CodedOnOneThread(pictures[k], sizes[k].width, sizes[k].height);
      ASSERT_EQ(alone[k].size(), pictures[k].size());
    }
    VTCompressionSessionRef sessions[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(VTCompressionSessionCreate(nullptr, sizes[k].width, sizes[k].height, 0x61706368, nullptr, nullptr,
                                           nullptr, OnCoded, &together[k], &sessions[k]),
                0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
      threads.emplace_back([&, k] { EncodeAll(sessions[k], pictures[k], sizes[k].width, sizes[k].height, 100); });
    for (auto& t : threads) t.join();
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(together[k].frames.size(), pictures[k].size()) << "session " << k;
      for (size_t i = 0; i < pictures[k].size(); ++i) {
        EXPECT_EQ(together[k].refCons[i], 100 + intptr_t(i)) << "session " << k << ", delivery " << i;
        EXPECT_EQ(together[k].statuses[i], 0);
        EXPECT_FALSE(together[k].frames[i].empty());
        EXPECT_TRUE(together[k].frames[i] == alone[k][i]) << "session " << k << ", frame " << i;
      }
      VTCompressionSessionInvalidate(sessions[k]);
      CFRelease(sessions[k]);
    }
  }
}

// Sample buffers a receiver keeps past its callback keep their bytes while
// the session codes further frames.
TEST(VideoToolboxStandIn, KeptSampleBuffersKeepTheirBytes) {
  const int width = 640, height = 368;
  struct Kept {
    std::vector<CMSampleBufferRef> samples;
    std::vector<std::vector<uint8_t>> bytes;
  } kept;
  auto onCoded = [](void* refCon, void*, OSStatus status, VTEncodeInfoFlags, CMSampleBufferRef sample) {
    auto* k = static_cast<Kept*>(refCon);
    if (status != 0 || sample == nullptr) return;
    // Every other frame is kept; the others go back to the session.
    std::vector<uint8_t> bytes(CMSampleBufferGetTotalSampleSize(sample));
    CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(sample), 0, bytes.size(), bytes.data());
    if (k->bytes.size() % 2 == 0) k->samples.push_back(static_cast<CMSampleBufferRef>(const_cast<void*>(CFRetain(sample))));
    k->bytes.push_back(std::move(bytes));
  };
  std::vector<std::vector<uint8_t>> pictures = NoisyPictures(width, height, 6, 11u);
  VTCompressionSessionRef session = nullptr;
  ASSERT_EQ(VTCompressionSessionCreate(nullptr, width, height, 0x61706368, nullptr, nullptr, nullptr, onCoded, &kept,
                                       &session),
            0);
  EncodeAll(session, pictures, width, height, 0);
  ASSERT_EQ(kept.bytes.size(), pictures.size());
  ASSERT_EQ(kept.samples.size(), pictures.size() / 2);
  for (size_t i = 0; i < kept.samples.size(); ++i) {
    std::vector<uint8_t> now(CMSampleBufferGetTotalSampleSize(kept.samples[i]));
    ASSERT_EQ(CMBlockBufferCopyDataBytes(CMSampleBufferGetDataBuffer(kept.samples[i]), 0, now.size(), now.data()), 0);
    EXPECT_TRUE(now == kept.bytes[2 * i]) << "kept frame " << 2 * i;
    CFRelease(kept.samples[i]);
  }
  VTCompressionSessionInvalidate(session);
  CFRelease(session);
}

}  // namespace
