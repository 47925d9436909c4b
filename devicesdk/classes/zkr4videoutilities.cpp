/*
 * Converts lines of 4:2:2 video and RGB pixels between memory layouts, and moves quarter-frame
 * blocks in and out of a full frame. The common form is an unpacked line of 16-bit samples in the
 * order Cb, Y, Cr, Y, two samples per pixel. ConvertUnpacked10BitYCbCrToPixelFormat takes such a
 * line to a frame buffer format, often in two steps: colour conversion into wide pixels in the
 * caller's output buffer, then packing over the same memory. The packers therefore work front to
 * back and load a pixel before they store it. No state is kept between calls.
 */
#include "zkr4videoutilities.h"

#include <cstring>

#include "vyxlinekernels.h"
#include "zkr4colormatrix.h"
#include "zkr4utils_lines.h"

namespace {

inline uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

using zkr4color::Matrix;

// The three selectors share one scheme: sd picks the SD or HD table and smpte its Smpte variant.
// The numbers in the names are the bit depths of the input samples and of the RGB result, so the
// table must match the black and mid levels passed along with it.
const Matrix& Matrix8to8(bool sd, bool smpte) {
    using namespace zkr4color;
    return sd ? (smpte ? k8to8SDSmpte : k8to8SD) : (smpte ? k8to8HDSmpte : k8to8HD);
}
const Matrix& Matrix10to8(bool sd, bool smpte) {
    using namespace zkr4color;
    return sd ? (smpte ? k10to8SDSmpte : k10to8SD) : (smpte ? k10to8HDSmpte : k10to8HD);
}
const Matrix& Matrix10to10(bool sd, bool smpte) {
    using namespace zkr4color;
    return sd ? (smpte ? k10to10SDSmpte : k10to10SD) : (smpte ? k10to10HDSmpte : k10to10HD);
}

// 8-bit RGB from 4:2:2 samples of the given black and mid levels; order
// holds the bytes of blue, green, red and alpha.
vyxkernels::RgbParams Rgb8Params(const Matrix& m, int32_t black, int32_t mid, bool alphaFromLuma, uint8_t b = 0,
                                 uint8_t g = 1, uint8_t r = 2, uint8_t a = 3) {
    // The trailing braces hold byte offsets within a 4-byte pixel, so another channel order needs
    // other offsets and no second pass. The default 0, 1, 2, 3 stores blue first and alpha last.
    return {m.kY, m.kR, m.kB, m.kGb, m.kGr, m.added, black, mid, 0, alphaFromLuma, 0, {b, g, r, a}};
}

// Walks a 4:2:2 line in pixel pairs: the even pixel takes the pair's chroma,
// the odd one the mean of this pair's and the next pair's (its own again at
// the end of the line). A lone last pixel of an odd width reuses the chroma
// of the pair before it. emit(index, alpha, cb, y, cr).
template <typename Sample, typename Emit>
void ForEachPixel(const Sample* s, uint32_t width, uint32_t mid, bool alphaFromLuma, Emit emit) {
    // Starts at the mid level so that a line one pixel wide, which has no Cr sample at all, gets
    // neutral Cr.
    uint32_t lastCr = mid;
    for (uint32_t i = 0; i < width; i += 2) {
        const size_t k = 2 * size_t(i);
        const uint32_t cb = s[k], y0 = s[k + 1];
        const bool pair = i + 1 < width;
        const uint32_t cr = pair ? s[k + 2] : lastCr;
        lastCr = cr;
        // Both pixels of a pair get the alpha of the even pixel's luma, scaled from 10 to 8 bits;
        // luma 940 gives 235.
        const uint32_t alpha = alphaFromLuma ? y0 / 4 : 0;
        emit(i, alpha, cb, y0, cr);
        // A lone last pixel has just Cb and Y. With width 3 it sits at samples 4 and 5, so going
        // on to s[k + 3] would read past the line.
        if (!pair) break;
        uint32_t ncb = cb, ncr = cr;
        if (i + 2 < width) {
            ncb = s[k + 4];
            // The next pair may be a lone pixel with no Cr. With width 3, pixel 1 averages its Cb
            // with sample 4 but keeps its own Cr, since sample 6 is outside the line.
            if (i + 3 < width) ncr = s[k + 6];
        }
        emit(i + 1, alpha, (cb + ncb) >> 1, uint32_t(s[k + 3]), (cr + ncr) >> 1);
    }
}

}  // namespace

