#include "timecodepane.h"

#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextStream>
#include <QVBoxLayout>

#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4devicefeatures.h"

namespace {

const int kLtcPortSource = 254;

QHBoxLayout* CentredRow(std::initializer_list<QWidget*> widgets) {
    QHBoxLayout* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

}  // namespace

TimecodePane::TimecodePane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                           ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void TimecodePane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);
    m_inputGroup = new QGroupBox(this);
    QVBoxLayout* in = new QVBoxLayout(m_inputGroup);
    in->addSpacing(7);
    m_sourceCombo = new VyxComboBox(m_inputGroup);
    m_timecodeLabel = new QLabel(m_inputGroup);
    QHBoxLayout* row1 = new QHBoxLayout;
    row1->addStretch();
    row1->addWidget(m_sourceCombo);
    row1->addSpacing(7);
    row1->addWidget(m_timecodeLabel);
    row1->addStretch();
    in->addLayout(row1);
    m_userBitsBox = new VyxCheckBox(m_inputGroup);
    m_userBitsLabel = new QLabel(m_inputGroup);
    in->addLayout(CentredRow({m_userBitsBox, m_userBitsLabel}));
    in->addStretch();
    layout->addWidget(m_inputGroup);
    layout->addSpacing(10);

    m_outputGroup = new QGroupBox(this);
    QVBoxLayout* out = new QVBoxLayout(m_outputGroup);
    out->addSpacing(7);
    m_useQtBox = new VyxCheckBox(m_outputGroup);
    m_burnInLabel = new QLabel(m_outputGroup);
    m_burnInCombo = new VyxComboBox(m_outputGroup);
    QHBoxLayout* row3 = new QHBoxLayout;
    row3->addStretch();
    row3->addWidget(m_useQtBox);
    row3->addSpacing(100);
    row3->addLayout(new VyxLabelAndControlLayout(m_burnInLabel, m_burnInCombo, 120));
    row3->addStretch();
    out->addLayout(row3);
    m_offsetLabel = new QLabel(m_outputGroup);
    m_offsetField = new QLineEdit(m_outputGroup);
    m_offsetField->setMinimumWidth(90);
    m_offsetField->setMaximumWidth(90);
    m_offsetField->setMaxLength(11);
    m_offsetField->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9\\.:;]{0,11}"), m_offsetField));
    m_rateCombo = new VyxComboBox(m_outputGroup);
    QHBoxLayout* row4 = new QHBoxLayout;
    row4->addStretch();
    row4->addLayout(new VyxLabelAndControlLayout(m_offsetLabel, m_offsetField, 124));
    row4->addSpacing(130);
    row4->addWidget(m_rateCombo);
    row4->addStretch();
    out->addLayout(row4);
    out->addStretch();
    layout->addWidget(m_outputGroup, 1);
    layout->addStretch();
    RetranslateUi();
}

void TimecodePane::RetranslateUi() {
    m_title->setText(tr("Timecode"));
    m_inputGroup->setTitle(tr("Input"));
    m_outputGroup->setTitle(tr("Output"));
    m_timecodeLabel->setText("--:--:--:--");
    m_userBitsBox->setText(tr("User bits:"));
    m_userBitsLabel->setText("-- -- -- --");
    m_burnInLabel->setText(tr("Timecode Burn-In"));
    m_useQtBox->setText(tr("Use QT Timecode"));
    m_offsetLabel->setText(tr("Timecode Offset"));
    m_offsetField->setPlaceholderText("00:00:00:00");
    m_sourceCombo->clear();
    m_burnInCombo->clear();
    m_rateCombo->clear();
}

void TimecodePane::ConnectUi() {
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_sourceCombo, &QComboBox::activated, this, &TimecodePane::InTimecodeSourcePopup));
    ok &= bool(connect(m_userBitsBox, &QCheckBox::stateChanged, this, &TimecodePane::InTCUserBitsCheckBox));
    ok &= bool(connect(m_rateCombo, &QComboBox::activated, this, &TimecodePane::OutTCRateTypePopup));
    ok &= bool(connect(m_offsetField, &QLineEdit::editingFinished, this, &TimecodePane::OutTCOffsetText));
    ok &= bool(connect(m_burnInCombo, &QComboBox::activated, this, &TimecodePane::OutTCBurnInModePopup));
    ok &= bool(connect(m_useQtBox, &QCheckBox::stateChanged, this, &TimecodePane::OutUseQTCheckBox));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "TimecodePane::ConnectUi - failed";
}

