/*
 * Keeps a list of meters, one per channel, and a button for each complete pair, where button k
 * serves channels 2k and 2k + 1. Mouse signals from the meters arrive in slots that find the meter
 * through sender(), ask range() which channels the gesture covers and apply the look or the on
 * state to them. A press only changes the look; the switch happens on release, followed by
 * channelsChanged. Levels come in through setValue, and one timer lets the meters fall when no new
 * levels arrive.
 */
#include "lmraudiochannelgroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "lmraudiometer.h"
#include "lmraudiometerpair.h"

LmrAudioChannelGroup::LmrAudioChannelGroup(QWidget* parent, int channels)
    : QWidget(parent), m_forceSelectAll(false), m_pairingEnabled(false) {
  // The scale's picture is in these resources, so they are registered before it is loaded.
  LmrInitResources();
  m_layout = new QHBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(1);
  m_scale = new QLabel;
  m_scale->setPixmap(QPixmap(QStringLiteral(":/resources/media/audiometers-marks.png")));
  m_scale->setFixedSize(15, 174);
  m_layout->addWidget(m_scale, 0, Qt::AlignTop);
  m_layout->addStretch();
  setChannelCount(channels);
  setPairingEnabled(false);
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &LmrAudioChannelGroup::decayTimeout);
  // The same 50 ms that a meter must go without an update before it starts to fall.
  m_timer->start(50);
}

LmrAudioChannelGroup::~LmrAudioChannelGroup() { delete m_timer; }

void LmrAudioChannelGroup::setChannelCount(int channels) {
  if (channels < 0) channels = 0;
  // 15 for the scale, then 15 for each meter with 1 of spacing: two channels give 47.
  setFixedSize(16 * channels + 15, 174);
  while (m_meters.size() > channels) {
    int i = int(m_meters.size()) - 1;
    delete m_meters.takeLast();
    // A button goes as soon as its second meter does: from four meters to three, meter 3 takes
    // button 1 with it, and meter 2 stays without one.
    if (i % 2 == 1 && i / 2 < m_pairs.size()) delete m_pairs.takeAt(i / 2);
  }
  for (int i = int(m_meters.size()); i < channels; ++i) {
    // Made without a parent; inserting it into the layout below gives it to this widget.
    LmrAudioMeter* meter = new LmrAudioMeter(i, nullptr);
    meter->setFixedSize(15, 174);
    meter->setValue(kMeterDefaultValue);
    meter->setToolTip(tr("<b>Audio Meter %1</b><br>Click to enable/disable").arg(i + 1));
    // After the scale, before the closing stretch.
    m_layout->insertWidget(1 + i, meter, 0, Qt::AlignBottom);
    meter->show();  // laid out at once, not once a queued show has run
    connect(meter, &LmrAudioMeter::mouseDown, this, &LmrAudioChannelGroup::meterDown);
    connect(meter, &LmrAudioMeter::mouseUp, this, &LmrAudioChannelGroup::meterUp);
    connect(meter, &LmrAudioMeter::mouseMove, this, &LmrAudioChannelGroup::meterMouseMoved);
    m_meters.append(meter);
    if (i % 2 == 1) {
      // Made after both of its meters, so it lies above them and receives the clicks where they
      // overlap. It is not in the layout; placePairButtons positions it.
      LmrAudioMeterPair* pair = new LmrAudioMeterPair(i / 2, this);
      pair->setPaired(meter->isPaired());
      pair->setToolTip(QStringLiteral("<b>Make Stereo Pair</b><br>Click to enable/disable stereo pairing"));
      pair->setEnabled(m_pairingEnabled);
      connect(pair, &LmrAudioMeterPair::mouseDown, this, &LmrAudioChannelGroup::pairDown);
      connect(pair, &LmrAudioMeterPair::mouseUp, this, &LmrAudioChannelGroup::pairUp);
      connect(pair, &LmrAudioMeterPair::mouseMove, this, &LmrAudioChannelGroup::pairMouseMoved);
      m_pairs.append(pair);
    }
  }
  m_layout->activate();  // the new meters in place before the buttons go over them
  placePairButtons();
}

// meter() gives null for an index outside the list, so levels for channels that do not exist are
// ignored.
void LmrAudioChannelGroup::setValue(int index, const float& level) {
  if (LmrAudioMeter* m = meter(index)) m->setValue(level);
}

float LmrAudioChannelGroup::value(int index) const {
  LmrAudioMeter* m = meter(index);
  return m ? m->value() : kMeterDefaultValue;
}

void LmrAudioChannelGroup::setOn(int index, bool on) {
  LmrAudioMeter* m = meter(index);
  if (m == nullptr) return;
  m->setOn(on);
  // The button takes the state of whichever meter of the pair was set last, and only while pairing
  // is enabled; setMeterRangeOn updates it in either case.
  if (m_pairingEnabled)
    if (LmrAudioMeterPair* pair = pairButton(index / 2)) pair->setOn(on);
}

