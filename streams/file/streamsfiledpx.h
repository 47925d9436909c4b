// One DPX image file (SMPTE 268M layout) of 10-bit RGB, 4 bytes a pixel,
// behind a 4096-byte header; the clip module numbers the files of a sequence.
#pragma once

#include <cstdint>

#include "streamsfile.h"

unsigned short StreamsFuncNoSwap16(unsigned short value);
unsigned int StreamsFuncNoSwap32(unsigned int value);
float StreamsFuncNoSwapFloat(float value);
unsigned short StreamsFuncSwap16(unsigned short value);
unsigned int StreamsFuncSwap32(unsigned int value);
float StreamsFuncSwapFloat(float value);

// Header numbers through a module's byte-order functions.
struct StreamsHeaderOrder {
  unsigned short (*swap16)(unsigned short) = StreamsFuncNoSwap16;
  unsigned int (*swap32)(unsigned int) = StreamsFuncNoSwap32;
  float (*swapFloat)(float) = StreamsFuncNoSwapFloat;

  void UseSwapping() {
    swap16 = StreamsFuncSwap16;
    swap32 = StreamsFuncSwap32;
    swapFloat = StreamsFuncSwapFloat;
  }
  void Put16(uint8_t* header, size_t at, unsigned short value) const;
  void Put32(uint8_t* header, size_t at, unsigned int value) const;
  void PutFloat(uint8_t* header, size_t at, float value) const;
  unsigned short Get16(const uint8_t* header, size_t at) const;
  unsigned int Get32(const uint8_t* header, size_t at) const;
  float GetFloat(const uint8_t* header, size_t at) const;
};

class StreamsFileDpx : public StreamsFile {
public:
  enum { kHeaderSize = 4096, kGenericSize = 1664 };

  StreamsFileDpx();
  ~StreamsFileDpx() override;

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
  // 16-bit RGB lines of the file read into the image as 10-bit words.
  StreamsErr ReadSixteenBitLines(StreamsData& image, long long offset, long long width, long long height,
                                 long long lineBytes);
  uint8_t* m_header;
  StreamsHeaderOrder m_order;
};
