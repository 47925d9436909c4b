// The segmented test patterns: stored packed 10-bit 4:2:2 lines (bars, ramp,
// multiburst, sweep and markers, check field, flat field and the low-level
// band) and the table of which line shows on which active lines.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "zkr4testpattern.h"
#include "zkr4utils_lines.h"

namespace {

// Sets of stored lines, told apart by raster width and SD line count. 1080p and 2K have no set of
// their own; the table points them at the 1080 lines.
enum Family { k1080, k720, k525, k625, kNumFamilies };
enum Stored { BAR100, BAR75, RAMP, BURST, SWEEP, MARK, EQ, EQ1, PLL, FLAT, LOW, kNumStored };

// Six pixels pack into four words, so the widest line, 1920 pixels, takes 1920 / 6 * 4 = 1280
// words.
const uint32_t kStoredWords = 1280;
// Owns the packed lines that the pattern table points into. It reads as zeros until
// ZKR4PrepareTestPatternSegments has run, and is not written again afterwards.
uint32_t gStoredLines[kNumFamilies][kNumStored][kStoredWords];

const double kPi = 3.14159265358979323846;

// Levels on the 10-bit scale, kept as doubles so that blends and waves are rounded only once, in
// Quantise.
struct YCC {
    double y, cb, cr;
};
const YCC kBlack = {64, 512, 512};

YCC Lerp(const YCC& a, const YCC& b, double t) {
    return {a.y + (b.y - a.y) * t, a.cb + (b.cb - a.cb) * t, a.cr + (b.cr - a.cr) * t};
}

// Fractions of a level change over its five pixels (the change is centred
// on its pixel).
const double kHDEdge[5] = {0.001, 0.16, 0.5, 0.84, 0.999};
const double kSDEdge[5] = {0.02, 0.18, 0.5, 0.82, 0.98};

// One line under construction, a level per pixel.
struct Line {
    // At most 1920, the size of the array below. Only the first width pixels are initialised.
    uint32_t width;
    bool sd;
    YCC at[1920];

    Line(uint32_t w, bool isSD) : width(w), sd(isSD) { std::fill(at, at + w, kBlack); }

    // Levels of `before` left of pixel `edge`, of `after` from it on, with
    // the five-pixel change around it.
    template <typename A, typename B>
    void Edge(uint32_t from, uint32_t to, uint32_t edge, A before, B after) {
        const double* f = sd ? kSDEdge : kHDEdge;
        // Pixels two before to two after the edge use the table, the others a pure level. On an HD
        // change from 64 to 940 at pixel 100, pixel 99 gets 64 + 876 * 0.16, about 204, and pixel
        // 100 gets 502.
        for (uint32_t x = from; x < to && x < width; ++x) {
            // Signed, because pixels left of the edge would wrap round in unsigned arithmetic.
            const int64_t d = int64_t(x) - int64_t(edge);
            const double t = d <= -3 ? 0.0 : d >= 3 ? 1.0 : f[d + 2];
            at[x] = Lerp(before(x), after(x), t);
        }
    }
    // Constant levels: left of the first start black; pixel starts[k]
    // begins levels[k].
    void Steps(const uint32_t* starts, const YCC* levels, int count) {
        // Each step rewrites the three pixels ahead of its start, assuming the previous level has
        // settled there. Starts must therefore ascend and lie at least six pixels apart, or a step
        // overwrites the tail of the change before it.
        for (int k = 0; k < count; ++k) {
            const YCC before = k == 0 ? kBlack : levels[k - 1];
            const YCC after = levels[k];
            // The test keeps the unsigned subtraction from wrapping when a start lies within three
            // pixels of the left edge, such as the usual 2.
            const uint32_t from = starts[k] < 3 ? 0 : starts[k] - 3;
            const uint32_t to = k + 1 < count ? starts[k + 1] : width;
            Edge(from, to, starts[k], [&](uint32_t) { return before; }, [&](uint32_t) { return after; });
        }
    }
    // Rounds to the nearest code and clamps to 4 through 1019, because the codes outside that
    // range are reserved for timing references in 10-bit video.
    static uint16_t Quantise(double v) { return uint16_t(std::min(1019.0, std::max(4.0, std::floor(v + 0.5)))); }

