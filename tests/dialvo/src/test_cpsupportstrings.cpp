// Label texts and display states of inputs, reference, frame buffer and outputs.
#include <gtest/gtest.h>

#include <QLabel>

#include "panetestutil.h"

using panetest::SupportFixture;

namespace {

// The cast checks no range, so the tables below can also hand in numbers with no named format,
// such as -3 and 500.
ZKR4VideoFormat VF(int v) { return ZKR4VideoFormat(v); }

TEST(CpSupportNames, FormatAndFrameBufferNames) {
    // The rows sit on both sides of the gaps in the numbering: 30 has a name and 31 is empty, 37
    // has a name and 38 is empty, 116 has a name and 117 is empty. A negative number reads "No
    // Video" like 0, while one past the end gives an empty text.
    const std::pair<int, const char*> formats[] = {
        {0, "No Video"},   {1, "1080i25"},        {18, "1080p50b"},    {25, "1080p60a"}, {30, "1080sf30"},
        {31, ""},          {32, "525i29.97"},     {37, "625sf25"},     {38, ""},         {63, ""},
        {64, "2K1556sf14.98"}, {68, "2K1556sf25"}, {69, ""},           {79, ""},         {80, "UHDsf23.98"},
        {99, "4Ksf30"},    {109, "4Kp120"},       {116, "2Kp48"},      {117, ""},        {500, ""},
        {-3, "No Video"}};
    // The number is streamed into the failure text because two empty or wrong names would not tell
    // which row broke.
    for (const auto& f : formats)
        EXPECT_EQ(CpSupport::VideoFormatName(VF(f.first)), f.second) << f.first;
    const std::pair<int, const char*> buffers[] = {{0, "YUV-10"},    {1, "YUV-8"},   {7, "RGB-10"},
                                                   {17, "ProRes-YUV"}, {23, "??"},   {24, "RAW-10"},
                                                   {26, "None"},     {27, ""},       {-1, ""}};
    for (const auto& b : buffers)
        EXPECT_EQ(CpSupport::FrameBufferFormatName(ZKR4FrameBufferFormat(b.first)), b.second) << b.first;
}

// States 0 and 4 share one colour, and 2, 5 and -1 share another, so a number outside the known
// states is drawn like state 2 and not like a normal one.
TEST(CpSupportNames, ColoursOfStates) {
    const std::pair<int, const char*> states[] = {{0, "color: rgb(72,147,189)"}, {1, "color: rgb(148,208,154)"},
                                                  {2, "color: rgb(165,80,80)"},  {3, "color: rgb(100,100,100)"},
                                                  {4, "color: rgb(72,147,189)"}, {5, "color: rgb(165,80,80)"},
                                                  {-1, "color: rgb(165,80,80)"}};
    for (const auto& s : states)
        EXPECT_EQ(CpSupport::FormatLabelAttributes(ItemStateType(s.first)), s.second) << s.first;
    // Only the value 2 gets the red text; 0 and 1 must stay the same grey.
    EXPECT_EQ(CpSupport::FbTextFormatAttributes(2), "color: rgb(237,96,96)");
    EXPECT_EQ(CpSupport::FbTextFormatAttributes(1), "color: rgb(200,200,200)");
    EXPECT_EQ(CpSupport::FbTextFormatAttributes(0), "color: rgb(200,200,200)");
}

TEST(CpSupportNames, SmallTextFunctions) {
    // The marker goes in front of the hyphen, not at the end: RGB-10 becomes RGBs-10, so the bit
    // depth stays last.
    EXPECT_EQ(CpSupport::AddSmpteRangeFormatMarker("RGB-10"), "RGBs-10");
    EXPECT_EQ(CpSupport::AddSmpteRangeFormatMarker("RGBA-8"), "RGBAs-8");
    EXPECT_EQ(CpSupport::AddSmpteRangeFormatMarker("RGB"), "RGsB");
    // Only a closing a or b is taken off. A name that ends in a digit, such as 1080sf25, comes
    // back unchanged.
    EXPECT_EQ(CpSupport::StripFormatMarker("1080p50b"), "1080p50");
    EXPECT_EQ(CpSupport::StripFormatMarker("1080p60a"), "1080p60");
    EXPECT_EQ(CpSupport::StripFormatMarker("1080sf25"), "1080sf25");
    // For these formats the name is replaced as a whole and not extended: the start text "x" has
    // nothing in common with the result.
    const std::pair<int, const char*> levelB[] = {{23, "1080p50b"}, {24, "1080p59.94b"}, {25, "1080p60b"},
                                                  {110, "2Kp60b"},  {111, "2Kp59.94b"},  {114, "2Kp50b"}};
    for (const auto& l : levelB) {
        QString text = "x";
        // The text is an in-out argument, so it is set to "x" again before the second call.
        // Otherwise the result of the first call would hide whether the false flag leaves the text
        // alone.
        CpSupport::AdjustFormatStringIfLevelB(VF(l.first), true, text);
        EXPECT_EQ(text, l.second);
        text = "x";
        CpSupport::AdjustFormatStringIfLevelB(VF(l.first), false, text);
        EXPECT_EQ(text, "x");
    }
    QString other = "y";
    // Format 18 is itself named 1080p50b, yet the function leaves its text alone even with the
    // flag set.
    CpSupport::AdjustFormatStringIfLevelB(VF(18), true, other);
    EXPECT_EQ(other, "y");
}

// Joins the pane fixture, which brings UseDevice, state, info and support, with the googletest
// base class. Each TEST_F gets a new object, but inside one test the settings pile up, so the
// order of the blocks below matters.
struct Strings : SupportFixture, ::testing::Test {};

// Each call returns the label text and writes the display state through st. The state compares the
// input with the primary format, so both must be set before the call.
TEST_F(Strings, InputLabels) {
    UseDevice(DEVICE_ID_PELM3G);  // two SDI inputs, an input converter
    state.videoFormat = VF(1);    // 1080i25
    // Both inputs need a transport other than 0, because 0 turns the label into "Disabled"
    // whatever format is present.
    state.inputTransportType[0] = state.inputTransportType[1] = ZKR4SDITransportType(1);
    ItemStateType st;

    state.inputVideoFormat[0] = VF(1);
    EXPECT_EQ(support.GetInputVideoFormatString(ZKR4InputVideoSelect(0), st), "1080i25");
    EXPECT_EQ(st, kItemStateNormal);

    // A mismatch changes only the state. The text still names what arrives, 1080p25, and not the
    // primary 1080i25.
    state.inputVideoFormat[1] = VF(10);
    EXPECT_EQ(support.GetInputVideoFormatString(ZKR4InputVideoSelect(1), st), "1080p25");
    EXPECT_EQ(st, kItemStateMismatch);

    // An SDI input used as an output reads "Disabled" in grey.
    state.inputTransportType[0] = ZKR4SDITransportType(0);
    EXPECT_EQ(support.GetInputVideoFormatString(ZKR4InputVideoSelect(0), st), "Disabled");
    EXPECT_EQ(st, kItemStateDisabled);
    // Puts the input back in use; with transport 0 left in place the next checks would meet
    // "Disabled" again.
    state.inputTransportType[0] = ZKR4SDITransportType(1);

    // The dual-link pair labels input 1 and shows a level-B reading as the primary.
    state.inputVideoSelect = ZKR4InputVideoSelect(5);
    // On its own 18 is named 1080p50b, so the expected 1080i25 can only have come from the primary
    // format.
    state.inputVideoFormat[0] = VF(18);
    EXPECT_EQ(support.GetInputVideoFormatString(ZKR4InputVideoSelect(5), st), "1080i25");
    EXPECT_EQ(st, kItemStateNormal);

    // Past the device's inputs: nothing.
    EXPECT_EQ(support.GetInputVideoFormatString(ZKR4InputVideoSelect(3), st), "");
    // The state is written even when the text is empty. A caller that reuses st, as here, would
    // otherwise keep the Normal of the call before.
    EXPECT_EQ(st, kItemStateMismatch);

    state.online = false;
    state.inputVideoSelect = ZKR4InputVideoSelect(0);
    // Input and primary agree again as in the first check, which gave Normal, so the mismatch
    // comes from the device being offline.
    state.inputVideoFormat[0] = VF(1);
    support.GetInputVideoFormatString(ZKR4InputVideoSelect(0), st);
    EXPECT_EQ(st, kItemStateMismatch);
}

// The status text is a transport prefix followed by a suffix for the pixel format. It is built up
// here one setting at a time, and the last step shows what removes all of it.
TEST_F(Strings, SdiInputStatus) {
    UseDevice(DEVICE_ID_PELM3G);
    info.canDualLink = true;
    info.canStereoIn = true;
    // A format must be present first: with format 0 the text is empty whatever the transport is.
    state.inputVideoFormat[0] = VF(1);
    // The closing space belongs to the prefix, since a suffix follows it directly: "DL " and "RGB"
    // make "DL RGB". Transport 6 is the one non-empty prefix without it, and 9 reads the same as
    // 1.
    const std::pair<int, const char*> transports[] = {{1, "1.5G "}, {2, "3Ga "}, {3, "DL "},     {4, "3Gb "},
                                                      {5, "QL "},   {6, "DL 3Gb"}, {7, "QL 3Ga "}, {8, "QL 3Gb "},
                                                      {9, "1.5G "}, {0, ""}};
    for (const auto& t : transports) {
        state.inputTransportType[0] = ZKR4SDITransportType(t.first);
        EXPECT_EQ(support.GetSdiInStatusString(0), t.second) << t.first;
    }
    state.inputTransportType[0] = ZKR4SDITransportType(3);
    state.sdiInputFormatSelect[0] = ZKR4SDIInputFormatSelect(1);
    state.sdiInputRGBRange[0] = ZKR4RGBRangeMode(1);
    EXPECT_EQ(support.GetSdiInStatusString(0), "DL RGB");
    // Range 2 adds the s marker to the suffix, while range 1 leaves plain RGB.
    state.sdiInputRGBRange[0] = ZKR4RGBRangeMode(2);
    EXPECT_EQ(support.GetSdiInStatusString(0), "DL RGBs");
    // The 3D select replaces the RGB suffix. The range is still 2 from the step before and leaves
    // no trace in the text.
    state.sdiInputFormatSelect[0] = ZKR4SDIInputFormatSelect(2);
    EXPECT_EQ(support.GetSdiInStatusString(0), "DL 3D");
    // Transport, select and range all stay set, so this shows that a lost signal alone clears the
    // text.
    state.inputVideoFormat[0] = VF(0);
    EXPECT_EQ(support.GetSdiInStatusString(0), "");
}

TEST_F(Strings, HdmiInputTexts) {
    UseDevice(DEVICE_ID_TULQXT);
    EXPECT_EQ(support.GetHdmiInProtocolString(2), "HDMI In");
    // With no input format set yet the status is empty, although the protocol text already names
    // the connector.
    EXPECT_EQ(support.GetHdmiInStatusString(2), "");
    state.inputVideoFormat[2] = VF(10);
    state.hdmiInIsDVI = 1;
    EXPECT_EQ(support.GetHdmiInProtocolString(2), "DVI In");
    const struct {
        uint32_t rgb, tenBit;
        const char* text;
    } cases[] = {{1, 1, "RGB 10Bit"}, {1, 0, "RGB 8Bit"}, {0, 1, "YCbCr 10Bit"}, {0, 0, "YCbCr 8Bit"}};
    // hdmiInIsDVI is still 1 from above, so the four texts also show that DVI changes the protocol
    // name and not the colour and depth text.
    for (const auto& c : cases) {
        state.hdmiInIsRGB = c.rgb;
        state.hdmiInIs10Bit = c.tenBit;
        EXPECT_EQ(support.GetHdmiInStatusString(2), c.text);
    }
}

TEST_F(Strings, ReferenceTexts) {
    UseDevice(DEVICE_ID_PELM3G);
    state.videoFormat = VF(1);
    // The secondary format differs from the primary, so the checks below can tell a reference that
    // fits one from a reference that fits the other.
    state.secondaryVideoFormat = VF(5);
    ItemStateType st;
    state.referenceVideoFormat = VF(1);
    EXPECT_EQ(support.GetGenlockFormatString(st), "1080i25");
    EXPECT_EQ(st, kItemStateNormal);
    // Reference format 5 equals the secondary format and not the primary, which gives Converted in
    // place of Normal.
    state.referenceVideoFormat = VF(5);
    support.GetGenlockFormatString(st);
    EXPECT_EQ(st, kItemStateConverted);
    state.referenceVideoFormat = VF(0);
    EXPECT_EQ(support.GetGenlockFormatString(st), "No Video");
    EXPECT_EQ(st, kItemStateMismatch);

    EXPECT_EQ(support.GetReferenceInProtocolString(), "Ref In");
    // The flag switches two texts at once: the connector name becomes "LTC In", and the format
    // text becomes a time code in place of a video format.
    state.ltcOnRefIn = true;
    EXPECT_EQ(support.GetReferenceInProtocolString(), "LTC In");
    // LTC expected on the reference input but absent.
    EXPECT_EQ(support.GetReferenceInFormatString(st), "00:00:00:00");
    EXPECT_EQ(st, kItemStateMismatch);

    // Sources name their connector; without a card no genlock is good.
    const std::pair<int, const char*> sources[] = {{0, "Ref In"},   {1, "SDI In 1"},  {2, "SDI In 2"},
                                                   {3, "Freerun"},  {4, "Analog In"}, {5, "HDMI In"},
                                                   {6, ""}};
    // Source 3 has a name but no connector, and 6 lies past the list and is empty.
    for (const auto& s : sources) {
        EXPECT_EQ(support.GetGenlockStatusString(ZKR4ReferenceSource(s.first), st), s.second);
        EXPECT_EQ(st, kItemStateMismatch);
    }
}

TEST_F(Strings, FrameBufferText) {
    UseDevice(DEVICE_ID_TULQ4K);
    state.videoFormat = VF(10);  // 1080p25
    state.frameBufferFormat1 = ZKR4FrameBufferFormat(0);
    // Two frames per vertical count only with a raw frame buffer: with format 0 the name stays
    // 1080p25.
    state.framesPerVertical = 2;
    EXPECT_EQ(support.GetMacroVideoFormatString(), "1080p25");
    // Raw changes both parts of the name. 1080p25 becomes UHD in size, and the rate is 25 times
    // framesPerVertical: 50 with two frames, 25 with one.
    state.frameBufferFormat1 = ZKR4FrameBufferFormat(24);  // raw
    EXPECT_EQ(support.GetMacroVideoFormatString(), "UHDp50");
    state.framesPerVertical = 1;
    EXPECT_EQ(support.GetMacroVideoFormatString(), "UHDp25");
    const struct {
        int format;
        const char* text;
    } doubled[] = {{5, "720p120"}, {4, "720p119.88"}, {9, "UHDp60"}, {8, "UHDp59.94"}, {12, "UHDp48"},
                   {11, "UHDp47.96"}, {17, "720p100"}, {14, "4Kp48"}, {23, "UHDp100"}};
    state.framesPerVertical = 2;
    // The frame buffer is still raw, so each rate is doubled, as 59.94 to 119.88. The 720p rows
    // keep their size and change only the rate.
    for (const auto& d : doubled) {
        state.videoFormat = VF(d.format);
        EXPECT_EQ(support.GetMacroVideoFormatString(), d.text) << d.format;
    }
    // framesPerVertical stays 2, so the plain name shows that leaving raw is enough to undo the
    // doubling. The b marker is kept in this text.
    state.frameBufferFormat1 = ZKR4FrameBufferFormat(0);
    state.videoFormat = VF(18);
    EXPECT_EQ(support.GetMacroVideoFormatString(), "1080p50b");
}

// Earlier settings stay in place as the test goes on, so each later message must win over the
// conditions already present. From strongest to weakest the order is: no video processing, an
// unsupported format, capture mode, desktop mode, then the checks of the pictures themselves.
TEST_F(Strings, KeyerMessages) {
    UseDevice(DEVICE_ID_PELM3G);
    info.canVideoProcess = true;
    state.videoFormat = VF(1);
    state.defaultVideoOutMode = DefaultVideoOutMode(1);
    state.frameBufferFormat1 = ZKR4FrameBufferFormat(2);  // RGBA-8
    state.frameBufferFormat2 = ZKR4FrameBufferFormat(2);
    // Starts at a value that none of the checks expects, so a call that forgot to write the
    // severity would be noticed.
    int severity = -1;

    state.dskMode = ZKR4DSKMode(0);
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "");
    EXPECT_EQ(severity, 0);

