// The forward transform of two blocks at once with AVX-512, bit for bit the
// plain one: each 256-bit row holds a row of both blocks, and the products of
// a pair of rows are summed across 512 bits. The quantiser over 512 bits,
// the same levels and error as the AVX2 one.
#include <immintrin.h>

#include "vyxproresenc.h"
#include "vyxproresenc_transpose.h"

// GCC 12's AVX-512 intrinsics read an undefined vector on purpose.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace vyxprores {

const int16_t (*DctBasisTable())[8];

namespace {

// Rows a and b interleaved: columns 0-3 of the first block, of the second,
// then columns 4-7 of each, as pairs of 16-bit values.
inline __attribute__((always_inline)) __m512i Interleave(__m256i a, __m256i b) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_unpacklo_epi16(a, b)), _mm256_unpackhi_epi16(a, b), 1);
}

// Rows u and u + 1 from their rounded sums s0 and s1, shifted and narrowed.
template <int kShift>
inline __attribute__((always_inline)) void StoreRows(__m256i r[8], int u, __m512i s0, __m512i s1) {
  // Each 128 bits of the pack: four columns of row u, the same of row u + 1.
  const __m512i packed = _mm512_packs_epi32(_mm512_srai_epi32(s0, kShift), _mm512_srai_epi32(s1, kShift));
  const __m512i rows = _mm512_permutexvar_epi64(_mm512_set_epi64(7, 3, 5, 1, 6, 2, 4, 0), packed);
  r[u] = _mm512_castsi512_si256(rows);
  r[u + 1] = _mm512_extracti64x4_epi64(rows, 1);
}

template <int kShift, int kTerms>
inline __attribute__((always_inline)) void Products(__m256i r[8], const __m512i even[], const __m512i odd[],
                                                    const __m512i pairs[8][4]) {
  const __m512i round = _mm512_set1_epi32(1 << (kShift - 1));
  for (int u = 0; u < 8; u += 2) {
    __m512i s0 = round, s1 = round;
    for (int k = 0; k < kTerms; ++k) {
      s0 = _mm512_add_epi32(s0, _mm512_madd_epi16(even[k], pairs[u][k]));
      s1 = _mm512_add_epi32(s1, _mm512_madd_epi16(odd[k], pairs[u + 1][k]));
    }
    StoreRows<kShift>(r, u, s0, s1);
  }
}

template <int kShift>
inline __attribute__((always_inline)) void Columns(__m256i r[8], const __m512i pairs[8][4]) {
  __m512i p[4];
  for (int k = 0; k < 4; ++k) p[k] = Interleave(r[2 * k], r[2 * k + 1]);
  Products<kShift, 4>(r, p, p, pairs);
}

// From the sums and differences of lines y and 7 - y, as the AVX2 routine.
template <int kShift>
inline __attribute__((always_inline)) void SampleColumns(__m256i r[8], const __m512i pairs[8][4]) {
  __m512i sums[2], differences[2];
  for (int k = 0; k < 2; ++k) {
    sums[k] = Interleave(_mm256_add_epi16(r[2 * k], r[7 - 2 * k]), _mm256_add_epi16(r[2 * k + 1], r[6 - 2 * k]));
    differences[k] =
        Interleave(_mm256_sub_epi16(r[2 * k], r[7 - 2 * k]), _mm256_sub_epi16(r[2 * k + 1], r[6 - 2 * k]));
  }
  Products<kShift, 2>(r, sums, differences, pairs);
}

struct alignas(64) Pairs {
  __m512i v[8][4];
  bool symmetric = true;  // C[u][7 - y] is C[u][y] for even u and -C[u][y] for odd
  Pairs() {
    const int16_t (*c)[8] = DctBasisTable();
    for (int u = 0; u < 8; ++u)
      for (int k = 0; k < 4; ++k) {
        v[u][k] = _mm512_set1_epi32(int32_t(uint32_t(uint16_t(c[u][2 * k])) | uint32_t(uint16_t(c[u][2 * k + 1])) << 16));
        for (int y = 2 * k; y < 2 * k + 2; ++y) symmetric = symmetric && c[u][7 - y] == (u % 2 ? -c[u][y] : c[u][y]);
      }
  }
};

