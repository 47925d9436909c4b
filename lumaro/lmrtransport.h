// A viewer's transport bar: the timeline or the deck shuttle above a row of
// loop, mark, cue, play, wind, step, record and log-clip buttons. Every
// action becomes a record for the viewer state; a 200 ms tick keeps the
// buttons in step with the deck and the engine. Also the recording
// operations (capture of the input, capture from tape, print to tape) and
// the edit engine's callbacks.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QVariantMap>

#include <atomic>
#include <cstdint>

#include "lmrcapturesettings.h"
#include "lmreditinfo.h"
#include "lmrutils.h"
#include "vyxtimebase.h"

class LmrFrameSlider;
class LmrShuttleControl;
class LmrViewerState;
class QStackedLayout;
class QTimer;
class VyxPushButton;
struct ViewerModeGUIState;

class LmrTransport : public QFrame {
  Q_OBJECT
public:
  LmrTransport(QWidget* parent, LmrViewerState* state);
  ~LmrTransport() override;

  void setViewerMode(LMR::ViewerMode mode);
  void startupDevice(int device);
  void shutdownDevice(int device);
  bool isPlaying();
  bool isLoopEnabled();
  int64_t currentDeckOffset();
  int getFrameShuttleValue();
  int shuttleCurrentFrame();
  int shuttleInFrame();
  int shuttleOutFrame();
  void setShuttleFrame(int frame, bool force);
  bool adjustOffsetFor60fps(VyxTimeBase deckTimeBase);
  void cueToInPoint();
  void cueToOutPoint();
  void savePersistantGUISettings();
  void loadPersistantGUISettings();
  QString settingsString(QString key);
  void buildClipRecord(QMap<QString, QVariant>& map);

  // The track masks of a print to tape (video in bit 0, audio channel n in
  // bit n) and of a capture from tape (by the captured channel count).
  static long long printTrackMask(bool video, const bool audio[16]);
  static long long captureTrackMask(int audioChannels);

  static int64_t captureCallbackStatic(int64_t msg, int64_t refcon);
  static int64_t editCallbackStatic(int64_t msg, int64_t refcon);

  // The capture from tape that just ended was cut short by a failure: its
  // movie is no whole clip (the transport sets it aside and tells).
  bool captureCutShort() const { return m_cutShort; }

  LmrFrameSlider* frameSlider() const { return m_frameSlider; }
  LmrShuttleControl* shuttle() const { return m_shuttle; }
  VyxPushButton* button(const char* objectName) const;

public slots:
  void loop(bool forceValue, bool value);
  void loop(bool forceValue);
  void loop();
  void back();
  void stepBack();
  void playPause();
  void play();
  void pause();
  void stepForward();
  void forward();
  void updateTransportBasedOnDeckMode(int viewerMode, bool deckOn, bool vtrOnline);
  void gotoFrame(int frame);
  void stepFrame(int deltaFrame);
  void gotoInPoint();
  void gotoOutPoint();
  int markInPoint();
  int markOutPoint();
  void updateEditInfo(LmrEditInfo info);
  void crashRecord();
  void setDeckOffset(int64_t offset);

signals:
  void changedInPointTo(int frame);
  void changedOutPointTo(int frame);
  void setEditInfo(LmrEditInfo info);
  void captureStarted();
  void captureStopped();
  void requestStop(QString reason);
  // Asked before a take starts: the viewer sets a device gone meanwhile up
  // as gone.
  void checkDeviceGone();
  void getEditInfo(LmrEditInfo& info);
  void newLoggedClip(QVariantMap map);

protected slots:
  void frameShuttleChangedInPoint(int frame, bool mouseDrag = false);
  void frameShuttleChangedOutPoint(int frame, bool mouseDrag = false);
  void startScrub();
  void endScrub();
  void deckShuttleChangedSpeed(float speed);
  void timerTick();
  void record(int type);
  void recordCaptureFromDeckMode(LMR::CaptureSettings& settings);
  void recordCaptureMode(LMR::CaptureSettings& settings);
  void controlRecord();
  void outputToTape();
  void frameGrab();
  void logClip();
  void reselectEditToTape();
  void tapeCaptureFailed(qint64 written, QString reason);
  void tellTapeCaptureCutShort();
  void tapeCaptureDropped(qint64 written);
  void tellPrintFailed();

protected:
  int64_t captureCallback(int64_t msg);
  int64_t editCallback(int64_t msg);

private:
  void cueToMark(bool inPoint);
  ViewerModeGUIState& guiState();
  ViewerModeGUIState& guiState(int mode);
  void writeCommand(long long command, long long value = 0, long long count = 0, long long speed = 0);
  void emitEditInfo(int kind, long long a, long long b = 0, bool mouseDrag = false);
  void setFlag(ViewerModeGUIState& state, int flag, bool on, QWidget* control);

  LmrViewerState* m_state;
  QStackedLayout* m_sliderStack;
  LmrFrameSlider* m_frameSlider;
  LmrShuttleControl* m_shuttle;
  VyxPushButton* m_loopButton;
  VyxPushButton* m_setInButton;
  VyxPushButton* m_setOutButton;
  VyxPushButton* m_inButton;
  VyxPushButton* m_backwardButton;
  VyxPushButton* m_stepBackwardButton;
  VyxPushButton* m_playPauseButton;
  VyxPushButton* m_stepForwardButton;
  VyxPushButton* m_forwardButton;
  VyxPushButton* m_outButton;
  VyxPushButton* m_tapeRecordButton;
  VyxPushButton* m_recordButton;
  VyxPushButton* m_cameraButton;
  VyxPushButton* m_logClipButton;
  bool m_wasPlaying;
  int m_speedBeforeScrub;
  QIcon m_recordIcon;
  QIcon m_recordFlashIcon;
  std::atomic<int64_t> m_deckOffset;
  QTimer* m_timer;
  // The capture from tape in progress: its movie and range in the deck's
  // time code, and the pictures it asks for (two a tape frame above 30 a
  // second).
  QString m_tapeMovie;
  long long m_tapeIn = 0;
  long long m_tapeFrames = 0;
  long long m_tapePerFrame = 1;
  // Set from the engine's thread: the frames written when its line ended,
  // and whether the run failed.
  std::atomic<long long> m_tapeWritten{-1};
  std::atomic<bool> m_tapeFailed{false};
  VyxTimeBase m_tapeBase;
  bool m_tapeDrop = false;
  bool m_cutShort = false;
  QString m_cutShortText;
};
