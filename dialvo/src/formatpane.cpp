/*
 * Offers the video formats the device can handle and turns each choice into writes to the shared
 * VirtualRegisterModel. The constructor builds the widgets with placeholder texts; InitUi must run
 * next to connect the signals and fill the popups from the device's ID and board record. A user's
 * choice reaches a slot, which writes through a setter or straight to the model and, except for
 * the pixel format, emits Refresh. UpdateStatus goes the other way and copies DeviceState and
 * model values into the widgets. Both directions identify an entry by the enum value stored as its
 * item data, not by its position.
 */
#include "formatpane.h"

#include <QCheckBox>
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

ZKR4VideoFormat VF(int v) { return ZKR4VideoFormat(v); }

// A device that Dialvo does not support gets a Fenwy1's record under the
// generic ID, which no format table knows: it is offered the formats of
// the model its record describes.
ZKR4DeviceID FormatModel(ZKR4DeviceID id) { return id == kGenericDeviceID ? DEVICE_ID_FENWY1 : id; }

// Format values in the order the popup lists them, which is not numeric. AddPopupItemForFormat
// drops those the model cannot do, so a value added here appears only on devices whose format
// table knows it.
const int kPrimaryFormats[] = {34, 32, 33, 21, 17, 4,   5,   1,   2,   3,   6,   7,   28,  29,  30, 11,
                               12, 10, 8,  9,  23, 24,  25,  18,  19,  20,  13,  14,  26,  112, 113, 15,
                               16, 27, 115, 116, 114, 111, 110, 80, 81, 82, 83, 84, 85, 92, 93, 100,
                               101, 102, 86, 87, 88, 89, 90, 91, 96, 97, 106, 107, 103, 104, 105};
// Each value is also in kPrimaryFormats, but not the reverse: 23 or 80, for example, can be a
// primary format and is never offered as a secondary one.
const int kSecondaryFormats[] = {34, 32, 33, 21, 17, 4,  5,  1,   2,   3,   6,   7,  28, 29, 30,
                                 11, 12, 10, 8,  9,  13, 14, 26, 112, 113, 115, 116, 15, 16, 27};

// A grid inside a vertical layout with a stretch, as both groups use it.
QGridLayout* GroupGrid(QGroupBox* group) {
    // Constructing the layout with the group installs it there, so the group owns it and, through
    // addLayout, the returned grid as well.
    QVBoxLayout* outer = new QVBoxLayout(group);
    outer->setContentsMargins(15, 15, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    outer->addLayout(grid);
    // The stretch takes the spare height, which keeps the grid's rows together at the top of the
    // group.
    outer->addStretch();
    return grid;
}

// Replaces the whole content, so placeholders or the entries of an earlier InitUi do not pile up.
// The second member of each pair is the enum value that the slots read back and UpdateStatus
// searches for.
void Fill(VyxComboBox* combo, const std::initializer_list<std::pair<const char*, int>>& entries) {
    combo->clear();
    for (const auto& e : entries)
        combo->addItem(QObject::tr(e.first), e.second);
}

}  // namespace

FormatPane::FormatPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                       ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

// Converting VyxCheckBox* to QCheckBox* needs the complete class, so the body stands here and not
// inline with the other accessors.
QCheckBox* FormatPane::vancBox() const { return m_vancBox; }

