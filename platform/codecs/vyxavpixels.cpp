#include "vyxavpixels.h"

#include "vyxbytes.h"
#include "vyxlinekernels.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VYXAV_X86 1
#endif

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace vyxav {

namespace {

using vyxbytes::Le32;
using vyxbytes::PutLe32;

// The libavutil format a packed layout is read and written through.
AVPixelFormat NaturalFormat(Layout layout) {
  switch (layout) {
    case Layout::kUyvy8: return AV_PIX_FMT_UYVY422;
    case Layout::kV210: return AV_PIX_FMT_YUV422P10LE;
    case Layout::kBgra: return AV_PIX_FMT_BGRA;
    case Layout::kArgb: return AV_PIX_FMT_ARGB;
    case Layout::kRgb24: return AV_PIX_FMT_RGB24;
    case Layout::kR10k:
    case Layout::kN302: return AV_PIX_FMT_GBRP10LE;
    case Layout::kRgb48Be: return AV_PIX_FMT_RGB48BE;
    case Layout::kRgb48Le: return AV_PIX_FMT_RGB48LE;
    case Layout::kNone: break;
  }
  return AV_PIX_FMT_NONE;
}

// Layouts the natural format maps onto byte for byte.
bool IsWrapped(Layout layout) {
  return layout != Layout::kV210 && layout != Layout::kR10k && layout != Layout::kN302;
}

bool HostIsBigEndian() { return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__; }

#ifdef VYXAV_X86
// Cb Y Cr Y samples into planes four pixel pairs a step; the pairs done.
__attribute__((target("ssse3"))) int SplitPairsSsse3(const uint16_t* s, uint16_t* Y, uint16_t* U, uint16_t* V,
                                                     int pairs) {
  // Two pairs to Y0 Y1 Y2 Y3, Cb0 Cb1, Cr0 Cr1.
  const __m128i order = _mm_setr_epi8(2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 8, 9, 4, 5, 12, 13);
  int p = 0;
  for (; p + 4 <= pairs; p += 4, s += 16) {
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)), order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Y + 2 * p), _mm_unpacklo_epi64(a, b));
    const __m128i c = _mm_shuffle_epi32(_mm_unpackhi_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(U + p), c);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(V + p), _mm_unpackhi_epi64(c, c));
  }
  return p;
}
#endif

// Each line through the line kernels (whole pixel pairs), then into planes.
void UnpackV210(const uint8_t* src, size_t rowBytes, int width, int height, AVFrame* f) {
  const int chroma = (width + 1) / 2;
  thread_local std::vector<uint16_t> samples;
  thread_local std::vector<uint32_t> words;
  samples.resize(size_t(chroma) * 4);
  const size_t lineBytes = LineBytes(Layout::kV210, width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = src + y * rowBytes;
    const uint32_t* w = reinterpret_cast<const uint32_t*>(p);
    if (HostIsBigEndian() || reinterpret_cast<uintptr_t>(p) % 4 != 0) {
      words.resize(lineBytes / 4);
      for (size_t k = 0; k < words.size(); ++k) words[k] = Le32(p + 4 * k);
      w = words.data();
    }
    vyxkernels::UnpackV210(w, samples.data(), uint32_t(chroma * 2));
    uint16_t* Y = reinterpret_cast<uint16_t*>(f->data[0] + y * f->linesize[0]);
    uint16_t* U = reinterpret_cast<uint16_t*>(f->data[1] + y * f->linesize[1]);
    uint16_t* V = reinterpret_cast<uint16_t*>(f->data[2] + y * f->linesize[2]);
    const uint16_t* s = samples.data();
    int x = 0;
#ifdef VYXAV_X86
    if (vyxkernels::Allows(vyxkernels::Path::SSE41)) {
      x = SplitPairsSsse3(s, Y, U, V, width / 2);
      s += 4 * x;
    }
#endif
    for (; x < width / 2; ++x, s += 4) {
      U[x] = s[0];
      Y[2 * x] = s[1];
      V[x] = s[2];
      Y[2 * x + 1] = s[3];
    }
    // A lone last pixel: Cb Y Cr.
    if (width & 1) {
      U[chroma - 1] = s[0];
      Y[width - 1] = s[1];
      V[chroma - 1] = s[2];
    }
  }
}

