// The forward transform and the quantiser with AVX2, bit for bit the plain
// ones, and the entropy coder built for processors with BMI2.
#include <immintrin.h>

#include "vyxproresenc.h"
#include "vyxproresenc_transpose.h"

#pragma GCC push_options
#pragma GCC target("bmi,bmi2")
#include "vyxproresenc_code.h"

namespace vyxprores {
size_t CodePlaneBmi2(const int16_t* levels, const uint64_t* nonzero, int blocks, uint8_t* out) {
  return CodePlane(levels, nonzero, blocks, out);
}
}  // namespace vyxprores
#pragma GCC pop_options

namespace vyxprores {

const int16_t (*DctBasisTable())[8];

namespace {

// Rows u and u + 1 from their rounded sums s0 and s1, shifted and narrowed.
template <int kShift>
inline __attribute__((always_inline)) void StoreRows(__m128i r[8], int u, __m256i s0, __m256i s1) {
  const __m256i packed =
      _mm256_permute4x64_epi64(_mm256_packs_epi32(_mm256_srai_epi32(s0, kShift), _mm256_srai_epi32(s1, kShift)), 0xD8);
  r[u] = _mm256_castsi256_si128(packed);
  r[u + 1] = _mm256_extracti128_si256(packed, 1);
}

// Rows u of r from the interleaved line pairs: even u from even[k] and odd u
// from odd[k] against the basis pairs, k < kTerms, rounded and shifted.
template <int kShift, int kTerms>
inline __attribute__((always_inline)) void Products(__m128i r[8], const __m256i even[], const __m256i odd[],
                                                    const __m256i pairs[8][4]) {
  const __m256i round = _mm256_set1_epi32(1 << (kShift - 1));
  for (int u = 0; u < 8; u += 2) {
    __m256i s0 = round, s1 = round;
    for (int k = 0; k < kTerms; ++k) {
      s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(even[k], pairs[u][k]));
      s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(odd[k], pairs[u + 1][k]));
    }
    StoreRows<kShift>(r, u, s0, s1);
  }
}

// out row u = (sum over y of C[u][y] * in row y + round) >> shift, lane by lane.
template <int kShift>
inline __attribute__((always_inline)) void Columns(__m128i r[8], const __m256i pairs[8][4]) {
  __m256i p[4];
  for (int k = 0; k < 4; ++k)
    p[k] = _mm256_set_m128i(_mm_unpackhi_epi16(r[2 * k], r[2 * k + 1]), _mm_unpacklo_epi16(r[2 * k], r[2 * k + 1]));
  Products<kShift, 4>(r, p, p, pairs);
}

struct alignas(32) Pairs {
  __m256i v[8][4];
  bool symmetric = true;  // C[u][7 - y] is C[u][y] for even u and -C[u][y] for odd
  Pairs() {
    const int16_t (*c)[8] = DctBasisTable();
    for (int u = 0; u < 8; ++u)
      for (int k = 0; k < 4; ++k) {
        v[u][k] = _mm256_set1_epi32(int32_t(uint32_t(uint16_t(c[u][2 * k])) | uint32_t(uint16_t(c[u][2 * k + 1])) << 16));
        for (int y = 2 * k; y < 2 * k + 2; ++y) symmetric = symmetric && c[u][7 - y] == (u % 2 ? -c[u][y] : c[u][y]);
      }
  }
};

// Columns<kShift> of 10-bit samples less 512, from the sums and differences
// of lines y and 7 - y (which the symmetric basis allows exactly): half the
// products.
template <int kShift>
inline __attribute__((always_inline)) void SampleColumns(__m128i r[8], const __m256i pairs[8][4]) {
  __m256i sums[2], differences[2];
  for (int k = 0; k < 2; ++k) {
    const __m128i s0 = _mm_add_epi16(r[2 * k], r[7 - 2 * k]), s1 = _mm_add_epi16(r[2 * k + 1], r[6 - 2 * k]);
    const __m128i d0 = _mm_sub_epi16(r[2 * k], r[7 - 2 * k]), d1 = _mm_sub_epi16(r[2 * k + 1], r[6 - 2 * k]);
    sums[k] = _mm256_set_m128i(_mm_unpackhi_epi16(s0, s1), _mm_unpacklo_epi16(s0, s1));
    differences[k] = _mm256_set_m128i(_mm_unpackhi_epi16(d0, d1), _mm_unpacklo_epi16(d0, d1));
  }
  Products<kShift, 2>(r, sums, differences, pairs);
}