void FormatPane::SetupUi() {
    // m_title is set by this call; RetranslateUi dereferences it later.
    QVBoxLayout* layout = NewPaneLayout(this, 0, m_title);

    m_primaryGroup = new QGroupBox(this);
    QGridLayout* grid = GroupGrid(m_primaryGroup);
    m_primaryLabel = new QLabel(m_primaryGroup);
    m_primaryCombo = new VyxComboBox(m_primaryGroup);
    grid->addLayout(new VyxLabelAndControlLayout(m_primaryLabel, m_primaryCombo, 70), 0, 0);
    m_pixelLabel = new QLabel(m_primaryGroup);
    m_pixelCombo = new VyxComboBox(m_primaryGroup);
    grid->addLayout(new VyxLabelAndControlLayout(m_pixelLabel, m_pixelCombo, 90), 0, 1);
    QHBoxLayout* vancRow = new QHBoxLayout;
    vancRow->addSpacing(74);
    m_vancBox = new VyxCheckBox(m_primaryGroup);
    vancRow->addWidget(m_vancBox);
    grid->addLayout(vancRow, 1, 0);
    m_rgbRangeLabel = new QLabel(m_primaryGroup);
    m_rgbRangeCombo = new VyxComboBox(m_primaryGroup);
    grid->addLayout(new VyxLabelAndControlLayout(m_rgbRangeLabel, m_rgbRangeCombo, 90), 1, 1);
    m_messageLabel = new QLabel(m_primaryGroup);
    // The label belongs to no layout. It is placed by hand along the group's top edge, with its
    // text right-aligned, and so does not move when the grid changes.
    m_messageLabel->setGeometry(0, -1, 507, 14);
    m_messageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_primaryGroup);
    layout->addSpacing(10);

    m_secondaryGroup = new QGroupBox(this);
    grid = GroupGrid(m_secondaryGroup);
    // Column 1 holds the converter popups, which InitUi hides one by one when the device lacks the
    // converter. The minimum width keeps the column's space even then.
    grid->setColumnMinimumWidth(1, 260);
    m_secondaryLabel = new QLabel(m_secondaryGroup);
    m_secondaryCombo = new VyxComboBox(m_secondaryGroup);
    m_secondaryCombo->setFixedWidth(160);
    grid->addLayout(new VyxLabelAndControlLayout(m_secondaryLabel, m_secondaryCombo, 70), 0, 0);
    m_downLabel = new QLabel(m_secondaryGroup);
    m_downCombo = new VyxComboBox(m_secondaryGroup);
    grid->addLayout(new VyxLabelAndControlLayout(m_downLabel, m_downCombo, 90), 0, 1);
    m_upLabel = new QLabel(m_secondaryGroup);
    m_upCombo = new VyxComboBox(m_secondaryGroup);
    grid->addWidget(new QLabel(m_secondaryGroup), 1, 0);
    grid->addLayout(new VyxLabelAndControlLayout(m_upLabel, m_upCombo, 90), 1, 1);
    m_isoLabel = new QLabel(m_secondaryGroup);
    m_isoCombo = new VyxComboBox(m_secondaryGroup);
    grid->addWidget(new QLabel(m_secondaryGroup), 2, 0);
    grid->addLayout(new VyxLabelAndControlLayout(m_isoLabel, m_isoCombo, 90), 2, 1);
    layout->addWidget(m_secondaryGroup);

    // Must stay last, since it dereferences the widgets created above.
    RetranslateUi();
}

