/*
 * Builds the bin window around a tree view and handles importing, bin files, the info panel, clip
 * marks and online state. An item keeps its file path in slot 0 and its columns, mostly read as
 * text, in the slots after it. Added items get their folders watched; a change there starts a
 * timer, then a disk check, then a pool probe that reports to the view. The current bin's path
 * lives in the application settings, where a relative path such as "Untitled" means a bin not yet
 * saved. initMainInterface has to run first, since it makes the widgets and connections used
 * elsewhere.
 */
#include "lmrbinwindow.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextEdit>
#include <QThreadPool>
#include <QVBoxLayout>

#include "lmrbinfile.h"
#include "lmrbinitem.h"
#include "lmrbinmodel.h"
#include "lmrbinview.h"
#include "lmrdatasingleton.h"
#include "lmrfilesafety.h"
#include "lmrmediainfo.h"
#include "lmrpreferences.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"
#include "vyxtimecode.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks up wording, settings keys and the bin file extension alike, so an entry in the term table
// can also change where a setting is stored.
QString term(const char* key, const QString& fallback) {
  return LMR::termDB.value(QLatin1String(key), fallback);
}

QString lastBinFileKey() { return term("prefs_last_bin_file", QStringLiteral("prefs/last_bin_file")); }
QString lastBinDirKey() { return term("prefs_last_bin_dir", QStringLiteral("prefs/last_bin_dir")); }

const char kHeaderStyle[] =
    "QHeaderView::section, QTableView::section, QTableView QTableCornerButton::section {"
    "border-top: 1px solid rgb(108,108,108);"
    "border-bottom: 1px solid rgb(10,10,10);"
    "padding-left: 5px;"
    "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(80,80,80), stop:1.0 rgb(36,36,36));}"
    "QHeaderView::section:first, QTableView::section:first, QTableView QTableCornerButton::section:first {"
    "padding-left: 44px;}";

// Inserts at the given cursor and ends the line with a new block, so successive calls stack
// downwards in the order they are made.
void addInfoLine(QTextCursor* cursor, QString label, QString value) {
  QTextCharFormat labelFormat;
  labelFormat.setForeground(QColor(122, 122, 122, 255));
  labelFormat.setFontWeight(75);
  labelFormat.setFontPointSize(10);
  QTextCharFormat valueFormat;
  valueFormat.setForeground(QColor(206, 206, 206, 255));
  valueFormat.setFontPointSize(10);
  valueFormat.setFontWeight(QFont::Normal);
  cursor->insertText(QStringLiteral("%1:").arg(label), labelFormat);
  cursor->insertText(QStringLiteral(" %1").arg(value), valueFormat);
  cursor->insertBlock();
}

void addInfoLine(QTextCursor* cursor, QString label, int value) { addInfoLine(cursor, label, QString::number(value)); }

// The genres that have a thumbnail, marks and stream details; for the rest the info panel stops
// after type and path.
bool isMediaGenre(int genre) {
  return genre == LMR::BrowserFileGenreVideo || genre == LMR::BrowserFileGenreAudioVideo ||
         genre == LMR::BrowserFileGenreAudio;
}

}  // namespace

