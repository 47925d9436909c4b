// TimecodePane: the input timecode source with the timecode and user bits
// arriving there, and the output's burn-in mode, the "Use QT Timecode"
// switch and the offset and rate of the output timecode.
#pragma once

#include <QMutex>

#include "basepane.h"
#include "zkr4rp188.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class TimecodePane : public BasePane {
    Q_OBJECT
public:
    TimecodePane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                 VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void InitTimecodeSourcePopup();
    void InitTimecodeTypePopup();
    void SetupTimecodeBurnInPopup();
    void UpdateOutputTimecodeDisplay();
    void SetTimecodeSource(RP188SourceSelect source);
    void SetTCUserBits(bool enable);
    void SetOutputRP188Type(TimecodeFormat type);
    void SetOutputRP188FrameCount(int frames);
    void SetTimecodeBurnInMode(ZKR4TimecodeBurnInModeType mode);
    void SetUseQTTimecode(bool enable);

    VyxComboBox* sourceCombo() const { return m_sourceCombo; }
    VyxComboBox* burnInCombo() const { return m_burnInCombo; }
    VyxComboBox* rateCombo() const { return m_rateCombo; }
    QLineEdit* offsetField() const { return m_offsetField; }
    VyxCheckBox* useQtBox() const { return m_useQtBox; }
    VyxCheckBox* userBitsBox() const { return m_userBitsBox; }
    QLabel* timecodeLabel() const { return m_timecodeLabel; }
    QGroupBox* inputGroup() const { return m_inputGroup; }

public slots:
    void InTimecodeSourcePopup(int index);
    void InTCUserBitsCheckBox(int value);
    void OutTCRateTypePopup(int index);
    void OutTCOffsetText();
    void OutTCBurnInModePopup(int index);
    void OutUseQTCheckBox(int value);

private:
    void SetupUi();
    void RetranslateUi();

    RP188_STRUCT m_lastInput = {0, 0, 0};
    QMutex m_guard;
    QLabel* m_title = nullptr;
    QGroupBox* m_inputGroup = nullptr;
    QGroupBox* m_outputGroup = nullptr;
    VyxComboBox* m_sourceCombo = nullptr;
    QLabel* m_timecodeLabel = nullptr;
    VyxCheckBox* m_userBitsBox = nullptr;
    QLabel* m_userBitsLabel = nullptr;
    QLabel* m_burnInLabel = nullptr;
    VyxComboBox* m_burnInCombo = nullptr;
    VyxCheckBox* m_useQtBox = nullptr;
    QLabel* m_offsetLabel = nullptr;
    QLineEdit* m_offsetField = nullptr;
    VyxComboBox* m_rateCombo = nullptr;
};
