// The diagram's status update: every tick copies the snapshot into the
// boxes' texts, colours, icons and connectors, the notes inside the frame
// buffer, and the converter boxes' overlays and captions.
#include <QLabel>

#include "diagrampane.h"
#include "zkr4utils.h"

namespace {

// Normal colour of the pixel format note; UpdateStatus swaps it for kQuarterSizeColour while
// quarterSizeMode1 is 1.
const char* const kNoteColour = "color: rgb(200,200,200)";
const char* const kQuarterSizeColour = "color: rgb(165,80,80)";

// Compares before setting because setStyleSheet makes Qt restyle the widget even for the same
// string, and this runs for many labels on every tick. A null label is skipped, so callers can
// pass Label(n) unchecked.
void SetStyleIfNotEqual(QLabel* label, const QString& style) {
    if (label && label->styleSheet() != style) label->setStyleSheet(style);
}

void SetStateColour(QLabel* label, int state) {
    SetStyleIfNotEqual(label, CpSupport::FormatLabelAttributes(ItemStateType(state)));
}

// The caption stays an untranslated literal here; SetConversionItem runs it through tr() when it
// is shown, so a change of language takes effect on the next tick. The context named in
// QT_TRANSLATE_NOOP has to match the class whose tr() is used.
struct Conversion {
    const char* caption;
    ConverterIconType icon;
};

// Maps a conversion mode to caption and icon by number ranges. Modes 21 and 22 lie outside their
// groups' ranges and are tested separately: 21 joins 8 to 10 as "720 to 1080", 22 joins 4 to 7 as
// "Up Convert". isoConvertMode matters for modes 23 and 24 alone.
Conversion ConversionFor(int mode, int isoConvertMode) {
    if ((mode >= 4 && mode <= 7) || mode == 22) return {QT_TRANSLATE_NOOP("DiagramPane", "Up Convert"), kConverterUp};
    if ((mode >= 8 && mode <= 10) || mode == 21)
        return {QT_TRANSLATE_NOOP("DiagramPane", "720 to 1080"), kConverterCrossUp};
    if (mode >= 17 && mode <= 20) return {QT_TRANSLATE_NOOP("DiagramPane", "1080 to 720"), kConverterCrossDown};
    if (mode == 23 || mode == 24) {
        switch (isoConvertMode) {
        case 1:
            return {QT_TRANSLATE_NOOP("DiagramPane", "H-Crop"), kConverterHCrop};
        case 2:
            return {QT_TRANSLATE_NOOP("DiagramPane", "Pillarbox"), kConverterPillarbox};
        case 3:
            return {QT_TRANSLATE_NOOP("DiagramPane", "V-Crop"), kConverterVCrop};
        // Covers iso mode 0 and whatever value has no case above, so modes 23 and 24 still get a
        // caption.
        default:
            return {QT_TRANSLATE_NOOP("DiagramPane", "Letterbox"), kConverterLetterbox};
        }
    }
    if (mode >= 25 && mode <= 29) return {QT_TRANSLATE_NOOP("DiagramPane", "De-interlace"), kConverterDeinterlace};
    if (mode >= 31 && mode <= 36) return {QT_TRANSLATE_NOOP("DiagramPane", "Pulldown"), kConverterPulldown};
    // The fallback for every mode not matched above, for example 0 to 3, 11 to 16 and 30; a newly
    // added mode shows as a down conversion until it gets its own test.
    return {QT_TRANSLATE_NOOP("DiagramPane", "Down Convert"), kConverterDown};
}

}  // namespace

