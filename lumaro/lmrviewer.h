// One viewer window: the picture, the transport bar and the dashboard under
// it and, below a splitter, the mode's settings. It owns the viewer state and is
// the hub through which its children and the bin exchange edit information;
// a 100 ms tick follows the engines and the deck, and the window answers
// the transport's keys.
#pragma once

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include "lmreditinfo.h"
#include "lmrutils.h"

class LmrDashboard;
class LmrDeckStatus;
class LmrModeSettings;
class LmrTransport;
class LmrVideoScreen;
class LmrViewerState;
class QSplitter;
class StreamsDataFrameworkStatus;
class StreamsIo;
class QThread;
class QTimer;
class VyxSegmentControl;

class LmrViewer : public QWidget {
  Q_OBJECT
public:
  // The bin is any object with the bin's signal setEditInfo(LmrEditInfo)
  // and slots loadEditInfo(LmrEditInfo&) and updateEditInfo(LmrEditInfo);
  // it may be null.
  LmrViewer(QObject* bin, VyxSegmentControl* modeControl, QWidget* parent, Qt::WindowFlags flags, int device,
            LMR::ViewerMode startMode);
  ~LmrViewer() override;

  void startupDevice(int device);
  void shutdownDevice(int device);
  void updateWhichModesEnabled();
  void setViewerMode(LMR::ViewerMode mode);
  LMR::ViewerMode viewerMode() const;
  LmrViewerState* viewerState() const { return m_state; }
  void setFileToPlay(QString path);
  void setViewerToPlayback();
  // Empty when the clip was loaded, else why it could not be.
  QString setViewerToPlaybackAndLoadClip(QString path);
  QString loadedFilePath() const;
  int frames();
  void setOffsetForPath(QString path, LMR::ViewerMode mode, int frame);
  int getOffsetForPath(QString path, LMR::ViewerMode mode, int defaultValue);
  void loadDropFrameForMode(LMR::ViewerMode mode, LmrEditInfo& info, bool takePosition);
  void loadPersistantGUISettings();
  void savePersistantGUISettings();
  QString scriptSetUserParam(QString name, const QVariant& value);
  static QString objectName() { return QStringLiteral("viewer"); }

  // Makes the viewer state of the next viewers (null: the real one).
  using ViewerStateMaker = LmrViewerState* (*)(StreamsIo* screen);
  static void setViewerStateMaker(ViewerStateMaker maker);

  LmrTransport* transport() const { return m_transport; }
  LmrVideoScreen* videoScreen() const { return m_screen; }
  LmrDashboard* dashboard() const { return m_dashboard; }
  LmrModeSettings* modeSettings() const { return m_modeSettings; }
  QSplitter* splitter() const { return m_splitter; }
  bool deckPosition() const { return m_deckPosition; }

  // A take a script started: until endScriptedTake, no box about the take is
  // opened (its text is logged and kept for the script).
  void beginScriptedTake();
  // Why the scripted take stopped, with the frames it wrote, or empty when
  // nothing was told; the take is no longer the script's.
  QString endScriptedTake();
  const QHash<int, bool>& heldKeys() const { return m_heldKeys; }

public slots:
  void setPreviewRate(int rate);
  void enableDesktopDisplay(bool enable);
  void updateSplitterSize(QList<int> sizes);
  void setViewerSettingsVisible(bool value);
  bool viewerSettingsVisible() const;
  void play();
  void pause();
  void crashRecord();
  // An idle device that stopped answering and is gone from its index is set
  // up again as gone, told once, so that no take starts on it and it is
  // looked for until it is back; whether it was.
  bool setUpGoneDevice();
  void stop(QString reason);
  void gotoInPoint();
  void gotoOutPoint();
  void gotoFrame(int frame);
  void itemRemovedFromBin(QString path);
  void loadEditInfo(LmrEditInfo& info);
  void changedEditInfo(LmrEditInfo info);
  void updateEditInfo(LmrEditInfo info);
  void handleLoggedClip(QVariantMap map);

signals:
  void changedClipName(QString newClipName);
  void changedModeTargetClip(QString targetClipPath);
  void newLoggedClip(QVariantMap map);

protected slots:
  void setFocusToViewer();
  void captureStarted();
  void captureStopped();
  void timerTick();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  void gotoFrameFromKey(int frame, int sliderFrame);
  void screenEditInfo(const LmrEditInfo& info);
  void passOn(const LmrEditInfo& info);
  void store(LMR::ViewerMode mode, const LmrEditInfo& info);
  void critical(const QString& title, const char* key, const char* text, bool take);
  // One box at a time: one asked for while another of the viewer's is open
  // waits for it to close. take: the box tells of a recording.
  void tell(QMessageBox::Icon icon, const QString& title, const QString& text, bool take);
  bool stopOnRecordingFault(StreamsDataFrameworkStatus& status);
  bool stopOnPlaybackFault(StreamsDataFrameworkStatus& status);
  // What the device dropped during the recording, or empty.
  QString deviceDropsText();
  void deviceTakenUp();
  // Stops; a recording's end is told with the fault that stopped it, or
  // with what its close found when that went wrong. A fault told is shown
  // at once (now), or else once the stop has returned.
  void stopAndTell(const QString& fault, bool now);
  QString keptText(const QString& captured, const QString& file, bool made) const;
  void toDashboard(const LmrEditInfo& info);
  void toModeSettings(const LmrEditInfo& info);
  void notify(bool showIcon, const QString& right, const QString& left);

  QPointer<QObject> m_bin;
  VyxSegmentControl* m_modeControl;
  QSplitter* m_splitter;
  LmrVideoScreen* m_screen;
  LmrTransport* m_transport;
  LmrDashboard* m_dashboard;
  LmrDeckStatus* m_deckStatus;
  LmrModeSettings* m_modeSettings;
  bool m_deckPosition;
  LmrViewerState* m_state;
  QHash<int, bool> m_heldKeys;
  // The frame the last Home, End or page key sent, and the slider's frame
  // then: until the slider moves, further page keys count from the frame sent.
  int m_keyFrameSent = -1;
  int m_keyFrameFrom = -1;
  QThread* m_deckThread;
  QTimer* m_timer;
  struct WaitingBox {
    QMessageBox::Icon icon;
    QString title, text;
  };
  QList<WaitingBox> m_waitingBoxes;
  bool m_boxOpen = false;
  bool m_scriptedTake = false;
  QStringList m_takeFaults;
};
