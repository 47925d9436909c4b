/*
 * Packs a video rate, width, height and scan into one 32-bit code and turns such codes back into
 * numbers or text. Sizes are held as small tokens looked up in kSizes, but well-known codes are
 * first matched against literal lists, whose answer may differ from the packed fields.
 * vidGetSignalFormat goes the other way: it tries the well-known codes, then composes a code from
 * tokens, rate and scan. A second group of functions relates rates to the TC_ timecode types. The
 * tables are constant and no state is kept between calls.
 */
#include "zorvoutil.h"

#include "tcxlat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

struct SizeToken {
    int token, size;
};
// Sorted by token, not by size: token 37 is 988 but 38 is 857, and 86 to 88 run 1828, 1714, 1600.
// A search by size therefore has to read the whole table. Heights use the same tokens in an 8-bit
// field, so a token above 255 could serve only as a width.
const SizeToken kSizes[] = {
    {1, 240},   {2, 243},   {3, 288},   {8, 320},   {9, 352},   {10, 360},  {16, 480},  {17, 483},  {18, 486},
    {20, 496},  {22, 504},  {23, 512},  {26, 576},  {27, 600},  {28, 608},  {32, 640},  {33, 720},  {34, 768},
    {35, 800},  {36, 864},  {37, 988},  {38, 857},  {40, 960},  {41, 968},  {42, 778},  {43, 872},  {48, 1024},
    {49, 1035}, {50, 1044}, {51, 1052}, {52, 1050}, {56, 1080}, {57, 1088}, {58, 1096}, {62, 1102}, {64, 1152},
    {65, 1200}, {67, 1234}, {72, 1280}, {73, 1332}, {75, 1400}, {76, 1440}, {80, 1536}, {81, 1556}, {82, 1588},
    {86, 1828}, {87, 1714}, {88, 1600}, {89, 1920}, {96, 2048}, {104, 2650}, {107, 3112}, {128, 4096}};

// Accepts the low bytes 0x17 to 0x1E under two fixed bases and hands back the distance from 0x17,
// so 0x2380B21D gives step 6. The output is written only when the result is true.
bool In1080Family(uint32_t code, uint32_t* step) {
    const uint32_t base = code & ~0xFFu;
    if ((base == 0x1380B200u || base == 0x2380B200u) && (code & 0xFF) >= 0x17 && (code & 0xFF) <= 0x1E) {
        *step = (code & 0xFF) - 0x17;
        return true;
    }
    return false;
}

bool OneOf(uint32_t code, std::initializer_list<uint32_t> list) {
    for (uint32_t c : list)
        if (c == code) return true;
    return false;
}

// Heights of 1035 and 1036 are left out because vidGetSignalFormat tests for them separately.
bool Is1080Class(int h) { return h == 1080 || h == 1088 || h == 1092 || h == 1112; }
bool Is720Class(int h) { return h >= 720 && h <= 740; }

// The code of a fractional rate is the whole number below it, so 29 reads 29.97 and 119 reads
// 119.88. A code without a case, such as 12, reads Custom.
const char* RateText(uint32_t rateCode) {
    switch (rateCode) {
    case 14: return "14.98";
    case 15: return "15";
    case 23: return "23.98";
    case 24: return "24";
    case 25: return "25";
    case 29: return "29.97";
    case 30: return "30";
    case 47: return "47.95";
    case 48: return "48";
    case 50: return "50";
    case 59: return "59.94";
    case 60: return "60";
    case 71: return "71.93";
    case 72: return "72";
    case 100: return "100";
    case 119: return "119.88";
    default: return "Custom";
    }
}

