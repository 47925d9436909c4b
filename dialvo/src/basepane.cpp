/*
 * Supplies the default behaviour of a pane, where status ticks and messages do nothing, and the
 * helpers that panes use to build their layout and combo boxes.
 */
#include "basepane.h"

#include <QLabel>
#include <QVBoxLayout>

#include "vyxcombobox.h"

BasePane::BasePane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                   ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : QWidget(parent), CpSupport(state, boardInfo, model), m_title(title), m_tag(tag) {}

// The call is virtual, so a pane that overrides only ConnectUi is still connected from here.
void BasePane::InitUi() { ConnectUi(); }

// An override has to call this, or isConnected stays false and its own check cannot stop a second
// round of connects.
void BasePane::ConnectUi() { m_connected = true; }

void BasePane::UpdateStatus(StatusUpdateType) {}

void BasePane::Message(CpMessage, uint64_t) {}

VyxComboBox* NewFixedCombo(QWidget* parent, int width) {
    VyxComboBox* combo = new VyxComboBox(parent);
    combo->setFixedWidth(width);
    return combo;
}

void EnableAllButSeparators(VyxComboBox* combo) {
    for (int i = 0; i < combo->count(); i++)
        combo->setItemEnabled(i, combo->itemData(i).toInt() != VyxComboBox::kSeparatorData);
}

QVBoxLayout* NewPaneLayout(QWidget* pane, int spacing, QLabel*& title) {
    QVBoxLayout* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(15, 0, 15, 15);
    layout->setSpacing(spacing);
    title = new QLabel(pane);
    title->setStyleSheet("font: 16px;");
    layout->addWidget(title, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    return layout;
}
