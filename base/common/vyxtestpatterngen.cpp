/*
 * Draws a video test pattern into a caller's frame by composing lines of unpacked 10-bit 4:2:2
 * samples, converting each to the requested pixel format and copying it to one or more rows.
 * Segmented patterns come from a table of packed lines that is built on first use and then shared;
 * the others are computed on each call. DrawTestPattern checks the request, sizes the frame and
 * scratch buffers and sets the members that the drawing methods read, so those methods work only
 * while it runs. A drawing method fills mUnpackedLine, calls ConvertLine, then StoreLines, and the
 * converted line stays usable for further rows until the next conversion.
 */
#include "vyxtestpatterngen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>

namespace {

const double kPi = 3.14159265358979323846;

const uint16_t kBlackY = 64, kWhiteY = 940, kNeutralC = 512;

// The widest lines the segmented patterns unpack before widening.
const uint32_t kResampledWidth = 2048;

// 0 below the edge's start, 1 past its end, a raised cosine between.
double Shaped(double x, double start, double length) {
    // These two exits also cover a length of 0, so the division below never sees it. ShapeEnds
    // relies on this: a fall of 0 starting at the line's width gives 0 at each pixel centre and
    // leaves the right end unshaped.
    if (x <= start) return 0;
    if (x >= start + length) return 1;
    return 0.5 - 0.5 * std::cos(kPi * (x - start) / length);
}

// Values are 10-bit codes held as fractions, so shaping and mixing do not add up rounding errors;
// Pack rounds once at the end.
struct Level {
    double y, cb, cr;
};

Level Mix(const Level& a, const Level& b, double t) {
    return {a.y + (b.y - a.y) * t, a.cb + (b.cb - a.cb) * t, a.cr + (b.cr - a.cr) * t};
}

const Level kBlack = {kBlackY, kNeutralC, kNeutralC};

// One stored line being composed at its own width: a level per pixel; the
// even pixel's chroma is its pair's.
class LineShape {
public:
    // Pixels start black, so whatever a pattern does not fill stays black rather than undefined.
    explicit LineShape(uint32_t width) : mLevels(width, kBlack) {}

    uint32_t Width() const { return static_cast<uint32_t>(mLevels.size()); }
    Level& At(uint32_t x) { return mLevels[x]; }

    // Pixels whose centres fall in [from, to).
    void Fill(double from, double to, const Level& level) {
        // The half-open test on centres means neighbouring fills that share an edge neither
        // overlap nor leave a gap. Filling 0 to 84 sets pixels 0 to 83.
        for (uint32_t x = 0; x < Width(); ++x)
            if (x + 0.5 >= from && x + 0.5 < to) mLevels[x] = level;
    }

    // Shaped rise from black over the first pixels and fall to black over the last.
    void ShapeEnds(double rise, double fall) {
        for (uint32_t x = 0; x < Width(); ++x) {
            const double c = x + 0.5;
            // The rise and the fall are multiplied, so each acts alone unless they overlap. With a
            // rise of 8, pixel 0 (centre 0.5) keeps about 1% of its level and pixel 3 (centre 3.5)
            // about 40%.
            const double t = Shaped(c, 0, rise) * (1 - Shaped(c, Width() - fall, fall));
            mLevels[x] = Mix(kBlack, mLevels[x], t);
        }
    }

    // A waveform on luma about a base level; the chroma samples carry a
    // quarter of its swing about neutral.
    template <typename Wave>
    void Waveform(double from, double to, double base, Wave wave) {
        // The wave receives the pixel centre measured from the start of the line, not from the
        // packet, so callers subtract their own start. A peak of 940 about a base of 502 gives
        // chroma 512 + 438 / 4 = 621.5, which Pack rounds to 622.
        for (uint32_t x = 0; x < Width(); ++x) {
            const double c = x + 0.5;
            if (c < from || c >= to) continue;
            const double v = wave(c), chroma = kNeutralC + (v - base) / 4;
            mLevels[x] = {v, chroma, chroma};
        }
    }

    // Produces the stored v210 form: samples run Cb Y Cr Y, and an odd pixel supplies Cr from its
    // even neighbour, so chroma set on an odd pixel has no effect.
    std::vector<uint32_t> Pack() const {
        const uint32_t w = Width();
        std::vector<uint16_t> samples(2 * static_cast<size_t>(w));
        for (uint32_t x = 0; x < w; ++x) {
            const Level& pair = mLevels[x & ~1u];
            samples[2 * x] = Code((x & 1) ? pair.cr : pair.cb);
            samples[2 * x + 1] = Code(mLevels[x].y);
        }
        // The row size includes padding when the width is not a multiple of 48, as with 1280, so
        // the words start at zero.
        std::vector<uint32_t> words(Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, w) / 4, 0);
        Vyx_PackTo10BitYCbCrBuffer(samples.data(), words.data(), w);
        return words;
    }

private:
    // Nearest code inside the legal range (0-3 and 1020-1023 are reserved).
    static uint16_t Code(double v) {
        // Clamping happens before the cast, since a negative double converted to an unsigned type
        // would be undefined.
        const double r = std::floor(v + 0.5);
        return static_cast<uint16_t>(std::min(1019.0, std::max(4.0, r)));
    }

    std::vector<Level> mLevels;
};

// Bar plateaus: white, yellow, cyan, green, magenta, red, blue, black.
const Level kBars100HD[8] = {{940, 512, 512}, {877, 64, 553},  {754, 615, 64},  {690, 167, 105},
                             {314, 857, 919}, {250, 409, 960}, {127, 960, 471}, {64, 512, 512}};
