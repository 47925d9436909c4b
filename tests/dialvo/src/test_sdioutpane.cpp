// The SDI output pane on simulated devices: output selects and their
// shared RGB range, two-wire selects mirrored to the other output, the
// transport row, the block diagram's messages and 4K titles.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include "panewindowtest.h"
#include "sdioutpane.h"
#include "vyxcombobox.h"
#include "zkr4devicefeatures.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {


// Base for the tests below: it opens the window on the SDI output tab of the simulated device
// named by sim and keeps the pane in p. PaneWindow is constructed before p, so as<SdiOutPane>()
// already has a window to look in.
struct SdiOutWindow : PaneWindow {
    explicit SdiOutWindow(const char* sim) : PaneWindow(sim, kTabSdiOut), p(as<SdiOutPane>()) {}
    const ZKR4DeviceInfo& info() { return window().boardInfo(); }
    SdiOutPane* p;
};

// Builds the expected entries from the device's capabilities, so the tests hold no fixed list per
// model. The order of the appends matters because the QStringList comparison is ordered: a device
// with only canDualLink gives Primary, RGB-SMPTE, RGB-Full.
QStringList SelectsFor(const ZKR4DeviceInfo& info) {
    QStringList s{"Primary"};
    // Either capability is enough for the Secondary entry.
    if (ZKR4DeviceCanDoWidget(info.deviceID, ZKR4WidgetID(36)) || info.canRateConvert)
        s << "Secondary";
    if (info.canDualLink)
        s << "RGB-SMPTE" << "RGB-Full";
    if (info.canRGBAlphaOut)
        s << "Video+Key";
    if (info.canStereoOut)
        s << "Stereo 3D";
    return s;
}

TEST(SdiOutPane, EntriesAndRowsOnATwoOutputDevice) {
    SdiOutWindow w("pelm3g");
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(w.listed());
    ASSERT_EQ(w.info().videoOutputs, 2);
    EXPECT_EQ(Texts(w.p->out1Combo()), SelectsFor(w.info()));
    EXPECT_EQ(Texts(w.p->out2Combo()), SelectsFor(w.info()));
    // Both combos show the same texts, so the item data is what tells them apart: output 2 counts
    // from 1200, output 1 from 1000.
    EXPECT_EQ(w.p->out2Combo()->itemData(0).toInt(), 1200);
    // isVisibleTo asks whether the widget would show if the pane did, so the result doesn't depend
    // on the tab being on screen.
    EXPECT_TRUE(w.p->out2Group()->isVisibleTo(w.p));
    EXPECT_EQ(w.p->out1Group()->title(), "SDI Output 1");
    const bool transport = ZKR4DeviceCanDo3GOut(DEVICE_ID_PELM3G, 0);
    EXPECT_EQ(w.p->transportCombo()->isVisibleTo(w.p), transport);
    if (transport) {
        EXPECT_EQ(Texts(w.p->transportCombo()), (QStringList{"Dual Link", "3Gb"})) << "Auto only with 4K";
    }
    w.Screenshot("sdioutpane_pelm3g");
}

TEST(SdiOutPane, OneOutputHasNoSecondGroup) {
    SdiOutWindow w("pelmwiv");
    if (!w.listed())
        GTEST_SKIP() << "not listed for this model";
    ASSERT_LT(w.info().videoOutputs, 2);
    EXPECT_FALSE(w.p->out2Group()->isVisibleTo(w.p));
    EXPECT_FALSE(w.p->transportCombo()->isVisibleTo(w.p));
}

