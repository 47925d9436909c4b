// A support object over a hand-filled DeviceState and device record, with a
// model that has no card: what the panes' text functions see.
#pragma once

#include <ostream>

#include "cpsupport.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace panetest {

struct SupportFixture {
    SupportFixture();
    // A device record with the counts and flags the feature tables give the model.
    void UseDevice(ZKR4DeviceID id);

    DeviceState state;
    ZKR4DeviceInfo info;
    VirtualRegisterModel model;
    CpSupport support{state, info, model};
};

// The application object every widget test needs.
void EnsureApplication();

}  // namespace panetest
