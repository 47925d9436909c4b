// The downstream keyer pane on simulated devices: modes and rows per model,
// user actions landing in the model, the device and the store, the matte
// colour through the colour dialog, the user's graphic files (kept in the
// application settings, the picture in the device store), files that fail
// to load, values of another process, values the controls cannot show, and
// the warning line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

#include "dskeyerpane.h"
#include "panewindowtest.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {

const uint32_t kMatteReg = 13, kModeReg = 10123, kAudioReg = 10125, kForegroundReg = 10126, kFadeReg = 10127,
               kGraphicReg = 10161;

const QStringList kAllModes{"Downstream Keyer Off",       "Frame Buffer over Matte", "Frame Buffer over Video In",
                            "Graphic Over Matte",         "Graphic Over Video In",   "Graphic Over Frame Buffer"};

// Matte words of the colours the tests use: Cb + (Y << 10) + (Cr << 20).
uint32_t Word(uint32_t y, uint32_t cb, uint32_t cr) { return cb + (y << 10) + (cr << 20); }

struct KeyerWindow : PaneWindow {
    explicit KeyerWindow(const char* sim) : PaneWindow(sim, kTabDsKeyer), p(as<DsKeyerPane>()) {
        for (int i = 0; i < 4; i++)
            Tick();  // past the rescan that follows the window's start
        if (p)
            p->chooseFile = [this](const QString&) { return next; };
    }
    bool LoadFile(const QString& path) {
        next = path;
        return PaneWindow::Choose(p->graphicFileCombo(), 0);
    }
    static QStringList StoredFiles() { return StoredFileList("DSKPane/GraphicFiles", "DSKPane/GraphicFiles"); }
    // Presses the matte button; `inDialog` runs with the colour dialog open.
    void WithColorDialog(const std::function<void(QColorDialog*)>& inDialog) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QColorDialog* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            seen = dialog != nullptr;
            if (dialog)
                inDialog(dialog);
        });
        emit p->matteButton()->pressed();
        EXPECT_TRUE(seen) << "no colour dialog";
    }
    DsKeyerPane* p;
    QString next;
};

// One window per test process: each model is its own case.
struct ModelCase {
    const char* sim;
    bool listed;
    QStringList modes;
    bool graphicRow;
    bool opacityRow;
};

void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.sim; }

class DsKeyerPaneModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(DsKeyerPaneModel, ModesAndRows) {
    const ModelCase& c = GetParam();
    KeyerWindow w(c.sim);
    ASSERT_EQ(w.listed(), c.listed);
    if (!c.listed)
        return;
    ASSERT_NE(w.p, nullptr);
    EXPECT_EQ(Texts(w.p->modeCombo()), c.modes);
    EXPECT_EQ(w.p->graphicFileCombo()->isVisibleTo(w.p), c.graphicRow);
    EXPECT_EQ(w.p->graphicFileLabel()->isVisibleTo(w.p), c.graphicRow);
    EXPECT_EQ(w.p->opacitySlider()->isVisibleTo(w.p), c.opacityRow);
    EXPECT_EQ(w.p->opacityLabel()->isVisibleTo(w.p), c.opacityRow);
    EXPECT_EQ(Texts(w.p->graphicFileCombo()), QStringList{"Load File..."});
    EXPECT_EQ(w.p->windowTitle(), "Vyx Pane");
    // A mode the combo does not offer leaves it without a current entry.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kModeReg, 5));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->modeCombo()), c.modes.size() == 6 ? 5 : -9999);
}

// The swatch (20 x 15 pixels of the matte colour, here the stored default
// word of three 512 fields) and the warning line's colour.
class DsKeyerPaneShot : public DsKeyerPaneModel {};

