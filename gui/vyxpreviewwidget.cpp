/*
 * Shows still frames scaled down to the widget, with status text and region outlines painted on
 * top, and turns mouse input into signals in frame units. The update slots store the frame, its
 * unscaled size and the overlay data, and most then repaint at once. Painting works out the scale
 * and the outline on screen, which the mouse handlers use later for hit tests and for converting
 * distances. A small dialog wraps the widget at a fixed size and refuses to be closed.
 */
#include "vyxpreviewwidget.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

VyxPreviewWidget::VyxPreviewWidget(QWidget* parent) : QFrame(parent) {
    // Registered under the names used in the slot signatures, so that string-based queued
    // connections can carry these types between threads.
    qRegisterMetaType<ROIRectList>("ROIRectList");
    qRegisterMetaType<QImage>("QImage");
    setAcceptDrops(true);
    // Move events must arrive without a button held, because mousePressEvent relies on the
    // position and m_overROI stored by the last move.
    setMouseTracking(true);
}

void VyxPreviewWidget::showPixmap(const QPixmap& pixmap, bool clear) {
    // Frames are only ever shrunk, with the aspect ratio kept. Width is tested first, and height
    // only if the width already fits: 1920x1080 in a 960x540 widget becomes 960x540.
    if (width() < pixmap.width())
        m_framePixmap = pixmap.scaledToWidth(width(), Qt::FastTransformation);
    else if (height() < pixmap.height())
        m_framePixmap = pixmap.scaledToHeight(height(), Qt::FastTransformation);
    else
        m_framePixmap = pixmap;
    // With clear false the widget is marked opaque, so Qt does not erase the background and
    // earlier pixels around a smaller frame can remain.
    setAttribute(Qt::WA_OpaquePaintEvent, !clear);
    repaint();
}

void VyxPreviewWidget::updateFrame(const QImage& image, bool clear) {
    // Taken before scaling, since paintEvent compares this size with the scaled pixmap to get the
    // scale.
    m_frameSize = image.size();
    QImage shown;
    if (width() < image.width())
        shown = image.scaledToWidth(width(), Qt::FastTransformation);
    else if (height() < image.height())
        shown = image.scaledToHeight(height(), Qt::FastTransformation);
    else
        shown = image;
    m_framePixmap = QPixmap::fromImage(shown);
    setAttribute(Qt::WA_OpaquePaintEvent, !clear);
    repaint();
}

void VyxPreviewWidget::updateFrameWithStatus(const QImage& image, const QString& statusString, bool clear) {
    // Stored first because showPixmap repaints before it returns.
    m_statusString = statusString;
    m_frameSize = image.size();
    showPixmap(QPixmap::fromImage(image), clear);
}

void VyxPreviewWidget::updateFrameWithROI(const QImage& image, const ROIRectList& roiList, bool clear) {
    m_roiList = roiList;
    m_frameSize = image.size();
    updateFrame(image, clear);
}

void VyxPreviewWidget::updateROI(const ROIRectList& roiList) {
    m_roiList = roiList;
    repaint();
}

// Does not repaint, so the new text shows up with the next paint.
void VyxPreviewWidget::updateStatusString(const QString& statusString) { m_statusString = statusString; }

void VyxPreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centres a frame narrower than the widget: 800 pixels in 960 start at x = 80.
    const int x = m_framePixmap.width() < width() ? (width() - m_framePixmap.width()) / 2 : 0;
    const int y = m_framePixmap.height() < height() ? (height() - m_framePixmap.height()) / 2 : 0;
    painter.drawPixmap(x, y, m_framePixmap);

    for (const ROIStruct& roi : m_roiList) {
        // An empty frame size leaves the scale as it was rather than dividing by 0.
        if (m_frameSize.width() > 0) m_scaleX = double(m_framePixmap.width()) / m_frameSize.width();
        // The scale is set before the visibility test, so a hidden region refreshes it as well. A
        // 1080 line frame shown 540 high gives 0.5, and a region top of 100 is then drawn at y +
        // 50.
        if (m_frameSize.height() > 0) m_scaleY = double(m_framePixmap.height()) / m_frameSize.height();
        if (!roi.visible) continue;
        const QRect outline(QPoint(int(x + roi.rect.left() * m_scaleX), int(y + roi.rect.top() * m_scaleY)),
                            QPoint(int(x + roi.rect.right() * m_scaleX), int(y + roi.rect.bottom() * m_scaleY)));
        painter.setPen(QPen(roi.color, 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outline);
        // Each visible region overwrites this, so the last one in the list is the one
        // mouseMoveEvent tests against.
        m_roiRect = outline;
    }

    QFont font(QStringLiteral("Lucida"), 18);
    setFont(font);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(30, 40, m_statusString);
}

void VyxPreviewWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_mouseX = p.x();
    m_mouseY = p.y();
    m_overROI = m_roiRect.contains(p);
    if (m_dragging) {
        // Sends the step since the previous move, not the distance from the press, which is why
        // the last position advances below. At scale 0.5, 10 widget pixels give 10 / 0.5 * 2 = 40.
        emit moveROI((m_mouseX - m_lastX) / m_scaleX * 2, (m_mouseY - m_lastY) / m_scaleY * 2);
        m_lastX = m_mouseX;
        m_lastY = m_mouseY;
    }
    QWidget::mouseMoveEvent(event);
}

void VyxPreviewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_lastX = m_mouseX;
        m_lastY = m_mouseY;
        m_dragging = true;
        // A press outside the outline places the region first. Dragging starts in both cases, so
        // later moves emit moveROI.
        if (!m_overROI) emit setROI(m_mouseX / m_scaleX * 2, m_mouseY / m_scaleY * 2);
    } else if (event->button() == Qt::RightButton) {
        emit rightClick();
    }
    QWidget::mousePressEvent(event);
}

void VyxPreviewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void VyxPreviewWidget::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    qDebug("wheel delta = %d", delta);
    emit wheelDelta(delta);
    QWidget::wheelEvent(event);
}

void VyxPreviewWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VyxPreviewWidget::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is used, and one that is not a local file gives an empty path and is
    // ignored. A readable image is shown directly, while other files are passed on through
    // droppedFile.
    if (urls.isEmpty()) return;
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty()) return;
    QImage image;
    if (!image.load(path)) {
        emit droppedFile(path);
        return;
    }
    updateFrame(image, true);
}

// ----------------------------------------------------------------- dialog

VyxPreviewDialog::VyxPreviewDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    m_groupBox = new QGroupBox(this);
    m_preview = new VyxPreviewWidget(this);
    m_preview->setFixedSize(960, 540);
    QHBoxLayout* inner = new QHBoxLayout(m_groupBox);
    // The layout moves the preview from the dialog to the group box, which then owns it.
    inner->addWidget(m_preview);
    QVBoxLayout* outer = new QVBoxLayout;
    outer->addWidget(m_groupBox);
    setLayout(outer);
}

// Ignoring the event vetoes the close, so the window's close button leaves the dialog open. Its
// owner has to take it down in another way, such as hide().
void VyxPreviewDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

void VyxPreviewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // close() runs into closeEvent, whereas QDialog's own Escape handling would call reject()
        // and hide the dialog.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