    state.dskMode = ZKR4_DSKMODE_GRAPHIC_OVER_FB;
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "Background frame buffer format is RGB");
    EXPECT_EQ(severity, 1);

    // An empty message has two meanings, told apart by the severity: 2 when a keyer mode is on and
    // nothing stands against it, 0 when the keyer is off.
    state.frameBufferFormat1 = ZKR4FrameBufferFormat(0);  // YUV background
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "");
    EXPECT_EQ(severity, 2);

    // The roles swap in this mode: the frame buffer is now the foreground. The YUV-10 buffer that
    // was fine as background now fails because it carries no alpha.
    state.dskMode = ZKR4_DSKMODE_FB_OVER_VIDEOIN;  // foreground YUV-10: no alpha
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "Foreground video does not have alpha channel");
    EXPECT_EQ(severity, 1);

    state.frameBufferFormat1 = ZKR4FrameBufferFormat(2);
    // RGBA-8 settles the alpha question, so the next check is reached: the input is the background
    // here and must fit the primary format. Format 10 against 1 is refused, 1 against 1 passes.
    state.inputVideoFormat[0] = VF(10);
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "Background video input is bad");
    state.inputVideoFormat[0] = VF(1);
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "");
    EXPECT_EQ(severity, 2);

    state.defaultVideoOutMode = DefaultVideoOutMode(0);
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "Board is in Macintosh Desktop mode");
    // defaultVideoOutMode is still 0. The desktop message goes away only because
    // streamingApplication now holds this value.
    state.streamingApplication = 0x456E4772;
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "");

    state.channel1Mode = ZKR4_MODE_CAPTURE;
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "Board is in capture mode");
    // The severity does not follow from the text: this message comes with 0, the messages about
    // formats and alpha with 1.
    EXPECT_EQ(severity, 0);

    // channel1Mode is still capture, so this also shows that the format is judged before the mode.
    state.videoFormat = VF(85);
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "Keyer does not support 4K video formats");
    EXPECT_EQ(severity, 1);
    state.videoFormat = VF(18);
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "Keyer does not support this dual-link format");

    // Format 18 and capture mode are both still set. Without video processing neither is reported,
    // and the severity falls back to 0.
    info.canVideoProcess = false;
    EXPECT_EQ(support.GetDSKWarningMessage(severity), "");
    EXPECT_EQ(severity, 0);
}

