/*
 * Presents the bin's item tree to Qt views and fills it from paths on disk or from stored item
 * objects. Both ways first build complete subtrees outside the model, enter each item in the path
 * and id indexes, and then attach the top items in one announced insertion. After that, if loading
 * from disk is on, background probes are started that report to the view. The indexes must follow
 * each change of path and each removal, since duplicate checks and searches from the root rely on
 * them. The proxy model at the end filters rows by their displayed text.
 */
#include "lmrbinmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QThreadPool>
#include <QSet>
#include <QUuid>

#include <sys/stat.h>

#include "lmrbinfile.h"
#include "lmrbinitem.h"
#include "lmrbinview.h"
#include "lmrmediainfo.h"
#include "lmrutils.h"

namespace {

// Indexed directly by the genre value, so the order has to match the genre constants.
const char* const kGenreIcons[] = {"video", "audio-video", "audio", "edl", "still-image", "unknown"};

// Lays out the values of a new item: 0 the path, 1 the name, 2 a fresh unique id, the rest null
// until filled in. A folder carries the word "folder" at 2 instead of an id, so all folders share
// that value.
QList<QVariant> itemValues(const QString& path, bool folder) {
  QFileInfo info(path);
  QList<QVariant> values;
  values.reserve(LMR::BrowserColumnEntryTableSize + 1);
  values << info.filePath();
  if (folder) {
    values << QDir(info.absoluteFilePath() + QLatin1Char('/')).dirName() << QStringLiteral("folder");
  } else {
    values << info.fileName() << QUuid::createUuid().toString();
  }
  while (values.size() < LMR::BrowserColumnEntryTableSize + 1) values << QVariant();
  return values;
}

}  // namespace

// The root item holds the column titles and no path, so its values start at column 0. Other items
// have the path first and column c at c + 1.
LmrBrowserModel::LmrBrowserModel(LmrBrowserView* view, QObject* parent, bool loadFromDisk)
    : QAbstractItemModel(parent), m_view(view), m_loadFromDisk(loadFromDisk) {
  QList<QVariant> titles;
  for (int c = 0; c < LMR::BrowserColumnEntryTableSize; ++c) titles << LMR::BrowserColumnEntryTable[c].title;
  m_root = new LmrBrowserItem(titles);
}

LmrBrowserModel::~LmrBrowserModel() { delete m_root; }

QModelIndex LmrBrowserModel::index(int row, int column, const QModelIndex& parent) const {
  if (!hasIndex(row, column, parent)) return QModelIndex();
  LmrBrowserItem* item = getItem(parent)->child(row);
  return item ? createIndex(row, column, item) : QModelIndex();
}

// Items directly below the root report an invalid parent, because the root itself is not exposed
// as a row. Parent indexes are made in column 0, the column that rowCount lets have children.
QModelIndex LmrBrowserModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return QModelIndex();
  LmrBrowserItem* parentItem = getItem(index)->parent();
  if (parentItem == nullptr || parentItem == m_root) return QModelIndex();
  return createIndex(parentItem->row(), 0, parentItem);
}

int LmrBrowserModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return getItem(parent)->childCount();
}

int LmrBrowserModel::columnCount(const QModelIndex& parent) const { return getItem(parent)->columnCount(); }

QVariant LmrBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  LmrBrowserItem* item = getItem(index);
  // Column 0 shows the name at value 1 and is handled below, since it may drop the sequence number
  // and has an icon.
  if (index.column() > 0) return role == Qt::DisplayRole ? item->data(index.column() + 1) : QVariant();
  if (role == Qt::DisplayRole) {
    QString name = item->data(1).toString();
    if (item->data(LMR::BrowserColumnSequence + 1).toString() == QLatin1String("Yes"))
      name = LMR::removeFileNameSequenceNumber(name);
    return name;
  }
  if (role == Qt::DecorationRole) {
    int genre = LMR::genreForString(item->data(LMR::BrowserColumnGenre + 1).toString());
    // Only the exact text "No" means offline, so an item whose probe has not reported yet, with a
    // null value here, gets the normal icon.
    bool online = item->data(LMR::BrowserColumnOnline + 1).toString() != QLatin1String("No");
    if (item->data(LMR::BrowserColumnStatus + 1).toString() == QLatin1String("Read error"))
      genre = LMR::BrowserFileGenreUnknown;
    QString name = QStringLiteral(":/vyxapp/media/slate/%1%2.png")
                       .arg(QLatin1String(kGenreIcons[genre]), online ? QString() : QStringLiteral("-offline"));
    return QIcon(name);
  }
  return QVariant();
}

