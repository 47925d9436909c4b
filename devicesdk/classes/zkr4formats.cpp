// Video format of a channel as the standard, geometry, rate and SMPTE 372
// fields of its global control register plus the progressive-picture
// setting; the mapping from detected signal properties to a format.
#include <new>

#include "zkr4card.h"
#include "zkr4devicefeatures.h"
#include "zkr4registers.h"
#include "zkr4utils.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;
const uint32_t kNominalTiming = 0x08001000;  // horizontal 4096, vertical 2048

bool NamesNoFormat(uint32_t format) {
    return format == 0 || format == 31 || (format >= 38 && format <= 63) || (format >= 69 && format <= 79) ||
           format >= kZKR4NumFormatTableEntries;
}

// Form 1 of the mapping: by standard and rate.
uint32_t FormatOf(uint32_t rate, uint32_t standard, bool is3G, uint8_t geometryCode, bool progressivePicture) {
    bool levelB = is3G && progressivePicture;
    bool wide = geometryCode == 8;
    switch (standard) {
    case 0:
        switch (rate) {
        case 3: return levelB ? 20 : !progressivePicture ? 3 : 30;
        case 4: return levelB ? 19 : !progressivePicture ? 2 : 29;
        case 5: return wide ? 27 : levelB ? 18 : !progressivePicture ? 1 : 28;
        case 6: return wide ? 16 : 7;
        case 7: return wide ? 15 : 6;
        default: return 0;
        }
    case 1:
        switch (rate) {
        case 1: return 5;
        case 2: return 4;
        case 7: return 21;
        case 8: return 17;
        default: return 0;
        }
    case 2:
        switch (rate) {
        case 4: return progressivePicture ? 36 : 32;
        case 6: return 35;
        case 7: return 34;
        default: return 0;
        }
    case 3: return rate == 5 ? (progressivePicture ? 37 : 33) : 0;
    case 4: {
        static const uint32_t kNarrow[9] = {0, 25, 24, 9, 8, 10, 12, 11, 23};
        static const uint32_t kWide[9] = {0, 110, 111, 113, 112, 26, 14, 13, 114};
        if (rate >= 1 && rate <= 8)
            return wide ? kWide[rate] : kNarrow[rate];
        static const uint32_t kHigh[4] = {116, 115, 109, 108};  // rates 9 to 12
        if (rate >= 9 && rate <= 12)
            return kHigh[rate - 9];
        return 0;
    }
    case 5:
        switch (rate) {
        case 5: return 68;
        case 6: return 67;
        case 7: return 66;
        case 13: return 65;
        case 14: return 64;
        default: return 0;
        }
    default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Mapping to a video format

ZKR4VideoFormat CZKR4Card::GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4Standard standard, bool is3G,
                                              uint8_t geometryCode, bool progressivePicture) {
    return ZKR4VideoFormat(FormatOf(uint32_t(rate), uint32_t(standard), is3G, geometryCode, progressivePicture));
}

ZKR4VideoFormat CZKR4Card::GetZKR4VideoFormat(ZKR4FrameRate rate, uint16_t geometryCode, bool progressiveTransport,
                                              bool is3G, bool progressivePicture) {
    ZKR4Standard standard = GetZKR4StandardFromScanGeometry(uint8_t(geometryCode), progressiveTransport);
    return GetZKR4VideoFormat(rate, standard, is3G, uint8_t(geometryCode), progressivePicture);
}

ZKR4VideoFormat CZKR4Card::GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4V2Standard standard, bool is3G,
                                              uint8_t geometryCode, bool progressivePicture) {
    static const uint32_t k3840[9] = {0, 102, 101, 93, 92, 85, 84, 83, 100};
    static const uint32_t k4096[9] = {0, 97, 97, 97, 96, 91, 90, 89, 97};
    uint32_t r = uint32_t(rate);
    switch (uint32_t(standard)) {
    case 0:
    case 7: return GetZKR4VideoFormat(rate, ZKR4_STANDARD_1080, is3G, geometryCode, progressivePicture);
    case 1: return GetZKR4VideoFormat(rate, ZKR4_STANDARD_720, is3G, geometryCode, progressivePicture);
    case 2: return GetZKR4VideoFormat(rate, ZKR4_STANDARD_525, is3G, geometryCode, progressivePicture);
    case 3: return GetZKR4VideoFormat(rate, ZKR4_STANDARD_625, is3G, geometryCode, progressivePicture);
    case 4:
    case 6: return GetZKR4VideoFormat(rate, ZKR4_STANDARD_1080p, is3G, geometryCode, progressivePicture);
    case 5: return GetZKR4VideoFormat(rate, ZKR4_STANDARD_2K, is3G, geometryCode, progressivePicture);
    case 8: return ZKR4VideoFormat(r >= 1 && r <= 8 ? k3840[r] : 0);
    case 9: return ZKR4VideoFormat(r >= 1 && r <= 8 ? k4096[r] : 0);
    default: return ZKR4_FORMAT_UNKNOWN;
    }
}

