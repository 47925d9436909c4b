// The preferences dialog offscreen: what building it stores, what each pane
// stores and announces to its parent, the folder choosers, the refresh the
// video screen asks for, the playback override and preferred codec panes,
// and the store as the next process and python3's configparser read it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStyleOptionSpinBox>
#include <QStackedLayout>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lmrcapturesetup.h"
#include "lmrdatasingleton.h"
#include "lmrmodulesettings.h"
#include "lmrpreferences.h"
#include "lmrtestenv.h"
#include "lmrutils.h"
#include "streamsdatacodec.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxstyle.h"
#include "vyxtestenv.h"

// The main window's side of the change signal.
class PreferenceReceiver : public QWidget {
  Q_OBJECT
public:
  // Announcements in order of arrival, as (kind, value). The tests below see kind 0 for scripting,
  // 1 for the preview rate, 2 for the deck time base and 3 for the desktop display.
  std::vector<std::pair<int, int>> calls;
public slots:
  // The dialog accepts any QWidget as its parent, so it can reach this slot only through the
  // meta-object. A changed name or argument list would leave calls empty.
  void preferenceChanged(int kind, int value) { calls.emplace_back(kind, value); }
};

// A main window whose scripting server is a loopback socket on the stored port.
class ListeningReceiver : public QWidget {
  Q_OBJECT
public:
  ~ListeningReceiver() override { Close(); }
  Q_INVOKABLE bool scriptingServerRunning() const { return fd >= 0; }
  // The port of the latest attempt, written even when listening failed and kept after closing, so
  // it says something only together with scriptingServerRunning().
  int port = 0;
public slots:
  // The state comes from the store and not from the arguments, so the dialog has to store a change
  // before it announces it. Closing first frees the port for listening on the same one again, and
  // is all that is needed when scripting is off.
  void preferenceChanged(int kind, int) {
    if (kind != 0) return;
    Close();
    if (LmrPreferences::scriptingEnabled()) {
      port = LmrPreferences::scriptingPort();
      // A failed attempt leaves -1 here, which scriptingServerRunning() reports as not running.
      fd = ListenOn(port);
    }
  }

public:
  // A listening loopback socket, or -1 (port out of range or taken).
  static int ListenOn(int port) {
    // The range is checked before the cast to 16 bits below, where 99999 would wrap to 34463 and
    // listen on a port nobody asked for. Port 0 is refused because the system would then choose
    // one itself.
    if (port < 1 || port > 65535) return -1;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // No address reuse is requested, so bind fails while another socket listens on the port, and
    // listen is tried only after a successful bind. The socket is closed on either failure so that
    // it does not leak.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 4) != 0) {
      ::close(s);
      return -1;
    }
    // The caller owns the descriptor and has to close it.
    return s;
  }

private:
  void Close() {
    // Inside a QWidget a plain close would find QWidget::close(), so the :: is needed to reach the
    // socket function. Resetting fd afterwards lets the slot and the destructor both call this
    // without closing a descriptor twice.
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1;
};

namespace {

using Calls = std::vector<std::pair<int, int>>;

// Each test builds its own dialog on a cleared store, except the singleton test. The usual path is
// to Store values, build the dialog, work its controls through widgets(), then compare the store
// with what the parent recorded.
class PreferencesDialog : public ::testing::Test {
protected:
  void SetUp() override { lmrtest::ClearSettings(); }
  void TearDown() override { lmrtest::ClearSettings(); }

  static QStringList Keys() {
    // Sorted, so that comparisons do not depend on the order in which the settings backend lists
    // its keys.
    QStringList keys = QSettings().allKeys();
    keys.sort();
    return keys;
  }
  // QSettings objects for the same store share their values within a process, so a temporary one
  // sees what the dialog has just written. A missing key gives a null QVariant, whose toInt() is
  // 0.
  static QVariant Stored(const char* key) { return QSettings().value(QString::fromLatin1(key)); }
  static void Store(const char* key, const QVariant& value) { lmrtest::Store(QString::fromLatin1(key), value); }
  static QStringList Texts(QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
  }
  // Picks an entry by its text as the user would.
  static void Choose(QComboBox* box, const char* text) {
    int index = box->findText(QString::fromLatin1(text));
    // The assertion returns from Choose only, and the test goes on after a failure.
    ASSERT_GE(index, 0) << text;
    // setCurrentIndex emits currentIndexChanged but not activated, and emits nothing when the
    // entry is already current, so choosing the shown entry stores and announces nothing.
    box->setCurrentIndex(index);
  }

