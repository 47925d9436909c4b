// Result of analysing one block of audio: one float level per channel.
#pragma once

#include <vector>

#include "streamsdata.h"

class StreamsDataAnalyzeState {
public:
  StreamsDataAnalyzeState() {}
  ~StreamsDataAnalyzeState() {}
  StreamsDataAnalyzeState& operator=(const StreamsDataAnalyzeState& other) {
    levels = other.levels;
    return *this;
  }
  std::vector<float> levels;
};

// Keys: 1 level of channel index (indexed real), 2 number of levels. The
// list holds at most 1024 levels; beyond that sets answer 8.
class StreamsDataAnalyze : public StreamsData {
public:
  enum Key {
    kLevel = 1,
    kLevelCount = 2,
  };

  enum { kMaxLevels = 1024 };

  StreamsDataAnalyze();
  StreamsDataAnalyze(const StreamsDataAnalyze& other);
  ~StreamsDataAnalyze() override;
  StreamsDataAnalyze& operator=(const StreamsDataAnalyze& other);
  bool operator==(const StreamsDataAnalyze& other) const;
  bool operator!=(const StreamsDataAnalyze& other) const;

  StreamsDataAnalyze& Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, float value, unsigned int index) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, float& value, unsigned int index) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  StreamsDataAnalyzeState* m_state;
};
