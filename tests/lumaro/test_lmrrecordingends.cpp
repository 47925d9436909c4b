// How a recording ends on the simulated devices, with the capture set-up
// panel shown: every stop that is not the user's is told, naming the fault
// and the capture folder, and says what was kept only when it was; a start
// with no room or with a name the folder cannot take is refused; a device
// plugged in again is recorded from again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstring>

#include <unistd.h>
#include <functional>
#include <optional>
#include <future>

#include "lmrcaptureengine.h"
#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmrmainwindow.h"
#include "lmrmodesettings.h"
#include "lmrpreferences.h"
#include "lmrrecovery.h"
#include "lmrtestenv.h"
#include "lmrterminology.h"
#include "lmrutils.h"
#include "lmrviewer.h"
#include "lmrviewerstate.h"
#include "simdevices.h"
#include "streamsdataframework.h"
#include "vyxtestenv.h"

namespace {

const QString kEndKept = QStringLiteral("\nThe clip keeps what was recorded before.");

class RecordingEnds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    populateTerminologyDB();
    simtest::InstallDefaultDevices();
  }
  void SetUp() override {
    lmrtest::ClearSettings();
    QFile::remove(LmrMainWindow::workspacePath());
    LmrDataSingleton::setCapturing(false);
    folder = QString::fromStdString(vyxtest::MakeTempFolder("ends"));
    lmrtest::Store(QStringLiteral("prefs/capture_path"), folder + QLatin1Char('/'));
    drops.emplace();  // a busy machine's dropped frames are no end of a recording here
    installed = simtest::InstalledDeviceCount();
    // Plenty of room unless a test says otherwise.
    freeGigabytes = 500.0;
    LMR::setFreeTotalSpaceQuery([this](const QString& path, double& freeSpace, double& totalSpace) {
      if (!QFileInfo(path).isDir()) return false;
      freeSpace = freeGigabytes.load();
      totalSpace = 1000.0;
      return true;
    });
  }
  void TearDown() override {
    LMR::setFreeTotalSpaceQuery(nullptr);
    for (size_t device = 0; device < installed; ++device) simtest::Replug(device);
    LmrDataSingleton::setCapturing(false);
  }
  static bool Until(const std::function<bool()>& condition) { return lmrtest::Until(condition); }
  static long long Status(LmrMainWindow& window, int key) {
    StreamsDataFrameworkStatus status;
    window.viewer()->viewerState()->Query(status);
    return status.QueryInt64(key);
  }
  static LmrCaptureSetup* Panel(LmrMainWindow& window) { return window.viewer()->modeSettings()->captureSetup(); }
  // Clip names made of the File Name field alone.
  static void NameByFileNameAlone(LmrCaptureSetup* panel) {
    for (QCheckBox* box : {(QCheckBox*)panel->useReelBox(), (QCheckBox*)panel->useSceneBox(), (QCheckBox*)panel->useTakeBox()})
      box->setChecked(false);
    panel->useFileNameBox()->setChecked(true);
  }
  QStringList Files(const QString& in) const { return QDir(in).entryList(QDir::Files); }
  QStringList Movies() const { return QDir(folder).entryList({QStringLiteral("*.mov")}, QDir::Files); }
  // Capture mode with the set-up panel on screen.
  void Show(LmrMainWindow& window) {
    window.show();
    window.viewerModeSegmentChanged(0);
    ASSERT_EQ(window.viewerMode(), 0);
    ASSERT_TRUE(Until([&] { return Panel(window)->isVisible(); }));
  }
  // Starts a recording and waits for its first frames.
  void Record(LmrMainWindow& window) {
    window.crashRecord();
    ASSERT_TRUE(LmrDataSingleton::capturing());
    ASSERT_TRUE(Until([&] { return Status(window, 8) >= 5; }));
  }
  static std::string Probe(const QString& path, const std::string& what) {
    return lmrtest::Run("ffprobe -v error " + what + " -of default=nw=1:nk=1 '" + path.toStdString() + "' 2>&1");
  }
  static double Duration(const QString& path) {
    return std::atof(Probe(path, "-show_entries format=duration").c_str());
  }

  QString folder;
  std::optional<lmrtest::RecordThroughDrops> drops;
  size_t installed = 0;
  std::atomic<double> freeGigabytes{500.0};
};

