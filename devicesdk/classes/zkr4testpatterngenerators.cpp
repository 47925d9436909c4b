// The numbered test patterns: segmented patterns from stored lines, and the
// computed black, border, slant ramps, vertical sweep and zone plate.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "resample.h"
#include "zkr4registers.h"
#include "zkr4testpattern.h"
#include "zkr4utils.h"
#include "zkr4utils_lines.h"
#include "zkr4videoutilities.h"

namespace {

const double kSweepPi = 3.1415926535898;
const uint32_t kRegCh2Control = 5;  // its quarter-size expand bit sizes the border

// Formats listed here store YCbCr samples, so black has to be built from levels (luma 64, chroma
// 512) and cannot be cleared memory.
bool IsYCbCrLineFormat(ZKR4FrameBufferFormat f) {
    switch (f) {
    case ZKR4_FBF_10BIT_YCBCR: case ZKR4_FBF_8BIT_YCBCR: case ZKR4_FBF_8BIT_YCBCR_YUY2: case ZKR4_FBF_10BIT_YCBCR_DPX:
    case ZKR4_FBF_8BIT_DVCPRO: case ZKR4_FBF_8BIT_QREZ: case ZKR4_FBF_8BIT_HDV: case ZKR4_FBF_10BIT_YCBCRA:
        return true;
    default: return false;
    }
}

// Formats in which a word of zeros shows as black. DownloadBlackTestPattern clears the whole frame
// for them, so a format whose black is not zero must not be added here.
bool IsZeroBlackFormat(ZKR4FrameBufferFormat f) {
    switch (f) {
    case ZKR4_FBF_ARGB: case ZKR4_FBF_RGBA: case ZKR4_FBF_10BIT_RGB: case ZKR4_FBF_ABGR: case ZKR4_FBF_10BIT_DPX:
    case ZKR4_FBF_24BIT_RGB: case ZKR4_FBF_24BIT_BGR: case ZKR4_FBF_10BIT_DPX_LITTLEENDIAN: case ZKR4_FBF_48BIT_RGB:
    case ZKR4_FBF_10BIT_RGB_PACKED:
        return true;
    default: return false;
    }
}

// Formats the line conversion has a rule for.
bool HasLineConversion(ZKR4FrameBufferFormat f) {
    return IsYCbCrLineFormat(f) || IsZeroBlackFormat(f);
}

}  // namespace

// --- Segmented patterns --------------------------------------------------------

