// An SDI output's standard from the source routed to it, the converter's
// set-up for one conversion mode and back, and the choice of the Pelm3's
// FPGA build for the formats in use.
#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"
#include "zkr4utils.h"

#include <cstring>

namespace {

const uint32_t kAll = 0xFFFFFFFF;
// Input sources by the register layer's own numbers, alike in both SDK
// variants (the Dialvo variant numbers its enumeration differently).
const ZKR4InputSource kSourceSDI1 = ZKR4InputSource(0), kSourceSDI2 = ZKR4InputSource(2),
                      kSourceSDI3 = ZKR4InputSource(6), kSourceSDI4 = ZKR4InputSource(7);
const uint32_t kSwitchDisabledBit = 0x40000000;
const uint32_t kMaxConversionMode = 30;
const int kWalkPasses = 6;

// A crosspoint select field: register and byte lane.
struct SelectField {
    uint32_t reg;
    uint32_t lane;
};

const SelectField kSDIOutSelect[4] = {{138, 1}, {138, 2}, {164, 0}, {164, 1}};
const SelectField kCSC1Select = {136, 1};
const SelectField kCSC2Select = {140, 2};
const SelectField kCompressionSelect = {136, 3};
const SelectField kDualLinkOutSelect = {137, 3};
const SelectField kLUT1Select = {136, 0};
const SelectField kLUT2Select = {140, 1};
const SelectField kLUT3Select = {193, 0};
const SelectField kLUT4Select = {193, 1};
const SelectField kMixer1FGVidSelect = {139, 0};

struct ModeSetup {
    ZKR4Standard in, out;
    uint32_t pulldown, deinterlace;
    ZKR4BitfileType bitfile;
};

const ZKR4BitfileType kDown = ZKR4_BITFILETYPE_DOWNCONVERTER;
const ZKR4BitfileType kUp = ZKR4_BITFILETYPE_UPCONVERTER;
const ZKR4BitfileType kCrossDown = ZKR4_BITFILETYPE_CROSS_DOWNCONVERTER;
const ZKR4BitfileType kCrossUp = ZKR4_BITFILETYPE_CROSS_UPCONVERTER;
const ZKR4BitfileType kNone = ZKR4_BITFILETYPE_NONE;
const ZKR4Standard k1080 = ZKR4_STANDARD_1080, k720 = ZKR4_STANDARD_720, k525 = ZKR4_STANDARD_525,
                   k625 = ZKR4_STANDARD_625, k1080p = ZKR4_STANDARD_1080p;

// Conversion modes 0 to 30.
const ModeSetup kModes[kMaxConversionMode + 1] = {
    {k1080, k525, 0, 0, kDown},      {k1080, k625, 0, 0, kDown},     {k720, k525, 0, 0, kDown},
    {k720, k625, 0, 0, kDown},       {k525, k1080, 0, 0, kUp},       {k525, k720, 0, 0, kUp},
    {k625, k1080, 0, 0, kUp},        {k625, k720, 0, 0, kUp},        {k720, k1080, 0, 0, kCrossUp},
    {k720, k1080, 0, 0, kCrossUp},   {k720, k1080, 0, 0, kCrossUp},  {k1080, k525, 0, 0, kDown},
    {k1080, k525, 1, 0, kDown},      {k1080, k525, 0, 0, kDown},     {k1080, k525, 0, 0, kDown},
    {k1080, k525, 1, 0, kDown},      {k1080, k525, 0, 0, kDown},     {k1080, k720, 0, 0, kCrossDown},
    {k1080, k720, 0, 0, kCrossDown}, {k1080, k720, 0, 0, kCrossDown}, {k1080, k720, 0, 0, kCrossDown},
    {k720, k1080, 0, 0, kCrossUp},   {k525, k1080, 0, 0, kUp},       {k525, k525, 0, 0, kDown},
    {k625, k625, 0, 0, kDown},       {k525, k525, 0, 1, kDown},      {k625, k625, 0, 1, kDown},
    {k1080, k1080, 0, 1, kNone},     {k1080, k1080, 0, 1, kNone},    {k1080, k1080, 0, 1, kNone},
    {k1080p, k720, 0, 0, kNone},
};

// The converter's standard pair back to a mode; pairs not listed have none.
struct StandardPair {
    ZKR4Standard in, out;
    int32_t mode;
};
const StandardPair kPairs[] = {
    {k1080, k525, 0}, {k1080, k625, 1}, {k720, k525, 2}, {k720, k625, 3}, {k525, k1080, 4},  {k525, k720, 5},
    {k525, k525, 23}, {k625, k1080, 6}, {k625, k720, 7}, {k625, k625, 24}, {k1080p, k720, 30},
};

bool IsHDFormat(ZKR4VideoFormat format) {
    int32_t f = int32_t(format);
    return (f >= 1 && f <= 30) || (f >= 110 && f <= 116);
}

bool IsSDFormat(ZKR4VideoFormat format) { return int32_t(format) >= 32 && int32_t(format) <= 37; }

}  // namespace

