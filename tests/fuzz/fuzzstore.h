// The engine's configuration store for the targets that read it: a private
// shared root made once, and each input's store text written where the
// default store is read from, the store reopened on it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzztemp.h"
#include "qbcfg.h"
#include "qbos.h"
#include "vyxplatform.h"

namespace fuzzstore {

// Call once from LLVMFuzzerInitialize.
inline void UsePrivateRoot() {
  if (!fuzztemp::Folder().empty()) setenv(vyxplatform::kSharedRootVariable, fuzztemp::Folder().c_str(), 1);
}

inline std::string EngineFolder() {
  char folder[QB_MAX_PATH] = "";
  qbOSGetConfigDir(folder, 0);
  return folder;
}

// The first two bytes give the length of the store text that follows; the
// rest is left in data and size.
inline bool LoadStore(const uint8_t*& data, size_t& size) {
  if (size < 2) return false;
  size_t length = static_cast<size_t>(data[0]) << 8 | data[1];
  data += 2, size -= 2;
  if (length > size) length = size;
  const std::string folder = EngineFolder();
  if (folder.empty() || folder.compare(0, fuzztemp::Folder().size(), fuzztemp::Folder()) != 0) return false;
  const std::string path = folder + "config.xml";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(data, 1, length, f);
  std::fclose(f);
  qbCFGClose(QBCFG_DEFAULT, 0);
  data += length, size -= length;
  return true;
}

}  // namespace fuzzstore