const Pairs& BasisPairs() {
  static const Pairs pairs;
  return pairs;
}

template <bool kColumns, bool kSamples>
inline __attribute__((always_inline)) void Transform(__m256i r[8], int16_t* outA, int16_t* outB) {
  const Pairs& pairs = BasisPairs();
  if (kSamples && pairs.symmetric)
    SampleColumns<10>(r, pairs.v);
  else
    Columns<10>(r, pairs.v);
  Transpose(r);
  Columns<16>(r, pairs.v);
  if (!kColumns) Transpose(r);
  for (int y = 0; y < 8; ++y) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outA + 8 * y), _mm256_castsi256_si128(r[y]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outB + 8 * y), _mm256_extracti128_si256(r[y], 1));
  }
}

}  // namespace

void ForwardDctPairAvx512(const int16_t* inA, const int16_t* inB, int16_t* outA, int16_t* outB) {
  __m256i r[8];
  for (int y = 0; y < 8; ++y)
    r[y] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(inB + 8 * y), reinterpret_cast<const __m128i*>(inA + 8 * y));
  Transform<false, false>(r, outA, outB);
}

void ForwardDctColumnsPairAvx512(const uint16_t* const* linesA, int xA, const uint16_t* const* linesB, int xB,
                                 int16_t* outA, int16_t* outB) {
  const __m256i bias = _mm256_set1_epi16(512);
  __m256i r[8];
  for (int y = 0; y < 8; ++y)
    r[y] = _mm256_sub_epi16(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(linesB[y] + xB),
                                                reinterpret_cast<const __m128i*>(linesA[y] + xA)),
                            bias);
  Transform<true, true>(r, outA, outB);
}

namespace {

// A row of four blocks, (sum over the terms' line pairs of their products
// with the basis pairs + round) >> kShift: lo[k] holds the pairs of columns
// 0-3 of each block, hi[k] of columns 4-7.
template <int kShift, int kTerms>
inline __attribute__((always_inline)) __m512i QuadRow(const __m512i lo[], const __m512i hi[], const __m512i pairs[4]) {
  __m512i sLo = _mm512_set1_epi32(1 << (kShift - 1)), sHi = sLo;
#pragma GCC unroll 4
  for (int k = 0; k < kTerms; ++k) {
    sLo = _mm512_add_epi32(sLo, _mm512_madd_epi16(lo[k], pairs[k]));
    sHi = _mm512_add_epi32(sHi, _mm512_madd_epi16(hi[k], pairs[k]));
  }
  return _mm512_packs_epi32(_mm512_srai_epi32(sLo, kShift), _mm512_srai_epi32(sHi, kShift));
}

// r[u] from the rows of r, out row u = sum over y of C[u][y] * row y, rounded and shifted.
template <int kShift>
inline __attribute__((always_inline)) void QuadColumns(__m512i r[8], const Pairs& pairs) {
  __m512i lo[4], hi[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    lo[k] = _mm512_unpacklo_epi16(r[2 * k], r[2 * k + 1]);
    hi[k] = _mm512_unpackhi_epi16(r[2 * k], r[2 * k + 1]);
  }
#pragma GCC unroll 8
  for (int u = 0; u < 8; ++u) r[u] = QuadRow<kShift, 4>(lo, hi, pairs.v[u]);
}

// The same from the sums and differences of rows y and 7 - y.
template <int kShift>
inline __attribute__((always_inline)) void QuadSampleColumns(__m512i r[8], const Pairs& pairs) {
  __m512i sumLo[2], sumHi[2], differenceLo[2], differenceHi[2];
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k) {
    const __m512i s0 = _mm512_add_epi16(r[2 * k], r[7 - 2 * k]), s1 = _mm512_add_epi16(r[2 * k + 1], r[6 - 2 * k]);
    const __m512i d0 = _mm512_sub_epi16(r[2 * k], r[7 - 2 * k]), d1 = _mm512_sub_epi16(r[2 * k + 1], r[6 - 2 * k]);
    sumLo[k] = _mm512_unpacklo_epi16(s0, s1);
    sumHi[k] = _mm512_unpackhi_epi16(s0, s1);
    differenceLo[k] = _mm512_unpacklo_epi16(d0, d1);
    differenceHi[k] = _mm512_unpackhi_epi16(d0, d1);
  }
#pragma GCC unroll 8
  for (int u = 0; u < 8; ++u)
    r[u] = u % 2 ? QuadRow<kShift, 2>(differenceLo, differenceHi, pairs.v[u])
                 : QuadRow<kShift, 2>(sumLo, sumHi, pairs.v[u]);
}

