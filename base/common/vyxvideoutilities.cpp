/*
 * Works on one video line at a time: it converts unpacked 4:2:2 YCbCr samples to RGB, packs either
 * kind into a chosen pixel layout, and resamples pixels, samples or audio with a cubic kernel.
 * Output for a frame takes two calls in order: Vyx_ConvertUnpacked10BitYCbCrToPixelFormat fills a
 * line buffer, then WriteLineToBuffer places it in the frame. For Bayer layouts the first call
 * stops at 16-bit RGB and the second picks the colours, since that needs the line number. Several
 * packers run in place over the wider pixels they read, so buffers must hold the intermediate
 * form. The resamplers share CubicCoef, indexed by a phase of 0 to 31.
 */
#include "vyxvideoutilities.h"

#include "vyxlinekernels.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {

const uint16_t kBlack = 64;
const uint16_t kNeutral = 512;

inline uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Little-endian bit stream writer that never writes past its byte budget.
class BitWriter {
public:
    BitWriter(uint8_t* out, uint32_t bytes) : mOut(out), mBytes(bytes) {}
    // Needs bits below 32, because the mask shifts a 32-bit one. Between calls fewer than 8 bits
    // are pending, so the 64-bit accumulator has ample room. Putting 0xABC then 0x123 as 12 bits
    // each writes the bytes BC, 3A, 12.
    void Put(uint32_t value, int bits) {
        mAcc |= static_cast<uint64_t>(value & ((1u << bits) - 1)) << mFill;
        mFill += bits;
        while (mFill >= 8) Emit();
    }
    // Must follow the last Put, or up to 7 pending bits are lost. The unused high bits of that
    // final byte are 0.
    void Flush() {
        if (mFill > 0) Emit();
    }

private:
    void Emit() {
        if (mPos < mBytes) mOut[mPos] = static_cast<uint8_t>(mAcc);
        // The position advances even when the byte was dropped, so later bytes can't slide back
        // into the buffer once the budget is spent.
        ++mPos;
        mAcc >>= 8;
        // The fill is below 8 only when Flush emits a partial byte; it then becomes 0 rather than
        // negative.
        mFill = mFill >= 8 ? mFill - 8 : 0;
    }
    uint8_t* mOut;
    uint32_t mBytes;
    uint32_t mPos = 0;
    uint64_t mAcc = 0;
    int mFill = 0;
};

// The matrices of 10-bit YCbCr to RGB, in 16.16.
struct YuvToRgb {
    // Factors are stored as positive numbers; Matrix subtracts the two green ones.
    int32_t y, rCr, bCb, gCb, gCr;
};
// All four rows take 10-bit input and differ in output scale: the 8-bit rows are about a quarter
// of the 10-bit ones. For Y = 940 and neutral chroma, kSD10 gives 876 × 76309, which rounds to
// 1020 after the 16-bit shift, while kSD8 gives 876 × 19078, which rounds to 255.
const YuvToRgb kSD10 = {76309, 104597, 132201, 25674, 53279};
const YuvToRgb kHD10 = {76495, 122737, 141958, 14342, 35890};
const YuvToRgb kSD8 = {19078, 26150, 33051, 6419, 13320};
const YuvToRgb kHD8 = {19123, 30684, 35489, 3585, 8972};

// 16.16 rounded half away from zero and cut to 16 bits, for values well
// inside 32 bits: ceil for negatives is (x + 65535) >> 16, so one expression
// serves both signs.
inline int32_t RoundFixed(int32_t x) { return static_cast<int16_t>((x + 32768 - (x < 0)) >> 16); }

// Samples are 10-bit; stray high bits are dropped so the sums stay in 32 bits.
inline void Matrix(const YuvToRgb& m, int32_t y, int32_t cb, int32_t cr, int32_t maxValue, int32_t& r, int32_t& g,
                   int32_t& b) {
    // The masks bound every term: 959 × 76495 + 511 × 141958 is about 146 million, which fits 32
    // bits, and it shifts down to about 2226, which fits the 16-bit cut in RoundFixed. Results
    // outside the range, such as those for Y below 64, are clamped afterwards.
    const int32_t yy = ((y & 0x3FF) - 64) * m.y;
    const int32_t dcb = (cb & 0x3FF) - 512;
    const int32_t dcr = (cr & 0x3FF) - 512;
    r = Clamp(RoundFixed(yy + m.rCr * dcr), 0, maxValue);
    b = Clamp(RoundFixed(yy + m.bCb * dcb), 0, maxValue);
    g = Clamp(RoundFixed(yy - m.gCb * dcb - m.gCr * dcr), 0, maxValue);
}

// Walks a 4:2:2 line in pairs and hands each pixel's (Y, Cb, Cr) to emit.
// The odd pixel's chroma is the mean of its pair's and the next pair's. Only
// the 2 × width samples of the line are read; a last, unpaired pixel keeps
// the previous pair's Cr (or neutral chroma on a one-pixel line).
template <typename Sample, typename Emit>
void WalkLine(const Sample* s, uint32_t width, int shift, Emit emit) {
    auto at = [&](uint32_t i) { return static_cast<int32_t>(s[i]) << shift; };
    int32_t lastCr = kNeutral;
    uint32_t i = 0;
    // Pairs followed by a whole pair: no edge checks.
    for (; i + 3 < width; i += 2) {
        // Four samples make a pair (Cb, Y0, Cr, Y1), so p[4] and p[6] are the next pair's Cb and
        // Cr. The loop condition guarantees that both exist.
        const Sample* p = s + 2 * static_cast<size_t>(i);
        const int32_t cb = int32_t(p[0]) << shift, y0 = int32_t(p[1]) << shift, cr = int32_t(p[2]) << shift,
                      y1 = int32_t(p[3]) << shift, nextCb = int32_t(p[4]) << shift, nextCr = int32_t(p[6]) << shift;
        emit(i, y0, cb, cr);
        emit(i + 1, y1, (cb + nextCb) >> 1, (cr + nextCr) >> 1);
        lastCr = cr;
    }
    // Finishes the end of the line, where the next pair is partial or absent.
    for (; i < width; i += 2) {
        const int32_t cb = at(2 * i);
        const int32_t y0 = at(2 * i + 1);
        if (i + 1 >= width) {
            emit(i, y0, cb, lastCr);
            break;
        }
        const int32_t cr = at(2 * i + 2);
        const int32_t y1 = at(2 * i + 3);
        emit(i, y0, cb, cr);
        // Without a next pair the odd pixel repeats its own chroma. With width 5, the pair at i =
        // 2 finds a Cb at sample 8 and averages with it, but sample 10 would be past the line, so
        // its Cr stays as it is. Pixel 4 then goes out with its own Cb and lastCr.
        int32_t nextCb = cb, nextCr = cr;
        if (i + 2 < width) {
            nextCb = at(2 * i + 4);
            if (i + 3 < width) nextCr = at(2 * i + 6);
        }
        emit(i + 1, y1, (cb + nextCb) >> 1, (cr + nextCr) >> 1);
        lastCr = cr;
    }
}

