#include "lmrbinmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QThreadPool>
#include <QUuid>

#include "lmrbinfile.h"
#include "lmrbinitem.h"
#include "lmrbinview.h"
#include "lmrmediainfo.h"
#include "lmrutils.h"

namespace {

const char* const kGenreIcons[] = {"video", "audio-video", "audio", "edl", "still-image", "unknown"};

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
  if (index.column() > 0) return role == Qt::DisplayRole ? item->data(index.column() + 1) : QVariant();
  if (role == Qt::DisplayRole) {
    QString name = item->data(1).toString();
    if (item->data(LMR::BrowserColumnSequence + 1).toString() == QLatin1String("Yes"))
      name = LMR::removeFileNameSequenceNumber(name);
    return name;
  }
  if (role == Qt::DecorationRole) {
    int genre = LMR::genreForString(item->data(LMR::BrowserColumnGenre + 1).toString());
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
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_root->data(section);
  return QVariant();
}

Qt::ItemFlags LmrBrowserModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

LmrBrowserItem* LmrBrowserModel::getItem(const QModelIndex& index) const {
  if (index.isValid()) {
    auto* item = static_cast<LmrBrowserItem*>(index.internalPointer());
    if (item) return item;
  }
  return m_root;
}

LmrBrowserItem* LmrBrowserModel::selectedItem(QModelIndex& index) { return index.isValid() ? getItem(index) : nullptr; }

LmrBrowserModel::ItemIndex* LmrBrowserModel::indexFor(int position) {
  if (position == 0) return &m_byPath;
  if (position == 2) return &m_byId;
  return nullptr;
}

void LmrBrowserModel::indexItem(LmrBrowserItem* item) {
  for (int position : {0, 2}) {
    const QVariant value = item->data(position);
    if (value.typeId() == QMetaType::QString) (*indexFor(position))[value.toString()].append(item);
  }
}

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
  ItemIndex* index = start == m_root && value.typeId() == QMetaType::QString ? indexFor(position) : nullptr;
  if (index) {
    // Only strings are indexed, and a string equals no other kind of value.
    const QList<LmrBrowserItem*> found = index->value(value.toString());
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

QModelIndex LmrBrowserModel::indexOf(LmrBrowserItem* item) const {
  if (item == nullptr || item == m_root) return QModelIndex();
  return createIndex(item->row(), 0, item);
}

void LmrBrowserModel::appendItems(LmrBrowserItem* parent, const QList<LmrBrowserItem*>& items) {
  if (items.isEmpty()) return;
  int row = parent->childCount();
  beginInsertRows(indexOf(parent), row, row + int(items.size()) - 1);
  for (LmrBrowserItem* item : items) parent->appendChild(item);
  endInsertRows();
}

QList<LmrBrowserItem*> LmrBrowserModel::buildItems(LmrBrowserItem* parent, const QStringList& paths, int depth,
                                                   QList<LmrBrowserItem*>& probes) {
  QList<LmrBrowserItem*> built;
  for (const QString& path : paths) {
    if (path.isEmpty()) continue;
    QFileInfo info(path);
    // Items built in this call are indexed already, so a path listed twice
    // is added once.
    if (m_byPath.contains(info.filePath())) continue;
    const bool folder = info.isDir();
    auto* item = new LmrBrowserItem(itemValues(path, folder), parent);
    indexItem(item);
    built << item;
    if (!folder) {
      probes << item;
      continue;
    }
    if (depth >= maximumFolderDepth) continue;
    QDir dir(info.absoluteFilePath() + QLatin1Char('/'));
    QStringList entries;
    const QFileInfoList list =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : list) entries << QDir::toNativeSeparators(entry.filePath());
    const QList<LmrBrowserItem*> children = buildItems(item, entries, depth + 1, probes);
    for (LmrBrowserItem* child : children) item->appendChild(child);
  }
  return built;
}

int LmrBrowserModel::addItems(QModelIndex parent, const QStringList* paths, int depth, bool selectRow) {
  if (paths == nullptr) return depth;
  LmrBrowserItem* target = getItem(parent);
  QList<LmrBrowserItem*> probes;
  appendItems(target, buildItems(target, *paths, depth, probes));
  if (m_loadFromDisk)
    for (LmrBrowserItem* item : probes) checkFileAtPath(item->data(2).toString(), item->data(0).toString(), selectRow);
  return depth;
}

void LmrBrowserModel::checkFileAtPath(QString itemId, QString path, bool selectRow) {
  QFileInfo info(path);
  if (info.isDir() || LMR::isSpecialFile(path)) return;
  auto* probe = new LmrBrowserInfoRunnable(itemId, info.filePath(), selectRow);
  if (m_view)
    QObject::connect(probe, &LmrBrowserInfoRunnable::refreshInfoAtPath, m_view, &LmrBrowserView::refreshInfoAtPath,
                     Qt::UniqueConnection);
  QThreadPool::globalInstance()->start(probe, 0);
}

QList<LmrBrowserItem*> LmrBrowserModel::buildItemsWithData(LmrBrowserItem* parent, const QList<QVariant>& list,
                                                           QList<LmrBrowserItem*>& probes) {
  QList<LmrBrowserItem*> built;
  for (const QVariant& element : list) {
    QList<QVariant> values;
    QVariantList children;
    if (!LMR::binItemFromElement(element, values, children)) continue;
    auto* item = new LmrBrowserItem(values, parent);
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

void LmrBrowserModel::removeSelected(QModelIndex& index) {
  if (!index.isValid()) return;
  auto* item = static_cast<LmrBrowserItem*>(index.internalPointer());
  if (item == nullptr || item->parent() == nullptr) return;
  LmrBrowserItem* parentItem = item->parent();
  int row = item->row();
  if (row < 0) return;
  beginRemoveRows(indexOf(parentItem), row, row);
  parentItem->removeChildAt(row);
  unindexTree(item);
  endRemoveRows();
}

void LmrBrowserModel::removeAll() {
  const int count = m_root->childCount();
  if (count == 0) return;
  beginRemoveRows(QModelIndex(), 0, count - 1);
  while (m_root->childCount() > 0) m_root->removeChildAt(m_root->childCount() - 1);
  m_byPath.clear();
  m_byId.clear();
  endRemoveRows();
}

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
  if (source->rowCount(first) != 0) return true;
  const QRegularExpression pattern = filterRegularExpression();
  int columns = source->columnCount(first);
  for (int c = 0; c < columns; ++c) {
    QString text = source->data(source->index(sourceRow, c, sourceParent), Qt::DisplayRole).toString();
    if (text.contains(pattern)) return true;
  }
  return false;
}
