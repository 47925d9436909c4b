// Format, rate and geometry translations, input status decoding and the
// analog converters' modes.
#include "deviceservices.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kRegInputStatus = 22;
const uint32_t kRegAnalogInputStatus = 81;
const uint32_t kRegAnalogInputFormatSelection = 82;

// Both ends are included. Callers pass format numbers, so the ranges depend on the numeric order
// of the format enum.
bool In(uint32_t v, uint32_t low, uint32_t high) { return v >= low && v <= high; }

}  // namespace

// Sorts by format number. A number in none of the ranges gives 1920x1080, so the result cannot be
// used to detect an invalid format.
ZKR4FrameGeometry DeviceServices::GetZKR4FrameGeometryFromVideoFormat(ZKR4VideoFormat format) {
    const uint32_t f = uint32_t(format);
    if (In(f, 4, 5) || f == 17 || f == 21)
        return ZKR4_FG_1280x720;
    if (f == 32 || In(f, 34, 36))
        return ZKR4_FG_720x486;
    if (f == 33 || f == 37)
        return ZKR4_FG_720x576;
    if (In(f, 13, 16) || f == 26 || f == 27 || In(f, 110, 114))
        return ZKR4_FG_2048x1080;
    if (In(f, 64, 68))
        return ZKR4_FG_2048x1556;
    // The quad formats alternate between widths in blocks: 80 to 85 are 1920 wide, 86 to 91 are
    // 2048, and 92 to 95 are 1920 again. Format 101 gives 4x1920x1080 and 104 gives 4x2048x1080. A
    // new quad number left out of both tests would be treated as a single 1920x1080 picture.
    if (In(f, 80, 85) || In(f, 92, 95) || In(f, 100, 102))
        return ZKR4_FG_4x1920x1080;
    if (In(f, 86, 91) || In(f, 96, 99) || In(f, 103, 105))
        return ZKR4_FG_4x2048x1080;
    return ZKR4_FG_1920x1080;
}

// A normal size and its tall version map to the same result, so applying this twice changes
// nothing: 720x486 gives 720x508, and 720x508 gives itself.
bool DeviceServices::GetExtFrameGeometry(ZKR4FrameGeometry geometry, ZKR4FrameGeometry* tall) {
    switch (geometry) {
    case ZKR4_FG_1920x1080:
    case ZKR4_FG_1920x1112: *tall = ZKR4_FG_1920x1112; break;
    case ZKR4_FG_1280x720:
    case ZKR4_FG_1280x740: *tall = ZKR4_FG_1280x740; break;
    case ZKR4_FG_720x486:
    case ZKR4_FG_720x508: *tall = ZKR4_FG_720x508; break;
    case ZKR4_FG_720x576:
    case ZKR4_FG_720x598: *tall = ZKR4_FG_720x598; break;
    case ZKR4_FG_2048x1080:
    case ZKR4_FG_2048x1112: *tall = ZKR4_FG_2048x1112; break;
    case ZKR4_FG_2048x1556:
    case ZKR4_FG_2048x1588: *tall = ZKR4_FG_2048x1588; break;
    default: break;
    }
    return true;
}

// ReadPlaybackTerms relies on this list, so an RGB format missing from it would be routed as
// YCbCr.
bool DeviceServices::IsFrameBufferFormatRGB(ZKR4FrameBufferFormat format) {
    return format == ZKR4_FBF_ARGB || format == ZKR4_FBF_RGBA || format == ZKR4_FBF_10BIT_RGB ||
           format == ZKR4_FBF_ABGR || format == ZKR4_FBF_10BIT_DPX;
}

// The order counts: 1080psf 23.98 to 525 is pulldown, while the same pair reversed is not.
bool DeviceServices::IsPulldownConverterMode(ZKR4VideoFormat from, ZKR4VideoFormat to) {
    return from == ZKR4_FORMAT_1080psf_2398 && to == ZKR4_FORMAT_525_5994;
}

