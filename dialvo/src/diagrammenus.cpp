// Context menus of the diagram's boxes: each entry's data says what it sets,
// and a choice becomes pane messages that the main window relays.
#include <QContextMenuEvent>

#include "diagrampane.h"
#include "vyxmenu.h"
#include "zkr4devicefeatures.h"
#include "zkr4utils.h"

namespace {

// Formats by the names the menus list, in menu order.
const char* const kPrimaryFormats[] = {
    "525i23.98",  "525i29.97",   "625i25",      "720p23.98",   "720p50",      "720p59.94",   "720p60",
    "1080i25",    "1080i29.97",  "1080i30",     "1080sf23.98", "1080sf24",    "1080sf25",    "1080sf29.97",
    "1080sf30",   "1080p23.98",  "1080p24",     "1080p25",     "1080p29.97",  "1080p30",     "1080p50b",
    "1080p59.94b", "1080p60b",   "1080p50a",    "1080p59.94a", "1080p60a",    "2Kp23.98",    "2Kp24",
    "2Kp25",      "2Kp29.97",    "2Kp30",       "2Ksf23.98",   "2Ksf24",      "2Ksf25",      "2Kp47.95",
    "2Kp48",      "2Kp50",       "2Kp59.94",    "2Kp60",       "UHDsf23.98",  "UHDsf24",     "UHDsf25",
    "UHDp23.98",  "UHDp24",      "UHDp25",      "UHDp29.97",   "UHDp30",      "UHDp50",      "UHDp59.94",
    "UHDp60",     "4Ksf23.98",   "4Ksf24",      "4Ksf25",      "4Kp23.98",    "4Kp24",       "4Kp25",
    "4Kp29.97",   "4Kp30",       "4Kp47.95",    "4Kp48",       "4Kp50",       "4Kp59.94",    "4Kp60"};

// A subset of the primary list: it has no UHD or 4K entries, and its 2K entries stop at 25 frames.
// The order here is the order in the menu, after AddSecondaryMenuItem has dropped what the device
// cannot convert.
const char* const kSecondaryFormats[] = {
    "525i23.98",   "525i29.97",   "625i25",      "720p23.98",  "720p50",     "720p59.94",   "720p60",
    "1080i25",     "1080i29.97",  "1080i30",     "1080sf23.98", "1080sf24",  "1080sf25",    "1080sf29.97",
    "1080sf30",    "1080p23.98",  "1080p24",     "1080p25",    "1080p29.97", "1080p30",     "1080p50b",
    "1080p59.94b", "1080p60b",    "1080p50a",    "1080p59.94a", "1080p60a",  "2Kp23.98",    "2Kp24",
    "2Kp25",       "2Ksf23.98",   "2Ksf24",      "2Ksf25"};

// Searches the 118 entries of the name table in order and returns the index of the first match as
// the format. Null entries are skipped. A name that is not in the table gives format 0, which the
// callers then test like any other format.
ZKR4VideoFormat FormatNamed(const char* name) {
    for (int f = 0; f < 118; ++f) {
        const char* entry = CpSupport::s_VideoFormatStringArray[f];
        if (entry && qstrcmp(entry, name) == 0) return ZKR4VideoFormat(f);
    }
    return ZKR4VideoFormat(0);
}

// Offsets that keep the different kinds of choice apart within one menu, because an entry carries
// a single integer. MessagesForChoice tells the kinds apart by comparing ranges, so a changed base
// has to be checked against those comparisons. Secondary formats, for example, run up to 1800 +
// 117 = 1917, well below the transport entries that start at 3999.
enum : int {
    kInputChoiceBase = 5000,
    kOutputSelectBase = 1500,
    kSecondaryBase = 1800,
    kTransportBase = 4000,
    kLtcChoiceBase = 1000
};

}  // namespace

QAction* DiagramPane::ExecMenu(VyxMenu& menu, const QPoint& globalPosition) {
    return menu.exec(globalPosition);
}

