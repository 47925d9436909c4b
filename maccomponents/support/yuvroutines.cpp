// Y'CbCr repacking between 4:2:2 and 4:4:4 layouts, the quarter-resolution
// decimator and interpolator, and the twofold v210 scalers.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "frameutils.h"
#include "pixelroutines.h"
#include "pixelsupport.h"
#include "pixelvector.h"
#include "repackvector.h"
#include "rowbands.h"
#include "vyxlinekernels.h"

using namespace vyxpix;

namespace {

// Both kernels are half-band: apart from the centre, only every second tap is non-zero, so the
// loops below step by two and treat the centre by itself. The centre is index 11 of 23 for luma
// and 5 of 11 for chroma, and it holds half the weight. The luma taps sum to exactly 1.
const double kLuma[23] = {-1 / 128.0, 0, 2 / 128.0, 0, -3 / 128.0, 0, 6 / 128.0, 0, -12 / 128.0, 0, 40 / 128.0, 64 / 128.0,
                          40 / 128.0, 0, -12 / 128.0, 0, 6 / 128.0, 0, -3 / 128.0, 0, 2 / 128.0, 0, -1 / 128.0};
const double kChroma[11] = {0.0189972, 0, -0.0713501, 0, 0.305145, 0.5, 0.305145, 0, -0.0713501, 0, 0.0189972};

// Clamps to 0..255 and cuts off the fraction without rounding, so a caller with a filtered value
// adds 0.5 first: 99.6 + 0.5 gives 100.
inline uint8_t Byte(double v) {
  const int i = int(v);
  return uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
}

// n samples with taps/2 copies of the first in front and of the last behind.
template <typename Get>
void loadArray(double* x, int n, int taps, Get get) {
  // n must be at least 1, because get(n - 1) is read. x receives n + taps - 1 values and sample i
  // lands at x[half + i], so with 23 taps sample 0 is x[11].
  const int half = taps / 2;
  for (int k = 0; k < half; ++k) x[k] = get(0);
  for (int i = 0; i < n; ++i) x[half + i] = get(i);
  for (int k = 0; k < half; ++k) x[half + n + k] = get(n - 1);
}

// Every second position of the loaded array, filtered by the half-band kernel.
template <typename Put>
void filterAndDecimate(const double* x, int n, const double* h, int taps, Put put) {
  const int half = taps / 2;
  for (int j = 0; j < n; j += 2) {
    double out = 0;
    // x[j + half] is sample j, so the window is centred on it and two mirrored positions share one
    // weight. An odd n rounds up: n 5 gives outputs for samples 0, 2 and 4.
    for (int k = 0; k < half; k += 2) out += h[k] * (x[j + k] + x[j + taps - 1 - k]);
    // half is 11 or 5, both odd, so the even k above never reaches the centre tap.
    if (taps & 1) out += h[half] * x[j + half];
    put(j / 2, Byte(out + 0.5));
  }
}

// n samples zero-stuffed: a leading zero, taps/4 pairs (first, 0), each sample
// and a zero, taps/4 pairs (last, 0) and a trailing last sample.
template <typename Get>
void loadInterpArray(double* x, int n, int taps, Get get) {
  int at = 0;
  // This zero puts sample i at the odd index 11 + 2 * i for 23 taps and 5 + 2 * i for 11 taps,
  // which filterAndInterpolate relies on. The array takes 2 * n + 22 or 2 * n + 10 entries in all.
  x[at++] = 0.0;
  for (int k = 0; k < taps / 4; ++k) {
    x[at++] = get(0);
    x[at++] = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    x[at++] = get(i);
    x[at++] = 0.0;
  }
  for (int k = 0; k < taps / 4; ++k) {
    x[at++] = get(n - 1);
    x[at++] = 0.0;
  }
  x[at] = get(n - 1);
}

// 2n outputs: the samples themselves and, between them, the filtered values.
template <typename Get, typename Put>
void filterAndInterpolate(const double* x, int n, const double* h, int taps, Get get, Put put) {
  const int half = taps / 2;
  for (int i = 0; i < n; ++i) {
    put(2 * i, Byte(get(i)));
    const double* w = x + 2 * i;
    double out = 0;
    // For 23 taps, k 10 pairs w[11] and w[13], which are samples i and i + 1, and smaller k reach
    // further out on both sides. The centre tap would fall on the stuffed zero w[12], so it is
    // left out.
    for (int k = 0; k < half; k += 2) out += h[k] * (w[k + 1] + w[taps - k]);
    // Without the centre the taps add up to only about one half, hence the factor 2.
    put(2 * i + 1, Byte(2.0 * out + 0.5));
  }
}

// A planar 4:2:2 picture: luma w x h, chroma (w/2) x h each.
struct Planes {
  std::vector<uint8_t> y, cb, cr;
  std::vector<double> work;
  // chroma is the size of one chroma plane, not of both. False means that memory ran out; the
  // callers then return before they write any output.
  bool Make(size_t luma, size_t chroma, size_t work_) {
    try {
      y.assign(luma, 0);
      cb.assign(chroma, 0);
      cr.assign(chroma, 0);
      work.assign(work_, 0.0);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
};

// The rows of one field of a column: first row, step between rows, count.
struct Field {
  // Row i of the field is row first + step * i of the picture. With h 5, field 0 is {0, 2, 3} for
  // rows 0, 2 and 4, and field 1 is {1, 2, 2} for rows 1 and 3.
  U32 first, step, count;
};

}  // namespace

int Translate2vuyTo2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  // Only when both strides are exactly 2 * w is there no gap between rows, so a band can go in one
  // copy and srb can serve as the stride of dst too.
  if (srb == 2 * w && drb == 2 * w) {
    InRowBands(h, [&](U32 first, U32 end) {
      std::memcpy(dst + size_t(first) * srb, src + size_t(first) * srb, size_t(srb) * (end - first));
    });
    return 0;
  }
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y)
      std::memcpy(dst + size_t(y) * Down4(drb), src + size_t(y) * Down4(srb), 2 * size_t(w));
  });
  return 0;
}

