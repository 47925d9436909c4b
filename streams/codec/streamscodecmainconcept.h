// The DV codec module (DV25, DVCPRO50 and DVCPRO HD): '2vuy' to DV frames
// and back through the DV frameworks. Each module owns its own encoder and
// decoder binder and takes no lock.
#pragma once

#include "streamscodec.h"

class DynlibMainConcept;

struct MainConceptTableRow {
  uint32_t source;
  uint32_t target;
  bool decode;
  bool encode;
  const char* name;
  uint32_t width, height, displayWidth, displayHeight;
  int fieldOrder;
  uint32_t pixelFormat;
  uint32_t formatFlags;
};

class StreamsCodecMainConcept : public StreamsCodec {
public:
  enum { kRowCount = 23, kWorkBytes = 1048576 };
  static const MainConceptTableRow* Table();

  StreamsCodecMainConcept();
  ~StreamsCodecMainConcept() override;

  using StreamsCodec::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;
  StreamsErr Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;

private:
  DynlibMainConcept* m_encoder;
  DynlibMainConcept* m_decoder;
};