uint16_t Legal10(uint16_t v) { return v < 4 ? 4 : v > 1019 ? 1019 : v; }

uint32_t Word10(uint16_t a, uint16_t b, uint16_t c) {
  return Legal10(a) | static_cast<uint32_t>(Legal10(b)) << 10 | static_cast<uint32_t>(Legal10(c)) << 20;
}

#ifdef VYXAV_X86
// Two groups of six pixels a step while the loads stay inside the lines;
// returns the groups done.
__attribute__((target("avx2"))) int PackV210Avx2(const uint16_t* Y, const uint16_t* U, const uint16_t* V,
                                                 uint8_t* p, int width) {
  const int chroma = (width + 1) / 2;
  // Each output word is a | b << 10 | c << 20; per group of six:
  // a = Cb0 Y1 Cr1 Y4, b = Y0 Cb1 Y3 Cr2, c = Cr0 Y2 Cb2 Y5. Chroma is
  // interleaved Cb0 Cr0 Cb1 Cr1 ..., so Cb k is word 2k and Cr k word 2k + 1.
  const char z = char(0x80);
  const __m256i aY = _mm256_setr_epi8(z, z, z, z, 2, 3, z, z, z, z, z, z, 8, 9, z, z,
                                      z, z, z, z, 2, 3, z, z, z, z, z, z, 8, 9, z, z);
  const __m256i aC = _mm256_setr_epi8(0, 1, z, z, z, z, z, z, 6, 7, z, z, z, z, z, z,
                                      0, 1, z, z, z, z, z, z, 6, 7, z, z, z, z, z, z);
  const __m256i bY = _mm256_setr_epi8(0, 1, z, z, z, z, z, z, 6, 7, z, z, z, z, z, z,
                                      0, 1, z, z, z, z, z, z, 6, 7, z, z, z, z, z, z);
  const __m256i bC = _mm256_setr_epi8(z, z, z, z, 4, 5, z, z, z, z, z, z, 10, 11, z, z,
                                      z, z, z, z, 4, 5, z, z, z, z, z, z, 10, 11, z, z);
  const __m256i cY = _mm256_setr_epi8(z, z, z, z, 4, 5, z, z, z, z, z, z, 10, 11, z, z,
                                      z, z, z, z, 4, 5, z, z, z, z, z, z, 10, 11, z, z);
  const __m256i cC = _mm256_setr_epi8(2, 3, z, z, z, z, z, z, 8, 9, z, z, z, z, z, z,
                                      2, 3, z, z, z, z, z, z, 8, 9, z, z, z, z, z, z);
  const __m256i low = _mm256_set1_epi16(4), high = _mm256_set1_epi16(1019);
  int g = 0;
  for (; 6 * g + 14 <= width && 3 * g + 11 <= chroma; g += 2, p += 32) {
    const int x = 6 * g, c = 3 * g;
    __m256i y = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Y + x))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Y + x + 6)), 1);
    __m256i u = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(U + c))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(U + c + 3)), 1);
    __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(V + c))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(V + c + 3)), 1);
    y = _mm256_min_epu16(_mm256_max_epu16(y, low), high);
    const __m256i uv = _mm256_min_epu16(_mm256_max_epu16(_mm256_unpacklo_epi16(u, v), low), high);
    const __m256i a = _mm256_or_si256(_mm256_shuffle_epi8(y, aY), _mm256_shuffle_epi8(uv, aC));
    const __m256i b = _mm256_or_si256(_mm256_shuffle_epi8(y, bY), _mm256_shuffle_epi8(uv, bC));
    const __m256i cc = _mm256_or_si256(_mm256_shuffle_epi8(y, cY), _mm256_shuffle_epi8(uv, cC));
    const __m256i word = _mm256_or_si256(a, _mm256_or_si256(_mm256_slli_epi32(b, 10), _mm256_slli_epi32(cc, 20)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), word);
  }
  return g;
}

bool HasAvx2() { return vyxkernels::Allows(vyxkernels::Path::AVX2); }
#endif