// Serves luma and both chroma rows; the coefficients carry 14 fraction bits. A negative chroma sum
// is shifted down toward minus infinity, before the caller adds its offset.
inline int32_t RgbToY(const int32_t k[3], const Vyx_RGBAlphaPixel& p) {
    return (k[0] * p.Red + k[1] * p.Green + k[2] * p.Blue) >> 14;
}

void RgbToYCbCr(const Vyx_RGBAlphaPixel* in, Vyx_YCbCr10BitPixel* out, bool hd) {
    const vyxkernels::detail::YuvCoefficients& k = hd ? vyxkernels::detail::kHdYuv : vyxkernels::detail::kSdYuv;
    out->y = static_cast<uint16_t>(RgbToY(k.y, *in) + 64);
    // Chroma is signed around 0, so 512 re-centres it, and the mask cuts the result to ten bits.
    // Luma only needs the black offset of 64.
    out->cb = static_cast<uint16_t>((RgbToY(k.cb, *in) + 512) & 0x3FF);
    out->cr = static_cast<uint16_t>((RgbToY(k.cr, *in) + 512) & 0x3FF);
}

// Which of R (0), G (1), B (2) a mosaic keeps at (x, line).
int BayerComponent(Vyx_BayerColorPhase phase, uint32_t x, uint32_t line) {
    static const int kPhase[5][2][2] = {
        {{0, 1}, {1, 2}},  // unknown: as phase 1
        {{0, 1}, {1, 2}},  // R G / G B
        {{1, 0}, {2, 1}},  // G R / B G
        {{2, 1}, {1, 0}},  // B G / G R
        {{1, 2}, {0, 1}},  // G B / R G
    };
    // A phase outside 1 to 4 is read as phase 1, which keeps the index inside the table.
    const int p = (phase >= 1 && phase <= 4) ? phase : 1;
    return kPhase[p][line & 1][x & 1];
}

inline uint16_t Component(const Vyx_RGBAlpha16BitPixel& px, int c) {
    return c == 0 ? px.Red : (c == 1 ? px.Green : px.Blue);
}

// Copies bytes instead of storing through a uint32_t pointer, because the packers write words over
// pixel structs and into byte buffers of no particular alignment. The index is widened first so
// the offset can't wrap at 32 bits.
inline void PutWord(void* base, uint32_t index, uint32_t word) {
    std::memcpy(static_cast<uint8_t*>(base) + 4 * static_cast<size_t>(index), &word, 4);
}

// The counterpart of PutWord: it takes a full copy of the pixel, so the caller may overwrite its
// storage straight away.
template <typename Pixel>
inline Pixel GetPixel(const void* base, uint32_t index) {
    Pixel p;
    std::memcpy(&p, static_cast<const uint8_t*>(base) + sizeof(Pixel) * static_cast<size_t>(index), sizeof p);
    return p;
}

// Four source elements around position k, the line's edges repeated.
template <typename T>
inline void Neighbours(const T* s, int32_t count, int32_t k, T out[4]) {
    // Element k lands in out[1], so callers hand out + 1 to a kernel that reads s[-1] to s[2].
    // With count 10 and k = 9 the indices are 8, 9, 9, 9. An empty source has no valid index, so
    // count must be at least 1.
    for (int j = 0; j < 4; ++j) out[j] = s[Clamp(k - 1 + j, 0, count - 1)];
}

// Full-scale audio can overflow 32 bits before the clamp (the kernel's lobes
// sum to more than 65536 in magnitude), so the taps are summed in 64 bits.
inline int32_t Weigh(int32_t a, int32_t b, int32_t c, int32_t d, int16_t phase) {
    // phase is the distance past b in 32nds, 0 to 31, and the four weights lie 32 entries apart.
    // Phase 0 picks 0, 65536, 0, 0 and returns b unchanged; phase 16 picks -4096, 36864, 36864,
    // -4096, which add up to 65536, so flat input keeps its level.
    const int32_t* w = CubicCoef;
    const int64_t sum = int64_t(a) * w[32 - phase] + int64_t(b) * w[64 - phase] + int64_t(c) * w[96 - phase] +
                        int64_t(d) * w[128 - phase];
    const int64_t v = sum >> 16;
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// Destination index range [first, last) of the source span [start, end).
void DestinationSpan(uint16_t start, uint16_t end, int32_t sourceWidth, int32_t destinationWidth, int32_t& first,
                     int32_t& last) {
    // Limiting both ends to the source keeps the result inside the destination. The 64-bit
    // operands also keep the products below from overflowing. sourceWidth must not be 0; ReSample
    // checks that before calling.
    const int64_t s = std::min<int64_t>(start, sourceWidth);
    const int64_t e = std::min<int64_t>(end, sourceWidth);
    // Both ends use the same truncating formula, so adjacent source spans meet without gap or
    // overlap. Going from 720 to 1920, the spans [0, 360) and [360, 720) give [0, 960) and [960,
    // 1920).
    first = static_cast<int32_t>(destinationWidth * s / sourceWidth);
    last = static_cast<int32_t>(destinationWidth * e / sourceWidth);
    last = std::min(last, destinationWidth);
}

}  // namespace

