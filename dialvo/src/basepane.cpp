#include "basepane.h"

BasePane::BasePane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                   ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : QWidget(parent), CpSupport(state, boardInfo, model), m_title(title), m_tag(tag) {}

void BasePane::InitUi() { ConnectUi(); }

void BasePane::ConnectUi() { m_connected = true; }

void BasePane::UpdateStatus(StatusUpdateType) {}

void BasePane::Message(CpMessage, uint64_t) {}
