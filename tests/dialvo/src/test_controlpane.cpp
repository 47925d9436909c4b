// The control pane on simulated devices: default output and test-pattern
// entries, choices landing in the device and the store, the user's image
// files (kept in the application settings, the picture in the device store
// as A, R, G, B bytes), files that fail to load, the reference buttons and
// the timing boxes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "controlpane.h"
#include "diagramitem.h"
#include "diagrampane.h"
#include "panewindowtest.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {


const QStringList kBuiltIn{"Black", "Color Bars - 100%", "Color Bars - 75%", "Ramp", "Multiburst", "Line Sweep",
                           "Multi Pattern", "Flat Field", "Check Field", "White", "Border", "Linear Ramp",
                           "Slant Ramp", "Zone Plate", "Color Quadrant", "Color Quad Border"};

QStringList Plus(const QStringList& more) { return kBuiltIn + more; }

// The box's rows as the pop-up shows them, a separator as "-".
QStringList Rows(VyxComboBox* combo) {
    QStringList rows;
    for (int i = 0; i < combo->count(); i++)
        rows << (combo->itemData(i).toInt() == VyxComboBox::kSeparatorData ? QStringLiteral("-") : combo->itemText(i));
    return rows;
}

struct ControlWindow : PaneWindow {
    explicit ControlWindow(const char* sim, bool multiWindow = false)
        : PaneWindow(sim, kTabControl, multiWindow), p(as<ControlPane>()) {
        p->chooseFile = [this](const QString&) { return next; };
    }
    bool LoadFile(const QString& path) {
        next = path;
        return PaneWindow::Choose(p->patternCombo(), 16);
    }
    static QStringList StoredFiles() {
        return StoredFileList("ControlPane/TestPatterns", "ControlPane/TestPatternPath");
    }
    ControlPane* p;
    QString next;
};

TEST(ControlPane, EntriesOnACaptureDevice) {
    ControlWindow w("tulq4k");
    ASSERT_NE(w.p, nullptr);
    QStringList outputs = Texts(w.p->outputCombo());
    outputs.removeAll("Macintosh Desktop");
    EXPECT_EQ(outputs, (QStringList{"Input Passthrough", "Test Pattern", "Hold Last App"}));
    EXPECT_EQ(Texts(w.p->patternCombo()), Plus({"Load File...", "Clear Files"}));
    // No custom file: one separator between the two, not two stacked.
    EXPECT_EQ(Rows(w.p->patternCombo()), Plus({"-", "Load File...", "-", "Clear Files"}));
    EXPECT_EQ(w.p->patternCombo()->itemData(0).toInt(), 8);
    EXPECT_TRUE(w.p->timingGroup()->isVisibleTo(w.p));
    w.Screenshot("controlpane_tulq4k");
}

// A device fresh from power-up, in a window of its own or the one window:
// the stored defaults reach it, so the pane shows the test pattern as the
// output, colour bars 75% and the nominal timing, and the device is free
// for the default output (every-frame tasks standard).
TEST(ControlPane, AFreshDeviceShowsTheDefaults) {
    for (bool multiWindow : {false, true}) {
        SCOPED_TRACE(multiWindow ? "multi-window" : "single window");
        ControlWindow w("tulq4k", multiWindow);
        for (int tick = 0; tick < 3; tick++)
            w.Tick();
        EXPECT_EQ(w.p->outputCombo()->currentText(), "Test Pattern");
        EXPECT_TRUE(w.p->outputCombo()->isEnabled());
        EXPECT_EQ(w.p->patternCombo()->currentText(), "Color Bars - 75%");
        EXPECT_TRUE(w.p->patternCombo()->isEnabled());
        EXPECT_EQ(w.p->hTiming()->value(), 0);
        EXPECT_EQ(w.p->vTiming()->value(), 0);
        EXPECT_TRUE(w.p->freeRunButton()->isChecked());
        EXPECT_TRUE(w.model().BoardOpened());
        EXPECT_EQ(w.model().GetVideoHOffset(true), 0);
        EXPECT_EQ(PaneWindow::DeviceRegister(10378), 1) << "the device is initialised";
        EXPECT_EQ(PaneWindow::DeviceRegister(10270), 1) << "standard every-frame tasks";
        EXPECT_EQ(PaneWindow::DeviceRegister(10272), 4) << "test pattern as the default output";
        EXPECT_EQ(PaneWindow::DeviceRegister(14), 0x08001000) << "horizontal 4096, vertical 2048";
        EXPECT_NE(w.window().statusLabel()->text(), "In use by OEM Application");
        w.Screenshot(multiWindow ? "controlpane_tulq4k_multiwindow" : "controlpane_tulq4k_fresh");
    }
}