bool LmrAudioChannelGroup::isOn(int index) const {
  LmrAudioMeter* m = meter(index);
  return m && m->isOn();
}

void LmrAudioChannelGroup::setPaired(int index, bool paired) {
  LmrAudioMeter* m = meter(index);
  if (m == nullptr) return;
  m->setPaired(paired);
  // The button follows the even channel. The partner meter is not touched, so changing a whole
  // pair takes a call for each channel.
  if (index % 2 == 0)
    if (LmrAudioMeterPair* pair = pairButton(index / 2)) pair->setPaired(paired);
}

bool LmrAudioChannelGroup::isPaired(int index) const {
  LmrAudioMeter* m = meter(index);
  return m && m->isPaired();
}

void LmrAudioChannelGroup::setPairedAll(bool paired) {
  for (LmrAudioMeter* m : m_meters) m->setPaired(paired);
  for (LmrAudioMeterPair* pair : m_pairs) pair->setPaired(paired);
}

void LmrAudioChannelGroup::setEnabled(int index, bool enabled) {
  if (LmrAudioMeter* m = meter(index)) m->setEnabled(enabled);
}

bool LmrAudioChannelGroup::isEnabled(int index) const {
  LmrAudioMeter* m = meter(index);
  return m && m->isEnabled();
}

void LmrAudioChannelGroup::setMeterEnable(bool enabled) {
  for (LmrAudioMeter* m : m_meters) m->setEnabled(enabled);
}

void LmrAudioChannelGroup::setPairingEnabled(bool enabled) {
  m_pairingEnabled = enabled;
  for (LmrAudioMeterPair* pair : m_pairs) pair->setEnabled(enabled);
}

// Both ends are included, and channels without a meter are skipped. A button is marked even when
// only half of its pair is covered: 0 to 2 marks buttons 0 and 1. An empty range, with last below
// first, does nothing.
void LmrAudioChannelGroup::setMeterRangeOver(int first, int last, bool over) {
  for (int a = first; a <= last; ++a) {
    if (LmrAudioMeter* m = meter(a)) m->setOver(over);
    if (LmrAudioMeterPair* pair = pairButton(a / 2)) pair->setOver(over);
  }
}

void LmrAudioChannelGroup::setMeterRangeDown(int first, int last, bool down) {
  for (int a = first; a <= last; ++a) {
    if (LmrAudioMeter* m = meter(a)) m->setDown(down);
    if (LmrAudioMeterPair* pair = pairButton(a / 2)) pair->setDown(down);
  }
}

void LmrAudioChannelGroup::setMeterRangeOn(int first, int last, bool on) {
  for (int a = first; a <= last; ++a) {
    if (LmrAudioMeter* m = meter(a)) m->setOn(on);
    if (LmrAudioMeterPair* pair = pairButton(a / 2)) pair->setOn(on);
  }
}

// Alt or force select all wins over Shift, and Shift over pairing. For paired meter 2 of 8, a
// plain click covers 2 to 3, Shift covers 0 to 3 and Alt covers 0 to 7. The modifiers are those
// the meter stored at the press, so plain hovering does not see them.
LmrAudioChannelGroup::RangeKind LmrAudioChannelGroup::range(LmrAudioMeter* m, int& first, int& last) const {
  const int n = channelCount();
  const int i = m->index(), s = 2 * (i / 2);
  const bool all = (m->modifiers() & Qt::AltModifier) || m_forceSelectAll;
  const bool shift = m->modifiers() & Qt::ShiftModifier;
  RangeKind kind;
  if (all) {
    first = 0, last = n - 1, kind = kAll;
  } else if (shift) {
    first = 0, last = m->isPaired() ? s + 1 : i, kind = kShift;
  } else if (m->isPaired()) {
    first = s, last = s + 1, kind = kPaired;
  } else {
    first = last = i, kind = kSingle;
  }
  // An odd last meter has no partner.
  if (last > n - 1) last = n - 1;
  return kind;
}

void LmrAudioChannelGroup::clearLooks() {
  for (LmrAudioMeter* m : m_meters) {
    m->setDown(false);
    m->setOver(false);
  }
  for (LmrAudioMeterPair* pair : m_pairs) {
    pair->setDown(false);
    pair->setOver(false);
  }
}

void LmrAudioChannelGroup::meterMouseMoved(bool inside) {
  if (inside) {
    meterOver(true);
    return;
  }
  // Clears every meter, not just a range, because the range lit on entry may differ from the one
  // that would be worked out now.
  for (LmrAudioMeter* m : m_meters) m->setOver(false);
  for (LmrAudioMeterPair* pair : m_pairs) pair->setOver(false);
}

