/*
 * Converts whole frames between pixel layouts: RGB of several depths, 4:2:2 and planar 4:2:0
 * video, and packed sensor samples. A frame routine calls a primitive through the binder, loops
 * over the lines itself, or hands a line routine to Conv_Frame_Master, which runs the rows in
 * parallel. Some conversions take two steps through an 8-bit 4:2:2 work frame. The heavier line
 * routines go through a switchable table of plain, SSE4.1 and AVX2 versions. Range and matrix
 * tables are shared globals that StreamsImageConvBuildTables must fill first. Frame routines
 * return nothing; recorded failures wait in a per-thread status.
 */
#include "streamsimageroutines.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "dynlibipp.h"
#include "streamsbuffer.h"
#include "streamsimageroutines_paths.h"
#include "streamslut.h"
#include "vyxdispatch.h"

// These globals hold zeros until StreamsImageConvBuildTables has run. The line routines do not
// check for that, so an early call reads zeros instead of failing.
uint8_t g_SMPTEToFull8Luma[256], g_FullToSMPTE8Luma[256], g_SMPTEToFull8Chroma[256], g_FullToSMPTE8Chroma[256];
uint32_t g_SMPTEToFull10Luma[1024], g_FullToSMPTE10Luma[1024], g_SMPTEToFull10Chroma[1024],
    g_FullToSMPTE10Chroma[1024];
uint32_t g_SMPTEToFull10To8Luma[1024], g_FullToSMPTE10To8Luma[1024], g_SMPTEToFull10To8Chroma[1024],
    g_FullToSMPTE10To8Chroma[1024];
uint32_t g_SMPTEToFull8To10Luma[256], g_FullToSMPTE8To10Luma[256], g_SMPTEToFull8To10Chroma[256],
    g_FullToSMPTE8To10Chroma[256];
int8_t g_SMPTEToFullSigned8Chroma[256], g_FullSignedToSMPTE8Chroma[256];
int32_t g_BGRA8_To_CbYCrY8_601_Cb_blue[256], g_BGRA8_To_CbYCrY8_601_Cb_green[256], g_BGRA8_To_CbYCrY8_601_Cb_red[256],
    g_BGRA8_To_CbYCrY8_601_Y_blue[256], g_BGRA8_To_CbYCrY8_601_Y_green[256], g_BGRA8_To_CbYCrY8_601_Y_red[256],
    g_BGRA8_To_CbYCrY8_601_Cr_blue[256], g_BGRA8_To_CbYCrY8_601_Cr_green[256], g_BGRA8_To_CbYCrY8_601_Cr_red[256];
int32_t g_BGRA8_To_CbYCrY8_709_Cb_blue[256], g_BGRA8_To_CbYCrY8_709_Cb_green[256], g_BGRA8_To_CbYCrY8_709_Cb_red[256],
    g_BGRA8_To_CbYCrY8_709_Y_blue[256], g_BGRA8_To_CbYCrY8_709_Y_green[256], g_BGRA8_To_CbYCrY8_709_Y_red[256],
    g_BGRA8_To_CbYCrY8_709_Cr_blue[256], g_BGRA8_To_CbYCrY8_709_Cr_green[256], g_BGRA8_To_CbYCrY8_709_Cr_red[256];
float g_YCbYCrToBGRA8601Pair_y[256], g_YCbYCrToBGRA8601Pair_red_cr[256], g_YCbYCrToBGRA8601Pair_green_cr[256],
    g_YCbYCrToBGRA8601Pair_green_cb[256], g_YCbYCrToBGRA8601Pair_blue_cb[256];
bool g_rgbTableInitialized = false;

// Set by NoteStatus and collected by ConvFrameTakeStatus. Being per thread, it has to be collected
// on the thread that called the frame routine.
thread_local int t_convFrameStatus = 0;

namespace {

inline uint32_t Swap32(uint32_t w) { return __builtin_bswap32(w); }
// Going through memcpy keeps the access valid at any byte address; packed lines need not be
// aligned to the word being read.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void Store32(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }
inline uint16_t Load16(const uint8_t* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}
inline void Store16(uint8_t* p, uint16_t w) { std::memcpy(p, &w, 2); }
inline float LoadF(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
inline void StoreF(uint8_t* p, float f) { std::memcpy(p, &f, 4); }
inline uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }
inline int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// The clamp comes before the cast because converting an out-of-range float to a byte is undefined.
// The cast truncates, so 254.9 gives 254.
inline uint8_t FloatByte(float v) { return static_cast<uint8_t>(StreamsClampFloat(0.0f, v, 255.0f)); }

// Each product is truncated toward zero on its own, before the sums are formed. For 601 luma of
// white the entries are 65, 128 and 24 (from 65.48, 128.55 and 24.97), so with the offset of 16
// the result is 233, where rounding once at the end would give 235.
void FillMatrix(int32_t* table, float coefficient) {
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<int32_t>(StreamsClampFloat(-255.0f, coefficient * static_cast<float>(i), 255.0f));
}

// ---- Pixels of 10-bit RGB in one 32-bit word, and 8-bit BGRA ------------
enum class Px { DpxLE, DpxBE, Bgra, Rgb10 };
enum Map { kNone, kToFull, kToSmpte };

// Every pixel kind is brought to three 10-bit components, so any source can be paired with any
// target. 8-bit components are only shifted up by two: 255 becomes 1020, not 1023, and Pack's
// shift down restores 255 exactly. K is fixed per instance, so just one of the branches applies.
template <Px K>
inline void Unpack(const uint8_t* p, uint32_t& r, uint32_t& g, uint32_t& b) {
  uint32_t w = Load32(p);
  if (K == Px::DpxLE) DpxLEToRGB10(w, r, g, b);
  if (K == Px::DpxBE) DpxBEToRGB10(w, r, g, b);
  if (K == Px::Bgra) BGRAToRGB10(w, r, g, b);
  if (K == Px::Rgb10) {
    r = w & 0x3FF;
    g = w >> 10 & 0x3FF;
    b = w >> 20 & 0x3FF;
  }
}

template <Px K>
inline void Pack(uint8_t* p, uint32_t r, uint32_t g, uint32_t b) {
  if (K == Px::DpxLE) Store32(p, RGB10ToDpxLE(r, g, b));
  if (K == Px::DpxBE) Store32(p, RGB10ToDpxBE(r, g, b));
  if (K == Px::Bgra) Store32(p, RGB10ToBGRA(r, g, b));
  if (K == Px::Rgb10) Store32(p, r | g << 10 | b << 20);
}

// Source and target pixels are both four bytes and each is fully read before it is written, so a
// line may be converted in place. The optional range step uses the same table for red, green and
// blue.
template <Px S, Px D, Map M>
void ScanRgb(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 4, d += 4) {
    uint32_t r, g, b;
    Unpack<S>(s, r, g, b);
    if (M == kToFull) {
      r = g_SMPTEToFull10Chroma[r];
      g = g_SMPTEToFull10Chroma[g];
      b = g_SMPTEToFull10Chroma[b];
    } else if (M == kToSmpte) {
      r = g_FullToSMPTE10Chroma[r];
      g = g_FullToSMPTE10Chroma[g];
      b = g_FullToSMPTE10Chroma[b];
    }
    // Packing to a 10-bit word does not mask its inputs, so this keeps a component from spilling
    // into its neighbour's bits.
    Pack<D>(d, r & 0x3FF, g & 0x3FF, b & 0x3FF);
  }
}

// ---- 8-bit 4:2:2 ----------------------------------------------------------
struct Matrix {
  const int32_t *cbB, *cbG, *cbR, *yB, *yG, *yR, *crB, *crG, *crR;
};
// These hold addresses, not values, so they are valid from the start although the tables behind
// them are filled later.
const Matrix k601 = {g_BGRA8_To_CbYCrY8_601_Cb_blue, g_BGRA8_To_CbYCrY8_601_Cb_green, g_BGRA8_To_CbYCrY8_601_Cb_red,
                     g_BGRA8_To_CbYCrY8_601_Y_blue,  g_BGRA8_To_CbYCrY8_601_Y_green,  g_BGRA8_To_CbYCrY8_601_Y_red,
                     g_BGRA8_To_CbYCrY8_601_Cr_blue, g_BGRA8_To_CbYCrY8_601_Cr_green, g_BGRA8_To_CbYCrY8_601_Cr_red};
const Matrix k709 = {g_BGRA8_To_CbYCrY8_709_Cb_blue, g_BGRA8_To_CbYCrY8_709_Cb_green, g_BGRA8_To_CbYCrY8_709_Cb_red,
                     g_BGRA8_To_CbYCrY8_709_Y_blue,  g_BGRA8_To_CbYCrY8_709_Y_green,  g_BGRA8_To_CbYCrY8_709_Y_red,
                     g_BGRA8_To_CbYCrY8_709_Cr_blue, g_BGRA8_To_CbYCrY8_709_Cr_green, g_BGRA8_To_CbYCrY8_709_Cr_red};

