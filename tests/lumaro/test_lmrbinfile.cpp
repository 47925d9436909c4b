// Bin files: what the bin writes, what python3's json reads of it, what
// loading restores, and the current bin file in the settings.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QSettings>
#include <QSignalSpy>

#include "bintestsupport.h"
#include "lmrbinfile.h"
#include "vyxtestenv.h"

namespace {

using bintest::ReadFile;
using bintest::Settle;
using bintest::TempFolder;
using bintest::WriteFile;

class BinFile : public bintest::BinTest {
protected:
  void SetUp() override {
    BinTest::SetUp();
    media = TempFolder("binmedia");
  }
  QString media;
};

TEST_F(BinFile, EmptyBinIsAnEmptyArray) {
  QString path = home + QStringLiteral("/bins/new/empty.lmbin");
  ASSERT_TRUE(bin->saveBinFile(path));  // the folder is made
  EXPECT_EQ(ReadFile(path), QByteArray("[]"));
  EXPECT_EQ(bin->binName(), QStringLiteral("empty"));
  EXPECT_EQ(bin->currentBinFilePath(), path);
  EXPECT_EQ(QSettings().value(QStringLiteral("prefs/last_bin_dir")).toString(), home + QStringLiteral("/bins/new"));
}

TEST_F(BinFile, FoldersClipsAndNamesBeyondAsciiRoundTrip) {
  WriteFile(media + QStringLiteral("/Tag 1/Ünïcødé 片.mov"));
  WriteFile(media + QStringLiteral("/Tag 1/b.mov"));
  QString loose = media + QStringLiteral("/Ω.wav");
  QStringList paths{media + QStringLiteral("/Tag 1"), loose};
  bin->addItemsWithPaths(&paths);
  Settle();
  // Column values the probe does not write survive too.
  view->itemMatchingPath(loose)->setData(8, QStringLiteral("Bänd \"7\""));
  QString file = home + QStringLiteral("/bin.lmbin");
  ASSERT_TRUE(bin->saveBinFile(file));
  QByteArray text = ReadFile(file);
  for (char c : text) EXPECT_GE((unsigned char)c, 0x20) << "control or non-ASCII byte";
  EXPECT_TRUE(text.contains("\\u00dc")) << text.constData();

  // python3 reads the file: a top-level array, the folder with its children
  // first, every column_data 24 values long.
  std::string script =
      "import json,sys\n"
      "d=json.load(open(sys.argv[1],encoding='ascii'))\n"
      "assert isinstance(d,list)\n"
      "def walk(items, depth):\n"
      "  for o in items:\n"
      "    assert len(o['column_data'])==24, o\n"
      "    print(depth, o['column_data'][1], o['column_data'][2] if o['column_data'][2]=='folder' else 'id', "
      "o['column_data'][8])\n"
      "    walk(o.get('child_list',[]), depth+1)\n"
      "walk(d,0)\n"
      "print(list(d[0].keys()))\n";
  QString scriptPath = home + QStringLiteral("/read.py");
  WriteFile(scriptPath, QByteArray::fromStdString(script));
  int status = -1;
  std::string out = lmrtest::Run("PYTHONIOENCODING=utf-8 python3 '" + scriptPath.toStdString() + "' '" +
                                     file.toStdString() + "'",
                                 &status);
  ASSERT_EQ(status, 0) << out;
  QString printed = QString::fromUtf8(out.c_str());
  EXPECT_TRUE(printed.contains(QStringLiteral("0 Tag 1 folder None"))) << out;
  EXPECT_TRUE(printed.contains(QStringLiteral("1 Ünïcødé 片.mov id"))) << out;
  EXPECT_TRUE(printed.contains(QStringLiteral("0 Ω.wav id Bänd \"7\""))) << out;
  EXPECT_TRUE(printed.contains(QStringLiteral("['child_list', 'column_data']"))) << out;

  QVariantList before = bin->listOfBinItems();
  QSignalSpy added(bin, &LmrBrowser::itemAdded);
  ASSERT_TRUE(bin->loadBinFile(file, true));
  Settle();
  EXPECT_EQ(Value(loose, 7), QStringLiteral("Bänd \"7\""));
  QVariantList after = bin->listOfBinItems();
  ASSERT_EQ(after.size(), before.size());
  // The probe runs again on load; names, ids and paths stay.
  for (int i = 0; i < before.size(); ++i)
    EXPECT_EQ(after[i].toMap()[QStringLiteral("column_data")].toList().mid(0, 3),
              before[i].toMap()[QStringLiteral("column_data")].toList().mid(0, 3));
  EXPECT_EQ(added.count(), 3);  // every leaf path
  EXPECT_EQ(bin->listOfItemPaths().size(), 3);
}

// A bin written elsewhere with raw UTF-8 names, and one name that is no
// UTF-8 at all: the UTF-8 name finds its file, and every name is written
// back byte for byte.
TEST_F(BinFile, NamesInRawBytesKeepTheirBytes) {
  const QString real = media + QStringLiteral("/caf\u00e9 \u7247.mov");
  WriteFile(real);
  const QString file = home + QStringLiteral("/elsewhere.lmbin");
  std::string script =
      "import json,os,sys\n"
      "def item(path, uid):\n"
      "  return {'column_data': [path, os.path.basename(path), uid] + [None]*21}\n"
      "media = os.fsdecode(sys.argv[2].encode())\n"
      "d = [item(media + '/caf\\u00e9 \\u7247.mov', '{aaaaaaaa-0000-0000-0000-000000000001}'),\n"
      "     item(os.fsdecode(b'/m/\\xff\\xfe.mov'), '{aaaaaaaa-0000-0000-0000-000000000002}')]\n"
      "open(sys.argv[1], 'wb').write(json.dumps(d, ensure_ascii=False).encode('utf-8', 'surrogateescape'))\n";
  const QString scriptPath = home + QStringLiteral("/write.py");
  WriteFile(scriptPath, QByteArray::fromStdString(script));
  int status = -1;
  std::string out = lmrtest::Run("python3 '" + scriptPath.toStdString() + "' '" + file.toStdString() + "' '" +
                                     media.toStdString() + "'",
                                 &status);
  ASSERT_EQ(status, 0) << out;
  const QByteArray written = ReadFile(file);
  ASSERT_TRUE(written.contains("/m/\xff\xfe.mov"));
  ASSERT_TRUE(written.contains(real.toUtf8()));

  ASSERT_TRUE(bin->loadBinFile(file, true));
  Settle();
  const QStringList paths = bin->listOfItemPaths();
  ASSERT_EQ(paths.size(), 2);
  EXPECT_TRUE(paths.contains(real)) << paths.join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(QFileInfo::exists(real));

  const QString saved = home + QStringLiteral("/saved.lmbin");
  ASSERT_TRUE(bin->saveBinFile(saved));
  const QByteArray text = ReadFile(saved);
  EXPECT_TRUE(text.contains("\"/m/\xff\xfe.mov\"")) << text.constData();
  EXPECT_FALSE(text.contains("\\u00ff")) << text.constData();
  // python3 reads the saved bin back to the names it wrote.
  script =
      "import json,os,sys\n"
      "d = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8', 'surrogateescape'))\n"
      "print(sorted(os.fsencode(o['column_data'][0]) for o in d))\n";
  WriteFile(scriptPath, QByteArray::fromStdString(script));
  out = lmrtest::Run("python3 '" + scriptPath.toStdString() + "' '" + saved.toStdString() + "'", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("b'/m/\\xff\\xfe.mov'"), std::string::npos) << out;
  EXPECT_NE(out.find("caf\\xc3\\xa9 \\xe7\\x89\\x87.mov'"), std::string::npos) << out;
}

TEST_F(BinFile, ReadingEdgeCases) {
  struct Case {
    const char* name;
    QByteArray text;
    bool loads;
    int items;
    int values;  // of the first item
  } cases[] = {
      {"empty array", "[]", true, 0, 0},
      {"object", "{}", false, -1, 0},
      {"not json", "[{\"column_data\":[", false, -1, 0},
      {"three values", "[{\"column_data\":[\"/m/a.mov\",\"a.mov\",\"{a}\"]}]", true, 1, 25},
      {"24 values", "[{\"column_data\":[\"/m/a.mov\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23]}]",
       true, 1, 25},
      {"number, string, empty values", "[5,\"x\",{\"column_data\":[]},{\"child_list\":[]}]", true, 0, 0},
      {"same id twice",
       "[{\"column_data\":[\"/m/a.mov\",\"a\",\"{same}\"]},{\"column_data\":[\"/m/b.mov\",\"b\",\"{same}\"]}]", true, 2,
       25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->removeAll();
    AddClip(QStringLiteral("/m/kept.mov"), {});
    QString file = home + QStringLiteral("/case.lmbin");
    WriteFile(file, c.text);
    EXPECT_EQ(bin->loadBinFile(file, true), c.loads);
    Settle();
    if (!c.loads) {
      ASSERT_EQ(model->rowCount(), 1);
      EXPECT_EQ(model->root()->child(0)->data(0).toString(), QStringLiteral("/m/kept.mov"));
      continue;
    }
    ASSERT_EQ(model->rowCount(), c.items);
    if (c.items > 0) {
      LmrBrowserItem* first = model->root()->child(0);
      EXPECT_EQ(first->columnCount(), c.values);
      EXPECT_TRUE(first->data(24).isNull() || first->data(24).toString() == QStringLiteral("No file"));
    }
  }
  EXPECT_FALSE(bin->loadBinFile(home + QStringLiteral("/none.lmbin"), true));
}

TEST_F(BinFile, LoadingWithoutReplaceKeepsAndDuplicates) {
  AddClip(QStringLiteral("/m/old.mov"), {});
  QString file = home + QStringLiteral("/one.lmbin");
  WriteFile(file, "[{\"column_data\":[\"/m/new.mov\",\"new.mov\",\"{n}\"]}]");
  QSignalSpy added(bin, &LmrBrowser::itemAdded);
  ASSERT_TRUE(bin->loadBinFile(file, false));
  ASSERT_TRUE(bin->loadBinFile(file, false));
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(added.count(), 2 + 3);
  EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("/m/old.mov"));
}

TEST_F(BinFile, AFileThatDoesNotLoadIsReportedAndNotMadeCurrent) {
  QString good = home + QStringLiteral("/good.lmbin");
  AddClip(QStringLiteral("/m/a.mov"), {});
  ASSERT_TRUE(bin->saveBinFile(good));
  QString damaged = WriteFile(home + QStringLiteral("/damaged.lmbin"), "[{\"column_data\"");
  prompts.openPath = damaged;
  bin->openBin();
  EXPECT_EQ(prompts.notices.size(), 1);
  EXPECT_EQ(bin->currentBinFilePath(), good);
  EXPECT_EQ(model->rowCount(), 1);
  // The next save goes to the good file, not over the damaged one.
  bin->saveBin();
  EXPECT_EQ(ReadFile(damaged), QByteArray("[{\"column_data\""));

  prompts.openPath = good;
  bin->openBin();
  EXPECT_EQ(prompts.notices.size(), 1);
  EXPECT_EQ(bin->currentBinFilePath(), good);
}

TEST_F(BinFile, SaveChoosesTheFileOrAsks) {
  prompts.savePath = home + QStringLiteral("/asked.lmbin");
  bin->newBin();  // nothing to save, no file yet: no question
  EXPECT_EQ(bin->currentBinFilePath(), QStringLiteral("Untitled"));
  EXPECT_EQ(bin->binName(), QStringLiteral("Untitled"));
  bin->saveBin();
  EXPECT_FALSE(QFile::exists(prompts.savePath));

  AddClip(QStringLiteral("/m/a.mov"), {});
  bin->saveBin();  // items but no file: asks
  ASSERT_TRUE(QFile::exists(prompts.savePath));
  EXPECT_EQ(bin->currentBinFilePath(), prompts.savePath);

  QFile::remove(prompts.savePath);
  model->removeAll();
  prompts.savePath = home + QStringLiteral("/again.lmbin");
  bin->saveBin();  // the current file went: asks even for an empty bin
  EXPECT_EQ(ReadFile(prompts.savePath), QByteArray("[]"));

  prompts.savePath.clear();  // cancelled
  QString before = bin->currentBinFilePath();
  bin->saveBinAs();
  EXPECT_EQ(bin->currentBinFilePath(), before);
}

// Kept with nobody to ask (a scripted quit): a bin with a file is saved
// there; an untitled bin with items goes to a new file in the data folder,
// which becomes current and names the bin; an empty untitled bin writes
// nothing. No dialog is asked for.
TEST_F(BinFile, KeepingTheBinAsksNothingAndLosesNothing) {
  prompts.savePath = home + QStringLiteral("/asked.lmbin");
  const QString data = home + QStringLiteral("/data");
  qputenv("XDG_DATA_HOME", data.toUtf8());
  bin->newBin();
  ASSERT_TRUE(bin->keepBin());
  EXPECT_FALSE(QDir(data).exists());

  AddClip(QStringLiteral("/m/a.mov"), {});
  AddClip(QStringLiteral("/m/b.mov"), {});
  ASSERT_TRUE(bin->keepBin());
  const QString kept = bin->currentBinFilePath();
  EXPECT_TRUE(kept.startsWith(data + QLatin1Char('/'))) << kept.toStdString();
  EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("Untitled.lmbin"));
  EXPECT_FALSE(QFile::exists(prompts.savePath));
  EXPECT_EQ(bin->binName(), QStringLiteral("Untitled"));