void PackV210(const AVFrame* f, uint8_t* dst, size_t rowBytes, int width, int height) {
  const int chroma = (width + 1) / 2;
  const size_t line = LineBytes(Layout::kV210, width);
  const int whole = width / 6;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dst + y * rowBytes;
    uint8_t* p = row;
    const uint16_t* Y = reinterpret_cast<const uint16_t*>(f->data[0] + y * f->linesize[0]);
    const uint16_t* U = reinterpret_cast<const uint16_t*>(f->data[1] + y * f->linesize[1]);
    const uint16_t* V = reinterpret_cast<const uint16_t*>(f->data[2] + y * f->linesize[2]);
    int g = 0;
#ifdef VYXAV_X86
    if (HasAvx2()) {
      g = PackV210Avx2(Y, U, V, p, width);
      p += 16 * g;
      Y += 6 * g;
      U += 3 * g;
      V += 3 * g;
    }
#endif
    // Codes 0-3 and 1020-1023 are reserved for timing references.
    for (; g < whole; ++g, p += 16, Y += 6, U += 3, V += 3) {
      PutLe32(p, Word10(U[0], Y[0], V[0]));
      PutLe32(p + 4, Word10(Y[1], U[1], Y[2]));
      PutLe32(p + 8, Word10(V[1], Y[3], U[2]));
      PutLe32(p + 12, Word10(Y[4], V[2], Y[5]));
    }
    const int x = whole * 6;
    if (x < width) {
      // Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5; samples past the picture are 0.
      uint16_t c[12] = {};
      static const int kY[6] = {1, 3, 5, 7, 9, 11};
      static const int kU[3] = {0, 4, 8};
      static const int kV[3] = {2, 6, 10};
      for (int i = 0; x + i < width; ++i) c[kY[i]] = Legal10(Y[i]);
      for (int i = 0; x / 2 + i < chroma; ++i) {
        c[kU[i]] = Legal10(U[i]);
        c[kV[i]] = Legal10(V[i]);
      }
      for (int w = 0; w < 4; ++w)
        PutLe32(p + 4 * w, c[3 * w] | static_cast<uint32_t>(c[3 * w + 1]) << 10 | static_cast<uint32_t>(c[3 * w + 2]) << 20);
      p += 16;
    }
    std::memset(p, 0, line - size_t(p - row));
  }
}

void UnpackR10k(const uint8_t* src, size_t rowBytes, int width, int height, AVFrame* f, bool bigEndian) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = src + y * rowBytes;
    uint16_t* G = reinterpret_cast<uint16_t*>(f->data[0] + y * f->linesize[0]);
    uint16_t* B = reinterpret_cast<uint16_t*>(f->data[1] + y * f->linesize[1]);
    uint16_t* R = reinterpret_cast<uint16_t*>(f->data[2] + y * f->linesize[2]);
    for (int x = 0; x < width; ++x, p += 4) {
      const uint32_t v = bigEndian ? static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                   : static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
      R[x] = (v >> 22) & 0x3FF;
      G[x] = (v >> 12) & 0x3FF;
      B[x] = (v >> 2) & 0x3FF;
    }
  }
}

void PackR10k(const AVFrame* f, uint8_t* dst, size_t rowBytes, int width, int height, bool bigEndian) {
  for (int y = 0; y < height; ++y) {
    uint8_t* p = dst + y * rowBytes;
    const uint16_t* G = reinterpret_cast<const uint16_t*>(f->data[0] + y * f->linesize[0]);
    const uint16_t* B = reinterpret_cast<const uint16_t*>(f->data[1] + y * f->linesize[1]);
    const uint16_t* R = reinterpret_cast<const uint16_t*>(f->data[2] + y * f->linesize[2]);
    for (int x = 0; x < width; ++x, p += 4) {
      const uint32_t v = (R[x] & 0x3FFu) << 22 | (G[x] & 0x3FFu) << 12 | (B[x] & 0x3FFu) << 2;
      if (bigEndian) {
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p[2] = static_cast<uint8_t>(v >> 8);
        p[3] = static_cast<uint8_t>(v);
      } else {
        p[3] = static_cast<uint8_t>(v >> 24);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[0] = static_cast<uint8_t>(v);
      }
    }
  }
}

