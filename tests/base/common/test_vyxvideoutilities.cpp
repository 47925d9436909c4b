/*
 * Checks the video line helpers: row sizes, packing and unpacking, colour conversion, Bayer
 * mosaics, storing a line in a frame, and cubic resampling. A line starts as unpacked 10-bit
 * samples in the order Cb, Y, Cr, Y, is converted or packed, and is then compared with worked
 * values or turned back into samples. Bounds are tested with two kinds of buffer, Guarded with
 * marker elements behind the line and Exact with none, so that AddressSanitizer sees any access
 * past the end. The final test exchanges v210 frames with the ffmpeg tool in both directions and
 * is skipped where that is not installed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "toolpeer.h"
#include "vyxtestenv.h"
#include "vyxvideoutilities.h"

namespace {

// A buffer of exactly n elements followed by guard elements that must stay
// untouched (AddressSanitizer catches the same overruns in its build).
template <typename T>
struct Guarded {
    // The vector is filled first and the tail then overwritten with 0xA5, so elements 0 to n − 1
    // hold the fill value and the 16 behind them hold the marker. The guard is counted in
    // elements: 32 bytes for uint16_t, 128 for a pixel of four 16-bit components.
    explicit Guarded(size_t n, T fill = T()) : size(n), data(n + kGuard, fill) {
        for (size_t i = n; i < n + kGuard; ++i) std::memset(&data[i], 0xA5, sizeof(T));
    }
    T* get() { return data.data(); }
    T& operator[](size_t i) { return data[i]; }
    // Compares bytes, not elements, so a write that touches part of a guard element is found too.
    // A stray write of 0xA5 itself would go unseen.
    bool GuardIntact() const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data() + size);
        for (size_t i = 0; i < kGuard * sizeof(T); ++i)
            if (bytes[i] != 0xA5) return false;
        return true;
    }
    static const size_t kGuard = 16;
    size_t size;
    std::vector<T> data;
};

// The same seed gives the same line on each run, since the output of mt19937 is fixed by the C++
// standard. Values run from 4 to 4 + 1015 = 1019, which keeps clear of the codes SDI reserves at
// both ends and lets samples pass the v210 round trip unchanged.
std::vector<uint16_t> RandomLine(uint32_t width, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> s(2 * width);
    for (auto& v : s) v = static_cast<uint16_t>(4 + rng() % 1016);
    return s;
}

TEST(VyxVideoUtilities, RowBytes) {
    // 10-bit YCbCr rows grow in blocks of 48 pixels and 128 bytes: 1280 pixels need 27 blocks,
    // 3456 bytes, and a single pixel still takes 128. RGB12 rounds down, so 3 pixels of 36 bits
    // give 13 bytes, not 13.5. Zero is the answer for formats without a row size and for width
    // zero.
    struct { Vyx_PixelFormat f; uint32_t w, bytes; } cases[] = {
        {Vyx_PixelFormat_YCbCr10, 1920, 5120}, {Vyx_PixelFormat_YCbCr10, 1280, 3456},
        {Vyx_PixelFormat_YCbCr10, 720, 1920},  {Vyx_PixelFormat_YCbCrDPX, 1, 128},
        {Vyx_PixelFormat_YCbCr8, 720, 1440},   {Vyx_PixelFormat_YUY28, 3, 6},
        {Vyx_PixelFormat_ARGB8, 10, 40},       {Vyx_PixelFormat_RGB10Packed, 10, 40},
        {Vyx_PixelFormat_RGB8Packed, 10, 30},  {Vyx_PixelFormat_RGB12, 10, 45},
        {Vyx_PixelFormat_RGB12, 3, 13},        {Vyx_PixelFormat_RGB16, 10, 60},
        {Vyx_PixelFormat_BayerPacked10, 10, 60}, {Vyx_PixelFormat_Raw10, 8, 10},
        {Vyx_PixelFormat_DvcPro8, 1920, 0},    {Vyx_PixelFormat_YCbCrA10, 1920, 0},
        {Vyx_PixelFormat_BayerPackedHS12_C12s, 1920, 0}, {static_cast<Vyx_PixelFormat>(40), 1920, 0},
        {Vyx_PixelFormat_YCbCr10, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Vyx_CalcRowBytesForFormat(c.f, c.w), c.bytes) << c.f << " " << c.w;
}

// Every line function on heap buffers of exactly the line's size: the guard
// check catches writes past the end here, AddressSanitizer catches reads and
// writes in its build.
class ExactLines : public ::testing::TestWithParam<uint32_t> {};

template <typename T>
std::vector<T> Exact(size_t n, T fill = T()) {
    // Reserving before the fill asks for n elements in one allocation with no growth slack, so the
    // sanitizer's red zone starts close behind the last element.
    std::vector<T> v;
    v.reserve(n);
    v.assign(n, fill);
    return v;
}

TEST_P(ExactLines, PackAndUnpackRoundTrip) {
    const uint32_t width = GetParam();
    const std::vector<uint16_t> line = RandomLine(width, width);
    // Three samples share a word and a partial word counts as a whole one: 5 pixels are 10 samples
    // and need (10 + 2) / 3 = 4 words.
    const uint32_t words = (2 * width + 2) / 3;
    Guarded<uint32_t> packed(words);
    Vyx_PackTo10BitYCbCrBuffer(line.data(), packed.get(), width);
    EXPECT_TRUE(packed.GuardIntact()) << "pack wrote past the line";
    // Three 10-bit samples fill 30 bits; the two on top must stay clear.
    for (uint32_t w = 0; w < words; ++w) EXPECT_EQ(packed[w] >> 30, 0u);

    // The copy has no guard elements behind it, so an unpack that reads one word too many leaves
    // the allocation instead of landing in the markers.
    std::vector<uint32_t> exactPacked(packed.get(), packed.get() + words);
    Guarded<uint16_t> out(2 * width);
    Vyx_UnPack10BitYCbCrBuffer(exactPacked.data(), out.get(), width);
    EXPECT_TRUE(out.GuardIntact()) << "unpack wrote past the line";
    EXPECT_TRUE(std::equal(line.begin(), line.end(), out.get()));

    Guarded<uint32_t> dpx(words);
    Vyx_PackTo10BitYCbCrDPXBuffer(line.data(), dpx.get(), width, false);
    EXPECT_TRUE(dpx.GuardIntact());
    // DPX puts the first sample highest: samples 0, 1 and 2 of a word sit at bits 22, 12 and 2.
    for (uint32_t n = 0; n < 2 * width; ++n)
        ASSERT_EQ((dpx[n / 3] >> (22 - 10 * (n % 3))) & 0x3FF, line[n]) << n;
    // Repacking works in place, hence the copy. It keeps the v210 order with the first sample
    // lowest, moves the samples up by two bits and swaps the bytes, so the check swaps back and
    // looks at bits 2, 12 and 22.
    std::vector<uint32_t> v210(exactPacked);
    Vyx_RePackLineDataForYCbCrDPX(v210.data(), words);
    for (uint32_t n = 0; n < 2 * width; ++n)
        ASSERT_EQ((__builtin_bswap32(v210[n / 3]) >> (2 + 10 * (n % 3))) & 0x3FF, line[n]) << n;
}

TEST_P(ExactLines, EveryLineFunctionStaysInside) {
    const uint32_t w = GetParam();
    const std::vector<uint16_t> line = RandomLine(w, w + 7);

    // From here on the converters run for their memory accesses, and the results are mostly not
    // looked at. Later calls reuse what earlier ones left: the byte line is already in YUY2 order
    // when it is converted to RGB, which changes the colours but not the bounds.
    auto samples = Exact<uint16_t>(2 * w);
    Vyx_MakeUnPacked10BitYCbCrBuffer(samples.data(), 940, 512, 512, w);
    Vyx_MaskUnPacked10BitYCbCrBuffer(samples.data(), 1, w);
    auto bytes = Exact<uint8_t>(2 * w);
    Vyx_MakeUnPacked8BitYCbCrBuffer(bytes.data(), 235, 128, 128, w);
    Vyx_ConvertLineto8BitYCbCr(line.data(), bytes.data(), w);
    Vyx_Convert8BitYCbCrToYUY2(bytes.data(), w);

    auto rgb10 = Exact<Vyx_RGBAlpha10BitPixel>(w);
    auto rgb8 = Exact<Vyx_RGBAlphaPixel>(w);
    auto rgb16 = Exact<Vyx_RGBAlpha16BitPixel>(w);
    Vyx_ConvertLineto10BitRGB(line.data(), rgb10.data(), w, true);
    Vyx_ConvertLinetoRGB(line.data(), rgb8.data(), w, false);
    Vyx_ConvertLinetoRGB(bytes.data(), rgb8.data(), w, true);
    Vyx_ConvertLineto16BitRGB(line.data(), rgb16.data(), w, false);
    Vyx_ConvertLineToYCbCr422(rgb8.data(), samples.data(), w, 0, true);

    auto words = Exact<uint32_t>(w);
    Vyx_UnPack10BitDPXtoRGBAlpha10BitPixel(words.data(), rgb10.data(), w, true);
    Vyx_UnPack10BitDPXtoRGBAlphaBitPixel(words.data(), rgb8.data(), w, false);
    // These three packers each work in place on the same pixels, so the second and third read
    // words left by the one before. That is fine for a bounds check, but the values mean nothing
    // here.
    Vyx_PackRGB10BitFor10BitRGB(rgb10.data(), w);
    Vyx_PackRGB10BitFor10BitRGBPacked(rgb10.data(), w);
    Vyx_PackRGB10BitFor10BitDPX(rgb10.data(), w, true);

    auto four = Exact<uint8_t>(4 * w, 3);
    auto three = Exact<uint8_t>(3 * w);
    Vyx_ConvertARGBToRGBA(four.data(), w);
    Vyx_ConvertARGBToABGR(four.data(), w);
    Vyx_ConvertARGBToRGB(four.data(), three.data(), w);
    Vyx_ConvertARGBToBGR(four.data(), three.data(), w);
    auto rgb48 = Exact<uint16_t>(3 * w);
    Vyx_Convert16BitARGBTo16BitRGB(rgb16.data(), rgb48.data(), w);
    // The size comes from the row-byte function, which ties the packer to it: if the packer
    // rounded an odd width up while the size rounds down, the guard would be hit.
    Guarded<uint8_t> rgb12(Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_RGB12, w));
    Vyx_Convert16BitARGBTo12BitRGBPacked(rgb16.data(), rgb12.get(), w);
    EXPECT_TRUE(rgb12.GuardIntact());

    // The four builders share one signature, so a table can pair each with the bytes its line may
    // fill. For 7 pixels that is 12 bytes at three values per word, 14 at two bytes per value, 9
    // for packed 10-bit and 11 for packed 12-bit.
    struct Mosaic {
        void (*build)(const Vyx_RGBAlpha16BitPixel*, uint8_t*, uint32_t, uint32_t, Vyx_BayerColorPhase);
        size_t bytes;
    } mosaics[] = {
        {Vyx_Convert16BitRGBtoBayer10BitDPXLJ, (w + 2) / 3 * 4u},
        {Vyx_Convert16BitRGBtoBayer12BitDPXLJ, 2u * w},
        {Vyx_Convert16BitRGBtoBayer10BitDPXPacked, (10u * w + 7) / 8},
        {Vyx_Convert16BitRGBtoBayer12BitDPXPacked, (12u * w + 7) / 8},
    };
    for (const auto& m : mosaics) {
        Guarded<uint8_t> out(m.bytes);
        m.build(rgb16.data(), out.get(), w, 1, Vyx_BayerColorPhase_GreenBlue);
        EXPECT_TRUE(out.GuardIntact()) << m.bytes;
    }

    // The dispatcher into its documented 2 × width words, and every format's
    // store into the last line of an exact frame.
    for (int f = 0; f <= Vyx_PixelFormat_NumFormats; ++f) {
        const auto format = static_cast<Vyx_PixelFormat>(f);
        const uint32_t rowBytes = Vyx_CalcRowBytesForFormat(format, w);
        // Row padding can exceed 2 × width words on narrow lines. One pixel of 10-bit YCbCr has a
        // 128-byte row, 32 words against 2, and the store below may read the full row.
        auto converted = Exact<uint32_t>(std::max<size_t>(2 * w, (rowBytes + 3) / 4));
        Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(line.data(), converted.data(), w, format);
        // Formats without a row size have still been through the dispatcher above; there is just
        // no frame to store them in.
        if (rowBytes == 0) continue;
        // Three rows are allocated and line index 2 is written, so a store that runs over its row
        // also leaves the buffer.
        auto frame = Exact<uint8_t>(size_t(rowBytes) * 3);
        WriteLineToBuffer(format, Vyx_BayerColorPhase_BlueGreen, 2, w, rowBytes, frame.data(), converted.data());
    }

    auto v210 = Exact<uint32_t>((2 * w + 2) / 3);
    Vyx_PackTo10BitYCbCrBuffer(line.data(), v210.data(), w);
    Vyx_ConvertPixelFormatToRGBA(v210.data(), rgb8.data(), w, Vyx_PixelFormat_YCbCr10, true);
    Vyx_ConvertPixelFormatToRGBA(reinterpret_cast<const uint32_t*>(bytes.data()), rgb8.data(), w,
                                 Vyx_PixelFormat_YCbCr8, true);

    // Resampling to and from other widths.
    for (uint32_t other : {1u, 7u, w, 2 * w + 1, 1920u}) {
        auto wordsIn = Exact<uint16_t>(w, 500), wordsOut = Exact<uint16_t>(other);
        Vyx_ReSampleLine(wordsIn.data(), wordsOut.data(), 0, 65535, w, other);
        EXPECT_EQ(wordsOut[other - 1], 500);
        auto pixOut = Exact<Vyx_RGBAlphaPixel>(other);
        Vyx_ReSampleLine(rgb8.data(), pixOut.data(), 0, 65535, w, other);
        // Output is written with a stride of three samples, so the last one lands at 3 × (other −
        // 1).
        auto audioIn = Exact<int16_t>(w, 32767), audioOut = Exact<int16_t>(3 * other);
        Vyx_ReSampleAudio(audioIn.data(), audioOut.data(), 0, 65535, w, other, 3);
        EXPECT_EQ(audioOut[3 * (other - 1)], 32767);
        auto yuvOut = Exact<uint16_t>(2 * other);
        Vyx_ReSampleYCbCrSampleLine(line.data(), yuvOut.data(), w, other);
        // Source and target are the same memory here, so the buffer must hold the longer of the
        // two lines.
        auto inPlace = Exact<uint16_t>(2 * std::max(w, other));
        std::copy(line.begin(), line.end(), inPlace.begin());
        Vyx_ReSampleYCbCrSampleLine(inPlace.data(), inPlace.data(), w, other);
    }
}
// Six pixels fill four v210 words. Widths 1, 2 and 5 stay below one such group, 6 and 720 fill
// groups exactly, and the others leave a partial group that the tail code must handle.
INSTANTIATE_TEST_SUITE_P(Widths, ExactLines,
                         ::testing::Values(1u, 2u, 5u, 6u, 7u, 719u, 720u, 1280u, 1281u, 1366u, 2048u, 4096u));

TEST(VyxVideoUtilities, DpxWordOrders) {
    const uint16_t s[6] = {0x3FF, 0x001, 0x155, 0x2AA, 0x000, 0x3FF};
    uint32_t le[2], be[2], v210[2];
    Vyx_PackTo10BitYCbCrDPXBuffer(s, le, 3, false);
    Vyx_PackTo10BitYCbCrDPXBuffer(s, be, 3, true);
    EXPECT_EQ(le[0], (0x3FFu << 22) | (0x001u << 12) | (0x155u << 2));
    EXPECT_EQ(be[0], __builtin_bswap32(le[0]));
    Vyx_PackTo10BitYCbCrBuffer(s, v210, 3);
    // After repacking, the first sample is the lowest field of the swapped word, whereas the DPX
    // packer above puts it highest.
    Vyx_RePackLineDataForYCbCrDPX(v210, 2);
    const uint32_t native = __builtin_bswap32(v210[0]);
    EXPECT_EQ((native >> 2) & 0x3FF, 0x3FFu);
    EXPECT_EQ((native >> 12) & 0x3FF, 0x001u);
    EXPECT_EQ((native >> 22) & 0x3FF, 0x155u);
}

TEST(VyxVideoUtilities, FillsMaskAnd8Bit) {
    const uint32_t width = 5;
    Guarded<uint16_t> line(2 * width);
    Vyx_MakeUnPacked10BitYCbCrBuffer(line.get(), 940, 100, 900, width);
    const uint16_t want[10] = {100, 940, 900, 940, 100, 940, 900, 940, 100, 940};
    EXPECT_TRUE(std::equal(want, want + 10, line.get()));
    EXPECT_TRUE(line.GuardIntact());

    // Bit 0 keeps Y, bit 1 keeps Cb and bit 2 keeps Cr; a component whose bit is clear becomes
    // neutral, 512 for chroma and 64 for luma. The value 9 is above 7 and leaves the line as it
    // is, although it has bit 0 alone of the three set.
    struct { uint16_t mask; uint16_t cb, y, cr; } masks[] = {
        {7, 100, 940, 900}, {1, 512, 940, 512}, {0, 512, 64, 512}, {2, 100, 64, 512}, {4, 512, 64, 900},
        {6, 100, 64, 900},  {9, 100, 940, 900},
    };
    for (const auto& m : masks) {
        // Masking changes the line in place, so it is filled again for each mask.
        Vyx_MakeUnPacked10BitYCbCrBuffer(line.get(), 940, 100, 900, width);
        Vyx_MaskUnPacked10BitYCbCrBuffer(line.get(), m.mask, width);
        EXPECT_EQ(line[0], m.cb) << m.mask;
        EXPECT_EQ(line[1], m.y) << m.mask;
        EXPECT_EQ(line[2], m.cr) << m.mask;
        // With five pixels, index 9 is the luma of the lone last pixel, which has a Cb but no Cr.
        EXPECT_EQ(line[9], m.y) << m.mask;
        EXPECT_TRUE(line.GuardIntact());
    }

    Guarded<uint8_t> bytes(2 * width);
    Vyx_MakeUnPacked10BitYCbCrBuffer(line.get(), 940, 100, 900, width);
    // The 8-bit value drops the two low bits: 100 becomes 25, 940 becomes 235 and 900 becomes 225.
    // The YUY2 step then swaps each chroma byte with the luma byte after it.
    Vyx_ConvertLineto8BitYCbCr(line.get(), bytes.get(), width);
    EXPECT_EQ(bytes[0], 25);
    EXPECT_EQ(bytes[1], 235);
    EXPECT_EQ(bytes[2], 225);
    Vyx_Convert8BitYCbCrToYUY2(bytes.get(), width);
    EXPECT_EQ(bytes[0], 235);
    EXPECT_EQ(bytes[1], 25);
    EXPECT_EQ(bytes[2], 235);
    EXPECT_EQ(bytes[3], 225);
    EXPECT_TRUE(bytes.GuardIntact());
    Vyx_MakeUnPacked8BitYCbCrBuffer(bytes.get(), 200, 10, 20, width);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[2], 20);
    EXPECT_EQ(bytes[9], 200);
    EXPECT_TRUE(bytes.GuardIntact());
}

TEST(VyxVideoUtilities, ColourMatrices) {
    // White differs by matrix, 1020 for SD and 1022 for HD. The 8-bit results are rounded, not
    // cut: SD mid grey is 510 in ten bits, and 510 / 4 = 127.5 gives 128. In the last row red and
    // blue fall below zero and clamp, while green stays at 273.
    struct { uint16_t y, cb, cr; bool sd; uint16_t r10, g10, b10; uint8_t r8, g8, b8; } cases[] = {
        {940, 512, 512, true, 1020, 1020, 1020, 255, 255, 255},
        {940, 512, 512, false, 1022, 1022, 1022, 255, 255, 255},
        {64, 512, 512, true, 0, 0, 0, 0, 0, 0},
        {64, 512, 512, false, 0, 0, 0, 0, 0, 0},
        {502, 512, 512, true, 510, 510, 510, 128, 128, 128},
        {502, 512, 512, false, 511, 511, 511, 128, 128, 128},
        {4, 64, 64, false, 0, 273, 0, 0, 68, 0},  // below black, green clamps nothing
    };
    for (const auto& c : cases) {
        const Vyx_YCbCr10BitAlphaPixel in = {300, c.cb, c.y, c.cr};
        Vyx_RGBAlpha10BitPixel p10;
        Vyx_RGBAlphaPixel p8;
        (c.sd ? Vyx_SDConvert10BitYCbCrto10BitRGB : Vyx_HDConvert10BitYCbCrto10BitRGB)(&in, &p10);
        (c.sd ? Vyx_SDConvert10BitYCbCrtoRGB : Vyx_HDConvert10BitYCbCrtoRGB)(&in, &p8);
        EXPECT_EQ(p10.Red, c.r10) << c.y << " sd " << c.sd;
        EXPECT_EQ(p10.Green, c.g10) << c.y << " sd " << c.sd;
        EXPECT_EQ(p10.Blue, c.b10) << c.y << " sd " << c.sd;
        EXPECT_EQ(p10.Alpha, 300);
        EXPECT_EQ(p8.Red, c.r8) << c.y << " sd " << c.sd;
        EXPECT_EQ(p8.Green, c.g8) << c.y << " sd " << c.sd;
        EXPECT_EQ(p8.Blue, c.b8) << c.y << " sd " << c.sd;
        EXPECT_EQ(p8.Alpha, 255);  // 300 is held to the byte
    }
    // The expected values come from the integer matrices, not from ideal colour. SD white lands on
    // 939, and the HD matrix gives 936 with both chroma values one above neutral at 513.
    struct { uint8_t r, g, b; bool hd; uint16_t y, cb, cr; } toYuv[] = {
        {255, 255, 255, false, 939, 512, 512}, {255, 255, 255, true, 936, 513, 513},
        {0, 0, 0, false, 64, 512, 512},        {0, 0, 0, true, 64, 512, 512},
        {255, 0, 0, true, 249, 412, 948},      {0, 255, 0, true, 688, 175, 117},
        {0, 0, 255, true, 127, 948, 472},      {255, 0, 255, true, 312, 849, 908},
        {235, 235, 140, true, 844, 350, 528},
    };
    for (const auto& c : toYuv) {
        // Pixels are stored blue first, so the table's R, G, B order is turned round here.
        const Vyx_RGBAlphaPixel in = {c.b, c.g, c.r, 0};
        Vyx_YCbCr10BitPixel out;
        (c.hd ? Vyx_HDConvertRGBAlphatoYCbCr : Vyx_SDConvertRGBAlphatoYCbCr)(&in, &out);
        EXPECT_EQ(out.y, c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(out.cb, c.cb) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(out.cr, c.cr) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(VyxVideoUtilities, LineConvertersStayInsideOddLines) {
    for (uint32_t width : {1u, 2u, 3u, 7u, 1920u}) {
        std::vector<uint16_t> line(2 * width);
        Vyx_MakeUnPacked10BitYCbCrBuffer(line.data(), 940, 512, 512, width);
        Guarded<Vyx_RGBAlpha10BitPixel> rgb10(width);
        Guarded<Vyx_RGBAlphaPixel> rgb8(width);
        Guarded<Vyx_RGBAlpha16BitPixel> rgb16(width);
        Vyx_ConvertLineto10BitRGB(line.data(), rgb10.get(), width, true);
        Vyx_ConvertLinetoRGB(line.data(), rgb8.get(), width, false);
        Vyx_ConvertLineto16BitRGB(line.data(), rgb16.get(), width, false);
        EXPECT_TRUE(rgb10.GuardIntact() && rgb8.GuardIntact() && rgb16.GuardIntact()) << width;
        // White tells the matrices apart: 1020 shows that true selected SD, and the 16-bit call
        // with false yields the HD value 1022, moved up six bits.
        EXPECT_EQ(rgb10[width - 1].Red, 1020) << width;
        EXPECT_EQ(rgb10[width - 1].Alpha, 940) << width;
        EXPECT_EQ(rgb8[width - 1].Green, 255) << width;
        EXPECT_EQ(rgb16[width - 1].Blue, 1022 << 6) << width;
        std::vector<uint8_t> bytes(2 * width);
        Vyx_ConvertLineto8BitYCbCr(line.data(), bytes.data(), width);
        Guarded<Vyx_RGBAlphaPixel> from8(width);
        Vyx_ConvertLinetoRGB(bytes.data(), from8.get(), width, true);
        EXPECT_TRUE(from8.GuardIntact());
        EXPECT_EQ(from8[0].Red, 255);
    }
}

TEST(VyxVideoUtilities, OddPixelChromaIsAveragedWithTheNextPair) {
    // Two pairs: Cr 512 then 960; the first odd pixel sees the mean (736).
    const uint16_t line[8] = {512, 502, 512, 502, 512, 502, 960, 502};
    // The line is mid grey in luma with neutral Cb, so red is the component that shows which Cr
    // was used.
    Vyx_RGBAlpha10BitPixel px[4];
    Vyx_ConvertLineto10BitRGB(line, px, 4, false);
    Vyx_RGBAlpha10BitPixel expected;
    // The expected pixel goes through the single-pixel HD converter, the matrix that false selects
    // above. Comparing with it tests the chroma averaging alone: (512 + 960) / 2 = 736.
    const Vyx_YCbCr10BitAlphaPixel mid = {940, 512, 502, 736};
    Vyx_HDConvert10BitYCbCrto10BitRGB(&mid, &expected);
    EXPECT_EQ(px[1].Red, expected.Red);
    EXPECT_EQ(px[0].Red, 511);
    // The last pair repeats its own chroma.
    const Vyx_YCbCr10BitAlphaPixel last = {940, 512, 502, 960};
    Vyx_HDConvert10BitYCbCrto10BitRGB(&last, &expected);
    EXPECT_EQ(px[3].Red, expected.Red);
}

TEST(VyxVideoUtilities, RgbToYCbCrLine) {
    const Vyx_RGBAlphaPixel px[3] = {{0, 0, 255, 0}, {255, 255, 255, 0}, {0, 255, 0, 0}};
    // Room for exactly five pixels, prefilled with 7. The first call may touch samples 0 to 3
    // only, and the second ends on sample 9, so a Cr for the last pixel would hit the guard.
    Guarded<uint16_t> out(10, 7);
    Vyx_ConvertLineToYCbCr422(px, out.get(), 2, 1, true);  // start 1 rounds down to 0
    EXPECT_EQ(out[0], 412);
    EXPECT_EQ(out[1], 249);
    // The pair takes its chroma from the first pixel: 948 is the Cr of red, and white adds only
    // its luma.
    EXPECT_EQ(out[2], 948);
    EXPECT_EQ(out[3], 936);
    EXPECT_EQ(out[4], 7);
    // Red, white, green from pixel 2 on; green is a lone last pixel: Cb and Y only.
    Vyx_ConvertLineToYCbCr422(px, out.get(), 3, 2, false);
    // The shift rounds towards minus infinity: −9713 × 255 / 16384 is about −151.2 and becomes
    // −152, so Cb is 360. Dividing instead of shifting would give 361.
    EXPECT_EQ(out[4], ((-9713 * 255) >> 14) + 512);
    EXPECT_EQ(out[5], ((16828 * 255) >> 14) + 64);
    EXPECT_EQ(out[6], ((28784 * 255) >> 14) + 512);
    EXPECT_EQ(out[7], 939);
    EXPECT_EQ(out[8], ((-19070 * 255) >> 14) + 512);
    EXPECT_EQ(out[9], ((33039 * 255) >> 14) + 64);
    EXPECT_TRUE(out.GuardIntact()) << "the lone last pixel has no Cr slot";
}

TEST(VyxVideoUtilities, RgbWordLayouts) {
    const Vyx_RGBAlpha10BitPixel px = {0x155 /*B*/, 0x2AA /*G*/, 0x3FF /*R*/, 0};
    // The packed form keeps the upper eight bits of each component in its own byte and gathers the
    // lower two bits of all three in the top byte: 0x155, 0x2AA and 0x3FF leave 1, 2 and 3 there.
    // The lambdas fix the byte-order argument, so the DPX packer fits the two-argument pointer.
    struct { const char* name; void (*pack)(Vyx_RGBAlpha10BitPixel*, uint32_t); uint32_t want; } cases[] = {
        {"10rb", Vyx_PackRGB10BitFor10BitRGB, 0x3FFu | (0x2AAu << 10) | (0x155u << 20)},
        {"packed", Vyx_PackRGB10BitFor10BitRGBPacked,
         (0x155u >> 2) | ((0x2AAu >> 2) << 8) | ((0x3FFu >> 2) << 16) | (1u << 24) | (2u << 26) | (3u << 28)},
        {"R10k", [](Vyx_RGBAlpha10BitPixel* p, uint32_t w) { Vyx_PackRGB10BitFor10BitDPX(p, w, true); },
         __builtin_bswap32((0x3FFu << 22) | (0x2AAu << 12) | (0x155u << 2))},
        {"r10k", [](Vyx_RGBAlpha10BitPixel* p, uint32_t w) { Vyx_PackRGB10BitFor10BitDPX(p, w, false); },
         (0x3FFu << 22) | (0x2AAu << 12) | (0x155u << 2)},
    };
    for (const auto& c : cases) {
        Vyx_RGBAlpha10BitPixel line[3] = {px, px, px};
        c.pack(line, 3);
        uint32_t words[3];
        // Packing is done over the pixels themselves. Three words end up at the front of the pixel
        // array and are copied out, since reading them through a uint32_t pointer would break the
        // aliasing rules.
        std::memcpy(words, line, sizeof words);
        for (uint32_t w : words) EXPECT_EQ(w, c.want) << c.name;
    }
    const uint32_t dpx[2] = {(0x3FFu << 22) | (0x2AAu << 12) | (0x155u << 2),
                             __builtin_bswap32((0x3FFu << 22) | (0x2AAu << 12) | (0x155u << 2))};
    // The 10-bit unpack leaves alpha alone, which the 77 proves; the 8-bit unpack below sets it to
    // 255.
    Vyx_RGBAlpha10BitPixel back[1] = {{0, 0, 0, 77}};
    Vyx_UnPack10BitDPXtoRGBAlpha10BitPixel(&dpx[1], back, 1, true);
    EXPECT_EQ(back[0].Red, 0x3FF);
    EXPECT_EQ(back[0].Green, 0x2AA);
    EXPECT_EQ(back[0].Blue, 0x155);
    EXPECT_EQ(back[0].Alpha, 77);
    Vyx_RGBAlphaPixel b8;
    Vyx_UnPack10BitDPXtoRGBAlphaBitPixel(&dpx[0], &b8, 1, false);
    EXPECT_EQ(b8.Red, 0xFF);
    EXPECT_EQ(b8.Green, 0xAA);
    EXPECT_EQ(b8.Blue, 0x55);
    EXPECT_EQ(b8.Alpha, 255);
}