struct Name {
    uint32_t code;
    const char* name;
};
// Searched before a name is composed, because these texts cannot be derived from the fields: some
// put the height first, and 0x1380B232 is called p although its scan field is 1. A name may have
// at most 21 characters, which "3840x2160psf 23.98fps" uses up.
const Name kNames[] = {
    {0x1100401D, "NTSC"}, {0x11204217, "NTSC-23.98"}, {0x1120421D, "NTSC-CCIR601"}, {0x11A04019, "PAL"},
    {0x11A04219, "PAL-CCIR601"}, {0x2110421D, "NTSC-P483"}, {0x2120421E, "NTSC-P30"}, {0x21A04219, "PAL-P25"},
    {0x1310B21D, "1035x1920i@29.97"}, {0x1310B21E, "1035x1920i@30"},
    {0x1380B217, "1080x1920i@23.98"}, {0x1380B218, "1080x1920i@24"}, {0x1380B219, "1080x1920i@25"},
    {0x1380B21D, "1080x1920i@29.97"}, {0x1380B21E, "1080x1920i@30"},
    {0x1380B232, "1080x1920p@50B"}, {0x1380B23B, "1080x1920p@59.94B"}, {0x1380B23C, "1080x1920p@60B"},
    {0x2380B217, "1080x1920P@23.98"}, {0x2380B218, "1080x1920P@24"}, {0x2380B219, "1080x1920P@25"},
    {0x2380B21D, "1080x1920P@29.97"}, {0x2380B21E, "1080x1920P@30"},
    {0x2380B22F, "1080x1920p@47.95"}, {0x2380B230, "1080x1920p@48"}, {0x2380B232, "1080x1920p@50"},
    {0x2380B23B, "1080x1920p@59.94"}, {0x2380B23C, "1080x1920p@60"},
    {0x4380B217, "1080x1920psf@23.98"}, {0x4380B218, "1080x1920psf@24"}, {0x4380B219, "1080x1920psf@25"},
    {0x4380B21D, "1080x1920psf@29.97"}, {0x4380B21E, "1080x1920psf@30"},
    {0x2380C017, "2048x1080@23.98"}, {0x2380C018, "2048x1080@24"}, {0x2380C019, "2048x1080@25"},
    {0x4380C017, "2048x1080psf@23.98"}, {0x4380C018, "2048x1080psf@24"}, {0x4380C019, "2048x1080psf@25"},
    {0x2500C00E, "2048x1536@14.98"}, {0x2500C00F, "2048x1536@15"}, {0x2500C017, "2048x1536@23.98"},
    {0x2500C018, "2048x1536@24"}, {0x2510C00E, "2048x1556@14.98"}, {0x2510C00F, "2048x1556@15"},
    {0x2510C017, "2048x1556@23.98"}, {0x2510C018, "2048x1556@24"},
    {0x4500C018, "2048x1536psf@24"}, {0x4510C018, "2048x1556psf@24"},
    {0x25710017, "4096x1714@23.98"}, {0x25710018, "4096x1714@24"},
    {0x26B10017, "4096x3112@23.98"}, {0x26B10018, "4096x3112@24"}, {0x46B10005, "4096x3112@5"},
    {0x2640F017, "3840x2160P 23.98fps"}, {0x2640F018, "3840x2160P 24fps"}, {0x2640F019, "3840x2160P 25fps"},
    {0x26410017, "4096x2160P 23.98fps"}, {0x26410018, "4096x2160P 24fps"}, {0x26410019, "4096x2160P 25fps"},
    {0x4640F017, "3840x2160psf 23.98fps"}, {0x4640F018, "3840x2160psf 24fps"}, {0x4640F019, "3840x2160psf 25fps"},
    {0x46410017, "4096x2160psf 23.98fps"}, {0x46410018, "4096x2160psf 24fps"}, {0x46410019, "4096x2160psf 25fps"},
    {SF_CUSTOM, "Custom"}, {SF_UNKNOWN, "<Unknown>"}};

}  // namespace

