// The SSE4.1 path (with SSSE3 byte shuffles) of the line kernels. Built with
// -msse4.1 and run only when the processor has SSE3, SSSE3 and SSE4.1. The
// last pixels of a line, fewer than one vector step, go through the plain
// kernel, so both paths share one definition of every edge.
#include "sseutil.h"
#include "sseutil_paths.h"
#include "sseutil_simd.h"

namespace sse_detail {
namespace sse41 {
namespace {

// Runs step over whole vector steps of n pixels and leaves the rest of the
// line, from pixel first on, to the plain kernel.
template <int N, int InBytes, int OutBytes, class Step>
void Steps(uint8_t* d, const uint8_t* s, int32_t w, SSE_LineKernel tail, Step step) {
  // N is in source pixels, InBytes and OutBytes are per source pixel. For w = 10 and N = 4 there
  // are two steps and 2 pixels for the tail; a width of zero or less runs neither.
  const int32_t steps = w > 0 ? w / N : 0;
  // d and s are this function's own copies, so after the loop they point at the first pixel not
  // yet converted, just where the tail has to begin.
  for (int32_t i = 0; i < steps; ++i, s += N * InBytes, d += N * OutBytes) step(d, s);
  const int32_t rest = w - steps * N;
  if (rest > 0) tail(d, s, rest);
}

// ---- 8-bit, 16-bit and float RGB ----------------------------------------

template <int I0, int I1, int I2, int I3>
void Reorder(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  // The shuffle control is built once per line, outside the loop. Each step loads 16 bytes before
  // it stores 16, so converting a line in place works here as in the plain kernel.
  const __m128i ctrl = Gather4(I0, I1, I2, I3);
  Steps<4, 4, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                 [&](uint8_t* d, const uint8_t* s) { Store(d, _mm_shuffle_epi8(Load(s), ctrl)); });
}

// 32-bit lanes B | G << 8 | R << 16 to DPX words.
inline __m128i DpxFromBgr(__m128i v) {
  // Red moves from bits 16-23 to 24-31, green from 8-15 to 14-21 and blue from 0-7 to 4-11: the
  // top eight bits of each 10-bit field, with the low two left 0. That equals the plain path's
  // widening by 2 followed by its field shift.
  const __m128i r = _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x00FF0000)), 8);
  const __m128i g = _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x0000FF00)), 6);
  const __m128i b = _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(0x000000FF)), 4);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

template <int R, int G, int B, bool BE>
void Rgb8ToDpx(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  // Whatever the source order, the shuffle brings blue, green and red to bytes 0, 1 and 2 as
  // DpxFromBgr expects. The -1 makes the fourth byte zero.
  const __m128i ctrl = Gather4(B, G, R, -1), swap = SwapWords();
  Steps<4, 4, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                 [&](uint8_t* d, const uint8_t* s) {
                   __m128i v = DpxFromBgr(_mm_shuffle_epi8(Load(s), ctrl));
                   if (BE) v = _mm_shuffle_epi8(v, swap);
                   Store(d, v);
                 });
}

// 16-bit channel k of the two pixels of a vector into 32-bit lanes a, b
// (pixel 0, pixel 1) of a shuffle control; other lanes zero.
inline __m128i Words16To32(int k0, int k1, int k2, int k3) {
  // A control byte with its top bit set makes the shuffle write zero. The -128 in the upper half
  // of each lane thus zero-extends the 16-bit channel, and a negative k clears the whole lane.
  auto w = [](int k, int byte) { return char(k < 0 ? -128 : 2 * k + byte); };
  return _mm_setr_epi8(w(k0, 0), w(k0, 1), -128, -128, w(k1, 0), w(k1, 1), -128, -128, w(k2, 0), w(k2, 1), -128, -128,
                       w(k3, 0), w(k3, 1), -128, -128);
}

