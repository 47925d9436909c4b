// Run-time binder of the image-primitive library: loads it on Open and
// unloads it on Close. The library is looked up by name, so a machine without
// it simply fails to open.
#pragma once

typedef enum { IppPluginType_32 = 0, IppPluginType_64 = 1 } IppPluginType;

class DynlibIpp {
public:
  DynlibIpp();
  virtual ~DynlibIpp();
  DynlibIpp(const DynlibIpp&) = delete;
  DynlibIpp& operator=(const DynlibIpp&) = delete;

  virtual bool Open(IppPluginType type);
  virtual void Close();
  bool QueryLoaded() const { return m_handle != nullptr; }

  // The library file to load; null restores the default name.
  static void SetLibraryPath(const char* path);
  // Binders that hold the library loaded, process-wide.
  static int QueryLoadedCount();

private:
  void* m_handle;
};
