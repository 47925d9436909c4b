// Batch capture: captures the clips of an edit list from tape, one file per
// clip, through the viewer's edit engine, and reports each captured clip to
// the bin.
#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QTableView>
#include <QVariantMap>

#include <atomic>
#include <utility>
#include <vector>

class LmrEdlModel;
class LmrViewer;
class LmrViewerState;
class QLabel;
class QTimer;
class StreamsDataEdit;
class StreamsDataEditStatus;
class StreamsDataEdl;
class StreamsDataMedia;
class VyxTimeBase;
class VyxPushButton;

enum BatchCaptureAction { BatchCaptureActionNone = 0, BatchCaptureActionClip = 1, BatchCaptureActionTape = 2 };

class LmrBatchTableView : public QTableView {
  Q_OBJECT
public:
  explicit LmrBatchTableView(QWidget* parent);
  bool event(QEvent* event) override;

signals:
  void itemSelected(QModelIndex current);

protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

class LmrBatchCapture : public QDialog {
  Q_OBJECT
public:
  LmrBatchCapture(QWidget* parent, LmrViewer* viewer, const QString& fileName, Qt::WindowFlags flags = {});
  // Takes the list over.
  LmrBatchCapture(QWidget* parent, LmrViewer* viewer, StreamsDataEdl* edl, Qt::WindowFlags flags = {});
  // On a viewer state without a viewer window; capture mode is set on the
  // state itself.
  LmrBatchCapture(QWidget* parent, LmrViewerState* state, const QString& fileName, Qt::WindowFlags flags = {});
  LmrBatchCapture(QWidget* parent, LmrViewerState* state, StreamsDataEdl* edl, Qt::WindowFlags flags = {});
  ~LmrBatchCapture() override;

  QString objectName() const { return QStringLiteral("batchcapture"); }

  static long long editCallbackStatic(long long message, long long userData);
  long long editCallback(long long message);

  // The file a row captures into.
  QString getFilePath(int row) const;
  QString getItemId(int row) const;
  QString edlStatusForRow(int row) const;
  // Whether a row's clip name keeps the file inside its folder.
  bool clipNameStaysInFolder(int row) const;

  BatchCaptureAction captureAction() const { return m_action; }
  LmrEdlModel* model() const { return m_model; }
  LmrBatchTableView* tableView() const { return m_view; }
  QLabel* statusLabel() const { return m_statusLabel; }
  QLabel* clipLabel() const { return m_clipLabel; }
  QLabel* tapeLabel() const { return m_tapeLabel; }
  VyxPushButton* captureTapeButton() const { return m_captureTape; }
  VyxPushButton* captureClipButton() const { return m_captureClip; }
  VyxPushButton* cancelButton() const { return m_cancel; }
  long long firstRow() const { return m_firstRow.load(); }
  long long lastRow() const { return m_lastRow.load(); }
  long long currentRow() const { return m_currentRow.load(); }
  const StreamsDataEdit& editSettings() const { return *m_editSettings; }
  // At a quit: a run under way is stopped and waited for, the rows the engine
  // finished are settled as at any end, and what the others wrote is set
  // aside or removed. Nothing is asked.
  void stopForQuit();

public slots:
  void itemSelected(QModelIndex selected);
  void gotoNextItem();

signals:
  void startingCapture(int deviceIndex);
  void doneWithCapture(int deviceIndex);
  void addItemToBin(QVariantMap map);
  // A short movie under a row's name was moved to target before its event
  // is captured again: a bin item of path now stands for target.
  void movieSetAside(QString path, QString target);
  // The row the engine just finished.
  void signalCaptureNext(qint64 row);
  void signalCaptureCancelDone();
  void signalCaptureDone();
  void signalCaptureError();

protected slots:
  void updateTimer();
  void captureTape();
  void captureClip();
  void cancelCapture();
  void captureStarted(int deviceIndex);
  void captureDone(int deviceIndex);
  void captureNext(qint64 row);
  void captureCancelDone();
  void captureDone();
  void captureError();

protected:
  void startCapture();
  void updateRowStatus(int row);
  void notifyItemUpdate(int row);
  void updateUiCaptureState(BatchCaptureAction action);
  void endOfTape();
  StreamsDataEdl* createEdl(const QString& fileName);

private:
  LmrBatchCapture(QWidget* parent, LmrViewer* viewer, LmrViewerState* state, Qt::WindowFlags flags);
  void initMainInterface();
  int firstSelectedRow() const;
  QString cellText(int row, int column) const;
  void sendCommand(int command, long long row = -1);
  void stopBatch();
  // The list as the engine takes it: times in the deck's form of time code
  // (drop or non-drop), out points last frames, every row at the card's
  // picture rate (a Vyx_FrameRate).
  StreamsDataEdl engineList(const VyxTimeBase& base, bool dropFrame, long long pictureRate) const;
  // The time base and form of time code of the deck in use: the deck's own
  // when the preferences match the deck, else the preferences'.
  // False when the deck did not answer (the preferences' are given).
  bool deckForm(VyxTimeBase& base, bool& dropFrame) const;
  // When the preferences force a deck time base that is not the deck's own:
  // the note that says so; else empty.
  QString forcedTimeBaseNote() const;
  // The deck's own time base, whatever the preferences force; false when
  // it is not known.
  bool deckOwnForm(VyxTimeBase& base, bool& dropFrame) const;
  // When the card's pictures are not one or two a frame of the deck's own
  // rate (a 59.94 card on a 25-frame deck): the note that no event can be
  // captured; else empty, also while the deck does not answer.
  QString rateMismatchNote() const;
  // Whether a row's movie (or the first frame of its sequence) is there.
  bool movieExists(int row) const;
  // Moves a failed row's partial movie aside under a free name that says it
  // is incomplete (a sequence's frames are removed, and so is a movie that
  // got no frame); the text for its row.
  QString setPartialMovieAside(int row);
  // At a stop that ends the run (a quit): the movie of every row of the
  // range the run began and did not finish is set aside or removed as a
  // failed row's is.
  void settleUnfinishedRows();
  // Before a run: what is under the name of each row of the range that may
  // be captured is kept (its row skipped or refused) or, a short movie of
  // its event, set aside. tapeTime: the movies carry the tape's time code.
  void settleRowsAlreadyThere(StreamsDataEdl& list, const VyxTimeBase& deckBase, bool deckDrop,
                              const VyxTimeBase& cardBase, bool tapeTime);
  // Gives a row the engine has ended its final status, and its movie to the
  // bin or aside.
  void settleRow(int row);
  // A row's end text, with the count of frames its movie got when a dropped
  // frame stopped it.
  QString withDropCount(int row, const QString& text) const;
  // Keeps what the capture engine did for a row that has just ended: the
  // frames it wrote, and whether it began a recording at all (worker thread
  // or after the run).
  void noteRowEnd(long long row);
  // The next row of the range from row on that may be captured; -1 if none.
  long long eligibleRow(long long row) const;
  // Removes what the engine wrote for a row: its movie, or the numbered
  // frames of an image sequence.
  void removeCapturedFiles(int row);
  // Hands the engine the format of the row it is about to capture (worker
  // thread, from the engine's callback).
  void takeRowFormat(long long row);
  // Fails each row whose in or out point is no time of the deck's day, or
  // whose event has no length or runs back, with the reason as its status;
  // such rows never reach the engine.
  // Opening: the list was just read (the preferences judge when no deck
  // answers); otherwise a start, where only a deck that answers judges.
  void refuseImpossibleTimes(bool opening);

