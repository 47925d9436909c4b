// Memory handles, the component registry, process identity and gestalt.
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vyxinstalled.h"
#include "vyxplatform.h"
#include "vyxquicktime.h"

// Each is called once, by Loaded().
void VyxRegisterSystemCodecs();
void VyxRegisterBaseCodec();
void VyxRegisterForeignDecompressors();
void VyxRegisterSystemClock();
void VyxRegisterBaseVideoOutput();

// --- Memory ------------------------------------------------------------------------------

namespace {
// One per thread, so an allocation elsewhere cannot overwrite the result before MemError reads it.
thread_local OSErr t_memError = 0;
}

// The result is also left for MemError, both on success and on failure.
Handle NewHandle(Size size) {
  if (size < 0) {
    t_memError = paramErr;
    return nullptr;
  }
  Handle h = new HandleRecord{nullptr, 0};
  // At least one byte, so that an empty handle still has a data pointer and null can only mean
  // that memory ran out.
  h->data = static_cast<char*>(std::malloc(size > 0 ? size_t(size) : 1));
  if (h->data == nullptr) {
    delete h;
    t_memError = memFullErr;
    return nullptr;
  }
  h->size = size;
  t_memError = noErr;
  return h;
}

Handle NewHandleClear(Size size) {
  Handle h = NewHandle(size);
  if (h && size > 0) std::memset(h->data, 0, size_t(size));
  return h;
}

void DisposeHandle(Handle h) {
  if (h == nullptr) return;
  std::free(h->data);
  delete h;
}

Size GetHandleSize(Handle h) { return h ? h->size : 0; }

// The handle itself keeps its address, but its data may move, so pointers into the data must be
// fetched again. On failure the old data and size remain.
void SetHandleSize(Handle h, Size size) {
  if (h == nullptr || size < 0) {
    t_memError = h ? paramErr : nilHandleErr;
    return;
  }
  char* grown = static_cast<char*>(std::realloc(h->data, size > 0 ? size_t(size) : 1));
  if (grown == nullptr) {
    t_memError = memFullErr;
    return;
  }
  // Clears only the added part: growing from 4 to 10 clears bytes 4 to 9. It needs the old size,
  // so it comes before the update.
  if (size > h->size) std::memset(grown + h->size, 0, size_t(size - h->size));
  h->data = grown;
  h->size = size;
  t_memError = noErr;
}

// The new handle belongs to the caller. With size 0 the source is not read.
OSErr PtrToHand(const void* source, Handle* out, Size size) {
  if (out == nullptr) return paramErr;
  *out = NewHandle(size);
  if (*out == nullptr) return MemError();
  if (size > 0) std::memcpy((*out)->data, source, size_t(size));
  return noErr;
}

// Replaces the caller's handle with a duplicate. The original is not disposed of, so the caller
// must hold it elsewhere; on failure *h is unchanged.
OSErr HandToHand(Handle* h) {
  if (h == nullptr || *h == nullptr) return nilHandleErr;
  Handle copy = nullptr;
  const OSErr e = PtrToHand((*h)->data, &copy, (*h)->size);
  if (e == noErr) *h = copy;
  return e;
}

OSErr MemError() { return t_memError; }

// The quotient as 16.16 fixed point: 1 over 2 is 65536 / 2 = 0x8000. A zero denominator gives the
// largest or smallest value, by the sign of the numerator.
Fixed FixRatio(int16_t numer, int16_t denom) {
  if (denom == 0) return numer >= 0 ? Fixed(0x7FFFFFFF) : Fixed(0x80000000);
  return Fixed((int64_t(numer) << 16) / denom);
}

// 3 becomes 0x30000. Only -32768 to 32767 fit the integer half.
Fixed Long2Fix(long value) { return Fixed(int64_t(value) << 16); }

// --- Registry ----------------------------------------------------------------------------