bool CZKR4TestPattern::DownloadSegmentedTestPattern(const SegmentTestPatternData* row) {
    // A null row fails before the stored lines, the channel or the frame are touched.
    if (!row)
        return false;
    // The table holds only pointers to the stored lines, so their contents must be in place before
    // the first copy. Repeated calls cost almost nothing because the fill runs once.
    ZKR4PrepareTestPatternSegments();
    PatternFrame frame(this);
    PatternLayout(frame, false);
    const ZKR4FrameBufferFormat format = GetTestPatternFrameBufferFormat();
    // DVCPro and HDV lines are composed at the full raster width and then resampled to the
    // narrower line of the frame buffer.
    const bool resampled = format == ZKR4_FBF_8BIT_DVCPRO || format == ZKR4_FBF_8BIT_HDV;
    ZKR4Standard standard = frame.standard;
    if ((standard == ZKR4_STANDARD_525 || standard == ZKR4_STANDARD_625) &&
        (resampled || format == ZKR4_FBF_8BIT_QREZ)) {
        DisplayZKR4Error("DVCPro, HDV, and QRez framebuffer formats not supported in 525 and 625.");
        return false;
    }
    // 1080p shares the 1080 lines. The change has to come before the stored size is looked up and
    // the table is indexed, since both use this value.
    if (standard == ZKR4_STANDARD_1080p)
        standard = ZKR4_STANDARD_1080;
    const uint32_t storedWords = SegmentStoredLineWords(standard);
    if (storedWords == 0)
        return false;
    ZKR4FormatDescriptor& l = frame.layout;
    // Width in pixels at which a line is composed. It starts as the width of the frame buffer line
    // and becomes 1920 or 1280 for the resampled formats, whose l.pixelsPerLine is only the output
    // width.
    uint32_t working = l.pixelsPerLine;
    if (resampled && standard == ZKR4_STANDARD_1080)
        working = 1920;
    else if (resampled && standard == ZKR4_STANDARD_720)
        working = 1280;
    if (frame.geometry == ZKR4_FG_2048x1080)
        AdjustFor2048x1080(working, l.wordsPerLine);
    // The black fill below covers 2048 pixels, so wider lines are refused, as are layouts with an
    // empty line. The check precedes the sizing of the buffers and the programming of the channel.
    if (l.pixelsPerLine == 0 || working == 0 || l.wordsPerLine == 0 || working > 2048 || l.pixelsPerLine > 2048) {
        DisplayZKR4Error("Unsupported video standard/framebuffer format.");
        return false;
    }
    // Resampling runs in place in _line16, so the buffer has to hold the wider of the composed and
    // the output line.
    SizeLineBuffers(std::max(working, l.pixelsPerLine), l.wordsPerLine);

    // When the client supplies a buffer the channel is left as it is; only a pattern meant for the
    // device programs it.
    if (!GetClientDownloadBuffer())
        ProgramChannel();
    if (!PatternDestination(frame))
        return false;
    StoreVANCLines(frame, working);

    // At least 2048 words, zeroed, so that copying storedWords fits and the rest of a longer row
    // reads as zero. The default case below may pass this buffer on as a complete row.
    std::vector<uint32_t> stored(std::max<size_t>(l.wordsPerLine, 2048), 0);
    uint16_t* line16 = _line16.data();
    uint32_t* line32 = _line32.data();
    const uint16_t mask = GetSignalMask();
    // Stored lines are at most 1920 pixels wide. At a working width of 2048 only 1920 pixels are
    // unpacked, and pixels 1920 to 2047 keep the black written once before the loop.
    const uint32_t unpacked = working == 2048 ? 1920 : working;
    Make10BitBlackLine(line16, 2048);
    for (const SegmentTestPatternEntry& e : row->entries[standard]) {
        // Empty slots have no line data and are skipped. The order check also keeps the unsigned
        // count below from wrapping round.
        if (!e.lineData || e.endLine < e.startLine)
            continue;
        uint32_t count = e.endLine - e.startLine + 1;
        uint32_t target = l.firstActiveLine + e.startLine;
        std::copy(e.lineData, e.lineData + storedWords, stored.begin());
        UnpackLine_10BitYUVto16BitYUV(stored.data(), line16, unpacked);
        // The mask has one bit per component: 1 for Y, 2 for Cb and 4 for Cr. At 7 all three are
        // kept and the line needs no change.
        if (mask != 7)
            MaskYCbCrLine(line16, mask, working);
        const uint32_t* out = line32;
        switch (format) {
        case ZKR4_FBF_8BIT_DVCPRO: case ZKR4_FBF_8BIT_HDV:
            // Source and destination are the same buffer. The line is unpacked afresh for each
            // entry, so the shortened samples never feed the next one.
            ReSampleYCbCrSampleLine(line16, line16, int32_t(working), int32_t(l.pixelsPerLine));
            ConvertLineto8BitYCbCr(line16, reinterpret_cast<uint8_t*>(line32), l.pixelsPerLine);
            break;
        case ZKR4_FBF_8BIT_QREZ:
            ReSampleYCbCrSampleLine(line16, line16, int32_t(working), int32_t(l.pixelsPerLine));
            ConvertLineto8BitYCbCr(line16, reinterpret_cast<uint8_t*>(line32), working);
            Convert8BitYCbCrToYUY2(reinterpret_cast<uint8_t*>(line32), working);
            count /= 2;
            target = e.startLine / 2;
            break;
        case ZKR4_FBF_10BIT_YCBCRA: ConvertLineto10BitYCbCrA(line16, line32, working); break;
        default:
            if (HasLineConversion(format)) {
                ConvertLinePixelFormat(line16, line32, int32_t(working));
            } else {
                DisplayZKR4Error("Unsupported framebuffer standard requested.");
                out = stored.data();
            }
            break;
        }
        // The line is converted once and repeated over its rows. The second condition cuts the
        // segment at the end of the frame when the layout has fewer lines than the table.
        for (uint32_t n = 0; n < count && target + n < l.lineCount; ++n)
            StoreLine(frame, target + n, out);
    }
    // The flip comes after the transfer and only if enabled, so the page changes once the new
    // pattern has been handed over. The result reports the transfer alone.
    const bool ok = TransferPattern(frame);
    if (GetEnableFlipFlipPage())
        FlipFlopPage(GetChannel());
    return ok;
}

