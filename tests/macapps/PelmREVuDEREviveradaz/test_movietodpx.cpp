// Movies become DPX sequences that oiiotool finds equal to the source
// frames and ImageMagick reads with their byte order and timecode: movies of
// our own translator in either byte order and one made by ffmpeg. File
// names with offsets, cancelling, frames without data, a folder that cannot
// be made, and the window's sheets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include <string>
#include <vector>

#include "DPXAppLog.h"
#include "DPXHeader.h"
#include "DPXMovieFile.h"
#include "MyAppController.h"
#include "QTMovieWindow.h"
#include "dpxtesttools.h"
#include "translatortestapp.h"
#include "vyxmovies.h"
#include "vyxtestenv.h"

namespace {

using dpxtest::Quote;
using dpxtest::Shell;

// A DPX file of our own with a BCD timecode.
void WriteDpx(const std::string& path, uint32_t width, uint32_t height, bool big, uint32_t tc, uint8_t seed) {
    // The header is filled in host order first and only then copied into file order, so the
    // timecode has to be set before DPXHeaderToFileOrder runs; a value set on h afterwards would
    // not reach the file.
    DPXHeader h;
    DPXHeaderInitForFrames(&h, width, height);
    h.videoInfo.timeCode = tc;
    DPXHeader file;
    DPXHeaderToFileOrder(h, big, &file);
    // The 2048 header bytes are followed directly by one 32-bit word per pixel, so a 64x32 file
    // has 2048 + 64 * 32 * 4 = 10240 bytes.
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&file), reinterpret_cast<uint8_t*>(&file) + 2048);
    for (uint32_t i = 0; i < width * height; ++i) {
        // 10-bit samples in bits 31-22, 21-12, 11-2; the two low bits clear.
        const uint32_t word = ((i * 7 + seed) % 1024) << 22 | ((i * 3 + 2 * seed) % 1024) << 12 | ((i + seed) % 1024)
                                                                                                      << 2;
        // The word is written byte by byte, so the result does not depend on the host. Pixel 0
        // with seed 50 has the samples 50, 100 and 50, giving 0x0C8640C8: bytes 0C 86 40 C8 when
        // big, C8 40 86 0C when little.
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(word >> (big ? 24 - 8 * k : 8 * k)));
    }
    ASSERT_TRUE(dpxtest::Save(path, bytes));
}

// Fixture that goes the whole way round: SequenceMovie turns DPX files into a movie, and Run or a
// QTMovieWindow turns that movie back into DPX files, all below m_dir.
class MovieToDPX : public testing::Test {
protected:
    static void SetUpTestSuite() { translatortest::EnterApplication(); }
    void SetUp() override {
        SetDPXAppLogSink([](const std::string&) {});
        m_dir = vyxtest::MakeTempFolder("movietodpx");
    }
    void TearDown() override { SetDPXAppLogSink(nullptr); }

    // A movie of three frames from our own DPX files (timecode from frame 0).
    std::string SequenceMovie(const std::string& stem, bool big, int saveOption, uint32_t tc) {
        // Seeds 0, 50 and 100 give the frames different pictures, so frames written in the wrong
        // order fail the comparison. The timecode is advanced by plain addition: 0x01234510 stays
        // valid BCD up to ...12, while 0xFFFFFFFF wraps to 0 at frame 1.
        for (int i = 0; i < 3; ++i)
            WriteDpx(stem + "_" + std::to_string(i) + ".dpx", 64, 32, big, tc + uint32_t(i), uint8_t(i * 50));
        DPXMovieFile doc(&m_controller);
        // EXPECT rather than ASSERT here, because a gtest ASSERT cannot be used in a function that
        // returns a value. A failure is recorded and the caller goes on with the path.
        EXPECT_TRUE(doc.openSequence(stem + "_0.dpx"));
        doc.doFrameRatePopup(4);
        doc.doCodecPopup(0);
        EXPECT_TRUE(doc.savePanelDidEnd(stem + ".mov", saveOption));
        // The wait has to end before the path is returned: callers open the movie at once, and doc
        // goes out of scope here.
        doc.waitForTranslation();
        return stem + ".mov";
    }

