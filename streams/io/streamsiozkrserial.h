// The RS-422 port of a card as a byte stream: a device module of its own for
// the card moves the bytes through the card's UART. Set the serial record
// (key 1 the device index, key 2 the baud rate) before Open.
#pragma once

#include "streamsdataprotocol.h"
#include "streamsio.h"

class StreamsDevice;

class StreamsIoZkrSerial : public StreamsIo {
public:
  StreamsIoZkrSerial();
  ~StreamsIoZkrSerial() override;

  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  // 7 when the index names no installed card; else the device module's Open.
  virtual StreamsErr Open(bool secondGeneration);
  using StreamsIo::Open;
  StreamsErr Close() override;
  // A buffer record: up to key 3 bytes into key 2, the count at key 4; 0
  // even when the deck sent fewer. 6 without a device module.
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

private:
  StreamsDataSerial m_settings;
  StreamsDevice* m_device;
};

// Registers the serial endpoint with the module registry.
void StreamsIoSerialRegisterModules();
