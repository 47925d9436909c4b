/*
 * Builds the pane that picks a device's video and audio inputs and keeps its combos in step with
 * the register model. The constructor creates the widgets with placeholder texts; InitUi connects
 * them and refills the menus from what the board info says the device can do. Entries carry a
 * number as item data, which slots such as InputAudioSelect turn back into a register choice,
 * write through the model and follow with Refresh. UpdateStatus runs the other way, from device
 * state to selected entries. Video and audio are linked: a change of source passes through
 * SetInputAudioSelect, which corrects the embedded audio choice and rebuilds the channel map menu.
 */
#include "inputpane.h"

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

// Added to the input type in the source combo's item data. InputVideoSelect takes it off again and
// UpdateStatus adds it before looking an entry up, so all three places must use the same base.
const int kSourceDataBase = 5000;


// Texts are translated in the QObject context here, while RetranslateUi uses "InputUi". The data
// is what slots such as SDIInFormatSelect read back, so entries can be reordered or renamed
// without touching them.
void Add(VyxComboBox* combo, const char* text, int data) { combo->addItem(QObject::tr(text), data); }

}  // namespace

InputPane::InputPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                     ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    SetupUi();
    move(0, 0);
}

void InputPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);

    m_videoGroup = new QGroupBox(this);
    m_videoLayout = new QVBoxLayout(m_videoGroup);
    m_videoLayout->setContentsMargins(15, 17, 15, 10);
    QHBoxLayout* row1 = new QHBoxLayout;
    row1->setSpacing(0);
    m_sourceLabel = new QLabel(m_videoGroup);
    m_sourceCombo = NewFixedCombo(m_videoGroup, 140);
    row1->addLayout(new VyxLabelAndControlLayout(m_sourceLabel, m_sourceCombo, 50));
    row1->addSpacing(8);
    m_formatLabel = new QLabel(m_videoGroup);
    // As wide as the widest text it shows, so that the LTC/Ref box after it
    // stays put when the detected format changes.
    m_formatLabel->ensurePolished();
    int widest = m_formatLabel->fontMetrics().horizontalAdvance(tr("Un-Matched"));
    // The format name table can hold null entries, which are skipped. "Un-Matched" is measured
    // separately above because UpdateStatus shows it in the same label.
    for (const char* name : CpSupport::s_VideoFormatStringArray)
        if (name)
            widest = qMax(widest, m_formatLabel->fontMetrics().horizontalAdvance(QString::fromLatin1(name)));
    m_formatLabel->setMinimumWidth(widest);
    row1->addWidget(m_formatLabel);
    row1->addSpacing(16);
    m_ltcLabel = new QLabel(m_videoGroup);
    m_ltcCombo = new VyxComboBox(m_videoGroup);
    row1->addLayout(new VyxLabelAndControlLayout(m_ltcLabel, m_ltcCombo, 70), 1);
    row1->addStretch();
    m_videoLayout->addLayout(row1);
    QHBoxLayout* row2 = new QHBoxLayout;
    row2->setSpacing(30);
    m_sdiLabel = new QLabel(m_videoGroup);
    m_sdiCombo = NewFixedCombo(m_videoGroup, 140);
    row2->addLayout(new VyxLabelAndControlLayout(m_sdiLabel, m_sdiCombo, 50));
    row2->addStretch();
    m_videoLayout->addLayout(row2);
    QHBoxLayout* row3 = new QHBoxLayout;
    m_analogLabel = new QLabel(m_videoGroup);
    m_analogCombo = NewFixedCombo(m_videoGroup, 140);
    row3->addLayout(new VyxLabelAndControlLayout(m_analogLabel, m_analogCombo, 50));
    row3->addStretch();
    m_videoLayout->addLayout(row3);
    m_videoLayout->addStretch();
    layout->addWidget(m_videoGroup);
    layout->addSpacing(10);

    m_audioGroup = new QGroupBox(this);
    QVBoxLayout* audioOuter = new QVBoxLayout(m_audioGroup);
    audioOuter->setContentsMargins(15, 17, 15, 10);
    QGridLayout* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    m_audioLabel = new QLabel(m_audioGroup);
    m_audioCombo = NewFixedCombo(m_audioGroup, 140);
    grid->addLayout(new VyxLabelAndControlLayout(m_audioLabel, m_audioCombo, 50), 0, 0);
    m_mapLabel = new QLabel(m_audioGroup);
    m_mapCombo = new VyxComboBox(m_audioGroup);
    grid->addLayout(new VyxLabelAndControlLayout(m_mapLabel, m_mapCombo, 110), 0, 1);
    m_rateLabel = new QLabel(m_audioGroup);
    m_rateCombo = new VyxComboBox(m_audioGroup);
    grid->addLayout(new VyxLabelAndControlLayout(m_rateLabel, m_rateCombo, 110), 1, 1);
    audioOuter->addLayout(grid);
    audioOuter->addStretch();
    layout->addWidget(m_audioGroup);

    // Comes last because it writes to the labels, group boxes and combos created above.
    RetranslateUi();
}

