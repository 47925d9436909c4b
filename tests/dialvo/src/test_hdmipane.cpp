// The HDMI pane on simulated devices: its entries per model, choices
// landing in the device and the store, quadrant selects reset on devices
// without 4K (once, even when the device keeps the quadrant), pane messages
// and settings changed by another process.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include "hdmipane.h"
#include "panewindowtest.h"
#include "simtesthooks.h"
#include "vyxcombobox.h"
#include "zkr4devicefeatures.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {


// Runs the HDMI pane in a window on a simulated device and compares what its boxes show with the
// device registers and the stored settings. A test builds an HdmiWindow, changes a setting through
// a box, a pane message, the model or another process, and then reads the other places. A tick
// makes the pane read the device again, so checks of outside changes come after one. Tests that
// need HDMI on a model that may lack it skip themselves.
struct HdmiWindow : PaneWindow {
    explicit HdmiWindow(const char* sim) : PaneWindow(sim, kTabHdmi), p(as<HdmiPane>()) {}
    const ZKR4DeviceInfo& info() { return window().boardInfo(); }
    HdmiPane* p;
};

// The register holds the bare select number, while the box's entries carry that number plus 2000:
// register value 6 belongs to entry 2006.
const uint32_t kOutSelectReg = 10266;

TEST(HdmiPane, EntriesOnA4KChannelMapModel) {
    HdmiWindow w("tulq4k");
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(w.listed());
    ASSERT_TRUE(w.info().can4KVideo);
    // The expected list is built in the order of the box, because comparing string lists is
    // sensitive to order as well as content.
    QStringList selects{"Primary"};
    if (ZKR4DeviceCanDoWidget(DEVICE_ID_TULQ4K, ZKR4WidgetID(36)) || w.info().canRateConvert)
        selects << "Secondary";
    if (ZKR4DeviceCanDoWidget(DEVICE_ID_TULQ4K, ZKR4WidgetID(64)))
        selects << "4K 1/2 Framerate" << "4K Quarter";
    selects << "Quadrant 1" << "Quadrant 2" << "Quadrant 3" << "Quadrant 4";
    EXPECT_EQ(Texts(w.p->outSelectCombo()), selects);
    EXPECT_EQ(Texts(w.p->protocolCombo()), (QStringList{"Auto Detect", "HDMI", "DVI"}));
    EXPECT_EQ(Texts(w.p->colorSpaceCombo()), (QStringList{"Auto Detect", "RGBA 8Bit", "RGB 10Bit", "YCbCr 10Bit"}));
    EXPECT_EQ(Texts(w.p->outAudioCombo()),
              (QStringList{"2 Ch 1-2", "2 Ch 3-4", "2 Ch 5-6", "2 Ch 7-8", "2 Ch 9-10", "2 Ch 11-12", "2 Ch 13-14",
                           "2 Ch 15-16", "8 Ch 1-8", "8 Ch 9-16"}));
    // isVisibleTo asks whether the box would show if the pane did, so the check does not depend on
    // the window being on screen. The label keeps a single space, not an empty text.
    if (w.info().hdmiVideoInputs > 0) {
        EXPECT_FALSE(w.p->inAudioCombo()->isVisibleTo(w.p)) << "no input audio selection on this model";
        EXPECT_EQ(w.p->inAudioLabel()->text(), " ");
    }
    w.Screenshot("hdmipane_tulq4k");
}

TEST(HdmiPane, EntriesOnAnHDModel) {
    HdmiWindow w("pelmwiv");
    if (!w.listed())
        GTEST_SKIP() << "no HDMI on this model";
    ASSERT_FALSE(w.info().can4KVideo);
    // Looks at every entry, so a quadrant fails the test wherever it stands in the list.
    for (const QString& t : Texts(w.p->outSelectCombo()))
        EXPECT_FALSE(t.startsWith("Quadrant")) << t.toStdString();
    EXPECT_EQ(Texts(w.p->outAudioCombo()), (QStringList{"2 Channels", "8 Channels"}));
    if (w.info().hdmiVideoInputs > 0) {
        EXPECT_EQ(Texts(w.p->inAudioCombo()), (QStringList{"2 Ch 1-2", "2 Ch 3-4", "2 Ch 5-6", "2 Ch 7-8", "8 Ch 1-8"}));
        EXPECT_EQ(w.p->inAudioLabel()->text(), "Audio Selection");
    }
    w.Screenshot("hdmipane_pelmwiv");
}

