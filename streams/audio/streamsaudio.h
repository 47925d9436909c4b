// Audio modules: the base of the converter, tone generator and level
// analysis, and the sample-format converter between audio blocks.
#pragma once

#include <cstdint>

#include "streamslib.h"
#include "vyxaudiobase.h"

class StreamsAudio : public StreamsLib {
public:
  StreamsAudio();
  ~StreamsAudio() override;

  using StreamsLib::Open;
  StreamsErr Query(StreamsData& data) override;
  StreamsErr Set(StreamsData& data) override;
  // Neither writes a log line.
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr Do(StreamsData& in, StreamsData& out) override;
};

// Converts one audio block into the format the output block already carries:
// sample size, byte order, integer or float, channel count and layout. The
// rate is never changed. Keeps no state, so one converter serves any caller.
class StreamsAudioConv : public StreamsAudio {
public:
  StreamsAudioConv();
  ~StreamsAudioConv() override;

  using StreamsAudio::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  // 3 for records that are not audio blocks, for differing rates and for a
  // block without data; 8 when the output would not fit a block; else 0.
  StreamsErr Do(StreamsData& in, StreamsData& out) override;

  // samples is per channel; false when nothing was written. Both buffers are
  // sized by their formats (samples x channels x sample size).
  bool Convert(unsigned char* src, VyxAudioBase& srcFormat, unsigned char* dst, VyxAudioBase& dstFormat,
               unsigned int samples);
  void ConvertChannelCount(unsigned char* src, VyxAudioBase& srcFormat, unsigned char* dst,
                           VyxAudioBase& dstFormat, unsigned int samples);
  void ConvertInterleave(unsigned char* src, VyxAudioBase& srcFormat, unsigned char* dst, VyxAudioBase& dstFormat,
                         unsigned int samples);
  // Target byte k of each sample is source byte pk (none when pk < 0).
  void Swizzle(unsigned char* src, unsigned int srcStep, unsigned char* dst, unsigned int dstStep, int p0, int p1,
               int p2, int p3, unsigned int count);
};

// Writes count 32-bit words of the value; answers count.
unsigned int StreamsMemset32(void* target, unsigned int value, unsigned int count);
// Sample j of plane i goes to byte (j * channels + i) * size; answers channels.
unsigned int StreamsInterleave(unsigned char* target, unsigned char** planes, unsigned int samples,
                               unsigned int channels, unsigned int size);