namespace {
// Rows go through the shared line kernels in spans of whole groups.
const U32 kSpan = 768;

// The kernels get v210 rows as uint32_t pointers, so a row that starts off a four-byte boundary
// has to take another route.
bool WordAligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }
}  // namespace

int Translatev210To2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  const U32 pixels = w & ~1u;  // a lone last pixel has no pair
  InRowBands(h, [&](U32 first, U32 end) {
    uint16_t samples[2 * kSpan];
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 x = 0; x < pixels; x += kSpan) {
        const U32 n = std::min(kSpan, pixels - x);
        const uint8_t* words = s + size_t(x) / 6 * 16;
        if (WordAligned(words)) {
          vyxkernels::UnpackV210(reinterpret_cast<const uint32_t*>(words), samples, n);
        } else {
          for (U32 g = 0; g * 6 < n; ++g) {
            uint16_t v[12];
            UnpackV210Group(words + 16 * g, v);
            // A short last group copies only the samples the span still has: with n 8, group 1 has
            // 2 pixels left and gives 4 samples.
            std::memcpy(samples + 12 * g, v, sizeof(uint16_t) * std::min<U32>(12, 2 * (n - 6 * g)));
          }
        }
        // Both layouts run Cb, Y', Cr, Y', so the samples keep their order. The shift drops the
        // two low bits without rounding: 943 gives 235.
        for (U32 k = 0; k < 2 * n; ++k) d[2 * x + k] = uint8_t(samples[k] >> 2);
      }
    }
  });
  return 0;
}

int Translate2vuyTov210(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  const U32 pixels = w & ~1u;
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      if (WordAligned(d)) {
        vyxkernels::PackV210From8(s, reinterpret_cast<uint32_t*>(d), pixels);
        continue;
      }
      for (U32 x = 0; x < pixels; x += kSpan) {
        const U32 n = std::min(kSpan, pixels - x);
        // An unaligned row is packed into this aligned buffer first and then copied out bytewise.
        uint32_t packed[kSpan / 6 * 4];
        vyxkernels::PackV210From8(s + 2 * size_t(x), packed, n);
        // Three samples share a word, so 2 * n samples take (2 * n + 2) / 3 words: n 4 means 8
        // samples, 3 words, 12 bytes. Nothing behind the last used word is touched.
        std::memcpy(d + size_t(x) / 6 * 16, packed, size_t(2 * n + 2) / 3 * 4);
      }
    }
  });
  return 0;
}

int Translatev216To2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * srb;
      uint8_t* d = dst + size_t(y) * drb;
      // A v216 sample is a little-endian 16-bit word, so the odd byte is its high half; the low
      // half is dropped.
      for (U32 x = 0; x < 2 * w; ++x) d[x] = s[2 * x + 1];
    }
  });
  return 0;
}

int Translate2vuyTov216(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, uint8_t) {
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * srb;
      uint8_t* d = dst + size_t(y) * drb;
      for (U32 x = 0; x < 2 * w; ++x) {
        // The byte becomes the high half of the word, 0x80 turning into 0x8000, so
        // Translatev216To2vuy gets the same byte back.
        d[2 * x] = 0;
        d[2 * x + 1] = s[x];
      }
    }
  });
  return 0;
}

