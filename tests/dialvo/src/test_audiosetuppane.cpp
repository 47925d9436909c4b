// The audio setup pane on simulated devices: the level entries per model,
// the gain lock and level landing in the device and the store, the hidden
// DBL box and delay sliders, and values changed by another process shown
// without being written back.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QSlider>

#include "audiosetuppane.h"
#include "panewindowtest.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {

// The tests work the pane's controls, or change the simulated device behind its back, and then
// compare three places: the device register, the stored setting and what the control shows after a
// Tick. A test opens its own window on one simulated model. AudioWindow adds a typed pointer to
// the pane, fetched once the PaneWindow base has been built.
struct AudioWindow : PaneWindow {
    explicit AudioWindow(const char* sim) : PaneWindow(sim, kTabAudioSetup), p(as<AudioSetupPane>()) {}
    AudioSetupPane* p;
};

const uint32_t kGainReg = 10156;

TEST(AudioSetupPane, LevelsOnA4KDevice) {
    AudioWindow w("tulq4k");
    ASSERT_TRUE(w.listed());
    EXPECT_EQ(Texts(w.p->levelCombo()), (QStringList{"+24 dBu FSD", "+18 dBu FSD", "+15 dBu FSD", "+12 dBu FSD"}));
    // isVisibleTo asks whether the box would show if the pane did, so the result does not depend
    // on the pane being on screen.
    EXPECT_FALSE(w.p->dblBox()->isVisibleTo(w.p));
    EXPECT_FALSE(w.p->delayGroup()->isVisibleTo(w.p));
    // The argument is the entry's value, not its row: 3 selects "+15 dBu FSD", which sits in row 2
    // of the list above.
    ASSERT_TRUE(PaneWindow::Choose(w.p->levelCombo(), 3));
    EXPECT_EQ(w.model().GetAudioAnalogLevel(true), 3);
    EXPECT_EQ(w.Stored("Analog Audio Level"), "3");
    w.Tick();
    EXPECT_EQ(w.p->levelCombo()->currentText(), "+15 dBu FSD");
    w.Screenshot("audiosetuppane_tulq4k");
}

TEST(AudioSetupPane, NoLevelOnAPelm3G) {
    AudioWindow w("pelm3g");
    EXPECT_FALSE(w.p->levelCombo()->isVisibleTo(w.p));
    EXPECT_FALSE(w.p->levelLabel()->isVisibleTo(w.p));
    EXPECT_EQ(w.p->levelCombo()->count(), 0);
    w.Screenshot("audiosetuppane_pelm3g");
}

TEST(AudioSetupPane, NoPlus24OnATulqXT) {
    AudioWindow w("tulqxt");
    EXPECT_EQ(Texts(w.p->levelCombo()), (QStringList{"+18 dBu FSD", "+15 dBu FSD", "+12 dBu FSD"}));
}

TEST(AudioSetupPane, NotListedOnThePlinq) {
    AudioWindow w("plinq");
    EXPECT_FALSE(w.listed());
}

TEST(AudioSetupPane, GainLockBothWays) {
    AudioWindow w("tulq4k");
    w.Tick();
    // A click toggles, so the box is clicked only when it is off; the steps below need the lock to
    // start at 1.
    if (!w.p->gainBox()->isChecked())
        w.p->gainBox()->click();
    ASSERT_TRUE(w.p->gainBox()->isChecked());
    EXPECT_EQ(PaneWindow::DeviceRegister(kGainReg), 1);
    w.p->gainBox()->click();
    EXPECT_EQ(PaneWindow::DeviceRegister(kGainReg), 0);
    EXPECT_EQ(w.Stored("Audio Gain Disable"), "0");
    w.Tick();
    EXPECT_FALSE(w.p->gainBox()->isChecked());
    w.p->gainBox()->click();
    EXPECT_EQ(PaneWindow::DeviceRegister(kGainReg), 1);
    EXPECT_EQ(w.Stored("Audio Gain Disable"), "1");
    // Leaves the lock off with "0" stored, so that the outside write of 1 differs from the store
    // and a write-back would be noticed.
    w.p->gainBox()->click();

    // The device turns the lock on from elsewhere: shown, not written back.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kGainReg, 1));
    w.Tick();
    EXPECT_TRUE(w.p->gainBox()->isChecked());
    EXPECT_EQ(w.Stored("Audio Gain Disable"), "0") << "the tick wrote the lock back";
}

TEST(AudioSetupPane, HiddenControlsStillWrite) {
    AudioWindow w("tulq4k");
    w.p->inputDelay()->setValue(-20);
    EXPECT_EQ(w.Stored("Audio Input Delay"), "-20");
    // The register holds the delay as a 32-bit two's complement number: 0x100000000 - 20 =
    // 0xFFFFFFEC. It reads back unsigned, hence the positive long long constant.
    EXPECT_EQ(PaneWindow::DeviceRegister(10160), 0xFFFFFFECll);
    w.p->outputDelay()->setValue(40);
    EXPECT_EQ(w.Stored("Audio Output Delay"), "40");
    w.p->dblBox()->click();
    EXPECT_EQ(w.Stored("DBL Audio Enable"), "1");
}

}  // namespace
