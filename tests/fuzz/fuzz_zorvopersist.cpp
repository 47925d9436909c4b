// The engine's persisted settings from a configuration store of any content,
// then a client's picture-icon name and export folder of any bytes: the
// store text comes first (two length bytes), the rest is a command block's
// data area.
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzzstore.h"
#include "mediacmd.h"
#include "zorvosettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzstore::UsePrivateRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzstore::LoadStore(data, size)) return 0;
  CZorvoSettings settings;
  settings.SetSettingsSection("Zorvo\\External0");
  settings.m_accessRegSettings(0, 0);
  settings.getAvailableChannels();
  // The data area, allocated to its exact size so an overrun shows.
  std::unique_ptr<char[]> area(new char[MEDIACMD_DATA_SIZE]);
  for (uint32_t length : {0u, 64u, 0xFFFFFFFFu}) {
    std::memset(area.get(), 0, MEDIACMD_DATA_SIZE);
    std::memcpy(area.get(), data, size < MEDIACMD_DATA_SIZE ? size : MEDIACMD_DATA_SIZE);
    settings.getPiconFrame(area.get(), length, 0, false);
  }
  std::memset(area.get(), 0, MEDIACMD_DATA_SIZE);
  std::memcpy(area.get(), data, size < MEDIACMD_DATA_SIZE - 1 ? size : MEDIACMD_DATA_SIZE - 1);
  settings.setPiconFrame(area.get(), 0, false);
  settings.setExportDirectory(area.get());
  return 0;
}