// The free-space rule of the panel stops the recording and says so; the
// clip keeps what was recorded and reaches the bin.
TEST_F(RecordingEnds, TheFreeSpaceRuleStopsTheRecordingAndSays) {
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Show(window));
  ASSERT_NO_FATAL_FAILURE(Record(window));
  lmrtest::MessageBoxAnswerer answerer;
  freeGigabytes = 0.4;
  ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); })) << "the stop was not told";
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Only 400 MB is free on the disk of \"%1\", less than the 1 GB "
                                                       "a recording needs: the recording stopped.")
                                            .arg(folder) +
                                        kEndKept});
  EXPECT_FALSE(LmrDataSingleton::capturing());
  const QStringList kept = Movies();
  ASSERT_EQ(kept.size(), 1) << Files(folder).join(' ').toStdString();
  const QString movie = folder + QLatin1Char('/') + kept.first();
  EXPECT_TRUE(window.listOfItemPaths().contains(movie));
  EXPECT_GT(Duration(movie), 0.0);
}

// The system refuses the movie's next bytes, and its end as well (a
// file-size limit here, as a disk another program fills): told, with the
// journal kept and no clip in the bin; the next start rebuilds the movie.
TEST_F(RecordingEnds, ARefusedWriteWhoseEndFailsKeepsTheJournal) {
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Show(window));
  ASSERT_NO_FATAL_FAILURE(Record(window));
  const QStringList movies = Movies();
  ASSERT_EQ(movies.size(), 1);
  const QString movie = folder + QLatin1Char('/') + movies.first();
  lmrtest::MessageBoxAnswerer answerer;
  {
    lmrtest::FileSizeLimit limit(rlim_t(QFileInfo(movie).size() + (1 << 20)));
    ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
  }
  EXPECT_EQ(answerer.texts,
            QStringList{QStringLiteral("The recording to \"%1\" could not be written (File too large): it stopped.\n"
                                       "The movie \"%2\" could not be finished: its journal is kept beside it, and the "
                                       "next start of Lumaro rebuilds the movie from it (with room on the disk).")
                            .arg(folder, movie)});
  EXPECT_FALSE(LmrDataSingleton::capturing());
  EXPECT_TRUE(QFileInfo(movie + QStringLiteral(".recovery")).isFile()) << Files(folder).join(' ').toStdString();
  EXPECT_FALSE(window.listOfItemPaths().contains(movie));
  // What the next start does with it.
  const LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(folder);
  EXPECT_EQ(outcome.recovered, QStringList{movie}) << outcome.messages.join('\n').toStdString();
  EXPECT_GT(Duration(movie), 0.0);
}

// No room at the start: refused, in words naming the free space and the
// folder; no file, no clip. A scripted start answers the same words.
TEST_F(RecordingEnds, AStartWithoutRoomIsRefused) {
  const int port = lmrtest::LoopbackPort();
  ASSERT_NE(port, 0);
  lmrtest::Store(QStringLiteral("prefs/scripting_enable_key"), 1);
  lmrtest::Store(QStringLiteral("prefs/scripting_port_key"), port);
  freeGigabytes = 0.059;
  const QString refused =
      QStringLiteral("Only 59 MB is free on the disk of \"%1\": a recording needs at least 1 GB free, so none was started.")
          .arg(folder);
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Show(window));
  {
    lmrtest::MessageBoxAnswerer answerer;
    window.crashRecord();
    ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
    EXPECT_EQ(answerer.texts, QStringList{refused});
  }
  EXPECT_FALSE(LmrDataSingleton::capturing());
  auto reply = std::async(std::launch::async, [port] {
    return lmrtest::Run("curl -sS --max-time 30 'http://127.0.0.1:" + std::to_string(port) + "/capture/start_record/' 2>&1");
  });
  while (reply.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(reply.get(), "{\"error\": \"" + QString(refused).replace(QLatin1Char('"'), QStringLiteral("\\\"")).toStdString() + "\"}");
  EXPECT_FALSE(LmrDataSingleton::capturing());
  EXPECT_TRUE(Files(folder).isEmpty()) << Files(folder).join(' ').toStdString();
  EXPECT_TRUE(window.listOfItemPaths().isEmpty());
}