// Gives the bytes of one finished line, or 0 for a format not listed, so callers must check for 0
// before using the result as a size. It doesn't cover the scratch space that
// ConvertUnpacked10BitYCbCrToPixelFormat needs for some formats.
uint32_t CalcRowBytesForFormat(ZKR4FrameBufferFormat format, uint32_t width) {
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR:
    // The width is rounded up to a multiple of 48 pixels, and 48 pixels take 128 bytes. A width of
    // 1920 gives 5120 bytes; 1280 is first raised to 1296 and gives 3456. Rounding first also
    // keeps the division by 3 exact.
    case ZKR4_FBF_10BIT_YCBCR_DPX: return ((width + 47) / 48 * 48) * 8 / 3;
    case ZKR4_FBF_8BIT_YCBCR:
    case ZKR4_FBF_8BIT_YCBCR_YUY2: return width * 2;
    case ZKR4_FBF_ARGB:
    case ZKR4_FBF_RGBA:
    case ZKR4_FBF_10BIT_RGB:
    case ZKR4_FBF_ABGR:
    case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN:
    case ZKR4_FBF_10BIT_RGB_PACKED: return width * 4;
    case ZKR4_FBF_8BIT_DVCPRO: return (width * 2) / 4;
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR: return width * 3;
    case ZKR4_FBF_48BIT_RGB: return width * 6;
    default: return 0;
    }
}

void UnPack10BitYCbCrBuffer(const uint32_t* packed, uint16_t* samples, uint32_t width) {
    if (packed && samples) UnPackLineData(packed, samples, width);
}

void PackTo10BitYCbCrBuffer(const uint16_t* samples, uint32_t* packed, uint32_t width) {
    if (packed && samples) PackLineData(samples, packed, width);
}

void MakeUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t y, uint16_t cb, uint16_t cr, uint32_t width) {
    if (!samples) return;
    const size_t n = size_t(width) * 2;
    // Odd positions hold luma; even ones alternate, Cb at 0, 4, 8 and Cr at 2, 6, 10.
    for (size_t k = 0; k < n; ++k) samples[k] = (k & 1) ? y : ((k & 3) == 0 ? cb : cr);
}

void ConvertLineTo8BitYCbCr(const uint16_t* samples, uint8_t* bytes, uint32_t width) {
    if (!samples || !bytes) return;
    const size_t n = size_t(width) * 2;
    // Drops the two low bits without rounding, so 940 to 943 all become 235. Samples must be at
    // most 1023, as 1024 would wrap to 0.
    for (size_t k = 0; k < n; ++k) bytes[k] = uint8_t(samples[k] >> 2);
}

void ConvertLineto8BitYCbCr(const uint16_t* samples, uint8_t* bytes, uint32_t width) {
    ConvertLineTo8BitYCbCr(samples, bytes, width);
}

void MaskUnPacked10BitYCbCrBuffer(uint16_t* samples, uint16_t mask, uint32_t width) {
    MaskYCbCrLine(samples, mask, width);
}

// Swaps each chroma byte with the luma byte after it, in place. The swap is its own inverse, so a
// second call restores the original order.
void Convert8BitYCbCrToYUY2(uint8_t* bytes, uint32_t width) {
    if (!bytes) return;
    const size_t n = size_t(width) * 2;
    for (size_t k = 0; k + 1 < n; k += 2) {  // Cb Y0 Cr Y1 -> Y0 Cb Y1 Cr
        const uint8_t c = bytes[k];
        bytes[k] = bytes[k + 1];
        bytes[k + 1] = c;
    }
}

