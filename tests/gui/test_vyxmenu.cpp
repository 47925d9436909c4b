/*
 * Checks that the menu numbers its entries from 0, counting actions, separators and sub-menus
 * alike, and keeps those numbers right through inserting and clearing. Each test starts from the
 * fixture's three entries at indexes 0 to 2: A with data 1, a separator, and B with data 2. Text
 * alignment is checked on the pixels of an open menu.
 */
#include "guitestapp.h"
#include "vyxmenu.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

namespace {

class MenuTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs and in order of declaration, so the guard must stay
    // above the menu: a widget needs the application first.
    guitest::AppGuard guard;
    void SetUp() override {
        guitest::app();
        a = menu.addAction("A", 1);
        sep = menu.addSeparator();
        b = menu.addAction("B", 2);
    }
    VyxMenu menu;
    QAction* a = nullptr;
    QAction* sep = nullptr;
    QAction* b = nullptr;
};

// The rightmost column of the row's text: the check mark of a checked row
// lies left of the text, so an entry's end shows where its text begins.
int TextEnd(const QImage& shot, const QRect& row) {
    // Near the right edge the row is clear of text and check mark, which gives the background to
    // compare with.
    const QRgb background = shot.pixel(row.right() - 2, row.center().y());
    int end = -1;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c(shot.pixel(x, y)), b(background);
            // Differences in red, green and blue are summed, and a sum of 90 or less counts as
            // background, so faint shading is passed over.
            if (qAbs(c.red() - b.red()) + qAbs(c.green() - b.green()) + qAbs(c.blue() - b.blue()) > 90)
                end = qMax(end, x);
        }
    return end;
}

// A checked entry's text starts where the others' do: the check mark takes
// no room of its own.
TEST_F(MenuTest, CheckedEntriesAreNotIndented) {
    VyxMenu shown;
    // Both entries have the same text, so equal right ends mean equal starts.
    QAction* plain = shown.addAction("Entry", 1);
    QAction* checked = shown.addAction("Entry", 2);
    shown.setMatchingItemChecked(2, true, false);
    ASSERT_TRUE(checked->isChecked());
    shown.popup(QPoint(20, 20));
    QCoreApplication::processEvents();
    const QImage shot = shown.grab().toImage();
    const int plainEnd = TextEnd(shot, shown.actionGeometry(plain));
    ASSERT_GT(plainEnd, 0);
    EXPECT_EQ(TextEnd(shot, shown.actionGeometry(checked)), plainEnd);
    shown.hide();
}

TEST_F(MenuTest, EntriesAreNumbered) {
    EXPECT_EQ(menu.count(), 3);
    EXPECT_EQ(menu.actionAt(0), a);
    EXPECT_EQ(menu.actionAt(1), sep);
    EXPECT_EQ(menu.indexOfItemMatchingText("B"), 2);
    EXPECT_EQ(menu.indexOfItemMatchingData(2), 2);
    EXPECT_EQ(menu.indexOfItemMatchingData(9), -1);
    EXPECT_EQ(menu.indexOfMatchingAction(b), 2);
    EXPECT_EQ(menu.itemData(0).toInt(), 1);
    EXPECT_EQ(menu.actionAt(3), nullptr);
    EXPECT_EQ(menu.actionAt(-1), nullptr);
    EXPECT_TRUE(a->isCheckable());
    EXPECT_FALSE(sep->isCheckable());
}

TEST_F(MenuTest, InsertingMovesLaterEntriesUp) {
    QAction* first = menu.insertSeparator(a);
    EXPECT_EQ(menu.count(), 4);
    EXPECT_EQ(menu.actionAt(0), first);
    EXPECT_EQ(menu.actionAt(1), a);
    EXPECT_EQ(menu.actionAt(2), sep);
    EXPECT_EQ(menu.actionAt(3), b);
    EXPECT_EQ(menu.actions().first(), first);

    QMenu sub("Sub");
    // insertMenu records both the action and the menu at that index; an ordinary action has no
    // menu.
    QAction* subAction = menu.insertMenu(b, &sub);
    EXPECT_EQ(menu.actionAt(3), subAction);
    EXPECT_EQ(menu.menuAt(3), &sub);
    EXPECT_EQ(menu.actionAt(4), b);
    EXPECT_EQ(menu.menuAt(4), nullptr);
    // Cleared while the local sub-menu is still alive, as an entry of the menu points to it.
    menu.clear();
}

TEST_F(MenuTest, InsertBeforeForeignActionAppends) {
    QAction foreign("x");
    // The action given isn't in this menu, so the separator goes to the end, index 3.
    menu.insertSeparator(&foreign);
    EXPECT_EQ(menu.count(), 4);
    ASSERT_NE(menu.actionAt(3), nullptr);
    EXPECT_TRUE(menu.actionAt(3)->isSeparator());
}

TEST_F(MenuTest, TitledSubMenusHaveNoActionEntry) {
    // A sub-menu added by title is stored without its action: lookup by text finds nothing and the
    // item text is empty, yet enabling and renaming reach the sub-menu.
    QMenu* sub = menu.addMenu("Sub");
    EXPECT_EQ(menu.count(), 4);
    EXPECT_EQ(menu.menuAt(3), sub);
    EXPECT_EQ(menu.actionAt(3), nullptr);
    EXPECT_EQ(menu.indexOfItemMatchingText("Sub"), -1);
    menu.setItemEnabled(3, false);
    EXPECT_FALSE(sub->menuAction()->isEnabled());
    menu.setItemText(3, "Renamed");
    EXPECT_EQ(sub->title(), "Renamed");
    EXPECT_EQ(menu.itemText(3), "");
}

TEST_F(MenuTest, CurrentEntry) {
    QSignalSpy spy(&menu, &VyxMenu::currentIndexChanged);
    menu.setCurrentIndex(2);
    // Setting the same index again must not emit.
    menu.setCurrentIndex(2);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(menu.itemChecked(2));
    EXPECT_EQ(menu.currentIndexText(), "B");
    menu.setCurrentIndex(-1);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.last().at(0).toInt(), -1);
    EXPECT_FALSE(menu.itemChecked(2));
    menu.setCurrentIndex(17);  // no entry there: current without a check mark
    EXPECT_EQ(menu.currentIndex(), 17);
    menu.setMatchingItemChecked(1, true, false);
    EXPECT_TRUE(menu.itemChecked(0));
    menu.setAllItemsEnabled(false);
    EXPECT_FALSE(menu.itemEnabled(0));
    EXPECT_FALSE(menu.itemEnabled(2));
}

TEST_F(MenuTest, ClearResets) {
    menu.setCurrentIndex(0);
    menu.clear();
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(menu.currentIndex(), -1);
    EXPECT_TRUE(menu.actions().isEmpty());
    VyxMenu titled("T");
    EXPECT_EQ(titled.count(), 0);
    EXPECT_EQ(titled.currentIndex(), -1);
}

}  // namespace
