// The SSE4.1 path of the sample converter: a block of samples per byte
// shuffle, the integer and float steps four words at once, in the plain
// path's order and precision, and interleaved frames to planes by squares of
// samples transposed in registers. Built with -msse4.1 and run only where the
// processor has it. A block runs only while a whole vector of source and
// target bytes remains; the rest of a block goes to the plain path.
#include <smmintrin.h>

#include "streamsaudio_paths.h"
#include "streamsaudio_simd.h"

namespace streams_audio_paths {
namespace sse41 {
namespace {

using namespace simd;

// Whole blocks of `per` samples while a full vector remains on both sides.
inline size_t Blocks(size_t count, unsigned int srcStep, unsigned int dstStep, unsigned int per) {
  const size_t need = VectorSamples(srcStep, dstStep);
  if (count < need) return 0;
  return (count - need) / per + 1;
}

void Swizzle(const uint8_t* src, unsigned int srcStep, uint8_t* dst, unsigned int dstStep, const int p[4],
             size_t count) {
  const unsigned int widest = srcStep > dstStep ? srcStep : dstStep;
  __m128i mask;
  if (widest == 0 || !BlockShuffle(srcStep, dstStep, p, 16 / widest, &mask))
    return plain::kKernels.swizzle(src, srcStep, dst, dstStep, p, count);
  const unsigned int per = 16 / widest;
  const size_t blocks = Blocks(count, srcStep, dstStep, per);
  for (size_t b = 0; b < blocks; ++b, src += per * srcStep, dst += per * dstStep)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), mask));
  plain::kKernels.swizzle(src, srcStep, dst, dstStep, p, count - blocks * per);
}

void ToFloat(const uint8_t* src, unsigned int srcStep, const int p[4], uint8_t* dst, bool dstBig, size_t count) {
  __m128i mask;
  if (!BlockShuffle(srcStep, 4, p, 4, &mask)) return plain::kKernels.toFloat(src, srcStep, p, dst, dstBig, count);
  const __m128 scale = _mm_set1_ps(1.0f / 2147483648.0f), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
  const __m128i order = dstBig ? ByteSwapWords() : SameBytes();
  const size_t blocks = Blocks(count, srcStep, 4, 4);
  for (size_t b = 0; b < blocks; ++b, src += 4 * srcStep, dst += 16) {
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), mask);
    // Division by 2^31 is exact scaling, the same as the multiply.
    const __m128 f = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_cvtepi32_ps(v), scale), one), minusOne);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(_mm_castps_si128(f), order));
  }
  plain::kKernels.toFloat(src, srcStep, p, dst, dstBig, count - 4 * blocks);
}

// Four float words of the given byte order.
template <bool Big>
inline __m128 LoadFloats(const uint8_t* from) {
  if (Big)
    return _mm_castsi128_ps(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), ByteSwapWords()));
  return _mm_loadu_ps(reinterpret_cast<const float*>(from));
}

// Four float words to the plain path's 32-bit integers: NaN and values from
// 2^31 up, which the conversion makes 0x80000000, are fixed in the same pass.
template <bool Big>
inline __m128i FloatsToInts(const uint8_t* from) {
  const __m128 scale = _mm_set1_ps(2147483648.0f);
  const __m128 scaled = _mm_mul_ps(LoadFloats<Big>(from), scale);
  // 0x80000000 flipped is 0x7FFFFFFF, the clipped high end; NaN is 0.
  const __m128i v = _mm_xor_si128(_mm_cvttps_epi32(scaled), _mm_castps_si128(_mm_cmpge_ps(scaled, scale)));
  return _mm_and_si128(v, _mm_castps_si128(_mm_cmpord_ps(scaled, scaled)));
}

// Four float words to the 16 high bits of the plain path's 32-bit integers.
// The words are limited to -1.0 .. the largest float below 1.0 (min and max
// hand a NaN in the second operand through), then scaled by 2^31 by adding
// 31 to the exponent field: exact for normal words, below 1 in size for zero
// and denormals, and a NaN's all-ones exponent carries out of the field,
// leaving a word near +-2^-97 that truncates to 0. The top truncates to
// 0x7FFFFF80 (high bits 0x7FFF), -1.0 to 0x80000000.
template <bool Big>
inline __m128i FloatsToHighHalves(const uint8_t* from) {
  const __m128 f = _mm_max_ps(_mm_set1_ps(-1.0f), _mm_min_ps(_mm_set1_ps(0x1.fffffep-1f), LoadFloats<Big>(from)));
  const __m128i scaled = _mm_add_epi32(_mm_castps_si128(f), _mm_set1_epi32(31 << 23));
  return _mm_srai_epi32(_mm_cvttps_epi32(_mm_castsi128_ps(scaled)), 16);
}

