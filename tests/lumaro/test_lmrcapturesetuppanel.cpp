// The capture set-up panel as a panel: what building it stores, saving as
// the user types and clicks, the menus popped up from their labels, the
// refresh timer across mode and device changes, and the scripting file name.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "lmrcapturesetup.h"
#include "lmreditinfo.h"
#include "lmrmenulabel.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"
#include "vyxtestenv.h"

namespace {

// Works the panel as a user and a scripting client would, with key presses, label clicks, mode
// messages and parameter calls, then reads back widgets and stored settings. The fixture gives
// each test a cleared store and a fresh capture folder, since the free-name search looks at real
// files. Messages logged while the collecting handler is installed gather in this list, which is
// global because a handler is a plain function without captures; the fixture empties it before
// each test.
QStringList gMessages;

void Collect(QtMsgType, const QMessageLogContext&, const QString& text) { gMessages << text; }

class CapturePanel : public ::testing::Test {
protected:
  void SetUp() override {
    lmrtest::ClearSettings();
    // File names are appended directly to this path, hence the closing slash.
    folder = QString::fromStdString(vyxtest::MakeTempFolder("capture")) + "/";
    lmrtest::Store(QStringLiteral("prefs/capture_path"), folder);
    gMessages.clear();
  }
  void TearDown() override { lmrtest::ClearSettings(); }

  static QStringList Keys() {
    QStringList keys = QSettings().allKeys();
    // QSettings promises no useful key order, so the list is sorted before it is compared.
    keys.sort();
    return keys;
  }
  static QVariant Stored(const char* key) { return QSettings().value(QStringLiteral("capture/") + key); }
  static void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // Clicks the label and answers the menu it pops up: the entry with that
  // text, or a dismissal for nullptr.
  static void ClickAndAnswer(LmrMenuLabel* label, const char* text) {
    QString wanted = text != nullptr ? QString::fromLatin1(text) : QString();
    // The answer is queued before the click because the popup runs its own event loop and the
    // click does not return until the menu closes. The text is captured by value.
    QTimer::singleShot(0, [wanted] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      // An empty text stands for dismissal, so an entry without text cannot be asked for.
      if (wanted.isEmpty()) {
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
      }
      for (QAction* action : menu->actions()) {
        if (action->text() == wanted) {
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
      }
      ADD_FAILURE() << "no entry " << wanted.toStdString();
      // Without this the menu would stay open and the click would not return.
      menu->close();
    });
    QTest::mouseClick(label, Qt::LeftButton);
  }

