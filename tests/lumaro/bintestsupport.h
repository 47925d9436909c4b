// Shared set-up of the bin tests: a bin window whose questions are answered
// from a script and whose desktop launcher only records, files in a private
// folder, and waiting for media probes.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QAction>

#include <cstdlib>
#include <ostream>
#include <deque>
#include <functional>
#include <string>

#include "lmrbinitem.h"
#include "lmrbinmodel.h"
#include "lmrbinview.h"
#include "lmrbinwindow.h"
#include "lmrtestenv.h"
#include "vyxmenu.h"
#include "vyxtestenv.h"

// Has to stay in the global namespace with QString, where gtest finds it by argument-dependent
// lookup; without it a failed comparison would not show the text in readable form.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace bintest {

struct Prompts : LmrBrowserPrompts {
  QStringList imports;
  QString openPath, savePath;
  QStringList notices;
  struct Asked {
    QString title;
    QStringList buttons;
    int defaultChoice;
  };
  QList<Asked> asked;
  // Replies for confirm, used up from the front, one a question. Queue them in the order the
  // questions will come.
  std::deque<int> answers;
  QString name = QStringLiteral("MyEvent");
  bool nameGiven = true;
  bool optionsGiven = true, allSelected = false, useClipSettings = false;
  int handles = 0;
  VyxTimeBase optionsBase;
  // captureFolder returns the first when merely asked for the folder and the second when told to
  // let the user choose; only the latter counts in captureAsked.
  QString capture, chosenCapture;
  int captureAsked = 0;
  bool ready = true;
  int beeps = 0;
  QStringList importFolders;

  QStringList importPaths(QWidget*, const QString&, const QString& folder, const QString&) override {
    importFolders << folder;
    return imports;
  }
  QString openBinPath(QWidget*, const QString&, const QString&, const QString&) override { return openPath; }
  QString saveBinPath(QWidget*, const QString&, const QString&, const QString&) override { return savePath; }
  void inform(const QString& text, bool) override { notices << text; }
  // Records the question before answering, so an unscripted one still shows up in asked. With no
  // answer left it returns -1, which is no index into choices.
  int confirm(QWidget*, const QString& title, const QString&, const QString&, const QList<Choice>& choices,
              int defaultChoice, bool) override {
    Asked a{title, {}, defaultChoice};
    for (const Choice& c : choices) a.buttons << c.text;
    asked << a;
    if (answers.empty()) return -1;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // The name is written even when nameGiven is false, so a caller that ignores the result would be
  // caught using it.
  bool eventName(QWidget*, QString& out) override {
    out = name;
    return nameGiven;
  }
  bool batchOptions(QWidget*, const VyxTimeBase& base, bool& all, bool& useClip, int& frames) override {
    optionsBase = base;
    all = allSelected;
    useClip = useClipSettings;
    frames = handles;
    return optionsGiven;
  }
  QString captureFolder(bool choose) override {
    if (choose) {
      ++captureAsked;
      return chosenCapture;
    }
    return capture;
  }
  bool viewerReady(LmrViewer*) override { return ready; }
  void beep() override { ++beeps; }
};

struct Launcher : LmrDesktopLauncher {
  QStringList revealed, opened;
  void revealPath(const QString& path) override { revealed << path; }
  void openPath(const QString& path) override { opened << path; }
};

inline QString TempFolder(const char* stem) {
  return QString::fromStdString(vyxtest::MakeTempFolder(stem));
}

// Missing parent folders are made and old content is replaced. The file closes on return, so the
// bytes are written out before the caller uses the path.
inline QString WriteFile(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  return path;
}

// A file that can't be opened reads as empty, the same as an empty one.
inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets every started probe finish and its report arrive.
inline void Settle() {
  // The pool must be idle first: by then the finished jobs have posted their reports, which the
  // event passes below deliver. The second pass picks up events posted by handlers of the first.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// Runs the event loop until the condition holds or the bound passes.
inline bool WaitFor(const std::function<bool()>& condition, int boundMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the clock, so one that already holds returns true without
  // running the event loop. The bound is looked at between passes only, so a slow handler can
  // overrun it.
  while (!condition()) {
    if (timer.elapsed() > boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// A bin window with scripted prompts, in a private HOME.
class BinTest : public ::testing::Test {
protected:
  void SetUp() override {
    home = TempFolder("home");
    // HOME and the emptied settings have to be in place before the window is constructed, or it
    // could pick up the caller's folder or values left by an earlier test.
    setenv("HOME", home.toUtf8().constData(), 1);
    QDir().mkpath(home + QStringLiteral("/Documents"));
    lmrtest::ClearSettings();
    bin = new LmrBrowser;
    bin->setPrompts(&prompts);
    bin->setLauncher(&launcher);
    view = bin->getBinView();
    model = view->realModel();
  }
  void TearDown() override {
    // Probes still running must report while the window exists. prompts and launcher are fixture
    // members, so they outlive the window deleted here.
    Settle();
    delete bin;
  }
  LmrBrowserItem* Item(const QString& path) { return view->itemMatchingPath(path); }
  QString Value(const QString& path, int column) {
    LmrBrowserItem* item = Item(path);
    return item ? item->data(column + 1).toString() : QStringLiteral("<none>");
  }
  // Adds an item carrying the given column values, without probing it.
  LmrBrowserItem* AddClip(const QString& path, const QMap<int, QString>& columns) {
    QVariantList values;
    values << path << QFileInfo(path).fileName() << QUuid::createUuid().toString();
    while (values.size() < 25) values << QVariant();
    // Uses the same shift as Value: key 5 fills values[6]. With 25 values the highest usable key
    // is 23, and key 0 replaces the file name set above.
    for (auto it = columns.begin(); it != columns.end(); ++it) values[it.key() + 1] = it.value();
    // Switched off just for this insertion, then set to true whatever it was before.
    model->setLoadFromDisk(false);
    model->addItemsWithData(QModelIndex(), {QVariantMap{{QStringLiteral("column_data"), values}}});
    model->setLoadFromDisk(true);
    return Item(path);
  }
  void Select(const QStringList& paths) {
    view->selectionModel()->clearSelection();
    for (const QString& path : paths) {
      // The lookup gives an index of the source model, while the selection belongs to the view,
      // hence the mapping. Rows widens the index in column 0 to its whole row.
      QModelIndex source = model->findExistingModelIndex(model->root(), 0, path);
      view->selectionModel()->select(view->mapFromSource(source),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }

  QString home;
  Prompts prompts;
  Launcher launcher;
  LmrBrowser* bin = nullptr;
  LmrBrowserView* view = nullptr;
  LmrBrowserModel* model = nullptr;
};

}  // namespace bintest
