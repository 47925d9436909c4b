// One frame as one uncompressed 24- or 32-bit BMP file; reading puts the
// whole file into the image's own buffer and points the image at its pixels.
#pragma once

#include <cstdint>

#include "streamsfileseq.h"

class StreamsFileBmp : public StreamsFileSeq {
public:
  enum { kHeaderBlock = 512, kHeadersSize = 54 };

  StreamsFileBmp();
  ~StreamsFileBmp() override;

  StreamsErr Read(StreamsData& data) override;
  StreamsErr Write(StreamsData& data) override;
  StreamsErr OpenRead() override;

private:
  bool m_bottomUp;
};
