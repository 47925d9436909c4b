// A plug-in that calls a function no library provides: it can only be
// loaded with lazy binding, and then ends its host at the first call.
#include <cstdint>
#include <cstdio>

#define VYX_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" uint32_t VyxTestHostOnlyFunction(void** instance);

VYX_EXPORT uint32_t VyxLibGetId(char* id, int size) {
  if (size > 0) std::snprintf(id, static_cast<size_t>(size), "%s", "StreamsFileUnresolved");
  return 0;
}

VYX_EXPORT uint32_t VyxLibInitialize(void** instance) { return VyxTestHostOnlyFunction(instance); }
