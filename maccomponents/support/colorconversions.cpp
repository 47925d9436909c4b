// Y'CbCr to RGB and RGB to Y'CbCr.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frameutils.h"
#include "pixelroutines.h"
#include "pixelsupport.h"
#include "pixelvector.h"
#include "vyxlinekernels.h"

// Rows give B, G and R; columns take Cb, Y and Cr with their offsets already removed. The luma
// factor is 255/219, so 8-bit white, 235 - 16 = 219, decodes to 255. The same matrix serves 10-bit
// codes, where 940 - 64 = 876 decodes to 1020, four times as much.
const ColorMatrix kRec601Decode = {{{2.01723105, 1.16438355, 0.0},
                                    {-0.3911598, 1.16438355, -0.81296805},
                                    {0.0, 1.16438355, 1.59602715}}};
// Same layout and luma factor as the Rec. 601 matrix; the chroma factors differ.
const ColorMatrix kRec709Decode = {{{2.11240215, 1.16438355, 0.0},
                                    {-0.21324885, 1.16438355, -0.5329092},
                                    {0.0, 1.16438355, 1.7927418}}};
// Rows give Cb, Y and Cr; columns take B, G and R. The luma row sums to 219/255 and the chroma
// rows to zero, so a grey yields neutral chroma once Encode has added the offset.
const ColorMatrix kRec601Encode = {{{0.4392157, -0.2909922, -0.1482235},
                                    {0.0979059, 0.5041294, 0.2567882},
                                    {-0.0714275, -0.3677882, 0.4392157}}};
// Laid out like the Rec. 601 encode matrix, with the same row sums.
const ColorMatrix kRec709Encode = {{{0.43921569, -0.33857255, -0.10064314},
                                    {0.06200784, 0.61423137, 0.18258431},
                                    {-0.04027451, -0.39894118, 0.43921569}}};

using namespace vyxpix;

namespace {

// Table lookup with interpolation: below 0 the first entry, from `top` on
// entry `top`.
inline double Interp(const LookUpTable& t, double v, int top) {
  // For v = 100.25 the result is a quarter of entry 101 and three quarters of entry 100. Just
  // below `top` the step reads entry `top`, so the table must hold top + 1 entries.
  const int i = int(v);
  if (i < 0) return t[0];
  if (i >= top) return t[top];
  const double f = v - i;
  return f * t[i + 1] + (1.0 - f) * t[i];
}

// Truncates and clamps without rounding; callers add 0.5 first, so 254.6 arrives as 255.1 and
// gives 255.
inline int Trunc8(double v) {
  const int i = int(v);
  return i < 0 ? 0 : i > 255 ? 255 : i;
}

// One pixel of a decode: (B, G, R) from offset-free (cb, y, cr).
struct Rgb {
  // Unclamped results: strong colours can fall below zero or above full scale, and the clamping is
  // left to the routine that stores them.
  double b, g, r;
};
// Works at 8-bit or 10-bit scale alike, because the matrix has no offsets of its own; the result
// keeps the scale of the input.
inline Rgb Decode(const ColorMatrix& m, double cb, double y, double cr) {
  return {m.m[0][0] * cb + m.m[0][1] * y + m.m[0][2] * cr, m.m[1][0] * cb + m.m[1][1] * y + m.m[1][2] * cr,
          m.m[2][0] * cb + m.m[2][1] * y + m.m[2][2] * cr};
}

// Writes the bytes A, R, G, B with opaque alpha. The table is indexed at 8-bit scale and needs 257
// entries, since Interp may read entry 256.
inline void PutARGB(uint8_t* p, const Rgb& c, const LookUpTable& t) {
  p[0] = 255;
  p[1] = uint8_t(Trunc8(Interp(t, c.r, 256) + 0.5));
  p[2] = uint8_t(Trunc8(Interp(t, c.g, 256) + 0.5));
  p[3] = uint8_t(Trunc8(Interp(t, c.b, 256) + 0.5));
}

// A 10-bit result reduced to 8 bits; above 1023 is full scale.
inline uint8_t Reduce10(double v) {
  // Adding 2 before the shift by two bits rounds to the nearest 8-bit code: 513 gives 515 >> 2 =
  // 128 and 514 gives 516 >> 2 = 129. From 1022 on, the sum passes 1023 and is held at 255, where
  // the shift would give 256 and wrap to 0.
  const int i = int(v + 2.0);
  if (i < 0) return 0;
  if (i > 1023) return 255;
  return uint8_t(i >> 2);
}

// Truncates like Trunc8, so callers add 0.5. The clamp has to precede the cast, which would wrap
// 65536 to 0.
inline uint16_t Clamp16(double v) {
  const long i = long(v);
  return uint16_t(i < 0 ? 0 : i > 65535 ? 65535 : i);
}

// Copies in the host's byte order; memcpy is used because the pixel address need not be aligned
// for a 16-bit access.
inline void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline uint16_t Get16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// A non-zero order means the word is stored big-endian, zero little-endian. WriteRGB10 follows the
// same rule.
inline uint32_t ReadRGB10(const uint8_t* p, int32_t order) { return order ? LoadBE32(p) : LoadLE32(p); }
inline void WriteRGB10(uint8_t* p, uint32_t w, int32_t order) {
  if (order)
    StoreBE32(p, w);
  else
    StoreLE32(p, w);
}

// Truncates and clamps to a 10-bit code; rounding is again the caller's 0.5.
inline int Clamp10(double v) {
  const int i = int(v);
  return i < 0 ? 0 : i > 1023 ? 1023 : i;
}

// Packs the whole groups of six pixels among the first pairs of a row of
// samples into the v210 row; returns the pairs packed, after which the plain
// routine writes the rest.
inline U32 PackV210Groups(uint8_t* row, const uint16_t* samples, U32 pairs) {
  // Six pixels are three pairs, or 12 samples. With 8 pairs, two groups are packed and 6 is
  // returned, so pairs 6 and 7 are left to the caller.
  const U32 groups = pairs / 3;
  vyxkernels::PackV210(samples, reinterpret_cast<uint32_t*>(row), 6 * groups);
  return 3 * groups;
}

}  // namespace

