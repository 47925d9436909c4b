// The calculator window: figures shown for the stored and changed settings,
// what it keeps in the settings store, and its formatting of amounts.
#include "DataRateController.h"
#include "VyxClickURLView.h"
#include "calctestenv.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>

#include <memory>

namespace {

// Each test starts with an empty settings store. The window is not built here, so a test can store
// values first and then see how open() reads them.
class DataRateControllerTest : public ::testing::Test {
protected:
    void SetUp() override { calctest::ClearSettings(); }

    DataRateController& open() {
        // The new window is constructed before the assignment destroys the previous one. On a
        // second call it therefore sees only what the old window had already stored, not anything
        // written on closing.
        window = std::make_unique<DataRateController>();
        return *window;
    }
    // Looks a label up by its object name; open() must have run and the name must exist.
    QString field(const char* name) const { return window->findChild<QLabel*>(QLatin1String(name))->text(); }
    QComboBox* popup(const char* name) const { return window->findChild<QComboBox*>(QLatin1String(name)); }
    // Reads through a fresh QSettings object, so the value comes from the shared store and not
    // from the window.
    static QVariant stored(const char* key) { return QSettings().value(QLatin1String(key)); }
    static void store(const char* key, const QVariant& value) { QSettings().setValue(QLatin1String(key), value); }