LmrBrowser::LmrBrowser(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_parts(new Parts),
      m_ownPrompts(new LmrBrowserPrompts),
      m_ownLauncher(new LmrDesktopLauncher) {
  // Both pointers are set before the interface is built and are not null afterwards, so callers
  // use them without a check.
  m_prompts = m_ownPrompts;
  m_launcher = m_ownLauncher;
  m_fileTestTimer.setSingleShot(true);
  setWindowTitle(term("browser", tr("Bin")));
  QWidget::setObjectName(objectName());
  resize(LMR::Size::binDefault);
  initMainInterface();
  // This only emits a signal, so it has to follow initMainInterface, which connects that signal to
  // the view.
  loadPersistantGUISettings();
}

LmrBrowser::~LmrBrowser() {
  // The view does the saving through a signal, so this must come before the view is deleted.
  savePersistantGUISettings();
  // The view goes with the window; the model after it.
  LmrBrowserModel* model = m_parts->model;
  // The view has been a child of the list pane since it was put in the layout. Deleting a child
  // widget takes it off its parent, so the pane does not delete it again.
  delete m_parts->view;
  delete model;
  delete m_parts;
  delete m_ownPrompts;
  delete m_ownLauncher;
}

// A null argument brings back the window's own prompts. The window does not take ownership: the
// destructor deletes only its own object, so the caller's has to stay alive while it is in use.
void LmrBrowser::setPrompts(LmrBrowserPrompts* prompts) { m_prompts = prompts ? prompts : m_ownPrompts; }

void LmrBrowser::setLauncher(LmrDesktopLauncher* launcher) { m_launcher = launcher ? launcher : m_ownLauncher; }

LmrBrowserView* LmrBrowser::getBinView() const { return m_parts->view; }

void LmrBrowser::initMainInterface() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splitter);

  auto* infoPane = new QGroupBox(splitter);
  auto* infoLayout = new QVBoxLayout(infoPane);
  infoLayout->setContentsMargins(10, 10, 0, 0);
  m_parts->thumbnail = new VyxImageWell(infoPane);
  QImage empty;
  LmrDataSingleton::instance()->image(LmrDataSingleton::emptyThumbnailKey, empty);
  m_parts->thumbnail->setPixmap(QPixmap::fromImage(empty));
  infoLayout->addWidget(m_parts->thumbnail, 0, Qt::AlignTop | Qt::AlignLeft);
  infoLayout->addSpacing(2);
  auto* textLayout = new QHBoxLayout;
  textLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->addLayout(textLayout, 1);
  m_parts->info = new QTextEdit(infoPane);
  m_parts->info->setReadOnly(true);
  m_parts->info->setLineWrapMode(QTextEdit::NoWrap);
  const QString gap = QString(11, QLatin1Char('\t')) + QStringLiteral("  ");
  m_parts->info->setStyleSheet(QStringLiteral("QTextEdit {") + gap + QStringLiteral("background: transparent;") + gap +
                               QStringLiteral("border: none;") + gap + QStringLiteral("border-image:none;") + gap +
                               QStringLiteral("padding-left:0px;}"));
  textLayout->addWidget(m_parts->info, 1);
  // A cursor of its own on the panel's document, reused for each refill. Writing through it leaves
  // the cursor the user sees in the widget alone.
  m_parts->cursor = m_parts->info->textCursor();

  auto* listPane = new QGroupBox(splitter);
  listPane->setMinimumHeight(200);
  auto* listLayout = new QVBoxLayout(listPane);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  auto* searchFrame = new QFrame(listPane);
  searchFrame->setObjectName(QStringLiteral("searchFrame"));
  auto* searchLayout = new QHBoxLayout(searchFrame);
  searchLayout->setContentsMargins(5, 5, 5, 5);
  m_parts->search = new VyxSearchEdit(searchFrame);
  searchLayout->addWidget(m_parts->search, 1);
  listLayout->addWidget(searchFrame, 0);

  // Made without a parent; adding it to the list layout below gives it one.
  m_parts->view = new LmrBrowserView(nullptr);
  m_parts->view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_parts->model = new LmrBrowserModel(m_parts->view, nullptr, true);
  m_parts->proxy = new LmrBrowserSortFilterProxyModel(this);
  m_parts->proxy->setSourceModel(m_parts->model);
  // Rows are sorted and filtered again when source data changes, so a proxy index may point to
  // another row after an edit. Keep items or source indexes across edits instead.
  m_parts->proxy->setDynamicSortFilter(true);
  m_parts->view->setModel(m_parts->proxy);
  QHeaderView* header = m_parts->view->header();
  header->setMinimumSectionSize(40);
  header->setDefaultSectionSize(60);
  header->setStretchLastSection(true);
  header->setStyleSheet(QString::fromLatin1(kHeaderStyle));
  listLayout->addWidget(m_parts->view, 0);

  auto* strip = new QFrame(listPane);
  strip->setObjectName(QStringLiteral("iconStripFrame"));
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  stripLayout->setSpacing(0);
  stripLayout->addSpacing(10);
  m_parts->binName = new QLabel(QString(), strip);
  stripLayout->addWidget(m_parts->binName, 0, Qt::AlignLeft | Qt::AlignVCenter);
  stripLayout->addStretch();
  const QString binWord = term("browser", tr("Bin"));
  m_parts->add = new VyxPushButton(QString(), strip);
  m_parts->add->setMaximumWidth(35);
  m_parts->add->setObjectName(QStringLiteral("addButton"));
  m_parts->add->setToolTip(term("browser_add_button_tooltip", tr("add clips to the %1").arg(binWord)));
  m_parts->trash = new VyxPushButton(QString(), strip);
  m_parts->trash->setMaximumWidth(35);
  m_parts->trash->setObjectName(QStringLiteral("trashButton"));
  m_parts->trash->setToolTip(term("browser_remove_button_tooltip", tr("remove clips from the %1").arg(binWord)));
  stripLayout->addWidget(m_parts->add, 0, Qt::AlignLeft | Qt::AlignVCenter);
  stripLayout->addWidget(m_parts->trash, 0, Qt::AlignLeft | Qt::AlignVCenter);
  listLayout->addWidget(strip, 0);

  splitter->setCollapsible(0, true);
  splitter->setCollapsible(1, false);
  // The constructor has already resized the window, so height() is the default height here: 240
  // pixels go to the info pane and the rest to the list.
  splitter->setSizes({240, height() - 240});

  LmrBrowserView* view = m_parts->view;
  // m_prompts is read when the warning is raised, not now, so prompts set later with setPrompts
  // are used too.
  view->setWarning([this](const QString& text) { m_prompts->inform(text, true); });
  // A folder change leads through folderChanged to the timer, whose timeout runs fileTester.
  connect(&m_folderMonitor, &QFileSystemWatcher::directoryChanged, this, &LmrBrowser::folderChanged);
  connect(this, &LmrBrowser::itemAdded, this, &LmrBrowser::handleItemAdded);
  connect(m_parts->thumbnail, &VyxImageWell::doubleClicked, this, &LmrBrowser::thumbNailDoubleClicked);
  connect(m_parts->add, &QPushButton::clicked, this, &LmrBrowser::importFiles);
  connect(m_parts->trash, &QPushButton::clicked, this, &LmrBrowser::deleteSelectedItems);
  connect(view, &LmrBrowserView::removeSelected, this, &LmrBrowser::deleteSelectedItems);
  connect(m_parts->search, &QLineEdit::textChanged, this, &LmrBrowser::filterRegExpChanged);
  connect(&m_fileTestTimer, &QTimer::timeout, this, &LmrBrowser::fileTester);
  // The overload has to be named because updateItemInfo has two; the one taking only an item
  // refreshes the thumbnail as well.
  connect(view, &LmrBrowserView::selectedItemChanged, this,
          qOverload<LmrBrowserItem*>(&LmrBrowser::updateItemInfo));
  connect(view, &LmrBrowserView::doubleClickedItem, this, &LmrBrowser::treeItemDoubleClicked);
  connect(view, &LmrBrowserView::itemRemoved, this, &LmrBrowser::handleItemRemoved);
  // Drops are added by the view itself, so only the folder watching is left to do here.
  connect(view, &LmrBrowserView::itemDropped, this, &LmrBrowser::handleItemAdded);
  connect(this, &LmrBrowser::loadGUISettings, view, &LmrBrowserView::loadPersistantGUISettings);
  connect(this, &LmrBrowser::saveGUISettings, view, &LmrBrowserView::savePersistantGUISettings);
  connect(view->contextMenu(), &QMenu::triggered, this, &LmrBrowser::handleMenuAction);
}

void LmrBrowser::loadPersistantGUISettings() { emit loadGUISettings(); }

