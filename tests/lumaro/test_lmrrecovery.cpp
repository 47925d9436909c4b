#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "../streams/file/fileendpoint.h"
#include "../streams/file/movpeer.h"
#include "lmrfilesafety.h"
#include "lmrrecovery.h"
#include "lmrutils.h"
#include "recoveryrace.h"
#include "streamsfilemov.h"
#include "streamsfourcc.h"
#include "vyxtestenv.h"

namespace {

void Save(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Load(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A journal that cannot be replayed is reported and set aside, so the next
// start does not report it again; one a running recording holds is left
// alone and not reported; a folder without journals reports nothing.
TEST(RecoveryTest, DamagedJournalsAreReportedAndSetAsideRunningOnesLeftAlone) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("lmrrecovery"));
  EXPECT_TRUE(LmrRecovery::report(LmrRecovery::recoverFolder(folder)).isEmpty());

  const QByteArray mdat("\0\0\0\1mdat\0\0\0\0\0\0\0\0", 16);
  const QString damaged = folder + QStringLiteral("/damaged.mov");
  Save(damaged, mdat);
  Save(damaged + QLatin1String(StreamsFileMovJournal::kSuffix), QByteArray("not a journal"));
  const std::string running = (folder + QStringLiteral("/running.mov")).toStdString();
  Save(QString::fromStdString(running), mdat);
  StreamsFileMovJournal held;
  ASSERT_TRUE(held.Open(running));
  ASSERT_TRUE(held.Flush());

  const LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(folder);
  EXPECT_TRUE(outcome.recovered.isEmpty());
  const QString text = LmrRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("damaged.mov\" could not be rebuilt: the journal is damaged"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("running.mov"))) << text.toStdString();
  const QString aside = damaged + QLatin1String(StreamsFileMovJournal::kSuffix) + QStringLiteral(".bad");
  EXPECT_TRUE(text.contains(aside)) << text.toStdString();
  EXPECT_EQ(Load(aside), QByteArray("not a journal"));
  EXPECT_EQ(Load(damaged), mdat);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(StreamsFileMovJournal::PathFor(running))));

  EXPECT_TRUE(LmrRecovery::report(LmrRecovery::recoverFolder(folder)).isEmpty()) << "reported once";
  held.Close(true);
}

// A movie of one 4x2 2vuy frame and its journal, as a writer killed after
// that frame leaves them.
void SaveTake(const QString& movie) {
  QByteArray mdat("\0\0\0\1mdat\0\0\0\0\0\0\0\0", 16);
  mdat.append(QByteArray(16, '\x80'));
  Save(movie, mdat);
  std::vector<uint8_t> journal;
  StreamsMovJournalBegin(journal);
  const MovJournalStartRecord start{3800000000};
  StreamsMovJournalAppend(journal, kMovJournalStart, &start, sizeof start);
  const MovJournalVideoTrackRecord track{4, 2, 25, 1, 0, 1, 1, StreamsFourcc("2vuy").Query(), 0};
  StreamsMovJournalAppend(journal, kMovJournalVideoTrack, &track, sizeof track);
  const MovJournalFrameRecord frame{16, 25, 1, 0, 1, 1, 16, 0};
  StreamsMovJournalAppend(journal, kMovJournalFrame, &frame, sizeof frame);
  Save(movie + QLatin1String(StreamsFileMovJournal::kSuffix),
       QByteArray(reinterpret_cast<const char*>(journal.data()), static_cast<int>(journal.size())));
}

