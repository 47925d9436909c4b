// Burns a time code such as 01:00:00:00 into a frame: bright anti-aliased
// digits on a black band, centred, at a chosen height. The glyphs are scaled
// and packed once per pixel format and raster; a burn is block copies.
#pragma once

#include <cstdint>

#include "vyxpixelformat.h"

class VyxTimeCodeBurn {
public:
    static const int kGlyphs = 15;
    static const int kGlyphRows = 18;
    static const int kGlyphColumns = 24;
    // Intensity levels 0-3 of the font's cells, glyph after glyph, row after row.
    static const uint8_t* CharMap();

    VyxTimeCodeBurn() = default;
    virtual ~VyxTimeCodeBurn();

    bool RenderTimeCodeFont(Vyx_PixelFormat format, uint32_t width, uint32_t height);
    // Draws up to 15 characters with the band's top at percent of the height
    // (0: 80 %). What would fall outside the frame is not drawn; false when
    // nothing is rendered, the text is too long or the band misses the frame.
    bool BurnTimeCode(void* frame, const char* text, uint32_t percent);

    uint32_t GlyphRowBytes() const { return mGlyphRowBytes; }
    uint32_t GlyphLines() const { return mGlyphLines; }
    int32_t HorizontalOffset() const { return mHorizontalOffset; }
    uint32_t TopLine() const { return mTopLine; }
    uint32_t FrameRowBytes() const { return mFrameRowBytes; }

    VyxTimeCodeBurn(const VyxTimeCodeBurn&) = delete;
    VyxTimeCodeBurn& operator=(const VyxTimeCodeBurn&) = delete;

private:
    void CopyDigit(int glyph, uint8_t* frame, int64_t x);
    static void writeV210Pixel(uint32_t*& cursor, uint32_t index, uint32_t chroma, uint32_t luma);

    bool mRendered = false;
    uint8_t* mCache = nullptr;
    Vyx_PixelFormat mFormat = Vyx_PixelFormat_Unknown;
    uint32_t mHeight = 0;
    uint32_t mWidth = 0;
    uint32_t mGlyphRowBytes = 0;
    uint32_t mGlyphLines = 0;
    int32_t mHorizontalOffset = 0;
    uint32_t mTopLine = 0;
    uint32_t mFrameRowBytes = 0;
};