    // The offset text is set before savePanelDidEnd, which starts the translation that names files
    // from it. The ASSERTs leave Run but not the calling test, so callers still check m_saveResult
    // or the files themselves.
    void Run(QTMovieFile& doc, const std::string& movie, const std::string& saveAs, const std::string& offset = "0") {
        ASSERT_TRUE(doc.openMovie(movie));
        doc.m_frameOffsetText = offset;
        ASSERT_TRUE(doc.savePanelDidEnd(saveAs));
        doc.waitForTranslation();
    }

    std::string m_dir;
    MyAppController m_controller;
};

TEST_F(MovieToDPX, FramesMatchTheirSourcesInOutsideReaders) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg, ImageMagick or oiiotool is missing";
    struct Case {
        const char* name;
        bool big;
        int saveOption;
        const char* magic;
        const char* endianness;
    };
    // Save option 1 gives a movie that refers to the DPX files instead of holding their frames, so
    // the sources of "leref" must stay in place until the translation is over.
    const Case cases[] = {
        {"be", true, 0, "SDPX", "MSB"},
        {"le", false, 0, "XPDS", "LSB"},
        {"leref", false, 1, "XPDS", "LSB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = m_dir + "/" + c.name;
        // Read as BCD, 0x01234510 is 01:23:45:10. The three frames therefore carry the frame
        // digits 10, 11 and 12, which the timecode check below builds from "1" and i.
        const std::string movie = SequenceMovie(stem, c.big, c.saveOption, 0x01234510);
        QTMovieFile doc;
        Run(doc, movie, m_dir + "/out_" + c.name + ".dpx");
        EXPECT_EQ(doc.m_saveResult, 0);
        EXPECT_TRUE(doc.skippedFrames().empty());
        for (int i = 0; i < 3; ++i) {
            char name[64];
            // The name chosen in the save panel becomes a folder, and its stem is repeated in the
            // files: out_be.dpx gives out_be/out_be_00000.dpx. The longest name here has 30
            // characters and fits the buffer.
            std::snprintf(name, sizeof name, "/out_%s/out_%s_%05d.dpx", c.name, c.name, i);
            const std::string ours = m_dir + name;
            const std::vector<uint8_t> bytes = dpxtest::Load(ours);
            // An ASSERT, because the checks that follow index into the header bytes and would read
            // past the end of an empty vector.
            ASSERT_EQ(bytes.size(), 2048u + 64 * 32 * 4) << ours;
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), c.magic);
            EXPECT_EQ(dpxtest::Word(&bytes[16], c.big), bytes.size()) << "fileSize";
            // The name field starts at byte 36 and is read up to its terminating zero. It holds 99
            // characters at most, so a longer path is expected to be cut there.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36])), ours.substr(0, 99));
            bool ok = false;
            // The pixels are compared by oiiotool, whose exit status arrives in ok; its output is
            // dropped.
            Shell("oiiotool " + Quote(ours) + " " + Quote(stem + "_" + std::to_string(i) + ".dpx") +
                      " --diff >/dev/null 2>&1",
                  &ok);
            EXPECT_TRUE(ok) << "oiiotool --diff " << ours;
            const std::string info = Shell("identify -verbose " + Quote(ours) + " 2>/dev/null");
            EXPECT_NE(info.find(std::string("Endianness: ") + c.endianness), std::string::npos);
            EXPECT_NE(info.find("dpx:television.time.code: 01:23:45:1" + std::to_string(i)), std::string::npos)
                << info;
        }
    }
}

