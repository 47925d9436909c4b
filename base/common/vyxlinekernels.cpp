/*
 * Holds the plain C++ kernels, which also finish the line ends of vector code, and the choice of
 * the table that the whole-line calls go through. The first call of Slot() runs StartUpTable(),
 * which asks TableFor() for the vector paths and leaves one pointer in an atomic; Active() and
 * Allows() read that pointer and UsePath() replaces it. TableFor() and CpuRuns() must not use
 * Slot() themselves, since its initialiser calls them and would then enter itself again.
 */
#include "vyxlinekernels.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vyxkernels {
namespace detail {

// White in HD gives Y = (56059 * 255 >> 14) + 64 = 872 + 64 = 936. A weight such as 40095 does not
// fit a signed 16-bit lane, so vector code has to multiply these in 32 bits.
const YuvCoefficients kHdYuv = {{11914, 40095, 4050}, {-6388, -21595, 28073}, {28017, -25349, -2566}};
const YuvCoefficients kSdYuv = {{16828, 33039, 6416}, {-9713, -19070, 28784}, {28784, -24103, -4681}};

void PackV210Scalar(const uint16_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    uint64_t n = 0;
    for (; n + 3 <= total; n += 3)
        *words++ = (samples[n] & 0x3FFu) | (samples[n + 1] & 0x3FFu) << 10 | (samples[n + 2] & 0x3FFu) << 20;
    // A pixel has two samples and a word three, so the line ends inside a word unless width is a
    // multiple of three. Width 4 has 8 samples: two full words, then one with samples 6 and 7 and
    // zeros above.
    if (n < total) {
        uint32_t w = samples[n] & 0x3FFu;
        if (n + 1 < total) w |= (samples[n + 1] & 0x3FFu) << 10;
        *words = w;
    }
}

void PackV210From8Scalar(const uint8_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    uint64_t n = 0;
    // The shifts are those of the 16-bit pack plus two. No mask is needed, as a byte shifted by
    // two is at most 1020 and stays within its ten bits.
    for (; n + 3 <= total; n += 3)
        *words++ = uint32_t(samples[n]) << 2 | uint32_t(samples[n + 1]) << 12 | uint32_t(samples[n + 2]) << 22;
    if (n < total) {
        uint32_t w = uint32_t(samples[n]) << 2;
        if (n + 1 < total) w |= uint32_t(samples[n + 1]) << 12;
        *words = w;
    }
}

void UnpackV210Scalar(const uint32_t* words, uint16_t* samples, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    uint64_t n = 0;
    for (; n + 3 <= total; n += 3) {
        const uint32_t w = *words++;
        samples[n] = uint16_t(w & 0x3FF);
        samples[n + 1] = uint16_t((w >> 10) & 0x3FF);
        samples[n + 2] = uint16_t((w >> 20) & 0x3FF);
    }
    // The last word is read only when samples are still owed, so a width that is a multiple of
    // three reads no word beyond its own.
    if (n < total) {
        const uint32_t w = *words;
        samples[n] = uint16_t(w & 0x3FF);
        if (n + 1 < total) samples[n + 1] = uint16_t((w >> 10) & 0x3FF);
    }
}

namespace {

// 16.16 rounded half away from zero, cut to 16 bits.
inline int32_t RoundFixed(int32_t x) { return int16_t((x + 32768 - (x < 0)) >> 16); }
inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

inline void Emit(const RgbParams& p, int32_t y, int32_t cb, int32_t cr, uint8_t alpha, uint8_t* out) {
    const int32_t yy = (y - p.black) * p.kY;
    const int32_t dcb = cb - p.mid, dcr = cr - p.mid;
    // Rounding comes first, then added, then the clamp: a rounded -10 with 16 added gives 6, where
    // clamping first would give 16.
    out[p.order[0]] = uint8_t(Clamp255(RoundFixed(yy + p.kB * dcb) + p.added));
    out[p.order[1]] = uint8_t(Clamp255(RoundFixed(yy - p.kGb * dcb - p.kGr * dcr) + p.added));
    out[p.order[2]] = uint8_t(Clamp255(RoundFixed(yy + p.kR * dcr) + p.added));
    out[p.order[3]] = alpha;
}

template <typename Sample>
void ToRgb(const Sample* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out, const RgbParams& p) {
    // With a shift of 2 an 8-bit sample of 128 becomes 512, so one set of 10-bit levels can serve
    // both sample types.
    auto at = [&](size_t k) { return (int32_t(s[k]) << p.shift) & 0x3FF; };
    int32_t lastCr = prevCr;
    for (uint32_t i = 0; i < count; i += 2) {
        // The pair at k is Cb, Y, Cr, Y: the even pixel's luma is at k + 1, the odd one's at k +
        // 3, and the next pair's chroma at k + 4 and k + 6.
        const size_t k = 2 * size_t(i);
        const int32_t cb = at(k), y0 = at(k + 1);
        const bool pair = i + 1 < avail;
        const int32_t cr = pair ? at(k + 2) : lastCr;
        lastCr = cr;
        // Takes the sample as stored, before p.shift, and the odd pixel of the pair reuses this
        // alpha.
        const uint8_t alpha = p.alphaFromLuma ? uint8_t(s[k + 1] >> 2) : p.alpha;
        Emit(p, y0, cb, cr, alpha, out + 4 * size_t(i));
        if (!pair || i + 1 >= count) break;
        int32_t ncb = cb, ncr = cr;
        // Looks at avail, not count, so the last odd pixel of a span still blends with the pair
        // after it. When that pair is a lone pixel it has a Cb but no Cr, and ncr keeps this
        // pair's own.
        if (i + 2 < avail) {
            ncb = at(k + 4);
            if (i + 3 < avail) ncr = at(k + 6);
        }
        Emit(p, at(k + 3), (cb + ncb) >> 1, (cr + ncr) >> 1, alpha, out + 4 * size_t(i) + 4);
    }
}

inline int32_t Dot(const int32_t k[3], const uint8_t* px) { return k[0] * px[2] + k[1] * px[1] + k[2] * px[0]; }

}  // namespace

void Yuv16ToRgb8Scalar(const uint16_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                       const RgbParams& p) {
    ToRgb(s, count, avail, prevCr, out, p);
}

void Yuv8ToRgb8Scalar(const uint8_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                      const RgbParams& p) {
    ToRgb(s, count, avail, prevCr, out, p);
}

void Rgb8ToYuv10Scalar(const uint8_t* bgra, uint16_t* samples, uint32_t count, bool hd) {
    const YuvCoefficients& k = hd ? kHdYuv : kSdYuv;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* px = bgra + 4 * size_t(i);
        uint16_t* at = samples + 2 * size_t(i);
        at[1] = uint16_t((Dot(k.y, px) >> 14) + 64);
        // Chroma is taken from the even pixel alone, with no averaging over the pair.
        if (i & 1) continue;
        at[0] = uint16_t(((Dot(k.cb, px) >> 14) + 512) & 0x3FF);
        // The pair's Cr follows this pixel's Y; a lone last pixel has none.
        if (i + 1 < count) at[2] = uint16_t(((Dot(k.cr, px) >> 14) + 512) & 0x3FF);
    }
}

