// The LUT pane and the LUT graph on simulated devices: the LUT type, gain and
// offset controls and the LUT file list landing in the model, the store (read
// with the sqlite3 tool) and the device's tables (read with zkr4sim), checked
// against the curves' formulas; changes made elsewhere; the graph's geometry,
// colours and redraws.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <functional>

#include "conversionpane.h"
#include "customfiles.h"
#include "dialvoapp.h"
#include "lutgraphpane.h"
#include "lutpane.h"
#include "panetestutil.h"
#include "panewindowtest.h"
#include "simtesthooks.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxstyle.h"
#include "zkr4devicefeatures.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {

const uint32_t kGammaReg = 10043, kLutTypeReg = 10044;
const char* const kColourNames[3] = {"Red", "Green", "Blue"};

// A device code of a table value: rounded to the nearest code, 0..1023.
int Code(double v) { return int(std::min(1023.0, std::max(0.0, std::floor(v + 0.5)))); }
double Clamp(double v) { return std::min(1023.0, std::max(0.0, v)); }

// The curves of the user LUT types, input code i.
double SmpteToFull(int i) { return i <= 64 ? 0.0 : i >= 940 ? 1023.0 : (i - 64) * 1023.0 / 876.0; }
double FullToSmpte(int i) { return 64.0 + i * 876.0 / 1023.0; }
double UserLinear(int i, double gain, int offset) { return Clamp((i + offset) * gain); }
double FilmStream(int i, double gain, int offset) {
    const double k = (gain - 1.0) * 8.0 + 1.0;
    return Clamp((std::pow(10.0, i / 500.0) / 0.02714 + offset) * k * 0.25);
}

// Input codes sampled on the device: both ends, the SMPTE knees, odd and even.
const int kSamples[] = {0, 1, 64, 65, 100, 333, 512, 777, 939, 940, 1022, 1023};

// Entry i of a colour's table as another process reads it from the device's
// table window: two entries per word, the even one in bits 6-15, the odd one
// in bits 22-31.
int DeviceEntry(int colour, int input) {
    const int64_t word = PaneWindow::DeviceRegister(uint32_t(512 + 512 * colour + input / 2));
    if (word < 0)
        return -1;
    return int(input % 2 ? (uint64_t(word) >> 22) & 0x3FF : (uint64_t(word) >> 6) & 0x3FF);
}

using Curve = std::function<double(int colour, int input)>;

// Every sampled entry of the three tables matches the curve.
void ExpectDeviceTables(const Curve& curve, const std::string& what) {
    for (int c = 0; c < 3; c++)
        for (int i : kSamples)
            EXPECT_EQ(DeviceEntry(c, i), Code(curve(c, i))) << what << " " << kColourNames[c] << " input " << i;
}

QString WriteFile(const QString& name, const QByteArray& text) {
    const QString path = QDir::home().filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// A LUT file of 1025 lines: red = base + i / 2, green = 1023 - i, blue = i / 4
// (then clamped by the reader).
QString LutFile(const QString& name, int base) {
    QByteArray text;
    for (int i = 0; i < 1025; i++)
        text += QByteArray::number(base + i / 2) + " " + QByteArray::number(1023 - i) + "," +
                QByteArray::number(i / 4) + "\r\n";
    return WriteFile(name, text);
}

double FileCurve(int base, int colour, int i) {
    return colour == 0 ? Clamp(base + i / 2) : colour == 1 ? Clamp(1023 - i) : i / 4;
}

// The application's look, so that pictures show what a user sees.
void UseDialvoLook() {
    static VyxStyle* style = nullptr;
    if (style)
        return;
    QFont::insertSubstitution("Verdana", "DejaVu Sans");
    style = new VyxStyle(VyxStyleLookSlate);
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    qApp->setStyleSheet(DialvoStyleSheet(*style));
}

struct LutWindow : PaneWindow {
    explicit LutWindow(const char* sim) : PaneWindow(sim, kTabLut), p(as<LutPane>()) {
        UseDialvoLook();
        for (int i = 0; i < 4; i++)
            Tick();  // past the rescan that follows the window's start
        p = as<LutPane>();
        graph = window().lutGraph();
        // Message boxes are answered at once and noted.
        SetCustomFileMessageSink([this](CustomFileMessage, const QString& text) { messages << text; });
        p->chooseFile = [this](const QString&) { return nextFile; };
    }
    ~LutWindow() { SetCustomFileMessageSink(nullptr); }
    void Add(const QString& path) {
        nextFile = path;
        p->addButton()->click();
    }
    // Picks row r of the file combo as a user would.
    void PickFile(int row) {
        p->fileCombo()->setCurrentIndex(row);
        emit p->fileCombo()->activated(row);
    }
    LutPane* p;
    LutGraphPane* graph = nullptr;
    QStringList messages;
    QString nextFile;
};

bool Coloured(QAbstractSpinBox* spin) { return spin->styleSheet().contains("rgb(204,65,65)"); }

// One device per test process: the device list is read once per process.
TEST(LutPane, NotListedWithoutColourCorrection) {
    PaneWindow w("tulqexpress", kTabControl);
    ASSERT_EQ(w.window().boardInfo().deviceID, DEVICE_ID_TULQEXPRESS);
    EXPECT_FALSE(w.window().boardInfo().canColorCorrect);
    EXPECT_FALSE(w.window().paneList().contains(kTabLut));
    EXPECT_TRUE(w.window().paneList().contains(kTabControl));
    EXPECT_FALSE(w.window().lutGraph()->isVisible());
}

TEST(LutPane, NothingStoredShowsAutoWithControlsDisabled) {
    LutWindow w("tulq4k");
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(w.listed());
    EXPECT_EQ(Texts(w.p->typeCombo()), (QStringList{"Auto", "Linear", "SMPTE->FullRange", "FullRange->SMPTE",
                                                     "User Linear", "User Film Stream", "User LUT File"}));
    EXPECT_EQ(w.p->typeCombo()->currentText(), "Auto");
    EXPECT_EQ(Texts(w.p->fileCombo()), (QStringList{"Clear Files"}));
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), -1);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(w.p->gainSpinBox(c)->text(), "1.00");
        EXPECT_EQ(w.p->gainSlider(c)->value(), 100);
        EXPECT_EQ(w.p->offsetSpinBox(c)->value(), 0);
        for (QWidget* control : {static_cast<QWidget*>(w.p->gainSlider(c)), static_cast<QWidget*>(w.p->gainSpinBox(c)),
                                 static_cast<QWidget*>(w.p->offsetSlider(c)),
                                 static_cast<QWidget*>(w.p->offsetSpinBox(c))})
            EXPECT_FALSE(control->isEnabled()) << c;
    }
    for (QWidget* control : {static_cast<QWidget*>(w.p->resetButton()), static_cast<QWidget*>(w.p->fileCombo()),
                             static_cast<QWidget*>(w.p->addButton()), static_cast<QWidget*>(w.p->removeButton())})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_FALSE(w.p->notRgbLabel()->isVisibleTo(w.p));
    // The graph stands in the diagram's place while this pane is selected.
    ASSERT_NE(w.graph, nullptr);
    EXPECT_TRUE(w.graph->isVisible());
    w.window().SelectListItem(kTabControl);
    EXPECT_FALSE(w.graph->isVisible());
}

