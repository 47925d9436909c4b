#include "simmodels.h"

#include <strings.h>

#include "zkr4enums.h"

namespace vyxsim {

namespace {

const SimModel kModels[] = {
    // name          family   board ID                 ch in fb   dma firmware
    {"pelm3", "Pelm", BOARD_ID_PELM3, 2, 2, 32, 4, 0x21},
    {"fenwy1", "Fenwy", DEVICE_ID_FENWY1, 2, 1, 32, 2, 0x1c},
    {"pelmwiv", "Pelm", DEVICE_ID_WIV, 2, 1, 32, 3, 0x30},
    {"pelmwivdvi", "Pelm", BOARD_ID_WIV_DVI, 2, 1, 32, 3, 0x30},
    {"pelmwivt", "Pelm", BOARD_ID_WIV_T, 2, 1, 32, 3, 0x30},
    {"tulqexpress", "Tulq", DEVICE_ID_TULQEXPRESS, 1, 1, 16, 2, 0x12},
    {"fenwy22", "Fenwy", DEVICE_ID_FENWY22, 2, 2, 64, 3, 0x2a},
    {"pelm3g", "Pelm", DEVICE_ID_PELM3G, 2, 2, 56, 2, 0x44},
    {"fenwy3g", "Fenwy", DEVICE_ID_FENWY3G, 2, 1, 32, 2, 0x33},
    {"pelm3gquad", "Pelm", DEVICE_ID_PELM3GQUAD, 4, 4, 64, 2, 0x18},
    {"pelmwovplus", "Pelm", DEVICE_ID_WOV_PLUS, 2, 1, 16, 2, 0x0b},
    {"tulqxt", "Tulq", DEVICE_ID_TULQXT, 2, 2, 24, 2, 0x27},
    {"fenwy24", "Fenwy", DEVICE_ID_FENWY24, 4, 4, 64, 2, 0x16},
    {"plinq", "Plinq", DEVICE_ID_PLINQ, 1, 0, 16, 2, 0x09},
    {"tulq4k", "Tulq", DEVICE_ID_TULQ4K, 4, 4, 111, 2, 0x35},
    {"tulq4kufc", "Tulq", DEVICE_ID_TULQ4KUFC, 2, 2, 111, 2, 0x35},
    {"pelm4", "Pelm", DEVICE_ID_PELM4, 4, 4, 111, 2, 0x1f},
    {"pelm4ufc", "Pelm", DEVICE_ID_PELM4UFC, 2, 2, 111, 2, 0x1f},
    {"fenwy88", "Fenwy", DEVICE_ID_FENWY88, 8, 8, 111, 2, 0x0e},
    {"fenwy44", "Fenwy", DEVICE_ID_FENWY44, 4, 4, 111, 2, 0x0e},
};

const SimFormat kFormats[] = {
    // number name          std rate geom interlaced
    {1, "1080i50", 0, 5, 0, true},
    {2, "1080i5994", 0, 4, 0, true},
    {3, "1080i60", 0, 3, 0, true},
    {4, "720p5994", 1, 2, 1, false},
    {5, "720p60", 1, 1, 1, false},
    {6, "1080psf2398", 0, 7, 0, false},
    {7, "1080psf24", 0, 6, 0, false},
    {8, "1080p2997", 4, 4, 0, false},
    {9, "1080p30", 4, 3, 0, false},
    {10, "1080p25", 4, 5, 0, false},
    {11, "1080p2398", 4, 7, 0, false},
    {12, "1080p24", 4, 6, 0, false},
    {17, "720p50", 1, 8, 1, false},
    {23, "1080p50", 4, 8, 0, false},
    {24, "1080p5994", 4, 2, 0, false},
    {25, "1080p60", 4, 1, 0, false},
    {32, "525i5994", 2, 4, 2, true},
    {33, "625i50", 3, 5, 3, true},
    {65, "2k1500", 5, 13, 11, false},
    {83, "2160p2398", 4, 7, 16, false},
    {84, "2160p24", 4, 6, 16, false},
    {85, "2160p25", 4, 5, 16, false},
    {92, "2160p2997", 4, 4, 16, false},
    {93, "2160p30", 4, 3, 16, false},
    {13, "1080p2k2398", 4, 7, 10, false},
    {14, "1080p2k24", 4, 6, 10, false},
    {15, "1080psf2k2398", 0, 7, 10, false},
    {16, "1080psf2k24", 0, 6, 10, false},
    {18, "1080p50b", 0, 5, 0, false},
    {19, "1080p5994b", 0, 4, 0, false},
    {20, "1080p60b", 0, 3, 0, false},
    {21, "720p2398", 1, 7, 1, false},
    {26, "1080p2k25", 4, 5, 10, false},
    {27, "1080psf2k25", 0, 5, 10, false},
    {28, "1080psf25", 0, 5, 0, false},
    {29, "1080psf2997", 0, 4, 0, false},
    {30, "1080psf30", 0, 3, 0, false},
    {34, "525p2398", 2, 7, 2, false},
    {35, "525p24", 2, 6, 2, false},
    {36, "525psf2997", 2, 4, 2, false},
    {37, "625psf25", 3, 5, 3, false},
    {64, "2k1498", 5, 14, 11, false},
    {66, "2k2398", 5, 7, 11, false},
    {67, "2k24", 5, 6, 11, false},
    {68, "2k25", 5, 5, 11, false},
    {110, "1080p2k60", 4, 1, 10, false},
    {111, "1080p2k5994", 4, 2, 10, false},
    {112, "1080p2k2997", 4, 4, 10, false},
    {113, "1080p2k30", 4, 3, 10, false},
    {114, "1080p2k50", 4, 8, 10, false},
    {115, "1080p2k4795", 4, 10, 10, false},
    {116, "1080p2k48", 4, 9, 10, false},
    {22, "720p25", 1, 5, 1, false},
    {80, "2160psf2398", 0, 7, 16, false},
    {81, "2160psf24", 0, 6, 16, false},
    {82, "2160psf25", 0, 5, 16, false},
    {94, "2160psf2997", 0, 4, 16, false},
    {95, "2160psf30", 0, 3, 16, false},
    {100, "2160p50", 4, 8, 16, false},
    {101, "2160p5994", 4, 2, 16, false},
    {102, "2160p60", 4, 1, 16, false},
    {86, "2160psf4k2398", 0, 7, 17, false},
    {87, "2160psf4k24", 0, 6, 17, false},
    {88, "2160psf4k25", 0, 5, 17, false},
    {98, "2160psf4k2997", 0, 4, 17, false},
    {99, "2160psf4k30", 0, 3, 17, false},
    {89, "2160p4k2398", 4, 7, 17, false},
    {90, "2160p4k24", 4, 6, 17, false},
    {91, "2160p4k25", 4, 5, 17, false},
    {96, "2160p4k2997", 4, 4, 17, false},
    {97, "2160p4k30", 4, 3, 17, false},
    {103, "2160p4k50", 4, 8, 17, false},
    {104, "2160p4k5994", 4, 2, 17, false},
    {105, "2160p4k60", 4, 1, 17, false},
    {106, "2160p4k4795", 4, 10, 17, false},
    {107, "2160p4k48", 4, 9, 17, false},
    {108, "2160p4k11988", 4, 12, 17, false},
    {109, "2160p4k120", 4, 11, 17, false},
};

struct Rate {
    uint64_t num, den;
};
// Indexed by frame-rate code.
const Rate kRates[] = {
    {0, 1},        {60, 1},    {60000, 1001}, {30, 1},      {30000, 1001}, {25, 1},
    {24, 1},       {24000, 1001}, {50, 1},    {48, 1},      {48000, 1001}, {120, 1},
    {120000, 1001}, {15, 1},   {15000, 1001}, {19, 1},      {19000, 1001}, {18, 1},
    {18000, 1001},
};

}  // namespace

const SimModel* Models(uint32_t* count) {
    *count = sizeof kModels / sizeof kModels[0];
    return kModels;
}

const SimModel* ModelByID(uint32_t deviceID) {
    for (const SimModel& m : kModels)
        if (m.deviceID == deviceID)
            return &m;
    return nullptr;
}

const SimModel* ModelByName(const std::string& name) {
    for (const SimModel& m : kModels)
        if (strcasecmp(m.name, name.c_str()) == 0)
            return &m;
    return nullptr;
}

uint64_t FrameMemorySize(const SimModel& model) { return model.frameBuffers * kFrameBufferUnit; }

const SimFormat* Formats(uint32_t* count) {
    *count = sizeof kFormats / sizeof kFormats[0];
    return kFormats;
}

const SimFormat* FormatByNumber(uint32_t number) {
    for (const SimFormat& f : kFormats)
        if (f.number == number)
            return &f;
    return nullptr;
}

const SimFormat* FormatByName(const std::string& name) {
    for (const SimFormat& f : kFormats)
        if (strcasecmp(f.name, name.c_str()) == 0)
            return &f;
    return nullptr;
}

bool FrameRate(uint32_t rateCode, uint64_t* num, uint64_t* den) {
    if (rateCode == 0 || rateCode >= sizeof kRates / sizeof kRates[0])
        return false;
    *num = kRates[rateCode].num;
    *den = kRates[rateCode].den;
    return true;
}

uint32_t TimecodeBase(uint32_t rateCode) {
    uint64_t num = 0, den = 1;
    if (!FrameRate(rateCode, &num, &den))
        return 30;
    return static_cast<uint32_t>((num + den - 1) / den);
}

uint32_t AudioSamplesForFrame(uint32_t rateCode, uint64_t frame) {
    static const uint32_t k5994[5] = {800, 801, 801, 801, 801};
    static const uint32_t k2997[5] = {1602, 1601, 1602, 1601, 1602};
    static const uint32_t k11988[5] = {400, 401, 400, 401, 400};
    static const uint32_t k1498[5] = {3204, 3203, 3203, 3203, 3203};
    unsigned i = static_cast<unsigned>(frame % 5);
    switch (rateCode) {
    case 1: return 800;
    case 2: return k5994[i];
    case 3: return 1600;
    case 4: return k2997[i];
    case 5: return 1920;
    case 6: return 2000;
    case 7: return 2002;
    case 8: return 960;
    case 9: return 1000;
    case 10: return 1001;
    case 11: return 400;
    case 12: return k11988[i];
    case 13: return 3200;
    case 14: return k1498[i];
    default: return 0;
    }
}

}  // namespace vyxsim
