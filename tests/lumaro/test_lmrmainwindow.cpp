/*
 * Runs the whole main window against simulated devices and checks what the user, a script or the
 * next start would see. One fixture clears the settings and the workspace file; two more build on
 * it, for recording with devices unplugged and for driving the window over its HTTP server.
 * Settings and files are mostly written before a window is built, since its constructor reads
 * them. Modal boxes and HTTP replies need the event loop, so the tests queue a closer beforehand
 * or keep processing events while they wait. Recorded movies are judged by outside programs such
 * as ffprobe.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <future>
#include <memory>

#include "lmrbatchcapture.h"
#include "lmrbinwindow.h"
#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmrfilesafety.h"
#include "lmreditinfo.h"
#include "lmrlogwindow.h"
#include "lmrmainwindow.h"
#include "lmrmodesettings.h"
#include "lmrpreferences.h"
#include "lmrtestenv.h"
#include "lmrterminology.h"
#include "lmrutils.h"
#include "lmrviewer.h"
#include "lmrviewerstate.h"
#include "simdevices.h"
#include "streamsdataedit.h"
#include "streamsdataframework.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"
#include "vyxplatform.h"
#include "vyxtestenv.h"
#include "vyxvideoformat.h"
#include "zkr4card.h"

namespace {

// Settings, the workspace file and the capturing flag outlive a window, so they are put back
// before a test starts; otherwise one test's window would start from what another left behind.
class MainWindowTest : public ::testing::Test {
 protected:
  // Googletest runs this once for each suite, the derived fixtures' suites included, so both calls
  // have to bear being repeated in one process.
  static void SetUpTestSuite() {
    populateTerminologyDB();
    simtest::InstallDefaultDevices();
  }
  void SetUp() override {
    lmrtest::ClearSettings();
    QFile::remove(LmrMainWindow::workspacePath());
    LmrDataSingleton::setCapturing(false);
  }
  // The flag is static. A test that stops at a failed assertion would otherwise leave it set for
  // the next one.
  void TearDown() override { LmrDataSingleton::setCapturing(false); }
  // A short 720p59.94 movie of ffmpeg's test picture.
  static QString MakeMovie(const QString& folder, int frames) {
    // Returns an empty path when ffmpeg fails, so a caller can tell a missing tool from a fault in
    // the window and fail or skip with that message.
    const QString path = folder + QStringLiteral("/clip.mov");
    int status = -1;
    lmrtest::Run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=60000/1001 -frames:v " +
                     std::to_string(frames) + " -c:v v210 '" + path.toStdString() + "'",
                 &status);
    return status == 0 ? path : QString();
  }
  // This is the device the viewer really holds. The window's own deviceIndex() is the user's
  // choice and stays put when the viewer gives the device up and this turns to -1.
  static int ViewerDevice(LmrMainWindow& window) { return window.viewer()->viewerState()->deviceIndex; }
  static void WriteWorkspace(const QByteArray& text) {
    QDir().mkpath(QFileInfo(LmrMainWindow::workspacePath()).absolutePath());
    QFile file(LmrMainWindow::workspacePath());
    // A failed ASSERT leaves this helper and not the calling test, which would then go on without
    // the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  static QPoint ScreenCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }
};

// Each value falls back by itself. A missing or unparsable file gives mode 1, while a file that
// parses but lacks the "0" workspace gives mode 0, both with the default size. A width of 0 brings
// the default size; a mode of 7 is cut to 2 and -1 to 0. A position of 5000 is off the screen, so
// the window keeps its 400 by 300 and is centred. 4294967336 is 2^32 + 40 and must not wrap round
// to the valid position 40.
TEST_F(MainWindowTest, WorkspaceFileShapesTheWindow) {
  struct Case {
    const char* file;  // null: no file
    QSize size;
    bool centred;
    QPoint pos;
    int mode;
    // The widths of bin and viewer; an empty list means the case does not check them.
    QList<int> splitter;
  } cases[] = {
      {nullptr, {1065, 833}, true, {}, 1, {200, 1000}},
      {"not json", {1065, 833}, true, {}, 1, {200, 1000}},
      {R"({"1":{"workspace":{"w":400,"h":300}}})", {1065, 833}, true, {}, 0, {200, 1000}},
      {R"({"0":{"other":{}}})", {1065, 833}, true, {}, 0, {200, 1000}},
      {R"({"0":{"workspace":{"w":400,"h":300,"x":40,"y":60,"viewer_mode":2,"bin_width":100,"viewer_width":290}}})",
       {400, 300}, false, {40, 60}, 2, {100, 290}},
      {R"({"0":{"workspace":{"w":0,"h":300,"x":-1,"y":60}}})", {1065, 833}, true, {}, 0, {200, 1000}},
      {R"({"0":{"workspace":{"w":400,"h":300,"x":40,"y":60,"viewer_mode":-1}}})", {400, 300}, false, {40, 60}, 0, {}},
      {R"({"0":{"workspace":{"w":400,"h":300,"x":40,"y":60,"viewer_mode":7}}})", {400, 300}, false, {40, 60}, 2, {}},
      {R"({"0":{"workspace":{"w":400,"h":300,"x":5000,"y":60}}})", {400, 300}, true, {}, 0, {}},
      {R"({"0":{"workspace":{"w":400,"h":300,"x":4294967336,"y":60}}})", {400, 300}, true, {}, 0, {}},
      {R"({"0":{"workspace":{"w":400,"h":300,"x":40,"y":60,"logger_visible":1,"bin_width":0,"viewer_width":390}}})",
       {400, 300}, false, {40, 60}, 0, {0, 390}},
  };
  for (const Case& c : cases) {
    QFile::remove(LmrMainWindow::workspacePath());
    if (c.file) WriteWorkspace(c.file);
    LmrMainWindow window(nullptr);
    const std::string label = c.file ? c.file : "no file";
    EXPECT_EQ(window.size(), c.size) << label;
    // Halving odd sizes can shift the centre by a pixel each way, hence the tolerance of 2.
    if (c.centred)
      EXPECT_LE((window.geometry().center() - ScreenCentre()).manhattanLength(), 2) << label;
    else
      EXPECT_EQ(window.pos(), c.pos) << label;
    EXPECT_EQ(window.initialViewerMode, c.mode) << label;
    EXPECT_EQ(window.modeSegment()->currentSegment(), c.mode) << label;
    if (!c.splitter.isEmpty()) {
      EXPECT_EQ(window.binWidth, c.splitter.at(0)) << label;
      EXPECT_EQ(window.viewerWidth, c.splitter.at(1)) << label;
    }
    // value(0, 1) yields 1 for an empty list, so the bin is expected to show unless a case names a
    // bin width of 0, as the last one does.
    EXPECT_EQ(window.binVisible(), c.splitter.value(0, 1) != 0) << label;
    // Building the window opens no logger, even in the case whose file has logger_visible set to
    // 1.
    EXPECT_EQ(LmrMainWindow::loggerControl(), nullptr);
  }
}

// The available screen area is the upper limit, side by side: a huge width with a height of 300
// keeps the 300. 4294967696 is 2^32 + 400, which would look like a harmless 400 if it were cut to
// 32 bits; it has to count as too large instead.
TEST_F(MainWindowTest, WorkspaceSizeStaysWithinTheScreen) {
  const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
  struct Case {
    const char* file;
    QSize size;
  } cases[] = {
      {R"({"0":{"workspace":{"w":30000,"h":30000,"x":0,"y":0}}})", area},
      {R"({"0":{"workspace":{"w":2147483647,"h":300,"x":0,"y":0}}})", QSize(area.width(), 300)},
      {R"({"0":{"workspace":{"w":4294967696,"h":300,"x":0,"y":0}}})", QSize(area.width(), 300)},
      {R"({"0":{"workspace":{"w":400,"h":300,"x":0,"y":0}}})", QSize(400, 300)},
  };
  for (const Case& c : cases) {
    WriteWorkspace(c.file);
    LmrMainWindow window(nullptr);
    EXPECT_EQ(window.size(), c.size) << c.file;
    // What is saved back stays as small.
    ASSERT_TRUE(window.saveWorkspace(LmrMainWindow::workspacePath()));
    QFile file(LmrMainWindow::workspacePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The comma closes the number, so a saved 4000 cannot pass for 400. It is there because the
    // members are sorted and "x" follows "w".
    EXPECT_TRUE(text.contains("\"w\":" + QByteArray::number(c.size.width()) + ",")) << text.toStdString();
  }
}

TEST_F(MainWindowTest, ClosingWritesOneLineOfSortedMembers) {
  WriteWorkspace(R"({"0":{"workspace":{"w":400,"h":300,"x":40,"y":60,"viewer_mode":0}}})");
  {
    LmrMainWindow window(nullptr);
    window.show();
    // A hidden bin is saved as a bin_width of 0; there is no member of its own for it. The last
    // lines of this test read that 0 back as a hidden bin.
    window.setBinVisible(false);
    window.close();
  }
  QFile file(LmrMainWindow::workspacePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_FALSE(text.contains('\n'));
  EXPECT_FALSE(text.contains(' '));
  int rc = -1;
  // Python serves as a JSON reader independent of Qt. Its dictionaries keep the file's order, so
  // the printed list of members also proves that they were written sorted.
  const std::string keys = lmrtest::Run(
      "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); w=d[\"0\"][\"workspace\"]; "
      "print(list(d), list(w), w[\"bin_width\"], w[\"logger_visible\"], w[\"prefs_visible\"], w[\"viewer_mode\"])' '" +
          LmrMainWindow::workspacePath().toStdString() + "'",
      &rc);
  EXPECT_EQ(rc, 0) << text.toStdString();
  EXPECT_EQ(keys,
            "['0'] ['bin_width', 'h', 'logger_visible', 'prefs_visible', 'viewer_mode', 'viewer_width', 'w', 'x', "
            "'y'] 0 0 0 0\n");

  // The next start comes back the same, the bin still hidden.
  LmrMainWindow again(nullptr);
  EXPECT_FALSE(again.binVisible());
  EXPECT_EQ(again.initialViewerMode, 0);
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file;
// compare with known content rather than testing for emptiness.
static QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A last bin missing its closing bracket: the start tells the user and
// starts untitled, the quit writes nothing over it, and the next start is
// quiet.
TEST_F(MainWindowTest, ADamagedLastBinSurvivesAStartAndAQuit) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("lastbin"));
  const QString path = folder + QStringLiteral("/Shoot.lmbin");
  // Three complete items follow the opening bracket and just the closing one is missing, so the
  // text looks right nearly to its end and a reader that stops early could take it for a whole
  // bin.
  QByteArray damaged = "[";
  for (int i = 0; i < 3; ++i)
    damaged += QByteArray(i ? "," : "") + "{\"column_data\":[\"/Media/clip" + QByteArray::number(i) +
               ".mov\",\"clip.mov\",\"{00000000-0000-0000-0000-00000000000" + QByteArray::number(i) +
               "}\",\"QuickTime Movie\",\"1920x1080p\",\"25.00\",\"No\",\"1V, 2A\"]}";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
  }
  // The start reopens the bin named by this setting, so it has to be stored before the window is
  // built.
  lmrtest::Store(QStringLiteral("prefs/last_bin_file"), path);
  lmrtest::MessageBoxAnswerer answerer;
  {
    LmrMainWindow window(nullptr);
    // Told once the event loop runs, not while the window is built.
    EXPECT_TRUE(answerer.texts.isEmpty());
    // Waiting runs the event loop, which is what lets the queued message appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 20000));
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("The bin file \"%1\" could not be opened.\n"
                                                         "It was kept as \"%1.bad\".")
                                              .arg(path)});
    EXPECT_EQ(window.browser()->binName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(window.browser()->listOfItemPaths().isEmpty());
    window.show();
    window.close();
  }
  // The kept copy must match byte for byte, and the old path must stay empty after the quit: a
  // fresh untitled bin written there would look like the user's own.
  EXPECT_EQ(ReadAll(path + QStringLiteral(".bad")), damaged);
  EXPECT_FALSE(QFile::exists(path));
  LmrMainWindow again(nullptr);
  // The count is still 1, so the second start found nothing to complain about.
  EXPECT_EQ(answerer.texts.size(), 1);
  EXPECT_TRUE(again.browser()->listOfItemPaths().isEmpty());
}

// A workspace file of gigabytes (sparse: no disk, and never read) is kept
// aside, said once the event loop runs (not over a window still being
// built), and the window starts with the defaults; the quit then writes a
// fresh workspace and the next start is quiet.
TEST_F(MainWindowTest, AHugeWorkspaceIsKeptAsideUnread) {
  const QString path = LmrMainWindow::workspacePath();
  // The cast comes before the shift because 3 << 30 is 3221225472, more than a 32-bit int can
  // hold.
  const qint64 huge = qint64(3) << 30;
  // The file begins with a valid workspace of 400 by 300. If the start read it after all, the
  // window would have that size and not the default 1065 by 833.
  WriteWorkspace(R"({"0":{"workspace":{"w":400,"h":300,"x":40,"y":60}}})");
  ASSERT_TRUE(QFile::resize(path, huge));
  lmrtest::MessageBoxAnswerer answerer;
  {
    LmrMainWindow window(nullptr);
    EXPECT_EQ(window.size(), QSize(1065, 833));
    EXPECT_LE((window.geometry().center() - ScreenCentre()).manhattanLength(), 2);
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 20000));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.at(0),
              QStringLiteral("The workspace file \"%1\" is far larger than a workspace and was not read; the default "
                             "workspace is used.\nIt was kept as \"%1.bad\".")
                  .arg(path));
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".bad")).size(), huge);
    EXPECT_FALSE(QFile::exists(path));
    window.show();
    window.close();
  }
  // The quit wrote a new file at the old path; a size under 4096 bytes shows that it is not the
  // huge one grown back.
  EXPECT_LT(QFileInfo(path).size(), 4096);
  LmrMainWindow again(nullptr);
  EXPECT_EQ(answerer.texts.size(), 1);
  // SetUp removes the workspace file itself but not its .bad companion, so the test clears that
  // away.
  QFile::remove(path + QStringLiteral(".bad"));
}

// A workspace that is a FIFO or a link to a device: the window comes up
// with the defaults without waiting on it, and it is set aside and told.
// One that cannot be read is told as such and left where it is.
TEST_F(MainWindowTest, AWorkspaceThatIsNoFileNeitherStallsTheStartNorIsLost) {
  const QString path = LmrMainWindow::workspacePath();
  // The FIFO helpers take a native file name, so the path is encoded the way Qt encodes names for
  // the system.
  const QByteArray name = QFile::encodeName(path);
  struct Case {
    const char* what;
    // Makes the odd object at the workspace path. Opening a FIFO for reading waits for a writer
    // and /dev/zero has no end, so a plain open and read of either would not come back.
    std::function<bool()> make;
    QString told;
  } cases[] = {
      {"a FIFO", [&] { return vyxtest::MakeFifo(name.toStdString()); },
       QStringLiteral("The workspace file \"%1\" is not a regular file and was not read; the default workspace is "
                      "used.\nIt was kept as \"%1.bad\".")
           .arg(path)},
      {"a link to /dev/zero", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); },
       QStringLiteral("The workspace file \"%1\" is not a regular file and was not read; the default workspace is "
                      "used.\nIt was kept as \"%1.bad\".")
           .arg(path)},
      {"a folder", [&] { return QDir().mkpath(path); },
       QStringLiteral("The workspace file \"%1\" is not a regular file and was not read; the default workspace is "
                      "used.\nIt was kept as \"%1.bad\".")
           .arg(path)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The object is made directly at the path, so its parent folder has to exist first;
    // WriteWorkspace, which would create it, is not used here.
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(c.make());
    lmrtest::MessageBoxAnswerer answerer;
    {
      // The pointer lets a window built inside the timed lambda live on for the checks after it.
      std::unique_ptr<LmrMainWindow> window;
      // The build runs under a time limit, with ReleaseFifo at hand to free an open that hangs on
      // the FIFO, so a stall shows up as a failed expectation.
      EXPECT_TRUE(vyxtest::ReturnsWithinHere([&] { window = std::make_unique<LmrMainWindow>(nullptr); }, 60,
                                             [&] { vyxtest::ReleaseFifo(name.toStdString()); }));
      EXPECT_EQ(window->size(), QSize(1065, 833));
      EXPECT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 20000));
      EXPECT_EQ(answerer.texts, QStringList{c.told});
      window->show();
      window->close();
    }
    // The quit wrote a fresh workspace in its place.
    EXPECT_TRUE(QFileInfo(path).isFile());
    QFile::remove(path);
    // What was set aside may be a FIFO, a link or a folder. QFile::remove takes the first two and
    // the recursive removal the folder; a leftover would be in the way of the next case.
    QFile::remove(path + QStringLiteral(".bad"));
    QDir(path + QStringLiteral(".bad")).removeRecursively();
  }
}

// A library the platform refuses to load is told in the log window too,
// also when told from another thread before the window was opened, and
// with no other text before it.
TEST_F(MainWindowTest, RefusedLibrariesReachTheLogWindow) {
  LmrMainWindow window(nullptr);
  const std::string line = "not loading /opt/codecs/libdnx.so: the folder /opt/codecs is writable by everyone (mode 0777)";
  // The thread has ended before events are processed and before a logger exists, so the notice has
  // to be held somewhere until showLogger opens the window.
  std::thread([&] { vyxplatform::TellNotice(line); }).join();
  QCoreApplication::processEvents();
  window.showLogger();
  LmrLogger* logger = LmrMainWindow::loggerControl();
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return logger->text().contains(QString::fromStdString(line)); }, 20000));
  // Splitting into lines proves that the notice stands on a line of its own with nothing put
  // before it, which contains() alone would not show.
  EXPECT_TRUE(logger->text().split(QLatin1Char('\n')).contains(QString::fromStdString(line))) << logger->text().toStdString();
  // The second notice takes the other way in: told on the main thread with the log window already
  // open.
  vyxplatform::TellNotice(line + " again");
  EXPECT_TRUE(QTest::qWaitFor([&] { return logger->text().contains(QString::fromStdString(line + " again")); }, 20000));
  logger->close();
  window.close();
}

// A workspace save that fails (a file-size limit standing in for a full
// disk) keeps the old file byte for byte and says so.
TEST_F(MainWindowTest, AFailedWorkspaceSaveKeepsTheOldFile) {
  QByteArray old = R"({"0":{"workspace":{"w":400,"h":300,"x":40,"y":60,"viewer_mode":0,"padding":")";
  // The 8192 characters of padding make the old file far larger than anything the window writes,
  // so a file cut short or half replaced could not equal it.
  old += QByteArray(8192, 'x') + "\"}}}";
  WriteWorkspace(old);
  lmrtest::MessageBoxAnswerer answerer;
  LmrMainWindow window(nullptr);
  {
    // The limit of 64 bytes holds to the end of this block. It is lifted before the checks, so the
    // save further down can succeed and show that the limit was the cause.
    lmrtest::FileSizeLimit limit(64);
    EXPECT_FALSE(window.saveWorkspace(LmrMainWindow::workspacePath()));
  }
  EXPECT_EQ(ReadAll(LmrMainWindow::workspacePath()), old);
  // The folder must hold the workspace file and nothing else, hidden files included: a failed save
  // may not leave a temporary file behind.
  EXPECT_EQ(QDir(QFileInfo(LmrMainWindow::workspacePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(LmrMainWindow::workspacePath()).fileName()});
  ASSERT_EQ(answerer.texts.size(), 1);
  EXPECT_TRUE(answerer.texts.at(0).startsWith(
      QStringLiteral("The workspace could not be saved to \"%1\": ").arg(LmrMainWindow::workspacePath())))
      << answerer.texts.at(0).toStdString();
  EXPECT_TRUE(window.saveWorkspace(LmrMainWindow::workspacePath()));
  EXPECT_NE(ReadAll(LmrMainWindow::workspacePath()), old);
}

// A settings file with lines the store cannot read: the start keeps every
// key it can read and names, once, in one log line, what it drops.
TEST_F(MainWindowTest, ADamagedSettingsFileNamesWhatIsDropped) {
  lmrtest::Store(QStringLiteral("prefs/capture_path"), QStringLiteral("/tmp/keep/"));
  const QString file = QSettings().fileName();
  {
    QFile conf(file);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write("[prefs]\ncapture_path=/tmp/keep/\n\x01\x02 not a setting\nimport_path=/tmp/in\n"
               "\"half_quoted=1\nscripting_port_key=8181\n");
  }
  // Static because a message handler is a plain function pointer: the lambda can capture nothing,
  // but it can reach a static. It is cleared for the case that the test is run more than once in a
  // process.
  static QStringList lines;
  lines.clear();
  QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains(QLatin1String("settings"))) lines << text;
  });
  {
    LmrMainWindow window(nullptr);
    LmrPreferences::logDroppedSettings();  // said once
  }
  // The earlier handler goes back before the checks, so it is in place whatever they find.
  qInstallMessageHandler(previous);
  EXPECT_EQ(lines, QStringList{QStringLiteral("Damaged settings file %1: dropped line 3, prefs/\"half_quoted, "
                                              "prefs/scripting_port_key")
                                   .arg(file)});
  // The keys on both sides of the bad line keep their values: the damage costs no more than the
  // entries named.
  EXPECT_EQ(LmrPreferences::capturePath(), QStringLiteral("/tmp/keep/"));
  EXPECT_EQ(LmrPreferences::importPath(), QStringLiteral("/tmp/in"));

  // What the store writes itself reads back whole, odd key texts included.
  lmrtest::ClearSettings();
  {
    // The block ends the life of this QSettings, which writes its values out, before the file is
    // read as raw text below.
    QSettings settings;
    // Keys with a trailing blank, a dot, spaces, a percent sign, an accent or brackets are escaped
    // when stored. The comparison of raw text and key list has to undo that, or it would report
    // sound entries as dropped.
    for (const char* key : {"prefs/preferred_codec_for_raw ", "prefs/preferred_toolkit_for_.mov", "plain",
                            "General/x", "a b/c%d/e", "prefs/caf\u00e9", "viewer/[x]=y;z#"})
      settings.setValue(QString::fromUtf8(key), 1);
  }
  QSettings settings;
  QFile conf(file);
  ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
  EXPECT_EQ(LMR::unreadSettingsEntries(conf.readAll(), settings.allKeys()), QStringList());
}

TEST_F(MainWindowTest, BinHidesAndComesBackAtItsWidth) {
  LmrMainWindow window(nullptr);
  window.show();
  // Taken after show(), once the splitter has laid its parts out; the test compares with these
  // sizes and not with fixed numbers.
  const QList<int> before = window.splitter()->sizes();
  ASSERT_GT(before.at(0), 0);
  window.setBinVisible(false);
  EXPECT_EQ(window.splitter()->sizes().at(0), 0);
  EXPECT_FALSE(window.binVisible());
  window.toggleBin();
  EXPECT_EQ(window.splitter()->sizes(), before);
}

TEST_F(MainWindowTest, DeviceMenuListsTheSimulatedDevices) {
  const int count = static_cast<int>(StreamsDeviceFactory::QueryComponentCount());
  ASSERT_GT(count, 0);
  LmrMainWindow window(nullptr);
  VyxMenu* menu = window.deviceMenu();
  // Two entries follow the devices and the last one is "no device", carrying -1. With 3 devices
  // the menu has 5 entries and "no device" sits at 4.
  ASSERT_EQ(menu->count(), count + 2);
  EXPECT_EQ(menu->itemText(count + 1), "no device");
  EXPECT_EQ(menu->itemData(count + 1).toInt(), -1);
  EXPECT_GE(window.deviceIndex(), 0);
  const QString name = deviceNameForIndex(window.deviceIndex());
  EXPECT_FALSE(name.isEmpty());
  EXPECT_FALSE(name.contains("BRODA"));
  EXPECT_EQ(window.windowTitle(), name + QStringLiteral(" - Vyx Lumaro\u2122"));
  EXPECT_TRUE(menu->itemChecked(window.deviceIndex()));
  EXPECT_EQ(deviceNameForIndex(count), QString());

  // "no device" tells once that there is none; the close of the box is ours.
  int notices = 0;
  // The notice runs its own event loop inside deviceMenuChanged, so its closer has to be queued
  // before the call. The timer fires inside that loop, counts the box and closes it, and the call
  // returns.
  auto closeNotice = [&notices] {
    QTimer::singleShot(0, [&notices] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        ++notices;
        box->close();
      }
    });
  };
  closeNotice();
  window.deviceMenuChanged(menu->actionAt(count + 1));
  EXPECT_EQ(window.deviceIndex(), -1);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vyx Lumaro\u2122"));
  EXPECT_TRUE(menu->itemChecked(count + 1));
  EXPECT_FALSE(menu->itemChecked(0));
  // No closer is queued here: choosing "no device" a second time must open nothing, or the test
  // would hang in the box.
  window.deviceMenuChanged(menu->actionAt(count + 1));
  QApplication::processEvents();
  EXPECT_EQ(notices, 1);
  // Choosing a real device arms the notice again, which is why the next "no device" brings the
  // count to 2.
  window.deviceMenuChanged(menu->actionAt(0));
  EXPECT_EQ(window.deviceIndex(), 0);
  closeNotice();
  window.deviceMenuChanged(menu->actionAt(count + 1));
  EXPECT_EQ(notices, 2);
}

TEST_F(MainWindowTest, ScriptingServerRunsWhenEnabledAndQuitSavesTheWorkspace) {
  const int port = lmrtest::LoopbackPort();
  ASSERT_NE(port, 0);
  // The server is started while the window is built, from these two settings, so they have to be
  // in place before that.
  lmrtest::Store(QStringLiteral("prefs/scripting_enable_key"), 1);
  lmrtest::Store(QStringLiteral("prefs/scripting_port_key"), port);
  LmrMainWindow window(nullptr);
  window.show();
  ASSERT_TRUE(window.scriptingServer()->running());
  // The server answers from this thread's event loop. Curl therefore runs on another thread while
  // events are processed here; a direct call would block the very loop it waits for and end at
  // curl's 20 seconds.
  auto get = [port](const std::string& path) {
    auto done = std::async(std::launch::async, [port, path] {
      return lmrtest::Run("curl -sS -i --max-time 20 'http://127.0.0.1:" + std::to_string(port) + path + "'");
    });
    while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done.get();
  };
  // No larger than the screen (or the window's own minimum, when that is larger).
  const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
  get("/app/set_size/2147483647x2147483647");
  // A window cannot go below its own minimum, so on a very small screen the minimum is the limit
  // and not the screen.
  EXPECT_LE(window.width(), std::max(area.width(), window.minimumWidth()));
  EXPECT_LE(window.height(), std::max(area.height(), window.minimumHeight()));
  get("/app/set_size/700x500");
  const QSize shown = window.size();
  // The reply is compared as exact text, spacing included, and Content-Length must count the same
  // bytes. The size comes from the window, as 700 by 500 may have been adjusted.
  const std::string body = "{\"value\": {\"w\": " + std::to_string(shown.width()) +
                           ",\"h\": " + std::to_string(shown.height()) + "}}";
  const std::string size = get("/app/size");
  EXPECT_NE(size.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << size;
  EXPECT_NE(size.find("\r\n\r\n" + body), std::string::npos) << size;
  EXPECT_NE(get("/app/device_index").find("{\"value\": " + std::to_string(window.deviceIndex()) + "}"),
            std::string::npos);

  // The device menu's own path: entry checked, title from the name.
  get("/app/set_device_index/0");
  EXPECT_EQ(window.deviceIndex(), 0);
  EXPECT_TRUE(window.deviceMenu()->itemChecked(0));
  EXPECT_EQ(window.windowTitle(), deviceNameForIndex(0) + QStringLiteral(" - Vyx Lumaro\u2122"));
  EXPECT_NE(get("/prefs/visible").find("\r\n\r\n{\"value\": false}"), std::string::npos);
  get("/prefs/set_visible/1");
  EXPECT_TRUE(LmrPreferences::instance(nullptr)->isVisible());
  get("/prefs/set_visible/0");

  get("/app/quit");
  EXPECT_FALSE(window.isVisible());
  QFile file(LmrMainWindow::workspacePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The quit saved the size that the script had set, not the one the window started with.
  EXPECT_TRUE(file.readAll().contains("\"w\":" + QByteArray::number(shown.width()) + ","));

  // Unticking the preference stops the server; ticking starts it again.
  VyxCheckBox* enable = nullptr;
  // The box is found by its label, so a new wording has to be carried over here; until then the
  // assertion below stops the test.
  for (VyxCheckBox* box : LmrPreferences::instance(nullptr)->findChildren<VyxCheckBox*>())
    if (box->text() == "Enable scripting server") enable = box;
  ASSERT_NE(enable, nullptr);
  enable->setChecked(false);
  EXPECT_FALSE(window.scriptingServer()->running());
  enable->setChecked(true);
  EXPECT_TRUE(window.scriptingServer()->running());
}

TEST_F(MainWindowTest, RecordingEndsAsAMovieOrLeavesNoFile) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("capture"));
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QLatin1Char('/'));
  lmrtest::RecordThroughDrops drops;
  LmrMainWindow window(nullptr);
  window.show();
  window.viewerModeSegmentChanged(0);
  ASSERT_EQ(window.viewerMode(), 0);
  ASSERT_GE(window.deviceIndex(), 0);
  ASSERT_GT(window.deviceCount(), 1);
  auto movies = [&folder] { return QDir(folder).entryList({QStringLiteral("*.mov")}, QDir::Files); };
  auto written = [&window] {
    StreamsDataFrameworkStatus status;
    // The count climbs as the recording goes on, so waiting for it proves that something was
    // recorded, where a fixed sleep would depend on the speed of the machine.
    window.viewer()->viewerState()->Query(status);
    return status.QueryInt64(8);
  };

  // The device unplugged: a recording that gets no frame leaves no file and
  // no bin item.
  const size_t plugged = simtest::InstalledDeviceCount();
  for (size_t device = 0; device < plugged; ++device) ASSERT_TRUE(simtest::Unplug(device));
  window.crashRecord();
  ASSERT_TRUE(LmrDataSingleton::capturing());
  window.stop(QString());
  EXPECT_TRUE(movies().isEmpty()) << movies().join(' ').toStdString();
  EXPECT_TRUE(window.listOfItemPaths().isEmpty());
  for (size_t device = 0; device < plugged; ++device) ASSERT_TRUE(simtest::Replug(device));
  // Picking device 0 again after the replug makes the window take it up before the second
  // recording starts.
  window.deviceMenuChanged(window.deviceMenu()->actionAt(0));

  // Switching the device while recording ends the recording; the movie keeps
  // what was recorded and reaches the bin.
  window.crashRecord();
  ASSERT_TRUE(LmrDataSingleton::capturing());
  ASSERT_TRUE(lmrtest::Until([&] { return written() >= 3; })) << written();
  // deviceMenuChanged goes by the index in the action's data, so an action made here will do as
  // well as one from the menu.
  QAction other(deviceNameForIndex(1), &window);
  other.setData(1);
  window.deviceMenuChanged(&other);
  EXPECT_FALSE(LmrDataSingleton::capturing());
  const QStringList kept = movies();
  // Exactly one movie: the recording without a device left none and the switch closed this one.
  ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
  const std::string path = (folder + QLatin1Char('/') + kept.first()).toStdString();
  // What ffprobe finds: the recorded stretch (here its sound; no video codec
  // is at hand offscreen).
  const std::string duration =
      lmrtest::Run("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "' 2>&1");
  // ffprobe's errors are part of the output. atof turns such text into 0, so an unreadable movie
  // fails this check too.
  EXPECT_GT(std::atof(duration.c_str()), 0.0) << duration;
  EXPECT_TRUE(window.listOfItemPaths().contains(QString::fromStdString(path)));
}

// The words every report of a stopped recording ends with.
const QString kKept = QStringLiteral("\nThe clip keeps what was recorded before.");

// Recording and playback on the simulated devices into a capture folder of
// the test's own, recording through frames a busy machine drops; every
// device is plugged again afterwards.
class RecordingWindow : public MainWindowTest {
 protected:
  // The base class goes first because it clears the settings; the capture path stored before it
  // would be lost. The devices are counted while they are still plugged in, as TearDown needs the
  // full number.
  void SetUp() override {
    MainWindowTest::SetUp();
    folder = QString::fromStdString(vyxtest::MakeTempFolder("faults"));
    lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QLatin1Char('/'));
    drops.emplace();
    installed = simtest::InstalledDeviceCount();
  }
  // Plugs the devices in again even when a test stopped halfway, since they are shared by the
  // whole process.
  void TearDown() override {
    for (size_t device = 0; device < installed; ++device) simtest::Replug(device);
    MainWindowTest::TearDown();
  }
  // A failed ASSERT returns from here to the test, not out of it. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that they do not go on with a device still plugged in.
  void UnplugAll() const {
    for (size_t device = 0; device < installed; ++device) ASSERT_TRUE(simtest::Unplug(device));
    ASSERT_EQ(simtest::InstalledDeviceCount(), 0u);
  }
  static bool Until(const std::function<bool()>& condition) { return lmrtest::Until(condition); }
  // Asks the viewer's state for a fresh status on each call, so a condition polled in a loop sees
  // the changes.
  static long long Status(LmrMainWindow& window, int key) {
    StreamsDataFrameworkStatus status;
    window.viewer()->viewerState()->Query(status);
    return status.QueryInt64(key);
  }
  QStringList Movies() const { return QDir(folder).entryList({QStringLiteral("*.mov")}, QDir::Files); }
  // Starts a recording in capture mode and waits for its first frames.
  void Record(LmrMainWindow& window) {
    // The window is shown and switched to mode 0 before the recording starts, and the mode is
    // checked, because a recording is tried from capture mode. Returning after 5 frames gives
    // callers a take that is truly under way.
    window.show();
    window.viewerModeSegmentChanged(0);
    ASSERT_EQ(window.viewerMode(), 0);
    window.crashRecord();
    ASSERT_TRUE(LmrDataSingleton::capturing());
    ASSERT_TRUE(Until([&] { return Status(window, 8) >= 5; }));
  }
  // The one movie recorded: in the bin and read by ffprobe, with a duration.
  void ExpectAMovieInTheBin(LmrMainWindow& window) {
    // Demands a single movie in the folder, which holds because the folder is new for each test.
    const QStringList kept = Movies();
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    const QString path = folder + QLatin1Char('/') + kept.first();
    EXPECT_TRUE(window.listOfItemPaths().contains(path)) << window.listOfItemPaths().join(' ').toStdString();
    const std::string duration = lmrtest::Run(
        "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path.toStdString() + "' 2>&1");
    EXPECT_GT(std::atof(duration.c_str()), 0.0) << duration;
  }

  // The kinds of the movie's streams as ffprobe lists them, one a line.
  static std::string StreamKinds(const QString& path) {
    // A picture stream comes out as a line such as video,1920,1080, a sound stream as one with
    // audio in it. ffprobe's errors are mixed in, so a broken movie fails the search for either
    // word.
    return lmrtest::Run("ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 '" +
                        path.toStdString() + "' 2>&1");
  }
  // Records about half a second and stops; the one movie made, or empty.
  QString RecordAndStop(LmrMainWindow& window) {
    Record(window);
    // Record cannot stop this function by its own failed ASSERT, so the failure is asked for here
    // and turned into an empty path.
    if (::testing::Test::HasFatalFailure()) return QString();
    const long long start = Status(window, 8);
    // Waits for 15 frames beyond the first ones, about half a second at 30 frames a second.
    if (!Until([&] { return Status(window, 8) >= start + 15; })) return QString();
    window.stop(QString());
    const QStringList kept = Movies();
    // Two movies give an empty path just as none does. A test that records twice has to move the
    // first movie out of the *.mov pattern before the second take.
    return kept.size() == 1 ? folder + QLatin1Char('/') + kept.first() : QString();
  }

  QString folder;
  std::optional<lmrtest::RecordThroughDrops> drops;
  size_t installed = 0;
};

TEST_F(RecordingWindow, AnUnplugDuringARecordingStopsItAndSays) {
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Record(window));
  // Set up after the recording has started, so the texts it gathers belong to the unplug.
  lmrtest::MessageBoxAnswerer answerer;
  ASSERT_NO_FATAL_FAILURE(UnplugAll());
  ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
  // Comparing the whole list also proves that the loss is told once and not again for each read
  // that fails.
  EXPECT_EQ(answerer.texts,
            QStringList{QStringLiteral("The device is gone (unplugged or switched off): the recording stopped.") + kKept});
  EXPECT_FALSE(LmrDataSingleton::capturing());
  ExpectAMovieInTheBin(window);
}

// A write the system refuses: test_lmrrecordingends.cpp.

TEST_F(RecordingWindow, AnUnplugDuringPlaybackStopsItAndSays) {
  const QString movie = folder + QStringLiteral("/tone.mov");
  // Four seconds of sound leave time to pull the device while the clip is still playing, so the
  // stop cannot be the clip's natural end.
  ASSERT_TRUE(lmrtest::MakeToneMovie(movie.toStdString(), "-t 4")) << "ffmpeg could not make the movie";
  LmrMainWindow window(nullptr);
  window.show();
  LmrViewer* viewer = window.viewer();
  viewer->setViewerToPlaybackAndLoadClip(movie);
  ASSERT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
  viewer->play();
  // The unplug waits until this status reads 4 during playback; the last line of the test checks
  // that it has left that value.
  ASSERT_TRUE(Until([&] { return Status(window, 9) == 4; }));
  lmrtest::MessageBoxAnswerer answerer;
  ASSERT_NO_FATAL_FAILURE(UnplugAll());
  ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
  EXPECT_EQ(answerer.texts,
            QStringList{QStringLiteral("The device is gone (unplugged or switched off): playback stopped.")});
  EXPECT_NE(Status(window, 9), 4);
}

// "No Video" records a movie of the audio tracks alone, also from a device
// that has a video format.
TEST_F(RecordingWindow, NoVideoRecordsOnlyTheAudio) {
  // The format is written before the window is built, so the device has a picture to record and
  // its absence from the movie is due to the menu choice.
  ASSERT_EQ(simtest::Tool("write sim0 10273 2"), 0);  // 1080i59.94
  LmrMainWindow window(nullptr);
  window.show();
  window.viewerModeSegmentChanged(0);
  VyxMenu* codecs = window.viewer()->modeSettings()->captureSetup()->codecMenu();
  codecs->setCurrentIndex(codecs->indexOfItemMatchingText(QStringLiteral("No Video")));
  // Makes sure the entry was really found and chosen; otherwise the test would go on with another
  // codec.
  ASSERT_EQ(codecs->currentIndexText(), QStringLiteral("No Video"));
  const QString movie = RecordAndStop(window);
  ASSERT_FALSE(movie.isEmpty()) << Movies().join(' ').toStdString();
  // Both halves are needed: a movie without a video stream could also be an empty or broken one,
  // and the audio stream rules that out.
  const std::string kinds = StreamKinds(movie);
  EXPECT_EQ(kinds.find("video"), std::string::npos) << kinds;
  EXPECT_NE(kinds.find("audio"), std::string::npos) << kinds;
  EXPECT_TRUE(window.listOfItemPaths().contains(movie));
}

// A video format set on the device while Lumaro runs is taken up as at the
// start, once the recording under way has ended: that one goes on as it began.
TEST_F(RecordingWindow, AFormatSetWhileRunningReachesTheNextRecording) {
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Record(window));
  ASSERT_EQ(simtest::Tool("write sim0 10273 2"), 0);  // 1080i59.94
  // Counting on from here shows that the recording still takes frames after the format has
  // changed, not merely that the flag is still set.
  const long long before = Status(window, 8);
  ASSERT_TRUE(Until([&] { return Status(window, 8) >= before + 15; }));
  EXPECT_TRUE(LmrDataSingleton::capturing());
  window.stop(QString());
  const QStringList kept = Movies();
  ASSERT_EQ(kept.size(), 1);
  const QString first = folder + QLatin1Char('/') + kept.first();
  // The device had no video format when this take began, so the movie holds sound alone although a
  // format arrived halfway through.
  EXPECT_EQ(StreamKinds(first).find("video"), std::string::npos) << StreamKinds(first);
  // The new name no longer ends in .mov, so RecordAndStop finds just the second movie.
  ASSERT_TRUE(QFile::rename(first, folder + QStringLiteral("/first.take")));
  // The picture takes the format before the next recording starts.
  ASSERT_TRUE(Until([&] {
    // device() can be null while the viewer takes the device up again, so it is tested before its
    // format is read.
    StreamsDevice* device = window.viewer()->viewerState()->device();
    return device != nullptr && VyxVideoFormat(device->QueryVideoFormat()).QueryHeight() == 1080;
  }));

  const QString movie = RecordAndStop(window);
  ASSERT_FALSE(movie.isEmpty()) << Movies().join(' ').toStdString();
  const std::string kinds = StreamKinds(movie);
  EXPECT_NE(kinds.find("video,1920,1080"), std::string::npos) << kinds;
}

// A main window serving scripting on a free loopback port.
class ScriptedMainWindow : public MainWindowTest {
 protected:
  // The settings are stored here, before a test builds its window, because the server starts
  // during the build. A failed ASSERT in SetUp keeps the test body from running.
  void SetUp() override {
    MainWindowTest::SetUp();
    port = lmrtest::LoopbackPort();
    ASSERT_NE(port, 0);
    lmrtest::Store(QStringLiteral("prefs/scripting_enable_key"), 1);
    lmrtest::Store(QStringLiteral("prefs/scripting_port_key"), port);
  }
  std::future<std::string> Send(const std::string& path) {
    // Keep the returned future: the destructor of one from std::async waits for its thread.
    // Dropped on the main thread, it would block the loop that has to answer the request.
    return std::async(std::launch::async, [this, path] {
      return lmrtest::Run("curl -sS -i --max-time 30 'http://127.0.0.1:" + std::to_string(port) + path + "' 2>&1");
    });
  }
  static QWidget* VisibleBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) return widget;
    return nullptr;
  }
  // The reply's body, the event loop running meanwhile.
  std::string Body(const std::string& path) {
    // Commands that succeed without a value answer with an empty body, so tests compare with "".
    // When curl gets no reply the text is marked "no reply: ", so a failed connection cannot pass
    // for success.
    auto reply = Send(path);
    while (reply.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::string text = reply.get();
    const size_t at = text.find("\r\n\r\n");
    return at == std::string::npos ? "no reply: " + text : text.substr(at + 4);
  }
  static bool Until(const std::function<bool()>& condition) {
    // Up to 60000 rounds of at least a millisecond each, processing events in between. The
    // condition is asked once more at the end, so success in the last round counts.
    for (int i = 0; i < 60000 && !condition(); ++i) {
      QApplication::processEvents();
      QThread::msleep(1);
    }
    return condition();
  }
  static long long Written(LmrMainWindow& window) {
    StreamsDataFrameworkStatus status;
    window.viewer()->viewerState()->Query(status);
    return status.QueryInt64(8);
  }
  int port = 0;
};

// The README's scripted take with Lumaro in the background (a terminal has
// the focus): the device given up there is taken back and the take is
// recorded; when it cannot be had, the start says why.
TEST_F(ScriptedMainWindow, AStartInTheBackgroundTakesTheDeviceBackOrSaysWhy) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("background"));
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QLatin1Char('/'));
  // With 0 the device is let go when the application loses the focus, which is the state this test
  // needs.
  lmrtest::Store(QStringLiteral("prefs/hold_device_in_background"), 0);
  // Keeps frames dropped by a busy machine from ending the take.
  lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 0);
  LmrMainWindow window(nullptr);
  window.show();
  ASSERT_TRUE(window.scriptingServer()->running());
  const int device = window.deviceIndex();
  ASSERT_GE(device, 0);
  QEvent deactivate(QEvent::ApplicationDeactivate);
  // The event is handed straight to the window's filter, so the test needs no real change of
  // focus; the check that follows confirms the viewer has let the device go.
  window.eventFilter(qApp, &deactivate);
  ASSERT_EQ(ViewerDevice(window), -1);

  EXPECT_EQ(Body("/capture/set_file_name/take2"), "");
  EXPECT_EQ(Body("/capture/start_record"), "");
  // The start itself took the device back: no activation event was sent in between.
  EXPECT_EQ(ViewerDevice(window), device);
  ASSERT_TRUE(Until([&] { return Written(window) >= 5; }));
  EXPECT_EQ(Body("/capture/stop_record"), "");
  const QStringList movies = QDir(folder).entryList({QStringLiteral("take2*.mov")}, QDir::Files);
  ASSERT_EQ(movies.size(), 1) << QDir(folder).entryList().join(' ').toStdString();
  const std::string duration = lmrtest::Run("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" +
                                            (folder + QLatin1Char('/') + movies.first()).toStdString() + "' 2>&1");
  EXPECT_GT(std::atof(duration.c_str()), 0.0) << duration;

  // Given up again, and gone meanwhile: the start says why, naming the
  // preference that let it go.
  window.eventFilter(qApp, &deactivate);
  ASSERT_EQ(ViewerDevice(window), -1);
  const size_t installed = simtest::InstalledDeviceCount();
  for (size_t d = 0; d < installed; ++d) ASSERT_TRUE(simtest::Unplug(d));
  const std::string refused = Body("/capture/start_record");
  // Plugged in again before the checks, so a failing one does not leave the devices away.
  for (size_t d = 0; d < installed; ++d) simtest::Replug(d);
  // rfind with position 0 looks at the beginning alone, so this is a test for "starts with".
  EXPECT_EQ(refused.rfind("{\"error\": \"The recording did not start", 0), 0u) << refused;
  EXPECT_NE(refused.find("Hold onto device when app is in background"), std::string::npos) << refused;
  EXPECT_FALSE(LmrDataSingleton::capturing());
  // A script cannot close a box, so the refusal has to be in the reply and nowhere on the screen.
  EXPECT_EQ(VisibleBox(), nullptr);

  // Plugged in again, the next start takes it.
  EXPECT_EQ(Body("/capture/set_file_name/take3"), "");
  // The count can still hold the first take's frames, which are already 5 or more. Waiting for a
  // different number as well keeps the old count from passing for the new take.
  const long long before = Written(window);
  EXPECT_EQ(Body("/capture/start_record"), "");
  ASSERT_TRUE(Until([&] { return Written(window) != before && Written(window) >= 5; }));
  EXPECT_EQ(Body("/capture/stop_record"), "");
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("take3*.mov")}, QDir::Files).size(), 1)
      << QDir(folder).entryList().join(' ').toStdString();
}

// goto_frame takes a frame of the clip in the viewer; one outside it, or
// with no clip there, answers why.
TEST_F(ScriptedMainWindow, GotoFrameRefusesFramesOutsideTheClip) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("frames"));
  // Ten frames make 0 to 9 valid, so the cases for 9 and 10 lie on the two sides of the limit.
  const QString movie = MakeMovie(folder, 10);
  ASSERT_FALSE(movie.isEmpty()) << "ffmpeg could not make the movie";
  LmrMainWindow window(nullptr);
  window.show();
  ASSERT_TRUE(window.scriptingServer()->running());
  window.viewerModeSegmentChanged(0);
  // Asked in capture mode before a clip is loaded, so even the small frame 3 has to be refused.
  const std::string empty = Body("/viewer/goto_frame/3");
  EXPECT_EQ(empty.rfind("{\"error\": ", 0), 0u) << empty;
  ASSERT_EQ(window.setViewerToPlaybackAndLoadClip(movie), QString());
  struct Case {
    const char* path;
    bool refused;
  } cases[] = {{"/viewer/goto_frame/0", false}, {"/viewer/goto_frame/9", false}, {"/viewer/goto_frame/10", true},
               {"/viewer/goto_frame/4000", true}, {"/viewer/goto_frame/-1", true}, {"/viewer/goto_frame/five", true}};
  for (const Case& c : cases) {
    const std::string body = Body(c.path);
    // Accepted and refused are told apart by how the body begins; "five" is no number and must not
    // be read as frame 0, which would be accepted.
    EXPECT_EQ(body.rfind("{\"error\": ", 0) == 0, c.refused) << c.path << ": " << body;
    if (!c.refused) {
      EXPECT_EQ(body, "") << c.path;
    }
  }
}

// The real viewer state, whose engine reports two dropped frames once told
// to, until the viewer clears the count, and none before: a starved
// machine's own drops would stop the take before the test's.
class DroppingState : public LmrViewerState {
 public:
  using LmrViewerState::LmrViewerState;
  // The real state fills in the record first and the drop count is written over it, so 2 or 0 is
  // what the viewer reads, whatever the machine has really dropped.
  StreamsErr Query(StreamsData& data) override {
    const StreamsErr result = LmrViewerState::Query(data);
    if (data.IsSameId("StreamsDataFrameworkStatus"))
      data.SetType(StreamsDataFrameworkStatus::kFramesDropped, drop ? 2LL : 0LL);
    return result;
  }
  // The viewer clears the count by setting a status with 0 dropped frames. That ends the pretended
  // drops, as a real engine's count would go back, and the call still reaches the real state.
  StreamsErr Set(StreamsData& data) override {
    if (data.IsSameId("StreamsDataFrameworkStatus") &&
        data.QueryInt64(StreamsDataFrameworkStatus::kFramesDropped) == 0)
      drop = false;
    return LmrViewerState::Set(data);
  }
  std::atomic<bool> drop{false};
};
// Points at the state made last and does not own it; use it while the window it was made for is
// alive.
DroppingState* gDropping = nullptr;
LmrViewerState* MakeDroppingState(StreamsIo* screen) { return gDropping = new DroppingState(screen); }

// A scripted take stopped at a dropped frame leaves no box open; the next
// stop answers why it stopped with the frames on disk, a movie's and an
// image sequence's alike, and the next take records.
class StoppedTake : public ScriptedMainWindow, public testing::WithParamInterface<const char*> {};

TEST_P(StoppedTake, OpensNoBoxAndItsStopSaysWhyWithTheFramesOnDisk) {
  {
    const char* ext = GetParam();
    const bool sequence = std::string(ext) == "dpx";
    const QString folder = QString::fromStdString(vyxtest::MakeTempFolder(std::string("dropped_") + ext));
    lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QLatin1Char('/'));
    lmrtest::Store(QStringLiteral("prefs/stop_on_capture_dropped_frame"), 2);
    lmrtest::Store(QStringLiteral("capture/file_ext"), QString::fromLatin1(ext));
    ASSERT_EQ(simtest::Tool("write sim0 10273 2"), 0);  // 1080i59.94
    // The maker is in place just while the window is built and is taken out right after, so
    // windows of later tests get the ordinary state.
    LmrViewer::setViewerStateMaker(&MakeDroppingState);
    LmrMainWindow window(nullptr);
    LmrViewer::setViewerStateMaker(nullptr);
    window.show();
    ASSERT_TRUE(window.scriptingServer()->running());
    lmrtest::MessageBoxAnswerer answerer;
    EXPECT_EQ(Body("/capture/set_file_name/dropped"), "");
    VyxMenu* types = window.viewer()->modeSettings()->captureSetup()->fileTypeMenu();
    types->setCurrentIndex(types->indexOfItemMatchingText(sequence ? QStringLiteral("DPX File") : QStringLiteral("MOV File")));
    EXPECT_EQ(Body("/capture/start_record"), "");
    // Frames have to be on disk before the drop is reported, or there would be nothing to count
    // afterwards.
    ASSERT_TRUE(Until([&] { return Written(window) >= 5; }));
    gDropping->drop = true;
    ASSERT_TRUE(Until([] { return !LmrDataSingleton::capturing(); }));
    // A further 200 ms or more of events gives a box that is opened late the time to show before
    // the check that there is none.
    for (int i = 0; i < 100; ++i) {
      QApplication::processEvents();
      QThread::msleep(2);
    }
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
    const std::string stopped = Body("/capture/stop_record");
    // The doubled backslash is meant: in the JSON reply the line break is written as the two
    // characters \n.
    const std::string head = "{\"error\": \"Dropped frames, stopping capture.\\n";
    ASSERT_EQ(stopped.rfind(head, 0), 0u) << stopped;
    EXPECT_NE(stopped.find(" frames were written.\"}"), std::string::npos) << stopped;
    // The number stands right behind the head, and atoll stops at the first character that is not
    // a digit: "57 frames were written." gives 57.
    const long long told = std::atoll(stopped.c_str() + head.size());
    long long onDisk = 0;
    if (sequence) {
      // Searches the subfolders as well, so it finds the frames whether or not the sequence has a
      // folder of its own.
      QDirIterator frames(folder, {QStringLiteral("dropped*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
      while (frames.hasNext()) {
        const std::string name = frames.next().toStdString();
        // identify has to read each frame as a picture of full size, so a file cut short by the
        // stop is not counted as good.
        EXPECT_EQ(lmrtest::Run("identify -format '%wx%h' '" + name + "' 2>&1"), "1920x1080") << name;
        ++onDisk;
      }
    } else {
      const QStringList movies = QDir(folder).entryList({QStringLiteral("dropped*.mov")}, QDir::Files);
      ASSERT_EQ(movies.size(), 1) << QDir(folder).entryList().join(' ').toStdString();
      // -count_frames makes ffprobe decode the frames and count them, so the number does not rest
      // on what the movie's header claims.
      onDisk = std::atoll(lmrtest::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                       "stream=nb_read_frames -of default=nw=1:nk=1 '" +
                                       (folder + '/' + movies.first()).toStdString() + "'")
                              .c_str());
    }
    EXPECT_GE(onDisk, 5);
    EXPECT_EQ(told, onDisk) << stopped << " " << QDir(folder).entryList().join(' ').toStdString();
    // The reason is given once. A second stop has nothing left to tell and answers like an
    // ordinary one.
    EXPECT_EQ(Body("/capture/stop_record"), "");

    EXPECT_EQ(Body("/capture/set_file_name/again"), "");
    const long long before = Written(window);
    EXPECT_EQ(Body("/capture/start_record"), "");
    ASSERT_TRUE(Until([&] { return Written(window) != before && Written(window) >= 5; }));
    EXPECT_EQ(Body("/capture/stop_record"), "");
    // Folders are listed too, because a sequence may lie in one named after the take.
    EXPECT_FALSE(QDir(folder).entryList({QStringLiteral("again*")}, QDir::Files | QDir::Dirs).isEmpty())
        << QDir(folder).entryList().join(' ').toStdString();
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
  }
}
INSTANTIATE_TEST_SUITE_P(MovieAndSequence, StoppedTake, testing::Values("mov", "dpx"));

// Every unplug is seen, whatever came before it (a replug, a take): the
// status tick sets an idle device that went away up as gone, and a start
// before the tick has seen it answers that the device is gone, by script
// and by key alike; no take is left.
TEST_F(ScriptedMainWindow, EveryUnplugIsSeenBeforeATakeStarts) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("unplugged"));
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QLatin1Char('/'));
  // The test's window is not the active application; with 2 it holds on to its device, so a device
  // that goes missing is an unplugged one.
  lmrtest::Store(QStringLiteral("prefs/hold_device_in_background"), 2);
  LmrMainWindow window(nullptr);
  window.show();
  ASSERT_TRUE(window.scriptingServer()->running());
  lmrtest::MessageBoxAnswerer answerer;
  EXPECT_EQ(Body("/capture/set_file_name/take"), "");
  LmrViewer* viewer = window.viewer();
  LmrViewerState* state = viewer->viewerState();
  ASSERT_NE(state->device(), nullptr);
  const size_t installed = simtest::InstalledDeviceCount();
  // The engine's reads have found the device missing; the tick not run.
  const auto missing = [&] {
    StreamsDataFrameworkStatus status;
    state->Query(status);
    return status.QueryInt64(7) >= 10;
  };
  const auto waitMissing = [&] {
    // Sleeps without processing events, so the viewer's timers cannot run and the window does not
    // learn of the unplug here.
    for (int i = 0; i < lmrtest::kLongWaitMs && !missing(); ++i) QThread::msleep(1);
    return missing();
  };
  QTimer* tick = nullptr;
  // The status tick is recognised by its interval of 100 ms among the viewer's own timers; change
  // the interval and this search has to follow.
  for (QTimer* timer : viewer->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
    if (timer->interval() == 100) tick = timer;
  ASSERT_NE(tick, nullptr);
  // Waits until the state has its device again and no longer counts it as absent, so the next
  // round starts from a working device.
  const auto replug = [&] {
    for (size_t d = 0; d < installed; ++d) simtest::Replug(d);
    return Until([&] { return state->device() != nullptr && !state->deviceAbsent(); });
  };

  struct Round {
    // The order matters: an unplug is tried after one seen by the tick, after one met by a script
    // and after one met by the key, as each of these could leave something behind that hides the
    // next.
    const char* how;
  } rounds[] = {{"tick"}, {"script"}, {"tick"}, {"key"}, {"script"}};
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.how);
    for (size_t d = 0; d < installed; ++d) ASSERT_TRUE(simtest::Unplug(d));
    const std::string how = round.how;
    if (how == "tick") {
      ASSERT_TRUE(Until([&] { return state->device() == nullptr; })) << "the idle tick never saw the unplug";
      // Once the tick has seen the unplug, a start must still give the reason and not just fail
      // for want of a device.
      EXPECT_EQ(Body("/capture/start_record").rfind("{\"error\": \"The device is gone", 0), 0u);
    } else {
      // With the tick stopped, the start has to notice by itself that the device is gone.
      tick->stop();
      ASSERT_TRUE(waitMissing());
      if (how == "script") {
        answerer.texts.clear();
        const std::string refused = Body("/capture/start_record");
        EXPECT_EQ(refused.rfind("{\"error\": \"The device is gone", 0), 0u) << refused;
        EXPECT_TRUE(answerer.texts.isEmpty()) << "a box: " << answerer.texts.join('|').toStdString();
      } else {
        answerer.texts.clear();
        // By key there is a user at the screen, so the same reason comes as a box; by script it
        // comes in the reply and a box counts as a failure.
        QTest::keyClick(viewer, Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
        EXPECT_TRUE(answerer.texts.join('|').startsWith(QStringLiteral("The device is gone")))
            << answerer.texts.join('|').toStdString();
      }
      // Runs again before the next round, which may be one that relies on it.
      tick->start();
    }
    EXPECT_FALSE(LmrDataSingleton::capturing());
    ASSERT_TRUE(replug()) << "the device was not taken up again";
  }
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << QDir(folder).entryList().join(' ').toStdString();
}

TEST_F(ScriptedMainWindow, NoDeviceOverScriptingOpensNoBox) {
  LmrMainWindow window(nullptr);
  window.show();
  ASSERT_TRUE(window.scriptingServer()->running());
  // A box left open would hold the request; this closes one late and counts it.
  int held = 0;
  QTimer late;
  // 25 seconds is less than the 30 that curl waits. A box that holds the request is closed in time
  // for the reply to arrive, and the count then names the cause instead of a bare timeout.
  late.setInterval(25000);
  QObject::connect(&late, &QTimer::timeout, [&held] {
    if (QWidget* box = VisibleBox()) {
      ++held;
      box->close();
    }
  });
  late.start();
  // Device 0 goes first, so that -1 is a real change from a device to none, the step that opens a
  // notice when it is made from the menu.
  for (const char* path : {"/app/set_device_index/0", "/app/set_device_index/-1"}) {
    auto reply = Send(path);
    while (reply.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_NE(reply.get().find("HTTP/1.0 200 OK\r\n"), std::string::npos) << path;
  }
  EXPECT_EQ(held, 0);
  EXPECT_EQ(window.deviceIndex(), -1);
  EXPECT_EQ(VisibleBox(), nullptr);
}

TEST_F(ScriptedMainWindow, QuitEndsTheEventLoopWhileABoxIsOpen) {
  LmrMainWindow window(nullptr);
  window.show();
  ASSERT_TRUE(window.scriptingServer()->running());
  std::future<std::string> quit;
  // A box the user opened, with its own event loop, and the quit sent then.
  QTimer::singleShot(0, [] {
    QMessageBox::information(nullptr, QStringLiteral("Lumaro"), QStringLiteral("A box"), QMessageBox::Ok);
  });
  QTimer poll;
  poll.setInterval(10);
  // Sends the quit when the box is really on the screen. The timer stops itself first, so one
  // request goes out and not one every 10 ms.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!VisibleBox()) return;
    poll.stop();
    quit = Send("/app/quit");
  });
  poll.start();
  // Only a loop that never ends meets this.
  QTimer never;
  never.setSingleShot(true);
  // The exit code 2 sets a loop ended by this guard apart from the 0 of a proper quit.
  QObject::connect(&never, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  never.start(60000);
  EXPECT_EQ(QApplication::exec(), 0);
  // If the box never showed, no request was sent and the future is empty; get() on an empty future
  // is undefined, so the test ends here.
  ASSERT_TRUE(quit.valid());
  // The reply was written before the loop ended.
  EXPECT_NE(quit.get().find("HTTP/1.0 200 OK\r\n"), std::string::npos);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, LogWindowOpensFromShowLogger) {
  LmrMainWindow window(nullptr);
  EXPECT_EQ(window.workspaceSettings().value("logger_visible").toInt(), 0);
  window.showLogger();
  ASSERT_NE(LmrMainWindow::loggerControl(), nullptr);
  EXPECT_TRUE(LmrMainWindow::loggerControl()->isVisible());
  EXPECT_EQ(window.workspaceSettings().value("logger_visible").toInt(), 1);
  StreamsLib module;
  LmrMainWindow::connectToLogger(&module);
  module.Log("%s", "a module line");
  // The whole text is compared, so the logger must add the line break itself and nothing else.
  EXPECT_EQ(LmrMainWindow::loggerControl()->text(), "a module line\n");
  // The module is a local object; it is taken off the logger before it goes out of scope.
  LmrMainWindow::disconnectFromLogger(&module);
}

TEST_F(MainWindowTest, BinTakesFilesFromTheScriptTarget) {
  LmrMainWindow window(nullptr);
  ASSERT_TRUE(window.hasBrowser());
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("bin"));
  // An accent, a blank and quotation marks in the name show that the path reaches the bin and
  // comes back unchanged.
  const QString clip = folder + QStringLiteral("/caf\u00e9 \"one\".mov");
  QFile file(clip);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  window.addItemsWithPaths({clip});
  EXPECT_EQ(window.listOfItemPaths(), QStringList({clip}));
}

// The device is released in one case out of four, when it is neither held nor recording. After the
// activation the viewer has it again in each case.
TEST_F(MainWindowTest, DeviceIsGivenUpInTheBackgroundUnlessHeldOrCapturing) {
  struct Case {
    bool hold, capturing, released;
  } cases[] = {
      {false, false, true},
      {true, false, false},
      {false, true, false},
      {true, true, false},
  };
  for (const Case& c : cases) {
    lmrtest::Store(QStringLiteral("prefs/hold_device_in_background"), c.hold ? 2 : 0);
    LmrMainWindow window(nullptr);
    const int device = window.deviceIndex();
    ASSERT_GE(device, 0);
    ASSERT_EQ(ViewerDevice(window), device);
    // Sets just the flag, without a recording; the decision to let the device go rests on it.
    LmrDataSingleton::setCapturing(c.capturing);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // The filter watches the event and returns false, so the application still gets it.
    EXPECT_FALSE(window.eventFilter(qApp, &deactivate));
    EXPECT_EQ(ViewerDevice(window), c.released ? -1 : device) << c.hold << c.capturing;
    // The window's own choice survives the release; it is what the activation goes back to.
    EXPECT_EQ(window.deviceIndex(), device);
    QEvent activate(QEvent::ApplicationActivate);
    EXPECT_FALSE(window.eventFilter(qApp, &activate));
    EXPECT_EQ(ViewerDevice(window), device) << c.hold << c.capturing;
    LmrDataSingleton::setCapturing(false);
  }
}

// A Lumaro that never became the active application (started behind a
// terminal) is in the background from the start: the device is given up,
// so that Dialvo can set it, and taken back at the first activation; held
// when the preference says so.
TEST_F(MainWindowTest, AWindowNeverActivatedGivesTheDeviceUp) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold);
    lmrtest::Store(QStringLiteral("prefs/hold_device_in_background"), hold ? 2 : 0);
    LmrMainWindow window(nullptr);
    const int device = window.deviceIndex();
    ASSERT_GE(device, 0);
    // The test rests on the application not being active; where it is, the test stops here instead
    // of giving a false result.
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    // Asks the card itself, through a second handle, which application has claimed it. 0 means
    // nobody has; 0xFFFFFFFF marks a probe that failed, so that it cannot be taken for a free
    // device.
    const auto owner = [&] {
      CZKR4Card probe;
      uint32_t code = 0;
      int32_t pid = 0;
      return probe.Open(uint16_t(device)) && probe.GetStreamingApplication(&code, &pid) ? code : 0xFFFFFFFFu;
    };
    // Building the window claims the device even in the background; it is the next call that gives
    // it up.
    ASSERT_EQ(owner(), StreamsFourccCode('E', 'n', 'G', 'r'));
    window.releaseDeviceIfInBackground();
    EXPECT_EQ(ViewerDevice(window), hold ? device : -1);
    EXPECT_EQ(owner(), hold ? StreamsFourccCode('E', 'n', 'G', 'r') : 0u);
    QEvent activate(QEvent::ApplicationActivate);
    window.eventFilter(qApp, &activate);
    EXPECT_EQ(ViewerDevice(window), device);
    EXPECT_EQ(owner(), StreamsFourccCode('E', 'n', 'G', 'r'));
  }
}

TEST_F(MainWindowTest, MenuChoicesReachTheViewerEvenWhileHeld) {
  lmrtest::Store(QStringLiteral("prefs/hold_device_in_background"), 2);
  LmrMainWindow window(nullptr);
  const int count = window.deviceCount();
  ASSERT_GT(count, 1);
  window.deviceMenuChanged(window.deviceMenu()->actionAt(1));
  EXPECT_EQ(ViewerDevice(window), 1);
  // Queued first, since the "no device" notice blocks the menu call until it is closed.
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  window.deviceMenuChanged(window.deviceMenu()->actionAt(count + 1));
  // Holding the device concerns the background; a choice made in the menu lets it go all the same.
  EXPECT_EQ(ViewerDevice(window), -1);
  window.deviceMenuChanged(window.deviceMenu()->actionAt(0));
  EXPECT_EQ(ViewerDevice(window), 0);
}

TEST_F(MainWindowTest, ModeEntriesAndTheSegmentSwitchTheViewer) {
  LmrMainWindow window(nullptr);
  LmrViewer* viewer = window.viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(window.initialViewerMode, int(viewer->viewerMode()));
  LmrViewerState* state = viewer->viewerState();
  ASSERT_TRUE(state->canCapture && state->canPlayback);
  // The portable text of a shortcut is the same in any language, unlike the entries' titles.
  // Entries without a shortcut share the empty key and overwrite one another, which does no harm
  // here.
  QMap<QString, QAction*> byShortcut;
  for (QAction* action : window.menuBar()->actions().at(1)->menu()->actions())
    byShortcut.insert(action->shortcut().toString(QKeySequence::PortableText), action);
  struct Case {
    const char* shortcut;
    LMR::ViewerMode mode;
  } cases[] = {{"Ctrl+1", LMR::ViewerModeCapture}, {"Ctrl+2", LMR::ViewerModePlayback},
               {"Ctrl+1", LMR::ViewerModeCapture}};
  for (const Case& c : cases) {
    ASSERT_TRUE(byShortcut.contains(c.shortcut));
    byShortcut.value(c.shortcut)->trigger();
    EXPECT_EQ(viewer->viewerMode(), c.mode) << c.shortcut;
    EXPECT_EQ(window.modeSegment()->currentSegment(), int(c.mode)) << c.shortcut;
    EXPECT_EQ(window.viewerMode(), int(c.mode));
  }
  // Edit to tape needs a deck port; without one the mode stays.
  byShortcut.value("Ctrl+3")->trigger();
  EXPECT_EQ(viewer->viewerMode(), state->hasSerialPort ? LMR::ViewerModeEditToTape : LMR::ViewerModeCapture);
  window.viewerModeSegmentChanged(1);
  EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
  EXPECT_EQ(window.workspaceSettings().value("viewer_mode").toInt(), 1);
}

TEST_F(MainWindowTest, PreviewRateAndDesktopDisplayPreferencesReachTheViewer) {
  LmrMainWindow window(nullptr);
  LmrViewerState* state = window.viewer()->viewerState();
  // Reads a fresh record on each call, so it shows what has reached the engine and not what the
  // preferences hold.
  auto framework = [state](int key) {
    StreamsDataFramework record;
    state->Query(record);
    return record.QueryInt64(key);
  };
  LmrPreferences* prefs = LmrPreferences::instance(nullptr);
  for (int rate : {2, 3, 0}) {
    // The signal is sent by hand, so this checks the way from the signal to the engine and not the
    // preference's own controls.
    emit prefs->signalPreferenceChanged(1, rate);
    EXPECT_EQ(framework(10), rate);
  }
  VyxCheckBox* display = nullptr;
  for (VyxCheckBox* box : prefs->findChildren<VyxCheckBox*>())
    if (box->text() == "Display to desktop") display = box;
  ASSERT_NE(display, nullptr);
  // The box has to start ticked, because setChecked sends a signal only when the state changes.
  ASSERT_TRUE(display->isChecked());
  display->setChecked(false);
  EXPECT_EQ(framework(9), 0);
  display->setChecked(true);
  EXPECT_EQ(framework(9), 1);
}

TEST_F(MainWindowTest, DoubleClickInTheBin) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("doubleclick"));
  const QString movie = MakeMovie(folder, 5);
  if (movie.isEmpty()) GTEST_SKIP() << "ffmpeg could not make a movie";
  const QString list = folder + "/cut.edl";
  // One event of ten frames, from 00:00:10:00 to 00:00:10:10, is enough for the dialog to have
  // something to list.
  std::ofstream(list.toStdString()) << "TITLE: CUT\nFCM: NON-DROP FRAME\n\n"
                                       "001  TAPE1    V     C        00:00:10:00 00:00:10:10 01:00:00:00 01:00:00:10\n"
                                       "* FROM CLIP NAME: clip\n";
  LmrMainWindow window(nullptr);
  LmrViewer* viewer = window.viewer();
  LmrBrowser* bin = window.browser();
  viewer->setViewerMode(LMR::ViewerModeCapture);
  // Sends the bin's signal directly, so the file need not be in the bin and the genre is the
  // caller's word; that is why the still and the text file need not exist.
  auto click = [bin](const QString& path, LMR::BrowserFileGenre genre) {
    LmrEditInfo info(EditInfoSourceBin, EditInfoChangedClip, genre, LMR::ViewerModeTransfer, path, 0, 4, 0, 4, false,
                     VyxTimeBase());
    emit bin->itemDoubleClicked(info, genre);
  };
  // Stills and unknown files open nothing.
  click(folder + "/still.png", LMR::BrowserFileGenreStill);
  click(folder + "/notes.txt", LMR::BrowserFileGenreUnknown);
  EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModeCapture);
  EXPECT_EQ(window.batchCaptureDialog(), nullptr);

  click(movie, LMR::BrowserFileGenreVideo);
  EXPECT_EQ(viewer->viewerMode(), LMR::ViewerModePlayback);
  EXPECT_EQ(viewer->loadedFilePath(), movie);
  EXPECT_EQ(viewer->frames(), 5);

  // An edit list opens a batch capture dialog beside the window; another
  // replaces it.
  click(list, LMR::BrowserFileGenreEdl);
  // A QPointer turns null when its object is deleted. The check after the second click thus proves
  // that the first dialog was destroyed and not just hidden.
  QPointer<LmrBatchCapture> first = window.batchCaptureDialog();
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->isModal());
  EXPECT_EQ(first->windowTitle(), "Batch Capture: cut.edl");
  click(list, LMR::BrowserFileGenreEdl);
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(window.batchCaptureDialog(), nullptr);

  // A clip the dialog captured lands in the bin.
  QVariantMap item;
  item.insert("file_path", movie);
  emit window.batchCaptureDialog()->addItemToBin(item);
  EXPECT_EQ(bin->listOfItemPaths(), QStringList({movie}));

  // A run again sets a short movie aside and captures its event anew: the
  // bin's item follows the movie set aside, and the new one is a second item.
  const QString aside = folder + "/clip incomplete.mov";
  // The file moves first and the signal follows, so the bin finds the movie under its new name.
  // Only then does a copy take the old path again, for the second item to be added.
  ASSERT_TRUE(QFile::rename(movie, aside));
  emit window.batchCaptureDialog()->movieSetAside(movie, aside);
  ASSERT_TRUE(QFile::copy(aside, movie));
  QVariantMap again;
  again.insert("file_path", movie);
  again.insert("id", "second-run-0");
  emit window.batchCaptureDialog()->addItemToBin(again);
  EXPECT_TRUE(lmrtest::Until([&] { return bin->listOfItemPaths().size() == 2 && bin->listOfItemPaths().contains(aside); }))
      << bin->listOfItemPaths().join(' ').toStdString();
  // filter() looks for the path as part of each entry. "clip incomplete.mov" does not contain
  // "/clip.mov", so the movie set aside is not counted.
  EXPECT_EQ(bin->listOfItemPaths().filter(movie).size(), 1) << bin->listOfItemPaths().join(' ').toStdString();
}

TEST_F(MainWindowTest, BatchCaptureOfSelectedClipsRunsModally) {
  LmrMainWindow window(nullptr);
  auto* edl = new StreamsDataEdl;
  StreamsPath name("take"), tape("TAPE1");
  edl->SetType(4, name, 0u);
  edl->SetType(9, tape, 0u);
  bool seenModal = false;
  // Queued before the signal is sent, because the dialog runs modally inside that call. It notes
  // whether the modal window is the one the main window knows, then rejects it so that the call
  // can return.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<LmrBatchCapture*>(QApplication::activeModalWidget());
    seenModal = dialog != nullptr && dialog == window.batchCaptureDialog();
    if (dialog) dialog->reject();
  });
  emit window.browser()->batchCapture(edl);
  EXPECT_TRUE(seenModal);
  EXPECT_EQ(window.batchCaptureDialog(), nullptr);
}

TEST_F(MainWindowTest, ViewerSettingsPanelAndCaptureFileNameThroughTheWindow) {
  LmrMainWindow window(nullptr);
  LmrViewer* viewer = window.viewer();
  // The panel's first state is not assumed; the test compares with it and toggles twice to come
  // back to it.
  const bool shown = viewer->viewerSettingsVisible();
  EXPECT_EQ(window.viewerSettingsVisible(), shown);
  window.toggleViewerSettings();
  EXPECT_EQ(viewer->viewerSettingsVisible(), !shown);
  window.toggleViewerSettings();
  EXPECT_EQ(viewer->viewerSettingsVisible(), shown);
  window.setViewerSettingsVisible(false);
  EXPECT_FALSE(window.viewerSettingsVisible());

  // The capture set-up takes the name for the next clip; a folder part is
  // refused.
  EXPECT_EQ(window.scriptSetUserParam("file_name", QStringLiteral("scene one")), QString());
  EXPECT_EQ(QSettings().value("capture/file_name").toString(), "scene one");
  // An empty answer means the name was accepted, any other text is the reason for refusing it. The
  // setting read next must still hold the earlier name.
  EXPECT_NE(window.scriptSetUserParam("file_name", QStringLiteral("../elsewhere")), QString());
  EXPECT_EQ(QSettings().value("capture/file_name").toString(), "scene one");
}

TEST(DialvoStart, FindsDialvoBesideLumaroOrInTheBuildTree) {
  const QString root = QString::fromStdString(vyxtest::MakeTempFolder("dialvo"));
  QDir().mkpath(root + "/lumaro");
  QDir().mkpath(root + "/dialvo/src");
  EXPECT_TRUE(dialvoProgramCandidates(root + "/lumaro").isEmpty());
  QFile tree(root + "/dialvo/src/dialvo");
  ASSERT_TRUE(tree.open(QIODevice::WriteOnly));
  tree.close();
  EXPECT_TRUE(dialvoProgramCandidates(root + "/lumaro").isEmpty());  // not executable
  // Nothing but the permissions changes between the empty result above and the hit below, so it is
  // the executable bit that decides.
  tree.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_EQ(dialvoProgramCandidates(root + "/lumaro"), QStringList({root + "/dialvo/src/dialvo"}));
  QFile beside(root + "/lumaro/dialvo");
  ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
  beside.close();
  beside.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  // With both programs in place, the one beside Lumaro comes first. value(0) gives an empty string
  // for an empty list, so a miss fails the comparison and does not crash.
  EXPECT_EQ(dialvoProgramCandidates(root + "/lumaro").value(0), root + "/lumaro/dialvo");
}

}  // namespace
