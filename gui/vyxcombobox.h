// Combo box whose items can be disabled, checked and separated one by one.
#pragma once

#include <QComboBox>
#include <QList>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

class QListView;

// Item model that answers flags() from its own list, indexed by row number, instead of from the
// items. Only setFlags() and the sized constructor add to the list.
class VyxComboBoxModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit VyxComboBoxModel(QObject* parent = nullptr);
    VyxComboBoxModel(int rows, int columns, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::ItemFlags flags(int row) const;
    virtual void setFlags(int row, Qt::ItemFlags flags);

    // Number of rows with an explicit entry, which can differ from rowCount() because entries are
    // added on demand.
    int storedFlagCount() const { return int(m_flags.size()); }

private:
    Qt::ItemFlags m_defaultFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QList<Qt::ItemFlags> m_flags;
};

class VyxComboBox;

// Paints the pop-up rows of one combo box, which is both its parent and the widget handed to the
// style when a check mark is drawn.
class VyxComboBoxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VyxComboBoxItemDelegate(VyxComboBox* comboBox);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    VyxComboBox* m_comboBox;
};

class VyxComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool cloaked READ isCloaked WRITE setCloaked)
public:
    // User data that marks a row as a separator. An item whose own user data converts to this
    // integer is drawn as a line too, so callers must not use the value.
    static constexpr int kSeparatorData = 4242;

    explicit VyxComboBox(QWidget* parent = nullptr);
    ~VyxComboBox() override;

    void setCloaked(bool cloaked) { m_cloaked = cloaked; }
    bool isCloaked() const { return m_cloaked; }

    VyxComboBoxModel* vyxModel() const { return m_model; }

    void addSeparator();
    // Hides the QComboBox function of the same name, which is not virtual: a call through a
    // QComboBox pointer runs Qt's version and does not store kSeparatorData.
    virtual void insertSeparator(int index);

    int indexOfItemMatchingData(const QVariant& data) const;
    QList<int> indexesOfItemsMatchingData(const QVariant& data) const;
    void setMatchingItemCurrentIndex(const QVariant& data);

    bool itemEnabled(int index) const;
    void setItemEnabled(int index, bool enabled);
    void setMatchingItemEnabled(const QVariant& data, bool enabled, bool allMatches);
    void setAllItemsEnabled(bool enabled);

    bool itemChecked(int index) const;
    void setItemChecked(int index, bool checked);
    void setMatchingItemChecked(const QVariant& data, bool checked, bool allMatches);
    void setAllItemsChecked(bool checked);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void indexHasChanged(int index);

private:
    bool m_cloaked = false;
    // Model, view and delegate are created in the constructor with the combo box as parent, so
    // Qt's object tree frees them.
    VyxComboBoxModel* m_model;
    QListView* m_view;
    VyxComboBoxItemDelegate* m_delegate;
};
