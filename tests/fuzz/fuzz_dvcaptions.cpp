// The closed-caption search over DV frames of any content and size.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foreignframes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the frame is caught.
  std::vector<uint8_t> frame(data, data + size);
  uint8_t bytes[4];
  const int r = velko::FindDVClosedCaption(frame.empty() ? nullptr : frame.data(), frame.size(), bytes);
  if (r != 0 && (bytes[0] != 0x80 || bytes[1] != 0x80 || bytes[2] != 0x80 || bytes[3] != 0x80)) std::abort();
  for (uint8_t b : bytes)
    if (b == 0xFF) std::abort();
  return 0;
}
