// CpSupport: the label texts of inputs, reference, frame buffer and outputs
// and the colours of their display states.
#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>

#include "cpsupport.h"
#include "zkr4devicefeatures.h"
#include "zkr4rp188.h"
#include "zkr4utils.h"

namespace {

// These helpers are free functions without a tr() of their own, so the lookup names the
// "CpSupport" context explicitly. Translations have to be filed under that context; without a
// match, Qt returns the source text unchanged.
QString Tr(const char* text) { return QCoreApplication::translate("CpSupport", text); }

ZKR4VideoFormat VF(int value) { return ZKR4VideoFormat(value); }

const ZKR4WidgetID kWidgetSecondaryOut = ZKR4WidgetID(36);
const ZKR4WidgetID kWidget4KMonitorOut = ZKR4WidgetID(59);

// Transport labels 1 to 8; the dual-link 3 Gb/s label differs between inputs and outputs.
QString TransportLabel(int transport, bool input) {
    // Most labels end in a space because the callers append a suffix straight to them, as in "3Ga
    // " plus "RGB".
    switch (transport) {
    case 1:
        return "1.5G ";
    case 2:
        return "3Ga ";
    case 3:
        return "DL ";
    case 4:
        return "3Gb ";
    case 5:
        return "QL ";
    case 6:
        return input ? "DL 3Gb" : "3Gb ";
    case 7:
        return "QL 3Ga ";
    case 8:
        return "QL 3Gb ";
    default:
        // The two callers treat an unknown transport differently: GetSdiInStatusString replaces
        // the empty label with "1.5G ", while GetSdiOutStatusString goes on with the empty one.
        return QString();
    }
}

}  // namespace

// Indexed directly by the numeric ZKR4VideoFormat value, so position is meaning: 32 must stay
// "525i29.97" and 80 must stay "UHDsf23.98". Empty strings hold the places of values without a
// name, and removing one would shift every later name. A trailing a or b marks a format variant
// and is normally taken off by StripFormatMarker before display. The last slot, 117, is null and
// also serves as the landing place for values that are too large.
const char* const CpSupport::s_VideoFormatStringArray[118] = {
    "No Video", "1080i25", "1080i29.97", "1080i30", "720p59.94", "720p60", "1080sf23.98", "1080sf24",
    "1080p29.97", "1080p30", "1080p25", "1080p23.98", "1080p24", "2Kp23.98", "2Kp24", "2Ksf23.98", "2Ksf24",
    "720p50", "1080p50b", "1080p59.94b", "1080p60b", "720p23.98", "720p25", "1080p50a", "1080p59.94a",
    "1080p60a", "2Kp25", "2Ksf25", "1080sf25", "1080sf29.97", "1080sf30", "",
    // 32
    "525i29.97", "625i25", "525i23.98", "525i24", "525sf29.97", "625sf25", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    // 64
    "2K1556sf14.98", "2K1556sf15", "2K1556sf23.98", "2K1556sf24", "2K1556sf25", "", "", "", "", "", "", "", "",
    "", "", "",
    // 80
    "UHDsf23.98", "UHDsf24", "UHDsf25", "UHDp23.98", "UHDp24", "UHDp25", "4Ksf23.98", "4Ksf24", "4Ksf25",
    "4Kp23.98", "4Kp24", "4Kp25", "UHDp29.97", "UHDp30", "UHDsf29.97", "UHDsf30", "4Kp29.97", "4Kp30",
    "4Ksf29.97", "4Ksf30", "UHDp50", "UHDp59.94", "UHDp60", "4Kp50", "4Kp59.94", "4Kp60", "4Kp47.95", "4Kp48",
    "4Kp119.88", "4Kp120", "2Kp60", "2Kp59.94", "2Kp29.97", "2Kp30", "2Kp50", "2Kp47.95", "2Kp48",
    // 117
    nullptr};

// Indexed directly by the numeric ZKR4FrameBufferFormat value. Repeated names such as "RGB-10" at
// 4 and 7 are separate formats, so a name can't be mapped back to one value. The size is repeated
// as the bound in FrameBufferFormatName and has to change with it.
const char* const CpSupport::s_FrameBufferFormatStringArray[27] = {
    "YUV-10",   "YUV-8",      "RGBA-8",     "ARGB-8",     "RGB-10",  "YUY2-8",  "ABGR-8",
    "RGB-10",   "YUV-DPX10",  "DVCProHD",   "QRez",       "DVCProHD", "RGB-8",  "BGR-8",
    "YUVA-10",  "RGB-L10",    "RGB-16",     "ProRes-YUV", "ProRes-DVC", "ProRes-HDV", "RGB-P10",
    "ARGB-10",  "ARGB-16",    "??",         "RAW-10",     "RAW-10",  "None"};

