// The card device module every caller of the application uses: one card
// object with the device-settings model, holding the device for one
// application, a main frame ring on channel 1 (three rings for raw
// high-frame-rate streaming), frames with audio and RP188 timecode, control
// commands and RS-422 bytes.
#pragma once

#include <cstdint>

#include "streamsdevice.h"
#include "zkr4card.h"

class CZKR4VidProc;
class VirtualRegisterModel;

// Frame buffers the device keeps for a ring: 15 when capturing on the
// four-channel board that has them, else 8.
int GetNumberFrameBuffers(ZKR4DeviceID id, ZKR4Mode mode, ZKR4FrameGeometry geometry, ZKR4FrameBufferFormat format);
// The crosspoint of stream index 0 to 3 (channel index + 1); any other index
// counts as 0.
ZKR4Crosspoint GetCrossPt(int index, bool capture);

class StreamsDevice2Zkr4 : public StreamsDevice {
public:
  StreamsDevice2Zkr4();
  ~StreamsDevice2Zkr4() override;

  using StreamsDevice::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

  StreamsErr Open(bool acquire) override;
  Vyx_VideoFormat QueryDefaultVideoFormat() override;
  Vyx_PixelFormat QueryDefaultPixelFormat() override;
  bool QueryDefaultPreferPsf() override;
  bool QueryCanDoVideoFormat(Vyx_VideoFormat format) override;
  bool QueryCanDoPixelFormat(Vyx_PixelFormat format) override;
  bool QueryIsAcquired() override;
  StreamsErr SetDirection(StreamsDataDeviceMediaDirection direction) override;
  StreamsDataDeviceMediaDirection QueryDirection() override;
  StreamsErr SetVideoFormat(Vyx_VideoFormat format) override;
  Vyx_VideoFormat QueryVideoFormat() override;
  StreamsErr SetPixelFormat(Vyx_PixelFormat format) override;
  Vyx_PixelFormat QueryPixelFormat() override;
  StreamsErr SetFramesPerVertical(unsigned int frames) override;
  unsigned int QueryFramesPerVertical() override;
  StreamsErr InitForStreaming() override;

  // Sizes the frame's video images and audio blocks for the card's formats.
  virtual StreamsErr Prepare(StreamsData& data);
  // One frame into the main ring (towards the device) or out of it.
  virtual StreamsErr Transfer(StreamsData& data, bool toDevice);
  // Fills the features record for the device of key 1; the card is not used.
  virtual StreamsErr SetCaps(CZKR4Card* card);

  bool CloseMedia();
  bool StartMedia();
  bool PauseMedia(bool pause);
  bool FlushMedia();
  bool FlushMedia2();
  bool StopMedia();
  // The next output frame of channel 1 (field 0 of an interlaced or PsF one).
  bool WaitForVerticalInterrupt();
  // Gives a frame record as many video images as the streaming mode needs.
  void UpdateDataCount(StreamsData& data);
  // The level-A and level-B forms of one 1080p 50, 59.94 or 60 format.
  bool IsLevelALevelBEquivalent(int newFormat, int currentFormat);
  static bool IsRawHfrFormat(Vyx_PixelFormat format, int framesPerVertical);

private:
  StreamsErr ControlCommand(StreamsData& control);
  StreamsErr ReadLone(StreamsData& data);
  StreamsErr WriteLone(StreamsData& data);

  CZKR4VidProc* m_card;
  VirtualRegisterModel* m_model;
  uint64_t m_lastOptions;
  uint32_t m_ringStartFrame;
  uint32_t m_ringEndFrame;
  ZKR4Crosspoint m_ringCrosspoint;
  bool m_acquired;
};