QVariant LmrBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft);
  // No offset of 1 here, unlike in data(): the root's values are the titles themselves.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_root->data(section);
  return QVariant();
}

Qt::ItemFlags LmrBrowserModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// An invalid index stands for the root, as Qt's models have it, so callers get an item in either
// case.
LmrBrowserItem* LmrBrowserModel::getItem(const QModelIndex& index) const {
  if (index.isValid()) {
    auto* item = static_cast<LmrBrowserItem*>(index.internalPointer());
    if (item) return item;
  }
  return m_root;
}

LmrBrowserItem* LmrBrowserModel::selectedItem(QModelIndex& index) { return index.isValid() ? getItem(index) : nullptr; }

// The value positions that have an index; any other position gives null and makes findExisting
// walk the tree.
LmrBrowserModel::ItemIndex* LmrBrowserModel::indexFor(int position) {
  if (position == 0) return &m_byPath;
  if (position == 2) return &m_byId;
  return nullptr;
}

// One key may hold several items: stored lists can repeat a path, and all folders made from disk
// share the id "folder". That is why each key maps to a list.
void LmrBrowserModel::indexItem(LmrBrowserItem* item) {
  for (int position : {0, 2}) {
    const QVariant value = item->data(position);
    if (value.typeId() == QMetaType::QString) (*indexFor(position))[value.toString()].append(item);
  }
}

// Takes an item and everything below it out of both indexes. Keys are computed from the present
// values, so a path changed without setItemPath would leave an entry behind under the old one.
// Empty lists are erased, because buildItems takes the mere presence of a path key to mean that
// the path is in the bin.
void LmrBrowserModel::unindexTree(LmrBrowserItem* item) {
  for (int position : {0, 2}) {
    const QVariant value = item->data(position);
    if (value.typeId() != QMetaType::QString) continue;
    ItemIndex& index = *indexFor(position);
    auto found = index.find(value.toString());
    if (found == index.end()) continue;
    found->removeOne(item);
    if (found->isEmpty()) index.erase(found);
  }
  for (int i = 0; i < item->childCount(); ++i) unindexTree(item->child(i));
}

// Moves the item from the old path key to the new one together with the value. The old path is
// read before setData, as it is needed to find the entry. Null items and an unchanged path are
// left alone, so the item is not listed twice under one key.
void LmrBrowserModel::setItemPath(LmrBrowserItem* item, const QString& path) {
  if (item == nullptr || item->data(0) == QVariant(path)) return;
  const QVariant old = item->data(0);
  if (old.typeId() == QMetaType::QString) {
    auto found = m_byPath.find(old.toString());
    if (found != m_byPath.end()) {
      found->removeOne(item);
      if (found->isEmpty()) m_byPath.erase(found);
    }
  }
  item->setData(0, path);
  m_byPath[path].append(item);
}

LmrBrowserItem* LmrBrowserModel::findExisting(LmrBrowserItem* start, int position, QVariant value) {
  if (start == nullptr) return nullptr;
  // The index covers the whole tree, so it can answer only a search that starts at the root. A
  // search below another item, or for a value that is no string, walks the children depth first;
  // start itself is not compared.
  ItemIndex* index = start == m_root && value.typeId() == QMetaType::QString ? indexFor(position) : nullptr;
  if (index) {
    // Only strings are indexed, and a string equals no other kind of value.
    const QList<LmrBrowserItem*> found = index->value(value.toString());
    // With several items under one key, the one indexed first wins.
    return found.isEmpty() ? nullptr : found.first();
  }
  for (int i = 0; i < start->childCount(); ++i) {
    LmrBrowserItem* child = start->child(i);
    if (child->data(position) == value) return child;
    if (child->childCount() > 0) {
      if (LmrBrowserItem* found = findExisting(child, position, value)) return found;
    }
  }
  return nullptr;
}

