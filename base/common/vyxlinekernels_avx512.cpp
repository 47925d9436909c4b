// AVX-512 (F, BW and VBMI) v210 kernels; built with those instruction sets,
// run only when the CPU has them. A line ends in masked loads and stores, so
// no part of it falls back to narrower code and nothing past it is touched.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined source of some unmasked intrinsics for an
// uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "vyxlinekernels.h"

namespace vyxkernels {
namespace {

// Sixteen words from 48 samples. Two-source word permutes gather each word's
// first two samples as a 16-bit pair (joined by a multiply-add) and its third
// alone in the low half of a dword (shifted into place). The samples are
// the 48 from lane `from` of lo (0 or 16) on, hi following lo.
struct PackConsts {
    __m512i ab[2], c[2], mask, join, third;
    PackConsts() {
        alignas(64) int16_t ab16[2][32], c16[2][32];
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 16; ++k) {
                ab16[h][2 * k] = int16_t(16 * h + 3 * k);
                ab16[h][2 * k + 1] = int16_t(16 * h + 3 * k + 1);
                c16[h][2 * k] = int16_t(16 * h + 3 * k + 2);
                c16[h][2 * k + 1] = 0;  // zeroed by the mask
            }
        for (int h = 0; h < 2; ++h) {
            ab[h] = _mm512_load_si512(ab16[h]);
            c[h] = _mm512_load_si512(c16[h]);
        }
        mask = _mm512_set1_epi16(0x3FF);
        join = _mm512_set1_epi32(0x04000001);
        third = _mm512_set1_epi32(0x3FF00000);
    }
};

inline __m512i PackWords16(__m512i lo, __m512i hi, int from, const PackConsts& k) {
    const int h = from / 16;
    const __m512i ab = _mm512_and_si512(_mm512_permutex2var_epi16(lo, k.ab[h], hi), k.mask);
    const __m512i c = _mm512_maskz_permutex2var_epi16(0x55555555u, lo, k.c[h], hi);
    // a + 1024 b, or (c << 20) cut to its ten bits.
    return _mm512_ternarylogic_epi32(_mm512_madd_epi16(ab, k.join), _mm512_slli_epi32(c, 20), k.third, 0xF8);
}

inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }

// r samples to (r + 2) / 3 words with masked loads and stores; samples
// past r count as zeros, so a partial last word is padded.
inline void PackPart(const uint16_t* s, uint32_t* w, uint32_t r, const PackConsts& k) {
    for (; r; s += 48, w += 16) {
        const uint32_t n = r < 48 ? r : 48;
        const __mmask32 loMask = n >= 32 ? ~__mmask32(0) : __mmask32((1u << n) - 1);
        const __mmask32 hiMask = n > 32 ? __mmask32((1u << (n - 32)) - 1) : 0;
        const __m512i lo = _mm512_maskz_loadu_epi16(loMask, s);
        const __m512i hi = _mm512_maskz_loadu_epi16(hiMask, s + 32);
        _mm512_mask_storeu_epi32(w, __mmask16((1u << ((n + 2) / 3)) - 1), PackWords16(lo, hi, 0, k));
        r -= n;
    }
}

void Pack(const uint16_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    const PackConsts k;
    const uint16_t* s = samples;
    uint32_t* w = words;
    // Loads that split a cache line cost about a fifth: first j words, so
    // that the samples after them start on 64 bytes (6 j = -address mod 64;
    // 11 is the inverse of 3 mod 32).
    const uint32_t j = ((32 - uint32_t(reinterpret_cast<uintptr_t>(samples) & 63) / 2) * 11) & 31;
    if (total >= 3 * j + 96) {
        PackPart(s, w, 3 * j, k);
        s += 3 * j;
        w += j;
        const uint16_t* const end = s + (total - 3 * j) / 96 * 96;
        for (; s != end; s += 96, w += 32) {
            const __m512i l0 = Load(s), l1 = Load(s + 32), l2 = Load(s + 64);
            _mm512_storeu_si512(w, PackWords16(l0, l1, 0, k));
            _mm512_storeu_si512(w + 16, PackWords16(l1, l2, 16, k));
        }
    }
    PackPart(s, w, uint32_t(total - uint64_t(s - samples)), k);
}