TEST(ControlPane, NoPassthroughOrTimingWithoutCapture) {
    ControlWindow w("plinq");
    EXPECT_FALSE(Texts(w.p->outputCombo()).contains("Input Passthrough"));
    EXPECT_FALSE(w.p->timingGroup()->isVisibleTo(w.p));
    w.Screenshot("controlpane_plinq");
}

TEST(ControlPane, ChoicesReachDeviceAndStore) {
    ControlWindow w("pelm3g");
    ASSERT_TRUE(PaneWindow::Choose(w.p->outputCombo(), 4));
    EXPECT_EQ(w.Stored("Default Video Output Mode"), "4");
    w.Tick();
    struct Case {
        int pattern;
        const char* stored;
    } cases[] = {{1, "1"}, {13, "13"}, {8, "8"}, {15, "15"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->patternCombo(), c.pattern)) << c.pattern;
        EXPECT_EQ(PaneWindow::DeviceRegister(10268), c.pattern);
        EXPECT_EQ(w.Stored("TestPattern Choice"), c.stored);
        w.Tick();
        EXPECT_EQ(PaneWindow::Current(w.p->patternCombo()), c.pattern);
    }
    struct Ref {
        QRadioButton* button;
        int value;
    } refs[] = {{w.p->refInButton(), 1}, {w.p->videoInButton(), 2}, {w.p->freeRunButton(), 0}};
    for (const Ref& r : refs) {
        r.button->click();
        EXPECT_EQ(PaneWindow::DeviceRegister(10120), r.value);
        EXPECT_EQ(w.Stored("Display Reference Select"), std::to_string(r.value));
        w.Tick();
        EXPECT_TRUE(r.button->isChecked());
    }
    w.p->hTiming()->setValue(12);
    w.p->vTiming()->setValue(-7);
    EXPECT_EQ(w.Stored("Video hOffset"), "12");
    EXPECT_EQ(w.Stored("Video vOffset"), "-7");
    w.p->hTiming()->setValue(9999);
    EXPECT_EQ(w.Stored("Video hOffset"), "5000") << "the box clamps to its range";
}

TEST(ControlPane, TestPatternOutputTakesABuiltInChoice) {
    ControlWindow w("pelm3g");
    ASSERT_TRUE(PaneWindow::Choose(w.p->outputCombo(), 3));
    w.model().SetTestPatternChoice(16);
    ASSERT_TRUE(PaneWindow::Choose(w.p->outputCombo(), 4));
    EXPECT_EQ(w.Stored("TestPattern Choice"), "8");
    w.p->Message(kMsgDisplayReference, 2);
    EXPECT_EQ(PaneWindow::DeviceRegister(10120), 2);
}

TEST(ControlPane, CustomFileIsListedAndStoredAsARGB) {
    ControlWindow w("pelm3g");
    const QString path = PaneWindow::Picture("bars.png");
    ASSERT_TRUE(w.LoadFile(path));
    EXPECT_EQ(Texts(w.p->patternCombo()), Plus({"Load File...", "bars.png", "Clear Files"}));
    EXPECT_EQ(Rows(w.p->patternCombo()), Plus({"-", "Load File...", "-", "bars.png", "-", "Clear Files"}));
    EXPECT_EQ(ControlWindow::StoredFiles(), QStringList{path});
    EXPECT_EQ(w.Stored("TestPattern Choice"), "17");
    EXPECT_EQ(w.Stored("Custom Test Pattern Width"), "2");
    EXPECT_EQ(w.Stored("Custom Test Pattern Height"), "1");
    EXPECT_EQ(w.Stored("Custom Test Pattern Size"), "8");
    // The same file again keeps the list and the settings.
    ASSERT_TRUE(w.LoadFile(path));
    EXPECT_EQ(ControlWindow::StoredFiles(), QStringList{path});
    EXPECT_EQ(w.Stored("TestPattern Choice"), "17");
}

TEST(ControlPane, PictureBytesInTheStore) {
    ControlWindow w("pelm3g");
    ASSERT_TRUE(w.LoadFile(PaneWindow::Picture("one.png", 1)));
    // A 40, R 10, G 20, B 30 as the sqlite3 tool reads the stored blob.
    const std::string hex = w.Stored("Custom Test Pattern Data", "hex(value)", "persistenceBlobs");
    EXPECT_NE(hex.find("280A141E"), std::string::npos) << hex;
}