// A journal this start cannot use now (another user's, in a folder they
// share; a movie the disk has no room for) is left where it is, and the
// user is told why and that the next start tries again; that start, able to,
// rebuilds the movie.
TEST(RecoveryTest, AJournalThatCannotBeUsedNowIsLeftForTheNextStart) {
  // Another user reaches it, whoever may search TMPDIR.
  const QString folder = QString::fromStdString(vyxtest::MakeOpenTempFolder("lmrrecoverylater"));
  const QString movie = folder + QStringLiteral("/take_01.mov");
  const QString journal = movie + QLatin1String(StreamsFileMovJournal::kSuffix);
  SaveTake(movie);
  const QString later = QStringLiteral("\"%1\" could not be rebuilt now: %2. Its recording log stays beside it, and the "
                                       "next start tries again.");

  // Another user's start: the journal cannot be opened for writing. While
  // its recording runs (holding it), nothing is said; once it crashed, a
  // line says why it stays.
  ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0777), 0);
  if (geteuid() == 0) {
    const int held = open(journal.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const int running = vyxtest::RunInChild([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
      return LmrRecovery::report(LmrRecovery::recoverFolder(folder)).isEmpty() ? 0 : 3;
    });
    close(held);
    EXPECT_EQ(running, 0) << "a running recording of another user is reported";
  }
  const int code = vyxtest::RunInChild([&] {
    if (geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
    } else if (chmod(journal.toLocal8Bit().constData(), 0) != 0) {
      return 3;
    }
    const QString text = LmrRecovery::report(LmrRecovery::recoverFolder(folder));
    const QString expected = later.arg(movie, QStringLiteral("the journal cannot be opened: ") +
                                                  QString::fromLocal8Bit(std::strerror(EACCES)));
    if (!text.contains(expected)) {
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
      return 4;
    }
    return 0;
  });
  chmod(journal.toLocal8Bit().constData(), 0644);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(QFile::exists(journal)) << "the journal was taken from its user";
  EXPECT_FALSE(QFile::exists(journal + QStringLiteral(".bad")));

  // No room on the disk for what the rebuild writes.
  StreamsFileMovJournal::SetSyncFunction([](StreamsFileMovJournal::SyncTarget, int) {
    errno = ENOSPC;
    return -1;
  });
  LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(folder);
  StreamsFileMovJournal::SetSyncFunction(nullptr);
  EXPECT_TRUE(outcome.recovered.isEmpty());
  QString text = LmrRecovery::report(outcome);
  EXPECT_TRUE(text.contains(later.arg(movie, QStringLiteral("the journal cannot be written: ") +
                                                 QString::fromLocal8Bit(std::strerror(ENOSPC)))))
      << text.toStdString();
  EXPECT_TRUE(QFile::exists(journal));
  EXPECT_FALSE(QFile::exists(journal + QStringLiteral(".bad")));

  outcome = LmrRecovery::recoverFolder(folder);
  EXPECT_EQ(outcome.recovered, QStringList{movie});
  text = LmrRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" was rebuilt: 1 frames, 0.0 seconds, are in the bin.").arg(movie)))
      << text.toStdString();
  EXPECT_FALSE(QFile::exists(journal));
}

// A movie killed before a frame reached the disk goes with its journal, and
// the start says so.
TEST(RecoveryTest, AMovieOfItsHeaderAloneGoesWithItsJournal) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("lmrrecoveryempty"));
  const QString empty = folder + QStringLiteral("/empty.mov");
  SaveTake(empty);
  Save(empty, QByteArray("\0\0\0\1mdat\0\0\0\0\0\0\0\0", 16));
  const LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(folder);
  EXPECT_TRUE(outcome.recovered.isEmpty());
  const QString text = LmrRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" held no frame: Lumaro ended before any reached the disk. It was "
                                           "removed with its recording log.")
                                .arg(empty)))
      << text.toStdString();
  EXPECT_FALSE(QFile::exists(empty));
  EXPECT_FALSE(QFile::exists(empty + QLatin1String(StreamsFileMovJournal::kSuffix)));
}

// A take of ten 64x48 2vuy frames written by the movie writer (with the
// sound of its first `heard` frames), its stop cut off just before the
// journal went: the journal stays as it was then.
void RecordTakeCutAtItsEnd(const QString& movie, int heard = 0) {
  const std::string path = movie.toStdString(), journal = StreamsFileMovJournal::PathFor(path);
  FileEndpoint io(path, true);
  StreamsFileMov mov;
  StreamsDataFile file;
  StreamsPath named(path.c_str());
  file.SetType(1, named);
  file.SetType(2, 1LL);
  StreamsDataMedia media;
  media.SetType(6, movtest::Rate(25, 1));
  mov.Set(file);
  mov.Set(media);
  mov.Connect(io, 1);
  ASSERT_EQ(mov.Open(), 0);
  movtest::Picture picture;
  for (int f = 0; f < 10; ++f) {
    picture.frame = f;
    ASSERT_EQ(movtest::WriteImage(mov, picture, movtest::Pattern(64 * 48 * 2, f)), 0);
    if (f < heard) {
      ASSERT_EQ(movtest::WriteBlock(mov, movtest::Format(48000, 3, 2, false, false, true, true),
                                    movtest::Pattern(1920 * 6, f)),
                0);
    }
  }
  ASSERT_EQ(link(journal.c_str(), (journal + ".kept").c_str()), 0);
  mov.Close();
  ASSERT_EQ(rename((journal + ".kept").c_str(), journal.c_str()), 0);
}

