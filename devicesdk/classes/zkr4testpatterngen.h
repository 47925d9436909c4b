// Test patterns drawn into a byte vector in the device's frame-buffer
// formats: segmented patterns from stored v210 lines, flat frames, border,
// ramps, zone plate and quadrant patterns.
#ifndef ZKR4TESTPATTERNGEN_H
#define ZKR4TESTPATTERNGEN_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zkr4enums.h"

// 0-7 segmented patterns, 8 black, 9 white, 10 border, 11 linear ramp,
// 12 slant ramp, 13 zone plate, 14 colour quadrants, 15 quadrant border.
enum VyxTestPatternSelectEx : int32_t {
    ZKR4_TestPatt_ColorBars100 = 0,
    ZKR4_TestPatt_ColorBars75 = 1,
    ZKR4_TestPatt_Ramp = 2,
    ZKR4_TestPatt_MultiBurst = 3,
    ZKR4_TestPatt_LineSweep = 4,
    ZKR4_TestPatt_CheckField = 5,
    ZKR4_TestPatt_FlatField = 6,
    ZKR4_TestPatt_MultiPattern = 7,
    ZKR4_TestPatt_Black = 8,
    ZKR4_TestPatt_White = 9,
    ZKR4_TestPatt_Border = 10,
    ZKR4_TestPatt_LinearRamp = 11,
    ZKR4_TestPatt_SlantRamp = 12,
    ZKR4_TestPatt_ZonePlate = 13,
    ZKR4_TestPatt_ColorQuadrant = 14,
    ZKR4_TestPatt_ColorQuadrantBorder = 15,
    ZKR4_TestPatt_All = 16
};

// One segment of a stored pattern: lines first to last (inclusive) show the
// stored v210 line; an empty slot has no line.
struct ZKR4SegmentSlot {
    int32_t firstLine;
    int32_t lastLine;
    const uint32_t* line;
    uint32_t storedWidth;
};
struct ZKR4TestPatternSegment {
    const char* name;
    ZKR4SegmentSlot slots[6][8];  // standard columns: 1080, 720, 486, 576, 1080, 1556
};
// The eight segmented patterns, built once.
const ZKR4TestPatternSegment* ZKR4TestPatternSegments();

class VyxTestPatternGenEx {
public:
    VyxTestPatternGenEx();
    virtual ~VyxTestPatternGenEx();
    VyxTestPatternGenEx(const VyxTestPatternGenEx&) = delete;
    VyxTestPatternGenEx& operator=(const VyxTestPatternGenEx&) = delete;

    virtual bool DrawTestPattern(VyxTestPatternSelectEx pattern, uint32_t width, uint32_t height,
                                 ZKR4FrameBufferFormat format, std::vector<uint8_t>& buffer);
    virtual bool DrawSegmentedTestPattern();
    virtual bool DrawYCbCrFrame(uint16_t y, uint16_t cb, uint16_t cr);
    virtual bool DrawBorderFrame();
    virtual bool DrawLinearRampFrame();
    virtual bool DrawSlantRampFrame();
    virtual bool DrawZonePlateFrame();
    virtual bool DrawQuandrantBorderFrame();
    virtual bool DrawColorQuandrantFrame();

    void Init();
    bool GetStandard(int32_t& column, bool& doubled) const;
    bool IsSDStandard() const;
    void setUseRGBSmpteRange(bool useSmpte) { fUseRGBSmpteRange = useSmpte; }
    // Name of a pattern number, null past the last pattern.
    const char* PatternName(uint32_t pattern) const;

protected:
    void StoreLine(uint32_t line);
    void ConvertLine();
    void CopyConverted(uint32_t line);

    VyxTestPatternSelectEx fPatternNumber;
    const char** fPatternNames;
    uint32_t fWidth;
    uint32_t fHeight;
    uint32_t fRowBytes;
    uint32_t fV210RowBytes;
    size_t fFrameSize;
    uint8_t* fFrame;
    std::vector<uint32_t> fConvertedLine;
    std::vector<uint16_t> fUnPackedLine;
    bool fUseRGBSmpteRange;
    bool fAlphaFromLuma;
    double fAmplitude;
    uint32_t fComponentMask;
    ZKR4FrameBufferFormat fFormat;
};

#endif // ZKR4TESTPATTERNGEN_H