QModelIndex LmrBrowserModel::findExistingModelIndex(LmrBrowserItem* start, int position, QVariant value) {
  LmrBrowserItem* found = findExisting(start, position, value);
  return found ? createIndex(found->row(), 0, found) : QModelIndex();
}

// Gives a column 0 index for an item in the tree. The root gives an invalid index, which is what
// the insert and remove notices need for top-level rows.
QModelIndex LmrBrowserModel::indexOf(LmrBrowserItem* item) const {
  if (item == nullptr || item == m_root) return QModelIndex();
  return createIndex(item->row(), 0, item);
}

void LmrBrowserModel::appendItems(LmrBrowserItem* parent, const QList<LmrBrowserItem*>& items) {
  if (items.isEmpty()) return;
  int row = parent->childCount();
  // The last row is inclusive: 2 items added to a parent with 3 children are announced as rows 3
  // to 4. Only the top items are announced, since their descendants are already attached to them.
  // An empty list returned earlier, as it would give a last row before the first.
  beginInsertRows(indexOf(parent), row, row + int(items.size()) - 1);
  for (LmrBrowserItem* item : items) parent->appendChild(item);
  endInsertRows();
}

// One addItems call: the folders walked (by device and inode, so that no
// folder is listed twice), the items made and where the limit stopped it.
struct LmrBrowserModel::Walk {
  QSet<QPair<quint64, quint64>> visited;
  int callerDepth = 0;  // the depth of the caller's own paths
  int added = 0;
  bool full = false;
  QString top;       // the caller's path being walked
  QString stoppedIn; // the caller's path whose walk the limit stopped
  QStringList system;  // the caller's paths that name a system folder
  QStringList special;  // pipes, devices and links to them: no media files
};

namespace {

// The kernel's own file systems: files there are no media, and walking them
// never ends.
bool systemFolder(const QString& canonical) {
  for (const char* root : {"/proc", "/sys", "/dev"}) {
    const QLatin1String r(root);
    // The slash keeps the match to whole names: "/dev" and "/dev/shm" match, "/devices" does not.
    // The caller passes the canonical path, so a link into one of these folders is recognised too.
    if (canonical == r || canonical.startsWith(r + QLatin1Char('/'))) return true;
  }
  return false;
}

}  // namespace

