/*
 * Draws key frames and a movable play-head on a scene 800 units wide, and turns drags of the head
 * into seek requests. The constructor builds the lasting items once, including two pools of hidden
 * markers. A new descriptor blanks the markers, replaces the line segments and then hands its
 * position to the play-head. Position updates and mouse drags both move the head, so m_dragging
 * and m_updatesToIgnore decide which of them wins.
 */
#include "vyxtimelineview.h"

#include <QDebug>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>

namespace {
// Whole x of the last seek sent, so that mouse moves within the same unit do not send it again.
int g_lastDragPosition = 0;
const QColor kTextColor(206, 206, 206);

void styleText(QGraphicsSimpleTextItem* item) {
    item->setFont(QFont(QStringLiteral("Lucida"), 8));
    item->setBrush(kTextColor);
}
}  // namespace

VyxTimelineViewWidget::VyxTimelineViewWidget(QWidget* parent) : QGraphicsView(parent) {
    qRegisterMetaType<TimelineDescriptor>("TimelineDescriptor");
    setMaximumHeight(40);
    m_activeScene = new QGraphicsScene(this);
    m_blankScene = new QGraphicsScene(this);
    // A set rectangle keeps the scene from growing around items outside it, such as the texts at x
    // -70 and 820.
    m_activeScene->setSceneRect(0, 0, kLength, 30);
    setScene(m_activeScene);
    setBackgroundBrush(QColor(27, 32, 36, 0));

    // The bars and the head are drawn at x 0 and placed with setPos, so pos().x() reads directly
    // as a place on the timeline.
    m_startBar = m_activeScene->addLine(0, 0, 0, 80, QPen(Qt::blue, 2));
    m_endBar = m_activeScene->addLine(0, 0, 0, 80, QPen(Qt::blue, 2));
    m_baseLine = m_activeScene->addLine(0, 0, kLength, 0, QPen(kTextColor, 0));
    // Listed as a segment so that the first descriptor deletes it with the others; the two bars
    // are not listed and stay.
    m_segments.append(m_baseLine);
    const QPointF textPositions[] = {{-70, 5}, {-70, 20}, {820, -10}, {820, 3}, {820, 16}};
    for (int i = 0; i < 5; ++i) {
        QGraphicsSimpleTextItem* t = m_activeScene->addSimpleText(i == 0 ? QStringLiteral("TimeLine") : QString());
        styleText(t);
        m_texts.append(t);
    }
    for (int i = 0; i < kPoolSize; ++i) {
        m_redMarkers.append(makeMarker(QStringLiteral(":/resources/media/position-indicator-16x16_red.png")));
        m_blueMarkers.append(makeMarker(QStringLiteral(":/resources/media/position-indicator-16x16_blue.png")));
    }
    m_playHead = m_activeScene->addLine(0, 0, 0, 60, QPen(Qt::green, 8));
    m_playHead->setOpacity(0.4);
    m_playHead->setFlag(QGraphicsItem::ItemIsMovable, true);

    m_startBar->setPos(0, -5);
    m_endBar->setPos(kLength, -5);
    m_baseLine->setPos(0, 15);
    m_playHead->setPos(0, 0);
    for (int i = 0; i < 5; ++i) m_texts[i]->setPos(textPositions[i]);
}

KeyFrameMarker VyxTimelineViewWidget::makeMarker(const QString& image) {
    KeyFrameMarker m;
    m.image = m_activeScene->addPixmap(QPixmap(image));
    m.image->hide();
    m.upperText = m_activeScene->addSimpleText(QString());
    m.lowerText = m_activeScene->addSimpleText(QString());
    styleText(m.upperText);
    styleText(m.lowerText);
    return m;
}

// The newest segment also becomes m_baseLine, so after a descriptor is drawn that is the stretch
// ending at the right edge.
QGraphicsLineItem* VyxTimelineViewWidget::addSegment(double fromX, double toX, const QPen& pen) {
    QGraphicsLineItem* line = m_activeScene->addLine(fromX, 0, toX, 0, pen);
    line->setPos(0, 15);
    m_segments.append(line);
    m_baseLine = line;
    return line;
}