void DiagramPane::UpdateStatus(StatusUpdateType) {
    const DeviceState& state = GetDeviceState();
    // One state variable serves all the boxes. The format getters below receive it and the lines
    // after them read it, so each getter has to run before the colours, connectors and converters
    // that depend on its result.
    ItemStateType s = kItemStateNormal;

    if (m_frameBuffer) {
        s = state.online ? kItemStateNormal : kItemStateMismatch;
        m_frameBuffer->m_displayState = s;
        QLabel* format = m_frameBuffer->Label(0);
        SetTextIfNotEqual(format, GetMacroVideoFormatString());
        SetStateColour(format, s);
        // Keeps the table index within 0 to 26: a format of 30 shows entry 26, a negative one
        // entry 0. The RGB test below still uses the unclamped format.
        const int fbf = std::clamp(int(state.frameBufferFormat1), 0, 26);
        QString pixels = s_FrameBufferFormatStringArray[fbf];
        if (IsRGBFormat(state.frameBufferFormat1) && state.rgb10Range == 1)
            pixels = AddSmpteRangeFormatMarker(pixels);
        SetTextIfNotEqual(m_frameBuffer->Label(2), pixels);
        SetStyleIfNotEqual(m_frameBuffer->Label(2), state.quarterSizeMode1 == 1 ? kQuarterSizeColour : kNoteColour);
        // The notes take labels 3 to 8 in turn, and the last one uses label 9 as well, so a
        // further note needs a number above 9.
        UpdateVancModeString(3);
        UpdateDSKModeString(4);
        UpdateTCBurnInModeString(5);
        UpdateTimelapseString(6);
        UpdateCustomLUTString(7);
        Update2KCropString(8);
        m_frameBuffer->update();
    }

    const int sel = state.inputVideoSelect;
    const bool fourK = Is4KFormat(state.videoFormat);
    const bool raw = IsRaw(state.frameBufferFormat1);
    for (int j = 0; j < m_sdiInputs.size(); ++j) {
        DiagramItem* item = m_sdiInputs[j];
        // Inputs beyond the snapshot's array count as transport type 0, which keeps the read in
        // bounds when the list holds more boxes than kMaxSdiInputs.
        const int t = j < kMaxSdiInputs ? state.inputTransportType[j] : 0;
        // An input is live when it is selected, when the selection is 5, or when a 4K format is
        // fed by one of the selections below 4. With a 4K format and selection 2, every SDI box
        // therefore gets a live connector.
        bool active = sel == j || sel == 5 || (fourK && sel < 4);
        // For raw frame buffers the transport type replaces the selection altogether: type 4
        // counts on the first input alone, types 6 and 7 on whichever input has them.
        if (raw) active = (j == 0 && t == 4) || t == 6 || t == 7;
        SetTextIfNotEqual(item->Label(0), GetInputVideoFormatString(ZKR4InputVideoSelect(j), s));
        item->m_displayState = s;
        // Just the connector goes to disabled on an unused input; the box and its text keep the
        // state of the signal found there.
        item->m_connectionState = active ? s : kItemStateDisabled;
        SetStateColour(item->Label(0), s);
        SetTextIfNotEqual(item->Label(2), GetSdiInStatusString(j));
        // value(j) gives a null pointer when the list has no converter at that place, and
        // SetConversionItem returns at once on null, so the two lists may differ in length.
        SetConversionItem(active, m_inputConverters.value(j), s);
        item->update();
    }

    // Input numbers run on from the SDI boxes: HDMI takes the next one and analog the one after
    // it. With two SDI inputs HDMI is 2 and analog 3; without an HDMI box analog is 2, because the
    // increment sits inside the HDMI block.
    int n = int(m_sdiInputs.size());
    if (m_hdmiIn) {
        SetTextIfNotEqual(m_hdmiIn->Label(0), GetInputVideoFormatString(ZKR4InputVideoSelect(n), s));
        m_hdmiIn->m_displayState = s;
        m_hdmiIn->m_connectionState = sel == n ? s : kItemStateDisabled;
        SetStateColour(m_hdmiIn->Label(0), s);
        SetTextIfNotEqual(m_hdmiIn->Label(1), GetHdmiInProtocolString(n));
        SetTextIfNotEqual(m_hdmiIn->Label(2), GetHdmiInStatusString(n));
        SetConversionItem(sel == n, m_hdmiInConverter, s);
        m_hdmiIn->update();
        ++n;
    }
    if (m_analogIn) {
        SetTextIfNotEqual(m_analogIn->Label(0), GetInputVideoFormatString(ZKR4InputVideoSelect(n), s));
        m_analogIn->m_displayState = s;
        m_analogIn->m_connectionState = sel == n ? s : kItemStateDisabled;
        SetStateColour(m_analogIn->Label(0), s);
        SetConversionItem(sel == n, m_analogInConverter, s);
        m_analogIn->update();
    }

    if (m_reference) {
        SetTextIfNotEqual(m_reference->Label(0), GetReferenceInFormatString(s));
        // The box follows the online flag, unlike the other inputs, while s from the format getter
        // colours the format text.
        m_reference->m_displayState = state.online ? kItemStateNormal : kItemStateMismatch;
        SetStateColour(m_reference->Label(0), s);
        SetTextIfNotEqual(m_reference->Label(1), GetReferenceInProtocolString());
        // Overwrites s with the genlock state, so the colour of label 0 has to be set before this
        // line and that of label 2 after it.
        SetTextIfNotEqual(m_reference->Label(2), GetGenlockStatusString(state.referenceSource, s));
        SetStateColour(m_reference->Label(2), s);
        m_reference->update();
    }

    for (int j = 0; j < m_sdiOutputs.size(); ++j) {
        DiagramItem* item = m_sdiOutputs[j];
        // Reset for every output, so that a mismatch found on one does not carry over to the next.
        // It marks the connector and the format text, while the box itself keeps s.
        bool mismatch = false;
        // The strings are looked up by the item's own m_index, whereas the converter below is
        // found by the position j in the list.
        SetTextIfNotEqual(item->Label(0), GetSdiOutFormatString(item->m_index, s, mismatch));
        item->m_displayState = s;
        item->m_connectionState = mismatch ? kItemStateMismatch : s;
        SetStateColour(item->Label(0), item->m_connectionState);
        SetTextIfNotEqual(item->Label(2), GetSdiOutStatusString(item->m_index));
        // The fifth output in the list takes the monitor variant, which shows a "4K Quarter"
        // overlay for 4K formats where the plain one would hide the converter.
        if (j == 4)
            SetSdiMonConversionItem(true, m_outputConverters.value(j), s);
        else
            SetConversionItem(true, m_outputConverters.value(j), s);
        item->update();
    }

    if (m_hdmiOut) {
        bool mismatch = false;
        SetTextIfNotEqual(m_hdmiOut->Label(0), GetHdmiOutFormatString(s, mismatch));
        m_hdmiOut->m_displayState = s;
        m_hdmiOut->m_connectionState = mismatch ? kItemStateMismatch : s;
        SetStateColour(m_hdmiOut->Label(0), m_hdmiOut->m_connectionState);
        SetTextIfNotEqual(m_hdmiOut->Label(1), GetHdmiOutProtocolString());
        SetTextIfNotEqual(m_hdmiOut->Label(2), GetHdmiOutStatusString());
        SetHdmiConversionItem(true, m_hdmiOutConverter, s);
        m_hdmiOut->update();
    }
    if (m_analogOut) {
        bool mismatch = false;
        SetTextIfNotEqual(m_analogOut->Label(0), GetAnalogOutFormatString(s, mismatch));
        m_analogOut->m_displayState = s;
        m_analogOut->m_connectionState = mismatch ? kItemStateMismatch : s;
        SetStateColour(m_analogOut->Label(0), m_analogOut->m_connectionState);
        SetTextIfNotEqual(m_analogOut->Label(2), GetAnalogOutStatusString());
        SetAnalogConversionItem(true, m_analogOutConverter, s);
        m_analogOut->update();
    }
}

