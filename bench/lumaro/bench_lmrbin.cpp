// The clip bin with 1,000 and 10,000 clips: adding the items, filtering
// them by a search text, saving the bin file and loading it again, each
// beside the same work on a QStandardItemModel with the same rows (and
// QJsonDocument on the same file), measured in the same run, taking turns
// to go first; a side that adds, finds, writes or reads fewer rows than
// asked fails the run. The counter "ratio" is ours over the yardstick. Then the bin window adding 5,000,
// 10,000 and 20,000 files of one folder by path, until every file's media
// probe has reported: "us_per_file" must not grow with the count. The counts
// stay within the bin's limit for one add, and a notice the bin raises ends
// the run with its text rather than waiting on a box nobody answers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "lmrbinfile.h"
#include "lmrbinitem.h"
#include "lmrbinmodel.h"
#include "lmrbinview.h"
#include "lmrbinwindow.h"
#include "vyxbenchhome.h"

namespace {

vyxbench::PrivateHome gHome("bench_lmrbin");

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_lmrbin";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

QVariantList BinItems(int count) {
  QVariantList items;
  for (int i = 0; i < count; ++i) {
    QVariantList values{QStringLiteral("/Volumes/Media/Day %1/clip_%2.mov").arg(i / 100).arg(i),
                        QStringLiteral("clip_%1.mov").arg(i),
                        QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0')),
                        QStringLiteral("QuickTime Movie"),
                        QStringLiteral("1920x1080p"),
                        QStringLiteral("29.97"),
                        QStringLiteral("Yes"),
                        QStringLiteral("1V, 2A"),
                        QStringLiteral("T%1").arg(i % 7),
                        QStringLiteral("01:00:00;00"),
                        QStringLiteral("01:00:10;00"),
                        QStringLiteral("00:00:10;01")};
    while (values.size() < 24) values << QVariant();
    items << QVariantMap{{QStringLiteral("column_data"), values}};
  }
  return items;
}

struct Ours {
  Ours() : view(nullptr), model(&view, nullptr, false) {
    proxy.setSourceModel(&model);
    proxy.setDynamicSortFilter(true);
    view.setModel(&proxy);
  }
  LmrBrowserView view;
  LmrBrowserModel model;
  LmrBrowserSortFilterProxyModel proxy;
};

void FillStandard(QStandardItemModel& model, const QVariantList& items) {
  for (const QVariant& element : items) {
    QList<QStandardItem*> row;
    const QVariantList values = element.toMap().value(QStringLiteral("column_data")).toList();
    for (int v = 1; v < 25; ++v) row << new QStandardItem(values.value(v).toString());
    model.appendRow(row);
  }
}

// Ours and the yardstick once each an iteration, which one goes first
// alternating; each answers whether it did its work (every row added, found,
// written or read), and the first that did not fails the run.
struct Turns {
  double ours = 0, yardstick = 0;
  bool oursFirst = true;
  // Answers false once the run has failed.
  bool Run(benchmark::State& state, const std::function<bool()>& o, const std::function<bool()>& y) {
    const char* failure = nullptr;
    auto time = [&](const std::function<bool()>& work, double& total, const char* why) {
      const auto start = std::chrono::steady_clock::now();
      const bool ok = work();
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!ok && failure == nullptr) failure = why;
    };
    if (oursFirst) time(o, ours, "ours did not do its work");
    time(y, yardstick, "the yardstick did not do its work");
    if (!oursFirst) time(o, ours, "ours did not do its work");
    oursFirst = !oursFirst;
    if (failure) state.SkipWithError(failure);
    return failure == nullptr;
  }
};

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, double ours, double yardstick) {
  state.counters["ours_ms"] = benchmark::Counter(ours * 1e3 / double(state.iterations()));
  state.counters["yardstick_ms"] = benchmark::Counter(yardstick * 1e3 / double(state.iterations()));
  state.counters["ratio"] = benchmark::Counter(yardstick > 0 ? ours / yardstick : 0);
}