  // The next start reopens it.
  model->removeAll();
  bin->loadLastBinFile(kept);
  EXPECT_EQ(bin->listOfItemPaths(), (QStringList{"/m/a.mov", "/m/b.mov"}));

  // Now it has a file: kept there.
  AddClip(QStringLiteral("/m/c.mov"), {});
  ASSERT_TRUE(bin->keepBin());
  EXPECT_EQ(bin->currentBinFilePath(), kept);
  QVariantList items;
  QString error;
  ASSERT_TRUE(LMR::parseBinFileText(ReadFile(kept), items, &error));
  EXPECT_EQ(items.size(), 3);

  // A second untitled bin never goes over the first.
  bin->newBin();
  AddClip(QStringLiteral("/m/d.mov"), {});
  ASSERT_TRUE(bin->keepBin());
  EXPECT_EQ(QFileInfo(bin->currentBinFilePath()).fileName(), QStringLiteral("Untitled 2.lmbin"));
  ASSERT_TRUE(LMR::parseBinFileText(ReadFile(kept), items, &error));
  EXPECT_EQ(items.size(), 3);
  EXPECT_FALSE(QFile::exists(prompts.savePath));
  qunsetenv("XDG_DATA_HOME");
}

TEST_F(BinFile, AFailedWriteChangesNothing) {
  QString good = home + QStringLiteral("/good.lmbin");
  ASSERT_TRUE(bin->saveBinFile(good));
  WriteFile(home + QStringLiteral("/plain"));
  EXPECT_FALSE(bin->saveBinFile(home + QStringLiteral("/plain/inside.lmbin")));
  EXPECT_EQ(bin->currentBinFilePath(), good);
  EXPECT_EQ(bin->binName(), QStringLiteral("good"));
}

