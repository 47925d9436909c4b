// The kernels beside FFmpeg: libswscale for colour conversion and reordering,
// libavcodec's v210 encoder and decoder for the 10-bit packing. Colours may
// differ by one code value (rounding); packing and reordering must agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "sseutil.h"
#include "ssetestlines.h"

using Bytes = std::vector<uint8_t>;

namespace {

// An image that owns its memory. The entries of planes and strides belong together by index:
// packed formats have one of each, planar 4:2:2 has three in the order Y, Cb, Cr.
struct Picture {
  AVPixelFormat format;
  int width, height;
  std::vector<Bytes> planes;
  std::vector<int> strides;
};

// Planar 4:2:2 strides and packed strides for the formats used here.
Picture Blank(AVPixelFormat f, int w, int h) {
  Picture p{f, w, h, {}, {}};
  if (f == AV_PIX_FMT_YUV422P10LE) {
    // A sample takes two bytes, and a chroma row has half the samples, rounded up. A width of 1920
    // gives 3840, 1920 and 1920 bytes; an odd width of 5 gives 10, 6 and 6.
    p.strides = {2 * w, w + (w & 1), w + (w & 1)};
  } else if (f == AV_PIX_FMT_UYVY422) {
    p.strides = {2 * w};
  } else {
    // Whatever is not named above is taken to have four bytes per pixel, so a new format of
    // another size needs its own branch.
    p.strides = {4 * w};
  }
  // 4:2:2 halves chroma across but not down, so the planes all get the full height.
  for (int s : p.strides) p.planes.emplace_back(size_t(s) * h, 0);
  return p;
}

// Point sampling, accurate rounding; RGB full range, YCbCr limited range.
Picture Scale(const Picture& in, AVPixelFormat outFormat, int colorspace) {
  Picture out = Blank(outFormat, in.width, in.height);
  // Input and output have the same size, which leaves swscale nothing to do but convert the
  // format.
  SwsContext* ctx = sws_getContext(in.width, in.height, in.format, in.width, in.height, outFormat,
                                   SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT, nullptr,
                                   nullptr, nullptr);
  EXPECT_NE(ctx, nullptr);
  // The function returns a value and so cannot use ASSERT. Without a context it gives back the
  // zeroed picture, and the test goes on with its failure already recorded.
  if (!ctx) return out;
  const int* coefs = sws_getCoefficients(colorspace);
  const bool inIsRgb = in.format == AV_PIX_FMT_BGRA || in.format == AV_PIX_FMT_RGBA || in.format == AV_PIX_FMT_ARGB;
  // The range flags are 1 for full and 0 for limited, and the output gets the opposite of the
  // input. Brightness 0 with contrast and saturation of 1 << 16, which is 1.0 in 16.16 fixed
  // point, leaves the colours unadjusted. This has to come before sws_scale to have an effect.
  sws_setColorspaceDetails(ctx, coefs, inIsRgb ? 1 : 0, coefs, inIsRgb ? 0 : 1, 0, 1 << 16, 1 << 16);
  const uint8_t* src[4] = {};
  int srcStride[4] = {};
  uint8_t* dst[4] = {};
  int dstStride[4] = {};
  // Entries past the last plane stay null with stride 0, as swscale takes four of each.
  for (size_t i = 0; i < in.planes.size(); ++i) src[i] = in.planes[i].data(), srcStride[i] = in.strides[i];
  for (size_t i = 0; i < out.planes.size(); ++i) dst[i] = out.planes[i].data(), dstStride[i] = out.strides[i];
  sws_scale(ctx, src, srcStride, 0, in.height, dst, dstStride);
  sws_freeContext(ctx);
  return out;
}

// Reads one 10-bit sample, stored low byte first: bytes 0x34 and 0x02 give 0x234, or 564. x counts
// samples of the chosen plane, so callers halve it for chroma.
uint16_t Sample(const Picture& p, int plane, int x, int y) {
  const uint8_t* b = &p.planes[plane][size_t(y) * p.strides[plane] + 2 * size_t(x)];
  return uint16_t(b[0] | (b[1] << 8));
}

// v210 frame rows padded to 128 bytes, as FFmpeg's encoder and decoder use them.
int V210Stride(int w) { return (w + 47) / 48 * 128; }

// Packs a planar picture with FFmpeg's encoder. The result stays empty when the encoder does not
// open or gives no packet, so callers check it before use.
Bytes EncodeV210(const Picture& yuv) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_V210);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = yuv.width;
  ctx->height = yuv.height;
  ctx->pix_fmt = AV_PIX_FMT_YUV422P10LE;
  // A video encoder wants a time base before it is opened; the value does not enter the packed
  // samples.
  ctx->time_base = {1, 25};
  Bytes out;
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    AVFrame* f = av_frame_alloc();
    f->format = ctx->pix_fmt;
    f->width = yuv.width;
    f->height = yuv.height;
    for (int i = 0; i < 3; ++i) {
      // The frame borrows the planes of yuv and holds no reference to them, so av_frame_free
      // leaves them alone. The cast drops const for a field that the encoder just reads.
      f->data[i] = const_cast<uint8_t*>(yuv.planes[i].data());
      f->linesize[i] = yuv.strides[i];
    }
    AVPacket* pkt = av_packet_alloc();
    // v210 codes each frame by itself without delay, so a single frame gives its packet at once
    // and no flush is needed. The bytes are copied out because the packet is freed next.
    if (avcodec_send_frame(ctx, f) == 0 && avcodec_receive_packet(ctx, pkt) == 0) out.assign(pkt->data, pkt->data + pkt->size);
    av_packet_free(&pkt);
    av_frame_free(&f);
  }
  avcodec_free_context(&ctx);
  return out;
}

