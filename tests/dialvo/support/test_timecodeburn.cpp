// Time-code burn-in: the geometry for each raster, where the band lands, the
// glyph table's shapes, clipping to the frame, and frames in each pixel
// format decoded by ffmpeg (format 8 here) compared with the glyph table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "supporttestutil.h"
#include "vyxtestenv.h"
#include "vyxtimecodeburn.h"
#include "vyxvideoutilities.h"

namespace {

const uint8_t kFill = 0x5A;

int Glyph(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return c == ':' ? 10 : (c == ';' ? 11 : 13);
}

// The level the glyph table puts at pixel (x, y) of the frame, or -1 outside
// the band: what a burn of the text must show.
struct Expected {
    uint32_t width, height, s, h, top, firstPixel;
    std::string text;
    int Level(uint32_t x, uint32_t y) const {
        if (y < top || y >= top + 36 * s || x < firstPixel)
            return -1;
        uint32_t column = (x - firstPixel) / h, glyph = column / 24;
        if (glyph >= text.size())
            return -1;
        uint32_t row = (y - top) / (2 * s);
        return VyxTimeCodeBurn::CharMap()[Glyph(text[glyph]) * 432 + row * 24 + column % 24];
    }
};

Expected Geometry(const VyxTimeCodeBurn& burn, uint32_t width, uint32_t height, uint32_t bytesPerPixel6,
                  const std::string& text) {
    uint32_t s = height > 900 ? 3 : (height > 650 ? 2 : 1);
    uint32_t h = height > 900 && width <= 1440 ? 2 : s;
    return Expected{width, height, s, h, burn.TopLine(),
                    uint32_t(burn.HorizontalOffset()) * 6 / bytesPerPixel6, text};
}

TEST(TimeCodeBurn, GlyphTableShapes) {
    const uint8_t* map = VyxTimeCodeBurn::CharMap();
    const uint8_t dot[6] = {1, 2, 3, 3, 2, 1};
    for (int row = 0; row < 18; row++) {
        bool dots = row == 4 || row == 5 || row == 12 || row == 13;
        for (int c = 0; c < 24; c++) {
            uint8_t want = dots && c >= 9 && c <= 14 ? dot[c - 9] : 0;
            EXPECT_EQ(map[10 * 432 + row * 24 + c], want) << row << "," << c;
            EXPECT_EQ(map[13 * 432 + row * 24 + c], 0);
            EXPECT_EQ(map[12 * 432 + row * 24 + c] != 0, (row == 8 || row == 9) && c >= 4 && c <= 19);
        }
    }
    const uint8_t one[7] = {1, 2, 3, 3, 3, 2, 1};
    EXPECT_EQ(std::memcmp(&map[1 * 432 + 3 * 24 + 8], one, 7), 0);
    for (int g = 0; g < 15; g++)
        for (int c = 0; c < 24; c++) {
            EXPECT_EQ(map[g * 432 + 0 * 24 + c], 0);
            EXPECT_EQ(map[g * 432 + 17 * 24 + c], 0);
        }
    // The semicolon is the colon with a tail.
    int extra = 0;
    for (int i = 0; i < 432; i++) {
        EXPECT_GE(map[11 * 432 + i], map[10 * 432 + i]);
        extra += map[11 * 432 + i] != map[10 * 432 + i];
    }
    EXPECT_GT(extra, 0);
}

TEST(TimeCodeBurn, GeometryPerRaster) {
    const struct {
        uint32_t width, height, glyphPixels, glyphLines, top;
    } cases[] = {{720, 486, 24, 36, 388}, {1280, 720, 48, 72, 576}, {1440, 1080, 48, 108, 864},
                 {1920, 1080, 72, 108, 864}};
    for (const auto& c : cases) {
        VyxTimeCodeBurn burn;
        ASSERT_TRUE(burn.RenderTimeCodeFont(Vyx_PixelFormat_YCbCr8, c.width, c.height));
        EXPECT_EQ(burn.GlyphRowBytes(), c.glyphPixels * 2) << c.width;
        EXPECT_EQ(burn.GlyphLines(), c.glyphLines) << c.width;
        std::vector<uint8_t> frame(size_t(burn.FrameRowBytes()) * c.height);
        ASSERT_TRUE(burn.BurnTimeCode(frame.data(), "00:00:00:00", 0));
        EXPECT_EQ(burn.TopLine(), c.top) << c.width;
    }
    VyxTimeCodeBurn v210;
    ASSERT_TRUE(v210.RenderTimeCodeFont(Vyx_PixelFormat_YCbCr10, 1920, 1080));
    EXPECT_EQ(v210.GlyphRowBytes(), 192u);
    EXPECT_EQ(v210.GlyphLines(), 108u);
    EXPECT_EQ(v210.HorizontalOffset(), 1504);
}

TEST(TimeCodeBurn, BandOfAnSdFrame) {
    VyxTimeCodeBurn burn;
    std::vector<uint8_t> frame(1440 * 486, kFill);
    EXPECT_FALSE(burn.BurnTimeCode(frame.data(), "01:00:00:00", 0));  // nothing rendered yet
    ASSERT_TRUE(burn.RenderTimeCodeFont(Vyx_PixelFormat_YCbCr8, 720, 486));
    EXPECT_FALSE(burn.RenderTimeCodeFont(Vyx_PixelFormat_YUY28, 720, 486));  // refused, rendering kept
    EXPECT_FALSE(burn.BurnTimeCode(frame.data(), "0123456789:;0123", 0));  // 16 characters
    EXPECT_EQ(std::count(frame.begin(), frame.end(), kFill), long(frame.size()));
    ASSERT_TRUE(burn.BurnTimeCode(frame.data(), "01:00:00:00", 0));
    for (uint32_t y = 0; y < 486; y++)
        for (uint32_t x = 0; x < 1440; x++) {
            bool inside = y >= 388 && y <= 423 && x >= 456 && x <= 983;
            if (!inside) {
                ASSERT_EQ(frame[y * 1440 + x], kFill) << x << "," << y;
            } else if (x % 2 == 0) {
                ASSERT_EQ(frame[y * 1440 + x], 0x80) << x << "," << y;
            }
        }
    // Fifteen characters run on to the right of the centred eleven.
    ASSERT_TRUE(burn.BurnTimeCode(frame.data(), "01:00:00:00 abc", 10));
    EXPECT_EQ(burn.TopLine(), 48u);
    EXPECT_EQ(frame[50 * 1440 + 456 + 15 * 48 - 1], 16);  // the black of the last blank glyph
    EXPECT_EQ(frame[50 * 1440 + 456 + 15 * 48 + 1], kFill);
}

TEST(TimeCodeBurn, BandIsClippedToTheFrame) {
    const struct {
        uint32_t width, height, percent;
        const char* text;
        bool drawn;
    } cases[] = {
        {720, 486, 99, "01:00:00:00", true},      // band runs past the last line
        {64, 486, 50, "01:00:00:00:00", true},    // narrower than the text
        {720, 486, 100, "01:00:00:00", false},    // starts below the frame
        {720, 486, 250, "01:00:00:00", false},
        {1920, 1080, 95, "23:59:59;29 xx", true}, // and right of the line's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.percent << "% " << c.text);
        for (Vyx_PixelFormat format : {Vyx_PixelFormat_YCbCr10, Vyx_PixelFormat_YCbCr8, Vyx_PixelFormat_RGB8Packed}) {
            VyxTimeCodeBurn burn;
            ASSERT_TRUE(burn.RenderTimeCodeFont(format, c.width, c.height));
            // Exactly the frame, so that a write past it is seen by the sanitizer.
            std::vector<uint8_t> frame(size_t(burn.FrameRowBytes()) * c.height, kFill);
            EXPECT_EQ(burn.BurnTimeCode(frame.data(), c.text, c.percent), c.drawn);
            size_t changed = frame.size() - size_t(std::count(frame.begin(), frame.end(), kFill));
            EXPECT_EQ(changed > 0, c.drawn);
        }
    }
}

struct PeerCase {
    Vyx_PixelFormat format;
    const char* ffmpegFormat;  // how ffmpeg reads our frame
    const char* outFormat;     // what it writes for the comparison
    uint32_t bytesPerPixel6;
};

// The frame ffmpeg decodes back: one component per pixel (Y for YCbCr, R for
// RGB), without changing its range.
std::vector<uint32_t> Decode(const std::string& path, const PeerCase& c, uint32_t width, uint32_t height) {
    std::string input = std::string("-f rawvideo -pix_fmt ") + c.ffmpegFormat;
    if (c.format == Vyx_PixelFormat_YCbCr10)
        input = "-f v210";
    std::string command = "ffmpeg -v error " + input + " -s " + std::to_string(width) + "x" +
                          std::to_string(height) + " -i '" + path + "' -f rawvideo -pix_fmt " + c.outFormat + " -";
    supporttest::Run run = supporttest::Command(command);
    EXPECT_EQ(run.status, 0) << command;
    std::vector<uint32_t> values(size_t(width) * height, 0);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(run.output.data());
    const std::string out = c.outFormat;
    size_t need = out == "rgb24" ? 3 : (out == "yuv422p" ? 1 : 2);
    if (run.output.size() < values.size() * need)
        return {};
    for (size_t i = 0; i < values.size(); i++) {
        if (out == "rgb24")
            values[i] = b[i * 3];
        else if (out == "yuv422p")  // the Y plane comes first
            values[i] = b[i];
        else  // yuv422p10le and gbrp10le: the Y or G plane comes first
            values[i] = b[i * 2] | b[i * 2 + 1] << 8;
    }
    return values;
}

TEST(TimeCodeBurn, FfmpegSeesTheGlyphsInEveryFormat) {
    const uint32_t width = 1280, height = 720;
    const PeerCase cases[] = {
        {Vyx_PixelFormat_YCbCr10, "v210", "yuv422p10le", 16},
        {Vyx_PixelFormat_YCbCr8, "uyvy422", "yuv422p", 12},
        {Vyx_PixelFormat_ARGB8, "argb", "rgb24", 24},
        {Vyx_PixelFormat_RGBA8, "rgba", "rgb24", 24},
        {Vyx_PixelFormat_RGB10, "x2rgb10le", "gbrp10le", 24},
        {Vyx_PixelFormat_ABGR8, "argb", "rgb24", 24},
        {Vyx_PixelFormat_RGB8Packed, "rgb24", "rgb24", 18},
        {Vyx_PixelFormat_BGR8Packed, "bgr24", "rgb24", 18},
    };
    const std::string text = "12:34:56;78";
    std::string folder = vyxtest::MakeTempFolder("burn");
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.ffmpegFormat);
        VyxTimeCodeBurn burn;
        ASSERT_TRUE(burn.RenderTimeCodeFont(c.format, width, height));
        std::vector<uint8_t> frame(size_t(burn.FrameRowBytes()) * height, 0);
        if (c.format == Vyx_PixelFormat_YCbCr10) {  // mid grey around the band
            for (size_t i = 0; i + 16 <= frame.size(); i += 16) {
                const uint32_t words[4] = {512 | 512 << 10 | 512u << 20, 512 | 512 << 10 | 512u << 20,
                                           512 | 512 << 10 | 512u << 20, 512 | 512 << 10 | 512u << 20};
                std::memcpy(&frame[i], words, 16);
            }
        }
        ASSERT_TRUE(burn.BurnTimeCode(frame.data(), text.c_str(), 30));
        std::string path = folder + "/" + c.ffmpegFormat + std::to_string(c.format) + ".raw";
        supporttest::WriteFile(path, frame);
        std::vector<uint32_t> decoded = Decode(path, c, width, height);
        ASSERT_EQ(decoded.size(), size_t(width) * height);
        Expected e = Geometry(burn, width, height, c.bytesPerPixel6, text);
        const uint32_t levels8[4] = {0, 85, 170, 255}, levelsY8[4] = {16, 76, 134, 192},
                       levels10[4] = {64, 356, 648, 940}, levelsRgb10[4] = {0, 340, 680, 1023};
        size_t inkPixels = 0;
        for (uint32_t y = 0; y < height; y++) {
            for (uint32_t x = 0; x < width; x++) {
                int level = e.Level(x, y);
                uint32_t got = decoded[size_t(y) * width + x];
                uint32_t want;
                if (level < 0) {
                    want = c.format == Vyx_PixelFormat_YCbCr10 ? 512 : 0;
                    if (c.format == Vyx_PixelFormat_YCbCr8)
                        continue;  // a zeroed frame is not video; only the band is checked
                } else if (c.format == Vyx_PixelFormat_YCbCr10) {
                    want = levels10[level];
                } else if (c.format == Vyx_PixelFormat_YCbCr8) {
                    want = levelsY8[level];
                } else if (c.format == Vyx_PixelFormat_RGB10) {
                    want = levelsRgb10[level];
                } else {
                    want = levels8[level];
                }
                inkPixels += level > 0;
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
        EXPECT_GT(inkPixels, 1000u);
    }
}

TEST(TimeCodeBurn, DpxFormatWordsCarryTheLevels) {
    VyxTimeCodeBurn burn;
    ASSERT_TRUE(burn.RenderTimeCodeFont(Vyx_PixelFormat_RGB10DPX, 1920, 1080));
    std::vector<uint8_t> frame(size_t(burn.FrameRowBytes()) * 1080, 0);
    const std::string text = "01:00:00:00";
    ASSERT_TRUE(burn.BurnTimeCode(frame.data(), text.c_str(), 0));
    Expected e = Geometry(burn, 1920, 1080, 24, text);
    const uint32_t levels[4] = {64, 356, 648, 940};
    for (uint32_t y = e.top; y < e.top + 108; y++)
        for (uint32_t x = 0; x < 1920; x++) {
            const uint8_t* p = &frame[(size_t(y) * 1920 + x) * 4];
            uint32_t word = uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
            int level = e.Level(x, y);
            if (level < 0) {
                ASSERT_EQ(word, 0u) << x << "," << y;
                continue;
            }
            uint32_t v = levels[level];
            ASSERT_EQ(word, v << 22 | v << 12 | v << 2) << x << "," << y;
        }
}

}  // namespace