// White keeps its full level here; the other colours sit at three quarters of their distance from
// black and neutral. Yellow goes from 877 to 64 + 0.75 * 813 = 674 and its Cb from 64 to 512 -
// 0.75 * 448 = 176.
const Level kBars75HD[8] = {{940, 512, 512}, {674, 176, 543}, {581, 589, 176}, {534, 253, 207},
                            {251, 771, 817}, {204, 435, 848}, {111, 848, 481}, {64, 512, 512}};
// The SD tables use other luma weights than the HD ones, so the same colour has different codes:
// full blue is 164 here and 127 in HD. The two sets cannot be swapped.
const Level kBars100SD[8] = {{940, 512, 512}, {840, 64, 585},  {678, 663, 64},  {578, 215, 137},
                             {426, 809, 887}, {326, 361, 960}, {164, 960, 439}, {64, 512, 512}};
const Level kBars75SD[8] = {{940, 512, 512}, {646, 176, 567}, {525, 625, 176}, {450, 289, 231},
                            {335, 735, 793}, {260, 399, 848}, {139, 848, 457}, {64, 512, 512}};

// Each bar is an eighth of the line, 240 pixels at 1920 and 90 at 720, and meets its neighbour
// through a 4-pixel shaped edge centred on the boundary.
std::vector<uint32_t> ColorBarsLine(uint32_t w, const Level bars[8]) {
    LineShape line(w);
    const double bar = w / 8.0, edge = 4;
    for (uint32_t x = 0; x < w; ++x) {
        const double c = x + 0.5;
        const int b = std::min(7, static_cast<int>(c / bar));
        Level v = bars[b];
        // Both sides of a boundary evaluate the same curve, this line for the bar on the right and
        // the next for the bar on the left, so the edge is continuous. At boundary 240, pixels 238
        // to 241 take about 4%, 31%, 69% and 96% of the right-hand bar.
        if (b > 0) v = Mix(bars[b - 1], v, Shaped(c, b * bar - edge / 2, edge));
        if (b < 7) v = Mix(v, bars[b + 1], Shaped(c, (b + 1) * bar - edge / 2, edge));
        line.At(x) = v;
    }
    // Only the left end needs shaping, because the last bar is already black.
    line.ShapeEnds(8, 0);
    return line.Pack();
}

// Rises linearly between two positions and then holds the top level to the end of the line; pixels
// before the start stay black. HD positions scale with the width, so 84 to 1834 at 1920 becomes 56
// to about 1223 at 1280.
std::vector<uint32_t> RampLine(uint32_t w, bool sd) {
    LineShape line(w);
    const double scale = w / 1920.0;
    const double from = sd ? 120 : 84 * scale, to = sd ? 600 : 1834 * scale;
    const double low = sd ? 20 : kBlackY, high = sd ? 984 : kWhiteY;
    for (uint32_t x = 0; x < w; ++x) {
        if (x < from) continue;
        // The min keeps pixels past the end at the top level. At 1920, pixel 959 is halfway, 875
        // of 1750, and gets 64 + 438 = 502. The 10 added to chroma puts that midpoint on neutral
        // 512.
        const double y = low + (high - low) * std::min(1.0, (x - from) / (to - from));
        line.At(x) = {y, y + 10, y + 10};
    }
    return line.Pack();
}

std::vector<uint32_t> MultiburstLine(uint32_t w, bool sd) {
    LineShape line(w);
    if (sd) {
        const double flagY = 590, rise = 8, flag = 76;
        line.Fill(0, rise + flag, {flagY, kNeutralC, kNeutralC});
        // Packets start 122 pixels apart and last 110, so the fifth ends at 100 + 4 * 122 + 110 =
        // 698, inside the 720-pixel line. Dividing by the 13.5 MHz sampling rate turns MHz into
        // cycles per pixel.
        const double mhz[5] = {1, 2, 3, 4, 5.8}, start = 100, length = 110, pitch = 122;
        for (int k = 0; k < 5; ++k) {
            const double s = start + k * pitch, f = mhz[k] / 13.5;
            line.Waveform(s, s + length, kBlackY, [&](double c) {
                // The squared sine window brings each packet up from black and back to it without
                // a step. Since 1 + sin lies between 0 and 2, the result stays between 64 and the
                // flag level of 590.
                const double window = std::sin(kPi * (c - s) / length);
                return kBlackY + (flagY - kBlackY) / 2 * window * window * (1 + std::sin(2 * kPi * f * (c - s)));
            });
        }
        line.ShapeEnds(rise, 0);
        return line.Pack();
    }
    const bool full = w >= 1920;
    const double rise = 8, fall = 8, flag = full ? 85 : 53, gap = full ? 45 : 26, packet = full ? 190 : 130;
    // Periods are in pixels: 74.25 divided by 1, 5, 10, 15, 20, 25 and 30.
    const double periods[7] = {74.25, 14.85, 7.425, 4.95, 3.7125, 2.97, 2.475};
    line.Fill(0, rise + flag, {kWhiteY, kNeutralC, kNeutralC});
    // Black is left between the white flag and the pedestal. At 1920 the flag ends at 93, the
    // pedestal starts at 178 and the first packet at 223.
    const double pedestal = rise + 2 * flag;
    line.Fill(pedestal, w, {502, kNeutralC, kNeutralC});
    double s = pedestal + gap;
    for (int k = 0; k < 7; ++k) {
        // Whole cycles, so every packet starts and ends on the pedestal.
        const double cycles = k == 0 ? (full ? 3 : 2) : std::floor(packet / periods[k] + 0.5);
        // The packet size is only a target: 190 / 14.85 is 12.8, so the second packet has 13
        // cycles and is 193.05 pixels long. Advancing s by the real length keeps the gaps equal.
        // The last packet ends near 1860 at 1920 and near 1232 at 1280, clear of the 8-pixel fall.
        const double length = cycles * periods[k];
        const double period = periods[k], from = s;
        line.Waveform(from, from + length, 502, [&](double c) { return 502 + 438 * std::sin(2 * kPi * (c - from) / period); });
        s += length + gap;
    }
    line.ShapeEnds(rise, fall);
    return line.Pack();
}