  // As a fixture member it outlives the dialogs that tests create as locals. A dialog is therefore
  // gone before its parent, which would otherwise try to delete a child that lives on the stack.
  PreferenceReceiver parent;
};

TEST_F(PreferencesDialog, AFreshStoreGetsTheFiveGeneralKeysAndTheLastPaneOnly) {
  LmrPreferences dialog(&parent);
  const LmrPreferencesPrivate* w = dialog.widgets();
  // No viewer, serial or scripting key appears: those panes show the accessors' defaults without
  // writing them. The list also proves that the zeros checked next are stored, since a missing key
  // would read as 0 too.
  EXPECT_EQ(Keys(), (QStringList{"prefs/ast_row_pane_key", "prefs/hold_device_in_background",
                                 "prefs/load_clip_into_bin_after_capture", "prefs/load_clip_into_viewer_after_capture",
                                 "prefs/stop_on_capture_dropped_frame", "prefs/stop_on_playback_dropped_frame"}));
  EXPECT_EQ(Stored("prefs/hold_device_in_background").toInt(), 0);
  EXPECT_EQ(Stored("prefs/load_clip_into_bin_after_capture").toInt(), 2);
  EXPECT_EQ(Stored("prefs/load_clip_into_viewer_after_capture").toInt(), 0);
  EXPECT_EQ(Stored("prefs/stop_on_capture_dropped_frame").toInt(), 2);
  EXPECT_EQ(Stored("prefs/stop_on_playback_dropped_frame").toInt(), 0);
  EXPECT_EQ(Stored("prefs/ast_row_pane_key").toInt(), 0);
  EXPECT_TRUE(parent.calls.empty());

  EXPECT_FALSE(w->holdDevice->isChecked());
  EXPECT_TRUE(w->loadIntoBin->isChecked());
  EXPECT_FALSE(w->loadIntoViewer->isChecked());
  EXPECT_TRUE(w->stopCapture->isChecked());
  EXPECT_FALSE(w->stopPlayback->isChecked());
  EXPECT_EQ(w->loadIntoBin->text(), "Load clip into bin after capture");
  EXPECT_EQ(w->holdDevice->text(), "Hold onto device when app is in background");
  EXPECT_EQ(w->pageStack->currentWidget(), w->generalPage);
  EXPECT_EQ(w->paneHeader->text(), "General");
  EXPECT_EQ(w->paneHeader->objectName(), "preferencePaneHeaderText");

  // The panes as built; the other three pages belong to builders not run.
  ASSERT_EQ(w->paneList->count(), 4);
  QStringList panes;
  for (int i = 0; i < 4; ++i) {
    panes << w->paneList->item(i)->text();
    // Each list item carries its pane number, which here equals its row and its index in the page
    // stack.
    EXPECT_EQ(w->paneList->item(i)->data(Qt::UserRole).toUInt(), unsigned(i));
  }
  EXPECT_EQ(panes, (QStringList{"General", "Viewer", "Serial", "Scripting"}));
  EXPECT_EQ(w->pageStack->count(), 4);
  EXPECT_EQ(w->playbackPage, nullptr);
  EXPECT_EQ(w->underTheHoodPage, nullptr);
  EXPECT_EQ(w->debugPage, nullptr);
  EXPECT_EQ(w->paneList->width(), 140);

  EXPECT_EQ(dialog.windowTitle(), "Preferences");
  EXPECT_EQ(dialog.QObject::objectName(), "preferences");
  EXPECT_EQ(dialog.minimumSize(), QSize(480, 330));
  EXPECT_EQ(dialog.size(), QSize(500, 350));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
  // The mask strips the hint bits tested above and leaves the window type alone.
  EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(dialog.isModal());
}

TEST_F(PreferencesDialog, GeneralBoxesStoreTheirCheckStateAndAnnounceNothing) {
  // Starting one box checked against its default shows that building the dialog reads the store
  // and does not merely write defaults into it.
  Store("prefs/hold_device_in_background", 2);
  LmrPreferences dialog(&parent);
  const LmrPreferencesPrivate* w = dialog.widgets();
  EXPECT_TRUE(w->holdDevice->isChecked());
  const std::pair<VyxCheckBox*, const char*> boxes[] = {
      {w->holdDevice, "prefs/hold_device_in_background"},
      {w->loadIntoBin, "prefs/load_clip_into_bin_after_capture"},
      {w->loadIntoViewer, "prefs/load_clip_into_viewer_after_capture"},
      {w->stopCapture, "prefs/stop_on_capture_dropped_frame"},
      {w->stopPlayback, "prefs/stop_on_playback_dropped_frame"},
  };
  for (const auto& [box, key] : boxes) {
    SCOPED_TRACE(key);
    // Two clicks take a box through both states and back. The expected number is taken from the
    // box itself because the boxes do not all start in the same state.
    box->click();
    EXPECT_EQ(Stored(key).toInt(), box->isChecked() ? 2 : 0);
    box->click();
    EXPECT_EQ(Stored(key).toInt(), box->isChecked() ? 2 : 0);
  }
  EXPECT_TRUE(parent.calls.empty());
}

TEST_F(PreferencesDialog, TheLastPaneShownComesBackClamped) {
  // Rows outside the four panes go to the nearest end: 9 opens row 3 and -4 opens row 0.
  const struct {
    int stored, row;
    const char* header;
  } cases[] = {{9, 3, "Scripting"}, {-4, 0, "General"}, {2, 2, "Serial"}, {1, 1, "Viewer"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Store("prefs/ast_row_pane_key", c.stored);
    LmrPreferences dialog(&parent);
    const LmrPreferencesPrivate* w = dialog.widgets();
    EXPECT_EQ(w->paneList->currentRow(), c.row);
    EXPECT_EQ(w->pageStack->currentIndex(), c.row);
    EXPECT_EQ(w->paneHeader->text(), c.header);
    // The corrected row is written back, so after a stored 9 the store holds 3.
    EXPECT_EQ(Stored("prefs/ast_row_pane_key").toInt(), c.row);
  }
  // Choosing a pane stores it; close hides the dialog without destroying it.
  LmrPreferences dialog(&parent);
  dialog.show();
  dialog.widgets()->paneList->setCurrentRow(2);
  EXPECT_EQ(Stored("prefs/ast_row_pane_key").toInt(), 2);
  EXPECT_EQ(dialog.widgets()->pageStack->currentWidget(), dialog.widgets()->serialPage);
  // The dialog is a local variable, so closing must only hide it; deleting itself on close would
  // end in a second destruction when the test returns.
  EXPECT_TRUE(dialog.close());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(parent.calls.empty());
}

TEST_F(PreferencesDialog, ViewerPaneStoresAndAnnounces) {
  Store("viewer/timecode_source", 7);
  Store("viewer/canvas_rate_mode", 3);
  Store("viewer/draw_desktop", false);
  LmrPreferences dialog(&parent);
  const LmrPreferencesPrivate* w = dialog.widgets();
  // The stored 7 lies past the end of the list, so the box shows its last usable entry while the
  // store keeps the 7 until the user chooses something.
  EXPECT_EQ(w->timecodeDisplay->currentText(), "Frames");
  EXPECT_EQ(w->previewRate->currentText(), "0 frames per sec");
  EXPECT_FALSE(w->displayToDesktop->isChecked());
  EXPECT_EQ(Texts(w->previewRate),
            (QStringList{"Full frame rate", "2 frames per sec", "1 frame per sec", "0 frames per sec"}));
  EXPECT_EQ(w->timecodeDisplay->width(), 130);
  EXPECT_TRUE(parent.calls.empty());
  EXPECT_EQ(Stored("viewer/timecode_source").toInt(), 7);  // building writes nothing

  Choose(w->timecodeDisplay, "Clip TC");
  EXPECT_EQ(Stored("viewer/timecode_source").toInt(), 0);
  EXPECT_TRUE(parent.calls.empty());

  Choose(w->previewRate, "2 frames per sec");
  // The stored mode is the entry's index: "2 frames per sec" is the second entry and gives 1, and
  // the 3 stored above showed the fourth.
  EXPECT_EQ(Stored("viewer/canvas_rate_mode").toInt(), 1);
  w->displayToDesktop->click();
  // Comparing as text works whether the value is still a boolean in memory or has been read back
  // from the file as text.
  EXPECT_EQ(Stored("viewer/draw_desktop").toString(), "true");
  w->displayToDesktop->click();
  EXPECT_EQ(Stored("viewer/draw_desktop").toString(), "false");
  // The timecode choice is missing here because it is only stored. Kind 1 carries the index
  // chosen, kind 3 carries 1 for on and 0 for off.
  EXPECT_EQ(parent.calls, (Calls{{1, 1}, {3, 1}, {3, 0}}));
}

TEST_F(PreferencesDialog, SerialPaneStoresAndOnlyTheTimeBaseAnnounces) {
  Store("prefs/deck_timecode_type", 2);
  Store("prefs/deck_capture_offset", -2.5);
  LmrPreferences dialog(&parent);
  const LmrPreferencesPrivate* w = dialog.widgets();
  EXPECT_EQ(Texts(w->deckTimebase), (QStringList{"Base 23.98", "Base 24", "Base 25", "Base 29.97 NDF", "Base 29.97 DF",
                                                 "Base 30", "Match Deck"}));
  EXPECT_EQ(Texts(w->deckTimecodeType), (QStringList{"LTC", "VITC", "LTC + VITC"}));
  EXPECT_EQ(Texts(w->deckTimecodeSource), (QStringList{"Deck", "Dialvo Setting"}));
  // Nothing is stored for the time base, so its default is the last entry, row 6 of the table.
  // That agrees with the frame rate of 0 read from an empty store.
  EXPECT_EQ(w->deckTimebase->currentText(), "Match Deck");
  EXPECT_EQ(w->deckTimecodeType->currentText(), "LTC + VITC");
  EXPECT_EQ(w->deckTimecodeSource->currentText(), "Deck");
  EXPECT_EQ(w->preroll->value(), 3);
  EXPECT_DOUBLE_EQ(w->captureOffset->value(), -2.5);
  EXPECT_EQ(w->deckTimebase->width(), 170);

  Choose(w->deckTimecodeSource, "Dialvo Setting");
  Choose(w->deckTimecodeType, "VITC");
  w->preroll->setValue(16);  // refused: the box stops at 15
  EXPECT_EQ(w->preroll->value(), 15);
  // Going to zero first makes the step visible by itself: one stepUp stores 0.1.
  w->captureOffset->setValue(0.0);
  w->captureOffset->stepUp();
  // Below the box's range, so it ends at the lower limit, and -10.0 is what gets stored.
  w->outputOffset->setValue(-11.0);
  EXPECT_TRUE(parent.calls.empty());
  EXPECT_EQ(Stored("prefs/deck_timecode_source").toInt(), 1);
  EXPECT_TRUE(LmrPreferences::deckTimecodeSource());
  EXPECT_EQ(LmrPreferences::deckTimecodeType(), 1);
  EXPECT_EQ(LmrPreferences::deckPreRoll(), 15);
  EXPECT_DOUBLE_EQ(LmrPreferences::deckCaptureOffset(), 0.1);
  EXPECT_DOUBLE_EQ(LmrPreferences::deckOutputOffset(), -10.0);

  Choose(w->deckTimebase, "Base 29.97 DF");
  // The announcement carries 0 and not the index 4 that was chosen, so a receiver has to read the
  // time base from the store.
  EXPECT_EQ(parent.calls, (Calls{{2, 0}}));
  EXPECT_EQ(LmrPreferences::deckFrameRate(), 10);
  EXPECT_TRUE(LmrPreferences::isDeckDropframe());
}

// Under Lumaro's look the Serial pane's spin boxes hold their arrow buttons
// inside their frames: the buttons lie within the border, one above the
// other, and the frame's border runs unbroken past them.
TEST_F(PreferencesDialog, SerialSpinBoxButtonsStayInTheirFrames) {
  // QApplication::setStyle deletes the style it replaces, so only the name is kept and the old
  // style is created again from it at the end.
  const QString before = QApplication::style()->name();
  VyxStyle* style = new VyxStyle(VyxStyleLookSlate);
  // The application takes ownership of the style here, which is why nothing in the test deletes
  // it.
  QApplication::setStyle(style);
  qApp->setStyleSheet(style->getStyleSheet());
  {
    // The dialog lives in its own block so that it is destroyed before the style and the style
    // sheet are put back.
    LmrPreferences dialog(&parent);
    dialog.widgets()->paneList->setCurrentRow(2);
    dialog.resize(700, 400);
    dialog.show();
    // The show, resize and layout events have to run first, or the picture and the button geometry
    // would be taken before the page has its final size.
    QCoreApplication::processEvents();
    const QImage page = lmrtest::Shot(dialog.widgets()->serialPage, QStringLiteral("preferences-serial-slate"));
    const LmrPreferencesPrivate* w = dialog.widgets();
    for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(w->preroll), static_cast<QAbstractSpinBox*>(w->captureOffset),
                                  static_cast<QAbstractSpinBox*>(w->outputOffset)}) {
      SCOPED_TRACE(box->metaObject()->className());
      // The spin boxes' initStyleOption is protected, so the option is filled by hand with the
      // parts that matter for placing the buttons.
      QStyleOptionSpinBox option;
      option.initFrom(box);
      option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
      option.frame = true;
      const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
      const QRect down = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, box);
      // One pixel off each side leaves out the border, so a button touching the frame's edge fails
      // the checks below.
      const QRect inside = box->rect().adjusted(1, 1, -1, -1);
      EXPECT_TRUE(inside.contains(up)) << up.x() << "," << up.y() << " " << up.width() << "x" << up.height();
      EXPECT_TRUE(inside.contains(down)) << down.x() << "," << down.y() << " " << down.width() << "x" << down.height();
      // QRect::bottom() is the last row inside the rectangle, so the two buttons may share at most
      // one row.
      EXPECT_LE(up.bottom(), down.top());
      // The border's pixels beside the buttons: the frame's colour, not a button's.
      const QPoint origin = box->mapTo(w->serialPage, QPoint(0, 0));
      // The reference colour is taken from the middle of the top edge, away from the corners and
      // the buttons.
      const QColor border(page.pixel(origin + QPoint(box->width() / 2, 0)));
      // Three rows at either end are skipped to keep the corners out of the comparison.
      for (int y = 3; y < box->height() - 3; ++y) {
        const QColor right(page.pixel(origin + QPoint(box->width() - 1, y)));
        // The red and green differences are added, so 10 and 14 still pass while 15 and 10 fail.
        // Blue is not compared.
        EXPECT_LE(qAbs(right.red() - border.red()) + qAbs(right.green() - border.green()), 24) << "row " << y;
      }
    }
  }
  qApp->setStyleSheet(QString());
  QApplication::setStyle(before);
}

