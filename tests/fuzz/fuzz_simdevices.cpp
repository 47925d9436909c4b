// Arbitrary text as the simulator's list of installed devices: read it, write
// the devices back (keeping the lines that are none) and read that again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzhome.h"
#include "vyxplatform.h"
#include "vyxsimdriver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The list lives below a home of this process's own.
  fuzzhome::Use();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vyxsim::ConfigPath();
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!vyxplatform::MakeFolders(folder, 0755)) return 0;
  if (fuzztemp::WriteFile(path.substr(fuzztemp::Folder().size() + 1), data, size).empty()) return 0;
  std::vector<std::string> problems;
  const std::vector<vyxsim::InstalledDevice> all = vyxsim::InstalledDevices(false, &problems);
  vyxsim::InstalledDevices(true);
  std::string error;
  if (vyxsim::SaveInstalledDevices(all, &error)) vyxsim::InstalledDevices(false, &problems);
  return 0;
}