// Builds the menu afresh for each request, so it reflects the current device state, then runs it
// and sends the messages for the chosen entry. Nothing is shown for a null argument, while menus
// are disabled, or when the builder added no entries. The menu lives on the stack, so the chosen
// action has to be used before this method returns.
void DiagramPane::ContextMenu(QContextMenuEvent* event, DiagramItem* item) {
    if (!item || !event || !m_menusEnabled) return;
    VyxMenu menu(this);
    BuildContextMenu(item, menu);
    if (menu.count() == 0) return;
    // The menu opens 10 pixels up and left of the requested position.
    QAction* chosen = ExecMenu(menu, event->globalPos() - QPoint(10, 10));
    if (!chosen) return;
    // The full message list is built before the first one is sent, so a receiver that changes the
    // device state cannot alter the messages still to come.
    for (const DiagramMessage& m : MessagesForChoice(item, chosen->data().toInt()))
        emit BroadcastMessage(m.message, static_cast<unsigned long long>(m.param));
}

// Picks the builder by the box type. HDMI and analog inputs share one menu, and types without a
// case, such as the converters, leave the menu empty, which makes ContextMenu return without
// showing it.
void DiagramPane::BuildContextMenu(DiagramItem* item, VyxMenu& menu) {
    switch (item->m_type) {
    case kDiagramFrameBuffer:
        FormatContextMenu(menu);
        break;
    case kDiagramSdiIn:
        SdiInContextMenu(menu);
        break;
    case kDiagramSdiOut:
        SdiOutContextMenu(item->m_index, menu);
        break;
    case kDiagramHdmiIn:
    case kDiagramAnalogIn:
        AnalogInContextMenu(menu);
        break;
    case kDiagramHdmiOut:
        HdmiOutContextMenu(menu);
        break;
    case kDiagramAnalogOut:
        AnalogOutContextMenu(menu);
        break;
    case kDiagramReferenceIn:
        ReferenceContextMenu(menu);
        break;
    default:
        return;
    }
    // Headings are ordinary entries that carry kTitleData. They are disabled after the builder has
    // run, since only then do they all exist, so that a heading cannot be picked and decoded as a
    // choice.
    menu.setMatchingItemEnabled(kTitleData, false, true);
}