// Draws one of the eight segmented patterns straight into the client's buffer. Unlike
// DownloadSegmentedTestPattern it neither programs the channel nor transfers or flips, so without
// a client buffer there is nothing to do. Failures are shown as messages, as there is no return
// value.
void CZKR4TestPattern::LocalLoadBarsTestPattern(uint16_t patternNumber, ZKR4Standard standard) {
    if (!GetClientDownloadBuffer() || patternNumber > 7)
        return;
    ZKR4PrepareTestPatternSegments();
    if (standard == ZKR4_STANDARD_1080p)
        standard = ZKR4_STANDARD_1080;
    // 2K is refused here although the table has a column for it; DownloadSegmentedTestPattern does
    // accept that standard.
    if (standard == ZKR4_STANDARD_2K || SegmentStoredLineWords(standard) == 0) {
        DisplayZKR4Error("Signal Generator Unsupported video standard format.\n");
        return;
    }
    PatternFrame frame(this);
    frame.standard = standard;
    // The layout is always that of 10-bit YCbCr, whatever format is configured, so the client's
    // buffer must have room for such a frame.
    frame.layout = GetFormatDescriptor(standard, ZKR4_FBF_10BIT_YCBCR, false, false, false);
    ZKR4FormatDescriptor& l = frame.layout;
    if (l.pixelsPerLine == 0 || l.wordsPerLine == 0 || l.pixelsPerLine > 2048) {
        DisplayZKR4Error("Signal Generator Unsupported video standard/framebuffer format.\n");
        return;
    }
    SizeLineBuffers(l.pixelsPerLine, l.wordsPerLine);
    frame.destination = GetClientDownloadBuffer();
    StoreVANCLines(frame, l.pixelsPerLine);
    const uint32_t storedWords = SegmentStoredLineWords(standard);
    std::vector<uint32_t> stored(std::max<size_t>(l.wordsPerLine, 2048), 0);
    uint16_t* line16 = _line16.data();
    const uint16_t mask = GetSignalMask();
    for (const SegmentTestPatternEntry& e : ZKR4TestPatternSegments[patternNumber].entries[standard]) {
        if (!e.lineData || e.endLine < e.startLine)
            continue;
        std::copy(e.lineData, e.lineData + storedWords, stored.begin());
        const uint32_t* out = stored.data();
        if (GetTestPatternFrameBufferFormat() == ZKR4_FBF_10BIT_YCBCR) {
            // Masking works on separate 16-bit samples, hence the round trip: unpack the stored
            // words, mask, then pack again into _line32.
            UnpackLine_10BitYUVto16BitYUV(stored.data(), line16, l.pixelsPerLine);
            if (mask != 7)
                MaskYCbCrLine(line16, mask, l.pixelsPerLine);
            PackLine_16BitYUVto10BitYUV(line16, _line32.data(), l.pixelsPerLine);
            out = _line32.data();
        } else {
            DisplayZKR4Error("ERROR: Signal Generator not set up for this format.\n");
        }
        const uint32_t target = l.firstActiveLine + e.startLine;
        // The unsigned difference is valid because reversed ranges were skipped above. An entry
        // from 0 to 0 still writes one row.
        for (uint32_t n = 0; n <= e.endLine - e.startLine && target + n < l.lineCount; ++n)
            StoreLine(frame, target + n, out);
    }
}