// Two pixels become Cb Y0 Cr Y1. Both chroma samples come from the first pixel of the pair,
// without averaging; the second pixel contributes luma only. With an odd count, the last pixel has
// no partner and its output bytes are left as they were.
void ScanBgraTo2vuy(const Matrix& m, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count / 2; ++x, s += 8, d += 4) {
    d[0] = static_cast<uint8_t>(ClampByte(m.cbB[s[0]] + m.cbG[s[1]] + m.cbR[s[2]] + 128));
    d[1] = static_cast<uint8_t>(ClampByte(16 + m.yB[s[0]] + m.yG[s[1]] + m.yR[s[2]]));
    d[2] = static_cast<uint8_t>(ClampByte(m.crB[s[0]] + m.crG[s[1]] + m.crR[s[2]] + 128));
    d[3] = static_cast<uint8_t>(ClampByte(16 + m.yB[s[4]] + m.yG[s[5]] + m.yR[s[6]]));
  }
}

// Byte positions of Y0, Cb, Y1, Cr in a 4-byte pair.
struct Order422 {
  int y0, cb, y1, cr;
};
const Order422 k2vuy = {1, 0, 3, 2};
const Order422 kYuy2 = {0, 1, 2, 3};

// One loop serves both byte orders, because the positions of the four samples come from o. As in
// the opposite direction, an odd last pixel is not written.
void Scan422ToBgra(const Order422& o, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count / 2; ++x, s += 4, d += 8) YCbYCrToBGRA8601Pair(s[o.y0], s[o.cb], s[o.y1], s[o.cr], d);
}

// ---- v210 -----------------------------------------------------------------
// Words of a group of six that hold the first n pixels.
const int kV210Words[7] = {0, 1, 2, 2, 3, 4, 4};

// Samples of one group in 2vuy order: Cb0 Y0 Cr0 Y1 Cb2 Y2 Cr2 Y3 Cb4 Y4 Cr4 Y5.
inline void UnpackV210(const uint32_t w[4], uint32_t s[12]) {
  // Each word holds three 10-bit samples from the low bits up, and the top two bits are ignored.
  // The twelve samples make six pixels, with one Cb and Cr pair for every two.
  s[0] = w[0] & 0x3FF, s[1] = w[0] >> 10 & 0x3FF, s[2] = w[0] >> 20 & 0x3FF;
  s[3] = w[1] & 0x3FF, s[4] = w[1] >> 10 & 0x3FF, s[5] = w[1] >> 20 & 0x3FF;
  s[6] = w[2] & 0x3FF, s[7] = w[2] >> 10 & 0x3FF, s[8] = w[2] >> 20 & 0x3FF;
  s[9] = w[3] & 0x3FF, s[10] = w[3] >> 10 & 0x3FF, s[11] = w[3] >> 20 & 0x3FF;
}
// Samples must be below 1024, since nothing is masked here. The callers' 8-bit values shifted left
// by two reach 1020 at most.
inline void PackV210(const uint32_t s[12], uint32_t w[4]) {
  w[0] = s[0] | s[1] << 10 | s[2] << 20;
  w[1] = s[3] | s[4] << 10 | s[5] << 20;
  w[2] = s[6] | s[7] << 10 | s[8] << 20;
  w[3] = s[9] | s[10] << 10 | s[11] << 20;
}

// Works in groups of six pixels: 16 bytes in, 12 bytes out. Dropping the two low bits turns 940
// into 235. Only whole pairs are written, so the last pixel of an odd count is left alone.
void ScanV210To422(const Order422& o, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; x += 6, s += 16, d += 12) {
    int n = std::min(6, count - x);
    uint32_t w[4] = {0, 0, 0, 0}, v[12];
    // A short last group reads only the words its pixels need, so the source line is not overread.
    // With four pixels left that is three words, or 12 bytes, and the rest of w stays zero.
    std::memcpy(w, s, 4 * kV210Words[n]);
    UnpackV210(w, v);
    for (int p = 0; p < n / 2; ++p) {
      d[4 * p + o.cb] = static_cast<uint8_t>(v[4 * p] >> 2);
      d[4 * p + o.y0] = static_cast<uint8_t>(v[4 * p + 1] >> 2);
      d[4 * p + o.cr] = static_cast<uint8_t>(v[4 * p + 2] >> 2);
      d[4 * p + o.y1] = static_cast<uint8_t>(v[4 * p + 3] >> 2);
    }
  }
}

// The inverse grouping, 12 bytes in and 16 out, with 235 becoming 940. The pair count is rounded
// up here, so an odd last pixel still carries its luma over.
void Scan422ToV210(const Order422& o, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; x += 6, s += 12, d += 16) {
    int n = std::min(6, count - x);
    uint32_t v[12] = {}, w[4];
    for (int p = 0; p < (n + 1) / 2; ++p) {
      v[4 * p] = static_cast<uint32_t>(s[4 * p + o.cb]) << 2;
      v[4 * p + 1] = static_cast<uint32_t>(s[4 * p + o.y0]) << 2;
      v[4 * p + 2] = static_cast<uint32_t>(s[4 * p + o.cr]) << 2;
      // The last pixel of an odd count has no second luma, so that sample keeps its zero.
      if (2 * p + 1 < n) v[4 * p + 3] = static_cast<uint32_t>(s[4 * p + o.y1]) << 2;
    }
    PackV210(v, w);
    // Only the words of the remaining pixels are stored, so a short group does not write a full 16
    // bytes past the end of the line.
    std::memcpy(d, w, 4 * kV210Words[n]);
  }
}

// ---- Float and 16-bit RGB ---------------------------------------------------
// Component positions (B, G, R, A) within a four-component pixel.
struct Order4 {
  int b, g, r, a;
};
const Order4 kBGRA = {0, 1, 2, 3};
const Order4 kARGB = {3, 2, 1, 0};

// Takes four floats per pixel, in the component order given by o, to one 32-bit word. Alpha is
// read only for the 8-bit target, as the 10-bit word has no room for it.
template <bool ToDpx>
void ScanFloat(const Order4& o, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 16, d += 4) {
    // The packing helpers cast to unsigned without a check, so the range must be enforced here. A
    // NaN also ends up as 0, because std::max returns its first argument when the comparison
    // fails.
    float r = StreamsClampFloat(0.0f, LoadF(s + 4 * o.r), 1.0f);
    float g = StreamsClampFloat(0.0f, LoadF(s + 4 * o.g), 1.0f);
    float b = StreamsClampFloat(0.0f, LoadF(s + 4 * o.b), 1.0f);
    if (ToDpx) {
      Store32(d, RGB0To1FloatToDpxLE(r, g, b));
    } else {
      float a = StreamsClampFloat(0.0f, LoadF(s + 4 * o.a), 1.0f);
      Store32(d, RGB0To1FloatToBGRA8_2(r, g, b, a));
    }
  }
}

void ScanBgraToFloat(const Order4& o, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  const float k = 0.003921569f;
  for (int x = 0; x < count; ++x, s += 4, d += 16) {
    StoreF(d + 4 * o.b, s[0] * k);
    StoreF(d + 4 * o.g, s[1] * k);
    StoreF(d + 4 * o.r, s[2] * k);
    StoreF(d + 4 * o.a, s[3] * k);
  }
}

// Components are 16-bit words in host byte order, with full scale near 32768. The RGB15 helpers
// saturate and narrow them.
template <bool ToDpx>
void Scan64(const Order4& o, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 8, d += 4) {
    uint16_t r = Load16(s + 2 * o.r), g = Load16(s + 2 * o.g), b = Load16(s + 2 * o.b);
    Store32(d, ToDpx ? RGB15ToDpxLE(r, g, b) : RGB15ToBGRA8(r, g, b, Load16(s + 2 * o.a)));
  }
}

void ScanBgraTo64(const Order4& o, void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 4, d += 8) {
    Store16(d + 2 * o.b, static_cast<uint16_t>(s[0] * 255));
    Store16(d + 2 * o.g, static_cast<uint16_t>(s[1] * 255));
    Store16(d + 2 * o.r, static_cast<uint16_t>(s[2] * 255));
    Store16(d + 2 * o.a, static_cast<uint16_t>(s[3] * 255));
  }
}

