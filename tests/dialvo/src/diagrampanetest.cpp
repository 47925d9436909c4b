/*
 * Builds a diagram pane for a chosen device ID over a cleared, online state, starting afresh on
 * each Build call.
 */
#include "diagrampanetest.h"

#include "diagramtestapp.h"

namespace diagramtest {

PaneFixture::PaneFixture() {
    App();
    ClearDeviceState(state);
    state.online = true;
}

PaneFixture::~PaneFixture() = default;

DiagramPane& PaneFixture::Build(ZKR4DeviceID id, int width, int height) {
    // Drops the previous pane before the info it was built with is overwritten.
    pane.reset();
    info = ZKR4DeviceInfo();
    info.deviceID = id;
    CZKR4DeviceScanner(false).SetVideoAttributes(info);
    pane = std::make_unique<DiagramPane>(nullptr, state, info, model);
    pane->resize(width, height);
    pane->InitUi();
    return *pane;
}

}  // namespace diagramtest
