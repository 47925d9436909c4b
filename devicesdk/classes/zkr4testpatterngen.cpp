/*
 * Renders sixteen numbered pictures into a caller's byte vector, one line at a time. Patterns 0 to
 * 7 come from a table of packed 10-bit 4:2:2 lines that is composed in floating point on first use
 * and then shared by all generators; the others are computed straight into the unpacked scratch
 * line. Either way the unpacked line is converted to the requested pixel format in a second
 * scratch line, which is copied to as many frame rows as show it. DrawTestPattern sets the size,
 * format, scratch lines and frame pointer that the drawing methods rely on, so they work only
 * while it runs.
 */
#include "zkr4testpatterngen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "zkr4utils_lines.h"
#include "zkr4videoutilities.h"

namespace {

const double kPi = 3.14159265358979323846;

// The position is the pattern number. The first eight also name the rows of the segment table, and
// Init and PatternName both count to 16, so a new entry changes those places too.
const char* const kPatternNames[16] = {
    "100% ColorBars", "75% ColorBars", "Ramp",       "Multiburst",  "Linesweep",      "Check Field",
    "Flat Field",     "Multi Pattern", "Black",      "White",       "Border",         "Linear Ramp",
    "Slant Ramp",     "Zone Plate",    "Color Quadrant", "Color Quadrant Border",
};

// --- stored lines -------------------------------------------------------------

// An unpacked 4:2:2 line being composed: luma per pixel, chroma per pair.
struct Composer {
    uint32_t width;
    std::vector<double> y, cb, cr;
    // A new line is black (luma 64, chroma 512), so the functions below need to write only what
    // differs.
    explicit Composer(uint32_t w) : width(w), y(w, 64), cb(w, 512), cr(w, 512) {}
    // The range excludes its end and is clipped to the width; an empty or reversed range writes
    // nothing.
    void Fill(uint32_t from, uint32_t to, double Y, double Cb, double Cr) {
        for (uint32_t x = from; x < to && x < width; ++x) {
            y[x] = Y;
            cb[x] = Cb;
            cr[x] = Cr;
        }
    }
    // Interleaves the line as Cb Y Cr Y. Even pixels carry Cb and odd pixels Cr, each the average
    // over the two pixels of the pair, so a colour edge inside a pair is blended instead of taken
    // from one side.
    std::vector<uint16_t> Samples() const {
        std::vector<uint16_t> s(size_t(width) * 2);
        // Rounds to the nearest code and limits it to 4 to 1019, because 0 to 3 and 1020 to 1023
        // are reserved for timing codes in 10-bit serial video.
        auto q = [](double v) { return uint16_t(std::min(1019.0, std::max(4.0, std::floor(v + 0.5)))); };
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t even = x & ~1u;
            const double c = (x & 1) ? (cr[even] + cr[std::min(even + 1, width - 1)]) / 2
                                     : (cb[even] + cb[std::min(even + 1, width - 1)]) / 2;
            s[2 * size_t(x)] = q(c);
            s[2 * size_t(x) + 1] = q(y[x]);
        }
        return s;
    }
};

// Raised-cosine step from 0 to 1 over `len` pixels starting at `start`.
double Step(double x, double start, double len) {
    // These two tests also cover a len of 0, so the division below is reached only with a positive
    // length.
    if (x <= start) return 0;
    if (x >= start + len) return 1;
    return 0.5 - 0.5 * std::cos(kPi * (x - start) / len);
}

struct YCC {
    double y, cb, cr;
};

// Bars run from white to black as 10-bit codes, with luma 64 to 940 and chroma centred on 512. HD
// and SD need separate tables because their colour matrices weight RGB differently: the second bar
// at 100% has luma 877 in HD but 840 in SD.
const YCC kBars100HD[8] = {{940, 512, 512}, {877, 64, 553},  {754, 615, 64}, {690, 167, 105},
                           {314, 857, 919}, {250, 409, 960}, {127, 960, 471}, {64, 512, 512}};
const YCC kBars75HD[8] = {{940, 512, 512}, {674, 176, 543}, {581, 589, 176}, {534, 253, 207},
                          {251, 771, 817}, {204, 435, 848}, {111, 848, 481}, {64, 512, 512}};
const YCC kBars100SD[8] = {{940, 512, 512}, {840, 64, 585},  {678, 663, 64}, {578, 215, 137},
                           {426, 809, 887}, {326, 361, 960}, {164, 960, 439}, {64, 512, 512}};
const YCC kBars75SD[8] = {{940, 512, 512}, {646, 176, 567}, {525, 625, 176}, {450, 289, 231},
                          {335, 735, 793}, {260, 399, 848}, {139, 848, 457}, {64, 512, 512}};

