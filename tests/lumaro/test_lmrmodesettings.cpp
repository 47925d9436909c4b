// The mode settings panel on a simulated device: the meter flags kept per
// mode, the playback video options per kind of clip and what they send to
// the running engine, the edit-to-tape operation, showing and hiding the
// settings, the notification strip and device start-up.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>

#include "lmraudiochannelgroup.h"
#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmrmodesettings.h"
#include "lmrtestenv.h"
#include "lmrviewerstate.h"
#include "streamsdataframework.h"
#include "streamsfourcc.h"
#include "streamsio.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxtestenv.h"
#include "zkr4moduletest.h"

namespace {

// The array of five is four characters and the closing zero, so a literal of another length does
// not compile.
constexpr unsigned int F(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// An output that accepts what it is given and drops it, so the engine can run without a display.
// As a member of the fixture it outlives the viewer state each test creates on top of it.
class Screen : public StreamsIo {
public:
  StreamsErr Open() override { return 0; }
  StreamsErr Close() override { return 0; }
  StreamsErr Write(StreamsData&) override { return 0; }
};

class ModeSettings : public moduletest::ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // Clearing comes before the capture path is stored, or the path would be wiped along with the
    // rest.
    lmrtest::ClearSettings();
    lmrtest::Store(QStringLiteral("prefs/capture_path"),
                   QString::fromStdString(vyxtest::MakeTempFolder("capture")) + "/");
    LmrDataSingleton::instance();
  }
  void TearDown() override {
    lmrtest::ClearSettings();
    ModuleTest::TearDown();
  }

  static QVariant Viewer(const QString& name) { return QSettings().value("viewer/" + name); }
  // Mode and channel both count from 0: channel 1 in capture is mode_0_audio_meter_on_1.
  static QString On(int mode, int channel) { return QString("mode_%1_audio_meter_on_%2").arg(mode).arg(channel); }
  static QString Paired(int mode, int channel) {
    return QString("mode_%1_audio_meter_paired_%2").arg(mode).arg(channel);
  }
  static LmrEditInfo Mode(LMR::ViewerMode mode) {
    return LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMode, int(mode));
  }
  static LmrEditInfo Clip(unsigned int fourcc) {
    LmrEditInfo info(EditInfoSourceBin, EditInfoChangedClip, int(LMR::ViewerModePlayback));
    info.setVideoFcc(fourcc);
    return info;
  }
  static QStringList Texts(QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
  }
  // What the running engine was told.
  static long long Engine(LmrViewerState& state, int key) {
    // The value starts at -1, which no test expects, so a query that leaves it unfilled can't pass
    // for a real answer.
    StreamsDataFramework record;
    state.Query(record);
    long long value = -1;
    record.QueryType(key, value);
    return value;
  }
  // Chooses an entry as a user would. QComboBox does not emit activated when the index is set from
  // code, so the signal is sent by hand. A text that is not found ends only this helper, not the
  // test that called it.
  static void Activate(VyxComboBox* box, const char* text) {
    int index = box->findText(QString::fromLatin1(text));
    ASSERT_GE(index, 0) << text;
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  Screen screen;
};