// Returns -1 for SF_CUSTOM and for rate code 256, leaving the outputs alone; either pointer may be
// null. Success can still deliver a rate of 0 when the rate field is 0, so a caller that divides
// has to check for it.
int vidRateScale(uint32_t code, uint32_t* rate, uint32_t* scale) {
    uint32_t r = 0, s = 1;
    uint32_t step = 0;
    // The rate field of SF_CUSTOM is 0, which the default case further down would otherwise report
    // as a successful rate of 0.
    if (code == SF_CUSTOM) return -1;
    if (OneOf(code, {0x11A04019, 0x11A04219})) r = 25;
    else if (code == 0x1310B21E) r = 30;
    else if (OneOf(code, {0x1100401D, 0x1120421D, 0x1310B21D})) r = 30000, s = 1001;
    else if (code == 0x22109032) r = 50;
    else if (code == 0x2210903B) r = 60000, s = 1001;
    else if (code == 0x2210903C) r = 60;
    else if (In1080Family(code, &step) && OneOf(step, {0, 1, 2, 6, 7})) {
        // Indexed by the step, the low byte minus 23: entry 0 is 24000/1001 and entry 7 is 30/1.
        // Entries 3 to 5 only fill the gap for 26 to 28; the OneOf test keeps them from being read
        // and sends those codes to the general branch.
        static const uint32_t rates[8][2] = {{24000, 1001}, {24, 1}, {25, 1}, {0, 0}, {0, 0}, {0, 0}, {30000, 1001}, {30, 1}};
        r = rates[step][0], s = rates[step][1];
    } else {
        const uint32_t c = vidRateCode(code);
        if (c == 256) return -1;
        // The code of a fractional rate is one below its nominal rate, so 59 becomes 60000/1001.
        // Other codes are whole rates over a scale of 1, so 72 becomes 72/1.
        switch (c) {
        case 14: r = 15000, s = 1001; break;
        case 23: r = 24000, s = 1001; break;
        case 29: r = 30000, s = 1001; break;
        case 47: r = 48000, s = 1001; break;
        case 59: r = 60000, s = 1001; break;
        case 71: r = 72000, s = 1001; break;
        case 119: r = 120000, s = 1001; break;
        default: r = c; break;
        }
    }
    if (rate) *rate = r;
    if (scale) *scale = s;
    return 0;
}

// Guesses the rate from the picture size alone. Widths are tested in rising order, so a branch
// sees only what the earlier ones left: 720x486 gives 30000/1001, 720x576 gives 25/1 and 2048x1556
// gives 24/1. A width above 4096 also returns 0 but leaves both outputs as they were.
int vidRateScaleFromSize(int width, int height, uint32_t* rate, uint32_t* scale) {
    if (!rate || !scale) return -1;
    uint32_t r = 0, s = 1;
    if (width <= 720) r = height <= 512 ? 30000 : 25, s = height <= 512 ? 1001 : 1;
    else if (width <= 1080) r = 30000, s = 1001;
    else if (width <= 1828) r = 25;
    else if (width <= 1920) r = 30000, s = 1001;
    else if (width <= 2048) r = height > 1235 ? 24 : 25;
    else if (width <= 4096) r = 24;
    else return 0;
    *rate = r;
    *scale = s;
    return 0;
}

// A rate and scale that are both nonzero win over the code. A code that yields no usable rate
// counts as 30000/1001, so the result is not 0 and vidMsPerFrameD can divide by it.
double vidFramesPerSecD(uint32_t code, uint32_t rate, uint32_t scale) {
    if (rate && scale) return double(rate) / double(scale);
    uint32_t r = 0, s = 0;
    if (vidRateScale(code, &r, &s) != 0 || !r || !s) return 30000.0 / 1001.0;
    return double(r) / double(s);
}

double vidMsPerFrameD(uint32_t code, uint32_t rate, uint32_t scale) {
    return 1000.0 / vidFramesPerSecD(code, rate, scale);
}

int vidMsPerFrame(uint32_t code, uint32_t rate, uint32_t scale) {
    return int(vidMsPerFrameD(code, rate, scale) + 0.5);
}

// Picks a signal code that has the wanted rate and lets vidFramesPerSecD decode it, so that
// fractional rates are full quotients such as 24000/1001. Only the low byte of tcType counts, and
// a type without a branch gets 30000/1001.
double vidTCFramesPerSecD(uint32_t tcType) {
    const uint32_t t = tcType & 0xFF;
    if (t == TC_PAL720P) return 50.0;
    uint32_t code = 0x1380B21D;
    // These two types are matched before the 0x80 test, so they keep 24000/1001 even if they carry
    // that bit.
    if (t == TC_FILM128 || t == TC_2398DF) code = 0x2380B217;
    else if (t & 0x80) code = 0x1380B21D;
    else if (t == TC_FILM) code = 0x2380B218;
    else if (t == TC_NDF) code = 0x1380B21E;
    else if (t == TC_PAL) code = 0x11A04219;
    else if (t == TC_DF5994) code = 0x2210903B;
    else if (t == TC_NDF60) code = 0x2210903C;
    return vidFramesPerSecD(code, 0, 0);
}