// Each choice: the select registers of both outputs, their shared range and
// the store; two-wire selects (RGB, video+key, stereo) go to both outputs.
TEST(SdiOutPane, ChoicesReachDeviceAndStore) {
    // The rows run on one window and build on each other. The last row expects select1 of 1 only
    // because the row before it put output 1 on Secondary, so reordering the rows changes the
    // expected values.
    SdiOutWindow w("pelm3g");
    ASSERT_TRUE(w.info().canDualLink);
    struct Case {
        int output;  // 1 or 2
        int tag;
        int64_t select1, select2, range;  // -1: not checked
    } cases[] = {
        {1, 1003, 2, 2, 1},   // RGB-Full on output 1: both outputs, full range
        {2, 1202, 2, 2, 2},   // RGB-SMPTE on output 2
        {2, 1200, 0, 0, -1},  // Primary on output 2 leaves no output on a two-wire select
        {1, 1001, 1, 0, -1},  // Secondary on output 1 only
        {2, 1201, 1, 1, -1},
    };
    for (const Case& c : cases) {
        QComboBox* combo = c.output == 1 ? w.p->out1Combo() : w.p->out2Combo();
        // An ASSERT ends the test here, since later rows would start from the wrong state. The
        // streamed tag names the failing row.
        ASSERT_TRUE(PaneWindow::Choose(combo, c.tag)) << c.tag;
        EXPECT_EQ(PaneWindow::DeviceRegister(10022), c.select1) << c.tag;
        EXPECT_EQ(PaneWindow::DeviceRegister(10023), c.select2) << c.tag;
        // The store holds selects as decimal text, hence the to_string.
        EXPECT_EQ(w.Stored("SDI Output 1"), std::to_string(c.select1)) << c.tag;
        EXPECT_EQ(w.Stored("SDI Output 2"), std::to_string(c.select2)) << c.tag;
        if (c.range >= 0) {
            // Both range registers must agree whichever output was chosen: tag 1003 on output 1
            // gives 1 in each, tag 1202 on output 2 gives 2 in each.
            EXPECT_EQ(PaneWindow::DeviceRegister(10131), c.range) << c.tag;
            EXPECT_EQ(PaneWindow::DeviceRegister(10151), c.range) << c.tag;
            EXPECT_EQ(w.Stored("SDI Output2 RGB Range"), std::to_string(c.range)) << c.tag;
        }
        w.Tick();
    }
    EXPECT_EQ(PaneWindow::Current(w.p->out1Combo()), 1001);
    EXPECT_EQ(PaneWindow::Current(w.p->out2Combo()), 1201);
}

// Mirroring seen from the combos: each shows its own tag for the shared select, so 1203 chosen on
// output 2 appears as 1003 on output 1.
TEST(SdiOutPane, RgbFullShowsInBothCombos) {
    SdiOutWindow w("pelm3g");
    ASSERT_TRUE(PaneWindow::Choose(w.p->out2Combo(), 1203));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->out1Combo()), 1003);
    EXPECT_EQ(PaneWindow::Current(w.p->out2Combo()), 1203);
}

TEST(SdiOutPane, TransportAndDualLink) {
    SdiOutWindow w("tulq4k");
    if (!w.p->transportCombo()->isVisibleTo(w.p))
        GTEST_SKIP() << "no transport row";
    EXPECT_EQ(Texts(w.p->transportCombo()), (QStringList{"Auto", "Dual Link", "3Gb"}));
    // The two outputs start on different selects, 1 and 0. With equal selects the copy checked
    // below would pass even if nothing were copied.
    w.model().SetSDIOutputSelect(ZKR4_CHANNEL1, ZKR4OutputVideoSelect(1));
    w.model().SetSDIOutputSelect(ZKR4_CHANNEL2, ZKR4OutputVideoSelect(0));
    ASSERT_TRUE(PaneWindow::Choose(w.p->transportCombo(), 4));
    EXPECT_EQ(PaneWindow::DeviceRegister(10122), 4);
    EXPECT_EQ(w.Stored("SDIOut 1 Transport Type"), "4");
    // Transport 4 leaves output 2's select alone; only the later change to 3 overwrites it with
    // output 1's 1.
    EXPECT_EQ(PaneWindow::DeviceRegister(10023), 0);
    ASSERT_TRUE(PaneWindow::Choose(w.p->transportCombo(), 3));  // output 2 takes output 1's select
    EXPECT_EQ(PaneWindow::DeviceRegister(10122), 3);
    EXPECT_EQ(PaneWindow::DeviceRegister(10023), 1);
    w.Screenshot("sdioutpane_tulq4k");
}