// An r408 pixel is alpha, Y', Cb, Cr, with luma stored 16 lower than in 2vuy: 235 becomes 219, and
// codes under 16 become 0. With an odd w the last pixel is not written.
int Translate2vuyToR408(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool filter, uint8_t) {
  const U32 pairs = w / 2;
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 p = 0; p < pairs; ++p, s += 4, d += 8) {
        d[0] = 255;
        d[1] = uint8_t(std::max(s[1] - 16, 0));
        d[2] = s[0];
        d[3] = s[2];
        d[4] = 255;
        d[5] = uint8_t(std::max(s[3] - 16, 0));
        // The second pixel lies midway between this pair's chroma and the next pair's, so it takes
        // their mean: 100 and 103 give 102. The last pair repeats its own chroma, because s[4]
        // would lie behind the row.
        if (filter && p + 1 < pairs) {
          d[6] = uint8_t((s[0] + s[4]) * 0.5 + 0.5);
          d[7] = uint8_t((s[2] + s[6]) * 0.5 + 0.5);
        } else {
          d[6] = s[0];
          d[7] = s[2];
        }
      }
    }
  });
  return 0;
}

int TranslateR408To2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool filter, uint8_t) {
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 p = 0; p < w / 2; ++p, s += 8, d += 4) {
        // Puts back the 16 that r408 luma lacks; values above 239 saturate at 255. Alpha is
        // ignored.
        d[1] = uint8_t(std::min(s[1] + 16, 255));
        d[3] = uint8_t(std::min(s[5] + 16, 255));
        // Unfiltered, the first pixel's chroma stands for the pair, which returns exactly the
        // chroma that Translate2vuyToR408 spread out. Filtered, it is the mean of both pixels with
        // halves rounded up.
        d[0] = filter ? uint8_t((s[2] + s[6] + 1) >> 1) : s[2];
        d[2] = filter ? uint8_t((s[3] + s[7] + 1) >> 1) : s[3];
      }
    }
  });
  return 0;
}

int Translate2vuyToR4fl(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool filter, uint8_t) {
  const U32 pairs = w / 2;
  const float k = 1.0f / 255.0f;
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * Down4(srb);
      // A pixel is four floats, so the row step is cut down to a multiple of 16 bytes.
      uint8_t* d = dst + size_t(y) * (drb & ~15u);
      for (U32 p = 0; p < pairs; ++p, s += 4, d += 32) {
        // Floats need no clamp here: Y' 0 becomes -16 / 255, and TranslateR4flTo2vuy adds the 16
        // back.
        const float a[4] = {1.0f, float(s[1] - 16) * k, float(s[0]) * k, float(s[2]) * k};
        float b[4] = {1.0f, float(s[3] - 16) * k, a[2], a[3]};
        if (filter && p + 1 < pairs) {
          b[2] = float(s[0] + s[4]) * 0.5f * k;
          b[3] = float(s[2] + s[6]) * 0.5f * k;
        }
        std::memcpy(d, a, 16);
        std::memcpy(d + 16, b, 16);
      }
    }
  });
  return 0;
}

int TranslateR4flTo2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool filter, uint8_t) {
  // The limits are tested before the conversion, so values far outside 0..255 never reach int,
  // whose conversion is undefined when the result does not fit.
  auto code = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : int(v + 0.5)); };
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * (srb & ~15u);
      uint8_t* d = dst + size_t(y) * Down4(drb);
      for (U32 p = 0; p < w / 2; ++p, s += 32, d += 4) {
        float a[4], b[4];
        std::memcpy(a, s, 16);
        std::memcpy(b, s + 16, 16);
        const double cb = filter ? (double(a[2]) + b[2]) * 0.5 : a[2];
        const double cr = filter ? (double(a[3]) + b[3]) * 0.5 : a[3];
        d[0] = code(cb * 255.0);
        d[1] = code(a[1] * 255.0 + 16.0);
        d[2] = code(cr * 255.0);
        d[3] = code(b[1] * 255.0 + 16.0);
      }
    }
  });
  return 0;
}

