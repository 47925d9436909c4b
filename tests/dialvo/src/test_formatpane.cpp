// The format pane on simulated devices: its lists per device, user choices
// landing in the model, the device and the store, refusals, pane messages,
// and settings changed by another process.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>

#include "formatpane.h"
#include "panewindowtest.h"
#include "simmodels.h"
#include "vyxcombobox.h"
#include "zkr4devicefeatures.h"
#include "zkr4enums.h"
#include "zkr4utils.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {

// Returns the data in item order, so comparing two results checks order as well as content. An
// item whose data is not a number comes out as 0, which is also a real value in the pixel and
// range lists.
QList<int> Data(QComboBox* combo) {
    QList<int> data;
    for (int i = 0; i < combo->count(); i++)
        data << combo->itemData(i).toInt();
    return data;
}


// The base is constructed before p, so as<FormatPane>() runs on a finished window. The pointer is
// fetched once and may be null when the pane is of another kind, hence the ASSERT_NE in some
// tests.
struct FormatWindow : PaneWindow {
    explicit FormatWindow(const char* sim) : PaneWindow(sim, kTabFormat), p(as<FormatPane>()) {}
    FormatPane* p;
};

// Candidates of the primary list in their order of the list; the device's
// own format table decides which of them it gets.
const int kPrimaryOrder[] = {34, 32, 33, 21, 17, 4,   5,   1,   2,   3,   6,   7,  28, 29, 30, 11,
                             12, 10, 8,  9,  23, 24,  25,  18,  19,  20,  13,  14, 26, 112, 113, 15,
                             16, 27, 115, 116, 114, 111, 110, 80, 81, 82, 83, 84, 85, 92, 93, 100,
                             101, 102, 86, 87, 88, 89, 90, 91, 96, 97, 106, 107, 103, 104, 105};

// Keeps the order of kPrimaryOrder and drops what the device table refuses. On DEVICE_ID_WOV_PLUS
// the 2K formats are dropped as well, even where the table allows them.
QList<int> PrimaryExpected(ZKR4DeviceID id) {
    QList<int> expected;
    for (int f : kPrimaryOrder)
        if (ZKR4DeviceCanDoVideoFormat(id, ZKR4VideoFormat(f)) && !(id == DEVICE_ID_WOV_PLUS && Is2KFormat(ZKR4VideoFormat(f))))
            expected << f;
    return expected;
}

// Windows opened one after another in one process, each on a freshly
// installed device, reach that device: its model's lists, and a choice lands
// in the register another process reads.
TEST(FormatPane, WindowsInTurnReachTheirOwnDevice) {
    // The sequence covers a change of model, a return to an earlier one and the same model twice
    // in a row. A device kept over from the previous window would show up in the ID, the list or
    // the register.
    for (const char* sim : {"tulq4k", "pelmwiv", "tulq4k", "tulq4k", "pelm3g"}) {
        SCOPED_TRACE(sim);
        const ZKR4DeviceID id = ZKR4DeviceID(vyxsim::ModelByName(sim)->deviceID);
        // Local to the loop body, so each window is destroyed before the next one is opened.
        FormatWindow w(sim);
        ASSERT_NE(w.p, nullptr);
        EXPECT_EQ(w.window().boardInfo().deviceID, id);
        EXPECT_EQ(w.model().GetDeviceIDOfModel(), id);
        EXPECT_EQ(Data(w.p->primaryCombo()), PrimaryExpected(id));
        // With mode 0 the pane refuses a primary choice, so the mode is set and picked up by a
        // tick before anything is chosen.
        w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(1));
        w.Tick();
        ASSERT_TRUE(PaneWindow::Choose(w.p->primaryCombo(), 4));  // 720p59.94
        EXPECT_EQ(PaneWindow::DeviceRegister(10273), 4);
    }
}

