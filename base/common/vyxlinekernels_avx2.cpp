// AVX2 line kernels; built with -mavx2, run only when the CPU has it. Each
// finishes a line with the 128-bit steps and the scalar code.
#include "vyxlinekernels_x86.h"

namespace vyxkernels {
namespace {

// Byte shuffles work within each 128-bit half, so a sixteen-byte table is repeated in both.
inline __m256i Dup(__m128i x) { return _mm256_broadcastsi128_si256(x); }
// Gives each half its own sixteen bytes, the first address in the low half. The two ranges may
// overlap and need no alignment, which spares moving data across halves later.
inline __m256i Two(const void* lo, const void* hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(lo))),
                                   _mm_loadu_si128(static_cast<const __m128i*>(hi)), 1);
}

// Eight words from 24 samples. With R[i] the dword of samples 2i and 2i + 1
// and "." the sum of its halves times two constants,
//   word 2m     = R[3m] . (1, 1024)    + 1024 (R[3m + 1] . (1024, 0))
//   word 2m + 1 = R[3m + 1] . (0, 1)   + 1024 (R[3m + 2] . (1, 1024))
// so with X = [R[3m], R[3m + 1]] and Y = [R[3m + 1], R[3m + 2]] for the four
// pairs, the words are madd(X) | madd(Y) << 10. Two loads, 8 samples apart,
// hold R[0-3 | 4-7] and R[4-7 | 8-11]; byte shifts across each 128-bit half
// of the two give R[1-4 | 5-8] and R[3-6 | 7-10], and a qword shuffle in each
// half X = R[0 1 3 4 | 6 7 9 10] and Y = R[1 2 4 5 | 7 8 10 11]. Nothing
// crosses halves, and the loads are all the line is read with.
struct PackConsts {
    // The mask keeps samples in 0 to 1023: madd is signed, and a stray high bit would run into the
    // next sample's field. x and y are the constants of the two sums above.
    __m256i mask, x, y;
    PackConsts()
        : mask(_mm256_set1_epi16(0x3FF)),
          x(_mm256_setr_epi16(1, 1024, 0, 1, 1, 1024, 0, 1, 1, 1024, 0, 1, 1, 1024, 0, 1)),
          y(_mm256_setr_epi16(1024, 0, 1, 1024, 1024, 0, 1, 1024, 1024, 0, 1, 1024, 1024, 0, 1, 1024)) {}
};

// Changes the type only, so that shuffle_pd can move whole qwords; no floating-point arithmetic is
// done on them.
inline __m256d AsQwords(__m256i v) { return _mm256_castsi256_pd(v); }

inline __m256i PackWords8(const uint16_t* s, const PackConsts& k) {
    const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), k.mask);
    const __m256i b = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8)), k.mask);
    // Qword 0 of each source in the low half, qword 1 in the high half.
    const __m256i x = _mm256_castpd_si256(_mm256_shuffle_pd(AsQwords(a), AsQwords(_mm256_alignr_epi8(b, a, 12)), 12));
    const __m256i y = _mm256_castpd_si256(_mm256_shuffle_pd(AsQwords(_mm256_alignr_epi8(b, a, 4)), AsQwords(b), 12));
    // In word 0, x gives s0 + 1024 s1, at most 1048575 and so 20 bits, and y gives 1024 s2, which
    // the shift takes to bit 20. In word 1, x gives s3 and y gives s4 + 1024 s5, shifted to bits
    // 10 and 20. The two sides share no bits, so the or joins them without loss.
    return _mm256_or_si256(_mm256_madd_epi16(x, k.x), _mm256_slli_epi32(_mm256_madd_epi16(y, k.y), 10));
}

