// The capture set-up panel: file type and codec menus, the clip name built
// from file name, reel, scene and take, and every control saved to the
// settings store as it changes. The statics read the stored settings and
// map a capture codec to the device formats it asks for.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include "lmrcapturesettings.h"
#include "streamsdatacodec.h"
#include "streamsdatamediafeatures.h"
#include "streamsvyx.h"
#include "vyxvideoformat.h"

class LmrEditInfo;
class LmrMenuLabel;
class LmrViewerState;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QTimer;
class VyxCheckBox;
class VyxMenu;
class VyxPushButton;

bool showFileTypeForCapture(const QString& className);
bool showFourccForCapture(unsigned int code, QString toolkit);
bool incrementNumberInString(QString digits, QString& output);
bool incrementAsciiCharacter(char c, char* output, bool wrap);
// Makes the first enabled item from the current one on (wrapping round)
// current; true when that changed the current item.
bool makeSureDisabledItemNotSelectedInCombo(VyxMenu* menu);

class LmrCaptureSetup : public QWidget {
  Q_OBJECT
public:
  explicit LmrCaptureSetup(QWidget* parent = nullptr, LmrViewerState* viewerState = nullptr);
  ~LmrCaptureSetup() override;

  // Fills the record from the settings store (group "capture").
  static void getCaptureSettings(LMR::CaptureSettings* settings);
  static Vyx_VideoFormat getPreferredHwVideoFormat(unsigned int fourcc);
  static Vyx_PixelFormat getPreferredHwPixelFormat(unsigned int fourcc, Vyx_PixelFormat current);
  static int getFramePerVertical(unsigned int fourcc);

  static QString objectName() { return QStringLiteral("capture"); }
  static QString settingsString(QString key);
  static QString generateShortFileTypeName(QString name);
  static QString generateShortVideoFormatName(QString name);
  static QString generateShortAudioFormatName(QString name);
  static QVariant makeVariantForCodecData(unsigned int format, int codecNum, int aboutPassback, int configPassback,
                                          bool aboutAvail, bool configAvail, QString flag);

  void setFileType(LMR::CaptureSettings* settings);
  QString generateClipName(bool withExtension, bool withPath, QString* fileName);
  void genericBumpCount(QLineEdit* field);
  bool deviceCanDoToolkit(const QString& className);
  void genericPopulate(int fileTypeIndex, int toolkitIndex, StreamsDataMediaFeatures caps, VyxMenu* menu,
                       int listKind);

  void updateEditInfo(const LmrEditInfo& info);
  void startupDevice(int index);
  void shutdownDevice(int index);
  void setCapturing(bool capturing) { m_capturing = capturing; }
  bool capturing() const { return m_capturing; }
  // The scripting server's parameters; only "file_name" is handled. Empty
  // when the value was taken, else the reason it was refused.
  QString scriptSetUserParam(QString name, const QVariant& value);

  // Why a recording cannot be made into the file of that name (with its
  // extension) in the folder: a control character, or a name too long to
  // keep its journal beside it. Empty when the name will do. A quoted name
  // longer than quotedLength characters is shortened in its middle.
  static QString fileNameProblem(const QString& fileName, const QString& folder, int quotedLength = -1);
  // Why a recording cannot start into the file of that name in the folder:
  // the name's problem, a recording log of that movie, something other than
  // a file (a link, a folder, a pipe) under that name, or too little free
  // space. Empty when it can.
  static QString recordingStartProblem(const QString& folder, const QString& fileName);
  // Below this much free space (gigabytes) no recording starts or goes on.
  static constexpr double kMinimumFreeGigabytes = 1.0;

