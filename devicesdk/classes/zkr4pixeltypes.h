// Pixel records of the device SDK's line utilities, components in memory order.
#ifndef ZKR4PIXELTYPES_H
#define ZKR4PIXELTYPES_H

#include <cstdint>

struct RGBAlphaPixel {
    uint8_t Blue, Green, Red, Alpha;
};
struct RGBAlpha10BitPixel {
    uint16_t Blue, Green, Red, Alpha;
};
struct RGBAlpha16BitPixel {
    uint16_t Blue, Green, Red, Alpha;
};
struct YCbCrPixel {
    uint8_t cb, y, cr;
};
struct YCbCrAlphaPixel {
    uint8_t Alpha, cr, y, cb;
};
struct YCbCr10BitPixel {
    uint16_t cb, y, cr;
};
struct YCbCr10BitAlphaPixel {
    uint16_t Alpha, cb, y, cr;
};

static_assert(sizeof(RGBAlphaPixel) == 4, "four bytes per pixel");
static_assert(sizeof(RGBAlpha10BitPixel) == 8, "four words per pixel");
static_assert(sizeof(YCbCrPixel) == 3, "three bytes per pixel");
static_assert(sizeof(YCbCr10BitPixel) == 6, "three words per pixel");

#endif // ZKR4PIXELTYPES_H
