// SSE4.1 (with SSSE3) line kernels; built with -msse4.1, run only when the CPU has it.
#include "vyxlinekernels_x86.h"

namespace vyxkernels {
namespace {

void Pack(const uint16_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    // n stays a multiple of twelve, so n / 3 is exactly the number of words written and the even
    // rest halves into whole pixels. Width 20 gives total 40: the vector loop stops at n = 36, and
    // the scalar kernel gets width 2 from word 12 on.
    uint64_t n = 0;
    PackV210Sse(samples, words, n, total);
    detail::PackV210Scalar(samples + n, words + n / 3, uint32_t((total - n) / 2));
}

void Unpack(const uint32_t* words, uint16_t* samples, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    uint64_t n = 0;
    UnpackV210Sse(words, samples, n, total);
    detail::UnpackV210Scalar(words + n / 3, samples + n, uint32_t((total - n) / 2));
}

void PackFrom8(const uint8_t* samples, uint32_t* words, uint32_t width) {
    const uint64_t total = uint64_t(width) * 2;
    uint64_t n = 0;
    // This loop reads sixteen bytes for twelve samples, so it stops earlier than the one in Pack:
    // for width 12, total is 24 and n ends at 12, leaving six pixels to the scalar kernel.
    PackV210From8Sse(samples, words, n, total);
    detail::PackV210From8Scalar(samples + n, words + n / 3, uint32_t((total - n) / 2));
}

template <typename Sample, typename Scalar>
void ToRgb(const Sample* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out, const RgbParams& p,
           Scalar scalar) {
    const RgbConsts128 c(p);
    uint32_t i = 0;
    RgbSse(s, count, avail, out, p, c, i);
    // Continues from the i that RgbSse leaves behind; scalar must be the kernel for the same
    // Sample type.
    RgbTail(s, count, avail, prevCr, out, p, i, scalar);
}

void FromYuv16(const uint16_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                 const RgbParams& p) {
    ToRgb(s, count, avail, prevCr, out, p, detail::Yuv16ToRgb8Scalar);
}

void FromYuv8(const uint8_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out, const RgbParams& p) {
    ToRgb(s, count, avail, prevCr, out, p, detail::Yuv8ToRgb8Scalar);
}

void ToYuv10(const uint8_t* bgra, uint16_t* samples, uint32_t count, bool hd) {
    const YuvConsts128 k(hd ? detail::kHdYuv : detail::kSdYuv);
    uint32_t i = 0;
    // i ends on a multiple of four, so the rest starts on an even pixel, where a Cb Y Cr Y group
    // begins.
    YuvSse(bgra, samples, count, k, i);
    detail::Rgb8ToYuv10Scalar(bgra + 4 * size_t(i), samples + 2 * size_t(i), count - i, hd);
}

}  // namespace

const Table detail::kSSE41 = {"sse4.1", Pack, Unpack, FromYuv16, FromYuv8, ToYuv10, PackFrom8};

}  // namespace vyxkernels
