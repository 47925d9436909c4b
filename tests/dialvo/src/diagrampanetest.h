// A diagram pane over a hand-filled snapshot and the device record the
// feature tables give a model, with a model that has no card.
#pragma once

#include <memory>

#include "diagrampane.h"

namespace diagramtest {

struct PaneFixture {
    PaneFixture();
    ~PaneFixture();
    // Builds the diagram of a device in a pane of the main window's size.
    DiagramPane& Build(ZKR4DeviceID id, int width = 540, int height = 210);

    DeviceState state;
    ZKR4DeviceInfo info;
    VirtualRegisterModel model;
    std::unique_ptr<DiagramPane> pane;
};

}  // namespace diagramtest