// 65536 × K((k − 64) / 32) for the a = -0.5 cubic convolution kernel K.
const int32_t CubicCoef[132] = {
    0, -31, -120, -261, -448, -675, -936, -1225,
    -1536, -1863, -2200, -2541, -2880, -3211, -3528, -3825,
    -4096, -4335, -4536, -4693, -4800, -4851, -4840, -4761,
    -4608, -4375, -4056, -3645, -3136, -2523, -1800, -961,
    0, 1149, 2536, 4143, 5952, 7945, 10104, 12411,
    14848, 17397, 20040, 22759, 25536, 28353, 31192, 34035,
    36864, 39661, 42408, 45087, 47680, 50169, 52536, 54763,
    56832, 58725, 60424, 61911, 63168, 64177, 64920, 65379,
    65536, 65379, 64920, 64177, 63168, 61911, 60424, 58725,
    56832, 54763, 52536, 50169, 47680, 45087, 42408, 39661,
    36864, 34035, 31192, 28353, 25536, 22759, 20040, 17397,
    14848, 12411, 10104, 7945, 5952, 4143, 2536, 1149,
    0, -961, -1800, -2523, -3136, -3645, -4056, -4375,
    -4608, -4761, -4840, -4851, -4800, -4693, -4536, -4335,
    -4096, -3825, -3528, -3211, -2880, -2541, -2200, -1863,
    -1536, -1225, -936, -675, -448, -261, -120, -31,
    0, 0, 0, 0,
};

int16_t Vyx_FixedRound(int32_t x) {
    // Widened so that adding 32768 to a value near the 32-bit limit, or negating the lowest one,
    // can't overflow. Halves round away from zero: 32768 gives 1 and -32768 gives -1.
    const int64_t v = x;
    if (v >= 0) return static_cast<int16_t>((v + 32768) >> 16);
    return static_cast<int16_t>(-((32768 - v) >> 16));
}

uint32_t Vyx_CalcRowBytesForFormat(Vyx_PixelFormat format, uint32_t width) {
    switch (format) {
    case Vyx_PixelFormat_YCbCr10:
    // Rows are padded to whole groups of 48 pixels, each taking 128 bytes. A width of 1280 rounds
    // up to 27 groups, or 3456 bytes; 1920 is exactly 40 groups, or 5120 bytes.
    case Vyx_PixelFormat_YCbCrDPX: return ((width + 47) / 48) * 48 * 8 / 3;
    case Vyx_PixelFormat_YCbCr8:
    case Vyx_PixelFormat_YUY28: return width * 2;
    case Vyx_PixelFormat_ARGB8:
    case Vyx_PixelFormat_RGBA8:
    case Vyx_PixelFormat_RGB10:
    case Vyx_PixelFormat_ABGR8:
    case Vyx_PixelFormat_RGB10DPX:
    case Vyx_PixelFormat_RGB10DPXLE:
    case Vyx_PixelFormat_RGB10Packed: return width * 4;
    case Vyx_PixelFormat_RGB8Packed:
    case Vyx_PixelFormat_BGR8Packed: return width * 3;
    // Three 12-bit components take 36 bits a pixel, so two pixels fill 9 bytes.
    case Vyx_PixelFormat_RGB12: return width * 36 / 8;
    case Vyx_PixelFormat_RGB16:
    case Vyx_PixelFormat_BayerDPXLJ10:
    case Vyx_PixelFormat_BayerDPXLJ12:
    case Vyx_PixelFormat_BayerPacked10:
    // For the Bayer layouts this is the size of the 16-bit RGB line before the mosaic, not of a
    // finished row. WriteLineToBuffer derives some of its Bayer row strides by dividing this
    // value, so the two must change together.
    case Vyx_PixelFormat_BayerPackedHS12: return width * 6;
    case Vyx_PixelFormat_Raw10:
    case Vyx_PixelFormat_Raw10HS: return width * 10 / 8;
    // 0 means the format has no known row size; callers have to check for it.
    default: return 0;
    }
}

void Vyx_UnPack10BitYCbCrBuffer(const uint32_t* packed, uint16_t* samples, uint32_t width) {
    vyxkernels::UnpackV210(packed, samples, width);
}

namespace {

// Packs 2 × width samples three to a word; samples past the line count as 0.
template <typename Place>
void PackWords(const uint16_t* samples, uint32_t* packed, uint32_t width, Place place) {
    const uint32_t total = 2 * width;
    uint32_t w = 0, n = 0;
    for (; n + 3 <= total; n += 3, ++w)
        packed[w] = place(samples[n] & 0x3FFu, samples[n + 1] & 0x3FFu, samples[n + 2] & 0x3FFu);
    // Runs at most once, for one or two left-over samples. Width 4 has 8 samples: two full words,
    // then a third made of samples 6, 7 and a zero. Words beyond that are not written, even where
    // the row size is padded further.
    for (; n < total; n += 3, ++w) {
        const uint32_t a = samples[n] & 0x3FF;
        const uint32_t b = n + 1 < total ? samples[n + 1] & 0x3FF : 0;
        const uint32_t c = n + 2 < total ? samples[n + 2] & 0x3FF : 0;
        packed[w] = place(a, b, c);
    }
}

}  // namespace

void Vyx_PackTo10BitYCbCrBuffer(const uint16_t* samples, uint32_t* packed, uint32_t width) {
    vyxkernels::PackV210(samples, packed, width);
}

void Vyx_PackTo10BitYCbCrDPXBuffer(const uint16_t* samples, uint32_t* packed, uint32_t width, bool byteSwap) {
    PackWords(samples, packed, width, [byteSwap](uint32_t a, uint32_t b, uint32_t c) {
        // The first sample takes the top ten bits and the lowest two bits stay 0. On a
        // little-endian host the swap puts the most significant byte first in memory.
        const uint32_t w = (a << 22) | (b << 12) | (c << 2);
        return byteSwap ? Swap32(w) : w;
    });
}

void Vyx_RePackLineDataForYCbCrDPX(uint32_t* words, uint32_t wordCount) {
    // Moves three ten-bit fields from the low 30 bits up against the top, dropping the two highest
    // bits. The fields keep their order within the word, so whichever was lowest stays lowest,
    // unlike Vyx_PackTo10BitYCbCrDPXBuffer, which puts the first sample on top.
    for (uint32_t i = 0; i < wordCount; ++i) words[i] = Swap32(words[i] << 2);
}

