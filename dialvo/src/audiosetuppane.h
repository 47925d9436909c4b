// AudioSetupPane: the audio gain lock and the analog monitor level; the
// DBL audio box and the audio delay sliders are built but kept hidden.
#pragma once

#include <QMutex>

#include "basepane.h"

class QGroupBox;
class QLabel;
class QSlider;

class AudioSetupPane : public BasePane {
    Q_OBJECT
public:
    AudioSetupPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                   ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;

    // Unlike the slots below, these take the setting itself, write it to the model without trying
    // the guard and emit no Refresh.
    void SetAudioGainDisableSelect(bool disable);
    void SetDBLAudioEnable(bool enable);
    void SetAudioAnalogLevel(ZKR4AudioLevel level);
    // Both delays go to the model unclamped, whereas the sliders can only give -20 to 40.
    void SetAudioInputDelay(int delay);
    void SetAudioOutputDelay(int delay);

    VyxCheckBox* gainBox() const { return m_gainBox; }
    VyxCheckBox* dblBox() const { return m_dblBox; }
    VyxComboBox* levelCombo() const { return m_levelCombo; }
    QLabel* levelLabel() const { return m_levelLabel; }
    QGroupBox* delayGroup() const { return m_delayGroup; }
    QSlider* inputDelay() const { return m_inputDelay; }
    QSlider* outputDelay() const { return m_outputDelay; }

public slots:
    void AudioGainDisableSelect(int value);
    void EnableDBLAudio(int value);
    void AudioAnalogLevel(int index);
    void AudioInputDelaySlider(int value);
    void AudioOutputDelaySlider(int value);

private:
    void SetupUi();
    void RetranslateUi();

    // Taken through PaneGuard by UpdateStatus and by each slot except AudioAnalogLevel. The mutex
    // is not recursive, so a second try on the same thread fails instead of nesting, and that
    // failure is what stops a slot set off by UpdateStatus.
    QMutex m_guard;
    // The constructor fills these through SetupUi; the widgets belong to their Qt parents, so the
    // pane needs no deletes.
    QLabel* m_title = nullptr;
    QGroupBox* m_setupGroup = nullptr;
    QGroupBox* m_delayGroup = nullptr;
    VyxCheckBox* m_gainBox = nullptr;
    VyxCheckBox* m_dblBox = nullptr;
    QLabel* m_levelLabel = nullptr;
    VyxComboBox* m_levelCombo = nullptr;
    QLabel* m_inputLabel = nullptr;
    QLabel* m_outputLabel = nullptr;
    QLabel* m_inputValue = nullptr;
    QLabel* m_outputValue = nullptr;
    QLabel* m_inputUnit = nullptr;
    QLabel* m_outputUnit = nullptr;
    QSlider* m_inputDelay = nullptr;
    QSlider* m_outputDelay = nullptr;
};
