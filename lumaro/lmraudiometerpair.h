// The small button under two neighbouring meters that joins them into a
// stereo pair; shows "+" while they are paired.
#pragma once

#include <QString>
#include <QWidget>

#include "lmraudiometer.h"

// Holds the look of a pairing button, while its base reports the mouse as signals. The down and
// over looks change only through the setters and reset, not by the mouse itself.
class LmrAudioMeterPair : public LmrAudioMeterButton {
  Q_OBJECT

public:
  LmrAudioMeterPair(int index, QWidget* parent = nullptr);
  ~LmrAudioMeterPair() override;

  void reset();
  void initAudioMeterPair() {}

  void setIndex(int index) { m_index = index; }
  int index() const { return m_index; }
  void setPaired(bool paired);
  bool isPaired() const { return m_paired; }
  void setText(const QString& text);
  QString text() const { return m_text; }
  void setOn(bool on);
  bool isOn() const { return m_on; }
  void setOver(bool over);
  void setDown(bool down);
  // Hides QWidget's non-virtual setEnabled: a call through a QWidget pointer bypasses this one,
  // which also shows or hides the button.
  void setEnabled(bool enabled);
  bool isEnabled() const { return m_enabled; }
  bool isOver() const { return m_over; }
  bool isDown() const { return m_down; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int m_index;
  // -1 until the first paint measures the font.
  int m_textHeight;
  bool m_down;
  bool m_over;
  bool m_paired;
  bool m_enabled;
  QString m_text;
};