// The sizes the layout gives, under the application's look.
TEST(LutPane, ControlSizes) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 0));
    QApplication::processEvents();
    EXPECT_EQ(w.p->typeCombo()->width(), 138);
    EXPECT_EQ(w.p->fileCombo()->width(), 138);
    EXPECT_EQ(w.p->resetButton()->width(), 58);
    EXPECT_LE(w.p->resetButton()->height(), 18);
    for (QWidget* b : {static_cast<QWidget*>(w.p->addButton()), static_cast<QWidget*>(w.p->removeButton())}) {
        EXPECT_EQ(b->width(), 28);
        EXPECT_LE(b->height(), 18);
    }
    for (int c = 0; c < 3; c++) {
        EXPECT_GE(w.p->gainSlider(c)->width(), 132) << c;
        EXPECT_GE(w.p->offsetSlider(c)->width(), 132) << c;
        EXPECT_LE(w.p->gainSpinBox(c)->width(), 54) << c;
        EXPECT_LE(w.p->offsetSpinBox(c)->width(), 54) << c;
        EXPECT_EQ(w.p->gainSlider(c)->minimum(), 25);
        EXPECT_EQ(w.p->gainSlider(c)->maximum(), 400);
        EXPECT_DOUBLE_EQ(w.p->gainSpinBox(c)->minimum(), 0.25);
        EXPECT_DOUBLE_EQ(w.p->gainSpinBox(c)->maximum(), 4.0);
        EXPECT_DOUBLE_EQ(w.p->gainSpinBox(c)->singleStep(), 0.01);
        EXPECT_EQ(w.p->offsetSlider(c)->minimum(), -200);
        EXPECT_EQ(w.p->offsetSpinBox(c)->maximum(), 200);
    }
    EXPECT_EQ(w.p->windowTitle(), "Vyx Pane");
    // The grooves in the row's colour, enabled and disabled.
    EXPECT_TRUE(w.p->gainSlider(0)->styleSheet().contains("rgb(250,80,80)"));
    EXPECT_TRUE(w.p->offsetSlider(1)->styleSheet().contains("rgb(92,250,80)"));
    EXPECT_TRUE(w.p->gainSlider(2)->styleSheet().contains("rgb(12,32,89)"));
    EXPECT_EQ(w.p->notRgbLabel()->styleSheet(), "color: rgb(165,80,80)");
}