TEST_P(DsKeyerPaneShot, Screenshot) {
    const ModelCase& c = GetParam();
    KeyerWindow w(c.sim);
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(PaneWindow::Choose(w.p->modeCombo(), 1));
    w.Tick();
    ASSERT_FALSE(w.p->warningLabel()->text().isEmpty());
    const QImage shot(w.Screenshot(QString("dskeyerpane_%1_%2").arg(c.sim, QGuiApplication::platformName())));
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), w.window().size());

    const QRect button(w.p->matteButton()->mapTo(&w.window(), QPoint(0, 0)), w.p->matteButton()->size());
    QRect swatch;
    for (int y = button.top(); y <= button.bottom(); y++)
        for (int x = button.left(); x <= button.right(); x++)
            if (shot.pixelColor(x, y) == QColor(149, 149, 149))
                swatch |= QRect(x, y, 1, 1);
    EXPECT_EQ(swatch.size(), QSize(20, 15));

    const QLabel* warning = w.p->warningLabel();
    const QRect text(warning->mapTo(&w.window(), QPoint(0, 0)), warning->size());
    int red = 0;
    for (int y = text.top(); y <= text.bottom(); y++)
        for (int x = text.left(); x <= text.right(); x++)
            red += shot.pixelColor(x, y) == QColor(165, 80, 80);
    EXPECT_GT(red, 10) << "warning text not in rgb(165, 80, 80)";
}

const ModelCase kKeyerModels[] = {{"tulq4k", true, kAllModes, true, true},
                                   {"pelm3g", true, kAllModes, true, true},
                                   {"pelmwovplus", true, kAllModes.mid(0, 3), false, false}};
std::string ModelName(const ::testing::TestParamInfo<ModelCase>& info) { return info.param.sim; }

INSTANTIATE_TEST_SUITE_P(Models, DsKeyerPaneModel,
                         ::testing::Values(kKeyerModels[0], kKeyerModels[1], kKeyerModels[2],
                                           ModelCase{"plinq", false, {}, false, false}),
                         ModelName);
INSTANTIATE_TEST_SUITE_P(Models, DsKeyerPaneShot, ::testing::ValuesIn(kKeyerModels), ModelName);

// Each user action with the value it leaves in the model, in the device's
// register as another process reads it and in the store as sqlite3 reads it.
TEST(DsKeyerPane, ActionsReachModelDeviceAndStore) {
    KeyerWindow w("tulq4k");
    ASSERT_NE(w.p, nullptr);
    VirtualRegisterModel& m = w.model();
    DsKeyerPane* p = w.p;
    const QString picture = PaneWindow::Picture("logo.png");
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<int64_t()> model;
        uint32_t reg;
        int64_t value;
        const char* key;
    } cases[] = {
        {"mode 3", [&] { PaneWindow::Choose(p->modeCombo(), 3); }, [&] { return int64_t(m.GetDSKMode(false)); },
         kModeReg, 3, "DSK Mode"},
        {"mode 1", [&] { PaneWindow::Choose(p->modeCombo(), 1); }, [&] { return int64_t(m.GetDSKMode(false)); },
         kModeReg, 1, "DSK Mode"},
        {"pre-multiplied", [&] { p->preMultipliedBox()->click(); },
         [&] { return int64_t(m.GetDSKForegroundMode(false)); }, kForegroundReg, 1, "DSK Foreground Mode"},
        {"not pre-multiplied", [&] { p->preMultipliedBox()->click(); },
         [&] { return int64_t(m.GetDSKForegroundMode(false)); }, kForegroundReg, 0, "DSK Foreground Mode"},
        {"opacity a quarter", [&] { p->opacitySlider()->setValue(16384); },
         [&] { return int64_t(m.GetDSKForegroundFade(false)); }, kFadeReg, 49152, "DSK Foreground Fade"},
        {"opacity none", [&] { p->opacitySlider()->setValue(0); },
         [&] { return int64_t(m.GetDSKForegroundFade(false)); }, kFadeReg, 65536, "DSK Foreground Fade"},
        {"opacity full", [&] { p->opacitySlider()->setValue(65536); },
         [&] { return int64_t(m.GetDSKForegroundFade(false)); }, kFadeReg, 0, "DSK Foreground Fade"},
        {"audio from the frame buffer", [&] { p->frameBufferButton()->click(); },
         [&] { return int64_t(m.GetDSKAudioMode(false)); }, kAudioReg, 0, "DSK Audio Mode"},
        {"audio from the input", [&] { p->audioInButton()->click(); },
         [&] { return int64_t(m.GetDSKAudioMode(false)); }, kAudioReg, 1, "DSK Audio Mode"},
        {"matte white", [&] { p->UpdateColor(Qt::white); }, [&] { return int64_t(m.GetMatteColor(false)); },
         kMatteReg, Word(879, 512, 512), "Matte Color"},
        {"graphic file", [&] { w.LoadFile(picture); },
         [&] { return int64_t(m.GetDSKGraphicFileIndex(false)); }, kGraphicReg, 1, "DSK Graphic File Index"},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(c.model(), c.value) << c.what;
        EXPECT_EQ(PaneWindow::DeviceRegister(c.reg), c.value) << c.what;
        EXPECT_EQ(w.Stored(c.key), std::to_string(c.value)) << c.what;
        w.Tick();
        EXPECT_EQ(PaneWindow::DeviceRegister(c.reg), c.value) << c.what << " after a tick";
    }
    EXPECT_EQ(PaneWindow::Current(p->modeCombo()), 1);
    EXPECT_TRUE(p->audioInButton()->isChecked());
    EXPECT_EQ(p->opacitySlider()->value(), 65536);
    EXPECT_EQ(PaneWindow::Current(p->graphicFileCombo()), 1);
    EXPECT_EQ(p->matteColor(), QColor(255, 255, 255));
}