// Reverses the four bytes of each pixel in place; bytes 1, 2, 3, 4 become 4, 3, 2, 1.
void ConvertARGBYCbCrToRGBA(uint8_t* p, uint32_t width) {
    if (!p) return;
    for (uint32_t i = 0; i < width; ++i, p += 4) {
        uint8_t b0 = p[0], b1 = p[1];
        p[0] = p[3];
        p[1] = p[2];
        p[2] = b1;
        p[3] = b0;
    }
}

// Exchanges bytes 0 and 2 of each pixel and leaves bytes 1 and 3 where they are.
void ConvertARGBYCbCrToABGR(uint8_t* p, uint32_t width) {
    if (!p) return;
    for (uint32_t i = 0; i < width; ++i, p += 4) {
        const uint8_t b0 = p[0];
        p[0] = p[2];
        p[2] = b0;
    }
}

void ConvertARGBToRGB(const uint8_t* s, uint8_t* d, uint32_t width) {
    if (!s || !d) return;
    for (uint32_t i = 0; i < width; ++i, s += 4, d += 3) {
        // All three bytes are loaded before the first store because s and d may be the same
        // buffer, as in ConvertRGBALineToRGB. Pixel i is read at 4 * i and written at 3 * i, so
        // the output never overtakes unread input. Going from the last pixel to the first would
        // break this.
        const uint8_t b0 = s[0], b1 = s[1], b2 = s[2];
        d[0] = b2;
        d[1] = b1;
        d[2] = b0;
    }
}

void ConvertARGBToBGR(const uint8_t* s, uint8_t* d, uint32_t width) {
    if (!s || !d) return;
    for (uint32_t i = 0; i < width; ++i, s += 4, d += 3) {
        const uint8_t b0 = s[0], b1 = s[1], b2 = s[2];
        d[0] = b0;
        d[1] = b1;
        d[2] = b2;
    }
}

void Convert16BitARGBTo16BitRGB(const RGBAlpha16BitPixel* s, uint16_t* d, uint32_t width) {
    if (!s || !d) return;
    for (uint32_t i = 0; i < width; ++i, d += 3) {
        // The pixel is copied whole first, since the 48-bit case below passes one buffer as both
        // source and destination and d[0] would otherwise overwrite fields still to be read.
        const RGBAlpha16BitPixel p = s[i];
        d[0] = p.Red;
        d[1] = p.Green;
        d[2] = p.Blue;
    }
}

void Convert16BitARGBTo16BitRGBEx(const uint16_t* s, uint16_t* d, uint32_t width) {
    if (!s || !d) return;
    for (uint32_t i = 0; i < width; ++i, s += 4, d += 3) {
        const uint16_t w0 = s[0], w1 = s[1], w2 = s[2];
        // Takes the words of each pixel in the order 2, 1, 0 and drops word 3.
        d[0] = w2;
        d[1] = w1;
        d[2] = w0;
    }
}

void ConvertRGBALineToRGB(RGBAlphaPixel* pixels, uint32_t width) {
    ConvertARGBToRGB(reinterpret_cast<uint8_t*>(pixels), reinterpret_cast<uint8_t*>(pixels), width);
}

void ConvertRGBALineToBGR(RGBAlphaPixel* pixels, uint32_t width) {
    ConvertARGBToBGR(reinterpret_cast<uint8_t*>(pixels), reinterpret_cast<uint8_t*>(pixels), width);
}