std::vector<uint16_t> ColorBars(uint32_t w, const YCC* bars) {
    Composer c(w);
    const double barW = w / 8.0;
    for (uint32_t x = 0; x < w; ++x) {
        const double px = x + 0.5;
        // The pixel centre picks the bar: at 1920 wide a bar is 240 pixels, so x = 239 (239.5) is
        // still bar 0 and x = 240 is bar 1. The limit of 7 guards the table against rounding at
        // the right end.
        const int b = std::min(7, int(px / barW));
        YCC v = bars[b];
        // Shaped transition over four pixels around each bar edge.
        const double edge = (b + 1) * barW;
        if (b < 7 && px > edge - 2) {
            const double t = Step(px, edge - 2, 4);
            v = {v.y + (bars[b + 1].y - v.y) * t, v.cb + (bars[b + 1].cb - v.cb) * t, v.cr + (bars[b + 1].cr - v.cr) * t};
        }
        // The first eight pixels rise smoothly from black to the first bar, so the line does not
        // begin with a hard edge.
        const double rise = Step(px, 0, 8);
        c.y[x] = 64 + (v.y - 64) * rise;
        c.cb[x] = 512 + (v.cb - 512) * rise;
        c.cr[x] = 512 + (v.cr - 512) * rise;
    }
    return c.Samples();
}

// At 1920 pixels the HD ramp climbs from 64 to 940 between pixels 84 and 1834 and then holds 940.
// At 720 pixels the SD ramp runs from 20 to 984 between pixels 72 and 648, thus starting below
// black and ending above white.
std::vector<uint16_t> Ramp(uint32_t w, bool sd) {
    Composer c(w);
    const double from = sd ? w * 0.1 : w * 84.0 / 1920, to = sd ? w * 0.9 : w * 1834.0 / 1920;
    const double lo = sd ? 20 : 64, hi = sd ? 984 : 940;
    for (uint32_t x = 0; x < w; ++x) {
        const double t = std::min(1.0, std::max(0.0, (x - from) / (to - from)));
        const double y = x < from ? 64 : lo + (hi - lo) * t;
        c.y[x] = y;
        // Chroma follows the ramp 10 codes above luma, so HD chroma spans 74 to 950 and SD chroma
        // 30 to 994. Left of the ramp it stays neutral.
        c.cb[x] = c.cr[x] = x < from ? 512 : y + 10;
    }
    return c.Samples();
}

std::vector<uint16_t> Multiburst(uint32_t w, bool sd) {
    Composer c(w);
    if (!sd) {
        const double scale = w / 1920.0;
        const uint32_t flag = w >= 1920 ? 85 : 53;
        // Periods are in pixels, so the packets get finer from left to right. At 1920 the white
        // flag starts at pixel 16, the black one at 101, and the first packet at 16 + 170 + 45 =
        // 231.
        const double periods[7] = {74.25, 14.85, 7.425, 4.95, 3.7125, 2.97, 2.475};
        const double packet = w >= 1920 ? 190 : 130, gap = w >= 1920 ? 45 : 26;
        const uint32_t start = uint32_t(16 * scale);
        c.Fill(start, start + flag, 940, 512, 512);
        c.Fill(start + flag, start + 2 * flag, 64, 512, 512);
        double x0 = start + 2 * flag + gap;
        c.Fill(uint32_t(start + 2 * flag), w - uint32_t(8 * scale), 502, 512, 512);
        for (int p = 0; p < 7; ++p) {
            // The first packet is sized in whole cycles, three at 1920 (222.75 pixels) and two at
            // 1280, because the fixed packet width would cut its long period at an arbitrary
            // phase.
            const double len = p == 0 ? periods[0] * (w >= 1920 ? 3 : 2) : packet;
            for (uint32_t x = uint32_t(x0); x < uint32_t(x0 + len) && x < w; ++x)
                c.y[x] = 502 + 438 * std::sin(2 * kPi * (x - x0) / periods[p]);
            x0 += len + gap;
        }
        // Multiplies the excursion above black by a fade-in at the left edge and a fade-out at the
        // right. It has to follow the packets, since it scales whatever luma is already in the
        // line.
        for (uint32_t x = 0; x < w; ++x) c.y[x] = 64 + (c.y[x] - 64) * Step(x + 0.5, 0, 8) *
                                                       (1 - Step(x + 0.5, w - 8 * scale, 8));
    } else {
        c.Fill(8, 84, 590, 512, 512);
        const double periods[5] = {13.5, 6.75, 4.5, 3.375, 13.5 / 5.8};
        // At 720 pixels each burst gets 124 pixels, 116 of them drawn and 8 left black as a gap;
        // the bursts start at 92, 216, 340, 464 and 588.
        const double len = (w - 100.0) / 5;
        for (int p = 0; p < 5; ++p) {
            const double x0 = 92 + p * len;
            for (uint32_t x = uint32_t(x0); x < uint32_t(x0 + len - 8) && x < w; ++x) {
                const double win = std::sin(kPi * (x - x0) / (len - 8));
                // The squared sine window starts and ends each burst at black. The peak is 64 +
                // 263 * 2 = 590, the same level as the flag at the left.
                c.y[x] = 64 + 263 * win * win * (1 + std::sin(2 * kPi * (x - x0) / periods[p]));
            }
        }
    }
    return c.Samples();
}