TEST_F(MovieToDPX, MovieOfFfmpegsCodecGivesBigEndianFiles) {
    if (!dpxtest::HaveAll())
        GTEST_SKIP() << "ffmpeg, ImageMagick or oiiotool is missing";
    bool ok = false;
    // Both runs draw the same test pattern, once into an r10k movie and once into 10-bit DPX files
    // that serve as the reference. ffmpeg numbers its files from 1 and the document from 0, hence
    // the i + 1 in the comparison.
    Shell("ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=25 -frames:v 2 -c:v r10k " + Quote(m_dir + "/ff.mov") +
              " && ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=25 -frames:v 2 -pix_fmt gbrp10be " +
              Quote(m_dir + "/src_%d.dpx"),
          &ok);
    ASSERT_TRUE(ok);
    QTMovieFile doc;
    Run(doc, m_dir + "/ff.mov", m_dir + "/ff.dpx");
    EXPECT_TRUE(doc.isPelm10BitRGB());
    EXPECT_EQ(doc.m_saveResult, 0);
    for (int i = 0; i < 2; ++i) {
        const std::string ours = m_dir + "/ff/ff_0000" + std::to_string(i) + ".dpx";
        const std::vector<uint8_t> b = dpxtest::Load(ours);
        ASSERT_GT(b.size(), 2048u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "SDPX");
        // Every numeric field big-endian: a few from each sub-record.
        EXPECT_EQ(dpxtest::Word(&b[4], true), 2048u);
        EXPECT_EQ(dpxtest::Word(&b[772], true), 64u);
        // The first image element starts at byte 780, and 12 bytes into it is the highest code
        // value, 1023 for ten bits.
        EXPECT_EQ(dpxtest::Word(&b[780 + 12], true), 1023u);
        EXPECT_EQ(dpxtest::Word(&b[1424], true), 64u);
        EXPECT_EQ(dpxtest::Word(&b[1920], true), 0xFFFFFFFFu) << "no timecode track";
        Shell("oiiotool " + Quote(ours) + " " + Quote(m_dir + "/src_" + std::to_string(i + 1) + ".dpx") +
                  " --diff >/dev/null 2>&1",
              &ok);
        EXPECT_TRUE(ok) << ours;
    }
}