// Frequencies in cycles per pixel rising linearly from f0 to f1 across the line.
std::vector<uint32_t> SweepLine(uint32_t w, double f0, double f1) {
    LineShape line(w);
    // The phase is the integral of the frequency, so the quadratic term is divided by 2w. Its
    // slope is then f0 at the left edge and f1 at the right; without the 2 the sweep would
    // overshoot to 2 * f1 - f0.
    line.Waveform(0, w, 502, [&](double c) {
        return 502 + 438 * std::sin(2 * kPi * (f0 * c + (f1 - f0) * c * c / (2.0 * w)));
    });
    line.ShapeEnds(8, 8);
    return line.Pack();
}

// A mid-grey field with one full cycle where the sweep passes each mark.
std::vector<uint32_t> MarkerLine(uint32_t w, double f0, double f1, const double* marks, int count, double width) {
    LineShape line(w);
    line.Fill(0, w, {502, kNeutralC, kNeutralC});
    for (int k = 0; k < count; ++k) {
        // Inverts the sweep's linear law to find where a frequency occurs, then centres the cycle
        // there. With f0 and f1 of 0.5 and 30 over 74.25, the mark at 15 falls at 14.5 / 29.5 *
        // 1920 = 944. The limits must be those given to SweepLine, or marks and sweep disagree.
        const double from = (marks[k] - f0) / (f1 - f0) * w - width / 2;
        line.Waveform(from, from + width, 502, [&](double c) { return 502 + 438 * std::sin(2 * kPi * (c - from) / width); });
    }
    return line.Pack();
}

std::vector<uint32_t> FlatLine(uint32_t w, const Level& level, bool firstPixel400 = false) {
    LineShape line(w);
    line.Fill(0, w, level);
    // Only the first luma sample changes; the chroma of the pair and the rest of the line keep the
    // given level.
    if (firstPixel400 && w > 0) line.At(0).y = 400;
    return line.Pack();
}

// Flat field for the first half, then bars below, at and above black.
std::vector<uint32_t> PlugeLine(uint32_t w, double flatY) {
    LineShape line(w);
    // The bar width is a whole number of pixels, so a remainder stays black at the right: at 1280
    // three bars of 213 cover 639 of the 640 pixels. The outer bars lie 60 codes either side of
    // black, the lower one on the lowest code Pack emits.
    const uint32_t half = w / 2, bar = (w - half) / 3;
    line.Fill(0, half, {flatY, kNeutralC, kNeutralC});
    const double levels[3] = {4, 64, 124};
    for (int k = 0; k < 3; ++k) line.Fill(half + k * bar, half + (k + 1) * bar, {levels[k], kNeutralC, kNeutralC});
    return line.Pack();
}

// Owns the stored lines and the table that points into them, both filled by the constructor and
// unchanged afterwards. The slots hold plain pointers, so a copied table would still depend on the
// lines of the object it was copied from.
class SegmentTable {
public:
    SegmentTable() {
        // A zeroed slot has a null line, which DrawSegmentedTestPattern skips. Set writes only the
        // slots it is given and leaves the rest of the column as cleared here.
        std::memset(mTable, 0, sizeof mTable);
        static const char* const kNames[8] = {"100% ColorBars", "75% ColorBars", "Ramp",        "Multiburst",
                                              "Linesweep",      "Check Field",   "Flat Field", "Multi Pattern"};
        // The index is the pattern number itself, later used to pick the row, so the names must
        // stay in that order.
        for (int p = 0; p < 8; ++p) mTable[p].name = kNames[p];
        // Order matters: the 576 set borrows lines from the 486 set, and both the column copy and
        // Build1556 need the 1080 set to exist.
        BuildHD(VyxTestPatternStandard_1080, 1920, 1080);
        BuildHD(VyxTestPatternStandard_720, 1280, 720);
        BuildSD(VyxTestPatternStandard_486, 486);
        BuildSD(VyxTestPatternStandard_576, 576);
        // The second 1080 column repeats the first; 1556-line film rasters reuse the 1080-line lines.
        for (int p = 0; p < 8; ++p)
            std::memcpy(mTable[p].slots[VyxTestPatternStandard_1080b], mTable[p].slots[VyxTestPatternStandard_1080],
                        sizeof mTable[p].slots[0]);
        Build1556();
    }

    const VyxTestPatternSegment* Table() const { return mTable; }

private:
    // One raster's set of lines, as borrowed pointers into mLines; copying a Stored shares the
    // lines rather than duplicating them.
    struct Stored {
        const uint32_t* bars100;
        const uint32_t* bars75;
        const uint32_t* ramp;
        const uint32_t* burst;
        const uint32_t* sweep;
        const uint32_t* markers;
        const uint32_t* checkUpper;
        const uint32_t* checkUpper400;
        const uint32_t* checkLower;
        const uint32_t* flat;
        const uint32_t* pluge;
    };

    // Adding to the end of a deque does not move existing elements, so addresses returned earlier
    // stay good while later lines are added.
    const uint32_t* Keep(std::vector<uint32_t> words) {
        mLines.push_back(std::move(words));
        return mLines.back().data();
    }