TEST_F(PreferencesDialog, ScriptingPortIsStoredOnlyWhenItChanges) {
  LmrPreferences dialog(&parent);
  dialog.show();
  const LmrPreferencesPrivate* w = dialog.widgets();
  EXPECT_EQ(w->scriptingPort->text(), "8080");
  EXPECT_FALSE(w->scriptingEnable->isChecked());
  EXPECT_TRUE(parent.calls.empty());
  QList<VyxPushButton*> buttons = dialog.findChildren<VyxPushButton*>();
  VyxPushButton* setButton = nullptr;
  // The widgets struct is not used for this button, so it is searched for by its text; changing
  // the label breaks the search.
  for (VyxPushButton* b : buttons)
    if (b->text() == "Set") setButton = b;
  ASSERT_NE(setButton, nullptr);
  setButton->click();
  // The field still shows the default 8080, which counts as unchanged, so the key is not even
  // created.
  EXPECT_FALSE(QSettings().contains("prefs/scripting_port_key"));
  EXPECT_TRUE(parent.calls.empty());

  w->scriptingPort->setText(QString());
  // Typing key by key sends each character through the field's validator, as a user's input would
  // go.
  QTest::keyClicks(w->scriptingPort, "9000");
  QTest::keyClick(w->scriptingPort, Qt::Key_Return);
  EXPECT_EQ(Stored("prefs/scripting_port_key").toInt(), 9000);
  EXPECT_EQ(LmrPreferences::scriptingPort(), 9000);
  EXPECT_EQ(parent.calls, (Calls{{0, 0}}));

  // Return in an empty field does nothing; "Set" says it is no port and
  // stores nothing.
  w->scriptingPort->setText(QString());
  // A line edit with a validator emits returnPressed only for acceptable text, and an empty field
  // is not an acceptable number.
  QTest::keyClick(w->scriptingPort, Qt::Key_Return);
  EXPECT_EQ(LmrPreferences::scriptingPort(), 9000);
  {
    // The message box blocks inside click(), so the answerer has to exist before the button is
    // pressed.
    lmrtest::MessageBoxAnswerer answerer;
    setButton->click();
    EXPECT_EQ(answerer.texts.size(), 1);
  }
  EXPECT_EQ(LmrPreferences::scriptingPort(), 9000);
  // After the refusal the field shows the stored port again, and the unchanged list of calls below
  // shows that nothing was announced.
  EXPECT_EQ(w->scriptingPort->text(), "9000");
  EXPECT_EQ(parent.calls, (Calls{{0, 0}}));
  // The validator refuses letters and numbers past 65535.
  w->scriptingPort->setText(QString());
  QTest::keyClicks(w->scriptingPort, "7x7");
  // Only the x is dropped, and both sevens stay. The text is not submitted, so the stored port
  // does not change.
  EXPECT_EQ(w->scriptingPort->text(), "77");
}

