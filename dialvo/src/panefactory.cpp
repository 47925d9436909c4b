// The setting pane of each tag. A pane class joins the main window by a case here.
#include "analogoutpane.h"
#include "audiosetuppane.h"
#include "basepane.h"
#include "controlpane.h"
#include "firmwarepane.h"
#include "conversionpane.h"
#include "dskeyerpane.h"
#include "formatpane.h"
#include "hdmipane.h"
#include "infopane.h"
#include "inputpane.h"
#include "lutpane.h"
#include "presetpane.h"
#include "sdioutpane.h"
#include "timecodepane.h"
#include "videosetuppane.h"

// Builds a new pane for the tag and hands it to the caller as a BasePane pointer. The state, board
// record and model go on by reference, so panes made with the same arguments are given the same
// objects, not copies taken here. The constructors take parent and title before the tag, unlike
// this function.
BasePane* CreatePane(PaneTag tag, QWidget* parent, const QString& title, DeviceState& state,
                     ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model) {
    switch (tag) {
    case kTabControl:
        return new ControlPane(parent, title, tag, state, boardInfo, model);
    case kTabFormat:
        return new FormatPane(parent, title, tag, state, boardInfo, model);
    case kTabInputSelect:
        return new InputPane(parent, title, tag, state, boardInfo, model);
    case kTabVideoSetup:
        return new VideoSetupPane(parent, title, tag, state, boardInfo, model);
    case kTabSdiOut:
        return new SdiOutPane(parent, title, tag, state, boardInfo, model);
    case kTabHdmi:
        return new HdmiPane(parent, title, tag, state, boardInfo, model);
    case kTabConversion:
        return new ConversionPane(parent, title, tag, state, boardInfo, model);
    case kTabAudioSetup:
        return new AudioSetupPane(parent, title, tag, state, boardInfo, model);
    case kTabAnalogOut:
        return new AnalogOutPane(parent, title, tag, state, boardInfo, model);
    case kTabDsKeyer:
        return new DsKeyerPane(parent, title, tag, state, boardInfo, model);
    case kTabLut:
        return new LutPane(parent, title, tag, state, boardInfo, model);
    case kTabPresets:
        return new PresetPane(parent, title, tag, state, boardInfo, model);
    case kTabTimecode:
        return new TimecodePane(parent, title, tag, state, boardInfo, model);
    case kTabFirmware:
        return new FirmwarePane(parent, title, tag, state, boardInfo, model);
    case kTabInfo:
        return new InfoPane(parent, title, tag, state, boardInfo, model);
    // A tag with no case gets a plain BasePane that is still given its title and tag, so the
    // result is not null. As this branch takes any leftover value, the compiler's usual switch
    // warning does not point out a tag that was added without a case.
    default:
        return new BasePane(parent, title, tag, state, boardInfo, model);
    }
}