void LmrBrowser::savePersistantGUISettings() { emit saveGUISettings(); }

void LmrBrowser::importFiles() {
  // Shared by all bin windows of the process and forgotten when it ends; until a folder has been
  // chosen, the preference decides.
  static QString sessionLastDir;
  QString folder = sessionLastDir.isEmpty() ? LmrPreferences::importPath() : sessionLastDir;
  const QStringList chosen =
      m_prompts->importPaths(this, tr("Add Files To %1").arg(term("browser", tr("Bin"))), folder, tr("All Files (*.*)"));
  if (chosen.isEmpty()) return;
  QStringList accepted;
  bool refused = false;
  for (int i = 0; i < chosen.size(); ++i) {
    QFileInfo info(chosen.at(i));
    // The first path sets the folder even if its file is then refused. A folder that cannot be
    // resolved gives an empty string, and the next import starts from the preference again.
    if (i == 0) sessionLastDir = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (LmrBrowserView::isSupportedFileType(info))
      accepted << info.filePath();
    else
      refused = true;
  }
  if (!accepted.isEmpty()) addItemsWithPaths(&accepted);
  if (refused)
    m_prompts->inform(tr("One or more selected files were not added because file-type(s) are unsupported."), true);
}

void LmrBrowser::addItemsWithPaths(const QStringList* paths) {
  if (paths == nullptr) return;
  // The model refuses pipes and devices, given or inside a folder, and says
  // so; a path that names nothing yet is an offline item.
  m_parts->view->addItems(nullptr, paths, 0, false);
  // The signal makes handleItemAdded watch the file's folder. Offline paths are included, so a
  // file that turns up later can be noticed.
  for (const QString& path : *paths)
    if (!path.isEmpty() && !LMR::isSpecialFile(path)) emit itemAdded(path);
  // Read after the add, since the notice describes what the model just refused.
  if (LmrBrowserModel* model = m_parts->view->realModel(); model && !model->lastAddNotice().isEmpty())
    m_prompts->inform(model->lastAddNotice(), true);
}

// Unlike addItemsWithPaths, this ignores a path that does not exist, so it cannot create an
// offline item.
void LmrBrowser::addItem(QString path, bool select) {
  if (!QFileInfo::exists(path)) return;
  QStringList list{path};
  m_parts->view->addItems(nullptr, &list, 0, select);
  emit itemAdded(path);
}

void LmrBrowser::thumbNailDoubleClicked() { reloadSelectedClipInfo(); }

// sender() is the search field when its signal brings us here; on a direct call it is null and the
// field is read from m_parts.
void LmrBrowser::filterRegExpChanged() {
  auto* edit = qobject_cast<QLineEdit*>(sender());
  QString text = edit ? edit->text() : m_parts->search->text();
  // Column -1 makes the proxy match against all columns.
  m_parts->proxy->setFilterKeyColumn(-1);
  // Escaping makes the typed text literal: "a.b" finds a real dot, and an open bracket cannot make
  // the pattern invalid. Empty text matches every row, so clearing the field shows the whole bin.
  m_parts->proxy->setFilterRegularExpression(
      QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
}

// Slot 0 of an item is its path, so column c is stored in slot c + 1: column 0 is data(1). A null
// item gives an empty string, which callers treat as an unset column.
QString LmrBrowser::columnText(LmrBrowserItem* item, int column) const {
  return item ? item->data(column + 1).toString() : QString();
}

void LmrBrowser::treeItemDoubleClicked(LmrBrowserItem* item) {
  if (item == nullptr) return;
  updateItemInfo(item, true);
  // The panel has been refreshed by now, so an offline clip still shows its details; it just is
  // not opened.
  if (!columnText(item, LMR::BrowserColumnOnline).contains(QLatin1String("Yes"))) {
    m_prompts->beep();
    return;
  }
  LMR::BrowserFileGenre genre = LMR::genreForString(columnText(item, LMR::BrowserColumnGenre));
  QString path = item->data(0).toString();
  // These stay zero if no item matches the path, because editTimecodesForPath then leaves its
  // outputs untouched.
  long long mediaIn = 0, mediaOut = 0, markIn = 0, markOut = 0;
  bool dropFrame = false;
  VyxTimeBase timeBase;
  editTimecodesForPath(path, mediaIn, mediaOut, markIn, markOut, dropFrame, timeBase);
  LmrEditInfo info(EditInfoSourceBin, EditInfoChangedClip, genre, LMR::ViewerModeTransfer, path, mediaIn, mediaOut,
                   markIn, markOut, dropFrame, timeBase);
  QString fourcc = columnText(item, LMR::BrowserColumnVideoFourcc);
  // The column may hold the code in quotes: 'avc1' has to become avc1 before it is converted.
  fourcc.remove(QLatin1Char('\''));
  info.setVideoFcc(LMR::qStringToFourcc(fourcc));
  // A receiver of the signal may call matchSelection in return; with the flag off, that call
  // leaves the selection as it is. This covers receivers that run during the emit, not queued
  // ones.
  m_selectionSync = false;
  emit itemDoubleClicked(info, genre);
  m_selectionSync = true;
}

void LmrBrowser::handleMenuAction(QAction* action) {
  if (action == nullptr) return;
  // The command is the key present in the action's map, tested in the order below. Only the reveal
  // command reads its value, a path; an action with none of these keys does nothing.
  const QVariantMap data = action->data().toMap();
  if (data.contains(QStringLiteral("show_file_browser")))
    revealPath(data.value(QStringLiteral("show_file_browser")).toString());
  else if (data.contains(QStringLiteral("delete_bin_item")))
    deleteSelectedItems();
  else if (data.contains(QStringLiteral("delete_bin_media")))
    deleteSelectedMedia();
  else if (data.contains(QStringLiteral("export_fcpx_event_browser")))
    createFcpxEvent();
  else if (data.contains(QStringLiteral("batch_capture_browser")))
    batchCaptureSelected();
}

// Appends to both lists without clearing them, so pass them in empty. False means there is no
// model; a selection without media still returns true and adds nothing.
bool LmrBrowser::selectedMediaItems(QList<LmrBrowserItem*>& online, QList<LmrBrowserItem*>& offline) {
  LmrBrowserModel* model = m_parts->view->realModel();
  if (model == nullptr) return false;
  const QList<QModelIndex> selection = m_parts->view->selectedIndices();
  for (QModelIndex index : selection) {
    LmrBrowserItem* item = model->selectedItem(index);
    // Folders and other items that are not media are left out of both lists.
    if (item == nullptr || !isMediaGenre(LMR::genreForString(columnText(item, LMR::BrowserColumnGenre)))) continue;
    if (columnText(item, LMR::BrowserColumnOnline).contains(QLatin1String("Yes")))
      online << item;
    else
      offline << item;
  }
  return true;
}

// A missing file is replaced by its folder: "/clips/a/one.mov" becomes "/clips/a/". The slash is
// kept, and a path without one is passed on unchanged.
void LmrBrowser::revealPath(QString path) {
  if (!QFileInfo::exists(path)) {
    int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) path.truncate(slash + 1);
  }
  m_launcher->revealPath(path);
}