namespace {

// The non-zero taps of a kernel below its centre (every second one).
struct Kernel {
  // taps is the full kernel length, pairs the number of weights kept in tap. Luma fills all six
  // places and chroma three, so a longer kernel needs a larger tap and larger a and b arrays in
  // the functions that use it.
  int taps, pairs;
  double centre;
  double tap[6];
};
Kernel MakeKernel(const double* h, int taps) {
  Kernel k{taps, 0, h[taps / 2], {}};
  for (int t = 0; t < taps / 2; t += 2) k.tap[k.pairs++] = h[t];
  return k;
}
const Kernel kLumaK = MakeKernel(kLuma, 23), kChromaK = MakeKernel(kChroma, 11);

// n must be at least 1, as n - 1 would wrap around for 0.
inline U32 Clamp(int64_t i, U32 n) { return U32(i < 0 ? 0 : i >= int64_t(n) ? n - 1 : i); }

// A 4:2:2 picture in three planes of bytes: luma, Cb, Cr.
struct BytePlanes {
  std::vector<uint8_t> y, cb, cr;
  U32 w = 0, pairs = 0;
  // Lets std::bad_alloc through, unlike Planes::Make, so callers need their own try block.
  void Make(U32 width, U32 rows) {
    w = width, pairs = width / 2;
    y.assign(size_t(w) * rows, 0);
    cb.assign(size_t(pairs) * rows, 0);
    cr.assign(size_t(pairs) * rows, 0);
  }
  uint8_t* Row(int plane, U32 r) {
    return plane == 0 ? y.data() + size_t(r) * w : (plane == 1 ? cb : cr).data() + size_t(r) * pairs;
  }
  U32 Width(int plane) const { return plane == 0 ? w : pairs; }
};

// The rows of one field, the index clamped to the field.
struct FieldRows {
  U32 first, step, count;
  // The clamp acts on the index within the field, so an edge repeats a row of the same field and
  // never mixes in the other one. In {1, 2, 3}, index -1 gives row 1 and index 4 gives row 5.
  U32 Row(int64_t i) const { return first + step * Clamp(i, count); }
};

// dst[i] = in[first + 2 i], the index clamped to the row's n samples.
void FillEverySecond(const uint8_t* in, U32 n, int64_t first, U32 count, double* dst) {
  U32 i = 0;
  // Three runs stand in for a clamp on each sample: indexes before the row, inside it and behind
  // it.
  for (; i < count && first + 2 * int64_t(i) < 0; ++i) dst[i] = double(in[0]);
  for (; i < count && first + 2 * int64_t(i) < int64_t(n); ++i) dst[i] = double(in[first + 2 * int64_t(i)]);
  for (; i < count; ++i) dst[i] = double(in[n - 1]);
}

// Every second sample of a row padded with its first and last, filtered:
// (n + 1) / 2 bytes into out at the given stride. work holds n + 24 doubles.
void DecimateRow(const uint8_t* in, U32 n, const Kernel& k, double* work, uint8_t* bytes, uint8_t* out, U32 stride) {
  const int half = k.taps / 2;
  // Splitting the padded row into even and odd positions puts the inputs of neighbouring outputs
  // side by side, so the kernel can walk consecutive doubles.
  const U32 len = n + 2 * half, evens = (len + 1) / 2;
  double* even = work;
  double* odd = work + evens;
  // Position m holds sample m - half, clamped to the row; the even positions
  // go to even, the odd ones to odd.
  FillEverySecond(in, n, -int64_t(half), evens, even);
  FillEverySecond(in, n, 1 - int64_t(half), len - evens, odd);
  const double* a[6];
  const double* b[6];
  // Output i needs tap 2 * p at position 2 * i + 2 * p, which is even[i + p], and the mirrored tap
  // at even[i + (taps - 1) / 2 - p].
  for (int p = 0; p < k.pairs; ++p) a[p] = even + p, b[p] = even + (k.taps - 1) / 2 - p;
  const U32 count = (n + 1) / 2;
  // half is odd, so the centre samples are all in odd, from index (half - 1) / 2 on. For chroma
  // half is 5: odd begins with samples -4, -2 and 0, and odd[2] is sample 0.
  HalfBandRowAvx2(a, b, k.tap, k.pairs, odd + (half - 1) / 2, k.centre, false, bytes, count);
  // The results pass through a buffer because the row interleaves three planes, and the bytes
  // between the strides belong to the other two.
  for (U32 i = 0; i < count; ++i) out[size_t(i) * stride] = bytes[i];
}

int DecimateQrezAvx2(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool interlaced) {
  const U32 qh = h / 2, pairs = w / 2;
  BytePlanes full, vert;
  std::vector<double> work;
  std::vector<uint8_t> bytes;
  // Each band has its own slice of scratch, found by first / kRowBand, so the slices stay apart
  // only while bands start at multiples of kRowBand. DecimateRow fills at most n + 22 doubles of
  // its slice.
  const U32 bands = (qh + kRowBand - 1) / kRowBand, workLen = w + 24;
  try {
    full.Make(w, h);
    vert.Make(w, qh);
    work.assign(size_t(bands) * workLen, 0.0);
    bytes.assign(size_t(bands) * w, 0);
  } catch (const std::bad_alloc&) {
    return -108;
  }
  InRowBands(h, [&](U32 first, U32 end) {
    for (U32 r = first; r < end; ++r) {
      const uint8_t* s = src + size_t(r) * srb;
      Split2vuyAvx2(s, full.Row(0, r), full.Row(1, r), full.Row(2, r), w);
    }
  });
  const FieldRows fields[2] = {interlaced ? FieldRows{0, 2, (h + 1) / 2} : FieldRows{0, 1, h}, FieldRows{1, 2, h / 2}};
  // Vertical: each output row of the planes from the rows of its field.
  InRowBands(qh, [&](U32 first, U32 end) {
    for (U32 r = first; r < end; ++r) {
      const FieldRows& fd = fields[interlaced ? r & 1 : 0];
      // Interlaced output row r is row r / 2 of field r & 1 and is centred on row 2 * (r / 2) of
      // that source field. For r 3 that is field 1, j 2, source row 5.
      const int64_t j = 2 * int64_t(interlaced ? r / 2 : r);
      if (j >= fd.count) continue;
      for (int plane = 0; plane < 3; ++plane) {
        const Kernel& k = plane == 0 ? kLumaK : kChromaK;
        const int half = k.taps / 2;
        const uint8_t* a[6];
        const uint8_t* b[6];
        for (int p = 0; p < k.pairs; ++p) {
          // a[p] and b[p] lie the same distance, half - 2 * p, before and after row j, so they
          // share a tap. For luma the distance runs from 11 rows down to 1.
          a[p] = full.Row(plane, fd.Row(j + 2 * p - half));
          b[p] = full.Row(plane, fd.Row(j + k.taps - 1 - 2 * p - half));
        }
        HalfBandRowAvx2(a, b, k.tap, k.pairs, full.Row(plane, fd.Row(j)), k.centre, false, vert.Row(plane, r),
                        full.Width(plane));
      }
    }
  });
  // Horizontal: chroma into every fourth byte, luma into every second.
  InRowBands(qh, [&](U32 first, U32 end) {
    double* x = work.data() + size_t(first / kRowBand) * workLen;
    uint8_t* out = bytes.data() + size_t(first / kRowBand) * w;
    for (U32 r = first; r < end; ++r) {
      uint8_t* d = dst + size_t(r) * drb;
      if (pairs) {
        DecimateRow(vert.Row(1, r), pairs, kChromaK, x, out, d, 4);
        DecimateRow(vert.Row(2, r), pairs, kChromaK, x, out, d + 2, 4);
      }
      DecimateRow(vert.Row(0, r), w, kLumaK, x, out, d + 1, 2);
    }
  });
  return 0;
}

int InterpolateQrezAvx2(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool interlaced) {
  // w and h are the size of the full picture being written; the source is half of each.
  const U32 qw = w / 2, qh = h / 2, qpairs = qw / 2, pairs = w / 2;
  BytePlanes pl;
  std::vector<double> work;
  std::vector<uint8_t> bytes;
  const U32 hBands = (qh + kRowBand - 1) / kRowBand, vBands = (h + kRowBand - 1) / kRowBand;
  const U32 workLen = qw + 24;
  try {
    pl.Make(w, qh);
    work.assign(size_t(hBands) * workLen, 0.0);
    // Each band gets 2 * w bytes, which the vertical pass cuts into a luma row of w and two chroma
    // rows of pairs. The horizontal pass uses the same slices earlier for its filtered values.
    bytes.assign(size_t(std::max(hBands, vBands)) * 2 * size_t(w), 0);
  } catch (const std::bad_alloc&) {
    return -108;
  }
  // Horizontal: each Qrez row to full width; the samples stay, the values
  // between them are interpolated.
  InRowBands(qh, [&](U32 first, U32 end) {
    double* g = work.data() + size_t(first / kRowBand) * workLen;
    uint8_t* out = bytes.data() + size_t(first / kRowBand) * 2 * w;
    for (U32 r = first; r < end; ++r) {
      const uint8_t* s = src + size_t(r) * srb;
      for (int plane = 0; plane < 3; ++plane) {
        const Kernel& k = plane == 0 ? kLumaK : kChromaK;
        const U32 n = plane == 0 ? qw : qpairs, step = plane == 0 ? 2 : 4, at = plane == 0 ? 1 : 2 * (plane - 1);
        if (n == 0) continue;
        const int q = k.taps / 4;
        const U32 len = n + (k.taps - 1) / 2;
        // g[m] is sample m - q, clamped to the row. Element i of a[p] is then sample i + p - q,
        // and b[p] holds its mirror across the gap: for luma, p 5 pairs samples i and i + 1.
        for (U32 m = 0; m < len; ++m) g[m] = double(s[size_t(Clamp(int64_t(m) - q, n)) * step + at]);
        const double* a[6];
        const double* b[6];
        for (int p = 0; p < k.pairs; ++p) a[p] = g + p, b[p] = g + (k.taps - 1) / 2 - p;
        // No centre row is passed, since the centre tap would fall on the very gap that is being
        // filled.
        HalfBandRowAvx2(a, b, k.tap, k.pairs, nullptr, 0.0, true, out, n);
        uint8_t* row = pl.Row(plane, r);
        for (U32 i = 0; i < n; ++i) {
          row[2 * i] = s[size_t(i) * step + at];
          row[2 * i + 1] = out[i];
        }
      }
    }
  });
  // Vertical: each destination row from the rows of its field.
  InRowBands(h, [&](U32 first, U32 end) {
    uint8_t* out = bytes.data() + size_t(first / kRowBand) * 2 * w;
    uint8_t* ys = out;
    uint8_t* cbs = out + w;
    uint8_t* crs = out + w + pairs;
    for (U32 row = first; row < end; ++row) {
      const U32 f = interlaced ? row & 1 : 0, j = interlaced ? row / 2 : row;
      const FieldRows fd = interlaced ? FieldRows{f, 2, f == 0 ? (qh + 1) / 2 : qh / 2} : FieldRows{0, 1, qh};
      // A field with count source rows yields 2 * count rows, and later ones are left as they are:
      // a progressive h of 7 has qh 3, so row 6 is not written.
      if (j >= 2 * fd.count) continue;
      const U32 i = j / 2;
      uint8_t* planeRows[3] = {ys, cbs, crs};
      for (int plane = 0; plane < 3; ++plane) {
        const U32 n = pl.Width(plane);
        if (n == 0) continue;
        // Even rows of a field are source rows taken over unchanged; an odd row lies between
        // source rows i and i + 1.
        if ((j & 1) == 0) {
          std::memcpy(planeRows[plane], pl.Row(plane, fd.Row(i)), n);
          continue;
        }
        const Kernel& k = plane == 0 ? kLumaK : kChromaK;
        const int q = k.taps / 4;
        const uint8_t* a[6];
        const uint8_t* b[6];
        for (int p = 0; p < k.pairs; ++p) {
          a[p] = pl.Row(plane, fd.Row(int64_t(i) + p - q));
          b[p] = pl.Row(plane, fd.Row(int64_t(i) + (k.taps - 1) / 2 - p - q));
        }
        HalfBandRowAvx2(a, b, k.tap, k.pairs, nullptr, 0.0, true, planeRows[plane], n);
      }
      uint8_t* d = dst + size_t(row) * drb;
      Merge2vuyAvx2(ys, cbs, crs, d, w);
    }
  });
  return 0;
}

}  // namespace