// Returns a style sheet fragment for a QLabel. Cropped shares the blue of normal, so the two
// states can't be told apart by colour. Mismatch has no case of its own and gets the red of the
// default branch.
QString CpSupport::FormatLabelAttributes(ItemStateType state) {
    switch (state) {
    case kItemStateNormal:
    case kItemStateCropped:
        return "color: rgb(72,147,189)";
    case kItemStateConverted:
        return "color: rgb(148,208,154)";
    case kItemStateDisabled:
        return "color: rgb(100,100,100)";
    default:
        return "color: rgb(165,80,80)";
    }
}

QString CpSupport::FbTextFormatAttributes(int severity) {
    return severity == 2 ? "color: rgb(237,96,96)" : "color: rgb(200,200,200)";
}

// Clamps instead of rejecting: -1 becomes 0 and reads "No Video", while 200 becomes 117, whose
// null entry yields an empty string. Callers can therefore pass a raw state value without checking
// it first.
QString CpSupport::VideoFormatName(ZKR4VideoFormat format) {
    int index = int(format) < 0 ? 0 : (int(format) > 117 ? 117 : int(format));
    const char* name = s_VideoFormatStringArray[index];
    return name ? QString(name) : QString();
}

// Unlike VideoFormatName, an out-of-range value on either side gives an empty string and is not
// clamped to a neighbouring entry.
QString CpSupport::FrameBufferFormatName(ZKR4FrameBufferFormat format) {
    if (int(format) < 0 || int(format) >= 27)
        return QString();
    return s_FrameBufferFormatStringArray[int(format)];
}

// Removes a single a or b at the very end, so "1080p59.94a" and "1080p59.94b" both become
// "1080p59.94". Text ending in anything else, such as "1080i25", passes through unchanged. The
// expression is static so that it is built once and not on each label update.
QString CpSupport::StripFormatMarker(const QString& text) {
    static const QRegularExpression kMark("[ab]$");
    QString result = text;
    result.remove(kMark);
    return result;
}

// Puts the s in front of the first dash, so "RGB-10" becomes "RGBs-10" and "RGBA-8" becomes
// "RGBAs-8". Without a dash it goes before the last character, and qMax keeps the position at 0
// for empty text.
QString CpSupport::AddSmpteRangeFormatMarker(const QString& text) {
    QString result = text;
    int dash = result.indexOf('-');
    result.insert(dash >= 0 ? dash : qMax(0, int(result.size()) - 1), 's');
    return result;
}

// Overwrites the whole text, so anything a caller has already appended is lost for the listed
// formats. Format 23, for example, is "1080p50a" in the name table and becomes "1080p50b"; 110 is
// plain "2Kp60" there and gains a b. Other formats keep the text they came with.
void CpSupport::AdjustFormatStringIfLevelB(ZKR4VideoFormat format, bool levelB, QString& text) {
    if (!levelB)
        return;
    switch (int(format)) {
    case 23:
        text = "1080p50b";
        break;
    case 24:
        text = "1080p59.94b";
        break;
    case 25:
        text = "1080p60b";
        break;
    case 110:
        text = "2Kp60b";
        break;
    case 111:
        text = "2Kp59.94b";
        break;
    case 114:
        text = "2Kp50b";
        break;
    default:
        break;
    }
}

// Variants of a board that differ in device ID share one label here, for example both Tulq4K IDs.
// An ID without a case falls back to the name supplied by the device library.
QString CpSupport::GetDeviceName(ZKR4DeviceID id) {
    switch (id) {
    case DEVICE_ID_WIV:
        return Tr("PELM Wiv");
    case DEVICE_ID_TULQEXPRESS:
        return Tr("TulqExpress");
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
        return Tr("PELM 3G");
    case DEVICE_ID_WOV_PLUS:
        return Tr("PELM Wov+");
    case DEVICE_ID_TULQXT:
        return Tr("TulqXT");
    case DEVICE_ID_PLINQ:
        return Tr("Plinq");
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_TULQ4KUFC:
        return Tr("Tulq4K");
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
        return Tr("PELM 4");
    case kGenericDeviceID:
        return Tr("Vyx Device");
    default:
        return QString::fromStdString(ZKR4DeviceIDToString(id, true));
    }
}

// Decides whether an output in the converted state shows the secondary format. When this is false,
// the SDI and analog format methods keep the name of the primary or output format even though the
// state stays converted.
bool CpSupport::HasWidget36OrRateConvert() const {
    return ZKR4DeviceCanDoWidget(DeviceID(), kWidgetSecondaryOut) || m_boardInfo.canRateConvert;
}

// The secondary format is unset or cannot be made from the output format.
bool CpSupport::SecondaryUnusable() const {
    return m_state.secondaryVideoFormat == 0 || !CanConvertFormat(m_state.outputVideoFormat,
                                                                  m_state.secondaryVideoFormat);
}