// Makes the items for a list of paths and, for folders, for what lies below them. Each item is
// given its parent at construction, but the returned ones are not yet attached: the recursive
// call's caller appends them directly, and addItems does so through appendItems. Files are
// collected in probes, folders are not. The walk state is shared by all levels, so the limit and
// the visited folders hold for the whole call.
QList<LmrBrowserItem*> LmrBrowserModel::buildItems(LmrBrowserItem* parent, const QStringList& paths, int depth,
                                                   QList<LmrBrowserItem*>& probes, Walk& walk) {
  QList<LmrBrowserItem*> built;
  for (const QString& path : paths) {
    if (path.isEmpty()) continue;
    if (walk.full) break;
    // The caller may start at a depth other than 0, so its own paths are told by comparing with
    // the starting depth.
    const bool given = depth == walk.callerDepth;
    if (given) walk.top = path;
    QFileInfo info(path);
    // Items built in this call are indexed already, so a path listed twice
    // is added once.
    if (m_byPath.contains(info.filePath())) continue;
    // A path the caller gave is followed when it is a link; inside a folder,
    // a link to a folder is not (it may lead back up the tree).
    if (!given && info.isSymLink() && info.isDir()) continue;
    const bool folder = info.isDir();
    // Inside a folder as when given alone: a pipe or a device is no clip.
    if (!folder && LMR::isSpecialFile(path)) {
      walk.special << QDir::toNativeSeparators(path);
      continue;
    }
    struct stat st;
    if (folder) {
      if (systemFolder(info.canonicalFilePath())) {
        if (given) walk.system << QDir::toNativeSeparators(path);
        continue;
      }
      // The same folder can be reached under two paths, for example directly and through a link
      // the caller gave. The path index would not notice, but device and inode agree.
      if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0 &&
          walk.visited.contains(qMakePair(quint64(st.st_dev), quint64(st.st_ino))))
        continue;
    }
    // Reaching the limit ends the loops at all levels through walk.full, yet the items made so far
    // are kept. The check comes before a new item is made, so full is set only when something was
    // really left out: exactly as many entries as allowed raise no notice.
    if (walk.added >= maximumAddedItems) {
      walk.full = true;
      walk.stoppedIn = walk.top;
      break;
    }
    auto* item = new LmrBrowserItem(itemValues(path, folder), parent);
    indexItem(item);
    built << item;
    ++walk.added;
    if (!folder) {
      probes << item;
      continue;
    }
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
      walk.visited.insert(qMakePair(quint64(st.st_dev), quint64(st.st_ino)));
    // A folder at the greatest depth is still added as an item, but its contents are not read.
    if (depth >= maximumFolderDepth) continue;
    QDir dir(info.absoluteFilePath() + QLatin1Char('/'));
    QStringList entries;
    const QFileInfoList list =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : list) entries << QDir::toNativeSeparators(entry.filePath());
    // The folder's item is not part of the model yet, so its children can be attached without
    // telling the views.
    const QList<LmrBrowserItem*> children = buildItems(item, entries, depth + 1, probes, walk);
    for (LmrBrowserItem* child : children) item->appendChild(child);
  }
  return built;
}

// Adds the paths below parent and returns depth unchanged. The notice is cleared first, so
// afterwards it speaks of this call alone; it gets up to three lines, for the limit, system
// folders and special files.
int LmrBrowserModel::addItems(QModelIndex parent, const QStringList* paths, int depth, bool selectRow) {
  m_addNotice.clear();
  if (paths == nullptr) return depth;
  LmrBrowserItem* target = getItem(parent);
  QList<LmrBrowserItem*> probes;
  Walk walk;
  walk.callerDepth = depth;
  appendItems(target, buildItems(target, *paths, depth, probes, walk));
  if (walk.full)
    m_addNotice = QObject::tr("%1 items were added; %2 holds more, which were not added.")
                      .arg(walk.added)
                      .arg(QDir::toNativeSeparators(walk.stoppedIn));
  if (!walk.system.isEmpty()) {
    if (!m_addNotice.isEmpty()) m_addNotice += QLatin1Char('\n');
    m_addNotice += QObject::tr("Not added, as they hold the system's own files: %1")
                       .arg(walk.system.join(QStringLiteral(", ")));
  }
  if (!walk.special.isEmpty()) {
    if (!m_addNotice.isEmpty()) m_addNotice += QLatin1Char('\n');
    m_addNotice += QObject::tr("Not added, as they are no media files: %1").arg(walk.special.join(QStringLiteral(", ")));
  }
  // Probes start after the items are in the model, so that a quick result finds its item there.
  if (m_loadFromDisk)
    for (LmrBrowserItem* item : probes) checkFileAtPath(item->data(2).toString(), item->data(0).toString(), selectRow);
  return depth;
}

// Starts the background reading of one file. The probe is handed the id and path as strings rather
// than the item, so it does not depend on the item staying in the tree.
void LmrBrowserModel::checkFileAtPath(QString itemId, QString path, bool selectRow) {
  QFileInfo info(path);
  // Needed for stored items: addItemsWithData lists folders among its probes too, and a path may
  // have become a pipe or device since it was saved.
  if (info.isDir() || LMR::isSpecialFile(path)) return;
  auto* probe = new LmrBrowserInfoRunnable(itemId, info.filePath(), selectRow);
  if (m_view)
    QObject::connect(probe, &LmrBrowserInfoRunnable::refreshInfoAtPath, m_view, &LmrBrowserView::refreshInfoAtPath,
                     Qt::UniqueConnection);
  QThreadPool::globalInstance()->start(probe, 0);
}