int Translate2vuyToQrez(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool interlaced, uint8_t) {
  const U32 qh = h / 2, pairs = w / 2;
  // With fewer than two rows or two pixels there is nothing to halve, so the call succeeds without
  // touching dst.
  if (qh == 0 || pairs == 0) return 0;
  if (ActiveVectorPath() == VectorPath::kAVX2) return DecimateQrezAvx2(src, dst, w, h, srb, drb, interlaced);
  Planes pl;
  // loadArray needs n + 22 entries for luma, and n is at most the longer side.
  if (!pl.Make(size_t(w) * qh, size_t(pairs) * qh, size_t(std::max(w, h)) + 23)) return -108;
  double* x = pl.work.data();
  const Field fields[2] = {interlaced ? Field{0, 2, (h + 1) / 2} : Field{0, 1, h}, Field{1, 2, h / 2}};
  const int nFields = interlaced ? 2 : 1;
  // Vertical: each byte column of the pixel pairs, each field on its own.
  for (int f = 0; f < nFields; ++f) {
    const Field fd = fields[f];
    if (fd.count == 0) continue;
    for (U32 col = 0; col < 2 * w; ++col) {
      const bool luma = col & 1;
      if (!luma && col / 4 >= pairs) continue;  // a lone last pixel has no chroma of its own
      auto get = [&](int i) { return double(src[size_t(fd.first + fd.step * U32(i)) * srb + col]); };
      auto put = [&](int j, uint8_t v) {
        const U32 row = interlaced ? U32(2 * j + f) : U32(j);
        // The decimator rounds up, so it can offer a row that the output lacks: a progressive h of
        // 5 filters to 3 rows while qh is 2, and the third is dropped.
        if (row >= qh) return;
        if (luma)
          pl.y[size_t(row) * w + col / 2] = v;
        else
          ((col & 2) ? pl.cr : pl.cb)[size_t(row) * pairs + col / 4] = v;
      };
      const double* kernel = luma ? kLuma : kChroma;
      const int taps = luma ? 23 : 11;
      loadArray(x, int(fd.count), taps, get);
      filterAndDecimate(x, int(fd.count), kernel, taps, put);
    }
  }
  // Horizontal: chroma rows into every fourth byte, luma into every second.
  for (U32 r = 0; r < qh; ++r) {
    uint8_t* d = dst + size_t(r) * drb;
    for (int c = 0; c < 2; ++c) {
      const uint8_t* plane = (c ? pl.cr : pl.cb).data() + size_t(r) * pairs;
      loadArray(x, int(pairs), 11, [&](int i) { return double(plane[i]); });
      filterAndDecimate(x, int(pairs), kChroma, 11, [&](int j, uint8_t v) { d[4 * j + 2 * c] = v; });
    }
    const uint8_t* luma = pl.y.data() + size_t(r) * w;
    loadArray(x, int(w), 23, [&](int i) { return double(luma[i]); });
    filterAndDecimate(x, int(w), kLuma, 23, [&](int j, uint8_t v) { d[2 * j + 1] = v; });
  }
  return 0;
}