    // The sd flag chooses both the bar levels and the line layouts, while flatY sets the flat
    // field and the first half of the pluge line alike.
    Stored MakeLines(uint32_t w, bool sd, double flatY) {
        Stored s;
        s.bars100 = Keep(ColorBarsLine(w, sd ? kBars100SD : kBars100HD));
        s.bars75 = Keep(ColorBarsLine(w, sd ? kBars75SD : kBars75HD));
        s.ramp = Keep(RampLine(w, sd));
        s.burst = Keep(MultiburstLine(w, sd));
        if (sd) {
            // Frequencies are divided by the 13.5 MHz sampling rate to give cycles per pixel; the
            // top, 5.8 / 13.5 = 0.43, stays below the limit of 0.5. The sweep and its markers
            // share f0 and f1 so that the marks line up.
            const double f0 = 0.25 / 13.5, f1 = 5.8 / 13.5;
            const double marks[6] = {0.5 / 13.5, 1 / 13.5, 2 / 13.5, 3 / 13.5, 4 / 13.5, 5 / 13.5};
            s.sweep = Keep(SweepLine(w, f0, f1));
            s.markers = Keep(MarkerLine(w, f0, f1, marks, 6, 33));
        } else {
            // The 1920 and 1280 lines both use 74.25 as the sampling rate, and only the marker
            // width scales: 23 pixels at 1920, about 15.3 at 1280.
            const double f0 = 0.5 / 74.25, f1 = 30 / 74.25;
            const double marks[6] = {5 / 74.25, 10 / 74.25, 15 / 74.25, 20 / 74.25, 25 / 74.25, 28 / 74.25};
            s.sweep = Keep(SweepLine(w, f0, f1));
            s.markers = Keep(MarkerLine(w, f0, f1, marks, 6, 23 * w / 1920.0));
        }
        s.checkUpper = Keep(FlatLine(w, {408, 768, 768}));
        s.checkUpper400 = Keep(FlatLine(w, {408, 768, 768}, true));
        s.checkLower = Keep(FlatLine(w, {272, kNeutralC, kNeutralC}));
        s.flat = Keep(FlatLine(w, {flatY, kNeutralC, kNeutralC}));
        s.pluge = Keep(PlugeLine(w, flatY));
        return s;
    }

    // Slots fill from index 0 in the order given, replacing what was there. The list must not be
    // longer than the column's slot array.
    void Set(int pattern, int column, std::initializer_list<VyxTestPatternSlot> slots) {
        int k = 0;
        for (const VyxTestPatternSlot& slot : slots) mTable[pattern].slots[column][k++] = slot;
    }

    // Patterns with one segment over the whole raster.
    void SetWhole(int column, const Stored& s, int32_t last) {
        // Line ranges include their last line, so callers pass the line count minus one.
        Set(VyxTestPatt_ColorBars100, column, {{0, last, s.bars100}});
        Set(VyxTestPatt_ColorBars75, column, {{0, last, s.bars75}});
        Set(VyxTestPatt_Ramp, column, {{0, last, s.ramp}});
        Set(VyxTestPatt_MultiBurst, column, {{0, last, s.burst}});
        Set(VyxTestPatt_FlatField, column, {{0, last, s.flat}});
    }

    void BuildHD(int column, uint32_t w, int32_t lines) {
        // The flat level 502 is midway between black 64 and white 940.
        const Stored s = MakeLines(w, false, 502);
        SetWhole(column, s, lines - 1);
        if (lines == 1080) {
            // Kept for Build1556, which reuses these lines with other row ranges.
            mStored1080 = s;
            // Ranges must join without gaps up to the last row. A row that no slot covers is not
            // written, and a frame that already had the right size would show its earlier contents
            // there.
            Set(VyxTestPatt_LineSweep, column, {{0, 181, s.markers}, {182, 901, s.sweep}, {902, 1079, s.markers}});
            Set(VyxTestPatt_CheckField, column,
                {{0, 0, s.checkUpper400}, {1, 1, s.checkUpper}, {2, 2, s.checkUpper400}, {3, 542, s.checkUpper},
                 {543, 1079, s.checkLower}});
            Set(VyxTestPatt_MultiPattern, column,
                {{0, 215, s.bars100}, {216, 431, s.bars75}, {432, 647, s.ramp}, {648, 863, s.burst},
                 {864, 1079, s.pluge}});
        } else {
            Set(VyxTestPatt_LineSweep, column, {{0, 120, s.markers}, {121, 600, s.sweep}, {601, 719, s.markers}});
            Set(VyxTestPatt_CheckField, column, {{0, 1, s.checkUpper400}, {2, 360, s.checkUpper}, {361, 719, s.checkLower}});
            Set(VyxTestPatt_MultiPattern, column,
                {{0, 143, s.bars100}, {144, 287, s.bars75}, {288, 431, s.ramp}, {432, 575, s.burst},
                 {576, 719, s.pluge}});
        }
    }

    void BuildSD(int column, int32_t lines) {
        const bool ntsc = lines == 486;
        // The 576 branch reads mStored486, so the 486-line call has to come first.
        const Stored s = ntsc ? MakeLines(720, true, 511) : MakeLinesFor576();
        SetWhole(column, s, lines - 1);
        if (ntsc) {
            Set(VyxTestPatt_LineSweep, column, {{0, 340, s.sweep}, {341, 485, s.markers}});
            Set(VyxTestPatt_CheckField, column, {{0, 242, s.checkUpper}, {243, 485, s.checkLower}});
            // Bands need not be equal: 486 does not divide by five, so the first three have 98
            // lines and the last two 96.
            Set(VyxTestPatt_MultiPattern, column,
                {{0, 97, s.bars100}, {98, 195, s.bars75}, {196, 293, s.ramp}, {294, 389, s.burst}, {390, 485, s.pluge}});
        } else {
            Set(VyxTestPatt_LineSweep, column, {{0, 403, s.sweep}, {404, 575, s.markers}});
            Set(VyxTestPatt_CheckField, column, {{0, 287, s.checkUpper}, {288, 575, s.checkLower}});
            Set(VyxTestPatt_MultiPattern, column,
                {{0, 115, s.bars100}, {116, 231, s.bars75}, {232, 347, s.ramp}, {348, 463, s.burst},
                 {464, 575, s.pluge}});
        }
        if (ntsc) mStored486 = s;
    }