// The four blocks of the 16x16 samples at x of sixteen lines, one a 128-bit
// quarter (left and right above, then below): r[v] holds coefficients u * 8 + v.
inline __attribute__((always_inline)) void TransformQuad(const uint16_t* const* lines, int x, __m512i r[8],
                                                        const Pairs& pairs) {
  const __m512i bias = _mm512_set1_epi16(512);
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    const __m256i above = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines[y] + x));
    const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines[y + 8] + x));
    r[y] = _mm512_sub_epi16(_mm512_inserti64x4(_mm512_castsi256_si512(above), below, 1), bias);
  }
  if (pairs.symmetric)
    QuadSampleColumns<10>(r, pairs);
  else
    QuadColumns<10>(r, pairs);
  Transpose(r);
  QuadColumns<16>(r, pairs);
}

// For each half h and each word w of the permute of two quads: block w % 8
// (quad (w % 8) / 4) and row 4 * h + w / 8, its blocks across or (down) down.
struct QuadOrder {
  __m512i index[2][2];
  QuadOrder() {
    for (int down = 0; down < 2; ++down)
      for (int h = 0; h < 2; ++h) {
        alignas(64) int16_t at[32];
        for (int w = 0; w < 32; ++w) {
          const int b = w % 8, j = b % 4, quarter = down && (j == 1 || j == 2) ? 3 - j : j;
          at[w] = int16_t(32 * (b / 4) + 8 * quarter + 4 * h + w / 8);
        }
        index[down][h] = _mm512_load_si512(at);
      }
  }
};

const QuadOrder& QuadOrders() {
  static const QuadOrder order;
  return order;
}

}  // namespace

void ForwardDctEightAvx512(const uint16_t* const* lines, int xA, int xB, bool down, int16_t* coefs, int stride,
                           const uint8_t* order) {
  const Pairs& pairs = BasisPairs();
  __m512i a[8], b[8];
  TransformQuad(lines, xA, a, pairs);
  TransformQuad(lines, xB, b, pairs);
  const QuadOrder& orders = QuadOrders();
#pragma GCC unroll 8
  for (int v = 0; v < 8; ++v)
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      // Coefficients (4 * h + g) * 8 + v of the eight blocks, quarter g.
      const __m512i c = _mm512_permutex2var_epi16(a[v], orders.index[down][h], b[v]);
      const int u = 4 * h;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coefs + ptrdiff_t(order[u * 8 + v]) * stride),
                       _mm512_castsi512_si128(c));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coefs + ptrdiff_t(order[(u + 1) * 8 + v]) * stride),
                       _mm512_extracti32x4_epi32(c, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coefs + ptrdiff_t(order[(u + 2) * 8 + v]) * stride),
                       _mm512_extracti32x4_epi32(c, 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coefs + ptrdiff_t(order[(u + 3) * 8 + v]) * stride),
                       _mm512_extracti32x4_epi32(c, 3));
    }
}

void StoreEightColumnsAvx512(const int16_t (*blocks)[64], int16_t* coefs, int stride, const uint8_t* order) {
  for (int column = 0; column < 8; column += 2) {
    __m256i r[8];
    for (int b = 0; b < 8; ++b) r[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[b] + 8 * column));
    // Now the low half of r[k] holds raster coefficient 8 * k + column of the
    // eight blocks, the high half 8 * k + column + 1.
    Transpose(r);
    for (int k = 0; k < 8; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coefs + ptrdiff_t(order[8 * k + column]) * stride),
                       _mm256_castsi256_si128(r[k]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coefs + ptrdiff_t(order[8 * k + column + 1]) * stride),
                       _mm256_extracti128_si256(r[k], 1));
    }
  }
}