Picture DecodeV210(const Bytes& frame, int w, int h) {
  Picture out = Blank(AV_PIX_FMT_YUV422P10LE, w, h);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_V210);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = w;
  ctx->height = h;
  EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
  AVPacket* pkt = av_packet_alloc();
  // libavcodec may read past the end of a packet, so the data is followed by zeroed padding, which
  // the packet size set below does not count.
  Bytes padded(frame.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::copy(frame.begin(), frame.end(), padded.begin());
  pkt->data = padded.data();
  pkt->size = int(frame.size());
  AVFrame* f = av_frame_alloc();
  EXPECT_EQ(avcodec_send_packet(ctx, pkt), 0);
  EXPECT_EQ(avcodec_receive_frame(ctx, f), 0);
  EXPECT_EQ(f->format, AV_PIX_FMT_YUV422P10LE);
  // A frame that was not decoded lacks this format, and the picture then stays zero. Rows are
  // copied one at a time because the decoder's rows can be longer than ours.
  if (f->format == AV_PIX_FMT_YUV422P10LE)
    for (int i = 0; i < 3; ++i)
      for (int y = 0; y < h; ++y)
        std::copy(f->data[i] + size_t(y) * f->linesize[i], f->data[i] + size_t(y) * f->linesize[i] + out.strides[i],
                  out.planes[i].begin() + size_t(y) * out.strides[i]);
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}

// Random BGRA pixels whose pairs share their chroma: the second pixel is the
// first plus the same amount in red, green and blue.
Picture SharedChromaBgra(int w, int h, uint32_t seed) {
  Picture p = Blank(AV_PIX_FMT_BGRA, w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x + 1 < w; x += 2) {
      // Two pixels are filled at a time, eight bytes from here on. With an odd width the last
      // column would stay zero.
      uint8_t* px = &p.planes[0][size_t(y) * p.strides[0] + 4 * size_t(x)];
      int lo = 255, hi = 0;
      for (int c = 0; c < 3; ++c) {
        px[c] = uint8_t(rng());
        lo = std::min<int>(lo, px[c]);
        hi = std::max<int>(hi, px[c]);
      }
      // The shift lies between -lo and 255 - hi, so no channel of the second pixel can wrap. With
      // lo = 40 and hi = 200 the modulus is 96 and the shift runs from -40 to 55. As the three
      // channels move together, their differences and thus the chroma stay the same, and it makes
      // no difference how the pair's chroma is subsampled.
      const int d = int(rng() % uint32_t(255 - hi + lo + 1)) - lo;
      for (int c = 0; c < 3; ++c) px[4 + c] = uint8_t(px[c] + d);
      // Alpha is drawn separately for both pixels: the reordering must carry it along, and the
      // colour conversions must not be swayed by it.
      px[3] = uint8_t(rng()), px[7] = uint8_t(rng());
    }
  return p;
}

// Moves the bytes of a BGRA picture into another layout: destination byte k of a pixel comes from
// source byte from[k]. With {3, 2, 1, 0} the first byte is alpha and the last is blue. The input
// has to be BGRA whatever the output.
Picture Reordered(const Picture& bgra, AVPixelFormat f, const int (&from)[4]) {
  Picture p = Blank(f, bgra.width, bgra.height);
  for (size_t i = 0; i < p.planes[0].size(); i += 4)
    for (int k = 0; k < 4; ++k) p.planes[0][i + k] = bgra.planes[0][i + from[k]];
  return p;
}

