/*
 * Builds a settings pane whose widgets show and change conversion values held in the register
 * model. Construction creates the widgets and their texts; InitUi must follow, since it connects
 * the signals and fills the combo boxes. User actions go through the slots into the model, while
 * UpdateStatus carries model values back to the widgets. The two directions share m_updateGuard,
 * which stops a value being displayed from being written back as if the user had entered it.
 */
#include "conversionpane.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "vyxcombobox.h"
#include "zkr4devicefeatures.h"

namespace {

// Upper end of the offset box, giving the five positions 0 to 4, and the bound UpdateStatus uses
// to clamp larger device values.
const int kMaxOffset = 4;

// Each pair is a label and the item data stored with it; UpdateStatus later selects entries by
// that data, not by position. Clearing first keeps a repeated InitUi from doubling the entries.
void Fill(VyxComboBox* combo, std::initializer_list<std::pair<const char*, int>> entries) {
    combo->clear();
    for (const auto& e : entries)
        combo->addItem(QObject::tr(e.first), e.second);
}

}  // namespace

// The widgets exist after construction, but no signal is connected and the combo boxes are empty
// until InitUi runs.
ConversionPane::ConversionPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                               ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

// Qt parents own all the widgets, so nothing here is deleted by hand. RetranslateUi has to come
// last because it dereferences nearly every pointer set here.
void ConversionPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 0, m_title);
    layout->addSpacing(10);

    m_softwareGroup = new QGroupBox(this);
    QHBoxLayout* soft = new QHBoxLayout(m_softwareGroup);
    soft->addSpacing(15);
    QGridLayout* a = new QGridLayout;
    a->setVerticalSpacing(20);
    m_patternLabel = new QLabel(m_softwareGroup);
    m_patternCombo = new VyxComboBox(m_softwareGroup);
    m_offsetLabel = new QLabel(m_softwareGroup);
    m_frameratePulldownOffsetSpinBox = new QSpinBox(m_softwareGroup);
    a->addWidget(m_patternLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    a->addWidget(m_patternCombo, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    a->addWidget(m_offsetLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    a->addWidget(m_frameratePulldownOffsetSpinBox, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    soft->addLayout(a);
    soft->addStretch();
    QGridLayout* b = new QGridLayout;
    m_pauseLabel = new QLabel(m_softwareGroup);
    m_fullFrame = new QRadioButton(m_softwareGroup);
    m_singleField = new QRadioButton(m_softwareGroup);
    QVBoxLayout* buttons = new QVBoxLayout;
    buttons->addWidget(m_fullFrame);
    buttons->addWidget(m_singleField);
    b->addWidget(m_pauseLabel, 0, 0, Qt::AlignRight | Qt::AlignTop);
    b->addLayout(buttons, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    soft->addLayout(b);
    soft->addStretch();
    layout->addWidget(m_softwareGroup);
    layout->addSpacing(15);

    m_yuvGroup = new QGroupBox(this);
    QHBoxLayout* yuv = new QHBoxLayout(m_yuvGroup);
    yuv->addSpacing(15);
    // Adds one column to the YUV row: optional spacing, an optional widget on top, then the lower
    // widget. Stretches push the content upwards and spread the columns across the row.
    auto column = [&](QWidget* top, QWidget* below, int spacing) {
        QVBoxLayout* c = new QVBoxLayout;
        if (spacing)
            c->addSpacing(spacing);
        if (top)
            c->addWidget(top);
        c->addWidget(below);
        c->addStretch();
        yuv->addLayout(c);
        yuv->addStretch();
    };
    m_colorSpaceLabel = new QLabel(m_yuvGroup);
    m_colorSpaceCombo = new VyxComboBox(m_yuvGroup);
    m_gammaLabel = new QLabel(m_yuvGroup);
    m_gammaCombo = new VyxComboBox(m_yuvGroup);
    m_customLutLabel = new QLabel(m_yuvGroup);
    m_customLutLabel->setStyleSheet(FormatLabelAttributes(kItemStateMismatch));
    column(m_colorSpaceLabel, m_colorSpaceCombo, 0);
    column(m_gammaLabel, m_gammaCombo, 0);
    // This column has no top label, so 22 pixels of spacing take its place and bring the text down
    // towards the combo boxes.
    column(nullptr, m_customLutLabel, 22);
    layout->addWidget(m_yuvGroup, 1);
    layout->addStretch();

    RetranslateUi();
}

// Besides setting texts, this sets the offset range and empties the three combo boxes. A call
// after InitUi therefore leaves them without entries until they are filled again.
void ConversionPane::RetranslateUi() {
    m_title->setText("Conversion");
    m_softwareGroup->setTitle("Software Conversion");
    m_yuvGroup->setTitle("YUV-RGB Conversion");
    m_patternLabel->setText("3-2 Pulldown Pattern:");
    m_offsetLabel->setText("3-2 Pulldown Offset:");
    m_pauseLabel->setText("Pause on:");
    m_fullFrame->setText("Full Frame");
    m_singleField->setText("Single Field");
    m_colorSpaceLabel->setText("ColorSpace:");
    m_gammaLabel->setText("Gamma:");
    m_customLutLabel->setText("Enable Custom LUTs");
    m_patternCombo->setToolTip(
        "Sets the number of output frames copied from the input before advancing to the next input frame.");
    m_frameratePulldownOffsetSpinBox->setToolTip("Sets where the pulldown pattern begins.");
    m_fullFrame->setToolTip("Display both fields of an interlaced frame simultaneously.");
    m_singleField->setToolTip("Display only one field of an interlaced frame.");
    m_colorSpaceCombo->setToolTip("Sets the colorspace conversion to use.");
    m_gammaCombo->setToolTip("Sets the gamma to use during colorspace conversion.");
    m_customLutLabel->setToolTip("Check this box to use a custom LUT instead of a standard colorspace conversion.");
    m_frameratePulldownOffsetSpinBox->setRange(0, kMaxOffset);
    m_frameratePulldownOffsetSpinBox->setSingleStep(1);
    // With wrapping, stepping up from 4 gives 0 and stepping down from 0 gives 4.
    m_frameratePulldownOffsetSpinBox->setWrapping(true);
    m_patternCombo->clear();
    m_colorSpaceCombo->clear();
    m_gammaCombo->clear();
}

void ConversionPane::ConnectUi() {
    // A second connection would run each slot twice per signal, so a connected pane returns at
    // once.
    if (isConnected())
        return;
    bool ok = true;
    // QComboBox emits activated only for user choices, not for setCurrentIndex, so the combo slots
    // need no update guard. valueChanged and toggled also fire on programmatic changes, which is
    // why those slots take one.
    ok &= bool(connect(m_patternCombo, &QComboBox::activated, this, &ConversionPane::FrameratePulldownModePopup));
    ok &= bool(connect(m_frameratePulldownOffsetSpinBox, &QSpinBox::valueChanged, this,
                       &ConversionPane::FrameratePulldownOffsetSpinBox));
    ok &= bool(connect(m_fullFrame, &QRadioButton::toggled, this, &ConversionPane::FullFrameSingleFieldSelect));
    ok &= bool(connect(m_singleField, &QRadioButton::toggled, this, &ConversionPane::FullFrameSingleFieldSelect));
    ok &= bool(connect(m_colorSpaceCombo, &QComboBox::activated, this, &ConversionPane::ColorSpacePopup));
    ok &= bool(connect(m_gammaCombo, &QComboBox::activated, this, &ConversionPane::GammaPopup));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "### ConversionPane::ConnectUi failed!";
}

void ConversionPane::InitUi() {
    ConnectUi();
    // The data values here equal the item positions, and FrameratePulldownModePopup relies on that
    // by casting the index directly. The colour space entries follow the same rule.
    Fill(m_patternCombo, {{"2:3:2:3", 0}, {"2:3:3:2", 1}, {"2:2:2:4", 2}});
    const bool color = ZKR4DeviceCanDoColorCorrection(DeviceID());
    if (color) {
        Fill(m_colorSpaceCombo, {{"Auto", 0}, {"Rec 601", 1}, {"Rec 709", 2}});
        // Gamma data starts at 1 because mode 0 stands for the custom LUT and has no entry. Data
        // and position differ by one, so GammaPopup must read the item data.
        Fill(m_gammaCombo, {{"Auto", 1}, {"Linear", 2}, {"Rec 601(2.20)", 3}, {"Rec 709(2.22)", 4}});
    }
    m_yuvGroup->setVisible(color);
}

void ConversionPane::Message(CpMessage, uint64_t) {}

void ConversionPane::FrameratePulldownModePopup(int inItemIndex) {
    GetModel().SetPulldownPatternMode(ZKR4PulldownPatternType(inItemIndex));
    emit Refresh();
}

void ConversionPane::FrameratePulldownOffsetSpinBox(int value) {
    PaneGuard update(m_updateGuard);
    // When UpdateStatus sets the box it already holds the guard, so this attempt fails and the
    // displayed value is not written to the model.
    if (!update.held())
        return;
    GetModel().SetReversePulldownOffset(uint32_t(value));
    emit Refresh();
}

void ConversionPane::FullFrameSingleFieldSelect(bool inIsChecked) {
    // One click toggles both buttons, so this slot runs twice. Choosing Single Field sends false
    // from one button and true from the other; only the true call goes on, and it writes mode 1.
    if (!inIsChecked)
        return;
    PaneGuard update(m_updateGuard);
    PaneGuard guard(m_pauseGuard);
    if (!update.held() || !guard.held())
        return;
    GetModel().SetVideoOutPauseMode(ZKR4PauseModeType(m_singleField->isChecked() ? 1 : 0));
    emit Refresh();
}

void ConversionPane::ColorSpacePopup(int inItemIndex) {
    GetModel().SetColorSpaceMode(ZKR4ColorSpaceType(inItemIndex));
}

void ConversionPane::GammaPopup(int inItemIndex) {
    // The first entry, index 0, yields gamma 1 here; casting the index itself would select the
    // custom LUT mode.
    const ZKR4GammaType gamma = ZKR4GammaType(m_gammaCombo->itemData(inItemIndex).toInt());
    GetModel().SetGammaMode(gamma);
    // The second copy remembers the user's choice, so that SetEnableCustomLUTs can restore it
    // after a custom LUT has replaced the active mode.
    GetModel().SetGammaModeUI(gamma);
}

void ConversionPane::SetPulldownPattern(ZKR4PulldownPatternType pattern) {
    GetModel().SetPulldownPatternMode(pattern);
}
void ConversionPane::SetPulldownOffset(unsigned int offset) { GetModel().SetReversePulldownOffset(offset); }
// The flag is inverted on its way to the model: true gives mode 0, false gives mode 1.
void ConversionPane::SetPauseOnFullFrame(bool fullFrame) {
    GetModel().SetVideoOutPauseMode(ZKR4PauseModeType(fullFrame ? 0 : 1));
}
void ConversionPane::SetColorSpace(ZKR4ColorSpaceType space) { GetModel().SetColorSpaceMode(space); }
void ConversionPane::SetGamma(ZKR4GammaType gamma) {
    GetModel().SetGammaMode(gamma);
    GetModel().SetGammaModeUI(gamma);
}
// Enabling overwrites only the active gamma mode and leaves the remembered one alone. With 3
// remembered, enabling writes 0 and disabling writes 3 again.
void ConversionPane::SetEnableCustomLUTs(bool enable) {
    VirtualRegisterModel& model = GetModel();
    model.SetGammaMode(enable ? ZKR4GammaType(0) : model.GetGammaModeUI(false));
    m_colorSpaceCombo->setEnabled(!enable);
    m_gammaCombo->setEnabled(!enable);
}

void ConversionPane::UpdateStatus(StatusUpdateType) {
    VirtualRegisterModel& model = GetModel();
    // Gamma mode 0 matches no combo entry and would leave the box blank, so the remembered choice
    // is shown instead on devices that can colour correct.
    const bool uiGamma = int(GetDeviceState().gammaMode) == 0 && GetBoardInfo().canColorCorrect;
    SetCurrentItemWithVariant(m_colorSpaceCombo, int(model.GetColorSpaceMode(true)));
    SetCurrentItemWithVariant(m_gammaCombo, int(uiGamma ? model.GetGammaModeUI(true) : model.GetGammaMode(true)));
    const bool custom = int(model.GetGammaMode(false)) == 0;
    m_customLutLabel->setVisible(custom);
    m_colorSpaceCombo->setEnabled(!custom);
    m_gammaCombo->setEnabled(!custom);

    // The controls show the device's values. A value outside what they can
    // show (an offset above 4, a pause mode above 1) is answered with the
    // value shown, once: a device that keeps its own value is not written
    // again on every tick.
    const int64_t pause = int64_t(model.GetVideoOutPauseMode(true));
    const int64_t offset = int64_t(model.GetReversePulldownOffset(true));
    // Only the upper end is limited: a device offset of 7 is shown as 4, while 3 stays 3.
    const int shownOffset = int(std::min<int64_t>(offset, kMaxOffset));
    {
        // The inner block ends the guard before any write-back or Refresh below.
        PaneGuard update(m_updateGuard);
        (pause != 0 ? m_singleField : m_fullFrame)->setChecked(true);
        m_frameratePulldownOffsetSpinBox->setValue(shownOffset);
    }
    if (pause > 1 && pause != m_clampedPause) {
        model.SetVideoOutPauseMode(ZKR4PauseModeType(1));
        emit Refresh();
    }
    // Returning to -1 once the mode is in range re-arms the clamp, so a later out-of-range value
    // is answered again.
    m_clampedPause = pause > 1 ? pause : -1;
    // With a device offset of 7, the first pass writes 4 and remembers 7; if the device still
    // reports 7, the next pass writes nothing. A change to 6 would be answered anew.
    if (offset != shownOffset && offset != m_clampedOffset) {
        model.SetReversePulldownOffset(uint32_t(shownOffset));
        emit Refresh();
    }
    m_clampedOffset = offset != shownOffset ? offset : -1;
    SetCurrentItemWithVariant(m_patternCombo, int(model.GetPulldownPatternMode(true)));
}
