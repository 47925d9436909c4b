/*
 * Lets the user set the downstream keyer's mode, matte colour, audio source, opacity and graphic
 * file, and shows what the device holds. Signals from the widgets run handlers that write to the
 * register model and emit Refresh; UpdateStatus goes the other way, from the snapshot and the
 * model into the widgets. Both directions share m_guard, which stops the values shown by
 * UpdateStatus from being written back, the foreground check box excepted. InitUi has to run
 * before the pane is used, since it connects the signals, reads the file list and fills the menus.
 */
#include "dskeyerpane.h"

#include <algorithm>

#include <QColorDialog>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "customfiles.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4devicefeatures.h"

namespace {

// Item data of the graphic menu. Files carry their list position plus one, which is also the index
// stored in the model, so 0 and -1 are free for the two commands and index 0 in the model means no
// file.
const int kLoadFile = 0;
const int kClearFiles = -1;
const int kMaxGraphicFiles = 8;
// Full scale of both the fade value and the slider. They run in opposite directions: an opacity of
// 65536 is a fade of 0.
const int kFullFade = 65536;
const char* const kGraphicFilesKey = "DSKPane/GraphicFiles";

// The position in this table is the mode number sent to the device and tested elsewhere, as in
// IsGraphicMode, so entries must not be reordered.
const char* const kModeNames[] = {"Downstream Keyer Off",       "Frame Buffer over Matte", "Frame Buffer over Video In",
                                  "Graphic Over Matte",         "Graphic Over Video In",   "Graphic Over Frame Buffer"};

bool IsGraphicMode(int mode) { return mode >= 3 && mode <= 5; }

// Limits first and then cuts off the fraction; callers who want rounding add 0.5 beforehand.
int Clamped(float value, int high) { return int(std::clamp(value, 0.0f, float(high))); }

}  // namespace

DsKeyerPane::DsKeyerPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                         ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    // The file chooser is held as a callable that LoadGraphicFile calls, so another one can be put
    // in its place without touching the loading steps.
    chooseFile = [this](const QString& start) { return ChooseImageFile(this, start); };
    SetupUi();
    move(0, 0);
}

// Builds the widgets without connecting anything, so the ranges and texts set here cannot reach
// the device; the connections are made later in ConnectUi.
void DsKeyerPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);
    layout->addSpacing(5);

    m_group = new QGroupBox(this);
    QVBoxLayout* inner = new QVBoxLayout(m_group);
    inner->setContentsMargins(15, 10, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);

    m_modeLabel = new QLabel(m_group);
    m_modeCombo = new VyxComboBox(m_group);
    grid->addLayout(new VyxLabelAndControlLayout(m_modeLabel, m_modeCombo, 65), 0, 0, Qt::AlignLeft);

    QHBoxLayout* matte = new QHBoxLayout;
    m_matteLabel = new QLabel(m_group);
    m_matteButton = new VyxPushButton(m_group);
    m_matteButton->setMinimumWidth(40);
    m_matteButton->setIconSize(QSize(20, 15));
    matte->addWidget(m_matteLabel);
    matte->addSpacing(3);
    matte->addWidget(m_matteButton);
    grid->addLayout(matte, 0, 1, Qt::AlignLeft);

    m_fgShaped = new VyxCheckBox(m_group);
    grid->addWidget(m_fgShaped, 1, 0, Qt::AlignRight | Qt::AlignVCenter);

    QGridLayout* audio = new QGridLayout;
    m_audioLabel = new QLabel(m_group);
    m_audioFrameBuffer = new QRadioButton(m_group);
    m_audioIn = new QRadioButton(m_group);
    audio->addWidget(m_audioLabel, 0, 0);
    audio->addWidget(m_audioFrameBuffer, 0, 1);
    audio->addWidget(new QLabel(m_group), 1, 0);
    audio->addWidget(m_audioIn, 1, 1);
    grid->addLayout(audio, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);

    m_graphicLabel = new QLabel(m_group);
    m_graphicCombo = new VyxComboBox(m_group);
    grid->addLayout(new VyxLabelAndControlLayout(m_graphicLabel, m_graphicCombo, 70), 2, 0, Qt::AlignLeft);

    QHBoxLayout* opacity = new QHBoxLayout;
    m_opacityLabel = new QLabel(m_group);
    m_opacitySlider = new VyxSlider(Qt::Horizontal, m_group);
    m_opacitySlider->setRange(0, kFullFade);
    m_opacitySlider->setTickPosition(QSlider::TicksAbove);
    // Eight steps of 8192 span the range of 65536.
    m_opacitySlider->setTickInterval(8192);
    opacity->addWidget(m_opacityLabel);
    opacity->addSpacing(5);
    opacity->addWidget(m_opacitySlider, 1);
    grid->addLayout(opacity, 2, 1);

    inner->addLayout(grid);
    inner->addStretch();
    layout->addWidget(m_group);
    layout->addSpacing(5);
    m_warningLabel = new QLabel(this);
    layout->addWidget(m_warningLabel);
    layout->addStretch();

    RetranslateUi();
}