// A clip name the capture folder cannot take with the journal beside it, or
// with a control character: the panel says why as soon as it is typed, the
// start is refused with the reason, the scripting name is refused. The
// longest name it takes records with its journal.
TEST_F(RecordingEnds, ANameTheFolderCannotTakeIsRefused) {
  const int limit = int(::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX));
  ASSERT_GT(limit, 20);
  const int longest = limit - int(std::strlen(".recovery"));  // the movie's name, in bytes
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Show(window));
  LmrCaptureSetup* panel = Panel(window);
  NameByFileNameAlone(panel);
  const QString ext = QLatin1Char('.') + panel->fileExtension();

  struct Case {
    QString name;  // the File Name typed
    bool refused;
  };
  const Case cases[] = {
      {QString(longest - ext.size() + 1, QLatin1Char('a')), true},
      // "é" is two bytes: one character fewer is still one byte too many.
      {QString(longest - ext.size() - 1, QLatin1Char('a')) + QChar(0xe9), true},
      {QStringLiteral("a\nb"), true},
      {QStringLiteral("tab\there"), true},
      {QString(longest - ext.size(), QLatin1Char('a')), false},
  };
  for (const Case& c : cases) {
    const std::string what = c.name.left(12).toStdString() + "... (" + std::to_string(c.name.size()) + ")";
    panel->fileNameField()->setText(c.name);
    EXPECT_EQ(panel->nameProblemLabel()->isVisible(), c.refused) << what;
    const QString reason = panel->nameProblemLabel()->text();
    if (c.refused) {
      EXPECT_FALSE(reason.isEmpty()) << what;
      QString told;
      {
        lmrtest::MessageBoxAnswerer answerer;
        window.crashRecord();
        ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); })) << what;
        ASSERT_EQ(answerer.texts.size(), 1) << what;
        told = answerer.texts.first();
      }
      // The box quotes the whole name; the label under the name rows quotes
      // a long one shortened in its middle and keeps the reason whole.
      const QString full = c.name + ext;
      if (told.contains(QStringLiteral("is too long"))) {
        EXPECT_EQ(told.section(QLatin1Char('"'), 1, 1), full) << what;
        const QString quoted = reason.section(QLatin1Char('"'), 1, 1);
        EXPECT_LE(quoted.size(), 41) << quoted.toStdString();
        EXPECT_TRUE(quoted.contains(QChar(0x2026))) << quoted.toStdString();
        EXPECT_TRUE(full.startsWith(quoted.section(QChar(0x2026), 0, 0))) << quoted.toStdString();
        EXPECT_TRUE(full.endsWith(quoted.section(QChar(0x2026), 1))) << quoted.toStdString();
        EXPECT_EQ(reason.section(QLatin1Char('"'), 2), told.section(QLatin1Char('"'), 2)) << what;
      } else {
        EXPECT_EQ(told, reason) << what;
      }
      EXPECT_FALSE(LmrDataSingleton::capturing()) << what;
      EXPECT_TRUE(Files(folder).isEmpty()) << what;
      // A scripted name is refused with the box's words; the field keeps its text.
      panel->fileNameField()->setText(QStringLiteral("short"));
      EXPECT_EQ(window.scriptSetUserParam(QStringLiteral("file_name"), c.name), told) << what;
      EXPECT_EQ(panel->fileNameField()->text(), QStringLiteral("short")) << what;
    } else {
      EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
      ASSERT_NO_FATAL_FAILURE(Record(window));
      const QString movie = folder + QLatin1Char('/') + c.name + ext;
      EXPECT_TRUE(QFileInfo(movie + QStringLiteral(".recovery")).isFile()) << Files(folder).join(' ').toStdString();
      window.stop(QString());
      EXPECT_TRUE(window.listOfItemPaths().contains(movie));
      EXPECT_GT(Duration(movie), 0.0);
    }
  }
  EXPECT_EQ(window.scriptSetUserParam(QStringLiteral("file_name"), QStringLiteral("fine")), QString());
}

