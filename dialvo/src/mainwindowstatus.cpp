// MainWindow: the snapshot, the 250 ms status tick, message routing and the owner text.
#include <QDebug>
#include <QLabel>
#include <QTimer>

#include "basepane.h"
#include "diagrampane.h"
#include "lutgraphpane.h"
#include "mainwindow.h"
#include "ownertable.h"

namespace {

const int kRefreshDelayMs = 100;

constexpr uint32_t kDesktopOwner = 0x56797841;  // 'VyxA': the device shows the computer's desktop
constexpr uint32_t kDaemonOwner = 0x76797864;   // 'vyxd'

}  // namespace

bool MainWindow::GetDeviceState(DeviceState& state) {
    Q_ASSERT(&state == &m_state);  // the support object compares with the window's own record
    (void)state;
    return TakeDeviceState(*m_support, m_pretendHardware);
}

ZKR4SDITransportType MainWindow::GetSDIOutTransportType(int output, const DeviceState& state,
                                                        const ZKR4DeviceInfo& info) {
    return SdiOutTransportType(output, state, info);
}

ZKR4SDITransportType MainWindow::GetSDIInTransportType(int input, const DeviceState& state,
                                                       const ZKR4DeviceInfo& info) {
    return SdiInTransportType(input, state, info);
}

void MainWindow::Refresh() { QTimer::singleShot(kRefreshDelayMs, this, &MainWindow::StatusTimer); }

void MainWindow::StatusTimer() {
    // A firmware update holds the pane list: a rescan waits for its end.
    const int before = IsPaneSelectionEnabled() ? m_rescanTicks.fetch_sub(1) : -1;
    if (before == 0 && !sMultiWindow) {
        SelectDefaultDevice(RescanDevices(true));
        UpdateDeviceCountUi();
        m_diagram->repaint();
    }
    UpdateStatus(kStatusUpdatePeriodic);
}

void MainWindow::UpdateStatus(StatusUpdateType type) {
    CheckDeviceIdentity();
    // With no device the stand-in record is of a generic model: it is not an unsupported device.
    if (m_deviceGone)
        SetDiagramMessage(tr("Device Offline"), kStatusMessageDevice, true);
    else if (GetNumBoards() < 1)
        SetDiagramMessage(tr("Hardware or software not installed"), kStatusMessageDevice, true);
    else if (CpSupport::IsBoardSupported(m_boardInfo.deviceID))
        SetDiagramMessage(tr("Device Offline"), kStatusMessageDevice, !m_state.online);
    else
        SetDiagramMessage(tr("Unsupported Vyx Device"), kStatusMessageDevice, true);
    SetDiagramMessage(GetAppString(m_state.streamingApplication), kStatusMessageOwner, true);

    bool changed = GetDeviceState(m_state);
    // The reads found another device at this number: the snapshot is of none.
    if (!CheckDeviceIdentity()) {
        GetDeviceState(m_state);
        changed = true;
    }
    // A window whose device is offline, or that has no device at all, keeps
    // its panes shown but takes no edit: nothing it would set reaches a device.
    const bool noDevice = GetNumBoards() < 1;
    const QString note = noDevice ? tr("No Vyx device: changes made here reach no device")
                                  : tr("Device Offline: changes made here reach no device");
    if (m_offlineNote->text() != note)
        m_offlineNote->setText(note);
    SetEditsPossible(!(m_deviceGone || noDevice ||
                       (CpSupport::IsBoardSupported(m_boardInfo.deviceID) && !m_state.online)));
    if (changed || type != kStatusUpdatePeriodic) {
        m_diagram->UpdateStatus(type);
        m_diagram->Update("MainWindow::UpdateStatus");
    }
    if (m_currentPane >= 0 && m_currentPane < m_panes.size()) {
        BasePane* pane = m_panes[m_currentPane];
        if (pane->isVisible())
            pane->UpdateStatus(type);
        if (m_lutGraph->isVisible())
            m_lutGraph->UpdateStatus(type);
    } else {
        qDebug().noquote() << "UpdatePaneStatus fail: pane=" << int(m_currentPane) << " not found.";
    }
}

void MainWindow::Message(CpMessage note, uint64_t param) {
    for (BasePane* pane : m_panes)
        pane->Message(note, param);
    m_lutGraph->Message(note, param);
}

QString MainWindow::GetAppString(uint32_t code) const {
    if (code == 0 || code == kDesktopOwner || code == kDaemonOwner)
        return m_state.defaultVideoOutMode == 0 ? tr("Vyx device in use by Mac Desktop") : QString();
    return QString("%1%2").arg(tr("In use by "), QString::fromLatin1(GetApplicationString(code)));
}
