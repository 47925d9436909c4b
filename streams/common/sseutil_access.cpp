// Exported per-pixel access functions, the parameterised 4:2:2 8-bit decode
// routine and the scalers. These use only the processor's base vector set
// (SSE2), so they need no second path.
#include <emmintrin.h>

#include "sseutil.h"
#include "sseutil_pixel.h"

using namespace sse_detail;

// Each generated function lets its Reader decode one pixel pair into c, in the order R0, G0, B0,
// R1, G1, B1, and hands the six codes out by reference. Both pixels are read even if the caller
// needs one, so Reader::kPair bytes must be readable at p: 8 for BGRA, 12 for RGB48, 32 for float.
#define SSE_DEFINE_READER(name, Reader)                                                                   \
  void name(const void* p, uint32_t& r0, uint32_t& g0, uint32_t& b0, uint32_t& r1, uint32_t& g1, uint32_t& b1) { \
    uint32_t c[6];                                                                                          \
    Reader::Read(static_cast<const uint8_t*>(p), c);                                                        \
    r0 = c[0], g0 = c[1], b0 = c[2], r1 = c[3], g1 = c[4], b1 = c[5];                                       \
  }
// The Off readers give 8-bit codes and the Off10 readers 10-bit ones. Widening 8 bits is a plain
// shift by 2, so 255 becomes 1020 and not 1023.
SSE_DEFINE_READER(SSE_Get_Off_BGRA, RdBGRA)
SSE_DEFINE_READER(SSE_Get_Off_RGBA, RdRGBA)
SSE_DEFINE_READER(SSE_Get_Off_ARGB, RdARGB)
SSE_DEFINE_READER(SSE_Get_Off_B64A, RdB64A)
SSE_DEFINE_READER(SSE_Get_Off_A64B, RdA64B)
SSE_DEFINE_READER(SSE_Get_Off_BGRF, RdBGRF)
SSE_DEFINE_READER(SSE_Get_Off_FRGB, RdFRGB)
SSE_DEFINE_READER(SSE_Get_Off_DPX_LE, RdDpxLE)
SSE_DEFINE_READER(SSE_Get_Off_DPX_BE, RdDpxBE)
SSE_DEFINE_READER(SSE_Get_Off_RGB48_LE, RdRgb48)
SSE_DEFINE_READER(SSE_Get_Off10_BGRA, Rd10BGRA)
SSE_DEFINE_READER(SSE_Get_Off10_RGBA, Rd10RGBA)
SSE_DEFINE_READER(SSE_Get_Off10_ARGB, Rd10ARGB)
SSE_DEFINE_READER(SSE_Get_Off10_B64A, Rd10B64A)
SSE_DEFINE_READER(SSE_Get_Off10_A64B, Rd10A64B)
SSE_DEFINE_READER(SSE_Get_Off10_BGRF, Rd10BGRF)
SSE_DEFINE_READER(SSE_Get_Off10_FRGB, Rd10FRGB)
SSE_DEFINE_READER(SSE_Get_Off10_DPX_LE, Rd10DpxLE)
SSE_DEFINE_READER(SSE_Get_Off10_RGB48_LE_10, RdRgb48To10)
#undef SSE_DEFINE_READER

void SSE_Get_Off_CbYCrY(const void* p, uint32_t& y0, uint32_t& cb, uint32_t& y1, uint32_t& cr) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  // Bytes in memory run Cb, Y0, Cr, Y1, while the results go out as y0, cb, y1, cr, the order in
  // which SSE_422_8_To_444_T calls its reader.
  y0 = b[1], cb = b[0], y1 = b[3], cr = b[2];
}

namespace {
// Spills the vector so that the scalar PutPixel can place the lanes, which from lane 0 up are
// alpha, blue, green, red.
template <Out O>
void Put(void* p, __m128i v) {
  int32_t lanes[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), v);
  PutPixel<O>(static_cast<uint8_t*>(p), lanes);
}
}  // namespace