void InputPane::RetranslateUi() {
    // Hides the member tr() so that the texts below are looked up in the "InputUi" context instead
    // of the class's own.
    auto tr = [](const char* text) { return QCoreApplication::translate("InputUi", text); };
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("Input Select"));
    m_videoGroup->setTitle(tr("Video Input"));
    m_sourceLabel->setText(tr("Source"));
    m_ltcLabel->setText(tr("LTC/Ref"));
    m_sdiLabel->setText(tr("SDI"));
    m_analogLabel->setText(tr("Analog"));
    m_audioGroup->setTitle(tr("Audio Input"));
    m_audioLabel->setText(tr("Select"));
    m_mapLabel->setText(tr("Map Channels"));
    m_rateLabel->setText(tr("Rate"));
    // Placeholder entries carry no item data. InitUi replaces them in the combos it fills; a later
    // call to this method would wipe the real menus, so InitUi would have to run again after it.
    const std::pair<VyxComboBox*, const char*> placeholders[] = {
        {m_sourceCombo, "SDI 1"},         {m_sdiCombo, "YUV"},   {m_ltcCombo, "Reference"},
        {m_analogCombo, "Component SMPTE"}, {m_audioCombo, "Embedded Ch 9-16"}, {m_rateCombo, "48000"},
        {m_mapCombo, "1-2 to 1-2"}};
    for (const auto& p : placeholders) {
        p.first->clear();
        p.first->addItem(tr(p.second));
    }
    m_formatLabel->setText(tr("1080i29.97"));
}

void InputPane::ConnectUi() {
    // Without this guard a second call would connect each combo twice, and one choice by the user
    // would then run its slot twice.
    if (isConnected())
        return;
    bool ok = true;
    // QComboBox::activated fires on a choice by the user and not on setCurrentIndex, so
    // UpdateStatus can move the selection without writing back to the model.
    ok &= bool(connect(m_sourceCombo, &QComboBox::activated, this, &InputPane::InputVideoSelect));
    ok &= bool(connect(m_audioCombo, &QComboBox::activated, this, &InputPane::InputAudioSelect));
    ok &= bool(connect(m_mapCombo, &QComboBox::activated, this, &InputPane::InputAudioMapSelect));
    ok &= bool(connect(m_rateCombo, &QComboBox::activated, this, &InputPane::InputAudioSampleRateSelect));
    ok &= bool(connect(m_analogCombo, &QComboBox::activated, this, &InputPane::AnalogInputFormatSelect));
    // The slot has a bool and an int overload; qOverload picks the one that takes the row and
    // emits Refresh.
    ok &= bool(connect(m_ltcCombo, &QComboBox::activated, this, qOverload<int>(&InputPane::SetLTCOnRefInSelect)));
    ok &= bool(connect(m_sdiCombo, &QComboBox::activated, this, &InputPane::SDIInFormatSelect));
    BasePane::ConnectUi();
    if (!ok)
        qDebug() << "InputPane::ConnectUi - failed";
}

