// The conversion pane on simulated devices: pulldown, pause mode, colour
// space and gamma landing in the device and the store, custom LUTs shown
// through the UI gamma, and values beyond the controls answered once.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "conversionpane.h"
#include "panewindowtest.h"
#include "vyxcombobox.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {

// The tests operate the pane's controls, or alter registers and model settings behind it, and
// compare the device register, the stored setting and the control itself. Construction already
// runs four ticks, so a test body starts with a settled window, and a further Tick makes the pane
// pick up outside changes. Colour space and gamma are checked only when the board info reports
// colour correction. Outside writes have to show up in the controls without reaching the store,
// apart from values beyond a control's range, which the pane corrects on the device.
struct ConversionWindow : PaneWindow {
    explicit ConversionWindow(const char* sim) : PaneWindow(sim, kTabConversion), p(as<ConversionPane>()) {
        for (int i = 0; i < 4; i++)
            Tick();  // past the rescan that follows the window's start
    }
    ConversionPane* p;
};

const uint32_t kPauseReg = 10040, kPatternReg = 10041, kColorSpaceReg = 10042, kGammaReg = 10043,
               kOffsetReg = 10148;

TEST(ConversionPane, EntriesAndGroups) {
    ConversionWindow w("tulq4k");
    ASSERT_TRUE(w.listed());
    ASSERT_NE(w.p, nullptr);
    EXPECT_EQ(Texts(w.p->patternCombo()), (QStringList{"2:3:2:3", "2:3:3:2", "2:2:2:4"}));
    // Whether the simulated board corrects colour is read from its info instead of being assumed,
    // so both outcomes are covered: filled lists in a visible group, or a hidden group.
    if (w.window().boardInfo().canColorCorrect) {
        EXPECT_EQ(Texts(w.p->colorSpaceCombo()), (QStringList{"Auto", "Rec 601", "Rec 709"}));
        EXPECT_EQ(Texts(w.p->gammaCombo()), (QStringList{"Auto", "Linear", "Rec 601(2.20)", "Rec 709(2.22)"}));
        EXPECT_TRUE(w.p->yuvGroup()->isVisibleTo(w.p));
    } else {
        EXPECT_FALSE(w.p->yuvGroup()->isVisibleTo(w.p));
    }
    EXPECT_EQ(w.p->offsetSpinBox()->maximum(), 4);
    EXPECT_TRUE(w.p->offsetSpinBox()->wrapping());
    w.Screenshot("conversionpane_tulq4k");
}

TEST(ConversionPane, ChoicesReachDeviceAndStore) {
    ConversionWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->patternCombo(), 2));
    EXPECT_EQ(PaneWindow::DeviceRegister(kPatternReg), 2);
    EXPECT_EQ(w.Stored("Pulldown Pattern"), "2");
    w.p->offsetSpinBox()->setValue(3);
    EXPECT_EQ(PaneWindow::DeviceRegister(kOffsetReg), 3);
    EXPECT_EQ(w.Stored("Reverse Pulldown Offset"), "3");
    // Wrapping happens only at the maximum. A step up from the 3 set before would give 4, not 0.
    w.p->offsetSpinBox()->setValue(4);
    w.p->offsetSpinBox()->stepUp();  // wraps
    EXPECT_EQ(PaneWindow::DeviceRegister(kOffsetReg), 0);
    w.p->singleFieldButton()->click();
    EXPECT_EQ(PaneWindow::DeviceRegister(kPauseReg), 1);
    EXPECT_EQ(w.Stored("VideoOut Pause Mode"), "1");
    w.p->fullFrameButton()->click();
    EXPECT_EQ(PaneWindow::DeviceRegister(kPauseReg), 0);
    // The checks above hold for a board without colour correction too, so the test ends here as
    // passed and is not reported as skipped.
    if (!w.window().boardInfo().canColorCorrect)
        return;
    ASSERT_TRUE(PaneWindow::Choose(w.p->colorSpaceCombo(), 2));
    EXPECT_EQ(PaneWindow::DeviceRegister(kColorSpaceReg), 2);
    EXPECT_EQ(w.Stored("Color Space Mode"), "2");
    // Gamma values are not row numbers: the list has four rows, 0 to 3, yet 4 is a valid value,
    // and 2 stands for "Linear", the second row.
    ASSERT_TRUE(PaneWindow::Choose(w.p->gammaCombo(), 4));
    EXPECT_EQ(PaneWindow::DeviceRegister(kGammaReg), 4);
    EXPECT_EQ(w.Stored("Gamma Mode"), "4");
    // A choice made in the pane stores the same number under both gamma settings. The custom LUT
    // state arises when the two differ.
    EXPECT_EQ(w.Stored("Gamma Mode UI"), "4");
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->gammaCombo()), 4);
    EXPECT_FALSE(w.p->customLutLabel()->isVisibleTo(w.p));
}