// Lanes are not limited here: each keeps only its low 8 bits, so 256 would be stored as 0. Callers
// limit the values first.
void SSE_Put_Val_BGRA(void* p, __m128i v) { Put<Out::BGRA>(p, v); }
void SSE_Put_Val_RGBA(void* p, __m128i v) { Put<Out::RGBA>(p, v); }
void SSE_Put_Val_ARGB(void* p, __m128i v) { Put<Out::ARGB>(p, v); }
// The DPX writers keep the low 10 bits of each colour lane and drop the alpha lane.
void SSE_Put_Val_DPX_LE(void* p, __m128i v) { Put<Out::DpxLE>(p, v); }
void SSE_Put_Val_DPX_BE(void* p, __m128i v) { Put<Out::DpxBE>(p, v); }

__m128 SSE_Get_fVal_BGRA(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  // _mm_set_epi32 takes the highest lane first, so byte 0 lands in lane 3 and byte 3 in lane 0.
  // That is the reverse of the lane order PutPixel expects for BGRA; only SSE_Put_fVal_BGRA undoes
  // it.
  const __m128 v = _mm_cvtepi32_ps(_mm_set_epi32(b[0], b[1], b[2], b[3]));
  return _mm_mul_ps(v, _mm_set1_ps(0.003921569f));
}

void SSE_Put_fVal_BGRA(void* p, __m128 v) {
  int32_t lanes[4];
  // Scales 0..1 back to 0..255 and rounds. Nothing limits the result, and the byte casts below
  // wrap: 1.01 gives 258, stored as 2.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_cvtps_epi32(_mm_mul_ps(v, _mm_set1_ps(255.0f))));
  uint8_t* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(lanes[3]), b[1] = uint8_t(lanes[2]), b[2] = uint8_t(lanes[1]), b[3] = uint8_t(lanes[0]);
}

// Works in whole pairs, so a width of 5 writes 4 pixels and a width of 1 writes none. Each pixel
// is the sum of one table row for Y, one for Cb and one for Cr; the codes index the tables
// unchecked, so the reader must stay within the range of the getter's tables.
void SSE_422_8_To_444_T(void* dst, const void* src, int32_t width, SSE_TableGetter3 getter, SSE_PairReader422 reader,
                        SSE_PixelWriter writer, int32_t srcStep, int32_t dstStep) {
  SSE_TablePtr yT, cbT, crT;
  getter(yT, cbT, crT);
  const __m128 upper = _mm_set1_ps(255.0f);
  // Lane 0 has 255 as both its lower and its upper limit, which forces alpha to opaque whatever
  // the tables add up to.
  const __m128 lower = _mm_set_ps(0.0f, 0.0f, 0.0f, 255.0f);
  const int32_t pairs = width / 2;
  if (pairs <= 0) return;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // Advances d itself, so calls must follow pixel order. The aligned loads need table rows on
  // 16-byte boundaries.
  auto pixel = [&](uint32_t y, uint32_t cb, uint32_t cr) {
    __m128 v = _mm_add_ps(_mm_load_ps(yT[y].v), _mm_load_ps(cbT[cb].v));
    v = _mm_add_ps(v, _mm_load_ps(crT[cr].v));
    v = _mm_max_ps(_mm_min_ps(v, upper), lower);
    // This conversion rounds, whereas the 10-bit decoders truncate, so the two can differ by one
    // code for the same sum.
    writer(d, _mm_cvtps_epi32(v));
    d += dstStep;
  };
  uint32_t y0, cb, y1, cr;
  reader(s, y0, cb, y1, cr);
  s += srcStep;
  for (int32_t k = 0; k < pairs; ++k) {
    // The next pair defaults to the current one. On the last pair the means below then return its
    // own chroma, and the reader is never called past the end of the line.
    uint32_t ny0 = y0, ncb = cb, ny1 = y1, ncr = cr;
    if (k != pairs - 1) {
      reader(s, ny0, ncb, ny1, ncr);
      s += srcStep;
    }
    pixel(y0, cb, cr);
    // The second pixel lies between two chroma samples and takes their mean, rounded down: 100 and
    // 103 give 101.
    pixel(y1, (cb + ncb) >> 1, (cr + ncr) >> 1);
    y0 = ny0, cb = ncb, y1 = ny1, cr = ncr;
  }
}