// The reverse of the builders: takes the base off the entry's data and pairs the remaining value
// with the message for this box type. The same number can mean different things in different
// boxes, so the type is looked at first and the range second.
std::vector<DiagramMessage> DiagramPane::MessagesForChoice(DiagramItem* item, int data) const {
    const DeviceState& state = GetDeviceState();
    // Index 0 uses the messages for output 1, and any other index those for output 2.
    const bool first = item->m_index == 0;
    switch (item->m_type) {
    case kDiagramFrameBuffer:
        return {{kMsgPrimaryFormat, uint64_t(data)}};
    case kDiagramSdiIn:
        // Input choices are 5000 plus the input type, and this test needs every one of them to lie
        // below the SDI format tags.
        if (data < kSdiInTagYuv)
            return {{kMsgInputSelect,
                     uint64_t(GetInputVideoSelectForType(ZKR4InputVideoType(data - kInputChoiceBase)))}};
        {
            // Both values start from the current settings of the first SDI input, and the tag is
            // then translated into them.
            ZKR4SDIInputFormatSelect select = state.sdiInputFormatSelect[0];
            ZKR4RGBRangeMode range = state.sdiInputRGBRange[0];
            TranslateTagToSdiIn(data, select, range);
            std::vector<DiagramMessage> out = {{kMsgSdiInFormatSelect, uint64_t(select)}};
            // The RGB range is sent only with format select 1, and after the select itself.
            if (select == 1) out.push_back({kMsgSdiInRgbRange, uint64_t(range)});
            return out;
        }
    case kDiagramHdmiIn:
    case kDiagramAnalogIn:
        return {{kMsgInputSelect, uint64_t(GetInputVideoSelectForType(ZKR4InputVideoType(data - kInputChoiceBase)))}};
    case kDiagramReferenceIn:
        // Data 0 to 2 is the reference itself; 1000 and 1001 become 0 and 1 for the LTC switch.
        if (data < kLtcChoiceBase) return {{kMsgDisplayReference, uint64_t(data)}};
        return {{kMsgLtcOnRefIn, uint64_t(data - kLtcChoiceBase)}};
    case kDiagramSdiOut:
        // Transport entries are the highest, so they are tested first. Auto is 3999 and becomes
        // -1, widened to 64 bits before the unsigned cast; 4003 becomes 3. Of the rest, 1809 is
        // secondary format 9, while values up to 1800 are select tags and are passed on with their
        // base still included.
        if (data >= kTransportBase - 1)
            return {{first ? kMsgSdiOut1Transport : kMsgSdiOut2Transport, uint64_t(int64_t(data - kTransportBase))}};
        if (data <= kSecondaryBase) return {{first ? kMsgSdiOut1Select : kMsgSdiOut2Select, uint64_t(data)}};
        return {{first ? kMsgSdiOut1Secondary : kMsgSdiOut2Secondary, uint64_t(data - kSecondaryBase)}};
    case kDiagramHdmiOut:
        // Unlike the SDI outputs, the select is sent without its base: 1509 becomes select 9, and
        // 1809 becomes secondary format 9.
        if (data <= kSecondaryBase) return {{kMsgHdmiOutSelect, uint64_t(data - kOutputSelectBase)}};
        return {{kMsgHdmiOutSecondary, uint64_t(data - kSecondaryBase)}};
    case kDiagramAnalogOut:
        if (data <= kSecondaryBase) return {{kMsgAnalogOutSelect, uint64_t(data - kOutputSelectBase)}};
        return {{kMsgAnalogOutSecondary, uint64_t(data - kSecondaryBase)}};
    default:
        return {};
    }
}

// Decides both whether the outputs offer a Secondary choice and whether their menus carry the list
// of secondary formats, so the two appear together.
bool DiagramPane::CanDoSecondary() const {
    return ZKR4DeviceCanDoWidget(DeviceID(), ZKR4WidgetID(36)) || ZKR4DeviceCanDoRateConvert(DeviceID());
}

// The data is the bare format number, which MessagesForChoice forwards unchanged. One device has
// its 2K formats held back even where the capability query accepts them.
void DiagramPane::AddPrimaryMenuItem(ZKR4VideoFormat format, VyxMenu& menu) const {
    const ZKR4DeviceID id = DeviceID();
    if (!ZKR4DeviceCanDoVideoFormat(id, format)) return;
    if (id == DEVICE_ID_WOV_PLUS && Is2KFormat(format)) return;
    menu.addAction(VideoFormatName(format), int(format));
}

// Adds the format only if the device supports both it and the current primary format and can
// convert between them. The list therefore depends on the primary format and changes with it.
void DiagramPane::AddSecondaryMenuItem(ZKR4VideoFormat format, VyxMenu& menu) const {
    const ZKR4DeviceID id = DeviceID();
    const ZKR4VideoFormat primary = GetDeviceState().videoFormat;
    if (!ZKR4DeviceCanDoVideoFormat(id, primary) || !ZKR4DeviceCanDoVideoFormat(id, format)) return;
    if (id == DEVICE_ID_WOV_PLUS && Is2KFormat(primary)) return;
    // A device that captures may convert in either direction, so one workable direction is enough;
    // otherwise the conversion has to go from primary to secondary.
    const bool convertible = ZKR4DeviceCanDoCapture(id)
                                 ? CanConvertFormat(primary, format) || CanConvertFormat(format, primary)
                                 : CanConvertFormat(primary, format);
    if (!convertible) return;
    menu.addAction(VideoFormatName(format), kSecondaryBase + int(format));
}