// Each type the combo offers, chosen while a standard gamma is in force:
// the type in the model and the store, the user LUT in force on the device
// and its tables as the formulas give them; "Auto" brings the gamma back.
TEST(LutPane, EachTypeDownloadsItsCurve) {
    LutWindow w("tulq4k");
    w.model().SetGammaModeUI(ZKR4GammaType(3));
    w.model().SetGammaMode(ZKR4GammaType(3));
    w.Tick();
    struct Case {
        int type;
        const char* name;
        Curve curve;
    } cases[] = {
        {2, "Linear", [](int, int i) { return double(i); }},
        {3, "SMPTE->FullRange", [](int, int i) { return SmpteToFull(i); }},
        {4, "FullRange->SMPTE", [](int, int i) { return FullToSmpte(i); }},
        {0, "User Linear", [](int, int i) { return double(i); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), c.type)) << c.name;
        EXPECT_EQ(w.model().GetUserLUTType(false), c.type) << c.name;
        EXPECT_EQ(w.Stored("User LUT Type"), std::to_string(c.type)) << c.name;
        EXPECT_EQ(PaneWindow::DeviceRegister(kGammaReg), 0) << c.name;
        EXPECT_EQ(w.Stored("Gamma Mode"), "0") << c.name;
        EXPECT_EQ(PaneWindow::DeviceRegister(kLutTypeReg), 1) << c.name;
        ExpectDeviceTables(c.curve, c.name);
        w.Tick();
        EXPECT_EQ(w.p->typeCombo()->currentText(), c.name);
        const bool adjustable = c.type == 0;
        EXPECT_EQ(w.p->gainSlider(0)->isEnabled(), adjustable) << c.name;
        EXPECT_EQ(w.p->resetButton()->isEnabled(), adjustable) << c.name;
        EXPECT_FALSE(w.p->fileCombo()->isEnabled()) << c.name;
    }
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 7));
    EXPECT_EQ(PaneWindow::DeviceRegister(kGammaReg), 3);
    EXPECT_EQ(w.Stored("Gamma Mode"), "3");
    EXPECT_EQ(w.Stored("User LUT Type"), "7");
    w.Tick();
    EXPECT_EQ(w.p->typeCombo()->currentText(), "Auto");
    EXPECT_EQ(PaneWindow::DeviceRegister(kGammaReg), 3) << "the tick undid Auto";
}

// Entry i of a colour's table in one LUT bank, chosen for host access on
// the window's card and read back through the table window.
int BankEntry(CZKR4Card& card, int bank, int colour, int input) {
    if (!card.SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(bank)))
        return -1;
    uint32_t word = 0;
    if (!card.ReadRegister(uint32_t(512 + 512 * colour + input / 2), &word))
        return -2;
    return int(input % 2 ? (word >> 22) & 0x3FF : (word >> 6) & 0x3FF);
}

// A user LUT reaches LUTs 3 and 4 of a 4K device in any format, so that a
// later switch to a 4K format corrects all four quadrants alike.
TEST(LutPane, UserLutReachesEveryLutOfA4KDeviceInAnyFormat) {
    LutWindow w("tulq4k");
    CZKR4Card& card = *w.model().GetCard();
    ASSERT_GE(ZKR4DeviceGetNumLUTs(card.GetDeviceID()), 4);
    w.model().SetVideoFormat(ZKR4_FORMAT_1080i_5994);
    w.Tick();
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 3));
    ExpectDeviceTables([](int, int i) { return SmpteToFull(i); }, "SMPTE->FullRange");
    auto expectBanks = [&](const char* when) {
        for (int bank = 0; bank < 8; bank++)
            for (int c = 0; c < 3; c++)
                for (int i : {0, 65, 512, 939, 1023})
                    EXPECT_EQ(BankEntry(card, bank, c, i), Code(SmpteToFull(i)))
                        << when << ": bank " << bank << " " << kColourNames[c] << " input " << i;
    };
    expectBanks("1080i");
    w.model().SetVideoFormat(ZKR4_FORMAT_4x1920x1080p_2997);
    w.Tick();
    expectBanks("after the switch to 4K");
}

// Gain and offset per channel through either control of a row: the other
// control follows, the value lands in the store, the user curves on the
// device follow, and a changed value shows in colour.
TEST(LutPane, GainAndOffsetPerChannel) {
    LutWindow w("pelm3g");
    ASSERT_EQ(w.window().boardInfo().deviceID, DEVICE_ID_PELM3G);
    ASSERT_TRUE(w.listed());
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 0));
    LutPane* p = w.p;
    struct Case {
        const char* what;
        std::function<void()> act;
        int channel;
        bool gain;
        int slider;
        double spin;
        const char* key;
        const char* stored;
    } cases[] = {
        {"red gain slider", [p] { p->gainSlider(0)->setValue(150); }, 0, true, 150, 1.5, "User LUT Gain Red", "1.5"},
        {"green gain box", [p] { p->gainSpinBox(1)->setValue(0.75); }, 1, true, 75, 0.75, "User LUT Gain Green",
         "0.75"},
        {"blue offset slider", [p] { p->offsetSlider(2)->setValue(-40); }, 2, false, -40, -40, "User LUT Offset Blue",
         "-40"},
        {"green offset box", [p] { p->offsetSpinBox(1)->setValue(24); }, 1, false, 24, 24, "User LUT Offset Green",
         "24"},
        {"red offset past the range", [p] { p->offsetSpinBox(0)->setValue(250); }, 0, false, 200, 200,
         "User LUT Offset Red", "200"},
        {"blue gain slider past the range", [p] { p->gainSlider(2)->setValue(500); }, 2, true, 400, 4.0,
         "User LUT Gain Blue", "4.0"},
    };
    for (const Case& c : cases) {
        c.act();
        VyxSlider* slider = c.gain ? p->gainSlider(c.channel) : p->offsetSlider(c.channel);
        QAbstractSpinBox* box = c.gain ? static_cast<QAbstractSpinBox*>(p->gainSpinBox(c.channel))
                                       : static_cast<QAbstractSpinBox*>(p->offsetSpinBox(c.channel));
        EXPECT_EQ(slider->value(), c.slider) << c.what;
        const double shown = c.gain ? p->gainSpinBox(c.channel)->value() : p->offsetSpinBox(c.channel)->value();
        EXPECT_DOUBLE_EQ(shown, c.spin) << c.what;
        EXPECT_TRUE(Coloured(box)) << c.what;
        EXPECT_EQ(std::stod(w.Stored(c.key)), std::stod(c.stored)) << c.what;
    }
    const double gains[3] = {1.5, 0.75, 4.0};
    const int offsets[3] = {200, 24, -40};
    ExpectDeviceTables([&](int c, int i) { return UserLinear(i, gains[c], offsets[c]); }, "user linear");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 1));
    ExpectDeviceTables([&](int c, int i) { return FilmStream(i, gains[c], offsets[c]); }, "film stream");

    // Typing in the box: two decimals, the slider rounds.
    p->gainSpinBox(0)->setFocus();
    p->gainSpinBox(0)->selectAll();
    QTest::keyClicks(p->gainSpinBox(0), "1.234");
    EXPECT_EQ(p->gainSpinBox(0)->text(), "1.23");
    EXPECT_EQ(p->gainSlider(0)->value(), 123);
    EXPECT_FLOAT_EQ(float(w.model().GetUserLUTGainRed(false)), 1.23f);
    // A tick leaves the row being typed in alone.
    w.model().SetUserLUTGainRed(2.0);
    w.Tick();
    EXPECT_EQ(p->gainSpinBox(0)->text(), "1.23");
    p->gainSpinBox(0)->clearFocus();
    w.Tick();
    EXPECT_EQ(p->gainSpinBox(0)->text(), "2.00");
    EXPECT_EQ(p->gainSlider(0)->value(), 200);

    // Reset: every row back to neutral, in the store and on the device.
    p->LutResetButton();
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(p->gainSlider(c)->value(), 100);
        EXPECT_EQ(p->gainSpinBox(c)->text(), "1.00");
        EXPECT_EQ(p->offsetSpinBox(c)->value(), 0);
        EXPECT_FALSE(Coloured(p->gainSpinBox(c)));
        EXPECT_FALSE(Coloured(p->offsetSpinBox(c)));
    }
    EXPECT_EQ(std::stod(w.Stored("User LUT Gain Blue")), 1.0);
    EXPECT_EQ(w.Stored("User LUT Offset Red"), "0");
    ExpectDeviceTables([](int, int i) { return FilmStream(i, 1.0, 0); }, "film stream after reset");
}

