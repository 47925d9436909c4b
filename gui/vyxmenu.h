// Menu that numbers its entries so callers address them by index, data or text.
#pragma once

#include <QMap>
#include <QMenu>

// The add, insert and clear methods hide QMenu methods that are not virtual. Call them through a
// VyxMenu pointer: through a QMenu pointer the entry would appear in the menu but get no slot.
class VyxMenu : public QMenu {
    Q_OBJECT
public:
    explicit VyxMenu(QWidget* parent = nullptr);
    VyxMenu(const QString& title, QWidget* parent = nullptr);
    ~VyxMenu() override;

    int count() const { return m_count; }
    QAction* actionAt(int index) const;
    QMenu* menuAt(int index) const;

    QAction* addAction(const QString& text);
    QAction* addAction(const QString& text, const QVariant& data);
    QAction* addAction(const QIcon& icon, const QString& text);
    QAction* addAction(const QString& text, const QObject* receiver, const char* member,
                       const QKeySequence& shortcut = QKeySequence());
    QAction* addAction(const QIcon& icon, const QString& text, const QObject* receiver, const char* member,
                       const QKeySequence& shortcut = QKeySequence());
    QAction* addAction(QAction* action);

    QAction* addMenu(QMenu* menu);
    // Returns the submenu, which this menu owns, while the overload taking a QMenu returns the
    // action and leaves ownership as it was.
    QMenu* addMenu(const QString& title);
    QMenu* addMenu(const QIcon& icon, const QString& title);
    QAction* addSeparator();
    QAction* insertMenu(QAction* before, QMenu* menu);
    QAction* insertSeparator(QAction* before);

    int indexOfItemMatchingData(const QVariant& data) const;
    QList<int> indexesOfItemsMatchingData(const QVariant& data) const;
    int indexOfItemMatchingText(const QString& text) const;
    int indexOfMatchingAction(const QAction* action) const;

    QString itemText(int index) const;
    void setItemText(int index, const QString& text);
    QVariant itemData(int index) const;

    bool itemEnabled(int index) const;
    void setItemEnabled(int index, bool enabled);
    void setMatchingItemEnabled(const QVariant& data, bool enabled, bool allMatches);
    void setAllItemsEnabled(bool enabled);
    bool itemChecked(int index) const;
    void setItemChecked(int index, bool checked);
    void setMatchingItemChecked(const QVariant& data, bool checked, bool allMatches);
    void setAllItemsChecked(bool checked);

    int currentIndex() const { return m_currentIndex; }
    // Gives a null string while no entry is current, because itemText finds no action at -1.
    QString currentIndexText() const { return itemText(m_currentIndex); }
    void setCurrentIndex(int index);
    void clear();

signals:
    void currentIndexChanged(int index);

private:
    QAction* record(QAction* action);
    QAction* entryAction(int index) const;
    void insertNumbered(QAction* before, QAction* action, QMenu* menu);

    // Slots in use are 0 to m_count - 1, so this is also the next number to hand out.
    int m_count = 0;
    // Has no key for a submenu that was added by title.
    QMap<int, QAction*> m_actions;
    // Has keys for submenu slots only.
    QMap<int, QMenu*> m_menus;
    // -1 means none. Only setCurrentIndex and clear change it, so a user's click on an entry does
    // not.
    int m_currentIndex = -1;
};
