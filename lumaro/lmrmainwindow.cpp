/*
 * Builds and runs the main window: a bin on the left, a viewer on the right, the menus, the log
 * window and the scripting server. The saved workspace is read first, because its widths and
 * viewer mode feed the interface made next, and the menu follows because its actions connect to
 * the bin. Later, menu entries, preference changes and script requests mostly end in calls to the
 * viewer or the bin. The menu, the activation events and the scripts share one device index.
 * Closing ends a capture before the workspace and the bin are saved.
 */
#include "lmrmainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>
#include <string>

#include "json.h"
#include "lmraboutbox.h"
#include "lmrbatchcapture.h"
#include "lmrbinwindow.h"
#include "lmrdatasingleton.h"
#include "lmrfilesafety.h"
#include "lmrlogwindow.h"
#include "lmrpreferences.h"
#include "lmrtransport.h"
#include "lmrutils.h"
#include "lmrviewer.h"
#include "lmrviewerstate.h"
#include "lmrwindowsize.h"
#include "lmrworkspacefile.h"
#include "streamsdataedit.h"
#include "streamsdevicefactory.h"
#include "vyxcontrols.h"
#include "vyxdebug.h"
#include "vyxmenu.h"
#include "vyxplatform.h"
#include "vyxprocess.h"

// One for the class, not one per window. It is null until showLogger makes the log window and null
// again once the destructor has deleted it.
LmrLogger* LmrMainWindow::_logger = nullptr;

namespace {

// Guards gNotices, which noticeToLog fills while flushNotices may be emptying it on another
// thread.
std::mutex gNoticeLock;
QStringList gNotices;  // told, and not yet in the log window

// Hands what is in waiting to the log window, once it is made.
void flushNotices() {
  LmrLogger* logger = LmrMainWindow::loggerControl();
  // Without a log window the lines stay queued; showLogger calls this again once it has made one.
  if (!logger) return;
  QStringList lines;
  {
    std::lock_guard<std::mutex> guard(gNoticeLock);
    // The swap keeps the lock short. The lines are logged after it is released, so a notice raised
    // during logging can take the same lock without a deadlock.
    lines.swap(gNotices);
  }
  for (const QString& line : lines) logger->log(line);
}

// A refusal the platform tells (a library not loaded) also goes to the log
// window, from any thread.
void noticeToLog(const std::string& line) {
  {
    std::lock_guard<std::mutex> guard(gNoticeLock);
    gNotices << QString::fromStdString(line);
    // At most 200 lines wait: the 201st pushes out the oldest, so a log window that is not opened
    // does not let the list grow without end.
    if (gNotices.size() > 200) gNotices.removeFirst();
  }
  // The queued call runs flushNotices on the application's thread, whichever thread brought the
  // notice. Without an application object the line simply stays in the list.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &flushNotices, Qt::QueuedConnection);
}

}  // namespace


namespace {

// Set when the box about a missing device has been shown, so that further changes to index -1 stay
// quiet. Choosing an index of 0 or more clears it, and the next loss is told again.
bool sbNotifiedOfNullDevice = false;
// The bin's width before setBinVisible hid it. It starts at 1, so a bin that has been shut in some
// other way still comes back wider than zero.
int lastBinSize = 1;

QString term(const char* key) { return LMR::termDB[QString::fromLatin1(key)]; }

}  // namespace

// Holds the window's parts as plain pointers. The destructor deletes the batch dialog, bin, viewer
// and splitter by hand, because their order matters.
struct LmrMainWindow::Private {
  // Borrowed from the caller and not deleted here; null when the window is made without a splash.
  QSplashScreen* splash = nullptr;
  QSplitter* splitter = nullptr;
  LmrBrowser* browser = nullptr;
  LmrViewer* viewer = nullptr;
  // One batch dialog at a time: replaceBatchCapture deletes the former one before it stores the
  // next.
  LmrBatchCapture* batchCapture = nullptr;
  VyxSegmentControl* modeSegment = nullptr;
  QLineEdit* clipNameEdit = nullptr;
  VyxMenu* deviceMenu = nullptr;
  // Closed by a script (or another caller nobody answers for).
  bool unattendedClose = false;
  // What the start found wrong with the workspace, told once the window is
  // up and requests are answered.
  QString startNotice;
  // The device was given up while Lumaro was in the background.
  bool releasedInBackground = false;
};

// An index out of range gives an empty name, because the buffer starts zeroed and is then not
// filled.
QString deviceNameForIndex(int index) {
  char buffer[64] = {};
  if (index >= 0 && static_cast<unsigned>(index) < StreamsDeviceFactory::QueryComponentCount())
    StreamsDeviceFactory::QueryComponentName(buffer, sizeof buffer, static_cast<unsigned>(index));
  buffer[sizeof buffer - 1] = 0;
  // A name that fills all 63 usable bytes may have been cut off, perhaps inside a UTF-8 character,
  // so it is given up for an empty one. A name of 62 bytes still passes.
  QString name = qstrlen(buffer) >= sizeof buffer - 1 ? QString() : QString::fromUtf8(buffer);
  return name.replace(QStringLiteral("BRODA"), QStringLiteral("PELM"), Qt::CaseSensitive);
}

QStringList dialvoProgramCandidates(const QString& ownFolder) {
  // Installed beside Lumaro, or Dialvo's place in the build tree.
  const QString candidates[] = {ownFolder + QStringLiteral("/dialvo"),
                                ownFolder + QStringLiteral("/../dialvo/src/dialvo")};
  QStringList found;
  for (const QString& candidate : candidates) {
    const QFileInfo info(candidate);
    // The order of the candidates is kept, so a program beside Lumaro comes before one in the
    // build tree. The canonical path has its ".." parts and symbolic links resolved.
    if (info.isFile() && info.isExecutable()) found << info.canonicalFilePath();
  }
  return found;
}

