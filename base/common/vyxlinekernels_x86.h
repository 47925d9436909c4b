// 128-bit steps of the line kernels, shared by the SSE4.1 and the AVX2 file.
// Everything here has internal linkage: each file compiles its own copy with
// its own instruction set.
#pragma once

#include <immintrin.h>

#include "vyxlinekernels.h"

namespace vyxkernels {
namespace {

inline __m128i Bytes(int8_t b0, int8_t b1, int8_t b2, int8_t b3, int8_t b4, int8_t b5, int8_t b6, int8_t b7,
                     int8_t b8, int8_t b9, int8_t b10, int8_t b11, int8_t b12, int8_t b13, int8_t b14, int8_t b15) {
    return _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}
const int8_t Z = -1;  // pshufb: zero byte

// Four v210 words from twelve samples: lo holds samples 0-7, hi 4-11.
inline __m128i PackWords4(__m128i lo, __m128i hi) {
    const __m128i mask = _mm_set1_epi16(0x3FF);
    // Stray bits above the ten would spill into the neighbouring samples of a word, and a value
    // from 0x8000 up would count as negative in the signed madd.
    lo = _mm_and_si128(lo, mask);
    hi = _mm_and_si128(hi, mask);
    // ab pairs the first two samples of each word: (0, 1), (3, 4), (6, 7) and (9, 10). The last
    // pair lies past lo and comes from hi, whose sample 5 is sample 9.
    const __m128i ab = _mm_or_si128(_mm_shuffle_epi8(lo, Bytes(0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, Z, Z, Z, Z)),
                                    _mm_shuffle_epi8(hi, Bytes(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 10, 11, 12, 13)));
    const __m128i c = _mm_or_si128(_mm_shuffle_epi8(lo, Bytes(4, 5, Z, Z, 10, 11, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z)),
                                   _mm_shuffle_epi8(hi, Bytes(Z, Z, Z, Z, Z, Z, Z, Z, 8, 9, Z, Z, 14, 15, Z, Z)));
    // madd weighs the pair by 1 and 1024, which gives at most 2^20 - 1, so the third sample joins
    // at bit 20 without overlap. Samples 1, 2, 3 give 1 + 2048 + 3145728 = 0x300801.
    return _mm_or_si128(_mm_madd_epi16(ab, _mm_set1_epi32(0x04000001)), _mm_slli_epi32(c, 20));
}

// Twelve samples from four v210 words: the first eight and the last four.
inline void UnpackWords4(__m128i w, __m128i& first, __m128i& last) {
    const __m128i mask = _mm_set1_epi16(0x3FF);
    __m128i a = _mm_shuffle_epi8(w, Bytes(0, 1, 1, 2, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9, 9, 10));
    // SSE has no 16-bit shift with a count per lane. The samples start at bit 0, 2 or 4 of their
    // two bytes, so multiplying by 16, 4 or 1 brings them all to bit 4; one common shift then
    // lines them up, and the mask drops bits of the neighbours and the word's top two.
    a = _mm_mullo_epi16(a, _mm_setr_epi16(16, 4, 1, 16, 4, 1, 16, 4));
    first = _mm_and_si128(_mm_srli_epi16(a, 4), mask);
    __m128i b = _mm_shuffle_epi8(w, Bytes(10, 11, 12, 13, 13, 14, 14, 15, Z, Z, Z, Z, Z, Z, Z, Z));
    b = _mm_mullo_epi16(b, _mm_setr_epi16(1, 16, 4, 1, 0, 0, 0, 0));
    last = _mm_and_si128(_mm_srli_epi16(b, 4), mask);
}

// n (a multiple of 3) advances by twelve samples a turn; the pointers step,
// so the loop divides nothing.
inline void PackV210Sse(const uint16_t* samples, uint32_t* words, uint64_t& n, uint64_t total) {
    const uint16_t* s = samples + n;
    uint32_t* w = words + n / 3;
    // The two loads overlap by four samples and together read exactly the twelve of this turn, so
    // nothing past total is touched.
    for (; n + 12 <= total; n += 12, s += 12, w += 4) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), PackWords4(lo, hi));
    }
}

