// The routing-table builders, applied to each simulated model and read back
// from the crosspoint select registers: the selects hold the routes of the
// job and nothing else, and a walk from each output (or frame-buffer input)
// through the widgets ends at the expected source.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "simmodels.h"
#include "simregs.h"
#include "zkr4devicefeatures.h"
#include "zkr4router.h"

namespace {

// One entry the builder is expected to add. The input is a reference, so the routing entry behind
// it has to outlive the table of cases, as the namespace-level names further down do.
struct Route {
    const ZKR4RoutingEntry& input;
    // Field value after the shift, as Lane() returns it: a crosspoint number for the ordinary
    // selects, a plain 0 or 1 for kKeySource.
    uint32_t value;
};

// A walk from a widget input, through the widgets it crosses, to its source.
struct Walk {
    // Where the walk starts. This need not be an output: several cases start at a frame-buffer
    // input, and one starts at kCSC1Key, which WidgetInputOf never returns.
    const ZKR4RoutingEntry& from;
    // The first crosspoint on the way that WidgetInputOf does not know as a widget output.
    ZKR4CrosspointID source;
};

// One builder call and everything it must leave behind. The result and the routes are checked
// separately, because a builder can return false and still have added routes: "src dual link YCbCr
// pass-through" expects false together with two routes.
struct Case {
    const char* name;
    // Has to agree with the channel passed inside build. The test looks at this field alone when
    // it decides whether a model runs the case, and cannot see into the lambda.
    ZKR4Channel channel;  // run on the models that have it
    std::function<bool(CZKR4SignalRouter&)> build;
    bool result;
    // The full list, not a sample: the size is compared with the router's count, so one route too
    // many or too few fails the case.
    std::vector<Route> routes;  // in the order added
    // May name fewer selects than routes does, since the read-back already covers the routed
    // fields; the walks add the check that the selects chain up to the right source.
    std::vector<Walk> walks;
};

// These names are references, not copies. WalkToSource recognises a widget it has already visited
// by the address of its entry, so each widget must be known by one and the same object throughout.
const ZKR4RoutingEntry& kFB1 = FrameBuffer1InputSelectEntry;
const ZKR4RoutingEntry& kFB2 = FrameBuffer2InputSelectEntry;
const ZKR4RoutingEntry& kFB3 = FrameBuffer3InputSelectEntry;
const ZKR4RoutingEntry& kFB4 = FrameBuffer4InputSelectEntry;
const ZKR4RoutingEntry& kCSC1 = CSC1VidInputSelectEntry;
// Separate key input of the first CSC. The cases route it when the key arrives on a second input
// (SDI In 2 here); otherwise the key output is followed back through the video input.
const ZKR4RoutingEntry& kCSC1Key = CSC1KeyInputSelectEntry;
// Not a crosspoint select: the cases give it 1 when kCSC1Key is routed and 0 for RGBA input on
// channel 1. A walk must not start here, as its value would be misread as a crosspoint.
const ZKR4RoutingEntry& kKeySource = CSC1KeyFromInput2SelectEntry;
const ZKR4RoutingEntry& kCSC2 = CSC2VidInputSelectEntry;
const ZKR4RoutingEntry& kLUT1 = XptLUTInputSelectEntry;
const ZKR4RoutingEntry& kLUT2 = XptLUT2InputSelectEntry;
// One select feeds the dual-link output widget, and both kSDI1 and kSDI2 then take
// ZKR4_XptDuallinkOut, so walks from either output meet here.
const ZKR4RoutingEntry& kDL1 = DualLinkOut1InputSelectEntry;
const ZKR4RoutingEntry& kSDI1 = SDIOut1InputSelectEntry;
const ZKR4RoutingEntry& kSDI2 = SDIOut2InputSelectEntry;
const ZKR4RoutingEntry& kSDI3 = SDIOut3InputSelectEntry;
const ZKR4RoutingEntry& kSDI4 = SDIOut4InputSelectEntry;
const ZKR4RoutingEntry& kHDMI = HDMIOutInputSelectEntry;
const ZKR4RoutingEntry& kAnalog = AnalogOutInputSelectEntry;
const ZKR4RoutingEntry& kComp = CompressionModInputSelectEntry;

// The widget whose output a crosspoint names, by the input it follows.
const ZKR4RoutingEntry* WidgetInputOf(uint32_t crosspoint) {
    // Keep this in step with the cases: a widget output without a label here counts as a source,
    // and the walk would stop there instead of going on to the widget's input.
    switch (crosspoint) {
    // Three outputs share one input. The key output goes to the video select too: in "out ch1 ARGB
    // key", kSDI2 holds ZKR4_XptCSC1KeyYUV, the walk moves to kCSC1 and ends at
    // ZKR4_XptFrameBuffer1RGB.
    case ZKR4_XptCSC1VidYUV: case ZKR4_XptCSC1VidRGB: case ZKR4_XptCSC1KeyYUV: return &kCSC1;
    case ZKR4_XptCSC2VidYUV: case ZKR4_XptCSC2VidRGB: return &kCSC2;
    case ZKR4_XptLUT1RGB: return &kLUT1;
    case ZKR4_XptLUT2RGB: return &kLUT2;
    case ZKR4_XptDuallinkOut: return &kDL1;
    case ZKR4_XptCompressionModule: return &kComp;
    // ZKR4_XptDuallinkIn ends up here as well, so dual-link RGB input walks stop at that
    // crosspoint and are not traced on to the SDI inputs.
    default: return nullptr;  // a source: frame buffer, input, black
    }
}


// Reads one select field out of its register and moves it down to bit 0. With mask 0xFF00 and
// shift 8, a register value of 0x00000800 gives 8.
uint32_t Lane(CZKR4Card& card, const ZKR4RoutingEntry& input) {
    return (simtest::RegisterValue(card, input.registerNum) & input.mask) >> input.shift;
}

// Follows the selects from an input to the source; black when it loops or
// goes on for longer than any route can.
uint32_t WalkToSource(CZKR4Card& card, const ZKR4RoutingEntry& from, int* steps) {
    // Holds the entries already read. A second visit to one means the selects form a loop, since
    // the same field would lead to the same next widget again.
    std::set<const ZKR4RoutingEntry*> seen;
    const ZKR4RoutingEntry* at = &from;
    *steps = 0;
    // Each pass reads one select. For "out ch1 YCbCr LUT" from kSDI1 the reads are kSDI1, kCSC2,
    // kLUT1 and kCSC1, which holds ZKR4_XptFrameBuffer1YUV, so steps ends at 4.
    for (;;) {
        // The insert runs first, so a repeated entry stops the walk without being counted. The
        // limit must stay above the longest real chain; the compressed LUT case needs 5 reads from
        // kSDI1.
        if (!seen.insert(at).second || ++*steps > 16) {
            *steps = -1;
            // Black is also what an unrouted select leads to, so the return value alone cannot
            // tell a loop from an idle output. Callers have to look at steps, which is -1 only in
            // this branch.
            return ZKR4_XptBlack;
        }
        // Read from the card and not from the router, so the walk tests what was really written,
        // including the effect of the clear.
        uint32_t crosspoint = Lane(card, *at);
        at = WidgetInputOf(crosspoint);
        if (!at)
            return crosspoint;
    }
}

// Registers whose four byte lanes are crosspoint selects. The test uses the list three times: to
// fill them before the build, to zero those the model lacks, and to read all lanes back. A
// register added here takes part in all three. Register 142 is left out and handled on its own.
std::vector<uint32_t> ClearList() {
    return {136, 137, 138, 139, 140, 141, 163, 164, 191, 193, 250, 251, 263, 264, 301, 302,
            303, 352, 356, 357, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 439};
}

typedef CZKR4SignalRouter R;
// Flag order as the cases show it. Output: the second is LUT, the third dual link, the fourth key.
// Four-flag input: the first is key input, the third dual link, the fourth pass-through. The
// five-flag and source forms have one more flag in front, which moves key input to second, dual
// link to fourth and pass-through to fifth.
const bool on = true, off = false;

// Built on the first call and then shared by all models. Being local to the function, the table is
// initialised after the namespace-level references of this file that it uses.
const std::vector<Case>& Cases() {
    // Some routes give the crosspoint as a bare number while the walk gives it by name, so the two
    // check each other: kSDI1 holding 8 must walk to ZKR4_XptFrameBuffer1YUV, and 15, 36 and 37
    // must do the same for frame buffers 2, 3 and 4.
    static const std::vector<Case> cases = {
        // Output.
        {"out ch1 YCbCr", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR, on, off, on, on); },
         true, {{kHDMI, 8}, {kAnalog, 8}, {kSDI1, 8}},
         {{kSDI1, ZKR4_XptFrameBuffer1YUV}, {kHDMI, ZKR4_XptFrameBuffer1YUV}, {kAnalog, ZKR4_XptFrameBuffer1YUV}}},
        {"out ch1 YCbCr LUT", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_8BIT_YCBCR, off, on, off, off); },
         true,
         {{kCSC1, ZKR4_XptFrameBuffer1YUV}, {kLUT1, ZKR4_XptCSC1VidRGB}, {kCSC2, ZKR4_XptLUT1RGB},
          {kSDI2, ZKR4_XptCSC2VidYUV}, {kHDMI, ZKR4_XptCSC2VidYUV}, {kAnalog, ZKR4_XptCSC2VidYUV},
          {kSDI1, ZKR4_XptCSC2VidYUV}},
         {{kSDI1, ZKR4_XptFrameBuffer1YUV}, {kSDI2, ZKR4_XptFrameBuffer1YUV}, {kHDMI, ZKR4_XptFrameBuffer1YUV}}},
        {"out ch1 YCbCr LUT dual link", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_8BIT_YCBCR, off, on, on, off); },
         true,
         {{kCSC1, ZKR4_XptFrameBuffer1YUV}, {kLUT1, ZKR4_XptCSC1VidRGB}, {kDL1, ZKR4_XptLUT1RGB},
          {kSDI1, ZKR4_XptDuallinkOut}, {kSDI2, ZKR4_XptDuallinkOut}},
         {{kSDI1, ZKR4_XptFrameBuffer1YUV}, {kSDI2, ZKR4_XptFrameBuffer1YUV}}},
        {"out ch2 YCbCr", ZKR4_CHANNEL2,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL2, ZKR4_FBF_8BIT_YCBCR, off, on, on, on); },
         true, {{kAnalog, 15}, {kHDMI, 15}, {kSDI2, 15}}, {{kSDI2, ZKR4_XptFrameBuffer2YUV}}},
        {"out ch3 YCbCr", ZKR4_CHANNEL3,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL3, ZKR4_FBF_8BIT_YCBCR, on, on, on, on); },
         true, {{kAnalog, 36}, {kHDMI, 36}, {kSDI3, 36}}, {{kSDI3, ZKR4_XptFrameBuffer3YUV}}},
        {"out ch4 YCbCr", ZKR4_CHANNEL4,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL4, ZKR4_FBF_10BIT_YCBCR, off, off, off, off); },
         true, {{kAnalog, 37}, {kHDMI, 37}, {kSDI4, 37}}, {{kSDI4, ZKR4_XptFrameBuffer4YUV}}},
        {"out ch5 YCbCr", ZKR4_CHANNEL5,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL5, ZKR4_FBF_10BIT_YCBCR, off, off, off, off); },
         false, {}, {}},
        {"out ch1 ARGB", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_ARGB, off, off, off, off); }, true,
         {{kCSC1, ZKR4_XptFrameBuffer1RGB}, {kSDI1, ZKR4_XptCSC1VidYUV}}, {{kSDI1, ZKR4_XptFrameBuffer1RGB}}},
        {"out ch1 ARGB key", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_ARGB, off, off, off, on); }, true,
         {{kCSC1, ZKR4_XptFrameBuffer1RGB}, {kSDI1, ZKR4_XptCSC1VidYUV}, {kSDI2, ZKR4_XptCSC1KeyYUV}},
         {{kSDI1, ZKR4_XptFrameBuffer1RGB}, {kSDI2, ZKR4_XptFrameBuffer1RGB}}},
        {"out ch1 ARGB LUT key", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_ARGB, off, on, off, on); },
         true,
         {{kLUT1, ZKR4_XptFrameBuffer1RGB}, {kCSC1, ZKR4_XptLUT1RGB}, {kSDI1, ZKR4_XptCSC1VidYUV},
          {kSDI2, ZKR4_XptCSC1KeyYUV}},
         {{kSDI1, ZKR4_XptFrameBuffer1RGB}, {kSDI2, ZKR4_XptFrameBuffer1RGB}}},
        {"out ch1 RGB key ignored", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_RGB, off, off, off, on); },
         true, {{kCSC1, ZKR4_XptFrameBuffer1RGB}, {kSDI1, ZKR4_XptCSC1VidYUV}}, {{kSDI1, ZKR4_XptFrameBuffer1RGB}}},
        {"out ch1 RGB LUT dual link", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_RGB, off, on, on, off); },
         true,
         {{kLUT1, ZKR4_XptFrameBuffer1RGB}, {kDL1, ZKR4_XptLUT1RGB}, {kSDI1, ZKR4_XptDuallinkOut},
          {kSDI2, ZKR4_XptDuallinkOut}},
         {{kSDI1, ZKR4_XptFrameBuffer1RGB}, {kSDI2, ZKR4_XptFrameBuffer1RGB}}},
        {"out ch1 RGB dual link", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_DPX, off, off, on, off); },
         true, {{kDL1, ZKR4_XptFrameBuffer1RGB}, {kSDI1, ZKR4_XptDuallinkOut}, {kSDI2, ZKR4_XptDuallinkOut}},
         {{kSDI2, ZKR4_XptFrameBuffer1RGB}}},
        {"out ch2 48-bit RGB LUT", ZKR4_CHANNEL2,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL2, ZKR4_FBF_48BIT_RGB, off, on, off, off); },
         true,
         {{kLUT2, ZKR4_XptFrameBuffer2RGB}, {kCSC2, ZKR4_XptLUT2RGB}, {kSDI1, ZKR4_XptCSC2VidYUV},
          {kHDMI, ZKR4_XptCSC2VidYUV}, {kAnalog, ZKR4_XptCSC2VidYUV}, {kSDI2, ZKR4_XptCSC2VidYUV}},
         {{kSDI1, ZKR4_XptFrameBuffer2RGB}, {kAnalog, ZKR4_XptFrameBuffer2RGB}}},
        {"out ch2 RGB", ZKR4_CHANNEL2,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL2, ZKR4_FBF_24BIT_BGR, off, off, on, off); },
         true,
         {{kCSC2, ZKR4_XptFrameBuffer2RGB}, {kSDI1, ZKR4_XptCSC2VidYUV}, {kHDMI, ZKR4_XptCSC2VidYUV},
          {kAnalog, ZKR4_XptCSC2VidYUV}, {kSDI2, ZKR4_XptCSC2VidYUV}},
         {{kSDI2, ZKR4_XptFrameBuffer2RGB}, {kHDMI, ZKR4_XptFrameBuffer2RGB}}},
        {"out ch1 compressed", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_8BIT_DVCPRO, off, off, on, off); },
         true,
         {{kComp, ZKR4_XptFrameBuffer1YUV}, {kSDI2, ZKR4_XptCompressionModule}, {kHDMI, ZKR4_XptCompressionModule},
          {kAnalog, ZKR4_XptCompressionModule}, {kSDI1, ZKR4_XptCompressionModule}},
         {{kSDI1, ZKR4_XptFrameBuffer1YUV}, {kHDMI, ZKR4_XptFrameBuffer1YUV}}},
        {"out ch1 compressed LUT", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_8BIT_HDV, off, on, off, off); },
         true,
         {{kComp, ZKR4_XptFrameBuffer1YUV}, {kCSC1, ZKR4_XptCompressionModule}, {kLUT1, ZKR4_XptCSC1VidRGB},
          {kCSC2, ZKR4_XptLUT1RGB}, {kSDI2, ZKR4_XptCSC2VidYUV}, {kHDMI, ZKR4_XptCSC2VidYUV},
          {kAnalog, ZKR4_XptCSC2VidYUV}, {kSDI1, ZKR4_XptCSC2VidYUV}},
         {{kSDI1, ZKR4_XptFrameBuffer1YUV}, {kAnalog, ZKR4_XptFrameBuffer1YUV}}},
        {"out ch1 compressed LUT dual link", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_8BIT_HDV, off, on, on, off); },
         true,
         {{kComp, ZKR4_XptFrameBuffer1YUV}, {kCSC1, ZKR4_XptCompressionModule}, {kLUT1, ZKR4_XptCSC1VidRGB},
          {kDL1, ZKR4_XptLUT1RGB}, {kSDI1, ZKR4_XptDuallinkOut}, {kSDI2, ZKR4_XptDuallinkOut}},
         {{kSDI1, ZKR4_XptFrameBuffer1YUV}, {kSDI2, ZKR4_XptFrameBuffer1YUV}}},
        {"out ch2 compressed", ZKR4_CHANNEL2,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL2, ZKR4_FBF_8BIT_DVCPRO, off, on, on, off); },
         true,
         {{kComp, ZKR4_XptFrameBuffer1YUV}, {kSDI2, ZKR4_XptFrameBuffer2YUV}, {kHDMI, ZKR4_XptFrameBuffer2YUV},
          {kAnalog, ZKR4_XptFrameBuffer2YUV}},
         {{kSDI2, ZKR4_XptFrameBuffer2YUV}}},
        {"out quarter-rez", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForOutput(r, ZKR4_CHANNEL1, ZKR4_FBF_8BIT_QREZ, off, off, off, off); },
         false, {}, {}},

        // Input, four-flag form.
        {"in ch3 YCbCr pass-through", ZKR4_CHANNEL3,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL3, ZKR4_FBF_10BIT_YCBCR, off, off, off, on); },
         true, {{kSDI3, ZKR4_XptSDIIn3}, {kFB3, ZKR4_XptSDIIn3}},
         {{kFB3, ZKR4_XptSDIIn3}, {kSDI3, ZKR4_XptSDIIn3}}},
        {"in ch4 YCbCr pass-through", ZKR4_CHANNEL4,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL4, ZKR4_FBF_8BIT_YCBCR, off, off, off, on); },
         true, {{kSDI4, ZKR4_XptSDIIn4}, {kFB4, ZKR4_XptSDIIn4}}, {{kFB4, ZKR4_XptSDIIn4}}},
        {"in ch2 YCbCr dual link", ZKR4_CHANNEL2,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL2, ZKR4_FBF_10BIT_YCBCR, off, off, on, off); },
         true, {{kFB1, ZKR4_XptSDIIn1}, {kFB2, ZKR4_XptSDIIn2}}, {{kFB1, ZKR4_XptSDIIn1}, {kFB2, ZKR4_XptSDIIn2}}},
        {"in ch1 ARGB key input", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL1, ZKR4_FBF_ARGB, on, off, off, off); }, true,
         {{kCSC1, ZKR4_XptSDIIn1}, {kCSC1Key, ZKR4_XptSDIIn2}, {kKeySource, 1}, {kFB1, ZKR4_XptCSC1VidRGB}},
         {{kFB1, ZKR4_XptSDIIn1}, {kCSC1Key, ZKR4_XptSDIIn2}}},
        {"in ch1 RGBA", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL1, ZKR4_FBF_RGBA, off, on, off, off); }, true,
         {{kCSC1, ZKR4_XptSDIIn1}, {kKeySource, 0}, {kFB1, ZKR4_XptCSC1VidRGB}}, {{kFB1, ZKR4_XptSDIIn1}}},
        {"in ch2 ABGR", ZKR4_CHANNEL2,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL2, ZKR4_FBF_ABGR, on, off, off, off); }, true,
         {{kCSC2, ZKR4_XptSDIIn2}, {kFB2, ZKR4_XptCSC2VidRGB}}, {{kFB2, ZKR4_XptSDIIn2}}},
        {"in ch1 RGB dual link", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_DPX, off, off, on, off); },
         true, {{kFB1, ZKR4_XptDuallinkIn}}, {{kFB1, ZKR4_XptDuallinkIn}}},
        {"in ch1 RGB", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_RGB, off, off, off, on); },
         true, {{kSDI1, ZKR4_XptSDIIn1}, {kCSC1, ZKR4_XptSDIIn1}, {kFB1, ZKR4_XptCSC1VidRGB}},
         {{kFB1, ZKR4_XptSDIIn1}}},
        {"in ch2 compressed", ZKR4_CHANNEL2,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL2, ZKR4_FBF_8BIT_DVCPRO, off, off, off, off); },
         true, {{kComp, ZKR4_XptSDIIn2}, {kFB2, ZKR4_XptCompressionModule}}, {{kFB2, ZKR4_XptSDIIn2}}},
        {"in ch1 48-bit RGB as YCbCr", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL1, ZKR4_FBF_48BIT_RGB, off, off, off, off); },
         true, {{kFB1, ZKR4_XptSDIIn1}}, {{kFB1, ZKR4_XptSDIIn1}}},
        {"in ch6 YCbCr", ZKR4_CHANNEL6,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL6, ZKR4_FBF_10BIT_YCBCR, off, off, off, on); },
         false, {}, {}},

        // Input, five-flag form: two channels told apart.
        {"in5 ch3 YCbCr pass-through", ZKR4_CHANNEL3,
         [](R& r) {
             // Channel 3 lands on SDI In 2 and frame buffer 2 here, whereas the four-flag form
             // sends the same channel to SDI In 3 and frame buffer 3. The number of flags picks
             // the overload, so dropping one would still compile and test the other form.
             return BuildRoutingTableForInput(r, ZKR4_CHANNEL3, ZKR4_FBF_10BIT_YCBCR, on, off, on, off, on);
         },
         true, {{kSDI2, ZKR4_XptSDIIn2}, {kFB2, ZKR4_XptSDIIn2}}, {{kFB2, ZKR4_XptSDIIn2}}},
        {"in5 ch1 YCbCr dual link", ZKR4_CHANNEL1,
         [](R& r) {
             // With dual link and pass-through both links are copied to their SDI outputs, but
             // only frame buffer 1 gets a route. The four-flag dual-link case above fills frame
             // buffers 1 and 2 instead.
             return BuildRoutingTableForInput(r, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR, off, off, off, on, on);
         },
         true, {{kSDI1, ZKR4_XptSDIIn1}, {kSDI2, ZKR4_XptSDIIn2}, {kFB1, ZKR4_XptSDIIn1}}, {{kFB1, ZKR4_XptSDIIn1}}},
        {"in5 ch1 ARGB key input", ZKR4_CHANNEL1,
         [](R& r) { return BuildRoutingTableForInput(r, ZKR4_CHANNEL1, ZKR4_FBF_ARGB, off, on, off, off, off); },
         true,
         {{kCSC1, ZKR4_XptSDIIn1}, {kCSC1Key, ZKR4_XptSDIIn2}, {kKeySource, 1}, {kFB1, ZKR4_XptCSC1VidRGB}},
         {{kFB1, ZKR4_XptSDIIn1}}},

        // Input, source form (fixed source numbers: 0 SDI 1, 1 analog, 2 SDI 2, 3 HDMI).
        {"src HDMI ch2 YCbCr", ZKR4_CHANNEL2,
         [](R& r) {
             // The source and the channel are independent: the source number picks the crosspoint
             // (3 gives HDMI In) and the channel picks the frame buffer that receives it.
             return BuildRoutingTableForInput(r, ZKR4InputSource(3), ZKR4_CHANNEL2, ZKR4_FBF_8BIT_YCBCR, off, off,
                                              off, off, off);
         },
         true, {{kFB2, ZKR4_XptHDMIIn}}, {{kFB2, ZKR4_XptHDMIIn}}},
        {"src analog ch1 pass-through", ZKR4_CHANNEL1,
         [](R& r) {
             // Pass-through follows the source, so an analog input is looped to the analog output
             // and not to SDI Out 1.
             return BuildRoutingTableForInput(r, ZKR4InputSource(1), ZKR4_CHANNEL1, ZKR4_FBF_8BIT_YCBCR, off, off,
                                              off, off, on);
         },
         true, {{kAnalog, ZKR4_XptAnalogIn}, {kFB1, ZKR4_XptAnalogIn}},
         {{kFB1, ZKR4_XptAnalogIn}, {kAnalog, ZKR4_XptAnalogIn}}},
        {"src SDI 2 ch1 RGBA", ZKR4_CHANNEL1,
         [](R& r) {
             // The channel decides the converter: SDI In 2 goes through the first CSC because the
             // target is channel 1. The key select is written as 0 explicitly, so it counts as a
             // route of its own.
             return BuildRoutingTableForInput(r, ZKR4InputSource(2), ZKR4_CHANNEL1, ZKR4_FBF_RGBA, off, off, off,
                                              off, off);
         },
         true, {{kCSC1, ZKR4_XptSDIIn2}, {kKeySource, 0}, {kFB1, ZKR4_XptCSC1VidRGB}}, {{kFB1, ZKR4_XptSDIIn2}}},
        {"src HDMI ch2 compressed", ZKR4_CHANNEL2,
         [](R& r) {
             // The compression module sits between source and frame buffer, so the walk takes two
             // reads: kFB2 gives the module, kComp gives HDMI In.
             return BuildRoutingTableForInput(r, ZKR4InputSource(3), ZKR4_CHANNEL2, ZKR4_FBF_8BIT_HDV, off, off, off,
                                              off, off);
         },
         true, {{kComp, ZKR4_XptHDMIIn}, {kFB2, ZKR4_XptCompressionModule}}, {{kFB2, ZKR4_XptHDMIIn}}},
        {"src 5 pass-through", ZKR4_CHANNEL1,
         [](R& r) {
             // 5 is not one of the four source numbers. The router stays empty, and applying it
             // must still succeed and leave all listed lanes black.
             return BuildRoutingTableForInput(r, ZKR4InputSource(5), ZKR4_CHANNEL1, ZKR4_FBF_8BIT_YCBCR, off, off,
                                              off, off, on);
         },
         false, {}, {}},
        {"src dual link YCbCr pass-through", ZKR4_CHANNEL1,
         [](R& r) {
             // The result is false, yet both pass-through routes are in the router and get
             // applied. They use SDI In 1 and SDI In 2 although the source passed is 3, and no
             // frame buffer is routed.
             return BuildRoutingTableForInput(r, ZKR4InputSource(3), ZKR4_CHANNEL1, ZKR4_FBF_8BIT_YCBCR, off, off,
                                              off, on, on);
         },
         false, {{kSDI1, ZKR4_XptSDIIn1}, {kSDI2, ZKR4_XptSDIIn2}}, {{kSDI2, ZKR4_XptSDIIn2}}},
        {"src dual link ch1 RGB", ZKR4_CHANNEL1,
         [](R& r) {
             // Dual-link RGB needs a single select: the frame buffer reads the dual-link input
             // directly, with no CSC between them.
             return BuildRoutingTableForInput(r, ZKR4InputSource(0), ZKR4_CHANNEL1, ZKR4_FBF_10BIT_RGB, off, off,
                                              off, on, off);
         },
         true, {{kFB1, ZKR4_XptDuallinkIn}}, {{kFB1, ZKR4_XptDuallinkIn}}},
        {"src dual link ch2 RGB", ZKR4_CHANNEL2,
         [](R& r) {
             // Same source number as the case before; only the channel differs, and it moves the
             // route to frame buffer 2.
             return BuildRoutingTableForInput(r, ZKR4InputSource(0), ZKR4_CHANNEL2, ZKR4_FBF_10BIT_RGB, off, off,
                                              off, on, off);
         },
         true, {{kFB2, ZKR4_XptDuallinkIn}}, {{kFB2, ZKR4_XptDuallinkIn}}},
    };
    return cases;
}

