/*
 * Draws a four-level font from code, converts it to the pixels of one format and raster, and
 * copies those pixels into frames. Segment tables become runs, runs become the level map, and
 * RenderTimeCodeFont turns the map into a cache of ready glyph rows. It must succeed before
 * BurnTimeCode, which relies on that cache and on the geometry stored with it. The frame handed to
 * a burn is taken to have the rendered height and mFrameRowBytes per line.
 */
#include "vyxtimecodeburn.h"

#include <cstring>
#include <utility>
#include <vector>

#include "vyxvideoutilities.h"

namespace {

// Each glyph row is a set of ink runs; a run is drawn 1, 2, 3 ... 3, 2, 1.
struct Run {
    // Both ends are inclusive columns of the 24-column cell.
    int first, last;
};

enum Segment { kTop = 1, kMiddle = 2, kBottom = 4, kUpperLeft = 8, kUpperRight = 16, kLowerLeft = 32, kLowerRight = 64 };

const uint8_t kDigitSegments[10] = {
    kTop | kBottom | kUpperLeft | kUpperRight | kLowerLeft | kLowerRight,
    0,  // the one is a single centred stroke
    kTop | kUpperRight | kMiddle | kLowerLeft | kBottom,
    kTop | kUpperRight | kMiddle | kLowerRight | kBottom,
    kUpperLeft | kUpperRight | kMiddle | kLowerRight,
    kTop | kUpperLeft | kMiddle | kLowerRight | kBottom,
    kTop | kUpperLeft | kMiddle | kLowerLeft | kLowerRight | kBottom,
    kTop | kUpperRight | kLowerRight,
    kTop | kMiddle | kBottom | kUpperLeft | kUpperRight | kLowerLeft | kLowerRight,
    kTop | kUpperLeft | kUpperRight | kMiddle | kLowerRight | kBottom,
};

// Ink lies in rows 2 to 15, which leaves a blank margin above and below. Digit 4 gives two side
// strokes at row 5, the full middle bar at row 8 and the right stroke alone at row 12.
std::vector<Run> DigitRuns(int digit, int row) {
    std::vector<Run> runs;
    if (row < 2 || row > 15)
        return runs;
    if (digit == 1) {
        runs.push_back({8, 14});
        return runs;
    }
    const uint8_t s = kDigitSegments[digit];
    bool bar = ((s & kTop) && row <= 3) || ((s & kMiddle) && (row == 8 || row == 9)) ||
               ((s & kBottom) && row >= 14);
    // A bar spans columns 2 to 21 and so already covers both side strokes; returning here avoids
    // drawing them twice.
    if (bar) {
        runs.push_back({2, 21});
        return runs;
    }
    // Upper and lower strokes overlap in rows 8 and 9, so a digit without a middle bar, such as 0,
    // keeps unbroken sides.
    bool left = ((s & kUpperLeft) && row <= 9) || ((s & kLowerLeft) && row >= 8);
    bool right = ((s & kUpperRight) && row <= 9) || ((s & kLowerRight) && row >= 8);
    if (left)
        runs.push_back({2, 8});
    if (right)
        runs.push_back({15, 21});
    return runs;
}

// Codes above 9 are the other shapes: 10 is the colon, 11 the semicolon, 12 a horizontal bar and
// 14 a star. Code 13 reaches the default and stays blank.
std::vector<Run> GlyphRuns(int glyph, int row) {
    if (glyph <= 9)
        return DigitRuns(glyph, row);
    const bool dots = row == 4 || row == 5 || row == 12 || row == 13;
    switch (glyph) {
    case 10:
        return dots ? std::vector<Run>{{9, 14}} : std::vector<Run>{};
    case 11:
        if (dots)
            return {{9, 14}};
        // The semicolon's tail hangs from its lower dot and moves left as it goes down.
        if (row == 14)
            return {{9, 13}};
        if (row == 15)
            return {{8, 11}};
        return {};
    case 12:
        return row == 8 || row == 9 ? std::vector<Run>{{4, 19}} : std::vector<Run>{};
    case 14:
        if (row == 8 || row == 9)
            return {{4, 19}};
        if (row == 5 || row == 6 || row == 11 || row == 12)
            return {{5, 9}, {10, 13}, {14, 18}};
        if (row >= 4 && row <= 13)
            return {{10, 13}};
        return {};
    default:
        return {};
    }
}

std::vector<uint8_t> BuildCharMap() {
    std::vector<uint8_t> map(VyxTimeCodeBurn::kGlyphs * VyxTimeCodeBurn::kGlyphRows * VyxTimeCodeBurn::kGlyphColumns, 0);
    for (int g = 0; g < VyxTimeCodeBurn::kGlyphs; g++) {
        for (int r = 0; r < VyxTimeCodeBurn::kGlyphRows; r++) {
            // A glyph takes 18 rows of 24 cells, 432 bytes; RenderTimeCodeFont indexes the map
            // with the same numbers.
            uint8_t* row = &map[size_t(g) * 432 + size_t(r) * 24];
            for (const Run& run : GlyphRuns(g, r)) {
                for (int c = run.first; c <= run.last; c++) {
                    // The distance to the nearer end sets the level, which softens the edges:
                    // columns 9 to 14 get 1, 2, 3, 3, 2, 1, while the narrower 10 to 13 get 1, 2,
                    // 2, 1.
                    int fromEdge = std::min(c - run.first, run.last - c);
                    uint8_t level = uint8_t(fromEdge >= 2 ? 3 : fromEdge + 1);
                    if (level > row[c])
                        row[c] = level;
                }
            }
        }
    }
    return map;
}

// Bytes per pixel (times 6, for format 1's 16/6) and the values of the four levels.
struct FormatInfo {
    uint32_t bytesPerPixelTimes6;
    uint32_t levels[4];
};

// Sizes are kept times six so that they stay whole numbers: 24 means 4 bytes per pixel, 18 means
// 3, 12 means 2, and 16 means six pixels in 16 bytes. An unlisted format returns false and leaves
// info untouched.
bool Info(Vyx_PixelFormat format, FormatInfo* info) {
    switch (format) {
    case 1: *info = {16, {64, 356, 648, 940}}; return true;
    case 2: *info = {12, {16, 76, 134, 192}}; return true;
    case 3: case 4: case 7: *info = {24, {0, 85, 170, 255}}; return true;
    case 5: *info = {24, {0, 340, 680, 1023}}; return true;
    case 8: *info = {24, {64, 356, 648, 940}}; return true;
    case 13: case 14: *info = {18, {0, 85, 170, 255}}; return true;
    default: return false;
    }
}

// Writes one grey pixel and returns the position after it, so calls can be chained along a row.
// The bytes per pixel must agree with Info, which sizes the cache.
uint8_t* PutPixel(uint8_t* out, Vyx_PixelFormat format, uint32_t v) {
    switch (format) {
    case 2: *out++ = 0x80; *out++ = uint8_t(v); break;
    case 3: case 7: *out++ = 0; *out++ = uint8_t(v); *out++ = uint8_t(v); *out++ = uint8_t(v); break;
    case 4: *out++ = uint8_t(v); *out++ = uint8_t(v); *out++ = uint8_t(v); *out++ = 0; break;
    case 5: {
        uint32_t w = v | (v << 10) | (v << 20);
        for (int i = 0; i < 4; i++)
            *out++ = uint8_t(w >> (8 * i));
        break;
    }
    case 8: {
        // Three 10-bit fields sit above two spare low bits and go out high byte first: 940 gives
        // the bytes EB 3A CE B0.
        uint32_t w = (v << 22) | (v << 12) | (v << 2);
        for (int i = 3; i >= 0; i--)
            *out++ = uint8_t(w >> (8 * i));
        break;
    }
    case 13: case 14: *out++ = uint8_t(v); *out++ = uint8_t(v); *out++ = uint8_t(v); break;
    default: break;
    }
    return out;
}

}  // namespace