void Vyx_MakeUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t y, uint16_t cb, uint16_t cr, uint32_t width) {
    for (uint32_t i = 0; i < 2 * width; i += 2) {
        // i counts samples, two per pixel, so bit 1 tells even pixels (Cb) from odd ones (Cr). An
        // odd width ends on a Cb.
        samples[i] = (i & 2) ? cr : cb;
        samples[i + 1] = y;
    }
}

void Vyx_MakeUnPacked8BitYCbCrBuffer(uint8_t* bytes, uint8_t y, uint8_t cb, uint8_t cr, uint32_t width) {
    for (uint32_t i = 0; i < 2 * width; i += 2) {
        bytes[i] = (i & 2) ? cr : cb;
        bytes[i + 1] = y;
    }
}

void Vyx_ConvertLineto8BitYCbCr(const uint16_t* samples, uint8_t* bytes, uint32_t width) {
    for (uint32_t i = 0; i < 2 * width; ++i) bytes[i] = static_cast<uint8_t>(samples[i] >> 2);
}

void Vyx_Convert8BitYCbCrToYUY2(uint8_t* bytes, uint32_t width) {
    // Exchanging each chroma byte with the luma byte after it turns Cb Y Cr Y into Y Cb Y Cr.
    // Running it twice restores the input.
    for (uint32_t i = 0; i + 1 < 2 * width; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

void Vyx_MaskUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t mask, uint32_t width) {
    // Bits 1, 2 and 4 keep Y, Cb and Cr; 7 or more keeps the line untouched. Mask 1 leaves a grey
    // picture, and mask 0 leaves plain black.
    if (mask >= 7) return;
    const bool keepY = mask & 1, keepCb = mask & 2, keepCr = mask & 4;
    for (uint32_t i = 0; i < 2 * width; ++i) {
        switch (i & 3) {
        case 0: if (!keepCb) samples[i] = kNeutral; break;
        case 2: if (!keepCr) samples[i] = kNeutral; break;
        default: if (!keepY) samples[i] = kBlack; break;
        }
    }
}

void Vyx_PackRGB10BitFor10BitRGB(Vyx_RGBAlpha10BitPixel* pixels, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
        const auto p = GetPixel<Vyx_RGBAlpha10BitPixel>(pixels, i);
        // Works in place: word i is narrower than pixel i, so it never reaches a pixel that is
        // still to be read. That holds only while the loop runs upward.
        PutWord(pixels, i, (p.Red & 0x3FFu) | ((p.Green & 0x3FFu) << 10) | ((p.Blue & 0x3FFu) << 20));
    }
}

void Vyx_PackRGB10BitFor10BitRGBPacked(Vyx_RGBAlpha10BitPixel* pixels, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
        const auto p = GetPixel<Vyx_RGBAlpha10BitPixel>(pixels, i);
        const uint32_t r = p.Red & 0x3FFu, g = p.Green & 0x3FFu, b = p.Blue & 0x3FFu;
        // The top eight bits of blue, green and red fill bytes 0 to 2, and the three pairs of low
        // bits share byte 3. Full red alone gives 0x30FF0000: 0xFF in byte 2 and its low bits at
        // 28 and 29.
        PutWord(pixels, i,
                (b >> 2) | ((g >> 2) << 8) | ((r >> 2) << 16) | ((b & 3) << 24) | ((g & 3) << 26) | ((r & 3) << 28));
    }
}

void Vyx_PackRGB10BitFor10BitDPX(Vyx_RGBAlpha10BitPixel* pixels, uint32_t width, bool byteSwap) {
    for (uint32_t i = 0; i < width; ++i) {
        const auto p = GetPixel<Vyx_RGBAlpha10BitPixel>(pixels, i);
        const uint32_t w = ((p.Red & 0x3FFu) << 22) | ((p.Green & 0x3FFu) << 12) | ((p.Blue & 0x3FFu) << 2);
        PutWord(pixels, i, byteSwap ? Swap32(w) : w);
    }
}

void Vyx_UnPack10BitDPXtoRGBAlpha10BitPixel(const uint32_t* words, Vyx_RGBAlpha10BitPixel* pixels, uint32_t width,
                                            bool byteSwap) {
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t w = byteSwap ? Swap32(words[i]) : words[i];
        pixels[i].Red = static_cast<uint16_t>((w >> 22) & 0x3FF);
        pixels[i].Green = static_cast<uint16_t>((w >> 12) & 0x3FF);
        pixels[i].Blue = static_cast<uint16_t>((w >> 2) & 0x3FF);
    }
}

void Vyx_UnPack10BitDPXtoRGBAlphaBitPixel(const uint32_t* words, Vyx_RGBAlphaPixel* pixels, uint32_t width,
                                          bool byteSwap) {
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t w = byteSwap ? Swap32(words[i]) : words[i];
        // Each shift is two more than in the 10-bit unpacker, so the byte taken is the upper eight
        // of the ten bits.
        pixels[i].Blue = static_cast<uint8_t>((w >> 4) & 0xFF);
        pixels[i].Green = static_cast<uint8_t>((w >> 14) & 0xFF);
        pixels[i].Red = static_cast<uint8_t>((w >> 24) & 0xFF);
        pixels[i].Alpha = 255;
    }
}

void Vyx_ConvertLineto10BitRGB(const uint16_t* samples, Vyx_RGBAlpha10BitPixel* pixels, uint32_t width, bool sd) {
    const YuvToRgb& m = sd ? kSD10 : kHD10;
    WalkLine(samples, width, 0, [&](uint32_t i, int32_t y, int32_t cb, int32_t cr) {
        int32_t r, g, b;
        Matrix(m, y, cb, cr, 1023, r, g, b);
        // The initialiser follows the struct's field order: blue, green, red, alpha.
        pixels[i] = {static_cast<uint16_t>(b), static_cast<uint16_t>(g), static_cast<uint16_t>(r), 940};
    });
}