const Table kScalar = {"scalar",         PackV210Scalar,    UnpackV210Scalar,    Yuv16ToRgb8Scalar,
                       Yuv8ToRgb8Scalar, Rgb8ToYuv10Scalar, PackV210From8Scalar};

}  // namespace detail

bool CpuRuns(Path path) {
    // Each flag includes the narrower one, so the paths a processor runs have no gaps. Allows()
    // relies on that order when it compares paths as numbers.
    static const bool sse41 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    static const bool avx2 = sse41 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vbmi");
    switch (path) {
    case Path::Scalar: return true;
    case Path::SSE41: return sse41;
    case Path::AVX2: return avx2;
    case Path::AVX512: return avx512;
    }
    return false;
}

namespace {

const char* const kSwitch = "VYX_VECTOR_PATH";

// The path start-up takes: the one VYX_VECTOR_PATH names, else the widest
// the processor runs. A name the processor cannot run, or no path's name,
// is told on stderr and gives the widest.
const Table* StartUpTable() {
    const Table* widest = &detail::kScalar;
    // Goes from narrow to wide, so the last table found is the widest.
    for (Path p : {Path::SSE41, Path::AVX2, Path::AVX512})
        if (const Table* t = TableFor(p)) widest = t;
    const char* named = std::getenv(kSwitch);
    if (named == nullptr || *named == '\0') return widest;
    static const struct {
        const char* name;
        Path path;
    } kNames[] = {{"scalar", Path::Scalar}, {"sse4.1", Path::SSE41}, {"avx2", Path::AVX2}, {"avx512", Path::AVX512}};
    for (const auto& n : kNames) {
        if (strcasecmp(named, n.name) != 0) continue;
        if (const Table* t = TableFor(n.path)) return t;
        std::fprintf(stderr, "%s=%s: this processor does not run that path; the line kernels use %s\n", kSwitch,
                     named, widest->name);
        return widest;
    }
    std::fprintf(stderr, "%s=%s: not a path (scalar, sse4.1, avx2 or avx512); the line kernels use %s\n", kSwitch,
                 named, widest->name);
    return widest;
}

std::atomic<const Table*>& Slot() {
    static std::atomic<const Table*> slot{StartUpTable()};
    return slot;
}

}  // namespace