    void Store(uint32_t* words) const {
        uint16_t samples[2 * 1920];
        for (uint32_t x = 0; x < width; ++x) {
            const YCC& p = at[x];
            // Both pixels of a pair take chroma from the even one: Cb goes out with the even pixel
            // and Cr with the odd. Pixel 5 thus stores the Cr of pixel 4, and the chroma of odd
            // pixels is dropped.
            const YCC& c = at[x & ~1u];
            samples[2 * x] = Quantise((x & 1) ? c.cr : c.cb);
            samples[2 * x + 1] = Quantise(p.y);
        }
        // The narrower rasters fill only part of the row, so the remainder is set to zero.
        std::fill(words, words + kStoredWords, 0u);
        PackLine_16BitYUVto10BitYUV(samples, words, width);
    }
};

// White, yellow, cyan, green, magenta, red, blue and black, as Y, Cb, Cr. HD and SD have separate
// tables because BT.709 and BT.601 weight the colours differently.
const YCC kBars100HD[8] = {{940, 512, 512}, {877, 64, 553},  {754, 615, 64}, {690, 167, 105},
                           {314, 857, 919}, {250, 409, 960}, {127, 960, 471}, {64, 512, 512}};
// The white bar stays at 940; the six colours alone drop to 75%.
const YCC kBars75HD[8] = {{940, 512, 512}, {674, 176, 543}, {581, 589, 176}, {534, 253, 207},
                          {251, 771, 817}, {204, 435, 848}, {111, 848, 481}, {64, 512, 512}};
const YCC kBars100SD[8] = {{940, 512, 512}, {840, 64, 585},  {678, 663, 64}, {578, 215, 137},
                           {426, 809, 887}, {326, 361, 960}, {164, 960, 439}, {64, 512, 512}};
const YCC kBars75SD[8] = {{940, 512, 512}, {646, 176, 567}, {525, 625, 176}, {450, 289, 231},
                          {335, 735, 793}, {260, 399, 848}, {139, 848, 457}, {64, 512, 512}};

void Bars(Line& l, const YCC* bars) {
    uint32_t starts[8];
    // Starting at 2 puts the whole five-pixel rise from black inside the line, on pixels 0 to 4.
    starts[0] = 2;
    // The bars divide the line evenly: they are 240 pixels wide at 1920, 160 at 1280 and 90 at
    // 720.
    for (int k = 1; k < 8; ++k)
        starts[k] = uint32_t(std::lround(k * l.width / 8.0));
    l.Steps(starts, bars, 8);
}

void Ramp(Line& l) {
    const uint32_t w = l.width;
    if (!l.sd) {
        const double first = w == 1920 ? 85 : 93, last = w == 1920 ? 1836 : 1187;
        auto ramp = [=](uint32_t x) {
            // The clamp matters because the edges below also evaluate the ramp a few pixels
            // outside its range, where it must hold its end value.
            const double t = std::min(1.0, std::max(0.0, (x - first) / (last - first)));
            return YCC{64 + 876 * t, 64 + 896 * t, 64 + 896 * t};
        };
        const uint32_t start = uint32_t(first), end = uint32_t(last) + 1;
        // The two calls meet halfway, so each edge blends against the ramp without overwriting the
        // other. At 1920 they meet at pixel 961, where luma is about 502.
        l.Edge(0, (start + end) / 2, start, [](uint32_t) { return kBlack; }, ramp);
        l.Edge((start + end) / 2, w, end, ramp, [](uint32_t) { return YCC{940, 512, 512}; });
    } else {
        // The SD ramp runs past the nominal range at both ends, with luma from 20 to 984. White
        // follows from about pixel 602, and black from 623.
        auto ramp = [](uint32_t x) {
            const double t = std::min(1.0, std::max(0.0, (x - 119.0) / 482.0));
            return YCC{20 + 964 * t, 25 + 980 * t, 25 + 980 * t};
        };
        l.Edge(0, 360, 119, [](uint32_t) { return kBlack; }, ramp);
        l.Edge(360, 612, 602, ramp, [](uint32_t) { return YCC{940, 512, 512}; });
        l.Edge(612, w, 623, [](uint32_t) { return YCC{940, 512, 512}; }, [](uint32_t) { return kBlack; });
    }
}

void Multiburst(Line& l) {
    const uint32_t w = l.width;
    if (!l.sd) {
        const bool full = w == 1920;
        const uint32_t flagEnd = full ? 95 : 63, blackEnd = full ? 185 : 121, len = full ? 190 : 130;
        // Space left after the flag and the black part, shared among the seven bursts. At 1920 it
        // is (1920 - 185 - 1330) / 7 = 57, so bursts start at 213 and then every 247 pixels, and
        // the last ends before 1885.
        const uint32_t gap = (w - blackEnd - 7 * len) / 7;
        const uint32_t starts[3] = {2, flagEnd, blackEnd};
        const YCC levels[3] = {{940, 512, 512}, kBlack, {502, 512, 512}};
        l.Steps(starts, levels, 3);
        const double mhz[7] = {0.5, 1, 2, 4, 6, 8, 10};
        for (int b = 0; b < 7; ++b) {
            const uint32_t x0 = blackEnd + gap / 2 + b * (len + gap);
            // Cycles a pixel at the HD sampling rate of 74.25 MHz: the 10 MHz burst repeats about
            // every 7.4 pixels.
            const double f = mhz[b] / 74.25;
            for (uint32_t x = x0; x < x0 + len && x < w; ++x) {
                const double s = std::sin(2 * kPi * f * (x - x0));
                l.at[x] = {502 + 438 * s, 512 + 448 * s, 512 + 448 * s};
            }
        }
    } else {
        const uint32_t starts[2] = {8, 80};
        const YCC levels[2] = {{590, 512, 512}, kBlack};
        l.Steps(starts, levels, 2);
        const double mhz[5] = {0.5, 1, 2, 3, 4.2};
        const uint32_t x0 = 96, len = (w - x0 - 8) / 5;
        for (int b = 0; b < 5; ++b) {
            const uint32_t start = x0 + b * len;
            const double f = mhz[b] / 13.5;
            for (uint32_t x = start; x < start + len - 8 && x < w; ++x) {
                // The squared sine window lets each burst grow from black and fade back to it
                // without hard edges. The peak, 64 + 526 = 590, equals the level of the flag at
                // the left.
                const double win = std::sin(kPi * (x - start) / (len - 8));
                const double c = 0.5 * (1 - std::cos(2 * kPi * f * (x - start)));
                l.at[x] = {64 + 526 * c * win * win, 512, 512};
            }
        }
    }
}

// Sweep phase at pixel x: from f0 to f1 cycles a pixel across the line.
double SweepPhase(const Line& l, double x) {
    // The highest rates, about 0.40 and 0.43 cycles a pixel, stay below the limit of half a cycle.
    const double f0 = l.sd ? 0.2 / 13.5 : 0.5 / 74.25, f1 = l.sd ? 5.8 / 13.5 : 30 / 74.25;
    // The phase is the integral of a frequency that rises linearly, hence the factor 2 in the
    // divisor. Without it the sweep would end near twice f1.
    return 2 * kPi * (f0 * x + (f1 - f0) * x * x / (2.0 * l.width));
}

void Sweep(Line& l) {
    for (uint32_t x = 0; x < l.width; ++x) {
        // The minus sign on the cosine starts the line at the lowest levels, 64 for all three
        // components.
        const double c = std::cos(SweepPhase(l, x));
        l.at[x] = {502 - 438 * c, 512 - 448 * c, 512 - 448 * c};
    }
}

void Markers(Line& l) {
    static const uint32_t k1080Marks[6] = {278, 602, 927, 1252, 1576, 1771};
    static const uint32_t k720Marks[6] = {189, 404, 618, 832, 1047, 1175};
    static const uint32_t kSDMarks[6] = {41, 104, 229, 354, 478, 603};
    const uint32_t* marks = l.sd ? kSDMarks : l.width == 1920 ? k1080Marks : k720Marks;
    const uint32_t starts[1] = {2};
    const YCC grey[1] = {{502, 512, 512}};
    l.Steps(starts, grey, 1);
    const uint32_t len = l.sd ? 8 : 12;
    // Each marker is one inverted sine cycle in luma, dark on the left half and bright on the
    // right. The mark at 278 covers pixels 272 to 283, and the half-pixel offset makes the two
    // halves mirror each other around 502.
    for (int m = 0; m < 6; ++m) {
        const uint32_t x0 = marks[m] - len / 2;
        for (uint32_t x = x0; x < x0 + len && x < l.width; ++x)
            l.at[x].y = 502 - 438 * std::sin(2 * kPi * (x - x0 + 0.5) / len);
    }
}

void Flat(Line& l, const YCC& level, bool edge) {
    // With an edge the level rises softly from black at the left. Without one even pixel 0 has the
    // full level, so the same sample values repeat along the entire line.
    if (edge) {
        const uint32_t starts[1] = {2};
        l.Steps(starts, &level, 1);
    } else {
        std::fill(l.at, l.at + l.width, level);
    }
}

void Low(Line& l, double grey) {
    // The left half is grey; the right half steps through 4, 64 and 124, that is below, at and
    // above black. The last part runs to the end of the line and takes any remainder: at 1280 the
    // parts start at 640, 853 and 1066.
    const uint32_t half = l.width / 2, part = (l.width - half) / 3;
    const uint32_t starts[4] = {2, half, half + part, half + 2 * part};
    const YCC levels[4] = {{grey, 512, 512}, {4, 512, 512}, {64, 512, 512}, {124, 512, 512}};
    l.Steps(starts, levels, 4);
}

void FillFamily(Family f) {
    const uint32_t width = f == k1080 ? 1920 : f == k720 ? 1280 : 720;
    const bool sd = f == k525 || f == k625;
    const double grey = f == k525 ? 511 : 502;
    // Every stored line starts from a new Line that is black throughout, so nothing carries over
    // from the one before.
    for (int k = 0; k < kNumStored; ++k) {
        Line l(width, sd);
        switch (k) {
        case BAR100: Bars(l, sd ? kBars100SD : kBars100HD); break;
        case BAR75: Bars(l, sd ? kBars75SD : kBars75HD); break;
        case RAMP: Ramp(l); break;
        case BURST: Multiburst(l); break;
        case SWEEP: Sweep(l); break;
        case MARK: Markers(l); break;
        case EQ: case EQ1: Flat(l, {408, 768, 768}, false); break;
        case PLL: Flat(l, {272, 512, 512}, false); break;
        case FLAT: Flat(l, {grey, 512, 512}, true); break;
        case LOW: Low(l, grey); break;
        default: break;
        }
        l.Store(gStoredLines[f][k]);
        // EQ1 is EQ with the first luma sample lowered from 408 to 400. That sample sits in bits
        // 10 to 19 of word 0, and the change must follow Store, which rewrites the words.
        if (k == EQ1)
            gStoredLines[f][k][0] = (gStoredLines[f][k][0] & ~0xFFC00u) | (400u << 10);
    }
}

// Fills the lines while the program loads. Static objects in other source files may be built
// earlier, which is why the drawing methods also call the prepare function themselves.
struct LinesFiller {
    LinesFiller() { ZKR4PrepareTestPatternSegments(); }
} gFillAtLoad;

}  // namespace