// Matches an interlaced source with its segmented-frame twin as target. The swapped order returns
// false.
bool DeviceServices::IsDeinterlacedMode(ZKR4VideoFormat from, ZKR4VideoFormat to) {
    return (from == ZKR4_FORMAT_1080i_5994 && to == ZKR4_FORMAT_1080psf_2997_2) ||
           (from == ZKR4_FORMAT_525_5994 && to == ZKR4_FORMAT_525psf_2997) ||
           (from == ZKR4_FORMAT_625_5000 && to == ZKR4_FORMAT_625psf_2500);
}

// The lookup works both ways, so applying it twice returns the starting format. A format without a
// twin comes back unchanged, which lets callers retry with the result without a special case.
ZKR4VideoFormat DeviceServices::GetPairedInterlaceTransportFormat(ZKR4VideoFormat format) {
    static const ZKR4VideoFormat kTwins[][2] = {
        {ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_1080psf_2500_2}, {ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_1080psf_2997_2},
        {ZKR4_FORMAT_1080i_6000, ZKR4_FORMAT_1080psf_3000_2}, {ZKR4_FORMAT_525_5994, ZKR4_FORMAT_525psf_2997},
        {ZKR4_FORMAT_625_5000, ZKR4_FORMAT_625psf_2500},
    };
    for (const auto& twin : kTwins) {
        if (format == twin[0])
            return twin[1];
        if (format == twin[1])
            return twin[0];
    }
    return format;
}

bool DeviceServices::IsCompatibleWithReference(ZKR4VideoFormat format) {
    uint32_t status = 0;
    mCard->ReadInputStatusRegister(&status);
    // Bits 16 to 19 hold the rate of the reference, compared directly with the frame rate enum.
    const uint32_t reference = (status >> 16) & 0xF;
    const uint32_t rate = GetZKR4FrameRateFromVideoFormat(format);
    if (reference == rate)
        return true;
    // A reference at twice or half the rate is accepted for two families only: 59.94 with 29.97
    // and 60 with 30, either way round. Other rates must match exactly.
    auto pair = [&](uint32_t a, uint32_t b) { return (reference == a && rate == b) || (reference == b && rate == a); };
    return pair(ZKR4_FRAMERATE_5994, ZKR4_FRAMERATE_2997) || pair(ZKR4_FRAMERATE_6000, ZKR4_FRAMERATE_3000);
}

// Equal formats need no conversion and pass before the device is asked. A pair with no conversion
// mode is refused without a device query.
bool DeviceServices::CanConvertFormat(ZKR4VideoFormat from, ZKR4VideoFormat to) {
    if (from == to)
        return true;
    const ZKR4ConversionMode mode = GetConversionMode(from, to);
    if (mode == ZKR4_CONVERSIONMODE_INVALID)
        return false;
    return ZKR4DeviceCanDoConversionMode(DeviceID(), mode);
}

// Prefers the format as given, then its twin, and falls back to the original if neither converts.
// For 1080i 50 with target 1080psf 25, a device that cannot convert directly still gets a match,
// because the twin equals the target.
ZKR4VideoFormat DeviceServices::GetConversionCompatibleFormat(ZKR4VideoFormat format, ZKR4VideoFormat target) {
    if (CanConvertFormat(format, target))
        return format;
    const ZKR4VideoFormat twin = GetPairedInterlaceTransportFormat(format);
    return CanConvertFormat(twin, target) ? twin : format;
}

// SDI input n + 1 (input source n + 2).
ZKR4VideoFormat DeviceServices::GetInputVideoFormat(int input, bool progressive) {
    if (input < 0 || input > 3)
        return ZKR4_FORMAT_UNKNOWN;
    return mCard->GetSDIInputVideoFormat(ZKR4Channel(input), progressive);
}

