/*
 * Packs an SDI payload identifier into one 32-bit word from a video format and a few signal
 * options. The format is looked up in a constant table, whose row supplies the standard code, the
 * rate and the flags; the options then adjust sampling, bit depth and standard before the fields
 * are shifted together. The overload taking a frame buffer format derives the RGB options from it
 * and calls the other one. Both SetVPID methods do the same into the object's own word.
 */
#include "zkr4vpid.h"

namespace {

// Tells the builder which rows need special handling: kInterlaced1080 takes the picture flag from
// the caller, kLevelBFormat forces sampling to 0, kHighRate changes its standard under level B,
// and kStandardDefinition honours the aspect flag. kPlain and kLevelAFormat have no test of their
// own.
enum Kind { kInterlaced1080, kPlain, kLevelBFormat, kLevelAFormat, kHighRate, kStandardDefinition };

struct Row {
    uint32_t format;
    Kind kind;
    uint32_t standard;      // the single-link code
    uint32_t dualStandard;  // with dual link
    bool progressiveTransport;
    bool progressivePicture;  // ignored for the 1080-line interlaced formats
    uint32_t rate;
    bool h2048;
};

// Each format number appears once. Find() returns the first match, so a second row for the same
// format would have no effect.
const Row kRows[] = {
    {1, kInterlaced1080, 5, 7, false, false, 5, false},
    {2, kInterlaced1080, 5, 7, false, false, 6, false},
    {3, kInterlaced1080, 5, 7, false, false, 7, false},
    {17, kPlain, 4, 4, false, true, 9, false},
    {4, kPlain, 4, 4, false, true, 10, false},
    {5, kPlain, 4, 4, false, true, 11, false},
    // 1080 PsF, single and four-stream
    {6, kPlain, 5, 7, false, true, 2, false},
    {7, kPlain, 5, 7, false, true, 3, false},
    {28, kPlain, 5, 7, false, true, 5, false},
    {29, kPlain, 5, 7, false, true, 6, false},
    {30, kPlain, 5, 7, false, true, 7, false},
    {80, kPlain, 5, 7, false, true, 2, false},
    {81, kPlain, 5, 7, false, true, 3, false},
    {82, kPlain, 5, 7, false, true, 5, false},
    {94, kPlain, 5, 7, false, true, 6, false},
    {95, kPlain, 5, 7, false, true, 7, false},
    // 1080p up to 30
    {11, kPlain, 5, 7, true, true, 2, false},
    {12, kPlain, 5, 7, true, true, 3, false},
    {10, kPlain, 5, 7, true, true, 5, false},
    {8, kPlain, 5, 7, true, true, 6, false},
    {9, kPlain, 5, 7, true, true, 7, false},
    {83, kPlain, 5, 7, true, true, 2, false},
    {84, kPlain, 5, 7, true, true, 3, false},
    {85, kPlain, 5, 7, true, true, 5, false},
    {92, kPlain, 5, 7, true, true, 6, false},
    {93, kPlain, 5, 7, true, true, 7, false},
    // 2K PsF
    {15, kPlain, 5, 7, false, true, 2, true},
    {16, kPlain, 5, 7, false, true, 3, true},
    {27, kPlain, 5, 7, false, true, 5, true},
    {86, kPlain, 5, 7, false, true, 2, true},
    {87, kPlain, 5, 7, false, true, 3, true},
    {88, kPlain, 5, 7, false, true, 5, true},
    {98, kPlain, 5, 7, false, true, 6, true},
    {99, kPlain, 5, 7, false, true, 7, true},
    // 2K progressive up to 30
    {13, kPlain, 5, 7, true, true, 2, true},
    {14, kPlain, 5, 7, true, true, 3, true},
    {26, kPlain, 5, 7, true, true, 5, true},
    {112, kPlain, 5, 7, true, true, 6, true},
    {113, kPlain, 5, 7, true, true, 7, true},
    {89, kPlain, 5, 7, true, true, 2, true},
    {90, kPlain, 5, 7, true, true, 3, true},
    {91, kPlain, 5, 7, true, true, 5, true},
    {96, kPlain, 5, 7, true, true, 6, true},
    {97, kPlain, 5, 7, true, true, 7, true},
    // 1080p 50-60 level B and level A
    {18, kLevelBFormat, 7, 7, false, true, 9, false},
    {19, kLevelBFormat, 7, 7, false, true, 10, false},
    {20, kLevelBFormat, 7, 7, false, true, 11, false},
    {23, kLevelAFormat, 9, 9, true, true, 9, false},
    {24, kLevelAFormat, 9, 9, true, true, 10, false},
    {25, kLevelAFormat, 9, 9, true, true, 11, false},
    // four-stream and 2K at 47.95-60
    {100, kHighRate, 9, 7, true, true, 9, false},
    {101, kHighRate, 9, 7, true, true, 10, false},
    {102, kHighRate, 9, 7, true, true, 11, false},
    {106, kHighRate, 9, 7, true, true, 4, true},
    {107, kHighRate, 9, 7, true, true, 8, true},
    {103, kHighRate, 9, 7, true, true, 9, true},
    {104, kHighRate, 9, 7, true, true, 10, true},
    {105, kHighRate, 9, 7, true, true, 11, true},
    {115, kHighRate, 9, 7, true, true, 4, true},
    {116, kHighRate, 9, 7, true, true, 8, true},
    {114, kHighRate, 9, 7, true, true, 9, true},
    {111, kHighRate, 9, 7, true, true, 10, true},
    {110, kHighRate, 9, 7, true, true, 11, true},
    // standard definition
    {32, kStandardDefinition, 1, 1, false, false, 6, false},
    {33, kStandardDefinition, 1, 1, false, false, 5, false},
    {36, kStandardDefinition, 1, 1, false, true, 6, false},
    {37, kStandardDefinition, 1, 1, false, true, 5, false},
};

const Row* Find(uint32_t format) {
    for (const Row& r : kRows)
        if (r.format == format)
            return &r;
    return nullptr;
}

}  // namespace