// At a rate of N*1000/1001 a frame lasts 1001/N ms, so TC_DF5994 gives 1001/60, about 16.683 ms.
double vidTCMsPerFrameD(uint32_t tcType) {
    switch (tcType & 0xFF) {
    case TC_FILM: return 1000.0 / 24;
    case TC_PAL: return 40.0;
    case TC_PAL720P: return 20.0;
    case TC_DF5994: return 1001.0 / 60;
    case TC_NDF60: return 1000.0 / 60;
    case TC_FILM128:
    case TC_2398DF: return 1001.0 / 24;
    default: return 1001.0 / 30;
    }
}

// Durations rounded to the nearest millisecond. They are unsuitable for adding up: 1000 frames of
// TC_FILM would come to 42000 ms, against 41667 ms with vidTCMsPerFrameD.
int vidTCMsPerFrame(uint32_t tcType) {
    switch (tcType & 0xFF) {
    case TC_FILM:
    case TC_FILM128:
    case TC_2398DF: return 42;
    case TC_PAL: return 40;
    case TC_PAL720P: return 20;
    case TC_DF5994:
    case TC_NDF60: return 17;
    default: return 33;
    }
}

// Multiples of a base rate share its type here, unlike in vidGetTCType: code 59 gives TC_DF and 50
// gives TC_PAL, where that function gives TC_DF5994 and TC_PAL720P.
uint32_t vidGetTCTypeSignalFormat(uint32_t code) {
    switch (vidRateCode(code)) {
    case 14:
    case 29:
    case 59:
    case 119: return TC_DF;
    case 23:
    case 47:
    case 71: return TC_FILM128;
    case 24:
    case 48:
    case 72: return TC_FILM;
    case 25:
    case 50:
    case 100: return TC_PAL;
    default: return TC_NDF;
    }
}

// Low and high rates are first folded into the 24 to 30 range: 14.985 doubles to 29.97 (TC_DF),
// 71.928 / 3 is 23.976 (TC_FILM128) and 100 / 4 is 25 (TC_PAL). Rates from 50 to 60 are not
// folded, as they have types of their own. The folded rate is stored even when no specific type
// fits and TC_NDF is returned.
uint32_t vidGetTCType(double x, double* adjusted) {
    if (x >= 14 && x <= 15.5) x *= 2;
    else if (x >= 47 && x <= 48.5) x /= 2;
    else if (x >= 71 && x <= 72.5) x /= 3;
    else if (x >= 100 && x <= 120) x /= 4;
    if (adjusted) *adjusted = x;
    if (x < 23.96 || x > 60) return TC_NDF;
    // Has to come before the 24 to 25 range below, which would otherwise claim a slightly slow 25
    // such as 24.95 as TC_FILM.
    if (x > 24.9 && x < 25.1) return TC_PAL;
    if (x >= 23.97 && x < 24) return TC_FILM128;
    if (x >= 24 && x < 25) return TC_FILM;
    if (x == 60) return TC_NDF60;
    if (x >= 59) return TC_DF5994;
    if (x >= 50) return TC_PAL720P;
    if (x > 29 && x < 30) return TC_DF;
    return TC_NDF;
}

int vidGetSizeFromToken(uint32_t token) {
    for (const SizeToken& t : kSizes)
        if (uint32_t(t.token) == token) return t.size;
    return -1;
}

// Rounds down to the largest listed size that fits, so 1000 gives token 37 (988) and anything from
// 4096 to 8192 gives token 128. The exceptions are 241 and 242, which round up to 243.
int vidGetTokenFromSize(int size) {
    if (size < 240 || size > 8192) return -1;
    if (size == 241 || size == 242) return 2;
    int best = -1, bestSize = -1;
    for (const SizeToken& t : kSizes)
        if (t.size <= size && t.size > bestSize) best = t.token, bestSize = t.size;
    return best;
}