void InputPane::InitUi() {
    ConnectUi();
    const ZKR4DeviceInfo& info = GetBoardInfo();
    const ZKR4DeviceID id = DeviceID();
    InitInputSelectMenu(m_sourceCombo);

    // The SDI format row shows when the device can do 3G output on channel 0, dual link or stereo
    // input, except on one device ID, which hides it whatever its features.
    const bool sdi = (ZKR4DeviceCanDo3GOut(id, 0) || info.canDualLink || info.canStereoIn) && id != DEVICE_ID_FENWY3G;
    m_sdiCombo->setVisible(sdi);
    m_sdiLabel->setVisible(sdi);
    if (sdi)
        InitSDIIn1SelectMenu(m_sdiCombo);

    // Must be set before the audio menu is filled: InitAudioInputPopup reads it to decide which
    // AES entries to offer.
    m_breakoutHardware = GetModel().GetBreakoutHardware();
    InitAudioInputPopup(m_audioCombo);
    UpdateAudioInputMapPopupWithSource(GetModel().GetAudioInputSelect(true));

    const bool analog = info.analogVideoInputs > 0;
    // With the analog row shown the group has three rows, and its top margin drops from 17 to 10.
    m_videoLayout->setContentsMargins(15, analog ? 10 : 17, 15, 10);
    if (analog) {
        m_analogCombo->clear();
        // The data values are cast straight to ZKR4AnalogType by AnalogInputFormatSelect, which is
        // why they need not follow the order of the rows.
        Add(m_analogCombo, "Composite", 0);
        Add(m_analogCombo, "S-Video", 5);
        Add(m_analogCombo, "Component (SMPTE)", 1);
        Add(m_analogCombo, "Component (Beta)", 2);
    }
    m_analogCombo->setVisible(analog);
    m_analogLabel->setVisible(analog);

    const bool ltc = info.canLTCInOnRefPort;
    m_ltcCombo->setVisible(ltc);
    m_ltcLabel->setVisible(ltc);
    m_ltcCombo->clear();
    if (ltc) {
        // Reference has to stay the first row, because SetLTCOnRefInSelect(int) tests the row
        // index and not the item data.
        Add(m_ltcCombo, "Reference", 0);
        Add(m_ltcCombo, "LTC", 1);
    }
}

void InputPane::InitInputSelectMenu(VyxComboBox* combo) {
    const ZKR4DeviceInfo& info = GetBoardInfo();
    combo->clear();
    if (info.videoInputs + 2 * info.analogVideoOutputs < 2) {
        Add(combo, "Input", -1);
        return;
    }
    // A single SDI input is listed without a number. Dual Link appears from two inputs on, since
    // it needs a pair of them.
    if (info.videoInputs == 1) {
        Add(combo, "SDI", kSourceDataBase + kInputTypeSdi1);
    } else if (info.videoInputs >= 2) {
        Add(combo, "SDI 1", kSourceDataBase + kInputTypeSdi1);
        Add(combo, "SDI 2", kSourceDataBase + kInputTypeSdi2);
        Add(combo, "Dual Link", kSourceDataBase + kInputTypeDualLink);
    }
    if (info.hdmiVideoInputs > 0)
        Add(combo, "HDMI", kSourceDataBase + kInputTypeHdmi);
    if (info.analogVideoInputs > 0)
        Add(combo, "Analog", kSourceDataBase + kInputTypeAnalog);
}

void InputPane::InitSDIIn1SelectMenu(VyxComboBox* combo) {
    const ZKR4DeviceInfo& info = GetBoardInfo();
    combo->clear();
    // YUV is offered whatever the features, so this menu is never empty. The tags are turned into
    // a format and an RGB range by TranslateTagToSdiIn.
    Add(combo, "YUV", kSdiInTagYuv);
    if (info.canDualLink) {
        Add(combo, "RGB-SMPTE", kSdiInTagRgbSmpte);
        Add(combo, "RGB-Full", kSdiInTagRgbFull);
    }
    if (info.canStereoIn)
        Add(combo, "Stereo 3D", kSdiInTagStereo);
}