LmrMainWindow::LmrMainWindow(QSplashScreen* splash, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), d_(std::make_unique<Private>()) {
  VyxDebug::Open();
  // Shift held at the start wipes the stored settings. This has to come before the preferences,
  // the server address and the last bin are read from them further down; sync writes the cleared
  // state out at once.
  if (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
    QSettings settings;
    settings.clear();
    settings.sync();
  }
  LmrPreferences::logDroppedSettings();
  d_->splash = splash;
  setWindowTitle(term("full_app_name"));
  _logger = nullptr;
  server_ = std::make_unique<LmrScriptingServer>(this);
  // Started by the program (with a splash), requests wait until the event
  // loop runs: a command served before it, such as a quit, would be lost.
  if (splash) server_->holdRequests(true);

  if (!loadWorkspace(workspacePath())) {
    resize(LMR::Size::workspaceDefault);
    LMR::centerWindowOntoMainScreen(this);
  }
  initMainInterface();
  showSplashMessage(tr("Loading Menu ..."), Qt::AlignCenter | Qt::AlignBottom, Qt::white);
  initMenu();
  LmrDataSingleton::instance()->connectToLog(loggerControl());
  // From here on platform notices go into the waiting list, even though no log window has been
  // made yet.
  vyxplatform::SetNoticeSink(&noticeToLog);
  showSplashMessage(tr("Loading Preferences ..."), Qt::AlignCenter | Qt::AlignBottom, Qt::white);
  LmrPreferences::updatePreferredCodecsForFourccFromSettings();
  // Made here, the dialog starts the scripting server when it is enabled.
  LmrPreferences::instance(this)->setVisible(false);
  // The test for a running server avoids a second start when making the dialog has already started
  // it.
  if (LmrPreferences::scriptingEnabled() && !server_->running()) scriptingServerStart();
  const QString lastBin = QSettings().value(term("prefs_last_bin_file"), QString()).toString();
  if (d_->browser) d_->browser->loadLastBinFile(lastBin);
  // What the bin held when Lumaro last ended without saving it.
  if (d_->browser) d_->browser->restoreRecoveryCopy();
  // Started by the program, startupFinished shows them once requests flow.
  if (!splash) {
    // A zero timer fires from the event loop, so the box opens after the constructor has returned
    // and not in the middle of it.
    QTimer::singleShot(0, this, &LmrMainWindow::showStartNotice);
    if (d_->browser) QTimer::singleShot(0, d_->browser, &LmrBrowser::showStartNotice);
  }
}

// Ends the hold that the constructor puts on requests when it is given a splash.
void LmrMainWindow::startupFinished() {
  server_->holdRequests(false);
  // After the release: requests are served while the boxes are open.
  QMetaObject::invokeMethod(this, &LmrMainWindow::showStartNotice, Qt::QueuedConnection);
  if (d_->browser) QMetaObject::invokeMethod(d_->browser, &LmrBrowser::showStartNotice, Qt::QueuedConnection);
}