const Table* TableFor(Path path) {
    if (!CpuRuns(path)) return nullptr;
    switch (path) {
    case Path::SSE41: return &detail::kSSE41;
    case Path::AVX2: return &detail::kAVX2;
    case Path::AVX512: {
        // Built on the first call and not at namespace scope, because it copies members of a table
        // defined in another source file.
        static const Table avx512 = {"avx512",
                                     detail::PackV210Avx512,
                                     detail::UnpackV210Avx512,
                                     detail::kAVX2.yuv16ToRgb8,
                                     detail::kAVX2.yuv8ToRgb8,
                                     detail::kAVX2.rgb8ToYuv10,
                                     detail::kAVX2.packV210From8};
        return &avx512;
    }
    default: return &detail::kScalar;
    }
}

// Relaxed order is enough: tables do not change once built, and the slot's initialiser has already
// been through TableFor() for the vector paths.
const Table& Active() { return *Slot().load(std::memory_order_relaxed); }

bool UsePath(Path path) {
    const Table* t = TableFor(path);
    if (t) Slot().store(t, std::memory_order_relaxed);
    return t != nullptr;
}

bool Allows(Path path) {
    const Table* active = Slot().load(std::memory_order_relaxed);
    // The AVX-512 table is local to TableFor(), so it is the one left when no other address
    // matches. A new table needs its own line here or it would count as AVX512.
    const Path inUse = active == &detail::kScalar ? Path::Scalar
                       : active == &detail::kSSE41 ? Path::SSE41
                       : active == &detail::kAVX2  ? Path::AVX2
                                                   : Path::AVX512;
    return int(path) <= int(inUse) && CpuRuns(path);
}

void PackV210(const uint16_t* samples, uint32_t* words, uint32_t width) { Active().packV210(samples, words, width); }

void UnpackV210(const uint32_t* words, uint16_t* samples, uint32_t width) {
    Active().unpackV210(words, samples, width);
}

void PackV210From8(const uint8_t* samples, uint32_t* words, uint32_t width) {
    Active().packV210From8(samples, words, width);
}

void Yuv16ToRgb8(const uint16_t* samples, uint8_t* out, uint32_t width, const RgbParams& p) {
    // A whole line has no pixels beyond those converted and no pair before it, hence width twice
    // and mid as the earlier Cr.
    Active().yuv16ToRgb8(samples, width, width, p.mid, out, p);
}

void Yuv8ToRgb8(const uint8_t* samples, uint8_t* out, uint32_t width, const RgbParams& p) {
    Active().yuv8ToRgb8(samples, width, width, p.mid, out, p);
}

void Rgb8ToYuv10(const uint8_t* bgra, uint16_t* samples, uint32_t count, bool hd) {
    Active().rgb8ToYuv10(bgra, samples, count, hd);
}

void V210ToRgb8(const uint32_t* words, uint8_t* out, uint32_t width, const RgbParams& p) {
    // Chunks start on six-pixel groups; each unpacks the next pair too, for
    // the chroma of its last odd pixel.
    const uint32_t kChunk = 192;
    uint16_t buffer[2 * (kChunk + 2)];
    // Taken once, so a UsePath() during the line does not change kernels between chunks.
    const Table& t = Active();
    int32_t prevCr = p.mid;
    for (uint32_t first = 0; first < width; first += kChunk) {
        const uint32_t count = std::min(kChunk, width - first);
        const uint32_t avail = std::min(kChunk + 2, width - first);
        // Chunk starts are multiples of 192 pixels, which fill 128 words: 384 samples, three to a
        // word.
        t.unpackV210(words + first / 3 * 2, buffer, avail);
        t.yuv16ToRgb8(buffer, count, avail, prevCr, out + 4 * size_t(first), p);
        // The Cr of the chunk's last pair, for a next chunk that is a lone pixel. At width 193 the
        // second chunk has count 1 and takes its Cr from here, the sample at buffer[382].
        prevCr = (int32_t(buffer[2 * kChunk - 2]) << p.shift) & 0x3FF;
    }
}

}  // namespace vyxkernels