// Reads an input's format and bends it towards what channel 1 is set to. The steps build on one
// another: the transport match comes first, the converter match is tried only if a difference
// remains, and the level B decoding works on the outcome.
ZKR4VideoFormat DeviceServices::GetSdiInVideoFormat(int input) {
    const ZKR4VideoFormat channel = Channel1VideoFormat();
    const bool quadHighRate = In(channel, 100, 105);
    ZKR4VideoFormat format = GetInputVideoFormat(input, IsProgressivePicture(channel));
    // With channel 1 in a quad format from 100 to 105, a 2K 25 reading is taken as one link of a
    // 50 frame signal. Naming it level B lets the last step restore the 2K or 1920 width.
    if (format == ZKR4_FORMAT_1080psf_2K_2500 && quadHighRate)
        format = ZKR4_FORMAT_1080p_5000_B;
    format = GetTransportCompatibleFormat(format, channel);
    // The twin format is worth trying only on a device with an input converter, and only while the
    // input still differs from channel 1.
    if (format != channel && ZKR4DeviceGetNumInputConverters(DeviceID()) > 0)
        format = GetConversionCompatibleFormat(format, ZKR4VideoFormat(mSecondaryFormatSelect));
    const bool levelB = format == ZKR4_FORMAT_1080p_5000_B || format == ZKR4_FORMAT_1080p_5994_B ||
                        format == ZKR4_FORMAT_1080p_6000_B;
    if (levelB && quadHighRate) {
        uint32_t status = 0;
        // Inputs 0 and 1 share one status word, 2 and 3 the other. Within a word the second input
        // of the pair uses the higher bit positions.
        if (input < 2)
            mCard->ReadInputStatusRegister(&status);
        else
            mCard->ReadInputStatus2Register(&status);
        const bool second = input == 1 || input == 3;
        // The geometry code is split: three low bits lie together and the fourth sits near the top
        // of the word. For input 1, bits 12 to 14 clear with bit 31 set gives 0 | 8 = 8, the 2K
        // code that GetZKR4VideoFormat also tests.
        const uint32_t code = second ? ((status >> 12) & 7) | ((status >> 31) & 1) << 3
                                     : ((status >> 4) & 7) | ((status >> 30) & 1) << 3;
        const bool twoK = code == 8;
        if (format == ZKR4_FORMAT_1080p_5000_B)
            format = twoK ? ZKR4_FORMAT_1080p_2K_5000 : ZKR4_FORMAT_1080p_5000_A;
        else if (format == ZKR4_FORMAT_1080p_5994_B)
            format = twoK ? ZKR4_FORMAT_1080p_2K_5994 : ZKR4_FORMAT_1080p_5994_A;
        else
            format = twoK ? ZKR4_FORMAT_1080p_2K_6000 : ZKR4_FORMAT_1080p_6000_A;
    }
    return format;
}

// A rate with no case is returned unchanged, so the result is not always smaller: 29.97 stays
// 29.97.
ZKR4FrameRate DeviceServices::HalfFrameRate(ZKR4FrameRate rate) {
    switch (rate) {
    case ZKR4_FRAMERATE_6000: return ZKR4_FRAMERATE_3000;
    case ZKR4_FRAMERATE_5994: return ZKR4_FRAMERATE_2997;
    case ZKR4_FRAMERATE_5000: return ZKR4_FRAMERATE_2500;
    case ZKR4_FRAMERATE_4800: return ZKR4_FRAMERATE_2400;
    case ZKR4_FRAMERATE_4795: return ZKR4_FRAMERATE_2398;
    default: return rate;
    }
}

ZKR4FrameRate DeviceServices::GetInput2VideoFrameRate() {
    uint32_t status = 0;
    mCard->ReadRegister(kRegInputStatus, &status, kAll, 0);
    // Bits 8 to 10 are the low part of the rate code and bit 29 adds 8, so low bits of 1 with bit
    // 29 set make 9. Codes 1 and 3 are translated by hand; the others are cast, which ties them to
    // the enum's numbering.
    const uint32_t code = ((status >> 8) & 7) | ((status >> 29) & 1) << 3;
    if (code == 1)
        return ZKR4_FRAMERATE_5994;
    if (code == 3)
        return ZKR4_FRAMERATE_2997;
    return ZKR4FrameRate(code);
}