void LmrMainWindow::showStartNotice() {
  // The text is taken and cleared before the box opens. The box runs its own event loop, and a
  // second call during it would otherwise show the same text again.
  const QString text = d_->startNotice;
  d_->startNotice.clear();
  if (!text.isEmpty()) QMessageBox::warning(this, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

LmrMainWindow::~LmrMainWindow() {
  // Stopped first, so that no script request arrives while the parts it would use are being
  // deleted.
  scriptingServerStop();
  // The device is shut down while the viewer that holds it still exists.
  if (d_->viewer) d_->viewer->shutdownDevice(-1);
  // The mode segment outlives the viewer here, so it is cut off from this window first; a late
  // change of segment then does not reach viewerModeSegmentChanged.
  d_->modeSegment->disconnect(this);
  // The dialog was given the viewer's pointer and reports to the bin, so it goes before both.
  delete d_->batchCapture;
  d_->batchCapture = nullptr;
  if (d_->browser) d_->browser->disconnect(this);
  // The bin and the viewer sit under the splitter. Deleting a widget takes it out of its parent,
  // so the splitter does not delete them again below.
  delete d_->browser;
  d_->browser = nullptr;
  delete d_->viewer;
  d_->viewer = nullptr;
  if (_logger) {
    // Disconnected before it is deleted, so that nothing logs to a window that is gone.
    LmrDataSingleton::instance()->connectToLog(nullptr);
    delete _logger;
    _logger = nullptr;
  }
  // Takes along what is left under the splitter, the mode segment and the clip name field
  // included.
  delete d_->splitter;
  d_->splitter = nullptr;
}

QString LmrMainWindow::workspacePath() {
  // The three terms are joined as they are, so a folder separator or the dot of the extension has
  // to be part of the terms themselves.
  return term("path_to_store_workspaces") + term("workspace_last_file") + term("workspace_file_ext");
}

void LmrMainWindow::showSplashMessage(const QString& text, int alignment, const QColor& color) {
  // Without a splash this does nothing, so the start steps can call it unasked.
  if (d_->splash) d_->splash->showMessage(text, alignment, color);
}

void LmrMainWindow::setMainWindowTitle(QString deviceName) {
  setWindowTitle(QStringLiteral("%1 - %2").arg(deviceName, term("full_app_name")));
}

// Makes the two panes and wires them together. Most widgets start without a parent and get one
// when a layout or the splitter takes them in; setCentralWidget then puts the whole tree under the
// window. The bin and the mode segment come before the viewer, whose constructor takes both.
void LmrMainWindow::initMainInterface() {
  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);

  auto* left = new QWidget;
  left->setContentsMargins(0, 0, 0, 0);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(7, 7, 0, 7);
  auto* right = new QWidget;
  right->setContentsMargins(0, 0, 0, 0);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 7, 7, 7);

  showSplashMessage(tr("Loading Bin ..."), Qt::AlignCenter | Qt::AlignBottom, Qt::white);
  d_->browser = new LmrBrowser(nullptr, Qt::WindowFlags());
  d_->browser->setContentsMargins(0, 0, 0, 0);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 2, 0);
  d_->modeSegment = new VyxSegmentControl(nullptr, 95);
  d_->modeSegment->setContentsMargins(0, 0, 0, 0);
  d_->modeSegment->appendSegment(term("viewer_capture_mode_label"), 95, 0);
  d_->modeSegment->appendSegment(term("viewer_playback_mode_label"), 97, 0);
  d_->modeSegment->appendSegment(term("viewer_output_mode_label"), 122, 0);
  d_->clipNameEdit = new QLineEdit;
  d_->clipNameEdit->setObjectName(QStringLiteral("lineEditThatActsLikeLabelBright"));
  d_->clipNameEdit->setContentsMargins(0, 0, 0, 0);
  d_->clipNameEdit->setMinimumWidth(50);
  d_->clipNameEdit->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  d_->clipNameEdit->setReadOnly(true);
  d_->clipNameEdit->setFocusPolicy(Qt::NoFocus);
  bar->addWidget(d_->modeSegment, 0, Qt::AlignLeft);
  bar->addWidget(d_->clipNameEdit, 1);

  showSplashMessage(tr("Loading Viewer ..."), Qt::AlignCenter | Qt::AlignBottom, Qt::white);
  // The factory's default is preferred. If it gives a negative index although devices are there,
  // the first one is used: -1 with two devices becomes 0. With no device at all the index stays
  // negative.
  deviceIndex_ = StreamsDeviceFactory::QueryComponentDefault(true);
  if (deviceIndex_ < 0 && StreamsDeviceFactory::QueryComponentCount() > 0) deviceIndex_ = 0;
  d_->viewer = new LmrViewer(d_->browser, d_->modeSegment, nullptr, Qt::WindowFlags(), deviceIndex_,
                             LMR::ViewerMode(initialViewerMode));
  d_->browser->setViewer(d_->viewer);
  // The viewer may settle on another mode than the one asked for, so its real mode is read back
  // and shown. The segment's signal is connected further down, so setting it here does not call
  // viewerModeSegmentChanged.
  initialViewerMode = d_->viewer->viewerMode();
  d_->modeSegment->setCurrentSegment(initialViewerMode);

  leftLayout->addWidget(d_->browser, 1);
  rightLayout->addLayout(bar, 0);
  rightLayout->addWidget(d_->viewer, 1);

  d_->splitter = new QSplitter(Qt::Horizontal);
  d_->splitter->setContentsMargins(0, 0, 0, 0);
  d_->splitter->addWidget(left);
  d_->splitter->addWidget(right);
  // With stretch 0 for the bin and 1 for the viewer, a change of the window's width goes to the
  // viewer.
  d_->splitter->setStretchFactor(0, 0);
  d_->splitter->setStretchFactor(1, 1);
  centralLayout->addWidget(d_->splitter);
  setCentralWidget(central);

  connect(d_->browser, &LmrBrowser::itemDoubleClicked, this, &LmrMainWindow::doubleClickFromBrowser);
  connect(d_->browser, &LmrBrowser::batchCapture, this, &LmrMainWindow::handleBatchCapture);
  connect(d_->browser, &LmrBrowser::itemRemoved, d_->viewer, &LmrViewer::itemRemovedFromBin);
  connect(d_->viewer, &LmrViewer::changedClipName, d_->clipNameEdit, &QLineEdit::setText);
  connect(d_->viewer, &LmrViewer::changedModeTargetClip, d_->browser, &LmrBrowser::matchSelection);
  connect(d_->viewer, &LmrViewer::newLoggedClip, d_->browser, &LmrBrowser::handleLoggedClip);
  // A take the bin is to get is in the bin's recovery copy from its start.
  if (LmrTransport* transport = d_->viewer->transport())
    connect(transport, &LmrTransport::captureStarted, d_->browser, [this, transport] {
      // The bin is the connection's context object, so the connection ends with it. State and
      // preference are read when a capture starts, not when the window is built.
      LmrViewerState* state = d_->viewer->viewerState();
      if (!LmrPreferences::loadClipIntoBinAfterCapture() || state->deckRemote) return;
      QVariantMap map;
      transport->buildClipRecord(map);
      const QFileInfo movie(state->clipPath());
      // A take that is no sequence is entered under its one movie file, with the absolute path and
      // the file name. A sequence, or a take without a path, keeps what buildClipRecord put in the
      // map.
      if (map.value(QStringLiteral("sequence")).toString() != QLatin1String("Yes") && !state->clipPath().isEmpty()) {
        map[QStringLiteral("file_path")] = movie.absoluteFilePath();
        map[QStringLiteral("name")] = movie.fileName();
      }
      d_->browser->setRecordingTake(map);
    });
  connect(this, &LmrMainWindow::viewerSettingsVisibilityRequested, d_->viewer, &LmrViewer::setViewerSettingsVisible);
  connect(d_->modeSegment, qOverload<int>(&VyxSegmentControl::currentSegmentChanged), this,
          &LmrMainWindow::viewerModeSegmentChanged);

  // The right pane has the mode bar above the viewer. The left one gets an empty strip of that
  // bar's height plus 6 pixels, so that the bin starts roughly level with the viewer. The bar must
  // be filled by now, or its size hint would be too small.
  leftLayout->insertSpacing(0, rightLayout->itemAt(0)->sizeHint().height() + 6);
  // QSplitter spreads any missing or spare space by the weight of these sizes, so they act as a
  // ratio when they do not add up to its real width.
  d_->splitter->setSizes({binWidth, viewerWidth});
}

