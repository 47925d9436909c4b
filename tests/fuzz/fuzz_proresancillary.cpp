// The copy of a ProRes frame's ancillary block out of frames of any content.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foreignframes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> frame(data, data + size);
  std::vector<uint8_t> out(velko::kAncillaryBufferSize);
  const uint32_t n = velko::CopyProResAncillary(frame.empty() ? nullptr : frame.data(), uint32_t(frame.size()), out.data());
  if (n > velko::kAncillaryBufferSize || n > size) std::abort();
  if (n > 0 && (n < 2 || (uint32_t(out[0]) << 8 | out[1]) + 2 != n)) std::abort();
  return 0;
}
