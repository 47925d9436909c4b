// Default routes for playing a channel's frame buffer out, or capturing an
// input into it, appended to a router as crosspoint selects.
#include "zkr4router.h"

namespace {

// Turns a playback or capture job into an ordered run of crosspoint selects appended to the
// caller's router. Each builder sorts the pixel format into one of these classes, refuses bad
// requests before the first append, then picks a signal path by class, channel and flags. The
// selects follow the signal through converters, LUT, compression module or dual link, each naming
// the crosspoint that feeds one input. The router is the only state shared between calls and is
// not cleared here, so several jobs can be combined in one table. Where two jobs write the same
// select, the later entry wins.
enum FormatClass { kRGBWithAlpha, kRGB, kCompressed, kRefused, kYCbCr };

// The 48-bit RGB format is routed as RGB for output only.
FormatClass Classify(ZKR4FrameBufferFormat format, bool output) {
    switch (int32_t(format)) {
    case 2: case 3: case 6: case 21: case 22: return kRGBWithAlpha;
    case 4: case 7: case 12: case 13: case 15: case 20: return kRGB;
    case 16: return output ? kRGB : kYCbCr;
    case 9: case 11: return kCompressed;
    case 10: return kRefused;
    // Unlisted numbers count as YCbCr rather than being refused, so a new format that needs
    // another path has to be listed above.
    default: return kYCbCr;
    }
}

// Checks only the outer range. Paths that index the four-entry tables below need their own test
// against channel 4.
bool ValidChannel(ZKR4Channel channel) { return channel >= ZKR4_CHANNEL1 && channel <= ZKR4_CHANNEL8; }

// Appends one select with its crosspoint; the append's result.
class Routes {
public:
    explicit Routes(CZKR4SignalRouter& router) : mRouter(router) {}
    // The value takes the place of the one stored in the constant, which stays unchanged. Callers
    // may ignore all results but the last: an append fails only when the table is full, and a full
    // table stays full, so a lost entry makes the last append fail too. With 30 entries present, a
    // three-select route stores two and returns false, and those two remain.
    bool operator()(const ZKR4RoutingEntry& input, uint32_t value) { return mRouter.addWithValue(input, value); }

private:
    // Held by reference, so the router has to outlive this helper; the builders create it as a
    // local.
    CZKR4SignalRouter& mRouter;
};

// This table and the three after it are indexed directly by channel, so their order must match the
// channel numbering. Holding addresses rather than copies keeps them independent of when the
// constants are initialised.
const ZKR4RoutingEntry* const kFrameBufferInputs[4] = {&FrameBuffer1InputSelectEntry, &FrameBuffer2InputSelectEntry,
                                                       &FrameBuffer3InputSelectEntry, &FrameBuffer4InputSelectEntry};
const ZKR4RoutingEntry* const kSDIOutputs[4] = {&SDIOut1InputSelectEntry, &SDIOut2InputSelectEntry,
                                                &SDIOut3InputSelectEntry, &SDIOut4InputSelectEntry};
const ZKR4CrosspointID kSDIInputs[4] = {ZKR4_XptSDIIn1, ZKR4_XptSDIIn2, ZKR4_XptSDIIn3, ZKR4_XptSDIIn4};
const ZKR4CrosspointID kFrameBufferYUV[4] = {ZKR4_XptFrameBuffer1YUV, ZKR4_XptFrameBuffer2YUV,
                                             ZKR4_XptFrameBuffer3YUV, ZKR4_XptFrameBuffer4YUV};

// Fixed input-source numbers of the source form.
enum : int32_t { kSourceSDI1 = 0, kSourceAnalog = 1, kSourceSDI2 = 2, kSourceHDMI = 3, kSourceDualLink1 = 4 };

// The crosspoint a source feeds; false for a source without one.
bool SourceCrosspoint(int32_t source, ZKR4CrosspointID* crosspoint) {
    switch (source) {
    case kSourceSDI1: *crosspoint = ZKR4_XptSDIIn1; return true;
    case kSourceAnalog: *crosspoint = ZKR4_XptAnalogIn; return true;
    case kSourceSDI2: *crosspoint = ZKR4_XptSDIIn2; return true;
    case kSourceHDMI: *crosspoint = ZKR4_XptHDMIIn; return true;
    // Dual link 1 ends here as well as unknown numbers, and the output argument is left untouched.
    // Callers must test the result before using the crosspoint.
    default: return false;
    }
}

// Capture of RGB (with or without alpha) and compressed formats, common to
// the two channel forms of the input builder.
bool RouteInputFrameBuffer(Routes& add, FormatClass cls, bool channel1, bool keyInput, bool dualLink) {
    switch (cls) {
    case kRGBWithAlpha:
        if (!channel1) {
            add(CSC2VidInputSelectEntry, ZKR4_XptSDIIn2);
            return add(FrameBuffer2InputSelectEntry, ZKR4_XptCSC2VidRGB);
        }
        add(CSC1VidInputSelectEntry, ZKR4_XptSDIIn1);
        // The key lane is written only for a keyed capture; otherwise its old select does no harm
        // because the next entry turns the key input off.
        if (keyInput)
            add(CSC1KeyInputSelectEntry, ZKR4_XptSDIIn2);
        // Written in both cases, since the bit would otherwise keep its state from an earlier
        // capture. The field is bit 29 of register 142, so a value of 1 sets 0x20000000.
        add(CSC1KeyFromInput2SelectEntry, keyInput ? 1 : 0);
        return add(FrameBuffer1InputSelectEntry, ZKR4_XptCSC1VidRGB);
    case kRGB:
        if (!channel1) {
            add(CSC2VidInputSelectEntry, ZKR4_XptSDIIn2);
            return add(FrameBuffer2InputSelectEntry, ZKR4_XptCSC2VidRGB);
        }
        // Dual-link RGB needs no colour conversion and skips converter 1. Only this channel 1 RGB
        // case looks at the flag.
        if (dualLink)
            return add(FrameBuffer1InputSelectEntry, ZKR4_XptDuallinkIn);
        add(CSC1VidInputSelectEntry, ZKR4_XptSDIIn1);
        return add(FrameBuffer1InputSelectEntry, ZKR4_XptCSC1VidRGB);
    case kCompressed:
        // Both channels share the one compression module, so routing the second channel's capture
        // into the same table replaces the first one's input.
        add(CompressionModInputSelectEntry, channel1 ? ZKR4_XptSDIIn1 : ZKR4_XptSDIIn2);
        return add(channel1 ? FrameBuffer1InputSelectEntry : FrameBuffer2InputSelectEntry, ZKR4_XptCompressionModule);
    default:
        return false;
    }
}

}  // namespace

