#include "zkr4utils.h"

#include <array>
#include <map>
#include <mutex>
#include <sstream>
#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

#include "vyxplatform.h"
#include "zkr4tablekeys.h"

namespace {

// ===========================================================================
// Video formats
// ===========================================================================

enum Scan : uint8_t { kInterlaced, kPsf, kProgressive };
enum FormatFlag : uint8_t { k2K = 1, k4K = 2, kLevelA = 4, kLevelB = 8 };

struct VideoFormatRow {
    ZKR4VideoFormat format;
    ZKR4Standard standard;
    ZKR4FrameRate rate;
    uint32_t width;
    uint32_t height;
    Scan scan;
    uint8_t flags;
    ZKR4VideoFormat quarter;  // format of one quadrant (itself when not 4K)
    ZKR4V2Standard hdmiV2;
};

constexpr VideoFormatRow kVideoFormats[] = {
    {ZKR4_FORMAT_1080i_5000, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 1920, 1080, kInterlaced, 0, ZKR4_FORMAT_1080i_5000, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_1080i_5994, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 1920, 1080, kInterlaced, 0, ZKR4_FORMAT_1080i_5994, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_1080i_6000, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_3000, 1920, 1080, kInterlaced, 0, ZKR4_FORMAT_1080i_6000, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_720p_5994, ZKR4_STANDARD_720, ZKR4_FRAMERATE_5994, 1280, 720, kProgressive, 0, ZKR4_FORMAT_720p_5994, ZKR4V2Standard(1)},
    {ZKR4_FORMAT_720p_6000, ZKR4_STANDARD_720, ZKR4_FRAMERATE_6000, 1280, 720, kProgressive, 0, ZKR4_FORMAT_720p_6000, ZKR4V2Standard(1)},
    {ZKR4_FORMAT_1080psf_2398, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2398, 1920, 1080, kPsf, 0, ZKR4_FORMAT_1080psf_2398, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_1080psf_2400, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2400, 1920, 1080, kPsf, 0, ZKR4_FORMAT_1080psf_2400, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_1080p_2997, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997, 1920, 1080, kProgressive, 0, ZKR4_FORMAT_1080p_2997, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_3000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_3000, 1920, 1080, kProgressive, 0, ZKR4_FORMAT_1080p_3000, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_2500, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2500, 1920, 1080, kProgressive, 0, ZKR4_FORMAT_1080p_2500, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_2398, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2398, 1920, 1080, kProgressive, 0, ZKR4_FORMAT_1080p_2398, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_2400, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2400, 1920, 1080, kProgressive, 0, ZKR4_FORMAT_1080p_2400, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_2K_2398, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2398, 2048, 1080, kProgressive, k2K, ZKR4_FORMAT_1080p_2K_2398, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080p_2K_2400, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2400, 2048, 1080, kProgressive, k2K, ZKR4_FORMAT_1080p_2K_2400, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080psf_2K_2398, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2398, 2048, 1080, kPsf, k2K, ZKR4_FORMAT_1080psf_2K_2398, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080psf_2K_2400, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2400, 2048, 1080, kPsf, k2K, ZKR4_FORMAT_1080psf_2K_2400, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_720p_5000, ZKR4_STANDARD_720, ZKR4_FRAMERATE_5000, 1280, 720, kProgressive, 0, ZKR4_FORMAT_720p_5000, ZKR4V2Standard(1)},
    {ZKR4_FORMAT_1080p_5000_B, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_5000, 1920, 1080, kProgressive, kLevelB, ZKR4_FORMAT_1080p_5000_B, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_5994_B, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_5994, 1920, 1080, kProgressive, kLevelB, ZKR4_FORMAT_1080p_5994_B, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_6000_B, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_6000, 1920, 1080, kProgressive, kLevelB, ZKR4_FORMAT_1080p_6000_B, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_720p_2398, ZKR4_STANDARD_720, ZKR4_FRAMERATE_2398, 1280, 720, kProgressive, 0, ZKR4_FORMAT_720p_2398, ZKR4V2Standard(1)},
    {ZKR4_FORMAT_720p_2500, ZKR4_STANDARD_720, ZKR4_FRAMERATE_2500, 1280, 720, kProgressive, 0, ZKR4_FORMAT_720p_2500, ZKR4V2Standard(1)},
    {ZKR4_FORMAT_1080p_5000_A, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5000, 1920, 1080, kProgressive, kLevelA, ZKR4_FORMAT_1080p_5000_A, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_5994_A, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5994, 1920, 1080, kProgressive, kLevelA, ZKR4_FORMAT_1080p_5994_A, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_6000_A, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_6000, 1920, 1080, kProgressive, kLevelA, ZKR4_FORMAT_1080p_6000_A, ZKR4V2Standard(4)},
    {ZKR4_FORMAT_1080p_2K_2500, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2500, 2048, 1080, kProgressive, k2K, ZKR4_FORMAT_1080p_2K_2500, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080psf_2K_2500, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 2048, 1080, kPsf, k2K, ZKR4_FORMAT_1080psf_2K_2500, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080psf_2500_2, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 1920, 1080, kPsf, 0, ZKR4_FORMAT_1080psf_2500_2, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_1080psf_2997_2, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 1920, 1080, kPsf, 0, ZKR4_FORMAT_1080psf_2997_2, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_1080psf_3000_2, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_3000, 1920, 1080, kPsf, 0, ZKR4_FORMAT_1080psf_3000_2, ZKR4V2Standard(0)},
    {ZKR4_FORMAT_525_5994, ZKR4_STANDARD_525, ZKR4_FRAMERATE_2997, 720, 486, kInterlaced, 0, ZKR4_FORMAT_525_5994, ZKR4V2Standard(2)},
    {ZKR4_FORMAT_625_5000, ZKR4_STANDARD_625, ZKR4_FRAMERATE_2500, 720, 576, kInterlaced, 0, ZKR4_FORMAT_625_5000, ZKR4V2Standard(3)},
    {ZKR4_FORMAT_525_2398, ZKR4_STANDARD_525, ZKR4_FRAMERATE_2398, 720, 486, kProgressive, 0, ZKR4_FORMAT_525_2398, ZKR4V2Standard(2)},
    {ZKR4_FORMAT_525_2400, ZKR4_STANDARD_525, ZKR4_FRAMERATE_2400, 720, 486, kProgressive, 0, ZKR4_FORMAT_525_2400, ZKR4V2Standard(2)},
    {ZKR4_FORMAT_525psf_2997, ZKR4_STANDARD_525, ZKR4_FRAMERATE_2997, 720, 486, kPsf, 0, ZKR4_FORMAT_525psf_2997, ZKR4V2Standard(2)},
    {ZKR4_FORMAT_625psf_2500, ZKR4_STANDARD_625, ZKR4_FRAMERATE_2500, 720, 576, kPsf, 0, ZKR4_FORMAT_625psf_2500, ZKR4V2Standard(3)},
    {ZKR4_FORMAT_2K_1498, ZKR4_STANDARD_2K, ZKR4_FRAMERATE_1498, 2048, 1556, kProgressive, k2K, ZKR4_FORMAT_2K_1498, ZKR4V2Standard(5)},
    {ZKR4_FORMAT_2K_1500, ZKR4_STANDARD_2K, ZKR4_FRAMERATE_1500, 2048, 1556, kProgressive, k2K, ZKR4_FORMAT_2K_1500, ZKR4V2Standard(5)},
    {ZKR4_FORMAT_2K_2398, ZKR4_STANDARD_2K, ZKR4_FRAMERATE_2398, 2048, 1556, kProgressive, k2K, ZKR4_FORMAT_2K_2398, ZKR4V2Standard(5)},
    {ZKR4_FORMAT_2K_2400, ZKR4_STANDARD_2K, ZKR4_FRAMERATE_2400, 2048, 1556, kProgressive, k2K, ZKR4_FORMAT_2K_2400, ZKR4V2Standard(5)},
    {ZKR4_FORMAT_2K_2500, ZKR4_STANDARD_2K, ZKR4_FRAMERATE_2500, 2048, 1556, kProgressive, k2K, ZKR4_FORMAT_2K_2500, ZKR4V2Standard(5)},
    {ZKR4_FORMAT_4x1920x1080psf_2398, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2398, 3840, 2160, kPsf, k4K, ZKR4_FORMAT_1080psf_2398, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080psf_2400, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2400, 3840, 2160, kPsf, k4K, ZKR4_FORMAT_1080psf_2400, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080psf_2500, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 3840, 2160, kPsf, k4K, ZKR4_FORMAT_1080psf_2500_2, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080p_2398, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2398, 3840, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2398, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080p_2400, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2400, 3840, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2400, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080p_2500, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2500, 3840, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2500, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x2048x1080psf_2398, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2398, 4096, 2160, kPsf, k4K, ZKR4_FORMAT_1080psf_2K_2398, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080psf_2400, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2400, 4096, 2160, kPsf, k4K, ZKR4_FORMAT_1080psf_2K_2400, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080psf_2500, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2500, 4096, 2160, kPsf, k4K, ZKR4_FORMAT_1080psf_2K_2500, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080p_2398, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2398, 4096, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2K_2398, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080p_2400, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2400, 4096, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2K_2400, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080p_2500, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2500, 4096, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2K_2500, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x1920x1080p_2997, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997, 3840, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2997, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080p_3000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_3000, 3840, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_3000, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080psf_2997, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 3840, 2160, kPsf, k4K, ZKR4_FORMAT_1080i_5994, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x1920x1080psf_3000, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_3000, 3840, 2160, kPsf, k4K, ZKR4_FORMAT_1080i_6000, ZKR4V2Standard(8)},
    {ZKR4_FORMAT_4x2048x1080p_2997, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997, 4096, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2K_2997, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080p_3000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_3000, 4096, 2160, kProgressive, k4K, ZKR4_FORMAT_1080p_2K_3000, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080psf_2997, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_2997, 4096, 2160, kPsf, k4K, ZKR4_FORMAT_4x2048x1080psf_2997, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080psf_3000, ZKR4_STANDARD_1080, ZKR4_FRAMERATE_3000, 4096, 2160, kPsf, k4K, ZKR4_FORMAT_4x2048x1080psf_3000, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x1920x1080p_5000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5000, 3840, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_5000_A, ZKR4V2Standard(10)},
    {ZKR4_FORMAT_4x1920x1080p_5994, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5994, 3840, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_5994_A, ZKR4V2Standard(10)},
    {ZKR4_FORMAT_4x1920x1080p_6000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_6000, 3840, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_6000_A, ZKR4V2Standard(10)},
    {ZKR4_FORMAT_4x2048x1080p_5000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5000, 4096, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_2K_5000, ZKR4V2Standard(11)},
    {ZKR4_FORMAT_4x2048x1080p_5994, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5994, 4096, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_2K_5994, ZKR4V2Standard(11)},
    {ZKR4_FORMAT_4x2048x1080p_6000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_6000, 4096, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_2K_6000, ZKR4V2Standard(11)},
    {ZKR4_FORMAT_4x2048x1080p_4795, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_4795, 4096, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_2K_4795, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080p_4800, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_4800, 4096, 2160, kProgressive, k4K|kLevelA, ZKR4_FORMAT_1080p_2K_4800, ZKR4V2Standard(9)},
    {ZKR4_FORMAT_4x2048x1080p_11988, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_11988, 4096, 2160, kProgressive, k4K, ZKR4_FORMAT_4x2048x1080p_11988, ZKR4V2Standard(12)},
    {ZKR4_FORMAT_4x2048x1080p_12000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_12000, 4096, 2160, kProgressive, k4K, ZKR4_FORMAT_4x2048x1080p_12000, ZKR4V2Standard(12)},
    {ZKR4_FORMAT_1080p_2K_6000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_6000, 2048, 1080, kProgressive, k2K|kLevelA, ZKR4_FORMAT_1080p_2K_6000, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080p_2K_5994, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5994, 2048, 1080, kProgressive, k2K|kLevelA, ZKR4_FORMAT_1080p_2K_5994, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080p_2K_2997, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_2997, 2048, 1080, kProgressive, k2K, ZKR4_FORMAT_1080p_2K_2997, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080p_2K_3000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_3000, 2048, 1080, kProgressive, k2K, ZKR4_FORMAT_1080p_2K_3000, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080p_2K_5000, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_5000, 2048, 1080, kProgressive, k2K|kLevelA, ZKR4_FORMAT_1080p_2K_5000, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080p_2K_4795, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_4795, 2048, 1080, kProgressive, k2K|kLevelA, ZKR4_FORMAT_1080p_2K_4795, ZKR4V2Standard(6)},
    {ZKR4_FORMAT_1080p_2K_4800, ZKR4_STANDARD_1080p, ZKR4_FRAMERATE_4800, 2048, 1080, kProgressive, k2K|kLevelA, ZKR4_FORMAT_1080p_2K_4800, ZKR4V2Standard(6)},
};

// Answers for 0 and every value that names no format.
const VideoFormatRow kUnknownFormat = {ZKR4_FORMAT_UNKNOWN, ZKR4_STANDARD_INVALID, ZKR4_FRAMERATE_2997,
                                       0, 0, kProgressive, 0, ZKR4_FORMAT_UNKNOWN,
                                       ZKR4_V2_STANDARD_INVALID};

constexpr int kNoRow = -1;
constexpr size_t kNumFormatRows = sizeof(kVideoFormats) / sizeof(kVideoFormats[0]);

// Row index per format value, so a lookup is one bounds test and one load.
constexpr std::array<int8_t, ZKR4_FORMAT_END> MakeFormatIndex() {
    std::array<int8_t, ZKR4_FORMAT_END> index{};
    for (auto& i : index)
        i = kNoRow;
    for (size_t r = 0; r < kNumFormatRows; ++r)
        index[static_cast<size_t>(kVideoFormats[r].format)] = static_cast<int8_t>(r);
    return index;
}
constexpr std::array<int8_t, ZKR4_FORMAT_END> kFormatIndex = MakeFormatIndex();

const VideoFormatRow* FindFormat(ZKR4VideoFormat format) {
    if (format < 0 || format >= ZKR4_FORMAT_END)
        return nullptr;
    const int row = kFormatIndex[static_cast<size_t>(format)];
    return row == kNoRow ? nullptr : &kVideoFormats[row];
}

const VideoFormatRow& FormatRow(ZKR4VideoFormat format) {
    const VideoFormatRow* row = FindFormat(format);
    return row ? *row : kUnknownFormat;
}

bool HasFlag(ZKR4VideoFormat format, uint8_t flag) {
    return (FormatRow(format).flags & flag) != 0;
}

// ===========================================================================
// Frame rates
// ===========================================================================

struct FrameRateRow {
    double framesPerSecond;
    double frameTime;
    uint32_t scale;
};

constexpr double k2997Fps = 30 / 1.001;
constexpr double k2997Time = 1.001 / 30;

// Rates 0 and 15-18 have a scale but answer with the 29.97 seconds.
const FrameRateRow kFrameRates[ZKR4_NUM_FRAMERATES] = {
    {k2997Fps, k2997Time, 0},
    {60, 1.0 / 60, 6000},
    {60 / 1.001, 1.001 / 60, 5994},
    {30, 1.0 / 30, 3000},
    {k2997Fps, k2997Time, 2997},
    {25, 1.0 / 25, 2500},
    {24, 1.0 / 24, 2400},
    {24 / 1.001, 1.001 / 24, 2398},
    {50, 1.0 / 50, 5000},
    {48, 1.0 / 48, 4800},
    {48 / 1.001, 1.001 / 48, 4795},
    {120, 1.0 / 120, 12000},
    {120 / 1.001, 1.001 / 120, 11988},
    {15, 1.0 / 15, 1500},
    {15 / 1.001, 1.001 / 15, 1498},
    {k2997Fps, k2997Time, 1900},
    {k2997Fps, k2997Time, 1898},
    {k2997Fps, k2997Time, 1800},
    {k2997Fps, k2997Time, 1798},
};

bool ValidRate(ZKR4FrameRate rate) {
    return rate >= 0 && rate < ZKR4_NUM_FRAMERATES;
}

bool IsWholeRate(ZKR4FrameRate rate) {
    switch (rate) {
    case ZKR4_FRAMERATE_6000: case ZKR4_FRAMERATE_3000: case ZKR4_FRAMERATE_2500:
    case ZKR4_FRAMERATE_2400: case ZKR4_FRAMERATE_5000: case ZKR4_FRAMERATE_4800:
    case ZKR4_FRAMERATE_12000: case ZKR4_FRAMERATE_1500:
        return true;
    default:
        return false;
    }
}

bool IsDropRate(ZKR4FrameRate rate) {
    switch (rate) {
    case ZKR4_FRAMERATE_5994: case ZKR4_FRAMERATE_2997: case ZKR4_FRAMERATE_2398:
    case ZKR4_FRAMERATE_4795: case ZKR4_FRAMERATE_11988: case ZKR4_FRAMERATE_1498:
        return true;
    default:
        return false;
    }
}

struct RateLimit {
    int64_t upTo;  // inclusive, in hundredths of a frame per second
    ZKR4FrameRate rate;
};

const RateLimit kWholeRateLimits[] = {
    {1600, ZKR4_FRAMERATE_1500}, {2450, ZKR4_FRAMERATE_2400}, {2600, ZKR4_FRAMERATE_2500},
    {3100, ZKR4_FRAMERATE_3000}, {4900, ZKR4_FRAMERATE_4800}, {5100, ZKR4_FRAMERATE_5000},
    {6100, ZKR4_FRAMERATE_6000},
};
const RateLimit kDropRateLimits[] = {
    {1598, ZKR4_FRAMERATE_1498}, {2498, ZKR4_FRAMERATE_2398}, {3097, ZKR4_FRAMERATE_2997},
    {4895, ZKR4_FRAMERATE_4795}, {6094, ZKR4_FRAMERATE_5994},
};

template <size_t N>
ZKR4FrameRate PickRate(const RateLimit (&limits)[N], int64_t hundredths, ZKR4FrameRate above) {
    for (const RateLimit& l : limits)
        if (hundredths <= l.upTo)
            return l.rate;
    return above;
}

// ===========================================================================
// Frame geometries
// ===========================================================================

struct GeometryRow {
    uint32_t width;
    uint32_t height;
};

const GeometryRow kGeometries[ZKR4_FG_NUMFRAMEGEOMETRIES] = {
    {1920, 1080}, {1280, 720},  {720, 486},   {720, 576},  {1920, 1114}, {2048, 1114},
    {720, 508},   {720, 598},   {1920, 1112}, {1280, 740}, {2048, 1080}, {2048, 1556},
    {2048, 1588}, {2048, 1112}, {720, 514},   {720, 612},  {3840, 2160}, {4096, 2160},
};

const uint32_t gFrameSizeToByteCount[] = {2, 4, 8, 16};

// ===========================================================================
// Frame-buffer pixel formats: kind and line pitch per standard
// ===========================================================================

enum PixelKind : uint8_t { kRGB = 1, kAlpha = 2, k8Bit = 4, kRaw = 8 };

struct Raster {
    uint32_t width;
    uint32_t height;
};

// Pitch in 32-bit words per standard; 0 = no row. A raster of {0, 0} means
// the standard's own raster.
struct PixelFormatRow {
    uint8_t kind;
    uint32_t pitch1080;
    uint32_t pitch1080p;
    uint32_t pitch720;
    uint32_t pitchSD;     // 525 and 625
    uint32_t pitch2K;     // 2048 x 1556
    uint32_t pitch2KWidth;
    Raster raster1080;    // 1080 and 1080p
    Raster raster720;
};

constexpr PixelFormatRow kPixelFormats[ZKR4_FBF_NUMFRAMEBUFFERFORMATS] = {
    /* 0 10BIT_YCBCR      */ {0, 1280, 1280, 864, 480, 1376, 1376, {}, {}},
    /* 1 8BIT_YCBCR       */ {k8Bit, 960, 960, 640, 360, 1024, 1024, {}, {}},
    /* 2 ARGB             */ {kRGB | kAlpha | k8Bit, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 3 RGBA             */ {kRGB | kAlpha | k8Bit, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 4 10BIT_RGB        */ {kRGB, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 5 8BIT_YCBCR_YUY2  */ {k8Bit, 960, 960, 640, 360, 1024, 1024, {}, {}},
    /* 6 ABGR             */ {kRGB | kAlpha | k8Bit, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 7 10BIT_DPX        */ {kRGB, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 8 10BIT_YCBCR_DPX  */ {0, 1280, 1280, 864, 480, 2048, 0, {}, {}},
    /* 9 8BIT_DVCPRO      */ {k8Bit, 640, 640, 480, 0, 0, 0, {1280, 1080}, {960, 720}},
    /* 10 8BIT_QREZ       */ {k8Bit, 480, 480, 320, 0, 0, 0, {960, 540}, {640, 360}},
    /* 11 8BIT_HDV        */ {0, 720, 720, 480, 0, 0, 0, {1440, 1080}, {960, 720}},
    /* 12 24BIT_RGB       */ {kRGB, 1440, 1440, 960, 540, 1536, 1536, {}, {}},
    /* 13 24BIT_BGR       */ {kRGB, 1440, 1440, 960, 540, 1536, 1536, {}, {}},
    /* 14 10BIT_YCBCRA    */ {kAlpha, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 15 DPX_LITTLEENDIAN*/ {kRGB, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 16 48BIT_RGB       */ {kRGB, 2880, 2880, 1920, 1080, 3072, 3072, {}, {}},
    /* 17 PRORES          */ {0, 0, 0, 0, 0, 0, 0, {}, {}},
    /* 18 PRORES_DVCPRO   */ {0, 0, 0, 0, 0, 0, 0, {}, {}},
    /* 19 PRORES_HDV      */ {0, 0, 0, 0, 0, 0, 0, {}, {}},
    /* 20 10BIT_RGB_PACKED*/ {kRGB, 1920, 1920, 1280, 720, 2048, 2048, {}, {}},
    /* 21 10BIT_ARGB      */ {kRGB | kAlpha, 2560, 2560, 1706, 960, 2730, 2730, {}, {}},
    /* 22 16BIT_ARGB      */ {kRGB | kAlpha, 3840, 3840, 2560, 1440, 4096, 4096, {}, {}},
    /* 23 unused          */ {0, 0, 0, 0, 0, 0, 0, {}, {}},
    /* 24 10BIT_RAW_RGB   */ {kRaw, 0, 600, 0, 0, 640, 0, {}, {}},
    /* 25 10BIT_RAW_YCBCR */ {kRaw, 0, 600, 0, 0, 640, 0, {}, {}},
};

bool ValidPixelFormat(ZKR4FrameBufferFormat format) {
    return format >= 0 && format < ZKR4_FBF_NUMFRAMEBUFFERFORMATS;
}

bool HasKind(ZKR4FrameBufferFormat format, uint8_t kind) {
    return ValidPixelFormat(format) && (kPixelFormats[format].kind & kind) != 0;
}

// Raster and VANC line counts of each standard.
struct StandardRow {
    Raster raster;
    uint32_t vancLines;
    uint32_t wideVancLines;
    ZKR4SmpteLineNumber smpte;
};

constexpr StandardRow kStandards[ZKR4_NUM_STANDARDS] = {
    /* 1080  */ {{1920, 1080}, 1112, 1114, {21, 584, true}},
    /* 720   */ {{1280, 720}, 740, 740, {26, 27, true}},
    /* 525   */ {{720, 486}, 508, 514, {21, 283, false}},
    /* 625   */ {{720, 576}, 598, 612, {23, 336, true}},
    /* 1080p */ {{1920, 1080}, 1112, 1114, {42, 43, true}},
    /* 2K    */ {{2048, 1556}, 1588, 1588, {211, 1201, true}},
};

constexpr ZKR4FormatDescriptor TableRow(int standard, int format) {
    const PixelFormatRow& p = kPixelFormats[format];
    uint32_t pitch = 0;
    Raster raster = kStandards[standard].raster;
    switch (standard) {
    case ZKR4_STANDARD_1080:
    case ZKR4_STANDARD_1080p:
        pitch = standard == ZKR4_STANDARD_1080 ? p.pitch1080 : p.pitch1080p;
        if (p.raster1080.width)
            raster = p.raster1080;
        break;
    case ZKR4_STANDARD_720:
        pitch = p.pitch720;
        if (p.raster720.width)
            raster = p.raster720;
        break;
    case ZKR4_STANDARD_525:
    case ZKR4_STANDARD_625:
        pitch = p.pitchSD;
        break;
    default:
        pitch = p.pitch2K;
        break;
    }
    if (pitch == 0)
        return ZKR4FormatDescriptor{0, 0, 0, 0};
    return ZKR4FormatDescriptor{raster.height, raster.width, pitch, 0};
}

// ===========================================================================
// Channels, crosspoints, input sources
// ===========================================================================

const ZKR4Crosspoint kChannelCrosspoints[ZKR4_MAX_NUM_CHANNELS] = {
    ZKR4CROSSPOINT_CHANNEL1, ZKR4CROSSPOINT_CHANNEL2, ZKR4CROSSPOINT_CHANNEL3, ZKR4CROSSPOINT_CHANNEL4,
    ZKR4CROSSPOINT_CHANNEL5, ZKR4CROSSPOINT_CHANNEL6, ZKR4CROSSPOINT_CHANNEL7, ZKR4CROSSPOINT_CHANNEL8,
};
const ZKR4Crosspoint kInputCrosspoints[ZKR4_MAX_NUM_CHANNELS] = {
    ZKR4CROSSPOINT_INPUT1, ZKR4CROSSPOINT_INPUT2, ZKR4CROSSPOINT_INPUT3, ZKR4CROSSPOINT_INPUT4,
    ZKR4CROSSPOINT_INPUT5, ZKR4CROSSPOINT_INPUT6, ZKR4CROSSPOINT_INPUT7, ZKR4CROSSPOINT_INPUT8,
};
// Channels 1-4, inputs 1-4, channels 5-8, inputs 5-8.
const ZKR4Crosspoint kAllCrosspoints[16] = {
    ZKR4CROSSPOINT_CHANNEL1, ZKR4CROSSPOINT_CHANNEL2, ZKR4CROSSPOINT_CHANNEL3, ZKR4CROSSPOINT_CHANNEL4,
    ZKR4CROSSPOINT_INPUT1,   ZKR4CROSSPOINT_INPUT2,   ZKR4CROSSPOINT_INPUT3,   ZKR4CROSSPOINT_INPUT4,
    ZKR4CROSSPOINT_CHANNEL5, ZKR4CROSSPOINT_CHANNEL6, ZKR4CROSSPOINT_CHANNEL7, ZKR4CROSSPOINT_CHANNEL8,
    ZKR4CROSSPOINT_INPUT5,   ZKR4CROSSPOINT_INPUT6,   ZKR4CROSSPOINT_INPUT7,   ZKR4CROSSPOINT_INPUT8,
};

template <size_t N>
uint32_t IndexOf(const ZKR4Crosspoint (&table)[N], ZKR4Crosspoint crosspoint) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == crosspoint)
            return static_cast<uint32_t>(i);
    return 0;
}

template <size_t N>
bool Contains(const ZKR4Crosspoint (&table)[N], ZKR4Crosspoint crosspoint) {
    for (ZKR4Crosspoint c : table)
        if (c == crosspoint)
            return true;
    return false;
}

const ZKR4InputSource kChannelInputSources[ZKR4_MAX_NUM_CHANNELS] = {
    ZKR4_INPUTSOURCE_SDI1, ZKR4_INPUTSOURCE_SDI2, ZKR4_INPUTSOURCE_SDI3, ZKR4_INPUTSOURCE_SDI4,
    ZKR4_INPUTSOURCE_SDI5, ZKR4_INPUTSOURCE_SDI6, ZKR4_INPUTSOURCE_SDI7, ZKR4_INPUTSOURCE_SDI8,
};
const ZKR4OutputDestination kChannelOutputs[ZKR4_MAX_NUM_CHANNELS] = {
    ZKR4_OUTPUTDESTINATION_SDI1, ZKR4_OUTPUTDESTINATION_SDI2, ZKR4_OUTPUTDESTINATION_SDI3,
    ZKR4_OUTPUTDESTINATION_SDI4, ZKR4_OUTPUTDESTINATION_SDI5, ZKR4_OUTPUTDESTINATION_SDI6,
    ZKR4_OUTPUTDESTINATION_SDI7, ZKR4_OUTPUTDESTINATION_SDI8,
};

bool ValidChannel(ZKR4Channel channel) {
    return channel >= 0 && channel < ZKR4_MAX_NUM_CHANNELS;
}

// Input-source rows in the full numbering of zkr4tables::FullInputSourceRow.
struct InputSourceRow {
    ZKR4Channel channel;
    ZKR4Crosspoint crosspoint;
    ZKR4ReferenceSource reference;
    ZKR4AudioSystem audioSystem;
    ZKR4EmbeddedAudioInput embeddedInput;
    int32_t index;
};

constexpr InputSourceRow SdiRow(int n) {  // SDI input n (1-8) and its dual-link and DS2 twins
    return InputSourceRow{ZKR4Channel(n - 1),
                          n <= 2 ? ZKR4Crosspoint(1 + n) : n <= 4 ? ZKR4Crosspoint(5 + n)
                                                                  : ZKR4Crosspoint(9 + n),
                          n <= 2 ? ZKR4ReferenceSource(n) : ZKR4ReferenceSource(n + 3),
                          ZKR4AudioSystem(n - 1), ZKR4EmbeddedAudioInput(n - 1), n - 1};
}
constexpr InputSourceRow NoChannelRow(ZKR4ReferenceSource reference) {
    return InputSourceRow{ZKR4_CHANNEL_INVALID, ZKR4CROSSPOINT_INPUT1, reference, ZKR4_AUDIOSYSTEM_1,
                          ZKR4_EMBEDDED_AUDIO_INPUT_INVALID, -1};
}

constexpr int kNumFullInputSources = 26;
constexpr InputSourceRow kInputSources[kNumFullInputSources] = {
    SdiRow(1), NoChannelRow(ZKR4_REFERENCE_ANALOG_INPUT), SdiRow(2),
    NoChannelRow(ZKR4_REFERENCE_HDMI_INPUT),
    SdiRow(1), SdiRow(2),                          // dual link 1, 2
    SdiRow(3), SdiRow(4), SdiRow(3), SdiRow(4),    // SDI 3, 4, dual link 3, 4
    SdiRow(1), SdiRow(2), SdiRow(3), SdiRow(4),    // SDI 1-4 DS2
    SdiRow(5), SdiRow(6), SdiRow(7), SdiRow(8),    // SDI 5-8
    SdiRow(5), SdiRow(6), SdiRow(7), SdiRow(8),    // SDI 5-8 DS2
    SdiRow(5), SdiRow(6), SdiRow(7), SdiRow(8),    // dual link 5-8
};
const InputSourceRow kInvalidInputSource = {ZKR4_CHANNEL_INVALID, ZKR4CROSSPOINT_INVALID,
                                            ZKR4_REFERENCE_INVALID, ZKR4_AUDIOSYSTEM_INVALID,
                                            ZKR4_EMBEDDED_AUDIO_INPUT_INVALID, -1};

const InputSourceRow& InputRow(ZKR4InputSource source) {
    const int row = zkr4tables::FullInputSourceRow(source);
    return row < 0 ? kInvalidInputSource : kInputSources[row];
}

} // namespace

const ZKR4FormatDescriptor nullDescriptor = {0, 0, 0, 0};

#define ZKR4_DESCRIPTOR_ROW(s)                                                                      \
    {TableRow(s, 0),  TableRow(s, 1),  TableRow(s, 2),  TableRow(s, 3),  TableRow(s, 4),           \
     TableRow(s, 5),  TableRow(s, 6),  TableRow(s, 7),  TableRow(s, 8),  TableRow(s, 9),           \
     TableRow(s, 10), TableRow(s, 11), TableRow(s, 12), TableRow(s, 13), TableRow(s, 14),          \
     TableRow(s, 15), TableRow(s, 16), TableRow(s, 17), TableRow(s, 18), TableRow(s, 19),          \
     TableRow(s, 20), TableRow(s, 21), TableRow(s, 22), TableRow(s, 23), TableRow(s, 24),          \
     TableRow(s, 25)}

const ZKR4FormatDescriptor formatDescriptorTable[ZKR4_NUM_STANDARDS][ZKR4_FBF_NUMFRAMEBUFFERFORMATS] = {
    ZKR4_DESCRIPTOR_ROW(0), ZKR4_DESCRIPTOR_ROW(1), ZKR4_DESCRIPTOR_ROW(2),
    ZKR4_DESCRIPTOR_ROW(3), ZKR4_DESCRIPTOR_ROW(4), ZKR4_DESCRIPTOR_ROW(5),
};
#undef ZKR4_DESCRIPTOR_ROW

// --- Video formats ----------------------------------------------------------

ZKR4Standard GetZKR4StandardFromVideoFormat(ZKR4VideoFormat format) { return FormatRow(format).standard; }
ZKR4FrameRate GetZKR4FrameRateFromVideoFormat(ZKR4VideoFormat format) { return FormatRow(format).rate; }
uint32_t GetDisplayWidth(ZKR4VideoFormat format) { return FormatRow(format).width; }
uint32_t GetDisplayHeight(ZKR4VideoFormat format) { return FormatRow(format).height; }
ZKR4V2Standard GetHdmiV2StandardFromVideoFormat(ZKR4VideoFormat format) { return FormatRow(format).hdmiV2; }

ZKR4VideoFormat GetQuarterSizedVideoFormat(ZKR4VideoFormat format) {
    const VideoFormatRow* row = FindFormat(format);
    return row ? row->quarter : format;
}

ZKR4Standard GetZKR4StandardFromScanGeometry(uint8_t scanGeometry, bool progressiveTransport) {
    switch (scanGeometry) {
    case 1: return ZKR4_STANDARD_525;
    case 2: return ZKR4_STANDARD_625;
    case 3: return ZKR4_STANDARD_720;
    case 4:
    case 8: return progressiveTransport ? ZKR4_STANDARD_1080p : ZKR4_STANDARD_1080;
    case 9: return ZKR4_STANDARD_2K;
    default: return ZKR4_STANDARD_INVALID;
    }
}

bool IsPSF(ZKR4VideoFormat format) { return FormatRow(format).scan == kPsf; }
bool IsProgressivePicture(ZKR4VideoFormat format) { return FormatRow(format).scan != kInterlaced; }
bool IsProgressiveTransport(ZKR4Standard standard) {
    return standard == ZKR4_STANDARD_720 || standard == ZKR4_STANDARD_1080p;
}
bool IsProgressiveTransport(ZKR4VideoFormat format) {
    return IsProgressiveTransport(GetZKR4StandardFromVideoFormat(format));
}
bool Is2KFormat(ZKR4VideoFormat format) { return HasFlag(format, k2K); }
bool Is4KFormat(ZKR4VideoFormat format) { return HasFlag(format, k4K); }
bool IsVideoFormatA(ZKR4VideoFormat format) { return HasFlag(format, kLevelA); }
bool IsVideoFormatB(ZKR4VideoFormat format) { return HasFlag(format, kLevelB); }

// --- Geometries ---------------------------------------------------------------

uint32_t GetZKR4FrameGeometryWidth(ZKR4FrameGeometry geometry) {
    return (geometry >= 0 && geometry < ZKR4_FG_NUMFRAMEGEOMETRIES) ? kGeometries[geometry].width : 0;
}

uint32_t GetZKR4FrameGeometryHeight(ZKR4FrameGeometry geometry) {
    return (geometry >= 0 && geometry < ZKR4_FG_NUMFRAMEGEOMETRIES) ? kGeometries[geometry].height : 0;
}

ZKR4FrameGeometry GetQuarterSizedGeometry(ZKR4FrameGeometry geometry) {
    switch (geometry) {
    case ZKR4_FG_4x1920x1080: return ZKR4_FG_1920x1080;
    case ZKR4_FG_4x2048x1080: return ZKR4_FG_2048x1080;
    default: return geometry;
    }
}

ZKR4FrameGeometry Get4xSizedGeometry(ZKR4FrameGeometry geometry) {
    switch (geometry) {
    case ZKR4_FG_1920x1080: return ZKR4_FG_4x1920x1080;
    case ZKR4_FG_2048x1080: return ZKR4_FG_4x2048x1080;
    default: return geometry;
    }
}

uint32_t ZKR4FramesizeToByteCount(ZKR4Framesize framesize) {
    if (framesize < 0 || framesize > ZKR4_FRAMESIZE_16MB)
        return 0;
    return gFrameSizeToByteCount[framesize] * 1048576u;
}

// --- Frame rates --------------------------------------------------------------

double GetFramesPerSecond(ZKR4FrameRate rate) {
    return kFrameRates[ValidRate(rate) ? rate : ZKR4_FRAMERATE_UNKNOWN].framesPerSecond;
}

double GetFrameTime(ZKR4FrameRate rate) {
    return kFrameRates[ValidRate(rate) ? rate : ZKR4_FRAMERATE_UNKNOWN].frameTime;
}

uint32_t GetScaleFromFrameRate(ZKR4FrameRate rate) {
    return ValidRate(rate) ? kFrameRates[rate].scale : 0;
}

ZKR4FrameRate GetFrameRateFromScale(int64_t scale, int64_t duration, ZKR4FrameRate playRate) {
    if (duration == 100) {
        for (int r = ZKR4_FRAMERATE_6000; r <= ZKR4_FRAMERATE_1498; ++r)
            if (kFrameRates[r].scale == scale)
                return ZKR4FrameRate(r);
        return ZKR4_FRAMERATE_6000;
    }
    if (duration == 0)
        return playRate;
    // Whole frames per second (truncated) in hundredths; -1 / INT64_MIN guarded.
    const int64_t perSecond = (duration == -1) ? (scale == INT64_MIN ? 0 : -scale) : scale / duration;
    const int64_t hundredths = (perSecond > INT64_MAX / 100 || perSecond < INT64_MIN / 100)
                                   ? (perSecond > 0 ? INT64_MAX : INT64_MIN)
                                   : perSecond * 100;
    if (IsWholeRate(playRate))
        return PickRate(kWholeRateLimits, hundredths, ZKR4_FRAMERATE_12000);
    if (IsDropRate(playRate))
        return PickRate(kDropRateLimits, hundredths, ZKR4_FRAMERATE_11988);
    return ZKR4_FRAMERATE_6000;
}

bool IsMultiFormatCompatible(ZKR4FrameRate a, ZKR4FrameRate b) {
    if (a == b)
        return true;
    const uint32_t sa = GetScaleFromFrameRate(a);
    const uint32_t sb = GetScaleFromFrameRate(b);
    if (sa == 0 || sb == 0)
        return false;
    return sa > sb ? sa % sb == 0 : sb % sa == 0;
}

bool IsMultiFormatCompatible(ZKR4VideoFormat a, ZKR4VideoFormat b) {
    return IsMultiFormatCompatible(GetZKR4FrameRateFromVideoFormat(a), GetZKR4FrameRateFromVideoFormat(b));
}

bool IsTransportCompatibleFormat(ZKR4VideoFormat a, ZKR4VideoFormat b) {
    if (a == b)
        return true;
    // The interlaced and psf names of one 1080 transport.
    static const ZKR4VideoFormat kTwins[][2] = {
        {ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_1080psf_2500_2},
        {ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_1080psf_2997_2},
        {ZKR4_FORMAT_1080i_6000, ZKR4_FORMAT_1080psf_3000_2},
    };
    for (const auto& t : kTwins)
        if ((a == t[0] && b == t[1]) || (a == t[1] && b == t[0]))
            return true;
    return false;
}

ZKR4VideoFormat GetTransportCompatibleFormat(ZKR4VideoFormat a, ZKR4VideoFormat b) {
    return IsTransportCompatibleFormat(a, b) ? b : a;
}

// --- Pixel formats ------------------------------------------------------------

bool IsRGBFormat(ZKR4FrameBufferFormat format) { return HasKind(format, kRGB); }
bool IsYCbCrFormat(ZKR4FrameBufferFormat format) { return !IsRGBFormat(format); }
bool IsAlphaChannelFormat(ZKR4FrameBufferFormat format) { return HasKind(format, kAlpha); }
bool Is8BitFrameBufferFormat(ZKR4FrameBufferFormat format) { return HasKind(format, k8Bit); }
bool IsRaw(ZKR4FrameBufferFormat format) { return HasKind(format, kRaw); }

// --- Channels and crosspoints -------------------------------------------------

ZKR4Channel GetZKR4ChannelForIndex(uint32_t index) {
    return index < ZKR4_MAX_NUM_CHANNELS ? ZKR4Channel(index) : ZKR4_CHANNEL1;
}

uint32_t GetIndexForZKR4Channel(ZKR4Channel channel) {
    return ValidChannel(channel) ? uint32_t(channel) : 0;
}

ZKR4Crosspoint GetZKR4CrosspointChannelForIndex(uint32_t index) {
    return index < ZKR4_MAX_NUM_CHANNELS ? kChannelCrosspoints[index] : ZKR4CROSSPOINT_CHANNEL1;
}

uint32_t GetIndexForZKR4CrosspointChannel(ZKR4Crosspoint crosspoint) {
    return IndexOf(kChannelCrosspoints, crosspoint);
}

ZKR4Crosspoint GetZKR4CrosspointInputForIndex(uint32_t index) {
    return index < ZKR4_MAX_NUM_CHANNELS ? kInputCrosspoints[index] : ZKR4CROSSPOINT_INPUT1;
}

uint32_t GetIndexForZKR4CrosspointInput(ZKR4Crosspoint crosspoint) {
    return IndexOf(kInputCrosspoints, crosspoint);
}

ZKR4Crosspoint GetZKR4CrosspointForIndex(uint32_t index) {
    return index < 16 ? kAllCrosspoints[index] : ZKR4CROSSPOINT_CHANNEL1;
}

uint32_t GetIndexForZKR4Crosspoint(ZKR4Crosspoint crosspoint) {
    return IndexOf(kAllCrosspoints, crosspoint);
}

ZKR4InputSource GetZKR4InputSourceForIndex(uint32_t index) {
    return index < ZKR4_MAX_NUM_CHANNELS ? kChannelInputSources[index] : ZKR4_INPUTSOURCE_INVALID;
}

int32_t GetIndexForZKR4InputSource(ZKR4InputSource source) { return InputRow(source).index; }

bool IsZKR4CrosspointInput(ZKR4Crosspoint crosspoint) { return Contains(kInputCrosspoints, crosspoint); }
bool IsZKR4CrosspointOutput(ZKR4Crosspoint crosspoint) { return !IsZKR4CrosspointInput(crosspoint); }

ZKR4EmbeddedAudioInput ZKR4ChannelToEmbeddedAudioInput(ZKR4Channel channel) {
    return ZKR4EmbeddedAudioInput(int32_t(channel));
}

ZKR4AudioSystem ZKR4ChannelToAudioSystem(ZKR4Channel channel) { return ZKR4AudioSystem(int32_t(channel)); }

ZKR4InputSource ZKR4ChannelToInputSource(ZKR4Channel channel) {
    return ValidChannel(channel) ? kChannelInputSources[channel] : ZKR4_INPUTSOURCE_SDI1;
}

ZKR4OutputDestination ZKR4ChannelToOutputDestination(ZKR4Channel channel) {
    return ValidChannel(channel) ? kChannelOutputs[channel] : ZKR4_OUTPUTDESTINATION_SDI1;
}

ZKR4Crosspoint ZKR4ChannelToInputChannelSpec(ZKR4Channel channel) {
    return ValidChannel(channel) ? kInputCrosspoints[channel] : ZKR4CROSSPOINT_INVALID;
}

ZKR4Crosspoint ZKR4ChannelToOutputChannelSpec(ZKR4Channel channel) {
    return ValidChannel(channel) ? kChannelCrosspoints[channel] : ZKR4CROSSPOINT_INVALID;
}

ZKR4Channel ZKR4InputSourceToChannel(ZKR4InputSource source) { return InputRow(source).channel; }
ZKR4Crosspoint ZKR4InputSourceToChannelSpec(ZKR4InputSource source) { return InputRow(source).crosspoint; }
ZKR4ReferenceSource ZKR4InputSourceToReferenceSource(ZKR4InputSource source) {
    return InputRow(source).reference;
}
ZKR4AudioSystem ZKR4InputSourceToAudioSystem(ZKR4InputSource source) { return InputRow(source).audioSystem; }
ZKR4EmbeddedAudioInput ZKR4InputSourceToEmbeddedAudioInput(ZKR4InputSource source) {
    return InputRow(source).embeddedInput;
}

// --- Frame layout ---------------------------------------------------------------

ZKR4FormatDescriptor GetFormatDescriptor(ZKR4Standard standard, ZKR4FrameBufferFormat format,
                                         bool vanc, bool width2K, bool wideVanc) {
    if (standard < 0 || standard >= ZKR4_NUM_STANDARDS || !ValidPixelFormat(format))
        return nullDescriptor;
    ZKR4FormatDescriptor d = formatDescriptorTable[standard][format];
    if (vanc) {
        const StandardRow& s = kStandards[standard];
        const uint32_t lines = wideVanc ? s.wideVancLines : s.vancLines;
        d.firstActiveLine = lines - d.lineCount;
        d.lineCount = lines;
    }
    if (width2K) {
        const uint32_t pitch = kPixelFormats[format].pitch2KWidth;
        if (pitch == 0)
            return nullDescriptor;
        d.pixelsPerLine = 2048;
        d.wordsPerLine = pitch;
    }
    return d;
}

ZKR4FormatDescriptor GetFormatDescriptor(ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat format,
                                         bool vanc, bool wideVanc) {
    const VideoFormatRow& row = FormatRow(videoFormat);
    const bool width2K = (row.width == 2048 || row.width == 4096) && row.standard != ZKR4_STANDARD_2K;
    ZKR4FormatDescriptor d = GetFormatDescriptor(row.standard, format, vanc, width2K, wideVanc);
    if (row.flags & k4K) {
        d.lineCount *= 2;
        d.pixelsPerLine *= 2;
        d.wordsPerLine *= 2;
    }
    return d;
}

uint32_t GetVideoActiveSize(ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat format, bool vanc,
                            bool wideVanc) {
    if (GetZKR4StandardFromVideoFormat(videoFormat) == ZKR4_STANDARD_INVALID)
        return 0;
    const ZKR4FormatDescriptor d = GetFormatDescriptor(videoFormat, format, vanc, wideVanc);
    return d.lineCount * d.wordsPerLine * 4;
}

uint32_t GetVideoWriteSize(ZKR4VideoFormat videoFormat, ZKR4FrameBufferFormat format, bool vanc,
                           bool wideVanc) {
    if (videoFormat == ZKR4_FORMAT_UNKNOWN)
        return 0;
    const uint32_t active = GetVideoActiveSize(videoFormat, format, vanc, wideVanc);
    return (active + 4095u) & ~4095u;
}

ZKR4SmpteLineNumber GetSmpteLineNumber(ZKR4Standard standard) {
    if (standard < 0 || standard >= ZKR4_NUM_STANDARDS)
        return ZKR4SmpteLineNumber{0, 0, true};
    return kStandards[standard].smpte;
}

// --- Device names, bit files, firmware, SDK version ---------------------------------

namespace {

struct DeviceNameRow {
    ZKR4DeviceID id;
    const char* retail;
    const char* compact;
    const char* bitfile;
};

// Retail names are stored data (the device name of persisted settings): keep
// them exactly as they are.
const DeviceNameRow kDeviceNames[] = {
#ifndef ZKR4_DIALVO  // Dialvo's copy has no entries for the three oldest models
    {BOARD_ID_PELM3, "PELM 3", "Pelm3", ""},
    {BOARD_ID_WIV_DVI, "PELM Wiv DVI", "PelmWivDVI", ""},
    {BOARD_ID_WIV_T, "PELM Wiv T", "PelmWivT", ""},
#endif
    {DEVICE_ID_FENWY1, "Fenwy 1", "Fenwy", "fenwy1pcie.bit"},
    {DEVICE_ID_WIV, "PELM Wiv", "PelmWiv", "top_sarn.bit"},
    {DEVICE_ID_TULQEXPRESS, "TulqExpress", "TulqExpress", "torvel_00_pcie.bit"},
    {DEVICE_ID_FENWY22, "Fenwy 22", "Fenwy22", "Fenwy22.bit"},
    {DEVICE_ID_PELM3G, "PELM 3G", "Pelm3G", "p3g_top.bit"},
    {DEVICE_ID_FENWY3G, "Fenwy 3G", "Fenwy3G", "fenwy1_3gpcie.bit"},
    {DEVICE_ID_PELM3GQUAD, "PELM 3G QUAD", "Pelm3GQuad", "p3g_quad.bit"},
    {DEVICE_ID_WOV_PLUS, "PELM Wov+", "PelmWov+", "wov_12_pcie.bit"},
    {DEVICE_ID_TULQXT, "TulqXT", "TulqXT", "top_tulq_tx.bit"},
    {DEVICE_ID_FENWY24, "Fenwy 24", "Fenwy24", "fenwy24_quad.bit"},
    {DEVICE_ID_PLINQ, "Plinq", "Plinq", "plinq_top.bit"},
    {DEVICE_ID_TULQ4K, "Tulq4K", "Tulq4K", "TULQ_XT_4K.bit"},
    {DEVICE_ID_TULQ4KUFC, "Tulq4K UFC", "Tulq4KUfc", "TULQ_XT_4K_UFC.bit"},
    {DEVICE_ID_PELM4, "PELM 4", "Pelm4", "pelm_4_quad.bit"},
    {DEVICE_ID_PELM4UFC, "PELM 4 UFC", "Pelm4Ufc", "pelm_4_ufc.bit"},
    {DEVICE_ID_FENWY88, "Fenwy 88", "Fenwy88", "fenwy_88.bit"},
    {DEVICE_ID_FENWY44, "Fenwy 44", "Fenwy44", "fenwy_44.bit"},
    {DEVICE_ID_NOTFOUND, "DEVICE NOT FOUND", "(Not Found)", ""},
};
const DeviceNameRow kUnknownDevice = {ZKR4DeviceID(0), "Unknown", "???", ""};

const DeviceNameRow& NameRow(ZKR4DeviceID id) {
    for (const DeviceNameRow& r : kDeviceNames)
        if (r.id == id)
            return r;
    return kUnknownDevice;
}

// Models this build supports; the all-ones entry ends the list and is skipped.
const ZKR4DeviceID sValidDeviceIDs[] = {
    DEVICE_ID_FENWY1,     DEVICE_ID_FENWY22, DEVICE_ID_FENWY24,     DEVICE_ID_FENWY3G,  DEVICE_ID_FENWY44,
    DEVICE_ID_FENWY88,    DEVICE_ID_TULQ4K,  DEVICE_ID_TULQ4KUFC,   DEVICE_ID_TULQEXPRESS, DEVICE_ID_TULQXT,
    DEVICE_ID_PELM3G,     DEVICE_ID_PELM3GQUAD, DEVICE_ID_PELM4,    DEVICE_ID_PELM4UFC, DEVICE_ID_WOV_PLUS,
    DEVICE_ID_WIV,        DEVICE_ID_PLINQ,   DEVICE_ID_NOTFOUND,
};

// Models whose bit-file names map back to them (Fenwy88 and Fenwy44 do not).
const ZKR4DeviceID sDeviceIDs[] = {
    DEVICE_ID_PELM3GQUAD, DEVICE_ID_PELM3G,  DEVICE_ID_PELM4,   DEVICE_ID_PELM4UFC, DEVICE_ID_WIV,
    DEVICE_ID_WOV_PLUS,   DEVICE_ID_PLINQ,   DEVICE_ID_FENWY1,  DEVICE_ID_FENWY22,  DEVICE_ID_FENWY24,
    DEVICE_ID_FENWY3G,    DEVICE_ID_TULQXT,  DEVICE_ID_TULQEXPRESS, DEVICE_ID_TULQ4K, DEVICE_ID_TULQ4KUFC,
    DEVICE_ID_NOTFOUND,
};

// One piece of hardware under two firmwares: each accepts the other's bit file.
const ZKR4DeviceID kBitfileTwins[][2] = {
    {DEVICE_ID_PELM3G, DEVICE_ID_PELM3GQUAD},
    {DEVICE_ID_TULQ4K, DEVICE_ID_TULQ4KUFC},
    {DEVICE_ID_PELM4, DEVICE_ID_PELM4UFC},
};

const std::map<std::string, ZKR4DeviceID>& BitfileNameToDeviceID() {
    static const std::map<std::string, ZKR4DeviceID> sBitfileName2DeviceID = [] {
        std::map<std::string, ZKR4DeviceID> m;
        for (ZKR4DeviceID id : sDeviceIDs)
            m.emplace(NameRow(id).bitfile, id);
        return m;
    }();
    return sBitfileName2DeviceID;
}

} // namespace

std::string ZKR4DeviceIDToString(ZKR4DeviceID id, bool retail) {
    const DeviceNameRow& r = NameRow(id);
    return retail ? r.retail : r.compact;
}

std::string ZKR4BoardIDToString(ZKR4DeviceID id, bool retail) { return ZKR4DeviceIDToString(id, retail); }

void GetZKR4RetailBoardString(ZKR4DeviceID id, std::string& out) { out = NameRow(id).retail; }

void GetZKR4BoardString(ZKR4DeviceID id, std::string& out) { out = NameRow(id).compact; }

ZKR4DeviceType GetZKR4BoardTypeForBoardID(ZKR4DeviceID id) {
    return id == BOARD_ID_PELM3 ? DEVICETYPE_PELM3 : DEVICETYPE_ZKR4;
}

std::string ZKR4GetBitfileName(ZKR4DeviceID id) { return NameRow(id).bitfile; }

bool ZKR4IsCompatibleBitfileName(const std::string& name, ZKR4DeviceID id) {
    if (name.empty())
        return false;  // a model without a bit file accepts none
    if (name == NameRow(id).bitfile)
        return true;
    for (const auto& twins : kBitfileTwins) {
        if (id == twins[0])
            return name == NameRow(twins[1]).bitfile;
        if (id == twins[1])
            return name == NameRow(twins[0]).bitfile;
    }
    return false;
}

ZKR4DeviceID ZKR4GetDeviceIDFromBitfileName(const std::string& name) {
    const auto& m = BitfileNameToDeviceID();
    const auto it = m.find(name);
    return it == m.end() ? ZKR4DeviceID(0) : it->second;
}

std::string ZKR4GetFirmwareFolderPath() {
    return vyxplatform::MapFolder("/Library/Application Support/Vyx/Firmware");
}

bool ZKR4FirmwareFilePassedOver(const std::string& path, std::string* why) {
    std::string reason;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || vyxplatform::CodeFileTrusted(path, &reason))
        return false;
    if (why)
        *why = reason;
    static std::mutex lock;
    static std::set<std::string> told;
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        first = told.insert(reason).second;
    }
    if (first)
        vyxplatform::TellNotice(reason);
    return true;
}

ZKR4DeviceIDSet ZKR4GetSupportedDevices() {
    ZKR4DeviceIDSet devices;
    for (ZKR4DeviceID id : sValidDeviceIDs)
        if (id != DEVICE_ID_NOTFOUND)
            devices.insert(id);
    return devices;
}

std::ostream& operator<<(std::ostream& out, const ZKR4DeviceIDSet& devices) {
    const char* separator = "";
    for (ZKR4DeviceID id : devices) {
        out << separator << ZKR4DeviceIDToString(id, false);
        separator = ", ";
    }
    return out;
}

std::string ZKR4GetVersionString(bool detailed) {
    std::ostringstream text;
    text << ZKR4_SDK_VERSION_MAJOR << "." << ZKR4_SDK_VERSION_MINOR << "." << ZKR4_SDK_VERSION_POINT;
    if (detailed)
        text << " built on " << ZKR4_SDK_BUILD_DATE;
    return text.str();
}

// --- Converter modes and sensor readings ------------------------------------------------

namespace {

struct ConversionRow {
    int mode;
    ZKR4VideoFormat input;
    ZKR4VideoFormat output;
};

// Modes with their format pairs, known to all three mappings.
const ConversionRow kConversionModes[] = {
    {0, ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_525_5994},       {1, ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_625_5000},
    {2, ZKR4_FORMAT_720p_5994, ZKR4_FORMAT_525_5994},        {3, ZKR4_FORMAT_720p_5000, ZKR4_FORMAT_625_5000},
    {4, ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080i_5994},       {5, ZKR4_FORMAT_525_5994, ZKR4_FORMAT_720p_5994},
    {6, ZKR4_FORMAT_625_5000, ZKR4_FORMAT_1080i_5000},       {7, ZKR4_FORMAT_625_5000, ZKR4_FORMAT_720p_5000},
    {8, ZKR4_FORMAT_720p_5000, ZKR4_FORMAT_1080i_5000},      {9, ZKR4_FORMAT_720p_5994, ZKR4_FORMAT_1080i_5994},
    {10, ZKR4_FORMAT_720p_6000, ZKR4_FORMAT_1080i_6000},     {11, ZKR4_FORMAT_1080psf_2398, ZKR4_FORMAT_525_2398},
    {12, ZKR4_FORMAT_1080psf_2398, ZKR4_FORMAT_525_5994},    {17, ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_720p_5000},
    {18, ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_720p_5994},     {19, ZKR4_FORMAT_1080i_6000, ZKR4_FORMAT_720p_6000},
    {20, ZKR4_FORMAT_1080psf_2398, ZKR4_FORMAT_720p_2398},   {21, ZKR4_FORMAT_720p_2398, ZKR4_FORMAT_1080psf_2398},
    {22, ZKR4_FORMAT_525_2398, ZKR4_FORMAT_1080psf_2398},    {23, ZKR4_FORMAT_525_5994, ZKR4_FORMAT_525_5994},
    {24, ZKR4_FORMAT_625_5000, ZKR4_FORMAT_625_5000},        {25, ZKR4_FORMAT_525_5994, ZKR4_FORMAT_525psf_2997},
    {26, ZKR4_FORMAT_625_5000, ZKR4_FORMAT_625psf_2500},     {27, ZKR4_FORMAT_1080i_5000, ZKR4_FORMAT_1080psf_2500_2},
    {28, ZKR4_FORMAT_1080i_5994, ZKR4_FORMAT_1080psf_2997_2}, {29, ZKR4_FORMAT_1080i_6000, ZKR4_FORMAT_1080psf_3000_2},
    {30, ZKR4_FORMAT_1080p_3000, ZKR4_FORMAT_720p_6000},
};

// Pairs found only by GetConversionMode: the second 1080psf names as outputs
// of the up-converting modes, and modes without a reverse mapping.
const ConversionRow kConversionLookupOnly[] = {
    {9, ZKR4_FORMAT_720p_5994, ZKR4_FORMAT_1080psf_2997_2},  {10, ZKR4_FORMAT_720p_6000, ZKR4_FORMAT_1080psf_3000_2},
    {8, ZKR4_FORMAT_720p_5000, ZKR4_FORMAT_1080psf_2500_2},  {4, ZKR4_FORMAT_525_5994, ZKR4_FORMAT_1080psf_2997_2},
    {6, ZKR4_FORMAT_625_5000, ZKR4_FORMAT_1080psf_2500_2},   {31, ZKR4_FORMAT_1080psf_2398, ZKR4_FORMAT_1080i_5994},
    {32, ZKR4_FORMAT_1080psf_2400, ZKR4_FORMAT_1080i_6000},  {34, ZKR4_FORMAT_1080p_2398, ZKR4_FORMAT_1080i_5994},
    {35, ZKR4_FORMAT_1080p_2400, ZKR4_FORMAT_1080i_6000},    {36, ZKR4_FORMAT_1080p_2500, ZKR4_FORMAT_1080i_5000},
};

template <size_t N>
int FindConversionPair(const ConversionRow (&rows)[N], ZKR4VideoFormat input, ZKR4VideoFormat output) {
    for (const ConversionRow& r : rows)
        if (r.input == input && r.output == output)
            return r.mode;
    return -1;
}

const ConversionRow* FindConversionMode(ZKR4ConversionMode mode) {
    for (const ConversionRow& r : kConversionModes)
        if (r.mode == mode)
            return &r;
    return nullptr;
}

} // namespace

ZKR4ConversionMode GetConversionMode(ZKR4VideoFormat input, ZKR4VideoFormat output) {
    // The second 1080psf names convert like their 1080i twins.
    if (input == ZKR4_FORMAT_1080psf_2500_2)
        input = ZKR4_FORMAT_1080i_5000;
    else if (input == ZKR4_FORMAT_1080psf_2997_2)
        input = ZKR4_FORMAT_1080i_5994;
    else if (input == ZKR4_FORMAT_1080psf_3000_2)
        input = ZKR4_FORMAT_1080i_6000;
    int mode = FindConversionPair(kConversionModes, input, output);
    if (mode < 0)
        mode = FindConversionPair(kConversionLookupOnly, input, output);
    if (mode >= 0)
        return ZKR4ConversionMode(mode);
    return ZKR4_CONVERSIONMODE_INVALID;
}

ZKR4VideoFormat GetInputForConversionMode(ZKR4ConversionMode mode) {
    const ConversionRow* r = FindConversionMode(mode);
    return r ? r->input : ZKR4_FORMAT_UNKNOWN;
}

ZKR4VideoFormat GetOutputForConversionMode(ZKR4ConversionMode mode) {
    const ConversionRow* r = FindConversionMode(mode);
    return r ? r->output : ZKR4_FORMAT_UNKNOWN;
}

int32_t ConvertFusionAnalogToTempCentigrade(uint32_t raw) { return int32_t(raw - 286u); }

uint32_t ConvertFusionAnalogToMilliVolts(uint32_t raw, uint32_t scale) { return raw * scale; }