// R10k or n302 words straight into 4:4:4 10-bit Y'CbCr planes, with the
// integer coefficients, offsets and rounding of libswscale's conversion of
// 10-bit full-range RGB into SMPTE-range Y'CbCr, so that the result is
// libswscale's to the bit, at a fraction of its cost.
struct RgbMatrix {
  int32_t y[3], u[3], v[3];  // R G B weights, 2^15 scale
};
const RgbMatrix kRec601 = {{8414, 16519, 3208}, {-4865, -9528, 14392}, {14392, -12061, -2332}};
const RgbMatrix kRec709 = {{5983, 20127, 2032}, {-3298, -11094, 14392}, {14392, -13073, -1320}};
// 16 or 128 at 2^17, and rounding twice (to 14 bits, then to 10) as one.
constexpr int32_t kLumaBias = (16 << 17) + (1 << 10) + (8 << 11);
constexpr int32_t kChromaBias = (128 << 17) + (1 << 10) + (8 << 11);

int32_t Apply(const int32_t* w, int32_t r, int32_t g, int32_t b, int32_t bias) {
  return (w[0] * r + w[1] * g + w[2] * b + bias) >> 15;
}

#ifdef VYXAV_X86
__attribute__((target("avx2"))) __m256i WeighPair(const int32_t* w) {
  return _mm256_set1_epi32(int32_t(uint32_t(w[0]) << 16 | (uint32_t(w[1]) & 0xFFFF)));
}

// One plane's sixteen samples from the G R pairs and the B words.
__attribute__((target("avx2"))) inline void WeighSixteen(const __m256i* gr, const __m256i* b, __m256i wgr,
                                                         __m256i wb, __m256i bias, uint16_t* out) {
  __m256i s[2];
  for (int h = 0; h < 2; ++h)
    s[h] = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(gr[h], wgr), _mm256_madd_epi16(b[h], wb)), bias), 15);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(_mm256_packus_epi32(s[0], s[1]), 0xD8));
}

// Sixteen pixels a step; returns the pixels done.
__attribute__((target("avx2"))) int R10kToYuv444Avx2(const uint8_t* p, int width, bool bigEndian,
                                                    const RgbMatrix& m, uint16_t* Y, uint16_t* U, uint16_t* V) {
  const __m256i swap = bigEndian ? _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                                    3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                 : _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i tenLow = _mm256_set1_epi32(0x3FF), tenHigh = _mm256_set1_epi32(0x3FF << 16);
  // G in the low half of each word and R in the high: madd weighs both at once.
  const __m256i ygr = WeighPair(m.y), ugr = WeighPair(m.u), vgr = WeighPair(m.v);
  const __m256i yb = _mm256_set1_epi32(m.y[2] & 0xFFFF), ub = _mm256_set1_epi32(m.u[2] & 0xFFFF),
                vb = _mm256_set1_epi32(m.v[2] & 0xFFFF);
  const __m256i lumaBias = _mm256_set1_epi32(kLumaBias), chromaBias = _mm256_set1_epi32(kChromaBias);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i gr[2], b[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i w = _mm256_shuffle_epi8(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * size_t(x + 8 * h))), swap);
      gr[h] = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(w, 12), tenLow),
                              _mm256_and_si256(_mm256_srli_epi32(w, 6), tenHigh));
      b[h] = _mm256_and_si256(_mm256_srli_epi32(w, 2), tenLow);
    }
    WeighSixteen(gr, b, ygr, yb, lumaBias, Y + x);
    WeighSixteen(gr, b, ugr, ub, chromaBias, U + x);
    WeighSixteen(gr, b, vgr, vb, chromaBias, V + x);
  }
  return x;
}
#endif

