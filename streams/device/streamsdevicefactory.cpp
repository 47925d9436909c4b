#include "streamsdevicefactory.h"

#include <cstring>

#include "zkr4devicescanner.h"

StreamsDeviceFactory::~StreamsDeviceFactory() = default;

unsigned int StreamsDeviceFactory::QueryZkr4ComponentCount() {
  CZKR4DeviceScanner scanner(true, 256);
  return (unsigned int)scanner.GetNumDevices();
}

unsigned int StreamsDeviceFactory::QueryZkr6ComponentCount() { return 0; }

unsigned int StreamsDeviceFactory::QueryComponentCount() {
  return QueryZkr4ComponentCount() + QueryZkr6ComponentCount();
}

void StreamsDeviceFactory::QueryComponentName(char* buffer, unsigned long size, unsigned int index) {
  if (buffer == nullptr || size == 0) return;
  buffer[0] = '\0';
  if (index >= QueryZkr4ComponentCount()) return;
  CZKR4DeviceScanner scanner(true, 256);
  ZKR4DeviceInfo info;
  if (!scanner.GetDeviceInfo(index, info, false)) return;
  if (info.deviceName.size() > size - 1) return;
  std::memcpy(buffer, info.deviceName.c_str(), info.deviceName.size() + 1);
}
