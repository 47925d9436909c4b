/*
 * Sends video output calls through the component dispatcher and supplies a base component that
 * derived outputs can build on. The wrapper functions turn each call into a selector with its
 * arguments, and BaseEntry answers those selectors with per-instance state kept in the instance's
 * storage. Once a target is set, the base sends the calls a derived component may override back to
 * that target and treats the target's component as the output. A map shared by all instances
 * records which client has begun each output.
 */
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "vyxvideoout.h"

// Builds the parameter block by hand: header, then n arguments, then the instance. The two extra
// words are for the header and the instance, so the size relies on the header fitting in one word.
ComponentResult VyxCallComponentWords(ComponentInstance ci, int16_t selector, const intptr_t* words, int n) {
  std::vector<intptr_t> block(size_t(n) + 2);
  auto* p = reinterpret_cast<ComponentParameters*>(block.data());
  p->flags = 0;
  // Counts four bytes an argument whatever the real word width, so three arguments give 12.
  p->paramSize = uint8_t(4 * n);
  p->what = selector;
  for (int i = 0; i < n; ++i) p->params[i] = words[i];
  // The instance goes last, which keeps the first argument at index 0, where BaseEntry reads it.
  p->params[n] = static_cast<intptr_t>(ci);
  return CallComponentDispatch(p);
}

ComponentResult QTVideoOutputGetDisplayModeList(QTVideoOutputComponent vo, QTAtomContainer* list) {
  return VyxCallComponent(vo, kQTVideoOutputGetDisplayModeListSelect, list);
}
ComponentResult QTVideoOutputGetCurrentClientName(QTVideoOutputComponent vo, Str255 name) {
  return VyxCallComponent(vo, kQTVideoOutputGetCurrentClientNameSelect, name);
}
ComponentResult QTVideoOutputSetClientName(QTVideoOutputComponent vo, const unsigned char* name) {
  return VyxCallComponent(vo, kQTVideoOutputSetClientNameSelect, name);
}
ComponentResult QTVideoOutputGetClientName(QTVideoOutputComponent vo, Str255 name) {
  return VyxCallComponent(vo, kQTVideoOutputGetClientNameSelect, name);
}
ComponentResult QTVideoOutputBegin(QTVideoOutputComponent vo) {
  return VyxCallComponent(vo, kQTVideoOutputBeginSelect);
}
ComponentResult QTVideoOutputEnd(QTVideoOutputComponent vo) { return VyxCallComponent(vo, kQTVideoOutputEndSelect); }
ComponentResult QTVideoOutputSetDisplayMode(QTVideoOutputComponent vo, long id) {
  return VyxCallComponent(vo, kQTVideoOutputSetDisplayModeSelect, id);
}
ComponentResult QTVideoOutputGetDisplayMode(QTVideoOutputComponent vo, long* id) {
  return VyxCallComponent(vo, kQTVideoOutputGetDisplayModeSelect, id);
}
ComponentResult QTVideoOutputSaveState(QTVideoOutputComponent vo, QTAtomContainer* state) {
  return VyxCallComponent(vo, kQTVideoOutputSaveStateSelect, state);
}
ComponentResult QTVideoOutputRestoreState(QTVideoOutputComponent vo, QTAtomContainer state) {
  return VyxCallComponent(vo, kQTVideoOutputRestoreStateSelect, state);
}
ComponentResult QTVideoOutputGetGWorld(QTVideoOutputComponent vo, GWorldPtr* gw) {
  return VyxCallComponent(vo, kQTVideoOutputGetGWorldSelect, gw);
}
ComponentResult QTVideoOutputGetGWorldParameters(QTVideoOutputComponent vo, Ptr* base, long* rowBytes,
                                                 CTabHandle* colorTable) {
  return VyxCallComponent(vo, kQTVideoOutputGetGWorldParametersSelect, base, rowBytes, colorTable);
}
ComponentResult QTVideoOutputGetIndSoundOutput(QTVideoOutputComponent vo, long index, Component* out) {
  // The order matters: BaseEntry reads the output pointer at position 1, after the index.
  return VyxCallComponent(vo, kQTVideoOutputGetIndSoundOutputSelect, index, out);
}
ComponentResult QTVideoOutputGetClock(QTVideoOutputComponent vo, ComponentInstance* clock) {
  return VyxCallComponent(vo, kQTVideoOutputGetClockSelect, clock);
}
ComponentResult QTVideoOutputSetEchoPort(QTVideoOutputComponent vo, CGrafPtr port) {
  return VyxCallComponent(vo, kQTVideoOutputSetEchoPortSelect, port);
}
ComponentResult QTVideoOutputGetIndImageDecompressor(QTVideoOutputComponent vo, long index, Component* codec) {
  return VyxCallComponent(vo, kQTVideoOutputGetIndImageDecompressorSelect, index, codec);
}
ComponentResult QTVideoOutputBaseSetEchoPort(QTVideoOutputComponent vo, CGrafPtr port) {
  // Has its own selector, but BaseEntry handles it in the same branch as QTVideoOutputSetEchoPort.
  return VyxCallComponent(vo, kQTVideoOutputBaseSetEchoPortSelect, port);
}