// The picture of a graphic file as A, R, G, B bytes in the device store, its
// size beside it, and the file in the application settings.
TEST(DsKeyerPane, GraphicFileIsListedAndStoredAsARGB) {
    KeyerWindow w("pelm3g");
    const QString path = PaneWindow::Picture("key.png", 3);
    ASSERT_TRUE(w.LoadFile(path));
    EXPECT_EQ(Texts(w.p->graphicFileCombo()), (QStringList{"Load File...", "key.png", "Clear Files"}));
    EXPECT_EQ(KeyerWindow::StoredFiles(), QStringList{path});
    EXPECT_EQ(w.Stored("DSK Graphic File Width"), "3");
    EXPECT_EQ(w.Stored("DSK Graphic File Height"), "1");
    EXPECT_EQ(w.Stored("DSK Graphic File Size"), "12");
    // A 40, R 10, G 20, B 30 three times.
    EXPECT_EQ(w.Stored("DSK Graphic File Data", "hex(value)", "persistenceBlobs"), "280A141E280A141E280A141E");
    EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 1);
}

// Images that ImageMagick writes (with and without alpha, indexed, grey)
// are stored as the A, R, G, B bytes ImageMagick reads from them.
TEST(DsKeyerPane, ImagesOfImageMagickStoreItsPixels) {
    KeyerWindow w("pelm3g");
    const QString home = QDir::homePath();
    const char* const images[][3] = {{"rgba.png", "-size 3x2 'xc:rgba(10,20,30,0.4)'", "png32"},
                                     {"rgb.png", "-size 2x2 'xc:rgb(200,100,50)'", "png24"},
                                     {"indexed.gif", "-size 2x1 xc:blue", "gif"},
                                     {"gray.bmp", "-size 4x1 gradient:", "bmp3"},
                                     {"plain.ppm", "-seed 7 -size 2x3 plasma:fractal -depth 8", "ppm"}};
    for (const auto& image : images) {
        const QString path = home + "/" + image[0];
        const QString make = QString("convert %1 '%2:%3'").arg(image[1], image[2], path);
        ASSERT_EQ(std::system(make.toLocal8Bit().constData()), 0) << image[0];
        // ImageMagick's own reading of the file, as R, G, B, A bytes.
        QByteArray rgba;
        const QString read = QString("convert '%1' -depth 8 rgba:-").arg(path);
        if (FILE* pipe = popen(read.toLocal8Bit().constData(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                rgba.append(buffer, qsizetype(n));
            pclose(pipe);
        }
        ASSERT_FALSE(rgba.isEmpty()) << image[0];
        QByteArray argb;
        for (qsizetype i = 0; i + 4 <= rgba.size(); i += 4)
            argb += rgba.mid(i + 3, 1) + rgba.mid(i, 3);
        const std::string hex = argb.toHex().toUpper().toStdString();
        ASSERT_TRUE(w.LoadFile(path)) << image[0];
        EXPECT_EQ(w.Stored("DSK Graphic File Data", "hex(value)", "persistenceBlobs"), hex) << image[0];
        EXPECT_EQ(w.Stored("DSK Graphic File Size"), std::to_string(argb.size())) << image[0];
    }
    EXPECT_EQ(KeyerWindow::StoredFiles().size(), 5);
}

TEST(DsKeyerPane, NinthFileDropsTheOldestSameFileKeepsTheListAndClearEmpties) {
    KeyerWindow w("pelm3g");
    for (int i = 1; i <= 9; i++)
        ASSERT_TRUE(w.LoadFile(PaneWindow::Picture(QString("g%1.png").arg(i)))) << i;
    QStringList files = KeyerWindow::StoredFiles();
    ASSERT_EQ(files.size(), 8);
    EXPECT_TRUE(files.first().endsWith("g2.png"));
    EXPECT_TRUE(files.last().endsWith("g9.png"));
    EXPECT_EQ(w.Stored("DSK Graphic File Index"), "8");
    EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 8);

    // The listed g4 again: its place, the list untouched.
    QSettings("Vyx", "Dialvo").setValue("DSKPane/GraphicFiles/marker", 1);
    ASSERT_TRUE(w.LoadFile(QDir::homePath() + "/../" + QDir::home().dirName() + "/g4.png"));
    EXPECT_EQ(w.Stored("DSK Graphic File Index"), "3");
    EXPECT_EQ(KeyerWindow::StoredFiles(), files);
    EXPECT_TRUE(QSettings("Vyx", "Dialvo").contains("DSKPane/GraphicFiles/marker")) << "the array was rewritten";
    EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 3);

    // Choosing a listed entry loads its picture.
    PaneWindow::Picture("g6.png", 5);
    ASSERT_TRUE(PaneWindow::Choose(w.p->graphicFileCombo(), 5));
    EXPECT_EQ(w.Stored("DSK Graphic File Index"), "5");
    EXPECT_EQ(w.Stored("DSK Graphic File Width"), "5");

    ASSERT_TRUE(PaneWindow::Choose(w.p->graphicFileCombo(), -1));
    EXPECT_TRUE(KeyerWindow::StoredFiles().isEmpty());
    EXPECT_EQ(QSettings("Vyx", "Dialvo").value("DSKPane/GraphicFiles/size").toInt(), 0);
    EXPECT_EQ(w.Stored("DSK Graphic File Index"), "0");
    EXPECT_EQ(PaneWindow::DeviceRegister(kGraphicReg), 0);
    EXPECT_EQ(Texts(w.p->graphicFileCombo()), QStringList{"Load File..."});
    EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 0);

    // A cancelled dialog changes nothing.
    ASSERT_TRUE(w.LoadFile(QString()));
    EXPECT_EQ(w.Stored("DSK Graphic File Index"), "0");
    EXPECT_TRUE(KeyerWindow::StoredFiles().isEmpty());
}

