// The plain C++ path of every line kernel: the fallback on processors
// without the vector instruction sets, and the reference the vector paths
// must match bit for bit. Each lane of a table sum is added in the same
// order as the vector paths add their four lanes at once.
#include "sseutil.h"
#include "sseutil_paths.h"
#include "sseutil_pixel.h"

namespace sse_detail {
namespace plain {
namespace {

// ---- 8-bit, 16-bit and float RGB ----------------------------------------

template <int I0, int I1, int I2, int I3>
void Reorder(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < w; ++i, d += 4, s += 4) {
    // All four bytes are read before one is written, so dst may be the same buffer as src. With
    // indexes 3, 2, 1, 0 a direct copy would overwrite s[0] with s[3] and have nothing left to put
    // in d[3]. Template index k names the source byte for output byte k.
    const uint8_t p[4] = {s[0], s[1], s[2], s[3]};
    d[0] = p[I0], d[1] = p[I1], d[2] = p[I2], d[3] = p[I3];
  }
}

// R, G and B are the byte positions of the channels inside a 4-byte source pixel; the fourth byte
// is dropped.
template <int R, int G, int B, bool BE>
void Rgb8ToDpx(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < w; ++i, d += 4, s += 4) {
    // Widening by two zero bits turns 255 into 1020, not 1023. The vector path reaches the same
    // word by moving each byte into the top eight bits of its 10-bit field, so filling the low
    // bits here would break the match.
    uint32_t word = DpxWord(uint32_t(s[R]) << 2, uint32_t(s[G]) << 2, uint32_t(s[B]) << 2);
    // The word is built in processor order; the swap puts its most significant byte, the top of
    // the red field, first in memory.
    St32(d, BE ? __builtin_bswap32(word) : word);
  }
}

template <int R, int G, int B, bool BE>
void Rgb16ToDpx(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < w; ++i, d += 4, s += 8) {
    // k counts 16-bit channels, not bytes. Full scale is 0x7FFF: the limit comes before the shift
    // so that anything above it still yields 1023, while 0x4000 gives 512. Without the limit
    // 0x8000 would give 1024, one bit too wide for the field.
    auto c = [&](int k) { return MinU(Ld16(s + 2 * k), 0x7FFF) >> 5; };
    const uint32_t word = DpxWord(c(R), c(G), c(B));
    St32(d, BE ? __builtin_bswap32(word) : word);
  }
}

template <int O0, int O1, int O2, int O3>
void Rgb16To8(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < w; ++i, d += 4, s += 8) {
    // 0x7F80 >> 7 is exactly 255. Unlimited, 0x8000 would shift to 256 and the cast to a byte
    // would turn full brightness into 0. Alpha goes through the same scale as the colours.
    auto c = [&](int k) { return uint8_t(MinU(Ld16(s + 2 * k), 0x7F80) >> 7); };
    d[0] = c(O0), d[1] = c(O1), d[2] = c(O2), d[3] = c(O3);
  }
}

template <int R, int G, int B, bool BE>
void FloatToDpx(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < w; ++i, d += 4, s += 16) {
    // Must agree with FloatCodes of the SSE4.1 path: multiply, limit to 0..1023, truncate. So 0.5
    // becomes 511.5 and then 511, and values outside 0..1 end at the nearest limit.
    auto c = [&](int k) { return FloatCode(LdF(s + 4 * k), 1023.0f); };
    const uint32_t word = DpxWord(c(R), c(G), c(B));
    St32(d, BE ? __builtin_bswap32(word) : word);
  }
}

template <int O0, int O1, int O2, int O3>
void FloatTo8(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < w; ++i, d += 4, s += 16) {
    // Same rule at 8-bit scale: 1.0 gives 255 and 0.5 gives 127, since 127.5 is truncated rather
    // than rounded.
    auto c = [&](int k) { return uint8_t(FloatCode(LdF(s + 4 * k), 255.0f)); };
    d[0] = c(O0), d[1] = c(O1), d[2] = c(O2), d[3] = c(O3);
  }
}