void LmrAudioChannelGroup::meterOver(bool over) {
  // Still the meter that sent the signal when called from meterMouseMoved, as a direct call does
  // not change sender().
  LmrAudioMeter* m = qobject_cast<LmrAudioMeter*>(sender());
  if (m == nullptr) return;
  int first, last;
  range(m, first, last);
  setMeterRangeOver(first, last, over);
}

void LmrAudioChannelGroup::meterDown(bool) {
  LmrAudioMeter* m = qobject_cast<LmrAudioMeter*>(sender());
  if (m == nullptr) return;
  int first, last;
  range(m, first, last);
  setMeterRangeDown(first, last, true);
}

void LmrAudioChannelGroup::meterUp(bool inside) {
  LmrAudioMeter* m = qobject_cast<LmrAudioMeter*>(sender());
  if (m == nullptr) return;
  // A release outside the meter cancels the gesture: the looks are reset and no channel is
  // switched.
  if (!inside) {
    clearLooks();
    return;
  }
  int first, last;
  RangeKind kind = range(m, first, last);
  // Read before anything is switched; the whole range takes the opposite of the clicked meter's
  // state rather than each meter flipping its own.
  const bool on = !m->isOn();
  if (kind == kShift) {
    setMeterRangeOn(0, last, on);
    // Shift sets the number of running channels: with 8 unpaired meters, clicking meter 4 while it
    // is off turns 0 to 4 on and 5 to 7 off. The second range is empty when the last meter is
    // covered.
    setMeterRangeOn(last + 1, channelCount() - 1, false);
    setMeterRangeDown(0, last, false);
  } else {
    setMeterRangeOn(first, last, on);
    setMeterRangeDown(first, last, false);
  }
  emit channelsChanged();
}

void LmrAudioChannelGroup::pairMouseMoved(bool inside) {
  LmrAudioMeterPair* pair = qobject_cast<LmrAudioMeterPair*>(sender());
  if (pair == nullptr) return;
  LmrAudioMeter* a = meter(2 * pair->index());
  LmrAudioMeter* b = meter(2 * pair->index() + 1);
  for (LmrAudioMeter* m : {a, b}) {
    if (m == nullptr) continue;
    // Limits the highlight to the strip at the bottom of each meter, behind the button.
    if (inside) m->setPairHilite(true);
    m->setOver(inside);
  }
  pair->setOver(inside);
  if (!inside)
    for (LmrAudioMeter* m : {a, b})
      if (m) m->setPairHilite(false);
}

void LmrAudioChannelGroup::pairDown(bool) {
  LmrAudioMeterPair* pair = qobject_cast<LmrAudioMeterPair*>(sender());
  if (pair == nullptr) return;
  for (LmrAudioMeter* m : {meter(2 * pair->index()), meter(2 * pair->index() + 1)}) {
    if (m == nullptr) continue;
    m->setPairHilite(true);
    m->setDown(true);
  }
  pair->setDown(true);
}

void LmrAudioChannelGroup::pairUp(bool) {
  LmrAudioMeterPair* pair = qobject_cast<LmrAudioMeterPair*>(sender());
  if (pair == nullptr) return;
  const int k = pair->index();
  LmrAudioMeter* a = meter(2 * k);
  LmrAudioMeter* b = meter(2 * k + 1);
  const bool paired = !pair->isPaired();
  pair->setPaired(paired);
  for (LmrAudioMeter* m : {a, b})
    if (m) m->setPaired(paired);
  // Two channels that differ when joined are both switched on; if both are off they stay off.
  // Splitting a pair leaves the on states alone.
  if (paired && a && b && a->isOn() != b->isOn()) setMeterRangeOn(2 * k, 2 * k + 1, true);
  for (LmrAudioMeter* m : {a, b}) {
    if (m == nullptr) continue;
    m->setPairHilite(false);
    m->setDown(false);
  }
  pair->setDown(false);
  emit channelsChanged();
}

void LmrAudioChannelGroup::decayTimeout() {
  for (LmrAudioMeter* m : m_meters) m->decayTimeout();
}

void LmrAudioChannelGroup::placePairButtons() {
  for (LmrAudioMeterPair* pair : m_pairs) {
    LmrAudioMeter* a = meter(2 * pair->index());
    LmrAudioMeter* b = meter(2 * pair->index() + 1);
    if (a == nullptr || b == nullptr) continue;
    const QRect left = a->geometry(), right = b->geometry();
    // 13 rows ending on the meters' bottom row, from the left edge of one to the right edge of the
    // other: 15 + 1 + 15 = 31 wide. bottom() is the last row inside the rectangle, hence 12 and
    // not 13.
    pair->setGeometry(left.left(), left.bottom() - 12, right.right() - left.left() + 1, 13);
  }
}

void LmrAudioChannelGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePairButtons();
}