// A file that does not load is neither listed nor chosen, and the combo goes
// back to the file in force.
TEST(DsKeyerPane, AFileThatFailsToLoadIsNotSelected) {
    KeyerWindow w("pelm3g");
    ASSERT_TRUE(w.LoadFile(PaneWindow::Picture("good.png", 4)));
    const QStringList listed = KeyerWindow::StoredFiles();
    for (const PaneWindow::BadPicture& c : PaneWindow::BadPictures()) {
        QString seen;
        PaneWindow::AnswerNextBox(&seen);
        w.LoadFile(c.path);
        EXPECT_EQ(seen, c.message);
        EXPECT_EQ(w.Stored("DSK Graphic File Index"), "1");
        EXPECT_EQ(PaneWindow::DeviceRegister(kGraphicReg), 1);
        EXPECT_EQ(w.Stored("DSK Graphic File Width"), "4");
        EXPECT_EQ(KeyerWindow::StoredFiles(), listed);
        EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 1);
        w.Tick();
        EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 1);
    }
    // A listed file that went away keeps the choice in force too.
    const QString gone = PaneWindow::Picture("gone.png");
    ASSERT_TRUE(w.LoadFile(gone));
    ASSERT_TRUE(PaneWindow::Choose(w.p->graphicFileCombo(), 1));
    QFile::remove(gone);
    QString seen;
    PaneWindow::AnswerNextBox(&seen);
    PaneWindow::Choose(w.p->graphicFileCombo(), 2);
    EXPECT_EQ(seen, "Cannot find file \"gone.png\"");
    EXPECT_EQ(w.Stored("DSK Graphic File Index"), "1");
    EXPECT_EQ(w.Stored("DSK Graphic File Width"), "4");
    EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 1);
}

