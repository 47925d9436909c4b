/*
 * Lets the user pick a LUT type, trim the gain and offset of red, green and blue, and keep a short
 * list of LUT files. A change by the user is stored in the register model, uploaded to the device
 * and then announced with kMsgLutChanged, in that order, because the graph reads the tables back
 * from the device. UpdateStatus goes the other way: it settles conflicts between LUT type and
 * gamma mode, then moves the controls to the stored values with their signals held back. A custom
 * type goes with gamma mode 0 and Auto with any other mode, a rule that both directions keep.
 */
#include "lutpane.h"

#include <QApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "customfiles.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4utils.h"

namespace {

// These numbers are stored in the model and also serve as item data of the type combo. Auto is the
// highest one, and UpdateStatus treats anything outside 0 to 7 as invalid.
const int kTypeAuto = 7;
const int kTypeUserLinear = 0;
const int kTypeUserFilmStream = 1;
const int kTypeFile = 6;
// Adding a file to a full list drops the oldest entry.
const int kMaxLutFiles = 8;
const char* const kLutFilesArray = "LutPane/LUTFiles";
const char* const kLutFileKey = "LutPane/LUTFiles";
const char* const kLastFolderKey = "LastLUTDirectoryPath";

// Applied to boxes whose value is not neutral: red text while enabled, grey while disabled. Each
// sheet names its widget class, so the two are not interchangeable.
const char* const kGainStyle = "QDoubleSpinBox:disabled{color:rgb(87,87,87)}QDoubleSpinBox:enabled{color:rgb(204,65,65)}";
const char* const kOffsetStyle = "QSpinBox:disabled{color:rgb(87,87,87)}QSpinBox:enabled{color:rgb(204,65,65)}";

// Groove gradients of the red, green and blue rows: five stops each.
const char* const kEnabledStops[3][5] = {
    {"rgb(250,80,80)", "rgb(230,41,41)", "rgb(210,21,21)", "rgb(203,14,14)", "rgb(218,29,29)"},
    {"rgb(92,250,80)", "rgb(54,229,41)", "rgb(33,209,21)", "rgb(27,204,14)", "rgb(41,217,28)"},
    {"rgb(80,124,250)", "rgb(41,91,229)", "rgb(21,71,209)", "rgb(14,65,204)", "rgb(28,78,217)"}};
const char* const kDisabledStops[3][5] = {
    {"rgb(122,39,39)", "rgb(102,18,18)", "rgb(82,8,8)", "rgb(76,5,5)", "rgb(85,12,12)"},
    {"rgb(45,122,39)", "rgb(24,102,18)", "rgb(13,82,8)", "rgb(11,76,5)", "rgb(17,89,12)"},
    {"rgb(39,61,122)", "rgb(18,41,102)", "rgb(8,28,82)", "rgb(5,24,76)", "rgb(12,32,89)"}};

// The state is appended to both selectors, either empty or a pseudo-state such as ":disabled".
// Styling sub-page and add-page alike makes the groove look the same on both sides of the handle.
// The format takes eleven strings after it, in the order of the placeholders.
QString GrooveRule(const char* state, const char* topBottom, const char* left, const char* const stops[5]) {
    return QString::asprintf("QSlider::sub-page:horizontal%s, QSlider::add-page:horizontal%s {"
                             "height: 6px; border-radius: 3px; border-top: 1px solid %s; border-bottom: 1px solid %s; "
                             "border-left: 1px solid %s; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                             "stop:0 %s, stop:0.25 %s, stop:0.5 %s, stop:0.75 %s, stop:1 %s); }",
                             state, state, topBottom, topBottom, left, stops[0], stops[1], stops[2], stops[3],
                             stops[4]);
}

QString GrooveStyle(int channel) {
    // While a slider is disabled both rules match, and the one with the pseudo-state wins because
    // it is more specific.
    return GrooveRule("", "rgb(0,0,0)", "rgb(1,1,1)", kEnabledStops[channel]) +
           GrooveRule(":disabled", "rgb(12,12,12)", "rgb(12,12,12)", kDisabledStops[channel]);
}

// The row of a control number: 1, 2, 7, 8 red; 3, 4, 9, 10 green; 5, 6, 11, 12 blue.
int ChannelOf(int control) { return ((control - 1) % 6) / 2; }

