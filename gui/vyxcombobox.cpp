/*
 * Builds a combo box on a model that keeps item flags per row and a delegate that paints every row
 * itself. State set through the combo box, such as enabled flags, check states and separator data,
 * lands in the model, and the delegate reads it back on each paint. Choosing a row fires
 * currentIndexChanged, which moves the single check mark to that row. A filter on the pop-up's
 * viewport reads the same flags to refuse clicks on disabled rows.
 */
#include "vyxcombobox.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWheelEvent>

// ------------------------------------------------------------------ model

VyxComboBoxModel::VyxComboBoxModel(QObject* parent) : QStandardItemModel(parent) {}

VyxComboBoxModel::VyxComboBoxModel(int rows, int columns, QObject* parent)
    : QStandardItemModel(rows, columns, parent) {
    // One default entry per initial row, so storedFlagCount() equals rows from the start.
    for (int i = 0; i < rows; ++i) m_flags.append(m_defaultFlags);
}

// Flags depend on the row alone: the column is ignored, and so are the flags held by the
// QStandardItem itself.
Qt::ItemFlags VyxComboBoxModel::flags(const QModelIndex& index) const { return flags(index.row()); }

Qt::ItemFlags VyxComboBoxModel::flags(int row) const {
    // A row that never had flags set may lie past the end of the list; it counts as selectable and
    // enabled.
    if (row < 0 || row >= m_flags.size()) return m_defaultFlags;
    return m_flags.at(row);
}

void VyxComboBoxModel::setFlags(int row, Qt::ItemFlags flags) {
    const int n = int(m_flags.size());
    // The list grows only as far as needed. With nothing stored, setFlags(3, f) appends defaults
    // for rows 0 to 3 and then overwrites row 3, leaving four entries. A negative row skips both
    // the loop and the block below.
    for (int i = n; i <= row; ++i) m_flags.append(m_defaultFlags);
    if (row >= 0 && row < m_flags.size()) {
        m_flags[row] = flags;
        const QModelIndex changed = index(row, 0);
        // Views repaint the row on this signal. Flags may be stored for a row the model does not
        // have yet; its index is invalid, so nothing is emitted.
        if (changed.isValid()) emit dataChanged(changed, changed);
    }
}

// --------------------------------------------------------------- delegate

VyxComboBoxItemDelegate::VyxComboBoxItemDelegate(VyxComboBox* comboBox)
    : QStyledItemDelegate(comboBox), m_comboBox(comboBox) {}

// Draws one of three row kinds without calling the base class: a separator line, a centred
// heading, or a normal item with optional check mark. The separator test comes first, so such a
// row ignores its text, flags and check state.
void VyxComboBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const bool disabled = !(index.model()->flags(index) & Qt::ItemIsEnabled);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A heading is a disabled item whose text starts and ends with a dash, for example
    // "-Filters-". The same text on an enabled item is drawn as a normal row, and the dashes stay
    // visible in the heading.
    const bool heading = disabled && text.startsWith(QLatin1Char('-')) && text.endsWith(QLatin1Char('-'));
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;

    painter->save();
    if (index.data(Qt::UserRole).toInt() == VyxComboBox::kSeparatorData) {
        const int y = option.rect.center().y();
        painter->setPen(QColor(55, 60, 64));
        painter->drawLine(option.rect.left(), y, option.rect.right(), y);
    } else if (heading) {
        painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    } else {
        QRect checkRect = option.rect;
        // setRight and setLeft take absolute x positions, not widths. For a row starting at x 0
        // the mark gets 0 to 20 and the text starts at 22, so labels line up whether or not a mark
        // is shown.
        checkRect.setRight(20);
        QRect textRect = option.rect;
        textRect.setLeft(22);
        QColor color;
        // The highlight needs both states: a row that is selected but not under the mouse keeps
        // the plain background and text colour.
        if ((option.state & QStyle::State_Selected) && (option.state & QStyle::State_MouseOver)) {
            painter->fillRect(option.rect, option.palette.highlight());
            color = option.palette.color(QPalette::HighlightedText);
        } else {
            color = disabled ? option.palette.color(QPalette::Disabled, QPalette::Text)
                             : option.palette.color(QPalette::Text);
        }
        if (checked) {
            QStyleOptionButton check;
            check.rect = checkRect;
            check.state = option.state | QStyle::State_On;
            check.palette = option.palette;
            // The mark is given the same colour as the text, so it follows the highlighted,
            // disabled or normal case chosen above.
            check.palette.setColor(QPalette::Active, QPalette::Text, color);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &check, painter, m_comboBox);
        }
        painter->setPen(color);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    painter->restore();
}

// -------------------------------------------------------------- combo box

