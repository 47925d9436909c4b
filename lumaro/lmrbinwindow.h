// The bin window: info panel, search field, the bin's tree view with its
// model and filter proxy, and the icon strip; bin files, media information,
// clip marks, folder watching, deleting media, event export and batch
// capture of selected items.
#pragma once

#include <QFileSystemWatcher>
#include <QTextCursor>
#include <QTimer>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <utility>
#include <vector>

#include "lmrbinrecovery.h"
#include "lmreditinfo.h"
#include "lmrfilesafety.h"
#include "lmrutils.h"
#include "vyxtimebase.h"

class LmrBrowserItem;
class LmrBrowserModel;
class LmrBrowserSortFilterProxyModel;
class LmrBrowserView;
class LmrViewer;
class QAction;
class QLabel;
class QTextEdit;
class StreamsDataEdl;
class VyxImageWell;
class VyxPushButton;
class VyxSearchEdit;

// Hands paths to the desktop: revealing an item in the file browser and
// opening a document. Arguments travel as lists, never through a shell.
class LmrDesktopLauncher {
public:
  virtual ~LmrDesktopLauncher();
  // Shows the file or folder in the desktop's file browser.
  virtual void revealPath(const QString& path);
  // Opens a document with the desktop's handler.
  virtual void openPath(const QString& path);
};

