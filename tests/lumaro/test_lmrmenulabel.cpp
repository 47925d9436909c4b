// The menu label reports every press, with the event and itself, and keeps
// the press from its parent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "lmrmenulabel.h"
#include "lmrtestenv.h"

// Stands in as the label's parent. Qt hands a mouse press that a child ignores on to its parent,
// so a count above zero means the label let one through.
class PressCounter : public QWidget {
  Q_OBJECT
public:
  int presses = 0;

protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

namespace {

TEST(MenuLabel, EveryButtonAndEveryPressOfADoubleClickIsReported) {
  PressCounter parent;
  LmrMenuLabel label(QStringLiteral("MOV"), &parent);
  EXPECT_EQ(label.text(), "MOV");
  parent.show();
  std::vector<Qt::MouseButton> buttons;
  std::vector<QWidget*> sources;
  // The lambda copies the button out at once, since the event is only valid while it is being
  // delivered.
  QObject::connect(&label, &LmrMenuLabel::menuClicked, [&](QMouseEvent* e, QWidget* w) {
    buttons.push_back(e->button());
    sources.push_back(w);
  });
  QTest::mousePress(&label, Qt::LeftButton);
  QTest::mouseRelease(&label, Qt::LeftButton);
  QTest::mousePress(&label, Qt::RightButton);
  QTest::mouseRelease(&label, Qt::RightButton);
  QTest::mousePress(&label, Qt::MiddleButton);
  QTest::mouseRelease(&label, Qt::MiddleButton);
  EXPECT_EQ(buttons, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}));
  // With parentheses this is three copies of the label's address, one for each press.
  EXPECT_EQ(sources, (std::vector<QWidget*>(3, &label)));

  // A double click: the first press and the double-click event, which the
  // default handling turns into a press.
  buttons.clear();
  QPointF at(2, 2);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    // On a release the button is named as the cause but is no longer among those held down, hence
    // NoButton.
    QMouseEvent event(type, at, label.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &event);
    if (type != QEvent::MouseButtonRelease) {
      // Acceptance is what stops Qt from offering the event to the parent.
      EXPECT_TRUE(event.isAccepted());
    }
  }
  EXPECT_EQ(buttons, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton}));
  // The count was not reset in between, so it covers the three single presses as well as the
  // double click.
  EXPECT_EQ(parent.presses, 0);
}

TEST(MenuLabel, AnEmptyLabelWithWindowFlags) {
  LmrMenuLabel label(nullptr, Qt::Tool);
  EXPECT_TRUE(label.text().isEmpty());
  // The mask removes the hint bits, which Qt may add by itself, and leaves the window type.
  EXPECT_EQ(label.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
}

}  // namespace

#include "test_lmrmenulabel.moc"