TEST_F(MovieToDPX, FileNamesCarryTheOffset) {
    const std::string movie = SequenceMovie(m_dir + "/n", true, 0, 0xFFFFFFFF);
    struct Case {
        const char* offset;
        const char* first;
        const char* last;
    };
    // The offset is added to the frame index: the first file has the offset itself and the last of
    // three has offset + 2. Five digits are a minimum width, so 99998 ends at 100000. Text after
    // the number is ignored, and an empty field counts as 0.
    const Case cases[] = {
        {"100", "clip_00100.dpx", "clip_00102.dpx"},
        {"99998", "clip_99998.dpx", "clip_100000.dpx"},
        {"7 frames", "clip_00007.dpx", "clip_00009.dpx"},
        {"", "clip_00000.dpx", "clip_00002.dpx"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A fresh folder for each round, so files left by an earlier offset cannot satisfy the
        // checks of a later one.
        const std::string folder = m_dir + "/o" + std::to_string(round++);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        QTMovieFile doc;
        Run(doc, movie, folder + "/clip.dpx", c.offset);
        struct stat info;
        EXPECT_EQ(stat((folder + "/clip/" + c.first).c_str(), &info), 0) << c.first;
        EXPECT_EQ(stat((folder + "/clip/" + c.last).c_str(), &info), 0) << c.last;
    }
}

TEST_F(MovieToDPX, CancelEndsAfterTheFrameBeingWritten) {
    const std::string movie = SequenceMovie(m_dir + "/c", true, 0, 0xFFFFFFFF);
    QTMovieFile doc;
    ASSERT_TRUE(doc.openMovie(movie));
    // The state of a running translation is set by hand and saveMovie is called directly, so the
    // outcome does not depend on how fast a worker gets along.
    doc.m_saveName = m_dir + "/cancelled";
    doc.m_bConverting = true;
    doc.m_currentFrame = 1;
    doc.cancelTranslation();
    // Cancelling lowers the frame total to the current frame plus one: with frame 1 being written
    // the total becomes 2, so frame 1 is still finished and frame 2 is never begun.
    EXPECT_EQ(doc.m_totalFrames, 2);
    EXPECT_EQ(doc.saveMovie(), 0);
    doc.m_bConverting = false;
    struct stat info;
    EXPECT_EQ(stat((m_dir + "/cancelled/cancelled_00001.dpx").c_str(), &info), 0);
    EXPECT_NE(stat((m_dir + "/cancelled/cancelled_00002.dpx").c_str(), &info), 0);
}

TEST_F(MovieToDPX, FrameWithoutDataLeavesAGapAndIsNamed) {
    const std::string movie = SequenceMovie(m_dir + "/g", false, 1, 0xFFFFFFFF);
    ASSERT_EQ(unlink((m_dir + "/g_1.dpx").c_str()), 0);  // the reference movie's second frame
    QTMovieWindow w(nullptr);
    // The window lives on the stack, so Qt must not delete it when it closes.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.openFile(QString::fromStdString(movie)));
    w.savePanelDidEnd(true, QString::fromStdString(m_dir + "/gap.dpx"));
    w.document().waitForTranslation();
    // waitForTranslation waits for the document alone. The window takes up the result and shows
    // its alert in TimerIRQ, which is called by hand here.
    w.TimerIRQ();
    // A skipped frame does not make the translation fail: the result stays 0 and the later frames
    // keep their own numbers.
    EXPECT_EQ(w.document().m_saveResult, 0);
    EXPECT_EQ(w.document().skippedFrames(), std::vector<int>{1});
    struct stat info;
    EXPECT_EQ(stat((m_dir + "/gap/gap_00000.dpx").c_str(), &info), 0);
    EXPECT_NE(stat((m_dir + "/gap/gap_00001.dpx").c_str(), &info), 0);
    EXPECT_EQ(stat((m_dir + "/gap/gap_00002.dpx").c_str(), &info), 0);
    EXPECT_EQ(w.lastAlert(),
              "Vyx PELM REVuDEREviveradaz\nNo frame data could be had for frame 00001, so no file carries its number.");
}

TEST_F(MovieToDPX, FolderThatCannotBeMadeEndsWithFileError) {
    const std::string movie = SequenceMovie(m_dir + "/e", true, 0, 0xFFFFFFFF);
    QTMovieWindow w(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.openFile(QString::fromStdString(movie)));
    EXPECT_EQ(w.lastAlert(), "");
    EXPECT_EQ(w.description()->text().toStdString(),
              "Vyx Pelm 10-bit RGB Codec  (R10k)\n64x32, 3 frames  (~0.0 MBytes)");
    // The parent folder /no/such does not exist below m_dir, so making the output folder fails.
    w.savePanelDidEnd(true, QString::fromStdString(m_dir + "/no/such/folder.dpx"));
    // Checked before TimerIRQ, which puts the button's first text back once the translation has
    // ended.
    EXPECT_EQ(w.translateButton()->text(), "Cancel");
    w.document().waitForTranslation();
    w.TimerIRQ();
    EXPECT_EQ(w.document().m_saveResult, -20);
    EXPECT_EQ(w.translateButton()->text(), "Translate...");
    EXPECT_EQ(w.lastAlert(), "Vyx PELM REVuDEREviveradaz\nFile Error!");
}

TEST_F(MovieToDPX, OtherCodecsWarnAndStillTranslate) {
    if (!dpxtest::Have("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is missing";
    bool ok = false;
    Shell("ffmpeg -v error -y -f lavfi -i testsrc=size=64x32:rate=25 -frames:v 2 -c:v v210 " + Quote(m_dir + "/v.mov"),
          &ok);
    ASSERT_TRUE(ok);
    QTMovieWindow w(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.openFile(QString::fromStdString(m_dir + "/v.mov")));
    EXPECT_EQ(w.lastAlert(), "Warning:\nThis clip is not a Pelm 10-bit RGB movie!");
    w.savePanelDidEnd(true, QString::fromStdString(m_dir + "/v.dpx"));
    w.document().waitForTranslation();
    EXPECT_EQ(w.document().m_saveResult, 0);
    // More than 2048 bytes means that picture data follows the header. Frame 1 is the last of the
    // two.
    EXPECT_GT(dpxtest::Load(m_dir + "/v/v_00001.dpx").size(), 2048u);
    w.TimerIRQ();
    EXPECT_EQ(w.translateButton()->text(), "Translate...");

    // The picture of the window goes to the folder named by the environment, or to the test's own
    // folder if the variable is unset or empty.
    const char* wanted = std::getenv("VYX_SCREENSHOT_DIR");
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString(std::string(wanted && *wanted ? wanted : m_dir) +
                                                     "/PelmREVuDEREviveradaz-window.png")));
}

TEST_F(MovieToDPX, UnopenableMovieIsDescribed) {
    ASSERT_TRUE(dpxtest::Save(m_dir + "/junk.mov", std::vector<uint8_t>(100, 'j')));
    QTMovieWindow w(nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(w.openFile(QString::fromStdString(m_dir + "/junk.mov")));
    EXPECT_EQ(w.description()->text(), "Error: couldn't open movie file");
}

}  // namespace