void DsKeyerPane::RetranslateUi() {
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText("Downstream Keyer");
    m_modeLabel->setText("Mode");
    m_matteLabel->setText("Matte Color:");
    m_fgShaped->setText("Foreground pre-multiplied");
    m_audioLabel->setText("Audio Out:");
    m_audioFrameBuffer->setText("Frame Buffer");
    m_audioIn->setText("Audio In");
    m_graphicLabel->setText("Graphic File");
    m_opacityLabel->setText("Opacity:");
    // A starting colour for the swatch, not written to the device; the next UpdateStatus that gets
    // the guard replaces it with the device's colour.
    SetMatteButtonColor(QColor(0, 213, 0));
}

// Changes just the swatch and the remembered colour, from which the colour dialog starts; writing
// to the device is left to the caller.
void DsKeyerPane::SetMatteButtonColor(const QColor& color) {
    m_matteColor = color;
    QPixmap swatch(20, 15);
    swatch.fill(color);
    QIcon icon;
    icon.addPixmap(swatch, QIcon::Normal);
    // The same picture is given for the disabled state, because Qt would otherwise draw it greyed
    // and the matte colour could not be read while the button is off.
    icon.addPixmap(swatch, QIcon::Disabled);
    m_matteButton->setIcon(icon);
}

void DsKeyerPane::ConnectUi() {
    // A second round of connections would run each handler twice per action.
    if (isConnected())
        return;
    bool ok = true;
    // activated comes from the user's choice alone, so UpdateStatus can change the combo boxes
    // without starting these handlers. stateChanged, toggled and valueChanged below also come from
    // changes made by the program.
    ok &= bool(connect(m_modeCombo, &QComboBox::activated, this, &DsKeyerPane::DSKModePopup));
    ok &= bool(connect(m_graphicCombo, &QComboBox::activated, this, &DsKeyerPane::DSKGraphicFilePopup));
    ok &= bool(connect(m_fgShaped, &QCheckBox::stateChanged, this, &DsKeyerPane::DSKFGShapedButton));
    ok &= bool(connect(m_audioFrameBuffer, &QRadioButton::toggled, this, &DsKeyerPane::DSKAudioSelectRadioButton));
    ok &= bool(connect(m_audioIn, &QRadioButton::toggled, this, &DsKeyerPane::DSKAudioSelectRadioButton));
    ok &= bool(connect(m_matteButton, &QPushButton::pressed, this, &DsKeyerPane::DSKMatteColor));
    ok &= bool(connect(m_opacitySlider, &QSlider::valueChanged, this, &DsKeyerPane::DSKOpacitySlider));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "DsKeyerPane::ConnectUi - failed";
}

void DsKeyerPane::InitUi() {
    ConnectUi();
    // Has to precede InitGraphicFilePopup, which builds its entries from this list.
    GetDSKGraphicFiles() = ReadFileList(kGraphicFilesKey, kGraphicFilesKey);
    for (const QString& path : GetDSKGraphicFiles())
        qDebug() << path;
    InitGraphicFilePopup();
    InitDSKModePopup();

    const ZKR4DeviceID id = DeviceID();
    const bool opacity = ZKR4DeviceCanDoDSKOpacity(id);
    m_opacityLabel->setVisible(opacity);
    m_opacitySlider->setVisible(opacity);
    // The file menu is of use if the device can do at least one of the three graphic modes, 3 to
    // 5.
    const bool graphic = ZKR4DeviceCanDoDSKMode(id, ZKR4DSKMode(3)) || ZKR4DeviceCanDoDSKMode(id, ZKR4DSKMode(4)) ||
                         ZKR4DeviceCanDoDSKMode(id, ZKR4DSKMode(5));
    m_graphicLabel->setVisible(graphic);
    m_graphicCombo->setVisible(graphic);
}

// Lists just the modes the device can do, so rows and mode numbers may differ: without mode 1,
// mode 2 sits in row 1. The mode travels as item data for that reason.
void DsKeyerPane::InitDSKModePopup() {
    m_modeCombo->clear();
    for (int mode = 0; mode < int(std::size(kModeNames)); mode++)
        if (ZKR4DeviceCanDoDSKMode(DeviceID(), ZKR4DSKMode(mode)))
            m_modeCombo->addItem(QObject::tr(kModeNames[mode]), mode);
}

