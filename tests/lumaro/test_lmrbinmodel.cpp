// The bin's items and tree model, its search filter and its column header.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QIcon>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>

#include "bintestsupport.h"
#include "lmrbinheader.h"
#include "lmrutils.h"

namespace {

using bintest::TempFolder;
using bintest::WriteFile;

// Builds one entry in the map form that addItemsWithData takes: "column_data" holds the item's
// values and "child_list" its children's entries. The child key is left out when there are no
// children, so a plain clip's map has one key.
QVariantMap Entry(const QVariantList& values, const QVariantList& children = {}) {
  QVariantMap map{{QStringLiteral("column_data"), values}};
  if (!children.isEmpty()) map.insert(QStringLiteral("child_list"), children);
  return map;
}

// Makes a full row of 25 values: the path at 0, the file name at 1, an id at 2 and nulls up to 24.
// The keys of columns are shown column numbers, not value positions, so they may run up to 23.
QVariantList Values(const QString& path, const QMap<int, QString>& columns = {}) {
  // The counter lives as long as the process, so no two rows share an id, and a row's number
  // depends on which tests ran before. Don't compare against a fixed "{item-N}".
  static int next = 0;
  QVariantList values{path, QFileInfo(path).fileName(), QStringLiteral("{item-%1}").arg(++next)};
  while (values.size() < 25) values << QVariant();
  // Value 0 is the path, which has no column of its own, so column c is value c + 1. {18, "Video"}
  // sets value 19, the Genre; {1, "folder"} overwrites the generated id at value 2, which is how a
  // row becomes a folder.
  for (auto it = columns.begin(); it != columns.end(); ++it) values[it.key() + 1] = it.value();
  return values;
}

// An item names its parent when built but becomes a child only through appendChild: a constructor
// that added it too would make the first childCount 4, not 2. Positions outside the children or
// values give a null child or an invalid value, and setting or removing there changes nothing.
TEST(BinItem, ValuesChildrenAndDetaching) {
  auto* root = new LmrBrowserItem({QStringLiteral("a"), QStringLiteral("b")});
  auto* one = new LmrBrowserItem({QStringLiteral("1")}, root);
  auto* two = new LmrBrowserItem({QStringLiteral("2")}, root);
  root->appendChild(one);
  root->appendChild(two);
  EXPECT_EQ(root->childCount(), 2);
  EXPECT_EQ(two->row(), 1);
  EXPECT_EQ(root->row(), 0);
  EXPECT_EQ(root->child(2), nullptr);
  EXPECT_EQ(root->child(-1), nullptr);
  EXPECT_FALSE(root->data(5).isValid());
  root->setData(5, 1);  // out of range: nothing
  root->setData(-1, 1);
  EXPECT_EQ(root->columnCount(), 2);
  root->removeChildAt(7);
  root->removeChildAt(-1);
  EXPECT_EQ(root->childCount(), 2);
  // Taking out the first child moves the second up: two's row goes from 1 to 0, so row() follows
  // the present place among the siblings and is no number fixed when the item was added.
  root->removeChildAt(0);
  EXPECT_EQ(root->childCount(), 1);
  EXPECT_EQ(one->data(0).toString(), QStringLiteral("1"));  // detached, still readable
  EXPECT_EQ(two->row(), 0);
  delete root;
}

// Each test gets a fresh, empty model without a view, and a folder on disk for the tests that add
// real paths.
class BinModel : public ::testing::Test {
protected:
  LmrBrowserModel model{nullptr, nullptr, false};
  QString folder = TempFolder("binmodel");
};

TEST_F(BinModel, HeaderColumnsAndFlags) {
  // The model has 24 columns at the top level, while an item reports 25 values further down: the
  // difference is the path at value 0, which is never shown as a column.
  EXPECT_EQ(model.columnCount(QModelIndex()), 24);
  const char* titles[] = {"Name",      "Id",        "Type",      "Frame Size", "Rate",     "DF",
                          "Tracks",    "Tape",      "Media In",  "Media Out",  "Media Dur", "Mark In",
                          "Mark Out",  "Mark Dur",  "Video Fmt", "Audio Fmt",  "Video",    "Audio",
                          "Genre",     "Author",    "Copyright", "Online",     "Seq",      "Status"};
  for (int c = 0; c < 24; ++c)
    EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), QLatin1String(titles[c])) << c;
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
  EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
  EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
  // The invalid index stands for the bin's empty area, the place that accepts a drop. A row itself
  // is only enabled and selectable, so nothing can be dropped onto a clip.
  EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);

  QStringList paths{folder + QStringLiteral("/a.mov")};
  model.addItems(QModelIndex(), &paths, 0, false);
  QModelIndex first = model.index(0, 0);
  EXPECT_EQ(model.flags(first), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  EXPECT_EQ(model.columnCount(first), 25);
  EXPECT_EQ(model.rowCount(model.index(0, 3)), 0);
  EXPECT_FALSE(model.parent(first).isValid());
}