template <int R, int G, int B, bool BE>
void Rgb16ToDpx(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  // One vector holds two pixels of four channels, so channel R of the second is word 4 + R. rg
  // gathers both reds, then both greens; bb puts both blues in the low half.
  const __m128i rg = Words16To32(R, 4 + R, G, 4 + G), bb = Words16To32(B, 4 + B, -1, -1);
  // The limit is applied with the unsigned minimum. A signed one would see 0x8000 and above as
  // negative and let them through unlimited.
  const __m128i limit = _mm_set1_epi16(0x7FFF), swap = SwapWords();
  Steps<4, 8, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                 [&](uint8_t* d, const uint8_t* s) {
                   const __m128i v0 = _mm_srli_epi16(_mm_min_epu16(Load(s), limit), 5);
                   const __m128i v1 = _mm_srli_epi16(_mm_min_epu16(Load(s + 16), limit), 5);
                   // a holds R0, R1, G0, G1 and b holds R2, R3, G2, G3. Joining their low halves
                   // gives the four reds in pixel order, joining the high halves the four greens.
                   const __m128i a = _mm_shuffle_epi8(v0, rg), b = _mm_shuffle_epi8(v1, rg);
                   const __m128i r = _mm_unpacklo_epi64(a, b), g = _mm_unpackhi_epi64(a, b);
                   const __m128i bl = _mm_unpacklo_epi64(_mm_shuffle_epi8(v0, bb), _mm_shuffle_epi8(v1, bb));
                   // The codes are at most 1023 after the limit and shift, so the fields at bits
                   // 22, 12 and 2 cannot run into each other.
                   __m128i word = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 22), _mm_slli_epi32(g, 12)),
                                               _mm_slli_epi32(bl, 2));
                   if (BE) word = _mm_shuffle_epi8(word, swap);
                   Store(d, word);
                 });
}

template <int O0, int O1, int O2, int O3>
void Rgb16To8(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  // Shifted right by 7 this limit gives 255, so the packing below has nothing left to saturate and
  // only narrows the lanes.
  const __m128i limit = _mm_set1_epi16(0x7F80), ctrl = Gather4(O0, O1, O2, O3);
  Steps<4, 8, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                 [&](uint8_t* d, const uint8_t* s) {
                   const __m128i v0 = _mm_srli_epi16(_mm_min_epu16(Load(s), limit), 7);
                   const __m128i v1 = _mm_srli_epi16(_mm_min_epu16(Load(s + 16), limit), 7);
                   // Packing keeps the channel order of the source, four bytes to a pixel, so the
                   // O indexes apply unchanged to the packed bytes.
                   Store(d, _mm_shuffle_epi8(_mm_packus_epi16(v0, v1), ctrl));
                 });
}

// One float pixel scaled, limited below then above, truncated.
inline __m128i FloatCodes(const uint8_t* s, __m128 scale) {
  // Loads one pixel of four floats without needing alignment.
  __m128 v = _mm_mul_ps(_mm_loadu_ps(reinterpret_cast<const float*>(s)), scale);
  // Operand order matters: _mm_max_ps returns its second operand when either is NaN, so NaN
  // becomes 0. Limiting before the conversion also matters, as a float outside the int32 range
  // would convert to 0x80000000.
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), scale);
  return _mm_cvttps_epi32(v);
}

template <int R, int G, int B, bool BE>
void FloatToDpx(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  const __m128 scale = _mm_set1_ps(1023.0f);
  int32_t m[4] = {0, 0, 0, 0};
  // A multiplication by a power of two serves as a separate left shift for each lane, which SSE4.1
  // has no instruction for. The lane not named by R, G or B keeps the factor 0, so alpha vanishes
  // from the sum.
  m[R] = 1 << 22, m[G] = 1 << 12, m[B] = 1 << 2;
  const __m128i shifts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m)), swap = SwapWords();
  Steps<4, 16, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                  [&](uint8_t* d, const uint8_t* s) {
                    __m128i p[4];
                    for (int k = 0; k < 4; ++k) p[k] = _mm_mullo_epi32(FloatCodes(s + 16 * k, scale), shifts);
                    // Two rounds of horizontal adds sum the four lanes of each pixel into one word
                    // and keep the pixels in order. The fields do not overlap, so no carry passes
                    // between them.
                    __m128i word = _mm_hadd_epi32(_mm_hadd_epi32(p[0], p[1]), _mm_hadd_epi32(p[2], p[3]));
                    if (BE) word = _mm_shuffle_epi8(word, swap);
                    Store(d, word);
                  });
}

template <int O0, int O1, int O2, int O3>
void FloatTo8(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  const __m128 scale = _mm_set1_ps(255.0f);
  const __m128i ctrl = Gather4(O0, O1, O2, O3);
  Steps<4, 16, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                  [&](uint8_t* d, const uint8_t* s) {
                    // Both packing steps saturate, but FloatCodes has already held the values to
                    // 0..255, so they pass unchanged.
                    const __m128i a = _mm_packs_epi32(FloatCodes(s, scale), FloatCodes(s + 16, scale));
                    const __m128i b = _mm_packs_epi32(FloatCodes(s + 32, scale), FloatCodes(s + 48, scale));
                    Store(d, _mm_shuffle_epi8(_mm_packus_epi16(a, b), ctrl));
                  });
}

