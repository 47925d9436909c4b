// The bin's recovery copy with several Lumaros of one user: each running one
// keeps its own copy under a lock, a crashed one's clips go back only into
// the bin they belong to, the copy is never read or written through a link
// nor read past a bin's size, and a take being recorded is in it from its
// start. Each LmrBrowser stands for one running Lumaro; deleting it without
// a quit is a crash (its lock goes with it).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bintestsupport.h"
#include "lmrbinfile.h"
#include "lmrbinrecovery.h"
#include "recoveryrace.h"

namespace {

using bintest::ReadFile;
using bintest::Settle;
using bintest::TempFolder;
using bintest::WriteFile;

class RecoveryCopy : public ::testing::Test {
protected:
  void SetUp() override {
    home = TempFolder("copyhome");
    setenv("HOME", home.toUtf8().constData(), 1);
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    lmrtest::ClearSettings();
    folder = LmrBrowser::recoveryCopyFolder();
    ASSERT_TRUE(folder.startsWith(home + QStringLiteral("/data/"))) << folder.toStdString();
    show = home + QStringLiteral("/show.lmbin");
    other = home + QStringLiteral("/other.lmbin");
    WriteFile(show, "[]");
    WriteFile(other, "[]");
  }
  void TearDown() override {
    Settle();
    running.clear();
    qunsetenv("XDG_DATA_HOME");
  }
  struct Lumaro {
    std::unique_ptr<LmrBrowser> bin = std::make_unique<LmrBrowser>();
    bintest::Prompts prompts;
    Lumaro() { bin->setPrompts(&prompts); }
  };
  // A start with the given last bin ("Untitled" for none): the bin is
  // loaded, the copies looked at, what the start has to say shown.
  Lumaro& Start(const QString& last) {
    running.push_back(std::make_unique<Lumaro>());
    Lumaro& lumaro = *running.back();
    QSettings().setValue(QStringLiteral("prefs/last_bin_file"), last);
    lumaro.bin->loadLastBinFile(last);
    lumaro.bin->restoreRecoveryCopy();
    lumaro.bin->showStartNotice();
    return lumaro;
  }
  void Crash(Lumaro& lumaro) {
    for (auto it = running.begin(); it != running.end(); ++it)
      if (it->get() == &lumaro) {
        Settle();
        running.erase(it);
        return;
      }
  }
  static void Add(Lumaro& lumaro, const QString& path) {
    lumaro.bin->addItemWithMap({{QStringLiteral("file_path"), path},
                                {QStringLiteral("id"), QUuid::createUuid().toString()},
                                {QStringLiteral("name"), QFileInfo(path).fileName()}});
  }
  static bool CopyHolds(const Lumaro& lumaro, const QByteArray& what) {
    return ReadFile(lumaro.bin->recoveryCopyPath()).contains(what);
  }
  static QString Notices(const Lumaro& lumaro) { return lumaro.prompts.notices.join(QStringLiteral("\n")); }
  QString Copy(int number) const {
    return folder + (number == 1 ? QStringLiteral("/lastbin-recovery.lmbin")
                                 : QStringLiteral("/lastbin-recovery-%1.lmbin").arg(number));
  }

