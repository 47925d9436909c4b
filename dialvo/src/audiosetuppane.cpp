/*
 * Builds the audio settings widgets and ties them to the register model in both directions. A user
 * action runs a slot, which writes the setting through the model and emits Refresh; UpdateStatus
 * later copies the current state back into the widgets. The check box and slider slots share one
 * mutex with UpdateStatus, so a widget change made during that copy does not come back as a write.
 * Construction only builds the widgets; InitUi has to follow to connect them and to fill the level
 * list for the device.
 */
#include "audiosetuppane.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "vyxcombobox.h"
#include "vyxcontrols.h"

AudioSetupPane::AudioSetupPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                               ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void AudioSetupPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);
    m_setupGroup = new QGroupBox(this);
    QVBoxLayout* setup = new QVBoxLayout(m_setupGroup);
    setup->setContentsMargins(15, 20, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(5);
    m_gainBox = new VyxCheckBox(m_setupGroup);
    m_dblBox = new VyxCheckBox(m_setupGroup);
    m_levelLabel = new QLabel(m_setupGroup);
    m_levelCombo = new VyxComboBox(m_setupGroup);
    grid->addWidget(m_gainBox, 0, 0, Qt::AlignLeft);
    grid->addLayout(new VyxLabelAndControlLayout(m_levelLabel, m_levelCombo, 120), 0, 1, Qt::AlignLeft);
    grid->addWidget(m_dblBox, 1, 0, Qt::AlignLeft);
    setup->addLayout(grid);
    setup->addStretch();
    layout->addWidget(m_setupGroup);
    layout->addSpacing(10);

    m_delayGroup = new QGroupBox(this);
    QVBoxLayout* delay = new QVBoxLayout(m_delayGroup);
    delay->setContentsMargins(15, 10, 15, 10);
    QGridLayout* dgrid = new QGridLayout;
    dgrid->setHorizontalSpacing(20);
    dgrid->setColumnStretch(1, 1);
    // The pointers come in by reference, so one call creates a whole row and stores its four
    // widgets in the members passed.
    auto row = [&](int r, QLabel*& label, QSlider*& slider, QLabel*& value, QLabel*& unit) {
        label = new QLabel(m_delayGroup);
        slider = new QSlider(Qt::Horizontal, m_delayGroup);
        slider->setRange(-20, 40);
        slider->setFixedWidth(260);
        value = new QLabel(m_delayGroup);
        value->setFixedWidth(20);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        unit = new QLabel(m_delayGroup);
        dgrid->addWidget(label, r, 0);
        dgrid->addWidget(slider, r, 1);
        dgrid->addWidget(value, r, 2);
        dgrid->addWidget(unit, r, 3);
    };
    row(0, m_inputLabel, m_inputDelay, m_inputValue, m_inputUnit);
    row(1, m_outputLabel, m_outputDelay, m_outputValue, m_outputUnit);
    delay->addLayout(dgrid);
    delay->addStretch();
    layout->addWidget(m_delayGroup, 1);
    layout->addStretch();
    // Has to come last: it uses the labels, boxes and groups created above without a null check.
    RetranslateUi();
}

void AudioSetupPane::RetranslateUi() {
    // This local tr hides QObject::tr, so the texts are looked up under the context named here and
    // not under the class name. Changing that context string would lose their translations.
    auto tr = [](const char* text) { return QCoreApplication::translate("AudioSetuplUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("Audio Setup"));
    m_setupGroup->setTitle(tr("Audio Setup"));
    m_gainBox->setText(tr("Lock Audio Gain to Unity"));
    m_dblBox->setText(tr("Enabled DBL Audio Capture"));
    m_levelLabel->setText(tr("Analog Monitor Level"));
    m_delayGroup->setTitle(tr("Audio Delay"));
    m_inputLabel->setText(tr("Input:"));
    m_outputLabel->setText(tr("Output:"));
    m_inputValue->setText(tr("1.0"));
    m_outputValue->setText(tr("1.0"));
    m_inputUnit->setText(tr("frames"));
    m_outputUnit->setText(tr("frames"));
    // Clearing first keeps a repeated call from adding the entry twice. The entry has no item
    // data; InitUi replaces it with entries that do.
    m_levelCombo->clear();
    m_levelCombo->addItem(tr("+18 dBu FSD"));
}

void AudioSetupPane::ConnectUi() {
    // InitUi can run more than once, and a second round of connects would make each slot run twice
    // per signal.
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_gainBox, &QCheckBox::stateChanged, this, &AudioSetupPane::AudioGainDisableSelect));
    ok &= bool(connect(m_dblBox, &QCheckBox::stateChanged, this, &AudioSetupPane::EnableDBLAudio));
    // activated comes only from a user's choice, not from a selection set by code, which is why
    // AudioAnalogLevel works without the guard.
    ok &= bool(connect(m_levelCombo, &QComboBox::activated, this, &AudioSetupPane::AudioAnalogLevel));
    ok &= bool(connect(m_inputDelay, &QSlider::valueChanged, this, &AudioSetupPane::AudioInputDelaySlider));
    ok &= bool(connect(m_outputDelay, &QSlider::valueChanged, this, &AudioSetupPane::AudioOutputDelaySlider));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "AudioSetupPane::ConnectUi - failed";
}