// Sweep from f0 to f1 cycles per pixel across the line; markers where the
// sweep passes the given frequencies.
std::vector<uint16_t> Sweep(uint32_t w, double f0, double f1, bool marker, const double* marks, int count,
                            double markerWidth) {
    Composer c(w);
    if (!marker) {
        for (uint32_t x = 0; x < w; ++x) {
            // The phase is the integral of a frequency that grows linearly from f0 at x = 0 to f1
            // at x = w, hence the division by 2w. Multiplying x by the momentary frequency instead
            // would sweep twice as far.
            const double phase = 2 * kPi * (f0 * x + (f1 - f0) * x * x / (2.0 * w));
            c.y[x] = 502 + 438 * std::sin(phase);
        }
    } else {
        c.Fill(0, w, 502, 512, 512);
        for (int m = 0; m < count; ++m) {
            // Inverts the linear sweep to find where a frequency occurs, then centres the marker
            // there. For the 5 / 74.25 mark at 1920 pixels that is 4.5 / 29.5 * 1920 = 292.9, so a
            // 23-pixel marker starts near 281.4. Each marker is one sine cycle.
            const double at = (marks[m] - f0) / (f1 - f0) * w - markerWidth / 2;
            for (uint32_t x = uint32_t(std::max(0.0, at)); x < uint32_t(std::max(0.0, at + markerWidth)) && x < w; ++x)
                c.y[x] = 502 + 438 * std::sin(2 * kPi * (x - at) / markerWidth);
        }
    }
    return c.Samples();
}

std::vector<uint16_t> Flat(uint32_t w, double y, double cb, double cr, bool firstPixel400 = false) {
    Composer c(w);
    c.Fill(0, w, y, cb, cr);
    // Changes the luma of the first pixel alone; the chroma and the rest of the line stay flat.
    if (firstPixel400) c.y[0] = 400;
    return c.Samples();
}

std::vector<uint16_t> Pluge(uint32_t w, double flat) {
    Composer c(w);
    // The left half is flat and the right half holds three bars at 4, 64 and 124, that is, below,
    // at and above black. The division may leave a remainder: at 1280 the bars are 213 pixels wide
    // and end at 1279, so the last pixel keeps the composer's black.
    const uint32_t half = w / 2, bar = (w - half) / 3;
    c.Fill(0, half, flat, 512, 512);
    c.Fill(half, half + bar, 4, 512, 512);
    c.Fill(half + bar, half + 2 * bar, 64, 512, 512);
    c.Fill(half + 2 * bar, half + 3 * bar, 124, 512, 512);
    return c.Samples();
}

// Owns the packed lines and the table whose slots point into them. The pointers hold no ownership,
// so the store has to outlive everyone who reads the table.
struct SegmentStore {
    std::vector<std::unique_ptr<std::vector<uint32_t>>> lines;
    ZKR4TestPatternSegment table[8];