void DiagramPane::SecondaryContextMenu(VyxMenu& menu) const {
    for (const char* name : kSecondaryFormats) AddSecondaryMenuItem(FormatNamed(name), menu);
}

// Shared by the menus of the SDI, HDMI and analog input boxes, which offer the same choice of
// source. The data is 5000 plus the input type, and MessagesForChoice turns that type into a
// select value.
void DiagramPane::AddInputSelectMenu(VyxMenu& menu) const {
    const ZKR4DeviceID id = DeviceID();
    const int sdiInputs = ZKR4DeviceGetNumVideoInputs(id);
    const int analogOutputs = ZKR4DeviceGetNumAnlgVideoOutputs(id);
    if (sdiInputs + 2 * analogOutputs < 2) {
        menu.addAction(tr("Input"), kTitleData);
        return;
    }
    // With exactly one SDI input the entry needs no number, and Dual Link is not offered.
    if (sdiInputs == 1) {
        menu.addAction(tr("SDI"), kInputChoiceBase + kInputTypeSdi1);
    } else {
        menu.addAction(tr("SDI 1"), kInputChoiceBase + kInputTypeSdi1);
        menu.addAction(tr("SDI 2"), kInputChoiceBase + kInputTypeSdi2);
        menu.addAction(tr("Dual Link"), kInputChoiceBase + kInputTypeDualLink);
    }
    if (ZKR4DeviceGetNumHDMIVideoInputs(id) > 0) menu.addAction(tr("HDMI"), kInputChoiceBase + kInputTypeHdmi);
    if (ZKR4DeviceGetNumAnlgVideoInputs(id) > 0) menu.addAction(tr("Analog"), kInputChoiceBase + kInputTypeAnalog);
}

void DiagramPane::FormatContextMenu(VyxMenu& menu) const {
    const DeviceState& state = GetDeviceState();
    for (const char* name : kPrimaryFormats) AddPrimaryMenuItem(FormatNamed(name), menu);
    menu.setMatchingItemChecked(int(state.videoFormat), true, false);
    // The formats stay visible with the current one checked, but all are disabled when the default
    // output mode is 0, or when an application holds the device and AllowFormatChange refuses it.
    const bool enabled = state.defaultVideoOutMode != 0 &&
                         (state.streamingApplication == 0 || AllowFormatChange(state.streamingApplication));
    menu.setAllItemsEnabled(enabled);
}

void DiagramPane::SdiInContextMenu(VyxMenu& menu) const {
    const ZKR4DeviceID id = DeviceID();
    const DeviceState& state = GetDeviceState();
    const bool dualLink = ZKR4DeviceCanDoDualLink(id);
    const bool stereo = ZKR4DeviceCanDoStereoIn(id);
    // Headings are needed only when a second group follows; a device with neither dual link nor
    // stereo input gets the plain source list.
    const bool titled = dualLink || stereo;
    if (titled) menu.addAction(tr("- Source -"), kTitleData);
    AddInputSelectMenu(menu);
    if (titled) {
        menu.addSeparator();
        menu.addAction(tr("- SDI Select -"), kTitleData);
        menu.addAction(tr("YUV"), kSdiInTagYuv);
        if (dualLink) {
            menu.addAction(tr("RGB-SMPTE"), kSdiInTagRgbSmpte);
            menu.addAction(tr("RGB-Full"), kSdiInTagRgbFull);
        }
        if (stereo) menu.addAction(tr("Stereo 3D"), kSdiInTagStereo);
    }
    menu.setMatchingItemChecked(kInputChoiceBase + int(GetInputVideoTypeForIndex(state.inputVideoSelect)), true,
                                false);
    int tag = 0;
    // The current format select and RGB range are folded into the one tag that the entries use, so
    // the check mark falls on the matching entry of the second group.
    TranslateSdiInToTag(state.sdiInputFormatSelect[0], state.sdiInputRGBRange[0], tag);
    menu.setMatchingItemChecked(tag, true, false);
    // For these video formats the RGB entries remain in the menu but cannot be chosen; stereo is
    // treated the same way for 4K formats below.
    if (IsVideoFormatA(state.videoFormat) || IsVideoFormatB(state.videoFormat)) {
        menu.setMatchingItemEnabled(kSdiInTagRgbSmpte, false, false);
        menu.setMatchingItemEnabled(kSdiInTagRgbFull, false, false);
    }
    if (Is4KFormat(state.videoFormat)) menu.setMatchingItemEnabled(kSdiInTagStereo, false, false);
}

