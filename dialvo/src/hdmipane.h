// HdmiPane: the HDMI output's picture, protocol, stereo packing, colour
// space, audio and RGB range, and the HDMI input's range and audio.
#pragma once

#include "basepane.h"

class QGroupBox;
class QLabel;

// Three groups of methods share the combo boxes declared at the end: the BasePane overrides, the
// setters that take a typed device value, and the slots that take a plain integer index.
class HdmiPane : public BasePane {
    Q_OBJECT
public:
    HdmiPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
             VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void InitHDMIOutMenu(VyxComboBox* combo);
    void SetHdmiOutStereoSelect(HDMIOutStereoSelect select);
    void SetHdmiOutAudioChannels(ZKR4HDMIAudioChannels channels);
    void SetHdmiOutAudioChannelMap(unsigned int map, ZKR4HDMIAudioChannels channels);
    void SetHdmiOutProtocol(HDMIOutProtocolMode mode);
    void SetHdmiOutColorSpace(HDMIOutColorSpaceMode mode);
    void SetHdmiOutRange(ZKR4HDMIRange range);
    void SetHdmiInRange(ZKR4HDMIRange range);
    // The input has two separate audio settings: this one takes a channel count, and the next one
    // takes the channel pair.
    void SetHdmiInAudioChannelCount(ZKR4HDMIAudioChannels count);
    void SetHdmiInAudioChannels(ZKR4AudioChannelPair pair);

    // The accessors hand out the pane's own widgets, not copies, so a change made through one
    // shows in the pane. Each returns null until the member behind it has been set.
    VyxComboBox* outSelectCombo() const { return m_outSelect; }
    VyxComboBox* protocolCombo() const { return m_protocol; }
    VyxComboBox* stereoCombo() const { return m_stereo; }
    VyxComboBox* colorSpaceCombo() const { return m_colorSpace; }
    VyxComboBox* outAudioCombo() const { return m_outAudio; }
    VyxComboBox* outRangeCombo() const { return m_outRange; }
    VyxComboBox* inRangeCombo() const { return m_inRange; }
    VyxComboBox* inAudioCombo() const { return m_inAudio; }
    QGroupBox* inputGroup() const { return m_inputGroup; }
    QLabel* inAudioLabel() const { return m_inAudioLabel; }
    QLabel* outFormatLabel() const { return m_outFormat; }

public slots:
    // An index is a position in a combo box, not a device value, so code that already holds an
    // enum value belongs with the setters above. These names do not follow Qt's on_object_signal
    // pattern, so connectSlotsByName does not wire them; each needs an explicit connection.
    void HdmiOutFormatSelect(int index);
    void HdmiOutStereoSelect(int index);
    void HdmiOutAudioChannelsSelect(int index);
    void HdmiOutProtocolSelect(int index);
    void HdmiOutColorSpaceSelect(int index);
    void HdmiOutRange(int index);
    void HdmiInRange(int index);
    void HdmiInAudioChannelsSelect(int index);

private:
    void SetupUi();
    void RetranslateUi();
    bool HasNoInputAudioSelection() const;

    // The quadrant select last reset to primary; a device that keeps
    // reporting it is not written again on every tick.
    int m_resetQuadrant = -1;
    // The null initialisers take effect before the constructor body runs, so a widget pointer read
    // too early is null, not garbage.
    QLabel* m_title = nullptr;
    QGroupBox* m_outputGroup = nullptr;
    QGroupBox* m_inputGroup = nullptr;
    QLabel* m_selectLabel = nullptr;
    QLabel* m_protocolLabel = nullptr;
    QLabel* m_stereoLabel = nullptr;
    QLabel* m_colorSpaceLabel = nullptr;
    QLabel* m_outAudioLabel = nullptr;
    QLabel* m_outRangeLabel = nullptr;
    QLabel* m_detectLabel = nullptr;
    QLabel* m_inRangeLabel = nullptr;
    QLabel* m_inAudioLabel = nullptr;
    QLabel* m_outFormat = nullptr;
    QLabel* m_inFormat = nullptr;
    VyxComboBox* m_outSelect = nullptr;
    VyxComboBox* m_protocol = nullptr;
    VyxComboBox* m_stereo = nullptr;
    VyxComboBox* m_colorSpace = nullptr;
    VyxComboBox* m_outAudio = nullptr;
    VyxComboBox* m_outRange = nullptr;
    VyxComboBox* m_inRange = nullptr;
    VyxComboBox* m_inAudio = nullptr;
};