void AudioSetupPane::InitUi() {
    ConnectUi();
    m_levelCombo->clear();
    const ZKR4DeviceID id = DeviceID();
    const bool level = id != DEVICE_ID_FENWY22 && id != DEVICE_ID_PELM3G && id != DEVICE_ID_PELM3GQUAD;
    m_levelLabel->setVisible(level);
    m_levelCombo->setVisible(level);
    if (level) {
        // The item data is the level value, and it follows neither the row nor the dBu order. Row
        // 2 is +15 dBu with value 3 on most devices, but +12 dBu with value 2 on DEVICE_ID_TULQXT,
        // where the first entry is left out.
        if (id != DEVICE_ID_TULQXT)
            m_levelCombo->addItem(QObject::tr("+24 dBu FSD"), 0);
        m_levelCombo->addItem(QObject::tr("+18 dBu FSD"), 1);
        m_levelCombo->addItem(QObject::tr("+15 dBu FSD"), 3);
        m_levelCombo->addItem(QObject::tr("+12 dBu FSD"), 2);
    }
    // Hiding does not disconnect: the box and sliders keep their slots, and UpdateStatus goes on
    // setting the box.
    m_dblBox->hide();
    m_delayGroup->hide();
}

void AudioSetupPane::AudioGainDisableSelect(int) {
    // The try fails while UpdateStatus is setting the box, so the value just read from the device
    // is not written back to it.
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetAudioGainDisable(m_gainBox->isChecked());
    emit Refresh();
}

void AudioSetupPane::EnableDBLAudio(int) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetDBLAudioEnable(m_dblBox->isChecked());
    emit Refresh();
}

void AudioSetupPane::AudioAnalogLevel(int index) {
    // Goes through the item data because the row of a level depends on the device.
    GetModel().SetAudioAnalogLevel(ZKR4AudioLevel(m_levelCombo->itemData(index).toInt()));
    emit Refresh();
}

// A slider tracks by default, so a drag calls this for each value it passes and writes each one.
void AudioSetupPane::AudioInputDelaySlider(int value) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetAudioInputDelay(value);
    emit Refresh();
}

void AudioSetupPane::AudioOutputDelaySlider(int value) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    GetModel().SetAudioOutputDelay(value);
    emit Refresh();
}

void AudioSetupPane::SetAudioGainDisableSelect(bool disable) { GetModel().SetAudioGainDisable(disable); }
void AudioSetupPane::SetDBLAudioEnable(bool enable) { GetModel().SetDBLAudioEnable(enable); }
void AudioSetupPane::SetAudioAnalogLevel(ZKR4AudioLevel level) { GetModel().SetAudioAnalogLevel(level); }
void AudioSetupPane::SetAudioInputDelay(int delay) { GetModel().SetAudioInputDelay(delay); }
void AudioSetupPane::SetAudioOutputDelay(int delay) { GetModel().SetAudioOutputDelay(delay); }

void AudioSetupPane::UpdateStatus(StatusUpdateType) {
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    VirtualRegisterModel& model = GetModel();
    SetCheckBoxIfNotEqual(m_gainBox, model.GetAudioGainDisable(true));
    SetCheckBoxIfNotEqual(m_dblBox, model.GetDBLAudioEnable(true));
    // The level is taken from the shared DeviceState, while the two boxes above ask the model.
    SetCurrentItemWithVariant(m_levelCombo, int(GetDeviceState().audioAnalogLevel));
}
