// Lumaro's main window: bin and viewer side by side, the viewer-mode control,
// the File, View, Device and Help menus, the choice of device (given up while
// the application is in the background), the workspace file and the
// scripting server.
#pragma once

#include <QMainWindow>
#include <QVariantMap>

#include <memory>

#include "lmrscriptingserver.h"
#include "lmrutils.h"

namespace LMR {
struct WorkspaceValues;
}

class QAction;
class QLineEdit;
class QSplashScreen;
class QSplitter;
class StreamsLib;
class VyxMenu;
class VyxSegmentControl;
class LmrLogger;
class LmrBatchCapture;
class LmrBrowser;
class LmrEditInfo;
class LmrViewer;
class StreamsDataEdl;

// The name of the device with the given index for the Device menu.
QString deviceNameForIndex(int index);

// The argument vector of a detached program start (no shell), or empty when
// the program is found at none of the places given.
QStringList dialvoProgramCandidates(const QString& ownFolder);

class LmrMainWindow : public QMainWindow, public LmrScriptTarget {
  Q_OBJECT

 public:
  LmrMainWindow(QSplashScreen* splash, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~LmrMainWindow() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

  void showSplashMessage(const QString& text, int alignment, const QColor& color);
  void setMainWindowTitle(QString deviceName);
  bool binVisible() const override;
  void setBinVisible(bool visible) override;
  void deviceMenuChanged(QAction* action) override;
  bool saveBinToDisk();

  bool loadWorkspace(QString path);
  bool saveWorkspace(QString path);
  QVariantMap workspaceSettings();
  void setupWithWorkspaceSettings(const LMR::WorkspaceValues& values);
  static QString workspacePath();

  void scriptingServerStart();
  void scriptingServerStop();
  // Called by the program once its event loop runs: held requests are
  // answered, then what the start has to tell is shown.
  void startupFinished();
  // The start's word about the workspace, once; nothing when all was well.
  void showStartNotice();
  // Asked by the preferences window after a change.
  Q_INVOKABLE bool scriptingServerRunning() const;
  LmrScriptingServer* scriptingServer() const { return server_.get(); }

  static LmrLogger* loggerControl() { return _logger; }
  static void connectToLogger(StreamsLib* lib);
  static void disconnectFromLogger(StreamsLib* lib);

  VyxMenu* deviceMenu() const;
  VyxSegmentControl* modeSegment() const;
  QSplitter* splitter() const;
  LmrBrowser* browser() const;
  LmrViewer* viewer() const;
  LmrBatchCapture* batchCaptureDialog() const;
  int initialViewerMode = 1;
  int binWidth = 200;
  int viewerWidth = 1000;

  // LmrScriptTarget.
  QWidget* mainWindowWidget() override { return this; }
  int deviceIndex() const override { return deviceIndex_; }
  int deviceCount() const override;
  QString deviceNameForIndex(int index) const override { return ::deviceNameForIndex(index); }
  void viewerModeSegmentChanged(int mode) override;
  void setModeSegment(int segment) override;
  void setViewerSettingsVisible(bool visible) override { emit viewerSettingsVisibilityRequested(visible); }
  // Closes and quits without asking anyone: the bin is kept (LmrBrowser::keepBin).
  void closeMainWindow() override;
  bool hasBrowser() const override;
  void addItemsWithPaths(const QStringList& paths) override;
  QStringList listOfItemPaths() const override;
  QWidget* preferencesWindow() override;
  bool hasViewer() const override;
  QString setViewerToPlaybackAndLoadClip(const QString& path) override;
  void play() override;
  void stop(const QString& unused) override;
  void pause() override;
  void gotoInPoint() override;
  void gotoOutPoint() override;
  void gotoFrame(int frame) override;
  QString loadedFilePath() const override;
  int frames() const override;
  int viewerMode() const override;
  bool viewerSettingsVisible() const override;
  void crashRecord();
  QString gotoFrameRefusal(long long frame) const override;
  QString scriptStartRecord() override;
  QString scriptStopRecord() override;
  QString scriptSetUserParam(const QString& key, const QVariant& value) override;

 signals:
  void viewerSettingsVisibilityRequested(bool value);

 public slots:
  void attemptToAcquireDevice(int index);
  void attemptToReleaseDevice(int index);
  // Gives the device up as a deactivation does while the application is not
  // the active one: a window that never got the focus is never deactivated.
  void releaseDeviceIfInBackground();
  void changeDeviceTo(int index, bool force = false);
  void toggleFullscreen();
  void toggleViewerSettings();
  void toggleBin();
  void showLogger();
  void doubleClickFromBrowser(const LmrEditInfo& info, LMR::BrowserFileGenre genre);
  void handleBatchCapture(StreamsDataEdl* edl);
  void openManual();
  void openReleaseNotes();
  void openSoftwareSite();
  void openAbout();
  void openPreferences();
  void openExternalDialvo();
  void preferenceChanged(int prefType, int val);

 protected slots:
  void deviceMenuChanged();
  void toggleViewerMode();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Private;
  void initMainInterface();
  void initMenu();
  LmrBatchCapture* replaceBatchCapture(LmrBatchCapture* dialog);

  std::unique_ptr<Private> d_;
  std::unique_ptr<LmrScriptingServer> server_;
  int deviceIndex_ = -1;
  static LmrLogger* _logger;
};