template <bool Big>
void FromFloatIn(const uint8_t* src, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count,
                 const __m128i& mask) {
  size_t done = 0;
  if (dstStep == 2 && p[0] + p[1] == 5 && (p[0] == 2 || p[0] == 3)) {
    // The integers' high bytes, in order or swapped: eight samples a store.
    const bool swap = p[0] == 3;
    const __m128i order = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    const size_t runs = count / 8;
    for (size_t r = 0; r < runs; ++r, src += 32, dst += 16) {
      __m128i v = _mm_packs_epi32(FloatsToHighHalves<Big>(src), FloatsToHighHalves<Big>(src + 16));
      if (swap) v = _mm_shuffle_epi8(v, order);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
    }
    done = runs * 8;
  } else if (dstStep == 4 && p[0] == 0 && p[1] == 1 && p[2] == 2 && p[3] == 3) {
    // Little-endian 32-bit targets: the integers as they are.
    const size_t runs = count / 4;
    for (size_t r = 0; r < runs; ++r, src += 16, dst += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), FloatsToInts<Big>(src));
    done = runs * 4;
  } else {
    const size_t blocks = Blocks(count, 4, dstStep, 4);
    for (size_t b = 0; b < blocks; ++b, src += 16, dst += 4 * dstStep)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(FloatsToInts<Big>(src), mask));
    done = blocks * 4;
  }
  plain::kKernels.fromFloat(src, Big, dst, dstStep, p, count - done);
}

void FromFloat(const uint8_t* src, bool srcBig, uint8_t* dst, unsigned int dstStep, const int p[4], size_t count) {
  __m128i mask;
  if (dstStep < 1 || dstStep > 4 || !BlockShuffle(4, dstStep, p, 4, &mask))
    return plain::kKernels.fromFloat(src, srcBig, dst, dstStep, p, count);
  if (srcBig) return FromFloatIn<true>(src, dst, dstStep, p, count, mask);
  FromFloatIn<false>(src, dst, dstStep, p, count, mask);
}