// ---- Scalers ----------------------------------------------------------------

namespace {

// Bits 9-2 of camera-raw sample (line, column) of a frame W columns wide.
uint32_t RawSample(const uint8_t* frame, int32_t w, int32_t line, int32_t column) {
  const uint64_t k = uint64_t(line) * uint64_t(w) + uint64_t(column);
  const uint32_t word = Ld32(frame + 4 * (k / 3));
  return (word >> (4 + 10 * (k % 3))) & 0xFF;
}

// Accepts just the two known frame sizes; activeWidth is left unwritten on failure.
bool RawFrameSize(int32_t w, int32_t h, int32_t& activeWidth) {
  if (h != 2178 || (w != 3860 && w != 4116)) return false;
  activeWidth = w == 3860 ? 3840 : 4096;
  return true;
}

void RawNearest(void* dst, int32_t y, int32_t outW, int32_t outH, const void* src, int32_t w, int32_t h) {
  int32_t aw = 0;
  if (!RawFrameSize(w, h, aw) || outW <= 0 || outH <= 0 || y < 0 || y >= outH) return;
  const uint8_t* f = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const float q = 2160.0f / float(outH);
  const int32_t n = int32_t(float(y) * q + 10.0f);
  const int32_t m = n + 1 < 2177 ? n + 1 : 2177;
  const float step = float(aw) / float(outW);
  // Column 12 is the first picture column; the columns left over on the right keep c + 1 inside
  // the line.
  float x = 12.0f;
  for (int32_t i = 0; i < outW; ++i, d += 4, x += step) {
    const int32_t c = int32_t(x);
    const uint32_t a = RawSample(f, w, n, c), b = RawSample(f, w, n, c + 1);
    const uint32_t dd = RawSample(f, w, m, c), e = RawSample(f, w, m, c + 1);
    uint32_t red, green, blue;
    // Even lines alternate red and green, odd lines green and blue, so any 2x2 block holds all
    // three colours and the parity of n and c tells which sample is which. At n = 10, c = 13, a is
    // green, b is red and dd, one line down, is blue.
    if (!(n & 1) && !(c & 1)) red = a, green = b, blue = e;
    else if (!(n & 1)) red = b, green = a, blue = dd;
    else if (!(c & 1)) red = dd, green = a, blue = b;
    else red = e, green = b, blue = a;
    d[0] = uint8_t(blue), d[1] = uint8_t(green), d[2] = uint8_t(red), d[3] = 255;
  }
}

}  // namespace

// The unnamed argument, where other scalers take the row bytes, is ignored because RawSample
// derives positions from the width alone.
void SSE_Scale_CannonRaw_to_BGRA8_NearestPixel(void* dst, int32_t y, int32_t outWidth, int32_t outHeight,
                                               const void* src, int32_t, int32_t srcWidth, int32_t srcHeight) {
  RawNearest(dst, y, outWidth, outHeight, src, srcWidth, srcHeight);
}

void SSE_Scale_CannonRaw_to_BGRA8_NearestPixel2(void* dst, int32_t y, int32_t outWidth, int32_t outHeight,
                                                const void* src, int32_t, int32_t srcWidth, int32_t srcHeight) {
  RawNearest(dst, y, outWidth, outHeight, src, srcWidth, srcHeight);
}

void SSE_Scale_CannonRaw_to_BGRA8_HalfRes(void* dst, int32_t y, int32_t outWidth, int32_t outHeight, const void* src,
                                          int32_t, int32_t srcWidth, int32_t srcHeight) {
  int32_t aw = 0;
  // Only an exact half of the picture is served, 1920 or 2048 by 1080; for other sizes dst is left
  // untouched.
  if (!RawFrameSize(srcWidth, srcHeight, aw) || outHeight != 1080 || outWidth != aw / 2 || y < 0 || y >= 1080) return;
  const uint8_t* f = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  // Always even, as is column 12 + 2 * k, so every block starts on red and needs no parity test.
  // Its second green sample is not used.
  const int32_t n = 2 * y + 10;
  for (int32_t k = 0; k < outWidth; ++k, d += 4) {
    const uint32_t red = RawSample(f, srcWidth, n, 12 + 2 * k);
    const uint32_t green = RawSample(f, srcWidth, n, 13 + 2 * k);
    const uint32_t blue = RawSample(f, srcWidth, n + 1, 13 + 2 * k);
    St32(d, 0xFF000000u + red * 0x10000u + green * 0x100u + blue);
  }
}