// Rebuilds the whole menu from the list. Two files give the rows "Load File...", separator, file
// 1, file 2, separator, "Clear Files"; with an empty list the load entry stands alone.
void DsKeyerPane::InitGraphicFilePopup() {
    m_graphicCombo->clear();
    m_graphicCombo->addItem(QObject::tr("Load File..."), kLoadFile);
    const QStringList& files = GetDSKGraphicFiles();
    if (!files.isEmpty()) {
        m_graphicCombo->insertSeparator(m_graphicCombo->count());
        // dirName() returns the last part of the path, here the file name, so files of the same
        // name from different folders look alike in the menu but keep different indices.
        for (int i = 0; i < files.size(); i++)
            m_graphicCombo->addItem(QDir(files[i]).dirName(), i + 1);
        m_graphicCombo->insertSeparator(m_graphicCombo->count());
        m_graphicCombo->addItem(QObject::tr("Clear Files"), kClearFiles);
    }
    EnableAllButSeparators(m_graphicCombo);
}

void DsKeyerPane::Message(CpMessage, uint64_t) {}

void DsKeyerPane::ClearDSKGraphicFileMenu() {
    // The index goes to 0 before the list is emptied, so it does not point at an entry that is
    // gone. The empty list is then saved, or the files would be back at the next start.
    GetModel().SetDSKGraphicFileIndex(0);
    GetDSKGraphicFiles().clear();
    WriteFileList(kGraphicFilesKey, kGraphicFilesKey, GetDSKGraphicFiles());
    InitGraphicFilePopup();
    SetCurrentItemWithVariant(m_graphicCombo, kLoadFile);
}

// Stores the index before asking the model to display, so that the display call runs with the new
// choice in place.
void DsKeyerPane::ApplyGraphicFileIndex(int index) {
    VirtualRegisterModel& model = GetModel();
    model.SetDSKGraphicFileIndex(uint32_t(index));
    model.DisplayDSKGraphicFile(GetDeviceState().dskMode);
}

// Loads the listed file's data and then makes it the current one; index 1 is files[0]. An index
// outside the list, such as 0, skips the loading and is applied directly. On false the model is
// unchanged.
bool DsKeyerPane::SetGraphicFileIndex(int index) {
    const QStringList& files = GetDSKGraphicFiles();
    // A listed file that cannot be loaded is not chosen: the device would
    // go on showing the graphic stored before.
    if (index >= 1 && index <= files.size() && !SaveGraphicFileData(kDskGraphicFileName, files[index - 1]))
        return false;
    ApplyGraphicFileIndex(index);
    return true;
}

void DsKeyerPane::SelectGraphicFileItem() {
    const int index = int(GetModel().GetDSKGraphicFileIndex(true));
    // An index that no longer fits the list, such as 5 with three files, selects the load entry;
    // index 0 lands there too, as it equals kLoadFile.
    SetCurrentItemWithVariant(m_graphicCombo, index < 0 || index > GetDSKGraphicFiles().size() ? kLoadFile : index);
}

void DsKeyerPane::LoadGraphicFile() {
    const QString file = chooseFile(LastImageFolder());
    // An empty name means that nothing was chosen, and list and index stay as they are.
    if (file.isEmpty())
        return;
    QStringList& files = GetDSKGraphicFiles();
    // A file already in the list is selected again instead of being added twice; its position plus
    // one is its index.
    const int listed = FindFile(files, file);
    if (listed >= 0) {
        SetGraphicFileIndex(listed + 1);
        return;
    }
    // Stored as an absolute path, since the saved list may be read by a later run with another
    // working directory.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    // A file that cannot be loaded joins neither the list nor the choice.
    if (!SaveGraphicFileData(kDskGraphicFileName, absolute))
        return;
    // Drops the oldest files from the front until there is room. This moves the remaining indices
    // down, so it comes before the new index is applied: with eight files, one goes and the new
    // file becomes number 8.
    while (files.size() >= kMaxGraphicFiles)
        files.removeFirst();
    files << absolute;
    WriteFileList(kGraphicFilesKey, kGraphicFilesKey, GetDSKGraphicFiles());
    InitGraphicFilePopup();
    ApplyGraphicFileIndex(int(files.size()));
}

