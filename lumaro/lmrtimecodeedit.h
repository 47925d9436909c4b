// One-line field that shows and takes a position or a length, as timecode at
// its own time base or as a frame count; dragging sideways with the left
// button steps the value one frame at a time.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QRect>

#include "vyxtimebase.h"

enum VyxTimeCodeEditDisplay { VyxTimeCodeEditDisplayTimecode = 0, VyxTimeCodeEditDisplayFrames = 1 };

class LmrTimeCodeEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(bool cloaked READ isCloaked WRITE setCloaked)

public:
  explicit LmrTimeCodeEdit(QWidget* parent = nullptr);
  ~LmrTimeCodeEdit() override;

  void init();
  void updatePlaceholderText();

  void setCloaked(bool cloaked) { m_cloaked = cloaked; }
  bool isCloaked() const { return m_cloaked; }
  void setMouseAdjustmentEnabled(bool enabled) { m_mouseAdjustment = enabled; }
  bool isMouseAdjustmentEnabled() const { return m_mouseAdjustment; }
  void setDropFrame(bool dropFrame) { m_dropFrame = dropFrame; }
  bool dropFrame() const { return m_dropFrame; }
  void setTimeBase(VyxTimeBase timeBase) { m_timeBase = timeBase; }
  VyxTimeBase timeBase() const { return m_timeBase; }
  void setMinFrame(int frame) { m_minFrame = frame; }
  int minFrame() const { return m_minFrame; }
  void setMaxFrame(int frame) { m_maxFrame = frame; }
  int maxFrame() const { return m_maxFrame; }
  VyxTimeCodeEditDisplay displayType() const { return m_displayType; }
  int frame() const { return m_frame; }

  void setFrame(int frame);
  int validateFrame(int frame) const;

  void setDisplayType(VyxTimeCodeEditDisplay type, bool blockSignals);
  void calculateBasedOnFrame(bool blockSignals);
  int translateTextToFrame(const QString& text) const;

  // Pads one typed group ("" to "00", "5" to "05") and appends it to text.
  static void appendSubstring(QString* group, QString* text);

signals:
  void adjustedFramesBy(int delta);
  void editingStarted();

protected slots:
  void editingTimeCodeFinished();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  void installValidator();
  QString textForFrame(int frame) const;
  static int framesFromCountText(QString text);

  bool m_cloaked;
  bool m_mouseAdjustment;
  bool m_dropFrame;
  VyxTimeBase m_timeBase;
  int m_frame;
  int m_minFrame;
  int m_maxFrame;
  QPoint m_pressPosition;
  QPoint m_lastPosition;
  QRect m_wrapBand;
  VyxTimeCodeEditDisplay m_displayType;
};