  // Controls and state, for the mode settings panel and tests.
  QLineEdit* clipNameField() const { return m_clipName; }
  QLineEdit* fileNameField() const { return m_fileName; }
  QLineEdit* reelField() const { return m_reel; }
  QLineEdit* sceneField() const { return m_scene; }
  QLineEdit* takeField() const { return m_take; }
  VyxCheckBox* useFileNameBox() const { return m_useFileName; }
  VyxCheckBox* useReelBox() const { return m_useReel; }
  VyxCheckBox* useSceneBox() const { return m_useScene; }
  VyxCheckBox* useTakeBox() const { return m_useTake; }
  VyxMenu* fileTypeMenu() const { return m_fileTypeMenu; }
  VyxMenu* codecMenu() const { return m_codecMenu; }
  QLabel* freeSpaceLabel() const { return m_freeSpace; }
  QLabel* nameProblemLabel() const { return m_nameProblem; }
  LmrMenuLabel* fileTypeLabel() const { return m_fileTypeLabel; }
  LmrMenuLabel* codecLabel() const { return m_codecLabel; }
  VyxCheckBox* captureAncBox() const { return m_captureAnc; }
  VyxPushButton* aboutButton() const { return m_about; }
  VyxPushButton* configureButton() const { return m_configure; }
  QTimer* refreshTimer() const { return m_timer; }
  QString fileExtension() const { return m_fileExt; }
  QString fileTypeName() const { return m_fileType; }
  QString sequenceFolder() const { return m_seqPath; }
  int codecNumber() const { return m_codecNum; }

signals:
  void requestStop(QString reason);

public slots:
  bool updateClipName(int);
  bool updateClipName();
  void bumpFileNameCount();
  void bumpReelCount();
  void bumpSceneCount();
  void bumpTakeCount();
  void fileNameChanged(QString text);
  void reelChanged(QString text);
  void sceneChanged(QString text);
  void takeChanged(QString text);
  void fileNameReturnPressed();
  void sceneReturnPressed();

  void populateFileTypeList();
  void populateVideoCodecList(StreamsDataMediaFeatures caps);
  void selectBestVideoCodecMenuItem(QString lastSelectedText);
  void fileTypeChanged(int index);
  void videoCodecChanged(int index);
  void repopulateCodecMenus();
  void setupPreferredHwPixelFormat();

  void loadPersistantGUISettings();
  void savePersistantGUISettings();
  void saveWidgetValue(QWidget* widget, QString settingName, QString type, QString method, QVariant extra);
  void saveWidgetValue(QWidget* widget, QString settingName, QString type, QString method);
  void saveClipNameSetting();
  void saveFileNameSetting();
  void saveUseFileNameSetting();
  void saveReelNameSetting();
  void saveUseReelInClipNameSetting();
  void saveSceneNameSetting();
  void saveUseSceneInClipNameSetting();
  void saveTakeNameSetting();
  void saveUseTakeInClipNameSetting();
  void saveCapturePathSetting();
  void saveFileTypeSetting();
  void saveCaptureAncSetting();
  void saveVideoCodecSetting();
  void captureAncCheckboxChanged(int state);
  void postMenu(QMouseEvent* e, QWidget* w);
  void codecAboutButtonClicked();
  void codecConfigureButtonClicked();

protected slots:
  void updateTimer();

private:
  void initDevice();
  void initMainInterface();
  bool currentTypeIsSequence() const;
  void setTake01();

  LmrViewerState* m_viewerState;
  bool m_saving = false;
  bool m_built = false;
  StreamsDataCodecFeatures m_codecCaps;

  QLineEdit* m_clipName = nullptr;
  QLineEdit* m_fileName = nullptr;
  QLineEdit* m_reel = nullptr;
  QLineEdit* m_scene = nullptr;
  QLineEdit* m_take = nullptr;
  VyxCheckBox* m_useFileName = nullptr;
  VyxCheckBox* m_useReel = nullptr;
  VyxCheckBox* m_useScene = nullptr;
  VyxCheckBox* m_useTake = nullptr;
  VyxCheckBox* m_captureAnc = nullptr;
  VyxMenu* m_fileTypeMenu = nullptr;
  VyxMenu* m_codecMenu = nullptr;
  LmrMenuLabel* m_fileTypeLabel = nullptr;
  LmrMenuLabel* m_codecLabel = nullptr;
  QTimer* m_timer = nullptr;
  QLabel* m_freeSpace = nullptr;
  QLabel* m_nameProblem = nullptr;  // why the clip name cannot be recorded, shown only then
  VyxPushButton* m_about = nullptr;
  VyxPushButton* m_configure = nullptr;

  QString m_fileExt;
  QString m_fileType;
  QString m_seqPath;
  int m_codecNum = 0;
  int m_aboutPassback = 0;
  int m_configPassback = 0;
  bool m_aboutAvail = false;
  bool m_configAvail = false;
  bool m_capturing = false;
  unsigned int m_lastVideoFormat = 0;
};
