// The engine command record: which engine a viewer runs (engine mode), on
// which clip (path) and whether a deck-controlled operation runs (deck flag).
#pragma once

#include "streamsdata.h"

struct EngineDataLumaroState {
  long long engineMode = 0;  // 1 playback, 2 capture, 3 deck mode; 0 none yet
  StreamsPath clipPath;
  long long deckFlag = 0;
};

class EngineDataLumaro : public StreamsData {
public:
  enum Key {
    kEngineMode = 1,
    kClipPath = 2,
    kDeckFlag = 3,
  };

  EngineDataLumaro();
  // A fresh stamp; the three keys of the other record.
  EngineDataLumaro(const EngineDataLumaro& other);
  ~EngineDataLumaro() override;
  EngineDataLumaro& operator=(const EngineDataLumaro& other);
  // Engine mode and deck flag; the path does not count.
  bool operator==(const EngineDataLumaro& other) const;
  bool operator!=(const EngineDataLumaro& other) const;

  void Reset();

  StreamsErr Set(StreamsData& data) override;
  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, StreamsPath& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  // Stores key 2 (pass a temporary: an lvalue path also matches the base's form).
  virtual StreamsErr SetType(int key, StreamsPath value);

private:
  EngineDataLumaroState* m_state;
};