void InputPane::InitAudioInputPopup(VyxComboBox* combo) {
    const ZKR4DeviceInfo& info = GetBoardInfo();
    // The item data are ZKR4InputAudioSelect values. For embedded audio just 2 and 3 are listed;
    // SetInputAudioSelect moves them to 4 and 5 when the second SDI input is the source.
    combo->clear();
    if (info.analogAudioInputChannels > 0)
        Add(combo, "Analog", 6);
    if (info.hdmiAudioInputChannels > 0)
        Add(combo, "HDMI", 7);
    if (info.aesAudioInputChannels > 0) {
        const uint32_t b = m_breakoutHardware;
        // The breakout hardware decides which AES connectors are listed: 1 gives XLR, 2 and 8 give
        // BNC, 3 to 6 give both, and other values such as 0 or 7 give neither.
        if (b == 1 || (b >= 3 && b <= 6))
            Add(combo, "AES/EBU  (XLR)", 0);
        if ((b >= 2 && b <= 6) || b == 8)
            Add(combo, "AES/EBU  (BNC)", 1);
    }
    // A count of 8 gives two groups of eight to choose from, while 16 gives one entry for all
    // sixteen. Other non-zero counts get the first group alone.
    switch (info.embeddedAudioInputChannels) {
    case 0:
        break;
    case 8:
        Add(combo, "Embedded Ch 1-8", 2);
        Add(combo, "Embedded Ch 9-16", 3);
        break;
    case 16:
        Add(combo, "Embedded Ch 1-16", 2);
        break;
    default:
        Add(combo, "Embedded Ch 1-8", 2);
        break;
    }
}

// Refills the channel map menu for an audio source and may also write to the model: a stored map
// that starts beyond the source's last channel is reset to 0. Callers pass the source after any
// shift between the SDI inputs.
void InputPane::UpdateAudioInputMapPopupWithSource(ZKR4InputAudioSelect select) {
    const ZKR4DeviceInfo& info = GetBoardInfo();
    const int s = int(select);
    int n = 0;
    // n is the number of channels the source delivers; sources above 6 count as a single pair.
    if (s > 6)
        n = 2;
    else if (s == 0 || s == 1)
        n = info.aesAudioInputChannels;
    else if (s >= 2 && s <= 5)
        n = info.embeddedAudioInputChannels;
    else if (s == 6)
        n = info.analogAudioInputChannels;
    m_mapCombo->clear();
    if (s == 3 || s == 5) {
        // Sources 3 and 5 are the upper embedded groups, so their labels start at channel 9. With
        // n = 8 the loop gives k = 0 to 3, labelled 9-10 up to 15-16, while the stored map value
        // stays k.
        for (int k = 0; k < 4 && (k == 0 || n > 2 * k + 1); k++)
            m_mapCombo->addItem(tr("%1-%2 to 1-2").arg(9 + 2 * k).arg(10 + 2 * k), k);
    } else {
        // A pair is listed when its second channel, 2k + 2, exists. n = 8 stops after 7-8 and n =
        // 16 after 15-16; the first pair is listed even when n is 0, so the menu has an entry.
        for (int k = 0; k < 8 && (k == 0 || n > 2 * k + 1); k++)
            m_mapCombo->addItem(tr("%1-%2 to 1-2").arg(1 + 2 * k).arg(2 + 2 * k), k);
    }
    // Map m starts at channel 1 + 2m. With n = 8, m = 5 starts at 11 and is reset, while m = 3
    // starts at 7 and is kept. A value outside 0 to 7 is checked as if it started at channel 1.
    const int m = int(GetModel().GetAudioMapSelect(true));
    const int first = (m >= 0 && m <= 7) ? 1 + 2 * m : 1;
    if (first > n)
        GetModel().SetAudioMapSelect(ZKR4AudioMapSelect(0));
}

void InputPane::InitAudioSampleRatePopup(VyxComboBox*, QLabel*) {}
void InputPane::SetInputAudioSampleRateSelect(AudioSampleRateEnum) {}

void InputPane::SetSDIInputRGBRange(ZKR4RGBRangeMode range, ZKR4Channel channel) {
    // The model takes the channel first and the range second, the reverse of this method. Like the
    // setters below, this one does not emit Refresh; the slots do that themselves.
    GetModel().SetSDIInputRGBRange(channel, range);
}
void InputPane::SetLTCOnRefInSelect(bool enable) { GetModel().SetLTCOnRefInSelect(enable); }
void InputPane::SetInputAudioMapSelect(ZKR4AudioMapSelect map) { GetModel().SetAudioMapSelect(map); }
void InputPane::SetInputAnalogFormatpSelect(ZKR4AnalogType type) { GetModel().SetAnalogInputType(type); }