bool BuildRoutingTableForOutput(CZKR4SignalRouter& router, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                                bool, bool lut, bool dualLink, bool key) {
    const FormatClass cls = Classify(format, true);
    if (cls == kRefused || !ValidChannel(channel))
        return false;
    Routes add(router);
    const bool channel1 = channel == ZKR4_CHANNEL1;
    switch (cls) {
    case kRGBWithAlpha:
    case kRGB:
        // This branch goes through converter 2, with LUT 2 ahead of it on request, and ignores the
        // dual-link and key flags.
        if (!channel1) {
            if (lut) {
                add(XptLUT2InputSelectEntry, ZKR4_XptFrameBuffer2RGB);
                add(CSC2VidInputSelectEntry, ZKR4_XptLUT2RGB);
            } else {
                add(CSC2VidInputSelectEntry, ZKR4_XptFrameBuffer2RGB);
            }
            add(SDIOut1InputSelectEntry, ZKR4_XptCSC2VidYUV);
            add(HDMIOutInputSelectEntry, ZKR4_XptCSC2VidYUV);
            add(AnalogOutInputSelectEntry, ZKR4_XptCSC2VidYUV);
            return add(SDIOut2InputSelectEntry, ZKR4_XptCSC2VidYUV);
        }
        // RGB travels over dual link unconverted, so converter 1 is left out. Both SDI outputs
        // select the same dual-link crosspoint, and the key flag has no effect.
        if (dualLink) {
            if (lut) {
                add(XptLUTInputSelectEntry, ZKR4_XptFrameBuffer1RGB);
                add(DualLinkOut1InputSelectEntry, ZKR4_XptLUT1RGB);
            } else {
                add(DualLinkOut1InputSelectEntry, ZKR4_XptFrameBuffer1RGB);
            }
            add(SDIOut1InputSelectEntry, ZKR4_XptDuallinkOut);
            return add(SDIOut2InputSelectEntry, ZKR4_XptDuallinkOut);
        }
        if (lut) {
            add(XptLUTInputSelectEntry, ZKR4_XptFrameBuffer1RGB);
            add(CSC1VidInputSelectEntry, ZKR4_XptLUT1RGB);
        } else {
            add(CSC1VidInputSelectEntry, ZKR4_XptFrameBuffer1RGB);
        }
        {
            // Holds the result of the latest append, so the key select below may overwrite it
            // without hiding an earlier failure.
            bool ok = add(SDIOut1InputSelectEntry, ZKR4_XptCSC1VidYUV);
            // Fill on SDI 1, the key made from the alpha on SDI 2.
            if (cls == kRGBWithAlpha && key)
                ok = add(SDIOut2InputSelectEntry, ZKR4_XptCSC1KeyYUV);
            return ok;
        }
    case kCompressed:
        add(CompressionModInputSelectEntry, ZKR4_XptFrameBuffer1YUV);
        if (!channel1) {
            add(SDIOut2InputSelectEntry, ZKR4_XptFrameBuffer2YUV);
            add(HDMIOutInputSelectEntry, ZKR4_XptFrameBuffer2YUV);
            return add(AnalogOutInputSelectEntry, ZKR4_XptFrameBuffer2YUV);
        }
        if (!lut) {
            add(SDIOut2InputSelectEntry, ZKR4_XptCompressionModule);
            add(HDMIOutInputSelectEntry, ZKR4_XptCompressionModule);
            add(AnalogOutInputSelectEntry, ZKR4_XptCompressionModule);
            return add(SDIOut1InputSelectEntry, ZKR4_XptCompressionModule);
        }
        // The LUT is fed RGB, so the module's output passes converter 1 first. Without dual link
        // the whole route takes eight entries: the module input, these two and the five at the
        // end.
        add(CSC1VidInputSelectEntry, ZKR4_XptCompressionModule);
        add(XptLUTInputSelectEntry, ZKR4_XptCSC1VidRGB);
        break;  // on through the LUT as for YCbCr
    default:
        if (!channel1) {
            // Channels 5 to 8 have no slot in the four-entry tables. The test precedes the
            // appends, so the router is unchanged.
            if (channel > ZKR4_CHANNEL4)
                return false;
            add(AnalogOutInputSelectEntry, kFrameBufferYUV[channel]);
            add(HDMIOutInputSelectEntry, kFrameBufferYUV[channel]);
            return add(*kSDIOutputs[channel], kFrameBufferYUV[channel]);
        }
        // Without the LUT the dual-link flag is not consulted.
        if (!lut) {
            add(HDMIOutInputSelectEntry, ZKR4_XptFrameBuffer1YUV);
            add(AnalogOutInputSelectEntry, ZKR4_XptFrameBuffer1YUV);
            return add(SDIOut1InputSelectEntry, ZKR4_XptFrameBuffer1YUV);
        }
        add(CSC1VidInputSelectEntry, ZKR4_XptFrameBuffer1YUV);
        add(XptLUTInputSelectEntry, ZKR4_XptCSC1VidRGB);
        break;
    }
    // Channel 1 through LUT 1 (fed from converter 1's RGB output).
    if (dualLink) {
        add(DualLinkOut1InputSelectEntry, ZKR4_XptLUT1RGB);
        add(SDIOut1InputSelectEntry, ZKR4_XptDuallinkOut);
        return add(SDIOut2InputSelectEntry, ZKR4_XptDuallinkOut);
    }
    // Converter 1 is already busy producing RGB for the LUT, so converter 2 turns the result back
    // into YUV. Channel 2's RGB playback uses the same converter, so of two such jobs in one table
    // the later decides its input.
    add(CSC2VidInputSelectEntry, ZKR4_XptLUT1RGB);
    add(SDIOut2InputSelectEntry, ZKR4_XptCSC2VidYUV);
    add(HDMIOutInputSelectEntry, ZKR4_XptCSC2VidYUV);
    add(AnalogOutInputSelectEntry, ZKR4_XptCSC2VidYUV);
    return add(SDIOut1InputSelectEntry, ZKR4_XptCSC2VidYUV);
}