    std::unique_ptr<DataRateController> window;
};

TEST_F(DataRateControllerTest, DefaultsShowTheirFigures) {
    open();
    EXPECT_EQ(popup("compressionPopup")->currentText(), "8bit YUV");
    EXPECT_EQ(popup("frameSizePopup")->currentText(), "1920x1080   HD-1080");
    EXPECT_EQ(popup("frameRatePopup")->currentText(), "29.97");
    EXPECT_EQ(popup("sampleRatePopup")->currentText(), "48.0 KHz");
    EXPECT_EQ(popup("audioBitsPopup")->currentText(), "24");
    EXPECT_EQ(popup("numChannelsPopup")->currentText(), "2");
    EXPECT_EQ(popup("durationPopup")->currentText(), "1 hour");
    EXPECT_EQ(window->findChild<QLineEdit*>("multiplierField")->text(), "1");
    EXPECT_TRUE(window->findChild<QAbstractButton*>("unitsCell1")->isChecked());
    // The other tests address rows by index, such as 30 for ProRes, so a row inserted in the
    // middle affects them as well as these counts.
    EXPECT_EQ(popup("frameSizePopup")->count(), 23);
    EXPECT_EQ(popup("frameRatePopup")->count(), 14);
    EXPECT_EQ(popup("compressionPopup")->count(), 55);

    // 1920 x 1080 pixels x 2 bytes x 29.97 frames is about 124.29 million bytes a second.
    EXPECT_EQ(field("videoRateField"), "124.29 MBytes/sec");
    // 48000 samples x 3 bytes x 2 channels = 288000 bytes a second.
    EXPECT_EQ(field("audioRateField"), "288.00 KBytes/sec");
    // Both rates together, about 124.58 million bytes a second, times 3600 seconds and a
    // multiplier of 1.
    EXPECT_EQ(field("totalField"), "448.49 GBytes");
    EXPECT_DOUBLE_EQ(window->compressionRatio(), 1.0);
}

// The settings behind the figures stay at their defaults, so each number is the default one
// rescaled: 124.29 million bytes x 8 gives 994.33 Mbits.
TEST_F(DataRateControllerTest, UnitSwitchRescalesAndIsStored) {
    open().doUnitsSwitch(DataRateController::kBits);
    EXPECT_EQ(field("videoRateField"), "994.33 Mbits/sec");
    EXPECT_EQ(field("audioRateField"), "2.30 Mbits/sec");
    EXPECT_EQ(field("totalField"), "3.59 Tbits");
    EXPECT_EQ(stored("DisplayUnits").toInt(), 2);

    window->doUnitsSwitch(DataRateController::kBinaryBytes);
    // Binary units divide by powers of 1024: 124.29 million / 1048576 = 118.53, and 288000 / 1024
    // = 281.25.
    EXPECT_EQ(field("videoRateField"), "118.53 MiBytes/sec");
    EXPECT_EQ(field("audioRateField"), "281.25 KiBytes/sec");
    EXPECT_EQ(stored("DisplayUnits").toInt(), 0);
    EXPECT_TRUE(window->findChild<QAbstractButton*>("unitsCell0")->isChecked());
}

// The unit decides both the suffix and the step, 1024 for unit 0 and 1000 for the other two.
// EBytes is the largest step, so 1e21 stays at 1000.00 EBytes.
TEST_F(DataRateControllerTest, AmountFormatting) {
    const struct {
        int unit;
        double value;
        const char* text;
    } cases[] = {
        {1, 1000.0, "1000.00 Bytes"},  // the comparisons are strict
        {1, 1000.5, "1.00 KBytes"},
        {1, 0.0, "0.00 Bytes"},
        {0, 512.0, "512.00 iBytes"},
        {0, 1024.0, "1024.00 iBytes"},
        {0, 1.5 * 1024 * 1024, "1.50 MiBytes"},
        {1, 2.5e12, "2.50 TBytes"},
        {1, 3e15, "3.00 PBytes"},
        {1, 2e18, "2.00 EBytes"},
        {1, 1e21, "1000.00 EBytes"},
        {2, 1e9 + 1, "1.00 Gbits"},
    };
    open();
    for (const auto& c : cases) {
        // The value is taken as already counted in the unit's own base: with unit 2 it is a number
        // of bits, so 1e9 + 1 reads 1.00 Gbits and is not multiplied by 8.
        window->doUnitsSwitch(c.unit);
        EXPECT_EQ(window->makeDataRateString(c.value), c.text) << c.value;
    }
}

TEST_F(DataRateControllerTest, StoredSettingsAreRestored) {
    // Compression, geometry and frame rate are stored by key.
    store("Compression Type", "pr");
    store("Video Frame Geometry", "pal");
    store("Video Frame Rate", 25);
    // From here the audio settings and the duration are stored as list indexes: channel index 8
    // shows 16 channels, and sample rate index 0 is 32000.
    store("Audio Sample Rate", 0);
    store("Audio Sample Bits", 1);
    store("Audio Channels", 8);
    store("Duration", 8);
    store("Multiplier", 2.5);
    store("DisplayUnits", 0);
    open();
    EXPECT_EQ(popup("compressionPopup")->currentText(), "ProRes");
    EXPECT_EQ(popup("frameSizePopup")->currentText(), "720x576   PAL");
    EXPECT_EQ(popup("frameRatePopup")->currentText(), "25");
    EXPECT_EQ(popup("numChannelsPopup")->currentText(), "16");
    EXPECT_EQ(popup("durationPopup")->currentText(), "1 year");
    EXPECT_EQ(window->findChild<QLineEdit*>("multiplierField")->text(), "2.5");
    // 2 x 24 blocks x 4096 x 25; 32000 x 2 x 16; a year of both, two and a half times.
    EXPECT_EQ(field("videoRateField"), "4.69 MiBytes/sec");
    EXPECT_EQ(field("audioRateField"), "1000.00 KiBytes/sec");
    // The year has 365 days: 5939200 bytes a second x 31536000 seconds x 2.5 is about 4.68e14
    // bytes, which divided by 1024^4 gives 425.87.
    EXPECT_EQ(field("totalField"), "425.87 TiBytes");
}

// Stored values that name no row or index no list entry read as the defaults.
TEST_F(DataRateControllerTest, UnusableStoredValuesFallBack) {
    // The bad values cover unknown keys, an empty key, text where a number belongs, and indexes
    // outside the list. Duration 9 lies just past index 8, which the previous test uses as valid.
    const struct {
        const char* key;
        QVariant value;
        const char* popupName;
        const char* shown;
    } cases[] = {
        {"Compression Type", "prores444xq", "compressionPopup", "8bit YUV"},
        {"Compression Type", "", "compressionPopup", "8bit YUV"},
        {"Video Frame Geometry", "HD1080", "frameSizePopup", "1920x1080   HD-1080"},
        {"Video Frame Rate", 31, "frameRatePopup", "29.97"},
        {"Video Frame Rate", "fast", "frameRatePopup", "29.97"},
        {"Audio Sample Rate", 5, "sampleRatePopup", "48.0 KHz"},
        {"Audio Sample Bits", -1, "audioBitsPopup", "24"},
        {"Audio Channels", "lots", "numChannelsPopup", "2"},
        {"Duration", 9, "durationPopup", "1 hour"},
        {"Duration", 1 << 30, "durationPopup", "1 hour"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so one bad value is tried at a time and the remaining settings are
        // at their defaults.
        calctest::ClearSettings();
        store(c.key, c.value);
        open();
        EXPECT_EQ(popup(c.popupName)->currentText(), c.shown) << c.key << " = " << c.value.toString().toStdString();
        // The popup alone could show the default while the calculation used another row; the total
        // shows that the figures fell back too.
        EXPECT_EQ(field("totalField"), "448.49 GBytes") << c.key;
    }
    // The text "bits" converts to 0 in QVariant::toInt, and 0 is a valid unit, binary bytes.
    // Expecting 1 checks that a failed conversion is not taken for that unit.
    for (const QVariant& units : {QVariant(3), QVariant(-1), QVariant("bits")}) {
        calctest::ClearSettings();
        store("DisplayUnits", units);
        open();
        EXPECT_EQ(window->unitsSelect(), 1);
        EXPECT_EQ(field("videoRateField"), "124.29 MBytes/sec");
    }
    calctest::ClearSettings();
    store("Multiplier", "many");
    open();
    // Text converts to 0.0, which would turn the total into zero; the fallback has to be 1.
    EXPECT_EQ(window->multiplier(), 1.0);
    EXPECT_EQ(field("totalField"), "448.49 GBytes");
}

// Changes every popup and the multiplier, checks what was stored, then builds a second window that
// must show the same state.
TEST_F(DataRateControllerTest, ChangesAreStoredAndSurviveARestart) {
    open();
    popup("compressionPopup")->setCurrentIndex(30);
    // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so the
    // test emits it itself.
    emit popup("compressionPopup")->activated(30);  // ProRes
    window->doFrameSizePopup(2);                     // HD-720
    window->doFrameRatePopup(10);                    // 60
    window->doSampleRatePopup(4);
    window->doAudioBitsPopup(0);
    window->doNumChannelsPopup(3);
    window->doDurationPopup(0);
    auto* multiplier = window->findChild<QLineEdit*>("multiplierField");
    multiplier->setText("3");
    // setText does not emit editingFinished either, so the end of the edit is signalled by hand.
    emit multiplier->editingFinished();

    EXPECT_EQ(stored("Compression Type").toString(), "pr");
    EXPECT_EQ(stored("Video Frame Geometry").toString(), "hd720");
    EXPECT_EQ(stored("Video Frame Rate").toInt(), 60);  // the rate's key, not its index
    EXPECT_EQ(stored("Audio Sample Rate").toInt(), 4);
    EXPECT_EQ(stored("Audio Sample Bits").toInt(), 0);
    EXPECT_EQ(stored("Audio Channels").toInt(), 3);
    EXPECT_EQ(stored("Duration").toInt(), 0);
    EXPECT_EQ(stored("Multiplier").toDouble(), 3.0);
    // ProRes at HD-720, 60 fps: 2 x 42 blocks x 4096 x 60; 96000 x 6 channels.
    EXPECT_EQ(field("videoRateField"), "20.64 MBytes/sec");
    // Bits index 0 means one byte per sample, so 96000 x 6 x 1 = 576000 bytes a second.
    EXPECT_EQ(field("audioRateField"), "576.00 KBytes/sec");
    const QString total = field("totalField");
    // Duration index 0 is one second: (20643840 + 576000) x 3 = 63659520 bytes.
    EXPECT_EQ(total, "63.66 MBytes");

    open();
    EXPECT_EQ(popup("compressionPopup")->currentText(), "ProRes");
    EXPECT_EQ(popup("frameSizePopup")->currentText(), "1280x720   HD-720");
    EXPECT_EQ(popup("frameRatePopup")->currentText(), "60");
    EXPECT_EQ(field("totalField"), total);
}

// Stands in for the browser by collecting the addresses it is given. QDesktopServices calls the
// handler by method name, so open must be a slot or otherwise invokable, and the class needs the
// moc include at the end of the file.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(DataRateControllerTest, ClickAreaOpensTheWebSite) {
    UrlCatcher catcher;
    // Registered before the click so that the address reaches the catcher and not the desktop's
    // browser.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    open().show();
    auto* view = window->findChild<VyxClickURLView*>("clickURLView");
    // The lines below dereference the view, so the test ends here if it is not found.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front().scheme(), "https");
    // Released outside the area: nothing opens.
    QTest::mousePress(view, Qt::LeftButton, {}, view->rect().center());
    // The release point lies 20 pixels beyond the bottom right corner. The count stays at the 1
    // left by the first click.
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->rect().bottomRight() + QPoint(20, 20));
    EXPECT_EQ(catcher.opened.size(), 1);
    // The catcher is local to this test, so its registration must not outlast it.
    QDesktopServices::unsetUrlHandler("https");
}

TEST_F(DataRateControllerTest, HelpWindowShowsTheHelpText) {
    open();
    // The help window exists as soon as the calculator is open but stays hidden until showHelp.
    ASSERT_NE(window->helpWindow(), nullptr);
    EXPECT_FALSE(window->helpWindow()->isVisible());
    window->showHelp();
    EXPECT_TRUE(window->helpWindow()->isVisible());
    const QString text = window->helpWindow()->findChild<QTextBrowser*>()->toPlainText();
    // The search is case-sensitive, so "Presets" and "multiplier" must appear in the help text
    // exactly as written.
    EXPECT_TRUE(text.contains("Presets")) << text.toStdString();
    EXPECT_TRUE(text.contains("multiplier")) << text.toStdString();
}

}  // namespace

#include "test_dataratecontroller.moc"