// Either output may be null. An unknown token makes the result -1, and that dimension is then
// stored as -1. A nonzero field asks for the height of one field, which halves interlaced pictures
// only: 486 becomes 243, and 1035 becomes 517.
int vidImageSize(uint32_t code, int* width, int* height, int field) {
    int w = -1, h = -1;
    bool interlaced = false;
    struct Fixed {
        uint32_t codes[6];  // 0 ends the list
        int w, h;
        bool interlaced;
    };
    // Takes precedence over the tokens, which matters for 0x11A04019: its width token 32 means
    // 640, but the size reported is 720x576.
    const Fixed fixed[] = {
        {{0x46B10005, 0x26B10017, 0x26B10018}, 4096, 3112, false},
        {{0x25710017, 0x25710018}, 4096, 1714, false},
        {{0x4500C018, 0x2500C00E, 0x2500C00F, 0x2500C017, 0x2500C018}, 2048, 1536, false},
        {{0x4510C018, 0x2510C00E, 0x2510C00F, 0x2510C017, 0x2510C018}, 2048, 1556, false},
        {{0x4380C017, 0x4380C018, 0x2380C017, 0x2380C018}, 2048, 1080, false},
        {{0x1100401D}, 640, 480, true},
        {{0x1120421D}, 720, 486, true},
        {{0x11A04019, 0x11A04219}, 720, 576, true},
        {{0x1380B217, 0x1380B218, 0x1380B219, 0x1380B21D, 0x1380B21E}, 1920, 1080, true},
        {{0x2380B217, 0x2380B218, 0x2380B219, 0x2380B21D, 0x2380B21E}, 1920, 1080, false},
        {{0x1310B21D, 0x1310B21E}, 1920, 1035, true},
        {{0x22109019, 0x2210901D, 0x2210901E, 0x22109032, 0x2210903B, 0x2210903C}, 1280, 720, false},
        {{0x23409618, 0x23409619}, 1400, 1050, false}};
    bool found = false;
    for (const Fixed& f : fixed) {
        // Unused entries of codes are zero, and skipping them keeps a code of 0 from matching the
        // first row.
        for (uint32_t c : f.codes)
            if (c && c == code) found = true;
        if (found) {
            w = f.w, h = f.h, interlaced = f.interlaced;
            break;
        }
    }
    int result = 0;
    if (!found) {
        w = vidGetSizeFromToken(vidWidthToken(code));
        h = vidGetSizeFromToken(vidHeightToken(code));
        interlaced = vidScan(code) == SF_SCAN_INTERLACED;
        if (w < 0 || h < 0) result = -1;
    }
    if (field && interlaced && h > 0) h /= 2;
    if (width) *width = w;
    if (height) *height = h;
    return result;
}