int TranslateQrezTo2vuy(CSrc src, Dst dst, U32 w, U32 h, U32 srb, U32 drb, bool interlaced, uint8_t) {
  const U32 qw = w / 2, qh = h / 2, qpairs = qw / 2, pairs = w / 2;
  if (qh == 0 || qpairs == 0) return 0;
  if (ActiveVectorPath() == VectorPath::kAVX2) return InterpolateQrezAvx2(src, dst, w, h, srb, drb, interlaced);
  Planes pl;
  // Room for the zero-stuffed line of loadInterpArray, which is twice the samples plus the padding
  // at both ends.
  if (!pl.Make(size_t(w) * qh, size_t(pairs) * qh, 2 * size_t(std::max(w, h)) + 46)) return -108;
  double* x = pl.work.data();
  // Horizontal: each source row to full width.
  for (U32 r = 0; r < qh; ++r) {
    const uint8_t* s = src + size_t(r) * srb;
    for (int c = 0; c < 2; ++c) {
      auto get = [&](int i) { return double(s[4 * i + 2 * c]); };
      uint8_t* plane = (c ? pl.cr : pl.cb).data() + size_t(r) * pairs;
      loadInterpArray(x, int(qpairs), 11, get);
      filterAndInterpolate(x, int(qpairs), kChroma, 11, get, [&](int j, uint8_t v) {
        if (U32(j) < pairs) plane[j] = v;
      });
    }
    auto get = [&](int i) { return double(s[2 * i + 1]); };
    uint8_t* luma = pl.y.data() + size_t(r) * w;
    loadInterpArray(x, int(qw), 23, get);
    filterAndInterpolate(x, int(qw), kLuma, 23, get, [&](int j, uint8_t v) {
      if (U32(j) < w) luma[j] = v;
    });
  }
  // Vertical: each column to full height, each field on its own.
  const int nFields = interlaced ? 2 : 1;
  for (int f = 0; f < nFields; ++f) {
    const U32 first = interlaced ? U32(f) : 0, step = interlaced ? 2 : 1;
    // The source rows split into fields the same way as the destination rows: with qh 5, field 0
    // has 3 rows and field 1 has 2.
    const U32 count = interlaced ? (f == 0 ? (qh + 1) / 2 : qh / 2) : qh;
    const U32 rows = interlaced ? (f == 0 ? (h + 1) / 2 : h / 2) : h;
    if (count == 0) continue;
    for (U32 col = 0; col < 2 * w; ++col) {
      const bool luma = col & 1;
      if (!luma && col / 4 >= pairs) continue;
      auto get = [&](int i) {
        const size_t row = first + step * U32(i);
        return double(luma ? pl.y[row * w + col / 2] : ((col & 2) ? pl.cr : pl.cb)[row * pairs + col / 4]);
      };
      auto put = [&](int j, uint8_t v) {
        // j counts rows within the field, so it is checked against the field's own height before
        // it is turned into a picture row.
        if (U32(j) >= rows) return;
        dst[size_t(interlaced ? 2 * U32(j) + f : U32(j)) * drb + col] = v;
      };
      loadInterpArray(x, int(count), luma ? 23 : 11, get);
      filterAndInterpolate(x, int(count), luma ? kLuma : kChroma, luma ? 23 : 11, get, put);
    }
  }
  return 0;
}

