// SdiOutPane: what SDI outputs 1 and 2 carry, the transport of a
// dual-stream output, and the format each output sends.
#pragma once

#include "basepane.h"

class QGroupBox;
class QLabel;

class SdiOutPane : public BasePane {
    Q_OBJECT
public:
    SdiOutPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
               VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void SDIOutFormatSelect(int tag, ZKR4Channel channel);
    void SetSDIOutTranportType(ZKR4SDITransportType transport, ZKR4Channel channel);
    void SetSDIOutputRGBRange(ZKR4RGBRangeMode range, ZKR4Channel channel);
    void InitSDIOut1SelectMenu(VyxComboBox* combo);
    void InitSDIOut2SelectMenu(VyxComboBox* combo);

    VyxComboBox* out1Combo() const { return m_out1Combo; }
    VyxComboBox* out2Combo() const { return m_out2Combo; }
    VyxComboBox* transportCombo() const { return m_transportCombo; }
    QLabel* out1Label() const { return m_out1Format; }
    QLabel* out2Label() const { return m_out2Format; }
    QGroupBox* out1Group() const { return m_out1Group; }
    QGroupBox* out2Group() const { return m_out2Group; }

public slots:
    void SDI1OutFormatSelect(int index);
    void SDI2OutFormatSelect(int index);
    void DualStreamTransportType(int index);

private:
    void SetupUi();
    void RetranslateUi();
    void InitSelectMenu(VyxComboBox* combo, int base);
    bool CanSend3G() const;

    QLabel* m_title = nullptr;
    QGroupBox* m_out1Group = nullptr;
    QGroupBox* m_out2Group = nullptr;
    QLabel* m_select1Label = nullptr;
    QLabel* m_select2Label = nullptr;
    QLabel* m_transportLabel = nullptr;
    QLabel* m_out1Format = nullptr;
    QLabel* m_out2Format = nullptr;
    VyxComboBox* m_out1Combo = nullptr;
    VyxComboBox* m_out2Combo = nullptr;
    VyxComboBox* m_transportCombo = nullptr;
};
