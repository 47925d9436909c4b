// The DNxHD and DNxHR codec module. It picks the library's compression ID
// from a fixed table by size, field order, pixel format and the flavour the
// user picked (through fake codes that only the capability table and the
// target handed to Compress carry), and writes and reads the codec's own
// sample-description atoms after the common fragment.
#pragma once

#include "streamscodec.h"

class DynlibDnxHd;

struct AvidDnxTableRow {
  int compressionId;
  const char* name;
  uint32_t source;
  uint32_t target;
  bool decode;
  bool encode;
  uint32_t width, height, displayWidth, displayHeight;
  int fieldOrder;  // 0 progressive, 2 interlaced
  uint32_t hSpacing, vSpacing;
};

bool IsFakeDNxHDFourcc(unsigned int code);
bool IsFakeDNxHRFourcc(unsigned int code);
unsigned int GetRealFourccFromFake(unsigned int code);
int GetNumberOfMachinePhysicalProcessors();
int GetNumThreadsToUseForEncode();
int GetNumThreadsToUseForDecode();

class StreamsCodecAvidDnx : public StreamsCodec {
public:
  enum { kRowCount = 61, kExtraBytes = 278 };
  static const AvidDnxTableRow* Table();
  static bool IsFakeFourccUsedForDNX(unsigned int code);

  StreamsCodecAvidDnx();
  ~StreamsCodecAvidDnx() override;

  using StreamsCodec::Open;
  StreamsErr Open() override;
  StreamsErr Close() override;
  StreamsErr Compress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;
  StreamsErr Decompress(StreamsDataVideoImage* source, StreamsDataVideoImage* target) override;

  using StreamsCodec::BuildAddlQuicktimeData;
  // The whole sample-description data for a table row: 278 bytes.
  virtual unsigned int BuildAddlQuicktimeData(char* buffer, unsigned int length, unsigned int row);
  // Reads width, height, field order, compression ID and range from a
  // sample description; what it does not find keeps the caller's value.
  virtual void ParseAddlQuicktimeData(char* buffer, unsigned int length, int& width, int& height,
                                      unsigned int& fieldOrder, unsigned int& compressionId, bool& fullRange);

  DynlibDnxHd* Binder() { return m_binder; }

private:
  DynlibDnxHd* m_binder;
};