TEST(FormatPane, ListsOnA4KDevice) {
    FormatWindow w("tulq4k");
    ASSERT_NE(w.p, nullptr);
    EXPECT_TRUE(w.listed());
    EXPECT_EQ(w.p->windowTitle(), "Vyx Pane");
    EXPECT_EQ(Texts(w.p->pixelCombo()), (QStringList{"YUV-10", "YUV-8", "RGB-10", "ARGB-8"}));
    // Position and value differ here: YUV-8 is second but carries 2, RGB-10 is third and carries
    // 1. Selections therefore have to go by item data, not by index.
    EXPECT_EQ(Data(w.p->pixelCombo()), (QList<int>{0, 2, 1, 3}));
    EXPECT_EQ(Texts(w.p->rgbRangeCombo()), (QStringList{"Full (Default)", "SMPTE"}));
    const QList<int> primary = Data(w.p->primaryCombo());
    EXPECT_EQ(primary, PrimaryExpected(DEVICE_ID_TULQ4K));
    // PrimaryExpected asks the device table, so a format lost from the table would vanish from
    // both sides of the comparison above. This fixed number does not depend on it.
    EXPECT_TRUE(primary.contains(105));
    // None of these numbers is in kPrimaryOrder either, so adding one to that array makes this
    // loop fail and print the number.
    for (int never : {22, 35, 36, 37, 64, 94, 95, 98, 99, 108, 109})
        EXPECT_FALSE(primary.contains(never)) << never;
    EXPECT_EQ(w.p->primaryCombo()->itemText(primary.indexOf(1)), "1080i25");
    EXPECT_EQ(w.p->primaryCombo()->itemText(primary.indexOf(23)), "1080p50a");
    EXPECT_EQ(w.p->primaryCombo()->itemText(primary.indexOf(80)), "UHDsf23.98");
    w.Screenshot("formatpane_tulq4k");
}

TEST(FormatPane, ListsOnAnHDDevice) {
    FormatWindow w("pelmwiv");
    const QList<int> primary = Data(w.p->primaryCombo());
    EXPECT_EQ(primary, PrimaryExpected(DEVICE_ID_WIV));
    for (int f : primary)
        EXPECT_FALSE(f >= 80 && f <= 109) << f;
    // The loop above would pass on an empty list; this makes sure there is something in it.
    EXPECT_TRUE(primary.contains(2));
    w.Screenshot("formatpane_pelmwiv");
}