namespace {

// One registered component. `instances` counts the open ones and blocks unregistering; `refcon`
// and `resources` are shared by all of them.
struct Registered {
  Component id;
  ComponentDescription desc;
  ComponentRoutineUPP entry;
  std::string name;
  std::string info;
  intptr_t refcon = 0;
  long instances = 0;
  std::map<std::pair<OSType, int16_t>, std::string> resources;
};

// One open connection to a component. The storage belongs to the component, and the registry only
// hands it back.
struct Instance {
  ComponentInstance id;
  Component component;
  Handle storage = nullptr;
  OSErr error = 0;
};

// The lock guards every field. It is recursive because Loaded() holds it while it registers
// components, and each registration takes it again.
struct Registry {
  std::recursive_mutex lock;
  std::vector<Registered> components;  // registration order
  std::map<ComponentInstance, Instance> instances;
  // Components and instances count up from separate starts, 0x800000 apart, so that FindEither can
  // tell the two kinds of number apart. Numbers are not given out again after a close or an
  // unregister.
  uint32_t nextComponent = 0x00010001;
  uint32_t nextInstance = 0x00810001;
  // Goes up with each component added or removed, so a caller can notice that a list it made is
  // out of date.
  long seed = 1;
  bool loaded = false;
  // Stay open, because registered entry points lie inside these libraries.
  std::vector<void*> libraries;

  // The pointer is into the vector: use it under the lock, and only until a component is added or
  // removed.
  Registered* Find(Component c) {
    for (Registered& r : components)
      if (r.id == c) return &r;
    return nullptr;
  }
  Instance* FindInstance(ComponentInstance ci) {
    auto it = instances.find(ci);
    return it == instances.end() ? nullptr : &it->second;
  }
  // A component, or the component of an instance.
  Registered* FindEither(uint32_t id) {
    if (Registered* r = Find(id)) return r;
    if (Instance* i = FindInstance(id)) return Find(i->component);
    return nullptr;
  }
};

// Never freed, so components can still be closed or unregistered by destructors that run at exit.
Registry& Reg() {
  static Registry* registry = new Registry;
  return *registry;
}

// Loads each ".so" in the folder that exports VyxComponentRegister. A relative path or a folder
// that cannot be opened is passed over quietly.
void LoadFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0) names.push_back(n);
  }
  closedir(dir);
  // readdir gives no fixed order. Sorting makes the registration order, and with it which of
  // several matching components is found first, the same on each run.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    const std::string file = folder + "/" + n;
    // A component runs inside every host: one that others could write or
    // swap is not loaded.
    std::string why;
    if (!vyxplatform::CodeFileTrusted(file, &why)) {
      vyxplatform::TellNotice(why);
      continue;
    }
    // RTLD_NOW makes a library with unresolved symbols fail here rather than in the middle of a
    // call; RTLD_LOCAL keeps its symbols from mixing with those of others.
    void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) continue;
    auto registerAll = reinterpret_cast<void (*)()>(dlsym(lib, "VyxComponentRegister"));
    if (registerAll == nullptr) {
      dlclose(lib);
      continue;
    }
    // Uses Reg(), since this runs inside Loaded().
    Reg().libraries.push_back(lib);
    registerAll();
  }
}

// The first registry call registers the system codecs and loads the folders.
Registry& Loaded() {
  Registry& r = Reg();
  // Held for the whole load, so other threads wait here until the list is complete.
  std::lock_guard<std::recursive_mutex> g(r.lock);
  if (!r.loaded) {
    // Set before loading: a component that wants a register message is opened while it registers,
    // which comes back here and would otherwise start the load again.
    r.loaded = true;
    VyxRegisterSystemCodecs();
    VyxRegisterBaseCodec();
    VyxRegisterForeignDecompressors();
    VyxRegisterSystemClock();
    VyxRegisterBaseVideoOutput();
    // Folders come after the built-in components, so in a search with several matches the built-in
    // one is met first.
    LoadFolder(vyxplatform::MapFolder("/Library/QuickTime"));
    LoadFolder(vyxplatform::InstalledLibraryPath("QuickTime"));
    if (const char* extra = std::getenv("VYX_QUICKTIME_COMPONENTS")) LoadFolder(extra);
  }
  return r;
}

