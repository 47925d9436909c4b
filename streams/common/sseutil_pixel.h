// Scalar pixel access shared by the kernels' code paths. Everything here has
// internal linkage, so each path's file gets its own copy compiled for its
// own instruction set.
#pragma once

#include <cstdint>
#include <cstring>

#include "sseutil.h"

namespace sse_detail {
namespace {

inline uint16_t Ld16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline uint32_t Ld32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline float LdF(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void St32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The vector minimum and maximum: the second operand when either is NaN.
inline float MaxPs(float a, float b) { return a > b ? a : b; }
inline float MinPs(float a, float b) { return a < b ? a : b; }
inline uint32_t MinU(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Float to code: scale, limit below then above, truncate.
inline uint32_t FloatCode(float x, float scale) {
  return uint32_t(int32_t(MinPs(MaxPs(x * scale, 0.0f), scale)));
}

// The DPX 10-bit RGB word: red bits 31-22, green 21-12, blue 11-2.
inline uint32_t DpxWord(uint32_t r10, uint32_t g10, uint32_t b10) { return (r10 << 22) | (g10 << 12) | (b10 << 2); }

// Pixel-pair readers: c = R0, G0, B0, R1, G1, B1. kPair is the bytes a pair.
template <int R, int G, int B>
struct Rd8 {
  static constexpr int kPair = 8;
  static constexpr int kShift = 0;
  static void Read(const uint8_t* p, uint32_t* c) {
    c[0] = uint32_t(p[R]) << kShift;
    c[1] = uint32_t(p[G]) << kShift;
    c[2] = uint32_t(p[B]) << kShift;
    c[3] = uint32_t(p[4 + R]) << kShift;
    c[4] = uint32_t(p[4 + G]) << kShift;
    c[5] = uint32_t(p[4 + B]) << kShift;
  }
};
template <int R, int G, int B>
struct Rd8To10 {
  static constexpr int kPair = 8;
  static void Read(const uint8_t* p, uint32_t* c) {
    c[0] = uint32_t(p[R]) << 2;
    c[1] = uint32_t(p[G]) << 2;
    c[2] = uint32_t(p[B]) << 2;
    c[3] = uint32_t(p[4 + R]) << 2;
    c[4] = uint32_t(p[4 + G]) << 2;
    c[5] = uint32_t(p[4 + B]) << 2;
  }
};
// 16-bit words, full scale 0x7FFF; Shift 7 gives 8-bit codes, 5 gives 10-bit.
template <int R, int G, int B, int Shift>
struct Rd16 {
  static constexpr int kPair = 16;
  static uint32_t W(const uint8_t* p, int i) { return MinU(Ld16(p + 2 * i), 0x7FFF) >> Shift; }
  static void Read(const uint8_t* p, uint32_t* c) {
    c[0] = W(p, R);
    c[1] = W(p, G);
    c[2] = W(p, B);
    c[3] = W(p, 4 + R);
    c[4] = W(p, 4 + G);
    c[5] = W(p, 4 + B);
  }
};
template <int R, int G, int B, int Max>
struct RdF {
  static constexpr int kPair = 32;
  static uint32_t F(const uint8_t* p, int i) { return FloatCode(LdF(p + 4 * i), float(Max)); }
  static void Read(const uint8_t* p, uint32_t* c) {
    c[0] = F(p, R);
    c[1] = F(p, G);
    c[2] = F(p, B);
    c[3] = F(p, 4 + R);
    c[4] = F(p, 4 + G);
    c[5] = F(p, 4 + B);
  }
};
// DPX words; Bits 8 takes each field's top eight bits, 10 the whole field.
template <bool BigEndian, int Bits>
struct RdDpx {
  static constexpr int kPair = 8;
  static void Px(uint32_t w, uint32_t* c) {
    if (BigEndian) w = __builtin_bswap32(w);
    const int drop = 10 - Bits;
    const uint32_t mask = (1u << Bits) - 1;
    c[0] = (w >> (22 + drop)) & mask;
    c[1] = (w >> (12 + drop)) & mask;
    c[2] = (w >> (2 + drop)) & mask;
  }
  static void Read(const uint8_t* p, uint32_t* c) {
    Px(Ld32(p), c);
    Px(Ld32(p + 4), c + 3);
  }
};
struct RdRgb48 {
  static constexpr int kPair = 12;
  static void Read(const uint8_t* p, uint32_t* c) {
    for (int i = 0; i < 6; ++i) c[i] = p[2 * i + 1];
  }
};
// 16-bit words holding 10-bit codes; larger values are limited to 1023.
struct RdRgb48To10 {
  static constexpr int kPair = 12;
  static void Read(const uint8_t* p, uint32_t* c) {
    for (int i = 0; i < 6; ++i) c[i] = MinU(Ld16(p + 2 * i), 1023);
  }
};

using RdBGRA = Rd8<2, 1, 0>;
using RdRGBA = Rd8<0, 1, 2>;
using RdARGB = Rd8<1, 2, 3>;
using RdB64A = Rd16<2, 1, 0, 7>;
using RdA64B = Rd16<1, 2, 3, 7>;
using RdBGRF = RdF<2, 1, 0, 255>;
using RdFRGB = RdF<1, 2, 3, 255>;
using RdDpxLE = RdDpx<false, 8>;
using RdDpxBE = RdDpx<true, 8>;
using Rd10BGRA = Rd8To10<2, 1, 0>;
using Rd10RGBA = Rd8To10<0, 1, 2>;
using Rd10ARGB = Rd8To10<1, 2, 3>;
using Rd10B64A = Rd16<2, 1, 0, 5>;
using Rd10A64B = Rd16<1, 2, 3, 5>;
using Rd10BGRF = RdF<2, 1, 0, 1023>;
using Rd10FRGB = RdF<1, 2, 3, 1023>;
using Rd10DpxLE = RdDpx<false, 10>;

// Pixel writers from integer lanes (alpha, blue, green, red).
enum class Out { BGRA, RGBA, ARGB, DpxLE, DpxBE };
template <Out O>
inline void PutPixel(uint8_t* p, const int32_t* v) {
  switch (O) {
    case Out::BGRA:
      p[0] = uint8_t(v[1]), p[1] = uint8_t(v[2]), p[2] = uint8_t(v[3]), p[3] = uint8_t(v[0]);
      break;
    case Out::RGBA:
      p[0] = uint8_t(v[3]), p[1] = uint8_t(v[2]), p[2] = uint8_t(v[1]), p[3] = uint8_t(v[0]);
      break;
    case Out::ARGB:
      p[0] = uint8_t(v[0]), p[1] = uint8_t(v[3]), p[2] = uint8_t(v[2]), p[3] = uint8_t(v[1]);
      break;
    case Out::DpxLE:
    case Out::DpxBE: {
      uint32_t w = DpxWord(uint32_t(v[3]) & 0x3FF, uint32_t(v[2]) & 0x3FF, uint32_t(v[1]) & 0x3FF);
      if (O == Out::DpxBE) w = __builtin_bswap32(w);
      St32(p, w);
      break;
    }
  }
}

// 10-bit 4:2:2 word layouts: v210, DPX big-endian, DPX little-endian.
enum class Words { V210 = 0, DpxBE = 1, DpxLE = 2 };
template <Words L>
inline void Fields(uint32_t w, uint32_t* f) {
  if (L == Words::DpxBE) w = __builtin_bswap32(w);
  if (L == Words::V210) {
    f[0] = w & 0x3FF, f[1] = (w >> 10) & 0x3FF, f[2] = (w >> 20) & 0x3FF;
  } else {
    f[0] = (w >> 22) & 0x3FF, f[1] = (w >> 12) & 0x3FF, f[2] = (w >> 2) & 0x3FF;
  }
}

inline uint32_t V210Word(uint32_t low, uint32_t mid, uint32_t high) { return (high << 20) | (mid << 10) | low; }

// To nearest, ties to even (the default rounding mode, never changed).
inline int32_t RoundNearest(float x) { return int32_t(__builtin_nearbyintf(x)); }

struct EncTables {
  SSE_TablePtr rA, gA, bA, rB, gB, bB;
};
inline EncTables Enc8(bool rec709) {
  if (rec709)
    return {r_0_255_To_cby0crx_709_Table, g_0_255_To_cby0crx_709_Table, b_0_255_To_cby0crx_709_Table,
            r_0_255_To_xxxy1_709_Table,   g_0_255_To_xxxy1_709_Table,   b_0_255_To_xxxy1_709_Table};
  return {r_0_255_To_cby0crx_601_Table, g_0_255_To_cby0crx_601_Table, b_0_255_To_cby0crx_601_Table,
          r_0_255_To_xxxy1_601_Table,   g_0_255_To_xxxy1_601_Table,   b_0_255_To_xxxy1_601_Table};
}
inline EncTables Enc10(bool rec709) {
  EncTables t;
  if (rec709)
    SSE_Get_AdderTables_RGB10_CbYCrY10_709(t.rA, t.gA, t.bA, t.rB, t.gB, t.bB);
  else
    SSE_Get_AdderTables_RGB10_CbYCrY10_601(t.rA, t.gA, t.bA, t.rB, t.gB, t.bB);
  return t;
}

// The RGB to CbYCrY8 encoders: name, pair reader, Rec. 709.
#define SSE_TO_2VUY_KERNELS(X) \
  X(SSE_BGRA8_To_CbYCrY8_601, RdBGRA, false) \
  X(SSE_BGRA8_To_CbYCrY8_709, RdBGRA, true) \
  X(SSE_RGBA8_To_CbYCrY8_601, RdRGBA, false) \
  X(SSE_RGBA8_To_CbYCrY8_709, RdRGBA, true) \
  X(SSE_ARGB8_To_CbYCrY8_601, RdARGB, false) \
  X(SSE_ARGB8_To_CbYCrY8_709, RdARGB, true) \
  X(SSE_B64A_To_CbYCrY8_601, RdB64A, false) \
  X(SSE_B64A_To_CbYCrY8_709, RdB64A, true) \
  X(SSE_A64B_To_CbYCrY8_601, RdA64B, false) \
  X(SSE_A64B_To_CbYCrY8_709, RdA64B, true) \
  X(SSE_BGRF_To_CbYCrY8_601, RdBGRF, false) \
  X(SSE_BGRF_To_CbYCrY8_709, RdBGRF, true) \
  X(SSE_FRGB_To_CbYCrY8_601, RdFRGB, false) \
  X(SSE_FRGB_To_CbYCrY8_709, RdFRGB, true) \
  X(SSE_DPX_BE_To_CbYCrY8_601, RdDpxBE, false) \
  X(SSE_DPX_BE_To_CbYCrY8_709, RdDpxBE, true) \
  X(SSE_DPX_LE_To_CbYCrY8_601, RdDpxLE, false) \
  X(SSE_DPX_LE_To_CbYCrY8_709, RdDpxLE, true) \
  X(SSE_RGB48_LE_To_CbYCrY8601, RdRgb48, false) \
  X(SSE_RGB48_LE_To_CbYCrY8709, RdRgb48, true)
#define SSE_DEFINE_TO_2VUY(name, reader, rec709) \
  void name(void* d, const void* s, int32_t w) { To2vuy<reader, rec709>(d, s, w); }
#define SSE_DEFINE_2VUY_KERNELS                                                                              \
  SSE_TO_2VUY_KERNELS(SSE_DEFINE_TO_2VUY)                                                                    \
  void SSE_CbYCrY8_601_To_RGBA8(void* d, const void* s, int32_t w) { From2vuy<Out::RGBA, false>(d, s, w); } \
  void SSE_CbYCrY8_601_To_BGRA8(void* d, const void* s, int32_t w) { From2vuy<Out::BGRA, false>(d, s, w); } \
  void SSE_CbYCrY8_709_To_BGRA8(void* d, const void* s, int32_t w) { From2vuy<Out::BGRA, true>(d, s, w); }

struct DecTables {
  SSE_TablePtr y, cb, cr;
};

// Sum, limit to [lower, upper] (min first), hand out the integer lanes.
template <bool Truncate>
void DecodePixel(const DecTables& t, uint32_t y, uint32_t cb, uint32_t cr, float maxValue, int32_t* v) {
  const float lower[4] = {maxValue, 0, 0, 0};
  for (int l = 0; l < 4; ++l) {
    float s = t.y[y].v[l] + t.cb[cb].v[l];
    s = s + t.cr[cr].v[l];
    s = MinPs(s, maxValue);
    s = MaxPs(s, lower[l]);
    v[l] = Truncate ? int32_t(s) : RoundNearest(s);
  }
}

// The 2 * width components of a 10-bit 4:2:2 line, read one field at a time
// from the words the line holds.
template <Words L>
struct Stream {
  const uint8_t* src;
  uint32_t fields;  // 3 * words held
  uint32_t Comp(uint32_t k) const {
    uint32_t f[3];
    Fields<L>(Ld32(src + 4 * (k / 3)), f);
    return f[k % 3];
  }
  uint32_t Cb(uint32_t pair) const { return Comp(4 * pair); }
  // An odd-width line ends before its last Cr; the pair before lends its own.
  uint32_t Cr(uint32_t pair) const {
    while (4 * pair + 2 >= fields && pair > 0) --pair;
    return Comp(4 * pair + 2);
  }
};

// Decodes pixels first, first + 1 (or + 2 at half resolution) ... of a line
// of width w into dst, which receives the first of them.
template <Words L, Out O, bool Half>
void DecodeRange(void* dst, const void* src, int32_t w, int32_t first, const DecTables& t, float maxValue) {
  if (w <= 0) return;
  const uint32_t fields = uint32_t((2 * uint64_t(w) + 2) / 3 * 3);
  const Stream<L> st{static_cast<const uint8_t*>(src), fields};
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (uint32_t p = uint32_t(first); p < uint32_t(w); p += Half ? 2 : 1) {
    const uint32_t q = p / 2;
    uint32_t cb = st.Cb(q), cr = st.Cr(q);
    // An odd pixel takes the mean of its pair's chroma and the next pair's;
    // the last pixel of a line has no next pair and keeps its own.
    if ((p & 1) && p + 1 < uint32_t(w)) {
      cb = (cb + st.Cb(q + 1)) >> 1;
      cr = (cr + st.Cr(q + 1)) >> 1;
    }
    int32_t v[4];
    DecodePixel<true>(t, st.Comp(2 * p + 1), cb, cr, maxValue, v);
    PutPixel<O>(d, v);
    d += 4;
  }
}


}  // namespace
}  // namespace sse_detail