// Takes the word in processor order, so big-endian callers swap first. Each shift brings the top
// eight bits of a 10-bit field to the bottom and the cast cuts off the fields above it; the low
// two bits are lost. A byte widened by Rgb8ToDpx therefore comes back unchanged: 200 becomes 800
// and then 200 again.
void PutDpxAsBgra(uint8_t* d, uint32_t word) {
  d[0] = uint8_t(word >> 4), d[1] = uint8_t(word >> 14), d[2] = uint8_t(word >> 24), d[3] = 255;
}

template <bool BE>
void DpxToBgra(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t i = 0; i < w; ++i, d += 4, s += 4) {
    const uint32_t word = Ld32(s);
    PutDpxAsBgra(d, BE ? __builtin_bswap32(word) : word);
  }
}

// Every second source pixel, starting with the first.
template <bool BE>
void DpxToBgraHalf(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // w counts source pixels, and the output has half as many, rounded up: w = 5 reads pixels 0, 2
  // and 4 and writes three.
  for (int32_t i = 0; i < w; i += 2, d += 4, s += 8) {
    const uint32_t word = Ld32(s);
    PutDpxAsBgra(d, BE ? __builtin_bswap32(word) : word);
  }
}

void Rgb48ToBgra(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // Bytes 1, 3 and 5 are the high bytes of the little-endian red, green and blue, so the value is
  // cut to its top eight bits. Here 0xFFFF is full scale, unlike the 16-bit formats above that
  // reach it at half that range.
  for (int32_t i = 0; i < w; ++i, d += 4, s += 6) d[0] = s[5], d[1] = s[3], d[2] = s[1], d[3] = 255;
}

// ---- RGB to YCbCr 4:2:2 ---------------------------------------------------

// One pair's lanes (Y1, Cr, Y0, Cb), offset and limited, not yet rounded.
void EncodePair(const EncTables& t, const uint32_t* c, const float* off, const float* lo, const float* hi,
                float* out) {
  for (int l = 0; l < 4; ++l) {
    // c holds red, green and blue of the pair's first pixel, then of the second; the A tables
    // serve the first and the B tables the second. Float addition is not associative, so
    // regrouping these sums could change the last bit and, after rounding, the output code.
    float s = t.rA[c[0]].v[l] + t.gA[c[1]].v[l];
    s = s + t.bA[c[2]].v[l];
    s = s + t.rB[c[3]].v[l];
    s = s + t.gB[c[4]].v[l];
    s = s + t.bB[c[5]].v[l];
    s = s + off[l];
    s = MaxPs(s, lo[l]);
    out[l] = MinPs(s, hi[l]);
  }
}

template <class Rd, bool Rec709>
void To2vuy(void* dst, const void* src, int32_t w) {
  static const float off[4] = {16, 128, 16, 128}, lo[4] = {16, 16, 16, 16}, hi[4] = {235, 240, 235, 240};
  const EncTables t = Enc8(Rec709);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // An odd last pixel has no partner and gets no output: w = 5 encodes two pairs and writes 8
  // bytes.
  for (int32_t k = 0; k < w / 2; ++k, s += Rd::kPair, d += 4) {
    uint32_t c[6];
    Rd::Read(s, c);
    float e[4];
    EncodePair(t, c, off, lo, hi, e);
    // The lanes run Y1, Cr, Y0, Cb, so they are stored from last to first to give the byte order
    // Cb, Y0, Cr, Y1. The limits of EncodePair keep each value within a byte. RoundNearest has to
    // agree with _mm_cvtps_epi32, which by default rounds halves to even: 16.5 gives 16.
    d[0] = uint8_t(RoundNearest(e[3])), d[1] = uint8_t(RoundNearest(e[2]));
    d[2] = uint8_t(RoundNearest(e[1])), d[3] = uint8_t(RoundNearest(e[0]));
  }
}