// Combines the decoded signal fields into one format. Which of levelB, geometryCode and segmented
// matter depends on the standard and rate, and a combination without a case gives the unknown
// format.
ZKR4VideoFormat DeviceServices::GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4Standard standard, bool levelB,
                                                   uint8_t geometryCode, bool segmented) {
    const bool twoK = geometryCode == 8;
    switch (standard) {
    case ZKR4_STANDARD_1080:
        switch (rate) {
        case ZKR4_FRAMERATE_3000:
            // Level B is tested first and doubles the rate, since two links each carry half of the
            // frames: 30 becomes 1080p 60 B. The segmented flag matters only without level B.
            return levelB ? ZKR4_FORMAT_1080p_6000_B : segmented ? ZKR4_FORMAT_1080psf_3000_2 : ZKR4_FORMAT_1080i_6000;
        case ZKR4_FRAMERATE_2997:
            return levelB ? ZKR4_FORMAT_1080p_5994_B : segmented ? ZKR4_FORMAT_1080psf_2997_2 : ZKR4_FORMAT_1080i_5994;
        case ZKR4_FRAMERATE_2500:
            // The same order of tests, with 2K placed between level B and segmented. A 2K signal
            // at 25 is therefore segmented whatever the flag says.
            return levelB ? ZKR4_FORMAT_1080p_5000_B
                          : twoK ? ZKR4_FORMAT_1080psf_2K_2500
                                 : segmented ? ZKR4_FORMAT_1080psf_2500_2 : ZKR4_FORMAT_1080i_5000;
        // At 24 and 23.98 the result is segmented even if the flag is false, and levelB is not
        // consulted.
        case ZKR4_FRAMERATE_2400: return twoK ? ZKR4_FORMAT_1080psf_2K_2400 : ZKR4_FORMAT_1080psf_2400;
        case ZKR4_FRAMERATE_2398: return twoK ? ZKR4_FORMAT_1080psf_2K_2398 : ZKR4_FORMAT_1080psf_2398;
        default: return ZKR4_FORMAT_UNKNOWN;
        }
    case ZKR4_STANDARD_720:
        switch (rate) {
        case ZKR4_FRAMERATE_6000: return ZKR4_FORMAT_720p_6000;
        case ZKR4_FRAMERATE_5994: return ZKR4_FORMAT_720p_5994;
        case ZKR4_FRAMERATE_2398: return ZKR4_FORMAT_720p_2398;
        case ZKR4_FRAMERATE_5000: return ZKR4_FORMAT_720p_5000;
        default: return ZKR4_FORMAT_UNKNOWN;
        }
    case ZKR4_STANDARD_525:
        switch (rate) {
        case ZKR4_FRAMERATE_2997: return segmented ? ZKR4_FORMAT_525psf_2997 : ZKR4_FORMAT_525_5994;
        case ZKR4_FRAMERATE_2400: return ZKR4_FORMAT_525_2400;
        case ZKR4_FRAMERATE_2398: return ZKR4_FORMAT_525_2398;
        default: return ZKR4_FORMAT_UNKNOWN;
        }
    case ZKR4_STANDARD_625:
        // 625 lines exist at 25 frames only, so the other rates are unknown.
        if (rate == ZKR4_FRAMERATE_2500)
            return segmented ? ZKR4_FORMAT_625psf_2500 : ZKR4_FORMAT_625_5000;
        return ZKR4_FORMAT_UNKNOWN;
    case ZKR4_STANDARD_1080p:
        // For the progressive standard only the 2K code chooses between formats; levelB and
        // segmented have no effect.
        switch (rate) {
        case ZKR4_FRAMERATE_6000: return twoK ? ZKR4_FORMAT_1080p_2K_6000 : ZKR4_FORMAT_1080p_6000_A;
        case ZKR4_FRAMERATE_5994: return twoK ? ZKR4_FORMAT_1080p_2K_5994 : ZKR4_FORMAT_1080p_5994_A;
        case ZKR4_FRAMERATE_3000: return twoK ? ZKR4_FORMAT_1080p_2K_3000 : ZKR4_FORMAT_1080p_3000;
        case ZKR4_FRAMERATE_2997: return twoK ? ZKR4_FORMAT_1080p_2K_2997 : ZKR4_FORMAT_1080p_2997;
        case ZKR4_FRAMERATE_2500: return twoK ? ZKR4_FORMAT_1080p_2K_2500 : ZKR4_FORMAT_1080p_2500;
        case ZKR4_FRAMERATE_2400: return twoK ? ZKR4_FORMAT_1080p_2K_2400 : ZKR4_FORMAT_1080p_2400;
        case ZKR4_FRAMERATE_2398: return twoK ? ZKR4_FORMAT_1080p_2K_2398 : ZKR4_FORMAT_1080p_2398;
        case ZKR4_FRAMERATE_5000: return twoK ? ZKR4_FORMAT_1080p_2K_5000 : ZKR4_FORMAT_1080p_5000_A;
        default: return ZKR4_FORMAT_UNKNOWN;
        }
    case ZKR4_STANDARD_2K:
        switch (rate) {
        case ZKR4_FRAMERATE_2500: return ZKR4_FORMAT_2K_2500;
        case ZKR4_FRAMERATE_2400: return ZKR4_FORMAT_2K_2400;
        case ZKR4_FRAMERATE_2398: return ZKR4_FORMAT_2K_2398;
        case ZKR4_FRAMERATE_1500: return ZKR4_FORMAT_2K_1500;
        case ZKR4_FRAMERATE_1498: return ZKR4_FORMAT_2K_1498;
        default: return ZKR4_FORMAT_UNKNOWN;
        }
    default: return ZKR4_FORMAT_UNKNOWN;
    }
}

