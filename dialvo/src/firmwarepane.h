// FirmwarePane: the firmware the device runs, the bit files installed for
// its model (and for the other mode of a dual-mode model), and installing
// the chosen one, or a bit file dropped onto the pane, into the device's
// flash on the firmware installer thread, with its progress.
#pragma once

#include <functional>
#include <memory>

#include <QMutex>
#include <QStringList>

#include "basepane.h"
#include "vyxprocesses.h"

class CZKR4FirmwareInstallerThread;
class QGroupBox;
class QLabel;
class QMimeData;
class VyxProgressBar;
class VyxPushButton;

enum FirmwareUpdateState : int {
    kFirmwareUpdate_Idle = 0,
    kFirmwareUpdate_Running = 1,
    kFirmwareUpdate_Success = 2,
    kFirmwareUpdate_Failed = 3
};

class FirmwarePane : public BasePane {
    Q_OBJECT
public:
    FirmwarePane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                 VirtualRegisterModel& model);
    ~FirmwarePane() override;

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;

    virtual void InitFirmwareSelectPopup();
    virtual QString GetInstalledNameString();
    virtual void UpdateFirmwareInfoText();
    virtual bool IsUpdatingFirmware() const;
    virtual void InstallFirmware(const ZKR4DeviceInfo& info, ZKR4DeviceID id, const QString& name,
                                 const QString& path);

    // The bit-file date "yyyy/mm/dd" as month/day/year without leading zeros.
    static QString FormatDateString(const char* date);
    static QString GetDeviceNameString(ZKR4DeviceID id);
    // The model's bit file in the firmware folder, or "---" when missing.
    static QString GetFirmwarePath(ZKR4DeviceID id);
    static QString GetNewFirmwareDateString(ZKR4DeviceID id);
    static QString GetNewFirmwareNameString(ZKR4DeviceID id);
    // Why the bit file cannot go into a device of that model, or an empty
    // text when it can: it opens as a bit file, its design suits the model
    // and its header's configuration length is exactly what the file holds.
    static QString CheckBitfile(const QString& path, ZKR4DeviceID id);

    // The tools that must not run during an update, in the order they are
    // asked to quit.
    static const QStringList& ToolNames();

    // Starts the shutdown; replaceable so that tests never shut down.
    std::function<void(const QString& program, const QStringList& arguments)> launchShutdown;
    // Finds and quits the tools; tests narrow it to their own children.
    vyxplatform::NamedProcessQuitter toolQuitter;

    int updateState() const { return m_firmwareUpdateState; }
    CZKR4FirmwareInstallerThread* updateThread() const { return m_firmwareUpdateThread.get(); }
    QLabel* installedText() const { return m_installedText; }
    VyxComboBox* firmwarePopup() const { return m_firmwarePopup; }
    VyxPushButton* installButton() const { return m_installButton; }
    QLabel* infoText() const { return m_infoText; }
    QLabel* statusLabel() const { return m_statusLabel; }
    VyxProgressBar* progressBar() const { return m_progressBar; }

public slots:
    void InstallButtonClicked();
    void FirmwareMenuItemSelected(int index);
    void ShutDownButtonClicked();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetupUi();
    void RetranslateUi();
    // The one local ".bit" file a drag carries that suits the device, or an
    // empty path with the reason.
    QString DroppedBitfile(const QMimeData* data, QString& reason) const;
    // The device's record from a fresh scan; false when it is not found.
    bool ScanDeviceInfo(ZKR4DeviceInfo& info);
    // False when a tool kept running after the quit requests.
    bool QuitTools();
    void SetPaneSelectionEnabled(bool enabled);
    // The pane's look while an update runs.
    void ShowUpdateRunning();
    // The box of an update refused before anything reached the flash.
    void ShowRefusal(CZKR4FirmwareInstallerThread& thread);
    void EndUpdate(bool shutDown);
    void RunShutdown();

    std::unique_ptr<CZKR4FirmwareInstallerThread> m_firmwareUpdateThread;
    int m_firmwareUpdateState = kFirmwareUpdate_Idle;
    QString m_savedStatusStyle;
    QString m_updatePath;
    QString m_lastPhase;
    QMutex m_guard;
    QLabel* m_title = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_installedCaption = nullptr;
    QLabel* m_installedText = nullptr;
    QLabel* m_desiredCaption = nullptr;
    VyxComboBox* m_firmwarePopup = nullptr;
    VyxPushButton* m_installButton = nullptr;
    VyxPushButton* m_shutDownButton = nullptr;
    QLabel* m_infoText = nullptr;
    QLabel* m_statusLabel = nullptr;
    VyxProgressBar* m_progressBar = nullptr;
};