// DPX words to BGRA8: blue bits 11-4, green 21-14, red 31-24, alpha 255.
inline __m128i BgraFromDpx(__m128i v) {
  // Each shift lines the top eight bits of a field up with its output byte, and the mask removes
  // the two low bits and the neighbouring fields. A green field of 1023 fills bits 12-21; shifted
  // by 6 and masked it leaves 0xFF00.
  const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 4), _mm_set1_epi32(0xFF));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 6), _mm_set1_epi32(0xFF00));
  const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xFF0000));
  return _mm_or_si128(_mm_or_si128(b, g), _mm_or_si128(r, _mm_set1_epi32(int32_t(0xFF000000u))));
}

template <bool BE>
void DpxToBgra(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  const __m128i swap = SwapWords();
  Steps<4, 4, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                 [&](uint8_t* d, const uint8_t* s) {
                   __m128i v = Load(s);
                   // The swap has to come first, since BgraFromDpx looks for the fields in
                   // processor order.
                   if (BE) v = _mm_shuffle_epi8(v, swap);
                   Store(d, BgraFromDpx(v));
                 });
}

template <bool BE>
void DpxToBgraHalf(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  const __m128i swap = SwapWords();
  // Eight source pixels make four; the plain kernel takes the rest from an
  // even pixel on.
  Steps<8, 4, 2>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                 [&](uint8_t* d, const uint8_t* s) {
                   const __m128 a = _mm_castsi128_ps(Load(s)), b = _mm_castsi128_ps(Load(s + 16));
                   // Picks lanes 0 and 2 of each load, which are source pixels 0, 2, 4 and 6. The
                   // casts to float and back only change the type, not the bits.
                   __m128i v = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
                   if (BE) v = _mm_shuffle_epi8(v, swap);
                   Store(d, BgraFromDpx(v));
                 });
}

void Rgb48ToBgra(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  // Pixels 0 and 1 from bytes 0..15, pixels 2 and 3 from bytes 8..23.
  const __m128i lo = _mm_setr_epi8(5, 3, 1, -128, 11, 9, 7, -128, -128, -128, -128, -128, -128, -128, -128, -128);
  // These indexes count from byte 8 of the step. Pixel 2 starts at byte 12, so its high bytes 13,
  // 15 and 17 appear as 5, 7 and 9; pixel 3 starts at byte 18 and gives 11, 13 and 15.
  const __m128i hi = _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, 9, 7, 5, -128, 15, 13, 11, -128);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  // The second load reaches byte 23 of a 24-byte step: never past the step.
  Steps<4, 6, 4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), w, tail,
                 [&](uint8_t* d, const uint8_t* s) {
                   // Each shuffle writes zeros where the other places its pixels, so the or merges
                   // them without masking. The alpha bytes are zero in both and are set
                   // afterwards.
                   const __m128i v = _mm_or_si128(_mm_shuffle_epi8(Load(s), lo), _mm_shuffle_epi8(Load(s + 8), hi));
                   Store(d, _mm_or_si128(v, alpha));
                 });
}

// ---- RGB to YCbCr 4:2:2 ---------------------------------------------------

template <class Rd0, bool Rec709>
void To2vuy(void* dst, const void* src, int32_t w) {
  using Rd = VecReader<Rd0>;
  const EncTables t = Enc8(Rec709);
  // _mm_setr_ps lists lane 0 first, so the values follow the lane order Y1, Cr, Y0, Cb.
  const __m128 off = _mm_setr_ps(16, 128, 16, 128), lo = _mm_set1_ps(16), hi = _mm_setr_ps(235, 240, 235, 240);
  // Takes the low byte of lanes 3, 2, 1 and 0, which gives Cb, Y0, Cr, Y1 in the first four bytes.
  const __m128i order = _mm_setr_epi8(12, 8, 4, 0, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                      -128);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // There is no tail call: the loop handles one pair at a time, and an odd last pixel is left out
  // just as in the plain kernel.
  for (int32_t k = 0; k < w / 2; ++k, s += Rd::kPair, d += 4) {
    uint32_t c[6];
    Rd::Read(s, c);
    const __m128i v = _mm_shuffle_epi8(_mm_cvtps_epi32(EncodePair(t, c, off, lo, hi)), order);
    // Only the low four bytes are written. A full vector store would run 12 bytes past the last
    // pair of the line.
    const int32_t bytes = _mm_cvtsi128_si32(v);
    std::memcpy(d, &bytes, 4);
  }
}