// Covers a nested folder, an empty path, a clip already inside that folder, the same clip path in
// other case, and a file that isn't on disk. Three of the five become top-level rows: /top,
// /Top/clip.mov and /loose.mov.
TEST_F(BinModel, FilesAndFoldersFromPaths) {
  WriteFile(folder + QStringLiteral("/top/one/two/three/four/five/deep.mov"));
  WriteFile(folder + QStringLiteral("/top/one/two/three/four/x.mov"));
  WriteFile(folder + QStringLiteral("/top/.hidden.mov"));
  WriteFile(folder + QStringLiteral("/top/clip.mov"));
  QStringList paths{folder + QStringLiteral("/top"), QString(), folder + QStringLiteral("/top/clip.mov"),
                    folder + QStringLiteral("/Top/clip.mov"), folder + QStringLiteral("/loose.mov")};
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  EXPECT_EQ(model.addItems(QModelIndex(), &paths, 0, false), 0);

  // The folder, its listed entries, and the two paths not yet in the bin
  // (the case-changed one counts as another path; a missing file is added).
  ASSERT_EQ(model.rowCount(), 3);
  LmrBrowserItem* top = model.root()->child(0);
  EXPECT_EQ(top->data(1).toString(), QStringLiteral("top"));
  EXPECT_EQ(top->data(2).toString(), QStringLiteral("folder"));
  EXPECT_EQ(top->childCount(), 2);  // one/ and clip.mov, not the hidden file
  LmrBrowserItem* four = model.findExisting(model.root(), 0, folder + QStringLiteral("/top/one/two/three/four"));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->childCount(), 2);
  // The walk has a depth limit. Below top, one is level 1 and five is level 5: five is still
  // listed as an item but not opened, so deep.mov inside it is missing, while x.mov beside it is
  // there.
  LmrBrowserItem* five = model.findExisting(model.root(), 0, folder + QStringLiteral("/top/one/two/three/four/five"));
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->childCount(), 0);
  EXPECT_EQ(inserted.count(), 1);  // one notification for the list

  LmrBrowserItem* clip = model.findExisting(model.root(), 0, folder + QStringLiteral("/top/clip.mov"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->data(1).toString(), QStringLiteral("clip.mov"));
  QString id = clip->data(2).toString();
  // A braced UUID has 32 hex digits, 4 hyphens and 2 braces, which makes 38 characters.
  EXPECT_EQ(id.size(), 38);
  EXPECT_TRUE(id.startsWith(QLatin1Char('{')) && id.endsWith(QLatin1Char('}')));
  EXPECT_EQ(id, id.toLower());
  EXPECT_EQ(clip->columnCount(), 25);
  EXPECT_NE(model.findExisting(model.root(), 0, folder + QStringLiteral("/Top/clip.mov")), nullptr);
  EXPECT_NE(model.findExisting(model.root(), 0, folder + QStringLiteral("/loose.mov")), nullptr);
  EXPECT_EQ(model.findExisting(nullptr, 0, QString()), nullptr);

  // The same search as findExisting, here on value 2, the id, but answering with a model index.
  // The index carries the item's pointer, so getItem and internalPointer lead back to the very
  // items found above.
  QModelIndex found = model.findExistingModelIndex(model.root(), 2, id);
  ASSERT_TRUE(found.isValid());
  EXPECT_EQ(model.getItem(found), clip);
  EXPECT_EQ(model.parent(found).internalPointer(), top);
  EXPECT_FALSE(model.findExistingModelIndex(model.root(), 2, QStringLiteral("{nothing}")).isValid());

  // Adding again, or adding a path already inside the folder, adds nothing.
  inserted.clear();
  // The list is passed by pointer to const, so the first add left it unchanged and it can be used
  // again. With nothing new to add, no rowsInserted may go out, not even an empty one.
  model.addItems(QModelIndex(), &paths, 0, false);
  EXPECT_EQ(inserted.count(), 0);
}

