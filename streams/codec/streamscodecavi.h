// The codec module kept for frames whose code comes from an AVI file: a
// place for the stored-to-decoded code mapping and one conversion path under
// one lock. It offers no conversion, so every call answers 3.
#pragma once

#include "streamscodec.h"

class VyxLock;

class StreamsAviCodecState {
public:
  StreamsAviCodecState();
  ~StreamsAviCodecState();
  StreamsAviCodecState(const StreamsAviCodecState&) = delete;
  StreamsAviCodecState& operator=(const StreamsAviCodecState&) = delete;

  VyxLock* lock;
  StreamsRect rect;
  int32_t width = 0;
  int32_t height = 0;
  int32_t fourcc = 0;
};

class StreamsCodecAvi : public StreamsCodec {
public:
  StreamsCodecAvi();
  ~StreamsCodecAvi() override;

  using StreamsCodec::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;
  StreamsErr Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;
  StreamsErr ConfigureAbout(long long a, long long b, bool configure) override;

  // Direction 1 compresses, 2 decompresses.
  virtual StreamsErr Update(StreamsDataVideoImage* source, StreamsDataVideoImage* target, int direction);
  // The code a stored FourCC decodes to, from this module's decode entries; 0 when none.
  virtual unsigned int FindMatchingFourcc(unsigned int code);

private:
  StreamsAviCodecState* m_state;
};