// --- Computed patterns --------------------------------------------------------------

bool CZKR4TestPattern::DrawComputed(PatternFrame& frame, const std::function<void()>& drawLines) {
    // Runs the steps shared by the computed patterns in a fixed order: program the channel, obtain
    // the destination, draw, transfer, flip. Without a destination both drawing and transfer are
    // skipped and the result is false, but the page flip still takes place. The callback runs
    // before this returns, so it may capture the caller's locals by reference.
    ProgramChannel();
    const bool drawn = PatternDestination(frame);
    if (drawn)
        drawLines();
    const bool ok = drawn && TransferPattern(frame);
    FlipFlopPage(GetChannel());
    return ok;
}

void CZKR4TestPattern::ConvertAndStore(PatternFrame& frame, uint32_t line) {
    // Callers fill _line16 with one line of Cb Y Cr Y samples first. _line32 is scratch space that
    // each call overwrites.
    ConvertLinePixelFormat(_line16.data(), _line32.data(), int32_t(frame.layout.pixelsPerLine));
    StoreLine(frame, line, _line32.data());
}

bool CZKR4TestPattern::DownloadBlackTestPattern() {
    PatternFrame frame(this);
    PatternLayout(frame);
    const ZKR4FrameBufferFormat format = GetTestPatternFrameBufferFormat();
    const ZKR4FormatDescriptor& l = frame.layout;
    // An unknown format is refused before ProgramChannel, so a failed request does not alter the
    // channel.
    if (!IsZeroBlackFormat(format) && !IsYCbCrLineFormat(format)) {
        DisplayZKR4Error("Unsupported framebuffer standard requested.");
        return false;
    }
    ProgramChannel();
    if (!PatternDestination(frame))
        return false;
    if (IsZeroBlackFormat(format)) {
        // Clears the entire frame, including the lines ahead of the active picture. The size_t
        // cast makes the product of lines and words be computed in that type instead of 32 bits.
        if (frame.destination)
            std::fill(frame.destination, frame.destination + size_t(l.lineCount) * l.wordsPerLine, 0u);
    } else {
        uint16_t* line16 = _line16.data();
        uint32_t* line32 = _line32.data();
        uint8_t* bytes = reinterpret_cast<uint8_t*>(line32);
        const uint32_t n = l.pixelsPerLine;
        // One black line is made and converted once, then repeated for every row; nothing in it
        // depends on the row.
        Make10BitBlackLine(line16, 2048);
        if (n > 0) {
            switch (format) {
            case ZKR4_FBF_10BIT_YCBCR: PackLine_16BitYUVto10BitYUV(line16, line32, n); break;
            case ZKR4_FBF_10BIT_YCBCR_DPX:
                PackLine_16BitYUVto10BitYUV(line16, line32, n);
                // The DPX variant starts from the ordinary 10-bit packing and is rearranged in
                // place, so the two calls cannot be swapped.
                RePackLineDataForYCbCrDPX(line32, PackedLineWords(n));
                break;
            case ZKR4_FBF_10BIT_YCBCRA: ConvertLineto10BitYCbCrA(line16, line32, n); break;
            default:
                ConvertLineto8BitYCbCr(line16, bytes, n);
                // Both formats take the 8-bit line in YUY2 byte order, which is produced in place
                // from the line just converted.
                if (format == ZKR4_FBF_8BIT_YCBCR_YUY2 || format == ZKR4_FBF_8BIT_QREZ)
                    Convert8BitYCbCrToYUY2(bytes, n);
                break;
            }
        }
        // Starts at row 0 and not at firstActiveLine, so no separate call for the VANC lines is
        // needed.
        for (uint32_t line = 0; line < l.lineCount; ++line)
            StoreLine(frame, line, line32);
    }
    const bool ok = TransferPattern(frame, !GetEnableFlipFlipPage());
    if (GetEnableFlipFlipPage())
        FlipFlopPage(GetChannel());
    return ok;
}

