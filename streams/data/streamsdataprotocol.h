// Deck-control records: the protocol setting given to a deck protocol, its
// status answer, and the serial port configuration.
#pragma once

#include "streamsdata.h"

class StreamsDataProtocolSettingState {
public:
  VyxTimeBase deckTimeBase;
  bool dropFrame = false;
  bool matchDeck = false;
  VyxTimeBase formatTimeBase;
  uint32_t timecodeType = 2;
  uint32_t timecodeSource = 0;
};

// Keys: 1 deck time base, 2 drop frame, 3 take the time base from the deck,
// 4 time base of the device's format, 5 timecode type, 6 timecode source.
class StreamsDataProtocolSetting : public StreamsData {
public:
  enum Key {
    kDeckTimeBase = 1,
    kDropFrame = 2,
    kTimeBaseFromDeck = 3,
    kDeviceTimeBase = 4,
    kTimecodeType = 5,
    kTimecodeSource = 6,
  };

  StreamsDataProtocolSetting();
  StreamsDataProtocolSetting(const StreamsDataProtocolSetting& other);
  ~StreamsDataProtocolSetting() override;
  StreamsDataProtocolSetting& operator=(const StreamsDataProtocolSetting& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  StreamsDataProtocolSettingState* m_state;
};

class StreamsDataProtocolStatusState {
public:
  VyxTimeBase timeBase;
  StreamsDataTable<StreamsPath> texts;
  long long transport = 0;
  long long status = 0;
};

// Keys: 1 deck time base, 2 status text i, 3 number of texts (at most
// 1024), 4 transport state, 5 status code.
class StreamsDataProtocolStatus : public StreamsData {
public:
  enum Key {
    kDeckTimeBase = 1,
    kStatusText = 2,
    kStatusTextCount = 3,
    kTransportState = 4,
    kStatusCode = 5,
  };

  StreamsDataProtocolStatus();
  StreamsDataProtocolStatus(const StreamsDataProtocolStatus& other);
  ~StreamsDataProtocolStatus() override;
  StreamsDataProtocolStatus& operator=(const StreamsDataProtocolStatus& other);
  bool operator==(const StreamsDataProtocolStatus& other) const;
  bool operator!=(const StreamsDataProtocolStatus& other) const;

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  StreamsDataProtocolStatusState* m_state;
};

// Keys: 1 device index, 2 line speed in bits per second.
class StreamsDataSerial : public StreamsData {
public:
  enum Key {
    kDeviceIndex = 1,
    kLineSpeed = 2,
  };

  StreamsDataSerial();
  StreamsDataSerial(int key, long long value);
  StreamsDataSerial(int key1, long long value1, int key2, long long value2);
  StreamsDataSerial(const StreamsDataSerial& other);
  StreamsDataSerial& operator=(const StreamsDataSerial& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual void Reset();

private:
  long long m_device;
  long long m_speed;
};