namespace {
// Shrinks 8-byte pixels to 4-byte words within one buffer. The word for pixel i lands at 4 * i, at
// or before its source at 8 * i, so a forward walk destroys no unread pixel. The second half of
// the buffer is left with old data. memcpy lets the same bytes be read as pixels and written as
// words without breaking the aliasing rules.
template <typename Pack>
void PackInPlace(RGBAlpha10BitPixel* pixels, uint32_t width, Pack pack) {
    if (!pixels) return;
    uint8_t* out = reinterpret_cast<uint8_t*>(pixels);
    for (uint32_t i = 0; i < width; ++i) {
        RGBAlpha10BitPixel p;
        std::memcpy(&p, out + 8 * size_t(i), sizeof p);
        const uint32_t word = pack(uint32_t(p.Red), uint32_t(p.Green), uint32_t(p.Blue));
        std::memcpy(out + 4 * size_t(i), &word, 4);
    }
}
}  // namespace

void PackRGB10BitFor10BitRGB(RGBAlpha10BitPixel* pixels, uint32_t width) {
    // Red takes the low ten bits, then green, then blue. Nothing is masked, so a component above
    // 1023 would spill into its neighbour.
    PackInPlace(pixels, width, [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 10) | (b << 20); });
}

void PackRGB10BitFor10BitDPX(RGBAlpha10BitPixel* pixels, uint32_t width, bool byteSwap) {
    PackInPlace(pixels, width, [byteSwap](uint32_t r, uint32_t g, uint32_t b) {
        // Red is on top and the two lowest bits stay zero. Full red alone gives 0xFFC00000, or
        // 0x0000C0FF after the byte swap.
        const uint32_t w = (r << 22) | (g << 12) | (b << 2);
        return byteSwap ? Swap32(w) : w;
    });
}

void PackRGB10BitFor10BitRGBPacked(RGBAlpha10BitPixel* pixels, uint32_t width) {
    PackInPlace(pixels, width, [](uint32_t r, uint32_t g, uint32_t b) {
        // The upper eight bits of each component form an ordinary blue, green, red byte triple,
        // and the three pairs of low bits go into the top byte. Blue 513 alone gives 0x01000080:
        // 128 in the low byte and the remainder 1 at bit 24.
        return ((b >> 2) & 0xFF) | (((g >> 2) & 0xFF) << 8) | (((r >> 2) & 0xFF) << 16) | ((b & 3) << 24) |
               ((g & 3) << 26) | ((r & 3) << 28);
    });
}

namespace {
// Even pixels write Cb, Y, Cr (Cr only when a partner pixel follows), odd
// pixels their Y.
template <typename Sample, typename Pixel>
void RGBTo422(const RGBAlphaPixel* rgb, Sample* out, uint32_t count, void (*convert)(const RGBAlphaPixel*, Pixel*)) {
    // Chroma comes from the even pixel alone; that of the odd pixel is computed and dropped, not
    // averaged. Leaving out Cr for a lone last pixel keeps the output at 2 * count samples, so 3
    // pixels write Cb Y Cr Y Cb Y.
    for (uint32_t i = 0; i < count; ++i) {
        Pixel p;
        convert(&rgb[i], &p);
        if (i & 1) {
            *out++ = p.y;
        } else {
            *out++ = p.cb;
            *out++ = p.y;
            if (i + 1 < count) *out++ = p.cr;
        }
    }
}
}  // namespace

void ConvertLineToYCbCr422(const RGBAlphaPixel* rgb, uint8_t* bytes, uint32_t count, uint32_t startX, bool sd) {
    if (!rgb || !bytes) return;
    void (*const sdConvert)(const RGBAlphaPixel*, YCbCrPixel*) = SDConvertRGBAlphatoYCbCr;
    void (*const hdConvert)(const RGBAlphaPixel*, YCbCrPixel*) = HDConvertRGBAlphatoYCbCr;
    // startX is rounded down to an even pixel so that the first sample written falls on a Cb
    // position. A startX of 5 begins at pixel 4, which is byte 8.
    RGBTo422(rgb, bytes + size_t(startX & ~1u) * 2, count, sd ? sdConvert : hdConvert);
}

