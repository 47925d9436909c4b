/*
 * Checks how the shuttle turns slider positions into speeds and back, how it returns to rest when
 * the left button is let go, and where its tick marks are painted. Eight positions make a speed of
 * 1, so the range of -128 to 128 covers -16 to 16. A signal spy confirms the speed announced for
 * each change.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "lmrshuttlecontrol.h"
#include "lmrtestenv.h"
#include "lmrwidgettest.h"

namespace {

TEST(ShuttleControl, Scale) {
  LmrShuttleControl shuttle;
  EXPECT_EQ(shuttle.minimum(), -128);
  EXPECT_EQ(shuttle.maximum(), 128);
  EXPECT_EQ(shuttle.minimumWidth(), 256);
  EXPECT_EQ(shuttle.maximumWidth(), 256);
  EXPECT_EQ(shuttle.value(), 0);
  EXPECT_EQ(shuttle.focusPolicy(), Qt::NoFocus);
  QSignalSpy speeds(&shuttle, &LmrShuttleControl::speedChanged);
  struct Case {
    int position;
    float speed;
  };
  // Every speed here is a whole number of eighths, which a float holds exactly, so plain equality
  // works: 12 / 8 = 1.5 and -1 / 8 = -0.125.
  for (Case c : {Case{128, 16.0f}, Case{-128, -16.0f}, Case{12, 1.5f}, Case{8, 1.0f}, Case{-1, -0.125f}}) {
    shuttle.setValue(c.position);
    EXPECT_EQ(shuttle.speedValue(), c.speed) << c.position;
    EXPECT_EQ(speeds.takeLast().at(0).toFloat(), c.speed) << c.position;
  }
}

TEST(ShuttleControl, SetSpeed) {
  struct Case {
    float speed;
    int position;
  };
  // Speeds are multiplied by 8, cut towards zero and held to the range: -1.99 gives -15.92 and so
  // -15, -0.1 gives -0.8 and so 0, and 20 gives 160, held to 128.
  for (Case c : {Case{20.0f, 128}, Case{-20.0f, -128}, Case{-0.1f, 0}, Case{2.5f, 20}, Case{-1.99f, -15}}) {
    LmrShuttleControl shuttle;
    QSignalSpy speeds(&shuttle, &LmrShuttleControl::speedChanged);
    shuttle.setSpeedValue(c.speed);
    EXPECT_EQ(shuttle.value(), c.position) << c.speed;
    // A new control already stands at 0, so a speed that lands on 0 changes nothing and is not
    // announced.
    EXPECT_EQ(speeds.count(), c.position == 0 ? 0 : 1) << c.speed;
  }
}

TEST(ShuttleControl, SpringsBackOnLeftRelease) {
  LmrShuttleControl shuttle;
  shuttle.resize(256, 30);
  shuttle.setValue(64);
  QSignalSpy speeds(&shuttle, &LmrShuttleControl::speedChanged);
  lmrtest::Mouse(&shuttle, QEvent::MouseButtonRelease, QPoint(200, 10), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(shuttle.value(), 64);
  EXPECT_EQ(speeds.count(), 0);
  lmrtest::Mouse(&shuttle, QEvent::MouseButtonRelease, QPoint(200, 10), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(shuttle.value(), 0);
  ASSERT_EQ(speeds.count(), 1);
  EXPECT_EQ(speeds.at(0).at(0).toFloat(), 0.0f);
}

TEST(ShuttleControl, TickMarks) {
  const int ticks[] = {6, 70, 102, 118, 128, 137, 153, 185, 249};
  LmrShuttleControl shuttle;
  shuttle.setFixedHeight(30);
  shuttle.resize(256, 30);
  QImage on = lmrtest::Shot(&shuttle, QStringLiteral("shuttle-enabled"));
  shuttle.setEnabled(false);
  QImage off = lmrtest::Shot(&shuttle, QStringLiteral("shuttle-disabled"));
  ASSERT_EQ(on.width(), 256);
  int bottom = 29;
  for (int x : ticks) {
    SCOPED_TRACE(x);
    for (int y = bottom - 10; y <= bottom - 5; ++y) EXPECT_EQ(QColor(on.pixel(x, y)), QColor(187, 187, 187));
    EXPECT_NE(QColor(on.pixel(x, bottom - 11)), QColor(187, 187, 187));
    // Disabled: rgb(27,32,36) at alpha 100 over what lies behind.
    QColor behind(off.pixel(x + 2, bottom - 7)), tick(off.pixel(x, bottom - 7));
    // Alpha 100 leaves 155 of 255 for the background: 60 under 27 gives (9300 + 2700) / 255 = 47.
    auto blend = [](int under, int over) { return (under * 155 + over * 100) / 255; };
    EXPECT_NEAR(tick.red(), blend(behind.red(), 27), 2);
    EXPECT_NEAR(tick.green(), blend(behind.green(), 32), 2);
    EXPECT_NEAR(tick.blue(), blend(behind.blue(), 36), 2);
  }
}

}  // namespace