// Runs after initMainInterface: the file entries connect straight to the bin, and the device
// entries need the index chosen there.
void LmrMainWindow::initMenu() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(term("menu_file"));
  QAction* newBin = file->addAction(term("new_bin"));
  newBin->setShortcut(QKeySequence(term("new_bin_key")));
  connect(newBin, &QAction::triggered, d_->browser, &LmrBrowser::newBin);
  file->addSeparator();
  QAction* openBin = file->addAction(term("open_bin"));
  openBin->setShortcut(QKeySequence(term("open_bin_key")));
  connect(openBin, &QAction::triggered, d_->browser, &LmrBrowser::openBin);
  QAction* import = file->addAction(term("menu_import_file_to_bin"));
  import->setShortcut(QKeySequence(term("menu_import_file_to_bin_key")));
  connect(import, &QAction::triggered, d_->browser, &LmrBrowser::importFiles);
  file->addSeparator();
  QAction* saveBin = file->addAction(term("save_bin"));
  saveBin->setShortcut(QKeySequence(term("save_bin_key")));
  connect(saveBin, &QAction::triggered, d_->browser, &LmrBrowser::saveBin);
  connect(file->addAction(term("save_bin_as")), &QAction::triggered, d_->browser, &LmrBrowser::saveBinAs);
  file->addSeparator();
  connect(file->addAction(term("menu_launch_vyx_dialvo")), &QAction::triggered, this,
          &LmrMainWindow::openExternalDialvo);
  connect(file->addAction(term("menu_preferences")), &QAction::triggered, this, &LmrMainWindow::openPreferences);
  file->addSeparator();
  connect(file->addAction(tr("E&xit")), &QAction::triggered, this, &QWidget::close);

  QMenu* view = bar->addMenu(term("menu_view"));
  // Each row becomes one action, and the row of null pointers becomes a separator. The three mode
  // rows share toggleViewerMode, which tells them apart by their shortcuts, so the key terms
  // decide the mode as well as the key.
  struct Entry {
    const char* text;
    const char* key;
    void (LmrMainWindow::*slot)();
  } entries[] = {
      {"menu_toggle_fullscreen", "menu_toggle_fullscreen_key", &LmrMainWindow::toggleFullscreen},
      {"menu_toggle_viewer_settings", "menu_toggle_viewer_settings_key", &LmrMainWindow::toggleViewerSettings},
      {"menu_toggle_bin", "menu_toggle_bin_key", &LmrMainWindow::toggleBin},
      {nullptr, nullptr, nullptr},
      {"menu_toggle_capture_mode", "menu_toggle_capture_key", &LmrMainWindow::toggleViewerMode},
      {"menu_toggle_playback_mode", "menu_toggle_playback_key", &LmrMainWindow::toggleViewerMode},
      {"menu_toggle_output_mode", "menu_toggle_output_key", &LmrMainWindow::toggleViewerMode},
  };
  for (const Entry& entry : entries) {
    if (!entry.text) {
      view->addSeparator();
      continue;
    }
    QAction* action = view->addAction(term(entry.text));
    action->setShortcut(QKeySequence(term(entry.key)));
    connect(action, &QAction::triggered, this, entry.slot);
  }
  view->addSeparator();
  connect(view->addAction(term("logger")), &QAction::triggered, this, &LmrMainWindow::showLogger);

  d_->deviceMenu = new VyxMenu(term("menu_device"), this);
  bar->addMenu(d_->deviceMenu);
  const int count = deviceCount();
  for (int i = 0; i < count; ++i) {
    // The action's data carries the device index, which deviceMenuChanged reads back; the \"no
    // device\" entry below carries -1.
    QAction* action = d_->deviceMenu->addAction(::deviceNameForIndex(i), QVariant(static_cast<unsigned>(i)));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, qOverload<>(&LmrMainWindow::deviceMenuChanged));
    if (i == deviceIndex_) {
      action->setChecked(true);
      setMainWindowTitle(action->text());
    }
  }
  if (count > 0) d_->deviceMenu->addSeparator();
  QAction* none = d_->deviceMenu->addAction(QStringLiteral("no device"), QVariant(-1));
  none->setCheckable(true);
  none->setChecked(deviceIndex_ == -1);
  connect(none, &QAction::triggered, this, qOverload<>(&LmrMainWindow::deviceMenuChanged));

  QMenu* help = bar->addMenu(term("menu_help"));
  connect(help->addAction(term("menu_vyx_software_site")), &QAction::triggered, this,
          &LmrMainWindow::openSoftwareSite);
  connect(help->addAction(term("menu_about")), &QAction::triggered, this, &LmrMainWindow::openAbout);
}

VyxMenu* LmrMainWindow::deviceMenu() const { return d_->deviceMenu; }
VyxSegmentControl* LmrMainWindow::modeSegment() const { return d_->modeSegment; }
QSplitter* LmrMainWindow::splitter() const { return d_->splitter; }
LmrBrowser* LmrMainWindow::browser() const { return d_->browser; }
LmrViewer* LmrMainWindow::viewer() const { return d_->viewer; }
LmrBatchCapture* LmrMainWindow::batchCaptureDialog() const { return d_->batchCapture; }

int LmrMainWindow::deviceCount() const { return static_cast<int>(StreamsDeviceFactory::QueryComponentCount()); }

// A bin is hidden when its width is zero. There is no separate flag, so one that the user has
// dragged shut counts as hidden too.
bool LmrMainWindow::binVisible() const { return d_->splitter && d_->splitter->sizes().value(0) != 0; }

void LmrMainWindow::setBinVisible(bool visible) {
  if (!d_->splitter) return;
  const QList<int> sizes = d_->splitter->sizes();
  // With widths 300 and 900, hiding gives 0 and 1200 and remembers 300, and showing gives 300 and
  // 900 again. Asking for the state the bin already has changes nothing, so the remembered width
  // is not overwritten with zero.
  const int first = sizes.value(0), total = first + sizes.value(1);
  if (first != 0 && !visible) {
    lastBinSize = first;
    d_->splitter->setSizes({0, total});
  } else if (first == 0 && visible) {
    d_->splitter->setSizes({lastBinSize, total - lastBinSize});
  }
}

void LmrMainWindow::toggleBin() { setBinVisible(!binVisible()); }

// Flips the full-screen bit alone, so a maximized window is still marked as maximized when it
// comes back.
void LmrMainWindow::toggleFullscreen() { setWindowState(windowState() ^ Qt::WindowFullScreen); }

void LmrMainWindow::toggleViewerSettings() {
  if (hasViewer()) emit viewerSettingsVisibilityRequested(!viewerSettingsVisible());
}

void LmrMainWindow::showLogger() {
  // The window is made on first use and kept afterwards. It is stored and connected before
  // flushNotices, which looks it up and hands over the lines that have waited until now.
  if (!_logger) {
    _logger = new LmrLogger(this);
    LmrDataSingleton::instance()->connectToLog(_logger);
    flushNotices();
  }
  _logger->show();
  _logger->raise();
}

void LmrMainWindow::connectToLogger(StreamsLib* lib) {
  // Slot 0 is the one disconnectFromLogger frees again. Without a log window the module stays
  // unconnected.
  if (lib && _logger) lib->Connect(*_logger, 0);
}