void R10kToYuv444(const uint8_t* src, size_t rowBytes, int width, int height, AVFrame* f, bool bigEndian,
                  bool rec601) {
  const RgbMatrix& m = rec601 ? kRec601 : kRec709;
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = src + y * rowBytes;
    uint16_t* Y = reinterpret_cast<uint16_t*>(f->data[0] + y * f->linesize[0]);
    uint16_t* U = reinterpret_cast<uint16_t*>(f->data[1] + y * f->linesize[1]);
    uint16_t* V = reinterpret_cast<uint16_t*>(f->data[2] + y * f->linesize[2]);
    int x = 0;
#ifdef VYXAV_X86
    if (HasAvx2()) x = R10kToYuv444Avx2(p, width, bigEndian, m, Y, U, V);
#endif
    for (p += 4 * size_t(x); x < width; ++x, p += 4) {
      const uint32_t v = bigEndian ? static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                   : static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
      const int32_t r = (v >> 22) & 0x3FF, g = (v >> 12) & 0x3FF, b = (v >> 2) & 0x3FF;
      Y[x] = uint16_t(Apply(m.y, r, g, b, kLumaBias));
      U[x] = uint16_t(Apply(m.u, r, g, b, kChromaBias));
      V[x] = uint16_t(Apply(m.v, r, g, b, kChromaBias));
    }
  }
}

// A frame header over packed memory; the caller frees it with av_frame_free.
AVFrame* WrapPacked(AVPixelFormat format, const uint8_t* memory, size_t rowBytes, int width, int height) {
  AVFrame* view = av_frame_alloc();
  if (view == nullptr) return nullptr;
  view->format = format;
  view->width = width;
  view->height = height;
  view->data[0] = const_cast<uint8_t*>(memory);
  view->linesize[0] = static_cast<int>(rowBytes);
  return view;
}

bool FormatIsRgb(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d != nullptr && (d->flags & AV_PIX_FMT_FLAG_RGB) != 0;
}

}  // namespace

Layout LayoutFromFourcc(uint32_t fourcc) {
  switch (fourcc) {
    case 0x32767579: return Layout::kUyvy8;    // '2vuy'
    case 0x76323130: return Layout::kV210;     // 'v210'
    case 0x42475241: return Layout::kBgra;     // 'BGRA'
    case 0x41524742: return Layout::kArgb;     // 'ARGB'
    case 0x5231306B: return Layout::kR10k;     // 'R10k'
    case 0x6E333032: return Layout::kN302;     // 'n302'
    case 0x62343872: return Layout::kRgb48Be;  // 'b48r'
    default: return Layout::kNone;
  }
}

size_t LineBytes(Layout layout, int width) {
  if (width <= 0) return 0;
  const size_t w = static_cast<size_t>(width);
  switch (layout) {
    case Layout::kUyvy8: return (w + 1) / 2 * 4;
    case Layout::kV210: return (w + 47) / 48 * 128;
    case Layout::kBgra:
    case Layout::kArgb:
    case Layout::kR10k:
    case Layout::kN302: return w * 4;
    case Layout::kRgb24: return w * 3;
    case Layout::kRgb48Be:
    case Layout::kRgb48Le: return w * 6;
    case Layout::kNone: break;
  }
  return 0;
}

bool IsRgb(Layout layout) { return FormatIsRgb(NaturalFormat(layout)); }

AVFrame* NewFrame(AVPixelFormat format, int width, int height) {
  AVFrame* f = av_frame_alloc();
  if (f == nullptr) return nullptr;
  f->format = format;
  f->width = width;
  f->height = height;
  if (av_frame_get_buffer(f, 0) < 0) av_frame_free(&f);
  return f;
}

Converter::Converter() : m_sws(nullptr), m_work(nullptr) {}

Converter::~Converter() {
  sws_freeContext(m_sws);
  sws_freeContext(m_swsTail);
  av_frame_free(&m_work);
  av_frame_free(&m_pad);
}

AVFrame* Converter::Work(AVPixelFormat format, int width, int height) {
  if (m_work && (m_work->format != format || m_work->width != width || m_work->height != height))
    av_frame_free(&m_work);
  if (m_work == nullptr) m_work = NewFrame(format, width, height);
  return m_work;
}

