// PresetPane: named presets of the device's user settings, one file each in
// the device model's preset folder; save, load, delete, and a reset of the
// device to its default settings.
#pragma once

#include "basepane.h"

class QLabel;
class QListWidget;
class VyxPushButton;

class PresetPane : public BasePane {
    Q_OBJECT
public:
    PresetPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
               VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    // Writes the preset of that name and lists it; false (after telling the
    // user) when the name is refused or the file could not be written.
    bool SavePreset(const QString& name);
    void DeleteSelectedPreset();
    void LoadSelectedPreset();

    const QString& presetFolder() const { return m_folder; }
    QListWidget* presetList() const { return m_list; }
    VyxPushButton* saveButton() const { return m_saveButton; }
    VyxPushButton* loadButton() const { return m_loadButton; }
    VyxPushButton* deleteButton() const { return m_deleteButton; }
    VyxPushButton* resetButton() const { return m_resetButton; }

public slots:
    void AddPreset();
    void DeletePreset();
    void LoadPreset();
    void ResetToDefault();

private:
    void SetupUi();
    void RetranslateUi();
    bool CanDo2K() const;
    void ShowError(const QString& text);

    QString m_folder;
    QLabel* m_title = nullptr;
    QListWidget* m_list = nullptr;
    VyxPushButton* m_saveButton = nullptr;
    VyxPushButton* m_loadButton = nullptr;
    VyxPushButton* m_deleteButton = nullptr;
    VyxPushButton* m_resetButton = nullptr;
};
