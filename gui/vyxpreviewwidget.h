// Still-frame preview with status text and regions of interest.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>

class QGroupBox;

// One outlined region, with rect in pixels of the unscaled frame. It starts hidden, so visible
// must be set for it to be painted.
struct ROIStruct {
    bool visible = false;
    QRectF rect;
    QColor color;
};
typedef QList<ROIStruct> ROIRectList;
Q_DECLARE_METATYPE(ROIStruct)

class VyxPreviewWidget : public QFrame {
    Q_OBJECT
public:
    explicit VyxPreviewWidget(QWidget* parent = nullptr);

    // Size of the last frame as it was passed in, while framePixmap() is the version scaled for
    // display.
    QSize frameSize() const { return m_frameSize; }
    const QPixmap& framePixmap() const { return m_framePixmap; }
    // Shown pixels per frame pixel. It changes during painting and only while the region list has
    // entries.
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    QRect roiRect() const { return m_roiRect; }
    QString statusString() const { return m_statusString; }

public slots:
    void updateFrame(const QImage& image, bool clear);
    void updateFrameWithStatus(const QImage& image, const QString& statusString, bool clear);
    void updateFrameWithROI(const QImage& image, const ROIRectList& roiList, bool clear);
    void updateROI(const ROIRectList& roiList);
    void updateStatusString(const QString& statusString);

signals:
    void wheelDelta(int delta);
    // Emitted only for a local file that could not be loaded as an image.
    void droppedFile(const QString& fileName);
    void moveROI(double deltaX, double deltaY);
    void setROI(double posX, double posY);
    void rightClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Leaves m_frameSize alone, so the caller has to set it first.
    void showPixmap(const QPixmap& pixmap, bool clear);

    QPixmap m_framePixmap;
    QString m_statusString;
    ROIRectList m_roiList;
    QSize m_frameSize;
    bool m_dragging = false;
    int m_mouseX = 0;
    int m_mouseY = 0;
    // Outline in widget coordinates as last painted, unlike the frame coordinates in m_roiList.
    QRect m_roiRect;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    // Position that the next drag step is measured from, set on a left press and moved along with
    // each step.
    int m_lastX = 0;
    int m_lastY = 0;
    // Result of the hit test in the last mouse move, read by the next press.
    bool m_overROI = false;
};

class VyxPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit VyxPreviewDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Owned by the dialog's widget tree, so callers must not delete it.
    VyxPreviewWidget* previewWidget() const { return m_preview; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* m_groupBox;
    VyxPreviewWidget* m_preview;
};
