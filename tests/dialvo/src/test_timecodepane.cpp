// The timecode pane on simulated devices: sources, rates and burn-in modes,
// the offset field read as timecode in the output rate, the Use QT switch,
// and no input timecode without a signal.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "panewindowtest.h"
#include "timecodepane.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {

// The base class opens the window first, so as<>() in the initialiser of p already has a pane to
// look up. p is only borrowed: nothing here deletes it.
struct TimecodeWindow : PaneWindow {
    explicit TimecodeWindow(const char* sim) : PaneWindow(sim, kTabTimecode), p(as<TimecodePane>()) {}
    // Types the text into the offset field and leaves it.
    void TypeOffset(const QString& text) {
        // The order matters: setText clears a line edit's modified flag, so the flag is set
        // afterwards to make the text look typed. editingFinished is then emitted by hand, as no
        // key press or loss of focus does it here.
        p->offsetField()->setText(text);
        p->offsetField()->setModified(true);
        emit p->offsetField()->editingFinished();
    }
    TimecodePane* p;
};

TEST(TimecodePane, ListsOnADeviceWithAnLtcInput) {
    TimecodeWindow w("tulq4k");
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(w.listed());
    QStringList sources{"RP188  LTC", "RP188  VITC 1", "RP188  VITC 2"};
    // The LTC port is expected only where the board information reports an LTC input, so the test
    // also holds for a board without one.
    if (w.window().boardInfo().canLTCIn)
        sources << "LTC Port";
    EXPECT_EQ(Texts(w.p->sourceCombo()), sources);
    EXPECT_EQ(Texts(w.p->rateCombo()),
              (QStringList{"24 fps", "25 fps", "30 fps", "30 fps DF", "50 fps", "60 fps", "60 fps DF"}));
    // An item's data is not its row: row 4, "50 fps", carries 6. Choose and Current go by this
    // data, not by the row.
    EXPECT_EQ(w.p->rateCombo()->itemData(4).toInt(), 6);
    EXPECT_EQ(Texts(w.p->burnInCombo()), (QStringList{"Off", "Timecode"}));
    EXPECT_TRUE(w.p->inputGroup()->isVisibleTo(w.p));
    // No signal on the inputs: no input timecode, in grey.
    w.Tick();
    EXPECT_EQ(w.p->timecodeLabel()->text(), "--:--:--:--");
    EXPECT_EQ(w.p->timecodeLabel()->styleSheet(), "color: rgb(100,100,100)");
    w.Screenshot("timecodepane_tulq4k");
}

TEST(TimecodePane, OutputOnlyWithoutCapture) {
    TimecodeWindow w("plinq");
    // isVisibleTo asks whether the group would show if the pane did, so the answer does not depend
    // on the window being on screen.
    EXPECT_FALSE(w.p->inputGroup()->isVisibleTo(w.p));
    w.Screenshot("timecodepane_plinq");
}

TEST(TimecodePane, OffsetReadAsTimecodeAt25fps) {
    TimecodeWindow w("tulq4k");
    // Rate and offset are disabled while Use QT is on, so it is switched off first and the tick
    // brings the pane in line.
    w.model().SetUseQTTimecode(false);
    w.Tick();
    // The 2 is item data; "25 fps" stands in row 1.
    ASSERT_TRUE(PaneWindow::Choose(w.p->rateCombo(), 2));  // 25 fps
    EXPECT_EQ(w.Stored("Output Timecode Type"), "2");
    // Fields are read from the right, frames first: "1:2" is 1 * 25 + 2 = 27 frames, and
    // "1:00:00:00" is 3600 * 25 = 90000. Frames may exceed the rate and are carried over on
    // display: 30 frames show as one second and 5 frames. A dot separates like a colon, so "2.3"
    // is 2 * 25 + 3 = 53. The rows run in order in one window: the empty text expects the 30 left
    // by the row before it.
    struct Case {
        const char* typed;
        uint32_t frames;
        const char* shown;
    } cases[] = {
        {"1:2", 27, "00:00:01:02"},
        {"5", 5, "00:00:00:05"},
        {"1:00:00:00", 90000, "01:00:00:00"},
        {"0:30", 30, "00:00:01:05"},
        {"", 30, "00:00:01:05"},  // nothing to read: the offset stays, the field comes back
        {"2.3", 53, "00:00:02:03"},
    };
    for (const Case& c : cases) {
        w.TypeOffset(c.typed);
        EXPECT_EQ(w.model().GetOutputTimecodeOffset(true), c.frames) << c.typed;
        EXPECT_EQ(w.Stored("Output Timecode Offset"), std::to_string(c.frames)) << c.typed;
        EXPECT_EQ(w.p->offsetField()->text(), c.shown) << c.typed;
    }
}