TEST(VyxVideoUtilities, ByteReorders) {
    // Going by position, the first function reverses all four bytes of a pixel and the second
    // swaps bytes 0 and 2 and leaves the fourth in place.
    uint8_t p[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Vyx_ConvertARGBToRGBA(p, 2);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    uint8_t q[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Vyx_ConvertARGBToABGR(q, 2);
    EXPECT_EQ(std::vector<uint8_t>(q, q + 8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
    uint8_t r[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Source and destination are the same array. That works going forward because pixel n is
    // written at 3n and read at 4n, so the write never gets ahead, provided the pixel is read
    // before its three bytes are stored.
    Vyx_ConvertARGBToRGB(r, r, 2);
    EXPECT_EQ(std::vector<uint8_t>(r, r + 6), (std::vector<uint8_t>{3, 2, 1, 7, 6, 5}));
    uint8_t s[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Vyx_ConvertARGBToBGR(s, s, 2);
    EXPECT_EQ(std::vector<uint8_t>(s, s + 6), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));

    Vyx_RGBAlpha16BitPixel px[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    Vyx_Convert16BitARGBTo16BitRGB(px, reinterpret_cast<uint16_t*>(px), 2);
    uint16_t words[6];
    std::memcpy(words, px, sizeof words);
    EXPECT_EQ(std::vector<uint16_t>(words, words + 6), (std::vector<uint16_t>{3, 2, 1, 7, 6, 5}));
}

TEST(VyxVideoUtilities, TwelveBitPacking) {
    // R, G, B of pixel 0 then pixel 1 as a little-endian stream of 12-bit values.
    const Vyx_RGBAlpha16BitPixel px[3] = {{0x3330, 0x2220, 0x1110, 0}, {0x6660, 0x5550, 0x4440, 0},
                                          {0xFFF0, 0xFFF0, 0xFFF0, 0}};
    // Three pixels take 13.5 bytes but the row has 13. The upper half byte of the last blue value
    // therefore has no place, and the guard shows that it is not written.
    Guarded<uint8_t> out(Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_RGB12, 3));
    Vyx_Convert16BitARGBTo12BitRGBPacked(px, out.get(), 3);
    const uint8_t want[9] = {0x11, 0x21, 0x22, 0x33, 0x43, 0x44, 0x55, 0x65, 0x66};
    EXPECT_TRUE(std::equal(want, want + 9, out.get()));
    EXPECT_EQ(out[9], 0xFF);
    EXPECT_EQ(out[12], 0xFF);
    EXPECT_TRUE(out.GuardIntact());
    // In place over the 16-bit pixels.
    Vyx_RGBAlpha16BitPixel inPlace[2] = {px[0], px[1]};
    // Two pixels shrink from 16 bytes to 9, so the output stays behind the input still to be read.
    Vyx_Convert16BitARGBTo12BitRGBPacked(inPlace, reinterpret_cast<uint8_t*>(inPlace), 2);
    EXPECT_EQ(std::memcmp(inPlace, want, 9), 0);
}

TEST(VyxVideoUtilities, BayerMosaics) {
    const uint32_t width = 4;
    std::vector<Vyx_RGBAlpha16BitPixel> px(width);
    // Each component has its own base value, and neighbouring columns differ by 0x40, one step in
    // ten bits. A wrong component or a wrong column therefore shows up in the 10-bit as well as
    // the 12-bit layouts.
    for (uint32_t x = 0; x < width; ++x)
        px[x] = {static_cast<uint16_t>(0x3000 + x * 0x40), static_cast<uint16_t>(0x2000 + x * 0x40),
                 static_cast<uint16_t>(0x1000 + x * 0x40), 0};  // B, G, R
    // Components kept at (x = 0, 1) on an even and an odd line, per phase.
    struct { Vyx_BayerColorPhase phase; char even0, even1, odd0, odd1; } phases[] = {
        {Vyx_BayerColorPhase_RedGreen, 'R', 'G', 'G', 'B'}, {Vyx_BayerColorPhase_GreenRed, 'G', 'R', 'B', 'G'},
        {Vyx_BayerColorPhase_BlueGreen, 'B', 'G', 'G', 'R'}, {Vyx_BayerColorPhase_GreenBlue, 'G', 'B', 'R', 'G'},
        {static_cast<Vyx_BayerColorPhase>(9), 'R', 'G', 'G', 'B'},
    };
    auto value = [&](char c, uint32_t x) -> uint16_t {
        return c == 'R' ? px[x].Red : (c == 'G' ? px[x].Green : px[x].Blue);
    };
    // The last table row holds a phase value outside the named ones and expects the red-green
    // pattern, so that is the fallback.
    for (const auto& p : phases) {
        for (uint32_t line = 0; line < 2; ++line) {
            const char c0 = line ? p.odd0 : p.even0, c1 = line ? p.odd1 : p.even1;
            Guarded<uint8_t> lj12(2 * width);
            Vyx_Convert16BitRGBtoBayer12BitDPXLJ(px.data(), lj12.get(), width, line, p.phase);
            uint16_t w16[2];
            std::memcpy(w16, lj12.get(), 4);
            // The 16-bit value is expected whole in its word, with no shift.
            EXPECT_EQ(w16[0], value(c0, 0)) << p.phase << " line " << line;
            EXPECT_EQ(w16[1], value(c1, 1)) << p.phase << " line " << line;
            EXPECT_TRUE(lj12.GuardIntact());

            Guarded<uint8_t> lj10((width + 2) / 3 * 4);
            Vyx_Convert16BitRGBtoBayer10BitDPXLJ(px.data(), lj10.get(), width, line, p.phase);
            uint32_t word;
            std::memcpy(&word, lj10.get(), 4);
            // Values fill the word from the bottom, starting above two zero bits: the first at bit
            // 2, the next at bit 12, each cut to ten bits.
            EXPECT_EQ((word >> 2) & 0x3FF, value(c0, 0) >> 6u);
            EXPECT_EQ((word >> 12) & 0x3FF, value(c1, 1) >> 6u);
            EXPECT_EQ(word & 3, 0u);
            EXPECT_TRUE(lj10.GuardIntact());

            // Four values of 10 bits make exactly 5 bytes. The first takes all of byte 0 and the
            // two low bits of byte 1.
            Guarded<uint8_t> p10(5);
            Vyx_Convert16BitRGBtoBayer10BitDPXPacked(px.data(), p10.get(), width, line, p.phase);
            const uint32_t first10 = p10[0] | ((p10[1] & 0x3u) << 8);
            EXPECT_EQ(first10, value(c0, 0) >> 6u);
            EXPECT_TRUE(p10.GuardIntact());

            // Four values of 12 bits make 6 bytes. The second starts at bit 12, so it is the upper
            // half of byte 1 followed by byte 2.
            Guarded<uint8_t> p12(6);
            Vyx_Convert16BitRGBtoBayer12BitDPXPacked(px.data(), p12.get(), width, line, p.phase);
            const uint32_t second12 = (p12[1] >> 4) | (p12[2] << 4);
            EXPECT_EQ(second12, value(c1, 1) >> 4u);
            EXPECT_TRUE(p12.GuardIntact());
        }
    }
}

TEST(VyxVideoUtilities, WriteLineToBufferPitches) {
    const uint32_t width = 1920;
    // The Bayer formats store lines at a pitch of their own, not at the calculated row size. At
    // 1920 pixels the packed 10-bit format steps by 2560 bytes, while its row size at 6 bytes per
    // pixel is 11520.
    struct { Vyx_PixelFormat f; size_t offsetOfLine3; } cases[] = {
        {Vyx_PixelFormat_BayerPackedHS12, 3 * 2880}, {Vyx_PixelFormat_BayerDPXLJ10, 3 * 2560},
        {Vyx_PixelFormat_BayerPacked10, 3 * 2560},   {Vyx_PixelFormat_BayerDPXLJ12, 3 * 3840},
        {Vyx_PixelFormat_YCbCr10, 3 * 5120},         {Vyx_PixelFormat_ARGB8, 3 * 7680},
    };
    std::vector<uint16_t> samples(2 * width);
    Vyx_MakeUnPacked10BitYCbCrBuffer(samples.data(), 940, 512, 512, width);
    for (const auto& c : cases) {
        const uint32_t rowBytes = Vyx_CalcRowBytesForFormat(c.f, width);
        std::vector<uint32_t> converted(2 * width, 0);
        Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(samples.data(), converted.data(), width, c.f);
        std::vector<uint8_t> frame(rowBytes * 4, 0xEE);
        WriteLineToBuffer(c.f, Vyx_BayerColorPhase_RedGreen, 3, width, rowBytes, frame.data(), converted.data());
        // The frame is filled with 0xEE, and the first byte that changed marks where the line was
        // stored. Starting from the frame size makes a store that wrote nothing fail the
        // comparison.
        size_t first = frame.size();
        for (size_t i = 0; i < frame.size(); ++i)
            if (frame[i] != 0xEE) {
                first = i;
                break;
            }
        EXPECT_EQ(first, c.offsetOfLine3) << c.f;
    }
}

TEST(VyxVideoUtilities, DispatcherFormats) {
    const uint32_t width = 1920;  // HD matrix
    std::vector<uint16_t> white(2 * width);
    Vyx_MakeUnPacked10BitYCbCrBuffer(white.data(), 940, 512, 512, width);
    // White in HD is 1022 per component. Moved up six bits that is 0xFF80, stored as 80 FF. Three
    // 10-bit fields give 0x3FEFFBFE, which reads FE FB EF 3F in little-endian memory.
    struct { Vyx_PixelFormat f; std::vector<uint8_t> firstBytes; } cases[] = {
        {Vyx_PixelFormat_YCbCr8, {128, 235, 128, 235}},
        {Vyx_PixelFormat_YUY28, {235, 128, 235, 128}},
        {Vyx_PixelFormat_ARGB8, {255, 255, 255, 255}},
        {Vyx_PixelFormat_RGB8Packed, {255, 255, 255, 255, 255, 255}},
        {Vyx_PixelFormat_RGB16, {0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF}},
        {Vyx_PixelFormat_RGB10, {0xFE, 0xFB, 0xEF, 0x3F}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> out(2 * width, 0);
        Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(white.data(), out.data(), width, c.f);
        const auto* b = reinterpret_cast<const uint8_t*>(out.data());
        EXPECT_EQ(std::vector<uint8_t>(b, b + c.firstBytes.size()), c.firstBytes) << c.f;
    }
    // Formats without a layout write nothing.
    std::vector<uint32_t> untouched(2 * width, 0x12345678);
    Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(white.data(), untouched.data(), width, Vyx_PixelFormat_ProRes);
    EXPECT_EQ(untouched[0], 0x12345678u);

    // And back to RGBA from v210 and 8-bit 4:2:2.
    std::vector<uint32_t> v210(2 * width);
    Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(white.data(), v210.data(), width, Vyx_PixelFormat_YCbCr10);
    std::vector<Vyx_RGBAlphaPixel> rgba(width);
    Vyx_ConvertPixelFormatToRGBA(v210.data(), rgba.data(), width, Vyx_PixelFormat_YCbCr10, false);
    EXPECT_EQ(rgba[width - 1].Red, 255);
    EXPECT_EQ(rgba[width - 1].Blue, 255);
}

TEST(VyxVideoUtilities, CubicKernel) {
    // The kernel table has 32 steps per pixel with its centre at index 64, where the weight is
    // 65536, or 1.0. It is zero one and two pixels away. Half a pixel out it is 36864 (9/16), and
    // one and a half pixels out −4096 (−1/16).
    EXPECT_EQ(CubicCoef[64], 65536);
    EXPECT_EQ(CubicCoef[32], 0);
    EXPECT_EQ(CubicCoef[96], 0);
    EXPECT_EQ(CubicCoef[16], -4096);
    EXPECT_EQ(CubicCoef[48], 36864);
    EXPECT_EQ(CubicCoef[0], 0);
    EXPECT_EQ(CubicCoef[128], 0);
    // The four weights of each phase must add up to exactly 1.0, otherwise a flat line would
    // change brightness from pixel to pixel. At phase 16 they are −1/16, 9/16, 9/16 and −1/16.
    for (int phase = 0; phase < 32; ++phase)
        EXPECT_EQ(CubicCoef[32 - phase] + CubicCoef[64 - phase] + CubicCoef[96 - phase] + CubicCoef[128 - phase],
                  65536)
            << phase;

    // Each call points at the second of four samples because the kernel also reads one before and
    // two after. Video words are held to 4 through 1019, so 1023 and 0 are pulled in.
    const uint16_t flat[4] = {500, 500, 500, 500}, high[4] = {1023, 1023, 1023, 1023}, low[4] = {0, 0, 0, 0};
    for (int16_t phase : {0, 7, 16, 31}) {
        EXPECT_EQ(CubicInterPolateWord(flat + 1, phase), 500);
        EXPECT_EQ(CubicInterPolateWord(high + 1, phase), 1019);
        EXPECT_EQ(CubicInterPolateWord(low + 1, phase), 4);
    }
    const int16_t audioLow[4] = {-32768, -32768, -32768, -32768};
    // Audio is held to a symmetric range, so −32768 comes back as −32767.
    EXPECT_EQ(CubicInterPolateAudioWord(audioLow + 1, 0), -32767);
    // Full-scale alternation overshoots far past 16 bits (and past 32 bits
    // before the shift); it clamps instead of wrapping.
    const int16_t alternate[4] = {-32768, 32767, 32767, -32768};
    // Halfway between the two high samples the sum is about 18/16 × 32767 + 2/16 × 32768, roughly
    // 40959, and is held at 32767.
    EXPECT_EQ(CubicInterPolateAudioWord(alternate + 1, 16), 32767);
    const int16_t alternateLow[4] = {32767, -32768, -32768, 32767};
    EXPECT_EQ(CubicInterPolateAudioWord(alternateLow + 1, 16), -32767);
    const int16_t ramp[4] = {0, 100, 200, 300};
    EXPECT_EQ(CubicInterPolateAudioWord(ramp + 1, 16), 150);
    const Vyx_RGBAlphaPixel edge[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    const Vyx_RGBAlphaPixel mid = CubicInterPolate(edge + 1, 16);
    // The exact value is 127.5, and the fraction is cut, not rounded.
    EXPECT_EQ(mid.Red, 127);

    // Halves round away from zero on both sides: 32768 is 0.5 and gives 1, −32768 gives −1.
    // FixedTrunc below goes towards minus infinity instead, so −1 stays −1.
    struct { int32_t x; int16_t r; } rounds[] = {
        {0, 0}, {32768, 1}, {32767, 0}, {-32768, -1}, {-32767, 0}, {3 * 65536 + 40000, 4}, {-(3 * 65536 + 40000), -4},
    };
    for (const auto& r : rounds) EXPECT_EQ(Vyx_FixedRound(r.x), r.r) << r.x;
    EXPECT_EQ(FixedTrunc(-1), -1);
    EXPECT_EQ(FixedTrunc(65536 * 5 + 65535), 5);
}

// Resamplers read and write only inside the lines (exact-size buffers with
// guards) and keep a flat line flat.
TEST(VyxVideoUtilities, ResamplersStayInsideTheLine) {
    // The pairs cover widening, narrowing and lines of one pixel, where the kernel's neighbours
    // all lie outside the line and must be replaced by pixels inside it.
    struct { int32_t from, to; } sizes[] = {{1920, 2048}, {2048, 1920}, {720, 1920}, {7, 3}, {1, 5}, {5, 1}};
    for (const auto& s : sizes) {
        Guarded<uint16_t> src(s.from, 700);
        Guarded<uint16_t> dst(s.to, 0);
        Vyx_ReSampleLine(src.get(), dst.get(), 0, 65535, s.from, s.to);
        EXPECT_TRUE(dst.GuardIntact()) << s.from << "->" << s.to;
        EXPECT_TRUE(src.GuardIntact());
        for (int32_t i = 0; i < s.to; ++i) EXPECT_EQ(dst[i], 700) << i;

        Guarded<Vyx_RGBAlphaPixel> rgbSrc(s.from, {10, 20, 30, 40});
        Guarded<Vyx_RGBAlphaPixel> rgbDst(s.to, {0, 0, 0, 0});
        // Here the end position is the source width itself; the call above passed 65535 for the
        // same full span.
        Vyx_ReSampleLine(rgbSrc.get(), rgbDst.get(), 0, static_cast<uint16_t>(s.from), s.from, s.to);
        EXPECT_TRUE(rgbDst.GuardIntact());
        EXPECT_EQ(rgbDst[s.to - 1].Red, 30);
        EXPECT_EQ(rgbDst[0].Alpha, 40);

        Guarded<int16_t> aSrc(s.from, -1234);
        Guarded<int16_t> aDst(2 * s.to, 0);
        Vyx_ReSampleAudio(aSrc.get(), aDst.get(), 0, static_cast<uint16_t>(s.from), s.from, s.to, 2);
        EXPECT_TRUE(aDst.GuardIntact());
        EXPECT_EQ(aDst[2 * (s.to - 1)], -1234);
        // With a stride of two only every second sample is written, so the other channel keeps its
        // zero.
        EXPECT_EQ(aDst[1], 0);

        Guarded<uint16_t> line(2 * std::max(s.from, s.to));
        Vyx_MakeUnPacked10BitYCbCrBuffer(line.get(), 600, 300, 800, s.from);
        Vyx_ReSampleYCbCrSampleLine(line.get(), line.get(), s.from, s.to);
        EXPECT_TRUE(line.GuardIntact());
        EXPECT_EQ(line[1], 600);
        EXPECT_EQ(line[2 * s.to - 1], 600);
        EXPECT_EQ(line[0], 300);
        if (s.to >= 2 && s.from >= 2) {  // a one-pixel line has no Cr
            EXPECT_EQ(line[2], 800);
        }
    }
    // A partial span writes only its part of the destination.
    std::vector<uint16_t> src(100, 500), dst(200, 1);
    // Positions 50 to 100 count in source pixels. Doubling the width maps them to output pixels
    // 100 to 199, so 99 keeps its old value.
    Vyx_ReSampleLine(src.data(), dst.data(), 50, 100, 100, 200);
    EXPECT_EQ(dst[99], 1);
    EXPECT_EQ(dst[100], 500);
    EXPECT_EQ(dst[199], 500);
}

// The kernel reproduces a straight line; only the truncation of the 16.16
// result and the 1/32-pixel phase steps take it down by at most one code.
TEST(VyxVideoUtilities, YCbCrResampleFollowsARamp) {
    const int32_t n = 720, m = 1920;
    // The line is resampled in place from 720 to 1920 pixels, so the buffer is sized for the
    // longer result.
    std::vector<uint16_t> line(2 * m);
    for (int32_t i = 0; i < n; ++i) {
        line[2 * i] = static_cast<uint16_t>(100 + i / 2);  // chroma pixel i / 2 of its own array
        line[2 * i + 1] = static_cast<uint16_t>(100 + i);
    }
    Vyx_ReSampleYCbCrSampleLine(line.data(), line.data(), n, m);
    // The ends are left out because the kernel lacks real neighbours there and the ramp bends.
    for (int32_t i = 4; i < m - 8; ++i) {
        const double at = i * double(n) / m;
        // Output pixel 10 lies at 10 × 720 / 1920 = 3.75, so its luma may be 103 but not 104. The
        // lower limit allows one code for truncation and 1/32 for the phase step, rounded up to
        // 1.05; 1e-9 covers floating-point error.
        ASSERT_LE(line[2 * i + 1], 100 + at + 1e-9) << i;
        ASSERT_GE(line[2 * i + 1], 100 + at - 1.05) << i;
    }
    for (int32_t i = 4; i < m / 2 - 8; ++i) {
        const double at = i * double(n) / m;  // chroma position in chroma samples
        const double cb = 100 + at, cr = 100 + at;
        // The same one-sided error, written as a centre half a code lower with a tolerance on both
        // sides.
        ASSERT_NEAR(line[4 * i], cb - 0.5, 0.56) << i;
        ASSERT_NEAR(line[4 * i + 2], cr - 0.5, 0.56) << i;
    }
}

// --- FFmpeg as the v210 peer ---

class V210Ffmpeg : public ::testing::TestWithParam<uint32_t> {};

// Our packed lines decode in FFmpeg to the same samples, and FFmpeg's packed
// lines unpack here to the same samples.
TEST_P(V210Ffmpeg, BothDirections) {
    if (!vyxtest::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    // All widths in the list are even, so half of them is the exact number of chroma samples per
    // line.
    const uint32_t width = GetParam(), height = 6;  // FFmpeg 5.1 decodes nothing in v210 frames under four lines
    const std::string dir = vyxtest::MakeTempFolder("v210");
    const uint32_t rowBytes = Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, width);
    const uint32_t chromaWidth = width / 2;

    // Random frame as 4:2:2 samples, and the same as planar yuv422p10le.
    std::vector<std::vector<uint16_t>> lines;
    std::vector<uint16_t> planar;
    std::vector<uint16_t> yPlane, cbPlane, crPlane;
    for (uint32_t y = 0; y < height; ++y) {
        // Width and line number both enter the seed, so no two lines of a frame are alike and a
        // swapped or repeated row is found.
        std::vector<uint16_t> l = RandomLine(width, 1000 * width + y);
        lines.push_back(l);
        for (uint32_t x = 0; x < width; ++x) yPlane.push_back(l[2 * x + 1]);
        for (uint32_t x = 0; x < chromaWidth; ++x) {
            cbPlane.push_back(l[4 * x]);
            crPlane.push_back(l[4 * x + 2]);
        }
    }
    // The planes follow each other as Y, Cb, Cr in 16-bit samples. Their memory is compared
    // directly with yuv422p10le, so the host must be little-endian.
    planar = yPlane;
    planar.insert(planar.end(), cbPlane.begin(), cbPlane.end());
    planar.insert(planar.end(), crPlane.begin(), crPlane.end());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);

    // Ours -> FFmpeg.
    std::vector<uint8_t> ours(static_cast<size_t>(rowBytes) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        Vyx_PackTo10BitYCbCrBuffer(lines[y].data(), reinterpret_cast<uint32_t*>(ours.data() + y * rowBytes), width);
    ASSERT_TRUE(vyxtest::WriteFile(dir + "/ours.v210", ours.data(), ours.size()));
    std::string log = vyxtest::RunTool("ffmpeg -v error -y -f v210 -s " + size + " -i " + dir +
                          "/ours.v210 -f rawvideo -pix_fmt yuv422p10le " + dir + "/decoded.yuv");
    // RunTool marks a failure with this word at the start of its output; searching at position 0
    // only keeps other messages from matching.
    ASSERT_EQ(log.rfind("FAILED", 0), std::string::npos) << log;
    const std::vector<uint8_t> decoded = vyxtest::ReadFile(dir + "/decoded.yuv");
    // The size must match before the comparisons below, which read that many bytes from the
    // decoded file.
    ASSERT_EQ(decoded.size(), planar.size() * 2);
    EXPECT_EQ(std::memcmp(decoded.data(), yPlane.data(), yPlane.size() * 2), 0) << "luma differs";
    EXPECT_EQ(std::memcmp(decoded.data() + yPlane.size() * 2, cbPlane.data(), cbPlane.size() * 2), 0)
        << "Cb differs";
    EXPECT_EQ(std::memcmp(decoded.data() + (yPlane.size() + cbPlane.size()) * 2, crPlane.data(), crPlane.size() * 2),
              0)
        << "Cr differs";

    // FFmpeg -> ours.
    ASSERT_TRUE(vyxtest::WriteFile(dir + "/planar.yuv", planar.data(), planar.size() * 2));
    log = vyxtest::RunTool("ffmpeg -v error -y -f rawvideo -pix_fmt yuv422p10le -s " + size + " -i " + dir +
              "/planar.yuv -c:v v210 -f rawvideo " + dir + "/theirs.v210");
    ASSERT_EQ(log.rfind("FAILED", 0), std::string::npos) << log;
    const std::vector<uint8_t> theirs = vyxtest::ReadFile(dir + "/theirs.v210");
    // This holds only if FFmpeg pads rows to the same length, as at 1366 pixels, where 29 blocks
    // of 48 make 3712 bytes.
    ASSERT_EQ(theirs.size(), static_cast<size_t>(rowBytes) * height);
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint32_t> words(rowBytes / 4);
        std::memcpy(words.data(), theirs.data() + y * rowBytes, rowBytes);
        std::vector<uint16_t> unpacked(2 * width);
        Vyx_UnPack10BitYCbCrBuffer(words.data(), unpacked.data(), width);
        EXPECT_EQ(unpacked, lines[y]) << "line " << y;
    }
    vyxtest::RemoveTree(dir);
}
INSTANTIATE_TEST_SUITE_P(Widths, V210Ffmpeg, ::testing::Values(1920u, 1280u, 2048u, 720u, 1366u));

}  // namespace
