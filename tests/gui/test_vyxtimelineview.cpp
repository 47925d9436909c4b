/*
 * Checks how VyxTimelineViewWidget lays out a timeline 800 scene units wide, how its play head
 * follows position updates and the mouse, and what disabling does to its scene. Each test gets its
 * own fixture with a shown view of 820 by 40, feeds it a descriptor or a current position, then
 * reads back markers, segments and play head. Position p of total t is expected at x = p / t *
 * 800, with marker images 8 units further left. Mouse input goes to the viewport as synthetic
 * events, so an effect can be checked right after the call.
 */
#include "guitestapp.h"
#include "vyxtimelineview.h"

#include <gtest/gtest.h>

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QSignalSpy>
#include <QTest>

namespace {

class TimelineTest : public ::testing::Test {
protected:
    // Declared ahead of view, so it is constructed before the widget and destroyed after it; keep
    // that order.
    guitest::AppGuard guard;
    void SetUp() override {
        guitest::app();
        view.resize(820, 40);
        view.show();
    }
    static TimelineDescriptor descriptor(std::initializer_list<std::pair<uint32_t, uint32_t>> keys, uint32_t total,
                                         uint32_t current = 0) {
        TimelineDescriptor d;
        uint32_t frame = 0;
        // The first number of a pair picks the marker pool, the second is the position; the fixed
        // 0.5 comes back as the lower text "0.50".
        for (auto k : keys) d.keyFrames.append({k.first, k.second, 0.5f, frame++});
        d.totalDuration = total;
        d.currentPosition = current;
        return d;
    }
    std::vector<std::pair<double, double>> segmentSpans() const {
        std::vector<std::pair<double, double>> spans;
        for (QGraphicsLineItem* l : view.segments()) spans.emplace_back(l->line().x1(), l->line().x2());
        return spans;
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The view takes its mouse input through the viewport, so p is in viewport pixels.
        // sendEvent delivers before it returns, which lets the event live on the stack.
        QMouseEvent e(type, p, view.viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
    VyxTimelineViewWidget view;
};

TEST_F(TimelineTest, MarkersAndSegments) {
    view.setTimeLineDescriptor(descriptor({{0, 0}, {1, 50}, {0, 100}}, 100));
    EXPECT_EQ(view.markers(0)[0].image->pos(), QPointF(-8, 10));
    EXPECT_EQ(view.markers(1)[0].image->pos(), QPointF(392, 10));
    EXPECT_EQ(view.markers(0)[1].image->pos(), QPointF(792, 10));
    EXPECT_TRUE(view.markers(0)[1].image->isVisible());
    EXPECT_FALSE(view.markers(0)[2].image->isVisible());
    EXPECT_EQ(view.markers(1)[0].upperText->text(), "1");
    EXPECT_EQ(view.markers(1)[0].lowerText->text(), "0.50");
    EXPECT_EQ(view.markers(1)[0].lowerText->pos(), QPointF(392, 20));
    // A segment ends at the next marker's x and its successor starts one unit further on: 392
    // closes the second, 393 opens the third. The marker at position 0 makes the first segment run
    // backwards, and the last runs on to the scene's edge at 800.
    const std::vector<std::pair<double, double>> expected = {{0, -8}, {-7, 392}, {393, 792}, {793, 800}};
    EXPECT_EQ(segmentSpans(), expected);
    const QList<QColor> colours = {Qt::yellow, Qt::red, Qt::yellow, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.segments()[i]->pen().color(), colours[i]) << i;
        EXPECT_EQ(view.segments()[i]->pen().width(), 3);
        EXPECT_EQ(view.segments()[i]->pos(), QPointF(0, 15));
    }
    EXPECT_EQ(view.baseLine(), view.segments().last());

    // A new descriptor resets the markers and rebuilds the segments.
    view.setTimeLineDescriptor(descriptor({{1, 25}}, 100, 50));
    EXPECT_FALSE(view.markers(0)[0].image->isVisible());
    EXPECT_TRUE(view.markers(0)[0].upperText->text().isEmpty());
    EXPECT_EQ(view.segments().size(), 2);
    EXPECT_EQ(view.playHead()->pos(), QPointF(400, 0));
}

TEST_F(TimelineTest, ZeroDurationAndFullPool) {
    // With a total of 0 there is no ratio to compute, so markers and play head are expected where
    // position 0 would put them.
    view.setTimeLineDescriptor(descriptor({{0, 5}, {1, 7}}, 0, 3));
    EXPECT_EQ(view.markers(0)[0].image->pos(), QPointF(-8, 10));
    EXPECT_EQ(view.markers(1)[0].image->pos(), QPointF(-8, 10));
    EXPECT_EQ(view.playHead()->pos(), QPointF(0, 0));

    TimelineDescriptor many;
    many.totalDuration = 1200;
    for (uint32_t i = 0; i < 12; ++i) many.keyFrames.append({0, i * 100, 0, i});
    view.setTimeLineDescriptor(many);
    int shown = 0;
    for (const KeyFrameMarker& m : view.markers(0)) shown += m.image->isVisible();
    // Twelve keys go in but a pool shows ten; the surplus must not move the last segment either,
    // which starts after the key with i = 9, at 592 + 1.
    EXPECT_EQ(shown, 10);
    const double tenth = 900.0 / 1200 * 800 - 8;
    EXPECT_EQ(view.segments().last()->line().x1(), tenth + 1);
    EXPECT_EQ(view.segments().last()->line().x2(), 800);
}

TEST_F(TimelineTest, UpdatesAreDroppedWhileAndAfterDragging) {
    view.setCurrentPosition(10, 100);
    EXPECT_EQ(view.playHead()->pos().x(), 80);
    mouse(QEvent::MouseButtonPress, QPoint(300, 10), Qt::LeftButton, Qt::LeftButton);
    view.setCurrentPosition(50, 100);
    EXPECT_EQ(view.playHead()->pos().x(), 80);
    mouse(QEvent::MouseButtonRelease, QPoint(300, 10), Qt::LeftButton, Qt::NoButton);
    // Sixteen updates after the release are still swallowed; the seventeenth moves the head.
    for (int i = 0; i < 16; ++i) view.setCurrentPosition(50, 100);
    EXPECT_EQ(view.playHead()->pos().x(), 80);
    view.setCurrentPosition(50, 100);
    EXPECT_EQ(view.playHead()->pos().x(), 400);
}

TEST_F(TimelineTest, DraggingThePlayHead) {
    view.setCurrentPosition(0, 3000);
    QSignalSpy go(&view, &VyxTimelineViewWidget::tlGoto);
    const QPoint start = view.mapFromScene(QPointF(0, 20));
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);

