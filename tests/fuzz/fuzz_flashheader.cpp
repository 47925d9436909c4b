// Arbitrary bytes as the header at the start of a card's flash, read word by
// word through the flash registers as the driver interface does.
#include <cstdint>
#include <cstring>

#include "fakeregisterdevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FakeRegisterDevice* device = new FakeRegisterDevice;
  device->flash.assign(data, data + size);
  device->log.clear();
  BITFILE_INFO_STRUCT info;
  std::memset(&info, 0, sizeof info);
  device->ParseFlashHeader(info);
  return 0;
}
