// The command record: command number (key 1) with its values, speed, time
// base, deck status and timing.
#pragma once

#include "streamsdata.h"

// Plain data without a pointer to its owner, so a record is copied by assigning one state object
// to another.
class StreamsDataControlState {
public:
  StreamsDataControlState();
  long long command;
  long long value;
  long long count;
  long long speed;
  VyxTimeBase timeBase;
  int32_t status;
  StreamsPath statusText;
  long long hostTime;
  // Holds just 32 bits, unlike the carried value after it; key 9 reads it back as unsigned.
  int32_t general9;
  long long general10;
  long long callback;
  long long context;
  long long previewRate;
};

class StreamsDataControl : public StreamsData {
public:
  // The switches in the source file use the bare numbers, so a key that is renumbered here must be
  // changed there too.
  enum Key {
    kCommand = 1,
    kValue = 2,
    kCount = 3,
    kSpeed = 4,
    kTimeBase = 5,
    kStatusCode = 6,
    kStatusText = 7,
    kHostTime = 8,
    kCarried9 = 9,
    kCarried10 = 10,
    kCallback = 11,
    kCallbackContext = 12,
    kPreviewRate = 13,
  };

  // One past the highest command number that SetType accepts. A new command numbered 42 needs this
  // raised first, or it is stored as 0.
  enum { kCommandLimit = 42 };

  StreamsDataControl();
  StreamsDataControl(int key, long long value);
  StreamsDataControl(int key1, long long value1, int key2, long long value2);
  StreamsDataControl(const StreamsDataControl& other);
  ~StreamsDataControl() override;
  StreamsDataControl& operator=(const StreamsDataControl& other);
  bool operator==(const StreamsDataControl& other) const;
  bool operator!=(const StreamsDataControl& other) const;

  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, StreamsPath& value) override;
  // Key 5, the time base of the positions.
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual StreamsErr QueryType(int key, unsigned long long& value);

private:
  // Owned by the record. Reset replaces the object, so a reference to the old state must not be
  // kept across that call.
  StreamsDataControlState* m_state;
};