// Bin files.

void LmrBrowser::setBinNameFromPath(const QString& path) { m_parts->binName->setText(QFileInfo(path).baseName()); }

// The label is where the name is kept, so changing its text also changes the file name offered by
// the next save.
QString LmrBrowser::binName() const { return m_parts->binName->text(); }

void LmrBrowser::setCurrentBinFilePath(const QString& path) {
  noteBinOfRecoveryCopy(path);
  QSettings settings;
  settings.setValue(lastBinFileKey(), path);
  QFileInfo info(path);
  // A relative path such as "Untitled" leaves the remembered folder alone, so the next file box
  // still opens where the last real bin was.
  if (info.isAbsolute()) settings.setValue(lastBinDirKey(), info.absolutePath());
}

// Read from the settings on each call, so the value survives a restart and is shared by windows
// using the same settings. It is empty until a bin path has been set.
QString LmrBrowser::currentBinFilePath() const { return QSettings().value(lastBinFileKey()).toString(); }

// Tries the last bin's folder, then the import preference, then the user's documents folder. The
// first is used without checking that it still exists.
QString LmrBrowser::currentBinFileDirectory() const {
  QString folder = QSettings().value(lastBinDirKey()).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isAbsolute()) return folder;
  folder = LmrPreferences::importPath();
  if (!folder.isEmpty()) return folder;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString LmrBrowser::binFileFilter() { return tr("Bin files (*.lmbin)"); }

void LmrBrowser::saveBin() { saveBinIfNeeded(); }

// False means a save was tried and failed. Cancelling the file box counts as success, as does an
// empty bin that was never saved.
bool LmrBrowser::saveBinIfNeeded() {
  QString path = currentBinFilePath();
  if (QFileInfo::exists(path)) return saveBinFile(path);
  // An absolute path whose file has gone does not stop here: even an empty bin is then asked
  // about.
  if (QFileInfo(path).isRelative() && listOfItemPaths().isEmpty()) return true;
  return askAndSaveBin();
}

void LmrBrowser::saveBinAs() { askAndSaveBin(); }

bool LmrBrowser::askAndSaveBin() {
  // The bin's name is offered in the folder, which need not exist yet.
  const QString start = QDir(currentBinFileDirectory()).filePath(binFileName(0));
  QString path = m_prompts->saveBinPath(this, tr("Save Bin File"), start, binFileFilter());
  return path.isEmpty() || saveBinFile(path);
}

// Number 0 gives the plain name and a higher one is put before the extension: "Reel.lmbin", then
// "Reel 2.lmbin". The extension carries its own dot.
QString LmrBrowser::binFileName(int number) const {
  const QString name = binName().isEmpty() ? QStringLiteral("Untitled") : binName();
  const QString ext = term("bin_file_ext", QStringLiteral(".lmbin"));
  return number > 0 ? QStringLiteral("%1 %2%3").arg(name).arg(number).arg(ext) : name + ext;
}

// Saves without asking where. A bin with items but no file goes to the application data folder,
// and that copy then becomes the current bin, because saveBinFile records its path.
bool LmrBrowser::keepBin() {
  const QString path = currentBinFilePath();
  if (QFileInfo::exists(path)) return saveBinFile(path);
  if (listOfItemPaths().isEmpty()) return true;
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  QString kept = folder.filePath(binFileName(0));
  // Counts from 2 until a name is free, so a copy kept earlier is not written over.
  for (int n = 2; QFileInfo::exists(kept); ++n) kept = folder.filePath(binFileName(n));
  if (!saveBinFile(kept)) return false;
  qDebug().noquote() << QStringLiteral("The bin was kept as \"%1\".").arg(QDir::toNativeSeparators(kept));
  return true;
}

bool LmrBrowser::saveBinFile(const QString& path) {
  QFileInfo info(path);
  // Bin folders, the application data folder among them, may not exist before the first save.
  QDir().mkpath(info.absolutePath());
  QByteArray text = LMR::binFileText(listOfBinItems());
  QString error;
  if (!LMR::writeFileSafely(path, text, &error)) {
    m_prompts->inform(tr("The bin file \"%1\" could not be saved: %2").arg(QDir::toNativeSeparators(path), error),
                      true);
    return false;
  }
  // Name and current path change only after the write has succeeded; a failed save leaves the bin
  // under its former name and path.
  setBinNameFromPath(path);
  setCurrentBinFilePath(path);
  return true;
}

// A null start stands for the whole bin, here and in listOfItemPaths.
QVariantList LmrBrowser::listOfBinItems() {
  QVariantList list;
  m_parts->view->listOfBinItems(nullptr, list);
  return list;
}

QStringList LmrBrowser::listOfItemPaths() {
  QStringList list;
  m_parts->view->listOfItemPaths(nullptr, list);
  return list;
}

