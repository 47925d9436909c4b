/*
 * Shows and sets a device's analog output: which video source it carries, its signal type and the
 * audio pair being monitored. Each menu entry carries a number as item data. A user's choice goes
 * through a slot that turns this number into a register value, writes it to the model and emits
 * Refresh. In the other direction, UpdateStatus copies the device state back into the menus, and
 * Message takes selections and format changes from elsewhere in the program. InitUi has to fill
 * the menus before either path can find its entries.
 */
#include "analogoutpane.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

// Added to the output select value to form an entry's data: select 1 is stored as 3001, and
// AnlgOutFormatSelect subtracts the base again.
const int kAnalogTagBase = 3000;
// Data of the lone entry shown when there is nothing to choose; AnlgOutFormatSelect ignores it, so
// it never reaches the model.
const int kNoChoiceTag = 9000;
// The position in this table is the analog type value written to the model, so the order must not
// change. RGB-HV has to stay last because InitUi drops it by shortening the loop.
const char* const kTypeNames[] = {"Composite + Y/C", "Component (SMPTE)", "Component (Beta)", "Component (RGB)",
                                  "Component (RGB-HV)"};

bool LacksRgbHv(ZKR4DeviceID id) {
    switch (id) {
    case DEVICE_ID_WIV:
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_FENWY3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_WOV_PLUS:
    case DEVICE_ID_TULQXT:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
        return true;
    default:
        return false;
    }
}

}  // namespace

AnalogOutPane::AnalogOutPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                             ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void AnalogOutPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);
    m_group = new QGroupBox(this);
    m_group->setContentsMargins(5, 0, 5, 0);
    QVBoxLayout* inner = new QVBoxLayout(m_group);
    inner->setContentsMargins(15, 19, 15, 10);
    QHBoxLayout* row1 = new QHBoxLayout;
    row1->setSpacing(8);
    m_selectLabel = new QLabel(m_group);
    m_selectCombo = NewFixedCombo(m_group, 160);
    row1->addLayout(new VyxLabelAndControlLayout(m_selectLabel, m_selectCombo, 50));
    m_formatLabel = new QLabel(m_group);
    row1->addWidget(m_formatLabel);
    row1->addStretch();
    inner->addLayout(row1);
    QHBoxLayout* row2 = new QHBoxLayout;
    row2->setSpacing(30);
    m_typeLabel = new QLabel(m_group);
    m_typeCombo = NewFixedCombo(m_group, 160);
    row2->addLayout(new VyxLabelAndControlLayout(m_typeLabel, m_typeCombo, 50));
    m_monitorLabel = new QLabel(m_group);
    m_monitorCombo = new VyxComboBox(m_group);
    row2->addLayout(new VyxLabelAndControlLayout(m_monitorLabel, m_monitorCombo, 120));
    inner->addLayout(row2);
    inner->addStretch();
    layout->addWidget(m_group);
    layout->addStretch();
    // Comes last because it sets text on the labels, group and combos created above.
    RetranslateUi();
}

// Clears the three combos and leaves one placeholder in each, without item data. InitUi has to run
// afterwards to bring back the selectable entries.
void AnalogOutPane::RetranslateUi() {
    auto tr = [](const char* text) { return QCoreApplication::translate("AnalogOutUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("Analog Output"));
    m_group->setTitle(tr("Analog Output"));
    m_selectLabel->setText(tr("Select"));
    m_typeLabel->setText(tr("Format"));
    m_monitorLabel->setText(tr("Audio Monitor"));
    m_formatLabel->setText(tr("1080i29.97"));
    const std::pair<VyxComboBox*, const char*> placeholders[] = {
        {m_selectCombo, "Primary"}, {m_typeCombo, "Component (SMPTE)"}, {m_monitorCombo, "Ch 1-2"}};
    for (const auto& p : placeholders) {
        p.first->clear();
        p.first->addItem(tr(p.second));
    }
}

// The early return keeps a repeated InitUi from connecting the slots twice, which would write each
// choice twice. The activated signal fires on user action only, so filling the menus or refreshing
// them from UpdateStatus does not write to the device.
void AnalogOutPane::ConnectUi() {
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_selectCombo, &QComboBox::activated, this, &AnalogOutPane::AnlgOutFormatSelect));
    ok &= bool(connect(m_typeCombo, &QComboBox::activated, this, &AnalogOutPane::AnlgOutTypeSelect));
    ok &= bool(connect(m_monitorCombo, &QComboBox::activated, this, &AnalogOutPane::AnlgAudioMonitorPopup));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "AnalogOutPane::ConnectUi - failed";
}