// A port the server cannot listen on (out of range, or taken) is said so,
// not stored, and the old listener stays; ticking "Enable" over a taken
// port says so and leaves the box unticked.
TEST_F(PreferencesDialog, APortThatCannotBeListenedOnIsRefused) {
  const int first = lmrtest::LoopbackPort();
  // Stored before the dialog is built, so that ticking "Enable" makes the owner listen on this
  // port and not on 8080.
  Store("prefs/scripting_port_key", first);
  // Declared before the dialog so that it outlives it, as a parent on the stack must.
  ListeningReceiver owner;
  LmrPreferences dialog(&owner);
  dialog.show();
  const LmrPreferencesPrivate* w = dialog.widgets();
  VyxPushButton* setButton = nullptr;
  for (VyxPushButton* b : dialog.findChildren<VyxPushButton*>())
    if (b->text() == "Set") setButton = b;
  ASSERT_NE(setButton, nullptr);
  w->scriptingEnable->click();
  ASSERT_TRUE(owner.scriptingServerRunning());
  ASSERT_EQ(owner.port, first);

  const int held = lmrtest::LoopbackPort();
  // The test itself holds the second port, playing the other program. This socket has to stay open
  // until the last check.
  const int holder = ListeningReceiver::ListenOn(held);
  ASSERT_GE(holder, 0);
  struct Case {
    QString typed;
    int port;
  } cases[] = {{QStringLiteral("99999"), 99999}, {QString::number(held), held}};
  // The two cases fail for different reasons: 99999 is out of range, while the held port is a
  // valid number that cannot be bound.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    w->scriptingPort->setText(QString());
    QTest::keyClicks(w->scriptingPort, c.typed);
    // Confirms that the validator let the whole text through; a dropped digit would turn this into
    // a test of some other port.
    ASSERT_EQ(w->scriptingPort->text(), c.typed);
    lmrtest::MessageBoxAnswerer answerer;
    setButton->click();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.at(0).contains(QStringLiteral("cannot listen on port %1").arg(c.port)))
        << answerer.texts.at(0).toStdString();
    EXPECT_EQ(LmrPreferences::scriptingPort(), first);
    EXPECT_EQ(w->scriptingPort->text(), QString::number(first));
    EXPECT_TRUE(owner.scriptingServerRunning());
    // The owner notes the port at each attempt, so this would differ if the refused port had been
    // the last one announced while stored.
    EXPECT_EQ(owner.port, first);
  }

  // Enabling over a port another program holds.
  w->scriptingEnable->click();
  // This click switched scripting off, and the owner closed its socket. The next click is
  // therefore a fresh attempt to enable it.
  ASSERT_FALSE(owner.scriptingServerRunning());
  // Written past the dialog, because its own field would refuse a port that is taken.
  Store("prefs/scripting_port_key", held);
  {
    lmrtest::MessageBoxAnswerer answerer;
    w->scriptingEnable->click();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.at(0).contains(QStringLiteral("cannot listen on port %1").arg(held)));
  }
  EXPECT_FALSE(w->scriptingEnable->isChecked());
  // The stored switch has to go back along with the tick, or the next dialog built would announce
  // a server that cannot start.
  EXPECT_FALSE(LmrPreferences::scriptingEnabled());
  close(holder);
}