namespace {

// Thirty-two 16-bit lanes' squared errors e added to sum (madd's pairs, each
// under 2^31, in 64-bit halves) and the levels m stored with the signs of the
// coefficients v.
inline __attribute__((always_inline)) __m512i ErrorAndLevels(__m512i v, __m512i m, __m512i e, int16_t* levels,
                                                             __m512i sum) {
  const __m512i squares = _mm512_madd_epi16(e, e);
  sum = _mm512_add_epi64(sum, _mm512_srli_epi64(squares, 32));
  sum = _mm512_add_epi64(sum, _mm512_and_si512(squares, _mm512_set1_epi64(0xFFFFFFFF)));
  const __m512i zero = _mm512_setzero_si512();
  _mm512_storeu_si512(levels, _mm512_mask_sub_epi16(m, _mm512_cmplt_epi16_mask(v, zero), zero, m));
  return sum;
}

// Thirty-two levels whose steps' reciprocals are under 2^16, in 16-bit lanes,
// each lane with its own reciprocal, step and rounding halves: as the AVX2
// routine's sixteen, the squared error's pairs added to sum.
inline __attribute__((always_inline)) __m512i QuantiseThirtyTwo(const int16_t* coefs, int16_t* levels, __m512i r,
                                                                __m512i s, __m512i roundLow, __m512i roundHigh,
                                                                __m512i sum) {
  const __m512i v = _mm512_loadu_si512(coefs);
  const __m512i a = _mm512_abs_epi16(v);
  const __m512i low = _mm512_add_epi16(_mm512_mullo_epi16(a, r), roundLow);
  // Where the low half fell below what was added to it, it carried.
  const __mmask32 carried = _mm512_cmplt_epu16_mask(low, roundLow);
  __m512i high = _mm512_add_epi16(_mm512_mulhi_epu16(a, r), roundHigh);
  high = _mm512_mask_add_epi16(high, carried, high, _mm512_set1_epi16(1));
  const __m512i m = _mm512_srli_epi16(high, 3);
  const __m512i e = _mm512_sub_epi16(a, _mm512_mullo_epi16(m, s));
  return ErrorAndLevels(v, m, e, levels, sum);
}

// Thirty-two levels at steps 2^k up to 8, whose reciprocals 2^(19 - k) make
// (|c| * recip + rounding) >> 19 the same as (|c| + (rounding >> (19 - k)))
// >> k: in 16-bit lanes, each with its own k and added part.
inline __attribute__((always_inline)) __m512i QuantisePowers(const int16_t* coefs, int16_t* levels, __m512i k,
                                                             __m512i add, __m512i sum) {
  const __m512i v = _mm512_loadu_si512(coefs);
  const __m512i a = _mm512_abs_epi16(v);
  const __m512i m = _mm512_srlv_epi16(_mm512_add_epi16(a, add), k);
  const __m512i e = _mm512_sub_epi16(a, _mm512_sllv_epi16(m, k));
  return ErrorAndLevels(v, m, e, levels, sum);
}

// Sixteen levels in 32-bit lanes, as the AVX2 routine's eight: products and
// sums wrap as the plain routine's do.
inline __attribute__((always_inline)) __m512i QuantiseSixteen(const int16_t* coefs, int16_t* levels, __m512i r,
                                                              __m512i s, __m512i round, __m512i sum) {
  const __m512i v = _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(coefs)));
  const __m512i a = _mm512_abs_epi32(v);
  const __m512i m = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(a, r), round), 19);
  const __m512i e = _mm512_sub_epi32(a, _mm512_mullo_epi32(m, s));
  sum = _mm512_add_epi64(sum, _mm512_mul_epi32(e, e));
  const __m512i odd = _mm512_srli_epi64(e, 32);
  sum = _mm512_add_epi64(sum, _mm512_mul_epi32(odd, odd));
  const __m512i zero = _mm512_setzero_si512();
  const __m512i l = _mm512_mask_sub_epi32(m, _mm512_cmplt_epi32_mask(v, zero), zero, m);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(levels), _mm512_cvtsepi32_epi16(l));
  return sum;
}

}  // namespace

