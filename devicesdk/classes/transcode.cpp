/*
 * Converts one pixel at a time between RGB and YCbCr in fixed-point arithmetic. Towards YCbCr,
 * weights scaled by 65536 are summed and shifted down, then the black offset or chroma midpoint is
 * added. Towards RGB, ToRGB does the arithmetic and the macros stamp out one function per matrix
 * and bit depth. The code here keeps no mutable state, so calls may come in any order.
 */
#include "transcode.h"

#include "zkr4colormatrix.h"

namespace {

using namespace zkr4color;

// The casts only narrow and nothing is clamped here, so c must already lie within 0 to 255, the
// peak the callers hand to ToRGB.
inline void Put8(const RGB& c, uint8_t alpha, RGBAlphaPixel* rgb) {
    rgb->Red = uint8_t(c.r);
    rgb->Green = uint8_t(c.g);
    rgb->Blue = uint8_t(c.b);
    rgb->Alpha = alpha;
}

inline void Put10(const RGB& c, uint16_t alpha, RGBAlpha10BitPixel* rgb) {
    rgb->Red = uint16_t(c.r);
    rgb->Green = uint16_t(c.g);
    rgb->Blue = uint16_t(c.b);
    rgb->Alpha = alpha;
}

struct ToYCbCr {
    int32_t y[3], cb[3], cr[3];
};
// Rows weight red, green and blue. Chroma rows sum to nearly zero, so greys land on the midpoint:
// HD white gives 90 * 255 for cb, which rounds to 0 and yields 128.
const ToYCbCr kHD = {{11914, 40095, 4050}, {-6388, -21595, 28073}, {28017, -25349, -2566}};
const ToYCbCr kSD = {{16828, 33039, 6416}, {-9713, -19070, 28784}, {28784, -24103, -4681}};

inline int32_t Dot(const int32_t* k, const RGBAlphaPixel* p) { return k[0] * p->Red + k[1] * p->Green + k[2] * p->Blue; }

inline void To8(const ToYCbCr& k, const RGBAlphaPixel* rgb, YCbCrPixel* out) {
    out->y = uint8_t(FixedRound(Dot(k.y, rgb)) + 16);
    out->cb = uint8_t(FixedRound(Dot(k.cb, rgb)) + 128);
    out->cr = uint8_t(FixedRound(Dot(k.cr, rgb)) + 128);
}

inline void To10(const ToYCbCr& k, const RGBAlphaPixel* rgb, YCbCr10BitPixel* out) {
    // Shifting by 14 instead of 16 leaves a result four times larger, the 10-bit scale, and drops
    // the fraction without rounding. SD white: 56283 * 255 >> 14 is 875, plus 64 gives 939.
    out->y = uint16_t((Dot(k.y, rgb) >> 14) + 64);
    out->cb = uint16_t(((Dot(k.cb, rgb) >> 14) + 512) & 0x3FF);
    out->cr = uint16_t(((Dot(k.cr, rgb) >> 14) + 512) & 0x3FF);
}

}  // namespace

int16_t FixedRound(int32_t value) { return int16_t(Round(value)); }

void SDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCrPixel* ycbcr) { To8(kSD, rgb, ycbcr); }
void HDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCrPixel* ycbcr) { To8(kHD, rgb, ycbcr); }
void SDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCr10BitPixel* ycbcr) { To10(kSD, rgb, ycbcr); }
void HDConvertRGBAlphatoYCbCr(const RGBAlphaPixel* rgb, YCbCr10BitPixel* ycbcr) { To10(kHD, rgb, ycbcr); }

#define ZKR4_YCBCR8_TO_RGB8(name, matrix)                                                 \
    void name(const YCbCrAlphaPixel* in, RGBAlphaPixel* out) {                            \
        Put8(ToRGB(in->y, in->cb, in->cr, false, matrix, 255), in->Alpha, out);           \
    }
ZKR4_YCBCR8_TO_RGB8(SDConvertYCbCrtoRGB, k8to8SD)
ZKR4_YCBCR8_TO_RGB8(HDConvertYCbCrtoRGB, k8to8HD)
ZKR4_YCBCR8_TO_RGB8(SDConvertYCbCrtoRGBSmpte, k8to8SDSmpte)
ZKR4_YCBCR8_TO_RGB8(HDConvertYCbCrtoRGBSmpte, k8to8HDSmpte)

#define ZKR4_YCBCR10_TO_RGB8(name, matrix)                                                \
    void name(const YCbCr10BitAlphaPixel* in, RGBAlphaPixel* out) {                       \
        Put8(ToRGB(in->y, in->cb, in->cr, true, matrix, 255), uint8_t(in->Alpha), out);   \
    }
ZKR4_YCBCR10_TO_RGB8(SDConvert10BitYCbCrtoRGB, k10to8SD)
ZKR4_YCBCR10_TO_RGB8(HDConvert10BitYCbCrtoRGB, k10to8HD)
ZKR4_YCBCR10_TO_RGB8(SDConvert10BitYCbCrtoRGBSmpte, k10to8SDSmpte)
ZKR4_YCBCR10_TO_RGB8(HDConvert10BitYCbCrtoRGBSmpte, k10to8HDSmpte)

#define ZKR4_YCBCR10_TO_RGB10(name, matrix)                                               \
    void name(const YCbCr10BitAlphaPixel* in, RGBAlpha10BitPixel* out) {                  \
        Put10(ToRGB(in->y, in->cb, in->cr, true, matrix, 1023), in->Alpha, out);          \
    }
ZKR4_YCBCR10_TO_RGB10(SDConvert10BitYCbCrto10BitRGB, k10to10SD)
ZKR4_YCBCR10_TO_RGB10(HDConvert10BitYCbCrto10BitRGB, k10to10HD)
ZKR4_YCBCR10_TO_RGB10(SDConvert10BitYCbCrto10BitRGBSmpte, k10to10SDSmpte)
ZKR4_YCBCR10_TO_RGB10(HDConvert10BitYCbCrto10BitRGBSmpte, k10to10HDSmpte)