TEST_F(PreferencesDialog, AnEnabledScriptingServerIsAnnouncedOnceWhenBuilt) {
  {
    LmrPreferences dialog(&parent);
    EXPECT_TRUE(parent.calls.empty());  // disabled: nothing
  }
  Store("prefs/scripting_enable_key", true);
  LmrPreferences dialog(&parent);
  // Building the dialog announces an enabled server, which gives the parent its cue to start it
  // without any click.
  EXPECT_EQ(parent.calls, (Calls{{0, 0}}));
  EXPECT_TRUE(dialog.widgets()->scriptingEnable->isChecked());
  EXPECT_EQ(Stored("prefs/scripting_enable_key").toString(), "true");

  dialog.widgets()->scriptingEnable->click();
  EXPECT_EQ(Stored("prefs/scripting_enable_key").toString(), "false");
  EXPECT_FALSE(LmrPreferences::scriptingEnabled());
  dialog.widgets()->scriptingEnable->click();
  EXPECT_TRUE(LmrPreferences::scriptingEnabled());
  // Switching off and on both announce (0, 0), so the receiver cannot tell them apart by the value
  // and has to ask scriptingEnabled().
  EXPECT_EQ(parent.calls, (Calls{{0, 0}, {0, 0}, {0, 0}}));

  // A parent without the slot: the changes are only stored.
  QWidget plain;
  LmrPreferences orphan(&plain);
  // The store says enabled when this dialog is built, so one click switches scripting off.
  orphan.widgets()->scriptingEnable->click();
  EXPECT_FALSE(LmrPreferences::scriptingEnabled());
}