void ConvertLineToYCbCr422(const RGBAlphaPixel* rgb, uint16_t* samples, uint32_t count, uint32_t startX, bool sd) {
    if (!rgb || !samples) return;
    vyxkernels::Rgb8ToYuv10(reinterpret_cast<const uint8_t*>(rgb), samples + size_t(startX & ~1u) * 2, count, !sd);
}

void ConvertLinetoRGB(const uint8_t* bytes, RGBAlphaPixel* rgb, uint32_t width, bool sd, bool smpte) {
    if (!bytes || !rgb) return;
    vyxkernels::Yuv8ToRgb8(bytes, reinterpret_cast<uint8_t*>(rgb), width, Rgb8Params(Matrix8to8(sd, smpte), 16, 128, false));
}

void ConvertLinetoRGB(const uint16_t* samples, RGBAlphaPixel* rgb, uint32_t width, bool sd, bool smpte,
                      bool alphaFromLuma) {
    if (!samples || !rgb) return;
    vyxkernels::Yuv16ToRgb8(samples, reinterpret_cast<uint8_t*>(rgb), width,
                            Rgb8Params(Matrix10to8(sd, smpte), 64, 512, alphaFromLuma));
}

// The output must not overlap the samples: a pixel takes 8 bytes against 4 of input, so storing
// pixel 0 would overwrite the luma of pixel 1 before it is read.
void ConvertLineto10BitRGB(const uint16_t* samples, RGBAlpha10BitPixel* rgb, uint32_t width, bool sd, bool smpte) {
    if (!samples || !rgb) return;
    const Matrix m = Matrix10to10(sd, smpte);
    ForEachPixel(samples, width, 512, false, [&](uint32_t i, uint32_t, uint32_t cb, uint32_t y, uint32_t cr) {
        const zkr4color::RGB c = zkr4color::ToRGB(int32_t(y), int32_t(cb), int32_t(cr), true, m, 1023);
        rgb[i] = RGBAlpha10BitPixel{uint16_t(c.b), uint16_t(c.g), uint16_t(c.r), 0};
    });
}

void ConvertLineto16BitRGB(const uint16_t* samples, RGBAlpha16BitPixel* rgb, uint32_t width, bool sd, bool smpte) {
    if (!samples || !rgb) return;
    const Matrix m = Matrix10to10(sd, smpte);
    ForEachPixel(samples, width, 512, false, [&](uint32_t i, uint32_t, uint32_t cb, uint32_t y, uint32_t cr) {
        const zkr4color::RGB c = zkr4color::ToRGB(int32_t(y), int32_t(cb), int32_t(cr), true, m, 1023);
        // Moves the 10-bit result to the top of the 16-bit field. The low six bits stay zero, so
        // 1023 becomes 65472, not 65535.
        rgb[i] = RGBAlpha16BitPixel{uint16_t(c.b << 6), uint16_t(c.g << 6), uint16_t(c.r << 6), 0};
    });
}

// Writes one word per pixel: the constant 940 in bits 20 to 29, chroma in bits 10 to 19 and luma
// in the low ten. The chroma is Cb for even pixels and Cr for odd ones, with no interpolation.
void ConvertLineto10BitYCbCrA(const uint16_t* samples, uint32_t* words, uint32_t width) {
    if (!samples || !words) return;
    for (uint32_t i = 0; i < width; ++i)
        words[i] = (940u << 20) | (uint32_t(samples[2 * size_t(i)]) << 10) | samples[2 * size_t(i) + 1];
}

void ConvertLineto10BitRGB(const RGBAlphaPixel* rgb, uint32_t* words, uint32_t width) {
    if (!rgb || !words) return;
    // Same layout as PackRGB10BitFor10BitRGB, with each 8-bit component multiplied by 4 on the
    // way: Green shifted by 12 is Green * 4 placed at bit 10.
    for (uint32_t i = 0; i < width; ++i)
        words[i] = (uint32_t(rgb[i].Blue) << 22) + (uint32_t(rgb[i].Green) << 12) + (uint32_t(rgb[i].Red) << 2);
}

