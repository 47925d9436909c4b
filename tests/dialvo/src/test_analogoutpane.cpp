// The analog output pane on simulated devices: its entries, choices landing
// in the device and the store, signal types enabled by the output format,
// the block diagram's messages and settings of another process.
#include <gtest/gtest.h>

#include <QLabel>

#include "analogoutpane.h"
#include "panewindowtest.h"
#include "vyxcombobox.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {

// The base constructor has already shown the pane when p is looked up, so p is ready for the test
// body. It is null when the pane is not an AnalogOutPane.
struct AnalogWindow : PaneWindow {
    explicit AnalogWindow(const char* sim) : PaneWindow(sim, kTabAnalogOut), p(as<AnalogOutPane>()) {}
    AnalogOutPane* p;
};

const uint32_t kSelectReg = 10024, kTypeReg = 10025;

TEST(AnalogOutPane, EntriesOnAPelmWiv) {
    AnalogWindow w("pelmwiv");
    ASSERT_TRUE(w.listed());
    ASSERT_NE(w.p, nullptr);
    EXPECT_EQ(Texts(w.p->selectCombo()), (QStringList{"Primary", "Secondary"}));
    EXPECT_EQ(Texts(w.p->typeCombo()),
              (QStringList{"Composite + Y/C", "Component (SMPTE)", "Component (Beta)", "Component (RGB)"}));
    EXPECT_EQ(Texts(w.p->monitorCombo()), (QStringList{"Ch 1-2", "Ch 3-4", "Ch 5-6", "Ch 7-8"}));
    w.Screenshot("analogoutpane_pelmwiv");
}

// Checks the pane list only; p is left alone because there may be no pane behind it.
TEST(AnalogOutPane, NotListedWithoutAnalogOutput) {
    AnalogWindow w("fenwy22");
    EXPECT_FALSE(w.listed());
}

// Which types the output format enables: SD formats take composite, only
// 525i59.94 takes Beta, only HD takes RGB-HV; SMPTE and RGB always.
TEST(AnalogOutPane, TypesFollowTheOutputFormat) {
    AnalogWindow w("pelmwiv");
    // Selects the primary output first, so the main video format set in the loop is the one that
    // decides.
    ASSERT_TRUE(PaneWindow::Choose(w.p->selectCombo(), 3000));
    struct Case {
        int format;
        bool composite, smpte, beta, rgb;
    } cases[] = {
        {2, false, true, false, true},   // 1080i29.97
        {4, false, true, false, true},   // 720p59.94
        {33, true, true, false, true},   // 625i25
        {32, true, true, true, true},    // 525i29.97
    };
    // The cases share one window, so entries must also switch back: composite is off for format 4
    // and on again for 33, and Beta comes on only at 32.
    for (const Case& c : cases) {
        // The model changes before the message goes out, so the pane finds the new format whether
        // it reads the model or the message's value.
        w.model().SetVideoFormat(ZKR4VideoFormat(c.format));
        w.p->Message(kMsgFormatChanged, uint64_t(c.format));
        VyxComboBox* t = w.p->typeCombo();
        EXPECT_EQ(t->itemEnabled(t->findData(0)), c.composite) << c.format;
        EXPECT_EQ(t->itemEnabled(t->findData(1)), c.smpte) << c.format;
        EXPECT_EQ(t->itemEnabled(t->findData(2)), c.beta) << c.format;
        EXPECT_EQ(t->itemEnabled(t->findData(3)), c.rgb) << c.format;
    }
    // On the secondary output the secondary format decides.
    w.model().SetVideoFormat(ZKR4VideoFormat(2));
    // Format 32 enables Beta and format 2 does not, so the state of the Beta entry tells which of
    // the two outputs' formats the pane used.
    w.model().SetSecondaryVideoFormat(ZKR4VideoFormat(32));
    ASSERT_TRUE(PaneWindow::Choose(w.p->selectCombo(), 3001));
    EXPECT_TRUE(w.p->typeCombo()->itemEnabled(w.p->typeCombo()->findData(2)));
    ASSERT_TRUE(PaneWindow::Choose(w.p->selectCombo(), 3000));
    EXPECT_FALSE(w.p->typeCombo()->itemEnabled(w.p->typeCombo()->findData(2)));
}

TEST(AnalogOutPane, ChoicesReachDeviceAndStore) {
    AnalogWindow w("pelmwiv");
    // The select combo's item data is the register value plus 3000: choosing 3001 writes 1. The
    // type and monitor combos use the plain value, so 3 is stored as "3".
    ASSERT_TRUE(PaneWindow::Choose(w.p->selectCombo(), 3001));
    EXPECT_EQ(PaneWindow::DeviceRegister(kSelectReg), 1);
    EXPECT_EQ(w.Stored("Analog Output"), "1");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 3));
    EXPECT_EQ(PaneWindow::DeviceRegister(kTypeReg), 3);
    EXPECT_EQ(w.Stored("Analog Output Type"), "3");
    ASSERT_TRUE(PaneWindow::Choose(w.p->monitorCombo(), 2));
    EXPECT_EQ(w.model().GetAnalogMonitorOut(true), 2);
    EXPECT_EQ(w.Stored("Analog Audio Monitor Out"), "2");
    // A status pass after the choices must leave them standing, not put older values back into the
    // combos.
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->selectCombo()), 3001);
    EXPECT_EQ(PaneWindow::Current(w.p->typeCombo()), 3);
    EXPECT_EQ(PaneWindow::Current(w.p->monitorCombo()), 2);

    // Messages from the diagram act like choices: this one moves the output to primary, register
    // 0, and the next to secondary, register 1.
    w.p->Message(kMsgAnalogOutSelect, 0);
    EXPECT_EQ(PaneWindow::DeviceRegister(kSelectReg), 0);
    w.p->Message(kMsgAnalogOutSecondary, 32);
    EXPECT_EQ(PaneWindow::DeviceRegister(kSelectReg), 1);
    // A message meant for another output must be ignored, so the register keeps the 1 set just
    // before.
    w.p->Message(kMsgHdmiOutSelect, 0);
    EXPECT_EQ(PaneWindow::DeviceRegister(kSelectReg), 1);
}

TEST(AnalogOutPane, QuadrantOnAnHDDeviceGoesBackToPrimary) {
    AnalogWindow w("pelmwiv");
    for (int i = 0; i < 4; i++)
        w.Tick();
    // Goes past the combo and puts the value straight into the model. The following tick has to
    // replace 6 with 0 in the device, the store and the combo, which then shows 3000.
    w.model().SetAnalogOutputSelect(ZKR4OutputVideoSelect(6));
    w.Tick();
    EXPECT_EQ(PaneWindow::DeviceRegister(kSelectReg), 0);
    EXPECT_EQ(w.Stored("Analog Output"), "0");
    EXPECT_EQ(PaneWindow::Current(w.p->selectCombo()), 3000);
}

TEST(AnalogOutPane, ShowsTheTypeOfAnotherProcess) {
    AnalogWindow w("pelmwiv");
    w.Tick();
    // Noted before the foreign write, so the final comparison holds whatever the store contains at
    // the start, even "-" for nothing.
    const std::string stored = w.Stored("Analog Output Type");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kTypeReg, 2));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->typeCombo()), 2);
    // The combo follows the other process's value, but merely showing it must not save it as this
    // device's setting.
    EXPECT_EQ(w.Stored("Analog Output Type"), stored);
}

}  // namespace