// A take finished before Lumaro ended, its journal not yet removed, goes
// into the bin and its journal goes, and the start says so; one whose close
// could not save it to the disk (its journal marked closed) is told as one
// that may not be whole. Neither movie changes.
TEST(RecoveryTest, ATakeFinishedBeforeItsJournalWentIsInTheBin) {
  struct Case {
    const char* what;
    bool syncFails;
    bool inBin;
    const char* said;
  } cases[] = {
      {"the stop cut off at the journal's removal", false, true,
       "\"%1\" was finished before Lumaro ended, and is in the bin; its recording log is removed."},
      {"the movie not saved to the disk", true, false,
       "\"%1\" is a finished movie, but its recording could not be saved to the disk in full, so it may not be "
       "whole."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("lmrrecoverytaken"));
    const QString movie = folder + QStringLiteral("/take_03.mov");
    if (c.syncFails)
      StreamsFileMovJournal::SetSyncFunction([](StreamsFileMovJournal::SyncTarget what, int fd) {
        if (what != StreamsFileMovJournal::kSyncMovie) return fdatasync(fd);
        errno = EIO;
        return -1;
      });
    testing::internal::CaptureStderr();
    RecordTakeCutAtItsEnd(movie);
    testing::internal::GetCapturedStderr();
    StreamsFileMovJournal::SetSyncFunction(nullptr);
    const QByteArray finished = Load(movie);
    const LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(folder);
    const QString text = LmrRecovery::report(outcome);
    EXPECT_EQ(outcome.recovered, c.inBin ? QStringList{movie} : QStringList()) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.said).arg(movie))) << text.toStdString();
    EXPECT_EQ(Load(movie), finished);
    EXPECT_FALSE(QFile::exists(movie + QLatin1String(StreamsFileMovJournal::kSuffix)));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.bad*")}, QDir::Files).isEmpty());
  }
}

// The take as a kill just before its stop leaves it: no movie atom, no
// media data size.
void Unfinish(const QString& movie) {
  QByteArray bytes = Load(movie);
  qint64 end = 0;
  for (int i = 8; i < 16; ++i) end = end << 8 | static_cast<uint8_t>(bytes[i]);
  bytes.truncate(static_cast<int>(end));
  bytes.replace(8, 8, QByteArray(8, '\0'));
  Save(movie, bytes);
}

QString Frames(const QString& movie) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                          QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                          QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                          QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), movie});
  probe.waitForFinished(120000);
  return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// A crashed take whose folder was copied with cp -a is rebuilt beside
// itself into the bin, and the start says so and that the movie and its
// log stay; the next start finds it made. A rebuild whose sound ends before
// its picture says so, as a stop does. What a rebuild beside a take that
// died left under its temporary name goes.
TEST(RecoveryTest, ACopiedTakeIsRebuiltBesideItAndTheStartSaysSo) {
  if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty()) GTEST_SKIP() << "no ffprobe";
  const QString top = QString::fromStdString(vyxtest::MakeTempFolder("lmrrecoverycopied"));
  const QString folder = top + QStringLiteral("/capture"), copy = top + QStringLiteral("/copy");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString movie = folder + QStringLiteral("/take_04.mov");
  RecordTakeCutAtItsEnd(movie, 6);
  Unfinish(movie);
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), folder, copy}), 0);
  const QString copied = copy + QStringLiteral("/take_04.mov"), journal = copied + QLatin1String(StreamsFileMovJournal::kSuffix);
  const QString left = copy + QStringLiteral("/.tmp-AbC123") + QLatin1String(StreamsFileMov::kRebuiltKind) +
                       QStringLiteral(".new");
  Save(left, QByteArray("half a movie"));
  const QByteArray movieBytes = Load(copied), journalBytes = Load(journal);

  LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(copy);
  const QString rebuilt = copy + QStringLiteral("/take_04 rebuilt.mov");
  EXPECT_EQ(outcome.recovered, QStringList{rebuilt});
  QString text = LmrRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" was rebuilt as \"%2\": 10 frames, 0.4 seconds, are in the bin. Its "
                                           "recording log cannot tell for certain that it was written with this very "
                                           "file (a copied, moved or restored take), so the movie and its log were left "
                                           "as they are; remove them once the rebuilt movie plays. Its sound ends 4 "
                                           "frame(s) before the picture; every frame of the picture is kept.")
                                .arg(copied, rebuilt)))
      << text.toStdString();
  EXPECT_EQ(Frames(rebuilt), QStringLiteral("10"));
  EXPECT_EQ(Load(copied), movieBytes);
  EXPECT_EQ(Load(journal), journalBytes);
  EXPECT_FALSE(QFile::exists(left));

  outcome = LmrRecovery::recoverFolder(copy);
  EXPECT_EQ(outcome.recovered, QStringList{rebuilt});
  text = LmrRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("\"%1\" was rebuilt as \"%2\" at an earlier start, and is in the bin")
                                .arg(copied, rebuilt)))
      << text.toStdString();
  EXPECT_EQ(QDir(copy).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("take_04 rebuilt.mov"), QStringLiteral("take_04.mov"),
                         QStringLiteral("take_04.mov.recovery")}));
}

