#include "videosetuppane.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "vyxcontrols.h"

namespace {

const uint32_t kBit2398 = 1, kBit24 = 2, kBit25 = 4, kBitRed = 16, kBit2K = 32, kBit4K = 64;


QGridLayout* GroupGrid(QGroupBox* group, int top, int vspacing) {
    QVBoxLayout* outer = new QVBoxLayout(group);
    outer->setContentsMargins(15, top, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(vspacing);
    grid->setColumnStretch(2, 1);
    outer->addLayout(grid);
    outer->addStretch();
    return grid;
}

}  // namespace

VideoSetupPane::VideoSetupPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                               ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void VideoSetupPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);

    m_setupGroup = new QGroupBox(this);
    QGridLayout* grid = GroupGrid(m_setupGroup, 10, 0);
    m_blackLabel = new QLabel(m_setupGroup);
    m_ire75 = new QRadioButton(m_setupGroup);
    m_ire0 = new QRadioButton(m_setupGroup);
    m_progressiveLabel = new QLabel(m_setupGroup);
    m_psf = new QRadioButton(m_setupGroup);
    m_p = new QRadioButton(m_setupGroup);
    m_psf->setChecked(true);
    grid->addWidget(m_blackLabel, 0, 0);
    grid->addWidget(m_ire75, 0, 1);
    grid->addWidget(m_progressiveLabel, 0, 3);
    grid->addWidget(m_psf, 0, 4);
    grid->addWidget(m_ire0, 1, 1);
    grid->addWidget(m_p, 1, 4);
    m_progressiveGroup = new QButtonGroup(m_setupGroup);
    m_progressiveGroup->addButton(m_psf, 0);
    m_progressiveGroup->addButton(m_p, 1);
    layout->addWidget(m_setupGroup);
    layout->addSpacing(10);

    m_filterGroup = new QGroupBox(this);
    grid = GroupGrid(m_filterGroup, 17, 5);
    m_ratesLabel = new QLabel(m_filterGroup);
    m_rate2398 = new VyxCheckBox(m_filterGroup);
    m_rate24 = new VyxCheckBox(m_filterGroup);
    m_rate25 = new VyxCheckBox(m_filterGroup);
    m_geometriesLabel = new QLabel(m_filterGroup);
    m_geo2K = new VyxCheckBox(m_filterGroup);
    m_geoRed = new VyxCheckBox(m_filterGroup);
    m_geo4K = new VyxCheckBox(m_filterGroup);
    grid->addWidget(m_ratesLabel, 0, 0);
    grid->addWidget(m_rate2398, 0, 1);
    grid->addWidget(m_rate24, 1, 1);
    grid->addWidget(m_rate25, 2, 1);
    grid->addWidget(m_geometriesLabel, 0, 3);
    grid->addWidget(m_geo2K, 0, 4);
    grid->addWidget(m_geoRed, 1, 4);
    grid->addWidget(m_geo4K, 2, 4);
    layout->addWidget(m_filterGroup, 1);
    layout->addStretch();

    RetranslateUi();
}

void VideoSetupPane::RetranslateUi() {
    auto tr = [](const char* text) { return QCoreApplication::translate("VideoSetupUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("Video Setup"));
    m_setupGroup->setTitle(tr("Video Setup"));
    m_blackLabel->setText(tr("Analog Black Level:"));
    m_ire75->setText(tr("7.5 IRE"));
    m_ire0->setText(tr("0 IRE"));
    m_progressiveLabel->setText(tr("Progressive Format:"));
    m_psf->setText(tr("Use psf Format"));
    m_p->setText(tr("Use p Format"));
    m_filterGroup->setTitle(tr("QuickTime Video Output Filter"));
    m_ratesLabel->setText(tr("Frame Rates:"));
    m_rate2398->setText(tr("23.98/29.97/59.94"));
    m_rate24->setText(tr("24/30/60"));
    m_rate25->setText(tr("25/50"));
    m_geometriesLabel->setText(tr("Geometries:"));
    m_geo2K->setText(tr("2K"));
    m_geoRed->setText(tr("RED"));
    m_geo4K->setText(tr("4K"));
}

VyxCheckBox* VideoSetupPane::filterBox(uint32_t bit) const {
    switch (bit) {
    case kBit2398: return m_rate2398;
    case kBit24: return m_rate24;
    case kBit25: return m_rate25;
    case kBitRed: return m_geoRed;
    case kBit2K: return m_geo2K;
    case kBit4K: return m_geo4K;
    default: return nullptr;
    }
}

void VideoSetupPane::ConnectUi() {
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_ire75, &QRadioButton::toggled, this, &VideoSetupPane::AnalogBlackLevelSelect));
    ok &= bool(connect(m_ire0, &QRadioButton::toggled, this, &VideoSetupPane::AnalogBlackLevelSelect));
    ok &= bool(connect(m_progressiveGroup, &QButtonGroup::idClicked, this, &VideoSetupPane::UseProgressive));
    for (VyxCheckBox* box : {m_rate2398, m_rate24, m_rate25, m_geoRed, m_geo2K, m_geo4K})
        ok &= bool(connect(box, &QCheckBox::stateChanged, this, &VideoSetupPane::VideoOutFormatsSelect));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "VideoSetupPane::ConnectUi - failed";
}

