// Key-frame timeline strip with a draggable play-head.
#pragma once

#include <QGraphicsView>
#include <QMetaType>
#include <QVector>

#include <cstdint>

class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QGraphicsScene;

// Type 0 is drawn with a blue marker and a yellow segment, type 1 with a red marker and a red
// segment. The position counts in the same unit as totalDuration.
struct KeyFrameDescriptor {
    uint32_t type = 0;
    uint32_t position = 0;
    float value = 0.0f;
    uint32_t frame = 0;
};

struct TimelineDescriptor {
    QVector<KeyFrameDescriptor> keyFrames;
    uint32_t totalDuration = 0;
    uint32_t currentPosition = 0;
    uint32_t reserved = 0;
};
// Lets the descriptor travel in a QVariant and be registered by the widget's constructor.
Q_DECLARE_METATYPE(TimelineDescriptor)

struct KeyFrameMarker {
    // The active scene owns all three items; copies of this struct share them.
    QGraphicsPixmapItem* image = nullptr;
    QGraphicsSimpleTextItem* upperText = nullptr;
    QGraphicsSimpleTextItem* lowerText = nullptr;
};

class VyxTimelineViewWidget : public QGraphicsView {
    Q_OBJECT
public:
    // Markers per colour; drawing stops when one colour has used this many.
    static constexpr int kPoolSize = 10;
    static constexpr double kLength = 800.0;

    explicit VyxTimelineViewWidget(QWidget* parent = nullptr);

    // Hides QWidget::setEnabled, which is not virtual: a call through a QWidget pointer does not
    // swap the scenes.
    void setEnabled(bool enabled);

    QGraphicsScene* activeScene() const { return m_activeScene; }
    QGraphicsScene* blankScene() const { return m_blankScene; }
    QGraphicsLineItem* playHead() const { return m_playHead; }
    QGraphicsLineItem* baseLine() const { return m_baseLine; }
    const QVector<QGraphicsLineItem*>& segments() const { return m_segments; }
    const QVector<KeyFrameMarker>& markers(int type) const { return type == 0 ? m_blueMarkers : m_redMarkers; }

public slots:
    void setTimeLineDescriptor(const TimelineDescriptor& descriptor);
    void setCurrentPosition(uint32_t currentPosition, uint32_t totalDuration);

signals:
    // Carries a position in the unit of the last accepted duration, not in scene units.
    void tlGoto(double tlPos);
    void rightClick();
    void currentPositionChanged(unsigned currentPosition);
    void totalDurationChanged(unsigned totalDuration);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    KeyFrameMarker makeMarker(const QString& image);
    QGraphicsLineItem* addSegment(double fromX, double toX, const QPen& pen);

    QGraphicsScene* m_activeScene;
    QGraphicsScene* m_blankScene;
    QGraphicsLineItem* m_baseLine;
    QGraphicsLineItem* m_startBar;
    QGraphicsLineItem* m_endBar;
    QGraphicsLineItem* m_playHead;
    QVector<QGraphicsSimpleTextItem*> m_texts;
    QVector<KeyFrameMarker> m_blueMarkers;
    QVector<KeyFrameMarker> m_redMarkers;
    // Deleted and rebuilt for each descriptor, so pointers taken from segments() or baseLine() do
    // not outlive the next one.
    QVector<QGraphicsLineItem*> m_segments;
    bool m_dragging = false;
    uint32_t m_totalDuration = 0;
    // Position updates still to be dropped after a drag; each dropped call lowers it by one.
    int m_updatesToIgnore = 0;
};
