// LutPane: the colour lookup table the device applies: the standard gamma of
// the conversion pane, or a user LUT (a fixed curve, a linear or film-stream
// curve with gain and offset per channel, or a LUT text file from a short
// list of recent files).
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "basepane.h"

class QAbstractSpinBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;
class VyxPushButton;
class VyxSlider;

class LutPane : public BasePane {
    Q_OBJECT
public:
    LutPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
            VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void SetLutType(int type);
    void UpdateControlsForLutType(int type);
    void InitLutFilePopup();
    // Selects list entry index (-1 none) and loads its file; false when the
    // file could not be loaded, which leaves no file selected.
    bool SetUserLutFileIndex(int index);
    void ClearFileListMenu();
    void WriteLutFileListPreference();

    void SetGainSlider(int value, int control, VyxSlider* slider, QDoubleSpinBox* spin);
    void SetGainSpinBox(double value, int control, VyxSlider* slider, QDoubleSpinBox* spin);
    void SetOffsetSlider(int value, int control, VyxSlider* slider, QSpinBox* spin);
    void SetOffsetSpinBox(int value, int control, VyxSlider* slider, QSpinBox* spin);

    static void UpdateIfChanged(VyxSlider* slider, int value);
    static void UpdateIfChanged(QDoubleSpinBox* spin, double value);
    static void UpdateIfChanged(QSpinBox* spin, int value);
    static void UpdateLutTextColor(QAbstractSpinBox* spin, bool neutral);

    bool IsEnabledCustomLut();
    void SetEnableCustomLut(bool enable);
    void UpdateLutGraph();

    // The open-file dialog of "+": the chosen file, or empty when cancelled.
    std::function<QString(const QString& startFolder)> chooseFile;

    const QStringList& lutFiles() const { return m_lutFiles; }
    VyxComboBox* typeCombo() const { return m_typeCombo; }
    VyxComboBox* fileCombo() const { return m_fileCombo; }
    VyxPushButton* resetButton() const { return m_resetButton; }
    VyxPushButton* addButton() const { return m_addButton; }
    VyxPushButton* removeButton() const { return m_removeButton; }
    QLabel* notRgbLabel() const { return m_notRgbLabel; }
    // Channel 0 red, 1 green, 2 blue.
    VyxSlider* gainSlider(int channel) const { return m_rows[channel].gainSlider; }
    QDoubleSpinBox* gainSpinBox(int channel) const { return m_rows[channel].gainSpin; }
    VyxSlider* offsetSlider(int channel) const { return m_rows[channel].offsetSlider; }
    QSpinBox* offsetSpinBox(int channel) const { return m_rows[channel].offsetSpin; }

public slots:
    void LutSelectPopup(int val);
    void LutResetButton();
    void LutFileSelectPopup(int val);
    void LutFileAddButton();
    void LutFileRemoveButton();
    void RGainSlider(int val);
    void GGainSlider(int val);
    void BGainSlider(int val);
    void RGainSpinBox(double val);
    void GGainSpinBox(double val);
    void BGainSpinBox(double val);
    void ROffsetSlider(int val);
    void GOffsetSlider(int val);
    void BOffsetSlider(int val);
    void ROffsetSpinBox(int val);
    void GOffsetSpinBox(int val);
    void BOffsetSpinBox(int val);

private:
    struct ChannelRow {
        QLabel* gainLabel = nullptr;
        VyxSlider* gainSlider = nullptr;
        QDoubleSpinBox* gainSpin = nullptr;
        QLabel* offsetLabel = nullptr;
        VyxSlider* offsetSlider = nullptr;
        QSpinBox* offsetSpin = nullptr;
    };

    void SetupUi();
    void RetranslateUi();
    // Stores the row's gain or offset and downloads the user LUT.
    void StoreGain(int control, double gain);
    void StoreOffset(int control, int offset);
    void UploadUserLut();
    // Loads the file for entry index; on failure no entry stays selected.
    bool LoadLutFile(int index, const QString& path);

    QGridLayout* m_grid = nullptr;
    QVBoxLayout* m_leftColumn = nullptr;
    // Full paths of the recent LUT files, oldest first.
    QStringList m_lutFiles;
    QLabel* m_title = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_typeLabel = nullptr;
    VyxComboBox* m_typeCombo = nullptr;
    VyxPushButton* m_resetButton = nullptr;
    QLabel* m_filesLabel = nullptr;
    VyxComboBox* m_fileCombo = nullptr;
    VyxPushButton* m_addButton = nullptr;
    VyxPushButton* m_removeButton = nullptr;
    QLabel* m_notRgbLabel = nullptr;
    ChannelRow m_rows[3];
    // The user LUT type the controls' enabling was last set for.
    int m_controlsType = -1;
    // The stored type and gamma mode last answered with a write-back; the
    // same pair seen again is not written again. -1 none.
    int64_t m_answered = -1;
};