void BM_BinAdd(benchmark::State& state) {
  App();
  const QVariantList items = BinItems(int(state.range(0)));
  Turns turns;
  for (auto _ : state) {
    const bool ok = turns.Run(
        state,
        [&] {
          Ours bin;
          bin.model.addItemsWithData(QModelIndex(), items);
          return bin.proxy.rowCount() == items.size();
        },
        [&] {
          QStandardItemModel model;
          QSortFilterProxyModel proxy;
          proxy.setSourceModel(&model);
          proxy.setDynamicSortFilter(true);
          FillStandard(model, items);
          return proxy.rowCount() == items.size();
        });
    if (!ok) break;
  }
  Report(state, turns.ours, turns.yardstick);
}
BENCHMARK(BM_BinAdd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BinFilter(benchmark::State& state) {
  App();
  const QVariantList items = BinItems(int(state.range(0)));
  Ours bin;
  bin.model.addItemsWithData(QModelIndex(), items);
  QStandardItemModel model;
  FillStandard(model, items);
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterKeyColumn(-1);
  bin.proxy.setFilterKeyColumn(-1);
  if (bin.model.rowCount() != items.size() || model.rowCount() != items.size()) {
    state.SkipWithError("the rows to filter were not added");
    return;
  }
  Turns turns;
  int round = 0;
  // Each search text matches clips of both: a filter that finds none did
  // not do its work.
  for (auto _ : state) {
    QRegularExpression pattern(QRegularExpression::escape(QStringLiteral("clip_9%1").arg(round++ % 10)),
                               QRegularExpression::CaseInsensitiveOption);
    const bool ok = turns.Run(
        state,
        [&] {
          bin.proxy.setFilterRegularExpression(pattern);
          return bin.proxy.rowCount() > 0;
        },
        [&] {
          proxy.setFilterRegularExpression(pattern);
          return proxy.rowCount() > 0;
        });
    if (!ok) break;
  }
  Report(state, turns.ours, turns.yardstick);
}
BENCHMARK(BM_BinFilter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

QString BinPath(const char* name) { return QString::fromStdString(gHome.Path()) + QLatin1Char('/') + QLatin1String(name); }

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_BinSave(benchmark::State& state) {
  App();
  const QVariantList items = BinItems(int(state.range(0)));
  Ours bin;
  bin.model.addItemsWithData(QModelIndex(), items);
  QStandardItemModel model;
  FillStandard(model, items);
  Turns turns;
  // Every row listed and the whole file written.
  for (auto _ : state) {
    const bool ok = turns.Run(
        state,
        [&] {
          QVariantList list;
          bin.view.listOfBinItems(nullptr, list);
          return list.size() == items.size() && WriteAll(BinPath("ours.lmbin"), LMR::binFileText(list));
        },
        [&] {
          QJsonArray array;
          for (int r = 0; r < model.rowCount(); ++r) {
            QJsonArray values;
            for (int c = 0; c < 24; ++c) values.append(model.item(r, c)->text());
            array.append(QJsonObject{{QStringLiteral("column_data"), values}});
          }
          return array.size() == items.size() &&
                 WriteAll(BinPath("yardstick.json"), QJsonDocument(array).toJson(QJsonDocument::Compact));
        });
    if (!ok) break;
  }
  Report(state, turns.ours, turns.yardstick);
}
BENCHMARK(BM_BinSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BinLoad(benchmark::State& state) {
  App();
  const int count = int(state.range(0));
  if (!WriteAll(BinPath("load.lmbin"), LMR::binFileText(BinItems(count)))) {
    state.SkipWithError("the bin file was not written");
    return;
  }
  Turns turns;
  // Every row of the file read and added.
  for (auto _ : state) {
    const bool ok = turns.Run(
        state,
        [&] {
          QVariantList items;
          QString error;
          if (!LMR::parseBinFileText(ReadAll(BinPath("load.lmbin")), items, &error)) return false;
          Ours bin;
          bin.model.addItemsWithData(QModelIndex(), items);
          return bin.model.rowCount() == count;
        },
        [&] {
          QJsonDocument document = QJsonDocument::fromJson(ReadAll(BinPath("load.lmbin")));
          QStandardItemModel model;
          const QJsonArray array = document.array();
          for (const QJsonValue& element : array) {
            QList<QStandardItem*> row;
            const QJsonArray values = element.toObject().value(QStringLiteral("column_data")).toArray();
            for (int v = 1; v < values.size(); ++v) row << new QStandardItem(values.at(v).toString());
            model.appendRow(row);
          }
          return model.rowCount() == count;
        });
    if (!ok) break;
  }
  Report(state, turns.ours, turns.yardstick);
}
BENCHMARK(BM_BinLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Empty files in one folder, made once per count.
QStringList ManyFiles(int count) {
  const QString folder = BinPath("files") + QString::number(count);
  QDir().mkpath(folder);
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    paths << folder + QStringLiteral("/take%1.wav").arg(i, 6, 10, QLatin1Char('0'));
    if (!QFile::exists(paths.last())) WriteAll(paths.last(), QByteArray());
  }
  return paths;
}

// Notices are kept, never shown.
struct QuietPrompts : LmrBrowserPrompts {
  void inform(const QString& text, bool) override { notices << text; }
  int confirm(QWidget*, const QString&, const QString& text, const QString&, const QList<Choice>&, int,
              bool) override {
    notices << text;
    return -1;
  }
  QStringList notices;
};

void BM_BinAddFiles(benchmark::State& state) {
  App();
  const int count = int(state.range(0));
  if (count > LmrBrowserModel::maximumAddedItems) {
    state.SkipWithError("more files than the bin takes in one add");
    return;
  }
  const QStringList paths = ManyFiles(count);
  double seconds = 0;
  QuietPrompts prompts;
  for (auto _ : state) {
    seconds += Seconds([&] {
      LmrBrowser bin;
      bin.setPrompts(&prompts);
      bin.addItemsWithPaths(&paths);
      QThreadPool::globalInstance()->waitForDone();
      QCoreApplication::processEvents();
      benchmark::DoNotOptimize(bin.listOfItemPaths().size());
    });
    if (!prompts.notices.isEmpty()) {
      state.SkipWithError(prompts.notices.first().toStdString().c_str());
      return;
    }
  }
  state.counters["us_per_file"] = benchmark::Counter(seconds * 1e6 / double(state.iterations()) / double(paths.size()));
}
BENCHMARK(BM_BinAddFiles)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