// --- Inputs ---

QString CpSupport::GetInputVideoFormatString(ZKR4InputVideoSelect select, ItemStateType& state) {
    // The state begins as mismatch so that the early return for a missing input still gives the
    // caller a defined value. The tests below then overwrite it in sequence and the last one that
    // applies wins, so their order is part of the result.
    state = kItemStateMismatch;
    // Selection 5 has no array entry of its own and is read through the first input.
    int position = select == 5 ? 0 : int(select);
    ZKR4InputVideoType type = GetInputVideoTypeForIndex(ZKR4InputVideoSelect(position));
    // The format array is shared by SDI, HDMI and analog inputs, so the valid positions run up to
    // the sum of the three counts, capped at the array size.
    int inputs = m_boardInfo.videoInputs + m_boardInfo.hdmiVideoInputs + m_boardInfo.analogVideoInputs;
    if (inputs > kMaxInputs)
        inputs = kMaxInputs;
    if (position < 0 || position >= inputs)
        return QString();

    const ZKR4VideoFormat raw = m_state.inputVideoFormat[position];
    const ZKR4VideoFormat primary = m_state.videoFormat;
    ZKR4VideoFormat f = raw;
    // For HDMI both sides are converted before they are compared, so formats that map to the same
    // HDMI format count as equal. The label then shows the converted format, and the later tests
    // work on it too.
    if (type == kInputTypeHdmi) {
        if (GetConvertedHdmiVideoFormat(primary) == GetConvertedHdmiVideoFormat(f))
            state = kItemStateNormal;
        f = GetConvertedHdmiVideoFormat(f);
    }
    if (IsTransportCompatibleFormat(f, primary) && !IsoConvertEnabled())
        state = kItemStateNormal;
    // With selection 5, an input that reports the paired B format of the primary is shown under
    // the primary's own name.
    if (f == GetPairedZKR4VideoFormatB(primary) && m_state.inputVideoSelect == 5)
        f = primary;
    // A 4K primary can arrive as quarter-sized pictures. The check uses the raw input format,
    // since f may have been replaced above, and the label then names the quarter-sized format that
    // is really on the connector.
    if (Is4KFormat(primary) && raw == GetQuarterSizedVideoFormat(primary)) {
        f = raw;
        state = (Is4kHfr(primary) && m_state.sdiInputFormatSelect[0] == 1) ? kItemStateMismatch : kItemStateNormal;
    }
    // Raw frame buffers go back to the format as detected, dropping any HDMI or pairing
    // substitution made above, and have their own compatibility test.
    if (IsRaw(m_state.frameBufferFormat1)) {
        f = raw;
        if (IsRawTransportCompatibleFormat(f, primary))
            state = kItemStateNormal;
    }
    if (IsTransportCompatibleFormat(f, primary))
        state = kItemStateNormal;
    // Conversion is tested after the compatibility checks so that converted replaces a normal
    // state set earlier. The input must match the secondary format, differ from the primary, be
    // convertible to it, and the board needs an input converter. The second branch covers formats
    // 32 to 37, the 525 and 625 line entries of the name table, when iso conversion is on.
    const ZKR4VideoFormat secondary = m_state.secondaryVideoFormat;
    if (f == secondary && f != primary && CanConvertFormat(f, primary) && HasInputConverter() && secondary != 0)
        state = kItemStateConverted;
    else if (IsoConvertEnabled() && f != 0 && f >= 32 && f <= 37 && f == primary)
        state = kItemStateConverted;

    QString text = VideoFormatName(f);
    // Being offline overrides every signal match above, but the format name is still shown.
    if (!m_state.online)
        state = kItemStateMismatch;
    // This comes last, so a disabled SDI connector reads "Disabled" even when offline. The
    // transport array holds SDI inputs alone and is therefore indexed by the offset from the first
    // SDI type, not by the input position.
    if (IsSDIInputSelect(type) && m_state.inputTransportType[type - kInputTypeSdi1] == 0) {
        state = kItemStateDisabled;
        text = Tr("Disabled");
    }
    return StripFormatMarker(text);
}

void CpSupport::SetInputVideoFormatString(QLabel* label, ZKR4InputVideoSelect select) {
    if (!label)
        return;
    // Left without a value on purpose of the call below: GetInputVideoFormatString assigns it
    // before any return. The text has to be fetched first, because the colour depends on that
    // state.
    ItemStateType state;
    QString text = GetInputVideoFormatString(select, state);
    SetTextIfNotEqual(label, text);
    label->setStyleSheet(FormatLabelAttributes(state));
}