// --- Y'CbCr to RGB ---------------------------------------------------------------------

namespace vyxpix {
namespace {
// The AVX2 path uses fused multiply-add too.
bool CpuRunsAvx2() { return vyxkernels::CpuRuns(vyxkernels::Path::AVX2); }
// The path asked for, which starts as the best the processor runs and is changed by UseVectorPath.
// The conversions ask ActiveVectorPath once, before their first row, so a change does not split a
// frame already being converted.
VectorPath g_path = CpuRunsAvx2() ? VectorPath::kAVX2 : VectorPath::kPlain;
}  // namespace

// Plain too while the shared vector-path switch allows no AVX2.
VectorPath ActiveVectorPath() {
  // The switch is consulted on each call and g_path is left alone, so AVX2 comes back once the
  // switch allows it again.
  return g_path == VectorPath::kAVX2 && vyxkernels::Allows(vyxkernels::Path::AVX2) ? g_path : VectorPath::kPlain;
}

// Returns false and keeps the current path when the processor cannot run AVX2. True means the
// choice was stored; ActiveVectorPath may still answer plain because of the shared switch.
bool UseVectorPath(VectorPath path) {
  if (path == VectorPath::kAVX2 && !CpuRunsAvx2()) return false;
  g_path = path;
  return true;
}
}  // namespace vyxpix

namespace {
// Entry n is n for n < count.
bool IsIdentity(const LookUpTable& t, int count) {
  // Reads just the first `count` entries, which suffices for callers that index with whole codes
  // and do not interpolate past the last one.
  for (int i = 0; i < count; ++i)
    if (t[i] != i) return false;
  return true;
}
// The identity table over 0..top - 1; the top entry may repeat the one below.
bool IsLinear(const LookUpTable& t, int top) {
  // Both forms of the top entry give the same 8-bit result. For 255.6, a top entry of 256
  // interpolates to 255.6 and one of 255 to 255; rounded and clamped, both store 255.
  return IsIdentity(t, top) && (t[top] == top || t[top] == top - 1);
}
}  // namespace

int Translate2vuyToARGB(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, uint8_t) {
  // Two pixels share one Cb and Cr, so the work is counted in pairs; with an odd width the last
  // pixel is not written.
  const U32 pairs = w / 2;
  const bool avx2 = ActiveVectorPath() == VectorPath::kAVX2;
  const bool linear = avx2 && IsLinear(t, 256);
  for (U32 y = 0; y < h; ++y) {
    const uint8_t* row = src + size_t(y) * Down4(srb);
    uint8_t* out = dst + size_t(y) * Down4(drb);
    // Converts pairs [p, end) of the current row. The chroma average tests against `pairs` and not
    // `end`, so a short run in the middle of a row still blends with the pair after it and matches
    // an unbroken run.
    auto plain = [&](U32 p, U32 end) {
      const uint8_t* s = row + 4 * size_t(p);
      uint8_t* d = out + 8 * size_t(p);
      for (; p < end; ++p, s += 4, d += 8) {
        double cb = s[0] - 128.0, cr = s[2] - 128.0;
        PutARGB(d, Decode(m, cb, s[1] - 16.0, cr), t);
        // The odd pixel lies midway between two chroma samples, so it takes the mean of this
        // pair's and the next pair's: Cb offsets 10 and 20 give 15. The last pair has no successor
        // and keeps its own, which also prevents a read past the row.
        if (filter && p + 1 < pairs) {
          cb = 0.5 * cb + 0.5 * (s[4] - 128.0);
          cr = 0.5 * cr + 0.5 * (s[6] - 128.0);
        }
        PutARGB(d + 4, Decode(m, cb, s[3] - 16.0, cr), t);
      }
    };
    if (linear) {
      // The vector routine returns how many pairs it finished and may stop short. Up to four pairs
      // are then done by the plain rule before it is tried again. Those plain pairs guarantee
      // progress even when the vector routine returns 0, so the loop ends.
      for (U32 p = 0; p < pairs;) {
        p += Rows2vuyToARGBLinearAvx2(row + 4 * size_t(p), out + 8 * size_t(p), pairs - p, m, t, filter);
        const U32 end = std::min(pairs, p + 4);
        plain(p, end);
        p = end;
      }
      continue;
    }
    // With a table that is not linear the vector routine gets one try per row, and the plain rule
    // finishes from where it stopped; 0 makes the whole row plain.
    plain(avx2 ? Rows2vuyToARGBAvx2(row, out, pairs, m, t, filter) : 0, pairs);
  }
  return 0;
}

namespace {
// The chroma an odd pixel of pair p of a v210 row uses.
inline bool V210Averages(bool filter, U32 p, U32 pairs, U32 w) {
  // The last pair has no following chroma to average with.
  if (!filter || p + 1 >= pairs) return false;
  // When the width is not a multiple of six, the pairs of the last, partly filled group are not
  // averaged. At width 10, pairs 3 and 4 lie in that group, so pair 3 keeps its own chroma
  // although pair 4 follows; pair 2 still averages with pair 3.
  if (w % 6 != 0 && p / 3 == (w - 1) / 6) return false;
  return true;
}

// Calls f(pair, cb, y0, cr, y1, nextCb, nextCr) for each pixel pair of a v210 row.
template <typename F>
void ForV210Pairs(const uint8_t* row, U32 w, F f) {
  const U32 pairs = w / 2;
  uint16_t cur[12], next[12];
  // No group has this index, so the first pair triggers a load.
  U32 loaded = ~0u;
  for (U32 p = 0; p < pairs; ++p) {
    const U32 g = p / 3;
    if (g != loaded) {
      UnpackV210Group(row + 16 * g, cur);
      // Loads the following group just when the row has one, so nothing past the row's last group
      // is read. For the last pair nextCb and nextCr mean nothing; V210Averages is false there,
      // and a callback must ask it before using them.
      if (g + 1 <= (pairs - 1) / 3) UnpackV210Group(row + 16 * (g + 1), next);
      loaded = g;
    }
    const U32 k = p % 3;
    const uint16_t* s = cur + 4 * k;
    // An unpacked group holds Cb, Y, Cr, Y for three pairs. The first two pairs find their
    // successor four samples on; the third finds it at the start of the next group.
    const uint16_t* n = k < 2 ? cur + 4 * (k + 1) : next;
    f(p, s[0], s[1], s[2], s[3], n[0], n[2]);
  }
}
}  // namespace

