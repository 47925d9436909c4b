// The document window: sizing for the picture, the slider of a one-frame
// sequence, the translate button during and after a translation, the sheets
// shown at its end, and a screenshot of the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <vector>

#include "DPXAppLog.h"
#include "DPXHeader.h"
#include "DPXMovieWindow.h"
#include "MyAppController.h"
#include "dpxtesttools.h"
#include "translatortestapp.h"
#include "vyxmovies.h"
#include "vyxtestenv.h"

namespace {

// A DPX file whose pixels are one colour (10-bit samples).
void WriteDpx(const std::string& path, uint32_t width, uint32_t height, uint32_t offset, unsigned r, unsigned g,
              unsigned b) {
    DPXHeader h;
    DPXHeaderInitForFrames(&h, width, height);
    h.fileInfo.imageDataOffset = offset;
    DPXHeader file;
    DPXHeaderToFileOrder(h, true, &file);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&file), reinterpret_cast<uint8_t*>(&file) + 2048);
    bytes.resize(offset, 0);
    const uint32_t word = r << 22 | g << 12 | b << 2;
    for (uint32_t i = 0; i < width * height; ++i)
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(static_cast<uint8_t>(word >> s));
    ASSERT_TRUE(dpxtest::Save(path, bytes));
}

// The device preview, as the window drives it.
class RecordingPreview : public DPXFramePreview {
public:
    OSErr StartVideoOutForFrame(const void*, ImageDescriptionHandle desc, uint32_t format, Fixed fps,
                                int mode) override {
        ++starts;
        lastFormat = format;
        lastFps = fps;
        lastMode = mode;
        lastDataSize = VyxImageDesc(desc)->dataSize;
        return noErr;
    }
    int displayMode() const override { return 7; }
    void StopVideoOut() override { ++stops; }
    int starts = 0, stops = 0, lastMode = -1;
    uint32_t lastFormat = 0;
    Fixed lastFps = 0;
    int32_t lastDataSize = 0;
};

class DPXMovieWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { translatortest::EnterApplication(); }
    void SetUp() override {
        SetDPXAppLogSink([](const std::string&) {});
        m_dir = vyxtest::MakeTempFolder("dpxwindow");
        m_controller.setDefaultFrameRate(2);
        m_controller.setDefaultCodec(0);
        m_controller.setDefaultColorRange(0);
        m_controller.defaultQTFileExtensionButton(true);
    }
    void TearDown() override { SetDPXAppLogSink(nullptr); }
    void Finish(DPXMovieWindow& w) {
        w.document().waitForTranslation();
        w.TimerIRQ();
    }
    std::string m_dir;
    MyAppController m_controller;
};

TEST_F(DPXMovieWindowTest, SizedForThePictureAndShownOnTheDevice) {
    struct Case {
        uint32_t width, height;
        int pictureWidth, pictureHeight;
    };
    const Case cases[] = {{1920, 1080, 480, 270}, {1280, 720, 426, 240}, {720, 576, 360, 288}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string folder = vyxtest::MakeTempFolder("one");
        const std::string path = folder + "/big.dpx";
        WriteDpx(path, c.width, c.height, 2048, 1023, 0, 0);
        RecordingPreview preview;
        DPXMovieWindow* w = new DPXMovieWindow(&m_controller, &preview);
        ASSERT_TRUE(w->openFile(QString::fromStdString(path)));
        const QPixmap shown = w->picture()->pixmap();
        EXPECT_EQ(shown.width(), c.pictureWidth);
        EXPECT_EQ(shown.height(), c.pictureHeight);
        EXPECT_EQ(shown.toImage().pixelColor(10, 10), QColor(255, 0, 0));
        EXPECT_FALSE(w->slider()->isEnabled()) << "one frame";
        EXPECT_EQ(preview.starts, 1);
        EXPECT_EQ(preview.lastFormat, uint32_t(kCodecR10k));
        EXPECT_EQ(preview.lastFps, 1571291) << "the default frame rate, 23.976";
        EXPECT_EQ(preview.lastDataSize, int32_t(c.width * c.height * 4));
        delete w;
        EXPECT_GE(preview.stops, 1);
    }
}

