/*
 * Writes device settings into the shared state, lets a DiagramPane work out its picture from them,
 * and checks the display states, connection states, label texts, styles and icon numbers that
 * result. Most tests follow one order: build the pane for a device, change the state, update, then
 * read the items back. The conversion table calls SetConversionItem directly, and the quadrant
 * table uses static helpers with no pane at all.
 */
#include "diagrampane.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "diagrampanetest.h"
#include "diagramtestapp.h"

namespace {

// Adds nothing of its own: it joins googletest's fixture lifetime to the pane helpers. Googletest
// constructs a new object for each test, so tests must not count on members set by an earlier one.
class DiagramStatus : public ::testing::Test, public diagramtest::PaneFixture {};

// Style sheets are compared as whole strings, so a change of spacing in the pane's text fails a
// test even when the colour is the same.
const char* const kRed = "color: rgb(165,80,80)";
const char* const kNote = "color: rgb(200,200,200)";
const char* const kNoteAlert = "color: rgb(237,96,96)";

// Takes one pane offline and back online. The return uses a periodic update, so the offline
// pictures must clear without another full one.
TEST_F(DiagramStatus, OfflineDeviceShowsItsOfflinePictures) {
    DiagramPane& pane = Build(DEVICE_ID_PELM4);
    state.online = false;
    // All inputs get the same transport, so the different connection states expected of inputs 0
    // and 1 cannot come from the transport type.
    for (int j = 0; j < kMaxSdiInputs; ++j) state.inputTransportType[j] = ZKR4SDITransportType(1);
    pane.UpdateStatus(kStatusUpdateFull);
    EXPECT_EQ(pane.FrameBufferItem()->m_displayState, 2);
    EXPECT_EQ(pane.FrameBufferItem()->GetActiveIconIndex(), 2);
    EXPECT_EQ(pane.FrameBufferItem()->Label(0)->styleSheet(), kRed);
    EXPECT_EQ(pane.ReferenceItem()->m_displayState, 2);
    for (const DiagramItem* in : pane.SdiInputItems()) EXPECT_EQ(in->m_displayState, 2);
    // Only the selected input is drawn, in the alert pen.
    EXPECT_EQ(pane.SdiInputItems()[0]->m_connectionState, 2);
    EXPECT_EQ(pane.SdiInputItems()[1]->m_connectionState, 3);

    state.online = true;
    pane.UpdateStatus(kStatusUpdatePeriodic);
    EXPECT_EQ(pane.FrameBufferItem()->GetActiveIconIndex(), 0);
    EXPECT_EQ(pane.FrameBufferItem()->Label(0)->styleSheet(), "color: rgb(72,147,189)");
    EXPECT_EQ(pane.ReferenceItem()->m_displayState, 0);
}

TEST_F(DiagramStatus, FrameBufferNotes) {
    struct Case {
        const char* what;
        // Runs after the common baseline is set, so a row states just what differs from an online
        // device with video format 2.
        std::function<void(DeviceState&, ZKR4DeviceInfo&)> set;
        int label;
        QString text;
        // Not compared for label 3, which is why the VANC rows leave it empty.
        QString style;
    };
    const Case cases[] = {
        {"VANC with data", [](DeviceState& s, ZKR4DeviceInfo&) { s.vancMode = true, s.enableVANCData = true; }, 3,
         "VANC I/O", ""},
        {"VANC alone", [](DeviceState& s, ZKR4DeviceInfo&) { s.vancMode = true; }, 3, "VANC", ""},
        {"no VANC", [](DeviceState& s, ZKR4DeviceInfo&) { s.enableVANCData = true; }, 3, "", ""},
        {"burn-in", [](DeviceState& s, ZKR4DeviceInfo&) { s.timecodeBurnInMode = ZKR4TimecodeBurnInModeType(1); },
         5, "TC Burn-In", kNote},
        {"timelapse without capture",
         [](DeviceState& s, ZKR4DeviceInfo&) {
             s.timelapseEnable = true;
             s.timelapseIntervalValue = 1;
         },
         6, "Timelapse", kNoteAlert},
        {"timelapse 2 s every minute",
         [](DeviceState& s, ZKR4DeviceInfo&) {
             s.videoFormat = ZKR4VideoFormat(1);  // 1080i25
             s.timelapseEnable = true;
             // As the row's name reads these values, 2 s are captured in each interval of one
             // minute. The capture fits inside the interval, and the note has the plain style, not
             // the alert style of the row above.
             s.timelapseCaptureValue = 2;
             s.timelapseCaptureUnits = TimelapseUnits(1);
             s.timelapseIntervalValue = 1;
             s.timelapseIntervalUnits = TimelapseUnits(2);
         },
         6, "Timelapse", kNote},
        {"custom LUT", [](DeviceState& s, ZKR4DeviceInfo& i) { s.gammaMode = ZKR4GammaType(0), i.canColorCorrect = true; },
         7, "Custom LUT", kNote},
        {"LUT without colour correction",
         [](DeviceState& s, ZKR4DeviceInfo& i) { s.gammaMode = ZKR4GammaType(0), i.canColorCorrect = false; }, 7, "",
         kNote},
        {"gamma curve", [](DeviceState& s, ZKR4DeviceInfo& i) { s.gammaMode = ZKR4GammaType(1), i.canColorCorrect = true; },
         7, "", kNote},
        {"crop note", [](DeviceState&, ZKR4DeviceInfo&) {}, 8, "", kNote},
        {"last note", [](DeviceState&, ZKR4DeviceInfo&) {}, 9, "", kNote},
        {"pixel format past the table", [](DeviceState& s, ZKR4DeviceInfo&) { s.frameBufferFormat1 = ZKR4FrameBufferFormat(30); },
         2, "None", kNote},
        {"RGB in SMPTE range", [](DeviceState& s, ZKR4DeviceInfo&) {
             s.frameBufferFormat1 = ZKR4FrameBufferFormat(4);
             s.rgb10Range = ZKR4RGB10Range(1);
         }, 2, "RGBs-10", kNote},
        {"quarter size", [](DeviceState& s, ZKR4DeviceInfo&) { s.quarterSizeMode1 = ZKR4QuarterSizeExpandMode(1); }, 2,
         "YUV-10", kRed},
    };
    for (const Case& c : cases) {
        DiagramPane& pane = Build(DEVICE_ID_PELM4);
        // Wipes what the previous row set, so it has to come before the baseline and the row's own
        // change. It is given the state and not info, so the LUT rows set canColorCorrect
        // themselves, whether true or false.
        ClearDeviceState(state);
        state.online = true;
        state.videoFormat = ZKR4VideoFormat(2);
        c.set(state, info);
        pane.UpdateStatus(kStatusUpdatePeriodic);
        QLabel* note = pane.FrameBufferItem()->Label(c.label);
        // The assertion ends the whole test on a missing label, because the lines below
        // dereference the pointer.
        ASSERT_NE(note, nullptr) << c.what;
        EXPECT_EQ(note->text(), c.text) << c.what;
        if (c.label != 3) {
            EXPECT_EQ(note->styleSheet(), c.style) << c.what;
        }
    }
}

TEST_F(DiagramStatus, ConverterShowsTheConversion) {
    struct Case {
        const char* what;
        // Picks the converter and the direction. An input converts from secondary to primary and
        // an output from primary to secondary: with primary 2 and secondary 4, the input reads
        // "720 to 1080" and the output "1080 to 720".
        bool input;
        bool active;
        int state;
        int primary;
        int secondary;
        // Decides the case of equal formats: 32 and 32 show no converter with this off, but an
        // aspect converter with it on.
        bool iso;
        // In the aspect rows, modes 0 to 3 give icons 4 to 7.
        int isoMode;
        // When false, the caption and icon of the row are fillers that are not compared.
        bool shown;
        QString caption;
        int icon;
    };
    const Case cases[] = {
        {"720p into 1080i", true, true, 1, 2, 4, false, 0, true, "720 to 1080", 0},
        {"1080i out as 720p", false, true, 1, 2, 4, false, 0, true, "1080 to 720", 3},
        {"1080i out as 525", false, true, 1, 2, 32, false, 0, true, "Down Convert", 1},
        {"525 into 1080i", true, true, 1, 2, 32, false, 0, true, "Up Convert", 2},
        {"not converted", true, true, 0, 2, 32, false, 0, false, "", 0},
        {"not active", true, false, 1, 2, 32, false, 0, false, "", 0},
        {"no secondary", false, true, 1, 2, 0, false, 0, false, "", 0},
        {"same format", false, true, 1, 2, 2, false, 0, false, "", 0},
        {"same SD format, aspect off", false, true, 1, 32, 32, false, 0, false, "", 0},
        {"aspect letterbox", false, true, 1, 32, 32, true, 0, true, "Letterbox", 4},
        {"aspect H-crop", false, true, 1, 32, 32, true, 1, true, "H-Crop", 5},
        {"aspect pillarbox", true, true, 1, 33, 33, true, 2, true, "Pillarbox", 6},
        {"aspect V-crop", false, true, 1, 33, 33, true, 3, true, "V-Crop", 7},
        {"4K primary", false, true, 1, 92, 2, false, 0, false, "", 0},
    };
    // One pane serves all rows. This works because each row assigns all four state fields it
    // depends on.
    DiagramPane& pane = Build(DEVICE_ID_TULQXT);
    for (const Case& c : cases) {
        state.videoFormat = ZKR4VideoFormat(c.primary);
        state.secondaryVideoFormat = ZKR4VideoFormat(c.secondary);
        state.isoConvertEnable = c.iso;
        state.isoConvertMode = ZKR4IsoConvertMode(c.isoMode);
        ConverterItem* conv = c.input ? pane.InputConverters()[0] : pane.OutputConverters()[0];
        // Starts from the opposite visibility, so a call that left the item untouched would fail
        // the check.
        conv->SetVisible(!c.shown);
        pane.SetConversionItem(c.active, conv, ItemStateType(c.state));
        // isHidden() reflects the widget's own flag, whereas isVisible() would also depend on its
        // parents being shown.
        EXPECT_EQ(!conv->isHidden(), c.shown) << c.what;
        EXPECT_EQ(!conv->Label(1)->isHidden(), c.shown) << c.what;
        if (!c.shown) continue;
        EXPECT_EQ(conv->Label(1)->text(), c.caption) << c.what;
        EXPECT_EQ(conv->m_iconType, c.icon) << c.what;
        EXPECT_EQ(conv->m_side, c.input ? 0 : 1) << c.what;
    }
}

TEST_F(DiagramStatus, FourKOutputsShowQuadrants) {
    DiagramPane& pane = Build(DEVICE_ID_TULQ4K);
    state.videoFormat = ZKR4VideoFormat(92);  // UHDp29.97
    state.outputVideoFormat = state.videoFormat;
    // An HD secondary differs from the 4K primary, yet the first four output converters must stay
    // hidden.
    state.secondaryVideoFormat = ZKR4VideoFormat(2);
    // Select 7 means quadrant 3 with icon 11, the same pairing the quadrant table below expects.
    state.hdmiOutputSelect = ZKR4OutputVideoSelect(7);
    pane.UpdateStatus(kStatusUpdateFull);
    ConverterItem* mon = pane.OutputConverters()[4];
    EXPECT_FALSE(mon->isHidden());
    EXPECT_EQ(mon->Label(1)->text(), "4K Quarter");
    EXPECT_EQ(mon->m_iconType, 13);
    EXPECT_EQ(mon->m_side, 1);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(pane.OutputConverters()[j]->isHidden()) << j;
    for (ConverterItem* in : pane.InputConverters()) EXPECT_TRUE(in->isHidden());
    ConverterItem* hdmi = pane.HdmiOutputConverter();
    EXPECT_FALSE(hdmi->isHidden());
    EXPECT_EQ(hdmi->Label(1)->text(), "Quadrant 3");
    EXPECT_EQ(hdmi->m_iconType, 11);

    // Select 0 on HDMI falls back to the ordinary rule: a 4K primary shows no converter.
    state.hdmiOutputSelect = ZKR4OutputVideoSelect(0);
    pane.UpdateStatus(kStatusUpdatePeriodic);
    EXPECT_TRUE(hdmi->isHidden());
    // Half rate only for a high-frame-rate 4K format.
    state.hdmiOutputSelect = ZKR4OutputVideoSelect(10);
    pane.UpdateStatus(kStatusUpdatePeriodic);
    EXPECT_TRUE(hdmi->isHidden());
    // The same select 10 that stayed hidden at format 92 now shows the converter, so the format
    // alone makes the difference.
    state.videoFormat = state.outputVideoFormat = ZKR4VideoFormat(100);  // UHDp50
    pane.UpdateStatus(kStatusUpdatePeriodic);
    EXPECT_FALSE(hdmi->isHidden());
    EXPECT_EQ(hdmi->Label(1)->text(), "Half Rate");
    EXPECT_EQ(hdmi->m_iconType, 15);
}

TEST_F(DiagramStatus, QuadrantOverlaysAndCaptions) {
    const struct {
        // Selects 5 to 8 map to icons 9 to 12, and 9 to 13, but 10 jumps to 15. Selects 0 and 3
        // fall back to quadrant 1, so hiding the HDMI converter for select 0 is not decided by
        // this helper.
        int select;
        int icon;
        const char* caption;
    } cases[] = {{0, 9, "Quadrant 1"}, {5, 9, "Quadrant 1"}, {6, 10, "Quadrant 2"}, {7, 11, "Quadrant 3"},
                 {8, 12, "Quadrant 4"}, {9, 13, "4K Quarter"}, {10, 15, "Half Rate"}, {3, 9, "Quadrant 1"}};
    // Qt needs an application object before the first widget, and this test creates a QLabel
    // without building a pane.
    diagramtest::App();
    for (const auto& c : cases) {
        const ConverterIconType icon = DiagramPane::GetQuadrantConversionType(ZKR4OutputVideoSelect(c.select));
        EXPECT_EQ(int(icon), c.icon) << c.select;
        QLabel label;
        DiagramPane::SetQuadrantConversionText(&label, icon);
        EXPECT_EQ(label.text(), c.caption) << c.select;
    }
}

TEST_F(DiagramStatus, InputsFollowTheSelect) {
    struct Case {
        const char* what;
        // Counts from zero: 1 activates the item at index 1, while 5 activates all four.
        int select;
        int fbFormat;
        // Matters in the raw rows: with format 24, transports 4, 6 and 7 make their inputs active
        // although the select is 0, and transport 1 does not.
        int transports[4];
        bool active[4];
    };
    const Case cases[] = {
        {"input 2", 1, 0, {1, 1, 1, 1}, {false, true, false, false}},
        {"dual link pair", 5, 0, {1, 1, 1, 1}, {true, true, true, true}},
        {"raw frame buffer", 0, 24, {4, 6, 1, 7}, {true, true, false, true}},
        {"raw, first input level A", 0, 25, {2, 1, 1, 1}, {false, false, false, false}},
    };
    DiagramPane& pane = Build(DEVICE_ID_PELM4);
    for (const Case& c : cases) {
        state.inputVideoSelect = ZKR4InputVideoSelect(c.select);
        state.frameBufferFormat1 = ZKR4FrameBufferFormat(c.fbFormat);
        for (int j = 0; j < 4; ++j) state.inputTransportType[j] = ZKR4SDITransportType(c.transports[j]);
        pane.UpdateStatus(kStatusUpdatePeriodic);
        for (int j = 0; j < 4; ++j) {
            const DiagramItem* in = pane.SdiInputItems()[j];
            // An active input must carry its own display state as its connection state, whatever
            // that is; an inactive one has 3.
            const int want = c.active[j] ? in->m_displayState : 3;
            EXPECT_EQ(in->m_connectionState, want) << c.what << " " << j;
        }
    }
}

}  // namespace
