/*
 * Stores the button's look and paints its one centred text; each setter records its value first,
 * even while the button is disabled, so a later enable shows the current state.
 */
#include "lmraudiometerpair.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "lmraudiometer.h"

LmrAudioMeterPair::LmrAudioMeterPair(int index, QWidget* parent) : LmrAudioMeterButton(parent) {
  // Must come before setIndex, since it sets the index to 0.
  reset();
  setIndex(index);
  initAudioMeterPair();
  // Without tracking, Qt sends moves only while a button is held, and hovering would go
  // unreported.
  setMouseTracking(true);
}

LmrAudioMeterPair::~LmrAudioMeterPair() = default;

void LmrAudioMeterPair::reset() {
  m_index = 0;
  m_textHeight = -1;
  m_inside = m_down = m_over = false;
  m_paired = true;
  m_on = false;
  m_enabled = true;
  m_modifiers = 0;
}

void LmrAudioMeterPair::setPaired(bool paired) {
  m_paired = paired;
  m_text = paired ? tr("+") : tr(" ");
  update();
}

void LmrAudioMeterPair::setText(const QString& text) {
  m_text = text;
  update();
}

void LmrAudioMeterPair::setOn(bool on) {
  m_on = on;
  if (m_enabled) update();
}

void LmrAudioMeterPair::setOver(bool over) {
  m_over = over;
  if (m_enabled) update();
}

void LmrAudioMeterPair::setDown(bool down) {
  m_down = down;
  if (m_enabled) {
    // A release also ends the hover look, until setOver(true) is called again.
    if (!down) m_over = false;
    update();
  }
}

void LmrAudioMeterPair::setEnabled(bool enabled) {
  m_enabled = enabled;
  setVisible(enabled);
  update();
}

void LmrAudioMeterPair::paintEvent(QPaintEvent*) {
  // The text starts empty, so nothing is drawn until setPaired or setText runs.
  if (m_text.isEmpty() || !m_enabled) return;
  QPainter painter(this);
  QFont font = this->font();
  font.setPointSize(9);
  if (m_textHeight < 0) m_textHeight = QFontMetrics(font).height();
  painter.setFont(font);
  painter.setPen(LmrAudioMeterTextColour(m_down, m_over, m_on));
  painter.drawText(QRect(0, 0, width(), m_textHeight), Qt::AlignCenter, m_text);
}