struct RgbLayout {
  AVPixelFormat format;
  int from[4];  // BGRA byte for each destination byte
};
const RgbLayout kBgra = {AV_PIX_FMT_BGRA, {0, 1, 2, 3}};
const RgbLayout kRgba = {AV_PIX_FMT_RGBA, {2, 1, 0, 3}};
const RgbLayout kArgb = {AV_PIX_FMT_ARGB, {3, 2, 1, 0}};

// The values come in as int, so the difference may go negative before abs; as unsigned bytes 3 and
// 4 must count as 1 apart.
void ExpectNear(int ours, int theirs, const char* what, int x, int y) {
  EXPECT_LE(std::abs(ours - theirs), 1) << what << " at " << x << "," << y << ": " << ours << " vs " << theirs;
}

class SseVsFfmpeg : public ::testing::Test {
protected:
  // The kernels are set up before each test; if that fails, the body does not run.
  void SetUp() override { ASSERT_TRUE(SSE_Initialize()); }
};

TEST_F(SseVsFfmpeg, ReordersMatchSwscale) {
  const Picture bgra = SharedChromaBgra(720, 4, 1);
  struct Case {
    SSE_LineKernel kernel;
    RgbLayout from, to;
  } cases[] = {{SSE_BGRA8_To_RGBA8, kBgra, kRgba}, {SSE_BGRA8_To_ARGB8, kBgra, kArgb},
               {SSE_RGBA8_To_ARGB8, kRgba, kArgb}, {SSE_RGBA8_To_BGRA8, kRgba, kBgra},
               {SSE_ARGB8_To_BGRA8, kArgb, kBgra}, {SSE_ARGB8_To_RGBA8, kArgb, kRgba}};
  for (const Case& c : cases) {
    const Picture in = Reordered(bgra, c.from.format, c.from.from);
    // Both sides are RGB here, so the matrix is there just because Scale asks for one.
    const Picture theirs = Scale(in, c.to.format, SWS_CS_ITU709);
    Bytes ours(in.planes[0].size());
    SSE_Frame(c.kernel, ours.data(), in.strides[0], in.planes[0].data(), in.strides[0], in.width, in.height);
    // Nothing is computed, just moved, so the bytes have to be equal, alpha included.
    EXPECT_EQ(ours, theirs.planes[0]);
  }
}

// Pairs the 8-bit and the 10-bit kernel for one layout and matrix, so that two tests can walk the
// same table and a new encoder needs one new row.
struct EncodeCase {
  SSE_LineKernel to2vuy, toV210;
  RgbLayout layout;
  int colorspace;
  const char* name;
};
const EncodeCase kEncoders[] = {
    {SSE_BGRA8_To_CbYCrY8_601, SSE_BGRA8_To_v210_601, kBgra, SWS_CS_ITU601, "BGRA 601"},
    {SSE_BGRA8_To_CbYCrY8_709, SSE_BGRA8_To_v210_709, kBgra, SWS_CS_ITU709, "BGRA 709"},
    {SSE_RGBA8_To_CbYCrY8_601, SSE_RGBA8_To_v210_601, kRgba, SWS_CS_ITU601, "RGBA 601"},
    {SSE_RGBA8_To_CbYCrY8_709, SSE_RGBA8_To_v210_709, kRgba, SWS_CS_ITU709, "RGBA 709"},
    {SSE_ARGB8_To_CbYCrY8_601, SSE_ARGB8_To_v210_601, kArgb, SWS_CS_ITU601, "ARGB 601"},
    {SSE_ARGB8_To_CbYCrY8_709, SSE_ARGB8_To_v210_709, kArgb, SWS_CS_ITU709, "ARGB 709"},
};

TEST_F(SseVsFfmpeg, RgbToCbYCrY8WithinOneCode) {
  for (const EncodeCase& c : kEncoders) {
    // The seed is fixed, so the cases all see the same colours and differ in byte order and matrix
    // alone.
    const Picture in = Reordered(SharedChromaBgra(1920, 6, 2), c.layout.format, c.layout.from);
    const Picture theirs = Scale(in, AV_PIX_FMT_UYVY422, c.colorspace);
    Bytes ours(theirs.planes[0].size());
    SSE_Frame(c.to2vuy, ours.data(), theirs.strides[0], in.planes[0].data(), in.strides[0], in.width, in.height);
    for (size_t i = 0; i < ours.size(); ++i)
      ExpectNear(ours[i], theirs.planes[0][i], c.name, int(i % theirs.strides[0]), int(i / theirs.strides[0]));
  }
}

