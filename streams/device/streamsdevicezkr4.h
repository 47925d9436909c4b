// The first-generation card device module: a set of independent card
// objects, one for each job the device record's key 2 selects (RS-422 port,
// stream ownership, capabilities, frame waits, the frame rings of one or two
// channels), with frame transfer, control commands and RS-422 bytes.
#pragma once

#include <cstdint>

#include "streamsdevice.h"
#include "zkr4card.h"

class CZKR4CardComponent;

class StreamsDeviceZkr4 : public StreamsDevice {
public:
  StreamsDeviceZkr4();
  ~StreamsDeviceZkr4() override;

  using StreamsDevice::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  // Opens the objects key 2 selects; the flag is not used.
  StreamsErr Open(bool acquire) override;

  // Sizes every picture and audio block of the frame for the device.
  virtual StreamsErr Prepare(StreamsData& data);
  // One frame to (playout) or from the rings of one or two channels.
  virtual StreamsErr Transfer(StreamsData& data, bool playout);
  // Fills the features record for the device of key 1; the card is not used.
  virtual StreamsErr SetCaps(CZKR4Card* card);

private:
  struct Objects {
    CZKR4CardComponent* wait = nullptr;
    CZKR4CardComponent* secondWait = nullptr;
    CZKR4Card* serial = nullptr;
    CZKR4Card* owner = nullptr;
    CZKR4Card* caps = nullptr;
    CZKR4CardComponent* channel1 = nullptr;
    CZKR4CardComponent* channel2 = nullptr;
    uint64_t flags = 0;
  };

  void Release();
  StreamsErr OpenRings(uint32_t frames, bool forceOutput);
  StreamsErr ControlCommand(StreamsData& control);
  StreamsErr WithLoneRecord(StreamsData& data, bool read);
  uint64_t Options();

  Objects* m_objects;
};
