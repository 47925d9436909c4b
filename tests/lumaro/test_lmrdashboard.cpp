/*
 * Drives an LmrDashboard on a small viewer state instead of a graph or a deck, and checks what its
 * fields show and what it sends on. Edit records enter through updateEditInfo and must move the
 * fields and the framework record without an echo. Text typed into a field must leave as a
 * setEditInfo record, which a signal spy collects. Deck status goes in through setDeckStatus and
 * is applied by timerTick, which the tests call by hand. Position commands end up as number pairs
 * in the state's control list.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

#include "lmrdashboard.h"
#include "lmrdatasingleton.h"
#include "lmrtestenv.h"
#include "lmrtimecodeedit.h"
#include "lmrviewerstate.h"
#include "lmrwidgettest.h"
#include "streamsdatacontrol.h"
#include "streamsdataframework.h"
#include "streamsdatamedia.h"
#include "streamsdataprotocol.h"

namespace {

// A viewer state without a graph that answers the dashboard's queries and
// keeps what it is sent.
class State : public LmrViewerState {
public:
  State() : LmrViewerState(nullptr) {}
  StreamsErr Query(StreamsData& data) override {
    // Copy takes the source first and the target second: here the kept framework record goes out
    // to the caller, and in Set the caller's record comes in.
    if (data.IsSameId("StreamsDataFramework")) return data.Copy(framework, data);
    if (data.IsSameId("StreamsDataMedia")) {
      data.SetType(6, clipBase);
      data.SetType(21, clipDrop ? 1LL : 0LL);
      return 0;
    }
    if (data.IsSameId("StreamsDataProtocolSetting")) {
      data.SetType(1, deckBase);
      data.SetType(2, deckDrop ? 1LL : 0LL);
      return 0;
    }
    if (data.IsSameId("StreamsDataProtocolStatus")) return data.SetType(1, deckBase);
    return 3;
  }
  StreamsErr Set(StreamsData& data) override {
    if (data.IsSameId("StreamsDataFramework")) {
      framework.Copy(data, framework);
      ++frameworkSets;
    }
    return 0;
  }
  StreamsErr Write(StreamsData& data) override {
    // Keeps fields 1 and 2 of the control, the command number and its value, so a seek to frame
    // 300 shows up as the pair 1, 300.
    if (data.IsSameId("StreamsDataControl")) controls.append({data.QueryInt64(1), data.QueryInt64(2)});
    return 0;
  }

  StreamsDataFramework framework;
  int frameworkSets = 0;
  QList<QPair<long long, long long>> controls;
  // The clip is 29.97 drop-frame and the deck 25 non-drop, so a result that takes its rate from
  // the wrong one gives a different text or frame.
  VyxTimeBase clipBase{30000, 1001};
  bool clipDrop = true;
  VyxTimeBase deckBase{25000, 1000};
  bool deckDrop = false;
};

class Dashboard : public ::testing::Test {
protected:
  void SetUp() override {
    lmrtest::ClearSettings();
    // The capturing flags live in a singleton that outlasts a test, and a dashboard that believes
    // it is capturing ignores the deck. They are therefore reset before the board is made, and
    // TearDown resets the one DeckIndicator turns on.
    LmrDataSingleton::setCapturing(false);
    LmrDataSingleton::setBatchCapturing(false);
    board = std::make_unique<LmrDashboard>(nullptr, &state);
    records = std::make_unique<QSignalSpy>(board.get(), &LmrDashboard::setEditInfo);
  }
  void TearDown() override {
    board.reset();
    LmrDataSingleton::setCapturing(false);
  }
  void Mode(LMR::ViewerMode mode) { state.mode = mode; }
  // Runs the slot at once instead of waiting for a timer. It is found by name at run time, so
  // renaming timerTick breaks the tests and not the build.
  void Tick() { QMetaObject::invokeMethod(board.get(), "timerTick"); }
  // A whole-clip record as the viewer passes it.
  void Clip(LMR::ViewerMode mode, long long mediaIn, long long mediaOut, long long in, long long out,
            const QString& path = QStringLiteral("/clips/a.mov")) {
    LmrEditInfo info(EditInfoSourceViewer, EditInfoChangedClip, 1, mode, path, mediaIn, mediaOut, in, out, false,
                     VyxTimeBase(30000, 1000));
    board->updateEditInfo(info);
  }
  // Needs at least one collected record, since last() must not be called on an empty list.
  LmrEditInfo Last() { return records->last().at(0).value<LmrEditInfo>(); }

  State state;
  std::unique_ptr<LmrDashboard> board;
  std::unique_ptr<QSignalSpy> records;
};

TEST_F(Dashboard, NewDashboard) {
  for (LmrTimeCodeEdit* f : {board->durationField(), board->inField(), board->currentField(), board->outField()})
    EXPECT_EQ(f->text(), QStringLiteral("00:00:00:00"));
  QStringList headers;
  for (QLabel* label : board->findChildren<QLabel*>()) headers << label->text();
  EXPECT_TRUE(headers.contains(QStringLiteral("DURATION")));
  EXPECT_TRUE(headers.contains(QStringLiteral("IN")));
  EXPECT_TRUE(headers.contains(QStringLiteral("OUT")));
  EXPECT_EQ(board->remoteLabel()->text(), QStringLiteral("REMOTE"));
  EXPECT_EQ(board->objectName(), QStringLiteral("timecode"));
  EXPECT_TRUE(board->durationField()->isReadOnly());
  EXPECT_EQ(board->durationField()->toolTip(), QStringLiteral("Calculated duration"));
  EXPECT_EQ(board->inField()->toolTip(), QStringLiteral("Set in point"));
  EXPECT_EQ(board->outField()->toolTip(), QStringLiteral("Set out point"));
  EXPECT_EQ(board->inField()->width(), 100);
  EXPECT_EQ(board->currentField()->maximumWidth(), 155);
  QLabel* indicator = board->findChild<QLabel*>(QStringLiteral("remoteCheckbox"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->width(), 50);
  // The label starts as "REMOTE" with the disabled picture. The first tick with code 0 and no text
  // turns that into "LOCAL", as the first row of DeckIndicator shows.
  EXPECT_EQ(indicator->pixmap().toImage(), QPixmap(QStringLiteral(":/vyxapp/media/slate/remote-disabled.png")).toImage());
  board->resize(720, 60);
  lmrtest::Shot(board.get(), QStringLiteral("dashboard-new"));
}

TEST_F(Dashboard, DeckIndicator) {
  struct Case {
    int code;
    const char* text;
    LMR::ViewerMode mode;
    const char* label;
    const char* picture;
    bool online, remote;
  };
  // The rows run on one board, and neighbours differ in code or mode, because a tick with both
  // unchanged redraws nothing. Keep that so when adding a row. Code 0 means remote only together
  // with the text "Ok". In playback the label still says "REMOTE" while deckRemote stays false.
  const Case cases[] = {
      {0, "", LMR::ViewerModeCapture, "LOCAL", "remote", true, false},  // a new dashboard's first tick
      {3, "Ok", LMR::ViewerModeCapture, "OFFLINE", "remote-disabled", false, false},
      {0, "Ok", LMR::ViewerModeCapture, "REMOTE", "remote-pressed", true, true},
      {0, "Ok", LMR::ViewerModePlayback, "REMOTE", "remote-pressed", true, false},
      {0, "Ok", LMR::ViewerModeEditToTape, "REMOTE", "remote-pressed", true, true},
      {1, "Stop", LMR::ViewerModeEditToTape, "LOCAL", "remote", true, false},
  };
  QLabel* indicator = board->findChild<QLabel*>(QStringLiteral("remoteCheckbox"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.text << " " << c.mode);
    Mode(c.mode);
    board->setDeckStatus(QString::fromLatin1(c.text), c.code);
    Tick();
    EXPECT_EQ(board->remoteLabel()->text(), QString::fromLatin1(c.label));
    EXPECT_EQ(indicator->pixmap().toImage(),
              QPixmap(QStringLiteral(":/vyxapp/media/slate/%1.png").arg(c.picture)).toImage());
    EXPECT_EQ(state.deckOnline, c.online);
    EXPECT_EQ(state.deckRemote, c.remote);
  }
  // Redrawn only on a change of code or mode; nothing at all while capturing.
  board->remoteLabel()->setText(QStringLiteral("unchanged"));
  // Code 1 and the mode are those of the last row and just the text is new, so the label written
  // by hand must survive.
  board->setDeckStatus(QStringLiteral("Other"), 1);
  Tick();
  EXPECT_EQ(board->remoteLabel()->text(), QStringLiteral("unchanged"));
  LmrDataSingleton::setCapturing(true);
  board->setDeckStatus(QString(), 3);
  Tick();
  EXPECT_EQ(board->remoteLabel()->text(), QStringLiteral("unchanged"));
  // Code 3 would have taken the deck offline, so a value still true shows that the tick skipped
  // the state as well as the label.
  EXPECT_TRUE(state.deckOnline);
}

TEST_F(Dashboard, EditabilityFollowsTheDeck) {
  Mode(LMR::ViewerModeEditToTape);
  // Made editable first, so that the read-only state checked below can come from the tick alone.
  board->inField()->setReadOnly(false);
  board->setDeckStatus(QString(), 3);
  Tick();
  EXPECT_TRUE(board->inField()->isReadOnly());
  EXPECT_FALSE(state.guiStates[2].guiFlags[16]);
  EXPECT_FALSE(state.guiStates[2].guiFlags[17]);
  board->setDeckStatus(QStringLiteral("Ok"), 0);
  Tick();
  EXPECT_FALSE(board->inField()->isReadOnly());
  EXPECT_TRUE(state.guiStates[2].guiFlags[16]);
  // Re-applied on every tick, changed or not.
  board->inField()->setReadOnly(true);
  Tick();
  EXPECT_FALSE(board->inField()->isReadOnly());

  Mode(LMR::ViewerModeCapture);
  Tick();
  // The same tick that serves edit to tape must open all three fields in capture, including the
  // duration field, which starts out read-only.
  for (LmrTimeCodeEdit* f : {board->inField(), board->outField(), board->durationField()})
    EXPECT_FALSE(f->isReadOnly());
  for (int flag : {16, 17, 18}) EXPECT_TRUE(state.guiStates[0].guiFlags[flag]) << flag;
}

TEST_F(Dashboard, TypedMarks) {
  struct Case {
    LMR::ViewerMode mode;
    // A typed duration moves the out mark, counting both ends: with the in at 100, ten frames give
    // 100 + 10 - 1 = 109.
    int field;  // 0 in, 1 out, 2 duration
    const char* typed;
    int kind;
    long long value;
  };
  // Fields hold in 100 and out 200 of media 0 to 1000 (in at most 200).
  const Case cases[] = {
      {LMR::ViewerModePlayback, 0, "00:00:20:00", EditInfoChangedMarkIn, 200},  // held at the in field's maximum
      {LMR::ViewerModePlayback, 1, "00:00:05:00", EditInfoChangedMarkOut, 150},
      {LMR::ViewerModePlayback, 2, "00:00:00:10", EditInfoChangedMarkOut, 109},
      {LMR::ViewerModeCapture, 0, "00:00:10:00", EditInfoChangedMarkInKeepDuration, 300},  // after out: as typed
      {LMR::ViewerModeCapture, 0, "00:00:02:00", EditInfoChangedMarkIn, 60},
      {LMR::ViewerModeCapture, 2, "00:00:00:10", EditInfoChangedMarkOut, 109},
      {LMR::ViewerModeEditToTape, 1, "00:00:04:00", EditInfoChangedMarkInKeepDuration, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.field << " " << c.typed);
    Mode(c.mode);
    // The clip record says playback in every row, so the mode in the state is what makes the rows
    // differ. In playback a typed in of 600 is held at 200, the out mark. In capture 300 passes
    // the out and is sent as typed, with the duration kept. In edit to tape the out typed as 120
    // is not sent: the record carries the in field's 100.
    Clip(LMR::ViewerModePlayback, 0, 1000, 100, 200);
    LmrTimeCodeEdit* fields[] = {board->inField(), board->outField(), board->durationField()};
    // Clearing here leaves exactly the record caused by the typed text for the count below.
    records->clear();
    fields[c.field]->setText(QString::fromLatin1(c.typed));
    ASSERT_EQ(records->count(), 1);
    LmrEditInfo info = Last();
    EXPECT_EQ(info.source(), EditInfoSourceDashboard);
    EXPECT_EQ(info.changed(), c.kind);
    long long value = c.kind == EditInfoChangedMarkOut ? info.markOut() : info.markIn();
    EXPECT_EQ(value, c.value);
    EXPECT_FALSE(info.mouseDrag());
  }
}

TEST_F(Dashboard, ZeroDurationWithoutAClipFile) {
  for (LMR::ViewerMode mode : {LMR::ViewerModePlayback, LMR::ViewerModeCapture}) {
    Mode(mode);
    Clip(LMR::ViewerModePlayback, 0, 1000, 100, 200, QString());
    EXPECT_EQ(board->durationField()->minFrame(), 0);
    board->durationField()->setText(QStringLiteral("00:00:00:00"));
    // An empty path allows a duration of 0. Counting both ends would put the out at 100 + 0 - 1 =
    // 99, which capture sends, while playback holds it at the in mark, 100.
    EXPECT_EQ(Last().markOut(), mode == LMR::ViewerModePlayback ? 100 : 99);
  }
}

TEST_F(Dashboard, EditToTapeRateTexts) {
  Mode(LMR::ViewerModeEditToTape);
  QSignalSpy clip(board.get(), &LmrDashboard::newClipRateText);
  QSignalSpy deck(board.get(), &LmrDashboard::newDeckRateText);
  // A single edit of the in field must send both rate texts, the clip's and the deck's, besides
  // its edit record.
  board->inField()->setText(QStringLiteral("00:00:01:00"));
  ASSERT_EQ(clip.count(), 1);
  EXPECT_EQ(clip.at(0).at(0).toString(), QStringLiteral("29.97 DF"));
  ASSERT_EQ(deck.count(), 1);
  EXPECT_EQ(deck.at(0).at(0).toString(), QStringLiteral("25.00 NDF"));
  EXPECT_EQ(Last().changed(), EditInfoChangedMarkInKeepDuration);

  // A clip or the mode taken in edit to tape shows both rates at once,
  // before any field is edited; other modes send none.
  for (EditInfoChanged kind : {EditInfoChangedClip, EditInfoChangedMode}) {
    clip.clear();
    deck.clear();
    board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, kind, 1, LMR::ViewerModeEditToTape,
                                      QStringLiteral("/clips/a.mov"), 0, 99, 0, 99, false, VyxTimeBase(30000, 1000)));
    ASSERT_EQ(clip.count(), 1) << kind;
    EXPECT_EQ(clip.at(0).at(0).toString(), QStringLiteral("29.97 DF"));
    ASSERT_EQ(deck.count(), 1) << kind;
    EXPECT_EQ(deck.at(0).at(0).toString(), QStringLiteral("25.00 NDF"));
  }
  clip.clear();
  // The state was put in edit to tape at the start, but this record says playback and sends no
  // rate text, so the record's own mode decides.
  Clip(LMR::ViewerModePlayback, 0, 99, 0, 99);
  EXPECT_EQ(clip.count(), 0);
}

// A mark in alone, with the out at the end of the media: the duration runs
// from the in to the last frame, both counted (a clip of 01:00:00:00 to
// 01:00:01:29 marked in at 01:00:00:02 lasts 00:00:01:28).
TEST_F(Dashboard, MarkInAloneCountsToTheLastFrame) {
  Mode(LMR::ViewerModePlayback);
  const long long hour = 108000;  // 01:00:00:00 at 30 frames a second
  Clip(LMR::ViewerModePlayback, hour, hour + 59, hour, hour + 59);
  EXPECT_EQ(board->durationField()->text(), QStringLiteral("00:00:02:00"));
  // This kind carries one mark, and -1 fills the second place. The duration becomes 59 - 2 + 1 =
  // 58 frames, or 1 second and 28 frames.
  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarkIn, hour + 2, -1));
  EXPECT_EQ(board->inField()->text(), QStringLiteral("01:00:00:02"));
  EXPECT_EQ(board->outField()->text(), QStringLiteral("01:00:01:29"));
  EXPECT_EQ(board->durationField()->frame(), 58);
  EXPECT_EQ(board->durationField()->text(), QStringLiteral("00:00:01:28"));
  // Both marks, and the in with the duration kept, reach the last frame too.
  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarks, hour + 4, hour + 59));
  EXPECT_EQ(board->durationField()->frame(), 56);
  // The duration of 56 is kept, so the out moves to hour + 3 + 56 - 1 = hour + 58.
  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarkInKeepDuration, hour + 3, -1));
  EXPECT_EQ(board->durationField()->frame(), 56);
  EXPECT_EQ(board->outField()->frame(), hour + 58);
}

TEST_F(Dashboard, AppliedRecords) {
  Mode(LMR::ViewerModePlayback);
  Clip(LMR::ViewerModePlayback, 10, 1009, 100, 199);
  EXPECT_EQ(board->inField()->text(), QStringLiteral("00:00:03:10"));
  EXPECT_EQ(board->outField()->text(), QStringLiteral("00:00:06:19"));
  EXPECT_EQ(board->durationField()->frame(), 100);
  EXPECT_EQ(board->durationField()->minFrame(), 1);
  // A new clip allows a duration as long as its media, 1009 - 10 + 1 = 1000. New marks shorten
  // that to what is left after the in, as checked further down.
  EXPECT_EQ(board->durationField()->maxFrame(), 1000);
  EXPECT_EQ(board->inField()->maxFrame(), 199);
  EXPECT_EQ(board->outField()->minFrame(), 100);
  EXPECT_EQ(state.framework.QueryInt64(17), 100);
  EXPECT_EQ(state.framework.QueryInt64(18), 199);
  EXPECT_EQ(state.framework.QueryInt64(19), 10);
  EXPECT_EQ(state.framework.QueryInt64(20), 1009);
  // The in mark and the duration are both 100 frames here, which is why the two texts are the
  // same.
  EXPECT_STREQ(state.markInText, "00:00:03:10");
  EXPECT_STREQ(state.durationText, "00:00:03:10");
  EXPECT_EQ(records->count(), 0);  // applied records send nothing back

  // Kind 5 with a zero duration first makes it 1 (no clip file: minimum 0).
  Clip(LMR::ViewerModePlayback, 10, 1009, 100, 199, QString());
  // Zero is accepted because the empty path lowered the minimum to 0. With a clip file the minimum
  // would be 1 and the case could not be set up.
  board->durationField()->setFrame(0);
  ASSERT_EQ(board->durationField()->frame(), 0);
  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarkInKeepDuration, 300, -1));
  EXPECT_EQ(board->durationField()->frame(), 1);
  EXPECT_EQ(board->inField()->frame(), 300);
  // One frame starting at 300 also ends at 300.
  EXPECT_EQ(board->outField()->frame(), 300);
  EXPECT_EQ(state.framework.QueryInt64(18), 300);

  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarks, 200, 249));
  EXPECT_EQ(board->durationField()->frame(), 50);
  EXPECT_EQ(board->durationField()->maxFrame(), 1009 - 200 + 1);

  // For a mark out the first number is the out itself. The duration becomes 259 - 200 + 1 = 60,
  // and the in field may now go up to 259.
  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarkOut, 259, -1));
  EXPECT_EQ(board->durationField()->frame(), 60);
  EXPECT_EQ(board->inField()->maxFrame(), 259);
  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarkIn, 210, -1));
  EXPECT_EQ(board->durationField()->frame(), 50);

  // A position at another time base re-renders the marks in it.
  LmrEditInfo current(EditInfoSourceScreen, EditInfoChangedCurrent, 48, -1);
  current.setTimeBase(VyxTimeBase(24000, 1000));
  current.setDropFrame(false);
  board->updateEditInfo(current);
  EXPECT_EQ(board->currentField()->text(), QStringLiteral("00:00:02:00"));
  // The mark stays at frame 210 and just its text changes: at 24 frames a second, 210 = 8 * 24 +
  // 18.
  EXPECT_EQ(board->inField()->text(), QStringLiteral("00:00:08:18"));
}

TEST_F(Dashboard, ModeLabelsAndEditability) {
  struct Case {
    LMR::ViewerMode mode;
    const char *in, *out;
  };
  for (Case c : {Case{LMR::ViewerModePlayback, "IN", "OUT"}, Case{LMR::ViewerModeCapture, "VTR IN", "VTR OUT"},
                 Case{LMR::ViewerModeEditToTape, "VTR IN", "VTR OUT"}}) {
    // The mode reaches the board through the clip record, and the labels follow it without a tick.
    Clip(c.mode, 0, 1000, 0, 100);
    QStringList headers;
    for (QLabel* label : board->findChildren<QLabel*>()) headers << label->text();
    EXPECT_TRUE(headers.contains(QString::fromLatin1(c.in))) << c.mode;
    EXPECT_TRUE(headers.contains(QString::fromLatin1(c.out))) << c.mode;
    bool tape = c.mode == LMR::ViewerModeEditToTape;
    EXPECT_FALSE(board->inField()->isReadOnly());
    EXPECT_EQ(board->outField()->isReadOnly(), tape);
    EXPECT_EQ(board->currentField()->isMouseAdjustmentEnabled(), !tape);
  }
}

TEST_F(Dashboard, FieldWithFocusKeepsItsText) {
  QWidget window;
  board->setParent(&window);
  window.show();
  window.activateWindow();
  // A widget has focus only in an active window, so the test must wait for that before it sets the
  // focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  board->inField()->setFocus();
  board->inField()->setText(QStringLiteral("00:00:0"));
  ASSERT_TRUE(board->inField()->hasFocus());
  board->updateEditInfo(LmrEditInfo(EditInfoSourceViewer, EditInfoChangedMarkIn, 42, -1));
  // The new mark is taken over as the field's frame, but the half-typed text stays until the user
  // is done with it.
  EXPECT_EQ(board->inField()->frame(), 42);
  EXPECT_EQ(board->inField()->text(), QStringLiteral("00:00:0"));
  // The window would delete its children, and board already belongs to a unique_ptr. Taking it out
  // of the window first prevents a second delete.
  board->setParent(nullptr);
}

TEST_F(Dashboard, CurrentField) {
  Mode(LMR::ViewerModePlayback);
  QSignalSpy stops(board.get(), &LmrDashboard::requestStop);
  QSignalSpy gaveUp(board.get(), &LmrDashboard::giveUpFocus);
  // Sending the event directly runs the focus handling without a shown window.
  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(board->currentField(), &in);
  ASSERT_EQ(stops.count(), 1);
  EXPECT_EQ(stops.at(0).at(0).toString(), QStringLiteral("In playback and current tc got focus"));

  board->currentField()->setTimeBase(VyxTimeBase(30000, 1000));
  board->currentField()->setText(QStringLiteral("00:00:10:00"));
  QTest::keyClick(board->currentField(), Qt::Key_Return);
  EXPECT_EQ(gaveUp.count(), 1);
  ASSERT_FALSE(state.controls.isEmpty());
  // Ten seconds at the 30 frames set on the field make 300. In capture the same text is read at
  // the deck's 25 frames and makes 250.
  EXPECT_EQ(state.controls.last(), qMakePair(1LL, 300LL));

  // Capture: the deck's time base (25 frames).
  Mode(LMR::ViewerModeCapture);
  QApplication::sendEvent(board->currentField(), &in);
  // The count stays at 1 because taking the focus asks for a stop in playback but not in capture.
  EXPECT_EQ(stops.count(), 1);
  QTest::keyClick(board->currentField(), Qt::Key_Return);
  EXPECT_EQ(state.controls.last(), qMakePair(1LL, 250LL));

  // Steps: 19 in capture and edit to tape, 2 otherwise.
  board->stepFrame(-3);
  EXPECT_EQ(state.controls.last(), qMakePair(19LL, -3LL));
  Mode(LMR::ViewerModePlayback);
  board->stepFrame(4);
  EXPECT_EQ(state.controls.last(), qMakePair(2LL, 4LL));
}

TEST_F(Dashboard, HalfRatePositionForASlowDeck) {
  state.deckBase = VyxTimeBase(30000, 1000);
  Mode(LMR::ViewerModeCapture);
  state.guiStates[0].timeBase = VyxTimeBase(60000, 1000);
  // The field must be in frame display so that "200 F" is read as frame 200.
  board->currentField()->setDisplayType(VyxTimeCodeEditDisplayFrames, true);
  QMetaObject::invokeMethod(board.get(), "currentTimecodeEdit", Q_ARG(QString, QStringLiteral("200 F")));
  // The capture mode runs at 60 frames and the deck counts 30, so position 200 goes out as 200 *
  // 30 / 60 = 100. The text shown keeps the full 200.
  EXPECT_EQ(state.controls.last(), qMakePair(1LL, 100LL));
  EXPECT_STREQ(state.currentText, "200 F");
  state.guiStates[0].timeBase = VyxTimeBase(30000, 1000);
  QMetaObject::invokeMethod(board.get(), "currentTimecodeEdit", Q_ARG(QString, QStringLiteral("200 F")));
  EXPECT_EQ(state.controls.last(), qMakePair(1LL, 200LL));
}

TEST_F(Dashboard, TimecodeSourceAndReset) {
  board->setSourceForTimecodes(LMR::ViewerTimecodeSource(1));
  for (LmrTimeCodeEdit* f : {board->durationField(), board->inField(), board->currentField(), board->outField()})
    EXPECT_EQ(f->displayType(), VyxTimeCodeEditDisplayFrames);
  board->setSourceForTimecodes(LMR::ViewerTimecodeSource(2));
  EXPECT_EQ(board->inField()->displayType(), VyxTimeCodeEditDisplayTimecode);
  board->resetTimecodes(true);
  // The true asks for drop-frame, seen as a semicolon before the frames. The current field keeps
  // its colon.
  EXPECT_EQ(board->inField()->text(), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(board->currentField()->text(), QStringLiteral("00:00:00:00"));
  board->setDurrationTimecode(LMR::ViewerTimecodeSource(1), 75, 0, true);
  // The frame number is right-aligned in seven places, so 75 gets five spaces in front.
  EXPECT_EQ(board->durationField()->text(), QStringLiteral("     75 F"));
  EXPECT_EQ(board->durationField()->minFrame(), 0);
}

}  // namespace