void DiagramPane::AnalogInContextMenu(VyxMenu& menu) const {
    AddInputSelectMenu(menu);
    menu.setMatchingItemChecked(
        kInputChoiceBase + int(GetInputVideoTypeForIndex(GetDeviceState().inputVideoSelect)), true, false);
}

// Holds two independent settings when the device can take LTC on its reference connector, and only
// the three reference choices otherwise. The LTC entries start at 1000 to keep them apart from
// references 0 to 2.
void DiagramPane::ReferenceContextMenu(VyxMenu& menu) const {
    const DeviceState& state = GetDeviceState();
    const bool ltc = ZKR4DeviceCanDoLTCInOnRefPort(DeviceID());
    if (ltc) menu.addAction(tr("- Genlock -"), kTitleData);
    menu.addAction(tr("Free Run"), 0);
    menu.addAction(tr("Ref In"), 1);
    menu.addAction(tr("Video In"), 2);
    if (ltc) {
        menu.addAction(tr("- LTC / Ref Select -"), kTitleData);
        menu.addAction(tr("Reference"), kLtcChoiceBase);
        menu.addAction(tr("LTC In"), kLtcChoiceBase + 1);
    }
    // One check mark per setting: reference 1 with LTC on marks both 1 and 1001.
    menu.setMatchingItemChecked(int(state.displayReferenceSelect), true, false);
    menu.setMatchingItemChecked(kLtcChoiceBase + (state.ltcOnRefIn ? 1 : 0), true, false);
}

// Lists the select, transport and secondary format choices that the device supports. The entries
// carry the same data for every output; which output a choice applies to is settled in
// MessagesForChoice by the item's index.
void DiagramPane::SdiOutContextMenu(int index, VyxMenu& menu) const {
    const ZKR4DeviceID id = DeviceID();
    const DeviceState& state = GetDeviceState();
    const int outputs = ZKR4DeviceGetNumVideoOutputs(id);
    const bool fourK = ZKR4DeviceCanDo4KVideo(id);
    if (outputs == 0) {
        menu.addAction(tr("SDI Out"), kTitleData);
        return;
    }
    // The fifth output of a 4K device offers no choice, so its menu is a single heading.
    if (index == 4 && fourK) {
        menu.addAction(tr("SDI Out Auto"), kTitleData);
        return;
    }
    menu.addAction(tr("- SDI Out Select -"), kTitleData);
    menu.addAction(tr("Primary"), kSdi1OutTagBase);
    if (CanDoSecondary()) menu.addAction(tr("Secondary"), kSdi1OutTagBase + 1);
    if (ZKR4DeviceCanDoDualLink(id)) {
        menu.addAction(tr("RGB-SMPTE"), kSdi1OutTagBase + 2);
        menu.addAction(tr("RGB-Full"), kSdi1OutTagBase + 3);
    }
    if (ZKR4DeviceCanDoRGBPlusAlphaOut(id)) menu.addAction(tr("Video+Key"), kSdi1OutTagBase + 4);
    if (ZKR4DeviceCanDoStereoOut(id)) menu.addAction(tr("Stereo 3D"), kSdi1OutTagBase + 5);
    if (outputs > 1 && ZKR4DeviceCanDo3GOut(id, 0)) {
        menu.addSeparator();
        menu.addAction(tr("- Dual Stream -"), kTitleData);
        // Auto sits one below the base so that it decodes to -1; it is offered only on 4K devices.
        if (fourK) menu.addAction(tr("Auto"), kTransportBase - 1);
        menu.addAction(tr("Dual Link"), kTransportBase + 3);
        menu.addAction(tr("3Gb"), kTransportBase + 4);
    }
    if (CanDoSecondary()) {
        menu.addSeparator();
        menu.addAction(tr("- Secondary Format Select -"), kTitleData);
        SecondaryContextMenu(menu);
    }
    // The index is checked against the array of five selects; one outside it falls back to select
    // 0.
    const int select = index >= 0 && index < kMaxSdiOutputs ? state.sdiOutputSelect[index] : 0;
    int tag = 0;
    // The tag is worked out for channel 1 whatever the index, because the entries above are
    // numbered from kSdi1OutTagBase for every output.
    TranslateSdiOutToTag(ZKR4OutputVideoSelect(select), state.sdiOutputRGBRange[0], ZKR4_CHANNEL1, tag);
    menu.setMatchingItemChecked(tag, true, false);
    menu.setMatchingItemChecked(kTransportBase + int(state.sdiOutTransportType), true, false);
}