namespace {

// The line converters feed the matrix the 10-bit white level as alpha; in an
// 8-bit alpha byte that is full opacity. Order holds the bytes of blue, green,
// red and alpha (B G R A is the pixel struct's own).
vyxkernels::RgbParams Rgb8Params(bool sd, int shift, uint8_t b = 0, uint8_t g = 1, uint8_t r = 2, uint8_t a = 3) {
    const YuvToRgb& m = sd ? kSD8 : kHD8;
    return {m.y, m.rCr, m.bCb, m.gCb, m.gCr, 0, kBlack, kNeutral, shift, false, 255, {b, g, r, a}};
}

}  // namespace

void Vyx_ConvertLinetoRGB(const uint16_t* samples, Vyx_RGBAlphaPixel* pixels, uint32_t width, bool sd) {
    vyxkernels::Yuv16ToRgb8(samples, reinterpret_cast<uint8_t*>(pixels), width, Rgb8Params(sd, 0));
}

void Vyx_ConvertLinetoRGB(const uint8_t* samples, Vyx_RGBAlphaPixel* pixels, uint32_t width, bool sd) {
    // A shift of 2 lifts 8-bit samples to the 10-bit scale on which the matrices, black 64 and
    // neutral 512 are defined.
    vyxkernels::Yuv8ToRgb8(samples, reinterpret_cast<uint8_t*>(pixels), width, Rgb8Params(sd, 2));
}

void Vyx_ConvertLineto16BitRGB(const uint16_t* samples, Vyx_RGBAlpha16BitPixel* pixels, uint32_t width, bool sd) {
    const YuvToRgb& m = sd ? kSD10 : kHD10;
    WalkLine(samples, width, 0, [&](uint32_t i, int32_t y, int32_t cb, int32_t cr) {
        int32_t r, g, b;
        Matrix(m, y, cb, cr, 1023, r, g, b);
        // Shifting by 6 left-justifies ten bits in sixteen, so 1023 becomes 65472. The Bayer
        // packers undo it with >> 6. Alpha is set to 940 without that shift.
        pixels[i] = {static_cast<uint16_t>(b << 6), static_cast<uint16_t>(g << 6), static_cast<uint16_t>(r << 6), 940};
    });
}

void Vyx_ConvertLineToYCbCr422(const Vyx_RGBAlphaPixel* pixels, uint16_t* samples, uint32_t numPixels,
                               uint32_t startX, bool hd) {
    // A 4:2:2 pair begins on an even pixel, so startX is rounded down before it is turned into a
    // sample offset at two samples a pixel: 5 starts at sample 8.
    vyxkernels::Rgb8ToYuv10(reinterpret_cast<const uint8_t*>(pixels), samples + (startX & ~1u) * 2, numPixels, hd);
}

void Vyx_HDConvertRGBAlphatoYCbCr(const Vyx_RGBAlphaPixel* in, Vyx_YCbCr10BitPixel* out) { RgbToYCbCr(in, out, true); }
void Vyx_SDConvertRGBAlphatoYCbCr(const Vyx_RGBAlphaPixel* in, Vyx_YCbCr10BitPixel* out) { RgbToYCbCr(in, out, false); }

namespace {

void To10BitRGB(const YuvToRgb& m, const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlpha10BitPixel* out) {
    int32_t r, g, b;
    Matrix(m, in->y, in->cb, in->cr, 1023, r, g, b);
    *out = {static_cast<uint16_t>(b), static_cast<uint16_t>(g), static_cast<uint16_t>(r), in->Alpha};
}

// Alpha is limited rather than scaled: 940 becomes 255, while 100 stays 100. To10BitRGB passes it
// on unchanged.
void To8BitRGB(const YuvToRgb& m, const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlphaPixel* out) {
    int32_t r, g, b;
    Matrix(m, in->y, in->cb, in->cr, 255, r, g, b);
    *out = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
            static_cast<uint8_t>(std::min<uint16_t>(in->Alpha, 255))};
}

}  // namespace

void Vyx_SDConvert10BitYCbCrto10BitRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlpha10BitPixel* out) {
    To10BitRGB(kSD10, in, out);
}
void Vyx_HDConvert10BitYCbCrto10BitRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlpha10BitPixel* out) {
    To10BitRGB(kHD10, in, out);
}
void Vyx_SDConvert10BitYCbCrtoRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlphaPixel* out) { To8BitRGB(kSD8, in, out); }
void Vyx_HDConvert10BitYCbCrtoRGB(const Vyx_YCbCr10BitAlphaPixel* in, Vyx_RGBAlphaPixel* out) { To8BitRGB(kHD8, in, out); }

void Vyx_ConvertARGBToRGBA(uint8_t* p, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i, p += 4) {
        // The two swaps reverse the four bytes, so a pixel struct stored as B, G, R, A becomes A,
        // R, G, B.
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

void Vyx_ConvertARGBToABGR(uint8_t* p, uint32_t width) {
    // Only bytes 0 and 2 change places; green and alpha stay, so B, G, R, A becomes R, G, B, A.
    for (uint32_t i = 0; i < width; ++i, p += 4) std::swap(p[0], p[2]);
}

namespace {

// Four bytes to three, keeping bytes first, 1 and last of each pixel in that
// order; each pixel is read whole before its three bytes are written, so the
// output may overlay the input.
void DropFourthByte(const uint8_t* p, uint8_t* out, uint32_t width, int first, int last) {
    for (uint32_t i = 0; i < width; ++i) {
        const uint8_t b[3] = {p[4 * i], p[4 * i + 1], p[4 * i + 2]};
        out[3 * i] = b[first];
        out[3 * i + 1] = b[1];
        out[3 * i + 2] = b[last];
    }
}

}  // namespace

// The source bytes are B, G, R, A, so starting with byte 2 writes red first. The BGR variant below
// starts with byte 0.
void Vyx_ConvertARGBToRGB(const uint8_t* p, uint8_t* out, uint32_t width) { DropFourthByte(p, out, width, 2, 0); }

void Vyx_ConvertARGBToBGR(const uint8_t* p, uint8_t* out, uint32_t width) { DropFourthByte(p, out, width, 0, 2); }

void Vyx_Convert16BitARGBTo16BitRGB(const Vyx_RGBAlpha16BitPixel* pixels, uint16_t* out, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
        const auto p = GetPixel<Vyx_RGBAlpha16BitPixel>(pixels, i);
        const uint16_t rgb[3] = {p.Red, p.Green, p.Blue};
        // Six bytes go out for each pixel read, so the output may start at the same address as the
        // pixels. The memcpy makes that overlay legal whatever type the storage had.
        std::memcpy(reinterpret_cast<uint8_t*>(out) + 6 * static_cast<size_t>(i), rgb, 6);
    }
}