  QString home, folder, show, other;
  std::vector<std::unique_ptr<Lumaro>> running;
};

// Two at once: the second neither brings back nor shares the first's copy;
// after the first crashes, the next start brings back its clips, and only
// its.
TEST_F(RecoveryCopy, EachRunningLumaroKeepsItsOwn) {
  Lumaro& first = Start(show);
  Add(first, QStringLiteral("/m/a1.mov"));
  Add(first, QStringLiteral("/m/a2.mov"));
  ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(first, "/m/a2.mov"); }));

  Lumaro& second = Start(show);
  EXPECT_TRUE(second.prompts.notices.isEmpty()) << Notices(second).toStdString();
  EXPECT_TRUE(second.bin->listOfItemPaths().isEmpty());
  EXPECT_NE(second.bin->recoveryCopyPath(), first.bin->recoveryCopyPath());
  Add(second, QStringLiteral("/m/b1.mov"));
  ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(second, "/m/b1.mov"); }));
  Add(first, QStringLiteral("/m/a3.mov"));
  ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(first, "/m/a3.mov"); }));
  EXPECT_FALSE(CopyHolds(first, "/m/b1.mov"));
  EXPECT_FALSE(CopyHolds(second, "/m/a1.mov"));

  const QString firstCopy = first.bin->recoveryCopyPath();
  Crash(first);
  Lumaro& third = Start(show);
  EXPECT_EQ(third.bin->listOfItemPaths(), (QStringList{"/m/a1.mov", "/m/a2.mov", "/m/a3.mov"}));
  ASSERT_EQ(third.prompts.notices.size(), 1);
  EXPECT_TRUE(third.prompts.notices[0].contains(QStringLiteral("3 clip(s) it held are back in the bin")))
      << Notices(third).toStdString();
  // The crashed one's copy is the third's now; the second's is its own.
  EXPECT_EQ(third.bin->recoveryCopyPath(), firstCopy);
  ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(third, "/m/a3.mov"); }));
  EXPECT_TRUE(CopyHolds(second, "/m/b1.mov"));

  // A quit that saves removes only its own copy.
  ASSERT_TRUE(third.bin->saveBinForQuit(true));
  EXPECT_FALSE(QFile::exists(firstCopy));
  EXPECT_TRUE(QFile::exists(second.bin->recoveryCopyPath()));
  EXPECT_EQ(ReadFile(show).count("/m/a"), 3);
}

// A crashed Lumaro's clips go back into its own bin; a start with any other
// bin keeps the copy as it was and names it, its bin and its clips. A copy
// that names no bin (a bin file put at its name) goes back into none, not
// even an untitled one.
TEST_F(RecoveryCopy, ACrashedLumarosClipsGoBackOnlyIntoItsBin) {
  struct Case {
    const char* crashed;  // "show", "other", "Untitled", or "none" for a copy naming no bin
    const char* next;
    bool back;
  };
  const Case cases[] = {
      {"show", "show", true},      {"show", "other", false}, {"Untitled", "Untitled", true},
      {"show", "Untitled", false}, {"Untitled", "show", false}, {"none", "Untitled", false},
      {"none", "show", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.crashed) + " then " + c.next);
    TearDown();
    SetUp();
    auto bin = [&](const char* name) {
      return QString::fromLatin1(name) == QLatin1String("show")    ? show
             : QString::fromLatin1(name) == QLatin1String("other") ? other
                                                                   : QStringLiteral("Untitled");
    };
    const bool named = QString::fromLatin1(c.crashed) != QLatin1String("none");
    QString copy = Copy(1);
    if (named) {
      Lumaro& crashed = Start(bin(c.crashed));
      Add(crashed, QStringLiteral("/m/lost 1.mov"));
      Add(crashed, QStringLiteral("/m/lost 2.mov"));
      ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(crashed, "/m/lost 2.mov"); }));
      copy = crashed.bin->recoveryCopyPath();
      Crash(crashed);
    } else {
      QDir().mkpath(folder);
      WriteFile(copy, "[{\"column_data\":[\"/m/lost 1.mov\"]},{\"column_data\":[\"/m/lost 2.mov\"]}]");
    }
    const QByteArray copyBytes = ReadFile(copy);
    const QByteArray showBytes = ReadFile(show), otherBytes = ReadFile(other);

    Lumaro& next = Start(bin(c.next));
    ASSERT_EQ(next.prompts.notices.size(), 1);
    const QString said = next.prompts.notices[0];
    if (c.back) {
      EXPECT_EQ(next.bin->listOfItemPaths(), (QStringList{"/m/lost 1.mov", "/m/lost 2.mov"}));
      EXPECT_TRUE(said.contains(QStringLiteral("2 clip(s) it held are back in the bin"))) << said.toStdString();
      continue;
    }
    EXPECT_TRUE(next.bin->listOfItemPaths().isEmpty());
    EXPECT_TRUE(said.contains(QStringLiteral("\"%1\" is kept, with 2 clip(s): lost 1.mov, lost 2.mov").arg(copy)))
        << said.toStdString();
    const QString whose = !named                                       ? QStringLiteral("a bin it does not name")
                          : bin(c.crashed) == QLatin1String("Untitled") ? QStringLiteral("an untitled bin")
                                                                        : QLatin1Char('"') + bin(c.crashed) + '"';
    EXPECT_TRUE(said.startsWith(QStringLiteral("Lumaro ended without saving ") + whose)) << said.toStdString();
    EXPECT_NE(next.bin->recoveryCopyPath(), copy);
    Add(next, QStringLiteral("/m/new.mov"));
    ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(next, "/m/new.mov"); }));
    ASSERT_TRUE(next.bin->saveBinForQuit(true));
    // No bin file that is not open is written; the kept copy is as it was.
    EXPECT_EQ(ReadFile(copy), copyBytes);
    if (bin(c.next) != show) {
      EXPECT_EQ(ReadFile(show), showBytes);
    }
    if (bin(c.next) != other) {
      EXPECT_EQ(ReadFile(other), otherBytes);
    }
    Crash(next);

    // Opened by a later start with its own bin, the copy's clips come back.
    if (!named || bin(c.crashed) == QLatin1String("Untitled")) continue;
    Lumaro& later = Start(bin(c.crashed));
    EXPECT_EQ(later.bin->listOfItemPaths(), (QStringList{"/m/lost 1.mov", "/m/lost 2.mov"}));
    EXPECT_TRUE(Notices(later).contains(QStringLiteral("2 clip(s) it held are back in the bin")))
        << Notices(later).toStdString();
  }
}