// Lays the twelve components of six pixels out in stream order Cb, Y, Cr, Y, three to a word with
// the first in the lowest bits. Word 1 thus starts with the second luma of pair 0 and goes on with
// Cb and the first luma of pair 1.
void PackGroup(const int32_t (&p)[3][4], uint32_t* words) {
  // Lanes: 0 Y1, 1 Cr, 2 Y0, 3 Cb.
  words[0] = V210Word(p[0][3], p[0][2], p[0][1]);
  words[1] = V210Word(p[0][0], p[1][3], p[1][2]);
  words[2] = V210Word(p[1][1], p[1][0], p[2][3]);
  words[3] = V210Word(p[2][2], p[2][1], p[2][0]);
}

template <class Rd, bool Rec709>
void ToV210(void* dst, const void* src, int32_t w) {
  // Offsets and limits are four times those of the 8-bit encoder: 16 becomes 64, 128 becomes 512,
  // 235 becomes 940 and 240 becomes 960.
  static const float off[4] = {64, 512, 64, 512}, lo[4] = {64, 64, 64, 64}, hi[4] = {940, 960, 940, 960};
  const EncTables t = Enc10(Rec709);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // Encodes three pairs into four words. Whole groups and the padded last one both come through
  // here, so they cannot differ in rounding or packing.
  auto group = [&](const uint8_t* in, uint32_t* words) {
    int32_t p[3][4];
    for (int k = 0; k < 3; ++k) {
      uint32_t c[6];
      Rd::Read(in + k * Rd::kPair, c);
      float e[4];
      EncodePair(t, c, off, lo, hi, e);
      for (int l = 0; l < 4; ++l) p[k][l] = RoundNearest(e[l]);
    }
    PackGroup(p, words);
  };
  // A negative width would otherwise reach the tail below as a negative r, which turns into a huge
  // size in the copy.
  if (w <= 0) return;
  const int32_t groups = w / 6;
  for (int32_t g = 0; g < groups; ++g, s += 3 * Rd::kPair, d += 16) {
    uint32_t words[4];
    group(s, words);
    std::memcpy(d, words, 16);
  }
  // Between 0 and 5 pixels are left; w = 1280 makes 213 groups and leaves 2. The loop has already
  // moved s and d to the first of them.
  const int32_t r = w - 6 * groups;
  if (r == 0) return;
  // The last pixels through a zeroed group; only the words the line holds are written.
  uint8_t staged[3 * Rd::kPair] = {};
  // kPair / 2 is the size of one pixel, so exactly the r remaining pixels are read and nothing
  // beyond the line. For an odd r the second pixel of the last pair stays zero.
  std::memcpy(staged, s, size_t(r) * (Rd::kPair / 2));
  uint32_t words[4];
  group(staged, words);
  std::memcpy(d, words, SSE_Packed422_10_LineBytes(r));
}

// ---- YCbCr 4:2:2 to RGB -----------------------------------------------------

template <Out O>
void Decode2vuy(void* dst, const void* src, int32_t w, const DecTables& t) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  const int32_t pairs = w / 2;
  for (int32_t k = 0; k < pairs; ++k, s += 4) {
    const uint32_t cb = s[0], y0 = s[1], cr = s[2], y1 = s[3];
    // The last pair has no successor, so its own chroma stands in for the next one. This also
    // keeps s[4] and s[6] from being read past the end of the line.
    const bool last = k == pairs - 1;
    const uint32_t cbN = last ? cb : s[4], crN = last ? cr : s[6];
    int32_t v[4];
    // The first pixel of a pair uses the stored chroma as it is. The vector path decodes these
    // 8-bit sources with Truncate false as well, so both round to nearest, unlike the 10-bit
    // decoders.
    DecodePixel<false>(t, y0, cb, cr, 255.0f, v);
    PutPixel<O>(d, v);
    d += 4;
    // The second pixel lies between two chroma samples and takes their mean, cut to an integer
    // because it indexes a table: 100 and 103 give 101.
    DecodePixel<false>(t, y1, (cb + cbN) >> 1, (cr + crN) >> 1, 255.0f, v);
    PutPixel<O>(d, v);
    d += 4;
  }
}