int Translatev210ToARGB(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, uint8_t) {
  const U32 pairs = w / 2;
  // The vector path works from a row of samples on the stack.
  const U32 kMaxVectorWidth = 8192;
  // The width limit keeps the stack arrays at a fixed size; wider frames take the plain loop
  // below.
  if (ActiveVectorPath() == VectorPath::kAVX2 && w <= kMaxVectorWidth) {
    // Two samples per pixel plus two spare groups of 12. At width 8192 there are 4096 pairs in
    // 1366 groups, or 16392 samples; the extra zeroed group brings that to 16404 of the 16408.
    uint16_t samples[2 * kMaxVectorWidth + 24];
    uint8_t average[kMaxVectorWidth / 2];
    // The averaging choice depends on position and width but not on the row, so it is worked out
    // once and shared by the whole frame.
    for (U32 p = 0; p < pairs; ++p) average[p] = V210Averages(filter, p, pairs, w);
    const bool linear = IsLinear(t, 1024);
    // Pair p of the unpacked row by the plain rule, its second pixel's chroma
    // averaged with the next pair's when asked.
    auto plainPair = [&](uint8_t* out, U32 p, bool averaged) {
      const uint16_t* q = samples + 4 * size_t(p);
      double cb = q[0] - 512.0, cr = q[2] - 512.0;
      for (int k = 0; k < 2; ++k) {
        // The chroma changes between the two pixels, so the even one must be written first.
        // Reading q[4] and q[6] needs the next pair to be unpacked already.
        if (k == 1 && averaged) {
          cb = 0.5 * cb + 0.5 * (q[4] - 512.0);
          cr = 0.5 * cr + 0.5 * (q[6] - 512.0);
        }
        const Rgb c = Decode(m, cb, q[1 + 2 * k] - 64.0, cr);
        uint8_t* px = out + 8 * size_t(p) + 4 * k;
        px[0] = 255;
        px[1] = Reduce10(Interp(t, c.r, 1024));
        px[2] = Reduce10(Interp(t, c.g, 1024));
        px[3] = Reduce10(Interp(t, c.b, 1024));
      }
    };
    for (U32 y = 0; y < h; ++y) {
      const uint8_t* row = src + size_t(y) * Down4(srb);
      // Rounds up, so a partly filled last group is unpacked too: 4 pairs need 2 groups.
      const U32 groups = (pairs + 2) / 3;
      if (linear) {
        uint8_t* out = dst + size_t(y) * Down4(drb);
        // Converts straight from the packed row and returns the pairs done. The unpacking that
        // follows starts at byte 16 * (p / 3) and sample 4 * p; these name the same pixel just
        // when p is a multiple of three. For p = 6 they are byte 32 and sample 24.
        U32 p = Rowv210ToARGBDirectAvx2(row, out, pairs, filter, m, t);
        // The rest from unpacked samples.
        UnpackV210RowAvx2(row + 16 * size_t(p / 3), samples + 4 * size_t(p), groups - p / 3);
        // Clears the group behind the last one, so a read beyond the final pair finds zeros and
        // not samples left from an earlier row.
        std::fill(samples + 12 * groups, samples + 12 * groups + 12, uint16_t(0));
        while (p < pairs) {
          p += Rowv210ToARGBLinearAvx2(samples + 4 * size_t(p), out + 8 * size_t(p), pairs - p, average + p, m, t);
          // Up to four plain pairs after each vector run keep the loop moving when the vector
          // routine returns 0.
          for (const U32 end = std::min(pairs, p + 4); p < end; ++p) plainPair(out, p, average[p]);
        }
        continue;
      }
      UnpackV210RowAvx2(row, samples, groups);
      // The tail below covers one pair at most, so this routine is relied on for the even number
      // of pairs before it. An odd last pair is the row's last, for which averaging is off anyway.
      Rowv210ToARGBAvx2(samples, dst + size_t(y) * Down4(drb), pairs, average, m, t);
      // The odd last pair: the plain rule, unaveraged.
      if (pairs & 1) plainPair(dst + size_t(y) * Down4(drb), pairs - 1, false);
    }
    return 0;
  }
  for (U32 y = 0; y < h; ++y) {
    uint8_t* d = dst + size_t(y) * Down4(drb);
    ForV210Pairs(src + size_t(y) * Down4(srb), w, [&](U32 p, int cb0, int y0, int cr0, int y1, int ncb, int ncr) {
      double cb = cb0 - 512.0, cr = cr0 - 512.0;
      uint8_t* q = d + 8 * size_t(p);
      // Holds cb and cr by reference: the call for the odd pixel sees the averaged chroma, which
      // is why the averaging stands between the two calls.
      auto put = [&](uint8_t* px, double yy) {
        const Rgb c = Decode(m, cb, yy - 64.0, cr);
        px[0] = 255;
        px[1] = Reduce10(Interp(t, c.r, 1024));
        px[2] = Reduce10(Interp(t, c.g, 1024));
        px[3] = Reduce10(Interp(t, c.b, 1024));
      };
      put(q, y0);
      if (V210Averages(filter, p, pairs, w)) {
        cb = 0.5 * cb + 0.5 * (ncb - 512.0);
        cr = 0.5 * cr + 0.5 * (ncr - 512.0);
      }
      put(q + 4, y1);
    });
  }
  return 0;
}