ZKR4VideoFormat CZKR4Card::GetZKR4VideoFormat(uint8_t statusByte, uint8_t highRateByte) {
    uint32_t rate = (statusByte & 7u) + (uint32_t(highRateByte) << 3);
    uint32_t geometry = (statusByte >> 4) & 7u;
    bool progressive = (statusByte & 0x80) != 0;
    uint32_t format = 0;
    switch (geometry) {
    case 1: format = rate == 4 ? 32 : rate == 6 ? 35 : rate == 7 ? 34 : 0; break;
    case 2: format = rate == 5 ? 33 : 0; break;
    case 3: format = rate == 1 ? 5 : rate == 2 ? 4 : rate == 8 ? 17 : 0; break;
    case 4: {
        static const uint32_t kInterlaced[8] = {0, 0, 0, 3, 2, 1, 7, 6};
        static const uint32_t kProgressive[8] = {0, 0, 0, 9, 8, 10, 12, 11};
        if (rate < 8)
            format = progressive ? kProgressive[rate] : kInterlaced[rate];
        break;
    }
    default: break;
    }
    return ZKR4VideoFormat(format);
}

ZKR4VideoFormat CZKR4Card::GetZKR4VideoFormat(ZKR4FrameRate rate, uint16_t geometryCode, bool progressiveTransport) {
    return GetZKR4VideoFormat(rate, geometryCode, progressiveTransport, false, false);
}

ZKR4VideoFormat CZKR4Card::GetZKR4VideoFormat(ZKR4FrameRate rate, ZKR4Standard standard) {
    return GetZKR4VideoFormat(rate, standard, false, uint8_t(0), false);
}

// ---------------------------------------------------------------------------
// Format as a whole

bool CZKR4Card::SetVideoFormat(ZKR4VideoFormat format, bool keepOffsets, bool keepRaster, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    // Values past the tables write the rows of "no format".
    uint32_t f = uint32_t(format) < kZKR4NumFormatTableEntries ? uint32_t(format) : 0;
    int32_t hOffset = 0, vOffset = 0;
    if (keepOffsets) {
        if (!GetVideoHOffset(&hOffset))
            hOffset = 0;
        if (!GetVideoVOffset(&vOffset))
            vOffset = 0;
    }
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
    GetStandard(&standard, channel);
    GetFrameRate(&rate, channel);
    CheckBitfile(format);
    // Every step is made; the result says whether all of them took.
    bool ok = true;
    if (!(keepRaster && uint32_t(standard) == ZKR4VideoFormatStandards[f] &&
          uint32_t(rate) == ZKR4VideoFormatFrameRates[f])) {
        ok &= SetStandard(ZKR4Standard(ZKR4VideoFormatStandards[f]), channel);
        ok &= SetFrameGeometry(ZKR4FrameGeometry(ZKR4VideoFormatFrameGeometrys[f]), keepOffsets, channel);
        ok &= SetFrameRate(ZKR4FrameRate(ZKR4VideoFormatFrameRates[f]), channel);
    }
    ok &= SetSmpte372(ZKR4Smpte372[f] ? 1 : 0, channel);
    ok &= SetProgressivePicture(ZKR4ProgressivePicture[f] ? 1 : 0);
    if (keepOffsets) {
        ok &= SetVideoHOffset(hOffset);
        ok &= SetVideoVOffset(vOffset);
    } else {
        ok &= WriteOutputTimingControl(kNominalTiming, channel);
    }
    return ok;
}

