#include "transcode.h"

namespace {

struct Matrix {
    int32_t kY, kR, kB, kGb, kGr, added;
};

// Rows: input bits -> output bits, matrix, range.
const Matrix k8to8SD = {76309, 104597, 132201, 25674, 53279, 0};
const Matrix k8to8HD = {76495, 122737, 141958, 14342, 35890, 0};
const Matrix k8to8SDSmpte = {65344, 89567, 113204, 21985, 45623, 16};
const Matrix k8to8HDSmpte = {65503, 105100, 121559, 12281, 30733, 16};
const Matrix k10to8SD = {19078, 26150, 33051, 6419, 13320, 0};
const Matrix k10to8HD = {19123, 30684, 35489, 3585, 8972, 0};
const Matrix k10to8SDSmpte = {16337, 22392, 28302, 5497, 11406, 16};
const Matrix k10to8HDSmpte = {16375, 26275, 30389, 3070, 7683, 16};
const Matrix k10to10SD = {76309, 104597, 132201, 25674, 53279, 0};
const Matrix k10to10HD = {76495, 122737, 141958, 14342, 35890, 0};
const Matrix k10to10SDSmpte = {65344, 89567, 113204, 21985, 45623, 64};
const Matrix k10to10HDSmpte = {65503, 105100, 121559, 12281, 30733, 64};

inline int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

struct RGB {
    int32_t r, g, b;
};

// Inputs of 8 bits have black 16 and mid 128, of 10 bits 64 and 512.
inline RGB ToRGB(int32_t y, int32_t cb, int32_t cr, bool tenBitIn, const Matrix& m, int32_t maxOut) {
    const int32_t black = tenBitIn ? 64 : 16, mid = tenBitIn ? 512 : 128;
    const int32_t yp = (y - black) * m.kY;
    const int32_t dcb = cb - mid, dcr = cr - mid;
    RGB out;
    out.r = Clamp(FixedRound(yp + m.kR * dcr) + m.added, maxOut);
    out.b = Clamp(FixedRound(yp + m.kB * dcb) + m.added, maxOut);
    out.g = Clamp(FixedRound(yp - m.kGb * dcb - m.kGr * dcr) + m.added, maxOut);
    return out;
}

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
const ToYCbCr kHD = {{11914, 40095, 4050}, {-6388, -21595, 28073}, {28017, -25349, -2566}};
const ToYCbCr kSD = {{16828, 33039, 6416}, {-9713, -19070, 28784}, {28784, -24103, -4681}};

inline int32_t Dot(const int32_t* k, const RGBAlphaPixel* p) { return k[0] * p->Red + k[1] * p->Green + k[2] * p->Blue; }

inline void To8(const ToYCbCr& k, const RGBAlphaPixel* rgb, YCbCrPixel* out) {
    out->y = uint8_t(FixedRound(Dot(k.y, rgb)) + 16);
    out->cb = uint8_t(FixedRound(Dot(k.cb, rgb)) + 128);
    out->cr = uint8_t(FixedRound(Dot(k.cr, rgb)) + 128);
}

inline void To10(const ToYCbCr& k, const RGBAlphaPixel* rgb, YCbCr10BitPixel* out) {
    out->y = uint16_t((Dot(k.y, rgb) >> 14) + 64);
    out->cb = uint16_t(((Dot(k.cb, rgb) >> 14) + 512) & 0x3FF);
    out->cr = uint16_t(((Dot(k.cr, rgb) >> 14) + 512) & 0x3FF);
}

}  // namespace

int16_t FixedRound(int32_t value) {
    const int64_t v = value;
    return int16_t(v >= 0 ? (v + 32768) >> 16 : -((32768 - v) >> 16));
}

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
