/*
 * Describes each pixel format by one table row and answers questions about horizontally squeezed
 * line widths. A VyxPixelFormat holds just an enum value; its descriptive queries go through Row,
 * which uses that value as the index into VyxPixelFormatTable. The scaling functions use neither
 * the object nor the table: they compare widths, heights or aspect ratios with fixed cases such as
 * 1440 to 1920. The same cases recur in several of them, so a change to one usually has to be
 * carried to the others.
 */
#include "vyxpixelformat.h"

// The first character goes into the top byte, so 'v', '2', '1', '0' gives 0x76323130. The uint8_t
// casts stop a negative char from spreading its sign over the other bytes.
#define VYX_FOURCC(a, b, c, d) \
    ((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)))

namespace {
const uint32_t kNoCode = VYX_FOURCC(' ', ' ', ' ', ' ');
}

// Rows must follow the order of the enum, since Row indexes by value and doesn't check the first
// field. Codes aren't unique: '2vuy' stands in four rows that differ in scale type, so a code
// alone doesn't identify a format.
const VyxPixelFormatEntry VyxPixelFormatTable[Vyx_PixelFormat_NumFormats] = {
    {Vyx_PixelFormat_Unknown, kNoCode, 0, VyxScaleTypeNone, false, "Unknown"},
    {Vyx_PixelFormat_YCbCr10, VYX_FOURCC('v', '2', '1', '0'), 10, VyxScaleTypeNone, false, "10 Bit YCbCr"},
    {Vyx_PixelFormat_YCbCr8, VYX_FOURCC('2', 'v', 'u', 'y'), 8, VyxScaleTypeNone, false, "8 Bit YCbCr"},
    {Vyx_PixelFormat_ARGB8, VYX_FOURCC('b', 'g', 'r', 'A'), 8, VyxScaleTypeNone, true, "8 Bit ARGB"},
    {Vyx_PixelFormat_RGBA8, VYX_FOURCC('r', 'g', 'b', 'a'), 8, VyxScaleTypeNone, true, "8 Bit RGBA"},
    {Vyx_PixelFormat_RGB10, VYX_FOURCC('1', '0', 'r', 'b'), 10, VyxScaleTypeNone, true, "10 Bit RGB"},
    {Vyx_PixelFormat_YUY28, VYX_FOURCC('Y', 'U', 'Y', '2'), 8, VyxScaleTypeNone, false, "8 Bit YCbCr Alternate"},
    {Vyx_PixelFormat_ABGR8, VYX_FOURCC('a', 'r', 'g', 'B'), 8, VyxScaleTypeNone, true, "8 Bit RGBA OpenGL"},
    {Vyx_PixelFormat_RGB10DPX, VYX_FOURCC('R', '1', '0', 'k'), 10, VyxScaleTypeNone, true, "10 Bit RGB DPX"},
    {Vyx_PixelFormat_YCbCrDPX, VYX_FOURCC('d', 'p', 'x', '2'), 10, VyxScaleTypeNone, false, "10 Bit YCbCr DPX"},
    {Vyx_PixelFormat_DvcPro8, VYX_FOURCC('2', 'v', 'u', 'y'), 8, VyxScaleTypeDVCPro, false, "DVC Pro"},
    {Vyx_PixelFormat_QRez8, VYX_FOURCC('2', 'v', 'u', 'y'), 8, VyxScaleTypeQRez, false, "QRez"},
    {Vyx_PixelFormat_HDV8, VYX_FOURCC('2', 'v', 'u', 'y'), 8, VyxScaleTypeHDV, false, "HDV"},
    {Vyx_PixelFormat_RGB8Packed, VYX_FOURCC('r', 'g', 'b', ' '), 8, VyxScaleTypeNone, true, "8 Bit RGB"},
    {Vyx_PixelFormat_BGR8Packed, VYX_FOURCC('b', 'g', 'r', ' '), 8, VyxScaleTypeNone, true, "8 Bit BGR"},
    {Vyx_PixelFormat_YCbCrA10, kNoCode, 10, VyxScaleTypeNone, false, "10 Bit YCbCrA"},
    {Vyx_PixelFormat_RGB10DPXLE, VYX_FOURCC('r', '1', '0', 'k'), 10, VyxScaleTypeNone, true, "10 Bit RGB DPX LE"},
    {Vyx_PixelFormat_RGB12, kNoCode, 12, VyxScaleTypeNone, true, "RGB12"},
    {Vyx_PixelFormat_ProRes, VYX_FOURCC('a', 'c', 'p', 'n'), 10, VyxScaleTypeNone, false, "ProRes"},
    {Vyx_PixelFormat_ProResDVCPro, VYX_FOURCC('a', 'c', 'p', 'n'), 8, VyxScaleTypeDVCPro, false, "ProRes DVC Pro"},
    {Vyx_PixelFormat_ProResHDV, VYX_FOURCC('a', 'c', 'p', 'n'), 8, VyxScaleTypeHDV, false, "ProRes HDV"},
    {Vyx_PixelFormat_RGB10Packed, kNoCode, 10, VyxScaleTypeNone, true, "RGB10Pack"},
    {Vyx_PixelFormat_YCbCr12_444, kNoCode, 12, VyxScaleTypeNone, false, "12 Bit YCbCr444"},
    {Vyx_PixelFormat_YCbCr12_422, kNoCode, 12, VyxScaleTypeNone, false, "12 Bit YCbCr422"},
    {Vyx_PixelFormat_RGB16, VYX_FOURCC('b', '4', '8', 'r'), 16, VyxScaleTypeNone, true, "16 Bit RGB"},
    {Vyx_PixelFormat_YCbCr10_4K_RQ, kNoCode, 10, VyxScaleTypeNone, false, "10 Bit YCbCr 4K RQ"},
    {Vyx_PixelFormat_BayerDPXLJ10, kNoCode, 10, VyxScaleTypeNone, true, "Bayer 10 Bit DPX LJ"},
    {Vyx_PixelFormat_BayerDPXLJ12, kNoCode, 12, VyxScaleTypeNone, true, "Bayer 12 Bit DPX LJ"},
    // The 10-bit packed Bayer mosaic, named after its neighbours.
    {Vyx_PixelFormat_BayerPacked10, kNoCode, 10, VyxScaleTypeNone, true, "Bayer 10 Bit Packed"},
    {Vyx_PixelFormat_BayerPackedHS12, kNoCode, 12, VyxScaleTypeNone, true, "Bayer 12 Bit HS"},
    {Vyx_PixelFormat_BayerPackedHS12_C12s, VYX_FOURCC('C', '1', '2', 's'), 12, VyxScaleTypeNone, true,
     "Bayer 12 Bit Packed HS"},
    {Vyx_PixelFormat_Raw10, VYX_FOURCC('C', '1', '0', 's'), 10, VyxScaleTypeNone, true, "RAW 10 Bit"},
    {Vyx_PixelFormat_Raw10HS, VYX_FOURCC('C', '1', '0', 'h'), 10, VyxScaleTypeNone, true, "RAW 10 Bit HS"},
};