template <Out O, bool Rec709>
void From2vuy(void* dst, const void* src, int32_t w) {
  DecTables t;
  if (Rec709)
    SSE_Get_AdderTables_CbYCrY8_RGB8_709(t.y, t.cb, t.cr);
  else
    SSE_Get_AdderTables_CbYCrY8_RGB8_601(t.y, t.cb, t.cr);
  Decode2vuy<O>(dst, src, w, t);
}

template <Out O, int Table>
void FromV210(void* dst, const void* src, int32_t w) {
  DecTables t;
  if (Table == 601)
    SSE_Get_AdderTables_CbYCrY10_RGBA8_601(t.y, t.cb, t.cr);
  else if (Table == 709)
    SSE_Get_AdderTables_CbYCrY10_RGBA8_709(t.y, t.cb, t.cr);
  else
    SSE_Get_AdderTables_CbYCrY10_RGB10_709(t.y, t.cb, t.cr);
  // The limit has to fit the scale of the chosen tables: 1023 for the 10-bit output, 255
  // otherwise. The 0 is the first pixel to decode; the vector path calls the same routine with a
  // later start to finish its lines.
  DecodeRange<Words::V210, O, false>(dst, src, w, 0, t, Table == 10 ? 1023.0f : 255.0f);
}

template <Words L, bool Half>
void FromDpxYuv(void* dst, const void* src, int32_t w) {
  DecTables t;
  SSE_Get_AdderTables_CbYCrY10_RGBA8_709(t.y, t.cb, t.cr);
  // w stays the source width even when Half is set.
  DecodeRange<L, Out::BGRA, Half>(dst, src, w, 0, t, 255.0f);
}

}  // namespace

// ---- The kernels --------------------------------------------------------------

void SSE_BGRA8_To_ARGB8(void* d, const void* s, int32_t w) { Reorder<3, 2, 1, 0>(d, s, w); }
void SSE_BGRA8_To_RGBA8(void* d, const void* s, int32_t w) { Reorder<2, 1, 0, 3>(d, s, w); }
void SSE_ARGB8_To_BGRA8(void* d, const void* s, int32_t w) { Reorder<3, 2, 1, 0>(d, s, w); }
// A rotation by one byte, undone by the 3, 0, 1, 2 of SSE_RGBA8_To_ARGB8. The full reversal and
// the red-blue swap used by the other four are their own inverses, which is why those pairs share
// arguments.
void SSE_ARGB8_To_RGBA8(void* d, const void* s, int32_t w) { Reorder<1, 2, 3, 0>(d, s, w); }
void SSE_RGBA8_To_BGRA8(void* d, const void* s, int32_t w) { Reorder<2, 1, 0, 3>(d, s, w); }
void SSE_RGBA8_To_ARGB8(void* d, const void* s, int32_t w) { Reorder<3, 0, 1, 2>(d, s, w); }

void SSE_BGRA8_To_DPX_LE(void* d, const void* s, int32_t w) { Rgb8ToDpx<2, 1, 0, false>(d, s, w); }
void SSE_BGRA8_To_DPX_BE(void* d, const void* s, int32_t w) { Rgb8ToDpx<2, 1, 0, true>(d, s, w); }
void SSE_ARGB8_To_DPX_LE(void* d, const void* s, int32_t w) { Rgb8ToDpx<1, 2, 3, false>(d, s, w); }
void SSE_ARGB8_To_DPX_BE(void* d, const void* s, int32_t w) { Rgb8ToDpx<1, 2, 3, true>(d, s, w); }
void SSE_RGBA8_To_DPX_LE(void* d, const void* s, int32_t w) { Rgb8ToDpx<0, 1, 2, false>(d, s, w); }
void SSE_RGBA8_To_DPX_BE(void* d, const void* s, int32_t w) { Rgb8ToDpx<0, 1, 2, true>(d, s, w); }

