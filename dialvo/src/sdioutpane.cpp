#include "sdioutpane.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

QGridLayout* OutputGrid(QGroupBox* group) {
    QVBoxLayout* outer = new QVBoxLayout(group);
    outer->setContentsMargins(15, 17, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch();
    return grid;
}


}  // namespace

SdiOutPane::SdiOutPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                       ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void SdiOutPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);

    m_out1Group = new QGroupBox(this);
    QGridLayout* grid = OutputGrid(m_out1Group);
    m_select1Label = new QLabel(m_out1Group);
    m_out1Combo = NewFixedCombo(m_out1Group, 140);
    grid->addLayout(new VyxLabelAndControlLayout(m_select1Label, m_out1Combo, 90), 0, 0);
    m_out1Format = new QLabel(m_out1Group);
    grid->addWidget(m_out1Format, 0, 1);
    m_transportLabel = new QLabel(m_out1Group);
    m_transportCombo = NewFixedCombo(m_out1Group, 140);
    grid->addLayout(new VyxLabelAndControlLayout(m_transportLabel, m_transportCombo, 90), 1, 0);
    layout->addWidget(m_out1Group);
    layout->addSpacing(10);

    m_out2Group = new QGroupBox(this);
    grid = OutputGrid(m_out2Group);
    m_select2Label = new QLabel(m_out2Group);
    m_out2Combo = NewFixedCombo(m_out2Group, 140);
    grid->addLayout(new VyxLabelAndControlLayout(m_select2Label, m_out2Combo, 90), 0, 0);
    m_out2Format = new QLabel(m_out2Group);
    grid->addWidget(m_out2Format, 0, 1);
    layout->addWidget(m_out2Group, 1);
    layout->addStretch();

    RetranslateUi();
}

void SdiOutPane::RetranslateUi() {
    auto tr = [](const char* text) { return QCoreApplication::translate("SdiOutUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("SDI Output"));
    m_out1Group->setTitle(tr("SDI Out 1"));
    m_out2Group->setTitle(tr("SDI Out 2"));
    m_select1Label->setText(tr("Select"));
    m_select2Label->setText(tr("Select"));
    m_transportLabel->setText(tr("Transport"));
    m_out1Format->setText(tr("1080i29.97"));
    m_out2Format->setText(tr("1080i29.97"));
    const std::pair<VyxComboBox*, const char*> placeholders[] = {
        {m_out1Combo, "Primary"}, {m_transportCombo, "3Gb"}, {m_out2Combo, "Primary"}};
    for (const auto& p : placeholders) {
        p.first->clear();
        p.first->addItem(tr(p.second));
    }
}

void SdiOutPane::ConnectUi() {
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_out1Combo, &QComboBox::activated, this, &SdiOutPane::SDI1OutFormatSelect));
    ok &= bool(connect(m_out2Combo, &QComboBox::activated, this, &SdiOutPane::SDI2OutFormatSelect));
    ok &= bool(connect(m_transportCombo, &QComboBox::activated, this, &SdiOutPane::DualStreamTransportType));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "SdiOutPane::ConnectUi - failed";
}


bool SdiOutPane::CanSend3G() const { return ZKR4DeviceCanDo3GOut(DeviceID(), 0); }

void SdiOutPane::InitSelectMenu(VyxComboBox* combo, int base) {
    const ZKR4DeviceInfo& info = GetBoardInfo();
    combo->clear();
    combo->addItem(QObject::tr("Primary"), base);
    if (HasWidget36OrRateConvert())
        combo->addItem(QObject::tr("Secondary"), base + 1);
    if (info.canDualLink) {
        combo->addItem(QObject::tr("RGB-SMPTE"), base + 2);
        combo->addItem(QObject::tr("RGB-Full"), base + 3);
    }
    if (info.canRGBAlphaOut)
        combo->addItem(QObject::tr("Video+Key"), base + 4);
    if (info.canStereoOut)
        combo->addItem(QObject::tr("Stereo 3D"), base + 5);
}

void SdiOutPane::InitSDIOut1SelectMenu(VyxComboBox* combo) { InitSelectMenu(combo, kSdi1OutTagBase); }
void SdiOutPane::InitSDIOut2SelectMenu(VyxComboBox* combo) { InitSelectMenu(combo, kSdi2OutTagBase); }

void SdiOutPane::InitUi() {
    ConnectUi();
    const ZKR4DeviceInfo& info = GetBoardInfo();
    InitSDIOut1SelectMenu(m_out1Combo);
    const bool two = info.videoOutputs >= 2;
    const bool transport = two && CanSend3G();
    m_transportCombo->setVisible(transport);
    m_transportLabel->setVisible(transport);
    if (transport) {
        m_transportCombo->clear();
        if (info.can4KVideo)
            m_transportCombo->addItem(QObject::tr("Auto"), -1);
        m_transportCombo->addItem(QObject::tr("Dual Link"), 3);
        m_transportCombo->addItem(QObject::tr("3Gb"), 4);
    }
    m_out2Group->setVisible(two);
    if (two)
        InitSDIOut2SelectMenu(m_out2Combo);
    if (info.videoOutputs == 4) {
        m_out1Group->setTitle(tr("SDI 3 Output"));
        m_out2Group->setTitle(tr("SDI 4 Output"));
    } else {
        m_out1Group->setTitle(tr("SDI Output 1"));
        m_out2Group->setTitle(tr("SDI Output 2"));
    }
}