void LmrBrowser::openBin() {
  QString path = m_prompts->openBinPath(this, tr("Open Bin File"), currentBinFileDirectory(), binFileFilter());
  if (path.isEmpty()) return;
  // A file that does not load must not become current: the next save would
  // write the present bin over it.
  if (loadBinFile(path, true))
    setCurrentBinFilePath(path);
  else
    m_prompts->inform(notOpenedText(path), true);
}

QString LmrBrowser::notOpenedText(const QString& path) {
  return tr("The bin file \"%1\" could not be opened.").arg(QDir::toNativeSeparators(path));
}

// Loads the given bin and, if its contents or access are at fault, puts an untitled bin in its
// place and prepares a notice for showStartNotice.
void LmrBrowser::loadLastBinFile(const QString& path) {
  LMR::FileRead outcome = LMR::FileRead::Read;
  QString why;
  // Nothing is said about a path that is not absolute, such as "Untitled", or about a missing
  // file. The stored path stays in the latter case, so the bin loads again once its drive is back.
  if (loadBinFile(path, true, &outcome, &why) || !QFileInfo(path).isAbsolute() || outcome == LMR::FileRead::Missing)
    return;
  // Never saved over: the bin starts untitled. A file that could not be
  // opened, or another user's, stays where it is; else it is set aside.
  newUntitledBin();
  struct stat st {};
  // lstat looks at a link itself, not at its target. If the call fails, the file is not counted as
  // another user's.
  const bool others = lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != geteuid();
  QString text;
  if (outcome == LMR::FileRead::Unreadable || others) {
    // A read error keeps its own reason, already in why; ownership is given as the reason only
    // when the read did not fail that way.
    if (others && outcome != LMR::FileRead::Unreadable) why = tr("it belongs to another user");
    text = tr("The bin file \"%1\" could not be read (%2); it was left where it is.")
               .arg(QDir::toNativeSeparators(path), why);
  } else {
    // An empty result means there is no new name to report, and the notice keeps its first line
    // only.
    const QString kept = LMR::moveDamagedFileAside(path);
    text = notOpenedText(path);
    if (!kept.isEmpty()) text += QLatin1Char('\n') + tr("It was kept as \"%1\".").arg(QDir::toNativeSeparators(kept));
  }
  // Told later (showStartNotice): a box opened during start-up would hold
  // everything queued behind it, scripting requests included.
  m_startNotice = text;
}

void LmrBrowser::showStartNotice() {
  const QString text = m_startNotice;
  // Cleared before the box opens, so a second call made while it is showing finds nothing to
  // repeat.
  m_startNotice.clear();
  if (!text.isEmpty()) m_prompts->inform(text, true);
}

// Reads and parses the whole file before touching the bin, so a failure leaves the present items
// in place. False with an outcome of Read means the text could not be parsed. The caller decides
// whether the path becomes current.
bool LmrBrowser::loadBinFile(const QString& path, bool replace, LMR::FileRead* outcome, QString* why) {
  QByteArray text;
  const LMR::FileRead read = LMR::readRegularFile(path, kBinFileMaxBytes, &text, why);
  if (outcome) *outcome = read;
  if (read != LMR::FileRead::Read) return false;
  QVariantList items;
  QString error;
  if (!LMR::parseBinFileText(text, items, &error)) {
    if (!error.isEmpty()) qDebug().noquote() << QStringLiteral("Failed to parse bin file: ") + error;
    return false;
  }
  // Without replace, the loaded items join those already there, though the bin still takes the
  // loaded file's name.
  if (replace) m_parts->view->removeAll();
  setBinNameFromPath(path);
  addBinItems(items);
  return true;
}

void LmrBrowser::addBinItems(QVariantList list) {
  m_parts->view->addBinItems(list);
  // Covers the whole bin, not just the new items. The repeats are harmless to folder watching,
  // since watchItem skips folders it already has.
  const QStringList paths = listOfItemPaths();
  for (const QString& path : paths) emit itemAdded(path);
}

// The item object of an item map: "file_path" and the column keys.
QVariantMap LmrBrowser::itemObjectForMap(const QVariantMap& map) {
  // The order is fixed: path first, then one value per table entry, matching the offset in
  // columnText. A missing key still adds an empty value, or later columns would shift.
  QVariantList values;
  values << map.value(QStringLiteral("file_path")).toString();
  for (int c = 0; c < LMR::BrowserColumnEntryTableSize; ++c) values << map.value(LMR::BrowserColumnEntryTable[c].key);
  return QVariantMap{{QStringLiteral("column_data"), values}};
}

void LmrBrowser::addBinItems(QVariantMap map) { addBinItems(QVariantList{itemObjectForMap(map)}); }

// Safe to repeat for the same id: the item is not added twice, but its row is selected and an
// existing file is checked again.
void LmrBrowser::addItemWithMap(QVariantMap map) {
  QString path = map.value(QStringLiteral("file_path")).toString();
  QString id = map.value(QStringLiteral("id")).toString();
  if (m_parts->view->itemWithItemId(id) == nullptr) addBinItems(map);
  if (QFileInfo::exists(path))
    m_parts->view->checkFileAtPath(id, path, true);
  else
    m_parts->view->selectRowMatchingPath(path);
  // Done for a missing file as well, so that fileTester runs when the file appears in its folder.
  watchItem(path);
}

// Updates each item with the old path, as one file may be in the bin more than once. The
// comparison is exact, so both paths must be spelled as the item has them.
void LmrBrowser::followMovedFile(QString from, QString to) {
  QList<LmrBrowserItem*> items;
  m_parts->view->listOfItems(nullptr, items);
  for (LmrBrowserItem* item : items) {
    if (item->data(0).toString() != from) continue;
    m_parts->view->realModel()->setItemPath(item, to);
    // Probed under the new path without selecting, so the user's selection does not jump.
    reloadClipInfo(columnText(item, LMR::BrowserColumnId), to, false);
  }
  watchItem(to);
}

