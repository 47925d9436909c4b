/*
 * Checks a combo box that adds per-row enabled and checked state, lookup by data, separators and
 * its own row painting to Qt's. Each test builds its own combo, often filled with rows whose data
 * equals the row number. State is read through accessors, behaviour is driven with simulated mouse
 * and wheel events, and looks are judged by pixels, either of the open pop-up or of one row
 * painted into an image.
 */
#include "guitestapp.h"
#include "vyxcombobox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override { guitest::app(); }
    static void fill(VyxComboBox& c, int n) {
        for (int i = 0; i < n; ++i) c.addItem(QString("item %1").arg(i), i);
    }
};

TEST_F(ComboTest, RowFlagsArePositional) {
    VyxComboBox two;
    fill(two, 2);
    // Row 3 doesn't exist in a combo of two rows, so no flag is stored.
    two.setItemEnabled(3, false);
    EXPECT_EQ(two.vyxModel()->storedFlagCount(), 0);

    VyxComboBox five;
    fill(five, 5);
    five.setItemEnabled(3, false);
    // Storage grows only up to the row changed: rows 0 to 3 make four entries, and row 4, without
    // one, still counts as enabled.
    EXPECT_EQ(five.vyxModel()->storedFlagCount(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(five.itemEnabled(i));
    EXPECT_FALSE(five.itemEnabled(3));
    EXPECT_FALSE(five.vyxModel()->flags(five.vyxModel()->index(3, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(five.itemEnabled(4));
    EXPECT_FALSE(five.itemEnabled(5));
    EXPECT_FALSE(five.itemEnabled(-1));

    five.setItemEnabled(0, false);
    // The insertion moves the old row 0 to row 1, but flags belong to positions, so the new row
    // takes over the disabled state.
    five.insertItem(0, "new", 99);
    EXPECT_FALSE(five.itemEnabled(0));  // the stored flags stay with the row
    EXPECT_TRUE(five.itemEnabled(1));

    VyxComboBoxModel sized(3, 1);
    EXPECT_EQ(sized.storedFlagCount(), 3);
    sized.setFlags(-1, Qt::ItemFlags());
    EXPECT_EQ(sized.storedFlagCount(), 3);
}

TEST_F(ComboTest, MatchingByData) {
    VyxComboBox c;
    c.addItem("a", 7);
    c.addItem("b", 8);
    c.addItem("c", 7);
    c.addItem("d", 7);
    EXPECT_EQ(c.indexOfItemMatchingData(8), 1);
    EXPECT_EQ(c.indexOfItemMatchingData(100), -1);
    EXPECT_EQ(c.indexesOfItemsMatchingData(7), (QList<int>{0, 2, 3}));
    // A value that no row carries clears the selection to -1 instead of keeping row 0, which
    // became current with the first addItem.
    c.setMatchingItemCurrentIndex(100);
    EXPECT_EQ(c.currentIndex(), -1);
    c.setMatchingItemCurrentIndex(8);
    EXPECT_EQ(c.currentIndex(), 1);

    // The last argument tells whether all matches change or just the first: here row 0 alone is
    // disabled, then rows 0, 2 and 3.
    c.setMatchingItemEnabled(7, false, false);
    EXPECT_EQ((QList<bool>{c.itemEnabled(0), c.itemEnabled(2), c.itemEnabled(3)}), (QList<bool>{false, true, true}));
    c.setMatchingItemEnabled(7, false, true);
    EXPECT_EQ((QList<bool>{c.itemEnabled(0), c.itemEnabled(2), c.itemEnabled(3)}), (QList<bool>{false, false, false}));
    c.setAllItemsEnabled(true);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(c.itemEnabled(i));
    c.setMatchingItemChecked(7, true, true);
    EXPECT_TRUE(c.itemChecked(0) && c.itemChecked(2) && c.itemChecked(3));
    c.setMatchingItemEnabled(42, false, true);  // no match: nothing
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(c.itemEnabled(i));
}

TEST_F(ComboTest, CurrentItemIsTheOnlyCheckedOne) {
    VyxComboBox c;
    fill(c, 4);
    c.setAllItemsChecked(true);
    c.setCurrentIndex(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.itemChecked(i), i == 2) << i;
    c.setCurrentIndex(3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.itemChecked(i), i == 3) << i;
    EXPECT_EQ(c.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(c.maxVisibleItems(), 100);
    EXPECT_FALSE(c.isCloaked());
    c.setCloaked(true);
    EXPECT_TRUE(c.property("cloaked").toBool());
}

TEST_F(ComboTest, SeparatorsAreItemsWithTheMarker) {
    VyxComboBox c;
    fill(c, 2);
    c.addSeparator();
    ASSERT_EQ(c.count(), 3);
    EXPECT_EQ(c.itemData(2).toInt(), VyxComboBox::kSeparatorData);
    EXPECT_TRUE(c.itemText(2).isEmpty());
    EXPECT_TRUE(c.itemEnabled(2));
    c.insertSeparator(0);
    EXPECT_EQ(c.itemData(0).toInt(), VyxComboBox::kSeparatorData);
}

// A click on a disabled row of the open pop-up chooses nothing (not the row
// the highlight rests on either) and leaves the pop-up open; a click on an
// enabled row chooses it.
TEST_F(ComboTest, ClickOnADisabledRowChoosesNothing) {
    VyxComboBox c;
    fill(c, 5);
    c.setItemEnabled(2, false);
    c.resize(120, 20);
    c.show();
    c.setCurrentIndex(1);
    QSignalSpy chosen(&c, &QComboBox::activated);
    c.showPopup();
    QAbstractItemView* view = c.view();
    ASSERT_TRUE(view->isVisible());
    auto click = [&](int row) {
        // visualRect gives viewport coordinates, hence the mouse events go to the viewport and not
        // to the view.
        const QPoint at = view->visualRect(c.model()->index(row, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    click(2);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(view->isVisible());
    click(3);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 3);
    EXPECT_EQ(c.currentIndex(), 3);
}

// In the slate look the open pop-up draws a disabled row's text in
// rgb(98,98,98), an enabled row's clearly brighter; antialiased edges only blend
// towards the list's rgb(49,49,49) background.
TEST_F(ComboTest, PopupDrawsDisabledRowsInTheLooksDisabledColour) {
    VyxComboBox c;
    c.addItem("Composite + Y/C", 0);
    c.addItem("Component (Beta)", 1);
    c.addItem("Component (RGB)", 2);
    c.setItemEnabled(1, false);
    c.resize(160, 20);
    c.show();
    c.setCurrentIndex(0);
    c.showPopup();
    QAbstractItemView* view = c.view();
    ASSERT_TRUE(view->isVisible());
    const QImage shot = guitest::render(view);
    // The brightest pixel of the row's text area (right of the check area).
    auto brightest = [&](int row) {
        const QRect r = view->visualRect(c.model()->index(row, 0)).intersected(shot.rect());
        QRgb best = qRgb(0, 0, 0);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = std::max(r.left(), 22); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) > qGray(best)) best = shot.pixel(x, y);
        return best;
    };
    // Stroke edges blend into the darker background, so the brightest pixel carries the undiluted
    // text colour and can be compared exactly.
    EXPECT_EQ(QColor(brightest(1)).name().toStdString(), "#626262");  // rgb(98,98,98)
    EXPECT_GT(qGray(brightest(2)), 120);
    c.hidePopup();
}

TEST_F(ComboTest, WheelOutsideChangesNothing) {
    VyxComboBox c;
    fill(c, 5);
    c.resize(120, 20);
    c.setCurrentIndex(2);
    // Sends one wheel notch downwards (-120) at a position in the combo's coordinates and tells
    // whether the event was accepted.
    auto wheel = [&](QPointF pos) {
        QWheelEvent e(pos, c.mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&c, &e);
        return e.isAccepted();
    };
    // x = 200 lies beyond the width of 120: the event is accepted, so it doesn't go on to a
    // parent, yet the index stays at 2.
    EXPECT_TRUE(wheel(QPointF(200, 10)));
    EXPECT_EQ(c.currentIndex(), 2);
    // (119, 19) is the last pixel inside a combo of 120 by 20, so this notch steps from row 2 to
    // row 3.
    wheel(QPointF(119, 19));
    EXPECT_EQ(c.currentIndex(), 3);
}

// Paints one pop-up row through the delegate into an image.
QImage paintRow(VyxComboBox& c, int row, QStyle::State state = QStyle::State_Enabled) {
    QImage image(200, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.state = state;
    option.palette.setColor(QPalette::Text, Qt::white);
    // Blue is used for nothing else here, so blue pixels show that the disabled text colour was
    // picked.
    option.palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 255));
    option.palette.setColor(QPalette::Highlight, QColor(96, 96, 96));
    option.palette.setColor(QPalette::HighlightedText, Qt::white);
    c.itemDelegate()->paint(&p, option, c.model()->index(row, 0));
    return image;
}

// Gives the smallest rectangle around the pixels that differ from the background; it stays invalid
// when there are none.
QRect inkBounds(const QImage& image, QRgb background) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(ComboTest, DelegatePaintsHeadingsSeparatorsAndItems) {
    VyxComboBox c;
    c.addItem("-Heading-", 1);
    c.addItem("-Heading-", 2);
    c.addSeparator();
    // Rows 0 and 1 have the same text; disabling row 0 is what gets it centred as a heading, while
    // row 1 is drawn as an ordinary item.
    c.setItemEnabled(0, false);

    const QImage heading = paintRow(c, 0);
    const QRect hb = inkBounds(heading, qRgb(0, 0, 0));
    ASSERT_TRUE(hb.isValid());
    EXPECT_NEAR(hb.center().x(), 100, 4);  // centred
    bool blue = false;
    for (int x = hb.left(); x <= hb.right(); ++x) blue |= qBlue(heading.pixel(x, hb.center().y())) > 100;
    EXPECT_TRUE(blue);

    const QImage plain = paintRow(c, 1);
    const QRect pb = inkBounds(plain, qRgb(0, 0, 0));
    ASSERT_TRUE(pb.isValid());
    // Text starts at column 22 or a little later, which leaves the columns before it to the check
    // mark.
    EXPECT_GE(pb.left(), 22);
    EXPECT_LT(pb.left(), 30);

    const QImage sep = paintRow(c, 2);
    // For a height of 20 the centre is (0 + 19) / 2 = 9; both ends are read to show that the line
    // spans the full width.
    EXPECT_EQ(sep.pixel(0, 9), qRgb(55, 60, 64));  // the rectangle's centre row
    EXPECT_EQ(sep.pixel(199, 9), qRgb(55, 60, 64));
    EXPECT_EQ(sep.pixel(100, 3), qRgb(0, 0, 0));

    c.setItemChecked(1, true);
    const QImage checked = paintRow(c, 1);
    // Columns 0 to 20 held no ink while the row was unchecked, so ink there is the check mark.
    EXPECT_TRUE(inkBounds(checked.copy(0, 0, 21, 20), qRgb(0, 0, 0)).isValid());  // check mark drawn
    const QImage hot = paintRow(c, 1, QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_MouseOver);
    EXPECT_EQ(hot.pixel(199, 1), qRgb(96, 96, 96));
}

}  // namespace