TEST_F(SseVsFfmpeg, RgbToV210WithinOneCodeAndReadByFfmpeg) {
  // A width of 1920 fills 40 groups of 48 pixels exactly; 1280 fills 26 and leaves 32 pixels, so
  // its 27th group is partly padding.
  for (int w : {1920, 1280}) {
    const int h = 4;
    for (const EncodeCase& c : kEncoders) {
      const Picture in = Reordered(SharedChromaBgra(w, h, 3), c.layout.format, c.layout.from);
      const Picture ref = Scale(in, AV_PIX_FMT_YUV422P10LE, c.colorspace);
      const int stride = V210Stride(w);
      Bytes ours(size_t(stride) * h, 0);
      SSE_Frame(c.toV210, ours.data(), stride, in.planes[0].data(), in.strides[0], w, h);
      // FFmpeg's decoder reads our lines; its planes sit within one code of swscale's.
      const Picture decoded = DecodeV210(ours, w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          ExpectNear(Sample(decoded, 0, x, y), Sample(ref, 0, x, y), c.name, x, y);
          // Chroma has one sample for two pixels, so it is compared at even x, and sample x / 2
          // belongs to the pixels x and x + 1.
          if (x % 2 == 0) {
            ExpectNear(Sample(decoded, 1, x / 2, y), Sample(ref, 1, x / 2, y), c.name, x, y);
            ExpectNear(Sample(decoded, 2, x / 2, y), Sample(ref, 2, x / 2, y), c.name, x, y);
          }
        }
      // FFmpeg's own encoder packs the same components within one code.
      const Bytes theirs = EncodeV210(ref);
      ASSERT_EQ(theirs.size(), ours.size()) << c.name;
      for (int y = 0; y < h; ++y) {
        // The stride leads from row to row, but just the bytes that belong to the line are
        // unpacked; the padding after them is left out of the comparison.
        const size_t row = size_t(y) * stride, bytes = SSE_Packed422_10_LineBytes(w);
        const auto a = ssetest::UnpackV210(Bytes(ours.begin() + row, ours.begin() + row + bytes));
        const auto b = ssetest::UnpackV210(Bytes(theirs.begin() + row, theirs.begin() + row + bytes));
        // A line has w luma and w chroma components, 2560 for a width of 1280. Unpacking yields
        // three fields a word, 2562 or more in that case, and those past the line are ignored.
        for (size_t k = 0; k < size_t(2 * w); ++k) ExpectNear(a[k], b[k], c.name, int(k), y);
      }
    }
  }
}

// Random limited-range luma with one chroma pair per line, so that chroma
// interpolation between pairs does not enter the comparison.
Picture LineChroma422(int w, int h, uint32_t seed) {
  Picture p = Blank(AV_PIX_FMT_YUV422P10LE, w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    // Chroma lies between 64 and 64 + 896 = 960, the limited range of 10-bit video.
    const uint16_t cb = uint16_t(64 + rng() % 897), cr = uint16_t(64 + rng() % 897);
    for (int x = 0; x < w; ++x) {
      // Luma ends lower than chroma, at 64 + 876 = 940.
      const uint16_t v = uint16_t(64 + rng() % 877);
      std::memcpy(&p.planes[0][size_t(y) * p.strides[0] + 2 * size_t(x)], &v, 2);
    }
    for (int x = 0; x < (w + 1) / 2; ++x) {
      std::memcpy(&p.planes[1][size_t(y) * p.strides[1] + 2 * size_t(x)], &cb, 2);
      std::memcpy(&p.planes[2][size_t(y) * p.strides[2] + 2 * size_t(x)], &cr, 2);
    }
  }
  return p;
}