void LmrBrowser::newBin() {
  // A bin whose save failed stays, so that nothing is lost.
  if (!saveBinIfNeeded()) return;
  newUntitledBin();
}

// Drops the items without asking; newBin saves first. The relative path is the mark of an unsaved
// bin that saveBinIfNeeded and loadLastBinFile test for, so it must not become absolute.
void LmrBrowser::newUntitledBin() {
  m_parts->view->removeAll();
  setCurrentBinFilePath(QStringLiteral("Untitled"));
  m_parts->binName->setText(QStringLiteral("Untitled"));
}

// Media information and the info panel.

QString LmrBrowser::pathOfSelectedItem() {
  LmrBrowserItem* item = m_parts->view->selectedItem();
  return item ? item->data(0).toString() : QString();
}

void LmrBrowser::reloadSelectedClipInfo() {
  // The current index belongs to the proxy and has to be mapped before the source model can find
  // its item.
  QModelIndex source = m_parts->view->mapToSource(m_parts->view->currentIndex());
  LmrBrowserItem* item = m_parts->model->selectedItem(source);
  if (item) reloadClipInfo(columnText(item, LMR::BrowserColumnId), item->data(0).toString(), true);
}

// Runs the probe on the global thread pool and returns at once; the result reaches the view
// through the signal. selectRow travels with the probe and comes back with its result.
void LmrBrowser::reloadClipInfo(QString itemId, QString path, bool selectRow) {
  auto* probe = new LmrBrowserInfoRunnable(itemId, path, selectRow);
  connect(probe, &LmrBrowserInfoRunnable::refreshInfoAtPath, m_parts->view, &LmrBrowserView::refreshInfoAtPath,
          Qt::UniqueConnection);
  QThreadPool::globalInstance()->start(probe, 0);
}

QString LmrBrowser::infoText() const { return m_parts->info->toPlainText(); }

QPixmap LmrBrowser::thumbnail() const { return m_parts->thumbnail->pixmap(); }

void LmrBrowser::updateItemInfo(LmrBrowserItem* specificItem) { updateItemInfo(specificItem, true); }

void LmrBrowser::updateImageFromPath(LmrBrowserItem* item) {
  QImage image;
  // Stays the key for null, for folders and for items that are not media; for media the file path
  // is the key.
  QString key = LmrDataSingleton::emptyThumbnailKey;
  if (item && !QFileInfo(item->data(0).toString()).isDir() &&
      isMediaGenre(LMR::genreForString(columnText(item, LMR::BrowserColumnGenre))))
    key = item->data(0).toString();
  LmrDataSingleton::instance()->image(key, image);
  m_parts->thumbnail->setPixmap(QPixmap::fromImage(image));
}

// A null item means the selected one for the text, but an empty picture if updateImage is set.
// updateEditInfo therefore passes null with false, to refresh the text and keep the thumbnail.
void LmrBrowser::updateItemInfo(LmrBrowserItem* specificItem, bool updateImage) {
  if (updateImage) updateImageFromPath(specificItem);
  LmrBrowserItem* item = specificItem ? specificItem : m_parts->view->selectedItem();
  m_parts->info->clear();
  QTextCursor* cursor = &m_parts->cursor;
  cursor->movePosition(QTextCursor::Start);
  if (item == nullptr) return;
  QString path = item->data(0).toString();
  int genre = LMR::genreForString(columnText(item, LMR::BrowserColumnGenre));
  // Asked of the disk, not of the genre column, so a folder that has gone is shown as an ordinary
  // item.
  bool folder = QFileInfo(path).isDir();
  if (folder) {
    addInfoLine(cursor, tr("Genre"), tr("Folder"));
  } else {
    QString type = columnText(item, LMR::BrowserColumnType);
    addInfoLine(cursor, tr("Type"), type.isEmpty() ? tr("unknown") : type);
    addInfoLine(cursor, tr("Path"), path);
  }
  if (folder) {
    addInfoLine(cursor, tr("Sub items"), item->childCount());
    return;
  }
  if (!isMediaGenre(genre)) return;
  for (int c = 0; c < LMR::BrowserColumnEntryTableSize; ++c) {
    const LMR::BrowserColumnEntry& entry = LMR::BrowserColumnEntryTable[c];
    const QString& key = entry.key;
    // Prefixes are tested, so whole families of columns drop out. Type has been shown already, the
    // streams get joined lines below, and the meta_ columns come last.
    if (key.isEmpty() || key == QLatin1String("id") || key.startsWith(QLatin1String("genre")) ||
        key.startsWith(QLatin1String("type")) || key.startsWith(QLatin1String("name")) ||
        key.startsWith(QLatin1String("video_")) || key.startsWith(QLatin1String("audio_")) ||
        key.startsWith(QLatin1String("meta_")))
      continue;
    // For clips with sound only, the duration is the one general column shown.
    if (genre == LMR::BrowserFileGenreAudio && key != QLatin1String("mark_duration")) continue;
    addInfoLine(cursor, entry.title, columnText(item, c));
  }
  if (genre != LMR::BrowserFileGenreAudio) {
    QString fourcc = columnText(item, LMR::BrowserColumnVideoFourcc);
    // Joins format and code in one line: H.264 with avc1 reads "H.264 (avc1)". Without a code the
    // brackets are left out.
    addInfoLine(cursor, tr("Video"),
                tr("%1 %2").arg(columnText(item, LMR::BrowserColumnVideoFormat),
                                fourcc.isEmpty() ? QString() : tr("(%1)").arg(fourcc)));
  }
  // arg() fills the lowest numbered marker, so a lone %2 works just as %1 would.
  if (!columnText(item, LMR::BrowserColumnAudioFourcc).isEmpty())
    addInfoLine(cursor, tr("Audio"), tr("%2").arg(columnText(item, LMR::BrowserColumnAudioFormat)));
  cursor->insertBlock();
  for (int c = 0; c < LMR::BrowserColumnEntryTableSize; ++c) {
    const LMR::BrowserColumnEntry& entry = LMR::BrowserColumnEntryTable[c];
    if (entry.key.startsWith(QLatin1String("meta_")) && !columnText(item, c).isEmpty())
      addInfoLine(cursor, entry.title, columnText(item, c));
  }
}

