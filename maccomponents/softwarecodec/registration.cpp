// The library entry: one decompressor and one compressor per subtype.
#include <initializer_list>

#include "swcodec.h"

namespace {

// The storage is not a real handle but the CodecGlobals pointer that the open call stored, so it
// is cast back and not followed as a handle.
ComponentResult Entry(ComponentParameters* params, Handle storage) {
  return gribo::SWCodecComponentDispatch(params, reinterpret_cast<gribo::CodecGlobals*>(storage));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void VyxComponentRegister(void) {
  static const char* const kSubtypes[] = {"R10k", "R10g", "Qrez", "v210", "2vuy"};
  for (const char* s : kSubtypes) {
    // The first character lands in the top byte: "v210" gives 0x76323130.
    const OSType t = OSType(uint8_t(s[0])) << 24 | OSType(uint8_t(s[1])) << 16 | OSType(uint8_t(s[2])) << 8 |
                     OSType(uint8_t(s[3]));
    for (OSType type : {decompressorComponentType, compressorComponentType})
      VyxRegisterComponent({type, t, VyxFourCC("VyxV"), cmpWantsRegisterMessage, 0}, Entry, "Vyx software codec", "");
  }
}