// Counts the items below the given one at every depth, without the item itself, so the model's
// root gives the number of items in the bin.
int CountItems(LmrBrowserItem* item) {
  int n = 0;
  for (int i = 0; i < item->childCount(); ++i) n += 1 + CountItems(item->child(i));
  return n;
}

// A folder holding links to itself once added tens of thousands of items:
// a link to a folder inside the walk is not followed, a path given is.
TEST_F(BinModel, AddingAFolderFollowsNoLinkToAFolder) {
  const QString loop = folder + QStringLiteral("/loop");
  WriteFile(loop + QStringLiteral("/a.mov"));
  WriteFile(loop + QStringLiteral("/sub/b.mov"));
  QFile::link(loop + QStringLiteral("/a.mov"), loop + QStringLiteral("/linked.mov"));  // a link to a file stays
  // The target "." is resolved from the link's own folder, so each link leads back into loop.
  // Followed over the five levels the walk lists, eight such links would give 8 + 64 + 512 + 4096
  // + 32768 = 37,448 items, the item limit aside.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(::symlink(".", (loop + QStringLiteral("/self%1").arg(i)).toUtf8().constData()), 0);
  ASSERT_EQ(::symlink("..", (loop + QStringLiteral("/sub/up")).toUtf8().constData()), 0);
  QStringList paths{loop};
  model.addItems(QModelIndex(), &paths, 0, false);
  // loop, a.mov, linked.mov, sub, sub/b.mov
  EXPECT_EQ(CountItems(model.root()), 5);
  EXPECT_EQ(model.findExisting(model.root(), 0, loop + QStringLiteral("/self0")), nullptr);
  EXPECT_NE(model.findExisting(model.root(), 0, loop + QStringLiteral("/linked.mov")), nullptr);
  // Links to folders are passed over silently; the notice stays empty, as nothing the user named
  // was refused.
  EXPECT_TRUE(model.lastAddNotice().isEmpty());

  LmrBrowserModel other{nullptr, nullptr, false};
  const QString link = folder + QStringLiteral("/link-to-loop");
  // The link is now the path given, so it is walked: itself, a.mov, linked.mov, sub and sub/b.mov
  // make 5 again.
  ASSERT_TRUE(QFile::link(loop, link));
  QStringList given{link};
  other.addItems(QModelIndex(), &given, 0, false);
  EXPECT_EQ(CountItems(other.root()), 5);
  // The same folder by two paths in one add is listed once.
  LmrBrowserModel twice{nullptr, nullptr, false};
  // The two paths differ as text but lead to one folder. Comparing path strings alone would list
  // it twice and give 10 items.
  QStringList both{loop, link};
  twice.addItems(QModelIndex(), &both, 0, false);
  EXPECT_EQ(CountItems(twice.root()), 5);
}

// A folder's link to a device is refused as it is when added alone, and
// named; the folder's media files are added.
TEST_F(BinModel, AddingAFolderRefusesItsPipesAndLinksToDevices) {
  const QString media = folder + QStringLiteral("/media");
  WriteFile(media + QStringLiteral("/a.mov"));
  const QString zero = media + QStringLiteral("/zero.mov"), pipe = media + QStringLiteral("/pipe.wav");
  ASSERT_EQ(::symlink("/dev/zero", zero.toUtf8().constData()), 0);
  ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
  // The first round finds the device link by walking the folder, the second is given the link
  // itself. Both must end with the same notice, naming the link and not the pipe; the second
  // leaves the bin empty.
  for (const QStringList& paths : {QStringList{media}, QStringList{zero}}) {
    LmrBrowserModel bin{nullptr, nullptr, false};
    bin.addItems(QModelIndex(), &paths, 0, false);
    EXPECT_EQ(bin.findExisting(bin.root(), 0, zero), nullptr);
    EXPECT_EQ(bin.findExisting(bin.root(), 0, pipe), nullptr);
    // The folder and a.mov; a folder's listing leaves its pipes out.
    EXPECT_EQ(CountItems(bin.root()), paths.first() == media ? 2 : 0);
    EXPECT_EQ(bin.lastAddNotice(), QStringLiteral("Not added, as they are no media files: ") + zero);
  }
}

