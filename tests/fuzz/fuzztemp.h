// A private folder for a fuzz target's files, made on first use below
// $TMPDIR (or /tmp) and removed with everything in it when the process ends.
#pragma once

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzztemp {

inline std::string& Made() {
  static std::string folder;
  return folder;
}

inline int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

inline void RemoveAll() {
  if (!Made().empty()) nftw(Made().c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

// The folder, made once per process; "" when it cannot be made.
inline const std::string& Folder() {
  static const bool made = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyxfuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return false;
    Made() = pattern;
    std::atexit(RemoveAll);
    return true;
  }();
  (void)made;
  return Made();
}

// Writes bytes to a file of that name inside the folder; its path, or "".
inline std::string WriteFile(const std::string& name, const void* data, size_t size) {
  if (Folder().empty()) return "";
  const std::string path = Folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return "";
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok ? path : "";
}

}  // namespace fuzztemp