TEST(DsKeyerPane, MatteWordsAndColours) {
    struct Case {
        QColor color;
        uint32_t word;
    } cases[] = {{QColor(255, 255, 255), Word(879, 512, 512)}, {QColor(0, 0, 0), Word(0, 512, 512)}};
    for (const Case& c : cases) {
        EXPECT_EQ(DsKeyerPane::MatteWordFromColor(c.color), c.word) << c.color.name().toStdString();
        EXPECT_EQ(DsKeyerPane::ColorFromMatteWord(c.word), c.color) << c.color.name().toStdString();
    }
    EXPECT_EQ(DsKeyerPane::ColorFromMatteWord(0x20080200), QColor(149, 149, 149));
    // The fields in their places: a colour comes back as itself, nearly.
    for (const QColor& c : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(200, 120, 40)}) {
        const QColor back = DsKeyerPane::ColorFromMatteWord(DsKeyerPane::MatteWordFromColor(c));
        EXPECT_NEAR(back.red(), c.red(), 2) << c.name().toStdString();
        EXPECT_NEAR(back.green(), c.green(), 2) << c.name().toStdString();
        EXPECT_NEAR(back.blue(), c.blue(), 2) << c.name().toStdString();
    }
    // Every word keeps bits 30 and 31 clear.
    EXPECT_EQ(DsKeyerPane::MatteWordFromColor(QColor(255, 0, 255)) >> 30, 0u);
}

// Every colour the user moves to reaches the device at once; a cancelled
// dialog leaves the word the device had, an accepted one the last colour.
TEST(DsKeyerPane, ColourDialogAppliesAtOnceAndCancelRestores) {
    KeyerWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->modeCombo(), 1));
    w.Tick();
    ASSERT_TRUE(w.p->matteButton()->isEnabled());
    const int64_t before = PaneWindow::DeviceRegister(kMatteReg);
    EXPECT_EQ(before, 0x20080200);
    EXPECT_EQ(w.p->matteColor(), QColor(149, 149, 149));
    std::vector<int64_t> during;
    w.WithColorDialog([&](QColorDialog* dialog) {
        for (const QColor& c : {QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 255, 255)}) {
            dialog->setCurrentColor(c);
            during.push_back(PaneWindow::DeviceRegister(kMatteReg));
        }
        w.Tick();  // ticks go on while the dialog is open
        dialog->reject();
    });
    ASSERT_EQ(during.size(), 3u);
    EXPECT_NE(during[0], before);
    EXPECT_NE(during[1], during[0]);
    EXPECT_EQ(during[2], Word(879, 512, 512));
    EXPECT_EQ(PaneWindow::DeviceRegister(kMatteReg), before);
    EXPECT_EQ(w.Stored("Matte Color"), std::to_string(before));
    EXPECT_EQ(w.p->matteColor(), QColor(149, 149, 149));

    w.WithColorDialog([&](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(0, 0, 0));
        dialog->accept();
    });
    EXPECT_EQ(PaneWindow::DeviceRegister(kMatteReg), Word(0, 512, 512));
    EXPECT_EQ(w.Stored("Matte Color"), std::to_string(Word(0, 512, 512)));
    w.Tick();
    EXPECT_EQ(w.p->matteColor(), QColor(0, 0, 0));
}