class RoutingBuilders : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT has left the test body early, so the card is closed on that
    // path too.
    void TearDown() override { card.Close(); }
    CZKR4Card card;
};

// For each model and each case it can run: fill the selects with a non-black value, build, compare
// the router's entries, apply with clear, then check the registers lane by lane and by walking
// them. The order matters, as the fill has to be in place before the apply for the clear to be
// visible.
TEST_F(RoutingBuilders, RoutesReadBackFromEachModelAndWalkToTheirSources) {
    uint32_t count = 0;
    const vyxsim::SimModel* models = vyxsim::Models(&count);
    for (uint32_t m = 0; m < count; m++) {
        const ZKR4DeviceID id = ZKR4DeviceID(models[m].deviceID);
        SCOPED_TRACE(models[m].name);
        // Fatal, and it ends the whole test and not just this model: nothing after it means
        // anything without an open card. The scoped traces name the model and the case in the
        // failure message.
        ASSERT_TRUE(simtest::OpenModel(card, id));
        for (const Case& c : Cases()) {
            // Channel values count from zero in this comparison, so a model with two channels runs
            // values 0 and 1. The "out ch5" and "in ch6" cases therefore run only on models that
            // have those channels, and show that the builders refuse them even there.
            if (uint32_t(c.channel) >= models[m].channels)
                continue;
            SCOPED_TRACE(c.name);
            // Every select starts non-black, so that the clear is seen too.
            for (uint32_t reg : ClearList())
                ASSERT_TRUE(card.WriteRegister(reg, 0x77777777));
            // Not part of ClearList, so it starts from zero instead of the non-black fill.
            ASSERT_TRUE(card.WriteRegister(142, 0));
            CZKR4SignalRouter router;
            // A wrong result does not stop the case; the routes and registers are still compared,
            // which helps to see what the builder did.
            EXPECT_EQ(c.build(router), c.result);
            // Fatal because the loop below indexes the router by the length of the expected list
            // and dereferences each entry it gets.
            ASSERT_EQ(router.GetNumberOfRoutes(), c.routes.size());
            // Compared field by field, since the expected value is kept in the Route and not in
            // the entry it refers to. Position i has to match, so the order of the adds is tested
            // as well.
            for (size_t i = 0; i < c.routes.size(); i++) {
                const ZKR4RoutingEntry* e = router.GetRoutingEntry(uint32_t(i));
                EXPECT_EQ(e->registerNum, c.routes[i].input.registerNum) << i;
                EXPECT_EQ(e->mask, c.routes[i].input.mask) << i;
                EXPECT_EQ(e->value, c.routes[i].value) << i;
            }
            // The clear skips registers past the model's count: those start black.
            for (uint32_t reg : ClearList()) {
                // The count is one past the last register number, hence the >=. Without this the
                // fill value 0x77 would still be in those lanes and fail the check for black
                // below.
                if (reg >= ZKR4DeviceGetNumberRegisters(id)) {
                    ASSERT_TRUE(card.WriteRegister(reg, 0));
                }
            }
            // The second argument asks for the clear, which has to remove the fill from every lane
            // the case does not route. It also keeps cases apart, as they share one open card.
            ASSERT_TRUE(card.ApplySignalRoute(router, true));

            // Read back: the job's selects (the last write of a field wins), every other lane black.
            std::map<std::pair<uint32_t, uint32_t>, uint32_t> expected;
            // The key is register plus mask, because several selects share a register. Assigning
            // through the index lets a later route to the same field replace an earlier one, just
            // as later register writes do.
            for (const Route& r : c.routes)
                expected[{r.input.registerNum, r.input.mask}] = r.value;
            for (uint32_t reg : ClearList()) {
                // Shifts 0, 8, 16 and 24 give the masks 0xFF, 0xFF00, 0xFF0000 and 0xFF000000. An
                // expected route is found only if its mask is one of these and its register is in
                // ClearList; a select of another shape needs a check of its own, like the key
                // select below.
                for (uint32_t shift = 0; shift < 32; shift += 8) {
                    const uint32_t mask = 0xFFu << shift;
                    auto it = expected.find({reg, mask});
                    uint32_t want = it == expected.end() ? 0 : it->second;
                    EXPECT_EQ((simtest::RegisterValue(card, reg) & mask) >> shift, want)
                        << "register " << reg << " lane " << shift;
                }
            }
            // Checked through its own mask and shift. A case without a key route wants 0, so a 1
            // left over from an earlier key-input case would show up here.
            auto key = expected.find({kKeySource.registerNum, kKeySource.mask});
            EXPECT_EQ(Lane(card, kKeySource), key == expected.end() ? 0u : key->second);

            for (const Walk& w : c.walks) {
                int steps = 0;
                EXPECT_EQ(WalkToSource(card, w.from, &steps), uint32_t(w.source))
                    << "from register " << w.from.registerNum << " mask " << std::hex << w.from.mask;
                // Reports a loop as such. On a loop the walk returns black, and the source
                // comparison alone would only show a wrong source.
                EXPECT_GT(steps, 0);
            }
            // Every output ends somewhere: no select loops.
            for (const ZKR4RoutingEntry* output : {&kSDI1, &kSDI2, &kSDI3, &kSDI4, &kHDMI, &kAnalog}) {
                // Outputs the case does not route are walked too. After the clear they hold 0,
                // which is no widget output, so they end at black after one step.
                int steps = 0;
                WalkToSource(card, *output, &steps);
                EXPECT_GT(steps, 0) << output->registerNum;
            }
        }
    }
}

