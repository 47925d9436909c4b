/*
 * Shows a label that hands its stored URL to the desktop when the left button is released inside
 * its bounds.
 */
#include "VyxClickURLView.h"

#include <QDesktopServices>
#include <QMouseEvent>

VyxClickURLView::VyxClickURLView(const QUrl& url, QWidget* parent) : QLabel(parent), m_url(url) {
    setCursor(Qt::PointingHandCursor);
}

void VyxClickURLView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(m_url);
    QLabel::mouseReleaseEvent(event);
}