TEST(TimecodePane, ChoicesReachTheStore) {
    TimecodeWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->sourceCombo(), 1));
    EXPECT_EQ(w.Stored("RP188 Input Source"), "1");
    // The choice has to arrive in both places: the stored setting, and the register from which the
    // pane shows the source again.
    EXPECT_EQ(PaneWindow::DeviceRegister(10165), 1);
    ASSERT_TRUE(PaneWindow::Choose(w.p->burnInCombo(), 1));
    EXPECT_EQ(w.model().GetTimecodeBurnInMode(true), 1);
    EXPECT_EQ(PaneWindow::DeviceRegister(10162), 1);
    w.p->userBitsBox()->click();
    EXPECT_EQ(w.Stored("TC User Bits Enabled"), "1");
    // The tick first brings the box up to the current setting. A click toggles, so it is made only
    // when the box is off; otherwise it would turn Use QT off.
    w.Tick();
    if (!w.p->useQtBox()->isChecked())
        w.p->useQtBox()->click();
    EXPECT_EQ(w.Stored("Use QT Timecode"), "1");
    // The click stores the setting at once; whether rate and offset are enabled is checked after a
    // tick.
    w.Tick();
    EXPECT_FALSE(w.p->rateCombo()->isEnabled());
    EXPECT_FALSE(w.p->offsetField()->isEnabled());
    w.p->useQtBox()->click();
    EXPECT_EQ(w.Stored("Use QT Timecode"), "0");
    w.Tick();
    EXPECT_TRUE(w.p->rateCombo()->isEnabled());
    EXPECT_TRUE(w.p->offsetField()->isEnabled());
}

TEST(TimecodePane, TicksFollowTheStoreWithoutWritingBack) {
    TimecodeWindow w("tulq4k");
    w.model().SetUseQTTimecode(false);
    w.Tick();
    ASSERT_FALSE(w.p->useQtBox()->isChecked());
    w.model().SetUseQTTimecode(true);
    // Taken before the foreign write, so that the later comparison shows whether the tick stored
    // the 2 it found in the register.
    const std::string stored = w.Stored("RP188 Input Source");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(10165, 2));
    w.Tick();
    EXPECT_TRUE(w.p->useQtBox()->isChecked());
    EXPECT_EQ(PaneWindow::Current(w.p->sourceCombo()), 2);
    EXPECT_EQ(w.Stored("RP188 Input Source"), stored) << "the tick wrote the source back";

    // While the user types, the tick leaves the field alone.
    w.model().SetUseQTTimecode(false);
    w.Tick();
    w.p->offsetField()->setText("00:00:0");
    // setText has just cleared the modified flag; setting it again stands for a user in the middle
    // of typing. editingFinished is not emitted, so the unfinished text is not read as an offset.
    w.p->offsetField()->setModified(true);
    w.Tick();
    EXPECT_EQ(w.p->offsetField()->text(), "00:00:0");
}

TEST(TimecodePane, BurnInModeOfAPresetIsOffered) {
    TimecodeWindow w("tulq4k");
    // Mode 3 is not among the two entries the box normally lists. It is set in the model first,
    // because InitUi builds the list anew and adds "Frame Count" for it.
    w.model().SetTimecodeBurnInMode(ZKR4TimecodeBurnInModeType(3));
    w.Tick();
    w.p->InitUi();
    EXPECT_EQ(Texts(w.p->burnInCombo()), (QStringList{"Off", "Timecode", "Frame Count"}));
    w.Tick();
    // Compared by item data: "Frame Count" is row 2 but carries 3.
    EXPECT_EQ(PaneWindow::Current(w.p->burnInCombo()), 3);
}

}  // namespace