// ---- Camera raw ---------------------------------------------------------------
// Sample i of a big-endian stream of 10-bit samples, four in five bytes.
inline uint32_t Raw10(const uint8_t* line, int i) {
  // Four samples fill five bytes. Sample 5 lies in the block at byte 5 as its second sample: the
  // low six bits of b[1] become its upper part and the high four bits of b[2] its lower part.
  const uint8_t* b = line + (i >> 2) * 5;
  switch (i & 3) {
    case 0: return static_cast<uint32_t>(b[0]) << 2 | b[1] >> 6;
    case 1: return static_cast<uint32_t>(b[1] & 0x3F) << 4 | b[2] >> 4;
    case 2: return static_cast<uint32_t>(b[2] & 0x0F) << 6 | b[3] >> 2;
    default: return static_cast<uint32_t>(b[3] & 3) << 8 | b[4];
  }
}
// Sample i of a stream of 12-bit samples, two in three bytes.
template <bool BigEndian>
inline uint32_t Raw12(const uint8_t* line, int i) {
  // Bytes AB CD EF hold the samples ABC and DEF in big-endian order, but DAB and EFC in
  // little-endian order. In both cases the middle byte is shared, one half for each sample.
  const uint8_t* b = line + (i >> 1) * 3;
  if (BigEndian)
    return (i & 1) ? (static_cast<uint32_t>(b[1] & 0x0F) << 8 | b[2]) : (static_cast<uint32_t>(b[0]) << 4 | b[1] >> 4);
  return (i & 1) ? (static_cast<uint32_t>(b[2]) << 4 | b[1] >> 4) : (b[0] | static_cast<uint32_t>(b[1] & 0x0F) << 8);
}

// One sensor line pair packed in one source line: a quad per output pixel.
template <bool Dpx>
void ScanRaw10(void* dst, void* src, int count) {
  const uint8_t* first = Bytes(src);
  // One source line carries two sensor lines of 2 * count samples. Each takes count * 5 / 2 bytes,
  // cut down to a multiple of 8: for 1920 output pixels the second starts at byte 4800.
  const uint8_t* second = first + (count * 5 / 2) / 8 * 8;
  uint8_t* d = Bytes(dst);
  for (int k = 0; k < count; ++k, d += 4) {
    // Red is the even sample of the second line, while green and blue are the even and odd samples
    // of the first. The second line's green is not used here, unlike in the routines that write 2
    // x 2 blocks.
    uint32_t r = Raw10(second, 2 * k), g = Raw10(first, 2 * k), b = Raw10(first, 2 * k + 1);
    if (Dpx)
      Store32(d, RGB10ToDpxBE(r, g, b));
    else
      Store32(d, RGB10ToBGRA(r, g, b));
  }
}

// Sensor line pairs to 2 x 2 blocks of 10-bit RGB.
enum class Out { DpxBE, DpxLE, Bgra };
// Here the output has as many pixels as the sensor has samples, so each quad is repeated over four
// pixels. Lines and columns are taken in pairs; an odd last line or column is not written. The
// rows run on the calling thread, one pair after another.
template <bool BigEndian, Out O>
void FrameRaw12(void* dst, int dstRowBytes, void* src, int srcRowBytes, int width, int height) {
  for (int i = 0; i + 1 < height; i += 2) {
    const uint8_t* a = Bytes(src) + static_cast<size_t>(i) * srcRowBytes;
    const uint8_t* b = a + srcRowBytes;
    uint8_t* d0 = Bytes(dst) + static_cast<size_t>(i) * dstRowBytes;
    uint8_t* d1 = d0 + dstRowBytes;
    for (int k = 0; k < width / 2; ++k) {
      uint32_t r = Raw12<BigEndian>(b, 2 * k) >> 2, bl = Raw12<BigEndian>(a, 2 * k + 1) >> 2;
      // Both greens are averaged at 12 bits and then cut to 10. For 4000 and 4095 the sum is 8095,
      // the average 4047 and the result 1011.
      uint32_t g = ((Raw12<BigEndian>(a, 2 * k) + Raw12<BigEndian>(b, 2 * k + 1)) >> 1) >> 2;
      uint32_t w = O == Out::Bgra ? RGB10ToBGRA(r, g, bl) : RGB10ToDpxBE(r, g, bl);
      // The word was built big-endian above, so a second swap brings back the little-endian form.
      if (O == Out::DpxLE) w = Swap32(w);
      for (uint8_t* p : {d0 + 8 * k, d0 + 8 * k + 4, d1 + 8 * k, d1 + 8 * k + 4}) Store32(p, w);
    }
  }
}

// A work frame of 8-bit 4:2:2 for the routines that take two steps.
struct Work422 {
  StreamsBuffer buffer;
  int rowBytes;
  // Two pixels share four bytes, so the width is rounded up to even: 1919 pixels need 3840 bytes
  // per row. A negative height asks for no memory.
  Work422(int width, int height) : rowBytes(((width + 1) & ~1) * 2) {
    buffer.SetSize(static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(std::max(height, 0)));
  }
  void* data() { return buffer.GetBuffer(); }
  // A frame without lines needs no buffer, so a null pointer is a failure only when the height is
  // positive.
  bool ok(int height) const { return height <= 0 || buffer.GetBuffer() != nullptr; }
};

IppiSize Roi(int width, int height) { return IppiSize{width, height}; }

}  // namespace

// ---- Tables ---------------------------------------------------------------------

void StreamsImageBuildLevels(bool toSmpte, float black, float white, unsigned char* table8, unsigned int* table10,
                             unsigned int* table10To8, unsigned int* table8To10) {
  // One lut with a single pair of levels yields all four depth combinations. Both levels are
  // 10-bit codes, even for the tables with 8-bit input or output.
  StreamsLut lut;
  lut.Reset();
  lut.SetBlackLevel(black);
  lut.SetWhiteLevel(white);
  if (toSmpte)
    lut.ApplyFullToLevels();
  else
    lut.ApplyLevelsToFull();
  lut.Build8Bit(table8, nullptr, nullptr);
  lut.Build10Bit(table10, nullptr, nullptr);
  lut.Build10To8Bit(table10To8, nullptr, nullptr);
  lut.Build8To10Bit(table8To10, nullptr, nullptr);
}

void StreamsImageConvBuildTables() {
  // Later calls return at once. The flag is set at the very end, when every table has been filled.
  if (g_rgbTableInitialized) return;
  StreamsImageBuildLevels(true, 64, 940, g_FullToSMPTE8Luma, g_FullToSMPTE10Luma, g_FullToSMPTE10To8Luma,
                          g_FullToSMPTE8To10Luma);
  StreamsImageBuildLevels(false, 64, 940, g_SMPTEToFull8Luma, g_SMPTEToFull10Luma, g_SMPTEToFull10To8Luma,
                          g_SMPTEToFull8To10Luma);
  StreamsImageBuildLevels(true, 64, 960, g_FullToSMPTE8Chroma, g_FullToSMPTE10Chroma, g_FullToSMPTE10To8Chroma,
                          g_FullToSMPTE8To10Chroma);
  StreamsImageBuildLevels(false, 64, 960, g_SMPTEToFull8Chroma, g_SMPTEToFull10Chroma, g_SMPTEToFull10To8Chroma,
                          g_SMPTEToFull8To10Chroma);
  for (int i = 0; i < 256; ++i) {
    // Signed chroma is the full-range code minus 128. The detour through uint8_t wraps the result
    // into one byte: 0 becomes -128, 128 becomes 0 and 255 becomes 127. The unsigned table must
    // already be built at this point.
    g_SMPTEToFullSigned8Chroma[i] = static_cast<int8_t>(static_cast<uint8_t>(g_SMPTEToFull8Chroma[i] - 128));
    // The index is the raw byte of a signed value, so 0 looks up code 128 and 255, meaning -1,
    // looks up 127. The result is an unsigned code kept in a signed array, which is why the
    // readers cast it back to uint8_t.
    g_FullSignedToSMPTE8Chroma[i] = static_cast<int8_t>(g_FullToSMPTE8Chroma[(i + 128) % 256]);
  }
  const auto& c601 = streams_image_paths::kRgbTo422Coefficients601;
  const auto& c709 = streams_image_paths::kRgbTo422Coefficients709;
  // The rows Y, Cb, Cr and the columns red, green, blue must match the coefficient arrays, because
  // the fill loop uses the same two indices for both.
  int32_t* t601[3][3] = {
      {g_BGRA8_To_CbYCrY8_601_Y_red, g_BGRA8_To_CbYCrY8_601_Y_green, g_BGRA8_To_CbYCrY8_601_Y_blue},
      {g_BGRA8_To_CbYCrY8_601_Cb_red, g_BGRA8_To_CbYCrY8_601_Cb_green, g_BGRA8_To_CbYCrY8_601_Cb_blue},
      {g_BGRA8_To_CbYCrY8_601_Cr_red, g_BGRA8_To_CbYCrY8_601_Cr_green, g_BGRA8_To_CbYCrY8_601_Cr_blue}};
  int32_t* t709[3][3] = {
      {g_BGRA8_To_CbYCrY8_709_Y_red, g_BGRA8_To_CbYCrY8_709_Y_green, g_BGRA8_To_CbYCrY8_709_Y_blue},
      {g_BGRA8_To_CbYCrY8_709_Cb_red, g_BGRA8_To_CbYCrY8_709_Cb_green, g_BGRA8_To_CbYCrY8_709_Cb_blue},
      {g_BGRA8_To_CbYCrY8_709_Cr_red, g_BGRA8_To_CbYCrY8_709_Cr_green, g_BGRA8_To_CbYCrY8_709_Cr_blue}};
  for (int o = 0; o < 3; ++o)
    for (int c = 0; c < 3; ++c) {
      FillMatrix(t601[o][c], c601[o][c]);
      FillMatrix(t709[o][c], c709[o][c]);
    }
  const streams_image_paths::Decode601Factors& f = streams_image_paths::kDecode601;
  for (int i = 0; i < 256; ++i) {
    // The offsets of 16 and 128 are taken out here, so decoding a pixel needs only lookups and
    // additions. Entries may be negative or above 255; the clamp comes after the sum.
    g_YCbYCrToBGRA8601Pair_y[i] = f.y * static_cast<float>(i - 16);
    g_YCbYCrToBGRA8601Pair_red_cr[i] = f.redCr * static_cast<float>(i - 128);
    g_YCbYCrToBGRA8601Pair_green_cr[i] = f.greenCr * static_cast<float>(i - 128);
    g_YCbYCrToBGRA8601Pair_green_cb[i] = f.greenCb * static_cast<float>(i - 128);
    g_YCbYCrToBGRA8601Pair_blue_cb[i] = f.blueCb * static_cast<float>(i - 128);
  }
  g_rgbTableInitialized = true;
}