const uint8_t* VyxTimeCodeBurn::CharMap() {
    // Built on the first call and then shared by every instance; the static vector keeps the
    // returned pointer valid.
    static const std::vector<uint8_t> map = BuildCharMap();
    return map.data();
}

VyxTimeCodeBurn::~VyxTimeCodeBurn() { delete[] mCache; }

// Three pixels of 20 bits fill two 30-bit words, the middle one straddling both. The masks keep
// what neighbouring pixels wrote, and the cursor advances when a word is full, so pixels must come
// in order, starting at index 0 of a row.
void VyxTimeCodeBurn::writeV210Pixel(uint32_t*& cursor, uint32_t index, uint32_t chroma, uint32_t luma) {
    switch (index % 3) {
    case 0:
        cursor[0] = (cursor[0] & ~0xFFFFFu) | chroma | (luma << 10);
        break;
    case 1:
        cursor[0] = (cursor[0] & ~(0x3FFu << 20)) | (chroma << 20);
        cursor[1] = (cursor[1] & ~0x3FFu) | luma;
        cursor++;
        break;
    default:
        cursor[0] = (cursor[0] & 0x3FFu) | (chroma << 10) | (luma << 20);
        cursor++;
        break;
    }
}

bool VyxTimeCodeBurn::RenderTimeCodeFont(Vyx_PixelFormat format, uint32_t width, uint32_t height) {
    if (mRendered && format == mFormat && width == mWidth && height == mHeight)
        return true;
    FormatInfo info;
    // Refusing here, before anything is changed, leaves an earlier rendering usable.
    if (!Info(format, &info) || width == 0 || height == 0)
        return false;
    // Glyphs grow with the raster: 1080 lines give a scale of 3, 720 give 2 and 480 give 1. Each
    // font row is repeated twice that often, so a glyph is 108, 72 or 36 lines high. Tall rasters
    // at most 1440 wide use 2 horizontally.
    const uint32_t s = height > 900 ? 3 : (height > 650 ? 2 : 1);
    const uint32_t h = (height > 900 && width <= 1440) ? 2 : s;
    const uint32_t rowBytes = 24 * h * info.bytesPerPixelTimes6 / 6;
    const uint32_t lines = 18 * 2 * s;
    delete[] mCache;
    // The parentheses zero the cache, which writeV210Pixel needs because it reads each word before
    // merging into it.
    mCache = new uint8_t[size_t(rowBytes) * kGlyphs * lines]();
    const uint8_t* font = CharMap();
    for (int g = 0; g < kGlyphs; g++) {
        for (int r = 0; r < kGlyphRows; r++) {
            for (uint32_t rep = 0; rep < 2 * s; rep++) {
                uint32_t line = uint32_t(r) * 2 * s + rep;
                uint8_t* out = mCache + (size_t(g) * lines + line) * rowBytes;
                uint32_t* cursor = reinterpret_cast<uint32_t*>(out);
                for (int c = 0; c < kGlyphColumns; c++) {
                    uint32_t v = info.levels[font[g * 432 + r * 24 + c]];
                    for (uint32_t k = 0; k < h; k++) {
                        if (format == Vyx_PixelFormat_YCbCr10)
                            writeV210Pixel(cursor, uint32_t(c) * h + k, 512, v);
                        else
                            out = PutPixel(out, format, v);
                    }
                }
            }
        }
    }
    mFormat = format;
    mHeight = height;
    mWidth = width;
    mGlyphRowBytes = rowBytes;
    mGlyphLines = lines;
    mFrameRowBytes = Vyx_CalcRowBytesForFormat(format, width);
    int64_t lineSize = int64_t(width) * info.bytesPerPixelTimes6 / 6;
    // Centres eleven glyphs, the length of 01:00:00:00. At 1920 by 1080 with 16 bytes per six
    // pixels, a line is 5120 bytes and a glyph row 192, so the offset is (5120 - 2112) / 2 = 1504.
    // A narrow frame gives a negative offset, which CopyDigit clips.
    mHorizontalOffset = int32_t((lineSize - 11 * int64_t(rowBytes)) / 2);
    mRendered = true;
    return true;
}