void Pack(const uint16_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    const PackConsts k;
    const uint16_t* s = samples;
    uint32_t* w = words;
    // Two runs of 24 samples a turn, with pointers that step (no index
    // division in the loop).
    const uint16_t* const end48 = samples + total / 48 * 48;
    // Both pointers move by whole turns, so s meets end48 exactly. Width 1920 has 3840 samples, 80
    // turns with nothing left; width 1280 has 2560, 53 turns and 16 samples over.
    for (; s != end48; s += 48, w += 16) {
        const __m256i a = PackWords8(s, k), b = PackWords8(s + 24, k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 8), b);
    }
    // From here on places are counted by n from the start of the line, so w need not move after
    // the single run of 24.
    uint64_t n = uint64_t(s - samples);
    if (n + 24 <= total) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), PackWords8(s, k));
        n += 24;
    }
    PackV210Sse(samples, words, n, total);
    // n has to be a multiple of 6 here: of 3 so that words + n / 3 begins a fresh word, and of 2
    // so that whole pixels remain. When nothing is left the width is 0 and the scalar code writes
    // nothing.
    detail::PackV210Scalar(samples + n, words + n / 3, uint32_t((total - n) / 2));
}

// Eight words from the 24 bytes at s: twelve in each half, read as sixteen.
inline __m256i PackFrom8Words8(const uint8_t* s, __m256i low, __m256i high, __m256i weights) {
    // Reads bytes 0 to 27 although 24 are used, so the caller must have four more bytes in the
    // line after them.
    const __m256i b = Two(s, s + 12);
    // The weight 0x10000004 is 4 in the low half of a dword and 4096 in the high half, shifts by 2
    // and 12 for a word's first two bytes. The third has to sit in bits 16 to 23, as 6 more takes
    // it to bit 22.
    return _mm256_or_si256(_mm256_madd_epi16(_mm256_shuffle_epi8(b, low), weights),
                           _mm256_slli_epi32(_mm256_shuffle_epi8(b, high), 6));
}

void PackFrom8(const uint8_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    const __m256i low = Dup(PackFrom8Low()), high = Dup(PackFrom8High()), weights = _mm256_set1_epi32(0x10000004);
    const uint8_t* s = samples;
    uint32_t* w = words;
    // 48 bytes a turn while the last sixteen-byte read stays in the line.
    const uint8_t* const end = samples + (total >= 52 ? (total - 52) / 48 * 48 + 48 : 0);
    // A turn reads up to s + 24 + 12 + 16 = s + 52 but moves on by 48. With 100 bytes there are
    // two turns, the second ending its reads at byte 100; with 96 there is one, as a second would
    // need four bytes more than the line has.
    for (; s != end; s += 48, w += 16) {
        const __m256i a = PackFrom8Words8(s, low, high, weights), b = PackFrom8Words8(s + 24, low, high, weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 8), b);
    }
    uint64_t n = uint64_t(s - samples);
    PackV210From8Sse(samples, words, n, total);
    detail::PackV210From8Scalar(samples + n, words + n / 3, uint32_t((total - n) / 2));
}

// Sixteen words give 48 samples, in six runs of eight; run k reads the four
// words from kBase[k] and takes each sample's two bytes, shifted into place
// by a multiply.
struct UnpackTables {
    int base[6];
    __m256i shuffle[3], multiply[3];
    UnpackTables() {
        alignas(32) int8_t bytes[6][16];
        alignas(32) int16_t mult[6][8];
        for (int k = 0; k < 6; ++k) {
            // The bases come out as 0, 2, 5, 8, 10 and 12. Run 5 would start at word 13 and its
            // four-word load would reach word 16, past the sixteen of this turn; from 12 it ends
            // at word 15 and still holds samples 40 to 47.
            base[k] = 8 * k / 3 < 12 ? 8 * k / 3 : 12;
            for (int t = 0; t < 8; ++t) {
                const int j = 8 * k + t;
                // The sample in place 0, 1 or 2 of a word begins at bit 0, 10 or 20 and lies
                // within the two bytes from byte 0, 1 or 2. Sample 40 is place 1 of word 13, so
                // with base 12 its bytes are 5 and 6.
                const int b = 4 * (j / 3 - base[k]) + j % 3;
                bytes[k][2 * t] = int8_t(b);
                bytes[k][2 * t + 1] = int8_t(b + 1);
                // In its two bytes the sample begins at bit 0, 2 or 4, and a multiply by 16, 4 or
                // 1 brings each to bit 4. One shift by 4 then suits all lanes, where AVX2 has no
                // 16-bit shift with a count per lane.
                mult[k][t] = int16_t(1 << (4 - 2 * (j % 3)));
            }
        }
        // Runs 0 and 1, 2 and 3, and 4 and 5 share a register, the even run in the low half, so
        // three stores write the 48 samples in order.
        for (int m = 0; m < 3; ++m) {
            shuffle[m] = Two(bytes[2 * m], bytes[2 * m + 1]);
            multiply[m] = Two(mult[2 * m], mult[2 * m + 1]);
        }
    }
};

