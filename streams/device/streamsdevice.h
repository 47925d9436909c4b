// The common base of the device modules: the device record and the features
// record, and the generic answers of the device protocol.
#pragma once

#include "streamsdatadevice.h"
#include "streamslib.h"
#include "vyxpixelformat.h"
#include "vyxvideoformat.h"

class StreamsDevice : public StreamsLib {
public:
  StreamsDevice();
  ~StreamsDevice() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  // Opens the device, holding it for streaming when acquire is true.
  virtual StreamsErr Open(bool acquire);
  virtual Vyx_VideoFormat QueryDefaultVideoFormat();
  virtual Vyx_PixelFormat QueryDefaultPixelFormat();
  virtual bool QueryDefaultPreferPsf();
  virtual bool QueryCanDoVideoFormat(Vyx_VideoFormat format);
  virtual bool QueryCanDoPixelFormat(Vyx_PixelFormat format);
  virtual bool QueryIsAcquired();
  virtual StreamsErr SetDirection(StreamsDataDeviceMediaDirection direction);
  virtual StreamsDataDeviceMediaDirection QueryDirection();
  virtual StreamsErr SetVideoFormat(Vyx_VideoFormat format);
  virtual Vyx_VideoFormat QueryVideoFormat();
  virtual StreamsErr SetPixelFormat(Vyx_PixelFormat format);
  virtual Vyx_PixelFormat QueryPixelFormat();
  virtual StreamsErr SetFramesPerVertical(unsigned int frames);
  virtual unsigned int QueryFramesPerVertical();
  virtual StreamsErr InitForStreaming();

protected:
  long long DeviceKey(int key);

  StreamsDataDevice m_device;
  StreamsDataDeviceFeatures m_features;
};