bool CZKR4TestPattern::DownloadBorderTestPattern() {
    PatternFrame frame(this);
    PatternLayout(frame);
    ZKR4FormatDescriptor& l = frame.layout;
    const uint16_t mask = GetSignalMask();
    // Each component is switched by its mask bit, and one that is off takes its black level. Mask
    // 1 gives 940, 512, 512, a white border; mask 4 gives 64, 512, 960.
    const uint16_t Y = (mask & 1) ? 940 : 64, Cb = (mask & 2) ? 448 : 512, Cr = (mask & 4) ? 960 : 512;
    uint32_t expand = 0;
    // 0x800 is bit 11, and the shift by 11 brings it down, so expand is 0 or 1. It begins at 0,
    // which means full size.
    ReadRegister(kRegCh2Control, &expand, 0x800, 11);
    if (GetTestPatternFrameBufferFormat() == ZKR4_FBF_10BIT_YCBCR && expand) {
        // l refers to frame.layout, so the halving also reaches the storing and the transfer of
        // the frame. 1920 by 1080 becomes 960 by 540, a quarter of the area.
        l.lineCount /= 2;
        l.pixelsPerLine /= 2;
        switch (frame.standard) {
        case ZKR4_STANDARD_1080: case ZKR4_STANDARD_525: case ZKR4_STANDARD_625: case ZKR4_STANDARD_1080p:
        case ZKR4_STANDARD_2K:
            l.wordsPerLine /= 2;
            break;
        case ZKR4_STANDARD_720: l.wordsPerLine = 432; break;
        default: DisplayZKR4Error("DownloadBorderTestPattern(): Unsupported framebuffer standard requested."); break;
        }
        // Keeps the first active line within the halved frame. When it equals lineCount no row
        // matches it, and only the outer rows are drawn full.
        if (l.firstActiveLine > l.lineCount)
            l.firstActiveLine = l.lineCount;
    }
    return DrawComputed(frame, [&] {
        const uint32_t W = std::min<uint32_t>(l.pixelsPerLine, uint32_t(_line16.size() / 2));
        std::vector<uint16_t> side(_line16.size()), full(_line16.size());
        Make10BitBlackLine(side.data(), 2048);
        // The right edge writes the last four samples, which takes at least two pixels. At W =
        // 1920 these are samples 3836 to 3839, in the order Cb, Y, Cr, Y.
        if (W >= 2) {
            side[0] = Cb;
            side[1] = Y;
            side[2] = Cr;
            const size_t last = 2 * size_t(W);
            side[last - 1] = Y;
            side[last - 2] = Cr;
            // With luma alone the last pixel but one stays black, which leaves a right edge one
            // pixel wide. With any other mask it takes Y as well.
            side[last - 3] = mask == 1 ? 64 : Y;
            side[last - 4] = Cb;
        }
        Make10BitLine(full.data(), Y, Cb, Cr, 2048);
        for (uint32_t n = 0; n < l.lineCount; ++n) {
            // Full rows are the top, the bottom and the first active line, plus row 32 in 2K. The
            // other rows show just the two sides.
            const bool isFull = n == 0 || n == l.lineCount - 1 || n == l.firstActiveLine ||
                                (frame.standard == ZKR4_STANDARD_2K && n == 32);
            std::copy(isFull ? full.begin() : side.begin(), isFull ? full.end() : side.end(), _line16.begin());
            ConvertAndStore(frame, n);
        }
    });
}

