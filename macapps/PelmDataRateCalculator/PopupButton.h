// A button that pops up a menu and shows its selected item, standing in for a
// pop-up button whose menu carries items found by tag.
#pragma once

#include <QPointer>
#include <QPushButton>

class QAction;
class QMenu;

class PopupButton : public QPushButton {
    Q_OBJECT
public:
    explicit PopupButton(QWidget* parent = nullptr);

    QMenu* popupMenu() const { return m_menu; }
    // The item shown on the button, or none.
    QAction* selectedItem() const { return m_selected; }
    void selectItem(QAction* item);
    QAction* itemAtIndex(int index) const;

    // Tags live in the items' data.
    static int tagOf(const QAction* item);
    static void setTag(QAction* item, int tag);
    // First item of the menu with the tag (not looking into submenus), or none.
    static QAction* itemWithTag(const QMenu* menu, int tag);

private:
    QMenu* m_menu;
    QPointer<QAction> m_selected;  // cleared when the item goes
};

// Adds an item titled with the text to a combo box, or a separator when the
// text is empty.
class QComboBox;
void addItemWithName(QComboBox* popup, const QString& name);