  LmrViewer* m_viewer = nullptr;
  LmrViewerState* m_viewerState = nullptr;
  LmrEdlModel* m_model = nullptr;
  QLabel* m_statusLabel = nullptr;
  LmrBatchTableView* m_view = nullptr;
  VyxPushButton* m_captureTape = nullptr;
  VyxPushButton* m_captureClip = nullptr;
  VyxPushButton* m_cancel = nullptr;
  BatchCaptureAction m_action = BatchCaptureActionNone;
  bool m_continueWithNextTape = false;
  bool m_endOfList = false;
  QTimer* m_timer = nullptr;
  QString m_edlFileName;
  QLabel* m_clipLabel = nullptr;
  QLabel* m_tapeLabel = nullptr;
  bool m_listHandedIn = false;
  // The list's out points are the first frames after the events.
  bool m_outIsExclusive = false;
  StreamsDataEdl* m_edl = nullptr;
  StreamsDataEdit* m_editSettings = nullptr;
  StreamsDataEditStatus* m_editStatus = nullptr;
  QString m_captureFolder;
  std::atomic<long long> m_firstRow{-1};
  std::atomic<long long> m_lastRow{-1};
  std::atomic<long long> m_currentRow{-1};
  QString m_fileExtension;
  // Rows of the running range whose clip names would leave their folder;
  // set before the engine starts.
  std::vector<char> m_refused;
  // Rows whose time codes are impossible; set when the list is loaded.
  std::vector<char> m_badTimes;
  // The last run was cancelled: the status says so, not the engine's last text.
  bool m_cancelled = false;
  // A run has been started from this dialog.
  bool m_started = false;
  // Format of each row's movie: the capture settings with the tracks the row
  // names; set before the engine starts.
  std::vector<StreamsDataMedia> m_rowMedia;
  // Frames each row's event asks for and frames its movie got (written by
  // the engine's callback when the row is done); set before the engine starts.
  std::vector<long long> m_rowFrames;
  std::vector<long long> m_rowWritten;
  // Each row's event in seconds; set before the engine starts.
  std::vector<double> m_rowSeconds;
  // Rows whose status is final for the run (not captured by it, or done):
  // the engine's texts no longer change them.
  std::vector<char> m_rowSettled;
  // Set when the run is stopped: the engine is given no further row.
  std::atomic<bool> m_stopping{false};
  // The engine has ended the run (its last callback).
  std::atomic<bool> m_runEnded{true};
  // A quit is stopping the run: the engine's late reports settle no row.
  bool m_quitting = false;
  // The capture engine's first time code and count as each row began, and
  // whether they were the same when it ended: no recording of its own.
  std::vector<std::pair<long long, long long>> m_rowMark;
  std::vector<char> m_rowUntouched;
  // A short movie of a row set aside before the run, told with its row.
  std::vector<QString> m_rowAside;
  // Why the list could not be read, or that its times were converted; shown
  // in the status until a capture starts.
  QString m_openNote;
};