// Common builder for the HDMI and analog outputs. Without such a connector the menu is just the
// bare title. The entries are 1500 plus the select value, so quadrant 1 is 1505 and 4K Quarter is
// 1509, all below the secondary formats that start above 1800.
void DiagramPane::OutputSelectMenu(VyxMenu& menu, const char* title, const char* bareTitle, bool present,
                                   bool halfRate, ZKR4OutputVideoSelect select) const {
    const ZKR4DeviceID id = DeviceID();
    if (!present) {
        menu.addAction(tr(bareTitle), kTitleData);
        return;
    }
    menu.addAction(tr(title), kTitleData);
    menu.addAction(tr("Primary"), kOutputSelectBase + 0);
    if (CanDoSecondary()) menu.addAction(tr("Secondary"), kOutputSelectBase + 1);
    if (ZKR4DeviceCanDo4KVideo(id)) {
        // The scaled 4K choices depend on a further device capability, while the quadrants are
        // offered on every 4K device.
        if (ZKR4DeviceCanDoWidget(id, ZKR4WidgetID(64))) {
            if (halfRate) menu.addAction(tr("4K 1/2 Framerate"), kOutputSelectBase + 10);
            menu.addAction(tr("4K Quarter"), kOutputSelectBase + 9);
        }
        menu.addAction(tr("Quadrant 1"), kOutputSelectBase + 5);
        menu.addAction(tr("Quadrant 2"), kOutputSelectBase + 6);
        menu.addAction(tr("Quadrant 3"), kOutputSelectBase + 7);
        menu.addAction(tr("Quadrant 4"), kOutputSelectBase + 8);
    }
    if (CanDoSecondary()) {
        menu.addSeparator();
        menu.addAction(tr("- Secondary Format Select -"), kTitleData);
        SecondaryContextMenu(menu);
    }
    // Two marks are set, one for the active select and one for the secondary format; the latter
    // shows even while the output carries the primary format.
    menu.setMatchingItemChecked(kOutputSelectBase + int(select), true, false);
    menu.setMatchingItemChecked(kSecondaryBase + int(GetDeviceState().secondaryVideoFormat), true, false);
}

void DiagramPane::HdmiOutContextMenu(VyxMenu& menu) const {
    OutputSelectMenu(menu, "- HDMI Out Select -", "HDMI Out", ZKR4DeviceGetNumHDMIVideoOutputs(DeviceID()) > 0,
                     true, GetDeviceState().hdmiOutputSelect);
}

// Passes false for halfRate, so the half frame rate entry appears only in the HDMI menu.
void DiagramPane::AnalogOutContextMenu(VyxMenu& menu) const {
    OutputSelectMenu(menu, "- Analog Out Select -", "Analog Out", ZKR4DeviceGetNumAnlgVideoOutputs(DeviceID()) > 0,
                     false, GetDeviceState().analogOutputSelect);
}