void InputPane::SetInputVideoSelect(ZKR4InputVideoSelect select) {
    VirtualRegisterModel& model = GetModel();
    // The source must be stored first, because SetInputAudioSelect reads it back from the model.
    // Passing the current audio choice through it again moves embedded audio to the new input:
    // choice 2 becomes 4 on going to the second SDI input, and 2 again on leaving it.
    model.SetVideoInputSelect(select);
    model.LockFormat();
    SetInputAudioSelect(model.GetAudioInputSelect(true));
}

// Stores an audio source after matching its embedded group to the current video source, so callers
// may pass either form. Values other than 2 to 5 pass unchanged.
void InputPane::SetInputAudioSelect(ZKR4InputAudioSelect select) {
    VirtualRegisterModel& model = GetModel();
    const ZKR4InputVideoSelect video = model.GetVideoInputSelect(true);
    int c = int(select);
    // Both the stored select and the type it maps to on this device must name the second SDI
    // input. Then 2 and 3 become 4 and 5; for other sources 4 and 5 go back to 2 and 3.
    if (int(video) == 1 && GetInputVideoTypeForIndex(video) == kInputTypeSdi2) {
        if (c == 2 || c == 3)
            c += 2;
    } else if (c == 4 || c == 5) {
        c -= 2;
    }
    model.SetAudioInputSelect(ZKR4InputAudioSelect(c));
    // Uses the shifted value, so that the map menu is built for the source really stored.
    UpdateAudioInputMapPopupWithSource(ZKR4InputAudioSelect(c));
}

void InputPane::InputVideoSelect(int index) {
    // The entry holds an input type and not a register value; GetInputVideoSelectForType does that
    // conversion, and UpdateStatus uses GetInputVideoTypeForIndex for the way back.
    const int type = m_sourceCombo->itemData(index).toInt() - kSourceDataBase;
    SetInputVideoSelect(GetInputVideoSelectForType(ZKR4InputVideoType(type)));
    emit Refresh();
}

void InputPane::InputAudioSelect(int index) {
    SetInputAudioSelect(ZKR4InputAudioSelect(m_audioCombo->itemData(index).toInt()));
    emit Refresh();
}

void InputPane::InputAudioMapSelect(int index) {
    GetModel().SetAudioMapSelect(ZKR4AudioMapSelect(m_mapCombo->itemData(index).toInt()));
    emit Refresh();
}

void InputPane::InputAudioSampleRateSelect(int index) {
    (void)m_rateCombo->itemData(index);
    emit Refresh();
}

void InputPane::AnalogInputFormatSelect(int index) {
    GetModel().SetAnalogInputType(ZKR4AnalogType(m_analogCombo->itemData(index).toInt()));
    emit Refresh();
}

void InputPane::SetLTCOnRefInSelect(int index) {
    GetModel().SetLTCOnRefInSelect(index != 0);
    emit Refresh();
}

void InputPane::SDIInFormatSelect(int index) {
    ZKR4SDIInputFormatSelect select = ZKR4SDIInputFormatSelect(0);
    // Starts from the range in use, so that the translation has a valid value to leave in place
    // when a tag says nothing about the range.
    ZKR4RGBRangeMode range = GetDeviceState().sdiInputRGBRange[0];
    TranslateTagToSdiIn(m_sdiCombo->itemData(index).toInt(), select, range);
    SetSDIInputFormatSelect(select, ZKR4_CHANNEL1);
    // The range is written for format select 1 alone; other formats leave the stored range as it
    // was.
    if (int(select) == 1)
        GetModel().SetSDIInputRGBRange(ZKR4_CHANNEL1, range);
    emit Refresh();
}