// Clip marks.

double LmrBrowser::rateOf(LmrBrowserItem* item) const {
  // Takes the number before the first space: "29.97 fps" gives 29.97. An empty or unreadable
  // column gives 0.0, which callers pass on to the timecode conversion.
  QString first = columnText(item, LMR::BrowserColumnRate).split(QLatin1Char(' ')).value(0);
  bool ok = false;
  double rate = first.toDouble(&ok);
  return ok ? rate : 0.0;
}

void LmrBrowser::editTimecodesForPath(QString path, long long& mediaIn, long long& mediaOut, long long& markIn,
                                      long long& markOut, bool& dropFrame, VyxTimeBase& timeBase) {
  LmrBrowserItem* item = m_parts->view->itemMatchingPath(path);
  // The outputs keep the caller's values, so callers set them to zero first.
  if (item == nullptr) return;
  double rate = rateOf(item);
  timeBase = LMR::timebaseForRate(rate);
  if (timeBase.GetVyxFrameRate() > 16) {
    // Time scale and rate are halved together so the time base and the parsed frames agree: a rate
    // of 50 that gets here becomes 25, one count for two clip frames.
    timeBase.SetFrameTimeScale(timeBase.GetFrameTimeScale() / 2);
    rate /= 2;
  }
  // Captures rate by reference, so it parses with the halved value if the step above ran.
  auto frame = [&](int column) { return (long long)uint32_t(LMR::frameForTimecode(columnText(item, column), rate)); };
  markIn = frame(LMR::BrowserColumnMarkIn);
  markOut = frame(LMR::BrowserColumnMarkOut);
  // Where the viewer counts in the clip's own frames, a mark set on an odd
  // frame of a frame pair is given back as set.
  if (timeBase == LMR::timebaseForRate(rateOf(item))) {
    const long long exactIn = exactMarkFrame(item, LMR::BrowserColumnMarkIn);
    const long long exactOut = exactMarkFrame(item, LMR::BrowserColumnMarkOut);
    // Frame 0 is a valid mark and -1 means there is no exact one, hence the test for zero or more.
    if (exactIn >= 0) markIn = exactIn;
    if (exactOut >= 0) markOut = exactOut;
  }
  mediaIn = frame(LMR::BrowserColumnMediaIn);
  mediaOut = frame(LMR::BrowserColumnMediaOut);
  // A semicolon in the timecode, as in 00:01:00;02, marks drop frame counting.
  dropFrame = columnText(item, LMR::BrowserColumnMediaOut).contains(QLatin1Char(';'));
}

// Replaces info with the bin's own record of the clip and shows that clip in the panel. For a path
// not in the bin, both stay as they were.
void LmrBrowser::loadEditInfo(LmrEditInfo& info) {
  QString path = info.filePath();
  LmrBrowserItem* item = m_parts->view->itemMatchingPath(path);
  if (item == nullptr) return;
  updateItemInfo(item, true);
  long long mediaIn = 0, mediaOut = 0, markIn = 0, markOut = 0;
  bool dropFrame = false;
  VyxTimeBase timeBase;
  editTimecodesForPath(path, mediaIn, mediaOut, markIn, markOut, dropFrame, timeBase);
  int genre = LMR::genreForString(columnText(item, LMR::BrowserColumnGenre));
  info = LmrEditInfo(EditInfoSourceBin, EditInfoChangedClip, genre, LMR::ViewerModeTransfer, path, mediaIn, mediaOut,
                     markIn, markOut, dropFrame, timeBase);
}

namespace {
// Slot of the stored frame number: 0 for the in mark, 1 for the out mark. Other columns, the
// duration among them, have none and give -1.
int markIndex(int column) {
  return column == LMR::BrowserColumnMarkIn ? 0 : column == LMR::BrowserColumnMarkOut ? 1 : -1;
}
}  // namespace

// Returns the stored frame number only if it still produces the column's text at the clip's rate.
// When the text has been changed by other means the number is out of date, and -1 sends the caller
// back to parsing.
long long LmrBrowser::exactMarkFrame(LmrBrowserItem* item, int column) const {
  const int which = markIndex(column);
  if (item == nullptr || which < 0 || item->markFrame(which) < 0) return -1;
  const QString text = columnText(item, column);
  char buffer[64] = {};
  VyxTimeCode(uint32_t(item->markFrame(which)))
      .QueryString(buffer, LMR::timebaseForRate(rateOf(item)), text.contains(QLatin1Char(';')));
  return text == QString::fromLatin1(buffer) ? item->markFrame(which) : -1;
}

// Prefers the stored frame and parses the text otherwise. An unknown path gives 0, which cannot be
// told apart from a mark on frame 0.
unsigned int LmrBrowser::tcFrameForPath(QString path, LMR::BrowserColumns column) {
  LmrBrowserItem* item = m_parts->view->itemMatchingPath(path);
  if (item == nullptr) return 0;
  const long long exact = exactMarkFrame(item, column);
  if (exact >= 0) return unsigned(exact);
  return unsigned(LMR::frameForTimecode(columnText(item, column), rateOf(item)));
}

bool LmrBrowser::setTcFrameForPath(QString path, unsigned int frame, LMR::BrowserColumns column) {
  LmrBrowserItem* item = m_parts->view->itemMatchingPath(path);
  if (item == nullptr) return false;
  VyxTimeBase timeBase = LMR::timebaseForRate(rateOf(item));
  // The old text decides the notation, so a drop frame column stays drop frame after the change.
  bool drop = columnText(item, column).contains(QLatin1Char(';'));
  char buffer[64] = {};
  VyxTimeCode(frame).QueryString(buffer, timeBase, drop);
  item->setData(column + 1, QString::fromLatin1(buffer));
  // Text and number are written together; exactMarkFrame trusts the number only while the two
  // agree.
  item->setMarkFrame(markIndex(column), frame);
  return true;
}