void LmrMainWindow::disconnectFromLogger(StreamsLib* lib) {
  if (lib) lib->Disconnect(0);
}

// sender() is valid here because this runs as a slot of the clicked action.
void LmrMainWindow::deviceMenuChanged() { deviceMenuChanged(qobject_cast<QAction*>(sender())); }

void LmrMainWindow::deviceMenuChanged(QAction* action) {
  // Without an action the index stays -1, which means no device; the menu's marks and the title
  // are then left alone, but the change is still made.
  int index = -1;
  if (action) {
    index = action->data().toInt();
    // A click toggles a checkable action, so choosing the current device again would uncheck it.
    // All marks are cleared and the chosen one is set again by its data.
    d_->deviceMenu->setAllItemsChecked(false);
    d_->deviceMenu->setMatchingItemChecked(action->data(), true, false);
    if (index >= 0)
      setMainWindowTitle(action->text());
    else
      setWindowTitle(term("full_app_name"));
  }
  // Forced: a choice in the menu counts even during a capture or with the preference to hold the
  // device.
  changeDeviceTo(index, true);
}

void LmrMainWindow::changeDeviceTo(int index, bool force) {
  // Unforced calls come from activation and from scripts. They stop here when the preference keeps
  // the device in the background, since it was not given up, or while a capture is using it.
  if ((LmrPreferences::holdDeviceWhenInBackground() || LmrDataSingleton::capturing()) && !force) return;
  // A recording ends before its device goes: the rebuilt clip would be
  // opened for writing over it.
  if (LmrDataSingleton::capturing() && d_->viewer) d_->viewer->stop(QString());
  // Also called with the index already in use, which is how a changed preference or an activation
  // sets the device up again.
  if (d_->viewer) d_->viewer->startupDevice(index);
  // Until a device is had again, the one given up in the background is missed.
  if (index != deviceIndex_ || (d_->viewer && d_->viewer->viewerState()->device() != nullptr))
    d_->releasedInBackground = false;
  deviceIndex_ = index;
  if (deviceIndex_ == -1 && !sbNotifiedOfNullDevice) {
    sbNotifiedOfNullDevice = true;
    QMessageBox::information(QApplication::activeWindow(), QCoreApplication::applicationName(),
                             tr("No Vyx Device has been detected.\n\nMany functions will be disabled. Check that "
                                "your Vyx Device is properly connected, and the latest Vyx driver software is "
                                "installed.\n\nAlso, make sure your device is not in use by another application."),
                             QMessageBox::Ok, QMessageBox::NoButton);
  } else if (deviceIndex_ >= 0) {
    sbNotifiedOfNullDevice = false;
  }
}

void LmrMainWindow::attemptToAcquireDevice(int index) { changeDeviceTo(index, false); }

void LmrMainWindow::attemptToReleaseDevice(int) {
  // Nothing is given up when the preference says to hold the device or while a capture is running.
  // The index is not used, since the viewer has just the one device.
  if (LmrPreferences::holdDeviceWhenInBackground() || LmrDataSingleton::capturing() || !hasViewer()) return;
  // A device set up as gone is not held: there is nothing to give up.
  if (d_->viewer->viewerState()->device() == nullptr && d_->viewer->viewerState()->deviceAbsent()) return;
  // deviceIndex_ stays as it is, so the next activation asks for the same device again.
  d_->viewer->shutdownDevice(-1);
  // scriptStartRecord reads this to say that Lumaro itself let the device go, and not that it was
  // unplugged.
  d_->releasedInBackground = true;
}

void LmrMainWindow::releaseDeviceIfInBackground() {
  // A deactivation during a capture leaves the device held. Called after the capture, this gives
  // it up if Lumaro is still not the active application.
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) attemptToReleaseDevice(deviceIndex_);
}

bool LmrMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Leaving Lumaro for another application offers the device to others, and coming back takes it
  // again. Both calls are the careful kind that respect the preference and a running capture, and
  // the event is passed on either way.
  if (event->type() == QEvent::ApplicationDeactivate)
    attemptToReleaseDevice(deviceIndex_);
  else if (event->type() == QEvent::ApplicationActivate)
    attemptToAcquireDevice(deviceIndex_);
  return QMainWindow::eventFilter(watched, event);
}

void LmrMainWindow::toggleViewerMode() {
  auto* action = qobject_cast<QAction*>(sender());
  if (!action) return;
  // The mode comes from the shortcut's digit: \"Ctrl+2\" becomes \"2\" and then mode 1. A shortcut
  // that leaves anything but 1, 2 or 3 is ignored, so changing the key terms changes what the
  // entries do.
  QString text = action->shortcut().toString(QKeySequence::PortableText);
  text.remove(QStringLiteral("Ctrl+"));
  bool ok = false;
  const int mode = text.toInt(&ok, 10) - 1;
  if (ok && mode >= 0 && mode <= 2 && d_->viewer) d_->viewer->setViewerMode(LMR::ViewerMode(mode));
}

void LmrMainWindow::viewerModeSegmentChanged(int mode) {
  // The comparison ends the round trip when the segment is merely set to follow a mode that the
  // viewer already has.
  if (!hasViewer() || mode == viewerMode()) return;
  d_->viewer->setViewerMode(LMR::ViewerMode(mode));
}

void LmrMainWindow::doubleClickFromBrowser(const LmrEditInfo& info, LMR::BrowserFileGenre genre) {
  switch (genre) {
    case LMR::BrowserFileGenreVideo:
    case LMR::BrowserFileGenreAudioVideo:
    case LMR::BrowserFileGenreAudio:
      if (d_->viewer) {
        // The viewer is put into playback before it gets the clip, so the clip is not handed to it
        // in capture or output mode.
        d_->viewer->setViewerToPlayback();
        d_->viewer->changedEditInfo(info);
      }
      break;
    case LMR::BrowserFileGenreEdl:
      // Shown without blocking, unlike handleBatchCapture, so the dialog stays in d_->batchCapture
      // until another replaces it or the window goes.
      replaceBatchCapture(new LmrBatchCapture(this, d_->viewer, info.filePath(), Qt::WindowFlags()))->show();
      break;
    default:
      break;
  }
}