// A last bin that is there but does not load is moved aside whole, the user
// is told where it went, and the bin starts untitled, so the quit's save
// has nothing to write over.
TEST_F(BinFile, ADamagedLastBinIsSetAsideAndTheBinStartsUntitled) {
  struct Case {
    const char* name;
    QByteArray text;
    bool badTaken;
  } cases[] = {
      {"missing its last bracket", "[{\"column_data\":[\"/m/a.mov\",\"a.mov\",\"{1}\"]}", false},
      {"truncated", "[{\"column_data\":[\"/m/a.mo", false},
      {"garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), false},
      {"not a list", "{}", false},
      {"empty", "", false},
      {"with an older damaged copy beside it", "[", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = TempFolder("lastbin");
    const QString path = WriteFile(folder + QStringLiteral("/Day 1.lmbin"), c.text);
    if (c.badTaken) WriteFile(path + QStringLiteral(".bad"), "older");
    const QString kept = path + (c.badTaken ? QStringLiteral(".bad.1") : QStringLiteral(".bad"));
    bin->setCurrentBinFilePath(path);
    AddClip(QStringLiteral("/m/before.mov"), {});
    prompts.notices.clear();
    bin->loadLastBinFile(path);
    // Told when asked, not while the window is being built.
    EXPECT_EQ(prompts.notices, QStringList());
    bin->showStartNotice();
    bin->showStartNotice();
    EXPECT_EQ(prompts.notices, QStringList{QStringLiteral("The bin file \"%1\" could not be opened.\n"
                                                          "It was kept as \"%2\".")
                                                .arg(path, kept)});
    EXPECT_EQ(ReadFile(kept), c.text);
    if (c.badTaken) {
      EXPECT_EQ(ReadFile(path + QStringLiteral(".bad")), QByteArray("older"));
    }
    EXPECT_EQ(bin->currentBinFilePath(), QStringLiteral("Untitled"));
    EXPECT_EQ(bin->binName(), QStringLiteral("Untitled"));
    EXPECT_EQ(model->rowCount(), 0);
    bin->saveBin();  // as at quit
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadFile(kept), c.text);
  }

  // A bin that loads, and one that is not there, say nothing.
  const QString good = home + QStringLiteral("/good.lmbin");
  AddClip(QStringLiteral("/m/a.mov"), {});
  ASSERT_TRUE(bin->saveBinFile(good));
  prompts.notices.clear();
  bin->loadLastBinFile(good);
  bin->loadLastBinFile(home + QStringLiteral("/gone.lmbin"));
  bin->showStartNotice();
  EXPECT_EQ(prompts.notices, QStringList());
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(bin->currentBinFilePath(), good);
}

// A last bin on shared storage that is a FIFO, a device or a file of
// gigabytes: the start neither waits nor reads it whole, the thing is set
// aside and told as a damaged last bin is. One that cannot be opened, or
// another user's, stays where it is and is told as unreadable.
TEST_F(BinFile, ALastBinThatIsNoBinNeitherStallsNorExhaustsTheStart) {
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;
    bool setAside;
    QString why;  // for one left where it is
  } cases[] = {
      {"a FIFO", [](const QString& p) { return vyxtest::MakeFifo(p.toStdString()); }, true, {}},
      {"a link to /dev/zero", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }, true, {}},
      {"a 10 GB sparse file",
       [](const QString& p) { return !WriteFile(p, "[").isEmpty() && QFile::resize(p, qint64(10) << 30); }, true, {}},
      {"a file that cannot be opened",
       [](const QString& p) {
         if (geteuid() == 0) return !WriteFile(p, "[").isEmpty() && chown(QFile::encodeName(p).constData(), 4502, 4502) == 0;
         return !WriteFile(p, "[").isEmpty() && chmod(QFile::encodeName(p).constData(), 0) == 0;
       },
       false, geteuid() == 0 ? QStringLiteral("it belongs to another user") : QStringLiteral("Permission denied")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = TempFolder("sharedbins");
    const QString path = folder + QStringLiteral("/Day 1.lmbin");
    ASSERT_TRUE(c.make(path));
    bin->setCurrentBinFilePath(path);
    AddClip(QStringLiteral("/m/before.mov"), {});
    prompts.notices.clear();
    EXPECT_TRUE(vyxtest::ReturnsWithinHere([&] { bin->loadLastBinFile(path); }, 60,
                                           [&] { vyxtest::ReleaseFifo(path.toStdString()); }));
    bin->showStartNotice();
    const QString told = c.setAside ? QStringLiteral("The bin file \"%1\" could not be opened.\nIt was kept as \"%1.bad\".").arg(path)
                                    : QStringLiteral("The bin file \"%1\" could not be read (%2); it was left where it is.").arg(path, c.why);
    EXPECT_EQ(prompts.notices, QStringList{told});
    EXPECT_EQ(QFileInfo::exists(path + QStringLiteral(".bad")) || QFileInfo(path + QStringLiteral(".bad")).isSymLink(), c.setAside);
    EXPECT_EQ(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !c.setAside);
    EXPECT_EQ(bin->currentBinFilePath(), QStringLiteral("Untitled"));
    EXPECT_EQ(model->rowCount(), 0);
  }
}