bool CZKR4Card::GetVideoFormat(ZKR4VideoFormat* format, ZKR4Channel channel) {
    if (!format)
        return false;
    channel = FormatChannel(channel);
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    ZKR4FrameRate rate = ZKR4_FRAMERATE_UNKNOWN;
    uint32_t smpte372 = 0, progressive = 0;
    // A device that cannot be read has no format to report.
    if (!GetStandard(&standard, channel) || !GetFrameGeometry(&geometry, channel) || !GetFrameRate(&rate, channel) ||
        !GetSmpte372(&smpte372, channel) || !GetProgressivePicture(&progressive))
        return false;
    if (ZKR4DeviceGetVideoFormatFromState_Ex(format, rate, geometry, standard, smpte372, progressive != 0))
        return true;
    static const char* const kTexts[6] = {
        "Unsupported standard 1080 frame rate requested.", "Unsupported 720 frame rate requested.",
        "Unsupported 525 frame rate requested.",           "Unsupported 625 frame rate requested.",
        "Unsupported 1080p frame rate requested.",         "Unsupported 2K frame rate requested."};
    uint32_t s = uint32_t(standard);
    DisplayZKR4Error(s < 6 ? kTexts[s] : "Unsupported video standard requested.");
    return false;
}

bool CZKR4Card::GetVideoFormat(ZKR4VideoFormat& format, ZKR4Channel channel) { return GetVideoFormat(&format, channel); }

bool CZKR4Card::GetSupportedVideoFormats(ZKR4VideoFormatSet& formats) {
    formats.clear();
    ZKR4DeviceID id = GetDeviceID();
    for (uint32_t f = 1; f < kZKR4NumFormatTableEntries; f++) {
        if (NamesNoFormat(f) || f == 110 || !ZKR4DeviceCanDoVideoFormat(id, ZKR4VideoFormat(f)))
            continue;
        try {
            formats.insert(ZKR4VideoFormat(f));
        } catch (const std::bad_alloc&) {
            formats.clear();
            return false;
        }
    }
    return !formats.empty();
}

// ---------------------------------------------------------------------------
// Fields

bool CZKR4Card::SetStandard(ZKR4Standard standard, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToGlobalControlRegNum[channel], uint32_t(standard), 0x380, 7);
}

bool CZKR4Card::GetStandard(ZKR4Standard* standard, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!standard || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(gChannelToGlobalControlRegNum[channel], &value, 0x380, 7);
    *standard = ZKR4Standard(value);
    return ok;
}

bool CZKR4Card::GetStandard(ZKR4Standard& standard, ZKR4Channel channel) { return GetStandard(&standard, channel); }

bool CZKR4Card::SetSmpte372(uint32_t enable, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    return WriteRegister(gChannelToGlobalControlRegNum[channel], enable, 0x8000, 15);
}

bool CZKR4Card::GetSmpte372(uint32_t* enable, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    return ReadRegister(gChannelToGlobalControlRegNum[channel], enable, 0x8000, 15);
}

bool CZKR4Card::SetFrameRate(ZKR4FrameRate rate, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t reg = gChannelToGlobalControlRegNum[channel];
    if (!WriteRegister(reg, uint32_t(rate) & 7, 0x7, 0))
        return false;
    return WriteRegister(reg, (uint32_t(rate) >> 3) & 1, 0x400000, 22);
}