    // The 576-line set has its own flat level; its multiburst and sweep lines
    // are those of the 486-line set.
    Stored MakeLinesFor576() {
        Stored s = MakeLines(720, true, 502);
        // Until the 486 set is stored these pointers are null, and a slot with a null line would
        // be skipped when drawing.
        s.burst = mStored486.burst;
        s.sweep = mStored486.sweep;
        s.markers = mStored486.markers;
        return s;
    }

    void Build1556() {
        const int column = VyxTestPatternStandard_1556;
        const Stored& s = mStored1080;
        SetWhole(column, s, 1555);
        // Boundaries are the 1080 ones scaled by 1556 / 1080: 182 becomes 262, 902 becomes 1299,
        // and in the check field 543 becomes 782. The three single lines at the top of the check
        // field are not scaled.
        Set(VyxTestPatt_LineSweep, column, {{0, 261, s.markers}, {262, 1298, s.sweep}, {1299, 1555, s.markers}});
        Set(VyxTestPatt_CheckField, column,
            {{0, 0, s.checkUpper400}, {1, 1, s.checkUpper}, {2, 2, s.checkUpper400}, {3, 781, s.checkUpper},
             {782, 1555, s.checkLower}});
        Set(VyxTestPatt_MultiPattern, column,
            {{0, 310, s.bars100}, {311, 621, s.bars75}, {622, 932, s.ramp}, {933, 1243, s.burst},
             {1244, 1555, s.pluge}});
    }

    std::deque<std::vector<uint32_t>> mLines;  // stable addresses
    Stored mStored1080 = {};
    Stored mStored486 = {};
    VyxTestPatternSegment mTable[8];
};

Vyx_YCbCr10BitPixel HDFromRGB(uint8_t r, uint8_t g, uint8_t b) {
    // The members are filled blue first, while callers pass red, green, blue. The HD conversion is
    // used whatever the raster size, so SD frames get the same codes.
    const Vyx_RGBAlphaPixel in = {b, g, r, 0};
    Vyx_YCbCr10BitPixel out;
    Vyx_HDConvertRGBAlphatoYCbCr(&in, &out);
    return out;
}

}  // namespace

const VyxTestPatternSegment* VyxTestPatternGen::ZKR4TestPatternSegments() {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. C++ makes this initialisation happen once even when threads arrive together.
    static const SegmentTable table;
    return table.Table();
}

uint32_t VyxTestPatternGen::StoredWidth(int32_t standard) {
    switch (standard) {
    case VyxTestPatternStandard_1080:
    case VyxTestPatternStandard_1080b:
    case VyxTestPatternStandard_1556: return 1920;
    case VyxTestPatternStandard_720: return 1280;
    case VyxTestPatternStandard_486:
    case VyxTestPatternStandard_576: return 720;
    default: return 0;
    }
}

// Sizes must match exactly. Widths of 2048 and 4096 map to 1920-pixel lines that the caller has to
// widen, and 2160-line rasters use the 1080 column with doubled set. On failure, standard is left
// unset.
bool VyxTestPatternGen::StandardForRaster(uint32_t width, uint32_t height, int32_t& standard, bool& doubled) {
    doubled = false;
    if ((width == 1920 || width == 2048) && height == 1080) {
        standard = VyxTestPatternStandard_1080;
    } else if (width == 1280 && height == 720) {
        standard = VyxTestPatternStandard_720;
    } else if (width == 720 && height == 486) {
        standard = VyxTestPatternStandard_486;
    } else if (width == 720 && height == 576) {
        standard = VyxTestPatternStandard_576;
    } else if (width == 2048 && height == 1556) {
        standard = VyxTestPatternStandard_1556;
    } else if ((width == 3840 || width == 4096) && height == 2160) {
        standard = VyxTestPatternStandard_1080;
        doubled = true;
    } else {
        return false;
    }
    return true;
}

VyxTestPatternGen::VyxTestPatternGen()
    : mPattern(VyxTestPatt_ColorBars100),
      mWidth(0),
      mHeight(0),
      mRowBytes(0),
      mV210RowBytes(0),
      mFrameSize(0),
      mFrame(nullptr),
      mConvertedLine(nullptr),
      mUnpackedLine(nullptr),
      mAmplitude(0.9),
      mComponentMask(7),
      mPixelFormat(Vyx_PixelFormat_YCbCr10),
      mBayerPhase(Vyx_BayerColorPhase_RedGreen) {}

VyxTestPatternGen::~VyxTestPatternGen() {}

bool VyxTestPatternGen::DrawTestPattern(VyxTestPatternSelect pattern, uint32_t width, uint32_t height,
                                        Vyx_PixelFormat format, Vyx_BayerColorPhase phase,
                                        std::vector<uint8_t>& frame) {
    // The phase is a member, so it also applies to later calls of the overload that takes no
    // phase.
    mBayerPhase = phase;
    return DrawTestPattern(pattern, width, height, format, frame);
}

