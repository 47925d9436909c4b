// The player's document: one movie file in its own window, with the movie
// view, the information drawer, output of the movie to the device while the
// window is main, looping, marks, saving (in place, as a reference movie or
// self-contained), the close prompt, repeats and the keyer graphic.
#pragma once

#include <QMainWindow>
#include <QMutex>
#include <QString>

#include "MyMovieView.h"
#include "vyxclocks.h"

class MyDocumentController;
class MyMovie;
class MyVideoOut;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;

class MyPlayer : public QMainWindow, public MyMovieViewOwner {
  Q_OBJECT
public:
  enum SaveKind { kSelfContained = 0, kReference = 1 };
  enum ShouldClose { kDontSave, kSave, kCancel };

  MyPlayer(MyDocumentController* controller, const QString& path, bool placeholder);
  ~MyPlayer() override;

  // Opens the movie and sizes the window (the window description's load);
  // shift: the Shift key was held when the document was opened.
  void windowControllerDidLoadNib(bool shift = false);
  bool isBlankDocument() const { return m_bBlankDocument; }
  QString displayName() const;
  QString path() const { return m_movieFileString; }
  MyMovie* movie() const { return m_myMovie; }
  MyMovieView* movieView() const { return m_movieView; }

  // Output.
  OSErr startVideoOut();
  // Shows what the output lacks under the movie; an empty text hides it.
  void showOutputNote(const QString& text);
  void stopVideoOut();
  void resign();
  bool videoOutRunning() const { return m_bVideoOutRunning; }
  bool videoOutInitialized() const { return m_bVidOutInitialized; }
  int lastDisplayMode() const { return m_lastVidOutDisplayMode; }
  void doStopCallBack();
  void loop();

  // Window events, as the document controller hands them on.
  void windowDidBecomeMain();
  QSize windowWillResize(QSize proposedContent) const;

  // Actions.
  void markIn();
  void markOut();
  void gotoIn();
  void gotoOut();
  void LoopPlay() { m_bLoopMode = !m_bLoopMode; }
  bool loopMode() const { return m_bLoopMode; }
  void PlaySelectionOnly();
  void ShowInfo();
  void MakeRepeats();
  void repeatSheetEnd(int tag, int count);
  void selectNone();
  void trimToSelection();
  void DSKModeButton() { SetDSKMode(!m_bDSKOn); }
  void DSKLoadGraphic();
  void saveDocument();
  void saveDocumentAs();

  void SetDSKMode(bool on);
  bool dskOn() const { return m_bDSKOn; }
  // Turns the image file into A, R, G, B bytes; false with an alert when it
  // is no picture. The caller frees the buffer.
  bool loadDSKGraphicFile(const QString& file, uint8_t** buffer, int* width, int* height);
  static bool ImageToARGB(const QImage& image, uint8_t** buffer, int* width, int* height);

  void setMovieInfo();
  // Logs the codec of a movie whose video no decompressor draws.
  void checkVideoDecodes();
  void updateInfoWindow();
  // The output's frame time less the start of the movie's frame at its
  // current time, in the drawer's debug line.
  void updateDebugTimeDiffDisplay();
  QString timeDiffText() const;
  bool infoDrawerOpen() const;
  void startTimerWithPeriod(double seconds);
  void stopTimer();
  bool timerRunning() const;

  // Changes and saving.
  void changeMarkInOutHappened() override;
  void clearChanges();
  bool isDocumentEdited() const;
  bool writeToFile(const QString& path, SaveKind kind);
  SaveKind saveKind() const { return m_saveKind; }
  void setSaveKind(int tag) { m_saveKind = SaveKind(tag); }
  // What closing asks: the alert's answer (kDontSave for an unedited document).
  void canCloseDocument(std::function<void(bool)> done);
  void alertDidEnd(ShouldClose choice, std::function<void(bool)> done);

  static QString stringForByteSize(uint64_t bytes);

  // The drawer's lines.
  QString formatInfo() const;
  QString codecInfo() const;
  QString moreInfo() const;
  QString timecodeInfo() const;
  QString durationInfo() const;
  QString markInInfo() const;
  QString markOutInfo() const;
  QString selectDurationInfo() const;

  QMenu* optionsMenu() const { return m_optionsMenu; }
  void menuNeedsUpdate(QMenu* menu);
  void validateMenus();

protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  static void MyStopCallBackProc(QTCallBack cb, long refCon);
  void setupMoviePlayingCompleteCallback();
  void disposeStopCallBack();
  void hideStepButtons();
  void buildMenus();
  void buildDrawer();
  void showAlert(const QString& title, const QString& text);

  MyDocumentController* m_controller;
  MyMovieView* m_movieView = nullptr;
  QDockWidget* m_drawer = nullptr;
  QLabel *m_codecInfo = nullptr, *m_durationInfo = nullptr, *m_formatInfo = nullptr, *m_timecodeInfo = nullptr,
         *m_moreInfo = nullptr, *m_markInInfo = nullptr, *m_markOutInfo = nullptr, *m_selectDurationInfo = nullptr,
         *m_timeDiffText = nullptr;
  QProgressBar* m_progressIndicator = nullptr;
  // What the output lacks (no output component for the movie's format),
  // shown under the movie; null until there is something to say.
  QLabel* m_outputNote = nullptr;
  QMutex m_startupLock;
  QTimer* m_timer = nullptr;
  MyVideoOut* m_videoOut = nullptr;
  QString m_movieFileString;
  MyMovie* m_myMovie = nullptr;
  bool m_bVideoOutRunning = false;
  bool m_bVidOutInitialized = false;
  CGrafPtr m_windowGWorld = nullptr;
  QTCallBack gQtStopCallBack = nullptr;
  int m_lastVidOutDisplayMode = 0;
  bool m_bLoopMode = false;
  bool m_bDSKOn = false;
  bool m_bBlankDocument = false;
  int m_changeCount = 0;
  SaveKind m_saveKind = kSelfContained;
  bool m_closing = false;
  bool m_closeAllowed = false;

  QMenu* m_optionsMenu = nullptr;
  QMenu* m_editMenu = nullptr;
  QMenu* m_fileMenu = nullptr;
  QMenu* m_displayMenu = nullptr;
  QMenu* m_videoOutMenu = nullptr;
};
