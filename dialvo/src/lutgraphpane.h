// The LUT curve view shown in the diagram's place while the LUT pane is
// selected. This stand-in keeps the interface the main window drives until
// the graph itself is built in.
#pragma once

#include <QString>
#include <QWidget>

#include "cpsupport.h"

class LutGraphPane : public QWidget, public CpSupport {
    Q_OBJECT
    Q_INTERFACES(CpSupport)
public:
    LutGraphPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);

    virtual void InitUi();
    virtual void ConnectUi();
    virtual void UpdateStatus(StatusUpdateType type);
    virtual void Message(CpMessage message, uint64_t param);

    void Update(const QString& caller);
};
