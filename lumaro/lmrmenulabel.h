// A label that reports every mouse press on it, so that its owner can pop
// up a menu at the label.
#pragma once

#include <QLabel>

class QMouseEvent;

class LmrMenuLabel : public QLabel {
  Q_OBJECT
public:
  explicit LmrMenuLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  LmrMenuLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~LmrMenuLabel() override;

signals:
  // The event is valid only during the emission.
  void menuClicked(QMouseEvent* event, QWidget* srcWidget);

protected:
  void mousePressEvent(QMouseEvent* event) override;
};