    // Packs a line and returns a pointer that stays valid while more lines are added: each buffer
    // has its own heap allocation, and growth of the outer vector moves only the owning pointers.
    const uint32_t* Keep(const std::vector<uint16_t>& samples, uint32_t width) {
        auto packed = std::make_unique<std::vector<uint32_t>>(CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, width) / 4);
        PackTo10BitYCbCrBuffer(samples.data(), packed->data(), width);
        lines.push_back(std::move(packed));
        return lines.back()->data();
    }

    // Fills slots from index 0 with ranges whose first and last lines are both inclusive. Every
    // list below covers its raster without gap or overlap, which matters because a frame line
    // outside all ranges would not be drawn.
    void Set(int pattern, int column, std::initializer_list<ZKR4SegmentSlot> slots) {
        int k = 0;
        for (const ZKR4SegmentSlot& s : slots) table[pattern].slots[column][k++] = s;
    }

    SegmentStore() {
        // Must come before any Set call: a slot left at zero has a null line, which is how the
        // drawing loop recognises an unused slot.
        std::memset(table, 0, sizeof table);
        for (int p = 0; p < 8; ++p) table[p].name = kPatternNames[p];
        const uint32_t widths[4] = {1920, 1280, 720, 720};
        const int lineCounts[6] = {1080, 720, 486, 576, 1080, 1556};
        for (int col = 0; col < 4; ++col) {
            const uint32_t w = widths[col];
            const bool sd = col >= 2;
            const double flatY = col == 2 ? 511 : 502;
            const int last = lineCounts[col] - 1;
            const uint32_t* bars100 = Keep(ColorBars(w, sd ? kBars100SD : kBars100HD), w);
            const uint32_t* bars75 = Keep(ColorBars(w, sd ? kBars75SD : kBars75HD), w);
            const uint32_t* ramp = Keep(Ramp(w, sd), w);
            const uint32_t* burst = Keep(Multiburst(w, sd), w);
            const uint32_t* flat = Keep(Flat(w, flatY, 512, 512), w);
            const uint32_t* pluge = Keep(Pluge(w, flatY), w);
            const uint32_t* upper = Keep(Flat(w, 408, 768, 768), w);
            const uint32_t* upper400 = Keep(Flat(w, 408, 768, 768, true), w);
            const uint32_t* lower = Keep(Flat(w, 272, 512, 512), w);
            const uint32_t* sweep;
            const uint32_t* markers;
            if (!sd) {
                const double marks[6] = {5 / 74.25, 10 / 74.25, 15 / 74.25, 20 / 74.25, 25 / 74.25, 28 / 74.25};
                sweep = Keep(Sweep(w, 0.5 / 74.25, 30 / 74.25, false, nullptr, 0, 0), w);
                markers = Keep(Sweep(w, 0.5 / 74.25, 30 / 74.25, true, marks, 6, 23 * w / 1920.0), w);
            } else {
                const double marks[6] = {0.5 / 13.5, 1 / 13.5, 2 / 13.5, 3 / 13.5, 4 / 13.5, 5 / 13.5};
                sweep = Keep(Sweep(w, 0.2 / 13.5, 5.8 / 13.5, false, nullptr, 0, 0), w);
                markers = Keep(Sweep(w, 0.2 / 13.5, 5.8 / 13.5, true, marks, 6, 33), w);
            }
            // Column 4 has the same raster as column 0 and shares its stored lines instead of
            // packing them again; -1 means there is no second column.
            const int columns[2] = {col, col == 0 ? 4 : -1};
            for (int c : columns) {
                if (c < 0) continue;
                Set(0, c, {{0, last, bars100, w}});
                Set(1, c, {{0, last, bars75, w}});
                Set(2, c, {{0, last, ramp, w}});
                Set(3, c, {{0, last, burst, w}});
                Set(6, c, {{0, last, flat, w}});
            }
            switch (col) {
            case 0:
                for (int c : {0, 4}) {
                    Set(4, c, {{0, 181, markers, w}, {182, 901, sweep, w}, {902, 1079, markers, w}});
                    Set(5, c, {{0, 0, upper400, w}, {1, 1, upper, w}, {2, 2, upper400, w}, {3, 542, upper, w},
                               {543, 1079, lower, w}});
                    Set(7, c, {{0, 215, bars100, w}, {216, 431, bars75, w}, {432, 647, ramp, w},
                               {648, 863, burst, w}, {864, 1079, pluge, w}});
                }
                // The 1556-line film raster uses the 1080-line stored lines.
                Set(0, 5, {{0, 1555, bars100, w}});
                Set(1, 5, {{0, 1555, bars75, w}});
                Set(2, 5, {{0, 1555, ramp, w}});
                Set(3, 5, {{0, 1555, burst, w}});
                Set(6, 5, {{0, 1555, flat, w}});
                Set(4, 5, {{0, 261, markers, w}, {262, 1298, sweep, w}, {1299, 1555, markers, w}});
                Set(5, 5, {{0, 0, upper400, w}, {1, 1, upper, w}, {2, 2, upper400, w}, {3, 781, upper, w},
                           {782, 1555, lower, w}});
                Set(7, 5, {{0, 310, bars100, w}, {311, 621, bars75, w}, {622, 932, ramp, w}, {933, 1243, burst, w},
                           {1244, 1555, pluge, w}});
                break;
            case 1:
                Set(4, 1, {{0, 120, markers, w}, {121, 600, sweep, w}, {601, 719, markers, w}});
                Set(5, 1, {{0, 1, upper400, w}, {2, 360, upper, w}, {361, 719, lower, w}});
                Set(7, 1, {{0, 143, bars100, w}, {144, 287, bars75, w}, {288, 431, ramp, w}, {432, 575, burst, w},
                           {576, 719, pluge, w}});
                break;
            case 2:
                Set(4, 2, {{0, 340, sweep, w}, {341, 485, markers, w}});
                Set(5, 2, {{0, 242, upper, w}, {243, 485, lower, w}});
                Set(7, 2, {{0, 97, bars100, w}, {98, 195, bars75, w}, {196, 293, ramp, w}, {294, 389, burst, w},
                           {390, 485, pluge, w}});
                break;
            default:
                Set(4, 3, {{0, 403, sweep, w}, {404, 575, markers, w}});
                Set(5, 3, {{0, 287, upper, w}, {288, 575, lower, w}});
                Set(7, 3, {{0, 115, bars100, w}, {116, 231, bars75, w}, {232, 347, ramp, w}, {348, 463, burst, w},
                           {464, 575, pluge, w}});
                break;
            }
        }
    }
};