uint64_t QuantiseRunsAvx512(const int16_t* coefs, int16_t* levels, int count, const int32_t* steps,
                            const uint32_t* recips, uint32_t rounding) {
  // Every run at the same step (flat weights): the plane as one run.
  bool flat = true;
  for (int j = 0; j < 64; j += 16) {
    const __m512i s = _mm512_loadu_si512(steps + j), r = _mm512_loadu_si512(recips + j);
    flat = flat && _mm512_cmpneq_epi32_mask(s, _mm512_set1_epi32(steps[0])) == 0 &&
           _mm512_cmpneq_epi32_mask(r, _mm512_set1_epi32(int32_t(recips[0]))) == 0;
  }
  if (!flat && count != 16 && count % 32 != 0) return QuantiseRunsAvx2(coefs, levels, count, steps, recips, rounding);
  const __m512i round = _mm512_set1_epi32(int32_t(rounding));
  const __m512i roundLow = _mm512_set1_epi16(int16_t(rounding & 0xFFFF));
  const __m512i roundHigh = _mm512_set1_epi16(int16_t(rounding >> 16));
  __m512i sum = _mm512_setzero_si512();
  // Thirty-two levels at a time where the steps allow 16-bit lanes: one run,
  // or, sixteen levels a run, two runs side by side, or the whole plane.
  const int runs = flat ? 64 : count == 16 ? 2 : 1;
  for (int i = 0; i < 64; i += runs) {
    const int16_t* c = coefs + ptrdiff_t(i) * count;
    int16_t* l = levels + ptrdiff_t(i) * count;
    const int n = runs * count;
    // The runs of the vectors' low and high halves.
    const int low = i, high = flat ? i : i + runs - 1;
    bool narrow = true, powers = true;
    int k[2] = {0, 0};
    for (int h = 0; h < 2; ++h) {
      const int j = h ? high : low;
      narrow = narrow && recips[j] < 0x10000u;
      while (k[h] < 3 && (1 << k[h]) < steps[j]) ++k[h];
      powers = powers && steps[j] == 1 << k[h] && recips[j] == (1u << 19) >> k[h];
    }
    if (powers) {
      const __m512i shift = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_set1_epi16(int16_t(k[0]))),
                                               _mm256_set1_epi16(int16_t(k[1])), 1);
      const __m512i add = _mm512_inserti64x4(
          _mm512_castsi256_si512(_mm256_set1_epi16(int16_t(rounding >> (19 - k[0])))),
          _mm256_set1_epi16(int16_t(rounding >> (19 - k[1]))), 1);
      for (int b = 0; b < n; b += 32) sum = QuantisePowers(c + b, l + b, shift, add, sum);
    } else if (narrow) {
      const __m256i r0 = _mm256_set1_epi16(int16_t(recips[low])), r1 = _mm256_set1_epi16(int16_t(recips[high]));
      const __m256i s0 = _mm256_set1_epi16(int16_t(steps[low])), s1 = _mm256_set1_epi16(int16_t(steps[high]));
      const __m512i r = _mm512_inserti64x4(_mm512_castsi256_si512(r0), r1, 1);
      const __m512i s = _mm512_inserti64x4(_mm512_castsi256_si512(s0), s1, 1);
      for (int b = 0; b < n; b += 32) sum = QuantiseThirtyTwo(c + b, l + b, r, s, roundLow, roundHigh, sum);
    } else {
      for (int j = low; j <= high; ++j) {
        const __m512i r = _mm512_set1_epi32(int32_t(recips[j])), s = _mm512_set1_epi32(steps[j]);
        const int from = flat ? 0 : (j - i) * count, to = flat ? n : from + count;
        for (int b = from; b < to; b += 16) sum = QuantiseSixteen(c + b, l + b, r, s, round, sum);
      }
    }
  }
  return uint64_t(_mm512_reduce_add_epi64(sum));
}

}  // namespace vyxprores

// The slice's entropy coder with AVX-512: the AC levels' nonzero positions
// gathered by compresses, every run's and level's code worked out sixteen at
// a time, and only the puts left one by one.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512vbmi2,avx512cd,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512vbmi2,avx512cd,bmi,bmi2")
#endif
#include "vyxproresenc_code.h"

