/*
 * Shows the clip bin as a sortable tree and turns mouse, keyboard, menu and drop input into model
 * calls and signals. The view sits on a filter proxy, whose source is the bin's model, so each
 * index is mapped between the two before it crosses over. Lookups, additions and removals work on
 * the source model and therefore also reach rows the filter hides. Probe results arrive as
 * marshalled text and are written into the item with the matching id. Until the proxy and its
 * source are set, the model accessors give null and the methods built on them do nothing or return
 * an empty result.
 */
#include "lmrbinview.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QUrl>

#include "lmrbinfile.h"
#include "lmrbinheader.h"
#include "lmrbinitem.h"
#include "lmrbinmodel.h"
#include "lmrdatasingleton.h"
#include "lmrmediainfo.h"
#include "lmrmodulesettings.h"
#include "lmrutils.h"
#include "streamsbatch.h"
#include "streamsclip.h"
#include "streamsdataedit.h"
#include "streamsdatamedia.h"
#include "vyxmenu.h"

namespace {
// An item's value 0 is its path, which has no column of its own, so column c of the view is value
// c + 1 of the item.
const int kValueOnline = LMR::BrowserColumnOnline + 1;
const int kValueMarkIn = LMR::BrowserColumnMarkIn + 1;
const int kValueMarkOut = LMR::BrowserColumnMarkOut + 1;
const int kValueMarkDuration = LMR::BrowserColumnMarkDuration + 1;
}  // namespace

