// The clip bin's tree model over LmrBrowserItem, and the proxy that filters
// its rows by the search text.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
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

  // Replaces an item's path (value 0), keeping the lookup by path in step.
  void setItemPath(LmrBrowserItem* item, const QString& path);

  void setLoadFromDisk(bool on) { m_loadFromDisk = on; }
  bool loadFromDisk() const { return m_loadFromDisk; }
  QModelIndex indexForItem(LmrBrowserItem* item);

  // Folders below the caller's paths whose entries are still listed.
  static const int maximumFolderDepth = 5;
  // Items one addItems call adds at most.
  static constexpr int maximumAddedItems = 20000;
  // What the last addItems call could not do (the items it left out), for
  // the user; empty when it added everything.
  QString lastAddNotice() const { return m_addNotice; }

private:
  // Items of the tree by the text of one value, in tree order.
  using ItemIndex = QHash<QString, QList<LmrBrowserItem*>>;

  // Appends the items below the parent with one insertion notification.
  void appendItems(LmrBrowserItem* parent, const QList<LmrBrowserItem*>& items);
  // Builds the items of a path list below the parent without notifying;
  // files to probe are appended to probes.
  struct Walk;
  QList<LmrBrowserItem*> buildItems(LmrBrowserItem* parent, const QStringList& paths, int depth,
                                    QList<LmrBrowserItem*>& probes, Walk& walk);
  QList<LmrBrowserItem*> buildItemsWithData(LmrBrowserItem* parent, const QList<QVariant>& list,
                                            QList<LmrBrowserItem*>& probes);
  QModelIndex indexOf(LmrBrowserItem* item) const;
  ItemIndex* indexFor(int position);
  void indexItem(LmrBrowserItem* item);
  void unindexTree(LmrBrowserItem* item);

  LmrBrowserView* m_view;
  LmrBrowserItem* m_root;
  bool m_loadFromDisk;
  ItemIndex m_byPath;
  ItemIndex m_byId;
  QString m_addNotice;
};

class LmrBrowserSortFilterProxyModel : public QSortFilterProxyModel {
public:
  explicit LmrBrowserSortFilterProxyModel(QObject* parent = nullptr);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
