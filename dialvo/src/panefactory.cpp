// The setting pane of each tag. A pane class joins the main window by a case here.
#include "basepane.h"

BasePane* CreatePane(PaneTag tag, QWidget* parent, const QString& title, DeviceState& state,
                     ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model) {
    switch (tag) {
    default:
        return new BasePane(parent, title, tag, state, boardInfo, model);
    }
}