// A save that fails part-way (a file-size limit standing in for a full disk)
// leaves the old file byte for byte, leaves no temporary file beside it,
// tells the user, and keeps the bin and its current file as they were; a new
// bin after such a failure keeps the items.
TEST_F(BinFile, AFailedSaveLeavesTheOldFileWhole) {
  const QString folder = TempFolder("fullbin");
  const QString path = folder + QStringLiteral("/big.lmbin");
  for (int i = 0; i < 400; ++i)
    AddClip(QStringLiteral("/Volumes/Media/Day %1/clip_%2.mov").arg(i / 100).arg(i),
            {{LMR::BrowserColumnTape, QStringLiteral("T%1").arg(i % 7)},
             {LMR::BrowserColumnMediaIn, QStringLiteral("01:00:00;00")},
             {LMR::BrowserColumnMediaOut, QStringLiteral("01:00:10;00")}});
  ASSERT_TRUE(bin->saveBinFile(path));
  const QByteArray before = ReadFile(path);
  ASSERT_GT(before.size(), 64 * 1024);
  AddClip(QStringLiteral("/m/one more.mov"), {});
  prompts.notices.clear();
  {
    lmrtest::FileSizeLimit limit(32 * 1024);
    EXPECT_FALSE(bin->saveBinFile(path));
    bin->saveBin();
    bin->newBin();
  }
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.lmbin")});
  ASSERT_EQ(prompts.notices.size(), 3);
  for (const QString& notice : prompts.notices)
    EXPECT_TRUE(notice.startsWith(QStringLiteral("The bin file \"%1\" could not be saved: ").arg(path))) << notice.toStdString();
  EXPECT_EQ(model->rowCount(), 401);
  EXPECT_EQ(bin->currentBinFilePath(), path);

  // With room again the same save goes through, whole.
  ASSERT_TRUE(bin->saveBinFile(path));
  QVariantList items;
  QString error;
  ASSERT_TRUE(LMR::parseBinFileText(ReadFile(path), items, &error));
  EXPECT_EQ(items.size(), 401);
}