template <class Rd0, bool Rec709>
void ToV210(void* dst, const void* src, int32_t w, SSE_LineKernel tail) {
  using Rd = VecReader<Rd0>;
  const EncTables t = Enc10(Rec709);
  const __m128 off = _mm_setr_ps(64, 512, 64, 512), lo = _mm_set1_ps(64), hi = _mm_setr_ps(940, 960, 940, 960);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  const int32_t groups = w > 0 ? w / 6 : 0;
  for (int32_t g = 0; g < groups; ++g, s += 3 * Rd::kPair, d += 16) {
    uint32_t c[3][6];
    Rd::Read(s, c[0]);
    Rd::Read(s + Rd::kPair, c[1]);
    Rd::Read(s + 2 * Rd::kPair, c[2]);
    // Three pairs fill the 16 bytes of a group exactly, so a full store is within the line.
    Store(d, PackGroup(EncodePair(t, c[0], off, lo, hi), EncodePair(t, c[1], off, lo, hi),
                       EncodePair(t, c[2], off, lo, hi)));
  }
  // One to five pixels remain. The plain kernel sees them as a short line of their own and pads
  // the group with zeros.
  if (w - 6 * groups > 0) tail(d, s, w - 6 * groups);
}

// ---- YCbCr 4:2:2 to RGB -----------------------------------------------------

template <Out O, bool Rec709>
void From2vuy(void* dst, const void* src, int32_t w) {
  // Besides the tables, the decoder holds limits whose lane 0 has 255 as both upper and lower
  // bound. Whatever the rows add up to there, alpha comes out as 255.
  const Decoder dec =
      MakeDecoder(Rec709 ? SSE_Get_AdderTables_CbYCrY8_RGB8_709 : SSE_Get_AdderTables_CbYCrY8_RGB8_601, 255.0f);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  const int32_t pairs = w / 2;
  for (int32_t k = 0; k < pairs; ++k, s += 4, d += 8) {
    const uint32_t cb = s[0], y0 = s[1], cr = s[2], y1 = s[3];
    const bool last = k == pairs - 1;
    // Without a following pair the chroma is repeated, so the last pixel is not interpolated and
    // no byte past the line is read.
    const uint32_t cbN = last ? cb : s[4], crN = last ? cr : s[6];
    // Each call turns two pixels into eight bytes, the first with its own chroma and the second
    // with the mean of this pair's and the next one's.
    StorePair<O>(d, dec.Pixel<false>(y0, cb, cr), dec.Pixel<false>(y1, (cb + cbN) >> 1, (cr + crN) >> 1));
  }
}

