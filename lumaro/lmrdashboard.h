// The timecode strip of a viewer: duration, in, current and out fields and
// the deck's remote indicator. Turns typed or dragged marks into edit-info
// records, applies the records the viewer passes back, and every 200 ms turns
// the polled deck status into the indicator and the viewer state's deck flags.
#pragma once

#include <QFrame>
#include <QString>

#include "lmreditinfo.h"
#include "lmrutils.h"
#include "vyxtimebase.h"

class LmrTimeCodeEdit;
class LmrViewerState;
class QLabel;
class QTimer;

class LmrDashboard : public QFrame {
  Q_OBJECT

public:
  LmrDashboard(QWidget* parent, LmrViewerState* state);
  ~LmrDashboard() override;

  void resetTimecodes(bool dropFrame);
  void setSourceForTimecodes(LMR::ViewerTimecodeSource source);
  void setTimecodeControl(LmrTimeCodeEdit* field, LMR::ViewerTimecodeSource source, long long frame, long long minimum,
                          bool blockSignals);
  void setDurrationTimecode(LMR::ViewerTimecodeSource source, long long frame, long long unused, bool blockSignals);
  void setCurrentTimecode(LMR::ViewerTimecodeSource source, long long frame, long long unused, bool blockSignals);
  static void actualDeckValues(LmrViewerState* state, VyxTimeBase& timeBase, bool& dropFrame, bool& autoTimeBase);
  void stepFrame(int frames);
  void gotoFrame(int frame);
  VyxTimeBase currentTimeBase() const;
  void setViewerMode(LMR::ViewerMode mode);
  void startupDevice(int) {}
  void shutdownDevice(int) {}
  void loadPersistantGUISettings() {}
  void savePersistantGUISettings() {}

  // The fields and labels, for the viewer's layout checks.
  LmrTimeCodeEdit* durationField() const { return m_durationField; }
  LmrTimeCodeEdit* inField() const { return m_inField; }
  LmrTimeCodeEdit* currentField() const { return m_currentField; }
  LmrTimeCodeEdit* outField() const { return m_outField; }
  QLabel* remoteLabel() const { return m_remoteLabel; }

public slots:
  void setDeckStatus(QString text, int status);
  void updateEditInfo(LmrEditInfo info);

signals:
  void updateControlsBasedOnDeckMode(int viewerMode, bool deckOn, bool vtrOnline);
  void newDeckRateText(QString text);
  void newClipRateText(QString text);
  void giveUpFocus();
  void requestStop(QString reason);
  void setEditInfo(LmrEditInfo info);
  void changedCurrentFrameTo(int frame);
  void adjustFrameBy(int frameDelta);

protected slots:
  void updateTimecodeEdit(QString text);
  void currentTimecodeEdit(QString text);
  void updateDashboardBasedOnDeckMode(int viewerMode, bool deckOn, bool vtrOnline);
  void timeCodeEditGotFocus();
  void timeCodeEditGiveUpFocus();
  void timerTick();

private:
  void emitRateTexts();
  // Capture marks in deck time take the deck's form of time code once the
  // deck answers, not at the next change of mode.
  void takeDeckDropFrame(int viewerMode);
  void retakeCaptureMarks(const VyxTimeBase& timeBase, bool dropFrame);
  void initMainInterface();
  void showFrame(LmrTimeCodeEdit* field, long long frame);
  void mirrorTexts();
  QString rateText(const VyxTimeBase& timeBase, bool dropFrame) const;

  LmrViewerState* m_state;
  QLabel* m_durationLabel;
  QLabel* m_inLabel;
  QLabel* m_outLabel;
  QLabel* m_remoteLabel;
  LmrTimeCodeEdit* m_durationField;
  LmrTimeCodeEdit* m_inField;
  LmrTimeCodeEdit* m_currentField;
  LmrTimeCodeEdit* m_outField;
  QLabel* m_remoteIndicator;
  QString m_deckStatusText;
  int m_deckStatusCode;
  int m_shownStatusCode;
  int m_shownViewerMode;
  // The duration field shows the frames a capture from tape has written,
  // not the length of VTR IN to VTR OUT.
  bool m_durationShowsWritten = false;
  QTimer* m_timer;
};