// ---- Pixel helpers ------------------------------------------------------------

float StreamsClampFloat(float low, float v, float high) { return std::min(std::max(low, v), high); }

// Red sits in the top ten bits, then green, then blue, with two unused bits at the bottom that are
// ignored on reading and zero on writing.
void DpxLEToRGB10(uint32_t w, uint32_t& r, uint32_t& g, uint32_t& b) {
  r = w >> 22 & 0x3FF;
  g = w >> 12 & 0x3FF;
  b = w >> 2 & 0x3FF;
}
void DpxBEToRGB10(uint32_t w, uint32_t& r, uint32_t& g, uint32_t& b) { DpxLEToRGB10(Swap32(w), r, g, b); }
// Components must be at most 1023. A larger green or blue would run into the next field, because
// nothing is masked.
uint32_t RGB10ToDpxLE(uint32_t r, uint32_t g, uint32_t b) { return r << 22 | g << 12 | b << 2; }
uint32_t RGB10ToDpxBE(uint32_t r, uint32_t g, uint32_t b) { return Swap32(RGB10ToDpxLE(r, g, b)); }
uint32_t DpxLEToBGRA8(uint32_t w) {
  uint32_t r, g, b;
  DpxLEToRGB10(w, r, g, b);
  return RGB10ToBGRA(r, g, b);
}
uint32_t DpxBEToBGRA8(uint32_t w) { return DpxLEToBGRA8(Swap32(w)); }
uint32_t BGRA8ToDpxLE(uint32_t bgra) {
  uint32_t r, g, b;
  BGRAToRGB10(bgra, r, g, b);
  return RGB10ToDpxLE(r, g, b);
}
// The big-endian forms are the little-endian ones with the whole word byte-swapped, so the field
// layout is defined in one place only.
uint32_t BGRA8ToDpxBE(uint32_t bgra) { return Swap32(BGRA8ToDpxLE(bgra)); }
void BGRAToRGB10(uint32_t bgra, uint32_t& r, uint32_t& g, uint32_t& b) {
  b = (bgra & 0xFF) << 2;
  g = (bgra >> 8 & 0xFF) << 2;
  r = (bgra >> 16 & 0xFF) << 2;
}
// Keeps the top eight bits of each component and makes the pixel opaque.
uint32_t RGB10ToBGRA(uint32_t r, uint32_t g, uint32_t b) {
  return (b >> 2 & 0xFF) | (g >> 2 & 0xFF) << 8 | (r >> 2 & 0xFF) << 16 | 0xFF000000u;
}
// Takes a packed word with red in the lowest ten bits, the reverse of the DPX order. Red therefore
// moves up to bits 16 to 23 and blue comes down from bits 22 to 29.
uint32_t RGB10ToBGRA8(uint32_t rgb10) {
  return (rgb10 >> 22 & 0xFF) | (rgb10 >> 12 & 0xFF) << 8 | (rgb10 >> 2 & 0xFF) << 16 | 0xFF000000u;
}
uint32_t BGRA8ToRGB10(uint32_t bgra) {
  uint32_t r, g, b;
  BGRAToRGB10(bgra, r, g, b);
  return r | g << 10 | b << 20;
}

// Both pixels share the chroma terms and differ only in luma. The green factors are stored as
// positive numbers, hence the subtraction. For Y = 235 with neutral chroma, 1.164 * 219 is 254.9,
// so all three components become 254.
void YCbYCrToBGRA8601Pair(uint8_t y0, uint8_t cb, uint8_t y1, uint8_t cr, uint8_t* out8) {
  const float rcr = g_YCbYCrToBGRA8601Pair_red_cr[cr];
  const float gc = g_YCbYCrToBGRA8601Pair_green_cr[cr] + g_YCbYCrToBGRA8601Pair_green_cb[cb];
  const float bcb = g_YCbYCrToBGRA8601Pair_blue_cb[cb];
  const float ys[2] = {g_YCbYCrToBGRA8601Pair_y[y0], g_YCbYCrToBGRA8601Pair_y[y1]};
  for (int i = 0; i < 2; ++i) {
    out8[4 * i + 0] = FloatByte(ys[i] + bcb);
    out8[4 * i + 1] = FloatByte(ys[i] - gc);
    out8[4 * i + 2] = FloatByte(ys[i] + rcr);
    out8[4 * i + 3] = 0xFF;
  }
}

uint32_t RGB0To1FloatToDpxLE(float r, float g, float b) {
  // Needs inputs from 0 to 1, since a negative value has no defined conversion to unsigned.
  // Truncation makes 0.5 give 511, and 1.0 gives 1023.
  auto c = [](float v) { return static_cast<uint32_t>(static_cast<double>(v) * 1023.0) & 0x3FF; };
  return c(r) << 22 | c(g) << 12 | c(b) << 2;
}
uint32_t RGB0To1FloatToBGRA8_2(float r, float g, float b, float a) {
  auto c = [](float v) { return static_cast<uint32_t>(static_cast<double>(v) * 255.0) & 0xFF; };
  return c(b) | c(g) << 8 | c(r) << 16 | c(a) << 24;
}
// A set top bit means full scale or more. Such a value becomes all ones, so the shift and mask
// that follow give the maximum: 32768 yields 1023 or 255, where without this step the mask would
// leave 0.
uint16_t Clamp15(uint16_t v) { return (v & 0x8000) ? 0xFFFF : v; }
uint32_t RGB15ToDpxLE(uint16_t r, uint16_t g, uint16_t b) {
  auto c = [](uint16_t v) { return static_cast<uint32_t>(Clamp15(v) >> 5 & 0x3FF); };
  return c(r) << 22 | c(g) << 12 | c(b) << 2;
}
uint32_t RGB15ToBGRA8(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
  auto c = [](uint16_t v) { return static_cast<uint32_t>(Clamp15(v) >> 7 & 0xFF); };
  return c(b) | c(g) << 8 | c(r) << 16 | c(a) << 24;
}

// ---- Line driver and reorder ----------------------------------------------------

void Conv_Frame_Master(ConvScanRoutine routine, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width,
                       int height) {
  if (height <= 0) return;
  // Conv_Scan_Copy counts bytes, while the other line routines count pixels. The shorter of the
  // two row lengths keeps the copy inside both rows.
  const int count = routine == Conv_Scan_Copy ? std::min(dstRowBytes, srcRowBytes) : width;
  // Rows run concurrently and in no fixed order, so a line routine may touch only its own row.
  // dispatch_apply returns after the last row, which is why capturing the arguments by reference
  // is valid.
  dispatch_apply(static_cast<size_t>(height), dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [&](size_t i) {
                   routine(Bytes(dst) + i * static_cast<size_t>(dstRowBytes),
                           Bytes(src) + i * static_cast<size_t>(srcRowBytes), count);
                 });
}