// The OEM family's two-input card, with "--oem" as itself and without it
// as a generic device whose record is a Fenwy1's: each lists the formats
// its model's table gives, the device's own format is current, and a
// choice reaches the device.
TEST(FormatPane, ListsOnTheOemCardWithAndWithoutOem) {
    struct Case {
        bool oem;
        ZKR4DeviceID id;
        // Both ends of a span are included. Spans of one case must not overlap, or the loop below
        // would append a shared format twice.
        std::vector<std::pair<int, int>> formats;  // spans of the model's table
    } cases[] = {
        {true, DEVICE_ID_FENWY22, {{1, 30}, {32, 35}}},
        {false, kGenericDeviceID, {{1, 12}, {15, 17}, {28, 30}, {32, 33}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oem ? "--oem" : "without --oem");
        // Built on PaneWindow directly because FormatWindow's constructor passes only the
        // simulator name and has no way to hand over the oem flag.
        PaneWindow w("fenwy22", kTabFormat, false, c.oem);
        FormatPane* p = w.as<FormatPane>();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(w.window().boardInfo().deviceID, c.id);
        // The outer loop runs over kPrimaryOrder, so the result has the list's order, not the
        // spans'. With {1, 30} and {32, 35} it starts 34, 32, 33, 21; 35 lies in a span but not in
        // kPrimaryOrder, so it is not expected.
        QList<int> expected;
        for (int f : kPrimaryOrder)
            for (const auto& span : c.formats)
                if (f >= span.first && f <= span.second)
                    expected << f;
        EXPECT_EQ(Data(p->primaryCombo()), expected);
        const int format = int(w.model().GetVideoFormat(true));
        EXPECT_EQ(PaneWindow::Current(p->primaryCombo()), format);
        EXPECT_FALSE(p->primaryCombo()->currentText().isEmpty());
        // Always differs from the current format, so the register check cannot pass on the old
        // value: a device at 4 is switched to 5, any other to 4.
        const int other = format == 4 ? 5 : 4;  // 720p59.94 or 720p60
        ASSERT_TRUE(PaneWindow::Choose(p->primaryCombo(), other));
        EXPECT_EQ(PaneWindow::DeviceRegister(10273), other);
        // The register is checked before the tick, since a choice is written at once. The tick
        // then refreshes the pane, which must still show the choice.
        w.Tick();
        EXPECT_EQ(PaneWindow::Current(p->primaryCombo()), other);
    }
}

TEST(FormatPane, NoTwoKOnTheWovPlus) {
    FormatWindow w("pelmwovplus");
    for (int f : Data(w.p->primaryCombo()))
        EXPECT_FALSE(Is2KFormat(ZKR4VideoFormat(f))) << f;
    EXPECT_TRUE(Data(w.p->primaryCombo()).contains(2));
}

// A choice in each control: the model, the device register another process
// reads and the stored value all carry it.
TEST(FormatPane, ChoicesReachModelDeviceAndStore) {
    FormatWindow w("tulq4k");
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(1));
    w.Tick();
    // One control action with its three traces: act operates the control and reports whether it
    // took, reg and value are what the device must hold, key and stored are the text expected in
    // the store.
    struct Case {
        const char* what;
        std::function<bool(FormatPane*)> act;
        uint32_t reg;
        int64_t value;
        const char* key;
        const char* stored;
    } cases[] = {
        {"primary 1080i29.97", [](FormatPane* p) { return PaneWindow::Choose(p->primaryCombo(), 2); }, 10273, 2,
         "Video Format", "2"},
        {"primary 720p59.94", [](FormatPane* p) { return PaneWindow::Choose(p->primaryCombo(), 4); }, 10273, 4,
         "Video Format", "4"},
        {"pixel YUV-8", [](FormatPane* p) { return PaneWindow::Choose(p->pixelCombo(), 2); }, 10269, 2,
         "TestPattern Format", "2"},
        {"pixel ARGB-8", [](FormatPane* p) { return PaneWindow::Choose(p->pixelCombo(), 3); }, 10269, 3,
         "TestPattern Format", "3"},
        {"range SMPTE", [](FormatPane* p) { return PaneWindow::Choose(p->rgbRangeCombo(), 1); }, 10045, 1,
         "RGB10 Range", "1"},
        {"range full", [](FormatPane* p) { return PaneWindow::Choose(p->rgbRangeCombo(), 0); }, 10045, 0,
         "RGB10 Range", "0"},
        {"VANC on",
         [](FormatPane* p) {
             // click() toggles, so this case relies on the box being unchecked when it runs.
             p->vancBox()->click();
             return p->vancBox()->isChecked();
         },
         10121, 1, "VANC Mode", "1"},
    };
    // The cases share one window and build on each other, so their order matters for the final
    // checks below: the primary ends at 4, the pixel format at 3 and VANC on.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.act(w.p)) << c.what;
        EXPECT_EQ(PaneWindow::DeviceRegister(c.reg), c.value) << c.what;
        EXPECT_EQ(w.Stored(c.key), c.stored) << c.what;
        w.Tick();
    }
    // Later cases touch other controls and must not have disturbed the earlier choices.
    EXPECT_EQ(w.model().GetVideoFormat(true), 4);
    EXPECT_EQ(PaneWindow::Current(w.p->primaryCombo()), 4);
    EXPECT_EQ(PaneWindow::Current(w.p->pixelCombo()), 3);
    EXPECT_TRUE(w.p->vancBox()->isChecked());
}