// ---------------------------------------------------------------------------
// Output standard from the routing

bool CZKR4Card::SetBroda2VideoOutputStandard(ZKR4Channel channel) {
    if (int32_t(channel) < int32_t(ZKR4_CHANNEL1) || int32_t(channel) > int32_t(ZKR4_CHANNEL4))
        return false;
    auto readSelect = [this](const SelectField& field, uint32_t* xpt) {
        return ReadRegister(field.reg, xpt, 0xFFu << (8 * field.lane), 8 * field.lane);
    };
    auto inputStandard = [this](ZKR4InputSource source) {
        return GetZKR4StandardFromVideoFormat(GetInputVideoFormat(source, false));
    };
    uint32_t current = 0;
    if (!readSelect(kSDIOutSelect[channel], &current))
        return false;
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    // Follows widgets upstream until a source tells the standard; a loop of
    // widgets ends after the last pass.
    for (int pass = 0; pass < kWalkPasses && standard == ZKR4_STANDARD_INVALID; pass++) {
        const SelectField* follow = nullptr;
        switch (ZKR4CrosspointID(current)) {
        case ZKR4_XptBlack:
        case ZKR4_XptFrameBuffer1YUV:
        case ZKR4_XptFrameBuffer2YUV:
        case ZKR4_XptFrameBuffer3YUV:
        case ZKR4_XptFrameBuffer4YUV:
        case ZKR4_XptFrameBuffer1RGB:
        case ZKR4_XptFrameBuffer2RGB:
        case ZKR4_XptFrameBuffer3RGB:
        case ZKR4_XptFrameBuffer4RGB: {
            // Every frame buffer plays at channel 1's format here.
            ZKR4VideoFormat format = ZKR4_FORMAT_UNKNOWN;
            GetVideoFormat(&format, ZKR4_CHANNEL1);
            standard = GetZKR4StandardFromVideoFormat(format);
            break;
        }
        case ZKR4_XptSDIIn1:
        case ZKR4_XptDuallinkIn: standard = inputStandard(kSourceSDI1); break;
        case ZKR4_XptSDIIn2: standard = inputStandard(kSourceSDI2); break;
        case ZKR4_XptSDIIn3: standard = inputStandard(kSourceSDI3); break;
        case ZKR4_XptSDIIn4: standard = inputStandard(kSourceSDI4); break;
        case ZKR4_XptConversionModule: {
            ZKR4Standard out = ZKR4_STANDARD_INVALID;
            if (GetConverterOutStandard(&out) && uint32_t(out) < uint32_t(ZKR4_STANDARD_INVALID))
                standard = out;
            break;
        }
        case ZKR4_XptCSC1VidYUV:
        case ZKR4_XptCSC1KeyYUV:
        case ZKR4_XptCSC1VidRGB: follow = &kCSC1Select; break;
        case ZKR4_XptCSC2VidYUV:
        case ZKR4_XptCSC2KeyYUV:
        case ZKR4_XptCSC2VidRGB: follow = &kCSC2Select; break;
        case ZKR4_XptCompressionModule: follow = &kCompressionSelect; break;
        case ZKR4_XptDuallinkOut: follow = &kDualLinkOutSelect; break;
        case ZKR4_XptLUT1RGB: follow = &kLUT1Select; break;
        case ZKR4_XptLUT2RGB: follow = &kLUT2Select; break;
        case ZKR4_XptLUT3Out: follow = &kLUT3Select; break;
        case ZKR4_XptLUT4Out: follow = &kLUT4Select; break;
        case ZKR4_XptMixerVidYUV:
        case ZKR4_XptMixerKeyYUV: follow = &kMixer1FGVidSelect; break;
        default: break;
        }
        if (standard != ZKR4_STANDARD_INVALID || !follow)
            break;
        // A select that cannot be read ends the walk without a standard.
        if (!readSelect(*follow, &current))
            return false;
    }
    if (uint32_t(standard) >= uint32_t(ZKR4_STANDARD_INVALID))
        return false;
    return SetSDIOutputStandard(channel, standard);
}

// ---------------------------------------------------------------------------
// Conversion mode

bool CZKR4Card::SetConversionMode(ZKR4ConversionMode mode) {
    if (uint32_t(mode) > kMaxConversionMode)
        return false;
    const ModeSetup& setup = kModes[mode];
    bool ok = SetConverterInStandard(setup.in);
    ok = SetConverterOutStandard(setup.out) && ok;
    if (ZKR4DeviceGetUFCVersion(_deviceID) == 2) {
        ok = SetConverterInRate(GetZKR4FrameRateFromVideoFormat(GetInputForConversionMode(mode))) && ok;
        ok = SetConverterOutRate(GetZKR4FrameRateFromVideoFormat(GetOutputForConversionMode(mode))) && ok;
    }
    ok = SetConverterPulldown(setup.pulldown) && ok;
    ok = SetDeinterlaceMode(setup.deinterlace) && ok;
    if (_deviceID == BOARD_ID_PELM3) {
        BITFILE_INFO_STRUCT info;
        std::memset(&info, 0, sizeof info);
        uint32_t loaded = DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN) ? info.designType : 0;
        if (loaded != uint32_t(setup.bitfile))
            SwitchBitfile(BOARD_ID_PELM3, setup.bitfile);
    }
    return ok;
}