// Turns a gain into a slider position. The added half rounds to nearest: 100.0 * 1.15 comes out
// just below 115 in binary and would otherwise be cut to 114. This holds for positive gains, which
// is the range the controls allow.
int SliderGain(double gain) { return int(100.0 * gain + 0.5); }

// Asked at the moment a control changes; the four Set... handlers below take a held Alt key as a
// request for the neutral value.
bool AltHeld() { return QGuiApplication::keyboardModifiers() & Qt::AltModifier; }

// The stored gain and offset of a channel (0 red, 1 green, 2 blue).
double StoredGain(VirtualRegisterModel& model, int channel) {
    // Here and in the three helpers below, any channel other than 0 and 1 is taken as blue, so
    // callers must pass 0 to 2.
    switch (channel) {
    case 0: return model.GetUserLUTGainRed(false);
    case 1: return model.GetUserLUTGainGreen(false);
    default: return model.GetUserLUTGainBlue(false);
    }
}

void StoreGainOf(VirtualRegisterModel& model, int channel, double gain) {
    switch (channel) {
    case 0: model.SetUserLUTGainRed(gain); break;
    case 1: model.SetUserLUTGainGreen(gain); break;
    default: model.SetUserLUTGainBlue(gain); break;
    }
}

int StoredOffset(VirtualRegisterModel& model, int channel) {
    switch (channel) {
    case 0: return model.GetUserLUTOffsetRed(false);
    case 1: return model.GetUserLUTOffsetGreen(false);
    default: return model.GetUserLUTOffsetBlue(false);
    }
}

void StoreOffsetOf(VirtualRegisterModel& model, int channel, int offset) {
    switch (channel) {
    case 0: model.SetUserLUTOffsetRed(offset); break;
    case 1: model.SetUserLUTOffsetGreen(offset); break;
    default: model.SetUserLUTOffsetBlue(offset); break;
    }
}

VyxPushButton* SmallButton(QWidget* parent, int width) {
    VyxPushButton* button = new VyxPushButton(parent);
    button->setFixedWidth(width);
    button->setMaximumHeight(18);
    // The application's sheet asks buttons for more height than these rows have.
    button->setStyleSheet("QPushButton { min-height: 0px; padding: 0px; }");
    return button;
}

}  // namespace

LutPane::LutPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                 VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    // LutFileAddButton asks for a path through this callable, so replacing it changes where the
    // path comes from. It captures the pane and must not be called after the pane is gone.
    chooseFile = [this](const QString& start) { return ChooseFile(this, tr("Open LUT File"), start, kLastFolderKey); };
    SetupUi();
    move(0, 0);
}

void LutPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 0, m_title);
    m_group = new QGroupBox(this);
    QHBoxLayout* row = new QHBoxLayout(m_group);
    row->addStretch();

    m_leftColumn = new QVBoxLayout;
    m_leftColumn->setSpacing(5);
    m_leftColumn->addSpacing(10);
    // Takes the member pointers by reference and fills them in, so the label and combo of each
    // call end up in the members named there.
    auto labelled = [this](QLabel*& label, VyxComboBox*& combo) {
        QHBoxLayout* line = new QHBoxLayout;
        label = new QLabel(m_group);
        label->setMinimumWidth(60);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        combo = NewFixedCombo(m_group, 138);
        line->addWidget(label);
        line->addWidget(combo);
        line->addSpacing(13);
        m_leftColumn->addLayout(line);
    };
    labelled(m_typeLabel, m_typeCombo);
    QHBoxLayout* resetLine = new QHBoxLayout;
    // Indents the button beyond the 60 pixel label column, so that it lines up with the combo
    // above.
    resetLine->addSpacing(66);
    m_resetButton = SmallButton(m_group, 58);
    resetLine->addWidget(m_resetButton);
    resetLine->addSpacing(13);
    m_leftColumn->addLayout(resetLine);
    m_leftColumn->addSpacing(18);
    labelled(m_filesLabel, m_fileCombo);
    QHBoxLayout* fileButtons = new QHBoxLayout;
    fileButtons->setSpacing(2);
    fileButtons->addSpacing(66);
    m_addButton = SmallButton(m_group, 28);
    m_removeButton = SmallButton(m_group, 28);
    fileButtons->addWidget(m_addButton);
    fileButtons->addWidget(m_removeButton);
    fileButtons->addStretch();
    m_leftColumn->addLayout(fileButtons);
    m_leftColumn->addStretch();
    m_notRgbLabel = new QLabel(m_group);
    m_notRgbLabel->setStyleSheet(FormatLabelAttributes(kItemStateMismatch));
    m_leftColumn->addWidget(m_notRgbLabel);
    m_leftColumn->addSpacing(5);
    row->addLayout(m_leftColumn);

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(8);
    m_grid->setColumnMinimumWidth(2, 60);
    for (int c = 0; c < 3; c++) {
        ChannelRow& r = m_rows[c];
        const QString groove = GrooveStyle(c);
        r.gainLabel = new QLabel(m_group);
        r.gainSlider = new VyxSlider(Qt::Horizontal, m_group);
        // Slider positions are hundredths of the gain: 25 to 400 matches the box's 0.25 to 4.0,
        // and position 150 means 1.50. Changing one range means changing the other.
        r.gainSlider->setRange(25, 400);
        // Starting values can be set freely here, since no slot is connected until ConnectUi runs.
        r.gainSlider->setValue(100);
        r.gainSlider->setMinimumWidth(132);
        r.gainSlider->setStyleSheet(groove);
        r.gainSpin = new QDoubleSpinBox(m_group);
        r.gainSpin->setRange(0.25, 4.0);
        r.gainSpin->setSingleStep(0.01);
        r.gainSpin->setDecimals(2);
        r.gainSpin->setValue(1.0);
        r.gainSpin->setMaximumWidth(54);
        r.offsetLabel = new QLabel(m_group);
        r.offsetSlider = new VyxSlider(Qt::Horizontal, m_group);
        // Offsets need no scaling; slider and box share the same whole numbers.
        r.offsetSlider->setRange(-200, 200);
        r.offsetSlider->setValue(0);
        r.offsetSlider->setMinimumWidth(132);
        r.offsetSlider->setStyleSheet(groove);
        r.offsetSpin = new QSpinBox(m_group);
        r.offsetSpin->setRange(-200, 200);
        r.offsetSpin->setValue(0);
        r.offsetSpin->setMaximumWidth(54);
        // Two grid rows per channel: green, c = 1, takes rows 2 and 3.
        const int gainRow = 2 * c, offsetRow = 2 * c + 1;
        m_grid->addWidget(r.gainLabel, gainRow, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(r.gainSlider, gainRow, 1, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(r.gainSpin, gainRow, 2, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(r.offsetLabel, offsetRow, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(r.offsetSlider, offsetRow, 1, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(r.offsetSpin, offsetRow, 2, Qt::AlignLeft | Qt::AlignVCenter);
    }
    row->addLayout(m_grid);
    layout->addWidget(m_group);
    layout->addStretch();

    RetranslateUi();
}

void LutPane::RetranslateUi() {
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("LUT"));
    m_group->setTitle(tr("Custom LUT Controls"));
    m_typeLabel->setText(tr("LUT Type:"));
    m_filesLabel->setText(tr("LUT Files:"));
    m_resetButton->setText(tr("Reset"));
    m_addButton->setText(tr("+"));
    m_removeButton->setText(tr("-"));
    m_notRgbLabel->setText(tr("Frame buffer not RGB"));
    const char* const channel[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; c++) {
        m_rows[c].gainLabel->setText(tr("Gain %1").arg(channel[c]));
        m_rows[c].offsetLabel->setText(tr("Offset %1").arg(channel[c]));
    }
    m_typeCombo->clear();
    // The type is read from the item data and not from the row: Auto is row 0 but type 7, and
    // separators sit between the groups.
    m_typeCombo->addItem(tr("Auto"), kTypeAuto);
    m_typeCombo->addItem(tr("Linear"), 2);
    m_typeCombo->addItem(tr("SMPTE->FullRange"), 3);
    m_typeCombo->addItem(tr("FullRange->SMPTE"), 4);
    m_typeCombo->addSeparator();
    m_typeCombo->addItem(tr("User Linear"), kTypeUserLinear);
    m_typeCombo->addItem(tr("User Film Stream"), kTypeUserFilmStream);
    m_typeCombo->addSeparator();
    m_typeCombo->addItem(tr("User LUT File"), kTypeFile);
    EnableAllButSeparators(m_typeCombo);
    // No selection, which makes the next UpdateStatus pick the entry for the stored type.
    m_typeCombo->setCurrentIndex(-1);
}

void LutPane::ConnectUi() {
    // A second round of connections would run each handler twice and so upload the table twice per
    // change.
    if (isConnected())
        return;
    bool ok = true;
    ok &= bool(connect(m_typeCombo, &QComboBox::activated, this, &LutPane::LutSelectPopup));
    ok &= bool(connect(m_resetButton, &QPushButton::clicked, this, &LutPane::LutResetButton));
    ok &= bool(connect(m_fileCombo, &QComboBox::activated, this, &LutPane::LutFileSelectPopup));
    ok &= bool(connect(m_addButton, &QPushButton::clicked, this, &LutPane::LutFileAddButton));
    ok &= bool(connect(m_removeButton, &QPushButton::clicked, this, &LutPane::LutFileRemoveButton));
    const ChannelRow &r = m_rows[0], &g = m_rows[1], &b = m_rows[2];
    // Unlike activated, valueChanged also fires when code sets a value. Whoever moves these
    // sliders or boxes without meaning to store a value has to hold the signal back, as the
    // handlers and UpdateIfChanged do.
    ok &= bool(connect(r.gainSlider, &QSlider::valueChanged, this, &LutPane::RGainSlider));
    ok &= bool(connect(g.gainSlider, &QSlider::valueChanged, this, &LutPane::GGainSlider));
    ok &= bool(connect(b.gainSlider, &QSlider::valueChanged, this, &LutPane::BGainSlider));
    ok &= bool(connect(r.gainSpin, &QDoubleSpinBox::valueChanged, this, &LutPane::RGainSpinBox));
    ok &= bool(connect(g.gainSpin, &QDoubleSpinBox::valueChanged, this, &LutPane::GGainSpinBox));
    ok &= bool(connect(b.gainSpin, &QDoubleSpinBox::valueChanged, this, &LutPane::BGainSpinBox));
    ok &= bool(connect(r.offsetSlider, &QSlider::valueChanged, this, &LutPane::ROffsetSlider));
    ok &= bool(connect(g.offsetSlider, &QSlider::valueChanged, this, &LutPane::GOffsetSlider));
    ok &= bool(connect(b.offsetSlider, &QSlider::valueChanged, this, &LutPane::BOffsetSlider));
    ok &= bool(connect(r.offsetSpin, &QSpinBox::valueChanged, this, &LutPane::ROffsetSpinBox));
    ok &= bool(connect(g.offsetSpin, &QSpinBox::valueChanged, this, &LutPane::GOffsetSpinBox));
    ok &= bool(connect(b.offsetSpin, &QSpinBox::valueChanged, this, &LutPane::BOffsetSpinBox));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "LutPane::ConnectUi - failed";
}

void LutPane::InitUi() {
    ConnectUi();
    // Entries without a path are no files: leaving them out keeps every
    // entry on its own row of the file combo.
    m_lutFiles.clear();
    for (const QString& path : ReadFileList(kLutFilesArray, kLutFileKey))
        if (!path.isEmpty() && !m_lutFiles.contains(path))
            m_lutFiles << path;
    // The list must be complete before the full update, which checks the stored file index against
    // its size.
    InitLutFilePopup();
    UpdateStatus(kStatusUpdateFull);
}

void LutPane::Message(CpMessage, uint64_t) {}

void LutPane::InitLutFilePopup() {
    const QSignalBlocker blocker(m_fileCombo);
    // Row i of the combo stands for m_lutFiles[i]; the other methods rely on this. A separator and
    // "Clear Files" follow the files, and the latter has to stay last because LutFileSelectPopup
    // finds it by count() - 1.
    m_fileCombo->clear();
    for (const QString& path : m_lutFiles) {
        const QString name = QFileInfo(path).fileName();
        // A path that ends in a slash has no file name part and is shown whole instead of as a
        // blank row.
        m_fileCombo->addItem(name.isEmpty() ? path : name);
    }
    m_fileCombo->addSeparator();
    m_fileCombo->addItem(tr("Clear Files"));
    EnableAllButSeparators(m_fileCombo);
}

void LutPane::WriteLutFileListPreference() { WriteFileList(kLutFilesArray, kLutFileKey, m_lutFiles); }

// --- LUT type ---

void LutPane::LutSelectPopup(int val) {
    VirtualRegisterModel& model = GetModel();
    const int type = m_typeCombo->itemData(val).toInt();
    const int gamma = int(model.GetGammaMode(false));
    // Brings the gamma mode in line before the type is stored: Auto leaves mode 0 for the mode
    // from GetGammaModeUI, and any other type forces mode 0. A custom type left beside a non-zero
    // mode would be turned back to Auto by the next UpdateStatus.
    if (type == kTypeAuto && gamma == 0)
        model.SetGammaMode(model.GetGammaModeUI(false));
    else if (type != kTypeAuto && gamma != 0)
        model.SetGammaMode(ZKR4GammaType(0));
    SetLutType(type);
}

// Stores and applies a type without touching the gamma mode; LutSelectPopup deals with that first.
void LutPane::SetLutType(int type) {
    GetModel().SetUserLUTType(type);
    UpdateControlsForLutType(type);
    UploadUserLut();
    UpdateLutGraph();
}

void LutPane::UpdateControlsForLutType(int type) {
    // Remembered so that UpdateStatus repeats this work just when the type differs, or on a full
    // update.
    m_controlsType = type;
    // Gain and offset apply to the two user curves alone. For the other types the rows and Reset
    // are disabled, and the file controls are enabled for the file type.
    const bool adjustable = type == kTypeUserLinear || type == kTypeUserFilmStream;
    for (const ChannelRow& r : m_rows) {
        for (QWidget* w : {static_cast<QWidget*>(r.gainSlider), static_cast<QWidget*>(r.gainSpin),
                           static_cast<QWidget*>(r.offsetSlider), static_cast<QWidget*>(r.offsetSpin)})
            w->setEnabled(adjustable);
        if (adjustable) {
            // Enabled boxes have their colour worked out again from their present values. Disabled
            // ones keep their sheet, whose :disabled rule shows grey.
            UpdateLutTextColor(r.gainSpin, SliderGain(r.gainSpin->value()) == 100);
            UpdateLutTextColor(r.offsetSpin, r.offsetSpin->value() == 0);
        }
    }
    m_resetButton->setEnabled(adjustable);
    const bool file = type == kTypeFile;
    m_fileCombo->setEnabled(file);
    m_addButton->setEnabled(file);
    m_removeButton->setEnabled(file);
}

void LutPane::UploadUserLut() {
    VirtualRegisterModel& model = GetModel();
    model.UploadUserLUT(model.GetColorCorrection());
}

void LutPane::UpdateLutGraph() {
    // Nothing is announced without a colour-correction object, since the graph would have no
    // tables to read.
    if (GetModel().GetColorCorrection())
        emit BroadcastMessage(kMsgLutChanged, 0);
}

// Gamma mode 0 stands for a custom LUT throughout this pane.
bool LutPane::IsEnabledCustomLut() { return int(GetModel().GetGammaMode(false)) == 0; }

void LutPane::SetEnableCustomLut(bool enable) {
    VirtualRegisterModel& model = GetModel();
    // Turning the custom LUT off goes back to the mode from GetGammaModeUI. The LUT type is not
    // changed here; UpdateStatus settles it if the two disagree.
    model.SetGammaMode(enable ? ZKR4GammaType(0) : model.GetGammaModeUI(false));
}

// --- Gain and offset ---

void LutPane::RGainSlider(int val) { SetGainSlider(val, 1, m_rows[0].gainSlider, m_rows[0].gainSpin); }
// The control number tells StoreGain and StoreOffset which channel to write. Here 3 gives ((3 - 1)
// % 6) / 2 = 1, green; the blue gain box's 11 gives (10 % 6) / 2 = 2, blue.
void LutPane::GGainSlider(int val) { SetGainSlider(val, 3, m_rows[1].gainSlider, m_rows[1].gainSpin); }
void LutPane::BGainSlider(int val) { SetGainSlider(val, 5, m_rows[2].gainSlider, m_rows[2].gainSpin); }
void LutPane::RGainSpinBox(double val) { SetGainSpinBox(val, 7, m_rows[0].gainSlider, m_rows[0].gainSpin); }
void LutPane::GGainSpinBox(double val) { SetGainSpinBox(val, 9, m_rows[1].gainSlider, m_rows[1].gainSpin); }
void LutPane::BGainSpinBox(double val) { SetGainSpinBox(val, 11, m_rows[2].gainSlider, m_rows[2].gainSpin); }
void LutPane::ROffsetSlider(int val) { SetOffsetSlider(val, 2, m_rows[0].offsetSlider, m_rows[0].offsetSpin); }
void LutPane::GOffsetSlider(int val) { SetOffsetSlider(val, 4, m_rows[1].offsetSlider, m_rows[1].offsetSpin); }
void LutPane::BOffsetSlider(int val) { SetOffsetSlider(val, 6, m_rows[2].offsetSlider, m_rows[2].offsetSpin); }
void LutPane::ROffsetSpinBox(int val) { SetOffsetSpinBox(val, 8, m_rows[0].offsetSlider, m_rows[0].offsetSpin); }
void LutPane::GOffsetSpinBox(int val) { SetOffsetSpinBox(val, 10, m_rows[1].offsetSlider, m_rows[1].offsetSpin); }
void LutPane::BOffsetSpinBox(int val) { SetOffsetSpinBox(val, 12, m_rows[2].offsetSlider, m_rows[2].offsetSpin); }

// The value has to be in the model before the upload, which takes its settings from there, and the
// graph comes last so that it reads the new tables.
void LutPane::StoreGain(int control, double gain) {
    StoreGainOf(GetModel(), ChannelOf(control), gain);
    UploadUserLut();
    UpdateLutGraph();
}

void LutPane::StoreOffset(int control, int offset) {
    StoreOffsetOf(GetModel(), ChannelOf(control), offset);
    UploadUserLut();
    UpdateLutGraph();
}

void LutPane::SetGainSlider(int value, int control, VyxSlider* slider, QDoubleSpinBox* spin) {
    if (AltHeld()) {
        // With Alt held the slider goes back to 100, a gain of 1.00. setValueNoSignal keeps this
        // from calling the handler again from within itself.
        slider->setValueNoSignal(100);
        value = 100;
    }
    {
        // Without the blocker the box would report the new value to SetGainSpinBox, and one move
        // of the slider would be stored and uploaded twice. The inner scope ends the block right
        // after the change.
        const QSignalBlocker blocker(spin);
        spin->setValue(value / 100.0);
    }
    UpdateLutTextColor(spin, value == 100);
    StoreGain(control, value / 100.0);
}

void LutPane::SetGainSpinBox(double value, int control, VyxSlider* slider, QDoubleSpinBox* spin) {
    if (AltHeld()) {
        const QSignalBlocker blocker(spin);
        spin->setValue(1.0);
        value = 1.0;
    }
    // The slider takes the rounded position, while the value from the box is stored as it is.
    // Neutral is judged by position, so it does not hang on an exact comparison of doubles.
    const int position = SliderGain(value);
    slider->setValueNoSignal(position);
    UpdateLutTextColor(spin, position == 100);
    StoreGain(control, value);
}

void LutPane::SetOffsetSlider(int value, int control, VyxSlider* slider, QSpinBox* spin) {
    if (AltHeld()) {
        // The neutral offset is 0, where gain has 100. Otherwise this works as SetGainSlider does,
        // without scaling.
        slider->setValueNoSignal(0);
        value = 0;
    }
    {
        const QSignalBlocker blocker(spin);
        spin->setValue(value);
    }
    UpdateLutTextColor(spin, value == 0);
    StoreOffset(control, value);
}

void LutPane::SetOffsetSpinBox(int value, int control, VyxSlider* slider, QSpinBox* spin) {
    if (AltHeld()) {
        // The box still shows the value that set off this call, so it has to be put back to 0 as
        // well, with its signal blocked against a nested call.
        const QSignalBlocker blocker(spin);
        spin->setValue(0);
        value = 0;
    }
    slider->setValueNoSignal(value);
    UpdateLutTextColor(spin, value == 0);
    StoreOffset(control, value);
}

void LutPane::UpdateIfChanged(VyxSlider* slider, int value) {
    // Used by UpdateStatus, where the value comes from the model; a signal here would store and
    // upload it again.
    if (slider->value() != value)
        slider->setValueNoSignal(value);
}

void LutPane::UpdateIfChanged(QDoubleSpinBox* spin, double value) {
    // Doubles are compared with a small tolerance, so that rounding noise does not reset the box.
    // The box keeps two decimals: a stored 1.234 shows as 1.23.
    if (std::fabs(spin->value() - value) > 0.000001) {
        const QSignalBlocker blocker(spin);
        spin->setValue(value);
    }
}

void LutPane::UpdateIfChanged(QSpinBox* spin, int value) {
    if (spin->value() != value) {
        const QSignalBlocker blocker(spin);
        spin->setValue(value);
    }
}

void LutPane::UpdateLutTextColor(QAbstractSpinBox* spin, bool neutral) {
    // Both kinds of box arrive as QAbstractSpinBox, and the cast finds out which sheet fits. A
    // neutral value gets an empty sheet, which brings back the inherited colours.
    const bool gain = qobject_cast<QDoubleSpinBox*>(spin) != nullptr;
    spin->setStyleSheet(neutral ? QString() : QString(gain ? kGainStyle : kOffsetStyle));
}

void LutPane::LutResetButton() {
    for (const ChannelRow& r : m_rows) {
        // The signals are wanted here: each slider that really moves runs its handler, which sets
        // the box, stores the value and uploads. A slider already at neutral emits nothing, so
        // resetting one changed gain causes one upload.
        r.gainSlider->setValue(100);
        r.offsetSlider->setValue(0);
    }
    UpdateLutGraph();
}

// --- LUT files ---

bool LutPane::LoadLutFile(int index, const QString& path) {
    VirtualRegisterModel& model = GetModel();
    // The index is stored before the load and taken back to -1 if the load fails. A negative index
    // needs no taking back.
    model.SetUserLUTFileIndex(index);
    // A file that cannot be loaded leaves identity tables in the store; no
    // entry stays selected as if its table were on the device.
    const bool loaded = SaveLutFileData(path);
    if (!loaded) {
        if (index >= 0)
            model.SetUserLUTFileIndex(-1);
        const QSignalBlocker blocker(m_fileCombo);
        m_fileCombo->setCurrentIndex(-1);
    }
    // Runs after a failed load too, so that the device follows whatever tables the store now
    // holds.
    UploadUserLut();
    UpdateLutGraph();
    return loaded;
}

bool LutPane::SetUserLutFileIndex(int index) {
    // An index outside the list becomes -1 with an empty path and still goes through LoadLutFile,
    // so the store and the device are updated in that case as well.
    const bool listed = index >= 0 && index < m_lutFiles.size();
    return LoadLutFile(listed ? index : -1, listed ? m_lutFiles[index] : QString());
}

void LutPane::LutFileSelectPopup(int val) {
    // With three files, rows 0 to 2 are files, row 3 is the separator and row 4 is "Clear Files".
    // The separator matches neither test and does nothing.
    if (val >= 0 && val < m_lutFiles.size())
        SetUserLutFileIndex(val);
    else if (val == m_fileCombo->count() - 1)  // "Clear Files"
        ClearFileListMenu();
}

void LutPane::ClearFileListMenu() {
    if (m_lutFiles.isEmpty()) {
        QApplication::beep();
        return;
    }
    m_lutFiles.clear();
    WriteLutFileListPreference();
    InitLutFilePopup();
    // Filling an empty combo makes its first row current, which here would be the separator, so
    // the selection is removed explicitly.
    m_fileCombo->setCurrentIndex(-1);
    SetUserLutFileIndex(-1);
}

void LutPane::LutFileAddButton() {
    const QString chosen = chooseFile(LastFolder(kLastFolderKey));
    // An empty path means that no file was chosen. A file already in the list is left alone and is
    // not loaded again.
    if (chosen.isEmpty() || FindFile(m_lutFiles, chosen) >= 0)
        return;
    const QString file = QFileInfo(chosen).absoluteFilePath();
    // The file joins the list only when it loads, as a custom test pattern does.
    const int index = std::min<int>(int(m_lutFiles.size()), kMaxLutFiles - 1);
    if (!LoadLutFile(index, file))
        return;
    // The index used for the load already allows for this removal. With eight files it is 7: the
    // first is dropped, seven remain and the new one is appended at 7. With three files it is 3
    // and nothing is dropped.
    while (m_lutFiles.size() >= kMaxLutFiles)
        m_lutFiles.removeFirst();
    m_lutFiles << file;
    WriteLutFileListPreference();
    InitLutFilePopup();
    m_fileCombo->setCurrentIndex(int(m_lutFiles.size()) - 1);
}

void LutPane::LutFileRemoveButton() {
    if (m_lutFiles.isEmpty()) {
        QApplication::beep();
        return;
    }
    const int n = int(m_lutFiles.size());
    // The combo has rows beyond the files, so its index is limited to the last file. With no
    // selection r is -1 and nothing is removed.
    int r = std::min(m_fileCombo->currentIndex(), n - 1);
    if (r >= 0)
        m_lutFiles.removeAt(r);
    WriteLutFileListPreference();
    InitLutFilePopup();
    // The file that moves into the freed row is loaded next. Removing row 2 of three leaves two
    // files and selects row 1; removing the last remaining file gives -1.
    r = std::min(r, int(m_lutFiles.size()) - 1);
    m_fileCombo->setCurrentIndex(r);
    SetUserLutFileIndex(r);
}

// --- Status ---

void LutPane::UpdateStatus(StatusUpdateType type) {
    VirtualRegisterModel& model = GetModel();
    const int stored = model.GetUserLUTType(false);
    const int gamma = int(model.GetGammaMode(false));
    // A stored pair already answered is not written again: a store or device
    // that keeps its own value is not written on every tick.
    const int64_t seen = (int64_t(uint32_t(stored)) << 32) | uint32_t(gamma);
    // The pair is packed into one number, type in the upper 32 bits and gamma in the lower: type 1
    // with gamma 2 gives 4294967298. The unsigned casts keep a negative gamma from spilling into
    // the type half.
    const bool answered = seen == m_answered;
    bool wrote = false;
    int t = stored;
    // From here on t is the type to show, which can differ from the stored one when the model
    // keeps its own value.
    if (t < 0 || t > kTypeAuto) {
        t = kTypeAuto;
        if (!answered)
            model.SetUserLUTType(kTypeAuto);
        wrote = true;
    }
    // A custom type beside a non-zero gamma mode gives way to Auto: type 1 with mode 2 is shown as
    // Auto and stored as 7.
    if (t != kTypeAuto && gamma != 0) {
        // A standard gamma was chosen in the conversion pane.
        t = kTypeAuto;
        if (!answered)
            model.SetUserLUTType(kTypeAuto);
        wrote = true;
    } else if (gamma == 0 && t == kTypeAuto) {
        // Auto cannot stay with mode 0, so the mode from GetGammaModeUI is put back. An invalid
        // type found together with mode 0 is corrected above and then ends up here too, so both
        // values are written in one pass.
        if (!answered)
            model.SetGammaMode(model.GetGammaModeUI(false));
        wrote = true;
    }
    // A consistent pair clears the memory, so the same conflict is answered again if it comes back
    // later.
    m_answered = wrote ? seen : -1;

    if (m_typeCombo->currentIndex() < 0 || m_typeCombo->currentData().toInt() != t)
        SetCurrentItemWithVariant(m_typeCombo, t);
    int fileRow = model.GetUserLUTFileIndex(false);
    // The stored index may point past the present list; it is then shown as no selection, and the
    // stored value is left alone.
    if (fileRow < 0 || fileRow >= m_lutFiles.size())
        fileRow = -1;
    if (m_fileCombo->currentIndex() != fileRow) {
        const QSignalBlocker blocker(m_fileCombo);
        m_fileCombo->setCurrentIndex(fileRow);
    }

    for (int c = 0; c < 3; c++) {
        const ChannelRow& r = m_rows[c];
        // While a box has the focus its channel's value is not refreshed, so an update cannot
        // replace what the user is typing. The slider beside it waits as well.
        if (!r.gainSpin->hasFocus()) {
            const double gain = StoredGain(model, c);
            UpdateIfChanged(r.gainSlider, SliderGain(gain));
            UpdateIfChanged(r.gainSpin, gain);
        }
        if (!r.offsetSpin->hasFocus()) {
            const int offset = StoredOffset(model, c);
            UpdateIfChanged(r.offsetSlider, offset);
            UpdateIfChanged(r.offsetSpin, offset);
        }
    }

    // The enabling also follows a type changed elsewhere (a standard gamma
    // chosen in the conversion pane leaves "Auto").
    if (type == kStatusUpdateFull || t != m_controlsType)
        UpdateControlsForLutType(t);
    // Partial updates do not announce a LUT change, which would make a visible graph read its
    // tables again on each tick.
    if (type == kStatusUpdateFull)
        UpdateLutGraph();
    // The hint appears for any type but Auto when the frame buffer format is not RGB. It uses t,
    // so a type corrected above counts as Auto here.
    m_notRgbLabel->setVisible(t != kTypeAuto && !IsRGBFormat(GetDeviceState().frameBufferFormat1));
}