namespace vyxprores {
namespace {

// A codebook of each lane's table index, as vectors of 16 codebooks (the
// last repeated): the Rice part's threshold, order and 2^order, what turns
// a value past the threshold into its exp-Golomb bits, and 64 + switch bits
// less the exp-Golomb order.
struct Books {
  __m512i threshold, rice, riceOne, expOffset, expLength;
  Books(const uint8_t* codebooks, int count) {
    alignas(64) int32_t c[16];
    for (int i = 0; i < 16; ++i) c[i] = codebooks[std::min(i, count - 1)];
    const __m512i cb = _mm512_load_si512(c), one = _mm512_set1_epi32(1);
    rice = _mm512_srli_epi32(cb, 5);
    const __m512i exp = _mm512_and_si512(_mm512_srli_epi32(cb, 2), _mm512_set1_epi32(7));
    const __m512i sw = _mm512_and_si512(cb, _mm512_set1_epi32(3));
    riceOne = _mm512_sllv_epi32(one, rice);
    threshold = _mm512_sllv_epi32(_mm512_add_epi32(sw, one), rice);
    expOffset = _mm512_sub_epi32(_mm512_sllv_epi32(one, exp), threshold);
    expLength = _mm512_sub_epi32(_mm512_add_epi32(sw, _mm512_set1_epi32(64)), exp);
  }
};

// CodeOf of sixteen values (each under 2^30) in the codebooks at index.
inline __attribute__((always_inline)) void CodesOf(const Books& b, __m512i index, __m512i v, __m512i& bits,
                                                   __m512i& length) {
  const __m512i threshold = _mm512_permutexvar_epi32(index, b.threshold);
  const __m512i rice = _mm512_permutexvar_epi32(index, b.rice);
  const __m512i one = _mm512_permutexvar_epi32(index, b.riceOne);
  const __mmask16 small = _mm512_cmplt_epu32_mask(v, threshold);
  const __m512i riceBits = _mm512_or_si512(one, _mm512_and_si512(v, _mm512_sub_epi32(one, _mm512_set1_epi32(1))));
  const __m512i riceLength =
      _mm512_add_epi32(_mm512_srlv_epi32(v, rice), _mm512_add_epi32(rice, _mm512_set1_epi32(1)));
  const __m512i expBits = _mm512_add_epi32(v, _mm512_permutexvar_epi32(index, b.expOffset));
  const __m512i expLength =
      _mm512_sub_epi32(_mm512_permutexvar_epi32(index, b.expLength), _mm512_slli_epi32(_mm512_lzcnt_epi32(expBits), 1));
  bits = _mm512_mask_blend_epi32(small, expBits, riceBits);
  length = _mm512_mask_blend_epi32(small, expLength, riceLength);
}

// Eight 32-bit lanes of v, the low ones or (high) the others, in 64 bits each.
inline __attribute__((always_inline)) __m512i Widened(__m512i v, int high) {
  return _mm512_cvtepu32_epi64(high ? _mm512_extracti64x4_epi64(v, 1) : _mm512_castsi512_si256(v));
}

const int kMaxBlocks = 32;

}  // namespace

size_t CodePlaneAvx512(const int16_t* levels, const uint64_t* nonzero, int blocks, uint8_t* out) {
  if (blocks > kMaxBlocks || blocks < 1) return CodePlane(levels, nonzero, blocks, out);
  // The nonzero levels in scan order and their positions, after two
  // positions and one level that make the first run's and level's codebooks
  // the first ones (runs from the last position, blocks - 1 before the
  // first; the last run 4, the last level 2); 32 spare at the end for the
  // whole vectors stored there.
  const int most = 64 * kMaxBlocks;
  alignas(64) int16_t positionRoom[most + 64], levelRoom[most + 64];
  int16_t* pos = positionRoom + 2;
  int16_t* lev = levelRoom + 1;
  pos[-2] = int16_t(blocks - 6);
  pos[-1] = int16_t(blocks - 1);
  lev[-1] = 2;
  int n = 0;
  const __m512i iota = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,
                                        11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (int k = 0; k < blocks; ++k) {
    uint64_t m = nonzero[k];
    if (k == 0) m &= ~uint64_t(0) << blocks;  // the DC coefficients
    for (int half = 0; half < 2; ++half) {
      const uint32_t mask = uint32_t(m >> (32 * half));
      const int base = 64 * k + 32 * half;
      const __m512i l = _mm512_loadu_si512(levels + base);
      _mm512_storeu_si512(lev + n, _mm512_maskz_compress_epi16(mask, l));
      const __m512i at = _mm512_add_epi16(iota, _mm512_set1_epi16(int16_t(base)));
      _mm512_storeu_si512(pos + n, _mm512_maskz_compress_epi16(mask, at));
      n += __builtin_popcount(mask);
    }
  }
  // Each run's and level's code, joined: the run's bits, the level's
  // magnitude less one, its sign.
  const Books runBooks(kRunCodebooks, 16), levelBooks(kLevelCodebooks, 10);
  alignas(64) uint64_t codes[most + 16], pairs[most / 2 + 8];
  alignas(64) uint8_t lengths[most + 16], pairLengths[most / 2 + 8];
  const __m512i one = _mm512_set1_epi32(1);
  __m512i total = _mm512_setzero_si512();
  for (int i = 0; i < n; i += 16) {
    const __m512i p = _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + i)));
    const __m512i p1 = _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + i - 1)));
    const __m512i p2 = _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pos + i - 2)));
    const __m512i l = _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lev + i)));
    const __m512i l1 = _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lev + i - 1)));
    const __m512i run = _mm512_sub_epi32(_mm512_sub_epi32(p, p1), one);
    const __m512i lastRun = _mm512_sub_epi32(_mm512_sub_epi32(p1, p2), one);
    const __m512i runBook = _mm512_min_epu32(lastRun, _mm512_set1_epi32(15));
    const __m512i levelBook = _mm512_min_epu32(_mm512_abs_epi32(l1), _mm512_set1_epi32(9));
    __m512i runBits, runLength, levelBits, levelLength;
    CodesOf(runBooks, runBook, run, runBits, runLength);
    CodesOf(levelBooks, levelBook, _mm512_sub_epi32(_mm512_abs_epi32(l), one), levelBits, levelLength);
    levelBits = _mm512_or_si512(_mm512_slli_epi32(levelBits, 1), _mm512_srli_epi32(l, 31));
    levelLength = _mm512_add_epi32(levelLength, one);
    const __m512i length = _mm512_add_epi32(runLength, levelLength);
    if (out == nullptr) {
      const __mmask16 valid = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
      total = _mm512_mask_add_epi32(total, valid, total, length);
      continue;
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(lengths + i), _mm512_cvtepi32_epi8(length));
    __m512i joined[2];
    for (int h = 0; h < 2; ++h) {
      const __m512i r = Widened(runBits, h), s = Widened(levelLength, h), b = Widened(levelBits, h);
      joined[h] = _mm512_or_si512(_mm512_sllv_epi64(r, s), b);
      _mm512_store_si512(codes + i + 8 * h, joined[h]);
    }
    // Each even code and the odd one after it as one.
    const __m512i first = _mm512_permutex2var_epi64(joined[0], _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), joined[1]);
    const __m512i second = _mm512_permutex2var_epi64(joined[0], _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1), joined[1]);
    const __m512i firstLength = _mm512_and_si512(length, _mm512_set1_epi64(0xFFFFFFFF));
    const __m512i secondLength = _mm512_srli_epi64(length, 32);
    _mm512_store_si512(pairs + i / 2, _mm512_or_si512(_mm512_sllv_epi64(first, secondLength), second));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pairLengths + i / 2),
                     _mm512_cvtepi64_epi8(_mm512_add_epi64(firstLength, secondLength)));
  }
  if (out == nullptr) return DcBits(levels, blocks) + size_t(_mm512_reduce_add_epi32(total));
  BitWriter w(out);
  PutDc(w, levels, blocks);
  w.Codes(codes, lengths, pairs, pairLengths, size_t(n));
  return w.Finish();
}

}  // namespace vyxprores
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