bool CZKR4Card::GetConversionMode(ZKR4ConversionMode* mode) {
    if (!mode)
        return false;
    ZKR4Standard in = ZKR4_STANDARD_INVALID, out = ZKR4_STANDARD_INVALID;
    bool ok = GetConverterInStandard(&in);
    ok = GetConverterOutStandard(&out) && ok;
    *mode = ZKR4_CONVERSIONMODE_INVALID;
    if (!ok || uint32_t(in) > uint32_t(ZKR4_STANDARD_1080p))
        return false;
    for (const StandardPair& pair : kPairs)
        if (pair.in == in && pair.out == out) {
            *mode = ZKR4ConversionMode(pair.mode);
            break;
        }
    return true;
}

// ---------------------------------------------------------------------------
// Bit-file choice

uint32_t CZKR4Card::FormatSize(ZKR4VideoFormat format) {
    int32_t f = int32_t(format);
    if ((f >= 1 && f <= 3) || (f >= 6 && f <= 16) || (f >= 18 && f <= 20) || (f >= 23 && f <= 30) ||
        (f >= 110 && f <= 113))
        return 1080;
    if (f == 4 || f == 5 || f == 17 || f == 21)
        return 720;
    if (f == 32 || f == 34 || f == 35 || f == 36)
        return 525;
    if (f == 33 || f == 37)
        return 625;
    if (f >= 64 && f <= 68)
        return 1556;
    return 0;
}

int32_t CZKR4Card::FormatCompare(ZKR4VideoFormat a, ZKR4VideoFormat b) {
    uint32_t sizeA = FormatSize(a), sizeB = FormatSize(b);
    return sizeA < sizeB ? -1 : sizeA > sizeB ? 1 : 0;
}

ZKR4BitfileType CZKR4Card::BitfileSwitchNeeded(ZKR4DeviceID deviceID, ZKR4VideoFormat format, bool switchAllowed) {
    uint32_t disable = 0;
    ReadRegister(kVRegDisableBitfileSwitch, &disable, kAll, 0);
    if (disable & kSwitchDisabledBit)
        return ZKR4_BITFILETYPE_NONE;
    if (deviceID != BOARD_ID_PELM3)
        return ZKR4_BITFILETYPE_NONE;

    ZKR4VideoFormat primary = format;
    if (primary == ZKR4_FORMAT_UNKNOWN)
        GetVideoFormat(&primary, ZKR4_CHANNEL1);
    ZKR4VideoFormat secondary = ZKR4_FORMAT_UNKNOWN;
    GetSecondaryVideoFormat(&secondary);
    ZKR4Mode mode = ZKR4_MODE_DISPLAY;
    GetMode(ZKR4_CHANNEL1, &mode);

    int32_t compare = FormatCompare(primary, secondary);
    if (mode == ZKR4_MODE_CAPTURE) {
        ZKR4InputVideoSelect select = ZKR4InputVideoSelect(0);
        GetInputVideoSelect(&select);
        ZKR4InputSource source = select == ZKR4InputVideoSelect(1) ? kSourceSDI2 : kSourceSDI1;
        // Capturing the secondary format: the conversion runs the other way.
        if (GetInputVideoFormat(source, false) == secondary && secondary != primary)
            compare = FormatCompare(secondary, primary);
    }

    bool bothHD = primary != ZKR4_FORMAT_UNKNOWN && secondary != ZKR4_FORMAT_UNKNOWN && IsHDFormat(primary) &&
                  IsHDFormat(secondary);
    ZKR4BitfileType wanted = ZKR4_BITFILETYPE_NONE;
    if (compare > 0)
        wanted = bothHD ? ZKR4_BITFILETYPE_CROSS_DOWNCONVERTER : ZKR4_BITFILETYPE_DOWNCONVERTER;
    else if (compare < 0)
        wanted = bothHD ? ZKR4_BITFILETYPE_CROSS_UPCONVERTER : ZKR4_BITFILETYPE_UPCONVERTER;
    else if (primary == secondary && IsSDFormat(primary))
        wanted = ZKR4_BITFILETYPE_DOWNCONVERTER;

    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    uint32_t loaded = DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN) ? info.designType : 0;
    if (!switchAllowed || wanted == ZKR4_BITFILETYPE_NONE || uint32_t(wanted) == loaded)
        return ZKR4_BITFILETYPE_NONE;
    return wanted;
}