TEST_F(DPXMovieWindowTest, TranslationFollowedToItsEndWithTheWarningSheet) {
    WriteDpx(m_dir + "/f_1.dpx", 64, 32, 2048, 0, 1023, 0);
    WriteDpx(m_dir + "/f_2.dpx", 64, 32, 4096, 0, 0, 1023);
    WriteDpx(m_dir + "/f_3.dpx", 64, 32, 2048, 512, 512, 512);
    DPXMovieWindow w(&m_controller, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.openFile(QString::fromStdString(m_dir + "/f_2.dpx")));
    EXPECT_TRUE(w.slider()->isEnabled());
    EXPECT_EQ(w.slider()->maximum(), 2);
    EXPECT_EQ(w.slider()->value(), 1);
    w.slider()->setValue(2);
    EXPECT_EQ(w.document().m_lastSlider, 2);
    EXPECT_EQ(w.picture()->pixmap().toImage().pixelColor(5, 5), QColor(128, 128, 128));

    w.savePanelDidEnd(true, QString::fromStdString(m_dir + "/ref"), 1);
    EXPECT_EQ(w.translateButton()->text(), "Cancel");
    EXPECT_FALSE(w.description()->isVisibleTo(&w));
    EXPECT_TRUE(w.progressBar()->isVisibleTo(&w));
    Finish(w);
    EXPECT_EQ(w.translateButton()->text(), "Translate...");
    EXPECT_FALSE(w.progressBar()->isVisibleTo(&w));
    EXPECT_TRUE(w.description()->isVisibleTo(&w));
    EXPECT_EQ(w.lastAlert(),
              "Warning\nSome source frames in this sequence had different sizes or file offsets. If you change or "
              "swap source .dpx frames you may have to re-build this reference Movie.");
    EXPECT_TRUE(dpxtest::Load(m_dir + "/ref.mov").size() > 0) << "the extension is replaced by mov";
    EXPECT_FALSE(w.document().m_bReferenceFramesDiffer);

    // A frame file gone short is named at the end.
    ASSERT_EQ(truncate((m_dir + "/f_2.dpx").c_str(), 4096 + 100), 0);
    w.savePanelDidEnd(true, QString::fromStdString(m_dir + "/copy.mov"), 0);
    Finish(w);
    EXPECT_EQ(w.lastAlert(), QString("Error\nThe frame file %1 could not be read. The movie holds the frames "
                                     "before it.")
                                 .arg(QString::fromStdString(m_dir + "/f_2.dpx")));
}

TEST_F(DPXMovieWindowTest, UnusableFileLeavesTheWindowWithoutTranslation) {
    ASSERT_TRUE(dpxtest::Save(m_dir + "/bad.dpx", std::vector<uint8_t>(4000, 'x')));
    DPXMovieWindow w(&m_controller, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(w.openFile(QString::fromStdString(m_dir + "/bad.dpx")));
    EXPECT_EQ(w.description()->text(), "Error: couldn't open file");
    EXPECT_FALSE(w.translateButton()->isEnabled());
    EXPECT_FALSE(w.slider()->isEnabled());
}

// A file of another sample layout gets the alert that names its layout,
// also when its size would not hold a 10-bit RGB frame.
TEST_F(DPXMovieWindowTest, FilesOfOtherLayoutsAreRefusedWithAnAlert) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg, ImageMagick or oiiotool is missing";
    for (const auto& c : dpxtest::OtherLayouts()) {
        SCOPED_TRACE(c.name);
        const std::string path = dpxtest::MakeWith(c.make, m_dir + "/" + c.name);
        ASSERT_FALSE(path.empty()) << c.make;
        DPXMovieWindow w(&m_controller, nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_FALSE(w.openFile(QString::fromStdString(path)));
        EXPECT_EQ(w.lastAlert(), QString("Error\nThe file %1 cannot be translated: it holds %2. "
                                         "Only 10-bit RGB files (DPX packing 1, Cineon packing 5) can be read.")
                                     .arg(QString::fromStdString(path), c.layout));
        EXPECT_FALSE(w.translateButton()->isEnabled());
    }
}

TEST_F(DPXMovieWindowTest, Screenshot) {
    for (int i = 0; i < 4; ++i)
        WriteDpx(m_dir + "/shot_000" + std::to_string(i) + ".dpx", 720, 486, 2048, 200 + 200 * unsigned(i), 600,
                 300);
    DPXMovieWindow w(&m_controller, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.openFile(QString::fromStdString(m_dir + "/shot_0001.dpx")));
    w.markIn();
    w.show();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    // Saved beside the test's files, or where VYX_SCREENSHOT_DIR asks for a look.
    const char* wanted = std::getenv("VYX_SCREENSHOT_DIR");
    const std::string folder = wanted && *wanted ? wanted : m_dir;
    ASSERT_TRUE(shot.save(QString::fromStdString(folder + "/PelmZODOrARUzarerizid-window.png")));
    const QPoint centre = w.picture()->mapTo(&w, w.picture()->rect().center());
    EXPECT_EQ(shot.pixelColor(centre), QColor(100, 150, 75));
    EXPECT_EQ(w.picture()->pixmap().size(), QSize(360, 243));
    EXPECT_TRUE(w.description()->text().endsWith("3 frames: 1-3,  ~4.0 MBytes")) << w.description()->text().toStdString();
}

}  // namespace
