// The clip bin's tree model over LmrBrowserItem, and the proxy that filters
// its rows by the search text.
#pragma once

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>
#include <QStringList>

class LmrBrowserItem;
class LmrBrowserView;

class LmrBrowserModel : public QAbstractItemModel {
public:
  LmrBrowserModel(LmrBrowserView* view, QObject* parent = nullptr, bool loadFromDisk = true);
  ~LmrBrowserModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  LmrBrowserItem* getItem(const QModelIndex& index) const;
  LmrBrowserItem* root() { return m_root; }
  LmrBrowserItem* selectedItem(QModelIndex& index);
  LmrBrowserItem* findExisting(LmrBrowserItem* start, int position, QVariant value);
  QModelIndex findExistingModelIndex(LmrBrowserItem* start, int position, QVariant value);

  int addItems(QModelIndex parent, const QStringList* paths, int depth, bool selectRow);
  void checkFileAtPath(QString itemId, QString path, bool selectRow);
  void addItemsWithData(QModelIndex parent, const QList<QVariant>& list);
  void removeSelected(QModelIndex& index);
  void removeAll();

  void setLoadFromDisk(bool on) { m_loadFromDisk = on; }
  bool loadFromDisk() const { return m_loadFromDisk; }
  QModelIndex indexForItem(LmrBrowserItem* item);

  // Folders below the caller's paths whose entries are still listed.
  static const int maximumFolderDepth = 5;

private:
  void appendItem(LmrBrowserItem* parent, LmrBrowserItem* item);
  QModelIndex indexOf(LmrBrowserItem* item) const;

  LmrBrowserView* m_view;
  LmrBrowserItem* m_root;
  bool m_loadFromDisk;
};

class LmrBrowserSortFilterProxyModel : public QSortFilterProxyModel {
public:
  explicit LmrBrowserSortFilterProxyModel(QObject* parent = nullptr);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