// Acts on the chosen entry's item data, as the rows shift with the number of files. Whatever the
// outcome, the menu is set back to the index the model holds, so a command entry does not stay
// selected once a file is in force.
void DsKeyerPane::DSKGraphicFilePopup(int index) {
    {
        PaneGuard guard(m_guard);
        if (!guard.held())
            return;
        // The branches below may clear and refill the combo box; the blocker keeps it from sending
        // signals meanwhile.
        const QSignalBlocker blocker(m_graphicCombo);
        const int v = m_graphicCombo->itemData(index).toInt();
        if (v == kClearFiles) {
            ClearDSKGraphicFileMenu();
            SetGraphicFileIndex(0);
        } else if (v >= 1 && v <= GetDSKGraphicFiles().size()) {
            SetGraphicFileIndex(v);
        } else if (v == kLoadFile) {
            LoadGraphicFile();
        }
        // The entry of the file in force; the previous one after a failure.
        SelectGraphicFileItem();
    }
    // Emitted after the guard's scope has closed, so an UpdateStatus started by it can take the
    // guard and refresh the widgets.
    emit Refresh();
}

void DsKeyerPane::DSKModePopup(int index) {
    const ZKR4DSKMode mode = ZKR4DSKMode(m_modeCombo->itemData(index).toInt());
    SetDSKMode(mode);
    emit Refresh();
}

// Reads the box itself, not the argument. It takes no guard, as UpdateStatus relies on it to store
// a changed value; setting an unchanged value emits nothing, so this does not repeat.
void DsKeyerPane::DSKFGShapedButton(int) {
    SetDSKForegroundMode(ZKR4DSKForegroundMode(m_fgShaped->isChecked() ? 1 : 0));
    emit Refresh();
}

void DsKeyerPane::DSKAudioSelectRadioButton(bool bChecked) {
    // Switching sends toggled from both buttons; the one going off is ignored so that a change is
    // written once.
    if (!bChecked)
        return;
    {
        PaneGuard guard(m_guard);
        if (!guard.held())
            return;
        const int mode = m_audioFrameBuffer->isChecked() ? 0 : (m_audioIn->isChecked() ? 1 : 0);
        SetDSKAudioMode(ZKR4DSKAudioMode(mode));
    }
    emit Refresh();
}

void DsKeyerPane::DSKOpacitySlider(int value) {
    {
        PaneGuard guard(m_guard);
        if (!guard.held())
            return;
        // The device wants fade, not opacity: a slider at 49152 writes 16384.
        SetDSKForegroundFade(kFullFade - value);
    }
    emit Refresh();
}

// Previews each colour on the device while the dialog is open. exec() runs its own event loop, so
// status updates still arrive; the held guard keeps them from changing the swatch, audio, opacity
// and file choice until it closes.
void DsKeyerPane::DSKMatteColor() {
    {
        PaneGuard guard(m_guard);
        if (!guard.held())
            return;
        const QSignalBlocker blocker(m_matteButton);
        const QColor before = m_matteColor;
        const uint32_t beforeWord = GetModel().GetMatteColor(true);
        QColorDialog dialog(before, this);
        connect(&dialog, &QColorDialog::currentColorChanged, this, &DsKeyerPane::ColorChanged);
        // Accepting needs no further write, because the last preview is already on the device.
        if (dialog.exec() != QDialog::Accepted) {
            // Back to the word the device had: its colour on the swatch need
            // not convert back to the same word.
            SetMatteButtonColor(before);
            SetDSKMatteColor(beforeWord);
        }
    }
    emit Refresh();
}

void DsKeyerPane::ColorChanged(const QColor& color) { UpdateColor(color); }

void DsKeyerPane::UpdateColor(const QColor& color) {
    // An invalid colour is dropped, leaving both the swatch and the device as they were.
    if (!color.isValid())
        return;
    SetMatteButtonColor(color);
    SetDSKMatteColor(MatteWordFromColor(color));
}

// Packs a colour into ten-bit fields: Cb in bits 0 to 9, Y in 10 to 19, Cr in 20 to 29. RGB
// (0,213,0) gives g = 854.5, then Y 431, Cb 263 and Cr 198. Y has no black offset, so black is Y 0
// with both chroma fields at their midpoint 512.
uint32_t DsKeyerPane::MatteWordFromColor(const QColor& color) {
    const double r = 1023.0 * double(float(color.redF()));
    const double g = 1023.0 * double(float(color.greenF()));
    const double b = 1023.0 * double(float(color.blueF()));
    const float y = float(0.2567882 * r + 0.5041294 * g + 0.0979059 * b + 0.5);
    const float cb = float(-0.1482235 * r - 0.2909922 * g + 0.4392157 * b + 512 + 0.5);
    const float cr = float(0.4392157 * r - 0.3677882 * g - 0.0714275 * b + 512 + 0.5);
    // Each part is limited to 1023 before the shift, or an overflow would spill into the field
    // above it.
    return uint32_t(Clamped(cb, 1023)) + (uint32_t(Clamped(y, 1023)) << 10) + (uint32_t(Clamped(cr, 1023)) << 20);
}

