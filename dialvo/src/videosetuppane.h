// VideoSetupPane: the analog black level, p or psf for progressive formats,
// and the video-output filter of frame-rate families and geometries.
#pragma once

#include <QMutex>

#include "basepane.h"

// Forward declarations are enough for these Qt types because the header uses them only through
// pointers.
class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;

class VideoSetupPane : public BasePane {
    Q_OBJECT
public:
    VideoSetupPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                   ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;

    void SetAnalogBlackLevelSelect(ZKR4AnalogBlackLevel level);
    void SetUseProgressive(bool enable);
    void SetVideoOutFormatsSelect(unsigned int filter);

    // These accessors hand out the member pointers as they stand, with no lock and no null check.
    // The pointers start null, so a caller gets null until the widget has been assigned.
    QRadioButton* ire75Button() const { return m_ire75; }
    QRadioButton* ire0Button() const { return m_ire0; }
    QRadioButton* psfButton() const { return m_psf; }
    QRadioButton* pButton() const { return m_p; }
    QLabel* blackLevelLabel() const { return m_blackLabel; }
    QLabel* geometriesLabel() const { return m_geometriesLabel; }
    // The filter box of a bit (1, 2, 4, 16, 32 or 64), else null.
    VyxCheckBox* filterBox(uint32_t bit) const;
    QGroupBox* filterGroup() const { return m_filterGroup; }

public slots:
    void AnalogBlackLevelSelect(bool bChecked);
    void VideoOutFormatsSelect(int value);
    void UseProgressive(int value);

private:
    void SetupUi();
    void RetranslateUi();

    // A default QMutex is not recursive: a method that holds it must not call another that locks
    // it, or the thread blocks on itself.
    QMutex m_guard;
    QLabel* m_title = nullptr;
    QGroupBox* m_setupGroup = nullptr;
    QGroupBox* m_filterGroup = nullptr;
    QLabel* m_blackLabel = nullptr;
    QLabel* m_progressiveLabel = nullptr;
    QLabel* m_ratesLabel = nullptr;
    QLabel* m_geometriesLabel = nullptr;
    QRadioButton* m_ire75 = nullptr;
    QRadioButton* m_ire0 = nullptr;
    QRadioButton* m_psf = nullptr;
    QRadioButton* m_p = nullptr;
    QButtonGroup* m_progressiveGroup = nullptr;
    // Six boxes stand against the six bits that filterBox accepts. Value 8 is not among them, so a
    // filter with every box's bit set is 1 + 2 + 4 + 16 + 32 + 64 = 119, not 127.
    VyxCheckBox* m_rate2398 = nullptr;
    VyxCheckBox* m_rate24 = nullptr;
    VyxCheckBox* m_rate25 = nullptr;
    VyxCheckBox* m_geo2K = nullptr;
    VyxCheckBox* m_geoRed = nullptr;
    VyxCheckBox* m_geo4K = nullptr;
};
