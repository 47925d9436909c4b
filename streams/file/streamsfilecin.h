// One Cineon (4.5) image file of 10-bit RGB, 4 bytes a pixel, behind a
// 2048-byte header; written big-endian, read in either byte order.
#pragma once

#include <cstdint>

#include "streamsfiledpx.h"

class StreamsFileCin : public StreamsFile {
public:
  enum { kHeaderSize = 2048 };

  StreamsFileCin();
  ~StreamsFileCin() override;

  using StreamsFile::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr OpenRead() override;
  StreamsErr OpenWrite() override;
  StreamsErr CloseRead() override;
  StreamsErr CloseWrite() override;

private:
  uint8_t* m_header;
  StreamsHeaderOrder m_order;
};
