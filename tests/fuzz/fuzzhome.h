// A fuzz target's own HOME: its private folder, where the simulated devices
// start no agent, and whose devices' shared memory goes when the process ends.
#pragma once

#include <cstdlib>
#include <string>

#include "fuzztemp.h"
#include "vyxplatform.h"

namespace fuzzhome {

// Sets HOME to the private folder, once; the folder, or "" when it cannot be
// made (HOME is then left as it was).
inline const std::string& Use() {
  static const bool set = [] {
    const std::string& home = fuzztemp::Folder();
    if (home.empty()) return false;
    setenv("HOME", home.c_str(), 1);
    setenv("VYX_SIM_AGENT", "0", 1);
    static const std::string suffix = vyxplatform::SharedMemorySuffix();
    // Registered after the folder's own removal, so it runs before it.
    std::atexit([] { vyxplatform::RemoveSharedMemoryWithSuffix(suffix); });
    return true;
  }();
  (void)set;
  return fuzztemp::Folder();
}

}  // namespace fuzzhome