// --- Frame-buffer notes --------------------------------------------------------

void DiagramPane::UpdateVancModeString(int label) {
    const DeviceState& state = GetDeviceState();
    QString text;
    // enableVANCData changes the wording only while vancMode is non-zero; with vancMode at zero
    // the text is empty and the note disappears.
    if (state.vancMode) text = state.enableVANCData ? tr("VANC I/O") : tr("VANC");
    SetTextIfNotEqual(m_frameBuffer->Label(label), text);
}

void DiagramPane::UpdateDSKModeString(int label) {
    int severity = 0;
    // Called for the severity it reports; the message text is dropped, as the diagram has room for
    // a short note. Severities 1 and 2 show the note, and 1 also selects text format 2 in place of
    // 0.
    GetDSKWarningMessage(severity);
    QLabel* note = m_frameBuffer->Label(label);
    SetTextIfNotEqual(note, severity == 1 || severity == 2 ? tr("DS Keyer") : QString());
    SetStyleIfNotEqual(note, FbTextFormatAttributes(severity == 1 ? 2 : 0));
}

void DiagramPane::UpdateTCBurnInModeString(int label) {
    QLabel* note = m_frameBuffer->Label(label);
    SetTextIfNotEqual(note, GetDeviceState().timecodeBurnInMode != 0 ? tr("TC Burn-In") : QString());
    SetStyleIfNotEqual(note, FbTextFormatAttributes(0));
}