bool BuildRoutingTableForInput(CZKR4SignalRouter& router, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                               bool keyInput, bool, bool dualLink, bool passThrough) {
    const FormatClass cls = Classify(format, false);
    if (cls == kRefused || !ValidChannel(channel))
        return false;
    Routes add(router);
    if (passThrough) {
        if (dualLink) {
            add(SDIOut1InputSelectEntry, ZKR4_XptSDIIn1);
            add(SDIOut2InputSelectEntry, ZKR4_XptSDIIn2);
        } else if (channel <= ZKR4_CHANNEL4) {
            // The bound above keeps both lookups inside their tables; channels 5 to 8 simply get
            // no pass-through.
            add(*kSDIOutputs[channel], kSDIInputs[channel]);
        }
    }
    if (cls != kYCbCr)
        return RouteInputFrameBuffer(add, cls, channel == ZKR4_CHANNEL1, keyInput, dualLink);
    // Each link goes to its own frame buffer, 1 and 2, whichever channel was asked for.
    if (dualLink) {
        add(FrameBuffer1InputSelectEntry, ZKR4_XptSDIIn1);
        return add(FrameBuffer2InputSelectEntry, ZKR4_XptSDIIn2);
    }
    // Pass-through skipped these channels too, so nothing has been added when this fails.
    if (channel > ZKR4_CHANNEL4)
        return false;
    return add(*kFrameBufferInputs[channel], kSDIInputs[channel]);
}