void Vyx_Convert16BitARGBTo12BitRGBPacked(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width) {
    // May run in place: each pair is read whole before its nine bytes are written.
    uint16_t pair[6];
    const uint32_t total = Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_RGB12, width);
    uint32_t written = 0;
    for (uint32_t i = 0; i < width; i += 2) {
        // An odd width leaves a single pixel in the last round.
        const uint32_t n = std::min<uint32_t>(2, width - i);
        for (uint32_t k = 0; k < n; ++k) {
            const auto p = GetPixel<Vyx_RGBAlpha16BitPixel>(pixels, i + k);
            pair[3 * k] = p.Red >> 4;
            pair[3 * k + 1] = p.Green >> 4;
            pair[3 * k + 2] = p.Blue >> 4;
        }
        // A pair is 72 bits and ends on a byte boundary, so a new writer for each pair loses
        // nothing. Its budget is what remains of the row.
        BitWriter bits(out + written, total - written);
        for (uint32_t k = 0; k < 3 * n; ++k) bits.Put(pair[k], 12);
        bits.Flush();
        // Capping at total keeps the unsigned subtraction above from wrapping after a short last
        // pair.
        written = std::min(total, written + 9);
    }
}

void Vyx_Convert16BitRGBtoBayer10BitDPXLJ(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                          uint32_t line, Vyx_BayerColorPhase phase) {
    uint32_t word = 0;
    for (uint32_t x = 0; x < width; ++x) {
        if (x % 3 == 0) word = 0;
        const uint32_t v = Component(pixels[x], BayerComponent(phase, x, line)) >> 6;
        // The first of three samples takes bits 2 to 11, the next bits 12 to 21 and the last bits
        // 22 to 31, so the lowest two bits stay 0.
        word |= v << (2 + 10 * (x % 3));
        // Stores a word when it is full or the line ends. Width 4 writes a second word with only
        // its lowest field filled.
        if (x % 3 == 2 || x + 1 == width) PutWord(out, x / 3, word);
    }
}

void Vyx_Convert16BitRGBtoBayer12BitDPXLJ(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                          uint32_t line, Vyx_BayerColorPhase phase) {
    for (uint32_t x = 0; x < width; ++x) {
        // Stored as a whole 16-bit value, so the twelve significant bits are already at the top
        // and need no shift.
        const uint16_t v = Component(pixels[x], BayerComponent(phase, x, line));
        std::memcpy(out + 2 * static_cast<size_t>(x), &v, 2);
    }
}

void Vyx_Convert16BitRGBtoBayer10BitDPXPacked(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                              uint32_t line, Vyx_BayerColorPhase phase) {
    // The budget rounds up to whole bytes: 5 pixels are 50 bits and take 7 bytes, the last one
    // part-filled by Flush.
    BitWriter bits(out, (width * 10 + 7) / 8);
    for (uint32_t x = 0; x < width; ++x) bits.Put(Component(pixels[x], BayerComponent(phase, x, line)) >> 6, 10);
    bits.Flush();
}

void Vyx_Convert16BitRGBtoBayer12BitDPXPacked(const Vyx_RGBAlpha16BitPixel* pixels, uint8_t* out, uint32_t width,
                                              uint32_t line, Vyx_BayerColorPhase phase) {
    BitWriter bits(out, (width * 12 + 7) / 8);
    for (uint32_t x = 0; x < width; ++x) bits.Put(Component(pixels[x], BayerComponent(phase, x, line)) >> 4, 12);
    bits.Flush();
}

void Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(const uint16_t* samples, uint32_t* out, uint32_t width,
                                                Vyx_PixelFormat format) {
    // Lines narrower than 1280 pixels use the SD matrix, all others the HD one.
    const bool sd = width < 1280;
    // These are views of one buffer. It must hold the widest intermediate form, not just the
    // finished row: RGB8Packed ends at 3 bytes a pixel but passes through 4, and the 10- and
    // 16-bit paths pass through pixels of four 16-bit fields.
    auto* rgb8 = reinterpret_cast<Vyx_RGBAlphaPixel*>(out);
    auto* rgb10 = reinterpret_cast<Vyx_RGBAlpha10BitPixel*>(out);
    auto* rgb16 = reinterpret_cast<Vyx_RGBAlpha16BitPixel*>(out);
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    switch (format) {
    case Vyx_PixelFormat_YCbCr10: Vyx_PackTo10BitYCbCrBuffer(samples, out, width); break;
    case Vyx_PixelFormat_YCbCr8: Vyx_ConvertLineto8BitYCbCr(samples, bytes, width); break;
    case Vyx_PixelFormat_ARGB8: Vyx_ConvertLinetoRGB(samples, rgb8, width, sd); break;
    // The last four arguments place blue, green, red and alpha at bytes 3, 2, 1 and 0, which
    // writes A, R, G, B without a separate reversing pass.
    case Vyx_PixelFormat_RGBA8: vyxkernels::Yuv16ToRgb8(samples, bytes, width, Rgb8Params(sd, 0, 3, 2, 1, 0)); break;
    case Vyx_PixelFormat_RGB10:
        Vyx_ConvertLineto10BitRGB(samples, rgb10, width, sd);
        Vyx_PackRGB10BitFor10BitRGB(rgb10, width);
        break;
    case Vyx_PixelFormat_YUY28:
        Vyx_ConvertLineto8BitYCbCr(samples, bytes, width);
        Vyx_Convert8BitYCbCrToYUY2(bytes, width);
        break;
    case Vyx_PixelFormat_ABGR8: vyxkernels::Yuv16ToRgb8(samples, bytes, width, Rgb8Params(sd, 0, 2, 1, 0, 3)); break;
    case Vyx_PixelFormat_RGB10DPX:
        Vyx_ConvertLineto10BitRGB(samples, rgb10, width, sd);
        Vyx_PackRGB10BitFor10BitDPX(rgb10, width, true);
        break;
    case Vyx_PixelFormat_YCbCrDPX: Vyx_PackTo10BitYCbCrDPXBuffer(samples, out, width, true); break;
    case Vyx_PixelFormat_RGB8Packed:
        Vyx_ConvertLinetoRGB(samples, rgb8, width, sd);
        Vyx_ConvertARGBToRGB(bytes, bytes, width);
        break;
    case Vyx_PixelFormat_BGR8Packed:
        Vyx_ConvertLinetoRGB(samples, rgb8, width, sd);
        Vyx_ConvertARGBToBGR(bytes, bytes, width);
        break;
    case Vyx_PixelFormat_RGB10DPXLE:
        Vyx_ConvertLineto10BitRGB(samples, rgb10, width, sd);
        Vyx_PackRGB10BitFor10BitDPX(rgb10, width, false);
        break;
    case Vyx_PixelFormat_RGB12:
        Vyx_ConvertLineto16BitRGB(samples, rgb16, width, sd);
        Vyx_Convert16BitARGBTo12BitRGBPacked(rgb16, bytes, width);
        break;
    case Vyx_PixelFormat_RGB10Packed:
        Vyx_ConvertLineto10BitRGB(samples, rgb10, width, sd);
        Vyx_PackRGB10BitFor10BitRGBPacked(rgb10, width);
        break;
    case Vyx_PixelFormat_RGB16:
        Vyx_ConvertLineto16BitRGB(samples, rgb16, width, sd);
        Vyx_Convert16BitARGBTo16BitRGB(rgb16, reinterpret_cast<uint16_t*>(out), width);
        break;
    case Vyx_PixelFormat_BayerDPXLJ10:
    case Vyx_PixelFormat_BayerDPXLJ12:
    case Vyx_PixelFormat_BayerPacked10:
    // Left as 16-bit RGB here: the mosaic depends on the line number and colour phase, which only
    // WriteLineToBuffer receives.
    case Vyx_PixelFormat_BayerPackedHS12: Vyx_ConvertLineto16BitRGB(samples, rgb16, width, sd); break;
    // Other formats leave the output buffer untouched.
    default: break;
    }
}

