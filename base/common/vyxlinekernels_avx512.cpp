// AVX-512 (F, BW and VBMI) v210 kernels; built with those instruction sets,
// run only when the CPU has them. The first words of a line (up to where the
// loads meet a 64-byte boundary) and its last ones go through masked loads
// and stores, so no part falls back to narrower code and nothing past the
// line is touched.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined source of some unmasked intrinsics for an
// uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "vyxlinekernels.h"

namespace vyxkernels {
namespace {

// Sixteen words from 48 samples, as eight pairs. With R[i] the dword of
// samples 2i and 2i + 1 and D[i] = R[i].lo + 1024 R[i].hi, pair m is
//   word 2m     = D[3m]           | R[3m + 1].lo << 20
//   word 2m + 1 = D[3m + 2] << 10 | R[3m + 1].hi
// so two dword permutes (one uop each, where word permutes take two) gather
// [R[3m], R[3m + 2]] and [R[3m + 1], R[3m + 1]]; a rotate by 20 or 16 puts
// the middle sample in place and a mask keeps its ten bits. The samples are
// the 48 from dword `from` of lo (0 or 8) on, hi following lo.
struct PackConsts {
    __m512i outer[2], middle[2], mask, join, shift, rotate, keep;
    PackConsts() {
        alignas(64) int32_t o[2][16], m[2][16], sh[16], ro[16], ke[16];
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 8; ++k) {
                o[h][2 * k] = 8 * h + 3 * k;
                o[h][2 * k + 1] = 8 * h + 3 * k + 2;
                m[h][2 * k] = m[h][2 * k + 1] = 8 * h + 3 * k + 1;
            }
        for (int k = 0; k < 8; ++k) {
            sh[2 * k] = 0;
            sh[2 * k + 1] = 10;
            ro[2 * k] = 20;
            ro[2 * k + 1] = 16;
            ke[2 * k] = 0x3FF00000;
            ke[2 * k + 1] = 0x3FF;
        }
        for (int h = 0; h < 2; ++h) {
            outer[h] = _mm512_load_si512(o[h]);
            middle[h] = _mm512_load_si512(m[h]);
        }
        shift = _mm512_load_si512(sh);
        rotate = _mm512_load_si512(ro);
        keep = _mm512_load_si512(ke);
        mask = _mm512_set1_epi16(0x3FF);
        join = _mm512_set1_epi32(0x04000001);
    }
};

inline __m512i PackWords16(__m512i lo, __m512i hi, int from, const PackConsts& k) {
    const int h = from / 8;
    const __m512i outer = _mm512_and_si512(_mm512_permutex2var_epi32(lo, k.outer[h], hi), k.mask);
    const __m512i middle = _mm512_permutex2var_epi32(lo, k.middle[h], hi);
    const __m512i d = _mm512_sllv_epi32(_mm512_madd_epi16(outer, k.join), k.shift);
    // d, or the rotated middle sample cut to its ten bits.
    return _mm512_ternarylogic_epi32(d, _mm512_rolv_epi32(middle, k.rotate), k.keep, 0xF8);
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
    static const PackConsts kConsts;
    const PackConsts k = kConsts;  // in registers: stores through words cannot reach a local
    const uint64_t total = uint64_t(width) * 2;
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
            _mm512_storeu_si512(w + 16, PackWords16(l1, l2, 8, k));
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