VyxComboBox::VyxComboBox(QWidget* parent) : QComboBox(parent) {
    // The typed pointer is kept because the per-row setFlags() is not part of the model interface
    // QComboBox exposes.
    m_model = new VyxComboBoxModel(this);
    setModel(m_model);
    m_view = new QListView(this);
    setView(m_view);
    // QComboBox passes the delegate to its current view, so this follows setView().
    m_delegate = new VyxComboBoxItemDelegate(this);
    setItemDelegate(m_delegate);
    // Installed after the pop-up's own filter, so it sees the view's clicks first.
    m_view->viewport()->installEventFilter(this);
    setMaxVisibleItems(100);
    setFocusPolicy(Qt::NoFocus);
    // Every later change of the current index, by the user or by code, goes through
    // indexHasChanged(), which rewrites all check marks.
    connect(this, &QComboBox::currentIndexChanged, this, &VyxComboBox::indexHasChanged);
}

VyxComboBox::~VyxComboBox() { clear(); }

// An index past the end makes insertItem() append, so count() + 1 puts the separator last.
void VyxComboBox::addSeparator() { insertSeparator(count() + 1); }

// A separator is an ordinary row with empty text and a marker in its user data. It takes up an
// index and is included in count(), so the rows after it shift by one.
void VyxComboBox::insertSeparator(int index) { insertItem(index, QString(), QVariant(int(kSeparatorData))); }

// Gives the first match, or -1 when no item carries the data.
int VyxComboBox::indexOfItemMatchingData(const QVariant& data) const {
    return findData(data, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Lists the matching rows in ascending order; the setters that take allMatches rely on this to
// reach the first match first.
QList<int> VyxComboBox::indexesOfItemsMatchingData(const QVariant& data) const {
    QList<int> found;
    for (int i = 0; i < count(); ++i)
        if (itemData(i, Qt::UserRole) == data) found.append(i);
    return found;
}

// Data that matches nothing gives index -1, which leaves the combo box with no current item.
void VyxComboBox::setMatchingItemCurrentIndex(const QVariant& data) { setCurrentIndex(indexOfItemMatchingData(data)); }

// The range check matters because the model reports rows it has no entry for as enabled; here an
// index without an item is not enabled.
bool VyxComboBox::itemEnabled(int index) const {
    if (index < 0 || index >= count()) return false;
    return m_model->flags(index) & Qt::ItemIsEnabled;
}

// Disabling removes the selectable flag as well as the enabled one. The range check keeps the
// model from growing its flag list for rows that do not exist.
void VyxComboBox::setItemEnabled(int index, bool enabled) {
    if (index < 0 || index >= count()) return;
    m_model->setFlags(index, enabled ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::ItemFlags());
}

// With allMatches false only the lowest matching row changes. The matches are collected before the
// first change.
void VyxComboBox::setMatchingItemEnabled(const QVariant& data, bool enabled, bool allMatches) {
    const QList<int> found = indexesOfItemsMatchingData(data);
    for (int i : found) {
        setItemEnabled(i, enabled);
        if (!allMatches) break;
    }
}

void VyxComboBox::setAllItemsEnabled(bool enabled) {
    for (int i = 0; i < count(); ++i) setItemEnabled(i, enabled);
}

bool VyxComboBox::itemChecked(int index) const {
    if (index < 0 || index >= count()) return false;
    const QStandardItem* item = m_model->item(index, 0);
    return item && item->checkState() == Qt::Checked;
}

void VyxComboBox::setItemChecked(int index, bool checked) {
    if (index < 0 || index >= count()) return;
    QStandardItem* item = m_model->item(index, 0);
    if (!item) return;
    // Checkable is switched together with the state, so an unchecked item is not checkable either.
    // The model's flags() does not report this item flag.
    item->setCheckable(checked);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void VyxComboBox::setMatchingItemChecked(const QVariant& data, bool checked, bool allMatches) {
    const QList<int> found = indexesOfItemsMatchingData(data);
    for (int i : found) {
        setItemChecked(i, checked);
        if (!allMatches) break;
    }
}

// Works through setItemChecked(), so rows without a QStandardItem are skipped.
void VyxComboBox::setAllItemsChecked(bool checked) {
    for (int i = 0; i < count(); ++i) setItemChecked(i, checked);
}

void VyxComboBox::wheelEvent(QWheelEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        QComboBox::wheelEvent(event);
        return;
    }
    // Outside the widget's rectangle the event is accepted but changes nothing; accepting it keeps
    // it from passing on to the parent widget.
    event->accept();
}

bool VyxComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The pop-up would choose the highlighted row on a release over a
    // disabled one: a disabled row takes the click and nothing is chosen.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The event position is relative to the viewport, which is what indexAt() expects. A
        // release below the last row gives an invalid index and is passed on.
        const QModelIndex under = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (under.isValid() && !(m_model->flags(under) & Qt::ItemIsEnabled)) return true;
    }
    return QComboBox::eventFilter(watched, event);
}

// Leaves exactly the current row checked, so marks set by hand on other rows last only until the
// index changes. With index -1 all marks are cleared and setItemChecked() rejects the index, so
// none remains.
void VyxComboBox::indexHasChanged(int index) {
    setAllItemsChecked(false);
    setItemChecked(index, true);
}
