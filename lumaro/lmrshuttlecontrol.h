// Spring-loaded shuttle: a slider centred on "stopped" that reports a speed
// multiple from -16 to 16 while dragged and springs back on release.
#pragma once

#include <QSlider>

struct LmrShuttleTickMark {
  int position;
  int speed;
  const char* label;
};

extern const LmrShuttleTickMark shuttleTickMarksTable[9];
extern const int shuttleTickMarkMin;
extern const int shuttleTickMarkMax;
extern const float shuttleTickMarkValueScaleFactor;

class LmrShuttleControl : public QSlider {
  Q_OBJECT

public:
  explicit LmrShuttleControl(QWidget* parent = nullptr);
  ~LmrShuttleControl() override;

  float speedValue() const;
  void setSpeedValue(float speed);

signals:
  void speedChanged(float value);

protected slots:
  void notifyOfSpeedChange(int value);

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