// Answers the next folder dialog: a folder, or a cancel for an empty text.
void AnswerFolderDialog(const QString& folder, QString* caption, QString* start) {
  // The chooser blocks its caller, so this must be called before it opens; the timer then fires
  // inside the chooser's own event loop. The lambda copies the folder but only the pointers to
  // caption and start, so both strings have to live until then.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    *caption = dialog->windowTitle();
    *start = dialog->directory().absolutePath();
    if (folder.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->setDirectory(folder);
    // QFileDialog makes done() protected while QDialog's is public, hence the cast. Being virtual,
    // it still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
  });
}

TEST_F(PreferencesDialog, FolderChoosersStoreTheFolderWithOneTrailingSlash) {
  QString root = QString::fromStdString(vyxtest::MakeTempFolder("folders"));
  QDir(root).mkpath("shots");
  // On Linux a backslash is an ordinary character in a file name, so this makes a single folder.
  QDir(root).mkpath("back\\slash");
  Store("prefs/capture_path", root + "/");
  LmrPreferences dialog(&parent);
  const LmrPreferencesPrivate* w = dialog.widgets();
  EXPECT_EQ(w->capturePath->text(), root + "/");
  EXPECT_TRUE(w->capturePath->isReadOnly());

  QString caption, start;
  AnswerFolderDialog(root + "/shots", &caption, &start);
  dialog.chooseCapturePathClicked();
  EXPECT_EQ(caption, "Select Capture Directory");
  // The chooser opens in the folder that the field shows; absolutePath() gives it without the
  // trailing slash.
  EXPECT_EQ(start, root);
  EXPECT_EQ(LmrPreferences::capturePath(), root + "/shots/");
  EXPECT_EQ(w->capturePath->text(), root + "/shots/");

  AnswerFolderDialog(QString(), &caption, &start);
  dialog.chooseCapturePathClicked();
  // Cancelling leaves the path from the previous choice in place.
  EXPECT_EQ(LmrPreferences::capturePath(), root + "/shots/");

  AnswerFolderDialog(root + "/back\\slash", &caption, &start);
  dialog.chooseImportPathClicked();
  EXPECT_EQ(caption, "Select Import Directory");
  // The backslash is stored as a forward slash, and the trailing slash is added as for the capture
  // folder.
  EXPECT_EQ(LmrPreferences::importPath(), root + "/back/slash/");
  EXPECT_EQ(w->importPath->text(), root + "/back/slash/");
  EXPECT_TRUE(parent.calls.empty());
}

// A chooser whose field is empty starts in the folder chosen last, else in
// the user's home folder, never in the program's working folder.
TEST_F(PreferencesDialog, FolderChoosersOfAnEmptyFieldStartAtHomeOrTheLastChoice) {
  const QString root = QString::fromStdString(vyxtest::MakeTempFolder("start"));
  QDir(root).mkpath("first");
  // If the tests ran from the home folder, the start folder could not show which of the two was
  // used.
  ASSERT_NE(QDir::currentPath(), QDir::homePath());
  Store("prefs/capture_path", QString());
  Store("prefs/import_path", QString());
  LmrPreferences dialog(&parent);
  ASSERT_TRUE(dialog.widgets()->capturePath->text().isEmpty());
  ASSERT_TRUE(dialog.widgets()->importPath->text().isEmpty());
  QString caption, start;
  AnswerFolderDialog(QString(), &caption, &start);
  dialog.chooseImportPathClicked();
  EXPECT_EQ(start, QDir::homePath());
  AnswerFolderDialog(root + "/first", &caption, &start);
  dialog.chooseCapturePathClicked();
  EXPECT_EQ(start, QDir::homePath());
  AnswerFolderDialog(QString(), &caption, &start);
  dialog.chooseImportPathClicked();
  // The import field is still empty, yet its chooser starts where the capture folder was picked:
  // the last choice is shared by both choosers.
  EXPECT_EQ(start, root + "/first");
}