ZKR4Standard DeviceServices::GetAnalogInputVideoStandard() {
    uint32_t status = 0;
    // Bit 0 must be set for the other fields to count. A failed read and a clear bit both give the
    // invalid standard, so the caller cannot tell them apart.
    if (mCard->ReadRegister(kRegAnalogInputStatus, &status, kAll, 0) && (status & 1))
        return ZKR4Standard((status >> 24) & 7);
    return ZKR4_STANDARD_INVALID;
}

ZKR4FrameRate DeviceServices::GetAnalogInputVideoFrameRate() {
    uint32_t status = 0;
    // The rate is the top four bits, so the shift alone isolates it. Bit 0 has the same role as
    // for the standard.
    if (mCard->ReadRegister(kRegAnalogInputStatus, &status, kAll, 0) && (status & 1))
        return ZKR4FrameRate(status >> 28);
    return ZKR4_FRAMERATE_UNKNOWN;
}

void DeviceServices::SetVideoADCMode(ZKR4LSVideoADCMode mode) {
    // The field is five bits wide and can hold 0 to 31, while the mode table has rows for 0 to 16.
    WriteField(kRegAnalogInputFormatSelection, uint32_t(mode), 0x1F, 0);
}

ZKR4LSVideoADCMode DeviceServices::GetVideoADCMode() {
    uint32_t mode = 0;
    // A null card or a failed read counts as mode 0, which GetADCRegisters decodes as the table's
    // first row rather than as an error.
    if (!mCard || !mCard->ReadRegister(kRegAnalogInputFormatSelection, &mode, 0x1F, 0))
        mode = 0;
    return ZKR4LSVideoADCMode(mode);
}