void Conv_Frame_Swap8(DynlibIpp* binder, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width, int height,
                      int alpha, const int* order, SwapType type) {
  // Only the types that change or keep three channels have a primitive. If it is absent or returns
  // anything but 0, the loop below does the whole frame again from the start.
  if (binder && (type == kSwap3To4 || type == kSwap4To3 || type == kSwap3To3)) {
    IppStatus status = -1;
    const Ipp8u* s = Bytes(src);
    if (type == kSwap3To4) {
      int o[4];
      // To the primitive, 3 means the constant value and anything larger means leaving the target
      // byte alone. Capping at 3 gives such entries the alpha value, as the loop below does.
      for (int k = 0; k < 4; ++k) o[k] = order[k] > 3 ? 3 : order[k];
      status = binder->SwapChannels_8u_C3C4R(s, srcRowBytes, Bytes(dst), dstRowBytes, Roi(width, height), o,
                                             static_cast<Ipp8u>(alpha));
    } else if (type == kSwap4To3) {
      status = binder->SwapChannels_8u_C4C3R(s, srcRowBytes, Bytes(dst), dstRowBytes, Roi(width, height), order);
    } else {
      status = binder->SwapChannels_8u_C3R(s, srcRowBytes, Bytes(dst), dstRowBytes, Roi(width, height), order);
    }
    if (status == 0) return;
  }
  if (height <= 0) return;
  const int in = (type == kSwap3To4 || type == kSwap3To3) ? 3 : 4;
  const int out = (type == kSwap4To3 || type == kSwap3To3) ? 3 : 4;
  dispatch_apply(static_cast<size_t>(height), dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [&](size_t i) {
                   const uint8_t* s = Bytes(src) + i * static_cast<size_t>(srcRowBytes);
                   uint8_t* d = Bytes(dst) + i * static_cast<size_t>(dstRowBytes);
                   // The two endian types return before order is looked at, so their callers may
                   // pass null for it. For them width counts 16-bit or 32-bit words.
                   if (type == kSwapEndian16) {
                     for (int x = 0; x < width; ++x) Store16(d + 2 * x, __builtin_bswap16(Load16(s + 2 * x)));
                     return;
                   }
                   if (type == kSwapEndian32) {
                     for (int x = 0; x < width; ++x) Store32(d + 4 * x, Swap32(Load32(s + 4 * x)));
                     return;
                   }
                   // The pixel is gathered here first, because with dst equal to src a direct
                   // store could overwrite a channel that is still to be read. For example, three
                   // channels with order {2, 1, 0, 3} become the reversed colours plus alpha.
                   uint8_t px[4];
                   for (int x = 0; x < width; ++x, s += in, d += out) {
                     for (int k = 0; k < out; ++k)
                       px[k] = (order[k] >= 0 && order[k] < in) ? s[order[k]] : static_cast<uint8_t>(alpha);
                     std::memcpy(d, px, out);
                   }
                 });
}

// ---- Per-line routines ------------------------------------------------------------

void Conv_Scan_Copy(void* dst, void* src, int count) {
  // memmove allows the lines to overlap, and the test keeps a negative count from turning into a
  // huge size.
  if (count > 0) std::memmove(dst, src, static_cast<size_t>(count));
}

// The names read source to target, while the arguments are target first. A range suffix on the
// source selects kToFull, and one on the target selects kToSmpte.
#define RGB_SCAN(name, S, D, M) \
  void name(void* dst, void* src, int count) { ScanRgb<Px::S, Px::D, M>(dst, src, count); }
RGB_SCAN(Conv_Scan_Copy_DpxBE_To_BGRA8, DpxBE, Bgra, kNone)
RGB_SCAN(Conv_Scan_Copy_DpxLE_To_BGRA8, DpxLE, Bgra, kNone)
RGB_SCAN(Conv_Scan_Copy_BGRA8_To_DpxBE, Bgra, DpxBE, kNone)
RGB_SCAN(Conv_Scan_Copy_BGRA8_To_DpxLE, Bgra, DpxLE, kNone)
RGB_SCAN(Conv_Scan_Copy_RGB10_To_BGRA8, Rgb10, Bgra, kNone)
RGB_SCAN(Conv_Scan_Copy_BGRA8_To_RGB10, Bgra, Rgb10, kNone)
RGB_SCAN(Conv_Scan_Copy_DpxBE_SMPTE_To_DpxLE, DpxBE, DpxLE, kToFull)
RGB_SCAN(Conv_Scan_Copy_DpxLE_To_DpxBE_SMPTE, DpxLE, DpxBE, kToSmpte)
RGB_SCAN(Conv_Scan_Copy_DpxLE_To_DpxLE_SMPTE, DpxLE, DpxLE, kToSmpte)
RGB_SCAN(Conv_Scan_Copy_DpxLE_SMPTE_To_BGRA8, DpxLE, Bgra, kToFull)
RGB_SCAN(Conv_Scan_Copy_DpxBE_SMPTE_To_BGRA8, DpxBE, Bgra, kToFull)
RGB_SCAN(Conv_Scan_Copy_DpxBE_To_DpxLE_SMPTE, DpxBE, DpxLE, kToSmpte)
RGB_SCAN(Conv_Scan_Copy_DpxLE_SMPTE_To_DpxBE, DpxLE, DpxBE, kToFull)
RGB_SCAN(Conv_Scan_Copy_DpxBE_To_DpxBE_SMPTE, DpxBE, DpxBE, kToSmpte)
RGB_SCAN(Conv_Scan_Copy_DpxBE_SMPTE_To_DpxBE, DpxBE, DpxBE, kToFull)
RGB_SCAN(Conv_Scan_Copy_DpxLE_SMPTE_To_DpxLE, DpxLE, DpxLE, kToFull)
RGB_SCAN(Conv_Scan_Copy_BGRA8_To_DpxBE_SMPTE, Bgra, DpxBE, kToSmpte)
RGB_SCAN(Conv_Scan_Copy_BGRA8_To_DpxLE_SMPTE, Bgra, DpxLE, kToSmpte)
#undef RGB_SCAN

void Conv_Scan_Copy_RGB48_LE_To_BGRA8(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 6, d += 4) {
    // Each 16-bit component has its high byte second, so bytes 1, 3 and 5 are the ones kept, in
    // reverse order to get BGR.
    d[0] = s[5], d[1] = s[3], d[2] = s[1], d[3] = 0xFF;
  }
}
void Conv_Scan_Copy_BGRA8_To_RGB48_LE(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 4, d += 6) {
    // The 8-bit value goes into the high byte and the low byte stays zero, so 255 becomes 0xFF00.
    d[0] = 0, d[1] = s[2], d[2] = 0, d[3] = s[1], d[4] = 0, d[5] = s[0];
  }
}


void Conv_Scan_Copy_CbYCrY8_To_yuv2(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 2, d += 2) {
    // Luma moves to the first byte and is expanded to full range, while chroma follows as a signed
    // byte. Each pixel is handled alone, so Cb and Cr need no distinction and an odd count is
    // fine.
    d[0] = g_SMPTEToFull8Luma[s[1]];
    d[1] = static_cast<uint8_t>(g_SMPTEToFullSigned8Chroma[s[0]]);
  }
}
void Conv_Scan_Copy_YCbYCr8_To_yuv2(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 2, d += 2) {
    d[0] = g_SMPTEToFull8Luma[s[0]];
    d[1] = static_cast<uint8_t>(g_SMPTEToFullSigned8Chroma[s[1]]);
  }
}
void Conv_Scan_Copy_yuv2_To_CbYCrY8(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 2, d += 2) {
    // Both bytes are read before either is written, because the order is reversed and an in-place
    // conversion would otherwise lose the luma.
    const uint8_t y = s[0], c = s[1];
    d[0] = static_cast<uint8_t>(g_FullSignedToSMPTE8Chroma[c]);
    d[1] = g_FullToSMPTE8Luma[y];
  }
}
void Conv_Scan_Copy_yuv2_To_YCbYCr8(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 2, d += 2) {
    const uint8_t y = s[0], c = s[1];
    d[0] = g_FullToSMPTE8Luma[y];
    d[1] = static_cast<uint8_t>(g_FullSignedToSMPTE8Chroma[c]);
  }
}


int Conv_Scan_Copy_v210Dpx_To_CbYCrY8(void* dst, void* src, int count) {
  // Only whole groups of six are converted, and the return value says how many pixels that was:
  // 1280 gives 1278. The remaining pixels are left to the caller.
  const int width = count / 6 * 6;
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < width; x += 6, s += 16, d += 12) {
    uint32_t w[4], v[12];
    // These words carry their samples two bits higher than plain v210, so the shift makes the
    // common unpacking fit.
    for (int k = 0; k < 4; ++k) w[k] = Load32(s + 4 * k) >> 2;
    UnpackV210(w, v);
    for (int k = 0; k < 12; ++k) d[k] = static_cast<uint8_t>(v[k] >> 2);
  }
  return width;
}