TEST_F(PreferencesDialog, TheSingletonRefreshesTheViewerControlsItIsAskedFor) {
  // Static and not deleted, because the singleton dialog becomes its child. A local parent would
  // destroy the dialog while instance() still handed it out.
  static auto* owner = new PreferenceReceiver;
  LmrPreferences* dialog = LmrPreferences::instance(owner);
  // Once the dialog exists the argument is ignored, and the first owner stays its parent.
  EXPECT_EQ(LmrPreferences::instance(nullptr), dialog);
  EXPECT_EQ(dialog->parentWidget(), owner);
  const LmrPreferencesPrivate* w = dialog->widgets();
  owner->calls.clear();

  Store("viewer/canvas_rate_mode", 2);
  LmrPreferences::updateGuiFromPreference(LmrPrefrenceTypeCapturePreviewRate);
  EXPECT_EQ(w->previewRate->currentText(), "1 frame per sec");
  // The refresh goes through the combo box, so it announces the new rate just as a choice by the
  // user would.
  EXPECT_EQ(owner->calls, (Calls{{1, 2}}));
  LmrPreferences::updateGuiFromPreference(LmrPrefrenceTypeCapturePreviewRate);
  // The box already shows the stored rate, so the second refresh changes nothing and announces
  // nothing.
  EXPECT_EQ(owner->calls.size(), 1u);

  // The store was empty when the singleton was built, so the box starts ticked, and the refresh
  // below has something to change.
  ASSERT_TRUE(w->displayToDesktop->isChecked());
  Store("viewer/draw_desktop", false);
  LmrPreferences::updateGuiFromPreference(LmrPrefrenceTypeDesktopDisplay);
  EXPECT_FALSE(w->displayToDesktop->isChecked());
  EXPECT_EQ(Stored("viewer/draw_desktop").toString(), "false");
  EXPECT_EQ((owner->calls.back()), std::make_pair(3, 0));

  // A Qt message handler is a plain function pointer, so the lambda cannot capture; a static list
  // is one it can still reach.
  static QStringList messages;
  messages.clear();
  QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
  LmrPreferences::updateGuiFromPreference(LmrPrefrenceType(3));
  // The earlier handler goes back before the checks, so later messages are not collected here.
  qInstallMessageHandler(previous);
  EXPECT_EQ(messages.filter("updateGuiFromPreference"), QStringList{"updateGuiFromPreference - type not supported"});
  EXPECT_EQ(owner->calls.size(), 2u);
}