// Tries known combinations by rate band first; whatever no band returns falls through to the
// composition at the end. alt selects another scan for the same picture: 1920x1080 at 24 gives
// 0x1380B218, or 0x4380B218 with alt. A scale of 0 counts as rate 0, and a negative height is
// taken by its absolute value.
uint32_t vidGetSignalFormat(uint32_t rate, uint32_t scale, int width, int height, int alt) {
    const double f = scale ? double(rate) / double(scale) : 0.0;
    const int h = std::abs(height), w = width;
    const bool hd = w == 1280 || w == 1440 || w == 1920;
    if (w == 2048 && f >= 14 && f < 16) {
        const bool fifteen = f >= 15;
        if (h == 1536) return fifteen ? 0x2500C00F : 0x2500C00E;
        if (h > 1555) return fifteen ? 0x2510C00F : 0x2510C00E;
    }
    if (f > 24.9 && f < 25.1) {
        if (h < 626) return 0x11A04219;
        if (Is720Class(h)) return 0x22109019;
        if (w == 640) return 0x11A04019;
        if (hd && Is1080Class(h)) return alt ? 0x2380B219 : 0x1380B219;
        if (hd && (h == 1035 || h == 1036)) return 0x1380B219;
        if (w == 2048 && Is1080Class(h)) return 0x2380C019;
    } else if (f >= 24 && f < 25) {
        if (h == 720) return 0x22109018;
        if (hd && Is1080Class(h)) return alt ? 0x4380B218 : 0x1380B218;
        if (w == 2048 && Is1080Class(h)) return alt ? 0x2380C018 : 0x4380C018;
        if (h == 1556 || h == 1588) return alt ? 0x2510C018 : 0x4510C018;
        if (h == 1536) return alt ? 0x2500C018 : 0x4500C018;
    } else if (f >= 23 && f < 24) {
        if (Is1080Class(h) && hd) return alt ? 0x4380B217 : 0x1380B217;
        if (Is1080Class(h) && w == 2048) return alt ? 0x2380C017 : 0x4380C017;
        if (w == 2048 && h == 1536) return 0x2500C017;
        if (w == 2048 && (h == 1556 || h == 1588)) return 0x2510C017;
    }
    if (f >= 47 && h >= 1034 && h <= 1125) {
        if (f >= 60) return 0x2380B23C;
        if (f >= 59) return 0x2380B23B;
        if (f >= 50) return 0x2380B232;
        if (f >= 48) return 0x2380B230;
        return 0x2380B22F;
    }
    if (f >= 47 && Is720Class(h)) {
        if (f >= 60 && f < 61) return 0x2210903C;
        if (f >= 59 && f < 60) return 0x2210903B;
        if (f >= 50 && f < 51) return 0x22109032;
    }
    if (f > 29 && f < 30) {
        if ((h == 1035 || h == 1036) && w == 1920) return 0x1310B21D;
        if (h >= 1037 && h <= 1124 && hd) return 0x1380B21D;
        if (h >= 1037 && h <= 1124 && w == 2048) return 0x2380C01D;
        if (Is720Class(h) && (w == 960 || w == 1280)) return 0x2210901D;
        if (w == 320 || w == 640) return 0x1100401D;
        if (h >= 480 && h <= 512 && w == 720) return 0x1120421D;
    } else if (f >= 30 && f < 30.9) {
        if ((h == 1035 || h == 1036) && hd) return 0x1310B21E;
        if (h >= 1037 && h <= 1124 && w == 2048) return 0x2380C01E;
        if (h >= 1037 && h <= 1124) return 0x1380B21E;
        if (Is720Class(h) && (w == 960 || w == 1280)) return 0x2210901E;
        if (w == 320 || w == 640) return 0x1100401D;
    }
    // Narrower stored widths count as the full raster: 960x720 is coded as 1280 wide, and
    // 1440x1080 as 1920.
    int cw = w;
    if (h == 720 && w == 960) cw = 1280;
    if (h == 1080 && (w == 1280 || w == 1440)) cw = 1920;
    const int wt = vidGetTokenFromSize(cw), ht = vidGetTokenFromSize(h);
    if (wt < 0 || ht < 0) return SF_CUSTOM;
    // A fractional rate gets the code below its nominal rate, which vidRateScale turns back into
    // the fraction: 29.97 - 0.8 = 29.17 gives 29.
    const uint32_t rc = f == std::floor(f) ? uint32_t(f) : uint32_t(f - 0.8);
    uint32_t scan;
    // The order decides between conflicting hints: 1024x576 at 30 is interlaced because the height
    // list is asked before the width list.
    if (OneOf(uint32_t(h), {480, 486, 512, 576, 608})) scan = SF_SCAN_INTERLACED;
    else if (h == 720 || h == 1035 || h == 1036) scan = SF_SCAN_PROGRESSIVE;
    else if (OneOf(uint32_t(w), {800, 1024, 1400, 1600, 2048})) scan = SF_SCAN_PROGRESSIVE;
    else if (h < 600 && !OneOf(rc, {23, 24, 47, 48}) && !(rc >= 61 && rc <= 99)) scan = SF_SCAN_INTERLACED;
    else scan = SF_SCAN_PROGRESSIVE;
    // For 1280x720 at 72 the tokens are 72 and 33 and the scan is 2, which gives 0x22109048.
    return scan << 28 | uint32_t(ht) << 20 | uint32_t(wt) << 9 | (rc & 0x1FF);
}

