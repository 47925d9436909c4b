// AnalogOutPane: the picture the analog video output carries, its signal
// type (only the ones that suit the output format enabled) and the audio
// monitor pair.
#pragma once

#include "basepane.h"

// Only pointers to these classes appear here, so the names are enough; code that calls their
// members has to include the Qt headers itself.
class QGroupBox;
class QLabel;

// The four overrides are virtual in BasePane, so a call through a BasePane pointer reaches this
// pane's versions.
class AnalogOutPane : public BasePane {
    Q_OBJECT
public:
    AnalogOutPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                  ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void InitAnalogOutMenu(VyxComboBox* combo);
    bool ValidateAnalogOutputMenuItem(ZKR4AnalogType type);
    void SetupAnalogOutTypePopupWithFormat(ZKR4VideoFormat format);
    void CheckAnalogOutFormatSelects();
    void SetAnlgOutFormatSelect(ZKR4OutputVideoSelect select);
    void SetAnlgOutTypeSelect(ZKR4AnalogType type);
    void SetAnlgAudioMonitorSelect(ZKR4AudioMonitorSelect select);

    // These return the pane's own pointers and not copies, so a change made through one shows in
    // the pane; each member is null until something is assigned to it.
    VyxComboBox* selectCombo() const { return m_selectCombo; }
    VyxComboBox* typeCombo() const { return m_typeCombo; }
    VyxComboBox* monitorCombo() const { return m_monitorCombo; }
    QLabel* formatLabel() const { return m_formatLabel; }

public slots:
    // Each takes one int, the shape QComboBox::activated delivers, so they can be connected to it
    // directly.
    void AnlgOutFormatSelect(int index);
    void AnlgOutTypeSelect(int index);
    void AnlgAudioMonitorPopup(int index);

private:
    void SetupUi();
    void RetranslateUi();
    ZKR4VideoFormat OutputFormat();

    // The quadrant select last reset to primary; see UpdateStatus.
    int m_resetQuadrant = -1;
    QLabel* m_title = nullptr;
    QGroupBox* m_group = nullptr;
    QLabel* m_selectLabel = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_monitorLabel = nullptr;
    QLabel* m_formatLabel = nullptr;
    VyxComboBox* m_selectCombo = nullptr;
    VyxComboBox* m_typeCombo = nullptr;
    VyxComboBox* m_monitorCombo = nullptr;
};