bool CZKR4Card::GetFrameRate(ZKR4FrameRate* rate, ZKR4Channel channel) {
    if (!rate)
        return false;
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    uint32_t reg = gChannelToGlobalControlRegNum[channel];
    uint32_t low = 0, high = 0;
    if (!ReadRegister(reg, &low, 0x7, 0) || !ReadRegister(reg, &high, 0x400000, 22))
        return false;
    *rate = ZKR4FrameRate((low & 7) | ((high & 1) << 3));
    return true;
}

bool CZKR4Card::GetFrameRate(ZKR4FrameRate& rate, ZKR4Channel channel) { return GetFrameRate(&rate, channel); }

bool CZKR4Card::SetFrameGeometry(ZKR4FrameGeometry geometry, bool, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!ZKR4ChannelInRange(channel))
        return false;
    ZKR4FrameGeometry oldGeometry = ZKR4_FG_1920x1080;
    if (!GetFrameGeometry(&oldGeometry, channel))
        return false;
    ZKR4FrameBufferFormat format = ZKR4_FBF_10BIT_YCBCR;
    if (!GetLargestFrameBufferFormatInUse(&format))
        return false;
    ZKR4DeviceID id = _deviceID;
    ZKR4FrameGeometry written = geometry;
    if (ZKR4DeviceCanDo4KVideo(id)) {
        bool quad = geometry == ZKR4_FG_4x1920x1080 || geometry == ZKR4_FG_4x2048x1080;
        SetQuadFrameEnable(quad ? 1 : 0);
        if (quad)
            written = GetQuarterSizedGeometry(geometry);
    }
    uint32_t oldSize = ZKR4DeviceGetFrameBufferSize(id, oldGeometry, format);
    uint32_t newSize = ZKR4DeviceGetFrameBufferSize(id, geometry, format);
    bool sizeChange = ZKR4DeviceCanChangeFrameBufferSize(id) && oldSize != newSize;
    bool ok = WriteRegister(gChannelToGlobalControlRegNum[channel], uint32_t(written), 0x78, 3);
    if (GetFBSizeAndCountFromHW(&_frameBufferSize, &_numFrameBuffers))
        sizeChange = false;
    if (sizeChange) {
        _frameBufferSize = newSize;
        _numFrameBuffers = ZKR4DeviceGetNumberFrameBuffers(id, geometry, format);
    }
    return ok;
}

bool CZKR4Card::GetFrameGeometry(ZKR4FrameGeometry* geometry, ZKR4Channel channel) {
    channel = FormatChannel(channel);
    if (!geometry || !ZKR4ChannelInRange(channel))
        return false;
    uint32_t value = 0;
    bool ok = ReadRegister(gChannelToGlobalControlRegNum[channel], &value, 0x78, 3);
    *geometry = ZKR4FrameGeometry(value);
    if (ok && (ZKR4DeviceCanDo4KVideo(_deviceID) || ZKR4DeviceCanDo425Mux(_deviceID))) {
        uint32_t quad = 0;
        ok = GetQuadFrameEnable(&quad);
        if (ok && quad)
            *geometry = Get4xSizedGeometry(*geometry);
    }
    return ok;
}

bool CZKR4Card::GetFrameGeometry(ZKR4FrameGeometry& geometry, ZKR4Channel channel) {
    return GetFrameGeometry(&geometry, channel);
}

bool CZKR4Card::SetProgressivePicture(uint32_t enable) {
    return WriteRegister(kVRegProgressivePicture, enable, kAll, 0);
}

bool CZKR4Card::GetProgressivePicture(uint32_t* enable) {
    uint32_t value = 0;
    bool ok = ReadRegister(kVRegProgressivePicture, &value, kAll, 0);
    if (enable)
        *enable = ok ? value : 0;
    return ok;
}