// Luma and chroma of the zone plate at one angle.
void MakeSineWaveVideoEx(double angle, double amplitude, uint16_t& luma, uint16_t& chroma) {
    // The added 0.5 rounds when the cast truncates, which is correct because the sums stay
    // positive for amplitudes up to 1. Full amplitude gives luma 64 to 940 and chroma 64 to 960;
    // the default of 0.9 gives 108 to 896 and 109 to 915.
    const double s = std::sin(angle);
    luma = uint16_t(int32_t(s * 438 * amplitude + 502 + 0.5));
    chroma = uint16_t(int32_t(s * 448 * amplitude + 512 + 0.5));
}

}  // namespace

const ZKR4TestPatternSegment* ZKR4TestPatternSegments() {
    // Built once on the first call, with the initialisation guarded by the language against
    // concurrent callers, and then constant until the program ends.
    static const SegmentStore store;
    return store.table;
}

// --- generator ------------------------------------------------------------------

VyxTestPatternGenEx::VyxTestPatternGenEx()
    : fPatternNumber(ZKR4_TestPatt_ColorBars100),
      fPatternNames(nullptr),
      fWidth(0),
      fHeight(0),
      fRowBytes(0),
      fV210RowBytes(0),
      fFrameSize(0),
      fFrame(nullptr),
      fUseRGBSmpteRange(false),
      fAlphaFromLuma(false),
      fAmplitude(0.9),
      fComponentMask(7),
      fFormat(ZKR4_FBF_10BIT_YCBCR) {
    Init();
}

VyxTestPatternGenEx::~VyxTestPatternGenEx() { delete[] fPatternNames; }

void VyxTestPatternGenEx::Init() {
    // Allocates only when the pointer is null, so a repeated call refreshes the names without
    // leaking the array. The constructor therefore has to null the pointer first.
    if (!fPatternNames) fPatternNames = new const char*[16];
    for (int k = 0; k < 16; ++k) fPatternNames[k] = kPatternNames[k];
}

const char* VyxTestPatternGenEx::PatternName(uint32_t pattern) const {
    return pattern < 16 ? fPatternNames[pattern] : nullptr;
}

// Maps the current raster to a column of the segment table. When it answers false, column is left
// unset and must not be read.
bool VyxTestPatternGenEx::GetStandard(int32_t& column, bool& doubled) const {
    doubled = false;
    if ((fWidth == 1920 || fWidth == 2048) && fHeight == 1080) column = 0;
    else if (fWidth == 1280 && fHeight == 720) column = 1;
    else if (fWidth == 720 && fHeight == 486) column = 2;
    else if (fWidth == 720 && fHeight == 576) column = 3;
    else if (fWidth == 2048 && fHeight == 1556) column = 5;
    else if ((fWidth == 3840 || fWidth == 4096) && fHeight == 2160) {
        // The 2160-line rasters have no stored lines of their own; they take the 1080-line column,
        // and doubled tells the caller to repeat pixels and lines.
        column = 0;
        doubled = true;
    } else {
        return false;
    }
    return true;
}

bool VyxTestPatternGenEx::IsSDStandard() const {
    int32_t column;
    bool doubled;
    return GetStandard(column, doubled) && (column == 2 || column == 3);
}

