// Two small components for the registry tests, built into two libraries.
#include <cstring>

#include "vyxquicktime.h"

namespace {

// One per open instance, made on open and deleted on close. The component manager holds it as the
// instance's storage handle.
struct State {
  long calls = 0;
  ComponentInstance target = 0;
  int32_t property = 0;
};

// Answers the selectors that EntryA and EntryB share. The handled flag, not the result, tells the
// caller whether to go on, since a result of noErr or an error could also come from a selector's
// own answer. On open there is no State yet, so s must not be used there.
ComponentResult Common(ComponentParameters* p, Handle storage, bool& handled) {
  handled = true;
  const ComponentInstance self = vyxqt::Self(p);
  auto* s = reinterpret_cast<State*>(storage);
  switch (p->what) {
    case kComponentOpenSelect:
      SetComponentInstanceStorage(self, reinterpret_cast<Handle>(new State));
      return noErr;
    case kComponentCloseSelect:
      delete s;
      return noErr;
    case kComponentRegisterSelect:
      return noErr;
    case kComponentTargetSelect:
      // Kept for selector 3 of EntryA, which passes its call to this instance.
      s->target = vyxqt::Arg<ComponentInstance>(p, 0);
      return noErr;
    default:
      handled = false;
      return badComponentSelector;
  }
}

#ifdef VYX_TEST_COMPONENT_A
// 'tstc'/'aaaa': counts calls, answers properties and passes selector 3 on.
ComponentResult EntryA(ComponentParameters* p, Handle storage) {
  bool handled;
  const ComponentResult r = Common(p, storage, handled);
  if (handled) return r;
  auto* s = reinterpret_cast<State*>(storage);
  switch (p->what) {
    case kComponentCanDoSelect: {
      const auto sel = vyxqt::Arg<int16_t>(p, 0);
      return sel == 1 || sel == 3 || sel == kComponentGetPropertySelect || sel == kComponentSetPropertySelect;
    }
    case kComponentVersionSelect:
      return 0x00020001;
    case 1:
      // The count rises before it is added: with argument 10 the first call returns 11 and the
      // second 12.
      return ComponentResult(++s->calls + vyxqt::Arg<long>(p, 0));
    case 3:
      // The same parameter block goes to the target, so its entry sees selector 3 with the
      // caller's arguments. If the target is an EntryB instance, argument 5 comes back as 1005.
      return s->target ? DelegateComponentCall(p, s->target) : badComponentSelector;
    case kComponentGetPropertyInfoSelect: {
      if (vyxqt::Arg<OSType>(p, 0) != VyxFourCC("KEYG") || vyxqt::Arg<OSType>(p, 1) != VyxFourCC("VcOn"))
        return kQTPropertyNotSupportedErr;
      // Each output pointer may be null, in which case that answer is left out.
      if (auto* t = vyxqt::Arg<ComponentValueType*>(p, 2)) *t = VyxFourCC("long");
      if (auto* n = vyxqt::Arg<size_t*>(p, 3)) *n = 4;
      if (auto* f = vyxqt::Arg<UInt32*>(p, 4)) *f = 3;
      return noErr;
    }
    case kComponentGetPropertySelect: {
      if (vyxqt::Arg<OSType>(p, 0) != VyxFourCC("KEYG") || vyxqt::Arg<OSType>(p, 1) != VyxFourCC("VcOn"))
        return kQTPropertyNotSupportedErr;
      // A larger buffer is accepted here and 4 bytes are reported as used, while setting demands
      // exactly 4. A size of 8 therefore works for a get and fails for a set.
      if (vyxqt::Arg<size_t>(p, 2) < 4) return kQTPropertyBadValueSizeErr;
      std::memcpy(vyxqt::Arg<void*>(p, 3), &s->property, 4);
      if (auto* used = vyxqt::Arg<size_t*>(p, 4)) *used = 4;
      return noErr;
    }
    case kComponentSetPropertySelect: {
      if (vyxqt::Arg<OSType>(p, 0) != VyxFourCC("KEYG") || vyxqt::Arg<OSType>(p, 1) != VyxFourCC("VcOn"))
        return kQTPropertyNotSupportedErr;
      if (vyxqt::Arg<size_t>(p, 2) != 4) return kQTPropertyBadValueSizeErr;
      std::memcpy(&s->property, vyxqt::Arg<const void*>(p, 3), 4);
      return noErr;
    }
    default:
      return badComponentSelector;
  }
}
#else
// 'tstc'/'bbbb': answers selector 3 and a two-argument selector 4.
ComponentResult EntryB(ComponentParameters* p, Handle storage) {
  bool handled;
  const ComponentResult r = Common(p, storage, handled);
  if (handled) return r;
  switch (p->what) {
    case kComponentCanDoSelect:
      return vyxqt::Arg<int16_t>(p, 0) == 4;
    case 3:
      return ComponentResult(1000 + vyxqt::Arg<long>(p, 0));
    case 4:
      // The weights show the argument order: 3 and 4 give 34, swapped they give 43.
      return ComponentResult(vyxqt::Arg<long>(p, 0) * 10 + vyxqt::Arg<long>(p, 1));
    default:
      return badComponentSelector;
  }
}

// Refuses to be registered.
ComponentResult EntryC(ComponentParameters* p, Handle) {
  // A nonzero answer to the register message is the refusal. No State is made, so storage is
  // ignored.
  return p->what == kComponentRegisterSelect ? 1 : noErr;
}
#endif

}  // namespace

// C linkage and default visibility let a loader find this by its plain name. Both libraries export
// the same name, and the macro picks which components it registers.
extern "C" __attribute__((visibility("default"))) void VyxComponentRegister(void) {
#ifdef VYX_TEST_COMPONENT_A
  VyxRegisterComponent({VyxFourCC("tstc"), VyxFourCC("aaaa"), VyxFourCC("VyxV"), 0x10, 0}, EntryA, "Test A", "first");
#else
  // The flag asks for a register message. EntryB accepts it through Common, while EntryC below
  // sets the flag so that it gets the chance to refuse.
  VyxRegisterComponent({VyxFourCC("tstc"), VyxFourCC("bbbb"), VyxFourCC("VyxV"), 0x20 | cmpWantsRegisterMessage, 0},
                       EntryB, "Test B", "second");
  VyxRegisterComponent({VyxFourCC("tstc"), VyxFourCC("cccc"), VyxFourCC("VyxV"), cmpWantsRegisterMessage, 0}, EntryC,
                       "Test C", "");
#endif
}
