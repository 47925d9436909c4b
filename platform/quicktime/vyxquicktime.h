// The media framework's memory, component, process and gestalt services as the
// suite's components and movie tools use them.
//
// Components are 32-bit ids. Shared libraries are loaded from absolute folders
// only: the mapped "/Library/QuickTime" and the folder named by
// VYX_QUICKTIME_COMPONENTS (absolute, for tests). Each library exports
// `extern "C" void VyxComponentRegister(void)`, which registers its components
// from a table with RegisterComponent. The system's ProRes codecs are built in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef int32_t ComponentResult;
typedef int32_t Fixed;
typedef long Size;
typedef char* Ptr;
typedef unsigned char Str255[256];
typedef unsigned char Str31[32];

// Error codes.
enum : int32_t {
  noErr = 0,
  paramErr = -50,
  memFullErr = -108,
  nilHandleErr = -109,
  fnfErr = -43,
  eofErr = -39,
  readErr = -19,
  openErr = -23,
  procNotFound = -600,
  gestaltUndefSelectorErr = -5551,
  invalidComponentID = -3000,
  validInstancesExist = -3001,
  componentNotCaptured = -3002,
  componentDllLoadErr = -3003,
  codecErr = -8960,
  noCodecErr = -8961,
  codecUnimpErr = -8962,
  codecSizeErr = -8963,
  codecImageBufErr = -8965,
  codecBadDataErr = -8969,
  codecOpenErr = -8973,
  kQTPropertyNotSupportedErr = -2195,
  kQTPropertyBadValueSizeErr = -2196,
  badComponentInstance = static_cast<int32_t>(0x80008001),
  badComponentSelector = static_cast<int32_t>(0x80008002),
};

// --- Memory ------------------------------------------------------------------------------

// A relocatable block: the pointer and the size of what it holds.
struct HandleRecord {
  char* data;
  Size size;
};
typedef HandleRecord* Handle;

Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
// Keeps the contents up to the smaller size; new bytes are zero.
void SetHandleSize(Handle h, Size size);
OSErr PtrToHand(const void* source, Handle* out, Size size);
OSErr HandToHand(Handle* h);
// Result of the last handle call on this thread.
OSErr MemError();

Fixed FixRatio(int16_t numer, int16_t denom);
Fixed Long2Fix(long value);

// --- Components --------------------------------------------------------------------------

typedef uint32_t Component;
typedef uint32_t ComponentInstance;

struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  uint32_t componentFlags;
  uint32_t componentFlagsMask;
};

// A selector call: flags, the bytes of the arguments (4 per argument), the
// selector, then one pointer-sized word per argument, last argument first,
// and the instance after them.
struct ComponentParameters {
  uint8_t flags;
  uint8_t paramSize;
  int16_t what;
  intptr_t params[1];
};

typedef ComponentResult (*ComponentRoutineUPP)(ComponentParameters* params, Handle storage);

enum : int16_t {
  kComponentOpenSelect = -1,
  kComponentCloseSelect = -2,
  kComponentCanDoSelect = -3,
  kComponentVersionSelect = -4,
  kComponentRegisterSelect = -5,
  kComponentTargetSelect = -6,
  kComponentUnregisterSelect = -7,
  kComponentGetPropertyInfoSelect = -11,
  kComponentGetPropertySelect = -12,
  kComponentSetPropertySelect = -13,
};

enum : uint32_t {
  cmpWantsRegisterMessage = 1u << 31,
};

// Special decompressor choices.
const Component bestSpeedCodec = static_cast<Component>(-1);
const Component bestFidelityCodec = static_cast<Component>(-2);

Component RegisterComponent(const ComponentDescription* cd, ComponentRoutineUPP entry, int16_t global,
                            Handle name, Handle info, Handle icon);
OSErr UnregisterComponent(Component c);
// Registers from text rather than handles.
Component VyxRegisterComponent(const ComponentDescription& cd, ComponentRoutineUPP entry, const char* name,
                               const char* info);

// Zero fields of the description match any value; flags match under the mask.
Component FindNextComponent(Component after, const ComponentDescription* looking);
long CountComponents(const ComponentDescription* looking);
OSErr GetComponentInfo(Component c, ComponentDescription* cd, Handle name, Handle info, Handle icon);
long GetComponentListModSeed();

ComponentInstance OpenComponent(Component c);
OSErr OpenAComponent(Component c, ComponentInstance* ci);
ComponentInstance OpenDefaultComponent(OSType type, OSType subType);
OSErr OpenADefaultComponent(OSType type, OSType subType, ComponentInstance* ci);
OSErr CloseComponent(ComponentInstance ci);
long CountComponentInstances(Component c);
// The component of an instance, or 0.
Component VyxComponentOfInstance(ComponentInstance ci);