// Zero in type, subtype or manufacturer matches anything. Flags are compared only in the bits of
// the wanted mask: mask 3 with flags 1 accepts 5 but not 3.
bool Matches(const ComponentDescription& have, const ComponentDescription& want) {
  if (want.componentType && want.componentType != have.componentType) return false;
  if (want.componentSubType && want.componentSubType != have.componentSubType) return false;
  if (want.componentManufacturer && want.componentManufacturer != have.componentManufacturer) return false;
  return (have.componentFlags & want.componentFlagsMask) == (want.componentFlags & want.componentFlagsMask);
}

void CopyText(Handle h, const std::string& text) {
  if (h == nullptr) return;
  // A Pascal string, as resource names are.
  const size_t n = std::min<size_t>(text.size(), 255);
  // The length byte and then the text: "abc" takes 4 bytes. Text past 255 bytes is cut, as one
  // byte holds the length.
  SetHandleSize(h, Size(n + 1));
  if (MemError() != noErr) return;
  h->data[0] = char(n);
  std::memcpy(h->data + 1, text.data(), n);
}

std::string TextOf(Handle h) {
  if (h == nullptr || h->size < 1) return {};
  // The length byte may claim more than the handle holds: 10 in a 5-byte handle yields 4
  // characters.
  const size_t n = std::min<size_t>(uint8_t(h->data[0]), size_t(h->size - 1));
  return std::string(h->data + 1, n);
}

}  // namespace

// Uses Reg() and not Loaded(), because the load itself registers through here. Returns 0 without
// an entry point or when the component declines.
Component VyxRegisterComponent(const ComponentDescription& cd, ComponentRoutineUPP entry, const char* name,
                               const char* info) {
  if (entry == nullptr) return 0;
  Registry& r = Reg();
  Component id;
  {
    std::lock_guard<std::recursive_mutex> g(r.lock);
    id = r.nextComponent++;
    Registered reg{id, cd, entry, name ? name : "", info ? info : "", 0, 0, {}};
    // A mask has a meaning only in a search, so the stored description carries none.
    reg.desc.componentFlagsMask = 0;
    r.components.push_back(reg);
    ++r.seed;
  }
  // Done after the lock scope above, as it calls into the component. One that cannot be opened
  // gives no answer and stays registered.
  if (cd.componentFlags & cmpWantsRegisterMessage) {
    ComponentInstance ci = OpenComponent(id);
    const ComponentResult answer = ci ? VyxCallComponent(ci, kComponentRegisterSelect) : 0;
    if (ci) CloseComponent(ci);
    // A non-zero answer means the component does not want to be registered.
    if (answer != 0) {
      UnregisterComponent(id);
      return 0;
    }
  }
  return id;
}

// Name and info are Pascal strings in handles. They are copied, and the handles remain the
// caller's.
Component RegisterComponent(const ComponentDescription* cd, ComponentRoutineUPP entry, int16_t, Handle name,
                            Handle info, Handle) {
  if (cd == nullptr) return 0;
  return VyxRegisterComponent(*cd, entry, TextOf(name).c_str(), TextOf(info).c_str());
}

OSErr UnregisterComponent(Component c) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  for (auto it = r.components.begin(); it != r.components.end(); ++it) {
    if (it->id != c) continue;
    // An open instance still needs the entry point, so the component has to stay until its last
    // instance is closed.
    if (it->instances > 0) return validInstancesExist;
    r.components.erase(it);
    ++r.seed;
    return noErr;
  }
  return invalidComponentID;
}

// Walks the registration order; 0 starts at the front, and the last result passed back in
// continues after it. If that component has been unregistered meanwhile, the search ends with 0.
Component FindNextComponent(Component after, const ComponentDescription* looking) {
  Registry& r = Loaded();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  size_t i = 0;
  if (after != 0) {
    while (i < r.components.size() && r.components[i].id != after) ++i;
    if (i == r.components.size()) return 0;
    ++i;
  }
  // All zero, so it matches every component when the caller gives no description.
  const ComponentDescription any{};
  for (; i < r.components.size(); ++i)
    if (Matches(r.components[i].desc, looking ? *looking : any)) return r.components[i].id;
  return 0;
}

