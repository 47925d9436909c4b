#include "streamsdevice.h"

StreamsDevice::StreamsDevice() { SetId("StreamsDevice"); }

StreamsDevice::~StreamsDevice() = default;

StreamsErr StreamsDevice::Query(StreamsData& data) {
  if (data.IsSameId("StreamsDataDevice")) {
    data.Copy(m_device, data);
    return 0;
  }
  if (data.IsSameId("StreamsDataDeviceFeatures")) {
    data.Copy(m_features, data);
    return 0;
  }
  return StreamsLib::Query(data);
}

StreamsErr StreamsDevice::Set(StreamsData& data) {
  if (data.IsSameId("StreamsDataDevice")) {
    m_device.Copy(data, m_device);
    return 0;
  }
  if (data.IsSameId("StreamsDataDeviceFeatures")) {
    m_features.Copy(data, m_features);
    return 0;
  }
  return StreamsLib::Set(data);
}

StreamsErr StreamsDevice::Close() { return StreamsLib::Close(); }
StreamsErr StreamsDevice::Read(StreamsData& data) { return StreamsLib::Read(data); }
StreamsErr StreamsDevice::Write(StreamsData& data) { return StreamsLib::Write(data); }
StreamsErr StreamsDevice::Open(bool) { return StreamsLib::Open(); }

Vyx_VideoFormat StreamsDevice::QueryDefaultVideoFormat() { return Vyx_VideoFormat_None; }
Vyx_PixelFormat StreamsDevice::QueryDefaultPixelFormat() { return Vyx_PixelFormat(0); }
bool StreamsDevice::QueryDefaultPreferPsf() { return false; }
bool StreamsDevice::QueryCanDoVideoFormat(Vyx_VideoFormat) { return false; }
bool StreamsDevice::QueryCanDoPixelFormat(Vyx_PixelFormat) { return false; }
bool StreamsDevice::QueryIsAcquired() { return false; }

long long StreamsDevice::DeviceKey(int key) {
  long long value = 0;
  m_device.QueryType(key, value);
  return value;
}

StreamsErr StreamsDevice::SetDirection(StreamsDataDeviceMediaDirection direction) {
  return m_device.SetType(StreamsDataDevice::kDirection, direction);
}
StreamsDataDeviceMediaDirection StreamsDevice::QueryDirection() {
  return StreamsDataDeviceMediaDirection(DeviceKey(4));
}
StreamsErr StreamsDevice::SetVideoFormat(Vyx_VideoFormat format) { return m_device.SetType(StreamsDataDevice::kVideoFormat, format); }
Vyx_VideoFormat StreamsDevice::QueryVideoFormat() { return Vyx_VideoFormat(DeviceKey(7)); }
StreamsErr StreamsDevice::SetPixelFormat(Vyx_PixelFormat format) { return m_device.SetType(StreamsDataDevice::kPixelFormat, format); }
Vyx_PixelFormat StreamsDevice::QueryPixelFormat() { return Vyx_PixelFormat(DeviceKey(6)); }
StreamsErr StreamsDevice::SetFramesPerVertical(unsigned int frames) { return m_device.SetType(StreamsDataDevice::kFramesPerVertical, frames); }
unsigned int StreamsDevice::QueryFramesPerVertical() { return (unsigned int)DeviceKey(20); }

StreamsErr StreamsDevice::InitForStreaming() { return 1; }
