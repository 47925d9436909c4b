// Line kernels behind the base library's and the SDK's line utilities: v210
// packing, 4:2:2 to 8-bit RGB and 8-bit RGB to 10-bit 4:2:2. Each exists as
// plain C++ (the reference) and as SSE4.1 and AVX2 code, the v210 pair also
// as AVX-512 code; the fastest the CPU runs is chosen once, on first use
// (VYX_VECTOR_PATH, read then, names a narrower one: "scalar", "sse4.1",
// "avx2" or "avx512"), and every path gives the same bits.
// Kernels read and write exactly the line they are given and allocate nothing.
#pragma once

#include <cstdint>

namespace vyxkernels {

// The 4:2:2 to RGB conversion of one line.
struct RgbParams {
    // 16.16 coefficients: R = Y' + kR Cr', B = Y' + kB Cb', G = Y' - kGb Cb' - kGr Cr'.
    int32_t kY, kR, kB, kGb, kGr;
    int32_t added;     // added after rounding
    int32_t black;     // luma black level of the (shifted) samples
    int32_t mid;       // chroma zero of the (shifted) samples
    int32_t shift;     // samples are shifted left by this before use
    bool alphaFromLuma;  // alpha = even pixel's luma / 4, else alpha
    uint8_t alpha;
    // Byte of the output pixel that holds blue, green, red and alpha.
    uint8_t order[4];
};

// 10-bit samples are masked to 10 bits after the shift; 8-bit ones too.
// The odd pixel of a pair takes the mean of its pair's chroma and the next
// pair's (its own at the end of the line); a lone last pixel the Cr of the
// pair before it (mid on a one-pixel line).

// Span forms: s points at pixel `first` (even) of a line; `avail` pixels of
// samples can be read from s; `count` <= avail pixels are converted. prevCr
// is the Cr sample of the pair before s (mid at the start of a line).
using Yuv16ToRgb8Fn = void (*)(const uint16_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                               const RgbParams& p);
using Yuv8ToRgb8Fn = void (*)(const uint8_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                              const RgbParams& p);
// 2 × width samples <-> (2 × width + 2) / 3 words; samples masked to 10 bits,
// a partial last word padded with zeros.
using PackV210Fn = void (*)(const uint16_t* samples, uint32_t* words, uint32_t width);
using UnpackV210Fn = void (*)(const uint32_t* words, uint16_t* samples, uint32_t width);
// 2 × width 8-bit samples (Cb Y Cr Y bytes) to the words of the samples
// shifted left by two, as the 16-bit pack gives them.
using PackV210From8Fn = void (*)(const uint8_t* samples, uint32_t* words, uint32_t width);
// B, G, R, A pixels to Cb Y Cr Y samples (a lone last pixel writes Cb Y).
// hd selects the HD coefficients; Y = (dot >> 14) + 64, C = ((dot >> 14) + 512) & 1023.
using Rgb8ToYuv10Fn = void (*)(const uint8_t* bgra, uint16_t* samples, uint32_t count, bool hd);

struct Table {
    const char* name;
    PackV210Fn packV210;
    UnpackV210Fn unpackV210;
    Yuv16ToRgb8Fn yuv16ToRgb8;
    Yuv8ToRgb8Fn yuv8ToRgb8;
    Rgb8ToYuv10Fn rgb8ToYuv10;
    PackV210From8Fn packV210From8;
};

// AVX512 is AVX2's table with the v210 kernels of AVX-512 F, BW and VBMI.
enum class Path { Scalar, SSE41, AVX2, AVX512 };

// The table of a path; null when this CPU cannot run it.
const Table* TableFor(Path path);
// The table in use.
const Table& Active();
// Makes a path the one in use (tests); false, and no change, when the CPU cannot run it.
bool UsePath(Path path);
// Whether the processor runs a path (AVX2 with FMA, AVX512 with AVX2's too).
bool CpuRuns(Path path);
// Whether vector code of a path, here or in any other module, may run: the
// processor runs it and the path in use is at least as wide, so that
// UsePath(Path::Scalar) turns every vector path off.
bool Allows(Path path);

// Whole-line forms over the active table.
void PackV210(const uint16_t* samples, uint32_t* words, uint32_t width);
void UnpackV210(const uint32_t* words, uint16_t* samples, uint32_t width);
void PackV210From8(const uint8_t* samples, uint32_t* words, uint32_t width);
void Yuv16ToRgb8(const uint16_t* samples, uint8_t* out, uint32_t width, const RgbParams& p);
void Yuv8ToRgb8(const uint8_t* samples, uint8_t* out, uint32_t width, const RgbParams& p);
void Rgb8ToYuv10(const uint8_t* bgra, uint16_t* samples, uint32_t count, bool hd);
// One v210 line straight to RGB, through a small buffer on the stack.
void V210ToRgb8(const uint32_t* words, uint8_t* out, uint32_t width, const RgbParams& p);

namespace detail {
// Scalar code, also the tails of the vector paths.
void PackV210Scalar(const uint16_t* samples, uint32_t* words, uint32_t width);
void UnpackV210Scalar(const uint32_t* words, uint16_t* samples, uint32_t width);
void PackV210From8Scalar(const uint8_t* samples, uint32_t* words, uint32_t width);
void Yuv16ToRgb8Scalar(const uint16_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                       const RgbParams& p);
void Yuv8ToRgb8Scalar(const uint8_t* s, uint32_t count, uint32_t avail, int32_t prevCr, uint8_t* out,
                      const RgbParams& p);
void Rgb8ToYuv10Scalar(const uint8_t* bgra, uint16_t* samples, uint32_t count, bool hd);
// Whole lines, tails included.
void PackV210Avx512(const uint16_t* samples, uint32_t* words, uint32_t width);
void UnpackV210Avx512(const uint32_t* words, uint16_t* samples, uint32_t width);
extern const Table kScalar;
extern const Table kSSE41;
extern const Table kAVX2;
// 14-bit RGB to YCbCr coefficients (R, G, B) of Y, Cb and Cr.
struct YuvCoefficients {
    int32_t y[3], cb[3], cr[3];
};
extern const YuvCoefficients kHdYuv, kSdYuv;
}  // namespace detail

}  // namespace vyxkernels