// What stands at a copy's name or its lock's is opened without following a
// link or waiting on a pipe, and is read no further than a bin can reach;
// a link is never written through.
TEST_F(RecoveryCopy, LinksPipesAndHugeFilesAtItsName) {
  QDir().mkpath(folder);
  WriteFile(show, "[{\"column_data\":[\"/m/saved.mov\"]}]");
  const QByteArray saved = ReadFile(show);
  ASSERT_EQ(::symlink(show.toUtf8().constData(), Copy(1).toUtf8().constData()), 0);
  ASSERT_EQ(::mkfifo(Copy(2).toUtf8().constData(), 0600), 0);
  // Far over what a bin can be, and sparse.
  {
    QFile huge(Copy(3));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(3) << 30));
  }
  WriteFile(Copy(4), "[{\"recovery_copy_of\":\"\"},{\"column_data\":[\"/m/x.mov\"]}]");
  ASSERT_EQ(::symlink(other.toUtf8().constData(), (Copy(4) + QStringLiteral(".lock")).toUtf8().constData()), 0);

  Lumaro& lumaro = Start(QStringLiteral("Untitled"));
  const QString said = Notices(lumaro);
  EXPECT_TRUE(said.contains(QStringLiteral("\"%1\" was not read: it is a link. It was left as it is.").arg(Copy(1))))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("\"%1\" was not read: it is not a regular file. It was left as it is.")
                                .arg(Copy(2))))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("\"%1\" could not be read; nothing was brought back from it. (it is larger "
                                           "than a bin file can be")
                                .arg(Copy(3))))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("It was kept as \"%1.bad\".").arg(Copy(3)))) << said.toStdString();
  EXPECT_EQ(QFileInfo(Copy(3) + QStringLiteral(".bad")).size(), qint64(3) << 30);
  EXPECT_TRUE(said.contains(QStringLiteral("\"%1\" was left as it is: its lock file \"%1.lock\" is a link.").arg(Copy(4))))
      << said.toStdString();
  EXPECT_TRUE(lumaro.bin->listOfItemPaths().isEmpty());
  EXPECT_TRUE(QFileInfo(Copy(1)).isSymLink());
  EXPECT_TRUE(QFileInfo(Copy(4)).isFile());

  // Its own copy is one whose name is free (the huge one's, set aside); a
  // link put over it later is replaced, never written through.
  const QString own = lumaro.bin->recoveryCopyPath();
  EXPECT_FALSE(QStringList({Copy(1), Copy(2), Copy(4)}).contains(own)) << own.toStdString();
  EXPECT_TRUE(QFileInfo(own).isFile() && !QFileInfo(own).isSymLink());
  ASSERT_TRUE(QFile::remove(own));
  ASSERT_EQ(::symlink(show.toUtf8().constData(), own.toUtf8().constData()), 0);
  Add(lumaro, QStringLiteral("/m/new.mov"));
  ASSERT_TRUE(bintest::WaitFor([&] { return !QFileInfo(own).isSymLink() && CopyHolds(lumaro, "/m/new.mov"); }));
  EXPECT_EQ(ReadFile(show), saved);
  EXPECT_EQ(ReadFile(other), QByteArray("[]"));
}

