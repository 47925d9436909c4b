// The AVX2 path of the 4:2:2 to four-channel line: the SSE4.1 path's steps on
// eight pixels at once. Built with -mavx2, run only where the processor has
// it. The other direction gains nothing and runs the SSE4.1 line.
#include <immintrin.h>

#include "ippi_color_paths.h"
#include "ippi_color_simd.h"

namespace vyxipp {
namespace avx2 {
namespace {

using namespace color_simd;

// Decodes 4:2:2 lines to four-channel BGR sixteen pixels per block, with the same fixed-point sums
// as the plain line. Line422ToRgb spreads luma and chroma bytes into 32-bit lanes, DecodeEight
// turns eight pixels into packed colour, and the halves are then put back in pixel order. Leftover
// pixels, three-channel output and the opposite direction go to the other paths' tables.
inline __m256i Clip8(__m256i v) {
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}
inline __m256i Term(__m256i code, int k) { return _mm256_mullo_epi32(code, _mm256_set1_epi32(k)); }

// Returns blue, green and red from the lowest byte up, with the top byte zero for the caller's
// alpha. The arithmetic shift keeps negative sums negative, so Clip8 brings them to 0.
inline __m256i DecodeEight(__m256i y, __m256i u, __m256i v, const Inverse& m) {
  const __m256i yc = _mm256_sub_epi32(y, _mm256_set1_epi32(16));
  const __m256i uc = _mm256_sub_epi32(u, _mm256_set1_epi32(128)), vc = _mm256_sub_epi32(v, _mm256_set1_epi32(128));
  const __m256i l = _mm256_add_epi32(Term(yc, m.y), _mm256_set1_epi32(32768));
  const __m256i b = Clip8(_mm256_srai_epi32(_mm256_add_epi32(l, Term(uc, m.bu)), 16));
  const __m256i g = Clip8(_mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(l, Term(uc, m.gu)), Term(vc, m.gv)), 16));
  const __m256i r = Clip8(_mm256_srai_epi32(_mm256_add_epi32(l, Term(vc, m.rv)), 16));
  return _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
}

void Line422ToRgb(const Ipp8u* s, Ipp8u* d, int ch, int width, const Inverse& m, const Packing& p, int alpha) {
  if (ch != 4) return plain::kLines.fromYuv(s, d, ch, width, m, p, alpha);
  const Masks422 k(p);
  __m256i y[2], u[2], v[2];
  for (int h = 0; h < 2; ++h) {
    // The byte shuffle works within each 128-bit half, so both halves need the same mask.
    y[h] = _mm256_broadcastsi128_si256(k.y[h]);
    u[h] = _mm256_broadcastsi128_si256(k.u[h]);
    v[h] = _mm256_broadcastsi128_si256(k.v[h]);
  }
  const __m256i a = _mm256_set1_epi32((alpha & 0xFF) << 24);
  // A block is 32 source and 64 output bytes. Width 38 gives 2 blocks and leaves 6 pixels.
  const int blocks = width / 16;
  for (int i = 0; i < blocks; ++i) {
    // Pixels 0-7 in the low half, 8-15 in the high half.
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * i));
    __m256i out[2];
    for (int h = 0; h < 2; ++h)
      out[h] = _mm256_or_si256(DecodeEight(_mm256_shuffle_epi8(in, y[h]), _mm256_shuffle_epi8(in, u[h]),
                                           _mm256_shuffle_epi8(in, v[h]), m),
                               a);
    // out[0] holds pixels 0-3 and 8-11, out[1] 4-7 and 12-15; 0x20 joins the low halves, 0x31 the
    // high ones.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64 * i), _mm256_permute2x128_si256(out[0], out[1], 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64 * i + 32), _mm256_permute2x128_si256(out[0], out[1], 0x31));
  }
  // The tail starts at a multiple of 16, so no chroma pair is split.
  sse41::kLines.fromYuv(s + 32 * blocks, d + 64 * blocks, ch, width - 16 * blocks, m, p, alpha);
}

void RgbLineTo422(const Ipp8u* s, int ch, Ipp8u* d, int width, const Forward& m, const Packing& p) {
  sse41::kLines.toYuv(s, ch, d, width, m, p);
}

}  // namespace

const ColorLines kLines = {"avx2", RgbLineTo422, Line422ToRgb};

}  // namespace avx2
}  // namespace vyxipp