void Conv_Scan_Copy_B64A_To_DpxLE(void* dst, void* src, int count) { Scan64<true>(kBGRA, dst, src, count); }
void Conv_Scan_Copy_B64A_To_BGRA8(void* dst, void* src, int count) { Scan64<false>(kBGRA, dst, src, count); }
void Conv_Scan_Copy_A64B_To_DpxLE(void* dst, void* src, int count) { Scan64<true>(kARGB, dst, src, count); }
void Conv_Scan_Copy_A64B_To_BGRA8(void* dst, void* src, int count) { Scan64<false>(kARGB, dst, src, count); }
void Conv_Scan_Copy_BGRA8_To_B64A(void* dst, void* src, int count) { ScanBgraTo64(kBGRA, dst, src, count); }
void Conv_Scan_Copy_BGRA8_To_A64B(void* dst, void* src, int count) { ScanBgraTo64(kARGB, dst, src, count); }
void Conv_Scan_Copy_rw10_To_BGRA8(void* dst, void* src, int count) { ScanRaw10<false>(dst, src, count); }
void Conv_Scan_Copy_rw10_To_DpxBE(void* dst, void* src, int count) { ScanRaw10<true>(dst, src, count); }

void Conv_Scan_Copy_BGRA8_0To255_To_BGRA8_16To235(void* dst, void* src, int count) {
  const uint8_t* s = Bytes(src);
  uint8_t* d = Bytes(dst);
  for (int x = 0; x < count; ++x, s += 4, d += 4) {
    d[0] = g_FullToSMPTE8Chroma[s[0]];
    d[1] = g_FullToSMPTE8Chroma[s[1]];
    d[2] = g_FullToSMPTE8Chroma[s[2]];
    d[3] = s[3];
  }
}

// ---- Paths of the vectorised routines ---------------------------------------------

namespace streams_image_paths {

// Rows are Y, Cb, Cr and columns red, green, blue. The luma row adds up to 219/255, which puts
// white at 235 once 16 is added, and the chroma rows add up to about zero, so grey lands near 128.
const float kRgbTo422Coefficients601[3][3] = {{0.2567882f, 0.5041294f, 0.0979059f},
                                              {-0.1482235f, -0.2909922f, 0.43921569f},
                                              {0.43921569f, -0.3677882f, -0.0714275f}};
const float kRgbTo422Coefficients709[3][3] = {{0.18258432f, 0.61423135f, 0.06200784f},
                                              {-0.10064314f, -0.33857256f, 0.43921569f},
                                              {0.43921569f, -0.39894119f, -0.04027451f}};
const Decode601Factors kDecode601 = {1.164f, 1.596f, 0.813f, 0.39f, 2.017f};
namespace plain {
// The portable versions. They stand in the table below beside the vector ones and are what every
// processor can run.
void Conv_Scan_Copy_BGRA8_To_CbYCrY8_601(void* dst, void* src, int count) { ScanBgraTo2vuy(k601, dst, src, count); }
void Conv_Scan_Copy_BGRA8_To_CbYCrY8_709(void* dst, void* src, int count) { ScanBgraTo2vuy(k709, dst, src, count); }
void Conv_Scan_Copy_CbYCrY8_To_BGRA8_601(void* dst, void* src, int count) { Scan422ToBgra(k2vuy, dst, src, count); }
void Conv_Scan_Copy_YCbYCr8_To_BGRA8_601(void* dst, void* src, int count) { Scan422ToBgra(kYuy2, dst, src, count); }
void Conv_Scan_Copy_v210_To_CbYCrY8(void* dst, void* src, int count) { ScanV210To422(k2vuy, dst, src, count); }
void Conv_Scan_Copy_v210_To_YCbYCr8(void* dst, void* src, int count) { ScanV210To422(kYuy2, dst, src, count); }
void Conv_Scan_Copy_CbYCrY8_To_v210(void* dst, void* src, int count) { Scan422ToV210(k2vuy, dst, src, count); }
void Conv_Scan_Copy_YCbYCr8_To_v210(void* dst, void* src, int count) { Scan422ToV210(kYuy2, dst, src, count); }
void Conv_Scan_Copy_BGRF_To_DpxLE(void* dst, void* src, int count) { ScanFloat<true>(kBGRA, dst, src, count); }
void Conv_Scan_Copy_BGRF_To_BGRA8(void* dst, void* src, int count) { ScanFloat<false>(kBGRA, dst, src, count); }
void Conv_Scan_Copy_FRGB_To_DpxLE(void* dst, void* src, int count) { ScanFloat<true>(kARGB, dst, src, count); }
void Conv_Scan_Copy_FRGB_To_BGRA8(void* dst, void* src, int count) { ScanFloat<false>(kARGB, dst, src, count); }
void Conv_Scan_Copy_BGRA8_To_BGRF(void* dst, void* src, int count) { ScanBgraToFloat(kBGRA, dst, src, count); }
void Conv_Scan_Copy_BGRA8_To_FRGB(void* dst, void* src, int count) { ScanBgraToFloat(kARGB, dst, src, count); }
}  // namespace plain

namespace {

// Stands for a row without an AVX2 version; Routine::For then falls back to SSE4.1.
#define STREAMS_IMAGE_NO_AVX2(name) nullptr
#define STREAMS_IMAGE_ROUTINE(name, avx2Routine, srcLine, dstLine) \
  {#name, ::name, plain::name, sse41::name, avx2Routine, Line::srcLine, Line::dstLine}
const Routine kRoutines[] = {
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_CbYCrY8_To_BGRA8_601, avx2::Conv_Scan_Copy_CbYCrY8_To_BGRA8_601, Pairs4,
                          Pairs8),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_YCbYCr8_To_BGRA8_601, avx2::Conv_Scan_Copy_YCbYCr8_To_BGRA8_601, Pairs4,
                          Pairs8),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_BGRA8_To_CbYCrY8_601, avx2::Conv_Scan_Copy_BGRA8_To_CbYCrY8_601, Pairs8,
                          Pairs4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_BGRA8_To_CbYCrY8_709, avx2::Conv_Scan_Copy_BGRA8_To_CbYCrY8_709, Pairs8,
                          Pairs4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_v210_To_CbYCrY8, avx2::Conv_Scan_Copy_v210_To_CbYCrY8, V210, Pairs4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_v210_To_YCbYCr8, avx2::Conv_Scan_Copy_v210_To_YCbYCr8, V210, Pairs4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_CbYCrY8_To_v210, STREAMS_IMAGE_NO_AVX2(), Yuv8, V210),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_YCbYCr8_To_v210, STREAMS_IMAGE_NO_AVX2(), Yuv8, V210),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_BGRF_To_BGRA8, avx2::Conv_Scan_Copy_BGRF_To_BGRA8, Px16, Px4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_FRGB_To_BGRA8, avx2::Conv_Scan_Copy_FRGB_To_BGRA8, Px16, Px4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_BGRF_To_DpxLE, avx2::Conv_Scan_Copy_BGRF_To_DpxLE, Px16, Px4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_FRGB_To_DpxLE, avx2::Conv_Scan_Copy_FRGB_To_DpxLE, Px16, Px4),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_BGRA8_To_BGRF, STREAMS_IMAGE_NO_AVX2(), Px4, Px16),
    STREAMS_IMAGE_ROUTINE(Conv_Scan_Copy_BGRA8_To_FRGB, STREAMS_IMAGE_NO_AVX2(), Px4, Px16),
};
#undef STREAMS_IMAGE_ROUTINE
#undef STREAMS_IMAGE_NO_AVX2

// The enum values index kRoutines, but the two orders come from different places: this one from
// the macro list, the rows from the table above. They must be kept in the same order, or an
// exported name would run another routine.
enum RoutineIndex {
#define STREAMS_IMAGE_INDEX(name) k_##name,
  STREAMS_IMAGE_VECTOR_ROUTINES(STREAMS_IMAGE_INDEX)
#undef STREAMS_IMAGE_INDEX
      kRoutineCount
};
// This catches a missing or extra row, but not two rows that have changed places.
static_assert(sizeof kRoutines / sizeof kRoutines[0] == kRoutineCount, "one row per vectorised routine");

bool Runs(Path path) {
  const sse_detail::CpuFeatures& f = sse_detail::Cpu();
  const bool sse41 = f.sse3 && f.ssse3 && f.sse41;
  // AVX2 also asks for the SSE features, because rows without an AVX2 version run their SSE4.1 one
  // under that path.
  return path == Path::Plain || (path == Path::Sse41 && sse41) || (path == Path::Avx2 && sse41 && f.avx2);
}