int Translate2vuyToB64A(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, uint8_t) {
  const U32 pairs = w / 2;
  auto put = [&](uint8_t* px, const Rgb& c) {
    // Alpha is full scale, and the colours follow as R, G and B.
    Put16(px, 65535);
    // The 8-bit result is raised to the table's 10-bit scale and then to 16 bits. White decodes to
    // 255, is looked up at 1020 and is stored as 65280. A looked-up 1024 would give 65536, which
    // Clamp16 holds at 65535.
    Put16(px + 2, Clamp16(Interp(t, c.r * 4.0, 1024) * 64.0 + 0.5));
    Put16(px + 4, Clamp16(Interp(t, c.g * 4.0, 1024) * 64.0 + 0.5));
    Put16(px + 6, Clamp16(Interp(t, c.b * 4.0, 1024) * 64.0 + 0.5));
  };
  const bool vector = ActiveVectorPath() == VectorPath::kAVX2 && IsLinear(t, 1024);
  for (U32 y = 0; y < h; ++y) {
    const uint8_t* s = src + size_t(y) * Down4(srb);
    uint8_t* d = dst + size_t(y) * Down4(drb);
    // The vector routine returns the pairs it finished, and both pointers are moved on by that
    // count: 4 source bytes and 16 destination bytes per pair.
    U32 p = vector ? Rows2vuyToB64AAvx2(s, d, pairs, m, t, filter) : 0;
    s += 4 * size_t(p);
    d += 16 * size_t(p);
    for (; p < pairs; ++p, s += 4, d += 16) {
      double cb = s[0] - 128.0, cr = s[2] - 128.0;
      put(d, Decode(m, cb, s[1] - 16.0, cr));
      if (filter && p + 1 < pairs) {
        cb = 0.5 * cb + 0.5 * (s[4] - 128.0);
        cr = 0.5 * cr + 0.5 * (s[6] - 128.0);
      }
      put(d + 8, Decode(m, cb, s[3] - 16.0, cr));
    }
  }
  return 0;
}

int Translatev210ToB64A(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, uint8_t) {
  const U32 pairs = w / 2;
  // Results outside 0..1023 are not looked up.
  auto look = [&t](double v) {
    // Keeps values beyond the table for Clamp16 to handle, so 1023.5 becomes 65504 and is not cut
    // back to entry 1023.
    if (v < 0.0 || v > 1023.0) return v;
    const int i = int(v);
    const double f = v - i;
    // At exactly 1023 the next index would be 1024; the minimum keeps it on the last entry, whose
    // weight f is zero there.
    return f * t[std::min(i + 1, 1023)] + (1.0 - f) * t[i];
  };
  // The vector path works from a row of samples on the stack.
  const U32 kMaxVectorWidth = 8192;
  // Entry 1024 is not read by `look`, so a check of the first 1024 entries is enough. With an
  // identity table `look` returns its input, and the vector routine needs no table argument.
  if (ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 1024) && w <= kMaxVectorWidth) {
    uint16_t samples[2 * kMaxVectorWidth + 24];
    uint8_t average[kMaxVectorWidth / 2];
    for (U32 p = 0; p < pairs; ++p) average[p] = V210Averages(filter, p, pairs, w);
    for (U32 y = 0; y < h; ++y) {
      UnpackV210RowAvx2(src + size_t(y) * Down4(srb), samples, (pairs + 2) / 3);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      // Starts at the count the vector routine returns, so the loop body is skipped when the whole
      // row is done.
      for (U32 p = Rowv210ToB64AAvx2(samples, d, pairs, average, m); p < pairs; ++p) {
        // The odd last pair: the plain rule.
        const uint16_t* q = samples + 4 * size_t(p);
        double cb = q[0] - 512.0, cr = q[2] - 512.0;
        for (int k = 0; k < 2; ++k) {
          if (k == 1 && average[p]) {
            cb = 0.5 * cb + 0.5 * (q[4] - 512.0);
            cr = 0.5 * cr + 0.5 * (q[6] - 512.0);
          }
          const Rgb c = Decode(m, cb, q[1 + 2 * k] - 64.0, cr);
          uint8_t* px = d + 16 * size_t(p) + 8 * k;
          Put16(px, 65535);
          Put16(px + 2, Clamp16(look(c.r) * 64.0 + 0.5));
          Put16(px + 4, Clamp16(look(c.g) * 64.0 + 0.5));
          Put16(px + 6, Clamp16(look(c.b) * 64.0 + 0.5));
        }
      }
    }
    return 0;
  }
  for (U32 y = 0; y < h; ++y) {
    uint8_t* d = dst + size_t(y) * Down4(drb);
    ForV210Pairs(src + size_t(y) * Down4(srb), w, [&](U32 p, int cb0, int y0, int cr0, int y1, int ncb, int ncr) {
      double cb = cb0 - 512.0, cr = cr0 - 512.0;
      uint8_t* q = d + 16 * size_t(p);
      // The same by-reference chroma as in the ARGB conversion: the even pixel goes out before the
      // average is taken.
      auto put = [&](uint8_t* px, double yy) {
        const Rgb c = Decode(m, cb, yy - 64.0, cr);
        Put16(px, 65535);
        Put16(px + 2, Clamp16(look(c.r) * 64.0 + 0.5));
        Put16(px + 4, Clamp16(look(c.g) * 64.0 + 0.5));
        Put16(px + 6, Clamp16(look(c.b) * 64.0 + 0.5));
      };
      put(q, y0);
      if (V210Averages(filter, p, pairs, w)) {
        cb = 0.5 * cb + 0.5 * (ncb - 512.0);
        cr = 0.5 * cr + 0.5 * (ncr - 512.0);
      }
      put(q + 8, y1);
    });
  }
  return 0;
}