// False means the mark was already there or the path is not in the bin. It does not touch the
// duration; updateEditInfo does that separately.
bool LmrBrowser::setInPointForPath(QString path, unsigned int frame) {
  if (tcFrameForPath(path, LMR::BrowserColumnMarkIn) == frame) return false;
  bool changed = setTcFrameForPath(path, frame, LMR::BrowserColumnMarkIn);
  m_parts->view->updateView();
  return changed;
}

bool LmrBrowser::setOutPointForPath(QString path, unsigned int frame) {
  if (tcFrameForPath(path, LMR::BrowserColumnMarkOut) == frame) return false;
  bool changed = setTcFrameForPath(path, frame, LMR::BrowserColumnMarkOut);
  m_parts->view->updateView();
  return changed;
}

bool LmrBrowser::setDurationPointForPath(QString filePath, quint32 frame) {
  if (tcFrameForPath(filePath, LMR::BrowserColumnMarkDuration) == frame) return false;
  bool changed = setTcFrameForPath(filePath, frame, LMR::BrowserColumnMarkDuration);
  m_parts->view->updateView();
  return changed;
}

void LmrBrowser::updateEditInfo(const LmrEditInfo& info) {
  // Edits that came from the bin are ignored so they do not echo back, and marks are not written
  // while the mouse is still dragging.
  if (info.source() == EditInfoSourceBin || info.mouseDrag()) return;
  QString path = info.filePath();
  unsigned int in = 0, out = 0;
  switch (info.changed()) {
    case EditInfoChangedMarkIn:
      in = unsigned(info.markIn());
      out = tcFrameForPath(path, LMR::BrowserColumnMarkOut);
      setInPointForPath(path, in);
      // Both marks belong to the clip, hence the 1: in 10 and out 19 make a duration of 10.
      setDurationPointForPath(path, out - in + 1);
      break;
    case EditInfoChangedMarkOut:
      in = tcFrameForPath(path, LMR::BrowserColumnMarkIn);
      out = unsigned(info.markOut());
      setOutPointForPath(path, out);
      setDurationPointForPath(path, out - in + 1);
      break;
    case EditInfoChangedMarkInKeepDuration: {
      in = unsigned(info.markIn());
      unsigned int duration = tcFrameForPath(path, LMR::BrowserColumnMarkDuration);
      setInPointForPath(path, in);
      // Moves the out mark to keep the length: in 50 with a duration of 10 gives out 59. The
      // duration column needs no change.
      setOutPointForPath(path, in + duration - 1);
      break;
    }
    case EditInfoChangedMarks:
      in = unsigned(info.markIn());
      out = unsigned(info.markOut());
      setInPointForPath(path, in);
      setOutPointForPath(path, out);
      setDurationPointForPath(path, out - in + 1);
      break;
    default: return;
  }
  // Shows the new marks of the selected item and leaves the thumbnail alone, since the clip has
  // not changed.
  updateItemInfo(nullptr, false);
}

// Follows a clip chosen elsewhere; a path not in the bin clears the selection. It does nothing
// while treeItemDoubleClicked is emitting.
void LmrBrowser::matchSelection(QString filePath) {
  if (!m_selectionSync) return;
  if (!m_parts->view->selectRowMatchingPath(filePath) && m_parts->view->selectionModel())
    m_parts->view->selectionModel()->clearSelection();
}

// Adds the clip without looking for its id, unlike addItemWithMap. The file may not exist yet; the
// row is selected either way, so the check that follows need not select it.
void LmrBrowser::handleLoggedClip(QVariantMap map) {
  addBinItems(map);
  QString path = map.value(QStringLiteral("file_path")).toString();
  m_parts->view->selectRowMatchingPath(path);
  if (QFileInfo::exists(path))
    m_parts->view->checkFileAtPath(map.value(QStringLiteral("id")).toString(), path, false);
}

// Folder watching.

void LmrBrowser::watchItem(QString filePath) {
  QString folder = QFileInfo(filePath).dir().path();
  if (m_watchedFolders.contains(folder)) return;
  // addPath also returns false for a folder already watched, so the monitor's own list is asked as
  // well. A folder that could not be watched is not recorded, and the next item in it tries again.
  if (m_folderMonitor.addPath(folder) || m_folderMonitor.directories().contains(folder)) m_watchedFolders.insert(folder);
}

void LmrBrowser::unwatchItem(QString) {}

void LmrBrowser::handleItemAdded(QString filePath) { watchItem(filePath); }

// Passes the view's signal on to listeners of the window.
void LmrBrowser::handleItemRemoved(QString filePath) {
  emit itemRemoved(filePath);
  unwatchItem(filePath);
}

void LmrBrowser::folderChanged(const QString&) {
  m_fileTestTimer.setInterval(500);
  // Starting a running timer begins the wait anew, so a burst becomes one test: changes at 0, 200
  // and 400 ms lead to a single run at about 900 ms.
  m_fileTestTimer.start();
}

// Compares each item with the disk, whichever folder changed, and probes only those whose state
// differs.
void LmrBrowser::fileTester() {
  QList<LmrBrowserItem*> items;
  m_parts->view->listOfItems(nullptr, items);
  for (LmrBrowserItem* item : items) {
    // Anything but "No" counts as online, an empty column included, so an item still waiting for
    // its first probe is not probed again while its file is there.
    bool wasOnline = columnText(item, LMR::BrowserColumnOnline) != QLatin1String("No");
    QString path = item->data(0).toString();
    bool present = QFileInfo::exists(path);
    if (present != wasOnline) reloadClipInfo(columnText(item, LMR::BrowserColumnId), path, false);
  }
}
