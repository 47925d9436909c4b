// MainWindow: the window of one device. It owns the device's register model,
// its device record and the DeviceState snapshot every view reads; it holds
// the fifteen setting panes, the block diagram and the LUT graph, chooses the
// device, rescans when devices come and go, and runs the 250 ms status loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <QList>
#include <QMainWindow>
#include <QString>

#include "cpsupport.h"
#include "vyxpnp.h"
#include "zkr4firmwareinstallerthread.h"

class BasePane;
class CDialvoDeviceScanner;
class DiagramPane;
class LutGraphPane;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTimer;
class VyxComboBox;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(int deviceNumber, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainWindow() override;

    // --- Devices (simulated ones with sPretendHardware) ---
    bool GetBoardInfo(ZKR4DeviceInfo& info, int deviceNumber);
    static ZKR4DeviceID GetFakeBoardIDForIndex(int index);
    static void MakeFakeBoardInfo(ZKR4DeviceInfo& info, ZKR4DeviceID id, int deviceIndex);
    int GetNumBoards();

    // --- Snapshot and status loop ---
    // Takes a new snapshot into the window's own record (the one passed in);
    // true when a compared member changed.
    bool GetDeviceState(DeviceState& state);
    void UpdateStatus(StatusUpdateType type);
    void SetRescanTicks(int ticks);
    static ZKR4SDITransportType GetSDIOutTransportType(int output, const DeviceState& state,
                                                       const ZKR4DeviceInfo& info);
    static ZKR4SDITransportType GetSDIInTransportType(int input, const DeviceState& state,
                                                      const ZKR4DeviceInfo& info);

    // --- Device choice ---
    void SetDefaultDevice(int deviceNumber);
    void SelectDefaultDevice(int deviceNumber);
    int RescanDevices(bool checkFirmware);
    // Looks for firmware updates of this window's devices that were cut
    // short (by a shutdown, a kill) and offers each one again. Run once
    // after the window is built; the flashes are compared on a thread of
    // their own, and what was found is told once that has ended.
    void CheckInterruptedUpdates();
    bool startUpCheckRunning() const { return m_startUpCheck.joinable() && !m_startUpCheckDone; }
    bool startUpCheckDone() const { return m_startUpCheckDone; }
    void ReleaseDevices();
    // Closes the window for a quit signal, which waits for the updates of
    // the process: an update's end not yet shown does not hold it open.
    void CloseForQuit();
    void UpdateDeviceCountUi();
    void SetWindowTitle();
    void SetDiagramMessage(const QString& text, StatusMessagePriority priority, bool show);
    // Multi-window mode: the window's own device went (it shows "Device
    // Offline" and writes nothing), or is found at that number.
    void DeviceGone();
    void FollowDevice(int deviceNumber, uint64_t serialNumber);
    bool deviceGone() const { return m_deviceGone; }
    uint64_t deviceSerialNumber() const { return m_deviceSerial; }
    QString GetAppString(uint32_t code) const;

    // --- Panes ---
    void SelectListItem(PaneTag tag);
    void SelectTabView(PaneTag tag);
    // Invokable by name: the panes reach them without linking the window.
    Q_INVOKABLE void DisablePaneSelection();
    Q_INVOKABLE void EnablePaneSelection();
    bool IsPaneSelectionEnabled() const;
    void ResetUi();
    // The pane a click on a diagram box of that type selects; false for none.
    static bool PaneForDiagramItem(int itemType, PaneTag& tag);

    static void PnpCallback(VyxPnpMessage message, void* userData);

    // Read access for the status label, the lists and the views.
    const DeviceState& deviceState() const { return m_state; }
    const ZKR4DeviceInfo& boardInfo() const { return m_boardInfo; }
    VirtualRegisterModel& model() { return m_model; }
    int defaultDeviceNumber() const { return m_defaultDevice; }
    PaneTag currentPane() const { return m_currentPane; }
    const QList<PaneTag>& paneList() const { return m_paneList; }
    const QList<BasePane*>& panes() const { return m_panes; }
    QLabel* statusLabel() const { return m_statusLabel; }
    VyxComboBox* deviceSelector() const { return m_deviceSelector; }
    QListWidget* listWidget() const { return m_listWidget; }
    DiagramPane* diagram() const { return m_diagram; }
    LutGraphPane* lutGraph() const { return m_lutGraph; }
    QStackedWidget* paneStack() const { return m_paneStack; }

public slots:
    void Refresh();
    void Message(CpMessage note, uint64_t param);
    void ListItemSelected(int row);
    void StatusTimer();
    void DeviceSelect(int index);
    void DrawDiagram();
    void ChangePane();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct LastRunFound {
        int number;
        ZKR4DeviceInfo info;
        ZKR4LastFirmwareRun run;
    };
    void TellLastFirmwareRuns(const std::vector<LastRunFound>& found);
    // Asks for a bit file for the device and installs it; false when none was chosen.
    bool ChooseAndInstall(const ZKR4DeviceInfo& info, const QString& start);
    bool InstallFile(const ZKR4DeviceInfo& info, const QString& file);

    void InitUi();
    void SetupUi();
    void RetranslateUi();
    void InitDeviceUi();
    void InitDevicePaneList();
    void InitWindowSize(ZKR4DeviceID id);
    // False when the card now reaches a device other than the window's own.
    bool CheckDeviceIdentity();
    void ReadPreferences();
    void WritePreferences();
    QString PreferenceKey(const char* key) const;

    CDialvoDeviceScanner* m_scanner = nullptr;
    CpSupport* m_support = nullptr;
    DeviceState m_state;
    ZKR4DeviceInfo m_boardInfo;
    VirtualRegisterModel m_model;
    VyxPnp m_pnp;
    int m_defaultDevice = 0;
    int m_baseHeight = 0;
    std::atomic<int> m_rescanTicks{-1};
    bool m_pretendHardware = false;
    QString m_diagramMessages[kNumStatusMessages];
    bool m_diagramMessageShown[kNumStatusMessages] = {false, false};
    PaneTag m_currentPane = kTabControl;
    QList<PaneTag> m_paneList;
    QList<BasePane*> m_panes;
    int m_closeAttempts = 0;
    bool m_quitting = false;
    std::thread m_startUpCheck;
    std::atomic<bool> m_startUpCheckDone{false};
    QTimer* m_statusTimer = nullptr;
    QListWidget* m_listWidget = nullptr;
    QStackedWidget* m_paneStack = nullptr;
    DiagramPane* m_diagram = nullptr;
    LutGraphPane* m_lutGraph = nullptr;
    VyxComboBox* m_deviceSelector = nullptr;
    QLabel* m_statusLabel = nullptr;
    // Over the panes while the window's device is offline.
    QLabel* m_offlineNote = nullptr;
    int m_deviceNumber = -1;
    uint64_t m_deviceSerial = 0;
    bool m_deviceGone = false;
    // Whether the panes and the diagram's menus take edits.
    void SetEditsPossible(bool possible);
};

// Called by a closing main window; tells the device detector, if there is one.
void NotifyDeviceWindowClosed(MainWindow* window);