// Builds the transport label plus at most one suffix. It is empty when the transport is 0 or no
// format is detected, so an unused connector shows nothing.
QString CpSupport::GetSdiInStatusString(int input) const {
    if (input < 0 || input >= kMaxSdiInputs)
        return QString();
    int transport = m_state.inputTransportType[input];
    if (transport == 0 || m_state.inputVideoFormat[input] == 0)
        return QString();
    QString label = TransportLabel(transport, true);
    if (label.isEmpty())
        label = "1.5G ";
    // Stereo is checked before dual link. Both read entry 0 of the format selection, so the
    // setting of the first input governs the suffix of every SDI input. With transport 2,
    // selection 1 and a range value of 1 the result is "3Ga RGB"; another range value gives "3Ga
    // RGBs".
    if (m_boardInfo.canStereoIn && m_state.sdiInputFormatSelect[0] == 2)
        return QString("%1%2").arg(label, Tr("3D"));
    if (m_boardInfo.canDualLink && m_state.sdiInputFormatSelect[0] == 1)
        return QString(m_state.sdiInputRGBRange[0] == 1 ? "%1RGB" : "%1RGBs").arg(label);
    return label;
}

// DVI is reported only while the input has a detected format. With no signal or a bad index the
// label falls back to "HDMI In", whatever the DVI flag says.
QString CpSupport::GetHdmiInProtocolString(int input) const {
    bool carries = input >= 0 && input < kMaxInputs && m_state.inputVideoFormat[input] != 0;
    return carries && m_state.hdmiInIsDVI == 1 ? Tr("DVI In") : Tr("HDMI In");
}

QString CpSupport::GetHdmiInStatusString(int input) const {
    if (input < 0 || input >= kMaxInputs || m_state.inputVideoFormat[input] == 0)
        return QString();
    if (m_state.hdmiInIsRGB)
        return m_state.hdmiInIs10Bit ? Tr("RGB 10Bit") : Tr("RGB 8Bit");
    return m_state.hdmiInIs10Bit ? Tr("YCbCr 10Bit") : Tr("YCbCr 8Bit");
}

// --- Reference and genlock ---

QString CpSupport::GetGenlockFormatString(ItemStateType& state) const {
    // Format 0 means no reference, and both comparisons exclude it; otherwise a missing reference
    // would match an unset primary or secondary format. A match with the secondary format counts
    // as converted only if the board has an input converter.
    ZKR4VideoFormat reference = m_state.referenceVideoFormat;
    if (reference != 0 && reference == m_state.videoFormat)
        state = kItemStateNormal;
    else if (reference != 0 && reference == m_state.secondaryVideoFormat && HasInputConverter())
        state = kItemStateConverted;
    else
        state = kItemStateMismatch;
    return VideoFormatName(reference);
}

void CpSupport::SetGenlockFormatString(QLabel* label) const {
    if (!label)
        return;
    ItemStateType state;
    SetTextIfNotEqual(label, GetGenlockFormatString(state));
    label->setStyleSheet(FormatLabelAttributes(state));
}

// The reference connector can carry timecode instead of a sync signal. In that case the label
// shows the time and the video format comparison is skipped. Absent timecode gives a row of zeros
// in the mismatch colour, while present timecode is always normal.
QString CpSupport::GetReferenceInFormatString(ItemStateType& state) {
    if (!m_state.ltcOnRefIn)
        return GetGenlockFormatString(state);
    if (!m_state.ltcInPresent) {
        state = kItemStateMismatch;
        return "00:00:00:00";
    }
    state = kItemStateNormal;
    CRP188 timecode(m_state.ltcInTimecode, TimecodeFormat(m_model.GetOutputTimecodeType(true)));
    return QString::fromLatin1(timecode.GetRP188CString());
}

QString CpSupport::GetReferenceInProtocolString() const {
    return m_state.ltcOnRefIn ? Tr("LTC In") : Tr("Ref In");
}