// Alt held while a control moves snaps the row back to neutral.
TEST(LutPane, AltSnapsBackToNeutral) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 0));
    w.p->gainSlider(0)->setValue(150);
    w.p->offsetSpinBox(2)->setValue(30);
    QTest::keyPress(w.p, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
    w.p->gainSlider(0)->setValue(170);
    w.p->offsetSpinBox(2)->setValue(40);
    QTest::keyRelease(w.p, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(w.p->gainSlider(0)->value(), 100);
    EXPECT_EQ(w.p->gainSpinBox(0)->text(), "1.00");
    EXPECT_FALSE(Coloured(w.p->gainSpinBox(0)));
    EXPECT_EQ(std::stod(w.Stored("User LUT Gain Red")), 1.0);
    EXPECT_EQ(w.p->offsetSpinBox(2)->value(), 0);
    EXPECT_EQ(w.p->offsetSlider(2)->value(), 0);
    EXPECT_EQ(w.Stored("User LUT Offset Blue"), "0");
}

// Settings changed by others: a standard gamma from the conversion pane, and
// gains written into the store by another process.
TEST(LutPane, ShowsChangesMadeElsewhere) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 0));
    ConversionPane* conversion = qobject_cast<ConversionPane*>(w.window().panes()[kTabConversion]);
    ASSERT_NE(conversion, nullptr);
    conversion->SetGamma(ZKR4GammaType(4));
    w.Tick();
    EXPECT_EQ(w.Stored("User LUT Type"), "7");
    EXPECT_EQ(w.p->typeCombo()->currentText(), "Auto");
    EXPECT_FALSE(w.p->gainSlider(0)->isEnabled());
    EXPECT_EQ(PaneWindow::DeviceRegister(kGammaReg), 4);

    const std::string file =
        VyxPersistence(VirtualRegisterModel::kDeviceSettingsApplicationID, "", "", false).FilePath();
    const std::string sql = "UPDATE persistence SET value = '2.5' WHERE name = 'User LUT Gain Green' AND dev_name = '" +
                            w.model().GetDeviceName() + "'";
    w.model().SetUserLUTGainGreen(1.0);
    ASSERT_EQ(std::system(("sqlite3 -batch '" + file + "' \"" + sql + "\"").c_str()), 0);
    w.Tick();
    EXPECT_EQ(w.p->gainSpinBox(1)->text(), "2.50");
    EXPECT_EQ(w.p->gainSlider(1)->value(), 250);
}

// A stored type the combo does not know becomes "Auto"; a write-back the
// store or device does not keep is not repeated on every tick.
TEST(LutPane, WriteBacksAreNotRepeated) {
    LutWindow w("tulq4k");
    w.model().SetUserLUTType(12);
    w.Tick();
    EXPECT_EQ(w.Stored("User LUT Type"), "7");
    EXPECT_EQ(w.p->typeCombo()->currentText(), "Auto");

    // "Auto" with the user LUT in force hands back the last standard gamma;
    // when that is 0 too, the device keeps 0 and is written once only.
    w.model().SetGammaModeUI(ZKR4GammaType(0));
    w.model().SetGammaMode(ZKR4GammaType(0));
    vyxsim::RecordRegisterAccesses(true);
    for (int i = 0; i < 5; i++)
        w.Tick();
    int writes = 0;
    for (const vyxsim::RegisterAccess& a : vyxsim::RecordedRegisterWrites())
        writes += a.reg == kGammaReg;
    vyxsim::RecordRegisterAccesses(false);
    EXPECT_LE(writes, 1);
    EXPECT_EQ(w.p->typeCombo()->currentText(), "Auto");
}

