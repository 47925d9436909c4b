// The video setup pane on simulated devices: black level, p or psf, the
// output filter mask and which geometry boxes each model shows.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "panewindowtest.h"
#include "videosetuppane.h"
#include "vyxcontrols.h"

using panetest::PaneWindow;

namespace {

// Opens the named simulated device on the video setup tab; the base is built before p, which
// points at the pane in that window.
struct VideoSetupWindow : PaneWindow {
    explicit VideoSetupWindow(const char* sim) : PaneWindow(sim, kTabVideoSetup), p(as<VideoSetupPane>()) {}
    VideoSetupPane* p;
};

// Holds the output filter as a mask, one bit for each box: 1, 2 and 4 are the rates, 16, 32 and 64
// the geometries. filterBox takes the same bit values.
const uint32_t kFilterRegister = 10158;

TEST(VideoSetupPane, BlackLevelAndProgressiveReachDeviceAndStore) {
    VideoSetupWindow w("pelmwiv");
    ASSERT_NE(w.p, nullptr);
    // A precondition: the black level buttons show only on a board with analog video outputs.
    ASSERT_GT(w.window().boardInfo().analogVideoOutputs, 0);
    EXPECT_TRUE(w.p->ire0Button()->isVisibleTo(w.p));
    // One click on a black level button sets two registers and two settings, for output and input,
    // so each button has two rows. The second row clicks a button that is already checked, which
    // leaves it checked. The progressive rows go on, off and on again, so that the register is
    // seen to change both ways.
    struct Case {
        QRadioButton* button;
        uint32_t reg;
        int64_t value;
        const char* key;
        const char* stored;
    } cases[] = {
        {w.p->ire0Button(), 10026, 1, "Analog Out Black Level", "1"},
        {w.p->ire0Button(), 10142, 1, "Analog In Black Level", "1"},
        {w.p->ire75Button(), 10026, 0, "Analog Out Black Level", "0"},
        {w.p->ire75Button(), 10142, 0, "Analog In Black Level", "0"},
        {w.p->pButton(), 10367, 1, "Use Progressive", "1"},
        {w.p->psfButton(), 10367, 0, "Use Progressive", "0"},
        {w.p->pButton(), 10367, 1, "Use Progressive", "1"},
    };
    for (const Case& c : cases) {
        c.button->click();
        // Register and store are checked before the tick, as the click itself has to write them.
        // The tick afterwards must not move the buttons back.
        EXPECT_EQ(PaneWindow::DeviceRegister(c.reg), c.value) << c.key << "=" << c.stored;
        EXPECT_EQ(w.Stored(c.key), c.stored) << c.key << "=" << c.stored;
        w.Tick();
        EXPECT_TRUE(c.button->isChecked()) << c.key << "=" << c.stored;
    }
    w.Screenshot("videosetuppane_pelmwiv");
}

TEST(VideoSetupPane, FilterBitsFromTheBoxes) {
    VideoSetupWindow w("pelm4");
    w.model().SetActiveVideoOutFilter(3);
    w.Tick();
    // Each click toggles one bit of the mask left by the row before, so the order of the rows
    // matters. From 3: 4 on gives 7, 2 off gives 5, 64 on gives 69, 16 on gives 85, 1 off gives
    // 84, 32 on gives 116, 64 off gives 52.
    struct Case {
        uint32_t box;
        int64_t mask;
    } cases[] = {{4, 7}, {2, 5}, {64, 69}, {16, 85}, {1, 84}, {32, 116}, {64, 52}};
    for (const Case& c : cases) {
        VyxCheckBox* box = w.p->filterBox(c.box);
        ASSERT_NE(box, nullptr);
        box->click();
        EXPECT_EQ(PaneWindow::DeviceRegister(kFilterRegister), c.mask) << c.box;
        EXPECT_EQ(w.Stored("Active Video Out Filter"), std::to_string(c.mask)) << c.box;
        w.Tick();
    }
}

// Two clicks before the next tick: the second builds on the first.
TEST(VideoSetupPane, TwoChangesWithinOneTickBothStay) {
    VideoSetupWindow w("pelm4");
    w.model().SetActiveVideoOutFilter(3);
    w.Tick();
    w.p->filterBox(4)->click();  // 25/50 on
    w.p->filterBox(2)->click();  // 24/30/60 off
    // 3 with 4 added is 7, and without 2 it is 5. Had the second click started from the 3 seen at
    // the last tick, the result would be 1 and the first click lost.
    EXPECT_EQ(PaneWindow::DeviceRegister(kFilterRegister), 5);
    w.Tick();
    EXPECT_TRUE(w.p->filterBox(4)->isChecked());
    EXPECT_FALSE(w.p->filterBox(2)->isChecked());
}

// Another process changes the filter and the progressive choice: the boxes
// follow on the next tick and nothing is written back.
TEST(VideoSetupPane, ShowsChangesOfAnotherProcessWithoutWritingBack) {
    VideoSetupWindow w("pelm4");
    // Known starting values, different from those written below, so that each change shows in a
    // box and a write back would show in the store.
    w.model().SetActiveVideoOutFilter(1);
    w.model().SetUseProgressive(false);
    w.Tick();
    // The foreign write changes the register but not the stored setting. The two now differ on
    // purpose: 84 in the device, 1 in the store.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kFilterRegister, 4 | 16 | 64));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(10367, 1));
    // Before the tick the box still shows the old mask, which proves that it is the tick that
    // brings the change in.
    EXPECT_TRUE(w.p->filterBox(1)->isChecked());
    w.Tick();
    EXPECT_FALSE(w.p->filterBox(1)->isChecked());
    EXPECT_TRUE(w.p->filterBox(4)->isChecked());
    EXPECT_TRUE(w.p->filterBox(16)->isChecked());
    EXPECT_TRUE(w.p->filterBox(64)->isChecked());
    EXPECT_TRUE(w.p->pButton()->isChecked());
    EXPECT_EQ(w.Stored("Active Video Out Filter"), "1") << "the tick wrote the filter back";
    EXPECT_EQ(w.Stored("Use Progressive"), "0") << "the tick wrote the progressive choice back";
    // The tick must not put the old mask back into the device either.
    EXPECT_EQ(PaneWindow::DeviceRegister(kFilterRegister), 4 | 16 | 64);
}

// Which geometry boxes show, by model; the hidden ones are cleared.
void ExpectGeometries(const char* sim, bool red, bool twoK, bool fourK, bool label) {
    // The mask has the bit of every box set, so a box that is unchecked after the tick is so
    // because the model lacks it, not because its bit was clear.
    VideoSetupWindow w(sim);
    w.model().SetActiveVideoOutFilter(0x7F);
    w.Tick();
    // One flag serves both checks below: a box that shows must be checked, and a hidden one must
    // be clear although its bit was set.
    const std::pair<uint32_t, bool> boxes[] = {{16, red}, {32, twoK}, {64, fourK}};
    for (const auto& b : boxes) {
        EXPECT_EQ(w.p->filterBox(b.first)->isVisibleTo(w.p), b.second) << sim << " bit " << b.first;
        EXPECT_EQ(w.p->filterBox(b.first)->isChecked(), b.second) << sim << " bit " << b.first;
    }
    // On the models tested the label goes with the boxes: it shows where at least one geometry
    // does.
    EXPECT_EQ(w.p->geometriesLabel()->isVisibleTo(w.p), label) << sim;
    // The three rate boxes show on every model tested, whatever its geometries.
    for (uint32_t rate : {1u, 2u, 4u})
        EXPECT_TRUE(w.p->filterBox(rate)->isVisibleTo(w.p)) << sim;
    w.Screenshot(QString("videosetuppane_%1").arg(sim));
}

TEST(VideoSetupPane, GeometriesOnAPelm4) { ExpectGeometries("pelm4", true, true, true, true); }
TEST(VideoSetupPane, GeometriesOnAPelm3G) { ExpectGeometries("pelm3g", true, true, false, true); }
TEST(VideoSetupPane, GeometriesOnAPelmWiv) { ExpectGeometries("pelmwiv", false, true, false, true); }
TEST(VideoSetupPane, GeometriesOnAFenwy22) { ExpectGeometries("fenwy22", false, false, false, false); }

TEST(VideoSetupPane, NoBlackLevelWithoutAnalogOutput) {
    VideoSetupWindow w("fenwy22");
    // The reverse of the black level test's precondition: no analog output, so buttons and label
    // are hidden while the rest of the pane stays.
    ASSERT_EQ(w.window().boardInfo().analogVideoOutputs, 0);
    EXPECT_FALSE(w.p->ire0Button()->isVisibleTo(w.p));
    EXPECT_FALSE(w.p->blackLevelLabel()->isVisibleTo(w.p));
    EXPECT_TRUE(w.p->pButton()->isVisibleTo(w.p));
    EXPECT_TRUE(w.p->filterGroup()->isVisibleTo(w.p));
}

}  // namespace
