// The row of audio meters beside the viewer's settings: a printed dB scale,
// one meter per channel, pairing buttons under each two meters, one shared
// decay timer, and the clicks that switch a meter, a pair, a run of meters or
// all of them (Shift, Alt, or force select all).
#pragma once

#include <QList>
#include <QWidget>

class LmrAudioMeter;
class LmrAudioMeterPair;
class QHBoxLayout;
class QLabel;
class QTimer;

class LmrAudioChannelGroup : public QWidget {
  Q_OBJECT

public:
  LmrAudioChannelGroup(QWidget* parent, int channels);
  ~LmrAudioChannelGroup() override;

  void setChannelCount(int channels);
  int channelCount() const { return int(m_meters.size()); }
  void setValue(int index, const float& level);
  float value(int index) const;
  void setOn(int index, bool on);
  bool isOn(int index) const;
  void setPaired(int index, bool paired);
  bool isPaired(int index) const;
  void setPairedAll(bool paired);
  using QWidget::isEnabled;
  using QWidget::setEnabled;
  void setEnabled(int index, bool enabled);
  bool isEnabled(int index) const;
  void setMeterEnable(bool enabled);
  void setPairingEnabled(bool enabled);
  bool pairingEnabled() const { return m_pairingEnabled; }
  void setForceSelectAll(bool all) { m_forceSelectAll = all; }
  void setMeterRangeOver(int first, int last, bool over);
  void setMeterRangeDown(int first, int last, bool down);
  void setMeterRangeOn(int first, int last, bool on);

  LmrAudioMeter* meter(int index) const { return m_meters.value(index); }
  LmrAudioMeterPair* pairButton(int index) const { return m_pairs.value(index); }

signals:
  void channelsChanged();
  void pairsChanged();

public slots:
  void meterDown(bool on);
  void meterUp(bool inside);
  void meterMouseMoved(bool inside);
  void meterOver(bool over);
  void pairDown(bool on);
  void pairUp(bool inside);
  void pairMouseMoved(bool inside);
  void decayTimeout();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent*) override {}

private:
  enum RangeKind { kSingle, kPaired, kShift, kAll };
  // The meters a gesture on this meter acts on.
  RangeKind range(LmrAudioMeter* meter, int& first, int& last) const;
  void clearLooks();
  void placePairButtons();

  QLabel* m_scale;
  QList<LmrAudioMeter*> m_meters;
  QList<LmrAudioMeterPair*> m_pairs;
  QHBoxLayout* m_layout;
  QTimer* m_timer;
  bool m_forceSelectAll;
  bool m_pairingEnabled;
};
