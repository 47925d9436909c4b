// Collects the tools' log lines while a test runs.
#pragma once

#include <string>
#include <vector>

#include "DPXAppLog.h"

namespace logcapture {

inline std::vector<std::string>& Collected() {
  static std::vector<std::string> lines;
  return lines;
}

// The lines live in one static list, not in the object: instances share them, Start drops what was
// collected before, and after Stop they can still be read.
struct Lines {
  void Start() {
    Collected().clear();
    SetDPXAppLogSink([](const std::string& line) { Collected().push_back(line); });
  }
  void Stop() { SetDPXAppLogSink(nullptr); }
  void Clear() { Collected().clear(); }
  bool Has(const std::string& line) const {
    for (const std::string& l : Collected())
      if (l == line) return true;
    return false;
  }
};

}  // namespace logcapture