// On failure the record is left untouched.
int vidSignalFormatToZorvoVid(uint32_t code, ZORVOVID* record) {
    if (!record) return -1;
    uint32_t rate = 0, scale = 0;
    int w = 0, h = 0;
    if (vidRateScale(code, &rate, &scale) != 0 || vidImageSize(code, &w, &h, 0) != 0) return -1;
    record->rate = rate;
    record->scale = scale;
    record->width = w;
    record->height = h;
    int extra = -1;
    if (OneOf(code, {0x1100401D, 0x1120421D})) extra = 34;
    else if (OneOf(code, {0x11A04019, 0x11A04219})) extra = 45;
    else if (OneOf(code, {0x1310B21D, 0x1310B21E})) extra = 78;
    else if (OneOf(code, {0x1380B217, 0x1380B218, 0x1380B219, 0x1380B21D, 0x1380B21E})) extra = 40;
    else if (OneOf(code, {0x22109019, 0x2210901D, 0x2210901E, 0x22109032, 0x2210903B, 0x2210903C, 0x2380B217,
                          0x2380B218, 0x2380B219, 0x2380B21D, 0x2380B21E}))
        extra = 41;
    // Codes without a listed extra keep the extraWidth and extraLines the caller put in the
    // record, and both enter the totals, so they must be set beforehand. For 0x1380B21D the totals
    // are 1920 and 1080 + 40 = 1120.
    if (extra >= 0) {
        record->extraWidth = 0;
        record->extraLines = extra;
    } else {
        record->width = vidGetSizeFromToken(vidWidthToken(code));
        record->height = vidGetSizeFromToken(vidHeightToken(code));
    }
    record->totalWidth = record->width + record->extraWidth;
    record->totalHeight = record->height + record->extraLines;
    const uint32_t s = vidScan(code);
    const uint32_t bit = s == 4 ? 0x400 : (s == 1 ? 0x100 : 0x200);
    record->scan = (record->scan & 0x700 & ~bit) | bit;
    return 0;
}

// The buffer needs 22 bytes: up to 21 characters and the terminator. The text is not padded, since
// the terminator follows its last character and hides the spaces written first.
int vidSignalFormatToStr20(uint32_t code, char* buffer) {
    if (!buffer) return 0;
    std::memset(buffer, ' ', 20);
    buffer[20] = '\0';
    for (const Name& n : kNames) {
        if (n.code == code) {
            std::snprintf(buffer, 22, "%s", n.name);
            return 0;
        }
    }
    const uint32_t s = vidScan(code);
    const char letter = s == 1 ? 'i' : (s == 4 ? 's' : (s == 2 ? 'P' : ' '));
    // Reached for codes without a fixed name: 0x22109048 becomes "1280x720P@72". An unknown token
    // prints as -1.
    std::snprintf(buffer, 22, "%dx%d%c@%s", vidGetSizeFromToken(vidWidthToken(code)),
                  vidGetSizeFromToken(vidHeightToken(code)), letter, RateText(vidRateCode(code)));
    return 0;
}

// Converts the count in place by way of its timecode text, written in the source type and read
// back in the target type, so the label is what carries over. The source type comes from rate and
// scale. With a null frame or equal types nothing is converted, but the rate is still returned.
double vidConvertTC(uint32_t* frame, uint32_t targetType, uint32_t rate, uint32_t scale) {
    const double fps = scale ? double(rate) / double(scale) : 0.0;
    const uint32_t source = vidGetTCType(fps);
    if (!frame || source == (targetType & 0xFF)) return fps;
    char text[16];
    tc2String(*frame, source | 0x32100, text);
    uint32_t converted = uint32_t(tc2Frame(text, targetType, nullptr));
    if (source == TC_DF5994 || source == TC_NDF60) converted *= 2;
    *frame = converted;
    return fps;
}