void TimecodePane::InitUi() {
    ConnectUi();
    m_lastInput = {0, 0, 0};
    m_inputGroup->setVisible(ZKR4DeviceCanDoCapture(DeviceID()));
    InitTimecodeSourcePopup();
    InitTimecodeTypePopup();
    SetupTimecodeBurnInPopup();
    UpdateOutputTimecodeDisplay();
}

void TimecodePane::InitTimecodeSourcePopup() {
    m_sourceCombo->clear();
    m_sourceCombo->addItem(tr("RP188  LTC"), 0);
    m_sourceCombo->addItem(tr("RP188  VITC 1"), 1);
    m_sourceCombo->addItem(tr("RP188  VITC 2"), 2);
    if (GetBoardInfo().canLTCIn)
        m_sourceCombo->addItem(tr("LTC Port"), kLtcPortSource);
}

void TimecodePane::InitTimecodeTypePopup() {
    m_rateCombo->clear();
    const std::pair<const char*, int> rates[] = {{"24 fps", 1}, {"25 fps", 2}, {"30 fps", 3}, {"30 fps DF", 4},
                                                 {"50 fps", 6}, {"60 fps", 7}, {"60 fps DF", 8}};
    for (const auto& r : rates)
        m_rateCombo->addItem(tr(r.first), r.second);
}

void TimecodePane::SetupTimecodeBurnInPopup() {
    m_burnInCombo->clear();
    m_burnInCombo->addItem(tr("Off"), 0);
    m_burnInCombo->addItem(tr("Timecode"), 1);
    switch (int(GetDeviceState().timecodeBurnInMode)) {
    case 2:
        m_burnInCombo->addItem(tr("User Bits"), 2);
        break;
    case 3:
        m_burnInCombo->addItem(tr("Frame Count"), 3);
        break;
    case 4:
        m_burnInCombo->addItem(tr("Quick Time"), 4);
        break;
    default:
        break;
    }
    m_burnInLabel->setVisible(true);
    m_burnInCombo->setVisible(true);
}

void TimecodePane::UpdateOutputTimecodeDisplay() {
    VirtualRegisterModel& model = GetModel();
    const TimecodeFormat type = TimecodeFormat(model.GetOutputTimecodeType(true));
    CRP188 offset(model.GetOutputTimecodeOffset(true), type);
    std::string text;
    offset.GetRP188Str(text);
    const QString shown = QString::fromStdString(text);
    if (m_offsetField->text() != shown)
        m_offsetField->setText(shown);
}

void TimecodePane::OutTCOffsetText() {
    VirtualRegisterModel& model = GetModel();
    const TimecodeFormat type = TimecodeFormat(model.GetOutputTimecodeType(true));
    QString text = m_offsetField->text();
    text.replace('.', " 0").replace(':', " 0").replace(';', " 0");
    QTextStream stream(&text);
    stream.setIntegerBase(10);  // "030" is thirty, not octal
    uint32_t v[4] = {0, 0, 0, 0};
    int n = 0;
    while (n < 4) {
        stream.skipWhiteSpace();
        if (stream.atEnd())
            break;
        quint32 value = 0;
        stream >> value;
        if (stream.status() != QTextStream::Ok)
            break;
        v[n++] = value;
    }
    if (n == 0) {
        qDebug() << "TimecodePane::OutTCOffsetText failed to read frames";
    } else {
        uint32_t hms[4] = {0, 0, 0, 0};  // hours, minutes, seconds, frames
        for (int i = 0; i < n; i++)
            hms[4 - n + i] = v[i];
        CRP188 timecode(hms[3], hms[2], hms[1], hms[0], type);
        uint32_t frames = 0;
        if (timecode.GetFrameCount(frames))
            model.SetOutputTimecodeOffset(frames);
    }
    UpdateOutputTimecodeDisplay();
    emit Refresh();
}

void TimecodePane::InTimecodeSourcePopup(int index) {
    GetModel().SetRP188Source(RP188SourceSelect(m_sourceCombo->itemData(index).toInt()));
    emit Refresh();
}

void TimecodePane::InTCUserBitsCheckBox(int) {
    GetModel().SetTCUserBits(m_userBitsBox->isChecked());
    emit Refresh();
}