void DiagramPane::UpdateTimelapseString(int label) {
    const int status = GetTimelapseStatus();
    QLabel* note = m_frameBuffer->Label(label);
    SetTextIfNotEqual(note, status != 0 ? tr("Timelapse") : QString());
    // Status 1 shows the note in format 0, 2 and above in format 2. The style is set even when the
    // text is empty, so an old highlight does not return with the next note.
    SetStyleIfNotEqual(note, FbTextFormatAttributes(status >= 2 ? 2 : 0));
}

void DiagramPane::UpdateCustomLUTString(int label) {
    // Gamma mode 0 counts as a custom table just on boards that can colour correct; on others the
    // note stays empty.
    const bool custom = GetDeviceState().gammaMode == 0 && GetBoardInfo().canColorCorrect;
    QLabel* note = m_frameBuffer->Label(label);
    SetTextIfNotEqual(note, custom ? tr("Custom LUT") : QString());
    SetStyleIfNotEqual(note, FbTextFormatAttributes(0));
}

void DiagramPane::Update2KCropString(int label) {
    // Blanks two neighbouring labels: the call with 8 covers 8 and 9.
    for (int l : {label, label + 1}) {
        QLabel* note = m_frameBuffer->Label(l);
        SetTextIfNotEqual(note, QString());
        SetStyleIfNotEqual(note, FbTextFormatAttributes(0));
    }
}

// --- Converters ------------------------------------------------------------------

void DiagramPane::ShowConverter(ConverterItem* converter, ConverterIconType type, int side, const QString& caption) {
    converter->m_iconType = type;
    converter->m_side = side;
    if (QLabel* label = converter->Label(1)) label->setText(caption);
    converter->SetVisible(true);
    converter->update();
}

// Side 1 is the output side, as in SetConversionItem; the callers are all output converters. The
// caption comes from the type, so icon and text cannot disagree.
void DiagramPane::ShowQuadrantConverter(ConverterItem* converter, ConverterIconType type) {
    converter->m_iconType = type;
    converter->m_side = 1;
    SetQuadrantConversionText(converter->Label(1), type);
    converter->SetVisible(true);
    converter->update();
}

// Icon, side and caption keep their old values while hidden; both show methods set all three
// again.
void DiagramPane::HideConverter(ConverterItem* converter) {
    converter->SetVisible(false);
}