bool VyxTestPatternGenEx::DrawTestPattern(VyxTestPatternSelectEx pattern, uint32_t width, uint32_t height,
                                          ZKR4FrameBufferFormat format, std::vector<uint8_t>& buffer) {
    const uint32_t rowBytes = CalcRowBytesForFormat(format, width);
    // A format without a row size is refused before any state or the caller's buffer is touched.
    // Later failures, such as a segmented pattern in an unlisted raster, come after the buffer has
    // been resized.
    if (rowBytes == 0) return false;
    const size_t frameSize = size_t(rowBytes) * height;
    if (frameSize == 0) return false;
    fPatternNumber = pattern;
    fWidth = width;
    fHeight = height;
    fFormat = format;
    fRowBytes = rowBytes;
    fV210RowBytes = CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, width);
    fFrameSize = frameSize;
    if (buffer.size() != frameSize) buffer.resize(frameSize);
    fFrame = buffer.data();

    // Scratch wide enough for every conversion and for a whole v210 row.
    fConvertedLine.assign(std::max<size_t>(size_t(width) * 2, fV210RowBytes / 4 + 1), 0);
    fUnPackedLine.assign(std::max<size_t>(size_t(width) * 4, 2 * 2048 * 2), 0);
    MakeUnPacked10BitYCbCrBuffer(fUnPackedLine.data(), 64, 512, 512, width);

    bool ok;
    switch (pattern) {
    case ZKR4_TestPatt_Black: ok = DrawYCbCrFrame(64, 512, 512); break;
    case ZKR4_TestPatt_White: ok = DrawYCbCrFrame(940, 512, 512); break;
    case ZKR4_TestPatt_Border: ok = DrawBorderFrame(); break;
    case ZKR4_TestPatt_LinearRamp: ok = DrawLinearRampFrame(); break;
    case ZKR4_TestPatt_SlantRamp: ok = DrawSlantRampFrame(); break;
    case ZKR4_TestPatt_ZonePlate: ok = DrawZonePlateFrame(); break;
    case ZKR4_TestPatt_ColorQuadrant: ok = DrawColorQuandrantFrame(); break;
    case ZKR4_TestPatt_ColorQuadrantBorder: ok = DrawQuandrantBorderFrame(); break;
    // Only numbers 0 to 7 may go on, because the number directly indexes the eight rows of the
    // table.
    default: ok = pattern >= 0 && pattern < 8 ? DrawSegmentedTestPattern() : false; break;
    }
    // Releases the scratch memory between draws and drops the frame pointer, which the caller's
    // vector may invalidate as soon as this returns.
    fConvertedLine.clear();
    fConvertedLine.shrink_to_fit();
    fUnPackedLine.clear();
    fUnPackedLine.shrink_to_fit();
    fFrame = nullptr;
    return ok;
}

void VyxTestPatternGenEx::ConvertLine() {
    ConvertUnpacked10BitYCbCrToPixelFormat(fUnPackedLine.data(), fConvertedLine.data(), fWidth, fFormat,
                                           fUseRGBSmpteRange, fAlphaFromLuma);
    // v210 rows are padded to 48 pixels: the padding is zero.
    if (fFormat == ZKR4_FBF_10BIT_YCBCR || fFormat == ZKR4_FBF_10BIT_YCBCR_DPX) {
        const size_t used = size_t(PackedLineWords(fWidth)) * 4;
        // The scratch line is reused and has held packed stored lines, so without this clearing
        // old words could end up in the padding of the frame.
        if (used < fRowBytes) std::memset(reinterpret_cast<uint8_t*>(fConvertedLine.data()) + used, 0, fRowBytes - used);
    }
}

void VyxTestPatternGenEx::CopyConverted(uint32_t line) {
    // Lines past the frame are ignored, which lets the quadrant border pass fixed line numbers
    // such as 2159 for a frame of any height.
    if (line >= fHeight) return;
    std::memcpy(fFrame + size_t(line) * fRowBytes, fConvertedLine.data(), fRowBytes);
}

// For patterns whose lines differ. Where a line repeats, the drawing methods convert once and only
// copy, since the conversion is the costly part.
void VyxTestPatternGenEx::StoreLine(uint32_t line) {
    ConvertLine();
    CopyConverted(line);
}