void LmrMainWindow::handleBatchCapture(StreamsDataEdl* edl) {
  LmrBatchCapture* dialog = replaceBatchCapture(new LmrBatchCapture(this, d_->viewer, edl, Qt::WindowFlags()));
  // exec runs its own event loop, so another batch can be opened before it returns.
  // replaceBatchCapture has then deleted this dialog, and the pointer may be compared but not
  // used.
  dialog->exec();
  // A later dialog may have replaced this one meanwhile.
  if (d_->batchCapture == dialog) {
    d_->batchCapture = nullptr;
    delete dialog;
  }
}

LmrBatchCapture* LmrMainWindow::replaceBatchCapture(LmrBatchCapture* dialog) {
  // The new dialog is already built when the old one is deleted here. From now on the window owns
  // it, and what it captures or moves is passed on to the bin.
  delete d_->batchCapture;
  d_->batchCapture = dialog;
  connect(dialog, &LmrBatchCapture::addItemToBin, d_->browser, &LmrBrowser::addItemWithMap);
  connect(dialog, &LmrBatchCapture::movieSetAside, d_->browser, &LmrBrowser::followMovedFile);
  return dialog;
}

void LmrMainWindow::setModeSegment(int segment) { d_->modeSegment->setCurrentSegment(segment); }

void LmrMainWindow::closeMainWindow() {
  // Nobody is there to answer a save dialog: the bin is kept without one.
  d_->unattendedClose = true;
  // close() runs closeEvent before it returns, so the workspace and the bin are dealt with before
  // the quit is asked for.
  close();
  // Another window left open (a message box) would keep the process alive.
  QCoreApplication::quit();
}

bool LmrMainWindow::saveBinToDisk() {
  if (!d_->browser) return true;
  const bool saved = d_->browser->saveBinForQuit(d_->unattendedClose);
  // With a user present the result is true whatever the bin reported; an unattended close passes
  // the bin's own result on.
  return d_->unattendedClose ? saved : true;
}

void LmrMainWindow::closeEvent(QCloseEvent* event) {
  // A batch is stopped by its dialog, which settles its rows (and reports
  // its whole movies to the bin) before the bin is saved.
  if (d_->batchCapture) d_->batchCapture->stopForQuit();
  // The recording is finished (and reaches the bin) before the device goes.
  if (LmrDataSingleton::capturing() && d_->viewer) d_->viewer->stop(QString());
  // Written while the splitter and the preferences window still exist, as their widths and
  // visibility go into the file.
  saveWorkspace(workspacePath());
  saveBinToDisk();
  // Accepted in any case: a workspace or bin that could not be saved does not keep the window
  // open.
  event->accept();
}

// ---- Workspace -------------------------------------------------------------

bool LmrMainWindow::loadWorkspace(QString path) {
  // Each false return leaves the window without a size or place, and the constructor then sets the
  // default ones.
  QByteArray bytes;
  QString why;
  // Read no further than a workspace can reach (a huge file would cost its
  // size in memory at every start), and never wait on a FIFO.
  const LMR::FileRead read = LMR::readRegularFile(path, LMR::kWorkspaceMaxBytes, &bytes, &why);
  // No file is the normal case at a first start, so it is not reported.
  if (read == LMR::FileRead::Missing) return false;
  if (read == LMR::FileRead::Unreadable) {
    const QString text = tr("The workspace file \"%1\" could not be read (%2); the default workspace is used.")
                             .arg(QDir::toNativeSeparators(path), why);
    qWarning().noquote() << text;
    // The window is still being built, so the text is kept for showStartNotice to tell later. The
    // unreadable file itself stays where it is.
    d_->startNotice = text;
    return false;
  }
  // What is left is a file too large or not a regular one. It is moved aside, so that the
  // workspace saved at the end does not take its place, and the notice names the new path if the
  // move worked.
  if (read != LMR::FileRead::Read) {
    const QString kept = LMR::moveDamagedFileAside(path);
    QString text =
        read == LMR::FileRead::TooLarge
            ? tr("The workspace file \"%1\" is far larger than a workspace and was not read; the default "
                 "workspace is used.")
                  .arg(QDir::toNativeSeparators(path))
            : tr("The workspace file \"%1\" is not a regular file and was not read; the default workspace is used.")
                  .arg(QDir::toNativeSeparators(path));
    if (!kept.isEmpty()) text += QLatin1Char('\n') + tr("It was kept as \"%1\".").arg(QDir::toNativeSeparators(kept));
    qWarning().noquote() << text;
    d_->startNotice = text;
    return false;
  }
  const LMR::WorkspaceValues values = LMR::parseWorkspace(bytes, term("workspace_file_rev_num"));
  // Text that was read but cannot be parsed brings a debug line and the defaults, with no box at
  // the start.
  if (!values.parsed) {
    qDebug().noquote() << "Failed to parse workspace file: " + values.error;
    return false;
  }
  // Applied before the check below, which needs the restored place to tell whether the window is
  // off the screen.
  setupWithWorkspaceSettings(values);
  LMR::forceWindowOntoMainScreenIfOff(this);
  return true;
}

void LmrMainWindow::setupWithWorkspaceSettings(const LMR::WorkspaceValues& values) {
  // A width missing from the file keeps the member's present value.
  binWidth = values.binWidth.value_or(binWidth);
  viewerWidth = values.viewerWidth.value_or(viewerWidth);
  // Width and height count as a pair: with one of them missing, the default size is used. The
  // position below works the same way.
  if (values.width && values.height)
    LMR::resizeWithinAvailableScreen(this, *values.width, *values.height);
  else
    resize(LMR::Size::workspaceDefault);
  if (values.x && values.y)
    move(*values.x, *values.y);
  else
    LMR::centerWindowOntoMainScreen(this);
  // Done after the move, because the place decides which screen the window is on. A place saved
  // for a monitor that is no longer there is corrected against that screen's free area.
  if (QScreen* screen = this->screen()) LMR::centerWidgetInRectIfOutside(screen->availableGeometry(), this);
  if (values.prefsVisible) openPreferences();
  // Kept for initMainInterface, which makes the viewer with this mode.
  initialViewerMode = values.viewerMode;
}

