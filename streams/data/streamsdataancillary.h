// Per-frame payload records beside the picture: ancillary data (captions,
// timecode), a caller-owned byte buffer for raw transfers, and the frame
// ring's stamp and state.
#pragma once

#include "streamsbuffer.h"
#include "streamsdata.h"

class StreamsDataAncillaryState {
public:
  StreamsDataAncillaryState() : words() {}
  // Indexed directly by key, hence thirteen slots for keys 0 to 12. Slots 0, 9 and 10 stay 0, as
  // no setter writes them.
  long long words[13];
  StreamsBuffer data;
};

// A record of words stored without range checks and one byte block of limited size.
class StreamsDataAncillary : public StreamsData {
public:
  enum Key {
    kWord1 = 1,
    kFrameNumber = 2,
    kWord3 = 3,
    kWord4 = 4,
    kWord5 = 5,
    kTimecodeOffset = 6,
    kWord7 = 7,
    kCaptionWord = 8,
    // Read only, and 0 while the block is empty: set kDataSize first, then fetch the address to
    // write the bytes.
    kDataAddress = 9,
    kDataSize = 10,
    kTimecode = 11,
    kDropFrame = 12,
  };

  static constexpr long long kMaxDataBytes = 0x4000LL;

  StreamsDataAncillary();
  StreamsDataAncillary(const StreamsDataAncillary& other);
  ~StreamsDataAncillary() override;
  StreamsDataAncillary& operator=(const StreamsDataAncillary& other);
  bool operator==(const StreamsDataAncillary& other) const;
  bool operator!=(const StreamsDataAncillary& other) const;

  // Back to the defaults; the data buffer keeps its memory for the next frame.
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  // Works on the two records passed in, not on the object it is called on; the same holds for
  // CopyAllViaSetQuery.
  StreamsErr CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) override;
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  // Resets the base part as well, which Reset alone leaves untouched.
  StreamsErr ResetAllTypes() override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  // Owned: created by the constructor, deleted by the destructor and not replaced in between.
  StreamsDataAncillaryState* m_state;
};

// Describes memory that belongs to the caller, who must keep it alive while the record or a copy
// of it is used for a fill.
class StreamsDataBuffer : public StreamsData {
public:
  enum Key {
    kFill = 1,
    kAddress = 2,
    kSize = 3,
    kBytesDone = 4,
  };

  StreamsDataBuffer();
  StreamsDataBuffer(const StreamsDataBuffer& other);
  ~StreamsDataBuffer() override;
  StreamsDataBuffer& operator=(const StreamsDataBuffer& other);
  bool operator==(const StreamsDataBuffer& other) const;
  bool operator!=(const StreamsDataBuffer& other) const;
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  struct State {
    void* memory;
    long long size;
    // Stored as given; it is not checked against size.
    long long done;
  };
  State m_state;
};

// Two values cut to 32 bits, separate from the creation stamp that the base holds under key 0.
class StreamsDataStamp : public StreamsData {
public:
  enum Key {
    kStampValue = 1,
    kRingState = 2,
  };

  StreamsDataStamp();
  StreamsDataStamp(const StreamsDataStamp& other);
  ~StreamsDataStamp() override;
  StreamsDataStamp& operator=(const StreamsDataStamp& other);
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  uint32_t m_stampValue;
  uint32_t m_ringState;
};