  QString folder;
};

TEST_F(CapturePanel, BuildingStoresOnlyTheCodecAndACorrectedFileType) {
  {
    LmrCaptureSetup panel;
    // The exact list shows what building leaves out: file_name is absent although its field reads
    // "untitled", so the default is displayed but not stored.
    EXPECT_EQ(Keys(), (QStringList{"capture/file_ext", "capture/file_type", "capture/full_clip_name",
                                   "capture/type_index", "capture/video_codec_MOV File",
                                   "capture/video_format_codec_flag", "capture/video_format_codec_num",
                                   "capture/video_format_fcc", "capture/video_format_index", "prefs/capture_path"}));
    EXPECT_EQ(panel.fileNameField()->text(), "untitled");
    EXPECT_EQ(panel.clipNameField()->text(), "untitled_01.mov");
    EXPECT_EQ(panel.fileTypeLabel()->text(), "MOV");
    EXPECT_EQ(panel.codecLabel()->text(), "8b YCbCr");
    EXPECT_EQ(panel.fileTypeLabel()->objectName(), "activeLabel");
    // The qualified call is needed because the panel's own static objectName hides the QObject
    // one; the two return different texts.
    EXPECT_EQ(panel.QObject::objectName(), "Capture");
    EXPECT_EQ(LmrCaptureSetup::objectName(), "capture");
    EXPECT_EQ(panel.aboutButton()->toolTip(), "Information about selected codec");
    EXPECT_EQ(panel.configureButton()->toolTip(), "Configure optional settings for selected codec");
    EXPECT_TRUE(panel.refreshTimer()->isActive());
    EXPECT_EQ(panel.refreshTimer()->interval(), 2000);
  }
  // A valid stored type is not written again.
  lmrtest::ClearSettings();
  lmrtest::Store(QStringLiteral("prefs/capture_path"), folder);
  // Row 0 exists in the menu, so nothing has to be corrected and the type keys stay unwritten.
  lmrtest::Store(QStringLiteral("capture/type_index"), 0);
  LmrCaptureSetup panel;
  EXPECT_FALSE(Keys().contains("capture/file_ext"));
  EXPECT_EQ(Stored("type_index").toInt(), 0);
}

TEST_F(CapturePanel, EveryKeystrokeAndBoxIsSaved) {
  LmrCaptureSetup panel;
  panel.show();
  // Removes the default "untitled", so the first key press yields exactly "a".
  panel.fileNameField()->clear();
  QTest::keyClick(panel.fileNameField(), 'a');
  EXPECT_EQ(Stored("file_name").toString(), "a");
  EXPECT_EQ(panel.clipNameField()->text(), "a_01.mov");
  QTest::keyClick(panel.fileNameField(), 'b');
  EXPECT_EQ(Stored("file_name").toString(), "ab");
  EXPECT_EQ(Stored("full_clip_name").toString(), "ab_01.mov");

  panel.useReelBox()->setCheckState(Qt::Unchecked);
  EXPECT_EQ(Stored("use_reel_in_clip_name").toInt(), 0);
  panel.useReelBox()->setCheckState(Qt::Checked);
  EXPECT_EQ(Stored("use_reel_in_clip_name").toInt(), 2);
  panel.useFileNameBox()->setCheckState(Qt::Unchecked);
  EXPECT_EQ(Stored("use_file_name").toInt(), 0);
  panel.captureAncBox()->setCheckState(Qt::Checked);
  EXPECT_EQ(Stored("capture_anc").toInt(), 2);

  // saveWidgetValue writes only what casts to the named type.
  panel.saveWidgetValue(panel.fileNameField(), "probe", "VyxCheckBox", "checkState");
  panel.saveWidgetValue(panel.fileNameField(), "probe", "QLineEdit", "currentIndex");
  panel.saveWidgetValue(nullptr, "probe", "QString", QString());
  EXPECT_FALSE(QSettings().contains("capture/probe"));
  panel.saveWidgetValue(nullptr, "probe", "int", QString(), 12);
  EXPECT_EQ(Stored("probe").toInt(), 12);
  // This value is above the int range and would turn negative if stored through an int, so it
  // checks the unsigned path.
  panel.saveWidgetValue(nullptr, "probe", "quint32", QString(), 0xFFFFFFF0u);
  EXPECT_EQ(Stored("probe").toUInt(), 0xFFFFFFF0u);
  // Naming the base class is enough for the cast. The box is checked, which stores 2.
  panel.saveWidgetValue(panel.useTakeBox(), "probe", "QCheckBox", "checkState");
  EXPECT_EQ(Stored("probe").toInt(), 2);
}

TEST_F(CapturePanel, MenusPopUpFromTheirLabels) {
  LmrCaptureSetup panel;
  panel.show();
  QString codec = panel.codecMenu()->currentIndexText();
  // The handler is swapped in just around the dismissed menu and put back at once, so later
  // messages go their usual way.
  QtMessageHandler previous = qInstallMessageHandler(Collect);
  ClickAndAnswer(panel.codecLabel(), nullptr);
  qInstallMessageHandler(previous);
  // Dismissal reaches postMenu as index -1, which is reported and leaves the chosen codec as it
  // was.
  EXPECT_EQ(gMessages.filter("postMenu"), QStringList{"postMenu - bad index=-1"});
  EXPECT_EQ(panel.codecMenu()->currentIndexText(), codec);

  ClickAndAnswer(panel.fileTypeLabel(), "DPX File");
  EXPECT_EQ(panel.fileTypeMenu()->currentIndexText(), "DPX File");
  EXPECT_EQ(panel.fileTypeLabel()->text(), "DPX");
  EXPECT_EQ(Stored("file_ext").toString(), "dpx");
  ClickAndAnswer(panel.codecLabel(), "No Video");
  EXPECT_EQ(panel.codecMenu()->currentIndexText(), "No Video");
  // The choice goes under the DPX key, apart from the movie type's codec.
  EXPECT_EQ(Stored("video_codec_DPX File").toString(), "No Video");

  // A label the panel does not own pops nothing up.
  LmrMenuLabel stranger(QStringLiteral("x"));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // The event is passed in by hand, since a label outside the panel has no connection to it.
  panel.postMenu(&press, &stranger);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(CapturePanel, TheRefreshFollowsTheModeAndTheDevice) {
  LmrCaptureSetup panel;
  QTimer* timer = panel.refreshTimer();
  panel.updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMode, LMR::ViewerModePlayback));
  EXPECT_FALSE(timer->isActive());
  // The message names capture mode, but a mark-in change must not restart the timer.
  panel.updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarkIn, LMR::ViewerModeCapture));
  EXPECT_FALSE(timer->isActive());  // only clip and mode changes count
  panel.updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedClip, LMR::ViewerModeCapture));
  EXPECT_TRUE(timer->isActive());

  panel.shutdownDevice(0);
  EXPECT_FALSE(timer->isActive());
  // Values stored meanwhile come back at start-up, and are not written back.
  lmrtest::Store(QStringLiteral("capture/reel_name"), QStringLiteral("R7"));
  // An empty stored name is shown as "untitled". Reloading must not save that text, so the store
  // still holds the empty string afterwards.
  lmrtest::Store(QStringLiteral("capture/file_name"), QString());
  panel.startupDevice(0);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(panel.reelField()->text(), "R7");
  EXPECT_EQ(panel.fileNameField()->text(), "untitled");
  EXPECT_EQ(Stored("file_name").toString(), "");

  // Without a device the tick refreshes the free space of a visible panel.
  panel.show();
  // With the label emptied, text after the tick can come only from the refresh.
  panel.freeSpaceLabel()->clear();
  QMetaObject::invokeMethod(&panel, "updateTimer");
  EXPECT_TRUE(panel.freeSpaceLabel()->text().endsWith("GB free at capture path"));
  EXPECT_FALSE(panel.capturing());
  panel.setCapturing(true);
  EXPECT_TRUE(panel.capturing());
}