// Reference constants belong to the component (every instance sees one value);
// an instance may be given in place of its component.
intptr_t GetComponentRefcon(Component c);
void SetComponentRefcon(Component c, intptr_t refcon);

Handle GetComponentInstanceStorage(ComponentInstance ci);
void SetComponentInstanceStorage(ComponentInstance ci, Handle storage);
OSErr GetComponentInstanceError(ComponentInstance ci);
void SetComponentInstanceError(ComponentInstance ci, OSErr error);

// Sends a parameter block to an instance (the instance word follows the arguments).
ComponentResult CallComponentDispatch(ComponentParameters* params);
// Passes a call on to another instance, with that instance in the block.
ComponentResult DelegateComponentCall(ComponentParameters* originalParams, ComponentInstance ci);

// Component resources: numbered blocks of a type that a component publishes
// (a component or one of its instances may be named). A copy in a new
// handle; -192 when the component has no such resource.
OSErr GetComponentResource(Component c, OSType resType, int16_t resID, Handle* resource);
OSErr VyxSetComponentResource(Component c, OSType resType, int16_t resID, const void* data, Size size);

ComponentResult CallComponentCanDo(ComponentInstance ci, int16_t selector);
ComponentResult GetComponentVersion(ComponentInstance ci);
ComponentResult ComponentSetTarget(ComponentInstance ci, ComponentInstance target);

typedef OSType ComponentPropertyClass;
typedef OSType ComponentPropertyID;
typedef OSType ComponentValueType;
typedef uint32_t UInt32;
ComponentResult QTGetComponentPropertyInfo(ComponentInstance ci, ComponentPropertyClass cls, ComponentPropertyID id,
                                           ComponentValueType* type, size_t* size, UInt32* flags);
ComponentResult QTGetComponentProperty(ComponentInstance ci, ComponentPropertyClass cls, ComponentPropertyID id,
                                       size_t bufferSize, void* value, size_t* sizeUsed);
ComponentResult QTSetComponentProperty(ComponentInstance ci, ComponentPropertyClass cls, ComponentPropertyID id,
                                       size_t size, const void* value);

// Builds and sends a selector call from C++ arguments.
namespace vyxqt {
template <typename T>
inline intptr_t Word(T v) {
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<intptr_t>(v);
  else return static_cast<intptr_t>(v);
}
// Argument k (0 is the first) of a call with n arguments.
template <typename T>
inline T Arg(const ComponentParameters* p, int k) {
  const int n = p->paramSize / 4;
  const intptr_t w = p->params[n - 1 - k];
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(w);
  else return static_cast<T>(w);
}
inline ComponentInstance Self(const ComponentParameters* p) {
  return static_cast<ComponentInstance>(p->params[p->paramSize / 4]);
}
}  // namespace vyxqt

template <typename... A>
ComponentResult VyxCallComponent(ComponentInstance ci, int16_t selector, A... args) {
  constexpr int n = sizeof...(A);
  struct {
    uint8_t flags;
    uint8_t paramSize;
    int16_t what;
    intptr_t params[n + 1];
  } block;
  block.flags = 0;
  block.paramSize = static_cast<uint8_t>(4 * n);
  block.what = selector;
  const intptr_t words[n + 1] = {vyxqt::Word(args)..., 0};
  for (int i = 0; i < n; ++i) block.params[i] = words[n - 1 - i];
  block.params[n] = static_cast<intptr_t>(ci);
  return CallComponentDispatch(reinterpret_cast<ComponentParameters*>(&block));
}

// --- Process and gestalt -----------------------------------------------------------------

struct ProcessSerialNumber {
  uint32_t highLongOfPSN;
  uint32_t lowLongOfPSN;
};
enum : uint32_t { kCurrentProcess = 2 };

struct ProcessInfoRec {
  uint32_t processInfoLength;
  char* processName;  // a Str255 (length byte first) when not null
  ProcessSerialNumber processNumber;
  OSType processType;
  OSType processSignature;
};

OSErr GetCurrentProcess(ProcessSerialNumber* psn);
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
// Each program (or test) names itself; error != 0 makes the information calls fail.
void VyxSetProcessIdentity(OSType type, OSType creator, const char* name, OSErr error = 0);

OSErr Gestalt(OSType selector, long* response);
// The 'qtim' answer.
const long kVyxQuickTimeVersion = 0x07708000;

// --- Four-char codes ---------------------------------------------------------------------

constexpr OSType VyxFourCC(const char (&s)[5]) {
  return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
         OSType(uint8_t(s[3]));
}
