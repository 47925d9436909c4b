// ConversionPane: the 3-2 pulldown pattern and offset, the pause mode of
// interlaced frames, and the colour space and gamma of YUV-RGB conversion.
#pragma once

#include <QMutex>

#include "basepane.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class ConversionPane : public BasePane {
    Q_OBJECT
public:
    ConversionPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                   ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void SetPulldownPattern(ZKR4PulldownPatternType pattern);
    void SetPulldownOffset(unsigned int offset);
    void SetPauseOnFullFrame(bool fullFrame);
    void SetColorSpace(ZKR4ColorSpaceType space);
    void SetGamma(ZKR4GammaType gamma);
    void SetEnableCustomLUTs(bool enable);

    VyxComboBox* patternCombo() const { return m_patternCombo; }
    QSpinBox* offsetSpinBox() const { return m_frameratePulldownOffsetSpinBox; }
    QRadioButton* fullFrameButton() const { return m_fullFrame; }
    QRadioButton* singleFieldButton() const { return m_singleField; }
    VyxComboBox* colorSpaceCombo() const { return m_colorSpaceCombo; }
    VyxComboBox* gammaCombo() const { return m_gammaCombo; }
    QLabel* customLutLabel() const { return m_customLutLabel; }
    QGroupBox* yuvGroup() const { return m_yuvGroup; }

public slots:
    void FrameratePulldownModePopup(int inItemIndex);
    void FrameratePulldownOffsetSpinBox(int value);
    void FullFrameSingleFieldSelect(bool inIsChecked);
    void ColorSpacePopup(int inItemIndex);
    void GammaPopup(int inItemIndex);

private:
    void SetupUi();
    void RetranslateUi();

    QMutex m_pauseGuard;
    // Held while the status update sets the offset box and the pause
    // buttons, so that their signals do not write the shown values back.
    QMutex m_updateGuard;
    // Device values already answered with one clamped write-back; -1 none.
    int64_t m_clampedOffset = -1;
    int64_t m_clampedPause = -1;
    QLabel* m_title = nullptr;
    QGroupBox* m_softwareGroup = nullptr;
    QGroupBox* m_yuvGroup = nullptr;
    QLabel* m_patternLabel = nullptr;
    QLabel* m_offsetLabel = nullptr;
    QLabel* m_pauseLabel = nullptr;
    QLabel* m_colorSpaceLabel = nullptr;
    QLabel* m_gammaLabel = nullptr;
    QLabel* m_customLutLabel = nullptr;
    VyxComboBox* m_patternCombo = nullptr;
    QSpinBox* m_frameratePulldownOffsetSpinBox = nullptr;
    QRadioButton* m_fullFrame = nullptr;
    QRadioButton* m_singleField = nullptr;
    VyxComboBox* m_colorSpaceCombo = nullptr;
    VyxComboBox* m_gammaCombo = nullptr;
};
