/*
 * Shows and changes the HDMI output and input settings of the device. The constructor lays out the
 * widgets with placeholders, and InitUi fills the popups according to the device's features and
 * must run before the pane is used. Each slot decodes the chosen entry's item data, writes it to
 * the device and emits Refresh; UpdateStatus encodes the DeviceState the same way to find the
 * entry to show. The encoding is therefore shared: output selections are offset by kHdmiTagBase,
 * and audio entries combine channel count and channel choice in one number.
 */
#include "hdmipane.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4devicefeatures.h"

namespace {

// Item data of the output popup is this base plus the ZKR4OutputVideoSelect value: 2000 is
// Primary, 2001 Secondary, 2005 to 2008 the quadrants.
const int kHdmiTagBase = 2000;
const int kNoOutputTag = 9000;

// One popup entry. For a separator the text is not used.
struct Entry {
    const char* text;
    int data;  // kSeparator: a separator
};
// Must differ from every real item value, or that entry would turn into a separator.
const int kSeparator = -4242;

// Clears first, so it replaces placeholders and the entries of an earlier InitUi. Separators are
// enabled or disabled at the end, once all entries exist.
void Fill(VyxComboBox* combo, std::initializer_list<Entry> entries) {
    combo->clear();
    for (const Entry& e : entries) {
        // 1000 lies beyond the end and is clamped, so the separator goes after the entries added
        // so far.
        if (e.data == kSeparator)
            combo->insertSeparator(1000);
        else
            combo->addItem(QObject::tr(e.text), e.data);
    }
    EnableAllButSeparators(combo);
}

// No automatic spacing: the gaps in a row come only from the spacings and stretches the caller
// adds. The row has no parent until it is added to a layout.
QHBoxLayout* Row() {
    QHBoxLayout* row = new QHBoxLayout;
    row->setSpacing(0);
    return row;
}

}  // namespace

HdmiPane::HdmiPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                   ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void HdmiPane::SetupUi() {
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 0, 15, 15);
    layout->setSpacing(5);
    m_title = new QLabel(this);
    m_title->setStyleSheet("font: 16px");
    layout->addWidget(m_title, 0, Qt::AlignHCenter | Qt::AlignVCenter);

    m_outputGroup = new QGroupBox(this);
    QVBoxLayout* out = new QVBoxLayout(m_outputGroup);
    out->setContentsMargins(15, 10, 15, 10);
    auto pair = [](QHBoxLayout* row, QLabel* label, VyxComboBox* combo, int labelWidth, int stretch) {
        row->addLayout(new VyxLabelAndControlLayout(label, combo, labelWidth), stretch);
    };
    // Takes the member pointers by reference and sets them, so each call creates one label and
    // popup pair for the pane.
    auto make = [this](QLabel*& label, VyxComboBox*& combo, QWidget* parent) {
        label = new QLabel(parent);
        combo = new VyxComboBox(parent);
    };
    make(m_selectLabel, m_outSelect, m_outputGroup);
    m_outSelect->setMinimumWidth(130);
    m_outSelect->setMaximumWidth(130);
    make(m_protocolLabel, m_protocol, m_outputGroup);
    m_protocol->setMaximumWidth(110);
    make(m_stereoLabel, m_stereo, m_outputGroup);
    m_stereo->setFixedWidth(130);
    make(m_colorSpaceLabel, m_colorSpace, m_outputGroup);
    m_colorSpace->setMaximumWidth(110);
    make(m_outAudioLabel, m_outAudio, m_outputGroup);
    m_outAudio->setFixedWidth(130);
    make(m_outRangeLabel, m_outRange, m_outputGroup);
    m_outRange->setMaximumWidth(110);
    m_outFormat = new QLabel(m_outputGroup);

    QHBoxLayout* row1 = Row();
    pair(row1, m_selectLabel, m_outSelect, 60, 0);
    row1->addSpacing(8);
    row1->addWidget(m_outFormat);
    row1->addStretch();
    pair(row1, m_protocolLabel, m_protocol, 90, 1);
    out->addLayout(row1);
    QHBoxLayout* row2 = Row();
    pair(row2, m_stereoLabel, m_stereo, 60, 0);
    row2->addStretch();
    pair(row2, m_colorSpaceLabel, m_colorSpace, 90, 1);
    out->addLayout(row2);
    QHBoxLayout* row3 = Row();
    pair(row3, m_outAudioLabel, m_outAudio, 60, 0);
    row3->addStretch();
    pair(row3, m_outRangeLabel, m_outRange, 90, 1);
    out->addLayout(row3);
    out->addStretch();
    layout->addWidget(m_outputGroup);
    layout->addSpacing(10);

    m_inputGroup = new QGroupBox(this);
    QVBoxLayout* in = new QVBoxLayout(m_inputGroup);
    in->setContentsMargins(15, 10, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(2, 1);
    m_detectLabel = new QLabel(m_inputGroup);
    m_inFormat = new QLabel(m_inputGroup);
    make(m_inRangeLabel, m_inRange, m_inputGroup);
    m_inRange->setMinimumWidth(90);
    m_inRange->setMaximumWidth(90);
    make(m_inAudioLabel, m_inAudio, m_inputGroup);
    m_inAudio->setFixedWidth(90);
    grid->addWidget(m_detectLabel, 0, 0);
    grid->addWidget(m_inFormat, 0, 1);
    grid->addLayout(new VyxLabelAndControlLayout(m_inRangeLabel, m_inRange, 110), 0, 3);
    grid->addLayout(new VyxLabelAndControlLayout(m_inAudioLabel, m_inAudio, 110), 1, 3);
    in->addLayout(grid);
    in->addStretch();
    layout->addWidget(m_inputGroup);
    layout->addStretch();

    // Must come after all widgets are created, because it dereferences them.
    RetranslateUi();
}