int Translate2vuyToRGB10(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                         const LookUpTable& t, int32_t black, int32_t white, bool filter, uint8_t, int32_t order) {
  const U32 pairs = w / 2;
  // Maps full-range 8-bit RGB into black..white before the lookup, so the table is indexed by the
  // final 10-bit code. With black 64 and white 940, 255 becomes 876 + 64 = 940.
  const double scale = (white - black) / 255.0;
  auto put = [&](uint8_t* px, const Rgb& c) {
    const uint32_t r = uint32_t(Clamp10(Interp(t, c.r * scale + black, 1024) + 0.5));
    const uint32_t g = uint32_t(Clamp10(Interp(t, c.g * scale + black, 1024) + 0.5));
    const uint32_t b = uint32_t(Clamp10(Interp(t, c.b * scale + black, 1024) + 0.5));
    // R sits in bits 22 to 31, G in 12 to 21 and B in 2 to 11; the low two bits stay zero. The
    // clamp to 1023 keeps one component from spilling into its neighbour.
    WriteRGB10(px, (r << 22) | (g << 12) | (b << 2), order);
  };
  const bool vector = ActiveVectorPath() == VectorPath::kAVX2 && IsLinear(t, 1024);
  for (U32 y = 0; y < h; ++y) {
    const uint8_t* s = src + size_t(y) * Down4(srb);
    uint8_t* d = dst + size_t(y) * Down4(drb);
    // The order is passed along because the vector routine writes finished words itself.
    U32 p = vector ? Rows2vuyToRGB10Avx2(s, d, pairs, m, t, black, white, filter, order) : 0;
    s += 4 * size_t(p);
    d += 8 * size_t(p);
    for (; p < pairs; ++p, s += 4, d += 8) {
      double cb = s[0] - 128.0, cr = s[2] - 128.0;
      put(d, Decode(m, cb, s[1] - 16.0, cr));
      if (filter && p + 1 < pairs) {
        cb = 0.5 * cb + 0.5 * (s[4] - 128.0);
        cr = 0.5 * cr + 0.5 * (s[6] - 128.0);
      }
      put(d + 4, Decode(m, cb, s[3] - 16.0, cr));
    }
  }
  return 0;
}

int TranslateR4flToRGB10(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                         const LookUpTable& t, int32_t black, int32_t white, uint8_t, int32_t order) {
  // The decode below runs at 10-bit scale, hence 1023 here where the 2vuy conversion divides by
  // 255.
  const double scale = (white - black) / 1023.0;
  const bool vector = ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 1024);
  for (U32 y = 0; y < h; ++y) {
    const uint8_t* s = src + size_t(y) * Down4(srb);
    uint8_t* d = dst + size_t(y) * Down4(drb);
    U32 x = vector ? RowR4flToRGB10Avx2(s, d, w, m, t, black, white, order) : 0;
    s += 16 * size_t(x);
    d += 4 * size_t(x);
    // Chroma is present for every pixel, so there are no pairs and no averaging, and an odd last
    // pixel is converted too.
    for (; x < w; ++x, s += 16, d += 4) {
      float v[4];
      std::memcpy(v, s, sizeof v);
      // The floats are alpha, Y, Cb, Cr with 1.0 standing for code 1023. They are scaled to 10-bit
      // codes before the offsets come off; v[0] is not used.
      const Rgb c = Decode(m, v[2] * 1023.0 - 512.0, v[1] * 1023.0 - 64.0, v[3] * 1023.0 - 512.0);
      const uint32_t r = uint32_t(Clamp10(Interp(t, c.r * scale + black, 1024) + 0.5));
      const uint32_t g = uint32_t(Clamp10(Interp(t, c.g * scale + black, 1024) + 0.5));
      const uint32_t b = uint32_t(Clamp10(Interp(t, c.b * scale + black, 1024) + 0.5));
      WriteRGB10(d, (r << 22) | (g << 12) | (b << 2), order);
    }
  }
  return 0;
}

// --- RGB to Y'CbCr ---------------------------------------------------------------------