// The arguments count 16-bit channels here: red is channel 2 in B64A and channel 1 in A64B, whose
// channel 0 is the alpha.
void SSE_B64A_To_DPX_LE(void* d, const void* s, int32_t w) { Rgb16ToDpx<2, 1, 0, false>(d, s, w); }
void SSE_B64A_To_DPX_BE(void* d, const void* s, int32_t w) { Rgb16ToDpx<2, 1, 0, true>(d, s, w); }
void SSE_A64B_To_DPX_LE(void* d, const void* s, int32_t w) { Rgb16ToDpx<1, 2, 3, false>(d, s, w); }
void SSE_A64B_To_DPX_BE(void* d, const void* s, int32_t w) { Rgb16ToDpx<1, 2, 3, true>(d, s, w); }
void SSE_B64A_To_ARGB8(void* d, const void* s, int32_t w) { Rgb16To8<3, 2, 1, 0>(d, s, w); }
void SSE_B64A_To_RGBA8(void* d, const void* s, int32_t w) { Rgb16To8<2, 1, 0, 3>(d, s, w); }
void SSE_B64A_To_BGRA8(void* d, const void* s, int32_t w) { Rgb16To8<0, 1, 2, 3>(d, s, w); }
void SSE_A64B_To_ARGB8(void* d, const void* s, int32_t w) { Rgb16To8<0, 1, 2, 3>(d, s, w); }
void SSE_A64B_To_RGBA8(void* d, const void* s, int32_t w) { Rgb16To8<1, 2, 3, 0>(d, s, w); }
void SSE_A64B_To_BGRA8(void* d, const void* s, int32_t w) { Rgb16To8<3, 2, 1, 0>(d, s, w); }
void SSE_BGRF_To_DPX_LE(void* d, const void* s, int32_t w) { FloatToDpx<2, 1, 0, false>(d, s, w); }
void SSE_BGRF_To_DPX_BE(void* d, const void* s, int32_t w) { FloatToDpx<2, 1, 0, true>(d, s, w); }
void SSE_FRGB_To_DPX_LE(void* d, const void* s, int32_t w) { FloatToDpx<1, 2, 3, false>(d, s, w); }
void SSE_FRGB_To_DPX_BE(void* d, const void* s, int32_t w) { FloatToDpx<1, 2, 3, true>(d, s, w); }
void SSE_BGRF_To_ARGB8(void* d, const void* s, int32_t w) { FloatTo8<3, 2, 1, 0>(d, s, w); }
void SSE_BGRF_To_RGBA8(void* d, const void* s, int32_t w) { FloatTo8<2, 1, 0, 3>(d, s, w); }
void SSE_BGRF_To_BGRA8(void* d, const void* s, int32_t w) { FloatTo8<0, 1, 2, 3>(d, s, w); }
void SSE_FRGB_To_ARGB8(void* d, const void* s, int32_t w) { FloatTo8<0, 1, 2, 3>(d, s, w); }
void SSE_FRGB_To_RGBA8(void* d, const void* s, int32_t w) { FloatTo8<1, 2, 3, 0>(d, s, w); }
void SSE_FRGB_To_BGRA8(void* d, const void* s, int32_t w) { FloatTo8<3, 2, 1, 0>(d, s, w); }

void SSE_DPX_BGRA8_LE(void* d, const void* s, int32_t w) { DpxToBgra<false>(d, s, w); }
void SSE_DPX_BGRA8_BE(void* d, const void* s, int32_t w) { DpxToBgra<true>(d, s, w); }
void SSE_DPX_LE_To_BGRA8_HalfRes(void* d, const void* s, int32_t w) { DpxToBgraHalf<false>(d, s, w); }
void SSE_DPX_BE_To_BGRA8_HalfRes(void* d, const void* s, int32_t w) { DpxToBgraHalf<true>(d, s, w); }
void SSE_RGB48_LE_To_BGRA8(void* d, const void* s, int32_t w) { Rgb48ToBgra(d, s, w); }

