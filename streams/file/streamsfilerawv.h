// The system's raw video file: a 1024-byte header chunk and a data chunk of
// frames of one fixed size, frame n at data start + n x frame size; the clip
// keeps it open and addresses frames by number.
#pragma once

#include <cstdint>

#include "streamsfile.h"

class StreamsFileRawV : public StreamsFile {
public:
  enum { kHeaderSize = 1024, kDataHeaderSize = 12 };

  StreamsFileRawV();
  ~StreamsFileRawV() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;

private:
  long long FrameSize();
  long long FramePosition(uint32_t frame);

  long long m_dataStart;
};