// The routine of each row the exported routines run.
struct Bound {
  // Line routines load these pointers from several threads while UsePath may replace them, hence
  // the atomics. Relaxed order is enough because each pointer is complete in itself, but lines of
  // a frame already in progress may then run on different paths.
  std::atomic<ConvScanRoutine> routines[kRoutineCount];
  std::atomic<Path> path;
  Bound() { Bind(sse_detail::BestPath()); }
  void Bind(Path p) {
    for (int i = 0; i < kRoutineCount; ++i) routines[i].store(kRoutines[i].For(p), std::memory_order_relaxed);
    path.store(p, std::memory_order_relaxed);
  }
};
// Built on first use, so a conversion called while other globals are still being initialised finds
// a bound table.
Bound& Active() {
  static Bound bound;
  return bound;
}

}  // namespace

// Falls back step by step, from AVX2 to SSE4.1 to plain, so the result is usable even for a row
// that lacks the wanted version.
ConvScanRoutine Routine::For(Path path) const {
  if (path == Path::Avx2 && avx2) return avx2;
  if (path != Path::Plain && sse41) return sse41;
  return plain;
}

// Gives the bytes a line routine touches for count pixels, which is not always the row length.
// Pairs4 rounds an odd count down and Yuv8 rounds it up, because packing to v210 still reads the
// last half-used pair: five pixels are 8 bytes in the first case and 12 in the second.
size_t LineBytes(Line line, int count) {
  if (count <= 0) return 0;
  const size_t n = static_cast<size_t>(count);
  switch (line) {
    case Line::Pairs4: return n / 2 * 4;
    case Line::Pairs8: return n / 2 * 8;
    case Line::Yuv8: return (n + 1) / 2 * 4;
    // For 1280 pixels this is 213 full groups, or 3408 bytes, plus two words for the two pixels
    // left over: 3416 in all.
    case Line::V210: return n / 6 * 16 + 4 * static_cast<size_t>(kV210Words[n % 6]);
    case Line::Px4: return 4 * n;
    case Line::Px16: return 16 * n;
  }
  return 0;
}

const Routine* Routines(size_t& count) {
  count = kRoutineCount;
  return kRoutines;
}

Path ActivePath() { return Active().path.load(std::memory_order_relaxed); }

// A path the processor cannot run is refused and the current binding stays in place.
bool UsePath(Path path) {
  if (!Runs(path)) return false;
  Active().Bind(path);
  return true;
}

}  // namespace streams_image_paths

// The pointer is looked up on each call, meaning once per line, so a path change takes effect
// without rebuilding anything that holds the exported function's address.
#define STREAMS_IMAGE_EXPORT(name)                                                                    \
  void name(void* dst, void* src, int count) {                                                        \
    streams_image_paths::Active().routines[streams_image_paths::k_##name].load(std::memory_order_relaxed)( \
        dst, src, count);                                                                             \
  }
STREAMS_IMAGE_VECTOR_ROUTINES(STREAMS_IMAGE_EXPORT)
#undef STREAMS_IMAGE_EXPORT

// ---- Per-frame routines ------------------------------------------------------------

