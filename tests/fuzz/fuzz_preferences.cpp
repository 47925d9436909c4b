// Arbitrary text as the INI file of a preference domain: every kind of value
// read back for keys that may or may not be there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzztemp.h"
#include "vyxplatform.h"
#include "zkr4preferences.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fuzztemp::Folder().empty()) setenv("HOME", fuzztemp::Folder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new domain each time: a file read before is never served from a cache.
  static unsigned long count = 0;
  const std::string domain = "com.vyx.dialvo.fuzz" + std::to_string(count++);
  const char* const kDomain = domain.c_str();
  std::string path;
  {
    CZKR4Preferences probe(kDomain, true);
    path = probe.GetPath();
  }
  const std::string folder = path.substr(0, path.rfind('/'));
  if (path.compare(0, fuzztemp::Folder().size(), fuzztemp::Folder()) != 0 || !vyxplatform::MakeFolders(folder, 0755))
    return 0;
  if (fuzztemp::WriteFile(path.substr(fuzztemp::Folder().size() + 1), data, size).empty()) return 0;
  CZKR4Preferences prefs(kDomain, true);
  for (const char* key : {"position", "currentTabIndex", "DeviceIndex", "LastFolder", "General", "a", ""}) {
    prefs.LoadString(key, "none");
    char text[16];
    prefs.GetString(key, "none", text, sizeof text);
    std::free(prefs.CopyString(key, nullptr));
    prefs.GetBool(key, true);
    prefs.GetInt(key, -1);
    prefs.GetDouble(key, 0.5);
  }
  std::remove(path.c_str());
  return 0;
}
