// Enumerator and display names of the SDK's enumerations, the crosspoint
// printer and the two stream printers.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "zkr4utils.h"

namespace {

TEST(ZKR4Names, TwoFormNames) {
    // Lambdas without captures convert to this plain function pointer, which lets enumerations of
    // different types share one table. The casts inside them also allow numbers that no enumerator
    // has.
    struct Case { std::string (*fn)(int32_t, bool); int32_t value; const char* name; const char* display; };
    auto ch = [](int32_t v, bool f) { return ZKR4ChannelToString(ZKR4Channel(v), f); };
    auto st = [](int32_t v, bool f) { return ZKR4StandardToString(ZKR4Standard(v), f); };
    auto fb = [](int32_t v, bool f) { return ZKR4FrameBufferFormatToString(ZKR4FrameBufferFormat(v), f); };
    auto fg = [](int32_t v, bool f) { return ZKR4FrameGeometryToString(ZKR4FrameGeometry(v), f); };
    auto fr = [](int32_t v, bool f) { return ZKR4FrameRateToString(ZKR4FrameRate(v), f); };
    auto rs = [](int32_t v, bool f) { return ZKR4ReferenceSourceToString(ZKR4ReferenceSource(v), f); };
    auto rw = [](int32_t v, bool f) { return ZKR4RegisterWriteModeToString(ZKR4RegisterWriteMode(v), f); };
    auto xp = [](int32_t v, bool f) { return ZKR4CrosspointIDToString(ZKR4CrosspointID(v), f); };
    // Next to ordinary values the rows probe the edges: a number past the last entry or below zero
    // gives an empty string in both forms. Gaps inside a range differ: frame buffer format 23 has
    // a placeholder name, while crosspoint 3 gives an empty string.
    const Case cases[] = {
        {ch, 0, "ZKR4_CHANNEL1", "Ch1"}, {ch, 7, "ZKR4_CHANNEL8", "Ch8"}, {ch, 8, "", ""}, {ch, -1, "", ""},
        {st, 0, "ZKR4_STANDARD_1080", "1080i"}, {st, 5, "ZKR4_STANDARD_2K", "2K"}, {st, 6, "", ""},
        {fb, 24, "ZKR4_FBF_10BIT_RAW_RGB", "10 Bit Raw RGB"}, {fb, 25, "ZKR4_FBF_10BIT_RAW_YCBCR", "10 Bit Raw YCbCr"},
        {fb, 23, "ZKR4_FBF_UNUSED_23", "Unknown 23"}, {fb, 12, "ZKR4_FBF_24BIT_RGB", "8 Bit RGB"},
        {fb, 1, "ZKR4_FBF_8BIT_YCBCR", "8 Bit YCbCr - UYVY"}, {fb, 26, "", ""}, {fb, -3, "", ""},
        {fg, 0, "ZKR4_FG_1920x1080", "1920x1080"}, {fg, 17, "ZKR4_FG_4x2048x1080", "4x2048x1080"}, {fg, 18, "", ""},
        {fr, 0, "ZKR4_FRAMERATE_UNKNOWN", "Unknown"}, {fr, 12, "ZKR4_FRAMERATE_11988", "119.88"},
        {fr, 18, "ZKR4_FRAMERATE_1798", "17.98"}, {fr, 19, "", ""},
        {rs, 0, "ZKR4_REFERENCE_EXTERNAL", "Reference In"}, {rs, 11, "ZKR4_REFERENCE_INPUT8", "Input 8"},
        {rs, 12, "", ""}, {rw, 2, "ZKR4_REGWRITE_IMMEDIATE", "Immediate"}, {rw, 3, "", ""},
        {xp, 0, "ZKR4_XptBlack", "Black"}, {xp, 255, "ZKR4_XptRuntimeCalc", "Runtime Calc"}, {xp, 3, "", ""},
        {xp, 256, "", ""}, {xp, 11, "ZKR4_XptDuallinkOut", "DL Out"}, {xp, 28, "ZKR4_XptDuallinkOut2", "DL Out 2"},
        {xp, 225, "ZKR4_XptLUT8Out", "LUT 8 Out"}, {xp, 195, "ZKR4_XptHDMIInQ4RGB", "HDMI In Q4 RGB"},
        {xp, 111, "ZKR4_Xpt425Mux4BYUV", "425Mux4BYUV"}, {xp, 240, "ZKR4_XptFrameBuffer1_425RGB", "425FB 1 RGB"},
        {xp, 24, "ZKR4_XptHalvo1SecondConverter", "Halvo 1 2nd Conv"},
    };
    for (const auto& c : cases) {
        // False asks for the enumerator's own name and true for the display text. Both are checked
        // for each row, since one form can be wrong while the other is right.
        EXPECT_EQ(c.fn(c.value, false), c.name) << c.value;
        EXPECT_EQ(c.fn(c.value, true), c.display) << c.value;
    }
    EXPECT_EQ(frameBufferFormatString(ZKR4FrameBufferFormat(7)), "10 Bit RGB - DPX compatible");
    EXPECT_EQ(frameBufferFormatString(ZKR4FrameBufferFormat(26)), "");

    // Every rate's enumerator name is the display name without its point.
    for (int r = 1; r < 19; ++r) {
        std::string d = ZKR4FrameRateToString(ZKR4FrameRate(r), true);
        // Rate 12 reads 119.88 and becomes 11988. Each display name in this range must contain a
        // point: without one, find returns npos and erase throws. That is why the loop starts at
        // 1, as rate 0 is displayed as Unknown.
        d.erase(d.find('.'), 1);
        EXPECT_EQ(ZKR4FrameRateToString(ZKR4FrameRate(r), false), "ZKR4_FRAMERATE_" + d);
    }
    // 161 named crosspoints in 0-255, each name distinct.
    std::set<std::string> names;
    // Running on to 299 also covers numbers above 255; any name returned there would raise the
    // count.
    for (int v = 0; v < 300; ++v)
        if (!ZKR4CrosspointIDToString(ZKR4CrosspointID(v), false).empty())
            names.insert(ZKR4CrosspointIDToString(ZKR4CrosspointID(v), true));
    EXPECT_EQ(names.size(), 161u);
}

TEST(ZKR4Names, InputsAndOutputsFollowTheVariantsNumbering) {
    // One number is read as an input and as an output, because the two enumerations are numbered
    // independently. The display texts are pinned as they stand, including the space in SDI 1 that
    // SDI3 and SDI8 lack.
    struct Case { int32_t value; const char* in; const char* inDisplay; const char* out; const char* outDisplay; };
#ifdef ZKR4_DIALVO
    const Case cases[] = {
        {0, "ZKR4_INPUTSOURCE_ANALOG", "Analog", "ZKR4_OUTPUTDESTINATION_ANALOG", "Analog"},
        {1, "ZKR4_INPUTSOURCE_HDMI", "HDMI", "ZKR4_OUTPUTDESTINATION_HDMI", "HDMI"},
        {2, "ZKR4_INPUTSOURCE_SDI1", "SDI1", "ZKR4_OUTPUTDESTINATION_SDI1", "SDI 1"},
        {9, "ZKR4_INPUTSOURCE_SDI8", "SDI8", "ZKR4_OUTPUTDESTINATION_SDI8", "SDI8"},
        {10, "", "", "", ""},
    };
#else
    // Inputs and outputs part ways here: 5 is a dual-link input but the HDMI 1.4 output. Outputs
    // also end earlier, at 18, so 25 names an input and gives an empty string as an output.
    const Case cases[] = {
        {0, "ZKR4_INPUTSOURCE_SDI1", "SDI1", "ZKR4_OUTPUTDESTINATION_SDI1", "SDI 1"},
        {2, "ZKR4_INPUTSOURCE_SDI2", "SDI2", "ZKR4_OUTPUTDESTINATION_SDI2", "SDI 2"},
        {5, "ZKR4_INPUTSOURCE_DUALLINK2", "SDI2 DL", "ZKR4_OUTPUTDESTINATION_HDMI_14", "HDMI 1.4"},
        {7, "ZKR4_INPUTSOURCE_SDI4", "SDI4", "ZKR4_OUTPUTDESTINATION_SDI3", "SDI3"},
        {18, "ZKR4_INPUTSOURCE_SDI5_DS2", "SDI5 DS2", "ZKR4_OUTPUTDESTINATION_DUALLINK8", "SDI8 DL"},
        {25, "ZKR4_INPUTSOURCE_DUALLINK8", "SDI8 DL", "", ""},
        {26, "", "", "", ""},
    };
#endif
    for (const auto& c : cases) {
        EXPECT_EQ(ZKR4InputSourceToString(ZKR4InputSource(c.value), false), c.in);
        EXPECT_EQ(ZKR4InputSourceToString(ZKR4InputSource(c.value), true), c.inDisplay);
        EXPECT_EQ(ZKR4OutputDestinationToString(ZKR4OutputDestination(c.value), false), c.out);
        EXPECT_EQ(ZKR4OutputDestinationToString(ZKR4OutputDestination(c.value), true), c.outDisplay);
    }
}

TEST(ZKR4Names, OneFormNames) {
    struct Case { int32_t value; const char* text; };
    // The numbering has gaps, so 31 gives an empty string although it lies between named formats,
    // just as 0, 117 and -1 do.
    const Case formats[] = {{0, ""}, {31, ""}, {117, ""}, {-1, ""}, {17, "720p 50"}, {1, "1080i 50.00"},
                            {64, "1556psf 2K 14.98"}, {112, "2048x1080p 29.97"}, {116, "2048x1080p 48.00a"}};
    for (const auto& c : formats) EXPECT_EQ(ZKR4VideoFormatToString(ZKR4VideoFormat(c.value)), c.text) << c.value;
    // 41 is the enumeration's own count and has a text, <invalid>; numbers beyond it or below zero
    // give an empty string.
    const Case interrupts[] = {{0, "eOutput1"}, {28, "eHDMIRxV2HotplugDetect"}, {40, "eOutput8"}, {41, "<invalid>"},
                               {42, ""}, {-1, ""}};
    for (const auto& c : interrupts) EXPECT_EQ(ZKR4InterruptEnumToString(_INTERRUPT_ENUMS_(c.value)), c.text);
    // Capture and playout numbers are interleaved, not grouped by channel. The last row is the
    // fallback: 18, the INVALID entry, reads as Playout 1 rather than as an empty string.
    const Case crosspoints[] = {{3, "Capture 2"}, {6, "Playout 3"}, {4, "Playout 1"}, {2, "Capture 1"},
                                {17, "Capture 8"}, {13, "Playout 8"}, {18, "Playout 1"}};
    for (const auto& c : crosspoints) EXPECT_EQ(ZKR4CrosspointToString(ZKR4Crosspoint(c.value)), c.text);
}

TEST(ZKR4Names, StreamPrinters) {
    std::ostringstream d;
    d << ZKR4FormatDescriptor{1080, 1920, 1280, 0};
    EXPECT_EQ(d.str(), "1080 lines, 1920 pixels/line, 1280 longwords/line, 1st video line=0");
    std::ostringstream r;
    // The initialiser order is DBB, Low, High, but the text shows HI before LO, so 0xABCD must
    // appear last. The 255 that follows proves that the stream is back in decimal; otherwise it
    // would print as ff.
    r << RP188_STRUCT{0x12, 0xABCD, 0} << ' ' << 255;
    EXPECT_EQ(r.str(), "RP188 DBB=0x00000012, HI=0x00000000, LO=0000abcd 255");
    // The fill character is not restored: it stays '0' after printing, and a later setw on the
    // same stream pads with zeros unless the caller sets its own fill.
    EXPECT_EQ(r.fill(), '0');
}

}  // namespace