// The take being recorded is in the copy from its start, before any event is
// handled; a crash brings it back while its movie is there, not once the
// movie was removed as empty. In the bin, it is a bin item like any other.
TEST_F(RecoveryCopy, ATakeBeingRecordedIsInItFromItsStart) {
  for (const bool removedAsEmpty : {false, true}) {
    SCOPED_TRACE(removedAsEmpty ? "removed as empty" : "recording");
    TearDown();
    SetUp();
    const QString take = TempFolder("takes") + QStringLiteral("/take_01.mov");
    WriteFile(take, "movie");
    Lumaro& crashed = Start(show);
    crashed.bin->setRecordingTake({{QStringLiteral("file_path"), take},
                                   {QStringLiteral("id"), QStringLiteral("{take}")},
                                   {QStringLiteral("name"), QStringLiteral("take_01.mov")}});
    EXPECT_TRUE(CopyHolds(crashed, take.toUtf8()));
    EXPECT_TRUE(crashed.bin->listOfItemPaths().isEmpty());
    if (removedAsEmpty) {
      ASSERT_TRUE(QFile::remove(take));
    }
    Crash(crashed);

    Lumaro& next = Start(show);
    if (removedAsEmpty) {
      EXPECT_TRUE(next.bin->listOfItemPaths().isEmpty());
      EXPECT_TRUE(next.prompts.notices.isEmpty()) << Notices(next).toStdString();
      continue;
    }
    EXPECT_EQ(next.bin->listOfItemPaths(), QStringList{take});
    EXPECT_TRUE(Notices(next).contains(QStringLiteral("1 clip(s) it held are back in the bin")))
        << Notices(next).toStdString();
  }

  // Once the take is in the bin, the copy holds it once, as a bin item.
  const QString take = TempFolder("takes") + QStringLiteral("/take_02.mov");
  WriteFile(take, "movie");
  Lumaro& lumaro = Start(other);
  const QVariantMap map{{QStringLiteral("file_path"), take}, {QStringLiteral("id"), QStringLiteral("{take2}")}};
  lumaro.bin->setRecordingTake(map);
  lumaro.bin->handleLoggedClip(map);
  ASSERT_TRUE(bintest::WaitFor([&] { return !CopyHolds(lumaro, "\"recording\""); }));
  EXPECT_EQ(ReadFile(lumaro.bin->recoveryCopyPath()).count(take.toUtf8()), 1);
}


// A Lumaro's own copy opened as its bin is the user's bin file from then on:
// the copy's writes never go over it, and a quit that saves the bin there
// keeps it.
TEST_F(RecoveryCopy, ItsOwnCopyOpenedAsTheBinIsTheUsersBinFile) {
  Lumaro& lumaro = Start(show);
  Add(lumaro, QStringLiteral("/m/a.mov"));
  const QString own = lumaro.bin->recoveryCopyPath();
  ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(lumaro, "/m/a.mov"); }));
  lumaro.prompts.openPath = own;
  lumaro.bin->openBin();
  ASSERT_EQ(lumaro.bin->currentBinFilePath(), own);
  ASSERT_TRUE(lumaro.bin->saveBinFile(own));
  const QByteArray saved = ReadFile(own);
  ASSERT_FALSE(saved.contains("recovery_copy_of")) << saved.toStdString();
  // A take's start writes the copy at once: not over the bin file.
  const QString take = TempFolder("takes") + QStringLiteral("/take_01.mov");
  WriteFile(take, "movie");
  lumaro.bin->setRecordingTake({{QStringLiteral("file_path"), take}, {QStringLiteral("id"), QStringLiteral("{take}")}});
  EXPECT_EQ(ReadFile(own), saved);
  lumaro.bin->setRecordingTake({});
  Add(lumaro, QStringLiteral("/m/b.mov"));
  ASSERT_TRUE(lumaro.bin->saveBinForQuit(true));
  const QByteArray quit = ReadFile(own);
  EXPECT_TRUE(quit.contains("/m/a.mov") && quit.contains("/m/b.mov")) << quit.toStdString();
  EXPECT_FALSE(quit.contains("recovery_copy_of")) << quit.toStdString();
}

