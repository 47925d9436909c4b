/*
 * Checks VyxPixelFormat through tables of expected answers: the row each format looks up, the
 * indexed list of formats, and the rules that link a stored raster width to its full width. Apart
 * from the index test, each test loops over a local array of cases and streams the case's input
 * into the failure message. Outputs passed by reference or pointer are seeded first, so a refused
 * call that leaves them alone can be told from one that writes a fallback. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "vyxpixelformat.h"

namespace {

// The top byte is the first character, so 0x76323130 reads "v210". The result is four characters
// long even for zero bytes, so a code of 0 would not equal the four spaces expected of Unknown.
std::string FourCC(uint32_t code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// DvcPro8, QRez8 and HDV8 share the code "2vuy" and differ in scale type, so a four-character code
// alone does not identify a format.
TEST(VyxPixelFormat, TableRows) {
    struct { Vyx_PixelFormat f; const char* code; int depth; VyxScaleType scale; bool rgb; const char* name; } rows[] = {
        {Vyx_PixelFormat_Unknown, "    ", 0, VyxScaleTypeNone, false, "Unknown"},
        {Vyx_PixelFormat_YCbCr10, "v210", 10, VyxScaleTypeNone, false, "10 Bit YCbCr"},
        {Vyx_PixelFormat_ARGB8, "bgrA", 8, VyxScaleTypeNone, true, "8 Bit ARGB"},
        {Vyx_PixelFormat_DvcPro8, "2vuy", 8, VyxScaleTypeDVCPro, false, "DVC Pro"},
        {Vyx_PixelFormat_QRez8, "2vuy", 8, VyxScaleTypeQRez, false, "QRez"},
        {Vyx_PixelFormat_HDV8, "2vuy", 8, VyxScaleTypeHDV, false, "HDV"},
        {Vyx_PixelFormat_RGB8Packed, "rgb ", 8, VyxScaleTypeNone, true, "8 Bit RGB"},
        {Vyx_PixelFormat_RGB10DPXLE, "r10k", 10, VyxScaleTypeNone, true, "10 Bit RGB DPX LE"},
        {Vyx_PixelFormat_RGB16, "b48r", 16, VyxScaleTypeNone, true, "16 Bit RGB"},
        {Vyx_PixelFormat_BayerDPXLJ12, "    ", 12, VyxScaleTypeNone, true, "Bayer 12 Bit DPX LJ"},
        {Vyx_PixelFormat_BayerPackedHS12_C12s, "C12s", 12, VyxScaleTypeNone, true, "Bayer 12 Bit Packed HS"},
        {Vyx_PixelFormat_Raw10, "C10s", 10, VyxScaleTypeNone, true, "RAW 10 Bit"},
        {Vyx_PixelFormat_Raw10HS, "C10h", 10, VyxScaleTypeNone, true, "RAW 10 Bit HS"},
    };
    for (const auto& r : rows) {
        VyxPixelFormat pf(r.f);
        EXPECT_EQ(FourCC(pf.QueryFourCC()), r.code) << r.f;
        EXPECT_EQ(pf.QueryBitDepth(), r.depth) << r.f;
        EXPECT_EQ(pf.QueryScaleType(), r.scale) << r.f;
        EXPECT_EQ(pf.QueryRgb(), r.rgb) << r.f;
        EXPECT_STREQ(pf.QueryDisplayName(), r.name) << r.f;
    }
    // The table is indexed by the enum value: a format added to the enum without a row at the same
    // position fails here.
    for (int i = 0; i < Vyx_PixelFormat_NumFormats; ++i) {
        EXPECT_EQ(VyxPixelFormatTable[i].pixelFormat, i);
        EXPECT_NE(VyxPixelFormatTable[i].displayName, nullptr);
    }
    // Out-of-table values answer the "Unknown" row rather than reading past the table.
    VyxPixelFormat bad(static_cast<Vyx_PixelFormat>(1000));
    EXPECT_STREQ(bad.QueryDisplayName(), "Unknown");
    // The lookup falls back, but the object still reports the value it was built with.
    EXPECT_EQ(bad.Query(), 1000);
}

TEST(VyxPixelFormat, FormatAtIndex) {
    // Index 0 is YCbCr10, not Unknown, and the last of the 32 valid indexes is 31.
    EXPECT_EQ(VyxPixelFormat::QueryNumberPossibleFormats(), 32u);
    VyxPixelFormat pf(Vyx_PixelFormat_HDV8);
    EXPECT_TRUE(VyxPixelFormat::QueryFormatAtIndex(0, pf));
    EXPECT_EQ(pf.Query(), Vyx_PixelFormat_YCbCr10);
    EXPECT_TRUE(VyxPixelFormat::QueryFormatAtIndex(31, pf));
    EXPECT_EQ(pf.Query(), Vyx_PixelFormat_Raw10HS);
    EXPECT_FALSE(VyxPixelFormat::QueryFormatAtIndex(32, pf));
    // This is 4294967295 as unsigned; a bounds check that added one first would wrap to 0 and
    // accept it.
    EXPECT_FALSE(VyxPixelFormat::QueryFormatAtIndex(static_cast<uint32_t>(-1), pf));
    EXPECT_EQ(pf.Query(), Vyx_PixelFormat_Raw10HS);
}

TEST(VyxPixelFormat, IsScalable) {
    // Three outcomes are told apart: a match writes both formats, a 1:1 ratio is refused with both
    // outputs left at this value, and other refusals write Unknown to both. 720 to 960 is exactly
    // 4:3 and is still refused, so matching arithmetic is not enough.
    const Vyx_PixelFormat untouched = static_cast<Vyx_PixelFormat>(99);
    struct { uint32_t w, full, num, den; bool result; Vyx_PixelFormat primary, scaled; } cases[] = {
        {1440, 1920, 4, 3, true, Vyx_PixelFormat_YCbCr8, Vyx_PixelFormat_HDV8},
        {960, 1280, 4, 3, true, Vyx_PixelFormat_YCbCr8, Vyx_PixelFormat_HDV8},
        {1280, 1920, 3, 2, true, Vyx_PixelFormat_YCbCr8, Vyx_PixelFormat_DvcPro8},
        {1440, 1920, 1, 1, false, untouched, untouched},
        {1440, 1921, 4, 3, false, Vyx_PixelFormat_Unknown, Vyx_PixelFormat_Unknown},
        {1440, 1920, 4, 0, false, Vyx_PixelFormat_Unknown, Vyx_PixelFormat_Unknown},
        {720, 960, 4, 3, false, Vyx_PixelFormat_Unknown, Vyx_PixelFormat_Unknown},
    };
    for (const auto& c : cases) {
        Vyx_PixelFormat primary = untouched, scaled = untouched;
        EXPECT_EQ(VyxPixelFormat::QueryIsScalable(c.w, c.full, c.num, c.den, &primary, &scaled), c.result) << c.w;
        EXPECT_EQ(primary, c.primary) << c.w;
        EXPECT_EQ(scaled, c.scaled) << c.w;
    }
    // The output pointers may be omitted, and the answer stays the same.
    EXPECT_TRUE(VyxPixelFormat::QueryIsScalable(1440, 1920, 4, 3));
    EXPECT_FALSE(VyxPixelFormat::QueryIsScalable(1440, 1920, 4, 0));
}

TEST(VyxPixelFormat, WidthAndAspectConversion) {
    // Conversion works in both directions, 1440 to 1920 and back. On refusal the output receives
    // the input width rather than keeping its seed of 0.
    struct { VyxScaleType t; uint32_t in; bool ok; uint32_t out; } widths[] = {
        {VyxScaleType1440To1920, 1440, true, 1920}, {VyxScaleType1440To1920, 1920, true, 1440},
        {VyxScaleType1440To1920, 1280, false, 1280}, {VyxScaleType960To1280, 960, true, 1280},
        {VyxScaleType960To1280, 1280, true, 960},   {VyxScaleType1280To1920, 1280, true, 1920},
        {VyxScaleType1280To1920, 1920, true, 1280}, {VyxScaleTypeHDV, 1440, false, 1440},
        {VyxScaleTypeDVCPro, 1280, false, 1280},    {VyxScaleTypeQRez, 1920, false, 1920},
    };
    for (const auto& c : widths) {
        uint32_t out = 0;
        EXPECT_EQ(VyxPixelFormat::ConvertWidth(c.t, c.in, out), c.ok) << c.t << " " << c.in;
        EXPECT_EQ(out, c.out) << c.t << " " << c.in;
    }
    // Equal terms count as square pixels whatever their size: 5:5 gives 4:3, just as 1:1 does.
    // Other aspects come back unchanged with false.
    struct { VyxScaleType t; uint32_t n, d; bool ok; uint32_t on, od; } aspects[] = {
        {VyxScaleType1280To1920, 1, 1, true, 3, 2}, {VyxScaleType960To1280, 5, 5, true, 4, 3},
        {VyxScaleType1440To1920, 1, 1, true, 4, 3}, {VyxScaleType1280To1920, 16, 9, false, 16, 9},
        {VyxScaleTypeHDV, 1, 1, false, 1, 1},
    };
    for (const auto& c : aspects) {
        uint32_t on = 0, od = 0;
        EXPECT_EQ(VyxPixelFormat::ConvertAspect(c.t, c.n, c.d, on, od), c.ok) << c.t;
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(od, c.od);
    }
}

TEST(VyxPixelFormat, RasterQueries) {
    struct { int full, w; bool ok; VyxScaleType t; } types[] = {
        {1920, 1440, true, VyxScaleType1440To1920}, {1920, 1280, true, VyxScaleType1280To1920},
        {1280, 960, true, VyxScaleType960To1280},   {1920, 960, false, VyxScaleTypeNone},
    };
    for (const auto& c : types) {
        Vyx_PixelFormat pf = Vyx_PixelFormat_RGB16;
        VyxScaleType t = VyxScaleTypeQRez;
        EXPECT_EQ(VyxPixelFormat::QueryScaleType(c.full, c.w, pf, t), c.ok);
        // A refused query leaves both outputs at their seeds.
        EXPECT_EQ(pf, c.ok ? Vyx_PixelFormat_YCbCr8 : Vyx_PixelFormat_RGB16);
        EXPECT_EQ(t, c.ok ? c.t : VyxScaleTypeQRez);
    }
    // Height decides what 1280 means: with 1080 lines it is a squeezed 1920, with 720 lines it is
    // already full width.
    struct { int w, h, full; Vyx_PixelFormat scaled; } rasters[] = {
        {1280, 1080, 1920, Vyx_PixelFormat_DvcPro8}, {1440, 1080, 1920, Vyx_PixelFormat_HDV8},
        {960, 720, 1280, Vyx_PixelFormat_HDV8},      {1280, 720, 1280, Vyx_PixelFormat_Unknown},
        {1920, 1080, 1920, Vyx_PixelFormat_Unknown},
    };
    for (const auto& r : rasters) {
        EXPECT_EQ(VyxPixelFormat::QueryFullScaleWidth(r.w, r.h), r.full) << r.w << "x" << r.h;
        EXPECT_EQ(VyxPixelFormat::QueryScaledPixelFormat(r.w, r.h), r.scaled) << r.w << "x" << r.h;
    }
}

}  // namespace