// Rows of 16 bytes (8 channels of 16-bit samples, one frame a row) to
// columns (8 frames of one channel a row).
inline void Transpose16(__m128i r[8]) {
  __m128i a[8], b[8];
  for (int i = 0; i < 4; ++i) {
    a[i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
    a[4 + i] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
  }
  // a[i]: channels 0-3 of frames 2i, 2i+1; a[4+i]: channels 4-7.
  for (int h = 0; h < 2; ++h)
    for (int i = 0; i < 2; ++i) {
      b[4 * h + 2 * i] = _mm_unpacklo_epi32(a[4 * h + 2 * i], a[4 * h + 2 * i + 1]);
      b[4 * h + 2 * i + 1] = _mm_unpackhi_epi32(a[4 * h + 2 * i], a[4 * h + 2 * i + 1]);
    }
  // b[4h + 2i + k]: channels 4h + 2k, 4h + 2k + 1 of frames 4i .. 4i + 3.
  for (int h = 0; h < 2; ++h)
    for (int k = 0; k < 2; ++k) {
      r[4 * h + 2 * k] = _mm_unpacklo_epi64(b[4 * h + k], b[4 * h + 2 + k]);
      r[4 * h + 2 * k + 1] = _mm_unpackhi_epi64(b[4 * h + k], b[4 * h + 2 + k]);
    }
}

// Rows of 4 channels of 32-bit samples to columns of 4 frames.
inline void Transpose32(__m128i r[4]) {
  const __m128i a0 = _mm_unpacklo_epi32(r[0], r[1]), a1 = _mm_unpackhi_epi32(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi32(r[2], r[3]), a3 = _mm_unpackhi_epi32(r[2], r[3]);
  r[0] = _mm_unpacklo_epi64(a0, a2);
  r[1] = _mm_unpackhi_epi64(a0, a2);
  r[2] = _mm_unpacklo_epi64(a1, a3);
  r[3] = _mm_unpackhi_epi64(a1, a3);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Squares of Rows frames by Rows channels, Rows samples of Size bytes
// filling a vector.
template <int Size>
unsigned int Squares(const uint8_t* src, unsigned int frames, unsigned int channels, uint8_t* planes,
                     size_t planeBytes) {
  constexpr int kRows = 16 / Size;
  const size_t step = static_cast<size_t>(channels) * Size;
  const unsigned int done = frames - frames % kRows;
  for (unsigned int g = 0; g < channels; g += kRows) {
    const uint8_t* from = src + static_cast<size_t>(g) * Size;
    uint8_t* to = planes + g * planeBytes;
    for (unsigned int f = 0; f < done; f += kRows, from += kRows * step, to += kRows * Size) {
      __m128i r[kRows];
      for (int i = 0; i < kRows; ++i) r[i] = Load(from + i * step);
      if (Size == 2)
        Transpose16(r);
      else
        Transpose32(r);
      for (int i = 0; i < kRows; ++i) Store(to + i * planeBytes, r[i]);
    }
  }
  return done;
}

// Two channels: the left and right samples of 32 bytes of frames each make
// one vector.
template <int Size>
unsigned int Stereo(const uint8_t* src, unsigned int frames, uint8_t* planes, size_t planeBytes) {
  constexpr unsigned int kFrames = 16 / Size;
  const unsigned int done = frames - frames % kFrames;
  const __m128i split = Size == 2 ? _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15)
                                  : _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
  uint8_t* left = planes;
  uint8_t* right = planes + planeBytes;
  for (unsigned int f = 0; f < done; f += kFrames, src += 32, left += 16, right += 16) {
    const __m128i a = _mm_shuffle_epi8(Load(src), split), b = _mm_shuffle_epi8(Load(src + 16), split);
    Store(left, _mm_unpacklo_epi64(a, b));
    Store(right, _mm_unpackhi_epi64(a, b));
  }
  return done;
}

// The inverse of Squares: Rows planes of Rows samples each to Rows frames.
template <int Size>
unsigned int SquaresBack(const uint8_t* const* planes, unsigned int frames, unsigned int channels, uint8_t* dst) {
  constexpr int kRows = 16 / Size;
  const size_t step = static_cast<size_t>(channels) * Size;
  const unsigned int done = frames - frames % kRows;
  for (unsigned int g = 0; g < channels; g += kRows) {
    uint8_t* to = dst + static_cast<size_t>(g) * Size;
    for (unsigned int f = 0; f < done; f += kRows, to += kRows * step) {
      __m128i r[kRows];
      for (int i = 0; i < kRows; ++i) r[i] = Load(planes[g + i] + static_cast<size_t>(f) * Size);
      if (Size == 2)
        Transpose16(r);
      else
        Transpose32(r);
      for (int i = 0; i < kRows; ++i) Store(to + i * step, r[i]);
    }
  }
  return done;
}

// Two planes: a vector of each makes 32 bytes of frames.
template <int Size>
unsigned int StereoBack(const uint8_t* left, const uint8_t* right, unsigned int frames, uint8_t* dst) {
  constexpr unsigned int kFrames = 16 / Size;
  const unsigned int done = frames - frames % kFrames;
  for (unsigned int f = 0; f < done; f += kFrames, left += 16, right += 16, dst += 32) {
    const __m128i l = Load(left), r = Load(right);
    Store(dst, Size == 2 ? _mm_unpacklo_epi16(l, r) : _mm_unpacklo_epi32(l, r));
    Store(dst + 16, Size == 2 ? _mm_unpackhi_epi16(l, r) : _mm_unpackhi_epi32(l, r));
  }
  return done;
}

}  // namespace

void Interleave(const uint8_t* const* planes, unsigned int frames, unsigned int channels, size_t size, uint8_t* dst) {
  unsigned int done = 0;
  if (size == 2 && channels % 8 == 0)
    done = SquaresBack<2>(planes, frames, channels, dst);
  else if (size == 4 && channels % 4 == 0)
    done = SquaresBack<4>(planes, frames, channels, dst);
  else if (channels == 2 && size == 2)
    done = StereoBack<2>(planes[0], planes[1], frames, dst);
  else if (channels == 2 && size == 4)
    done = StereoBack<4>(planes[0], planes[1], frames, dst);
  if (done == frames) return;
  const uint8_t* rest[256];
  if (channels > 256) return plain::kKernels.interleave(planes, frames, channels, size, dst);
  for (unsigned int c = 0; c < channels; ++c) rest[c] = planes[c] + static_cast<size_t>(done) * size;
  plain::kKernels.interleave(rest, frames - done, channels, size, dst + static_cast<size_t>(done) * channels * size);
}

void Deinterleave(const uint8_t* src, unsigned int frames, unsigned int channels, size_t size, uint8_t* planes,
                  size_t planeBytes) {
  unsigned int done = 0;
  if (size == 2 && channels % 8 == 0)
    done = Squares<2>(src, frames, channels, planes, planeBytes);
  else if (size == 4 && channels % 4 == 0)
    done = Squares<4>(src, frames, channels, planes, planeBytes);
  else if (channels == 2 && size == 2)
    done = Stereo<2>(src, frames, planes, planeBytes);
  else if (channels == 2 && size == 4)
    done = Stereo<4>(src, frames, planes, planeBytes);
  plain::kKernels.deinterleave(src + static_cast<size_t>(done) * channels * size, frames - done, channels, size,
                               planes + done * size, planeBytes);
}

const Kernels kKernels = {Swizzle, ToFloat, FromFloat, Deinterleave, Interleave};

}  // namespace sse41
}  // namespace streams_audio_paths
