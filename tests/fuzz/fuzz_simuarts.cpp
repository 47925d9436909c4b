// Arbitrary text as the simulator's list of RS-422 links: look links up,
// remove one (which writes the list back) and look again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzztemp.h"
#include "simuart.h"
#include "vyxplatform.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The list lives below a home of this process's own.
  if (!fuzztemp::Folder().empty()) setenv("HOME", fuzztemp::Folder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vyxsim::UartLinkListPath();
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!vyxplatform::MakeFolders(folder, 0755)) return 0;
  if (fuzztemp::WriteFile(path.substr(fuzztemp::Folder().size() + 1), data, size).empty()) return 0;
  for (uint32_t port = 0; port < 3; ++port) vyxsim::UartTerminal("sim0", port);
  std::string error;
  vyxsim::SetUartTerminal("sim1", 1, "", &error);
  vyxsim::UartTerminal("sim0", 0);
  return 0;
}
