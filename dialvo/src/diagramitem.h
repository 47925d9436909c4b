// Boxes of the block diagram: a clickable icon with up to five state
// pictures, the text labels placed around it and the two points where its
// connectors attach. The diagram pane creates, places and feeds them.
#pragma once

#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QLabel;
class QContextMenuEvent;

// What a box stands for.
enum DiagramItemType : int {
    kDiagramFrameBuffer = 0,
    kDiagramSdiIn = 1,
    kDiagramSdiOut = 2,
    kDiagramHdmiIn = 3,
    kDiagramHdmiOut = 4,
    kDiagramAnalogIn = 5,
    kDiagramAnalogOut = 6,
    kDiagramReferenceIn = 7,
    kDiagramInputConverter = 8,
    kDiagramOutputConverter = 9
};

// Which conversion a converter box shows.
enum ConverterIconType : int {
    kConverterCrossUp = 0,
    kConverterDown = 1,
    kConverterUp = 2,
    kConverterCrossDown = 3,
    kConverterLetterbox = 4,
    kConverterHCrop = 5,
    kConverterPillarbox = 6,
    kConverterVCrop = 7,
    kConverterDeinterlace = 8,
    kConverterQuad1 = 9,
    kConverterQuad2 = 10,
    kConverterQuad3 = 11,
    kConverterQuad4 = 12,
    kConverter4KQuarter = 13,
    kConverterPulldown = 14,
    kConverter4KHalfRate = 15,
    kConverterIconTypeCount = 16
};

class DiagramItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSlots = 5;
    static constexpr int kHitMargin = 7;

    explicit DiagramItem(QWidget* parent);
    ~DiagramItem() override;

    void SetPixmap(const QPixmap& pixmap, int slot);
    void SetLabel(int index, QLabel* label);
    void SetVisible(bool visible);
    void Update(const char* caller);

    virtual int GetActiveIconIndex() const;
    bool Contains(const QPoint& point) const;

    QLabel* Label(int index) const { return m_labels.value(index, nullptr); }
    const QMap<int, QLabel*>& Labels() const { return m_labels; }
    const QIcon* Icon(int slot) const { return (slot >= 0 && slot < kIconSlots) ? m_icons[slot] : nullptr; }
    QSize IconSize() const { return m_iconSize; }
    int IconMode() const { return m_iconMode; }

    // Written by the diagram pane.
    QPoint m_leftAnchor;
    QPoint m_rightAnchor;
    int m_index = 0;
    int m_type = 0;
    int m_displayState = 0;
    int m_connectionState = 0;

signals:
    void ContextMenuClicked(QContextMenuEvent* event, DiagramItem* item);
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Draws the active slot's picture at the origin; false when the slot is empty.
    bool PaintBaseIcon(QPainter& painter) const;

private:
    QMap<int, QLabel*> m_labels;
    QIcon* m_icons[kIconSlots] = {};
    QSize m_iconSize;
    int m_iconMode = QIcon::Normal;
    bool m_pressed = false;
    bool m_inside = false;
};

class ConverterItem : public DiagramItem {
    Q_OBJECT
public:
    explicit ConverterItem(QWidget* parent);
    ~ConverterItem() override;

    int GetActiveIconIndex() const override;

    // Resource path of an overlay: element 2 x type is the input side, 2 x type + 1 the output side.
    static QString OverlayPath(int element);

    int m_iconType = 0;
    int m_side = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_overlays[2 * kConverterIconTypeCount];
};