// Only the argument count separates this form from the previous one. Leaving out one flag still
// compiles but selects the seven-argument form, where the flags sit in other positions.
bool BuildRoutingTableForInput(CZKR4SignalRouter& router, ZKR4Channel channel, ZKR4FrameBufferFormat format,
                               bool, bool keyInput, bool, bool dualLink, bool passThrough) {
    const FormatClass cls = Classify(format, false);
    if (cls == kRefused || !ValidChannel(channel))
        return false;
    Routes add(router);
    const bool channel1 = channel == ZKR4_CHANNEL1;
    if (passThrough) {
        // The two tests are independent: dual link satisfies both and loops both inputs through,
        // while a single link satisfies exactly one.
        if (dualLink || channel1)
            add(SDIOut1InputSelectEntry, ZKR4_XptSDIIn1);
        if (dualLink || !channel1)
            add(SDIOut2InputSelectEntry, ZKR4_XptSDIIn2);
    }
    if (cls != kYCbCr)
        return RouteInputFrameBuffer(add, cls, channel1, keyInput, dualLink);
    // Dual link does not change YCbCr capture in this form; it affects only pass-through and
    // channel 1 RGB.
    return channel1 ? add(FrameBuffer1InputSelectEntry, ZKR4_XptSDIIn1)
                    : add(FrameBuffer2InputSelectEntry, ZKR4_XptSDIIn2);
}