bool VyxTestPatternGen::DrawTestPattern(VyxTestPatternSelect pattern, uint32_t width, uint32_t height,
                                        Vyx_PixelFormat format, std::vector<uint8_t>& frame) {
    mPattern = pattern;
    mWidth = width;
    mHeight = height;
    mPixelFormat = format;
    // Widths whose row sizes would wrap in 32 bits, frames past 2 GiB, and the
    // raw formats the line converter does not produce are refused like formats
    // without a row size.
    const uint32_t rowBytes = width <= INT32_MAX / 8 ? Vyx_CalcRowBytesForFormat(format, width) : 0;
    // The product is formed in 64 bits so the limit below tests the true size: rows of 160000
    // bytes times 40000 lines make 6.4 billion, which would wrap in 32 bits.
    const uint64_t frameSize = static_cast<uint64_t>(rowBytes) * height;
    const bool drawable = format != Vyx_PixelFormat_Raw10 && format != Vyx_PixelFormat_Raw10HS;
    if (frameSize == 0 || frameSize > INT32_MAX || !drawable) {
        // A refused request leaves no sizes from an earlier draw behind, and the caller's frame
        // has not been touched yet.
        mRowBytes = mV210RowBytes = mFrameSize = 0;
        return false;
    }
    mRowBytes = static_cast<int32_t>(rowBytes);
    mV210RowBytes = static_cast<int32_t>(Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, width));
    mFrameSize = static_cast<int32_t>(frameSize);

    bool drawn = false;
    try {
        // A frame of the right size is reused without clearing, so drawing has to cover its rows.
        // Because the resize comes before drawing, a false result further on can still leave the
        // frame with a new size.
        if (frame.size() != frameSize) frame.resize(frameSize);
        // The converted line also takes whole rows of the format and the stored v210 lines.
        const size_t storedWords = Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, 1920) / 4;
        mConvertedStore.assign(std::max({2 * static_cast<size_t>(width), (rowBytes + 3) / 4 + size_t(1),
                                         static_cast<size_t>(mV210RowBytes) / 4 + 1, storedWords}),
                               0);
        // Room for the 2048-pixel resampled line before it is widened.
        mUnpackedStore.assign(std::max<size_t>(2 * static_cast<size_t>(width) + 2, 2 * kResampledWidth + 2), 0);
    } catch (const std::bad_alloc&) {
        // The raw pointers are assigned only after this block, so on failure there are only the
        // two stores to empty.
        mConvertedStore = {};
        mUnpackedStore = {};
        return false;
    }
    // These pointers borrow the caller's vector and the two stores, so neither may be resized
    // until they are cleared below.
    mFrame = frame.data();
    mConvertedLine = mConvertedStore.data();
    mUnpackedLine = mUnpackedStore.data();
    Vyx_MakeUnPacked10BitYCbCrBuffer(mUnpackedLine, kBlackY, kNeutralC, kNeutralC, width);

    switch (pattern) {
    case VyxTestPatt_Black: drawn = DrawYCbCrFrame(kBlackY, kNeutralC, kNeutralC); break;
    case VyxTestPatt_White: drawn = DrawYCbCrFrame(kWhiteY, kNeutralC, kNeutralC); break;
    case VyxTestPatt_Border: drawn = DrawBorderFrame(); break;
    case VyxTestPatt_LinearRamp: drawn = DrawLinearRampFrame(); break;
    case VyxTestPatt_SlantRamp: drawn = DrawSlantRampFrame(); break;
    case VyxTestPatt_ZonePlate: drawn = DrawZonePlateFrame(); break;
    case VyxTestPatt_ColorQuadrant: drawn = DrawColorQuandrantFrame(); break;
    case VyxTestPatt_ColorQuadrantBorder: drawn = DrawQuandrantBorderFrame(); break;
    // What remains are the numbers that index the segment table. They also need a raster known to
    // StandardForRaster, unlike the computed patterns above.
    default: drawn = pattern >= 0 && pattern <= VyxTestPatt_MultiPattern && DrawSegmentedTestPattern(); break;
    }

    // The frame belongs to the caller, who may resize or destroy it after return, so no pointer
    // into it is kept.
    mFrame = nullptr;
    mConvertedLine = nullptr;
    mUnpackedLine = nullptr;
    mConvertedStore = {};
    mUnpackedStore = {};
    return drawn;
}

void VyxTestPatternGen::ConvertLine() {
    Vyx_ConvertUnpacked10BitYCbCrToPixelFormat(mUnpackedLine, mConvertedLine, mWidth, mPixelFormat);
    // A 10-bit 4:2:2 row is padded to 48 pixels; the padding past the packed words is zero.
    if (mPixelFormat == Vyx_PixelFormat_YCbCr10 || mPixelFormat == Vyx_PixelFormat_YCbCrDPX) {
        // Three samples fit in one 32-bit word, rounded up. At width 1280, 2560 samples take 854
        // words or 3416 bytes; padded to 1296 pixels the row has 3456, so the last 40 bytes are
        // cleared.
        const size_t used = (2 * static_cast<size_t>(mWidth) + 2) / 3 * 4;
        if (used < static_cast<size_t>(mRowBytes))
            std::memset(reinterpret_cast<uint8_t*>(mConvertedLine) + used, 0, mRowBytes - used);
    }
}

void VyxTestPatternGen::StoreLines(uint32_t first, uint32_t last) {
    // Both ends are included, and rows past the frame's height are dropped rather than written
    // outside the buffer.
    for (uint32_t y = first; y <= last && y < mHeight; ++y)
        WriteLineToBuffer(mPixelFormat, mBayerPhase, y, mWidth, static_cast<uint32_t>(mRowBytes), mFrame,
                          mConvertedLine);
}

void VyxTestPatternGen::StoreLine(uint32_t line) { StoreLines(line, line); }