TEST(ConversionPane, CustomLutsShowTheUiGamma) {
    ConversionWindow w("tulq4k");
    if (!w.window().boardInfo().canColorCorrect)
        GTEST_SKIP() << "no colour correction";
    // The UI gamma keeps 2 while the active mode is 0. The pane takes this as custom LUTs in use:
    // it locks both lists and shows "Linear", the entry for 2, instead of the one for 0.
    w.model().SetGammaModeUI(ZKR4GammaType(2));
    w.model().SetGammaMode(ZKR4GammaType(0));
    w.Tick();
    EXPECT_TRUE(w.p->customLutLabel()->isVisibleTo(w.p));
    EXPECT_FALSE(w.p->gammaCombo()->isEnabled());
    EXPECT_FALSE(w.p->colorSpaceCombo()->isEnabled());
    EXPECT_EQ(w.p->gammaCombo()->currentText(), "Linear");
    // Leaving custom LUTs makes the remembered UI gamma active again, so the register goes from 0
    // to 2.
    w.p->SetEnableCustomLUTs(false);
    EXPECT_EQ(PaneWindow::DeviceRegister(kGammaReg), 2);
}

TEST(ConversionPane, ShowsValuesOfAnotherProcessWithoutWritingBack) {
    ConversionWindow w("tulq4k");
    // Taken before the outside writes, because the test makes no assumption about what the store
    // holds at that point.
    const std::string stored = w.Stored("Pulldown Pattern");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kPatternReg, 1));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kOffsetReg, 2));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kPauseReg, 1));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->patternCombo()), 1);
    EXPECT_EQ(w.p->offsetSpinBox()->value(), 2);
    EXPECT_TRUE(w.p->singleFieldButton()->isChecked());
    EXPECT_EQ(w.Stored("Pulldown Pattern"), stored);
    EXPECT_NE(w.Stored("Reverse Pulldown Offset"), "2") << "the tick wrote the offset back";
}

// An offset of 7 shows as 4 and 4 goes back once; a device that keeps its 7
// is not written on every tick. The same for a pause mode of 2.
TEST(ConversionPane, ClampedValuesAreWrittenBackOnce) {
    ConversionWindow w("tulq4k");
    struct Case {
        // held is a value the control cannot show, and written is the nearest one it can, expected
        // on the device after a single tick.
        uint32_t reg;
        uint32_t held;
        int64_t written;
    } cases[] = {{kOffsetReg, 7, 4}, {kPauseReg, 2, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(c.reg, c.held));
        w.Tick();
        EXPECT_EQ(PaneWindow::DeviceRegister(c.reg), c.written) << c.reg;
        // Now the device refuses writes and keeps its own value.
        ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(c.reg, c.held));
        for (int i = 0; i < 4; i++)
            w.Tick();  // past the rescan the tool's visit causes
        // One attempt to correct the device is allowed. A pane that compared its clamped value
        // with the register on every tick would keep writing and exceed this.
        EXPECT_LE(w.WritesWhileRefused(c.reg, 4), 1) << c.reg;
    }
    // The device was left holding 7 and 2, but the controls still show the clamped offset 4 and
    // the single field button.
    EXPECT_EQ(w.p->offsetSpinBox()->value(), 4);
    EXPECT_TRUE(w.p->singleFieldButton()->isChecked());
}

}  // namespace
