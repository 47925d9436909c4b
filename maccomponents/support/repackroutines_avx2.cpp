// AVX2 kernels of the repacking routines: four doubles at a time with the
// plain routine's operations in its order (no fused multiply-add).
#include <immintrin.h>

#include "repackvector.h"

namespace vyxpix {

namespace {

// Copies exactly four bytes, so a load at i touches nothing past sample i + 3 and p needs no
// alignment. The bytes are widened without sign, and each converts to double exactly.
inline __m256d Load4(const uint8_t* p) {
  int32_t v;
  __builtin_memcpy(&v, p, 4);
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(v)));
}
// The overload for rows that are already doubles; it lets HalfBandRow serve both sample types with
// the same arithmetic.
inline __m256d Load4(const double* p) { return _mm256_loadu_pd(p); }

// Callers have already added 0.5, so the truncation rounds: 254.6 arrives as 255.1 and gives 255,
// while 300.2 is clamped to 255.
inline uint8_t Byte(double v) {
  const int i = int(v);
  return uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
}

template <typename T>
void HalfBandRow(const T* const* a, const T* const* b, const double* h, int pairs, const T* c, double hc, bool twice,
                 uint8_t* out, uint32_t n) {
  // Shared by both loops: the vector loop advances it in eights and the scalar loop finishes from
  // there. With n = 21 the first does 16 samples and the second 5.
  uint32_t i = 0;
  const __m256d half = _mm256_set1_pd(0.5), two = _mm256_set1_pd(2.0), centre = _mm256_set1_pd(hc);
  for (; i + 8 <= n; i += 8) {
    // lo gathers samples i to i + 3 and hi samples i + 4 to i + 7. Both start at zero and add the
    // pairs in order of p, as the scalar loop does; floating-point sums depend on the order, so
    // regrouping could change a result's last bits.
    __m256d lo = _mm256_setzero_pd(), hi = _mm256_setzero_pd();
    for (int p = 0; p < pairs; ++p) {
      const __m256d k = _mm256_set1_pd(h[p]);
      lo = _mm256_add_pd(lo, _mm256_mul_pd(k, _mm256_add_pd(Load4(a[p] + i), Load4(b[p] + i))));
      hi = _mm256_add_pd(hi, _mm256_mul_pd(k, _mm256_add_pd(Load4(a[p] + i + 4), Load4(b[p] + i + 4))));
    }
    if (c) {
      lo = _mm256_add_pd(lo, _mm256_mul_pd(centre, Load4(c + i)));
      hi = _mm256_add_pd(hi, _mm256_mul_pd(centre, Load4(c + i + 4)));
    }
    if (twice) {
      lo = _mm256_mul_pd(two, lo);
      hi = _mm256_mul_pd(two, hi);
    }
    // The truncating conversion matches int() in Byte; the rounding variant would count the added
    // half twice.
    const __m128i l = _mm256_cvttpd_epi32(_mm256_add_pd(lo, half));
    const __m128i u = _mm256_cvttpd_epi32(_mm256_add_pd(hi, half));
    // Signed saturation to 16 bits, then unsigned to 8: the clamp to 0..255.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(l, u), _mm_setzero_si128());
    // Stores only the low eight bytes, so nothing past out + i + 7 is written.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), bytes);
  }
  for (; i < n; ++i) {
    double s = 0;
    for (int p = 0; p < pairs; ++p) s += h[p] * (double(a[p][i]) + double(b[p][i]));
    if (c) s += hc * double(c[i]);
    out[i] = Byte((twice ? 2.0 * s : s) + 0.5);
  }
}

}  // namespace

void HalfBandRowAvx2(const uint8_t* const* a, const uint8_t* const* b, const double* h, int pairs, const uint8_t* c,
                     double hc, bool twice, uint8_t* out, uint32_t n) {
  HalfBandRow(a, b, h, pairs, c, hc, twice, out, n);
}

void HalfBandRowAvx2(const double* const* a, const double* const* b, const double* h, int pairs, const double* c,
                     double hc, bool twice, uint8_t* out, uint32_t n) {
  HalfBandRow(a, b, h, pairs, c, hc, twice, out, n);
}

// Leaves the last n % 4 pixels to the caller: n = 10 returns 8, and the caller must finish pixels
// 8 and 9 with the same formula.
uint32_t CompositeRowAvx2(const uint8_t* s, uint8_t* d, uint32_t n) {
  uint32_t x = 0;
  const __m256d full = _mm256_set1_pd(255.0), half = _mm256_set1_pd(0.5);
  const __m128i low = _mm_set1_epi32(0xFF);
  for (; x + 4 <= n; x += 4) {
    // A little-endian load puts A in bits 0 to 7 of each lane, then R, G and B at bits 8, 16 and
    // 24; the shifts passed to channel rely on this.
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * size_t(x)));
    // Divides before multiplying, as the scalar code does. A = 128 and a channel of 200 give
    // 0.50196 * 200 + 0.5 = 100.89, stored as 100.
    const __m256d a = _mm256_div_pd(_mm256_cvtepi32_pd(_mm_and_si128(px, low)), full);
    auto channel = [&](int shift) {
      const __m256d v = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(px, shift), low));
      return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(v, a), half));
    };
    // low doubles as the opaque alpha byte. A channel is at most 255.5 before truncation, so it
    // can't spill into its neighbour.
    const __m128i out = _mm_or_si128(_mm_or_si128(low, _mm_slli_epi32(channel(8), 8)),
                                     _mm_or_si128(_mm_slli_epi32(channel(16), 16), _mm_slli_epi32(channel(24), 24)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * size_t(x)), out);
  }
  return x;
}

void Split2vuyAvx2(const uint8_t* s, uint8_t* y, uint8_t* cb, uint8_t* cr, uint32_t w) {
  uint32_t x = 0;
  // Sorts eight 2vuy pixels: the low half receives eight luma bytes, the high half four Cb and
  // then four Cr.
  const __m128i order = _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, 0, 4, 8, 12, 2, 6, 10, 14);
  for (; x + 16 <= w; x += 16) {
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * size_t(x))), order);
    const __m128i b =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * size_t(x) + 16)), order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), _mm_unpacklo_epi64(a, b));
    // The high halves join as Cb, Cr, Cb, Cr in blocks of four bytes; swapping the middle two
    // leaves eight Cb followed by eight Cr.
    const __m128i c = _mm_shuffle_epi32(_mm_unpackhi_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x / 2), c);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x / 2), _mm_unpackhi_epi64(c, c));
  }
  // Must run before the luma loop, which moves x on. With w = 19 it does pair 8 only, and the luma
  // loop then does pixels 16 to 18.
  for (uint32_t p = x / 2; p < w / 2; ++p) cb[p] = s[4 * size_t(p)], cr[p] = s[4 * size_t(p) + 2];
  for (; x < w; ++x) y[x] = s[2 * size_t(x) + 1];
}

void Merge2vuyAvx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* d, uint32_t w) {
  uint32_t x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
    // Interleaves Cb and Cr first, so that interleaving the result with luma gives Cb Y Cr Y.
    const __m128i chroma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x / 2)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x / 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * size_t(x)), _mm_unpacklo_epi8(chroma, luma));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * size_t(x) + 16), _mm_unpackhi_epi8(chroma, luma));
  }
  for (uint32_t p = x / 2; p < w / 2; ++p) d[4 * size_t(p)] = cb[p], d[4 * size_t(p) + 2] = cr[p];
  for (; x < w; ++x) d[2 * size_t(x) + 1] = y[x];
}

}  // namespace vyxpix