// 32 words give 96 samples in three runs of 32. Run v permutes the bytes of
// the sixteen words from word kBase[v] so that each 16-bit lane holds the two
// bytes its sample lies in, then shifts the sample down and masks it.
const int kBase[3] = {0, 8, 16};

struct UnpackConsts {
    // middle: run 1's bytes counted from word 0, for a two-source permute of
    // words 0-31 (two aligned loads, no third that splits cache lines).
    __m512i bytes[3], shift[3], middle, mask;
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
        middle = _mm512_add_epi8(bytes[1], _mm512_set1_epi8(4 * kBase[1]));
        mask = _mm512_set1_epi16(0x3FF);
    }
};

inline __m512i Samples32(__m512i bytes, int v, const UnpackConsts& k) {
    return _mm512_and_si512(_mm512_srlv_epi16(bytes, k.shift[v]), k.mask);
}

// r samples from (r + 2) / 3 words with masked loads and stores: each run
// loads only the words the line has.
inline void UnpackPart(const uint32_t* w, uint16_t* s, uint32_t r, const UnpackConsts& k) {
    for (; r; w += 32, s += 96) {
        const int n = int(r < 96 ? r : 96), words = (n + 2) / 3;
        for (int v = 0; v < 3 && 32 * v < n; ++v) {
            const int load = words - kBase[v] < 16 ? words - kBase[v] : 16;
            const __m512i x = _mm512_maskz_loadu_epi32(__mmask16((1u << load) - 1), w + kBase[v]);
            const int m = n - 32 * v < 32 ? n - 32 * v : 32;
            _mm512_mask_storeu_epi16(s + 32 * v, m == 32 ? ~__mmask32(0) : __mmask32((1u << m) - 1),
                                     Samples32(_mm512_permutexvar_epi8(k.bytes[v], x), v, k));
        }
        r -= uint32_t(n);
    }
}

void Unpack(const uint32_t* words, uint16_t* samples, uint32_t width) {
    static const UnpackConsts kConsts;
    const UnpackConsts k = kConsts;  // in registers: stores through samples cannot reach a local
    const uint64_t total = uint64_t(width) * 2;
    const uint32_t* w = words;
    uint16_t* s = samples;
    // First j words, so that the loads after them start on 64 bytes.
    const uint32_t j = ((64 - uint32_t(reinterpret_cast<uintptr_t>(words) & 63)) / 4) & 15;
    if (total >= 3 * j + 96) {
        UnpackPart(w, s, 3 * j, k);
        w += j;
        s += 3 * j;
        uint16_t* const end = s + (total - 3 * j) / 96 * 96;
        for (; s != end; w += 32, s += 96) {
            const __m512i l0 = Load(w), l1 = Load(w + 16);
            const __m512i x0 = Samples32(_mm512_permutexvar_epi8(k.bytes[0], l0), 0, k);
            const __m512i x1 = Samples32(_mm512_permutex2var_epi8(l0, k.middle, l1), 1, k);
            const __m512i x2 = Samples32(_mm512_permutexvar_epi8(k.bytes[2], l1), 2, k);
            _mm512_storeu_si512(s, x0);
            _mm512_storeu_si512(s + 32, x1);
            _mm512_storeu_si512(s + 64, x2);
        }
    }
    UnpackPart(w, s, uint32_t(total - uint64_t(s - samples)), k);
}

}  // namespace

void detail::PackV210Avx512(const uint16_t* samples, uint32_t* words, uint32_t width) { Pack(samples, words, width); }
void detail::UnpackV210Avx512(const uint32_t* words, uint16_t* samples, uint32_t width) {
    Unpack(words, samples, width);
}

}  // namespace vyxkernels