// Covers the router's limit of 32 entries, appending to a router already in use, and channel
// values the builders have no routes for. No card is needed, as only the router is inspected.
TEST(RoutingBuildersFullRouter, OnlyTheLastAddCounts) {
    CZKR4SignalRouter router;
    // Adds the same select 31 times with different values. The router keeps them all as separate
    // entries, which leaves exactly one free slot.
    for (int i = 0; i < 31; i++)
        router.addWithValue(GetXptLUT3InputSelectEntry(), uint32_t(i));
    // This output needs three routes: HDMI, analog and SDI Out 1, in that order. HDMI takes index
    // 31, the other two no longer fit, and the call returns false with the count at 32.
    EXPECT_FALSE(BuildRoutingTableForOutput(router, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR, false, false, false, false));
    ASSERT_EQ(router.GetNumberOfRoutes(), 32u);
    EXPECT_EQ(router.GetRoutingEntry(31)->registerNum, kHDMI.registerNum);
    EXPECT_EQ(router.GetRoutingEntry(31)->mask, kHDMI.mask);

    // The builders append: what the router held stays in front.
    CZKR4SignalRouter two;
    two.addWithValue(GetXptLUT3InputSelectEntry(), 1);
    EXPECT_TRUE(BuildRoutingTableForInput(two, ZKR4_CHANNEL1, ZKR4_FBF_10BIT_YCBCR, false, false, false, false));
    // The entry added by hand plus one from the builder, since plain YCbCr input without
    // pass-through needs only the frame-buffer select.
    ASSERT_EQ(two.GetNumberOfRoutes(), 2u);
    // 193 is the register of the LUT3 select added by hand, so index 0 still holds it and the
    // builder's route came after.
    EXPECT_EQ(two.GetRoutingEntry(0)->registerNum, 193u);

    // Channels outside the tables route nothing.
    CZKR4SignalRouter none;
    // One router goes through all four calls, so the single count at the end proves that none of
    // them added anything. The calls cover the output builder and each of the three input forms.
    EXPECT_FALSE(BuildRoutingTableForOutput(none, ZKR4Channel(-1), ZKR4_FBF_ARGB, false, false, false, false));
    EXPECT_FALSE(BuildRoutingTableForInput(none, ZKR4_CHANNEL_INVALID, ZKR4_FBF_ARGB, false, false, false, true));
    EXPECT_FALSE(BuildRoutingTableForInput(none, ZKR4Channel(9), ZKR4_FBF_ARGB, false, false, false, false, true));
    EXPECT_FALSE(BuildRoutingTableForInput(none, ZKR4InputSource(0), ZKR4Channel(12), ZKR4_FBF_ARGB, false, false,
                                           false, false, true));
    EXPECT_EQ(none.GetNumberOfRoutes(), 0u);
}

}  // namespace