TEST_F(ModeSettings, EachModeKeepsItsOwnMeterSelection) {
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeCapture);
  state.setDevice(0);
  LmrModeSettings panel(nullptr, &state);
  unsigned int n = panel.channelCount();
  ASSERT_EQ(n, state.audioFormat.GetChannelCount());
  ASSERT_GE(n, 2u);
  // The panel has no mode until the first edit info arrives, and building it writes no meter
  // flags.
  EXPECT_EQ(panel.currentMode(), -1);
  EXPECT_FALSE(QSettings().contains("viewer/" + On(0, 0)));
  LmrAudioChannelGroup* meters = panel.meterGroup();
  // Equal minimum and maximum fix the width at 16 pixels a channel, so 32 for two channels.
  EXPECT_EQ(meters->minimumWidth(), int(16 * n));
  EXPECT_EQ(meters->maximumWidth(), int(16 * n));

  // The first entry into a mode with nothing stored switches the meters on, pairs them and writes
  // those defaults to the settings.
  panel.updateEditInfo(Mode(LMR::ViewerModeCapture));
  EXPECT_TRUE(meters->pairingEnabled());
  for (unsigned int i = 0; i < n; ++i) {
    EXPECT_TRUE(meters->isOn(int(i))) << i;
    EXPECT_TRUE(meters->isPaired(int(i))) << i;
    EXPECT_EQ(Viewer(On(0, int(i))).toInt(), 1) << i;
    EXPECT_EQ(Viewer(Paired(0, int(i))).toInt(), 1) << i;
  }
  // A meter change in capture is stored at once, where the capture reads it.
  meters->setOn(1, false);
  meters->setPaired(0, false);
  meters->setPaired(1, false);
  // The handler takes no arguments and works from the state the meters are in, so it is called
  // after the three changes.
  panel.audioMetersChanges();
  EXPECT_EQ(Viewer(On(0, 1)).toInt(), 0);
  LMR::CaptureSettings capture;
  LmrCaptureSetup::getCaptureSettings(&capture);
  EXPECT_FALSE(capture.audioBase.IsChannelEnabled(1));
  EXPECT_TRUE(capture.audioBase.IsChannelEnabled(0));

  state.setMode(LMR::ViewerModePlayback);
  // The viewer state is switched before the panel is told, as for the other mode changes here.
  // Playback has no pairing, and channel 1, switched off in capture, is on again because playback
  // has flags of its own.
  panel.updateEditInfo(Mode(LMR::ViewerModePlayback));
  EXPECT_FALSE(meters->pairingEnabled());
  for (unsigned int i = 0; i < n; ++i) {
    EXPECT_FALSE(meters->isPaired(int(i))) << i;
    EXPECT_TRUE(meters->isOn(int(i))) << i;
  }
  // Value 8 is the engine's audio switch. Turning meter 0 off is enough to take it from 1 to 0.
  EXPECT_EQ(Engine(state, 8), 1);
  meters->setOn(0, false);
  panel.audioMetersChanges();
  EXPECT_EQ(Engine(state, 8), 0);

  state.setMode(LMR::ViewerModeCapture);
  panel.updateEditInfo(Mode(LMR::ViewerModeCapture));
  // Back in capture the stored flags replace what playback showed: channel 1 is off, channel 0 is
  // on but unpaired.
  EXPECT_FALSE(meters->isOn(1));
  EXPECT_TRUE(meters->isOn(0));
  EXPECT_FALSE(meters->isPaired(0));
  EXPECT_TRUE(meters->isPaired(2));
  // Playback's own selection was kept too.
  EXPECT_EQ(Viewer(On(1, 0)).toInt(), 0);
}

