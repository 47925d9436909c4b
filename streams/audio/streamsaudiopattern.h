// Generated audio for a video frame: silence or one of two sinusoid forms,
// sample positions taken from the frame number so blocks join seamlessly.
#pragma once

#include "streamsaudio.h"
#include "streamsdatablip.h"
#include "streamsdatamedia.h"
#include "vyxlock.h"

class StreamsAudioPattern : public StreamsAudio {
public:
  StreamsAudioPattern();
  ~StreamsAudioPattern() override;

  using StreamsAudio::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  // Sets the media format to 48 kHz stereo 32-bit integer interleaved.
  StreamsErr Open() override;
  StreamsErr Close() override;
  // Fills the audio block of the frame its key 3 names.
  StreamsErr Read(StreamsData& data) override;

  virtual bool QueryOpen();
  virtual float Sine(float phase, float amplitude);
  virtual StreamsErr BuildSine(float* samples, unsigned int rate, unsigned int count, unsigned int channels,
                               unsigned long long first, float amplitude, unsigned int period);
  virtual StreamsErr BuildSquare(float* samples, unsigned int rate, unsigned int count, unsigned int channels,
                                 unsigned long long first, float amplitude, unsigned int period);
  virtual StreamsErr BuildSilence(float* samples, unsigned int rate, unsigned int count, unsigned int channels,
                                  unsigned long long first, float amplitude, unsigned int period);

private:
  StreamsDataWave m_wave;
  VyxLock m_lock;
  StreamsDataMedia m_media;
  bool m_open;
};