TEST_F(SseVsFfmpeg, V210ToRgbWithinOneCode) {
  struct Case {
    SSE_LineKernel kernel;
    RgbLayout layout;
    int colorspace;
  } cases[] = {{SSE_v210_601_To_BGRA8, kBgra, SWS_CS_ITU601}, {SSE_v210_709_To_BGRA8, kBgra, SWS_CS_ITU709},
               {SSE_v210_601_To_RGBA8, kRgba, SWS_CS_ITU601}, {SSE_v210_709_To_RGBA8, kRgba, SWS_CS_ITU709},
               {SSE_v210_601_To_ARGB8, kArgb, SWS_CS_ITU601}, {SSE_v210_709_To_ARGB8, kArgb, SWS_CS_ITU709}};
  for (int w : {720, 1920}) {
    const int h = 6;
    const Picture yuv = LineChroma422(w, h, uint32_t(w));
    // Our kernels read the line as packed by FFmpeg, while swscale gets the planar samples it was
    // packed from, so both sides convert the same values.
    const Bytes frame = EncodeV210(yuv);
    ASSERT_FALSE(frame.empty());
    for (const Case& c : cases) {
      const Picture theirs = Scale(yuv, c.layout.format, c.colorspace);
      Bytes ours(theirs.planes[0].size());
      SSE_Frame(c.kernel, ours.data(), 4 * w, frame.data(), V210Stride(w), w, h);
      // The index is turned back into a place in the picture for the message: the rest of i by the
      // row length, divided by 4, is the pixel, and the quotient is the row.
      for (size_t i = 0; i < ours.size(); ++i)
        ExpectNear(ours[i], theirs.planes[0][i], "v210", int(i % (4 * w)) / 4, int(i / (4 * w)));
    }
  }
}

TEST_F(SseVsFfmpeg, CbYCrY8ToRgbWithinOneCode) {
  const int w = 1920, h = 6;
  // 8-bit UYVY with one chroma pair per line.
  Picture uyvy = Blank(AV_PIX_FMT_UYVY422, w, h);
  std::mt19937 rng(9);
  for (int y = 0; y < h; ++y) {
    // The 8-bit limits: chroma runs from 16 to 240 here, and luma below from 16 to 235.
    const uint8_t cb = uint8_t(16 + rng() % 225), cr = uint8_t(16 + rng() % 225);
    for (int x = 0; x < w; x += 2) {
      // Four bytes make two pixels, in the order Cb, Y, Cr, Y, which is why x advances by 2.
      uint8_t* g = &uyvy.planes[0][size_t(y) * uyvy.strides[0] + 2 * size_t(x)];
      g[0] = cb, g[1] = uint8_t(16 + rng() % 220), g[2] = cr, g[3] = uint8_t(16 + rng() % 220);
    }
  }
  struct Case {
    SSE_LineKernel kernel;
    RgbLayout layout;
    int colorspace;
  } cases[] = {{SSE_CbYCrY8_601_To_BGRA8, kBgra, SWS_CS_ITU601},
               {SSE_CbYCrY8_709_To_BGRA8, kBgra, SWS_CS_ITU709},
               {SSE_CbYCrY8_601_To_RGBA8, kRgba, SWS_CS_ITU601}};
  for (const Case& c : cases) {
    const Picture theirs = Scale(uyvy, c.layout.format, c.colorspace);
    Bytes ours(theirs.planes[0].size());
    SSE_Frame(c.kernel, ours.data(), 4 * w, uyvy.planes[0].data(), uyvy.strides[0], w, h);
    for (size_t i = 0; i < ours.size(); ++i)
      ExpectNear(ours[i], theirs.planes[0][i], "2vuy", int(i % (4 * w)) / 4, int(i / (4 * w)));
  }
}

TEST_F(SseVsFfmpeg, CbYCrY8ToV210ReadByFfmpeg) {
  for (int w : {720, 1280, 1920}) {
    const int h = 4;  // FFmpeg's decoder splits frames in slices of at least four lines
    // The bytes cover the full range from 0 to 255, beyond the video limits, because this
    // conversion widens the values and has no colour arithmetic to upset.
    const Bytes uyvy = ssetest::RandomBytes(size_t(2 * w) * h, uint32_t(w) + 1);
    const int stride = V210Stride(w);
    Bytes frame(size_t(stride) * h, 0);
    SSE_Frame(SSE_CbYCrY8_To_v210, frame.data(), stride, uyvy.data(), 2 * w, w, h);
    const Picture p = DecodeV210(frame, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Clearing the low bit of x finds the start of the pair. Pixel 5 belongs to the pair at 4,
        // whose bytes begin at 8 in the row, and its luma is g[3], byte 11.
        const uint8_t* g = &uyvy[size_t(y) * 2 * w + 2 * size_t(x & ~1)];
        // Going from 8 to 10 bits multiplies by 4, so 255 must come back as 1020, with no
        // tolerance.
        EXPECT_EQ(Sample(p, 0, x, y), (x & 1 ? g[3] : g[1]) * 4) << x << "," << y;
        if (!(x & 1)) {
          EXPECT_EQ(Sample(p, 1, x / 2, y), g[0] * 4);
          EXPECT_EQ(Sample(p, 2, x / 2, y), g[2] * 4);
        }
      }
  }
}

}  // namespace