void AnalogOutPane::InitAnalogOutMenu(VyxComboBox* combo) {
    const ZKR4DeviceInfo& info = GetBoardInfo();
    combo->clear();
    if (info.analogVideoOutputs > 0 && HasWidget36OrRateConvert()) {
        combo->addItem(QObject::tr("Primary"), kAnalogTagBase);
        combo->addItem(QObject::tr("Secondary"), kAnalogTagBase + 1);
    } else if (info.hdmiVideoOutputs > 0 && info.can4KVideo) {
        if (ZKR4DeviceCanDoWidget(DeviceID(), ZKR4WidgetID(64)))
            combo->addItem(QObject::tr("4K Quarter"), kAnalogTagBase + 9);
        // Quadrants 1 to 4 get the select values 5 to 8, so Quadrant 2 is stored as 3006.
        // UpdateStatus tests for the same range.
        for (int q = 1; q <= 4; q++)
            combo->addItem(QObject::tr("Quadrant %1").arg(q), kAnalogTagBase + 4 + q);
    } else {
        combo->addItem(QObject::tr("Analog Out"), kNoChoiceTag);
    }
}

void AnalogOutPane::InitUi() {
    ConnectUi();
    InitAnalogOutMenu(m_selectCombo);
    // Forgets the last quadrant reset, so UpdateStatus may write the reset once more.
    m_resetQuadrant = -1;
    m_typeCombo->clear();
    const int types = LacksRgbHv(DeviceID()) ? 4 : 5;
    for (int t = 0; t < types; t++)
        m_typeCombo->addItem(QObject::tr(kTypeNames[t]), t);
    SetCurrentItemWithVariant(m_typeCombo, int(GetModel().GetAnalogOutputType(true)));
    // Needed after the type menu is rebuilt, since the new entries do not yet reflect which types
    // the current format allows.
    SetupAnalogOutTypePopupWithFormat(GetDeviceState().videoFormat);
    m_monitorCombo->clear();
    const int pairs = CpSupport::IsChannelMapModel(DeviceID()) ? 8 : 4;
    // The data is the zero-based pair: p = 3 reads "Ch 7-8" and stores 3.
    for (int p = 0; p < pairs; p++)
        m_monitorCombo->addItem(QObject::tr("Ch %1-%2").arg(2 * p + 1).arg(2 * p + 2), p);
}

// Select value 1 takes the secondary format; any other, quadrants included, takes the primary one.
// The result then goes through the quarter-size conversion, so the ranges in
// ValidateAnalogOutputMenuItem apply to the converted format.
ZKR4VideoFormat AnalogOutPane::OutputFormat() {
    VirtualRegisterModel& model = GetModel();
    const ZKR4VideoFormat format = int(model.GetAnalogOutputSelect(true)) == 1
                                       ? model.GetSecondaryVideoFormat(true)
                                       : model.GetVideoFormat(true);
    return GetQuarterSizedVideoFormat(format);
}

// Tells whether a type can carry the current output format. Types 1 and 3 are accepted with any
// format; with format 32, types 0 and 2 pass as well but type 4 does not.
bool AnalogOutPane::ValidateAnalogOutputMenuItem(ZKR4AnalogType type) {
    const int f = int(OutputFormat());
    switch (int(type)) {
    case 0:
        return f >= 32 && f <= 37;
    case 2:
        return f == 32;
    case 4:
        return f >= 1 && f <= 30;
    default:
        return true;
    }
}

// The format argument is ignored: the check reads the format from the model.
void AnalogOutPane::SetupAnalogOutTypePopupWithFormat(ZKR4VideoFormat) { CheckAnalogOutFormatSelects(); }