bool VyxTestPatternGen::DrawSegmentedTestPattern() {
    if (!Ready() || mPattern < 0 || mPattern > VyxTestPatt_MultiPattern) return false;
    int32_t standard;
    bool doubled;
    if (!StandardForRaster(mWidth, mHeight, standard, doubled)) return false;
    const uint32_t stored = StoredWidth(standard);
    const VyxTestPatternSegment& segment = ZKR4TestPatternSegments()[mPattern];
    for (const VyxTestPatternSlot& slot : segment.slots[standard]) {
        if (!slot.line) continue;
        // The shared table must stay unchanged, so its line is copied out first. mConvertedLine
        // serves as scratch here and is overwritten by ConvertLine below.
        std::memcpy(mConvertedLine, slot.line, Vyx_CalcRowBytesForFormat(Vyx_PixelFormat_YCbCr10, stored));
        Vyx_UnPack10BitYCbCrBuffer(mConvertedLine, mUnpackedLine, stored);
        uint32_t pixels = stored;
        if (mWidth == 2048 || mWidth == 4096) {
            // Stretches the 1920 stored pixels to 2048 in place. A 4096 raster goes through this
            // and then the doubling; a 3840 one needs only the doubling.
            Vyx_ReSampleYCbCrSampleLine(mUnpackedLine, mUnpackedLine, static_cast<int32_t>(stored), kResampledWidth);
            pixels = kResampledWidth;
        }
        uint32_t first = static_cast<uint32_t>(slot.firstLine);
        uint32_t count = static_cast<uint32_t>(slot.lastLine - slot.firstLine + 1);
        if (doubled) {
            // Each pixel pair twice, from the end backwards so nothing is overwritten before it is read.
            for (uint32_t p = pixels / 2; p-- > 0;) {
                // Four samples are Cb Y Cr Y, so copying them as a unit keeps the chroma order
                // intact. The local copy is needed because at pair 0 the source and the first
                // destination are the same place.
                uint16_t pair[4];
                std::memcpy(pair, mUnpackedLine + 4 * static_cast<size_t>(p), sizeof pair);
                std::memcpy(mUnpackedLine + 8 * static_cast<size_t>(p), pair, sizeof pair);
                std::memcpy(mUnpackedLine + 8 * static_cast<size_t>(p) + 4, pair, sizeof pair);
            }
            // Each stored row covers two output rows: 182 to 901 starts at 364 and has 1440 rows,
            // ending at 1803.
            first *= 2;
            count *= 2;
        }
        // These patterns' stored lines carry a chroma copy of the luma wave, and the mask is
        // applied to them alone. It is given the output width, so it has to follow the widening
        // and doubling.
        if (mPattern == VyxTestPatt_MultiBurst || mPattern == VyxTestPatt_LineSweep) {
            mComponentMask = 1;
            Vyx_MaskUnPacked10BitYCbCrBuffer(mUnpackedLine, static_cast<uint16_t>(mComponentMask), mWidth);
        }
        ConvertLine();
        StoreLines(first, first + count - 1);
    }
    return true;
}

bool VyxTestPatternGen::DrawYCbCrFrame(uint16_t y, uint16_t cb, uint16_t cr) {
    if (!Ready()) return false;
    Vyx_MakeUnPacked10BitYCbCrBuffer(mUnpackedLine, y, cb, cr, mWidth);
    ConvertLine();
    StoreLines(0, mHeight - 1);
    return true;
}

bool VyxTestPatternGen::DrawBorderFrame() {
    if (!Ready()) return false;
    const size_t n = 2 * static_cast<size_t>(mWidth);
    uint16_t* s = mUnpackedLine;
    Vyx_MakeUnPacked10BitYCbCrBuffer(s, kBlackY, kNeutralC, kNeutralC, mWidth);
    // First and last pixel white.
    s[0] = kNeutralC;
    s[1] = kWhiteY;
    // The third sample is the first pixel's Cr, which a one-pixel line does not have.
    if (n > 2) s[2] = kNeutralC;
    s[n - 2] = kNeutralC;
    s[n - 1] = kWhiteY;
    ConvertLine();
    // Inner rows exist only from a height of 3; below that the subtraction would give 0 or wrap.
    if (mHeight > 2) StoreLines(1, mHeight - 2);
    Vyx_MakeUnPacked10BitYCbCrBuffer(s, kWhiteY, kNeutralC, kNeutralC, mWidth);
    ConvertLine();
    StoreLine(0);
    StoreLine(mHeight - 1);
    return true;
}

namespace {

// 64 up to 940 and round again, one code per pixel on luma and chroma alike.
void RampSamples(uint16_t* s, uint32_t width, uint32_t start) {
    uint32_t v = start;
    for (uint32_t x = 0; x < width; ++x) {
        s[2 * static_cast<size_t>(x)] = s[2 * static_cast<size_t>(x) + 1] = static_cast<uint16_t>(v);
        // The cycle has 877 codes, 64 to 940 inclusive: pixel 876 holds 940 and pixel 877 is back
        // at 64. A 1920-pixel line starting at 64 therefore ends on 229.
        v = v >= kWhiteY ? kBlackY : v + 1;
    }
}

}  // namespace

bool VyxTestPatternGen::DrawLinearRampFrame() {
    if (!Ready()) return false;
    RampSamples(mUnpackedLine, mWidth, kBlackY);
    ConvertLine();
    StoreLines(0, mHeight - 1);
    return true;
}

bool VyxTestPatternGen::DrawSlantRampFrame() {
    if (!Ready()) return false;
    for (uint32_t y = 0; y < mHeight; ++y) {
        // Each row starts one code higher than the row above, which slants the ramp: row 875
        // starts at 939 and row 876 at 64 again. As no two neighbouring rows match, each is
        // converted on its own.
        RampSamples(mUnpackedLine, mWidth, kBlackY + y % 876);
        ConvertLine();
        StoreLine(y);
    }
    return true;
}