bool CZKR4Card::SetEveryFrameServices(ZKR4EveryFrameTaskMode mode) {
    return WriteRegister(kVRegEveryFrameTaskMode, uint32_t(mode), kAll, 0);
}

bool CZKR4Card::GetEveryFrameServices(ZKR4EveryFrameTaskMode* mode) {
    return ReadRegister(kVRegEveryFrameTaskMode, reinterpret_cast<uint32_t*>(mode), kAll, 0);
}

bool CZKR4Card::SetDefaultVideoOutMode(uint32_t mode) { return WriteRegister(kVRegDefaultVideoOutMode, mode, kAll, 0); }
bool CZKR4Card::GetDefaultVideoOutMode(uint32_t* mode) { return ReadRegister(kVRegDefaultVideoOutMode, mode, kAll, 0); }

// ---------------------------------------------------------------------------
// Derived queries

bool CZKR4Card::IsProgressiveStandard(bool* progressive, ZKR4Channel channel) {
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    uint32_t smpte372 = 0;
    if (!GetStandard(&standard, channel) || !GetSmpte372(&smpte372, channel))
        return false;
    if (progressive)
        *progressive = standard == ZKR4_STANDARD_720 || standard == ZKR4_STANDARD_1080p || smpte372 != 0;
    return true;
}

bool CZKR4Card::IsSDStandard(bool* isSD, ZKR4Channel channel) {
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    if (!GetStandard(&standard, channel))
        return false;
    if (isSD)
        *isSD = standard == ZKR4_STANDARD_525 || standard == ZKR4_STANDARD_625;
    return true;
}

bool CZKR4Card::IsSDVideoADCMode(ZKR4QvVideoADCMode mode) { return int32_t(mode) < 12; }
bool CZKR4Card::IsHDVideoADCMode(ZKR4QvVideoADCMode mode) { return !IsSDVideoADCMode(mode); }

bool CZKR4Card::GetNumberActiveLines(uint32_t* lines) {
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    if (!GetStandard(&standard, ZKR4_CHANNEL1))
        return false;
    static const uint32_t kLines[6] = {1080, 720, 486, 576, 1080, 1556};
    uint32_t s = uint32_t(standard);
    if (s > 5) {
        DisplayZKR4Error("Unsupported video standard requested.");
        return false;
    }
    if (lines)
        *lines = kLines[s];
    return true;
}

bool CZKR4Card::IsXilinxProgrammed() {
    uint32_t value = 0;
    return ReadRegister(17, &value, 0x200, 9) && value != 0;
}

bool CZKR4Card::GetActiveFramebufferSize(SIZE* size, ZKR4Channel channel) {
    if (!size)
        return false;
    if (!IsXilinxProgrammed()) {
        size->width = 0;
        size->height = 0;
        return false;
    }
    ZKR4Standard standard = ZKR4_STANDARD_INVALID;
    if (!GetStandard(&standard, channel))
        return false;
    ZKR4FrameGeometry geometry = ZKR4_FG_1920x1080;
    if (!GetFrameGeometry(&geometry, channel))
        return false;
    switch (standard) {
    case ZKR4_STANDARD_720: *size = {1280, 720}; break;
    case ZKR4_STANDARD_525: *size = {720, 486}; break;
    case ZKR4_STANDARD_625: *size = {720, 576}; break;
    case ZKR4_STANDARD_2K: *size = {2048, 1588}; break;
    case ZKR4_STANDARD_1080:
    case ZKR4_STANDARD_1080p: {
        bool wide = geometry == ZKR4_FG_2048x1080 || geometry == ZKR4_FG_4x2048x1080;
        bool quad = geometry == ZKR4_FG_4x1920x1080 || geometry == ZKR4_FG_4x2048x1080;
        int32_t factor = quad ? 2 : 1;
        *size = {(wide ? 2048 : 1920) * factor, 1080 * factor};
        break;
    }
    default:
        DisplayZKR4Error("Unsupported video standard requested.");
        return false;
    }
    return true;
}