// With the toolkit's own dialog: the bin's name is offered as the file name,
// also where the folder does not exist yet.
TEST_F(BinFile, SaveAsOffersTheBinsName) {
  struct Case {
    const char* name;
    bool documents;
    const char* binFile;  // a bin loaded first; none: untitled
    const char* offered;
  } cases[] = {
      {"no documents folder", false, nullptr, "Untitled.lmbin"},
      {"a documents folder", true, nullptr, "Untitled.lmbin"},
      {"a bin of its own", true, "Day 2.lmbin", "Day 2.lmbin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lmrtest::ClearSettings();
    QDir(home + QStringLiteral("/Documents")).removeRecursively();
    if (c.documents) QDir().mkpath(home + QStringLiteral("/Documents"));
    LmrBrowser plain;
    if (c.binFile != nullptr) {
      const QString path = WriteFile(media + QLatin1Char('/') + QString::fromLatin1(c.binFile), "[]");
      ASSERT_TRUE(plain.loadBinFile(path, true));
      lmrtest::ClearSettings();
    }
    QString offered;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&offered] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) offered = edit->text();
        dialog->reject();
      }
    });
    closer.start(20);
    plain.saveBinAs();
    EXPECT_EQ(offered, QString::fromLatin1(c.offered));
  }
}