// A start into a name that is not plainly a movie of the user's to
// replace: a movie with a recording log beside it (another recording's, or
// one the next start rebuilds), a folder, a named pipe no one reads, a link.
// Refused in words before the overwrite question, even for a user who would
// answer "Overwrite", and everything is left as it was. A log that appears
// while the question is open fails the start, told, with no clip.
TEST_F(RecordingEnds, AStartIntoANameThatIsNotPlainlyAMovieIsRefused) {
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Show(window));
  LmrCaptureSetup* panel = Panel(window);
  NameByFileNameAlone(panel);
  const QString ext = QLatin1Char('.') + panel->fileExtension();
  const QString elsewhere = QString::fromStdString(vyxtest::MakeTempFolder("ends-elsewhere")) + QStringLiteral("/theirs");
  auto bytesOf = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
  };
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  const QByteArray movieBytes(40000, 'm'), logBytes(300, 'j');
  enum Kind { kLogBeside, kFolder, kPipe, kLink, kLogDuringTheQuestion };
  const struct {
    Kind kind;
    const char* name;
    const char* said;  // %1 the movie's path, %2 its log's
  } cases[] = {
      {kLogBeside, "logged",
       "A recording log \"%2\" is beside the movie: another recording is writing it, or one that ended without "
       "finishing left it, and the next start of Lumaro finishes the movie from it. No recording was started."},
      {kFolder, "folder", "\"%1\" is a folder, and a recording writes only into a file, so none was started."},
      {kPipe, "pipe",
       "\"%1\" is a named pipe or a device, and a recording writes only into a file, so none was started."},
      {kLink, "link", "\"%1\" is a link, and a recording writes only into a file of its own, so none was started."},
      {kLogDuringTheQuestion, "raced",
       "The movie \"%1\" could not be opened for writing (the log says why), so no recording was started."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString movie = folder + QLatin1Char('/') + QLatin1String(c.name) + ext;
    const QString log = movie + QStringLiteral(".recovery");
    switch (c.kind) {
      case kLogBeside:
        ASSERT_TRUE(write(movie, movieBytes) && write(log, logBytes));
        break;
      case kFolder:
        ASSERT_TRUE(QDir().mkdir(movie));
        break;
      case kPipe:
        ASSERT_TRUE(vyxtest::MakeFifo(QFile::encodeName(movie).toStdString()));
        break;
      case kLink:
        ASSERT_TRUE(write(elsewhere, movieBytes) && QFile::link(elsewhere, movie));
        break;
      case kLogDuringTheQuestion:
        ASSERT_TRUE(write(movie, movieBytes));
        break;
    }
    panel->fileNameField()->setText(QLatin1String(c.name));
    QStringList texts;
    {
      lmrtest::MessageBoxAnswerer answerer(QStringLiteral("Overwrite"));
      if (c.kind == kLogDuringTheQuestion)
        answerer.onBox = [&](const QString& text) {
          if (text.startsWith(QStringLiteral("A following file already exists"))) write(log, logBytes);
        };
      window.crashRecord();
      const int wanted = c.kind == kLogDuringTheQuestion ? 2 : 1;
      ASSERT_TRUE(Until([&] { return answerer.texts.size() >= wanted; }));
      texts = answerer.texts;
    }
    const QString said = QString::fromLatin1(c.said).replace(QStringLiteral("%1"), movie).replace(QStringLiteral("%2"), log);
    EXPECT_EQ(texts.last(), said) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts.size(), c.kind == kLogDuringTheQuestion ? 2 : 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(LmrDataSingleton::capturing());
    EXPECT_TRUE(window.listOfItemPaths().isEmpty()) << window.listOfItemPaths().join(' ').toStdString();
    const QFileInfo left(movie);
    switch (c.kind) {
      case kLogBeside:
        EXPECT_EQ(bytesOf(movie), movieBytes);
        break;
      case kFolder:
        EXPECT_TRUE(left.isDir() && !left.isSymLink());
        break;
      case kPipe:
        EXPECT_TRUE(left.exists() && !left.isFile() && !left.isDir());
        break;
      case kLink:
        EXPECT_TRUE(left.isSymLink());
        EXPECT_EQ(bytesOf(elsewhere), movieBytes);
        break;
      case kLogDuringTheQuestion:
        break;  // the movie was emptied by the open the user asked for
    }
    if (c.kind == kLogBeside || c.kind == kLogDuringTheQuestion) {
      EXPECT_EQ(bytesOf(log), logBytes);
    }
    if (LmrDataSingleton::capturing()) window.stop(QString());
    ASSERT_TRUE(Until([&] { return !LmrDataSingleton::capturing(); }));
  }
}