long CountComponents(const ComponentDescription* looking) {
  Registry& r = Loaded();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  const ComponentDescription any{};
  long n = 0;
  for (const Registered& c : r.components)
    if (Matches(c.desc, looking ? *looking : any)) ++n;
  return n;
}

// Takes a component or an open instance. Each output may be null; name and info come back as
// Pascal strings in the caller's handles, which are resized.
OSErr GetComponentInfo(Component c, ComponentDescription* cd, Handle name, Handle info, Handle) {
  Registry& r = Loaded();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Registered* reg = r.FindEither(c);
  if (reg == nullptr) return invalidComponentID;
  if (cd) *cd = reg->desc;
  CopyText(name, reg->name);
  CopyText(info, reg->info);
  return noErr;
}

long GetComponentListModSeed() {
  Registry& r = Loaded();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  return r.seed;
}

// Enters the instance first and then sends the open call, because dispatch finds the component
// through the instance table and the component stores its state there.
OSErr OpenAComponent(Component c, ComponentInstance* out) {
  if (out == nullptr) return paramErr;
  *out = 0;
  Registry& r = Loaded();
  ComponentInstance ci;
  {
    std::lock_guard<std::recursive_mutex> g(r.lock);
    Registered* reg = r.Find(c);
    if (reg == nullptr) return invalidComponentID;
    ci = r.nextInstance++;
    r.instances[ci] = Instance{ci, c};
    // Counted before the open call, so the component cannot be unregistered while it runs
    // unlocked.
    ++reg->instances;
  }
  const ComponentResult opened = VyxCallComponent(ci, kComponentOpenSelect, ci);
  if (opened != noErr) {
    // Lets the component release whatever it had set up before its open failed.
    VyxCallComponent(ci, kComponentCloseSelect, ci);
    std::lock_guard<std::recursive_mutex> g(r.lock);
    // Looked up again, since the earlier pointer may be stale once the lock was given up.
    if (Registered* reg = r.Find(c)) --reg->instances;
    r.instances.erase(ci);
    return OSErr(opened);
  }
  *out = ci;
  return noErr;
}

// Returns 0 on failure; use OpenAComponent to learn the error.
ComponentInstance OpenComponent(Component c) {
  ComponentInstance ci = 0;
  OpenAComponent(c, &ci);
  return ci;
}

// Opens the first match in registration order, from any manufacturer.
OSErr OpenADefaultComponent(OSType type, OSType subType, ComponentInstance* ci) {
  const ComponentDescription cd{type, subType, 0, 0, 0};
  const Component c = FindNextComponent(0, &cd);
  if (c == 0) {
    if (ci) *ci = 0;
    return invalidComponentID;
  }
  return OpenAComponent(c, ci);
}

ComponentInstance OpenDefaultComponent(OSType type, OSType subType) {
  ComponentInstance ci = 0;
  OpenADefaultComponent(type, subType, &ci);
  return ci;
}

// The instance is removed even when the component answers close with an error, so the number is
// invalid afterwards in either case.
OSErr CloseComponent(ComponentInstance ci) {
  Registry& r = Reg();
  {
    std::lock_guard<std::recursive_mutex> g(r.lock);
    // OSErr has 16 bits, so only the low half of the longer result code is kept.
    if (r.FindInstance(ci) == nullptr) return OSErr(badComponentInstance & 0xFFFF);
  }
  const ComponentResult closed = VyxCallComponent(ci, kComponentCloseSelect, ci);
  std::lock_guard<std::recursive_mutex> g(r.lock);
  // The lock was free during the close call, so the instance is looked up again in case another
  // thread has removed it.
  if (Instance* i = r.FindInstance(ci)) {
    if (Registered* reg = r.Find(i->component)) --reg->instances;
    r.instances.erase(ci);
  }
  return OSErr(closed);
}

