// The engine's configuration store for the targets that read it: a private
// shared root made once, and each input's store text written where the
// default store is read from, the store reopened on it.
#pragma once

#include <cstdint>
#include <cstdio>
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

// Whether a run since the last CloseStore may have left the store open.
inline bool& Loaded() {
  static bool loaded = false;
  return loaded;
}

// Removes path.bad and path.bad.N, as the store names the damaged files
// it sets aside.
inline void RemoveSetAside(const std::string& path) {
  std::remove((path + ".bad").c_str());
  for (int n = 1; std::remove((path + ".bad." + std::to_string(n)).c_str()) == 0; ++n) {
  }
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
  // The damaged stores earlier runs set aside: left there, each damaged
  // store would look for a free name past all of them.
  RemoveSetAside(path);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(data, 1, length, f);
  std::fclose(f);
  // Closing opens the store first when it is not open.
  if (Loaded()) qbCFGClose(QBCFG_DEFAULT, 0);
  Loaded() = true;
  data += length, size -= length;
  return true;
}

// Closes the store a run read. A target that calls it at the end of every
// run keeps nothing of one run for the next: the fuzzer takes a run that
// ends with more memory than it began with for a leak, and checks it with
// a second run and a slow leak search.
inline void CloseStore() {
  qbCFGClose(QBCFG_DEFAULT, 0);
  Loaded() = false;
}

}  // namespace fuzzstore