// Shows the overlay if the connector is active, the primary format is not 4K, the state is
// converted and a secondary format is set. Equal formats count as a conversion just when iso
// conversion is enabled. Every other case hides the converter, so one shown on an earlier tick
// does not linger.
void DiagramPane::SetConversionItem(bool active, ConverterItem* converter, ItemStateType state) {
    if (!converter) return;
    const DeviceState& ds = GetDeviceState();
    const ZKR4VideoFormat primary = ds.videoFormat, secondary = ds.secondaryVideoFormat;
    const bool shown = active && !Is4KFormat(primary) && state == kItemStateConverted && secondary != 0 &&
                       (secondary != primary || IsoConvertEnabled());
    if (!shown) {
        HideConverter(converter);
        return;
    }
    // Inputs convert from the secondary format into the primary one and outputs the reverse, so
    // the arguments swap. The same pair of formats can thus give different captions on the two
    // sides.
    const bool input = converter->m_type == kDiagramInputConverter;
    const int mode = input ? GetConversionMode(secondary, primary) : GetConversionMode(primary, secondary);
    const Conversion c = ConversionFor(mode, ds.isoConvertMode);
    ShowConverter(converter, c.icon, input ? 0 : 1, tr(c.caption));
}

void DiagramPane::SetSdiMonConversionItem(bool active, ConverterItem* converter, ItemStateType state) {
    if (!converter) return;
    // In 4K the overlay appears whatever active and state say.
    if (Is4KFormat(GetDeviceState().videoFormat)) {
        ShowQuadrantConverter(converter, kConverter4KQuarter);
        return;
    }
    SetConversionItem(active, converter, state);
}

void DiagramPane::SetHdmiConversionItem(bool active, ConverterItem* converter, ItemStateType state) {
    if (!converter) return;
    const DeviceState& ds = GetDeviceState();
    const int sel = ds.hdmiOutputSelect;
    // With 4K, selections other than 0 and 10 show a quadrant or quarter overlay, and 10 shows
    // "Half Rate" for high frame rates. The remaining 4K cases, such as selection 0, go on to
    // SetConversionItem, which hides the converter for 4K. Selection 7 gives "Quadrant 3".
    if ((Is4kHfr(ds.videoFormat) && sel == 10) || (Is4KFormat(ds.videoFormat) && sel != 0 && sel != 10)) {
        const ConverterIconType type = GetQuadrantConversionType(ds.hdmiOutputSelect);
        ShowQuadrantConverter(converter, type);
        return;
    }
    SetConversionItem(active, converter, state);
}

void DiagramPane::SetAnalogConversionItem(bool active, ConverterItem* converter, ItemStateType state) {
    if (!converter) return;
    const DeviceState& ds = GetDeviceState();
    // Unlike HDMI there is no exception for a selection: each 4K format gets an overlay, and
    // selection 0 falls to "Quadrant 1".
    if (Is4KFormat(ds.videoFormat)) {
        const ConverterIconType type = GetQuadrantConversionType(ds.analogOutputSelect);
        ShowQuadrantConverter(converter, type);
        return;
    }
    SetConversionItem(active, converter, state);
}

// The default caption "Quadrant 1" matches the default type of GetQuadrantConversionType; a new
// type needs a case in both.
void DiagramPane::SetQuadrantConversionText(QLabel* label, ConverterIconType type) {
    if (!label) return;
    switch (type) {
    case kConverterQuad2:
        label->setText(tr("Quadrant 2"));
        break;
    case kConverterQuad3:
        label->setText(tr("Quadrant 3"));
        break;
    case kConverterQuad4:
        label->setText(tr("Quadrant 4"));
        break;
    case kConverter4KQuarter:
        label->setText(tr("4K Quarter"));
        break;
    case kConverter4KHalfRate:
        label->setText(tr("Half Rate"));
        break;
    default:
        label->setText(tr("Quadrant 1"));
        break;
    }
}

// Selections 6, 7 and 8 are quadrants 2, 3 and 4. Selection 5 and all unlisted values give
// quadrant 1, so the result is a usable type for any input.
ConverterIconType DiagramPane::GetQuadrantConversionType(ZKR4OutputVideoSelect select) {
    switch (int(select)) {
    case 6:
        return kConverterQuad2;
    case 7:
        return kConverterQuad3;
    case 8:
        return kConverterQuad4;
    case 9:
        return kConverter4KQuarter;
    case 10:
        return kConverter4KHalfRate;
    default:
        return kConverterQuad1;
    }
}
