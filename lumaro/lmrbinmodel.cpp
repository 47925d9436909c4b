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

LmrBrowserItem* LmrBrowserModel::findExisting(LmrBrowserItem* start, int position, QVariant value) {
  if (start == nullptr) return nullptr;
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

void LmrBrowserModel::appendItem(LmrBrowserItem* parent, LmrBrowserItem* item) {
  int row = parent->childCount();
  beginInsertRows(indexOf(parent), row, row);
  parent->appendChild(item);
  endInsertRows();
}

int LmrBrowserModel::addItems(QModelIndex parent, const QStringList* paths, int depth, bool selectRow) {
  if (paths == nullptr) return depth;
  LmrBrowserItem* target = getItem(parent);
  for (const QString& path : *paths) {
    if (path.isEmpty()) continue;
    QFileInfo info(path);
    if (findExisting(m_root, 0, info.filePath())) continue;
    if (info.isDir()) {
      auto* folder = new LmrBrowserItem(itemValues(path, true), target);
      appendItem(target, folder);
      if (depth < maximumFolderDepth) {
        QDir dir(info.absoluteFilePath() + QLatin1Char('/'));
        QStringList entries;
        const QFileInfoList list =
            dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo& entry : list) entries << QDir::toNativeSeparators(entry.filePath());
        addItems(indexOf(folder), &entries, depth + 1, selectRow);
      }
    } else {
      QList<QVariant> values = itemValues(path, false);
      auto* file = new LmrBrowserItem(values, target);
      appendItem(target, file);
      if (m_loadFromDisk) checkFileAtPath(values.at(2).toString(), info.filePath(), selectRow);
    }
  }
  return depth;
}

void LmrBrowserModel::checkFileAtPath(QString itemId, QString path, bool selectRow) {
  QFileInfo info(path);
  if (info.isDir()) return;
  auto* probe = new LmrBrowserInfoRunnable(itemId, info.filePath(), selectRow);
  if (m_view)
    QObject::connect(probe, &LmrBrowserInfoRunnable::refreshInfoAtPath, m_view, &LmrBrowserView::refreshInfoAtPath,
                     Qt::UniqueConnection);
  QThreadPool::globalInstance()->start(probe, 0);
}

void LmrBrowserModel::addItemsWithData(QModelIndex parent, const QList<QVariant>& list) {
  LmrBrowserItem* target = getItem(parent);
  for (const QVariant& element : list) {
    QList<QVariant> values;
    QVariantList children;
    if (!LMR::binItemFromElement(element, values, children)) continue;
    auto* item = new LmrBrowserItem(values, target);
    appendItem(target, item);
    addItemsWithData(indexOf(item), children);
    if (m_loadFromDisk) checkFileAtPath(values.at(2).toString(), values.at(0).toString(), false);
  }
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
  endRemoveRows();
}

void LmrBrowserModel::removeAll() {
  while (rowCount(QModelIndex()) > 0) {
    QModelIndex first = index(0, 0, QModelIndex());
    removeSelected(first);
  }
}

QModelIndex LmrBrowserModel::indexForItem(LmrBrowserItem* item) {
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