bool VyxTestPatternGen::DrawZonePlateFrame() {
    if (!Ready()) return false;
    // The phase is k times the squared distance r from the centre, so the frequency grows with r,
    // as r / (2 * (W + 1)) cycles per pixel. At the left edge of a 1920 line that is 960 / 3842,
    // about a quarter.
    const double k = 1.5707963267949 / (mWidth + 1.0);
    const double cx = mWidth / 2.0, cy = mHeight / 2.0;
    // Pixel x and pixel W - x, and line y and line H - y, lie at the same
    // distance from the centre (exactly, in double), so each half is computed once.
    for (uint32_t y = 0; y <= mHeight / 2; ++y) {
        const double dy = (y - cy) * (y - cy);
        for (uint32_t x = 0; x < mWidth; ++x) {
            uint16_t* at = mUnpackedLine + 2 * static_cast<size_t>(x);
            // The mirrored pixel is to the left and already computed: at width 1920, pixel 961
            // copies 959. Pixel 0 would pair with 1920, outside the line, so it has no copy.
            if (x > mWidth / 2) {
                const uint16_t* mirror = mUnpackedLine + 2 * static_cast<size_t>(mWidth - x);
                at[0] = mirror[0];
                at[1] = mirror[1];
                continue;
            }
            const double s = std::sin(k * ((x - cx) * (x - cx) + dy));
            // Adding 0.5 before truncation rounds to nearest because the values are positive. At
            // amplitude 0.9, luma stays within 502 ± 394 and chroma within 512 ± 403.
            at[1] = static_cast<uint16_t>(static_cast<int32_t>(s * 438 * mAmplitude + 502 + 0.5));
            at[0] = static_cast<uint16_t>(static_cast<int32_t>(s * 448 * mAmplitude + 512 + 0.5));
        }
        ConvertLine();
        StoreLine(y);
        // Row 0 would pair with row H, which does not exist, and for an even height the middle row
        // is its own mirror and already stored.
        if (y > 0 && mHeight - y != y) StoreLine(mHeight - y);
    }
    return true;
}

bool VyxTestPatternGen::DrawColorQuandrantFrame() {
    if (!Ready()) return false;
    const Vyx_YCbCr10BitPixel upperLeft = HDFromRGB(235, 235, 140), upperRight = HDFromRGB(187, 235, 235),
                              lowerLeft = HDFromRGB(140, 235, 140), lowerRight = HDFromRGB(235, 140, 187);
    // With an odd width the last pixel belongs to neither half and keeps the black that
    // DrawTestPattern put in the line.
    const uint32_t half = mWidth / 2;
    uint16_t* right = mUnpackedLine + 2 * static_cast<size_t>(half);
    Vyx_MakeUnPacked10BitYCbCrBuffer(mUnpackedLine, upperLeft.y, upperLeft.cb, upperLeft.cr, half);
    Vyx_MakeUnPacked10BitYCbCrBuffer(right, upperRight.y, upperRight.cb, upperRight.cr, half);
    ConvertLine();
    // At a height of 1 the half is 0 and subtracting 1 would wrap, so the upper rows are skipped.
    if (mHeight / 2 > 0) StoreLines(0, mHeight / 2 - 1);
    Vyx_MakeUnPacked10BitYCbCrBuffer(mUnpackedLine, lowerLeft.y, lowerLeft.cb, lowerLeft.cr, half);
    Vyx_MakeUnPacked10BitYCbCrBuffer(right, lowerRight.y, lowerRight.cb, lowerRight.cr, half);
    ConvertLine();
    if (mHeight / 2 > 0) StoreLines(mHeight / 2, 2 * (mHeight / 2) - 1);
    return true;
}

bool VyxTestPatternGen::DrawQuandrantBorderFrame() {
    if (!Ready()) return false;
    const Vyx_YCbCr10BitPixel red = HDFromRGB(255, 0, 0), green = HDFromRGB(0, 255, 0), blue = HDFromRGB(0, 0, 255),
                              magenta = HDFromRGB(255, 0, 255);
    const size_t w = mWidth, n = 2 * w;
    uint16_t* s = mUnpackedLine;
    // The edge line: black, the first pixel of each half magenta, the last pair of each half green.
    Vyx_MakeUnPacked10BitYCbCrBuffer(s, kBlackY, kNeutralC, kNeutralC, mWidth);
    const uint16_t first[3] = {magenta.cb, magenta.y, magenta.cr};
    const uint16_t last[4] = {green.cb, green.y, green.cr, green.y};
    // Drops positions past the end, which matters on very narrow lines. At width 1, n - 4 + k
    // wraps to huge indices for k of 0 and 1, which are ignored, and comes back to samples 0 and 1
    // for the others.
    auto put = [&](size_t at, uint16_t v) {
        if (at < n) s[at] = v;
    };
    for (size_t k = 0; k < 4; ++k) {
        // With two samples per pixel, index w is where the second half starts. At 1920 the green
        // pairs fill samples 1916 to 1919 and 3836 to 3839. The guard stops w - 4 from wrapping
        // back into the line.
        if (w >= 4) put(w - 4 + k, last[k]);
        put(n - 4 + k, last[k]);
    }
    for (size_t k = 0; k < 3; ++k) {
        // Magenta goes in after green and wins where they meet on narrow lines. Only three samples
        // are set, so the second pixel of the pair keeps its black luma.
        put(k, first[k]);
        put(w + k, first[k]);
    }
    ConvertLine();
    // The edge line goes on the whole frame first, and the solid lines then replace single rows.
    // Red comes last, so at a height of 1 or 2, where the middle row is also the bottom one, red
    // covers blue.
    StoreLines(0, mHeight - 1);
    Vyx_MakeUnPacked10BitYCbCrBuffer(s, blue.y, blue.cb, blue.cr, mWidth);
    ConvertLine();
    StoreLine(mHeight / 2);
    Vyx_MakeUnPacked10BitYCbCrBuffer(s, red.y, red.cb, red.cr, mWidth);
    ConvertLine();
    StoreLine(0);
    StoreLine(mHeight - 1);
    return true;
}