TEST_F(PreferencesDialog, PlaybackOverridePane) {
  LmrPreferences dialog(&parent);
  // The constructor does not build this pane, so the test calls its builder, which adds the page
  // behind the four that are already there.
  dialog.initPlaybackPaneInterface();
  const LmrPreferencesPrivate* w = dialog.widgets();
  ASSERT_NE(w->playbackPage, nullptr);
  EXPECT_EQ(w->pageStack->indexOf(w->playbackPage), 4);
  EXPECT_EQ(Texts(w->aspect), (QStringList{"off", "0.909", "1.000", "1.067", "1.212", "1.333", "1.459", "1.500"}));
  EXPECT_EQ(Texts(w->bottomToTop), (QStringList{"off", "top to bottom", "bottom to top"}));
  EXPECT_EQ(Texts(w->interlace), (QStringList{"off", "progressive", "lower", "upper"}));
  QStringList rates = Texts(w->timebase);
  ASSERT_GT(rates.size(), 1);
  EXPECT_EQ(rates.first(), "off");
  // "off" stays first whatever the sorting, so only the entries after it are checked for order.
  QStringList sorted = rates.mid(1);
  sorted.sort();
  EXPECT_EQ(rates.mid(1), sorted);  // ascending as text
  // removeDuplicates() returns how many entries it removed, so 0 means that each rate is listed
  // once.
  EXPECT_EQ(rates.removeDuplicates(), 0);
  EXPECT_TRUE(rates.contains("23.98"));
  for (QComboBox* box : {(QComboBox*)w->bottomToTop, (QComboBox*)w->timebase, (QComboBox*)w->interlace,
                         (QComboBox*)w->aspect})
    EXPECT_EQ(box->currentText(), "off");
  // The box shows "off" for a missing key without writing it.
  EXPECT_TRUE(QSettings().value("prefs/playback_override_timebase").isNull());

  Choose(w->timebase, "23.98");
  // The label is a rounded form of the rate, 24000/1001 being about 23.976, so the exact fraction
  // is stored and not the label.
  EXPECT_EQ(Stored("prefs/playback_override_timebase").toString(), "24000/1001");
  Choose(w->aspect, "1.333");
  EXPECT_EQ(Stored("prefs/playback_override_aspect").toString(), "4:3");
  Choose(w->bottomToTop, "bottom to top");
  Choose(w->interlace, "upper");
  int scale = 0, duration = 0, x = 0, y = 0;
  bool bottom = false;
  StreamsInterlaceType field = StreamsInterlaceType(0);
  EXPECT_TRUE(LmrPreferences::overrideTimebase(scale, duration));
  EXPECT_EQ(std::make_pair(scale, duration), std::make_pair(24000, 1001));
  EXPECT_TRUE(LmrPreferences::overrideAspect(x, y));
  EXPECT_TRUE(LmrPreferences::overrideBottomToTop(bottom));
  EXPECT_TRUE(bottom);
  EXPECT_TRUE(LmrPreferences::overrideInterlace(field));
  // The stored number is one less than the entry's index: "upper" at index 3 gives 2, and "off" at
  // index 0 gives the -1 checked below.
  EXPECT_EQ(int(field), 2);

  // A second pane shows the stored overrides.
  LmrPreferences again(&parent);
  // The stored texts are matched back to their entries, so "24000/1001" selects "23.98" and "4:3"
  // selects "1.333".
  again.initPlaybackPaneInterface();
  EXPECT_EQ(again.widgets()->timebase->currentText(), "23.98");
  EXPECT_EQ(again.widgets()->aspect->currentText(), "1.333");
  EXPECT_EQ(again.widgets()->bottomToTop->currentText(), "bottom to top");
  EXPECT_EQ(again.widgets()->interlace->currentText(), "upper");

  // "off" stores what the accessors read as no override.
  for (QComboBox* box : {(QComboBox*)w->bottomToTop, (QComboBox*)w->timebase, (QComboBox*)w->interlace,
                         (QComboBox*)w->aspect})
    Choose(box, "off");
  // The zero after the slash is what makes overrideTimebase refuse this text, and "0:0" works the
  // same way for the aspect.
  EXPECT_EQ(Stored("prefs/playback_override_timebase").toString(), "0/0");
  EXPECT_EQ(Stored("prefs/playback_override_aspect").toString(), "0:0");
  EXPECT_EQ(Stored("prefs/playback_override_bottom_to_top").toInt(), -1);
  EXPECT_EQ(Stored("prefs/playback_override_interlace").toInt(), -1);
  EXPECT_FALSE(LmrPreferences::overrideTimebase(scale, duration));
  EXPECT_FALSE(LmrPreferences::overrideAspect(x, y));
  EXPECT_FALSE(LmrPreferences::overrideBottomToTop(bottom));
  EXPECT_FALSE(LmrPreferences::overrideInterlace(field));
  EXPECT_TRUE(parent.calls.empty());

  // Overrides that match no entry: top to bottom from -7; field order 3 shows none.
  Store("prefs/playback_override_bottom_to_top", -7);
  // overrideInterlace turns 5 into 3, which has no entry, so the box ends with nothing selected.
  Store("prefs/playback_override_interlace", 5);
  // A valid override, but 5:7 is about 0.714 and matches no aspect in the list.
  Store("prefs/playback_override_aspect", "5:7");
  LmrPreferences odd(&parent);
  odd.initPlaybackPaneInterface();
  EXPECT_EQ(odd.widgets()->bottomToTop->currentText(), "top to bottom");
  EXPECT_EQ(odd.widgets()->interlace->currentIndex(), -1);
  EXPECT_EQ(odd.widgets()->aspect->currentIndex(), -1);
}

TEST_F(PreferencesDialog, DebugPaneIsAnEmptyPage) {
  LmrPreferences dialog(&parent);
  dialog.initDebugPaneInterface();
  ASSERT_NE(dialog.widgets()->debugPage, nullptr);
  EXPECT_EQ(dialog.widgets()->pageStack->indexOf(dialog.widgets()->debugPage), 4);
  // The page exists and sits in the stack, but has no controls of its own.
  EXPECT_TRUE(dialog.widgets()->debugPage->findChildren<QWidget*>().isEmpty());
}

TEST_F(PreferencesDialog, UnderTheHoodShowsOnlyItsStretchWithoutAlternatives) {
  // The real registry: one toolkit per extension, one decoder per code.
  LmrPreferences dialog(&parent);
  dialog.initUnderTheHoodPaneInterface();
  QWidget* page = dialog.widgets()->underTheHoodPage;
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(dialog.widgets()->pageStack->indexOf(page), 4);
  EXPECT_TRUE(page->findChildren<QWidget*>().isEmpty());
  // The stretch is the layout's single item; a codec choice would add widgets in front of it.
  ASSERT_EQ(page->layout()->count(), 1);
  EXPECT_NE(page->layout()->itemAt(0)->spacerItem(), nullptr);
  // Building the pane without alternatives must not store a preferred codec on the user's behalf.
  EXPECT_TRUE(Keys().filter("preferred_").isEmpty());
}

}  // namespace

#include "test_lmrpreferencesdialog.moc"
