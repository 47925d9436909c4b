// The preferences dialog and the typed accessors over the preferences in the
// application's settings store. Every accessor opens its own settings object
// and looks its key text up in the terminology table on every call; none
// needs the dialog to exist.
#pragma once

#include <QDialog>
#include <QString>

#include "streamsvyx.h"
#include "vyxvideoformat.h"

struct LmrDeckTimebaseEntry {
  const char* label;
  long long scale;
  long long duration;
  int rate;
  bool dropFrame;
};
struct LmrDeckValueEntry {
  const char* label;
  int value;
};

extern const LmrDeckTimebaseEntry DeckTimebaseTable[7];
extern const LmrDeckValueEntry DeckTimecodeTypeTable[3];
extern const LmrDeckValueEntry DeckTimecodeSourceTable[2];

// A viewer timecode source limited to 0..1.
int clampTimecodeSource(int source);

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedLayout;
class VyxCheckBox;
class VyxComboBox;
class VyxDoubleSpinBox;
class VyxSpinBox;

// The label at a fixed width, right-aligned, 5 pixels, the control, then a
// stretch; the whole row indented by the left margin.
QHBoxLayout* makeStrechableLayoutForLabelAndControl(QLabel* label, QWidget* control, int labelWidth, int leftMargin);

// The dialog's widgets; each stays null until the pane that owns it is built.
struct LmrPreferencesPrivate {
  QListWidget* paneList;
  QStackedLayout* pageStack;
  QLabel* paneHeader;
  QWidget* generalPage;
  QWidget* playbackPage;
  QWidget* viewerPage;
  QWidget* scriptingPage;
  QWidget* serialPage;
  VyxCheckBox* holdDevice;
  VyxCheckBox* loadIntoBin;
  VyxCheckBox* loadIntoViewer;
  VyxCheckBox* stopCapture;
  VyxCheckBox* stopPlayback;
  QLineEdit* capturePath;
  QLineEdit* importPath;
  VyxComboBox* bottomToTop;
  VyxComboBox* timebase;
  VyxComboBox* interlace;
  VyxComboBox* aspect;
  VyxCheckBox* displayToDesktop;
  VyxComboBox* previewRate;
  VyxComboBox* timecodeDisplay;
  VyxCheckBox* scriptingEnable;
  QLineEdit* scriptingPort;
  VyxComboBox* deckTimecodeSource;
  VyxComboBox* deckTimecodeType;
  VyxComboBox* deckTimebase;
  VyxSpinBox* preroll;
  VyxDoubleSpinBox* captureOffset;
  VyxDoubleSpinBox* outputOffset;
  QWidget* underTheHoodPage;
  QWidget* debugPage;
};

struct LmrPreferencePaneEntry {
  unsigned int id;
  char name[32];
};
extern const LmrPreferencePaneEntry preferencePaneEntryTable[4];

// What the video screen asks the dialog to refresh.
enum LmrPrefrenceType { LmrPrefrenceTypeDesktopDisplay = 1, LmrPrefrenceTypeCapturePreviewRate = 2 };

class LmrPreferences : public QDialog {
  Q_OBJECT
public:
  explicit LmrPreferences(QWidget* parent);
  ~LmrPreferences() override;

  virtual void setWidget(QWidget*) {}

  // The one dialog, created on the first call with that parent.
  static LmrPreferences* instance(QWidget* parent);
  static QString objectName() { return QStringLiteral("preferences"); }
  static void updateGuiFromPreference(LmrPrefrenceType type);
  static void chooseCapturePathDialog();
  static void chooseImportPathDialog();
  // The codec pack's preferred decoders from the stored codec preferences.
  static void updatePreferredCodecsForFourccFromSettings();
  // Says in the log which entries of a damaged settings file the store
  // could not read and so drops at its next write; nothing for a sound file.
  static void logDroppedSettings();

  const LmrPreferencesPrivate* widgets() const { return d; }

  void initMainInterface();
  void initBasicPaneInterface();
  void initViewerPaneInterface();
  void initDeckPaneInterface();
  void initScriptingPaneInterface();
  void initPlaybackPaneInterface();
  void initUnderTheHoodPaneInterface();
  void initDebugPaneInterface();

  static QString settingsString(QString group, QString key);

  static bool holdDeviceWhenInBackground();
  static bool loadClipIntoBinAfterCapture();
  static bool loadClipIntoViewerAfterCapture();
  static bool stopOnCaptureDroppedFrame();
  static bool stopOnPlaybackDroppedFrame();
  static bool enableCanvasDisplay();
  static bool scriptingEnabled();

  static int capturePreviewRate();
  static int timecodeSource();
  static int scriptingPort();
  static int deckPreRoll();

  static QString capturePath();
  static QString importPath();

  static bool overrideBottomToTop(bool& bottomToTop);
  static bool overrideTimebase(int& scale, int& duration);
  static bool overrideInterlace(StreamsInterlaceType& interlace);
  static bool overrideAspect(int& x, int& y);

  static bool deckTimecodeSource();
  static int deckTimecodeType();
  static int deckFrameRate();
  static int deckTimebase(VyxTimeBase& timeBase);
  static bool isDeckDropframe();
  static double deckCaptureOffset();
  static double deckOutputOffset();

  static void cacheBoolCheckSetting(bool& value, QString key, unsigned long long& lastCheckTime, int defaultValue,
                                    unsigned int interval);
  static void cacheIntSetting(int& value, QString key, unsigned long long& lastCheckTime, int defaultValue,
                              unsigned int interval);

signals:
  void signalPreferenceChanged(int prefType, int val);

public slots:
  bool close();
  void preferencePaneChanged(int row);
  void holdDeviceChecked(int state);
  void loadClipIntoBinAfterCaptureChecked(int state);
  void loadClipIntoViewerAfterCaptureChecked(int state);
  void stopOnCaptureDroppedFrameChecked(int state);
  void stopOnPlaybackDroppedFrameChecked(int state);
  void chooseCapturePathClicked();
  void chooseImportPathClicked();
  void preferredToolkitChanged(int index);
  void preferredCodecChanged(int index);
  void playbackBottomToTopChanged(int index);
  void playbackTimebaseChanged(int index);
  void playbackInterlaceChanged(int index);
  void playbackAspectChanged(int index);
  void displayToDesktopChecked(int state);
  void previewRateChanged(int state);
  void timecodeSourceChanged(int index);
  void deckTimecodeSourceChanged(int index);
  void deckTimecodeTypeChanged(int index);
  void deckTimebaseChanged(int index);
  void deckPreRollChanged(int value);
  void deckCaptureOffsetChanged(double value);
  void deckOutputOffsetChanged(double value);
  void scriptingSetEnable(int value);
  void scriptingSetPort();

private:
  void chooseFolder(QLineEdit* field, const QString& caption, const char* term);
  // Whether the owner's scripting server listens (its scriptingServerRunning()).
  bool scriptingServerListens();
  static QString notListeningText(int port);

  static LmrPreferences* _instance;
  LmrPreferencesPrivate* d;
};