TEST(LutPane, FrameBufferNotRgbWithAUserType) {
    LutWindow w("tulq4k");
    struct Case {
        ZKR4FrameBufferFormat format;
        int type;
        bool shown;
    } cases[] = {{ZKR4_FBF_10BIT_YCBCR, 0, true},
                 {ZKR4_FBF_10BIT_YCBCR, 7, false},
                 {ZKR4_FBF_8BIT_YCBCR, 2, true},
                 {ZKR4_FBF_RGBA, 0, false},
                 {ZKR4_FBF_10BIT_RGB, 3, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(w.model().GetCard()->SetFrameBufferFormat(ZKR4_CHANNEL1, c.format, true));
        ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), c.type));
        w.Tick();
        EXPECT_EQ(w.p->notRgbLabel()->isVisibleTo(w.p), c.shown) << int(c.format) << " " << c.type;
    }
}

// The recent-file list: adding, picking, the limit of eight, removing and
// clearing, with the tables on the device and the list in the settings.
TEST(LutPane, LutFileList) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 6));
    EXPECT_TRUE(w.p->fileCombo()->isEnabled());
    EXPECT_TRUE(w.p->addButton()->isEnabled());
    const QString a = LutFile("a.lut", 0), b = LutFile("b.lut", 300);
    w.Add(a);
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join("|").toStdString();
    EXPECT_EQ(Texts(w.p->fileCombo()), (QStringList{"a.lut", "Clear Files"}));
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), 0);
    EXPECT_EQ(w.Stored("User LUT File Index"), "0");
    EXPECT_EQ(w.Stored("Custom LUT File Red Data", "length(value)", "persistenceBlobs"), "8200");
    ExpectDeviceTables([](int c, int i) { return FileCurve(0, c, i); }, "a.lut");
    w.Add(b);
    ExpectDeviceTables([](int c, int i) { return FileCurve(300, c, i); }, "b.lut");
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), 1);
    w.Add(a);  // listed already: nothing changes
    EXPECT_EQ(w.p->lutFiles().size(), 2);
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), 1);
    w.PickFile(0);
    EXPECT_EQ(w.Stored("User LUT File Index"), "0");
    ExpectDeviceTables([](int c, int i) { return FileCurve(0, c, i); }, "a.lut picked");
    {
        QSettings settings("Vyx", "Dialvo");
        ASSERT_EQ(settings.beginReadArray("LutPane/LUTFiles"), 2);
        settings.setArrayIndex(1);
        EXPECT_EQ(settings.value("LutPane/LUTFiles").toString(), b);
        settings.endArray();
    }
    // The picked file shows again after a tick and in a new pane life.
    w.Tick();
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), 0);

    for (int i = 0; i < 7; i++)
        w.Add(LutFile(QString("n%1.lut").arg(i), i));
    EXPECT_EQ(w.p->lutFiles().size(), 8);
    EXPECT_EQ(QFileInfo(w.p->lutFiles().first()).fileName(), "b.lut") << "the oldest goes";
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), 7);
    EXPECT_EQ(w.Stored("User LUT File Index"), "7");

    // Removing the current file selects the one now at its place.
    w.p->fileCombo()->setCurrentIndex(0);
    w.p->removeButton()->click();
    EXPECT_EQ(w.p->lutFiles().size(), 7);
    EXPECT_EQ(QFileInfo(w.p->lutFiles().first()).fileName(), "n0.lut");
    EXPECT_EQ(w.Stored("User LUT File Index"), "0");
    ExpectDeviceTables([](int c, int i) { return FileCurve(0, c, i); }, "n0.lut");

    // Clear Files: the list empties, identity tables go to the device.
    w.messages.clear();
    w.PickFile(w.p->fileCombo()->count() - 1);
    EXPECT_TRUE(w.p->lutFiles().isEmpty());
    EXPECT_EQ(w.messages, QStringList{"No File Specified"});
    EXPECT_EQ(w.Stored("User LUT File Index"), "-1");
    ExpectDeviceTables([](int, int i) { return double(i); }, "cleared");
    QSettings settings("Vyx", "Dialvo");
    EXPECT_EQ(settings.beginReadArray("LutPane/LUTFiles"), 0);
    settings.endArray();
    // On an empty list "-" and "Clear Files" change nothing.
    w.messages.clear();
    w.p->removeButton()->click();
    w.p->ClearFileListMenu();
    EXPECT_TRUE(w.messages.isEmpty());
}

TEST(LutPane, RemovingTheOnlyFileDownloadsIdentity) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 6));
    w.Add(LutFile("only.lut", 500));
    ExpectDeviceTables([](int c, int i) { return FileCurve(500, c, i); }, "only.lut");
    w.p->removeButton()->click();
    EXPECT_TRUE(w.p->lutFiles().isEmpty());
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), -1);
    EXPECT_EQ(w.messages, QStringList{"No File Specified"});
    ExpectDeviceTables([](int, int i) { return double(i); }, "removed");
}