// A lock file of another user's beside a copy: the copy is neither brought
// back nor written, and the start says why.
TEST_F(RecoveryCopy, AnotherUsersLockFileLeavesTheCopyAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a second user";
  QDir().mkpath(folder);
  const QByteArray text("[{\"recovery_copy_of\":\"\"},{\"column_data\":[\"/m/theirs.mov\"]}]");
  WriteFile(Copy(1), text);
  const QString lock = Copy(1) + QStringLiteral(".lock");
  WriteFile(lock, "");
  ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
  Lumaro& lumaro = Start(QStringLiteral("Untitled"));
  const QString said = Notices(lumaro);
  EXPECT_TRUE(said.contains(QStringLiteral("\"%1\" was left as it is: its lock file \"%2\" is not a regular file of "
                                           "this user's.")
                                .arg(Copy(1), lock)))
      << said.toStdString();
  EXPECT_TRUE(lumaro.bin->listOfItemPaths().isEmpty());
  EXPECT_NE(lumaro.bin->recoveryCopyPath(), Copy(1));
  EXPECT_EQ(ReadFile(Copy(1)), text);
}


// What a write of the copy killed before its rename left under its
// temporary name goes at the next start: only a regular file of this user's
// that nobody holds (a running Lumaro's write holds its own).
TEST_F(RecoveryCopy, ATemporaryLeftByAKilledWriteGoesAtTheNextStart) {
  enum class Kind { Left, Held, Link, Others };
  struct Case {
    const char* name;
    Kind kind;
    bool removed;
  };
  const Case cases[] = {{".lastbin-recovery.Ab12Cd", Kind::Left, true},
                        {".lastbin-recovery.Held00", Kind::Held, false},
                        {".lastbin-recovery.Link00", Kind::Link, false},
                        {".lastbin-recovery.Other0", Kind::Others, false}};
  QDir().mkpath(folder);
  const QByteArray partial("[{\"recovery_copy_of\":\"\"},{\"column_da");
  std::vector<int> held;
  for (const Case& c : cases) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
    if (c.kind == Kind::Link) {
      ASSERT_EQ(::symlink(show.toUtf8().constData(), path.toUtf8().constData()), 0);
      continue;
    }
    WriteFile(path, partial);
    if (c.kind == Kind::Held) {
      held.push_back(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
      ASSERT_GE(held.back(), 0);
      ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    if (c.kind == Kind::Others && geteuid() == 0) {
      ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
  }
  Lumaro& lumaro = Start(show);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not run as root, the file is the user's own and nobody holds it.
    if (c.kind == Kind::Others && geteuid() != 0) continue;
    const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
    EXPECT_EQ(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !c.removed);
  }
  EXPECT_TRUE(lumaro.prompts.notices.isEmpty()) << Notices(lumaro).toStdString();
  EXPECT_EQ(ReadFile(show), QByteArray("[]"));
  for (int fd : held) ::close(fd);
}

// The copy's temporary is locked while it is written: a start sweeping the
// folder again and again beside a Lumaro writing its copy never removes it,
// and every write reaches the copy.
TEST_F(RecoveryCopy, AStartNeverRemovesACopyBeingWritten) {
  Lumaro& lumaro = Start(show);
  for (int i = 0; i < 200; ++i) Add(lumaro, QStringLiteral("/m/clip %1.mov").arg(i));
  ASSERT_TRUE(bintest::WaitFor([&] { return CopyHolds(lumaro, "/m/clip 199.mov"); }));
  const QString own = lumaro.bin->recoveryCopyPath();
  int round = 0;
  const recoveryrace::Race race = recoveryrace::Run(
      100,
      [&] {
        LMR::removeCopyTemporaries(folder);
        return QStringList();
      },
      [&] {
        const QString take = QStringLiteral("/m/take %1.mov").arg(++round);
        lumaro.bin->setRecordingTake({{QStringLiteral("file_path"), take}, {QStringLiteral("id"), take}});
        return ReadFile(own).contains(take.toUtf8());
      });
  EXPECT_EQ(race.refused, 0) << "of " << round << " writes";
}

}  // namespace