void ZKR4PrepareTestPatternSegments() {
    // call_once makes concurrent first callers wait until the fill has finished, so none of them
    // reads half-built lines.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int f = 0; f < kNumFamilies; ++f)
            FillFamily(Family(f));
    });
}

#define L(f, k) gStoredLines[f][k]
#define E(s, e, f, k) {s, e, L(f, k)}
// One stored line over a whole column.
#define WHOLE(k) \
    {{E(0, 1079, k1080, k)}, {E(0, 719, k720, k)}, {E(0, 485, k525, k)}, \
     {E(0, 575, k625, k)}, {E(0, 1079, k1080, k)}, {E(0, 1555, k1080, k)}}

// Columns follow the standard number: 1080, 720, 525, 625, 1080p and 2K. Line ranges are inclusive
// and count from the first active line. Unused slots are left empty, which the drawing loops skip.
// In each column the ranges join without gaps, as in the 1080 Multi Pattern with its five bands of
// 216 lines; a gap would leave rows undrawn.
const SegmentTestPatternData CZKR4TestPattern::ZKR4TestPatternSegments[8] = {
    {"100% ColorBars", WHOLE(BAR100)},
    {"75% ColorBars", WHOLE(BAR75)},
    {"Ramp", WHOLE(RAMP)},
    {"Multiburst", WHOLE(BURST)},
    {"Linesweep",
     {{E(0, 181, k1080, MARK), E(182, 901, k1080, SWEEP), E(902, 1079, k1080, MARK)},
      {E(0, 120, k720, MARK), E(121, 600, k720, SWEEP), E(601, 719, k720, MARK)},
      {E(0, 340, k525, SWEEP), E(341, 485, k525, MARK)},
      {E(0, 403, k625, SWEEP), E(404, 575, k625, MARK)},
      {E(0, 181, k1080, MARK), E(182, 901, k1080, SWEEP), E(902, 1079, k1080, MARK)},
      {E(0, 261, k1080, MARK), E(262, 1298, k1080, SWEEP), E(1299, 1555, k1080, MARK)}}},
    {"Check Field",
     {{E(0, 0, k1080, EQ1), E(1, 1, k1080, EQ), E(2, 2, k1080, EQ1), E(3, 542, k1080, EQ), E(543, 1079, k1080, PLL)},
      {E(0, 1, k720, EQ1), E(2, 360, k720, EQ), E(361, 719, k720, PLL)},
      {E(0, 242, k525, EQ), E(243, 485, k525, PLL)},
      {E(0, 287, k625, EQ), E(288, 575, k625, PLL)},
      {E(0, 0, k1080, EQ1), E(1, 1, k1080, EQ), E(2, 2, k1080, EQ1), E(3, 542, k1080, EQ), E(543, 1079, k1080, PLL)},
      {E(0, 0, k1080, EQ1), E(1, 1, k1080, EQ), E(2, 2, k1080, EQ1), E(3, 781, k1080, EQ),
       E(782, 1555, k1080, PLL)}}},
    {"Flat Field", WHOLE(FLAT)},
    {"Multi Pattern",
     {{E(0, 215, k1080, BAR100), E(216, 431, k1080, BAR75), E(432, 647, k1080, RAMP), E(648, 863, k1080, BURST),
       E(864, 1079, k1080, LOW)},
      {E(0, 143, k720, BAR100), E(144, 287, k720, BAR75), E(288, 431, k720, RAMP), E(432, 575, k720, BURST),
       E(576, 719, k720, LOW)},
      {E(0, 97, k525, BAR100), E(98, 195, k525, BAR75), E(196, 293, k525, RAMP), E(294, 389, k525, BURST),
       E(390, 485, k525, LOW)},
      {E(0, 115, k625, BAR100), E(116, 231, k625, BAR75), E(232, 347, k625, RAMP), E(348, 463, k625, BURST),
       E(464, 575, k625, LOW)},
      {E(0, 215, k1080, BAR100), E(216, 431, k1080, BAR75), E(432, 647, k1080, RAMP), E(648, 863, k1080, BURST),
       E(864, 1079, k1080, LOW)},
      {E(0, 310, k1080, BAR100), E(311, 621, k1080, BAR75), E(622, 932, k1080, RAMP), E(933, 1243, k1080, BURST),
       E(1244, 1555, k1080, LOW)}}},
};

#undef WHOLE
#undef E
#undef L
