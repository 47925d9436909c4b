// The transport's timeline: a slider over the clip's frames with an in and an
// out mark, the marked area between them and a play-head picture. Clicks and
// drags jump to a frame or move a mark; the owner sets range, marks and value.
#pragma once

#include <QSlider>

class QMouseEvent;

class LmrFrameSlider : public QSlider {
  Q_OBJECT

public:
  explicit LmrFrameSlider(QWidget* parent = nullptr);
  LmrFrameSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
  ~LmrFrameSlider() override;

  void reset();

  void setFrameSlider(int minimum, int maximum, int in, int out);
  void setFrameSliderDefaults();
  void setFrameSlider(int in, int out);
  void setInFrame(int frame) { m_inFrame = frame; }
  void setOutFrame(int frame) { m_outFrame = frame; }
  int inFrame() const { return m_inFrame; }
  int outFrame() const { return m_outFrame; }
  void setShowPositionIndicator(bool show);
  void setShowMarkedArea(bool show);
  bool showPositionIndicator() const { return m_showPositionIndicator; }
  bool showMarkedArea() const { return m_showMarkedArea; }

  int getUsableWidth() const;
  int getValueAtCursor(QMouseEvent* event) const;
  void inPointLocation(QRect& rect) const;
  void outPointLocation(QRect& rect) const;

public slots:
  void setValue(int value);
  void setValueSparingly(int value);

signals:
  void jumpedToFrame(int frame);
  void inPointChanged(int frame, bool mouseDrag);
  void outPointChanged(int frame, bool mouseDrag);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  int positionOf(int frame) const;
  void dragTo(QMouseEvent* event);

  bool m_showPositionIndicator;
  bool m_showMarkedArea;
  int m_inFrame;
  int m_outFrame;
  int m_handleWidth;
  int m_markerWidth;
  int m_valueBeforeMarkDrag;
  bool m_positionDrag;
  bool m_inMarkDrag;
  bool m_outMarkDrag;
};