// The capture folder renamed or deleted during a take: told, saying where
// the frames are now when they still are; never "No frame was recorded".
class CaptureFolderGone : public RecordingEnds {
 protected:
  void Run(bool renamed) {
    LmrMainWindow window(nullptr);
    ASSERT_NO_FATAL_FAILURE(Show(window));
    ASSERT_NO_FATAL_FAILURE(Record(window));
    const QStringList movies = Movies();
    ASSERT_EQ(movies.size(), 1);
    const QString moved = folder + QStringLiteral("_moved");
    lmrtest::MessageBoxAnswerer answerer;
    if (renamed)
      ASSERT_TRUE(QDir().rename(folder, moved));
    else
      ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
    const QString gone =
        QStringLiteral("The capture folder \"%1\" is gone (renamed or deleted): the recording stopped.\n").arg(folder);
    const QString movie = moved + QLatin1Char('/') + movies.first();
    if (renamed) {
      EXPECT_EQ(answerer.texts,
                QStringList{gone + QStringLiteral("The clip keeps what was recorded before; it is now \"%1\".").arg(movie)});
      EXPECT_TRUE(window.listOfItemPaths().contains(movie)) << window.listOfItemPaths().join(' ').toStdString();
      EXPECT_GT(Duration(movie), 0.0);
    } else {
      EXPECT_EQ(answerer.texts, QStringList{gone + QStringLiteral("The frames recorded were deleted with the folder.")});
      EXPECT_TRUE(window.listOfItemPaths().isEmpty());
    }
    EXPECT_FALSE(LmrDataSingleton::capturing());
  }
};

TEST_F(CaptureFolderGone, RenamedDuringATake) { Run(true); }
TEST_F(CaptureFolderGone, DeletedDuringATake) { Run(false); }