// The rows run in order on one window, each starting from the state the row before it left. The
// output select goes to 6 and back to 0, so the second row cannot pass on a leftover value.
TEST(HdmiPane, ChoicesReachDeviceAndStore) {
    HdmiWindow w("tulq4k");
    struct Case {
        std::function<QComboBox*(HdmiPane*)> combo;
        // The entry's item data, which is not always the stored number: 2006 stores "6", and audio
        // entry 1001 stores channel mode "1" while entry 3 stores "0".
        int data;
        uint32_t reg;  // 0: not a register setting
        int64_t value;
        const char* key;
        const char* stored;
    } cases[] = {
        {[](HdmiPane* p) { return p->outSelectCombo(); }, 2006, kOutSelectReg, 6, "HDMI Output Select", "6"},
        {[](HdmiPane* p) { return p->outSelectCombo(); }, 2000, kOutSelectReg, 0, "HDMI Output Select", "0"},
        {[](HdmiPane* p) { return p->protocolCombo(); }, 1, 10145, 1, "HDMI Output Protocol", "1"},
        {[](HdmiPane* p) { return p->protocolCombo(); }, 2, 10145, 2, "HDMI Output Protocol", "2"},
        {[](HdmiPane* p) { return p->colorSpaceCombo(); }, 4, 10144, 4, "HDMI Output Color Space Mode Ctrl", "4"},
        {[](HdmiPane* p) { return p->outRangeCombo(); }, 1, 0, 0, "HDMI Output range", "1"},
        {[](HdmiPane* p) { return p->outAudioCombo(); }, 1001, 0, 0, "HDMI Audio Channels", "1"},
        {[](HdmiPane* p) { return p->outAudioCombo(); }, 3, 0, 0, "HDMI Audio Channels", "0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PaneWindow::Choose(c.combo(w.p), c.data)) << c.key << " " << c.data;
        // Rows with register 0 are checked only in the store and the box; their value column is
        // not read.
        if (c.reg) {
            EXPECT_EQ(PaneWindow::DeviceRegister(c.reg), c.value) << c.key << " " << c.data;
        }
        EXPECT_EQ(w.Stored(c.key), c.stored) << c.key << " " << c.data;
        // The tick refreshes the pane, so a choice that had not really been taken over would jump
        // back here.
        w.Tick();
        EXPECT_EQ(PaneWindow::Current(c.combo(w.p)), c.data) << c.key << " " << c.data;
    }
    if (ZKR4DeviceCanDoHDMIOutStereo(DEVICE_ID_TULQ4K)) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->stereoCombo(), 3));
        EXPECT_EQ(PaneWindow::DeviceRegister(10146), 3);
    }
}

// One box sets two values, the channel mode and the map within it. Entry 1001 gives mode 1 and map
// 1, the second group of eight; entry 3 gives mode 0 and map 3, the fourth pair, channels 7-8.
TEST(HdmiPane, ChannelMapOfEightChannels) {
    HdmiWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->outAudioCombo(), 1001));  // 8 Ch 9-16
    EXPECT_EQ(w.model().GetHDMIOutAudioChannels(true), 1);
    EXPECT_EQ(w.model().GetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels(1), true), 1u);
    ASSERT_TRUE(PaneWindow::Choose(w.p->outAudioCombo(), 3));  // 2 Ch 7-8
    EXPECT_EQ(w.model().GetHDMIOutAudioChannels(true), 0);
    EXPECT_EQ(w.model().GetHDMIOutAudioChannelMap(ZKR4HDMIAudioChannels(0), true), 3u);
}

TEST(HdmiPane, InputRangeAndAudio) {
    HdmiWindow w("pelmwiv");
    if (!w.listed() || w.info().hdmiVideoInputs == 0)
        GTEST_SKIP() << "no HDMI input";
    ASSERT_TRUE(PaneWindow::Choose(w.p->inRangeCombo(), 0));
    EXPECT_EQ(w.Stored("HDMI Input range"), "0");
    // Input audio is coded the same way but stored under two keys: 1000 becomes count "1" with
    // channels "0", and 2 becomes count "0" with channels "2".
    ASSERT_TRUE(PaneWindow::Choose(w.p->inAudioCombo(), 1000));
    EXPECT_EQ(w.Stored("HDMI Input Channel Count"), "1");
    EXPECT_EQ(w.Stored("HDMI Input Channels"), "0");
    ASSERT_TRUE(PaneWindow::Choose(w.p->inAudioCombo(), 2));
    EXPECT_EQ(w.Stored("HDMI Input Channel Count"), "0");
    EXPECT_EQ(w.Stored("HDMI Input Channels"), "2");
}

