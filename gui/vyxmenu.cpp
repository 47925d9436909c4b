/*
 * Keeps a numbering of menu entries beside QMenu's own action list, so that entries can be found
 * and changed by slot index, data or text. An add call puts the entry into the menu and then
 * stores it under the next slot number in one or both of two maps, one for actions and one for
 * submenus, which share the counter m_count. State setters reach an entry through entryAction,
 * which tries the action map first and then the submenu map. Inserting before a known action moves
 * the later slots up by one, and clear empties the maps together with the menu.
 */
#include "vyxmenu.h"

VyxMenu::VyxMenu(QWidget* parent) : QMenu(parent) {}

VyxMenu::VyxMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

VyxMenu::~VyxMenu() { clear(); }

// Null means either an index outside 0 to m_count - 1 or a slot whose submenu was made from a
// title, since such a slot has no key in m_actions.
QAction* VyxMenu::actionAt(int index) const {
    if (index < 0 || index >= m_count) return nullptr;
    return m_actions.value(index, nullptr);
}

QMenu* VyxMenu::menuAt(int index) const {
    if (index < 0 || index >= m_count) return nullptr;
    return m_menus.value(index, nullptr);
}

// Takes the next slot and makes the action checkable, so that setItemChecked works on it and a
// click toggles it. Submenus and separators do not pass through here. The action must not be null.
QAction* VyxMenu::record(QAction* action) {
    action->setCheckable(true);
    m_actions.insert(m_count++, action);
    return action;
}

QAction* VyxMenu::addAction(const QString& text) { return record(QMenu::addAction(text)); }

QAction* VyxMenu::addAction(const QString& text, const QVariant& data) {
    // Parented to the menu, so QMenu::clear deletes it unless another widget shows it too.
    QAction* action = new QAction(text, this);
    action->setData(data);
    QMenu::addAction(action);
    return record(action);
}

QAction* VyxMenu::addAction(const QIcon& icon, const QString& text) { return record(QMenu::addAction(icon, text)); }

QAction* VyxMenu::addAction(const QString& text, const QObject* receiver, const char* member,
                            const QKeySequence& shortcut) {
    QAction* action = QMenu::addAction(text);
    action->setShortcut(shortcut);
    // The member string comes from SLOT() or SIGNAL(). As record makes the action checkable, the
    // bool passed on is the state after the click.
    connect(action, SIGNAL(triggered(bool)), receiver, member);
    return record(action);
}

QAction* VyxMenu::addAction(const QIcon& icon, const QString& text, const QObject* receiver, const char* member,
                            const QKeySequence& shortcut) {
    QAction* action = QMenu::addAction(icon, text);
    action->setShortcut(shortcut);
    connect(action, SIGNAL(triggered(bool)), receiver, member);
    return record(action);
}

QAction* VyxMenu::addAction(QAction* action) {
    // This does not transfer ownership: an action with another parent is dropped by clear, not
    // deleted, and must outlive its slot here.
    QWidget::addAction(action);
    return record(action);
}

QAction* VyxMenu::addMenu(QMenu* menu) {
    QAction* action = QMenu::addMenu(menu);
    m_actions.insert(m_count, action);
    m_menus.insert(m_count, menu);
    ++m_count;
    return action;
}

QMenu* VyxMenu::addMenu(const QString& title) {
    QMenu* menu = QMenu::addMenu(title);
    // Only the submenu is stored, so actionAt gives null for this slot and entryAction goes
    // through menuAction() instead.
    m_menus.insert(m_count++, menu);
    return menu;
}

QMenu* VyxMenu::addMenu(const QIcon& icon, const QString& title) {
    QMenu* menu = QMenu::addMenu(icon, title);
    m_menus.insert(m_count++, menu);
    return menu;
}

QAction* VyxMenu::addSeparator() {
    QAction* action = QMenu::addSeparator();
    // A separator uses up a slot as well, so entries added after it count it in their index.
    m_actions.insert(m_count++, action);
    return action;
}

void VyxMenu::insertNumbered(QAction* before, QAction* action, QMenu* menu) {
    // A null before must not reach indexOfMatchingAction, where it would equal the null that
    // actionAt returns for a title-made submenu. It means append instead.
    const int at = before ? indexOfMatchingAction(before) : -1;
    if (at < 0) {
        m_actions.insert(m_count, action);
        if (menu) m_menus.insert(m_count, menu);
        ++m_count;
        return;
    }
    // Runs from the top down so that no slot is overwritten before it has moved. With three slots
    // and at = 1, slot 2 moves to 3, then 1 to 2, and the new entry takes 1. take() gives null for
    // a missing key, so a slot without an action or submenu stays that way after the move.
    for (int i = m_count - 1; i >= at; --i) {
        if (QAction* a = m_actions.take(i)) m_actions.insert(i + 1, a);
        if (QMenu* m = m_menus.take(i)) m_menus.insert(i + 1, m);
    }
    m_actions.insert(at, action);
    if (menu) m_menus.insert(at, menu);
    ++m_count;
}