// The matte button works in the two matte modes only; with the keyer off the
// check box and the slider rest, the audio buttons and the graphic files not.
TEST(DsKeyerPane, ControlsEnabledPerMode) {
    KeyerWindow w("tulq4k");
    for (int mode = 0; mode <= 5; mode++) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->modeCombo(), mode)) << mode;
        w.Tick();
        EXPECT_EQ(w.p->matteButton()->isEnabled(), mode == 1 || mode == 3) << mode;
        EXPECT_EQ(w.p->preMultipliedBox()->isEnabled(), mode != 0) << mode;
        EXPECT_EQ(w.p->opacitySlider()->isEnabled(), mode != 0) << mode;
        EXPECT_TRUE(w.p->frameBufferButton()->isEnabled()) << mode;
        EXPECT_TRUE(w.p->audioInButton()->isEnabled()) << mode;
        EXPECT_TRUE(w.p->graphicFileCombo()->isEnabled()) << mode;
    }
}

// Values set by another process show after a tick; only the pre-multiplied
// flag is stored back (through its check box), the others not.
TEST(DsKeyerPane, ShowsValuesOfAnotherProcess) {
    KeyerWindow w("tulq4k");
    ASSERT_TRUE(w.LoadFile(PaneWindow::Picture("a.png")));
    ASSERT_TRUE(w.LoadFile(PaneWindow::Picture("b.png")));
    const std::string mode = w.Stored("DSK Mode"), fade = w.Stored("DSK Foreground Fade"),
                      matte = w.Stored("Matte Color"), audio = w.Stored("DSK Audio Mode");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kModeReg, 2));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kForegroundReg, 1));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kAudioReg, 0));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kFadeReg, 16384));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kMatteReg, Word(879, 512, 512)));
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(kGraphicReg, 1));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->modeCombo()), 2);
    EXPECT_TRUE(w.p->preMultipliedBox()->isChecked());
    EXPECT_TRUE(w.p->frameBufferButton()->isChecked());
    EXPECT_EQ(w.p->opacitySlider()->value(), 65536 - 16384);
    EXPECT_EQ(w.p->matteColor(), QColor(255, 255, 255));
    EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 1);
    EXPECT_EQ(w.Stored("DSK Foreground Mode"), "1");
    EXPECT_EQ(w.Stored("DSK Mode"), mode);
    EXPECT_EQ(w.Stored("DSK Foreground Fade"), fade);
    EXPECT_EQ(w.Stored("Matte Color"), matte);
    EXPECT_EQ(w.Stored("DSK Audio Mode"), audio);
    EXPECT_EQ(w.Stored("DSK Graphic File Index"), "2");
}

// Device values the controls cannot show (a foreground mode of 2, a fade
// past full, a graphic index past the list) are not written back on every
// tick while the device keeps them.
TEST(DsKeyerPane, ValuesBeyondTheControlsAreNotWrittenEveryTick) {
    KeyerWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->modeCombo(), 1));
    w.Tick();
    w.p->preMultipliedBox()->click();
    ASSERT_EQ(PaneWindow::DeviceRegister(kForegroundReg), 1);
    struct Case {
        uint32_t reg;
        uint32_t held;
    } cases[] = {{kForegroundReg, 2}, {kFadeReg, 70000}, {kGraphicReg, 9}};
    for (const Case& c : cases) {
        // The first tick may answer once (the check box stores its value).
        ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(c.reg, c.held));
        w.Tick();
        // Now the device keeps its own value and refuses writes.
        ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(c.reg, c.held));
        for (int i = 0; i < 4; i++)
            w.Tick();  // past the rescan the tool's visit causes
        EXPECT_EQ(w.WritesWhileRefused(c.reg, 4), 0) << c.reg;
    }
    EXPECT_FALSE(w.p->preMultipliedBox()->isChecked());
    EXPECT_EQ(w.p->opacitySlider()->value(), 0);
    EXPECT_EQ(PaneWindow::Current(w.p->graphicFileCombo()), 0);
    EXPECT_EQ(PaneWindow::DeviceRegister(kGraphicReg), 9) << "the stored index is not changed";
}