QVariantMap LmrMainWindow::workspaceSettings() {
  QVariantMap settings;
  settings.insert(QStringLiteral("x"), pos().x());
  settings.insert(QStringLiteral("y"), pos().y());
  settings.insert(QStringLiteral("w"), width());
  settings.insert(QStringLiteral("h"), height());
  // Without a viewer no mode is written, so a start that went wrong does not store a made-up one.
  if (d_->viewer) settings.insert(QStringLiteral("viewer_mode"), viewerMode());
  settings.insert(QStringLiteral("logger_visible"), _logger && _logger->isVisible() ? 1 : 0);
  QWidget* prefs = preferencesWindow();
  settings.insert(QStringLiteral("prefs_visible"), prefs && prefs->isVisible() ? 1 : 0);
  // A hidden bin is stored with width 0. Both widths are left out when the splitter does not have
  // its two panes.
  if (d_->splitter && d_->splitter->sizes().size() > 1) {
    settings.insert(QStringLiteral("bin_width"), d_->splitter->sizes().at(0));
    settings.insert(QStringLiteral("viewer_width"), d_->splitter->sizes().at(1));
  }
  return settings;
}

bool LmrMainWindow::saveWorkspace(QString path) {
  const QFileInfo info(path);
  // The folder may not exist at the first save, so it is made first.
  QDir().mkpath(info.absolutePath());
  QVariantMap workspace;
  workspace.insert(QStringLiteral("workspace"), workspaceSettings());
  QVariantMap top;
  // The file is nested as revision, then \"workspace\", then the values. loadWorkspace hands the
  // same revision term to the parser.
  top.insert(term("workspace_file_rev_num"), workspace);
  QString error;
  if (LMR::writeFileSafely(path, Json::stringify(top), &error)) return true;
  QMessageBox::warning(QApplication::activeWindow(), QCoreApplication::applicationName(),
                       tr("The workspace could not be saved to \"%1\": %2").arg(QDir::toNativeSeparators(path), error),
                       QMessageBox::Ok);
  return false;
}

// ---- Help, about and Dialvo --------------------------------------------------

void LmrMainWindow::openManual() {
  QString folder;
  // Fills folder by reference. The file term is appended directly, so any separator has to come
  // from one of the two.
  LMR::getResourceDirectory(folder);
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder + term("menu_vyx_manual_file")));
}

void LmrMainWindow::openReleaseNotes() {
  QString folder;
  LMR::getResourceDirectory(folder);
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder + term("menu_vyx_release_notes_file")));
}

void LmrMainWindow::openSoftwareSite() {
  QDesktopServices::openUrl(QUrl(term("menu_vyx_software_site_url"), QUrl::TolerantMode));
}

void LmrMainWindow::openAbout() {
  LmrAbout about(this);
  about.exec();
}

void LmrMainWindow::openPreferences() { LmrPreferences::instance(this)->setVisible(true); }