const Pairs& BasisPairs() {
  static const Pairs pairs;
  return pairs;
}

// Rows of out are the coefficients' rows, or (kColumns) their columns.
template <bool kColumns = false, bool kSamples = false>
inline __attribute__((always_inline)) void Transform(__m128i r[8], int16_t* out, const Pairs& pairs) {
  if (kSamples && pairs.symmetric)
    SampleColumns<10>(r, pairs.v);
  else
    Columns<10>(r, pairs.v);
  Transpose(r);
  Columns<16>(r, pairs.v);
  if (!kColumns) Transpose(r);
  for (int y = 0; y < 8; ++y) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * y), r[y]);
}

// Eight samples at x of each of eight lines, less 512.
inline __attribute__((always_inline)) void LoadSamples(const uint16_t* const* lines, int x, __m128i r[8]) {
  const __m128i bias = _mm_set1_epi16(512);
  for (int y = 0; y < 8; ++y)
    r[y] = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[y] + x)), bias);
}

}  // namespace

void ForwardDctAvx2(const int16_t* in, int16_t* out) {
  __m128i r[8];
  for (int y = 0; y < 8; ++y) r[y] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * y));
  Transform(r, out, BasisPairs());
}

void ForwardDctLinesAvx2(const uint16_t* const* lines, int x, int16_t* out) {
  __m128i r[8];
  LoadSamples(lines, x, r);
  Transform<false, true>(r, out, BasisPairs());
}

void ForwardDctColumnsAvx2(const uint16_t* const* lines, int x, int16_t* out) {
  __m128i r[8];
  LoadSamples(lines, x, r);
  Transform<true, true>(r, out, BasisPairs());
}

void StoreEightColumnsAvx2(const int16_t (*blocks)[64], int16_t* coefs, int stride, const uint8_t* order) {
  for (int column = 0; column < 8; ++column) {
    __m128i r[8];
    for (int b = 0; b < 8; ++b) r[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks[b] + 8 * column));
    // Now r[k] holds raster coefficient 8 * k + column of the eight blocks.
    Transpose(r);
    for (int k = 0; k < 8; ++k)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(coefs + ptrdiff_t(order[8 * k + column]) * stride), r[k]);
  }
}

namespace {

// Eight levels at a step (r its reciprocal), their squared error added to sum.
// 32-bit products and sums wrap as the plain routine's do.
inline __attribute__((always_inline)) __m256i QuantiseEight(const int16_t* coefs, int16_t* levels, __m256i r, __m256i s, __m256i round, __m256i sum) {
  const __m256i v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs)));
  const __m256i a = _mm256_abs_epi32(v);
  const __m256i m = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, r), round), 19);
  const __m256i e = _mm256_sub_epi32(a, _mm256_mullo_epi32(m, s));
  sum = _mm256_add_epi64(sum, _mm256_mul_epi32(e, e));
  const __m256i odd = _mm256_srli_epi64(e, 32);
  sum = _mm256_add_epi64(sum, _mm256_mul_epi32(odd, odd));
  const __m256i l = _mm256_sign_epi32(m, v);
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(l, l), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(levels), _mm256_castsi256_si128(packed));
  return sum;
}

uint64_t Sum(__m256i sum) {
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace

void NonzeroAvx2(const int16_t* levels, uint64_t* nonzero, int count) {
  const __m256i zero = _mm256_setzero_si256();
  for (int k = 0; k < count / 64; ++k, levels += 64) {
    uint64_t word = 0;
    for (int half = 0; half < 2; ++half) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + 32 * half));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels + 32 * half + 16));
      // Saturating packs keep zero zero and anything else nonzero.
      const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
      const uint32_t zeros = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, zero)));
      word |= uint64_t(~zeros) << (32 * half);
    }
    nonzero[k] = word;
  }
}