QAction* VyxMenu::insertMenu(QAction* before, QMenu* menu) {
    QAction* action = QMenu::insertMenu(before, menu);
    insertNumbered(before, action, menu);
    return action;
}

QAction* VyxMenu::insertSeparator(QAction* before) {
    QAction* action = QMenu::insertSeparator(before);
    insertNumbered(before, action, nullptr);
    return action;
}

// Slots without a stored action are skipped. An invalid QVariant matches the entries that never
// had data set, separators included.
QList<int> VyxMenu::indexesOfItemsMatchingData(const QVariant& data) const {
    QList<int> found;
    for (int i = 0; i < m_count; ++i) {
        const QAction* a = actionAt(i);
        if (a && a->data() == data) found.append(i);
    }
    return found;
}

int VyxMenu::indexOfItemMatchingData(const QVariant& data) const {
    const QList<int> found = indexesOfItemsMatchingData(data);
    return found.isEmpty() ? -1 : found.first();
}

// Compares the whole action text, case and any & shortcut marker included, and returns the lowest
// match.
int VyxMenu::indexOfItemMatchingText(const QString& text) const {
    for (int i = 0; i < m_count; ++i)
        if (actionAt(i) && itemText(i) == text) return i;
    return -1;
}

int VyxMenu::indexOfMatchingAction(const QAction* action) const {
    for (int i = 0; i < m_count; ++i)
        if (actionAt(i) == action) return i;
    return -1;
}

QString VyxMenu::itemText(int index) const {
    const QAction* a = actionAt(index);
    return a ? a->text() : QString();
}

QVariant VyxMenu::itemData(int index) const {
    const QAction* a = actionAt(index);
    return a ? a->data() : QVariant();
}

QAction* VyxMenu::entryAction(int index) const {
    if (QAction* a = actionAt(index)) return a;
    if (QMenu* m = menuAt(index)) return m->menuAction();
    return nullptr;
}

void VyxMenu::setItemText(int index, const QString& text) {
    if (QAction* a = entryAction(index)) a->setText(text);
}

bool VyxMenu::itemEnabled(int index) const {
    const QAction* a = entryAction(index);
    return a && a->isEnabled();
}

void VyxMenu::setItemEnabled(int index, bool enabled) {
    if (QAction* a = entryAction(index)) a->setEnabled(enabled);
}

bool VyxMenu::itemChecked(int index) const {
    const QAction* a = entryAction(index);
    return a && a->isChecked();
}

void VyxMenu::setItemChecked(int index, bool checked) {
    if (QAction* a = entryAction(index)) a->setChecked(checked);
}

void VyxMenu::setMatchingItemEnabled(const QVariant& data, bool enabled, bool allMatches) {
    for (int i : indexesOfItemsMatchingData(data)) {
        setItemEnabled(i, enabled);
        // Without allMatches only the lowest matching index is changed.
        if (!allMatches) break;
    }
}

void VyxMenu::setAllItemsEnabled(bool enabled) {
    for (int i = 0; i < m_count; ++i) setItemEnabled(i, enabled);
}

void VyxMenu::setMatchingItemChecked(const QVariant& data, bool checked, bool allMatches) {
    for (int i : indexesOfItemsMatchingData(data)) {
        setItemChecked(i, checked);
        if (!allMatches) break;
    }
}

void VyxMenu::setAllItemsChecked(bool checked) {
    for (int i = 0; i < m_count; ++i) setItemChecked(i, checked);
}

// Moves the check mark from the old entry to the new one: going from 2 to 0 unchecks 2, checks 0
// and emits 0. The index is stored before the signal, so a slot that reads currentIndex() sees the
// new value. An index of -1 just removes the mark. setChecked does not emit triggered, so handlers
// connected in addAction do not run.
void VyxMenu::setCurrentIndex(int index) {
    if (index == m_currentIndex) return;
    if (m_currentIndex >= 0) setItemChecked(m_currentIndex, false);
    m_currentIndex = index;
    if (index >= 0) setItemChecked(index, true);
    emit currentIndexChanged(index);
}

// The maps are emptied before QMenu::clear deletes the actions it owns, so they keep no dangling
// pointers. The current index falls back to -1 without a currentIndexChanged signal.
void VyxMenu::clear() {
    m_actions.clear();
    m_menus.clear();
    m_count = 0;
    m_currentIndex = -1;
    QMenu::clear();
}
