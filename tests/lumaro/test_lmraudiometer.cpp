/*
 * Drives the audio meter widgets by hand and checks numbers, signals and painted pixels. Time
 * comes from a fake millisecond clock that the fixtures install in place of the meter's own, so
 * decay follows the clock steps of a test and not real time. Single meters are checked first for
 * level, fall, peak and look; then come the pair button and the whole channel group with its
 * layout, clicks, hover and pairing. Pixel checks paint a widget into an image and compare colours
 * at fixed positions, so they depend on the exact sizes the layout tests assert.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "lmraudiochannelgroup.h"
#include "lmraudiometer.h"
#include "lmraudiometerpair.h"
#include "lmrtestenv.h"
#include "lmrwidgettest.h"

namespace {

// Milliseconds, shared by both fixtures through SteppedClock. Time stands still between two
// statements unless a test moves this value.
long long g_now = 1000;
long long SteppedClock() { return g_now; }

// The three lit zones of the bar from the top down, and the grey of the unlit segments of a meter
// that is on.
const QColor kRed(150, 80, 88), kYellow(158, 160, 83), kGreen(88, 171, 84), kGrey(80, 80, 80);

// Starts each test at time 1000 with the fake clock installed. The clock hook is a global, so it
// stays in place after the test that set it.
class Meter : public ::testing::Test {
protected:
  void SetUp() override {
    g_now = 1000;
    LmrAudioMeterClock = SteppedClock;
  }
  // Ticks of the group's 50 ms timer up to that time.
  void TickTo(LmrAudioMeter& meter, long long until) {
    // Stops at the last whole step that does not pass the limit: from 1000 to 1750 makes 15 ticks,
    // while a limit of 1049 makes none.
    while (g_now + 50 <= until) {
      // Time moves before the tick, so the meter sees the new time when it works out how far to
      // fall.
      g_now += 50;
      meter.decayTimeout();
    }
  }
  // The meter painted over a dark background.
  QImage Paint(LmrAudioMeter& meter, const QString& name) {
    QImage image(meter.size(), QImage::Format_ARGB32);
    image.fill(QColor(20, 20, 20));
    // With DrawChildren alone Qt leaves out the window background, so pixels the meter does not
    // paint keep the dark fill and can be told from painted black.
    meter.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QDir().mkpath(QStringLiteral(VYX_ARTIFACTS_DIR));
    image.save(QStringLiteral(VYX_ARTIFACTS_DIR "/") + name + QStringLiteral(".png"));
    return image;
  }
};

// The value is the level clamped to -59..0, so 3 reads as 0 and -70 as -59. The output is that
// value on a scale of 0 to 100, and it is not linear in dB: -10.5 gives 75 and -20 gives 55.
TEST_F(Meter, LevelsInMeterUnits) {
  struct Case {
    float level, value, units;
  };
  const Case cases[] = {{3, 0, 100}, {0, 0, 100},       {-70, -59, 0},  {-10.5f, -10.5f, 75},
                        {-19, -19, 58}, {-3, -3, 93}, {-20, -20, 55}, {-59, -59, 0}};
  for (const Case& c : cases) {
    // A new meter per case: the clock does not move here, so a bar raised by one case would still
    // stand when a lower level followed.
    LmrAudioMeter meter(0);
    meter.setValue(c.level);
    EXPECT_EQ(meter.value(), c.value) << c.level;
    EXPECT_EQ(meter.output(), c.units) << c.level;
  }
}

// The bar falls 100 units in 1500 ms, one unit per 15 ms, and does not start before 50 ms have
// passed since the last level. The peak holds for 2000 ms and then drops to the bar.
TEST_F(Meter, Ballistics) {
  LmrAudioMeter meter(0);
  meter.setValue(0);
  EXPECT_EQ(meter.output(), 100);
  EXPECT_EQ(meter.peak(), 100);

  // Levels at least every 50 ms: no decay between them.
  g_now += 40;
  meter.decayTimeout();
  EXPECT_EQ(meter.output(), 100);
  g_now += 9;  // 49 ms after the last level
  meter.decayTimeout();
  EXPECT_EQ(meter.output(), 100);

  // 750 ms after the last level the bar has fallen by half the scale.
  g_now = 1000;
  TickTo(meter, 1750);
  // 750 ms at one unit per 15 ms is 50 units. The fall is summed over 15 ticks, hence the small
  // tolerance.
  EXPECT_NEAR(meter.output(), 50, 0.01);
  EXPECT_EQ(meter.peak(), 100);
  TickTo(meter, 3000);  // 2000 ms since the peak was set: it stays
  EXPECT_EQ(meter.output(), 0);
  EXPECT_EQ(meter.peak(), 100);
  // One tick past the hold time, 2050 ms after the peak was set, the marker goes to where the bar
  // is, which by now is 0.
  TickTo(meter, 3050);
  EXPECT_EQ(meter.peak(), 0);

  // A rise shows at once; a fall is slowed.
  meter.setValue(-20);
  EXPECT_EQ(meter.output(), 55);
  // 150 ms allow a fall of 10 units, so the bar goes from 55 to 45 although the new level alone
  // would read 0.
  g_now += 150;
  meter.setValue(-59);
  EXPECT_NEAR(meter.output(), 45, 0.01);
}

// Disabling clears bar and peak but keeps the last value. A level sent while disabled is dropped
// whole, which is why the value still reads -1 after 0 was sent.
TEST_F(Meter, DisabledMeter) {
  LmrAudioMeter meter(2);
  meter.resize(15, 174);
  // The constructor takes an index from 0, the label counts from 1.
  EXPECT_EQ(meter.text(), QStringLiteral("3"));
  meter.setValue(-1);
  meter.setEnabled(false);
  EXPECT_EQ(meter.output(), 0);
  EXPECT_EQ(meter.peak(), 0);
  meter.setValue(0);
  EXPECT_EQ(meter.value(), -1);
  EXPECT_EQ(meter.output(), 0);
  QImage shot = Paint(meter, QStringLiteral("audiometer-offline"));
  // Column 4 is the first of the bar and row 4 the first painted row of the top segment. A
  // disabled meter has its own segment grey, darker than that of unlit segments.
  EXPECT_EQ(QColor(shot.pixel(4, 4)), QColor(46, 46, 46));
  EXPECT_EQ(QColor(shot.pixel(4, 3)), QColor(20, 20, 20));  // the transparent row of a segment
  EXPECT_FALSE(lmrtest::HasColour(shot, QRect(0, 159, 15, 15), QColor(98, 98, 98), 40));  // no label
  meter.setEnabled(true);
  meter.setValue(0);
  // The bar stood at 0 when the meter came back, so the new level is a rise and shows at once.
  EXPECT_EQ(meter.output(), 100);
}

// The bar takes columns 4 to 10 and rows 3 to 158, which is 156 rows in 52 segments of three. The
// first row of a segment is transparent, so the sampled offsets from row 3 avoid multiples of
// three.
TEST_F(Meter, Pictures) {
  LmrAudioMeter meter(0);
  meter.resize(15, 174);
  // A new meter: empty bar, no peak marker, label "1" in the off colour.
  QImage fresh = Paint(meter, QStringLiteral("audiometer-new"));
  EXPECT_EQ(QColor(fresh.pixel(4, 4)), QColor(0, 0, 0));
  // The opposite corner of the bar: with (4, 4) above, this pins its right column and last row.
  EXPECT_EQ(QColor(fresh.pixel(10, 158)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(fresh.pixel(3, 4)), QColor(20, 20, 20));  // 7 wide, centred
  EXPECT_TRUE(lmrtest::HasColour(fresh, QRect(0, 161, 15, 13), QColor(98, 98, 98), 8));

  // On at full scale: red top 5 segments, then yellow, then green.
  meter.setOn(true);
  meter.setValue(0);
  QImage full = Paint(meter, QStringLiteral("audiometer-full"));
  // Offsets 0 to 14 are the five red segments, 15 to 68 the yellow ones and 69 to 155 the green
  // ones. The samples sit on both sides of each border: 14 is the last red row and 16 the first
  // painted yellow one.
  EXPECT_EQ(QColor(full.pixel(4, 3 + 1)), kRed);
  EXPECT_EQ(QColor(full.pixel(4, 3 + 14)), kRed);
  EXPECT_EQ(QColor(full.pixel(4, 3 + 16)), kYellow);
  EXPECT_EQ(QColor(full.pixel(4, 3 + 68)), kYellow);
  EXPECT_EQ(QColor(full.pixel(4, 3 + 70)), kGreen);
  EXPECT_EQ(QColor(full.pixel(10, 158)), kGreen);
  EXPECT_TRUE(lmrtest::HasColour(full, QRect(0, 161, 15, 13), QColor(206, 206, 206), 8));

  // Falling: the peak strip stays at the top above grey unlit segments.
  TickTo(meter, 1750);
  QImage falling = Paint(meter, QStringLiteral("audiometer-peak"));
  EXPECT_EQ(QColor(falling.pixel(4, 3 + 1)), kRed);  // peak strip
  // Offset 4 lies in the second segment, so the peak strip covers no more than the first.
  EXPECT_EQ(QColor(falling.pixel(4, 3 + 4)), kGrey);
  EXPECT_EQ(QColor(falling.pixel(4, 3 + 76)), kGrey);   // 78 rows unlit
  EXPECT_EQ(QColor(falling.pixel(4, 3 + 79)), kGreen);  // 78 rows lit

  // Looks: pressed and hovered backgrounds, the pair highlight's label band.
  struct Look {
    bool down, over, hilite;
    QColor background, label;
    bool wholeWidget;
  };
  const Look looks[] = {{true, false, false, QColor(74, 74, 74), QColor(255, 215, 8), true},
                        {false, true, false, QColor(54, 54, 54), QColor(221, 186, 7), true},
                        {false, true, true, QColor(54, 54, 54), QColor(221, 186, 7), false}};
  for (const Look& l : looks) {
    LmrAudioMeter m(4);
    m.resize(15, 174);
    m.setPairHilite(l.hilite);
    m.setDown(l.down);  // releasing also clears the hover look
    m.setOver(l.over);
    // The flags go into the name as digits, such as look-011, so the three pictures do not
    // overwrite each other.
    QImage shot = Paint(m, QStringLiteral("audiometer-look-%1%2%3").arg(l.down).arg(l.over).arg(l.hilite));
    // Column 0 lies left of the bar, so it shows the bare background. Rows 159 and 160 are the two
    // sides of the label band's upper edge.
    EXPECT_EQ(QColor(shot.pixel(0, 172)), l.background);
    EXPECT_EQ(QColor(shot.pixel(0, 10)), l.wholeWidget ? l.background : QColor(20, 20, 20));
    EXPECT_EQ(QColor(shot.pixel(0, 159)), l.wholeWidget ? l.background : QColor(20, 20, 20));
    EXPECT_EQ(QColor(shot.pixel(0, 160)), l.background);
    EXPECT_TRUE(lmrtest::HasColour(shot, QRect(0, 161, 15, 13), l.label, 8));
  }
}

// The button has no text until its state is first set. After that it shows "+" or a single blank,
// so unpaired is not the same as empty.
TEST(MeterPair, Text) {
  LmrAudioMeterPair pair(1);
  EXPECT_TRUE(pair.text().isEmpty());
  pair.setPaired(true);
  EXPECT_EQ(pair.text(), QStringLiteral("+"));
  pair.setPaired(false);
  EXPECT_EQ(pair.text(), QStringLiteral(" "));
  QWidget parent;
  LmrAudioMeterPair* child = new LmrAudioMeterPair(0, &parent);
  parent.show();
  // Disabling a pair button hides it. The parent is shown first because isVisible is false for a
  // child of a hidden window.
  child->setEnabled(false);
  EXPECT_FALSE(child->isVisible());
  child->setEnabled(true);
  EXPECT_TRUE(child->isVisible());
}

// A shown group of eight channels with a spy on its change signal. The clock is installed but not
// reset, so a test that depends on time has to set g_now itself.
class Group : public ::testing::Test {
protected:
  void SetUp() override {
    LmrAudioMeterClock = SteppedClock;
    group = std::make_unique<LmrAudioChannelGroup>(nullptr, 8);
    group->show();
    changed = std::make_unique<QSignalSpy>(group.get(), &LmrAudioChannelGroup::channelsChanged);
  }
  void Click(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends press and release at the middle column of a 15 wide meter, at a height that lies in
    // the bar and not in the label.
    QTest::mouseClick(group->meter(index), Qt::LeftButton, modifiers, QPoint(7, 80));
  }
  // One digit per channel, the first channel leftmost, the same form SetOn reads, so states
  // compare as strings.
  QString OnStates() {
    QString s;
    for (int i = 0; i < group->channelCount(); ++i) s += group->isOn(i) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
  }
  void SetOn(const char* states) {
    // Runs to the end of the string, so it must not hold more digits than the group has channels.
    for (int i = 0; states[i]; ++i) group->setOn(i, states[i] == '1');
  }

  std::unique_ptr<LmrAudioChannelGroup> group;
  // Declared after the group, so the spy is destroyed before the object it listens to.
  std::unique_ptr<QSignalSpy> changed;
};

// Meters are 15 wide on a pitch of 16 behind a left margin of 16. Eight channels give 16 + 7 * 16
// + 15 = 143, two give 47.
TEST_F(Group, Layout) {
  EXPECT_EQ(group->size(), QSize(143, 174));
  EXPECT_FALSE(group->pairingEnabled());
  for (int i = 0; i < 8; ++i) {
    LmrAudioMeter* m = group->meter(i);
    EXPECT_EQ(m->size(), QSize(15, 174));
    EXPECT_EQ(m->text(), QString::number(i + 1));
    EXPECT_EQ(m->toolTip(), QStringLiteral("<b>Audio Meter %1</b><br>Click to enable/disable").arg(i + 1));
    EXPECT_EQ(m->geometry().left(), 16 + 16 * i);
    EXPECT_TRUE(m->isPaired());
    EXPECT_FALSE(m->isOn());
    EXPECT_EQ(m->output(), 0);
  }
  for (int k = 0; k < 4; ++k) {
    LmrAudioMeterPair* pair = group->pairButton(k);
    ASSERT_NE(pair, nullptr);
    // A pair button spans both labels and the gap between them: 15 + 1 + 15 = 31 wide, and its 13
    // rows end at the widget's height of 174.
    EXPECT_EQ(pair->geometry(), QRect(16 + 32 * k, 161, 31, 13)) << k;
    // The channels start paired, but the buttons stay hidden until pairing is enabled.
    EXPECT_FALSE(pair->isVisible());
    EXPECT_EQ(pair->text(), QStringLiteral("+"));
    EXPECT_EQ(pair->toolTip(), QStringLiteral("<b>Make Stereo Pair</b><br>Click to enable/disable stereo pairing"));
  }
  // Eight channels have pairs 0 to 3; an index past the last gives null.
  EXPECT_EQ(group->pairButton(4), nullptr);
  group->setPairingEnabled(true);
  EXPECT_TRUE(group->pairButton(0)->isVisible());
  group->setPairedAll(false);
  group->setOn(1, true);
  group->meter(1)->setValue(-10);
  lmrtest::Shot(group.get(), QStringLiteral("audiometer-group"));

  // Shrinking takes the extra pair buttons away and growing again makes them anew, numbered on
  // from the channels that are left.
  group->setChannelCount(2);
  EXPECT_EQ(group->size(), QSize(47, 174));
  EXPECT_EQ(group->channelCount(), 2);
  EXPECT_EQ(group->pairButton(1), nullptr);
  group->setChannelCount(4);
  EXPECT_NE(group->pairButton(1), nullptr);
  EXPECT_EQ(group->meter(3)->text(), QStringLiteral("4"));
}

// Sixteen channels: the two-digit numbers and the pairs' "+" between them
// stay apart. Along the label band, ink runs that hold the gap between two
// partners are the "+" alone; no other run crosses into a second meter, and
// three blank columns or more part the numbers of two pairs ("10" and "11"
// read as two).
TEST_F(Group, ChannelNumbersFromNineUpKeepApart) {
  group->setChannelCount(16);
  group->setPairingEnabled(true);
  group->setPairedAll(true);
  for (int i = 0; i < 16; ++i) group->setOn(i, true);
  QPalette dark = group->palette();
  // A flat dark window colour makes the background even, so ink can be found by its distance from
  // one sampled colour.
  dark.setColor(QPalette::Window, QColor(20, 20, 20));
  group->setPalette(dark);
  group->setAutoFillBackground(true);
  QCoreApplication::processEvents();  // the new meters laid out, the buttons placed
  const QImage shot = lmrtest::Shot(group.get(), QStringLiteral("audiometer-sixteen"));
  const QColor background(shot.pixel(group->meter(0)->geometry().center().x(), 162));
  // One flag per picture column: true when some row of the label band has ink there. The runs
  // below are stretches of set flags.
  std::vector<bool> ink(size_t(shot.width()), false);
  for (int x = 0; x < shot.width(); ++x)
    for (int y = 161; y < 174; ++y) {
      const QColor c(shot.pixel(x, y));
      // Red and green differences are summed and must pass 60, which leaves out faint smoothing at
      // the glyph edges.
      if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) > 60) ink[size_t(x)] = true;
    }
  // Meter 0 covers columns 16 to 30 and meter 1 starts at 32, so column 31 gives -1.
  auto meterAt = [&](int x) {
    for (int i = 0; i < 16; ++i)
      if (group->meter(i)->geometry().left() <= x && x <= group->meter(i)->geometry().right()) return i;
    return -1;  // a gap
  };
  int runs = 0, pluses = 0, lastEnd = -1, lastMeter = -1;
  for (int x = group->meter(0)->geometry().left(); x < shot.width();) {
    if (!ink[size_t(x)]) {
      ++x;
      continue;
    }
    // An odd index is the right partner of a pair, so this looks at the step from one pair to the
    // next. A run that ends at column 44 and one that starts at 48 leave 48 - 44 - 1 = 3 blank
    // columns, which just passes.
    if (lastMeter >= 0 && lastMeter % 2 == 1 && meterAt(x) == lastMeter + 1) {
      EXPECT_GE(x - lastEnd - 1, 3) << "between channels " << lastMeter + 1 << " and " << lastMeter + 2;
    }
    int end = x;
    while (end + 1 < shot.width() && ink[size_t(end + 1)]) ++end;
    ++runs;
    const int first = meterAt(x), last = meterAt(end);
    SCOPED_TRACE(testing::Message() << "ink from x " << x << " to " << end);
    if (first == last) {
      // Both ends in a gap would also be equal, at -1; ink lying wholly in a gap fails here.
      EXPECT_GE(first, 0);
    } else {
      ++pluses;
      // Across the gap of a pair: only the "+", a few columns wide.
      EXPECT_EQ(first % 2, 0);
      EXPECT_EQ(last, first + 1);
      EXPECT_LE(end - x + 1, 9);
    }
    lastEnd = end;
    lastMeter = last;
    x = end + 1;
  }
  EXPECT_EQ(pluses, 8);
  // At least, because the two digits of a number such as 12 may form two runs.
  EXPECT_GE(runs, 16 + 8);
}

// All sixteen channel numbers are drawn in one size: the digits of every
// label stand as high as those of "1".
TEST_F(Group, ChannelNumbersShareOneSize) {
  group->setChannelCount(16);
  for (int i = 0; i < 16; ++i) group->setOn(i, true);
  QPalette dark = group->palette();
  dark.setColor(QPalette::Window, QColor(20, 20, 20));
  group->setPalette(dark);
  group->setAutoFillBackground(true);
  QCoreApplication::processEvents();
  const QImage shot = lmrtest::Shot(group.get(), QStringLiteral("audiometer-sixteen-labels"));
  // First and last row with bright ink inside one meter's label band, or -1 and -1 without ink.
  // Pairing stays disabled here, so no "+" mixes with the digits.
  auto inkRows = [&shot](const QRect& meter) {
    int top = -1, bottom = -1;
    for (int y = 161; y < meter.bottom() + 1; ++y)
      for (int x = meter.left(); x <= meter.right(); ++x)
        if (QColor(shot.pixel(x, y)).red() > 100) {
          if (top < 0) top = y;
          bottom = y;
        }
    return std::make_pair(top, bottom);
  };
  const auto one = inkRows(group->meter(0)->geometry());
  // Without this, a picture with no labels would give equal empty ranges for all channels and
  // pass.
  ASSERT_GE(one.first, 0);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(inkRows(group->meter(i)->geometry()), one) << "channel " << i + 1;
}

// The clicked meter's state before the click decides the direction. Plain clicks toggle the meter
// and its partner. Shift on an unlit meter selects from the first channel to it and clears the
// rest; on a lit one it clears all. Alt, or the force flag with a plain click, switches all
// channels to the opposite of the clicked one.
TEST_F(Group, Clicks) {
  struct Case {
    const char* name;
    bool paired;
    bool forceAll;
    const char* before;
    int clicked;
    Qt::KeyboardModifiers modifiers;
    const char* after;
  };
  const Case cases[] = {
      {"single", false, false, "00000000", 2, Qt::NoModifier, "00100000"},
      {"single off", false, false, "00100000", 2, Qt::NoModifier, "00000000"},
      {"pair", true, false, "00010000", 3, Qt::NoModifier, "00000000"},
      {"pair on", true, false, "00000000", 3, Qt::NoModifier, "00110000"},
      {"shift", false, false, "00000011", 4, Qt::ShiftModifier, "11111000"},
      {"shift paired", true, false, "00000011", 4, Qt::ShiftModifier, "11111100"},
      {"shift on meter", false, false, "11111111", 2, Qt::ShiftModifier, "00000000"},
      {"alt", false, false, "10100000", 1, Qt::AltModifier, "11111111"},
      {"alt off", true, false, "01000000", 1, Qt::AltModifier, "00000000"},
      {"force all", false, true, "00100000", 5, Qt::NoModifier, "11111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One group serves the whole table, so each case sets pairing, the force flag and the states
    // anew, and clears the spy last to count the click alone.
    for (int i = 0; i < 8; ++i) group->setPaired(i, c.paired);
    group->setForceSelectAll(c.forceAll);
    SetOn(c.before);
    changed->clear();
    Click(c.clicked, c.modifiers);
    EXPECT_EQ(OnStates(), QString::fromLatin1(c.after));
    // One signal per click, however many channels it switched.
    EXPECT_EQ(changed->count(), 1);
  }
}

TEST_F(Group, HoverAndPressCoverTheRange) {
  group->setPaired(2, true);
  group->setPaired(3, true);
  LmrAudioMeter* m = group->meter(3);
  QTest::mouseMove(m, QPoint(7, 80));
  QMouseEvent enter(QEvent::MouseMove, QPointF(7, 80), QPointF(7, 80), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  // sendEvent delivers at once, so the hover look is in place before the picture is taken.
  QApplication::sendEvent(m, &enter);
  QImage hovered = lmrtest::Shot(group.get(), QStringLiteral("audiometer-hover"));
  // Meter i starts at 16 + 16 * i, so index 2 is at 48; one column in is beside the bar, where the
  // hover background shows.
  EXPECT_EQ(QColor(hovered.pixel(48 + 1, 10)), QColor(54, 54, 54));  // meter 3 (index 2)
  EXPECT_NE(QColor(hovered.pixel(32 + 1, 10)), QColor(54, 54, 54));  // meter 2 is not in the pair
}

// The release lands 20 columns left of the pressed meter, so the click is void. Both the pressed
// and the hover look must be gone too, on the meter and on its left neighbour.
TEST_F(Group, DragOutChangesNothing) {
  LmrAudioMeter* m = group->meter(2);
  QTest::mousePress(m, Qt::LeftButton, Qt::NoModifier, QPoint(7, 80));
  QTest::mouseMove(m, QPoint(-20, 80));
  QTest::mouseRelease(m, Qt::LeftButton, Qt::NoModifier, QPoint(-20, 80));
  EXPECT_EQ(OnStates(), QStringLiteral("00000000"));
  EXPECT_EQ(changed->count(), 0);
  QImage shot = lmrtest::Shot(group.get(), QStringLiteral("audiometer-dragout"));
  for (int x : {33, 49}) {
    EXPECT_NE(QColor(shot.pixel(x, 10)), QColor(74, 74, 74)) << x;
    EXPECT_NE(QColor(shot.pixel(x, 10)), QColor(54, 54, 54)) << x;
  }
}

TEST_F(Group, PairButtons) {
  group->setPairingEnabled(true);
  LmrAudioMeterPair* pair = group->pairButton(1);
  // The middle of the 31 by 13 button. Pair 1 holds channels 2 and 3, and all channels start
  // paired, so the first click parts them.
  QTest::mouseClick(pair, Qt::LeftButton, Qt::NoModifier, QPoint(15, 6));
  EXPECT_FALSE(group->isPaired(2));
  EXPECT_FALSE(group->isPaired(3));
  EXPECT_EQ(pair->text(), QStringLiteral(" "));
  EXPECT_EQ(changed->count(), 1);

  // Pairing with one of the two on switches both on.
  group->setOn(3, true);
  QTest::mouseClick(pair, Qt::LeftButton, Qt::NoModifier, QPoint(15, 6));
  EXPECT_TRUE(group->isPaired(2) && group->isPaired(3));
  EXPECT_EQ(OnStates(), QStringLiteral("00110000"));
  EXPECT_EQ(pair->text(), QStringLiteral("+"));

  // A release outside the button still toggles.
  QTest::mousePress(pair, Qt::LeftButton, Qt::NoModifier, QPoint(15, 6));
  QTest::mouseMove(pair, QPoint(200, 6));
  QTest::mouseRelease(pair, Qt::LeftButton, Qt::NoModifier, QPoint(200, 6));
  EXPECT_FALSE(group->isPaired(2));
  // Three toggles, three signals: the setOn call between them does not count as a change.
  EXPECT_EQ(changed->count(), 3);
  EXPECT_FALSE(pair->isDown());

  // Without pairing, setOn leaves the buttons alone.
  group->setPairingEnabled(false);
  group->setOn(5, true);
  // Pair button 2 belongs to channels 4 and 5. Its lit state follows setOn once pairing is enabled
  // again.
  EXPECT_FALSE(group->pairButton(2)->isOn());
  group->setPairingEnabled(true);
  group->setOn(5, false);
  group->setOn(4, true);
  EXPECT_TRUE(group->pairButton(2)->isOn());
}

TEST_F(Group, LevelsAndDecay) {
  group->setOn(0, true);
  // Set here because the fixture leaves the clock as the test before it did. The level and the
  // tick 100 ms later then have a known distance.
  g_now = 5000;
  group->setValue(0, -10.5f);
  EXPECT_EQ(group->value(0), -10.5f);
  EXPECT_EQ(group->meter(0)->output(), 75);
  group->setEnabled(1, false);
  group->setValue(1, 0);
  EXPECT_EQ(group->meter(1)->output(), 0);
  EXPECT_FALSE(group->isEnabled(1));
  g_now = 5100;
  group->decayTimeout();
  EXPECT_LT(group->meter(0)->output(), 75);
  // Switches off the meters as a whole: channel 0, enabled until now, reads as disabled and its
  // bar is cleared.
  group->setMeterEnable(false);
  EXPECT_FALSE(group->isEnabled(0));
  EXPECT_EQ(group->meter(0)->output(), 0);
}

}  // namespace