// The inverse of MatteWordFromColor; both have to keep the same field order and the same Y without
// offset. Y 431, Cb 263 and Cr 198 come back as (0,213,0), but rounding to whole numbers means
// that not every word survives the round trip.
QColor DsKeyerPane::ColorFromMatteWord(uint32_t word) {
    const double y = 1.16438355 * double(word >> 10 & 0x3FF);
    const double c = double(int(word >> 20 & 0x3FF) - 512);
    const double b = double(int(word & 0x3FF) - 512);
    // Scales from 1023 to 255 with rounding. The clamp is needed because many combinations of Y
    // and chroma lie outside the RGB range.
    auto component = [](double x) { return std::clamp(int(255.0 * double(float(x / 1023.0)) + 0.5), 0, 255); };
    return QColor(component(y + 1.59602715 * c), component(y - 0.3911598 * b - 0.81296805 * c),
                  component(y + 2.01723105 * b), 255);
}

// Adds the missing graphic file to the base class's warnings. A text from there takes precedence,
// and the file index is looked at just in graphic modes.
QString DsKeyerPane::GetDSKWarningMessage() {
    int severity = 0;
    const QString text = CpSupport::GetDSKWarningMessage(severity);
    // Severity 2: the keyer is on and nothing above stops it.
    if (!text.isEmpty() || severity != 2 || !IsGraphicMode(GetDeviceState().dskMode))
        return text;
    const int index = int(GetModel().GetDSKGraphicFileIndex(true));
    return index <= 0 ? QObject::tr("Graphic file not yet selected") : QString();
}

// Shows the current values in the widgets. The guarded parts are skipped while a handler holds
// m_guard, so the control in use is not moved under the user; the rest is updated regardless.
void DsKeyerPane::UpdateStatus(StatusUpdateType) {
    VirtualRegisterModel& model = GetModel();
    const int mode = int(GetDeviceState().dskMode);
    SetCurrentItemWithVariant(m_modeCombo, mode);
    // Modes 1 and 3 are the two that key over matte.
    m_matteButton->setEnabled(mode == 1 || mode == 3);
    // Unguarded: a changed device value stores itself through the handler.
    m_fgShaped->setChecked(int(model.GetDSKForegroundMode(true)) == 1);
    {
        PaneGuard guard(m_guard);
        if (guard.held())
            (int(model.GetDSKAudioMode(true)) == 1 ? m_audioIn : m_audioFrameBuffer)->setChecked(true);
    }
    m_fgShaped->setEnabled(mode != 0);
    m_opacitySlider->setEnabled(mode != 0);
    {
        PaneGuard guard(m_guard);
        if (guard.held())
            SetMatteButtonColor(ColorFromMatteWord(model.GetMatteColor(true)));
    }
    const QString warning = GetDSKWarningMessage();
    // Touches the label just when the text changes, which spares a restyling on every update.
    if (warning != m_warningText) {
        m_warningText = warning;
        m_warningLabel->setText(warning);
        m_warningLabel->setStyleSheet("color: rgb(165,80,80)");
    }
    PaneGuard guard(m_guard);
    if (!guard.held())
        return;
    // setValue emits valueChanged, and DSKOpacitySlider returns because the guard is taken here.
    // Without it the value just read would be written back and Refresh emitted again.
    m_opacitySlider->setValue(kFullFade - model.GetDSKForegroundFade(true));
    SelectGraphicFileItem();
}

void DsKeyerPane::SetDSKMode(ZKR4DSKMode mode) {
    GetModel().SetDSKMode(mode);
    // Passes the new mode itself, as the snapshot in the device state may still hold the previous
    // one.
    GetModel().DisplayDSKGraphicFile(mode);
}
void DsKeyerPane::SetDSKForegroundMode(ZKR4DSKForegroundMode mode) { GetModel().SetDSKForegroundMode(mode); }
void DsKeyerPane::SetDSKAudioMode(ZKR4DSKAudioMode mode) { GetModel().SetDSKAudioMode(mode); }
// Takes the fade, so callers convert the slider's opacity first.
void DsKeyerPane::SetDSKForegroundFade(int fade) { GetModel().SetDSKForegroundFade(fade); }
// Takes the packed word, either from MatteWordFromColor or as read from the model.
void DsKeyerPane::SetDSKMatteColor(unsigned int color) { GetModel().SetMatteColor(color); }
