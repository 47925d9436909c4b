// One channel's audio meter: a vertical bar of 52 segments with a peak marker
// and the channel number under it. Levels arrive in dB; the bar rises at once,
// falls by at most the whole scale per 1.5 s, and the peak marker drops back
// to the current level every two seconds.
#pragma once

#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>

// Levels of one audio block, as they travel from the video screen to the
// meters through a queued signal.
struct AudioMeterData {
  int32_t count = 0;
  float level[16] = {};
};
Q_DECLARE_METATYPE(AudioMeterData)

extern const float vuTranslationTable[60];
extern const float kMeterDefaultValue;

// The meters' clock in milliseconds; the base library's monotonic clock
// unless a test steps its own.
extern long long (*LmrAudioMeterClock)();

// The press, hover and release reports that meters and pairing buttons
// share: a press carries the on state, a release and every crossing of the
// widget's edge whether the pointer is inside.
class LmrAudioMeterButton : public QWidget {
  Q_OBJECT

public:
  using QWidget::QWidget;
  // The modifier bits captured at the press; 0 while no button is down.
  int modifiers() const { return m_modifiers; }

signals:
  void mouseDown(bool on);
  void mouseUp(bool inside);
  void mouseMove(bool inside);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

  bool m_inside = false;
  bool m_on = false;
  int m_modifiers = 0;
};

class LmrAudioMeter : public LmrAudioMeterButton {
  Q_OBJECT

public:
  LmrAudioMeter(int index, QWidget* parent = nullptr);
  ~LmrAudioMeter() override;

  void reset();
  void initLmrAudioMeter();

  void setIndex(int index);
  int index() const { return m_index; }
  void setValue(const float& level);
  float value() const { return m_value; }
  void updateOutputValue(long long now);
  void updatePeakValue(long long now);
  void updateMeter();

  void setOn(bool on);
  bool isOn() const { return m_on; }
  void setPaired(bool paired);
  bool isPaired() const { return m_paired; }
  void setPairHilite(bool hilite);
  void setOver(bool over);
  void setDown(bool down);
  void setEnabled(bool enabled);
  bool isEnabled() const { return m_enabled; }
  void setText(const QString& text);
  QString text() const { return m_text; }
  QPixmap getPixmap(bool lit) const;

  // The level the bar shows and the peak marker's, in meter units.
  float output() const { return m_output; }
  float peak() const { return m_peak; }

public slots:
  void decayTimeout();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  float m_value;
  float m_target;
  float m_output;
  float m_peak;
  float m_minimum;
  float m_maximum;
  int m_index;
  int m_barWidth;
  int m_textHeight;
  bool m_paired;
  bool m_pairHilite;
  bool m_down;
  bool m_over;
  bool m_enabled;
  QString m_text;
  long long m_outputTime;
  long long m_peakTime;
  QPixmap* m_enabledOn;
  QPixmap* m_enabledOff;
  QPixmap* m_disabledOn;
  QPixmap* m_disabledOff;
  QPixmap* m_offline;
};

// Label colour of a meter or pairing button by its look.
QColor LmrAudioMeterTextColour(bool down, bool over, bool on);
// Makes Lumaro's own pictures (":/resources/media/") available.
void LmrInitResources();