TEST_F(Strings, SdiOutputLabels) {
    UseDevice(DEVICE_ID_PELM3G);  // widget 36: outputs show the secondary format
    // Both the primary and the output format are set together; a test that changed one alone would
    // describe a different device state.
    state.videoFormat = state.outputVideoFormat = VF(1);
    state.outputTransportType[0] = ZKR4SDITransportType(1);
    ItemStateType st;
    // Set to true beforehand so that EXPECT_FALSE proves the call writes the flag.
    bool warning = true;
    EXPECT_EQ(support.GetSdiOutFormatString(0, st, warning), "1080i25");
    EXPECT_EQ(st, kItemStateNormal);
    EXPECT_FALSE(warning);

    // A secondary format the primary cannot be converted to keeps state 1 and warns.
    state.sdiOutputSelect[0] = ZKR4OutputVideoSelect(1);
    state.secondaryVideoFormat = VF(4);  // 720p59.94 from 1080i25
    EXPECT_EQ(support.GetSdiOutFormatString(0, st, warning), "720p59.94");
    EXPECT_EQ(st, kItemStateConverted);
    EXPECT_TRUE(warning);
    // No secondary format at all warns as well, just like one that cannot be made from the
    // primary.
    state.secondaryVideoFormat = VF(0);
    support.GetSdiOutFormatString(0, st, warning);
    EXPECT_TRUE(warning);

    state.outputTransportType[0] = ZKR4SDITransportType(0);
    EXPECT_EQ(support.GetSdiOutFormatString(0, st, warning), "Disabled");
    EXPECT_EQ(st, kItemStateDisabled);
    EXPECT_FALSE(warning);

    state.online = false;
    // The select still points at the secondary format, which is 0, yet the label names the primary
    // 1080i25.
    state.outputTransportType[0] = ZKR4SDITransportType(1);
    EXPECT_EQ(support.GetSdiOutFormatString(0, st, warning), "1080i25");
    EXPECT_EQ(st, kItemStateMismatch);
    state.online = true;

    state.sdiOutputSelect[0] = ZKR4OutputVideoSelect(0);
    // With the select back on the primary, crop2K alone turns the state from Normal to Cropped.
    state.crop2K = true;
    support.GetSdiOutFormatString(0, st, warning);
    EXPECT_EQ(st, kItemStateCropped);
    state.crop2K = false;

    state.videoFormat = state.outputVideoFormat = VF(21);  // intermediate only
    support.GetSdiOutFormatString(0, st, warning);
    EXPECT_TRUE(warning);

    // A 4K primary shows its quarter; a high-rate one with output 1 on 2 warns.
    state.videoFormat = state.outputVideoFormat = VF(100);
    state.sdiOutputSelect[0] = ZKR4OutputVideoSelect(2);
    state.outputTransportType[1] = ZKR4SDITransportType(2);
    // The question is about index 1, while the select that causes the warning belongs to index 0.
    // Format 100 is UHDp50, and a quarter of it is 1080p50.
    EXPECT_EQ(support.GetSdiOutFormatString(1, st, warning), "1080p50");
    EXPECT_TRUE(warning);
}