namespace {
// One encoded pixel with the offsets included, at 8-bit or 10-bit scale and not yet rounded or
// clamped.
struct Ycc {
  double cb, y, cr;
};
// Takes the colours as b, g, r to match the matrix columns. 8-bit white gives 219 + 16 = 235 for
// luma, and 10-bit white at 1020 gives 876 + 64 = 940.
inline Ycc Encode(const ColorMatrix& m, double b, double g, double r, double yOff, double cOff) {
  return {m.m[0][0] * b + m.m[0][1] * g + m.m[0][2] * r + cOff, m.m[1][0] * b + m.m[1][1] * g + m.m[1][2] * r + yOff,
          m.m[2][0] * b + m.m[2][1] * g + m.m[2][2] * r + cOff};
}

// The pair's chroma: the even pixel's, the three-tap blend with the previous
// pair's odd pixel, or the plain mean of the two.
enum class Chroma { kEven, kThreeTap, kMean };
// `a` is the even pixel and `b` the odd one. With previous 100, even 120 and odd 140 the three-tap
// blend is 60 + 25 + 35 = 120, while the mean is 130.
inline void PairChroma(Chroma mode, const Ycc& a, const Ycc& b, double& prevCb, double& prevCr, double& cb,
                       double& cr) {
  if (mode == Chroma::kThreeTap) {
    cb = 0.5 * a.cb + 0.25 * prevCb + 0.25 * b.cb;
    cr = 0.5 * a.cr + 0.25 * prevCr + 0.25 * b.cr;
  } else if (mode == Chroma::kMean) {
    cb = 0.5 * (a.cb + b.cb);
    cr = 0.5 * (a.cr + b.cr);
  } else {
    cb = a.cb;
    cr = a.cr;
  }
  // Stored after the blend, which still needs the old values. This happens in all three modes,
  // although kThreeTap alone reads them.
  prevCb = b.cb;
  prevCr = b.cr;
}

// Runs pairs [first, end) of row y of an RGB source into pairs of encoded
// pixels (10-bit scale when ten is set); emit(row, pair index, cb, y0, cr, y1)
// writes them. The previous pair's odd chroma is worked out afresh when the
// run starts inside the row.
template <typename Read, typename Emit>
void EncodePairs(U32 y, U32 first, U32 end, const ColorMatrix& m, bool ten, Chroma mode, const Read& read,
                 const Emit& emit) {
  const double yOff = ten ? 64.0 : 16.0, cOff = ten ? 512.0 : 128.0;
  // The first pair of a row has no left neighbour, so neutral chroma stands in. At 8 bits, two
  // pixels with Cb 200 give 100 + 32 + 50 = 182.
  double prevCb = cOff, prevCr = cOff;
  if (first > 0) {
    double b, g, r;
    // A run starting at pair 4 re-encodes pixel 7, the odd pixel of pair 3. That is the value an
    // unbroken run would carry, so a row can be split between vector and plain code without a seam
    // in the chroma.
    read(y, 2 * first - 1, b, g, r);
    const Ycc c = Encode(m, b, g, r, yOff, cOff);
    prevCb = c.cb;
    prevCr = c.cr;
  }
  for (U32 p = first; p < end; ++p) {
    double b0, g0, r0, b1, g1, r1;
    read(y, 2 * p, b0, g0, r0);
    read(y, 2 * p + 1, b1, g1, r1);
    const Ycc a = Encode(m, b0, g0, r0, yOff, cOff), c = Encode(m, b1, g1, r1, yOff, cOff);
    double cb, cr;
    PairChroma(mode, a, c, prevCb, prevCr, cb, cr);
    // The chroma mode does not touch luma: both pixels keep their own Y.
    emit(y, p, cb, a.y, cr, c.y);
  }
}

template <typename Read, typename Emit>
void EncodeRows(U32 w, U32 h, const ColorMatrix& m, bool ten, Chroma mode, Read read, Emit emit) {
  // Starting at pair 0 resets the carried chroma, so nothing leaks from one row into the next.
  for (U32 y = 0; y < h; ++y) EncodePairs(y, 0, w / 2, m, ten, mode, read, emit);
}

// A callable as the vector paths' fallback.
template <typename F>
PairsFallback Fallback(F& f) {
  // The lambda captures nothing, so it converts to a plain function pointer, and the callable
  // travels as a void pointer. No copy is made: f must stay alive until the vector routine
  // returns.
  return {[](void* c, U32 first, U32 end) { (*static_cast<F*>(c))(first, end); }, &f};
}

// The byte order is Cb, Y0, Cr, Y1, and the inputs are at 8-bit scale.
inline void Put2vuy(uint8_t* d, double cb, double y0, double cr, double y1) {
  d[0] = uint8_t(Trunc8(cb + 0.5));
  d[1] = uint8_t(Trunc8(y0 + 0.5));
  d[2] = uint8_t(Trunc8(cr + 0.5));
  d[3] = uint8_t(Trunc8(y1 + 0.5));
}

inline void PutV210Pair(uint8_t* row, U32 p, double cb, double y0, double cr, double y1) {
  // A group of three pairs takes 16 bytes and pairs inside it start 4 bytes apart: pair 7 begins
  // at 32 + 4 = 36 and its first pixel is 14.
  uint8_t* cursor = row + 16 * (p / 3) + 4 * (p % 3);
  writeV210PixelPair(cursor, 2 * p, Clamp10(cb + 0.5), Clamp10(y0 + 0.5), Clamp10(cr + 0.5), Clamp10(y1 + 0.5));
}

// A 10-bit RGB sample through the table, stretched to full range.
struct Rgb10Reader {
  // Keeps the source pointer and a reference to the table, so it must not outlive the conversion
  // that made it.
  const uint8_t* src;
  U32 srb;
  const LookUpTable& t;
  int32_t black, white, order;
  void operator()(U32 y, U32 x, double& b, double& g, double& r) const {
    const uint32_t word = ReadRGB10(src + size_t(y) * Down4(srb) + 4 * size_t(x), order);
    // Whole 10-bit codes index the table directly, so entries 0 to 1023 are enough and nothing is
    // interpolated.
    r = t[int(word >> 22)];
    g = t[int((word >> 12) & 1023)];
    b = t[int((word >> 2) & 1023)];
    // A span of 1023 between 10-bit levels means black 0 and white 1023, where the stretch would
    // change nothing. Otherwise 64..940 is spread over 0..1023: 940 gives 876 * 1023 / 876 = 1023.
    // Black and white must differ.
    if (white - black != 1023) {
      const double k = 1023.0 / (white - black);
      r = (r - black) * k;
      g = (g - black) * k;
      b = (b - black) * k;
    }
  }
};
}  // namespace

int TranslateARGBTo2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, uint8_t) {
  const Chroma mode = filter ? Chroma::kThreeTap : Chroma::kEven;
  // Alpha in px[0] is ignored. Whole codes index the table, so the identity test below covers 256
  // entries and needs no entry 256.
  auto read = [&](U32 y, U32 x, double& b, double& g, double& r) {
    const uint8_t* px = src + size_t(y) * Down4(srb) + 4 * size_t(x);
    r = t[px[1]];
    g = t[px[2]];
    b = t[px[3]];
  };
  auto emit = [&](U32 y, U32 p, double cb, double y0, double cr, double y1) {
    Put2vuy(dst + size_t(y) * Down4(drb) + 4 * size_t(p), cb, y0, cr, y1);
  };
  if (ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 256)) {
    for (U32 y = 0; y < h; ++y) {
      auto plain = [&](U32 first, U32 end) { EncodePairs(y, first, end, m, false, mode, read, emit); };
      // `plain` is handed over so that the vector routine can have a range of pairs done by the
      // plain rule, and it then finishes the row from `done`. The null argument is the sample row,
      // as 2vuy is written in place.
      const U32 done = RowARGBToYccLinearAvx2(src + size_t(y) * Down4(srb), dst + size_t(y) * Down4(drb), nullptr,
                                              w / 2, m, filter, false, Fallback(plain));
      plain(done, w / 2);
    }
    return 0;
  }
  EncodeRows(w, h, m, false, mode, read, emit);
  return 0;
}

