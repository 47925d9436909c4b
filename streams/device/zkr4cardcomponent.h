// A card object that drives the frame ring of one channel for the
// first-generation device module: sets the channel up for output or capture,
// starts, pauses, flushes and stops its ring, waits for the start of the
// next output frame, and reconciles the module's device record with the
// device's pixel and video formats.
#pragma once

#include <cstdint>

#include "streamsdatadevice.h"
#include "zkr4card.h"

typedef enum {
  StreamsDataDeviceMediaVideoVariant_None = 0,
  StreamsDataDeviceMediaVideoVariant_LevelA = 1,
  StreamsDataDeviceMediaVideoVariant_LevelB = 2,
} StreamsDataDeviceMediaVideoVariant;

class CZKR4CardComponent : public CZKR4Card {
public:
  CZKR4CardComponent(uint16_t deviceIndex, bool displayErrors, uint16_t deviceType, const char* hostName);
  ~CZKR4CardComponent() override;

  // Configures the channel and sets its ring up, stopped; the result is the
  // ring's initialisation alone.
  bool OpenMedia(uint64_t options, bool secondChannel, ZKR4VideoFormat format, ZKR4FrameBufferFormat pixelFormat,
                 ZKR4Mode mode, uint32_t frames);
  bool StartMedia();
  bool PauseMedia(bool pause);
  bool FlushMedia();
  bool FlushMedia2();
  bool StopMedia();
  bool CloseMedia();
  // The next output frame of channel 1, whichever channel this streams.
  bool WaitForVerticalInterrupt() override;

  // The device pixel format to stream with; may fill key 6.
  ZKR4FrameBufferFormat GetFixedUpNativePixelFormat(StreamsData& record);
  // The device video format to stream with; may fill keys 7 and 16.
  ZKR4VideoFormat GetFixedUpNativeVideoFormat(StreamsData& record);
  static ZKR4VideoFormat NormalizeVideoFormatAndGetVariant(ZKR4VideoFormat format,
                                                           StreamsDataDeviceMediaVideoVariant& variant);
  static ZKR4VideoFormat DenormalizeVideoFormat(ZKR4VideoFormat format, StreamsDataDeviceMediaVideoVariant variant);

  int32_t FirstFrame() const { return m_firstFrame; }
  int32_t LastFrame() const { return m_lastFrame; }
  ZKR4Crosspoint Crosspoint() const { return m_crosspoint; }

private:
  int32_t m_firstFrame;
  int32_t m_lastFrame;
  uint32_t m_controlRegister;
  ZKR4Channel m_channel;
  ZKR4Crosspoint m_crosspoint;
  ZKR4Mode m_mode;
};