// Four v210 words from the twelve bytes at the start of b: per word, the
// first two bytes as 16-bit halves summed at weights 4 and 4096, the third
// in byte 2 shifted up six.
inline __m128i PackFrom8Low() { return Bytes(0, Z, 1, Z, 3, Z, 4, Z, 6, Z, 7, Z, 9, Z, 10, Z); }
inline __m128i PackFrom8High() { return Bytes(Z, Z, 2, Z, Z, Z, 5, Z, Z, Z, 8, Z, Z, Z, 11, Z); }
inline __m128i PackFrom8Words4(__m128i b) {
    // Shifting an 8-bit sample up two makes it ten bits, hence the weights 4 and 4 * 1024; the
    // third sample goes from bit 16 to bit 22, which is 20 + 2. Bytes 1, 2, 3 give 4 + 8192 +
    // 12582912 = 0xC02004.
    return _mm_or_si128(_mm_madd_epi16(_mm_shuffle_epi8(b, PackFrom8Low()), _mm_set1_epi32(0x10000004)),
                        _mm_slli_epi32(_mm_shuffle_epi8(b, PackFrom8High()), 6));
}

// Twelve samples a turn while sixteen bytes can be read.
inline void PackV210From8Sse(const uint8_t* samples, uint32_t* words, uint64_t& n, uint64_t total) {
    const uint8_t* s = samples + n;
    uint32_t* w = words + n / 3;
    // Sixteen bytes are loaded though n moves by twelve, so the test must ask for sixteen or the
    // last load could run past the samples.
    for (; n + 16 <= total; n += 12, s += 12, w += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w),
                         PackFrom8Words4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
}

inline void UnpackV210Sse(const uint32_t* words, uint16_t* samples, uint64_t& n, uint64_t total) {
    const uint32_t* w = words + n / 3;
    uint16_t* s = samples + n;
    for (; n + 12 <= total; n += 12, w += 4, s += 12) {
        __m128i first, last;
        UnpackWords4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), first, last);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s), first);
        // last holds four samples, so a half store ends exactly at the twelfth; a full one could
        // write past the line.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(s + 8), last);
    }
}

// The constants of one 4:2:2 to RGB conversion, in 32-bit lanes.
struct RgbConsts128 {
    __m128i kY, kR, kB, kGb, kGr, added, black, mid, alpha;
    // Bit positions of the blue, green, red and alpha bytes in a 32-bit pixel: order 0, 1, 2, 3
    // gives shifts 0, 8, 16, 24, which is B, G, R, A in memory.
    __m128i shift, shiftB, shiftG, shiftR, shiftA;
    explicit RgbConsts128(const RgbParams& p)
        : kY(_mm_set1_epi32(p.kY)), kR(_mm_set1_epi32(p.kR)), kB(_mm_set1_epi32(p.kB)),
          kGb(_mm_set1_epi32(p.kGb)), kGr(_mm_set1_epi32(p.kGr)), added(_mm_set1_epi32(p.added)),
          black(_mm_set1_epi32(p.black)), mid(_mm_set1_epi32(p.mid)), alpha(_mm_set1_epi32(p.alpha)),
          shift(_mm_cvtsi32_si128(p.shift)), shiftB(_mm_cvtsi32_si128(8 * p.order[0])),
          shiftG(_mm_cvtsi32_si128(8 * p.order[1])), shiftR(_mm_cvtsi32_si128(8 * p.order[2])),
          shiftA(_mm_cvtsi32_si128(8 * p.order[3])) {}
};

inline __m128i RoundClamp(__m128i x, const RgbConsts128& c) {
    // Rounds a value with 16 fraction bits to nearest, halves away from zero: the sign shift adds
    // -1 to negatives, so 32768 gives 1 and -32768 gives -1, not 0. The offset c.added comes after
    // rounding and before the clamp to 0..255.
    x = _mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(32768)), _mm_srai_epi32(x, 31));
    x = _mm_srai_epi32(_mm_slli_epi32(_mm_srai_epi32(x, 16), 16), 16);
    x = _mm_add_epi32(x, c.added);
    return _mm_min_epi32(_mm_max_epi32(x, _mm_setzero_si128()), _mm_set1_epi32(255));
}

