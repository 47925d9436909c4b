/*
 * Checks how the preview shows a frame with its regions and status text, and what it reports for
 * mouse, wheel and drops. Frames are plain-coloured images fitted into a widget of 960 by 540, so
 * expected pixel positions follow from simple arithmetic. Regions are given in frame coordinates;
 * painting computes the scale that maps them to the widget, so the tests render before they read
 * it. Input is sent as Qt events and its effect read from signal spies and the frame size.
 */
#include "guitestapp.h"
#include "vyxpreviewwidget.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

class PreviewTest : public ::testing::Test {
protected:
    // Declared before the widget, as members are built in this order and the widget needs the
    // application.
    guitest::AppGuard guard;
    void SetUp() override {
        guitest::app();
        w.setFixedSize(960, 540);
        w.show();
    }
    static QImage solid(int width, int height, QColor color) {
        QImage i(width, height, QImage::Format_RGB32);
        i.fill(color);
        return i;
    }
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent e(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    VyxPreviewWidget w;
};

TEST_F(PreviewTest, ScalesDownToFitAndCentresSmallFrames) {
    w.updateFrame(solid(1920, 1080, Qt::red), true);
    // The stored pixmap is already reduced to the widget, while frameSize keeps the size of the
    // source.
    EXPECT_EQ(w.framePixmap().size(), QSize(960, 540));
    EXPECT_EQ(w.frameSize(), QSize(1920, 1080));
    guitest::render(&w);
    EXPECT_EQ(w.scaleX(), 1.0);  // no regions: scale untouched
    ROIStruct roi{true, QRectF(100, 100, 200, 100), Qt::green};
    w.updateROI({roi});
    guitest::render(&w);
    // 960 / 1920 = 0.5; the scale is computed in painting, and only with regions.
    EXPECT_EQ(w.scaleX(), 0.5);
    EXPECT_EQ(w.scaleY(), 0.5);

    w.updateFrameWithROI(solid(640, 360, Qt::blue), {}, true);
    // Small frames aren't enlarged. Centred, 640 by 360 starts at (960 - 640) / 2 = 160 and (540 -
    // 360) / 2 = 90 and ends at 799 and 449.
    EXPECT_EQ(w.framePixmap().size(), QSize(640, 360));
    const QImage image = guitest::render(&w);
    EXPECT_EQ(image.pixel(160, 90), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(799, 449), qRgb(0, 0, 255));
    EXPECT_NE(image.pixel(159, 300), qRgb(0, 0, 255));
    EXPECT_NE(image.pixel(800, 300), qRgb(0, 0, 255));

    w.updateFrameWithStatus(solid(960, 1080, Qt::blue), "status", true);
    // The height limits here: 540 / 1080 = 0.5, and the width follows as 480, which keeps the
    // proportions.
    EXPECT_EQ(w.framePixmap().size(), QSize(480, 540));
    EXPECT_EQ(w.statusString(), "status");
}

TEST_F(PreviewTest, DrawsVisibleRegionsOnly) {
    const ROIStruct shown{true, QRectF(200, 200, 400, 200), Qt::green};
    const ROIStruct hidden{false, QRectF(1000, 600, 100, 100), Qt::red};
    w.updateFrameWithROI(solid(1920, 1080, Qt::black), {shown, hidden}, true);
    const QImage image = guitest::render(&w);
    // At half scale, (200, 200) with 400 by 200 becomes (100, 100) to (300, 200). Only the outline
    // is drawn, so the pixel inside stays black.
    EXPECT_EQ(w.roiRect(), QRect(QPoint(100, 100), QPoint(300, 200)));
    EXPECT_EQ(image.pixel(100, 150), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(200, 100), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 0));
    // The hidden region's top edge would run from x = 500 to 550 at y = 300; the loop covers that
    // whole stretch.
    for (int x = 495; x < 560; ++x) EXPECT_NE(image.pixel(x, 300), qRgb(255, 0, 0));
}

TEST_F(PreviewTest, StatusTextIsWhite) {
    w.updateFrameWithStatus(solid(960, 540, Qt::black), "XXXX", true);
    const QImage image = guitest::render(&w);
    int white = 0;
    for (int y = 15; y < 45; ++y)
        for (int x = 30; x < 120; ++x) white += image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 20);
}

TEST_F(PreviewTest, MouseGestures) {
    w.updateFrameWithROI(solid(1920, 1080, Qt::black), {ROIStruct{true, QRectF(200, 200, 400, 200), Qt::green}}, true);
    guitest::render(&w);
    QSignalSpy set(&w, &VyxPreviewWidget::setROI);
    QSignalSpy moved(&w, &VyxPreviewWidget::moveROI);
    QSignalSpy right(&w, &VyxPreviewWidget::rightClick);

    move(QPoint(150, 150));
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    EXPECT_EQ(set.count(), 0);  // inside the region: drag only
    // Dragged 10 pixels right, reported as 40: four units per widget pixel at this scale, as with
    // the press at (500, 400) giving (2000, 1600).
    move(QPoint(160, 150), Qt::LeftButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toDouble(), 40.0);
    EXPECT_EQ(moved.last().at(1).toDouble(), 0.0);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(160, 150));
    move(QPoint(170, 150));
    EXPECT_EQ(moved.count(), 1);

    move(QPoint(500, 400));
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.last().at(0).toDouble(), 2000.0);
    EXPECT_EQ(set.last().at(1).toDouble(), 1600.0);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    QTest::mouseClick(&w, Qt::RightButton);
    EXPECT_EQ(right.count(), 1);

    QSignalSpy wheel(&w, &VyxPreviewWidget::wheelDelta);
    QWheelEvent e(QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
    ASSERT_EQ(wheel.count(), 1);
    EXPECT_EQ(wheel.last().at(0).toInt(), -240);
}

TEST_F(PreviewTest, Drops) {
    const std::string dir = vyxtest::MakeTempFolder("preview");
    const QString text = QString::fromStdString(dir + "/notes.txt");
    const QString png = QString::fromStdString(dir + "/frame.png");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image");
    }
    ASSERT_TRUE(solid(320, 180, Qt::yellow).save(png));
    QSignalSpy dropped(&w, &VyxPreviewWidget::droppedFile);

    // The drop is sent even if the drag was refused, so the widget's drop handling runs in either
    // case; the result tells about the drag only.
    auto drop = [&](QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent d(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &d);
        return accepted;
    };
    QMimeData textDrop;
    // A file that doesn't load as an image is reported by its path.
    textDrop.setUrls({QUrl::fromLocalFile(text)});
    EXPECT_TRUE(drop(&textDrop));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.last().at(0).toString(), text);

    QMimeData pngDrop;
    // An image becomes the frame instead, and no signal is sent.
    pngDrop.setUrls({QUrl::fromLocalFile(png)});
    drop(&pngDrop);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(w.frameSize(), QSize(320, 180));

    QMimeData empty;
    // Has the format of a URL list but no entry, so the drop must cope without a first URL.
    empty.setData("text/uri-list", "");
    drop(&empty);
    QMimeData plain;
    plain.setText("hello");
    EXPECT_FALSE(drop(&plain));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(w.frameSize(), QSize(320, 180));
}

TEST_F(PreviewTest, DialogCannotBeClosedByTheUser) {
    VyxPreviewDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.previewWidget()->size(), QSize(960, 540));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Neither Escape nor close() may hide the dialog; hide() from code is how it goes away.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    dialog.hide();
}

}  // namespace