TEST_F(Strings, SdiOutputStatus) {
    UseDevice(DEVICE_ID_TULQ4K);
    info.canStereoOut = info.canRGBAlphaOut = info.canDualLink = true;
    // The list is not the same as for inputs: 6 reads "3Gb " here and "DL 3Gb" there, and 9 is
    // empty here but "1.5G " there.
    const std::pair<int, const char*> transports[] = {{1, "1.5G "}, {2, "3Ga "},    {3, "DL "},     {4, "3Gb "},
                                                      {5, "QL "},   {6, "3Gb "},    {7, "QL 3Ga "}, {8, "QL 3Gb "},
                                                      {0, ""},      {9, ""}};
    for (const auto& t : transports) {
        state.outputTransportType[1] = ZKR4SDITransportType(t.first);
        EXPECT_EQ(support.GetSdiOutStatusString(1), t.second) << t.first;
    }
    state.outputTransportType[1] = ZKR4SDITransportType(3);
    const struct {
        int select, range;
        const char* text;
    } selects[] = {{4, 0, "DL 3D"}, {3, 0, "DL V+K"}, {2, 1, "DL RGB"}, {2, 2, "DL RGBs"}, {1, 0, "DL "}};
    // The select chooses the suffix, and select 1 adds none, which leaves the bare "DL ". The
    // range matters to the RGB rows and is written at index 0, although the label asked for is
    // index 1.
    for (const auto& s : selects) {
        state.sdiOutputSelect[1] = ZKR4OutputVideoSelect(s.select);
        state.sdiOutputRGBRange[0] = ZKR4RGBRangeMode(s.range);
        EXPECT_EQ(support.GetSdiOutStatusString(1), s.text) << s.select;
    }
    // The fifth connector follows output 1's select.
    state.outputTransportType[4] = ZKR4SDITransportType(1);
    state.sdiOutputSelect[0] = ZKR4OutputVideoSelect(3);
    EXPECT_EQ(support.GetSdiOutStatusString(4), "1.5G V+K");
}