// The menu has no parent and is deleted in the destructor, while setHeader hands the header to the
// view. The settings are loaded last because loading is only a signal, which the header would miss
// before it is connected.
LmrBrowserView::LmrBrowserView(QWidget* parent) : QTreeView(parent), m_pressPosition(0, 0) {
  m_contextMenu = new VyxMenu(nullptr);
  setAcceptDrops(true);
  setDragEnabled(true);
  setDropIndicatorShown(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSortingEnabled(true);
  setAlternatingRowColors(true);
  auto* header = new VyxBrowserHeaderView(Qt::Horizontal, nullptr);
  setHeader(header);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(0, Qt::AscendingOrder);
  header->setSectionsClickable(true);
  connect(header, &QHeaderView::sectionClicked, this, &LmrBrowserView::handleColumnClick);
  connect(this, &QAbstractItemView::doubleClicked, this, &LmrBrowserView::doubleClickedCustom);
  connect(this, &LmrBrowserView::loadGUISettings, header, &VyxBrowserHeaderView::loadPersistantGUISettings);
  connect(this, &LmrBrowserView::saveGUISettings, header, &VyxBrowserHeaderView::savePersistantGUISettings);
  loadPersistantGUISettings();
}

LmrBrowserView::~LmrBrowserView() { delete m_contextMenu; }

QSortFilterProxyModel* LmrBrowserView::proxyModel() const { return qobject_cast<QSortFilterProxyModel*>(model()); }

// dynamic_cast is needed here because LmrBrowserModel does not declare Q_OBJECT, which
// qobject_cast requires. The result is null with no proxy, or with a source of another class.
LmrBrowserModel* LmrBrowserView::realModel() const {
  QSortFilterProxyModel* proxy = proxyModel();
  return proxy ? dynamic_cast<LmrBrowserModel*>(proxy->sourceModel()) : nullptr;
}

QModelIndex LmrBrowserView::mapToSource(const QModelIndex& index) const {
  QSortFilterProxyModel* proxy = proxyModel();
  return proxy ? proxy->mapToSource(index) : QModelIndex();
}

// A source row that the filter leaves out has no place in the proxy and maps to an invalid index,
// so callers must check the result before they use it as a row.
QModelIndex LmrBrowserView::mapFromSource(const QModelIndex& index) const {
  QSortFilterProxyModel* proxy = proxyModel();
  return proxy ? proxy->mapFromSource(index) : QModelIndex();
}

LmrBrowserItem* LmrBrowserView::itemForProxyIndex(const QModelIndex& index) const {
  LmrBrowserModel* model = realModel();
  if (model == nullptr) return nullptr;
  QModelIndex source = mapToSource(index);
  return model->selectedItem(source);
}

// Goes by the current index, not by the selection: with several rows selected it gives the one
// that has the focus.
LmrBrowserItem* LmrBrowserView::selectedItem() {
  QModelIndex current = currentIndex();
  if (!current.isValid()) return nullptr;
  return itemForProxyIndex(current);
}

// Gives source indexes, one for each selected row, as removeItems needs them. The sort compares
// row numbers before anything else, so rows of different parents mix: row 0 inside a folder comes
// before row 1 of the top level.
QList<QModelIndex> LmrBrowserView::selectedIndices() {
  QList<QModelIndex> list;
  if (realModel() == nullptr || selectionModel() == nullptr) return list;
  const QModelIndexList rows = selectionModel()->selectedRows(0);
  for (const QModelIndex& index : rows) list << mapToSource(index);
  std::sort(list.begin(), list.end());
  return list;
}

// Position 2 is the value that holds the item's id, as position 0 holds its path.
LmrBrowserItem* LmrBrowserView::itemWithItemId(QString itemId) {
  LmrBrowserModel* model = realModel();
  return model ? model->findExisting(model->root(), 2, itemId) : nullptr;
}

LmrBrowserItem* LmrBrowserView::itemMatchingPath(QString path) {
  LmrBrowserModel* model = realModel();
  if (model == nullptr || path.isEmpty()) return nullptr;
  return model->findExisting(model->root(), 0, path);
}

bool LmrBrowserView::selectRowMatchingPath(QString path) {
  LmrBrowserModel* model = realModel();
  if (path.isEmpty() || model == nullptr) return false;
  QModelIndex source = model->findExistingModelIndex(model->root(), 0, path);
  if (!source.isValid()) return false;
  QModelIndex index = mapFromSource(source);
  const auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows;
  // This runs before the validity check, so a path that is in the bin but hidden by the filter
  // clears the selection and returns false. A path not in the bin has already returned and leaves
  // the selection alone.
  selectionModel()->select(index, flags);
  if (!index.isValid()) return false;
  // Moving the current index runs currentChanged, which announces the newly selected item.
  setCurrentIndex(index);
  scrollTo(index, QAbstractItemView::EnsureVisible);
  return true;
}

int LmrBrowserView::addItems(LmrBrowserItem* parent, const QStringList* paths, int depth, bool selectRow) {
  LmrBrowserModel* model = realModel();
  if (model == nullptr) return 0;
  return model->addItems(model->indexForItem(parent), paths, depth, selectRow);
}

void LmrBrowserView::addBinItems(const QList<QVariant>& list) {
  if (LmrBrowserModel* model = realModel()) model->addItemsWithData(QModelIndex(), list);
}

void LmrBrowserView::checkFileAtPath(QString itemId, QString path, bool selectRow) {
  if (LmrBrowserModel* model = realModel()) model->checkFileAtPath(itemId, path, selectRow);
}

// Walks depth first in the source model's order, whatever the view's sorting or filter, and
// appends to whichever of the two lists is given. A null start means the whole bin. An item counts
// as a leaf when it has no children, so a folder without entries is listed like a clip.
void LmrBrowserView::collectLeaves(LmrBrowserItem* start, QStringList* paths, QList<LmrBrowserItem*>* items) {
  LmrBrowserModel* model = realModel();
  if (start == nullptr) start = model ? model->root() : nullptr;
  if (start == nullptr) return;
  for (int i = 0; i < start->childCount(); ++i) {
    LmrBrowserItem* child = start->child(i);
    if (child->childCount() > 0) {
      collectLeaves(child, paths, items);
    } else {
      if (paths) *paths << child->data(0).toString();
      if (items) *items << child;
    }
  }
}

void LmrBrowserView::listOfItemPaths(LmrBrowserItem* start, QStringList& list) { collectLeaves(start, &list, nullptr); }

void LmrBrowserView::listOfItems(LmrBrowserItem* start, QList<LmrBrowserItem*>& list) {
  collectLeaves(start, nullptr, &list);
}

void LmrBrowserView::listOfBinItems(LmrBrowserItem* start, QList<QVariant>& list) {
  LmrBrowserModel* model = realModel();
  if (start == nullptr) start = model ? model->root() : nullptr;
  list += LMR::binItemsBelow(start);
}

void LmrBrowserView::removeAll() {
  if (LmrBrowserModel* model = realModel()) model->removeAll();
}

// The item selected beforehand is remembered as a pointer, which is only compared later and not
// read through, so nothing depends on it outliving the refresh.
void LmrBrowserView::refreshInfoAtPath(QString itemId, QString path, bool selectRow, QString marshalledString) {
  LmrBrowserItem* const before = selectedItem();
  refreshIntoFromCache(itemId, path, marshalledString);
  if (selectRow) selectRowMatchingPath(path);
  // An item selected before its probe ended (a clip just recorded is) shows
  // what the probe found, its thumbnail included.
  LmrBrowserItem* const item = itemWithItemId(itemId);
  // The signal is sent only if the selection stayed on this item throughout. If selectRow moved it
  // here, currentChanged has already sent the signal and a second one would be a repeat.
  if (item != nullptr && item == before && item == selectedItem()) emit selectedItemChanged(item);
}

// Applies a probe's result to the item with this id. An empty path or text, or an id no longer in
// the bin, changes nothing and only repaints.
void LmrBrowserView::refreshIntoFromCache(QString itemId, QString path, QString marshalledString) {
  LmrBrowserItem* item = nullptr;
  if (!path.isEmpty() && !marshalledString.isEmpty()) item = itemWithItemId(itemId);
  if (item != nullptr) {
    const QMap<QString, QString> info = LMR::unmarshalInfo(marshalledString);
    if (info.value(QStringLiteral("online")) == QLatin1String("Yes")) {
      // The table index is the column, so each value goes to position c + 1. Columns without a key
      // are not filled by probes, and a value missing from the result leaves the old one standing
      // instead of blanking it.
      for (int c = 0; c < LMR::BrowserColumnEntryTableSize; ++c) {
        const QString& key = LMR::BrowserColumnEntryTable[c].key;
        if (key.isEmpty()) continue;
        QString value = info.value(key);
        if (value.isEmpty()) continue;
        int position = c + 1;
        // Marks already on the item win over those from the probe: with a mark in set and the mark
        // out empty, only the mark out is taken from the result.
        if ((position == kValueMarkIn || position == kValueMarkOut || position == kValueMarkDuration) &&
            !item->data(position).toString().isEmpty())
          continue;
        item->setData(position, value);
      }
    } else {
      // An offline result changes just this value, so what an earlier probe found stays visible.
      item->setData(kValueOnline, QStringLiteral("No"));
    }
    // A non-null item was found through the model, so realModel() cannot be null here. The path
    // goes through the model and not through setData, because the model also finds items by path.
    realModel()->setItemPath(item, path);
  }
  updateView();
}

void LmrBrowserView::updateView() { viewport()->update(); }

void LmrBrowserView::scrollToFirstColumn() {
  LmrBrowserItem* item = selectedItem();
  LmrBrowserModel* model = realModel();
  if (item == nullptr || model == nullptr) return;
  QModelIndex parent = model->indexForItem(item->parent());
  scrollTo(mapFromSource(model->index(item->row(), 0, parent)), QAbstractItemView::EnsureVisible);
}

void LmrBrowserView::scrollToLastColumn() {
  LmrBrowserItem* item = selectedItem();
  LmrBrowserModel* model = realModel();
  if (item == nullptr || model == nullptr) return;
  // The item's count includes the path at value 0, so the last column is the count minus two: 12
  // values make columns 0 to 10.
  int last = item->columnCount() - 2;
  if (last < 0) return;
  QModelIndex parent = model->indexForItem(item->parent());
  scrollTo(mapFromSource(model->index(item->row(), last, parent)), QAbstractItemView::EnsureVisible);
}

void LmrBrowserView::loadPersistantGUISettings() { emit loadGUISettings(); }

void LmrBrowserView::savePersistantGUISettings() { emit saveGUISettings(); }

// The list must hold source indexes, such as those from selectedIndices, because their internal
// pointer is read as an LmrBrowserItem; a proxy index keeps something else there. The caller's
// list is sorted in place.
void LmrBrowserView::removeItems(QModelIndexList& itemList) {
  LmrBrowserModel* model = realModel();
  if (model == nullptr) return;
  std::sort(itemList.begin(), itemList.end());
  for (const QModelIndex& listed : itemList) {
    auto* item = listed.isValid() ? static_cast<LmrBrowserItem*>(listed.internalPointer()) : nullptr;
    if (item == nullptr) continue;
    // Removal goes by the item, so earlier removals do not move later ones.
    QModelIndex index = listed;
    model->removeSelected(index);
    emit itemRemoved(item->data(0).toString());
  }
  // Removing rows can leave the current index on a row that is not selected, so the selection is
  // set to match it again.
  if (selectionModel())
    selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current |
                                                 QItemSelectionModel::Rows);
}

