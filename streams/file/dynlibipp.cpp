#include "dynlibipp.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

std::mutex g_pathLock;
std::string g_path;
std::atomic<int> g_loaded{0};

const char* DefaultName(IppPluginType type) {
  return type == IppPluginType_64 ? "libvyxipp64.so" : "libvyxipp.so";
}

}  // namespace

DynlibIpp::DynlibIpp() : m_handle(nullptr) {}

DynlibIpp::~DynlibIpp() { DynlibIpp::Close(); }

bool DynlibIpp::Open(IppPluginType type) {
  if (m_handle) return true;
  std::string path;
  {
    std::lock_guard<std::mutex> guard(g_pathLock);
    path = g_path.empty() ? DefaultName(type) : g_path;
  }
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_handle) ++g_loaded;
  return m_handle != nullptr;
}

void DynlibIpp::Close() {
  if (m_handle == nullptr) return;
  dlclose(m_handle);
  m_handle = nullptr;
  --g_loaded;
}

void DynlibIpp::SetLibraryPath(const char* path) {
  std::lock_guard<std::mutex> guard(g_pathLock);
  g_path = path ? path : "";
}

int DynlibIpp::QueryLoadedCount() { return g_loaded.load(); }