// Pixels i .. i + 3 from a = samples 2i .. 2i + 7 and b = samples 2i + 4 ..
// 2i + 11, both as raw 16-bit values.
inline __m128i RgbPixels4(__m128i a, __m128i b, bool alphaFromLuma, const RgbConsts128& c) {
    const __m128i mask = _mm_set1_epi16(0x3FF);
    const __m128i raw = a;
    a = _mm_and_si128(_mm_sll_epi16(a, c.shift), mask);
    b = _mm_and_si128(_mm_sll_epi16(b, c.shift), mask);
    const __m128i y = _mm_shuffle_epi8(a, Bytes(2, 3, Z, Z, 6, 7, Z, Z, 10, 11, Z, Z, 14, 15, Z, Z));
    const __m128i cbL = _mm_shuffle_epi8(a, Bytes(0, 1, Z, Z, 0, 1, Z, Z, 8, 9, Z, Z, 8, 9, Z, Z));
    // Left and right chroma are the same sample for even pixels, while odd ones take the next
    // pair's as right, which for the fourth pixel lies in b. The average therefore leaves even
    // pixels as they are and interpolates odd ones, rounding down: 500 and 511 give 505.
    const __m128i cbR = _mm_or_si128(_mm_shuffle_epi8(a, Bytes(0, 1, Z, Z, 8, 9, Z, Z, 8, 9, Z, Z, Z, Z, Z, Z)),
                                     _mm_shuffle_epi8(b, Bytes(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 8, 9, Z, Z)));
    const __m128i crL = _mm_shuffle_epi8(a, Bytes(4, 5, Z, Z, 4, 5, Z, Z, 12, 13, Z, Z, 12, 13, Z, Z));
    const __m128i crR = _mm_or_si128(_mm_shuffle_epi8(a, Bytes(4, 5, Z, Z, 12, 13, Z, Z, 12, 13, Z, Z, Z, Z, Z, Z)),
                                     _mm_shuffle_epi8(b, Bytes(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 12, 13, Z, Z)));
    const __m128i dcb = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(cbL, cbR), 1), c.mid);
    const __m128i dcr = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(crL, crR), 1), c.mid);
    const __m128i yy = _mm_mullo_epi32(_mm_sub_epi32(y, c.black), c.kY);
    const __m128i bl = RoundClamp(_mm_add_epi32(yy, _mm_mullo_epi32(c.kB, dcb)), c);
    const __m128i rd = RoundClamp(_mm_add_epi32(yy, _mm_mullo_epi32(c.kR, dcr)), c);
    const __m128i gr = RoundClamp(
        _mm_sub_epi32(_mm_sub_epi32(yy, _mm_mullo_epi32(c.kGb, dcb)), _mm_mullo_epi32(c.kGr, dcr)), c);
    __m128i al = c.alpha;
    // The first luma of each pair supplies alpha for both its pixels. It is taken from raw, before
    // c.shift is applied, and cut from ten bits to eight: 1023 becomes 255.
    if (alphaFromLuma)
        al = _mm_and_si128(_mm_srli_epi32(_mm_shuffle_epi8(raw, Bytes(2, 3, Z, Z, 2, 3, Z, Z, 10, 11, Z, Z, 10, 11,
                                                                      Z, Z)),
                                          2),
                           _mm_set1_epi32(0xFF));
    return _mm_or_si128(_mm_or_si128(_mm_sll_epi32(bl, c.shiftB), _mm_sll_epi32(gr, c.shiftG)),
                        _mm_or_si128(_mm_sll_epi32(rd, c.shiftR), _mm_sll_epi32(al, c.shiftA)));
}