int Scalev210(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32, U32 drb, uint8_t) {
  // A v210 row is made of 128-byte blocks of 48 pixels: dw 1280 needs 27 blocks, 3456 bytes.
  const U32 rowBytes = (dw + 47) / 48 * 128;
  InRowBands(sh, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * srb;
      uint8_t* d = dst + size_t(2 * y) * drb;
      // A whole source group gives two whole groups; pairs of a short last
      // group are written one by one.
      const U32 groups = sw / 2 / 3;
      for (U32 g = 0; g < groups; ++g) {
        uint16_t v[12], o[24];
        UnpackV210Group(s + 16 * g, v);
        for (U32 p = 0; p < 3; ++p)
          for (U32 k = 0; k < 2; ++k) {
            // Each source pair Cb Y0 Cr Y1 becomes two pairs, Cb Y0 Cr Y0 and Cb Y1 Cr Y1. Three
            // source pairs thus fill the 24 samples of o.
            uint16_t* pair = o + 8 * p + 4 * k;
            pair[0] = v[4 * p], pair[1] = pair[3] = v[4 * p + 1 + 2 * k], pair[2] = v[4 * p + 2];
          }
        PackV210Group(d + 32 * g, o);
        PackV210Group(d + 32 * g + 16, o + 12);
      }
      for (U32 p = 3 * groups; p < sw / 2; ++p) {
        uint16_t v[12];
        UnpackV210Group(s + 16 * (p / 3), v);
        const uint16_t* q = v + 4 * (p % 3);
        for (U32 k = 0; k < 2; ++k) {
          const U32 out = 2 * p + k;
          // An output pair begins with sample 4 * (out % 3) of its group, and at three samples a
          // word that is in word out % 3. For out 7 this is group 2, word 1, byte 36.
          uint8_t* cursor = d + 16 * (out / 3) + 4 * (out % 3);
          const uint16_t luma = q[1 + 2 * k];
          writeV210PixelPair(cursor, 2 * out, q[0], luma, q[2], luma);
        }
      }
      // The second output row is a copy, so it has to wait until d is complete. Limiting the
      // length to drb keeps the two rows from overlapping.
      std::memcpy(d + drb, d, std::min(rowBytes, drb));
    }
  });
  return 0;
}

