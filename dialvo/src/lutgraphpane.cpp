#include "lutgraphpane.h"

LutGraphPane::LutGraphPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                           VirtualRegisterModel& model)
    : QWidget(parent), CpSupport(state, boardInfo, model) {}

void LutGraphPane::InitUi() { ConnectUi(); }

void LutGraphPane::ConnectUi() {}

void LutGraphPane::UpdateStatus(StatusUpdateType) {}

void LutGraphPane::Message(CpMessage, uint64_t) {}

void LutGraphPane::Update(const QString&) { update(); }