bool CZKR4TestPattern::DownloadYCbCrSlantRampTestPattern() {
    PatternFrame frame(this);
    PatternLayout(frame);
    const ZKR4FormatDescriptor& l = frame.layout;
    return DrawComputed(frame, [&] {
        StoreVANCLines(frame, l.pixelsPerLine);
        const uint16_t mask = GetSignalMask();
        const size_t samples = std::min<size_t>(2 * size_t(l.pixelsPerLine), _line16.size());
        for (uint32_t n = l.firstActiveLine; n < l.lineCount; ++n) {
            // Each row starts one level higher than the row above, which slants the ramp. On the
            // third active row v starts at 2, so the samples are 66, 66, 67, 67.
            uint32_t v = (n - l.firstActiveLine) % 876;
            for (size_t k = 0; k < samples; ++k) {
                if (k & 1) {
                    _line16[k] = uint16_t((mask & 1) ? v + 64 : 64);
                    // Only luma samples advance v, so each chroma sample shares the value of the
                    // luma after it. v runs from 0 to 876, giving levels 64 to 940, and then
                    // starts again at 0.
                    if (++v > 876)
                        v = 0;
                } else {
                    // Samples repeat as Cb Y Cr Y, so an even index divisible by 4 is Cb and the
                    // other even ones are Cr.
                    const bool set = (k % 4 == 0) ? (mask & 2) : (mask & 4);
                    _line16[k] = uint16_t(set ? v + 64 : 512);
                }
            }
            ConvertAndStore(frame, n);
        }
    });
}

bool CZKR4TestPattern::Download48BitRGBSlantRampTestPattern() {
    PatternFrame frame(this);
    PatternLayout(frame, false);
    const ZKR4FormatDescriptor& l = frame.layout;
    return DrawComputed(frame, [&] {
        const uint32_t W = l.pixelsPerLine;
        std::vector<RGBAlpha16BitPixel> argb(W, RGBAlpha16BitPixel{0, 0, 0, 0});
        // Three 16-bit values a pixel, and never less than a line of the frame.
        std::vector<uint32_t> line(std::max<size_t>(l.wordsPerLine, (3 * size_t(W) + 1) / 2), 0);
        uint16_t* rgb = reinterpret_cast<uint16_t*>(line.data());
        // The pixels are still all zero here, so this makes the black line used for the rows ahead
        // of the active picture.
        Convert16BitARGBTo16BitRGB(argb.data(), rgb, W);
        for (uint32_t n = 0; n < l.firstActiveLine && n < l.lineCount; ++n)
            StoreLine(frame, n, line.data());
        for (uint32_t n = l.firstActiveLine; n < l.lineCount; ++n) {
            for (uint32_t x = 0; x < W; ++x) {
                // The level rises by 16 a pixel and by 8 pixels' worth, 128, a row. Row 100 starts
                // at 100 * 8 * 16 = 12800. It wraps to 0 after 65520, every 4096 pixels.
                const uint16_t c = uint16_t(((uint64_t(n) * 8 + x) * 16) % 65536);
                argb[x] = RGBAlpha16BitPixel{c, c, c, 0};
            }
            Convert16BitARGBTo16BitRGB(argb.data(), rgb, W);
            StoreLine(frame, n, line.data());
        }
    });
}