// A journal is never seen under its name before it is locked and holds its
// header: a start running while recordings begin finds nothing to set aside,
// and no recording is refused. What a creation that died left under its
// temporary name goes; one that is being made stays.
TEST(RecoveryTest, AJournalBeingMadeIsNeverTakenForADamagedOne) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("lmrrecoveryrace"));
  const std::string movie = (folder + QStringLiteral("/race.mov")).toStdString();
  Save(QString::fromStdString(movie), QByteArray("\0\0\0\1mdat\0\0\0\0\0\0\0\0", 16));
  StreamsFileMovJournal::SetSyncFunction([](StreamsFileMovJournal::SyncTarget, int) { return 0; });
  const recoveryrace::Race race = recoveryrace::Run(
      1000, [&] { return LmrRecovery::recoverFolder(folder).messages; },
      [&] {
        StreamsFileMovJournal journal;
        const bool made = journal.Open(movie);
        journal.Close(true);
        return made;
      });
  StreamsFileMovJournal::SetSyncFunction(nullptr);
  EXPECT_EQ(race.refused, 0);
  EXPECT_TRUE(race.told.isEmpty()) << race.told.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.bad*")}, QDir::Files).isEmpty());

  const QString leftover = folder + QStringLiteral("/.tmp-Ab3dE9.recovery.new");
  const QString making = folder + QStringLiteral("/.tmp-Zz0zZ1.recovery.new");
  Save(leftover, QByteArray("VyxMovJ1"));
  Save(making, QByteArray());
  const int held = open(making.toLocal8Bit().constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_TRUE(LmrRecovery::report(LmrRecovery::recoverFolder(folder)).isEmpty());
  EXPECT_FALSE(QFile::exists(leftover));
  EXPECT_TRUE(QFile::exists(making));
  close(held);
}

// A file set aside takes the first free name: never one a file, a link
// (even one that leads nowhere) or a folder has, and nothing is made where
// a link leads. A movie that is a link is not set aside.
TEST(FileAside, TakesTheFirstFreeNameNeverOverAnother) {
  enum Taker { kFile, kDanglingLink, kFolder };
  struct Case {
    const char* what;
    QList<Taker> takers;  // of the names in turn
    int chosen;           // the one it gets
  } cases[] = {
      {"a free name", {}, 0},
      {"a file there", {kFile}, 1},
      {"a link that leads nowhere", {kDanglingLink}, 1},
      {"a folder, then a file", {kFolder, kFile}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("fileaside"));
    const QString path = folder + QStringLiteral("/take.mov");
    Save(path, QByteArray("movie"));
    const QStringList names = {path + QStringLiteral(".bad"), path + QStringLiteral(".bad.1"), path + QStringLiteral(".bad.2")};
    const QString nowhere = folder + QStringLiteral("/nowhere");
    for (int i = 0; i < c.takers.size(); ++i) {
      if (c.takers[i] == kFile) Save(names[i], QByteArray("other"));
      if (c.takers[i] == kFolder) {
        ASSERT_TRUE(QDir().mkdir(names[i]));
      }
      if (c.takers[i] == kDanglingLink) {
        ASSERT_EQ(symlink(QFile::encodeName(nowhere).constData(), QFile::encodeName(names[i]).constData()), 0);
      }
    }
    EXPECT_EQ(LMR::moveDamagedFileAside(path), names[c.chosen]);
    EXPECT_EQ(Load(names[c.chosen]), QByteArray("movie"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    for (int i = 0; i < c.takers.size(); ++i) {
      if (c.takers[i] == kFile) {
        EXPECT_EQ(Load(names[i]), QByteArray("other"));
      }
    }
  }
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("fileasideincomplete"));
  Save(folder + QStringLiteral("/cut.mov"), QByteArray("movie"));
  Save(folder + QStringLiteral("/cut incomplete.mov"), QByteArray("other"));
  EXPECT_EQ(LMR::setIncompleteMovieAside(folder + QStringLiteral("/cut.mov")), folder + QStringLiteral("/cut incomplete 2.mov"));
  EXPECT_EQ(Load(folder + QStringLiteral("/cut incomplete.mov")), QByteArray("other"));
  ASSERT_EQ(symlink("cut incomplete 2.mov", QFile::encodeName(folder + QStringLiteral("/linked.mov")).constData()), 0);
  EXPECT_TRUE(LMR::setIncompleteMovieAside(folder + QStringLiteral("/linked.mov")).isEmpty());
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/linked.mov")).isSymLink());
}

}  // namespace
