// Image-module records: test-pattern selection, the pattern table, scaling
// rectangles and flags, and the video screen a viewer draws into.
#pragma once

#include "streamsdata.h"

class StreamsDataPattern : public StreamsData {
public:
  enum Key {
    kPatternNumber = 1,
    kFirstColor = 2,
    kSecondColor = 3,
    kGridValue1 = 4,
    kGridValue2 = 5,
  };

  StreamsDataPattern();
  StreamsDataPattern(const StreamsDataPattern& other);
  StreamsDataPattern& operator=(const StreamsDataPattern& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, StreamsColor value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  // Key 2 the first colour, key 3 the second; a default colour otherwise.
  virtual StreamsColor QueryColor(int key);

private:
  uint32_t m_pattern;
  StreamsColor m_first;
  StreamsColor m_second;
  long long m_grid1;
  long long m_grid2;
};

class imagePatternEntry {
public:
  virtual ~imagePatternEntry() {}
  uint32_t fourcc = 0;   // key 1
  uint32_t width = 0;    // key 3
  uint32_t height = 0;   // key 4
  StreamsPath name;      // key 5
  int32_t pattern = -1;  // key 2
  bool flags[5] = {false, false, false, false, false};  // keys 6 to 10
};

class StreamsDataVideoImagePatternState {
public:
  StreamsDataTable<imagePatternEntry> entries;
};

class StreamsDataVideoImagePatternFeatures : public StreamsData {
public:
  enum Key {
    kFourcc = 1,
    kPatternNumber = 2,
    kWidth = 3,
    kHeight = 4,
    kPatternName = 5,
    kFlag1 = 6,
    kFlag2 = 7,
    kFlag3 = 8,
    kFlag4 = 9,
    kFlag5 = 10,
    kEntryCount = 11,
  };

  StreamsDataVideoImagePatternFeatures();
  StreamsDataVideoImagePatternFeatures(const StreamsDataVideoImagePatternFeatures& other);
  ~StreamsDataVideoImagePatternFeatures() override;
  StreamsDataVideoImagePatternFeatures& operator=(const StreamsDataVideoImagePatternFeatures& other);
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value, unsigned int index) override;
  StreamsErr SetType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, long long& value, unsigned int index) override;
  StreamsErr QueryType(int key, StreamsPath& value, unsigned int index) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual StreamsErr ResizeIfNeeded(int key, unsigned int index);
  virtual StreamsErr BoundsCheck(int key, unsigned int index);

private:
  StreamsDataVideoImagePatternState* m_state;
};

class StreamsDataScale : public StreamsData {
public:
  enum Key {
    kKeepFieldOrder = 1,
    kKeepBottomUp = 2,
    kUseSourceRect = 3,
    kSourceRect = 4,
    kUseDestinationRect = 5,
    kDestinationRect = 6,
    kByField = 7,
    kFlag8 = 8,
  };

  StreamsDataScale();
  StreamsDataScale(int key, long long value);
  StreamsDataScale(int key1, long long value1, int key2, long long value2);
  StreamsDataScale(const StreamsDataScale& other);
  StreamsDataScale& operator=(const StreamsDataScale& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, StreamsRect value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, StreamsRect& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  // Clears the six flags; the rectangles keep their values.
  virtual void Reset();

private:
  bool m_flag[9];  // keys 1, 2, 3, 5, 7, 8 by number
  StreamsRect m_source;
  StreamsRect m_destination;
};

class StreamsDataWindow : public StreamsData {
public:
  enum Key {
    kHandle = 1,
    kWidth = 2,
    kHeight = 3,
    kLeft = 4,
    kTop = 5,
    kFourcc = 6,
    kCanvas = 7,
  };

  StreamsDataWindow();
  StreamsDataWindow(const StreamsDataWindow& other) = default;
  StreamsDataWindow& operator=(const StreamsDataWindow& other);

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  long long m_values[6];
  bool m_canvas;
};