bool VyxTestPatternGenEx::DrawSegmentedTestPattern() {
    int32_t column;
    bool doubled;
    if (!GetStandard(column, doubled)) return false;
    const ZKR4TestPatternSegment& segment = ZKR4TestPatternSegments()[fPatternNumber];
    uint16_t* samples = fUnPackedLine.data();
    for (const ZKR4SegmentSlot& slot : segment.slots[column]) {
        if (!slot.line) continue;
        const uint32_t storedBytes = CalcRowBytesForFormat(ZKR4_FBF_10BIT_YCBCR, slot.storedWidth);
        std::memcpy(fConvertedLine.data(), slot.line, storedBytes);
        uint32_t pixels = slot.storedWidth;
        UnPack10BitYCbCrBuffer(fConvertedLine.data(), samples, pixels);
        // Stored lines for these widths are 1920 pixels, so they are stretched to 2048 first; 4096
        // is then reached by the doubling below.
        if (fWidth == 2048 || fWidth == 4096) {
            ReSampleYCbCrSampleLine(samples, samples, int32_t(pixels), 2048);
            pixels = 2048;
        }
        int64_t first = slot.firstLine, last = slot.lastLine;
        if (doubled) {
            // Each pixel pair twice, from the end backwards.
            for (int64_t p = int64_t(pixels) / 2 - 1; p >= 0; --p) {
                // Whole Cb Y Cr Y pairs are repeated because doubling single pixels would break
                // the Cb/Cr alternation. Pair p goes to samples 8p to 8p + 7, never below its
                // source at 4p, so working downwards leaves unread pairs intact. The local copy is
                // needed for p = 0, where source and target overlap.
                uint16_t pair[4];
                std::memcpy(pair, samples + 4 * p, sizeof pair);
                std::memcpy(samples + 8 * p, pair, sizeof pair);
                std::memcpy(samples + 8 * p + 4, pair, sizeof pair);
            }
            first *= 2;
            last = first + (slot.lastLine - slot.firstLine + 1) * 2 - 1;
        }
        if (fPatternNumber == ZKR4_TestPatt_MultiBurst || fPatternNumber == ZKR4_TestPatt_LineSweep) {
            fComponentMask = 1;
            // Runs after the widening because it covers fWidth pixels, which the line has only now
            // reached.
            MaskUnPacked10BitYCbCrBuffer(samples, uint16_t(fComponentMask), fWidth);
        } else {
            fComponentMask = 7;
        }
        ConvertLine();
        for (int64_t l = first; l <= last && l < int64_t(fHeight); ++l) CopyConverted(uint32_t(l));
    }
    return true;
}

bool VyxTestPatternGenEx::DrawYCbCrFrame(uint16_t y, uint16_t cb, uint16_t cr) {
    MakeUnPacked10BitYCbCrBuffer(fUnPackedLine.data(), y, cb, cr, fWidth);
    ConvertLine();
    for (uint32_t l = 0; l < fHeight; ++l) CopyConverted(l);
    return true;
}

bool VyxTestPatternGenEx::DrawBorderFrame() {
    uint16_t* s = fUnPackedLine.data();
    const size_t n = size_t(fWidth) * 2;
    MakeUnPacked10BitYCbCrBuffer(s, 940, 512, 512, fWidth);
    ConvertLine();
    CopyConverted(0);
    // The height is at least 1 here, as DrawTestPattern refuses empty frames, so the subtraction
    // cannot wrap.
    CopyConverted(fHeight - 1);
    MakeUnPacked10BitYCbCrBuffer(s, 64, 512, 512, fWidth);
    // Whitens the first and last pixel of an otherwise black line by raising their luma (samples 1
    // and n - 1) to 940; the chroma samples stay neutral.
    s[0] = 512;
    s[1] = 940;
    if (n > 2) s[2] = 512;
    s[n - 2] = 512;
    s[n - 1] = 940;
    ConvertLine();
    for (uint32_t l = 1; l + 1 < fHeight; ++l) CopyConverted(l);
    return true;
}

namespace {
// Writes the same code to luma and chroma, rising by one per pixel and returning to 64 after 940.
// From 64, pixel 876 holds 940 and pixel 877 holds 64 again.
void RampLine(uint16_t* s, uint32_t width, uint32_t start) {
    uint32_t v = start;
    for (uint32_t x = 0; x < width; ++x) {
        s[2 * size_t(x)] = s[2 * size_t(x) + 1] = uint16_t(v);
        v = v >= 940 ? 64 : v + 1;
    }
}
}  // namespace

bool VyxTestPatternGenEx::DrawLinearRampFrame() {
    RampLine(fUnPackedLine.data(), fWidth, 64);
    ConvertLine();
    for (uint32_t l = 0; l < fHeight; ++l) CopyConverted(l);
    return true;
}

bool VyxTestPatternGenEx::DrawSlantRampFrame() {
    for (uint32_t l = 0; l < fHeight; ++l) {
        // Each line starts one code higher, which shifts the ramp one pixel to the left per line
        // and produces the slant. The start stays within 64 to 939.
        RampLine(fUnPackedLine.data(), fWidth, 64 + l % 876);
        StoreLine(l);
    }
    return true;
}