int Scalev210To2vuy(CSrc src, U32 sw, U32 sh, U32 srb, Dst dst, U32 dw, U32, U32 drb, uint8_t) {
  // Rounds to nearest, where Translatev210To2vuy truncates, and therefore needs the cap: 1023
  // comes to 256 before it.
  auto eight = [](uint16_t s) { return uint8_t(std::min((s + 2) >> 2, 255)); };
  InRowBands(sh, [&](U32 first, U32 end) {
    for (U32 y = first; y < end; ++y) {
      const uint8_t* s = src + size_t(y) * srb;
      uint8_t* d = dst + size_t(2 * y) * drb;
      for (U32 p = 0; p < sw / 2; ++p) {
        uint16_t v[12];
        UnpackV210Group(s + 16 * (p / 3), v);
        const uint16_t* q = v + 4 * (p % 3);
        for (U32 k = 0; k < 2; ++k) {
          uint8_t* o = d + 4 * (2 * p + k);
          o[0] = eight(q[0]);
          o[1] = o[3] = eight(q[1 + 2 * k]);
          o[2] = eight(q[2]);
        }
      }
      std::memcpy(d + drb, d, std::min<size_t>(2 * size_t(dw), drb));
    }
  });
  return 0;
}

int32_t StretchBlit(ComponentInstance scaler, void* dst, OSType dstFormat, int32_t dstHeight, int32_t dstWidth,
                    int32_t dstRowBytes, const void* src, OSType srcFormat, int32_t srcHeight, int32_t srcWidth,
                    int32_t srcRowBytes) {
  // Height goes before width for both pictures, the reverse of the scalers above.
  return VyxCallComponent(scaler, 256, dst, dstFormat, dstHeight, dstWidth, dstRowBytes, src, srcFormat, srcHeight,
                          srcWidth, srcRowBytes);
}