VyxPixelFormat::VyxPixelFormat() : mPixelFormat(Vyx_PixelFormat_Unknown) {}
VyxPixelFormat::VyxPixelFormat(Vyx_PixelFormat pixelFormat) : mPixelFormat(pixelFormat) {}
VyxPixelFormat::~VyxPixelFormat() {}

void VyxPixelFormat::Set(Vyx_PixelFormat pixelFormat) { mPixelFormat = pixelFormat; }
Vyx_PixelFormat VyxPixelFormat::Query() const { return mPixelFormat; }

const VyxPixelFormatEntry& VyxPixelFormat::Row() const {
    // The cast turns a negative value into a large one, so the single comparison below catches
    // both ends. Values out of range get row 0, the Unknown row, while Query still returns them
    // unchanged.
    const uint32_t index = static_cast<uint32_t>(mPixelFormat);
    return VyxPixelFormatTable[index < Vyx_PixelFormat_NumFormats ? index : 0];
}

uint32_t VyxPixelFormat::QueryFourCC() const { return Row().fourCC; }
const char* VyxPixelFormat::QueryDisplayName() const { return Row().displayName; }
bool VyxPixelFormat::QueryRgb() const { return Row().isRGB; }
int32_t VyxPixelFormat::QueryBitDepth() const { return Row().bitDepth; }
VyxScaleType VyxPixelFormat::QueryScaleType() const { return Row().scaleType; }

uint32_t VyxPixelFormat::QueryNumberPossibleFormats() { return Vyx_PixelFormat_NumFormats - 1; }

bool VyxPixelFormat::QueryFormatAtIndex(uint32_t index, VyxPixelFormat& pixelFormat) {
    if (index >= QueryNumberPossibleFormats()) return false;
    // Value 0 is skipped, so index 0 gives value 1 and the last index gives the last row. An index
    // out of range has returned by now with pixelFormat untouched.
    pixelFormat.Set(static_cast<Vyx_PixelFormat>(index + 1));
    return true;
}

