/*
 * Plays a video-output component inside the test process. Register makes Entry known to the
 * component manager; a call then reaches Entry, which picks a case by selector, reads the
 * arguments and answers from, or records into, one State. Tests shape the answers and read the
 * record through Get, and Reset puts the defaults back. Instances have no storage of their own, so
 * two open at once mix their records.
 */
#include "fakevideoout.h"

#include <algorithm>
#include <cstring>

namespace fakevo {

namespace {

State& Shared() {
  // Never deleted, so a component call during static destruction still finds it.
  static State* s = new State;
  return *s;
}

GWorldPtr World() {
  // Kept apart from State, so Reset leaves the same world and its pixels.
  static GWorldPtr world = [] {
    GWorldPtr w = nullptr;
    const Rect bounds{0, 0, 16, 16};
    QTNewGWorld(&w, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0);
    return w;
  }();
  return world;
}

void PutBig32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

uint32_t Code(const std::string& s) {
  uint32_t c = 0;
  // Short names are padded with spaces and longer ones cut: "v2" gives 0x76322020.
  for (size_t i = 0; i < 4; ++i) c = (c << 8) | uint8_t(i < s.size() ? s[i] : ' ');
  return c;
}

ComponentResult Entry(ComponentParameters* p, Handle) {
  using vyxqt::Arg;
  State& s = Shared();
  switch (p->what) {
  case kComponentOpenSelect:
  case kComponentCloseSelect:
    return noErr;
  case kComponentCanDoSelect: {
    const int16_t what = Arg<int16_t>(p, 0);
    // The answer is 1 or 0, not an error code. It comes from canDo alone: taking 257 out makes the
    // component deny a call the switch still serves.
    return std::find(s.canDo.begin(), s.canDo.end(), what) != s.canDo.end() ? 1 : 0;
  }
  case kComponentSetPropertySelect: {
    if (Arg<OSType>(p, 0) != VyxFourCC("KEYG") || Arg<OSType>(p, 1) != VyxFourCC("CCCS")) return paramErr;
    if (Arg<size_t>(p, 2) != sizeof s.captionWords) return paramErr;
    std::memcpy(s.captionWords, Arg<const void*>(p, 3), sizeof s.captionWords);
    ++s.captionSets;
    return noErr;
  }
  case kQTVideoOutputGetDisplayModeListSelect: {
    QTAtomContainer* out = Arg<QTAtomContainer*>(p, 0);
    // On failure *out stays unwritten; noList instead reports success with a null list.
    if (s.listFails) return -2010;
    *out = s.noList ? nullptr : BuildList(s.modes);
    return noErr;
  }
  case kQTVideoOutputSetClientNameSelect: {
    const unsigned char* name = Arg<const unsigned char*>(p, 0);
    // A Pascal string: name[0] is the length, and the text need not end in a zero.
    s.clientName.assign(reinterpret_cast<const char*>(name) + 1, name[0]);
    s.calls.push_back("name " + s.clientName);
    return noErr;
  }
  case kQTVideoOutputSetDisplayModeSelect:
    s.displayMode = Arg<long>(p, 0);
    s.calls.push_back("mode " + std::to_string(s.displayMode));
    return noErr;
  case kQTVideoOutputBeginSelect:
    // Recorded before the error check, so a refused begin still shows in calls while begun keeps
    // its value.
    s.calls.push_back("begin");
    if (s.beginError) return s.beginError;
    s.begun = true;
    return noErr;
  case kQTVideoOutputEndSelect:
    s.calls.push_back("end");
    s.begun = false;
    return noErr;
  case kQTVideoOutputGetGWorldSelect:
    s.calls.push_back("gworld");
    if (s.gworldError) return s.gworldError;
    *Arg<GWorldPtr*>(p, 0) = World();
    return noErr;
  case kQTVideoOutputGetIndSoundOutputSelect:
    *Arg<Component*>(p, 1) = Arg<long>(p, 0) == 1 ? s.soundOutput : 0;
    return noErr;
  case kQTVideoOutputGetClockSelect:
    *Arg<ComponentInstance*>(p, 0) = s.clock;
    return noErr;
  case kQTVideoOutputSetEchoPortSelect:
    s.echoPort = Arg<CGrafPtr>(p, 0);
    s.calls.push_back(s.echoPort ? "echo" : "echo none");
    return noErr;
  case 257: {
    TimeCodeDef* def = Arg<TimeCodeDef*>(p, 0);
    TimeCodeRecord* rec = Arg<TimeCodeRecord*>(p, 1);
    // Either pointer being null counts as clearing; def and rec then keep their last values.
    s.timecodeSet = def != nullptr && rec != nullptr;
    if (s.timecodeSet) s.def = *def, s.rec = *rec;
    s.calls.push_back(s.timecodeSet ? "timecode" : "timecode none");
    return noErr;
  }
  // The keyer calls keep their first argument first.
  case 258:
    s.keyerMode = int(p->params[0]), s.keyerFade = long(p->params[1]), s.keyerInput = int(p->params[2]);
    return noErr;
  case 259:
    *reinterpret_cast<int*>(p->params[0]) = s.keyerMode;
    *reinterpret_cast<long*>(p->params[1]) = s.keyerFade;
    *reinterpret_cast<int*>(p->params[2]) = s.keyerInput;
    return noErr;
  case 262:
    // The eight info words are copied, but graphicData is just the caller's pointer, valid as long
    // as its buffer.
    std::memcpy(s.graphicInfo, reinterpret_cast<const void*>(p->params[0]), sizeof s.graphicInfo);
    s.graphicData = reinterpret_cast<const void*>(p->params[1]);
    return noErr;
  case 537:
    for (int i = 0; i < 4; ++i) *Arg<unsigned long*>(p, i) = s.frameTime[i];
    return noErr;
  default:
    return badComponentSelector;
  }
}

}  // namespace

Component Register() {
  const ComponentDescription cd{QTVideoOutputComponentType, kSubType, kMaker, 0, 0};
  // A second call finds the first registration, so repeated calls share one component.
  if (Component c = FindNextComponent(0, &cd)) return c;
  return VyxRegisterComponent(cd, Entry, "Fake Output", "");
}

State& Get() { return Shared(); }

// Assigned in place, so references from Get stay valid.
void Reset() { Shared() = State(); }

QTAtomContainer BuildList(const std::vector<Mode>& modes) {
  QTAtomContainer list = nullptr;
  QTNewAtomContainer(&list);
  // Something that is not a mode first: it is skipped.
  QTInsertChild(list, kParentAtomIsContainer, VyxFourCC("othr"), 1, 0, 0, nullptr, nullptr);
  int id = 1;
  for (const Mode& m : modes) {
    QTAtom mode = 0;
    QTInsertChild(list, kParentAtomIsContainer, VyxFourCC("qdmi"), id++, 0, 0, nullptr, &mode);
    uint8_t w[8];
    PutBig32(w, uint32_t(m.width)), PutBig32(w + 4, uint32_t(m.height));
    QTInsertChild(list, mode, VyxFourCC("dimn"), 1, 0, 8, w, nullptr);
    // Fixed is 16.16, so 72 << 16 is 72.0.
    PutBig32(w, 72u << 16), PutBig32(w + 4, 72u << 16);
    QTInsertChild(list, mode, VyxFourCC("resl"), 1, 0, 8, w, nullptr);
    PutBig32(w, uint32_t(m.refresh));
    QTInsertChild(list, mode, VyxFourCC("refr"), 1, 0, 4, w, nullptr);
    PutBig32(w, VyxFourCC("PlmX"));
    QTInsertChild(list, mode, VyxFourCC("pixl"), 1, 0, 4, w, nullptr);
    QTInsertChild(list, mode, VyxFourCC("name"), 1, 0, long(m.name.size()), m.name.data(), nullptr);
    for (const std::string& d : m.decompressors) {
      QTAtom deco = 0;
      // ID 0 lets the toolbox choose a free ID; a fixed one would clash at a mode's second
      // decompressor.
      QTInsertChild(list, mode, VyxFourCC("deco"), 0, 0, 0, nullptr, &deco);
      PutBig32(w, Code(d));
      QTInsertChild(list, deco, VyxFourCC("dety"), 1, 0, 4, w, nullptr);
    }
  }
  return list;
}

}  // namespace fakevo