TEST(FormatPane, SecondaryPathAndConverters) {
    FormatWindow w("pelmwiv");
    ASSERT_FALSE(w.p->secondaryGroup()->isHidden());
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(1));
    w.Tick();
    // The secondary list depends on the primary, so the primary is fixed first and a tick passes
    // before the list is read.
    ASSERT_TRUE(PaneWindow::Choose(w.p->primaryCombo(), 2));  // 1080i29.97
    w.Tick();
    const QList<int> secondary = Data(w.p->secondaryCombo());
    EXPECT_TRUE(secondary.contains(2)) << "the primary converts to itself";
    EXPECT_TRUE(secondary.contains(32)) << "1080i29.97 down to 525i29.97";
    for (int never : {18, 23, 100, 114})
        EXPECT_FALSE(secondary.contains(never)) << never;

    // Created after the primary was chosen, so the single message counted below belongs to the
    // secondary alone.
    QSignalSpy broadcast(w.p, &BasePane::BroadcastMessage);
    ASSERT_TRUE(PaneWindow::Choose(w.p->secondaryCombo(), 32));
    EXPECT_EQ(w.model().GetSecondaryVideoFormat(true), 32);
    EXPECT_EQ(w.Stored("Secondary Video Format"), "32");
    ASSERT_EQ(broadcast.size(), 1);
    EXPECT_EQ(broadcast[0][0].value<CpMessage>(), kMsgFormatChanged);
    EXPECT_EQ(broadcast[0][1].value<uint64_t>(), 32u);

    // The converter controls are checked only where the pane offers them. isVisibleTo asks
    // relative to the pane, so the answer does not depend on the window being on screen.
    if (w.p->isoCombo()->isVisibleTo(w.p)) {
        EXPECT_EQ(Texts(w.p->isoCombo()).first(), "Off");
        ASSERT_TRUE(PaneWindow::Choose(w.p->isoCombo(), 2));
        EXPECT_EQ(w.Stored("Iso Convert Enable"), "1");
        EXPECT_EQ(w.Stored("Iso Convert Mode"), "2");
        // Off has the data -1 and is kept as a separate enable flag. Choosing it writes 0 to the
        // flag and leaves the mode at 2, so the earlier mode is not lost.
        ASSERT_TRUE(PaneWindow::Choose(w.p->isoCombo(), -1));
        EXPECT_EQ(w.Stored("Iso Convert Enable"), "0");
        EXPECT_EQ(w.Stored("Iso Convert Mode"), "2");
        w.Tick();
        EXPECT_EQ(PaneWindow::Current(w.p->isoCombo()), -1) << "Off while iso conversion is disabled";
    }
    if (w.p->downCombo()->isVisibleTo(w.p)) {
        EXPECT_EQ(Texts(w.p->downCombo()), (QStringList{"Letterbox", "Crop", "Anamorphic"}));
        ASSERT_TRUE(PaneWindow::Choose(w.p->downCombo(), 1));
        EXPECT_EQ(w.Stored("Down Convert Mode"), "1");
    }
    if (w.p->upCombo()->isVisibleTo(w.p)) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->upCombo(), 3));
        EXPECT_EQ(w.Stored("Up Convert Mode"), "3");
    }
}

// A primary the secondary cannot follow takes the secondary along: two
// messages 9, the secondary's first.
TEST(FormatPane, SecondaryFollowsAnInconvertiblePrimary) {
    FormatWindow w("pelmwiv");
    ASSERT_FALSE(w.p->secondaryGroup()->isHidden());
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(1));
    ASSERT_TRUE(PaneWindow::Choose(w.p->primaryCombo(), 2));
    ASSERT_TRUE(PaneWindow::Choose(w.p->secondaryCombo(), 32));
    w.Tick();
    // The setup above sends messages of its own; starting the spy here leaves only those caused by
    // the one choice that follows.
    QSignalSpy broadcast(w.p, &BasePane::BroadcastMessage);
    ASSERT_TRUE(PaneWindow::Choose(w.p->primaryCombo(), 1));  // 1080i25: no way to or from 525i29.97
    // Asserted rather than expected because the next lines index the second message. Both carry 1,
    // as the secondary takes over the new primary's format.
    ASSERT_EQ(broadcast.size(), 2);
    EXPECT_EQ(broadcast[0][1].value<uint64_t>(), 1u);
    EXPECT_EQ(broadcast[1][1].value<uint64_t>(), 1u);
    EXPECT_EQ(w.model().GetSecondaryVideoFormat(true), 1);
}