// A file that does not load leaves no file selected and identity tables on
// the device; a file that loads in part stays selected with what it read.
TEST(LutPane, FileThatFailsToLoadIsNotSelected) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 6));
    const QString a = LutFile("a.lut", 0), gone = LutFile("gone.lut", 200);
    w.Add(a);
    w.Add(gone);
    w.PickFile(0);
    QFile::remove(gone);
    w.messages.clear();
    w.PickFile(1);
    EXPECT_EQ(w.messages, QStringList{"Cannot find file \"gone.lut\""});
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), -1);
    EXPECT_EQ(w.Stored("User LUT File Index"), "-1");
    EXPECT_EQ(w.p->lutFiles().size(), 2) << "the entry stays listed";
    ExpectDeviceTables([](int, int i) { return double(i); }, "missing file");
    w.Tick();
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), -1);

    // Too long to be a LUT file: not added, nothing selected.
    w.messages.clear();
    w.Add(WriteFile("long.lut", QByteArray(20501, '1')));
    EXPECT_EQ(w.messages, QStringList{"Read Error: Unable to open or read file \"long.lut\"."});
    EXPECT_EQ(w.p->lutFiles().size(), 2);
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), -1);

    // Bad from line 3: loaded with the note, selected, line 2 repeated.
    w.messages.clear();
    w.Add(WriteFile("part.lut", "10 20 30\r\n40 50 60\r\nx\r\n"));
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].contains("Incorrect data found starting on line 3.")) << w.messages[0].toStdString();
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), 2);
    EXPECT_EQ(DeviceEntry(0, 0), 10);
    EXPECT_EQ(DeviceEntry(1, 1), 50);
    EXPECT_EQ(DeviceEntry(2, 777), 60);

    // No good line at all, empty or random bytes, or values of 0-1: refused
    // with the reason, nothing selected, identity tables.
    const QString notNumbers = "Read Error: \"%1\" is not a LUT file: most of its lines are not three numbers "
                               "(red, green and blue).";
    const struct {
        QString name;
        QByteArray bytes;
        QString message;
    } refused[] = {
        {"empty.lut", "", "Read Error: \"%1\" is empty: a LUT file holds lines of red, green and blue values."},
        {"noise.lut", QByteArray::fromHex("9e00ff13c1a07f5b2e0d"), notNumbers},
        {"unit.cube", "TITLE \"x\"\nLUT_1D_SIZE 2\n0 0 0\n1 1 1\n",
         "Read Error: Every value in \"%1\" lies within 0-1, but the tables hold 10-bit code values from 0 to "
         "1023: scale the file's values to 0-1023."},
    };
    for (const auto& [name, bytes, message] : refused) {
        w.messages.clear();
        w.Add(WriteFile(name, bytes));
        EXPECT_EQ(w.messages, QStringList{message.arg(name)});
        EXPECT_EQ(w.p->fileCombo()->currentIndex(), -1) << name.toStdString();
        EXPECT_EQ(w.Stored("User LUT File Index"), "-1") << name.toStdString();
        ExpectDeviceTables([](int, int i) { return double(i); }, name.toStdString());
    }
}

// Stored list entries without a path take no row: each row picks its own file.
TEST(LutPane, FileRowsMatchTheListWithEmptyStoredPaths) {
    LutWindow w("tulq4k");
    const QString a = LutFile("a.lut", 0), b = LutFile("b.lut", 300);
    {
        QSettings settings("Vyx", "Dialvo");
        settings.beginWriteArray("LutPane/LUTFiles");
        const QString paths[] = {a, QString(), b, a};
        for (int i = 0; i < 4; i++) {
            settings.setArrayIndex(i);
            settings.setValue("LutPane/LUTFiles", paths[i]);
        }
        settings.endArray();
    }
    w.p->InitUi();
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 6));
    EXPECT_EQ(Texts(w.p->fileCombo()), (QStringList{"a.lut", "b.lut", "Clear Files"}));
    w.PickFile(1);
    EXPECT_EQ(w.p->fileCombo()->currentIndex(), 1);
    EXPECT_EQ(w.Stored("User LUT File Index"), "1");
    ExpectDeviceTables([](int c, int i) { return FileCurve(300, c, i); }, "b.lut");
    EXPECT_EQ(w.p->lutFiles().size(), 2) << "nothing cleared";
}

// Without a colour-correction object the settings are stored and nothing
// tells the graph.
TEST(LutPane, WithoutColourCorrectionNoLutMessage) {
    panetest::EnsureApplication();
    panetest::SupportFixture f;
    f.UseDevice(DEVICE_ID_TULQ4K);
    LutPane pane(nullptr, "LUT", kTabLut, f.state, f.info, f.model);
    QSignalSpy spy(&pane, &BasePane::BroadcastMessage);
    pane.InitUi();
    ASSERT_TRUE(PaneWindow::Choose(pane.typeCombo(), 0));
    pane.gainSlider(1)->setValue(200);
    EXPECT_EQ(f.model.GetUserLUTType(false), 0);
    EXPECT_DOUBLE_EQ(f.model.GetUserLUTGainGreen(false), 2.0);
    EXPECT_EQ(spy.count(), 0);
}

// --- The graph ---

// The widget's colour at a point, as drawn offscreen.
QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Whether a colour close to c (each part within tolerance) lies in the
// rectangle of the picture.
bool Shows(const QImage& image, const QRect& area, const QColor& c, int tolerance) {
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); y++)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); x++) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance)
                return true;
        }
    return false;
}

