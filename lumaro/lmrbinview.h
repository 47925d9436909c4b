// The bin's tree view: selection, keyboard commands, drag out, drops in, the
// item context menu, and merging probed media information into items.
#pragma once

#include <QFileInfo>
#include <QPoint>
#include <QTreeView>

#include <functional>

class LmrBrowserItem;
class LmrBrowserModel;
class QSortFilterProxyModel;
class VyxMenu;

class LmrBrowserView : public QTreeView {
  Q_OBJECT
public:
  explicit LmrBrowserView(QWidget* parent = nullptr);
  ~LmrBrowserView() override;

  QSortFilterProxyModel* proxyModel() const;
  LmrBrowserModel* realModel() const;
  // The window installs a sort and filter proxy as this view's model, so currentIndex() yields a
  // proxy index. It must pass through here before realModel() can look up the item.
  QModelIndex mapToSource(const QModelIndex& index) const;
  QModelIndex mapFromSource(const QModelIndex& index) const;

  LmrBrowserItem* selectedItem();
  QList<QModelIndex> selectedIndices();
  LmrBrowserItem* itemWithItemId(QString itemId);
  LmrBrowserItem* itemMatchingPath(QString path);
  // The window clears the selection when this returns false during selection matching.
  bool selectRowMatchingPath(QString path);

  int addItems(LmrBrowserItem* parent, const QStringList* paths, int depth, bool selectRow);
  void addBinItems(const QList<QVariant>& list);
  void checkFileAtPath(QString itemId, QString path, bool selectRow);

  void listOfItemPaths(LmrBrowserItem* start, QStringList& list);
  // The window passes a null start to gather the items of the whole bin.
  void listOfItems(LmrBrowserItem* start, QList<LmrBrowserItem*>& list);
  void listOfBinItems(LmrBrowserItem* start, QList<QVariant>& list);
  void removeAll();
  void refreshIntoFromCache(QString itemId, QString path, QString marshalledString);
  void updateView();
  void scrollToFirstColumn();
  void scrollToLastColumn();
  // The window connects to this menu's triggered signal once, while building itself, so the menu
  // has to exist when the constructor ends and must not be replaced later.
  VyxMenu* contextMenu() const { return m_contextMenu; }
  // How a refused drop is reported; by default a warning box.
  void setWarning(std::function<void(const QString&)> warning) { m_warning = std::move(warning); }

  static bool isSupportedFileType(QFileInfo& info);
  static QString findSequenceFileInDirectory(QString folder);

signals:
  void selectedItemChanged(LmrBrowserItem* selectedItem);
  void clickedItem(LmrBrowserItem* item);
  void doubleClickedItem(LmrBrowserItem* item);
  void loadGUISettings();
  void saveGUISettings();
  void itemRemoved(QString filePath);
  void itemDropped(QString filePath);
  // A request only: the window connects it to the same slot as the trash button, and the removal
  // is carried out there.
  void removeSelected();

public slots:
  // Connected to the signal of the same name on a probe that the window starts on a thread pool.
  // The user can remove the item before the result arrives, hence an item id and not a pointer.
  void refreshInfoAtPath(QString itemId, QString path, bool selectRow, QString marshalledString);
  void loadPersistantGUISettings();
  void savePersistantGUISettings();
  void removeItems(QModelIndexList& itemList);
  void handleColumnClick(int column);
  void doubleClickedCustom(const QModelIndex& index);

protected slots:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  LmrBrowserItem* itemForProxyIndex(const QModelIndex& index) const;
  void collectLeaves(LmrBrowserItem* start, QStringList* paths, QList<LmrBrowserItem*>* items);

  QPoint m_pressPosition;
  VyxMenu* m_contextMenu;
  // The window replaces this with a call to its own prompts, so a refused drop is reported like
  // its other messages.
  std::function<void(const QString&)> m_warning;
};
