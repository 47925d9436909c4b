// ControlPane: the default output, the test pattern (built-in patterns and
// the user's image files), the genlock reference, the playback timing, and
// a service menu on the title for the every-frame task mode.
#pragma once

#include <QMutex>

#include "basepane.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class VyxSpinBox;

class ControlPane : public BasePane {
    Q_OBJECT
public:
    ControlPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void SetDefaultOutputMode(DefaultVideoOutMode mode);
    void ClearTestPatternFileMenu();
    void InitTestPatternPopup();
    void SetTestPattern(int pattern);
    void SetDisplayReferenceSourceSelect(ReferenceSelect select);
    void SetHTimingSelect(int value);
    void SetVTimingSelect(int value);

    // The file the "Load File..." entry opens; an empty text is a cancelled
    // dialog. Replaceable so that tests need no dialog.
    std::function<QString(const QString& startFolder)> chooseFile;

    VyxComboBox* outputCombo() const { return m_outputCombo; }
    VyxComboBox* patternCombo() const { return m_patternCombo; }
    QRadioButton* freeRunButton() const { return m_freeRun; }
    QRadioButton* refInButton() const { return m_refIn; }
    QRadioButton* videoInButton() const { return m_videoIn; }
    VyxSpinBox* hTiming() const { return m_hTiming; }
    VyxSpinBox* vTiming() const { return m_vTiming; }
    QGroupBox* timingGroup() const { return m_timingGroup; }
    QLabel* referenceLabel() const { return m_refFormat; }
    QLabel* titleLabel() const { return m_title; }

public slots:
    void DefaultOutputPopup(int index);
    void TestPatternPopup(int index);
    void ReferenceSourceSelect(bool bChecked);
    void HTimingSelect(int value);
    void VTimingSelect(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetupUi();
    void RetranslateUi();
    void WriteTestPatternSettings();
    int AddCustomFile(const QString& path);
    void ServiceMenu(const QPoint& globalPos);

    QMutex m_guard;
    QLabel* m_title = nullptr;
    QGroupBox* m_outputGroup = nullptr;
    QGroupBox* m_timingGroup = nullptr;
    QLabel* m_outputLabel = nullptr;
    QLabel* m_patternLabel = nullptr;
    QLabel* m_genlockLabel = nullptr;
    QLabel* m_refFormat = nullptr;
    QLabel* m_inFormat = nullptr;
    QLabel* m_hLabel = nullptr;
    QLabel* m_vLabel = nullptr;
    VyxComboBox* m_outputCombo = nullptr;
    VyxComboBox* m_patternCombo = nullptr;
    QRadioButton* m_freeRun = nullptr;
    QRadioButton* m_refIn = nullptr;
    QRadioButton* m_videoIn = nullptr;
    VyxSpinBox* m_hTiming = nullptr;
    VyxSpinBox* m_vTiming = nullptr;
};