void LmrMainWindow::openExternalDialvo() {
  // A Dialvo of this user on this display comes to the front; otherwise one
  // is started.
  if (VyxProcess::Activate("*Vyx Dialvo")) return;
  const QStringList programs = dialvoProgramCandidates(QCoreApplication::applicationDirPath());
  // The first candidate is the one tried. It is started detached, so Dialvo goes on running when
  // Lumaro ends; a start that fails falls through to the message.
  if (!programs.isEmpty() && QProcess::startDetached(programs.first(), QStringList())) return;
  const QString text = programs.isEmpty()
                           ? tr("Dialvo could not be started: it is not installed beside Lumaro.")
                           : tr("Dialvo could not be started from \"%1\".").arg(programs.first());
  qWarning().noquote() << text;
  QMessageBox::warning(this, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

// ---- Preferences and scripting -------------------------------------------

void LmrMainWindow::preferenceChanged(int prefType, int val) {
  // Type 0 ignores val and reads the preference again, type 2 sets the present device up anew, and
  // types 1 and 3 pass val to the viewer. Other types change nothing here.
  switch (prefType) {
    case 0:
      if (LmrPreferences::scriptingEnabled())
        scriptingServerStart();
      else
        scriptingServerStop();
      break;
    case 1:
      if (d_->viewer) d_->viewer->setPreviewRate(val);
      break;
    case 2:
      // Forced, so a running capture is stopped first, as with a choice in the device menu.
      changeDeviceTo(deviceIndex_, true);
      break;
    case 3:
      if (d_->viewer) d_->viewer->enableDesktopDisplay(val != 0);
      break;
    default:
      break;
  }
}

void LmrMainWindow::scriptingServerStart() {
  // Address and port are read at each start, so a changed setting takes effect the next time the
  // server is started.
  const QString address =
      QSettings().value(term("prefs_scripting_address_key"), QString::fromLatin1(kLmrScriptingDefaultAddress)).toString();
  const int port = LmrPreferences::scriptingPort();
  // A port that cannot be had is logged as a warning, and the window goes on without scripting.
  if (!server_->scriptingServerStart(port, address))
    qWarning().noquote() << QStringLiteral("The scripting server could not listen on %1 port %2.").arg(address).arg(port);
}

bool LmrMainWindow::scriptingServerRunning() const { return server_ && server_->running(); }

void LmrMainWindow::scriptingServerStop() {
  if (server_) server_->scriptingServerStop();
}

QWidget* LmrMainWindow::preferencesWindow() { return LmrPreferences::instance(this); }

// ---- Bin and viewer as the scripting server sees them ----------------------

bool LmrMainWindow::hasBrowser() const { return d_->browser != nullptr; }
void LmrMainWindow::addItemsWithPaths(const QStringList& paths) {
  if (d_->browser) d_->browser->addItemsWithPaths(&paths);
}
QStringList LmrMainWindow::listOfItemPaths() const {
  // An empty list can mean an empty bin or no bin; hasBrowser tells the two apart.
  return d_->browser ? d_->browser->listOfItemPaths() : QStringList();
}
bool LmrMainWindow::hasViewer() const { return d_->viewer != nullptr; }
QString LmrMainWindow::setViewerToPlaybackAndLoadClip(const QString& path) {
  return d_->viewer ? d_->viewer->setViewerToPlaybackAndLoadClip(path) : QString();
}
void LmrMainWindow::play() {
  if (d_->viewer) d_->viewer->play();
}
void LmrMainWindow::stop(const QString& reason) {
  if (d_->viewer) d_->viewer->stop(reason);
}
void LmrMainWindow::pause() {
  if (d_->viewer) d_->viewer->pause();
}
void LmrMainWindow::gotoInPoint() {
  if (d_->viewer) d_->viewer->gotoInPoint();
}
void LmrMainWindow::gotoOutPoint() {
  if (d_->viewer) d_->viewer->gotoOutPoint();
}
void LmrMainWindow::gotoFrame(int frame) {
  if (d_->viewer) d_->viewer->gotoFrame(frame);
}
QString LmrMainWindow::loadedFilePath() const { return d_->viewer ? d_->viewer->loadedFilePath() : QString(); }
int LmrMainWindow::frames() const { return d_->viewer ? d_->viewer->frames() : 0; }
// Without a viewer this gives the mode read from the workspace or last set for the start.
int LmrMainWindow::viewerMode() const { return d_->viewer ? int(d_->viewer->viewerMode()) : initialViewerMode; }
bool LmrMainWindow::viewerSettingsVisible() const { return d_->viewer && d_->viewer->viewerSettingsVisible(); }
void LmrMainWindow::crashRecord() {
  if (d_->viewer) d_->viewer->crashRecord();
}

// Says why a frame cannot be gone to, without moving anything. An empty string means there is no
// objection, which is also the answer without a viewer.
QString LmrMainWindow::gotoFrameRefusal(long long frame) const {
  if (!d_->viewer) return QString();
  const LmrViewerState* state = d_->viewer->viewerState();
  const LMR::ViewerMode mode = d_->viewer->viewerMode();
  // A deck cues to any time code it has.
  if (mode == LMR::ViewerModeEditToTape && state->deckRemote) return QString();
  // Each mode has its own clip and range, so the one belonging to the present mode is asked.
  const ViewerModeGUIState& gui = state->guiStates[int(mode) % 3];
  if (mode == LMR::ViewerModeCapture || gui.clipPath.isEmpty())
    return tr("There is no clip in the viewer to go to frame %1 of.").arg(frame);
  // Both ends belong to the clip: with frames 10 to 50, frame 50 is accepted and 51 refused. The
  // frame is compared as a long long, so a number too large for an int is refused and not cut down
  // to one inside the range.
  if (frame < gui.mediaIn || frame > gui.mediaOut)
    return tr("Frame %1 is outside the clip, whose frames run from %2 to %3.").arg(frame).arg(gui.mediaIn).arg(gui.mediaOut);
  return QString();
}

// Starts a recording for a script and returns an empty string, or the reason why none began. It
// first gets the device back, then the capture mode, and only then starts the take, since each
// step needs the one before. Without a viewer it also returns an empty string.
QString LmrMainWindow::scriptStartRecord() {
  if (!d_->viewer) return QString();
  LmrViewerState* state = d_->viewer->viewerState();
  // Given up in the background (or not had since): taken back as an
  // activation does.
  const bool givenUp = d_->releasedInBackground;
  // givenUp is read before this call, because taking the device back clears the flag. The request
  // is unforced, so with the hold preference on it changes nothing and the test below words the
  // refusal.
  if (deviceIndex_ >= 0 && state->device() == nullptr) attemptToAcquireDevice(deviceIndex_);
  if (state->device() == nullptr || !state->canCapture) {
    // The reasons go from the plainest to the most general: no device chosen, device gone, device
    // not to be had. A device that Lumaro gave up itself skips the second, and its message ends
    // with the preference that would have kept it.
    if (deviceIndex_ < 0) return tr("The recording did not start: no device is chosen in the Device menu.");
    if (state->deviceAbsent() && !givenUp)
      return tr("The device is gone (unplugged or switched off): no recording was started. Lumaro takes it up again "
                "once it is plugged back in.");
    const QString why = tr("The recording did not start: the device \"%1\" cannot be had (unplugged, switched off "
                           "or in use by another application).")
                            .arg(::deviceNameForIndex(deviceIndex_));
    if (givenUp)
      return why + QLatin1Char(' ') +
             tr("Lumaro gave it up in the background, as \"%1\" is off in the preferences.")
                 .arg(term("prefs_hold_device_in_background_text"));
    return why;
  }
  // The device taken back makes capture mode possible again.
  if (viewerMode() != LMR::ViewerModeCapture) viewerModeSegmentChanged(LMR::ViewerModeCapture);
  // Asked again after the switch, as the viewer may have stayed in its former mode.
  if (viewerMode() != LMR::ViewerModeCapture) return tr("The recording did not start: the viewer cannot capture.");
  if (LmrDataSingleton::capturing()) return tr("The recording did not start: a recording is under way.");
  // Opened before the recording starts, so that a reason for failure can be collected from
  // endScriptedTake. If the capture is running afterwards, the scripted take stays open until
  // scriptStopRecord ends it.
  d_->viewer->beginScriptedTake();
  d_->viewer->crashRecord();
  if (LmrDataSingleton::capturing()) return QString();
  const QString why = d_->viewer->endScriptedTake();
  // Where the viewer gave no reason, a general one is returned, because an empty string would tell
  // the script that the recording runs.
  return why.isEmpty() ? tr("The recording did not start.") : why;
}

QString LmrMainWindow::scriptStopRecord() {
  if (!d_->viewer) return QString();
  // Stopped before the scripted take is ended, so that what the stop itself brings up can still be
  // in the text returned.
  d_->viewer->stop(QString());
  return d_->viewer->endScriptedTake();
}
QString LmrMainWindow::scriptSetUserParam(const QString& key, const QVariant& value) {
  // The viewer's answer is passed on unchanged; without a viewer it is an empty string.
  return d_->viewer ? d_->viewer->scriptSetUserParam(key, value) : QString();
}
