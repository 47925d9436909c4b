/*
 * Gives a push button its own menu and shows the chosen item's text; integer tags in the actions'
 * data let callers find items.
 */
#include "PopupButton.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

PopupButton::PopupButton(QWidget* parent) : QPushButton(parent), m_menu(new QMenu(this)) {
    setMenu(m_menu);
}

void PopupButton::selectItem(QAction* item) {
    m_selected = item;
    // The text is copied now, so a later change to the item needs another selectItem call.
    setText(item ? item->text() : QString());
}

QAction* PopupButton::itemAtIndex(int index) const {
    const QList<QAction*> items = m_menu->actions();
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

int PopupButton::tagOf(const QAction* item) { return item ? item->data().toInt() : 0; }

void PopupButton::setTag(QAction* item, int tag) { item->setData(tag); }

QAction* PopupButton::itemWithTag(const QMenu* menu, int tag) {
    if (!menu) return nullptr;
    for (QAction* item : menu->actions())
        if (item->data().isValid() && item->data().toInt() == tag) return item;
    return nullptr;
}

void addItemWithName(QComboBox* popup, const QString& name) {
    if (name.isEmpty()) popup->insertSeparator(popup->count());
    else popup->addItem(name);
}