// A hue that stands out: the named part well above the other two.
bool ShowsHue(const QImage& image, const QRect& area, int part) {
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); y++)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); x++) {
            const QColor p = image.pixelColor(x, y);
            const int v[3] = {p.red(), p.green(), p.blue()};
            if (v[part] > v[(part + 1) % 3] + 60 && v[part] > v[(part + 2) % 3] + 60)
                return true;
        }
    return false;
}

TEST(LutGraph, GeometryAtTheTwoHeights) {
    panetest::EnsureApplication();
    panetest::SupportFixture f;
    struct Case {
        int height;
        int top, bottom;  // margins
        int contentWidth, contentHeight;
        int graphWidth, graphHeight;
        bool narrow;
    } cases[] = {{210, 10, 0, 260, 200, 171, 125, true}, {358, 40, 26, 379, 292, 290, 217, false}};
    for (const Case& c : cases) {
        LutGraphPane graph(nullptr, f.state, f.info, f.model);
        EXPECT_TRUE(graph.contentRect().isNull());
        graph.resize(540, c.height);
        graph.InitUi();
        const QRect& content = graph.contentRect();
        const QRect& g = graph.graphRect();
        EXPECT_EQ(content.top(), c.top) << c.height;
        EXPECT_EQ(c.height - 1 - content.bottom(), c.bottom) << c.height;
        EXPECT_EQ(content.width(), c.contentWidth) << c.height;
        EXPECT_EQ(content.height(), c.contentHeight) << c.height;
        EXPECT_EQ(content.left(), (540 - c.contentWidth) / 2) << c.height;
        EXPECT_EQ(g.width(), c.graphWidth) << c.height;
        EXPECT_EQ(g.height(), c.graphHeight) << c.height;
        EXPECT_EQ(g.left(), content.left() + 39) << c.height;
        EXPECT_EQ(g.top(), content.top() + 50) << c.height;
        EXPECT_EQ(graph.narrow(), c.narrow) << c.height;
        // No card: the identity, bank 0, one grey curve on the diagonal with
        // at most one point per pixel column.
        EXPECT_EQ(graph.outputBank(), 0u);
        EXPECT_TRUE(graph.sameCurves());
        EXPECT_EQ(graph.shownTable(1)[700], 700.0);
        ASSERT_GT(graph.pointCount(), 0);
        EXPECT_LE(graph.pointCount(), g.width() + 1);
        for (int k = 0; k < graph.pointCount(); k++) {
            const QPoint pt = graph.points(0)[k];
            if (k > 0) {
                EXPECT_GT(pt.x(), graph.points(0)[k - 1].x());
            }
            const double diagonal = g.bottom() - (pt.x() - g.left()) * double(g.height()) / g.width();
            EXPECT_NEAR(pt.y(), diagonal, 2.0) << k;
        }
        // Ticks every 256 or every 128: the tick at 1024 lies at the right end.
        EXPECT_EQ(graph.TransformX(1024), g.left() + int(g.width() + 0.5));
    }
}

// The curves' pens in the picture: grey while the three tables agree, red,
// green and rgb(85,85,255) once one channel differs; the axis in grey.
TEST(LutGraph, ColoursFollowTheTables) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 0));
    ASSERT_TRUE(w.graph->isVisible());
    EXPECT_TRUE(w.graph->sameCurves());
    const QRect g = w.graph->graphRect();
    QImage image = w.graph->grab().toImage();
    const QRect plot = g.adjusted(2, 2, -2, -2);
    const QRect legend(g.left() + 18, g.top() - 13 - 40, 60, 80);
    // The x axis, away from its ticks: 2 pixels of Qt::gray.
    EXPECT_EQ(Pixel(image, g.left() + 10, g.bottom()), QColor(Qt::gray));
    EXPECT_EQ(Pixel(image, g.left() + 10, g.bottom() - 1), QColor(Qt::gray));
    EXPECT_TRUE(Shows(image, plot, QColor(Qt::gray), 0)) << "grey identity curve";
    for (int part = 0; part < 3; part++) {
        EXPECT_FALSE(ShowsHue(image, plot, part)) << part;
        EXPECT_FALSE(ShowsHue(image, legend, part)) << part;
    }
    w.Screenshot("lutpane_tulq4k_identity");

    w.p->gainSlider(0)->setValue(200);  // message 17 redraws at once
    EXPECT_FALSE(w.graph->sameCurves());
    EXPECT_EQ(w.graph->shownTable(0)[300], 600.0);
    EXPECT_EQ(w.graph->shownTable(1)[300], 300.0);
    w.p->offsetSlider(2)->setValue(-150);
    image = w.graph->grab().toImage();
    EXPECT_TRUE(ShowsHue(image, plot, 0)) << "red curve";
    EXPECT_TRUE(ShowsHue(image, plot, 1)) << "green curve";
    EXPECT_TRUE(ShowsHue(image, plot, 2)) << "blue curve";
    for (int part = 0; part < 3; part++)
        EXPECT_TRUE(ShowsHue(image, legend, part)) << "legend " << part;
    // Each legend name whole: its last ink column where Qt puts it when the
    // name is drawn alone, unclipped.
    const char* const names[3] = {"Red", "Green", "Blue"};
    for (int part = 0; part < 3; part++) {
        QImage alone(200, 40, QImage::Format_RGB32);
        alone.fill(Qt::black);
        {
            QPainter painter(&alone);
            painter.setFont(w.graph->font());
            painter.setPen(Qt::white);
            painter.drawText(QPoint(0, 30), names[part]);
        }
        int last = -1;
        for (int y = 0; y < alone.height(); y++)
            for (int x = 0; x < alone.width(); x++)
                if (qGray(alone.pixel(x, y)) > 60)
                    last = std::max(last, x);
        int shown = -1;
        const QRect text(g.left() + 33, g.top() - 40, 80, 80);
        for (int x = text.left(); x <= text.right(); x++)
            if (ShowsHue(image, QRect(x, text.top(), 1, text.height()), part))
                shown = x;
        EXPECT_GE(shown - (g.left() + 35), last - 1) << names[part] << " is cut off";
    }
    image.save(QString(ARTIFACT_DIR) + "/lutgraph_tulq4k_user_linear.png");
    w.Screenshot("lutpane_tulq4k_user_linear");
}