void SdiOutPane::SDIOutFormatSelect(int tag, ZKR4Channel channel) {
    ZKR4OutputVideoSelect select = ZKR4OutputVideoSelect(0);
    ZKR4RGBRangeMode range = GetDeviceState().sdiOutputRGBRange[0];
    TranslateTagToSdiOut(tag, select, range);
    if (channel == ZKR4_CHANNEL2)
        SetSDI2OutFormatSelect(select);
    else
        SetSDI1OutFormatSelect(select);
    if (int(select) == 2) {
        GetModel().SetSDIOutputRGBRange(ZKR4_CHANNEL1, range);
        GetModel().SetSDIOutputRGBRange(ZKR4_CHANNEL2, range);
    }
}

void SdiOutPane::SetSDIOutTranportType(ZKR4SDITransportType transport, ZKR4Channel channel) {
    VirtualRegisterModel& model = GetModel();
    model.SetSDIOutTransportType(channel, transport);
    if (int(transport) == 3)
        model.SetSDIOutputSelect(ZKR4_CHANNEL2, model.GetSDIOutputSelect(ZKR4_CHANNEL1, true));
}

void SdiOutPane::SetSDIOutputRGBRange(ZKR4RGBRangeMode range, ZKR4Channel) {
    GetModel().SetSDIOutputRGBRange(ZKR4_CHANNEL1, range);
    GetModel().SetSDIOutputRGBRange(ZKR4_CHANNEL2, range);
}

void SdiOutPane::SDI1OutFormatSelect(int index) {
    SDIOutFormatSelect(m_out1Combo->itemData(index).toInt(), ZKR4_CHANNEL1);
    emit Refresh();
}

void SdiOutPane::SDI2OutFormatSelect(int index) {
    SDIOutFormatSelect(m_out2Combo->itemData(index).toInt(), ZKR4_CHANNEL2);
    emit Refresh();
}

void SdiOutPane::DualStreamTransportType(int index) {
    SetSDIOutTranportType(ZKR4SDITransportType(m_transportCombo->itemData(index).toInt()), ZKR4_CHANNEL1);
    emit Refresh();
}

void SdiOutPane::UpdateStatus(StatusUpdateType) {
    const DeviceState& s = GetDeviceState();
    const ZKR4DeviceInfo& info = GetBoardInfo();
    const bool second = HasWidget36OrRateConvert();
    auto show = [&](int output, VyxComboBox* combo, QLabel* label) {
        int tag = 0;
        TranslateSdiOutToTag(s.sdiOutputSelect[output], s.sdiOutputRGBRange[output], ZKR4Channel(output), tag);
        SetCurrentItemWithVariant(combo, tag);
        if (int(s.sdiOutputSelect[output]) == 1 && second)
            SetSecondaryOutFormatString(label, false);
        else
            SetPrimaryOutFormatString(label, false);
    };
    show(0, m_out1Combo, m_out1Format);
    if (CanSend3G())
        SetCurrentItemWithVariant(m_transportCombo, int(s.sdiOutTransportType));
    if (info.videoOutputs >= 2)
        show(1, m_out2Combo, m_out2Format);
    if (info.can4KVideo) {
        const bool fourK = Is4KFormat(s.videoFormat);
        m_out1Group->setTitle(fourK ? tr("SDI 1-4 Output") : tr("SDI 3 Output"));
        m_out2Group->setTitle(fourK ? QString() : tr("SDI 4 Output"));
        m_out2Combo->setEnabled(!fourK);
    }
}

void SdiOutPane::Message(CpMessage message, uint64_t param) {
    switch (message) {
    case kMsgSdiOut1Secondary:
        SetSDI1OutFormatSelect(ZKR4OutputVideoSelect(1));
        break;
    case kMsgSdiOut2Secondary:
        SetSDI2OutFormatSelect(ZKR4OutputVideoSelect(1));
        break;
    case kMsgSdiOut1Transport:
        SetSDIOutTranportType(ZKR4SDITransportType(param), ZKR4_CHANNEL1);
        break;
    case kMsgSdiOut2Transport:
        SetSDIOutTranportType(ZKR4SDITransportType(param), ZKR4_CHANNEL2);
        break;
    case kMsgSdiOut1Select:
        SDIOutFormatSelect(int(param), ZKR4_CHANNEL1);
        break;
    case kMsgSdiOut2Select:
        SDIOutFormatSelect(int(param), ZKR4_CHANNEL2);
        break;
    default:
        return;
    }
    emit Refresh();
}
