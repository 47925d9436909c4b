/*
 * Reads and writes the codec's two options on the muxer object, which is looked up again in the
 * component registry on each call.
 */
#include "gribooptions.h"

#include "qtutilities.h"
#include "vyxmuxer.h"

namespace gribo {

namespace {
QLW::Mux::Brisa::Muxer* MuxerObject() {
  const Component c = FindSpecifiedComponent(VyxFourCC("muxr"), VyxFourCC("PlmX"), VyxFourCC("VyxV"));
  return c ? reinterpret_cast<QLW::Mux::Brisa::Muxer*>(GetComponentRefcon(c)) : nullptr;
}
}  // namespace

bool ReadCodecOptions(uint32_t* rangeOption, uint32_t* byteOrderOption) {
  QLW::Mux::Brisa::Muxer* m = MuxerObject();
  // The outputs stay untouched here, so a caller must not read them after false.
  if (m == nullptr) return false;
  *rangeOption = m->GetCodecOptionA();
  *byteOrderOption = m->GetCodecOptionB();
  return true;
}

bool WriteCodecOptions(uint32_t rangeOption, uint32_t byteOrderOption) {
  QLW::Mux::Brisa::Muxer* m = MuxerObject();
  if (m == nullptr) return false;
  m->SetCodecOptionA(rangeOption);
  m->SetCodecOptionB(byteOrderOption);
  return true;
}

}  // namespace gribo