// --- The base component ------------------------------------------------------------------

namespace {

// State of one open base instance, allocated at open and freed at close. It owns world; target is
// only a reference.
struct BaseState {
  ComponentInstance self = 0;
  ComponentInstance target = 0;  // the derived component's instance
  Component output = 0;          // and its component
  // A Pascal string: a length byte and up to 255 characters, so 256 bytes hold the longest name.
  unsigned char clientName[256] = {0};
  long displayMode = 0;
  CGrafPtr echoPort = nullptr;
  GWorldPtr world = nullptr;
};

// Guards gBegun, which instances of every output share.
std::mutex gLock;
// The component whose output is begun, and the client that began it.
std::map<Component, ComponentInstance> gBegun;

// Ownership is counted by the derived component when there is one; otherwise all outputs built on
// the base would compete for a single entry.
Component OutputOf(BaseState& s) { return s.output ? s.output : VyxComponentOfInstance(s.self); }

void CopyPascal(unsigned char* to, const unsigned char* from) {
  if (to == nullptr) return;
  if (from == nullptr) {
    to[0] = 0;
    return;
  }
  // The length byte is copied too: a three-character name moves 4 bytes. The destination needs
  // room for up to 256.
  std::memcpy(to, from, size_t(from[0]) + 1);
}

// Works in two stages. The first switch handles the component manager's own selectors, which must
// work without state because open has yet to create it; the second handles video output selectors
// and needs the state.
ComponentResult BaseEntry(ComponentParameters* p, Handle storage) {
  BaseState* s = reinterpret_cast<BaseState*>(storage);
  using vyxqt::Arg;
  switch (p->what) {
  case kComponentOpenSelect: {
    const ComponentInstance self = Arg<ComponentInstance>(p, 0);
    auto* state = new BaseState;
    state->self = self;
    SetComponentInstanceStorage(self, reinterpret_cast<Handle>(state));
    return noErr;
  }
  case kComponentCloseSelect:
    if (s) {
      {
        std::lock_guard<std::mutex> g(gLock);
        auto it = gBegun.find(OutputOf(*s));
        // Only the client that began the output gives it up here; closing another instance must
        // not release it.
        if (it != gBegun.end() && it->second == s->self) gBegun.erase(it);
      }
      if (s->world) DisposeGWorld(s->world);
      delete s;
    }
    return noErr;
  case kComponentCanDoSelect: {
    const int16_t what = Arg<int16_t>(p, 0);
    // A selector added outside these two ranges must be added here as well as to the switch.
    return (what >= -6 && what <= -1) || (what >= 1 && what <= 18) ? 1 : 0;
  }
  case kComponentVersionSelect:
    return 0x10000;
  case kComponentTargetSelect:
    if (s) {
      s->target = Arg<ComponentInstance>(p, 0);
      // Recorded together with the target, so later ownership checks and the pixel format lookup
      // refer to the derived component.
      s->output = VyxComponentOfInstance(s->target);
    }
    return noErr;
  default:
    break;
  }
  if (s == nullptr) return badComponentInstance;
  switch (p->what) {
  case kQTVideoOutputGetCurrentClientNameSelect: {
    unsigned char* out = Arg<unsigned char*>(p, 0);
    if (out == nullptr) return paramErr;
    std::lock_guard<std::mutex> g(gLock);
    auto it = gBegun.find(OutputOf(*s));
    if (it == gBegun.end()) {
      out[0] = 0;
      return noErr;
    }
    // The map holds base instances (Begin stores self), so this storage is a BaseState. The name
    // returned belongs to the client that began the output, who may not be the caller.
    BaseState* owner = reinterpret_cast<BaseState*>(GetComponentInstanceStorage(it->second));
    CopyPascal(out, owner ? owner->clientName : nullptr);
    return noErr;
  }
  case kQTVideoOutputSetClientNameSelect:
    CopyPascal(s->clientName, Arg<const unsigned char*>(p, 0));
    return noErr;
  case kQTVideoOutputGetClientNameSelect: {
    unsigned char* out = Arg<unsigned char*>(p, 0);
    if (out == nullptr) return paramErr;
    CopyPascal(out, s->clientName);
    return noErr;
  }
  case kQTVideoOutputBeginSelect: {
    std::lock_guard<std::mutex> g(gLock);
    const Component c = OutputOf(*s);
    auto it = gBegun.find(c);
    // Beginning again by the same client succeeds but is not counted, so a single End releases the
    // output.
    if (it != gBegun.end()) return it->second == s->self ? ComponentResult(noErr) : ComponentResult(videoOutputInUseErr);
    gBegun[c] = s->self;
    return noErr;
  }
  case kQTVideoOutputEndSelect: {
    std::lock_guard<std::mutex> g(gLock);
    auto it = gBegun.find(OutputOf(*s));
    // Ending an output that is not begun, or was begun by another client, is an error and leaves
    // the entry alone.
    if (it == gBegun.end() || it->second != s->self) return paramErr;
    gBegun.erase(it);
    return noErr;
  }
  case kQTVideoOutputSetDisplayModeSelect:
    s->displayMode = Arg<long>(p, 0);
    return noErr;
  case kQTVideoOutputGetDisplayModeSelect: {
    long* out = Arg<long*>(p, 0);
    if (out == nullptr) return paramErr;
    *out = s->displayMode;
    return noErr;
  }
  case kQTVideoOutputSaveStateSelect: {
    QTAtomContainer* out = Arg<QTAtomContainer*>(p, 0);
    if (out == nullptr) return paramErr;
    OSErr err = QTNewAtomContainer(out);
    if (err) return err;
    // Narrowed to a fixed 4 bytes so the atom has the same size whatever the width of long; the
    // restore accepts no other size.
    const int32_t mode = int32_t(s->displayMode);
    return QTInsertChild(*out, kParentAtomIsContainer, VyxFourCC("mode"), 1, 0, 4, &mode, nullptr);
  }
  case kQTVideoOutputRestoreStateSelect: {
    QTAtomContainer in = Arg<QTAtomContainer>(p, 0);
    QTAtom a = QTFindChildByID(in, kParentAtomIsContainer, VyxFourCC("mode"), 1, nullptr);
    long size = 0;
    Ptr data = nullptr;
    if (a == 0 || QTGetAtomDataPtr(in, a, &size, &data) != noErr || size != 4) return paramErr;
    int32_t mode = 0;
    std::memcpy(&mode, data, 4);
    // Goes through the dispatcher to the target instead of setting the field, so a derived
    // component that overrides the mode change sees it.
    return QTVideoOutputSetDisplayMode(s->target ? s->target : s->self, mode);
  }
  case kQTVideoOutputGetGWorldSelect: {
    GWorldPtr* out = Arg<GWorldPtr*>(p, 0);
    if (out == nullptr) return paramErr;
    *out = nullptr;
    Ptr base = nullptr;
    long rowBytes = 0;
    CTabHandle colors = nullptr;
    // The memory belongs to the derived component, so it is asked for the address, row length and
    // color table; the base only wraps them in a world.
    const ComponentInstance from = s->target ? s->target : s->self;
    ComponentResult r = QTVideoOutputGetGWorldParameters(from, &base, &rowBytes, &colors);
    if (r != noErr) return r;
    if (base == nullptr || rowBytes <= 0) return paramErr;
    // The same memory keeps its world: movies drawing into it hold it.
    if (s->world && GetPixBaseAddr(GetGWorldPixMap(s->world)) == base &&
        GetPixRowBytes(GetGWorldPixMap(s->world)) == rowBytes) {
      *out = s->world;
      return noErr;
    }
    if (s->world) DisposeGWorld(s->world);
    // Cleared before creating the replacement, so a failure below does not leave a pointer to the
    // disposed world for the next call or close.
    s->world = nullptr;
    // One row high, at four bytes a pixel: a rowBytes of 2560 gives a width of 640.
    const Rect bounds{0, 0, 1, int16_t(rowBytes / 4)};
    // The world is of the output's own pixel format (its subtype), so that
    // only the output's codecs draw into it: its memory is no picture.
    ComponentDescription cd{};
    OSType format = k32ARGBPixelFormat;
    if (GetComponentInfo(OutputOf(*s), &cd, nullptr, nullptr, nullptr) == noErr && cd.componentSubType != 0)
      format = cd.componentSubType;
    OSErr err = QTNewGWorldFromPtr(&s->world, format, &bounds, colors, nullptr, 0, base, rowBytes);
    if (err) return err;
    *out = s->world;
    return noErr;
  }
  case kQTVideoOutputSetEchoPortSelect:
  case kQTVideoOutputBaseSetEchoPortSelect:
    s->echoPort = Arg<CGrafPtr>(p, 0);
    return noErr;
  case kQTVideoOutputGetIndSoundOutputSelect: {
    Component* out = Arg<Component*>(p, 1);
    // The base has no sound outputs or clock: these two queries give 0 with noErr, while the
    // decompressor query gives 0 with paramErr.
    if (out) *out = 0;
    return noErr;
  }
  case kQTVideoOutputGetClockSelect: {
    ComponentInstance* out = Arg<ComponentInstance*>(p, 0);
    if (out) *out = 0;
    return noErr;
  }
  case kQTVideoOutputGetIndImageDecompressorSelect: {
    Component* out = Arg<Component*>(p, 1);
    if (out) *out = 0;
    return paramErr;
  }
  default:
    // The display mode list and the GWorld parameters end here, as the base has neither; a derived
    // component has to answer them.
    return badComponentSelector;
  }
}

}  // namespace

void VyxRegisterBaseVideoOutput() {
  VyxRegisterComponent({QTVideoOutputComponentType, QTVideoOutputComponentBaseSubType, VyxFourCC("appl"), 0, 0},
                       BaseEntry, "Video Output Base", "");
}