// The warning line from the snapshot: the first condition that holds, in
// the pane's order, and its colour.
TEST(DsKeyerPane, WarningLine) {
    KeyerWindow w("tulq4k");
    DeviceState& s = w.p->GetDeviceState();
    struct Case {
        const char* what;
        std::function<void()> set;
        QString text;
    } cases[] = {
        {"keyer off", [&] { s.dskMode = ZKR4DSKMode(0); }, ""},
        {"4K and capture", [&] { s.videoFormat = ZKR4VideoFormat(80), s.channel1Mode = ZKR4_MODE_CAPTURE; },
         "Keyer does not support 4K video formats"},
        {"level B", [&] { s.videoFormat = ZKR4VideoFormat(18); }, "Keyer does not support this dual-link format"},
        {"capture", [&] { s.channel1Mode = ZKR4_MODE_CAPTURE; }, "Board is in capture mode"},
        {"desktop", [&] { s.defaultVideoOutMode = DefaultVideoOutMode(0); }, "Board is in Macintosh Desktop mode"},
        {"desktop owned by an application",
         [&] { s.defaultVideoOutMode = DefaultVideoOutMode(0), s.streamingApplication = 0x54455354; }, ""},
        {"foreground without alpha", [&] { s.frameBufferFormat1 = ZKR4_FBF_10BIT_YCBCR; },
         "Foreground video does not have alpha channel"},
        {"bad background", [&] { s.dskMode = ZKR4DSKMode(2), s.inputVideoFormat[0] = ZKR4VideoFormat(4); },
         "Background video input is bad"},
        {"good background", [&] { s.dskMode = ZKR4DSKMode(2), s.inputVideoFormat[0] = ZKR4VideoFormat(1); }, ""},
        {"RGB background frame buffer", [&] { s.dskMode = ZKR4DSKMode(5); },
         "Background frame buffer format is RGB"},
        {"graphic not chosen", [&] { s.dskMode = ZKR4DSKMode(3); }, "Graphic file not yet selected"},
        {"graphic not chosen, key over frame buffer",
         [&] { s.dskMode = ZKR4DSKMode(5), s.frameBufferFormat1 = ZKR4_FBF_10BIT_YCBCR; },
         "Graphic file not yet selected"},
        {"graphic chosen", [&] { s.dskMode = ZKR4DSKMode(3), w.model().SetDSKGraphicFileIndex(1); }, ""},
    };
    for (const Case& c : cases) {
        w.model().SetDSKGraphicFileIndex(0);
        // A playing HD device keying frame buffer over matte, alpha in both.
        s.dskMode = ZKR4DSKMode(1);
        s.videoFormat = s.secondaryVideoFormat = ZKR4VideoFormat(1);
        s.channel1Mode = ZKR4_MODE_DISPLAY;
        s.defaultVideoOutMode = DefaultVideoOutMode(4);
        s.streamingApplication = 0;
        s.frameBufferFormat1 = s.frameBufferFormat2 = ZKR4_FBF_RGBA;
        s.inputVideoSelect = ZKR4InputVideoSelect(0);
        c.set();
        EXPECT_EQ(w.p->GetDSKWarningMessage(), c.text) << c.what;
        w.p->UpdateStatus(StatusUpdateType(0));
        EXPECT_EQ(w.p->warningLabel()->text(), c.text) << c.what;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(w.p->warningLabel()->styleSheet(), "color: rgb(165,80,80)") << c.what;
        }
    }
}

}  // namespace