// Picks a display name and the format to judge for each source. The position of a connector in
// inputVideoFormat depends on the board, so HDMI is entry 1 on the Wiv, 2 on the TulqXT and 4 on
// the plain Tulq4K ID. A new device needs its positions added here, or it is judged by entry 0.
QString CpSupport::GetGenlockStatusString(ZKR4ReferenceSource source, ItemStateType& state) const {
    const ZKR4DeviceID id = DeviceID();
    QString name;
    ZKR4VideoFormat format = VF(0);
    switch (int(source)) {
    case 0:
        name = Tr("Ref In");
        format = m_state.referenceVideoFormat;
        break;
    case 1:
        name = Tr("SDI In 1");
        format = m_state.inputVideoFormat[0];
        break;
    case 2: {
        name = Tr("SDI In 2");
        bool second = id == DEVICE_ID_PELM3G || id == DEVICE_ID_PELM3GQUAD || id == DEVICE_ID_TULQXT ||
                      id == DEVICE_ID_TULQ4K || id == DEVICE_ID_TULQ4KUFC || id == DEVICE_ID_PELM4 ||
                      id == DEVICE_ID_PELM4UFC;
        format = m_state.inputVideoFormat[second ? 1 : 0];
        break;
    }
    case 3:
        // Freerun has no incoming signal, so the primary format itself is passed to the genlock
        // check.
        name = Tr("Freerun");
        format = m_state.videoFormat;
        break;
    case 4:
        name = Tr("Analog In");
        format = m_state.inputVideoFormat[id == DEVICE_ID_WOV_PLUS ? 1 : (id == DEVICE_ID_WIV ? 2 : 0)];
        break;
    case 5: {
        name = Tr("HDMI In");
        int index = 0;
        if (id == DEVICE_ID_WIV || id == DEVICE_ID_TULQEXPRESS)
            index = 1;
        else if (id == DEVICE_ID_TULQXT || id == DEVICE_ID_TULQ4KUFC)
            index = 2;
        else if (id == DEVICE_ID_TULQ4K)
            index = 4;
        format = m_state.inputVideoFormat[index];
        break;
    }
    // An unknown source keeps an empty name and format 0, which still goes through the check
    // below.
    default:
        break;
    }
    state = IsGenlockInputOK(format) ? kItemStateNormal : kItemStateMismatch;
    return name;
}

// --- Frame buffer ---

QString CpSupport::GetMacroVideoFormatString() const {
    // Outside raw mode this is the table name unchanged, with any a or b marker still on it. The
    // rewriting and stripping below apply to raw frame buffers.
    QString text = VideoFormatName(m_state.videoFormat);
    if (!IsRaw(m_state.frameBufferFormat1))
        return text;
    // With more than one frame per vertical the rate in the name is doubled by text replacement.
    // For example, "1080p59.94a" becomes "1080p119.88a", then "UHDp119.88a", and finally
    // "UHDp119.88" once the marker is removed. A frame rate without a case leaves the name's rate
    // as it is.
    if (m_state.framesPerVertical > 1) {
        const char* from = nullptr;
        const char* to = nullptr;
        switch (GetZKR4FrameRateFromVideoFormat(m_state.videoFormat)) {
        case ZKR4_FRAMERATE_6000:
            from = "60", to = "120";
            break;
        case ZKR4_FRAMERATE_5994:
            from = "59.94", to = "119.88";
            break;
        case ZKR4_FRAMERATE_3000:
            from = "30", to = "60";
            break;
        case ZKR4_FRAMERATE_2997:
            from = "29.97", to = "59.94";
            break;
        case ZKR4_FRAMERATE_2500:
            from = "25", to = "50";
            break;
        case ZKR4_FRAMERATE_2400:
            from = "24", to = "48";
            break;
        case ZKR4_FRAMERATE_2398:
            from = "23.98", to = "47.96";
            break;
        case ZKR4_FRAMERATE_5000:
            from = "50", to = "100";
            break;
        default:
            break;
        }
        if (from)
            text.replace(from, to);
    }
    text.replace("1080", "UHD");
    text.replace("2K", "4K");
    return StripFormatMarker(text);
}