// The graph follows the device whoever changes it: tables and the output
// bank written by another process show on the next tick; a hidden graph
// does nothing.
// With the devices' every-frame agent running (its own process), "Auto"
// is the standard gamma the services load: a fresh device's tables and
// graph show a whole curve (no all-zero table), the same three for the
// three colours, and after User Film Stream, Auto brings that curve back.
TEST(LutGraph, AutoShowsTheServicesGammaThroughTheAgent) {
    LutWindow w("tulq4k");
    const std::string tool = std::string(ZKR4SIM_PATH);
    ASSERT_NE(panetest::RunCommand(tool + " agent start").find("agent: running"), std::string::npos);
    auto tables = [&] {
        std::vector<int> entries;
        for (int c = 0; c < 3; c++)
            for (int i : kSamples)
                entries.push_back(DeviceEntry(c, i));
        return entries;
    };
    // A curve from black to white, rising, the graph showing what the device holds.
    auto gammaCurve = [&] {
        const std::vector<int> t = tables();
        const size_t n = std::size(kSamples);
        for (int c = 0; c < 3; c++) {
            if (t[c * n] != 0 || t[c * n + n - 1] != 1023)
                return false;
            for (size_t k = 0; k < n; k++) {
                if ((k > 0 && t[c * n + k] < t[c * n + k - 1]) || t[c * n + k] != t[k] ||
                    w.graph->shownTable(c)[kSamples[k]] != double(t[c * n + k]))
                    return false;
            }
        }
        return true;
    };
    auto becomes = [&](const std::function<bool()>& done) {
        for (int tick = 0; tick < 400; tick++) {
            w.Tick();
            if (done())
                return true;
            QTest::qWait(10);
        }
        return false;
    };
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 7));
    EXPECT_TRUE(becomes(gammaCurve)) << "a fresh device in Auto";
    const std::vector<int> autoTables = tables();
    w.Screenshot("lutpane_tulq4k_auto_gamma");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 1));
    EXPECT_TRUE(becomes([&] { return w.graph->shownTable(1)[512] == Code(FilmStream(512, 1.0, 0)); }));
    EXPECT_NE(tables(), autoTables);
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 7));
    EXPECT_TRUE(becomes([&] { return gammaCurve() && tables() == autoTables; })) << "Auto after Film Stream";
    EXPECT_NE(panetest::RunCommand(tool + " agent stop").find("agent: stopped"), std::string::npos);
}

TEST(LutGraph, FollowsTheDeviceOnTheTick) {
    LutWindow w("tulq4k");
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 2));
    ASSERT_TRUE(w.graph->isVisible());
    EXPECT_EQ(w.graph->shownTable(2)[101], 101.0);
    // Blue entries 100 and 101 become 7 and 900.
    const uint32_t word = (900u << 22) | (7u << 6);
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(1536 + 50, word));
    w.Tick();
    EXPECT_EQ(w.graph->shownTable(2)[100], 7.0);
    EXPECT_EQ(w.graph->shownTable(2)[101], 900.0);
    EXPECT_FALSE(w.graph->sameCurves());

    const int64_t control = PaneWindow::DeviceRegister(68);
    ASSERT_GE(control, 0);
    const uint32_t bank = uint32_t(control >> 16) & 1;
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(68, uint32_t(control) ^ 0x10000u));
    w.Tick();
    EXPECT_EQ(w.graph->outputBank(), bank ^ 1);

    // Hidden while another pane is selected: neither ticks nor messages reach it.
    w.window().SelectListItem(kTabControl);
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(1536 + 50, (5u << 22) | (5u << 6)));
    w.Tick();
    w.window().Message(kMsgLutChanged, 0);
    EXPECT_EQ(w.graph->shownTable(2)[100], 7.0);
    w.window().SelectListItem(kTabLut);
    w.Tick();
    EXPECT_EQ(w.graph->shownTable(2)[100], 5.0);
}

TEST(LutGraph, ScreenshotsOnAnHdModel) {
    LutWindow w("pelm3g");
    ASSERT_EQ(w.window().boardInfo().deviceID, DEVICE_ID_PELM3G);
    ASSERT_TRUE(w.listed());
    ASSERT_TRUE(PaneWindow::Choose(w.p->typeCombo(), 1));
    w.p->gainSlider(1)->setValue(110);
    EXPECT_FALSE(w.graph->sameCurves());
    w.Screenshot("lutpane_pelm3g_film_stream");
    w.graph->grab().save(QString(ARTIFACT_DIR) + "/lutgraph_pelm3g_film_stream.png");
}

}  // namespace
