/*
 * Drives a horizontal frame slider from outside and checks its range and mark clamping, its mouse
 * dragging, the keys it leaves to its parent and the picture it paints. The mouse tests share a
 * fixture sized so that one pixel equals one frame; it sends made-up mouse events and records
 * three of the slider's signals. The expected frame comes from a second calculation in the
 * fixture, so a change of the slider's geometry has to be made there too. The range is set before
 * the marks and the value, because both are clamped to it.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QStyle>

#include "lmrframeslider.h"
#include "lmrtestenv.h"
#include "lmrwidgettest.h"

namespace {

const QColor kYellow(0xdd, 0xba, 0x07);

// An in or out of -1 stands for that end of the range. With 80 and 20 the in mark lies behind the
// out mark and is pulled down to 20. With 10 and 5 the maximum is raised to the minimum, so both
// marks end at 10.
TEST(FrameSlider, Ranges) {
  struct Case {
    int min, max, in, out;
    int wantMin, wantMax, wantIn, wantOut;
  };
  const Case cases[] = {
      {0, 100, -1, -1, 0, 100, 0, 100}, {10, 5, 7, 9, 10, 10, 10, 10},  {0, 100, 80, 20, 0, 100, 20, 20},
      {-5, 50, -1, 40, 0, 50, 0, 40},   {0, 100, -3, 200, 0, 100, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " " << c.in << " " << c.out);
    LmrFrameSlider slider(Qt::Horizontal);
    slider.setFrameSlider(c.min, c.max, c.in, c.out);
    EXPECT_EQ(slider.minimum(), c.wantMin);
    EXPECT_EQ(slider.maximum(), c.wantMax);
    EXPECT_EQ(slider.inFrame(), c.wantIn);
    EXPECT_EQ(slider.outFrame(), c.wantOut);
    // Setting the range also puts the play-head on the corrected minimum, for example 0 where -5
    // was asked for.
    EXPECT_EQ(slider.value(), c.wantMin);
  }
  LmrFrameSlider slider(Qt::Horizontal);
  slider.setFrameSliderDefaults();
  EXPECT_EQ(slider.maximum(), 1);
  EXPECT_EQ(slider.outFrame(), 1);
  slider.setFrameSlider(0, 100, 0, 0);
  slider.setFrameSlider(-1, 300);  // marks against the current range
  // With two arguments the call sets the marks and leaves the range alone: -1 gives the start, 0,
  // and 300 is cut to the end, 100.
  EXPECT_EQ(slider.inFrame(), 0);
  EXPECT_EQ(slider.outFrame(), 100);
}

TEST(FrameSlider, SetValue) {
  LmrFrameSlider slider(Qt::Horizontal);
  slider.setFrameSlider(0, 100, 10, 20);
  // The setters store -4 unclamped, which makes it a marker: it is still there later if setValue
  // left the marks alone.
  slider.setInFrame(-4);
  slider.setOutFrame(-4);
  QSignalSpy changed(&slider, &QSlider::valueChanged);
  slider.setValue(0);  // the current value: nothing at all
  EXPECT_EQ(slider.inFrame(), -4);
  EXPECT_EQ(changed.count(), 0);
  // A value that really changes throws the marks away and puts them back on the range's ends.
  slider.setValue(50);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(slider.inFrame(), 0);
  EXPECT_EQ(slider.outFrame(), 100);
  slider.setValue(500);
  EXPECT_EQ(slider.value(), 100);
}

class Mouse : public ::testing::Test {
protected:
  void SetUp() override {
    // 227 is 200 usable pixels plus the 11 and 16 that FrameAt takes off, so 200 frames lie on 200
    // pixels.
    slider.resize(227, 40);
    slider.setFrameSlider(0, 200, 50, 150);
    jumps = std::make_unique<QSignalSpy>(&slider, &LmrFrameSlider::jumpedToFrame);
    ins = std::make_unique<QSignalSpy>(&slider, &LmrFrameSlider::inPointChanged);
    outs = std::make_unique<QSignalSpy>(&slider, &LmrFrameSlider::outPointChanged);
  }
  // The frame at widget x by the slider's own geometry.
  int FrameAt(int x) {
    // At x 100 the position is 100 - 18 = 82, which is frame 82. At x 28 it is 10, under the 11
    // pixel threshold, so frame 0; at x 226 it is 208, cut to 200.
    int usable = slider.contentsRect().width() - 11 - 16;
    int p = x - 18;
    if (p < 11) p = 0;
    if (p > usable) p = usable;
    return QStyle::sliderValueFromPosition(0, 200, p, usable, false);
  }
  void Send(QEvent::Type type, QPoint at) {
    // Qt reports the button that changed apart from those held: a move changes none but holds the
    // left one, a release names the left one and holds none.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    lmrtest::Mouse(&slider, type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held);
  }
  QPoint InMark() {
    QRect r;
    slider.inPointLocation(r);
    return r.center();
  }

  LmrFrameSlider slider{Qt::Horizontal};
  std::unique_ptr<QSignalSpy> jumps, ins, outs;
};

TEST_F(Mouse, Geometry) {
  EXPECT_EQ(slider.getUsableWidth(), 200);
  for (int x : {0, 10, 28}) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 5), QPointF(x, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    EXPECT_EQ(slider.getValueAtCursor(&e), 0) << x;
  }
  QMouseEvent far(QEvent::MouseButtonPress, QPointF(226, 5), QPointF(226, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  EXPECT_EQ(slider.getValueAtCursor(&far), 200);
  QRect in, out;
  slider.inPointLocation(in);
  slider.outPointLocation(out);
  // Positions 50 and 150 of 200 frames over 200 pixels.
  EXPECT_EQ(in, QRect(50 + 3, 8, 11, 40 - 9 - 8 + 1));
  // The out mark is drawn a mark's width, 11 pixels, further right than the in mark would be at
  // the same frame, so the two do not overlap when they meet.
  EXPECT_EQ(out.left(), 150 + 11 + 3);
  EXPECT_EQ(out.width(), 11);
}

TEST_F(Mouse, PressAndDragThePlayHead) {
  QSignalSpy pressed(&slider, &QSlider::sliderPressed);
  QSignalSpy released(&slider, &QSlider::sliderReleased);
  Send(QEvent::MouseButtonPress, QPoint(100, 30));
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(slider.value(), FrameAt(100));
  slider.setValueSparingly(7);  // ignored while dragging
  EXPECT_EQ(slider.value(), FrameAt(100));
  Send(QEvent::MouseMove, QPoint(120, 30));
  Send(QEvent::MouseButtonRelease, QPoint(130, 30));
  EXPECT_EQ(slider.value(), FrameAt(130));
  EXPECT_EQ(released.count(), 1);
  // Press, move and release each send one jump, so index 2 is the release.
  ASSERT_EQ(jumps->count(), 3);
  EXPECT_EQ(jumps->at(2).at(0).toInt(), FrameAt(130));
  slider.setValueSparingly(7);
  EXPECT_EQ(slider.value(), 7);
}

// Dragging a mark shows the frames under the cursor through jumps, yet the play-head's value stays
// at 80 and the last jump returns there. The flag sent with the in point is true during the drag
// and false at its end.
TEST_F(Mouse, DragTheInMark) {
  slider.setValue(80);
  Send(QEvent::MouseButtonPress, InMark());
  EXPECT_EQ(jumps->count(), 0);
  Send(QEvent::MouseMove, QPoint(90, 30));
  EXPECT_EQ(slider.inFrame(), FrameAt(90));
  EXPECT_EQ(slider.value(), 80);
  Send(QEvent::MouseMove, QPoint(220, 30));  // beyond the out mark
  EXPECT_EQ(slider.inFrame(), 150);
  Send(QEvent::MouseButtonRelease, QPoint(220, 30));
  EXPECT_EQ(slider.value(), 80);
  ASSERT_GE(ins->count(), 3);
  QList<QVariant> last = ins->takeLast();
  EXPECT_EQ(last.at(0).toInt(), 150);
  EXPECT_FALSE(last.at(1).toBool());
  EXPECT_TRUE(ins->at(0).at(1).toBool());
  EXPECT_EQ(jumps->takeLast().at(0).toInt(), 80);
  EXPECT_EQ(outs->count(), 0);
}

TEST_F(Mouse, DragTheOutMarkStopsAtTheInMark) {
  QRect out;
  slider.outPointLocation(out);
  Send(QEvent::MouseButtonPress, out.center());
  // x 20 is frame 0, before the in mark at 50, so the out mark stops at 50.
  Send(QEvent::MouseMove, QPoint(20, 30));
  EXPECT_EQ(slider.outFrame(), 50);
  Send(QEvent::MouseButtonRelease, QPoint(20, 30));
  ASSERT_GE(outs->count(), 2);
  EXPECT_EQ(outs->last().at(0).toInt(), 50);
  EXPECT_FALSE(outs->last().at(1).toBool());
  EXPECT_EQ(slider.value(), 0);
}

// Qt hands a key event the slider ignores on to its parent widget, so a key listed here is one the
// slider did not use.
class Parent : public QWidget {
public:
  void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
  void keyReleaseEvent(QKeyEvent* e) override { released << e->key(); }
  QList<int> keys, released;
};

TEST(FrameSlider, TransportKeysGoToTheParent) {
  Parent parent;
  LmrFrameSlider* slider = new LmrFrameSlider(&parent);
  slider->setFrameSlider(0, 100, -1, -1);
  slider->setValue(50);
  for (int key : {Qt::Key_Space, Qt::Key_I, Qt::Key_J, Qt::Key_K, Qt::Key_L, Qt::Key_O, Qt::Key_Escape, Qt::Key_Home,
                  Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp,
                  Qt::Key_PageDown}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
  }
  EXPECT_EQ(parent.keys.size(), 15);
  EXPECT_EQ(parent.released.size(), 15);
  EXPECT_EQ(slider->value(), 50);  // no arrow, page or end key moved the slider
}

TEST(FrameSlider, Pictures) {
  LmrFrameSlider slider(Qt::Horizontal);
  slider.resize(227, 40);
  // The transport starts at 0 to 0: no marks and no play-head.
  slider.setFrameSlider(0, 0, -1, -1);
  QImage empty = lmrtest::Shot(&slider, QStringLiteral("frameslider-empty"));
  EXPECT_FALSE(lmrtest::HasColour(empty, empty.rect(), kYellow));
  // Without the marked area the play-head is painted even on the empty range 0 to 0.
  slider.setShowMarkedArea(false);
  QImage head = lmrtest::Shot(&slider, QStringLiteral("frameslider-playhead"));
  EXPECT_TRUE(lmrtest::HasColour(head, QRect(7, 0, 16, 34), kYellow));

  slider.setShowMarkedArea(true);
  slider.setFrameSlider(0, 200, 50, 150);
  slider.setValue(100);
  QImage full = lmrtest::Shot(&slider, QStringLiteral("frameslider-marks"));
  // Area from the in mark's right edge (63) to the out mark's left (164),
  // 8 pixels high around the middle.
  EXPECT_TRUE(lmrtest::HasColour(full, QRect(70, 16, 1, 8), kYellow));
  EXPECT_FALSE(lmrtest::HasColour(full, QRect(20, 16, 30, 8), kYellow));
  // Play-head at frame 100: picture from x 107, 16 wide.
  EXPECT_TRUE(lmrtest::HasColour(full, QRect(107, 0, 16, 3), kYellow));
  // The in mark's grey bracket.
  EXPECT_TRUE(lmrtest::HasColour(full, QRect(53, 9, 11, 22), QColor(0x8a, 0x8a, 0x8a)));
}

}  // namespace