// A take is in the bin's recovery copy from its start, as the preference
// that puts a captured clip in the bin allows: a kill during the take
// leaves it findable.
TEST_F(RecordingEnds, ATakeIsInTheBinsRecoveryCopyFromItsStart) {
  for (const bool intoBin : {true, false}) {
    SCOPED_TRACE(intoBin ? "clips go into the bin" : "clips stay out of the bin");
    lmrtest::Store(QStringLiteral("prefs/load_clip_into_bin_after_capture"), intoBin ? 2 : 0);
    LmrMainWindow window(nullptr);
    ASSERT_NO_FATAL_FAILURE(Show(window));
    const QString copy = window.browser()->recoveryCopyPath();
    ASSERT_TRUE(QFileInfo(copy).isFile()) << copy.toStdString();
    window.crashRecord();
    ASSERT_TRUE(LmrDataSingleton::capturing());
    ASSERT_EQ(Movies().size(), 1) << Files(folder).join(' ').toStdString();
    const QString movie = folder + QLatin1Char('/') + Movies().first();
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().contains(movie.toUtf8()), intoBin);
    file.close();
    window.stop(QString());
    EXPECT_EQ(window.listOfItemPaths().contains(movie), intoBin);
    ASSERT_TRUE(QFile::remove(movie));
  }
}

// A device unplugged during a recording and plugged in again is recorded
// from again, as at the start: with Lumaro left in front while the device
// is gone, and sent to the background and back meanwhile (the box took the
// focus), when it gives the device up and asks for it again.
class DevicePluggedInAgain : public RecordingEnds, public ::testing::WithParamInterface<bool> {};

TEST_P(DevicePluggedInAgain, RecordsTheNextTake) {
  const bool backgrounded = GetParam();
  LmrMainWindow window(nullptr);
  ASSERT_NO_FATAL_FAILURE(Show(window));
  ASSERT_NO_FATAL_FAILURE(Record(window));
  // The device in use alone: the others, still plugged, are listed without it.
  ASSERT_GE(window.deviceIndex(), 0);
  const size_t used = size_t(window.deviceIndex());
  {
    lmrtest::MessageBoxAnswerer answerer;
    ASSERT_TRUE(simtest::Unplug(used));
    ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty(); }));
    EXPECT_EQ(answerer.texts,
              QStringList{QStringLiteral("The device is gone (unplugged or switched off): the recording stopped.") + kEndKept});
  }
  ASSERT_EQ(Movies().size(), 1);
  const QString first = folder + QLatin1Char('/') + Movies().first();
  ASSERT_TRUE(QFile::rename(first, folder + QStringLiteral("/first.take")));
  // A few ticks with the device still gone after the box was answered.
  for (int tick = 0; tick < 5; ++tick) {
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(150);
    ASSERT_TRUE(Until([&] { return !wait.isActive(); }));
  }
  if (backgrounded) {
    const int index = window.deviceIndex();
    window.attemptToReleaseDevice(index);
    window.attemptToAcquireDevice(index);
  }
  // A take tried meanwhile is told, and leaves no movie.
  {
    lmrtest::MessageBoxAnswerer answerer;
    window.crashRecord();
    ASSERT_TRUE(Until([&] { return !answerer.texts.isEmpty() && !LmrDataSingleton::capturing(); }));
    EXPECT_TRUE(answerer.texts.first().startsWith(QStringLiteral("The device is gone (unplugged or switched off)")))
        << answerer.texts.join('\n').toStdString();
    EXPECT_TRUE(Movies().isEmpty()) << Files(folder).join(' ').toStdString();
  }
  ASSERT_TRUE(simtest::Replug(used));
  lmrtest::MessageBoxAnswerer answerer;
  // Taken up again within the ticks that follow.
  ASSERT_TRUE(Until([&] {
    return window.viewer()->viewerState()->deviceIfAcquired() != nullptr && Status(window, CaptureStatusDeviceMissing) == 0;
  }));
  ASSERT_NO_FATAL_FAILURE(Record(window));
  window.stop(QString());
  EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
  ASSERT_EQ(Movies().size(), 1) << Files(folder).join(' ').toStdString();
  const QString second = folder + QLatin1Char('/') + Movies().first();
  EXPECT_TRUE(window.listOfItemPaths().contains(second));
  EXPECT_GT(Duration(second), 0.0);
}

INSTANTIATE_TEST_SUITE_P(RecordingEnds, DevicePluggedInAgain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SentToTheBackgroundMeanwhile" : "LeftInFront");
                         });

}  // namespace