TEST_F(Strings, MonitorOutputOnFourKDevice) {
    UseDevice(DEVICE_ID_TULQ4K);  // widget 59
    state.videoFormat = state.outputVideoFormat = VF(85);  // UHDp25
    ItemStateType st;
    bool warning = true;
    // The monitor connector shows a quarter-size picture at the same rate: UHDp25 becomes 1080p25
    // and 4Kp25 becomes 2Kp25.
    EXPECT_EQ(support.GetSdiOutFormatString(4, st, warning), "1080p25");
    state.videoFormat = state.outputVideoFormat = VF(91);  // 4Kp25
    EXPECT_EQ(support.GetSdiOutFormatString(4, st, warning), "2Kp25");
    EXPECT_EQ(st, kItemStateNormal);
    EXPECT_FALSE(warning);
    state.online = false;
    // This function answers "Disabled" for an offline device, where the output label in
    // SdiOutputLabels keeps the format name and changes only the state.
    EXPECT_EQ(support.GetSdiOutMonFormatString(4, st, warning), "Disabled");
}

TEST_F(Strings, HdmiOutputLabels) {
    UseDevice(DEVICE_ID_PELM3G);  // HDMI version 1
    state.videoFormat = state.outputVideoFormat = VF(28);  // 1080sf25
    ItemStateType st;
    bool warning = false;
    EXPECT_EQ(support.GetHdmiOutFormatString(st, warning), "1080sf25");
    EXPECT_EQ(st, kItemStateNormal);
    // State and warning are independent: the state is Normal while the warning is set.
    EXPECT_TRUE(warning);  // PsF on version 1
    state.videoFormat = state.outputVideoFormat = VF(1);
    support.GetHdmiOutFormatString(st, warning);
    EXPECT_FALSE(warning);

    state.hdmiOutputSelect = ZKR4OutputVideoSelect(1);
    state.secondaryVideoFormat = VF(18);  // level B on version 1
    // The level B name 1080p50b is shown without its marker, but the format still causes the
    // warning.
    EXPECT_EQ(support.GetHdmiOutFormatString(st, warning), "1080p50");
    EXPECT_EQ(st, kItemStateConverted);
    EXPECT_TRUE(warning);

    UseDevice(DEVICE_ID_TULQ4K);  // version 2, widget 59
    // One primary format, UHDp50, gives three labels: select 10 halves the rate to UHDp25, 0 shows
    // it unchanged, and 3 shows the quarter 1080p50.
    state.hdmiOutputSelect = ZKR4OutputVideoSelect(10);
    state.videoFormat = state.outputVideoFormat = VF(100);
    EXPECT_EQ(support.GetHdmiOutFormatString(st, warning), "UHDp25");
    state.hdmiOutputSelect = ZKR4OutputVideoSelect(0);
    EXPECT_EQ(support.GetHdmiOutFormatString(st, warning), "UHDp50");
    state.hdmiOutputSelect = ZKR4OutputVideoSelect(3);
    EXPECT_EQ(support.GetHdmiOutFormatString(st, warning), "1080p50");
}