void AnalogOutPane::CheckAnalogOutFormatSelects() {
    for (int t = 0; t <= 4; t++)
        m_typeCombo->setMatchingItemEnabled(t, ValidateAnalogOutputMenuItem(ZKR4AnalogType(t)), false);
    SetCurrentItemWithVariant(m_typeCombo, int(GetModel().GetAnalogOutputType(true)));
}

// The select must be written before the check, because OutputFormat reads it back from the model
// to decide which format limits the types.
void AnalogOutPane::SetAnlgOutFormatSelect(ZKR4OutputVideoSelect select) {
    GetModel().SetAnalogOutputSelect(select);
    GetModel().LockFormat();
    CheckAnalogOutFormatSelects();
}

void AnalogOutPane::SetAnlgOutTypeSelect(ZKR4AnalogType type) { GetModel().SetAnalogOutputType(type); }

void AnalogOutPane::SetAnlgAudioMonitorSelect(ZKR4AudioMonitorSelect select) {
    GetModel().SetAnalogMonitorOut(select);
}

void AnalogOutPane::AnlgOutFormatSelect(int index) {
    const int data = m_selectCombo->itemData(index).toInt();
    if (data == kNoChoiceTag)
        return;
    SetAnlgOutFormatSelect(ZKR4OutputVideoSelect(data - kAnalogTagBase));
    emit Refresh();
}

void AnalogOutPane::AnlgOutTypeSelect(int index) {
    SetAnlgOutTypeSelect(ZKR4AnalogType(m_typeCombo->itemData(index).toInt()));
    emit Refresh();
}

void AnalogOutPane::AnlgAudioMonitorPopup(int index) {
    GetModel().SetAnalogMonitorOut(ZKR4AudioMonitorSelect(m_monitorCombo->itemData(index).toInt()));
    emit Refresh();
}

// Works from the device state and brings the menus in line with it. It can also write to the
// device, when a model without 4K reports a quadrant.
void AnalogOutPane::UpdateStatus(StatusUpdateType) {
    DeviceState& s = GetDeviceState();
    int select = int(s.analogOutputSelect);
    if (GetBoardInfo().can4KVideo) {
        m_selectCombo->setEnabled(Is4KFormat(s.videoFormat));
    } else {
        m_selectCombo->setEnabled(true);
        // For example, a first report of 6 writes select 0 and remembers 6; a further 6 is not
        // written again, while a 7 is. Any value outside 5 to 8 clears the memory, so a later 6 is
        // answered anew.
        if (select >= 5 && select <= 8) {
            // A device that keeps the quadrant is answered once, not on every tick.
            s.analogOutputSelect = ZKR4OutputVideoSelect(0);
            const bool again = select == m_resetQuadrant;
            m_resetQuadrant = select;
            if (!again) {
                GetModel().SetAnalogOutputSelect(ZKR4OutputVideoSelect(0));
                GetModel().LockFormat();
                CheckAnalogOutFormatSelects();
            }
            // Makes the rest of this pass show the primary entry and format instead of the
            // rejected quadrant.
            select = 0;
        } else {
            m_resetQuadrant = -1;
        }
    }
    SetCurrentItemWithVariant(m_selectCombo, kAnalogTagBase + select);
    if (select == 1 && HasWidget36OrRateConvert())
        SetSecondaryOutFormatString(m_formatLabel, false);
    else
        SetPrimaryOutFormatString(m_formatLabel, false);
    SetCurrentItemWithVariant(m_typeCombo, int(s.analogOutputType));
    SetCurrentItemWithVariant(m_monitorCombo, int(GetModel().GetAnalogMonitorOut(true)));
    m_monitorCombo->setEnabled(true);
    m_monitorLabel->setEnabled(true);
}

// Here param is the plain select value, without the menu's tag base. A format change only rechecks
// the types and returns without Refresh, as no selection was written.
void AnalogOutPane::Message(CpMessage message, uint64_t param) {
    switch (message) {
    case kMsgFormatChanged:
        CheckAnalogOutFormatSelects();
        return;
    case kMsgAnalogOutSelect:
        SetAnlgOutFormatSelect(ZKR4OutputVideoSelect(param));
        break;
    case kMsgAnalogOutSecondary:
        SetAnlgOutFormatSelect(ZKR4OutputVideoSelect(1));
        break;
    default:
        return;
    }
    emit Refresh();
}
