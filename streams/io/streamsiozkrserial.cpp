/*
 * Passes a card's serial bytes through a device module that it creates at Open and deletes at
 * Close. The serial record must be set before Open, which takes the device index from it; Read and
 * Write then hand their records to that module and answer 6 while there is none.
 */
#include "streamsiozkrserial.h"

#include "streamsdataancillary.h"
#include "streamsdatadevice.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "streamsregistry.h"

StreamsIoZkrSerial::StreamsIoZkrSerial() : m_device(nullptr) { SetId("StreamsIoZkrSerial"); }

StreamsIoZkrSerial::~StreamsIoZkrSerial() { StreamsIoZkrSerial::Close(); }

StreamsErr StreamsIoZkrSerial::Query(StreamsData& data) {
  if (!data.IsSameId("StreamsDataSerial")) return 3;
  return data.Copy(m_settings, data);
}

StreamsErr StreamsIoZkrSerial::Set(StreamsData& data) {
  if (!data.IsSameId("StreamsDataSerial")) return 3;
  m_settings.Copy(data, m_settings);
  return 0;
}

StreamsErr StreamsIoZkrSerial::Open(bool secondGeneration) {
  StreamsIo::Open();
  if (m_device) return 0;
  const long long index = m_settings.QueryInt64(StreamsDataSerial::kDeviceIndex);
  // Checked before the cast to 32 bits, where 4294967296 would turn into index 0 and open a
  // different card.
  if (index < 0 || index > 0xFFFFFFFFLL) return 7;
  m_device = StreamsDeviceFactory::CreateComponent(static_cast<unsigned int>(index), secondGeneration);
  if (!m_device) return 7;
  StreamsDataDevice record;
  record.SetType(StreamsDataDevice::kDeviceIndex, index);
  record.SetType(StreamsDataDevice::kOpenFlags, 1LL);
  m_device->Set(record);
  return m_device->Open(true);
}

StreamsErr StreamsIoZkrSerial::Close() {
  // Deleting null does nothing, so the destructor may follow an explicit Close.
  delete m_device;
  m_device = nullptr;
  return StreamsIo::Close();
}

StreamsErr StreamsIoZkrSerial::Read(StreamsData& data) {
  if (!data.IsSameId("StreamsDataBuffer")) return StreamsIo::Read(data);
  if (!m_device) {
    data.SetType(StreamsDataBuffer::kBytesDone, 0LL);
    return 6;
  }
  return m_device->Read(data);
}

StreamsErr StreamsIoZkrSerial::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataBuffer") && !data.IsSameId("StreamsDataControl")) return StreamsIo::Write(data);
  if (!m_device) {
    // The key is given by number because the record can be of either kind; in a buffer record it
    // is the byte count.
    data.SetType(4, 0LL);
    return 6;
  }
  return m_device->Write(data);
}

void StreamsIoSerialRegisterModules() {
  StreamsRegisterModule("StreamsIoZkrSerial", []() -> StreamsLib* { return new StreamsIoZkrSerial; });
}
