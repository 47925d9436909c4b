// Raw interleaved audio behind a fixed 1024-byte header that keeps the
// clip's frame rate, start timecode and sample format; every block sits at
// the byte position of its frame, for writing as for reading.
#pragma once

#include <cstdint>

#include "streamsfile.h"

class StreamsFileRawA : public StreamsFile {
public:
  enum { kHeaderSize = 1024, kDataHeaderSize = 12 };

  StreamsFileRawA();
  ~StreamsFileRawA() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

private:
  long long FramePosition(uint32_t frame);

  int32_t m_nextFrame;
  long long m_dataPosition;
};
