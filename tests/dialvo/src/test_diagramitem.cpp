/*
 * Exercises the diagram's icon widgets through real Qt events and rendered pixels. SetPixmap fills
 * numbered slots, and GetActiveIconIndex picks one from the item's state or, for a converter, from
 * its conversion type. Mouse events switch the icon between normal and selected and end in Clicked
 * or ContextMenuClicked, which signal spies count. The converter tests also compare its drawing
 * with a picture composed from the same resources. The tests call diagramtest::App() first,
 * because Qt needs an application object before a widget is built.
 */
#include "diagramitem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "diagramtestapp.h"

namespace {

QPixmap Solid(int w, int h, QColor c) {
    QPixmap p(w, h);
    // A new QPixmap has undefined contents until it is filled.
    p.fill(c);
    return p;
}

// An SDI box carries four state pictures, an HDMI box three.
void GiveIcons(DiagramItem& item, int slotCount, int w = 45, int h = 42) {
    // The four colours limit slotCount to 4.
    const QColor colours[4] = {Qt::blue, Qt::green, Qt::red, Qt::gray};
    for (int s = 0; s < slotCount; ++s) item.SetPixmap(Solid(w, h, colours[s]), s);
    // The widget takes the size of its icon, so event positions in the tests are also positions
    // within the icon.
    item.resize(w, h);
}

TEST(DiagramItem, StartsEmptyAndVisible) {
    diagramtest::App();
    QWidget pane;
    DiagramItem item(&pane);
    EXPECT_EQ(item.parentWidget(), &pane);
    // The pane is never shown, so isVisible() would be false here; isHidden() tells whether the
    // item itself has been hidden.
    EXPECT_FALSE(item.isHidden());
    // Before the first pixmap the size is the invalid QSize, and the point tested below is not a
    // hit.
    EXPECT_EQ(item.IconSize(), QSize(-1, -1));
    EXPECT_EQ(item.m_leftAnchor, QPoint(0, 0));
    EXPECT_EQ(item.m_rightAnchor, QPoint(0, 0));
    EXPECT_EQ(item.m_index, 0);
    EXPECT_EQ(item.m_type, 0);
    EXPECT_EQ(item.m_displayState, 0);
    EXPECT_EQ(item.m_connectionState, 0);
    EXPECT_EQ(item.IconMode(), int(QIcon::Normal));
    EXPECT_EQ(item.GetActiveIconIndex(), 0);
    EXPECT_FALSE(item.Contains(QPoint(20, 20)));
}

// A negative state falls back to slot 0. With four pictures, states above 3 stay at slot 3, so 99
// gives 3. With three pictures slot 3 is empty, so states 3 and 4 go back to slot 0.
TEST(DiagramItem, DisplayStateChoosesTheSlot) {
    diagramtest::App();
    struct Case {
        int slotCount;
        int state;
        int slot;
    };
    const Case cases[] = {
        {4, -1, 0}, {4, 0, 0}, {4, 1, 1}, {4, 2, 2}, {4, 3, 3}, {4, 4, 3}, {4, 99, 3},
        {3, -1, 0}, {3, 1, 1}, {3, 2, 2}, {3, 3, 0}, {3, 4, 0},
    };
    for (const Case& c : cases) {
        DiagramItem item(nullptr);
        GiveIcons(item, c.slotCount);
        item.m_displayState = c.state;
        EXPECT_EQ(item.GetActiveIconIndex(), c.slot) << c.slotCount << " slots, state " << c.state;
    }
}

TEST(DiagramItem, BadSlotChangesNothing) {
    diagramtest::App();
    DiagramItem item(nullptr);
    item.SetPixmap(Solid(45, 42, Qt::blue), 0);
    diagramtest::DebugCapture debug;
    // The three slots are out of range. Each call leaves one debug message, hence the count of 3,
    // and the 10 by 10 pixmap must not replace the 45 by 42 icon size.
    for (int slot : {5, 6, -1}) item.SetPixmap(Solid(10, 10, Qt::red), slot);
    EXPECT_EQ(item.IconSize(), QSize(45, 42));
    EXPECT_EQ(debug.count("DiagramItem::SetPixmap - bad item state"), 3);
    // Starts at 1 because slot 0 was filled properly above.
    for (int s = 1; s < DiagramItem::kIconSlots; ++s) EXPECT_EQ(item.Icon(s), nullptr);
}

TEST(DiagramItem, IconSizeFollowsTheLastPixmap) {
    diagramtest::App();
    DiagramItem item(nullptr);
    item.SetPixmap(Solid(45, 42, Qt::blue), 0);
    // Slot 2 is not the active one at display state 0, yet its pixmap still sets the size.
    item.SetPixmap(Solid(31, 50, Qt::blue), 2);
    EXPECT_EQ(item.IconSize(), QSize(31, 50));
}

TEST(DiagramItem, LabelsBelongToTheItem) {
    diagramtest::App();
    QWidget pane;
    // A QPointer turns null when its object is deleted, so the test can see a deletion without
    // touching freed memory.
    QPointer<QLabel> first = new QLabel(&pane);
    QPointer<QLabel> second = new QLabel(&pane);
    QPointer<QLabel> other = new QLabel(&pane);
    {
        // The inner scope destroys the item while the pane is still alive, so the labels found
        // null afterwards were deleted by the item and not by their first parent.
        DiagramItem item(&pane);
        item.SetLabel(0, first);
        item.SetLabel(0, second);  // replaces and deletes the first
        EXPECT_TRUE(first.isNull());
        item.SetLabel(3, other);
        // Hiding or showing the item must carry over to its labels, whichever slot they are in.
        item.SetVisible(false);
        EXPECT_TRUE(item.isHidden());
        EXPECT_TRUE(second->isHidden());
        EXPECT_TRUE(other->isHidden());
        item.SetVisible(true);
        EXPECT_FALSE(other->isHidden());
    }
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(other.isNull());
}

// The hit area is the icon less 7 pixels on every side.
TEST(DiagramItem, PressesCountOnlyInsideTheHitArea) {
    diagramtest::App();
    struct Case {
        QPoint at;
        bool clicks;
    };
    // For a 45 by 42 icon the hit area runs from 7 to 37 across and from 7 to 34 down. So (7, 20)
    // and (37, 34) are hits, while (6, 20) and (38, 20) just miss.
    const Case cases[] = {
        {{5, 20}, false}, {{6, 20}, false}, {{7, 20}, true},  {{20, 7}, true}, {{20, 5}, false},
        {{37, 34}, true}, {{22, 21}, true}, {{1, 1}, false}, {{44, 41}, false}, {{38, 20}, false},
    };
    for (const Case& c : cases) {
        DiagramItem item(nullptr);
        GiveIcons(item, 4);
        item.show();
        QSignalSpy clicked(&item, &DiagramItem::Clicked);
        QTest::mousePress(&item, Qt::LeftButton, Qt::NoModifier, c.at);
        // The press only changes the look of the icon; Clicked is counted after the release, which
        // returns the icon to normal for hits and misses alike.
        EXPECT_EQ(item.IconMode(), c.clicks ? int(QIcon::Selected) : int(QIcon::Normal)) << c.at.x() << "," << c.at.y();
        QTest::mouseRelease(&item, Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_EQ(clicked.count(), c.clicks ? 1 : 0) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(item.IconMode(), int(QIcon::Normal));
    }
}

TEST(DiagramItem, DraggingOutCancelsAndBackInRestores) {
    diagramtest::App();
    DiagramItem item(nullptr);
    GiveIcons(item, 4);
    item.show();
    QSignalSpy clicked(&item, &DiagramItem::Clicked);

    QTest::mousePress(&item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Leaving the hit area with the button down drops the selected look, and a release out there
    // does not click.
    QTest::mouseMove(&item, QPoint(2, 2));
    EXPECT_EQ(item.IconMode(), int(QIcon::Normal));
    QTest::mouseRelease(&item, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(clicked.count(), 0);

    QTest::mousePress(&item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(&item, QPoint(2, 2));
    // Coming back before the release selects the icon again, so this release does click. The spy
    // still counts from the first drag, which added nothing, so the total is 1.
    QTest::mouseMove(&item, QPoint(21, 21));
    EXPECT_EQ(item.IconMode(), int(QIcon::Selected));
    QTest::mouseRelease(&item, Qt::LeftButton, Qt::NoModifier, QPoint(21, 21));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(DiagramItem, ContextMenuNeedsNoHitAndNeverClicks) {
    diagramtest::App();
    DiagramItem item(nullptr);
    GiveIcons(item, 4);
    item.show();
    QSignalSpy menu(&item, &DiagramItem::ContextMenuClicked);
    QSignalSpy clicked(&item, &DiagramItem::Clicked);
    // Leaves a press pending, so the test can show that a context request cancels it.
    QTest::mousePress(&item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The first point lies outside the hit area and the second inside; both must raise the menu
    // signal.
    for (QPoint at : {QPoint(1, 1), QPoint(20, 20)}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, item.mapToGlobal(at));
        QApplication::sendEvent(&item, &event);
    }
    ASSERT_EQ(menu.count(), 2);
    // Argument 1 is the sending item. Argument 0 points to an event that was local to the loop and
    // is gone by now, so it must not be read here.
    EXPECT_EQ(menu.at(0).at(1).value<DiagramItem*>(), &item);
    EXPECT_EQ(item.IconMode(), int(QIcon::Normal));
    // The context request ended the press: releasing clicks nothing.
    QTest::mouseRelease(&item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(clicked.count(), 0);
}

TEST(DiagramItem, SignalsInMetaObjectOrder) {
    diagramtest::App();
    const QMetaObject& meta = DiagramItem::staticMetaObject;
    const int first = meta.indexOfSignal("ContextMenuClicked(QContextMenuEvent*,DiagramItem*)");
    const int second = meta.indexOfSignal("Clicked()");
    // indexOfSignal returns -1 for an unknown signature. Without these checks a missing first
    // signal would still pass the order test below.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_LT(first, second);
}

// Every converter picture comes from the resources at its stated size.
TEST(ConverterItem, LoadsEveryOverlay) {
    diagramtest::App();
    // Capturing starts before the item is built, so load failures reported by its constructor are
    // counted.
    diagramtest::DebugCapture debug;
    ConverterItem item(nullptr);
    EXPECT_EQ(debug.count("Failed to load icon"), 0);
    // Two entries per conversion type, side 0 then side 1, so the index is type * 2 + side: type 2
    // with side 1 gives 5, up_out. Types whose picture does not depend on the side repeat the
    // name.
    const char* names[] = {"crossup_in", "crossup_out", "down_in", "down_out", "up_in", "up_out",
                           "crossdown_in", "crossdown_out", "letterbox_in", "letterbox_out", "hcrop_in", "hcrop_out",
                           "pillarbox_in", "pillarbox_out", "vcrop_in", "vcrop_out", "deinterlace", "deinterlace",
                           "quad1", "quad1", "quad2", "quad2", "quad3", "quad3", "quad4", "quad4", "4kqtr", "4kqtr",
                           "pulldown_out", "pulldown_out", "4k_half_rate", "4k_half_rate"};
    for (int e = 0; e < 32; ++e) {
        const QString path = QStringLiteral(":/media/%1.png").arg(names[e]);
        EXPECT_EQ(ConverterItem::OverlayPath(e), path);
        // A picture that fails to load has size 0 by 0, so this also catches a missing resource.
        EXPECT_EQ(QImage(path).size(), QSize(38, 27)) << names[e];
    }
    for (const char* base : {"converter", "converter_down", "converter_up"})
        EXPECT_EQ(QImage(QStringLiteral(":/media/%1.png").arg(base)).size(), QSize(58, 43)) << base;
}

TEST(ConverterItem, BaseIconFollowsTheConversionOnly) {
    diagramtest::App();
    ConverterItem item(nullptr);
    for (int s = 0; s < 3; ++s) item.SetPixmap(Solid(58, 43, Qt::black), s);
    for (int type = 0; type < kConverterIconTypeCount; ++type) {
        // The display state is varied to show that a converter ignores it: type 0 stays on slot 0
        // even at state 2.
        for (int state : {0, 2, 3}) {
            item.m_iconType = type;
            item.m_displayState = state;
            EXPECT_EQ(item.GetActiveIconIndex(), type == 1 ? 1 : type == 2 ? 2 : 0) << type;
        }
    }
}

// The converter draws its base picture with the overlay at (10, 8).
TEST(ConverterItem, DrawsOverlayOverBase) {
    diagramtest::App();
    struct Case {
        int type;
        int side;
        const char* base;
        const char* overlay;
    };
    const Case cases[] = {
        {2, 1, "converter_up", "up_out"},  {1, 0, "converter_down", "down_in"},
        {9, 0, "converter", "quad1"},      {9, 1, "converter", "quad1"},
        {4, 1, "converter", "letterbox_out"},
    };
    for (const Case& c : cases) {
        QWidget pane;
        ConverterItem item(&pane);
        // The slot order has to match the type: 1 picks the down picture, 2 the up picture, and
        // other types the plain one in slot 0.
        item.SetPixmap(QPixmap(":/media/converter.png"), 0);
        item.SetPixmap(QPixmap(":/media/converter_down.png"), 1);
        item.SetPixmap(QPixmap(":/media/converter_up.png"), 2);
        item.resize(58, 43);
        item.m_iconType = c.type;
        item.m_side = c.side;
        QImage got(58, 43, QImage::Format_ARGB32_Premultiplied);
        // A new QImage is uninitialised, so both images are cleared first; otherwise pixels nobody
        // draws could differ.
        got.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget background out of the result,
        // leaving just what the item paints.
        item.render(&got, QPoint(), QRegion(), QWidget::DrawChildren);

        QImage want(58, 43, QImage::Format_ARGB32_Premultiplied);
        want.fill(Qt::transparent);
        QPainter p(&want);
        p.drawImage(0, 0, QImage(QStringLiteral(":/media/%1.png").arg(c.base)));
        // The 38 by 27 overlay sits centred on the 58 by 43 base: (58 - 38) / 2 = 10 and (43 - 27)
        // / 2 = 8.
        p.drawImage(10, 8, QImage(QStringLiteral(":/media/%1.png").arg(c.overlay)));
        p.end();
        EXPECT_EQ(got, want) << c.type << "/" << c.side;
    }
}

}  // namespace