// Returns the first problem found, so the order of the checks sets their priority. Severity is 0
// when there is no keyer, the mode is 0 or the board is capturing, and 1 with each of the other
// messages. It is 2, with empty text, when every check has passed, so callers must not take an
// empty string alone as the result.
QString CpSupport::GetDSKWarningMessage(int& severity) const {
    severity = 0;
    if (!m_boardInfo.canVideoProcess || m_state.dskMode == 0)
        return QString();
    // Format 3 is "ARGB-8" in the name table and remains the foreground for a mode without a case
    // below. Modes 1 and 2 key the first frame buffer, and 3 to 5 the second; 2 and 4 place it
    // over a video input.
    ZKR4FrameBufferFormat foreground = ZKR4FrameBufferFormat(3);
    bool backgroundIsInput = false;
    switch (int(m_state.dskMode)) {
    case 1:
        foreground = m_state.frameBufferFormat1;
        break;
    case 2:
        foreground = m_state.frameBufferFormat1;
        backgroundIsInput = true;
        break;
    case 3:
        foreground = m_state.frameBufferFormat2;
        break;
    case 4:
        foreground = m_state.frameBufferFormat2;
        backgroundIsInput = true;
        break;
    case 5:
        foreground = m_state.frameBufferFormat2;
        break;
    default:
        break;
    }
    const ZKR4VideoFormat primary = m_state.videoFormat;
    const ZKR4VideoFormat secondary = m_state.secondaryVideoFormat;
    bool backgroundBad = false;
    // The input is accepted if it equals the primary format, or if it is the secondary format and
    // the board can convert it, much as in GetInputVideoFormatString. The outcome is kept aside
    // here and reported after the checks on format, board mode and alpha. A position outside the
    // array is treated as format 0.
    if (backgroundIsInput) {
        int position = m_state.inputVideoSelect == 5 ? 0 : int(m_state.inputVideoSelect);
        ZKR4VideoFormat in = position >= 0 && position < kMaxInputs ? m_state.inputVideoFormat[position] : VF(0);
        bool good = in == primary ||
                    (in == secondary && CanConvertFormat(in, primary) && HasInputConverter() && secondary != 0);
        backgroundBad = !good;
    }
    if (IsVideoFormatB(primary)) {
        severity = 1;
        return Tr("Keyer does not support this dual-link format");
    }
    if (Is4KFormat(primary)) {
        severity = 1;
        return Tr("Keyer does not support 4K video formats");
    }
    if (m_state.channel1Mode == ZKR4_MODE_CAPTURE) {
        severity = 0;
        return Tr("Board is in capture mode");
    }
    if (m_state.defaultVideoOutMode == 0 && m_state.streamingApplication == 0) {
        severity = 1;
        return Tr("Board is in Macintosh Desktop mode");
    }
    if (!IsAlphaChannelFormat(foreground)) {
        severity = 1;
        return Tr("Foreground video does not have alpha channel");
    }
    if (backgroundBad) {
        severity = 1;
        return Tr("Background video input is bad");
    }
    // Mode 5 combines both frame buffers, and the warning needs both of them to be RGB; one RGB
    // buffer alone passes.
    if (m_state.dskMode == 5 && IsRGBFormat(m_state.frameBufferFormat1) && IsRGBFormat(m_state.frameBufferFormat2)) {
        severity = 1;
        return Tr("Background frame buffer format is RGB");
    }
    severity = 2;
    return QString();
}

// --- SDI outputs ---

QString CpSupport::GetSdiOutFormatString(int output, ItemStateType& state, bool& warning) const {
    // Output 4 is the monitor output and follows its own rules for choosing the format.
    if (output == 4)
        return GetSdiOutMonFormatString(output, state, warning);
    warning = false;
    if (output < 0 || output >= kMaxSdiOutputs) {
        state = kItemStateMismatch;
        return QString();
    }
    const int transport = m_state.outputTransportType[output];
    const int select = m_state.sdiOutputSelect[output];
    // A transport of 0 outranks the converted selection, which in turn outranks cropping. A 3G
    // transport also replaces cropped with normal.
    state = m_state.crop2K ? kItemStateCropped : kItemStateNormal;
    if (transport == 0)
        state = kItemStateDisabled;
    else if (select == 1)
        state = kItemStateConverted;
    else if (Is3GTransport(ZKR4SDITransportType(transport)))
        state = kItemStateNormal;

    // The state chosen above now decides the warning and the source of the name. Offline is tested
    // first, so a disabled output on an offline board shows its format as a mismatch and not the
    // word "Disabled". A cropped output gets no warning from this chain.
    bool fromSecondary = false;
    if (!m_state.online) {
        state = kItemStateMismatch;
    } else if (state == kItemStateConverted) {
        warning = SecondaryUnusable();
        fromSecondary = HasWidget36OrRateConvert();
    } else if (state == kItemStateNormal) {
        warning = IsIntermediateOnlyFormat(m_state.outputVideoFormat);
    } else if (state == kItemStateDisabled) {
        return "Disabled";
    }
    ZKR4VideoFormat f = m_state.secondaryVideoFormat;
    if (!fromSecondary) {
        f = m_state.videoFormat;
        // A 4K picture is spread over several SDI links, so each connector is labelled with the
        // quarter-sized format. The high frame rate check can add a warning to an output whose
        // state raised none.
        if (Is4KFormat(f)) {
            if (Is4kHfr(f) && m_state.sdiOutputSelect[0] == 2)
                warning = true;
            f = GetQuarterSizedVideoFormat(f);
        }
    }
    return StripFormatMarker(VideoFormatName(f));
}

QString CpSupport::GetSdiOutMonFormatString(int output, ItemStateType& state, bool& warning) const {
    warning = false;
    if (output < 0 || output >= kMaxSdiOutputs) {
        state = kItemStateMismatch;
        return QString();
    }
    const ZKR4VideoFormat out = m_state.outputVideoFormat;
    // With this widget the monitor output carries a quarter-sized version of a 4K output format,
    // so transport and selection play no part in the name.
    if (Is4KFormat(out) && ZKR4DeviceCanDoWidget(DeviceID(), kWidget4KMonitorOut)) {
        state = kItemStateNormal;
        if (!m_state.online)
            return "Disabled";
        return StripFormatMarker(VideoFormatName(GetQuarterSizedVideoFormat(out)));
    }
    const int transport = m_state.outputTransportType[output];
    state = m_state.crop2K ? kItemStateCropped : kItemStateNormal;
    if (transport == 0)
        state = kItemStateDisabled;
    else if (m_state.sdiOutputSelect[2] == 1)
        state = kItemStateConverted;
    else if (Is3GTransport(ZKR4SDITransportType(transport)))
        state = kItemStateNormal;

    // The name defaults to the output format and gives way to the primary format when offline, or
    // to the secondary one when converting on a board able to do so.
    ZKR4VideoFormat f = out;
    if (!m_state.online) {
        state = kItemStateMismatch;
        f = m_state.videoFormat;
    } else if (state == kItemStateConverted) {
        warning = SecondaryUnusable();
        if (HasWidget36OrRateConvert())
            f = m_state.secondaryVideoFormat;
    } else if (state == kItemStateNormal) {
        warning = IsIntermediateOnlyFormat(out);
    } else if (state == kItemStateDisabled) {
        return "Disabled";
    }
    return StripFormatMarker(VideoFormatName(f));
}

QString CpSupport::GetSdiOutStatusString(int output) const {
    if (output < 0 || output >= kMaxSdiOutputs)
        return QString();
    const int transport = m_state.outputTransportType[output];
    if (transport == 0)
        return QString();
    QString label = TransportLabel(transport, false);
    // The monitor output has no selection of its own for this label and follows the first output.
    const int select = m_state.sdiOutputSelect[output == 4 ? 0 : output];
    // Each selection needs its matching board capability, otherwise the plain transport label is
    // returned. Transport 4 with selection 3 gives "3Gb V+K" on a board with RGB and alpha output.
    // The RGB range is read from entry 0 for every output.
    if (m_boardInfo.canStereoOut && select == 4)
        return QString("%1%2").arg(label, Tr("3D"));
    if (m_boardInfo.canRGBAlphaOut && select == 3)
        return QString("%1V+K").arg(label);
    if (m_boardInfo.canDualLink && select == 2)
        return QString(m_state.sdiOutputRGBRange[0] == 1 ? "%1RGB" : "%1RGBs").arg(label);
    return label;
}

// --- HDMI output ---

QString CpSupport::GetHdmiOutFormatString(ItemStateType& state, bool& warning) const {
    const int select = m_state.hdmiOutputSelect;
    const bool hdmi2 = ZKR4GetHDMIVersion(DeviceID()) == 2;
    const ZKR4VideoFormat out = m_state.outputVideoFormat;
    // Quarter size is the default for HDMI. With the 4K monitor widget, selection 0 shows the full
    // output format and selection 10 halves the rate of high frame rate 4K; other selections keep
    // the quarter-sized format.
    ZKR4VideoFormat f = GetQuarterSizedVideoFormat(out);
    if (ZKR4DeviceCanDoWidget(DeviceID(), kWidget4KMonitorOut)) {
        if (select == 0)
            f = out;
        else if (select == 10)
            f = Is4kHfr(out) ? HalfRateVideoFormat(out) : out;
    }
    warning = false;
    state = select == 1 ? kItemStateConverted : (m_state.crop2K ? kItemStateCropped : kItemStateNormal);
    if (!m_state.online)
        state = kItemStateMismatch;
    if (state == kItemStateNormal) {
        // Segmented-frame and B formats raise a warning unless the device reports HDMI version 2.
        warning = IsIntermediateOnlyFormat(f) || (!hdmi2 && (IsPSF(f) || IsVideoFormatB(f)));
    } else if (state == kItemStateConverted) {
        const ZKR4VideoFormat secondary = m_state.secondaryVideoFormat;
        warning = SecondaryUnusable() || (!hdmi2 && IsPSF(secondary));
        // When there is a warning the label names the secondary format itself, so the user sees
        // which setting causes it. The HDMI equivalent is shown when there is none.
        if (!hdmi2 && IsVideoFormatB(secondary)) {
            warning = true;
            f = secondary;
        } else {
            f = warning ? secondary : GetConvertedHdmiVideoFormat(secondary);
        }
    }
    return StripFormatMarker(VideoFormatName(f));
}

QString CpSupport::GetHdmiOutStatusString() const {
    // The reported colour space takes precedence; the configured mode fills in when the status is
    // 0. "Auto Detect" therefore appears only if both are 0.
    uint32_t space = m_state.hdmiOutColorSpaceStatus;
    if (space == 0)
        space = uint32_t(m_state.hdmiOutColorSpaceModeCtrl);
    QString text;
    switch (space) {
    case 0:
        text = Tr("Auto Detect");
        break;
    case 1:
        text = "RGBA-8";
        break;
    case 2:
        text = "RGB-10";
        break;
    case 3:
        text = "YUV-8";
        break;
    case 4:
        text = "YUV-10";
        break;
    default:
        break;
    }
    // DVI replaces the text but not the colour space value, and the range marker below still goes
    // by that value. Colour space 2 with range 0 reads "RGBs-10", or "RGBAs-8" over DVI. The YUV
    // texts never receive the marker.
    if (m_state.hdmiOutIsDVI == 1)
        text = "RGBA-8";
    if ((space == 1 || space == 2) && m_state.hdmiOutputRange == 0)
        text = AddSmpteRangeFormatMarker(text);
    return text;
}

QString CpSupport::GetHdmiOutProtocolString() const {
    // DVI is tested before 3D, so a DVI link is never labelled as 3D even if the 3D flag is set.
    if (m_state.hdmiOutIsDVI)
        return Tr("DVI Out");
    if (m_state.hdmiOut3DPresent) {
        switch (int(m_state.hdmiOut3DMode)) {
        case 8:
            return Tr("HDMI 3D-SS");
        case 6:
            return Tr("HDMI 3D-TB");
        case 0:
            return Tr("HDMI 3D-FP");
        default:
            return Tr("HDMI 3D");
        }
    }
    return Tr("HDMI Out");
}

// --- Analog output ---

QString CpSupport::GetAnalogOutFormatString(ItemStateType& state, bool& warning) const {
    const ZKR4VideoFormat quarter = GetQuarterSizedVideoFormat(m_state.outputVideoFormat);
    ZKR4VideoFormat f = quarter;
    warning = false;
    state = m_state.analogOutputSelect == 1 ? kItemStateConverted
                                            : (m_state.crop2K ? kItemStateCropped : kItemStateNormal);
    if (!m_state.online)
        state = kItemStateMismatch;
    // This must follow the offline test: an offline board has left the converted state and keeps
    // the name of the quarter-sized output format.
    if (state == kItemStateConverted && HasWidget36OrRateConvert())
        f = m_state.secondaryVideoFormat;
    // A B format is shown under the name of its paired format. The warning below still tests the
    // format from before this substitution.
    if (IsVideoFormatB(f))
        f = GetPairedZKR4VideoFormatB(f);
    if (state == kItemStateConverted)
        warning = SecondaryUnusable();
    else if (state == kItemStateNormal)
        warning = IsIntermediateOnlyFormat(quarter);
    return StripFormatMarker(VideoFormatName(f));
}

QString CpSupport::GetAnalogOutStatusString() const {
    const ZKR4VideoFormat f = m_state.analogOutputSelect == 1 ? m_state.secondaryVideoFormat : m_state.videoFormat;
    switch (int(m_state.analogOutputType)) {
    case 0:
        // Formats 33 and 32 are "625i25" and "525i29.97" in the name table, the line systems of
        // PAL and NTSC. Any other format on a composite output gets the neutral label.
        if (f == 33)
            return Tr("PAL Composite");
        if (f == 32)
            return Tr("NTSC Composite");
        return Tr("Composite");
    case 1:
        return Tr("Comp SMPTE");
    case 2:
        return Tr("Comp Beta");
    case 3:
        return Tr("Comp RGB");
    case 4:
        return Tr("Comp RGB-HV");
    default:
        return QString();
    }
}

// --- Format labels of the format pane ---

void CpSupport::SetPrimaryOutFormatString(QLabel* label, bool markPsF) const {
    if (!label)
        return;
    const ZKR4VideoFormat out = m_state.outputVideoFormat;
    SetTextIfNotEqual(label, StripFormatMarker(VideoFormatName(out)));
    // With markPsF set, a segmented-frame format is shown in the mismatch colour although the name
    // stays the same.
    label->setStyleSheet(FormatLabelAttributes(markPsF && IsPSF(out) ? kItemStateMismatch : kItemStateNormal));
}

void CpSupport::SetSecondaryOutFormatString(QLabel* label, bool markPsF) const {
    if (!label)
        return;
    const ZKR4VideoFormat secondary = m_state.secondaryVideoFormat;
    SetTextIfNotEqual(label, StripFormatMarker(VideoFormatName(secondary)));
    // Judged against the primary video format, whereas SecondaryUnusable starts from the output
    // format. An inconvertible secondary is always a mismatch; markPsF additionally turns a
    // convertible segmented-frame format into one.
    bool convertible = CanConvertFormat(m_state.videoFormat, secondary);
    ItemStateType state = convertible ? kItemStateConverted : kItemStateMismatch;
    if (markPsF && convertible && IsPSF(secondary))
        state = kItemStateMismatch;
    label->setStyleSheet(FormatLabelAttributes(state));
}
