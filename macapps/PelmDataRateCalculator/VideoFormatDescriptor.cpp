/*
 * Holds constant tables of frame sizes, frame rates and codecs, and computes aspect ratios and
 * data rates from them. Callers address rows by index, and can turn a stored key into an index
 * with the NdxForKey functions. Those return -1 for an unknown key, which must be checked first:
 * passed on as unsigned it becomes huge and fails the range check, ending the program.
 * VideoDataRate combines one row of each table, with the codec's method choosing the formula.
 */
#include "VideoFormatDescriptor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Checked in every build type: a failure is a caller's programming error.
#define VFD_REQUIRE(cond)                                                  \
    do {                                                                   \
        if (!(cond)) {                                                     \
            std::fprintf(stderr, "Assertion failed: (%s), function %s\n",  \
                         #cond, __func__);                                 \
            std::abort();                                                  \
        }                                                                  \
    } while (0)

namespace {

struct SizeRow {
    const char* key;
    const char* name;
    int width;
    int height;
    int blocks;  // per-frame block count of the block method; 0 for none
};

// The key is the whole part of the rate, so 23 means 23.976 and 24 means exactly 24.
struct RateRow {
    int key;
    const char* name;
    double fps;
    bool drop;
};

// The method decides which numbers count: 0, 3, 4, 6 and 8 use factor, 1, 5 and 7 use mbits, and 2
// uses neither.
struct CodecRow {
    const char* key;
    const char* name;
    // Kept as a fraction so that values such as 8/3 need no rounded decimal; used for the
    // compression ratio, not for the rate.
    std::uint8_t bppNumerator;  // bytes per pixel of the uncompressed picture
    std::uint8_t bppDenominator;
    // Its meaning depends on the method: bytes per pixel for 0, a divisor for 8, and a multiplier
    // in the formulas of 3, 4 and 6.
    double factor;
    std::int32_t mbits;
    int method;
};

// Row order defines the public indices. Two rows share 3840 x 2160 under different keys, so a size
// can't be traced back to one row by its dimensions.
const SizeRow kSizes[] = {
    {"ntsc", "NTSC", 720, 486, 24},
    {"pal", "PAL", 720, 576, 24},
    {"hd720", "HD-720", 1280, 720, 42},
    {"hd1080", "HD-1080", 1920, 1080, 84},
    {"2k1080", "2K-1080", 2048, 1080, 0},
    {"2k1556", "2K-1556", 2048, 1556, 0},
    {"3kRedHD", "3K RED HD", 2880, 1620, 0},
    {"3kRedWS", "3K RED WS", 3072, 1284, 0},
    {"3kRed", "3K RED", 3072, 1620, 0},
    {"4kRedHD", "4K RED HD", 3840, 2160, 0},
    {"4kRedWS", "4K RED WS", 4096, 1708, 0},
    {"quad", "UltraHD", 3840, 2160, 0},
    {"4kDCI241", "4K-DCI 2.4:1", 4096, 1714, 0},
    {"4kDCI191", "4K-DCI 1.9:1", 3996, 2160, 0},
    {"4kAcdmy", "4K-Academy", 3656, 2664, 0},
    {"4k2160", "4K-2160", 4096, 2160, 0},
    {"4k3072", "4K-3072", 4096, 3072, 0},
    {"4kFull", "4K-Full", 4096, 3112, 0},
    {"5kRedANA", "5K RED ANA", 3296, 2700, 0},
    {"5kredHD", "5K RED HD", 4800, 2700, 0},
    {"5kredWS", "5K RED WS", 5120, 2160, 0},
    {"5kRed2:1", "5K RED 2:1", 5120, 2560, 0},
    {"5kRed", "5K RED", 5120, 2700, 0},
};

const RateRow kRates[] = {
    {14, "14.98", 14.985, true},
    {15, "15.00", 15.0, false},
    {23, "23.98", 23.976, true},
    {24, "24", 24.0, false},
    {25, "25", 25.0, false},
    {29, "29.97", 29.97, true},
    {30, "30", 30.0, false},
    {48, "48", 48.0, false},
    {50, "50", 50.0, false},
    {59, "59.94", 59.94, true},
    {60, "60", 60.0, false},
    {96, "96", 96.0, false},
    {120, "120", 120.0, false},
    {240, "240", 240.0, false},
};

const CodecRow kCodecs[] = {
    {"noVideo", "(No Video)", 1, 1, 0.0, 0, 0},
    {"yuv8b", "8bit YUV", 2, 1, 2.0, 0, 0},
    {"rgba8b", "8bit RGBA", 4, 1, 4.0, 0, 0},
    {"yuv10b", "10bit YUV", 8, 3, 2.6666666666666665, 0, 0},
    {"rgb10b", "10bit RGB", 4, 1, 4.0, 0, 0},
    {"rgb16b", "16bit RGB", 6, 1, 6.0, 0, 0},
    {"rgba16b", "16bit RGBA", 8, 1, 8.0, 0, 0},
    {"aplInter", "Apple Intermed", 2, 1, 0.225276717, 0, 0},
    {"avcI50", "AVC-Intra 50", 8, 3, 0.0, 50, 5},
    {"avcI100", "AVC-Intra 100", 8, 3, 0.0, 100, 5},
    {"avcI200", "AVC-Intra 200", 8, 3, 0.0, 200, 5},
    {"avcHD", "AVCHD", 2, 1, 0.0, 24, 1},
    {"canR", "Canon RAW", 4, 1, 1.379310344, 0, 0},
    {"cf422", "CineForm 422", 8, 3, 0.289351852, 0, 4},
    {"cf444", "CineForm 444", 4, 1, 0.578703704, 0, 4},
    {"cfRaw", "CineForm RAW", 8, 3, 0.289351852, 0, 4},
    {"cf3D", "CineForm 3D", 4, 1, 0.578703704, 0, 4},
    {"dnx36", "DNxHD 36", 2, 1, 0.09052, 0, 0},
    {"dnx145", "DNxHD 145", 2, 1, 0.291652893, 0, 0},
    {"dnx220", "DNxHD 220", 8, 3, 0.442507837, 0, 0},
    {"dv25", "DV25", 2, 1, 0.34294, 0, 0},
    {"dv50", "DV50", 2, 1, 0.68587, 0, 0},
    {"dvcPHD", "DVCProHD", 2, 1, 0.26042, 0, 0},
    {"hdv", "HDV", 2, 1, 0.0, 0, 2},
    {"SRLite", "HDCAM-SR Lite", 8, 3, 0.44251, 0, 6},
    {"SR", "HDCAM-SR", 8, 3, 0.88502, 0, 6},
    {"SRSQ", "HDCAM-SR 444 SQ", 4, 1, 0.88502, 0, 6},
    {"SRHQ", "HDCAM-SR 444 HQ", 4, 1, 1.77003, 0, 6},
    {"prProx", "ProRes (Proxy)", 8, 3, 0.62, 0, 3},
    {"prLT", "ProRes (LT)", 8, 3, 1.39, 0, 3},
    {"pr", "ProRes", 8, 3, 2.0, 0, 3},
    {"prHQ", "ProRes (HQ)", 8, 3, 3.0, 0, 3},
    {"pr444", "ProRes 4444", 4, 1, 4.5, 0, 3},
    {"red18", "REDCODE (18:1)", 1, 1, 18.0, 0, 8},
    {"red15", "REDCODE (15:1)", 1, 1, 15.0, 0, 8},
    {"red14", "REDCODE (14:1)", 1, 1, 14.0, 0, 8},
    {"red13", "REDCODE (13:1)", 1, 1, 13.0, 0, 8},
    {"red12", "REDCODE (12:1)", 1, 1, 12.0, 0, 8},
    {"red11", "REDCODE (11:1)", 1, 1, 11.0, 0, 8},
    {"red10", "REDCODE (10:1)", 1, 1, 10.0, 0, 8},
    {"red9", "REDCODE (9:1)", 1, 1, 9.0, 0, 8},
    {"red8", "REDCODE (8:1)", 1, 1, 8.0, 0, 8},
    {"red7", "REDCODE (7:1)", 1, 1, 7.0, 0, 8},
    {"red6", "REDCODE (6:1)", 1, 1, 6.0, 0, 8},
    {"red5", "REDCODE (5:1)", 1, 1, 5.0, 0, 8},
    {"red4", "REDCODE (4:1)", 1, 1, 4.0, 0, 8},
    {"red3", "REDCODE (3:1)", 1, 1, 3.0, 0, 8},
    {"redRC28", "RED ONE RC28", 1, 1, 15.43, 0, 8},
    {"redRC36", "RED ONE RC36", 1, 1, 12.0, 0, 8},
    {"redRC42", "RED ONE RC42", 1, 1, 10.29, 0, 8},
    {"sony16R", "Sony 16-bit RAW", 8, 1, 1.111111112, 0, 0},
    {"xavcHD30", "XAVC-HD", 8, 3, 0.0, 100, 7},
    {"xavc4K24", "XAVC-4K", 4, 1, 0.0, 300, 7},
    {"xdcEX", "XDCAM EX", 8, 3, 0.070398974, 0, 0},
    {"xdcHD", "XDCAM HD", 8, 3, 0.100569963, 0, 0},
};

constexpr unsigned kSizeCount = sizeof kSizes / sizeof kSizes[0];
constexpr unsigned kRateCount = sizeof kRates / sizeof kRates[0];
constexpr unsigned kCodecCount = sizeof kCodecs / sizeof kCodecs[0];
// Adding or removing a row stops the build until these numbers are updated; the counts noted in
// the header need the same change.
static_assert(kSizeCount == 23 && kRateCount == 14 && kCodecCount == 55, "table sizes");

// Pixels of an HD-1080 frame: the reference of the geometry-scaled methods.
constexpr double kHDPixels = 2073600.0;

// Longer text is cut to fit and the result is still terminated.
void CopyText(const char* text, char* out) { std::snprintf(out, kVideoDescriptorTextSize, "%s", text); }

// Bytes per second of a bit rate in Mbit/s, in unsigned 32-bit arithmetic.
double ByteRateOfMbits(std::int32_t mbits) {
    // The product wraps above 4294 Mbit/s. The largest table value, 300, gives 300,000,000 bits
    // and so 37,500,000 bytes per second.
    const std::uint32_t bits = static_cast<std::uint32_t>(mbits) * 1000000u;
    return static_cast<double>(bits >> 3);
}

}  // namespace

unsigned CountOfVideoSizeItems() { return kSizeCount; }
unsigned CountOfVideoRateItems() { return kRateCount; }
unsigned CountOfVideoCodecItems() { return kCodecCount; }

void VideoSizeKeyAtNdx(unsigned ndx, char* outKey) {
    VFD_REQUIRE(ndx < CountOfVideoSizeItems());
    VFD_REQUIRE(outKey);
    CopyText(kSizes[ndx].key, outKey);
}

void VideoSizeNameAtNdx(unsigned ndx, char* outName) {
    VFD_REQUIRE(ndx < CountOfVideoSizeItems());
    VFD_REQUIRE(outName);
    CopyText(kSizes[ndx].name, outName);
}

int VideoSizeWidthAtNdx(unsigned ndx) {
    VFD_REQUIRE(ndx < CountOfVideoSizeItems());
    return kSizes[ndx].width;
}

int VideoSizeHeightAtNdx(unsigned ndx) {
    VFD_REQUIRE(ndx < CountOfVideoSizeItems());
    return kSizes[ndx].height;
}

// A null key is treated like an unknown one, unlike a bad index, which ends the program.
int VideoSizeNdxForKey(const char* key) {
    if (!key) return -1;
    for (unsigned i = 0; i < kSizeCount; ++i)
        if (std::strcmp(kSizes[i].key, key) == 0) return static_cast<int>(i);
    return -1;
}

void VideoRateNameAtNdx(unsigned ndx, char* outName) {
    VFD_REQUIRE(ndx < CountOfVideoRateItems());
    VFD_REQUIRE(outName);
    CopyText(kRates[ndx].name, outName);
}

int VideoRateKeyAtNdx(unsigned ndx) {
    VFD_REQUIRE(ndx < CountOfVideoRateItems());
    return kRates[ndx].key;
}

double VideoRateFpsAtNdx(unsigned ndx) {
    VFD_REQUIRE(ndx < CountOfVideoRateItems());
    return kRates[ndx].fps;
}

bool VideoRateIsDropAtNdx(unsigned ndx) {
    VFD_REQUIRE(ndx < CountOfVideoRateItems());
    return kRates[ndx].drop;
}

int VideoRateNdxForKey(int key) {
    for (unsigned i = 0; i < kRateCount; ++i)
        if (kRates[i].key == key) return static_cast<int>(i);
    return -1;
}

void VideoCodecKeyAtNdx(unsigned ndx, char* outKey) {
    VFD_REQUIRE(ndx < CountOfVideoCodecItems());
    VFD_REQUIRE(outKey);
    CopyText(kCodecs[ndx].key, outKey);
}

void VideoCodecNameAtNdx(unsigned ndx, char* outName) {
    VFD_REQUIRE(ndx < CountOfVideoCodecItems());
    VFD_REQUIRE(outName);
    CopyText(kCodecs[ndx].name, outName);
}

int VideoCodecNdxForKey(const char* key) {
    if (!key) return -1;
    for (unsigned i = 0; i < kCodecCount; ++i)
        if (std::strcmp(kCodecs[i].key, key) == 0) return static_cast<int>(i);
    return -1;
}

// For 1920 and 1080 the remainders are 840, 240, 120 and 0, giving 120. If b is 0 at the start, a
// is returned as it is.
int EuclidGCD(int a, int b) {
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

void AspectRatioAtNdx(unsigned ndx, char* outRatio) {
    VFD_REQUIRE(ndx < CountOfVideoSizeItems());
    VFD_REQUIRE(outRatio);
    const int height = kSizes[ndx].height;
    // Standard-definition frames have non-square pixels: use their display width.
    int width = kSizes[ndx].width;
    // Both widths lead to 4:3: 768 x 576 divides by 192 and 648 x 486 by 162.
    if (height == 576) width = 768;
    else if (height == 486) width = 648;
    const int gcd = EuclidGCD(width, height);
    const int w = width / gcd;
    const int h = height / gcd;
    // Small reduced heights print as whole numbers: 1920 x 1080 becomes 16:9. 2048 x 1080 reduces
    // to 256:135 and goes on to the decimal form.
    if (h < 10) {
        std::snprintf(outRatio, kVideoDescriptorTextSize, "%d:%d", w, h);
        return;
    }
    const double ratio = static_cast<double>(w) / h;
    const double tenths = 10.0 * ratio;
    const double fraction = tenths - std::floor(tenths);
    // A second decimal is kept only when one would round badly. 3996 x 2160 is 1.85, whose tenths
    // are 18.5, so it prints 1.85:1; 2048 x 1080 is about 1.896, with fraction 0.96, and prints
    // 1.9:1.
    const int decimals = (fraction > 0.3 && fraction < 0.7) ? 2 : 1;
    std::snprintf(outRatio, kVideoDescriptorTextSize, "%1.*f:1", decimals, ratio);
}

double VideoDataRate(unsigned frameSizeNdx, unsigned frameRateNdx, unsigned codecNdx, double* outRatio) {
    VFD_REQUIRE(frameSizeNdx < CountOfVideoSizeItems());
    VFD_REQUIRE(frameRateNdx < CountOfVideoRateItems());
    VFD_REQUIRE(codecNdx < CountOfVideoCodecItems());
    const SizeRow& size = kSizes[frameSizeNdx];
    const CodecRow& codec = kCodecs[codecNdx];
    const int W = size.width;
    const int H = size.height;
    // Fits easily in 32 bits: the largest frame, 4096 x 3112, has 12,746,752 pixels.
    const std::int32_t P = W * H;
    const double R = kRates[frameRateNdx].fps;
    double B = static_cast<double>(codec.bppNumerator) / codec.bppDenominator;
    const double F = codec.factor;

    double rate = 0.0;
    switch (codec.method) {
    case 1:
        // A fixed bit rate, whatever the frame size and rate: 24 Mbit/s gives 3,000,000 bytes per
        // second.
        rate = ByteRateOfMbits(codec.mbits);
        break;
    case 2:
        // Also independent of the frame rate: 19 Mbit/s for 720 lines and 25 Mbit/s for all other
        // heights.
        rate = H == 720 ? 2375000.0 : 3125000.0;
        break;
    case 3: {
        // Sizes without a block count scale the 84 blocks of HD-1080 by pixel count: 2048 x 1080
        // gives 89.6. With a factor of 2, HD-1080 at 24 fps comes to 2 * 84 * 4096 * 24 =
        // 16,515,072 bytes per second.
        const double blocks = size.blocks ? size.blocks : static_cast<double>(W) * H / kHDPixels * 84.0;
        rate = F * blocks * 4096.0 * R;
        break;
    }
    case 4:
        // The power makes the rate grow more slowly than the picture: four times the HD pixels
        // give about 2.64 times the rate.
        rate = F * kHDPixels * R * std::pow(P / kHDPixels, 0.7);
        break;
    case 5: {
        double byteRate = ByteRateOfMbits(codec.mbits);
        if (H <= 720) byteRate *= 1.125;
        // The nominal rate applies at 23.976 fps. 25 and 29.97 both take the fixed factor, which
        // equals 30 / 23.976, so they cost as much as 30 fps; other rates scale in proportion, 24
        // giving about 1.001.
        const double s = (R > 24.0 && R < 30.0) ? 1.2512512512512513 : R / 23.976;
        rate = byteRate * s * P / kHDPixels;
        break;
    }
    case 6: {
        double f = F;
        // The width test matters for 1080 lines: 2048 x 1080 gets the adjusted factor while 1920 x
        // 1080 keeps the table's.
        if (W >= 2048 && H == 1556) f = F * 0.78007;
        else if (W >= 2048 && H == 1080) f = F * 1.12388;
        else if (H <= 720) f = F * 1.125;
        rate = R * P * f;
        break;
    }
    case 7:
        // The table's bit rate applies at 30 fps: 100 Mbit/s at 60 fps gives 25,000,000 bytes per
        // second. Frame size plays no part.
        rate = ByteRateOfMbits(codec.mbits) * R / 30.0;
        break;
    case 8:
        // Replaces the table's bytes per pixel so that everything but F cancels in the ratio
        // below: a factor of 8 reports a ratio of 8.
        B = 1.375;
        rate = R * P * 1.375 / F;
        break;
    default:  // 0 and any other method: bytes per pixel
        // A factor of 2 for HD-1080 at 25 fps gives 103,680,000 bytes per second.
        rate = F * R * P;
        break;
    }
    // A zero rate divides in floating point and gives infinity, so callers that show the ratio
    // must expect it. For fixed-rate codecs the ratio rises with the frame rate, since only the
    // uncompressed side grows.
    if (outRatio) *outRatio = R * P * B / rate;
    return rate;
}