int TranslateARGBTov210(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, bool composite, uint8_t) {
  const Chroma mode = filter ? Chroma::kThreeTap : Chroma::kEven;
  auto read = [&](U32 y, U32 x, double& b, double& g, double& r) {
    const uint8_t* px = src + size_t(y) * Down4(srb) + 4 * size_t(x);
    // Brings 8-bit values to 10-bit scale, and with composite set also weights them by alpha,
    // which puts the colour over black. Alpha 255 gives the full factor 4 and alpha 0 gives black.
    const double k = composite ? px[0] / 255.0 * 4.0 : 4.0;
    r = t[px[1]] * k;
    g = t[px[2]] * k;
    b = t[px[3]] * k;
  };
  auto emit = [&](U32 y, U32 p, double cb, double y0, double cr, double y1) {
    PutV210Pair(dst + size_t(y) * Down4(drb), p, cb, y0, cr, y1);
  };
  // The vector path works through a row of samples on the stack.
  const U32 kMaxVectorWidth = 8192;
  if (ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 256) && w <= kMaxVectorWidth) {
    uint16_t samples[2 * kMaxVectorWidth];
    // Writes into the sample row and not into the destination, so pairs that fall back to the
    // plain rule lie beside the vector results and are packed with them.
    auto sample = [&](U32, U32 p, double cb, double y0, double cr, double y1) {
      uint16_t* q = samples + 4 * size_t(p);
      q[0] = uint16_t(Clamp10(cb + 0.5)), q[1] = uint16_t(Clamp10(y0 + 0.5));
      q[2] = uint16_t(Clamp10(cr + 0.5)), q[3] = uint16_t(Clamp10(y1 + 0.5));
    };
    for (U32 y = 0; y < h; ++y) {
      auto plain = [&](U32 first, U32 end) { EncodePairs(y, first, end, m, true, mode, read, sample); };
      const U32 done = RowARGBToYccLinearAvx2(src + size_t(y) * Down4(srb), nullptr, samples, w / 2, m, filter,
                                              composite, Fallback(plain));
      // Packing runs first, as an argument, and its result is the first pair left over. If 8 pairs
      // are done, 6 are packed, and pairs 6 and 7 are encoded again from the source by `emit`,
      // which writes v210 directly.
      EncodePairs(y, PackV210Groups(dst + size_t(y) * Down4(drb), samples, done), w / 2, m, true, mode, read, emit);
    }
    return 0;
  }
  EncodeRows(w, h, m, true, mode, read, emit);
  return 0;
}

namespace {
// A 16-bit sample through a 10-bit table, interpolated in 64 steps.
inline double Look16(const LookUpTable& t, uint16_t s) {
  // The top ten bits choose the entry and the low six the fraction in 64ths: 32800 is 512 * 64 +
  // 32, so it falls halfway between entries 512 and 513. From 65472 on, entry 1024 is read.
  const int i = s >> 6;
  const double f = (s & 63) * 0.015625;
  return f * t[i + 1] + (1.0 - f) * t[i];
}
}  // namespace

int TranslateB64ATo2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, uint8_t) {
  // The filter here is the plain mean of the two pixels, not the three-tap blend of the other RGB
  // sources, so no chroma is carried between pairs.
  const Chroma mode = filter ? Chroma::kMean : Chroma::kEven;
  auto read = [&](U32 y, U32 x, double& b, double& g, double& r) {
    const uint8_t* px = src + size_t(y) * Down4(srb) + 8 * size_t(x);
    // The table works at 10-bit scale; the quarter brings the result to the 8-bit scale that
    // EncodePairs is told to use.
    r = Look16(t, Get16(px + 2)) * 0.25;
    g = Look16(t, Get16(px + 4)) * 0.25;
    b = Look16(t, Get16(px + 6)) * 0.25;
  };
  auto emit = [&](U32 y, U32 p, double cb, double y0, double cr, double y1) {
    Put2vuy(dst + size_t(y) * Down4(drb) + 4 * size_t(p), cb, y0, cr, y1);
  };
  if (ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 1024)) {
    for (U32 y = 0; y < h; ++y) {
      const U32 done =
          RowB64AToYccAvx2(src + size_t(y) * Down4(srb), dst + size_t(y) * Down4(drb), w / 2, m, t, filter, false);
      // The plain rule takes up where the vector routine stopped; nothing is done when the row is
      // complete.
      EncodePairs(y, done, w / 2, m, false, mode, read, emit);
    }
    return 0;
  }
  EncodeRows(w, h, m, false, mode, read, emit);
  return 0;
}

int TranslateB64ATov210(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, bool filter, uint8_t) {
  // Three-tap here, unlike the 2vuy output from the same source.
  const Chroma mode = filter ? Chroma::kThreeTap : Chroma::kEven;
  auto read = [&](U32 y, U32 x, double& b, double& g, double& r) {
    const uint8_t* px = src + size_t(y) * Down4(srb) + 8 * size_t(x);
    r = Look16(t, Get16(px + 2));
    g = Look16(t, Get16(px + 4));
    b = Look16(t, Get16(px + 6));
  };
  auto emit = [&](U32 y, U32 p, double cb, double y0, double cr, double y1) {
    PutV210Pair(dst + size_t(y) * Down4(drb), p, cb, y0, cr, y1);
  };
  // The vector path works through a row of samples on the stack.
  const U32 kMaxVectorWidth = 8192;
  if (ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 1024) && w <= kMaxVectorWidth) {
    uint16_t samples[2 * kMaxVectorWidth];
    for (U32 y = 0; y < h; ++y) {
      // The last argument is true where the 10-bit sample row is the target, and false in the 2vuy
      // conversion.
      const U32 done = RowB64AToYccAvx2(src + size_t(y) * Down4(srb), reinterpret_cast<uint8_t*>(samples), w / 2, m,
                                        t, filter, true);
      EncodePairs(y, PackV210Groups(dst + size_t(y) * Down4(drb), samples, done), w / 2, m, true, mode, read, emit);
    }
    return 0;
  }
  EncodeRows(w, h, m, true, mode, read, emit);
  return 0;
}