template <Words L, Out O, bool Half>
void Decode422_10(void* dst, const void* src, int32_t w, SSE_TableGetter3 getter, float maxValue) {
  if (w <= 0) return;
  // Built only once the width is known to be positive, so an empty line fetches no tables.
  const Decoder dec = MakeDecoder(getter, maxValue);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // Whole groups whose last pixel has a next pixel, so the next group's
  // first word is in the line; the rest through the scalar routine.
  const int32_t groups = (w - 1) / 6;
  // StorePair narrows lanes to bytes and would cut 10-bit codes down to 255, so DPX output has to
  // take the PutPixel route below.
  const bool dpxOut = O == Out::DpxLE || O == Out::DpxBE;
  // With w = 12 only one group runs here, although two are whole, because the second has no
  // following word to read. With w = 13 both do.
  for (int32_t g = 0; g < groups; ++g, s += 16) {
    const GroupIndexes gi = ReadGroup<L>(s);
    const uint32_t *y = gi.y, *cb = gi.cb, *cr = gi.cr;
    if (Half) {
      // The even pixels 0, 2 and 4 each have a chroma sample of their own, so half size needs no
      // interpolation and leaves the fourth chroma entry unused.
      const __m128i p0 = dec.Pixel<true>(y[0], cb[0], cr[0]), p2 = dec.Pixel<true>(y[2], cb[1], cr[1]);
      const __m128i p4 = dec.Pixel<true>(y[4], cb[2], cr[2]);
      // The two 8-byte stores overlap on pixel 2, which is written twice with the same value.
      // Together they cover exactly the 12 bytes of three pixels, where storing in two separate
      // halves would touch 16.
      StorePair<O>(d, p0, p2);
      StorePair<O>(d + 4, p2, p4);  // pixel 4 lands after pixel 2
      d += 12;
      continue;
    }
    uint32_t cbs[6], crs[6];
    for (int j = 0; j < 3; ++j) {
      cbs[2 * j] = cb[j], crs[2 * j] = cr[j];
      // For j = 2 this reads entry 3, the chroma of the next group, so pixel 5 is interpolated
      // across the group border. The shift drops the half, as in the 8-bit decoder.
      cbs[2 * j + 1] = (cb[j] + cb[j + 1]) >> 1, crs[2 * j + 1] = (cr[j] + cr[j + 1]) >> 1;
    }
    for (int j = 0; j < 6; j += 2) {
      // The 10-bit sources are truncated, while From2vuy rounds. DecodeRange finishes the same
      // line, so changing the mode here alone would make the last pixels differ from the rest.
      const __m128i a = dec.Pixel<true>(y[j], cbs[j], crs[j]), b = dec.Pixel<true>(y[j + 1], cbs[j + 1], crs[j + 1]);
      if (dpxOut) {
        int32_t v[8];
        // v takes the two pixels as four integer lanes each, the form PutPixel works on.
        Store(reinterpret_cast<uint8_t*>(v), a);
        Store(reinterpret_cast<uint8_t*>(v + 4), b);
        PutPixel<O>(d + 4 * j, v);
        PutPixel<O>(d + 4 * j + 4, v + 4);
      } else {
        StorePair<O>(d + 4 * j, a, b);
      }
    }
    d += 24;
  }
  DecTables t;
  // The same getter supplies the scalar routine, so the end of the line uses the same tables as
  // the groups before it.
  getter(t.y, t.cb, t.cr);
  // d has moved on to the next output pixel, but src is still the start of the line: the routine
  // is given the full width and the index of the first pixel left to do. In half size that index,
  // a multiple of 6, is even, so the choice of pixels goes on unbroken.
  DecodeRange<L, O, Half>(d, src, w, 6 * groups, t, maxValue);
}

}  // namespace

// ---- The kernels --------------------------------------------------------------

#define SSE41_TAIL(name, call) \
  void name(void* d, const void* s, int32_t w) { call(d, s, w, &plain::name); }