TEST_F(CapturePanel, ScriptingFileNameFindsAFreeName) {
  LmrCaptureSetup panel;
  panel.fileNameField()->setText("shot");
  // With reel and take switched off and no scene, the clip name is the file name alone, so the
  // files touched below collide with it.
  panel.useReelBox()->setCheckState(Qt::Unchecked);
  panel.useTakeBox()->setCheckState(Qt::Unchecked);
  panel.takeField()->setText("05");
  Touch(folder + "shot.mov");
  Touch(folder + "shot_.mov");

  // Parameter names are case-sensitive. An unknown one is ignored and still returns an empty
  // string, so an empty result does not prove that a value was set.
  EXPECT_EQ(panel.scriptSetUserParam("File_Name", "other"), "");
  EXPECT_EQ(panel.fileNameField()->text(), "shot");

  EXPECT_EQ(panel.scriptSetUserParam("file_name", "shot"), "");
  // "shot" and "shot_" exist, so underscores are added until "shot__" is free. Accepting the name
  // also restarts the take, from "05" to "01".
  EXPECT_EQ(panel.fileNameField()->text(), "shot__");
  EXPECT_EQ(panel.takeField()->text(), "01");
  EXPECT_EQ(Stored("take_name").toString(), "01");
  EXPECT_EQ(Stored("file_name").toString(), "shot__");

  EXPECT_EQ(panel.scriptSetUserParam("file_name", "fresh"), "");
  EXPECT_EQ(panel.fileNameField()->text(), "fresh");

  // All five spellings taken: nothing changes.
  for (const char* name : {"shot__", "shot___", "shot____"}) Touch(folder + name + ".mov");
  // Each refusal gives its reason, for the scripting client.
  QtMessageHandler previous = qInstallMessageHandler(Collect);
  EXPECT_EQ(panel.scriptSetUserParam("file_name", "shot"),
            "No free clip name was found for \"shot\" in the capture folder.");
  // A name with a folder part stays out of the clip path.
  for (const char* name : {"../outside", "..", ".", "a/b", "a\\b", "a..b"})
    EXPECT_EQ(panel.scriptSetUserParam("file_name", name),
              QStringLiteral("The clip name \"%1\" is refused: a clip name has no folder part (no \"/\" or "
                             "\"\\\") and no \"..\".")
                  .arg(name))
        << name;
  qInstallMessageHandler(previous);
  // The last accepted name is still there, so no refusal touched the field.
  EXPECT_EQ(panel.fileNameField()->text(), "fresh");
  QStringList mine = gMessages.filter("scriptSetUserParam");
  EXPECT_EQ(mine.value(0), "LmrCaptureSetup::scriptSetUserParam - Unable to find unique file name");
  // One message for the failed search and one for each of the six refused names.
  EXPECT_EQ(mine.size(), 7);
}

// Rows are 0 header, 1 A, 2 B, 3 disabled, 4 C. A disabled current row moves on to the next
// enabled one, 0 to 1 and 3 to 4; no current row (-1) moves to the first enabled one. The result
// tells whether the index changed.
TEST(CaptureMenus, DisabledItemsAreNotLeftCurrent) {
  VyxMenu menu;
  menu.addAction("- header -")->setEnabled(false);
  menu.addAction("A", 1);
  menu.addAction("B", 2);
  menu.addAction("- off -")->setEnabled(false);
  menu.addAction("C", 3);
  const struct {
    int current, after;
    bool changed;
  } cases[] = {{0, 1, true}, {1, 1, false}, {2, 2, false}, {3, 4, true}, {-1, 1, true}};
  for (const auto& c : cases) {
    // The menu itself accepts a disabled row as current, which is why the helper is needed.
    menu.setCurrentIndex(c.current);
    EXPECT_EQ(makeSureDisabledItemNotSelectedInCombo(&menu), c.changed) << c.current;
    EXPECT_EQ(menu.currentIndex(), c.after) << c.current;
  }
  // With no enabled row to move to, the index stays at 2 and the helper reports no change.
  menu.setAllItemsEnabled(false);
  menu.setCurrentIndex(2);
  EXPECT_FALSE(makeSureDisabledItemNotSelectedInCombo(&menu));
  EXPECT_EQ(menu.currentIndex(), 2);
  // A null menu is accepted and counts as unchanged.
  EXPECT_FALSE(makeSureDisabledItemNotSelectedInCombo(nullptr));
}

}  // namespace