TEST_F(ModeSettings, VideoOptionsAreKeptPerKindOfClipAndSentToTheEngine) {
  // As a later process reads the dialog's boolean from the file: a text.
  lmrtest::Store("viewer/draw_desktop", QStringLiteral("true"));
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModePlayback);
  // Engine() has something to report only with an engine behind the state, so the test can't go on
  // without one.
  ASSERT_NE(state.engine, nullptr);
  LmrModeSettings panel(nullptr, &state);
  VyxComboBox* options = panel.videoOptionsMenu();
  EXPECT_EQ(Texts(options), (QStringList{"Auto", "No Video"}));

  panel.updateEditInfo(Clip(F("R10k")));
  // A clip sent with playback as its mode also moves the panel into that mode; no separate mode
  // change is needed.
  EXPECT_EQ(panel.currentMode(), LMR::ViewerModePlayback);
  // The empty text at index 2 is the separator, and the rates follow it from index 3.
  EXPECT_EQ(Texts(options), (QStringList{"Auto", "No Video", "", "23.98 fps", "24.00 fps", "25.00 fps", "29.97 fps",
                                         "30.00 fps", "50.00 fps", "59.94 fps", "60.00 fps"}));
  EXPECT_EQ(options->currentText(), "Auto");
  Activate(options, "25.00 fps");
  // The choice is stored as a pair under the clip's category, here 3. The value 9 is not the menu
  // index, which is 5 for this entry.
  EXPECT_EQ(Viewer("mode_1_cat_3_options_op").toInt(), 2);
  EXPECT_EQ(Viewer("mode_1_cat_3_options_val").toInt(), 9);
  // The engine gets the same pair as values 23 and 24, while value 7, the video switch, stays at
  // 1.
  EXPECT_EQ(Engine(state, 23), 2);
  EXPECT_EQ(Engine(state, 24), 9);
  EXPECT_EQ(Engine(state, 7), 1);
  // The desktop display stored as a boolean by the dialog reads as on.
  EXPECT_EQ(Engine(state, 9), 1);

  // The next clip of the same kind opens with the rate chosen.
  panel.updateEditInfo(Clip(F("BGRA")));
  // BGRA falls in the same category as R10k, so it finds the stored pair.
  EXPECT_EQ(options->currentText(), "25.00 fps");
  EXPECT_EQ(Engine(state, 24), 9);
  // A clip of the other kind opens with its own ("Auto" when none).
  panel.updateEditInfo(Clip(F("apch")));
  EXPECT_EQ(Texts(options), (QStringList{"Auto", "No Video"}));
  EXPECT_EQ(options->currentText(), "Auto");
  EXPECT_EQ(Engine(state, 23), 1);
  EXPECT_EQ(Engine(state, 7), 1);

  // The setting is changed before an option is chosen because choosing sends the desktop display
  // along with the option: value 9 goes from 1 to 0.
  lmrtest::Store("viewer/draw_desktop", QStringLiteral("false"));
  Activate(options, "No Video");
  EXPECT_EQ(Engine(state, 7), 0);
  EXPECT_EQ(Engine(state, 23), 1);
  EXPECT_EQ(Engine(state, 24), 0);
  EXPECT_EQ(Engine(state, 9), 0);
  // "No Video" went under category 1, so the rate stored for category 3 is untouched, as the last
  // check confirms.
  EXPECT_EQ(Viewer("mode_1_cat_1_options_val").toInt(), 1);
  // The separator does nothing.
  panel.updateEditInfo(Clip(F("R10k")));
  // Sent directly with the separator's index; the stored 9 must survive it.
  emit options->activated(2);
  EXPECT_EQ(Viewer("mode_1_cat_3_options_val").toInt(), 9);
}

TEST_F(ModeSettings, AssembleStoredDisablesVideoAndMetersOnEntering) {
  lmrtest::Store("viewer/ett_operation_index", 1);
  LmrViewerState state(&screen);
  state.setMode(LMR::ViewerModeEditToTape);
  state.setDevice(0);
  LmrModeSettings panel(nullptr, &state);
  unsigned int n = panel.channelCount();
  ASSERT_GE(n, 1u);
  // State and menu are made to disagree on purpose: the state says 0, the menu already shows 1.
  // With its signals blocked the menu can't correct the state itself, so the 1 expected below has
  // to come from entering the mode.
  state.ettOperation = 0;
  panel.operationMenu()->blockSignals(true);
  panel.operationMenu()->setCurrentIndex(1);
  panel.operationMenu()->blockSignals(false);
  panel.updateEditInfo(Mode(LMR::ViewerModeEditToTape));
  EXPECT_EQ(state.ettOperation, 1);  // though the menu's index did not change
  // Operation 1 locks the video box and the meters but leaves the preview usable.
  EXPECT_FALSE(panel.videoBox()->isEnabled());
  EXPECT_TRUE(panel.previewBox()->isEnabled());
  for (unsigned int i = 0; i < n; ++i) EXPECT_FALSE(panel.meterGroup()->isEnabled(int(i))) << i;

  // This time the index does change, and the menu's signal carries the operation to the state and
  // unlocks the controls.
  panel.operationMenu()->setCurrentIndex(0);
  EXPECT_EQ(state.ettOperation, 0);
  EXPECT_TRUE(panel.videoBox()->isEnabled());
  EXPECT_TRUE(panel.meterGroup()->isEnabled(0));
  panel.videoBox()->setChecked(false);
  EXPECT_FALSE(state.ettVideoArmed);
  panel.previewBox()->setChecked(true);
  EXPECT_TRUE(state.ettPreview);
  // In this mode a meter stands for an armed audio channel: off means channel 0 is not recorded to
  // tape.
  panel.meterGroup()->setOn(0, false);
  panel.audioMetersChanges();
  EXPECT_FALSE(state.ettAudioArmed[0]);

  // Leaving the mode stores the operation.
  panel.updateEditInfo(Mode(LMR::ViewerModeCapture));
  // The stored operation was 1 at the start, so the 0 shows that leaving wrote it. The meter flag
  // is kept under mode 2.
  EXPECT_EQ(Viewer("ett_operation_index").toInt(), 0);
  EXPECT_EQ(Viewer(On(2, 0)).toInt(), 0);
}