namespace {

// The analog input modes: standard, type, black level, rate.
struct ADCMode {
    ZKR4Standard standard;
    int32_t type;
    int32_t level;
    ZKR4FrameRate rate;
};

// The row number is the register's mode value, so the order is fixed. Rows 0 to 3 are 525 lines at
// level 0, 4 to 7 the same at level 1, 8 to 11 are 625 lines, and 12 to 16 are 720 and 1080.
// SetADCRegisters and ProbeAnalogInput use the same numbers and must change together with this
// table.
const ADCMode kADCModes[17] = {
    {ZKR4_STANDARD_525, 2, 0, ZKR4_FRAMERATE_2997}, {ZKR4_STANDARD_525, 1, 0, ZKR4_FRAMERATE_2997},
    {ZKR4_STANDARD_525, 5, 0, ZKR4_FRAMERATE_2997}, {ZKR4_STANDARD_525, 0, 0, ZKR4_FRAMERATE_2997},
    {ZKR4_STANDARD_525, 2, 1, ZKR4_FRAMERATE_2997}, {ZKR4_STANDARD_525, 1, 1, ZKR4_FRAMERATE_2997},
    {ZKR4_STANDARD_525, 5, 1, ZKR4_FRAMERATE_2997}, {ZKR4_STANDARD_525, 0, 1, ZKR4_FRAMERATE_2997},
    {ZKR4_STANDARD_625, 2, 0, ZKR4_FRAMERATE_2500}, {ZKR4_STANDARD_625, 1, 0, ZKR4_FRAMERATE_2500},
    {ZKR4_STANDARD_625, 5, 0, ZKR4_FRAMERATE_2500}, {ZKR4_STANDARD_625, 0, 0, ZKR4_FRAMERATE_2500},
    {ZKR4_STANDARD_720, 1, 0, ZKR4_FRAMERATE_5994},  {ZKR4_STANDARD_1080, 1, 0, ZKR4_FRAMERATE_2997},
    {ZKR4_STANDARD_720, 1, 0, ZKR4_FRAMERATE_5000},  {ZKR4_STANDARD_1080, 1, 0, ZKR4_FRAMERATE_2500},
    {ZKR4_STANDARD_1080, 1, 0, ZKR4_FRAMERATE_2400},
};

// Position of an analog type within a group of four modes (types 2, 1, 5, 0).
int TypeSlot(int32_t type) {
    switch (type) {
    case 2: return 0;
    case 1: return 1;
    case 5: return 2;
    case 0: return 3;
    default: return -1;
    }
}

}  // namespace

// The reverse of the table lookup, computed instead of searched. For 720 and 1080 only the rate
// matters; type and level are ignored.
void DeviceServices::SetADCRegisters(ZKR4Standard standard, ZKR4AnalogType type, ZKR4AnalogBlackLevel level,
                                     ZKR4FrameRate rate) {
    uint32_t mode = 0;
    const int slot = TypeSlot(type);
    switch (standard) {
    case ZKR4_STANDARD_1080:
        // 24 and 23.98 share mode 16. A 1080 rate not named here falls to mode 13.
        mode = (rate == ZKR4_FRAMERATE_2400 || rate == ZKR4_FRAMERATE_2398) ? 16 : rate == ZKR4_FRAMERATE_2500 ? 15 : 13;
        break;
    case ZKR4_STANDARD_720: mode = rate == ZKR4_FRAMERATE_5000 ? 14 : 12; break;
    // The slot picks the row and a nonzero level moves to the second group of four. Type 5 at
    // level 1 gives 2 + 4 = 6.
    case ZKR4_STANDARD_525: mode = slot < 0 ? 0 : uint32_t(slot) + (level != 0 ? 4 : 0); break;
    // Type 0 at level 0 gives 8 + 3 = 11. A nonzero level gives mode 0, because the table has no
    // such 625-line row; FollowAnalogInput therefore passes 0 for this signal.
    case ZKR4_STANDARD_625: mode = (slot < 0 || level != 0) ? 0 : 8 + uint32_t(slot); break;
    default: mode = 0; break;
    }
    SetVideoADCMode(ZKR4LSVideoADCMode(mode));
}

