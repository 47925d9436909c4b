// FormatPane: the primary (frame-buffer) format, its pixel format, RGB range
// and VANC mode, and on devices with a second output path the secondary
// format and the down, up and SD-to-SD converter modes.
#pragma once

#include "basepane.h"

class QGroupBox;
class QLabel;
class QCheckBox;

// Holds no format state of its own: the current values live in the DeviceState and the model
// passed to the constructor, and the widgets only mirror them.
class FormatPane : public BasePane {
    Q_OBJECT
public:
    FormatPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
               VirtualRegisterModel& model);

    // Can run again, for instance for another device; the popups are cleared before they are
    // filled.
    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    // Does nothing while a streaming application forbids the change or the output mode is 0.
    void SetPrimaryFormat(ZKR4VideoFormat format);
    // Not guarded like SetPrimaryFormat; the caller must pass a format the device can convert.
    void SetSecondaryFormat(ZKR4VideoFormat format);
    // The setters from here to SetIsoConvertMode emit no Refresh.
    void SetPixelFormat(TestPatternFormat format);
    void SetFrameBufferRGBRange(ZKR4RGB10Range range);
    void SetVANCMode(bool enable);
    void SetDownConvertMode(ZKR4DownConvertMode mode);
    void SetUpConvertMode(ZKR4UpConvertMode mode);
    void SetIsoConvertEnable(bool enable);
    void SetIsoConvertMode(ZKR4IsoConvertMode mode);
    // Does nothing when the secondary popup has no current entry.
    void ResetSecondaryFormatSelectionFromPrimaryFormat(ZKR4VideoFormat primary);

    // The accessors return widgets owned by the pane; callers must not delete them.
    VyxComboBox* primaryCombo() const { return m_primaryCombo; }
    VyxComboBox* pixelCombo() const { return m_pixelCombo; }
    VyxComboBox* rgbRangeCombo() const { return m_rgbRangeCombo; }
    VyxComboBox* secondaryCombo() const { return m_secondaryCombo; }
    VyxComboBox* downCombo() const { return m_downCombo; }
    VyxComboBox* upCombo() const { return m_upCombo; }
    VyxComboBox* isoCombo() const { return m_isoCombo; }
    QCheckBox* vancBox() const;
    QGroupBox* secondaryGroup() const { return m_secondaryGroup; }
    QLabel* messageLabel() const { return m_messageLabel; }

public slots:
    void PrimaryFormatSelect(int index);
    void PixelFormatPopup(int index);
    // The argument is unused; the box itself is read.
    void EnableVANCButton(int value);
    void FrameBufferRGBRange(int index);
    void SecondaryFormatSelect(int index);
    void FormatDownConvertPopup(int index);
    void FormatUpConvertPopup(int index);
    void FormatIsoConvertPopup(int index);

private:
    void SetupUi();
    void RetranslateUi();
    void SetupPrimaryFormatsPopup();
    // With adjust true this can change the device's secondary format as well as the list.
    void SetupSecondaryFormatsPopup(ZKR4VideoFormat primary, bool adjust);
    void AddPopupItemForFormat(ZKR4VideoFormat format, VyxComboBox* combo);
    // Leaves the popup unchanged when the candidate does not fit the primary.
    void AddSecondaryPopupItemForFormat(ZKR4VideoFormat candidate, ZKR4VideoFormat primary, VyxComboBox* combo);
    bool FormatChangeAllowed();

    // SetupUi creates the widgets as children of the pane or its groups, so Qt deletes them with
    // it and no destructor is needed.
    QLabel* m_title = nullptr;
    QGroupBox* m_primaryGroup = nullptr;
    QGroupBox* m_secondaryGroup = nullptr;
    QLabel* m_primaryLabel = nullptr;
    QLabel* m_pixelLabel = nullptr;
    QLabel* m_rgbRangeLabel = nullptr;
    QLabel* m_secondaryLabel = nullptr;
    QLabel* m_downLabel = nullptr;
    QLabel* m_upLabel = nullptr;
    QLabel* m_isoLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    VyxComboBox* m_primaryCombo = nullptr;
    VyxComboBox* m_pixelCombo = nullptr;
    VyxComboBox* m_rgbRangeCombo = nullptr;
    VyxComboBox* m_secondaryCombo = nullptr;
    VyxComboBox* m_downCombo = nullptr;
    VyxComboBox* m_upCombo = nullptr;
    VyxComboBox* m_isoCombo = nullptr;
    VyxCheckBox* m_vancBox = nullptr;
};