#define FRAME_ARGS DynlibIpp *binder, void *dst, int dstRowBytes, void *src, int srcRowBytes, int width, int height
#define LINES(name)                                                                            \
  void Conv_Frame_Copy_##name(DynlibIpp*, void* dst, int dstRowBytes, void* src, int srcRowBytes, int width, \
                              int height) {                                                    \
    Conv_Frame_Master(Conv_Scan_Copy_##name, dst, dstRowBytes, src, srcRowBytes, width, height); \
  }
LINES(DpxBE_To_BGRA8)
LINES(DpxLE_To_BGRA8)
LINES(BGRA8_To_DpxBE)
LINES(BGRA8_To_DpxLE)
LINES(RGB48_LE_To_BGRA8)
LINES(BGRA8_To_RGB48_LE)
LINES(CbYCrY8_To_yuv2)
LINES(YCbYCr8_To_yuv2)
LINES(yuv2_To_CbYCrY8)
LINES(yuv2_To_YCbYCr8)
LINES(v210_To_CbYCrY8)
LINES(v210_To_YCbYCr8)
LINES(CbYCrY8_To_v210)
LINES(YCbYCr8_To_v210)
LINES(BGRF_To_DpxLE)
LINES(BGRF_To_BGRA8)
LINES(FRGB_To_DpxLE)
LINES(FRGB_To_BGRA8)
LINES(BGRA8_To_BGRF)
LINES(BGRA8_To_FRGB)
LINES(B64A_To_DpxLE)
LINES(B64A_To_BGRA8)
LINES(A64B_To_DpxLE)
LINES(A64B_To_BGRA8)
LINES(BGRA8_To_B64A)
LINES(BGRA8_To_A64B)
LINES(rw10_To_DpxBE)
LINES(BGRA8_To_CbYCrY8_709)
LINES(DpxBE_SMPTE_To_DpxLE)
LINES(DpxLE_To_DpxBE_SMPTE)
LINES(DpxLE_To_DpxLE_SMPTE)
LINES(DpxLE_SMPTE_To_BGRA8)
LINES(DpxBE_SMPTE_To_BGRA8)
LINES(DpxBE_To_DpxLE_SMPTE)
LINES(DpxLE_SMPTE_To_DpxBE)
LINES(DpxBE_To_DpxBE_SMPTE)
LINES(DpxBE_SMPTE_To_DpxBE)
LINES(DpxLE_SMPTE_To_DpxLE)
LINES(BGRA8_To_DpxBE_SMPTE)
LINES(BGRA8_To_DpxLE_SMPTE)
LINES(RGB10_To_BGRA8)
LINES(BGRA8_To_RGB10)
LINES(BGRA8_0To255_To_BGRA8_16To235)
#undef LINES

void Conv_Frame_Copy(FRAME_ARGS) {
  (void)binder;
  // The width has no effect on this copy; the driver recognises Conv_Scan_Copy and passes a byte
  // count instead.
  Conv_Frame_Master(Conv_Scan_Copy, dst, dstRowBytes, src, srcRowBytes, width, height);
}
// Width is the number of 16-bit words per row. For 8-bit 4:2:2 that equals the pixel count, and
// the swap exchanges luma and chroma.
void Conv_Frame_Copy_Endian16(FRAME_ARGS) {
  Conv_Frame_Swap8(binder, dst, dstRowBytes, src, srcRowBytes, width, height, 255, nullptr, kSwapEndian16);
}
void Conv_Frame_Copy_Endian32(FRAME_ARGS) {
  Conv_Frame_Swap8(binder, dst, dstRowBytes, src, srcRowBytes, width, height, 255, nullptr, kSwapEndian32);
}

void Conv_Frame_Copy_CbYCrY8_To_BGRA8(FRAME_ARGS) {
  // The primitive is tried first and fills alpha with 255. If there is no binder or the status is
  // not 0, the line routine converts the whole frame, so no failure is recorded here.
  if (binder && binder->CbYCr422ToBGR_8u_C2C4R(Bytes(src), srcRowBytes, Bytes(dst), dstRowBytes, Roi(width, height),
                                               255) == 0)
    return;
  Conv_Frame_Master(Conv_Scan_Copy_CbYCrY8_To_BGRA8_601, dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_YCbYCr8_To_BGRA8(FRAME_ARGS) {
  if (binder && binder->YCbCr422ToBGR_8u_C2C4R(Bytes(src), srcRowBytes, Bytes(dst), dstRowBytes, Roi(width, height),
                                               255) == 0)
    return;
  Conv_Frame_Master(Conv_Scan_Copy_YCbYCr8_To_BGRA8_601, dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_BGRA8_To_CbYCrY8_601(FRAME_ARGS) {
  if (binder &&
      binder->BGRToCbYCr422_8u_AC4C2R(Bytes(src), srcRowBytes, Bytes(dst), dstRowBytes, Roi(width, height)) == 0)
    return;
  Conv_Frame_Master(Conv_Scan_Copy_BGRA8_To_CbYCrY8_601, dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_BGRA8_To_CbYCrY8(FRAME_ARGS) {
  // The height decides the matrix: frames of 486 or 576 lines use 601, while 720 and 1080 lines
  // use 709. Only the 601 branch can use a primitive.
  if (height <= 576)
    Conv_Frame_Copy_BGRA8_To_CbYCrY8_601(binder, dst, dstRowBytes, src, srcRowBytes, width, height);
  else
    Conv_Frame_Copy_BGRA8_To_CbYCrY8_709(binder, dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_BGRA8_To_YCbYCr8(FRAME_ARGS) {
  Conv_Frame_Copy_BGRA8_To_CbYCrY8(binder, dst, dstRowBytes, src, srcRowBytes, width, height);
  // The frame already lies in dst in Cb-first order, so swapping the bytes of each pair in place
  // moves luma to the front. Source and target must be the same here, with the same row length.
  Conv_Frame_Swap8(binder, dst, dstRowBytes, dst, dstRowBytes, width, height, 255, nullptr, kSwapEndian16);
}

// Planar 4:2:0 runs only through the primitives; without them the frame is
// reported as not converted.
namespace {
// The planes follow each other without row padding: at 1920 x 1080 the second starts at byte
// 2073600 and the third at 2592000. Width and height should be even, since otherwise a quarter of
// the luma size no longer matches half the width times half the height.
void Planes(void* base, int width, int height, Ipp8u* planes[3], int pitches[3]) {
  uint8_t* p = Bytes(base);
  const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
  planes[0] = p;
  planes[1] = p + luma;
  planes[2] = p + luma + luma / 4;
  pitches[0] = width;
  pitches[1] = pitches[2] = width / 2;
}
// Any status other than 0 is recorded as 12. Success does not clear an earlier failure, so the
// first step of a two-step conversion cannot be masked by the second.
void NoteStatus(IppStatus status) {
  if (status != 0) t_convFrameStatus = 12;
}
}  // namespace

// Reading also clears the status. A caller that wants the result of one particular frame has to
// collect any older status beforehand.
int ConvFrameTakeStatus() {
  int s = t_convFrameStatus;
  t_convFrameStatus = 0;
  return s;
}

void Conv_Frame_Copy_YV12_To_CbYCrY8(FRAME_ARGS) {
  (void)srcRowBytes;
  // There is no line routine to fall back on here, so dst stays untouched and the status is the
  // only sign of it.
  if (!binder) return NoteStatus(-2);
  Ipp8u* planes[3];
  int pitches[3];
  Planes(src, width, height, planes, pitches);
  // The primitive takes an array of pointers to const, and C++ does not convert an array of plain
  // pointers to that, so the three addresses are copied.
  const Ipp8u* in[3] = {planes[0], planes[1], planes[2]};
  NoteStatus(binder->YCrCb420ToCbYCr422_8u_P3C2R(in, pitches, Bytes(dst), dstRowBytes, Roi(width, height)));
}
void Conv_Frame_Copy_CbYCrY8_To_YV12(FRAME_ARGS) {
  (void)dstRowBytes;
  if (!binder) return NoteStatus(-2);
  Ipp8u* planes[3];
  int pitches[3];
  Planes(dst, width, height, planes, pitches);
  // Writes three packed planes into dst, so its row length plays no part and the buffer must hold
  // one and a half bytes per pixel.
  NoteStatus(binder->CbYCr422ToYCrCb420_8u_C2P3R(Bytes(src), srcRowBytes, planes, pitches, Roi(width, height)));
}
void Conv_Frame_Copy_YCbYCr8_To_YV12(FRAME_ARGS) {
  (void)dstRowBytes;
  if (!binder) return NoteStatus(-2);
  Ipp8u* planes[3];
  int pitches[3];
  Planes(dst, width, height, planes, pitches);
  NoteStatus(binder->YCbCr422ToYCrCb420_8u_C2P3R(Bytes(src), srcRowBytes, planes, pitches, Roi(width, height)));
}

// Two steps through 8-bit 4:2:2.
#define VIA_422(name, first, second)                                                        \
  void Conv_Frame_Copy_##name(FRAME_ARGS) {                                                 \
    Work422 work(width, height);                                                            \
    if (!work.ok(height)) return NoteStatus(-9);                                            \
    first(binder, work.data(), work.rowBytes, src, srcRowBytes, width, height);             \
    second(binder, dst, dstRowBytes, work.data(), work.rowBytes, width, height);            \
  }
// Both steps use the row length of the work frame, which may differ from that of src and dst. The
// second step runs even if the first recorded a failure, so dst may have been written although the
// status says 12. Precision beyond eight bits is lost on the way, also from v210.
VIA_422(v210_To_BGRA8, Conv_Frame_Copy_v210_To_CbYCrY8, Conv_Frame_Copy_CbYCrY8_To_BGRA8)
VIA_422(yuv2_To_BGRA8, Conv_Frame_Copy_yuv2_To_CbYCrY8, Conv_Frame_Copy_CbYCrY8_To_BGRA8)
VIA_422(YV12_To_BGRA8, Conv_Frame_Copy_YV12_To_CbYCrY8, Conv_Frame_Copy_CbYCrY8_To_BGRA8)
VIA_422(BGRA8_To_yuv2, Conv_Frame_Copy_BGRA8_To_CbYCrY8, Conv_Frame_Copy_CbYCrY8_To_yuv2)
VIA_422(BGRA8_To_v210, Conv_Frame_Copy_BGRA8_To_CbYCrY8, Conv_Frame_Copy_CbYCrY8_To_v210)
VIA_422(BGRA8_To_YV12, Conv_Frame_Copy_BGRA8_To_CbYCrY8, Conv_Frame_Copy_CbYCrY8_To_YV12)
#undef VIA_422

void Conv_Frame_Copy_BGRA8_To_Text(FRAME_ARGS) {
  (void)binder;
  static const char asciiTable[] = " .;-+%@#";
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = Bytes(src) + static_cast<size_t>(y) * srcRowBytes;
    uint8_t* d = Bytes(dst) + static_cast<size_t>(y) * dstRowBytes;
    // Green counts in full and blue and red by half, so the sum is at most 127 + 255 + 127 = 509.
    // Shifted by six it gives 0 to 7, just the eight characters, from a space for black to # for
    // white. One byte per pixel is written, with no line end or terminator.
    for (int x = 0; x < width; ++x, s += 4) d[x] = static_cast<uint8_t>(asciiTable[(s[0] / 2 + s[1] + s[2] / 2) >> 6]);
  }
}

void Conv_Frame_Copy_rw10_To_BGRA8(FRAME_ARGS) {
  (void)binder;
  // Up to 1080 lines, each source row holds a whole sensor line pair and gives one output row at
  // half the sensor's resolution. Above that, width counts sensor samples and the block code below
  // is used.
  if (height <= 1080) {
    Conv_Frame_Master(Conv_Scan_Copy_rw10_To_BGRA8, dst, dstRowBytes, src, srcRowBytes, width, height);
    return;
  }
  // Full-size sensor: each quad gives a 2 x 2 block on two output lines.
  const int pairs = height / 2;
  // One sensor line of width samples at 10 bits: 3840 samples take 4800 bytes. The second line of
  // a pair is found by this length, while the step from pair to pair is two source rows.
  const size_t secondLine = static_cast<size_t>(width) * 5 / 4;
  dispatch_apply(static_cast<size_t>(pairs), dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [&](size_t p) {
                   const uint8_t* a = Bytes(src) + p * 2 * static_cast<size_t>(srcRowBytes);
                   const uint8_t* b = a + secondLine;
                   uint8_t* d0 = Bytes(dst) + p * 2 * static_cast<size_t>(dstRowBytes);
                   uint8_t* d1 = d0 + dstRowBytes;
                   for (int k = 0; k < width / 2; ++k) {
                     uint32_t r = Raw10(b, 2 * k), bl = Raw10(a, 2 * k + 1);
                     // Both greens of the quad are averaged here, whereas the line routine used
                     // for smaller frames takes only the first.
                     uint32_t g = (Raw10(a, 2 * k) + Raw10(b, 2 * k + 1)) >> 1;
                     uint32_t w = RGB10ToBGRA(r, g, bl);
                     for (uint8_t* q : {d0 + 8 * k, d0 + 8 * k + 4, d1 + 8 * k, d1 + 8 * k + 4}) Store32(q, w);
                   }
                 });
}

// Needs no tables and no binder, as the samples are only unpacked and shifted. The template
// arguments alone select byte order and target.
void Conv_Frame_Copy_rw12BE_To_DpxBE(FRAME_ARGS) {
  (void)binder;
  FrameRaw12<true, Out::DpxBE>(dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_rw12BE_To_DpxLE(FRAME_ARGS) {
  (void)binder;
  FrameRaw12<true, Out::DpxLE>(dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_rw12LE_To_DpxBE(FRAME_ARGS) {
  (void)binder;
  FrameRaw12<false, Out::DpxBE>(dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_rw12_To_BGRA8(FRAME_ARGS) {
  (void)binder;
  // The name gives no byte order; the samples are read as big-endian.
  FrameRaw12<true, Out::Bgra>(dst, dstRowBytes, src, srcRowBytes, width, height);
}
void Conv_Frame_Copy_rw12BE_To_BGRA8(FRAME_ARGS) {
  (void)binder, (void)src, (void)srcRowBytes;
  const int even = (width + 1) & ~1;
  const uint64_t blue = 0xFF0000FFull << 32 | 0xFF0000FFull;
  for (int y = 0; y < height; ++y) {
    uint8_t* d = Bytes(dst) + static_cast<size_t>(y) * dstRowBytes;
    for (int x = 0; x + 1 < even && 4 * (x + 2) <= dstRowBytes; x += 2) std::memcpy(d + 4 * x, &blue, 8);
  }
}
#undef FRAME_ARGS