bool VyxPixelFormat::QueryIsScalable(uint32_t width, uint32_t fullWidth, uint32_t aspectNumerator,
                                     uint32_t aspectDenominator, Vyx_PixelFormat* primaryFormat,
                                     Vyx_PixelFormat* scaledFormat) {
    // A zero denominator would reach the division below. Either output pointer may be null here
    // and at the end.
    if (aspectDenominator == 0) {
        if (primaryFormat) *primaryFormat = Vyx_PixelFormat_Unknown;
        if (scaledFormat) *scaledFormat = Vyx_PixelFormat_Unknown;
        return false;
    }
    // Square pixels need no scaling; this returns before either output is written, so the caller's
    // values stay.
    if (aspectNumerator == aspectDenominator) return false;
    bool scalable = false;
    Vyx_PixelFormat scaled = Vyx_PixelFormat_Unknown;
    // Multiplying before dividing keeps the fraction: 1440 * 4 / 3 is 1920, whereas 4 / 3 taken
    // first would be 1. The result has to equal fullWidth, and even then just the widths 960, 1280
    // and 1440 count as scalable.
    if (fullWidth == width * aspectNumerator / aspectDenominator) {
        if (width == 960 || width == 1440) {
            scalable = true;
            scaled = Vyx_PixelFormat_HDV8;
        } else if (width == 1280) {
            scalable = true;
            scaled = Vyx_PixelFormat_DvcPro8;
        }
    }
    if (primaryFormat) *primaryFormat = scalable ? Vyx_PixelFormat_YCbCr8 : Vyx_PixelFormat_Unknown;
    if (scaledFormat) *scaledFormat = scaled;
    return scalable;
}

bool VyxPixelFormat::ConvertWidth(VyxScaleType scaleType, uint32_t width, uint32_t& outWidth) {
    outWidth = width;
    uint32_t a = 0, b = 0;
    switch (scaleType) {
    case VyxScaleType1440To1920: a = 1440; b = 1920; break;
    case VyxScaleType960To1280: a = 960; b = 1280; break;
    case VyxScaleType1280To1920: a = 1280; b = 1920; break;
    default: return false;
    }
    // The conversion works in both directions, so the scale type decides: 1280 becomes 1920 under
    // VyxScaleType1280To1920 but 960 under VyxScaleType960To1280. Without a match outWidth keeps
    // the input width.
    if (width == a) {
        outWidth = b;
        return true;
    }
    if (width == b) {
        outWidth = a;
        return true;
    }
    return false;
}

bool VyxPixelFormat::ConvertAspect(VyxScaleType scaleType, uint32_t numerator, uint32_t denominator,
                                   uint32_t& outNumerator, uint32_t& outDenominator) {
    outNumerator = numerator;
    outDenominator = denominator;
    // Just square pixels are converted; on false the outputs hold the input aspect. The new ratio
    // is full width over squeezed width: 1920 / 1280 = 3 / 2, while 1920 / 1440 and 1280 / 960 are
    // both 4 / 3.
    if (numerator != denominator) return false;
    switch (scaleType) {
    case VyxScaleType1280To1920:
        outNumerator = 3;
        outDenominator = 2;
        return true;
    case VyxScaleType960To1280:
    case VyxScaleType1440To1920:
        outNumerator = 4;
        outDenominator = 3;
        return true;
    default: return false;
    }
}

bool VyxPixelFormat::QueryScaleType(int fullWidth, int width, Vyx_PixelFormat& pixelFormat,
                                    VyxScaleType& scaleType) {
    VyxScaleType type;
    if (fullWidth == 1920 && width == 1440) type = VyxScaleType1440To1920;
    else if (fullWidth == 1920 && width == 1280) type = VyxScaleType1280To1920;
    else if (fullWidth == 1280 && width == 960) type = VyxScaleType960To1280;
    else return false;
    // Reached on a match alone; otherwise both references keep what the caller had. The format set
    // here is the one QueryIsScalable calls primary, not the scaled one.
    scaleType = type;
    pixelFormat = Vyx_PixelFormat_YCbCr8;
    return true;
}

int VyxPixelFormat::QueryFullScaleWidth(int width, int height) {
    // Height tells squeezed lines from full ones: 1280 by 1080 widens to 1920, but 1280 by 720 is
    // already full and comes back as it is.
    if ((width == 1280 || width == 1440) && height == 1080) return 1920;
    if (width == 960 && height == 720) return 1280;
    return width;
}

Vyx_PixelFormat VyxPixelFormat::QueryScaledPixelFormat(int width, int height) {
    if (width == 1280 && height == 1080) return Vyx_PixelFormat_DvcPro8;
    // Gives the same format per width as QueryIsScalable, but tied to a height instead of an
    // aspect, so 1280 by 720 ends as Unknown.
    if ((width == 1440 && height == 1080) || (width == 960 && height == 720)) return Vyx_PixelFormat_HDV8;
    return Vyx_PixelFormat_Unknown;
}