void ConvertRGBLineto10BitRGB(const RGBAlphaPixel* rgb, RGBAlpha10BitPixel* out, uint32_t width) {
    if (!rgb || !out) return;
    for (uint32_t i = 0; i < width; ++i)
        out[i] = RGBAlpha10BitPixel{uint16_t(rgb[i].Blue << 2), uint16_t(rgb[i].Green << 2),
                                    uint16_t(rgb[i].Red << 2), uint16_t(rgb[i].Alpha << 2)};
}

// The buffer must hold the wide intermediate pixels, not just the finished line: 8 bytes per pixel
// for the 10-bit RGB, DPX and 48-bit formats, 4 for the 24-bit ones. At width 1920 a 10-bit RGB
// line needs 15360 bytes while converting, though the result fills 7680. The samples must lie in a
// separate buffer.
void ConvertUnpacked10BitYCbCrToPixelFormat(const uint16_t* samples, uint32_t* words, uint32_t width,
                                            ZKR4FrameBufferFormat format, bool smpte, bool alphaFromLuma) {
    if (!samples || !words || !width) return;
    // The colour tables are chosen by line width alone: 720 uses SD, while 1280 and up use HD.
    const bool sd = width < 1280;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(words);
    RGBAlphaPixel* rgb = reinterpret_cast<RGBAlphaPixel*>(words);
    RGBAlpha10BitPixel* rgb10 = reinterpret_cast<RGBAlpha10BitPixel*>(words);
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR: PackTo10BitYCbCrBuffer(samples, words, width); break;
    case ZKR4_FBF_8BIT_YCBCR: ConvertLineto8BitYCbCr(samples, bytes, width); break;
    case ZKR4_FBF_ARGB: ConvertLinetoRGB(samples, rgb, width, sd, smpte, alphaFromLuma); break;
    case ZKR4_FBF_RGBA:
        // The offsets 3, 2, 1, 0 put alpha in byte 0 and blue in byte 3, the reverse of the ARGB
        // case.
        vyxkernels::Yuv16ToRgb8(samples, bytes, width,
                                Rgb8Params(Matrix10to8(sd, smpte), 64, 512, alphaFromLuma, 3, 2, 1, 0));
        break;
    case ZKR4_FBF_10BIT_RGB:
        ConvertLineto10BitRGB(samples, rgb10, width, sd, smpte);
        PackRGB10BitFor10BitRGB(rgb10, width);
        break;
    case ZKR4_FBF_8BIT_YCBCR_YUY2:
        ConvertLineto8BitYCbCr(samples, bytes, width);
        Convert8BitYCbCrToYUY2(bytes, width);
        break;
    case ZKR4_FBF_ABGR:
        vyxkernels::Yuv16ToRgb8(samples, bytes, width,
                                Rgb8Params(Matrix10to8(sd, smpte), 64, 512, alphaFromLuma, 2, 1, 0, 3));
        break;
    case ZKR4_FBF_10BIT_DPX:
        ConvertLineto10BitRGB(samples, rgb10, width, sd, smpte);
        PackRGB10BitFor10BitDPX(rgb10, width, true);
        break;
    case ZKR4_FBF_10BIT_YCBCR_DPX:
        PackTo10BitYCbCrBuffer(samples, words, width);
        // Must follow the packing, as it rearranges the packed words in place.
        RePackLineDataForYCbCrDPX(words, PackedLineWords(width));
        break;
    case ZKR4_FBF_24BIT_RGB:
        // Alpha from luma is switched off here because the next step discards the alpha byte.
        ConvertLinetoRGB(samples, rgb, width, sd, smpte, false);
        ConvertARGBToRGB(bytes, bytes, width);
        break;
    case ZKR4_FBF_24BIT_BGR:
        ConvertLinetoRGB(samples, rgb, width, sd, smpte, false);
        ConvertARGBToBGR(bytes, bytes, width);
        break;
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN:
        ConvertLineto10BitRGB(samples, rgb10, width, sd, smpte);
        PackRGB10BitFor10BitDPX(rgb10, width, false);
        break;
    case ZKR4_FBF_48BIT_RGB:
        ConvertLineto16BitRGB(samples, reinterpret_cast<RGBAlpha16BitPixel*>(words), width, sd, smpte);
        Convert16BitARGBTo16BitRGB(reinterpret_cast<RGBAlpha16BitPixel*>(words), reinterpret_cast<uint16_t*>(words),
                                   width);
        break;
    case ZKR4_FBF_10BIT_RGB_PACKED:
        ConvertLineto10BitRGB(samples, rgb10, width, sd, smpte);
        PackRGB10BitFor10BitRGBPacked(rgb10, width);
        break;
    // A format without a case, such as ZKR4_FBF_8BIT_DVCPRO, leaves the output untouched and
    // reports nothing.
    default: break;
    }
}

