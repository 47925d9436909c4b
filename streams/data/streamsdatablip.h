// Audio block (samples of one stretch of audio with their format) and the
// test-tone setting.
#pragma once

#include "streamsbuffer.h"
#include "streamsdata.h"

class StreamsDataBlipState {
public:
  StreamsDataBlipState() : frameNumber(0) {}
  StreamsBuffer data;
  VyxAudioBase format;
  VyxTimeBase timeBase;
  long long frameNumber;
};

// Keys: 1 sample address (query only), 2 data size, 3 frame number, 4 audio
// format, 5 time base, 6 rate, 7 bytes per sample, 8 channels, 9 big-endian,
// 10 float, 11 interleaved.
class StreamsDataBlip : public StreamsData {
public:
  enum Key {
    kSampleAddress = 1,
    kDataSize = 2,
    kFrameNumber = 3,
    kAudioFormat = 4,
    kTimeBase = 5,
    kSampleRate = 6,
    kBytesPerSample = 7,
    kChannels = 8,
    kBigEndian = 9,
    kFloat = 10,
    kInterleaved = 11,
  };

  StreamsDataBlip();
  StreamsDataBlip(const StreamsDataBlip& other);
  ~StreamsDataBlip() override;
  StreamsDataBlip& operator=(const StreamsDataBlip& other);
  StreamsDataBlip& operator+=(const StreamsDataBlip& other);
  bool operator==(const StreamsDataBlip& other) const;
  bool operator!=(const StreamsDataBlip& other) const;

  // Back to the defaults; the sample buffer keeps its memory for the next block.
  void Reset();

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr SetType(int key, VyxTimeBase value) override;
  StreamsErr SetType(int key, VyxAudioBase value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr QueryType(int key, VyxTimeBase& value) override;
  StreamsErr QueryType(int key, VyxAudioBase& value) override;
  StreamsErr CopyTypeViaSetQuery(StreamsData* from, StreamsData* to, int key) override;
  void CopyAllViaSetQuery(StreamsData* from, StreamsData* to) override;
  void CopyPriorViaSetQuery(StreamsData* from, StreamsData* to) override;
  StreamsErr ResetAllTypes() override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;
  virtual void Dump(const char* tag);

private:
  StreamsDataBlipState* m_state;
};

// Keys: 1 waveform (0..2), 2 level in 1/65536 of full scale (0..65536),
// 3 period (at least 1); out-of-range values are clamped.
class StreamsDataWave : public StreamsData {
public:
  enum Key {
    kWaveform = 1,
    kLevel = 2,
    kPeriod = 3,
  };

  StreamsDataWave();
  StreamsDataWave(const StreamsDataWave& other) = default;
  StreamsDataWave& operator=(const StreamsDataWave& other);
  bool operator==(const StreamsDataWave& other) const;
  bool operator!=(const StreamsDataWave& other) const { return !(*this == other); }

  using StreamsData::QueryType;
  using StreamsData::SetType;
  StreamsErr SetType(int key, long long value) override;
  StreamsErr QueryType(int key, long long& value) override;
  StreamsErr Copy(StreamsData& from, StreamsData& to) override;

private:
  int32_t m_wave;
  long long m_level;
  long long m_period;
};
