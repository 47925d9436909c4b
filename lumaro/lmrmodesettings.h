// The settings area at the bottom of a viewer: the current mode's settings
// page (capture set-up, playback video options, edit-to-tape operation),
// the audio meters of the device's channels and a notification strip. It
// turns what the user does there into the settings store, the running
// engine's settings and the viewer state's edit-to-tape fields.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QVariant>

#include "lmraudiometer.h"
#include "lmreditinfo.h"
#include "lmrutils.h"

class LmrAudioChannelGroup;
class LmrCaptureSetup;
class LmrViewerState;
class QLabel;
class QLineEdit;
class QStackedWidget;
class VyxCheckBox;
class VyxComboBox;

class LmrModeSettings : public QGroupBox {
  Q_OBJECT
public:
  LmrModeSettings(QWidget* parent, LmrViewerState* viewerState);
  ~LmrModeSettings() override;

  // "viewer/" and the name.
  static QString settingsString(QString name);
  // Clips in these RGB and raw formats may be played at a forced rate.
  static bool canDoOptionRateChange(unsigned int fourcc);
  // 3 for a clip whose rate can be forced, else 1.
  static int getVideoOptionsGroupForClip(const LmrEditInfo& info);
  static QVariantList MakeVariantList(int category, int value);

  void loadPersistantGUISettings();
  void savePersistantGUISettings();
  void setViewerMode(LMR::ViewerMode mode);
  void updateEditInfo(const LmrEditInfo& info);
  void startupDevice(int index);
  void shutdownDevice(int index);
  void setCapturing(bool capturing);
  bool capturing() const;
  QString scriptSetUserParam(QString name, const QVariant& value);
  // A null text leaves its label alone; a non-null icon path loads the icon.
  void setNotificationArea(bool showIcon, QString rightText, QString leftText, QString iconPath);

  void savePersistantModeSettings(LMR::ViewerMode mode);
  void loadPersistantModeSettings(LMR::ViewerMode mode);
  void encodeMeterValues(LMR::ViewerMode mode);
  void updateVideoOptionsMenuForClip(const LmrEditInfo& info);
  void loadPersistantVideoOptionsForClip(const LmrEditInfo& info);
  void getPreferenceForVideoOption(int group, int& category, int& value);
  void setPreferenceForVideoOption(int group, int category, int value);

  int currentMode() const { return m_currentMode; }
  unsigned int channelCount() const { return m_channelCount; }
  QStackedWidget* pages() const { return m_pages; }
  LmrCaptureSetup* captureSetup() const { return m_captureSetup; }
  LmrAudioChannelGroup* meterGroup() const { return m_meters; }
  VyxComboBox* videoOptionsMenu() const { return m_videoOptions; }
  VyxComboBox* operationMenu() const { return m_operation; }
  VyxCheckBox* videoBox() const { return m_video; }
  VyxCheckBox* previewBox() const { return m_preview; }
  QLineEdit* clipRateField() const { return m_clipRate; }
  QLineEdit* deckRateField() const { return m_deckRate; }
  QLabel* iconLabel() const { return m_icon; }
  QLabel* leftTextLabel() const { return m_leftText; }
  QLabel* rightTextLabel() const { return m_rightText; }

signals:
  void updateSplitterSize(QList<int> sizes);
  void requestStop(QString reason);

public slots:
  void updateVUMeters(AudioMeterData data);
  void bumpTakeCount();
  void setClipRateText(QString text);
  void setDeckRateText(QString text);
  bool settingsVisible() const { return m_settingsVisible; }
  void setSettingsVisible(bool visible);
  void disclosureClicked();
  void videoOptionsMenuChanged(int index);
  void ettOperationTypeChanged(int index);
  void ettVideoArmChanged(int state);
  void ettPreviewChanged(int state);
  void passOnRequestStop(QString reason);
  void audioMetersChanges();

private:
  void initMainInterface();

  LmrViewerState* m_viewerState;
  QStackedWidget* m_pages = nullptr;
  QWidget* m_metersBox = nullptr;
  QWidget* m_capturePage = nullptr;
  QWidget* m_playbackPage = nullptr;
  QWidget* m_ettPage = nullptr;
  bool m_settingsVisible = true;
  int m_currentMode = -1;
  LmrAudioChannelGroup* m_meters = nullptr;
  LmrCaptureSetup* m_captureSetup = nullptr;
  VyxComboBox* m_videoOptions = nullptr;
  LmrEditInfo m_editInfo;
  VyxComboBox* m_operation = nullptr;
  VyxCheckBox* m_video = nullptr;
  VyxCheckBox* m_preview = nullptr;
  QLineEdit* m_clipRate = nullptr;
  QLineEdit* m_deckRate = nullptr;
  QLabel* m_icon = nullptr;
  QLabel* m_leftText = nullptr;
  QLabel* m_rightText = nullptr;
  unsigned int m_channelCount = 0;
};