bool CZKR4VPID::SetVPIDData(uint32_t* vpid, ZKR4VideoFormat format, bool progressivePicture, bool aspect16x9,
                            bool dualLinkRGB, bool rgb12Bit, bool levelB, VPIDChannel channel) {
    const Row* row = Find(format);
    if (!vpid || !row)
        return false;
    uint32_t sampling = 0, bitDepth = 1;
    // rgb12Bit counts only together with dualLinkRGB. Sampling and depth come out as 0 and 1
    // without dual link, 6 and 1 with it, and 2 and 2 for 12-bit.
    if (dualLinkRGB) {
        sampling = 6;
        if (rgb12Bit) {
            sampling = 2;
            bitDepth = 2;
        }
    }
    // Overrides the RGB sampling chosen above, while the bit depth stays.
    if (row->kind == kLevelBFormat)
        sampling = 0;
    uint32_t standard = dualLinkRGB ? row->dualStandard : row->standard;
    // Has to precede the switch: single-link code 9 has no case there, so it becomes 7 here and 10
    // below.
    if (row->kind == kHighRate && levelB)
        standard = 7;
    // A row with standard 5 becomes 12, or 10 when dual link has already selected 7. Codes without
    // a case, such as 1 for standard definition, pass through.
    if (levelB) {
        switch (standard) {
        case 4: standard = 11; break;
        case 5: standard = 12; break;
        case 6: standard = 13; break;
        case 7: standard = 10; break;
        default: break;
        }
    }
    bool picture = row->kind == kInterlaced1080 ? progressivePicture : row->progressivePicture;
    bool aspect = row->kind == kStandardDefinition && aspect16x9;

    // Format 9 with no options and channel 0 gives standard 5, both progressive flags, rate 7,
    // sampling 0 and depth 1, so the word is 0x85C70001.
    uint32_t word = (1u << 31) | ((standard & 0x7F) << 24) | (uint32_t(row->progressiveTransport) << 23) |
                    (uint32_t(picture) << 22) | ((row->rate & 0xF) << 16) | (uint32_t(aspect) << 15) |
                    (uint32_t(row->h2048) << 14) | ((sampling & 0xF) << 8) | (bitDepth & 3);
    // Dual-link formats 80 to 109 use three channel bits from bit 5; the rest use two from bit 6.
    // Channel 5 becomes 0xA0 in the first form and is cut to 1, stored as 0x40, in the second.
    bool quad = format >= 80 && format <= 109;
    if (quad && dualLinkRGB)
        word |= (channel & 7) << 5;
    else
        word |= (channel & 3) << 6;
    *vpid = word;
    return true;
}

// This route passes levelB as false, so a caller that needs the level B codes must use the other
// overload. Frame buffer formats not listed below leave both RGB options off.
bool CZKR4VPID::SetVPIDData(uint32_t* vpid, ZKR4VideoFormat format, ZKR4FrameBufferFormat frameBufferFormat,
                            bool progressivePicture, bool aspect16x9, VPIDChannel channel) {
    bool dual = false, twelve = false;
    switch (frameBufferFormat) {
    case ZKR4_FBF_ARGB:
    case ZKR4_FBF_RGBA:
    case ZKR4_FBF_10BIT_RGB:
    case ZKR4_FBF_ABGR:
    case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_24BIT_RGB:
    case ZKR4_FBF_24BIT_BGR:
    case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN:
    case ZKR4_FBF_10BIT_RGB_PACKED:
    case ZKR4_FBF_10BIT_ARGB:
    case ZKR4_FBF_16BIT_ARGB:
        dual = true;
        break;
    case ZKR4_FBF_48BIT_RGB:
        dual = twelve = true;
        break;
    default:
        break;
    }
    return SetVPIDData(vpid, format, progressivePicture, aspect16x9, dual, twelve, false, channel);
}

// On failure mVPID keeps its previous value, so check the result before using GetVPID().
bool CZKR4VPID::SetVPID(ZKR4VideoFormat format, ZKR4FrameBufferFormat frameBufferFormat, bool progressivePicture,
                        bool aspect16x9, VPIDChannel channel) {
    return SetVPIDData(&mVPID, format, frameBufferFormat, progressivePicture, aspect16x9, channel);
}

bool CZKR4VPID::SetVPID(ZKR4VideoFormat format, bool progressivePicture, bool aspect16x9, bool dualLinkRGB,
                        bool rgb12Bit, bool levelB, VPIDChannel channel) {
    return SetVPIDData(&mVPID, format, progressivePicture, aspect16x9, dualLinkRGB, rgb12Bit, levelB, channel);
}