void FormatPane::RetranslateUi() {
    // Hides QObject's tr within this method, so the texts here are looked up in the "FormatUi"
    // translation context, while Fill uses the "QObject" one.
    auto tr = [](const char* text) { return QCoreApplication::translate("FormatUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("Format"));
    m_primaryGroup->setTitle(tr("Primary (Frame Buffer) Format"));
    m_primaryLabel->setText(tr("Format"));
    m_pixelLabel->setText(tr("Pixel Format"));
    m_vancBox->setText(tr("VANC"));
    m_rgbRangeLabel->setText(tr("RGB Range"));
    m_messageLabel->setText(tr("msg"));
    m_secondaryGroup->setTitle(tr("Secondary (Converted) Format"));
    m_secondaryLabel->setText(tr("Format"));
    m_downLabel->setText(tr("Down"));
    m_upLabel->setText(tr("Up"));
    m_isoLabel->setText(tr("SD to SD"));
    // Placeholder entries carry no item data, which toInt() would read as 0. They are meant to be
    // replaced by InitUi, so calling RetranslateUi after it would wipe the filled popups.
    auto placeholders = [&](VyxComboBox* combo, std::initializer_list<const char*> texts) {
        combo->clear();
        for (const char* t : texts)
            combo->addItem(tr(t));
    };
    placeholders(m_primaryCombo, {"1080i 29.97"});
    placeholders(m_secondaryCombo, {"1080i 29.97"});
    placeholders(m_pixelCombo, {"YUV-10", "RGB-10"});
    placeholders(m_rgbRangeCombo, {"Full (Default)", "SMPTE"});
    placeholders(m_downCombo, {"Letterbox"});
    placeholders(m_upCombo, {"Anamorphic"});
    placeholders(m_isoCombo, {"Off"});
}

void FormatPane::ConnectUi() {
    // InitUi calls this each time it runs. A second set of connections would make every slot run
    // twice for one choice.
    if (isConnected())
        return;
    bool ok = true;
    // The activated signal is emitted for a choice by the user, not for setCurrentIndex or
    // refilling, so updating a popup from the device state does not write back to the device. The
    // &= makes all connections be tried even after one has failed.
    ok &= bool(connect(m_primaryCombo, &QComboBox::activated, this, &FormatPane::PrimaryFormatSelect));
    ok &= bool(connect(m_pixelCombo, &QComboBox::activated, this, &FormatPane::PixelFormatPopup));
    // Unlike activated, stateChanged also fires when code changes the box. A setChecked in
    // UpdateStatus that alters it therefore runs EnableVANCButton, too.
    ok &= bool(connect(m_vancBox, &QCheckBox::stateChanged, this, &FormatPane::EnableVANCButton));
    ok &= bool(connect(m_rgbRangeCombo, &QComboBox::activated, this, &FormatPane::FrameBufferRGBRange));
    ok &= bool(connect(m_secondaryCombo, &QComboBox::activated, this, &FormatPane::SecondaryFormatSelect));
    ok &= bool(connect(m_downCombo, &QComboBox::activated, this, &FormatPane::FormatDownConvertPopup));
    ok &= bool(connect(m_upCombo, &QComboBox::activated, this, &FormatPane::FormatUpConvertPopup));
    ok &= bool(connect(m_isoCombo, &QComboBox::activated, this, &FormatPane::FormatIsoConvertPopup));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "FormatPane::ConnectUi - failed";
}


void FormatPane::InitUi() {
    ConnectUi();
    // With a CSC count of zero the two RGB entries are left out. The data values are not
    // positions: YUV-8 is the second entry but has the value 2.
    if (ZKR4DeviceGetNumCSCs(DeviceID()) != 0)
        Fill(m_pixelCombo, {{"YUV-10", 0}, {"YUV-8", 2}, {"RGB-10", 1}, {"ARGB-8", 3}});
    else
        Fill(m_pixelCombo, {{"YUV-10", 0}, {"YUV-8", 2}});
    SetupPrimaryFormatsPopup();
    // Passing false only fills the popup; opening the pane must not change the device's secondary
    // format.
    SetupSecondaryFormatsPopup(GetModel().GetVideoFormat(true), false);
    Fill(m_rgbRangeCombo, {{"Full (Default)", 0}, {"SMPTE", 1}});

    // Without a second output path the converter popups below keep their placeholders, and
    // UpdateStatus skips them by the same test.
    const bool second = HasWidget36OrRateConvert();
    m_secondaryGroup->setVisible(second);
    if (!second)
        return;
    const ZKR4DeviceInfo& info = GetBoardInfo();
    const bool down = info.downConverters != 0;
    m_downCombo->setVisible(down);
    m_downLabel->setVisible(down);
    if (down)
        Fill(m_downCombo, {{"Letterbox", 0}, {"Crop", 1}, {"Anamorphic", 2}});
    const bool up = info.upConverters != 0;
    m_upCombo->setVisible(up);
    m_upLabel->setVisible(up);
    if (up)
        Fill(m_upCombo, {{"Anamorphic", 0}, {"Pillarbox 4x3", 1}, {"Zoom 14x9", 2}, {"Zoom Letterbox", 3},
                         {"Zoom Wide", 4}});
    const bool iso = info.canIsoConvert;
    m_isoCombo->setVisible(iso);
    m_isoLabel->setVisible(iso);
    if (iso) {
        // -1 is not a converter mode but marks "Off"; FormatIsoConvertPopup and UpdateStatus both
        // rely on it, so the three places must change together.
        Fill(m_isoCombo, {{"Off", -1}});
        // An index past the end is clamped to the item count, so the separator is appended after
        // "Off".
        m_isoCombo->insertSeparator(1000);
        for (const auto& e : {std::pair<const char*, int>{"Letterbox", 0}, {"H Crop", 1}, {"Pillarbox", 2},
                              {"V Crop", 3}})
            m_isoCombo->addItem(tr(e.first), e.second);
        // Runs after the last entry has been added, so that it covers them all.
        EnableAllButSeparators(m_isoCombo);
    }
}

void FormatPane::SetupPrimaryFormatsPopup() {
    m_primaryCombo->clear();
    for (int f : kPrimaryFormats)
        AddPopupItemForFormat(VF(f), m_primaryCombo);
    m_primaryCombo->setEnabled(true);
}

// Adds the format only if the device's model can do it. The popup's earlier entries stay, so the
// caller clears it first.
void FormatPane::AddPopupItemForFormat(ZKR4VideoFormat format, VyxComboBox* combo) {
    if (!ZKR4DeviceCanDoVideoFormat(FormatModel(DeviceID()), format))
        return;
    // This model is not offered 2K formats even where its format table lists them.
    if (DeviceID() == DEVICE_ID_WOV_PLUS && Is2KFormat(format))
        return;
    combo->addItem(VideoFormatName(format), int(format));
}

// Adds the candidate if the device can do both formats and convert between them in a usable
// direction. An unsupported primary thus yields no entry at all, and the popup ends up empty.
void FormatPane::AddSecondaryPopupItemForFormat(ZKR4VideoFormat candidate, ZKR4VideoFormat primary,
                                                VyxComboBox* combo) {
    const ZKR4DeviceID id = DeviceID();
    // The format tables need the mapped model, while the checks for one particular model and for
    // capture use the real ID.
    const ZKR4DeviceID model = FormatModel(id);
    if (!ZKR4DeviceCanDoVideoFormat(model, primary) || !ZKR4DeviceCanDoVideoFormat(model, candidate))
        return;
    if (id == DEVICE_ID_WOV_PLUS && Is2KFormat(primary))
        return;
    // The primary itself needs no conversion and is listed whenever the checks above pass.
    bool converts = candidate == primary || CanConvertFormat(primary, candidate);
    // Conversion from the candidate to the primary is of use for input only, so it counts just on
    // devices that can capture.
    if (!converts && ZKR4DeviceCanDoCapture(id))
        converts = CanConvertFormat(candidate, primary);
    if (converts)
        combo->addItem(VideoFormatName(candidate), int(candidate));
}

// Rebuilds the list for the given primary. With adjust set it may also write to the device,
// through SetSecondaryFormat, when the present secondary format no longer fits.
void FormatPane::SetupSecondaryFormatsPopup(ZKR4VideoFormat primary, bool adjust) {
    m_secondaryCombo->clear();
    for (int f : kSecondaryFormats)
        AddSecondaryPopupItemForFormat(VF(f), primary, m_secondaryCombo);
    // An empty list means there is nothing to convert to, so the up and down popups are disabled
    // along with this one, whatever converters the device has.
    const bool listed = m_secondaryCombo->count() > 0;
    m_secondaryCombo->setEnabled(listed);
    m_upCombo->setEnabled(listed && GetBoardInfo().upConverters != 0);
    m_downCombo->setEnabled(listed && GetBoardInfo().downConverters != 0);
    const ZKR4VideoFormat secondary = GetDeviceState().secondaryVideoFormat;
    // Conversion in either direction is enough to keep the secondary format. Otherwise it falls
    // back to the primary.
    if (adjust && !CanConvertFormat(primary, secondary) && !CanConvertFormat(secondary, primary))
        SetSecondaryFormat(primary);
}

// Enables or disables just the currently selected entry according to whether it converts to or
// from the primary. The selection itself and the device are left alone.
void FormatPane::ResetSecondaryFormatSelectionFromPrimaryFormat(ZKR4VideoFormat primary) {
    const int index = m_secondaryCombo->currentIndex();
    if (index < 0)
        return;
    // Dialvo never turns pan mode on, so the primary needs no pan mapping.
    const ZKR4VideoFormat entry = VF(m_secondaryCombo->itemData(index).toInt());
    m_secondaryCombo->setItemEnabled(index, CanConvertFormat(primary, entry) || CanConvertFormat(entry, primary));
}

// A running streaming application blocks format changes unless AllowFormatChange accepts it, and
// output mode 0 blocks them in any case. UpdateStatus uses the result to grey out the primary
// popup and the VANC box.
bool FormatPane::FormatChangeAllowed() {
    const DeviceState& s = GetDeviceState();
    return (s.streamingApplication == 0 || AllowFormatChange(s.streamingApplication)) &&
           int(s.defaultVideoOutMode) != 0;
}

// Makes the conflicting SDI selections fit first, then writes the format, rebuilds the secondary
// list and tells the other panes. A refused change returns silently, before anything is written.
void FormatPane::SetPrimaryFormat(ZKR4VideoFormat format) {
    VirtualRegisterModel& model = GetModel();
    // Read before the model is written; afterwards the comparison that decides on reloading the
    // test pattern could not see a change.
    const ZKR4VideoFormat previous = model.GetVideoFormat(true);
    const int mode = int(model.GetDefaultVideoOutMode(true));
    const DeviceState& s = GetDeviceState();
    if ((s.streamingApplication != 0 && !AllowFormatChange(s.streamingApplication)) || mode == 0)
        return;
    // For A and B formats the SDI output and input selections go back to 0. Each is written only
    // if it differs, and the second output only if the board has one.
    if (IsVideoFormatB(format) || IsVideoFormatA(format)) {
        if (s.sdiOutputSelect[0] != 0)
            SetSDI1OutFormatSelect(ZKR4OutputVideoSelect(0));
        if (GetBoardInfo().videoOutputs >= 2 && s.sdiOutputSelect[1] != 0)
            SetSDI2OutFormatSelect(ZKR4OutputVideoSelect(0));
        if (s.sdiInputFormatSelect[0] != 0)
            SetSDIInputFormatSelect(ZKR4SDIInputFormatSelect(0), ZKR4_CHANNEL1);
    }
    if (Is4KFormat(format)) {
        int s1 = int(s.sdiOutputSelect[0]);
        const int s2 = int(s.sdiOutputSelect[1]);
        if (s1 == 1 || s1 == 3 || s1 == 4) {
            SetSDI1OutFormatSelect(ZKR4OutputVideoSelect(0));
            s1 = 0;
        }
        if (s1 != s2)
            SetSDI1OutFormatSelect(ZKR4OutputVideoSelect(s1));
        int in = int(s.sdiInputFormatSelect[0]);
        // Input selection 2 is not kept for 4K, and both channels get the same value: 2 becomes 0
        // on both, 1 stays 1 and is copied to channel 2.
        if (in == 2)
            in = 0;
        SetSDIInputFormatSelect(ZKR4SDIInputFormatSelect(in), ZKR4_CHANNEL1);
        SetSDIInputFormatSelect(ZKR4SDIInputFormatSelect(in), ZKR4_CHANNEL2);
    }
    // The model must hold the new primary before the secondary list is rebuilt, because
    // SetSecondaryFormat may run there and reads the primary back from the model.
    model.SetVideoFormat(format);
    model.LockFormat();
    if (HasWidget36OrRateConvert())
        SetupSecondaryFormatsPopup(format, true);
    emit BroadcastMessage(kMsgFormatChanged, uint64_t(format));
    // In output mode 4 the test pattern is on show and has to be loaded again for the new format;
    // choosing the same format again skips that.
    if (mode == 4 && format != previous)
        LoadTestPattern();
}

// Leaves the primary format alone but broadcasts the same message as SetPrimaryFormat, with the
// secondary format as its parameter. Listeners cannot take the parameter for the primary.
void FormatPane::SetSecondaryFormat(ZKR4VideoFormat format) {
    VirtualRegisterModel& model = GetModel();
    model.SetSecondaryVideoFormat(format);
    const ZKR4VideoFormat primary = model.GetVideoFormat(true);
    // The bit file check needs an open board and a card object; without them only the model is
    // updated.
    if (model.BoardOpened() && model.GetCard())
        model.GetCard()->CheckBitfile(primary);
    model.LockFormat();
    emit BroadcastMessage(kMsgFormatChanged, uint64_t(format));
}

// The model keeps the choice in every output mode. What else happens depends on the mode: 1 writes
// the frame buffer format of channel 1, 4 reloads the test pattern, and the others do nothing
// more.
void FormatPane::SetPixelFormat(TestPatternFormat format) {
    VirtualRegisterModel& model = GetModel();
    model.SetTestPatternFormat(format);
    switch (int(GetDeviceState().defaultVideoOutMode)) {
    case 1:
        if (model.GetCard())
            model.GetCard()->SetFrameBufferFormat(ZKR4_CHANNEL1, model.GetTestPatternRenderFormat(), true);
        break;
    case 4:
        LoadTestPattern();
        break;
    default:
        break;
    }
}

void FormatPane::SetFrameBufferRGBRange(ZKR4RGB10Range range) {
    GetModel().SetRGB10Range(range);
    if (int(GetDeviceState().defaultVideoOutMode) == 4)
        LoadTestPattern();
}

// These setters only pass the value on and emit no Refresh, so a caller that wants the panes
// updated has to see to it.
void FormatPane::SetVANCMode(bool enable) { GetModel().SetVANCMode(enable); }
void FormatPane::SetDownConvertMode(ZKR4DownConvertMode mode) { GetModel().SetDownConvertMode(mode); }
void FormatPane::SetUpConvertMode(ZKR4UpConvertMode mode) { GetModel().SetUpConvertMode(mode); }
void FormatPane::SetIsoConvertEnable(bool enable) { GetModel().SetIsoConvertEnable(enable); }
void FormatPane::SetIsoConvertMode(ZKR4IsoConvertMode mode) { GetModel().SetIsoConvertMode(mode); }

void FormatPane::PrimaryFormatSelect(int index) {
    SetPrimaryFormat(VF(m_primaryCombo->itemData(index).toInt()));
    emit Refresh();
}

void FormatPane::PixelFormatPopup(int index) {
    SetPixelFormat(TestPatternFormat(m_pixelCombo->itemData(index).toInt()));
}

// Ignores the signal's state argument and reads the box, which already has its new state when the
// signal arrives.
void FormatPane::EnableVANCButton(int) {
    GetModel().SetVANCMode(m_vancBox->isChecked());
    emit Refresh();
}

void FormatPane::FrameBufferRGBRange(int index) {
    SetFrameBufferRGBRange(ZKR4RGB10Range(m_rgbRangeCombo->itemData(index).toInt()));
    emit Refresh();
}

void FormatPane::SecondaryFormatSelect(int index) {
    SetSecondaryFormat(VF(m_secondaryCombo->itemData(index).toInt()));
    emit Refresh();
}

void FormatPane::FormatDownConvertPopup(int index) {
    GetModel().SetDownConvertMode(ZKR4DownConvertMode(m_downCombo->itemData(index).toInt()));
    emit Refresh();
}

void FormatPane::FormatUpConvertPopup(int index) {
    const int mode = m_upCombo->itemData(index).toInt();
    if (mode <= 4)
        GetModel().SetUpConvertMode(ZKR4UpConvertMode(mode));
    emit Refresh();
}

// "Off" disables the converter and leaves its mode untouched. Any other entry enables it first and
// then sets the mode.
void FormatPane::FormatIsoConvertPopup(int index) {
    const int mode = m_isoCombo->itemData(index).toInt();
    if (mode == -1) {
        GetModel().SetIsoConvertEnable(false);
    } else {
        GetModel().SetIsoConvertEnable(true);
        GetModel().SetIsoConvertMode(ZKR4IsoConvertMode(mode));
    }
    emit Refresh();
}

// Ignores the update type and refreshes every widget each time. It assumes InitUi has filled the
// popups, since entries are found by their item data.
void FormatPane::UpdateStatus(StatusUpdateType) {
    VirtualRegisterModel& model = GetModel();
    const DeviceState& s = GetDeviceState();
    const bool allowed = FormatChangeAllowed();
    m_primaryCombo->setEnabled(allowed);
    m_vancBox->setEnabled(allowed);
    // Output mode 3 blocks the pixel format only; the primary format follows FormatChangeAllowed
    // instead.
    m_pixelCombo->setEnabled(int(s.defaultVideoOutMode) != 3);
    SetCurrentItemWithVariant(m_pixelCombo, int(model.GetTestPatternFormat(true)));
    SetCurrentItemWithVariant(m_primaryCombo, int(s.videoFormat));
    m_vancBox->setChecked(s.vancMode);
    if (HasWidget36OrRateConvert()) {
        SetCurrentItemWithVariant(m_secondaryCombo, int(s.secondaryVideoFormat));
        SetCurrentItemWithVariant(m_upCombo, int(model.GetUpConvertMode(true)));
        SetCurrentItemWithVariant(m_downCombo, int(model.GetDownConvertMode(true)));
        // A disabled converter shows "Off" even though the state still holds a mode, hence the -1
        // in its place.
        if (GetBoardInfo().canIsoConvert)
            SetCurrentItemWithVariant(m_isoCombo, s.isoConvertEnable ? int(s.isoConvertMode) : -1);
    }
    SetCurrentItemWithVariant(m_rgbRangeCombo, int(s.rgb10Range));
    QString text;
    // The intermediate-only text wins over the link B text. For all other formats the text stays
    // empty, which clears an earlier message.
    if (IsIntermediateOnlyFormat(s.videoFormat))
        text = tr("Fmt requires conversion for I/O");
    else if (IsVideoFormatB(s.videoFormat))
        text = GetBoardInfo().can3GOut ? tr("Link B Enabled") : tr("Requires dual link");
    SetTextIfNotEqual(m_messageLabel, text);
}

// Lets other panes change formats through the same setters as the popups; param is the format's
// numeric value.
void FormatPane::Message(CpMessage message, uint64_t param) {
    switch (message) {
    case kMsgPrimaryFormat:
        SetPrimaryFormat(VF(int(param)));
        emit Refresh();
        break;
    // The four outputs share one secondary format, so the messages are handled alike. Which output
    // then shows it is not decided here: HdmiPane, for one, answers kMsgHdmiOutSecondary by
    // switching its own output.
    case kMsgSdiOut1Secondary:
    case kMsgSdiOut2Secondary:
    case kMsgHdmiOutSecondary:
    case kMsgAnalogOutSecondary:
        SetSecondaryFormat(VF(int(param)));
        emit Refresh();
        break;
    default:
        break;
    }
}