bool Converter::Scale(const AVFrame* from, AVFrame* to, SwsContext** context, int pictureHeight) {
  const AVPixelFormat sf = static_cast<AVPixelFormat>(from->format);
  const AVPixelFormat df = static_cast<AVPixelFormat>(to->format);
  if (sf == df && from->width == to->width && from->height == to->height) return av_frame_copy(to, from) >= 0;
  SwsContext*& sws = context ? *context : m_sws;
  sws = sws_getCachedContext(sws, from->width, from->height, sf, to->width, to->height, df,
                             SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (sws == nullptr) return false;
  // Rec. 601 for standard definition, Rec. 709 above; YCbCr in SMPTE range.
  const int yuvHeight = m_pictureHeight > 0 ? m_pictureHeight
                        : pictureHeight > 0 ? pictureHeight
                        : FormatIsRgb(sf)   ? to->height
                                            : from->height;
  const int* table = sws_getCoefficients(yuvHeight <= 576 ? SWS_CS_ITU601 : SWS_CS_ITU709);
  // Full-range Y'CbCr (JPEG) says so in its frame or its format.
  const bool fullIn = FormatIsRgb(sf) || from->color_range == AVCOL_RANGE_JPEG || sf == AV_PIX_FMT_YUVJ420P ||
                      sf == AV_PIX_FMT_YUVJ422P || sf == AV_PIX_FMT_YUVJ444P;
  sws_setColorspaceDetails(sws, table, fullIn ? 1 : 0, table, FormatIsRgb(df) ? 1 : 0, 0, 1 << 16, 1 << 16);
  return sws_scale(sws, from->data, from->linesize, 0, from->height, to->data, to->linesize) == to->height;
}

// libswscale stores whole words and vectors, and may end up to a vector's
// width past the end of a line, where a frame of its own has room (its lines
// are padded to the vector size, its memory beyond the last line too). A
// caller's picture whose lines leave less room than that gets its last lines
// through such a frame, copied: when its lines convert each on their own
// (same size, no chroma shared between lines, and Y'CbCr out, which is not
// dithered line by line as RGB is) the last kTail are converted apart, and
// the rest straight into the picture, each line's overrun landing in the
// next; otherwise the whole picture.
bool Converter::ScaleIntoCallers(const AVFrame* from, AVFrame* view, size_t line) {
  constexpr size_t kOverrun = 64;
  constexpr int kTail = 4;
  const size_t rowBytes = static_cast<size_t>(view->linesize[0]);
  if (rowBytes >= line + kOverrun) return Scale(from, view);
  const int height = view->height;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(from->format));
  const bool apart = d != nullptr && d->log2_chroma_h == 0 && !FormatIsRgb(static_cast<AVPixelFormat>(view->format)) &&
                     from->width == view->width && from->height == height && height > kTail &&
                     rowBytes * kTail >= kOverrun;
  const int padLines = apart ? kTail : height;
  if (m_pad && (m_pad->format != view->format || m_pad->width != view->width || m_pad->height != padLines))
    av_frame_free(&m_pad);
  if (m_pad == nullptr) {
    // Zeroed: the scaler leaves an odd width's last half pair alone.
    m_pad = NewFrame(static_cast<AVPixelFormat>(view->format), view->width, padLines);
    if (m_pad) std::memset(m_pad->buf[0]->data, 0, m_pad->buf[0]->size);
  }
  if (m_pad == nullptr || av_frame_make_writable(m_pad) < 0) return false;
  int first = 0;  // the first line that goes through the padded frame
  if (apart) {
    // Views of the two parts; never handed to libav, so never freed.
    first = height - kTail;
    AVFrame top = *view, fromTop = *from, fromTail = *from;
    top.height = fromTop.height = first;
    fromTail.height = kTail;
    for (int p = 0; p < 4 && from->data[p]; ++p)
      if (!((d->flags & AV_PIX_FMT_FLAG_PAL) && p == 1)) fromTail.data[p] += ptrdiff_t(first) * from->linesize[p];
    if (!Scale(&fromTop, &top, nullptr, height) || !Scale(&fromTail, m_pad, &m_swsTail, height)) return false;
  } else if (!Scale(from, m_pad)) {
    return false;
  }
  for (int y = first; y < height; ++y)
    std::memcpy(view->data[0] + static_cast<size_t>(y) * rowBytes,
                m_pad->data[0] + static_cast<size_t>(y - first) * static_cast<size_t>(m_pad->linesize[0]), line);
  return true;
}

