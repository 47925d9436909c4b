// The AVX2 path of the v210 and DPX YCbCr decoders: two pixels in the two halves of one
// 256-bit vector, otherwise the same steps in the same order as the SSE4.1
// path. Built with -mavx2 and run only when the processor has AVX2. (The
// encoders gain nothing from it: the SSE4.1 path already keeps three pairs
// in flight.)
#include <immintrin.h>

#include "sseutil.h"
#include "sseutil_paths.h"
#include "sseutil_simd.h"

namespace sse_detail {
namespace avx2 {
namespace {

// Row a in the low half, row b in the high half.
inline __m256 Rows(SSE_TablePtr t, uint32_t a, uint32_t b) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(t[a].v)), _mm_load_ps(t[b].v), 1);
}

template <Out O>
void StoreFour(uint8_t* d, __m256i a, __m256i b) {
  StorePair<O>(d, _mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
  StorePair<O>(d + 8, _mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
}

template <Words L, Out O>
void Decode(void* dst, const void* src, int32_t w, SSE_TableGetter3 getter) {
  if (w <= 0) return;
  SSE_TablePtr yT, cbT, crT;
  getter(yT, cbT, crT);
  const __m256 upper = _mm256_set1_ps(255.0f), lower = _mm256_setr_ps(255, 0, 0, 0, 255, 0, 0, 0);
  // Pixels a and b of a group at once.
  auto two = [&](const uint32_t* y, const uint32_t* cb, const uint32_t* cr) {
    __m256 s = _mm256_add_ps(Rows(yT, y[0], y[1]), Rows(cbT, cb[0], cb[1]));
    s = _mm256_add_ps(s, Rows(crT, cr[0], cr[1]));
    return _mm256_cvttps_epi32(_mm256_max_ps(_mm256_min_ps(s, upper), lower));
  };
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  const int32_t groups = (w - 1) / 6;
  for (int32_t g = 0; g < groups; ++g, s += 16, d += 24) {
    const GroupIndexes gi = ReadGroup<L>(s);
    uint32_t cb[6], cr[6];
    for (int j = 0; j < 3; ++j) {
      cb[2 * j] = gi.cb[j], cr[2 * j] = gi.cr[j];
      cb[2 * j + 1] = (gi.cb[j] + gi.cb[j + 1]) >> 1, cr[2 * j + 1] = (gi.cr[j] + gi.cr[j + 1]) >> 1;
    }
    const __m256i p01 = two(gi.y, cb, cr), p23 = two(gi.y + 2, cb + 2, cr + 2), p45 = two(gi.y + 4, cb + 4, cr + 4);
    StoreFour<O>(d, p01, p23);
    StorePair<O>(d + 16, _mm256_castsi256_si128(p45), _mm256_extracti128_si256(p45, 1));
  }
  DecTables t{yT, cbT, crT};
  DecodeRange<L, O, false>(d, src, w, 6 * groups, t, 255.0f);
}

}  // namespace

void SSE_v210_601_To_RGBA8(void* d, const void* s, int32_t w) {
  Decode<Words::V210, Out::RGBA>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_601);
}
void SSE_v210_601_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode<Words::V210, Out::BGRA>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_601);
}
void SSE_v210_601_To_ARGB8(void* d, const void* s, int32_t w) {
  Decode<Words::V210, Out::ARGB>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_601);
}
void SSE_v210_709_To_RGBA8(void* d, const void* s, int32_t w) {
  Decode<Words::V210, Out::RGBA>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709);
}
void SSE_v210_709_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode<Words::V210, Out::BGRA>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709);
}
void SSE_v210_709_To_ARGB8(void* d, const void* s, int32_t w) {
  Decode<Words::V210, Out::ARGB>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709);
}

void SSE_DPX_LE_CbYCrY10_709_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode<Words::DpxLE, Out::BGRA>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709);
}
void SSE_DPX_BE_CbYCrY10_709_To_BGRA8(void* d, const void* s, int32_t w) {
  Decode<Words::DpxBE, Out::BGRA>(d, s, w, SSE_Get_AdderTables_CbYCrY10_RGBA8_709);
}

}  // namespace avx2
}  // namespace sse_detail