// Rebuilds items from stored objects, keeping their saved ids and mark frames. An element that is
// no item is skipped together with what lies below it. Unlike buildItems, this neither checks for
// paths already in the bin nor counts towards a limit.
QList<LmrBrowserItem*> LmrBrowserModel::buildItemsWithData(LmrBrowserItem* parent, const QList<QVariant>& list,
                                                           QList<LmrBrowserItem*>& probes) {
  QList<LmrBrowserItem*> built;
  for (const QVariant& element : list) {
    QList<QVariant> values;
    QVariantList children;
    if (!LMR::binItemFromElement(element, values, children)) continue;
    auto* item = new LmrBrowserItem(values, parent);
    qint64 marks[2];
    LMR::binItemMarkFrames(element, marks);
    item->setMarkFrame(0, marks[0]);
    item->setMarkFrame(1, marks[1]);
    indexItem(item);
    built << item;
    for (LmrBrowserItem* child : buildItemsWithData(item, children, probes)) item->appendChild(child);
    probes << item;
  }
  return built;
}

void LmrBrowserModel::addItemsWithData(QModelIndex parent, const QList<QVariant>& list) {
  LmrBrowserItem* target = getItem(parent);
  QList<LmrBrowserItem*> probes;
  appendItems(target, buildItemsWithData(target, list, probes));
  if (m_loadFromDisk)
    for (LmrBrowserItem* item : probes)
      checkFileAtPath(item->data(2).toString(), item->data(0).toString(), false);
}

// Takes one row out. The row is computed while the item is still attached, because row() gives -1
// afterwards; an index to an item already taken out stops there.
void LmrBrowserModel::removeSelected(QModelIndex& index) {
  if (!index.isValid()) return;
  auto* item = static_cast<LmrBrowserItem*>(index.internalPointer());
  if (item == nullptr || item->parent() == nullptr) return;
  LmrBrowserItem* parentItem = item->parent();
  int row = item->row();
  if (row < 0) return;
  beginRemoveRows(indexOf(parentItem), row, row);
  parentItem->removeChildAt(row);
  // The item can still be read here, as its former parent keeps it in the detached list.
  unindexTree(item);
  endRemoveRows();
}

void LmrBrowserModel::removeAll() {
  const int count = m_root->childCount();
  if (count == 0) return;
  // The invalid parent index stands for the root, and the whole range is announced at once. Rows
  // are then taken from the end, and the indexes can be emptied outright because they hold nothing
  // but items below the root.
  beginRemoveRows(QModelIndex(), 0, count - 1);
  while (m_root->childCount() > 0) m_root->removeChildAt(m_root->childCount() - 1);
  m_byPath.clear();
  m_byId.clear();
  endRemoveRows();
}

// Looks among the persistent indexes alone, those held by a view or selection for instance. An
// item in the tree without one gives an invalid index, where indexOf would make a new one.
QModelIndex LmrBrowserModel::indexForItem(LmrBrowserItem* item) {
  if (item == nullptr || item == m_root) return QModelIndex();
  const QModelIndexList list = persistentIndexList();
  for (const QModelIndex& index : list) {
    if (index.internalPointer() == item) return index;
  }
  return QModelIndex();
}

LmrBrowserSortFilterProxyModel::LmrBrowserSortFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

bool LmrBrowserSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  QAbstractItemModel* source = sourceModel();
  if (source == nullptr) return true;
  QModelIndex first = source->index(sourceRow, 0, sourceParent);
  // A row with children is kept whatever its text, so that matching clips below it stay reachable.
  // An empty folder is judged by its text like a clip.
  if (source->rowCount(first) != 0) return true;
  const QRegularExpression pattern = filterRegularExpression();
  int columns = source->columnCount(first);
  for (int c = 0; c < columns; ++c) {
    // Matching uses the displayed text, so for an image sequence the name is tested without its
    // sequence number.
    QString text = source->data(source->index(sourceRow, c, sourceParent), Qt::DisplayRole).toString();
    if (text.contains(pattern)) return true;
  }
  return false;
}