void Unpack(const uint32_t* words, uint16_t* samples, uint32_t width) {
    // Built on the first call and only read afterwards, so later lines pay nothing for the tables.
    static const UnpackTables t;
    const uint64_t total = uint64_t(width) * 2;
    // The tables in registers: stores through the sample pointer could
    // otherwise reach them as far as the compiler knows.
    const __m256i mask = _mm256_set1_epi16(0x3FF);
    const __m256i s0 = t.shuffle[0], s1 = t.shuffle[1], s2 = t.shuffle[2];
    const __m256i m0 = t.multiply[0], m1 = t.multiply[1], m2 = t.multiply[2];
    const int b0 = t.base[0], b1 = t.base[1], b2 = t.base[2], b3 = t.base[3], b4 = t.base[4], b5 = t.base[5];
    const uint32_t* w = words;
    uint16_t* out = samples;
    uint16_t* const end = samples + total / 48 * 48;
    for (; out != end; w += 16, out += 48) {
        const __m256i v0 = _mm256_shuffle_epi8(Two(w + b0, w + b1), s0);
        const __m256i v1 = _mm256_shuffle_epi8(Two(w + b2, w + b3), s1);
        const __m256i v2 = _mm256_shuffle_epi8(Two(w + b4, w + b5), s2);
        // After the shift the sample is in bits 0 to 9, but bits of its neighbour or the word's
        // top bits can remain above it; the mask clears them.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(v0, m0), 4), mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                            _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(v1, m1), 4), mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                            _mm256_and_si256(_mm256_srli_epi16(_mm256_mullo_epi16(v2, m2), 4), mask));
    }
    uint64_t n = uint64_t(out - samples);
    UnpackV210Sse(words, samples, n, total);
    // As in Pack, n must be a multiple of 6 for words + n / 3 and the halved count to be exact.
    detail::UnpackV210Scalar(words + n / 3, samples + n, uint32_t((total - n) / 2));
}

// Values spread over eight lanes once per line. The shift counts come from RgbConsts128 instead,
// because the 256-bit shifts by a variable count take that count in a 128-bit register.
struct RgbConsts256 {
    __m256i kY, kR, kB, kGb, kGr, added, black, mid, alpha;
    explicit RgbConsts256(const RgbParams& p)
        : kY(_mm256_set1_epi32(p.kY)), kR(_mm256_set1_epi32(p.kR)), kB(_mm256_set1_epi32(p.kB)),
          kGb(_mm256_set1_epi32(p.kGb)), kGr(_mm256_set1_epi32(p.kGr)), added(_mm256_set1_epi32(p.added)),
          black(_mm256_set1_epi32(p.black)), mid(_mm256_set1_epi32(p.mid)), alpha(_mm256_set1_epi32(p.alpha)) {}
};

inline __m256i RoundClamp(__m256i x, const RgbConsts256& c) {
    // The sign shift adds -1 to negative values, as the scalar RoundFixed does, so halves go away
    // from zero: 98304, which is 1.5, gives 2, and -98304 gives -2.
    x = _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(32768)), _mm256_srai_epi32(x, 31));
    x = _mm256_srai_epi32(_mm256_slli_epi32(_mm256_srai_epi32(x, 16), 16), 16);
    x = _mm256_add_epi32(x, c.added);
    return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Pixels i .. i + 7; each 128-bit half works as RgbPixels4 does.