TEST_F(ModeSettings, SettingsShowHideNotificationsAndDeviceStartUp) {
  LmrViewerState state(&screen);
  LmrModeSettings panel(nullptr, &state);
  EXPECT_EQ(panel.channelCount(), 0u);  // no device, no meters
  QSignalSpy sizes(&panel, &LmrModeSettings::updateSplitterSize);
  panel.setSettingsVisible(false);
  // Hiding what is already hidden must not emit again, hence a single signal.
  panel.setSettingsVisible(false);
  ASSERT_EQ(sizes.count(), 1);
  // The two sizes add up to 832 both here and when shown again (596 + 236): the panel's height is
  // given to its neighbour and taken back.
  EXPECT_EQ(sizes.at(0).at(0).value<QList<int>>(), (QList<int>{763, 69}));
  EXPECT_EQ(panel.minimumHeight(), 69);
  panel.disclosureClicked();
  ASSERT_EQ(sizes.count(), 2);
  EXPECT_EQ(sizes.at(1).at(0).value<QList<int>>(), (QList<int>{596, 236}));
  EXPECT_TRUE(panel.settingsVisible());

  QPixmap icon(4, 4);
  icon.fill(Qt::red);
  panel.iconLabel()->setPixmap(icon);
  panel.setNotificationArea(true, "1x", "capturing /tmp/a.mov", QString());
  EXPECT_EQ(panel.rightTextLabel()->text(), "1x");
  // A null string leaves a label as it was, so the right text stays "1x"; an empty string that is
  // not null clears it, as on the left. The false hides the icon but keeps its pixmap.
  panel.setNotificationArea(false, QString(), QString(""), QString());
  EXPECT_EQ(panel.rightTextLabel()->text(), "1x");
  EXPECT_EQ(panel.leftTextLabel()->text(), "");
  EXPECT_FALSE(panel.iconLabel()->pixmap().isNull());
  EXPECT_TRUE(panel.iconLabel()->isHidden());

  panel.startupDevice(-1);
  // isHidden is used because the panel itself is never shown, and isVisible would be false in
  // either case.
  EXPECT_TRUE(panel.captureSetup()->isHidden());
  panel.startupDevice(0);
  EXPECT_FALSE(panel.captureSetup()->isHidden());

  panel.setViewerMode(LMR::ViewerModeEditToTape);
  EXPECT_EQ(panel.pages()->currentIndex(), 2);
  panel.setViewerMode(LMR::ViewerModeTransfer);
  // Transfer has no page index of its own after edit to tape: page 2 stays current.
  EXPECT_EQ(panel.pages()->currentIndex(), 2);
  panel.setClipRateText("29.97");
  EXPECT_EQ(panel.clipRateField()->text(), "29.97");

  // Without meters: playback switches the audio off and nothing is stored.
  state.setMode(LMR::ViewerModePlayback);
  panel.updateEditInfo(Mode(LMR::ViewerModePlayback));
  EXPECT_EQ(Engine(state, 8), 0);
  panel.updateEditInfo(Mode(LMR::ViewerModeCapture));
  // With zero channels neither entering playback nor leaving it may write meter keys.
  EXPECT_TRUE(QSettings().allKeys().filter("audio_meter").isEmpty());

  QSignalSpy stops(&panel, &LmrModeSettings::requestStop);
  // The capture setup's stop request must come out of the panel with its text unchanged.
  emit panel.captureSetup()->requestStop("error:ran out of disk space");
  ASSERT_EQ(stops.count(), 1);
  EXPECT_EQ(stops.at(0).at(0).toString(), "error:ran out of disk space");
  // The parameter is passed on to the capture setup's file name field; the empty answer goes with
  // a name that was taken.
  EXPECT_EQ(panel.scriptSetUserParam("file_name", "night"), "");
  EXPECT_EQ(panel.captureSetup()->fileNameField()->text(), "night");
}

}  // namespace