bool CZKR4TestPattern::DownloadVerticalSweepTestPattern() {
    PatternFrame frame(this);
    PatternLayout(frame);
    const ZKR4FormatDescriptor& l = frame.layout;
    return DrawComputed(frame, [&] {
        StoreVANCLines(frame, l.pixelsPerLine);
        const uint16_t mask = GetSignalMask();
        const uint32_t H = l.lineCount - l.firstActiveLine;
        const uint32_t W = std::min<uint32_t>(l.pixelsPerLine, uint32_t(_line16.size() / 2));
        // At least 1, because the row number is taken modulo this value and a picture of under ten
        // lines would give 0.
        const uint32_t tenth = std::max<uint32_t>(H / 10, 1);
        double phase = -kSweepPi / 2, increment = 0;
        uint16_t* s = _line16.data();
        for (uint32_t y = 0; y < H; ++y) {
            // The phase step between rows grows linearly down the picture, to just under pi, half
            // a cycle a line, at the bottom. At H = 1080, row 540 advances by pi / 2, so the wave
            // there repeats every four lines.
            if (y > 0)
                increment = (double(y) / H) * kSweepPi;
            // Draws a soft tick five rows high at each tenth of the height. With H = 1080 tenth is
            // 108: row 108 is brightest, 107 and 109 are dimmer, 106 and 110 dimmer still.
            const uint32_t m = y % tenth;
            uint16_t tY = 64, tC = 512;
            if (m == 0) {
                tY = 940;
                tC = 940;
            } else if (m == 1 || m == tenth - 1) {
                tY = 740;
                tC = 850;
            } else if (m == 2 || m == tenth - 2) {
                tY = 260;
                tC = 620;
            }
            const uint16_t tickY = (mask & 1) ? tY : 502, tickCb = (mask & 2) ? tC : 512,
                           tickCr = (mask & 4) ? tC : 512;
            for (uint32_t x = 0; x < W; ++x) {
                uint16_t Y = tickY, Cb = tickCb, Cr = tickCr;
                // Columns up to W / 10 hold the ticks and the rest the sweep; at W = 1920 the
                // sweep begins at column 193.
                if (x > W / 10) {
                    const double angle = phase + x * kSweepPi / W;
                    Y = uint16_t((mask & 1) ? MakeSineWaveVideo(angle, false) : 502);
                    Cb = uint16_t((mask & 2) ? MakeSineWaveVideo(angle, true) : 512);
                    Cr = uint16_t((mask & 4) ? MakeSineWaveVideo(angle, true) : 512);
                }
                s[2 * size_t(x) + 1] = Y;
                if ((x & 1) == 0) {
                    // Chroma is written at even pixels only: Cb beside this pixel's luma and Cr
                    // beside the next one's. The bound matters when the width is odd and the last
                    // even pixel has no neighbour.
                    s[2 * size_t(x)] = Cb;
                    if (2 * size_t(x) + 2 < _line16.size())
                        s[2 * size_t(x) + 2] = Cr;
                }
            }
            ConvertAndStore(frame, l.firstActiveLine + y);
            // Added after the row is stored, so the phase is the running sum of the steps of the
            // rows above.
            phase += increment;
        }
    });
}

bool CZKR4TestPattern::DownloadZonePlateTestPattern() {
    PatternFrame frame(this);
    PatternLayout(frame);
    const ZKR4FormatDescriptor& l = frame.layout;
    return DrawComputed(frame, [&] {
        StoreVANCLines(frame, l.pixelsPerLine);
        const uint16_t mask = GetSignalMask();
        const uint32_t W = std::min<uint32_t>(l.pixelsPerLine, uint32_t(_line16.size() / 2));
        const uint32_t H = l.lineCount - l.firstActiveLine;
        // The wave changes fastest at the edge: at a distance r the angle moves by about 2 * r * k
        // a pixel. With 1920 pixels and r = 960 that is pi * 1920 / 1921, just under half a cycle
        // a pixel.
        double k = kSweepPi / (double(l.pixelsPerLine) + 1);
        // Chroma has half as many samples across as luma, so when it is shown alone the rings are
        // spread to half the rate.
        if (!(mask & 1) && (mask & 6))
            k /= 2;
        uint16_t* s = _line16.data();
        for (uint32_t y = 0; y < H; ++y) {
            // Distances are measured from the middle of the active picture, not of the whole
            // frame, so the lines ahead of it do not shift the rings.
            const double dy = double(y) - double(H) / 2;
            for (uint32_t x = 0; x < W; ++x) {
                const double dx = double(x) - double(l.pixelsPerLine) / 2;
                const double angle = (dx * dx + dy * dy) * k;
                s[2 * size_t(x) + 1] = uint16_t((mask & 1) ? MakeSineWaveVideo(angle, false) : 502);
                if ((x & 1) == 0) {
                    s[2 * size_t(x)] = uint16_t((mask & 2) ? MakeSineWaveVideo(angle, true) : 512);
                    if (2 * size_t(x) + 2 < _line16.size())
                        s[2 * size_t(x) + 2] = uint16_t((mask & 4) ? MakeSineWaveVideo(angle, true) : 512);
                }
            }
            ConvertAndStore(frame, l.firstActiveLine + y);
        }
    });
}
