/*
 * Drives the time code field by typing, by its setters and by mouse drags, and checks the frame it
 * stores and the text it shows. Typed text becomes a frame number, is held to the bounds and is
 * then written back in the current display type; a bound of -1 stands for none. The stored frame
 * and the text are separate: setFrame() alone leaves the text, and calculateBasedOnFrame() renders
 * it. The Drag fixture adds a spy on the steps that dragging announces.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "lmrtestenv.h"
#include "lmrtimecodeedit.h"
#include "lmrwidgettest.h"

namespace {

// The first number divided by the second is the rate: 30000 / 1000 is 30 frames a second, 30000 /
// 1001 about 29.97.
const VyxTimeBase k30(30000, 1000);
const VyxTimeBase k2997(30000, 1001);

// Types the text and presses Return.
void Enter(LmrTimeCodeEdit& edit, const QString& text) {
  // The key goes straight to the widget, so the field needs neither focus nor a visible window.
  edit.setText(text);
  QTest::keyClick(&edit, Qt::Key_Return);
}

TEST(TimeCodeEdit, NewField) {
  LmrTimeCodeEdit edit;
  EXPECT_EQ(edit.placeholderText(), QStringLiteral("00:00:00:00"));
  EXPECT_EQ(edit.maxLength(), 11);
  EXPECT_EQ(edit.frame(), 0);
  EXPECT_EQ(edit.minFrame(), -1);
  EXPECT_EQ(edit.maxFrame(), -1);
  EXPECT_TRUE(edit.isCloaked());
  EXPECT_TRUE(edit.property("cloaked").toBool());
  EXPECT_TRUE(edit.isMouseAdjustmentEnabled());
  EXPECT_EQ(edit.timeBase(), k2997);
  EXPECT_EQ(edit.contextMenuPolicy(), Qt::PreventContextMenu);
}

TEST(TimeCodeEdit, TypedTimecode) {
  struct Case {
    const char* typed;
    bool dropFrame;
    VyxTimeBase timeBase;
    int min, max;
    int frame;
    const char* shown;
  };
  const Case cases[] = {
      {"5", false, k30, -1, -1, 5, "00:00:00:05"},
      {"1.2.3.4", false, k30, -1, -1, 111694, "01:02:03:04"},
      {"1:2", false, k30, -1, -1, 32, "00:00:01:02"},
      {"1:2", true, k2997, -1, -1, 32, "00:00:01;02"},
      {"1;75", false, k30, -1, -1, 105, "00:00:03:15"},  // ranges are not checked
      {"1:", false, k30, -1, -1, 30, "00:00:01:00"},     // an empty group is 00
      {"10:00", false, k30, -1, 100, 100, "00:00:03:10"},
      {"0", false, k30, 10, -1, 10, "00:00:00:10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    LmrTimeCodeEdit edit;
    // Drop frame, time base and bounds have to be in place before Return, since they take part in
    // reading the text and storing the frame.
    edit.setDropFrame(c.dropFrame);
    edit.setTimeBase(c.timeBase);
    edit.setMinFrame(c.min);
    edit.setMaxFrame(c.max);
    Enter(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.frame(), c.frame);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
  }
}

// Groups longer than their unit (the pattern takes seven digits each) name
// times far past the day; they end at the last frame of hour 24, where a
// drag stops too, and never wrap the count.
TEST(TimeCodeEdit, LongGroupsEndAtTheLastFrameOfHour24) {
  // The limits are one frame less than 25 hours. In drop frame an hour has 107892 frames, 108000
  // less two numbers in each of 54 minutes, and 25 * 107892 - 1 = 2697299.
  struct Case {
    const char* typed;
    bool dropFrame;
    VyxTimeBase timeBase;
    int max;
    int frame;
    const char* shown;
  };
  // 25 hours are 2700000 frames at 30, 2697300 at 29.97 drop frame.
  const Case cases[] = {
      {"1234567:1:1", false, k30, -1, 2699999, "00:59:59:29"},
      {"9999999:9999", false, k30, -1, 2699999, "00:59:59:29"},
      {"25:00:00:00", false, k30, -1, 2699999, "00:59:59:29"},
      {"1234567;1;1", true, k2997, -1, 2697299, "00:59:59;29"},
      {"1234567:1:1", false, k30, 100, 100, "00:00:03:10"},
      {"24:59:59:29", false, k30, -1, 2699999, "00:59:59:29"},  // the text wraps its hours, the count not
      {"1499:59:29", false, k30, -1, 2699999, "00:59:59:29"},  // minutes only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    LmrTimeCodeEdit edit;
    edit.setDropFrame(c.dropFrame);
    edit.setTimeBase(c.timeBase);
    edit.setMaxFrame(c.max);
    // The translation stops at the end of hour 24 but knows nothing of the field's own maximum;
    // with a maximum of 100 it still returns 2699999, and the 100 comes in when the frame is
    // stored.
    EXPECT_EQ(edit.translateTextToFrame(QString::fromLatin1(c.typed)), c.max == -1 ? c.frame : 2699999);
    Enter(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.frame(), c.frame);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
  }
}

TEST(TimeCodeEdit, FrameDisplay) {
  LmrTimeCodeEdit edit;
  QSignalSpy changed(&edit, &QLineEdit::textChanged);
  edit.setFrame(1234);
  // The second argument holds back textChanged while the text is rewritten, which the spy
  // confirms.
  edit.setDisplayType(VyxTimeCodeEditDisplayFrames, true);
  // The number is right-aligned in seven columns and followed by " F", nine characters in all,
  // hence the new maximum length.
  EXPECT_EQ(edit.text(), QStringLiteral("   1234 F"));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(edit.maxLength(), 9);

  struct Case {
    const char* typed;
    int max;
    int frame;
    const char* shown;
  };
  const Case cases[] = {
      {"  42 f", -1, 42, "     42 F"},
      {"", -1, 0, "      0 F"},
      {"500F", 100, 100, "    100 F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit.setMaxFrame(c.max);
    Enter(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.frame(), c.frame);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
    // The padded text the field shows has to read back as the same frame.
    EXPECT_EQ(edit.translateTextToFrame(QString::fromLatin1(c.shown)), c.frame);
  }
}

TEST(TimeCodeEdit, Rendering) {
  LmrTimeCodeEdit edit;
  edit.setTimeBase(k30);
  edit.setFrame(1234);
  QSignalSpy changed(&edit, &QLineEdit::textChanged);
  edit.calculateBasedOnFrame(true);
  EXPECT_EQ(edit.text(), QStringLiteral("00:00:41:04"));
  EXPECT_EQ(changed.count(), 0);
  // With false the signal is let through, but only a text that differs is set.
  edit.calculateBasedOnFrame(false);  // same text: nothing set
  EXPECT_EQ(changed.count(), 0);
  edit.setFrame(1235);
  edit.calculateBasedOnFrame(false);
  EXPECT_EQ(changed.count(), 1);

  // Same type: the text is left as it is.
  edit.setText(QStringLiteral("typed"));
  edit.setDisplayType(VyxTimeCodeEditDisplayTimecode, false);
  EXPECT_EQ(edit.text(), QStringLiteral("typed"));
  edit.setDisplayType(VyxTimeCodeEditDisplayFrames, false);
  EXPECT_EQ(edit.text(), QStringLiteral("   1235 F"));
  // The three are the new frame's text, the typed text and the switch to frames; the call with an
  // unchanged type adds none.
  EXPECT_EQ(changed.count(), 3);

  // Bounds and drop frame bind later stores, not the text.
  edit.setDisplayType(VyxTimeCodeEditDisplayTimecode, true);
  edit.setDropFrame(true);
  EXPECT_EQ(edit.text(), QStringLiteral("00:00:41:05"));
  EXPECT_EQ(edit.placeholderText(), QStringLiteral("00:00:00:00"));
}

TEST(TimeCodeEdit, Bounds) {
  struct Case {
    int min, max, given, stored;
  };
  // The minimum is applied last and so wins over a smaller maximum: 4 is first held to 3, then
  // raised to 5. Without bounds even -7 is stored.
  const Case cases[] = {{5, 3, 4, 5}, {-1, 100, 150, 100}, {10, -1, 0, 10}, {-1, -1, -7, -7}, {0, 10, 5, 5}};
  for (const Case& c : cases) {
    LmrTimeCodeEdit edit;
    edit.setMinFrame(c.min);
    edit.setMaxFrame(c.max);
    edit.setFrame(c.given);
    EXPECT_EQ(edit.frame(), c.stored) << c.min << " " << c.max << " " << c.given;
  }
}

class Drag : public ::testing::Test {
protected:
  void SetUp() override {
    edit.setTimeBase(k30);
    edit.resize(120, 24);
    steps = std::make_unique<QSignalSpy>(&edit, &LmrTimeCodeEdit::adjustedFramesBy);
  }
  // The local point stays at 10, 10 and only the global x changes, so the drag has to be measured
  // in global coordinates.
  void Press(int x) {
    lmrtest::Mouse(&edit, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton, QPoint(x, 300));
  }
  void MoveTo(int x) {
    lmrtest::Mouse(&edit, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton, QPoint(x, 300));
  }
  void Release(int x) {
    lmrtest::Mouse(&edit, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton, QPoint(x, 300));
  }
  // Both calls are needed: a drag steps on from the shown text, not from the stored frame.
  void Show(int frame) {
    edit.setFrame(frame);
    edit.calculateBasedOnFrame(true);
  }
  int Delta(int i) { return steps->at(i).at(0).toInt(); }

  // Declared before the spy, so the spy is destroyed while the field still exists.
  LmrTimeCodeEdit edit;
  std::unique_ptr<QSignalSpy> steps;
};

TEST_F(Drag, StepsOneFramePerMoveOfTwoPixels) {
  Show(10);
  Press(300);
  MoveTo(301);  // one pixel: no step, the last position stays
  EXPECT_EQ(edit.frame(), 10);
  MoveTo(302);
  EXPECT_EQ(edit.frame(), 11);
  MoveTo(602);  // far in one event: still one step
  EXPECT_EQ(edit.frame(), 12);
  MoveTo(500);
  EXPECT_EQ(edit.frame(), 11);
  ASSERT_EQ(steps->count(), 3);
  EXPECT_EQ(Delta(0), 1);
  EXPECT_EQ(Delta(2), -1);
  EXPECT_EQ(edit.text(), QStringLiteral("00:00:00:11"));
  QSignalSpy changed(&edit, &QLineEdit::textChanged);
  Release(500);
  ASSERT_EQ(changed.count(), 1);  // the final value once more
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("00:00:00:11"));
}

TEST_F(Drag, EndsOfTheRange) {
  Show(0);
  Press(300);
  // Nothing lies below frame 0, so no step is announced. The pointer's last position still moves
  // to 250, which makes the later move to 300 a step forward.
  MoveTo(250);
  EXPECT_EQ(edit.frame(), 0);
  EXPECT_EQ(steps->count(), 0);

  edit.setMaxFrame(20);
  Show(20);
  MoveTo(300);
  EXPECT_EQ(edit.frame(), 20);
  ASSERT_EQ(steps->count(), 1);
  // At the maximum the step is still announced, though the stored frame is held at 20.
  EXPECT_EQ(Delta(0), 1);

  // 24:59:59:29 at 30 frames: the next frame would be hour 25.
  edit.setMaxFrame(-1);
  // This is 2699999. The drag reads the text set below, so the stored frame need not be changed
  // first.
  int last = ((24 * 60 + 59) * 60 + 59) * 30 + 29;
  edit.setText(QStringLiteral("24:59:59:29"));
  MoveTo(350);
  EXPECT_EQ(edit.frame(), last);
  EXPECT_EQ(steps->count(), 1);
  edit.setText(QStringLiteral("23:59:59:29"));
  MoveTo(400);
  EXPECT_EQ(edit.frame(), 24 * 3600 * 30);
  EXPECT_EQ(steps->count(), 2);
}

TEST_F(Drag, FrameDisplay) {
  edit.setDisplayType(VyxTimeCodeEditDisplayFrames, true);
  edit.setMaxFrame(6);
  Show(5);
  Press(300);
  MoveTo(310);
  MoveTo(320);
  EXPECT_EQ(edit.frame(), 6);
  EXPECT_EQ(steps->count(), 2);
  Show(0);
  MoveTo(300);
  EXPECT_EQ(edit.frame(), 0);
  EXPECT_EQ(steps->count(), 2);
}

TEST_F(Drag, DisabledAdjustmentNeitherStepsNorSelects) {
  edit.setMouseAdjustmentEnabled(false);
  Show(10);
  // Local and global points both move here, as in a real drag across the text, so a plain line
  // edit would select some of it.
  lmrtest::Mouse(&edit, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton, Qt::LeftButton, QPoint(300, 300));
  lmrtest::Mouse(&edit, QEvent::MouseMove, QPoint(110, 10), Qt::NoButton, Qt::LeftButton, QPoint(408, 300));
  EXPECT_EQ(edit.frame(), 10);
  EXPECT_TRUE(edit.selectedText().isEmpty());
  EXPECT_EQ(steps->count(), 0);
}

TEST_F(Drag, ReadOnlyReleaseEmitsNoText) {
  edit.setReadOnly(true);
  QSignalSpy changed(&edit, &QLineEdit::textChanged);
  Press(300);
  Release(300);
  EXPECT_EQ(changed.count(), 0);
}

TEST(TimeCodeEdit, FocusStartsEditing) {
  QWidget window;
  LmrTimeCodeEdit* edit = new LmrTimeCodeEdit(&window);
  window.show();
  QSignalSpy started(edit, &LmrTimeCodeEdit::editingStarted);
  // A hand-made focus event keeps the test independent of whether the window system activates the
  // window.
  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(edit, &in);
  EXPECT_EQ(started.count(), 1);
}

TEST(TimeCodeEdit, AppendSubstring) {
  struct Case {
    const char *group, *padded;
  };
  for (const Case& c : {Case{"", "00"}, Case{"7", "07"}, Case{"12", "12"}, Case{"1234", "1234"}}) {
    QString group = QString::fromLatin1(c.group), text = QStringLiteral("x:");
    // Changes both strings: the group is padded to two digits in place and then appended. Longer
    // groups are kept whole.
    LmrTimeCodeEdit::appendSubstring(&group, &text);
    EXPECT_EQ(group, QString::fromLatin1(c.padded));
    EXPECT_EQ(text, QStringLiteral("x:") + QString::fromLatin1(c.padded));
  }
}

}  // namespace