uint64_t QuantiseAvx2(const int16_t* coefs, int16_t* levels, int count, int step, uint32_t recip, uint32_t rounding) {
  const __m256i r = _mm256_set1_epi32(int32_t(recip)), round = _mm256_set1_epi32(int32_t(rounding));
  const __m256i s = _mm256_set1_epi32(step);
  __m256i sum = _mm256_setzero_si256();
  int b = 0;
  for (; b + 8 <= count; b += 8) sum = QuantiseEight(coefs + b, levels + b, r, s, round, sum);
  return Sum(sum) + QuantisePlain(coefs + b, levels + b, count - b, step, recip, rounding);
}

namespace {

// Sixteen levels at a step whose reciprocal r is under 2^16, in 16-bit
// lanes: the product |c| * r (under 2^30) from its halves, the rounding added
// to them with the carry, the error (under 2^15 in magnitude) squared in
// pairs; the same levels and error as QuantiseEight.
struct Narrow {
  __m256i r, s, roundLow, roundLowFlipped, roundHigh;
  Narrow(uint32_t recip, int step, uint32_t rounding)
      : r(_mm256_set1_epi16(int16_t(recip))),
        s(_mm256_set1_epi16(int16_t(step))),
        roundLow(_mm256_set1_epi16(int16_t(rounding & 0xFFFF))),
        roundLowFlipped(_mm256_set1_epi16(int16_t((rounding & 0xFFFF) ^ 0x8000))),
        roundHigh(_mm256_set1_epi16(int16_t(rounding >> 16))) {}
};
inline __attribute__((always_inline)) __m256i QuantiseSixteen(const int16_t* coefs, int16_t* levels, const Narrow& n,
                                                              __m256i sum) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coefs));
  const __m256i a = _mm256_abs_epi16(v);
  const __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(a, n.r), n.roundLow);
  // Where the low half fell below what was added to it, it carried.
  const __m256i carried =
      _mm256_cmpgt_epi16(n.roundLowFlipped, _mm256_xor_si256(low, _mm256_set1_epi16(int16_t(0x8000))));
  const __m256i high = _mm256_sub_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(a, n.r), n.roundHigh), carried);
  const __m256i m = _mm256_srli_epi16(high, 3);
  const __m256i e = _mm256_sub_epi16(a, _mm256_mullo_epi16(m, n.s));
  const __m256i squares = _mm256_madd_epi16(e, e);  // pairs, each under 2^31
  sum = _mm256_add_epi64(sum, _mm256_srli_epi64(squares, 32));
  sum = _mm256_add_epi64(sum, _mm256_and_si256(squares, _mm256_set1_epi64x(0xFFFFFFFF)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(levels), _mm256_sign_epi16(m, v));
  return sum;
}

}  // namespace

uint64_t QuantiseRunsAvx2(const int16_t* coefs, int16_t* levels, int count, const int32_t* steps, const uint32_t* recips,
                          uint32_t rounding) {
  const __m256i round = _mm256_set1_epi32(int32_t(rounding));
  const int sixteens = count & ~15, whole = count & ~7;
  __m256i sum = _mm256_setzero_si256();
  uint64_t tails = 0;
  for (int i = 0; i < 64; ++i, coefs += count, levels += count) {
    int b = 0;
    if (recips[i] < 0x10000u) {
      const Narrow n(recips[i], steps[i], rounding);
      for (; b < sixteens; b += 16) sum = QuantiseSixteen(coefs + b, levels + b, n, sum);
    }
    const __m256i r = _mm256_set1_epi32(int32_t(recips[i])), s = _mm256_set1_epi32(steps[i]);
    for (; b < whole; b += 8) sum = QuantiseEight(coefs + b, levels + b, r, s, round, sum);
    if (whole < count)
      tails += QuantisePlain(coefs + whole, levels + whole, count - whole, steps[i], recips[i], rounding);
  }
  return Sum(sum) + tails;
}

}  // namespace vyxprores
