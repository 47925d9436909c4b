#include "lmrmenulabel.h"

#include <QMouseEvent>

LmrMenuLabel::LmrMenuLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

LmrMenuLabel::LmrMenuLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags) {}

LmrMenuLabel::~LmrMenuLabel() = default;

// The press stays accepted and goes no further than the signal.
void LmrMenuLabel::mousePressEvent(QMouseEvent* event) { emit menuClicked(event, this); }