// Copies pixels whole, so any layout with 4 bytes a pixel works.
void SSE_Scale_4444_to_4444_NearestPixel(void* dst, int32_t y, int32_t outWidth, int32_t outHeight, const void* src,
                                         int32_t srcRowBytes, int32_t srcWidth, int32_t srcHeight) {
  if (outWidth <= 0 || outHeight <= 0 || srcWidth <= 0 || srcHeight <= 0 || y < 0 || y >= outHeight) return;
  int32_t line = int32_t(float(y) * (float(srcHeight) / float(outHeight)));
  // Float rounding could carry the product up to srcHeight, hence the limit; the column below has
  // the same one.
  if (line > srcHeight - 1) line = srcHeight - 1;
  // Widening before the multiplication keeps large frame offsets from overflowing 32 bits.
  const uint8_t* row = static_cast<const uint8_t*>(src) + intptr_t(line) * srcRowBytes;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const float step = float(srcWidth) / float(outWidth);
  float x = 0.0f;
  for (int32_t i = 0; i < outWidth; ++i, d += 4, x += step) {
    int32_t c = int32_t(x);
    if (c > srcWidth - 1) c = srcWidth - 1;
    std::memcpy(d, row + 4 * intptr_t(c), 4);
  }
}

void SSE_Scale_BGRA_to_BGRA_Bilinear(void* dst, int32_t y, int32_t outWidth, int32_t outHeight, const void* src,
                                     int32_t srcRowBytes, int32_t srcWidth, int32_t srcHeight) {
  if (outWidth <= 0 || outHeight <= 0 || srcWidth <= 0 || srcHeight <= 0 || y < 0 || y >= outHeight) return;
  const float fy = float(y) * (float(srcHeight) / float(outHeight));
  int32_t l = int32_t(fy);
  if (l > srcHeight - 1) l = srcHeight - 1;
  // The last line has no successor and is blended with itself; x1 does the same for the last
  // column.
  const int32_t l1 = l + 1 < srcHeight ? l + 1 : srcHeight - 1;
  const float wy = fy - float(int32_t(fy));
  const uint8_t* base = static_cast<const uint8_t*>(src);
  const uint8_t* r0 = base + intptr_t(l) * srcRowBytes;
  const uint8_t* r1 = base + intptr_t(l1) * srcRowBytes;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const float step = float(srcWidth) / float(outWidth);
  const __m128 one = _mm_set1_ps(1.0f), vy = _mm_set1_ps(wy), uy = _mm_sub_ps(one, vy);
  float x = 0.0f;
  for (int32_t i = 0; i < outWidth; ++i, d += 4, x += step) {
    int32_t x0 = int32_t(x);
    if (x0 > srcWidth - 1) x0 = srcWidth - 1;
    const int32_t x1 = x0 + 1 < srcWidth ? x0 + 1 : x0;
    const __m128 vx = _mm_set1_ps(x - float(int32_t(x))), ux = _mm_sub_ps(one, vx);
    const __m128 top = _mm_add_ps(_mm_mul_ps(SSE_Get_fVal_BGRA(r0 + 4 * x0), ux),
                                  _mm_mul_ps(SSE_Get_fVal_BGRA(r0 + 4 * x1), vx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(SSE_Get_fVal_BGRA(r1 + 4 * x0), ux),
                                     _mm_mul_ps(SSE_Get_fVal_BGRA(r1 + 4 * x1), vx));
    // The weights sum to 1, so the blend stays within 0..1 as SSE_Put_fVal_BGRA needs. Alpha is
    // blended like the colours.
    SSE_Put_fVal_BGRA(d, _mm_add_ps(_mm_mul_ps(top, uy), _mm_mul_ps(bottom, vy)));
  }
}
