// AVX-512 (F, BW and VBMI) v210 kernels; built with those instruction sets,
// run only when the CPU has them. A line ends in masked loads and stores, so
// no part of it falls back to narrower code and nothing past it is touched.
// GCC 12 takes the undefined source of some unmasked intrinsics for an
// uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "vyxlinekernels.h"

namespace vyxkernels {
namespace {

// Sixteen words from 48 samples. Two-source word permutes gather each word's
// first two samples as a 16-bit pair (joined by a multiply-add) and its third
// alone in the low half of a dword (shifted into place).
struct PackConsts {
    __m512i ab, c, mask, join, third;
    PackConsts() {
        alignas(64) int16_t ab16[32], c16[32];
        for (int k = 0; k < 16; ++k) {
            ab16[2 * k] = int16_t(3 * k);
            ab16[2 * k + 1] = int16_t(3 * k + 1);
            c16[2 * k] = int16_t(3 * k + 2);
            c16[2 * k + 1] = 0;  // zeroed by the mask
        }
        ab = _mm512_load_si512(ab16);
        c = _mm512_load_si512(c16);
        mask = _mm512_set1_epi16(0x3FF);
        join = _mm512_set1_epi32(0x04000001);
        third = _mm512_set1_epi32(0x3FF00000);
    }
};

// lo holds samples 0-31, hi samples 32-47 in its low half.
inline __m512i PackWords16(__m512i lo, __m512i hi, const PackConsts& k) {
    const __m512i ab = _mm512_and_si512(_mm512_permutex2var_epi16(lo, k.ab, hi), k.mask);
    const __m512i c = _mm512_maskz_permutex2var_epi16(0x55555555u, lo, k.c, hi);
    // a + 1024 b, or (c << 20) cut to its ten bits.
    return _mm512_ternarylogic_epi32(_mm512_madd_epi16(ab, k.join), _mm512_slli_epi32(c, 20), k.third, 0xF8);
}

inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }
inline __m512i LoadHalf(const void* p) {
    return _mm512_castsi256_si512(_mm256_loadu_si256(static_cast<const __m256i*>(p)));
}

void Pack(const uint16_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    const PackConsts k;
    const uint16_t* s = samples;
    uint32_t* w = words;
    const uint16_t* const end96 = samples + total / 96 * 96;
    for (; s != end96; s += 96, w += 32) {
        const __m512i a = PackWords16(Load(s), LoadHalf(s + 32), k);
        const __m512i b = PackWords16(Load(s + 48), LoadHalf(s + 80), k);
        _mm512_storeu_si512(w, a);
        _mm512_storeu_si512(w + 16, b);
    }
    for (uint64_t left = total - uint64_t(s - samples); left; s += 48, w += 16) {
        if (left >= 48) {
            _mm512_storeu_si512(w, PackWords16(Load(s), LoadHalf(s + 32), k));
            left -= 48;
            continue;
        }
        // Samples past the line load as zeros: a partial last word is padded.
        const uint32_t r = uint32_t(left);
        const __mmask32 loMask = r >= 32 ? ~__mmask32(0) : __mmask32((1u << r) - 1);
        const __mmask32 hiMask = r > 32 ? __mmask32((1u << (r - 32)) - 1) : 0;
        const __m512i lo = _mm512_maskz_loadu_epi16(loMask, s);
        const __m512i hi = _mm512_maskz_loadu_epi16(hiMask, s + 32);
        _mm512_mask_storeu_epi32(w, __mmask16((1u << ((r + 2) / 3)) - 1), PackWords16(lo, hi, k));
        break;
    }
}

// 32 words give 96 samples in three runs of 32. Run v permutes the bytes of
// the sixteen words from word kBase[v] so that each 16-bit lane holds the two
// bytes its sample lies in, then shifts the sample down and masks it.
const int kBase[3] = {0, 8, 16};

struct UnpackConsts {
    __m512i bytes[3], shift[3], mask;
    UnpackConsts() {
        for (int v = 0; v < 3; ++v) {
            alignas(64) int8_t b8[64];
            alignas(64) int16_t s16[32];
            for (int t = 0; t < 32; ++t) {
                const int j = 32 * v + t, r = j % 3;
                const int b = 4 * (j / 3 - kBase[v]) + (10 * r) / 8;
                b8[2 * t] = int8_t(b);
                b8[2 * t + 1] = int8_t(b + 1);
                s16[t] = int16_t(10 * r - 8 * ((10 * r) / 8));
            }
            bytes[v] = _mm512_load_si512(b8);
            shift[v] = _mm512_load_si512(s16);
        }
        mask = _mm512_set1_epi16(0x3FF);
    }
};

inline __m512i Samples32(__m512i w, int v, const UnpackConsts& k) {
    return _mm512_and_si512(_mm512_srlv_epi16(_mm512_permutexvar_epi8(k.bytes[v], w), k.shift[v]), k.mask);
}

void Unpack(const uint32_t* words, uint16_t* samples, uint32_t width) {
    static const UnpackConsts kConsts;
    const UnpackConsts k = kConsts;  // in registers: stores through samples cannot reach a local
    const uint64_t total = uint64_t(width) * 2;
    const uint32_t* w = words;
    uint16_t* s = samples;
    uint16_t* const end96 = samples + total / 96 * 96;
    for (; s != end96; w += 32, s += 96) {
        const __m512i x0 = Samples32(Load(w + kBase[0]), 0, k);
        const __m512i x1 = Samples32(Load(w + kBase[1]), 1, k);
        const __m512i x2 = Samples32(Load(w + kBase[2]), 2, k);
        _mm512_storeu_si512(s, x0);
        _mm512_storeu_si512(s + 32, x1);
        _mm512_storeu_si512(s + 64, x2);
    }
    // The rest in masked runs: each loads only the words the line has.
    const uint32_t left = uint32_t(total - uint64_t(s - samples));
    const int avail = int((left + 2) / 3);
    for (int v = 0; v < 3 && 32 * v < int(left); ++v) {
        const int n = avail - kBase[v] < 16 ? avail - kBase[v] : 16;
        const __m512i x = _mm512_maskz_loadu_epi32(__mmask16((1u << n) - 1), w + kBase[v]);
        const int m = int(left) - 32 * v < 32 ? int(left) - 32 * v : 32;
        _mm512_mask_storeu_epi16(s + 32 * v, m == 32 ? ~__mmask32(0) : __mmask32((1u << m) - 1), Samples32(x, v, k));
    }
}

}  // namespace

void detail::PackV210Avx512(const uint16_t* samples, uint32_t* words, uint32_t width) { Pack(samples, words, width); }
void detail::UnpackV210Avx512(const uint32_t* words, uint16_t* samples, uint32_t width) {
    Unpack(words, samples, width);
}

}  // namespace vyxkernels