TEST(FormatPane, DesktopModeAndOwnerRefuseThePrimary) {
    FormatWindow w("tulq4k");
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(1));
    ASSERT_TRUE(PaneWindow::Choose(w.p->primaryCombo(), 2));
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(0));
    w.Tick();
    EXPECT_FALSE(w.p->primaryCombo()->isEnabled());
    EXPECT_FALSE(w.p->vancBox()->isEnabled());
    // Disabling the combo box does not stop these two paths, so the message and the direct call
    // must each refuse by themselves. Format 2 has to survive in both model and register.
    w.p->Message(kMsgPrimaryFormat, 4);  // from the block diagram
    w.p->SetPrimaryFormat(ZKR4VideoFormat(4));
    EXPECT_EQ(w.model().GetVideoFormat(true), 2);
    EXPECT_EQ(PaneWindow::DeviceRegister(10273), 2);

    // Mode 3 locks the pixel format but leaves the primary open, so the same message that was
    // refused above now takes effect.
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(3));
    w.Tick();
    EXPECT_FALSE(w.p->pixelCombo()->isEnabled());
    EXPECT_TRUE(w.p->primaryCombo()->isEnabled());
    w.p->Message(kMsgPrimaryFormat, 4);
    EXPECT_EQ(w.model().GetVideoFormat(true), 4);
}

TEST(FormatPane, MessageLabelByPrimary) {
    FormatWindow w("tulq4k");
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(1));
    struct Case {
        int format;
        // The empty text between two warnings checks that the label is cleared for 2 and set again
        // for 34.
        const char* text;
    } cases[] = {{21, "Fmt requires conversion for I/O"}, {2, ""}, {34, "Fmt requires conversion for I/O"}};
    for (const Case& c : cases) {
        // A format the device does not list cannot be chosen, so its case is skipped.
        if (w.p->primaryCombo()->findData(c.format) < 0)
            continue;
        ASSERT_TRUE(PaneWindow::Choose(w.p->primaryCombo(), c.format)) << c.format;
        w.Tick();
        EXPECT_EQ(w.p->messageLabel()->text(), c.text) << c.format;
    }
    const int levelB = 19;  // 1080p59.94b
    if (w.p->primaryCombo()->findData(levelB) >= 0) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->primaryCombo(), levelB));
        w.Tick();
        EXPECT_EQ(w.p->messageLabel()->text(),
                  w.window().boardInfo().can3GOut ? "Link B Enabled" : "Requires dual link");
    }
}

TEST(FormatPane, ShowsSettingsChangedByAnotherProcess) {
    FormatWindow w("tulq4k");
    w.model().SetDefaultVideoOutMode(DefaultVideoOutMode(1));
    w.Tick();
    ASSERT_FALSE(w.p->vancBox()->isChecked());
    // The starting values matter: each case below must change what its control shows, or the check
    // before the tick would fail.
    ASSERT_EQ(PaneWindow::Current(w.p->rgbRangeCombo()), 1);  // SMPTE from power-on
    struct Case {
        uint32_t reg, value;
        std::function<bool(FormatPane*)> shows;
    } cases[] = {
        {10121, 1, [](FormatPane* p) { return p->vancBox()->isChecked(); }},
        {10045, 0, [](FormatPane* p) { return PaneWindow::Current(p->rgbRangeCombo()) == 0; }},
        {10269, 3, [](FormatPane* p) { return PaneWindow::Current(p->pixelCombo()) == 3; }},
        {10045, 1, [](FormatPane* p) { return PaneWindow::Current(p->rgbRangeCombo()) == 1; }},
    };
    // The range cases depend on order: the second case takes it from 1 to 0, which lets the last
    // one bring it back to 1.
    for (const Case& c : cases) {
        ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(c.reg, c.value)) << c.reg;
        // A foreign write reaches the controls only through the tick, so the old state must still
        // be showing here.
        EXPECT_FALSE(c.shows(w.p)) << c.reg << "=" << c.value << ": shown before the tick";
        w.Tick();
        EXPECT_TRUE(c.shows(w.p)) << c.reg << "=" << c.value;
    }
}

}  // namespace
