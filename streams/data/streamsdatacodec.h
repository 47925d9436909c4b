// What the codecs offer (one entry per conversion, plus one text per codec)
// and the user's preferred codec per code.
#pragma once

#include "streamsdata.h"
#include "vyxvideoformat.h"

// The in-class initializers define a fresh entry completely before a key is set. The virtual
// destructor lets a derived entry be deleted through a pointer to this class.
class codecEntry {
public:
  virtual ~codecEntry() {}
  uint32_t source = 0;
  uint32_t destination = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rasterWidth = 0;
  uint32_t rasterHeight = 0;
  StreamsInterlace interlace{StreamsInterlaceType_Any};
  StreamsPath name;
  uint32_t direction = 0;
  // Starts at -1, not 0, so an entry that was never given a position differs from one at position
  // 0.
  int32_t position = -1;
  StreamsPath module;
  bool flag1 = false;
  bool flag2 = false;
  long long value1 = 0;
  long long value2 = 0;
};

class StreamsDataCodecState {
public:
  // The two tables have separate lengths, so an index that is valid in one may be out of range in
  // the other.
  StreamsDataTable<codecEntry> entries;
  StreamsDataTable<StreamsPath> texts;
};

class StreamsDataCodecFeatures : public StreamsData {
public:
  // The accessors take the key as a plain int, so the compiler does not notice a key passed to the
  // overload for another value type.
  enum Key {
    kSourceFourcc = 1,
    kDestinationFourcc = 2,
    kWidth = 3,
    kHeight = 4,
    kRasterWidth = 5,
    kRasterHeight = 6,
    kFieldOrder = 7,
    kEntryName = 8,
    kDirection = 9,
    kFlag1 = 10,
    kFlag2 = 11,
    kValue1 = 12,
    kValue2 = 13,
    kCodecPosition = 14,
    kToolkitName = 15,
    kEntryCount = 16,
    kCodecText = 17,
    kTextCount = 18,
  };

  StreamsDataCodecFeatures();
  StreamsDataCodecFeatures(const StreamsDataCodecFeatures& other);
  ~StreamsDataCodecFeatures() override;
  StreamsDataCodecFeatures& operator=(const StreamsDataCodecFeatures& other);
  StreamsDataCodecFeatures& operator+=(const StreamsDataCodecFeatures& other);
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  // The using lines above keep the base class's other overloads visible; without them, declaring
  // SetType here would hide the inherited ones.
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual StreamsErr ResizeIfNeeded(int key, unsigned int index);
  virtual StreamsErr BoundsCheck(int key, unsigned int index);

private:
  // Held by raw pointer, so a member-by-member copy would make two records share one state. That
  // is why the copy constructor and assignment are written out.
  StreamsDataCodecState* m_state;
};

struct StreamsDataPackPreferred {
  // -1 marks an entry with no codec position yet, since 0 can be a real position.
  long long codec = -1;
  long long fourcc = 0;
  // Both fields must match: {2, 7} and {2, 8} are different entries.
  bool operator==(const StreamsDataPackPreferred& o) const { return codec == o.codec && fourcc == o.fourcc; }
};

class StreamsDataPackState {
public:
  StreamsDataTable<StreamsDataPackPreferred> preferred;
};

// Keys: 1 codec position and 2 code of preferred entry i (at most 1024
// entries), 3 number of entries.
class StreamsDataPack : public StreamsData {
public:
  enum Key {
    kCodecPosition = 1,
    kFourcc = 2,
    kEntryCount = 3,
  };

  StreamsDataPack();
  StreamsDataPack(const StreamsDataPack& other);
  ~StreamsDataPack() override;
  StreamsDataPack& operator=(const StreamsDataPack& other);
  bool operator==(const StreamsDataPack& other) const;
  bool operator!=(const StreamsDataPack& other) const;
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  // A raw pointer here too, so the copy operations declared above must be kept.
  StreamsDataPackState* m_state;
};
