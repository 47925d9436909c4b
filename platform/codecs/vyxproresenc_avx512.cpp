// The forward transform of two blocks at once with AVX-512, bit for bit the
// plain one: each 256-bit row holds a row of both blocks, and the products of
// a pair of rows are summed across 512 bits.
#include <immintrin.h>

#include "vyxproresenc.h"

// GCC 12's AVX-512 intrinsics read an undefined vector on purpose.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace vyxprores {

const int16_t (*DctBasisTable())[8];

namespace {

// Both blocks' rows transposed, each 128-bit half on its own.
inline __attribute__((always_inline)) void Transpose(__m256i r[8]) {
  const __m256i a0 = _mm256_unpacklo_epi16(r[0], r[1]), a1 = _mm256_unpackhi_epi16(r[0], r[1]);
  const __m256i a2 = _mm256_unpacklo_epi16(r[2], r[3]), a3 = _mm256_unpackhi_epi16(r[2], r[3]);
  const __m256i a4 = _mm256_unpacklo_epi16(r[4], r[5]), a5 = _mm256_unpackhi_epi16(r[4], r[5]);
  const __m256i a6 = _mm256_unpacklo_epi16(r[6], r[7]), a7 = _mm256_unpackhi_epi16(r[6], r[7]);
  const __m256i b0 = _mm256_unpacklo_epi32(a0, a2), b1 = _mm256_unpackhi_epi32(a0, a2);
  const __m256i b2 = _mm256_unpacklo_epi32(a1, a3), b3 = _mm256_unpackhi_epi32(a1, a3);
  const __m256i b4 = _mm256_unpacklo_epi32(a4, a6), b5 = _mm256_unpackhi_epi32(a4, a6);
  const __m256i b6 = _mm256_unpacklo_epi32(a5, a7), b7 = _mm256_unpackhi_epi32(a5, a7);
  r[0] = _mm256_unpacklo_epi64(b0, b4);
  r[1] = _mm256_unpackhi_epi64(b0, b4);
  r[2] = _mm256_unpacklo_epi64(b1, b5);
  r[3] = _mm256_unpackhi_epi64(b1, b5);
  r[4] = _mm256_unpacklo_epi64(b2, b6);
  r[5] = _mm256_unpackhi_epi64(b2, b6);
  r[6] = _mm256_unpacklo_epi64(b3, b7);
  r[7] = _mm256_unpackhi_epi64(b3, b7);
}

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

}  // namespace vyxprores