namespace {
// 8-bit Cb Y Cr Y pairs into 10-bit planes, each sample shifted up two bits
// as libswscale does it, without its per-line set-up.
void UnpackUyvy8To10(const uint8_t* src, size_t rowBytes, int width, int height, AVFrame* dst) {
  const int pairs = width / 2;
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + size_t(y) * rowBytes;
    auto* luma = reinterpret_cast<uint16_t*>(dst->data[0] + size_t(y) * dst->linesize[0]);
    auto* cb = reinterpret_cast<uint16_t*>(dst->data[1] + size_t(y) * dst->linesize[1]);
    auto* cr = reinterpret_cast<uint16_t*>(dst->data[2] + size_t(y) * dst->linesize[2]);
    for (int p = 0; p < pairs; ++p) {
      cb[p] = uint16_t(s[4 * p] << 2);
      luma[2 * p] = uint16_t(s[4 * p + 1] << 2);
      cr[p] = uint16_t(s[4 * p + 2] << 2);
      luma[2 * p + 1] = uint16_t(s[4 * p + 3] << 2);
    }
  }
}
}  // namespace

bool Converter::Import(Layout layout, const uint8_t* src, size_t rowBytes, int width, int height, AVFrame* dst) {
  const AVPixelFormat natural = NaturalFormat(layout);
  if (natural == AV_PIX_FMT_NONE || src == nullptr || dst == nullptr || width <= 0 || height <= 0) return false;
  if (rowBytes < LineBytes(layout, width)) return false;
  if (layout == Layout::kUyvy8 && width % 2 == 0 && dst->format == AV_PIX_FMT_YUV422P10LE && dst->width == width &&
      dst->height == height) {
    UnpackUyvy8To10(src, rowBytes, width, height, dst);
    return true;
  }
  if (IsWrapped(layout)) {
    AVFrame* view = WrapPacked(natural, src, rowBytes, width, height);
    if (view == nullptr) return false;
    const bool ok = Scale(view, dst);
    av_frame_free(&view);
    return ok;
  }
  const bool sameSize = dst->width == width && dst->height == height;
  if ((layout == Layout::kR10k || layout == Layout::kN302) && dst->format == AV_PIX_FMT_YUV444P10LE && sameSize) {
    if (av_frame_make_writable(dst) < 0) return false;
    // Rec. 601 up to 576 lines, as Scale chooses.
    R10kToYuv444(src, rowBytes, width, height, dst, layout == Layout::kR10k || HostIsBigEndian(),
                 (m_pictureHeight > 0 ? m_pictureHeight : height) <= 576);
    return true;
  }
  const bool direct = dst->format == natural && sameSize;
  AVFrame* planes = direct ? dst : Work(natural, width, height);
  if (planes == nullptr || av_frame_make_writable(planes) < 0) return false;
  if (layout == Layout::kV210)
    UnpackV210(src, rowBytes, width, height, planes);
  else
    UnpackR10k(src, rowBytes, width, height, planes, layout == Layout::kR10k || HostIsBigEndian());
  return direct || Scale(planes, dst);
}

bool Converter::Export(const AVFrame* src, Layout layout, uint8_t* dst, size_t rowBytes, int width, int height) {
  const AVPixelFormat natural = NaturalFormat(layout);
  if (natural == AV_PIX_FMT_NONE || src == nullptr || dst == nullptr || width <= 0 || height <= 0) return false;
  if (rowBytes < LineBytes(layout, width)) return false;
  if (IsWrapped(layout)) {
    AVFrame* view = WrapPacked(natural, dst, rowBytes, width, height);
    if (view == nullptr) return false;
    bool ok;
    if (src->format == natural && src->width == width && src->height == height) {
      const size_t line = LineBytes(layout, width);
      for (int y = 0; y < height; ++y) std::memcpy(dst + y * rowBytes, src->data[0] + y * src->linesize[0], line);
      ok = true;
    } else {
      ok = ScaleIntoCallers(src, view, LineBytes(layout, width));
    }
    av_frame_free(&view);
    return ok;
  }
  const AVFrame* planes = src;
  if (src->format != natural || src->width != width || src->height != height) {
    AVFrame* work = Work(natural, width, height);
    if (work == nullptr || av_frame_make_writable(work) < 0 || !Scale(src, work)) return false;
    planes = work;
  }
  if (layout == Layout::kV210)
    PackV210(planes, dst, rowBytes, width, height);
  else
    PackR10k(planes, dst, rowBytes, width, height, layout == Layout::kR10k || HostIsBigEndian());
  return true;
}

}  // namespace vyxav
