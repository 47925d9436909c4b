// Level of every channel of an audio block: the loudest 64-sample window as
// RMS in decibels, +3 dB so a full-scale float sine reads about 0 dB.
#pragma once

#include "streamsaudio.h"
#include "streamsdataanalyze.h"
#include "vyxlock.h"

class StreamsAudioAnalyze : public StreamsAudio {
public:
  StreamsAudioAnalyze();
  ~StreamsAudioAnalyze() override;

  using StreamsAudio::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Open() override;
  StreamsErr Close() override;
  // Measures a block and keeps its levels (empty when it cannot be measured).
  StreamsErr Write(StreamsData& data) override;
  // Measures the block into the level list without keeping it.
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  // 0, or 3 when the block cannot be measured (the list is then untouched).
  StreamsErr GetPeakRMSValue(StreamsData& block, StreamsData& levels);
  StreamsErr GetPeakValue(StreamsData& block, StreamsData& levels);
  float GetSampleValue(char* sample, VyxAudioBaseType type);

private:
  StreamsDataAnalyze m_latest;
  VyxLock m_lock;
};