// The questions the bin asks; the default asks with the toolkit's dialogs.
class LmrBrowserPrompts {
public:
  struct Choice {
    QString text;
    // A QMessageBox::ButtonRole.
    int role;
  };
  virtual ~LmrBrowserPrompts();
  virtual QStringList importPaths(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
  virtual QString openBinPath(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
  virtual QString saveBinPath(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
  // A notice with one OK button, parented to the active window.
  virtual void inform(const QString& text, bool warning);
  // A modal box; the answer is the position of the chosen button (Escape
  // chooses the one with the reject role), or -1 when none was chosen.
  // warning picks the icon.
  virtual int confirm(QWidget* parent, const QString& title, const QString& text, const QString& informative,
                      const QList<Choice>& choices, int defaultChoice, bool warning);
  virtual bool eventName(QWidget* parent, QString& name);
  // Batch options: false when cancelled.
  virtual bool batchOptions(QWidget* parent, const VyxTimeBase& timeBase, bool& allSelected, bool& useClipSettings,
                            int& handleFrames);
  // The capture folder of the capture set-up; chooseFolder asks for one.
  virtual QString captureFolder(bool chooseFolder);
  // True when the viewer can capture (it has a viewer state).
  virtual bool viewerReady(LmrViewer* viewer);
  virtual void beep();
};

class LmrBrowser : public QWidget {
  Q_OBJECT
public:
  explicit LmrBrowser(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~LmrBrowser() override;

  static QString objectName() { return QStringLiteral("browser"); }

  void setViewer(LmrViewer* viewer) { m_viewer = viewer; }
  LmrBrowserView* getBinView() const;
  // Replace how the bin asks and what it starts (the bin owns neither).
  void setPrompts(LmrBrowserPrompts* prompts);
  void setLauncher(LmrDesktopLauncher* launcher);

  void initMainInterface();
  void addItem(QString path, bool select);

  // Bin files.
  // Reads a regular file of at most kBinFileMaxBytes without waiting on a
  // FIFO; outcome (when given) says what the read came to, parsed or not.
  bool loadBinFile(const QString& path, bool replace, LMR::FileRead* outcome = nullptr, QString* why = nullptr);
  // The most a bin file may hold: far more than a bin of many thousand clips.
  static constexpr qint64 kBinFileMaxBytes = qint64(64) << 20;
  // The start's load of the last bin: a file that is there but does not
  // load is moved aside and the bin starts untitled, one that cannot be
  // opened (another user's) is left where it is; the user is told by
  // showStartNotice.
  void loadLastBinFile(const QString& path);
  // Shows what loadLastBinFile has to tell, once.
  void showStartNotice();
  bool saveBinFile(const QString& path);
  // Writes the bin without asking anyone: to its bin file, or, while it has
  // none and holds items, to a new bin file in Lumaro's data folder that
  // becomes current, so the next start reopens it. False when a write failed
  // (the user was told).
  bool keepBin();
  // The quit's save: keepBin when nobody is there to answer (unattended),
  // else saveBin; once the bin is saved the recovery copy goes. False when a
  // write failed.
  bool saveBinForQuit(bool unattended);

  // The recovery copy: what the bin holds, written on each change to a file
  // in Lumaro's data folder, so that a crash loses none of it. Each running
  // Lumaro keeps its own (lastbin-recovery.lmbin, else
  // lastbin-recovery-2.lmbin and on), locked while it runs, naming the bin
  // it belongs to. The start looks at the copies no running Lumaro holds:
  // one of the bin just loaded is brought back into it (the items the bin
  // lacks), any other is kept and told; then it keeps its own.
  static QString recoveryCopyFolder();
  // This Lumaro's copy; the first one's name until the start's restore.
  QString recoveryCopyPath() const;
  void restoreRecoveryCopy();
  // The take being recorded, as an item map (empty for none): in the copy
  // from its start on, until the bin holds it.
  void setRecordingTake(const QVariantMap& map);
  void setCurrentBinFilePath(const QString& path);
  QString currentBinFilePath() const;
  QString currentBinFileDirectory() const;
  QStringList listOfItemPaths();
  QVariantList listOfBinItems();
  QString binName() const;

  // Media information.
  QString pathOfSelectedItem();
  void reloadSelectedClipInfo();
  void reloadClipInfo(QString itemId, QString path, bool selectRow);
  QString infoText() const;
  QPixmap thumbnail() const;

  // Clip marks.
  Q_INVOKABLE void loadEditInfo(LmrEditInfo& info);
  void editTimecodesForPath(QString path, long long& mediaIn, long long& mediaOut, long long& markIn, long long& markOut,
                            bool& dropFrame, VyxTimeBase& timeBase);
  unsigned int tcFrameForPath(QString path, LMR::BrowserColumns column);
  // The frame a Mark In or Mark Out column was set to, while its text is
  // still that frame's; -1 otherwise.
  long long exactMarkFrame(LmrBrowserItem* item, int column) const;
  bool setTcFrameForPath(QString path, unsigned int frame, LMR::BrowserColumns column);
  bool setInPointForPath(QString path, unsigned int frame);
  bool setOutPointForPath(QString path, unsigned int frame);

  // Folder watching.
  QStringList watchedFolders() const { return m_folderMonitor.directories(); }

  // Deleting media.
  void deleteSelectedMedia();
  void deleteFile(const QString& path, bool sequence);
  bool deleteDir(const QString& path);

  // Event export.
  void createFcpxEvent();
  QString convertToFcpxFormat(const QString& size, const QString& rate);
  static QString fcpxEventPath();

  // Batch capture.
  void batchCaptureSelected();

signals:
  void itemClicked(QString filePath, LMR::BrowserFileGenre genre);
  void itemDoubleClicked(const LmrEditInfo& info, LMR::BrowserFileGenre genre);
  void itemAdded(QString filePath);
  void itemRemoved(QString filePath);
  void loadGUISettings();
  void saveGUISettings();
  void setEditInfo(const LmrEditInfo& info);
  void batchCapture(StreamsDataEdl* edl);

public slots:
  void newBin();
  void openBin();
  void importFiles();
  void saveBin();
  void saveBinAs();
  void addItemWithMap(QVariantMap map);
  // The items of a file moved (set aside by a rerun) name its new place.
  void followMovedFile(QString from, QString to);
  void addItemsWithPaths(const QStringList* paths);
  void addBinItems(QVariantList list);
  void addBinItems(QVariantMap map);
  bool setDurationPointForPath(QString filePath, quint32 frame);
  void matchSelection(QString filePath);
  void updateEditInfo(const LmrEditInfo& info);
  void handleLoggedClip(QVariantMap map);
  void handleMenuAction(QAction* action);
  void deleteSelectedItems();

protected slots:
  void loadPersistantGUISettings();
  void savePersistantGUISettings();
  void thumbNailDoubleClicked();
  void treeItemDoubleClicked(LmrBrowserItem* item);
  void filterRegExpChanged();
  void updateItemInfo(LmrBrowserItem* specificItem);
  void updateItemInfo(LmrBrowserItem* specificItem, bool updateImage);
  void updateImageFromPath(LmrBrowserItem* item);
  void handleItemRemoved(QString filePath);
  void handleItemAdded(QString filePath);
  void watchItem(QString filePath);
  void unwatchItem(QString filePath);
  void folderChanged(const QString& path);
  void fileTester();

private:
  struct Parts {
    VyxImageWell* thumbnail = nullptr;
    QTextEdit* info = nullptr;
    QTextCursor cursor;
    LmrViewer* viewer = nullptr;
    LmrBrowserView* view = nullptr;
    LmrBrowserModel* model = nullptr;
    LmrBrowserSortFilterProxyModel* proxy = nullptr;
    VyxPushButton* add = nullptr;
    VyxPushButton* trash = nullptr;
    QLabel* binName = nullptr;
    VyxSearchEdit* search = nullptr;
  };
  void revealPath(QString path);
  // The selected clips, audio and audio-video files, split by whether their
  // media is present; false without a model.
  bool selectedMediaItems(QList<LmrBrowserItem*>& online, QList<LmrBrowserItem*>& offline);
  QString columnText(LmrBrowserItem* item, int column) const;
  double rateOf(LmrBrowserItem* item) const;
  void setBinNameFromPath(const QString& path);
  // saveBin's and saveBinAs's work; false when a write failed (the user was
  // told), while a cancelled dialog is no failure.
  bool saveBinIfNeeded();
  bool askAndSaveBin();
  // A file name for the bin: its name (or "Untitled"), " number" when
  // number > 0, and the bin file extension.
  QString binFileName(int number) const;
  void newUntitledBin();
  static QString binFileFilter();
  static QString notOpenedText(const QString& path);
  static QVariantMap itemObjectForMap(const QVariantMap& map);

  enum class CopyOutcome { Absorbed, Kept, Left };
  CopyOutcome restoreFromCopy(const QString& copy, QStringList& told);
  void scheduleRecoveryCopy(int delayMs);
  // The bin file the copy now belongs to (setCurrentBinFilePath's path).
  void noteBinOfRecoveryCopy(const QString& path);
  void writeRecoveryCopy();
  void dropRecoveryCopy();
  Parts* m_parts;
  QFileSystemWatcher m_folderMonitor;
  // The monitor's folders, asked for once per added path.
  QSet<QString> m_watchedFolders;
  QTimer m_fileTestTimer;
  bool m_selectionSync = true;
  LmrViewer* m_viewer = nullptr;
  LmrBrowserPrompts* m_prompts;
  LmrBrowserPrompts* m_ownPrompts;
  LmrDesktopLauncher* m_launcher;
  LmrDesktopLauncher* m_ownLauncher;
  QString m_startNotice;
  bool m_recoveryKept = false;    // the copy follows the bin's changes
  bool m_recoveryFailed = false;  // the last write failed (told once)
  QTimer m_recoveryTimer;         // the next write of the copy
  LmrFileLock m_recoveryLock;     // held while this Lumaro keeps its copy
  QString m_recoveryPath;         // this Lumaro's copy
  QString m_recoveryBin;          // the bin file the copy belongs to; empty when untitled
  QVariantMap m_recordingTake;    // the item object of the take being recorded
  // Copies of crashed Lumaros brought back into this bin, with their locks:
  // removed once this Lumaro's copy holds their items.
  std::vector<std::pair<QString, LmrFileLock>> m_absorbedCopies;
};