void InputPane::UpdateStatus(StatusUpdateType) {
    VirtualRegisterModel& model = GetModel();
    const DeviceState& s = GetDeviceState();
    const ZKR4VideoFormat primary = s.videoFormat;

    SetCurrentItemWithVariant(m_sourceCombo,
                              kSourceDataBase + int(GetInputVideoTypeForIndex(s.inputVideoSelect)));
    // The source cannot be changed while the primary format is 4K, unless the device has HDMI
    // version 2.
    m_sourceCombo->setEnabled(!(Is4KFormat(primary) && ZKR4GetHDMIVersion(DeviceID()) != 2));

    // YUV is what the menu shows if the translation sets no tag.
    int tag = kSdiInTagYuv;
    TranslateSdiInToTag(s.sdiInputFormatSelect[0], s.sdiInputRGBRange[0], tag);
    SetCurrentItemWithVariant(m_sdiCombo, tag);
    // The two RGB entries are disabled for primary formats in group A or B, and Stereo 3D for 4K
    // formats.
    const bool rgb = !IsVideoFormatA(primary) && !IsVideoFormatB(primary);
    m_sdiCombo->setMatchingItemEnabled(kSdiInTagRgbSmpte, rgb, false);
    m_sdiCombo->setMatchingItemEnabled(kSdiInTagRgbFull, rgb, false);
    m_sdiCombo->setMatchingItemEnabled(kSdiInTagStereo, !Is4KFormat(primary), false);

    // Source 5 is read from two inputs, so the format is shown normally just when both carry the
    // primary format. If input 0 matches and input 1 does not, the label reads "Un-Matched" in the
    // mismatch style.
    if (int(s.inputVideoSelect) == 5) {
        if (s.inputVideoFormat[0] == primary && s.inputVideoFormat[1] == primary) {
            SetInputVideoFormatString(m_formatLabel, s.inputVideoSelect);
        } else {
            SetTextIfNotEqual(m_formatLabel, tr("Un-Matched"));
            m_formatLabel->setStyleSheet(FormatLabelAttributes(kItemStateMismatch));
        }
    } else {
        SetInputVideoFormatString(m_formatLabel, s.inputVideoSelect);
    }

    if (GetBoardInfo().analogVideoInputs > 0)
        SetCurrentItemWithVariant(m_analogCombo, int(s.analogInputType));

    // The menu lists embedded audio as 2 and 3 whichever SDI input is used, so 4 and 5 are folded
    // back before the lookup. This undoes the shift made in SetInputAudioSelect.
    int audio = int(model.GetAudioInputSelect(true));
    if (audio == 4 || audio == 5)
        audio -= 2;
    SetCurrentItemWithVariant(m_audioCombo, audio);
    SetCurrentItemWithVariant(m_mapCombo, int(model.GetAudioMapSelect(true)));
    if (GetBoardInfo().canLTCInOnRefPort)
        SetCurrentItemWithVariant(m_ltcCombo, s.ltcOnRefIn ? 1 : 0);

    const uint32_t breakout = model.GetBreakoutHardware();
    if (breakout != m_breakoutHardware) {
        // Stored before the refill, which reads the member. It also keeps the menu from being
        // rebuilt on each status update.
        m_breakoutHardware = breakout;
        InitAudioInputPopup(m_audioCombo);
    }
}

void InputPane::Message(CpMessage message, uint64_t param) {
    switch (message) {
    case kMsgInputSelect:
        // The parameter is already a register value here, unlike the item data of the source
        // combo. Going through SetInputVideoSelect keeps the audio choice and map menu in step.
        SetInputVideoSelect(ZKR4InputVideoSelect(param));
        break;
    case kMsgSdiInFormatSelect:
        SetSDIInputFormatSelect(ZKR4SDIInputFormatSelect(param), ZKR4_CHANNEL1);
        break;
    case kMsgSdiInRgbRange:
        // Writes the range whatever the SDI format is, whereas SDIInFormatSelect does so for one
        // format alone.
        GetModel().SetSDIInputRGBRange(ZKR4_CHANNEL1, ZKR4RGBRangeMode(param));
        break;
    case kMsgLtcOnRefIn:
        GetModel().SetLTCOnRefInSelect(param != 0);
        break;
    default:
        // Messages not handled here return before the Refresh below, so foreign broadcasts do not
        // set off a refresh.
        return;
    }
    emit Refresh();
}
