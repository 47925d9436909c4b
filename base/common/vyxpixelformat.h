// Pixel-format numbers and the static facts about each.
#pragma once

#include <cstdint>

enum Vyx_PixelFormat : int32_t {
    Vyx_PixelFormat_Unknown = 0,
    Vyx_PixelFormat_YCbCr10 = 1,            // v210
    Vyx_PixelFormat_YCbCr8 = 2,             // 2vuy: Cb Y0 Cr Y1
    Vyx_PixelFormat_ARGB8 = 3,              // bytes B G R A
    Vyx_PixelFormat_RGBA8 = 4,              // bytes A R G B
    Vyx_PixelFormat_RGB10 = 5,
    Vyx_PixelFormat_YUY28 = 6,              // Y0 Cb Y1 Cr
    Vyx_PixelFormat_ABGR8 = 7,              // bytes R G B A
    Vyx_PixelFormat_RGB10DPX = 8,
    Vyx_PixelFormat_YCbCrDPX = 9,
    Vyx_PixelFormat_DvcPro8 = 10,
    Vyx_PixelFormat_QRez8 = 11,
    Vyx_PixelFormat_HDV8 = 12,
    Vyx_PixelFormat_RGB8Packed = 13,        // R G B
    Vyx_PixelFormat_BGR8Packed = 14,        // B G R
    Vyx_PixelFormat_YCbCrA10 = 15,
    Vyx_PixelFormat_RGB10DPXLE = 16,
    Vyx_PixelFormat_RGB12 = 17,
    Vyx_PixelFormat_ProRes = 18,
    Vyx_PixelFormat_ProResDVCPro = 19,
    Vyx_PixelFormat_ProResHDV = 20,
    Vyx_PixelFormat_RGB10Packed = 21,
    Vyx_PixelFormat_YCbCr12_444 = 22,
    Vyx_PixelFormat_YCbCr12_422 = 23,
    Vyx_PixelFormat_RGB16 = 24,
    Vyx_PixelFormat_YCbCr10_4K_RQ = 25,
    Vyx_PixelFormat_BayerDPXLJ10 = 26,
    Vyx_PixelFormat_BayerDPXLJ12 = 27,
    Vyx_PixelFormat_BayerPacked10 = 28,
    Vyx_PixelFormat_BayerPackedHS12 = 29,
    Vyx_PixelFormat_BayerPackedHS12_C12s = 30,
    Vyx_PixelFormat_Raw10 = 31,
    Vyx_PixelFormat_Raw10HS = 32,
    Vyx_PixelFormat_NumFormats = 33
};

// Anamorphic width pairs a format may carry (flags).
enum VyxScaleType : int32_t {
    VyxScaleTypeNone = 0,
    VyxScaleType1280To1920 = 1,
    VyxScaleType960To1280 = 2,
    VyxScaleType1440To1920 = 4,
    VyxScaleTypeQRez = 8,
    VyxScaleTypeDVCPro = 3,
    VyxScaleTypeHDV = 6
};

struct VyxPixelFormatEntry {
    Vyx_PixelFormat pixelFormat;
    uint32_t fourCC;  // first character in the most significant byte
    int32_t bitDepth;
    VyxScaleType scaleType;
    bool isRGB;
    const char* displayName;
};

// One row per value, indexed by the value.
extern const VyxPixelFormatEntry VyxPixelFormatTable[Vyx_PixelFormat_NumFormats];

class VyxPixelFormat {
public:
    VyxPixelFormat();
    VyxPixelFormat(Vyx_PixelFormat pixelFormat);
    virtual ~VyxPixelFormat();

    void Set(Vyx_PixelFormat pixelFormat);
    Vyx_PixelFormat Query() const;

    // A format outside the table answers the "Unknown" row.
    uint32_t QueryFourCC() const;
    const char* QueryDisplayName() const;
    bool QueryRgb() const;
    int32_t QueryBitDepth() const;
    VyxScaleType QueryScaleType() const;

    static uint32_t QueryNumberPossibleFormats();
    static bool QueryFormatAtIndex(uint32_t index, VyxPixelFormat& pixelFormat);
    static bool QueryIsScalable(uint32_t width, uint32_t fullWidth, uint32_t aspectNumerator,
                                uint32_t aspectDenominator, Vyx_PixelFormat* primaryFormat = nullptr,
                                Vyx_PixelFormat* scaledFormat = nullptr);
    static bool ConvertWidth(VyxScaleType scaleType, uint32_t width, uint32_t& outWidth);
    static bool ConvertAspect(VyxScaleType scaleType, uint32_t numerator, uint32_t denominator,
                              uint32_t& outNumerator, uint32_t& outDenominator);
    static bool QueryScaleType(int fullWidth, int width, Vyx_PixelFormat& pixelFormat, VyxScaleType& scaleType);
    static int QueryFullScaleWidth(int width, int height);
    static Vyx_PixelFormat QueryScaledPixelFormat(int width, int height);

private:
    const VyxPixelFormatEntry& Row() const;

    Vyx_PixelFormat mPixelFormat;
};
