// Full-frame test patterns in any pixel format the line utilities produce:
// each line is drawn as unpacked 10-bit 4:2:2, converted to the format and
// stored into the caller's byte vector.
#pragma once

#include <cstdint>
#include <vector>

#include "vyxpixelformat.h"
#include "vyxvideoutilities.h"

enum VyxTestPatternSelect : int32_t {
    VyxTestPatt_ColorBars100 = 0,
    VyxTestPatt_ColorBars75 = 1,
    VyxTestPatt_Ramp = 2,
    VyxTestPatt_MultiBurst = 3,
    VyxTestPatt_LineSweep = 4,
    VyxTestPatt_CheckField = 5,
    VyxTestPatt_FlatField = 6,
    VyxTestPatt_MultiPattern = 7,
    VyxTestPatt_Black = 8,
    VyxTestPatt_White = 9,
    VyxTestPatt_Border = 10,
    VyxTestPatt_LinearRamp = 11,
    VyxTestPatt_SlantRamp = 12,
    VyxTestPatt_ZonePlate = 13,
    VyxTestPatt_ColorQuadrant = 14,
    VyxTestPatt_ColorQuadrantBorder = 15
};

// Lines firstLine to lastLine (inclusive) show one stored v210 line; an empty
// slot has no line.
struct VyxTestPatternSlot {
    int32_t firstLine;
    int32_t lastLine;
    const uint32_t* line;
};

// Standard columns of the segment table.
enum VyxTestPatternStandard : int32_t {
    VyxTestPatternStandard_1080 = 0,   // stored lines 1920 wide
    VyxTestPatternStandard_720 = 1,    // 1280 wide
    VyxTestPatternStandard_486 = 2,    // 720 wide
    VyxTestPatternStandard_576 = 3,    // 720 wide
    VyxTestPatternStandard_1080b = 4,  // as 1080; no raster selects it
    VyxTestPatternStandard_1556 = 5,   // the 1080-line stored lines
    VyxTestPatternStandard_Count = 6
};

struct VyxTestPatternSegment {
    const char* name;
    VyxTestPatternSlot slots[VyxTestPatternStandard_Count][8];
};

class VyxTestPatternGen {
public:
    VyxTestPatternGen();
    virtual ~VyxTestPatternGen();
    VyxTestPatternGen(const VyxTestPatternGen&) = delete;
    VyxTestPatternGen& operator=(const VyxTestPatternGen&) = delete;

    // Sizes the vector to a frame of the format and draws the pattern into it.
    // False for a format without a line size, a zero dimension, a frame too
    // large to address, a pattern above 15, or (patterns 0-7) a raster the
    // stored lines do not cover.
    virtual bool DrawTestPattern(VyxTestPatternSelect pattern, uint32_t width, uint32_t height,
                                 Vyx_PixelFormat format, std::vector<uint8_t>& frame);
    // The same with the Bayer phase of the mosaic formats, which is kept for later calls.
    virtual bool DrawTestPattern(VyxTestPatternSelect pattern, uint32_t width, uint32_t height,
                                 Vyx_PixelFormat format, Vyx_BayerColorPhase phase, std::vector<uint8_t>& frame);

    // Drawing steps; they work on the frame set up by DrawTestPattern and
    // answer false outside it.
    virtual bool DrawSegmentedTestPattern();
    virtual bool DrawYCbCrFrame(uint16_t y, uint16_t cb, uint16_t cr);
    virtual bool DrawBorderFrame();
    virtual bool DrawLinearRampFrame();
    virtual bool DrawSlantRampFrame();
    virtual bool DrawZonePlateFrame();
    virtual bool DrawQuandrantBorderFrame();
    virtual bool DrawColorQuandrantFrame();

    // The eight segmented patterns (0-7), built on first use.
    static const VyxTestPatternSegment* ZKR4TestPatternSegments();
    // Stored width of a standard column's lines.
    static uint32_t StoredWidth(int32_t standard);
    // The column for a raster; doubled is set for the 2160-line rasters. False
    // for a raster without stored lines.
    static bool StandardForRaster(uint32_t width, uint32_t height, int32_t& standard, bool& doubled);

protected:
    void ConvertLine();
    void StoreLine(uint32_t line);
    void StoreLines(uint32_t first, uint32_t last);
    bool Ready() const { return mFrame && mConvertedLine && mUnpackedLine; }

    VyxTestPatternSelect mPattern;
    uint32_t mWidth;
    uint32_t mHeight;
    int32_t mRowBytes;
    int32_t mV210RowBytes;
    int32_t mFrameSize;
    uint8_t* mFrame;
    uint32_t* mConvertedLine;
    uint16_t* mUnpackedLine;
    double mAmplitude;
    uint32_t mComponentMask;
    Vyx_PixelFormat mPixelFormat;
    Vyx_BayerColorPhase mBayerPhase;

private:
    std::vector<uint32_t> mConvertedStore;
    std::vector<uint16_t> mUnpackedStore;
};