// An add stops at 20,000 items and says so; the kernel's folders are not walked.
TEST_F(BinModel, AddingStopsAtTheItemLimitAndSkipsSystemFolders) {
  // Creates 20,050 empty files one level down. With big and inner there are 20,052 candidates, 52
  // over the limit. Both folders count as items, so 19,998 of the files fit.
  const QString big = folder + QStringLiteral("/big");
  QDir().mkpath(big + QStringLiteral("/inner"));
  for (int i = 0; i < 20050; ++i) {
    QFile f(big + QStringLiteral("/inner/%1.wav").arg(i, 5, 10, QLatin1Char('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QStringList paths{big};
  model.addItems(QModelIndex(), &paths, 0, false);
  EXPECT_EQ(CountItems(model.root()), LmrBrowserModel::maximumAddedItems);
  // The check above compares with the constant itself and would follow a change of it. This one
  // pins the number, which the notice's text and the count of files created here also rely on.
  EXPECT_EQ(LmrBrowserModel::maximumAddedItems, 20000);
  // The notice names the path that was given, big, and not the inner folder where the walk
  // stopped.
  EXPECT_EQ(model.lastAddNotice(),
            QStringLiteral("20000 items were added; %1 holds more, which were not added.").arg(big));

  LmrBrowserModel system{nullptr, nullptr, false};
  // /sys/kernel shows that folders below a system folder are refused too. The refusals don't end
  // the add: loose.mov, last in the list, is the one item that gets in, and the notice names the
  // refused paths in the order given.
  QStringList kernel{QStringLiteral("/proc"), QStringLiteral("/sys/kernel"), QStringLiteral("/dev"),
                     folder + QStringLiteral("/loose.mov")};
  system.addItems(QModelIndex(), &kernel, 0, false);
  EXPECT_EQ(CountItems(system.root()), 1);
  EXPECT_EQ(system.lastAddNotice(),
            QStringLiteral("Not added, as they hold the system's own files: /proc, /sys/kernel, /dev"));
}

// The icon comes from several values: Genre (column 18) picks the kind, "No" in Online (21) picks
// the offline form, and a text in Status (23) gives the unknown icon whatever the Genre. An empty
// Online is not offline, as the a.wav row shows.
TEST_F(BinModel, DisplayAndIcons) {
  model.addItemsWithData(
      QModelIndex(),
      {Entry(Values(QStringLiteral("/m/new.mov"))),
       Entry(Values(QStringLiteral("/m/v.mov"), {{18, QStringLiteral("Video")}, {21, QStringLiteral("No")}})),
       Entry(Values(QStringLiteral("/m/bad.mov"), {{18, QStringLiteral("Video")}, {23, QStringLiteral("Read error")}})),
       Entry(Values(QStringLiteral("/m/s/clip_000123.dpx"),
                    {{22, QStringLiteral("Yes")}, {18, QStringLiteral("Still Image")}, {6, QStringLiteral("1V")}})),
       Entry(Values(QStringLiteral("/m/a.wav"), {{18, QStringLiteral("Audio")}}))});
  // Expected name and icon for each row. Row 3 has "Yes" in Seq (22), so the frame digits drop out
  // of its shown name: clip_000123.dpx becomes clip_.dpx.
  struct Row {
    int row;
    const char* name;
    const char* icon;
  } rows[] = {{0, "new.mov", "unknown"},
              {1, "v.mov", "video-offline"},
              {2, "bad.mov", "unknown"},
              {3, "clip_.dpx", "still-image"},
              {4, "a.wav", "audio"}};
  for (const Row& r : rows) {
    QModelIndex index = model.index(r.row, 0);
    EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), QLatin1String(r.name)) << r.row;
    QIcon icon = model.data(index, Qt::DecorationRole).value<QIcon>();
    QIcon expected(QStringLiteral(":/vyxapp/media/slate/%1.png").arg(QLatin1String(r.icon)));
    ASSERT_FALSE(expected.isNull()) << r.icon;
    // QIcon has no comparison of its own, so both icons are rendered at 16 by 16 and their pixels
    // compared.
    EXPECT_EQ(icon.pixmap(16, 16).toImage(), expected.pixmap(16, 16).toImage()) << r.row;
    EXPECT_FALSE(model.data(index, Qt::ToolTipRole).isValid());
  }
  // Other columns show their values as stored, the Seq row's name included.
  EXPECT_EQ(model.data(model.index(3, 6), Qt::DisplayRole).toString(), QStringLiteral("1V"));
  EXPECT_EQ(model.data(model.index(3, 22), Qt::DisplayRole).toString(), QStringLiteral("Yes"));
  EXPECT_FALSE(model.data(model.index(3, 6), Qt::DecorationRole).isValid());
  EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

// A folder read from disk shows the same icon as a clip with no Genre; there is no folder image
// among the expected ones.
TEST_F(BinModel, FolderIconIsUnknown) {
  QStringList paths{folder};
  model.addItems(QModelIndex(), &paths, 0, false);
  QIcon icon = model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>();
  EXPECT_EQ(icon.pixmap(16, 16).toImage(), QIcon(QStringLiteral(":/vyxapp/media/slate/unknown.png")).pixmap(16, 16).toImage());
}

// Six kinds in two forms make 12 images. Each is compared with all those seen before it, so two
// kinds, or a kind and its offline form, can't end up looking alike.
TEST_F(BinModel, MediaKindIconsAreDistinctSixteenPixelImages) {
  const char* kinds[] = {"video", "audio-video", "audio", "edl", "still-image", "unknown"};
  QList<QImage> seen;
  for (const char* kind : kinds) {
    for (const char* form : {"", "-offline"}) {
      QImage image(QStringLiteral(":/vyxapp/media/slate/%1%2.png").arg(QLatin1String(kind), QLatin1String(form)));
      ASSERT_FALSE(image.isNull()) << kind << form;
      EXPECT_EQ(image.size(), QSize(16, 16));
      for (const QImage& other : seen) EXPECT_NE(image, other) << kind << form;
      seen << image;
    }
  }
}

// Bin file data may hold anything. Text, a number, a map with empty "column_data" and a map
// without that key are each skipped, so one row of five entries remains; the same goes for the
// text among the folder's children.
TEST_F(BinModel, ItemsFromBinFileData) {
  QVariantList three{QStringLiteral("/m/a.mov"), QStringLiteral("a.mov"), QStringLiteral("{a}")};
  QVariantList longer = Values(QStringLiteral("/m/long.mov"));
  longer << QStringLiteral("extra");
  model.addItemsWithData(QModelIndex(),
                         {QStringLiteral("text"), 5, Entry({}), QVariantMap{{QStringLiteral("other"), 1}},
                          Entry(Values(QStringLiteral("/m/f"), {{1, QStringLiteral("folder")}}),
                                {Entry(three), QStringLiteral("skipped"), Entry(longer)})});
  ASSERT_EQ(model.rowCount(), 1);
  LmrBrowserItem* folderItem = model.root()->child(0);
  ASSERT_EQ(folderItem->childCount(), 2);
  LmrBrowserItem* a = folderItem->child(0);
  // Three stored values are filled up to 25 with nulls, so later columns can be read without a
  // check of the length. The upper end isn't cut: 25 values and one extra stay 26.
  EXPECT_EQ(a->columnCount(), 25);
  EXPECT_EQ(a->data(2).toString(), QStringLiteral("{a}"));
  for (int v = 3; v < 25; ++v) EXPECT_TRUE(a->data(v).isNull()) << v;
  EXPECT_EQ(folderItem->child(1)->columnCount(), 26);
}

TEST_F(BinModel, RemovingDetachesItems) {
  model.addItemsWithData(QModelIndex(), {Entry(Values(QStringLiteral("/m/1.mov"))),
                                         Entry(Values(QStringLiteral("/m/2.mov")))});
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QModelIndex invalid;
  model.removeSelected(invalid);
  EXPECT_EQ(removed.count(), 0);
  // The pointer is taken before the removal, since the model no longer leads to the item
  // afterwards. Reading it then shows that removing detaches the item and doesn't delete it.
  LmrBrowserItem* first = model.root()->child(0);
  QModelIndex index = model.index(0, 0);
  model.removeSelected(index);
  EXPECT_EQ(first->data(0).toString(), QStringLiteral("/m/1.mov"));
  EXPECT_EQ(model.rowCount(), 1);
  model.removeAll();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(removed.count(), 2);
  // On an empty bin there is no row range to announce: rows 0 to -1 would break the rule of
  // beginRemoveRows that the last row is not before the first. The count stays at 2, one from
  // removeSelected and one from the first removeAll.
  model.removeAll();
  EXPECT_EQ(removed.count(), 2);
}

// Fills the inherited model with one row for each filter rule: a name match, a literal star, a
// match in a column other than the name, a frame number, a folder with a child and a folder
// without one.
class BinFilter : public BinModel {
protected:
  void SetUp() override {
    model.addItemsWithData(
        QModelIndex(),
        {Entry(Values(QStringLiteral("/m/Clip one.mov"))), Entry(Values(QStringLiteral("/m/other.mov"))),
         Entry(Values(QStringLiteral("/m/star*.mov"))),
         Entry(Values(QStringLiteral("/m/hidden.mov"), {{20, QStringLiteral("Copyright CLIP house")}})),
         Entry(Values(QStringLiteral("/m/s/shot_4711.dpx"), {{22, QStringLiteral("Yes")}})),
         Entry(Values(QStringLiteral("/m/f"), {{1, QStringLiteral("folder")}}), {Entry(Values(QStringLiteral("/m/f/x.mov")))}),
         Entry(Values(QStringLiteral("/m/empty"), {{1, QStringLiteral("folder")}}))});
    proxy.setSourceModel(&model);
  }
  // Sets the text as a filter and returns the names of the top-level rows left. Key column -1
  // makes Qt's proxy look at all columns, and escaping keeps characters such as "*" and "." from
  // acting as regular expression syntax.
  QStringList Shown(const QString& text) {
    proxy.setFilterKeyColumn(-1);
    proxy.setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
    QStringList names;
    for (int r = 0; r < proxy.rowCount(); ++r) names << proxy.index(r, 0).data().toString();
    return names;
  }
  LmrBrowserSortFilterProxyModel proxy;
};

// A folder with children stays whatever the text is, so "f" is in every result, even for "nothing
// at all". The empty folder must match by its own texts: "folder" finds it through its Id column,
// "." doesn't. The path is not searched, or "4711" would find the shot.
TEST_F(BinFilter, RowsByTheirShownTexts) {
  struct Case {
    const char* text;
    QStringList shown;
  } cases[] = {
      {"", {"Clip one.mov", "other.mov", "star*.mov", "hidden.mov", "shot_.dpx", "f", "empty"}},
      {"clip", {"Clip one.mov", "hidden.mov", "f"}},  // any column, hidden ones too
      {"*", {"star*.mov", "f"}},                       // only itself
      {".", {"Clip one.mov", "other.mov", "star*.mov", "hidden.mov", "shot_.dpx", "f"}},
      {"4711", {"f"}},  // frame digits are not in the shown name
      {"folder", {"f", "empty"}},
      {"nothing at all", {"f"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(QLatin1String(c.text)), c.shown) << c.text;
}

class BinHeader : public ::testing::Test {
protected:
  // Column settings outlive a view, so what an earlier test saved would otherwise show up as this
  // one's defaults.
  void SetUp() override { lmrtest::ClearSettings(); }
  // A view, model and proxy joined as in use. The view is declared first because the model is
  // built with a pointer to it, and members are built in the order of declaration.
  struct Bin {
    Bin() : view(nullptr), model(&view, nullptr, false) {
      proxy.setSourceModel(&model);
      view.setModel(&proxy);
      view.resize(900, 300);
      // Must come after setModel: the header has no sections until a model gives it columns, so
      // there would be nothing to apply the stored widths, order and hiding to.
      view.loadPersistantGUISettings();
    }
    QHeaderView* header() { return view.header(); }
    LmrBrowserView view;
    LmrBrowserModel model;
    LmrBrowserSortFilterProxyModel proxy;
  };
};

TEST_F(BinHeader, DefaultsSaveAndRestore) {
  {
    Bin bin;
    QStringList shown;
    QList<int> widths;
    for (int c = 0; c < 24; ++c)
      if (!bin.header()->isSectionHidden(c)) {
        shown << bin.model.headerData(c, Qt::Horizontal).toString();
        widths << bin.header()->sectionSize(c);
      }
    EXPECT_EQ(shown, (QStringList{"Name", "Tracks", "Tape", "Media In", "Media Out", "Media Dur"}));
    // The sixth width, Media Dur's, is left out: a tree view's header stretches its last section
    // unless told otherwise, so that width would depend on the view's size.
    EXPECT_EQ(widths.mid(0, 5), (QList<int>{191, 53, 41, 83, 83}));
    bin.header()->setSectionHidden(7, true);
    // moveSection takes visual positions, not column numbers, so Media In (column 8) is first
    // turned into its present position.
    bin.header()->moveSection(bin.header()->visualIndex(8), 0);
    bin.view.savePersistantGUISettings();
  }
  QSettings settings;
  // The array is indexed by column number, not by place on screen: entry 8 belongs to Media In
  // wherever it stands, and its "visual_index" holds the place.
  settings.beginReadArray(QStringLiteral("bin/column_settings"));
  settings.setArrayIndex(7);
  EXPECT_TRUE(settings.value(QStringLiteral("hidden")).toBool());
  EXPECT_EQ(settings.value(QStringLiteral("name")).toString(), QStringLiteral("Tape"));
  settings.setArrayIndex(8);
  EXPECT_EQ(settings.value(QStringLiteral("visual_index")).toInt(), 0);
  settings.endArray();

  // A second view reads the settings in its constructor, as the next start would. The first one is
  // already gone at the end of its block.
  Bin again;
  EXPECT_TRUE(again.header()->isSectionHidden(7));
  EXPECT_EQ(again.header()->visualIndex(8), 0);
  EXPECT_EQ(again.header()->logicalIndex(0), 8);
}

// Each stored field is judged by itself. For column 0 a width of 0 becomes 191 and position 99,
// past the last of 24, becomes 0. For column 1 position -3 becomes 1, yet its valid "hidden" of
// false is kept, and the width it lacks is the default 63. Column 2 has no entry and stays hidden.
TEST_F(BinHeader, DamagedEntriesFallBackToDefaults) {
  QSettings settings;
  settings.beginWriteArray(QStringLiteral("bin/column_settings"));
  settings.setArrayIndex(0);
  settings.setValue(QStringLiteral("width"), 0);
  settings.setValue(QStringLiteral("visual_index"), 99);
  settings.setArrayIndex(1);
  settings.setValue(QStringLiteral("hidden"), false);
  settings.setValue(QStringLiteral("visual_index"), -3);
  settings.endArray();
  // Writes the entries out before the view below reads them through its own QSettings.
  settings.sync();
  Bin bin;
  EXPECT_EQ(bin.header()->sectionSize(0), 191);
  EXPECT_EQ(bin.header()->visualIndex(0), 0);
  EXPECT_EQ(bin.header()->visualIndex(1), 1);
  EXPECT_FALSE(bin.header()->isSectionHidden(1));
  EXPECT_EQ(bin.header()->sectionSize(1), 63);
  EXPECT_TRUE(bin.header()->isSectionHidden(2));
  // Every column can be hidden, the name included.
  bin.header()->setSectionHidden(0, true);
  bin.view.savePersistantGUISettings();
  Bin again;
  EXPECT_TRUE(again.header()->isSectionHidden(0));
}

TEST_F(BinHeader, MenuListsEveryColumnAndToggles) {
  Bin bin;
  auto* header = static_cast<VyxBrowserHeaderView*>(bin.header());
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint());
  // The event goes to the viewport, where a scroll area such as the header receives its mouse
  // events. sendEvent returns only once it is handled, so the menu has to open without blocking;
  // otherwise the checks below would wait until it is closed.
  QCoreApplication::sendEvent(header->viewport(), &event);
  ASSERT_NE(header->menu(), nullptr);
  QList<QAction*> actions = header->menu()->actions();
  ASSERT_EQ(actions.size(), 24);
  int checked = 0;
  for (int c = 0; c < 24; ++c) {
    EXPECT_EQ(actions.at(c)->text(), bin.model.headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(actions.at(c)->data().toInt(), c);
    // A shown column is marked by an icon on its action, a hidden one has none. The six marked are
    // the six columns shown by default.
    if (!actions.at(c)->icon().isNull()) ++checked;
    EXPECT_EQ(actions.at(c)->icon().isNull(), bin.header()->isSectionHidden(c)) << c;
  }
  EXPECT_EQ(checked, 6);
  header->menu()->hide();
  EXPECT_TRUE(bin.header()->isSectionHidden(22));
  // The action finds its column through its data, here 22. Seq was hidden just before, so one
  // trigger must show it.
  actions.at(22)->trigger();  // "Seq"
  EXPECT_FALSE(bin.header()->isSectionHidden(22));
}

}  // namespace