void Vyx_ConvertPixelFormatToRGBA(const uint32_t* line, Vyx_RGBAlphaPixel* pixels, uint32_t width,
                                  Vyx_PixelFormat format, bool sd) {
    // Only these two formats are converted; for any other, pixels keeps its previous contents.
    if (format == Vyx_PixelFormat_YCbCr8) {
        Vyx_ConvertLinetoRGB(reinterpret_cast<const uint8_t*>(line), pixels, width, sd);
    } else if (format == Vyx_PixelFormat_YCbCr10) {
        vyxkernels::V210ToRgb8(line, reinterpret_cast<uint8_t*>(pixels), width, Rgb8Params(sd, 0));
    }
}

void WriteLineToBuffer(Vyx_PixelFormat format, Vyx_BayerColorPhase phase, uint32_t line, uint32_t width,
                       uint32_t rowBytes, uint8_t* frame, const uint32_t* converted) {
    const auto* rgb16 = reinterpret_cast<const Vyx_RGBAlpha16BitPixel*>(converted);
    // Widened so that the row offsets below are computed in size_t and can't wrap in a large
    // frame.
    const size_t y = line;
    switch (format) {
    case Vyx_PixelFormat_BayerDPXLJ10:
        // Rows are whole 4-byte words of three samples each: width 1920 gives 2560 bytes.
        Vyx_Convert16BitRGBtoBayer10BitDPXLJ(rgb16, frame + y * ((width + 2) / 3 * 4), width, line, phase);
        break;
    case Vyx_PixelFormat_BayerDPXLJ12:
        // rowBytes is 6 bytes a pixel for this format, so a third of it is the 2 bytes a sample
        // needs: 11520 / 3 = 3840 at width 1920.
        Vyx_Convert16BitRGBtoBayer12BitDPXLJ(rgb16, frame + y * (rowBytes / 3), width, line, phase);
        break;
    case Vyx_PixelFormat_BayerPacked10:
        // Uses the same word-based stride as the unpacked 10-bit layout, though the packed bits
        // are shorter: at width 1920 they fill 2400 of the 2560 bytes, and the rest of the row is
        // not written.
        Vyx_Convert16BitRGBtoBayer10BitDPXPacked(rgb16, frame + y * ((width + 2) / 3 * 4), width, line, phase);
        break;
    case Vyx_PixelFormat_BayerPackedHS12:
        // A quarter of the 6 bytes a pixel is 12 bits: 11520 / 4 = 2880 at width 1920.
        Vyx_Convert16BitRGBtoBayer12BitDPXPacked(rgb16, frame + y * (rowBytes / 4), width, line, phase);
        break;
    default: std::memcpy(frame + y * rowBytes, converted, rowBytes); break;
    }
}

void WriteLineToBuffer(Vyx_PixelFormat format, uint32_t line, uint32_t width, uint32_t rowBytes, uint8_t* frame,
                       const uint32_t* converted) {
    // The phase matters only to the Bayer formats; the others ignore it.
    WriteLineToBuffer(format, Vyx_BayerColorPhase_RedGreen, line, width, rowBytes, frame, converted);
}

// s points at the second of four taps, so s[-1] to s[2] must be readable. The clamp is needed
// because the kernel overshoots near edges: 0, 255, 255, 0 at phase 16 gives 286.
Vyx_RGBAlphaPixel CubicInterPolate(const Vyx_RGBAlphaPixel* s, int16_t phase) {
    auto one = [&](uint8_t Vyx_RGBAlphaPixel::*c) {
        return static_cast<uint8_t>(Clamp(Weigh(s[-1].*c, s[0].*c, s[1].*c, s[2].*c, phase), 0, 255));
    };
    return {one(&Vyx_RGBAlphaPixel::Blue), one(&Vyx_RGBAlphaPixel::Green), one(&Vyx_RGBAlphaPixel::Red),
            one(&Vyx_RGBAlphaPixel::Alpha)};
}