bool BuildRoutingTableForInput(CZKR4SignalRouter& router, ZKR4InputSource inputSource, ZKR4Channel channel,
                               ZKR4FrameBufferFormat format, bool, bool keyInput, bool, bool dualLink,
                               bool passThrough) {
    // Dual link overrides the caller's source: HDMI (3) with the flag set is handled as 4.
    const int32_t source = dualLink ? int32_t(kSourceDualLink1) : int32_t(inputSource);
    const FormatClass cls = Classify(format, false);
    if (cls == kRefused || !ValidChannel(channel))
        return false;
    Routes add(router);
    const bool channel1 = channel == ZKR4_CHANNEL1;
    if (passThrough) {
        switch (source) {
        case kSourceSDI1: add(SDIOut1InputSelectEntry, ZKR4_XptSDIIn1); break;
        case kSourceAnalog: add(AnalogOutInputSelectEntry, ZKR4_XptAnalogIn); break;
        case kSourceSDI2: add(SDIOut2InputSelectEntry, ZKR4_XptSDIIn2); break;
        case kSourceHDMI: add(HDMIOutInputSelectEntry, ZKR4_XptHDMIIn); break;
        case kSourceDualLink1:
            add(SDIOut1InputSelectEntry, ZKR4_XptSDIIn1);
            add(SDIOut2InputSelectEntry, ZKR4_XptSDIIn2);
            break;
        // An unknown source stops here before anything is added.
        default: return false;
        }
    }
    ZKR4CrosspointID from = ZKR4_XptBlack;
    // Failure is not acted on yet, because some paths below do not need a single crosspoint.
    // Pass-through selects already appended stay in the router if a later test returns false.
    const bool haveSource = SourceCrosspoint(source, &from);
    switch (cls) {
    case kRGBWithAlpha:
        // Fill and key occupy SDI 1 and SDI 2 together, so the requested source is not consulted.
        if (channel1 && keyInput) {
            add(CSC1VidInputSelectEntry, ZKR4_XptSDIIn1);
            add(CSC1KeyInputSelectEntry, ZKR4_XptSDIIn2);
            add(CSC1KeyFromInput2SelectEntry, 1);
            return add(FrameBuffer1InputSelectEntry, ZKR4_XptCSC1VidRGB);
        }
        if (!haveSource)
            return false;
        if (channel1) {
            add(CSC1VidInputSelectEntry, from);
            // Clears the key bit that a previous keyed capture may have set.
            add(CSC1KeyFromInput2SelectEntry, 0);
            return add(FrameBuffer1InputSelectEntry, ZKR4_XptCSC1VidRGB);
        }
        add(CSC2VidInputSelectEntry, from);
        return add(FrameBuffer2InputSelectEntry, ZKR4_XptCSC2VidRGB);
    case kRGB:
        // RGB over dual link arrives as RGB: straight into the frame buffer.
        if (source == kSourceDualLink1)
            return add(channel1 ? FrameBuffer1InputSelectEntry : FrameBuffer2InputSelectEntry, ZKR4_XptDuallinkIn);
        if (!haveSource)
            return false;
        add(channel1 ? CSC1VidInputSelectEntry : CSC2VidInputSelectEntry, from);
        return add(channel1 ? FrameBuffer1InputSelectEntry : FrameBuffer2InputSelectEntry,
                   channel1 ? ZKR4_XptCSC1VidRGB : ZKR4_XptCSC2VidRGB);
    case kCompressed:
        // Dual link has no single crosspoint to feed the module, so it fails here along with
        // unknown sources.
        if (!haveSource)
            return false;
        add(CompressionModInputSelectEntry, from);
        return add(channel1 ? FrameBuffer1InputSelectEntry : FrameBuffer2InputSelectEntry, ZKR4_XptCompressionModule);
    default:
        if (!haveSource)
            return false;
        return add(channel1 ? FrameBuffer1InputSelectEntry : FrameBuffer2InputSelectEntry, from);
    }
}