inline __m128i Load8(const uint16_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
inline __m128i Load8(const uint8_t* s) { return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s))); }

// Four pixels a step while the next pair's samples lie inside the line.
template <typename Sample>
inline void RgbSse(const Sample* s, uint32_t count, uint32_t avail, uint8_t* out, const RgbParams& p,
                   const RgbConsts128& c, uint32_t& i) {
    // The second load reaches sample 2i + 11, the last of pixel i + 5, hence six pixels of avail,
    // while the store writes four of count. With count and avail both 8, one step runs and four
    // pixels are left.
    for (; i + 6 <= avail && i + 4 <= count; i += 4) {
        const Sample* at = s + 2 * size_t(i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * size_t(i)),
                         RgbPixels4(Load8(at), Load8(at + 4), p.alphaFromLuma, c));
    }
}

// The scalar rest of a line from pixel i (even).
template <typename Sample, typename Scalar>
inline void RgbTail(const Sample* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out, const RgbParams& p,
                    uint32_t i, Scalar scalar) {
    if (i >= count) return;
    // Sample 2i - 2 is the Cr of the pair before pixel i, brought to ten bits as in the vector
    // code; for i = 0 the caller's value stands.
    if (i > 0) prevCr = (int32_t(s[2 * size_t(i) - 2]) << p.shift) & 0x3FF;
    scalar(s + 2 * size_t(i), count - i, avail - i, prevCr, out + 4 * size_t(i), p);
}

struct YuvConsts128 {
    __m128i y[3], cb[3], cr[3];
    explicit YuvConsts128(const detail::YuvCoefficients& k) {
        for (int j = 0; j < 3; ++j) {
            y[j] = _mm_set1_epi32(k.y[j]);
            cb[j] = _mm_set1_epi32(k.cb[j]);
            cr[j] = _mm_set1_epi32(k.cr[j]);
        }
    }
};

// The weights carry 14 fraction bits and go with red, green and blue in that order. The arithmetic
// shift rounds down, so a sum of -1 gives -1.
inline __m128i Dot4(const __m128i k[3], __m128i r, __m128i g, __m128i b) {
    return _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(k[0], r), _mm_mullo_epi32(k[1], g)), _mm_mullo_epi32(k[2], b)),
        14);
}

// Four B, G, R, A pixels to Cb Y Cr Y Cb Y Cr Y.
inline __m128i YuvSamples4(__m128i px, const YuvConsts128& k) {
    const __m128i byte = _mm_set1_epi32(0xFF), chroma = _mm_set1_epi32(0x3FF), half = _mm_set1_epi32(512);
    const __m128i b = _mm_and_si128(px, byte), g = _mm_and_si128(_mm_srli_epi32(px, 8), byte),
                  r = _mm_and_si128(_mm_srli_epi32(px, 16), byte);
    const __m128i y = _mm_add_epi32(Dot4(k.y, r, g, b), _mm_set1_epi32(64));
    const __m128i cb = _mm_and_si128(_mm_add_epi32(Dot4(k.cb, r, g, b), half), chroma);
    const __m128i cr = _mm_and_si128(_mm_add_epi32(Dot4(k.cr, r, g, b), half), chroma);
    // Chroma comes from pixels 0 and 2 alone: the shuffles double them, and the blend takes Cb in
    // dwords 0 and 2 and Cr in 1 and 3. Luma then fills the upper half of each dword.
    const __m128i c = _mm_blend_epi16(_mm_shuffle_epi32(cb, _MM_SHUFFLE(2, 2, 0, 0)),
                                      _mm_shuffle_epi32(cr, _MM_SHUFFLE(2, 2, 0, 0)), 0xCC);
    return _mm_or_si128(c, _mm_slli_epi32(y, 16));
}

inline void YuvSse(const uint8_t* bgra, uint16_t* samples, uint32_t count, const YuvConsts128& k, uint32_t& i) {
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 2 * size_t(i)),
                         YuvSamples4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + 4 * size_t(i))), k));
}

}  // namespace
}  // namespace vyxkernels