uint16_t CubicInterPolateWord(const uint16_t* s, int16_t phase) {
    // Keeps results off 0 to 3 and 1020 to 1023, the codes reserved for sync in 10-bit serial
    // video. Luma and chroma share these limits.
    return static_cast<uint16_t>(Clamp(Weigh(s[-1], s[0], s[1], s[2], phase), 4, 1019));
}

int16_t CubicInterPolateAudioWord(const int16_t* s, int16_t phase) {
    // The range is symmetric, so an input of -32768 comes out as -32767 even at phase 0.
    return static_cast<int16_t>(Clamp(Weigh(s[-1], s[0], s[1], s[2], phase), -32767, 32767));
}

namespace {

template <typename T, typename Kernel>
void ReSample(const T* source, T* destination, uint16_t start, uint16_t end, int32_t sourceWidth,
              int32_t destinationWidth, int32_t stride, Kernel kernel) {
    if (sourceWidth <= 0 || destinationWidth <= 0) return;
    // Source elements per destination element in 16.16. Going from 720 to 1920 gives 24576, or
    // 0.375; since the division truncates, step × i never passes the end of the source.
    const int64_t step = (static_cast<int64_t>(sourceWidth) * 65536) / destinationWidth;
    int32_t first, last;
    DestinationSpan(start, end, sourceWidth, destinationWidth, first, last);
    T around[4];
    for (int32_t i = first; i < last; ++i) {
        // Computed from i rather than accumulated, so a line done in several spans gives the same
        // values as one done whole. At step 24576, i = 3 gives 73728: element 1 and phase 4, which
        // is 4/32 past it.
        const int64_t p = step * i;
        Neighbours(source, sourceWidth, static_cast<int32_t>(p >> 16), around);
        // stride spaces out the destination only, so one channel of interleaved audio can be
        // written with a stride of 2 while the source is read contiguously.
        destination[static_cast<int64_t>(i) * stride] = kernel(around + 1, static_cast<int16_t>((p >> 11) & 31));
    }
}

}  // namespace

void Vyx_ReSampleLine(const Vyx_RGBAlphaPixel* source, Vyx_RGBAlphaPixel* destination, uint16_t start, uint16_t end,
                      int32_t sourceWidth, int32_t destinationWidth) {
    ReSample(source, destination, start, end, sourceWidth, destinationWidth, 1, CubicInterPolate);
}

void Vyx_ReSampleLine(const uint16_t* source, uint16_t* destination, uint16_t start, uint16_t end,
                      int32_t sourceWidth, int32_t destinationWidth) {
    ReSample(source, destination, start, end, sourceWidth, destinationWidth, 1, CubicInterPolateWord);
}

void Vyx_ReSampleAudio(const int16_t* source, int16_t* destination, uint16_t start, uint16_t end,
                       int32_t sourceCount, int32_t destinationCount, int16_t destinationStride) {
    ReSample(source, destination, start, end, sourceCount, destinationCount, destinationStride,
             CubicInterPolateAudioWord);
}

void Vyx_ReSampleYCbCrSampleLine(const uint16_t* source, uint16_t* destination, int32_t sourceWidth,
                                 int32_t destinationWidth) {
    if (sourceWidth <= 0 || destinationWidth <= 0) return;
    const uint32_t n = static_cast<uint32_t>(sourceWidth);
    // An odd width has one more Cb than Cr: width 5 has 3 and 2.
    const uint32_t cbCount = (n + 1) / 2, crCount = n / 2;
    // Each component with one repeated element before and two after, in one
    // block; nothing is resampled when it cannot be had.
    const size_t lumaSize = size_t(n) + 4, chromaSize = size_t(n) / 2 + 4;
    std::unique_ptr<uint16_t[]> block(new (std::nothrow) uint16_t[lumaSize + 2 * chromaSize]());
    if (!block) return;
    uint16_t* luma = block.get();
    uint16_t* cb = luma + lumaSize;
    uint16_t* cr = cb + chromaSize;
    for (uint32_t i = 0; i < n; ++i) {
        // Everything is stored one place up, leaving v[0] free for the repeated first element that
        // the kernel reads as s[-1].
        luma[i + 1] = source[2 * size_t(i) + 1];
        uint16_t* chroma = (i & 1) ? cr : cb;
        chroma[i / 2 + 1] = source[2 * size_t(i)];
    }
    auto pad = [](uint16_t* v, size_t size, uint32_t count) {
        // Happens only for Cr on a one-pixel source, which has no Cr sample to repeat.
        if (count == 0) {
            std::fill(v, v + size, kNeutral);
            return;
        }
        v[0] = v[1];
        v[count + 1] = v[count];
        v[count + 2] = v[count];
    };
    pad(luma, lumaSize, n);
    pad(cb, chromaSize, cbCount);
    pad(cr, chromaSize, crCount);
    // One step serves luma and chroma alike, since chroma is halved on both the source and
    // destination sides.
    const int64_t step = (static_cast<int64_t>(n) * 65536) / destinationWidth;
    // A position's kernel reads [k-1, k+2] around k = index + 1; keep it inside the padded arrays.
    auto sample = [&](const uint16_t* v, uint32_t count, int64_t p) {
        // The limit matters for odd widths. From 5 to 20 the step is 16384, and the last Cr
        // position is 9 × 16384, element 2, so k would be 3 while Cr holds only 2 elements; it is
        // held at 2.
        const int64_t k = std::min<int64_t>((p >> 16) + 1, count);
        return CubicInterPolateWord(v + k, static_cast<int16_t>((p >> 11) & 31));
    };
    const uint32_t m = static_cast<uint32_t>(destinationWidth);
    for (uint32_t i = 0; i < m; ++i) destination[2 * i + 1] = sample(luma, n, step * i);
    for (uint32_t i = 0; i < m / 2; ++i) {
        destination[4 * i] = sample(cb, cbCount, step * i);
        // Passing 1 for a missing Cr keeps k at 1, so the kernel stays within the four neutral
        // entries that pad filled.
        destination[4 * i + 2] = sample(cr, crCount == 0 ? 1 : crCount, step * i);
    }
    // An odd destination's last pixel starts a pair of its own: it has a Cb but no Cr.
    if (m & 1) destination[2 * (m - 1)] = sample(cb, cbCount, step * (m / 2));
}