TEST(SdiOutPane, BlockDiagramMessages) {
    SdiOutWindow w("pelm3g");
    // Rows are cumulative here too: after both outputs reach 1, message 1000 resets only output 1,
    // giving 0 and 1, and 1200 then resets output 2. A select1 of -1 marks the video+key row,
    // where both registers must read 3.
    struct Case {
        CpMessage message;
        uint64_t value;
        int64_t select1, select2;
    } cases[] = {
        {kMsgSdiOut1Secondary, 17, 1, 0},  // the value is a format: output 1 becomes secondary
        {kMsgSdiOut2Secondary, 2, 1, 1},
        {kMsgSdiOut1Select, 1000, 0, 1},
        {kMsgSdiOut2Select, 1200, 0, 0},
        {kMsgSdiOut1Select, 1004, -1, -1},
    };
    for (const Case& c : cases) {
        // Without video+key output the device has no such select to reach, so that row is skipped.
        if (c.select1 < 0 && !w.info().canRGBAlphaOut)
            continue;
        w.p->Message(c.message, c.value);
        if (c.select1 >= 0) {
            EXPECT_EQ(PaneWindow::DeviceRegister(10022), c.select1) << c.message << " " << c.value;
            EXPECT_EQ(PaneWindow::DeviceRegister(10023), c.select2) << c.message << " " << c.value;
        } else {
            EXPECT_EQ(PaneWindow::DeviceRegister(10022), 3);
            EXPECT_EQ(PaneWindow::DeviceRegister(10023), 3);
        }
    }
    // Messages of other panes change nothing here.
    const int64_t before = PaneWindow::DeviceRegister(10022);
    // The register now holds 3, or 0 if the last row was skipped, so a stray write of the value 1
    // would show.
    w.p->Message(kMsgHdmiOutSelect, 1);
    w.p->Message(kMsgFormatChanged, 1);
    EXPECT_EQ(PaneWindow::DeviceRegister(10022), before);
}

TEST(SdiOutPane, FourKPrimaryDisablesOutput2) {
    SdiOutWindow w("tulq4k");
    ASSERT_TRUE(w.info().can4KVideo);
    // The format is set on the model, not through the pane, so a Tick has to run before titles and
    // enabled state are checked. Format 2 keeps two separate outputs; format 102 joins them under
    // one title.
    w.model().SetVideoFormat(ZKR4VideoFormat(2));
    w.Tick();
    EXPECT_EQ(w.p->out1Group()->title(), "SDI 3 Output");
    EXPECT_EQ(w.p->out2Group()->title(), "SDI 4 Output");
    EXPECT_TRUE(w.p->out2Combo()->isEnabled());
    w.model().SetVideoFormat(ZKR4VideoFormat(102));
    w.Tick();
    EXPECT_EQ(w.p->out1Group()->title(), "SDI 1-4 Output");
    EXPECT_EQ(w.p->out2Group()->title(), "");
    EXPECT_FALSE(w.p->out2Combo()->isEnabled());
}

TEST(SdiOutPane, ShowsASelectSetByAnotherProcess) {
    SdiOutWindow w("pelm3g");
    w.Tick();
    // Fixes the starting point at Primary, so the later 1001 can only come from the outside write.
    ASSERT_EQ(PaneWindow::Current(w.p->out1Combo()), 1000);
    const std::string stored = w.Stored("SDI Output 1");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(10022, 1));
    // The combo still shows the old select: the pane picks up an outside change at the next Tick,
    // not at the write.
    EXPECT_EQ(PaneWindow::Current(w.p->out1Combo()), 1000);
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->out1Combo()), 1001);
    // Refreshing must only read. The store keeps its earlier text although the device and combo
    // have moved to Secondary.
    EXPECT_EQ(w.Stored("SDI Output 1"), stored) << "the tick wrote the select back";
}

}  // namespace