TEST_F(Strings, HdmiOutputStatusAndProtocol) {
    const struct {
        uint32_t status;
        int ctrl;
        uint32_t dvi;
        int range;
        // With status 0 the text comes from the control value: 2 gives the same RGBs-10 as status
        // 2, and 0 gives "Auto Detect". Range 0 adds the s marker to RGB texts and leaves YUV ones
        // alone. Under DVI the rows for status 2 and 3 both read RGBA-8.
        const char* text;
    } cases[] = {{0, 0, 0, 1, "Auto Detect"}, {1, 0, 0, 1, "RGBA-8"}, {2, 0, 0, 1, "RGB-10"},
                 {2, 0, 0, 0, "RGBs-10"},     {3, 0, 0, 0, "YUV-8"},  {4, 0, 0, 0, "YUV-10"},
                 {0, 2, 0, 0, "RGBs-10"},     {5, 0, 0, 0, ""},       {1, 0, 1, 0, "RGBAs-8"},
                 {3, 0, 1, 0, "RGBA-8"},      {2, 0, 1, 1, "RGBA-8"}};
    for (const auto& c : cases) {
        state.hdmiOutColorSpaceStatus = c.status;
        state.hdmiOutColorSpaceModeCtrl = HDMIOutColorSpaceMode(c.ctrl);
        state.hdmiOutIsDVI = c.dvi;
        state.hdmiOutputRange = ZKR4HDMIRange(c.range);
        EXPECT_EQ(support.GetHdmiOutStatusString(), c.text) << c.status << "/" << c.ctrl << "/" << c.dvi;
    }
    state.hdmiOutIsDVI = 1;
    EXPECT_EQ(support.GetHdmiOutProtocolString(), "DVI Out");
    // The DVI flag is cleared before the 3D checks, which expect names that begin with HDMI.
    state.hdmiOutIsDVI = 0;
    EXPECT_EQ(support.GetHdmiOutProtocolString(), "HDMI Out");
    state.hdmiOut3DPresent = true;
    // Modes 8, 6 and 0 have a suffix of their own; mode 2 stands for the rest and reads only "HDMI
    // 3D".
    const std::pair<int, const char*> modes[] = {{8, "HDMI 3D-SS"}, {6, "HDMI 3D-TB"}, {0, "HDMI 3D-FP"},
                                                 {2, "HDMI 3D"}};
    for (const auto& m : modes) {
        state.hdmiOut3DMode = ZKR4HDMIOut3DMode(m.first);
        EXPECT_EQ(support.GetHdmiOutProtocolString(), m.second);
    }
}