void LmrBrowserView::handleColumnClick(int column) { sortByColumn(column, header()->sortIndicatorOrder()); }

// The base class goes first so that its own handling of the current row is complete before
// listeners of selectedItemChanged run.
void LmrBrowserView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  if (current == previous) return;
  if (realModel() == nullptr) return;
  emit selectedItemChanged(itemForProxyIndex(current));
}

// Also serves the Return and Enter keys. The current index is set first, so listeners hear of a
// newly selected item before they are told to open it.
void LmrBrowserView::doubleClickedCustom(const QModelIndex& index) {
  setCurrentIndex(index);
  emit doubleClickedItem(itemForProxyIndex(index));
}

void LmrBrowserView::mousePressEvent(QMouseEvent* event) {
  m_pressPosition = event->position().toPoint();
  QTreeView::mousePressEvent(event);
}

// Replaces the base handling, so moving with the button held starts a drag and does not extend the
// selection. The item is taken from where the button went down, since the pointer may have left
// that row by the time the distance is reached. With a start distance of 10, a move of 6 across
// and 5 down counts as 11 and starts the drag.
void LmrBrowserView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) return;
  LmrBrowserItem* item = itemForProxyIndex(indexAt(m_pressPosition));
  if (item == nullptr) return;
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  QString path = item->data(0).toString();
  mime->setText(path);
  // The drag takes ownership of the mime data, and Qt disposes of the drag itself once it has
  // ended.
  drag->setMimeData(mime);
  QImage image;
  LmrDataSingleton::instance()->image(path, image);
  drag->setPixmap(QPixmap::fromImage(image));
  drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void LmrBrowserView::keyPressEvent(QKeyEvent* event) {
  // The substitute press goes straight to the base class, so it does not pass through the switch
  // below again. It carries no modifiers, so Shift with J moves the current row without extending
  // the selection.
  auto arrow = [this, event](int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QTreeView::keyPressEvent(&press);
    event->accept();
  };
  switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      // Only the request is sent from here; the view removes nothing until removeItems is called.
      emit removeSelected();
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      doubleClickedCustom(currentIndex());
      event->accept();
      return;
    case Qt::Key_H: arrow(Qt::Key_Left); return;
    case Qt::Key_J: arrow(Qt::Key_Down); return;
    case Qt::Key_K: arrow(Qt::Key_Up); return;
    case Qt::Key_L: arrow(Qt::Key_Right); return;
    // Home, End and the page keys move the scroll bar alone, so the current row and the selection
    // stay where they are, possibly out of sight.
    case Qt::Key_Home:
      verticalScrollBar()->setValue(verticalScrollBar()->minimum());
      event->accept();
      return;
    case Qt::Key_End:
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      event->accept();
      return;
    case Qt::Key_PageUp:
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
      event->accept();
      return;
    case Qt::Key_PageDown:
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
      event->accept();
      return;
    case Qt::Key_0:
      scrollToFirstColumn();
      event->accept();
      return;
    case Qt::Key_Dollar:
      scrollToLastColumn();
      event->accept();
      return;
    default: QTreeView::keyPressEvent(event);
  }
}