// The macro passes the plain kernel of the same name as the tail, so the two paths cannot be
// paired wrongly. Template arguments with commas need the extra parentheses, or the preprocessor
// would split them into several macro arguments.
SSE41_TAIL(SSE_BGRA8_To_ARGB8, (Reorder<3, 2, 1, 0>))
SSE41_TAIL(SSE_BGRA8_To_RGBA8, (Reorder<2, 1, 0, 3>))
SSE41_TAIL(SSE_ARGB8_To_BGRA8, (Reorder<3, 2, 1, 0>))
SSE41_TAIL(SSE_ARGB8_To_RGBA8, (Reorder<1, 2, 3, 0>))
SSE41_TAIL(SSE_RGBA8_To_BGRA8, (Reorder<2, 1, 0, 3>))
SSE41_TAIL(SSE_RGBA8_To_ARGB8, (Reorder<3, 0, 1, 2>))
SSE41_TAIL(SSE_BGRA8_To_DPX_LE, (Rgb8ToDpx<2, 1, 0, false>))
SSE41_TAIL(SSE_BGRA8_To_DPX_BE, (Rgb8ToDpx<2, 1, 0, true>))
SSE41_TAIL(SSE_ARGB8_To_DPX_LE, (Rgb8ToDpx<1, 2, 3, false>))
SSE41_TAIL(SSE_ARGB8_To_DPX_BE, (Rgb8ToDpx<1, 2, 3, true>))
SSE41_TAIL(SSE_RGBA8_To_DPX_LE, (Rgb8ToDpx<0, 1, 2, false>))
SSE41_TAIL(SSE_RGBA8_To_DPX_BE, (Rgb8ToDpx<0, 1, 2, true>))
SSE41_TAIL(SSE_B64A_To_DPX_LE, (Rgb16ToDpx<2, 1, 0, false>))
SSE41_TAIL(SSE_B64A_To_DPX_BE, (Rgb16ToDpx<2, 1, 0, true>))
SSE41_TAIL(SSE_A64B_To_DPX_LE, (Rgb16ToDpx<1, 2, 3, false>))
SSE41_TAIL(SSE_A64B_To_DPX_BE, (Rgb16ToDpx<1, 2, 3, true>))
SSE41_TAIL(SSE_B64A_To_ARGB8, (Rgb16To8<3, 2, 1, 0>))
SSE41_TAIL(SSE_B64A_To_RGBA8, (Rgb16To8<2, 1, 0, 3>))
SSE41_TAIL(SSE_B64A_To_BGRA8, (Rgb16To8<0, 1, 2, 3>))
SSE41_TAIL(SSE_A64B_To_ARGB8, (Rgb16To8<0, 1, 2, 3>))
SSE41_TAIL(SSE_A64B_To_RGBA8, (Rgb16To8<1, 2, 3, 0>))
SSE41_TAIL(SSE_A64B_To_BGRA8, (Rgb16To8<3, 2, 1, 0>))
SSE41_TAIL(SSE_BGRF_To_DPX_LE, (FloatToDpx<2, 1, 0, false>))
SSE41_TAIL(SSE_BGRF_To_DPX_BE, (FloatToDpx<2, 1, 0, true>))
SSE41_TAIL(SSE_FRGB_To_DPX_LE, (FloatToDpx<1, 2, 3, false>))
SSE41_TAIL(SSE_FRGB_To_DPX_BE, (FloatToDpx<1, 2, 3, true>))
SSE41_TAIL(SSE_BGRF_To_ARGB8, (FloatTo8<3, 2, 1, 0>))
SSE41_TAIL(SSE_BGRF_To_RGBA8, (FloatTo8<2, 1, 0, 3>))
SSE41_TAIL(SSE_BGRF_To_BGRA8, (FloatTo8<0, 1, 2, 3>))
SSE41_TAIL(SSE_FRGB_To_ARGB8, (FloatTo8<0, 1, 2, 3>))
SSE41_TAIL(SSE_FRGB_To_RGBA8, (FloatTo8<1, 2, 3, 0>))
SSE41_TAIL(SSE_FRGB_To_BGRA8, (FloatTo8<3, 2, 1, 0>))
SSE41_TAIL(SSE_DPX_BGRA8_LE, DpxToBgra<false>)
SSE41_TAIL(SSE_DPX_BGRA8_BE, DpxToBgra<true>)
SSE41_TAIL(SSE_DPX_LE_To_BGRA8_HalfRes, DpxToBgraHalf<false>)
SSE41_TAIL(SSE_DPX_BE_To_BGRA8_HalfRes, DpxToBgraHalf<true>)
SSE41_TAIL(SSE_RGB48_LE_To_BGRA8, Rgb48ToBgra)
SSE41_TAIL(SSE_BGRA8_To_v210_601, (ToV210<Rd10BGRA, false>))
SSE41_TAIL(SSE_BGRA8_To_v210_709, (ToV210<Rd10BGRA, true>))
SSE41_TAIL(SSE_RGBA8_To_v210_601, (ToV210<Rd10RGBA, false>))
SSE41_TAIL(SSE_RGBA8_To_v210_709, (ToV210<Rd10RGBA, true>))
SSE41_TAIL(SSE_ARGB8_To_v210_601, (ToV210<Rd10ARGB, false>))
SSE41_TAIL(SSE_ARGB8_To_v210_709, (ToV210<Rd10ARGB, true>))
SSE41_TAIL(SSE_B64A_To_v210_601, (ToV210<Rd10B64A, false>))
SSE41_TAIL(SSE_B64A_To_v210_709, (ToV210<Rd10B64A, true>))
SSE41_TAIL(SSE_A64B_To_v210_601, (ToV210<Rd10A64B, false>))
SSE41_TAIL(SSE_A64B_To_v210_709, (ToV210<Rd10A64B, true>))
SSE41_TAIL(SSE_BGRF_To_v210_601, (ToV210<Rd10BGRF, false>))
SSE41_TAIL(SSE_BGRF_To_v210_709, (ToV210<Rd10BGRF, true>))
SSE41_TAIL(SSE_FRGB_To_v210_601, (ToV210<Rd10FRGB, false>))
SSE41_TAIL(SSE_FRGB_To_v210_709, (ToV210<Rd10FRGB, true>))
SSE41_TAIL(SSE_DPX_LE_To_v210_709, (ToV210<Rd10DpxLE, true>))
SSE41_TAIL(SSE_RGB48_LE_To_v210_709, (ToV210<RdRgb48To10, true>))
#undef SSE41_TAIL

