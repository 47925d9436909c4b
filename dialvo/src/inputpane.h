// InputPane: the video input, how SDI input 1 is read, the analog input
// type, LTC on the reference connector, the audio input and its channel map.
#pragma once

#include "basepane.h"

class QGroupBox;
class QLabel;
class QVBoxLayout;

// The constructor leaves placeholder menus, so InitUi has to run before the combos offer real
// choices.
class InputPane : public BasePane {
    Q_OBJECT
public:
    InputPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
              VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    // This setter and the audio one below write to the model without emitting Refresh; a caller
    // outside the slots has to see to the update.
    void SetInputVideoSelect(ZKR4InputVideoSelect select);
    void SetInputAudioSelect(ZKR4InputAudioSelect select);
    void InitInputSelectMenu(VyxComboBox* combo);
    void InitSDIIn1SelectMenu(VyxComboBox* combo);
    void InitAudioInputPopup(VyxComboBox* combo);
    // Can change the stored channel map as well as the menu, when the old map does not fit the new
    // source.
    void UpdateAudioInputMapPopupWithSource(ZKR4InputAudioSelect select);
    void InitAudioSampleRatePopup(VyxComboBox* combo, QLabel* label);
    void SetInputAudioSampleRateSelect(AudioSampleRateEnum rate);
    void SetSDIInputRGBRange(ZKR4RGBRangeMode range, ZKR4Channel channel);
    void SetLTCOnRefInSelect(bool enable);
    void SetInputAudioMapSelect(ZKR4AudioMapSelect map);
    void SetInputAnalogFormatpSelect(ZKR4AnalogType type);

    // The widgets belong to their Qt parents, so callers must not delete them.
    VyxComboBox* sourceCombo() const { return m_sourceCombo; }
    VyxComboBox* sdiCombo() const { return m_sdiCombo; }
    VyxComboBox* analogCombo() const { return m_analogCombo; }
    VyxComboBox* ltcCombo() const { return m_ltcCombo; }
    VyxComboBox* audioCombo() const { return m_audioCombo; }
    VyxComboBox* mapCombo() const { return m_mapCombo; }
    VyxComboBox* rateCombo() const { return m_rateCombo; }
    QLabel* formatLabel() const { return m_formatLabel; }

public slots:
    // The slots take the row that was activated in their combo, not a register value.
    void InputVideoSelect(int index);
    void InputAudioSelect(int index);
    void InputAudioMapSelect(int index);
    void InputAudioSampleRateSelect(int index);
    void AnalogInputFormatSelect(int index);
    // Overloads the bool setter above. An int argument picks this one, which also emits Refresh,
    // so mind the argument's type.
    void SetLTCOnRefInSelect(int index);
    void SDIInFormatSelect(int index);

private:
    void SetupUi();
    void RetranslateUi();

    // Breakout value the audio menu was last built for; UpdateStatus compares it with the model's
    // to decide on a rebuild.
    uint32_t m_breakoutHardware = 0;
    QLabel* m_title = nullptr;
    QGroupBox* m_videoGroup = nullptr;
    QGroupBox* m_audioGroup = nullptr;
    // Kept because InitUi changes its margins once it knows whether the analog row is shown.
    QVBoxLayout* m_videoLayout = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QLabel* m_formatLabel = nullptr;
    QLabel* m_ltcLabel = nullptr;
    QLabel* m_sdiLabel = nullptr;
    QLabel* m_analogLabel = nullptr;
    QLabel* m_audioLabel = nullptr;
    QLabel* m_mapLabel = nullptr;
    QLabel* m_rateLabel = nullptr;
    VyxComboBox* m_sourceCombo = nullptr;
    VyxComboBox* m_ltcCombo = nullptr;
    VyxComboBox* m_sdiCombo = nullptr;
    VyxComboBox* m_analogCombo = nullptr;
    VyxComboBox* m_audioCombo = nullptr;
    VyxComboBox* m_mapCombo = nullptr;
    VyxComboBox* m_rateCombo = nullptr;
};
