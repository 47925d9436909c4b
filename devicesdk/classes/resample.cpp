/*
 * Resamples by stepping through the source in 16.16 fixed point: the whole part of a position
 * picks the source element, and the top five bits of the fraction pick one of 32 phases. A kernel
 * then weighs four neighbouring elements with coefficients from one table and clamps the sum to
 * its data type's range. The line functions first copy the source with its edges repeated, because
 * the kernels read one element before and two after the position without checking. Only the
 * constant table is shared.
 */
#include "resample.h"

#include <algorithm>
#include <vector>

namespace zkr4resample {

// The four entries used for a phase lie 32 apart and add up to 65536, so a flat line keeps its
// level. Phase 16 takes -4096, 36864, 36864 and -4096.
const int32_t kCubicCoef[129] = {
    0, -31, -120, -261, -448, -675, -936, -1225, -1536, -1863, -2200, -2541,
    -2880, -3211, -3528, -3825, -4096, -4335, -4536, -4693, -4800, -4851, -4840, -4761,
    -4608, -4375, -4056, -3645, -3136, -2523, -1800, -961, 0, 1149, 2536, 4143,
    5952, 7945, 10104, 12411, 14848, 17397, 20040, 22759, 25536, 28353, 31192, 34035,
    36864, 39661, 42408, 45087, 47680, 50169, 52536, 54763, 56832, 58725, 60424, 61911,
    63168, 64177, 64920, 65379, 65536, 65379, 64920, 64177, 63168, 61911, 60424, 58725,
    56832, 54763, 52536, 50169, 47680, 45087, 42408, 39661, 36864, 34035, 31192, 28353,
    25536, 22759, 20040, 17397, 14848, 12411, 10104, 7945, 5952, 4143, 2536, 1149,
    0, -961, -1800, -2523, -3136, -3645, -4056, -4375, -4608, -4761, -4840, -4851,
    -4800, -4693, -4536, -4335, -4096, -3825, -3528, -3211, -2880, -2541, -2200, -1863,
    -1536, -1225, -936, -675, -448, -261, -120, -31, 0,};

namespace {
// Phase 0 gives b the full 65536 and the others nothing. The sum is 64 bits wide because loud
// audio overflows 32: at phase 16 the weights' magnitudes total 81920, and 32768 times that
// exceeds 2^31.
inline int64_t Taps(int32_t a, int32_t b, int32_t c, int32_t d, int32_t phase) {
    return int64_t(a) * kCubicCoef[32 - phase] + int64_t(b) * kCubicCoef[64 - phase] +
           int64_t(c) * kCubicCoef[96 - phase] + int64_t(d) * kCubicCoef[128 - phase];
}
inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

RGBAlphaPixel CubicInterPolate(const RGBAlphaPixel* s, int32_t phase) {
    // The mask keeps the table indices within 1 to 128.
    phase &= 31;
    RGBAlphaPixel out;
    out.Blue = uint8_t(Clamp(Taps(s[-1].Blue, s[0].Blue, s[1].Blue, s[2].Blue, phase) >> 16, 0, 255));
    out.Green = uint8_t(Clamp(Taps(s[-1].Green, s[0].Green, s[1].Green, s[2].Green, phase) >> 16, 0, 255));
    out.Red = uint8_t(Clamp(Taps(s[-1].Red, s[0].Red, s[1].Red, s[2].Red, phase) >> 16, 0, 255));
    out.Alpha = uint8_t(Clamp(Taps(s[-1].Alpha, s[0].Alpha, s[1].Alpha, s[2].Alpha, phase) >> 16, 0, 255));
    return out;
}

uint16_t CubicInterPolateWord(const uint16_t* s, int32_t phase) {
    phase &= 31;
    // The negative outer weights can overshoot at sharp edges, hence the clamp. It applies at
    // phase 0 too, so 1023 comes out as 1019.
    return uint16_t(Clamp(Taps(s[-1], s[0], s[1], s[2], phase) >> 16, 4, 1019));
}

int16_t CubicInterPolateAudioWord(const int16_t* s, int32_t phase) {
    phase &= 31;
    return int16_t(Clamp(Taps(s[-1], s[0], s[1], s[2], phase) >> 16, -32767, 32767));
}

}  // namespace zkr4resample

namespace {

// A copy of the line with one element before and two after, repeating its edges.
template <typename T>
std::vector<T> Padded(const T* source, int32_t width) {
    // For width 4 this makes 7 elements. A position between the last element and the edge reads
    // s[2] to s[5], and s[5] is line[6], the final one. The width must be at least 1.
    std::vector<T> line(size_t(width) + 3);
    std::copy(source, source + width, line.begin() + 1);
    line[0] = source[0];
    line[size_t(width) + 1] = line[size_t(width) + 2] = source[width - 1];
    return line;
}

template <typename T, typename Kernel>
void ReSample(const T* source, T* destination, uint16_t start, uint16_t end, int32_t sw, int32_t dw, Kernel kernel) {
    if (!source || !destination || sw <= 0 || dw <= 0) return;
    const std::vector<T> line = Padded(source, sw);
    const T* s = line.data() + 1;
    // From 720 to 1920 the step is 24576, or 0.375. Element 5 then lies at 122880: source element
    // 1, phase 28, which is 1.875.
    const int32_t step = int32_t((int64_t(sw) * 65536) / dw);
    // start and end count source elements. Both limits use the same rounding, so a strip ending at
    // k and the next one starting at k neither overlap nor leave a gap.
    const int64_t last = int64_t(dw) * std::min<int32_t>(end, sw) / sw;
    for (int64_t i = int64_t(dw) * start / sw; i < last && i < dw; ++i) {
        const int64_t p = int64_t(step) * i;
        destination[i] = kernel(s + (p >> 16), int32_t((p >> 11) & 31));
    }
}

}  // namespace

void ReSampleLine(const RGBAlphaPixel* source, RGBAlphaPixel* destination, uint16_t start, uint16_t end,
                  int32_t sourceWidth, int32_t destinationWidth) {
    ReSample(source, destination, start, end, sourceWidth, destinationWidth, zkr4resample::CubicInterPolate);
}

void ReSampleLine(const uint16_t* source, uint16_t* destination, uint16_t start, uint16_t end, int32_t sourceWidth,
                  int32_t destinationWidth) {
    ReSample(source, destination, start, end, sourceWidth, destinationWidth, zkr4resample::CubicInterPolateWord);
}

void ReSampleYCbCrSampleLine(const uint16_t* source, uint16_t* destination, int32_t N, int32_t M) {
    if (!source || !destination || N <= 0 || M <= 0) return;
    // Splitting the line into its components first is what allows source and destination to be one
    // array.
    std::vector<uint16_t> luma(size_t(N) + 4), cb(size_t(N) / 2 + 4), cr(size_t(N) / 2 + 4);
    for (int32_t i = 0; i < N; ++i) {
        // Luma sits at the odd places, while the even ones alternate Cb and Cr. The + 1 leaves
        // room for the repeated first element.
        luma[size_t(i) + 1] = source[2 * size_t(i) + 1];
        (i & 1 ? cr : cb)[size_t(i) / 2 + 1] = source[2 * size_t(i)];
    }
    const size_t half = size_t(N) / 2;
    luma[0] = luma[1];
    luma[size_t(N) + 1] = luma[size_t(N) + 2] = luma[size_t(N)];
    for (auto* c : {&cb, &cr}) {
        (*c)[0] = (*c)[1];
        (*c)[half + 1] = (*c)[half + 2] = (*c)[half];
    }
    const int64_t step = (int64_t(N) * 65536) / M;
    for (int32_t i = 0; i < M; ++i) {
        const int64_t p = step * i;
        destination[2 * size_t(i) + 1] =
            zkr4resample::CubicInterPolateWord(luma.data() + (p >> 16) + 1, int32_t((p >> 11) & 31));
    }
    // Chroma uses the luma step unchanged, since both widths are halved and their ratio stays the
    // same. Even widths are assumed.
    for (int32_t i = 0; i < M / 2; ++i) {
        const int64_t p = step * i;
        const int32_t phase = int32_t((p >> 11) & 31);
        destination[4 * size_t(i)] = zkr4resample::CubicInterPolateWord(cb.data() + (p >> 16) + 1, phase);
        destination[4 * size_t(i) + 2] = zkr4resample::CubicInterPolateWord(cr.data() + (p >> 16) + 1, phase);
    }
}

// The source is contiguous; stride spreads only the output, so 2 fills one channel of interleaved
// stereo and leaves the other alone.
void ReSampleAudio(const int16_t* source, int16_t* destination, uint16_t start, uint16_t end, int32_t sourceCount,
                   int32_t destinationCount, int16_t stride) {
    if (!source || !destination || sourceCount <= 0 || destinationCount <= 0) return;
    const std::vector<int16_t> line = Padded(source, sourceCount);
    const int16_t* s = line.data() + 1;
    const int32_t step = int32_t((int64_t(sourceCount) * 65536) / destinationCount);
    const int64_t last = int64_t(destinationCount) * std::min<int32_t>(end, sourceCount) / sourceCount;
    for (int64_t i = int64_t(destinationCount) * start / sourceCount; i < last && i < destinationCount; ++i) {
        const int64_t p = int64_t(step) * i;
        // From 4 to 8 samples the step is 32768: i = 3 reads source position 1 at phase 16 and,
        // with stride 2, writes destination[6].
        destination[i * stride] = zkr4resample::CubicInterPolateAudioWord(s + (p >> 16), int32_t((p >> 11) & 31));
    }
}