// The CbYCrY8 encoders and decoders over this path's To2vuy and From2vuy.
SSE_DEFINE_2VUY_KERNELS

void SSE_CbYCrY8_To_v210(void* dst, const void* src, int32_t w) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  if (w <= 0) return;
  const int32_t groups = w / 6;
  // Source bytes already stand in v210 component order, so 12 bytes fill four words in sequence,
  // each widened by two zero bits: 235 becomes 940.
  for (int32_t g = 0; g < groups; ++g, s += 12, d += 16)
    for (int j = 0; j < 4; ++j)
      St32(d + 4 * j, V210Word(uint32_t(s[3 * j]) << 2, uint32_t(s[3 * j + 1]) << 2, uint32_t(s[3 * j + 2]) << 2));
  const int32_t r = w - 6 * groups;
  if (r < 2) return;  // a lone last pixel has no pair to carry it
  // The 2r components the line holds; fields past them are 0.
  uint8_t c[12] = {};
  std::memcpy(c, s, size_t(2 * r));
  const size_t words = SSE_Packed422_10_LineBytes(r) / 4;
  // Word j reads c[3j] to c[3j + 2], so the twelve staged bytes cover at most four words.
  for (size_t j = 0; j < words; ++j)
    St32(d + 4 * j, V210Word(uint32_t(c[3 * j]) << 2, uint32_t(c[3 * j + 1]) << 2, uint32_t(c[3 * j + 2]) << 2));
}

void SSE_BGRA8_To_v210_601(void* d, const void* s, int32_t w) { ToV210<Rd10BGRA, false>(d, s, w); }
void SSE_BGRA8_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10BGRA, true>(d, s, w); }
void SSE_RGBA8_To_v210_601(void* d, const void* s, int32_t w) { ToV210<Rd10RGBA, false>(d, s, w); }
void SSE_RGBA8_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10RGBA, true>(d, s, w); }
void SSE_ARGB8_To_v210_601(void* d, const void* s, int32_t w) { ToV210<Rd10ARGB, false>(d, s, w); }
void SSE_ARGB8_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10ARGB, true>(d, s, w); }
void SSE_B64A_To_v210_601(void* d, const void* s, int32_t w) { ToV210<Rd10B64A, false>(d, s, w); }
void SSE_B64A_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10B64A, true>(d, s, w); }
void SSE_A64B_To_v210_601(void* d, const void* s, int32_t w) { ToV210<Rd10A64B, false>(d, s, w); }
void SSE_A64B_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10A64B, true>(d, s, w); }
void SSE_BGRF_To_v210_601(void* d, const void* s, int32_t w) { ToV210<Rd10BGRF, false>(d, s, w); }
void SSE_BGRF_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10BGRF, true>(d, s, w); }
void SSE_FRGB_To_v210_601(void* d, const void* s, int32_t w) { ToV210<Rd10FRGB, false>(d, s, w); }
void SSE_FRGB_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10FRGB, true>(d, s, w); }
void SSE_DPX_LE_To_v210_709(void* d, const void* s, int32_t w) { ToV210<Rd10DpxLE, true>(d, s, w); }
void SSE_RGB48_LE_To_v210_709(void* d, const void* s, int32_t w) { ToV210<RdRgb48To10, true>(d, s, w); }