inline __m256i RgbPixels8(__m256i a, __m256i b, bool alphaFromLuma, const RgbConsts256& c,
                          const RgbConsts128& c4) {
    const __m256i mask = _mm256_set1_epi16(0x3FF);
    // Kept from before the shift, because alpha is taken from the luma as stored.
    const __m256i raw = a;
    a = _mm256_and_si256(_mm256_sll_epi16(a, c4.shift), mask);
    b = _mm256_and_si256(_mm256_sll_epi16(b, c4.shift), mask);
    const __m256i y = _mm256_shuffle_epi8(a, Dup(Bytes(2, 3, Z, Z, 6, 7, Z, Z, 10, 11, Z, Z, 14, 15, Z, Z)));
    const __m256i cbL = _mm256_shuffle_epi8(a, Dup(Bytes(0, 1, Z, Z, 0, 1, Z, Z, 8, 9, Z, Z, 8, 9, Z, Z)));
    // The chroma to the right of each pixel. An even pixel gets its own again, so the mean leaves
    // it unchanged; an odd one gets the next pair's. For the last pixel of a half that pair lies
    // outside a, and b, loaded four samples further on, has its Cb at bytes 8 and 9.
    const __m256i cbR =
        _mm256_or_si256(_mm256_shuffle_epi8(a, Dup(Bytes(0, 1, Z, Z, 8, 9, Z, Z, 8, 9, Z, Z, Z, Z, Z, Z))),
                        _mm256_shuffle_epi8(b, Dup(Bytes(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 8, 9, Z, Z))));
    const __m256i crL = _mm256_shuffle_epi8(a, Dup(Bytes(4, 5, Z, Z, 4, 5, Z, Z, 12, 13, Z, Z, 12, 13, Z, Z)));
    const __m256i crR =
        _mm256_or_si256(_mm256_shuffle_epi8(a, Dup(Bytes(4, 5, Z, Z, 12, 13, Z, Z, 12, 13, Z, Z, Z, Z, Z, Z))),
                        _mm256_shuffle_epi8(b, Dup(Bytes(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 12, 13, Z, Z))));
    // The mean is cut, not rounded, to match the scalar code: 512 and 515 give 513, where the
    // processor's own averaging instruction would give 514.
    const __m256i dcb = _mm256_sub_epi32(_mm256_srli_epi32(_mm256_add_epi32(cbL, cbR), 1), c.mid);
    const __m256i dcr = _mm256_sub_epi32(_mm256_srli_epi32(_mm256_add_epi32(crL, crR), 1), c.mid);
    const __m256i yy = _mm256_mullo_epi32(_mm256_sub_epi32(y, c.black), c.kY);
    const __m256i bl = RoundClamp(_mm256_add_epi32(yy, _mm256_mullo_epi32(c.kB, dcb)), c);
    const __m256i rd = RoundClamp(_mm256_add_epi32(yy, _mm256_mullo_epi32(c.kR, dcr)), c);
    const __m256i gr = RoundClamp(
        _mm256_sub_epi32(_mm256_sub_epi32(yy, _mm256_mullo_epi32(c.kGb, dcb)), _mm256_mullo_epi32(c.kGr, dcr)), c);
    __m256i al = c.alpha;
    if (alphaFromLuma)
        al = _mm256_and_si256(
            _mm256_srli_epi32(
                _mm256_shuffle_epi8(raw, Dup(Bytes(2, 3, Z, Z, 2, 3, Z, Z, 10, 11, Z, Z, 10, 11, Z, Z))), 2),
            _mm256_set1_epi32(0xFF));
    // The four values can be joined with or because each is within 0 to 255 before it moves to its
    // byte: the colours by the clamp, alpha by its mask or its 8-bit type.
    return _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi32(bl, c4.shiftB), _mm256_sll_epi32(gr, c4.shiftG)),
                           _mm256_or_si256(_mm256_sll_epi32(rd, c4.shiftR), _mm256_sll_epi32(al, c4.shiftA)));
}

// Both overloads give sixteen samples, eight pixels, and read no further, so the loop bound in
// ToRgb holds for either sample type.
inline __m256i Load16(const uint16_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }
inline __m256i Load16(const uint8_t* s) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}

