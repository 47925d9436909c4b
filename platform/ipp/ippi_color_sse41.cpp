// The SSE4.1 path of the 4:2:2 colour conversion lines for four-channel
// pixels: the plain path's 16.16 fixed-point steps on four pixels at once,
// clipped once per vector. Built with -msse4.1, run only where the processor
// has it; three-channel pixels and line ends take the plain path.
#include <smmintrin.h>

#include "ippi_color_paths.h"
#include "ippi_color_simd.h"

namespace vyxipp {
namespace sse41 {
namespace {

using namespace color_simd;

void Line422ToRgb(const Ipp8u* s, Ipp8u* d, int ch, int width, const Inverse& m, const Packing& p, int alpha) {
  if (ch != 4) return plain::kLines.fromYuv(s, d, ch, width, m, p, alpha);
  const Masks422 k(p);
  const __m128i a = _mm_set1_epi32((alpha & 0xFF) << 24);
  const int blocks = width / 8;
  for (int i = 0; i < blocks; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * i));
    for (int h = 0; h < 2; ++h) {
      const __m128i px = DecodeFour(_mm_shuffle_epi8(v, k.y[h]), _mm_shuffle_epi8(v, k.u[h]),
                                    _mm_shuffle_epi8(v, k.v[h]), m);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32 * i + 16 * h), _mm_or_si128(px, a));
    }
  }
  plain::kLines.fromYuv(s + 16 * blocks, d + 32 * blocks, ch, width - 8 * blocks, m, p, alpha);
}

void RgbLineTo422(const Ipp8u* s, int ch, Ipp8u* d, int width, const Forward& m, const Packing& p) {
  if (ch != 4) return plain::kLines.toYuv(s, ch, d, width, m, p);
  const int blocks = width / 4;
  for (int i = 0; i < blocks; ++i)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 8 * i),
                     EncodeFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * i)), m, p));
  plain::kLines.toYuv(s + 16 * blocks, ch, d + 8 * blocks, width - 4 * blocks, m, p);
}

}  // namespace

const ColorLines kLines = {"sse4.1", RgbLineTo422, Line422ToRgb};

}  // namespace sse41
}  // namespace vyxipp