void VyxTimeCodeBurn::CopyDigit(int glyph, uint8_t* frame, int64_t x) {
    // Only the part of the glyph inside the frame's lines and rows is copied.
    const int64_t first = x < 0 ? -x : 0;
    // Clips in glyph bytes: with x at -64 and a 192-byte row, bytes 64 to 191 are copied. A glyph
    // wholly outside leaves an empty range.
    const int64_t last = std::min<int64_t>(mGlyphRowBytes, int64_t(mFrameRowBytes) - x);
    if (last <= first)
        return;
    for (uint32_t r = 0; r < mGlyphLines && mTopLine + r < mHeight; r++) {
        const uint8_t* from = mCache + (size_t(glyph) * mGlyphLines + r) * mGlyphRowBytes;
        uint8_t* to = frame + (size_t(mTopLine) + r) * mFrameRowBytes + x;
        std::memcpy(to + first, from + first, size_t(last - first));
    }
}

bool VyxTimeCodeBurn::BurnTimeCode(void* frame, const char* text, uint32_t percent) {
    if (!mRendered || !frame || !text || std::strlen(text) >= 16)
        return false;
    uint64_t top = percent == 0 ? uint64_t(mHeight) * 8 / 10 : uint64_t(mHeight) * percent / 100;
    if (top >= mHeight)
        return false;
    mTopLine = uint32_t(top);
    // Glyph rows in this format are whole multiples of 16 bytes, so aligning the first glyph
    // aligns the rest. Repeating the mask on later burns changes nothing.
    if (mFormat == Vyx_PixelFormat_YCbCr10)
        mHorizontalOffset &= ~int32_t(15);  // whole groups of six pixels
    int64_t x = mHorizontalOffset;
    for (const char* c = text; *c; c++, x += mGlyphRowBytes) {
        // Any other character becomes a blank cell, which still paints the black band and holds
        // its place.
        int glyph = 13;
        if (*c >= '0' && *c <= '9')
            glyph = *c - '0';
        else if (*c == ':')
            glyph = 10;
        else if (*c == ';')
            glyph = 11;
        CopyDigit(glyph, static_cast<uint8_t*>(frame), x);
    }
    return true;
}