long CountComponentInstances(Component c) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Registered* reg = r.Find(c);
  return reg ? reg->instances : 0;
}

// Gives 0 for an instance that is not open.
Component VyxComponentOfInstance(ComponentInstance ci) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Instance* i = r.FindInstance(ci);
  return i ? i->component : 0;
}

// Belongs to the component and is shared by its instances; an instance number works as well.
intptr_t GetComponentRefcon(Component c) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Registered* reg = r.FindEither(c);
  return reg ? reg->refcon : 0;
}

void SetComponentRefcon(Component c, intptr_t refcon) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  if (Registered* reg = r.FindEither(c)) reg->refcon = refcon;
}

Handle GetComponentInstanceStorage(ComponentInstance ci) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Instance* i = r.FindInstance(ci);
  return i ? i->storage : nullptr;
}

// Normally called by a component during open. Storage that is replaced is not freed here, and an
// unknown instance is ignored.
void SetComponentInstanceStorage(ComponentInstance ci, Handle storage) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  if (Instance* i = r.FindInstance(ci)) i->storage = storage;
}

// Reading does not clear the error; it stays until set again.
OSErr GetComponentInstanceError(ComponentInstance ci) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Instance* i = r.FindInstance(ci);
  return i ? i->error : OSErr(badComponentInstance & 0xFFFF);
}

void SetComponentInstanceError(ComponentInstance ci, OSErr error) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  if (Instance* i = r.FindInstance(ci)) i->error = error;
}

// Every call to a component ends here: the instance in the parameter block leads to the component,
// and its entry point receives the block and the storage.
ComponentResult CallComponentDispatch(ComponentParameters* params) {
  if (params == nullptr) return paramErr;
  const ComponentInstance ci = vyxqt::Self(params);
  ComponentRoutineUPP entry = nullptr;
  Handle storage = nullptr;
  {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    Instance* i = r.FindInstance(ci);
    Registered* reg = i ? r.Find(i->component) : nullptr;
    if (reg == nullptr) return badComponentInstance;
    entry = reg->entry;
    // A copy from before the call: during open it is still null, and storage set by the component
    // is passed only from the next call on.
    storage = i->storage;
  }
  // The component runs without the registry lock: it may call the registry.
  return entry(params, storage);
}

// Sends the same call to another instance. The block is copied, so the caller's own parameters
// stay untouched.
ComponentResult DelegateComponentCall(ComponentParameters* originalParams, ComponentInstance ci) {
  if (originalParams == nullptr) return paramErr;
  // paramSize counts four bytes for each parameter, whatever the real slot width: 8 means two
  // parameters.
  const int n = originalParams->paramSize / 4;
  std::vector<intptr_t> block(size_t(n) + 2);
  auto* copy = reinterpret_cast<ComponentParameters*>(block.data());
  copy->flags = originalParams->flags;
  copy->paramSize = originalParams->paramSize;
  copy->what = originalParams->what;
  for (int k = 0; k < n; ++k) copy->params[k] = originalParams->params[k];
  // The instance sits behind the last argument, which is why the block needs room beyond the n
  // arguments.
  copy->params[n] = static_cast<intptr_t>(ci);
  return CallComponentDispatch(copy);
}

// Copies the bytes and replaces an earlier resource of the same type and number. An instance
// number is accepted too.
OSErr VyxSetComponentResource(Component c, OSType resType, int16_t resID, const void* data, Size size) {
  if (size < 0 || (data == nullptr && size > 0)) return paramErr;
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Registered* reg = r.FindEither(c);
  if (reg == nullptr) return invalidComponentID;
  reg->resources[{resType, resID}].assign(static_cast<const char*>(data), size_t(size));
  return noErr;
}