// Stores the quadrants one after another, top left, top right, bottom left, bottom right, each as
// contiguous half-width rows. With rowBytes 8 and 4 lines they are read from offsets 0, 4, 16 and
// 20 and written to 0, 8, 16 and 24. An odd last line is not copied, and the two buffers must not
// overlap.
void StackQuadrants(const uint8_t* source, uint32_t, uint32_t lines, uint32_t rowBytes, uint8_t* destination) {
    if (!source || !destination) return;
    const size_t half = rowBytes / 2, qLines = lines / 2;
    const size_t offsets[4] = {0, half, size_t(rowBytes) * qLines, size_t(rowBytes) * qLines + half};
    for (int q = 0; q < 4; ++q) {
        uint8_t* out = destination + size_t(q) * half * qLines;
        for (size_t l = 0; l < qLines; ++l) std::memcpy(out + l * half, source + offsets[q] + l * rowBytes, half);
    }
}

// Here lines and rowBytes describe the whole frame. The overlap is in bytes and moves the start of
// the right-hand quadrants to the left without changing the amount copied: with rowBytes 8 and
// overlap 1, quadrant 1 reads bytes 3 to 6 of each row. Quadrant numbers above 3 act as 0.
void CopyFromQuadrant(const uint8_t* source, uint32_t lines, uint32_t rowBytes, uint32_t quadrant,
                      uint8_t* destination, uint32_t overlap) {
    if (!source || !destination) return;
    const size_t half = rowBytes / 2, qLines = lines / 2;
    // Keeps half - overlap from wrapping below zero.
    if (overlap > half) overlap = uint32_t(half);
    size_t start = 0;
    switch (quadrant) {
    case 1: start = half - overlap; break;
    case 2: start = size_t(rowBytes) * qLines; break;
    case 3: start = size_t(rowBytes) * qLines + half - overlap; break;
    default: break;
    }
    for (size_t l = 0; l < qLines; ++l) std::memcpy(destination + l * half, source + start + l * rowBytes, half);
}

// Unlike CopyFromQuadrant, this takes the size of the quadrant, and the frame row is twice its
// row. With an overlap, a right-hand quadrant covers the last overlap bytes of the left one's
// rows, so whichever of the two is copied later wins there.
void CopyToQuadrant(const uint8_t* source, uint32_t quadrantLines, uint32_t quadrantRowBytes, uint32_t quadrant,
                    uint8_t* destination, uint32_t overlap) {
    if (!source || !destination) return;
    const size_t q = quadrantRowBytes, frameRow = 2 * q;
    if (overlap > q) overlap = uint32_t(q);
    size_t start = 0;
    switch (quadrant) {
    case 1: start = q - overlap; break;
    case 2: start = frameRow * quadrantLines; break;
    case 3: start = frameRow * quadrantLines + q - overlap; break;
    default: break;
    }
    for (size_t l = 0; l < quadrantLines; ++l) std::memcpy(destination + start + l * frameRow, source + l * q, q);
}