// A file that does not load is neither listed nor chosen.
TEST(ControlPane, AFileThatFailsToLoadIsNotSelected) {
    ControlWindow w("pelm3g");
    ASSERT_TRUE(PaneWindow::Choose(w.p->patternCombo(), 2));
    for (const PaneWindow::BadPicture& c : PaneWindow::BadPictures()) {
        QString seen;
        PaneWindow::AnswerNextBox(&seen);
        w.LoadFile(c.path);
        EXPECT_EQ(seen, c.message);
        EXPECT_EQ(w.Stored("TestPattern Choice"), "2");
        EXPECT_EQ(PaneWindow::DeviceRegister(10268), 2);
        EXPECT_TRUE(ControlWindow::StoredFiles().isEmpty());
        w.Tick();
        EXPECT_EQ(PaneWindow::Current(w.p->patternCombo()), 2);
    }
    // A listed file that went away keeps the previous choice too.
    const QString gone = PaneWindow::Picture("gone.png");
    ASSERT_TRUE(w.LoadFile(gone));
    ASSERT_TRUE(PaneWindow::Choose(w.p->patternCombo(), 3));
    QFile::remove(gone);
    QString seen;
    PaneWindow::AnswerNextBox(&seen);
    PaneWindow::Choose(w.p->patternCombo(), 17);
    EXPECT_EQ(seen, "Cannot find file \"gone.png\"");
    EXPECT_EQ(w.Stored("TestPattern Choice"), "3");
}

TEST(ControlPane, NinthFileDropsTheOldestAndClearEmpties) {
    ControlWindow w("pelm3g");
    for (int i = 1; i <= 9; i++)
        ASSERT_TRUE(w.LoadFile(PaneWindow::Picture(QString("p%1.png").arg(i)))) << i;
    const QStringList files = ControlWindow::StoredFiles();
    ASSERT_EQ(files.size(), 8);
    EXPECT_TRUE(files.first().endsWith("p2.png"));
    EXPECT_TRUE(files.last().endsWith("p9.png"));
    EXPECT_EQ(w.Stored("TestPattern Choice"), "24");
    ASSERT_TRUE(PaneWindow::Choose(w.p->patternCombo(), -1));
    EXPECT_TRUE(ControlWindow::StoredFiles().isEmpty());
    EXPECT_EQ(w.Stored("TestPattern Choice"), "8");
    EXPECT_EQ(Texts(w.p->patternCombo()), Plus({"Load File...", "Clear Files"}));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->patternCombo()), 8);
}

TEST(ControlPane, ReferenceOfAnotherProcessAndClampedTiming) {
    ControlWindow w("pelm3g");
    w.Tick();
    const std::string stored = w.Stored("Display Reference Select");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(10120, 2));
    w.Tick();
    EXPECT_TRUE(w.p->videoInButton()->isChecked());
    EXPECT_EQ(w.Stored("Display Reference Select"), stored) << "the tick wrote the reference back";

    // The device holds another offset than the one asked for: the box shows
    // it and the tick does not write it back.
    w.model().SetVideoVOffset(2040);
    const int32_t held = w.model().GetVideoVOffset(true);
    ASSERT_NE(held, 2040);
    w.Tick();
    EXPECT_EQ(w.p->vTiming()->value(), std::min(held, 2000));
    w.Tick();
    EXPECT_EQ(w.Stored("Video vOffset"), "2040");
    EXPECT_EQ(w.model().GetVideoVOffset(true), held);
}

// With the devices' every-frame agent running (its own process), the user's
// genlock choice reaches the device's reference and the diagram shows it
// within a few ticks; the routing register read by zkr4sim follows too.
TEST(ControlPane, GenlockChoiceReachesTheDeviceThroughTheAgent) {
    ControlWindow w("tulq4k");
    for (int tick = 0; tick < 3; tick++)
        w.Tick();
    const std::string tool = std::string(ZKR4SIM_PATH);
    ASSERT_NE(panetest::RunCommand(tool + " agent start").find("agent: running"), std::string::npos);
    QLabel* genlock = w.window().diagram()->ReferenceItem()->Label(2);
    ASSERT_NE(genlock, nullptr);
    auto shows = [&](const QString& text) {
        for (int tick = 0; tick < 400; tick++) {
            w.Tick();
            if (genlock->text() == text)
                return true;
            QTest::qWait(10);
        }
        return false;
    };
    struct Case {
        QRadioButton* button;
        const char* shown;
        int64_t reference;  // register 0 bits 10-12
    } cases[] = {{w.p->videoInButton(), "SDI In 1", 1}, {w.p->freeRunButton(), "Freerun", 3},
                 {w.p->videoInButton(), "SDI In 1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        c.button->click();
        EXPECT_TRUE(shows(c.shown)) << genlock->text().toStdString();
        EXPECT_EQ((PaneWindow::DeviceRegister(0) >> 10) & 7, c.reference);
    }
    w.Screenshot("controlpane_tulq4k_genlock_video_in");
    EXPECT_NE(panetest::RunCommand(tool + " agent stop").find("agent: stopped"), std::string::npos);
}

}  // namespace