template <typename Sample, typename Scalar>
void ToRgb(const Sample* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out, const RgbParams& p,
           Scalar scalar) {
    const RgbConsts128 c4(p);
    const RgbConsts256 c(p);
    uint32_t i = 0;
    // The second load starts two pixels on and so reads up to pixel i + 9. With 16 pixels and none
    // beyond, only the first eight are done here. With count 192 and avail 194, as V210ToRgb8
    // passes for a full chunk, the turn at 184 still fits and all 192 are.
    for (; i + 10 <= avail && i + 8 <= count; i += 8) {
        const Sample* at = s + 2 * size_t(i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * size_t(i)),
                            RgbPixels8(Load16(at), Load16(at + 4), p.alphaFromLuma, c, c4));
    }
    RgbSse(s, count, avail, out, p, c4, i);
    // prevCr matters only for a lone last pixel, which the vector loop above never handles, so it
    // goes to the tail alone.
    RgbTail(s, count, avail, prevCr, out, p, i, scalar);
}

void FromYuv16(const uint16_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                 const RgbParams& p) {
    ToRgb(s, count, avail, prevCr, out, p, detail::Yuv16ToRgb8Scalar);
}

void FromYuv8(const uint8_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out, const RgbParams& p) {
    ToRgb(s, count, avail, prevCr, out, p, detail::Yuv8ToRgb8Scalar);
}

// Multiplies in 32 bits because 40095 is too large for a signed 16-bit factor. The arithmetic
// shift rounds down for negative sums too, as in the scalar Dot.
inline __m256i Dot8(const __m256i k[3], __m256i r, __m256i g, __m256i b) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(k[0], r), _mm256_mullo_epi32(k[1], g)),
                                              _mm256_mullo_epi32(k[2], b)),
                             14);
}

void ToYuv10(const uint8_t* bgra, uint16_t* samples, uint32_t count, bool hd) {
    const detail::YuvCoefficients& co = hd ? detail::kHdYuv : detail::kSdYuv;
    __m256i ky[3], kcb[3], kcr[3];
    for (int j = 0; j < 3; ++j) {
        ky[j] = _mm256_set1_epi32(co.y[j]);
        kcb[j] = _mm256_set1_epi32(co.cb[j]);
        kcr[j] = _mm256_set1_epi32(co.cr[j]);
    }
    const __m256i byte = _mm256_set1_epi32(0xFF), chroma = _mm256_set1_epi32(0x3FF), half = _mm256_set1_epi32(512);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra + 4 * size_t(i)));
        const __m256i b = _mm256_and_si256(px, byte), g = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte),
                      r = _mm256_and_si256(_mm256_srli_epi32(px, 16), byte);
        // Needs no mask: the Y weights are all positive and the result is at most 939, so it fits
        // the upper half of its dword.
        const __m256i y = _mm256_add_epi32(Dot8(ky, r, g, b), _mm256_set1_epi32(64));
        const __m256i cb = _mm256_and_si256(_mm256_add_epi32(Dot8(kcb, r, g, b), half), chroma);
        const __m256i cr = _mm256_and_si256(_mm256_add_epi32(Dot8(kcr, r, g, b), half), chroma);
        // The shuffle repeats the values of pixels 0 and 2 of each half, and 0xCC takes the second
        // and fourth dwords from cr. The result is Cb0, Cr0, Cb2, Cr2, the even pixels' chroma as
        // in the scalar code.
        const __m256i c = _mm256_blend_epi16(_mm256_shuffle_epi32(cb, _MM_SHUFFLE(2, 2, 0, 0)),
                                             _mm256_shuffle_epi32(cr, _MM_SHUFFLE(2, 2, 0, 0)), 0xCC);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + 2 * size_t(i)),
                            _mm256_or_si256(c, _mm256_slli_epi32(y, 16)));
    }
    const YuvConsts128 k(co);
    YuvSse(bgra, samples, count, k, i);
    // i must be even here, because the scalar code counts from 0 and would otherwise take odd
    // pixels for the ones that supply chroma.
    detail::Rgb8ToYuv10Scalar(bgra + 4 * size_t(i), samples + 2 * size_t(i), count - i, hd);
}

}  // namespace

// The members follow the order of Table, and as their signatures all differ a swapped pair does
// not compile. The AVX-512 table borrows the last four, so a change to those changes that path
// too.
const Table detail::kAVX2 = {"avx2", Pack, Unpack, FromYuv16, FromYuv8, ToYuv10, PackFrom8};

}  // namespace vyxkernels