void HdmiPane::RetranslateUi() {
    // Hides QObject's tr in this method, so these texts use the "HdmiUi" translation context;
    // those set by Fill use "QObject".
    auto tr = [](const char* text) { return QCoreApplication::translate("HdmiUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("HDMI"));
    m_outputGroup->setTitle(tr("HDMI Output"));
    m_inputGroup->setTitle(tr("HDMI Input"));
    m_selectLabel->setText(tr("Select"));
    m_protocolLabel->setText(tr("Protocol"));
    m_stereoLabel->setText(tr("Stereo 3D"));
    m_colorSpaceLabel->setText(tr("Color Space"));
    m_outAudioLabel->setText(tr("Audio Ch"));
    m_outRangeLabel->setText(tr("RGB Range"));
    m_detectLabel->setText(tr("Video Detect:"));
    m_inRangeLabel->setText(tr("RGB Range"));
    m_inAudioLabel->setText(tr("Audio Selection"));
    m_outFormat->setText(tr("1080i29.97"));
    m_inFormat->setText(tr("1080i29.97"));
    const std::pair<VyxComboBox*, const char*> placeholders[] = {
        {m_outSelect, "Primary"}, {m_protocol, "Auto Detect"}, {m_colorSpace, "Auto Detect"},
        {m_outAudio, "2 Channels"}, {m_outRange, "SMPTE"}, {m_stereo, "Off"}, {m_inAudio, "1-2"},
        {m_inRange, "Full"}};
    // The placeholder entries have no item data. InitUi replaces them, so running this method
    // later would lose the real entries.
    for (const auto& p : placeholders) {
        p.first->clear();
        p.first->addItem(tr(p.second));
    }
}

void HdmiPane::ConnectUi() {
    // InitUi can run more than once; connecting again would make each choice write to the device
    // twice.
    if (isConnected())
        return;
    bool ok = true;
    // A popup emits activated for the user's choice only, so the selections UpdateStatus makes do
    // not come back as writes.
    ok &= bool(connect(m_outSelect, &QComboBox::activated, this, &HdmiPane::HdmiOutFormatSelect));
    ok &= bool(connect(m_stereo, &QComboBox::activated, this, &HdmiPane::HdmiOutStereoSelect));
    ok &= bool(connect(m_outAudio, &QComboBox::activated, this, &HdmiPane::HdmiOutAudioChannelsSelect));
    ok &= bool(connect(m_protocol, &QComboBox::activated, this, &HdmiPane::HdmiOutProtocolSelect));
    ok &= bool(connect(m_colorSpace, &QComboBox::activated, this, &HdmiPane::HdmiOutColorSpaceSelect));
    ok &= bool(connect(m_outRange, &QComboBox::activated, this, &HdmiPane::HdmiOutRange));
    ok &= bool(connect(m_inRange, &QComboBox::activated, this, &HdmiPane::HdmiInRange));
    ok &= bool(connect(m_inAudio, &QComboBox::activated, this, &HdmiPane::HdmiInAudioChannelsSelect));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "HdmiPane::ConnectUi - failed";
}


// True for the models on which InitUi hides the popup for the input's audio channels.
bool HdmiPane::HasNoInputAudioSelection() const {
    switch (DeviceID()) {
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_TULQ4KUFC:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
        return true;
    default:
        return false;
    }
}

// Builds the output choices from the board record and the widgets the device has. The item data
// must match what HdmiOutFormatSelect and UpdateStatus compute from kHdmiTagBase.
void HdmiPane::InitHDMIOutMenu(VyxComboBox* combo) {
    const ZKR4DeviceInfo& info = GetBoardInfo();
    combo->clear();
    // Without an HDMI output a single entry remains. Its tag lies outside the values built on
    // kHdmiTagBase, so it matches no output selection.
    if (info.hdmiVideoOutputs == 0) {
        combo->addItem(QObject::tr("HDMI Out"), kNoOutputTag);
        return;
    }
    combo->addItem(QObject::tr("Primary"), kHdmiTagBase);
    if (HasWidget36OrRateConvert())
        combo->addItem(QObject::tr("Secondary"), kHdmiTagBase + 1);
    // Devices without 4K video get neither the scaled 4K choices nor the quadrants, which is why
    // UpdateStatus has to replace a quadrant selection on them.
    if (!info.can4KVideo)
        return;
    // These two need widget 64; the quadrants below are offered on every 4K device.
    if (ZKR4DeviceCanDoWidget(DeviceID(), ZKR4WidgetID(64))) {
        combo->addItem(QObject::tr("4K 1/2 Framerate"), kHdmiTagBase + 10);
        combo->addItem(QObject::tr("4K Quarter"), kHdmiTagBase + 9);
    }
    // Quadrants 1 to 4 become the selections 5 to 8, so Quadrant 3 has the item data 2000 + 4 + 3
    // = 2007.
    for (int q = 1; q <= 4; q++)
        combo->addItem(QObject::tr("Quadrant %1").arg(q), kHdmiTagBase + 4 + q);
}

void HdmiPane::InitUi() {
    ConnectUi();
    // Forgets a quadrant reset made earlier, so that the next update may write the reset again.
    m_resetQuadrant = -1;
    InitHDMIOutMenu(m_outSelect);
    Fill(m_protocol, {{"Auto Detect", 0}, {"", kSeparator}, {"HDMI", 1}, {"DVI", 2}});
    Fill(m_colorSpace,
         {{"Auto Detect", 0}, {"", kSeparator}, {"RGBA 8Bit", 1}, {"RGB 10Bit", 2}, {"YCbCr 10Bit", 4}});
    Fill(m_outRange, {{"SMPTE", 0}, {"Full", 1}});
    // Audio data is 1000 times the channel setting plus the channel map: "2 Ch 5-6" is 0 and 2, "8
    // Ch 9-16" is 1 and 1, giving 1001. Models without a channel map get only the two settings
    // with map 0.
    if (IsChannelMapModel(DeviceID()))
        Fill(m_outAudio, {{"2 Ch 1-2", 0}, {"2 Ch 3-4", 1}, {"2 Ch 5-6", 2}, {"2 Ch 7-8", 3}, {"2 Ch 9-10", 4},
                          {"2 Ch 11-12", 5}, {"2 Ch 13-14", 6}, {"2 Ch 15-16", 7}, {"", kSeparator},
                          {"8 Ch 1-8", 1000}, {"8 Ch 9-16", 1001}});
    else
        Fill(m_outAudio, {{"2 Channels", 0}, {"8 Channels", 1000}});
    // The test is repeated in UpdateStatus, which leaves the stereo popup alone where it was never
    // filled.
    const bool stereo = ZKR4DeviceCanDoHDMIOutStereo(DeviceID());
    m_stereo->setVisible(stereo);
    m_stereoLabel->setVisible(stereo);
    if (stereo)
        Fill(m_stereo, {{"Off", 0}, {"Side by Side", 2}, {"Top Bottom", 3}});

    // The input group is hidden as a whole when there is no HDMI input, and its popups then keep
    // their placeholders.
    const bool input = GetBoardInfo().hdmiVideoInputs > 0;
    m_inputGroup->setVisible(input);
    if (!input)
        return;
    Fill(m_inRange, {{"SMPTE", 0}, {"Full", 1}});
    if (HasNoInputAudioSelection()) {
        m_inAudio->setVisible(false);
        // The label is blanked and not hidden, so it still takes its place in the layout. The
        // other branch restores both, in case InitUi runs for another model later.
        m_inAudioLabel->setText(" ");
    } else {
        Fill(m_inAudio, {{"2 Ch 1-2", 0}, {"2 Ch 3-4", 1}, {"2 Ch 5-6", 2}, {"2 Ch 7-8", 3}, {"", kSeparator},
                         {"8 Ch 1-8", 1000}});
        m_inAudio->setVisible(true);
        m_inAudioLabel->setText(tr("Audio Selection"));
    }
}

void HdmiPane::HdmiOutFormatSelect(int index) {
    // Taking off the base gives the selection back: 2001 becomes 1, the secondary format.
    SetHdmiOutFormatSelect(ZKR4OutputVideoSelect(m_outSelect->itemData(index).toInt() - kHdmiTagBase));
    emit Refresh();
}

void HdmiPane::HdmiOutStereoSelect(int index) {
    GetModel().SetHDMIOutStereoSelect(HDMIOutStereoSelect(m_stereo->itemData(index).toInt()));
    emit Refresh();
}

// Splits the combined number again: 1001 gives channel setting 1 and map 1, while 5 gives setting
// 0 and map 5.
void HdmiPane::HdmiOutAudioChannelsSelect(int index) {
    const unsigned data = m_outAudio->itemData(index).toUInt();
    const ZKR4HDMIAudioChannels channels = ZKR4HDMIAudioChannels(data / 1000);
    GetModel().SetHDMIOutAudioChannels(channels);
    // The map is written together with the channel setting it belongs to, because the same map
    // number means other channels for 2 and for 8: map 1 is 3-4 in one case and 9-16 in the other.
    GetModel().SetHDMIOutAudioChannelMap(channels, data % 1000);
    emit Refresh();
}

void HdmiPane::HdmiOutProtocolSelect(int index) {
    GetModel().SetHDMIOutProtocol(HDMIOutProtocolMode(m_protocol->itemData(index).toInt()));
    emit Refresh();
}

void HdmiPane::HdmiOutColorSpaceSelect(int index) {
    GetModel().SetHDMIOutColorSpaceModeCtrl(HDMIOutColorSpaceMode(m_colorSpace->itemData(index).toInt()));
    emit Refresh();
}

void HdmiPane::HdmiOutRange(int index) {
    GetModel().SetHDMIOutputRange(ZKR4HDMIRange(m_outRange->itemData(index).toInt()));
    emit Refresh();
}

void HdmiPane::HdmiInRange(int index) {
    GetModel().SetHDMIInputRange(ZKR4HDMIRange(m_inRange->itemData(index).toInt()));
    emit Refresh();
}

void HdmiPane::HdmiInAudioChannelsSelect(int index) {
    // Same encoding as for the output: 3 is setting 0 with pair 3, channels 7-8, and 1000 is
    // setting 1 with pair 0.
    const unsigned data = m_inAudio->itemData(index).toUInt();
    GetModel().SetHDMIInAudioChannelCount(ZKR4HDMIAudioChannels(data / 1000));
    GetModel().SetHDMIInAudioChannels(ZKR4AudioChannelPair(data % 1000));
    emit Refresh();
}

// The setters from here on forward one value to the model without emitting Refresh, unlike the
// slots above. Count and map or pair are separate here, so a caller that changes both makes two
// calls.
void HdmiPane::SetHdmiOutStereoSelect(HDMIOutStereoSelect select) { GetModel().SetHDMIOutStereoSelect(select); }
void HdmiPane::SetHdmiOutAudioChannels(ZKR4HDMIAudioChannels channels) {
    GetModel().SetHDMIOutAudioChannels(channels);
}
void HdmiPane::SetHdmiOutAudioChannelMap(unsigned int map, ZKR4HDMIAudioChannels channels) {
    GetModel().SetHDMIOutAudioChannelMap(channels, map);
}
void HdmiPane::SetHdmiOutProtocol(HDMIOutProtocolMode mode) { GetModel().SetHDMIOutProtocol(mode); }
void HdmiPane::SetHdmiOutColorSpace(HDMIOutColorSpaceMode mode) { GetModel().SetHDMIOutColorSpaceModeCtrl(mode); }
void HdmiPane::SetHdmiOutRange(ZKR4HDMIRange range) { GetModel().SetHDMIOutputRange(range); }
void HdmiPane::SetHdmiInRange(ZKR4HDMIRange range) { GetModel().SetHDMIInputRange(range); }
void HdmiPane::SetHdmiInAudioChannelCount(ZKR4HDMIAudioChannels count) {
    GetModel().SetHDMIInAudioChannelCount(count);
}
void HdmiPane::SetHdmiInAudioChannels(ZKR4AudioChannelPair pair) { GetModel().SetHDMIInAudioChannels(pair); }

// Copies the device state into the widgets, whatever the update type. On devices without 4K it can
// also write, to take back a quadrant selection that the popup does not offer.
void HdmiPane::UpdateStatus(StatusUpdateType) {
    DeviceState& s = GetDeviceState();
    const ZKR4DeviceInfo& info = GetBoardInfo();
    if (info.hdmiVideoOutputs > 0) {
        int select = int(s.hdmiOutputSelect);
        if (!info.can4KVideo) {
            // Selections 5 to 8 are the quadrants. The state is set to 0 as well as the device, so
            // code that reads it next sees Primary.
            if (select >= 5 && select <= 8) {
                s.hdmiOutputSelect = ZKR4OutputVideoSelect(0);
                // The reset is written once per quadrant value. With selection 6 the first update
                // stores 6 and writes 0; if the next update still finds 6, it only shows Primary
                // and does not write again. A change to 7 would cause one more write.
                const bool again = select == m_resetQuadrant;
                m_resetQuadrant = select;  // before the write, which may run a nested update
                if (!again)
                    SetHdmiOutFormatSelect(ZKR4OutputVideoSelect(0));
                select = 0;
            } else {
                // A selection outside the quadrants ends the episode, so a quadrant that turns up
                // later is reset again.
                m_resetQuadrant = -1;
            }
            m_outSelect->setEnabled(true);
        }
        SetCurrentItemWithVariant(m_outSelect, kHdmiTagBase + select);
        // Selection 1 is the secondary format, but only where a second path exists; in all other
        // cases the label shows the primary one.
        if (select == 1 && HasWidget36OrRateConvert())
            SetSecondaryOutFormatString(m_outFormat, true);
        else
            SetPrimaryOutFormatString(m_outFormat, true);
        SetCurrentItemWithVariant(m_outRange, int(s.hdmiOutputRange));
        SetCurrentItemWithVariant(m_colorSpace, int(s.hdmiOutColorSpaceModeCtrl));
        // Rebuilds the item data used by InitUi. The source is added only on channel map models,
        // since the others know just 0 and 1000 and a nonzero source would match no entry.
        int audio = 1000 * int(s.hdmiOutAudioChannels);
        if (IsChannelMapModel(DeviceID()))
            audio += int(s.hdmiOutAudioSource);
        SetCurrentItemWithVariant(m_outAudio, audio);
        SetCurrentItemWithVariant(m_protocol, int(s.hdmiOutProtocol));
        if (ZKR4DeviceCanDoHDMIOutStereo(DeviceID()))
            SetCurrentItemWithVariant(m_stereo, int(s.hdmiOutStereoSelect));
    }
    if (info.hdmiVideoInputs > 0) {
        SetCurrentItemWithVariant(m_inRange, int(s.hdmiInputRange));
        // Setting 0 with pair 2 gives 2, which selects "2 Ch 5-6".
        SetCurrentItemWithVariant(m_inAudio, 1000 * int(s.hdmiInAudioChannelCount) + int(s.hdmiInAudioChannels));
        SetInputVideoFormatString(m_inFormat, GetInputVideoSelectForType(kInputTypeHdmi));
    }
}

// Handles requests from other panes to change the HDMI output. Refresh is emitted only when the
// message was one of these two.
void HdmiPane::Message(CpMessage message, uint64_t param) {
    switch (message) {
    case kMsgHdmiOutSelect:
        // Here param is the selection itself, without kHdmiTagBase.
        SetHdmiOutFormatSelect(ZKR4OutputVideoSelect(param));
        break;
    case kMsgHdmiOutSecondary:
        // Selection 1 is the secondary output; param is ignored here, while FormatPane takes it
        // from the same message as the new secondary format.
        SetHdmiOutFormatSelect(ZKR4OutputVideoSelect(1));
        break;
    default:
        return;
    }
    emit Refresh();
}