void VyxTimelineViewWidget::setTimeLineDescriptor(const TimelineDescriptor& descriptor) {
    for (QVector<KeyFrameMarker>* pool : {&m_blueMarkers, &m_redMarkers}) {
        for (KeyFrameMarker& m : *pool) {
            m.image->hide();
            m.upperText->setText(QString());
            m.lowerText->setText(QString());
        }
    }
    for (QGraphicsLineItem* line : m_segments) {
        // removeItem hands ownership back to the caller, hence the delete that follows.
        m_activeScene->removeItem(line);
        delete line;
    }
    m_segments.clear();
    m_baseLine = nullptr;

    const QPen yellow(Qt::yellow, 3);
    const QPen red(Qt::red, 3);
    int blueUsed = 0;
    int redUsed = 0;
    double previousX = -1;
    for (const KeyFrameDescriptor& key : descriptor.keyFrames) {
        // Only the two marker kinds exist; other types are not drawn.
        if (key.type > 1) continue;
        qDebug() << "posn=" << key.position << "frame=" << key.frame;
        // The 8 units centre a 16-wide picture on its place: position 50 of 200 gives 0.25 * 800 -
        // 8 = 192. A zero duration puts the key where position 0 would be, without dividing.
        const double x = descriptor.totalDuration == 0
                             ? -8.0
                             : double(key.position) / double(descriptor.totalDuration) * kLength - 8.0;
        KeyFrameMarker& marker = key.type == 0 ? m_blueMarkers[blueUsed++] : m_redMarkers[redUsed++];
        // previousX starts at -1, so the first segment begins at 0; after a key at 192 the next
        // one begins at 193.
        addSegment(previousX + 1, x, key.type == 0 ? yellow : red);
        previousX = x;
        marker.image->setPos(x, 10);
        marker.image->show();
        marker.image->setZValue(2);
        marker.upperText->setPos(x, -5);
        marker.upperText->setText(QString::number(key.frame));
        marker.lowerText->setPos(x, 20);
        marker.lowerText->setText(QString::number(double(key.value), 'f', 2));
        // Stops once either pool is used up, which keeps the index above within the pool; later
        // keys are not drawn, whatever their type.
        if (blueUsed == kPoolSize || redUsed == kPoolSize) break;
    }
    addSegment(previousX + 1, kLength, yellow);
    setCurrentPosition(descriptor.currentPosition, descriptor.totalDuration);
}

// Updates that arrive during a drag, or among the 16 after a left release, are dropped whole,
// duration included. The head therefore stays where the user left it. Otherwise 250 of 1000 puts
// it at 200.
void VyxTimelineViewWidget::setCurrentPosition(uint32_t currentPosition, uint32_t totalDuration) {
    if (m_dragging) return;
    if (m_updatesToIgnore > 0) {
        --m_updatesToIgnore;
        return;
    }
    m_totalDuration = totalDuration;
    const double x = totalDuration == 0 ? 0.0 : double(currentPosition) / double(totalDuration) * kLength;
    m_playHead->setPos(x, 0);
    m_playHead->setZValue(2);
}

void VyxTimelineViewWidget::setEnabled(bool enabled) {
    setScene(enabled ? m_activeScene : m_blankScene);
    QWidget::setEnabled(enabled);
}

void VyxTimelineViewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    else if (event->button() == Qt::RightButton)
        emit rightClick();
    QGraphicsView::mousePressEvent(event);
}

void VyxTimelineViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_updatesToIgnore = 16;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void VyxTimelineViewWidget::mouseMoveEvent(QMouseEvent* event) {
    // The base class moves the head, so it must run before the position is read and corrected
    // below.
    QGraphicsView::mouseMoveEvent(event);
    if (!m_dragging) return;
    const int x = int(m_playHead->pos().x());
    const int y = int(m_playHead->pos().y());
    if (y != 0) m_playHead->setPos(x, 0);
    // Past either end the head is put back on the edge and no seek is sent.
    if (x < 0) {
        m_playHead->setPos(0, 0);
    } else if (x > kLength) {
        m_playHead->setPos(kLength, 0);
    } else if (x != g_lastDragPosition) {
        g_lastDragPosition = x;
        // The reverse of the scaling in setCurrentPosition: x 200 with a duration of 1000 gives
        // 250.
        const double position = double(x) * m_totalDuration / kLength;
        emit tlGoto(position);
        qDebug() << "goto" << position;
    }
}
