// The block diagram above the setting panes. This stand-in keeps the
// interface the main window drives until the diagram itself is built in; it
// lists the inputs and the frame buffer as text.
#pragma once

#include <QString>
#include <QWidget>

#include "cpsupport.h"

class DiagramPane : public QWidget, public CpSupport {
    Q_OBJECT
    Q_INTERFACES(CpSupport)
public:
    DiagramPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);

    virtual void InitUi();
    virtual void ConnectUi();
    virtual void UpdateStatus(StatusUpdateType type);

    // Schedules a repaint; the caller's name is not used.
    void Update(const QString& caller);

    // Set when the diagram was built for the device; cleared before a rebuild.
    bool IsBuilt() const { return m_built; }
    void SetBuilt(bool built) { m_built = built; }

signals:
    void BroadcastMessage(CpMessage msg, unsigned long long param);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_built = false;
};

// The item type of a diagram box that sent a click; false for any other sender.
bool DiagramItemTypeOf(const QObject* sender, int& type);