    auto dragTo = [&](double sceneX, double sceneY) {
        mouse(QEvent::MouseMove, view.mapFromScene(QPointF(sceneX, sceneY)), Qt::NoButton, Qt::LeftButton);
    };
    dragTo(400, 20);
    EXPECT_EQ(view.playHead()->pos(), QPointF(400, 0));  // kept on its line
    ASSERT_EQ(go.count(), 1);
    // Scene x 400 of 800 is half of the total 3000.
    EXPECT_EQ(go.last().at(0).toDouble(), 1500.0);
    // mapFromScene returns whole pixels, so this shift of 0.4 must not count as a new position.
    dragTo(400.4, 20);
    EXPECT_EQ(go.count(), 1);
    // Past the right edge the head stops at 800, and this move emits no further tlGoto.
    dragTo(900, 20);
    EXPECT_EQ(view.playHead()->pos(), QPointF(800, 0));
    EXPECT_EQ(go.count(), 1);
    mouse(QEvent::MouseButtonRelease, view.mapFromScene(QPointF(800, 20)), Qt::LeftButton, Qt::NoButton);

    QSignalSpy right(&view, &VyxTimelineViewWidget::rightClick);
    mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(right.count(), 1);
}

TEST_F(TimelineTest, DisablingShowsTheBlankScene) {
    view.setTimeLineDescriptor(descriptor({{0, 50}}, 100));
    view.setEnabled(false);
    EXPECT_EQ(view.scene(), view.blankScene());
    EXPECT_FALSE(view.isEnabled());
    view.setEnabled(true);
    EXPECT_EQ(view.scene(), view.activeScene());
    EXPECT_TRUE(view.markers(0)[0].image->isVisible());
    EXPECT_EQ(view.maximumHeight(), 40);
    EXPECT_EQ(view.sceneRect(), QRectF(0, 0, 800, 30));
}

}  // namespace