// A quadrant on a device without 4K goes back to primary on the next tick.
TEST(HdmiPane, QuadrantResetOnAnHDDevice) {
    HdmiWindow w("pelm3g");
    if (!w.listed() || w.info().hdmiVideoOutputs == 0)
        GTEST_SKIP() << "no HDMI output";
    ASSERT_FALSE(w.info().can4KVideo);
    // Written behind the pane's back, so that only the next tick can discover the quadrant and put
    // it right in the device, the store and the box.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kOutSelectReg, 6));
    w.Tick();
    EXPECT_EQ(PaneWindow::DeviceRegister(kOutSelectReg), 0);
    EXPECT_EQ(w.Stored("HDMI Output Select"), "0");
    EXPECT_EQ(PaneWindow::Current(w.p->outSelectCombo()), 2000);
    // A later quadrant is reset again.
    w.Tick();
    // The quiet tick before this lets the pane see the select at 0; a reset that worked only once
    // in the window's life would leave 7 standing.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kOutSelectReg, 7));
    w.Tick();
    EXPECT_EQ(PaneWindow::DeviceRegister(kOutSelectReg), 0);
    w.Screenshot("hdmipane_pelm3g");
}

// A device that keeps the quadrant is written once, not on every tick.
TEST(HdmiPane, QuadrantResetIsNotRepeatedEveryTick) {
    HdmiWindow w("pelm3g");
    if (!w.listed() || w.info().hdmiVideoOutputs == 0)
        GTEST_SKIP() << "no HDMI output";
    for (int i = 0; i < 4; i++)
        w.Tick();  // past the rescan that follows the window's start
    // The quadrant has to be in the register before its writes start to fail, or the device would
    // have nothing to keep.
    w.model().SetHDMIOutputSelect(ZKR4OutputVideoSelect(5));
    // Reads still work and writes fail, so each tick finds 5 again however often the pane tries to
    // reset it.
    vyxsim::FailRegister(kOutSelectReg, false, true);
    // Counts the writes to the select register during the given ticks. Attempts that fail must be
    // recorded too, since the first call expects some, and the zero of the second call relies on
    // recording starting from an empty list.
    auto writesOverTicks = [&](int ticks) {
        vyxsim::RecordRegisterAccesses(true);
        for (int i = 0; i < ticks; i++)
            w.Tick();
        int writes = 0;
        for (const vyxsim::RegisterAccess& a : vyxsim::RecordedRegisterWrites())
            writes += a.reg == kOutSelectReg;
        vyxsim::RecordRegisterAccesses(false);
        return writes;
    };
    EXPECT_GT(writesOverTicks(1), 0) << "the first tick resets the quadrant";
    EXPECT_EQ(writesOverTicks(4), 0) << "later ticks write it again";
    vyxsim::ClearRegisterFailures();
    // No tick has run since the failures were cleared, so this is what the box showed while the
    // device still kept the quadrant.
    EXPECT_EQ(PaneWindow::Current(w.p->outSelectCombo()), 2000);
}

TEST(HdmiPane, BlockDiagramMessages) {
    HdmiWindow w("tulq4k");
    w.p->Message(kMsgHdmiOutSelect, 6);
    EXPECT_EQ(PaneWindow::DeviceRegister(kOutSelectReg), 6);
    // The 17 of this message is not a select number: whatever it carries, the register must end at
    // 1, the secondary output.
    w.p->Message(kMsgHdmiOutSecondary, 17);
    EXPECT_EQ(PaneWindow::DeviceRegister(kOutSelectReg), 1);
    // Messages meant for other outputs reach the pane as well. Their values, 1000 and 0, both
    // differ from 1, so acting on either would show in the register.
    w.p->Message(kMsgSdiOut1Select, 1000);
    w.p->Message(kMsgAnalogOutSelect, 0);
    EXPECT_EQ(PaneWindow::DeviceRegister(kOutSelectReg), 1);
}

TEST(HdmiPane, ShowsSettingsOfAnotherProcess) {
    HdmiWindow w("tulq4k");
    w.Tick();
    // Taken after a first tick, so that anything the pane stores while settling is already in the
    // value compared below.
    const std::string stored = w.Stored("HDMI Output Protocol");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(10145, 2));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kOutSelectReg, 7));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->protocolCombo()), 2);
    EXPECT_EQ(PaneWindow::Current(w.p->outSelectCombo()), 2007);
    EXPECT_EQ(w.Stored("HDMI Output Protocol"), stored) << "the tick wrote the protocol back";
    // A colour-space mode without an entry leaves the box blank.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(10144, 3));
    w.Tick();
    // Current gives -9999 here because no entry is selected.
    EXPECT_EQ(PaneWindow::Current(w.p->colorSpaceCombo()), -9999);
}

}  // namespace
