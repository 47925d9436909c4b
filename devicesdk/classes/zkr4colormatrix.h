// Integer YCbCr-to-RGB matrices shared by the pixel and line converters
// (16.16 fixed point, rounded half away from zero).
#ifndef ZKR4COLORMATRIX_H
#define ZKR4COLORMATRIX_H

#include <cstdint>

namespace zkr4color {

struct Matrix {
    int32_t kY, kR, kB, kGb, kGr, added;
};

// Rows: input bits -> output bits, matrix, range.
constexpr Matrix k8to8SD = {76309, 104597, 132201, 25674, 53279, 0};
constexpr Matrix k8to8HD = {76495, 122737, 141958, 14342, 35890, 0};
constexpr Matrix k8to8SDSmpte = {65344, 89567, 113204, 21985, 45623, 16};
constexpr Matrix k8to8HDSmpte = {65503, 105100, 121559, 12281, 30733, 16};
constexpr Matrix k10to8SD = {19078, 26150, 33051, 6419, 13320, 0};
constexpr Matrix k10to8HD = {19123, 30684, 35489, 3585, 8972, 0};
constexpr Matrix k10to8SDSmpte = {16337, 22392, 28302, 5497, 11406, 16};
constexpr Matrix k10to8HDSmpte = {16375, 26275, 30389, 3070, 7683, 16};
constexpr Matrix k10to10SD = {76309, 104597, 132201, 25674, 53279, 0};
constexpr Matrix k10to10HD = {76495, 122737, 141958, 14342, 35890, 0};
constexpr Matrix k10to10SDSmpte = {65344, 89567, 113204, 21985, 45623, 64};
constexpr Matrix k10to10HDSmpte = {65503, 105100, 121559, 12281, 30733, 64};

inline int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

inline int32_t Round(int32_t value) {
    const int64_t v = value;
    return int32_t(int16_t(v >= 0 ? (v + 32768) >> 16 : -((32768 - v) >> 16)));
}

struct RGB {
    int32_t r, g, b;
};

// Inputs of 8 bits have black 16 and mid 128, of 10 bits 64 and 512.
inline RGB ToRGB(int32_t y, int32_t cb, int32_t cr, bool tenBitIn, const Matrix& m, int32_t maxOut) {
    const int32_t black = tenBitIn ? 64 : 16, mid = tenBitIn ? 512 : 128;
    const int32_t yp = (y - black) * m.kY;
    const int32_t dcb = cb - mid, dcr = cr - mid;
    RGB out;
    out.r = Clamp(Round(yp + m.kR * dcr) + m.added, maxOut);
    out.b = Clamp(Round(yp + m.kB * dcb) + m.added, maxOut);
    out.g = Clamp(Round(yp - m.kGb * dcb - m.kGr * dcr) + m.added, maxOut);
    return out;
}


}  // namespace zkr4color

#endif // ZKR4COLORMATRIX_H
