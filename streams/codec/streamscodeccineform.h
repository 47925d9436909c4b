// The CineForm codec module: '2vuy' to CineForm samples and back through the
// CineForm libraries. One encoder and one decoder binder serve every module
// of the process: the first module to open loads them, the last to close
// releases them, and one lock runs every CineForm conversion in turn.
#pragma once

#include "streamscodec.h"

class DynlibCineform;
class VyxLock;

class StreamsCodecCineform : public StreamsCodec {
public:
  StreamsCodecCineform();
  ~StreamsCodecCineform() override;

  using StreamsCodec::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;
  StreamsErr Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;

  // Process-wide state, for tests.
  static DynlibCineform* DecoderBinder() { return m_pDllDecode; }
  static DynlibCineform* EncoderBinder() { return m_pDllEncode; }

private:
  static VyxLock& m_dllCritSec();
  static DynlibCineform* m_pDllDecode;
  static DynlibCineform* m_pDllEncode;
  static int m_decodeCounter;
  static int m_encodeCounter;
  static bool m_decodeOk;
  static bool m_encodeOk;

  bool m_open;
};