void SSE_v210_601_To_RGBA8(void* d, const void* s, int32_t w) { FromV210<Out::RGBA, 601>(d, s, w); }
void SSE_v210_601_To_BGRA8(void* d, const void* s, int32_t w) { FromV210<Out::BGRA, 601>(d, s, w); }
void SSE_v210_601_To_ARGB8(void* d, const void* s, int32_t w) { FromV210<Out::ARGB, 601>(d, s, w); }
void SSE_v210_709_To_RGBA8(void* d, const void* s, int32_t w) { FromV210<Out::RGBA, 709>(d, s, w); }
void SSE_v210_709_To_BGRA8(void* d, const void* s, int32_t w) { FromV210<Out::BGRA, 709>(d, s, w); }
void SSE_v210_709_To_ARGB8(void* d, const void* s, int32_t w) { FromV210<Out::ARGB, 709>(d, s, w); }
// Table 10 selects the 10-bit Rec. 709 tables together with the 1023 limit; the 8-bit outputs
// above name their matrix instead.
void SSE_v210_709_To_DPX_LE(void* d, const void* s, int32_t w) { FromV210<Out::DpxLE, 10>(d, s, w); }
void SSE_v210_709_To_DPX_BE(void* d, const void* s, int32_t w) { FromV210<Out::DpxBE, 10>(d, s, w); }

void SSE_DPX_LE_CbYCrY10_709_To_BGRA8(void* d, const void* s, int32_t w) { FromDpxYuv<Words::DpxLE, false>(d, s, w); }
void SSE_DPX_BE_CbYCrY10_709_To_BGRA8(void* d, const void* s, int32_t w) { FromDpxYuv<Words::DpxBE, false>(d, s, w); }
void SSE_DPX_LE_CbYCrY10_709_To_BGRA8_HalfRes(void* d, const void* s, int32_t w) {
  FromDpxYuv<Words::DpxLE, true>(d, s, w);
}
void SSE_DPX_BE_CbYCrY10_709_To_BGRA8_HalfRes(void* d, const void* s, int32_t w) {
  FromDpxYuv<Words::DpxBE, true>(d, s, w);
}

void SSE_CanonAligned_to_CanonRaw(void* dst, const void* src, int32_t width) {
  uint8_t* r = static_cast<uint8_t*>(dst);
  const uint8_t* a = static_cast<const uint8_t*>(src);
  // This width is copied as it is, 4116 words of 4 bytes. Any other value takes the fixed layout
  // below, whose sizes do not depend on width: it reads source words up to index 3859 and writes
  // words up to index 3858.
  if (width == 4116) {
    std::memcpy(r, a, 16464);
    return;
  }
  // The source is three runs that start 1287 words apart. Each word carries three 10-bit fields at
  // bits 2, 12 and 22.
  auto A0 = [&](int j) { return Ld32(a + 4 * j); };
  auto A1 = [&](int j) { return Ld32(a + 4 * (1287 + j)); };
  auto A2 = [&](int j) { return Ld32(a + 4 * (2574 + j)); };
  auto R = [&](int j, uint32_t v) { St32(r + 4 * j, v); };
  std::memcpy(r, a, 1286 * 4);
  // The first run ends in a word with only two fields in use. The mask keeps those, and the lowest
  // field of the second run moves up by 20 bits into the free top place. The parts share no bits,
  // so adding them is the same as a bitwise or.
  R(1286, (A0(1286) & 0x003FFFFCu) + ((A1(0) & 0xFFCu) << 20));
  // From here the second run is out of step by one field: each output word joins the upper two
  // fields of one source word with the lowest field of the next. For j = 1 these are the upper
  // fields of A1(0), whose lowest went into word 1286, and the lowest field of A1(1).
  for (int j = 1; j <= 1285; ++j) R(1286 + j, ((A1(j - 1) & 0xFFFFF000u) >> 10) + ((A1(j) & 0xFFCu) << 20));
  R(2572, (A1(1286) & 0xFFC00000u) + ((A2(0) >> 10) & 0x003FFFFCu));
  for (int j = 0; j <= 1285; ++j) {
    const uint32_t p = j == 0 ? A2(0) : A2(j - 1);
    R(2573 + j, ((p & 0xFFC00000u) >> 20) + ((A2(j) & 0x003FFFFCu) << 10));
  }
}

}  // namespace plain
}  // namespace sse_detail