void TimecodePane::OutTCRateTypePopup(int index) {
    GetModel().SetOutputTimecodeType(uint32_t(m_rateCombo->itemData(index).toInt()));
    emit Refresh();
}

void TimecodePane::OutTCBurnInModePopup(int index) {
    GetModel().SetTimecodeBurnInMode(ZKR4TimecodeBurnInModeType(m_burnInCombo->itemData(index).toInt()));
    emit Refresh();
}

void TimecodePane::OutUseQTCheckBox(int) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetUseQTTimecode(m_useQtBox->isChecked());
    emit Refresh();
}

void TimecodePane::SetTimecodeSource(RP188SourceSelect source) { GetModel().SetRP188Source(source); }
void TimecodePane::SetTCUserBits(bool enable) { GetModel().SetTCUserBits(enable); }
void TimecodePane::SetOutputRP188Type(TimecodeFormat type) { GetModel().SetOutputTimecodeType(uint32_t(type)); }
void TimecodePane::SetOutputRP188FrameCount(int frames) { GetModel().SetOutputTimecodeOffset(uint32_t(frames)); }
void TimecodePane::SetTimecodeBurnInMode(ZKR4TimecodeBurnInModeType mode) { GetModel().SetTimecodeBurnInMode(mode); }
void TimecodePane::SetUseQTTimecode(bool enable) { GetModel().SetUseQTTimecode(enable); }

void TimecodePane::Message(CpMessage, uint64_t) {}

void TimecodePane::UpdateStatus(StatusUpdateType) {
    VirtualRegisterModel& model = GetModel();
    const DeviceState& s = GetDeviceState();
    RP188_STRUCT reg = {0, 0, 0};
    const bool read = model.GetRP188(ZKR4_CHANNEL1, &reg);
    CRP188 input(reg, TimecodeFormat(0));
    const bool valid = read && (reg.DBB & (1u << 17));
    const bool fresh = valid && !(reg.Low == m_lastInput.Low && reg.High == m_lastInput.High);
    if (valid)
        m_lastInput = reg;

    const int type = int(model.GetOutputTimecodeType(true));
    SetCurrentItemWithVariant(m_rateCombo, type);
    const bool userBits = model.GetTCUserBits();
    SetCheckBoxIfNotEqual(m_userBitsBox, userBits);

    const int select = int(s.inputVideoSelect);
    const bool known = select >= 0 && select < kMaxInputs && s.inputVideoFormat[select] != 0;
    if (valid && (known || (reg.DBB >> 24) == 0xFE)) {
        std::string text;
        input.GetRP188Str(text);
        SetTextIfNotEqual(m_timecodeLabel, QString("%1  %2").arg(QString::fromStdString(text)).arg(input.GetFieldID()));
        m_timecodeLabel->setStyleSheet(FormatLabelAttributes(fresh ? kItemStateNormal : kItemStateMismatch));
        if (userBits) {
            m_userBitsBox->setText(tr("VFR:"));
            SetTextIfNotEqual(m_userBitsLabel, QString("%1 %2 fps  %3 %4")
                                                   .arg(input.BinaryGroup(4))
                                                   .arg(input.BinaryGroup(3))
                                                   .arg((reg.Low >> 5) & 1)
                                                   .arg((reg.Low >> 4) & 1));
        } else {
            m_userBitsBox->setText(tr("User Bits:"));
            std::string bits;
            input.GetRP188UserBitsStr(bits);
            SetTextIfNotEqual(m_userBitsLabel, QString::fromStdString(bits));
        }
    } else {
        SetTextIfNotEqual(m_timecodeLabel, "--:--:--:--");
        m_timecodeLabel->setStyleSheet(FormatLabelAttributes(kItemStateDisabled));
        SetTextIfNotEqual(m_userBitsLabel, QString());
    }

    SetCurrentItemWithVariant(m_burnInCombo, int(s.timecodeBurnInMode));
    SetCurrentItemWithVariant(m_rateCombo, type);
    SetCurrentItemWithVariant(m_sourceCombo, int(model.GetRP188Source(true)));
    const bool useQt = model.GetUseQTTimecode(false);
    {
        PaneGuard guard(m_guard);
        if (guard.held())
            SetCheckBoxIfNotEqual(m_useQtBox, useQt);
    }
    m_rateCombo->setEnabled(!useQt);
    m_offsetField->setEnabled(!useQt);
    if (!m_offsetField->isModified())
        UpdateOutputTimecodeDisplay();
}