TEST_F(BinFile, DialogFolders) {
  EXPECT_EQ(bin->currentBinFileDirectory(), home + QStringLiteral("/Documents"));
  lmrtest::Store(QStringLiteral("prefs/import_path"), home + QStringLiteral("/imports"));
  EXPECT_EQ(bin->currentBinFileDirectory(), home + QStringLiteral("/imports"));
  bin->setCurrentBinFilePath(QStringLiteral("Untitled"));
  EXPECT_EQ(bin->currentBinFileDirectory(), home + QStringLiteral("/imports"));
  bin->setCurrentBinFilePath(home + QStringLiteral("/b/x.lmbin"));
  EXPECT_EQ(bin->currentBinFileDirectory(), home + QStringLiteral("/b"));
}

TEST_F(BinFile, ItemMapsAddOnceAndRefresh) {
  QString clip = WriteFile(media + QStringLiteral("/captured.mov"));
  QVariantMap map{{QStringLiteral("file_path"), clip},
                  {QStringLiteral("id"), QStringLiteral("{cap-1}")},
                  {QStringLiteral("name"), QStringLiteral("captured.mov")},
                  {QStringLiteral("tape"), QStringLiteral("T1")},
                  {QStringLiteral("status"), QStringLiteral("Ok")}};
  bin->addItemWithMap(map);
  bin->addItemWithMap(map);
  Settle();
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(Value(clip, 7), QStringLiteral("T1"));
  EXPECT_EQ(Value(clip, 21), QStringLiteral("Yes"));  // probed again
  EXPECT_EQ(view->selectedItem(), Item(clip));
  EXPECT_TRUE(bin->watchedFolders().contains(media));
  QVariantList values = bin->listOfBinItems().at(0).toMap()[QStringLiteral("column_data")].toList();
  EXPECT_EQ(values.size(), 24);
}