// The CbYCrY8 encoders and decoders over this path's To2vuy and From2vuy.
SSE_DEFINE_2VUY_KERNELS

void SSE_CbYCrY8_To_v210(void* dst, const void* src, int32_t w) {
  // Bytes 3j, 3j+1, 3j+2 of a group into word j at bits 2, 12 and 22.
  const __m128i c0 = _mm_setr_epi8(0, -128, -128, -128, 3, -128, -128, -128, 6, -128, -128, -128, 9, -128, -128, -128);
  // The two controls that follow pick the second and third byte of each triple in the same way,
  // each zero-extended to a 32-bit lane.
  const __m128i c1 = _mm_setr_epi8(1, -128, -128, -128, 4, -128, -128, -128, 7, -128, -128, -128, 10, -128, -128, -128);
  const __m128i c2 = _mm_setr_epi8(2, -128, -128, -128, 5, -128, -128, -128, 8, -128, -128, -128, 11, -128, -128, -128);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // A 16-byte load takes the next group's first bytes too: the line's last
  // group goes through the plain kernel.
  const int32_t groups = w > 6 ? (w - 7) / 6 : 0;
  // For w = 13 one group runs here and 7 pixels are left; for w = 12 none does. At least 7 pixels
  // always follow the last group loaded, more than the four extra bytes need.
  for (int32_t g = 0; g < groups; ++g, s += 12, d += 16) {
    const __m128i v = Load(s);
    // Each shift is the field position plus 2, so one move both widens the byte to ten bits and
    // places it: 0, 10 and 20 become 2, 12 and 22.
    const __m128i a = _mm_slli_epi32(_mm_shuffle_epi8(v, c0), 2), b = _mm_slli_epi32(_mm_shuffle_epi8(v, c1), 12);
    Store(d, _mm_or_si128(_mm_or_si128(a, b), _mm_slli_epi32(_mm_shuffle_epi8(v, c2), 22)));
  }
  if (w - 6 * groups > 0) plain::SSE_CbYCrY8_To_v210(d, s, w - 6 * groups);
}

// The getter and the limit belong together in the kernels below: tables for 8-bit output go with
// 255, those for 10-bit output with 1023.
void SSE_v210_601_To_RGBA8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::RGBA, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_601, 255.0f);
}
void SSE_v210_601_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::BGRA, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_601, 255.0f);
}
void SSE_v210_601_To_ARGB8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::ARGB, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_601, 255.0f);
}
void SSE_v210_709_To_RGBA8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::RGBA, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709, 255.0f);
}
void SSE_v210_709_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::BGRA, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709, 255.0f);
}
void SSE_v210_709_To_ARGB8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::ARGB, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709, 255.0f);
}
// The only two outputs with 10-bit tables; their pixels leave Decode422_10 through PutPixel.
void SSE_v210_709_To_DPX_LE(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::DpxLE, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGB10_709, 1023.0f);
}
void SSE_v210_709_To_DPX_BE(void* d, const void* s, int32_t w) {
  Decode422_10<Words::V210, Out::DpxBE, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGB10_709, 1023.0f);
}
void SSE_DPX_LE_CbYCrY10_709_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::DpxLE, Out::BGRA, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709, 255.0f);
}
void SSE_DPX_BE_CbYCrY10_709_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode422_10<Words::DpxBE, Out::BGRA, false>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709, 255.0f);
}
// Half size uses the same tables as full size; only the choice of pixels and the step of the
// output pointer differ.
void SSE_DPX_LE_CbYCrY10_709_To_BGRA8_HalfRes(void* d, const void* s, int32_t w) {
  Decode422_10<Words::DpxLE, Out::BGRA, true>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709, 255.0f);
}
void SSE_DPX_BE_CbYCrY10_709_To_BGRA8_HalfRes(void* d, const void* s, int32_t w) {
  Decode422_10<Words::DpxBE, Out::BGRA, true>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709, 255.0f);
}

// There is no vector version of this repacking; the kernel exists here so that the path offers the
// same name.
void SSE_CanonAligned_to_CanonRaw(void* d, const void* s, int32_t w) { plain::SSE_CanonAligned_to_CanonRaw(d, s, w); }

}  // namespace sse41
}  // namespace sse_detail