bool DeviceServices::GetADCRegisters(ZKR4Standard* standard, ZKR4AnalogType* type, ZKR4AnalogBlackLevel* level,
                                     ZKR4FrameRate* rate) {
    const uint32_t mode = uint32_t(GetVideoADCMode());
    // Guards the table index, since the register field can hold up to 31. The outputs then keep
    // what the caller put in them, so they must be preset.
    if (mode > 16)
        return true;
    const ADCMode& m = kADCModes[mode];
    *standard = m.standard;
    *type = ZKR4AnalogType(m.type);
    *level = ZKR4AnalogBlackLevel(m.level);
    *rate = m.rate;
    return true;
}

// Chooses the DAC mode by family of format first and by analog type within it. The black level
// matters only for formats 32 and 36 with type 0 or 2.
ZKR4VideoDACMode DeviceServices::GetVideoDACModeForVideoFormat(ZKR4VideoFormat format, ZKR4AnalogType type,
                                                              ZKR4AnalogBlackLevel level) {
    const uint32_t f = uint32_t(format);
    // The arguments are the modes for type 3, type 4 and the rest, in that order. Format 4 with
    // type 4 therefore takes the second column of its row, 17.
    auto column = [&](uint32_t t3, uint32_t t4, uint32_t other) {
        return ZKR4VideoDACMode(type == 3 ? t3 : type == 4 ? t4 : other);
    };
    if (In(f, 1, 3) || In(f, 28, 30))
        return column(9, 15, 12);
    if (In(f, 4, 5) || f == 17)
        return column(11, 17, 14);
    if (In(f, 6, 12) || In(f, 18, 20))
        return column(10, 16, 13);
    if (In(f, 13, 16) || f == 26 || f == 27)
        return column(18, 20, 19);
    if (f == 32 || f == 36) {
        // Type 0 gives 4 at level 0 and 5 at level 1, and another level drops to mode 1, the same
        // value used for types without a case.
        if (type == 0)
            return ZKR4VideoDACMode(level == 0 ? 4 : level == 1 ? 5 : 1);
        if (type == 2)
            return ZKR4VideoDACMode(level == 0 ? 2 : level == 1 ? 3 : 1);
        return ZKR4VideoDACMode(type == 3 ? 0 : 1);
    }
    // For formats 33 and 37 the type alone decides: 8 for type 0, 6 for type 3 and 7 for the rest.
    if (f == 33 || f == 37)
        return ZKR4VideoDACMode(type == 0 ? 8 : type == 3 ? 6 : 7);
    return ZKR4VideoDACMode(1);
}

// Returns a plain number so that UpdateWIVVideoDAC can compare it with the card's current mode.
// The numbering differs from GetVideoDACModeForVideoFormat, so the two results cannot be
// exchanged.
uint32_t DeviceServices::GetWIVVideoDACMode(ZKR4VideoFormat format, ZKR4AnalogType type, ZKR4AnalogBlackLevel level) {
    const uint32_t f = uint32_t(format);
    if (In(f, 1, 20) || In(f, 27, 30))
        return type == 3 ? 12 : 8;
    if (f == 32 || f == 36) {
        // Format 32 with type 0 and level 1 gives 2, while type 2 at that level gives 10. Levels
        // other than 0 and 1 fall back to 8.
        if (type == 0)
            return level == 0 ? 1 : level == 1 ? 2 : 8;
        if (type == 2)
            return level == 0 ? 9 : level == 1 ? 10 : 8;
        return type == 3 ? 12 : 8;
    }
    if (f == 33 || f == 37)
        return type == 0 ? 0 : type == 3 ? 12 : 8;
    return 8;
}
