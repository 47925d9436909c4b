#include "streamsdevicefactory.h"

#include <cstring>

#include "streamsdevice2zkr4.h"
#include "streamsdevicezkr4.h"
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

StreamsDevice* StreamsDeviceFactory::CreateComponent(unsigned int index, bool secondGeneration) {
  if (index >= QueryZkr4ComponentCount()) return nullptr;
  if (secondGeneration) return new StreamsDevice2Zkr4();
  return new StreamsDeviceZkr4();
}

int StreamsDeviceFactory::QueryComponentDefault(bool secondGeneration) {
  int result = -1;
  unsigned int count = QueryComponentCount();
  for (unsigned int index = 0; index < count && result < 0; ++index) {
    StreamsDevice* module = CreateComponent(index, secondGeneration);
    if (module == nullptr) continue;
    StreamsDataDevice record;
    record.SetType(StreamsDataDevice::kDeviceIndex, (long long)index);
    record.SetType(StreamsDataDevice::kOpenFlags, 8LL);
    module->Set(record);
    module->Open(true);
    module->Query(record);
    long long isDefault = 0;
    record.QueryType(StreamsDataDevice::kDefaultDevice, isDefault);
    if (isDefault != 0) result = int(index);
    delete module;
  }
  return result;
}