void LmrBrowserView::contextMenuEvent(QContextMenuEvent* event) {
  m_contextMenu->clear();
  LmrBrowserItem* item = itemForProxyIndex(indexAt(event->pos()));
  if (item == nullptr) return;
  // Each action carries a map with a single key that names the command, with the command's
  // argument as its value, so a receiver can tell the actions apart without reading the translated
  // text.
  auto entry = [this](const QString& text, const char* key, const QVariant& value) {
    QVariantMap data;
    data.insert(QLatin1String(key), value);
    QAction* action = m_contextMenu->addAction(text);
    action->setData(data);
  };
  QString path = item->data(0).toString();
  const QString browser = LMR::termDB.value(QStringLiteral("system_file_browser_name"), tr("File Manager"));
  entry(tr("Show in %1").arg(browser), "show_file_browser", path);
  m_contextMenu->addSeparator();
  entry(tr("Delete Bin Item"), "delete_bin_item", QVariant());
  entry(tr("Delete Media..."), "delete_bin_media", QVariant());
  m_contextMenu->addSeparator();
  entry(tr("Export Final Cut Pro Event..."), "export_fcpx_event_browser", QVariant());
  entry(tr("Batch Capture..."), "batch_capture_browser", QVariant());
  // popup returns at once while the menu is still open, which is why the menu is a member and not
  // a local of this handler.
  if (m_contextMenu->count() > 0) m_contextMenu->popup(QCursor::pos());
}

