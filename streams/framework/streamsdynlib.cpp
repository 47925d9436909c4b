#include "streamsdynlib.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vyxplatform.h"

const std::string& StreamsProgramFolder() {
  static const std::string folder = [] {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
  }();
  return folder;
}

std::string fixedUpPath(const char* path) {
  if (path == nullptr) return std::string();
  std::string p(path);
  std::string result;
  size_t at;
  if ((at = p.find("$BUNDLE")) != std::string::npos) {
    result = StreamsProgramFolder() + p.substr(at + 7);
  } else if ((at = p.find("$HOME")) != std::string::npos) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::string();
    result = home + p.substr(at + 5);
  } else if (p.compare(0, 2, "./") == 0) {
    result = StreamsProgramFolder() + p.substr(1);
  } else {
    result = p;
  }
  // The machine-wide library folders live below the suite's shared root.
  if (result.compare(0, 9, "/Library/") == 0) result = vyxplatform::MapFolder(result);
  if (result.empty() || result[0] != '/' || result.size() > StreamsDynlib::kMaxPath) return std::string();
  return result;
}

StreamsDynlib::StreamsDynlib()
    : m_handle(nullptr), m_nameCount(0), m_names(nullptr), m_candidateCount(0), m_candidates(nullptr),
      m_openedKind(-1) {
  for (auto& f : m_functions) f.store(nullptr);
}

StreamsDynlib::~StreamsDynlib() { StreamsDynlib::Close(); }

bool StreamsDynlib::Open(int kind) {
  Close();
  m_error.clear();
  std::string chosen;
  const char* wanted = nullptr;
  std::string refused;
  for (int i = 0; i < m_candidateCount && m_candidates; ++i) {
    if (m_candidates[i].kind != kind) continue;
    if (wanted == nullptr) wanted = m_candidates[i].file;
    if (!FileExists(m_candidates[i].path)) continue;
    // Code runs with the user's rights: a file others could write or swap is
    // passed over for the next candidate.
    const std::string path = fixedUpPath(m_candidates[i].path);
    std::string why;
    if (vyxplatform::CodeFileTrusted(path, &why)) {
      chosen = path;
      break;
    }
    vyxplatform::TellNotice(why);
    refused = why;
  }
  if (!chosen.empty()) {
    // dlerror's text is per thread; hold a lock so the text is ours.
    static std::mutex loaderLock;
    std::lock_guard<std::mutex> guard(loaderLock);
    // Every symbol is bound now, so a library that lacks one fails here
    // with the loader's reason instead of at its first call.
    m_handle = dlopen(chosen.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
      const char* why = dlerror();
      m_error = why ? why : ("cannot load " + chosen);
    }
  } else if (!refused.empty()) {
    m_error = refused;
  } else {
    m_error = "no library " + (wanted ? std::string(wanted) : "of kind " + std::to_string(kind)) + " found";
  }
  if (m_handle) {
    m_openedKind = kind;
    return true;
  }
  std::fprintf(stdout, "%s\n", m_error.c_str());
  return false;
}

void StreamsDynlib::Close() {
  if (m_handle == nullptr) return;
  for (auto& f : m_functions) f.store(nullptr);
  dlclose(m_handle);
  m_handle = nullptr;
}

void* StreamsDynlib::GetFunc(int index) {
  if (index < 0 || index >= m_nameCount || index >= kMaxFunctions || m_handle == nullptr || m_names == nullptr)
    return nullptr;
  void* f = m_functions[index].load(std::memory_order_acquire);
  if (f) return f;
  f = dlsym(m_handle, m_names[index]);
  if (f) m_functions[index].store(f, std::memory_order_release);
  return f;
}

bool StreamsDynlib::FileExists(const char* path) {
  std::string p = fixedUpPath(path);
  if (p.empty()) return false;
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