OSErr GetComponentResource(Component c, OSType resType, int16_t resID, Handle* resource) {
  const OSErr kResNotFound = -192;
  if (resource == nullptr) return paramErr;
  *resource = nullptr;
  Registry& r = Loaded();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Registered* reg = r.FindEither(c);
  if (reg == nullptr) return invalidComponentID;
  auto it = reg->resources.find({resType, resID});
  if (it == reg->resources.end()) return kResNotFound;
  // The caller gets a handle of its own and must dispose of it; changing it does not affect the
  // stored resource.
  return PtrToHand(it->second.data(), resource, Size(it->second.size()));
}

ComponentResult CallComponentCanDo(ComponentInstance ci, int16_t selector) {
  return VyxCallComponent(ci, kComponentCanDoSelect, selector);
}

ComponentResult GetComponentVersion(ComponentInstance ci) { return VyxCallComponent(ci, kComponentVersionSelect); }

// Tells an instance which one to call in its place. The base decompressor, for example, sends its
// band calls to this target.
ComponentResult ComponentSetTarget(ComponentInstance ci, ComponentInstance target) {
  return VyxCallComponent(ci, kComponentTargetSelect, target);
}

// The three property calls only pass their arguments on, in the order the component reads them by
// number.
ComponentResult QTGetComponentPropertyInfo(ComponentInstance ci, ComponentPropertyClass cls, ComponentPropertyID id,
                                           ComponentValueType* type, size_t* size, UInt32* flags) {
  return VyxCallComponent(ci, kComponentGetPropertyInfoSelect, cls, id, type, size, flags);
}

ComponentResult QTGetComponentProperty(ComponentInstance ci, ComponentPropertyClass cls, ComponentPropertyID id,
                                       size_t bufferSize, void* value, size_t* sizeUsed) {
  return VyxCallComponent(ci, kComponentGetPropertySelect, cls, id, bufferSize, value, sizeUsed);
}

ComponentResult QTSetComponentProperty(ComponentInstance ci, ComponentPropertyClass cls, ComponentPropertyID id,
                                       size_t size, const void* value) {
  return VyxCallComponent(ci, kComponentSetPropertySelect, cls, id, size, value);
}

// --- Process and gestalt -----------------------------------------------------------------

namespace {
// What GetProcessInformation reports about this process. A non-zero error is returned in place of
// the details.
struct Identity {
  std::mutex lock;
  OSType type = VyxFourCC("APPL");
  OSType creator = VyxFourCC("????");
  std::string name;
  OSErr error = 0;
};
Identity& Ident() {
  static Identity* identity = new Identity;
  return *identity;
}
}  // namespace

// Sets all fields under one lock, so a reader cannot see half of an old and half of a new
// identity. A null name becomes empty.
void VyxSetProcessIdentity(OSType type, OSType creator, const char* name, OSErr error) {
  Identity& id = Ident();
  std::lock_guard<std::mutex> g(id.lock);
  id.type = type;
  id.creator = creator;
  id.name = name ? name : "";
  id.error = error;
}

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
  if (psn == nullptr) return paramErr;
  psn->highLongOfPSN = 0;
  psn->lowLongOfPSN = kCurrentProcess;
  return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
  if (psn == nullptr || info == nullptr) return paramErr;
  // Only the serial number that GetCurrentProcess hands out is known.
  if (psn->highLongOfPSN != 0 || psn->lowLongOfPSN != kCurrentProcess) return procNotFound;
  Identity& id = Ident();
  std::lock_guard<std::mutex> g(id.lock);
  if (id.error != 0) return id.error;
  info->processNumber = *psn;
  info->processType = id.type;
  info->processSignature = id.creator;
  if (info->processName) {
    // Written as a Pascal string, so the caller's buffer needs up to 256 bytes; a null processName
    // skips it.
    const size_t n = std::min<size_t>(id.name.size(), 255);
    info->processName[0] = char(n);
    std::memcpy(info->processName + 1, id.name.data(), n);
  }
  return noErr;
}

// Knows the one selector 'qtim'. The response may be null when only its presence is asked for.
OSErr Gestalt(OSType selector, long* response) {
  if (selector != VyxFourCC("qtim")) return gestaltUndefSelectorErr;
  if (response) *response = kVyxQuickTimeVersion;
  return noErr;
}