// Every drag is accepted while it hovers; file types are checked only at the drop, since that
// check may have to open the files.
void LmrBrowserView::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void LmrBrowserView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void LmrBrowserView::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void LmrBrowserView::dropEvent(QDropEvent* event) {
  QStringList paths;
  bool refused = false;
  const QList<QUrl> urls = event->mimeData()->urls();
  for (const QUrl& url : urls) {
    QFileInfo info(url.toLocalFile());
    // The check may point info at another file, so the path is read from it only afterwards: a
    // dropped folder with an image sequence is added as one of its frames. A URL that is not a
    // local file gives an empty path and counts as refused.
    if (isSupportedFileType(info)) {
      paths << info.filePath();
      emit itemDropped(info.filePath());
    } else {
      refused = true;
    }
  }
  if (!paths.isEmpty()) {
    if (LmrBrowserModel* model = realModel()) {
      addItems(model->root(), &paths, 0, true);
      if (!model->lastAddNotice().isEmpty() && m_warning) m_warning(model->lastAddNotice());
    }
  }
  // One message covers the whole drop, however many files were refused, and the supported ones
  // have been added by then. A warning callback, when set, takes the place of the message box.
  if (refused) {
    QString text = tr("One or more dropped files were not added because file-type(s) are unsupported.");
    if (m_warning)
      m_warning(text);
    else
      QMessageBox::warning(QApplication::activeWindow(), QCoreApplication::applicationName(), text, QMessageBox::Ok);
  }
  event->acceptProposedAction();
}

// Runs the tests from cheap to costly: existence, a sequence in a folder, the media's own data,
// then the list of known extensions. On success with a sequence folder, info is changed to name
// the frame found. A folder without a sequence goes on through the remaining tests.
bool LmrBrowserView::isSupportedFileType(QFileInfo& info) {
  if (!info.exists() || LMR::isSpecialFile(info.filePath())) return false;
  if (info.isDir()) {
    QString sequence = findSequenceFileInDirectory(info.filePath());
    if (!sequence.isEmpty()) {
      info.setFile(sequence);
      return true;
    }
  }
  StreamsPath path;
  LMR::qstringToStreamsPath(info.filePath(), path);
  StreamsDataMedia media;
  // One nonzero video or audio code is enough, so files with sound only are accepted whatever
  // their extension.
  if (LMR::queryClipMedia(info.filePath(), media) && (media.QueryInt64(StreamsDataMedia::kVideoFourcc) != 0 || media.QueryInt64(StreamsDataMedia::kAudioFourcc) != 0))
    return true;
  LMR::registerStreamsModules();
  StreamsBatch batch;
  if (batch.Open() != 0) return false;
  StreamsDataEdlFeatures formats;
  batch.Query(formats);
  batch.Close();
  // Stays 0 if the query gives no row count; the loop is then skipped and the file is refused.
  long long count = 0;
  formats.QueryType(StreamsDataEdlFeatures::kRowCount, count);
  for (long long i = 0; i < count; ++i) {
    StreamsPath extension;
    if (formats.QueryType(StreamsDataEdlFeatures::kExtension, extension, unsigned(i)) != 0) continue;
    // Extensions may be listed with or without the dot, so "mov" is made ".mov" before the
    // comparison.
    if (!extension.Contains('.')) extension.Prepend(".");
    if (path.QueryExtensionIsSame(extension)) return true;
  }
  return false;
}

// Looks only at the folder's own files and gives an empty string when none match. Links and
// unreadable files are left out.
QString LmrBrowserView::findSequenceFileInDirectory(QString folder) {
  QString result;
  QDir dir(folder);
  if (folder.isEmpty() || !dir.exists()) return result;
  dir.setNameFilters({QStringLiteral("*.dpx"), QStringLiteral("*.tga"), QStringLiteral("*.bmp")});
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
  QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  // Each entry overwrites the one before, so the file that sorts last by name is returned: of
  // a_0001.dpx and a_0002.dpx it is a_0002.dpx.
  for (const QFileInfo& entry : entries) result = prefix + entry.fileName();
  return result;
}