namespace {
// 10-bit RGB to Y'CbCr pairs at the depth of the destination (8 for 2vuy, 10
// for v210, 16 for v216); emit writes a pair of the plain routine. The vector
// path writes 2vuy and v216 rows in place, v210 through a row of samples on
// the stack, whole groups of six pixels at a time.
template <typename Emit>
int TranslateRGB10ToYcc(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                        const LookUpTable& t, int32_t black, int32_t white, bool filter, int32_t order, int depth,
                        const Emit& emit) {
  const Chroma mode = filter ? Chroma::kThreeTap : Chroma::kEven;
  const Rgb10Reader read{src, srb, t, black, white, order};
  const bool packed = depth == 10;
  const U32 kMaxVectorWidth = 8192;
  // The width limit matters just for v210, which goes through the sample row; 2vuy and v216 rows
  // are written in place at any width.
  if (ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 1024) && (!packed || w <= kMaxVectorWidth)) {
    uint16_t samples[2 * kMaxVectorWidth];
    for (U32 y = 0; y < h; ++y) {
      uint8_t* row = dst + size_t(y) * Down4(drb);
      U32 done = RowRGB10ToYccAvx2(src + size_t(y) * Down4(srb), packed ? reinterpret_cast<uint8_t*>(samples) : row,
                                   w / 2, m, filter, black, white, order, depth);
      // Drops the count to whole groups, so the plain loop below redoes the pairs that did not
      // fill one.
      if (packed) done = PackV210Groups(row, samples, done);
      // Encoding stays at 10-bit scale whatever the depth; `emit` converts to the destination's
      // scale.
      EncodePairs(y, done, w / 2, m, true, mode, read, emit);
    }
    return 0;
  }
  EncodeRows(w, h, m, true, mode, read, emit);
  return 0;
}
}  // namespace

int TranslateRGB10To2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                         const LookUpTable& t, int32_t black, int32_t white, bool filter, uint8_t, int32_t order) {
  auto emit = [&](U32 y, U32 p, double cb, double y0, double cr, double y1) {
    // A quarter turns 10-bit codes into 8-bit ones: luma 940 becomes 235 and neutral chroma 512
    // becomes 128.
    Put2vuy(dst + size_t(y) * Down4(drb) + 4 * size_t(p), cb * 0.25, y0 * 0.25, cr * 0.25, y1 * 0.25);
  };
  return TranslateRGB10ToYcc(src, dst, w, h, srb, drb, m, t, black, white, filter, order, 8, emit);
}

int TranslateRGB10Tov210(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                         const LookUpTable& t, int32_t black, int32_t white, bool filter, uint8_t, int32_t order) {
  auto emit = [&](U32 y, U32 p, double cb, double y0, double cr, double y1) {
    PutV210Pair(dst + size_t(y) * Down4(drb), p, cb, y0, cr, y1);
  };
  // Depth 10 selects the route through the sample row, and `emit` gets the leftover pairs.
  return TranslateRGB10ToYcc(src, dst, w, h, srb, drb, m, t, black, white, filter, order, 10, emit);
}

// Here `filter` comes before black and white, while the 2vuy and v210 versions take it after them.
// Bool and int convert silently, so a call copied from those would compile with its arguments
// mixed up.
int TranslateRGB10Tov216(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                         const LookUpTable& t, bool filter, int32_t black, int32_t white, uint8_t, int32_t order) {
  auto emit = [&](U32 y, U32 p, double cb, double y0, double cr, double y1) {
    uint8_t* d = dst + size_t(y) * Down4(drb) + 8 * size_t(p);
    // 64 x (value - offset) + the 16-bit offset is 64 x value.
    const double v[4] = {cb, y0, cr, y1};
    for (int k = 0; k < 4; ++k) {
      const uint16_t s = Clamp16(v[k] * 64.0 + 0.5);
      // Stored low byte first whatever the host's order: luma 940 becomes 60160, or 0xEB00,
      // written as 0x00 and then 0xEB.
      d[2 * k] = uint8_t(s);
      d[2 * k + 1] = uint8_t(s >> 8);
    }
  };
  return TranslateRGB10ToYcc(src, dst, w, h, srb, drb, m, t, black, white, filter, order, 16, emit);
}

int TranslateRGB10ToR4fl(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, const ColorMatrix& m,
                         const LookUpTable& t, int32_t black, int32_t white, uint8_t, int32_t order) {
  const Rgb10Reader read{src, srb, t, black, white, order};
  // Codes beyond 0..1023 are cut to 0.0..1.0 and not carried into the floats.
  auto unit = [](double v) { return float(std::min(1.0, std::max(0.0, v))); };
  const bool vector = ActiveVectorPath() == VectorPath::kAVX2 && IsIdentity(t, 1024);
  for (U32 y = 0; y < h; ++y) {
    // Rounds the row size down to whole 16-byte pixels: 100 becomes 96.
    uint8_t* d = dst + size_t(y) * (drb & ~15u);
    U32 x = vector ? RowRGB10ToR4flAvx2(src + size_t(y) * Down4(srb), d, w, m, black, white, order) : 0;
    d += 16 * size_t(x);
    for (; x < w; ++x, d += 16) {
      double b, g, r;
      read(y, x, b, g, r);
      // The offsets stay in the stored values, so black luma is 64/1023; TranslateR4flToRGB10
      // takes them off again after scaling by 1023.
      const Ycc c = Encode(m, b, g, r, 64.0, 512.0);
      const float v[4] = {1.0f, unit(c.y / 1023.0), unit(c.cb / 1023.0), unit(c.cr / 1023.0)};
      std::memcpy(d, v, sizeof v);
    }
  }
  return 0;
}