void VideoSetupPane::InitUi() {
    ConnectUi();
    m_filterGroup->show();
}

void VideoSetupPane::AnalogBlackLevelSelect(bool bChecked) {
    if (!bChecked)
        return;
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    const ZKR4AnalogBlackLevel level = ZKR4AnalogBlackLevel(m_ire75->isChecked() ? 0 : (m_ire0->isChecked() ? 1 : 0));
    GetModel().SetAnalogInBlackLevel(level);
    GetModel().SetAnalogOutBlackLevel(level);
    emit Refresh();
}

void VideoSetupPane::VideoOutFormatsSelect(int) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    VyxCheckBox* box = qobject_cast<VyxCheckBox*>(sender());
    uint32_t bit = 0;
    for (uint32_t b : {kBit2398, kBit24, kBit25, kBitRed, kBit2K, kBit4K})
        if (box && filterBox(b) == box)
            bit = b;
    // From the setting itself, not the last tick's snapshot, so that two
    // changes within one tick both stay.
    uint32_t mask = GetModel().GetActiveVideoOutFilter(true);
    if (box && box->isChecked())
        mask |= bit;
    else
        mask &= ~bit;
    GetModel().SetActiveVideoOutFilter(mask);
    emit Refresh();
}

void VideoSetupPane::UseProgressive(int) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetUseProgressive(m_p->isChecked());
    emit Refresh();
}

void VideoSetupPane::SetAnalogBlackLevelSelect(ZKR4AnalogBlackLevel level) {
    GetModel().SetAnalogInBlackLevel(level);
    GetModel().SetAnalogOutBlackLevel(level);
}

void VideoSetupPane::SetUseProgressive(bool enable) { GetModel().SetUseProgressive(enable); }

void VideoSetupPane::SetVideoOutFormatsSelect(unsigned int filter) { GetModel().SetActiveVideoOutFilter(filter); }

void VideoSetupPane::UpdateStatus(StatusUpdateType) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    const DeviceState& s = GetDeviceState();
    const bool analog = GetBoardInfo().analogVideoOutputs > 0;
    m_ire75->setVisible(analog);
    m_ire0->setVisible(analog);
    m_blackLabel->setVisible(analog);
    if (int(s.analogOutBlackLevel) == 1)
        m_ire0->setChecked(true);
    else
        m_ire75->setChecked(true);
    if (GetModel().GetUseProgressive(true))
        m_p->setChecked(true);
    else
        m_psf->setChecked(true);

    const uint32_t filter = s.activeVideoOutFilter;
    for (uint32_t b : {kBit2398, kBit24, kBit25})
        SetCheckBoxIfNotEqual(filterBox(b), (filter & b) != 0);

    bool red = false, twoK = false, fourK = false, label = false;
    switch (DeviceID()) {
    case DEVICE_ID_WIV:
    case DEVICE_ID_WOV_PLUS:
    case DEVICE_ID_TULQ4KUFC:
        twoK = label = true;
        break;
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_TULQXT:
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
        red = twoK = label = true;
        fourK = GetBoardInfo().can4KVideo;
        break;
    default:
        break;
    }
    const std::pair<uint32_t, bool> geometries[] = {{kBitRed, red}, {kBit2K, twoK}, {kBit4K, fourK}};
    for (const auto& g : geometries) {
        VyxCheckBox* box = filterBox(g.first);
        box->setVisible(g.second);
        SetCheckBoxIfNotEqual(box, g.second && (filter & g.first) != 0);
    }
    m_geometriesLabel->setVisible(label);
}