bool VyxTestPatternGenEx::DrawZonePlateFrame() {
    // The phase is k times the squared distance from the centre, so horizontally it advances by
    // about 2k pixels-from-centre per pixel. At the left and right edges that is k * W, just under
    // a quarter cycle, which chroma, sampled at every second pixel, can still follow.
    const double k = 1.5707963267949 / (fWidth + 1);
    const double cx = fWidth / 2.0, cy = fHeight / 2.0;
    uint16_t* s = fUnPackedLine.data();
    // Pixels x and W - x, and lines y and H - y, lie at the same distance
    // from the centre (exactly, in double): each half is computed once.
    for (uint32_t y = 0; y <= fHeight / 2; ++y) {
        const double dy = (y - cy) * (y - cy);
        for (uint32_t x = 0; x < fWidth; ++x) {
            if (x > fWidth / 2) {
                // The mirrored pixel is already computed, since W - x lies in the left half. With
                // an even width both have the same parity, so Cb is copied to Cb and Cr to Cr.
                const size_t mirror = 2 * size_t(fWidth - x);
                s[2 * size_t(x)] = s[mirror];
                s[2 * size_t(x) + 1] = s[mirror + 1];
                continue;
            }
            const double d = (x - cx) * (x - cx) + dy;
            MakeSineWaveVideoEx(k * d, fAmplitude, s[2 * size_t(x) + 1], s[2 * size_t(x)]);
        }
        StoreLine(y);
        if (y > 0 && fHeight - y != y) CopyConverted(fHeight - y);
    }
    return true;
}

namespace {
YCbCr10BitPixel HDFromRGB(uint8_t r, uint8_t g, uint8_t b) {
    // The pixel is initialised blue first, so red and blue change places between the parameters
    // and the braces.
    const RGBAlphaPixel p{b, g, r, 0};
    YCbCr10BitPixel out;
    HDConvertRGBAlphatoYCbCr(&p, &out);
    return out;
}
}  // namespace

bool VyxTestPatternGenEx::DrawColorQuandrantFrame() {
    const uint8_t fullRange = 235, midRange = 187, lowRange = 140;
    const YCbCr10BitPixel ul = HDFromRGB(fullRange, fullRange, lowRange), ur = HDFromRGB(midRange, fullRange, fullRange),
                          ll = HDFromRGB(lowRange, fullRange, lowRange), lr = HDFromRGB(fullRange, lowRange, midRange);
    // The right part takes the remainder, so the two parts always fill the width.
    const uint32_t half = fWidth / 2, right = fWidth - half;
    uint16_t* s = fUnPackedLine.data();
    MakeUnPacked10BitYCbCrBuffer(s, ul.y, ul.cb, ul.cr, half);
    MakeUnPacked10BitYCbCrBuffer(s + 2 * size_t(half), ur.y, ur.cb, ur.cr, right);
    ConvertLine();
    for (uint32_t l = 0; l < fHeight / 2; ++l) CopyConverted(l);
    MakeUnPacked10BitYCbCrBuffer(s, ll.y, ll.cb, ll.cr, half);
    MakeUnPacked10BitYCbCrBuffer(s + 2 * size_t(half), lr.y, lr.cb, lr.cr, right);
    ConvertLine();
    for (uint32_t l = fHeight / 2; l < 2 * (fHeight / 2); ++l) CopyConverted(l);
    return true;
}

bool VyxTestPatternGenEx::DrawQuandrantBorderFrame() {
    const YCbCr10BitPixel red = HDFromRGB(255, 0, 0), green = HDFromRGB(0, 255, 0), blue = HDFromRGB(0, 0, 255),
                          magenta = HDFromRGB(255, 0, 255);
    uint16_t* s = fUnPackedLine.data();
    const size_t W = fWidth, n = 2 * W;
    // Red lines, then blue lines, then the edge line everywhere else.
    MakeUnPacked10BitYCbCrBuffer(s, red.y, red.cb, red.cr, fWidth);
    ConvertLine();
    CopyConverted(0);
    CopyConverted(1080);
    MakeUnPacked10BitYCbCrBuffer(s, blue.y, blue.cb, blue.cr, fWidth);
    ConvertLine();
    CopyConverted(1079);
    CopyConverted(2159);
    MakeUnPacked10BitYCbCrBuffer(s, 64, 512, 512, fWidth);
    // Three samples colour one pixel, because its Cr is stored with the next pixel, whose luma
    // stays black. The four green samples colour a whole pair.
    const uint16_t mag[3] = {magenta.cb, magenta.y, magenta.cr};
    const uint16_t grn[4] = {green.cb, green.y, green.cr, green.y};
    for (size_t k = 0; k < 3; ++k) {
        if (k < n) s[k] = mag[k];
        // Sample W is pixel W / 2, the left edge of the right quadrants. At 3840 wide, magenta
        // falls on pixels 0 and 1920 and green on 1918, 1919, 3838 and 3839.
        if (W + k < n) s[W + k] = mag[k];
    }
    for (size_t k = 0; k < 4; ++k) {
        if (W >= 4) s[W - 4 + k] = grn[k];
        if (n >= 4) s[n - 4 + k] = grn[k];
    }
    ConvertLine();
    // The four skipped lines already hold their red or blue, which the edge line would overwrite.
    for (uint32_t l = 0; l < fHeight; ++l)
        if (l != 0 && l != 1080 && l != 1079 && l != 2159) CopyConverted(l);
    return true;
}