TEST_F(Strings, AnalogOutput) {
    UseDevice(DEVICE_ID_PELM3G);
    state.videoFormat = state.outputVideoFormat = VF(33);
    ItemStateType st;
    bool warning = true;
    EXPECT_EQ(support.GetAnalogOutFormatString(st, warning), "625i25");
    EXPECT_EQ(st, kItemStateNormal);
    EXPECT_FALSE(warning);
    // From here the label follows the secondary format, and the state says Converted even though
    // the primary is a valid format.
    state.analogOutputSelect = ZKR4OutputVideoSelect(1);
    state.secondaryVideoFormat = VF(18);
    EXPECT_EQ(support.GetAnalogOutFormatString(st, warning), "1080i25");  // level B shown as its pair
    EXPECT_EQ(st, kItemStateConverted);

    state.analogOutputSelect = ZKR4OutputVideoSelect(0);
    const struct {
        int type, format;
        const char* text;
    } types[] = {{0, 33, "PAL Composite"}, {0, 32, "NTSC Composite"}, {0, 1, "Composite"}, {1, 33, "Comp SMPTE"},
                 {2, 33, "Comp Beta"},     {3, 33, "Comp RGB"},        {4, 33, "Comp RGB-HV"}, {5, 33, ""}};
    // The format matters only to type 0, where 33 gives PAL, 32 gives NTSC and 1 gives the bare
    // "Composite". Only videoFormat changes in the loop, so the text does not depend on
    // outputVideoFormat.
    for (const auto& t : types) {
        state.videoFormat = VF(t.format);
        state.analogOutputType = ZKR4AnalogType(t.type);
        EXPECT_EQ(support.GetAnalogOutStatusString(), t.text);
    }
}

TEST_F(Strings, FormatPaneLabels) {
    // Qt needs an application object before a widget is built, so this call must stay ahead of the
    // QLabel.
    panetest::EnsureApplication();
    UseDevice(DEVICE_ID_PELM3G);
    QLabel label;
    state.videoFormat = state.outputVideoFormat = VF(28);
    // The flag changes only the colour: true gives the colour of state 2 and false that of state
    // 0, while the text is the same.
    support.SetPrimaryOutFormatString(&label, true);
    EXPECT_EQ(label.text(), "1080sf25");
    EXPECT_EQ(label.styleSheet(), "color: rgb(165,80,80)");
    support.SetPrimaryOutFormatString(&label, false);
    EXPECT_EQ(label.styleSheet(), "color: rgb(72,147,189)");
    state.secondaryVideoFormat = VF(4);  // not made from 1080sf25
    // The flag is false and the label is still red, because the secondary format cannot be made
    // from the primary.
    support.SetSecondaryOutFormatString(&label, false);
    EXPECT_EQ(label.text(), "720p59.94");
    EXPECT_EQ(label.styleSheet(), "color: rgb(165,80,80)");
    support.SetPrimaryOutFormatString(nullptr, true);  // no widget, no crash
}

}  // namespace