TEST(BinFileText, ReaderRefusesWhatIsNotABin) {
  QVariantList items;
  QString error;
  EXPECT_FALSE(LMR::parseBinFileText("{\"a\":1}", items, &error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_FALSE(LMR::parseBinFileText("[1,", items, &error));
  EXPECT_FALSE(error.isEmpty());
  QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
  EXPECT_FALSE(LMR::parseBinFileText(deep, items, &error));
  ASSERT_TRUE(LMR::parseBinFileText("[{\"column_data\":[null,\"a\"]}]", items, &error));
  EXPECT_EQ(LMR::binFileText(items), QByteArray("[{\"column_data\":[null,\"a\"]}]"));
}

}  // namespace

namespace {

// The recovery copy follows the bin from the start's restore on; the next
// start adds what the saved bin lacks, once, and says so; a quit that saves
// the bin removes the copy; a damaged copy is kept aside and told.
TEST_F(BinFile, TheRecoveryCopyKeepsTheBinAcrossACrash) {
  const QString data = home + QStringLiteral("/data");
  qputenv("XDG_DATA_HOME", data.toUtf8());
  const QString copy = bin->recoveryCopyPath();
  ASSERT_TRUE(copy.startsWith(data + QLatin1Char('/'))) << copy.toStdString();
  const QString saved = home + QStringLiteral("/takes.lmbin");
  AddClip(QStringLiteral("/m/a.mov"), {});
  ASSERT_TRUE(bin->saveBinFile(saved));
  Settle();
  EXPECT_FALSE(QFile::exists(copy));  // not before the start's restore

  // The Lumaro that crashes.
  bintest::Prompts firstPrompts;
  auto* first = new LmrBrowser;
  first->setPrompts(&firstPrompts);
  first->loadLastBinFile(saved);
  first->restoreRecoveryCopy();
  EXPECT_TRUE(firstPrompts.notices.isEmpty());
  EXPECT_EQ(first->recoveryCopyPath(), copy);
  for (const char* clip : {"/m/b.mov", "/m/c.mov"})
    first->addItemWithMap({{QStringLiteral("file_path"), QString::fromLatin1(clip)},
                           {QStringLiteral("id"), QUuid::createUuid().toString()}});
  ASSERT_TRUE(bintest::WaitFor([&] { return ReadFile(copy).contains("/m/c.mov"); }));
  EXPECT_EQ(ReadFile(saved).count("/m/"), 1);  // the user's bin file as it was saved
  Settle();
  delete first;

  // The crash: the next start loads the saved bin, then the copy.
  bintest::Prompts nextPrompts;
  auto* next = new LmrBrowser;
  next->setPrompts(&nextPrompts);
  next->loadLastBinFile(saved);
  next->restoreRecoveryCopy();
  next->showStartNotice();
  EXPECT_EQ(next->listOfItemPaths(), (QStringList{"/m/a.mov", "/m/b.mov", "/m/c.mov"}));
  ASSERT_EQ(nextPrompts.notices.size(), 1);
  EXPECT_TRUE(nextPrompts.notices[0].contains(QStringLiteral("2 clip(s) it held are back in the bin")))
      << nextPrompts.notices[0].toStdString();

  // A quit that saves the bin: the copy goes, the bin file has everything.
  ASSERT_TRUE(next->saveBinForQuit(true));
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_EQ(ReadFile(saved).count("/m/"), 3);
  Settle();
  delete next;

  // Damaged: kept aside, told, the bin left as it was.
  WriteFile(copy, "[{\"column_data\":");
  const QStringList before = bin->listOfItemPaths();
  prompts.notices.clear();
  bin->restoreRecoveryCopy();
  bin->showStartNotice();
  EXPECT_EQ(bin->listOfItemPaths(), before);
  ASSERT_EQ(prompts.notices.size(), 1);
  EXPECT_TRUE(prompts.notices[0].contains(QStringLiteral("could not be read"))) << prompts.notices[0].toStdString();
  EXPECT_EQ(ReadFile(copy + QStringLiteral(".bad")), QByteArray("[{\"column_data\":"));
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace
