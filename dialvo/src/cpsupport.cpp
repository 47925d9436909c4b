// CpSupport: shared accessors, format relations, device tables, input and
// conversion decisions, linked output setters and menu tags.
#include "cpsupport.h"

#include <cmath>

#include <QDebug>
#include <QLabel>

#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

bool sPretendHardware = false;
bool sMultiWindow = false;
bool sShowOEMDevices = false;

namespace {

// Lets the switches and integer tables below use plain format numbers and convert only the result.
ZKR4VideoFormat VF(int value) { return ZKR4VideoFormat(value); }

// Widget 36: the device converts its SDI outputs to the secondary format.
const ZKR4WidgetID kWidgetSecondaryOut = ZKR4WidgetID(36);

}  // namespace

// Keeps references, not copies, so the state, device information and model must outlive this
// object. Each construction also runs InitDefaults on the model passed in.
CpSupport::CpSupport(DeviceState& state, ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : m_state(state), m_boardInfo(boardInfo), m_model(model) {
    m_model.InitDefaults();
}

CpSupport::~CpSupport() = default;

// --- Widget helpers ---

void CpSupport::SetCurrentItemWithVariant(VyxComboBox* combo, const QVariant& value) {
    if (!combo)
        return;
    // A value without an entry gives index -1, which clears the selection rather than leaving a
    // stale one on display.
    int index = combo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
}

void CpSupport::SetTextIfNotEqual(QLabel* label, const QString& text) {
    // Comparing first means that repeated status updates with the same text leave the label
    // untouched.
    if (label && label->text() != text)
        label->setText(text);
}

void CpSupport::SetCheckBoxIfNotEqual(VyxCheckBox* box, bool checked) {
    if (box && box->isChecked() != checked)
        box->setChecked(checked);
}

// --- Format relations ---

ZKR4VideoFormat CpSupport::GetPairedZKR4VideoFormatB(ZKR4VideoFormat format) {
    // Two formats share each partner, so the mapping does not always reverse: 28 gives 18, but 18
    // gives 1. Formats without a partner come back unchanged.
    switch (int(format)) {
    case 1:
    case 28:
        return VF(18);
    case 2:
    case 29:
        return VF(19);
    case 3:
    case 30:
        return VF(20);
    case 18:
        return VF(1);
    case 19:
        return VF(2);
    case 20:
        return VF(3);
    default:
        return format;
    }
}

// Each pair works in both directions, so applying this twice returns the original format: 32 gives
// 36, and 36 gives 32. Unlisted formats are returned as they are.
ZKR4VideoFormat CpSupport::GetPairedInterlaceTransportFormat(ZKR4VideoFormat format) {
    static const int kPairs[][2] = {{1, 28}, {2, 29}, {3, 30}, {32, 36}, {33, 37}};
    for (const auto& p : kPairs) {
        if (int(format) == p[0])
            return VF(p[1]);
        if (int(format) == p[1])
            return VF(p[0]);
    }
    return format;
}

// Equivalent to asking whether b is what GetPairedZKR4VideoFormatB returns for a, so both switches
// must change together. The order of arguments matters: (28, 18) is true, (18, 28) is false. A
// listed format does not match itself, while an unlisted one matches only itself.
bool CpSupport::IsCompatibleZKR4VideoFormatB(ZKR4VideoFormat a, ZKR4VideoFormat b) {
    switch (int(a)) {
    case 1:
    case 28:
        return int(b) == 18;
    case 2:
    case 29:
        return int(b) == 19;
    case 3:
    case 30:
        return int(b) == 20;
    case 18:
        return int(b) == 1;
    case 19:
        return int(b) == 2;
    case 20:
        return int(b) == 3;
    default:
        return a == b;
    }
}

// Covers the same six formats that HalfRateVideoFormat maps; extending one range means extending
// the other.
bool CpSupport::Is4kHfr(ZKR4VideoFormat format) { return format >= 100 && format <= 105; }

bool CpSupport::IsRawTransportCompatibleFormat(ZKR4VideoFormat a, ZKR4VideoFormat b) {
    if (IsTransportCompatibleFormat(a, b))
        return true;
    // These extra pairs count in this order only; for (23, 18) the answer rests on the transport
    // check above.
    return (a == 18 && b == 23) || (a == 19 && b == 24) || (a == 20 && b == 25);
}

// Accepts exactly the formats that GetPanModeFormat translates.
bool CpSupport::IsValidPanModeFormat(ZKR4VideoFormat format) {
    switch (int(format)) {
    case 15:
    case 16:
    case 27:
    case 66:
    case 67:
    case 68:
        return true;
    default:
        return false;
    }
}

bool CpSupport::Is3GTransport(ZKR4SDITransportType transport) {
    return transport == 2 || transport == 4 || transport == 6 || transport == 8;
}

// SetOutFormatSelect uses this to decide whether the partner output has to follow a change.
bool CpSupport::IsDualStreamOutput(ZKR4OutputVideoSelect select) { return select >= 2 && select <= 4; }

// Covers SDI 1 to 4 only; the dual-link type, 400, falls outside although it is carried on SDI
// inputs.
bool CpSupport::IsSDIInputSelect(ZKR4InputVideoType type) { return type >= 100 && type <= 103; }

bool CpSupport::IsIntermediateOnlyFormat(ZKR4VideoFormat format) { return format == 21 || format == 34; }

ZKR4VideoFormat CpSupport::HalfRateVideoFormat(ZKR4VideoFormat format) {
    // The numbers follow no fixed offset, as 102 gives 93 but 103 gives 91, so each pair is
    // listed. Other formats pass through unchanged.
    switch (int(format)) {
    case 100:
        return VF(85);
    case 101:
        return VF(92);
    case 102:
        return VF(93);
    case 103:
        return VF(91);
    case 104:
        return VF(96);
    case 105:
        return VF(97);
    default:
        return format;
    }
}

ZKR4VideoFormat CpSupport::GetPanModeFormat(ZKR4VideoFormat format, ZKR4PanMode mode) const {
    // Without 2K video support, or in a mode other than 2 or 3, the format is returned untouched.
    if (!m_boardInfo.can2KVideo || (mode != 2 && mode != 3))
        return format;
    int f = int(format);
    // Both formats of a pair lead to the same result, so repeated calls in one mode are stable.
    // Mode 2 turns 15 or 66 into 15, and mode 3 turns either into 6.
    if (mode == 2) {
        if (f == 15 || f == 66)
            return VF(15);
        if (f == 16 || f == 67)
            return VF(16);
        if (f == 27 || f == 68)
            return VF(27);
    } else {
        if (f == 15 || f == 66)
            return VF(6);
        if (f == 16 || f == 67)
            return VF(7);
        if (f == 27 || f == 68)
            return VF(1);
    }
    return format;
}

// --- Devices ---

bool CpSupport::IsBoardSupported(ZKR4DeviceID id) {
    // The listed devices are accepted whatever the switches say; every other ID, including the
    // generic one, depends on sShowOEMDevices.
    switch (id) {
    case DEVICE_ID_WIV:
    case DEVICE_ID_TULQEXPRESS:
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_WOV_PLUS:
    case DEVICE_ID_TULQXT:
    case DEVICE_ID_PLINQ:
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_TULQ4KUFC:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
        return true;
    default:
        return sShowOEMDevices;
    }
}

bool CpSupport::IsChannelMapModel(ZKR4DeviceID id) {
    switch (id) {
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_TULQ4KUFC:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_PELM4UFC:
        return true;
    default:
        return false;
    }
}

int CpSupport::GetFrameBufferSizeType(ZKR4DeviceID id) {
    // The results are type codes rather than byte sizes, and 5 is the answer for devices without a
    // case of their own.
    switch (id) {
    case DEVICE_ID_TULQEXPRESS:
    case DEVICE_ID_FENWY22:
    case DEVICE_ID_WOV_PLUS:
        return 0;
    case DEVICE_ID_WIV:
        return 1;
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_TULQXT:
    case DEVICE_ID_TULQ4KUFC:
    case DEVICE_ID_PELM4UFC:
        return 2;
    case DEVICE_ID_FENWY24:
        return 3;
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_TULQ4K:
    case DEVICE_ID_PELM4:
        return 4;
    case DEVICE_ID_PLINQ:
        return 6;
    default:
        return 5;
    }
}

namespace {

// Select-to-type rows per device family; a select not listed gives SDI 1.
struct SelectType {
    int select;
    ZKR4InputVideoType type;
};

const SelectType kWivInputs[] = {{2, kInputTypeAnalog}, {1, kInputTypeHdmi}};
const SelectType kTulqExpressInputs[] = {{1, kInputTypeHdmi}};
const SelectType kPelm3GInputs[] = {{5, kInputTypeDualLink}, {1, kInputTypeSdi2}};
// Select 4 names SDI 1 explicitly, the same type the fallback would give. The reverse lookup still
// turns SDI 1 into select 0, so 4 does not survive a round trip.
const SelectType kQuadInputs[] = {{1, kInputTypeSdi2}, {2, kInputTypeSdi3}, {3, kInputTypeSdi4},
                                  {4, kInputTypeSdi1}, {5, kInputTypeDualLink}};
const SelectType kWovPlusInputs[] = {{1, kInputTypeAnalog}};
const SelectType kTulqXTInputs[] = {{5, kInputTypeDualLink}, {2, kInputTypeHdmi}, {1, kInputTypeSdi2}};
const SelectType kTulq4KInputs[] = {{1, kInputTypeSdi2}, {2, kInputTypeSdi3}, {3, kInputTypeSdi4},
                                    {4, kInputTypeHdmi}, {5, kInputTypeDualLink}};

// Points into the constant arrays above, which live as long as the program, so nothing needs
// freeing.
struct InputTable {
    const SelectType* rows;
    int count;
};

// False for devices whose inputs are not mapped at all.
bool InputTableFor(ZKR4DeviceID id, InputTable& table) {
// A macro is used because sizeof must see the array itself; passed to an ordinary function as a
// pointer, its length would be lost.
#define VYX_TABLE(t) table = {t, int(sizeof(t) / sizeof(t[0]))}
    switch (id) {
    case DEVICE_ID_WIV:
        VYX_TABLE(kWivInputs);
        return true;
    case DEVICE_ID_TULQEXPRESS:
        VYX_TABLE(kTulqExpressInputs);
        return true;
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM4UFC:
    case DEVICE_ID_FENWY22:
        VYX_TABLE(kPelm3GInputs);
        return true;
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_PELM4:
    case DEVICE_ID_FENWY24:
        VYX_TABLE(kQuadInputs);
        return true;
    case DEVICE_ID_WOV_PLUS:
        VYX_TABLE(kWovPlusInputs);
        return true;
    case DEVICE_ID_TULQXT:
    case DEVICE_ID_TULQ4KUFC:
        VYX_TABLE(kTulqXTInputs);
        return true;
    case DEVICE_ID_TULQ4K:
        VYX_TABLE(kTulq4KInputs);
        return true;
    default:
        // The table is left unset here, so callers have to test the result before reading it.
        return false;
    }
#undef VYX_TABLE
}

}  // namespace

// Distinguishes two kinds of miss: a device without a table gives kInputTypeNone, while an
// unlisted select on a mapped device gives SDI 1. On DEVICE_ID_PELM3G, 5 gives dual link, 1 gives
// SDI 2, and 0 or 9 gives SDI 1.
ZKR4InputVideoType CpSupport::GetInputVideoTypeForIndex(ZKR4DeviceID id, ZKR4InputVideoSelect select) {
    InputTable table;
    if (!InputTableFor(id, table)) {
        // These two IDs are expected to have no table, so only other unmapped devices are logged.
        if (id != DEVICE_ID_PLINQ && id != kGenericDeviceID)
            qDebug() << "getInputVideoTypeForIndex -- board type not handled";
        return kInputTypeNone;
    }
    for (int i = 0; i < table.count; i++) {
        if (table.rows[i].select == select)
            return table.rows[i].type;
    }
    return kInputTypeSdi1;
}

// A result of 0 is ambiguous: it stands for SDI 1, for a type the device lacks, such as analog on
// DEVICE_ID_TULQXT, and for a device without a table.
ZKR4InputVideoSelect CpSupport::GetInputVideoSelectForType(ZKR4DeviceID id, ZKR4InputVideoType type) {
    InputTable table;
    if (!InputTableFor(id, table))
        return ZKR4InputVideoSelect(0);
    // SDI 1 is the fallback type of the forward table, so it maps back to 0.
    for (int i = 0; i < table.count; i++) {
        if (table.rows[i].type == type && type != kInputTypeSdi1)
            return ZKR4InputVideoSelect(table.rows[i].select);
    }
    return ZKR4InputVideoSelect(0);
}

ZKR4InputVideoType CpSupport::GetInputVideoTypeForIndex(ZKR4InputVideoSelect select) const {
    return GetInputVideoTypeForIndex(DeviceID(), select);
}

ZKR4InputVideoSelect CpSupport::GetInputVideoSelectForType(ZKR4InputVideoType type) const {
    return GetInputVideoSelectForType(DeviceID(), type);
}

// --- Inputs and conversion ---

bool CpSupport::CanConvertFormat(ZKR4VideoFormat from, ZKR4VideoFormat to) const {
    // Equal formats need no converter, so they are accepted before any conversion mode is looked
    // up.
    if (from == to)
        return true;
    ZKR4ConversionMode mode = GetConversionMode(from, to);
    if (mode == ZKR4_CONVERSIONMODE_INVALID)
        return false;
    return ZKR4DeviceCanDoConversionMode(DeviceID(), mode);
}

// Prefers the format itself, then its interlace transport twin. If neither converts, the original
// comes back, so callers cannot read success from the result. For instance, 1 becomes 28 only when
// 1 cannot reach the target and 28 can.
ZKR4VideoFormat CpSupport::GetConversionCompatibleFormat(ZKR4VideoFormat format, ZKR4VideoFormat target) const {
    if (CanConvertFormat(format, target))
        return format;
    ZKR4VideoFormat twin = GetPairedInterlaceTransportFormat(format);
    if (CanConvertFormat(twin, target))
        return twin;
    return format;
}

ZKR4VideoFormat CpSupport::GetConvertedHdmiVideoFormat(ZKR4VideoFormat format) const {
    if (ZKR4GetHDMIVersion(DeviceID()) != 2)
        return format;
    // No target in this table is also a source, so converting twice gives the same result as
    // converting once.
    static const int kMap[][2] = {{6, 11},  {7, 12},  {15, 13}, {16, 14}, {18, 23}, {19, 24}, {20, 25},
                                  {27, 26}, {28, 10}, {29, 8},  {30, 9},  {80, 83}, {81, 84}, {82, 85},
                                  {86, 89}, {87, 90}, {88, 91}, {94, 92}, {95, 93}, {98, 96}, {99, 97}};
    for (const auto& m : kMap) {
        if (int(format) == m[0])
            return VF(m[1]);
    }
    return format;
}

ZKR4VideoFormat CpSupport::GetInputVideoFormat(int input, bool progressive) {
    CZKR4VidProc* card = m_model.GetCard();
    // Without a card object there is nothing to read, and format 0 is returned.
    if (!card)
        return VF(0);
    // Inputs outside 0 to 3 are read as input 0; valid ones map to sources 2 to 5.
    if (input < 0 || input > 3)
        input = 0;
    return card->GetInputVideoFormat(ZKR4InputSource(2 + input), progressive);
}

// Reads the raw format of an SDI input and adapts it step by step: first to the transport of the
// primary format, then to a twin the input converter can bring to the secondary format, and last,
// under a 4K high-frame-rate primary, to a more exact format chosen from status bits.
ZKR4VideoFormat CpSupport::GetSdiInVideoFormat(int input) {
    CZKR4VidProc* card = m_model.GetCard();
    if (!card)
        return VF(0);
    ZKR4VideoFormat primary = m_model.GetVideoFormat(true);
    ZKR4VideoFormat raw = card->GetSDIInputVideoFormat(ZKR4Channel(input), IsProgressivePicture(primary));
    // Under a 4K high-frame-rate primary, 27 is treated as 18, which lets it reach the refinement
    // below that handles only 18 to 20.
    if (raw == 27 && Is4kHfr(primary))
        raw = VF(18);
    ZKR4VideoFormat result = GetTransportCompatibleFormat(raw, primary);
    // A conversion twin is sought only when the signal does not already match the primary format
    // and the device has an input converter.
    if (result != primary && HasInputConverter())
        result = GetConversionCompatibleFormat(result, m_state.secondaryVideoFormat);
    // The condition also protects the table lookups below, which index three entries with result -
    // 18.
    if ((result == 18 || result == 19 || result == 20) && Is4kHfr(primary)) {
        uint32_t status = 0;
        // Inputs 0 and 1 share one status register, 2 and 3 the other. For any other input the
        // status stays 0, and so does the code.
        if (input == 0 || input == 1)
            card->ReadInputStatusRegister(&status);
        else if (input == 2 || input == 3)
            card->ReadInputStatus2Register(&status);
        uint32_t code = 0;
        // Assembles a four-bit code: the register's bit 30 becomes bit 3, and bits 4 to 6 become
        // the low three. The second input of each register uses bit 31 and bits 12 to 14 instead.
        // A status of 0x40000000 gives code 8 for input 0.
        if (input == 0 || input == 2)
            code = ((status >> 30) & 1) << 3 | ((status >> 4) & 7);
        else if (input == 1 || input == 3)
            code = ((status >> 31) & 1) << 3 | ((status >> 12) & 7);
        static const int k2K[] = {114, 111, 110};
        static const int kLevelA[] = {23, 24, 25};
        // Only code 8 selects the first table: result 19 becomes 111 with code 8 and 24 with any
        // other code.
        result = VF(code == 8 ? k2K[result - 18] : kLevelA[result - 18]);
    }
    return result;
}

bool CpSupport::IsoConvertEnabled() const {
    // The flag alone is not enough: primary and secondary must be the same format, and that format
    // must be 32 or 33.
    return m_state.isoConvertEnable && m_state.videoFormat == m_state.secondaryVideoFormat &&
           (m_state.videoFormat == 32 || m_state.videoFormat == 33);
}

bool CpSupport::IsGenlockInputOK(ZKR4VideoFormat format) const {
    if (!m_model.BoardOpened())
        return false;
    ZKR4FrameRate in = GetZKR4FrameRateFromVideoFormat(format);
    ZKR4FrameRate primary = GetZKR4FrameRateFromVideoFormat(m_state.videoFormat);
    // Rates are compared by family, not by exact format. A primary of 15 frames accepts a
    // reference of 60 or 30, but not 15 itself; rates without a case need an exact match.
    switch (primary) {
    case ZKR4_FRAMERATE_6000:
    case ZKR4_FRAMERATE_3000:
    case ZKR4_FRAMERATE_1500:
        return in == ZKR4_FRAMERATE_6000 || in == ZKR4_FRAMERATE_3000;
    case ZKR4_FRAMERATE_5994:
    case ZKR4_FRAMERATE_2997:
    case ZKR4_FRAMERATE_1498:
        return in == ZKR4_FRAMERATE_5994 || in == ZKR4_FRAMERATE_2997;
    case ZKR4_FRAMERATE_2500:
    case ZKR4_FRAMERATE_5000:
        return in == ZKR4_FRAMERATE_2500 || in == ZKR4_FRAMERATE_5000;
    default:
        return in == primary;
    }
}

// Returns 0 when time lapse is off, 1 when the capture is shorter than the interval, 2 when the
// capture length is zero, and 3 when the capture is as long as the interval or longer.
int CpSupport::GetTimelapseStatus() const {
    if (!m_state.timelapseEnable)
        return 0;
    double fps = GetFramesPerSecond(GetZKR4FrameRateFromVideoFormat(m_state.videoFormat));
    // Brings both lengths to frames so they can be compared: unit 0 is already frames, 1 seconds,
    // 2 minutes, 3 hours, and an unknown unit counts as frames. At 25 frames per second, a capture
    // of 10 frames against an interval of 2 seconds compares 10 with 50 and gives status 1.
    auto toFrames = [fps](uint32_t value, TimelapseUnits units) -> uint64_t {
        double frames;
        switch (int(units)) {
        case 0:
            return value;
        case 1:
            frames = double(value) * fps;
            break;
        case 2:
            frames = double(value) * 60.0 * fps;
            break;
        case 3:
            frames = double(value) * 3600.0 * fps;
            break;
        default:
            return value;
        }
        // Adding a half rounds to the nearest frame: one second at 29.97 becomes 30, where plain
        // truncation would give 29.
        return uint64_t(frames + 0.5);
    };
    uint64_t capture = toFrames(m_state.timelapseCaptureValue, m_state.timelapseCaptureUnits);
    uint64_t interval = toFrames(m_state.timelapseIntervalValue, m_state.timelapseIntervalUnits);
    // Tested before the comparison, since a zero capture would otherwise count as shorter than any
    // positive interval.
    if (capture == 0)
        return 2;
    if (capture < interval)
        return 1;
    return 3;
}

// --- Setters ---

bool CpSupport::AllowFormatChange(uint32_t) { return false; }

void CpSupport::SetSDIInputFormatSelect(ZKR4SDIInputFormatSelect select, ZKR4Channel channel) {
    // The model takes the channel first, the reverse of this function's parameter order.
    m_model.SetSDIInputFormatSelect(channel, select);
}

void CpSupport::SetOutFormatSelect(ZKR4Channel channel, ZKR4Channel partner, ZKR4OutputVideoSelect select,
                                   bool mirrorHdmi) {
    // Must be read before the new select is written, otherwise a change away from a dual-stream
    // select would go unnoticed.
    ZKR4OutputVideoSelect old = m_model.GetSDIOutputSelect(channel, true);
    m_model.SetSDIOutputSelect(channel, select);
    if (mirrorHdmi && DeviceID() == DEVICE_ID_PLINQ)
        m_model.SetHDMIOutputSelect(select);
    // Both outputs carry a dual-stream signal, so the partner follows on entering and on leaving
    // one. Going from 2 to 0 sets both to 0; going from 0 to 1 leaves the partner alone.
    if (IsDualStreamOutput(old) || IsDualStreamOutput(select))
        m_model.SetSDIOutputSelect(partner, select);
    // Called once, after all affected outputs have their new selects.
    m_model.LockFormat();
}

void CpSupport::SetSDI1OutFormatSelect(ZKR4OutputVideoSelect select) {
    SetOutFormatSelect(ZKR4_CHANNEL1, ZKR4_CHANNEL2, select, true);
}

void CpSupport::SetSDI2OutFormatSelect(ZKR4OutputVideoSelect select) {
    SetOutFormatSelect(ZKR4_CHANNEL2, ZKR4_CHANNEL1, select, false);
}

void CpSupport::SetHdmiOutFormatSelect(ZKR4OutputVideoSelect select) {
    m_model.SetHDMIOutputSelect(select);
    // On this device HDMI and SDI 1 share one select, whichever of the two is set. Writing through
    // the model here keeps the two setters from calling each other.
    if (DeviceID() == DEVICE_ID_PLINQ)
        m_model.SetSDIOutputSelect(ZKR4_CHANNEL1, select);
    m_model.LockFormat();
}

// --- Menu tags ---

void CpSupport::TranslateTagToSdiOut(int tag, ZKR4OutputVideoSelect& select, ZKR4RGBRangeMode& range) {
    // Reduces a tag of either output to a common offset: 1203 becomes 3, meaning select 2 with
    // range 1. The tag 1200 itself is not above its base and becomes 200, which the default case
    // turns into select 0, just as offset 0 would.
    int offset = tag - (tag > kSdi2OutTagBase ? kSdi2OutTagBase : kSdi1OutTagBase);
    switch (offset) {
    case 1:
        select = ZKR4OutputVideoSelect(1);
        break;
    // Offsets 2 and 3 share a select and differ only in range. The other cases leave the caller's
    // range as it was, so it should hold a valid value beforehand.
    case 2:
        select = ZKR4OutputVideoSelect(2);
        range = ZKR4RGBRangeMode(2);
        break;
    case 3:
        select = ZKR4OutputVideoSelect(2);
        range = ZKR4RGBRangeMode(1);
        break;
    case 4:
        select = ZKR4OutputVideoSelect(3);
        break;
    case 5:
        select = ZKR4OutputVideoSelect(4);
        break;
    default:
        select = ZKR4OutputVideoSelect(0);
        break;
    }
}

void CpSupport::TranslateSdiOutToTag(ZKR4OutputVideoSelect select, ZKR4RGBRangeMode range, ZKR4Channel channel,
                                     int& tag) {
    int offset;
    switch (int(select)) {
    case 1:
        offset = 1;
        break;
    case 2:
        // Range 1 has its own tag, and any other range counts as the other RGB entry.
        offset = range == 1 ? 3 : 2;
        break;
    case 3:
        offset = 4;
        break;
    case 4:
        offset = 5;
        break;
    default:
        offset = 0;
        break;
    }
    // Any channel other than the first gets the tags of the second output: select 3 on channel 2
    // gives 1000 + 4 + 200 = 1204.
    tag = kSdi1OutTagBase + offset + (channel != ZKR4_CHANNEL1 ? kSdi2OutTagBase - kSdi1OutTagBase : 0);
}

void CpSupport::TranslateTagToSdiIn(int tag, ZKR4SDIInputFormatSelect& select, ZKR4RGBRangeMode& range) {
    // Only the two RGB tags write the range. The stereo tag and the default, which covers YUV and
    // unknown tags, leave it untouched.
    switch (tag) {
    case kSdiInTagRgbSmpte:
        select = ZKR4SDIInputFormatSelect(1);
        range = ZKR4RGBRangeMode(2);
        break;
    case kSdiInTagRgbFull:
        select = ZKR4SDIInputFormatSelect(1);
        range = ZKR4RGBRangeMode(1);
        break;
    case kSdiInTagStereo:
        select = ZKR4SDIInputFormatSelect(2);
        break;
    default:
        select = ZKR4SDIInputFormatSelect(0);
        break;
    }
}

void CpSupport::TranslateSdiInToTag(ZKR4SDIInputFormatSelect select, ZKR4RGBRangeMode range, int& tag) {
    // The range matters for select 1 alone, where 1 means full and anything else SMPTE. An unknown
    // select falls back to the YUV tag, so a tag always results.
    if (select == 1)
        tag = range == 1 ? kSdiInTagRgbFull : kSdiInTagRgbSmpte;
    else if (select == 2)
        tag = kSdiInTagStereo;
    else
        tag = kSdiInTagYuv;
}
